// The coverage-guided fuzz target of the source reader, driven the way a corrupt run drives it:
// the survey, the schema inferred from the samples, the dry-run plan and the damaged copy, and
// then the copy read back by the same reader. The first two bytes of an input set the run up
// and the rest is the file:
//   byte 0, from '0': the delimiter, one of , ; tab | and the two-byte section sign;
//   byte 1, from '0': no damage, damage to values only (the layers that keep the file's shape),
//                     or every layer.
// Beyond not crashing, every input must hold to what the reader promises:
//   - a refused file is refused as DATA, with a reason; a file that is not UTF-8 is refused;
//   - the survey and a second reading agree on the header and the records;
//   - a file the reader takes is copied whole: read back, the copy of a run without damage gives
//     the source's header and records, and one with damage to values alone as many records.
// The whole run, with its staged files on the disk, is made only for files of up to
// kWholeRunBytes: its cost grows with the columns and the defects, not with what the reader
// meets, and the reader's limits (a record of a mebibyte, thousands of columns) are reached by
// the larger inputs, which the reader's checks alone then take in a fraction of the time.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "adapter/catalogyaml/load.h"
#include "adapter/mutators/registry.h"
#include "adapter/sourcecsv/file.h"
#include "domain/catalog/vocabulary.h"
#include "run/corrupt/corrupt.h"
#include "testkit/fake_disk.h"
#include "testkit/fuzz.h"

namespace {

namespace fs = std::filesystem;
using namespace rvane;

constexpr std::size_t kWholeRunBytes = 64 * 1024;

[[noreturn]] void broken(const std::string& what) { testkit::Broken("csv_fuzz", what); }

class neverStops final : public generate::Halt {
 public:
  fault::Status Stopped() const override { return fault::Ok(); }
};

const catalog::Catalog& builtIn() {
  const fault::Result<catalog::Catalog>& loaded = catalogyaml::Load();
  if (!loaded.ok()) broken("the built-in catalog does not load: " + loaded.error().Text());
  return loaded.value();
}

// The layers whose damage changes values only, never the lines and fields of the file.
std::vector<std::string> valueLayers(const std::vector<std::string>& layers) {
  std::vector<std::string> kept;
  for (const std::string& layer : layers) {
    const catalog::Reach reach = catalog::ReachOf(layer);
    if (reach != catalog::Reach::kBytes && reach != catalog::Reach::kContainer) kept.push_back(layer);
  }
  return kept;
}

struct contents {
  std::vector<std::string> header;
  std::vector<std::vector<std::string>> records;
};

// Every record of the file at path, by the reader itself; a refusal breaks the run with why.
contents readBack(const std::string& path, char32_t delimiter, const std::string& what) {
  auto opened = sourcecsv::File::Open(path, delimiter, generate::NeverStops());
  if (!opened.ok()) broken(what + " is refused on reading it back: " + opened.error().Text());
  sourcecsv::File& file = *opened.value();
  contents out;
  out.header = file.Table().Columns;
  dataset::Record record;
  for (;;) {
    fault::Result<bool> next = file.Next(record);
    if (!next.ok()) broken(what + " fails in the reading pass: " + next.error().Text());
    if (!*next) break;
    out.records.push_back(record.Values);
  }
  if (static_cast<std::int64_t>(out.records.size()) != file.Table().Rows) {
    broken(what + ": the survey counted " + std::to_string(file.Table().Rows) + " records and the reading pass gave " +
           std::to_string(out.records.size()));
  }
  return out;
}

// Whether bytes are UTF-8 throughout, by the rules of the encoding and nothing of the reader's:
// the shortest form, no surrogates, nothing past U+10FFFF.
bool utf8(std::string_view bytes) {
  const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  for (std::size_t i = 0; i < n;) {
    const unsigned c = b[i];
    std::size_t more = 0;
    unsigned low = 0x80, high = 0xBF;
    if (c < 0x80) {
      ++i;
      continue;
    } else if (c >= 0xC2 && c <= 0xDF) {
      more = 1;
    } else if (c >= 0xE0 && c <= 0xEF) {
      more = 2;
      if (c == 0xE0) low = 0xA0;
      if (c == 0xED) high = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      more = 3;
      if (c == 0xF0) low = 0x90;
      if (c == 0xF4) high = 0x8F;
    } else {
      return false;
    }
    if (n - i <= more) return false;
    if (b[i + 1] < low || b[i + 1] > high) return false;
    for (std::size_t k = 2; k <= more; ++k)
      if ((b[i + k] & 0xC0) != 0x80) return false;
    i += more + 1;
  }
  return true;
}

// The disk of the run's staged files, numbering their temporary names by counting rather than
// at random.
testkit::FakeDisk& counting() {
  static testkit::FakeDisk disk = [] {
    testkit::FakeDisk made;
    made.Count();
    return made;
  }();
  return disk;
}

void checkRefusal(const fault::Error& refused) {
  const std::string text = refused.Text();
  if (fault::KindOf(refused) != fault::Kind::kData) broken("a file is refused as other than DATA: " + text);
  if (text.empty()) broken("a file is refused without a reason");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  static const testkit::FuzzDir kScratch("csv_fuzz");
  static const std::string kPath = kScratch.Path("source.csv"), kOut = kScratch.Path("out");
  static const bool kMade = fs::create_directories(kOut);
  (void)kMade;
  static constexpr std::string_view kDelimiters[] = {",", ";", "\t", "|", "\xC2\xA7"};
  static constexpr char32_t kRunes[] = {U',', U';', U'\t', U'|', U'\u00A7'};
  const std::size_t pick = static_cast<std::uint8_t>(data[0] - '0') % 5;
  const int damage = static_cast<std::uint8_t>(data[1] - '0') % 3;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 2, size - 2);
  std::ofstream(kPath, std::ios::binary | std::ios::trunc) << bytes;

