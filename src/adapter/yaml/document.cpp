/*
 * Turns the events of a YAML parser into a flat array of nodes linked by index, and answers
 * queries about a node's value, written form and path. Parse copies the source into the stream,
 * then hands one event at a time to the builder, which adds nodes, keeps a frame per open
 * collection and passes height and expanded size up to the parent as nodes complete. Nodes hold
 * offsets into the stream's text instead of pointers, so that text may grow while parsing goes on.
 * The first trouble ends the parse, except a tag that does not fit its scalar, which is only
 * recorded.
 */
#include "adapter/yaml/document.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <unordered_set>

#include "adapter/yaml/session.h"

namespace rvane::yaml {

std::string Trouble::Text() const {
  if (line <= 0) return message;
  return "[" + std::to_string(line) + ":" + std::to_string(column) + "] " + message;
}

// The view points into the stream's own text and must not outlive it. Nodes that are not scalars
// keep a length of 0 and give an empty view.
std::string_view Stream::Value(std::uint32_t index) const {
  const Node& n = nodes_[index];
  return std::string_view(text_).substr(n.valueAt, n.valueLength);
}

std::string_view Stream::Written(std::uint32_t index) const {
  const Node& n = nodes_[index];
  return std::string_view(text_).substr(n.writtenAt, n.writtenLength);
}

// Climbs from the node to its root, collecting steps innermost first, then joins them in reverse.
// Finding the position scans the earlier siblings at every level, so the cost grows with their
// number. The root itself gives "$".
std::string Stream::Path(std::uint32_t index) const {
  std::vector<std::string> steps;
  for (std::uint32_t at = index; nodes_[at].parent != kNone; at = nodes_[at].parent) {
    const Node& parent = nodes_[nodes_[at].parent];
    std::uint32_t position = 0;
    std::uint32_t previous = kNone;
    // Children of a mapping alternate key, value. In {a: 1, b: 2} the scalar 2 is at position 3,
    // which is odd, so the previous sibling b names the step and the path is "$.b".
    for (std::uint32_t child = parent.first; child != at; child = nodes_[child].next) {
      previous = child;
      ++position;
    }
    if (parent.kind == NodeKind::kSequence) {
      steps.push_back("[" + std::to_string(position) + "]");
    } else {
      // A value stands under its key; a key stands for its own pair.
      const std::uint32_t key = Resolved(position % 2 == 1 ? previous : at);
      steps.push_back("." + std::string(nodes_[key].kind == NodeKind::kScalar ? Value(key) : Written(key)));
    }
  }
  std::string out = "$";
  for (auto step = steps.rbegin(); step != steps.rend(); ++step) out += *step;
  return out;
}

namespace {

// Sizes are capped here before they are stored, so adding two of them reaches at most 2^51 and
// cannot wrap 64 bits, however often aliases multiply.
constexpr std::uint64_t kSaturated = std::uint64_t{1} << 50;

std::string_view textOf(fy_token* token) {
  if (token == nullptr) return {};
  std::size_t length = 0;
  const char* text = fy_token_get_text(token, &length);
  return text == nullptr ? std::string_view() : std::string_view(text, length);
}

}  // namespace

// Turns events into nodes. Every collection open on the way down is a frame; nothing recurses.
struct builder {
  // A key node's value, aliases resolved, read afresh on every hash and comparison.
  struct keyHash {
    const Stream* stream;
    std::size_t operator()(std::uint32_t key) const {
      return std::hash<std::string_view>{}(stream->Value(stream->Resolved(key)));
    }
  };
  struct keySame {
    const Stream* stream;
    bool operator()(std::uint32_t a, std::uint32_t b) const {
      return stream->Value(stream->Resolved(a)) == stream->Value(stream->Resolved(b));
    }
  };

  struct frame {
    std::uint32_t node = kNone;
    std::uint32_t last = kNone;
    std::uint32_t height = 0;  // collections below, aliases expanded
    std::uint64_t size = 1;    // nodes, aliases expanded
    std::vector<std::uint32_t> keys;
    // The keys of a large mapping, held as nodes and compared through the stream each time:
    // the stream's text grows as later scalars are read, so no view of it may be kept.
    std::unordered_set<std::uint32_t, keyHash, keySame> seen;

    // Both functors keep a pointer to the stream, so it must stay at the same address for as long
    // as the frame exists.
    explicit frame(const Stream& stream) : seen(0, keyHash{&stream}, keySame{&stream}) {}
  };

