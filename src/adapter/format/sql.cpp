/*
 * Checks that a recipe can be written as SQL for its database, then writes its tables as scripts
 * of INSERT statements, with CREATE TABLE where asked. NewSQL runs the checks; after that each
 * table goes through Begin, Write for each row and End, and Finish comes last. With a file per
 * entity End closes the file, otherwise one shared file stays open until Finish. The first failure
 * kept in failed_ is returned by every later step. Parent rows must be written before the rows
 * that point at them, or the reference becomes NULL.
 */
#include "adapter/format/sql.h"

#include <algorithm>
#include <span>
#include <utility>

#include "adapter/format/typing.h"
#include "adapter/json/read.h"
#include "app/generate/prepare.h"
#include "domain/dataset/vocabulary.h"
#include "domain/provider/show.h"
#include "fault/bug.h"
#include "shared/text.h"
#include "shared/utf8.h"

namespace rvane::format {

using fault::Error;
using fault::Kind;

namespace {

// Covers 0x00 to 0x1F, which includes tab and line feed, and 0x7F to 0x9F. A space (0x20) and a
// no-break space (0xA0) are outside both ranges.
bool controlRune(char32_t r) { return r <= 0x1F || (r >= 0x7F && r <= 0x9F); }

// One name as a statement carries it and the database takes it.
fault::Status nameFits(std::string_view name, const std::string& where, const Dialect& d) {
  // Both flags are gathered over the whole name before either is judged, so a name with both
  // faults is reported for its control character, whichever comes first.
  bool control = false;
  bool broken = false;
  for (std::size_t at = 0; at < name.size();) {
    const shared::Decoded c = shared::DecodeAt(name, at);
    if (c.rune == shared::kInvalidRune) {
      broken = true;
    } else if (controlRune(c.rune)) {
      control = true;
    }
    // The loop relies on a width of at least 1, for an invalid byte too; a width of 0 would never
    // end.
    at += c.width;
  }
  if (control) {
    return Error::New(Kind::kConfig, where +
                                        ": the name holds a control character, and a statement "
                                        "could not carry it on one line")
        .DoInstead("rename it without the character");
  }
  // Names are quoted as they are, so bytes that are not UTF-8 would reach the database raw,
  // and each database either refuses them or reads other characters into them.
  if (broken) {
    return Error::New(Kind::kConfig, where +
                                        ": the name is not valid UTF-8, and the database would "
                                        "refuse it or read other characters into it")
        .DoInstead("rename it in UTF-8");
  }
  // A dialect may come without a rule of its own for names, and then any name that got this far is
  // taken. Otherwise its refusal is repeated behind the place of the name in the recipe.
  if (fault::Status taken = d.nameFits ? d.nameFits(name) : fault::Ok(); !taken.ok()) {
    return Error::New(Kind::kConfig, where + ": " + taken.error().Text())
        .DoInstead("shorten or rename it, or write the file for another database");
  }
  return fault::Ok();
}

std::string listed(std::span<const std::string_view> names) {
  std::string out;
  for (const std::string_view name : names) {
    if (!out.empty()) out += ", ";
    out += name;
  }
  return out;
}

Error noEntity(const std::string& entity) {
  return Error::New(Kind::kRuntime, "no entity called " + entity);
}

}  // namespace

// The child table has a single column for its parent, so the parent's key must have exactly one
// field: none is refused first, then more than one. Only the first parent of each child is looked
// at, as in Keys.
fault::Status ParentsHaveOneKey(const recipe::Recipe& rec) {
  for (const recipe::Entity& child : rec.Entities) {
    if (child.Parents.empty()) continue;
    const std::string& name = child.Parents.front().Entity;
    const recipe::Entity* parent = rec.Entity(name);
    // A parent name that the recipe has no entity for passes this check.
    if (parent == nullptr) continue;
    if (parent->PrimaryKey.empty()) {
      return Error::New(Kind::kConfig, "entities." + child.Name + " belongs to " + name +
                                          ", which declares no primary key, and a database has "
                                          "no row numbers for the " +
                                          child.Name + " rows to point at instead")
          .DoInstead("give " + name + " a primary_key of the one field that identifies its rows");
    }
    if (parent->PrimaryKey.size() > 1) {
      return Error::New(Kind::kConfig,
                        "entities." + child.Name + " belongs to " + name +
                            ", whose primary key has " +
                            shared::Decimal(static_cast<std::int64_t>(parent->PrimaryKey.size())) +
                            " fields, and the column of " + child.Name +
                            " that names its parent holds one value")
          .DoInstead("give " + name + " a primary_key of one field");
    }
  }
  return fault::Ok();
}

namespace {

// A database that compares table and column names without regard to letter case would take two
// names that differ only in case for one, and the script would fail half way: refused before
// anything is written.
fault::Status caseApart(const std::vector<std::string_view>& names, const std::string& where, const Dialect& d) {
  if (d.namesApartByCase) return fault::Ok();
  // Each pair is compared once, and the first pair found is the one reported.
  for (std::size_t i = 0; i < names.size(); ++i) {
    for (std::size_t j = i + 1; j < names.size(); ++j) {
      // Equal names do not differ in case and pass here; Orders beside ORDERS is refused.
      if (names[i] == names[j] || !json::EqualFold(names[i], names[j])) continue;
      return Error::New(Kind::kConfig, where + ": " + provider::Quote(names[i]) + " and " +
                                          provider::Quote(names[j]) + " differ only in letter case, and " +
                                          d.name + " takes them for one name")
          .DoInstead("give them names that differ in more than letter case");
    }
  }
  return fault::Ok();
}

}  // namespace

// Goes from the outside in: entity names against each other, then for each entity its own name,
// its field names, and last its columns against each other. The first refusal ends the check.
fault::Status NamesFit(const recipe::Recipe& rec, const Dialect& d) {
  std::vector<std::string_view> entityNames;
  for (const recipe::Entity& entity : rec.Entities) entityNames.push_back(entity.Name);
  if (fault::Status s = caseApart(entityNames, "entities", d); !s.ok()) return s;
  for (const recipe::Entity& entity : rec.Entities) {
    const std::string where = "entities." + entity.Name;
    if (fault::Status s = nameFits(entity.Name, where, d); !s.ok()) return s;
    const std::string fields = where + ".fields";
    for (const recipe::Field& field : entity.Fields) {
      if (fault::Status s = nameFits(field.Name, fields + "." + field.Name, d); !s.ok()) return s;
    }
    std::vector<std::string_view> columnNames;
    for (const recipe::Field& field : entity.Fields) columnNames.push_back(field.Name);
    // The parent's name is compared along with the fields, so a field Customers in a child of
    // customers is refused where case does not count.
    if (!entity.Parents.empty()) columnNames.push_back(entity.Parents.front().Entity);
    if (fault::Status s = caseApart(columnNames, fields, d); !s.ok()) return s;
  }
  return fault::Ok();
}

namespace {

// Cuts spaces only, not tabs or line ends: "ab  " gives "ab", and a text of nothing but spaces
// gives the empty text.
std::string_view withoutTrailingSpaces(std::string_view text) {
  const std::size_t end = text.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1);
}

}  // namespace

