// The postal register and the Postal scheme: the indexes, the code drawn for a row's place, the
// two written forms and the links between codes and places.

#include "adapter/provider/us/postal.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "adapter/provider/corpus/corpus.h"
#include "adapter/provider/us/columns.h"
#include "fault/bug.h"

namespace rvane::us {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// Two Springfields, one of them with two codes; a Salem in another state; one more place.
const corpus::List kLines = {
    "01101|Springfield|MA", "01109|Springfield|MA", "03031|Amherst|NH",
    "62701|Springfield|IL", "97301|Salem|OR",       "01970|Salem|MA",
};

const PostalRegistry& small() {
  static const PostalRegistry kRegistry = *PostalRegistry::From(kLines);
  return kRegistry;
}

provider::Ask request(std::int64_t row, std::map<std::string, std::string> agreed) {
  return provider::Ask{seed::Draws("postal"), {"people", row, "zip", "value"},
                           provider::NewAgreement(agreed)};
}

TEST(PostalRegistry, IndexesKeepRegisterOrderAndOneEntryPerCode) {
  const PostalRegistry& r = small();
  EXPECT_THAT(r.Codes(), ElementsAre("01101", "01109", "03031", "62701", "97301", "01970"));
  EXPECT_THAT(r.PlaceNames(),
              ElementsAre("Springfield", "Springfield", "Amherst", "Springfield", "Salem", "Salem"));
  EXPECT_THAT(r.Regions(), ElementsAre("MA", "MA", "NH", "IL", "OR", "MA"));
  // A place with several codes in one state lists that state once per code.
  EXPECT_THAT(r.RegionsByPlace("Springfield"), ElementsAre("MA", "MA", "IL"));
  EXPECT_THAT(r.RegionsByPlace("Boston"), IsEmpty());
  EXPECT_THAT(r.CodesByPlace("Springfield", "MA"), ElementsAre("01101", "01109"));
  EXPECT_THAT(r.CodesByPlace("Springfield", "OR"), IsEmpty());
  EXPECT_THAT(r.CodesByName("Salem"), ElementsAre("97301", "01970"));
  EXPECT_THAT(r.CodesByRegion("MA"), ElementsAre("01101", "01109", "01970"));
  EXPECT_EQ(r.IndexOf("01970"), 5u);  // found though the lines are not in code order
  EXPECT_EQ(r.IndexOf("99999"), std::nullopt);
}

TEST(PostalRegistry, ALookUpByTheEntryPickedAnswersAsByItsName) {
  const PostalRegistry& r = small();
  // The same lines in another register: an entry of its list says nothing of this register's,
  // though its position is one of this register's too.
  const PostalRegistry other = *PostalRegistry::From(kLines);
  const corpus::List places = r.PlaceNames();  // a copy: a list of the same names elsewhere
  struct Case {
    provider::Origin from;
    std::string name;
    std::vector<std::string> byName;
    std::vector<std::string> inMA;
    std::vector<std::string> regions;
  };
  const Case cases[] = {
      {{&r.PlaceNames(), 4}, "Salem", {"97301", "01970"}, {"01970"}, {"OR", "MA"}},
      {{&r.PlaceNames(), 5}, "Salem", {"97301", "01970"}, {"01970"}, {"OR", "MA"}},
      {{&r.PlaceNames(), 3}, "Springfield", {"01101", "01109", "62701"}, {"01101", "01109"}, {"MA", "MA", "IL"}},
      {{&r.PlaceNames(), 0}, "Springfield", {"01101", "01109", "62701"}, {"01101", "01109"}, {"MA", "MA", "IL"}},
      {{&r.PlaceNames(), 2}, "Amherst", {"03031"}, {}, {"NH"}},
      {{&other.PlaceNames(), 4}, "Springfield", {"01101", "01109", "62701"}, {"01101", "01109"}, {"MA", "MA", "IL"}},
      {{&places, 0}, "Salem", {"97301", "01970"}, {"01970"}, {"OR", "MA"}},
      {{}, "Boston", {}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + " at " + std::to_string(c.from.Position));
    r.Picked(c.from.Position, 0);  // loads only: no answer changes for it
    EXPECT_THAT(r.CodesByName(c.name, c.from), ElementsAreArray(c.byName));
    EXPECT_THAT(r.CodesByPlace(c.name, "MA", c.from), ElementsAreArray(c.inMA));
    EXPECT_THAT(r.RegionsByPlace(c.name, c.from), ElementsAreArray(c.regions));
  }
}

// The numbers a row writes a code from are the code's own digits, for every span a look-up by
// name or place gives; a register holding a code of another form keeps no numbers, and its
// codes are drawn as they are written.
TEST(PostalRegistry, TheNumbersOfCodesAreTheirDigits) {
  const auto written = [](std::span<const std::uint32_t> zips) {
    std::vector<std::string> out;
    for (const std::uint32_t zip : zips) {
      char digits[12];
      std::snprintf(digits, sizeof digits, "%05u", zip);
      out.emplace_back(digits);
    }
    return out;
  };
  const auto texts = [](PostalRegistry::CodeSpan codes) { return std::vector<std::string>(codes.begin(), codes.end()); };
  for (const PostalRegistry* r : {&small(), &Registry()}) {
    for (std::size_t entry = 0; entry < r->PlaceNames().size(); ++entry) {
      const provider::Origin from{&r->PlaceNames(), entry};
      const std::string& name = r->PlaceNames()[entry];
      const PostalRegistry::CodeSpan byName = r->CodesByName(name, from);
      const PostalRegistry::CodeSpan inPlace = r->CodesByPlace(name, r->Regions()[entry], from);
      ASSERT_FALSE(byName.empty());
      ASSERT_FALSE(inPlace.empty());
      EXPECT_EQ(written(r->ZipsOf(byName)), texts(byName)) << name;
      EXPECT_EQ(written(r->ZipsOf(inPlace)), texts(inPlace)) << name;
    }
    // The codes of a region and of the whole register are held as texts only.
    EXPECT_THAT(r->ZipsOf(r->CodesByRegion("MA")), IsEmpty());
    EXPECT_THAT(r->ZipsOf(r->Codes()), IsEmpty());
  }
  const PostalRegistry odd = *PostalRegistry::From({"01101|Springfield|MA", "0110A|Springfield|MA", "1234|Salem|OR"});
  EXPECT_THAT(odd.ZipsOf(odd.CodesByName("Springfield")), IsEmpty());
  const Postal postal(odd);
  std::set<std::string> seen;
  for (std::int64_t row = 0; row < 100; ++row) {
    provider::Ask picked = request(row, {});
    picked.Agrees.Set("city", "Springfield", provider::Origin{&odd.PlaceNames(), 1});
    seen.insert(*postal.Generate(picked));
  }
  EXPECT_EQ(seen, (std::set<std::string>{"01101", "0110A"}));
}

TEST(PostalRegistry, ALineOfOtherThanThreeFieldsIsRefused) {
  for (const char* line : {"01101|Springfield", "01101|Springfield|MA|US", "01101"}) {
    const auto built = PostalRegistry::From({"03031|Amherst|NH", line});
    ASSERT_FALSE(built.ok()) << line;
    EXPECT_EQ(built.error().Text(),
              std::string("us: the postal registry has a line that is not code, place and "
                          "region: ") + line);
  }
  // Fields are taken as they stand, empty ones included.
  const auto odd = PostalRegistry::From({"12345||"});
  ASSERT_TRUE(odd.ok());
  EXPECT_EQ(odd->PlaceOf(0), (provider::Place{"", ""}));
}

TEST(PostalRegistry, TheBuiltInRegisterServesTheValueSource) {
  const PostalRegistry& r = Registry();
  EXPECT_GT(r.Codes().size(), 25000u);
  EXPECT_EQ(r.PlaceNames().size(), r.Codes().size());
  EXPECT_EQ(r.Regions().size(), r.Codes().size());
  EXPECT_TRUE(std::is_sorted(r.Codes().begin(), r.Codes().end()));
  EXPECT_EQ(std::adjacent_find(r.Codes().begin(), r.Codes().end()), r.Codes().end());
  EXPECT_EQ(std::set<std::string>(r.Regions().begin(), r.Regions().end()).size(), 52u);
  // New York has many codes, all in NY, listed once per code.
  const auto& ny = RegionsOf("New York");
  EXPECT_GT(ny.size(), 50u);
  EXPECT_EQ(std::set<std::string>(ny.begin(), ny.end()), std::set<std::string>{"NY"});
  EXPECT_EQ(ny.size(), r.CodesByPlace("New York", "NY").size());
  EXPECT_THAT(RegionsOf("No Such Place Anywhere"), IsEmpty());
  EXPECT_EQ(Postal().PlaceFor("10001"), (provider::Place{"New York", "NY"}));
}

// What the build read of the built-in list is what a run reads of it, column for column, and
// the register a run builds from it answers every look-up as the one built from the lines.
TEST(PostalRegistry, TheColumnsCompiledIntoTheBuildAreTheListAsRead) {
  const std::optional<PostalColumns> built = Compiled();
  ASSERT_TRUE(built.has_value());
  const corpus::Found list = corpus::Load("en-US", "postal-places");
  ASSERT_TRUE(list.Ok);
  const fault::Result<ReadColumns> read = ColumnsOf(*list.Entries);
  ASSERT_TRUE(read.ok()) << read.error().Text();
  const PostalColumns columns = read->view();
  EXPECT_TRUE(*built == columns);
  ASSERT_EQ(columns.codes.size(), list.Entries->size());
  for (std::size_t entry = 0; entry < list.Entries->size(); entry += 97) {
    EXPECT_EQ(std::string(columns.codes[entry]) + "|" + std::string(columns.names[columns.nameOf[entry]]) + "|" +
                  std::string(columns.regions[columns.regionOf[entry]]),
              (*list.Entries)[entry]);
  }

  const PostalRegistry& run = Registry();
  const PostalRegistry lines = *PostalRegistry::From(*list.Entries);
  EXPECT_EQ(run.Codes(), lines.Codes());
  EXPECT_EQ(run.PlaceNames(), lines.PlaceNames());
  EXPECT_EQ(run.Regions(), lines.Regions());
  const auto same = [](PostalRegistry::CodeSpan a, PostalRegistry::CodeSpan b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
  };
  for (std::size_t region = 0; region < columns.regions.size(); ++region) {
    EXPECT_TRUE(same(run.CodesByRegion(columns.regions[region]), lines.CodesByRegion(columns.regions[region])));
  }
  for (std::size_t n = 0; n < columns.names.size(); ++n) {
    const std::string_view name = columns.names[n];
    EXPECT_EQ(run.RegionsByPlace(name), lines.RegionsByPlace(name)) << name;
    EXPECT_TRUE(same(run.CodesByName(name), lines.CodesByName(name))) << name;
    for (const std::string& region : lines.RegionsByPlace(name)) {
      EXPECT_TRUE(same(run.CodesByPlace(name, region), lines.CodesByPlace(name, region))) << name;
    }
  }
  for (std::size_t entry = 0; entry < run.Codes().size(); entry += 97) {
    EXPECT_EQ(run.IndexOf(run.Codes()[entry]), lines.IndexOf(run.Codes()[entry]));
  }
}

TEST(Postal, GenerateFollowsTheAgreedPlace) {
  struct Case {
    std::map<std::string, std::string> agreed;
    std::set<std::string> codes;  // every code the draw may give, and gives over many rows
  };
  const Case cases[] = {
      {{{"city", "Springfield"}, {"region", "MA"}}, {"01101", "01109"}},
      {{{"region", "MA"}}, {"01101", "01109", "01970"}},
      {{{"city", "Salem"}}, {"97301", "01970"}},
      // A city and region that share nothing: the region's codes.
      {{{"city", "Amherst"}, {"region", "MA"}}, {"01101", "01109", "01970"}},
      // An unknown region with a known city: the city's codes in any region.
      {{{"city", "Springfield"}, {"region", "ZZ"}}, {"01101", "01109", "62701"}},
      // Nothing known, or nothing agreed: any code of the register.
      {{{"city", "Boston"}}, {"01101", "01109", "03031", "62701", "97301", "01970"}},
      {{}, {"01101", "01109", "03031", "62701", "97301", "01970"}},
      {{{"gender", "female"}}, {"01101", "01109", "03031", "62701", "97301", "01970"}},
  };
  const Postal postal(small());
  for (const auto& c : cases) {
    std::set<std::string> seen;
    for (std::int64_t row = 0; row < 200; ++row) {
      const auto code = postal.Generate(request(row, c.agreed));
      ASSERT_TRUE(code.ok());
      seen.insert(*code);
    }
    EXPECT_EQ(seen, c.codes) << (c.agreed.empty() ? "nothing" : c.agreed.begin()->second);
  }
}

TEST(Postal, ACityPickedFromTheRegisterDrawsAsItsNameDoes) {
  const PostalRegistry& r = small();
  const Postal postal(r);
  for (std::size_t entry = 0; entry < r.PlaceNames().size(); ++entry) {
    const std::string& name = r.PlaceNames()[entry];
    for (const std::string_view region : {"", "MA", "ZZ"}) {
      for (std::int64_t row = 0; row < 50; ++row) {
        provider::Ask named = request(row, {{"city", name}});
        provider::Ask picked = request(row, {});
        picked.Agrees.Set("city", name, provider::Origin{&r.PlaceNames(), entry});
        if (!region.empty()) {
          named.Agrees.Set("region", region);
          picked.Agrees.Set("region", region);
        }
        EXPECT_EQ(*postal.Generate(picked), *postal.Generate(named)) << name << " " << region << " row " << row;
      }
    }
  }
}

TEST(Postal, PinnedValues) {
  // The draw is IntN over the candidates with the purpose "value:postal-code".
  const Postal postal;
  const auto code = postal.Generate(request(0, {{"city", "New York"}, {"region", "NY"}}));
  ASSERT_TRUE(code.ok());
  EXPECT_EQ(postal.PlaceFor(*code), (provider::Place{"New York", "NY"}));
  const Postal tiny(small());
  // Worked out apart from this code with the draw of tests/schemes/us_oracle.py.
  EXPECT_EQ(*tiny.Generate(request(0, {})), "01109");
  EXPECT_EQ(*tiny.Generate(request(1, {})), "01109");
  EXPECT_EQ(*tiny.Generate(request(2, {{"region", "MA"}})), "01109");
}

TEST(Postal, ValidateTakesBothFormsAndAnyDigits) {
  const std::string form = "a postal code is five digits, written 12345 or 12345-6789";
  struct Case {
    const char* value;
    bool valid;
  };
  const Case cases[] = {
      {"01101", true}, {"00000", true}, {"99999", true}, {"01101-1234", true},
      {"01101 1234", false}, {"011011234", false}, {"0110", false}, {"011011", false},
      {"01101-123", false}, {"01101-12345", false}, {"0110a", false}, {" 01101", false},
      {"-1101", false}, {"+1101", false}, {"", false}, {"01101--123", false},
  };
  const Postal postal(small());
  for (const auto& c : cases) {
    const auto verdict = postal.Validate(c.value);
    EXPECT_EQ(verdict.Valid, c.valid) << c.value;
    EXPECT_EQ(verdict.Reason, c.valid ? "" : form) << c.value;
    EXPECT_FALSE(verdict.Unsupported);
  }
}

TEST(Postal, Links) {
  const Postal postal(small());
  EXPECT_EQ(postal.ID(), "US.postal");
  EXPECT_THAT(postal.Capabilities(), ElementsAre("reference.postal-to-place"));
  EXPECT_NE(provider::As<provider::PostalLinked>(postal), nullptr);
  EXPECT_THAT(postal.CodesFor({"Springfield", "MA"}), ElementsAre("01101", "01109"));
  EXPECT_THAT(postal.CodesFor({"Springfield", ""}), ElementsAre("01101", "01109", "62701"));
  EXPECT_THAT(postal.CodesFor({"Springfield", "NH"}), IsEmpty());
  EXPECT_EQ(postal.PlaceFor("62701"), (provider::Place{"Springfield", "IL"}));
  EXPECT_EQ(postal.PlaceFor("62701-0001"), (provider::Place{"Springfield", "IL"}));
  EXPECT_EQ(postal.PlaceFor("62702"), std::nullopt);
  EXPECT_EQ(postal.PlaceFor("6270"), std::nullopt);
}

TEST(Postal, WithDifferentPlace) {
  struct Case {
    const char* code;
    const char* want;
    const char* error;
  };
  const Case cases[] = {
      {"01101", "03031", ""},            // the next code of another place, not 01109
      {"01109-4321", "03031-4321", ""},  // the ZIP+4 suffix is kept
      {"03031", "62701", ""},
      {"97301", "01970", ""},            // another Salem is another place
      {"01970", "01101", ""},            // round from the last entry to the first
      {"99999", "", "postal: \"99999\" is not a code of the postal register"},
      {"0110", "", "postal: \"0110\" is not a postal code, written 12345 or 12345-6789"},
  };
  const Postal postal(small());
  for (const auto& c : cases) {
    const auto moved = postal.WithDifferentPlace(c.code);
    if (*c.error == '\0') {
      ASSERT_TRUE(moved.ok()) << c.code;
      EXPECT_EQ(*moved, c.want) << c.code;
      EXPECT_NE(postal.PlaceFor(*moved), postal.PlaceFor(c.code));
    } else {
      ASSERT_FALSE(moved.ok()) << c.code;
      EXPECT_EQ(moved.error().Text(), c.error);
      EXPECT_FALSE(moved.error().IsFault());
    }
  }
  const PostalRegistry one = *PostalRegistry::From({"01101|Springfield|MA", "01109|Springfield|MA"});
  EXPECT_EQ(Postal(one).WithDifferentPlace("01101").error().Text(),
            "postal: every code of the postal register belongs to \"Springfield\", MA");
}

}  // namespace
}  // namespace rvane::us
