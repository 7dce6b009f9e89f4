// Building the postal register and its indexes, once.
//
// Every index is a few flat arrays: the look-up of a place drawn at random for a row reaches
// a record holding everything of its name and the codes, a cache line each (and a slot of the
// names' table first, for a name not handed over with the entry it was picked from); and the
// build allocates per array rather than per name.

#include "adapter/provider/us/register.h"

#include <algorithm>
#include <cstring>
#include <functional>

#include "adapter/provider/toolkit/digits.h"
#include "adapter/provider/us/columns.h"
#include "adapter/provider/us/postal.h"
#include "fault/bug.h"
#include "shared/hash.h"

namespace rvane::us {
namespace {

constexpr std::size_t kLine = 64;

const corpus::List& none() {
  static const corpus::List kEmpty;
  return kEmpty;
}

// The value of the key in the table, when same(value) says it is the key's: every slot holds a
// tagged word of its value.
template <typename Same>
std::optional<std::uint32_t> probe(const shared::OpenTable& table, std::string_view key,
                                   const Same& same) {
  const std::uint64_t h = shared::HashText(key);
  const shared::OpenTable::Spot found = table.Find(h, [&](std::uint64_t word) {
    return shared::SameTag(word, h) && same(static_cast<std::uint32_t>(shared::TaggedValue(word)));
  });
  if (!found.held) return std::nullopt;
  return static_cast<std::uint32_t>(shared::TaggedValue(table.At(found.at)));
}

// Puts a key the table lacks into a table made with room for all its keys, so that no word
// moves.
void put(shared::OpenTable& table, std::string_view key, std::uint32_t value) {
  const std::uint64_t h = shared::HashText(key);
  const auto grown = [](std::uint64_t) -> std::uint64_t {
    throw fault::Bug("us: a table of the postal registry grew after its room was made");
  };
  table.Put(h, shared::Tagged(h, value), grown);
}

// The distinct texts of a list, numbered in order of first appearance.
struct Numbered {
  std::vector<std::uint32_t> of;     // the number of each text
  std::vector<std::uint32_t> first;  // the position of each number's first text
};

template <typename Texts>
Numbered number(const Texts& texts) {
  // Grown as the numbers are given, and dropped once they are known: the register has tens
  // of thousands of entries, but about fifty regions.
  shared::OpenTable table;
  Numbered n;
  n.of.reserve(texts.size());
  const auto hashOf = [&](std::uint64_t word) {
    return shared::HashText(texts[n.first[shared::TaggedValue(word)]]);
  };
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const std::string_view text = texts[i];
    const std::uint64_t h = shared::HashText(text);
    const shared::OpenTable::Spot seen = table.Find(h, [&](std::uint64_t word) {
      return shared::SameTag(word, h) && texts[n.first[shared::TaggedValue(word)]] == text;
    });
    if (seen.held) {
      n.of.push_back(static_cast<std::uint32_t>(shared::TaggedValue(table.At(seen.at))));
      continue;
    }
    const auto id = static_cast<std::uint32_t>(n.first.size());
    table.Put(seen, h, shared::Tagged(h, id), hashOf);
    n.first.push_back(static_cast<std::uint32_t>(i));
    n.of.push_back(id);
  }
  return n;
}

// The distinct texts of a numbering, in the order of their numbers, as a column held by bytes
// and bounds.
void distinct(const std::vector<std::string_view>& texts, const Numbered& n, std::string& bytes,
              std::vector<std::uint32_t>& bounds) {
  bounds.reserve(n.first.size() + 1);
  for (const std::uint32_t at : n.first) {
    bytes.append(texts[at]);
    bounds.push_back(static_cast<std::uint32_t>(bytes.size()));
  }
}

// The start of each number's run when the positions are sorted by number, stably; one more
// at the end.
std::vector<std::uint32_t> runsOf(std::span<const std::uint32_t> of, std::size_t numbers) {
  std::vector<std::uint32_t> start(numbers + 1, 0);
  for (const std::uint32_t id : of) ++start[id + 1];
  for (std::size_t id = 1; id < start.size(); ++id) start[id] += start[id - 1];
  return start;
}

// The positions sorted by number, stably, given the runs.
std::vector<std::uint32_t> sortedBy(std::span<const std::uint32_t> of, std::vector<std::uint32_t> cursor) {
  std::vector<std::uint32_t> order(of.size());
  for (std::size_t i = 0; i < of.size(); ++i) order[cursor[of[i]]++] = static_cast<std::uint32_t>(i);
  return order;
}

// The texts as strings, one each.
std::vector<std::string> copied(const TextColumn& texts) {
  std::vector<std::string> out;
  out.reserve(texts.size());
  for (std::size_t at = 0; at < texts.size(); ++at) out.emplace_back(texts[at]);
  return out;
}

}  // namespace