// An empty padding means the dialect needs no such check; otherwise it is the wording the message
// uses for who treats padded texts as equal. Only fields with listed values are looked at, as only
// their texts can be compared here.
fault::Status KeysApartWhenPadded(const recipe::Recipe& rec, const Dialect& d) {
  if (d.padding.empty()) return fault::Ok();
  for (const recipe::Entity& entity : rec.Entities) {
    for (const recipe::Field& field : entity.Fields) {
      // Each field of a key is judged alone, even when the key has several fields.
      const bool inKey = std::find(entity.PrimaryKey.begin(), entity.PrimaryKey.end(),
                                   field.Name) != entity.PrimaryKey.end();
      if (!(inKey || field.Unique) || !field.Values) continue;
      std::map<std::string_view, std::string_view, std::less<>> seen;  // padded to listed
      for (const std::string& value : *field.Values) {
        // The map keeps the first listed value for each trimmed text. With "a" and then "a ", both
        // trim to "a", the second finds the first and differs from it, so it is refused. An exact
        // repeat of "a" is let through, because padding has no part in it.
        const auto [found, fresh] = seen.emplace(withoutTrailingSpaces(value), value);
        if (fresh || found->second == value) continue;
        return Error::New(Kind::kConfig,
                          "entities." + entity.Name + ".fields." + field.Name + ": the values " +
                              provider::Quote(found->second) + " and " + provider::Quote(value) +
                              " differ only in trailing spaces, and to " + d.padding +
                              " such texts are equal, so two rows could hold one key")
            .DoInstead("take the trailing spaces out of the listed values, or write the file for "
                       "another database");
      }
    }
  }
  return fault::Ok();
}

