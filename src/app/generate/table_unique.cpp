/*
 * Finds a unique field a text its column has not taken yet: a bounded number of draws first, then
 * a walk over the field's domain, and a data error when there is no usable domain or nothing in it
 * is free. A claim puts the text in the column's seen set and the column's index in pending_.
 * Through that index unclaim and release take the claim back, so built_ must still hold the
 * claimed text when they run.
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

fault::Result<std::string> TableRun::uniqueValue(std::size_t i, std::int64_t r, std::string* first) {
  Column& c = columns_[i];
  // Each retry builds its purpose from this one, so suffixes do not pile up: x, x:unique#1,
  // x:unique#2.
  const std::string_view purpose = c.request.At.Purpose;
  for (int attempt = 0; attempt < kUniqueTries; ++attempt) {
    if (attempt > 0) {
      purpose_.assign(purpose);
      purpose_ += ":unique#";
      shared::AppendDecimal(purpose_, attempt);
      c.request.At.Purpose = purpose_;
    }
    fault::Result<std::string> value =
        attempt == 0 && first != nullptr ? fault::Result<std::string>(std::move(*first)) : values_.Produce(c.request);
    if (!value.ok()) return value;
    // The insert is both test and claim; a reference lets seen draw the text again instead of
    // storing it.
    if (c.seen.insert(value.value(), c.recallable ? RefOf(r, attempt) : TakenSet::kNoRef)) {
      pending_.push_back(i);
      return value;
    }
  }
  walkPurpose_.assign(purpose);
  walkPurpose_ += ":unique#walk";
  c.request.At.Purpose = walkPurpose_;
  return walkUnique(i, r);
}

fault::Result<std::string> TableRun::walkUnique(std::size_t i, std::int64_t r) {
  Column& c = columns_[i];
  const std::string where = "entities." + entity_.Name + ".fields." + c.field->Name;
  const Domain* domain = domainOf(i);
  if (domain == nullptr) {
    return Error::New(Kind::kData,
                      where + " is unique and " + Decimal(kUniqueTries) +
                          " draws in a row landed on a value already used, at row " + Decimal(r + 1) +
                          " of " + Decimal(table_.Rows) +
                          ". This build does not count how many values the field can take, so it "
                          "cannot tell whether any are left")
        .DoInstead("lower the count, drop unique, or draw the field from a list under values");
  }
  // The zero byte keeps field "ab" with key "c" apart from field "a" with key "bc".
  std::string name = c.field->Name;
  name += '\0';
  name += domain->Key;
  auto found = walkers_.find(name);
  if (found == walkers_.end()) {
    found = walkers_.emplace(std::move(name), Walker(domain->Size)).first;
  } else if (found->second.size() != domain->Size) {
    found->second = Walker(domain->Size);
  }
  const std::int64_t size = std::max<std::int64_t>(domain->Size, 0);
  const std::int64_t start = size > 0 ? draws_.IntN(c.request.At, size) : 0;
  std::string candidate;
  // The search wraps: with size 5, start 3 and positions 3 and 4 taken, it ends at 0. candidate
  // keeps the text of the last position asked about.
  const std::optional<std::int64_t> free = found->second.next(start, [&](std::int64_t position) {
    candidate = domain->At(position);
    return !c.seen.contains(candidate);
  });
  if (!free) {
    return Error::New(Kind::kData, where + " is unique and every one of the " + Decimal(size) +
                                      " values it can take in this row is already used, at row " +
                                      Decimal(r + 1) + " of " + Decimal(table_.Rows))
        .DoInstead("lower the count, drop unique, or widen what the field draws from");
  }
  // Added without a reference, since no attempt number names a walked value.
  c.seen.insert(candidate);
  pending_.push_back(i);
  return candidate;
}

const Domain* TableRun::domainOf(std::size_t i) {
  Column& c = columns_[i];
  if (c.bound && !c.field->Values) {
    fresh_ = UsableDomain(values_.DomainOf(c.request));
    return fresh_ ? &*fresh_ : nullptr;
  }
  // asked also remembers that there was no usable domain.
  if (!c.asked) {
    c.domain = UsableDomain(values_.DomainOf(c.request));
    c.asked = true;
  }
  return c.domain ? &*c.domain : nullptr;
}

void TableRun::unclaim(std::size_t i) {
  const auto it = std::find(pending_.begin(), pending_.end(), i);
  if (it == pending_.end()) return;
  columns_[i].seen.erase(built_[i]);
  pending_.erase(it);
}

void TableRun::release() {
  // Compacts in place: 2, 5, 7 with 5 redrawn becomes 2, 7.
  auto kept = pending_.begin();
  for (const std::size_t i : pending_) {
    if (columns_[i].redrawn) {
      columns_[i].seen.erase(built_[i]);
    } else {
      *kept++ = i;
    }
  }
  pending_.erase(kept, pending_.end());
}

}  // namespace rvane::generate
