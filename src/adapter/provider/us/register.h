#pragma once
// The US postal register: every ZIP code of the built-in "postal-places" list with its place,
// and the indexes the Postal scheme and the value source read (names, regions, codes by place).
//
// The register is built once, on first use (the command line asks for it at start-up), and is
// read without locks afterwards. A list that is missing or malformed is a defect of the build.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "adapter/provider/corpus/corpus.h"
#include "domain/provider/values.h"
#include "fault/result.h"

namespace rvane::us {

struct PostalEntry {
  std::string code;       // five digits
  provider::Place place;  // the place name and the two-letter state, DC or PR
};

class PostalRegistry {
 public:
  // The register of the lines "code|place|region" in their order; an error naming the first
  // line that does not split into exactly three fields.
  static fault::Result<PostalRegistry> From(const corpus::List& lines);

  const std::vector<PostalEntry>& Entries() const { return entries_; }
  // postalPlaceNames, postalRegions, postalCodesOfRegistry: one per entry, in register order.
  const std::vector<std::string>& PlaceNames() const { return names_; }
  const std::vector<std::string>& Regions() const { return regions_; }
  const std::vector<std::string>& Codes() const { return codes_; }

  // The regions of the entries of a place name, one per entry; empty for an unknown name.
  const std::vector<std::string>& RegionsByPlace(std::string_view name) const;
  // The codes of a place (name and region), of a place name in any region, of a region; each
  // in register order and empty when the register has none.
  const std::vector<std::string>& CodesByPlace(std::string_view name,
                                               std::string_view region) const;
  const std::vector<std::string>& CodesByName(std::string_view name) const;
  const std::vector<std::string>& CodesByRegion(std::string_view region) const;
  // The position of a code in the register (the first, should a code occur twice); a binary
  // search.
  std::optional<std::size_t> IndexOf(std::string_view code) const;

 private:
  // FNV-1a over the bytes: a look-up by a viewed text allocates nothing, and no order of a
  // hashed container is ever read, so nothing depends on the hash but the speed.
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const {
      std::uint64_t h = 14695981039346656037u;
      for (const char c : text) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211u;
      return static_cast<std::size_t>(h);
    }
  };
  template <typename T>
  using By = std::unordered_map<std::string, T, Hash, std::equal_to<>>;
  // Everything known of one place name; a name lies in few regions, so its codes by region are
  // a short list searched in order.
  struct Named {
    std::string name;
    std::vector<std::string> regions;
    std::vector<std::string> codes;
    std::vector<std::pair<std::string, std::vector<std::string>>> codesByRegion;
  };
  // The place name's entry, or null. The entries themselves fill an open-addressed table of
  // their names' hashes: a generated row asks once for the place it drew, at random, so the
  // look-up is kept to as few cache lines as it can be, usually the entry's own.
  const Named* named(std::string_view name) const;

  std::vector<PostalEntry> entries_;
  std::vector<std::string> names_;
  std::vector<std::string> regions_;
  std::vector<std::string> codes_;
  std::vector<std::size_t> byCode_;  // positions in code order
  // One slot per entry of a place name, at most half of them full; a free slot has no codes.
  std::vector<Named> nameSlots_;
  By<std::vector<std::string>> codesByRegion_;
};

// The register of the built-in en-US list, built on the first call. A missing list or a bad
// line throws fault::Defect: "us: the postal registry is missing from the binary", or "us: the
// postal registry has a line that is not code, place and region: " and the line.
const PostalRegistry& Registry();

// The regions in which a place name occurs, one per code; empty for a name the register lacks.
const std::vector<std::string>& RegionsOf(std::string_view name);

}  // namespace rvane::us
