// The ten built-in word lists as files: header, count line, code-point order, no duplicate and
// no empty entry; and the facts about their entries that the generators rely on.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <set>
#include <string>

#include "adapter/provider/corpus/corpus.h"

namespace rvane::corpus {
namespace {

// Both parts are strings rather than views so that the tests can join them into a path with +.
struct Listed {
  std::string locale;
  std::string list;
};

// The tests of header, order and count run over this table only, so a new built-in list has to be
// added here to be covered.
const Listed kTen[] = {
    {"en-US", "first-names-female"}, {"en-US", "first-names-male"},
    {"en-US", "last-names"},         {"en-US", "postal-places"},
    {"pl-PL", "cities"},             {"pl-PL", "first-names-female"},
    {"pl-PL", "first-names-male"},   {"pl-PL", "last-names-male"},
    {"pl-PL", "last-names-unisex"},  {"pl-PL", "regions"},
};

// Splits without dropping anything, unlike Parse: "A\n\nB\n" gives "A", "" and "B", so a stray
// empty line stays visible to the checks. A line feed at the very end adds no empty line after it.
std::vector<std::string_view> linesOf(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const auto end = text.find('\n');
    // Without a further line feed, end is npos and substr takes the whole rest; the next step then
    // empties the text, which ends the loop.
    lines.push_back(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
  }
  return lines;
}

TEST(WordLists, EveryBuiltInListIsSortedUniqueAndCounted) {
  for (const auto& [locale, list] : kTen) {
    SCOPED_TRACE(locale + "/" + list);
    const auto text = BuiltIn().Read(locale + "/" + list + ".txt");
    ASSERT_TRUE(text.has_value());
    // Must stop the test here, because back() on an empty view is undefined.
    ASSERT_FALSE(text->empty());
    EXPECT_EQ(text->back(), '\n');
    EXPECT_EQ(text->find('\r'), std::string_view::npos);
    const auto lines = linesOf(*text);
    // Counts only the unbroken run of "#" lines at the top; one further down lands among the
    // entries and fails there.
    std::size_t headers = 0;
    while (headers < lines.size() && lines[headers].starts_with("#")) ++headers;
    // Title, source, address, [derivation], the tool line and the count line.
    ASSERT_GE(headers, 5u);
    // The source and address lines have fixed places from the top, but the tool and count lines
    // are found from the end of the header, because the optional derivation line moves them: five
    // header lines put the count at index 4, six at index 5.
    EXPECT_NE(lines[1].find("Source: "), std::string_view::npos);
    EXPECT_NE(lines[2].find("Address: https://"), std::string_view::npos);
    // The first letter is left out so that both "Extracted" and "extracted" match.
    EXPECT_NE(lines[headers - 2].find("xtracted by a tool"), std::string_view::npos);
    EXPECT_NE(lines[headers - 2].find("not edited by hand"), std::string_view::npos);
    const std::vector<std::string_view> entries(lines.begin() + static_cast<long>(headers),
                                                lines.end());
    const std::string_view count = lines[headers - 1];
    // Rebuilt from the entries actually present, so a line added or removed without updating the
    // header fails; two entries give "# 2 entries, sorted by code point."
    const std::string want = "# " + std::to_string(entries.size()) +
                             " entries, sorted by code point." +
                             (list == "postal-places" ? " Fields: code|place|state." : "");
    EXPECT_EQ(count, want);
    for (const auto entry : entries) {
      EXPECT_FALSE(entry.empty());
      EXPECT_FALSE(entry.starts_with("#")) << entry;
      EXPECT_FALSE(entry.starts_with(" ")) << entry;
      EXPECT_FALSE(entry.ends_with(" ")) << entry;
    }
    // Byte order of UTF-8 is code-point order; strictly increasing means no duplicate.
    EXPECT_TRUE(std::adjacent_find(entries.begin(), entries.end(),
                                   [](auto a, auto b) { return !(a < b); }) == entries.end());
    // The store reads exactly these entries.
    const Found found = Load(locale, list);
    ASSERT_TRUE(found.Ok);
    // Since linesOf drops nothing, equal sizes mean that Parse skipped no line below the header.
    EXPECT_EQ(found.Entries->size(), entries.size());
  }
}

TEST(WordLists, PostalPlacesAreCodePlaceAndOneOfTheFiftyTwoStates) {
  const std::set<std::string> states = {
      "AK", "AL", "AR", "AZ", "CA", "CO", "CT", "DC", "DE", "FL", "GA", "HI", "IA",
      "ID", "IL", "IN", "KS", "KY", "LA", "MA", "MD", "ME", "MI", "MN", "MO", "MS",
      "MT", "NC", "ND", "NE", "NH", "NJ", "NM", "NV", "NY", "OH", "OK", "OR", "PA",
      "PR", "RI", "SC", "SD", "TN", "TX", "UT", "VA", "VT", "WA", "WI", "WV", "WY"};
  // A set swallows repeats, so this also catches a code typed twice in the table above.
  ASSERT_EQ(states.size(), 52u);
  const Found found = Load("en-US", "postal-places");
  ASSERT_TRUE(found.Ok);
  EXPECT_GT(found.Entries->size(), 25000u);
  std::set<std::string> seen;
  for (const auto& line : *found.Entries) {
    // In "12345|Some Town|NY" the bars are at 5 and 15, and the state starts at 16. The checks on
    // the bars are fatal because the digit check and the substr below rely on those places.
    const auto first = line.find('|');
    const auto second = line.find('|', first + 1);
    ASSERT_EQ(first, 5u) << line;
    ASSERT_NE(second, std::string::npos) << line;
    ASSERT_EQ(line.find('|', second + 1), std::string::npos) << line;
    EXPECT_TRUE(std::all_of(line.begin(), line.begin() + 5, [](char c) { return c >= '0' && c <= '9'; }))
        << line;
    EXPECT_GT(second, first + 1) << line;  // a place name
    const std::string state = line.substr(second + 1);
    EXPECT_TRUE(states.count(state)) << line;
    seen.insert(state);
  }
  // Equality works both ways: no unknown state occurs, and each of the 52 occurs at least once.
  EXPECT_EQ(seen, states);
}

TEST(WordLists, PolishListsHoldPolishLettersAndTheRightForms) {
  const auto regions = Load("pl-PL", "regions");
  ASSERT_TRUE(regions.Ok);
  // The order is that of the UTF-8 bytes, not of the Polish alphabet: "mazowieckie" precedes
  // "małopolskie" because "z" is a lower byte than the first byte of "ł".
  EXPECT_THAT(*regions.Entries,
              ::testing::ElementsAre("dolnośląskie", "kujawsko-pomorskie", "lubelskie", "lubuskie",
                                     "mazowieckie", "małopolskie", "opolskie", "podkarpackie",
                                     "podlaskie", "pomorskie", "warmińsko-mazurskie",
                                     "wielkopolskie", "zachodniopomorskie", "łódzkie", "śląskie",
                                     "świętokrzyskie"));
  const auto masculine = Load("pl-PL", "last-names-male");
  ASSERT_TRUE(masculine.Ok);
  // "dzki" needs its own test, as such a name ends in neither "ski" nor "cki".
  for (const auto& name : *masculine.Entries) {
    EXPECT_TRUE(name.ends_with("ski") || name.ends_with("cki") || name.ends_with("dzki")) << name;
  }
  const auto unisex = Load("pl-PL", "last-names-unisex");
  ASSERT_TRUE(unisex.Ok);
  // Endings that change between a man's and a woman's surname, such as -ski and -ska, have no
  // place in a list used for both.
  for (const auto& name : *unisex.Entries) {
    EXPECT_FALSE(name.ends_with("ski") || name.ends_with("cki") || name.ends_with("ska") ||
                 name.ends_with("cka"))
        << name;
  }
  // Every Polish letter outside ASCII occurs somewhere in the Polish lists.
  std::string all;
  for (const char* list : {"cities", "first-names-female", "first-names-male", "last-names-male",
                           "last-names-unisex", "regions"}) {
    // The loop keeps no handle on the list; the process-wide store does, for the life of the
    // process. The line feed keeps neighbouring entries apart.
    for (const auto& e : *Load("pl-PL", list).Entries) all += e + "\n";
  }
  // Each letter is two bytes in UTF-8, and a byte search for it cannot match halfway through
  // another character.
  for (const char* letter : {"ą", "ć", "ę", "ł", "ń", "ó", "ś", "ź", "ż", "Ł", "Ś", "Ż"}) {
    EXPECT_NE(all.find(letter), std::string::npos) << letter;
  }
  EXPECT_THAT(*Load("pl-PL", "first-names-female").Entries, ::testing::Contains("Małgorzata"));
  EXPECT_THAT(*Load("pl-PL", "cities").Entries, ::testing::Contains("Łódź"));
}

}  // namespace
}  // namespace rvane::corpus
