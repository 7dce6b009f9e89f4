// The verdict of every scheme on written values, reasons word for word.

#include <gtest/gtest.h>

#include <string>

#include "adapter/provider/intl/testing.h"

namespace rvane::intl {
namespace {

using provider::Verdict;
using testing::SchemeNamed;

// Holds the Validate of each scheme to an exact verdict, including the wording of its reason. The
// rows of kCases pair a value with a Verdict made by valid, refused or unsupported, and one loop
// finds the scheme through SchemeNamed and compares. The shared text pieces are strings built at
// start-up in the order they are defined, and kCases joins them while it is being built itself, so
// they must stay above it. Three smaller tests cover long values, the country of a BIC, and book
// numbers read as article numbers.
Verdict valid() { return {.Valid = true}; }
// Sets only the reason and leaves both flags at their defaults, which is what marks a value as
// wrong.
Verdict refused(std::string reason) { return {.Reason = std::move(reason)}; }
// The verdict between the other two: the value isn't called wrong, but the build lacks the rules
// to approve it, as with DE89370400440532013000, whose check digits agree.
Verdict unsupported(std::string reason) {
  return {.Unsupported = true, .Reason = std::move(reason)};
}

// A complete sentence, unlike the pieces below, because it is appended after a reason that already
// ends in a full stop.
const std::string kBicShape =
    "A BIC is four capital letters for the bank, two for the country, two letters or digits for "
    "the location and, optionally, three letters or digits for the branch.";
// Begins with a space because it follows straight after the closing quote of the shown value.
const std::string kVinLetters =
    " is not one of the characters this scheme uses. The letters I, O and Q are left out so "
    "that nothing can be read as a one or a nought";
// Continues a sentence that stops at the digit count, as in "is 13" followed by " digits".
const std::string kCardForms =
    " digits, and this build checks a card number of 16 digits, or of 15 beginning 34 or 37 for "
    "American Express. Other forms exist and are passed over rather than called wrong";
// One reason for every value whose outline can't be read: lower case, a tab, too few characters, a
// digit in the country code, or nothing at all.
const std::string kIbanReading =
    "an account number is two letters naming the country, two check digits and then the "
    "national part, in capitals, optionally written in groups of four";
// The remainder lies between 0 and 96, so 98 minus it lies between 2 and 98. The range needs its
// own test because 00, 01 and 99 equal 97, 98 and 2 modulo 97, and a remainder test alone would
// let them stand in for those.
const std::string kIbanRange =
    "no calculation produces these check digits: the rule takes a remainder modulo ninety seven "
    "away from ninety eight, so they run from 02 to 98";
// Given when the digits are in range but don't fit, as with 62 where 61 is right. It applies to
// foreign accounts too: DE88 is refused, and only DE89 gets as far as being unsupported.
const std::string kIbanDisagree =
    "the check digits do not agree with the rest of the account number";
// The base for the altered UUID rows: version 4 at index 14 and variant 9 at index 19, both of
// which Validate accepts.
const std::string kUuid = "0d6e02d3-5996-4bad-9ad9-ab0bdfdd02a8";

// Takes the text by value, so kUuid itself is never altered and calls can be nested to plant two
// faults. The index counts from 0 and must lie inside the text, while the reasons count from 1:
// index 5 is reported as character 6.
std::string withAt(std::string text, std::size_t at, char c) {
  text[at] = c;
  return text;
}

struct Case {
  std::string_view scheme;
  // Owns its text, since some rows pass the temporary result of withAt or substr, which a view
  // would outlive. The scheme can be a view because the rows give it literals.
  std::string value;
  Verdict want;
};

// The rows pin which check speaks first when several would fail. Length precedes content for the
// imei: sixteen digits are unsupported, but fifteen and an A are refused for their length. For a
// UUID the first bad character is named, so index 8 wins over index 35. The ean row with a
// two-byte letter counts bytes, and its literal is split so that the digits after \xa9 aren't read
// as part of the escape.
const Case kCases[] = {
    // EAN
    {"ean", "4006381333931", valid()},
    {"ean", "9520000000004", valid()},
    {"ean", "400638133393",
     refused("an article number is thirteen digits and \"400638133393\" is 12")},
    {"ean", "4006A81333931",
     refused("position 5 of \"4006A81333931\" is not a digit, and this scheme is numeric "
             "throughout")},
    {"ean", "4006\xc3\xa9" "1333931",  // thirteen bytes with a two-byte letter
     refused("position 5 of \"4006\xc3\xa9" "1333931\" is not a digit, and this scheme is numeric "
             "throughout")},
    {"ean", "4006381333932", refused("the check digit is \"2\" and should be \"1\"")},
    // ISBN
    {"isbn", "9780306406157", valid()},
    {"isbn", "9786700000007", valid()},
    {"isbn", "9790000000001",
     refused("\"9790000000001\" begins 9790, which is the music number rather than the book "
             "number. Both are thirteen digits and both use this check digit, so the prefix is "
             "what separates them")},
    {"isbn", "9520000000004",
     refused("a book number begins 978 or 979 and \"9520000000004\" begins 952")},
    {"isbn", "978030640615",
     refused("a book number is thirteen digits and \"978030640615\" is 12")},
    {"isbn", "97803064O6157",
     refused("position 9 of \"97803064O6157\" is not a digit, and this scheme is numeric "
             "throughout")},
    {"isbn", "9780306406158", refused("the check digit is \"8\" and should be \"7\"")},
    // IMEI
    {"imei", "490154203237518", valid()},
    {"imei", "4901542032375180",
     unsupported("this is the sixteen digit form carrying a software version number, and the "
                 "standard does not apply a check digit to it, so there is nothing here to "
                 "check")},
    {"imei", "490154203237518A",
     refused("an equipment identity is fifteen digits and \"490154203237518A\" is 16")},
    {"imei", "49015420323751A",
     refused("position 15 of \"49015420323751A\" is not a digit, and this scheme is numeric "
             "throughout")},
    {"imei", "490154203237519", refused("the check digit is \"9\" and should be \"8\"")},
    // VIN
    {"vin", "1M8GDM9AXKP042788", valid()},  // a sum leaving 10, written X
    {"vin", "11111111111111111", valid()},
    {"vin", "1m8gdm9axkp042788", refused("position 2 of \"1m8gdm9axkp042788\"" + kVinLetters)},
    {"vin", "1M8GDM9AXKP04278y", refused("position 17 of \"1M8GDM9AXKP04278y\"" + kVinLetters)},
    {"vin", "1M8GDM9AXKI042788", refused("position 11 of \"1M8GDM9AXKI042788\"" + kVinLetters)},
    {"vin", "OM8GDM9AXKP042788", refused("position 1 of \"OM8GDM9AXKP042788\"" + kVinLetters)},
    {"vin", "1M8GDM9AXKP04278Q", refused("position 17 of \"1M8GDM9AXKP04278Q\"" + kVinLetters)},
    {"vin", "1M8GDM9AXKP04278",
     refused("a vehicle identification number is seventeen characters and \"1M8GDM9AXKP04278\" "
             "is 16")},
    {"vin", "1M8GDM9A1KP042788", refused("the check digit is \"1\" and should be \"X\"")},
    // IBAN
    {"iban", "PL61109010140000071219812874", valid()},
    {"iban", "PL61 1090 1014 0000 0712 1981 2874", valid()},
    {"iban", " P L6110901014000 0071219812874  ", valid()},
    {"iban", "DE89370400440532013000",
     unsupported("the check digits agree, and the length and national structure of an account "
                 "number for DE are not checked by this build. Only the Polish form was read at "
                 "a primary source, so a value from anywhere else is passed over rather than "
                 "approved")},
    {"iban", "DE88370400440532013000", refused(kIbanDisagree)},
    {"iban", "PL611090101400000712198128745",
     refused("a Polish account number is twenty eight characters, the country code and twenty "
             "six digits")},
    {"iban", "PL6110901014000007121981287A",
     refused("a Polish account number carries digits after the country code, and this one "
             "carries a letter")},
    {"iban", "pl61109010140000071219812874", refused(kIbanReading)},
    {"iban", "PL61\t1090101400000712198128745", refused(kIbanReading)},  // only spaces go
    {"iban", "PL6", refused(kIbanReading)},
    {"iban", "P161109010140000071219812874", refused(kIbanReading)},
    {"iban", "", refused(kIbanReading)},
    {"iban", "PL00109010140000071219812874", refused(kIbanRange)},
    {"iban", "PL01109010140000071219812874", refused(kIbanRange)},
    {"iban", "PL99109010140000071219812874", refused(kIbanRange)},
    {"iban", "PL62109010140000071219812874", refused(kIbanDisagree)},
    {"iban", "PL36109010150000071219812874",
     refused("the settlement number does not close under its own check digit, so it is not one "
             "the central bank could have assigned")},
    // BIC
    {"bic", "DEUTDEFF", valid()},
    {"bic", "DEUTDEFF500", valid()},
    {"bic", "ABCDPLA0XXX", valid()},
    {"bic", "DEUTDEFF5",
     refused("a BIC is 8 or 11 characters, and \"DEUTDEFF5\" is 9. " + kBicShape)},
    {"bic", "", refused("a BIC is 8 or 11 characters, and \"\" is 0. " + kBicShape)},
    {"bic", "DEU1DEFF",
     refused("character 4 of \"DEU1DEFF\" should be a capital letter. " + kBicShape)},
    {"bic", "DEUTD3FF",
     refused("character 6 of \"DEUTD3FF\" should be a capital letter. " + kBicShape)},
    {"bic", "DEUTDEFF50a",
     refused("character 11 of \"DEUTDEFF50a\" should be a capital letter or a digit. " +
             kBicShape)},
    {"bic", "DEUTDEf-",
     refused("character 7 of \"DEUTDEf-\" should be a capital letter or a digit. " + kBicShape)},
    // Card
    {"card", "4242424242424242", valid()},
    {"card", "378282246310005", valid()},
    {"card", "", refused("an empty value is not a card number")},
    {"card", "4242 424242424242",
     refused("position 5 of \"4242 424242424242\" is not a digit, and a card number is digits "
             "throughout")},
    {"card", "42424242424242424242",
     refused("\"42424242424242424242\" is 20 digits, and no card number this build knows of is "
             "longer than 19")},
    {"card", "4222222222222", unsupported("\"4222222222222\" is 13" + kCardForms)},
    {"card", "361111111111111", unsupported("\"361111111111111\" is 15" + kCardForms)},
    {"card", "4242424242424242424", unsupported("\"4242424242424242424\" is 19" + kCardForms)},
    {"card", "4242424242424241", refused("the check digit is \"1\" and should be \"2\"")},
    {"card", "378282246310006", refused("the check digit is \"6\" and should be \"5\"")},
    // UUID
    {"uuid", kUuid, valid()},
    {"uuid", "0D6E02D3-5996-4BAD-BAD9-AB0BDFDD02A8", valid()},
    {"uuid", "00000000-0000-0000-0000-000000000000", valid()},
    {"uuid", "ffffffff-FFFF-ffff-ffff-ffffffffffff", valid()},
    {"uuid", withAt(kUuid, 14, '0'),
     refused("\"0d6e02d3-5996-0bad-9ad9-ab0bdfdd02a8\" says version 0, and the versions of a UUID "
             "are 1 to 8")},
    {"uuid", withAt(kUuid, 14, '9'),
     refused("\"0d6e02d3-5996-9bad-9ad9-ab0bdfdd02a8\" says version 9, and the versions of a UUID "
             "are 1 to 8")},
    {"uuid", withAt(kUuid, 14, 'F'),
     refused("\"0d6e02d3-5996-Fbad-9ad9-ab0bdfdd02a8\" says version 15, and the versions of a "
             "UUID are 1 to 8")},
    {"uuid", withAt(kUuid, 19, '7'),
     unsupported("the variant of \"0d6e02d3-5996-4bad-7ad9-ab0bdfdd02a8\" is the one kept for the "
                 "old Network Computing System, which this build does not check")},
    {"uuid", withAt(kUuid, 19, 'c'),
     unsupported("the variant of \"0d6e02d3-5996-4bad-cad9-ab0bdfdd02a8\" is the one kept for "
                 "Microsoft's older identifiers, which this build does not check")},
    {"uuid", withAt(kUuid, 19, 'D'),
     unsupported("the variant of \"0d6e02d3-5996-4bad-Dad9-ab0bdfdd02a8\" is the one kept for "
                 "Microsoft's older identifiers, which this build does not check")},
    {"uuid", withAt(kUuid, 19, 'e'),
     unsupported("the variant of \"0d6e02d3-5996-4bad-ead9-ab0bdfdd02a8\" is reserved for future "
                 "definition, so this build does not check it")},
    {"uuid", kUuid.substr(1),
     refused("a UUID is 36 characters, 32 hexadecimal digits and 4 hyphens, and "
             "\"d6e02d3-5996-4bad-9ad9-ab0bdfdd02a8\" is 35")},
    {"uuid", withAt(withAt(kUuid, 8, 'x'), 35, 'Z'),
     refused("character 9 of \"0d6e02d3x5996-4bad-9ad9-ab0bdfdd02aZ\" should be a hyphen, which "
             "splits a UUID into groups of 8, 4, 4, 4 and 12 digits")},
    {"uuid", withAt(kUuid, 5, 'g'),
     refused("character 6 of \"0d6e0gd3-5996-4bad-9ad9-ab0bdfdd02a8\" is not a hexadecimal "
             "digit, 0 to 9 or a to f")},
    {"uuid", withAt(kUuid, 13, '0'),
     refused("character 14 of \"0d6e02d3-599604bad-9ad9-ab0bdfdd02a8\" should be a hyphen, which "
             "splits a UUID into groups of 8, 4, 4, 4 and 12 digits")},
};

// For a UUID the order of steps is form, then the nil and largest values, then variant, then
// version. The nil value has to be let through before the variant is read, because its variant
// digit 0 would otherwise make it unsupported.
TEST(Validate, GivesTheVerdictOfEachStep) {
  for (const Case& c : kCases) {
    // Compares with a whole Verdict, so a changed word in a reason fails the row just as a changed
    // flag does.
    EXPECT_EQ(SchemeNamed(c.scheme).Validate(c.value), c.want) << c.scheme << " of " << c.value;
  }
}

TEST(Validate, ShortensALongValueInTheReason) {
  const std::string value(300, '1');
  const std::string reason = SchemeNamed("ean").Validate(value).Reason;
  // The shortening touches only the quoted text: the marker sits inside the quotes, and the length
  // after them is still the true 300.
  EXPECT_NE(reason.find("... (shortened)\" is 300"), std::string::npos) << reason;
}

TEST(Validate, BicIgnoresTheCountryItIsMadeWith) {
  // None of these is the DE inside the value, and three of them would make Generate return an
  // error. Validate reads the value alone, so a BIC built with an unusable country can still
  // judge.
  for (const std::string country : {"", "PL", "pl", "XYZ"}) {
    EXPECT_TRUE(BIC(country).Validate("DEUTDEFF").Valid) << country;
  }
}

// The relation runs one way only: 9520000000004 is a valid article number, but isbn refuses it for
// its prefix.
TEST(Validate, EveryBookNumberIsAnArticleNumber) {
  EXPECT_TRUE(SchemeNamed("ean").Validate("9780306406157").Valid);
  EXPECT_TRUE(SchemeNamed("ean").Validate("9790000000001").Valid);  // the music number too
}

}  // namespace
}  // namespace rvane::intl
