#include "adapter/sourcecsv/file.h"

#include <sys/stat.h>

#include <cerrno>
#include <algorithm>
#include <cstring>
#include <map>
#include <set>

#include "domain/dataset/vocabulary.h"
#include "shared/prose.h"
#include "shared/text.h"
#include "shared/utf8.h"

namespace rvane::sourcecsv {

namespace {

using fault::Error;
using fault::Kind;

constexpr char kMark[] = "\xEF\xBB\xBF";

Error cannotRead(const std::string& path, int code) {
  return Error::Wrap(Kind::kIO, Error::Plain(std::strerror(code)), "cannot read " + path);
}

// A path of the wrong kind is an IO failure, as a recipe path naming a directory is: the file
// the command was pointed at is not one it can read.
Error notRegular(const std::string& path, const struct stat& status, std::string_view delimiter) {
  return Error::New(Kind::kIO, path + " is " + (S_ISDIR(status.st_mode) ? "a directory" : "a device or a pipe") +
                                    " rather than a file. This mode reads its source twice, once to count the "
                                    "records and once to damage them, so the source has to be a file that is "
                                    "still there the second time")
      .DoInstead("give the path of a " + Separated(delimiter) + " file");
}

Identity identityOf(const struct stat& status) {
  return Identity{status.st_dev, status.st_ino, status.st_size, static_cast<std::int64_t>(status.st_mtim.tv_sec),
                  static_cast<std::int64_t>(status.st_mtim.tv_nsec)};
}

std::string where(const Failure& failure) {
  return "line " + shared::Decimal(failure.line) + ", column " + shared::Decimal(failure.column);
}

// What the tokenizer found, in words that say how to mend it.
std::string parserSaid(const Failure& failure) {
  switch (failure.fault) {
    case Fault::kBareQuote:
      return where(failure) +
             " has a quotation mark inside a field that does not start with one. A field holding a quotation "
             "mark has to be wrapped in quotation marks, with the one inside written twice";
    case Fault::kBadQuote:
      return where(failure) +
             " has a quoted field that does not end where it should. A quotation mark is missing there, or "
             "there is one too many";
    case Fault::kUnclosed:
      return where(failure) +
             " opens a quoted field that is never closed: the file ends inside it. A quotation mark is "
             "missing there, or there is one too many";
    case Fault::kLoneReturn:
      return where(failure) +
             " has a carriage return that no line feed follows. A line ends with a line feed, or a carriage "
             "return and a line feed, and a line break inside a field has to be wrapped in quotation marks";
    case Fault::kRagged:
      return "line " + shared::Decimal(failure.line) + " has " + shared::Counted(failure.fields, "field") +
             " and the header row has " + shared::Decimal(failure.header);
    default:
      return "the tokenizer stopped without saying why";
  }
}

// The survey asks the stop check once for this many records: asked for each, it cost a
// thirtieth of the survey, and a signal is still answered within microseconds.
constexpr std::int64_t kRecordsPerStopCheck = 64;

constexpr char kCheckTheQuoting[] = "check the quoting on that line, or say which delimiter this file uses";

// How many records past a line wider than the header are read to tell whether most of the
// file is wider: enough to see past a few odd lines, few enough to cost nothing.
constexpr std::int64_t kLookedPastAWideLine = 1000;

// Whether a quoted field of the record holds the delimiter or a line break, which can only be
// written quoted and joins what may have been meant as fields of their own.
bool quotesJoinFields(const std::vector<std::string>& fields, std::size_t count, std::string_view delimiter) {
  for (std::size_t i = 0; i < count && i < fields.size(); ++i) {
    const std::string& field = fields[i];
    if (field.find(delimiter) != std::string::npos || field.find_first_of("\r\n") != std::string::npos) return true;
  }
  return false;
}

constexpr char kFirstLineIsTheHeader[] =
    "The first line is read as the header, so a file without one needs a header line added above its records";

// A header of one column that holds one of these was most likely split by it.
constexpr char kLikelySeparators[] = {'\t', ';', '|'};

// The first of them the name of a header's only column holds, or 0.
char likelySeparatorIn(std::string_view name) {
  for (const char separator : kLikelySeparators)
    if (name.find(separator) != std::string_view::npos) return separator;
  return 0;
}

// Whether a first line reads as the names of columns, perhaps after a "#" some programs put before
// the first (#id,name,city): two names or more, none empty, none beginning with a blank and none
// of more than three words, where a comment or a title reads as a sentence.
bool readAsNames(const std::vector<std::string>& names) {
  if (names.size() < 2) return false;
  for (std::size_t i = 0; i < names.size(); ++i) {
    std::string_view name = names[i];
    if (i == 0 && name.starts_with('#')) name.remove_prefix(1);
    if (name.empty() || name.front() == ' ' || name.front() == '\t' || shared::Trimmed(name).empty()) return false;
    if (std::count(name.begin(), name.end(), ' ') > 2) return false;
  }
  return true;
}

// Whether a field is written in digits, signs and points alone, as a number is and a name is not.
bool numeric(std::string_view field) {
  return !field.empty() && std::all_of(field.begin(), field.end(), [](char c) {
    return (c >= '0' && c <= '9') || c == '.' || c == ',' || c == '-' || c == '+';
  });
}

// How many of a line's fields hold something besides blanks.
std::size_t filledOf(const std::vector<std::string>& fields, std::size_t count) {
  std::size_t out = 0;
  for (std::size_t i = 0; i < count && i < fields.size(); ++i)
    if (!shared::Trimmed(fields[i]).empty()) ++out;
  return out;
}

std::string hexByte(unsigned char byte) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  return std::string("0x") + kDigits[byte >> 4] + kDigits[byte & 0xF];
}

}  // namespace

