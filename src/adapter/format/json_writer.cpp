#include "adapter/format/json_writer.h"

#include <deque>
#include <limits>
#include <map>
#include <new>
#include <stdexcept>
#include <utility>

#include "adapter/json/write.h"
#include "domain/dataset/vocabulary.h"
#include "fault/bug.h"
#include "shared/text.h"
#include "shared/utf8.h"

namespace rvane::format {

using fault::Error;
using fault::Kind;

struct JsonTable {
  JsonTable(const recipe::Entity& e, const dataset::Table& planned)
      : entity(e), name(planned.Entity), columns(planned.Columns.size()), parent(planned.Parent) {}

  const recipe::Entity& entity;
  std::string name;
  std::size_t columns;  // values kept or written per row
  std::string parent;   // the parent entity; empty at the top
  // Each member's name escaped and followed by ": ", the parent column's last when there is one.
  std::vector<std::string> members;
  std::string self;  // the table's own name, escaped, as a member of its parent or the document
  Keys::recorder rows;
  Keys::reference reference;

  // A table written as its records arrive, into a file of its own (file and out) or into the
  // nested document (into only), and how many records it has written. Its records stand depth
  // levels in: 1 in a file of their own, 2 in the document.
  WriteCloser* file = nullptr;
  std::unique_ptr<json::Buffered> out;
  json::Buffered* into = nullptr;
  std::size_t depth = 1;
  std::int64_t written = 0;

  // Nested: the kept rows, every value one after another in texts, columns values a row.
  std::string texts;
  std::vector<std::size_t> ends;  // one past the end of each kept value in texts
  std::vector<std::int64_t> parents;
  JsonTable* up = nullptr;           // the kept table this one nests in, found at its Begin
  std::vector<JsonTable*> children;  // in Begin order
  // Where this table's rows sit under the rows of its parent: the rows of parent row p are
  // at[starts[p]] up to, not including, at[starts[p + 1]], each group in write order.
  std::vector<std::size_t> starts;
  std::vector<std::size_t> at;
  // In the document already, written as it came or with its family: nothing can nest in it now.
  bool gone = false;

  std::size_t kept() const { return parents.size(); }
  std::string_view value(std::size_t row, std::size_t column) const {
    const std::size_t i = row * columns + column;
    const std::size_t begin = i == 0 ? 0 : ends[i - 1];
    return std::string_view(texts).substr(begin, ends[i] - begin);
  }
  // Gives back what the kept rows took, once they are in the document.
  void release() {
    std::string().swap(texts);
    std::vector<std::size_t>().swap(ends);
    std::vector<std::int64_t>().swap(parents);
    std::vector<std::size_t>().swap(starts);
    std::vector<std::size_t>().swap(at);
  }
};

// The order of the nested document's top-level members is the order their tables begin in,
// and a table begins after the table it nests in has ended. So a table at the top that nests
// nothing streams into the document when every top-level table begun before it is written; a
// family (a table at the top with every table nested in it, as the recipe relates them) is
// kept until all of its tables have ended, and a table that would stream but waits behind a
// family is kept until the family is written. The writer and the plan's memory estimate both
// follow this, so that what the estimate counts is what the writer keeps.
class NestedOrder {
 public:
  explicit NestedOrder(const recipe::Recipe& rec) : keys_(rec) {
    for (const recipe::Entity& entity : rec.Entities) {
      const std::string& top = topOf(rec, entity);
      rootOf_[entity.Name] = top;
      ++family_[top].tables;
    }
  }

  // Whether the table streams into the document as it begins.
  bool begin(const dataset::Table& planned) {
    if (!planned.Parent.empty()) return false;
    const bool streams = !keys_.isParent(planned.Entity) && waiting_.empty();
    if (!streams) waiting_.push_back(planned.Entity);
    return streams;
  }

  // Counts the table as ended; the number of kept top-level tables, from the first of those
  // waiting, whose families are now whole and can be written, in order.
  std::size_t end(const dataset::Table& planned) {
    const auto root = rootOf_.find(planned.Entity);
    if (root != rootOf_.end()) ++family_[root->second].ended;
    std::size_t ready = 0;
    while (!waiting_.empty() && whole(waiting_.front())) {
      waiting_.pop_front();
      ++ready;
    }
    return ready;
  }

