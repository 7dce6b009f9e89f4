/*
 * Checks the response-record reader in two ways: small texts against messages and rows written out
 * here, and larger or streamed ones against the reader's own reading of the same text whole. One
 * table of small records and one of records of several megabytes feed both kinds of test, so a
 * case added to either is also read as it arrives, from a file and from a named pipe. Rows handed
 * on one at a time are collected by a taker that copies them, and are then compared with the rows
 * of the whole reading. Failures are compared by kind and by their text after the path, since each
 * message starts with the path it was given.
 */
#include "adapter/responsejson/load.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>

#include "adapter/boundedfile/boundedfile.h"
#include "adapter/json/read.h"
#include "adapter/store/disk.h"
#include "domain/response/storage.h"
#include "testkit/fake_reader.h"
#include "testkit/scratch.h"

namespace rvane::responsejson {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// A scratch directory for each test, with a write that returns the path of the file. The default
// name is used again and again within a loop, so each text replaces the one before, and a path is
// good only until the next write under the same name.
class Files : public testkit::Scratch {
 protected:
  std::string write(const std::string& text, const std::string& name = "response.json") { return Write(name, text); }
};

// Ends in a colon because the reader wraps the decoder's error, whose own text follows. The tests
// that use it compare only the beginning of the message, so the wording of the cause is not fixed
// here.
const std::string kNotARecord =
    " is not a response record this build can read. See docs/application-response.md for the "
    "shape, and check the member names: ";
// Has no colon at the end, unlike the text above: a refusal for another major version is a new
// error with no cause behind it. The 0.2 is spelled out, while the reader prints
// response::kFormatVersion, so a new format version has to be changed here as well.
const std::string kMajorTail =
    " of the response format, and this build speaks 0.2. A different major version is one where "
    "what a field means has changed, so a comparison against it would be a verdict on your "
    "application drawn from a document this build cannot read";

// The member names in the text vary in letter case on purpose, so the matching of names without
// regard to case is covered too. The three rows differ in which members are given, null or empty,
// because a row records presence apart from value.
TEST_F(Files, ReadsEveryMemberWithItsPresence) {
  const std::string path = write(R"({"Spec_Version": "0.2", "dataset": {"ROWS_TOTAL": 3}, "rows": [
    {"entity": "orders", "row": 1, "verdict": "rejected", "code": "E1", "message": "bad",
     "stored": {"email": "c@d", "name": "", "city": null}, "warnings": ["odd", ""]},
    {"entity": "orders", "row": 2, "verdict": "accepted", "stored": null, "warnings": []},
    {"row": 3, "verdict": "accepted", "stored": {}, "code": null}]})");
  fault::Result<response::Record> got = Load(path, store::TheSystem());
  ASSERT_TRUE(got.ok()) << got.error().Text();
  EXPECT_EQ(got->SpecVersion, "0.2");
  EXPECT_TRUE(got->HasRowsTotal);
  EXPECT_EQ(got->RowsTotal, 3);
  ASSERT_TRUE(got->HasRows);
  ASSERT_EQ(got->Rows.size(), 3u);
  // Stored and Warnings of a row are views, so the arrays they are pointed at below have to live
  // until the comparison is done. They do, being locals of the test.
  response::Row first;
  first.Entity = "orders";
  first.Number = 1;
  first.Verdict = "rejected";
  first.Code = "E1";
  first.Message = "bad";
  // A null and an empty text are different answers about a stored field: name is the empty text,
  // and city has the same empty text with the third member set to mark the null.
  const response::Field held[] = {{"email", "c@d"}, {"name", ""}, {"city", "", true}};
  first.Stored = held;
  first.HasStored = true;
  const std::string_view warnings[] = {"odd", ""};
  first.Warnings = warnings;
  first.HasWarnings = true;
  EXPECT_EQ(got->Rows[0], first);
  EXPECT_EQ(got->Rows[0].Differs("email", "c@d"), response::Known::kNo);
  // A null member counts as one left out, so "stored": null leaves HasStored false, while
  // "warnings": [] and the third row's "stored": {} are present and empty. The decoder sets the
  // flag only when the member is found, whatever its length.
  EXPECT_FALSE(got->Rows[1].HasStored);
  EXPECT_TRUE(got->Rows[1].HasWarnings);
  EXPECT_TRUE(got->Rows[1].Warnings.empty());
  EXPECT_EQ(got->Rows[2].Entity, "");
  EXPECT_TRUE(got->Rows[2].HasStored);
  EXPECT_TRUE(got->Rows[2].Stored.empty());
  EXPECT_FALSE(got->Rows[2].HasWarnings);
}