std::string Separated(std::string_view delimiter) {
  if (delimiter == ",") return "comma separated";
  if (delimiter == "\t") return "tab separated";
  if (delimiter == ";") return "semicolon separated";
  if (delimiter == "|") return "vertical bar separated";
  return "\"" + std::string(delimiter) + "\" separated";
}

std::string SeparatorNamed(char separator) {
  switch (separator) {
    case '\t': return "a tab";
    case ';': return "a semicolon";
    case '|': return "a vertical bar";
    case ',': return "a comma";
    default: return std::string("\"") + separator + "\"";
  }
}

std::string DelimiterFlag(char separator) {
  if (separator == '\t') return "--delimiter tab";
  return std::string("--delimiter '") + separator + "'";
}

std::string File::separated() const { return Separated(delimiter_); }

File::File(std::string path, std::string delimiter, store::Reader& reader, std::unique_ptr<store::ReadFile> file,
           Identity opened)
    : path_(std::move(path)), delimiter_(std::move(delimiter)), reader_(reader), file_(std::move(file)),
      opened_(opened) {}

File::~File() = default;

fault::Result<std::unique_ptr<File>> File::Open(const std::string& path, char32_t delimiter,
                                                const generate::Halt& stop, store::Reader& reader) {
  struct stat status {};
  std::string bytes;
  shared::AppendRune(bytes, delimiter);
  // Asked before the opening, which a named pipe nobody writes to would hold forever.
  if (reader.Status(path, status) == 0 && !S_ISREG(status.st_mode)) return notRegular(path, status, bytes);
  std::unique_ptr<store::ReadFile> opened;
  if (const int code = reader.Open(path, store::Reader::Opening::kWaiting, opened); code != 0) {
    return cannotRead(path, code);
  }
  // The path may have been replaced between its status and the opening.
  if (const int code = opened->Status(status); code != 0) return cannotRead(path, code);
  if (!S_ISREG(status.st_mode)) return notRegular(path, status, bytes);
  std::unique_ptr<File> file(new File(path, std::move(bytes), reader, std::move(opened), identityOf(status)));
  if (fault::Status surveyed = file->survey(stop); !surveyed.ok()) {
    (void)file->Close();
    return std::move(surveyed).error();
  }
  return file;
}

