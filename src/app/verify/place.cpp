#include "app/verify/place.h"

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "domain/provider/show.h"
#include "fault/bug.h"
#include "shared/hash.h"
#include "shared/huge_pages.h"
#include "shared/prose.h"
#include "shared/text.h"

namespace rvane::verify {

namespace {


std::string rowsOf(std::int64_t n) { return n == 1 ? "1 row" : shared::Decimal(n) + " rows"; }

// How many entities a reason names before it counts the rest, as a reason names its rows: a
// record that names thousands of entities is told in a few sentences, not one for each.
constexpr std::size_t kNamedEntities = 3;

shared::Reason both(std::string_view one, std::string_view many, const std::string& rest) {
  return {std::string(one) + rest, std::string(many) + rest};
}

// The reasons, each made once, so a record of many rows that do not fit costs one text per
// kind of misfit rather than one per row.
class reasonsOf {
 public:
  explicit reasonsOf(const manifest::Tables& data) : data_(data) {}

  const shared::Reason& noEntity() {
    if (!noEntity_)
      noEntity_ = both("names no entity, ", "name no entity, ",
                       "and the dataset has " + shared::Decimal(static_cast<std::int64_t>(data_.All().size())) +
                           ", " + listed());
    return *noEntity_;
  }

  // The reason of a row naming an entity the manifest does not list, for one of the first few
  // such entities; null for a later one, whose rows share the reason of unlistedOthers.
  const shared::Reason* unlisted(std::string_view entity) {
    for (const auto& [name, reason] : unlisted_) {
      if (name == entity) return &reason;
    }
    if (unlisted_.size() == kNamedEntities) return nullptr;
    unlisted_.push_back({entity, both("names ", "name ",
                                      "the entity " + provider::Show(entity) +
                                          ", which the manifest does not list. It lists " + listed())});
    return &unlisted_.back().second;
  }

  // The reason the rows naming any of count more unlisted entities share.
  static shared::Reason unlistedOthers(std::size_t count) {
    const std::string many = count == 1 ? "name yet another entity the manifest does not list"
                                        : "name " + shared::Decimal(static_cast<std::int64_t>(count)) +
                                              " further entities the manifest does not list";
    return {"names yet another entity the manifest does not list", many};
  }

  const shared::Reason& pastEnd(std::size_t t) {
    const auto made = pastEnd_.find(t);
    if (made != pastEnd_.end()) return made->second;
    {
      std::string bound;
      if (!data_.Counted()) {
        bound = "the dataset, which has " + rowsOf(data_.Total()) +
                " across its entities, and the manifest does not say how many each one had";
      } else if (data_.Single()) {
        bound = "the dataset, which has " + rowsOf(data_.Total());
      } else {
        bound = std::string(data_.All()[t].Name) + ", which has " + rowsOf(data_.All()[t].Rows);
      }
      return pastEnd_.emplace(t, both("is past the end of ", "are past the end of ", bound)).first->second;
    }
  }

  shared::Reason twice(std::size_t t, bool oneUnnamed) const {
    std::string where = data_.All().size() < 2 ? "the dataset" : std::string(data_.All()[t].Name);
    if (oneUnnamed) where += ", once with the entity named and once without it";
    return both("is answered twice in ", "are answered twice in ", where);
  }

 private:
  // The tables' names as a list, made for the first reason that quotes it: a record that fits
  // pays nothing for a dataset of many tables.
  const std::string& listed() {
    if (!listed_) {
      std::vector<std::string> names;
      for (const manifest::Table& t : data_.All()) names.emplace_back(t.Name);
      listed_ = shared::Listed(names);
    }
    return *listed_;
  }

