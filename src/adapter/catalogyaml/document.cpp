#include "adapter/catalogyaml/document.h"

#include <libfyaml.h>

#include <charconv>
#include <cstdio>
#include <limits>
#include <memory>

#include "domain/provider/show.h"
#include "fault/utf8.h"

namespace rvane::catalogyaml {

std::string_view kindWords(anyValue::Kind kind) {
  switch (kind) {
    case anyValue::Kind::Null:
      return "null";
    case anyValue::Kind::Text:
      return "text";
    case anyValue::Kind::Whole:
      return "a whole number";
    case anyValue::Kind::Decimal:
      return "a decimal number";
    case anyValue::Kind::Boolean:
      return "a boolean";
    case anyValue::Kind::Mapping:
      return "a mapping";
    case anyValue::Kind::List:
      return "a list";
  }
  return "a value";
}

namespace {

using Kind = anyValue::Kind;

// Where a value stands, for the error that refuses it.
struct place {
  std::string path;  // such as "mutators[3].reversible", positions from 1; empty for the root
  int line = 0;      // from 1; 0 when unknown
  int column = 0;    // from 1
};

std::string position(int line, int column) {
  if (line <= 0) return {};
  return "line " + std::to_string(line) + ", column " + std::to_string(column) + ": ";
}

std::string label(const place& where) { return where.path.empty() ? "the document" : where.path; }

std::string_view scalarText(fy_node* node) {
  std::size_t length = 0;
  const char* text = fy_node_get_scalar(node, &length);
  if (text == nullptr) return {};
  return {text, length};
}

// The first line and column found at or inside the node: collections carry no mark of their
// own, so their first key or item stands in. The walk is bounded; a mark is only a help.
void markAt(fy_node* node, place& where) {
  for (int depth = 0; node != nullptr && depth < 8; ++depth) {
    if (fy_node_is_scalar(node)) {
      fy_token* token = fy_node_get_scalar_token(node);
      const fy_mark* mark = token != nullptr ? fy_token_start_mark(token) : nullptr;
      if (mark != nullptr) {
        where.line = mark->line + 1;
        where.column = mark->column + 1;
      }
      return;
    }
    void* iterator = nullptr;
    if (fy_node_is_mapping(node)) {
      fy_node_pair* pair = fy_node_mapping_iterate(node, &iterator);
      node = pair != nullptr ? fy_node_pair_key(pair) : nullptr;
    } else {
      node = fy_node_sequence_iterate(node, &iterator);
    }
  }
}

bool allOf(std::string_view text, bool (*accepts)(char)) {
  if (text.empty()) return false;
  for (char c : text) {
    if (!accepts(c)) return false;
  }
  return true;
}
bool decimalDigit(char c) { return c >= '0' && c <= '9'; }
bool octalDigit(char c) { return c >= '0' && c <= '7'; }
bool hexDigit(char c) { return decimalDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

std::string_view withoutSign(std::string_view text) {
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) text.remove_prefix(1);
  return text;
}

// [-+]? ( "." [0-9]+ | [0-9]+ ( "." [0-9]* )? ) ( [eE] [-+]? [0-9]+ )?
bool decimalShape(std::string_view text) {
  text = withoutSign(text);
  std::size_t at = 0;
  std::size_t whole = 0;
  while (at < text.size() && decimalDigit(text[at])) ++at, ++whole;
  std::size_t fraction = 0;
  if (at < text.size() && text[at] == '.') {
    ++at;
    while (at < text.size() && decimalDigit(text[at])) ++at, ++fraction;
  }
  if (whole == 0 && fraction == 0) return false;
  if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
    ++at;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
    return allOf(text.substr(at), decimalDigit);
  }
  return at == text.size();
}

enum class resolved { fits, tooLarge };

// Types a plain scalar as the YAML 1.2 core schema does.
resolved resolvePlain(std::string_view text, anyValue& out) {
  if (text.empty() || text == "~" || text == "null" || text == "Null" || text == "NULL") {
    out = {Kind::Null, catalog::Null{}};
    return resolved::fits;
  }
  if (text == "true" || text == "True" || text == "TRUE" || text == "false" || text == "False" ||
      text == "FALSE") {
    out = {Kind::Boolean, text[0] == 't' || text[0] == 'T'};
    return resolved::fits;
  }

  int base = 0;
  std::string_view digits;
  if (allOf(withoutSign(text), decimalDigit)) {
    base = 10;
    digits = text;
  } else if (text.size() > 2 && text.starts_with("0o") && allOf(text.substr(2), octalDigit)) {
    base = 8;
    digits = text.substr(2);
  } else if (text.size() > 2 && text.starts_with("0x") && allOf(text.substr(2), hexDigit)) {
    base = 16;
    digits = text.substr(2);
  }
  if (base != 0) {
    if (digits[0] == '+') digits.remove_prefix(1);  // from_chars takes a minus sign only
    std::int64_t value = 0;
    const auto [end, fault] = std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
    if (fault != std::errc{} || end != digits.data() + digits.size()) return resolved::tooLarge;
    out = {Kind::Whole, value};
    return resolved::fits;
  }

  if (decimalShape(text)) {
    std::string_view number = text[0] == '+' ? text.substr(1) : text;
    double value = 0;
    const auto [end, fault] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (fault != std::errc{} || end != number.data() + number.size()) return resolved::tooLarge;
    out = {Kind::Decimal, value};
    return resolved::fits;
  }
  const std::string_view infinity = withoutSign(text);
  if (infinity == ".inf" || infinity == ".Inf" || infinity == ".INF") {
    const double inf = std::numeric_limits<double>::infinity();
    out = {Kind::Decimal, text[0] == '-' ? -inf : inf};
    return resolved::fits;
  }
  if (text == ".nan" || text == ".NaN" || text == ".NAN") {
    out = {Kind::Decimal, std::numeric_limits<double>::quiet_NaN()};
    return resolved::fits;
  }
  out = {Kind::Text, std::string(text)};
  return resolved::fits;
}

// The bytes must be UTF-8 and every character one that YAML allows in a stream; the parser
// reads some broken bytes as nothing at all instead of refusing them.
std::optional<fault::Error> unreadableCharacter(std::string_view data) {
  int line = 1;
  int column = 1;
  for (std::size_t at = 0; at < data.size();) {
    const fault::Decoded decoded = fault::DecodeAt(data, at);
    const char32_t c = decoded.rune;
    if (c == fault::kInvalidRune) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "0x%02X", static_cast<unsigned>(static_cast<unsigned char>(data[at])));
      return fault::Error::Plain(position(line, column) + "the byte " + hex + " is not UTF-8");
    }
    const bool allowed = c == 0x09 || c == 0x0A || c == 0x0D || (c >= 0x20 && c <= 0x7E) || c == 0x85 ||
                         (c >= 0xA0 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
    if (!allowed) {
      char code[16];
      std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
      return fault::Error::Plain(position(line, column) + "the character " + code + " is not allowed in YAML");
    }
    if (c == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
    at += decoded.width;
  }
  return std::nullopt;
}

// Walks the node tree along the schema, keeping the first refusal.
class decoder {
 public:
  std::optional<fault::Error> failure;

