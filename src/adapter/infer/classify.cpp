/*
 * Decides from a sample of a column whether it holds identifiers of a known numbering scheme, and
 * puts the reason into words. Classifiers first picks the schemes that carry a check digit;
 * Classify then runs them over the sampled values and turns to the header only when no scheme was
 * chosen. The header can add a name part but cannot change the type. It is folded to a bare
 * lowercase form and looked up in a sorted table of words.
 */
#include "adapter/infer/classify.h"

#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <array>
#include <utility>

#include "domain/capability/name.h"
#include "shared/prose.h"
#include "shared/text.h"
#include "shared/utf8.h"

namespace rvane::infer {

namespace {

// The folded text has to be spelled exactly as Fold returns it: lowercase, composed, without
// spaces or the punctuation that Fold drops. Otherwise the entry can never be found.
struct Named {
  std::string_view folded;
  std::string_view part;
};

// Common English, Polish, German and Spanish words for a name, folded, in byte order for a binary
// search. Polish headers come with and without their diacritics, since files are often written
// without.
constexpr std::array<Named, 30> kNamedHeaders{{
    {"apellido", recipe::kSurname},
    {"apellidos", recipe::kSurname},
    {"drugieimie", recipe::kGiven},
    {"drugieimi\u0119", recipe::kGiven},
    {"familienname", recipe::kSurname},
    {"familyname", recipe::kSurname},
    {"firstandlastname", recipe::kFull},
    {"firstname", recipe::kGiven},
    {"fname", recipe::kGiven},
    {"forename", recipe::kGiven},
    {"fullname", recipe::kFull},
    {"givenname", recipe::kGiven},
    {"imie", recipe::kGiven},
    {"imieinazwisko", recipe::kFull},
    {"imienazwisko", recipe::kFull},
    {"imi\u0119", recipe::kGiven},
    {"imi\u0119inazwisko", recipe::kFull},
    {"imi\u0119nazwisko", recipe::kFull},
    {"lastname", recipe::kSurname},
    {"lname", recipe::kSurname},
    {"middlename", recipe::kGiven},
    {"nachname", recipe::kSurname},
    {"nameandsurname", recipe::kFull},
    {"nazwisko", recipe::kSurname},
    {"nazwiskoiimie", recipe::kFull},
    {"nazwiskoiimi\u0119", recipe::kFull},
    {"nazwiskoimie", recipe::kFull},
    {"nazwiskoimi\u0119", recipe::kFull},
    {"surname", recipe::kSurname},
    {"vorname", recipe::kGiven},
}};

static_assert(std::is_sorted(kNamedHeaders.begin(), kNamedHeaders.end(),
                             [](const Named& a, const Named& b) { return a.folded < b.folded; }));

// An empty list would pass every scheme, so byValues checks the size of the sample before it comes
// here.
bool acceptsAll(const provider::Scheme& scheme, const std::vector<std::string>& values) {
  // An unsupported form is not a valid one: the column must be proven, not merely not refuted.
  return std::all_of(values.begin(), values.end(),
                     [&](const std::string& value) { return scheme.Validate(value).Valid; });
}

// The one accepting scheme whose definition puts every other accepting scheme around it; null
// when none or several do.
const provider::Scheme* narrowestOf(const std::vector<const provider::Scheme*>& accepting) {
  const provider::Scheme* found = nullptr;
  for (const provider::Scheme* scheme : accepting) {
    // A scheme that does not declare what it lies within cannot be the narrowest, though it may
    // still be one of those around it.
    const auto* narrower = provider::As<provider::Narrower>(*scheme);
    if (narrower == nullptr) continue;
    const std::vector<std::string> within = narrower->Within();
    const bool inside = std::all_of(accepting.begin(), accepting.end(), [&](const auto* other) {
      return other == scheme || std::find(within.begin(), within.end(), other->ID()) != within.end();
    });
    if (!inside) continue;
    // Two accepting schemes that each claim to lie within the other leave no single narrowest one.
    if (found != nullptr) return nullptr;
    found = scheme;
  }
  return found;
}

// Why a column no scheme took whole is text: the one scheme that took most of its sampled
// values, with how many, or that none did. Counting a scheme stops once it can no longer have
// most of them, so a column of plain text costs about half its sample per scheme.
std::string mostlyAccepted(const dataset::Sample& sample, const std::vector<const provider::Scheme*>& classifiers,
                           const std::string& amount) {
  // With 20 values a scheme needs at least 11. The count stops at the tenth refusal, since 10 at
  // most could then be taken. Once a scheme has taken 15, the next one is dropped at its fifth
  // refusal.
  const std::size_t all = sample.Values.size();
  const provider::Scheme* best = nullptr;
  std::size_t most = all / 2;  // more than half, to be most of them
  for (const provider::Scheme* scheme : classifiers) {
    std::size_t taken = 0, refused = 0;
    for (const std::string& value : sample.Values) {
      if (scheme->Validate(value).Valid) {
        ++taken;
      } else if (++refused >= all - most) {
        break;
      }
    }
    // Strictly more is needed, so on equal counts the earlier scheme stays. A count cut short can
    // never pass this test.
    if (taken > most) {
      most = taken;
      best = scheme;
    }
  }
  if (best == nullptr) {
    return "not every one of " + amount + " of this column passes the check of any one numbering scheme, and "
           "none takes most of them, so the column is read as text";
  }
  // A scheme was found, so most now holds its own count and no longer the starting half.
  return shared::Decimal(static_cast<std::int64_t>(most)) + " of " + amount + " of this column pass the " +
         best->ID() + " check; the rest do not, so the column is read as text";
}

std::string_view namesWord(std::string_view part) {
  if (part == recipe::kGiven) return "given names";
  if (part == recipe::kSurname) return "surnames";
  return "full names";
}

}  // namespace

std::string AmountOf(const dataset::Sample& sample) {
  const auto sampled = static_cast<std::int64_t>(sample.Values.size());
  // When the sample holds every non-empty value the amount is given plainly; otherwise the text
  // says that only the first part of the column was looked at.
  if (sampled == sample.NonEmpty) return shared::Counted(sampled, "value");
  return "the first " + shared::Decimal(sampled) + " of " + shared::Counted(sample.NonEmpty, "value");
}

std::vector<const provider::Scheme*> Classifiers(
    const std::vector<const provider::Scheme*>& schemes) {
  std::vector<const provider::Scheme*> out;
  for (const provider::Scheme* scheme : schemes) {
    const std::vector<capability::Name> brings = scheme->Capabilities();
    if (std::find(brings.begin(), brings.end(), capability::Name(capability::kIdentifierCheckDigit)) !=
        brings.end())
      out.push_back(scheme);
  }
  // Ordering by ID makes the wording of the reasons and the winner of a tie in mostlyAccepted
  // independent of the order in which the schemes were passed in, as long as their IDs differ.
  std::stable_sort(out.begin(), out.end(),
                   [](const auto* a, const auto* b) { return a->ID() < b->ID(); });
  return out;
}

namespace {

// The classification by the values alone.
Classification byValues(const dataset::Sample& sample,
                 const std::vector<const provider::Scheme*>& classifiers) {
  // The column counts as text until a scheme is chosen. Each return leaves a Basis, and Scheme
  // stays empty unless the type becomes an identifier, which is what Classify tests.
  Classification out;
  out.Type = recipe::FieldType::kString;
  if (sample.NonEmpty == 0) {
    out.Basis = "the column holds no value at all, so nothing in it could confirm a numbering scheme";
    return out;
  }
  if (sample.Values.size() < kMinimumEvidence) {
    out.Basis = "it holds only " + shared::Counted(static_cast<std::int64_t>(sample.Values.size()), "value") +
                ", and recognising a numbering scheme takes at least " +
                shared::Decimal(static_cast<std::int64_t>(kMinimumEvidence)) +
                ", since a few values can pass a check digit by chance";
    return out;
  }
  std::vector<const provider::Scheme*> accepting;
  for (const provider::Scheme* scheme : classifiers)
    if (acceptsAll(*scheme, sample.Values)) accepting.push_back(scheme);
  // Kept in step with accepting, so ids[0] is the ID of the only scheme when there is just one.
  std::vector<std::string> ids;
  for (const provider::Scheme* scheme : accepting) ids.push_back(scheme->ID());

  const std::string amount = AmountOf(sample);
  if (accepting.empty()) {
    out.Basis = mostlyAccepted(sample, classifiers, amount);
    return out;
  }
  if (accepting.size() == 1) {
    out.Type = recipe::FieldType::kIdentifier;
    out.Scheme = ids[0];
    out.Basis = "every one of " + amount + " of this column was accepted by the " + ids[0] +
                " validator, and by no other scheme carrying a check digit";
    return out;
  }
  // Several schemes took every value. If scheme A declares that it lies within B and these two are
  // the only ones, A is chosen; if neither declares it, the column stays text.
  if (const provider::Scheme* narrowest = narrowestOf(accepting)) {
    const std::string id = narrowest->ID();
    std::vector<std::string> others;
    for (const std::string& other : ids)
      if (other != id) others.push_back(other);
    out.Type = recipe::FieldType::kIdentifier;
    out.Scheme = id;
    out.Basis = "every one of " + amount + " of this column was accepted by the " + id +
                " validator and by " + shared::Joined(others, " and by ") + ", and the definition of " +
                id + " puts every one of its values inside " + shared::Joined(others, " and ") +
                " as well, so the narrower " + id + " was chosen";
    return out;
  }
  out.Basis = amount + " of this column were accepted by " + shared::Joined(ids, " and by ") +
              " alike, so no scheme was chosen";
  return out;
}

}  // namespace

Classification Classify(std::string_view header, const dataset::Sample& sample,
                 const std::vector<const provider::Scheme*>& classifiers) {
  Classification out = byValues(sample, classifiers);
  out.Field = std::string(header);
  // A scheme proven by the values outweighs the header, so no name part is set for an identifier
  // column.
  if (!out.Scheme.empty()) return out;
  if (const std::optional<recipe::NamePart> part = NamedBy(header)) {
    out.NamePart = *part;
    // This continues the sentence byValues wrote, so the reasons there must not end with a full
    // stop.
    out.Basis += ", and its header is one this build reads as naming ";
    out.Basis += namesWord(*part);
  }
  return out;
}

std::string Fold(std::string_view header) {
  icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(
      icu::StringPiece(header.data(), static_cast<int32_t>(header.size())));
  unicode.toLower(icu::Locale::getRoot());
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
  if (U_SUCCESS(status)) {
    icu::UnicodeString composed = nfc->normalize(unicode, status);
    if (U_SUCCESS(status)) unicode = std::move(composed);
  }
  std::string lowered;
  unicode.toUTF8String(lowered);

  std::string out;
  out.reserve(lowered.size());
  for (std::size_t at = 0; at < lowered.size();) {
    const std::size_t width = shared::DecodeAt(lowered, at).width;
    const std::string_view one(lowered.data() + at, width);
    at += width;
    // Dropping blanks and these separators makes First_Name, first-name and FIRST NAME all fold to
    // firstname.
    if (shared::Blank(one)) continue;
    if (width == 1 && std::string_view("_-.,/").find(one[0]) != std::string_view::npos) continue;
    out += one;
  }
  return out;
}

std::optional<recipe::NamePart> NamedBy(std::string_view header) {
  const std::string folded = Fold(header);
  const auto* found = std::lower_bound(
      kNamedHeaders.begin(), kNamedHeaders.end(), folded,
      [](const Named& entry, const std::string& key) { return entry.folded < key; });
  // The search gives the first entry not below the key, which need not be equal to it. Only a
  // whole header matches: customer first name folds to customerfirstname and finds nothing, and
  // neither does an empty header.
  if (found == kNamedHeaders.end() || found->folded != folded) return std::nullopt;
  return recipe::NamePart(found->part);
}

}  // namespace rvane::infer
