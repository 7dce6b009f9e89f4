#include "adapter/yaml/document.h"

#include <gtest/gtest.h>
#include <libfyaml.h>

#include <chrono>
#include <string>

#include "adapter/yaml/tokens.h"

// libfyaml 0.7.12 leaks a text buffer on one error path, and a parser that would crash when
// destroyed is abandoned (session.h). Nothing outside the library can release either; the leak
// checker is told, so that every other leak still stops a run.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfyaml.so\n"; }

namespace rvane::yaml {
namespace {

// libfyaml's own words for the errors the recipe reader explains. A new library version that
// words one of them differently fails here first, and the reader's table follows it.
TEST(Parse, LibraryWordingOfTheErrorsTheReaderExplains) {
  struct Case {
    std::string_view text;
    std::string_view said;
  } cases[] = {
      {"version: \"0.1\"\nname: \"abc\n", "[2:8] double-quoted scalar without closing quote"},
      {"version: \"0.1\"\nname: 'abc\n", "[2:8] single-quoted scalar without closing quote"},
      {"version: \"0.1\"\nentities:\n\tcustomer: 1\n", "[3:1] tab character may not be used as indentation"},
      {"version: \"0.1\"\nname: a: b\n", "[2:8] invalid nested block mapping on the same line"},
      {"version: \"0.1\"\nname: x\n  tag: y\n", "[2:7] invalid multiline plain key"},
      {"version: \"0.1\"\nentities:\n  a: 1\n b: 2\n", "[4:2] invalid indentation in mapping"},
      {"version: \"0.1\"\nname: x\n- y\n", "[3:1] did not find expected key"},
      {"version: \"0.1\"\nname\ntag: y\n", "[2:1] could not find expected ':'"},
      {"version: \"0.1\"\nname: {a: 1\n", "[3:1] missing comma in flow mapping"},
      {"version: \"0.1\"\nname: [1, 2\n", "[3:1] flow sequence without a closing bracket"},
  };
  for (const Case& c : cases) {
    const Parsed parsed = Parse(c.text);
    ASSERT_TRUE(parsed.trouble.has_value()) << c.text;
    EXPECT_EQ(parsed.trouble->Text(), c.said) << c.text;
    EXPECT_EQ(parsed.trouble->kind, Trouble::Kind::kSyntax);
  }
}

// The library's document builder words a repeated key "duplicate key"; the builder here begins
// its own message with the same words and adds both places.
TEST(Parse, RepeatedKeyInTheLibraryWordingWithBothPlaces) {
  const std::string text = "a: 1\nb: 2\na: 3\n";
  std::string printed;
  fy_diag_cfg diagConfig;
  fy_diag_cfg_default(&diagConfig);
  diagConfig.fp = nullptr;
  diagConfig.output_fn = [](fy_diag*, void* user, const char* t, std::size_t n) {
    static_cast<std::string*>(user)->append(t, n);
  };
  diagConfig.user = &printed;
  diagConfig.colorize = false;
  fy_diag* diag = fy_diag_create(&diagConfig);
  fy_parse_cfg config{};
  config.flags = static_cast<fy_parse_cfg_flags>(FYPCF_QUIET);
  config.diag = diag;
  fy_document* document = fy_document_build_from_string(&config, text.data(), text.size());
  EXPECT_EQ(document, nullptr);
  if (document != nullptr) fy_document_destroy(document);
  fy_diag_destroy(diag);
  EXPECT_NE(printed.find(":3:1: error: duplicate key\n"), std::string::npos) << printed;

  const Parsed parsed = Parse(text);
  ASSERT_TRUE(parsed.trouble.has_value());
  EXPECT_EQ(parsed.trouble->Text(), "[3:1] duplicate key \"a\" (first at [1:1])");
  // A quoted spelling is the same key; a key in another mapping is not a repeat.
  EXPECT_EQ(Parse("x: 1\n'x': 2\n").trouble->Text(), "[2:1] duplicate key \"x\" (first at [1:1])");
  EXPECT_FALSE(Parse("a: {k: 1}\nb: {k: 2}\n").trouble.has_value());
  // A large mapping is checked through its set of keys.
  std::string many;
  for (int i = 0; i < 40; ++i) many += "k" + std::to_string(i) + ": 1\n";
  EXPECT_FALSE(Parse(many).trouble.has_value());
  EXPECT_EQ(Parse(many + "k7: 2\n").trouble->Text(), "[41:1] duplicate key \"k7\" (first at [8:1])");
}

// A scalar that is not its text as written (an escape) grows the stream's text while a large
// mapping's keys are being compared: whatever the keys are compared through must survive that.
// The first key stands at the text's very start, where a freed buffer is overwritten first.
TEST(Parse, RepeatedKeyOfALargeMappingIsFoundAfterEscapesGrowTheText) {
  const auto keys = [](int from, int to, const std::string& value) {
    std::string out;
    for (int i = from; i < to; ++i) out += "k" + std::to_string(i) + ": " + value + "\n";
    return out;
  };
  const std::string longEscape = "\"" + std::string(30, 'x') + "\\x41\"";
  struct Case {
    std::string text;
    std::string said;  // empty: no trouble
  } cases[] = {
      // Seventeen keys, an escaped value in the eighteenth, then the first again.
      {keys(0, 17, "1") + "k17: \"\\x41\"\nk0: 2\n", "[19:1] duplicate key \"k0\" (first at [1:1])"},
      // Every value escaped, so the text grows again and again before the repeat.
      {keys(0, 400, longEscape) + "k3: 1\n", "[401:1] duplicate key \"k3\" (first at [4:1])"},
      // The repeat itself written with an escape ("\x6b" is "k").
      {keys(0, 16, "1") + "\"\\x6b0\": 2\n", "[17:1] duplicate key \"k0\" (first at [1:1])"},
      // An alias as the repeated key, after escapes.
      {"&a k0: 1\n" + keys(1, 20, "\"\\x41\"") + "*a : 2\n", "[21:1] duplicate key \"k0\" (first at [1:4])"},
      // Escapes everywhere and no key twice: nothing is refused.
      {keys(0, 300, longEscape) + "\"\\x6b300\": 1\n", ""},
  };
  for (const Case& c : cases) {
    const Parsed parsed = Parse(c.text);
    if (c.said.empty()) {
      EXPECT_FALSE(parsed.trouble.has_value()) << parsed.trouble->Text();
    } else {
      EXPECT_EQ(parsed.trouble ? parsed.trouble->Text() : "no trouble", c.said);
    }
  }
}

TEST(Parse, NodesCarryTextLinePathAndType) {
  const Parsed parsed = Parse("entities:\n  customer:\n    count: 0x10\n    tags: [a, 'b']\n");
  ASSERT_FALSE(parsed.trouble.has_value());
  const Stream& s = parsed.stream;
  ASSERT_EQ(s.Documents().size(), 1u);
  bool seen = false;
  std::uint32_t walked = 0;
  s.Walk([&](std::uint32_t, const Node&) { ++walked; });
  EXPECT_EQ(walked, 11u);  // 3 mappings, 1 sequence, 7 scalars
  for (std::uint32_t i = 0; i < s.Size(); ++i) {
    if (s.At(i).kind != NodeKind::kScalar) continue;
    if (s.Value(i) == "0x10") {
      seen = true;
      EXPECT_EQ(s.Path(i), "$.entities.customer.count");
      EXPECT_EQ(s.At(i).line, 3u);
      EXPECT_EQ(s.Typed(i).kind, ScalarKind::kInt);
      EXPECT_EQ(s.Typed(i).whole, 16);
    }
    if (s.Value(i) == "b") {
      EXPECT_EQ(s.Path(i), "$.entities.customer.tags[1]");
      EXPECT_EQ(s.Written(i), "'b'");
      EXPECT_EQ(s.Typed(i).kind, ScalarKind::kText);
    }
  }
  EXPECT_TRUE(seen);
}

TEST(Parse, DepthCountsBlockAndFlowAndAliases) {
  const std::string brackets = "a: " + std::string(64, '[') + std::string(64, ']') + "\n";
  EXPECT_FALSE(Parse(brackets).trouble.has_value()) << Parse(brackets).trouble->Text();
  Limits tight;
  tight.Deepest = 65;
  EXPECT_FALSE(Parse(brackets, tight).trouble.has_value());
  tight.Deepest = 64;
  EXPECT_EQ(Parse(brackets, tight).trouble->kind, Trouble::Kind::kTooDeep);
  tight.Deepest = 3;
  EXPECT_EQ(Parse("a: &x [[1]]\nb: [*x]\n", tight).trouble->kind, Trouble::Kind::kTooDeep);
  EXPECT_FALSE(Parse("a: &x [[1]]\nb: *x\n", tight).trouble.has_value());
}

TEST(Parse, ExplicitKeysNestingDeepAreRefusedFastInBoundedMemory) {
  std::string text;
  while (text.size() < 250000) text += "? ";
  text += "x\n";
  const auto began = std::chrono::steady_clock::now();
  const Parsed parsed = Parse(text);
  const auto took = std::chrono::steady_clock::now() - began;
  ASSERT_TRUE(parsed.trouble.has_value());
  EXPECT_EQ(parsed.trouble->kind, Trouble::Kind::kTooDeep);
  EXPECT_LT(parsed.stream.Size(), 200u);
  EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(took).count(), 2000);
}

TEST(Parse, AliasesNeitherLoopNorExplode) {
  EXPECT_EQ(Parse("a: &x [1, *x]\n").trouble->kind, Trouble::Kind::kAliasCycle);
  EXPECT_EQ(Parse("a: &x {k: *x}\n").trouble->kind, Trouble::Kind::kAliasCycle);
  EXPECT_EQ(Parse("a: *nowhere\n").trouble->Text(), "[1:4] alias *nowhere has no anchor before it");
  // Nine levels of ten aliases each: 10^9 nodes once expanded.
  std::string bomb = "a0: &a0 [x, x, x, x, x, x, x, x, x, x]\n";
  for (int i = 1; i <= 9; ++i) {
    const std::string p = "*a" + std::to_string(i - 1);
    bomb += "a" + std::to_string(i) + ": &a" + std::to_string(i) + " [" + p;
    for (int j = 1; j < 10; ++j) bomb += ", " + p;
    bomb += "]\n";
  }
  const Parsed parsed = Parse(bomb);
  ASSERT_TRUE(parsed.trouble.has_value());
  EXPECT_EQ(parsed.trouble->kind, Trouble::Kind::kTooLarge);
  // Sharing a definition a few times is what aliases are for.
  const Parsed shared = Parse("base: &b {type: text, max_length: 3}\none: *b\ntwo: *b\n");
  ASSERT_FALSE(shared.trouble.has_value());
  EXPECT_EQ(shared.stream.Expanded(), 1u + 3u + 3 * 5u);
}

TEST(Parse, ConversionTroubleOfATagThatDoesNotFit) {
  const Parsed parsed = Parse("a: !!int abc\nb: !!int 1.5\n");
  ASSERT_FALSE(parsed.trouble.has_value());
  ASSERT_TRUE(parsed.stream.ConversionTrouble().has_value());
  EXPECT_EQ(parsed.stream.ConversionTrouble()->line, 1);
}

// Inputs on which libfyaml itself misbehaves, found by the fuzz target: each is refused as the
// syntax error it is, without a crash.
TEST(Parse, InputsThatBreakTheLibraryAreRefusedCleanly) {
  const std::string cases[] = {
      "? a:\t- x",
      std::string("? a:\n? a:\t\0", 12),
      "[['" + std::string(36, '\'') + "'[[\n",
  };
  for (const std::string& text : cases) {
    const Parsed parsed = Parse(text);
    ASSERT_TRUE(parsed.trouble.has_value()) << text;
    EXPECT_EQ(parsed.trouble->kind, Trouble::Kind::kSyntax);
    (void)Scan(text, [](const Token&) { return true; });  // and the scanner survives them too
  }
}

TEST(Parse, SeveralDocuments) {
  const Parsed parsed = Parse("a: 1\n---\nb: 2\n---\n");
  ASSERT_FALSE(parsed.trouble.has_value());
  EXPECT_EQ(parsed.stream.Documents().size(), 3u);
}

TEST(Scan, TellsFlowStartsAndEndsApart) {
  std::string kinds;
  const auto trouble = Scan("a: [1, {b: 2}] # [ in a comment\nc: \"[\"\n", [&](const Token& t) {
    switch (t.kind) {
      case TokenKind::kFlowSequenceStart: kinds += '['; break;
      case TokenKind::kFlowSequenceEnd: kinds += ']'; break;
      case TokenKind::kFlowMappingStart: kinds += '{'; break;
      case TokenKind::kFlowMappingEnd: kinds += '}'; break;
      case TokenKind::kOther: break;
    }
    return true;
  });
  EXPECT_FALSE(trouble.has_value());
  EXPECT_EQ(kinds, "[{}]");
  EXPECT_TRUE(Scan("a: \"open\n", [](const Token&) { return true; }).has_value());
}

}  // namespace
}  // namespace rvane::yaml
