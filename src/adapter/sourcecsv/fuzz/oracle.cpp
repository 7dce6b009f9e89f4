/*
 * Judges one fuzz input: its first two bytes choose a delimiter and a kind of damage, and the rest
 * is the source file. The source is opened for corruption and read back, then a dry run and a real
 * run are made from the same opened source. The copy is read back by the same helper and compared
 * as strictly as the damage allows. The first check that fails returns its verdict, so each later
 * check can rely on the earlier ones.
 */
#include "adapter/sourcecsv/fuzz/oracle.h"

#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "adapter/catalogyaml/load.h"
#include "adapter/mutators/registry.h"
#include "adapter/sourcecsv/file.h"
#include "command/corrupt/corrupt.h"
#include "adapter/store/paths.h"
#include "domain/catalog/vocabulary.h"
#include "testkit/fake_reader.h"

namespace rvane::sourcecsv::fuzz {

namespace {

using testkit::Fired;
using testkit::Verdict;

// Lets a run end only by finishing or failing, so a halt never explains an error.
class neverStops final : public generate::Halt {
 public:
  fault::Status Stopped() const override { return fault::Ok(); }
};

// The layers whose damage changes values only, never the lines and fields of the file.
std::vector<std::string> valueLayers(const std::vector<std::string>& layers) {
  std::vector<std::string> kept;
  for (const std::string& layer : layers) {
    const catalog::Reach reach = catalog::ReachOf(layer);
    if (reach != catalog::Reach::kBytes && reach != catalog::Reach::kContainer) kept.push_back(layer);
  }
  return kept;
}

// What one reading pass gave, with records in file order, so that source and copy can be compared
// by position.
struct contents {
  std::vector<std::string> header;
  std::vector<std::vector<std::string>> records;
};

// Every record of the file at path, by the reader itself, into out; a refusal fires
// kReadingsAgree with why.
std::optional<Verdict> readBack(const std::string& path, char32_t delimiter, store::Reader& reader, const std::string& what,
                                contents& out) {
  // Taking the reader as a parameter lets one helper read both the source in memory and the copy
  // on the disk.
  auto opened = File::Open(path, delimiter, generate::NeverStops(), reader);
  if (!opened.ok()) return Fired(kReadingsAgree, what + " is refused on reading it back: " + opened.error().Text());
  File& file = *opened.value();
  out.header = file.Table().Columns;
  dataset::Record record;
  for (;;) {
    fault::Result<bool> next = file.Next(record);
    if (!next.ok()) return Fired(kReadingsAgree, what + " fails in the reading pass: " + next.error().Text());
    // A false value is the end of the file, while a failure was already returned above.
    if (!*next) break;
    out.records.push_back(record.Values);
  }
  if (static_cast<std::int64_t>(out.records.size()) != file.Table().Rows) {
    return Fired(kReadingsAgree, what + ": the survey counted " + std::to_string(file.Table().Rows) +
                                     " records and the reading pass gave " + std::to_string(out.records.size()));
  }
  return std::nullopt;
}

// Whether bytes are UTF-8 throughout, by the rules of the encoding and nothing of the reader's:
// the shortest form, no surrogates, nothing past U+10FFFF.
bool utf8(std::string_view bytes) {
  const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  for (std::size_t i = 0; i < n;) {
    const unsigned c = b[i];
    std::size_t more = 0;
    // These bounds apply to the second byte only; later bytes need just the 10xxxxxx pattern.
    unsigned low = 0x80, high = 0xBF;
    if (c < 0x80) {
      ++i;
      // C0 and C1 match no branch below, since they could only begin overlong forms of ASCII.
      continue;
    } else if (c >= 0xC2 && c <= 0xDF) {
      more = 1;
    } else if (c >= 0xE0 && c <= 0xEF) {
      more = 2;
      // E0 80 to E0 9F would be overlong, and ED A0 onwards would encode surrogates.
      if (c == 0xE0) low = 0xA0;
      if (c == 0xED) high = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      more = 3;
      // F0 below 90 would be overlong, and F4 90 would already be U+110000.
      if (c == 0xF0) low = 0x90;
      if (c == 0xF4) high = 0x8F;
    } else {
      return false;
    }
    // The bytes left include the lead: E2 with two bytes left gives 2 <= 2, a cut sequence. This
    // must precede the reads of b[i + 1] and beyond.
    if (n - i <= more) return false;
    if (b[i + 1] < low || b[i + 1] > high) return false;
    for (std::size_t k = 2; k <= more; ++k)
      if ((b[i + k] & 0xC0) != 0x80) return false;
    i += more + 1;
  }
  return true;
}

}  // namespace

Verdict Judge(std::string_view input, store::Disk& disk) {
  // Exactly two bytes pass this test and stand for an empty source.
  if (input.size() < 2) return testkit::Held();
  const fault::Result<catalog::Catalog>& loaded = catalogyaml::Load();
  if (!loaded.ok()) return Fired(testkit::kOwnMaking, "the built-in catalog does not load: " + loaded.error().Text());
  const catalog::Catalog& builtIn = loaded.value();

  const std::string path = std::string(kSourcePath), out = std::string(kOutDir);
  std::vector<std::string> made;
  if (const int code = store::MakeAll(disk, out, 0755, made); code != 0)
    return Fired(testkit::kOwnMaking, "cannot make " + out + ": " + std::strerror(code));
  // Both tables share one index, so their order must match: the bytes C2 A7 are U+00A7.
  static constexpr std::string_view kDelimiters[] = {",", ";", "\t", "|", "\xC2\xA7"};
  static constexpr char32_t kRunes[] = {U',', U';', U'\t', U'|', U'\u00A7'};
  // The cast wraps, so any byte is a valid choice: '3' gives 3, and '/' gives 255 % 5 = 0.
  const std::size_t pick = static_cast<std::uint8_t>(input[0] - '0') % 5;
  const int damage = static_cast<std::uint8_t>(input[1] - '0') % 3;
  const std::string_view bytes = input.substr(2);
  testkit::FakeReader source;
  source.Put(path, std::string(bytes));

  const std::vector<std::string> layers = mutators::Coverage(builtIn).Layers();
  command::corrupt::Settings settings = command::corrupt::Defaults();
  settings.Out = out;
  settings.Overwrite = true;
  settings.Seed = "fuzz";
  settings.Delimiter = std::string(kDelimiters[pick]);
  // Damage 0 selects no rows, so the copy must equal the source; 1 changes values only; 2 uses
  // every layer.
  settings.Layers = damage == 0 ? std::vector<std::string>{"L2"} : damage == 1 ? valueLayers(layers) : layers;
  settings.Rows = damage == 0 ? "0%" : "100%";
  settings.PerRow = recipe::PerRow::kAny;

  neverStops stop;
  auto opened = command::corrupt::Opened::Open(path, settings, stop, source);
  if (!opened.ok()) {
    // Arbitrary bytes may well be refused, but only as bad data and with a reason.
    if (fault::KindOf(opened.error()) != fault::Kind::kData)
      return Fired(kRefusal, "a file is refused as other than DATA: " + opened.error().Text());
    if (opened.error().Text().empty()) return Fired(kRefusal, "a file is refused without a reason");
    return testkit::Held();
  }
  if (!utf8(bytes)) return Fired(kUtf8, "a file that is not UTF-8 is taken");
  contents read;
  if (std::optional<Verdict> fired = readBack(path, kRunes[pick], source, "a source the survey took", read)) return *fired;
  if (read.header != opened.value()->Table().Columns)
    return Fired(kReadingsAgree, "the survey and the reading pass disagree on the header");
  if (bytes.size() > kWholeRunBytes) return testkit::Held();

  auto plan = opened.value()->Plan(settings, builtIn, disk);
  // A fixed time keeps the clock out of the result.
  auto done = opened.value()->Corrupt(settings, builtIn, stop, std::chrono::system_clock::time_point(), disk);
  if (plan.ok() != done.ok())
    return Fired(kRunsAgree, "the dry run and the real run disagree: " + (plan.ok() ? done.error().Text() : plan.error().Text()));
  if (!done.ok()) {
    // Both runs failed here, and only a configuration error is accepted.
    if (fault::KindOf(done.error()) != fault::Kind::kConfig) return Fired(kRunFails, "the run fails: " + done.error().Text());
    return testkit::Held();
  }
  if (damage == 2) return testkit::Held();  // damage to the file's shape may leave a copy no reader takes

  const std::string copyPath = store::paths::Join(out, command::corrupt::OutputName(path));
  contents copy;
  if (std::optional<Verdict> fired = readBack(copyPath, kRunes[pick], disk, "the damaged copy", copy)) {
    // The helper reports kReadingsAgree, so its text is fired again under the check for the copy.
    return Fired(kCopyWhole, fired->What);
  }
  if (copy.records.size() != read.records.size()) {
    return Fired(kCopyWhole, "the copy has " + std::to_string(copy.records.size()) + " records and the source " +
                                 std::to_string(read.records.size()));
  }
  // Values may differ from here on, so only damage 0 goes on to the exact comparison.
  if (damage == 1) return testkit::Held();
  if (copy.header != read.header) return Fired(kCopyWhole, "the copy's header differs from the source's");
  for (std::size_t i = 0; i < copy.records.size(); ++i) {
    if (copy.records[i] != read.records[i]) return Fired(kCopyWhole, "record " + std::to_string(i + 1) + " of the copy differs");
  }
  return testkit::Held();
}

}  // namespace rvane::sourcecsv::fuzz
