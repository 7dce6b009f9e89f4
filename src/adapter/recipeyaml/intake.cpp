// The frame of the recipe reader: refusals before parsing, the parse and the translation of the
// parser's words, one document per file, plain decimal numbers, the key-path line map, and the
// order and defaults of the result.

#include <re2/re2.h>

#include <algorithm>
#include <cstdio>
#include <set>

#include "adapter/recipeyaml/reader.h"
#include "adapter/recipeyaml/syntax.h"
#include "adapter/yaml/tokens.h"
#include "shared/utf8.h"

namespace rvane::recipeyaml {

namespace {

constexpr std::string_view kMark = "\xEF\xBB\xBF";
constexpr std::string_view kFarFetched =
    "nothing written by hand nests anywhere near this deep, so check that the file is a recipe and not something else";

std::string d(std::int64_t n) { return std::to_string(n); }

void nestingProblem(Reader& r, std::int64_t depth) {
  r.reportOn("", 0, "the recipe nests brackets " + d(depth) + " deep and this build reads at most " + d(kMaxNestingDepth),
             "nesting up to " + d(kMaxNestingDepth) + " deep, counting square brackets and braces together", kFarFetched);
}

enum class encoded { kFine, kNotUtf8, kNotYaml };

// One pass over the bytes: strict UTF-8, and only characters a YAML stream may hold. libfyaml
// stops reading at a NUL and drops other control characters without a word, which would lose
// the rest of a line or of the file, so such a character is refused here. where is its offset.
encoded encodingOf(std::string_view text, std::size_t& where) {
  for (std::size_t at = 0; at < text.size();) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte < 0x80) {
      if ((byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r') || byte == 0x7F) {
        where = at;
        return encoded::kNotYaml;
      }
      ++at;
      continue;
    }
    const shared::Decoded decoded = shared::DecodeAt(text, at);
    const char32_t c = decoded.rune;
    if (c == shared::kInvalidRune) return encoded::kNotUtf8;
    // The ranges let in NEL (U+0085) and leave out the other C1 controls, the surrogates, U+FFFE
    // and U+FFFF. The bytes C2 80, for example, decode to U+0080, which lies in none of them.
    const bool allowed = c == 0x85 || (c >= 0xA0 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) || c >= 0x10000;
    if (!allowed) {
      where = at;
      return encoded::kNotYaml;
    }
    at += decoded.width;
  }
  return encoded::kFine;
}

// A cheap count over raw bytes that keeps deep nesting away from the parser. Brackets in quotes
// and comments count too, and closing ones in a comment can make the result too low, so Decode
// measures again after the parse. Square brackets and braces share one counter and are not paired
// by kind.
std::int64_t deepestBrackets(std::string_view text) {
  std::int64_t depth = 0;
  std::int64_t deepest = 0;
  for (char c : text) {
    if (c == '[' || c == '{') {
      deepest = std::max(deepest, ++depth);
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return deepest;
}

// Each dash followed by a blank may open one more list on the same line, so - - - v gives 3.
// Anything else, a line end included, starts the count again, so an ordinary list stays at 1
// however long it is.
std::int64_t deepestBlockSequence(std::string_view text) {
  std::int64_t run = 0;
  std::int64_t longest = 0;
  for (std::size_t at = 0; at < text.size();) {
    if (text[at] == '-' && at + 1 < text.size() && (text[at + 1] == ' ' || text[at + 1] == '\t')) {
      ++at;
      while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
      longest = std::max(longest, ++run);
    } else {
      ++at;
      run = 0;
    }
  }
  return longest;
}

// The refusals made before the parser sees the text; true when one was made.
bool refusedBeforeParsing(Reader& r, std::string_view text) {
  if (text.size() > kMaxSize) {
    r.reportOn("", 0, "the recipe is larger than the " + d(kMaxSize / 1024) + " kB this build reads at most",
               "a recipe up to " + d(kMaxSize / 1024) + " kB",
               "split it into several recipes, or check that the file is a recipe and not something else");
    return true;
  }
  // The order matters: the UTF-32 little endian mark begins with the two bytes of the UTF-16 one
  // and would be taken for it if tried later. The lengths are spelled out because two of the marks
  // hold NUL bytes, at which a view made from a plain literal would end.
  static constexpr std::pair<std::string_view, std::string_view> kMarks[] = {
      {std::string_view("\xFF\xFE\x00\x00", 4), "UTF-32 little endian"},
      {std::string_view("\x00\x00\xFE\xFF", 4), "UTF-32 big endian"},
      {std::string_view("\xFF\xFE", 2), "UTF-16 little endian"},
      {std::string_view("\xFE\xFF", 2), "UTF-16 big endian"},
  };
  for (const auto& [mark, encoding] : kMarks) {
    if (text.starts_with(mark)) {
      r.reportOn("", 0, "the recipe is saved as " + std::string(encoding) + " and this build reads UTF-8",
                 "UTF-8, with or without a byte order mark",
                 "save the file again as UTF-8. In the Notepad save dialog that is the entry named UTF-8, not the ones "
                 "named Unicode");
      return true;
    }
  }
  std::size_t where = 0;
  switch (encodingOf(text, where)) {
    case encoded::kNotUtf8:
      r.reportOn("", 0, "the recipe is not valid UTF-8, so it was saved in some other encoding",
                 "UTF-8, with or without a byte order mark",
                 "save the file again as UTF-8. A Polish Windows writes Windows-1250 when the save dialog says ANSI");
      return true;
    case encoded::kNotYaml: {
      const shared::Decoded c = shared::DecodeAt(text, where);
      char code[16];
      std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c.rune));
      const auto line = 1 + std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(where), '\n');
      r.reportOn("", line, "line " + d(line) + " holds the control character " + code + ", which a YAML file cannot hold",
                 "text, tabs and line ends",
                 "remove the character, and check that the file is a recipe and not something else");
      return true;
    }
    case encoded::kFine:
      break;
  }
  if (const std::int64_t depth = deepestBrackets(text); depth > kMaxNestingDepth) {
    nestingProblem(r, depth);
    return true;
  }
  if (const std::int64_t run = deepestBlockSequence(text); run > kMaxNestingDepth) {
    r.reportOn("", 0,
               "the recipe opens " + d(run) + " lists with dashes along one line and this build reads at most " +
                   d(kMaxNestingDepth),
               "up to " + d(kMaxNestingDepth) + " dashes opening a list along one line", kFarFetched);
    return true;
  }
  return false;
}

