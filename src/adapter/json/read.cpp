#include "adapter/json/read.h"

#include <simdjson.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>
#include <type_traits>
#include <vector>

#include "adapter/json/scan.h"
#include "adapter/json/write.h"
#include "fault/bug.h"
#include "shared/huge_pages.h"
#include "shared/prose.h"

namespace rvane::json {

namespace dom = simdjson::dom;

const fault::Sentinel kErrTrailing{"there is more than one document in the file"};
const fault::Sentinel kErrTooDeep{"the document nests deeper than 512 levels"};
const fault::Sentinel kErrNotJSON{"the text is not one whole JSON document"};

static_assert(kPadding >= simdjson::SIMDJSON_PADDING);

namespace {

// The parser's handles are two words (document and tape index) and trivially copyable, so they
// travel through detail::Handle by their bytes.
template <typename T>
detail::Handle pack(const T& from) {
  static_assert(std::is_trivially_copyable_v<T> && sizeof(T) <= sizeof(detail::Handle));
  detail::Handle handle{};
  std::memcpy(handle.bytes, &from, sizeof(T));
  return handle;
}
template <typename T>
T unpack(const detail::Handle& handle) {
  T to;
  std::memcpy(static_cast<void*>(&to), handle.bytes, sizeof(T));
  return to;
}

fault::Error refusal(std::string text) { return fault::Error::New(fault::Kind::kConfig, std::move(text)); }

std::string wrongType(const Path& at, Type found, std::string_view due) {
  return at.Subject() + " is " + std::string(Describe(found)) + " where " + std::string(due) + " is due";
}

std::string shownDouble(double number) {
  char digits[32];
  const auto done = std::to_chars(digits, digits + sizeof digits, number);
  std::string text(digits, static_cast<std::size_t>(done.ptr - digits));
  if (text.find_first_of(".e") == std::string::npos) text += ".0";
  return text;
}

bool isPlainName(std::string_view name) {
  if (name.empty()) return false;
  for (const char c : name) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    if (!plain) return false;
  }
  return true;
}

constexpr std::string_view kBom = "\xEF\xBB\xBF";

}  // namespace

std::string_view Describe(Type type) {
  switch (type) {
    case Type::kNull:
      return "null";
    case Type::kBool:
      return "true or false";
    case Type::kNumber:
      return "a number";
    case Type::kText:
      return "text";
    case Type::kList:
      return "a list";
    case Type::kObject:
      return "an object";
  }
  return "a value";
}

// --- Path

Path Path::Member(std::string_view name) const& {
  Path child;
  child.parent_ = this;
  child.name_ = name;
  return child;
}

Path Path::Index(std::size_t index) const& {
  Path child;
  child.parent_ = this;
  child.index_ = index;
  child.isIndex_ = true;
  return child;
}

std::string Path::Text() const {
  // Walk up to the document, then write the steps from the top down.
  std::size_t steps = 0;
  for (const Path* at = this; at->parent_ != nullptr; at = at->parent_) ++steps;
  std::vector<const Path*> chain(steps);
  std::size_t k = steps;
  for (const Path* at = this; at->parent_ != nullptr; at = at->parent_) chain[--k] = at;
  std::string text;
  for (const Path* step : chain) {
    if (step->isIndex_) {
      text += '[';
      text += std::to_string(step->index_);
      text += ']';
    } else if (isPlainName(step->name_)) {
      if (!text.empty()) text += '.';
      text += step->name_;
    } else {
      text += '[';
      text += Quoted(shared::Shorten(step->name_), false);
      text += ']';
    }
  }
  return text;
}

std::string Path::Subject() const { return IsDocument() ? std::string("the document") : Text(); }

// --- Value