 private:
  struct count {
    std::size_t tables = 0;
    std::size_t ended = 0;
  };

  // The entity at the top of the chain of first parents above an entity: the entity itself
  // when it has no parent, or the first name that is no entity of the recipe.
  static const std::string& topOf(const recipe::Recipe& rec, const recipe::Entity& entity) {
    const recipe::Entity* at = &entity;
    // The planner refuses relations that form a loop; this only must not run forever on one.
    for (std::size_t steps = 0; steps <= rec.Entities.size() && !at->Parents.empty(); ++steps) {
      const recipe::Entity* up = rec.Entity(at->Parents.front().Entity);
      if (up == nullptr) return at->Parents.front().Entity;
      at = up;
    }
    return at->Name;
  }

  bool whole(const std::string& top) const {
    const auto it = family_.find(top);
    return it == family_.end() || it->second.ended >= it->second.tables;
  }

  Keys keys_;
  std::map<std::string, std::string, std::less<>> rootOf_;
  std::map<std::string, count, std::less<>> family_;
  std::deque<std::string> waiting_;
};

namespace {

constexpr std::int64_t kMiB = std::int64_t{1} << 20;

const char* const kPerTableHint =
    "set output.file_per_entity to true, which writes each table to its own file as its rows "
    "arrive and holds none of them";

Error tooBig(std::int64_t bytes, std::int64_t bound) {
  return Error::New(Kind::kData,
                    "the nested JSON document holds the whole dataset in memory until it is "
                    "written, and this one would take about " +
                        shared::Decimal((bytes + kMiB - 1) / kMiB) + " MiB, more than the " +
                        shared::Decimal(bound / kMiB) + " MiB it may take")
      .DoInstead(kPerTableHint);
}

std::int64_t saturatingAdd(std::int64_t a, std::int64_t b) {
  return a > std::numeric_limits<std::int64_t>::max() - b ? std::numeric_limits<std::int64_t>::max()
                                                         : a + b;
}

std::int64_t saturatingMul(std::int64_t a, std::int64_t b) {
  if (a == 0 || b == 0) return 0;
  return a > std::numeric_limits<std::int64_t>::max() / b ? std::numeric_limits<std::int64_t>::max()
                                                         : a * b;
}

// What one planned table would hold in the nested document.
std::int64_t tableEstimate(const dataset::Table& planned) {
  const std::int64_t columns = static_cast<std::int64_t>(planned.Columns.size());
  const std::int64_t row = saturatingAdd(saturatingMul(columns, kNestedValueBytes), kNestedRowBytes);
  return saturatingMul(planned.Rows > 0 ? planned.Rows : 0, row);
}

bool nestedLayout(const recipe::Recipe& rec) {
  return rec.Output.WrittenForm() == dataset::Form::kJSON && !rec.Output.FilePerEntity;
}

// The dataset's own escaping: only what JSON requires is escaped, so that a value reads in any
// editor as it was drawn. Tab, line feed, carriage return, quote and backslash take their short
// escapes, every other control character below U+0020 is \u00xx in lower case, a byte that is
// not part of well-formed UTF-8 becomes one U+FFFD, and everything else, DEL, U+2028, U+2029,
// "<", ">" and "&" included, is written as it is.
void quoteJSON(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  std::size_t plain = 0;  // start of the run not yet copied
  for (std::size_t at = 0; at < text.size();) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte >= 0x20 && byte != '"' && byte != '\\' && byte < 0x80) {
      ++at;
      continue;
    }
    if (byte >= 0x80) {
      const shared::Decoded d = shared::DecodeAt(text, at);
      if (d.rune != shared::kInvalidRune) {
        at += d.width;
        continue;
      }
    }
    out.append(text.substr(plain, at - plain));
    switch (byte) {
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      default:
        if (byte < 0x20) {
          out += "\\u00";
          out += kHex[byte >> 4];
          out += kHex[byte & 0xF];
        } else {
          out += "\xEF\xBF\xBD";
        }
    }
    plain = ++at;
  }
  out.append(text.substr(plain));
  out += '"';
}

