// The oracles of the fuzz targets, held to both sides of their checks: each holds on good input
// through the real code, so that an oracle whose own making breaks (a record it builds that the
// comparison refuses, a scratch file it cannot write) fails here rather than passing every input
// quietly; and each check fires on one planted fault in the code it watches, so that a check
// that goes quiet (an early return, a condition that can never be true) fails here too.

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "adapter/json/fuzz/check.h"
#include "adapter/manifestjson/fuzz/oracle.h"
#include "adapter/recipeyaml/fuzz/oracle.h"
#include "adapter/responsejson/fuzz/oracle.h"
#include "adapter/sourcecsv/fuzz/oracle.h"
#include "adapter/store/disk.h"
#include "app/verify/compare.h"
#include "testkit/memory_disk.h"
#include "testkit/fuzz.h"
#include "testkit/scratch.h"

namespace rvane::testkit {
namespace {

std::string sourceFile(const std::string& relative) {
  std::ifstream in(std::string(RVANE_SOURCE_DIR) + "/" + relative, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

// The JSON reader, refusing every document.
json::fuzz::Parser refusingJson(fault::Kind kind) {
  return [kind](std::string) -> fault::Result<json::Document> { return fault::Error::New(kind, "planted refusal"); };
}

// The JSON reader, with every refusal of its own turned into an I/O failure.
fault::Result<json::Document> refusingAsIo(std::string text) {
  fault::Result<json::Document> read = json::Document::Parse(std::move(text));
  if (read.ok()) return read;
  return fault::Error::New(fault::Kind::kIO, read.error().Text());
}

// The recipe reader, with its problems put in the reverse order, or without the default seed.
recipeyaml::Decoding reversedProblems(std::string_view bytes) {
  recipeyaml::Decoding read = recipeyaml::Decode(bytes);
  std::reverse(read.Problems.begin(), read.Problems.end());
  return read;
}
recipeyaml::Decoding withoutSeed(std::string_view bytes) {
  recipeyaml::Decoding read = recipeyaml::Decode(bytes);
  read.Recipe.Seed.clear();
  return read;
}

// verify's comparison, with a planted fault in what it reports.
using Planting = std::function<void(verify::Report&)>;
std::function<fault::Result<verify::Report>(const verify::Promised&, const response::Record&)> comparing(Planting plant) {
  return [plant](const verify::Promised& promised, const response::Record& record) -> fault::Result<verify::Report> {
    fault::Result<verify::Report> report = verify::Compare(promised, record);
    if (report.ok()) plant(*report);
    return report;
  };
}
fault::Result<verify::Report> refusingToCompare(const verify::Promised&, const response::Record&) {
  return fault::Error::New(fault::Kind::kIO, "planted failure");
}

// A disk in memory, changing every '1' the run writes into its damaged copy to a '9'.
class alteringDisk final : public MemoryDisk {
 public:
  int Write(int fd, const std::string& path, std::string_view bytes) override {
    if (path.find(".corrupted.csv") == std::string::npos) return MemoryDisk::Write(fd, path, bytes);
    std::string altered(bytes);
    std::replace(altered.begin(), altered.end(), '1', '9');
    return MemoryDisk::Write(fd, path, altered);
  }
};

// A disk in memory on which no write finds room.
class fullDisk final : public MemoryDisk {
 public:
  int Write(int, const std::string&, std::string_view) override { return ENOSPC; }
};

struct Case {
  const char* name;
  std::string input;
  // The oracle, with the code it watches as it is or with a fault planted, over a scratch
  // directory of the case's own.
  std::function<Verdict(std::string_view input, const ScratchDir& scratch)> judge;
  std::string_view fired;  // the check that fires; empty when every check holds
};

Verdict jsonWith(const json::fuzz::Parser& parse, std::string_view input) { return json::fuzz::Check(input, parse); }

Verdict manifestWith(const manifestjson::fuzz::Comparison& compare, std::string_view input, const ScratchDir&) {
  return manifestjson::fuzz::Judge(input, compare);
}

Verdict responseWith(const responsejson::fuzz::Comparison& compare, std::string_view input, const ScratchDir&) {
  return responsejson::fuzz::Judge(input, compare);
}

Verdict csvOn(store::Disk& disk, std::string_view input, const ScratchDir&) { return sourcecsv::fuzz::Judge(input, disk); }

TEST(FuzzOraclesTest, EachHoldsOnGoodInputAndFiresOnAPlantedFault) {
  const std::string manifest = sourceFile("src/adapter/manifestjson/fuzz/corpus/customers.json");
  const std::string refusedManifest = sourceFile("src/adapter/manifestjson/fuzz/corpus/refused-wrong-type.json");
  // Taken once, and then failed every application, whatever it answered.
  const std::string contradiction =
      sourceFile("src/adapter/manifestjson/fuzz/corpus/refused-one-table-two-answers-one-unnamed.json");
  const std::string record = sourceFile("src/adapter/responsejson/fuzz/corpus/example.json");
  // Refused for two reasons, which the reading as it arrives once gave in the other order.
  const std::string twoReasons = sourceFile("src/adapter/responsejson/fuzz/corpus/refused-two-reasons-either-reading.json");
  const std::string recipe = sourceFile("examples/shop/recipe.yaml");
  const std::string badRecipe = sourceFile("tests/recipes/invalid/many_problems.yaml");
  // The delimiter ',' and no damage, then the file; '1' on damage to values.
  const std::string csv = "00id,name\n1,Ann\n2,Bob\n11,Eve\n";
  const std::string json = R"({"spec_version": "0.2", "rows": [{"row": 1, "verdict": "rejected"}]})";

  const auto theParser = json::fuzz::TheParser();
  const auto theReader = recipeyaml::fuzz::TheReader();
  const auto theManifestComparison = manifestjson::fuzz::TheComparison();
  const auto theResponseComparison = responsejson::fuzz::TheComparison();
  const auto failedRow = comparing([](verify::Report& r) { r.NeverReacted += 1; });
  const auto outOfOrder = comparing([](verify::Report& r) {
    verify::Finding later;
    later.Entity = r.Entities.empty() ? std::string() : r.Entities.front();
    later.Row = 1000;
    r.Findings.insert(r.Findings.begin(), later);
  });
  // Read whole, the record is told of a limit its reading as it arrives does not have.
  const auto limitedWhole = comparing([](verify::Report& r) { r.Limits.emplace_back("a limit of the whole reading"); });
  MemoryDisk memory;
  fullDisk full;
  alteringDisk altering;

  const Case cases[] = {
      {"json as it is", json, [&](std::string_view in, const ScratchDir&) { return jsonWith(theParser, in); }, {}},
      {"json refused as it is", "{\"a\":", [&](std::string_view in, const ScratchDir&) { return jsonWith(theParser, in); }, {}},
      {"json refusing what the scan reads", json,
       [](std::string_view in, const ScratchDir&) { return jsonWith(refusingJson(fault::Kind::kConfig), in); },
       json::fuzz::kScanAgrees},
      {"json refusing as another kind", "{\"a\":",
       [](std::string_view in, const ScratchDir&) { return jsonWith(refusingAsIo, in); }, json::fuzz::kRefusal},

      {"recipe as it is", recipe, [&](std::string_view in, const ScratchDir&) { return recipeyaml::fuzz::Judge(in, theReader); }, {}},
      {"recipe with problems as it is", badRecipe,
       [&](std::string_view in, const ScratchDir&) { return recipeyaml::fuzz::Judge(in, theReader); }, {}},
      {"recipe problems out of order", badRecipe,
       [](std::string_view in, const ScratchDir&) { return recipeyaml::fuzz::Judge(in, reversedProblems); },
       recipeyaml::fuzz::kProblemsSorted},
      {"recipe without its default seed", recipe,
       [](std::string_view in, const ScratchDir&) { return recipeyaml::fuzz::Judge(in, withoutSeed); },
       recipeyaml::fuzz::kDefaults},

      {"manifest as it is", manifest,
       [&](std::string_view in, const ScratchDir& s) { return manifestWith(theManifestComparison, in, s); }, {}},
      {"manifest refused as it is", refusedManifest,
       [&](std::string_view in, const ScratchDir& s) { return manifestWith(theManifestComparison, in, s); }, {}},
      {"manifest asking two answers of one row as it is", contradiction,
       [&](std::string_view in, const ScratchDir& s) { return manifestWith(theManifestComparison, in, s); }, {}},
      {"manifest failing a correct application", manifest,
       [&](std::string_view in, const ScratchDir& s) { return manifestWith(failedRow, in, s); },
       manifestjson::fuzz::kCorrectApplicationPasses},
      {"manifest refusing to place", manifest,
       [](std::string_view in, const ScratchDir& s) { return manifestWith(refusingToCompare, in, s); },
       manifestjson::fuzz::kPlaces},

      {"record as it is", record,
       [&](std::string_view in, const ScratchDir& s) { return responseWith(theResponseComparison, in, s); }, {}},
      {"record refused for two reasons as it is", twoReasons,
       [&](std::string_view in, const ScratchDir& s) { return responseWith(theResponseComparison, in, s); }, {}},
      {"record with findings out of order", record,
       [&](std::string_view in, const ScratchDir& s) { return responseWith(outOfOrder, in, s); },
       responsejson::fuzz::kFindingsInOrder},
      {"record miscounting the unanswered rows", record,
       [&](std::string_view in, const ScratchDir& s) { return responseWith(failedRow, in, s); },
       responsejson::fuzz::kUnansweredRuns},
      {"record failing to place", record,
       [](std::string_view in, const ScratchDir& s) { return responseWith(refusingToCompare, in, s); },
       responsejson::fuzz::kPlacing},
      {"record read whole otherwise than as it arrives", record,
       [&](std::string_view in, const ScratchDir& s) { return responseWith(limitedWhole, in, s); },
       responsejson::fuzz::kStreamedWhole},

      {"csv as it is", csv, [&](std::string_view in, const ScratchDir& s) { return csvOn(memory, in, s); }, {}},
      {"csv damaged in its values as it is", "01" + csv.substr(2),
       [&](std::string_view in, const ScratchDir& s) { return csvOn(memory, in, s); }, {}},
      {"csv copied otherwise", csv, [&](std::string_view in, const ScratchDir& s) { return csvOn(altering, in, s); },
       sourcecsv::fuzz::kCopyWhole},
      {"csv on a full disk, which the dry run never meets", csv,
       [&](std::string_view in, const ScratchDir& s) { return csvOn(full, in, s); }, sourcecsv::fuzz::kRunsAgree},
  };
  for (const Case& c : cases) {
    const ScratchDir scratch("fuzz-oracle");
    const Verdict verdict = c.judge(c.input, scratch);
    EXPECT_EQ(verdict.Check, c.fired) << c.name << ": " << verdict.What;
    if (!c.fired.empty()) {
      EXPECT_FALSE(verdict.What.empty()) << c.name;
    }
    // The oracles write nothing of their own: the source reader's run writes to memory.
    EXPECT_TRUE(std::filesystem::is_empty(scratch.Dir())) << c.name;
  }
  // ... where it placed the copy and the manifest, and left nothing staged beside them.
  EXPECT_EQ(memory.Tree(), "/fuzz/\n/fuzz/out/\n/fuzz/out/expectation-manifest.json\n/fuzz/out/source.corrupted.csv\n");
}

}  // namespace
}  // namespace rvane::testkit
