// The Polish schemes against python-stdnum: every generated number must be valid to it, and
// on numbers written bare both must give the same judgement.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "adapter/provider/pl/nip.h"
#include "adapter/provider/pl/pesel.h"
#include "adapter/provider/pl/regon.h"
#include "testkit/oracle.h"

namespace rvane::pl {
namespace {

struct Asked {
  std::string scheme;  // pesel, nip or regon
  std::string value;
};

// stdnum's line for each value: "1" (valid, for a PESEL with its date and gender) or "0".
std::vector<std::string> judgedByStdnum(const std::vector<Asked>& asked) {
  std::vector<std::string> lines;
  lines.reserve(asked.size());
  for (const Asked& a : asked) lines.push_back(a.scheme + '\t' + a.value);
  return testkit::ScriptLines(RVANE_SOURCE_DIR "/tests/schemes/pl_oracle.py", lines, "pl_oracle");
}

bool haveStdnum() { return testkit::PythonImports("stdnum.pl.pesel"); }

const provider::Scheme& schemeNamed(const std::string& name) {
  static const PESEL kPesel;
  static const NIP kNip;
  static const REGON kRegon;
  if (name == "pesel") return kPesel;
  if (name == "nip") return kNip;
  return kRegon;
}

// Every digit of the value replaced in turn by every other digit: mostly broken numbers, and
// now and then one whose check digit still holds.
std::vector<std::string> oneDigitOff(const std::string& value) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < value.size(); ++i)
    for (char d = '0'; d <= '9'; ++d)
      if (d != value[i]) {
        std::string changed = value;
        changed[i] = d;
        out.push_back(std::move(changed));
      }
  return out;
}

const std::string kEntity = "row";
const std::string kField = "id";

TEST(Oracle, StdnumAcceptsEveryGeneratedNumber) {
  if (!haveStdnum()) GTEST_SKIP() << "no python3-stdnum to judge the numbers with";
  std::vector<Asked> asked;
  for (const std::string seed : {"alpha", "beta", "12345", "\u0142\u00f3d\u017a"}) {
    const seed::Draws draws(seed);
    for (std::int64_t row = 0; row < 1000; ++row) {
      const provider::Ask ask{
          .Draws = draws,
          .At = {.Entity = kEntity, .Row = row, .Field = kField, .Purpose = "value"},
          .Agrees = {}};
      for (const std::string scheme : {"pesel", "nip", "regon"}) {
        const fault::Result<std::string> got = schemeNamed(scheme).Generate(ask);
        ASSERT_TRUE(got.ok()) << got.error().Text();
        asked.push_back({scheme, *got});
      }
    }
  }
  const std::vector<std::string> judged = judgedByStdnum(asked);
  ASSERT_EQ(judged.size(), asked.size()) << "stdnum did not judge every number";
  for (std::size_t i = 0; i < asked.size(); ++i)
    EXPECT_EQ(judged[i].substr(0, 1), "1") << asked[i].scheme << " " << asked[i].value;
}

// stdnum reads back the agreed date and gender of every century row, at its edges.
TEST(Oracle, StdnumReadsTheAgreedDateAndGenderOfEveryCentury) {
  if (!haveStdnum()) GTEST_SKIP() << "no python3-stdnum to judge the numbers with";
  const PESEL pesel;
  const seed::Draws draws("centuries");
  std::vector<Asked> asked;
  std::vector<std::string> wanted;
  const std::string dates[] = {"1800-01-01", "1850-06-15", "1899-12-31", "1900-01-01",
                               "1900-02-28", "1999-12-31", "2000-02-29", "2050-07-04",
                               "2099-12-31", "2100-01-01", "2100-02-28", "2199-12-31",
                               "2200-01-01", "2204-02-29", "2299-12-31"};
  for (const std::string& date : dates) {
    for (const auto& [spelling, letter] : {std::pair{"kobieta", "F"}, std::pair{"M", "M"}}) {
      for (std::int64_t row = 0; row < 100; ++row) {
        const provider::Ask ask{
            .Draws = draws,
            .At = {.Entity = kEntity, .Row = row, .Field = kField, .Purpose = "value"},
            .Agrees = provider::NewAgreement({{"birth_date", date}, {"gender", spelling}})};
        const fault::Result<std::string> got = pesel.Generate(ask);
        ASSERT_TRUE(got.ok()) << got.error().Text();
        asked.push_back({"pesel", *got});
        wanted.push_back("1\t" + date + "\t" + letter);
      }
    }
  }
  const std::vector<std::string> judged = judgedByStdnum(asked);
  ASSERT_EQ(judged.size(), asked.size()) << "stdnum did not judge every number";
  for (std::size_t i = 0; i < asked.size(); ++i)
    EXPECT_EQ(judged[i], wanted[i]) << asked[i].value;
}

