#pragma once
// Values composed of several seeded draws rather than picked from a list: a date of birth, an
// e-mail address built from the row's names, a password holding every character class, and an
// article code following a pattern, with the check of that pattern.
//
// Every draw is IntN of the seed at the request's coordinate with the purpose extended by a
// colon-led suffix of the draw's own, so no draw depends on the order of another.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "adapter/provider/corpus/corpus.h"
#include "app/generate/values.h"
#include "domain/seed/draws.h"
#include "fault/result.h"

namespace rvane::values {

// The one setting of the article-code generator and its value when a field gives none.
inline constexpr std::string_view kPatternSetting = "pattern";
inline constexpr std::string_view kPatternFallback = "?\?\?-#####";  // escaped: ??- is a trigraph
inline constexpr std::int64_t kPatternLongest = 64;  // characters

// The shortest address: one letter, the at sign and an eleven-character example domain.
inline constexpr std::int64_t kEmailShortest = 13;
inline constexpr std::int64_t kEmailDomainLength = 11;  // every example domain's

inline constexpr std::int64_t kPasswordShortest = 12;
inline constexpr std::int64_t kPasswordLongest = 16;
inline constexpr std::int64_t kPasswordFloor = 4;  // one character of each class

inline constexpr int kEarliestBirth = 1930;
inline constexpr int kLatestBirth = 2007;

// The alphabets of the pattern characters: "#" a digit, "?" a capital, "*" either.
inline constexpr std::string_view kPatternDigits = "0123456789";
inline constexpr std::string_view kPatternLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
inline constexpr std::string_view kPatternEither = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

// The alphabet a pattern character draws from; empty for a character written as it stands.
std::string_view PatternAlphabet(char c);

// The entries a name is picked from, asked with a bare request (only the coordinate of the
// original); the registry's list functions supply it.
using NameEntries = std::function<fault::Result<corpus::Held>(const generate::ValueSpec& bare)>;

// The producers below that take out write their value into it as generate::Values::ProduceInto
// does.

// A date of birth from 1930-01-01 to 2007-12-31, written YYYY-MM-DD.
fault::Status BirthDate(const seed::Draws& seed, const generate::ValueSpec& spec, std::string& out);

// An address at one of the example domains, its local part made from the row's agreed given
// name and surname, or from names picked from the lists when the row agrees on none. Fitted to
// the maximum length; a CONFIG failure when even the shortest address does not fit.
fault::Status Email(const seed::Draws& seed, const generate::ValueSpec& spec, const NameEntries& givenNames,
                    const NameEntries& surnames, std::string& out);

// Whether the request's maximum length leaves room for the shortest address; the CONFIG
// refusal Email gives when it does not.
fault::Status EmailFits(const generate::ValueSpec& spec);

// A password of 12 to 16 characters (fewer when the maximum length says so, never fewer than
// 4) holding a lower-case letter, a capital, a digit and a symbol, never beginning with a
// character a spreadsheet reads as the start of a formula.
fault::Result<std::string> Password(const seed::Draws& seed, const generate::ValueSpec& spec);

// Whether the request's maximum length leaves room for a password of every character class;
// the CONFIG refusal Password gives when it does not.
fault::Status PasswordFits(const generate::ValueSpec& spec);

// An article code following the request's pattern setting, or the fallback.
fault::Result<std::string> Sku(const seed::Draws& seed, const generate::ValueSpec& spec);
// Whether every value of the request's pattern fits its maximum length (PatternFits); Ok for a
// pattern CheckPattern refuses, which is told as a refusal of the setting itself.
fault::Status SkuFits(const generate::ValueSpec& spec);

// The check of the pattern setting: none, or the CONFIG failure saying what is wrong with it.
fault::Status CheckPattern(std::string_view pattern);
// Whether every value of an accepted pattern meets the request's maximum length.
fault::Status PatternFits(std::string_view pattern, const generate::ValueSpec& spec);
// The value of an accepted pattern at the request's coordinate.
std::string DrawPattern(const seed::Draws& seed, const generate::ValueSpec& spec,
                        std::string_view pattern);

// A name made plain for an address: lower case, marks and every character other than a to z
// and 0 to 9 dropped, and the few letters that carry no mark spelled out ("ł" l, "ß" ss).
std::string AsciiName(std::string_view name);

// Dates of the proleptic Gregorian calendar, shared with the value domains: the days of a
// month 1 to 12 (toolkit::DaysIn, with any other month a defect).
int DaysInMonth(std::int64_t year, int month);
// Days since 1970-01-01 of a date, and back, for years far beyond any a value is drawn from
// (the arithmetic is exact while the year has at most twelve digits).
std::int64_t DaysFromCivil(std::int64_t year, int month, int day);
void CivilFromDays(std::int64_t days, std::int64_t& year, int& month, int& day);
// YYYY-MM-DD for a year 0 to 9999.
std::string WriteDate(std::int64_t year, int month, int day);

}  // namespace rvane::values
