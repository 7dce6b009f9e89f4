#pragma once
// The tokenizer under the source reader: one pass over an open file from its first byte,
// record by record, checking UTF-8 as it goes and keeping the line of every record. It finds
// the delimiters, quotes and line ends of 64 bytes at a time and hands the fields out as views.
// A record's bytes stay in the buffer until the next record is asked for, so the views, and the
// record's line, live until then; the buffer grows only as far as the longest record needs.
// The open file belongs to the caller and outlives the tokenizer; it is read by place, so that
// two tokenizers over one file, or a look back at its start, do not disturb each other.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "adapter/store/reader.h"
#include "shared/stops.h"

namespace rvane::sourcecsv {

// Most bytes one record (the header included) may take, its line break counted.
inline constexpr std::size_t kMaxRecordBytes = 1048576;

// What stopped a record from being read.
enum class Fault {
  kNone,
  kTooLong,     // the record takes more than kMaxRecordBytes
  kBareQuote,   // a quotation mark inside a field that does not start with one
  kBadQuote,    // something other than a delimiter or a line end after a closing quotation mark
  kUnclosed,    // a quoted field still open at the end of the file
  kLoneReturn,  // a carriage return outside quotes that no line feed follows
  kNotUtf8,     // a byte that does not begin a well-formed UTF-8 character
  kSecondMark,  // a byte order mark right after the one the file begins with
  kRagged,      // a record whose number of fields differs from the header's (found by the caller)
  kSystem,      // the read itself failed
};

struct Failure {
  Fault fault = Fault::kNone;
  std::int64_t line = 0;    // where: the record's first line for kTooLong and kRagged
  std::int64_t column = 0;  // 1-based, in characters; 0 for kTooLong, kRagged and kSystem
  unsigned char byte = 0;   // kNotUtf8: the byte that begins no character
  int code = 0;             // kSystem: the errno of the read
  std::int64_t fields = 0;  // kRagged: how many fields the record has
  std::int64_t header = 0;  // kRagged: how many the header has
};

class Tokenizer {
 public:
  enum class Got { kRecord, kEnd, kFailed };

  // delimiter: the UTF-8 bytes of one character (1 to 4 bytes), none of them a quotation
  // mark, a line feed or a carriage return.
  Tokenizer(store::ReadFile& file, std::string_view delimiter);
  Tokenizer(const Tokenizer&) = delete;
  Tokenizer& operator=(const Tokenizer&) = delete;

  // The next record: its fields in fields[0, min(count, keep)), views into the tokenizer that
  // hold until the next call; fields past keep are counted in count but not kept, so that a
  // record far wider than expected costs no memory. kEnd at the end of the file (a final line
  // break makes no extra record); kFailed with failure() set, after which every call fails the
  // same way.
  Got Next(std::vector<std::string_view>& fields, std::size_t keep, std::size_t& count);
  // The same with the fields copied, each string's capacity reused.
  Got Next(std::vector<std::string>& fields, std::size_t keep, std::size_t& count);
  // The next record, for a caller that knows it takes one line and is written as a CSV writer
  // writes it (a survey of the same file found every record so): its bytes up to the next
  // line feed, found without tokenizing them, as Line(), with AsWritten() and EmptyLine() as
  // Next would say them and no fields. Called after Next gave the header, since a byte order
  // mark is looked for only before the first record. The same Got and failures as Next, the
  // checks of the bytes that do not depend on the fields included: a record too long, a byte
  // that is not UTF-8, a failed read, a carriage return that ends the file.
  Got NextLine();
  // For the same caller as NextLine, at most most records taken together: the lines from the
  // next one on that the bytes read and checked so far hold whole, each with something on it
  // and ending with a line feed alone and no longer than a record may be, stopping before the
  // first line that is not so, which NextLine then reads. Line() holds them, joined by their
  // line feeds without the last one, until the next call; how many they are, 0 for none.
  std::int64_t NextLines(std::int64_t most);

  const Failure& failure() const { return failure_; }
  // The line the last record given (or the one that failed) starts on, from 1.
  std::int64_t RecordLine() const { return recordLine_; }
  // The file began with the UTF-8 byte order mark, which is not part of the first record: as
  // its first bytes, or right inside the quotation mark that opens the first field, where some
  // programs put it. A second mark right after that one is refused (kSecondMark).
  bool HadByteOrderMark() const { return bom_; }
  // The last record given was a line with nothing on it: one empty field, not quoted.
  bool EmptyLine() const { return emptyLine_; }
  // The last record given holds a line feed inside quotation marks: it takes several lines.
  bool QuotedLineFeed() const { return quotedLineFeed_; }
  // The places among the kept fields of the last record given of those written "", in order.
  const std::vector<std::size_t>& QuotedEmpty() const { return quotedEmpty_; }
  // The bytes of the last record given, without its line end; they hold until the next call.
  std::string_view Line() const { return {buf_.get() + (recordStart_ - base_), lineBytes_}; }
  // Whether a CSV writer with this delimiter writes the last record's fields back as exactly
  // Line(): each field quoted only when it holds a quotation mark, a line break or the whole
  // delimiter, or when it is empty and was quoted; and not a line of one empty field, which a
  // writer quotes. Then copying the line copies the record.
  bool AsWritten() const { return asWritten_; }