  const manifest::Tables& data_;
  std::optional<std::string> listed_;
  std::optional<shared::Reason> noEntity_;
  std::vector<std::pair<std::string_view, shared::Reason>> unlisted_;
  // By table, made for the first row past its end.
  std::map<std::size_t, shared::Reason> pastEnd_;
};

constexpr std::uint32_t kRefused = 0x80000000u;
constexpr std::uint32_t kEntityMask = 0x7fffffffu;

}  // namespace

struct Answers::reasons : reasonsOf {
  using reasonsOf::reasonsOf;
};

Answers::Answers(const Promised& promised, const manifest::Tables& data) : promised_(promised), data_(data) {
  Restart();
}

Answers::~Answers() = default;

void Answers::Restart() {
  tables_.clear();
  tables_.resize(data_.All().size());
  damaged_.clear();
  kept_.clear();
  has_.clear();
  texts_ = std::make_unique<response::Storage>();
  cells_ = std::make_unique<response::Storage>();
  ids_ = shared::OpenTable();
  names_.clear();
  lastText_ = {};
  lastId_ = 0;
  checks_ = response::Checks();
  outside_.clear();
  twice_.clear();
  rows_ = 0;
  anyStored_ = anyWarnings_ = false;
  why_ = std::make_unique<reasons>(data_);
  grouped_ = shared::Grouped();
  named_.clear();
  others_.clear();
  othersRows_.clear();
  aboutEntities_ = aboutNumbers_ = false;

  // The rows whose first answer the judging reads: those an applied entry damaged, gathered
  // table by table in two passes (a count, then the rows in the manifest's order), so that
  // each table's run is mostly sorted already and no table holds a list of its own.
  const std::vector<Entry>& applied = promised_.Applied();
  std::vector<std::size_t> tableOf(applied.size(), manifest::Tables::kNone);
  std::string_view lastEntity;
  std::size_t lastTable = manifest::Tables::kNone;
  bool looked = false;
  for (std::size_t i = 0; i < applied.size(); ++i) {
    const Entry& at = applied[i];
    if (at.Row <= 0) continue;
    // Entries mostly stand in the table of the entry before.
    if (!looked || at.Entity != lastEntity) {
      lastTable = TableOf(at);
      lastEntity = at.Entity;
      looked = true;
    }
    tableOf[i] = lastTable;
    if (lastTable != manifest::Tables::kNone) ++tables_[lastTable].to;
  }
  std::size_t placed = 0;
  for (table& tab : tables_) {
    tab.from = placed;
    placed += tab.to;
    tab.to = tab.from;
  }
  damaged_.resize(placed);
  for (std::size_t i = 0; i < applied.size(); ++i) {
    if (tableOf[i] != manifest::Tables::kNone) damaged_[tables_[tableOf[i]].to++] = applied[i].Row;
  }
  for (std::size_t t = 0; t < tables_.size(); ++t) {
    table& tab = tables_[t];
    // A table of few rows takes pages of its size, so that many small tables cost their rows.
    const std::int64_t rows = data_.Counted() ? data_.All()[t].Rows : data_.Total();
    tab.pageRows = std::clamp<std::int64_t>(rows, 1, kPageRows);
    const auto first = damaged_.begin() + static_cast<std::ptrdiff_t>(tab.from);
    const auto end = damaged_.begin() + static_cast<std::ptrdiff_t>(tab.to);
    if (!std::is_sorted(first, end)) std::sort(first, end);
    tab.to = static_cast<std::size_t>(std::unique(first, end) - damaged_.begin());
    tab.hint = tab.from;
  }
  // The first answers are written as they come, anywhere in megabytes of room.
  kept_.reserve(damaged_.size());
  shared::AdviseHugePages(kept_.data(), damaged_.size() * sizeof(response::Row));
  kept_.resize(damaged_.size());
  has_.assign(damaged_.size(), 0);
}

std::size_t Answers::TableOf(const Entry& entry) const { return data_.Place(entry.Entity); }

std::uint32_t Answers::intern(std::string_view entity) {
  if (entity.empty()) return 0;
  if (entity == lastText_) return lastId_;
  // Records are mostly written table by table in the manifest's order: a name that is not the
  // last one is then that of the table listed after it, found without a look-up.
  const std::vector<manifest::Table>& all = data_.All();
  const std::size_t tables = all.size();
  const std::size_t next = lastId_;  // the number of the table after the last one's, when it was one
  if (next >= 1 && next < tables && all[next].Name == entity) {
    lastId_ = static_cast<std::uint32_t>(next + 1);
  } else if (const std::size_t t = data_.Find(entity); t != manifest::Tables::kNone) {
    lastId_ = static_cast<std::uint32_t>(t + 1);
  } else {
    const std::uint64_t hash = shared::HashText(entity);
    const shared::OpenTable::Spot spot = ids_.Find(hash, [&](std::uint64_t word) {
      return shared::SameTag(word, hash) && names_[shared::TaggedValue(word)] == entity;
    });
    std::size_t at = names_.size();
    if (spot.held) {
      at = shared::TaggedValue(ids_.At(spot.at));
    } else {
      names_.push_back(texts_->Keep(entity));
      ids_.Put(spot, hash, shared::Tagged(hash, at),
               [this](std::uint64_t word) { return shared::HashText(names_[shared::TaggedValue(word)]); });
    }
    lastId_ = static_cast<std::uint32_t>(1 + tables + at);
  }
  lastText_ = nameOf(lastId_);
  return lastId_;
}

std::string_view Answers::nameOf(std::uint32_t id) const {
  const std::size_t tables = data_.All().size();
  if (id == 0) return {};
  if (id <= tables) return data_.All()[id - 1].Name;
  return names_[id - 1 - tables];
}

std::uint32_t* Answers::cell(table& tab, std::int64_t number) {
  const std::int64_t p = (number - 1) / tab.pageRows;
  if (p != tab.lastPage) {
    const auto made = [&] { return cells_->Room<std::uint32_t>(static_cast<std::size_t>(tab.pageRows)).data(); };
    if (tab.lastPage < 0) {
      tab.last = made();
    } else {
      // A second page: from now on each page is found by its number.
      if (!tab.pages) {
        tab.pages = std::make_unique<std::map<std::int64_t, std::uint32_t*>>();
        tab.pages->emplace(tab.lastPage, tab.last);
      }
      std::uint32_t*& cells = (*tab.pages)[p];
      if (cells == nullptr) cells = made();
      tab.last = cells;
    }
    tab.lastPage = p;
  }
  return tab.last + (number - 1 - p * tab.pageRows);
}

std::size_t Answers::damagedAt(const table& tab, std::int64_t number, std::size_t hint) const {
  // Records mostly answer in order: the next damaged row is then the one after the last, and a
  // row between the last and the next is no damaged row at all.
  if ((hint == tab.from || damaged_[hint - 1] < number) && (hint == tab.to || damaged_[hint] >= number))
    return hint < tab.to && damaged_[hint] == number ? hint : damaged_.size();
  const auto end = damaged_.begin() + static_cast<std::ptrdiff_t>(tab.to);
  const auto at = std::lower_bound(damaged_.begin() + static_cast<std::ptrdiff_t>(tab.from), end, number);
  return at != end && *at == number ? static_cast<std::size_t>(at - damaged_.begin()) : damaged_.size();
}

void Answers::keep(std::size_t at, const response::Row& row) {
  response::Row& kept = kept_[at];
  kept = row;
  response::Storage& texts = *texts_;
  kept.Entity = nameOf(intern(row.Entity));
  kept.Verdict = row.Verdict == response::kAccepted   ? response::kAccepted
                 : row.Verdict == response::kRejected ? response::kRejected
                                                      : texts.Keep(row.Verdict);
  kept.Code = texts.Keep(row.Code);
  kept.Message = texts.Keep(row.Message);
  const std::span<response::Field> fields = texts.Room<response::Field>(row.Stored.size());
  for (std::size_t i = 0; i < row.Stored.size(); ++i)
    fields[i] = {texts.Keep(row.Stored[i].Name), texts.Keep(row.Stored[i].Text), row.Stored[i].Null};
  kept.Stored = fields;
  const std::span<std::string_view> warnings = texts.Room<std::string_view>(row.Warnings.size());
  for (std::size_t i = 0; i < row.Warnings.size(); ++i) warnings[i] = texts.Keep(row.Warnings[i]);
  kept.Warnings = warnings;
  has_[at] = 1;
}

void Answers::unlisted(const response::Row& row) {
  aboutEntities_ = true;
  if (const shared::Reason* own = why_->unlisted(nameOf(intern(row.Entity)))) {
    grouped_.Add(*own, row.Number);
    return;
  }
  others_.insert(nameOf(intern(row.Entity)));
  othersRows_.push_back(row.Number);
}

void Answers::Add(const response::Row& row) {
  const std::size_t at = static_cast<std::size_t>(rows_++);
  anyStored_ = anyStored_ || row.HasStored;
  anyWarnings_ = anyWarnings_ || row.HasWarnings;
  checks_.Add(row);
  const std::uint32_t entity = intern(row.Entity);
  const auto away = [&] {
    if (row.Number > 0) outside_.push_back({entity, row.Number, at});
  };
  const std::size_t tables = data_.All().size();
  std::size_t t = 0;
  if (tables > 1) {
    if (row.Entity.empty()) {
      aboutEntities_ = true;
      grouped_.Add(why_->noEntity(), row.Number);
      return away();
    }
    // The entity's number says its table: a name a table has is numbered by that table.
    if (entity > tables) {
      unlisted(row);
      return away();
    }
    t = entity - 1;
  } else if (!data_.Unnamed() && !row.Entity.empty() && row.Entity != data_.All()[0].Name) {
    unlisted(row);
    return away();
  }
  const std::int64_t bound = data_.Bound(t);
  if (row.Number > bound) {
    aboutNumbers_ = true;
    grouped_.Add(why_->pastEnd(t), row.Number);
    return away();
  }
  // A row numbered 0 or below is among the record's own problems, which refuse it first.
  if (row.Number <= 0) return;
  if (data_.Unnamed() && !row.Entity.empty()) named_.insert(nameOf(entity));

  table& tab = tables_[t];
  std::uint32_t* c = cell(tab, row.Number);
  if (*c != 0) {
    // One answer per row: the first in the file stays. A later one is a reason when the two
    // name the same entity or one of them names none; two that name different entities can
    // only meet in a table without a name, where the entity count refuses them.
    const std::uint32_t first = (*c & kEntityMask) - 1;
    if (first == entity) twice_.push_back({entity, row.Number, at});
    if (first == entity || first == 0 || entity == 0) {
      aboutNumbers_ = true;
      grouped_.Add(why_->twice(t, first != entity), row.Number);
    }
    return;
  }
  *c = entity + 1;
  ++tab.answered;
  const std::size_t d = damagedAt(tab, row.Number, tab.hint);
  if (d < tab.to) {
    keep(d, row);
    tab.hint = d + 1;
    return;
  }
  if (row.Verdict != response::kRejected) return;
  *c |= kRefused;
  if (row.Code.empty()) return;
  // A record mostly repeats one code row after row.
  if (!tab.refused) tab.refused = std::make_unique<codes>();
  codes& given = *tab.refused;
  if (given.last == nullptr || given.last->first != row.Code)
    given.last = &*given.counts.try_emplace(texts_->Keep(row.Code), 0).first;
  ++given.last->second;
}

std::vector<std::string> Answers::Problems(std::string_view specVersion) const {
  response::Checks checks = checks_;
  // The rows in no table answered twice, by their place in the record.
  std::vector<outside> rows = outside_;
  const auto before = [](const outside& a, const outside& b) {
    if (a.entity != b.entity) return a.entity < b.entity;
    if (a.number != b.number) return a.number < b.number;
    return a.at < b.at;
  };
  if (!std::is_sorted(rows.begin(), rows.end(), before)) std::sort(rows.begin(), rows.end(), before);
  std::vector<outside> again;
  for (std::size_t k = 1; k < rows.size(); ++k) {
    if (rows[k].entity == rows[k - 1].entity && rows[k].number == rows[k - 1].number) again.push_back(rows[k]);
  }
  // With the rows of tables answered twice, all in the order of their places in the record.
  const std::size_t inNoTable = again.size();
  again.insert(again.end(), twice_.begin(), twice_.end());
  const auto byPlace = [](const outside& a, const outside& b) { return a.at < b.at; };
  std::sort(again.begin(), again.begin() + static_cast<std::ptrdiff_t>(inNoTable), byPlace);
  std::inplace_merge(again.begin(), again.begin() + static_cast<std::ptrdiff_t>(inNoTable), again.end(), byPlace);
  for (const outside& o : again) {
    response::Row row;
    row.Entity = nameOf(o.entity);
    row.Number = o.number;
    row.HasNumber = true;
    checks.Twice(row);
  }
  return checks.Said(specVersion, true);
}

fault::Status Answers::Placed() const {
  shared::Grouped grouped = grouped_;
  bool aboutEntities = aboutEntities_;
  if (!others_.empty()) {
    const shared::Reason shared = reasonsOf::unlistedOthers(others_.size());
    for (std::int64_t number : othersRows_) grouped.Add(shared, number);
  }
  if (named_.size() > 1) {
    std::vector<std::string> names;
    for (std::string_view name : named_) {
      if (names.size() == kNamedEntities) break;
      names.emplace_back(name);
    }
    if (named_.size() > kNamedEntities) {
      names.push_back(shared::Decimal(static_cast<std::int64_t>(named_.size() - kNamedEntities)) + " more");
    }
    const std::string text = "the record names " + shared::Decimal(static_cast<std::int64_t>(named_.size())) +
                             " entities, " + shared::Listed(names) + ", and the dataset is one table";
    grouped.Add({text, text}, 0);
    aboutEntities = true;
  }
  if (grouped.Empty()) return fault::Ok();
  const std::string numbering = "number the rows of each entity from one, the first record after the header being one";
  const std::string naming =
      "name each row's entity as the manifest lists it, which every row needs when the dataset has more than one "
      "table";
  std::string instead = aboutNumbers_ && aboutEntities ? numbering + ", and " + naming
                        : aboutEntities                ? naming
                                                       : numbering;
  return fault::Error::New(fault::Kind::kConfig, "the response record cannot be put beside this manifest: " +
                                                    shared::Sentences(grouped.Said()))
      .DoInstead(std::move(instead));
}

const response::Row* Answers::Find(std::size_t t, std::int64_t number) const {
  const table& tab = tables_[t];
  const std::size_t d = damagedAt(tab, number, tab.from);
  return d < tab.to && has_[d] ? &kept_[d] : nullptr;
}

std::int64_t Answers::Answered() const {
  std::int64_t n = 0;
  for (const table& tab : tables_) n += tab.answered;
  return n;
}

void Answers::eachCell(const table& tab, const std::function<void(std::int64_t, std::uint32_t)>& each) const {
  const auto page = [&](std::int64_t p, const std::uint32_t* cells) {
    for (std::int64_t k = 0; k < tab.pageRows; ++k) {
      if (cells[static_cast<std::size_t>(k)] != 0) each(p * tab.pageRows + k + 1, cells[static_cast<std::size_t>(k)]);
    }
  };
  if (tab.pages) {
    for (const auto& [p, cells] : *tab.pages) page(p, cells);
  } else if (tab.lastPage >= 0) {
    page(tab.lastPage, tab.last);
  }
}

std::vector<Span> Answers::Gaps(std::size_t t, std::int64_t total) const {
  std::vector<Span> spans;
  std::int64_t next = 1;
  eachCell(tables_[t], [&](std::int64_t n, std::uint32_t) {
    if (n < next || n > total) return;
    if (n > next) spans.push_back({next, n - 1});
    next = n + 1;
  });
  if (next <= total) spans.push_back({next, total});
  return spans;
}

std::vector<Span> Answers::RefusedClean(std::size_t t, std::int64_t& refused) const {
  std::vector<Span> spans;
  refused = 0;
  eachCell(tables_[t], [&](std::int64_t n, std::uint32_t c) {
    if ((c & kRefused) == 0) return;
    ++refused;
    if (!spans.empty() && spans.back().To + 1 == n) {
      spans.back().To = n;
    } else {
      spans.push_back({n, n});
    }
  });
  return spans;
}

std::string Answers::CodesOfRefusedClean(std::size_t t, std::int64_t rows) const {
  if (!tables_[t].refused) return {};
  const std::map<std::string_view, std::int64_t>& counts = tables_[t].refused->counts;
  if (counts.empty()) return {};
  constexpr std::size_t kCodesShown = 3;
  std::vector<std::pair<std::string_view, std::int64_t>> most(counts.begin(), counts.end());
  const auto oftener = [](const auto& a, const auto& b) {
    return a.second != b.second ? a.second > b.second : a.first < b.first;
  };
  const std::size_t shown = std::min<std::size_t>(most.size(), kCodesShown);
  std::partial_sort(most.begin(), most.begin() + static_cast<std::ptrdiff_t>(shown), most.end(), oftener);
  std::string out = ". The application answered ";
  if (rows == 1) return out.append(most[0].first);
  std::vector<std::string> named;
  for (std::size_t i = 0; i < shown; ++i) {
    std::string one(most[i].first);
    one.append(" for ").append(shared::Decimal(most[i].second));
    if (i == 0) one.append(" of them");
    named.push_back(std::move(one));
  }
  return out.append(shared::Listed(named));
}

}  // namespace rvane::verify
