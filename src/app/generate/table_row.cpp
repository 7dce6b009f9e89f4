/*
 * Draws the rows one at a time. An attempt draws the free fields, settles the deferred ones and
 * then runs the steps, each setting its subject's agreement before drawing it. If the key is
 * refused, the row is built again with new key parts, and after the last try with the parts a walk
 * found. built_, origins_, absent_ and drawn_ carry the row between these methods.
 */
#include "app/generate/table_run.h"

#include <algorithm>
#include <utility>

#include "fault/error.h"
#include "shared/text.h"

namespace rvane::generate {

using shared::Decimal;
using fault::Error;
using fault::Kind;

fault::Status TableRun::row(std::int64_t r, dataset::Record& record) {
  bool kept = false;
  for (int attempt = 0; attempt < kUniqueTries; ++attempt) {
    if (fault::Status built = build(r, attempt, false); !built.ok()) return built;
    if (!key_ || claim(key_->recallable ? RefOf(r, attempt) : TakenSet::kNoRef)) {
      kept = true;
      break;
    }
    // Otherwise unique values of the refused attempt would stay taken with no row holding them.
    release();
  }
  if (!kept) {
    if (fault::Status walked = walkKey(r); !walked.ok()) return walked;
    // Any attempt above 0 keeps the fields not marked redrawn.
    if (fault::Status built = build(r, kUniqueTries, true); !built.ok()) return built;
    // Held by its text, since no numbered attempt would draw a walked key again.
    if (!claim(TakenSet::kNoRef)) {
      return Error::New(Kind::kRuntime, "entities." + entity_.Name +
                                           ": the key the walk found free at row " + Decimal(r + 1) +
                                           " was taken when the row was built");
    }
  }
  pending_.clear();  // the row keeps its unique values
  // The swap leaves the record's old strings in built_, perhaps of another count, hence the
  // resize.
  record.Values.swap(built_);
  built_.resize(columns_.size());
  if (std::find(absent_.begin(), absent_.end(), true) != absent_.end()) {
    record.Absent.assign(absent_.begin(), absent_.end());
  } else {
    // An empty list stands for a row with no absent value.
    record.Absent.clear();
  }
  return fault::Ok();
}

fault::Status TableRun::build(std::int64_t r, int attempt, bool forced) {
  const bool again = attempt > 0;
  // The forced build comes with attempt kUniqueTries, which is past the end of the purposes
  // keyPurpose looks up, so its draws use attempt 0.
  const int drawAttempt = forced ? 0 : attempt;
  std::fill(drawn_.begin(), drawn_.end(), false);
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    if (columns_[i].bound) continue;
    if (again && !columns_[i].redrawn) {
      // The value from the earlier attempt is still in built_, so the column counts as drawn and
      // agreeFor may read it.
      drawn_[i] = true;
      continue;
    }
    // A key with a bound part is never walked (see count), so all forced parts are met in this
    // loop of free fields.
    if (forced && columns_[i].part != kNone) {
      built_[i] = forced_[columns_[i].part];
      origins_[i] = {};
      absent_[i] = false;
      drawn_[i] = true;
      continue;
    }
    fault::Status drawn = columns_[i].deferred ? firstDraw(i, r) : oneValue(i, r, drawAttempt);
    if (!drawn.ok()) {
      // Deferred fields before this one are still unsettled; finishing them first reports the
      // error of the earliest field.
      if (fault::Status settled = settle(r); !settled.ok()) return settled;  // an earlier field's
      return drawn;
    }
  }
  if (fault::Status settled = settle(r); !settled.ok()) return settled;
  for (const Step& s : steps_) {
    if (again && !columns_[s.subject].redrawn) {
      drawn_[s.subject] = true;
      continue;
    }
    // A subject of two rules keeps its later value, so the earlier one gives back what it
    // claimed: it stays free for other rows, and a walk never passes it as taken.
    if (columns_[s.subject].unique && drawn_[s.subject]) unclaim(s.subject);
    if (fault::Status agreed = agreeFor(s); !agreed.ok()) return agreed;
    if (fault::Status drawn = oneValue(s.subject, r, drawAttempt); !drawn.ok()) return drawn;
  }
  return fault::Ok();
}