struct SmallCase {
  const char* what;
  std::string text;
  std::string error;  // after the path; empty: read
  fault::Kind kind = fault::Kind::kConfig;
};

// The table is built anew on each call and is shared by the test of Load and the test that reads
// records as they arrive. A text added here must therefore give the same outcome whole, streamed
// from a file and streamed from a pipe.
std::vector<SmallCase> smallCases() {
  // The version decides what an unknown member means. With 0.2 or 0.1 the strict failure stands,
  // with 0.3 the lenient reading is taken, and with 1.0 the refusal names the version instead.
  // Faults in the JSON itself come before any of this, so two documents are refused even under
  // 0.3. In the joined problems, a row without a number and one whose number is null count alike,
  // which makes the 2 in that message. The long version is 300 characters, a v and 299 x, and is
  // cut to its first 200 before the shortened mark.
  return {
      {"an empty list is a usable record", R"({"spec_version": "0.2", "rows": []})", ""},
      {"no dataset or a null one", R"({"spec_version": "0.2", "dataset": null, "rows": []})", ""},
      {"no list of rows", R"({"spec_version": "0.2"})",
       " cannot be compared: the record carries no list of rows, and the format asks for one. A run "
       "where the application reacted to nothing is written as an empty list, so that leaving the list "
       "out is never read as every row going missing"},
      {"a null list is a missing one", R"({"spec_version": "0.2", "rows": null})",
       " cannot be compared: the record carries no list of rows, and the format asks for one. A run "
       "where the application reacted to nothing is written as an empty list, so that leaving the list "
       "out is never read as every row going missing"},
      {"problems joined as sentences",
       R"({"spec_version": "0.2", "rows": [{"verdict": "accepted"}, {"row": null, "verdict": "accepted"},
          {"row": 4, "entity": "orders", "verdict": "accepted"}, {"row": 4, "entity": "orders", "verdict": "rejected"}]})",
       " cannot be compared: 2 rows do not say which row they are, and each names its number under \"row\", the "
       "first record after the header being 1. Row 4 of orders is answered twice, and the two answers cannot both "
       "be what happened"},
      {"an unknown member at the top", R"({"spec_version": "0.2", "comment": "x", "rows": []})", kNotARecord},
      {"an unknown member in the dataset", R"({"spec_version": "0.2", "dataset": {"comment": 1}, "rows": []})",
       kNotARecord},
      {"an unknown member in a row", R"({"spec_version": "0.2", "rows": [{"row": 1, "verdict": "accepted", "comment": 1}]})",
       kNotARecord},
      {"an unknown member in a newer minor version is passed over",
       R"({"spec_version": "0.3", "comment": "x", "rows": [{"row": 1, "verdict": "accepted", "comment": {"a": [1]}}]})",
       ""},
      {"an unknown member in another major version",
       R"({"spec_version": "1.0", "comment": "x", "rows": []})", " is written to version 1.0" + kMajorTail},
      {"another major version without unknown members",
       R"({"spec_version": "1.0", "rows": []})", " is written to version 1.0" + kMajorTail},
      {"an unknown member and no version", R"({"comment": "x", "rows": []})", kNotARecord},
      {"an unknown member in an earlier version", R"({"spec_version": "0.1", "comment": "x", "rows": []})",
       kNotARecord},
      {"an earlier version is read", R"({"spec_version": "0.1", "rows": []})", ""},
      {"no version and nothing unknown",
       R"({"rows": []})",
       " cannot be compared: the record does not say which version of the format it is written to, so "
       "nothing can tell it from a later one"},
      {"a newer record with a problem is still refused for it",
       R"({"spec_version": "0.3", "extra": 1})",
       " cannot be compared: the record carries no list of rows, and the format asks for one. A run "
       "where the application reacted to nothing is written as an empty list, so that leaving the list "
       "out is never read as every row going missing"},
      {"two documents", R"({"spec_version": "0.2", "rows": []} {"spec_version": "0.2", "rows": []})",
       " carries more than one document, and a run is one record: "},
      {"two documents even in a newer version", "{\"spec_version\": \"0.3\", \"rows\": []}\n[]",
       " carries more than one document, and a run is one record: "},
      {"a wrong type", R"({"spec_version": "0.2", "rows": [{"row": "4", "verdict": "accepted"}]})", kNotARecord},
      {"not an object", R"([1, 2])", kNotARecord},
      {"nesting past the bound", R"({"spec_version": "0.2", "rows": [], "x": )" + std::string(600, '[') +
                                     std::string(600, ']') + "}",
       kNotARecord},
      {"a long version is shortened", R"({"spec_version": "v)" + std::string(299, 'x') + R"(", "rows": []})",
       " is written to version v" + std::string(199, 'x') + "... (shortened)" + kMajorTail},
  };
}

