// The Unicode mutators against Python's unicodedata: the decomposition nfc_vs_nfd writes and
// its judgement of what is already decomposed, and the general categories behind the middle
// rule's ordinary characters.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "adapter/mutators/library.h"
#include "adapter/mutators/place.h"
#include "adapter/mutators/testing.h"
#include "shared/utf8.h"
#include "testkit/oracle.h"

namespace rvane::mutators {
namespace {

bool havePython() { return rvane::testkit::PythonImports("unicodedata"); }

struct Asked {
  std::string ask;  // nfd or category
  std::u32string text;
};

std::string hexOf(const std::u32string& text) {
  std::string out;
  char buffer[16];
  for (char32_t c : text) {
    if (!out.empty()) out += ' ';
    std::snprintf(buffer, sizeof buffer, "%x", static_cast<unsigned>(c));
    out += buffer;
  }
  return out;
}

std::string utf8Of(const std::u32string& text) {
  std::string out;
  for (char32_t c : text) shared::AppendRune(out, c);
  return out;
}

std::u32string textOfHex(const std::string& hex) {
  std::u32string out;
  std::size_t at = 0;
  while (at < hex.size()) {
    std::size_t used = 0;
    out += static_cast<char32_t>(std::stoul(hex.substr(at), &used, 16));
    at += used;
    while (at < hex.size() && hex[at] == ' ') ++at;
  }
  return out;
}

// unicodedata's line for each question, in order.
std::vector<std::string> judgedByPython(const std::vector<Asked>& asked) {
  std::vector<std::string> lines;
  lines.reserve(asked.size());
  for (const Asked& a : asked) lines.push_back(a.ask + '\t' + hexOf(a.text));
  return rvane::testkit::ScriptLines(RVANE_SOURCE_DIR "/tests/mutators/unicode_oracle.py", lines, "unicode_oracle");
}

std::vector<std::string> fieldsOf(const std::string& line) {
  std::vector<std::string> fields(1);
  for (char c : line) {
    if (c == '\t') {
      fields.emplace_back();
    } else {
      fields.back() += c;
    }
  }
  return fields;
}

// Texts old enough to be alike in every Unicode version either side carries: precomposed
// Latin, Greek and Cyrillic letters, Vietnamese stacks, Hangul syllables, kana with voicing
// marks, singletons and exclusions, text already decomposed or with marks out of order,
// compatibility characters NFD leaves alone, emoji and plain ASCII.
std::vector<std::u32string> variedTexts() {
  std::vector<std::u32string> single;
  const auto range = [&](char32_t from, char32_t to, char32_t step) {
    for (char32_t c = from; c <= to; c += step) single.push_back(std::u32string(1, c));
  };
  range(0x00C0, 0x017F, 1);
  range(0x0386, 0x03CE, 1);
  range(0x0400, 0x045F, 1);
  range(0x1EA0, 0x1EF9, 1);
  range(0xAC00, 0xD7A3, 997);
  range(0x304C, 0x3062, 2);
  range(0x30AC, 0x30C2, 2);

  const std::vector<std::u32string> curated = {
      U"Anna",          U"abc 123",        U"e\u0301",       U"A\u030A",       U"o\u0308",
      U"\u1100\u1161",  U"a\u0323\u0302",  U"\u03b1\u0301",  U"a\u0301\u0323", U"o\u0308\u0327",
      U"\u212B",        U"\u2126",         U"\u212A",        U"\u0344",        U"\u0958",
      U"\uFB2A",        U"\uFB01",         U"\u00BD",        U"\u2460",        U"\U0001F642",
      U"\U0001F44D\U0001F3FD",             U"\U0001F1F5\U0001F1F1",            U"\u65e5\u672c\u8a9e",
      U"\u05e9\u05c1\u05dc\u05d5\u05b9\u05dd",                               U"\u0627\u064e\u0644",
      U"Zo\u00eb",      U"\u0141\u00f3d\u017a", U"\u00c5ngstr\u00f6m",   U"\u1e9b\u0323",
      U"\u0390",        U"\u0419\u043e\u0433\u0443\u0440\u0442",             U"\ud55c\uad6d\uc5b4",
  };

  std::vector<std::u32string> texts = single;
  texts.insert(texts.end(), curated.begin(), curated.end());
  for (std::size_t i = 0; i < single.size(); i += 7) texts.push_back(U"x" + single[i] + U" y");
  for (const std::u32string& a : curated)
    for (std::size_t j = 0; j < curated.size(); j += 3) texts.push_back(a + curated[j]);
  return texts;
}

TEST(Oracle, NFCVsNFDWritesWhatUnicodedataDecomposesTo) {
  if (!havePython()) GTEST_SKIP() << "no " << rvane::testkit::kPython << " to judge the texts with";
  const std::vector<std::u32string> texts = variedTexts();
  ASSERT_GT(texts.size(), 500u);
  std::vector<Asked> asked;
  for (const std::u32string& text : texts) asked.push_back({"nfd", text});
  const std::vector<std::string> judged = judgedByPython(asked);
  ASSERT_EQ(judged.size(), asked.size()) << "unicodedata did not judge every text";

  const std::string plain =
      "no character of the value has a decomposed form, so it is written the same in NFC and NFD, as plain Latin "
      "letters, digits and punctuation always are";
  const std::string already = "the value is already decomposed, so writing it in NFD would change nothing";
  int damaged = 0, unfit = 0;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const std::vector<std::string> fields = fieldsOf(judged[i]);
    ASSERT_EQ(fields.size(), 3u) << judged[i];
    const bool isNFD = fields[1] == "1", isNFC = fields[2] == "1";
    const std::string value = utf8Of(texts[i]);
    const mutator::Outcome got = testing::Apply(NFCVsNFD(), value);
    if (got.Applied()) {
      ++damaged;
      EXPECT_FALSE(isNFD) << hexOf(texts[i]);
      EXPECT_EQ(got.Value(), utf8Of(textOfHex(fields[0]))) << hexOf(texts[i]);
      // Written once, the value is decomposed: a second application finds nothing to do.
      EXPECT_TRUE(testing::Apply(NFCVsNFD(), got.Value()).ValueUnfit()) << hexOf(texts[i]);
    } else {
      ++unfit;
      ASSERT_TRUE(got.ValueUnfit()) << got.Reason();
      EXPECT_TRUE(isNFD) << hexOf(texts[i]);
      EXPECT_EQ(got.Reason(), isNFC ? plain : already) << hexOf(texts[i]);
    }
  }
  // The texts were chosen to reach both answers many times over.
  EXPECT_GT(damaged, 300);
  EXPECT_GT(unfit, 50);
}

TEST(Oracle, OrdinaryCharactersOutsideLettersAreTheCategoriesUnicodedataNames) {
  if (!havePython()) GTEST_SKIP() << "no " << rvane::testkit::kPython << " to judge the characters with";
  std::vector<char32_t> runes;
  for (char32_t c = 0; c < 0x3400; ++c) runes.push_back(c);
  for (char32_t c = 0xA000; c < 0x10000; ++c)
    if (c < 0xD800 || c > 0xDFFF) runes.push_back(c);
  for (char32_t c = 0x10000; c < 0x20000; c += 3) runes.push_back(c);
  for (char32_t c = 0x20000; c <= 0x10FFFF; c += 4099) runes.push_back(c);
  std::vector<Asked> asked;
  for (char32_t c : runes) asked.push_back({"category", std::u32string(1, c)});
  const std::vector<std::string> judged = judgedByPython(asked);
  ASSERT_EQ(judged.size(), asked.size()) << "unicodedata did not judge every character";

  int checked = 0;
  for (std::size_t i = 0; i < runes.size(); ++i) {
    const std::string& category = judged[i];
    ASSERT_EQ(category.size(), 2u) << category;
    // A letter is ordinary by its script, which unicodedata does not know; a character the
    // older of the two Unicode versions leaves unassigned may be anything in the newer one.
    if (category[0] == 'L' || category == "Cn") continue;
    const bool ordinary = category[0] == 'N' || category[0] == 'P' || category == "Sm" || category == "Sc" ||
                          category == "Zs";
    EXPECT_EQ(Ordinary(runes[i]), ordinary) << "U+" << std::hex << static_cast<unsigned>(runes[i]) << " " << category;
    ++checked;
  }
  EXPECT_GT(checked, 10000);
}

}  // namespace
}  // namespace rvane::mutators
