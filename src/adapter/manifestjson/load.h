#pragma once
// Reads expectation-manifest.json back for the verify command: bounded in size, told apart from
// the files people confuse with it, checked by the manifest rules and by its format version.

#include <cstddef>
#include <functional>
#include <string>

#include "adapter/store/reader.h"
#include "domain/catalog/catalog.h"
#include "domain/manifest/manifest.h"
#include "domain/manifest/run.h"
#include "fault/result.h"

namespace rvane::manifestjson {

// The largest manifest file Load reads: 2 GiB. A manifest is held while the record is judged
// against it, so its bound is what memory allows: room for an entry for every defect of a
// damaged run of about a hundred million rows at 5 %, held in a few times that much memory.
inline constexpr std::size_t kMaxSize = std::size_t{2} << 30;

// The manifest in the file at path, read through reader. Member names match without regard to letter case and
// members this build does not know are passed over, but a value of the wrong JSON type is
// refused. Failures: IO when the file cannot be read; DATA when it is larger than kMaxSize or grew
// past it while read; CONFIG when it is not a manifest (an export, a response record, no JSON),
// breaks the manifest rules (every problem named), contradicts the catalog it names (described,
// when the envelope's catalog_version is its version or an earlier one), or is written to
// another major version.
fault::Result<manifest::Manifest> Load(const std::string& path, store::Reader& reader,
                                       const catalog::Catalog& described);

// What Read gives besides the entries.
struct Envelope {
  std::string SpecVersion;
  manifest::Run Run;
};

// Reads the manifest at path as Load does, with the same checks and failures, but hands each
// entry to `each` in file order as it is read instead of keeping it, so that a reader needing a
// part of each entry holds no more than that. The file is read as it arrives, a part of its
// entry list at a time, so that its text is never held whole. An entry is valid only during
// its call. The entries are handed on before the manifest as a whole is judged: when Read
// fails, whatever was made of them is to be thrown away (a failed reading may hand some
// entries twice, since it is done again whole to report what the whole document gives). A
// file the reading as it arrives cannot take is first read again only as far as its first
// flaw, which is refused with its line and column: a manifest broken early costs what stands
// before the flaw, whatever follows it. One that has to be read whole in more memory than
// there is is refused as DATA.
// expect, when given, is told how many entries the list holds before the first is handed on
// whenever that is known before them, which it is only for a document read whole, so that the
// caller can make room for them at once rather than growing step by step.
fault::Result<Envelope> Read(const std::string& path, store::Reader& reader, const catalog::Catalog& described,
                             const std::function<void(const manifest::Defect&)>& each,
                             const std::function<void(std::size_t)>& expect = {});

}  // namespace rvane::manifestjson
