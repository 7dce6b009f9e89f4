// Which text columns read as a closed set or one fixed shape, and the words that say why.

#include "adapter/infer/closed.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "adapter/infer/testing.h"

namespace rvane::infer {
namespace {

using testing::SampleOf;

std::vector<std::string> repeated(const std::vector<std::string>& cycle, std::size_t n) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < n; ++i) out.push_back(cycle[i % cycle.size()]);
  return out;
}

std::vector<std::string> numbered(std::string_view prefix, std::size_t n) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < n; ++i) out.push_back(std::string(prefix) + std::to_string(i));
  return out;
}

TEST(Closed, ShapeOfWritesDigitRunsAndLetters) {
  struct Case {
    std::string_view value, shape;
  } cases[] = {
      {"2003-11-01", "9-9-9"},   {"JFK", "AAA"},        {"Nov 12 2003", "Aaa 9 9"}, {"9:30", "9:9"},
      {"10:30", "9:9"},          {"Anna", "Aaaa"},      {"Piotr", "Aaaaa"},         {"Łódź", "Aaaa"},
      {"16A", "9A"},             {"", ""},              {"x@example.net", "a@aaaaaaa.aaa"},
      {"\xF0\x9F\x99\x82", "\xF0\x9F\x99\x82"},  // an emoji is no letter and is kept
      {"\xFF" "1", "\xFF" "9"},                   // a broken byte is kept as it is
  };
  for (const Case& c : cases) EXPECT_EQ(ShapeOf(c.value), c.shape) << c.value;
}

TEST(Closed, ShapedAsEmail) {
  struct Case {
    std::string_view value;
    bool email;
  } cases[] = {
      {"oliviagerhold38@example.org", true}, {"alfonzo_wuckert19@example.net", true},
      {"a.b+tag@mail.example.co.uk", true},  {"zo\xC3\xAB@example.pl", true},
      {"x@localhost", false},                {"@example.org", false},
      {"x@@example.org", false},             {"x@example..org", false},
      {"x y@example.org", false},            {"\"x\"@example.org", false},
      {"x@-example.org", false},             {".x@example.org", false},
      {"x@example.org ", false},             {"Ann <x@example.org>", false},
      {"plain text", false},
  };
  for (const Case& c : cases) EXPECT_EQ(ShapedAsEmail(c.value), c.email) << c.value;
}

TEST(Closed, WhichColumnsAreClosedAndWhy) {
  struct Case {
    const char* what;
    dataset::Sample sample;
    std::optional<std::string> because;
  };
  dataset::Sample country = SampleOf("country", repeated({"USA"}, 1000));
  country.NonEmpty = 3376;  // the sample stopped at its cap
  const Case cases[] = {
      {"one value", country,
       "every one of the first 1000 of 3376 values of this column is \"USA\", so it is read as a closed set of "
       "values"},
      {"one value, too few to tell", SampleOf("c", repeated({"USA"}, 7)), std::nullopt},
      {"e-mail addresses", SampleOf("email", {"a@example.org", "bo.b@example.net", "c+d@example.com", "e@x.pl",
                                              "f@example.org", "g_h@example.org", "i@example.org", "jj@b.co"}),
       "every one of 8 values of this column is written as an e-mail address, so it is read as values of one "
       "fixed shape"},
      {"codes", SampleOf("iata", {"JFK", "LAX", "WAW", "KRK", "ORD", "SFO", "GDN", "POZ"}),
       "every one of 8 values of this column is written in the one shape \"AAA\" (9 standing for digits, A for a "
       "capital letter and a for another letter), so it is read as values of one fixed shape"},
      {"dates", SampleOf("d", {"Nov 1 2003", "Nov 12 2003", "Dec 3 2004", "Jan 30 2005", "Feb 2 2006",
                               "Mar 9 2007", "Apr 19 2008", "May 5 2009"}),
       "every one of 8 values of this column is written in the one shape \"Aaa 9 9\" (9 standing for digits, A "
       "for a capital letter and a for another letter), so it is read as values of one fixed shape"},
      {"numbers of any length", SampleOf("id", numbered("", 60)),
       "every one of 60 values of this column is written in the one shape \"9\" (9 standing for digits, A for a "
       "capital letter and a for another letter), so it is read as values of one fixed shape"},
      {"five weather words over 25 rows", SampleOf("w", repeated({"rain", "snow", "fog", "sunny", "cloudy"}, 25)),
       "25 values of this column hold only 5 distinct ones, no more than the square root of their number, so it "
       "is read as a closed set of values"},
      {"five words over 24 rows are too many", SampleOf("w", repeated({"rain", "snow", "fog", "sunny", "cloudy"}, 24)),
       std::nullopt},
      {"names", SampleOf("n", {"Anna", "Piotr", "Zofia", "Jan", "Ewa", "Krzysztof", "Maria", "Tomasz"}),
       std::nullopt},
      {"notes", SampleOf("note", {"said \"hi\", twice\non line 0", "note 1", "note 2", "note 3", "note 4", "note 5",
                                  "note 6", "note 7", "note 8"}),
       std::nullopt},
      {"numbers with and without a fraction", SampleOf("amount", {"12.5", "3", "4.25", "7", "8.5", "10", "1", "2"}),
       std::nullopt},
      {"an e-mail column with one name in it",
       SampleOf("email", {"a@example.org", "b@example.org", "c@example.org", "Ann", "d@example.org",
                          "e@example.org", "f@example.org", "g@example.org", "h@example.org"}),
       std::nullopt},
      {"empty", dataset::Sample{.Field = "e"}, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ClosedBy(c.sample), c.because) << c.what;
}

}  // namespace
}  // namespace rvane::infer
