#include "adapter/responsejson/load.h"

#include <memory>
#include <new>
#include <optional>
#include <span>
#include <vector>

#include "adapter/boundedfile/boundedfile.h"
#include "adapter/json/parts.h"
#include "adapter/json/read.h"
#include "adapter/json/write.h"
#include "adapter/responsejson/stored.h"
#include "domain/document/kind.h"
#include "shared/huge_pages.h"
#include "shared/prose.h"
#include "shared/text.h"
#include "version/version.h"

namespace rvane::responsejson {

namespace {

using fault::Error;
using fault::Kind;
using response::Record;
using response::Row;

enum { kSpecVersion, kDataset, kRows };
constexpr std::array<std::string_view, 3> kRecordNames = {"spec_version", "dataset", "rows"};
enum { kRowsTotal };
constexpr std::array<std::string_view, 1> kDatasetNames = {"rows_total"};
enum { kEntity, kRow, kVerdict, kCode, kMessage, kStored, kWarnings };
constexpr std::array<std::string_view, 7> kRowNames = {"entity", "row",    "verdict", "code",
                                                      "message", "stored", "warnings"};

// The largest record shown in messages, in the units people count files in.
constexpr std::string_view kMaxSizeShown = "16 GiB";

// Copies the texts of the rows into the record's storage. A record repeats a few texts on
// every row (the entity, the verdict, a code), so the last one kept of each is reused while
// it repeats, and the two verdicts are never copied.
class keeper {
 public:
  explicit keeper(response::Storage& storage) : storage_(storage) {}

  std::string_view entity(std::string_view text) { return again(lastEntity_, text); }
  std::string_view code(std::string_view text) { return again(lastCode_, text); }
  std::string_view verdict(std::string_view text) {
    if (text == response::kAccepted) return response::kAccepted;
    if (text == response::kRejected) return response::kRejected;
    return storage_.Keep(text);
  }
  std::string_view text(std::string_view text) { return storage_.Keep(text); }
  response::Storage& storage() { return storage_; }

 private:
  std::string_view again(std::string_view& last, std::string_view text) {
    if (text != last) last = storage_.Keep(text);
    return last;
  }