fault::Status TableRun::agreeFor(const Step& s) {
  provider::Agreement& agreement = columns_[s.subject].request.Agrees;
  // The agreement lasts from step to step and row to row, so roles set by another rule of this
  // subject must be cleared.
  for (const std::size_t place : s.otherPlaces) agreement.ClearAt(place);
  if (s.roles.empty()) return fault::Ok();
  for (const Step::partner& p : s.partners) {
    if (!drawn_[p.column] && columns_[p.column].bound && p.read) {
      return Error::New(Kind::kRuntime,
                        "entities." + entity_.Name + ": " + columns_[s.subject].field->Name +
                            " was about to be drawn before " + columns_[p.column].field->Name +
                            ", whose value it reads, so the rules of this table were not "
                            "put in order");
    }
  }
  for (std::size_t k = 0; k < s.roles.size(); ++k) {
    std::size_t played = kNone;  // the last partner playing the role that has a value
    for (const std::size_t column : s.players[k]) {
      // A partner left empty does not hide an earlier one: with a holding "x" and b empty, a is
      // used.
      if (drawn_[column] && !built_[column].empty()) played = column;
    }
    if (played == kNone) {
      agreement.ClearAt(s.places[k]);
    } else {
      agreement.SetAt(s.places[k], built_[played], origins_[played]);
    }
  }
  return fault::Ok();
}

fault::Status TableRun::oneValue(std::size_t i, std::int64_t r, int attempt) {
  Column& c = columns_[i];
  // Set even if the field comes out empty; agreeFor recognises that by the empty text.
  drawn_[i] = true;
  const std::string_view purpose = c.part != kNone ? keyPurpose(attempt) : kFirstPurpose;
  c.request.At.Row = r;
  c.request.At.Purpose = purpose;
  if (c.blank || (c.empty && c.empty->Takes(r))) {
    built_[i].clear();
    origins_[i] = {};
    absent_[i] = true;
    return fault::Ok();
  }
  absent_[i] = false;
  if (c.unique) {
    // uniqueValue takes no attempt, so a unique key part is not drawn by the key purpose chosen
    // above.
    fault::Result<std::string> value = uniqueValue(i, r);
    if (!value.ok()) return std::move(value).error();
    built_[i] = std::move(value).value();
    origins_[i] = {};
  } else if (fault::Status made = values_.ProduceInto(c.request, built_[i], origins_[i]); !made.ok()) {
    return made;
  }
  // The key is looked up once the whole row is built; a key of one part can be fetched now.
  if (c.part != kNone && key_->parts.size() == 1) key_->taken.prefetch(built_[i]);
  return fault::Ok();
}

fault::Status TableRun::firstDraw(std::size_t i, std::int64_t r) {
  Column& c = columns_[i];
  drawn_[i] = true;
  c.request.At.Row = r;
  c.request.At.Purpose = kFirstPurpose;
  // A field left empty is not queued, so settle does not test it and many rows may be empty. Blank
  // needs no test, as markDeferred leaves blank columns out.
  if (c.empty && c.empty->Takes(r)) {
    built_[i].clear();
    origins_[i] = {};
    absent_[i] = true;
    return fault::Ok();
  }
  absent_[i] = false;
  if (fault::Status made = values_.ProduceInto(c.request, built_[i], origins_[i]); !made.ok()) return made;
  c.seen.prefetch(built_[i]);
  deferred_.push_back(i);
  return fault::Ok();
}

fault::Status TableRun::settle(std::int64_t r) {
  for (const std::size_t i : deferred_) {
    // Hands over the first draw, so it is not made a second time.
    fault::Result<std::string> value = uniqueValue(i, r, &built_[i]);
    if (!value.ok()) {
      // Nothing queued may carry over into another build.
      deferred_.clear();
      return std::move(value).error();
    }
    built_[i] = std::move(value).value();
    origins_[i] = {};  // it may be a later draw than the one picked
  }
  deferred_.clear();
  return fault::Ok();
}

}  // namespace rvane::generate
