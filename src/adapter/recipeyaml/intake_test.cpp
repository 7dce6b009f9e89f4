#include <gtest/gtest.h>

#include <chrono>

#include "adapter/recipeyaml/decode.h"
#include "adapter/recipeyaml/test_support.h"

namespace rvane::recipeyaml {
namespace {

const std::string kValid = withTop("");

// A valid recipe padded with a comment to exactly the given size.
std::string sized(std::size_t size) {
  // The # keeps the padding out of the recipe. One byte is held back for the closing line feed, so
  // size must be at least two more than the length of kValid; anything less would wrap the
  // unsigned count.
  std::string text = kValid + "#";
  text += std::string(size - text.size() - 1, 'x');
  return text + "\n";
}

// A field whose generator setting nests the given number of brackets.
std::string brackets(std::size_t depth) {
  // A depth of 2 gives shape: [[]]. The setting stands under five mappings, which count towards
  // the real depth but not towards the brackets.
  return "version: \"0.1\"\nentities:\n  e:\n    count: 1\n    fields:\n      f:\n        generator: g\n"
         "        shape: " + std::string(depth, '[') + std::string(depth, ']') + "\n";
}

TEST(Decode, RefusalsBeforeParsingAtTheirLimits) {
  const std::string size = "the recipe is larger than the 256 kB this build reads at most";
  const std::string nest64 = "the recipe nests brackets 65 deep and this build reads at most 64";
  // x is no key of a recipe and there are no entities, so neither text can be valid. That the one
  // with 64 dashes fails on the entities shows that it got past the nesting checks.
  std::string dashes64 = "version: \"0.1\"\nx:\n";
  for (int i = 0; i < 64; ++i) dashes64 += "- ";
  dashes64 += "v\n";
  std::string dashes65 = "version: \"0.1\"\nx:\n";
  for (int i = 0; i < 65; ++i) dashes65 += "- ";
  dashes65 += "v\n";
  // The lengths 8, 4 and 18 keep NUL bytes that a plain literal would lose. The two UTF-16 texts
  // are cut at their NUL, but the mark in front is enough for the refusal.
  struct Case {
    std::string name;
    std::string text;
    std::string first;  // the first problem's message; empty when the recipe is valid
  } cases[] = {
      {"262144 bytes", sized(262144), ""},
      {"262145 bytes", sized(262145), size},
      {"a UTF-8 mark is not counted", "\xEF\xBB\xBF" + sized(262144), ""},
      {"UTF-32 LE before UTF-16 LE", std::string("\xFF\xFE\x00\x00v\x00\x00\x00", 8),
       "the recipe is saved as UTF-32 little endian and this build reads UTF-8"},
      {"UTF-32 BE", std::string("\x00\x00\xFE\xFF", 4), "the recipe is saved as UTF-32 big endian and this build reads UTF-8"},
      {"UTF-16 LE", "\xFF\xFEv\x00", "the recipe is saved as UTF-16 little endian and this build reads UTF-8"},
      {"UTF-16 BE", "\xFE\xFF\x00v", "the recipe is saved as UTF-16 big endian and this build reads UTF-8"},
      {"Windows-1250", withTop("name: \"P\xB3ock\"\n"), "the recipe is not valid UTF-8, so it was saved in some other encoding"},
      {"overlong UTF-8", withTop("name: \"\xC0\xAF\"\n"), "the recipe is not valid UTF-8, so it was saved in some other encoding"},
      {"a NUL, which the parser would stop at", withTop(std::string("name: a\0\nbogus: 1\n", 18)),
       "line 7 holds the control character U+0000, which a YAML file cannot hold"},
      {"a control character, which the parser would drop", withTop("name: a\x01" "b\n"),
       "line 7 holds the control character U+0001, which a YAML file cannot hold"},
      {"a C1 control character", withTop("name: a\xC2\x80" "b\n"),
       "line 7 holds the control character U+0080, which a YAML file cannot hold"},
      {"tabs, CR LF and NEL are text", withTop("name: \"a\tb\xC2\x85\"\r\n"), ""},
      {"64 brackets", brackets(64), ""},
      {"65 brackets", brackets(65), nest64},
      {"65 brackets in a comment", kValid + "# " + std::string(65, '[') + "\n", nest64},
      {"65 brackets in a quoted value", withTop("name: \"" + std::string(65, '{') + "\"\n"),
       "the recipe nests brackets 65 deep and this build reads at most 64"},
      {"64 dashes along a line", dashes64, "the recipe declares no entities"},
      {"65 dashes along a line", dashes65, "the recipe opens 65 lists with dashes along one line and this build reads at most 64"},
      {"the empty file", "", "the recipe is empty"},
      {"only a comment", "# nothing\n", "the recipe is empty"},
      {"a null", "~\n", "the recipe is empty"},
      {"a list", "- a\n", "the recipe has to be a mapping of keys"},
      {"a scalar", "hello\n", "the recipe has to be a mapping of keys"},
      {"two documents", kValid + "---\n" + kValid, "the file holds 2 recipes and this build reads one"},
      {"an empty second document", kValid + "---\n", ""},
  };
  for (const Case& c : cases) {
    const Decoding r = Decode(c.text);
    if (c.first.empty()) {
      EXPECT_TRUE(r.Valid()) << c.name << ": " << (r.Problems.empty() ? "" : r.Problems[0].What);
      continue;
    }
    ASSERT_FALSE(r.Problems.empty()) << c.name;
    EXPECT_EQ(r.Problems[0].What, c.first) << c.name;
    // The text with 64 dashes gets as far as its keys, where more than one problem may be told, so
    // only its first message is fixed.
    if (c.first != "the recipe declares no entities") {
      EXPECT_EQ(r.Problems.size(), 1u) << c.name;
      EXPECT_EQ(r.Problems[0].Where, "") << c.name;
    }
  }
}

TEST(Decode, TokenNestingIgnoresBracketsClosedInComments) {
  // The bytes close every bracket in the comment, so the byte count stays low; the tokens do not.
  std::string text = "version: \"0.1\"\nname: " + std::string(40, '[') + " # " + std::string(40, ']') + "\n  " +
                     std::string(30, '[') + std::string(70, ']') + "\n";
  // As bytes the depth peaks at 40, falls to 0 inside the comment and rises again to 30, so the
  // first check lets the text by. Without the comment it is 40 + 30 = 70, which the check after
  // the parse sees.
  const Decoding r = Decode(text);
  ASSERT_EQ(r.Problems.size(), 1u);
  EXPECT_EQ(r.Problems[0].What, "the recipe nests brackets 70 deep and this build reads at most 64");
}

TEST(Decode, HostileNestingAndAliasesAreRefusedFast) {
  // Each ? opens a mapping as a key of the one before, here 130000 deep with no bracket or dash
  // for the early checks to count. The text stays below 262144 bytes, or its size would be refused
  // instead.
  std::string keys;
  while (keys.size() < 260000) keys += "? ";
  keys += "x\n";
  // The ? after each dash ends the run, so deepestBlockSequence finds 1 at most while each pair
  // adds a list and a mapping.
  std::string dashKeys = "version: \"0.1\"\nname:\n";
  while (dashKeys.size() < 260000) dashKeys += "- ? ";
  dashKeys += "x\n";
  // a0 holds ten values and each later list repeats the one before it ten times, so a9 stands for
  // 10 to the power of 10 values, from little more than a hundred nodes written.
  std::string bomb = "version: \"0.1\"\na0: &a0 [x, x, x, x, x, x, x, x, x, x]\n";
  for (int i = 1; i <= 9; ++i) {
    const std::string p = "*a" + std::to_string(i - 1);
    bomb += "a" + std::to_string(i) + ": &a" + std::to_string(i) + " [" + p;
    for (int j = 1; j < 10; ++j) bomb += ", " + p;
    bomb += "]\n";
  }
  struct Case {
    std::string name;
    std::string text;
    std::string what;
  } cases[] = {
      {"explicit keys", keys, "the recipe nests lists and mappings deeper than the 128 levels this build reads"},
      {"dash and key runs", dashKeys, "the recipe nests lists and mappings deeper than the 128 levels this build reads"},
      {"an alias inside itself", withTop("name: &x [1, *x]\n"),
       "line 7 is not valid YAML (the YAML reader says: alias *x stands for a collection it is inside of)"},
      {"a billion nodes", bomb, "the recipe's aliases would expand it to more than 4 times the values it writes out"},
  };
  for (const Case& c : cases) {
    const auto began = std::chrono::steady_clock::now();
    const Decoding r = Decode(c.text);
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - began);
    ASSERT_EQ(r.Problems.size(), 1u) << c.name;
    EXPECT_EQ(r.Problems[0].What, c.what) << c.name;
    EXPECT_EQ(r.Problems[0].Where, "") << c.name;
    // A guard against a walk that expands or recurses, not a measure of speed: following the
    // aliases would take minutes and the nesting would overflow the stack, while refusing takes
    // milliseconds even on a loaded machine under the sanitizers.
    EXPECT_LT(took.count(), 20000) << c.name;
  }
}

// Block mappings nest without brackets or dashes; their real depth has its own limit.
TEST(Decode, RealDepthAtItsLimit) {
  // Gives depth mappings, the top one included: nested(3) writes k: with no indent, k: with two
  // spaces and k: v with four.
  const auto nested = [](int depth) {
    std::string text = "version: \"0.1\"\n";
    for (int level = 1; level < depth; ++level) text += std::string(static_cast<std::size_t>(2 * (level - 1)), ' ') + "k:\n";
    return text + std::string(static_cast<std::size_t>(2 * (depth - 1)), ' ') + "k: v\n";
  };
  // At 128 levels the parse succeeds and the complaint is about content; at 129 the depth is
  // refused and nothing else is told.
  const Decoding at = Decode(nested(128));
  ASSERT_FALSE(at.Problems.empty());
  EXPECT_EQ(at.Problems[0].What, "the recipe declares no entities");
  const Decoding over = Decode(nested(129));
  ASSERT_EQ(over.Problems.size(), 1u);
  EXPECT_EQ(over.Problems[0].What, "the recipe nests lists and mappings deeper than the 128 levels this build reads");
  EXPECT_EQ(over.Problems[0].Allowed, "nesting up to 128 deep, counting every list and mapping, with or without brackets");
}

TEST(Decode, SixtyFourBracketsUnderAKeyAreNotTheLibraryDepthCap) {
  // With the five mappings above them the brackets reach 5 + 64 = 69 levels, more than
  // kMaxNestingDepth allows for brackets but less than kMaxRealDepth.
  const Decoding r = Decode(brackets(64));
  EXPECT_TRUE(r.Valid()) << (r.Problems.empty() ? "" : r.Problems[0].What);
}

TEST(Decode, NumbersWrittenOtherThanInPlainDecimal) {
  // The message shows what YAML made of the text: 0x1F is 16 + 15 = 31 and 0b11 is 2 + 1 = 3. The
  // hint drops leading zeros and separators, and for a prefixed spelling it names no number.
  struct Case {
    std::string count;
    std::string what;  // empty: accepted
    std::string hint;
  } cases[] = {
      {"0x10", "the number written as 0x10 is read as 16", "for example the same value in ordinary digits"},
      {"-0x1F", "the number written as -0x1F is read as -31", "for example the same value in ordinary digits"},
      {"007", "the number written as 007 is read as 7", "for example 7"},
      {"-007", "the number written as -007 is read as -7", "for example -7"},
      {"08", "the number written as 08 is read as 8", "for example 8"},
      {"1_000", "the number written as 1_000 is read as 1000", "for example 1000"},
      {"0b11", "the number written as 0b11 is read as 3", "for example the same value in ordinary digits"},
      {"-000", "the number written as -000 is read as 0", "for example 0"},
      {"0", "", ""},
      {"-1", "", ""},
      {"1.0", "", ""},
      {"+5", "", ""},  // a sign is plain decimal
  };
  for (const Case& c : cases) {
    const std::string text = "version: \"0.1\"\nentities:\n  e:\n    count: " + c.count + "\n    fields:\n      f: {type: text}\n";
    const Decoding r = Decode(text);
    if (c.what.empty()) {
      // An accepted spelling may still be a bad count, as -1 is, so only the absence of this one
      // message is checked.
      for (const auto& p : r.Problems) EXPECT_EQ(p.What.find("the number written as"), std::string::npos) << c.count;
      continue;
    }
    // The spelling ends the read, so -0x1F is not told as a count below zero as well.
    ASSERT_EQ(r.Problems.size(), 1u) << c.count;
    EXPECT_EQ(r.Problems[0].Where, "entities.e.count");
    EXPECT_EQ(r.Problems[0].Line, 4);
    EXPECT_EQ(r.Problems[0].What,
              c.what + ", because YAML types a bare scalar by its own rules rather than by how it looks");
    EXPECT_EQ(r.Problems[0].Hint, "write it in plain decimal digits, " + c.hint);
  }
}

TEST(Decode, NumberSpellingsAreFoundWhereverTheyStand) {
  // Of the list only the second element is refused, since 1 is plain decimal. The key 010 is typed
  // as a number too, in base eight, so it reads 1 * 8 = 8. Sorting puts it before the list.
  const Decoding r = Decode(withField("{generator: g, sizes: [1, 0x1F], 010: x}"));
  EXPECT_EQ(said(r), (std::vector<std::string>{
                         "entities.e.fields.f.010: the number written as 010 is read as 8, because YAML types a bare "
                         "scalar by its own rules rather than by how it looks",
                         "entities.e.fields.f.sizes[1]: the number written as 0x1F is read as 31, because YAML types a "
                         "bare scalar by its own rules rather than by how it looks",
                     }));
}

TEST(Decode, ProblemsSortedDefaultsAndLines) {
  const Decoding r = Decode("version: \"0.1\"\nseed: \"\"\nentities:\n  zeta:\n    count: -1\n    fields: {}\n  alpha: 3\nbogus: 1\n");
  EXPECT_EQ(said(r), (std::vector<std::string>{
                         "bogus: the recipe has no such key",
                         "entities.alpha: this has to be a section with keys under it",
                         "entities.zeta.count: the number of rows is below zero",
                         "entities.zeta.fields: the entity declares no fields",
                         "seed: the seed is blank, so the manifest of a damage run would read as naming no seed, and "
                         "the run could not be repeated from it",
                     }));
  // The blank seed gives way to the default, yet SeedGiven stays true because the key was written.
  EXPECT_EQ(r.Recipe.Seed, "0");
  EXPECT_TRUE(r.Recipe.SeedGiven);
  EXPECT_EQ(r.Recipe.Locale, "en-US");
  EXPECT_EQ(r.Lines.at("entities.zeta.count"), 5);
  EXPECT_EQ(r.Problems[2].Line, 5);
  EXPECT_EQ(r.Lines.at("bogus"), 8);
  // A path that occurs twice has no line.
  const Decoding twice = Decode(withTop("output: {dir: a}\n---\noutput: {dir: b}\n"));
  EXPECT_EQ(twice.Lines.count("output.dir"), 0u);
  // The file is refused for its two recipes, but the lines of both documents are gathered first,
  // so a path found once still has its line.
  EXPECT_EQ(twice.Lines.at("version"), 1);
}

TEST(Decode, SeedLengthAndBlank) {
  const std::string blank =
      "seed: the seed is blank, so the manifest of a damage run would read as naming no seed, and the run could "
      "not be repeated from it";
  const std::string longest(128, 's');
  std::string wide;
  for (int i = 0; i < 128; ++i) wide += "\xC5\xBC";  // 128 characters, 256 bytes
  // Length is counted in characters, so 128 of two bytes each pass and a 129th is too many. A seed
  // line with no value is told as missing, not as blank, and an unquoted 42 is a number rather
  // than text.
  struct Case {
    std::string seed;
    std::vector<std::string> want;
  } cases[] = {
      {"\"" + longest + "\"", {}},
      {"\"" + wide + "\"", {}},
      {"\"" + longest + "s\"", {"seed: the seed is longer than this tool takes"}},
      // Blank is white space as Unicode counts it, the ideographic space included; a seed with
      // anything else in it is kept as written, its blanks too.
      {"\"\"", {blank}},
      {"\" \"", {blank}},
      {"\" \\t\\n \"", {blank}},
      {"\"\\u3000\\u00A0\"", {blank}},
      {"\" a \"", {}},
      {"\"\\u200B\"", {}},  // a zero-width space is not white space
      {"", {"seed: the value is missing"}},
      {"42", {"seed: the value has to be text and YAML read 42 as a number"}},
  };
  for (const Case& c : cases) {
    const Decoding r = Decode(withTop("seed: " + c.seed + "\n"));
    EXPECT_EQ(said(r), c.want) << c.seed;
  }
  const Decoding r = Decode(withTop("seed: \"" + longest + "s\"\n"));
  EXPECT_EQ(r.Problems[0].Allowed, "128 characters or fewer");
  EXPECT_EQ(r.Recipe.Seed, longest + "s");  // stored as written all the same
  const Decoding spaced = Decode(withTop("seed: \" \"\n"));
  ASSERT_EQ(spaced.Problems.size(), 1u);
  EXPECT_EQ(spaced.Problems[0].Allowed, "a text with at least one character that is not white space");
  EXPECT_EQ(spaced.Problems[0].Hint, "write a seed with a letter or a digit in it, or remove the line to run with the seed 0");
  EXPECT_EQ(spaced.Problems[0].Line, 7);
  EXPECT_EQ(Decode(withTop("seed: \" a \"\n")).Recipe.Seed, " a ");
  EXPECT_EQ(Decode(withTop("")).Recipe.Seed, "0");
}

}  // namespace
}  // namespace rvane::recipeyaml