std::string memberName(std::string_view name) {
  std::string out;
  quoteJSON(out, name);
  out += ": ";
  return out;
}

// A line feed (after a comma when the object already holds a member), the indentation, and
// the member's escaped name with its colon.
void member(json::Buffered& out, bool& first, std::string_view indent, std::string_view name) {
  out.Put(first ? "\n" : ",\n");
  first = false;
  out.Put(indent);
  out.Put(name);
}

void putQuoted(json::Buffered& out, std::string& scratch, std::string_view text) {
  scratch.clear();
  quoteJSON(scratch, text);
  out.Put(scratch);
}

}  // namespace

fault::Status NestingCollision(const recipe::Recipe& rec) {
  if (!nestedLayout(rec)) return fault::Ok();
  for (const recipe::Entity& parent : rec.Entities) {
    for (const recipe::Entity& child : rec.Entities) {
      if (child.Parents.empty() || child.Parents.front().Entity != parent.Name) continue;
      for (const recipe::Field& field : parent.Fields) {
        if (field.Name != child.Name) continue;
        return Error::New(Kind::kConfig,
                          "entities." + parent.Name + ".fields." + field.Name +
                              ": the field has the name of the entity " + child.Name +
                              ", whose records are written inside each " + parent.Name +
                              " under that name, so one object would hold two members called " +
                              field.Name)
            .DoInstead(
                "rename the field, or set output.file_per_entity to write each table to its "
                "own file");
      }
    }
  }
  return fault::Ok();
}

std::int64_t NestedEstimate(const std::vector<dataset::Table>& planned) {
  std::int64_t total = 0;
  for (const dataset::Table& t : planned) total = saturatingAdd(total, tableEstimate(t));
  return total;
}

fault::Status NestedFits(const recipe::Recipe& rec, const std::vector<dataset::Table>& planned) {
  if (!nestedLayout(rec)) return fault::Ok();
  // Only the tables the writer keeps count: the others go into the document as they come.
  NestedOrder order(rec);
  std::int64_t estimate = 0;
  for (const dataset::Table& t : planned) {
    if (!order.begin(t)) estimate = saturatingAdd(estimate, tableEstimate(t));
    order.end(t);
  }
  if (estimate > kNestedMemory) return tooBig(estimate, kNestedMemory);
  return fault::Ok();
}

JSON::JSON(Files& files, const recipe::Recipe& rec, const generate::Halt& stop,
           std::int64_t memory)
    : files_(files),
      rec_(rec),
      stop_(stop),
      nested_(!rec.Output.FilePerEntity),
      memory_(memory),
      keys_(rec) {
  if (nested_) order_ = std::make_unique<NestedOrder>(rec);
}

JSON::~JSON() = default;

fault::Status JSON::fail(Error error) {
  failed_ = std::move(error);
  return failed_;
}

std::string_view JSON::spaces(std::size_t n) {
  if (spaces_.size() < n) spaces_.assign(n, ' ');
  return std::string_view(spaces_).substr(0, n);
}

fault::Status JSON::Begin(const dataset::Table& planned) {
  if (!failed_.ok()) return failed_;
  if (open_ != nullptr) throw fault::Bug("JSON: Begin of " + planned.Entity + " before End");
  const recipe::Entity* entity = rec_.Entity(planned.Entity);
  if (entity == nullptr) return fail(Error::New(Kind::kRuntime, "no entity called " + planned.Entity));
  fault::Result<std::string> column = ParentColumn(*entity, planned);
  if (!column.ok()) return fail(std::move(column).error());

  auto table = std::make_unique<JsonTable>(*entity, planned);
  table->members.reserve(planned.Columns.size() + 1);
  for (const std::string& c : planned.Columns) table->members.push_back(memberName(c));
  table->self = memberName(planned.Entity);
  if (!column->empty()) {
    table->members.push_back(memberName(*column));
    table->reference = keys_.referencing(planned.Parent);
  }
  table->rows = keys_.recording(*entity, planned);

  if (nested_) return beginNested(std::move(table), planned);

  fault::Result<WriteCloser*> file = files_.Create(planned.Entity + ".json");
  if (!file.ok()) return fail(std::move(file).error());
  table->file = *file;
  table->out = std::make_unique<json::Buffered>(**file);
  table->into = table->out.get();
  table->into->Put("[\n");
  current_ = std::move(table);
  open_ = current_.get();
  return fault::Ok();
}