  bool refuse(const place& where, const std::string& what) {
    if (!failure) failure = fault::Error::Plain(position(where.line, where.column) + what);
    return false;
  }

  // What a value of the wrong kind was, for the refusal.
  static std::string described(const anyValue& value, fy_node* node) {
    switch (value.kind) {
      case Kind::Text:
        return "the text " + provider::Show(*value.text());
      case Kind::Whole:
      case Kind::Decimal:
        return "the number " + std::string(scalarText(node));
      case Kind::Boolean:
        return "the value " + std::string(scalarText(node));
      default:
        return std::string(kindWords(value.kind));
    }
  }

  bool any(fy_node* node, const place& where, anyValue& out) {
    out = {};
    if (node == nullptr) return true;
    if (fy_node_is_mapping(node)) {
      out.kind = Kind::Mapping;
      return true;
    }
    if (fy_node_is_sequence(node)) {
      out.kind = Kind::List;
      return true;
    }
    const std::string_view text = scalarText(node);
    std::size_t tagLength = 0;
    const char* tagText = fy_node_get_tag(node, &tagLength);
    const std::string_view tag = tagText != nullptr ? std::string_view(tagText, tagLength) : std::string_view();
    const bool plain = fy_node_get_style(node) == FYNS_PLAIN;

    if (tag == "tag:yaml.org,2002:str" || tag == "!" || (tag.empty() && !plain)) {
      out = {Kind::Text, std::string(text)};
      return true;
    }
    if (resolvePlain(text, out) == resolved::tooLarge) {
      return refuse(where, label(where) + " holds the number " + std::string(text) + ", which is out of the range this tool can hold");
    }
    if (tag.empty()) return true;
    static constexpr std::pair<std::string_view, Kind> core[] = {{"tag:yaml.org,2002:null", Kind::Null},
                                                                 {"tag:yaml.org,2002:bool", Kind::Boolean},
                                                                 {"tag:yaml.org,2002:int", Kind::Whole},
                                                                 {"tag:yaml.org,2002:float", Kind::Decimal}};
    for (const auto& [name, kind] : core) {
      if (tag != name) continue;
      if (out.kind == kind) return true;
      if (kind == Kind::Decimal && out.kind == Kind::Whole) {  // !!float 1 is the number 1.0
        out = {Kind::Decimal, static_cast<double>(std::get<std::int64_t>(out.scalar))};
        return true;
      }
      return refuse(where, label(where) + " is tagged " + std::string(tag) + ", which " + provider::Show(text) +
                               " is not");
    }
    return refuse(where, label(where) + " carries the tag " + provider::Show(tag) + ", which the catalog does not use");
  }

