/*
 * Judges one manifest entry and gathers what is wrong with it as sentences that begin with the
 * entry's identifier. Problems runs three groups of checks over the entry alone, and they append
 * to one list, so the order of the calls is the order of the sentences. Against is a separate
 * question, put to a catalog. The entity names an entry stands in are gathered here as well, with
 * a small memory of names that lets a caller skip entries adding nothing new.
 */
#include "domain/manifest/defect.h"

#include <string_view>

#include "domain/catalog/vocabulary.h"
#include "domain/provider/show.h"
#include "shared/text.h"

namespace rvane::manifest {

namespace {

std::string about(const Defect& d, std::string_view what) {
  std::string out;
  // The 2 is the colon and the blank, so the appends below fit in what is reserved.
  out.reserve(d.ID.size() + 2 + what.size());
  out.append(d.ID).append(": ").append(what);
  return out;
}

void vocabulary(const Defect& d, const Unread& unread, std::vector<std::string>& out) {
  if (shared::Blank(d.Mutator))
    out.push_back(about(d, "no mutator identifier, so nothing says what was done"));
  if (!catalog::KnownLayer(d.Layer))
    out.push_back(about(d, "layer " + provider::Show(d.Layer) + " is not one this build knows"));
  if (unread.Expectation)
    out.push_back(about(d, "expectation " + provider::Show(*unread.Expectation) +
                               " is not one of rejection, acceptance or warning"));
  if (unread.Confidence)
    out.push_back(about(d, "confidence " + provider::Show(*unread.Confidence) + " is neither hard nor soft"));
  if (shared::Blank(d.Rationale))
    out.push_back(
        about(d, "no rationale, and the entry exists to be read by somebody who was not here"));
}

void outcome(const Defect& d, const Unread& unread, std::vector<std::string>& out) {
  if (d.Applied) {
    // A reason hides a kind: an entry carrying both gets one problem, about the reason. A reason
    // of blanks counts as none.
    if (!shared::Blank(d.FailureReason))
      out.push_back(
          about(d, "applied and carrying a failure reason, so the entry says both things at once"));
    else if (d.FailureKind || unread.FailureKind)
      out.push_back(
          about(d, "applied and carrying a failure kind, so the entry says both things at once"));
    // Both flags are needed, since equal texts mean nothing when one of the values is not there.
    if (d.HasValueBefore && d.HasValueAfter && d.ValueBefore == d.ValueAfter)
      out.push_back(about(d, "applied and leaving the value as it was before, so it describes a change nobody made"));
    // The rules below ask for a reason and a kind, which an applied entry must not have.
    return;
  }
  if (shared::Blank(d.FailureReason))
    out.push_back(about(
        d, "not applied and no reason given, which is the silence this format exists to prevent"));
  // A word that names no kind is quoted instead of being reported as a missing kind, so one of the
  // two problems is given and not both.
  if (unread.FailureKind)
    out.push_back(about(d, provider::Show(*unread.FailureKind) + " is not a failure kind this format defines"));
  else if (!d.FailureKind)
    out.push_back(about(
        d, "not applied and no failure kind given, so nothing but the prose says what happened"));
  // The flags decide here, so a text left behind with its flag false is passed over.
  if (d.HasValueBefore || d.HasValueAfter)
    out.push_back(
        about(d, "not applied and carrying values, so it describes a change nobody made"));
}

// A count that cannot be below its origin: a row is counted from 1 (0 being no row), an
// offset from 0.
void counted(const Defect& d, const Location& at, std::string_view which, std::vector<std::string>& out) {
  // Row 0 passes, as it means no row; whether the entry needs one is for place to say.
  if (at.Row < 0)
    out.push_back(about(d, std::string(which) + "row " + shared::Decimal(at.Row) + ", and rows are counted from 1"));
  if (at.HasByteOffset && at.ByteOffset < 0)
    out.push_back(about(d, std::string(which) + "byte offset " + shared::Decimal(at.ByteOffset) +
                               ", and offsets are counted from 0"));
}

// Counts are checked first, on the entry's own place and one level of related places, whatever the
// layer. What else the place must name depends on how far damage of that layer reaches.
void place(const Defect& d, std::vector<std::string>& out) {
  const Location& at = d.Location;
  counted(d, at, "names ", out);
  for (const Location& related : at.Related) counted(d, related, "a related place names ", out);
  switch (catalog::ReachOf(d.Layer)) {
    case catalog::Reach::kBytes:
      return;
    case catalog::Reach::kContainer:
      // A negative row places nothing, so it is reported here as well as by the count check. An
      // entity or a field alone does not help.
      if (at.Row <= 0 && at.Path.empty())
        out.push_back(about(d, "a container defect names neither a row nor a path"));
      return;
    case catalog::Reach::kRows:
      // These two rules are independent: an empty location breaks both, while one with only a
      // related place breaks neither.
      if (at.Empty()) out.push_back(about(d, "a set integrity defect names no place at all"));
      if (at.Related.empty())
        out.push_back(about(d,
                            "a set integrity defect spans more than one record, and naming one of "
                            "them is useless to whoever has to look"));
      return;
    case catalog::Reach::kValue:
      break;
  }
  // The three parts count only together: "orders", row 0, "name" is no cell and needs a path
  // beside it.
  const bool cell = !at.Entity.empty() && at.Row > 0 && !at.Field.empty();
  if (at.Path.empty() && !cell)
    out.push_back(about(d, "a defect in a value needs an entity, a row and a field, or a path"));
}

// A field or a path alone puts the entry in no table, and neither does a negative row without an
// entity.
bool standsIn(const Location& at) { return !at.Entity.empty() || at.Row > 0; }

}  // namespace

std::vector<std::string> Defect::Against(const catalog::Catalog& described, const Unread& unread) const {
  std::vector<std::string> out;
  if (shared::Blank(Mutator)) return out;  // a problem of its own already
  const catalog::Entry* entry = described.Lookup(Mutator);
  // A missing failure kind compares unequal to kUndescribed, so an entry that gives no kind is
  // reported too.
  if (entry == nullptr) {
    // The one entry that may name damage the catalog lacks is the one refused for that.
    if (Applied || FailureKind != manifest::FailureKind::kUndescribed)
      out.push_back(about(*this, "the catalog this build carries has no entry " + provider::Show(Mutator) +
                                     ", and only an entry refused as undescribed may name one it lacks"));
    // With no catalog entry there is nothing to compare the layer and the two words with.
    return out;
  }
  // Quoted only for a disagreement: most entries agree with their catalog entry.
  const auto named = [this] { return provider::Show(Mutator); };
  if (Layer != entry->Layer)
    out.push_back(about(*this, "layer " + provider::Show(Layer) + " where the catalog puts " + named() + " in " +
                                   provider::Show(entry->Layer)));
  // A word the vocabulary does not hold is never the catalog's.
  if (unread.Expectation || Expectation != entry->Expectation)
    out.push_back(about(*this, "expectation " +
                                   provider::Show(unread.Expectation ? *unread.Expectation : catalog::Text(Expectation)) +
                                   " where the catalog expects " + provider::Show(catalog::Text(entry->Expectation)) +
                                   " of " + named()));
  if (unread.Confidence || Confidence != entry->Confidence)
    out.push_back(about(*this, "confidence " +
                                   provider::Show(unread.Confidence ? *unread.Confidence : catalog::Text(Confidence)) +
                                   " where the catalog holds " + named() + " with " +
                                   provider::Show(catalog::Text(entry->Confidence))));
  return out;
}

std::vector<std::string> Defect::Problems(const Unread& unread) const {
  std::vector<std::string> out;
  vocabulary(*this, unread, out);
  outcome(*this, unread, out);
  place(*this, out);
  return out;
}

// A false answer tells the caller to gather the entry's names itself, even when the name has just
// been kept here. A name is therefore never lost by asking, only gathered more than once.
bool FewNames::Repeats(const Defect& d) {
  const manifest::Location& at = d.Location;
  // With no related place, a name that is not empty is all the entry names.
  if (!at.Related.empty() || at.Entity.empty()) return false;
  for (std::size_t i = 0; i < size_; ++i) {
    if (names_[i] == at.Entity) return true;
  }
  // A fifth different name finds no room and gets false each time it comes, which costs the caller
  // work but no name.
  if (size_ < kFew) names_[size_++] = at.Entity;
  return false;
}

// The order is the entry's own place, then the related ones as they stand. Repeats and the empty
// name are left in for the caller to deal with.
std::vector<std::string> Defect::NameEntities() const {
  std::vector<std::string> names;
  if (standsIn(Location)) names.push_back(Location.Entity);
  for (const manifest::Location& related : Location.Related)
    if (standsIn(related)) names.push_back(related.Entity);
  return names;
}

}  // namespace rvane::manifest
