#pragma once
// What must hold for any byte string given to the JSON reader, checked by the seeded mutation
// test and by the coverage-guided fuzz target alike. Test code, not part of the library.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "adapter/json/read.h"
#include "testkit/fuzz.h"

namespace rvane::json::fuzz {

inline constexpr std::string_view kRefusal = "a refusal is CONFIG with a text, marked trailing as the scan finds";
inline constexpr std::string_view kScanAgrees = "the reader and its scan agree on what is a document";
inline constexpr std::string_view kRoundTrip = "a document read is written again and reads back the same";
inline constexpr std::string_view kMembers = "member matching refuses only a repeated or unknown name";

// The reader a check holds to the rest: Document::Parse, given so that a test can plant a fault
// in it and see a check fire.
using Parser = std::function<fault::Result<Document>(std::string)>;
Parser TheParser();

// Reads text and checks that the reader and the writer agree with each other and with the
// reader's own scan: a refusal is a CONFIG failure with a text, and is marked as a second
// document exactly when the scan finds one (kRefusal); the reader takes exactly what the scan
// reads (kScanAgrees); a document that is read is written again, compact and indented, and
// reads back to the same compact form (kRoundTrip); member matching on it never fails for
// anything but a repeated or unknown name (kMembers).
testkit::Verdict Check(std::string_view text, const Parser& parse);

// Small documents of the shapes the tool reads: manifests, response records and the corners
// of the grammar.
const std::string* Seeds(std::size_t& count);

// A deterministic generator, the same on every platform.
class SplitMix {
 public:
  explicit SplitMix(std::uint64_t seed) : state_(seed) {}
  std::uint64_t Next();
  std::size_t Below(std::size_t bound) { return bound == 0 ? 0 : static_cast<std::size_t>(Next() % bound); }

 private:
  std::uint64_t state_;
};

// One to four mutations of a seed: flipped bits, replaced and inserted bytes of JSON's own
// alphabet and of broken UTF-8, deleted ranges, truncation, a second copy of the document,
// nesting around it close to the bound, byte order marks, splices of other seeds, escapes.
std::string Mutated(SplitMix& random);

}  // namespace rvane::json::fuzz
