#include "domain/manifest/defect.h"

#include <string_view>

#include "domain/provider/show.h"
#include "shared/text.h"

namespace rvane::manifest {

namespace {

// Layers whose damage sits outside a single value, with rules of their own.
constexpr std::string_view bytesLayer = "L0";
constexpr std::string_view containerLayer = "L1";
constexpr std::string_view setLayer = "L5";

std::string about(const Defect& d, std::string_view what) {
  std::string out;
  out.reserve(d.ID.size() + 2 + what.size());
  out.append(d.ID).append(": ").append(what);
  return out;
}

void vocabulary(const Defect& d, std::vector<std::string>& out) {
  if (shared::Blank(d.Mutator))
    out.push_back(about(d, "no mutator identifier, so nothing says what was done"));
  if (!catalog::KnownLayer(d.Layer))
    out.push_back(about(d, "layer " + provider::Show(d.Layer) + " is not one this build knows"));
  if (!catalog::KnownExpectation(d.Expectation))
    out.push_back(about(d, "expectation " + provider::Show(d.Expectation) +
                               " is not one of rejection, acceptance or warning"));
  if (!catalog::KnownConfidence(d.Confidence))
    out.push_back(
        about(d, "confidence " + provider::Show(d.Confidence) + " is neither hard nor soft"));
  if (shared::Blank(d.Rationale))
    out.push_back(
        about(d, "no rationale, and the entry exists to be read by somebody who was not here"));
}

void outcome(const Defect& d, std::vector<std::string>& out) {
  if (d.Applied) {
    if (!shared::Blank(d.FailureReason))
      out.push_back(
          about(d, "applied and carrying a failure reason, so the entry says both things at once"));
    else if (!d.FailureKind.Empty())
      out.push_back(
          about(d, "applied and carrying a failure kind, so the entry says both things at once"));
    return;
  }
  if (shared::Blank(d.FailureReason))
    out.push_back(about(
        d, "not applied and no reason given, which is the silence this format exists to prevent"));
  if (d.FailureKind.Empty())
    out.push_back(about(
        d, "not applied and no failure kind given, so nothing but the prose says what happened"));
  else if (!d.FailureKind.Known())
    out.push_back(about(
        d, provider::Show(d.FailureKind.Text()) + " is not a failure kind this format defines"));
  if (d.HasValueBefore || d.HasValueAfter)
    out.push_back(
        about(d, "not applied and carrying values, so it describes a change nobody made"));
}

void place(const Defect& d, std::vector<std::string>& out) {
  const Location& at = d.Location;
  if (d.Layer == bytesLayer) return;
  if (d.Layer == containerLayer) {
    if (at.Row <= 0 && at.Path.empty())
      out.push_back(about(d, "a container defect names neither a row nor a path"));
    return;
  }
  if (d.Layer == setLayer) {
    if (at.Empty()) out.push_back(about(d, "a set integrity defect names no place at all"));
    if (at.Related.empty())
      out.push_back(about(d,
                          "a set integrity defect spans more than one record, and naming one of "
                          "them is useless to whoever has to look"));
    return;
  }
  const bool cell = !at.Entity.empty() && at.Row > 0 && !at.Field.empty();
  if (at.Path.empty() && !cell)
    out.push_back(about(d, "a defect in a value needs an entity, a row and a field, or a path"));
}

bool standsIn(const Location& at) { return !at.Entity.empty() || at.Row > 0; }

}  // namespace

std::vector<std::string> Defect::Problems() const {
  std::vector<std::string> out;
  vocabulary(*this, out);
  outcome(*this, out);
  place(*this, out);
  return out;
}

std::vector<std::string> Defect::NameEntities() const {
  std::vector<std::string> names;
  if (standsIn(Location)) names.push_back(Location.Entity);
  for (const manifest::Location& related : Location.Related)
    if (standsIn(related)) names.push_back(related.Entity);
  return names;
}

}  // namespace rvane::manifest
