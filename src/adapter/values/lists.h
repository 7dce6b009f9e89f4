#pragma once
// The list-backed generators of the value source: first names, surnames (with the Polish
// feminine and neutral forms), cities, regions, currency codes and test card numbers; the words
// of the gender generator; and the pick every list-backed generator shares, fitted to the
// request's maximum length through a cache the copies of a Maker share. The program runs on
// one thread, so the caches take no lock.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "adapter/provider/corpus/corpus.h"
#include "adapter/provider/intl/bic.h"
#include "adapter/values/maker.h"
#include "app/generate/values.h"
#include "domain/provider/agreement.h"
#include "fault/result.h"

namespace rvane::values {

// The list a list-backed generator draws from. It views what it names: the entries live in the
// Maker's caches, the register or a table of this folder, and Tail views the request's
// agreement, so a listing lives no longer than the request it was made for.
struct Listing {
  const corpus::List* Entries = nullptr;  // never null in a listing a list function returns
  const corpus::Held* Owner = nullptr;    // the shared list behind Entries, when there is one
  std::string_view List;                  // the name messages use
  std::string_view Key;                   // the key of cached fittings and value domains ...
  std::string_view Tail;                  // ... followed by this ("regions of " + a city)
  // Called by pick with the position it drew when it draws from Entries themselves (not from
  // a copy fitted to a length), and the position the same draw gives the next row: it may
  // start loading what a later value reads of those entries, and must change nothing.
  void (*Ahead)(std::size_t position, std::size_t next) = nullptr;

  std::string KeyText() const;
  // The entries as a shared list (owning when the store holds them, else a view).
  corpus::Held AsHeld() const;
};

// The word lists a Maker resolves once for its locale, in the order the list functions need
// them.
enum class Slot : std::size_t {
  kFirstFemale,
  kFirstMale,
  kFirstEither,  // female then male
  kLastNames,
  kLastMale,  // masculine then unisex (Polish)
  kFeminine,
  kNeutral,
  kCities,
  kRegions,
  kCount,
};

// What the copies of one Maker share: the word lists resolved for its locale, the bank-code
// scheme of its country, and the length-fitted lists, each fitted once per run.
struct Shared {
  explicit Shared(std::string_view locale);
  Shared(const Shared&) = delete;
  Shared& operator=(const Shared&) = delete;

  // The list of the slot, loaded on first use.
  const corpus::Found& Resolved(Slot slot);
  // The entries of the list that are at most limit long (bytes, or code points), in order; the
  // list itself when none is dropped. Valid as long as this object.
  const corpus::List& Fitted(const corpus::List& list, std::int64_t limit, bool bytes);

  const std::string locale;
  const bool polish;  // the locale begins "pl"
  const bool enUS;    // the locale is exactly "en-US"
  const intl::BIC bic;  // its country is the part of the locale after the last "-"

 private:
  struct Once {
    bool loaded = false;
    corpus::Found found;
  };
  std::array<Once, static_cast<std::size_t>(Slot::kCount)> slots_;

  // The key of a fitting: the list by identity (every list lives as long as this cache or the
  // process, so an address names one list), the limit, and whether it counts bytes. Lookups
  // compare three scalars; nothing about the order or the slot of a key reaches a value.
  struct FitKey {
    const corpus::List* list;
    std::int64_t limit;
    bool bytes;
    friend auto operator<=>(const FitKey&, const FitKey&) = default;
  };
  struct Fitting {
    FitKey key;
    const corpus::List* fitted;
  };
  static std::size_t recentSlot(const FitKey& key);

  // The fittings last served, by a hash of their key: a value of a field with a length limit
  // finds its fitting here with one load and compare, without the map. A fitting, once made,
  // never changes or moves, so a pointer kept here stays valid.
  static constexpr std::size_t kRecent = 16;
  std::array<const Fitting*, kRecent> recent_{};
  // Every fitting, each made once.
  std::map<FitKey, const Fitting*> kept_;
  std::vector<std::unique_ptr<const corpus::List>> owned_;
  std::vector<std::unique_ptr<const Fitting>> fittings_;
};

// The reach of this folder's functions into a Maker.
struct Access {
  static Shared& shared(const Maker& maker) { return *maker.shared_; }
};

// The 155 ISO 4217 currency codes, sorted.
extern const std::array<std::string_view, 155> kCurrencyCodes;

// "this build has no " + list + " for " + locale, as a CONFIG failure.
fault::Error NoList(std::string_view list, std::string_view locale);
// Whether every one of the lists loads under the locale; a refusal is noList of the first that
// does not.
fault::Status ListsLoad(const std::vector<std::string_view>& lists, std::string_view locale);

// The list functions of the registry rows.
fault::Result<Listing> FirstNames(const Maker& maker, const generate::ValueSpec& spec);
fault::Result<Listing> LastNames(const Maker& maker, const generate::ValueSpec& spec);
fault::Result<Listing> Cities(const Maker& maker, const generate::ValueSpec& spec);
fault::Result<Listing> Regions(const Maker& maker, const generate::ValueSpec& spec);
fault::Result<Listing> Currencies(const Maker& maker, const generate::ValueSpec& spec);
fault::Result<Listing> CardNumbers(const Maker& maker, const generate::ValueSpec& spec);

// The listing's entries fitted to the request's maximum length (all of them without one).
const corpus::List& EntriesWithin(const Maker& maker, const Listing& listing,
                                  const generate::ValueSpec& spec);
// The length of the listing's shortest entry, measured as entriesWithin fits them to the
// request's unit; none for a listing without entries.
std::optional<std::int64_t> ShortestEntry(const Listing& listing, const generate::ValueSpec& spec);
// One fitted entry at the request's coordinate, into out, and the list and position it was
// picked at into from; DATA when no entry is short enough.
fault::Status Pick(const Maker& maker, const Listing& listing, const generate::ValueSpec& spec,
                   std::string& out, provider::Origin& from);

// The gender words of the Maker's locale, female then male.
std::array<std::string_view, 2> GenderWords(const Maker& maker);
// The producer of gender: IntN(2), 1 the male word.
fault::Status Gender(const Maker& maker, const generate::ValueSpec& spec, std::string& out);

// The surname lists a locale needs; a refusal is noList of the first one missing.
fault::Status SurnameNeeds(std::string_view locale);

// The Polish surname forms: those that can be written for a person of unknown gender, and
// those for a woman; none when a list they are made from is missing.
std::optional<corpus::List> NeutralOf(std::string_view locale);
std::optional<corpus::List> FeminineOf(std::string_view locale);

}  // namespace rvane::values