  response::Storage& storage_;
  std::string_view lastEntity_;
  std::string_view lastCode_;
};

fault::Status readText(const json::Members& m, std::size_t name, std::string_view& out) {
  std::string_view read;
  if (fault::Status s = m.Text(name, read); !s.ok()) return s;
  out = read;
  return fault::Ok();
}

fault::Status decodeRow(const json::Value& value, json::Unknown unknown, const json::Path& at, keeper& keep,
                        Row& row) {
  fault::Result<json::Members> members = json::Members::Of(value, kRowNames, unknown, at);
  if (!members.ok()) return members.error();
  const json::Members& m = *members;
  std::string_view entity, verdict, code, message;
  if (fault::Status s = readText(m, kEntity, entity); !s.ok()) return s;
  if (fault::Status s = m.Int(kRow, row.Number); !s.ok()) return s;
  row.HasNumber = m.Has(kRow);
  if (fault::Status s = readText(m, kVerdict, verdict); !s.ok()) return s;
  if (fault::Status s = readText(m, kCode, code); !s.ok()) return s;
  if (fault::Status s = readText(m, kMessage, message); !s.ok()) return s;
  row.Entity = keep.entity(entity);
  row.Verdict = keep.verdict(verdict);
  row.Code = keep.code(code);
  row.Message = keep.text(message);
  if (std::optional<json::Value> stored = m.Get(kStored)) {
    fault::Result<std::span<const response::Field>> held =
        ReadStored(*stored, m.At(kStored), row.Number, keep.storage());
    if (!held.ok()) return held.error();
    row.Stored = *held;
    row.HasStored = true;
  }
  if (std::optional<json::Value> warnings = m.Get(kWarnings)) {
    const json::Path warningsAt = m.At(kWarnings);
    fault::Result<json::List> said = warnings->AsList(warningsAt);
    if (!said.ok()) return said.error();
    const std::span<std::string_view> texts = keep.storage().Room<std::string_view>(said->size());
    std::size_t i = 0;
    for (const json::Value warning : *said) {
      const json::Path warningAt = warningsAt.Index(i);
      fault::Result<std::string_view> text = warning.Text(warningAt);
      if (!text.ok()) return text.error();
      texts[i++] = keep.text(*text);
    }
    row.Warnings = texts;
    row.HasWarnings = true;
  }
  return fault::Ok();
}

// A record read a part of its rows at a time: the list's places in the text, and the parser
// the parts go through one after another, so that the parsed form of the whole document (about
// twice the text again) is never held.
struct inParts {
  std::string_view text;
  const json::ListParts& list;
  json::Parser& parser;
};

// The rows of a part are about this many bytes: enough that parsing them costs little beyond the
// work, few enough that the parser's memory stays small and is reused part after part.
constexpr std::size_t kPartBytes = std::size_t{1} << 20;

// The document in the record's shape; with Unknown::kRefuse, a member the shape does not have,
// at any level, refuses it. With parts, root is the document with its rows emptied, and the
// rows come from them; a part the parser refuses refuses the reading.
fault::Result<Record> decode(const json::Value& root, json::Unknown unknown, const inParts* parts) {
  const json::Path document;
  fault::Result<json::Members> members = json::Members::Of(root, kRecordNames, unknown, document);
  if (!members.ok()) return members.error();
  const json::Members& m = *members;
  Record record;
  if (fault::Status s = m.Text(kSpecVersion, record.SpecVersion); !s.ok()) return s.error();
  if (std::optional<json::Value> dataset = m.Get(kDataset)) {
    const json::Path datasetAt = m.At(kDataset);
    fault::Result<json::Members> said = json::Members::Of(*dataset, kDatasetNames, unknown, datasetAt);
    if (!said.ok()) return said.error();
    if (said->Has(kRowsTotal)) {
      if (fault::Status s = said->Int(kRowsTotal, record.RowsTotal); !s.ok()) return s.error();
      record.HasRowsTotal = true;
    }
  }
  if (std::optional<json::Value> rows = m.Get(kRows)) {
    const json::Path rowsAt = m.At(kRows);
    fault::Result<json::List> list = rows->AsList(rowsAt);
    if (!list.ok()) return list.error();
    auto storage = std::make_shared<response::Storage>();
    keeper keep(*storage);
    const json::ListParts::Part* last = parts == nullptr ? nullptr : &parts->list.parts.back();
    const std::size_t count = last == nullptr ? list->size() : last->first + last->count;
    // Every row is written once, in order: on huge pages when there are enough of them (see
    // shared/huge_pages.h), marked between the allocation and the first write.
    record.Rows.reserve(count);
    shared::AdviseHugePages(record.Rows.data(), count * sizeof(response::Row));
    record.Rows.resize(count);
    const auto decodeAll = [&](const json::List& values, std::size_t i) -> fault::Status {
      for (const json::Value value : values) {
        const json::Path rowAt = rowsAt.Index(i);
        if (fault::Status s = decodeRow(value, unknown, rowAt, keep, record.Rows[i]); !s.ok()) return s;
        ++i;
      }
      return fault::Ok();
    };
    if (parts == nullptr) {
      if (fault::Status s = decodeAll(*list, 0); !s.ok()) return s.error();
    } else {
      for (const json::ListParts::Part& part : parts->list.parts) {
        fault::Result<json::Value> parsed =
            parts->parser.Parse({"[", parts->text.substr(part.begin, part.end - part.begin), "]"});
        if (!parsed.ok()) return std::move(parsed).error();
        fault::Result<json::List> values = parsed->AsList(rowsAt);
        if (!values.ok()) return values.error();
        if (fault::Status s = decodeAll(*values, part.first); !s.ok()) return s.error();
      }
    }
    record.Kept = std::move(storage);
    record.HasRows = true;
  }
  return record;
}

// The failure of a reading that stands, with the decoder's error as its cause.
Error standing(const std::string& path, const Error& cause) {
  if (fault::Carries(cause, json::kErrTrailing))
    return Error::Wrap(Kind::kConfig, cause, path + " carries more than one document, and a run is one record");
  // A document that is not JSON at all, cut short for one, has no member names to check.
  if (fault::Carries(cause, json::kErrNotJSON)) {
    return Error::Wrap(Kind::kConfig, cause,
                       path + " is not a response record this build can read, because it is not whole JSON");
  }
  return Error::Wrap(Kind::kConfig, cause,
                     path +
                         " is not a response record this build can read. See docs/application-response.md "
                         "for the shape, and check the member names");
}

Error anotherMajor(const std::string& path, std::string_view version) {
  return Error::New(Kind::kConfig,
                    path + " is written to version " + shared::Shorten(version) +
                        " of the response format, and this build speaks " + std::string(response::kFormatVersion) +
                        ". A different major version is one where what a field means has changed, so a "
                        "comparison against it would be a verdict on your application drawn from a "
                        "document this build cannot read")
      .DoInstead("write the record to a version this build speaks, or use a build that speaks the one it is "
                 "written to");
}

// The failure of reading the file, in the record's words.
Error readFailure(const std::string& path, const Error& failed) {
  if (fault::Carries(failed, boundedfile::kErrTooLarge)) {
    return Error::New(Kind::kData, path + " is larger than " + std::string(kMaxSizeShown) +
                                      ", which is as much of a response record as this build reads")
        .DoInstead("split the run into smaller datasets, each with its own manifest and record, and verify each "
                   "record against its own manifest");
  }
  if (fault::Carries(failed, boundedfile::kErrChangedWhileRead)) {
    return Error::New(Kind::kData, path + " grew past " + std::string(kMaxSizeShown) +
                                      " while it was being read, so something else is writing it")
        .DoInstead("compare against a record the application has finished writing");
  }
  if (fault::Carries(failed, boundedfile::kErrDevice)) {
    return Error::Wrap(Kind::kIO, failed, "cannot read the response record " + path)
        .DoInstead("give the path of the record your test wrote, or of the named pipe it writes to");
  }
  return Error::Wrap(Kind::kIO, failed, "cannot read the response record " + path);
}

fault::Result<std::string> readWhole(const std::string& path, store::Reader& reader) {
  fault::Result<std::string> text = boundedfile::Read(path, response::kMaxSize, json::kPadding, reader);
  if (text.ok()) return text;
  return readFailure(path, text.error());
}

}  // namespace

namespace {

// A document of another kind this build reads (a manifest, a recipe written as JSON), told by
// its top-level members, named as what it is; none for anything else.
std::optional<Error> anotherDocument(const std::string& path, const json::Value& root) {
  static constexpr std::array<std::string_view, 6> kTelling = {"spec_version", "rows",     "defects",
                                                               "run",          "entities", "version"};
  const fault::Result<json::Members> members = json::Members::Of(root, kTelling, json::Unknown::kIgnore, json::Path());
  if (!members.ok()) return std::nullopt;
  std::vector<std::string_view> names;
  for (std::size_t i = 0; i < kTelling.size(); ++i)
    if (members->Has(i)) names.push_back(kTelling[i]);
  const std::optional<document::Kind> kind = document::KindOf(names);
  if (!kind || *kind == document::Kind::kRecord) return std::nullopt;
  return Error::New(Kind::kConfig, document::Misplaced(path, *kind, document::Kind::kRecord));
}

// The record a strict reading of root failed on, when a lenient one takes it: a document of a
// later minor version may add members, and what this build knows of it is read. Otherwise the
// strict failure stands, or, for another major version, that refusal, or, for another kind of
// document, that it is one. lenient is null when the lenient reading failed too.
fault::Result<Record> leniently(const std::string& path, const json::Value& root, const Error& strict,
                                std::optional<Record> lenient) {
  if (std::optional<Error> other = anotherDocument(path, root)) return *other;
  if (!lenient) return standing(path, strict);
  switch (version::Compatibility(response::kFormatVersion, lenient->SpecVersion)) {
    case version::Reading::kLater:
      return std::move(*lenient);
    case version::Reading::kUnreadable:
      if (!shared::Blank(lenient->SpecVersion)) return anotherMajor(path, lenient->SpecVersion);
      return standing(path, strict);
    case version::Reading::kAsWritten:
    case version::Reading::kEarlier:
      break;
  }
  return standing(path, strict);
}

// The record read, once its problems are known: refused for any of them, or for another major
// version.
fault::Result<Record> usable(const std::string& path, Record record, const std::vector<std::string>& problems) {
  if (!problems.empty()) return Error::New(Kind::kConfig, path + " cannot be compared: " + shared::Sentences(problems));
  if (version::Compatibility(response::kFormatVersion, record.SpecVersion) == version::Reading::kUnreadable)
    return anotherMajor(path, record.SpecVersion);
  return record;
}

// The record in a parsed document (with parts, one whose rows are emptied), strictly, or
// leniently for a later minor version.
fault::Result<Record> readRecord(const std::string& path, const json::Value& root, const inParts* parts) {
  fault::Result<Record> record = decode(root, json::Unknown::kRefuse, parts);
  if (!record.ok()) {
    fault::Result<Record> lenient = decode(root, json::Unknown::kIgnore, parts);
    record = leniently(path, root, record.error(),
                       lenient.ok() ? std::optional<Record>(std::move(*lenient)) : std::optional<Record>());
    if (!record.ok()) return record;
  }
  const std::vector<std::string> problems = record->Problems();
  return usable(path, std::move(*record), problems);
}

}  // namespace

namespace {

// The record in a text read whole.
fault::Result<Record> loadText(const std::string& path, std::string text) {
  // A record is mostly its rows, read a part at a time where the text plainly shows where they
  // stand. A reading in parts that fails is done again whole, so that every failure is the one
  // the whole document gives, with the line and column of a flaw.
  if (const std::optional<json::ListParts> list = json::FindListParts(text, kRecordNames[kRows], kPartBytes)) {
    fault::Result<json::Document> around = json::Document::Parse(list->Around(text));
    if (around.ok()) {
      json::Parser parser;
      const inParts parts{text, *list, parser};
      fault::Result<Record> record = readRecord(path, around->Root(), &parts);
      if (record.ok()) return record;
    }
  }
  // A text the parser refuses is refused the same way by a lenient reading, so the strict
  // failure stands at once.
  fault::Result<json::Document> document = json::Document::Parse(std::move(text));
  if (!document.ok()) return standing(path, document.error());
  return readRecord(path, document->Root(), nullptr);
}

// How much of a pipe is kept as it is read, so that a record the reading as it arrives cannot
// take is read again whole from what was kept: a file can be opened again, a pipe cannot.
constexpr std::size_t kPipeKept = std::size_t{64} << 20;
// The rows of a part of a record read as it arrives are about this many bytes: the parser's
// memory is some twenty times a part, so a small part keeps it well below the record's size,
// even for a record of a few hundred kilobytes.
constexpr std::size_t kStreamedPartBytes = std::size_t{16} << 10;

// The reading of a record's rows as they arrive, one part after another.
class streamed {
 public:
  explicit streamed(Rows& rows) : rows_(rows) {}