Type Value::type() const {
  switch (unpack<dom::element>(handle_).type()) {
    case dom::element_type::ARRAY:
      return Type::kList;
    case dom::element_type::OBJECT:
      return Type::kObject;
    case dom::element_type::INT64:
    case dom::element_type::UINT64:
    case dom::element_type::DOUBLE:
      return Type::kNumber;
    case dom::element_type::STRING:
      return Type::kText;
    case dom::element_type::BOOL:
      return Type::kBool;
    case dom::element_type::NULL_VALUE:
      return Type::kNull;
  }
  return Type::kNull;
}

fault::Result<std::string_view> Value::Text(const Path& at) const {
  const auto element = unpack<dom::element>(handle_);
  std::string_view text;
  if (element.get_string().get(text) != simdjson::SUCCESS) return refusal(wrongType(at, type(), "text"));
  return text;
}

fault::Result<bool> Value::Bool(const Path& at) const {
  const auto element = unpack<dom::element>(handle_);
  bool value = false;
  if (element.get_bool().get(value) != simdjson::SUCCESS) return refusal(wrongType(at, type(), "true or false"));
  return value;
}

namespace {

// The refusal of a value that is no whole number at all: a decimal, or not a number.
fault::Error notWhole(const Path& at, const dom::element& element, Type found) {
  if (element.type() == dom::element_type::DOUBLE) {
    return refusal(at.Subject() + " is the decimal " + shownDouble(element.get_double().value_unsafe()) +
                   " where a whole number is due");
  }
  return refusal(wrongType(at, found, "a whole number"));
}

}  // namespace

fault::Result<std::int64_t> Value::Int(const Path& at) const {
  const auto element = unpack<dom::element>(handle_);
  switch (element.type()) {
    case dom::element_type::INT64:
      return element.get_int64().value_unsafe();
    case dom::element_type::UINT64:
      return refusal(at.Subject() + " is " + std::to_string(element.get_uint64().value_unsafe()) +
                     " where a whole number up to 9223372036854775807 is due");
    default:
      return notWhole(at, element, type());
  }
}

fault::Result<std::uint64_t> Value::UInt(const Path& at) const {
  const auto element = unpack<dom::element>(handle_);
  switch (element.type()) {
    case dom::element_type::INT64: {
      const std::int64_t number = element.get_int64().value_unsafe();
      if (number < 0) {
        return refusal(at.Subject() + " is " + std::to_string(number) + " where a whole number of 0 or more is due");
      }
      return static_cast<std::uint64_t>(number);
    }
    case dom::element_type::UINT64:
      return element.get_uint64().value_unsafe();
    default:
      return notWhole(at, element, type());
  }
}

fault::Result<double> Value::Number(const Path& at) const {
  const auto element = unpack<dom::element>(handle_);
  double number = 0;
  if (element.get_double().get(number) != simdjson::SUCCESS) return refusal(wrongType(at, type(), "a number"));
  return number;
}

fault::Result<Object> Value::AsObject(const Path& at) const {
  const auto element = unpack<dom::element>(handle_);
  dom::object object;
  if (element.get_object().get(object) != simdjson::SUCCESS) return refusal(wrongType(at, type(), "an object"));
  Object wrapped;
  wrapped.handle_ = pack(object);
  return wrapped;
}

fault::Result<List> Value::AsList(const Path& at) const {
  const auto element = unpack<dom::element>(handle_);
  dom::array array;
  if (element.get_array().get(array) != simdjson::SUCCESS) return refusal(wrongType(at, type(), "a list"));
  List wrapped;
  wrapped.handle_ = pack(array);
  return wrapped;
}

// --- List and Object

namespace {
// The parser counts elements and members up to this, and no further.
constexpr std::size_t kSaturated = 0xFFFFFF;
}  // namespace

std::size_t List::size() const {
  const auto array = unpack<dom::array>(handle_);
  const std::size_t counted = array.size();
  if (counted < kSaturated) return counted;
  std::size_t n = 0;
  for (auto it = array.begin(); it != array.end(); ++it) ++n;
  return n;
}

List::Iterator List::begin() const {
  Iterator it;
  it.handle_ = pack(unpack<dom::array>(handle_).begin());
  return it;
}

