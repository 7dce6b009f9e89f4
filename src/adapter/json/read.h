#pragma once
// The strict JSON reader every JSON input of the tool goes through, and the small decoding kit
// that record readers build their documents' shapes with.
//
// Parse refuses anything but exactly one JSON document: nothing but white space may follow the
// first value ("{}{}" and "{} 1" are refused and marked kErrTrailing), and invalid UTF-8, a
// truncated document and nesting deeper than kMaxDepth levels (marked kErrTooDeep, found before
// the parser runs) are refused as well. A leading UTF-8 byte order mark is passed over. Every
// refusal is a CONFIG failure; a syntax error names its line and column.
//
// Decoding is by hand on top: Members sorts an object's members out against the names a reader
// knows, matching them without regard to letter case (Unicode simple case folding, so that
// "Spec_Version" is "spec_version"), refusing a name given twice and refusing or passing over
// the names it does not know, as the reader asks; the typed reads say what was found where
// something else was due ("rows[2].verdict is a number where text is due"). Nothing here
// recurses over a document, and nothing throws.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "fault/error.h"
#include "fault/result.h"

namespace rvane::json {

// The deepest nesting of objects and lists a document may have: "[[]]" nests two levels.
inline constexpr std::size_t kMaxDepth = 512;
// The spare capacity after a text's end that lets Parse read it where it is, without a copy.
inline constexpr std::size_t kPadding = 64;

extern const fault::Sentinel kErrTrailing;  // "there is more than one document in the file"
extern const fault::Sentinel kErrTooDeep;   // "the document nests deeper than 512 levels"
// The text is no JSON document, or one cut short: not a document with the wrong members.
extern const fault::Sentinel kErrNotJSON;   // "the text is not one whole JSON document"

enum class Type { kNull, kBool, kNumber, kText, kList, kObject };

// "null", "true or false", "a number", "text", "a list", "an object".
std::string_view Describe(Type type);

// Whether two names are the same without regard to letter case (Unicode simple case folding).
bool EqualFold(std::string_view a, std::string_view b);

// Where a value stands in its document, for messages: "rows[2].stored.email". A path refers to
// its parent, which has to outlive it; Member and Index are therefore not offered on temporaries.
// Nothing is rendered until a message needs it.
class Path {
 public:
  Path() = default;  // the document itself

  Path Member(std::string_view name) const&;
  Path Member(std::string_view name) const&& = delete;
  Path Index(std::size_t index) const&;
  Path Index(std::size_t index) const&& = delete;

  bool IsDocument() const { return parent_ == nullptr; }
  // Empty for the document; a name that is not plain letters, digits and "_" is written
  // ["quoted"].
  std::string Text() const;
  // "the document", or the path.
  std::string Subject() const;

 private:
  const Path* parent_ = nullptr;
  std::string_view name_;
  std::size_t index_ = 0;
  bool isIndex_ = false;
};

namespace detail {
// The parser's own value handle, kept as bytes so that its header stays out of this one.
struct alignas(8) Handle {
  unsigned char bytes[16];
};
}  // namespace detail

class Object;
class List;

// One value of a parsed document; valid as long as its Document lives. Texts are views into
// the document.
class Value {
 public:
  Type type() const;
  bool IsNull() const { return type() == Type::kNull; }

  // Each typed read fails when the value is of another type, naming the path and both types.
  fault::Result<std::string_view> Text(const Path& at) const;
  fault::Result<bool> Bool(const Path& at) const;
  // A whole number written without fraction or exponent, within the 64 bits.
  fault::Result<std::int64_t> Int(const Path& at) const;
  fault::Result<std::uint64_t> UInt(const Path& at) const;
  // Any number.
  fault::Result<double> Number(const Path& at) const;
  fault::Result<Object> AsObject(const Path& at) const;
  fault::Result<List> AsList(const Path& at) const;

 private:
  friend class Document;
  friend class List;
  friend class Members;
  friend class Object;
  friend class Parser;
  detail::Handle handle_;
};

// The elements of a list, in order.
class List {
 public:
  class Iterator {
   public:
    Value operator*() const;
    Iterator& operator++();
    bool operator==(const Iterator& other) const;

   private:
    friend class List;
    detail::Handle handle_;
  };

  std::size_t size() const;
  bool empty() const { return size() == 0; }
  Iterator begin() const;
  Iterator end() const;

 private:
  friend class Value;
  detail::Handle handle_;
};

struct Member {
  std::string_view name;  // as written
  Value value;
};

// The members of an object, in the document's order, duplicates and all.
class Object {
 public:
  class Iterator {
   public:
    Member operator*() const;
    Iterator& operator++();
    bool operator==(const Iterator& other) const;

   private:
    friend class Object;
    detail::Handle handle_;
  };

  std::size_t size() const;
  bool empty() const { return size() == 0; }
  Iterator begin() const;
  Iterator end() const;

