/*
 * Keeps the keys of a table distinct. A built row offers its key texts to claim, which refuses
 * those an earlier row holds; once the attempts at a row are used up, walkKey searches the
 * numbered key space and leaves the parts' values in forced_ for the next build. A set that holds
 * a key by reference gets its text back from keyAgain or joinedAgain, so these must spell a key
 * byte for byte as claim does.
 */
#include "app/generate/table_run.h"

#include <array>
#include <utility>

#include "app/generate/joined_key.h"
#include "app/generate/prepare.h"
#include "fault/error.h"
#include "shared/text.h"

namespace rvane::generate {
namespace {

using shared::Decimal;
using fault::Error;
using fault::Kind;

// "value:key#" and the attempt, for the attempts after the first.
const std::array<std::string, kUniqueTries>& keyPurposes() {
  // Built once, on first use. Entry 0 stays empty, because keyPurpose answers attempt 0 with
  // kFirstPurpose.
  static const std::array<std::string, kUniqueTries> kPurposes = [] {
    std::array<std::string, kUniqueTries> made;
    for (int attempt = 1; attempt < kUniqueTries; ++attempt) made[attempt] = "value:key#" + Decimal(attempt);
    return made;
  }();
  return kPurposes;
}

// One value of a key text: its length in bytes, ":" and the value.
void appendKeyPart(std::string& out, std::string_view value) {
  // The length keeps the borders between values: "a","bc" gives "1:a2:bc" and "ab","c" gives
  // "2:ab1:c", where plain joining would give "abc" for both.
  shared::AppendDecimal(out, static_cast<std::int64_t>(value.size()));
  out += ':';
  out += value;
}

}  // namespace

std::string_view TableRun::keyPurpose(int attempt) {
  return attempt > 0 ? std::string_view(keyPurposes()[attempt]) : kFirstPurpose;
}

// Undoes RefOf: the quotient is the row and the remainder the attempt. Were there 8 tries, 27
// would be row 3, attempt 3.
std::string TableRun::keyAgain(std::uint64_t ref) {
  const KeySet& key = *key_;
  const auto r = static_cast<std::int64_t>(ref / kUniqueTries);
  const std::string_view purpose = keyPurpose(static_cast<int>(ref % kUniqueTries));
  if (key.parts.size() == 1) return drawnAgain(key.parts.front(), r, purpose);
  std::string text;
  for (const std::size_t p : key.parts) appendKeyPart(text, drawnAgain(p, r, purpose));
  return text;
}

std::string TableRun::joinedAgain(std::uint64_t ref) {
  const KeySet& key = *key_;
  const auto r = static_cast<std::int64_t>(ref / kUniqueTries);
  const std::string_view purpose = keyPurpose(static_cast<int>(ref % kUniqueTries));
  std::string text;
  // A key column that is no part adds an empty text: markRecallable lets a key be held by
  // reference only if such columns are blank.
  for (const std::size_t at : key.at) {
    JoinKeyPart(text, 0, columns_[at].part != kNone ? drawnAgain(at, r, purpose) : std::string());
  }
  return text;
}

bool TableRun::claim(std::uint64_t ref) {
  KeySet& key = *key_;
  if (key.distinct) {
    text_.clear();
    if (key.parts.size() == 1) {
      text_ = built_[key.parts.front()];
    } else {
      for (const std::size_t p : key.parts) appendKeyPart(text_, built_[p]);
    }
    if (!key.joined) return key.taken.insert(text_, ref);
    // With two sets, both are asked before either is written, so a refused row leaves no text
    // behind in one of them.
    if (key.taken.contains(text_)) return false;
  }
  if (key.joined) {
    joinedText_.clear();
    JoinedKey(joinedText_, key.at, built_);
    if (key.joinedTaken.contains(joinedText_)) return false;
  }
  if (key.distinct) key.taken.insert(text_, ref);
  if (key.joined) key.joinedTaken.insert(joinedText_, ref);
  return true;
}

void TableRun::count() {
  KeySet& key = *key_;
  // Set before the early returns, so a key found uncountable is not counted again at a later row.
  key.counted = true;
  if (!key.distinct) return;
  std::int64_t size = 1;
  for (const std::size_t p : key.parts) {
    if (columns_[p].bound) return;
    std::optional<Domain> domain = UsableDomain(values_.DomainOf(CheckSpec(entity_.Name, *columns_[p].field)));
    // Dividing first refuses a product above kMaxInt before it is made. A size of zero is refused
    // too, since valuesAt divides by it.
    if (!domain || domain->Size <= 0 || size > kMaxInt / domain->Size) return;
    size *= domain->Size;
    key.domains.push_back(std::move(*domain));
  }
  key.size = size;
  key.countable = true;
  key.walk.emplace(size);
}

void TableRun::valuesAt(std::int64_t place) {
  KeySet& key = *key_;
  forced_.resize(key.parts.size());
  // With sizes 3 and 4, place 7 gives the last part 7 % 4 = 3 and then the first part 7 / 4 = 1.
  for (std::size_t k = key.parts.size(); k-- > 0;) {
    const std::int64_t size = key.domains[k].Size;
    forced_[k] = key.domains[k].At(place % size);
    place /= size;
  }
}

fault::Status TableRun::walkKey(std::int64_t r) {
  KeySet& key = *key_;
  if (!key.counted) count();
  const std::string where = "entities." + entity_.Name + ".primary_key";
  if (!key.countable) {
    return Error::New(Kind::kData,
                      where + ": " + Decimal(kUniqueTries) +
                          " attempts in a row built a key an earlier row already has, at row " +
                          Decimal(r + 1) + " of " + Decimal(table_.Rows) +
                          ". This build does not count how many keys the fields can make, so it "
                          "cannot tell whether any are left")
        .DoInstead("lower the count, or add a field to the key");
  }
  const std::int64_t start =
      draws_.IntN(seed::Coordinate{entity_.Name, r, "", "value:key#walk"}, key.size);
  const std::optional<std::int64_t> free = key.walk->next(start, [&](std::int64_t position) {
    valuesAt(position);
    text_.clear();
    if (forced_.size() == 1) {
      text_ = forced_.front();
    } else {
      KeyOf(text_, forced_);
    }
    if (key.taken.contains(text_)) return false;
    if (!key.joined) return true;
    joinedText_.clear();
    for (const std::size_t at : key.at) {
      const std::size_t part = columns_[at].part;
      // A key column outside the parts joins with the value the last refused attempt left in
      // built_.
      JoinKeyPart(joinedText_, 0,
                  part != kNone ? std::string_view(forced_[part]) : std::string_view(built_[at]));
    }
    return !key.joinedTaken.contains(joinedText_);
  });
  if (!free) {
    return Error::New(Kind::kData, where + ": every one of the " + Decimal(key.size) +
                                      " keys the fields can make is already used, at row " +
                                      Decimal(r + 1) + " of " + Decimal(table_.Rows))
        .DoInstead("lower the count, or add a field to the key");
  }
  // The search writes forced_ for each position it tests, so the position found is written once
  // more for build to read.
  valuesAt(*free);
  return fault::Ok();
}

void KeyOf(std::string& out, const std::vector<std::string>& values) {
  for (const std::string& value : values) appendKeyPart(out, value);
}

}  // namespace rvane::generate
