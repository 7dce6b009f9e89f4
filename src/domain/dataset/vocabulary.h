#pragma once
// The small vocabulary of output that several parts check against: output forms, SQL
// dialects, the encodings written and the characters a CSV file can separate fields with.

#include <optional>
#include <span>
#include <string_view>

namespace rvane::dataset {

// "csv", "json", "sql", in that order.
std::span<const std::string_view> Forms();

// "postgresql", "mysql", "sqlserver", "sqlite", in that order.
std::span<const std::string_view> Dialects();

// The name, lower-cased, is empty, "utf-8" or "utf8": UTF-8 is the only encoding written.
bool UsableEncoding(std::string_view name);

// The separator a CSV field separator text stands for: exactly one character, and none of NUL,
// line feed, carriage return, the double quote and U+FFFD (which is also what a byte that is
// not valid UTF-8 stands for). None when the text cannot separate fields.
std::optional<char32_t> UsableSeparator(std::string_view given);

}  // namespace rvane::dataset
