#pragma once
// A CSV file the user already has, read as the source of a corrupt run: a survey pass that
// checks the header, counts the records and samples every column, then a reading pass that
// hands the records out one by one. The file stays open from Open to Close, so both passes read
// the same file, and a file that changes between them is refused rather than half-damaged.
//
// The file is opened and its path asked after through the store::Reader Open is given (the
// system's disk by default), which outlives the File: a test or a fuzz target hands it bytes.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

#include "adapter/sourcecsv/tokenizer.h"
#include "adapter/store/disk.h"
#include "adapter/store/reader.h"
#include "app/damage/run.h"
#include "app/generate/halt.h"
#include "domain/dataset/table.h"
#include "fault/result.h"

namespace rvane::sourcecsv {

inline constexpr std::size_t kMaxColumns = 16384;      // the widest sheet a spreadsheet holds
inline constexpr std::int64_t kSampleBytes = 16777216;  // the sample budget of the whole file
inline constexpr std::int64_t kSampleCap = 1000;        // most values sampled per column
inline constexpr std::int64_t kValueCost = 24;         // counted per sampled value beside its bytes
inline constexpr std::size_t kZeroByteWindow = 8192;   // looked at for a zero byte

// What the checks between the passes compare: which file it is, how long, when last written.
struct Identity {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  std::int64_t modifiedSeconds = 0;
  std::int64_t modifiedNanos = 0;
  friend bool operator==(const Identity&, const Identity&) = default;
};

class File final : public damage::Records {
 public:
  // Opens the file and runs the survey, asking stop before the first record and every 64th
  // after it. Every refusal of the content is a DATA failure naming the file; a failure of the
  // file system is IO.
  static fault::Result<std::unique_ptr<File>> Open(const std::string& path, char32_t delimiter,
                                                   const generate::Halt& stop,
                                                   store::Reader& reader);

  ~File() override;
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  // The entity of the path, the header as written, the records the survey counted.
  const dataset::Table& Table() const override { return table_; }
  // One per column, in header order.
  const std::vector<dataset::Sample>& Samples() const { return samples_; }
  // The file began with the UTF-8 byte order mark (the damaged copy is written without it).
  bool HadByteOrderMark() const { return bom_; }
  // The lines with nothing on them the survey left out: in a file of several columns such a
  // line is no record, so it takes no row number and does not reach the copy. A file of one
  // column reads it as a record of one empty value, and leaves none out.
  std::int64_t EmptyLinesLeftOut() const { return emptyLines_; }
  // The separator the file looks written with when its header reads as one column: the first
  // of a tab, a semicolon and a vertical bar the header holds; 0 for none or for a wider header.
  char LooksSeparatedBy() const { return looksSeparatedBy_; }

  // The reading pass: the next record into record (its strings reused, QuotedEmpty marking
  // the fields written "", Line the record's bytes when a CSV writer with this file's delimiter
  // writes its values back as exactly them), false at the end. The first call starts the pass;
  // the end and every failure close the file. Line holds until the next call.
  fault::Result<bool> Next(dataset::Record& record) override;
  // The same, leaving Values as they were when the record comes with its Line.
  fault::Result<bool> NextCopied(dataset::Record& record) override;
  // At most most records that are only copied, together, from a file whose records the survey
  // found each on a line of its own and as a writer writes it: the lines the reading pass has
  // at hand whole, up to the first empty line or line ended by a carriage return. None from
  // any other file, or where the next line is not such; Next and NextCopied read on after them.
  fault::Result<damage::CopiedLines> NextCopiedLines(std::int64_t most) override;

  // Closes the file if it is still open; closing twice is harmless.
  fault::Status Close();

 private:
  File(std::string path, std::string delimiter, store::Reader& reader, std::unique_ptr<store::ReadFile> file,
       Identity opened);
  fault::Status survey(const generate::Halt& stop);
  fault::Status readHeader(Tokenizer& pass, std::vector<std::string>& header);
  fault::Status usableHeader(const std::vector<std::string>& header) const;
  void gather(const std::vector<std::string_view>& values, std::int64_t row);
  fault::Status unchanged();
  // The failure in words; more is appended to the tokenizer's account, and hint replaces the
  // usual advice (unless the header suggests another delimiter).
  fault::Error readFailure(const Failure& failure, std::string_view more = {}, std::string_view hint = {}) const;
  fault::Error changedUnderneath(const std::string& what);
  fault::Error ragged(std::int64_t line, std::size_t fields, std::string_view more, std::string_view hint) const;
  fault::Error raggedInSurvey(Tokenizer& pass, std::vector<std::string>& fields, std::size_t count,
                              std::int64_t rows);
  // The advice for a record shorter, and for one wider, than the header, read on past it.
  fault::Error shortInSurvey(Tokenizer& pass, std::vector<std::string>& fields, std::size_t count,
                             std::int64_t line) const;
  fault::Error wideInSurvey(std::size_t count, std::int64_t rows, std::int64_t line) const;
  // failed, unless the file changed since it was opened: then that.
  fault::Error failedReading(fault::Error failed);
  fault::Result<bool> next(dataset::Record& record, bool copied);
  // Starts the reading pass, once: the file unchanged and the header read again.
  fault::Status beginReading();
  std::string separated() const;

  std::string path_;
  std::string delimiter_;  // its UTF-8 bytes
  store::Reader& reader_;
  std::unique_ptr<store::ReadFile> file_;  // null once closed
  Identity opened_;
  dataset::Table table_;
  std::vector<dataset::Sample> samples_;
  std::vector<std::int64_t> budget_;  // sample bytes left per column
  std::size_t sampling_ = 0;          // columns whose sample may still take a value
  bool bom_ = false;
  std::int64_t emptyLines_ = 0;
  char looksSeparatedBy_ = 0;
  // Every record the survey read takes one line and is written as a CSV writer writes it, in
  // a file of several columns: the reading pass finds a copied record by its line feed.
  bool linesOnly_ = false;
  std::unique_ptr<Tokenizer> reading_;  // the reading pass, once started
  std::vector<std::string_view> fields_;  // the reading pass's record, views into reading_
  bool readingDone_ = false;
  std::int64_t row_ = 0;
};

// How data split by that delimiter (its UTF-8 bytes) is called: "comma separated", "tab
// separated", "semicolon separated", "vertical bar separated", or the character in quotation
// marks followed by " separated".
std::string Separated(std::string_view delimiter);

// "a tab", "a semicolon", "a vertical bar", "a comma", or the character in quotation marks.
std::string SeparatorNamed(char separator);

// How a user passes that separator on the command line: "--delimiter tab", "--delimiter ';'".
std::string DelimiterFlag(char separator);

// The last element of the path without its extension: cut at the last "." unless that is its
// first character ("contacts.csv" is contacts, ".env" stays ".env", "a.b.csv" is a.b).
std::string EntityOf(std::string_view path);

}  // namespace rvane::sourcecsv