// Looks at listed values alone, and only for a dialect whose texts cannot hold a zero byte.
fault::Status ValuesHeld(const recipe::Recipe& rec, const Dialect& d) {
  if (d.textHoldsZero) return fault::Ok();
  for (const recipe::Entity& entity : rec.Entities) {
    for (const recipe::Field& field : entity.Fields) {
      if (!field.Values) continue;
      for (const std::string& value : *field.Values) {
        if (value.find('\0') == std::string::npos) continue;
        return Error::Wrap(Kind::kConfig,
                           Error::Plain("the listed value " + provider::Quote(value) + " holds a zero byte, which a " +
                                        "text of " + d.called + " cannot hold, so the script would load another " +
                                        "value in its place than the other forms write"),
                           "entities." + entity.Name + ".fields." + field.Name + ".values")
            .DoInstead("take the zero byte out of the value, or write the file for another database");
      }
    }
  }
  return fault::Ok();
}

// Passes a recipe of any other form without looking further. The dialect has to be present before
// DialectOf reads it, and the checks then run in a fixed order, so a recipe with several faults is
// refused for the first one met.
fault::Status SQLFits(const recipe::Recipe& rec, const generate::Values* values) {
  if (rec.Output.WrittenForm() != dataset::Form::kSQL) return fault::Ok();
  if (!rec.Output.Dialect) {
    return Error::New(Kind::kConfig, "the sql form writes for one of " +
                                        listed(dataset::Dialects()) + ", and the recipe names none")
        .DoInstead("set output.dialect to the database the file will be loaded into");
  }
  const Dialect d = DialectOf(*rec.Output.Dialect);
  if (fault::Status s = ParentsHaveOneKey(rec); !s.ok()) return s;
  if (fault::Status s = NamesFit(rec, d); !s.ok()) return s;
  if (fault::Status s = KeysApartWhenPadded(rec, d); !s.ok()) return s;
  if (fault::Status s = ValuesHeld(rec, d); !s.ok()) return s;
  return TablesFit(rec, values, d);
}

SQL::SQL(Files& files, const recipe::Recipe& rec, Dialect d, const generate::Values* values)
    : files_(files), rec_(rec), dialect_(std::move(d)), values_(values), keys_(rec) {}

SQL::~SQL() = default;

// Keeps the error as well as returning it, so that Begin, Write, End and Finish give it again
// instead of adding to a script that already failed.
fault::Status SQL::fail(Error error) {
  failed_ = std::move(error);
  return failed_;
}

// Chooses between two places for CREATE TABLE. When this is true, open writes the tables ahead of
// the transaction, since a commit at each of them would end it early; when tables are wanted and
// this is false, Begin writes each one inside the transaction, just before its rows.
bool SQL::createsFirst() const { return rec_.Output.CreateTables && dialect_.ddlCommits; }

std::string SQL::createOf(const recipe::Entity& entity,
                          const std::vector<std::string>& columns) const {
  // NewSQL refuses table creation without a value source, so getting here without one is a mistake
  // in the program and not in the recipe.
  if (values_ == nullptr) throw fault::Bug("SQL: asked to create tables without a value source");
  return Create(ShapeOfTable(rec_, entity, columns, *values_), dialect_);
}

// Starts a script: the opening statements, the tables in created, then the start of the
// transaction. The result is a plain pointer; own_ or shared_ owns the script, depending on
// whether each entity has its own file.
fault::Result<Statements*> SQL::open(const std::string& name,
                                     std::span<const recipe::Entity* const> created) {
  fault::Result<WriteCloser*> file = files_.Create(name);
  if (!file.ok()) return std::move(file).error();
  auto into = std::make_unique<Statements>(**file);
  const auto statement = [&](std::string_view text) {
    into->to.Put(text);
    into->to.Put('\n');
    into->to.Put(dialect_.after);
  };
  for (const std::string& opening : dialect_.opening) statement(opening);
  // A database that commits at every CREATE TABLE gets all the file's tables before its
  // transaction, each followed by an empty line.
  for (const recipe::Entity* entity : created) {
    // No planned table is at hand here, so the columns are the entity's full list of fields, while
    // Begin passes the planned columns.
    into->to.Put(createOf(*entity, entity->FieldNames()));
    into->to.Put('\n');
  }
  statement(dialect_.begin);
  // Taken before the move below, which leaves into empty.
  Statements* made = into.get();
  (rec_.Output.FilePerEntity ? own_ : shared_) = std::move(into);
  return made;
}

