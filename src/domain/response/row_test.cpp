/*
 * Checks the three-way answers a row gives about its fields and warnings, and that Storage keeps
 * what it hands out in place. The row tests set the presence flags and the spans separately,
 * because a flag that is off must win over a span that has content.
 */
#include "domain/response/row.h"

#include <string>
#include <vector>

#include "domain/response/storage.h"

#include <gtest/gtest.h>

namespace rvane::response {
namespace {

TEST(RowQuestions, DiffersIsKnownOnlyForAFieldTheRowHolds) {
  Row without;
  Row emptyMap;
  emptyMap.HasStored = true;
  Row holds;
  holds.HasStored = true;
  const Field held[] = {{"email", "a@b.pl"}, {"name", ""}, {"city", "", true}};
  holds.Stored = held;
  // The copy shares the span over held, so the two rows differ in nothing but the flag.
  Row flagOff = holds;  // a map that is not said to be there is not read
  flagOff.HasStored = false;
  struct Case {
    const char* what;
    const Row& row;
    std::string_view field, sent;
    Known want;
  } cases[] = {
      {"no stored", without, "email", "a@b.pl", Known::kUnsaid},
      {"stored but empty", emptyMap, "email", "a@b.pl", Known::kUnsaid},
      {"flag off", flagOff, "email", "a@b.pl", Known::kUnsaid},
      {"other field", holds, "phone", "", Known::kUnsaid},
      {"same bytes", holds, "email", "a@b.pl", Known::kNo},
      {"case differs", holds, "email", "A@b.pl", Known::kYes},
      {"trailing blank differs", holds, "email", "a@b.pl ", Known::kYes},
      {"held empty, sent empty", holds, "name", "", Known::kNo},
      {"held empty, sent text", holds, "name", "x", Known::kYes},
      {"held NULL, sent empty", holds, "city", "", Known::kYes},
      {"held NULL, sent text", holds, "city", "Kraków", Known::kYes},
  };
  for (const Case& c : cases) EXPECT_EQ(c.row.Differs(c.field, c.sent), c.want) << c.what;
}

TEST(RowQuestions, MarkedIsKnownOnlyWhenWarningsArePresent) {
  Row none;
  Row silent;
  silent.HasWarnings = true;
  Row said;
  said.HasWarnings = true;
  const std::string_view warnings[] = {""};  // an empty warning is still a warning
  said.Warnings = warnings;
  // Still carries the one warning, so kUnsaid below can come only from the flag.
  Row flagOff = said;
  flagOff.HasWarnings = false;
  EXPECT_EQ(none.Marked(), Known::kUnsaid);
  EXPECT_EQ(silent.Marked(), Known::kNo);
  EXPECT_EQ(said.Marked(), Known::kYes);
  EXPECT_EQ(flagOff.Marked(), Known::kUnsaid);
}

TEST(Storage, KeepsTextsAndRoomWhereTheyWere) {
  Storage kept;
  std::vector<std::string_view> views;
  std::string big(100000, 'x');
  for (int i = 0; i < 5000; ++i) views.push_back(kept.Keep("text " + std::to_string(i)));
  // The 5000 short texts take 43,890 bytes, so these 100,000 still fit in the same block of
  // 262,144.
  const std::string_view large = kept.Keep(big);
  // The next free byte is at offset 143,890, two past a multiple of 8, so where Field needs 8-byte
  // alignment take has to skip six bytes first.
  const std::span<Field> fields = kept.Room<Field>(3);
  views.push_back(kept.Keep("after"));
  // Read back only after the later Keep and Room calls, so a text that those calls moved or
  // overwrote would show up here.
  for (int i = 0; i < 5000; ++i) EXPECT_EQ(views[static_cast<std::size_t>(i)], "text " + std::to_string(i));
  EXPECT_EQ(large, big);
  EXPECT_EQ(views.back(), "after");
  // Blocks are allocated without being cleared, so these defaults come from Room constructing each
  // value.
  for (const Field& f : fields) EXPECT_EQ(f, Field{});
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(fields.data()) % alignof(Field), 0u);
  EXPECT_TRUE(kept.Keep("").empty());
}

}  // namespace
}  // namespace rvane::response
