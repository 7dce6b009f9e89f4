#include <gtest/gtest.h>

#include <map>

#include "adapter/recipeyaml/decode.h"
#include "adapter/recipeyaml/test_support.h"

namespace rvane::recipeyaml {
namespace {

using Lines = std::vector<std::string>;

// Each expected line is the path, a colon and the message, without the allowed values or the hint.
// The lines stand in sorted order, not in the order of the checks: for the key [a, b, a] the
// repeated a is found before its second report about empty rows, yet it is listed last.
TEST(Checks, CrossChecksOfSmallRecipes) {
  struct Case {
    std::string name;
    std::string text;
    Lines want;
  } cases[] = {
      {"a child of a parent with its fields",
       "version: \"0.1\"\nentities:\n  p:\n    fields: {id: {type: integer}}\n  c:\n    belongs_to: {p: 1-2}\n"
       "    fields: {x: {expression: \"${p.id}-${x}\"}}\n",
       {}},
      {"a parent nobody declares is reported once",
       "version: \"0.1\"\nentities:\n  c:\n    belongs_to: {p: 1-2}\n    fields: {x: {expression: \"${p.id}\"}}\n",
       {"entities.c.belongs_to.p: the recipe has no such entity"}},
      {"a rule naming missing fields, and a primary key",
       "version: \"0.1\"\nentities:\n  e:\n    primary_key: [a, b, a]\n    consistency:\n      - a matches: [z]\n"
       "    fields: {a: {type: text, empty: 5%}}\n",
       {"entities.e.consistency[0]: the entity has no field z",
        "entities.e.primary_key: the entity has no field b",
        "entities.e.primary_key: the key includes a, which is asked to be empty in some rows",
        "entities.e.primary_key: the key includes a, which is asked to be empty in some rows",
        "entities.e.primary_key: the key names a twice"}},
      {"an entity that is not a mapping is skipped by the checks",
       "version: \"0.1\"\nentities:\n  e: 3\n  c:\n    belongs_to: {e: 1-1}\n    fields: {x: {expression: \"${e.y}\"}}\n",
       {"entities.e: this has to be a section with keys under it"}},
      {"values with a bound",
       "version: \"0.1\"\nentities:\n  e:\n    fields: {a: {values: [x], max_value: 3}}\n",
       {"entities.e.fields.a.max_value: min_value and max_value bound a number drawn from the type of the field, and "
        "this field takes its value from the list under values"}},
      {"an expression with a bound, reported once at min_value",
       "version: \"0.1\"\nentities:\n  e:\n    fields: {a: {expression: x, min_value: 1, max_value: 3}}\n",
       {"entities.e.fields.a.min_value: min_value and max_value bound a number drawn from the type of the field, and "
        "this field takes its value from an expression"}},
  };
  for (const Case& c : cases) {
    const Decoding r = Decode(c.text);
    // The whole list is compared, so a follow-up report that should have been held back fails a
    // case just as a missing one does.
    EXPECT_EQ(said(r), c.want) << c.name;
  }
}

// The value source stands behind Settings; here a small table does.
class fakeSettings : public Settings {
 public:
  // Refuses a single value and accepts everything else, even settings the generator does not have.
  // An unknown name such as colour must therefore be recognised through SettingsOf and not through
  // this answer.
  fault::Status CheckSetting(std::string_view generator, std::string_view setting, std::string_view value) const override {
    if (generator == "email" && setting == "domain" && value == "bad") {
      return fault::Error::New(fault::Kind::kConfig, "email: the domain bad has no dot").DoInstead("write a domain such as example.com");
    }
    return fault::Ok();
  }
  // The order matters, because the notes repeat it as "email takes only domain, style". An empty
  // list is what leads to "uuid takes no settings".
  std::vector<std::string> SettingsOf(std::string_view generator) const override {
    if (generator == "email") return {"domain", "style"};
    return {};
  }
};

TEST(ReadBy, SettingsTakenRefusedOrNotTaken) {
  // One field for each outcome: a is accepted, b is refused for its value, c and d carry settings
  // their generator does not take, and e has no generator at all. The names in f, g and h are near
  // misses of a setting or of a key that every field has.
  const std::string text =
      "version: \"0.1\"\nentities:\n  e:\n    fields:\n"
      "      a: {generator: email, domain: example.com}\n"
      "      b: {generator: email, domain: bad}\n"
      "      c: {generator: email, colour: red}\n"
      "      d: {generator: uuid, version: 4}\n"
      "      e: {type: text, pattern: x}\n"
      "      f: {generator: email, domian: x}\n"
      "      g: {type: text, uniqe: true}\n"
      "      h: {generator: uuid, requird: true, Max_Lenght: 3}\n";
  const Decoding decoded = Decode(text);
  ASSERT_TRUE(decoded.Valid());
  // Decode does not judge the nine keys it cannot place, one in each of a to g and two in h, so
  // the recipe is still valid at this point. ReadBy then settles them as one accepted, one problem
  // and seven notes.
  ASSERT_EQ(decoded.Unchecked.size(), 9u);
  const Decoding r = decoded.ReadBy(fakeSettings());
  EXPECT_EQ(said(r), (Lines{"entities.e.fields.b.domain: email: the domain bad has no dot"}));
  // The advice given with DoInstead has to arrive as the hint of the problem, apart from its
  // message.
  EXPECT_EQ(r.Problems[0].Hint, "write a domain such as example.com");
  EXPECT_EQ(r.Problems[0].Line, 6);
  // Closes a note only when no known name is near. Where one is, as with domian, the note asks
  // "Did you mean domain?" in its place.
  const std::string ending =
      ". A misspelling of type, generator, expression, unique, required, max_length, counted_in, empty, values, "
      "min_value, max_value also lands here";
  // Keyed by path, so the comparison does not depend on the order of the notes.
  std::map<std::string, std::string> notes;
  for (const auto& n : r.Unchecked) notes[n.Where] = n.Reason;
  EXPECT_EQ(notes, (std::map<std::string, std::string>{
                       {"entities.e.fields.c.colour", "email takes only domain, style" + ending},
                       {"entities.e.fields.d.version", "uuid takes no settings" + ending},
                       {"entities.e.fields.e.pattern", "a field without a generator takes no settings" + ending},
                       // A name near a key of every field, or a setting of the generator, is named.
                       {"entities.e.fields.f.domian", "email takes only domain, style. Did you mean domain?"},
                       {"entities.e.fields.g.uniqe", "a field without a generator takes no settings. Did you mean unique?"},
                       {"entities.e.fields.h.requird", "uuid takes no settings. Did you mean required?"},
                       {"entities.e.fields.h.Max_Lenght", "uuid takes no settings. Did you mean max_length?"},
                   }));
  // The recipe carries its own copy of the notes, and ReadBy has to update both together.
  EXPECT_EQ(r.Recipe.Unchecked, r.Unchecked);
  // The result it was called on is unchanged.
  EXPECT_TRUE(decoded.Valid());
  EXPECT_EQ(decoded.Unchecked.size(), 9u);
}

}  // namespace
}  // namespace rvane::recipeyaml