fault::Result<ReadColumns> ColumnsOf(const corpus::List& lines) {
  std::vector<std::string_view> names;
  std::vector<std::string_view> regions;
  ReadColumns c;
  c.codeBounds.reserve(lines.size() + 1);
  names.reserve(lines.size());
  regions.reserve(lines.size());
  for (const std::string& line : lines) {
    const auto first = line.find('|');
    const auto second = first == std::string::npos ? first : line.find('|', first + 1);
    if (second == std::string::npos || line.find('|', second + 1) != std::string::npos) {
      return fault::Error::Plain(
          "us: the postal registry has a line that is not code, place and region: " + line);
    }
    const std::string_view text = line;
    c.codes.append(text.substr(0, first));
    c.codeBounds.push_back(static_cast<std::uint32_t>(c.codes.size()));
    names.push_back(text.substr(first + 1, second - first - 1));
    regions.push_back(text.substr(second + 1));
  }
  Numbered byName = number(names);
  Numbered byRegion = number(regions);
  distinct(names, byName, c.names, c.nameBounds);
  c.nameOf = std::move(byName.of);
  distinct(regions, byRegion, c.regions, c.regionBounds);
  c.regionOf = std::move(byRegion.of);
  return c;
}

// One build, from the columns to the finished indexes: each step fills some of the register's
// arrays and leaves what the later steps read here.
struct PostalRegistry::building {
  PostalRegistry& r;
  const PostalColumns& c;
  std::size_t count = 0;  // entries
  std::size_t nameCount = 0;
  std::vector<std::uint32_t> nameStart{};  // of each name's run in order, and one more
  std::vector<std::uint32_t> order{};      // the entries sorted by name, stably
  std::vector<Group> groups{};             // each name's codes by region, name by name
  std::vector<std::uint32_t> groupStart{};  // of each name's groups, and one more
  std::vector<std::uint32_t> groupOf{};     // of each entry, in groups
  Numbered lists{};                         // each name's list of regions, shared
  std::vector<std::uint32_t> recordAt{};    // of each name, in records_

  void entries();
  void regionIndex();
  void nameGroups();
  void regionListsOfNames();
  void records();
  void lookAhead();
};

// The entries' columns and the order of their codes.
void PostalRegistry::building::entries() {
  count = c.codes.size();
  r.names_.reserve(count);
  for (const std::uint32_t id : c.nameOf) r.names_.emplace_back(c.names[id]);
  r.regions_.reserve(count);
  for (const std::uint32_t id : c.regionOf) r.regions_.emplace_back(c.regions[id]);
  r.codes_ = copied(c.codes);
  // The built-in list is sorted by code already, and IndexOf searches its codes as they stand;
  // the order of positions keeps it right for any other list, and a stable sort puts the first
  // of two equal codes first.
  bool sorted = true;
  for (std::size_t e = 1; e < count && sorted; ++e) sorted = !(c.codes[e] < c.codes[e - 1]);
  if (sorted) return;
  r.byCode_.resize(count);
  for (std::size_t e = 0; e < count; ++e) r.byCode_[e] = e;
  std::stable_sort(r.byCode_.begin(), r.byCode_.end(),
                   [this](std::size_t a, std::size_t b) { return c.codes[a] < c.codes[b]; });
}

// The regions, each with its codes in register order.
void PostalRegistry::building::regionIndex() {
  r.regionNames_ = copied(c.regions);
  r.regionSlots_ = shared::OpenTable(c.regions.size());
  for (std::uint32_t id = 0; id < c.regions.size(); ++id) put(r.regionSlots_, c.regions[id], id);
  const std::vector<std::uint32_t> regionStart = runsOf(c.regionOf, c.regions.size());
  r.regionCodes_.reserve(c.regions.size());
  for (std::uint32_t id = 0; id < c.regions.size(); ++id) {
    r.regionCodes_.emplace_back(regionStart[id], regionStart[id + 1] - regionStart[id]);
  }
  r.byRegion_.reserve(count);
  for (const std::uint32_t e : sortedBy(c.regionOf, regionStart)) r.byRegion_.emplace_back(c.codes[e]);
}