// The flow nesting of the tokens: brackets inside quoted values and comments do not count.
bool refusedByTokens(Reader& r, std::string_view text) {
  // The result of the scan is dropped, since this runs only on a text that the parser has already
  // refused; what counts is how deep the tokens went.
  std::int64_t depth = 0;
  std::int64_t deepest = 0;
  (void)yaml::Scan(text, [&](const yaml::Token& t) {
    if (t.kind == yaml::TokenKind::kFlowSequenceStart || t.kind == yaml::TokenKind::kFlowMappingStart) {
      deepest = std::max(deepest, ++depth);
    } else if ((t.kind == yaml::TokenKind::kFlowSequenceEnd || t.kind == yaml::TokenKind::kFlowMappingEnd) && depth > 0) {
      --depth;
    }
    return true;
  });
  if (deepest <= kMaxNestingDepth) return false;
  nestingProblem(r, deepest);
  return true;
}

// The deepest nesting of flow collections among the nodes (aliases not expanded, as tokens).
std::int64_t deepestFlow(const yaml::Stream& s) {
  // A parent is stored ahead of its children, so its depth is known when they are reached and one
  // pass is enough. A block collection takes over the depth above it unchanged: in k: [[]] the
  // mapping has 0 and the two sequences 1 and 2.
  std::vector<std::uint32_t> depth(s.Size(), 0);
  std::int64_t deepest = 0;
  for (std::uint32_t i = 0; i < s.Size(); ++i) {
    const yaml::Node& n = s.At(i);
    const std::uint32_t above = n.parent == yaml::kNone ? 0 : depth[n.parent];
    depth[i] = above + (n.flow ? 1 : 0);
    deepest = std::max<std::int64_t>(deepest, depth[i]);
  }
  return deepest;
}

