// The name mutators of the reverse layer: a person's name replaced by an unusual but legitimate
// one (an apostrophe, diacritics, the surname Null, Chinese, Japanese or Korean characters),
// which an application is expected to accept. The lists are fixed data, read in place.
//
// A name is supplied only to a column whose name part says it holds that kind of name, and
// only when it fits the column's declared length, so that a refusal by the application is its
// own fault and not the damage's.

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "adapter/mutators/library.h"
#include "adapter/provider/toolkit/suffixed.h"
#include "domain/recipe/length_unit.h"
#include "shared/text.h"

namespace rvane::mutators {

namespace {

using mutator::Outcome;

// The names one entry supplies, by name part, each list in the order a draw picks from; an
// empty list means the entry has none for that part.
struct nameLists {
  std::span<const std::string_view> given;
  std::span<const std::string_view> surnames;
  std::span<const std::string_view> whole;

  std::span<const std::string_view> For(std::string_view part) const {
    if (part == recipe::kGiven) return given;
    if (part == recipe::kSurname) return surnames;
    if (part == recipe::kFull) return whole;
    return {};
  }
};

// The lists of each entry, by name part.

constexpr std::array<std::string_view, 4> kApostropheSurnames = {"O'Brien", "O'Connor", "D'Angelo",
                                                                "D'Arcy"};
constexpr std::array<std::string_view, 4> kApostropheFull = {"Sean O'Brien", "Mary O'Connor",
                                                            "Marco D'Angelo", "Claire D'Arcy"};

constexpr std::array<std::string_view, 6> kDiacriticsGiven = {"Łukasz", "Małgorzata", "Józef",
                                                             "José",   "François",   "Jiří"};
constexpr std::array<std::string_view, 6> kDiacriticsSurnames = {
    "Wójcik", "Kędzierski", "Gałązka", "Dvořák", "Müller", "Gonçalves"};
// Polish names with the feminine form of the surname for a woman, then Spanish, French, Czech.
constexpr std::array<std::string_view, 6> kDiacriticsFull = {
    "Łukasz Wójcik", "Małgorzata Kędzierska", "Józef Gałązka",
    "José Núñez",    "François Lefèvre",      "Jiří Dvořák"};

constexpr std::array<std::string_view, 1> kNullSurnames = {"Null"};
constexpr std::array<std::string_view, 2> kNullFull = {"John Null", "Anna Null"};

constexpr std::array<std::string_view, 4> kCjkGiven = {"美咲", "翔太", "伟明", "민준"};
constexpr std::array<std::string_view, 4> kCjkSurnames = {"佐藤", "欧阳", "诸葛", "남궁"};
// Chinese names of two characters: a one-character surname, then a one-character given name.
constexpr std::array<std::string_view, 4> kCjkFull = {"王芳", "李娜", "张伟", "刘洋"};

// The longest list, so that which names of a list fit is kept on the stack.
constexpr std::size_t kLongest =
    std::max({kApostropheSurnames.size(), kApostropheFull.size(), kDiacriticsGiven.size(),
              kDiacriticsSurnames.size(), kDiacriticsFull.size(), kNullSurnames.size(),
              kNullFull.size(), kCjkGiven.size(), kCjkSurnames.size(), kCjkFull.size()});

// The list for the column's name part, less the current value and the names that do not fit
// the column, drawn from at the target's coordinate with the purpose extended by suffix.
Outcome replacedByName(const mutator::Target& target, const nameLists& lists,
                       std::string_view suffix) {
  const std::span<const std::string_view> names = lists.For(target.Field.NamePart);
  if (names.empty()) {
    return Outcome::Skipped(
        "nothing says this column holds the kind of name this damage supplies, and that name is "
        "expected accepted only in such a column");
  }
  bool other = false;
  std::array<bool, kLongest> fits{};
  std::int64_t candidates = 0;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] == target.Value) continue;
    other = true;
    fits[i] = target.Field.Fits(names[i]);
    if (fits[i]) ++candidates;
  }
  if (!other) {
    return Outcome::Unfit("the value already is " + std::string(target.Value) +
                          ", so supplying it changes nothing");
  }
  if (candidates == 0) {
    return Outcome::Skipped("the column allows at most " + shared::Decimal(target.Field.MaxLength) +
                            " " + target.Field.Unit().Text() +
                            ", and every name this damage can supply is longer, so the "
                            "application would be right to refuse it");
  }
  std::int64_t d = toolkit::Draw(target.Draws, target.At, suffix, candidates);
  for (std::size_t i = 0; i < names.size(); ++i)
    if (fits[i] && d-- == 0) return Outcome::Damaged(std::string(names[i]));
  return Outcome::Skipped("no name was left to supply after the draw");
}

class nameMutator final : public mutator::Mutator {
 public:
  constexpr nameMutator(std::string_view id, nameLists lists, std::string_view suffix)
      : id_(id), lists_(lists), suffix_(suffix) {}

  std::string_view ID() const override { return id_; }
  Outcome Damage(const mutator::Target& target) const override {
    return replacedByName(target, lists_, suffix_);
  }

 private:
  std::string_view id_;
  nameLists lists_;
  std::string_view suffix_;
};

}  // namespace

const mutator::Mutator& NameApostrophe() {
  static const nameMutator kMutator("REV.name.apostrophe", {{}, kApostropheSurnames, kApostropheFull},
                             ":name-apostrophe");
  return kMutator;
}

const mutator::Mutator& NameDiacritics() {
  static const nameMutator kMutator("REV.name.diacritics",
                             {kDiacriticsGiven, kDiacriticsSurnames, kDiacriticsFull},
                             ":name-diacritics");
  return kMutator;
}

const mutator::Mutator& NameNullSurname() {
  static const nameMutator kMutator("REV.name.null_surname", {{}, kNullSurnames, kNullFull},
                             ":name-null-surname");
  return kMutator;
}

const mutator::Mutator& NameCJK() {
  static const nameMutator kMutator("REV.name.cjk", {kCjkGiven, kCjkSurnames, kCjkFull}, ":name-cjk");
  return kMutator;
}

}  // namespace rvane::mutators
