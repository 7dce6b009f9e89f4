#include "app/verify/compare.h"

#include <algorithm>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "app/verify/judge.h"
#include "app/verify/place.h"
#include "app/verify/said.h"
#include "domain/manifest/tables.h"
#include "shared/prose.h"
#include "shared/text.h"
#include "version/version.h"

namespace rvane::verify {

namespace {


constexpr std::string_view kUnanswered =
    "the response record says nothing about this row, so the application neither took it nor "
    "refused it";

// The check that the record answers for every row of a table or of the dataset. The finding
// stands in entity (empty for a dataset of one table, or for the dataset as a whole); its
// detail names the table, when it has a name, and the rows missing from it.
void addShort(Report& report, std::string_view entity, std::string_view name, std::int64_t total,
              std::int64_t answered, const std::vector<Span>& spans) {
  if (total <= 0 || answered >= total) return;
  const std::int64_t missed = total - answered;
  report.NeverReacted += missed;
  std::string detail = "the dataset had " + shared::Decimal(total) + (total == 1 ? " record" : " records");
  if (!name.empty()) detail.append(" of ").append(name);
  detail += " and the response record answers for " + shared::Decimal(answered) + ", so " + shared::Decimal(missed) +
            (missed == 1 ? " was" : " were") + " never reacted to";
  if (const std::string said = Said(spans, kShownInSentence, kEnglish); !said.empty())
    detail.append(": ").append(said);
  report.Findings.push_back(Finding{kIncomplete, std::string(entity), 0, {}, {}, catalog::Confidence::kHard, std::move(detail), {}});
}

void addShortfall(Report& report, const manifest::Tables& data, const placed& answers) {
  if (!data.Counted()) {
    addShort(report, {}, {}, data.Total(), answers.count(), {});
    return;
  }
  std::vector<std::int64_t> numbers;
  for (std::size_t t = 0; t < data.All().size(); ++t) {
    const manifest::Table& tab = data.All()[t];
    const std::vector<answer>& got = answers.tables[t];
    const auto answered = static_cast<std::int64_t>(got.size());
    if (tab.Rows <= 0 || answered >= tab.Rows) continue;
    numbers.clear();
    numbers.reserve(got.size());
    for (const answer& a : got) numbers.push_back(a.number);
    const std::string_view name = data.Single() ? std::string_view() : tab.Name;
    Unanswered gap{std::string(name), gapsSorted(tab.Rows, numbers)};
    addShort(report, name, tab.Name, tab.Rows, answered, gap.Spans);
    report.Unanswered.push_back(std::move(gap));
  }
}

// The codes given for the rows of one table refused with nothing done to them, and how often.
class codes {
 public:
  void Add(std::string_view code) {
    if (code.empty()) return;
    // A record mostly repeats one code row after row, and its reader keeps one text for it.
    if (last_ != nullptr && last_->first == code) {
      ++last_->second;
      return;
    }
    last_ = &*counts_.try_emplace(code, 0).first;
    ++last_->second;
  }