TEST_F(Files, Cases) {
  for (const SmallCase& c : smallCases()) {
    const std::string path = write(c.text);
    fault::Result<response::Record> got = Load(path, store::TheSystem());
    if (c.error.empty()) {
      // The error's text is asked for only when the check fails, because the macro evaluates what
      // is streamed into it on failure alone. That is why error() may stand here for a result that
      // is expected to be good.
      EXPECT_TRUE(got.ok()) << c.what << ": " << got.error().Text();
      continue;
    }
    ASSERT_FALSE(got.ok()) << c.what;
    EXPECT_THAT(got.error().Text(), StartsWith(path + c.error)) << c.what;
    EXPECT_EQ(fault::KindOf(got.error()), c.kind) << c.what;
  }
}

// A record of several megabytes is read a part of its rows at a time; a byte order mark makes
// the reader take the same text whole, which is the oracle: the same record when it reads, and
// the same failure, word for word, when it does not, wherever the flaw is.
// Records of several megabytes, a few parts each: sound, and with flaws early and late.
struct LargeCase {
  const char* what;
  std::string text;
};

std::vector<LargeCase> largeCases() {
  constexpr int kRows = 40000;  // about 3 MB, so a few parts
  // Builds a record of kRows rows, numbered from 1, with every seventh rejected. What extra
  // returns for a row goes in just before its closing brace, after other members, so it has to be
  // empty or begin with a comma.
  const auto recordOf = [](std::string_view version, const std::function<std::string(int)>& extra) {
    std::string text = "{\"spec_version\": \"" + std::string(version) + "\", \"dataset\": {\"rows_total\": " +
                       std::to_string(kRows) + "}, \"rows\": [";
    for (int i = 1; i <= kRows; ++i) {
      text += (i == 1 ? "\n  " : ",\n  ");
      text += "{\"entity\": \"orders\", \"row\": " + std::to_string(i) + ", \"verdict\": \"" +
              (i % 7 == 0 ? "rejected\", \"code\": \"E_BAD\"" : "accepted\"") + ", \"stored\": {\"note\": \"n" +
              std::to_string(i) + "\"}" + extra(i) + "}";
    }
    return text + "]}\n";
  };
  const auto none = [](int) { return std::string(); };
  const auto lateUnknown = [](int i) { return i == kRows - 2 ? std::string(", \"mood\": \"fine\"") : std::string(); };
  // An unknown member or a wrong type is a fault of the record's shape, while 01 is not a JSON
  // number at all and makes the parser refuse the text. With the wrong type in row 3 and the 01 in
  // row 39995, a reading in parts meets the wrong type first, but a whole reading parses
  // everything before it decodes and reports the 01. The two agree only because a failed reading
  // in parts is done again whole.
  std::vector<LargeCase> cases = {
      {"sound", recordOf("0.2", none)},
      {"an unknown member late, in a later minor version", recordOf("0.3", lateUnknown)},
      {"an unknown member late, in this version", recordOf("0.2", lateUnknown)},
      {"a wrong type late",
       recordOf("0.2", [](int i) { return i == kRows - 5 ? std::string(", \"code\": 7") : std::string(); })},
      {"a wrong type early and a flaw late",
       recordOf("0.2",
                [](int i) { return i == 3 ? ", \"code\": 7" : i == kRows - 5 ? ", \"x\": 01" : std::string(); })},
      {"a flaw late", recordOf("0.2", [](int i) { return i == kRows - 5 ? ", \"x\": 01" : std::string(); })},
  };
  // The version after the rows, and an unknown member after them too.
  std::string late = recordOf("0.3", none);
  // Takes the version out of the front so that it stands only after the rows. The strict decoding
  // then fails on the added member, and the record is still read because 0.3 is a later minor
  // version. These edits search for exact text that recordOf writes: if that changes, find returns
  // npos and replace throws std::out_of_range.
  late.replace(late.find("\"spec_version\": \"0.3\", "), std::string_view("\"spec_version\": \"0.3\", ").size(), "");
  late.replace(late.rfind("]}"), 2, "], \"spec_version\": \"0.3\", \"later\": true}");
  cases.push_back({"the version and a member it adds after the rows", late});
  std::string twice = recordOf("0.2", none);
  // Row 39999 is given the number 12, so the two rows numbered 12 stand megabytes apart and fall
  // into different parts. The check for repeated rows therefore has to span the whole record. The
  // number searched for is kRows - 1 written out, and has to follow kRows.
  twice.replace(twice.rfind("\"row\": 39999,"), std::string_view("\"row\": 39999,").size(), "\"row\": 12,");
  cases.push_back({"a row answered twice far apart", twice});
  return cases;
}