  // One part of the list: its elements' text and the index of the first. False once the
  // parser has refused a part: the reading ends there.
  bool Part(std::string_view text, std::size_t first) {
    partly(text, first);
    return !unparsed_;
  }

  // The reading of one part, as Part says.
  void partly(std::string_view text, std::size_t first) {
    // Parsed even after a row neither reading takes: a text that is not JSON is refused for
    // that, wherever its flaw stands, as the whole reading refuses it.
    fault::Result<json::Value> parsed = parser_.ParseInPlace(text);
    if (!parsed.ok()) {
      unparsed_ = std::move(parsed).error();
      return;
    }
    if (hard_) return;
    const json::Path document;
    const json::Path rowsAt = document.Member(kRecordNames[kRows]);
    fault::Result<json::List> values = parsed->AsList(rowsAt);
    if (!values.ok()) {
      unparsed_ = values.error();
      return;
    }
    response::Storage storage;
    keeper keep(storage);
    std::size_t i = first;
    for (const json::Value value : *values) {
      const json::Path rowAt = rowsAt.Index(i++);
      Row row;
      fault::Status strict = decodeRow(value, json::Unknown::kRefuse, rowAt, keep, row);
      if (!strict.ok()) {
        // What a strict reading of the whole record would have stopped at first.
        if (!strictFirst_) strictFirst_ = strict.error();
        row = Row{};
        if (fault::Status lenient = decodeRow(value, json::Unknown::kIgnore, rowAt, keep, row); !lenient.ok()) {
          hard_ = true;
          return;
        }
      }
      rows_.Take(row);
    }
  }