  Stream& out;
  const Limits& limits;
  std::string_view source;
  std::vector<frame> frames;
  // Number of open collections. frames may be longer than this: entries past depth are left over
  // from closed collections and are reused by start().
  std::size_t depth = 0;
  std::vector<std::uint32_t> heights;  // per node
  std::vector<std::uint64_t> sizes;    // per node
  std::vector<std::uint8_t> open;      // per node: a collection not yet ended
  std::unordered_map<std::string, std::uint32_t> anchors;
  std::uint32_t root = kNone;
  // Bound on the expanded size of a single collection while parsing. The final node count is not
  // known yet, so the text's length stands in: with default limits 100 bytes give 4 * 101 + 10000
  // = 10404. Parse applies the node-based limit at the end.
  std::uint64_t ceiling;

  builder(Stream& stream, const Limits& l, std::string_view text)
      : out(stream), limits(l), source(text), ceiling(l.Growth * (text.size() + 1) + l.Slack) {}

  // libfyaml counts lines and columns from 0, hence the + 1; without a mark both stay 0, meaning
  // unknown.
  static Trouble at(Trouble::Kind kind, const fy_mark* mark, std::string message) {
    Trouble t{kind, 0, 0, std::move(message)};
    if (mark != nullptr) {
      t.line = mark->line + 1;
      t.column = mark->column + 1;
    }
    return t;
  }

  // Appends a node and links it as the last child of the innermost open collection, or makes it
  // the document's root when none is open. The new reference is only good until the next add,
  // which may move the array.
  std::uint32_t add(NodeKind kind, const fy_mark* mark) {
    const auto index = static_cast<std::uint32_t>(out.nodes_.size());
    Node& n = out.nodes_.emplace_back();
    n.kind = kind;
    if (mark != nullptr) {
      n.line = static_cast<std::uint32_t>(mark->line + 1);
      n.column = static_cast<std::uint32_t>(mark->column + 1);
    }
    // typed_, heights, sizes and open are indexed by node, so they must grow in step with nodes_.
    out.typed_.emplace_back();
    heights.push_back(0);
    sizes.push_back(1);
    open.push_back(0);
    if (depth == 0) {
      root = index;
    } else {
      frame& f = frames[depth - 1];
      n.parent = f.node;
      if (f.last == kNone) {
        out.nodes_[f.node].first = index;
      } else {
        out.nodes_[f.last].next = index;
      }
      f.last = index;
      ++out.nodes_[f.node].count;
    }
    return index;
  }

  // After a node under the current frame is complete: its height and size go up, and a key of
  // a mapping is compared with the mapping's earlier keys.
  std::optional<Trouble> complete(std::uint32_t index) {
    if (depth == 0) return std::nullopt;
    frame& f = frames[depth - 1];
    // For [[1], 2] the inner list has height 1 and size 2, so the outer one ends with height 2 and
    // size 1 + 2 + 1 = 4. An alias brings in the numbers of its target.
    f.height = std::max(f.height, heights[index]);
    f.size = std::min(kSaturated, f.size + sizes[index]);
    if (f.size > ceiling) return tooLarge(index);
    const Node& parent = out.nodes_[f.node];
    // The count already includes this node, so an odd count means it is a key and an even one a
    // value.
    if (parent.kind != NodeKind::kMapping || parent.count % 2 == 0) return std::nullopt;
    const std::uint32_t key = out.Resolved(index);
    // Keys that are collections are not compared. Scalar keys are compared by their value's text
    // alone, so a and "a" in one mapping count as repeated.
    if (out.nodes_[key].kind != NodeKind::kScalar) return std::nullopt;
    const std::string_view name = out.Value(key);
    std::uint32_t earlier = kNone;
    // Small mappings are scanned linearly. When the 16th distinct key arrives, it and the 15
    // before it go into the set, which answers from the 17th key on; skipping that handover would
    // hide the first 16 from later checks.
    if (f.keys.size() < 16) {
      for (std::uint32_t k : f.keys) {
        if (out.Value(out.Resolved(k)) == name) earlier = k;
      }
      if (earlier == kNone && f.keys.size() == 15) {
        f.seen.insert(f.keys.begin(), f.keys.end());
        f.seen.insert(index);
      }
    } else if (const auto [found, added] = f.seen.insert(index); !added) {
      earlier = *found;
    }
    if (earlier != kNone) {
      const Node& first = out.nodes_[earlier];
      // Positions come from the key nodes as they stand in the mapping, not from an alias's
      // target, so the message names the two places where the key appears.
      const Node& again = out.nodes_[index];
      return Trouble{Trouble::Kind::kSyntax, again.line, again.column,
                     "duplicate key \"" + std::string(name) + "\" (first at [" + std::to_string(first.line) + ":" +
                         std::to_string(first.column) + "])"};
    }
    f.keys.push_back(index);
    return std::nullopt;
  }

  Trouble tooLarge(std::uint32_t index) const {
    const Node& n = out.nodes_[index];
    return Trouble{Trouble::Kind::kTooLarge, n.line, n.column, "aliases expand the document beyond its node budget"};
  }

