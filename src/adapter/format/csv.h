#pragma once
// The CSV writers: CSV writes a generated dataset as one file per table, a child table's last
// column naming the parent row; PlainCSV writes one table as it is, such as a damaged copy.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "adapter/format/files.h"
#include "adapter/format/parents.h"
#include "domain/dataset/sink.h"
#include "domain/dataset/table.h"
#include "domain/recipe/recipe.h"
#include "fault/result.h"
#include "shared/stops.h"

namespace rvane::format {

// Flushes the buffer, then closes the file; a failed flush skips the close. Either failure
// gives IO "cannot write the dataset", wrapping the cause.
fault::Status Finish(json::Buffered& out, WriteCloser& file);

// One CSV output file being written.
class Lines {
 public:
  Lines(WriteCloser& file, std::string_view delimiter);

  // Writes one line: each field quoted when it holds the delimiter, a double quote, a carriage
  // return or a line feed (its double quotes doubled), the fields joined by the delimiter, one
  // line feed at the end; a line of one empty field is written "" so that it is not an empty
  // line. The tail, when there is one, is a last field after the given ones. An empty field
  // marked in quotedEmpty (which may be shorter than fields) is written "" as well. Given
  // quotedEmpty, a line of one empty field it does not mark is written as the source had it,
  // empty: the line it was read from. A failure of the file gives IO "cannot write the
  // dataset", wrapping the cause, at the line that met it.
  fault::Status write(const std::vector<std::string>& fields,
                      std::optional<std::string_view> tail = std::nullopt,
                      const std::vector<bool>* quotedEmpty = nullptr);
  // Writes line as it is and one line feed: a line already in this writer's form. A failure as
  // write gives it.
  fault::Status copy(std::string_view line);
  fault::Status finish() { return format::Finish(out_, file_); }

 private:
  void field(std::string_view text);
  bool needsQuotes(std::string_view text) const;
  // The whole line, line feed included, straight into the buffer when it fits there and no
  // field needs quotes, which is most lines; false with nothing kept otherwise.
  bool plain(const std::vector<std::string>& fields, std::optional<std::string_view> tail);
  // Whether the n bytes of a line just put in the buffer, fields joined by the given number of
  // delimiters, hold no quote, carriage return or line feed, and the delimiter's first byte only
  // in the delimiters: then no field needs quotes. A field with that byte and not the whole
  // delimiter answers false too, and is left to the exact test.
  bool unquoted(const char* line, std::size_t n, std::size_t delimiters) const;

  WriteCloser& file_;
  json::Buffered out_;
  std::string delimiter_;
  shared::Stops special_;  // the bytes that may start a reason to quote
};

// The delimiter a CSV file is written with: "," for the empty text, the given text when it is
// one character a field can be separated with, or else CONFIG "the delimiter has to be one
// character other than a quote or a line end, and " + from + the text quoted.
fault::Result<std::string> UsableDelimiter(std::string_view given, std::string_view from);

// UTF-8 is the only encoding written: the empty text, "utf-8" and "utf8" in any case pass.
fault::Status UsableEncoding(std::string_view encoding);

// The name of the parent column of a table: empty for a top-level table, otherwise the table's
// parent, refused with CONFIG when the entity has a field named after one of its parents.
fault::Result<std::string> ParentColumn(const recipe::Entity& entity,
                                        const dataset::Table& planned);

// A generated dataset as one CSV file per table, named after the entity with ".csv". The
// files and the recipe must outlive the writer. The first failure is kept and given back by
// every later call.
class CSV final : public dataset::Sink {
 public:
  CSV(Files& files, const recipe::Recipe& rec, std::string delimiter);

  fault::Status Begin(const dataset::Table& planned) override;
  fault::Status End(const dataset::Table& planned) override;
  fault::Status Finish() override;
  fault::Status Write(const dataset::Record& record) override;

 private:
  struct csvTable {
    csvTable(const recipe::Entity& e, WriteCloser& file, std::string_view delimiter)
        : entity(e), out(file, delimiter) {}
    const recipe::Entity& entity;
    Lines out;
    std::string column;  // the parent column, empty when the table has no parent
    Keys::recorder rows;
    Keys::reference parent;
  };

  fault::Status fail(fault::Error error);

  Files& files_;
  const recipe::Recipe& rec_;
  std::string delimiter_;
  Keys keys_;
  std::unique_ptr<csvTable> current_;
  std::string selfParent_;  // the reference of a row to a row of its own table
  fault::Status failed_;
};

// CSV for a recipe: its delimiter and encoding checked, in that order, with fresh keys.
fault::Result<std::unique_ptr<CSV>> NewCSV(Files& files, const recipe::Recipe& rec);

// One table written to one named file with the table's columns and nothing added: no parent
// column, and values as they are, an empty one marked QuotedEmpty written "", one not marked
// written with nothing, a record of one such value as an empty line. A record that
// carries its Line, which its reader gives only when it was read with this writer's delimiter,
// is written as that line. A second table is refused. The first failure is kept.
class PlainCSV final : public dataset::Sink {
 public:
  PlainCSV(Files& files, std::string name, std::string delimiter);

  fault::Status Begin(const dataset::Table& table) override;
  fault::Status End(const dataset::Table& table) override;
  fault::Status Finish() override;
  fault::Status Write(const dataset::Record& record) override;
  // Copied as they are, as each record's Line is.
  fault::Status WriteCopied(std::string_view lines, std::int64_t records) override;

 private:
  fault::Status fail(fault::Error error);

  Files& files_;
  std::string name_;
  std::string delimiter_;
  std::unique_ptr<Lines> lines_;
  bool begun_ = false;
  fault::Status failed_;
};

// PlainCSV writing one file called name; its delimiter checked, the encoding never.
fault::Result<std::unique_ptr<PlainCSV>> NewPlainCSV(Files& files, std::string name,
                                                     std::string_view delimiter);

}  // namespace rvane::format