fault::Status File::readHeader(Tokenizer& pass, std::vector<std::string>& header) {
  std::size_t count = 0;
  switch (pass.Next(header, kMaxColumns + 1, count)) {
    case Tokenizer::Got::kEnd:
      return Error::New(Kind::kData, path_ + " is empty. This mode reads a header row and then the records under "
                                            "it, so give a file that has both");
    case Tokenizer::Got::kFailed:
      return readFailure(pass.failure());
    case Tokenizer::Got::kRecord:
      break;
  }
  if (count > kMaxColumns) {
    return Error::New(Kind::kData, path_ + " has " + shared::Decimal(static_cast<std::int64_t>(count)) +
                                      " columns, and this mode reads at most " +
                                      shared::Decimal(static_cast<std::int64_t>(kMaxColumns)) +
                                      ", the widest sheet a spreadsheet holds")
        .DoInstead("split the file into narrower ones, or leave out the columns nobody needs");
  }
  fault::Status usable = usableHeader(header);
  if (usable.ok() || filledOf(header, count) == count) return usable;
  // A first line with empty names may be a line above the header, such as counts a program wrote
  // before it: when it holds far less than the line under it, and that line names every column,
  // removing it is the fix, not naming its columns.
  std::vector<std::string> next;
  std::size_t below = 0;
  if (pass.Next(next, kMaxColumns + 1, below) != Tokenizer::Got::kRecord || below > kMaxColumns) return usable;
  next.resize(below);
  if (!readAsNames(next) || std::any_of(next.begin(), next.end(), [](const std::string& f) { return numeric(f); }) ||
      2 * filledOf(header, count) > below)
    return usable;
  return Error::New(Kind::kData, path_ + " has a first line that fills only " +
                                    shared::Decimal(static_cast<std::int64_t>(filledOf(header, count))) + " of its " +
                                    shared::Counted(static_cast<std::int64_t>(count), "field") + ", under which line " +
                                    shared::Decimal(pass.RecordLine()) + " names each of its " +
                                    shared::Decimal(static_cast<std::int64_t>(below)) +
                                    ", so the first line looks like a note or counts above the header. " +
                                    kFirstLineIsTheHeader)
      .DoInstead("remove the first line, so that the file begins with the line that names its columns, and run "
                 "this again");
}

fault::Status File::usableHeader(const std::vector<std::string>& header) const {
  std::set<std::string, std::less<>> seen;
  for (std::size_t i = 0; i < header.size(); ++i) {
    std::string_view name = shared::Trimmed(header[i]);
    if (name.substr(0, 3) == kMark) name = name.substr(3);
    if (name.empty()) {
      return Error::New(Kind::kData, path_ + " has a column with no name, at position " +
                                        shared::Decimal(static_cast<std::int64_t>(i + 1)) +
                                        ". Every column needs a name, because the manifest says which column "
                                        "each defect landed in. " + kFirstLineIsTheHeader)
          .DoInstead("add a header name and run this again, or a header line if the file has none");
    }
    if (header[i].size() > dataset::kMaxNameBytes) {
      Error refused = Error::New(
          Kind::kData, path_ + " has a column name of " + shared::Decimal(static_cast<std::int64_t>(header[i].size())) +
                          " bytes at position " + shared::Decimal(static_cast<std::int64_t>(i + 1)) + ", " +
                          shared::Shorten(header[i]) + ", and a column name may be at most " +
                          shared::Decimal(static_cast<std::int64_t>(dataset::kMaxNameBytes)) +
                          " bytes, the most that every SQL dialect takes whole. Every defect the manifest records "
                          "repeats the name of its column. " + kFirstLineIsTheHeader);
      const char separator = header.size() == 1 ? likelySeparatorIn(header[0]) : 0;
      if (separator != 0) {
        return std::move(refused).DoInstead("its header reads as one column holding " + SeparatorNamed(separator) +
                                            ", so the file looks " + Separated(std::string(1, separator)) +
                                            ": run this again with " + DelimiterFlag(separator));
      }
      return std::move(refused).DoInstead("shorten the name in the header line and run this again");
    }
    if (!seen.emplace(name).second) {
      return Error::New(Kind::kData, path_ + " has two columns called " + shared::Shorten(name) +
                                        ". Names have to differ, because a manifest naming that column would "
                                        "point at either of them. " + kFirstLineIsTheHeader)
          .DoInstead("rename one of them and run this again, or add a header line if the file has none");
    }
  }
  return fault::Ok();
}

