/*
 * Builds a catalog from raw entries only when every check passes, and answers look-ups in the
 * result. New runs each entry through the checks, which append to one shared list instead of
 * stopping at the first failure, so a caller sees all problems at once. A single problem is enough
 * to return an empty catalog. Sorting by identifier comes after the checks, and both Lookup and
 * InLayer depend on that order for their binary searches. ReadCovered and Text translate
 * applies_to words to items and back, and one shared rule decides what such a list covers.
 */
#include "domain/catalog/catalog.h"

#include <algorithm>
#include <set>

#include "domain/provider/show.h"
#include "shared/text.h"

namespace rvane::catalog {

namespace {

// The two words of an applies_to list that name no one value.
constexpr std::string_view kAnyWord = "any";
constexpr std::string_view kNoneWord = "none";

// "<id>: <what>", the shape of every problem that belongs to one entry.
std::string about(const Entry& entry, std::string_view what) {
  std::string out = entry.ID;
  out += ": ";
  out += what;
  return out;
}

void identityProblems(const Entry& entry, std::vector<std::string>& problems) {
  if (!KnownLayer(entry.Layer)) {
    // With an unknown layer the prefix cannot be judged, and the summary waits for the
    // entry to be placed at all.
    problems.push_back(about(entry, "layer " + provider::Quote(entry.Layer) + " is not one this build knows"));
    return;
  }
  // The point belongs to the prefix: "L2string.empty" in layer L2 is refused although it begins
  // with "L2". InLayer searches for the same "L2." and needs every entry of the layer to carry it.
  const std::string prefix = entry.Layer + ".";
  if (!entry.ID.starts_with(prefix)) {
    problems.push_back(
        about(entry, "the identifier does not begin with its own layer " + provider::Quote(entry.Layer)));
  }
  // Checked independently of the prefix, so one entry can report both problems.
  if (shared::BlankASCII(entry.Summary)) problems.push_back(about(entry, "no summary, so no surface can say what it does"));
}

// The words themselves are checked where the catalog is read: an entry holds only known ones.
void verdictProblems(const Entry& entry, std::vector<std::string>& problems) {
  // Either text is enough to explain a soft entry; a hard one needs neither.
  if (entry.Confidence == Confidence::kSoft && shared::BlankASCII(entry.Example.Note) &&
      shared::BlankASCII(entry.ApplicabilityCondition)) {
    problems.push_back(about(entry, "soft confidence with nothing saying what the reaction depends on"));
  }
}

void shapeProblems(const Entry& entry, std::vector<std::string>& problems) {
  // The keys go into the messages, so they are spelled as in the document; the lists are pointed
  // to, not copied.
  const std::pair<std::string_view, const std::vector<Covered>*> lists[] = {
      {"field_types", &entry.AppliesTo.FieldTypes},
      {"formats", &entry.AppliesTo.Formats},
      {"providers", &entry.AppliesTo.Providers},
  };
  for (const auto& [key, list] : lists) {
    // A lone none passes, since the second test needs more than one item. With two or more items
    // the position of none does not matter, and a repeated none is refused as well.
    if (list->empty()) {
      problems.push_back(about(entry, "applies_to." + std::string(key) + " is empty, and any and none mean different things"));
    } else if (list->size() > 1 && std::any_of(list->begin(), list->end(), [](const Covered& covered) {
                 return covered.Is == Cover::kNone;
               })) {
      problems.push_back(about(entry, "applies_to." + std::string(key) +
                                          " holds none beside other words, and a list that covers nothing cannot "
                                          "also cover something"));
    }
  }
  for (const Parameter& parameter : entry.Parameters) {
    // A nameless parameter gets only this problem, because the message about a missing description
    // has to quote the name.
    if (shared::BlankASCII(parameter.Name)) {
      problems.push_back(about(entry, "a parameter carries no name"));
    } else if (shared::BlankASCII(parameter.Description)) {
      problems.push_back(about(entry, "parameter " + provider::Quote(parameter.Name) + " carries no description"));
    }
  }
  // Each unknown name adds its own problem, so the list shows every one that needs correcting.
  for (const capability::Name& name : entry.Requires) {
    if (!capability::Known(name)) {
      problems.push_back(
          about(entry, "requires " + provider::Quote(name.Text()) + ", which no supplier in this build brings"));
    }
  }
}

void entryProblems(const Entry& entry, std::vector<std::string>& problems) {
  // Every other message starts with the identifier, so without one the remaining checks would
  // produce text that points at no entry.
  if (shared::BlankASCII(entry.ID)) {
    problems.emplace_back("an entry carries no identifier, so nothing can refer to it");
    return;
  }
  identityProblems(entry, problems);
  verdictProblems(entry, problems);
  shapeProblems(entry, problems);
  if (shared::BlankASCII(entry.Example.Before)) problems.push_back(about(entry, "the example has no before value to damage"));
}

// Must order as the lower_bound calls below compare, by identifier with the string's own
// less-than, or their searches would miss entries.
bool byID(const Entry& a, const Entry& b) { return a.ID < b.ID; }

}  // namespace

std::vector<Covered> ReadCovered(const std::vector<std::string>& words) {
  std::vector<Covered> list;
  list.reserve(words.size());
  for (const std::string& word : words) {
    // The comparison is exact: "Any" is kept as a name. Name stays empty for the two special
    // words, so items read from the same word compare equal.
    if (word == kAnyWord) {
      list.push_back({Cover::kAny, {}});
    } else if (word == kNoneWord) {
      list.push_back({Cover::kNone, {}});
    } else {
      list.push_back({Cover::kNamed, word});
    }
  }
  return list;
}

// For a named item the view points into covered itself, so it must not outlive that item; the
// other two words are constants.
std::string_view Text(const Covered& covered) {
  switch (covered.Is) {
    case Cover::kNamed:
      return covered.Name;
    case Cover::kAny:
      return kAnyWord;
    case Cover::kNone:
      return kNoneWord;
  }
  return covered.Name;  // not reached: every enumerator is answered above
}

std::vector<std::string> Words(const std::vector<Covered>& list) {
  std::vector<std::string> words;
  words.reserve(list.size());
  // Each view is copied into a string, so the result does not depend on the list staying alive.
  for (const Covered& covered : list) words.emplace_back(Text(covered));
  return words;
}

namespace {

// The one rule of an applies_to list: it covers a name when it holds any or the name itself.
// none covers nothing, and the reader refuses a list that holds it beside another word.
bool covers(const std::vector<Covered>& list, std::string_view name) {
  // An empty list covers nothing, because any_of is false when there is nothing to test.
  return std::any_of(list.begin(), list.end(), [name](const Covered& covered) {
    switch (covered.Is) {
      case Cover::kAny:
        return true;
      case Cover::kNone:
        return false;
      case Cover::kNamed:
        return covered.Name == name;
    }
    return false;  // not reached: every enumerator is answered above
  });
}

}  // namespace

bool Entry::CoversFieldType(std::string_view type) const { return covers(AppliesTo.FieldTypes, type); }

bool Entry::CoversScheme(std::string_view scheme) const { return covers(AppliesTo.Providers, scheme); }

std::span<const Entry> Catalog::InLayer(std::string_view layer) const {
  std::string prefix(layer);
  prefix += '.';
  // Finds the first identifier not less than "<layer>.". For L2 among L0.bom.unexpected,
  // L2.date.impossible, L2.string.empty and REV.name.cjk that is index 1, and the scan below stops
  // at REV, giving two entries. A layer without entries lands on another layer's entry or the end,
  // and the span is empty.
  auto first = std::lower_bound(entries_.begin(), entries_.end(), prefix,
                                [](const Entry& entry, const std::string& key) { return entry.ID < key; });
  auto last = first;
  while (last != entries_.end() && last->Layer == layer) ++last;
  // The span borrows from entries_, so it is valid only while the catalog's entries are.
  return {first, last};
}

const Entry* Catalog::Lookup(std::string_view id) const {
  auto at = std::lower_bound(entries_.begin(), entries_.end(), id,
                             [](const Entry& entry, std::string_view key) { return entry.ID < key; });
  // lower_bound gives the nearest place, not a match: "L2.string" lands on "L2.string.empty", and
  // only this comparison turns it away.
  if (at == entries_.end() || at->ID != id) return nullptr;
  return &*at;
}

std::pair<Catalog, std::vector<std::string>> New(std::string version, std::string status,
                                                 std::vector<Entry> entries) {
  std::vector<std::string> problems;
  if (shared::BlankASCII(version)) problems.emplace_back("the catalog carries no version, and the manifest header quotes it");
  if (shared::BlankASCII(status)) problems.emplace_back("the catalog carries no status");
  if (entries.empty()) {
    problems.emplace_back("the catalog carries no entries, so this build knows no damage it can do");
  } else {
    // The views point into the identifiers of entries, which stays unchanged while the set lives;
    // the vector is moved only after this block ends.
    std::set<std::string_view> seen;
    for (const Entry& entry : entries) {
      // A blank identifier is already its own problem; two of them are not a clash of names.
      if (!shared::BlankASCII(entry.ID) && !seen.insert(entry.ID).second) {
        problems.push_back(about(entry, "two entries carry this identifier"));
      }
      entryProblems(entry, problems);
    }
  }
  if (!problems.empty()) {
    // Makes the report independent of the order in which the entries were given.
    std::sort(problems.begin(), problems.end());
    return {Catalog{}, std::move(problems)};
  }

  Catalog made;
  made.version_ = std::move(version);
  made.status_ = std::move(status);
  made.entries_ = std::move(entries);
  // Must come before ordered_ is filled, since that list copies the order it finds. The checks
  // have ruled out equal identifiers, so the result has just one possible order.
  std::sort(made.entries_.begin(), made.entries_.end(), byID);
  made.ordered_.reserve(made.entries_.size());
  for (const Entry& entry : made.entries_) made.ordered_.push_back(entry.ID);
  return {std::move(made), {}};
}

}  // namespace rvane::catalog
