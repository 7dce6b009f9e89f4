/*
 * Checks the envelope of a manifest and collects sentences about the rules it breaks instead of
 * stopping at the first. Problems hands one vector to members, counts, entities and, when there is
 * an inference, inference, so the order of those calls is the order of the result. Unlisted is a
 * separate check that compares the names entries stand in with the listed entities and sorts what
 * it finds. A Tables passed in must be made from this envelope's own Entities, since entities
 * matches its positions against that vector.
 */
#include "domain/manifest/run.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "domain/provider/show.h"
#include "domain/manifest/tables.h"
#include "shared/text.h"

namespace rvane::manifest {

namespace {

struct Required {
  std::string_view member;
  std::string_view consequence;
  std::string Run::*value;
};

constexpr Required kRequired[] = {
    {"generated_at", "nothing says when this ran", &Run::GeneratedAt},
    {"seed", "the run cannot be reproduced", &Run::Seed},
    {"locale", "nothing explains which mutators were even available", &Run::Locale},
    {"catalog_version", "nothing says which catalog these identifiers came from",
     &Run::CatalogVersion},
};

// Digits [from, from + n) of text as a number, or -1 when any of them is not a digit.
int digits(std::string_view text, std::size_t from, std::size_t n) {
  // Nothing here checks the length of text: the caller must know that from + n does not pass its
  // end.
  int value = 0;
  for (std::size_t i = from; i < from + n; ++i) {
    if (text[i] < '0' || text[i] > '9') return -1;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

}  // namespace

// The length is tested first: 19 characters of date and time and at least one of zone make 20, so
// the fixed positions read below exist.
bool Instant(std::string_view text) {
  // 2024-05-01T10:00:00, then an optional fraction, then Z or an offset of hours and minutes.
  if (text.size() < 20 || text[4] != '-' || text[7] != '-' || text[13] != ':' || text[16] != ':') return false;
  if (text[10] != 'T' && text[10] != 't') return false;
  const int year = digits(text, 0, 4), month = digits(text, 5, 2), day = digits(text, 8, 2);
  const int hour = digits(text, 11, 2), minute = digits(text, 14, 2), second = digits(text, 17, 2);
  // A -1 from digits lies below every lower bound here, so a field that is not a number fails with
  // those out of range. Second 60 passes as a leap second at whatever hour and minute.
  if (year < 0 || month < 1 || month > 12 || day < 1 || hour < 0 || hour > 23 || minute < 0 || minute > 59 ||
      second < 0 || second > 60)
    return false;
  constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
  // The month is known to be 1 to 12 by now, which keeps the index inside kDays. February 2024
  // allows 28 + 1 days, February 1900 only 28.
  if (day > kDays[month - 1] + (month == 2 && leap ? 1 : 0)) return false;
  std::size_t at = 19;
  if (text[at] == '.') {
    const std::size_t from = ++at;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
    // A point needs a digit after it: in "00.Z" at has not moved past from.
    if (at == from) return false;
  }
  const std::string_view zone = text.substr(at);
  if (zone == "Z" || zone == "z") return true;
  if (zone.size() != 6 || (zone[0] != '+' && zone[0] != '-') || zone[3] != ':') return false;
  const int hours = digits(zone, 1, 2), minutes = digits(zone, 4, 2);
  return hours >= 0 && hours <= 23 && minutes >= 0 && minutes <= 59;
}

namespace {

void members(const Run& run, std::vector<std::string>& out) {
  for (const Required& r : kRequired)
    if (shared::Blank(run.*r.value))
      out.push_back("the envelope has no " + std::string(r.member) + ", so " +
                    std::string(r.consequence));
  // A blank stamp was already reported by the loop and is not judged as a time as well.
  if (!shared::Blank(run.GeneratedAt) && !Instant(run.GeneratedAt))
    out.push_back("the envelope's generated_at " + provider::Show(run.GeneratedAt) +
                  " is not a time such as 2024-05-01T10:00:00Z, so nothing says when this ran");
}

void counts(const Run& run, std::vector<std::string>& out) {
  if (run.RowsTotal < 0 || run.RowsMutated < 0)
    out.push_back("the envelope counts a negative number of rows");
  if (run.RowsTotal < run.RowsMutated)
    out.push_back("the envelope says " + shared::Decimal(run.RowsMutated) + " of " +
                  shared::Decimal(run.RowsTotal) + " rows were mutated");
}

void entities(const Run& run, const Tables& tables, std::vector<std::string>& out) {
  if (run.Entities.empty()) return;
  // Rows are taken off what is left rather than summed, so no list of counts, however large,
  // can overflow into a total that happens to match.
  std::int64_t left = run.RowsTotal;
  // A count larger than what is left is not taken off, so it has to be remembered: with 5 rows in
  // total, 9 then 5 would otherwise bring left to 0 and look right.
  bool overrun = false;
  const std::vector<std::size_t>& repeats = tables.Repeats();
  std::size_t repeat = 0;  // the first of the repeats not passed
  for (std::size_t i = 0; i < run.Entities.size(); ++i) {
    const Entity& e = run.Entities[i];
    const bool again = repeat < repeats.size() && repeats[repeat] == i;
    // The step is taken before the name is looked at, because a second empty name is a repeat too
    // and would leave the position stuck on it.
    if (again) ++repeat;
    if (shared::Blank(e.Name))
      out.push_back("the envelope lists an entity with no name");
    else if (again)
      out.push_back("the envelope lists the entity " + provider::Show(e.Name) + " twice");
    // A negative count is reported and not subtracted, which would raise left and let later
    // entities take more than the total.
    if (e.Rows < 0)
      out.push_back("the envelope counts a negative number of rows of " + provider::Show(e.Name));
    else if (e.Rows > left)
      overrun = true;
    else
      left -= e.Rows;
  }
  if (overrun || left != 0)
    out.push_back("the rows the envelope lists for its entities do not add up to the " +
                  shared::Decimal(run.RowsTotal) + " rows it counts in the dataset");
}

void inference(const Inference& in, std::vector<std::string>& out) {
  if (shared::Blank(in.Method))
    out.push_back(
        "the envelope infers a schema without saying how, so nobody reading it can tell one way "
        "of looking from another");
  if (in.Columns.empty())
    out.push_back("the envelope infers a schema and names no column it decided anything about");
  // Only the first missing part of a column is reported, and its type and scheme are not checked.
  for (const InferredColumn& c : in.Columns) {
    if (shared::Blank(c.Field))
      out.push_back("an inferred column has no name, so nothing says which column was looked at");
    else if (shared::Blank(c.Basis))
      out.push_back("the inference about " + c.Field +
                    " carries no basis, so it is a conclusion nobody can argue with");
  }
  for (const InferredRelation& r : in.Relations) {
    if (shared::Blank(r.Field) || shared::Blank(r.With))
      out.push_back("an inferred relation does not name both of the columns it holds between");
    else if (shared::Blank(r.Kind))
      out.push_back("the relation between " + r.Field + " and " + r.With +
                    " does not say what agrees");
    else if (shared::Blank(r.Basis))
      out.push_back("the relation between " + r.Field + " and " + r.With +
                    " carries no basis, so it is a conclusion nobody can argue with");
  }
  if (in.NotInferred.empty())
    out.push_back(
        "the envelope infers a schema without saying what it does not infer, which would read "
        "as a complete account of the file");
  const auto described = static_cast<std::int64_t>(in.Columns.size());
  // Zero, the default, counts as a number that was not given. A total above described is accepted,
  // since a wide file is described only in part.
  if (in.ColumnsTotal <= 0)
    out.push_back(
        "the envelope infers a schema without saying how many columns the file has, so nothing "
        "tells an account of the whole file from an account of the part of it this build "
        "describes");
  else if (in.ColumnsTotal < described)
    out.push_back("the envelope says the file has " + shared::Decimal(in.ColumnsTotal) +
                  " columns and describes " + shared::Decimal(described) +
                  " of them, which is more than there are");
  if (in.EmptyLinesLeftOut < 0)
    out.push_back("the envelope says " + shared::Decimal(in.EmptyLinesLeftOut) +
                  " empty lines were left out of the file, and a count of lines is not below zero");
}

}  // namespace

std::vector<std::string> Run::Problems() const { return Problems(Tables::Of(Entities, RowsTotal, {})); }

std::vector<std::string> Run::Problems(const Tables& tables) const {
  std::vector<std::string> out;
  members(*this, out);
  counts(*this, out);
  entities(*this, tables, out);
  if (Inference) inference(*Inference, out);
  return out;
}

std::vector<std::string> Run::Unlisted(const std::set<std::string>& named) const {
  if (Entities.empty()) return {};
  return Unlisted(named, Tables::Of(Entities, RowsTotal, {}));
}

std::vector<std::string> Run::Unlisted(const std::set<std::string>& named, const Tables& tables) const {
  std::vector<std::string> out;
  if (Entities.empty()) return out;
  for (const std::string& name : named) {
    // A row without an entity is clear when one table is listed, but with two or more it could
    // belong to more than one.
    if (name.empty()) {
      if (Entities.size() > 1)
        out.push_back(
            "an entry stands in a row without naming its entity, and the envelope lists " +
            shared::Decimal(static_cast<std::int64_t>(Entities.size())));
    } else if (tables.Find(name) == Tables::kNone) {
      out.push_back("an entry stands in the entity " + provider::Show(name) +
                    ", which the envelope does not list");
    }
  }
  // The set yields raw names in order, but the messages hold the quoted form, which can sort
  // differently.
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace rvane::manifest
