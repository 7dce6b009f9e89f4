/*
 * Checks how optional interfaces are found on a scheme and how a scheme generates a value. Two
 * small schemes are the subjects: one inherits two optional interfaces, the other none. The first
 * test hands both to As and looks at which pointers are null; the second goes through the base's
 * Generate, whose outcome is decided by GenerateInto, and reads the value or the error from the
 * Result.
 */
#include "domain/provider/scheme.h"

#include <gtest/gtest.h>

#include "domain/provider/ask.h"

namespace rvane::provider {
namespace {

// A scheme with two of the optional interfaces, as a real scheme class is built.
class Dated final : public Scheme, public DateEncoder, public CheckDigited {
 public:
  std::vector<capability::Name> Capabilities() const override {
    return {capability::kIdentifierEncodesDate, capability::kIdentifierCheckDigit};
  }
  fault::Status GenerateInto(const Ask& ask, std::string& out) const override {
    // Refuses before out is touched, so a failed call writes nothing.
    if (!ask.Agrees.Value("birth_date")) return fault::Error::Plain("dated: no birth date to encode");
    out = "dated";
    return fault::Ok();
  }
  std::string ID() const override { return "XX.dated"; }
  Verdict Validate(std::string_view value) const override {
    if (value.empty()) return {.Valid = false, .Unsupported = false, .Reason = "is empty"};
    return {.Valid = true};
  }
  // Gives one fixed date whatever the value, so the test can ask with "x" and still know the
  // answer.
  std::optional<Date> EncodedDate(std::string_view) const override { return Date{2000, 2, 29}; }
  fault::Result<std::string> WithDate(std::string_view value, const Date&) const override {
    return std::string(value);
  }
  std::optional<std::string> CheckDigits(std::string_view) const override { return std::nullopt; }
  fault::Result<std::string> WithCheckDigits(std::string_view) const override {
    return fault::Error::Plain("dated: no check digits");
  }
};

// Inherits Scheme alone, so no optional interface can be found on it.
class Bare final : public Scheme {
 public:
  std::vector<capability::Name> Capabilities() const override { return {}; }
  fault::Status GenerateInto(const Ask&, std::string& out) const override {
    out = "x";
    return fault::Ok();
  }
  std::string ID() const override { return "bare"; }
  Verdict Validate(std::string_view) const override {
    // Valid keeps its default false, which makes this verdict unsupported and not valid at once.
    return {.Unsupported = true, .Reason = "any form"};
  }
};

TEST(As, FindsTheOptionalInterfacesASchemeHas) {
  const Dated dated;
  const Bare bare;
  // The lookups start from the base type, so what As finds depends on the object behind the
  // reference.
  const Scheme& a = dated;
  const Scheme& b = bare;
  // An assertion that ends the test, because the next line dereferences the pointer.
  ASSERT_NE(As<DateEncoder>(a), nullptr);
  EXPECT_EQ(As<DateEncoder>(a)->EncodedDate("x"), (Date{2000, 2, 29}));
  EXPECT_NE(As<CheckDigited>(a), nullptr);
  EXPECT_EQ(As<GenderEncoder>(a), nullptr);
  EXPECT_EQ(As<PostalLinked>(a), nullptr);
  EXPECT_EQ(As<CountryScoped>(b), nullptr);
  EXPECT_EQ(As<Narrower>(b), nullptr);
  EXPECT_EQ(As<RangeAware>(b), nullptr);
  EXPECT_EQ(As<UnassignedWritable>(b), nullptr);
}

TEST(Scheme, GeneratesFromARequest) {
  const Dated dated;
  const std::string entity = "person", field = "pesel";
  const Ask with{.Draws = seed::Draws("42"),
                     .At = {.Entity = entity, .Row = 3, .Field = field, .Purpose = "value"},
                     .Agrees = NewAgreement({{"birth_date", "2000-02-29"}})};
  const fault::Result<std::string> got = dated.Generate(with);
  ASSERT_TRUE(got.ok());
  EXPECT_EQ(*got, "dated");

  // The same draws with an empty agreement: only the missing birth date makes this request fail.
  const Ask without{.Draws = seed::Draws("42"), .At = {}, .Agrees = {}};
  const fault::Result<std::string> refused = dated.Generate(without);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().Text(), "dated: no birth date to encode");
  EXPECT_EQ(dated.Validate(""),
            (Verdict{.Valid = false, .Unsupported = false, .Reason = "is empty"}));
}

}  // namespace
}  // namespace rvane::provider