List::Iterator List::end() const {
  Iterator it;
  it.handle_ = pack(unpack<dom::array>(handle_).end());
  return it;
}

Value List::Iterator::operator*() const {
  Value value;
  value.handle_ = pack(*unpack<dom::array::iterator>(handle_));
  return value;
}

List::Iterator& List::Iterator::operator++() {
  auto it = unpack<dom::array::iterator>(handle_);
  ++it;
  handle_ = pack(it);
  return *this;
}

bool List::Iterator::operator==(const Iterator& other) const {
  return unpack<dom::array::iterator>(handle_) == unpack<dom::array::iterator>(other.handle_);
}

std::size_t Object::size() const {
  const auto object = unpack<dom::object>(handle_);
  const std::size_t counted = object.size();
  if (counted < kSaturated) return counted;
  std::size_t n = 0;
  for (auto it = object.begin(); it != object.end(); ++it) ++n;
  return n;
}

Object::Iterator Object::begin() const {
  Iterator it;
  it.handle_ = pack(unpack<dom::object>(handle_).begin());
  return it;
}

Object::Iterator Object::end() const {
  Iterator it;
  it.handle_ = pack(unpack<dom::object>(handle_).end());
  return it;
}

Member Object::Iterator::operator*() const {
  const auto it = unpack<dom::object::iterator>(handle_);
  Member member;
  member.name = it.key();
  member.value.handle_ = pack(it.value());
  return member;
}

Object::Iterator& Object::Iterator::operator++() {
  auto it = unpack<dom::object::iterator>(handle_);
  ++it;
  handle_ = pack(it);
  return *this;
}

bool Object::Iterator::operator==(const Iterator& other) const {
  return unpack<dom::object::iterator>(handle_) == unpack<dom::object::iterator>(other.handle_);
}

// --- Document

struct Document::Parsed {
  dom::document document;
  dom::element root;
};

Document::Document(std::unique_ptr<Parsed> parsed) : parsed_(std::move(parsed)) {}
Document::Document(Document&&) noexcept = default;
Document& Document::operator=(Document&&) noexcept = default;
Document::~Document() = default;

Value Document::Root() const {
  Value value;
  value.handle_ = pack(parsed_->root);
  return value;
}

namespace {

fault::Error tooDeep() {
  return refusal("the document nests deeper than " + std::to_string(kMaxDepth) + " levels").Marked(kErrTooDeep);
}

// The parser's refusal in words, for the rare text it refuses and the scan finds no flaw in.
fault::Error parserRefusal(simdjson::error_code code) {
  switch (code) {
    case simdjson::DEPTH_ERROR:
      return tooDeep();
    case simdjson::EMPTY:
      return refusal("the document is empty").Marked(kErrNotJSON);
    case simdjson::NUMBER_ERROR:
      return refusal("not valid JSON: a number in it is out of range").Marked(kErrNotJSON);
    case simdjson::UTF8_ERROR:
      return refusal("not valid JSON: it is not well-formed UTF-8").Marked(kErrNotJSON);
    case simdjson::CAPACITY:
      return refusal("the document is larger than the JSON parser can read at once");
    case simdjson::MEMALLOC:
      return fault::Error::New(fault::Kind::kRuntime, "there is not enough memory to read the document");
    default:
      return refusal(std::string("not valid JSON: ") + simdjson::error_message(code)).Marked(kErrNotJSON);
  }
}

fault::Error flawRefusal(const scan::Flaw& flaw) {
  switch (flaw.sort) {
    case scan::Flaw::Sort::kTrailing:
      return refusal(kErrTrailing.Text()).Marked(kErrTrailing);
    case scan::Flaw::Sort::kTooDeep:
      return tooDeep();
    case scan::Flaw::Sort::kEmpty:
      return refusal(flaw.what).Marked(kErrNotJSON);
    case scan::Flaw::Sort::kSyntax:
      break;
  }
  return refusal("not valid JSON at " + flaw.where + ": " + flaw.what).Marked(kErrNotJSON);
}

// The parser's structure index (four bytes a structural character) and the document's tape
// (eight bytes a value) and strings over a text of size bytes, each written once from end to
// end while parsing: on huge pages where the text is large enough (see shared/huge_pages.h).
// Each range stays within what the parser allocated for that size.
void adviseHugePages(dom::parser& parser, dom::document& document, std::size_t size) {
  shared::AdviseHugePages(parser.implementation->structural_indexes.get(), size * sizeof(std::uint32_t));
  shared::AdviseHugePages(document.tape.get(), (size + 3) * sizeof(std::uint64_t));
  shared::AdviseHugePages(document.string_buf.get(), 5 * size / 3);
}

}  // namespace

