// The JSON reader and writer against mutated documents: a seeded loop that must never crash,
// hang or disagree with itself, and Python's json module as an outside judge of both what the
// reader takes and what the writer writes.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "adapter/json/fuzz/check.h"
#include "adapter/json/read.h"
#include "adapter/json/write.h"
#include "testkit/oracle.h"
#include "testkit/scratch.h"

namespace rvane::json {
namespace {

namespace fs = std::filesystem;

// The parse is asserted separately because Check also holds for a text that is properly refused,
// so it alone would not notice a seed the reader stopped taking.
TEST(FuzzTest, SeedsAreReadAndRoundTrip) {
  std::size_t count = 0;
  const std::string* seeds = fuzz::Seeds(count);
  for (std::size_t i = 0; i < count; ++i) {
    EXPECT_TRUE(Document::Parse(seeds[i]).ok()) << seeds[i];
    const testkit::Verdict verdict = fuzz::Check(seeds[i], fuzz::TheParser());
    EXPECT_TRUE(verdict.Held()) << seeds[i] << ": " << verdict.Check << ": " << verdict.What;
  }
}

TEST(FuzzTest, MutatedDocumentsNeverBreakTheReader) {
  // The fixed seed makes each run draw the same mutations, so the index in a failure message is
  // enough to find the text again.
  fuzz::SplitMix random(20240611);
  std::size_t read = 0, refused = 0;
  for (int i = 0; i < 6000; ++i) {
    const std::string text = fuzz::Mutated(random);
    const testkit::Verdict verdict = fuzz::Check(text, fuzz::TheParser());
    ASSERT_TRUE(verdict.Held()) << "mutation " << i << ": " << verdict.Check << ": " << verdict.What << ": "
                                << testing::PrintToString(text.substr(0, 300));
    (Document::Parse(text).ok() ? read : refused) += 1;
  }
  // Both sides of the reader are exercised, not only its refusals.
  EXPECT_GT(read, 300u);
  // Check holds for refusals and for documents alike, so a mutator that broke nearly everything,
  // or nearly nothing, would still pass the loop. These floors, out of 6000 texts, catch such a
  // drift.
  EXPECT_GT(refused, 3000u);
}

// Puts arbitrary bytes on a single line of the oracle's input: a newline inside a text becomes
// "0a" and cannot be taken for the end of the line. Each byte gives two digits, high half first,
// so 0xEF becomes "ef".
std::string hex(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (const char c : bytes) {
    // Where char is signed, a byte from 0x80 up would be negative and index outside the digit
    // table.
    const auto b = static_cast<unsigned char>(c);
    out += kHex[b >> 4];
    out += kHex[b & 0xF];
  }
  return out;
}

// Hands a whole batch of cases to one Python process through files in the scratch directory, so
// that thousands of texts cost a single start of the interpreter.
class PythonOracle : public testkit::Scratch {
 protected:
  // A skip raised during set-up keeps the test body from running, so a machine without Python
  // reports these tests as skipped and not as failed.
  void SetUp() override {
    if (!fs::exists(testkit::kPython)) GTEST_SKIP() << "no " << testkit::kPython;
  }