  const std::vector<std::string> layers = mutators::Coverage(builtIn()).Layers();
  run::corrupt::Settings settings = run::corrupt::Defaults();
  settings.Out = kOut;
  settings.Overwrite = true;
  settings.Seed = "fuzz";
  settings.Delimiter = std::string(kDelimiters[pick]);
  settings.Layers = damage == 0 ? std::vector<std::string>{"L2"} : damage == 1 ? valueLayers(layers) : layers;
  settings.Rows = damage == 0 ? "0%" : "100%";
  settings.PerRow = "any";

  neverStops stop;
  auto opened = run::corrupt::Opened::Open(kPath, settings, stop);
  if (!opened.ok()) {
    checkRefusal(opened.error());
    return 0;
  }
  if (!utf8(bytes)) broken("a file that is not UTF-8 is taken");
  const contents source = readBack(kPath, kRunes[pick], "a source the survey took");
  if (source.header != opened.value()->Table().Columns) broken("the survey and the reading pass disagree on the header");
  if (bytes.size() > kWholeRunBytes) return 0;

  auto plan = opened.value()->Plan(settings, builtIn());
  auto done = opened.value()->Corrupt(settings, builtIn(), stop, std::chrono::system_clock::time_point(), counting());
  if (plan.ok() != done.ok()) {
    broken("the dry run and the real run disagree: " + (plan.ok() ? done.error().Text() : plan.error().Text()));
  }
  if (!done.ok()) {
    if (fault::KindOf(done.error()) != fault::Kind::kConfig) broken("the run fails: " + done.error().Text());
    return 0;
  }
  if (damage == 2) return 0;  // damage to the file's shape may leave a copy no reader takes

  const std::string copyPath = (fs::path(kOut) / run::corrupt::OutputName(kPath)).string();
  const contents copy = readBack(copyPath, kRunes[pick], "the damaged copy");
  if (copy.records.size() != source.records.size()) {
    broken("the copy has " + std::to_string(copy.records.size()) + " records and the source " +
           std::to_string(source.records.size()));
  }
  if (damage == 1) return 0;
  if (copy.header != source.header) broken("the copy's header differs from the source's");
  for (std::size_t i = 0; i < copy.records.size(); ++i) {
    if (copy.records[i] != source.records[i]) broken("record " + std::to_string(i + 1) + " of the copy differs");
  }
  return 0;
}
