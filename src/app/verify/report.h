#pragma once
// What the verify comparison found when it set a response record beside an expectation
// manifest: the disagreements, the entries it could not settle, and the rows nobody answered.

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "domain/catalog/vocabulary.h"

namespace rvane::verify {

// The kind of a finding: a text that is its own description.
using Kind = std::string_view;
inline constexpr Kind kAcceptedWrongly = "accepted although it should have been rejected";
inline constexpr Kind kRejectedWrongly = "rejected although it should have been accepted";
inline constexpr Kind kSilent = "expected a mark, got silence";
inline constexpr Kind kIncomplete = "the dataset arrived incomplete";
inline constexpr Kind kChanged = "accepted, but what is held is not what was sent";
inline constexpr Kind kRefusedClean = "rejected although nothing was done to it";

// The value of a damaged field as each document has it: what was sent, when the manifest
// records the value after damage, and what the application holds, when the record's row says
// so for that field: a text, or a NULL.
struct Values {
  std::optional<std::string> Sent;
  std::optional<std::string> Held;
  bool HeldNull = false;  // the row holds NULL for the field; Held is then none

  friend bool operator==(const Values&, const Values&) = default;
};

// A disagreement between manifest and record.
struct Finding {
  verify::Kind Kind;
  std::string Entity;
  std::int64_t Row = 0;  // 0 for a finding about a whole table
  std::string Field;
  catalog::ID Mutator;
  // The catalog entry's, except for a row the record never answers, which is always hard;
  // a hard one fails the run.
  catalog::Confidence Confidence = catalog::Confidence::kHard;
  std::string Detail;  // what happened, in words
  verify::Values Values;  // of the entry's field; none for a finding about a whole table

  bool Hard() const { return Confidence == catalog::Confidence::kHard; }

  friend bool operator==(const Finding&, const Finding&) = default;
};

// An applied defect the record cannot settle.
struct Unsettled {
  std::string Entity;
  std::int64_t Row = 0;
  std::string Field;
  catalog::ID Mutator;
  std::string Reason;
  verify::Values Values;

  friend bool operator==(const Unsettled&, const Unsettled&) = default;
};

// A run of row numbers, both ends included.
struct Span {
  std::int64_t From = 0;
  std::int64_t To = 0;

  // "7" for one row, "3-7" for several.
  std::string String() const;
  std::int64_t Rows() const { return To - From + 1; }

  friend bool operator==(const Span&, const Span&) = default;
};

// The rows of one table nobody answered.
struct Unanswered {
  std::string Entity;  // empty for a dataset of one table
  std::vector<Span> Spans;  // ascending

  friend bool operator==(const Unanswered&, const Unanswered&) = default;
};

struct Report {
  // By table order; within a table the hard findings before the soft ones, each by row, so
  // that a table's shortfall and its clean rows refused come first of their kind.
  std::vector<Finding> Findings;
  std::vector<verify::Unsettled> Unsettled;  // manifest order
  std::int64_t Compared = 0;  // applied defects judged
  std::int64_t NeverReacted = 0;  // rows the record never answered
  std::vector<verify::Unanswered> Unanswered;  // table order
  std::vector<std::string> Limits;  // what this comparison cannot settle
  std::vector<std::string> Entities;  // the dataset's table names in order

  // True when any finding is hard.
  bool Failed() const {
    return std::any_of(Findings.begin(), Findings.end(), [](const Finding& f) { return f.Hard(); });
  }
};

}  // namespace rvane::verify