  // A single value of any scalar kind; a mapping or a list is refused.
  bool scalar(fy_node* node, const place& where, catalog::Scalar& out) {
    anyValue value;
    if (!any(node, where, value)) return false;
    if (value.kind == Kind::Mapping || value.kind == Kind::List) {
      return refuse(where, label(where) + " wants a single value, not " + described(value, node));
    }
    out = std::move(value.scalar);
    return true;
  }

  // Any scalar as it is written; null is the empty text.
  bool text(fy_node* node, const place& where, std::string& out) {
    anyValue value;
    if (!any(node, where, value)) return false;
    switch (value.kind) {
      case Kind::Null:
        out.clear();
        return true;
      case Kind::Text:
        out = std::move(std::get<std::string>(value.scalar));
        return true;
      case Kind::Mapping:
      case Kind::List:
        return refuse(where, label(where) + " wants text, not " + described(value, node));
      default:
        out = std::string(scalarText(node));
        return true;
    }
  }

  bool boolean(fy_node* node, const place& where, bool& out) {
    anyValue value;
    if (!any(node, where, value)) return false;
    if (value.kind == Kind::Null) {
      out = false;
      return true;
    }
    if (value.kind != Kind::Boolean) {
      return refuse(where, label(where) + " wants true or false, not " + described(value, node));
    }
    out = std::get<bool>(value.scalar);
    return true;
  }

  // A list, each item handed to onItem with its place; null is the empty list.
  template <typename OnItem>
  bool list(fy_node* node, const place& where, OnItem&& onItem) {
    if (node == nullptr || (fy_node_is_scalar(node) && isNull(node, where))) return !failure;
    if (!fy_node_is_sequence(node)) return wrongKind(node, where, "a list");
    void* iterator = nullptr;
    std::size_t position = 0;
    while (fy_node* item = fy_node_sequence_iterate(node, &iterator)) {
      place at{where.path + "[" + std::to_string(++position) + "]", where.line, where.column};
      markAt(item, at);
      if (!onItem(item, at)) return false;
    }
    return true;
  }

  bool texts(fy_node* node, const place& where, std::vector<std::string>& out) {
    out.clear();
    return list(node, where, [&](fy_node* item, const place& at) {
      std::string value;
      if (!text(item, at, value)) return false;
      out.push_back(std::move(value));
      return true;
    });
  }

  // A mapping, each pair whose key is a scalar handed to onKey; keys that are mappings or
  // lists cannot belong to the schema and are passed over. Null is the empty mapping.
  template <typename OnKey>
  bool mapping(fy_node* node, const place& where, OnKey&& onKey) {
    if (node == nullptr || (fy_node_is_scalar(node) && isNull(node, where))) return !failure;
    if (!fy_node_is_mapping(node)) return wrongKind(node, where, "a mapping");
    void* iterator = nullptr;
    while (fy_node_pair* pair = fy_node_mapping_iterate(node, &iterator)) {
      fy_node* key = fy_node_pair_key(pair);
      if (key == nullptr || !fy_node_is_scalar(key)) continue;
      const std::string_view name = scalarText(key);
      place at{where.path.empty() ? std::string(name) : where.path + "." + std::string(name), where.line,
               where.column};
      markAt(key, at);
      if (!onKey(name, fy_node_pair_value(pair), at)) return false;
    }
    return true;
  }