// A record of several megabytes is read a part of its rows at a time; a byte order mark makes
// the reader take the same text whole, which is the oracle: the same record when it reads, and
// the same failure, word for word, when it does not, wherever the flaw is.
TEST_F(Files, ReadsALargeRecordInPartsAsItWouldWhole) {
  for (const LargeCase& c : largeCases()) {
    SCOPED_TRACE(c.what);
    // Load cuts the rows into parts of about 1 MiB, so a text of more than 2 MiB is sure to need
    // several. A smaller one could pass without ever crossing from one part to the next.
    ASSERT_GT(c.text.size(), std::size_t{2} << 20);
    const std::string inParts = write(c.text, "parts.json");
    const std::string whole = write("\xEF\xBB\xBF" + c.text, "whole.json");
    const fault::Result<response::Record> a = Load(inParts, store::TheSystem());
    const fault::Result<response::Record> b = Load(whole, store::TheSystem());
    // Has to stop the test on a mismatch, since the branches below use the values of both results
    // or the errors of both.
    ASSERT_EQ(a.ok(), b.ok());
    if (a.ok()) {
      EXPECT_EQ(a->Rows.size(), std::size_t{40000});
      EXPECT_TRUE(*a == *b);
    } else {
      EXPECT_EQ(fault::KindOf(a.error()), fault::KindOf(b.error()));
      // The two files have different names, and each message begins with its own path, so both are
      // cut off before the rest is compared word for word.
      EXPECT_EQ(a.error().Text().substr(inParts.size()), b.error().Text().substr(whole.size()));
    }
  }
}