fault::Status SQL::close(Statements& script) {
  script.to.Put(dialect_.commit);
  script.to.Put('\n');
  script.to.Put(dialect_.after);
  // The namespace is spelled out because a plain Finish would find the member SQL::Finish.
  return format::Finish(script.to, script.file);
}

// The order matters only when the tables are created first, as open writes them just as they are
// listed; otherwise the list is empty.
fault::Result<Statements*> SQL::openShared() {
  if (!createsFirst()) return open("dataset.sql", {});
  fault::Result<std::vector<const recipe::Entity*>> order = generate::InDependencyOrder(rec_);
  if (!order.ok()) return std::move(order).error();
  return open("dataset.sql", *order);
}

fault::Result<Statements*> SQL::fileFor(const dataset::Table& planned,
                                        const recipe::Entity& entity) {
  if (rec_.Output.FilePerEntity) {
    // The array lives until open has returned, which is as long as the span over it is needed.
    const recipe::Entity* const created[] = {&entity};
    return open(planned.Entity + ".sql",
                createsFirst() ? std::span<const recipe::Entity* const>(created)
                               : std::span<const recipe::Entity* const>());
  }
  if (!shared_) return openShared();
  // An empty line separates tables only when the last one wrote something. After a table with
  // rows, one without any and a third, the second brings the line and the third adds none, because
  // the count was set back to 0 in between.
  if (shared_->written != 0) shared_->to.Put('\n');
  shared_->written = 0;
  return shared_.get();
}

// Everything that can be refused comes before current_ and inTable_ are set, so a failed Begin
// leaves no table open.
fault::Status SQL::Begin(const dataset::Table& planned) {
  if (!failed_.ok()) return failed_;
  if (inTable_) throw fault::Bug("SQL: Begin of " + planned.Entity + " before End");
  const recipe::Entity* entity = rec_.Entity(planned.Entity);
  if (entity == nullptr) return fail(noEntity(planned.Entity));
  fault::Result<std::string> column = ParentColumn(*entity, planned);
  if (!column.ok()) return fail(std::move(column).error());
  fault::Result<Statements*> into = fileFor(planned, *entity);
  if (!into.ok()) return fail(std::move(into).error());

  sqlTable table;
  table.entity = entity;
  table.name = planned.Entity;
  table.columns = planned.Columns.size();
  table.column = std::move(column).value();
  table.into = *into;
  // The part of the statement that is the same for every row is built once. Columns id and name
  // with a parent column customers give INSERT INTO orders (id, name, customers) VALUES ( with
  // each name quoted by the dialect.
  table.insert = "INSERT INTO " + dialect_.quote(planned.Entity) + " (";
  for (std::size_t i = 0; i < planned.Columns.size(); ++i) {
    if (i != 0) table.insert += ", ";
    table.insert += dialect_.quote(planned.Columns[i]);
  }
  if (!table.column.empty()) {
    // The comma is needed only after another column; a table may have nothing but its parent
    // column. Write makes the same choice for the values, and the two must agree.
    if (!planned.Columns.empty()) table.insert += ", ";
    table.insert += dialect_.quote(table.column);
    table.reference = keys_.referencing(planned.Parent);
    table.parentRows = &counted_[planned.Parent];
  }
  table.insert += ") VALUES (";
  table.rows = keys_.recording(*entity, planned);
  // parentRows may already point into counted_ when this adds an entry, so the container has to
  // keep its entries in place.
  table.ownRows = &counted_[planned.Entity];
  current_ = std::move(table);
  inTable_ = true;

  if (rec_.Output.CreateTables && !createsFirst()) {
    current_.into->to.Put(createOf(*entity, planned.Columns));
    // Counted like a row, so that a table created but left without rows is still set apart from
    // the next one.
    ++current_.into->written;
  }
  return fault::Ok();
}