  std::optional<Trouble> anchor(fy_token* token, std::uint32_t index) {
    // An anchor name used again replaces the earlier one, so an alias gets the latest node before
    // it.
    if (token != nullptr) anchors[std::string(textOf(token))] = index;
    return std::nullopt;
  }

  std::optional<Trouble> scalar(fy_event* event) {
    fy_token* token = event->scalar.value;
    const fy_mark* place = fy_event_start_mark(event);
    const std::uint32_t index = add(NodeKind::kScalar, place != nullptr ? place : (token != nullptr ? fy_token_start_mark(token) : nullptr));
    Node& n = out.nodes_[index];
    const std::string_view value = textOf(token);
    const fy_mark* start = token != nullptr ? fy_token_start_mark(token) : nullptr;
    const fy_mark* end = token != nullptr ? fy_token_end_mark(token) : nullptr;
    // Without two marks in order and within the source, the written span stays empty at offset 0.
    if (start != nullptr && end != nullptr && end->input_pos >= start->input_pos && end->input_pos <= source.size()) {
      n.writtenAt = static_cast<std::uint32_t>(start->input_pos);
      n.writtenLength = static_cast<std::uint32_t>(end->input_pos - start->input_pos);
    }
    // A value spelled exactly as in the source shares its bytes there; others, such as a
    // double-quoted one with escapes, are appended after the source. The empty test comes first
    // because an empty view may have a null data pointer.
    if (value.size() == n.writtenLength && (value.empty() || std::memcmp(value.data(), source.data() + n.writtenAt, value.size()) == 0)) {
      n.valueAt = n.writtenAt;
      n.valueLength = n.writtenLength;
    } else {
      n.valueAt = static_cast<std::uint32_t>(out.text_.size());
      n.valueLength = static_cast<std::uint32_t>(value.size());
      out.text_.append(value);
    }
    n.plain = token == nullptr || fy_token_scalar_style(token) == FYSS_PLAIN;
    // libfyaml marks a quoted scalar inside its quotes; what was written includes them.
    const fy_scalar_style style = token != nullptr ? fy_token_scalar_style(token) : FYSS_PLAIN;
    // The value's offsets are already set, so widening the written span over the quotes leaves the
    // value without them. An empty pair of quotes goes from length 0 to 2.
    if ((style == FYSS_SINGLE_QUOTED || style == FYSS_DOUBLE_QUOTED) && n.writtenAt > 0) {
      const char quote = style == FYSS_SINGLE_QUOTED ? '\'' : '"';
      if (source[n.writtenAt - 1] == quote) {
        --n.writtenAt;
        ++n.writtenLength;
        if (n.column > 1 && start != nullptr && n.line == static_cast<std::uint32_t>(start->line + 1)) --n.column;
      }
      const std::size_t after = n.writtenAt + n.writtenLength;
      if (after < source.size() && source[after] == quote) ++n.writtenLength;
    }
    const fault::Result<Scalar> typed = TypeScalar(value, n.plain, textOf(event->scalar.tag));
    out.typed_[index] = typed.ok() ? *typed : Scalar{};
    // Only the first misfit is kept, and parsing continues with a default Scalar in that node's
    // place.
    if (!typed.ok() && !out.conversion_) {
      out.conversion_ = Trouble{Trouble::Kind::kSyntax, n.line, n.column, typed.error().Message()};
    }
    anchor(event->scalar.anchor, index);
    return complete(index);
  }

  std::optional<Trouble> alias(fy_event* event) {
    const fy_mark* mark = fy_event_start_mark(event);
    const std::string name(textOf(event->alias.anchor));
    const auto found = anchors.find(name);
    if (found == anchors.end()) {
      Trouble t = at(Trouble::Kind::kSyntax, mark, "alias *" + name + " has no anchor before it");
      if (mark != nullptr && mark->input_pos > 0 && mark->input_pos <= source.size() && source[mark->input_pos - 1] == '*') {
        --t.column;
      }
      return t;
    }
    const std::uint32_t target = found->second;
    // A collection's anchor is registered when it starts, so an alias within it does find it; the
    // open flag is what tells this cycle from a finished target.
    if (open[target]) {
      return at(Trouble::Kind::kAliasCycle, mark, "alias *" + name + " stands for a collection it is inside of");
    }
    // The target's levels are added to those open here: at depth 127 a target of height 2 would
    // reach 129 and is refused under the default 128. A scalar target has height 0.
    if (depth + heights[target] > limits.Deepest) {
      return at(Trouble::Kind::kTooDeep, mark, "alias *" + name + " nests deeper than " + std::to_string(limits.Deepest));
    }
    const std::uint32_t index = add(NodeKind::kAlias, mark);
    Node& n = out.nodes_[index];
    n.first = target;
    // The mark stands after the asterisk; the alias begins at it.
    if (mark != nullptr && mark->input_pos > 0 && mark->input_pos <= source.size() && source[mark->input_pos - 1] == '*' &&
        n.column > 1) {
      --n.column;
    }
    heights[index] = heights[target];
    sizes[index] = sizes[target];
    return complete(index);
  }