// Notes the line of each key and list element under its path, such as parents[0]. An alias is
// followed, so its content is listed under the alias's path too, with the lines where that content
// was written. The recursion is bounded, because Decode calls this only on a text that yaml::Parse
// accepted under kMaxRealDepth.
void linesIn(const yaml::Stream& s, std::uint32_t node, const std::string& path, LineMap& lines,
             std::set<std::string, std::less<>>& ambiguous) {
  const auto record = [&](const std::string& at, std::int64_t line) {
    auto [it, fresh] = lines.emplace(at, line);
    // A path met again, in a second document or through a key with a dot in it, is marked rather
    // than dropped here; Decode removes the marked ones at the end.
    if (!fresh) {
      it->second = line;
      ambiguous.insert(at);
    }
  };
  const std::uint32_t n = s.Resolved(node);
  const yaml::Node& here = s.At(n);
  if (here.kind == yaml::NodeKind::kMapping) {
    for (std::uint32_t k = here.first; k != yaml::kNone;) {
      const std::uint32_t v = s.At(k).next;
      const std::uint32_t key = s.Resolved(k);
      // A key that is itself a list or mapping has no text for a path, so it and all under it get
      // no lines.
      if (s.At(key).kind == yaml::NodeKind::kScalar) {
        std::string at = path;
        if (!at.empty()) at += '.';
        at += s.Value(key);
        record(at, s.At(k).line);
        if (v != yaml::kNone) linesIn(s, v, at, lines, ambiguous);
      }
      if (v == yaml::kNone) break;
      k = s.At(v).next;
    }
  } else if (here.kind == yaml::NodeKind::kSequence) {
    std::size_t index = 0;
    for (std::uint32_t e = here.first; e != yaml::kNone; e = s.At(e).next) {
      const std::string at = path + "[" + std::to_string(index++) + "]";
      record(at, s.At(e).line);
      linesIn(s, e, at, lines, ambiguous);
    }
  }
}

// Tells a document with nothing in it, such as the one after a trailing ---, from one with a
// value. A written ~ has length 1 and a quoted "" is not plain, so both count as a body.
bool emptyBody(const yaml::Stream& s, std::uint32_t root) {
  if (root == yaml::kNone) return true;
  const yaml::Node& n = s.At(root);
  return n.kind == yaml::NodeKind::kScalar && n.plain && n.writtenLength == 0;
}

// Every whole number written other than in plain decimal; true when any was.
bool refuseCleverNumberSpellings(Reader& r, const yaml::Stream& s, std::uint32_t root) {
  // 0, -1 and +5 match; 007, 1_000 and 0x10 do not, because of a leading zero, a separator and a
  // prefix.
  static const RE2 kPlainDecimal("^[+-]?(0|[1-9][0-9]*)$");
  bool any = false;
  // Nodes are stored in document order, and the body of a document is a contiguous run.
  std::uint32_t end = root + 1;
  while (end < s.Size() && s.At(end).parent != yaml::kNone) ++end;
  // Keys are nodes as well, so a key written 010 is refused like a value. The loop goes on after a
  // find, so that all such spellings are told together.
  for (std::uint32_t i = root; i < end; ++i) {
    const yaml::Node& n = s.At(i);
    if (n.kind != yaml::NodeKind::kScalar) continue;
    const yaml::ScalarKind kind = s.Typed(i).kind;
    if (kind != yaml::ScalarKind::kInt && kind != yaml::ScalarKind::kUint) continue;
    std::string_view written = s.Written(i);
    const std::size_t b = written.find_first_not_of(" \t\r\n");
    written = b == std::string_view::npos ? std::string_view() : written.substr(b, written.find_last_not_of(" \t\r\n") - b + 1);
    if (RE2::FullMatch(re2::StringPiece(written.data(), written.size()), kPlainDecimal)) continue;
    std::string where = s.Path(i);
    where.erase(0, 1);
    // Path puts one character for the root in front, and a dot when a key follows; with both cut,
    // the path has the form that linesIn uses, such as entities.e.count.
    if (!where.empty() && where[0] == '.') where.erase(0, 1);
    r.report(where,
             "the number written as " + std::string(written) + " is read as " + yaml::NumberForm(s.Typed(i)) +
                 ", because YAML types a bare scalar by its own rules rather than by how it looks",
             {}, "write it in plain decimal digits, for example " + Suggestion(written));
    any = true;
  }
  return any;
}

// Each way out of Decode passes here, so a refused file comes back sorted and with a seed and
// locale just like one that was read.
Decoding finish(Reader& r, recipe::Recipe recipe) {
  recipe::SortProblems(r.problems);
  // A problem told at a key stands at the key's line, whichever check found it, so that every
  // command that prints it says the same.
  for (recipe::Problem& p : r.problems) {
    if (p.Line != 0 || p.Where.empty()) continue;
    if (const auto found = r.lines.find(p.Where); found != r.lines.end()) p.Line = found->second;
  }
  std::stable_sort(r.unchecked.begin(), r.unchecked.end(), [](const recipe::Unchecked& a, const recipe::Unchecked& b) {
    if (a.Where != b.Where) return a.Where < b.Where;
    return a.What < b.What;
  });
  // This comes after the reader has had its say, so a seed written as "" is still told as a
  // problem although the recipe ends up with the default.
  if (recipe.Seed.empty()) recipe.Seed = std::string(recipe::kDefaultSeed);
  if (recipe.Locale.empty()) recipe.Locale = std::string(recipe::kDefaultLocale);
  // Copied after the sort and before the move below, which would leave nothing to copy.
  recipe.Unchecked = r.unchecked;
  Decoding out;
  out.Recipe = std::move(recipe);
  out.Problems = std::move(r.problems);
  out.Unchecked = std::move(r.unchecked);
  out.Lines = std::move(r.lines);
  return out;
}

}  // namespace