fault::Status JSON::beginNested(std::unique_ptr<JsonTable> made, const dataset::Table& planned) {
  JsonTable& table = *made;
  tables_.push_back(std::move(made));
  open_ = &table;
  const bool streams = order_->begin(planned);
  if (!table.parent.empty()) {
    // Only a table begun earlier can be a parent: the plan writes parents first, and a table
    // can then never end up inside itself.
    const auto found = earlier_.find(table.parent);
    if (found != earlier_.end()) {
      if (found->second->gone) {
        throw fault::Bug("JSON: " + table.name + " nests in " + table.parent +
                         ", which the recipe gives no child and is already written");
      }
      table.up = found->second;
    }
  }
  earlier_[table.name] = &table;

  if (streams) {
    if (fault::Status opened = document(); !opened.ok()) return fail(std::move(opened).error());
    if (halted()) return fail(ended_.error());
    table.gone = true;
    table.into = doc_.get();
    table.depth = 2;
    rootMember(table);
    table.into->Put("[\n");
    return fault::Ok();
  }

  // Refused before a row of the table is kept, from what the plan says is coming.
  planned_ = saturatingAdd(planned_, tableEstimate(planned));
  if (planned_ > memory_) return fail(tooBig(planned_, memory_));
  try {
    // Room for the planned rows at once, rather than growing step by step (the estimate
    // above bounds it).
    const auto rows = static_cast<std::size_t>(planned.Rows > 0 ? planned.Rows : 0);
    table.ends.reserve(rows * table.columns);
    table.parents.reserve(rows);
  } catch (const std::bad_alloc&) {
    return fail(tooBig(planned_, memory_));
  } catch (const std::length_error&) {
    return fail(tooBig(planned_, memory_));
  }
  if (table.parent.empty()) waiting_.push_back(&table);
  return fault::Ok();
}

fault::Status JSON::keep(JsonTable& table, const dataset::Record& record) {
  std::size_t text = 0;
  for (std::size_t c = 0; c < table.columns && c < record.Values.size(); ++c) {
    text += record.Values[c].size();
  }
  const std::int64_t need =
      static_cast<std::int64_t>(text) +
      static_cast<std::int64_t>((table.columns + 1) * sizeof(std::size_t));
  // The plan's estimate can fall short of what the values really take, so what is kept is
  // counted too.
  held_ = saturatingAdd(held_, need);
  if (held_ > memory_) return tooBig(held_, memory_);
  try {
    for (std::size_t c = 0; c < table.columns; ++c) {
      if (c < record.Values.size()) table.texts += record.Values[c];
      table.ends.push_back(table.texts.size());
    }
    table.parents.push_back(record.Parent);
  } catch (const std::bad_alloc&) {
    // The machine has less memory than the bound allows for: the same advice holds.
    return tooBig(held_, memory_);
  }
  return fault::Ok();
}

void JSON::putRecord(json::Buffered& out, const JsonTable& table, const dataset::Record& record,
                     std::string_view reference) {
  const std::string_view indent = spaces(2 * table.depth + 2);
  out.Put('{');
  bool first = true;
  for (std::size_t c = 0; c < table.columns; ++c) {
    member(out, first, indent, table.members[c]);
    putQuoted(out, scratch_, c < record.Values.size() ? std::string_view(record.Values[c])
                                                      : std::string_view());
  }
  if (table.members.size() > table.columns) {
    member(out, first, indent, table.members.back());
    putQuoted(out, scratch_, reference);
  }
  out.Put('\n');
  out.Put(spaces(2 * table.depth));
  out.Put('}');
}

