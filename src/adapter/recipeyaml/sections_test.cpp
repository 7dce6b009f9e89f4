/*
 * Decodes small YAML recipes and pins down which problems Decode reports, where and in which
 * order, and what it still puts into the recipe when something is wrong. The tables run through
 * check(), which turns a fragment into a whole recipe with the function it is given, decodes it
 * and compares the problems as a list of texts. What those texts leave out, such as the line, the
 * hint, the allowed values and the decoded fields, is asserted beside the tables on a Decode of
 * its own. Messages are compared word for word, so rewording one means changing it here as well.
 */
#include <gtest/gtest.h>

#include "adapter/recipeyaml/decode.h"
#include "adapter/recipeyaml/test_support.h"

namespace rvane::recipeyaml {
namespace {

using Lines = std::vector<std::string>;

// One row of a table. An empty want is an expectation in its own right: the fragment has to decode
// without a single problem.
struct Case {
  // How much of a recipe this holds depends on the function passed to check(): the whole text with
  // top, the indented body of entity e with entityOf, the value of field f with withField.
  std::string given;
  Lines want;  // every problem, "where: what", in order
};

// Whole lists are compared, so an extra problem, a missing one or a changed order fails the row.
// The expectation is not fatal and prints the fragment, so a wrong row names itself and the rows
// after it still run.
void check(const std::vector<Case>& cases, std::string (*recipeOf)(const std::string&)) {
  for (const Case& c : cases) {
    const Decoding r = Decode(recipeOf(c.given));
    EXPECT_EQ(said(r), c.want) << c.given;
  }
}

// The identity, for a table whose rows are whole recipes already: check() calls its function on
// every row and has no path without one.
std::string top(const std::string& lines) { return lines; }
// Passes the lines on to withTop in the one-argument form that check() takes as a function
// pointer.
std::string topAdded(const std::string& lines) { return withTop(lines); }

// The type YAML gives a scalar decides, not its look: a bare 0.1 is a number and refused as a
// version, while the quoted one is text. The number is told back in the form it was read, so
// 1000000.0 turns up in the message as 1e+06.
TEST(Sections, TopLevel) {
  // A valid entities section to follow the lines under test, so that the problems of a row come
  // from those lines alone. It starts at the left margin, so whatever is put before it has to end
  // with a line break.
  const std::string rest = "entities:\n  e:\n    count: 1\n    fields:\n      f: {type: text}\n";
  // A key that is not text cannot name a place, so its problem starts with an empty one, as in ":
  // the key 1 is not text". White space is judged by Unicode and not only ASCII, since a no-break
  // space is refused like a blank or a tab. Only an entity is refused for such a name, because its
  // CSV file is named after it; a field called " " passes, as the last row shows.
  check({
            {"version: \"0.1\"\n" + rest, {}},
            {rest, {"version: the recipe does not say which schema version it is written for"}},
            {"version: 0.1\n" + rest, {"version: the value has to be text and YAML read 0.1 as a number"}},
            {"version: 1000000.0\n" + rest, {"version: the value has to be text and YAML read 1e+06 as a number"}},
            {"version: \"0.2\"\n" + rest, {"version: this build does not speak recipe schema 0.2"}},
            {"version: \"\"\n" + rest, {"version: the recipe does not say which schema version it is written for"}},
            {"version:\n" + rest, {"version: the value is missing"}},
            {"version: true\n" + rest, {"version: the value has to be text and YAML read it as true or false"}},
            {"version: [a]\n" + rest, {"version: the value has to be a single piece of text"}},
            {"version: \"0.1\"\n", {"entities: the recipe declares no entities"}},
            {"version: \"0.1\"\nentities:\n", {"entities: the section is empty"}},
            {"version: \"0.1\"\nentities: {}\n", {"entities: the entities section is empty"}},
            {"version: \"0.1\"\nentities: [a]\n", {"entities: this has to be a section with keys under it"}},
            {"version: \"0.1\"\nlocale: de-DE\n" + rest, {"locale: this build does not know de-DE"}},
            {"version: \"0.1\"\nlocale: pl-PL\n" + rest, {}},
            {"version: \"0.1\"\n1: x\n" + rest, {": the key 1 is not text"}},
            {"version: \"0.1\"\n~: x\n" + rest, {": the key <nil> is not text"}},
            {"version: \"0.1\"\nversion2: x\n" + rest, {"version2: the recipe has no such key"}},
            {"version: \"0.1\"\nentities:\n  \"\":\n    fields:\n      f: {type: text}\n",
             {"entities: an entity has an empty name, and its table needs one: a database refuses an empty name, "
              "and the CSV file would be the hidden file .csv"}},
            {"version: \"0.1\"\nentities:\n  e:\n    fields:\n      \"\": {type: text}\n      g: {type: text}\n",
             {"entities.e.fields: a field has an empty name, and its column needs one: a database refuses an empty "
              "name, and the CSV header would hold an empty cell"}},
            {"version: \"0.1\"\nentities:\n  \" \":\n    fields:\n      \" \": {type: text}\n",
             {"entities: an entity has a name of white space only, and its table needs a name that shows: its CSV "
              "file would be named by white space alone"}},
            {"version: \"0.1\"\nentities:\n  \"\\t\":\n    fields:\n      f: {type: text}\n",
             {"entities: an entity has a name of white space only, and its table needs a name that shows: its CSV "
              "file would be named by white space alone"}},
            {"version: \"0.1\"\nentities:\n  \"\u00a0\":\n    fields:\n      f: {type: text}\n",
             {"entities: an entity has a name of white space only, and its table needs a name that shows: its CSV "
              "file would be named by white space alone"}},
            {"version: \"0.1\"\nentities:\n  e:\n    fields:\n      \" \": {type: text}\n", {}},
        },
        top);
  // The place of an empty name is the line of its key, under the section that holds it.
  const Decoding unnamed = Decode("version: \"0.1\"\nentities:\n  e:\n    fields:\n      g: {type: text}\n"
                                "      \"\": {type: text}\n  \"\":\n    fields:\n      f: {type: text}\n");
  // Fatal, because the lines below index both problems and would read past the end of a shorter
  // list.
  ASSERT_EQ(unnamed.Problems.size(), 2u);
  EXPECT_EQ(unnamed.Problems[0].Where, "entities");
  EXPECT_EQ(unnamed.Problems[0].Line, 7);
  EXPECT_EQ(unnamed.Problems[0].Hint, "give the entity a name");
  EXPECT_EQ(unnamed.Problems[1].Where, "entities.e.fields");
  EXPECT_EQ(unnamed.Problems[1].Line, 6);
  EXPECT_EQ(unnamed.Problems[1].Hint, "give the field a name");
  // A refused name costs only the thing that bears it. The unnamed entity is left out, while e
  // stays with its field g and without the unnamed field.
  ASSERT_EQ(unnamed.Recipe.Entities.size(), 1u);
  EXPECT_EQ(unnamed.Recipe.Entities[0].FieldNames(), std::vector<std::string>{"g"});

  // A name takes at most 63 bytes of UTF-8, the most every SQL dialect keeps whole; a longer one
  // is refused at the line of its key, and a table so named is not read further.
  const std::string at63(63, 'n');
  // One byte past the limit, so that together with at63 it catches a bound that is off by one.
  const std::string at64(64, 'n');
  std::string wide;  // 32 letters of two bytes each: 32 characters, 64 bytes
  // These two bytes are one letter in UTF-8. A check that counted characters would see 32 and let
  // the name pass; counting bytes gives 64 and refuses it.
  for (int i = 0; i < 32; ++i) wide += "\xc3\xa9";
  const std::string tooLong = ", and a table or column name may be at most 63 bytes, the most that every SQL dialect "
                              "this build writes takes whole";
  // In the last row both the entity name and the field name under it are 64 bytes long, yet only
  // the entity is told.
  check({
            {"version: \"0.1\"\nentities:\n  " + at63 + ":\n    fields:\n      " + at63 + ": {type: text}\n", {}},
            {"version: \"0.1\"\nentities:\n  e:\n    fields:\n      " + at64 + ": {type: text}\n      g: {type: text}\n",
             {"entities.e.fields: a field name is 64 bytes long" + tooLong}},
            {"version: \"0.1\"\nentities:\n  " + wide + ":\n    fields:\n      " + at64 + ": {type: text}\n",
             {"entities: an entity name is 64 bytes long" + tooLong}},
        },
        top);
  const Decoding longer = Decode("version: \"0.1\"\nentities:\n  e:\n    fields:\n      g: {type: text}\n      " +
                                 std::string(100000, 'x') + ": {type: text}\n");
  ASSERT_EQ(longer.Problems.size(), 1u);
  EXPECT_EQ(longer.Problems[0].Where, "entities.e.fields");
  EXPECT_EQ(longer.Problems[0].Line, 6);
  EXPECT_EQ(longer.Problems[0].What, "a field name is 100000 bytes long" + tooLong);
  EXPECT_EQ(longer.Problems[0].Hint, "shorten the name of the field");
  const Decoding unknown = Decode("version: \"0.1\"\nlocale: de-DE\n" + rest);
  // Allowed is one text with the accepted values joined by commas, and is not part of what the
  // tables compare.
  EXPECT_EQ(unknown.Problems[0].Allowed, "en-US, pl-PL");
  // The refused de-DE does not reach the recipe, which holds en-US although the text never names
  // it.
  EXPECT_EQ(unknown.Recipe.Locale, "en-US");
  const Decoding extra = Decode("version: \"0.1\"\nversion2: x\n" + rest);
  // The list runs in a fixed order that is not alphabetical, so adding a top-level key to the
  // decoder changes this text.
  EXPECT_EQ(extra.Problems[0].Allowed, "version, seed, locale, name, tag, entities, output, policy");
  EXPECT_EQ(extra.Problems[0].Line, 2);
}

// The body is put under e as it stands. Its lines need four spaces of indentation to become keys
// of the entity, and it has to bring its own fields section, which lets a row leave that out.
std::string entityOf(const std::string& body) { return "version: \"0.1\"\nentities:\n  e:\n" + body; }

// A range is two signed whole numbers around a dash, with blanks allowed. So " 1 - +3 " is 1 to 3,
// and 0--5 is 0 to -5, which is a range but runs backwards, while 0---5 and 0-+-5 carry one sign
// too many and are no range. A bare 5 never gets that far, since YAML reads it as a number.
TEST(Sections, Entity) {
  // Two fields that differ in one respect: id can serve as a key, while n is empty in 5% of the
  // rows and so is refused as one.
  const std::string f = "    fields:\n      id: {type: integer}\n      n: {type: text, empty: 5%}\n";
  // Counts have to fit a signed 64-bit integer: 9223372036854775807 is the largest and passes,
  // 18446744073709551615 does not. Written with a point, a whole count such as 1.0 passes only up
  // to 9007199254740992, which is 2 to the power 53; above it a double can no longer tell
  // neighbouring whole numbers apart. An exponent is refused even when the value is whole, as in
  // 1e3.
  check({
            {"    count: 0\n" + f, {}},
            {"    count: -1\n" + f, {"entities.e.count: the number of rows is below zero"}},
            {"    count: 1.0\n" + f, {}},
            {"    count: 1.5\n" + f, {"entities.e.count: the number of rows has to be a whole number"}},
            {"    count: \"10\"\n" + f, {"entities.e.count: the number of rows has to be a whole number"}},
            {"    count: 1e3\n" + f, {"entities.e.count: the number of rows has to be a whole number"}},
            {"    count: 18446744073709551615\n" + f, {"entities.e.count: the number of rows is larger than this build can hold"}},
            {"    count: 9223372036854775807\n" + f, {}},
            {"    count: 100000000000000000000000000000\n" + f,
             {"entities.e.count: the number of rows is larger than this build can hold"}},
            {"    count: 9007199254740992.0\n" + f, {}},
            {"    count: 9007199254740994.0\n" + f, {"entities.e.count: the number of rows is larger than this build can hold"}},
            {"    count: .inf\n" + f, {"entities.e.count: the number of rows has to be a whole number"}},
            {"    count: 1\n", {"entities.e.fields: the entity declares no fields"}},
            {"    count: 1\n    fields: {}\n", {"entities.e.fields: the entity declares no fields"}},
            {"    colour: red\n" + f, {"entities.e.colour: an entity has no such key"}},
            {"    primary_key: id\n" + f, {}},
            {"    primary_key: [id, id]\n" + f, {"entities.e.primary_key: the key names id twice"}},
            {"    primary_key: [id, nope]\n" + f, {"entities.e.primary_key: the entity has no field nope"}},
            {"    primary_key: n\n" + f, {"entities.e.primary_key: the key includes n, which is asked to be empty in some rows"}},
            {"    belongs_to: {e: 0-5}\n" + f, {}},
            {"    belongs_to: {e: 5-2}\n" + f, {"entities.e.belongs_to.e: the range runs backwards"}},
            {"    belongs_to: {e: five}\n" + f, {"entities.e.belongs_to.e: the number of children per parent is not a range"}},
            {"    belongs_to: {e: 5}\n" + f, {"entities.e.belongs_to.e: the value has to be text and YAML read 5 as a number"}},
            {"    belongs_to: {e: 0-99999999999999999999}\n" + f,
             {"entities.e.belongs_to.e: the number of children per parent is not a range"}},
            {"    belongs_to: {e: 0--5}\n" + f, {"entities.e.belongs_to.e: the range runs backwards"}},
            {"    belongs_to: {e: 0---5}\n" + f, {"entities.e.belongs_to.e: the number of children per parent is not a range"}},
            {"    belongs_to: {e: 0-+-5}\n" + f, {"entities.e.belongs_to.e: the number of children per parent is not a range"}},
            {"    belongs_to: {e: \" 1 - +3 \"}\n" + f, {}},
            {"    belongs_to: {nobody: 0-1}\n" + f, {"entities.e.belongs_to.nobody: the recipe has no such entity"}},
            {"    consistency:\n      - id matches: n\n" + f, {}},
            {"    consistency:\n      - id matches: []\n" + f,
             {"entities.e.consistency[0]: the rule does not say what id has to agree with"}},
            {"    consistency:\n      - id matches: id\n" + f,
             {"entities.e.consistency[0]: the rule says id has to agree with itself"}},
            {"    consistency:\n      - id follows: n\n" + f,
             {"entities.e.consistency[0]: there is no such way of following a field"}},
            {"    consistency:\n      - id: n\n" + f,
             {"entities.e.consistency[0]: a rule needs a field and a way it follows the others"}},
            {"    consistency:\n      - {id matches: n, n matches: id}\n" + f,
             {"entities.e.consistency[0]: a rule has to be one line saying which field follows which"}},
            {"    consistency:\n      - x matches: [n, y]\n" + f,
             {"entities.e.consistency[0]: the entity has no field x", "entities.e.consistency[0]: the entity has no field y"}},
            {"    consistency:\n      - id matches: [n, {a: 1}]\n" + f,
             {"entities.e.consistency[0][1]: the value has to be a single piece of text"}},
        },
        entityOf);
  // A backwards range is reported but kept as written, neither swapped nor dropped. Code that
  // reads Parents cannot take Min to be at most Max while the decoding has problems.
  const Decoding parent = Decode(entityOf("    belongs_to: {e: 5-2}\n" + f));
  ASSERT_EQ(parent.Recipe.Entities[0].Parents.size(), 1u);
  EXPECT_EQ(parent.Recipe.Entities[0].Parents[0].Min, 5);
  EXPECT_EQ(parent.Recipe.Entities[0].Parents[0].Max, 2);
  const Decoding pk = Decode(entityOf("    primary_key: [id, nope]\n" + f));
  // The allowed values are all the fields of the entity. That includes n, which would be refused
  // as a key for its empty rows.
  EXPECT_EQ(pk.Problems[0].Allowed, "id, n");
  const Decoding huge = Decode(entityOf("    count: 18446744073709551615\n" + f));
  // A count that does not fit leaves 0 behind, and 0 is also a valid count. HasCount stays true
  // because the key was given, so neither of the two shows that the value was refused; only the
  // problem does.
  EXPECT_EQ(huge.Recipe.Entities[0].Count, 0);
  EXPECT_TRUE(huge.Recipe.Entities[0].HasCount);
}

// A share is text that ends with a percent sign, from 0% to 100%, and may have an exponent: 1e1%
// is ten percent. A share of 0% asks for no empty rows, so it agrees with required, while 10%
// clashes with both required and unique. A length of 0 is refused and then counts as not declared,
// which is why counted_in beside it is told as well.
TEST(Sections, Field) {
  // A field takes its value from one source. A type beside values is accepted, as it says how to
  // read the entries, but a type beside a generator is two sources. Bounds belong to a number
  // drawn from the type, so a generator refuses min_value, while a key such as pattern is accepted
  // as a setting of the generator. An exponent is fine in a small bound like 1e3 but not in
  // 1.5e13, where plain digits are asked for.
  check({
            {"{type: text}", {}},
            {"{type: text, max_length: 1000000}", {}},
            {"{type: text, max_length: 1000001}", {"entities.e.fields.f.max_length: the maximum length is larger than this build will build a value to reach"}},
            {"{type: text, max_length: 0}", {"entities.e.fields.f.max_length: the maximum length is not above zero"}},
            {"{type: text, max_length: 1000000000000000000000000000000}",
             {"entities.e.fields.f.max_length: the maximum length is larger than this build can hold"}},
            {"{type: text, max_length: 1e13}", {"entities.e.fields.f.max_length: the maximum length has to be a whole number"}},
            {"{type: text, max_length: \"30\"}", {"entities.e.fields.f.max_length: the maximum length has to be a whole number"}},
            {"{type: text, max_length: 3, counted_in: graphemes}", {}},
            {"{type: text, max_length: 3, counted_in: runes}", {"entities.e.fields.f.counted_in: this build does not know runes"}},
            {"{type: text, counted_in: bytes}", {"entities.e.fields.f.counted_in: the field says how to count a length it does not declare"}},
            {"{type: text, max_length: 0, counted_in: bytes}",
             {"entities.e.fields.f.counted_in: the field says how to count a length it does not declare",
              "entities.e.fields.f.max_length: the maximum length is not above zero"}},
            {"{type: text, empty: 100%}", {}},
            {"{type: text, empty: 0%}", {}},
            {"{type: text, empty: \"15\"}", {"entities.e.fields.f.empty: the share has to end with a percent sign"}},
            {"{type: text, empty: 15}",
             {"entities.e.fields.f.empty: the share has to end with a percent sign, and YAML read 15 as a number"}},
            {"{type: text, empty: 150%}", {"entities.e.fields.f.empty: the share is outside nought to a hundred percent"}},
            {"{type: text, empty: abc%}", {"entities.e.fields.f.empty: the share is not a number"}},
            {"{type: text, empty: inf%}", {"entities.e.fields.f.empty: the share is not a number that can be counted with"}},
            {"{type: text, empty: 1e1%}", {}},
            {"{type: text, required: true, empty: 0%}", {}},
            {"{type: text, required: true, empty: 10%}", {"entities.e.fields.f: the field is required and is also asked to be empty in some rows"}},
            {"{type: text, unique: true, empty: 10%}", {"entities.e.fields.f: the field is asked to be unique and is also asked to be empty in some rows"}},
            {"{type: text, unique: \"yes\"}", {"entities.e.fields.f.unique: this has to be true or false"}},
            {"{values: [a, b]}", {}},
            {"{values: [a, b], type: text}", {}},
            // A field of whole numbers takes them written plainly, wherever its type stands, so
            // that an entry that is no number is told in the first round; a form YAML reads
            // otherwise than written, and a number for any other type, still asks for quotes.
            {"{type: integer, values: [1, two, -3]}", {}},
            {"{values: [1, 2], type: integer}", {}},
            {"{type: integer, values: [1, 010]}",
             {"entities.e.fields.f.values[1]: the number written as 010 is read as 8, because YAML types a bare "
              "scalar by its own rules rather than by how it looks"}},
            {"{type: integer, values: [1.5]}",
             {"entities.e.fields.f.values[0]: the value has to be text and YAML read 1.5 as a number"}},
            {"{type: text, values: [1, b]}",
             {"entities.e.fields.f.values[0]: the value has to be text and YAML read 1 as a number"}},
            {"{values: [1, b]}", {"entities.e.fields.f.values[0]: the value has to be text and YAML read 1 as a number"}},
            {"{values: [a, b, a]}", {"entities.e.fields.f.values[2]: the list names \"a\" twice"}},
            {"{values: [a, '']}", {"entities.e.fields.f.values[1]: the entry is empty"}},
            {"{values: []}", {"entities.e.fields.f.values: the list of values is empty"}},
            {"{values: [], generator: g}",
             {"entities.e.fields.f.values: the field draws from the list under values and also names a generator or an expression",
              "entities.e.fields.f.values: the list of values is empty"}},
            {"{values: a}", {"entities.e.fields.f.values: this has to be a list"}},
            {"{type: text, generator: g}", {"entities.e.fields.f: the field says twice where its value comes from"}},
            {"{unique: true}", {"entities.e.fields.f: the field does not say where its value comes from"}},
            {"text", {"entities.e.fields.f: this has to be a section with keys under it"}},
            {"{type: integer, min_value: 1e3, max_value: 99.99}", {}},
            {"{type: integer, min_value: 10000000000000}", {}},
            {"{type: integer, min_value: 10000000000000.0}", {}},
            {"{type: decimal, max_value: 9999999999999999.99}", {}},
            {"{type: decimal, min_value: 1.5e13}",
             {"entities.e.fields.f.min_value: a number this large is read exactly only when it is written in plain "
              "digits, without an exponent"}},
            {"{type: integer, max_value: \"100\"}",
             {"entities.e.fields.f.max_value: the bound has to be a number and the recipe gives the text \"100\""}},
            {"{type: integer, max_value: .nan}", {"entities.e.fields.f.max_value: the bound has to be a number and YAML read NaN"}},
            {"{type: integer, max_value: }", {"entities.e.fields.f.max_value: the value is missing"}},
            {"{type: integer, max_value: [1]}", {"entities.e.fields.f.max_value: the bound has to be a single number"}},
            {"{generator: g, min_value: 1}",
             {"entities.e.fields.f.min_value: min_value and max_value bound a number drawn from the type of the field, and "
              "this field takes its value from the generator g"}},
            {"{generator: g, pattern: x}", {}},
        },
        withField);
  // Bounds are kept as decimal text without an exponent, so 1e3 comes back as 1000. An integer
  // field keeps the fraction of 99.99, which is not rounded here.
  const Decoding bounds = Decode(withField("{type: integer, min_value: 1e3, max_value: 99.99}"));
  EXPECT_EQ(bounds.Recipe.Entities[0].Fields[0].MinValue, "1000");
  EXPECT_EQ(bounds.Recipe.Entities[0].Fields[0].MaxValue, "99.99");
  // Past what a double holds exactly, a bound is its written digits: a sign, a point, "_"
  // between digits, and zeros that add nothing, read without binary floating point.
  struct Written {
    // The scalar as it stands in the YAML, with a tag if it has one.
    std::string bound;
    // The same number in the one form the recipe keeps: no plus sign, no underscores, no idle
    // zeros, and a digit before the point.
    std::string read;
  };
  // Near 9999999999999999.99 neighbouring doubles are 2 apart, so a trip through a double would
  // give 10000000000000000. The third row loses its plus sign, its underscores and its last zero;
  // -.5 gains a zero before the point.
  for (const Written& w : std::vector<Written>{{"9999999999999999.99", "9999999999999999.99"},
                                               {"-9999999999999999.99", "-9999999999999999.99"},
                                               {"+12_345_678_901_234.50", "12345678901234.5"},
                                               {"00012345678901234.0", "12345678901234"},
                                               {"123456789012345678901234.5", "123456789012345678901234.5"},
                                               {"0.30", "0.3"},
                                               {"-.5", "-0.5"},
                                               {"!!float 20000000000000", "20000000000000"}}) {
    const Decoding read = Decode(withField("{type: decimal, max_value: " + w.bound + "}"));
    // A failure here leaves the whole test and not just this round, so the checks after the loop
    // do not run either.
    ASSERT_TRUE(read.Valid()) << w.bound;
    EXPECT_EQ(read.Recipe.Entities[0].Fields[0].MaxValue, w.read) << w.bound;
  }
  const Decoding values = Decode(withField("{values: [a, b, a]}"));
  // The second a is reported and dropped. The first one stays in its place, so the list holds no
  // repeats even when the recipe does.
  EXPECT_EQ(*values.Recipe.Entities[0].Fields[0].Values, (std::vector<std::string>{"a", "b"}));
  // An empty list is still a list that was given, and it has to stay distinct from a field that
  // names no values at all, which gets a different problem.
  const Decoding empty = Decode(withField("{values: []}"));
  ASSERT_TRUE(empty.Recipe.Entities[0].Fields[0].Values.has_value());  // present though empty
  const Decoding max = Decode(withField("{type: text, max_length: 1000001}"));
  EXPECT_EQ(max.Problems[0].Allowed, "a whole number up to 1000000");
  // Unlike HasCount for a count that is too large, this flag is false once the value is refused,
  // so a length is never marked as present without one that can be used.
  EXPECT_FALSE(max.Recipe.Entities[0].Fields[0].HasMaxLength);
}

// Keys that the field itself does not know become parameters of its generator, in the form of text
// whatever their YAML type was.
TEST(Sections, GeneratorSettingsAsText) {
  const Decoding r = Decode(withField(
      "{generator: g, a: x, b: 12, c: 1000000.0, d: true, e: , f: [1, two, [3]], g: {k: v, n: 2}, h: 0.5}"));
  ASSERT_TRUE(r.Valid());
  const auto& ps = r.Recipe.Entities[0].Fields[0].Parameters;
  // Numbers take the form they were read in, so 1000000.0 becomes 1e+06, and a key without a value
  // becomes empty text. Lists lose their commas, and a mapping becomes a list of key and value
  // pairs, so {k: v, n: 2} reads [{k v} {n 2}].
  const std::vector<recipe::Parameter> want = {{"a", "x"}, {"b", "12"},  {"c", "1e+06"},         {"d", "true"},
                                               {"e", ""},  {"f", "[1 two [3]]"}, {"g", "[{k v} {n 2}]"}, {"h", "0.5"}};
  EXPECT_EQ(ps, want);
  // Each of the eight settings is also noted as unchecked, which is no problem: the recipe is
  // valid all the same. The generator key is not among them.
  ASSERT_EQ(r.Unchecked.size(), 8u);
  EXPECT_EQ(r.Unchecked[0].Where, "entities.e.fields.f.a");
  EXPECT_EQ(r.Unchecked[0].What, "the setting a");
}

// Encoding is accepted as UTF8 without the hyphen. An sql format needs a dialect, and a dialect
// that is written but wrong is told once at its own key, without the second complaint that none
// was given.
TEST(Sections, Output) {
  // The refused delimiter is quoted in the message with escapes, so a lone quotation mark shows as
  // a backslash and a quotation mark between two others. An empty section and a list in its place
  // get different messages.
  check({
            {"output: {format: csv, delimiter: \";\", encoding: UTF8}", {}},
            {"output: {delimiter: \"\\t\"}", {}},
            {"output: {delimiter: \"\"}", {}},
            {"output: {delimiter: \";;\"}",
             {"output.delimiter: the delimiter has to be one character other than a quote or a line end, and the recipe "
              "gives \";;\""}},
            {"output: {delimiter: '\"'}",
             {"output.delimiter: the delimiter has to be one character other than a quote or a line end, and the recipe "
              "gives \"\\\"\""}},
            {"output: {encoding: latin1}", {"output.encoding: this build writes UTF-8 and the recipe asks for \"latin1\""}},
            {"output: {format: xml}", {"output.format: this build does not know xml"}},
            {"output: {format: sql}", {"output.format: the sql form writes statements for one database, and the recipe does not say which"}},
            // A dialect refused is told once, at its own key: the recipe does name one.
            {"output: {format: sql, dialect: oracle}", {"output.dialect: this build does not know oracle"}},
            {"output: {format: sql, dialect: }", {"output.dialect: the value is missing"}},
            {"output: {format: sql, dialect: sqlite, create_tables: true}", {}},
            {"output: {file_per_entity: 1}", {"output.file_per_entity: this has to be true or false"}},
            {"output: {colour: red}", {"output.colour: the output section has no such key"}},
            {"output: []", {"output: this has to be a section with keys under it"}},
            {"output:", {"output: the section is empty"}},
        },
        topAdded);
  const Decoding r = Decode(withTop("output: {file_per_entity: 1, encoding: UTF8}"));
  // The flag records that the key was written, not that its value was usable: the 1 is refused as
  // neither true nor false, and the flag is still true.
  EXPECT_TRUE(r.Recipe.Output.FilePerEntityGiven);
  // An accepted spelling is kept as the recipe has it and not turned into UTF-8, so code that
  // compares this field has to expect both forms.
  EXPECT_EQ(r.Recipe.Output.Encoding, "UTF8");
  const Decoding sql = Decode(withTop("output: {format: sql}"));
  // The problem stands at output.format, but what is missing is the dialect, so the allowed values
  // are the dialects and not the formats.
  EXPECT_EQ(sql.Problems[0].Allowed, "postgresql, mysql, sqlserver, sqlite");
}

// Layers may be one name or a list of names, and either way there has to be at least one. A
// condition of blanks alone counts as none and passes; a real one is refused rather than ignored,
// because ignoring it would widen the damage to every row.
TEST(Sections, Policy) {
  check({
            {"policy: {layers: [L1, L2], rows: 5%, per_row: any, exclude_fields: f}", {}},
            {"policy: {layers: L1}", {}},
            {"policy: {rows: 5%}", {"policy.layers: the policy names no layers, so it orders no damage"}},
            {"policy: {layers: L1, per_row: all}", {"policy.per_row: this build does not know all"}},
            {"policy: {layers: L1, only_when: \"  \"}", {}},
            {"policy: {layers: L1, only_when: \"f > 1\"}",
             {"policy.only_when: this build does not evaluate conditions yet, so it cannot damage only the rows that "
              "meet one, and damaging every row instead would do more than the recipe asks"}},
            {"policy: {layers: L1, when: x}", {"policy.when: the policy section has no such key"}},
            {"policy: {layers: []}", {"policy.layers: the policy names no layers, so it orders no damage"}},
            {"policy: 5", {"policy: this has to be a section with keys under it"}},
        },
        topAdded);
}

// A reference with a dot names a parent and its field, and both halves are checked: the entity has
// to belong to that parent, and the parent has to have the field.
TEST(Sections, ExpressionsAndReferences) {
  // Field a asks customer for a field it lacks, and c for one it has. Field b puts four references
  // in one text: shop is no parent of order, today is a bare name that is no field here, the blank
  // one is passed over, and a is a field of the same entity.
  const std::string text =
      "version: \"0.1\"\nentities:\n"
      "  customer:\n    fields:\n      id: {type: integer}\n"
      "  order:\n    belongs_to: {customer: 0-3}\n    fields:\n"
      "      a: {expression: \"${customer.name}\"}\n"
      "      b: {expression: \"${shop.id} ${ today } ${  } ${a}\"}\n"
      "      c: {expression: \"${customer.id}\"}\n";
  const Decoding r = Decode(text);
  EXPECT_EQ(said(r), (Lines{"entities.order.fields.a.expression: customer has no field name",
                            "entities.order.fields.b.expression: order does not belong to shop"}));
  ASSERT_EQ(r.Unchecked.size(), 1u);
  // The blanks around the name are trimmed. A bare name that matches no field is noted as
  // unchecked rather than refused.
  EXPECT_EQ(r.Unchecked[0].What, "the reference to today");
  // The fields offered are those of customer, the entity referred to, and not those of order,
  // where the expression stands.
  EXPECT_EQ(r.Problems[0].Allowed, "id");
  EXPECT_EQ(r.Problems[0].Line, 9);
}

}  // namespace
}  // namespace rvane::recipeyaml