  // The record, once the document around the list is parsed: the envelope read as Load reads
  // it, strictly and then leniently for a later minor version, the rows' failures weighed
  // after the envelope's as a reading of the whole document meets them.
  fault::Result<Envelope> Finish(const std::string& path, const json::Value& root) {
    fault::Result<Record> envelope = decode(root, json::Unknown::kRefuse, nullptr);
    const std::optional<Error> failed = envelope.ok() ? strictFirst_ : std::optional<Error>(envelope.error());
    if (failed) {
      fault::Result<Record> lenient = decode(root, json::Unknown::kIgnore, nullptr);
      envelope = leniently(path, root, *failed,
                           lenient.ok() && !hard_ ? std::optional<Record>(std::move(*lenient)) : std::optional<Record>());
      if (!envelope.ok()) return std::move(envelope).error();
    }
    const std::vector<std::string> problems = rows_.Problems(envelope->SpecVersion);
    fault::Result<Record> read = usable(path, std::move(*envelope), problems);
    if (!read.ok()) return std::move(read).error();
    return Envelope{std::move(read->SpecVersion), read->RowsTotal, read->HasRowsTotal};
  }

  // The parser refused a part: the text is not JSON, and a whole reading says where.
  const std::optional<Error>& Unparsed() const { return unparsed_; }