// The codes of each name in register order, then its groups by region, in the order the
// regions first appear among its entries.
void PostalRegistry::building::nameGroups() {
  nameCount = c.names.size();
  nameStart = runsOf(c.nameOf, nameCount);
  order = sortedBy(c.nameOf, nameStart);
  // The entries whose codes grouped_ holds, in its order: by name, then the names in several
  // regions again by region.
  std::vector<std::uint32_t> placed(order);
  groupStart.assign(nameCount + 1, 0);
  groupOf.assign(count, 0);
  groups.reserve(nameCount);
  std::vector<std::uint32_t> filled;  // of each group of a name, as its codes are placed
  for (std::uint32_t id = 0; id < nameCount; ++id) {
    groupStart[id] = static_cast<std::uint32_t>(groups.size());
    for (std::uint32_t k = nameStart[id]; k < nameStart[id + 1]; ++k) {
      const std::uint32_t region = c.regionOf[order[k]];
      auto g = groupStart[id];
      while (g < groups.size() && groups[g].region != region) ++g;
      if (g == groups.size()) groups.push_back(Group{region, 0, 0});
      ++groups[g].count;
      groupOf[order[k]] = g;
    }
    groupStart[id + 1] = static_cast<std::uint32_t>(groups.size());
    // A name in one region has the same codes by place as by name.
    if (groupStart[id + 1] - groupStart[id] == 1) {
      groups[groupStart[id]].at = nameStart[id];
      continue;
    }
    auto at = static_cast<std::uint32_t>(placed.size());
    for (auto g = groupStart[id]; g < groupStart[id + 1]; ++g) {
      groups[g].at = at;
      at += groups[g].count;
    }
    placed.resize(at);
    filled.assign(groupStart[id + 1] - groupStart[id], 0);
    for (std::uint32_t k = nameStart[id]; k < nameStart[id + 1]; ++k) {
      const std::uint32_t g = groupOf[order[k]];
      placed[groups[g].at + filled[g - groupStart[id]]++] = order[k];
    }
  }
  r.grouped_.reserve(placed.size());
  for (const std::uint32_t e : placed) r.grouped_.emplace_back(c.codes[e]);
  r.zips_.reserve(placed.size());
  for (const std::string& code : r.grouped_) {
    std::uint32_t zip = 0;
    for (const char digit : code) zip = zip * 10 + static_cast<std::uint32_t>(toolkit::DigitValue(digit));
    if (code.size() != kZipLength || !std::all_of(code.begin(), code.end(), toolkit::IsDigit)) {
      r.zips_ = {};
      return;
    }
    r.zips_.push_back(zip);
  }
}

// The regions of each name, one per code; names with the same ones share the list.
void PostalRegistry::building::regionListsOfNames() {
  // The regions of the entries in name order, each name's a run of them, and each run's bytes
  // the key its list is numbered by.
  std::vector<std::uint32_t> regionInOrder(count);
  for (std::size_t k = 0; k < count; ++k) regionInOrder[k] = c.regionOf[order[k]];
  // Most names have one entry, and their list is told by its one region; only the lists of the
  // others are numbered by their keys. Either way a list is numbered where it first appears.
  std::vector<std::uint32_t> several;  // the names of more than one entry
  for (std::uint32_t id = 0; id < nameCount; ++id) {
    if (nameStart[id + 1] - nameStart[id] > 1) several.push_back(id);
  }
  struct keys {
    const building& b;
    const std::vector<std::uint32_t>& regionInOrder;
    const std::vector<std::uint32_t>& names;
    std::size_t size() const { return names.size(); }
    std::string_view operator[](std::size_t n) const {
      const std::uint32_t id = names[n];
      return {reinterpret_cast<const char*>(regionInOrder.data() + b.nameStart[id]),
              sizeof(std::uint32_t) * (b.nameStart[id + 1] - b.nameStart[id])};
    }
  };
  const Numbered keyed = number(keys{*this, regionInOrder, several});
  constexpr std::uint32_t kUnseen = ~std::uint32_t{0};
  std::vector<std::uint32_t> ofRegion(c.regions.size(), kUnseen);
  std::vector<std::uint32_t> ofKey(keyed.first.size(), kUnseen);
  lists.of.resize(nameCount);
  for (std::uint32_t id = 0, n = 0; id < nameCount; ++id) {
    std::uint32_t& list = nameStart[id + 1] - nameStart[id] > 1 ? ofKey[keyed.of[n++]]
                                                                 : ofRegion[regionInOrder[nameStart[id]]];
    if (list == kUnseen) {
      list = static_cast<std::uint32_t>(lists.first.size());
      lists.first.push_back(id);
    }
    lists.of[id] = list;
  }
  r.regionLists_.resize(lists.first.size());
  for (std::uint32_t list = 0; list < lists.first.size(); ++list) {
    const std::uint32_t id = lists.first[list];
    corpus::List& of = r.regionLists_[list];
    of.reserve(nameStart[id + 1] - nameStart[id]);
    for (std::uint32_t k = nameStart[id]; k < nameStart[id + 1]; ++k) {
      of.emplace_back(c.regions[regionInOrder[k]]);
    }
  }
}

