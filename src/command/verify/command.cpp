/*
 * Compares a manifest with a response record and turns the resulting report into log lines and an
 * exit status. Control goes from the record's body through Body, which checks the argument count,
 * to CompareAt, which loads the catalog, runs the comparison and hands the report to Say. Say
 * builds each entry line from small text helpers: a lead with identifier and place, then kind and
 * detail, then the values. The helpers keep no state and only return strings, so their wording can
 * be checked without a stream. The help text describes the same output and has to follow it.
 */
#include "command/verify/command.h"

#include <charconv>

#include <unicode/uchar.h>

#include "adapter/catalogyaml/load.h"
#include "adapter/responsejson/load.h"
#include "adapter/store/disk.h"
#include "command/verify/verify.h"
#include "domain/provider/show.h"
#include "shared/prose.h"
#include "shared/text.h"
#include "shared/utf8.h"

namespace rvane::command::verify {

cli::ExitCode Body(cli::Streams& out, const std::vector<std::string>& given) {
  // Any count other than two is refused before anything is read. Position alone tells the paths
  // apart: given[0] is taken as the manifest, given[1] as the record.
  if (given.size() != 2) {
    return cli::Fail(out,
                fault::Error::Refusal(fault::Kind::kUsage, "verify takes a manifest and a response record",
                                      "it compares what a run promised about a dataset against what an application "
                                      "actually did with it",
                                      "two paths, the manifest first and the response record second",
                                      "rvane verify expectation-manifest.json response.json"));
  }
  return CompareAt(out, given[0], given[1]);
}

cli::ExitCode CompareAt(cli::Streams& out, const std::string& manifestPath, const std::string& responsePath) {
  // The entries are held to the catalog they were made from, which is this build's.
  const fault::Result<catalog::Catalog>& described = catalogyaml::Load();
  if (!described.ok()) return cli::Fail(out, described.error());
  const fault::Result<rvane::verify::Report> report =
      Compare(manifestPath, responsePath, described.value(), store::TheSystem());
  // A refused document ends the command here, so no part of a report is printed for it.
  if (!report.ok()) return cli::Fail(out, report.error());
  Say(out, *report);
  // The status rests on Failed(), while the closing line in Say rests on its own count of hard
  // findings. A change to what fails a run has to reach both, or text and status part ways.
  return cli::Finish(out, report->Failed() ? cli::kCodeExpectation : cli::kCodeOK);
}

void Say(cli::Streams& out, const rvane::verify::Report& report) {
  out.note("compared " + shared::Decimal(report.Compared) +
           (report.Compared == 1 ? " entry against what the application did"
                                 : " entries against what the application did"));
  // Decided once for the whole report, so that its lines agree: one table gives "row 2, email",
  // two give "row 2 of orders, email".
  const bool several = report.Entities.size() > 1;
  std::int64_t soft = 0;
  std::int64_t hard = 0;
  // A hard finding fails the run and is labelled as a failure; a soft one is a warning.
  for (const rvane::verify::Finding& f : report.Findings) {
    // The parts join without more punctuation, because the lead is empty or ends in ": ", and the
    // other two helpers write their own ". " when something follows.
    const std::string line = HeadOf(several, f.Mutator, f.Entity, f.Row, f.Field) +
                             WithValues(FollowedBy(f.Kind, f.Detail), f.Values);
    if (f.Hard()) {
      out.report(line, {}, {}, {});
      ++hard;
    } else {
      out.warn(line);
      ++soft;
    }
  }
  // Unsettled entries print as warnings but are not added to soft, so the note about disagreements
  // leaves them out; the closing line gives them their own number.
  for (const rvane::verify::Unsettled& u : report.Unsettled)
    out.warn(HeadOf(several, u.Mutator, u.Entity, u.Row, u.Field) + WithValues(u.Reason, u.Values));
  if (report.Findings.empty())
    out.note("the application did what the manifest said it should, for every entry compared");
  if (soft > 0) {
    // One flag picks the noun, the verb and the pronoun, so the whole sentence stays in one
    // number.
    const bool one = soft == 1;
    out.note(shared::Decimal(soft) + (one ? " disagreement rests" : " disagreements rest") +
             " on rules belonging to your application rather than to the data, so " +
             (one ? "it is reported and does not" : "they are reported and do not") + " fail the run");
  }
  for (const std::string& limit : report.Limits) out.detail("not settled here: " + limit);
  out.note(ClosingCount(hard, soft, static_cast<std::int64_t>(report.Unsettled.size())));
}

// Only hard decides the outcome: 0, 2 and 3 still passes. The plural "entries" is more than an
// added s, so it is chosen here.
std::string ClosingCount(std::int64_t hard, std::int64_t soft, std::int64_t unsettled) {
  return shared::Counted(hard, "hard finding") + ", " + shared::Counted(soft, "soft finding") + " and " +
         shared::Decimal(unsettled) + (unsettled == 1 ? " unsettled entry" : " unsettled entries") +
         (hard > 0 ? ", so this run fails" : ", so this run passes");
}

std::string WithValues(std::string_view text, const rvane::verify::Values& values) {
  std::string out(text);
  // A value that is not set is unknown. That differs from an empty string, which is quoted as "",
  // and from a NULL, which has its own flag.
  const bool held = values.Held || values.HeldNull;
  if (!values.Sent && !held) return out;
  // With no text before them the values open the line, so the separator is left out.
  if (!out.empty()) out += ". ";
  // Two known texts are quoted together, since how much of each is shown depends on the other.
  // When Alike is 0 the closing clause is dropped.
  if (values.Sent && values.Held) {
    const provider::Apart apart = provider::ShowApart(*values.Sent, *values.Held);
    out.append("Sent ").append(apart.First).append(", held ").append(apart.Second);
    if (apart.Alike > 0) out.append(", alike in the first ").append(shared::Counted(apart.Alike, "character"));
    return out;
  }
  // At most one side has text to quote from here on. HeldNull is tested before Held is
  // dereferenced, because a NULL may come without any text.
  if (values.Sent) out.append("Sent ").append(provider::Show(*values.Sent));
  // A NULL is written as a database writes it, and is no text, so it has no quotes.
  if (held)
    out.append(values.Sent ? ", held " : "Held ").append(values.HeldNull ? "NULL" : provider::Show(*values.Held));
  return out;
}

std::string HeadOf(bool several, std::string_view mutator, std::string_view entity, std::int64_t row,
                   std::string_view field) {
  // At row 0 this lead is empty, so the line starts with the kind of the finding.
  if (mutator.empty()) return PlaceOf(several, entity, row, field);
  std::string out(mutator);
  // PlaceOf returns nothing for row 0, so the colon is written here and a field, if given, is not
  // shown.
  if (row == 0) return out.append(": ");
  return out.append(" at ").append(PlaceOf(several, entity, row, field));
}

std::string FollowedBy(std::string_view kind, std::string_view detail) {
  std::string out(kind);
  if (detail.empty()) return out;
  out += ". ";
  // A whole character is decoded, not a byte, so that "é" can be raised as well as "x".
  const shared::Decoded first = shared::DecodeAt(detail, 0);
  if (first.rune == shared::kInvalidRune) {
    out += detail;
    return out;
  }
  // This ICU mapping turns one character into one character, so "ß" stays as it is. The raised
  // form may take a different number of bytes, hence the rest is cut by the width read from
  // detail.
  shared::AppendRune(out, static_cast<char32_t>(u_toupper(static_cast<UChar32>(first.rune))));
  out.append(detail.substr(first.width));
  return out;
}

std::string PlaceOf(bool several, std::string_view entity, std::int64_t row, std::string_view field) {
  // Row numbers start at 1, which leaves 0 free to mean no row; entity and field are then ignored.
  if (row == 0) return {};
  std::string out = "row ";
  shared::AppendDecimal(out, row);
  if (several) out.append(" of ").append(entity);
  if (!field.empty()) out.append(", ").append(field);
  out.append(": ");
  return out;
}

namespace {

std::string verifyInput() {
  std::string text =
      "The response is a JSON file your own test writes after the application has read the data,\n"
      "with one entry for each row it took or refused. A row is numbered within its table, the\n"
      "first record after the header being 1:";
  // Each example line brings its own leading newline, which is why the text before ends without
  // one and the text after starts with one.
  for (const std::string& line : responsejson::Example("")) text += "\n  " + line;
  text +=
      "\nA row left out is reported as never answered, which fails the run. A dataset of several\n"
      "tables names the table of each row in \"entity\". The optional code, message, stored and\n"
      "warnings each let the report say more about what the application did.\n"
      "A damaged value that should be taken, taken and shown in \"stored\" as held otherwise\n"
      "than it was sent, is a disagreement (the value sent or its NFC form counts as kept, any\n"
      "other form as a change; null says the field holds NULL); without \"stored\", what is\n"
      "held is not examined. Rows refused although nothing\n"
      "was done to them make one warning a table, which never fails the run on its own. Hard\n"
      "disagreements print as \"error:\" and fail the run, soft ones as \"warning:\"; a row never\n"
      "answered is always hard. A line about a damaged value begins with its catalog entry and\n"
      "its place, and ends with what was sent and what is held, where the two files say:\n"
      "  error: L2.string.exceeds_maxlength at row 5, last_name: accepted although it should\n"
      "  have been rejected. ... Sent \"Kowalskaaaaa\", held \"Kowalska\"\n"
      "A row taken whose \"stored\" does not name the damaged field leaves that entry\n"
      "unsettled, and the line names the fields \"stored\" holds. The report ends with a line\n"
      "counting the hard findings, the soft ones and the unsettled entries (--quiet leaves it\n"
      "out, with the other notes, and keeps the labelled lines).\n"
      "The whole format is described in docs/application-response.md.";
  return text;
}

}  // namespace

cli::Command Record() {
  // A refused document is one of the two files, whichever kind the refusal is.
  const std::string checkTheDocuments =
      "check that each file is the document it is meant to be. The message above names which one and what was "
      "wrong with it";
  // Designated initializers must keep the order in which cli::Command declares its fields.
  return {.name = "verify",
          .summary = "Compare a manifest against what your application did.",
          .arguments = "<manifest> <response>",
          .what = "Reads a run's manifest and a record of what the application did with the data, and\n"
                  "reports where they disagree. It is the only command that fails because of the\n"
                  "application rather than itself.",
          .input = verifyInput(),
          .example = "rvane verify expectation-manifest.json response.json",
          .body = [](cli::Streams& out, const cli::Parsed& given) { return Body(out, given.rest); },
          .advice = {.config = checkTheDocuments, .data = checkTheDocuments, .onlyReads = true}};
}

}  // namespace rvane::command::verify
