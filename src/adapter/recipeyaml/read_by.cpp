// ReadBy: what the value generators say of each field's settings, in place of the notes that
// said nobody had asked them yet.

#include <map>
#include <optional>

#include "adapter/recipeyaml/reader.h"
#include "shared/prose.h"

namespace rvane::recipeyaml {

namespace {

// Why the setting is not read, and the key of every field or the generator's setting its name
// most likely misspells; without one, every key a misspelling may have meant.
std::string notTaken(std::string_view setting, std::string_view generator, const std::vector<std::string>& taken) {
  std::vector<std::string> known(kFieldKeys.begin(), kFieldKeys.end());
  known.insert(known.end(), taken.begin(), taken.end());
  const std::optional<std::string> meant = shared::Meant(setting, known);
  const std::string ending = meant ? ". Did you mean " + *meant + "?"
                                   : ". A misspelling of " + shared::Joined(kFieldKeys) + " also lands here";
  if (generator.empty()) return "a field without a generator takes no settings" + ending;
  if (taken.empty()) return std::string(generator) + " takes no settings" + ending;
  return std::string(generator) + " takes only " + shared::Joined(taken) + ending;
}

}  // namespace

Decoding Decoding::ReadBy(const Settings& settings) const {
  Decoding out;
  out.Recipe = Recipe;
  out.Lines = Lines;
  out.Problems = Problems;
  std::map<std::string, std::string, std::less<>> reasons;
  for (const recipe::Entity& entity : Recipe.Entities) {
    for (const recipe::Field& field : entity.Fields) {
      if (field.Parameters.empty()) continue;
      const std::vector<std::string> taken =
          field.Generator.empty() ? std::vector<std::string>{} : settings.SettingsOf(field.Generator);
      for (const recipe::Parameter& p : field.Parameters) {
        const std::string path = shared::Shorten("entities." + entity.Name + ".fields." + field.Name + "." + p.Name);
        bool takes = false;
        for (const std::string& t : taken) takes = takes || t == p.Name;
        if (!takes) {
          reasons[path] = notTaken(p.Name, field.Generator, taken);
          continue;
        }
        reasons[path] = "";
        fault::Status checked = settings.CheckSetting(field.Generator, p.Name, p.Value);
        if (!checked.ok()) {
          const auto line = Lines.find(path);
          out.Problems.push_back(recipe::Problem{path, shared::Shorten(checked.error().Text()), "",
                                                 shared::Shorten(fault::InsteadOf(checked.error())),
                                                 line == Lines.end() ? 0 : line->second});
        }
      }
    }
  }
  for (const recipe::Unchecked& note : Unchecked) {
    const auto found = reasons.find(note.Where);
    if (found == reasons.end()) {
      out.Unchecked.push_back(note);
    } else if (!found->second.empty()) {
      out.Unchecked.push_back(recipe::Unchecked{note.Where, note.What, shared::Shorten(found->second)});
    }
  }
  recipe::SortProblems(out.Problems);
  out.Recipe.Unchecked = out.Unchecked;
  return out;
}

}  // namespace rvane::recipeyaml
