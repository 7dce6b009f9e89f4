/*
 * Checks how one applied defect is judged from one response row, and when a held text counts as
 * the text that was sent. Builders make a baseline defect and a matching row, and modifiers that
 * work on copies change one aspect at a time. The first table pairs those inputs with the expected
 * outcome; its loop passes the defect through Entry::Of into Judge and compares finding, change
 * and unsettled note separately, because one row can give two of them. The second table calls Kept
 * directly, with the held text first. The rows view arrays at namespace scope, which therefore
 * outlive them.
 */
#include "app/verify/judge.h"

#include <gtest/gtest.h>

namespace rvane::verify {
namespace {

using enum catalog::Expectation;
using enum catalog::Confidence;

// The place, mutator and confidence set here are written out again in the wanted results of the
// Table test, so a change here must be made there too. With hasAfter false the text stays in
// ValueAfter and only the flag drops: the case for it expects no sent value, which shows that the
// flag decides and not the text.
manifest::Defect entry(catalog::Expectation expectation, bool hasAfter = true) {
  manifest::Defect d;
  d.ID = "orders-4-L3.checksum.off_by_one";
  d.Location = manifest::Location{.Entity = "orders", .Row = 4, .Field = "pesel"};
  d.Mutator = "L3.checksum.off_by_one";
  d.Layer = "L3";
  d.Applied = true;
  d.ValueAfter = "44051401359";
  d.HasValueAfter = hasAfter;
  d.Expectation = expectation;
  d.Confidence = kSoft;
  d.Rationale = "One digit changed.";
  return d;
}

// Names the same entity and row number as entry(). HasStored and HasWarnings are left at their
// defaults, and the cases rely on that meaning that the record says nothing about either, which is
// judged differently from an empty list.
response::Row answer(std::string_view verdict) {
  response::Row r;
  r.Entity = "orders";
  r.Number = 4;
  r.Verdict = verdict;
  return r;
}

// Stored is a view, so these arrays need static storage: an array local to a lambda would be gone
// before Judge reads the row. This one repeats the ValueAfter of entry() byte for byte, and the
// next differs from it in the last digit.
const response::Field kSameValue[] = {{"pesel", "44051401359"}};
const response::Field kOtherValue[] = {{"pesel", "44051401358"}};
const response::Field kOtherField[] = {{"name", "x"}};
// Field names are matched by exact case. PESEL holds the very value sent, yet the case using it
// expects pesel to be reported as not named.
const response::Field kOtherCase[] = {{"PESEL", "44051401359"}, {"name", "x"}};
// Eight fields with seven distinct names, as "a" comes twice. The expected text quotes five names
// and then "2 more", from 7 - 5; counting the repeat would give 3 and would also push "e" out of
// the quoted five.
const response::Field kMany[] = {{"a", "1"}, {"b", "1"}, {"a", "2"}, {"c", "1"}, {"d", "1"},
                                {"e", "1"}, {"f", "1"}, {"g", "1"}};
// The text is empty here as in kEmpty, so the third member alone separates a NULL from an empty
// text.
const response::Field kNull[] = {{"pesel", "", true}};
const response::Field kEmpty[] = {{"pesel", ""}};
// The accented letter is one code point here and a plain o followed by a combining accent in the
// next array: 7 bytes against 8 in UTF-8. The NFC form of the second is the first, so the two look
// alike but compare unequal as bytes.
const response::Field kComposedName[] = {{"pesel", "W\u00f3jcik"}};
const response::Field kDecomposedName[] = {{"pesel", "Wo\u0301jcik"}};
const std::string_view kOneWarning[] = {"odd digit"};

// The same entry with another value sent.
manifest::Defect sending(manifest::Defect d, std::string after) {
  d.ValueAfter = std::move(after);
  return d;
}

// Takes the row by value and returns it, so calls nest, the inner change being applied first:
// with(with(answer("rejected"), heldOther), code) has both a stored value and a code. The
// parameter is a plain function pointer, so a lambda passed here cannot capture anything.
response::Row with(response::Row r, void (*change)(response::Row&)) {
  change(r);
  return r;
}

// Expected only as the detail of a wrongly accepted value. An expected acceptance with nothing
// stored gives neither a finding nor an unsettled note.
const std::string kUnsaidHeld =
    "the value was taken. The response record does not say what is held now, so whether it "
    "survived as sent or was quietly changed is not settled here";
// Ends without a full stop because a second sentence may follow when the stored field is missing
// as well; both reasons then share one unsettled entry.
const std::string kUnsettledMark =
    "the manifest expected a mark and the response record does not say whether anything was "
    "marked. Add warnings to the row, even as an empty list, to settle it";
// Starts in lower case because it can stand alone as a note. Where it follows another sentence,
// the table writes ". The" and appends substr(3), which cuts off "the" and keeps the space before
// "row's".
const std::string kLacks = "the row's stored does not name pesel, so whether the value is held as sent is not settled here";
const std::string kLacksName = kLacks + ". It names \"name\"";

const std::string kSent = "44051401359";
// The second member is what is held, and nullopt there means that no held text is known. That
// covers a row without stored as well as one whose stored lacks the field.
const Values kSentOnly{kSent, std::nullopt};
const Values kSentSame{kSent, kSent};
const Values kSentOther{kSent, "44051401358"};

TEST(Judge, Table) {
  // Sets a message beside the code so that the cases can show the code wins: the expected detail
  // quotes ERR_CHECKSUM and leaves "bad digit" out.
  const auto code = [](response::Row& r) { r.Code = "ERR_CHECKSUM"; r.Message = "bad digit"; };
  const auto message = [](response::Row& r) { r.Message = "bad digit"; };
  const auto heldSame = [](response::Row& r) { r.HasStored = true; r.Stored = kSameValue; };
  const auto heldOther = [](response::Row& r) { r.HasStored = true; r.Stored = kOtherValue; };
  const auto heldElse = [](response::Row& r) { r.HasStored = true; r.Stored = kOtherField; };
  // Stored is given but has no fields. That is told apart from a row without stored: an expected
  // acceptance becomes unsettled here, while without stored it passes without a note.
  const auto heldNone = [](response::Row& r) { r.HasStored = true; };
  const auto heldCase = [](response::Row& r) { r.HasStored = true; r.Stored = kOtherCase; };
  const auto heldMany = [](response::Row& r) { r.HasStored = true; r.Stored = kMany; };
  const auto heldNull = [](response::Row& r) { r.HasStored = true; r.Stored = kNull; };
  const auto heldEmpty = [](response::Row& r) { r.HasStored = true; r.Stored = kEmpty; };
  const auto heldComposed = [](response::Row& r) { r.HasStored = true; r.Stored = kComposedName; };
  const auto heldDecomposed = [](response::Row& r) { r.HasStored = true; r.Stored = kDecomposedName; };
  // A held NULL also has nullopt as its held text, so the third member is what keeps it apart from
  // a row that does not say what is held.
  const Values nullForSent{kSent, std::nullopt, true};
  const Values nullForEmpty{"", std::nullopt, true};
  const std::string composed = "W\u00f3jcik";
  const std::string decomposed = "Wo\u0301jcik";
  // An empty list that is given settles the question: the expected result is a kSilent finding,
  // where a row without warnings gives only an unsettled note.
  const auto silent = [](response::Row& r) { r.HasWarnings = true; };
  const auto marked = [](response::Row& r) { r.HasWarnings = true; r.Warnings = kOneWarning; };
  struct Case {
    const char* what;
    manifest::Defect defect;
    response::Row row;
    Kind kind;  // empty: no finding
    std::string detail;
    std::string unsettled;  // empty: none
    // Set only for values that were taken where the manifest expected acceptance or a warning.
    // When a rejection was expected, a differing held value is told in the detail of the
    // kAcceptedWrongly finding instead, so it is not reported twice.
    bool changed;  // a finding on what is held
    // Not compared when a case expects no outcome at all, which is why those cases can leave it as
    // {}. Texts are expected with their own bytes, not normalised: a value sent decomposed and
    // held in NFC is listed as two different strings.
    Values values;  // of each of them
  } cases[] = {
      {"rejection rejected", entry(kRejection), answer("rejected"), {}, "", "", false, {}},
      {"rejection accepted, no value after", entry(kRejection, false), with(answer("accepted"), heldSame),
       kAcceptedWrongly, "the value was taken", "", false, {std::nullopt, kSent}},
      {"rejection accepted, nothing stored", entry(kRejection), answer("accepted"), kAcceptedWrongly, kUnsaidHeld, "",
       false, kSentOnly},
      {"rejection accepted, field not stored", entry(kRejection), with(answer("accepted"), heldElse),
       kAcceptedWrongly, "the value was taken. The row's stored does not name pesel, so whether the value is held "
       "as sent is not settled here. It names \"name\"", "", false, kSentOnly},
      {"rejection accepted, stored empty", entry(kRejection), with(answer("accepted"), heldNone),
       kAcceptedWrongly, "the value was taken. The row's stored does not name pesel, so whether the value is held "
       "as sent is not settled here. It names no field", "", false, kSentOnly},
      {"rejection accepted, held as sent", entry(kRejection), with(answer("accepted"), heldSame),
       kAcceptedWrongly, "the value was taken and is held exactly as sent", "", false, kSentSame},
      {"rejection accepted, held otherwise", entry(kRejection), with(answer("accepted"), heldOther),
       kAcceptedWrongly,
       "the value was taken and what is held now is not what was sent, so it was not refused and "
       "not kept either",
       "", false, kSentOther},
      {"acceptance accepted, held otherwise", entry(kAcceptance), with(answer("accepted"), heldOther), {}, "", "",
       true, kSentOther},
      {"acceptance accepted, held as sent", entry(kAcceptance), with(answer("accepted"), heldSame), {}, "", "",
       false, {}},
      {"acceptance accepted, field not stored", entry(kAcceptance), with(answer("accepted"), heldElse), {}, "",
       kLacksName, false, kSentOnly},
      {"acceptance accepted, stored empty", entry(kAcceptance), with(answer("accepted"), heldNone), {}, "",
       kLacks + ". It names no field", false, kSentOnly},
      {"acceptance accepted, the field stored in another case", entry(kAcceptance), with(answer("accepted"), heldCase),
       {}, "", kLacks + ". It names \"PESEL\" and \"name\"", false, kSentOnly},
      {"acceptance accepted, many fields stored: each once, the first five", entry(kAcceptance),
       with(answer("accepted"), heldMany), {}, "",
       kLacks + ". It names \"a\", \"b\", \"c\", \"d\", \"e\" and 2 more", false, kSentOnly},
      {"acceptance accepted, nothing stored", entry(kAcceptance), answer("accepted"), {}, "", "", false, {}},
      {"acceptance accepted, no value after", entry(kAcceptance, false), with(answer("accepted"), heldOther), {},
       "", "", false, {}},
      {"acceptance accepted, no value after, field not stored", entry(kAcceptance, false),
       with(answer("accepted"), heldElse), {}, "", "", false, {}},
      {"acceptance rejected: what is held is quoted, not judged", entry(kAcceptance),
       with(with(answer("rejected"), heldOther), code), kRejectedWrongly, "the application answered ERR_CHECKSUM",
       "", false, kSentOther},
      {"acceptance rejected, field not stored: nothing is open", entry(kAcceptance),
       with(with(answer("rejected"), heldElse), code), kRejectedWrongly, "the application answered ERR_CHECKSUM",
       "", false, kSentOnly},
      {"acceptance rejected with code and message: the code alone", entry(kAcceptance),
       with(answer("rejected"), code), kRejectedWrongly, "the application answered ERR_CHECKSUM", "", false,
       kSentOnly},
      {"acceptance rejected with a message only", entry(kAcceptance), with(answer("rejected"), message),
       kRejectedWrongly, "the application said: bad digit", "", false, kSentOnly},
      {"acceptance rejected saying nothing", entry(kAcceptance), answer("rejected"), kRejectedWrongly,
       "the response record does not say why", "", false, kSentOnly},
      {"warning rejected", entry(kWarning), with(answer("rejected"), code), kRejectedWrongly,
       "the manifest expected this to be taken and marked, and it was refused. The application "
       "answered ERR_CHECKSUM",
       "", false, kSentOnly},
      {"warning accepted, warnings not given", entry(kWarning), answer("accepted"), {}, "", kUnsettledMark, false,
       kSentOnly},
      {"warning accepted in silence", entry(kWarning), with(answer("accepted"), silent), kSilent,
       "the value was taken and nothing was said about it", "", false, kSentOnly},
      {"warning accepted and marked", entry(kWarning), with(answer("accepted"), marked), {}, "", "", false, {}},
      {"warning accepted and marked, field not stored", entry(kWarning),
       with(with(answer("accepted"), marked), heldElse), {}, "", kLacksName, false, kSentOnly},
      {"warning accepted, warnings not given, field not stored: both in one", entry(kWarning),
       with(answer("accepted"), heldElse), {}, "", kUnsettledMark + ". The" + kLacksName.substr(3), false, kSentOnly},
      {"warning accepted and marked, held otherwise", entry(kWarning),
       with(with(answer("accepted"), marked), heldOther), {}, "", "", true, kSentOther},
      {"warning accepted in silence, held otherwise: both", entry(kWarning),
       with(with(answer("accepted"), silent), heldOther), kSilent, "the value was taken and nothing was said about it",
       "", true, kSentOther},
      {"warning accepted, warnings not given, held otherwise", entry(kWarning), with(answer("accepted"), heldOther),
       {}, "", kUnsettledMark, true, kSentOther},
      // A NULL held is neither the value sent nor the empty text.
      {"rejection accepted, held NULL", entry(kRejection), with(answer("accepted"), heldNull), kAcceptedWrongly,
       "the value was taken and what is held now is not what was sent, so it was not refused and not kept either",
       "", false, nullForSent},
      {"acceptance accepted, held NULL", entry(kAcceptance), with(answer("accepted"), heldNull), {}, "", "", true,
       nullForSent},
      {"acceptance of an empty text, held NULL", sending(entry(kAcceptance), ""), with(answer("accepted"), heldNull),
       {}, "", "", true, nullForEmpty},
      {"acceptance of an empty text, held empty", sending(entry(kAcceptance), ""),
       with(answer("accepted"), heldEmpty), {}, "", "", false, {}},
      // A value sent decomposed may be held in NFC; one sent in NFC held decomposed is changed.
      {"rejection accepted, held in NFC", sending(entry(kRejection), decomposed),
       with(answer("accepted"), heldComposed), kAcceptedWrongly, "the value was taken and is held as sent, in NFC",
       "", false, {decomposed, composed}},
      {"acceptance sent decomposed, held in NFC", sending(entry(kAcceptance), decomposed),
       with(answer("accepted"), heldComposed), {}, "", "", false, {}},
      {"acceptance sent in NFC, held decomposed", sending(entry(kAcceptance), composed),
       with(answer("accepted"), heldDecomposed), {}, "", "", true, {composed, decomposed}},
  };
  for (const Case& c : cases) {
    const Judgement j = Judge(Entry::Of(c.defect), c.row);
    // A mismatch in presence ends the whole test at this case, so later cases are not run; a
    // mismatch in content below is reported and the loop goes on.
    ASSERT_EQ(j.finding.has_value(), !c.kind.empty()) << c.what;
    if (j.finding) {
      const Finding want{c.kind, "orders", 4, "pesel", "L3.checksum.off_by_one", kSoft, c.detail, c.values};
      EXPECT_EQ(*j.finding, want) << c.what;
    }
    ASSERT_EQ(j.changed.has_value(), c.changed) << c.what;
    if (j.changed) {
      // A change carries no detail of its own: the sent and held values are what tell it.
      const Finding want{kChanged, "orders", 4, "pesel", "L3.checksum.off_by_one", kSoft, "", c.values};
      EXPECT_EQ(*j.changed, want) << c.what;
    }
    ASSERT_EQ(j.unsettled.has_value(), !c.unsettled.empty()) << c.what;
    if (j.unsettled) {
      const Unsettled want{"orders", 4, "pesel", "L3.checksum.off_by_one", c.unsettled, c.values};
      EXPECT_EQ(*j.unsettled, want) << c.what;
    }
  }
}

// What is held keeps what was sent when it is the same bytes or the NFC form of what was sent,
// and only then.
TEST(Judge, Kept) {
  struct Case {
    const char* what;
    // The order matters because the rule is one-sided. Sent U+212B and held U+00C5 is kept, since
    // NFC turns the first into the second; swapped, it is a change. Normalising both sides before
    // comparing would wrongly pass the swapped pair, and also the held text that mixes both forms
    // in another order than the one sent.
    std::string_view held, sent;
    bool want;
  } cases[] = {
      {"the same bytes", "D'Angelo", "D'Angelo", true},
      {"both empty", "", "", true},
      {"an apostrophe dropped", "DAngelo", "D'Angelo", false},
      {"a question mark for what could not be stored", "?", "\u4f50\u85e4", false},
      {"a diacritic dropped", "Wojcik", "W\u00f3jcik", false},
      {"sent decomposed, held composed", "W\u00f3jcik", "Wo\u0301jcik", true},
      {"sent composed, held decomposed", "Wo\u0301jcik", "W\u00f3jcik", false},
      {"sent a Hangul syllable, held its jamo", "\u1112\u1161\u11ab", "\ud55c", false},
      {"sent jamo, held the syllable they make", "\ud55c", "\u1112\u1161\u11ab", true},
      {"sent A with a ring, held the angstrom sign", "\u212b", "\u00c5", false},
      {"sent the angstrom sign, held A with a ring", "\u00c5", "\u212b", true},
      {"sent neither form, held another that is not NFC", "e\u0301\u00e9", "\u00e9e\u0301", false},
      {"sent neither form, held NFC", "\u00e9\u00e9", "\u00e9e\u0301", true},
      {"a ligature is another text in NFC", "fi", "\ufb01", false},
      {"case matters", "wójcik", "Wójcik", false},
      {"a trailing blank matters", "Wójcik ", "Wójcik", false},
      {"a broken byte keeps only its own bytes", "\xff", "\xff", true},
      {"two broken bytes differ", "\xfe", "\xff", false},
      {"a broken byte beside what it decomposes to", "e\u0301\xff", "\u00e9\xff", false},
  };
  for (const Case& c : cases) EXPECT_EQ(Kept(c.held, c.sent), c.want) << c.what;
}

}  // namespace
}  // namespace rvane::verify