 private:
  bool isNull(fy_node* node, const place& where) {
    anyValue value;
    return any(node, where, value) && value.kind == Kind::Null;
  }

  bool wrongKind(fy_node* node, const place& where, std::string_view wanted) {
    if (failure) return false;
    anyValue value;
    if (!any(node, where, value)) return false;
    return refuse(where, label(where) + " wants " + std::string(wanted) + ", not " + described(value, node));
  }
};

bool decodeParameter(decoder& d, fy_node* node, const place& where, rawParameter& out) {
  return d.mapping(node, where, [&](std::string_view key, fy_node* value, const place& at) {
    if (key == "name") return d.any(value, at, out.Name);
    if (key == "description") return d.any(value, at, out.Description);
    if (key == "default") {
      out.Default.emplace();
      return d.scalar(value, at, *out.Default);
    }
    return true;
  });
}

bool decodeExample(decoder& d, fy_node* node, const place& where, rawExample& out) {
  return d.mapping(node, where, [&](std::string_view key, fy_node* value, const place& at) {
    if (key == "before") return d.any(value, at, out.Before.emplace());
    if (key == "after") return d.any(value, at, out.After.emplace());
    if (key == "note") return d.any(value, at, out.Note);
    return true;
  });
}

bool decodeAppliesTo(decoder& d, fy_node* node, const place& where, catalog::AppliesTo& out) {
  return d.mapping(node, where, [&](std::string_view key, fy_node* value, const place& at) {
    if (key == "field_types") return d.texts(value, at, out.FieldTypes);
    if (key == "formats") return d.texts(value, at, out.Formats);
    if (key == "providers") return d.texts(value, at, out.Providers);
    return true;
  });
}

bool decodeEntry(decoder& d, fy_node* node, const place& where, rawEntry& out) {
  return d.mapping(node, where, [&](std::string_view key, fy_node* value, const place& at) {
    if (key == "id") return d.text(value, at, out.ID);
    if (key == "layer") return d.text(value, at, out.Layer);
    if (key == "summary") return d.text(value, at, out.Summary);
    if (key == "applies_to") return decodeAppliesTo(d, value, at, out.AppliesTo);
    if (key == "parameters") {
      out.Parameters.clear();
      return d.list(value, at, [&](fy_node* item, const place& itemAt) {
        return decodeParameter(d, item, itemAt, out.Parameters.emplace_back());
      });
    }
    if (key == "expectation") return d.text(value, at, out.Expectation);
    if (key == "confidence") return d.text(value, at, out.Confidence);
    if (key == "reversible") return d.boolean(value, at, out.Reversible);
    if (key == "requires") return d.texts(value, at, out.Requires);
    if (key == "example") return decodeExample(d, value, at, out.Example);
    if (key == "applicability_condition") return d.text(value, at, out.ApplicabilityCondition);
    if (key == "limitation") return d.text(value, at, out.Limitation);
    return true;
  });
}

bool decodeCapabilities(decoder& d, fy_node* node, const place& where, rawCatalog& out) {
  return d.mapping(node, where, [&](std::string_view name, fy_node* value, const place& at) {
    rawCapability& capability = out.Capabilities.emplace_back(std::string(name), rawCapability{}).second;
    return d.mapping(value, at, [&](std::string_view field, fy_node* text, const place& fieldAt) {
      if (field == "supplied_by") return d.text(text, fieldAt, capability.SuppliedBy);
      if (field == "description") return d.text(text, fieldAt, capability.Description);
      return true;
    });
  });
}

bool decodeCatalog(decoder& d, fy_node* root, rawCatalog& out) {
  place top;
  markAt(root, top);
  return d.mapping(root, top, [&](std::string_view key, fy_node* value, const place& at) {
    if (key == "catalog_version") return d.text(value, at, out.Version);
    if (key == "status") return d.text(value, at, out.Status);
    if (key == "mutators") {
      out.Mutators.clear();
      return d.list(value, at, [&](fy_node* item, const place& itemAt) {
        return decodeEntry(d, item, itemAt, out.Mutators.emplace_back());
      });
    }
    if (key == "capabilities") {
      out.Capabilities.clear();
      return decodeCapabilities(d, value, at, out);
    }
    return true;
  });
}

// The parser's diagnostics are collected here instead of being printed on standard error.
void keepOutput(fy_diag* /*diag*/, void* user, const char* text, std::size_t length) {
  static_cast<std::string*>(user)->append(text, length);
}

struct diagRelease {
  void operator()(fy_diag* diag) const { fy_diag_destroy(diag); }
};
struct parserRelease {
  void operator()(fy_parser* parser) const { fy_parser_destroy(parser); }
};

// A loaded document, released through the parser that loaded it.
class loaded {
 public:
  loaded(fy_parser* parser, fy_document* document) : parser_(parser), document_(document) {}
  loaded(const loaded&) = delete;
  loaded& operator=(const loaded&) = delete;
  ~loaded() {
    if (document_ != nullptr) fy_parse_document_destroy(parser_, document_);
  }
  fy_document* get() const { return document_; }

