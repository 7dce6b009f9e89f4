#include "app/verify/compare.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "domain/manifest/tables.h"
#include "app/verify/judge.h"
#include "app/verify/place.h"
#include "app/verify/said.h"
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

void addShortfall(Report& report, const manifest::Tables& data, const Answers& answers) {
  if (!data.Counted()) {
    addShort(report, {}, {}, data.Total(), answers.Answered(), {});
    return;
  }
  for (std::size_t t = 0; t < data.All().size(); ++t) {
    const manifest::Table& tab = data.All()[t];
    const std::int64_t answered = answers.Answered(t);
    if (tab.Rows <= 0 || answered >= tab.Rows) continue;
    const std::string_view name = data.Single() ? std::string_view() : tab.Name;
    Unanswered gap{std::string(name), answers.Gaps(t, tab.Rows)};
    addShort(report, name, tab.Name, tab.Rows, answered, gap.Spans);
    report.Unanswered.push_back(std::move(gap));
  }
}

// The rows answered "rejected" that no applied entry damaged, one soft finding per table. The
// application's own rules may be stricter than what the data was made to, so this never fails
// the run; a source the user gave is the user's own data, which may already hold what the
// application refuses.
void addRefusedClean(Report& report, const manifest::Tables& data, const Answers& answers, bool fromSource) {
  for (std::size_t t = 0; t < data.All().size(); ++t) {
    std::int64_t refused = 0;
    const std::vector<Span> spans = answers.RefusedClean(t, refused);
    if (refused == 0) continue;
    const std::string_view name = data.Single() ? std::string_view() : data.All()[t].Name;
    std::string detail = shared::Decimal(refused) + (refused == 1 ? " row" : " rows");
    if (!name.empty()) detail.append(" of ").append(name);
    detail.append(refused == 1 ? " carries no damage and was refused: " : " carry no damage and were refused: ");
    detail.append(Said(spans, kShownInSentence, kEnglish));
    detail.append(answers.CodesOfRefusedClean(t, refused));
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

std::vector<std::string> limitsOf(const Promised& promised, const Answers& answers, const Heard& heard,
                                  const manifest::Tables& data) {
  std::vector<std::string> limits;
  newer(limits, "manifest", version::Current().Manifest, promised.SpecVersion());
  newer(limits, "response record", response::kFormatVersion, heard.SpecVersion);
  if (!data.Counted())
    limits.emplace_back(
        "the manifest does not say how many rows each entity had, which a manifest written to 0.1 "
        "never did, so a row past the end of its entity and the records that went missing are "
        "counted against the dataset as a whole");
  if (answers.Rows() > 0) {
    if (!answers.AnyStored())
      limits.emplace_back(
          "no row says what the application holds now, so a value taken as sent and a value "
          "quietly changed on the way in look the same here");
    if (!answers.AnyWarnings())
      limits.emplace_back(
          "no row says whether anything was marked, so an entry expecting a mark cannot be settled");
  }
  if (!heard.HasRowsTotal)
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
  const manifest::Tables data = manifest::Tables::Of(promised.Entities(), promised.RowsTotal(), promised.Named());
  Answers answers(promised, data);
  for (const response::Row& row : actual.Rows) answers.Add(row);
  return Compare(promised, data, answers, Heard{actual.SpecVersion, actual.HasRowsTotal});
}

fault::Result<Report> Compare(const Promised& promised, const manifest::Tables& data, const Answers& answers,
                              const Heard& heard) {
  if (fault::Status placed = answers.Placed(); !placed.ok()) return std::move(placed).error();

  Report report;
  report.Entities.reserve(data.All().size());
  for (const manifest::Table& t : data.All()) report.Entities.emplace_back(t.Name);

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
                                  ValuesOf(at, nullptr)});
      continue;
    }
    // Placed as the manifest's own checks place it, so that what they let through holds here.
    if (!looked || at.Entity != lastEntity) {
      lastTable = answers.TableOf(at);
      lastEntity = at.Entity;
      looked = true;
    }
    const std::size_t t = lastTable;
    const response::Row* a = t == manifest::Tables::kNone ? nullptr : answers.Find(t, at.Row);
    if (a != nullptr) {
      Judgement j = Judge(at, *a);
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
                                      ValuesOf(at, nullptr)});
  }

  addShortfall(report, data, answers);
  addRefusedClean(report, data, answers, promised.FromSource());
  report.Limits = limitsOf(promised, answers, heard, data);
  order(report.Findings, data);
  return report;
}

}  // namespace rvane::verify
