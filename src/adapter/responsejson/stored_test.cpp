// What a row's "stored" reads as, through the reader verify calls.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "adapter/responsejson/load.h"
#include "adapter/store/disk.h"
#include "testkit/scratch.h"

namespace rvane::responsejson {
namespace {

class Stored : public testkit::Scratch {};

const std::string kNotARecord =
    " is not a response record this build can read. See docs/application-response.md for the "
    "shape, and check the member names: ";

std::string recordOf(const std::string& version, const std::string& row) {
  return R"({"spec_version": ")" + version + R"(", "rows": [)" + row + "]}";
}

// A field named twice is refused whichever value comes first, as a row member given twice is:
// a verdict must never follow the order of two values for one field. Names are told apart
// byte for byte, the way verify looks them up.
TEST_F(Stored, AFieldNamedTwiceIsRefusedWithTheFieldAndTheRow) {
  std::string wide;
  for (int i = 1; i <= 20; ++i) wide += "\"f" + std::to_string(i) + "\": \"v\", ";
  struct Case {
    const char* what;
    std::string text;
    std::string cause;  // after kNotARecord; empty: read
  } cases[] = {
      {"the apostrophe second",
       recordOf("0.2", R"({"row": 2, "verdict": "accepted", "stored": {"g": "OBrien", "g": "O'Brien"}})"),
       "rows[0].stored names the field \"g\" twice, so what row 2 holds there is not one value"},
      {"the apostrophe first",
       recordOf("0.2", R"({"row": 2, "verdict": "accepted", "stored": {"g": "O'Brien", "g": "OBrien"}})"),
       "rows[0].stored names the field \"g\" twice, so what row 2 holds there is not one value"},
      {"the same value twice",
       recordOf("0.2", R"({"row": 1, "verdict": "accepted"},
                          {"row": 5, "verdict": "rejected", "stored": {"a": "", "b": null, "a": ""}})"),
       "rows[1].stored names the field \"a\" twice, so what row 5 holds there is not one value"},
      {"a wide row, the first name given again",
       recordOf("0.2", R"({"row": 3, "verdict": "accepted", "stored": {)" + wide + R"("f9": "w", "f3": "w"}})"),
       "rows[0].stored names the field \"f9\" twice, so what row 3 holds there is not one value"},
      {"a row without a number", recordOf("0.2", R"({"verdict": "accepted", "stored": {"g": "x", "g": "x"}})"),
       "rows[0].stored names the field \"g\" twice, so what the row holds there is not one value"},
      {"a newer minor version too",
       recordOf("0.3", R"({"row": 2, "verdict": "accepted", "stored": {"g": "x", "g": "y"}})"),
       "rows[0].stored names the field \"g\" twice, so what row 2 holds there is not one value"},
      {"names in two letter cases are two fields",
       recordOf("0.2", R"({"row": 2, "verdict": "accepted", "stored": {"g": "x", "G": "y"}})"), ""},
      {"a wide row of different names",
       recordOf("0.2", R"({"row": 2, "verdict": "accepted", "stored": {)" + wide + R"("F1": "w"}})"), ""},
      {"a number where text is due", recordOf("0.2", R"({"row": 2, "verdict": "accepted", "stored": {"g": 1}})"),
       "rows[0].stored.g is a number where text is due"},
  };
  for (const Case& c : cases) {
    const std::string path = Write("response.json", c.text);
    const fault::Result<response::Record> got = Load(path, store::TheSystem());
    if (c.cause.empty()) {
      EXPECT_TRUE(got.ok()) << c.what << ": " << got.error().Text();
      continue;
    }
    ASSERT_FALSE(got.ok()) << c.what;
    EXPECT_EQ(got.error().Text(), path + kNotARecord + c.cause) << c.what;
    EXPECT_EQ(fault::KindOf(got.error()), fault::Kind::kConfig) << c.what;
  }
}

// null is a NULL held there: neither the empty text nor absent from stored.
TEST_F(Stored, NullIsANullHeld) {
  const fault::Result<response::Record> got = Load(Write(
      "response.json",
      recordOf("0.2", R"({"row": 1, "verdict": "accepted", "stored": {"city": null, "name": "", "zip": "00-950"}})")), store::TheSystem());
  ASSERT_TRUE(got.ok()) << got.error().Text();
  ASSERT_EQ(got->Rows.size(), 1u);
  const response::Field want[] = {{"city", "", true}, {"name", "", false}, {"zip", "00-950", false}};
  EXPECT_EQ(std::vector<response::Field>(got->Rows[0].Stored.begin(), got->Rows[0].Stored.end()),
            std::vector<response::Field>(std::begin(want), std::end(want)));
  EXPECT_EQ(got->Rows[0].Differs("city", ""), response::Known::kYes);
  EXPECT_EQ(got->Rows[0].Differs("name", ""), response::Known::kNo);
}

}  // namespace
}  // namespace rvane::responsejson
