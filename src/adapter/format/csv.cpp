/*
 * Writes tables as CSV text through a buffer over each output file. Lines turns fields into lines:
 * it first tries to lay a whole line straight into the buffer, and goes field by field when quotes
 * may be needed. CSV opens a file per table in Begin, adds a parent reference to each child row
 * and records the row's own keys for later references, then flushes and closes in End. PlainCSV
 * writes a single table and can pass source lines through unchanged. Both keep their first failure
 * in failed_, which Begin, Write and End look at before anything else; calls out of order throw a
 * Bug instead.
 */
#include "adapter/format/csv.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

#include "domain/dataset/vocabulary.h"
#include "domain/provider/show.h"
#include "fault/bug.h"
#include "shared/text.h"

namespace rvane::format {

using fault::Error;
using fault::Kind;

namespace {

Error cannotWrite(const fault::Status& cause) {
  return Error::Wrap(Kind::kIO, cause.error(), "cannot write the dataset");
}

// The quote and the line breaks: a line holding one needs quotes.
constexpr shared::Stops kBreaks = shared::Stops::Of('"', '\r', '\n', '\n');

}  // namespace

// The flush has to come first: bytes still in the buffer would miss a file that was already
// closed.
fault::Status Finish(json::Buffered& out, WriteCloser& file) {
  if (const fault::Status& flushed = out.Flush(); !flushed.ok()) return cannotWrite(flushed);
  if (fault::Status closed = file.Close(); !closed.ok()) return cannotWrite(closed);
  return fault::Ok();
}

Lines::Lines(WriteCloser& file, std::string_view delimiter)
    : file_(file),
      out_(file),
      delimiter_(delimiter),
      special_(shared::Stops::Of('"', '\r', '\n', delimiter.empty() ? '"' : static_cast<unsigned char>(delimiter.front()))) {}

bool Lines::needsQuotes(std::string_view text) const {
  // Jumps from one byte of special_ to the next; a result of text.size() means none is left. With
  // the delimiter "é" (bytes C3 A9), the text "è" (C3 A8) stops at C3, fails the whole-delimiter
  // test and goes on at the next byte, so it stays unquoted.
  for (std::size_t i = shared::FirstByteStop(special_, text.data(), 0, text.size()); i < text.size();
       i = shared::FirstByteStop(special_, text.data(), i + 1, text.size())) {
    const char c = text[i];
    if (c == '"' || c == '\r' || c == '\n') return true;
    // The first byte of the delimiter: a delimiter of several bytes has to be there whole.
    if (delimiter_.size() == 1 || text.substr(i).starts_with(delimiter_)) return true;
  }
  return false;
}

void Lines::field(std::string_view text) {
  if (!needsQuotes(text)) {
    out_.Put(text);
    return;
  }
  out_.Put('"');
  // Each round writes up to and including a quote, then a second one. For a"b it puts a" and then
  // ", leaves b for after the loop, and the field comes out as "a""b".
  for (std::size_t quote = text.find('"'); quote != std::string_view::npos;
       quote = text.find('"')) {
    out_.Put(text.substr(0, quote + 1));
    out_.Put('"');
    text.remove_prefix(quote + 1);
  }
  out_.Put(text);
  out_.Put('"');
}

bool Lines::plain(const std::vector<std::string>& fields, std::optional<std::string_view> tail) {
  // Held in locals: every byte stored through the buffer may alias members and the vector, which
  // would otherwise be read again after each one.
  const std::string* const given = fields.data();
  const std::size_t many = fields.size();
  const std::string_view delimiter = delimiter_;
  const std::size_t count = many + (tail ? 1 : 0);
  // count fields need count - 1 delimiters, so the room of one more delimiter is left for the line
  // feed. The fields a and bc with "," give 2 * 1 + 3 = 5 bytes, which is a,bc and its line feed.
  std::size_t size = count * delimiter.size() + (tail ? tail->size() : 0);  // a line feed for the last
  for (std::size_t i = 0; i < many; ++i) size += given[i].size();
  if (size > out_.Size()) return false;
  char* const start = out_.Room(size);
  char* at = start;
  const auto put = [&at](std::string_view text) {
    shared::CopyShort(at, text.data(), text.size());
    at += text.size();
  };
  const auto separate = [&at, delimiter] {
    if (delimiter.size() == 1) {
      *at++ = delimiter.front();
    } else {
      std::memcpy(at, delimiter.data(), delimiter.size());
      at += delimiter.size();
    }
  };
  for (std::size_t i = 0; i < many; ++i) {
    if (i != 0) separate();
    put(given[i]);
  }
  if (tail) {
    if (many != 0) separate();
    put(*tail);
  }
  const std::size_t length = static_cast<std::size_t>(at - start);
  // The line is tested after it is laid down, in one pass over all its fields. Returning before
  // Keep drops it, and write starts the same line again field by field. count is at least 1 here,
  // because write does not call this for a line of no fields; otherwise count - 1 would wrap
  // around.
  if (!unquoted(start, length, count - 1)) return false;
  *at = '\n';
  out_.Keep(length + 1);
  return true;
}

bool Lines::unquoted(const char* line, std::size_t n, std::size_t delimiters) const {
  // A line needs no quotes when it holds no quote or line break and the delimiter's lead byte
  // exactly as often as the delimiters it was joined with put it there: one more is a field
  // holding it.
  const char lead = delimiter_.front();
  // Three fields joined by "," should hold 2 commas. If the fields are "a,b" and "c", 1 is
  // expected and 2 are counted, so the line is turned down.
  const std::size_t expected =
      delimiters * static_cast<std::size_t>(std::count(delimiter_.begin(), delimiter_.end(), lead));
  const shared::Tally tally = shared::Tallied(kBreaks, static_cast<unsigned char>(lead), line, n);
  return !tally.stopped && tally.counted == expected;
}

fault::Status Lines::write(const std::vector<std::string>& fields,
                           std::optional<std::string_view> tail,
                           const std::vector<bool>* quotedEmpty) {
  const std::size_t count = fields.size() + (tail ? 1 : 0);
  // Marks past the last field are ignored, and fields past the last mark count as unmarked.
  const std::size_t quoted = quotedEmpty == nullptr ? 0 : std::min(quotedEmpty->size(), fields.size());
  // The order of these branches matters: this one takes the single empty field that came from an
  // unmarked source, before the next one would write it as a quoted empty field.
  if (count == 1 && !tail && quotedEmpty != nullptr && fields.front().empty() && !(quoted != 0 && (*quotedEmpty)[0])) {
    // A copy keeps the empty line of its source: a loader reading it reads what it read there.
    out_.Put('\n');
  } else if (count == 1 && (tail ? tail->empty() : fields.front().empty())) {
    out_.Put("\"\"\n");
  } else if (count == 0 || quoted != 0 || !plain(fields, tail)) {
    // Reached for a line of no fields, for a line plain turned down, and whenever marks are given,
    // since plain knows nothing of them and would write a marked empty field as nothing.
    for (std::size_t i = 0; i < fields.size(); ++i) {
      if (i != 0) out_.Put(delimiter_);
      if (i < quoted && (*quotedEmpty)[i] && fields[i].empty()) {
        out_.Put("\"\"");
      } else {
        field(fields[i]);
      }
    }
    if (tail) {
      if (!fields.empty()) out_.Put(delimiter_);
      field(*tail);
    }
    out_.Put('\n');
  }
  // The buffer remembers a failed write, so one look at its state covers all the puts of the line.
  if (!out_.State().ok()) return cannotWrite(out_.State());
  return fault::Ok();
}

// The line feed is added here, so the text must come without its last one; otherwise an empty line
// would follow it.
fault::Status Lines::copy(std::string_view line) {
  out_.Put(line);
  out_.Put('\n');
  if (!out_.State().ok()) return cannotWrite(out_.State());
  return fault::Ok();
}

// from is the middle of the message and has to end in a space: "this run was given " is followed
// directly by the quoted text.
fault::Result<std::string> UsableDelimiter(std::string_view given, std::string_view from) {
  if (given.empty()) return std::string(",");
  if (dataset::UsableSeparator(given)) return std::string(given);
  return Error::New(Kind::kConfig,
                    "the delimiter has to be one character other than a quote or a line end, "
                    "and " +
                        std::string(from) + provider::Quote(given));
}

fault::Status UsableEncoding(std::string_view encoding) {
  if (dataset::UsableEncoding(encoding)) return fault::Ok();
  return Error::New(Kind::kConfig,
                    "this build writes UTF-8 and the recipe asks for " + std::string(encoding))
      .DoInstead("remove the setting, or ask for utf-8");
}

fault::Result<std::string> ParentColumn(const recipe::Entity& entity,
                                        const dataset::Table& planned) {
  // A table planned without a parent gets no extra column, so a field named after a parent does no
  // harm there and is not refused.
  if (planned.Parent.empty()) return std::string();
  // The field named is the one that collides, which need not be the first parent.
  if (const std::optional<std::string> field = entity.ParentColumnCollision()) {
    return Error::New(Kind::kConfig, "entities." + entity.Name + " has a field called " + *field +
                                        " and also belongs to an entity of that name, so the "
                                        "relation and the field would share a column")
        .DoInstead("rename the field");
  }
  return planned.Parent;
}

CSV::CSV(Files& files, const recipe::Recipe& rec, std::string delimiter)
    : files_(files), rec_(rec), delimiter_(std::move(delimiter)), keys_(rec) {}

fault::Status CSV::fail(Error error) {
  failed_ = std::move(error);
  return failed_;
}

// The parent column is settled before the file is created, so a refused table leaves no file
// behind.
fault::Status CSV::Begin(const dataset::Table& planned) {
  if (!failed_.ok()) return failed_;
  if (current_) throw fault::Bug("CSV: Begin of " + planned.Entity + " before End");
  const recipe::Entity* entity = rec_.Entity(planned.Entity);
  if (entity == nullptr) return fail(Error::New(Kind::kRuntime, "no entity called " + planned.Entity));
  fault::Result<std::string> column = ParentColumn(*entity, planned);
  if (!column.ok()) return fail(std::move(column).error());
  fault::Result<WriteCloser*> file = files_.Create(planned.Entity + ".csv");
  if (!file.ok()) return fail(std::move(file).error());

  auto table = std::make_unique<csvTable>(*entity, **file, delimiter_);
  table->column = std::move(column).value();
  table->rows = keys_.recording(*entity, planned);
  // The reference is only set up for a table with a parent column; Write tests the same column
  // before using it.
  if (!table->column.empty()) table->parent = keys_.referencing(planned.Parent);
  current_ = std::move(table);

  std::optional<std::string_view> tail;
  // The parent column's name goes through the same tail as the references below it, so header and
  // rows have the same number of fields and the same quoting.
  if (!current_->column.empty()) tail = current_->column;
  if (fault::Status header = current_->out.write(planned.Columns, tail); !header.ok()) {
    return fail(std::move(header).error());
  }
  return fault::Ok();
}

fault::Status CSV::Write(const dataset::Record& record) {
  if (!failed_.ok()) return failed_;
  if (!current_) throw fault::Bug("CSV: Write outside a table");
  std::optional<std::string_view> tail;
  if (!current_->column.empty()) {
    // tail is only a view of text the keys hold, and it must stay valid until the line is written.
    // Recording this row can move that text when the table refers to itself, so the reference is
    // first copied into selfParent_.
    tail = current_->parent.of(record.Parent);
    // A table that were its own parent would grow the texts the reference points into.
    if (current_->parent.names(current_->rows.into)) tail = selfParent_.assign(*tail);
  }
  if (fault::Status kept = keys_.record(current_->rows, record.Values); !kept.ok()) {
    return fail(std::move(kept).error());
  }
  if (fault::Status line = current_->out.write(record.Values, tail); !line.ok()) {
    return fail(std::move(line).error());
  }
  return fault::Ok();
}

fault::Status CSV::End(const dataset::Table& planned) {
  if (!failed_.ok()) return failed_;
  if (!current_) throw fault::Bug("CSV: End of " + planned.Entity + " outside a table");
  fault::Status finished = current_->out.finish();
  // The table is dropped even when finishing failed. It holds the file by reference only, so this
  // does not free the file.
  current_.reset();
  if (!finished.ok()) return fail(std::move(finished).error());
  return fault::Ok();
}

fault::Status CSV::Finish() { return fault::Ok(); }

fault::Result<std::unique_ptr<CSV>> NewCSV(Files& files, const recipe::Recipe& rec) {
  fault::Result<std::string> delimiter = UsableDelimiter(rec.Output.Delimiter, "the recipe gives ");
  if (!delimiter.ok()) return std::move(delimiter).error();
  if (fault::Status encoding = UsableEncoding(rec.Output.Encoding); !encoding.ok()) {
    return std::move(encoding).error();
  }
  return std::make_unique<CSV>(files, rec, std::move(delimiter).value());
}

PlainCSV::PlainCSV(Files& files, std::string name, std::string delimiter)
    : files_(files), name_(std::move(name)), delimiter_(std::move(delimiter)) {}

fault::Status PlainCSV::fail(Error error) {
  failed_ = std::move(error);
  return failed_;
}

// begun_ stays set after End, so a second table is refused even when the first is complete. That
// refusal is kept as a failure, not thrown as a Bug.
fault::Status PlainCSV::Begin(const dataset::Table& table) {
  if (!failed_.ok()) return failed_;
  if (begun_) {
    return fail(Error::New(Kind::kRuntime,
                           "this writer takes one table and was given a second, called " +
                               table.Entity));
  }
  fault::Result<WriteCloser*> file = files_.Create(name_);
  if (!file.ok()) return fail(std::move(file).error());
  lines_ = std::make_unique<Lines>(**file, delimiter_);
  begun_ = true;
  if (fault::Status header = lines_->write(table.Columns); !header.ok()) {
    return fail(std::move(header).error());
  }
  return fault::Ok();
}

fault::Status PlainCSV::Write(const dataset::Record& record) {
  if (!failed_.ok()) return failed_;
  if (!lines_) throw fault::Bug("PlainCSV: Write before Begin");
  // An empty source line gives an empty Line too, so it takes the write path. The marks are always
  // passed there, and one unmarked empty value then comes out as an empty line again.
  if (fault::Status line = record.Line.empty() ? lines_->write(record.Values, std::nullopt, &record.QuotedEmpty)
                                                : lines_->copy(record.Line);
      !line.ok()) {
    return fail(std::move(line).error());
  }
  return fault::Ok();
}

// The text may hold many lines with their line feeds between them; the count is not needed, as
// nothing is parsed or numbered.
fault::Status PlainCSV::WriteCopied(std::string_view lines, std::int64_t) {
  if (!failed_.ok()) return failed_;
  if (!lines_) throw fault::Bug("PlainCSV: WriteCopied before Begin");
  if (fault::Status copied = lines_->copy(lines); !copied.ok()) return fail(std::move(copied).error());
  return fault::Ok();
}

fault::Status PlainCSV::End(const dataset::Table& table) {
  if (!failed_.ok()) return failed_;
  if (!lines_) throw fault::Bug("PlainCSV: End of " + table.Entity + " before Begin");
  if (fault::Status finished = lines_->finish(); !finished.ok()) {
    return fail(std::move(finished).error());
  }
  return fault::Ok();
}

fault::Status PlainCSV::Finish() { return fault::Ok(); }

fault::Result<std::unique_ptr<PlainCSV>> NewPlainCSV(Files& files, std::string name,
                                                     std::string_view delimiter) {
  fault::Result<std::string> usable = UsableDelimiter(delimiter, "this run was given ");
  if (!usable.ok()) return std::move(usable).error();
  return std::make_unique<PlainCSV>(files, std::move(name), std::move(usable).value());
}

}  // namespace rvane::format
