/*
 * Exercises the quick command at two levels. Some tests call quickRefusalOf and wholeCount
 * directly and compare their wording with tables of expected text, while the others send whole
 * command lines through Run, with in-memory sinks standing in for standard output and standard
 * error. The run helper builds a fresh environment for each call, so no state passes from one
 * command line to the next, and linesOf cuts the captured text into lines to compare.
 * ClosingWriter takes the place of standard output where a write has to fail.
 */
#include "cli/quick.h"

#include <gtest/gtest.h>

#include "cli/environment.h"

namespace rvane::cli {
namespace {

using run::quick::RequestRefusal;
using run::quick::RequestRefusalKind;

// What one command line left behind. The field out stays empty when the caller passed its own sink
// to run, since the data then went there.
struct Outcome {
  int code;
  std::string out, err;
};

// Takes the first writes and then fails each one as a closed pipe does, or a full disk.
class ClosingWriter final : public json::Sink {
 public:
  // The number in open is how many writes succeed before the failures begin. With full set, the
  // failure is a plain error without the reader-gone mark.
  explicit ClosingWriter(int open, bool full = false) : open_(open), full_(full) {}
  fault::Status Write(std::string_view bytes) override {
    // Counted before the check, so that a failed attempt shows in the total too.
    ++writes;
    // The value is tested before it is lowered. With open at 1, the first write sees 1 and passes,
    // the second sees 0 and fails, and later ones see negative numbers and fail as well.
    if (open_-- <= 0) {
      if (full_) return fault::Error::Plain("No space left on device");
      // The mark is what sets a departed reader apart from other write failures; the full-disk
      // error above lacks it and ends the run with a failure.
      return fault::Error::Plain("Broken pipe").Marked(json::ErrReaderGone);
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

// The arguments start at the command's name, with no program name before it. The log is captured
// in every call, even when out replaces the data sink.
Outcome run(std::vector<std::string> args, json::Sink* out = nullptr) {
  json::StringSink data, log;
  Environment env;
  env.Args = std::move(args);
  env.Stdout = out != nullptr ? out : &data;
  env.Stderr = &log;
  const int code = Run(env);
  return {code, data.Text(), log.Text()};
}

// A newline ends a line rather than separating two, so "a\nb\n" gives two lines and no empty
// third. A last line without a newline is kept, and empty text gives no lines.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find('\n', at);
    // Without a further newline, end is npos, and npos minus at is still at least the length left,
    // so substr takes the rest.
    lines.push_back(text.substr(at, end - at));
    // The npos case needs its own branch: npos + 1 wraps to 0 and the loop would start over
    // without end.
    at = end == std::string::npos ? text.size() : end + 1;
  }
  return lines;
}

TEST(QuickCommand, WordsEveryRefusalOfTheEngine) {
  // One reason carries its own advice and the other none. The two SettingRefused rows below use
  // them to show that the advice is passed on when present and replaced by a general one when not.
  fault::Error empty = fault::Error::New(fault::Kind::Config, "the pattern is empty").DoInstead("write a pattern");
  fault::Error bare = fault::Error::New(fault::Kind::Config, "the pattern is odd");
  struct Case {
    RequestRefusal refusal;
    // The rows fill this in the order what, why, allowed, instead.
    problem want;
  } cases[] = {
      {{.Kind = RequestRefusalKind::UnknownGenerator, .Value = "no_such", .Allowed = {"aba", "bic", "vin"}},
       {"no generator called no_such", "the value asked for is not one this build can produce", "aba, bic, vin",
        "rvane help generators lists every one with what it produces"}},
      {{.Kind = RequestRefusalKind::RoleNotRead, .Value = "iban", .Role = "gender", .Allowed = {"first_name", "pesel"}},
       {"no account is taken of that value by iban, which was given a gender",
        "one value is asked for here, so a value bound to something this generator ignores has no other column "
        "to be for. It is refused rather than accepted and forgotten",
        "first_name, pesel", "leave the flag out, or ask for a value that does take account of it"}},
      {{.Kind = RequestRefusalKind::RoleNotRead, .Value = "iban", .Role = "gender", .Locale = "pl-PL", .Allowed = {"x"}},
       {"no account is taken of that value by iban, which was given a gender in pl-PL",
        "one value is asked for here, so a value bound to something this generator ignores has no other column "
        "to be for. It is refused rather than accepted and forgotten",
        "x", "leave the flag out, or ask for a value that does take account of it"}},
      {{.Kind = RequestRefusalKind::UnreadableGender, .Value = "x", .Role = "gender", .Allowed = {"1", "2", "f"}},
       {"not a gender this command takes: x",
        "a gender may be written several ways, including the digits a database export gives, and this is not "
        "one of them",
        "1, 2, f", "rvane quick pesel --gender female"}},
      {{.Kind = RequestRefusalKind::UnreadableDate, .Value = "1980-13-01", .Role = "birth_date"},
       {"not a date this command takes: 1980-13-01",
        "a date of birth is read as a calendar date, and the scheme carrying it accepts one way of writing one",
        "a calendar date written as YYYY-MM-DD", "rvane quick pesel --birth-date 1980-05-05"}},
      {{.Kind = RequestRefusalKind::CountNotPositive, .Value = "0"},
       {"not a number of values this command takes: 0",
        "this command answers a request for a value, and a run producing none cannot be told apart from one "
        "that failed without printing anything",
        "one or more", "rvane quick pesel --count 10"}},
      {{.Kind = RequestRefusalKind::CountNotWhole, .Value = "ten"},
       {"not a number of values: ten",
        "how many values to produce is written as a whole number, in ordinary digits and with nothing around "
        "them",
        "", "rvane quick pesel --count 10"}},
      {{.Kind = RequestRefusalKind::Unavailable, .Value = "first_name", .Locale = "de-DE", .Allowed = {"en-US", "pl-PL"}},
       {"this build cannot produce first_name in de-DE",
        "values of this kind are drawn from data this build carries for some locales, and it carries none for "
        "that one",
        "en-US, pl-PL",
        "choose a locale it is produced in with --locale. rvane help generators lists the locales of every "
        "generator"}},
      {{.Kind = RequestRefusalKind::Unavailable, .Value = "postal_code", .Allowed = {}},
       {"this build cannot produce postal_code",
        "values of this kind are drawn from data this build carries for some locales, and it carries none for "
        "that one",
        "",
        "choose a locale it is produced in with --locale. rvane help generators lists the locales of every "
        "generator"}},
      {{.Kind = RequestRefusalKind::SettingNotRead, .Value = "email", .Allowed = {"sku"}, .Setting = "pattern"},
       {"--pattern is not a setting of email",
        "one value is asked for here, so a setting this generator does not take would change nothing. It is "
        "refused rather than accepted and forgotten",
        "sku", "leave the flag out, or ask for a value that takes it"}},
      {{.Kind = RequestRefusalKind::SettingRefused, .Value = "", .Setting = "pattern", .Reason = empty},
       {"--pattern cannot be used: the pattern is empty",
        "a generator checks what it is told before it draws anything, so no value was written", "",
        "write a pattern"}},
      {{.Kind = RequestRefusalKind::SettingRefused, .Value = "q", .Setting = "pattern", .Reason = bare},
       {"--pattern cannot be used: the pattern is odd",
        "a generator checks what it is told before it draws anything, so no value was written", "",
        "change the value, or leave the flag out for the default"}},
      // What the user typed is echoed cut short.
      {{.Kind = RequestRefusalKind::UnreadableGender, .Value = std::string(300, 'g'), .Role = "gender", .Allowed = {"f"}},
       {"not a gender this command takes: " + std::string(200, 'g') + "... (shortened)",
        "a gender may be written several ways, including the digits a database export gives, and this is not "
        "one of them",
        "f", "rvane quick pesel --gender female"}},
  };
  for (const Case& c : cases) {
    const problem got = quickRefusalOf(c.refusal);
    // The later checks print the expected first sentence on failure, which tells the rows of the
    // table apart.
    EXPECT_EQ(got.what, c.want.what);
    EXPECT_EQ(got.why, c.want.why) << c.want.what;
    EXPECT_EQ(got.allowed, c.want.allowed) << c.want.what;
    EXPECT_EQ(got.instead, c.want.instead) << c.want.what;
  }
}

// Reading a count is separate from judging it: a sign is accepted, while spaces, letters and
// exponents are not. The twenty-digit rows lie outside the range of a 64-bit integer, whose
// largest value has nineteen digits, and get a message of their own.
TEST(QuickCommand, WholeCount) {
  struct Case {
    std::string text;
    // Stays 0 in the rows that are refused.
    std::int64_t count;
    std::string what;  // empty when the count reads
  } cases[] = {
      {"10", 10, ""},
      {"+3", 3, ""},
      {"-2", -2, ""},  // judged later, by the engine
      {"ten", 0, "not a number of values: ten"},
      {" 5", 0, "not a number of values:  5"},
      {"1e3", 0, "not a number of values: 1e3"},
      {"99999999999999999999", 0, "more values than this build can count to: 99999999999999999999"},
      {"-99999999999999999999", 0, "more values than this build can count to: -99999999999999999999"},
  };
  for (const Case& c : cases) {
    const countRead got = wholeCount(c.text);
    EXPECT_EQ(got.count, c.count) << c.text;
    // Comes before the continue below, so that a missing refusal is reported instead of being
    // skipped over.
    ASSERT_EQ(got.refused.has_value(), !c.what.empty()) << c.text;
    if (!got.refused) continue;
    EXPECT_EQ(got.refused->what, c.what);
    EXPECT_EQ(got.refused->allowed, "");
    // The advice follows the kind of refusal, told here by the first word: counts out of range
    // start with "more", unreadable ones with "not".
    EXPECT_EQ(got.refused->instead, c.what.starts_with("more") ? "ask for a number of values a machine could actually write"
                                                              : "rvane quick pesel --count 10");
  }
}

// The rows with no_such carry two mistakes, and the one reported shows the order. An overlong seed
// or an unreadable count wins over the unknown generator. A count of 0 reads as a whole number, so
// the engine gets it and names the generator first; with pesel, a known generator, the 0 itself is
// refused.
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
    // With an empty log, at throws and the test fails, where plain indexing would be undefined.
    EXPECT_EQ(linesOf(o.err).at(0), c.first);
  }
}

// A seed the user gave is not repeated, while a drawn one is noted on standard error, which keeps
// standard output to values alone.
TEST(QuickCommand, PrintsValuesAndTheSeedItDrew) {
  const Outcome given = run({"quick", "uuid", "--count", "3", "--seed", "demo"});
  EXPECT_EQ(given.code, 0);
  EXPECT_EQ(linesOf(given.out).size(), 3u);
  EXPECT_EQ(given.err, "");

  const Outcome drawn = run({"quick", "uuid", "--count", "3"});
  EXPECT_EQ(drawn.code, 0);
  const std::vector<std::string> note = linesOf(drawn.err);
  // These two assertions stop the test before note[0] or the cut below could reach past the end.
  ASSERT_EQ(note.size(), 1u);
  ASSERT_TRUE(note[0].starts_with("drawn from seed ")) << note[0];
  const std::string seed = note[0].substr(std::string_view("drawn from seed ").size());
  EXPECT_EQ(seed.size(), run::quick::DrawnSeedShape.size());
  // The noted seed must be enough to repeat the run: given back with the same count, it yields the
  // same text.
  EXPECT_EQ(run({"quick", "uuid", "--count", "3", "--seed", seed}).out, drawn.out);

  // The seed is drawn here too, but --quiet drops the note. Without --count, one value is printed.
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
    // The count is large enough that the output cannot fit in one batch, so a second write is
    // attempted.
    const Outcome o = run({"quick", "uuid", "--count", "100000", "--seed", "s"}, &closing);
    EXPECT_EQ(closing.writes, 2);
    EXPECT_LE(closing.text.size(), batchBytes);
    // A batch ends at the end of a line, so what landed before the failure holds no value cut in
    // half.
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
    // The advice is indented by the width of "error: ", and only its beginning is compared.
    EXPECT_TRUE(lines[1].starts_with("       try: whatever the output was sent to stopped taking it")) << lines[1];
  }
}

}  // namespace
}  // namespace rvane::cli
