#include "domain/provider/agreement.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rvane::provider {
namespace {

TEST(Agreement, CopiesTheGivenMap) {
  std::map<std::string, std::string> values = {{"gender", "female"}, {"birth_date", "1990-01-02"}};
  const Agreement agreement = NewAgreement(values);
  values["gender"] = "male";
  values["city"] = "Lodz";
  values.erase("birth_date");

  EXPECT_EQ(agreement.Value("gender"), "female");
  EXPECT_EQ(agreement.Value("birth_date"), "1990-01-02");
  EXPECT_EQ(agreement.Value("city"), std::nullopt);
}

TEST(Agreement, TellsAnAbsentRoleFromAnEmptyValue) {
  const Agreement agreement = NewAgreement({{"gender", ""}});
  EXPECT_EQ(agreement.Value("gender"), "");
  EXPECT_EQ(agreement.Value("Gender"), std::nullopt);  // roles match exactly
  EXPECT_EQ(Agreement().Value("gender"), std::nullopt);
  EXPECT_EQ(NewAgreement({}), Agreement());
}

TEST(Agreement, SetReplacesAddsAndRemovesRoles) {
  Agreement agreement = NewAgreement({{"gender", "female"}});
  agreement.Set("gender", "male");
  agreement.Set("city", "Lodz");
  EXPECT_EQ(agreement, NewAgreement({{"gender", "male"}, {"city", "Lodz"}}));
  agreement.Set("gender", std::nullopt);
  agreement.Set("region", std::nullopt);  // absent already: nothing happens
  EXPECT_EQ(agreement, NewAgreement({{"city", "Lodz"}}));
  agreement.Set("city", "");
  EXPECT_EQ(agreement.Value("city"), "");
}

TEST(Agreement, AValueKeepsTheOriginItWasSetWithAndNoOther) {
  const std::vector<std::string> list = {"Lodz", "Lublin"};
  const auto originOf = [](const Agreement& agreement, std::string_view role) {
    Origin from{&role, 7};  // overwritten either way
    const std::optional<std::string_view> value = agreement.Value(role, from);
    EXPECT_EQ(value, agreement.Value(role));
    return from;
  };
  Agreement agreement;
  agreement.Set("city", "Lublin", Origin{&list, 1});
  EXPECT_EQ(originOf(agreement, "city").List, &list);
  EXPECT_EQ(originOf(agreement, "city").Position, 1u);
  EXPECT_EQ(agreement, NewAgreement({{"city", "Lublin"}}));  // an origin is no part of the value
  agreement.Set("city", "Lodz");  // set again without one
  EXPECT_EQ(originOf(agreement, "city").List, nullptr);
  agreement.Set("city", "Lodz", Origin{&list, 0});
  agreement.Set("city", std::nullopt);
  EXPECT_EQ(originOf(agreement, "city").List, nullptr);
  EXPECT_EQ(originOf(agreement, "region").List, nullptr);
}

}  // namespace
}  // namespace rvane::provider
