// The check-digit mutators against python-stdnum: over thousands of seeds, every value the
// schemes generate is damaged by a digit off by one and by two digits swapped, and every value
// so damaged must be one stdnum rejects. VIN and the Polish identity card, which stdnum does
// not check the same way, are judged by their own schemes.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "adapter/mutators/library.h"
#include "adapter/mutators/testing.h"
#include "adapter/provider/intl/card.h"
#include "adapter/provider/intl/ean.h"
#include "adapter/provider/intl/iban.h"
#include "adapter/provider/intl/imei.h"
#include "adapter/provider/intl/isbn.h"
#include "adapter/provider/intl/vin.h"
#include "adapter/provider/pl/id_card.h"
#include "adapter/provider/pl/nip.h"
#include "adapter/provider/pl/pesel.h"
#include "adapter/provider/pl/regon.h"
#include "adapter/provider/us/aba.h"
#include "domain/provider/ask.h"
#include "shared/text.h"
#include "testkit/oracle.h"

namespace rvane::mutators {
namespace {

constexpr std::int64_t kSeeds = 3000;

struct Asked {
  std::string scheme;  // the stdnum module's name in the script
  std::string value;
  const char* want;  // "1" or "0"
  std::string why;   // what the value is, for a failure
};

// stdnum's line for each value: "1" (valid) or "0".
std::vector<std::string> judgedByStdnum(const std::vector<Asked>& asked) {
  std::vector<std::string> lines;
  lines.reserve(asked.size());
  for (const Asked& a : asked) lines.push_back(a.scheme + '\t' + a.value);
  return rvane::testkit::ScriptLines(RVANE_SOURCE_DIR "/tests/mutators/checksum_oracle.py", lines, "checksum_oracle");
}

bool haveStdnum() { return rvane::testkit::PythonImports("stdnum.pl.pesel, stdnum.us.rtn, stdnum.iban"); }

struct Scheme {
  const char* oracle;  // the script's name for it; null when judged by the scheme itself
  const provider::Scheme& scheme;
};

// Every variant a refusing mutator had to try: the last digit raised and lowered by one, or
// each pair of different adjacent digits swapped.
std::vector<std::string> variants(std::string_view m, const std::string& value) {
  std::vector<std::string> out;
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  if (m == ChecksumOffByOne().ID()) {
    std::string v = value;
    v.back() = v.back() == '9' ? '0' : static_cast<char>(v.back() + 1);
    out.push_back(v);
    v.back() = value.back() == '0' ? '9' : static_cast<char>(value.back() - 1);
    out.push_back(v);
    return out;
  }
  for (std::size_t i = 0; i + 1 < value.size(); ++i) {
    if (!digit(value[i]) || !digit(value[i + 1]) || value[i] == value[i + 1]) continue;
    std::string v = value;
    std::swap(v[i], v[i + 1]);
    out.push_back(std::move(v));
  }
  return out;
}

// A damage that applies must leave a value stdnum rejects; one that refuses must have found
// every variant still accepted. The generated value itself is asked about too, and must be
// accepted: a judge that rejects everything would otherwise pass.
TEST(ChecksumOracle, EveryDamagedValueIsOneStdnumRejects) {
  if (!haveStdnum()) GTEST_SKIP() << "no python3-stdnum to judge the numbers with";
  static const pl::PESEL kPesel;
  static const pl::NIP kNip;
  static const pl::REGON kRegon;
  static const pl::IDCard kIdCard;
  static const intl::IBAN kIban;
  static const intl::EAN kEan;
  static const intl::ISBN kIsbn;
  static const intl::IMEI kImei;
  static const intl::Card kCard;
  static const intl::VIN kVin;
  static const us::ABA kAba;
  const Scheme schemes[] = {{"pesel", kPesel}, {"nip", kNip},   {"regon", kRegon}, {"iban", kIban},
                            {"ean", kEan},     {"isbn", kIsbn}, {"imei", kImei},   {"card", kCard},
                            {"aba", kAba},     {nullptr, kVin}, {nullptr, kIdCard}};
  const std::vector<catalog::Parameter> last = testing::Text("position", "last");
  const std::vector<catalog::Parameter> random = testing::Text("position", "random");
  struct Damage {
    const mutator::Mutator& m;
    const std::vector<catalog::Parameter>& params;
  };
  const Damage damages[] = {{ChecksumOffByOne(), last}, {ChecksumTransposedDigits(), random}};

  std::vector<Asked> asked;
  std::int64_t applied = 0, refused = 0;
  const auto judge = [&](const Scheme& s, const std::string& value, const char* want,
                         std::string why) {
    if (s.oracle != nullptr) {
      asked.push_back({s.oracle, value, want, std::move(why)});
      return;
    }
    const provider::Verdict v = s.scheme.Validate(value);
    EXPECT_EQ((v.Valid || v.Unsupported) ? "1" : "0", std::string(want))
        << s.scheme.ID() << " " << value << ": " << why;
  };
  for (std::int64_t n = 0; n < kSeeds; ++n) {
    const std::string seed = "oracle-" + shared::Decimal(n);
    const provider::Ask ask{
        .Draws = seed::Draws(seed),
        .At = {.Entity = testing::kEntity, .Row = n, .Field = testing::kField, .Purpose = "value"},
        .Agrees = {}};
    for (const Scheme& s : schemes) {
      const fault::Result<std::string> value = s.scheme.Generate(ask);
      ASSERT_TRUE(value.ok()) << value.error().Text();
      judge(s, *value, "1", "generated");
      for (const Damage& d : damages) {
        const mutator::Outcome o = testing::Damage(
            d.m,
            {.value = *value, .scheme = &s.scheme, .params = d.params, .row = n, .seed = seed});
        const std::string what = std::string(d.m.ID()) + " of " + *value;
        if (o.Applied()) {
          ++applied;
          judge(s, o.Value(), "0", what + " applied");
          continue;
        }
        // A generated value is valid and has digits to change, so only a scheme blind to every
        // variant makes the mutator refuse, and then no other column would help either.
        ++refused;
        EXPECT_FALSE(o.ValueUnfit()) << what << ": " << o.Reason();
        for (const std::string& v : variants(d.m.ID(), *value))
          judge(s, v, "1", what + " refused: " + o.Reason());
      }
    }
  }
  // Blind spots are rare: every candidate of the value must be one the check cannot see, such
  // as two digits five apart under weights an even number apart.
  EXPECT_LT(refused * 1000, applied) << refused << " refused, " << applied << " applied";
  const std::vector<std::string> judged = judgedByStdnum(asked);
  ASSERT_EQ(judged.size(), asked.size()) << "stdnum did not judge every number";
  for (std::size_t i = 0; i < asked.size(); ++i) {
    EXPECT_EQ(judged[i], asked[i].want)
        << asked[i].scheme << " " << asked[i].value << ": " << asked[i].why;
  }
}

}  // namespace
}  // namespace rvane::mutators