 private:
  friend class Members;
  friend class Value;
  detail::Handle handle_;
};

// One parsed JSON document. The text is read where it lies when it has kPadding bytes of spare
// capacity (see boundedfile::Read), and is released as soon as it is parsed: the document keeps
// only the parsed form. The parser's working memory is released too, so that a large document
// costs about twice its size once read.
class Document {
 public:
  static fault::Result<Document> Parse(std::string text);

  Document(Document&&) noexcept;
  Document& operator=(Document&&) noexcept;
  ~Document();

  Value Root() const;

 private:
  struct Parsed;
  explicit Document(std::unique_ptr<Parsed> parsed);
  std::unique_ptr<Parsed> parsed_;
};

// What a reader that could not take a document as it arrived asks before reading it whole: the
// refusal Document::Parse would give the text that more writes a piece at a time into its
// argument (as far as it has room, how many bytes that was, none at the end), where the
// reader's own pass finds a flaw in it, with its line and column; nothing where it finds none.
// The pass stops at the flaw, so that a document broken early and running on for gigabytes
// costs what stands before its flaw, in memory of a piece and the longest word or number. A
// failure of more is the result's.
fault::Result<std::optional<fault::Error>> Refusal(const std::function<fault::Result<std::size_t>(std::span<char>)>& more);

// Parses one document after another into the same memory, for a reader that takes a large
// document a part at a time: the parser's index, tape and strings are sized for the largest
// part and then reused, so each part is parsed in memory already touched. Each Parse ends the
// document before it, whose values must no longer be used. A refusal is a CONFIG failure in
// the words of Document::Parse, but without the search for where the flaw is and with the
// parser's own bound on nesting: a reader that needs either parses the whole document with
// Document::Parse.
class Parser {
 public:
  Parser();
  Parser(const Parser&) = delete;
  Parser& operator=(const Parser&) = delete;
  ~Parser();

  // The root of the document the pieces make one after another; they are copied and need not
  // outlive the call.
  fault::Result<Value> Parse(std::initializer_list<std::string_view> pieces);
  // The root of the document text is, read where it lies: kPadding bytes after its end must be
  // readable, as they are in a string with that much capacity to spare. The values hold
  // nothing of the text, which need not outlive the call.
  fault::Result<Value> ParseInPlace(std::string_view text);

 private:
  struct held;
  std::unique_ptr<held> held_;
};

// What a reader does with a member whose name it does not know.
enum class Unknown { kRefuse, kIgnore };

// The members of one object sorted out against the names a reader knows, looked up by the
// index of the name in the reader's table:
//
//   enum { kEntity, kRow };
//   constexpr std::array<std::string_view, 2> kRowNames = {"entity", "row"};
//   auto members = json::Members::Of(value, kRowNames, json::Unknown::kRefuse, at);
//   if (!members.ok()) return members.error();
//   if (auto read = members->Text(kEntity, row.Entity); !read.ok()) return read;
//
// A null member counts as missing everywhere except Raw. The known names must outlive the
// Members, and a Members must outlive the paths At gives.
class Members {
 public:
  // As many names as the largest table of a reader, and a few more: a Members is returned by
  // value, and every name of room is copied with it.
  static constexpr std::size_t kMostNames = 16;

  // Refuses a value that is not an object; a known name given twice, in any letter case; and,
  // with Unknown::kRefuse, the first member whose name is not known.
  static fault::Result<Members> Of(const Value& value, std::span<const std::string_view> known, Unknown unknown,
                                   const Path& at);
  static fault::Result<Members> Of(const Object& object, std::span<const std::string_view> known, Unknown unknown,
                                   const Path& at);

  // A copy holds the values given and leaves the rest of the room unset, as the original does:
  // a Members is copied on its way out of Of for every object a record is made of.
  Members(const Members& other);
  Members& operator=(const Members& other);

  // Given and not null.
  bool Has(std::size_t name) const;
  std::optional<Value> Get(std::size_t name) const;
  // Given, null included.
  std::optional<Value> Raw(std::size_t name) const;
  // Where the member stands, for the reads of what it holds.
  Path At(std::size_t name) const& { return at_.Member(known_[name]); }
  Path At(std::size_t name) const&& = delete;

  // Typed reads of one member: out is left as it was when the member is missing or null.
  fault::Status Text(std::size_t name, std::string& out) const;
  fault::Status Text(std::size_t name, std::string_view& out) const;
  fault::Status Bool(std::size_t name, bool& out) const;
  fault::Status Int(std::size_t name, std::int64_t& out) const;
  fault::Status UInt(std::size_t name, std::uint64_t& out) const;
  fault::Status Number(std::size_t name, double& out) const;

 private:
  Members(std::span<const std::string_view> known, const Path& at) : known_(known), at_(at) {}
  // The text of a member given as text, into out; false for any other member, out unchanged.
  bool plainText(std::size_t name, std::string_view& out) const;

  std::span<const std::string_view> known_;
  Path at_;
  std::uint32_t given_ = 0;
  // Only the values given_ marks are ever read, so the rest are left unset.
  std::array<Value, kMostNames> values_;
};

}  // namespace rvane::json