  // ". The application answered E_X for 5 of them, E_Y for 3 and E_Z for 1", the three given
  // most often, the more often first and then by the code; for one row ". The application
  // answered E_X"; nothing when no row gives a code.
  std::string Said(std::int64_t rows) const {
    if (counts_.empty()) return {};
    std::vector<std::pair<std::string_view, std::int64_t>> most(counts_.begin(), counts_.end());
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

 private:
  static constexpr std::size_t kCodesShown = 3;
  std::map<std::string_view, std::int64_t> counts_;
  std::pair<const std::string_view, std::int64_t>* last_ = nullptr;
};

// The rows answered "rejected" that no applied entry damaged, one soft finding per table. The
// application's own rules may be stricter than what the data was made to, so this never fails
// the run; a source the user gave is the user's own data, which may already hold what the
// application refuses.
void addRefusedClean(Report& report, const manifest::Tables& data, const placed& answers,
                     const response::Record& actual, const std::vector<char>& damaged, bool fromSource) {
  for (std::size_t t = 0; t < data.All().size(); ++t) {
    std::vector<Span> spans;
    std::int64_t refused = 0;
    codes given;
    for (const answer& a : answers.tables[t]) {
      const response::Row& row = actual.Rows[a.at];
      if (damaged[a.at] || row.Verdict != response::kRejected) continue;
      ++refused;
      given.Add(row.Code);
      if (!spans.empty() && spans.back().To + 1 == a.number) {
        spans.back().To = a.number;
      } else {
        spans.push_back({a.number, a.number});
      }
    }
    if (refused == 0) continue;
    const std::string_view name = data.Single() ? std::string_view() : data.All()[t].Name;
    std::string detail = shared::Decimal(refused) + (refused == 1 ? " row" : " rows");
    if (!name.empty()) detail.append(" of ").append(name);
    detail.append(refused == 1 ? " carries no damage and was refused: " : " carry no damage and were refused: ");
    detail.append(Said(spans, kShownInSentence, kEnglish));
    detail.append(given.Said(refused));
    if (fromSource)
      detail.append(refused == 1 ? ". It is a row of the file as it was given" : ". They are rows of the file as it was given")
          .append(", so the source may already hold values this application refuses");
    report.Findings.push_back(Finding{kRefusedClean, std::string(name), 0, {}, {}, catalog::Confidence::kSoft, std::move(detail), {}});
  }
}

void newer(std::vector<std::string>& limits, std::string_view what, std::string_view speaks,
           std::string_view claimed) {
  if (version::Compatibility(speaks, claimed) != version::Reading::kLater) return;
  limits.push_back("the " + std::string(what) + " is written to version " + shared::Shorten(claimed) +
                   " of its format and this build speaks " + std::string(speaks) +
                   ", so it is read as far as this build understands it and anything the newer "
                   "version added is not part of this comparison");
}

std::vector<std::string> limitsOf(const Promised& promised, const response::Record& actual,
                                  const manifest::Tables& data) {
  std::vector<std::string> limits;
  newer(limits, "manifest", version::Current().Manifest, promised.SpecVersion());
  newer(limits, "response record", response::kFormatVersion, actual.SpecVersion);
  if (!data.Counted())
    limits.emplace_back(
        "the manifest does not say how many rows each entity had, which a manifest written to 0.1 "
        "never did, so a row past the end of its entity and the records that went missing are "
        "counted against the dataset as a whole");
  if (!actual.Rows.empty()) {
    const auto any = [&](bool response::Row::*flag) {
      return std::any_of(actual.Rows.begin(), actual.Rows.end(),
                         [flag](const response::Row& r) { return r.*flag; });
    };
    if (!any(&response::Row::HasStored))
      limits.emplace_back(
          "no row says what the application holds now, so a value taken as sent and a value "
          "quietly changed on the way in look the same here");
    if (!any(&response::Row::HasWarnings))
      limits.emplace_back(
          "no row says whether anything was marked, so an entry expecting a mark cannot be settled");
  }
  if (!actual.HasRowsTotal)
    limits.emplace_back(
        "the response record does not say how many rows it was given, so the count of records "
        "that went missing rests on the manifest alone");
  return limits;
}

// By the table's place in the order, then the hard findings before the soft, then by row; the
// order of the entries within that.
void order(std::vector<Finding>& findings, const manifest::Tables& data) {
  struct key {
    std::size_t position;
    bool soft;
    std::int64_t row;
    std::size_t at;
  };
  std::vector<key> keys;
  keys.reserve(findings.size());
  for (std::size_t i = 0; i < findings.size(); ++i)
    keys.push_back({data.Position(findings[i].Entity), !findings[i].Hard(), findings[i].Row, i});
  const auto before = [](const key& a, const key& b) {
    if (a.position != b.position) return a.position < b.position;
    if (a.soft != b.soft) return b.soft;
    if (a.row != b.row) return a.row < b.row;
    return a.at < b.at;
  };
  if (std::is_sorted(keys.begin(), keys.end(), before)) return;
  std::sort(keys.begin(), keys.end(), before);
  std::vector<Finding> sorted;
  sorted.reserve(findings.size());
  for (const key& k : keys) sorted.push_back(std::move(findings[k.at]));
  findings = std::move(sorted);
}

}  // namespace

fault::Result<Report> Compare(const manifest::Manifest& promised, const response::Record& actual) {
  return Compare(Promised::Of(promised), actual);
}

fault::Result<Report> Compare(const Promised& promised, const response::Record& actual) {
  const manifest::Tables data =
      manifest::Tables::Of(promised.Entities(), promised.RowsTotal(), promised.Named());
  fault::Result<placed> placing = place(data, actual);
  if (!placing.ok()) return std::move(placing).error();
  const placed& answers = *placing;

  Report report;
  report.Entities.reserve(data.All().size());
  for (const manifest::Table& t : data.All()) report.Entities.emplace_back(t.Name);

  // The answers on a row some applied entry damaged, by their place in the record.
  std::vector<char> damaged(actual.Rows.size(), 0);
  std::string_view lastEntity;
  std::size_t lastTable = manifest::Tables::kNone;
  bool looked = false;
  for (const Entry& at : promised.Applied()) {
    ++report.Compared;
    if (at.Row <= 0) {
      // An entry about the file, or about a place with no row of its own, has no answer to
      // be judged by; it is not one the application failed to answer either.
      report.Unsettled.push_back({std::string(at.Entity), at.Row, std::string(at.Field), catalog::ID(at.Mutator),
                                  "the entry names no row, so no answer of the response record "
                                  "can be set beside it",
                                  valuesOf(at, nullptr)});
      continue;
    }
    // Placed as the manifest's own checks place it, so that what they let through holds here.
    if (!looked || at.Entity != lastEntity) {
      lastTable = data.Place(at.Entity);
      lastEntity = at.Entity;
      looked = true;
    }
    const std::size_t t = lastTable;
    const answer* a = t == manifest::Tables::kNone ? nullptr : answers.find(t, at.Row);
    if (a != nullptr) {
      damaged[a->at] = 1;
      judgement j = judge(at, actual.Rows[a->at]);
      if (j.finding) report.Findings.push_back(std::move(*j.finding));
      if (j.changed) report.Findings.push_back(std::move(*j.changed));
      if (j.unsettled) report.Unsettled.push_back(std::move(*j.unsettled));
      continue;
    }
    // A row nobody answered is no rule of the application's, so it fails the run whatever the
    // entry's own confidence. Every entry on the row gets its line, so that each damage done
    // there is named by its identifier.
    report.Findings.push_back(Finding{kIncomplete, std::string(at.Entity), at.Row, std::string(at.Field),
                                      catalog::ID(at.Mutator), catalog::Confidence::kHard, std::string(kUnanswered),
                                      valuesOf(at, nullptr)});
  }

  addShortfall(report, data, answers);
  addRefusedClean(report, data, answers, actual, damaged, promised.FromSource());
  report.Limits = limitsOf(promised, actual, data);
  order(report.Findings, data);
  return report;
}

}  // namespace rvane::verify
