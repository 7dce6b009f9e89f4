#include "adapter/manifestjson/load.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <new>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "adapter/boundedfile/boundedfile.h"
#include "adapter/json/parts.h"
#include "adapter/json/read.h"
#include "adapter/manifestjson/writer.h"
#include "domain/document/kind.h"
#include "domain/provider/show.h"
#include "fault/bug.h"
#include "shared/prose.h"
#include "shared/text.h"
#include "version/version.h"

namespace rvane::manifestjson {

namespace {

using json::Members;
using json::Path;
using json::Unknown;
using json::Value;

// The members this build reads, per object. Members it writes and does not read back
// ("profile", "defects_requested", "defects_applied") are left out, so they are passed over
// like any member it does not know.
enum { kSpecVersion, kDefects, kRun };
constexpr std::array<std::string_view, 3> kTopNames{"spec_version", "defects", "run"};

enum { kID, kLocation, kMutator, kLayer, kApplied, kValueBefore, kValueAfter, kExpectation, kConfidence, kRationale,
       kFailureReason, kFailureKind };
constexpr std::array<std::string_view, 12> kEntryNames{
    "id",         "location",    "mutator",   "layer",          "applied",     "value_before",
    "value_after", "expectation", "confidence", "rationale", "failure_reason", "failure_kind"};

enum { kEntity, kRow, kField, kPath, kByteOffset, kRelated };
constexpr std::array<std::string_view, 6> kLocationNames{"entity", "row", "field", "path", "byte_offset", "related"};

enum { kGeneratedAt, kSeed, kLocale, kCatalogVersion, kRecipe, kPolicy, kTag, kSource, kSchemaInference, kRowsTotal,
       kEntities, kRowsMutated };
constexpr std::array<std::string_view, 12> kRunNames{
    "generated_at", "seed",   "locale",           "catalog_version", "recipe",   "policy",
    "tag",          "source", "schema_inference", "rows_total",      "entities", "rows_mutated"};

enum { kEntityName, kEntityRows };
constexpr std::array<std::string_view, 2> kEntityNames{"entity", "rows_total"};

enum { kMethod, kColumns, kRelations, kNotInferred, kColumnsTotal, kEmptyLinesLeftOut };
constexpr std::array<std::string_view, 6> kInferenceNames{"method",        "columns",      "relations",
                                                          "not_inferred",  "columns_total", "empty_lines_left_out"};

enum { kColumnField, kColumnType, kColumnScheme, kColumnBasis };
constexpr std::array<std::string_view, 4> kColumnNames{"field", "type", "numbering_scheme", "basis"};

enum { kRelationField, kRelationWith, kRelationKind, kRelationBasis };
constexpr std::array<std::string_view, 4> kRelationNames{"field", "with", "kind", "basis"};

constexpr std::array<std::string_view, 1> kRecordNames{"rows"};
constexpr std::array<std::string_view, 1> kRowNames{"verdict"};

// An entry's location stands four levels into the document (the document, its entry list, the
// entry, the location), and each level of related locations adds two.
constexpr std::size_t kLocationLevel = 4;

constexpr std::size_t kMiB = 1024 * 1024;

// Decodes each element of the list member `name` with Decode(value, path, out).
template <typename T, typename Decode>
fault::Status eachOf(const Members& members, std::size_t name, std::vector<T>& out, Decode decode) {
  const std::optional<Value> given = members.Get(name);
  if (!given) return fault::Ok();
  const Path at = members.At(name);
  fault::Result<json::List> list = given->AsList(at);
  if (!list.ok()) return std::move(list).error();
  out.reserve(list->size());
  std::size_t index = 0;
  for (const Value element : *list) {
    const Path elementAt = at.Index(index++);
    T item{};
    if (fault::Status read = decode(element, elementAt, item); !read.ok()) return read;
    out.push_back(std::move(item));
  }
  return fault::Ok();
}

// Reads the texts of several members in turn, stopping at the first wrong type.
fault::Status texts(const Members& members, std::initializer_list<std::pair<std::size_t, std::string*>> wanted) {
  for (const auto& [name, out] : wanted) {
    if (fault::Status read = members.Text(name, *out); !read.ok()) return read;
  }
  return fault::Ok();
}

// Related locations are read by recursion, bounded by the nesting the JSON reader allows, so no
// document can take the stack deeper than that whatever the layer below lets through.
fault::Status decodeLocation(const Value& value, const Path& at, manifest::Location& out, std::size_t level) {
  if (level > json::kMaxDepth) {
    return fault::Error::New(fault::Kind::kConfig, "the related locations of an entry nest deeper than the " +
                                                      std::to_string(json::kMaxDepth) +
                                                      " levels a manifest document may have");
  }
  fault::Result<Members> members = Members::Of(value, kLocationNames, Unknown::kIgnore, at);
  if (!members.ok()) return std::move(members).error();
  const Members& m = *members;
  if (fault::Status read = texts(m, {{kEntity, &out.Entity}, {kField, &out.Field}, {kPath, &out.Path}}); !read.ok()) {
    return read;
  }
  if (fault::Status read = m.Int(kRow, out.Row); !read.ok()) return read;
  if (m.Has(kByteOffset)) {
    if (fault::Status read = m.Int(kByteOffset, out.ByteOffset); !read.ok()) return read;
    out.HasByteOffset = true;
  }
  return eachOf(m, kRelated, out.Related, [level](const Value& v, const Path& p, manifest::Location& related) {
    return decodeLocation(v, p, related, level + 2);
  });
}

// Reads a word of a closed vocabulary into its value; a word the vocabulary does not hold (a
// missing one reads as the empty word) is kept as written in `unread`, for the checks to quote.
template <typename T>
fault::Status word(const Members& members, std::size_t name, std::optional<T> (*parse)(std::string_view), T& out,
                   std::optional<std::string>& unread) {
  std::string_view text;
  if (fault::Status read = members.Text(name, text); !read.ok()) return read;
  if (const std::optional<T> value = parse(text)) {
    out = *value;
  } else {
    unread.emplace(text);
  }
  return fault::Ok();
}

fault::Status decodeDefect(const Value& value, const Path& at, manifest::Defect& out, manifest::Unread& unread) {
  fault::Result<Members> members = Members::Of(value, kEntryNames, Unknown::kIgnore, at);
  if (!members.ok()) return std::move(members).error();
  const Members& m = *members;
  if (fault::Status read = texts(m, {{kID, &out.ID}, {kMutator, &out.Mutator}, {kLayer, &out.Layer}}); !read.ok()) {
    return read;
  }
  if (fault::Status read = word(m, kExpectation, catalog::ParseExpectation, out.Expectation, unread.Expectation);
      !read.ok()) {
    return read;
  }
  if (fault::Status read = word(m, kConfidence, catalog::ParseConfidence, out.Confidence, unread.Confidence);
      !read.ok()) {
    return read;
  }
  if (fault::Status read = texts(m, {{kRationale, &out.Rationale}, {kFailureReason, &out.FailureReason}}); !read.ok()) {
    return read;
  }
  // The empty word, or none, is no kind: that of an applied entry.
  std::string_view failureKind;
  if (fault::Status read = m.Text(kFailureKind, failureKind); !read.ok()) return read;
  if (!failureKind.empty()) {
    out.FailureKind = manifest::ParseFailureKind(failureKind);
    if (!out.FailureKind) unread.FailureKind.emplace(failureKind);
  }
  if (fault::Status read = m.Bool(kApplied, out.Applied); !read.ok()) return read;
  // A value that is given sets its flag even when it is empty: an emptied value is a value.
  if (m.Has(kValueBefore)) {
    if (fault::Status read = m.Text(kValueBefore, out.ValueBefore); !read.ok()) return read;
    out.HasValueBefore = true;
  }
  if (m.Has(kValueAfter)) {
    if (fault::Status read = m.Text(kValueAfter, out.ValueAfter); !read.ok()) return read;
    out.HasValueAfter = true;
  }
  if (const std::optional<Value> location = m.Get(kLocation)) {
    const Path locationAt = m.At(kLocation);
    return decodeLocation(*location, locationAt, out.Location, kLocationLevel);
  }
  return fault::Ok();
}

fault::Status decodeInference(const Value& value, const Path& at, manifest::Inference& out) {
  fault::Result<Members> members = Members::Of(value, kInferenceNames, Unknown::kIgnore, at);
  if (!members.ok()) return std::move(members).error();
  const Members& m = *members;
  if (fault::Status read = m.Text(kMethod, out.Method); !read.ok()) return read;
  if (fault::Status read = m.Int(kColumnsTotal, out.ColumnsTotal); !read.ok()) return read;
  if (fault::Status read = m.Int(kEmptyLinesLeftOut, out.EmptyLinesLeftOut); !read.ok()) return read;
  if (fault::Status read =
          eachOf(m, kColumns, out.Columns,
                 [](const Value& v, const Path& p, manifest::InferredColumn& column) -> fault::Status {
                   fault::Result<Members> c = Members::Of(v, kColumnNames, Unknown::kIgnore, p);
                   if (!c.ok()) return std::move(c).error();
                   return texts(*c, {{kColumnField, &column.Field},
                                     {kColumnType, &column.Type},
                                     {kColumnScheme, &column.Scheme},
                                     {kColumnBasis, &column.Basis}});
                 });
      !read.ok()) {
    return read;
  }
  if (fault::Status read =
          eachOf(m, kRelations, out.Relations,
                 [](const Value& v, const Path& p, manifest::InferredRelation& relation) -> fault::Status {
                   fault::Result<Members> r = Members::Of(v, kRelationNames, Unknown::kIgnore, p);
                   if (!r.ok()) return std::move(r).error();
                   return texts(*r, {{kRelationField, &relation.Field},
                                     {kRelationWith, &relation.With},
                                     {kRelationKind, &relation.Kind},
                                     {kRelationBasis, &relation.Basis}});
                 });
      !read.ok()) {
    return read;
  }
  return eachOf(m, kNotInferred, out.NotInferred,
                [](const Value& v, const Path& p, std::string& sentence) -> fault::Status {
                  fault::Result<std::string_view> text = v.Text(p);
                  if (!text.ok()) return std::move(text).error();
                  sentence.assign(*text);
                  return fault::Ok();
                });
}

fault::Status decodeRun(const Value& value, const Path& at, manifest::Run& out) {
  fault::Result<Members> members = Members::Of(value, kRunNames, Unknown::kIgnore, at);
  if (!members.ok()) return std::move(members).error();
  const Members& m = *members;
  if (fault::Status read = texts(m, {{kGeneratedAt, &out.GeneratedAt},
                                     {kSeed, &out.Seed},
                                     {kLocale, &out.Locale},
                                     {kCatalogVersion, &out.CatalogVersion},
                                     {kRecipe, &out.Recipe},
                                     {kPolicy, &out.Policy},
                                     {kTag, &out.Tag},
                                     {kSource, &out.Source}});
      !read.ok()) {
    return read;
  }
  if (fault::Status read = m.Int(kRowsTotal, out.RowsTotal); !read.ok()) return read;
  if (fault::Status read = m.Int(kRowsMutated, out.RowsMutated); !read.ok()) return read;
  if (fault::Status read = eachOf(m, kEntities, out.Entities,
                                  [](const Value& v, const Path& p, manifest::Entity& entity) -> fault::Status {
                                    fault::Result<Members> e = Members::Of(v, kEntityNames, Unknown::kIgnore, p);
                                    if (!e.ok()) return std::move(e).error();
                                    if (fault::Status name = e->Text(kEntityName, entity.Name); !name.ok()) return name;
                                    return e->Int(kEntityRows, entity.Rows);
                                  });
      !read.ok()) {
    return read;
  }
  if (const std::optional<Value> inference = m.Get(kSchemaInference)) {
    const Path inferenceAt = m.At(kSchemaInference);
    out.Inference.emplace();
    return decodeInference(*inference, inferenceAt, *out.Inference);
  }
  return fault::Ok();
}

// The entries of a part are about this many bytes: enough that parsing them costs little beyond
// the work, few enough that the parser's memory (some twenty times a part: its index, tape and
// strings) stays small beside the text and is reused part after part: at 16 KiB about 330 KB,
// small even beside a manifest of one mebibyte, for no more work than larger parts.
constexpr std::size_t kPartBytes = std::size_t{16} << 10;

// Converts to any member's type, so that an aggregate built from a run of them tells how many
// members it has.
struct anyMember {
  template <typename T>
  operator T() const {
    return T{};
  }
};

template <typename T, typename... Given>
constexpr std::size_t memberCount(Given... given) {
  if constexpr (requires { T{given..., anyMember{}}; }) {
    return memberCount<T>(given..., anyMember{});
  } else {
    return sizeof...(Given);
  }
}

// Makes entry a default one again, keeping the room its texts have, so that decoding entry
// after entry into it allocates for none of the texts once the first few are read. Every
// member of a defect and of its location is set here; the counts below stop the build when a
// member is added to either, until it is set here too.
static_assert(memberCount<manifest::Defect>() == 15, "recycle sets every member of a Defect: set the new one");
static_assert(memberCount<manifest::Location>() == 7, "recycle sets every member of a Location: set the new one");
void recycle(manifest::Defect& entry) {
  for (std::string* text : {&entry.ID, &entry.Mutator, &entry.Layer, &entry.ValueBefore, &entry.ValueAfter,
                            &entry.Rationale, &entry.FailureReason, &entry.Location.Entity, &entry.Location.Field,
                            &entry.Location.Path}) {
    text->clear();
  }
  entry.Location.Row = 0;
  entry.Location.ByteOffset = 0;
  entry.Location.HasByteOffset = false;
  entry.Location.Related.clear();
  entry.Applied = entry.HasValueBefore = entry.HasValueAfter = false;
  entry.Expectation = {};
  entry.Confidence = {};
  entry.FailureKind.reset();
  entry.Profile.reset();
}

// Decodes the entries of a list, the first of them numbered index, each into entry and then
// handed to each.
fault::Status decodeEntries(const json::List& elements, std::size_t index, const Path& at, manifest::Defect& entry,
                            const std::function<void(const manifest::Defect&, const manifest::Unread&)>& each) {
  for (const Value element : elements) {
    const Path elementAt = at.Index(index++);
    recycle(entry);
    manifest::Unread unread;
    if (fault::Status read = decodeDefect(element, elementAt, entry, unread); !read.ok()) return read;
    each(entry, unread);
  }
  return fault::Ok();
}

// What the document says: the envelope returned, each entry handed to `each` as it is decoded.
// A document whose entries were handed on as they arrived has its entry list emptied.
fault::Result<Envelope> decode(const Value& root,
                               const std::function<void(const manifest::Defect&, const manifest::Unread&)>& each,
                               const std::function<void(std::size_t)>& expect) {
  const Path document;
  fault::Result<Members> members = Members::Of(root, kTopNames, Unknown::kIgnore, document);
  if (!members.ok()) return std::move(members).error();
  const Members& m = *members;
  Envelope out;
  if (fault::Status read = m.Text(kSpecVersion, out.SpecVersion); !read.ok()) return std::move(read).error();
  if (const std::optional<Value> given = m.Get(kDefects)) {
    const Path at = m.At(kDefects);
    fault::Result<json::List> list = given->AsList(at);
    if (!list.ok()) return std::move(list).error();
    if (expect) expect(list->size());
    manifest::Defect entry{};
    if (fault::Status read = decodeEntries(*list, 0, at, entry, each); !read.ok()) return std::move(read).error();
  }
  if (const std::optional<Value> run = m.Get(kRun)) {
    const Path runAt = m.At(kRun);
    if (fault::Status read = decodeRun(*run, runAt, out.Run); !read.ok()) return std::move(read).error();
  }
  return out;
}

// Whether the document reads as a response record: an object whose "rows" are objects each with
// a text "verdict", at least one of them not blank. Anything that does not decode so is not one.
bool responseRecord(const Value& root) {
  const Path document;
  fault::Result<Members> record = Members::Of(root, kRecordNames, Unknown::kIgnore, document);
  if (!record.ok()) return false;
  const std::optional<Value> rows = record->Get(0);
  if (!rows) return false;
  const Path rowsAt = record->At(0);
  fault::Result<json::List> list = rows->AsList(rowsAt);
  if (!list.ok()) return false;
  bool judged = false;
  std::size_t index = 0;
  for (const Value row : *list) {
    const Path rowAt = rowsAt.Index(index++);
    fault::Result<Members> members = Members::Of(row, kRowNames, Unknown::kIgnore, rowAt);
    if (!members.ok()) return false;
    std::string_view verdict;
    if (!members->Text(0, verdict).ok()) return false;
    judged = judged || !shared::Blank(verdict);
  }
  return judged;
}

std::string megabytes() { return std::to_string(kMaxSize / kMiB) + " MiB"; }


// The failure of reading the file, in the manifest's words.
fault::Error readFailure(const std::string& path, const fault::Error& cause) {
  using fault::Error;
  using fault::Kind;
  if (fault::Carries(cause, boundedfile::kErrTooLarge)) {
    return Error::New(Kind::kData, path + " is larger than " + megabytes() +
                                      ", which is as much of a manifest as this build reads back at once. " +
                                      std::string(manifest::kSizeCause))
        .DoInstead("produce it again and " + std::string(manifest::kSizeAdvice));
  }
  if (fault::Carries(cause, boundedfile::kErrChangedWhileRead)) {
    return Error::New(Kind::kData, path + " grew past " + megabytes() +
                                      " while it was being read, so something else is " + "writing it")
        .DoInstead("compare against a manifest that a run has finished writing");
  }
  if (fault::Carries(cause, boundedfile::kErrDevice)) {
    return Error::Wrap(Kind::kIO, cause, "cannot read the manifest " + path)
        .DoInstead("give the path of the manifest file a run wrote");
  }
  return Error::Wrap(Kind::kIO, cause, "cannot read the manifest " + path);
}

// What the entries read so far come to: the manifest's own checks, the entries' disagreements
// with the catalog (judged once the envelope says which catalog they are of), and their count.
struct gathered {
  manifest::Checks checks;
  std::vector<std::string> disagreements;
  std::size_t entries = 0;
};

// The manifest in its text, read whole: what a reading as it arrives could not take, read
// again so that every failure is the one the whole document gives (a flaw in a later part is
// reported before a wrong value in an earlier one, and a flaw with its line and column).
struct wholly {
  fault::Result<Envelope> read = Envelope{};
  std::optional<json::Document> document;
};

wholly readWhole(std::string text, gathered& got,
                 const std::function<void(const manifest::Defect&, const manifest::Unread&)>& kept,
                 const std::function<void(std::size_t)>& expect) {
  const std::size_t handed = got.entries;
  got = gathered{};
  wholly out;
  fault::Result<json::Document> parsed = json::Document::Parse(std::move(text));
  if (!parsed.ok()) {
    out.read = std::move(parsed).error();
    return out;
  }
  out.document.emplace(std::move(parsed).value());
  out.read = decode(out.document->Root(), kept, expect);
  // The entries handed on as they arrived would be handed twice.
  if (out.read.ok() && handed != 0) throw fault::Bug("manifestjson: a manifest reads whole and not as it arrives");
  return out;
}

}  // namespace

namespace {

// The refusal of a document that is not a manifest this build can read, for what was wrong.
fault::Error notManifest(const std::string& path, fault::Error cause) {
  return fault::Error::Wrap(fault::Kind::kConfig, std::move(cause),
                            path + " is not a manifest this build can read. It has to be the JSON manifest a run " +
                                "wrote, rather than one of the forms exported beside it");
}

// Reads the document from file, handing each entry to kept as it is decoded, and gives what was
// read, or the refusal of a document that cannot be read.
fault::Result<wholly> readDocument(const std::string& path, boundedfile::Pieces& file, gathered& got,
                                   const std::function<void(const manifest::Defect&, const manifest::Unread&)>& kept,
                                   const std::function<void(std::size_t)>& expect) {
  using fault::Error;
  const auto more = [&file](std::span<char> into) { return file.More(into); };
  // A file is read as it arrives, an entry list's part at a time, so that no more of its text is
  // held than a part and a piece; what that reading cannot take is read again whole, to be
  // refused as the whole document is. Only the entries are handed on as they come, and only
  // once the whole document has been read is it judged.
  wholly read;
  bool streamed = false;
  {
    json::Parser parser;
    manifest::Defect entry{};
    bool failed = false;
    const Path document;
    const Path at = document.Member(kTopNames[kDefects]);
    fault::Result<std::optional<std::string>> around = json::StreamListParts(
        more, kTopNames[kDefects], kPartBytes, [&](std::string_view part, std::size_t first, std::size_t) {
          fault::Result<Value> parsed = parser.ParseInPlace(part);
          fault::Result<json::List> elements = parsed.ok() ? parsed->AsList(at) : fault::Result<json::List>(parsed.error());
          failed = !elements.ok() || !decodeEntries(*elements, first, at, entry, kept).ok();
          return !failed;
        });
    if (!around.ok()) return readFailure(path, around.error());
    if (*around && !failed) {
      fault::Result<json::Document> parsed = json::Document::Parse(std::move(**around));
      if (parsed.ok()) {
        // The entry list is empty in what stands around it: its entries were handed on.
        read.read = decode(parsed->Root(), kept, {});
        streamed = read.read.ok();
      }
    }
  }
  if (!streamed && file.Regular()) {
    // A file is first read again only as far as a flaw in it, so that a manifest broken early
    // and running on is refused for what stands where it breaks, without being held whole.
    fault::Result<boundedfile::Pieces> again = file.Again();
    if (!again.ok()) return readFailure(path, again.error());
    fault::Result<std::optional<Error>> flaw =
        json::Refusal([&again](std::span<char> into) { return again->More(into); });
    if (!flaw.ok()) return readFailure(path, flaw.error());
    if (*flaw) return notManifest(path, std::move(**flaw));
  }
  if (!streamed) {
    fault::Result<std::optional<std::string>> whole = file.Whole(json::kPadding);
    if (!whole.ok()) return readFailure(path, whole.error());
    if (!*whole) throw fault::Bug("manifestjson: a pipe kept to its limit kept less than it gave");
    read = readWhole(std::move(**whole), got, kept, expect);
  }
  if (!read.read.ok()) return notManifest(path, std::move(read.read).error());
  return read;
}

// Judges what was read as a manifest this build would have written, against the catalog it
// was made from, and gives its envelope or the refusal.
fault::Result<Envelope> judged(const std::string& path, wholly& read, gathered& got,
                               const catalog::Catalog& described) {
  using fault::Error;
  using fault::Kind;
  Envelope& doc = *read.read;
  manifest::Checks& checks = got.checks;
  std::vector<std::string>& disagreements = got.disagreements;

  if (got.entries == 0 && read.document) {
    const Value root = read.document->Root();
    if (doc.SpecVersion.empty()) {
      return Error::New(Kind::kConfig,
                        path + " carries neither a spec version nor a single entry, so it is not a manifest");
    }
    if (responseRecord(root)) {
      return Error::New(Kind::kConfig, document::Misplaced(path, document::Kind::kRecord, document::Kind::kManifest));
    }
  }

  const std::string_view speaks = version::Current().Manifest;
  const version::Reading reading = version::Compatibility(speaks, doc.SpecVersion);
  std::vector<std::string> problems = checks.Finish(doc.SpecVersion, doc.Run);
  // A manifest of a later catalog may name damage this build's catalog lacks, or describe it
  // otherwise; one of this catalog or an earlier one has to agree with it.
  const std::string& catalogVersion = doc.Run.CatalogVersion;
  if (!shared::Blank(catalogVersion)) {
    const version::Reading catalogReading = version::Compatibility(described.Version(), catalogVersion);
    if (catalogReading == version::Reading::kUnreadable) {
      problems.push_back("the envelope's catalog_version " + provider::Show(catalogVersion) +
                         " is not a version of the catalog this build carries, " + described.Version() +
                         ", so nothing says which catalog these identifiers came from");
    } else if (catalogReading != version::Reading::kLater) {
      for (std::string& problem : disagreements) problems.push_back(std::move(problem));
    }
    std::sort(problems.begin(), problems.end());
  }
  if (doc.Run.Entities.empty() && (reading == version::Reading::kAsWritten || reading == version::Reading::kLater)) {
    problems.emplace_back(
        "the envelope lists no entity, and from version 0.2 a manifest lists every entity of its dataset with the "
        "rows each one had");
  }
  if (!problems.empty()) {
    return Error::New(Kind::kConfig,
                      path + " is a manifest this build would not have written: " + shared::Sentences(problems));
  }
  if (reading == version::Reading::kUnreadable) {
    return Error::New(Kind::kConfig, path + " is written to version " + shared::Shorten(doc.SpecVersion) +
                                        " of the manifest format, and this build speaks " + std::string(speaks) +
                                        ". A different major version is one where what a field means has " +
                                        "changed, so reading it here would be guesswork")
        .DoInstead("use a build that speaks that version, or produce the manifest again with this one");
  }
  return std::move(read.read);
}

fault::Result<Envelope> readStreamed(const std::string& path, store::Reader& reader, const catalog::Catalog& described,
                                     const std::function<void(const manifest::Defect&)>& each,
                                     const std::function<void(std::size_t)>& expect) {
  gathered got;
  const auto kept = [&](const manifest::Defect& entry, const manifest::Unread& unread) {
    got.checks.Add(entry, unread);
    if (!shared::Blank(entry.ID)) {
      for (std::string& problem : entry.Against(described, unread)) got.disagreements.push_back(std::move(problem));
    }
    ++got.entries;
    each(entry);
  };

  fault::Result<boundedfile::Pieces> opened = boundedfile::Pieces::Open(path, kMaxSize, reader);
  if (!opened.ok()) return readFailure(path, opened.error());
  boundedfile::Pieces& file = *opened;
  // A pipe's text is kept whole, as far as the limit it is read under.
  file.Keep(kMaxSize);
  fault::Result<wholly> read = readDocument(path, file, got, kept, expect);
  if (!read.ok()) return std::move(read).error();
  return judged(path, *read, got, described);
}

}  // namespace

fault::Result<Envelope> Read(const std::string& path, store::Reader& reader, const catalog::Catalog& described,
                             const std::function<void(const manifest::Defect&)>& each,
                             const std::function<void(std::size_t)>& expect) {
  // A manifest within the size bound that has to be read whole can still be more than the
  // memory there is: that is refused as a manifest too large for here, never a crash.
  try {
    return readStreamed(path, reader, described, each, expect);
  } catch (const std::bad_alloc&) {
    return fault::Error::New(fault::Kind::kData,
                             "there is not enough memory here to read the manifest " + path + " whole. " +
                                 std::string(manifest::kSizeCause))
        .DoInstead("produce it again and " + std::string(manifest::kSizeAdvice));
  }
}

fault::Result<manifest::Manifest> Load(const std::string& path, store::Reader& reader,
                                       const catalog::Catalog& described) {
  std::vector<manifest::Defect> defects;
  fault::Result<Envelope> read = Read(
      path, reader, described, [&defects](const manifest::Defect& entry) { defects.push_back(entry); },
      [&defects](std::size_t entries) { defects.reserve(entries); });
  if (!read.ok()) return std::move(read).error();
  auto [made, problems] = manifest::New(std::move(read->SpecVersion), std::move(read->Run), std::move(defects));
  if (!problems.empty()) throw fault::Bug("manifestjson: a manifest Read passed fails the manifest checks");
  return std::move(made);
}

}  // namespace rvane::manifestjson