fault::Status File::survey(const generate::Halt& stop) {
  Tokenizer pass(*file_, delimiter_);
  std::vector<std::string> header;
  if (fault::Status read = readHeader(pass, header); !read.ok()) return read;
  bom_ = pass.HadByteOrderMark();
  const std::size_t columns = header.size();
  if (columns == 1) looksSeparatedBy_ = likelySeparatorIn(header[0]);
  table_.Entity = EntityOf(path_);
  table_.Columns = header;
  samples_.assign(columns, dataset::Sample{});
  for (std::size_t i = 0; i < columns; ++i) samples_[i].Field = header[i];
  budget_.assign(columns, kSampleBytes / static_cast<std::int64_t>(columns));
  sampling_ = columns;

  // Views into the tokenizer: the survey copies only the values its samples keep.
  std::vector<std::string_view> fields;
  std::int64_t rows = 0;
  bool oneLineEach = true;  // every record so far takes one line, written as a writer writes it
  for (std::int64_t read = 0;; ++read) {
    if (read % kRecordsPerStopCheck == 0) {
      if (fault::Status stopped = stop.Stopped(); !stopped.ok()) return stopped;
    }
    std::size_t count = 0;
    const Tokenizer::Got got = pass.Next(fields, columns, count);
    if (got == Tokenizer::Got::kEnd) break;
    if (got == Tokenizer::Got::kFailed) return failedReading(readFailure(pass.failure()));
    if (count != columns) {
      // An empty line has one field, so only a file of several columns gets here with one.
      if (pass.EmptyLine()) {
        ++emptyLines_;
        continue;
      }
      std::vector<std::string> held(fields.begin(), fields.end());
      return raggedInSurvey(pass, held, count, rows);
    }
    ++rows;
    gather(fields, rows);
    oneLineEach = oneLineEach && pass.AsWritten() && !pass.QuotedLineFeed();
  }
  // An empty line of a file of one column is a record, which a line alone does not tell from
  // one the survey left out.
  linesOnly_ = oneLineEach && columns > 1;
  // Every record read gave each column one value, blank or not.
  for (dataset::Sample& sample : samples_) sample.NonEmpty = rows - sample.Empty;
  if (fault::Status same = unchanged(); !same.ok()) return same;
  if (rows == 0) {
    return Error::New(Kind::kData, path_ + " has a header and no records. There is nothing to damage, so nothing "
                                          "was written")
        .DoInstead("give a file with at least one row of data");
  }
  table_.Rows = rows;
  return fault::Ok();
}

// The sample of a column stays a prefix of it: once a value does not fit the column's budget,
// the budget is spent and no later value is kept, however short. A column whose sample is full
// or whose budget is spent is done; once every column is, only the blank values are counted,
// and the values that are not blank are the rest (the survey counts them at its end).
void File::gather(const std::vector<std::string_view>& values, std::int64_t row) {
  const std::size_t n = std::min(values.size(), samples_.size());
  // Most values begin with a printable ASCII character, which no white space is.
  const auto blank = [](std::string_view value) {
    const unsigned char first = value.empty() ? ' ' : static_cast<unsigned char>(value.front());
    return (first <= ' ' || first >= 0x7F) && shared::Blank(value);
  };
  if (sampling_ == 0) {
    // Held in locals, which a store of a count would otherwise make the compiler read again.
    const std::string_view* const given = values.data();
    dataset::Sample* const counted = samples_.data();
    for (std::size_t i = 0; i < n; ++i)
      if (blank(given[i])) ++counted[i].Empty;
    return;
  }
  for (std::size_t i = 0; i < n; ++i) {
    const std::string_view value = values[i];
    dataset::Sample& sample = samples_[i];
    if (blank(value)) {
      ++sample.Empty;
      continue;
    }
    if (static_cast<std::int64_t>(sample.Values.size()) >= kSampleCap || budget_[i] == 0) continue;
    const std::int64_t cost = static_cast<std::int64_t>(value.size()) + kValueCost;
    if (budget_[i] < cost) {
      budget_[i] = 0;
      --sampling_;
      continue;
    }
    budget_[i] -= cost;
    sample.Values.emplace_back(value);
    sample.Rows.push_back(row);
    if (static_cast<std::int64_t>(sample.Values.size()) >= kSampleCap || budget_[i] == 0) --sampling_;
  }
}

// The file is still the one opened, as long and as last written as then, and its path still
// names it: asked after the survey, before the reading pass and after it.
fault::Status File::unchanged() {
  struct stat status {};
  if (const int code = file_->Status(status); code != 0) return cannotRead(path_, code);
  const Identity now = identityOf(status);
  struct stat named {};
  if (const int code = reader_.Status(path_, named); code != 0) {
    if (code == ENOENT) return changedUnderneath("its path names no file any more");
    return cannotRead(path_, code);
  }
  if (named.st_dev != opened_.device || named.st_ino != opened_.inode) {
    return changedUnderneath("its path names another file now");
  }
  if (now.size != opened_.size) {
    return changedUnderneath("it was " + shared::Decimal(opened_.size) + " bytes long when it was opened and is " +
                             shared::Decimal(now.size) + " now");
  }
  if (now != opened_) return changedUnderneath("it was written to after it was opened");
  return fault::Ok();
}