  std::optional<Trouble> start(fy_event* event, NodeKind kind) {
    const bool mapping = kind == NodeKind::kMapping;
    fy_token* token = mapping ? event->mapping_start.mapping_start : event->sequence_start.sequence_start;
    const fy_mark* mark = fy_event_start_mark(event);
    if (depth + 1 > limits.Deepest) {
      return at(Trouble::Kind::kTooDeep, mark, "mappings and sequences nest deeper than " + std::to_string(limits.Deepest));
    }
    const std::uint32_t index = add(kind, mark);
    Node& n = out.nodes_[index];
    const fy_token_type type = token != nullptr ? fy_token_get_type(token) : FYTT_NONE;
    n.flow = type == FYTT_FLOW_SEQUENCE_START || type == FYTT_FLOW_MAPPING_START;
    open[index] = 1;
    anchor(mapping ? event->mapping_start.anchor : event->sequence_start.anchor, index);
    // Growing the vector may move the frames, so the reference is taken only afterwards. A reused
    // frame still holds its last collection's state, which is why every field is reset below.
    if (frames.size() <= depth) frames.emplace_back(out);
    frame& f = frames[depth++];
    f.node = index;
    f.last = kNone;
    f.height = 0;
    f.size = 1;
    f.keys.clear();
    f.seen.clear();
    return std::nullopt;
  }

  std::optional<Trouble> end() {
    // Depth drops first, so that complete() sees the parent's frame. Height and size must be
    // stored before that call, since it reads them for this node.
    frame& f = frames[--depth];
    heights[f.node] = f.height + 1;
    sizes[f.node] = f.size;
    open[f.node] = 0;
    return complete(f.node);
  }

  std::optional<Trouble> on(fy_event* event) {
    switch (event->type) {
      case FYET_DOCUMENT_START:
        // Anchors last for one document only; an alias cannot reach a node of an earlier one.
        anchors.clear();
        root = kNone;
        return std::nullopt;
      case FYET_DOCUMENT_END:
        out.documents_.push_back(root);
        if (root != kNone) out.expanded_ = std::min(kSaturated, out.expanded_ + sizes[root]);
        return std::nullopt;
      case FYET_SCALAR:
        return scalar(event);
      case FYET_ALIAS:
        return alias(event);
      case FYET_SEQUENCE_START:
        return start(event, NodeKind::kSequence);
      case FYET_MAPPING_START:
        return start(event, NodeKind::kMapping);
      case FYET_SEQUENCE_END:
      case FYET_MAPPING_END:
        return end();
      default:
        return std::nullopt;
    }
  }
};

Parsed Parse(std::string_view text, const Limits& limits) {
  Parsed parsed;
  Session s(text);
  if (!s.ready()) {
    parsed.trouble = s.failure();
    return parsed;
  }
  Stream& stream = parsed.stream;
  // The source has to be in place before any event is handled: written offsets count from its
  // start, and differing values are appended behind it.
  stream.text_.assign(text);
  stream.nodes_.reserve(text.size() / 8 + 16);
  stream.typed_.reserve(text.size() / 8 + 16);
  builder b(stream, limits, text);
  b.heights.reserve(text.size() / 8 + 16);
  b.sizes.reserve(text.size() / 8 + 16);
  b.open.reserve(text.size() / 8 + 16);
  while (fy_event* event = fy_parser_parse(s.parser())) {
    std::optional<Trouble> trouble = b.on(event);
    // Token texts are views tied to the event, so it is freed only once the builder has copied
    // what it needs, and before any early return.
    fy_parser_event_free(s.parser(), event);
    if (trouble) {
      parsed.trouble = std::move(trouble);
      return parsed;
    }
  }
  // The parser returns null both at the end of the input and on an error, so the failure has to be
  // asked for here.
  if (auto failure = s.failure()) {
    // This check reads the failure and must come before it is moved into the result.
    if (CrashesOnDestroy(*failure)) s.abandon();
    parsed.trouble = std::move(failure);
    return parsed;
  }
  // Now that the nodes are counted, the limit covers all documents together: 50 nodes allow 4 * 50
  // + 10000 = 10200 expanded. No single node is to blame, so the trouble carries no position.
  if (stream.expanded_ > limits.Growth * stream.nodes_.size() + limits.Slack) {
    parsed.trouble = Trouble{Trouble::Kind::kTooLarge, 0, 0, "aliases expand the document beyond its node budget"};
  }
  return parsed;
}

}  // namespace rvane::yaml
