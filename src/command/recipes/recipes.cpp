#include "command/recipes/recipes.h"

#include <cstddef>

#include "adapter/boundedfile/boundedfile.h"
#include "adapter/recipeyaml/decode.h"
#include "cli/wording.h"
#include "shared/prose.h"
#include "shared/text.h"

namespace rvane::command::recipes {

namespace {

// A recipe may begin with a UTF-8 byte order mark that the reader drops before it measures the
// size, so the read takes room for the mark too: a file just too large, with a mark, still
// reaches the reader too large rather than cut down to a size it would accept.
constexpr std::size_t kRecipeMark = 3;
constexpr std::size_t kReadAtMost = recipeyaml::kMaxSize + kRecipeMark + 1;

}  // namespace

fault::Result<std::string> ReadRecipe(const std::string& path, store::Reader& reader) {
  return boundedfile::ReadHead(path, kReadAtMost, reader);
}

RecipeBytes ReadRecipeOrSay(cli::Streams& out, const std::string& path, store::Reader& reader) {
  auto bytes = ReadRecipe(path, reader);
  if (bytes.ok()) return {std::move(bytes).value(), cli::kCodeOK};
  if (fault::Carries(bytes.error(), boundedfile::kErrDirectory)) {
    out.report("cannot read the recipe at " + path, "that path is a directory and a recipe is a single file",
               "a path to one recipe file",
               "name the recipe inside that directory, such as rvane validate recipes/customer.yaml");
    return {std::nullopt, cli::kCodeIO};
  }
  if (fault::Carries(bytes.error(), boundedfile::kErrDevice)) {
    out.report("cannot read the recipe at " + path,
               "that path is a device, which gives no document or never ends, and a recipe is a single file",
               "a path to one recipe file", "name the recipe file, such as rvane validate recipes/customer.yaml");
    return {std::nullopt, cli::kCodeIO};
  }
  return {std::nullopt, cli::Fail(out, fault::Error::Wrap(fault::Kind::kIO, bytes.error(), "cannot read " + path))};
}

void WriteUnchecked(cli::Streams& out, const std::vector<recipe::Unchecked>& notes) {
  if (notes.empty()) return;
  out.warn(cli::UncheckedHeadline(static_cast<std::int64_t>(notes.size()), out.level == cli::Verbosity::kLevelQuiet));
  for (const recipe::Unchecked& n : notes) out.detail(n.Where + ": " + n.What + " - " + n.Reason);
}

std::string ProblemLine(const recipe::Problem& p) {
  if (p.Where.empty()) return p.What;
  std::string line = p.Where;
  if (p.Line != 0) line += " (line " + shared::Decimal(p.Line) + ")";
  return line + ": " + p.What;
}

void WriteProblems(cli::Streams& out, const std::vector<recipe::Problem>& problems) {
  for (const recipe::Problem& p : problems) out.report(ProblemLine(p), "", p.Allowed, p.Hint);
}

namespace {

// The line of the key, or of the nearest key that holds it, for a path under one of the
// sections; for another, of the key itself.
const std::int64_t* placed(std::string_view key, const std::map<std::string, std::int64_t, std::less<>>& lines) {
  if (!key.starts_with("entities.") && !key.starts_with("output.") && !key.starts_with("policy.")) {
    const auto found = lines.find(key);
    return found == lines.end() ? nullptr : &found->second;
  }
  while (!key.empty()) {
    if (const auto found = lines.find(key); found != lines.end()) return &found->second;
    const std::size_t cut = key.find_last_of(".[");
    if (cut == std::string_view::npos) break;
    key = key.substr(0, cut);
  }
  return nullptr;
}

// The line of the key a refusal of the planner is about: its message, when that is a key path
// of the recipe and the refusal wraps the reason.
const std::int64_t* lineOfKey(const fault::Error& refusal,
                              const std::map<std::string, std::int64_t, std::less<>>& lines) {
  if (!refusal.IsFault() || refusal.Unwrap() == nullptr) return nullptr;
  return placed(refusal.Message(), lines);
}

}  // namespace

std::int64_t LineOf(std::string_view key, const std::map<std::string, std::int64_t, std::less<>>& lines) {
  const std::int64_t* line = placed(key, lines);
  return line == nullptr ? 0 : *line;
}

void WriteWarnings(json::Writer& doc, const std::vector<rvane::generate::Note>& notes,
                   const std::map<std::string, std::int64_t, std::less<>>& lines) {
  doc.Key("warnings");
  doc.BeginArray();
  for (const rvane::generate::Note& n : notes) {
    doc.BeginObject();
    doc.Member("where", n.Where);
    doc.Member("what", n.What);
    if (const std::int64_t line = LineOf(n.Where, lines); line != 0) {
      doc.Key("line");
      doc.Int(line);
    }
    doc.EndObject();
  }
  doc.EndArray();
}

recipe::Problem ProblemOf(const fault::Error& refusal, const std::map<std::string, std::int64_t, std::less<>>& lines) {
  const fault::Error* first = fault::FirstFault(&refusal);
  const std::string allowed = first == nullptr ? std::string() : first->Allowed();
  if (const std::int64_t* line = lineOfKey(refusal, lines)) {
    return {refusal.Message(), refusal.Unwrap()->Text(), allowed, fault::InsteadOf(refusal), *line};
  }
  return {"", refusal.Text(), allowed, fault::InsteadOf(refusal), 0};
}

fault::Error AtItsLine(const fault::Error& refusal, const std::map<std::string, std::int64_t, std::less<>>& lines) {
  const std::int64_t* line = lineOfKey(refusal, lines);
  if (line == nullptr) return refusal;
  const fault::Error* first = fault::FirstFault(&refusal);
  return fault::Error::Wrap(refusal.kind(), *refusal.Unwrap(),
                            refusal.Message() + " (line " + shared::Decimal(*line) + ")")
      .Because(first->Why())
      .Allowing(first->Allowed())
      .DoInstead(fault::InsteadOf(refusal));
}

std::string ImpliedLine(const rvane::generate::Implied& implied) {
  return implied.Entity + ": " + implied.Rule.Field + " follows " + shared::Listed(implied.Rule.With) +
         ", though no rule says so";
}

}  // namespace rvane::command::recipes