fault::Result<Document> Document::Parse(std::string text) {
  const std::size_t from = std::string_view(text).substr(0, kBom.size()) == kBom ? kBom.size() : 0;

  // Bound the nesting before the parser runs, so that no hostile text costs it anything. The
  // scan then says what comes first: a flaw before the deep part (a second document, say) is
  // the better reason. It stops at its first flaw, so it too ends at the bound.
  if (scan::TooDeepAt(std::string_view(text).substr(from), kMaxDepth)) {
    const std::optional<scan::Flaw> flaw = scan::FirstFlaw(std::string_view(text).substr(from), kMaxDepth);
    return flaw ? flawRefusal(*flaw) : tooDeep();
  }

  if (text.capacity() - text.size() < kPadding) text.reserve(text.size() + kPadding);
  const std::string_view body = std::string_view(text).substr(from);
  auto parsed = std::make_unique<Parsed>();
  {
    // The parser's working memory (the structure index, four bytes per structural character)
    // is needed only while parsing; the document holds everything values refer to.
    dom::parser parser;
    // The parser does not count an empty innermost object or list against its limit, and
    // counts the others from one; one level of room leaves the bound to the scan above.
    if (const auto code = parser.allocate(body.size(), kMaxDepth + 1)) return parserRefusal(code);
    if (const auto code = parsed->document.allocate(std::max(body.size(), dom::MINIMAL_DOCUMENT_CAPACITY))) {
      return parserRefusal(code);
    }
    adviseHugePages(parser, parsed->document, body.size());
    const auto root = parser.parse_into_document(parsed->document, body.data(), body.size(), false);
    if (root.error() != simdjson::SUCCESS) {
      // The parser says only what kind of flaw it met; the scan finds where.
      const std::optional<scan::Flaw> flaw = scan::FirstFlaw(body, kMaxDepth);
      return flaw ? flawRefusal(*flaw) : parserRefusal(root.error());
    }
    parsed->root = root.value_unsafe();
  }
  return Document(std::move(parsed));
}

fault::Result<std::optional<fault::Error>> Refusal(
    const std::function<fault::Result<std::size_t>(std::span<char>)>& more) {
  fault::Result<std::optional<scan::Flaw>> flaw = scan::FirstFlaw(more, kMaxDepth);
  if (!flaw.ok()) return std::move(flaw).error();
  if (!*flaw) return std::optional<fault::Error>();
  return std::optional<fault::Error>(flawRefusal(**flaw));
}

// --- Parser

struct Parser::held {
  dom::parser parser;
  std::string text;  // the part being parsed, with the padding the parser reads past its end
};

Parser::Parser() : held_(std::make_unique<held>()) {}
Parser::~Parser() = default;

fault::Result<Value> Parser::Parse(std::initializer_list<std::string_view> pieces) {
  std::string& copy = held_->text;
  copy.clear();
  for (const std::string_view piece : pieces) copy.append(piece);
  if (copy.capacity() - copy.size() < kPadding) copy.reserve(copy.size() + kPadding);
  return ParseInPlace(copy);
}

