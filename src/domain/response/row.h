#pragma once
// One answer of a response record: what the application under test did with one row of the
// dataset, and the two questions the verify comparison asks of it.

#include <cstdint>
#include <span>
#include <string_view>

namespace rvane::response {

// What the application did with the row: "accepted" or "rejected", compared byte for byte. Any
// other text is held as written so that the record's problems can quote it.
using Verdict = std::string_view;
inline constexpr Verdict kAccepted = "accepted";
inline constexpr Verdict kRejected = "rejected";

// The answer to a question a record may leave open.
enum class Known { kUnsaid, kYes, kNo };

// One field the application holds for the row, and its text; or a NULL, which is neither the
// empty text nor any other: a database says so of a column that holds no value at all.
struct Field {
  std::string_view Name;
  std::string_view Text;  // empty for a NULL
  bool Null = false;

  friend bool operator==(const Field&, const Field&) = default;
};

// The texts are views: into the Storage of the record a row was read with, or into whatever
// the code that made the row keeps alive. A record has many rows and few different texts, so
// a row stays small.
struct Row {
  std::string_view Entity;  // the table; may be empty for a dataset of one table
  std::int64_t Number = 0;  // within its table, the first record after the header being 1; 0 when not given
  response::Verdict Verdict;
  std::string_view Code;  // the error code the application answered with, if any
  std::string_view Message;  // the application's message, if any
  // What the application holds now for the row's fields, in the order given, each field named
  // once. HasStored tells a present empty map from none.
  std::span<const Field> Stored;
  // What the application warned about. HasWarnings tells a present empty list (nothing was
  // said) from none (whether anything was said is not given).
  std::span<const std::string_view> Warnings;
  bool HasStored = false;
  bool HasWarnings = false;
  // The row gives its number: a row that gives none is told apart from one numbered 0.
  bool HasNumber = false;

  // What the row holds for field, or null unless the row says what it holds and names that
  // field.
  const response::Field* Holds(std::string_view field) const;
  // Whether what the row holds for field differs from sent, byte for byte, a NULL differing
  // from every text: kUnsaid unless the row says what it holds and names that field.
  Known Differs(std::string_view field, std::string_view sent) const;
  // Whether the application marked the row: kUnsaid unless the row carries its warnings; then
  // kYes when there is at least one.
  Known Marked() const;

  // The same answer: equal texts, equal fields and warnings in the same order.
  friend bool operator==(const Row& a, const Row& b);
};

// The key of an answer.
struct Place {
  std::string_view Entity;
  std::int64_t Number = 0;

  friend auto operator<=>(const Place&, const Place&) = default;
};

}  // namespace rvane::response
