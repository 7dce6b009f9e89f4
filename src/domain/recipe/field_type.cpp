/*
 * Converts between field types and the words a recipe uses for them. The switch in Text is the one
 * table of words: ReadType searches it backwards by comparing its input with the word of each
 * candidate, so reading and writing cannot drift apart.
 */
#include "domain/recipe/field_type.h"

#include <array>

namespace rvane::recipe {

std::string_view Text(FieldType type) {
  switch (type) {
    case FieldType::kNone:
      return "";
    case FieldType::kInteger:
      return "integer";
    case FieldType::kDecimal:
      return "decimal";
    case FieldType::kUuid:
      return "uuid";
    case FieldType::kIdentifier:
      return "identifier";
    case FieldType::kString:
      return "string";
    case FieldType::kEmail:
      return "email";
    case FieldType::kPostalCode:
      return "postal_code";
    case FieldType::kDate:
      return "date";
    case FieldType::kDatetime:
      return "datetime";
    case FieldType::kUnread:
      return "";
  }
  return "";  // not reached: every enumerator is answered above
}

std::string_view Text(const DeclaredType& type) {
  // The view may point into type.Unread, so it must not outlive the argument.
  return type.Kind == FieldType::kUnread ? std::string_view(type.Unread) : Text(type.Kind);
}

DeclaredType ReadType(std::string_view text) {
  if (text.empty()) return {};
  // kNone and kUnread are left out because neither has a word of its own. A new enumerator must be
  // added here as well as in Text, or its word is read as kUnread.
  static constexpr std::array kRead = {FieldType::kInteger,    FieldType::kDecimal, FieldType::kUuid,
                                       FieldType::kIdentifier, FieldType::kString,  FieldType::kEmail,
                                       FieldType::kPostalCode, FieldType::kDate,    FieldType::kDatetime};
  for (const FieldType type : kRead) {
    // The match is exact: "date" gives kDate, while "Integer" falls through and is kept as
    // written.
    if (Text(type) == text) return {type, {}};
  }
  return {FieldType::kUnread, std::string(text)};
}

}  // namespace rvane::recipe