fault::Error File::changedUnderneath(const std::string& what) {
  (void)Close();
  return Error::New(Kind::kData, path_ + " changed while it was being read: " + what +
                                    ". This mode reads the file twice, because the number of records and what the "
                                    "columns hold have to be known before the first record can be damaged, so a "
                                    "file that is still being written cannot be a source. Nothing was written")
      .DoInstead("run this again once whatever produces that file has finished");
}

fault::Error File::ragged(std::int64_t line, std::size_t fields, std::string_view more, std::string_view hint) const {
  Failure failure;
  failure.fault = Fault::kRagged;
  failure.line = line;
  failure.fields = static_cast<std::int64_t>(fields);
  failure.header = static_cast<std::int64_t>(table_.Columns.size());
  return readFailure(failure, more, hint);
}

// A record of another width than the header, met by the survey. The advice reads on past it
// (kLookedPastAWideLine records) before it picks a cause, the first that fits:
// - a line starting with "#" at the top: a comment, which this reader does not skip;
// - shorter, and most of the short records read short by the same count: the empty fields at
//   their end were left off, as some programs do, whatever the quoting of one of them;
// - shorter, with a quoted field holding the delimiter or a line break: the quoting;
// - shorter otherwise: the empty fields at its end left off;
// - wider by one field holding each record's own number, from the first record on: the header
//   names no column over the row numbers;
// - wider, each wide record's extra fields beginning with a blank while the fields before its
//   last column do not: the last field holds the delimiter unquoted, as a text with ", " does;
// - wider, and most of the file as wide: the first line is a title or a note above the header;
// - otherwise: the quoting, or the delimiter.
fault::Error File::raggedInSurvey(Tokenizer& pass, std::vector<std::string>& fields, std::size_t count,
                                  std::int64_t rows) {
  const std::int64_t line = pass.RecordLine();
  const std::size_t columns = table_.Columns.size();
  // A header whose first name starts with "#" is still a header when the rest of it reads as the
  // names of columns (#id,name,city), as some programs write one; the width rules tell its file.
  if (rows == 0 && table_.Columns.front().starts_with('#') && !readAsNames(table_.Columns)) {
    return failedReading(ragged(
        line, count,
        ". Line 1 starts with \"#\", as a comment line does, and this reader takes no line for a comment: it "
        "reads it as the header",
        "remove the comment lines at the top of the file, so that it begins with the line that names its "
        "columns, and run this again"));
  }
  if (count > 0 && fields.front().starts_with('#')) {
    return failedReading(ragged(
        line, count,
        ". Line " + shared::Decimal(line) + " starts with \"#\", as a comment line does, and this reader takes no "
        "line for a comment: it reads it as a record",
        "remove the comment line " + shared::Decimal(line) + " below the header, and any other line like it, "
        "and run this again"));
  }
  if (count < columns) return failedReading(shortInSurvey(pass, fields, count, line));
  return failedReading(wideInSurvey(count, rows, line));
}

fault::Error File::shortInSurvey(Tokenizer& pass, std::vector<std::string>& fields, std::size_t count,
                                 std::int64_t line) const {
  const std::size_t columns = table_.Columns.size();
  const bool joined = quotesJoinFields(fields, count, delimiter_);
  // How many records read are short, by how many fields: this one, then those below it.
  std::map<std::size_t, std::int64_t> shortBy{{columns - count, 1}};
  std::int64_t shorter = 1;
  std::size_t more = 0;
  for (std::int64_t tries = 0; tries < kLookedPastAWideLine; ++tries) {
    if (pass.Next(fields, columns, more) != Tokenizer::Got::kRecord) break;
    if (more == columns || pass.EmptyLine() || more > columns) continue;
    ++shorter;
    ++shortBy[columns - more];
  }
  const auto most = std::max_element(shortBy.begin(), shortBy.end(),
                                     [](const auto& a, const auto& b) { return a.second < b.second; });
  const std::string leftOff =
      "write out the delimiters of the empty fields at the end of each short line (" +
      shared::Decimal(static_cast<std::int64_t>(columns - count)) + " more on line " + shared::Decimal(line) +
      "), or say which delimiter this file uses";
  if (shorter >= 2 && 2 * most->second > shorter) {
    return ragged(line, count,
                  ". Of the " + shared::Counted(shorter, "record") + " read that are shorter than the header, " +
                      shared::Decimal(most->second) + " are short by the same " +
                      shared::Counted(static_cast<std::int64_t>(most->first), "field") +
                      ", so the empty fields at their end look left off: a line needs the delimiters of its empty "
                      "fields too, even at its end",
                  leftOff);
  }
  if (joined) {
    return ragged(line, count,
                  ". A quoted field on it holds the delimiter or a line break, which joins what may have been meant "
                  "as separate fields",
                  kCheckTheQuoting);
  }
  return ragged(line, count,
                ". Its quoting is balanced, so the empty fields at its end look left off: a line needs the delimiters "
                "of its empty fields too, even at its end",
                leftOff);
}

