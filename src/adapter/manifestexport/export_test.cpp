#include "adapter/manifestexport/export.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "adapter/manifestexport/fixture.h"
#include "adapter/manifestexport/table.h"

namespace rvane::manifestexport {
namespace {

using ::testing::ElementsAre;

const std::vector<std::string> kEntities = {"customer"};

TEST(ExportForms, NameTheTableInItsOrderAndMatchExactly) {
  EXPECT_THAT(Forms(), ElementsAre("gherkin", "csv", "markdown"));
  struct Case {
    std::string_view form;
    std::string_view file;
  } cases[] = {
      {"gherkin", "expectation-manifest.feature"},
      {"csv", "expectation-manifest.csv"},
      {"markdown", "expectation-manifest.md"},
      {"xml", ""},
      {"CSV", ""},
      {"csv ", ""},
      {"", ""},
  };
  const catalog::Catalog described = fixture::Described();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.form));
    const std::optional<Form> form = ParseForm(c.form);
    ASSERT_EQ(form.has_value(), !c.file.empty());
    if (!form) continue;
    EXPECT_EQ(FileFor(*form), c.file);
    EXPECT_EQ(Text(*form), c.form);
    json::StringSink sink;
    EXPECT_NE(New(*form, sink, described, 10, kEntities), nullptr);
  }
}

TEST(ExportWidths, FollowTheRowCountTheTableNamesAndTheLongestIdentifier) {
  const catalog::Catalog described = fixture::Described();
  struct Case {
    std::int64_t rows;
    std::size_t want;
  } cases[] = {{-5, 3}, {0, 3}, {9, 3}, {50, 3}, {999, 3}, {1000, 4}, {123456, 6}, {999999, 6},
               {INT64_MAX, 19}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rows);
    EXPECT_EQ(WidthsFor(described, c.rows, kEntities), (Widths{c.want, 8, 5, 27, 11}));
  }
  // The entity column: the longest table name in characters, at least the header's six.
  struct Names {
    std::vector<std::string> entities;
    std::size_t want;
  } names[] = {{{}, 6}, {{"t"}, 6}, {{"buyer", "seller"}, 6}, {{"a", "order_line"}, 10}, {{"zamówienie"}, 10}};
  for (const Names& n : names) EXPECT_EQ(WidthsFor(described, 1, n.entities)[1], n.want);
  // Identifiers shorter than the header leave the header's width.
  auto [small, problems] = catalog::New("0.1", "draft", {});
  EXPECT_EQ(WidthsFor(small, 1, kEntities)[3], 7u);
}

// Every form keeps the first refusal of its destination: the call that meets it and every later
// one return the same IO failure naming the file, and nothing more is sent.
TEST(ManifestExports, KeepTheFirstFailedWrite) {
  const catalog::Catalog described = fixture::Described();
  for (const std::string_view name : Forms()) {
    SCOPED_TRACE(std::string(name));
    const Form form = *ParseForm(name);
    const std::string want = "cannot write " + std::string(FileFor(form)) + ": no space left on device";

    // Small lines wait in the buffer: the refusal comes with the flush of Finish.
    fixture::Refusing late;
    auto buffered = New(form, late, described, 10, kEntities);
    ASSERT_TRUE(buffered->Add(fixture::Applied(1, "email")).ok());
    const fault::Status finished = buffered->Finish();
    ASSERT_FALSE(finished.ok());
    EXPECT_EQ(fault::KindOf(finished.error()), fault::Kind::kIO);
    EXPECT_EQ(finished.error().Text(), want);
    EXPECT_EQ(late.asked, 1);
    const fault::Status again = buffered->Add(fixture::Applied(2, "email"));
    ASSERT_FALSE(again.ok());
    EXPECT_EQ(again.error().Text(), want);
    EXPECT_FALSE(buffered->Finish().ok());
    EXPECT_EQ(late.asked, 1);

    // A line longer than the buffer goes out at once, so Add itself meets the refusal.
    fixture::Refusing early;
    auto direct = New(form, early, described, 10, kEntities);
    const fault::Status added = direct->Add(fixture::Applied(1, std::string(json::Buffered::kSize + 1000, 'x')));
    ASSERT_FALSE(added.ok());
    EXPECT_EQ(added.error().Text(), want);
    EXPECT_EQ(early.asked, 1);
    EXPECT_EQ(direct->Add(fixture::Refused(2, "x")).error().Text(), want);
    EXPECT_EQ(direct->Finish().error().Text(), want);
    EXPECT_EQ(early.asked, 1);
  }
}

// The destination gets the export in pieces of at most the buffer's size, not a write per line.
TEST(ManifestExports, WriteInPiecesOfTheBuffersSize) {
  const catalog::Catalog described = fixture::Described();
  for (const std::string_view name : Forms()) {
    SCOPED_TRACE(std::string(name));
    const Form form = *ParseForm(name);
    fixture::Recording sink;
    auto out = New(form, sink, described, 5000, kEntities);
    for (int row = 1; row <= 5000; ++row) ASSERT_TRUE(out->Add(fixture::Applied(row, "email")).ok());
    ASSERT_TRUE(out->Finish().ok());
    const std::size_t total = sink.Text().size();
    ASSERT_GT(total, 4 * json::Buffered::kSize);
    EXPECT_LE(sink.writes.size(), total / (json::Buffered::kSize - 1000) + 1);
    for (const std::string& piece : sink.writes) EXPECT_LE(piece.size(), json::Buffered::kSize);
  }
}

// A byte that is not part of well-formed UTF-8 is written as U+FFFD, so each export is UTF-8
// text as its readers expect, as the JSON manifest is.
TEST(ManifestExports, WriteBrokenBytesAsTheReplacementCharacter) {
  const catalog::Catalog described = fixture::Described();
  for (const std::string_view name : Forms()) {
    SCOPED_TRACE(std::string(name));
    const Form form = *ParseForm(name);
    json::StringSink sink;
    auto out = New(form, sink, described, 10, kEntities);
    ASSERT_TRUE(out->Add(fixture::Applied(1, "na\xffme\xc3")).ok());
    ASSERT_TRUE(out->Finish().ok());
    EXPECT_NE(sink.Text().find("na\xEF\xBF\xBDme\xEF\xBF\xBD"), std::string::npos) << sink.Text();
    EXPECT_EQ(sink.Text().find('\xff'), std::string::npos);
  }
}

}  // namespace
}  // namespace rvane::manifestexport