// The rows a reading as the record arrives hands on, each copied, and the problems of the whole
// record they make, as Record::Problems says them: the oracle for what the rows' taker says.
class kept : public Rows {
 public:
  // The row and its texts are valid only during the call, so a plain copy would keep views into
  // memory that the reader uses again. The assignment carries over the number and the presence
  // flags, and each view is then pointed at a copy in this object's own storage.
  void Take(const response::Row& row) override {
    response::Row copy = row;
    const auto keep = [this](std::string_view text) { return storage_->Keep(text); };
    copy.Entity = keep(row.Entity);
    copy.Verdict = keep(row.Verdict);
    copy.Code = keep(row.Code);
    copy.Message = keep(row.Message);
    const auto fields = storage_->Room<response::Field>(row.Stored.size());
    for (std::size_t i = 0; i < fields.size(); ++i) fields[i] = {keep(row.Stored[i].Name), keep(row.Stored[i].Text)};
    copy.Stored = fields;
    const auto warnings = storage_->Room<std::string_view>(row.Warnings.size());
    for (std::size_t i = 0; i < warnings.size(); ++i) warnings[i] = keep(row.Warnings[i]);
    copy.Warnings = warnings;
    rows_.push_back(copy);
  }
  // HasRows is set by hand because the reader asks for problems only once it has found the list,
  // even an empty one. Left false, the record would be judged as carrying no list of rows.
  std::vector<std::string> Problems(std::string_view specVersion) const override {
    response::Record record;
    record.SpecVersion = std::string(specVersion);
    record.Rows = rows_;
    record.HasRows = true;
    return record.Problems();
  }
  // The reader calls this before it hands on the rows of a whole reading, having perhaps already
  // handed on some of them. Without the clearing, those rows would stand in the result twice. The
  // texts copied for them stay in the storage until the object goes.
  void Restart() override {
    rows_.clear();
    ++restarts_;
  }

  const std::vector<response::Row>& rows() const { return rows_; }
  int restarts() const { return restarts_; }

 private:
  // Holds the texts that the views in rows_ point to, so what rows() returns is good only as long
  // as this object.
  std::unique_ptr<response::Storage> storage_ = std::make_unique<response::Storage>();
  std::vector<response::Row> rows_;
  int restarts_ = 0;
};