fault::Result<Value> Parser::ParseInPlace(std::string_view text) {
  dom::parser& parser = held_->parser;
  // Grown only for a larger part than any before it, with the nesting bound of a whole document.
  if (parser.capacity() < text.size() || parser.max_depth() < kMaxDepth + 1) {
    if (const auto code = parser.allocate(std::max(text.size(), parser.capacity()), kMaxDepth + 1)) {
      return parserRefusal(code);
    }
  }
  const auto root = parser.parse(text.data(), text.size(), false);
  if (root.error() != simdjson::SUCCESS) return parserRefusal(root.error());
  Value value;
  value.handle_ = pack(root.value_unsafe());
  return value;
}

// --- Members

fault::Result<Members> Members::Of(const Value& value, std::span<const std::string_view> known, Unknown unknown,
                                   const Path& at) {
  fault::Result<Object> object = value.AsObject(at);
  if (!object.ok()) return std::move(object).error();
  return Of(*object, known, unknown, at);
}

namespace {

// The refusal of a known name given a second time, as again: the first spelling is looked for
// again only now, so that reading a sound object keeps no spellings.
fault::Error twice(const Object& object, std::span<const std::string_view> known, std::size_t match,
                   std::string_view again, const Path& at) {
  std::string_view spelled = again;
  for (const Member member : object) {
    if (member.name == known[match] || EqualFold(member.name, known[match])) {
      spelled = member.name;
      break;
    }
  }
  std::string text = at.Subject() + " gives the member " + Quoted(known[match], false) + " twice";
  if (spelled != again) {
    text += ", as " + Quoted(shared::Shorten(spelled), false) + " and " + Quoted(shared::Shorten(again), false);
  }
  return refusal(std::move(text));
}

// Whether two names are the same bytes, without a call: a member name is mostly a few bytes,
// where calling memcmp costs more than comparing them. Up to sixteen bytes are two loads of
// each that may overlap, of eight, four or one byte at a time.
bool sameName(std::string_view a, std::string_view b) {
  const std::size_t n = a.size();
  if (n != b.size()) return false;
  const char* x = a.data();
  const char* y = b.data();
  const auto two = [&](auto width) {
    using word = decltype(width);
    word p[2];
    word q[2];
    std::memcpy(&p[0], x, sizeof(word));
    std::memcpy(&p[1], x + n - sizeof(word), sizeof(word));
    std::memcpy(&q[0], y, sizeof(word));
    std::memcpy(&q[1], y + n - sizeof(word), sizeof(word));
    return ((p[0] ^ q[0]) | (p[1] ^ q[1])) == 0;
  };
  if (n > 16) return std::memcmp(x, y, n) == 0;
  if (n >= 8) return two(std::uint64_t{});
  if (n >= 4) return two(std::uint32_t{});
  for (std::size_t i = 0; i < n; ++i) {
    if (x[i] != y[i]) return false;
  }
  return true;
}

}  // namespace

fault::Result<Members> Members::Of(const Object& object, std::span<const std::string_view> known, Unknown unknown,
                                   const Path& at) {
  if (known.size() > kMostNames) throw fault::Bug("json: more known member names than Members holds");
  Members members(known, at);
  // Documents mostly spell the names as the reader's table does, and in its order: the name
  // after the one matched last is tried first, then every name byte for byte, and only then
  // without regard to case. No two known names fold to the same, so an exact match is the
  // match the folding would find. The parser's members are walked as they are, and each value
  // is written where it is kept, with no copy of a member in between.
  std::size_t next = 0;
  const auto walked = unpack<dom::object>(object.handle_);
  for (auto it = walked.begin(); it != walked.end(); ++it) {
    const Member member{it.key(), {}};
    std::size_t match = known.size();
    if (next < known.size() && sameName(member.name, known[next])) {
      match = next;
    } else {
      for (std::size_t i = 0; i < known.size(); ++i) {
        if (sameName(member.name, known[i])) {
          match = i;
          break;
        }
      }
      for (std::size_t i = 0; match == known.size() && i < known.size(); ++i) {
        if (EqualFold(member.name, known[i])) match = i;
      }
    }
    if (match == known.size()) {
      if (unknown == Unknown::kIgnore) continue;
      return refusal(at.Subject() + " has the member " + Quoted(shared::Shorten(member.name), false) +
                     ", which this build does not know");
    }
    const std::uint32_t bit = std::uint32_t{1} << match;
    if ((members.given_ & bit) != 0) return twice(object, known, match, member.name, at);
    members.given_ |= bit;
    members.values_[match].handle_ = pack(it.value());
    next = match + 1;
  }
  return members;
}