// The records, each within a line when it fits one, and the slots naming them.
void PostalRegistry::building::records() {
  recordAt.assign(nameCount, 0);
  std::size_t end = 0;
  const auto sizeOf = [&](std::uint32_t id) {
    return sizeof(Named) + sizeof(Group) * (groupStart[id + 1] - groupStart[id]) + c.names[id].size();
  };
  for (std::uint32_t id = 0; id < nameCount; ++id) {
    const std::size_t size = sizeOf(id);
    std::size_t at = (end + 3) & ~std::size_t{3};
    if (size <= kLine && at / kLine != (at + size - 1) / kLine) at = (at / kLine + 1) * kLine;
    recordAt[id] = static_cast<std::uint32_t>(at);
    end = at + size;
  }
  r.records_.resize((end + kLine - 1) / kLine);
  char* bytes = reinterpret_cast<char*>(r.records_.data());
  r.nameSlots_ = shared::OpenTable(nameCount);
  for (std::uint32_t id = 0; id < nameCount; ++id) {
    const std::string_view name = c.names[id];
    const Named header{nameStart[id], nameStart[id + 1] - nameStart[id],
                       groupStart[id + 1] - groupStart[id], lists.of[id],
                       static_cast<std::uint32_t>(name.size())};
    char* at = bytes + recordAt[id];
    std::memcpy(at, &header, sizeof header);
    at += sizeof header;
    for (auto g = groupStart[id]; g < groupStart[id + 1]; ++g, at += sizeof(Group)) {
      std::memcpy(at, &groups[g], sizeof(Group));
    }
    std::memcpy(at, name.data(), name.size());
    put(r.nameSlots_, name, recordAt[id]);
  }
}

// Where a look-up of each entry's place reads.
void PostalRegistry::building::lookAhead() {
  r.ahead_.resize(count);
  for (std::size_t e = 0; e < count; ++e) {
    const std::uint32_t id = c.nameOf[e];
    r.ahead_[e] = Ahead{recordAt[id], nameStart[id], nameStart[id + 1] - nameStart[id], groups[groupOf[e]].at};
  }
}

PostalRegistry PostalRegistry::of(const PostalColumns& columns) {
  PostalRegistry r;
  building b{r, columns};
  b.entries();
  b.regionIndex();
  b.nameGroups();
  b.regionListsOfNames();
  b.records();
  b.lookAhead();
  return r;
}

fault::Result<PostalRegistry> PostalRegistry::From(const corpus::List& lines) {
  fault::Result<ReadColumns> columns = ColumnsOf(lines);
  if (!columns.ok()) return std::move(columns).error();
  return of(columns->view());
}

std::optional<PostalRegistry> PostalRegistry::Compiled() {
  const std::optional<PostalColumns> columns = us::Compiled();
  if (!columns) return std::nullopt;
  return of(*columns);
}

PostalRegistry::Named PostalRegistry::header(std::uint32_t record) const {
  Named h;
  std::memcpy(&h, reinterpret_cast<const char*>(records_.data()) + record, sizeof h);
  return h;
}

PostalRegistry::Group PostalRegistry::group(std::uint32_t record, std::uint32_t n) const {
  Group g;
  std::memcpy(&g,
              reinterpret_cast<const char*>(records_.data()) + record + sizeof(Named) +
                  n * sizeof(Group),
              sizeof g);
  return g;
}

std::string_view PostalRegistry::nameOf(std::uint32_t record) const {
  const Named h = header(record);
  const char* text = reinterpret_cast<const char*>(records_.data()) + record + sizeof(Named) +
                     h.groups * sizeof(Group);
  return {text, h.nameSize};
}

const PostalRegistry::Ahead* PostalRegistry::aheadOf(const provider::Origin& from) const {
  return from.List == &names_ ? &ahead_[from.Position] : nullptr;
}

