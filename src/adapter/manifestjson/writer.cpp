/*
 * Writes a manifest to a sink as a stream: New writes the head and opens the list of entries, each
 * Add appends one entry, and Finish closes the list, writes the envelope and flushes. The calls
 * have to come in that order, with Finish last; an Add or another Finish after a successful one
 * throws fault::Bug. A failure while writing, or an entry refused by Add, is kept in error_ and
 * returned by every later call, so nothing more is written after it. Add also gathers the entities
 * its entries stand in, and Finish refuses an envelope that does not list them.
 */
#include "adapter/manifestjson/writer.h"

#include <utility>
#include <vector>

#include "fault/bug.h"

namespace rvane::manifestjson {

namespace {


// The envelope's layout: members four spaces in, the closing brace two, as the file's second
// level.
constexpr json::Style kEnvelope{.indent = "  ", .prefix = "  "};

// How deep the related locations of one location nest (its own level 0), counted without
// recursion and given up as soon as the count passes `most`.
std::size_t relatedDepth(const manifest::Location& location, std::size_t most) {
  // Nearly every entry has no related location, or a partner row without any of its own: those
  // are told without a stack.
  if (location.Related.empty()) return 0;
  bool flat = true;
  // One level is enough to look at here: if no related location has any of its own, the depth is 1
  // whatever their number.
  for (const manifest::Location& related : location.Related) flat = flat && related.Related.empty();
  if (flat) return 1;
  // Holds the places still to visit, each with its depth. For a location with a related place that
  // has one itself, the pairs taken off have depths 0, 1 and 2, and the result is 2. The pointers
  // lead into `location`, which must not change meanwhile.
  std::vector<std::pair<const manifest::Location*, std::size_t>> open{{&location, 0}};
  std::size_t deepest = 0;
  while (!open.empty()) {
    const auto [at, depth] = open.back();
    open.pop_back();
    if (depth > deepest) deepest = depth;
    // A parent is taken off before its children, so the first depth past the limit is exactly most
    // + 1. That is returned in place of the true depth, and it is enough for the caller's
    // comparison.
    if (deepest > most) break;
    for (const manifest::Location& related : at->Related) open.emplace_back(&related, depth + 1);
  }
  return deepest;
}

// Whether the location stands in an entity for the envelope's list: its entity when it has one,
// or the unnamed entity of a row; the same rule as Defect::NameEntities, kept here so that a
// run of millions of entries does not build a list of names for each.
bool standsIn(const manifest::Location& location) { return !location.Entity.empty() || location.Row > 0; }

}  // namespace

Writer::Writer(json::Sink& to) : out_(std::make_unique<json::Writer>(to, json::Style{}, kPieceBytes)) {}
// Moving hands over the json::Writer, and the object moved from has none left, so it may only be
// destroyed or assigned to.
Writer::Writer(Writer&&) noexcept = default;
Writer& Writer::operator=(Writer&&) noexcept = default;
Writer::~Writer() = default;

// Returns no status: a failure while writing the head stays in the Writer and comes back from the
// first Add or Finish.
Writer New(json::Sink& to, std::string_view specVersion) {
  Writer w(to);
  json::Writer& out = *w.out_;
  // Braces, brackets and commas of the top level are written by hand here, so they must be
  // balanced by hand too: the brace and the bracket opened in this function are closed in Finish.
  out.Verbatim("{\n  ");
  out.String("spec_version");
  out.Verbatim(": ");
  out.String(specVersion);
  out.Verbatim(",\n  ");
  out.String("defects");
  out.Verbatim(": [");
  w.settle("cannot write the manifest");
  return w;
}

// Carries a failure of the JSON writer over into error_, where the first one stays. It is called
// once after a group of writes, not after each.
const fault::Status& Writer::settle(std::string_view encoding) {
  if (!error_.ok() || out_->State().ok()) return error_;
  const fault::Error& cause = out_->State().error();
  // A value that cannot be encoded is the run's own doing and gets kRuntime with the caller's
  // wording. Any other cause counts as a failure of the output, kIO, under one fixed wording.
  if (fault::Carries(cause, json::kErrUnencodable)) {
    error_ = fault::Error::Wrap(fault::Kind::kRuntime, cause, std::string(encoding));
  } else {
    error_ = fault::Error::Wrap(fault::Kind::kIO, cause, "cannot write the manifest");
  }
  return error_;
}

fault::Status Writer::Add(const manifest::Defect& defect) {
  if (!error_.ok()) return error_;
  if (finished_) throw fault::Bug("manifestjson: an entry added after the manifest was finished");
  // Both checks come before the first byte of the entry, so a refused entry leaves no half-written
  // object behind. The refusal is still final: it is kept in error_, and the manifest can no
  // longer be finished.
  if (const std::vector<std::string> problems = defect.Problems(); !problems.empty()) {
    error_ = fault::Error::New(fault::Kind::kRuntime,
                               "this run built a manifest entry that cannot be recorded: " + problems.front());
    return error_;
  }
  if (relatedDepth(defect.Location, kMostRelated) > kMostRelated) {
    error_ = fault::Error::New(fault::Kind::kRuntime,
                               "this run built a manifest entry that cannot be recorded: " + defect.ID +
                                   ": its related locations nest deeper than " + std::to_string(kMostRelated) +
                                   " levels, which no reader of the file would take");
    return error_;
  }
  // The comma goes before an entry and not after it, because nobody knows at this point whether
  // another one follows. Only the first entry, with written_ at 0, goes without.
  out_->Verbatim(written_ == 0 ? std::string_view("\n    ") : std::string_view(",\n    "));
  writeEntry(defect);
  if (!settle("cannot write a manifest entry").ok()) return error_;
  // Counted only once the entry is known to be written; the count decides the separator of the
  // next entry and how Finish closes the list.
  ++written_;
  // Collects names for the check in Finish. The entry's own location and its direct related
  // locations count; places nested deeper are not looked at.
  if (standsIn(defect.Location) && !named_.contains(defect.Location.Entity)) named_.insert(defect.Location.Entity);
  for (const manifest::Location& related : defect.Location.Related) {
    if (standsIn(related) && !named_.contains(related.Entity)) named_.insert(related.Entity);
  }
  return error_;
}

void Writer::writeLocation(const manifest::Location& location) {
  json::Writer& out = *out_;
  out.BeginObject();
  if (!location.Entity.empty()) out.Member("entity", location.Entity);
  if (location.Row != 0) {
    out.Key("row");
    out.Int(location.Row);
  }
  if (!location.Field.empty()) out.Member("field", location.Field);
  if (!location.Path.empty()) out.Member("path", location.Path);
  // Zero is a real offset, so a flag decides here, unlike the row, where 0 means there is none and
  // the member is left out.
  if (location.HasByteOffset) {
    out.Key("byte_offset");
    out.Int(location.ByteOffset);
  }
  if (!location.Related.empty()) {
    out.Key("related");
    out.BeginArray();
    // Bounded: Add refused an entry whose related locations nest deeper than kMostRelated.
    for (const manifest::Location& related : location.Related) writeLocation(related);
    out.EndArray();
  }
  out.EndObject();
}

void Writer::writeEntry(const manifest::Defect& defect) {
  json::Writer& out = *out_;
  out.BeginObject();
  out.Member("id", defect.ID);
  out.Key("location");
  writeLocation(defect.Location);
  out.Member("mutator", defect.Mutator);
  out.Member("layer", defect.Layer);
  out.Key("applied");
  out.Bool(defect.Applied);
  // The flags decide, not the content, so a value that is present but empty is still written and
  // stays distinct from one that is absent.
  if (defect.HasValueBefore) out.Member("value_before", defect.ValueBefore);
  if (defect.HasValueAfter) out.Member("value_after", defect.ValueAfter);
  out.Member("expectation", catalog::Text(defect.Expectation));
  out.Member("confidence", catalog::Text(defect.Confidence));
  out.Member("rationale", defect.Rationale);
  if (!defect.FailureReason.empty()) out.Member("failure_reason", defect.FailureReason);
  if (defect.FailureKind) out.Member("failure_kind", manifest::Text(*defect.FailureKind));
  if (defect.Profile) {
    const manifest::Profile& profile = *defect.Profile;
    out.Key("profile");
    out.BeginObject();
    if (!profile.Code.empty()) out.Member("code", profile.Code);
    if (profile.HTTPStatus != 0) {
      out.Key("http_status");
      out.Int(profile.HTTPStatus);
    }
    if (!profile.Field.empty()) out.Member("field", profile.Field);
    out.EndObject();
  }
  out.EndObject();
}

// The two counts are passed separately because manifest::Run does not hold them.
void Writer::writeRun(const manifest::Run& run, std::int64_t requested, std::int64_t applied) {
  json::Writer& out = *out_;
  const auto whole = [&out](std::string_view name, std::int64_t value) {
    out.Key(name);
    out.Int(value);
  };
  out.BeginObject();
  out.Member("generated_at", run.GeneratedAt);
  out.Member("seed", run.Seed);
  out.Member("locale", run.Locale);
  out.Member("catalog_version", run.CatalogVersion);
  if (!run.Recipe.empty()) out.Member("recipe", run.Recipe);
  if (!run.Policy.empty()) out.Member("policy", run.Policy);
  if (!run.Tag.empty()) out.Member("tag", run.Tag);
  if (!run.Source.empty()) out.Member("source", run.Source);
  if (run.Inference) {
    const manifest::Inference& inference = *run.Inference;
    out.Key("schema_inference");
    out.BeginObject();
    out.Member("method", inference.Method);
    // Columns and not_inferred are written even when they are empty, as []; relations and
    // empty_lines_left_out are left out when there is nothing to tell.
    out.Key("columns");
    out.BeginArray();
    for (const manifest::InferredColumn& column : inference.Columns) {
      out.BeginObject();
      out.Member("field", column.Field);
      out.Member("type", column.Type);
      if (!column.Scheme.empty()) out.Member("numbering_scheme", column.Scheme);
      out.Member("basis", column.Basis);
      out.EndObject();
    }
    out.EndArray();
    if (!inference.Relations.empty()) {
      out.Key("relations");
      out.BeginArray();
      for (const manifest::InferredRelation& relation : inference.Relations) {
        out.BeginObject();
        out.Member("field", relation.Field);
        out.Member("with", relation.With);
        out.Member("kind", relation.Kind);
        out.Member("basis", relation.Basis);
        out.EndObject();
      }
      out.EndArray();
    }
    out.Key("not_inferred");
    out.BeginArray();
    for (const std::string& sentence : inference.NotInferred) out.String(sentence);
    out.EndArray();
    whole("columns_total", inference.ColumnsTotal);
    if (inference.EmptyLinesLeftOut != 0) whole("empty_lines_left_out", inference.EmptyLinesLeftOut);
    out.EndObject();
  }
  whole("rows_total", run.RowsTotal);
  out.Key("entities");
  out.BeginArray();
  for (const manifest::Entity& entity : run.Entities) {
    out.BeginObject();
    out.Member("entity", entity.Name);
    whole("rows_total", entity.Rows);
    out.EndObject();
  }
  out.EndArray();
  whole("rows_mutated", run.RowsMutated);
  whole("defects_requested", requested);
  whole("defects_applied", applied);
  out.EndObject();
}

fault::Status Writer::Finish(const manifest::Run& run, std::int64_t requested, std::int64_t applied) {
  if (!error_.ok()) return error_;
  if (finished_) throw fault::Bug("manifestjson: a manifest finished twice");
  // This refusal and the next write nothing and are not kept in error_, so the caller may call
  // Finish again with a corrected envelope.
  if (run.Entities.empty()) {
    return fault::Error::New(fault::Kind::kRuntime, "this run built a manifest envelope that lists no entity");
  }
  if (const std::vector<std::string> unlisted = run.Unlisted(named_); !unlisted.empty()) {
    return fault::Error::New(fault::Kind::kRuntime,
                             "this run built a manifest envelope that cannot be recorded: " + unlisted.front());
  }
  json::Writer& out = *out_;
  // With no entry the list closes on the line it was opened on, giving "defects": []; otherwise
  // the bracket goes on a line of its own.
  out.Verbatim(written_ > 0 ? std::string_view("\n  ],\n  ") : std::string_view("],\n  "));
  out.String("run");
  out.Verbatim(": ");
  // Entries are written in the plain default style; from here on the envelope gets its indented
  // layout.
  out.Restyle(kEnvelope);
  writeRun(run, requested, applied);
  out.Verbatim("\n}\n");
  // The flush must come before settle, so that an error on the last bytes still held back is
  // reported by this call and not lost.
  out.Flush();
  finished_ = true;
  return settle("cannot write the manifest envelope");
}

}  // namespace rvane::manifestjson
