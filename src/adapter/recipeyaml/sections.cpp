// The section readers: every key a recipe may hold, in the order and with the words users see.

#include <algorithm>

#include "adapter/provider/corpus/corpus.h"
#include "adapter/recipeyaml/reader.h"
#include "domain/catalog/vocabulary.h"
#include "domain/dataset/vocabulary.h"
#include "domain/document/kind.h"
#include "domain/provider/show.h"
#include "domain/recipe/length_unit.h"
#include "domain/seed/draws.h"
#include "shared/prose.h"
#include "shared/text.h"

namespace rvane::recipeyaml {

namespace {

// These key lists feed the refusal message and the spelling hint; they do not steer the reading. A
// new key therefore needs both an entry here and a branch in the reader of its section, or the
// reader refuses the very key its message offers.
const std::vector<std::string_view> kTopLevelKeys = {"version", "seed",     "locale", "name",
                                                     "tag",     "entities", "output", "policy"};
const std::vector<std::string_view> kEntityKeys = {"count", "primary_key", "fields", "consistency", "belongs_to"};
const std::vector<std::string_view> kLengthUnits = {recipe::kCharacters, recipe::kBytes, recipe::kGraphemes};
const std::vector<std::string_view> kPolicyKeys = {"layers", "rows", "per_row", "exclude_fields", "only_when"};
const std::vector<std::string_view> kOutputKeys = {"format",          "dialect",  "create_tables", "dir",
                                                   "file_per_entity", "encoding", "delimiter"};
constexpr std::string_view kNoSuchKeyHint = "remove the line or check the spelling";


}  // namespace

// Pairs are read in written order and a bad one does not stop the rest, so one pass gathers the
// problems of the whole recipe. What depends on the recipe as a whole, such as a missing section
// or a reference between entities, waits until the loop is over.
recipe::Recipe Reader::recipe(const Value& top) {
  recipe::Recipe out;
  // A manifest or a response record (JSON is YAML) is named as what it is, with the command that
  // reads it, rather than taken apart key by key as a recipe gone wrong.
  std::vector<std::string_view> names;
  // Only keys that are text can tell the kind of document. Others are passed over without a word
  // here, because the main loop below hands every key to key(), which reports those it cannot
  // take.
  top.eachPair([&](const Value& k, const Value&) {
    if (k.is() == Value::kind::kText) names.push_back(k.text());
  });
  // Returning here leaves a single problem. Going on would add one for each foreign key and more
  // for the missing version and entities.
  if (const std::optional<document::Kind> kind = document::KindOf(names); kind && *kind != document::Kind::kRecipe) {
    report("", document::Misplaced("the file", *kind, document::Kind::kRecipe));
    return out;
  }
  // Together with version this tells three cases apart: no such key, a key whose value was refused
  // (seen, but version holds nothing), and a key that read as text.
  bool sawVersion = false;
  bool sawEntities = false;
  std::optional<std::string> version;
  top.eachPair([&](const Value& k, const Value& v) {
    const auto name = key("", k);
    if (!name) return;
    const std::string& key = *name;
    if (key == "version") {
      sawVersion = true;
      version = text(key, v);
      out.Version = version.value_or("");
    } else if (key == "name") {
      out.Name = text(key, v).value_or("");
    } else if (key == "tag") {
      out.Tag = text(key, v).value_or("");
    } else if (key == "seed") {
      // Set before the value is read, so a seed that is refused still counts as given and is not
      // mistaken for a recipe without one.
      out.SeedGiven = true;
      const auto seed = text(key, v);
      out.Seed = seed.value_or("");
      // A manifest takes a blank seed for none, so a seed of only white space would give a run
      // that cannot be repeated from its own record; the reader refuses it before anything runs.
      if (seed && shared::Blank(*seed)) {
        report(key,
               "the seed is blank, so the manifest of a damage run would read as naming no seed, and the run "
               "could not be repeated from it",
               "a text with at least one character that is not white space",
               "write a seed with a letter or a digit in it, or remove the line to run with the seed 0");
      } else if (seed && seed::TooLong(*seed)) {
        report(key, "the seed is longer than this tool takes", std::to_string(seed::kLongest) + " characters or fewer",
               "shorten the seed, or remove the line to run with the seed 0");
      }
    } else if (key == "locale") {
      // The locales are those the built-in word lists exist for, as every other reader of one knows them.
      const std::vector<std::string> known = corpus::Locales();
      // These are views into the strings of known, so known has to stay alive until oneOf has
      // returned.
      const std::vector<std::string_view> locales(known.begin(), known.end());
      out.Locale = oneOf(key, v, locales).value_or("");
    } else if (key == "entities") {
      sawEntities = true;
      entities(v, out);
    } else if (key == "output") {
      out.Output = output(v);
    } else if (key == "policy") {
      out.Policy = policy(v);
    } else {
      report(key, "the recipe has no such key", shared::Joined(kTopLevelKeys),
             shared::MeantOr(key, kTopLevelKeys, kNoSuchKeyHint));
    }
  });
  // The version is required; a version that did not read as text has its problem already.
  if (!sawVersion || (version && version->empty())) {
    // An empty text counts as no version at all. A value that text() refused reaches neither
    // branch: sawVersion is true and version holds nothing, so its own problem stands alone.
    report("version", "the recipe does not say which schema version it is written for", "0.1",
           "add version: \"0.1\" as the first line");
  } else if (version && *version != "0.1") {
    // The versions are compared as exact text, not as numbers: \"0.10\" is refused although it
    // equals 0.1 as a number.
    report("version", "this build does not speak recipe schema " + *version, "0.1",
           "regenerate the recipe or install a build that speaks it");
  }
  // An entities key with an empty or unreadable value does not land here, as entities() has
  // reported that itself.
  if (!sawEntities) {
    report("entities", "the recipe declares no entities", {}, "add an entities section with at least one entity");
  }
  // This has to follow the loop: only then is every entity in out, whatever order the recipe
  // writes its sections in.
  checkReferences(out);
  return out;
}

namespace {

// The refusal of a table or column name past what every SQL dialect takes whole. The name
// itself is left out: the line of its key says where it is, and it may be far too long to quote.
std::string tooLong(std::string_view what, std::string_view name) {
  // The size is counted in bytes, not in characters, so a name with accented letters in UTF-8
  // reaches the limit with fewer letters than a plain one.
  return std::string(what) + " name is " + shared::Decimal(static_cast<std::int64_t>(name.size())) +
         " bytes long, and a table or column name may be at most " +
         shared::Decimal(static_cast<std::int64_t>(dataset::kMaxNameBytes)) +
         " bytes, the most that every SQL dialect this build writes takes whole";
}

}  // namespace

// Each early return inside the loop skips one entity and lets the next be read. Only entities with
// a usable name reach out.Entities, so later checks need not handle an empty or overlong one.
void Reader::entities(const Value& v, recipe::Recipe& out) {
  if (!mapping("entities", v)) return;
  if (v.size() == 0) {
    report("entities", "the entities section is empty", {}, "declare at least one entity with its fields");
    return;
  }
  out.Entities.reserve(v.size());
  v.eachPair([&](const Value& k, const Value& item) {
    const auto name = key("entities", k);
    if (!name) return;
    // An entity without a usable name has no path of its own, so the problem is placed on the
    // section and carries the line of the key instead. The empty name is tested before the blank
    // one because each has its own message.
    if (name->empty()) {
      // No form can carry it: a database refuses a table without a name, and its CSV file
      // would be the hidden file ".csv".
      reportOn("entities", k.line(),
               "an entity has an empty name, and its table needs one: a database refuses an empty name, and "
               "the CSV file would be the hidden file .csv",
               {}, "give the entity a name");
      return;
    }
    if (shared::Blank(*name)) {
      // Its file would be named by white space alone, which no output form can place.
      reportOn("entities", k.line(),
               "an entity has a name of white space only, and its table needs a name that shows: its CSV file "
               "would be named by white space alone",
               {}, "give the entity a name of letters or digits");
      return;
    }
    // The limit itself is allowed: a name of exactly kMaxNameBytes bytes passes.
    if (name->size() > dataset::kMaxNameBytes) {
      reportOn("entities", k.line(), tooLong("an entity", *name), {}, "shorten the name of the entity");
      return;
    }
    // The entity is kept even when its body could not be read. Its name stays known to the checks
    // that follow, and unreadFields tells them not to judge its fields.
    out.Entities.push_back(entity(*name, "entities." + *name, item));
  });
}

// The keys may stand in any order, so consistency and primary_key can come before fields. They are
// only collected in the loop and are checked against the finished entity after it.
recipe::Entity Reader::entity(std::string_view name, const std::string& path, const Value& v) {
  recipe::Entity out;
  out.Name = std::string(name);
  if (!mapping(path, v)) {
    // Returning at once also skips the checks on rules and keys, which would otherwise judge an
    // entity whose fields nobody has seen.
    unreadFields.insert(out.Name);
    return out;
  }
  bool sawFields = false;
  // Runs parallel to out.Consistency: the path at an index belongs to the rule at that index,
  // which lets checkRules report a rule at the place it was written.
  std::vector<std::string> rulePaths;
  v.eachPair([&](const Value& k, const Value& item) {
    // The this-> is needed: the new variable key already hides the member function of the same
    // name in its own initializer.
    const auto key = this->key(path, k);
    if (!key) return;
    const std::string at = path + "." + *key;
    if (*key == "count") {
      out.HasCount = true;
      out.Count = count(at, item);
    } else if (*key == "fields") {
      // Set before the section is read, so an empty or unreadable fields section gets its own
      // problem and not also the one for a missing section.
      sawFields = true;
      fields(at, item, out);
    } else if (*key == "belongs_to") {
      out.Parents = parents(at, item);
    } else if (*key == "consistency") {
      out.Consistency = consistency(at, item, rulePaths);
    } else if (*key == "primary_key") {
      out.PrimaryKey = listOrOne(at, item);
    } else {
      report(at, "an entity has no such key", shared::Joined(kEntityKeys),
             shared::MeantOr(*key, kEntityKeys, kNoSuchKeyHint));
    }
  });
  if (!sawFields) {
    report(path + ".fields", "the entity declares no fields", {}, "an entity without fields produces empty records");
  }
  checkRules(out, rulePaths);
  checkPrimaryKey(out, path);
  return out;
}

// The caller must have set out.Name already, as that is the name recorded in unreadFields when the
// section is no mapping.
void Reader::fields(const std::string& path, const Value& v, recipe::Entity& out) {
  if (!mapping(path, v)) {
    unreadFields.insert(out.Name);
    return;
  }
  if (v.size() == 0) {
    report(path, "the entity declares no fields", {}, "an entity without fields produces empty records");
    return;
  }
  out.Fields.reserve(out.Fields.size() + v.size());
  v.eachPair([&](const Value& k, const Value& item) {
    const auto name = key(path, k);
    if (!name) return;
    if (name->empty()) {
      reportOn(path, k.line(),
               "a field has an empty name, and its column needs one: a database refuses an empty name, and the "
               "CSV header would hold an empty cell",
               {}, "give the field a name");
      return;
    }
    if (name->size() > dataset::kMaxNameBytes) {
      reportOn(path, k.line(), tooLong("a field", *name), {}, "shorten the name of the field");
      return;
    }
    // The path grows by one step at each level: for an entity person and a field email it is
    // entities.person.fields.email. Decoding::ReadBy builds the same form again to find the notes
    // on settings, so the two have to change together.
    out.Fields.push_back(field(*name, path + "." + *name, item));
  });
}

recipe::Field Reader::field(std::string_view name, const std::string& path, const Value& v) {
  recipe::Field out;
  out.Name = std::string(name);
  // The field is returned with its name alone, and fields() still adds it, so the entity keeps a
  // field of that name.
  if (!mapping(path, v)) return out;
  // The type first, wherever it stands, since how the listed values are read depends on it.
  v.eachPair([&](const Value& k, const Value& item) {
    // This first pass reports nothing. A type that is not text is left for the second pass, which
    // reads the key again through fieldKey and reports it once.
    if (k.is() == Value::kind::kText && k.text() == "type" && item.is() == Value::kind::kText) {
      out.Type = recipe::ReadType(item.text());
    }
  });
  v.eachPair([&](const Value& k, const Value& item) {
    const auto key = this->key(path, k);
    if (!key) return;
    fieldKey(path, *key, item, out);
  });
  // Runs after both passes, since it judges keys against one another and needs the whole field.
  checkField(out, path);
  return out;
}

// The branches here and kFieldKeys have to name the same keys. A key that has no branch is taken
// for a setting of the generator, and one missing from the list is never suggested for a
// misspelling.
void Reader::fieldKey(const std::string& path, std::string_view key, const Value& v, recipe::Field& out) {
  const std::string at = path + "." + std::string(key);
  if (key == "type") {
    out.Type = recipe::ReadType(text(at, v).value_or(""));
  } else if (key == "generator") {
    out.Generator = text(at, v).value_or("");
  } else if (key == "expression") {
    out.Expression = text(at, v).value_or("");
  } else if (key == "unique") {
    out.Unique = flag(at, v);
  } else if (key == "required") {
    out.Required = flag(at, v);
  } else if (key == "values") {
    // Relies on the first pass in field(), which has set the type even when values is written
    // above type.
    out.Values = valueList(at, v, out.Type.Kind == recipe::FieldType::kInteger);
  } else if (key == "min_value") {
    out.MinValue = bound(at, v);
  } else if (key == "max_value") {
    out.MaxValue = bound(at, v);
  } else if (key == "max_length") {
    const auto n = maxLength(at, v);
    // A length that was refused looks the same as none: the flag is false and MaxLength is 0.
    // Whoever uses the number has to ask the flag first.
    out.HasMaxLength = n.has_value();
    out.MaxLength = n.value_or(0);
  } else if (key == "counted_in") {
    out.LengthUnit = oneOf(at, v, kLengthUnits).value_or("");
  } else if (key == "empty") {
    const auto s = share(at, v);
    // The flag tells a share of 0 that was written from a share that was not given, since
    // EmptyShare is 0 in both cases.
    out.HasEmptyShare = s.has_value();
    out.EmptyShare = s.value_or(0);
  } else {
    // A misspelled key also ends up here: \"uniqe: true\" becomes a setting uniqe with the text
    // true. The note keeps that visible until ReadBy asks the generator; it drops the note if the
    // setting is taken and gives the reason if it is not.
    out.Parameters.push_back(recipe::Parameter{std::string(key), SettingText(v)});
    note(at, "the setting " + std::string(key),
         "nothing asked the generator whether it takes this setting. A misspelling of " + shared::Joined(kFieldKeys) +
             " also lands here");
  }
}

// A rule and its path are added together or not at all, which keeps out and paths in step. The
// path holds the index in the document: if entry 0 is refused and entry 1 is good, the first rule
// has the path ending in [1].
std::vector<recipe::Rule> Reader::consistency(const std::string& path, const Value& v, std::vector<std::string>& paths) {
  std::vector<recipe::Rule> out;
  if (!sequence(path, v)) return out;
  v.eachEntry([&](std::size_t i, const Value& entry) {
    const std::string at = path + "[" + std::to_string(i) + "]";
    if (!mapping(at, entry)) return;
    if (entry.size() != 1) {
      report(at, "a rule has to be one line saying which field follows which", {},
             "write one rule per line, such as pesel matches: [birth_date, gender]");
      return;
    }
    // The size check above guarantees exactly one pair, so the loop below fills both of these
    // once.
    Value k;
    Value item;
    entry.eachPair([&](const Value& a, const Value& b) {
      k = a;
      item = b;
    });
    const auto name = key(at, k);
    if (!name) return;
    std::vector<std::string_view> words;
    // Splits the key at runs of white space. For \"pesel matches\" the first word runs from 0 to 5
    // and the second from 6 to 13; no white space follows it, so min turns the failed search into
    // the end of the text. White space at the end finds no further start and stops the loop.
    for (std::size_t p = 0; p < name->size();) {
      const std::size_t start = name->find_first_not_of(" \t\r\n\f\v", p);
      if (start == std::string::npos) break;
      const std::size_t stop = std::min(name->size(), name->find_first_of(" \t\r\n\f\v", start));
      // The words are views into name, so they hold only within this call. The field name is
      // copied before it goes into a rule.
      words.emplace_back(std::string_view(*name).substr(start, stop - start));
      p = stop;
    }
    const std::vector<std::string> ways = {std::string(recipe::String(recipe::RuleKind::kMatches)),
                                           std::string(recipe::String(recipe::RuleKind::kDerivedFrom))};
    // One word, such as \"pesel\", lacks the way; three words leave it unclear which is the field.
    // Both are refused before words[0] and words[1] are used.
    if (words.size() != 2) {
      report(at, "a rule needs a field and a way it follows the others", shared::Joined(ways),
             "write it as pesel matches: [birth_date, gender]");
      return;
    }
    const auto kind = recipe::ParseRuleKind(words[1]);
    if (!kind) {
      report(at, "there is no such way of following a field", shared::Joined(ways),
             shared::MeantOr(words[1], ways, ""));
      return;
    }
    // Remembers how many problems there were, to tell a list that is empty from one that was
    // refused. If the count went from 3 to 4, listOrOne has already said why; if it is still 3,
    // the rule is reported below.
    const std::size_t before = problems.size();
    std::vector<std::string> with = listOrOne(at, item);
    const std::string fieldName(words[0]);
    if (with.empty()) {
      if (problems.size() == before) {
        report(at, "the rule does not say what " + fieldName + " has to agree with", "at least one field name",
               "write it as " + fieldName + " matches: [birth_date, gender], or remove the rule");
      }
      return;
    }
    // The comparison is by exact text, and one mention of the field itself refuses the whole rule,
    // even when other fields are listed beside it.
    if (std::find(with.begin(), with.end(), fieldName) != with.end()) {
      report(at, "the rule says " + fieldName + " has to agree with itself", "the names of other fields",
             "name the field it really follows, or remove the rule");
      return;
    }
    out.push_back(recipe::Rule{fieldName, *kind, std::move(with)});
    paths.push_back(at);
  });
  return out;
}

std::vector<recipe::Parent> Reader::parents(const std::string& path, const Value& v) {
  std::vector<recipe::Parent> out;
  if (!mapping(path, v)) return out;
  v.eachPair([&](const Value& k, const Value& item) {
    const auto name = key(path, k);
    if (!name) return;
    const std::string at = path + "." + *name;
    const auto range = text(at, item);
    if (!range) return;
    // A text that is no range leaves both numbers at 0, yet the parent is still added, so the
    // entity keeps the link it names. Only a value that is not text at all drops the parent.
    recipe::Parent parent{*name, 0, 0};
    if (const auto s = ParseSpan(*range)) {
      parent.Min = s->low;
      parent.Max = s->high;
      // Equal ends are allowed: 3-3 means exactly three children for each parent.
      if (s->high < s->low) report(at, "the range runs backwards", {}, "write the smaller number first");
    } else {
      report(at, "the number of children per parent is not a range", "a range such as 0-5",
             "write how many children one parent has, such as 0-5");
    }
    out.push_back(std::move(parent));
  });
  return out;
}

recipe::Policy Reader::policy(const Value& v) {
  recipe::Policy out;
  if (!mapping("policy", v)) return out;
  v.eachPair([&](const Value& k, const Value& item) {
    const auto key = this->key("policy", k);
    if (!key) return;
    const std::string at = "policy." + *key;
    if (*key == "rows") {
      out.Rows = text(at, item).value_or("");
    } else if (*key == "layers") {
      out.Layers = listOrOne(at, item);
    } else if (*key == "exclude_fields") {
      out.ExcludeFields = listOrOne(at, item);
    } else if (*key == "per_row") {
      if (const auto word = oneOf(at, item, recipe::PerRowChoices())) {
        out.PerRow = recipe::ParsePerRow(*word).value_or(recipe::PerRow::kExactlyOne);
      }
    } else if (*key == "only_when") {
      out.OnlyWhen = text(at, item).value_or("");
      // A blank condition asks for nothing and passes. Any other is refused rather than ignored,
      // because ignoring it would widen the damage to every row.
      if (!shared::BlankASCII(out.OnlyWhen)) {
        report(at,
               "this build does not evaluate conditions yet, so it cannot damage only the rows that meet one, and "
               "damaging every row instead would do more than the recipe asks",
               {}, "remove only_when, and leave columns alone with exclude_fields");
      }
    } else {
      report(at, "the policy section has no such key", shared::Joined(kPolicyKeys),
             shared::MeantOr(*key, kPolicyKeys, kNoSuchKeyHint));
    }
  });
  // Tested after the loop so that a missing layers key and an empty list get the same answer. A
  // recipe with no policy section never comes here, as policy() is called only for that key.
  if (out.Layers.empty()) {
    report("policy.layers", "the policy names no layers, so it orders no damage",
           "one or more of " + shared::Joined(catalog::AskableLayers()),
           "name the lines of defence to attack, or remove the policy section");
  }
  return out;
}

recipe::Output Reader::output(const Value& v) {
  recipe::Output out;
  bool namesDialect = false;  // the key is there, whether or not its value could be read
  if (!mapping("output", v)) return out;
  v.eachPair([&](const Value& k, const Value& item) {
    const auto key = this->key("output", k);
    if (!key) return;
    const std::string at = "output." + *key;
    if (*key == "dir") {
      out.Dir = text(at, item).value_or("");
    } else if (*key == "format") {
      // A word that oneOf refuses leaves Format as it was, so the sql check at the end does not
      // judge a form that could not be read.
      if (const auto word = oneOf(at, item, dataset::Forms())) out.Format = dataset::ParseForm(*word);
    } else if (*key == "dialect") {
      namesDialect = true;
      if (const auto word = oneOf(at, item, dataset::Dialects())) out.Dialect = dataset::ParseDialect(*word);
    } else if (*key == "create_tables") {
      out.CreateTables = flag(at, item);
    } else if (*key == "file_per_entity") {
      // Keeps apart a false that was written and a line that was left out, which FilePerEntity
      // alone could not show.
      out.FilePerEntityGiven = true;
      out.FilePerEntity = flag(at, item);
    } else if (*key == "encoding") {
      out.Encoding = text(at, item).value_or("");
      // An empty text is taken as leaving the line out and is not reported. The text is stored
      // before it is judged, so a refused encoding stays in the result beside its problem.
      if (!out.Encoding.empty() && !dataset::UsableEncoding(out.Encoding)) {
        report(at, "this build writes UTF-8 and the recipe asks for " + provider::Quote(out.Encoding), "utf-8",
               "leave the line out for UTF-8");
      }
    } else if (*key == "delimiter") {
      out.Delimiter = text(at, item).value_or("");
      // Here too an empty text passes as no choice, and only a delimiter that was really given is
      // judged.
      if (!out.Delimiter.empty() && !dataset::UsableSeparator(out.Delimiter)) {
        report(at,
               "the delimiter has to be one character other than a quote or a line end, and the recipe gives " +
                   provider::Quote(out.Delimiter),
               "one character other than a quote or a line end, such as a comma, a semicolon or a tab",
               "leave the line out for a comma");
      }
    } else {
      report(at, "the output section has no such key", shared::Joined(kOutputKeys),
             shared::MeantOr(*key, kOutputKeys, kNoSuchKeyHint));
    }
  });
  // A dialect the reader refused is told at its own line: the recipe does name one.
  if (out.Format == dataset::Form::kSQL && !out.Dialect && !namesDialect) {
    // This needs both keys, which may stand in either order, so it waits for the end of the loop.
    // With format sql and a misspelled dialect, Dialect is empty but namesDialect is true, and
    // only the misspelling is reported.
    report("output.format", "the sql form writes statements for one database, and the recipe does not say which",
           shared::Joined(dataset::Dialects()), "add dialect: under output, naming the database the file will be loaded into");
  }
  return out;
}

}  // namespace rvane::recipeyaml
