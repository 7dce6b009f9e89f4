#pragma once
// The YAML documents of a text as a flat tree of nodes in document order, built from the
// parser's events without recursion, with every node's written text, line and path.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "adapter/yaml/scalar.h"

namespace rvane::yaml {

inline constexpr std::uint32_t kNone = 0xFFFFFFFFu;

enum class NodeKind : std::uint8_t { kScalar, kSequence, kMapping, kAlias };

struct Node {
  NodeKind kind = NodeKind::kScalar;
  bool plain = false;  // a plain scalar (not quoted, not a block scalar)
  bool flow = false;   // a flow collection ([...] or {...})
  std::uint32_t parent = kNone;
  std::uint32_t next = kNone;   // the next node under the same parent
  std::uint32_t first = kNone;  // first child; for an alias, the node it stands for
  std::uint32_t count = 0;      // children (a mapping has two per pair: key, value)
  std::uint32_t line = 0;       // 1-based
  std::uint32_t column = 0;     // 1-based
  std::uint32_t valueAt = 0, valueLength = 0;      // the scalar's value, in the stream's text
  std::uint32_t writtenAt = 0, writtenLength = 0;  // the scalar as written in the source
};

// What stopped the parse. Its text reads "[line:column] message".
struct Trouble {
  enum class Kind : std::uint8_t {
    kSyntax,      // the parser's own refusal, or a repeated key or an unknown alias
    kTooDeep,     // mappings and sequences nest deeper than Limits::Deepest
    kAliasCycle,  // an alias stands for a collection it is inside of
    kTooLarge,    // aliases would expand the documents beyond the node budget
  };
  Kind kind = Kind::kSyntax;
  std::int64_t line = 0;  // 1-based; 0 when unknown
  std::int64_t column = 0;
  std::string message;

  std::string Text() const;
};

struct Limits {
  // Deepest nesting of mappings and sequences, block or flow, aliases expanded, that is read.
  std::uint32_t Deepest = 128;
  // The most nodes the documents may count with every alias expanded, as a multiple of the
  // nodes written, plus Slack; anything beyond is refused before any walk expands it.
  std::uint64_t Growth = 4;
  std::uint64_t Slack = 10000;
};

struct Parsed;

// Every document of a text.
class Stream {
 public:
  const Node& At(std::uint32_t index) const { return nodes_[index]; }
  std::uint32_t Size() const { return static_cast<std::uint32_t>(nodes_.size()); }
  // The body of each document, in order; kNone for a document without one.
  const std::vector<std::uint32_t>& Documents() const { return documents_; }

  // Every node in document order, each once as written (an alias is a node of its own and is
  // not followed): f(index, node). Nothing recurses, so no nesting can exhaust the stack.
  template <typename F>
  void Walk(F&& f) const {
    for (std::uint32_t i = 0; i < Size(); ++i) f(i, nodes_[i]);
  }

  // The node itself, or for an alias the node it stands for.
  std::uint32_t Resolved(std::uint32_t index) const {
    return nodes_[index].kind == NodeKind::kAlias ? nodes_[index].first : index;
  }
  std::string_view Value(std::uint32_t index) const;
  std::string_view Written(std::uint32_t index) const;
  // The typed value of a scalar (after Resolved).
  const Scalar& Typed(std::uint32_t index) const { return typed_[index]; }
  // "$", then "." + key for each mapping level and "[" + index + "]" for each sequence level.
  std::string Path(std::uint32_t index) const;
  // The expanded node count: every alias counted as the nodes it stands for.
  std::uint64_t Expanded() const { return expanded_; }
  // The first scalar whose tag does not fit its spelling, as "[line:column] reason".
  const std::optional<Trouble>& ConversionTrouble() const { return conversion_; }

 private:
  friend struct builder;
  friend Parsed Parse(std::string_view text, const Limits& limits);
  std::string text_;  // the source, then the values that differ from what was written
  std::vector<Node> nodes_;
  std::vector<Scalar> typed_;
  std::vector<std::uint32_t> documents_;
  std::uint64_t expanded_ = 0;
  std::optional<Trouble> conversion_;
};

struct Parsed {
  Stream stream;
  std::optional<Trouble> trouble;  // set when the text was refused; the stream is then partial
};

// Parses every document of the text. libfyaml prints nothing: its diagnostics are captured and
// the first one becomes the trouble. Its own depth cap is off; Limits::Deepest applies instead.
// Keys repeated in one mapping are refused here, naming both places.
Parsed Parse(std::string_view text, const Limits& limits = {});

}  // namespace rvane::yaml
