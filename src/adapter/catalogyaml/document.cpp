/*
 * Turns the bytes of a YAML catalog into a RawCatalog, or into a single error that leads with its
 * line and column where they are known. Decode checks the characters, parses, and lets a decoder
 * walk the node tree from the root. The decode functions know the key names; the decoder knows the
 * kinds, and hands list items and mapping pairs back to them through callbacks. They share the
 * decoder's failure: a step that returns false has set it, and that false travels up through the
 * callbacks to Decode. Keys outside the schema are passed over.
 */
#include "adapter/catalogyaml/document.h"

#include <cstdint>
#include <cstdio>

#include "adapter/yaml/document.h"
#include "domain/provider/show.h"
#include "shared/utf8.h"

namespace rvane::catalogyaml {

// The words carry their articles because they complete a refusal such as "wants text, not a list".
// They are views of string literals, so they outlive the call. The switch has no default, which
// lets a compiler warn about a kind added later; the last return covers a value outside the
// enumeration.
std::string_view KindWords(AnyValue::Kind kind) {
  switch (kind) {
    case AnyValue::Kind::kNull:
      return "null";
    case AnyValue::Kind::kText:
      return "text";
    case AnyValue::Kind::kWhole:
      return "a whole number";
    case AnyValue::Kind::kDecimal:
      return "a decimal number";
    case AnyValue::Kind::kBoolean:
      return "a boolean";
    case AnyValue::Kind::kMapping:
      return "a mapping";
    case AnyValue::Kind::kList:
      return "a list";
  }
  return "a value";
}

namespace {

using Kind = AnyValue::Kind;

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

// The first line and column found at or inside the node: the first key or item of a
// collection stands in for it, as the place a reader looks. The walk is bounded; a mark is
// only a help.
void markAt(const yaml::Stream& stream, std::uint32_t node, place& where) {
  // An empty collection has no scalar to stop at: the walk ends at kNone and the place keeps the
  // line and column it came with, which for list items and mapping keys are those of the parent.
  for (int depth = 0; node != yaml::kNone && depth < 8; ++depth) {
    node = stream.Resolved(node);
    const yaml::Node& n = stream.At(node);
    if (n.kind == yaml::NodeKind::kScalar) {
      where.line = static_cast<int>(n.line);
      where.column = static_cast<int>(n.column);
      return;
    }
    node = n.first;
  }
}

// The bytes must be UTF-8 and every character one that YAML allows in a stream; the parser
// reads some broken bytes as nothing at all instead of refusing them.
std::optional<fault::Error> unreadableCharacter(std::string_view data) {
  // Columns count characters, not bytes: a two-byte character moves the column by one and the
  // offset by two. Just the line feed starts a new line, so the carriage return of a CRLF pair
  // takes up a column at the end of its line.
  int line = 1;
  int column = 1;
  for (std::size_t at = 0; at < data.size();) {
    const shared::Decoded decoded = shared::DecodeAt(data, at);
    const char32_t c = decoded.rune;
    if (c == shared::kInvalidRune) {
      char hex[8];
      // The cast through unsigned char comes first because char may be signed: without it the byte
      // 0xC3 could widen to 0xFFFFFFC3 and overrun the two digits meant for it.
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
  explicit decoder(const yaml::Stream& stream) : stream_(stream) {}

  const yaml::Stream& stream() const { return stream_; }

  // Decode dereferences this as soon as a step returns false, without asking whether it is set. A
  // new step or callback must therefore fail through refuse, or pass on a false that came from it,
  // and not return false by itself.
  std::optional<fault::Error> failure;

  // The result is false in both cases, so a caller can refuse and stop in one return statement.
  bool refuse(const place& where, const std::string& what) {
    if (!failure) failure = fault::Error::Plain(position(where.line, where.column) + what);
    return false;
  }

  // What a value of the wrong kind was, for the refusal.
  std::string described(const AnyValue& value, std::uint32_t node) const {
    // Numbers and booleans are quoted from the source rather than from the typed value, so that
    // the reader meets their own spelling: 1.50 is not shown as 1.5. Those kinds come from a real
    // scalar node, so kNone does not reach Resolved here.
    switch (value.kind) {
      case Kind::kText:
        return "the text " + provider::Show(*value.text());
      case Kind::kWhole:
      case Kind::kDecimal:
        return "the number " + std::string(stream_.Value(stream_.Resolved(node)));
      case Kind::kBoolean:
        return "the value " + std::string(stream_.Value(stream_.Resolved(node)));
      default:
        return std::string(KindWords(value.kind));
    }
  }

  // The value as the shared YAML reader typed it; kNone is a key that is missing or empty.
  bool any(std::uint32_t node, const place& where, AnyValue& out) {
    // Reset first, so that kNone leaves a default-built value and not whatever the caller held
    // before.
    out = {};
    if (node == yaml::kNone) return true;
    node = stream_.Resolved(node);
    const yaml::Node& n = stream_.At(node);
    // A collection reports its kind alone; a caller that wants the contents walks the node with
    // list or mapping.
    if (n.kind == yaml::NodeKind::kMapping) {
      out.kind = Kind::kMapping;
      return true;
    }
    if (n.kind == yaml::NodeKind::kSequence) {
      out.kind = Kind::kList;
      return true;
    }
    const yaml::Scalar& typed = stream_.Typed(node);
    switch (typed.kind) {
      case yaml::ScalarKind::kNull:
        out = {Kind::kNull, catalog::Null{}};
        return true;
      case yaml::ScalarKind::kBoolean:
        out = {Kind::kBoolean, typed.boolean};
        return true;
      case yaml::ScalarKind::kInt:
        out = {Kind::kWhole, typed.whole};
        return true;
      case yaml::ScalarKind::kDecimal:
        out = {Kind::kDecimal, typed.decimal};
        return true;
      case yaml::ScalarKind::kText:
        out = {Kind::kText, std::string(stream_.Value(node))};
        return true;
      // No Kind stands for this one, so it leaves the switch for the refusal below, while the
      // other cases return. Since text also reads through here, such a number is refused even
      // where text is wanted.
      case yaml::ScalarKind::kUint:
        break;
    }
    return refuse(where, label(where) + " holds the number " + std::string(stream_.Value(node)) +
                             ", which is out of the range this tool can hold");
  }

  // A single value of any scalar kind; a mapping or a list is refused.
  bool scalar(std::uint32_t node, const place& where, catalog::Scalar& out) {
    AnyValue value;
    if (!any(node, where, value)) return false;
    if (value.kind == Kind::kMapping || value.kind == Kind::kList) {
      // For "default: [1, 2]" in the first parameter of the first entry this reads
      // "mutators[1].parameters[1].default wants a single value, not a list", after its line and
      // column.
      return refuse(where, label(where) + " wants a single value, not " + described(value, node));
    }
    out = std::move(value.scalar);
    return true;
  }

  // Any scalar as it is written; null is the empty text.
  bool text(std::uint32_t node, const place& where, std::string& out) {
    AnyValue value;
    if (!any(node, where, value)) return false;
    switch (value.kind) {
      case Kind::kNull:
        out.clear();
        return true;
      case Kind::kText:
        out = std::move(std::get<std::string>(value.scalar));
        return true;
      case Kind::kMapping:
      case Kind::kList:
        return refuse(where, label(where) + " wants text, not " + described(value, node));
      default:
        // A number or boolean is kept as spelled: a version written 1.10 stays "1.10", where a
        // trip through the decimal value would lose the zero.
        out = std::string(stream_.Value(stream_.Resolved(node)));
        return true;
    }
  }

  // Null counts as false, but nothing else is converted: "reversible: 1" in the third entry is
  // refused with "mutators[3].reversible wants true or false, not the number 1".
  bool boolean(std::uint32_t node, const place& where, bool& out) {
    AnyValue value;
    if (!any(node, where, value)) return false;
    if (value.kind == Kind::kNull) {
      out = false;
      return true;
    }
    if (value.kind != Kind::kBoolean) {
      return refuse(where, label(where) + " wants true or false, not " + described(value, node));
    }
    out = std::get<bool>(value.scalar);
    return true;
  }

  // A list, each item handed to onItem with its place; null is the empty list.
  template <typename OnItem>
  bool list(std::uint32_t node, const place& where, OnItem&& onItem) {
    if (node == yaml::kNone || isNull(node, where)) return !failure;
    node = stream_.Resolved(node);
    if (stream_.At(node).kind != yaml::NodeKind::kSequence) return wrongKind(node, where, "a list");
    // This counter hides the function position inside the loop. It is raised before it is printed,
    // so the first item is [1] and the third item of mutators is "mutators[3]".
    std::size_t position = 0;
    for (std::uint32_t item = stream_.At(node).first; item != yaml::kNone; item = stream_.At(item).next) {
      place at{where.path + "[" + std::to_string(++position) + "]", where.line, where.column};
      markAt(stream_, item, at);
      if (!onItem(item, at)) return false;
    }
    return true;
  }

  // The output is emptied before the walk, so a null list gives no items. A refusal partway leaves
  // the items read before it.
  bool texts(std::uint32_t node, const place& where, std::vector<std::string>& out) {
    out.clear();
    return list(node, where, [&](std::uint32_t item, const place& at) {
      std::string value;
      if (!text(item, at, value)) return false;
      out.push_back(std::move(value));
      return true;
    });
  }

  // A mapping, each pair whose key is a scalar handed to onKey; keys that are mappings or
  // lists cannot belong to the schema and are passed over. kNull is the empty mapping.
  template <typename OnKey>
  bool mapping(std::uint32_t node, const place& where, OnKey&& onKey) {
    if (node == yaml::kNone || isNull(node, where)) return !failure;
    node = stream_.Resolved(node);
    if (stream_.At(node).kind != yaml::NodeKind::kMapping) return wrongKind(node, where, "a mapping");
    // Keys and values form one sibling chain: {a: 1, b: 2} is linked as a, 1, b, 2. Each round
    // therefore steps from the key to its value and from there to the next key; the kNone test
    // keeps a key without a value from being followed further.
    for (std::uint32_t key = stream_.At(node).first; key != yaml::kNone;) {
      const std::uint32_t value = stream_.At(key).next;
      const std::uint32_t named = stream_.Resolved(key);
      if (stream_.At(named).kind == yaml::NodeKind::kScalar) {
        // The name is a view taken from the stream, so a callback that keeps it must copy it, as
        // decodeCapabilities does.
        const std::string_view name = stream_.Value(named);
        place at{where.path.empty() ? std::string(name) : where.path + "." + std::string(name), where.line,
                 where.column};
        // The mark comes from the key, not the value, so a refusal has a line to point at even
        // when the value is kNone.
        markAt(stream_, key, at);
        if (!onKey(name, value, at)) return false;
      }
      key = value == yaml::kNone ? yaml::kNone : stream_.At(value).next;
    }
    return true;
  }

 private:
  // Also false when any refuses the scalar as out of range. The caller then goes on to wrongKind,
  // which finds the failure already set and stops.
  bool isNull(std::uint32_t node, const place& where) {
    const yaml::Node& n = stream_.At(stream_.Resolved(node));
    if (n.kind != yaml::NodeKind::kScalar) return false;
    AnyValue value;
    return any(node, where, value) && value.kind == Kind::kNull;
  }

  // The early return spares a second reading of a node that isNull has already had refused.
  bool wrongKind(std::uint32_t node, const place& where, std::string_view wanted) {
    if (failure) return false;
    AnyValue value;
    if (!any(node, where, value)) return false;
    return refuse(where, label(where) + " wants " + std::string(wanted) + ", not " + described(value, node));
  }

  // Held by reference: the stream has to outlive the decoder. In Decode it belongs to parsed,
  // which is declared first and so destroyed last.
  const yaml::Stream& stream_;
};

bool decodeParameter(decoder& d, std::uint32_t node, const place& where, RawParameter& out) {
  return d.mapping(node, where, [&](std::string_view key, std::uint32_t value, const place& at) {
    if (key == "name") return d.any(value, at, out.Name);
    if (key == "description") return d.any(value, at, out.Description);
    if (key == "default") {
      // Filled before the value is read, so that "default: null" leaves an optional holding null,
      // while a parameter without the key leaves it unset.
      out.Default.emplace();
      return d.scalar(value, at, *out.Default);
    }
    return true;
  });
}

// Before and After are emplaced when their key is seen, which tells a null value from a missing
// key; Note keeps no such difference.
bool decodeExample(decoder& d, std::uint32_t node, const place& where, RawExample& out) {
  return d.mapping(node, where, [&](std::string_view key, std::uint32_t value, const place& at) {
    if (key == "before") return d.any(value, at, out.Before.emplace());
    if (key == "after") return d.any(value, at, out.After.emplace());
    if (key == "note") return d.any(value, at, out.Note);
    return true;
  });
}

// An applies_to list, each word read as the item it stands for.
bool decodeCovered(decoder& d, std::uint32_t node, const place& where, std::vector<catalog::Covered>& out) {
  std::vector<std::string> words;
  if (!d.texts(node, where, words)) return false;
  // The words are gathered in a local vector first, so a refused list leaves the output as it was.
  out = catalog::ReadCovered(words);
  return true;
}

bool decodeAppliesTo(decoder& d, std::uint32_t node, const place& where, catalog::AppliesTo& out) {
  return d.mapping(node, where, [&](std::string_view key, std::uint32_t value, const place& at) {
    if (key == "field_types") return decodeCovered(d, value, at, out.FieldTypes);
    if (key == "formats") return decodeCovered(d, value, at, out.Formats);
    if (key == "providers") return decodeCovered(d, value, at, out.Providers);
    return true;
  });
}

// Nothing here asks whether a key is present, or whether a layer, expectation or confidence is a
// known word: the text is stored as read.
bool decodeEntry(decoder& d, std::uint32_t node, const place& where, RawEntry& out) {
  return d.mapping(node, where, [&](std::string_view key, std::uint32_t value, const place& at) {
    if (key == "id") return d.text(value, at, out.ID);
    if (key == "layer") return d.text(value, at, out.Layer);
    if (key == "summary") return d.text(value, at, out.Summary);
    if (key == "applies_to") return decodeAppliesTo(d, value, at, out.AppliesTo);
    if (key == "parameters") {
      // Cleared so that a repeated key would replace the earlier list instead of adding to it.
      out.Parameters.clear();
      return d.list(value, at, [&](std::uint32_t item, const place& itemAt) {
        // The reference from emplace_back stays valid while the parameter is decoded, because
        // nothing in that call grows this vector.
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

bool decodeCapabilities(decoder& d, std::uint32_t node, const place& where, RawCatalog& out) {
  return d.mapping(node, where, [&](std::string_view name, std::uint32_t value, const place& at) {
    // The capability names are data, not schema, so each scalar key adds a pair, in document
    // order. The reference is used by the inner walk alone, which adds no pairs and so cannot move
    // it.
    RawCapability& capability = out.Capabilities.emplace_back(std::string(name), RawCapability{}).second;
    return d.mapping(value, at, [&](std::string_view field, std::uint32_t text, const place& fieldAt) {
      if (field == "supplied_by") return d.text(text, fieldAt, capability.SuppliedBy);
      if (field == "description") return d.text(text, fieldAt, capability.Description);
      return true;
    });
  });
}

bool decodeCatalog(decoder& d, std::uint32_t root, RawCatalog& out) {
  // The root's path stays empty, so a document that is a list is refused as "the document wants a
  // mapping, not a list", and top-level paths start at the key, without a leading dot.
  place top;
  markAt(d.stream(), root, top);
  return d.mapping(root, top, [&](std::string_view key, std::uint32_t value, const place& at) {
    if (key == "catalog_version") return d.text(value, at, out.Version);
    if (key == "status") return d.text(value, at, out.Status);
    if (key == "mutators") {
      out.Mutators.clear();
      return d.list(value, at, [&](std::uint32_t item, const place& itemAt) {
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

// The shared reader's trouble in the words of this reader: "line L, column C: " and its own.
fault::Error troubleError(const yaml::Trouble& trouble) {
  return fault::Error::Plain(position(static_cast<int>(trouble.line), static_cast<int>(trouble.column)) +
                             trouble.message);
}

}  // namespace

fault::Result<RawCatalog> Decode(std::string_view data) {
  if (auto bad = unreadableCharacter(data)) return *std::move(bad);

  const yaml::Parsed parsed = yaml::Parse(data);
  // Checked before the stream is used, so that a parse failure is reported in its own words and
  // not as missing keys.
  if (parsed.trouble) return troubleError(*parsed.trouble);
  const yaml::Stream& stream = parsed.stream;
  // No document is a stream without documents: every key is missing.
  if (stream.Documents().empty()) return RawCatalog{};
  // The empty case has returned by now, so the index here and front() below both have a document
  // to name.
  if (stream.Documents().size() > 1) {
    place at;
    markAt(stream, stream.Documents()[1], at);
    return fault::Error::Plain(position(at.line, at.column) +
                               "a second document follows the first, and it would go unread");
  }
  // Comes after the count, so a second document is reported ahead of trouble in converting a
  // value, and before the decoder, which relies on the typed scalars.
  if (const auto& trouble = stream.ConversionTrouble()) return troubleError(*trouble);

  decoder d(stream);
  RawCatalog out;
  if (!decodeCatalog(d, stream.Documents().front(), out)) return *std::move(d.failure);
  return out;
}

}  // namespace rvane::catalogyaml
