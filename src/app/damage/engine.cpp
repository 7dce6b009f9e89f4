/*
 * Turns one order for damage into either a changed cell value or a recorded refusal with its
 * reason. The constructor pairs each catalog entry with its mutator and with what the run lacks
 * for it, so that ApplyInRow needs only a lookup by identifier. ApplyInRow tries the aimed column
 * through tryAt and, when the value there could not carry the damage, draws among the order's
 * other columns. The engine itself does not change between orders. What one order leaves for the
 * next sits in RowDamage, so the orders of one record must share one RowDamage and run one after
 * another.
 */
#include "app/damage/engine.h"

#include <algorithm>
#include <charconv>

#include "domain/provider/show.h"
#include "shared/prose.h"
#include "shared/text.h"
#include "shared/utf8.h"

namespace rvane::damage {

namespace {

using manifest::FailureKind;

// A Partner of zero or less means the damage concerns one row. Otherwise the second row is added
// under Related, with its entity and row but no field.
manifest::Location locationOf(const Order& order, std::string_view column) {
  manifest::Location at;
  at.Entity = order.Entity;
  at.Row = order.Row;
  at.Field = std::string(column);
  if (order.Partner > 0) {
    manifest::Location partner;
    partner.Entity = order.Entity;
    partner.Row = order.Partner;
    at.Related.push_back(std::move(partner));
  }
  return at;
}

// Fills what applied and refused defects share. The applied flag, the values and the failure stay
// at their defaults for the caller to set.
manifest::Defect described(const Order& order, const catalog::Entry& entry, std::string_view column) {
  manifest::Defect d;
  d.ID = order.ID;
  d.Location = locationOf(order, column);
  d.Mutator = entry.ID;
  d.Layer = entry.Layer;
  d.Expectation = entry.Expectation;
  d.Confidence = entry.Confidence;
  d.Rationale = entry.Summary;
  return d;
}

manifest::Defect applied(const Order& order, const catalog::Entry& entry, std::string_view column,
                         std::string_view before, std::string after) {
  manifest::Defect d = described(order, entry, column);
  d.Applied = true;
  // The old value is recorded only for a reversible entry. The flag goes with it because an empty
  // string is itself a possible old value and must differ from one that was not recorded.
  if (entry.Reversible) {
    d.ValueBefore = std::string(before);
    d.HasValueBefore = true;
  }
  d.ValueAfter = std::move(after);
  d.HasValueAfter = true;
  return d;
}

manifest::Defect refused(const Order& order, const catalog::Entry& entry, std::string_view column,
                         manifest::FailureKind kind, std::string reason) {
  manifest::Defect d = described(order, entry, column);
  d.FailureReason = std::move(reason);
  d.FailureKind = kind;
  return d;
}

// With no catalog entry to copy from, the expectation, confidence and rationale are fixed here and
// the mutator is the identifier as ordered.
manifest::Defect undescribed(const Order& order) {
  manifest::Defect d;
  d.ID = order.ID;
  d.Location = locationOf(order, order.Field);
  d.Mutator = order.Mutator;
  // The layer is the part before the first point: "UNI.emoji.basic" gives "UNI". An identifier
  // with no point, or starting with one, is used whole, so the layer is not left empty by the cut.
  const std::size_t point = order.Mutator.find('.');
  d.Layer = point == std::string::npos || point == 0 ? order.Mutator : order.Mutator.substr(0, point);
  d.Expectation = catalog::Expectation::kRejection;
  d.Confidence = catalog::Confidence::kSoft;
  d.Rationale = "Damage this build cannot describe was ordered.";
  d.FailureReason = "no entry in the corruption catalog carries this identifier";
  d.FailureKind = FailureKind::kUndescribed;
  return d;
}

// Why the damaged value breaks the column's declared length for another reason than the
// damage itself; empty when it fits, or when going past the limit is the damage.
std::string overrun(const catalog::Entry& entry, const recipe::FieldInfo& field, std::string_view value) {
  if (Needs(entry, capability::kSchemaMaxLength)) return {};
  const recipe::LengthUnit unit = field.Unit();
  if (field.Fits(value)) {
    // Many applications count characters where the column counts graphemes, so a value fits
    // for certain only when it fits by both counts.
    if (!field.HasMaxLength || unit.Text() != recipe::kGraphemes) return {};
    // For example, with a limit of 5 graphemes, five letters of which two carry a separate
    // combining accent are 5 graphemes but 7 characters. The column's own count passes and this
    // one does not, so the damage is refused.
    const auto characters = static_cast<std::int64_t>(shared::CountRunes(value));
    if (characters <= field.MaxLength) return {};
    std::string out = "with this damage the value would be ";
    shared::AppendDecimal(out, unit.Count(value));
    out += " graphemes but ";
    shared::AppendDecimal(out, characters);
    out += " characters long, and the column allows at most ";
    shared::AppendDecimal(out, field.MaxLength);
    out += " graphemes, so an application that counts characters would be right to refuse it for its length, "
           "and this build cannot promise that it fits";
    return out;
  }
  std::string out = "with this damage the value would be ";
  shared::AppendDecimal(out, unit.Count(value));
  out += ' ';
  out += unit.Text();
  out += " long, and the column allows at most ";
  shared::AppendDecimal(out, field.MaxLength);
  out += ", so the application would be right to refuse it for its length rather than for this damage";
  return out;
}

std::string joinedWithOr(const std::vector<catalog::Covered>& list) { return shared::Joined(catalog::Words(list), " or "); }

}  // namespace

bool RowDamage::Holds(std::string_view column) const {
  return std::find(columns_.begin(), columns_.end(), column) != columns_.end();
}

// The outcome of trying one column. The value has meaning only when wrote is set. A refusal with
// unfit set is the one kind that lets ApplyInRow go on to the order's other columns.
struct Engine::attempt {
  manifest::Defect entry;
  std::string value;
  bool wrote = false;
  bool unfit = false;
};

Engine::Engine(const catalog::Catalog& catalog, const Mutators& mutators, const provider::Schemes* schemes,
               capability::Set can, seed::Draws draws, const Typed* typed)
    : schemes_(schemes),
      can_(std::move(can)),
      draws_(std::move(draws)),
      typed_(typed) {
  // Each element keeps a pointer to its entry, so the catalog must outlive the engine. Nothing is
  // sorted here, and preparedOf searches by halves, so the entries must come in ascending order of
  // ID.
  prepared_.reserve(catalog.Entries().size());
  for (const catalog::Entry& entry : catalog.Entries()) {
    std::vector<std::string> words;
    for (const capability::Name& name : can_.Missing(entry.Requires)) words.push_back(name.Words());
    prepared_.push_back({&entry, mutators.Lookup(entry.ID), shared::Listed(words),
                         capability::FieldScoped(entry.Requires),
                         catalog::Taken(entry.Expectation)});
  }
}

// The lower bound is only the first ID not less than the one asked for, so equality is checked
// before it counts as found. Null means the catalog has no such entry.
const Engine::prepared* Engine::preparedOf(std::string_view id) const {
  const auto at = std::lower_bound(prepared_.begin(), prepared_.end(), id,
                                   [](const prepared& p, std::string_view v) { return p.entry->ID < v; });
  if (at == prepared_.end() || at->entry->ID != id) return nullptr;
  return &*at;
}

// Tries one column and reports the result without recording it: row is only read here, and
// ApplyInRow marks the column as damaged once it settles on an attempt.
Engine::attempt Engine::tryAt(const Order& order, const prepared& p, std::string_view column, const Cell& cell,
                              bool found, RowDamage& row) const {
  const catalog::Entry& entry = *p.entry;
  const Column& col = cell.Column != nullptr ? *cell.Column : Undescribed();
  const recipe::FieldInfo& field = col.Field;
  const auto refuse = [&](FailureKind kind, std::string reason, bool unfit = false) {
    return attempt{refused(order, entry, column, kind, std::move(reason)), {}, false, unfit};
  };

  // Refusals before damage, the first that applies: nothing implements it, the run lacks what
  // it needs, the column lacks a capability the catalog names, the column's type or scheme is
  // not covered, the column is not one the damage itself may land on (tied by a rule, free
  // text, ...), which is asked only of a column of the right type and scheme.
  if (p.mutator == nullptr)
    return refuse(FailureKind::kUnimplemented, "this build carries no implementation of this damage, only its description");
  if (!p.runLacks.empty())
    return refuse(FailureKind::kRunLacksCapability, "this damage needs " + p.runLacks + ", which this run does not have");
  // Worked out once but reported at two points. A missing column capability is named before the
  // type and scheme are checked, the other lacks only after them. Either way the message lists all
  // the lacks together.
  const std::vector<std::string> lacks = ColumnLacks(entry, col);
  const auto cannot = [&] {
    return refuse(FailureKind::kRunLacksCapability, "this damage needs to land on a column " + shared::Listed(lacks) +
                                                       ", and the column " + provider::Quote(column) + " is not one");
  };
  if (!lacks.empty() && !p.scoped.empty() && !col.Offers.Missing(p.scoped).empty()) return cannot();
  const std::string_view declared = recipe::Text(field.Type);
  if (!entry.CoversFieldType(declared)) {
    const std::string type = shared::Blank(declared) ? std::string("of no declared type") : std::string(declared);
    return refuse(FailureKind::kFieldTypeNotCovered,
                  "the field is " + type + " and this damage applies to " + joinedWithOr(entry.AppliesTo.FieldTypes));
  }
  if (!entry.CoversScheme(field.Scheme)) {
    const std::string holds =
        shared::Blank(field.Scheme) ? std::string("values of no numbering scheme") : field.Scheme + " values";
    return refuse(FailureKind::kSchemeNotCovered,
                  "the field holds " + holds + " and this damage applies to " + joinedWithOr(entry.AppliesTo.Providers));
  }
  if (!lacks.empty()) return cannot();

  // The record's earlier damage: one answer per record, one defect per cell.
  if (row.answer_ != RowDamage::owes::kNothing && (row.answer_ == RowDamage::owes::kTaking) != p.takes) {
    return refuse(FailureKind::kDeclinedByMutator,
                  p.takes ? "the record already carries damage the application is expected to refuse, and a record "
                            "gets one answer, so damage it is expected to take cannot be judged beside it"
                          : "the record already carries damage the application is expected to take, and a record "
                            "gets one answer, so damage it is expected to refuse cannot be judged beside it");
  }
  if (!found) {
    return refuse(FailureKind::kDeclinedByMutator,
                  column.empty() ? std::string("this damage aims at no column, and this build writes damage only "
                                               "into the value of a column")
                                 : "the record has no column " + provider::Quote(column) +
                                       ", so there is no value to write this damage into",
                  true);
  }
  if (row.Holds(column)) {
    return refuse(FailureKind::kDeclinedByMutator,
                  "the column already carries other damage in this record, and damaging a damaged value would "
                  "leave the manifest describing a value the file does not hold",
                  true);
  }

  // Stays null when the engine was given no schemes or the column names none, and the mutator
  // receives it that way.
  const provider::Scheme* scheme = nullptr;
  if (schemes_ != nullptr && !field.Scheme.empty()) scheme = schemes_->SchemeNamed(field.Scheme);
  const mutator::Target target{cell.Value, field, cell.At, draws_, scheme, mutator::Parameters(entry.Parameters)};
  mutator::Outcome outcome = p.mutator->Damage(target);
  if (!outcome.Applied()) return refuse(FailureKind::kDeclinedByMutator, outcome.Reason(), outcome.ValueUnfit());
  // A damage that writes the value back as it was is no damage, and an entry saying it was
  // applied would describe a change nobody made.
  if (outcome.Value() == cell.Value)
    return refuse(FailureKind::kDeclinedByMutator, "the damage would leave the value as it was", true);
  if (std::string reason = overrun(entry, field, outcome.Value()); !reason.empty())
    return refuse(FailureKind::kDeclinedByMutator, std::move(reason), true);
  // Asked last and of the damaged value, since it is that value the table would have to load.
  // Without a typed table the check is skipped.
  if (typed_ != nullptr) {
    if (const fault::Status taken = typed_->Takes(order.Entity, column, outcome.Value()); !taken.ok()) {
      return refuse(FailureKind::kDeclinedByMutator,
                    "the typed SQL table would refuse the damaged value, because " + taken.error().Message() +
                        ", and the database would stop loading there, so the damage would never reach the "
                        "application",
                    true);
    }
  }
  // The same text goes out twice, as ValueAfter in the manifest and as the value for the cell, so
  // the two agree.
  std::string value = outcome.Value();
  return attempt{applied(order, entry, column, cell.Value, outcome.Value()), std::move(value), true, false};
}

Applied Engine::ApplyInRow(const Order& order, const Cells& cells, RowDamage& row) const {
  const prepared* p = preparedOf(order.Mutator);
  if (p == nullptr) return {undescribed(order), {}, false};

  // Settles on one attempt. Only a written one marks its column and fixes the record's answer, so
  // columns tried and passed over leave no trace in row. A refusal returns an empty Change.
  const auto done = [&](attempt&& a, std::string_view column) {
    if (a.wrote) {
      row.columns_.emplace_back(column);
      row.answer_ = p->takes ? RowDamage::owes::kTaking : RowDamage::owes::kRefusal;
    }
    return Applied{std::move(a.entry), a.wrote ? Change{std::string(column), std::move(a.value)} : Change{}, a.wrote};
  };

  Cell cell;
  const bool found = cells.Find(order.Field, cell);
  attempt first = tryAt(order, *p, order.Field, cell, found, row);
  // No column could carry it: the refusal names the aimed one, and each other one passed over.
  // Those that lack what the aimed one lacks are named together.
  if (!first.wrote && first.entry.FailureKind == FailureKind::kRunLacksCapability && p->runLacks.empty() &&
      !order.Passed.empty()) {
    // The same failure kind also stands for what the run lacks, hence the test of runLacks above.
    // The lacks are worked out again because the attempt carries them only as a finished sentence.
    const std::vector<std::string> aimed =
        ColumnLacks(*p->entry, cell.Column != nullptr ? *cell.Column : Undescribed());
    std::vector<std::string> alike;
    std::string others;
    for (const std::string& column : order.Passed) {
      Cell other;
      (void)cells.Find(column, other);
      const std::vector<Lack> lacks = LacksOf(*p->entry, other.Column != nullptr ? *other.Column : Undescribed());
      // A passed column that lacks nothing here is left out, since the sentence would have no
      // reason to give for it.
      if (lacks.empty()) continue;
      std::vector<std::string> wanted, is;
      for (const Lack& lack : lacks) {
        wanted.push_back(lack.Wanted);
        is.push_back(lack.Is);
      }
      // If the aimed column and "city" both lack only "known to hold surnames", "city" joins the
      // short list. A column that is also unique, under a hard acceptance, lacks two things and
      // gets its own clause with both.
      if (wanted == aimed) {
        alike.push_back(provider::Quote(column));
      } else {
        others += ", nor can it land on " + provider::Quote(column) + ", which " + shared::Joined(is, ", and which ");
      }
    }
    // The columns alike come first because their words run on from the refusal's ending "is not
    // one".
    if (!alike.empty())
      first.entry.FailureReason += (alike.size() == 1 ? ", nor is " : ", nor are ") + shared::Listed(alike);
    first.entry.FailureReason += others;
  }
  // A refusal not marked unfit, such as an uncovered type, is final even when the order names
  // other columns.
  if (!first.unfit || order.Instead.empty()) return done(std::move(first), order.Field);

  std::vector<std::string_view> remaining(order.Instead.begin(), order.Instead.end());
  bool triedOther = false;
  // The stem takes 14 characters and a positive 64-bit number at most 19 digits, so 33 of the 40
  // are the most ever used.
  char purpose[40] = "corrupt:field:";
  constexpr std::size_t kStem = sizeof "corrupt:field:" - 1;
  // The round number is part of the draw's coordinate, giving "corrupt:field:1", then
  // "corrupt:field:2". It also advances past a column the row lacks, so each round draws at a
  // coordinate of its own.
  for (std::int64_t r = 1; !remaining.empty(); ++r) {
    const auto end = std::to_chars(purpose + kStem, purpose + sizeof purpose, r).ptr;
    const seed::Coordinate at{order.Entity, order.Row, order.Mutator,
                              std::string_view(purpose, static_cast<std::size_t>(end - purpose))};
    const auto d = static_cast<std::size_t>(draws_.IntN(at, static_cast<std::int64_t>(remaining.size())));
    const std::string_view column = remaining[d];
    // Drawn columns are taken out, so none is tried twice and the loop ends after at most as many
    // rounds as Instead has names.
    remaining.erase(remaining.begin() + static_cast<std::ptrdiff_t>(d));
    Cell other;
    if (!cells.Find(column, other)) continue;
    attempt a = tryAt(order, *p, column, other, true, row);
    // Any result not marked unfit ends the search, a refusal as well as a write, and is reported
    // under this column's name.
    if (!a.unfit) return done(std::move(a), column);
    triedOther = true;
  }
  // Columns the row does not have were never tried, so the added sentence is withheld when there
  // were no others.
  if (triedOther) {
    first.entry.FailureReason +=
        ". The other columns of this row that this damage covers were tried as well, and none of them could carry it";
  }
  // When no other column settles the order, the defect stays on the aimed column with its own
  // first reason.
  return done(std::move(first), order.Field);
}

}  // namespace rvane::damage
