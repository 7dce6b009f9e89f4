// Pinned numbers: a seed and coordinate give the same number of each scheme in every build.
// Any change to a draw, a purpose suffix, a bound or the layout of a number shows here.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "adapter/provider/pl/id_card.h"
#include "adapter/provider/pl/nip.h"
#include "adapter/provider/pl/pesel.h"
#include "adapter/provider/pl/regon.h"

namespace rvane::pl {
namespace {

TEST(Pinned, EachSchemeGivesTheSameNumberForTheSameSeedAndCoordinate) {
  struct Case {
    std::string seed, entity;
    std::int64_t row;
    std::string field, purpose;
    std::map<std::string, std::string> agreed;
    std::string pesel, nip, regon, idCard;
  };
  const Case cases[] = {
      {"42", "person", 0, "pesel", "value", {}, "99120948880", "4916023604", "465179148", "AZO515400"},
      {"42", "person", 1, "pesel", "value", {}, "59092780954", "8392830900", "150667742", "LPA256102"},
      {"42", "person", -1, "pesel", "value", {}, "79111989715", "3377050555", "675812324", "YLR708636"},
      {"seed-b", "osoba", 1000000, "numer", "pl.value", {},
       "41071879715", "6854004869", "093660741", "OIV784600"},
      {"", "", 0, "", "", {}, "01211398108", "3675061286", "526539648", "TOW988967"},
      // Agreements change the PESEL only, and an agreed date only its first six digits.
      {"42", "person", 5, "pesel", "value", {{"birth_date", "1985-07-14"}, {"gender", "F"}},
       "85071434622", "4128071665", "834459715", "VDR373093"},
      {"42", "person", 5, "pesel", "value", {{"birth_date", "1850-03-09"}, {"gender", "male"}},
       "50830934633", "4128071665", "834459715", "VDR373093"},
      {"42", "person", 5, "pesel", "value", {{"birth_date", "2250-01-01"}},
       "50610134639", "4128071665", "834459715", "VDR373093"},
  };
  const PESEL pesel;
  const NIP nip;
  const REGON regon;
  const IDCard card;
  for (const Case& c : cases) {
    const provider::Ask ask{
        .Draws = seed::Draws(c.seed),
        .At = {.Entity = c.entity, .Row = c.row, .Field = c.field, .Purpose = c.purpose},
        .Agrees = provider::NewAgreement(c.agreed)};
    const std::string at = c.seed + " " + c.entity + " " + std::to_string(c.row);
    const struct {
      const provider::Scheme& scheme;
      const std::string& want;
    } schemes[] = {{pesel, c.pesel}, {nip, c.nip}, {regon, c.regon}, {card, c.idCard}};
    for (const auto& s : schemes) {
      const fault::Result<std::string> got = s.scheme.Generate(ask);
      ASSERT_TRUE(got.ok()) << got.error().Text();
      EXPECT_EQ(*got, s.want) << s.scheme.ID() << " at " << at;
    }
  }
}

// A coordinate left at its defaults views no bytes at all; it draws as empty texts do.
TEST(Pinned, ADefaultCoordinateDrawsAsEmptyTexts) {
  const PESEL pesel;
  const NIP nip;
  const REGON regon;
  const IDCard card;
  const provider::Ask bare{.Draws = seed::Draws(""), .At = {}, .Agrees = {}};
  const std::string empty;
  const provider::Ask spelled{
      .Draws = seed::Draws(""),
      .At = {.Entity = empty, .Row = 0, .Field = empty, .Purpose = empty},
      .Agrees = {}};
  for (const provider::Scheme* scheme :
       std::initializer_list<const provider::Scheme*>{&pesel, &nip, &regon, &card}) {
    const fault::Result<std::string> a = scheme->Generate(bare), b = scheme->Generate(spelled);
    ASSERT_TRUE(a.ok() && b.ok()) << scheme->ID();
    EXPECT_EQ(*a, *b) << scheme->ID();
  }
}

}  // namespace
}  // namespace rvane::pl
