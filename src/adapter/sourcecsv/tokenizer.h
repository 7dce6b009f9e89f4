#pragma once
// The tokenizer under the source reader: one pass over an open file from its first byte,
// record by record, through a buffer of fixed size, checking UTF-8 as it goes and keeping the
// line of every record. The file descriptor belongs to the caller and outlives the tokenizer.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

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
  Tokenizer(int fd, std::string_view delimiter);
  Tokenizer(const Tokenizer&) = delete;
  Tokenizer& operator=(const Tokenizer&) = delete;

  // The next record: its fields in fields[0, min(count, keep)), each string's capacity reused;
  // fields past keep are counted in count but not kept, so that a record far wider than
  // expected costs no memory. kEnd at the end of the file (a final line break makes no extra
  // record); kFailed with failure() set, after which every call fails the same way.
  Got Next(std::vector<std::string>& fields, std::size_t keep, std::size_t& count);

  const Failure& failure() const { return failure_; }
  // The line the last record given (or the one that failed) starts on, from 1.
  std::int64_t RecordLine() const { return recordLine_; }
  // The file began with the UTF-8 byte order mark, which is not part of the first record: as
  // its first bytes, or right inside the quotation mark that opens the first field, where some
  // programs put it. A second mark right after that one is refused (kSecondMark).
  bool HadByteOrderMark() const { return bom_; }
  // The last record given was a line with nothing on it: one empty field, not quoted.
  bool EmptyLine() const { return emptyLine_; }
  // The places among the kept fields of the last record given of those written "", in order.
  const std::vector<std::size_t>& QuotedEmpty() const { return quotedEmpty_; }

 private:
  bool refill();
  bool ensure(std::size_t n);
  void validate();
  Got fail(Fault fault, std::int64_t at);
  Got fail(Fault fault, std::int64_t line, std::int64_t lineStart, std::int64_t at);
  Got endRecord(std::vector<std::string>& fields, std::size_t keep, std::size_t count);
  Got startingMark();
  std::int64_t columnAt(std::int64_t lineStart, std::int64_t at) const;
  std::int64_t absolute(std::size_t index) const { return base_ + static_cast<std::int64_t>(index); }

  int fd_;
  std::string delimiter_;
  // The bytes that end a run of field text, as a table and as up to four bytes to compare
  // sixteen at a time: outside quotes the delimiter's first byte, the quotation mark, the line
  // feed and the carriage return; inside quotes the quotation mark and the line feed.
  using Stops = shared::Stops;
  // One run of field text appended to field: kStop at a stop byte, kMore after a refill, kEnd at
  // the end of the file, kFailed with failure_ set.
  enum class Step { kStop, kMore, kEnd, kFailed };
  Step take(std::string& field, const Stops& stops);
  Stops plain_;
  Stops quoted_;
  std::unique_ptr<char[]> buf_;
  std::size_t pos_ = 0;     // the next byte to tokenize
  std::size_t end_ = 0;     // bytes before it are checked UTF-8
  std::size_t filled_ = 0;  // bytes read into the buffer
  std::int64_t base_ = 0;   // the file offset of buf_[0]
  std::int64_t readAt_ = 0; // the file offset of the next read
  bool eof_ = false;
  bool started_ = false;
  bool bom_ = false;
  bool markInQuote_ = false;  // the mark stood inside the first quotation mark
  bool skipMark_ = false;     // and the first field has not passed it yet
  bool emptyLine_ = false;
  bool bad_ = false;  // end_ stops at a byte that is not UTF-8
  std::int64_t line_ = 1;          // the line pos_ is on
  std::int64_t lineStart_ = 0;     // the file offset that line begins at
  std::int64_t recordStart_ = 0;   // the file offset the record being read begins at
  std::int64_t recordLine_ = 1;
  std::string scratch_;  // where the fields past keep go
  std::vector<std::size_t> quotedEmpty_;
  Failure failure_;
};

}  // namespace rvane::sourcecsv