// A record read as it arrives, from a file or from a named pipe, is what the whole reading
// makes of it: the same envelope and rows, handed on in order, or the same failure word for
// word, for every record above, small and large, sound or not.
TEST_F(Files, ARecordReadAsItArrivesIsTheRecordReadWhole) {
  std::vector<std::pair<std::string, std::string>> texts;
  for (const SmallCase& c : smallCases()) texts.emplace_back(c.what, c.text);
  for (const LargeCase& c : largeCases()) texts.emplace_back(c.what, c.text);
  texts.emplace_back("a byte order mark", "\xEF\xBB\xBF" + largeCases()[0].text);
  // What stands after the rows weighs as it would were it before them.
  const std::pair<const char*, const char*> after[] = {
      {"a later version after rows with an unknown member",
       R"({"rows": [{"row": 1, "verdict": "accepted", "x": 1}], "spec_version": "0.3"})"},
      {"another major version after the rows", R"({"rows": [{"row": 1, "verdict": "accepted", "x": 1}], "spec_version": "1.0"})"},
      {"an unknown member after rows with a wrong type",
       R"({"rows": [{"row": "1", "verdict": "accepted"}], "comment": 1, "spec_version": "0.2"})"},
      {"a dataset of the wrong type after the rows",
       R"({"rows": [{"row": 1, "verdict": "accepted", "x": 1}], "dataset": 5, "spec_version": "0.2"})"},
      {"the rows named twice", R"({"spec_version": "0.2", "rows": [{"row": 1, "verdict": "accepted"}], "ROWS": []})"},
      {"a second document", R"({"spec_version": "0.2", "rows": [{"row": 1, "verdict": "accepted"}]} {})"},
      {"problems of the rows", R"({"spec_version": "0.2", "rows": [{"row": 1, "verdict": "accepted"},
          {"row": 1, "verdict": "maybe"}, {"entity": "a", "row": 1, "verdict": "accepted"}, {"row": 0}]})"},
      {"cut short", R"({"spec_version": "0.2", "rows": [{"row": 1, "verdict": "accepted"})"},
      {"a row that is no object", R"({"spec_version": "0.2", "rows": [{"row": 1, "verdict": "accepted"}, 1]})"},
  };
  // In the first of these the row fails the strict decoding before any version is known. The
  // reader remembers that failure, hands on the row as leniently decoded, and lets it pass once it
  // meets 0.3 after the list. In the third, both a row and the envelope are at fault, and the
  // envelope's failure has to win, as it does when the document is read whole.
  for (const auto& [what, text] : after) texts.emplace_back(what, text);
  const std::string fifo = (dir_ / "pipe.json").string();
  // One pipe serves every text in turn. Each round joins its writer before the next begins, so two
  // texts never mix in it.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (const auto& [what, text] : texts) {
    SCOPED_TRACE(what);
    const std::string path = write(text);
    const fault::Result<response::Record> whole = Load(path, store::TheSystem());
    for (const bool piped : {false, true}) {
      SCOPED_TRACE(piped ? "from a pipe" : "from a file");
      const std::string from = piped ? fifo : path;
      kept rows;
      std::thread writer;
      // Opening a named pipe for writing waits until the other end is opened for reading, and a
      // pipe holds far less than the large records. The writing therefore runs beside Read in a
      // thread of its own; done first in this one, it would never return.
      if (piped) {
        // A structured binding is captured through a reference of its own, as every compiler takes.
        writer = std::thread([&fifo, &body = text] {
          const int fd = ::open(fifo.c_str(), O_WRONLY);
          if (fd < 0) return;
          for (std::size_t at = 0; at < body.size();) {
            // A write to a pipe may take less than it was offered, so the loop goes on from where
            // the last one ended. Closing the descriptor afterwards is what tells the reader that
            // the record is over.
            const ssize_t n = ::write(fd, body.data() + at, body.size() - at);
            if (n <= 0) break;
            at += static_cast<std::size_t>(n);
          }
          ::close(fd);
        });
      }
      const fault::Result<Envelope> got = Read(from, store::TheSystem(), rows);
      // Comes before the assertions because a failed ASSERT returns from the test, and destroying
      // a thread that is still joinable ends the whole process.
      if (writer.joinable()) writer.join();
      ASSERT_EQ(got.ok(), whole.ok()) << (got.ok() ? whole.error().Text() : got.error().Text());
      if (!got.ok()) {
        EXPECT_EQ(fault::KindOf(got.error()), fault::KindOf(whole.error()));
        EXPECT_EQ(got.error().Text().substr(from.size()), whole.error().Text().substr(path.size()));
        // What to do instead is not part of the error's text, so it is compared separately. From a
        // pipe it agrees as well, because these texts are all well below the 64 MiB the reader
        // keeps of one and can be read again whole.
        EXPECT_EQ(fault::InsteadOf(got.error()), fault::InsteadOf(whole.error()));
        continue;
      }
      EXPECT_EQ(got->SpecVersion, whole->SpecVersion);
      EXPECT_EQ(got->RowsTotal, whole->RowsTotal);
      EXPECT_EQ(got->HasRowsTotal, whole->HasRowsTotal);
      EXPECT_TRUE(rows.rows() == whole->Rows);
    }
  }
}