 private:
  // A kept field with a quotation mark written twice, unescaped into unescaped_: its view is
  // made once the record is whole, since unescaped_ may move as it grows.
  struct escapedField {
    std::size_t field;
    std::size_t from;
    std::size_t size;
  };

  bool refill();
  bool ensure(std::size_t n);
  void validate();
  std::size_t scanEnd() const;
  enum class More { kMore, kEnd, kFailed };
  More more();
  Got fail(Fault fault, std::int64_t at);
  Got fail(Fault fault, std::int64_t line, std::int64_t lineStart, std::int64_t at);
  Got tooLong();
  void beginRecord();
  Got endRecord(std::vector<std::string_view>& fields);
  Got lineEnd(std::vector<std::string_view>& fields);
  Got fileEnd(std::vector<std::string_view>& fields);
  bool delimiterHere();
  // Reads the record Next began, into got, when it is plain, with a delimiter of one byte.
  // False when it is not: then pos_ stands at the start of the field it could not read, the
  // fields before it are kept, and met says how many they are, for the scan to go on from
  // there. (A flag and places rather than an optional, which the compiler returned through
  // memory, stalling on every record.)
  bool plainRecord(std::vector<std::string_view>& fields, std::size_t keep, std::size_t& count, Got& got,
                   std::size_t& met);
  // The scan of the fields of the record Next began, for a delimiter of one byte or of
  // several: one function per state a field passes through.
  template <bool kWide>
  class Scan;
  Got startingMark();
  std::int64_t columnAt(std::int64_t lineStart, std::int64_t at) const;
  std::int64_t absolute(std::size_t index) const { return base_ + static_cast<std::int64_t>(index); }
  // The place of a buffer index in the record being read.
  std::size_t inRecord(std::size_t index) const { return static_cast<std::size_t>(absolute(index) - recordStart_); }
  bool delimiterAt(std::size_t index) const;

  store::ReadFile& file_;  // outlives the tokenizer, read by place only
  std::string delimiter_;
  // Outside quotes the delimiter's first byte, the quotation mark, the line feed and the
  // carriage return end a run of field text; inside quotes only the quotation mark does, and
  // the others are noted on the way (a line feed starts a line, and any of them is a reason
  // the field is quoted).
  shared::Stops stops_;
  std::unique_ptr<char[]> buf_;  // capacity_ bytes and kSlack more that a block may read
  std::size_t capacity_ = 0;
  std::size_t pos_ = 0;     // the next byte to tokenize
  std::size_t end_ = 0;     // bytes before it are checked UTF-8
  std::size_t filled_ = 0;  // bytes read into the buffer
  std::int64_t base_ = 0;   // the file offset of buf_[0]
  std::int64_t readAt_ = 0; // the file offset of the next read
  // The stops of the 64 bytes from blockFrom_, as bits from it, the bits past scanEnd() clear
  // (blockCut_ when there are such bits); stale once a refill moves the bytes.
  static constexpr std::size_t kNoBlock = std::size_t{1} << 62;  // past any index: no block kept
  std::size_t blockFrom_ = kNoBlock;
  std::uint64_t block_ = 0;
  bool blockCut_ = false;
  bool eof_ = false;
  bool started_ = false;
  bool bom_ = false;
  bool markInQuote_ = false;  // the mark stood inside the first quotation mark
  bool skipMark_ = false;     // and the first field has not passed it yet
  bool emptyLine_ = false;
  bool asWritten_ = false;
  bool quotedLineFeed_ = false;
  bool bad_ = false;  // end_ stops at a byte that is not UTF-8
  std::int64_t line_ = 1;          // the line pos_ is on
  std::int64_t lineStart_ = 0;     // the file offset that line begins at
  std::int64_t recordStart_ = 0;   // the file offset the record being read begins at
  std::int64_t recordLine_ = 1;
  std::size_t lineBytes_ = 0;      // the last record's bytes before its line end
  // The kept fields of the record being read, views into the buffer (empty for now where the
  // field is escaped), and how many of them there are; a refill that moves the record moves
  // them with it, through offsets_.
  std::vector<std::string_view> kept_;
  std::size_t keptCount_ = 0;
  std::vector<std::size_t> offsets_;
  std::vector<escapedField> escaped_;
  std::string unescaped_;
  std::vector<std::string_view> copied_;  // what the copying Next copies from
  std::vector<std::size_t> quotedEmpty_;
  Failure failure_;
};

}  // namespace rvane::sourcecsv
