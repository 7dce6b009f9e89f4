/*
 * Checks the agreement through its public calls, mostly by comparing it with one built from a
 * plain map. Since equality skips absent roles and origins, those are read separately through
 * Value. The cases cover copying, empty against absent, setting by name and by place, and origins.
 */
#include "domain/provider/agreement.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rvane::provider {
namespace {

TEST(Agreement, CopiesTheGivenMap) {
  std::map<std::string, std::string> values = {{"gender", "female"}, {"birth_date", "1990-01-02"}};
  const Agreement agreement = NewAgreement(values);
  // A replaced, an added and an erased entry: the agreement must show none of the three.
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
  // An empty map adds no entry, so the result equals a default agreement.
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
  // The entry of a removed role is used again, here for an empty value, which still counts as
  // present.
  agreement.Set("city", "");
  EXPECT_EQ(agreement.Value("city"), "");
}

TEST(Agreement, ARoleSetAtItsPlaceIsSetAsByItsName) {
  Agreement byName = NewAgreement({{"gender", "female"}});
  Agreement byPlace = byName;
  const std::size_t gender = byPlace.Place("gender");
  const std::size_t city = byPlace.Place("city");  // added, absent
  EXPECT_EQ(byPlace.Place("gender"), gender);
  EXPECT_EQ(byPlace.Value("city"), std::nullopt);
  // Equal although byPlace holds an entry for city that byName lacks, since that entry is absent.
  EXPECT_EQ(byPlace, byName);
  // Taken while gender is set and city is held absent, so that the later writes to byPlace would
  // show here if the two shared entries.
  const Agreement copied = byPlace;
  byName.Set("city", "Lodz");
  byPlace.SetAt(city, "Lodz", {});
  EXPECT_EQ(byPlace, byName);
  byName.Set("gender", std::nullopt);
  byPlace.ClearAt(gender);
  EXPECT_EQ(byPlace, byName);
  EXPECT_EQ(byPlace, NewAgreement({{"city", "Lodz"}}));
  // Sets a cleared role again through the index obtained before it was cleared, which must still
  // be the role's.
  byName.Set("gender", "male");
  byPlace.SetAt(gender, "male", {});
  EXPECT_EQ(byPlace, byName);
  EXPECT_EQ(copied, NewAgreement({{"gender", "female"}}));  // a copy keeps what it held
}

TEST(Agreement, AValueKeepsTheOriginItWasSetWithAndNoOther) {
  const std::vector<std::string> list = {"Lodz", "Lublin"};
  const auto originOf = [](const Agreement& agreement, std::string_view role) {
    // Starts with a list that is not null and a position no case expects, so a Value that left
    // from untouched would fail the checks for no list.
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
  // The default Origin replaces the earlier one; otherwise position 1 would stay attached to a
  // value that was not picked from there.
  agreement.Set("city", "Lodz");  // set again without one
  EXPECT_EQ(originOf(agreement, "city").List, nullptr);
  agreement.Set("city", "Lodz", Origin{&list, 0});
  agreement.Set("city", std::nullopt);
  EXPECT_EQ(originOf(agreement, "city").List, nullptr);
  EXPECT_EQ(originOf(agreement, "region").List, nullptr);
  // The role was removed above, yet its entry is still held, so this gives the existing index and
  // SetAt makes it present again.
  const std::size_t city = agreement.Place("city");
  agreement.SetAt(city, "Lublin", Origin{&list, 1});
  EXPECT_EQ(originOf(agreement, "city").Position, 1u);
  agreement.ClearAt(city);
  EXPECT_EQ(originOf(agreement, "city").List, nullptr);
}

}  // namespace
}  // namespace rvane::provider