  // Runs a script over an input file; gives its standard output.
  std::string run(const std::string& script, const std::string& input) {
    // The names are fixed, so another run within the same test overwrites the files of the one
    // before.
    const fs::path code = dir_ / "oracle.py", in = dir_ / "in.txt", out = dir_ / "out.txt";
    // The stream is a temporary, closed at the end of the statement, so the script is fully on
    // disk before the command starts. The same holds for the input below, which is opened as
    // binary to keep its bytes unchanged.
    std::ofstream(code) << script;
    std::ofstream(in, std::ios::binary) << input;
    const std::string command = std::string(testkit::kPython) + " " + code.string() + " < " + in.string() + " > " + out.string();
    // The call gives a wait status and not the exit code, so it has to be unpacked before it is
    // compared with zero.
    const int status = std::system(command.c_str());
    // This cannot be an ASSERT, which returns without a value and so does not fit a function
    // giving a string. After a failure the output is still returned, and the caller compares
    // whatever is there.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the oracle failed";
    std::ifstream result(out, std::ios::binary);
    std::stringstream all;
    all << result.rdbuf();
    return all.str();
  }
};

// What the reader takes, judged by Python: one strict JSON document of well-formed UTF-8 (a
// leading byte order mark passed over), without NaN or the infinities, without lone surrogate
// escapes, whole numbers within 64 bits, decimals that do not overflow, nested at most 512 deep.
constexpr const char* kAcceptScript = R"PY(
import json, sys

class Obj(list):
    pass

def bad(_):
    raise ValueError("constant")

def whole(text):
    v = int(text)
    if not (-2**63 <= v < 2**64):
        raise ValueError("range")
    return v

def decimal(text):
    v = float(text)
    if v in (float("inf"), float("-inf")):
        raise ValueError("range")
    return v

def clean(s):
    return not any(0xD800 <= ord(c) <= 0xDFFF for c in s)

def accept(b):
    if b.startswith(b"\xef\xbb\xbf"):
        b = b[3:]
    try:
        s = b.decode("utf-8")
        doc = json.loads(s, parse_constant=bad, parse_int=whole, parse_float=decimal, object_pairs_hook=Obj)
    except (ValueError, RecursionError):
        return False
    stack = [(doc, 0)]
    while stack:
        v, depth = stack.pop()
        if isinstance(v, Obj):
            if depth + 1 > 512:
                return False
            for k, x in v:
                if not clean(k):
                    return False
                stack.append((x, depth + 1))
        elif isinstance(v, list):
            if depth + 1 > 512:
                return False
            stack.extend((x, depth + 1) for x in v)
        elif isinstance(v, str) and not clean(v):
            return False
    return True

sys.setrecursionlimit(10000)
for line in sys.stdin:
    sys.stdout.write("1" if accept(bytes.fromhex(line.strip())) else "0")
)PY";

// The unmodified seeds go in beside 3000 mutations, and the script answers with one character per
// line, in order. An empty text still sends an empty line and gets its own verdict, so positions
// in texts and verdicts stay aligned.
TEST_F(PythonOracle, TheReaderTakesWhatPythonTakes) {
  fuzz::SplitMix random(77);
  std::vector<std::string> texts;
  std::string input;
  std::size_t count = 0;
  const std::string* seeds = fuzz::Seeds(count);
  for (std::size_t i = 0; i < count; ++i) texts.push_back(seeds[i]);
  for (int i = 0; i < 3000; ++i) texts.push_back(fuzz::Mutated(random));
  for (const std::string& text : texts) input += hex(text) + "\n";
  const std::string verdicts = run(kAcceptScript, input);
  // Has to stop the test on a mismatch, since the loop below indexes verdicts by the position in
  // texts.
  ASSERT_EQ(verdicts.size(), texts.size());
  // Agreement would mean little if nearly all texts fell on one side, so both answers must occur
  // often enough.
  EXPECT_GT(std::count(verdicts.begin(), verdicts.end(), '1'), 200);
  EXPECT_GT(std::count(verdicts.begin(), verdicts.end(), '0'), 1000);
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const bool ours = Document::Parse(texts[i]).ok();
    EXPECT_EQ(ours, verdicts[i] == '1') << testing::PrintToString(texts[i].substr(0, 300));
  }
}

// What the writer writes, judged by Python: the texts read back as the raw bytes with every
// byte outside well-formed UTF-8 replaced by one U+FFFD; nothing the encoding escapes appears
// as it is; hex digits of escapes are lower case; a prefixed, indented form reads back the same.
constexpr const char* kWriteScript = R"PY(
import json, re, sys

def ours(b):
    out, i = [], 0
    while i < len(b):
        c = b[i]
        n = 1 if c < 0x80 else 2 if 0xC2 <= c <= 0xDF else 3 if 0xE0 <= c <= 0xEF else 4 if 0xF0 <= c <= 0xF4 else 0
        if n and i + n <= len(b):
            try:
                out.append(b[i:i + n].decode("utf-8"))
                i += n
                continue
            except UnicodeDecodeError:
                pass
        out.append("\ufffd")
        i += 1
    return "".join(out)

