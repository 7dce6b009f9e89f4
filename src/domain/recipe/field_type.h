#pragma once
// The types a field may declare, read from the recipe's text once by its reader and written back
// as the same text wherever a type is named (messages, the did-you-mean of an unknown type). A
// word outside the set is kept as written only so that what refuses or warns of it can quote it.

#include <string>
#include <string_view>

namespace rvane::recipe {

enum class FieldType {
  kNone,  // the field declares no type
  kInteger,
  kDecimal,
  kUuid,
  kIdentifier,
  kString,
  kEmail,
  kPostalCode,
  kDate,
  kDatetime,
  kUnread,  // a word outside the set, kept in DeclaredType::Unread
};

// A field's declared type: one of the set, or the word as written when it is none of them.
struct DeclaredType {
  FieldType Kind = FieldType::kNone;
  std::string Unread{};  // the word as written when Kind is kUnread; empty otherwise

  friend bool operator==(const DeclaredType&, const DeclaredType&) = default;
};

// The word of a type as a recipe writes it; empty for kNone and kUnread.
std::string_view Text(FieldType type);
// The word as the recipe wrote it: the set's word, the unread word, or empty for none.
std::string_view Text(const DeclaredType& type);
// The type a recipe's word names; the empty word is no type.
DeclaredType ReadType(std::string_view text);

}  // namespace rvane::recipe
