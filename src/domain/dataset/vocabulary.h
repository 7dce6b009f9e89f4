#pragma once
// The small vocabulary of output that several parts check against: output forms, SQL
// dialects, the encodings written, the characters a CSV file can separate fields with and
// how long a table or column name may be.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace rvane::dataset {

// The forms a dataset is written in, and the databases the sql form writes statements for:
// closed sets, read from their words once by the readers of a recipe and of the command line.
enum class Form : std::uint8_t { kCSV, kJSON, kSQL };
enum class Dialect : std::uint8_t { kPostgreSQL, kMySQL, kSQLServer, kSQLite };

// The words, in the order of the enumerators: "csv", "json", "sql".
std::span<const std::string_view> Forms();
// "postgresql", "mysql", "sqlserver", "sqlite".
std::span<const std::string_view> Dialects();

// The word a value is written as.
std::string_view Text(Form form);
std::string_view Text(Dialect dialect);
// The value a word names, compared byte for byte; none for any other text, the empty one too.
std::optional<Form> ParseForm(std::string_view word);
std::optional<Dialect> ParseDialect(std::string_view word);

// The longest table or column name, in bytes of UTF-8. PostgreSQL keeps 63 bytes of a name and
// silently cuts the rest, MySQL refuses a name past 64 characters and SQL Server past 128, so 63
// bytes is what every dialect takes whole, and a dataset in any form can be loaded into any of
// them under the names it was written with. It also bounds what every manifest entry repeats.
inline constexpr std::size_t kMaxNameBytes = 63;

// The name, lower-cased, is empty, "utf-8" or "utf8": UTF-8 is the only encoding written.
bool UsableEncoding(std::string_view name);

// The separator a CSV field separator text stands for: exactly one character, and none of NUL,
// line feed, carriage return, the double quote and U+FFFD (which is also what a byte that is
// not valid UTF-8 stands for). None when the text cannot separate fields.
std::optional<char32_t> UsableSeparator(std::string_view given);

}  // namespace rvane::dataset