lines = sys.stdin.buffer.read().split(b"\n")
raws = [bytes.fromhex(x.decode()) for x in lines[0].split(b",")[:-1]]
compact, indented = lines[1].decode("utf-8"), b"\n".join(lines[2:]).decode("utf-8")
want = [ours(r) for r in raws]
problems = []
got = json.loads(compact)
for i, (g, w) in enumerate(zip(got, want)):
    if g != w:
        problems.append("compact differs at %d: %r for %r from %s" % (i, g, w, raws[i].hex()))
        break
if json.loads(indented) != want:
    problems.append("indented differs")
for ch in "<>&\u2028\u2029":
    if ch in compact:
        problems.append("raw %r" % ch)
if any(ord(c) < 0x20 for c in compact):
    problems.append("raw control character")
if any(m.group(1) and m.group(1) != m.group(1).lower() for m in re.finditer(r"\\(?:u([0-9a-fA-F]{4})|.)", compact)):
    problems.append("upper-case hex")
if "\n" not in indented or not all(l.startswith("\t") for l in indented.split("\n")[1:]):
    problems.append("prefix missing")
sys.stdout.write(" ".join(problems) if problems else "ok")
)PY";

// The script's input has three parts: a line of raw strings in hex, a line with the compact
// document, and the indented document filling the rest. Python works out from the raw bytes what
// each string should read back as and compares both forms with it.
TEST_F(PythonOracle, PythonReadsBackWhatTheWriterWrites) {
  fuzz::SplitMix random(5);
  // Pieces are joined at random, so broken ones can complete each other: "\xc3" followed by "\x80"
  // is the well-formed U+00C0, while "\xc3" before a letter stays broken. This tests where the
  // writer resumes after a bad byte.
  static constexpr std::string_view kPieces[] = {"a",
                                                 "<",
                                                 ">",
                                                 "&",
                                                 "\"",
                                                 "\\",
                                                 "/",
                                                 "\x01",
                                                 "\x1f",
                                                 "\x7f",
                                                 "\n",
                                                 "\t",
                                                 "\b",
                                                 "\f",
                                                 "\r",
                                                 std::string_view("\0", 1),
                                                 "\xc3\xa9",
                                                 "\xe2\x80\xa8",
                                                 "\xe2\x80\xa9",
                                                 "\xf0\x9f\x98\x80",
                                                 "\xc3",
                                                 "\xe2\x82",
                                                 "\xed\xa0\x80",
                                                 "\xc0\xaf",
                                                 "\xff",
                                                 "\x80",
                                                 "\xf4\x90\x80\x80",
                                                 "\xef\xbf\xbd",
                                                 " "};
  std::vector<std::string> raws;
  for (int i = 0; i < 2000; ++i) {
    std::string s;
    // Zero to eleven pieces, so empty strings occur as well.
    const std::size_t n = random.Below(12);
    for (std::size_t k = 0; k < n; ++k) s += kPieces[random.Below(std::size(kPieces))];
    // About a quarter of the strings get one more byte from the full range, which reaches values
    // the list lacks and may leave a multi-byte sequence cut off at the end.
    if (random.Below(4) == 0) s += static_cast<char>(random.Below(256));
    raws.push_back(s);
  }
  std::string input;
  // Each string is followed by a comma, the last one too, and the script drops the empty field
  // after it. With commas only in between, that step would lose a real string.
  for (const std::string& raw : raws) input += hex(raw) + ",";
  input += "\n";
  // Compact must come first, because it contains no line break and the newline added after it
  // marks where it ends. The indented form has line breaks of its own and can only stand last.
  for (const bool indented : {false, true}) {
    StringSink sink;
    // The tab prefix differs from the one-space indent, so the script can check that each line
    // after the first starts with it.
    Writer w(sink, indented ? Style{.indent = " ", .prefix = "\t"} : Style{});
    w.BeginArray();
    for (const std::string& raw : raws) w.String(raw);
    w.EndArray();
    // The writer buffers its output, so the sink holds the whole document only after the flush.
    ASSERT_TRUE(w.Flush().ok());
    input += sink.Text();
    if (!indented) input += "\n";
  }
  // On a mismatch the script's output lists the problems it found, so the failure message itself
  // shows what differs.
  EXPECT_EQ(run(kWriteScript, input), "ok");
}

}  // namespace
}  // namespace rvane::json