fault::Error File::wideInSurvey(std::size_t count, std::int64_t rows, std::int64_t line) const {
  const std::size_t columns = table_.Columns.size();
  // The survey keeps no field past the header's width, so the file is read again from its start
  // with room for a few more, from the wide record on.
  constexpr std::size_t kExtraKept = 64;
  Tokenizer again(*file_, delimiter_);
  std::vector<std::string> fields;
  std::size_t more = 0;
  Tokenizer::Got got = again.Next(fields, columns + kExtraKept, more);
  while (got == Tokenizer::Got::kRecord && again.RecordLine() < line)
    got = again.Next(fields, columns + kExtraKept, more);
  // Whether the fields past the header's width read as the rest of the last column's text: each
  // begins with a blank, as what follows ", " in a text does, and no field between the first and
  // the last column does, which would put the split there.
  const auto lastFieldSplit = [&] {
    const std::size_t kept = std::min(more, fields.size());
    for (std::size_t i = 1; i < kept; ++i) {
      const bool blank = !fields[i].empty() && (fields[i].front() == ' ' || fields[i].front() == '\t');
      if (i >= columns - 1 && i < columns) continue;
      if (blank != (i >= columns)) return false;
    }
    return true;
  };
  std::int64_t read = 0, wider = 0;
  // How many wide records read as a last field split at its delimiters: all but one in eight is
  // enough, since a name such as "Airpark,Inc" splits with no blank after the delimiter.
  std::int64_t splitLast = 0;
  // Whether each record is one field wider and begins with its own number, as a file written
  // with row numbers and no name over them is.
  bool rowNumbered = true;
  for (std::int64_t tries = 0; got == Tokenizer::Got::kRecord && tries <= kLookedPastAWideLine; ++tries) {
    if (more == columns || !again.EmptyLine()) {
      ++read;
      rowNumbered = rowNumbered && more == columns + 1 && fields.front() == shared::Decimal(rows + read);
      if (more > columns) {
        ++wider;
        if (lastFieldSplit()) ++splitLast;
      }
    }
    got = again.Next(fields, columns + kExtraKept, more);
  }
  // A header that looks split by another character says more than the count; two wide records
  // are the fewest that make "most" mean anything.
  if (looksSeparatedBy_ != 0 || wider == 0) return ragged(line, count, {}, kCheckTheQuoting);
  if (rows == 0 && rowNumbered && wider >= 2) {
    return ragged(line, count,
                  ". Each of the " + shared::Counted(read, "record") + " read has one field more than the header, "
                  "and its first field is its own number, as in a file written with row numbers and no name over "
                  "them: the header names no first column",
                  "add a name for the row numbers at the start of the header line, followed by the delimiter, and "
                  "run this again");
  }
  if (columns > 1 && 8 * (wider - splitLast) <= wider) {
    return ragged(line, count,
                  (wider == 1 ? std::string(". On the one record read that is wider than the header")
                   : splitLast == wider
                       ? ". On each of the " + shared::Counted(wider, "record") + " read that are wider than the header"
                       : ". On " + shared::Decimal(splitLast) + " of the " + shared::Counted(wider, "record") +
                             " read that are wider than the header") +
                      ", the fields past its last column begin with a blank, as the rest of a text does after the "
                      "delimiter and a space, so the last field holds the delimiter unquoted",
                  "wrap the last field in quotation marks on each line where it holds the delimiter, with any "
                  "quotation mark inside it written twice, and run this again");
  }
  if (wider >= 2 && 2 * wider > rows + read) {
    return ragged(
        line, count,
        ". The first line may not be the header: " + shared::Decimal(wider) + " of the " +
            shared::Counted(rows + read, "record") + " read under it have more fields than it, so it may be a "
            "title or a note above the line that names the columns",
        "remove the lines above the header, so that the file begins with the line that names its columns, and run "
        "this again");
  }
  return ragged(line, count, {}, kCheckTheQuoting);
}

