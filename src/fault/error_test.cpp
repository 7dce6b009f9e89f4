#include "fault/error.h"

#include <gtest/gtest.h>

#include "fault/result.h"

namespace rvane::fault {
namespace {

const Sentinel sentinel("the sentinel");
const Sentinel other("another sentinel");

TEST(Kind, TextFormsCoverEveryValueAndFallBackToUnknown) {
  struct Case {
    int value;
    std::string_view text;
  } cases[] = {{0, "UNKNOWN"}, {1, "RUNTIME"},     {2, "USAGE"},       {3, "CONFIG"},
               {4, "EXPECTATION"}, {5, "DATA"},    {6, "IO"},          {7, "INTERRUPTED"},
               {8, "TERMINATED"},  {9, "UNKNOWN"}, {-1, "UNKNOWN"}};
  for (const Case& c : cases) EXPECT_EQ(String(static_cast<Kind>(c.value)), c.text) << c.value;
}

TEST(Error, TextJoinsMessageAndCause) {
  struct Case {
    Error err;
    std::string text;
  } cases[] = {
      {Error::Wrap(Kind::IO, Error::Plain("disk full"), "cannot write x"), "cannot write x: disk full"},
      {Error::Wrap(Kind::IO, Error::Plain("disk full"), ""), "disk full"},
      {Error::New(Kind::Config, "bad recipe"), "bad recipe"},
      {Error::New(Kind::Config, ""), "unspecified CONFIG failure"},
      {Error::New(Kind::Unknown, ""), "unspecified UNKNOWN failure"},
      {Error::Wrap(Kind::Data, Error::Wrap(Kind::IO, Error::Plain("c"), "b"), "a"), "a: b: c"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.err.Text(), c.text);
}

TEST(Error, KindOfFindsTheFirstFailureOfTheTool) {
  const Error plainOverData = Error::Plain("context", Error::New(Kind::Data, "cannot satisfy"));
  EXPECT_EQ(KindOf(plainOverData), Kind::Data);
  EXPECT_EQ(KindOf(Error::Plain("plain", Error::Plain("also plain"))), Kind::Unknown);
  EXPECT_EQ(KindOf(nullptr), Kind::Unknown);
  EXPECT_EQ(KindOf(Error::Wrap(Kind::IO, Error::New(Kind::Data, "inner"), "outer")), Kind::IO);
}

TEST(Error, MarksMatchThroughWrappingsByIdentity) {
  const Error marked = Error::New(Kind::IO, "taken").Marked(sentinel);
  const Error wrapped = Error::Plain("one", Error::Wrap(Kind::Runtime, marked, "two"));
  EXPECT_TRUE(Carries(wrapped, sentinel));
  EXPECT_FALSE(Carries(wrapped, other));
  EXPECT_FALSE(Carries(Error::New(Kind::IO, "the sentinel"), sentinel));  // same text, no mark
  EXPECT_TRUE(Carries(Error::Plain("ctx", Error::Of(sentinel)), sentinel));
  EXPECT_TRUE(marked.Is(sentinel));
  EXPECT_FALSE(wrapped.Is(sentinel));  // Is looks at the node itself only
}

TEST(Error, InsteadOfReadsOnlyTheFirstFailure) {
  const Error inner = Error::New(Kind::Data, "inner").DoInstead("do this");
  EXPECT_EQ(InsteadOf(Error::Wrap(Kind::Config, inner, "outer")), "");
  EXPECT_EQ(InsteadOf(Error::Plain("plain", inner)), "do this");
  EXPECT_EQ(InsteadOf(Error::Plain("no failure at all")), "");
}

TEST(Error, WhyAndAllowedAreReadOffTheFirstFailureAsTheHintIs) {
  const Error inner = Error::New(Kind::Usage, "inner").Because("it matters").Allowing("a, b").DoInstead("do this");
  const Error whole = Error::Refusal(Kind::Usage, "inner", "it matters", "a, b", "do this");
  EXPECT_EQ(KindOf(whole), Kind::Usage);
  EXPECT_EQ(whole.Text(), "inner");
  struct Case {
    Error err;
    std::string why, allowed, instead;
  } cases[] = {
      {inner, "it matters", "a, b", "do this"},
      {whole, "it matters", "a, b", "do this"},
      {Error::Plain("plain", inner), "it matters", "a, b", "do this"},
      {Error::Wrap(Kind::Usage, inner, "outer").Because("its own reason"), "its own reason", "", ""},
      {Error::Plain("no failure at all").Because("ignored").Allowing("ignored"), "", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WhyOf(c.err), c.why) << c.err.Text();
    EXPECT_EQ(AllowedOf(c.err), c.allowed) << c.err.Text();
    EXPECT_EQ(InsteadOf(c.err), c.instead) << c.err.Text();
  }
  // Neither is part of the text.
  EXPECT_EQ(inner.Text(), "inner");
}

TEST(Error, HintAndMarkAreSetInOneExpression) {
  Error e = Error::New(Kind::IO, "m");
  Error& same = e.DoInstead("hint").Marked(sentinel);
  EXPECT_EQ(&same, &e);
  EXPECT_EQ(e.Instead(), "hint");
  EXPECT_TRUE(e.Is(sentinel));
}

TEST(Result, HoldsValueOrError) {
  Result<int> good = 7;
  ASSERT_TRUE(good.ok());
  EXPECT_EQ(*good, 7);
  Result<std::string> bad = Error::New(Kind::Data, "no");
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error().Text(), "no");
  Status fine = Ok();
  EXPECT_TRUE(fine.ok());
  Status failed = Error::New(Kind::IO, "io");
  EXPECT_EQ(KindOf(failed.error()), Kind::IO);
}

}  // namespace
}  // namespace rvane::fault
