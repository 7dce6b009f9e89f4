/*
 * Compares a manifest with a response record, prints the findings and turns them into an exit
 * code. compareAt reads the manifest into promised, closes it, builds data and answers from it,
 * and then lets the record's rows flow through rows into answers; Compare needs all of these, so
 * the order is fixed. A failure on the way ends the command through fail, before anything of a
 * report is printed. say builds a finding's line from headOf, followedBy and withValues, which
 * return text and print nothing.
 */
#include "cli/verify.h"

#include <charconv>

#include <unicode/uchar.h>

#include "adapter/catalogyaml/load.h"
#include "adapter/manifestjson/load.h"
#include "adapter/responsejson/load.h"
#include "adapter/responsejson/placing.h"
#include "app/verify/compare.h"
#include "domain/provider/show.h"
#include "shared/prose.h"
#include "shared/text.h"
#include "shared/utf8.h"

namespace rvane::cli {


// Only the number of paths is checked here. Swapped paths get through to compareAt, where the
// response record is then read as the manifest.
exitCode verifyWith(streams& out, const std::vector<std::string>& given) {
  if (given.size() != 2) {
    return fail(out,
                fault::Error::Refusal(fault::Kind::kUsage, "verify takes a manifest and a response record",
                                      "it compares what a run promised about a dataset against what an application "
                                      "actually did with it",
                                      "two paths, the manifest first and the response record second",
                                      "rvane verify expectation-manifest.json response.json"));
  }
  return compareAt(out, given[0], given[1]);
}

exitCode compareAt(streams& out, const std::string& manifestPath, const std::string& responsePath) {
  // The manifest first, so that a wrong manifest is reported even when the record is wrong too.
  // Of its entries only what the comparison reads is kept, as they are read.
  // The entries are held to the catalog they were made from, which is this build's.
  const fault::Result<catalog::Catalog>& described = catalogyaml::Load();
  if (!described.ok()) return fail(out, described.error());
  verify::Promised promised;
  // Both callbacks fill promised while the file is being read, so after a failure it may hold a
  // part of the entries; it is not used then.
  fault::Result<manifestjson::Envelope> envelope = manifestjson::Read(
      manifestPath, *described, [&promised](const manifest::Defect& entry) { promised.Add(entry); },
      [&promised](std::size_t entries) { promised.Expect(entries); });
  if (!envelope.ok()) return fail(out, envelope.error());
  promised.Close(std::move(envelope->SpecVersion), envelope->Run);
  // The record's rows are placed as they are read, and only what judging them needs is kept.
  const manifest::Tables data = manifest::Tables::Of(promised.Entities(), promised.RowsTotal(), promised.Named());
  verify::Answers answers(promised, data);
  responsejson::Placing rows(answers);
  fault::Result<responsejson::Envelope> heard = responsejson::Read(responsePath, rows);
  if (!heard.ok()) return fail(out, heard.error());
  fault::Result<verify::Report> report =
      verify::Compare(promised, data, answers, verify::Heard{heard->SpecVersion, heard->HasRowsTotal});
  if (!report.ok()) return fail(out, report.error());
  say(out, *report);
  return finish(out, report->Failed() ? kCodeExpectation : kCodeOK);
}

// Under the quiet level the notes and details vanish and the findings and unsettled entries
// remain, because report and warn ignore the level.
void say(streams& out, const verify::Report& report) {
  out.note("compared " + shared::Decimal(report.Compared) +
           (report.Compared == 1 ? " entry against what the application did"
                                 : " entries against what the application did"));
  const bool several = report.Entities.size() > 1;
  std::int64_t soft = 0;
  std::int64_t hard = 0;
  // A hard finding fails the run and is labelled as a failure; a soft one is a warning.
  for (const verify::Finding& f : report.Findings) {
    const std::string line = headOf(several, f.Mutator, f.Entity, f.Row, f.Field) +
                             withValues(followedBy(f.Kind, f.Detail), f.Values);
    if (f.Hard()) {
      out.report(line, {}, {}, {});
      ++hard;
    } else {
      out.warn(line);
      ++soft;
    }
  }
  for (const verify::Unsettled& u : report.Unsettled)
    out.warn(headOf(several, u.Mutator, u.Entity, u.Row, u.Field) + withValues(u.Reason, u.Values));
  if (report.Findings.empty())
    out.note("the application did what the manifest said it should, for every entry compared");
  if (soft > 0) {
    const bool one = soft == 1;
    out.note(shared::Decimal(soft) + (one ? " disagreement rests" : " disagreements rest") +
             " on rules belonging to your application rather than to the data, so " +
             (one ? "it is reported and does not" : "they are reported and do not") + " fail the run");
  }
  for (const std::string& limit : report.Limits) out.detail("not settled here: " + limit);
  out.note(closingCount(hard, soft, static_cast<std::int64_t>(report.Unsettled.size())));
}

std::string closingCount(std::int64_t hard, std::int64_t soft, std::int64_t unsettled) {
  return shared::Counted(hard, "hard finding") + ", " + shared::Counted(soft, "soft finding") + " and " +
         shared::Decimal(unsettled) + (unsettled == 1 ? " unsettled entry" : " unsettled entries") +
         (hard > 0 ? ", so this run fails" : ", so this run passes");
}

// Appends the values to a text, with ". " between them when the text is not empty. With neither a
// sent nor a held value the text comes back unchanged; with one of them it gains "Sent ..." or
// "Held ...", and with both "Sent ..., held ...".
std::string withValues(std::string_view text, const verify::Values& values) {
  std::string out(text);
  // A NULL counts as held although Held itself may be empty. The last append reads Held only where
  // HeldNull is false, which with held true means that Held is set.
  const bool held = values.Held || values.HeldNull;
  if (!values.Sent && !held) return out;
  if (!out.empty()) out += ". ";
  if (values.Sent && values.Held) {
    const provider::Apart apart = provider::ShowApart(*values.Sent, *values.Held);
    out.append("Sent ").append(apart.First).append(", held ").append(apart.Second);
    if (apart.Alike > 0) out.append(", alike in the first ").append(shared::Counted(apart.Alike, "character"));
    return out;
  }
  if (values.Sent) out.append("Sent ").append(provider::Show(*values.Sent));
  // A NULL is written as a database writes it, and is no text, so it has no quotes.
  if (held)
    out.append(values.Sent ? ", held " : "Held ").append(values.HeldNull ? "NULL" : provider::Show(*values.Held));
  return out;
}

// Starts a line with the mutator and the place: "L2.string.empty at row 4, email: " for row 4,
// "L2.string.empty: " for row 0. Without a mutator the place stands alone, and for row 0 that is
// nothing at all.
std::string headOf(bool several, std::string_view mutator, std::string_view entity, std::int64_t row,
                   std::string_view field) {
  if (mutator.empty()) return placeOf(several, entity, row, field);
  std::string out(mutator);
  // placeOf gives nothing for row 0, so without this case the head would end in " at " with no
  // colon.
  if (row == 0) return out.append(": ");
  return out.append(" at ").append(placeOf(several, entity, row, field));
}

std::string followedBy(std::string_view kind, std::string_view detail) {
  std::string out(kind);
  if (detail.empty()) return out;
  out += ". ";
  const shared::Decoded first = shared::DecodeAt(detail, 0);
  if (first.rune == shared::kInvalidRune) {
    out += detail;
    return out;
  }
  // One character maps to one character, so ß, whose full upper-case form is two letters, stays.
  // The result may take fewer bytes than the original, as dotless ı (two bytes) becomes I (one),
  // so the rest is cut by the width read and not by the width written.
  shared::AppendRune(out, static_cast<char32_t>(u_toupper(static_cast<UChar32>(first.rune))));
  out.append(detail.substr(first.width));
  return out;
}

// Row 0 is tested first, so entity and field have no effect there. An empty field leaves out its
// comma as well: "row 4: ".
std::string placeOf(bool several, std::string_view entity, std::int64_t row, std::string_view field) {
  if (row == 0) return {};
  std::string out = "row ";
  shared::AppendDecimal(out, row);
  if (several) out.append(" of ").append(entity);
  if (!field.empty()) out.append(", ").append(field);
  out.append(": ");
  return out;
}

}  // namespace rvane::cli