fault::Error File::failedReading(fault::Error failed) {
  // A file written to while it is read fails for that reason, whatever the bytes it gained
  // look like: a run of zero bytes reads as one endless record, a cut line as a short one.
  if (file_) {
    if (fault::Status same = unchanged(); !same.ok()) return std::move(same).error();
  }
  return failed;
}

fault::Error File::readFailure(const Failure& failure, std::string_view more, std::string_view hint) const {
  if (failure.fault == Fault::kSystem) return cannotRead(path_, failure.code);
  if (failure.fault == Fault::kSecondMark) {
    return Error::New(Kind::kData, path_ + " begins with two byte order marks: " + where(failure) +
                                      " holds a second one. A file has one mark at most, at its very start, and "
                                      "one anywhere else is a character of the data, here an invisible first "
                                      "character of the first column's name")
        .DoInstead("remove the first three bytes of the file (EF BB BF), and with them one of the marks, and run "
                   "this again");
  }
  if (failure.fault == Fault::kTooLong) {
    return Error::New(Kind::kData, path_ + " has a record starting on line " + shared::Decimal(failure.line) +
                                      " that is longer than 1 MiB. This mode reads at most 1 MiB as one record, "
                                      "so that a broken file cannot take all of the memory. A quote opened and "
                                      "never closed turns the rest of the file into one record, which makes that "
                                      "line the first place to look")
        .DoInstead("close the quote on that line, or split the record into shorter ones");
  }
  // A zero byte near the start says the file is not text at all, which matters more than
  // where the tokenizer stumbled.
  char start[kZeroByteWindow];
  std::size_t got = 0;
  const std::int64_t n =
      file_ && file_->ReadAt(start, sizeof start, 0, got) == 0 ? static_cast<std::int64_t>(got) : -1;
  if (n > 0 && std::memchr(start, '\0', static_cast<std::size_t>(n)) != nullptr) {
    return Error::New(Kind::kData, path_ + " is not " + separated() +
                                      " text. It holds a zero byte near its start, which text does not, so it is "
                                      "probably a picture, an archive, a program or a spreadsheet saved in its "
                                      "own format")
        .DoInstead("choose a CSV file with a header row, or save the data as CSV from the program that made it");
  }
  if (failure.fault == Fault::kNotUtf8) {
    return Error::New(Kind::kData, path_ + " is not UTF-8 text: " + where(failure) + " holds the byte " +
                                      hexByte(failure.byte) +
                                      ", which begins no character in UTF-8. This mode reads its source as "
                                      "UTF-8 and writes the damaged copy the same way, so text in another "
                                      "encoding would come out garbled")
        .DoInstead("save the file as UTF-8 (spreadsheets call it CSV UTF-8) and run this again");
  }
  // A file ending every line with a carriage return alone has no quoting to mend.
  if (failure.fault == Fault::kLoneReturn && n > 0 &&
      std::memchr(start, '\n', static_cast<std::size_t>(n)) == nullptr) {
    return Error::New(Kind::kData, path_ + " cannot be read as " + separated() + " data: " + parserSaid(failure) +
                                      ". No line of its first " + shared::Counted(n, "byte") +
                                      " ends with a line feed, so the file ends each line with a carriage return "
                                      "alone, as some older programs write it")
        .DoInstead("turn each carriage return into a line feed (tr '\\r' '\\n' < old.csv > new.csv does it), and "
                   "run this again on the new file");
  }
  Error refused =
      Error::New(Kind::kData, path_ + " cannot be read as " + separated() + " data: " + parserSaid(failure) +
                                 std::string(more));
  if (looksSeparatedBy_ != 0) {
    return std::move(refused).DoInstead("its header reads as one column holding " + SeparatorNamed(looksSeparatedBy_) +
                                        ", so the file looks " + Separated(std::string(1, looksSeparatedBy_)) +
                                        ": run this again with " + DelimiterFlag(looksSeparatedBy_));
  }
  return std::move(refused).DoInstead(hint.empty() ? std::string(kCheckTheQuoting) : std::string(hint));
}

