#include "app/verify/place.h"

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "domain/provider/show.h"
#include "fault/bug.h"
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
class reasons {
 public:
  explicit reasons(const manifest::Tables& data) : data_(data), pastEnd_(data.All().size()) {
    std::vector<std::string> names;
    for (const manifest::Table& t : data.All()) names.emplace_back(t.Name);
    listed_ = shared::Listed(names);
  }

  const shared::Reason& noEntity() {
    if (!noEntity_)
      noEntity_ = both("names no entity, ", "name no entity, ",
                       "and the dataset has " + shared::Decimal(static_cast<std::int64_t>(data_.All().size())) +
                           ", " + listed_);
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
                                          ", which the manifest does not list. It lists " + listed_)});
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
    if (!pastEnd_[t]) {
      std::string bound;
      if (!data_.Counted()) {
        bound = "the dataset, which has " + rowsOf(data_.Total()) +
                " across its entities, and the manifest does not say how many each one had";
      } else if (data_.Single()) {
        bound = "the dataset, which has " + rowsOf(data_.Total());
      } else {
        bound = std::string(data_.All()[t].Name) + ", which has " + rowsOf(data_.All()[t].Rows);
      }
      pastEnd_[t] = both("is past the end of ", "are past the end of ", bound);
    }
    return *pastEnd_[t];
  }

  shared::Reason twice(std::size_t t, bool oneUnnamed) const {
    std::string where = data_.All().size() < 2 ? "the dataset" : std::string(data_.All()[t].Name);
    if (oneUnnamed) where += ", once with the entity named and once without it";
    return both("is answered twice in ", "are answered twice in ", where);
  }

 private:
  const manifest::Tables& data_;
  std::string listed_;
  std::optional<shared::Reason> noEntity_;
  std::vector<std::pair<std::string_view, shared::Reason>> unlisted_;
  std::vector<std::optional<shared::Reason>> pastEnd_;
};

bool before(const answer& a, const answer& b) {
  return a.number != b.number ? a.number < b.number : a.at < b.at;
}

}  // namespace

const answer* placed::find(std::size_t t, std::int64_t number) const {
  const std::vector<answer>& v = tables[t];
  if (v.empty() || number < v.front().number || number > v.back().number) return nullptr;
  // Most records answer every row of a table: then the row is found by its number alone.
  // (Unsigned, so that no pair of numbers can overflow the difference.)
  if (static_cast<std::uint64_t>(v.back().number) - static_cast<std::uint64_t>(v.front().number) + 1 ==
      v.size())
    return &v[static_cast<std::size_t>(number - v.front().number)];
  const auto at = std::lower_bound(v.begin(), v.end(), number,
                                   [](const answer& a, std::int64_t n) { return a.number < n; });
  return at != v.end() && at->number == number ? &*at : nullptr;
}

std::int64_t placed::count() const {
  std::int64_t n = 0;
  for (const std::vector<answer>& v : tables) n += static_cast<std::int64_t>(v.size());
  return n;
}