// Numbers written bare, valid and not, judged the same way by both: a table of chosen cases,
// and every number one digit away from a generated one.
TEST(Oracle, ValidateJudgesBareNumbersAsStdnumDoes) {
  if (!haveStdnum()) GTEST_SKIP() << "no python3-stdnum to judge the numbers with";
  std::vector<Asked> asked = {
      {"pesel", "44051401359"}, {"pesel", "44051401358"}, {"pesel", "04222900120"},
      {"pesel", "02222900126"}, {"pesel", "92923103452"}, {"pesel", "44130100007"},
      {"pesel", "44000100000"}, {"pesel", "85023000013"}, {"pesel", "4405140135"},
      {"pesel", "440514013590"}, {"pesel", "4405140135X"}, {"pesel", "00000000000"},
      {"pesel", "99999999999"}, {"pesel", ""},
      {"nip", "1234563218"},    {"nip", "1234563219"},    {"nip", "1000000160"},
      {"nip", "9876543210"},    {"nip", "5234567891"},    {"nip", "123456321"},
      {"nip", "123-456-32-18"}, {"nip", "123-45-63-218"}, {"nip", "0000000000"},
      {"nip", "123456321X"},    {"nip", ""},
      {"regon", "123456785"},   {"regon", "123456786"},   {"regon", "100000050"},
      {"regon", "100000051"},   {"regon", "000000000"},   {"regon", "12345678"},
      {"regon", "1234567850"},  {"regon", "12345678X"},   {"regon", ""},
  };
  const seed::Draws draws("one-off");
  for (std::int64_t row = 0; row < 12; ++row) {
    const provider::Ask ask{
        .Draws = draws,
        .At = {.Entity = kEntity, .Row = row, .Field = kField, .Purpose = "value"},
        .Agrees = {}};
    for (const std::string scheme : {"pesel", "nip", "regon"}) {
      const fault::Result<std::string> got = schemeNamed(scheme).Generate(ask);
      ASSERT_TRUE(got.ok());
      for (std::string& off : oneDigitOff(*got)) asked.push_back({scheme, std::move(off)});
    }
  }
  const std::vector<std::string> judged = judgedByStdnum(asked);
  ASSERT_EQ(judged.size(), asked.size()) << "stdnum did not judge every number";
  std::map<std::string, int> validSeen;
  for (std::size_t i = 0; i < asked.size(); ++i) {
    const bool theirs = judged[i].substr(0, 1) == "1";
    const bool ours = schemeNamed(asked[i].scheme).Validate(asked[i].value).Valid;
    EXPECT_EQ(ours, theirs) << asked[i].scheme << " " << asked[i].value;
    validSeen[asked[i].scheme] += ours ? 1 : 0;
  }
  for (const std::string scheme : {"pesel", "nip", "regon"}) EXPECT_GT(validSeen[scheme], 0) << scheme;
}

// Where the schemes are stricter than stdnum, on purpose: stdnum removes every blank and
// hyphen and a leading PL before it judges, and it checks the fourteen-digit REGON that this
// build passes over as unsupported.
TEST(Oracle, StricterThanStdnumOnWrittenFormsOnly) {
  if (!haveStdnum()) GTEST_SKIP() << "no python3-stdnum to judge the numbers with";
  const std::vector<Asked> asked = {
      {"pesel", "440514 01359"}, {"pesel", "44-05-14-01359"}, {"nip", "1234-563-218"},
      {"nip", "PL1234563218"},   {"nip", "123 456 32 18"},    {"regon", "123-456-785"},
      {"regon", "12345678512347"},
  };
  const std::vector<std::string> judged = judgedByStdnum(asked);
  ASSERT_EQ(judged.size(), asked.size()) << "stdnum did not judge every number";
  for (std::size_t i = 0; i < asked.size(); ++i) {
    EXPECT_EQ(judged[i].substr(0, 1), "1") << asked[i].value;
    const provider::Verdict ours = schemeNamed(asked[i].scheme).Validate(asked[i].value);
    EXPECT_FALSE(ours.Valid) << asked[i].value;
    EXPECT_EQ(ours.Unsupported, asked[i].scheme == "regon" && asked[i].value.size() == 14)
        << asked[i].value;
  }
}

}  // namespace
}  // namespace rvane::pl