std::optional<std::uint32_t> PostalRegistry::named(std::string_view name, const provider::Origin& from) const {
  if (const Ahead* a = aheadOf(from)) return a->record;
  return probe(nameSlots_, name, [&](std::uint32_t record) { return nameOf(record) == name; });
}

std::optional<std::uint32_t> PostalRegistry::regionOf(std::string_view region) const {
  return probe(regionSlots_, region,
               [&](std::uint32_t id) { return regionNames_[id] == region; });
}

const corpus::List& PostalRegistry::RegionsByPlace(std::string_view name, const provider::Origin& from) const {
  const auto found = named(name, from);
  return found ? regionLists_[header(*found).regions] : none();
}

PostalRegistry::CodeSpan PostalRegistry::CodesByPlace(std::string_view name, std::string_view region,
                                                   const provider::Origin& from) const {
  const auto found = named(name, from);
  if (!found) return {};
  const Named h = header(*found);
  for (std::uint32_t n = 0; n < h.groups; ++n) {
    const Group g = group(*found, n);
    if (regionNames_[g.region] == region) return CodeSpan(grouped_.data() + g.at, g.count);
  }
  return {};
}

PostalRegistry::CodeSpan PostalRegistry::CodesByName(std::string_view name, const provider::Origin& from) const {
  if (const Ahead* a = aheadOf(from)) return CodeSpan(grouped_.data() + a->codes, a->count);
  const auto found = named(name, from);
  if (!found) return {};
  const Named h = header(*found);
  return CodeSpan(grouped_.data() + h.codesAt, h.codes);
}

std::span<const std::uint32_t> PostalRegistry::ZipsOf(CodeSpan codes) const {
  const std::less<const std::string*> before;
  if (zips_.empty() || codes.empty() || before(codes.data(), grouped_.data()) ||
      !before(codes.data(), grouped_.data() + grouped_.size())) {
    return {};
  }
  return {zips_.data() + (codes.data() - grouped_.data()), codes.size()};
}

PostalRegistry::CodeSpan PostalRegistry::CodesByRegion(std::string_view region) const {
  const auto found = regionOf(region);
  if (!found) return {};
  const auto [at, count] = regionCodes_[*found];
  return CodeSpan(byRegion_.data() + at, count);
}

std::optional<std::size_t> PostalRegistry::IndexOf(std::string_view code) const {
  const auto entry = [this](std::size_t n) { return byCode_.empty() ? n : byCode_[n]; };
  std::size_t low = 0;
  for (std::size_t high = codes_.size(); low < high;) {
    const std::size_t middle = low + (high - low) / 2;
    if (std::string_view(codes_[entry(middle)]) < code) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  if (low == codes_.size() || codes_[entry(low)] != code) return std::nullopt;
  return entry(low);
}

const PostalRegistry& Registry() {
  // Never destroyed: the process ends without walking its arrays, and the pointer keeps the
  // register reachable, so a leak check counts it as in use.
  static const PostalRegistry* const kRegistry = [] {
    // The list itself only when the build could not read it, to say why.
    if (std::optional<PostalRegistry> built = PostalRegistry::Compiled()) return new PostalRegistry(std::move(*built));
    const corpus::Found list = corpus::Load("en-US", "postal-places");
    if (!list.Ok) throw fault::Bug("us: the postal registry is missing from the binary");
    auto built = PostalRegistry::From(*list.Entries);
    if (!built.ok()) throw fault::Bug(built.error().Text());
    return new PostalRegistry(std::move(built).value());
  }();
  return *kRegistry;
}

void PostalRegistry::Picked(std::size_t entry, std::size_t next) const {
  // GCC takes a function of loads and prefetches alone for one without effects, and drops a
  // call of it it does not inline; this empty statement is an effect it keeps.
  asm volatile("");
  __builtin_prefetch(&ahead_[next]);
  const Ahead& a = ahead_[entry];
  const char* record = reinterpret_cast<const char*>(records_.data()) + a.record;
  __builtin_prefetch(record);
  if (!zips_.empty()) {
    __builtin_prefetch(&zips_[a.codes]);
    __builtin_prefetch(&zips_[a.place]);  // the same line, for a name in one region
    return;
  }
  __builtin_prefetch(&grouped_[a.codes]);
  __builtin_prefetch(&grouped_[a.place]);
}

void PrefetchPlace(std::size_t entry, std::size_t next) { Registry().Picked(entry, next); }

const corpus::List& RegionsOf(std::string_view name) {
  return Registry().RegionsByPlace(name);
}

}  // namespace rvane::us