fault::Status SQL::Write(const dataset::Record& record) {
  if (!failed_.ok()) return failed_;
  if (!inTable_) throw fault::Bug("SQL: Write outside a table");
  sqlTable& table = current_;
  // The whole statement is formed before the row's key is recorded: a refused key leaves
  // nothing half-written, and a table that were its own parent cannot move the reference's
  // text under it.
  statement_.assign(table.insert);
  for (std::size_t i = 0; i < table.columns; ++i) {
    if (i != 0) statement_ += ", ";
    if (record.AbsentAt(i)) {
      statement_ += "NULL";
    } else {
      // A record shorter than its table holds empty texts in the columns it does not reach,
      // as in every other form.
      AppendLiteral(statement_, dialect_,
                    i < record.Values.size() ? std::string_view(record.Values[i]) : std::string_view());
    }
  }
  if (!table.column.empty()) {
    if (table.columns != 0) statement_ += ", ";
    // A parent row not written yet gives NULL. With two parent rows written, 0 and 1 are named,
    // while 2 and -1 are not. The test is needed because the reference would give an empty text
    // there, which would be written as a value. The count is read through a pointer, so it is
    // current at each row.
    if (record.Parent < 0 || record.Parent >= *table.parentRows) {
      statement_ += "NULL";
    } else {
      AppendLiteral(statement_, dialect_, table.reference.of(record.Parent));
    }
  }
  statement_ += ");\n";
  statement_ += dialect_.after;
  if (fault::Status kept = keys_.record(table.rows, record.Values); !kept.ok()) {
    return fail(std::move(kept).error());
  }
  // Raised only once the key has been accepted, so that child rows never count a refused row as
  // written.
  ++*table.ownRows;
  table.into->to.Put(statement_);
  ++table.into->written;
  return fault::Ok();
}

fault::Status SQL::End(const dataset::Table& planned) {
  if (!failed_.ok()) return failed_;
  if (!inTable_) throw fault::Bug("SQL: End of " + planned.Entity + " outside a table");
  // The table is over before its file is closed, so the state is clean even when closing fails.
  inTable_ = false;
  current_ = sqlTable{};
  if (!rec_.Output.FilePerEntity) return fault::Ok();
  // Moved out of the member so that the script is released on return, whether or not closing it
  // succeeds.
  std::unique_ptr<Statements> own = std::move(own_);
  if (fault::Status finished = close(*own); !finished.ok()) {
    return fail(std::move(finished).error());
  }
  return fault::Ok();
}

fault::Status SQL::Finish() {
  if (!failed_.ok()) return failed_;
  // Each End has already closed its own file, and a recipe with no tables then yields no file at
  // all.
  if (rec_.Output.FilePerEntity) return fault::Ok();
  if (!shared_) {
    // A dataset without tables still gives a script: its opening statements.
    fault::Result<Statements*> opened = openShared();
    if (!opened.ok()) return fail(std::move(opened).error());
  }
  if (fault::Status finished = close(*shared_); !finished.ok()) {
    return fail(std::move(finished).error());
  }
  return fault::Ok();
}

// The only checks on the recipe happen here, before the writer exists and before any file is
// created, so a refusal leaves nothing behind.
fault::Result<std::unique_ptr<SQL>> NewSQL(Files& files, const recipe::Recipe& rec,
                                           const generate::Values* values) {
  if (fault::Status encoding = UsableEncoding(rec.Output.Encoding); !encoding.ok()) {
    return std::move(encoding).error();
  }
  if (rec.Output.CreateTables && values == nullptr) {
    return Error::New(Kind::kRuntime,
                      "the sql form was asked to create tables and given nothing to type their "
                      "columns from");
  }
  if (fault::Status fits = SQLFits(rec, values); !fits.ok()) return std::move(fits).error();
  if (!rec.Output.Dialect) {
    // SQLFits asks only of the form sql; a writer for another form has no dialect to use.
    return Error::New(Kind::kRuntime, "the sql writer was made for the form " +
                                         provider::Quote(dataset::Text(rec.Output.WrittenForm())));
  }
  return std::make_unique<SQL>(files, rec, DialectOf(*rec.Output.Dialect), values);
}

}  // namespace rvane::format
