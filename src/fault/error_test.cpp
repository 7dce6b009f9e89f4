/*
 * Pins down how a chain of errors is read: the text it gives, the node that decides its kind,
 * reason, allowed values and hint, and how deep a mark is looked for. The chains put plain errors
 * over failures and failures over failures, because a plain node is passed over while a failure
 * ends the search. The last test covers Result and Status, which carry such an error in place of a
 * success.
 */
#include "fault/error.h"

#include <gtest/gtest.h>

#include "fault/result.h"

namespace rvane::fault {
namespace {

// Two objects at namespace scope, so that their addresses stay valid for every error marked with
// them.
const Sentinel kSentinel("the sentinel");
const Sentinel kOther("another sentinel");

// The cases are numbers cast to the enum, so that the table can step past both ends, to 9 and -1.
TEST(Kind, TextFormsCoverEveryValueAndFallBackToUnknown) {
  struct Case {
    int value;
    std::string_view text;
  } cases[] = {{0, "UNKNOWN"}, {1, "RUNTIME"},     {2, "USAGE"},       {3, "CONFIG"},
               {4, "EXPECTATION"}, {5, "DATA"},    {6, "IO"},          {7, "INTERRUPTED"},
               {8, "TERMINATED"},  {9, "UNKNOWN"}, {-1, "UNKNOWN"}};
  for (const Case& c : cases) EXPECT_EQ(String(static_cast<Kind>(c.value)), c.text) << c.value;
}

// The empty messages are the edge cases: over a cause, the cause's text stands alone with no
// leading separator; without a cause, the kind's name fills in.
TEST(Error, TextJoinsMessageAndCause) {
  struct Case {
    Error err;
    std::string text;
  } cases[] = {
      {Error::Wrap(Kind::kIO, Error::Plain("disk full"), "cannot write x"), "cannot write x: disk full"},
      {Error::Wrap(Kind::kIO, Error::Plain("disk full"), ""), "disk full"},
      {Error::New(Kind::kConfig, "bad recipe"), "bad recipe"},
      {Error::New(Kind::kConfig, ""), "unspecified CONFIG failure"},
      {Error::New(Kind::kUnknown, ""), "unspecified UNKNOWN failure"},
      {Error::Wrap(Kind::kData, Error::Wrap(Kind::kIO, Error::Plain("c"), "b"), "a"), "a: b: c"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.err.Text(), c.text);
}

TEST(Error, KindOfFindsTheFirstFailureOfTheTool) {
  const Error plainOverData = Error::Plain("context", Error::New(Kind::kData, "cannot satisfy"));
  // The outer node's own kind is kUnknown, yet it must not answer, since it is not a failure.
  EXPECT_EQ(KindOf(plainOverData), Kind::kData);
  EXPECT_EQ(KindOf(Error::Plain("plain", Error::Plain("also plain"))), Kind::kUnknown);
  EXPECT_EQ(KindOf(nullptr), Kind::kUnknown);
  EXPECT_EQ(KindOf(Error::Wrap(Kind::kIO, Error::New(Kind::kData, "inner"), "outer")), Kind::kIO);
}

TEST(Error, MarksMatchThroughWrappingsByIdentity) {
  const Error marked = Error::New(Kind::kIO, "taken").Marked(kSentinel);
  // Wrap receives a copy of marked, which stays usable for the check of Is below. The mark ends up
  // in the third node, under two that have none.
  const Error wrapped = Error::Plain("one", Error::Wrap(Kind::kRuntime, marked, "two"));
  EXPECT_TRUE(Carries(wrapped, kSentinel));
  EXPECT_FALSE(Carries(wrapped, kOther));
  EXPECT_FALSE(Carries(Error::New(Kind::kIO, "the sentinel"), kSentinel));  // same text, no mark
  EXPECT_TRUE(Carries(Error::Plain("ctx", Error::Of(kSentinel)), kSentinel));
  EXPECT_TRUE(marked.Is(kSentinel));
  EXPECT_FALSE(wrapped.Is(kSentinel));  // Is looks at the node itself only
}

TEST(Error, InsteadOfReadsOnlyTheFirstFailure) {
  const Error inner = Error::New(Kind::kData, "inner").DoInstead("do this");
  // Wrapping a failure in a failure hides the inner hint, even though the outer one has none to
  // give.
  EXPECT_EQ(InsteadOf(Error::Wrap(Kind::kConfig, inner, "outer")), "");
  EXPECT_EQ(InsteadOf(Error::Plain("plain", inner)), "do this");
  EXPECT_EQ(InsteadOf(Error::Plain("no failure at all")), "");
}

TEST(Error, WhyAndAllowedAreReadOffTheFirstFailureAsTheHintIs) {
  // Built step by step here and in one call on the next line; the cases below expect the same
  // answers from both.
  const Error inner = Error::New(Kind::kUsage, "inner").Because("it matters").Allowing("a, b").DoInstead("do this");
  const Error whole = Error::Refusal(Kind::kUsage, "inner", "it matters", "a, b", "do this");
  EXPECT_EQ(KindOf(whole), Kind::kUsage);
  EXPECT_EQ(whole.Text(), "inner");
  struct Case {
    Error err;
    std::string why, allowed, instead;
  } cases[] = {
      {inner, "it matters", "a, b", "do this"},
      {whole, "it matters", "a, b", "do this"},
      {Error::Plain("plain", inner), "it matters", "a, b", "do this"},
      {Error::Wrap(Kind::kUsage, inner, "outer").Because("its own reason"), "its own reason", "", ""},
      {Error::Plain("no failure at all").Because("ignored").Allowing("ignored"), "", "", ""},
  };
  for (const Case& c : cases) {
    // Points into c.err, which the array keeps alive for the whole loop.
    const Error* first = FirstFault(&c.err);
    EXPECT_EQ(first != nullptr ? first->Why() : "", c.why) << c.err.Text();
    EXPECT_EQ(first != nullptr ? first->Allowed() : "", c.allowed) << c.err.Text();
    EXPECT_EQ(InsteadOf(c.err), c.instead) << c.err.Text();
  }
  // Neither is part of the text.
  EXPECT_EQ(inner.Text(), "inner");
}

TEST(Error, HintAndMarkAreSetInOneExpression) {
  Error e = Error::New(Kind::kIO, "m");
  // Since e is a named object, the lvalue setters run and each returns e itself, so the address
  // check below proves that no copy was made on the way.
  Error& same = e.DoInstead("hint").Marked(kSentinel);
  EXPECT_EQ(&same, &e);
  EXPECT_EQ(e.Instead(), "hint");
  EXPECT_TRUE(e.Is(kSentinel));
}

TEST(Result, HoldsValueOrError) {
  // The value and the error below both enter through implicit constructors, which is what lets a
  // function return either one directly.
  Result<int> good = 7;
  ASSERT_TRUE(good.ok());
  EXPECT_EQ(*good, 7);
  Result<std::string> bad = Error::New(Kind::kData, "no");
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error().Text(), "no");
  Status fine = Ok();
  EXPECT_TRUE(fine.ok());
  Status failed = Error::New(Kind::kIO, "io");
  EXPECT_EQ(KindOf(failed.error()), Kind::kIO);
}

}  // namespace
}  // namespace rvane::fault