fault::Status JSON::Write(const dataset::Record& record) {
  if (!failed_.ok()) return failed_;
  if (open_ == nullptr) throw fault::Bug("JSON: Write outside a table");
  JsonTable& table = *open_;

  if (table.into == nullptr) {
    if (fault::Status kept = keys_.record(table.rows, record.Values); !kept.ok()) {
      return fail(std::move(kept).error());
    }
    if (fault::Status kept = keep(table, record); !kept.ok()) return fail(std::move(kept).error());
    return fault::Ok();
  }

  // The reference is formed before the row's own key is recorded, which for a table that were
  // its own parent could move the texts it points into.
  std::string_view reference;
  if (table.members.size() > table.columns) {
    reference = table.reference.of(record.Parent);
    if (table.reference.names(table.rows.into)) reference = selfParent_.assign(reference);
  }
  if (fault::Status kept = keys_.record(table.rows, record.Values); !kept.ok()) {
    return fail(std::move(kept).error());
  }
  json::Buffered& out = *table.into;
  if (table.written != 0) out.Put(",\n");
  out.Put(spaces(2 * table.depth));
  putRecord(out, table, record, reference);
  ++table.written;
  return fault::Ok();
}

fault::Status JSON::End(const dataset::Table& planned) {
  if (!failed_.ok()) return failed_;
  if (open_ == nullptr) throw fault::Bug("JSON: End of " + planned.Entity + " outside a table");
  JsonTable& table = *open_;
  open_ = nullptr;
  if (nested_) {
    if (table.into != nullptr) {
      if (table.written != 0) table.into->Put('\n');
      table.into->Put(spaces(2 * table.depth - 2));
      table.into->Put(']');
    } else if (!table.parent.empty()) {
      if (fault::Status placed = place(table); !placed.ok()) return fail(std::move(placed).error());
    }
    for (std::size_t ready = order_->end(planned); ready != 0; --ready) {
      if (fault::Status wrote = writeRoot(*waiting_[nextWaiting_++]); !wrote.ok()) {
        return fail(std::move(wrote).error());
      }
    }
    return fault::Ok();
  }
  std::unique_ptr<JsonTable> done = std::move(current_);
  if (done->written != 0) done->out->Put("\n");
  done->out->Put("]\n");
  if (fault::Status finished = format::Finish(*done->out, *done->file); !finished.ok()) {
    return fail(std::move(finished).error());
  }
  return fault::Ok();
}

bool JSON::halted() {
  if (!ended_.ok()) return true;
  ended_ = stop_.Stopped();
  return !ended_.ok();
}

fault::Status JSON::document() {
  if (doc_ != nullptr) return fault::Ok();
  fault::Result<WriteCloser*> file = files_.Create("dataset.json");
  if (!file.ok()) return std::move(file).error();
  docFile_ = *file;
  doc_ = std::make_unique<json::Buffered>(**file);
  doc_->Put("{\n");
  return fault::Ok();
}

void JSON::rootMember(const JsonTable& table) {
  if (!firstRoot_) doc_->Put(",\n");
  firstRoot_ = false;
  doc_->Put("  ");
  doc_->Put(table.self);
}

fault::Status JSON::place(JsonTable& child) {
  JsonTable* parent = child.up;
  if (parent == nullptr && child.kept() == 0) return fault::Ok();
  const std::size_t parents = parent == nullptr ? 0 : parent->kept();
  // A counting sort that keeps the order of the rows of each parent.
  child.starts.assign(parents + 1, 0);
  std::size_t placed = 0;
  for (const std::int64_t p : child.parents) {
    if (p >= 0 && static_cast<std::size_t>(p) < parents) {
      ++child.starts[static_cast<std::size_t>(p) + 1];
      ++placed;
    }
  }
  // A row that belongs to no row of its parent has no place in a nested document; leaving
  // it out would lose it without a word.
  if (const std::size_t lost = child.kept() - placed; lost != 0) {
    const bool one = lost == 1;
    return Error::New(Kind::kData,
                      "entities." + child.name + ": " +
                          shared::Decimal(static_cast<std::int64_t>(lost)) +
                          (one ? " row belongs" : " rows belong") + " to no row of " +
                          child.parent +
                          ", and the nested JSON document places every row inside its "
                          "parent's, so " +
                          (one ? "it" : "they") + " would be left out")
        .DoInstead(kPerTableHint);
  }
  for (std::size_t p = 0; p < parents; ++p) child.starts[p + 1] += child.starts[p];
  child.at.assign(placed, 0);
  std::vector<std::size_t> cursor(child.starts.begin(), child.starts.end() - 1);
  for (std::size_t row = 0; row < child.kept(); ++row) {
    child.at[cursor[static_cast<std::size_t>(child.parents[row])]++] = row;
  }
  parent->children.push_back(&child);
  return fault::Ok();
}

