#pragma once
// One entry of the expectation manifest: a damage ordered for a row, whether it was applied,
// what it changed, and what the application under test is expected to do about it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "domain/catalog/catalog.h"
#include "domain/catalog/vocabulary.h"
#include "domain/manifest/failure_kind.h"
#include "domain/manifest/location.h"

namespace rvane::manifest {

// How the application is expected to refuse. No run of this system fills it; it is carried
// so that a hand-made entry can say it, and written when present.
struct Profile {
  std::string Code{};  // an error code
  std::int64_t HTTPStatus = 0;
  std::string Field{};  // the field the refusal names

  friend bool operator==(const Profile&, const Profile&) = default;
};

// The words of an entry read from a file that its closed vocabularies do not hold, as the file
// gives them, so that the checks can quote them; the entry itself then holds a stand-in the checks
// pass over. What this build makes has none, and neither has a manifest it would read.
struct Unread {
  std::optional<std::string> Expectation{};
  std::optional<std::string> Confidence{};
  std::optional<std::string> FailureKind{};  // never the empty word, which is no kind
};

struct Defect {
  std::string ID{};  // unique within the manifest: "<entity>-<row>-<mutator>"
  manifest::Location Location{};
  catalog::ID Mutator{};  // the catalog entry ordered
  catalog::Layer Layer{};
  bool Applied = false;
  // The values around the damage. Each flag tells a present empty value (an applied
  // "L2.string.empty" leaves an empty value after) from no value; the text is not looked at
  // when its flag is false. The value before is kept only for applied, reversible damage.
  std::string ValueBefore{};
  bool HasValueBefore = false;
  std::string ValueAfter{};  // as written into the dataset
  bool HasValueAfter = false;
  catalog::Expectation Expectation{};   // copied from the catalog entry
  catalog::Confidence Confidence{};     // copied from the catalog entry
  std::string Rationale{};              // the catalog entry's summary
  std::string FailureReason{};          // why it was not applied, in words
  // Why it was not applied, as a code; none for an applied entry.
  std::optional<manifest::FailureKind> FailureKind{};
  std::optional<manifest::Profile> Profile{};

  // The entry's problems, vocabulary first, then outcome, then location, each group in its
  // fixed order. Each begins with the identifier as it stands, blank or not. The streamed
  // writer refuses an entry by the first of them.
  std::vector<std::string> Problems(const Unread& unread = {}) const;

  // Where the entry contradicts the catalog it was made from: an identifier the catalog does
  // not hold (which only an entry refused as undescribed may carry), or a layer, expectation or
  // confidence other than the catalog entry's. Each begins with the identifier. Whoever knows
  // that the manifest came from this catalog asks; a manifest of a later catalog need not agree.
  std::vector<std::string> Against(const catalog::Catalog& described, const Unread& unread = {}) const;

  // The entity names the entry stands in: for its location and then each related location
  // (their own related ones are not looked at), the entity whenever it is not empty or the
  // row is above 0; so a row without an entity gives the empty name. Names may repeat.
  std::vector<std::string> NameEntities() const;

  friend bool operator==(const Defect&, const Defect&) = default;
};

// The first few entity names entries stood in alone, for whoever gathers the names entries
// stand in: an entry standing in one of them alone adds nothing to the names, and most entries
// of a manifest stand in one of a few tables, in any mixture.
class FewNames {
 public:
  // Whether the entry's names (NameEntities) are one name met here before; a name not met is
  // kept while there is room.
  bool Repeats(const Defect& d);

 private:
  static constexpr std::size_t kFew = 4;
  std::array<std::string, kFew> names_;
  std::size_t size_ = 0;
};

}  // namespace rvane::manifest
