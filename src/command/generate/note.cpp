/*
 * Builds the record a run leaves beside its data, and applies the flags that replace recipe
 * settings. Replace changes the recipe in place and returns what it changed. NoteOf then combines
 * that list with the changed recipe and the plan into a RunNote, which Encode turns into indented
 * JSON. UnreadSettings yields notes on output settings the chosen form ignores, and NotDone puts
 * such plan notes ahead of the recipe's unchecked items. The recipe has to be in its final state
 * before NoteOf, which reads the seed, locale and tag straight from it.
 */
#include "command/generate/note.h"

#include <array>
#include <string_view>
#include <utility>

#include "command/generate/form.h"
#include "shared/text.h"
#include "version/version.h"

namespace rvane::command::generate {

const std::string_view kSyntheticSentence =
    "Every value this tool produces is synthetic and is generated for testing. Names, addresses, "
    "identifiers and account numbers do not describe anybody. Where a value resembles a real "
    "person, company or institution, that is a coincidence of arithmetic rather than a record of "
    "anything, and it must not be treated as one.";

// True when a manifest form was chosen but the recipe's policy asks for nothing, so the choice has
// no effect.
bool Settings::FormUnused(const recipe::Recipe& recipe) const {
  return Manifest.has_value() && !recipe.Policy.Asks();
}

// An empty output.dir leaves Into at the default that Settings gives it.
Settings SettingsFor(const recipe::Recipe& recipe) {
  Settings settings;
  if (!recipe.Output.Dir.empty()) settings.Into = recipe.Output.Dir;
  return settings;
}

namespace {

// The recipe settings a flag can replace, each by its key path, read from the path once.
enum class Replaceable { kSeed, kDir, kFormat, kDialect };
// Indexed by Replaceable, so both must keep the same order: kFormat is 2 and picks
// "output.format". Replaced searches the same array the other way, from path to enumerator, so a
// swapped pair would both misname overrides and match problems to the wrong flag.
constexpr std::array<std::string_view, 4> kReplaceable{"seed", "output.dir", "output.format", "output.dialect"};

std::string keyPath(Replaceable setting) { return std::string(kReplaceable[static_cast<std::size_t>(setting)]); }


// The word a setting of the recipe is written as; empty when it names none.
template <typename Enum>
std::string named(const std::optional<Enum>& value) {
  return value ? std::string(dataset::Text(*value)) : std::string();
}

}  // namespace

Override MoveDir(recipe::Recipe& recipe, std::string dir) {
  // The entry is built first, while the recipe still holds its old directory and dir has not been
  // moved from.
  Override o{keyPath(Replaceable::kDir), recipe.Output.Dir, dir};
  recipe.Output.Dir = std::move(dir);
  return o;
}

// Each entry is recorded before its setting changes, so it keeps the recipe's own value. A refused
// format or dialect returns only the error: replacements made before it stay in the recipe and
// their entries are lost, so the recipe is not to be used after a failure.
fault::Result<std::vector<Override>> Replace(recipe::Recipe& recipe, const Replacements& given) {
  std::vector<Override> done;
  if (given.Seed) {
    // When the recipe gave no seed, the old value is recorded as empty, whatever Seed holds at
    // that point.
    done.push_back({keyPath(Replaceable::kSeed), recipe.SeedGiven ? recipe.Seed : std::string(), *given.Seed});
    recipe.Seed = *given.Seed;
  }
  if (given.Dir) done.push_back(MoveDir(recipe, *given.Dir));
  if (given.Format) {
    done.push_back({keyPath(Replaceable::kFormat), named(recipe.Output.Format), *given.Format});
    auto form = FormGiven(*given.Format);
    if (!form.ok()) return std::move(form).error();
    recipe.Output.Format = form.value();
  }
  if (given.Dialect) {
    done.push_back({keyPath(Replaceable::kDialect), named(recipe.Output.Dialect), *given.Dialect});
    // Runs after the format step because it is handed the whole output section, which by then
    // carries the form set by the flag.
    if (fault::Status dialect = DialectGiven(recipe.Output, *given.Dialect); !dialect.ok()) return dialect.error();
  }
  return done;
}

// Tells whether a flag supplies the setting a problem is about. The problem's path must be one of
// the replaceable ones; a problem at "output.delimiter", say, matches none and is never answered
// by a flag.
bool Replaced(const recipe::Problem& problem, const recipe::Recipe& read, const Replacements& given) {
  const std::optional<Replaceable> setting = shared::ValueOfWord<Replaceable>(kReplaceable, problem.Where);
  if (!setting) return false;
  switch (*setting) {
    case Replaceable::kSeed:
      return given.Seed.has_value();
    case Replaceable::kDir:
      return given.Dir.has_value();
    case Replaceable::kDialect:
      return given.Dialect.has_value();
    case Replaceable::kFormat:
      // A form that was read, and still has a problem here, is sql without a dialect.
      return given.Format || (given.Dialect && read.Output.Format == dataset::Form::kSQL);
  }
  return false;  // not reached: every enumerator is answered above
}

std::vector<NoteTable> Tables(const rvane::generate::Plan& plan) {
  std::vector<NoteTable> tables;
  tables.reserve(plan.Entities.size());
  for (const dataset::Table& t : plan.Entities) tables.push_back({t.Entity, t.Rows, t.Columns, t.Parent});
  return tables;
}

// Plan notes come first and keep their order. An unchecked item joins its two texts, so What "a"
// and Reason "b" become "a - b".
std::vector<NoteEntry> NotDone(const rvane::generate::Plan& plan, const std::vector<recipe::Unchecked>& unchecked) {
  std::vector<NoteEntry> entries;
  entries.reserve(plan.Notes.size() + unchecked.size());
  for (const rvane::generate::Note& n : plan.Notes) entries.push_back({n.Where, n.What});
  for (const recipe::Unchecked& u : unchecked) entries.push_back({u.Where, u.What + " - " + u.Reason});
  return entries;
}

void WriteTables(json::Writer& out, const std::vector<NoteTable>& tables) {
  out.Key("tables");
  out.BeginArray();
  for (const NoteTable& t : tables) {
    out.BeginObject();
    out.Key("entity");
    out.String(t.Entity);
    out.Key("rows");
    out.Int(t.Rows);
    out.Key("columns");
    out.BeginArray();
    for (const std::string& c : t.Columns) out.String(c);
    out.EndArray();
    // A table without a parent has no "parent" key at all, rather than an empty one.
    if (!t.Parent.empty()) {
      out.Key("parent");
      out.String(t.Parent);
    }
    out.EndObject();
  }
  out.EndArray();
}

void WriteNotDone(json::Writer& out, const std::vector<NoteEntry>& entries) {
  out.Key("not_done");
  out.BeginArray();
  for (const NoteEntry& e : entries) {
    out.BeginObject();
    out.Key("where");
    out.String(e.Where);
    out.Key("what");
    out.String(e.What);
    out.EndObject();
  }
  out.EndArray();
}

// With no overrides the key is still written, holding an empty array.
void WriteOverrides(json::Writer& out, const std::vector<Override>& overrides) {
  out.Key("overrides");
  out.BeginArray();
  for (const Override& o : overrides) {
    out.BeginObject();
    out.Key("setting");
    out.String(o.Setting);
    out.Key("from_recipe");
    out.String(o.FromRecipe);
    out.Key("from_flag");
    out.String(o.FromFlag);
    out.EndObject();
  }
  out.EndArray();
}

// The seed noted is the one in force: if a flag turned "dry" into "other", Seed is "other" and
// "dry" survives only in the overrides entry.
RunNote NoteOf(const recipe::Recipe& recipe, const rvane::generate::Plan& plan, const std::vector<Override>& overrides) {
  const version::Set v = version::Current();
  RunNote note;
  note.Tool = v.Tool;
  note.Catalog = v.Catalog;
  note.Manifest = v.Manifest;
  note.RecipeVersion = v.Recipe;
  note.Seed = recipe.Seed;
  note.Locale = recipe.Locale;
  note.Tag = recipe.Tag;
  note.Tables = Tables(plan);
  note.NotDone = NotDone(plan, recipe.Unchecked);
  note.Overrides = overrides;
  note.SyntheticData = kSyntheticSentence;
  return note;
}

fault::Result<std::string> Encode(const RunNote& note) {
  json::StringSink sink;
  json::Writer out(sink, json::Style{"  "});
  out.BeginObject();
  // Array order is the order of keys in the file. The pointers refer into note, which outlives the
  // loop, so no string is copied.
  const std::pair<std::string_view, const std::string*> heads[] = {
      {"tool_version", &note.Tool},        {"catalog_version", &note.Catalog},
      {"manifest_version", &note.Manifest}, {"recipe_schema_version", &note.RecipeVersion},
      {"seed", &note.Seed},                 {"locale", &note.Locale},
  };
  for (const auto& [name, text] : heads) {
    out.Key(name);
    out.String(*text);
  }
  if (!note.Tag.empty()) {
    out.Key("tag");
    out.String(note.Tag);
  }
  WriteTables(out, note.Tables);
  WriteNotDone(out, note.NotDone);
  WriteOverrides(out, note.Overrides);
  out.Key("synthetic_data");
  out.String(note.SyntheticData);
  out.EndObject();
  // The status of the writing is looked at only here, and the text is taken from the sink only
  // after the flush has succeeded.
  if (const fault::Status& done = out.Flush(); !done.ok()) {
    return fault::Error::Wrap(fault::Kind::kRuntime, done.error(), "cannot write the run note");
  }
  std::string text = sink.Take();
  text += '\n';
  return text;
}

// Notes follow the order of the checks below. A recipe that names no format, with file_per_entity
// false, dialect mysql and create_tables true, is written as csv and gets three notes:
// file_per_entity, dialect, create_tables. With format sql and a sqlite dialect, the last two are
// read and give none.
std::vector<rvane::generate::Note> UnreadSettings(const recipe::Recipe& recipe) {
  const recipe::Output& o = recipe.Output;
  const dataset::Form written = o.WrittenForm();
  const std::string form(dataset::Text(written));
  const bool csv = written == dataset::Form::kCSV;
  const bool sql = written == dataset::Form::kSQL;
  std::vector<rvane::generate::Note> notes;
  // Either way: true is what the csv form does anyway, and says no more than false would.
  if (csv && o.FilePerEntityGiven) {
    notes.push_back({"output.file_per_entity",
                     "the csv form writes one file per table whatever this says, so it changes nothing here. "
                     "The json and sql forms are the ones that read it"});
  }
  if (!csv && !o.Delimiter.empty()) {
    notes.push_back({"output.delimiter", "the " + form +
                                             " form has no delimiter, so it changes nothing here. The csv form is "
                                             "the one that reads it"});
  }
  if (!sql && o.NamesDialect()) {
    notes.push_back({"output.dialect", "the " + form +
                                           " form is not written for a database, so this changes nothing here. "
                                           "The sql form is the one that reads it"});
  }
  if (!sql && o.CreateTables) {
    notes.push_back({"output.create_tables", "the " + form +
                                                 " form creates no tables, so this changes nothing here. The sql "
                                                 "form is the one that reads it"});
  }
  return notes;
}

}  // namespace rvane::command::generate