// The refusals run from the cheapest to those that need the parsed nodes, and each ends the read,
// so a file with a fault in its frame is not also judged key by key.
Decoding Decode(std::string_view data) {
  Reader r;
  if (data.starts_with(kMark)) data.remove_prefix(kMark.size());
  if (refusedBeforeParsing(r, data)) return finish(r, {});

  // The two alias limits add up: 1000 nodes written may expand to about 4 * 1000 + 10000 = 14000.
  yaml::Limits limits;
  limits.Deepest = static_cast<std::uint32_t>(kMaxRealDepth);
  limits.Growth = kAliasGrowth;
  limits.Slack = kAliasSlack;
  const yaml::Parsed parsed = yaml::Parse(data, limits);
  // The flow nesting of the tokens is checked before any parse problem is told. A text that
  // parses has one flow collection node per opening token, so its nodes answer without a second
  // pass; only a text that does not parse is scanned for its tokens.
  if (parsed.trouble && refusedByTokens(r, data)) return finish(r, {});
  if (!parsed.trouble) {
    if (const std::int64_t deepest = deepestFlow(parsed.stream); deepest > kMaxNestingDepth) {
      nestingProblem(r, deepest);
      return finish(r, {});
    }
  }
  if (parsed.trouble) {
    switch (parsed.trouble->kind) {
      case yaml::Trouble::Kind::kTooDeep:
        r.reportOn("", parsed.trouble->line,
                   "the recipe nests lists and mappings deeper than the " + d(kMaxRealDepth) + " levels this build reads",
                   "nesting up to " + d(kMaxRealDepth) + " deep, counting every list and mapping, with or without brackets",
                   kFarFetched);
        break;
      case yaml::Trouble::Kind::kTooLarge:
        r.reportOn("", parsed.trouble->line,
                   "the recipe's aliases would expand it to more than " + d(kAliasGrowth) +
                       " times the values it writes out",
                   "aliases that repeat a part of the recipe a few times",
                   "write the repeated parts out, or check that the file is a recipe and not something else");
        break;
      case yaml::Trouble::Kind::kAliasCycle:
      case yaml::Trouble::Kind::kSyntax:
        ReportSyntax(r, parsed.trouble->Text(), data);
        break;
    }
    return finish(r, {});
  }
  const yaml::Stream& s = parsed.stream;

  std::set<std::string, std::less<>> ambiguous;
  // Done before the documents are counted, so a file refused for holding two recipes still returns
  // its lines.
  for (std::uint32_t root : s.Documents()) {
    if (root != yaml::kNone) linesIn(s, root, "", r.lines, ambiguous);
  }
  // Removing a path on its second sight would let a third one enter it as new, so the removal
  // waits until all documents are walked.
  for (const std::string& path : ambiguous) r.lines.erase(path);

  // Empty documents do not count, so a trailing --- does no harm. body ends as the last filled
  // root and is used only when there is exactly one.
  std::int64_t bodies = 0;
  std::uint32_t body = yaml::kNone;
  for (std::uint32_t root : s.Documents()) {
    if (emptyBody(s, root)) continue;
    ++bodies;
    body = root;
  }
  if (bodies > 1) {
    r.report("", "the file holds " + d(bodies) + " recipes and this build reads one", "one recipe per file",
             "split them into separate files, or remove the --- separator between them");
    return finish(r, {});
  }
  if (bodies == 0) {
    r.report("", "the recipe is empty", {}, "a recipe needs at least a version and one entity");
    return finish(r, {});
  }
  if (refuseCleverNumberSpellings(r, s, body)) return finish(r, {});
  if (const auto& trouble = s.ConversionTrouble()) {
    ReportSyntax(r, trouble->Text(), data);
    return finish(r, {});
  }
  const Value top(&s, body);
  // A lone ~ passes emptyBody as a body and is caught here, with the same words as an empty file.
  if (top.null()) {
    r.report("", "the recipe is empty", {}, "a recipe needs at least a version and one entity");
    return finish(r, {});
  }
  if (top.is() != Value::kind::kMapping) {
    r.report("", "the recipe has to be a mapping of keys", {}, "start the file with a line such as version: \"0.1\"");
    return finish(r, {});
  }
  recipe::Recipe recipe = r.recipe(top);
  return finish(r, std::move(recipe));
}

}  // namespace rvane::recipeyaml
