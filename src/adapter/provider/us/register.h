#pragma once
// The US postal register: every ZIP code of the built-in "postal-places" list with its place,
// and the indexes the Postal scheme and the value source read (names, regions, codes by place).
//
// The register is built once, on first use (the command line asks for it at start-up), and is
// read without locks afterwards; the built-in one from the columns the build read of its list
// (columns.h). A list that is missing or malformed is a defect of the build.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "adapter/provider/corpus/corpus.h"
#include "domain/provider/agreement.h"
#include "domain/provider/values.h"
#include "fault/result.h"
#include "shared/open_table.h"

namespace rvane::us {

struct PostalColumns;

class PostalRegistry {
 public:
  // Codes viewed in the register's own storage, valid as long as the register.
  using CodeSpan = std::span<const std::string>;

  // The register of the lines "code|place|region" in their order; an error naming the first
  // line that does not split into exactly three fields.
  static fault::Result<PostalRegistry> From(const corpus::List& lines);
  // The register of the built-in list as the build read it (columns.h), which reads none of
  // the list's lines; none when the build could not read the list.
  static std::optional<PostalRegistry> Compiled();

  // The place of an entry (below Codes().size()): the place name and the two-letter state, DC
  // or PR.
  provider::Place PlaceOf(std::size_t entry) const { return {names_[entry], regions_[entry]}; }
  // postalPlaceNames, postalRegions, postalCodesOfRegistry: one per entry, in register order.
  const std::vector<std::string>& PlaceNames() const { return names_; }
  const std::vector<std::string>& Regions() const { return regions_; }
  const std::vector<std::string>& Codes() const { return codes_; }

  // The regions of the entries of a place name, one per entry; empty for an unknown name.
  // Names with the same regions share one list.
  const corpus::List& RegionsByPlace(std::string_view name, const provider::Origin& from = {}) const;
  // The codes of a place (name and region), of a place name in any region, of a region; each
  // in register order and empty when the register has none.
  CodeSpan CodesByPlace(std::string_view name, std::string_view region, const provider::Origin& from = {}) const;
  CodeSpan CodesByName(std::string_view name, const provider::Origin& from = {}) const;
  CodeSpan CodesByRegion(std::string_view region) const;
  // The codes of a span a look-up by place or by name gave, as the numbers their five digits
  // write, four bytes a code where a code's text takes a cache line's half: what a row reads
  // to write a code once it has drawn its position in the span. Empty for any other span, and
  // for a register with a code of another form.
  std::span<const std::uint32_t> ZipsOf(CodeSpan codes) const;
  // From, given to a look-up by a place name, is where the name was picked from: when it is
  // PlaceNames(), whose entry at that position is the name, the look-up reads the entry's
  // record and codes at once rather than finding the name.
  // The position of a code in the register (the first, should a code occur twice); a binary
  // search.
  std::optional<std::size_t> IndexOf(std::string_view code) const;

  // Starts loading what a look-up of the place of an entry (by its name, or its name and
  // region) reads, so that the cache misses overlap other work: a row asks for the codes of
  // the city it has just drawn. What to load is read from the entry's own hint, which is a miss
  // of its own that the loads wait on; so the hint of next, the entry a later look-up will
  // likely ask for, starts loading too, and when that look-up comes its loads start at once.
  // Both are below Codes().size(). No look-up gives anything else for it, only sooner.
  void Picked(std::size_t entry, std::size_t next) const;

 private:
  // One place name, kept in records_ at a multiple of 4 bytes and, unless the name is long,
  // within one cache line: this header, its groups, then the name's bytes.
  struct Named {
    std::uint32_t codesAt;    // its codes in grouped_, in register order
    std::uint32_t codes;
    std::uint32_t groups;     // the Group records that follow the header
    std::uint32_t regions;    // its regions, one per code, in regionLists_
    std::uint32_t nameSize;
  };
  // The codes of the name in one region, in grouped_, in register order.
  struct Group {
    std::uint32_t region;  // in regionNames_
    std::uint32_t at;
    std::uint32_t count;
  };
  // The storage of the records, aligned so that a record within a line is within a cache line.
  struct alignas(64) Line {
    char bytes[64];
  };
  // Where a look-up of an entry's place reads: its name's record (a byte offset) and codes
  // (where they start in grouped_ and how many), and the codes of the entry's own region.
  struct Ahead {
    std::uint32_t record;
    std::uint32_t codes;
    std::uint32_t count;
    std::uint32_t place;
  };
  // The steps of a build and what they hand on to each other (register.cpp).
  struct building;

  // The register of the columns, which it copies what it keeps of.
  static PostalRegistry of(const PostalColumns& columns);

  // The record of the place name at its byte offset in records_, or none; from as the look-ups
  // take it.
  std::optional<std::uint32_t> named(std::string_view name, const provider::Origin& from) const;
  // The entry from names, when it is one of PlaceNames().
  const Ahead* aheadOf(const provider::Origin& from) const;
  std::string_view nameOf(std::uint32_t record) const;
  Named header(std::uint32_t record) const;
  Group group(std::uint32_t record, std::uint32_t n) const;
  std::optional<std::uint32_t> regionOf(std::string_view region) const;

  std::vector<std::string> names_;
  std::vector<std::string> regions_;
  std::vector<std::string> codes_;
  std::vector<std::size_t> byCode_;  // positions in code order; none when codes_ is in order
  // The place names, each slot a tagged word of its record's offset.
  shared::OpenTable nameSlots_;
  std::vector<Line> records_;
  // The codes of every name, grouped by name; then those of the names with more than one
  // region, grouped by name and region (a name in one region reads its codes by name).
  std::vector<std::string> grouped_;
  std::vector<std::uint32_t> zips_;  // grouped_ as numbers; empty unless every code is five digits
  std::vector<corpus::List> regionLists_;
  // The distinct regions, in order of first appearance, each with its codes in byRegion_.
  shared::OpenTable regionSlots_;  // each slot a tagged word of the region's number
  std::vector<std::string> regionNames_;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> regionCodes_;
  std::vector<std::string> byRegion_;
  std::vector<Ahead> ahead_;  // one per entry
};

// The register of the built-in en-US list, built on the first call and never destroyed. A
// missing list or a bad line throws fault::Bug: "us: the postal registry is missing from the
// binary", or "us: the postal registry has a line that is not code, place and region: " and
// the line.
const PostalRegistry& Registry();
// Registry().Picked(entry, next), for a list of the register's place names to call at its
// pick.
void PrefetchPlace(std::size_t entry, std::size_t next);

// The regions in which a place name occurs, one per code; empty for a name the register lacks.
const corpus::List& RegionsOf(std::string_view name);

}  // namespace rvane::us
