// Which text columns read as a closed set or one fixed shape, and the words that say why.

#include "adapter/infer/closed.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "adapter/infer/testing.h"

namespace rvane::infer {
namespace {

using testing::SampleOf;

// Goes round the cycle until n values are written, so the first n % cycle.size() texts come once
// more than the others: 30 values over 12 texts give six of them three times and six twice. The
// cycle must hold at least one text, because the index is taken modulo its size.
std::vector<std::string> repeated(const std::vector<std::string>& cycle, std::size_t n) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < n; ++i) out.push_back(cycle[i % cycle.size()]);
  return out;
}

// The counter makes every value distinct, so no rule about repeats can close such a column. The
// row of 60 numbers runs from 0 to 59 and so mixes one and two digits, which ShapeOf writes as the
// same 9.
std::vector<std::string> numbered(std::string_view prefix, std::size_t n) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < n; ++i) out.push_back(std::string(prefix) + std::to_string(i));
  return out;
}

// The 50 states, a district and four territories: 55 names, some of two or three words.
std::vector<std::string> states() {
  // The number of names decides two rows below. Among 1000 values, 55 distinct ones exceed the
  // root of twice their number (44.7) but come back 18.2 times on average, more than the eight
  // asked, so the column closes. Among 258 they come back 4.7 times, and it stays open. Adding or
  // dropping a name also changes the 55 in the expected sentence.
  return {"Alabama", "Alaska", "Arizona", "Arkansas", "California", "Colorado", "Connecticut", "Delaware", "Florida",
          "Georgia", "Hawaii", "Idaho", "Illinois", "Indiana", "Iowa", "Kansas", "Kentucky", "Louisiana", "Maine",
          "Maryland", "Massachusetts", "Michigan", "Minnesota", "Mississippi", "Missouri", "Montana", "Nebraska",
          "Nevada", "New Hampshire", "New Jersey", "New Mexico", "New York", "North Carolina", "North Dakota", "Ohio",
          "Oklahoma", "Oregon", "Pennsylvania", "Rhode Island", "South Carolina", "South Dakota", "Tennessee",
          "Texas", "Utah", "Vermont", "Virginia", "Washington", "West Virginia", "Wisconsin", "Wyoming",
          "District of Columbia", "Puerto Rico", "Guam", "U.S. Virgin Islands", "American Samoa"};
}

// Letters are counted as characters and not as bytes: Łódź takes seven bytes and gives four
// letters. Runs of digits fold into one 9, so 9:30 and 10:30 agree, while letters do not fold, so
// Anna and Piotr differ. The literal with the broken byte is cut in two because a hexadecimal
// escape takes in all the hexadecimal digits that follow it, and would swallow the 1.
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
  // EXPECT goes on after a failed row, and the value streamed behind it says which one failed, so
  // one run shows all the rows a change breaks.
  for (const Case& c : cases) EXPECT_EQ(ShapeOf(c.value), c.shape) << c.value;
}

// Many refused rows sit close to a valid address: a domain of one label, an empty local part, a
// second @, an empty label, a label that starts with a hyphen, a local part that starts with a
// dot. A blank at the end is refused too, so a caller that wants it ignored has to trim first.
// Letters beyond ASCII are taken in the local part, as in zoë.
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

