// The schemes judged from outside: python-stdnum (and Python's uuid module) accepts every
// generated value and finds it in the block its scheme draws from, and stdnum and Validate
// agree on a table of valid and invalid numbers. tests/schemes/intl_oracle.py is the judge.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "adapter/provider/intl/testing.h"
#include "testkit/oracle.h"

namespace rvane::intl {
namespace {

struct Line {
  std::string mode;  // "gen" or "judge"
  std::string scheme;
  std::string value;
};

bool oracleAvailable() { return testkit::PythonImports("stdnum.ean, stdnum.iban, stdnum.bic"); }

// The judge's "1" or "0" for each line, through files in a directory of the test's own.
std::vector<std::string> judged(const std::vector<Line>& lines) {
  const auto dir = std::filesystem::temp_directory_path() /
                   ("rvane_intl_oracle_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto in = dir / "values.tsv";
  const auto out = dir / "verdicts.txt";
  {
    std::ofstream file(in, std::ios::binary);
    for (const Line& l : lines) file << l.mode << '\t' << l.scheme << '\t' << l.value << '\n';
  }
  const std::string command = std::string(testkit::kPython) + " " RVANE_SOURCE_DIR
                              "/tests/schemes/intl_oracle.py < " + in.string() + " > " +
                              out.string();
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  std::vector<std::string> verdicts;
  std::ifstream file(out);
  for (std::string v; std::getline(file, v);) verdicts.push_back(v);
  std::filesystem::remove_all(dir);
  return verdicts;
}

TEST(Oracle, AcceptsEveryGeneratedValueInItsBlock) {
  if (!oracleAvailable()) GTEST_SKIP() << "python3-stdnum is not installed";
  std::vector<Line> lines;
  for (const std::string_view id : testing::kIDs) {
    for (std::string& v : testing::Generated(testing::SchemeNamed(id), 1000)) {
      lines.push_back({"gen", std::string(id), std::move(v)});
    }
  }
  ASSERT_EQ(lines.size(), 8u * 4 * 1000);
  const std::vector<std::string> verdicts = judged(lines);
  ASSERT_EQ(verdicts.size(), lines.size());
  int refused = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (verdicts[i] != "1" && ++refused <= 20) {
      ADD_FAILURE() << lines[i].scheme << " generated " << lines[i].value
                    << ", which the oracle refuses or finds outside its block";
    }
  }
  EXPECT_EQ(refused, 0);
}

// Numbers stdnum accepts and refuses, and what Validate says of them. Where the two differ by
// design the row says so; the value is then still checked against both.
TEST(Oracle, AgreesWithValidateOnNumbersBothJudge) {
  if (!oracleAvailable()) GTEST_SKIP() << "python3-stdnum is not installed";
  struct Case {
    std::string_view scheme;
    std::string value;
    bool ours;    // Validate's Valid
    bool oracle;  // what the judge says
  } cases[] = {
      {"ean", "4006381333931", true, true},
      {"ean", "9520000000004", true, true},
      {"ean", "0000000000000", true, true},
      {"ean", "4006381333932", false, false},
      {"ean", "400638133393", false, false},
      {"ean", "4006A81333931", false, false},
      {"isbn", "9780306406157", true, true},
      {"isbn", "9791234567896", true, true},
      {"isbn", "9786998999991", true, true},
      {"isbn", "9780306406158", false, false},
      {"isbn", "9520000000004", false, false},
      {"isbn", "97803064061", false, false},
      // The music number: stdnum's book module takes it, this scheme leaves it to its own.
      {"isbn", "9790000000001", false, true},
      {"imei", "490154203237518", true, true},
      {"imei", "356938035643809", true, true},
      {"imei", "490154203237517", false, false},
      {"imei", "49015420323751X", false, false},
      {"vin", "1M8GDM9AXKP042788", true, true},
      {"vin", "11111111111111111", true, true},
      {"vin", "5GZCZ43D13S812715", true, true},
      {"vin", "1M8GDM9A1KP042788", false, false},
      {"vin", "1M8GDM9AXKI042788", false, false},
      {"vin", "1m8gdm9axkp042788", false, false},
      {"iban", "PL61109010140000071219812874", true, true},
      {"iban", "PL61 1090 1014 0000 0712 1981 2874", true, true},
      {"iban", "PL27114020040000300201355387", true, true},
      {"iban", "PL62109010140000071219812874", false, false},
      {"iban", "PL6110901014000007121981287", false, false},
      {"iban", "DE88370400440532013000", false, false},
      // Another country with agreeing check digits: stdnum checks it, this build passes it over.
      {"iban", "DE89370400440532013000", false, true},
      {"iban", "GB82WEST12345698765432", false, true},
      // A settlement number that does not close: stdnum does not look at it.
      {"iban", "PL36109010150000071219812874", false, true},
      {"bic", "DEUTDEFF", true, true},
      {"bic", "DEUTDEFF500", true, true},
      {"bic", "NEDSZAJJXXX", true, true},
      {"bic", "ABCDPLA0", true, true},
      {"bic", "DEUTDEFF5", false, false},
      {"bic", "DEU1DEFF", false, false},
      {"bic", "AGRIF2PP", false, false},
      {"card", "4242424242424242", true, true},
      {"card", "5555555555554444", true, true},
      {"card", "378282246310005", true, true},
      {"card", "4242424242424241", false, false},
      {"card", "378282246310006", false, false},
      {"card", "4242 4242 4242 4242", false, false},
      {"uuid", "0d6e02d3-5996-4bad-9ad9-ab0bdfdd02a8", true, true},
      {"uuid", "0D6E02D3-5996-1BAD-BAD9-AB0BDFDD02A8", true, true},
      {"uuid", "00000000-0000-0000-0000-000000000000", true, true},
      {"uuid", "ffffffff-ffff-ffff-ffff-ffffffffffff", true, true},
      {"uuid", "0d6e02d3-5996-0bad-9ad9-ab0bdfdd02a8", false, false},
      {"uuid", "0d6e02d3-5996-4bad-7ad9-ab0bdfdd02a8", false, false},
      {"uuid", "0d6e02d3-5996-4bad-cad9-ab0bdfdd02a8", false, false},
      {"uuid", "0d6e02d359964bad9ad9ab0bdfdd02a8", false, false},
      {"uuid", "0d6e02d3-5996-4bad-9ad9-ab0bdfdd02ag", false, false},
  };
  std::vector<Line> lines;
  for (const Case& c : cases) lines.push_back({"judge", std::string(c.scheme), c.value});
  const std::vector<std::string> verdicts = judged(lines);
  ASSERT_EQ(verdicts.size(), lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const Case& c = cases[i];
    EXPECT_EQ(verdicts[i] == "1", c.oracle) << "the oracle on " << c.scheme << " " << c.value;
    EXPECT_EQ(testing::SchemeNamed(c.scheme).Validate(c.value).Valid, c.ours)
        << "Validate of " << c.scheme << " on " << c.value;
  }
}

}  // namespace
}  // namespace rvane::intl