fault::Status File::beginReading() {
  if (fault::Status same = unchanged(); !same.ok()) return same;
  reading_ = std::make_unique<Tokenizer>(*file_, delimiter_);
  std::vector<std::string> header;
  if (fault::Status read = readHeader(*reading_, header); !read.ok()) {
    (void)Close();
    return read;
  }
  if (header != table_.Columns) {
    return changedUnderneath("its columns were " + shared::Joined(table_.Columns) +
                             " when it was surveyed and are " + shared::Shorten(shared::Joined(header)) + " now");
  }
  row_ = 0;
  return fault::Ok();
}

fault::Result<damage::CopiedLines> File::NextCopiedLines(std::int64_t most) {
  if (!linesOnly_ || readingDone_ || !file_) return damage::CopiedLines{};
  if (!reading_) {
    if (fault::Status begun = beginReading(); !begun.ok()) return std::move(begun).error();
  }
  // The records the survey counted are the most there are; the reading pass finds out at its
  // end whether the file holds more.
  const std::int64_t n = reading_->NextLines(std::min(most, table_.Rows - row_));
  if (n == 0) return damage::CopiedLines{};
  row_ += n;
  return damage::CopiedLines{reading_->Line(), n};
}

fault::Result<bool> File::Next(dataset::Record& record) { return next(record, false); }

fault::Result<bool> File::NextCopied(dataset::Record& record) { return next(record, true); }

fault::Result<bool> File::next(dataset::Record& record, bool copied) {
  if (readingDone_) return false;
  if (!file_) return Error::New(Kind::kRuntime, path_ + " was closed before its records were read");
  const std::size_t columns = table_.Columns.size();
  if (!reading_) {
    if (fault::Status begun = beginReading(); !begun.ok()) return std::move(begun).error();
  }
  record.Absent.clear();
  record.Parent = dataset::kNoParent;
  std::size_t count = 0;
  // A record that is only copied, of a file whose records the survey found each on a line of
  // its own and as a writer writes it, is found by its line feed, without its fields.
  const bool lineOnly = copied && linesOnly_;
  do {
    switch (lineOnly ? reading_->NextLine() : reading_->Next(fields_, columns, count)) {
      case Tokenizer::Got::kFailed: {
        Error failed = failedReading(readFailure(reading_->failure()));
        (void)Close();
        return failed;
      }
      case Tokenizer::Got::kEnd: {
        if (row_ < table_.Rows) {
          return changedUnderneath("it held " + shared::Decimal(table_.Rows) + " records when it was surveyed and " +
                                   shared::Decimal(row_) + " when it was read");
        }
        if (fault::Status same = unchanged(); !same.ok()) return std::move(same).error();
        readingDone_ = true;
        if (fault::Status closed = Close(); !closed.ok()) return std::move(closed).error();
        return false;
      }
      case Tokenizer::Got::kRecord:
        break;
    }
  } while ((lineOnly || count != columns) && reading_->EmptyLine());  // as the survey left them out
  if (!lineOnly && count != columns) {
    Error failed = failedReading(ragged(reading_->RecordLine(), count, {}, {}));
    (void)Close();
    return failed;
  }
  // A line that is already what the copy would write is copied as it is, and a record that is
  // only copied then needs no values.
  record.Line = reading_->AsWritten() ? reading_->Line() : std::string_view();
  if (!copied || record.Line.empty()) {
    record.Values.resize(fields_.size());
    for (std::size_t i = 0; i < fields_.size(); ++i) record.Values[i].assign(fields_[i]);
  }
  // Cleared and refilled within its capacity: no allocation once a record has needed it.
  record.QuotedEmpty.clear();
  for (const std::size_t at : reading_->QuotedEmpty()) {
    if (record.QuotedEmpty.empty()) record.QuotedEmpty.resize(columns);
    record.QuotedEmpty[at] = true;
  }
  if (++row_ > table_.Rows) {
    return changedUnderneath("it held " + shared::Decimal(table_.Rows) +
                             " records when it was surveyed and has more than that now");
  }
  return true;
}

fault::Status File::Close() {
  reading_.reset();
  if (!file_) return fault::Ok();
  const int code = file_->Close();
  file_.reset();
  if (code != 0) return Error::Wrap(Kind::kIO, Error::Plain(std::strerror(code)), "cannot close " + path_);
  return fault::Ok();
}

std::string EntityOf(std::string_view path) {
  const std::size_t slash = path.find_last_of('/');
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const std::size_t dot = name.rfind('.');
  if (dot != std::string_view::npos && dot != 0) name = name.substr(0, dot);
  return std::string(name);
}

}  // namespace rvane::sourcecsv
