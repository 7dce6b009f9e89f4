/*
 * Runs one byte string through the JSON parser, a separate scan and the writer, and reports the
 * first disagreement as a verdict. A refused text is done once its kind, message and trailing mark
 * are judged. An accepted document is written, parsed and written again, and then has its members
 * matched against a short list of names, with an ASCII-only model predicting the outcome. Inputs
 * come from fixed seed documents, which a mutator alters under the control of a seeded generator.
 */
#include "adapter/json/fuzz/check.h"

#include <array>
#include <vector>

#include "adapter/json/scan.h"
#include "adapter/json/write.h"

namespace rvane::json::fuzz {

namespace {

using testkit::Fired;

// Writes a value with an explicit stack of open containers, never recursing.
fault::Status writeValue(Writer& w, const Value& root) {
  // One open container and the place reached in it. Only the iterator pair that the object flag
  // selects is used; the other stays default-constructed.
  struct Frame {
    bool object;
    List::Iterator element, elementEnd;
    Object::Iterator member, memberEnd;
  };
  std::vector<Frame> stack;
  const Path at;
  const auto open = [&](const Value& v) {
    switch (v.type()) {
      case Type::kObject: {
        const Object o = *v.AsObject(at);
        w.BeginObject();
        stack.push_back({true, {}, {}, o.begin(), o.end()});
        break;
      }
      case Type::kList: {
        const List l = *v.AsList(at);
        w.BeginArray();
        stack.push_back({false, l.begin(), l.end(), {}, {}});
        break;
      }
      case Type::kText:
        w.String(*v.Text(at));
        break;
      case Type::kBool:
        w.Bool(*v.Bool(at));
        break;
      case Type::kNull:
        w.Null();
        break;
      case Type::kNumber:
        // Whole numbers are tried first because a double cannot hold all 64-bit integers exactly.
        // 18446744073709551615 does not fit the signed type, so it goes out as unsigned, while 1.5
        // fits neither and goes out as a double.
        if (auto i = v.Int(at); i.ok()) {
          w.Int(*i);
        } else if (auto u = v.UInt(at); u.ok()) {
          w.UInt(*u);
        } else {
          w.Double(*v.Number(at));
        }
        break;
    }
  };
  open(root);
  while (!stack.empty()) {
    Frame& top = stack.back();
    if (top.object) {
      if (top.member == top.memberEnd) {
        w.EndObject();
        stack.pop_back();
        continue;
      }
      const Member m = *top.member;
      // Step the iterator before calling open: a nested container is pushed onto the stack, which
      // may reallocate it and leave top dangling.
      ++top.member;
      w.Key(m.name);
      open(m.value);
    } else {
      if (top.element == top.elementEnd) {
        w.EndArray();
        stack.pop_back();
        continue;
      }
      const Value v = *top.element;
      ++top.element;
      open(v);
    }
  }
  return w.Flush();
}

// Sets problem only when writing fails and otherwise leaves it as it was, so one string can be
// carried through several calls and tested after each.
std::string written(const Value& root, Style style, std::string& problem) {
  StringSink sink;
  Writer w(sink, style, 256);  // a small buffer, so that every document passes its edge
  const fault::Status done = writeValue(w, root);
  if (!done.ok()) problem = "writing failed: " + done.error().Text();
  return sink.Take();
}

// A refusal gives an empty string. No written JSON document is empty, so a caller comparing the
// result with a real document also sees the refusal as a difference.
std::string compactOf(const Parser& parse, std::string text, std::string& problem) {
  fault::Result<Document> doc = parse(std::move(text));
  if (!doc.ok()) {
    problem = "what the writer wrote is refused: " + doc.error().Text();
    return {};
  }
  return written(doc->Root(), {}, problem);
}

// These must stay in lower-case ASCII, since modelMatch lowers the member's name but compares with
// these bytes as they stand.
constexpr std::array<std::string_view, 6> kNames = {"spec_version", "rows", "defects", "run", "row", "verdict"};

// What sorting an object's members out against kNames must give, by a model of its own that
// knows names of ASCII letters only: the known name a member stands for (matched without regard
// to case), kNames.size() for a name known to be none of them, or kMatchUnsure for a name with other
// bytes, which a folding of all of Unicode may still match.
constexpr std::size_t kMatchUnsure = kNames.size() + 1;

// For example, "ROWS" has four bytes and lowers to "rows", giving 1; "rowz" matches none and gives
// 6. A name such as "ſpec_version" is left undecided, because its first letter folds to a plain s
// under Unicode rules.
std::size_t modelMatch(std::string_view name) {
  for (const char c : name)
    if (static_cast<unsigned char>(c) >= 0x80) return kMatchUnsure;
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  for (std::size_t i = 0; i < kNames.size(); ++i) {
    if (name.size() != kNames[i].size()) continue;
    bool same = true;
    for (std::size_t k = 0; same && k < name.size(); ++k) same = lower(name[k]) == kNames[i][k];
    if (same) return i;
  }
  return kNames.size();
}

// Whether the model is sure the members must be refused, sure they must be taken, or neither.
enum class Expect { kRefused, kTaken, kUnsure };

// A repeated known name settles the matter even after an undecided one: "row" and "ROW" both give
// 4, so the second is refused. Unknown names are not tracked, so when they are ignored they may
// repeat freely. An undecided name only matters if nothing else forced a refusal.
Expect modelMembers(const Object& object, Unknown unknown) {
  std::array<bool, kNames.size()> given{};
  bool unsure = false;
  for (const Member member : object) {
    const std::size_t match = modelMatch(member.name);
    if (match == kMatchUnsure) {
      unsure = true;
    } else if (match == kNames.size()) {
      if (unknown == Unknown::kRefuse) return Expect::kRefused;
    } else if (given[match]) {
      return Expect::kRefused;
    } else {
      given[match] = true;
    }
  }
  return unsure ? Expect::kUnsure : Expect::kTaken;
}

}  // namespace

Parser TheParser() {
  return [](std::string text) { return Document::Parse(std::move(text)); };
}

testkit::Verdict Check(std::string_view text, const Parser& parse) {
  // The scan is given the text without its leading byte order mark, while the parser gets it whole
  // and has to pass over the mark itself. Only one mark is removed here.
  const bool bom = text.substr(0, 3) == "\xEF\xBB\xBF";
  const std::optional<scan::Flaw> flaw = scan::FirstFlaw(text.substr(bom ? 3 : 0), kMaxDepth);
  fault::Result<Document> doc = parse(std::string(text));
  if (!doc.ok()) {
    const fault::Error& e = doc.error();
    if (e.Text().empty()) return Fired(kRefusal, "a refusal without a text");
    if (fault::KindOf(e) != fault::Kind::kConfig) return Fired(kRefusal, "a refusal that is not CONFIG: " + e.Text());
    if (!flaw) return Fired(kScanAgrees, "the parser refused what the scan reads: " + e.Text());
    // Compares two yes-or-no answers, so it fires both when the parser marks a trailing document
    // the scan did not find and when it misses one the scan did.
    if (fault::Carries(e, kErrTrailing) != (flaw->sort == scan::Flaw::Sort::kTrailing)) {
      return Fired(kRefusal, "the trailing mark disagrees with the scan: " + e.Text());
    }
    return testkit::Held();
  }
  if (flaw) return Fired(kScanAgrees, "the parser read what the scan refuses: " + flaw->what);

  std::string problem;
  const Value root = doc->Root();
  const std::string compact = written(root, {}, problem);
  if (!problem.empty()) return Fired(kRoundTrip, problem);
  const std::string indented = written(root, {.indent = "  ", .prefix = "\t", .escapeHtml = false}, problem);
  if (!problem.empty()) return Fired(kRoundTrip, problem);
  // Numbers settle after one round (1.0 reads back as the whole number 1), so compare the
  // second round with the third.
  const std::string settled = compactOf(parse, compact, problem);
  if (!problem.empty()) return Fired(kRoundTrip, problem);
  // A refusal inside compactOf also ends up here, since its empty result differs from settled.
  if (compactOf(parse, settled, problem) != settled) return Fired(kRoundTrip, "the compact form does not read back to itself: " + settled);
  if (compactOf(parse, indented, problem) != settled) return Fired(kRoundTrip, "the indented form reads back otherwise: " + indented);
  if (!problem.empty()) return Fired(kRoundTrip, problem);

  bool takenIgnoring = false;
  // The order matters: the ignoring pass has to run first, because the refusing pass reads
  // takenIgnoring.
  for (const Unknown unknown : {Unknown::kIgnore, Unknown::kRefuse}) {
    const Path at;
    fault::Result<Members> members = Members::Of(root, kNames, unknown, at);
    // A root that is not an object has no members to match, so refusal stays the expected outcome
    // unless the model replaces it below. An unsure outcome satisfies both comparisons that
    // follow.
    Expect expect = Expect::kRefused;
    if (root.type() == Type::kObject) {
      fault::Result<Object> object = root.AsObject(at);
      if (!object.ok()) return Fired(kMembers, "an object is not read as one: " + object.error().Text());
      expect = modelMembers(*object, unknown);
    }
    if (!members.ok()) {
      const std::string& why = members.error().Text();
      if (fault::KindOf(members.error()) != fault::Kind::kConfig) return Fired(kMembers, "members refused as other than CONFIG: " + why);
      if (expect == Expect::kTaken) return Fired(kMembers, "members refused for no reason: " + why);
      continue;
    }
    if (expect == Expect::kRefused) return Fired(kMembers, "members taken that repeat a name or, refusing unknown ones, hold one");
    // Refusing unknown names can only refuse more than ignoring them.
    if (unknown == Unknown::kIgnore) takenIgnoring = true;
    if (unknown == Unknown::kRefuse && !takenIgnoring) return Fired(kMembers, "members taken refusing unknown names but not ignoring them");
    // The results are dropped on purpose. Each known name is read both as text and as a whole
    // number, whatever its member really holds, so that mismatched types and absent members are
    // exercised too.
    for (std::size_t i = 0; i < kNames.size(); ++i) {
      std::string s;
      std::int64_t n = 0;
      (void)members->Text(i, s);
      (void)members->Int(i, n);
    }
  }
  return testkit::Held();
}

// The array is built on the first call and lives until the program ends, so callers may keep the
// pointer. SeedsAreReadAndRoundTrip requires each entry to be a document the parser takes.
const std::string* Seeds(std::size_t& count) {
  static const std::string kSeeds[] = {
      R"({"spec_version": "0.2", "rows": [{"row": 1, "verdict": "rejected", "code": "ERR_CHECKSUM"},
  {"entity": "orders", "row": 2, "verdict": "accepted", "stored": {"email": "a@b.c"}, "warnings": []}],
  "dataset": {"rows_total": 10}})",
      "{\n  \"spec_version\": \"0.2\",\n  \"defects\": [\n    {\"id\":\"L2.string.empty\",\"location\":{\"entity\":"
      "\"customer\",\"row\":12,\"field\":\"email\",\"related\":[{\"row\":3}]},\"mutator\":\"string.empty\","
      "\"layer\":\"L2\",\"applied\":true,\"value_before\":\"x\\u003cy\",\"value_after\":\"\",\"expectation\":"
      "\"reject\",\"confidence\":\"hard\",\"rationale\":\"r\"}\n  ],\n  \"run\": {\n    \"seed\": \"42\",\n    "
      "\"rows_total\": 12,\n    \"entities\": [{\"entity\": \"customer\", \"rows_total\": 12}]\n  }\n}\n",
      R"(["\u00e9\ud83d\ude00\n\t\"\\\/", "ĺ中😀", "", "\u0000", "\u2028"])",
      R"([0, -0, 1.5, -2.25e-3, 1E+2, 18446744073709551615, -9223372036854775808, 1e308, 5e-324])",
      R"({"a": {"b": {"c": [[], {}, [[[null]]], true, false]}}, "A": 1, "ſpec_version": "0.3"})",
      "[[[[[[[[[[[[[[[[1]]]]]]]]]]]]]]]]",
      "\"just text\"",
      "123",
  };
  count = sizeof kSeeds / sizeof kSeeds[0];
  return kSeeds;
}