 private:
  Rows& rows_;
  json::Parser parser_;
  std::optional<Error> strictFirst_;
  bool hard_ = false;  // a row neither reading takes
  std::optional<Error> unparsed_;
};

}  // namespace

fault::Result<Record> Load(const std::string& path, store::Reader& reader) {
  fault::Result<std::string> text = readWhole(path, reader);
  if (!text.ok()) return std::move(text).error();
  return loadText(path, std::move(*text));
}

namespace {

fault::Result<Envelope> readStreamed(const std::string& path, store::Reader& reader, Rows& rows) {
  fault::Result<boundedfile::Pieces> opened = boundedfile::Pieces::Open(path, response::kMaxSize, reader);
  if (!opened.ok()) return readFailure(path, opened.error());
  boundedfile::Pieces& file = *opened;
  file.Keep(kPipeKept);
  const auto more = [&file](std::span<char> into) { return file.More(into); };
  streamed reading(rows);
  fault::Result<std::optional<std::string>> around = json::StreamListParts(
      more, kRecordNames[kRows], kStreamedPartBytes,
      [&reading](std::string_view part, std::size_t first, std::size_t) { return reading.Part(part, first); });
  if (!around.ok()) return readFailure(path, around.error());
  std::optional<Error> unparsed = reading.Unparsed();
  if (*around && !unparsed) {
    fault::Result<json::Document> document = json::Document::Parse(std::move(**around));
    if (document.ok()) return reading.Finish(path, document->Root());
    unparsed = document.error();
  }

  // A file is first read again only as far as a flaw in it, so that a record broken early and
  // running on is refused for what stands where it breaks, without being held whole.
  if (file.Regular()) {
    fault::Result<boundedfile::Pieces> again = file.Again();
    if (!again.ok()) return readFailure(path, again.error());
    fault::Result<std::optional<Error>> flaw =
        json::Refusal([&again](std::span<char> into) { return again->More(into); });
    if (!flaw.ok()) return readFailure(path, flaw.error());
    if (*flaw) return standing(path, **flaw);
  }

  // Read whole, so that what the parts cannot say is said as Load says it.
  rows.Restart();
  fault::Result<std::optional<std::string>> whole = file.Whole(json::kPadding);
  if (!whole.ok()) return readFailure(path, whole.error());
  if (!*whole) {
    if (unparsed) return standing(path, *unparsed);
    return Error::New(Kind::kConfig, path +
                                         " is not a response record this build can read as it arrives, and a pipe "
                                         "cannot be read again to find out why: the rows have to stand in one list "
                                         "under \"rows\"")
        .DoInstead("write the record to a file and compare that, to be told where it goes wrong");
  }
  fault::Result<Record> record = loadText(path, std::move(**whole));
  if (!record.ok()) return std::move(record).error();
  for (const Row& row : record->Rows) rows.Take(row);
  return Envelope{std::move(record->SpecVersion), record->RowsTotal, record->HasRowsTotal};
}

}  // namespace

fault::Result<Envelope> Read(const std::string& path, store::Reader& reader, Rows& rows) {
  // A record within the size bound that has to be read whole can still be more than the
  // memory there is: that is refused as a record too large for here, never a crash.
  try {
    return readStreamed(path, reader, rows);
  } catch (const std::bad_alloc&) {
    return Error::New(Kind::kData, "there is not enough memory here to read the response record " + path + " whole")
        .DoInstead("split the run into smaller datasets, each with its own manifest and record, and verify each "
                   "record against its own manifest");
  }
}

std::array<std::string, 3> Example(std::string_view entity) {
  std::string names;
  if (!entity.empty()) names = "\"entity\": " + json::Quoted(entity) + ", ";
  return {"{\"spec_version\": \"0.2\", \"rows\": [",
          "  {" + names + "\"row\": 1, \"verdict\": \"rejected\", \"code\": \"ERR_CHECKSUM\"},",
          "  {" + names + "\"row\": 2, \"verdict\": \"accepted\"}]}"};
}

}  // namespace rvane::responsejson