 private:
  fy_parser* parser_;
  fy_document* document_;
};

// The parser's own words for what it refused: its first collected error with its line and
// column, or whatever it wrote when it collected none.
fault::Error syntaxError(fy_diag* diag, const std::string& printed) {
  void* iterator = nullptr;
  while (fy_diag_error* error = fy_diag_errors_iterate(diag, &iterator)) {
    if (error->type >= FYET_ERROR && error->msg != nullptr) {
      return fault::Error::Plain(position(error->line, error->column) + error->msg);
    }
  }
  std::string_view said = printed;
  while (!said.empty() && (said.back() == '\n' || said.back() == ' ')) said.remove_suffix(1);
  if (!said.empty()) return fault::Error::Plain(std::string(said));
  return fault::Error::Plain("the YAML parser stopped without saying why");
}

}  // namespace

fault::Result<rawCatalog> decode(std::string_view data) {
  if (auto bad = unreadableCharacter(data)) return *std::move(bad);

  std::string printed;
  fy_diag_cfg diagConfig;
  fy_diag_cfg_default(&diagConfig);
  diagConfig.fp = nullptr;
  diagConfig.output_fn = keepOutput;
  diagConfig.user = &printed;
  diagConfig.colorize = false;
  std::unique_ptr<fy_diag, diagRelease> diag(fy_diag_create(&diagConfig));
  if (!diag) return fault::Error::Plain("the YAML parser could not be started");
  fy_diag_set_collect_errors(diag.get(), true);

  fy_parse_cfg parseConfig{};
  parseConfig.flags =
      static_cast<fy_parse_cfg_flags>(FYPCF_QUIET | FYPCF_RESOLVE_DOCUMENT | FYPCF_DEFAULT_VERSION_1_2);
  parseConfig.diag = diag.get();
  std::unique_ptr<fy_parser, parserRelease> parser(fy_parser_create(&parseConfig));
  if (!parser || fy_parser_set_string(parser.get(), data.data(), data.size()) != 0) {
    return fault::Error::Plain("the YAML parser could not be started");
  }

  loaded document(parser.get(), fy_parse_load_document(parser.get()));
  if (document.get() == nullptr) {
    // No document and no complaint is a stream without documents: every key is missing.
    if (fy_diag_got_error(diag.get()) || fy_parser_get_stream_error(parser.get())) {
      return syntaxError(diag.get(), printed);
    }
    return rawCatalog{};
  }
  {
    loaded second(parser.get(), fy_parse_load_document(parser.get()));
    if (fy_diag_got_error(diag.get()) || fy_parser_get_stream_error(parser.get())) {
      return syntaxError(diag.get(), printed);
    }
    if (second.get() != nullptr) {
      place at;
      markAt(fy_document_root(second.get()), at);
      return fault::Error::Plain(position(at.line, at.column) +
                                 "a second document follows the first, and it would go unread");
    }
  }

  decoder d;
  rawCatalog out;
  if (!decodeCatalog(d, fy_document_root(document.get()), out)) return *std::move(d.failure);
  return out;
}

}  // namespace rvane::catalogyaml