// Unsigned arithmetic wraps at 64 bits, which this relies on. The state moves by a fixed odd step,
// so it passes through all 2^64 values before repeating, and the shifts and multiplications only
// scramble the result. Each call uses up one step, so adding or removing a draw changes everything
// drawn after it.
std::uint64_t SplitMix::Next() {
  std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// Each round works on what the previous one left, so damage piles up and the text may be empty by
// the time a later round sees it.
std::string Mutated(SplitMix& random) {
  // The zero byte needs its explicit length, because a view made from a plain literal would stop
  // at it and be empty.
  static constexpr std::string_view kBytes[] = {
      "{",    "}",    "[",    "]",    ",",    ":",    "\"",          "\\", "0",
      "1",    "-",    "e",    ".",    "t",    "n",    " ",           "\n", std::string_view("\0", 1),
      "\x80", "\xff", "\xc3", "\xe2", "\xed", "\x1f", "\xef\xbb\xbf"};
  // Besides cut and unpaired escapes, the last three are raw bytes that are not well-formed UTF-8:
  // an encoded surrogate, a code point above U+10FFFF and an overlong slash.
  static constexpr std::string_view kEscapes[] = {"\\u", "\\ud800", "\\udc00",      "\\ud800\\udc00",   "\\u00",
                                                  "\\x", "\\",      "\xed\xa0\x80", "\xf4\x90\x80\x80", "\xc0\xaf"};
  std::size_t count = 0;
  const std::string* seeds = Seeds(count);
  std::string text = seeds[random.Below(count)];
  const std::size_t rounds = 1 + random.Below(4);
  for (std::size_t r = 0; r < rounds; ++r) {
    // The end of the text is a possible position, which insert, erase and replace all accept.
    const std::size_t at = random.Below(text.size() + 1);
    switch (random.Below(11)) {
      case 0:
        if (!text.empty()) text[random.Below(text.size())] ^= static_cast<char>(1u << random.Below(8));
        break;
      case 1:
        if (!text.empty()) text.replace(random.Below(text.size()), 1, kBytes[random.Below(std::size(kBytes))]);
        break;
      case 2:
        text.insert(at, kBytes[random.Below(std::size(kBytes))]);
        break;
      case 3:
        text.erase(at, 1 + random.Below(8));
        break;
      case 4:
        text.resize(at);
        break;
      case 5: {
        // The separator decides what the doubling makes: "123" joined by nothing is still one
        // number, 123123, while a space or newline leaves a second document behind the first. A
        // form feed is not JSON whitespace.
        static constexpr std::string_view kBetween[] = {"", " ", "\n", ",", "\f"};
        const std::string copy = text;
        text += kBetween[random.Below(std::size(kBetween))];
        text += copy;
        break;
      }
      case 6: {
        // Gives 500 to 515 levels, on both sides of the 512 allowed. Around the flat "123", 512
        // levels still fit and 513 do not; a seed with nesting of its own reaches the bound
        // sooner.
        const std::size_t levels = 500 + random.Below(16);
        const bool objects = random.Below(2) == 0;
        std::string wrapped;
        for (std::size_t i = 0; i < levels; ++i) wrapped += objects ? "{\"a\":" : "[";
        wrapped += text;
        wrapped.append(levels, objects ? '}' : ']');
        text = std::move(wrapped);
        break;
      }
      case 7:
        text.insert(random.Below(3) == 0 ? at : 0, "\xef\xbb\xbf");
        break;
      case 8: {
        const std::string& other = seeds[random.Below(count)];
        // The range taken stays inside the other seed, and may be empty. The 0 to 15 bytes it
        // replaces may run past the end of the text, where replace simply stops.
        const std::size_t from = random.Below(other.size());
        const std::size_t length = random.Below(other.size() - from + 1);
        text.replace(at, random.Below(16), other, from, length);
        break;
      }
      case 9:
        // A run of 600 openers is deeper than the bound by itself, and 40 is well within it.
        // Nothing is added to close them.
        text.insert(at, std::string(random.Below(2) == 0 ? 600 : 40, random.Below(2) == 0 ? '[' : '{'));
        break;
      case 10:
        text.insert(at, kEscapes[random.Below(std::size(kEscapes))]);
        break;
    }
  }
  return text;
}

}  // namespace rvane::json::fuzz
