// SSN and ABA judged from outside by python-stdnum: thousands of generated numbers, and
// stdnum's verdicts on numbers good and broken set beside ours. Pinned values are worked out
// again from the SHA-256 draws by the same script, apart from this code.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <unistd.h>
#include <sstream>
#include <string>
#include <vector>

#include "adapter/provider/us/aba.h"
#include "adapter/provider/us/ssn.h"
#include "testkit/oracle.h"

namespace rvane::us {
namespace {

// Feeds requests to a Python script and compares the lines it prints with what SSN and ABA
// generate or decide. The tests gather tab-separated requests into one input, hand it to run in a
// single call and match answers to requests by position alone, so the order in which requests are
// appended is part of every check. Each test skips itself when the Python it needs is absent.
const std::string kScript = RVANE_SOURCE_DIR "/tests/schemes/us_oracle.py";

bool haveStdnum() { return testkit::PythonImports("stdnum.us.ssn, stdnum.us.rtn"); }

// Runs the script with the arguments, the input on its standard input, and gives its lines.
std::vector<std::string> run(const std::string& args, const std::string& input) {
  // The process id keeps test processes running side by side apart. Calls within one process reuse
  // the same path, so they must not overlap.
  const auto path = std::filesystem::temp_directory_path() /
                    ("rvane_us_oracle_" + std::to_string(::getpid()) + ".txt");
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before the command reads it.
  std::ofstream(path, std::ios::binary) << input;
  const std::string command = std::string(testkit::kPython) + " " + kScript + " " + args + " < " + path.string();
  std::vector<std::string> lines = testkit::OutputLines(command);
  std::filesystem::remove(path);
  return lines;
}

// The purpose is fixed to "value" and nothing is agreed, so a value depends only on the seed,
// entity, row and field given here.
provider::Ask at(const std::string& seed, const char* entity, std::int64_t row,
                     const char* field) {
  return provider::Ask{seed::Draws(seed), {entity, row, field, "value"}, {}};
}

// These are written into tab-separated lines by the last test, so a seed must hold no tab or
// newline.
const char* kSeeds[] = {"oracle", "", "zażółć gęślą jaźń", "a much longer seed text, 42"};

TEST(Oracle, StdnumRefusesEveryGeneratedSSNForItsArea666AndNothingElse) {
  if (!haveStdnum()) GTEST_SKIP() << "no python3-stdnum";
  const SSN ssn;
  std::vector<std::string> values;
  std::string input;
  for (const char* seed : kSeeds) {
    for (std::int64_t row = 0; row < 1000; ++row) {
      values.push_back(*ssn.Generate(at(seed, "people", row, "ssn")));
      for (const char* mode : {"judge", "rest", "canon"}) {
        input += std::string(mode) + "\tssn\t" + values.back() + "\n";
      }
    }
  }
  const auto lines = run("", input);
  // An assertion, not an expectation: with fewer lines the indexing below would run past the end.
  ASSERT_EQ(lines.size(), 3 * values.size());
  for (std::size_t i = 0; i < values.size(); ++i) {
    EXPECT_EQ(lines[3 * i], "InvalidComponent") << values[i];  // 666 is never issued
    EXPECT_EQ(lines[3 * i + 1], "valid") << values[i];         // the rest is well formed
    EXPECT_EQ(lines[3 * i + 2], "1") << values[i];
  }
}

TEST(Oracle, StdnumAcceptsEveryGeneratedRoutingNumber) {
  if (!haveStdnum()) GTEST_SKIP() << "no python3-stdnum";
  const ABA aba;
  std::vector<std::string> values;
  std::string input;
  for (const char* seed : kSeeds) {
    for (std::int64_t row = 0; row < 1000; ++row) {
      values.push_back(*aba.Generate(at(seed, "banks", row, "routing")));
      input += "judge\taba\t" + values.back() + "\n";
    }
  }
  const auto lines = run("", input);
  ASSERT_EQ(lines.size(), values.size());
  for (std::size_t i = 0; i < values.size(); ++i) EXPECT_EQ(lines[i], "valid") << values[i];
}

TEST(Oracle, OurVerdictsMatchStdnumsOnGoodAndBrokenNumbers) {
  if (!haveStdnum()) GTEST_SKIP() << "no python3-stdnum";
  const SSN ssn;
  const ABA aba;
  for (const char* seed : {"1", "2", "3"}) {
    const auto samples = run(std::string("sample 2000 ") + seed, "");
    ASSERT_EQ(samples.size(), 2000u);
    std::string input;
    for (const auto& line : samples) {
      // Only the first tab separates the fields, so a later one would stay in the value.
      const auto tab = line.find('\t');
      const std::string scheme = line.substr(0, tab), value = line.substr(tab + 1);
      // Two requests per sample: the verdict comes back at 2i and the answer on the written form
      // at 2i + 1.
      input += "judge\t" + scheme + "\t" + value + "\ncanon\t" + scheme + "\t" + value + "\n";
    }
    const auto verdicts = run("", input);
    ASSERT_EQ(verdicts.size(), 2 * samples.size());
    int valid = 0, refused = 0;
    for (std::size_t i = 0; i < samples.size(); ++i) {
      const auto tab = samples[i].find('\t');
      const std::string scheme = samples[i].substr(0, tab), value = samples[i].substr(tab + 1);
      const std::string& theirs = verdicts[2 * i];
      const bool written = verdicts[2 * i + 1] == "1";
      const provider::Verdict ours = scheme == "ssn" ? ssn.Validate(value) : aba.Validate(value);
      (ours.Valid ? valid : refused)++;
      SCOPED_TRACE(scheme + " \"" + value + "\" stdnum " + theirs);
      // Ours reads the two written forms only; stdnum is laxer about separators and blanks.
      if (!written) {
        EXPECT_FALSE(ours.Valid);
        // The sample has already been counted above, so values in neither written form still add
        // to refused.
        continue;
      }
      if (scheme == "aba") {
        EXPECT_EQ(ours.Valid, theirs == "valid");
        if (theirs == "InvalidChecksum") {
          EXPECT_TRUE(ours.Reason.starts_with("the check digit is "));
        }
        // The rest of the loop body cuts the value up as an SSN, so routing numbers must leave
        // here.
        continue;
      }
      // SSN: stdnum also refuses the areas 666 and 900 to 999 and three published numbers,
      // which ours accepts as well formed; every other verdict is the same.
      const std::string digits =
          value.size() == 9 ? value : value.substr(0, 3) + value.substr(4, 2) + value.substr(7);
      // With the separators dropped, "123-45-6789" is "123456789": area at 0 to 2, group at 3 and
      // 4, serial from 5. One part of zeros is enough.
      const bool zeroPart =
          digits.substr(0, 3) == "000" || digits.substr(3, 2) == "00" || digits.substr(5) == "0000";
      if (theirs == "valid") {
        EXPECT_TRUE(ours.Valid);
      } else if (zeroPart) {
        EXPECT_EQ(theirs, "InvalidComponent");
        EXPECT_FALSE(ours.Valid);
      } else {
        EXPECT_EQ(theirs, "InvalidComponent");
        EXPECT_TRUE(ours.Valid);
      }
    }
    // Both counts follow our verdicts over the two schemes together, so a sample that is nearly
    // all good or all broken fails here.
    EXPECT_GT(valid, 400);  // the sample holds plenty of both
    EXPECT_GT(refused, 400);
  }
}

TEST(Oracle, GeneratedValuesAreTheDrawsWorkedOutApart) {
  // Only the interpreter is looked for, not stdnum, so this test can still run where the others
  // skip.
  if (!std::filesystem::exists(testkit::kPython)) GTEST_SKIP() << "no /usr/bin/python3";
  const SSN ssn;
  const ABA aba;
  std::string input;
  std::vector<std::string> ours;
  for (const char* seed : kSeeds) {
    // Besides the first rows, a negative one and 2^40 = 1099511627776, which needs more than 32
    // bits.
    for (std::int64_t row : {std::int64_t{0}, std::int64_t{1}, std::int64_t{-1},
                             std::int64_t{1} << 40}) {
      input += std::string("ssn\t") + seed + "\tpeople\t" + std::to_string(row) + "\tssn\tvalue\n";
      // Each value is stored right after its request, which keeps both in the same order: 4 seeds,
      // 4 rows and 2 schemes give 32 of each.
      ours.push_back(*ssn.Generate(at(seed, "people", row, "ssn")));
      input += std::string("aba\t") + seed + "\tbanks\t" + std::to_string(row) + "\trouting\tvalue\n";
      ours.push_back(*aba.Generate(at(seed, "banks", row, "routing")));
    }
  }
  // Comparing whole vectors checks the number of lines and their order too, so no size check comes
  // first.
  EXPECT_EQ(run("pin", input), ours);
}

}  // namespace
}  // namespace rvane::us