void JSON::writeKept(json::Buffered& out, const JsonTable& table, std::size_t row, std::size_t depth) {
  const std::string_view indent = spaces(2 * depth + 2);
  out.Put('{');
  bool first = true;
  for (std::size_t c = 0; c < table.columns; ++c) {
    member(out, first, indent, table.members[c]);
    putQuoted(out, scratch_, table.value(row, c));
  }
  if (table.members.size() > table.columns) {
    member(out, first, indent, table.members.back());
    Keys::reference reference = table.reference;
    putQuoted(out, scratch_, reference.of(table.parents[row]));
  }
  for (const JsonTable* child : table.children) {
    if (!ended_.ok()) return;
    member(out, first, spaces(2 * depth + 2), child->self);
    const std::size_t from = child->starts[row];
    writeNested(out, *child, child->at.data() + from, child->starts[row + 1] - from, depth + 1);
  }
  out.Put('\n');
  out.Put(spaces(2 * depth));
  out.Put('}');
}

void JSON::writeNested(json::Buffered& out, const JsonTable& table, const std::size_t* rows,
                       std::size_t count, std::size_t depth) {
  out.Put("[\n");
  for (std::size_t i = 0; i < count; ++i) {
    if (halted()) return;
    if (i != 0) out.Put(",\n");
    out.Put(spaces(2 * depth + 2));
    writeKept(out, table, rows == nullptr ? i : rows[i], depth + 1);
  }
  if (count != 0) out.Put('\n');
  out.Put(spaces(2 * depth));
  out.Put(']');
}

namespace {

// A family once written: its rows are given back, so that only what is still to nest is held.
void releaseFamily(JsonTable& table) {
  table.gone = true;
  table.release();
  for (JsonTable* child : table.children) releaseFamily(*child);
}

}  // namespace

fault::Status JSON::writeRoot(JsonTable& table) {
  if (fault::Status opened = document(); !opened.ok()) return opened;
  // Every level of nesting is two levels of indentation, the array's and its records', and
  // a family nests no deeper than there are tables: the indentation is never grown while
  // views of it are in use.
  spaces(4 * (tables_.size() + 2));
  if (halted()) return ended_;
  rootMember(table);
  writeNested(*doc_, table, nullptr, table.kept(), 1);
  releaseFamily(table);
  // A stopped document is left unfinished to the file set's discard.
  if (!ended_.ok()) return ended_;
  return fault::Ok();
}

fault::Status JSON::Finish() {
  if (!failed_.ok()) return failed_;
  if (!nested_) return fault::Ok();
  if (open_ != nullptr) throw fault::Bug("JSON: Finish inside a table");
  // Families the plan never made whole (a table of the recipe it did not write) are written
  // now, in their order.
  while (nextWaiting_ < waiting_.size()) {
    if (fault::Status wrote = writeRoot(*waiting_[nextWaiting_++]); !wrote.ok()) {
      return fail(std::move(wrote).error());
    }
  }
  if (fault::Status opened = document(); !opened.ok()) return fail(std::move(opened).error());
  doc_->Put("\n}\n");
  if (fault::Status finished = format::Finish(*doc_, *docFile_); !finished.ok()) {
    return fail(std::move(finished).error());
  }
  return fault::Ok();
}

fault::Result<std::unique_ptr<JSON>> NewJSON(Files& files, const recipe::Recipe& rec,
                                             const generate::Halt& stop) {
  if (fault::Status encoding = UsableEncoding(rec.Output.Encoding); !encoding.ok()) {
    return std::move(encoding).error();
  }
  if (fault::Status collision = NestingCollision(rec); !collision.ok()) {
    return std::move(collision).error();
  }
  return std::make_unique<JSON>(files, rec, stop);
}

}  // namespace rvane::format