// Both readings read the bytes the reader they are handed gives, and a reader whose file fails
// part of the way in is a failure to read.
TEST_F(Files, ReadsThroughTheReaderItIsHanded) {
  const std::string text = R"({"spec_version": "0.2", "rows": [{"row": 1, "verdict": "accepted"}, {"row": 2, "verdict": "rejected"}]})";
  const fault::Result<response::Record> onDisk = Load(write(text), store::TheSystem());
  ASSERT_TRUE(onDisk.ok()) << onDisk.error().Text();
  testkit::FakeReader reader;
  reader.Put("held/response.json", text);
  const fault::Result<response::Record> whole = Load("held/response.json", reader);
  ASSERT_TRUE(whole.ok()) << whole.error().Text();
  EXPECT_TRUE(whole->Rows == onDisk->Rows);
  kept rows;
  const fault::Result<Envelope> streamed = Read("held/response.json", reader, rows);
  ASSERT_TRUE(streamed.ok()) << streamed.error().Text();
  EXPECT_TRUE(rows.rows() == onDisk->Rows);

  // Offset 40 falls inside the first row, after the list has begun. Both readings must report the
  // failed read as IO; taken for the end of the file, it would look like a record cut short and be
  // refused as CONFIG.
  reader.FailFrom(40, EIO);
  const fault::Result<response::Record> failed = Load("held/response.json", reader);
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(fault::KindOf(failed.error()), fault::Kind::kIO);
  kept none;
  const fault::Result<Envelope> failedStreamed = Read("held/response.json", reader, none);
  ASSERT_FALSE(failedStreamed.ok());
  EXPECT_EQ(fault::KindOf(failedStreamed.error()), fault::Kind::kIO);
}

TEST_F(Files, CausesNameWhatWasWrong) {
  struct Case {
    const char* what;
    std::string text;
    std::string cause;
    const fault::Sentinel* mark;
  } cases[] = {
      {"the unknown member", R"({"spec_version": "0.2", "rows": [{"row": 1, "verdict": "accepted", "comment": 1}]})",
       "comment", nullptr},
      {"the trailing document", R"({"spec_version": "0.2", "rows": []}{})", "there is more than one document in the file",
       &json::kErrTrailing},
      {"the nesting", "[" + std::string(600, '[') + std::string(600, ']') + "]", "", &json::kErrTooDeep},
  };
  // The reader wraps the decoder's error instead of replacing it, so its words and its sentinel
  // can both be found through the outer message. Load itself relies on the sentinel to choose its
  // wording for a second document.
  for (const Case& c : cases) {
    fault::Result<response::Record> got = Load(write(c.text), store::TheSystem());
    ASSERT_FALSE(got.ok()) << c.what;
    EXPECT_THAT(got.error().Text(), HasSubstr(c.cause)) << c.what;
    if (c.mark != nullptr) {
      EXPECT_TRUE(fault::Carries(got.error(), *c.mark)) << c.what;
    }
  }
}

TEST_F(Files, MajorVersionRefusalHasItsHint) {
  fault::Result<response::Record> got = Load(write(R"({"spec_version": "2.0", "rows": []})"), store::TheSystem());
  ASSERT_FALSE(got.ok());
  EXPECT_EQ(fault::InsteadOf(got.error()),
            "write the record to a version this build speaks, or use a build that speaks the one it is written to");
}

TEST_F(Files, AFileOverTheBoundIsRefusedUnread) {
  const std::string path = write("", "large.json");
  // Lengthens the empty file to one byte past the bound, the smallest size that is refused,
  // without writing any data. On a file system with sparse files this takes almost no space.
  ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(response::kMaxSize + 1)), 0);
  fault::Result<response::Record> got = Load(path, store::TheSystem());
  ASSERT_FALSE(got.ok());
  // Compared in full, not just by its beginning: the reader makes a new error for a file that is
  // too large, so no cause follows the sentence.
  EXPECT_EQ(got.error().Text(),
            path + " is larger than 16 GiB, which is as much of a response record as this build reads");
  EXPECT_EQ(fault::KindOf(got.error()), fault::Kind::kData);
  EXPECT_EQ(fault::InsteadOf(got.error()),
            "split the run into smaller datasets, each with its own manifest and record, and verify each record "
            "against its own manifest");
}