fault::Result<placed> place(const manifest::Tables& data, const response::Record& actual) {
  const std::vector<response::Row>& rows = actual.Rows;
  if (rows.size() > UINT32_MAX) throw fault::Bug("a response record of more rows than it can hold");
  const bool several = data.All().size() > 1;
  reasons why(data);
  shared::Grouped grouped;
  placed out;
  out.tables.resize(data.All().size());
  if (!several) out.tables[0].reserve(rows.size());

  // Entity look-ups are skipped while consecutive rows name the same entity, which is how a
  // record of several tables is usually written.
  std::string_view lastName;
  std::size_t lastTable = manifest::Tables::kNone;
  std::set<std::string_view> named;  // the entities the rows name, for a table without a name
  std::string_view lastNamed;
  std::set<std::string_view> others;  // the unlisted entities past the first few
  std::vector<std::int64_t> othersRows;
  // What the reasons are about, for the advice: the entities the rows name, or their numbers.
  bool aboutEntities = false;
  bool aboutNumbers = false;
  const auto unlisted = [&](const response::Row& row) {
    aboutEntities = true;
    if (const shared::Reason* own = why.unlisted(row.Entity)) {
      grouped.Add(*own, row.Number);
      return;
    }
    others.insert(row.Entity);
    othersRows.push_back(row.Number);
  };

  for (std::size_t i = 0; i < rows.size(); ++i) {
    const response::Row& row = rows[i];
    std::size_t t = 0;
    if (several) {
      if (row.Entity.empty()) {
        aboutEntities = true;
        grouped.Add(why.noEntity(), row.Number);
        continue;
      }
      if (lastTable == manifest::Tables::kNone || row.Entity != lastName) {
        lastTable = data.Find(row.Entity);
        lastName = row.Entity;
      }
      if (lastTable == manifest::Tables::kNone) {
        unlisted(row);
        continue;
      }
      t = lastTable;
    } else if (!data.Unnamed() && !row.Entity.empty() && row.Entity != data.All()[0].Name) {
      unlisted(row);
      continue;
    }
    const std::int64_t bound = data.Bound(t);
    if (row.Number > bound) {
      aboutNumbers = true;
      grouped.Add(why.pastEnd(t), row.Number);
      continue;
    }
    if (data.Unnamed() && !row.Entity.empty() && (named.empty() || row.Entity != lastNamed)) {
      named.insert(row.Entity);
      lastNamed = row.Entity;
    }
    out.tables[t].push_back({row.Number, static_cast<std::uint32_t>(i)});
  }

  if (!others.empty()) {
    const shared::Reason shared = reasons::unlistedOthers(others.size());
    for (std::int64_t number : othersRows) grouped.Add(shared, number);
  }

  // One answer per row: the first in the file stays. A later one is a reason when the two
  // name the same entity or one of them names none; two that name different entities can only
  // meet in a table without a name, where the entity count below refuses them.
  struct repeat {
    std::uint32_t at;
    std::size_t table;
    bool oneUnnamed;
  };
  std::vector<repeat> repeats;
  for (std::size_t t = 0; t < out.tables.size(); ++t) {
    std::vector<answer>& v = out.tables[t];
    if (!std::is_sorted(v.begin(), v.end(), before)) std::sort(v.begin(), v.end(), before);
    std::size_t kept = 0;
    for (std::size_t k = 0; k < v.size(); ++k) {
      if (kept > 0 && v[kept - 1].number == v[k].number) {
        const std::string_view first = rows[v[kept - 1].at].Entity;
        const std::string_view again = rows[v[k].at].Entity;
        if (first == again || first.empty() || again.empty())
          repeats.push_back({v[k].at, t, first != again});
        continue;
      }
      v[kept++] = v[k];
    }
    v.resize(kept);
  }
  std::sort(repeats.begin(), repeats.end(), [](const repeat& a, const repeat& b) { return a.at < b.at; });
  aboutNumbers = aboutNumbers || !repeats.empty();
  for (const repeat& r : repeats) grouped.Add(why.twice(r.table, r.oneUnnamed), rows[r.at].Number);

  if (named.size() > 1) {
    std::vector<std::string> names;
    for (std::string_view name : named) {
      if (names.size() == kNamedEntities) break;
      names.emplace_back(name);
    }
    if (named.size() > kNamedEntities) {
      names.push_back(shared::Decimal(static_cast<std::int64_t>(named.size() - kNamedEntities)) + " more");
    }
    const std::string text = "the record names " + shared::Decimal(static_cast<std::int64_t>(named.size())) +
                             " entities, " + shared::Listed(names) + ", and the dataset is one table";
    grouped.Add({text, text}, 0);
    aboutEntities = true;
  }

  if (!grouped.Empty()) {
    const std::string numbering = "number the rows of each entity from one, the first record after the header being one";
    const std::string naming =
        "name each row's entity as the manifest lists it, which every row needs when the dataset has more than one "
        "table";
    std::string instead = aboutNumbers && aboutEntities ? numbering + ", and " + naming
                          : aboutEntities               ? naming
                                                        : numbering;
    return fault::Error::New(fault::Kind::kConfig, "the response record cannot be put beside this manifest: " +
                                                      shared::Sentences(grouped.Said()))
        .DoInstead(std::move(instead));
  }
  return out;
}

}  // namespace rvane::verify