Members::Members(const Members& other) : known_(other.known_), at_(other.at_), given_(other.given_) {
  for (std::uint32_t left = given_; left != 0; left &= left - 1) {
    const auto i = static_cast<std::size_t>(__builtin_ctz(left));
    values_[i] = other.values_[i];
  }
}

Members& Members::operator=(const Members& other) {
  known_ = other.known_;
  at_ = other.at_;
  given_ = other.given_;
  for (std::uint32_t left = given_; left != 0; left &= left - 1) {
    const auto i = static_cast<std::size_t>(__builtin_ctz(left));
    values_[i] = other.values_[i];
  }
  return *this;
}

bool Members::Has(std::size_t name) const { return Get(name).has_value(); }

std::optional<Value> Members::Raw(std::size_t name) const {
  if (name >= known_.size()) throw fault::Bug("json: a member index beyond the known names");
  if ((given_ & (std::uint32_t{1} << name)) == 0) return std::nullopt;
  return values_[name];
}

std::optional<Value> Members::Get(std::size_t name) const {
  std::optional<Value> value = Raw(name);
  if (value && value->IsNull()) return std::nullopt;
  return value;
}

namespace {

template <typename T, typename Read>
fault::Status readInto(const Members& members, std::size_t name, T& out, Read read) {
  const std::optional<Value> value = members.Get(name);
  if (!value) return fault::Ok();
  const Path at = members.At(name);
  auto got = read(*value, at);
  if (!got.ok()) return std::move(got).error();
  out = T(*got);
  return fault::Ok();
}

}  // namespace

// A text member, the kind a record is mostly made of, is read straight from the parser's
// value; anything else (missing, null, of another type) goes the way of every read.
bool Members::plainText(std::size_t name, std::string_view& out) const {
  if (name >= known_.size() || (given_ & (std::uint32_t{1} << name)) == 0) return false;
  return unpack<dom::element>(values_[name].handle_).get_string().get(out) == simdjson::SUCCESS;
}

fault::Status Members::Text(std::size_t name, std::string& out) const {
  if (std::string_view text; plainText(name, text)) {
    out.assign(text);
    return fault::Ok();
  }
  return readInto(*this, name, out, [](const Value& v, const Path& at) { return v.Text(at); });
}
fault::Status Members::Text(std::size_t name, std::string_view& out) const {
  if (plainText(name, out)) return fault::Ok();
  return readInto(*this, name, out, [](const Value& v, const Path& at) { return v.Text(at); });
}
fault::Status Members::Bool(std::size_t name, bool& out) const {
  return readInto(*this, name, out, [](const Value& v, const Path& at) { return v.Bool(at); });
}
fault::Status Members::Int(std::size_t name, std::int64_t& out) const {
  // A whole number that fits, as most are, straight from the parsed value.
  if (name < known_.size() && (given_ & (std::uint32_t{1} << name)) != 0) {
    const auto element = unpack<dom::element>(values_[name].handle_);
    if (element.type() == dom::element_type::INT64) {
      out = element.get_int64().value_unsafe();
      return fault::Ok();
    }
  }
  return readInto(*this, name, out, [](const Value& v, const Path& at) { return v.Int(at); });
}
fault::Status Members::UInt(std::size_t name, std::uint64_t& out) const {
  return readInto(*this, name, out, [](const Value& v, const Path& at) { return v.UInt(at); });
}
fault::Status Members::Number(std::size_t name, double& out) const {
  return readInto(*this, name, out, [](const Value& v, const Path& at) { return v.Number(at); });
}

}  // namespace rvane::json
