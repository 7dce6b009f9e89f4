#include "domain/recipe/field_type.h"

#include <gtest/gtest.h>

#include <string>

namespace rvane::recipe {
namespace {

// Each word the reader takes comes back as the same word, and anything else is kept as written.
TEST(ReadType, ReadsEachWordOnceAndWritesItBack) {
  struct Case {
    std::string text;
    FieldType kind;
  };
  const Case cases[] = {
      {"", FieldType::kNone},
      {"integer", FieldType::kInteger},
      {"decimal", FieldType::kDecimal},
      {"uuid", FieldType::kUuid},
      {"identifier", FieldType::kIdentifier},
      {"string", FieldType::kString},
      {"email", FieldType::kEmail},
      {"postal_code", FieldType::kPostalCode},
      {"date", FieldType::kDate},
      {"datetime", FieldType::kDatetime},
      {"Integer", FieldType::kUnread},  // the words are read as written, case and all
      {"int", FieldType::kUnread},
      {" date", FieldType::kUnread},
      {"blob", FieldType::kUnread},
  };
  for (const Case& c : cases) {
    const DeclaredType read = ReadType(c.text);
    EXPECT_EQ(read.Kind, c.kind) << c.text;
    EXPECT_EQ(Text(read), c.text) << c.text;
    EXPECT_EQ(read.Unread, c.kind == FieldType::kUnread ? c.text : std::string()) << c.text;
    if (c.kind != FieldType::kUnread) {
      EXPECT_EQ(Text(c.kind), c.text) << c.text;
    }
  }
  EXPECT_EQ(Text(FieldType::kUnread), "");
}

}  // namespace
}  // namespace rvane::recipe