// Length alone does not decide: the row that lacks its first hyphen has one more digit at the end
// and is 36 characters long like a valid one, so the places of the hyphens must count. Capitals
// and lower case are both taken, but one capital B among lower-case letters is enough to refuse
// the value.
TEST(Closed, ShapedAsUuid) {
  struct Case {
    std::string_view value;
    bool uuid;
  } cases[] = {
      {"4e4347b6-9c1d-4f2e-8a3b-f35b8b856b6e", true},  {"4E4347B6-9C1D-4F2E-8A3B-F35B8B856B6E", true},
      {"4e4347B6-9c1d-4f2e-8a3b-f35b8b856b6e", false},  // cases mixed
      {"4e4347b6-9c1d-4f2e-8a3b-f35b8b856b6", false},   {"4e4347b69c1d-4f2e-8a3b-f35b8b856b6e0", false},
      {"4e4347g6-9c1d-4f2e-8a3b-f35b8b856b6e", false},  {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(ShapedAsUuid(c.value), c.uuid) << c.value;
}

// Several rules would close some of these columns, and the expected sentence shows which came
// first: the airport codes are capitals without a blank and also of one shape, and the shape
// answers. Moving a rule in ClosedBy can therefore break rows whose column stays closed. The rows
// also bracket the evidence the counting rules ask for: United States seven times stays open,
// while eight airport codes are enough for one shape.
TEST(Closed, WhichColumnsAreClosedAndWhy) {
  // Some rows differ from another in the property under test. The tokens and the names in a script
  // without case both have one length and read as words, but each token holds a digit, and that
  // lets its length close the column.
  struct Case {
    const char* what;
    dataset::Sample sample;
    // None means that the column must stay open; a text has to match word for word, numbers
    // included.
    std::optional<std::string> because;
  };
  // Built ahead of the table because its count is changed before it goes into its row.
  dataset::Sample country = SampleOf("country", repeated({"USA"}, 1000));
  // Being larger than the 1000 values held, it makes the sentence speak of the first 1000 of 3376
  // values.
  country.NonEmpty = 3376;  // the sample stopped at its cap
  // The ending shared by reasons that rest on how the values are written; those that rest on
  // repeats end differently and are spelled out in their rows.
  constexpr std::string_view kShape = ", so it is read as values of one fixed shape";
  const auto shape = [&](std::string text) { return text + std::string(kShape); };
  // Ten distinct texts are enough for the counting rules, so this column stays open for what it
  // holds and not for want of evidence.
  const std::vector<std::string> sentences = {
      "Delivered to the back door", "Left with a neighbour at number 12", "Customer asked for a call first",
      "Fragile, handle with care",  "Second attempt on Monday",           "Signed for by the porter",
      "Parcel was damp on arrival", "No one home, card left",             "Returned to the depot",
      "Box crushed at one corner"};
  // Some rows turn on arithmetic. Five weather words among 25 are within the root of 50 (7.1),
  // though they come back five times and not eight. The twelve grades read as no word, so being
  // fewer than half of 30 is enough; as words they would pass neither limit. One name among nine
  // addresses is within one in eight, two are not. The postcodes fall into AA9A 9AA, A9 9AA, AA9
  // 9AA and A9A 9AA. The empty column matters because a rule that no value may break holds
  // trivially of no values.
  const Case cases[] = {
      {"one value", country,
       "every one of the first 1000 of 3376 values of this column is \"USA\", so it is read as a closed set of "
       "values"},
      {"one value, too few to tell", SampleOf("c", repeated({"United States"}, 7)), std::nullopt},
      {"e-mail addresses", SampleOf("email", {"a@example.org", "bo.b@example.net", "c+d@example.com", "e@x.pl",
                                              "f@example.org", "g_h@example.org", "i@example.org", "jj@b.co"}),
       shape("every one of 8 values of this column is written as an e-mail address")},
      {"UUIDs, whose digits and letters make many shapes",
       SampleOf("customer", {"4e4347b6-9c1d-4f2e-8a3b-f35b8b856b6e", "0f8fad5b-d9cb-469f-a165-70867728950e",
                             "7c9e6679-7425-40de-944b-e07fc1f90ae7"}),
       shape("every one of 3 values of this column is written as a UUID")},
      {"codes", SampleOf("iata", {"JFK", "LAX", "WAW", "KRK", "ORD", "SFO", "GDN", "POZ"}),
       shape("every one of 8 values of this column is written in the one shape \"AAA\" (9 standing for digits, A "
             "for a capital letter and a for another letter)")},
      {"dates", SampleOf("d", {"Nov 1 2003", "Nov 12 2003", "Dec 3 2004", "Jan 30 2005", "Feb 2 2006",
                               "Mar 9 2007", "Apr 19 2008", "May 5 2009"}),
       shape("every one of 8 values of this column is written in the one shape \"Aaa 9 9\" (9 standing for "
             "digits, A for a capital letter and a for another letter)")},
      {"numbers of any length", SampleOf("id", numbered("", 60)),
       shape("every one of 60 values of this column is written in the one shape \"9\" (9 standing for digits, A for "
             "a capital letter and a for another letter)")},
      {"numbers with and without a fraction", SampleOf("amount", {"12.5", "3", "4.25", "7", "8.5", "10", "1", "2"}),
       shape("none of 8 values of this column holds a letter outside the exponent of a number (1.5e-12), as numbers, "
             "amounts and dates do not")},
      {"amounts, however few", SampleOf("amount", {"12.5", "-3"}),
       shape("none of 2 values of this column holds a letter outside the exponent of a number (1.5e-12), as "
             "numbers, amounts and dates do not")},
      {"numbers with exponents", SampleOf("p", {"5.71498404156046e-12", "0.0371927738063454", "2E+06", ".5"}),
       shape("none of 4 values of this column holds a letter outside the exponent of a number (1.5e-12), as "
             "numbers, amounts and dates do not")},
      {"an exponent makes no number of a word", SampleOf("p", {"e5", "1e", "1.5e-1x", "Note 1e5 here"}), std::nullopt},
      {"letters that make no word, however few", SampleOf("p", {"p", "p", "q"}),
       shape("none of 3 values of this column holds a blank or reads as a word of a language, as codes do")},
      {"codes of digits and letters in lower case", SampleOf("part", {"x7", "ab-12", "k9q", "m", "zz-3", "p0"}),
       shape("none of 6 values of this column holds a blank or reads as a word of a language, as codes do")},
      {"hexadecimal identifiers of one length", SampleOf("oui", {"C8B1EE", "00D0EF", "002272", "F4A3B1", "1C2AB0"}),
       shape("every one of 5 values of this column is written in hexadecimal digits alone, 0 to 9 and A to F")},
      {"hexadecimal in lower case", SampleOf("hash", {"c8b1ee0f", "00d0ef", "ab12"}),
       shape("every one of 3 values of this column is written in hexadecimal digits alone, 0 to 9 and A to F")},
      {"acronyms of six capitals, and a few others",
       SampleOf("abbr", {"NASDAQ", "UNESCO", "ICANN", "NATO", "IEEE802", "UNICEF", "ÅSUB-1"}),
       shape("every one of 7 values of this column is written without a blank and without a lower-case letter, as "
             "codes and acronyms are")},
      {"one length with blanks", SampleOf("grid", {"AB 12 c", "CD 3 EF", "X Y 1 2", "q 1 2 3", "Z 99 KK", "AB CD E",
                                                   "1 2 3 a", "KK KK K"}),
       shape("every one of 8 values of this column is 7 characters long")},
      {"codes of one length, each with a digit, may read as words", SampleOf("token", {"Xa7Kq2", "pW9Lm3", "Ab1cD2",
                                                  "zZ8Yy7", "Qr5st6", "mN4Op3", "Gh2iJ1", "uV0Wx9"}),
       shape("every one of 8 values of this column is 6 characters long")},
      {"names of a script without case, of one length, stay open",
       SampleOf("name", {"\u738B\u4F1F", "\u674E\u5A1C", "\u5F20\u654F", "\u5218\u6D0B", "\u9648\u9759",
                         "\u6768\u78CA", "\u8D75\u5F3A", "\u9EC4\u4E3D"}),
       std::nullopt},
      {"UK postcodes: capitals and digits in four shapes",
       SampleOf("postcode", {"IW3R 6HA", "SW1A 1AA", "M1 1AE", "B33 8TH", "CR2 6XH", "DN55 1PT", "W1A 0AX",
                             "EC1A 1BB", "GU16 7HF", "L1 8JQ"}),
       shape("none of 10 values of this column reads as a word of a language, and all hold a digit, are at most 10 "
             "characters long and are written in 4 shapes, as codes and postcodes are")},
      {"capitals and digits in too many shapes for codes",
       SampleOf("address", {"1 MAIN ST", "PO BOX 7", "22 ELM RD APT 3", "9 HIGH ST", "100 OAK AVE", "4 PARK LN",
                            "7 A ST", "18 RIVER WAY NORTH", "3 LAKE DR", "55 HILL CT WEST"}),
       std::nullopt},
      {"weights with a unit after each", SampleOf("weight", {"129 lb", "2.55 kg", "140 lb", "63.5 kg", "180 lb",
                                                             "71kg", "95 lb", "3,2 kg"}),
       shape("every one of 8 values of this column is a number with a unit after it (\"kg\", \"lb\"), as "
             "measures are written")},
      {"a number and a word is no measure", SampleOf("pack", {"3 pears", "7 plums", "1 melon", "2 limes"}),
       std::nullopt},
      {"five weather words over 25 rows", SampleOf("w", repeated({"rain", "snow", "fog", "sunny", "cloudy"}, 25)),
       "25 values of this column hold only 5 distinct ones, each coming back 5 times on average, where names, "
       "places and prose of that many values repeat far less, so it is read as a closed set of values"},
      {"state names, 55 of 1000: each comes back 18 times", SampleOf("state", repeated(states(), 1000)),
       "1000 values of this column hold only 55 distinct ones, each coming back 18 times on average, where names, "
       "places and prose of that many values repeat far less, so it is read as a closed set of values"},
      {"state names, 55 of 258: too few repeats for a set of words", SampleOf("state", repeated(states(), 258)),
       std::nullopt},
      {"units with blanks, repeating", SampleOf("unit", repeated({"W m-2", "kg m-2 s-1", "K", "m s-1", "Pa s"}, 40)),
       "40 values of this column hold only 5 distinct ones, each coming back 8 times on average, where names, "
       "places and prose of that many values repeat far less, so it is read as a closed set of values"},
      {"letters in lower case with blanks, repeating", SampleOf("grade", repeated({"a b", "x y z", "ab c", "k m", "q", "pp r",
                                                   "s tt", "u v w", "x", "yy z", "c d e f", "g h"}, 30)),
       "30 values of this column hold only 12 distinct ones, fewer than half their number, where free text of that "
       "many values hardly repeats, so it is read as a closed set of values"},
      {"names without a header saying so",
       SampleOf("n", {"Anna", "Piotr", "Zofia", "Jan", "Ewa", "Krzysztof", "Maria", "Tomasz"}), std::nullopt},
      {"surnames with apostrophes, hyphens and diacritics",
       SampleOf("Nachname", {"M\u00FCller", "O'Brien", "Smith-Jones", "Li", "Ng", "\u0141ukasik", "d'Arcy",
                             "McDonald", "Wu", "Schr\u00F6der"}),
       std::nullopt},
      {"surnames in capitals of many lengths, with a blank",
       SampleOf("apellido", {"GARCIA LOPEZ", "MARTINEZ", "DE LA CRUZ", "RODRIGUEZ", "PEREZ", "SANCHEZ", "GOMEZ",
                             "FERNANDEZ DIAZ", "RUIZ"}),
       std::nullopt},
      {"cities, a few of two words", SampleOf("city", {"Warszawa", "Zielona Góra", "Kraków", "Łódź", "Gdańsk",
                                                       "Nowy Sącz", "Poznań", "Lublin"}),
       std::nullopt},
      {"an e-mail column with one name in it",
       SampleOf("email", {"a@example.org", "b@example.org", "c@example.org", "Ann", "d@example.org",
                          "e@example.org", "f@example.org", "g@example.org", "h@example.org"}),
       shape("8 of 9 values of this column are written as e-mail addresses, all but 1 stray one")},
      {"an e-mail column with two names in nine", SampleOf("email", {"a@example.org", "b@example.org", "Ann", "Bo",
                                                 "d@example.org", "e@example.org", "f@example.org", "g@example.org",
                                                 "h@example.org"}),
       std::nullopt},
      // Free text: lengths vary, letters and blanks between words, values seldom repeat.
      {"notes", SampleOf("note", {"said \"hi\", twice\non line 0", "note 1", "note 2", "note 3", "note 4", "note 5",
                                  "note 6", "note 7", "note 8"}),
       std::nullopt},
      {"sentences", SampleOf("remark", sentences), std::nullopt},
      {"addresses in capitals", SampleOf("address", {"2181 BUCHANAN LOOP FERNDALE WA US 98248",
                                                     "9295 PROTOTYPE DRIVE RENO NV US 89511", "1 MAIN ST", "PO BOX 7"}),
       std::nullopt},
      {"a blank only at the ends is no blank between words",
       SampleOf("t", {" JFK", "LAX ", " WAW ", "KRK", "ORD", "SFO", "GDN", "POZ9"}),
       shape("every one of 8 values of this column is written without a blank and without a lower-case letter, as "
             "codes and acronyms are")},
      {"empty", dataset::Sample{.Field = "e"}, std::nullopt},
  };
  // The whole optional is compared, so this fails on a column closed by mistake, on one left open
  // by mistake, and on a right decision given for another reason.
  for (const Case& c : cases) EXPECT_EQ(ClosedBy(c.sample), c.because) << c.what;
}

// The tool's own names and places, read back from 1000 rows as a survey samples them, stay free
// text under any header, while its regions, drawn from a set of sixteen, and its e-mail
// addresses are closed.
TEST(Closed, TheToolsOwnNamesAndPlacesStayOpen) {
  // Among 1000 values that read as words, up to 44 distinct ones fall under the root of 2000, and
  // up to 125 come back eight times on average. A generator marked open must therefore yield more
  // than 125 distinct values here, so shortening its list can fail this test, while sixteen
  // regions are well within the first limit.
  struct Case {
    std::string_view generator;
    bool closed;
  } cases[] = {{"first_name", false}, {"last_name", false}, {"city", false},
               {"region", true},      {"email", true},      {"gender", true}};
  for (const Case& c : cases) {
    // The header is the same for all generators, so a difference in outcome comes from the values.
    const dataset::Sample sample = SampleOf("nickname", testing::Made(c.generator, 1000));
    // The message asks ClosedBy again for the reason, to show why a column closed; it is built
    // only when the comparison fails.
    EXPECT_EQ(ClosedBy(sample).has_value(), c.closed) << c.generator << ": " << ClosedBy(sample).value_or("open");
    // Closed and open columns alike must read as words here, so HoldsWords cannot stand in for the
    // decision of ClosedBy.
    EXPECT_TRUE(HoldsWords(sample)) << c.generator;
  }
}

}  // namespace
}  // namespace rvane::infer