// A record longer than a whole reading would hold is read as it arrives: every row is handed
// on, in order, with the envelope that follows the rows; the same text read whole agrees.
TEST_F(Files, ALongRecordIsReadAsItArrives) {
  struct taken : Rows {
    std::vector<std::int64_t> numbers;
    std::int64_t rejected = 0;
    void Take(const response::Row& row) override {
      numbers.push_back(row.Number);
      rejected += row.Verdict == response::kRejected;
    }
    std::vector<std::string> Problems(std::string_view) const override { return {}; }
    // Resets the numbers and the count together. If only one were cleared, a reading that starts
    // again would leave them telling of different rows.
    void Restart() override { *this = taken(); }
  } rows;
  constexpr std::int64_t kRows = 1500000;
  std::string text = R"({"rows": [)";
  for (std::int64_t n = 1; n <= kRows; ++n) {
    text.append(n == 1 ? "\n" : ",\n");
    text.append(R"({"entity": "people", "row": )").append(std::to_string(n));
    text.append(n % 7 == 0 ? R"(, "verdict": "rejected", "code": "E_BAD"})" : R"(, "verdict": "accepted"})");
  }
  // The version and the total come after the rows, so every row is decoded before the reader knows
  // which format it is reading. The total is written out and has to be changed together with
  // kRows.
  text.append(R"(], "dataset": {"rows_total": 1500000}, "spec_version": "0.2"})");
  ASSERT_GT(text.size(), std::size_t{48} << 20);
  const std::string path = write(text);
  fault::Result<Envelope> got = Read(path, store::TheSystem(), rows);
  ASSERT_TRUE(got.ok()) << got.error().Text();
  EXPECT_EQ(got->SpecVersion, "0.2");
  EXPECT_TRUE(got->HasRowsTotal);
  EXPECT_EQ(got->RowsTotal, kRows);
  ASSERT_EQ(rows.numbers.size(), static_cast<std::size_t>(kRows));
  for (std::int64_t n = 1; n <= kRows; ++n) ASSERT_EQ(rows.numbers[static_cast<std::size_t>(n - 1)], n);
  // Whole division gives the number of multiples of 7 up to kRows, here 214285, the last being row
  // 1499995.
  EXPECT_EQ(rows.rejected, kRows / 7);
}

TEST_F(Files, AMissingFileOrADirectoryIsAnIOFailure) {
  for (const std::string& path : {(dir_ / "absent.json").string(), dir_.string()}) {
    fault::Result<response::Record> got = Load(path, store::TheSystem());
    ASSERT_FALSE(got.ok());
    // Both paths exercise the failure to read, as opposed to a fault in the content: the kind is
    // IO, and the system's reason follows the colon.
    EXPECT_THAT(got.error().Text(), StartsWith("cannot read the response record " + path + ": "));
    EXPECT_EQ(fault::KindOf(got.error()), fault::Kind::kIO);
  }
}

TEST_F(Files, TheExampleIsARecordThisReaderTakes) {
  struct Case {
    std::string entity;
    std::array<std::string, 3> want;
  } cases[] = {
      {"",
       {R"({"spec_version": "0.2", "rows": [)", R"(  {"row": 1, "verdict": "rejected", "code": "ERR_CHECKSUM"},)",
        R"(  {"row": 2, "verdict": "accepted"}]})"}},
      {"orders",
       {R"({"spec_version": "0.2", "rows": [)",
        R"(  {"entity": "orders", "row": 1, "verdict": "rejected", "code": "ERR_CHECKSUM"},)",
        R"(  {"entity": "orders", "row": 2, "verdict": "accepted"}]})"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Example(c.entity), c.want) << c.entity;
  // An entity that JSON has to escape is still read back as itself.
  const std::array<std::string, 3> odd = Example("a \"q\" <b>");
  // The three lines are joined by line breaks, as a user would copy them from the help. The
  // quotation marks in the entity would end its string early if Example did not escape them, so
  // reading the name back unchanged covers the writing and the reading together.
  fault::Result<response::Record> got = Load(write(odd[0] + "\n" + odd[1] + "\n" + odd[2] + "\n"), store::TheSystem());
  ASSERT_TRUE(got.ok()) << got.error().Text();
  ASSERT_EQ(got->Rows.size(), 2u);
  EXPECT_EQ(got->Rows[0].Entity, "a \"q\" <b>");
  EXPECT_EQ(got->Rows[0].Code, "ERR_CHECKSUM");
  EXPECT_EQ(got->Rows[1].Verdict, "accepted");
}

}  // namespace
}  // namespace rvane::responsejson
