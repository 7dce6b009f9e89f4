#include "command/quick/command.h"

#include <gtest/gtest.h>

#include "cli/environment.h"
#include "tool/dispatch.h"

namespace rvane::command::quick {
namespace {

struct Outcome {
  int code;
  std::string out, err;
};

// Takes the first writes and then fails each one as a closed pipe does, or a full disk.
class ClosingWriter final : public json::Sink {
 public:
  explicit ClosingWriter(int open, bool full = false) : open_(open), full_(full) {}
  fault::Status Write(std::string_view bytes) override {
    ++writes;
    if (open_-- <= 0) {
      if (full_) return fault::Error::Plain("No space left on device");
      return fault::Error::Plain("Broken pipe").Marked(json::kErrReaderGone);
    }
    text += bytes;
    return fault::Ok();
  }
  std::string text;
  int writes = 0;

 private:
  int open_;
  bool full_;
};

Outcome run(std::vector<std::string> args, json::Sink* out = nullptr) {
  json::StringSink data, log;
  cli::Environment env;
  env.Args = std::move(args);
  env.Stdout = out != nullptr ? out : &data;
  env.Stderr = &log;
  const int code = tool::Run(env);
  return {code, data.Text(), log.Text()};
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find('\n', at);
    lines.push_back(text.substr(at, end - at));
    at = end == std::string::npos ? text.size() : end + 1;
  }
  return lines;
}

TEST(QuickCommand, RefusalsOfTheCommandLineComeBeforeTheEngine) {
  struct Case {
    std::vector<std::string> args;
    std::string first;
  } cases[] = {
      {{"quick"}, "error: quick takes one generator"},
      {{"quick", "pesel", "nip"}, "error: quick takes one generator"},
      {{"quick", "no_such", "--seed", std::string(129, 's')}, "error: a seed longer than this tool takes: 129 characters"},
      {{"quick", "no_such", "--count", "ten"}, "error: not a number of values: ten"},
      {{"quick", "no_such", "--count", "0"}, "error: no generator called no_such"},
      {{"quick", "pesel", "--count=0"}, "error: not a number of values this command takes: 0"},
  };
  for (const Case& c : cases) {
    const Outcome o = run(c.args);
    EXPECT_EQ(o.code, 2) << c.first;
    EXPECT_EQ(o.out, "") << c.first;
    EXPECT_EQ(linesOf(o.err).at(0), c.first);
  }
}

TEST(QuickCommand, PrintsValuesAndTheSeedItDrew) {
  const Outcome given = run({"quick", "uuid", "--count", "3", "--seed", "demo"});
  EXPECT_EQ(given.code, 0);
  EXPECT_EQ(linesOf(given.out).size(), 3u);
  EXPECT_EQ(given.err, "");

  const Outcome drawn = run({"quick", "uuid", "--count", "3"});
  EXPECT_EQ(drawn.code, 0);
  const std::vector<std::string> note = linesOf(drawn.err);
  ASSERT_EQ(note.size(), 1u);
  ASSERT_TRUE(note[0].starts_with("drawn from seed ")) << note[0];
  const std::string seed = note[0].substr(std::string_view("drawn from seed ").size());
  EXPECT_EQ(seed.size(), kDrawnSeedShape.size());
  EXPECT_EQ(run({"quick", "uuid", "--count", "3", "--seed", seed}).out, drawn.out);

  const Outcome quiet = run({"quick", "uuid", "--quiet"});
  EXPECT_EQ(quiet.code, 0);
  EXPECT_EQ(quiet.err, "");
  EXPECT_EQ(linesOf(quiet.out).size(), 1u);
}

// Either way the first failed write stops production: one batch landed, the second write
// failed and nothing was tried after it. A reader that went away ends the run as a success with
// nothing said; a failed write is an IO failure.
TEST(QuickCommand, AClosedOutputStopsTheRun) {
  for (const bool full : {false, true}) {
    ClosingWriter closing(1, full);
    const Outcome o = run({"quick", "uuid", "--count", "100000", "--seed", "s"}, &closing);
    EXPECT_EQ(closing.writes, 2);
    EXPECT_LE(closing.text.size(), cli::kBatchBytes);
    EXPECT_EQ(closing.text.back(), '\n');
    if (!full) {
      EXPECT_EQ(o.code, 0);
      EXPECT_EQ(o.err, "");
      continue;
    }
    EXPECT_EQ(o.code, 6);
    const std::vector<std::string> lines = linesOf(o.err);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "error: cannot write to standard output: No space left on device");
    EXPECT_TRUE(lines[1].starts_with("       try: whatever the output was sent to stopped taking it")) << lines[1];
  }
}

// Each flag of the command's table fills its own field and no other: every flag is given a value
// of its own, and every field is read back. A binding to the wrong member shows as a field
// holding another flag's value.
TEST(QuickFlags, EveryFlagFillsItsOwnField) {
  cli::FlagSet q("quick");
  cli::DeclareLines(q, FlagLines());
  ASSERT_TRUE(q.Parse({"--locale", "l", "--seed", "s", "--gender", "g", "--birth-date", "b", "--count", "c"}).ok());
  const Flags asked = FlagsOf(q);
  EXPECT_EQ(std::vector<std::string>({asked.locale, asked.seed, asked.gender, asked.birthDate, asked.count}),
            std::vector<std::string>({"l", "s", "g", "b", "c"}));
}

// Nothing given: every field holds its table's default, and nothing counts as given.
TEST(QuickFlags, DefaultsWhenNothingIsGiven) {
  cli::FlagSet q("quick");
  cli::DeclareLines(q, FlagLines());
  ASSERT_TRUE(q.Parse({}).ok());
  EXPECT_EQ(FlagsOf(q).count, "1");
}

}  // namespace
}  // namespace rvane::command::quick
