#include "adapter/sourcecsv/file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>

#include "adapter/sourcecsv/testing.h"
#include "testkit/fake_reader.h"

namespace rvane::sourcecsv {
namespace {

using testing::Rows;

class FileTest : public testing::Scratch {
 protected:
  fault::Result<std::unique_ptr<File>> OpenBytes(const std::string& bytes, char32_t delimiter = U',') {
    path_ = Write("data.csv", bytes);
    return File::Open(path_, delimiter, generate::NeverStops(), store::TheSystem());
  }
  // The text with every "<path>" replaced by the file's path.
  std::string Placed(std::string text) const {
    for (std::size_t at; (at = text.find("<path>")) != std::string::npos;) text.replace(at, 6, path_);
    return text;
  }

  std::string path_;
};

const std::string kQuoting = "check the quoting on that line, or say which delimiter this file uses";
const std::string kOneMark =
    "A file has one mark at most, at its very start, and one anywhere else is a character of the data, here an "
    "invisible first character of the first column's name";
const std::string kDropAMark =
    "remove the first three bytes of the file (EF BB BF), and with them one of the marks, and run this again";
const std::string kHeaderless =
    ". The first line is read as the header, so a file without one needs a header line added above its records";

std::string header(std::size_t columns) {
  std::string line;
  for (std::size_t i = 0; i < columns; ++i) line += (i ? ",c" : "c") + std::to_string(i);
  return line + "\n";
}

const std::string kComments =
    "remove the comment lines at the top of the file, so that it begins with the line that names its columns, and "
    "run this again";

const std::string kLeftOff =
    ". Its quoting is balanced, so the empty fields at its end look left off: a line needs the delimiters of its "
    "empty fields too, even at its end";

std::string writeDelimiters(std::string_view where) {
  return "write out the delimiters of the empty fields at the end of each short line (" + std::string(where) +
         "), or say which delimiter this file uses";
}

TEST_F(FileTest, RefusesMalformedFiles) {
  struct Case {
    const char* what;
    std::string bytes;
    fault::Kind kind;
    std::string text;  // "<path>" stands for the file's path
    std::string hint;
  };
  const Case cases[] = {
      {"unclosed quote", "id,name\n1,\"Ann\n2,Bob\n", fault::Kind::kData,
       "<path> cannot be read as comma separated data: line 2, column 3 opens a quoted field that is never "
       "closed: the file ends inside it. A quotation mark is missing there, or there is one too many",
       kQuoting},
      {"bare quote", "id,name\n1,An\"n\n", fault::Kind::kData,
       "<path> cannot be read as comma separated data: line 2, column 5 has a quotation mark inside a field "
       "that does not start with one. A field holding a quotation mark has to be wrapped in quotation marks, "
       "with the one inside written twice",
       kQuoting},
      {"text after a closing quote", "id,name\n1,\"Ann\" B\n", fault::Kind::kData,
       "<path> cannot be read as comma separated data: line 2, column 8 has a quoted field that does not end "
       "where it should. A quotation mark is missing there, or there is one too many",
       kQuoting},
      {"ragged row", "id,name\n1,Ann\n2\n3,Cy\n", fault::Kind::kData,
       "<path> cannot be read as comma separated data: line 3 has 1 field and the header row has 2" + kLeftOff,
       writeDelimiters("1 more on line 3")},
      {"trailing empty fields left off", "a,b,c,d\n1,2,3,4\n5,6\n", fault::Kind::kData,
       "<path> cannot be read as comma separated data: line 3 has 2 fields and the header row has 4" + kLeftOff,
       writeDelimiters("2 more on line 3")},
      {"a quoted field joining two", "a,b,c\n1,\"x,y\"\n", fault::Kind::kData,
       "<path> cannot be read as comma separated data: line 2 has 2 fields and the header row has 3. A quoted "
       "field on it holds the delimiter or a line break, which joins what may have been meant as separate fields",
       kQuoting},
      {"a quoted line break joining two lines", "a,b,c\n1,\"x\ny\"\n", fault::Kind::kData,
       "<path> cannot be read as comma separated data: line 2 has 2 fields and the header row has 3. A quoted "
       "field on it holds the delimiter or a line break, which joins what may have been meant as separate fields",
       kQuoting},
      {"a title above the header", "title of the data\nid,name\n1,Ann\n2,Bob\n", fault::Kind::kData,
       "<path> cannot be read as comma separated data: line 2 has 2 fields and the header row has 1. The first "
       "line may not be the header: 3 of the 3 records read under it have more fields than it, so it may be a "
       "title or a note above the line that names the columns",
       "remove the lines above the header, so that the file begins with the line that names its columns, and run "
       "this again"},
      // Most short records short by the same count: the fields left off, whatever one record's
      // quoting says; without a majority the quoting is still what is told.
      {"trailing fields left off, one record quoting a comma",
       "a,b,c,d,e\n1,\"x,y\",3\n2,p,4\n3,q,5\n4,r,6,7,8\n5,s,9\n", fault::Kind::kData,
       "<path> cannot be read as comma separated data: line 2 has 3 fields and the header row has 5. Of the 4 "
       "records read that are shorter than the header, 4 are short by the same 2 fields, so the empty fields at "
       "their end look left off: a line needs the delimiters of its empty fields too, even at its end",
       writeDelimiters("2 more on line 2")},
      {"short records of many counts, one quoting a comma", "a,b,c,d,e\n1,\"x,y\",3\n2,p\n3,q,5,6\n4\n",
       fault::Kind::kData,
       "<path> cannot be read as comma separated data: line 2 has 3 fields and the header row has 5. A quoted "
       "field on it holds the delimiter or a line break, which joins what may have been meant as separate fields",
       kQuoting},
      // A comment line at the top, as the header or as the first record: not a row to pad.
      {"comment lines above the header", "# compiled from the 2020 survey, all rows\n# second note\nid,name\n1,Ann\n",
       fault::Kind::kData,
       "<path> cannot be read as comma separated data: line 2 has 1 field and the header row has 2. Line 1 "
       "starts with \"#\", as a comment line does, and this reader takes no line for a comment: it reads it as the "
       "header",
       kComments},
      {"a comment line under the header", "id,name,city\n# generated, do not edit\n1,Ann,Oslo\n", fault::Kind::kData,
       "<path> cannot be read as comma separated data: line 2 has 2 fields and the header row has 3. Line 2 "
       "starts with \"#\", as a comment line does, and this reader takes no line for a comment: it reads it as a "
       "record",
       "remove the comment line 2 below the header, and any other line like it, and run this again"},
      {"a comment line further down", "id,name,city\n1,Ann,Oslo\n2,Bo,Rome\n# part two\n3,Cy,Bern\n",
       fault::Kind::kData,
       "<path> cannot be read as comma separated data: line 4 has 1 field and the header row has 3. Line 4 "
       "starts with \"#\", as a comment line does, and this reader takes no line for a comment: it reads it as a "
       "record",
       "remove the comment line 4 below the header, and any other line like it, and run this again"},
      // A header some program wrote with a "#" before its first name is a header: the last field
      // holding the delimiter unquoted is what is wrong with its file.
      {"a header starting with # over last fields holding the delimiter",
       "#AgencyID,Token,Code,AgencyName\n1,t1,A1,Transport for the North, Leeds\n2,t2,B2,Metro Transit\n"
       "3,t3,C3,Bus Company, Ltd, Cardiff\n",
       fault::Kind::kData,
       "<path> cannot be read as comma separated data: line 2 has 5 fields and the header row has 4. On each of "
       "the 2 records read that are wider than the header, the fields past its last column begin with a blank, as "
       "the rest of a text does after the delimiter and a space, so the last field holds the delimiter unquoted",
       "wrap the last field in quotation marks on each line where it holds the delimiter, with any quotation mark "
       "inside it written twice, and run this again"},
      {"a header starting with # over short lines", "#id,name,city\n1,Ann\n2,Bo\n", fault::Kind::kData,
       "<path> cannot be read as comma separated data: line 2 has 2 fields and the header row has 3. Of the 2 "
       "records read that are shorter than the header, 2 are short by the same 1 field, so the empty fields at "
       "their end look left off: a line needs the delimiters of its empty fields too, even at its end",
       writeDelimiters("1 more on line 2")},
      // Counts a program wrote above the header: the fix is to remove the line, not to name columns.
      {"counts above the header", "506,13,,,\nid,name,city,zip,note\n1,Ann,Oslo,0150,ok\n", fault::Kind::kData,
       "<path> has a first line that fills only 2 of its 5 fields, under which line 2 names each of its 5, so the "
       "first line looks like a note or counts above the header" + kHeaderless,
       "remove the first line, so that the file begins with the line that names its columns, and run this again"},
      {"a header missing one name of three over a line of names", "id,,city\nname,kind,town\n1,x,Oslo\n",
       fault::Kind::kData,
       "<path> has a column with no name, at position 2. Every column needs a name, because the manifest says "
       "which column each defect landed in" + kHeaderless,
       "add a header name and run this again, or a header line if the file has none"},
      {"a comment line above a wider header", "# title\nid,name\n1,Ann\n", fault::Kind::kData,
       "<path> cannot be read as comma separated data: line 2 has 2 fields and the header row has 1. Line 1 "
       "starts with \"#\", as a comment line does, and this reader takes no line for a comment: it reads it as the "
       "header",
       kComments},
      // The last field holding the delimiter unquoted: the extra fields begin with a blank.
      {"the last field holds the delimiter unquoted",
       "code,country,ministry\nAE,UAE,Ministry of Communications, United Arab Emirates\nPL,Poland,Ministry of "
       "Digital Affairs\nFR,France,Ministry of Economy, Finance, and Industry\nDE,Germany,Federal Ministry\n",
       fault::Kind::kData,
       "<path> cannot be read as comma separated data: line 2 has 4 fields and the header row has 3. On each of "
       "the 2 records read that are wider than the header, the fields past its last column begin with a blank, as "
       "the rest of a text does after the delimiter and a space, so the last field holds the delimiter unquoted",
       "wrap the last field in quotation marks on each line where it holds the delimiter, with any quotation mark "
       "inside it written twice, and run this again"},
      {"one record whose last field holds the delimiter unquoted",
       "code,ministry\nAE,Ministry of Communications, United Arab Emirates\nPL,Ministry of Digital Affairs\n",
       fault::Kind::kData,
       "<path> cannot be read as comma separated data: line 2 has 3 fields and the header row has 2. On the one "
       "record read that is wider than the header, the fields past its last column begin with a blank, as the rest "
       "of a text does after the delimiter and a space, so the last field holds the delimiter unquoted",
       "wrap the last field in quotation marks on each line where it holds the delimiter, with any quotation mark "
       "inside it written twice, and run this again"},
      {"every record's last field holding the delimiter unquoted",
       "id,note\na,left at the door, rang twice\nb,back gate, no answer\nc,signed, by the porter\n",
       fault::Kind::kData,
       "<path> cannot be read as comma separated data: line 2 has 3 fields and the header row has 2. On each of "
       "the 3 records read that are wider than the header, the fields past its last column begin with a blank, as "
       "the rest of a text does after the delimiter and a space, so the last field holds the delimiter unquoted",
       "wrap the last field in quotation marks on each line where it holds the delimiter, with any quotation mark "
       "inside it written twice, and run this again"},
      {"all but one in eight wide records split in their last field",
       "id,note\na,Lawrence County Airpark,Inc\nb,left at the door, rang twice\nc,back gate, no answer\n"
       "d,signed, by the porter\ne,to the shed, behind\nf,with a neighbour, at 12\ng,in the porch, dry\n"
       "h,at the office, reception\ni,by the bins, sadly\n",
       fault::Kind::kData,
       "<path> cannot be read as comma separated data: line 2 has 3 fields and the header row has 2. On 8 of the 9 "
       "records read that are wider than the header, the fields past its last column begin with a blank, as the "
       "rest of a text does after the delimiter and a space, so the last field holds the delimiter unquoted",
       "wrap the last field in quotation marks on each line where it holds the delimiter, with any quotation mark "
       "inside it written twice, and run this again"},
      {"a split before the last column is no unquoted last field",
       "name,city,note\nSmith, Ann,Oslo,ok\nLee,Rome,fine\n", fault::Kind::kData,
       "<path> cannot be read as comma separated data: line 2 has 4 fields and the header row has 3", kQuoting},
      // Row numbers with no name over them: every record one wider and numbered from 1.
      {"row numbers with no name in the header", "\"w\",\"t\"\n\"1\",26.5,1\n\"2\",27.6,2\n\"3\",28.1,3\n",
       fault::Kind::kData,
       "<path> cannot be read as comma separated data: line 2 has 3 fields and the header row has 2. Each of the 3 "
       "records read has one field more than the header, and its first field is its own number, as in a file "
       "written with row numbers and no name over them: the header names no first column",
       "add a name for the row numbers at the start of the header line, followed by the delimiter, and run this "
       "again"},
      {"one wide line among narrow ones", "a,b\n1,2\n3,4,5\n6,7\n\n8,9\n", fault::Kind::kData,
       "<path> cannot be read as comma separated data: line 3 has 3 fields and the header row has 2", kQuoting},
      {"a quoted empty line among two columns", "id,name\n1,Ann\n\"\"\n3,Cy\n", fault::Kind::kData,
       "<path> cannot be read as comma separated data: line 3 has 1 field and the header row has 2" + kLeftOff,
       writeDelimiters("1 more on line 3")},
      {"a blank line among two columns", "id,name\n1,Ann\n \n3,Cy\n", fault::Kind::kData,
       "<path> cannot be read as comma separated data: line 3 has 1 field and the header row has 2" + kLeftOff,
       writeDelimiters("1 more on line 3")},
      {"a tab separated file read with commas", "id\tname\n1\tSmith, Ann\n2\tLee, Bo\n", fault::Kind::kData,
       "<path> cannot be read as comma separated data: line 2 has 2 fields and the header row has 1",
       "its header reads as one column holding a tab, so the file looks tab separated: run this again with "
       "--delimiter tab"},
      {"a semicolon separated file read with commas", "id;name\n1;\"Ann\" B\n", fault::Kind::kData,
       "<path> cannot be read as comma separated data: line 2, column 3 has a quotation mark inside a field "
       "that does not start with one. A field holding a quotation mark has to be wrapped in quotation marks, "
       "with the one inside written twice",
       "its header reads as one column holding a semicolon, so the file looks semicolon separated: run this "
       "again with --delimiter ';'"},
      {"two marks", "\xEF\xBB\xBF\xEF\xBB\xBFid,name\n1,Ann\n", fault::Kind::kData,
       "<path> begins with two byte order marks: line 1, column 1 holds a second one. " + kOneMark, kDropAMark},
      {"a mark and a quoted mark", "\xEF\xBB\xBF\"\xEF\xBB\xBFid\",name\n1,Ann\n", fault::Kind::kData,
       "<path> begins with two byte order marks: line 1, column 2 holds a second one. " + kOneMark, kDropAMark},
      {"two marks inside the quote", "\"\xEF\xBB\xBF\xEF\xBB\xBFid\",name\n1,Ann\n", fault::Kind::kData,
       "<path> begins with two byte order marks: line 1, column 2 holds a second one. " + kOneMark, kDropAMark},
      {"a quoted mark and an unclosed quote", "\"\xEF\xBB\xBFid,name\n1,Ann\n", fault::Kind::kData,
       "<path> cannot be read as comma separated data: line 1, column 1 opens a quoted field that is never "
       "closed: the file ends inside it. A quotation mark is missing there, or there is one too many",
       kQuoting},
      {"a quoted mark and a stray quote after it", "\"\xEF\xBB\xBFid\"x,name\n1,Ann\n", fault::Kind::kData,
       "<path> cannot be read as comma separated data: line 1, column 5 has a quoted field that does not end "
       "where it should. A quotation mark is missing there, or there is one too many",
       kQuoting},
      {"lone carriage return", "id,name\n1,An\rn\n", fault::Kind::kData,
       "<path> cannot be read as comma separated data: line 2, column 5 has a carriage return that no line "
       "feed follows. A line ends with a line feed, or a carriage return and a line feed, and a line break "
       "inside a field has to be wrapped in quotation marks",
       kQuoting},
      {"every line ending with a carriage return alone", "id,name\r1,Ann\r", fault::Kind::kData,
       "<path> cannot be read as comma separated data: line 1, column 8 has a carriage return that no line "
       "feed follows. A line ends with a line feed, or a carriage return and a line feed, and a line break "
       "inside a field has to be wrapped in quotation marks. No line of its first 14 bytes ends with a line feed, "
       "so the file ends each line with a carriage return alone, as some older programs write it",
       "turn each carriage return into a line feed (tr '\\r' '\\n' < old.csv > new.csv does it), and run this "
       "again on the new file"},
      {"over-long record", "id\nok\n" + std::string(kMaxRecordBytes, 'x') + "\n", fault::Kind::kData,
       "<path> has a record starting on line 3 that is longer than 1 MiB. This mode reads at most 1 MiB as "
       "one record, so that a broken file cannot take all of the memory. A quote opened and never closed turns "
       "the rest of the file into one record, which makes that line the first place to look",
       "close the quote on that line, or split the record into shorter ones"},
      {"too many columns", header(kMaxColumns + 1) + header(kMaxColumns + 1), fault::Kind::kData,
       "<path> has 16385 columns, and this mode reads at most 16384, the widest sheet a spreadsheet holds",
       "split the file into narrower ones, or leave out the columns nobody needs"},
      {"invalid UTF-8", "id,name\n1,ok\n2,\xC3\x28x\n", fault::Kind::kData,
       "<path> is not UTF-8 text: line 3, column 3 holds the byte 0xC3, which begins no character in UTF-8. "
       "This mode reads its source as UTF-8 and writes the damaged copy the same way, so text in another "
       "encoding would come out garbled",
       "save the file as UTF-8 (spreadsheets call it CSV UTF-8) and run this again"},
      {"Windows-1250", "id;miasto\n1;\xA3\xF3\x64\xBF\n", fault::Kind::kData,
       "<path> is not UTF-8 text: line 2, column 3 holds the byte 0xA3, which begins no character in UTF-8. "
       "This mode reads its source as UTF-8 and writes the damaged copy the same way, so text in another "
       "encoding would come out garbled",
       "save the file as UTF-8 (spreadsheets call it CSV UTF-8) and run this again"},
      {"zero byte near the start", "PK\x03\x04" + std::string(1, '\0') + "\xFF\xFE,\"x\n", fault::Kind::kData,
       "<path> is not comma separated text. It holds a zero byte near its start, which text does not, so it "
       "is probably a picture, an archive, a program or a spreadsheet saved in its own format",
       "choose a CSV file with a header row, or save the data as CSV from the program that made it"},
      {"empty", "", fault::Kind::kData,
       "<path> is empty. This mode reads a header row and then the records under it, so give a file that has "
       "both",
       ""},
      {"header only", "id,name\n", fault::Kind::kData,
       "<path> has a header and no records. There is nothing to damage, so nothing was written",
       "give a file with at least one row of data"},
      {"third name empty", "id,name, \t\n1,2,3\n", fault::Kind::kData,
       "<path> has a column with no name, at position 3. Every column needs a name, because the manifest "
       "says which column each defect landed in" + kHeaderless,
       "add a header name and run this again, or a header line if the file has none"},
      {"names the same but for blanks", "id, name,name \n1,2,3\n", fault::Kind::kData,
       "<path> has two columns called name. Names have to differ, because a manifest naming that column "
       "would point at either of them" + kHeaderless,
       "rename one of them and run this again, or add a header line if the file has none"},
      {"a column name past 63 bytes", "id," + std::string(64, 'n') + "\n1,2\n", fault::Kind::kData,
       "<path> has a column name of 64 bytes at position 2, " + std::string(64, 'n') +
           ", and a column name may be at most 63 bytes, the most that every SQL dialect takes whole. Every defect "
           "the manifest records repeats the name of its column" + kHeaderless,
       "shorten the name in the header line and run this again"},
      {"a column name of 100000 bytes", std::string(100000, 'x') + ",id\n1,2\n", fault::Kind::kData,
       "<path> has a column name of 100000 bytes at position 1, " + std::string(200, 'x') +
           "... (shortened), and a column name may be at most 63 bytes, the most that every SQL dialect takes "
           "whole. Every defect the manifest records repeats the name of its column" + kHeaderless,
       "shorten the name in the header line and run this again"},
      {"one long column holding semicolons", std::string(40, 'a') + ";" + std::string(40, 'b') + "\n1;2\n",
       fault::Kind::kData,
       "<path> has a column name of 81 bytes at position 1, " + std::string(40, 'a') + ";" + std::string(40, 'b') +
           ", and a column name may be at most 63 bytes, the most that every SQL dialect takes whole. Every defect "
           "the manifest records repeats the name of its column" + kHeaderless,
       "its header reads as one column holding a semicolon, so the file looks semicolon separated: run this again "
       "with --delimiter ';'"},
      {"no header: the first record repeats a value", "1430,1430,x\n1431,1431,y\n", fault::Kind::kData,
       "<path> has two columns called 1430. Names have to differ, because a manifest naming that column "
       "would point at either of them" + kHeaderless,
       "rename one of them and run this again, or add a header line if the file has none"},

  };
  for (const Case& c : cases) {
    fault::Result<std::unique_ptr<File>> opened = OpenBytes(c.bytes);
    ASSERT_FALSE(opened.ok()) << c.what;
    EXPECT_EQ(fault::KindOf(opened.error()), c.kind) << c.what;
    EXPECT_EQ(opened.error().Text(), Placed(c.text)) << c.what;
    EXPECT_EQ(fault::InsteadOf(opened.error()), c.hint) << c.what;
  }
}

// Each piece of advice, followed as it says, makes the file readable: the file as refused, then as
// the advice leaves it.
TEST_F(FileTest, AdviceFollowedMakesTheFileReadable) {
  struct Case {
    const char* what;
    std::string refused, followed;
  };
  const Case cases[] = {
      {"quote the last field under a header starting with #",
       "#AgencyID,Token,Code,AgencyName\n1,t1,A1,Transport for the North, Leeds\n2,t2,B2,Metro Transit\n"
       "3,t3,C3,Bus Company, Ltd, Cardiff\n",
       "#AgencyID,Token,Code,AgencyName\n1,t1,A1,\"Transport for the North, Leeds\"\n2,t2,B2,Metro Transit\n"
       "3,t3,C3,\"Bus Company, Ltd, Cardiff\"\n"},
      {"remove the counts above the header", "506,13,,,\nid,name,city,zip,note\n1,Ann,Oslo,0150,ok\n",
       "id,name,city,zip,note\n1,Ann,Oslo,0150,ok\n"},
      {"remove the comment line below the header", "id,name,city\n1,Ann,Oslo\n2,Bo,Rome\n# part two\n3,Cy,Bern\n",
       "id,name,city\n1,Ann,Oslo\n2,Bo,Rome\n3,Cy,Bern\n"},
      {"remove the comment lines at the top", "# compiled from the 2020 survey, all rows\n# second note\nid,name\n1,Ann\n",
       "id,name\n1,Ann\n"},
  };
  for (const Case& c : cases) {
    ASSERT_FALSE(OpenBytes(c.refused).ok()) << c.what;
    fault::Result<std::unique_ptr<File>> opened = OpenBytes(c.followed);
    ASSERT_TRUE(opened.ok()) << c.what << ": " << opened.error().Text();
    EXPECT_EQ(testing::ReadAll(**opened).failed, "") << c.what;
  }
}

TEST_F(FileTest, RefusalsNameTheDelimiterGiven) {
  struct Case {
    char32_t delimiter;
    std::string separated;
  };
  const Case cases[] = {
      {U',', "comma separated"},      {U';', "semicolon separated"}, {U'\t', "tab separated"},
      {U'|', "vertical bar separated"}, {U'§', "\"§\" separated"},
  };
  for (const Case& c : cases) {
    fault::Result<std::unique_ptr<File>> opened = OpenBytes("id\nA\"n\n", c.delimiter);
    ASSERT_FALSE(opened.ok());
    EXPECT_EQ(opened.error().Text(),
              path_ + " cannot be read as " + c.separated +
                  " data: line 2, column 2 has a quotation mark inside a field that does not start with one. A "
                  "field holding a quotation mark has to be wrapped in quotation marks, with the one inside "
                  "written twice");
    fault::Result<std::unique_ptr<File>> binary = OpenBytes(std::string("a\n\0\"\n", 5), c.delimiter);
    ASSERT_FALSE(binary.ok());
    EXPECT_EQ(binary.error().Text(), path_ + " is not " + c.separated +
                                         " text. It holds a zero byte near its start, which text does not, so it "
                                         "is probably a picture, an archive, a program or a spreadsheet saved in "
                                         "its own format");
    fault::Result<std::unique_ptr<File>> directory = File::Open(dir_.string(), c.delimiter, generate::NeverStops(), store::TheSystem());
    ASSERT_FALSE(directory.ok());
    EXPECT_EQ(fault::InsteadOf(directory.error()), "give the path of a " + c.separated + " file");
  }
}

TEST_F(FileTest, AOneColumnHeaderHoldingASeparatorIsNoted) {
  struct Case {
    std::string bytes;
    char looks;
  };
  const Case cases[] = {
      {"id\tname\n1\tAnn\n", '\t'}, {"id;name\n1;Ann\n", ';'},     {"id|name\n1|Ann\n", '|'},
      {"a;b|c\td\n1\n", '\t'},       {"id\n1;2\n", 0},               {"id,na;me\n1,2\n", 0},
  };
  for (const Case& c : cases) {
    fault::Result<std::unique_ptr<File>> opened = OpenBytes(c.bytes);
    ASSERT_TRUE(opened.ok()) << c.bytes;
    EXPECT_EQ((*opened)->LooksSeparatedBy(), c.looks) << c.bytes;
  }
}

TEST_F(FileTest, RefusesADirectory) {
  fault::Result<std::unique_ptr<File>> opened = File::Open(dir_.string(), U',', generate::NeverStops(), store::TheSystem());
  ASSERT_FALSE(opened.ok());
  EXPECT_EQ(fault::KindOf(opened.error()), fault::Kind::kIO);
  EXPECT_EQ(opened.error().Text(),
            dir_.string() + " is a directory rather than a file. This mode reads its source twice, once to count "
                            "the records and once to damage them, so the source has to be a file that is still "
                            "there the second time");
  const std::string missing = (dir_ / "none.csv").string();
  fault::Result<std::unique_ptr<File>> none = File::Open(missing, U',', generate::NeverStops(), store::TheSystem());
  ASSERT_FALSE(none.ok());
  EXPECT_EQ(fault::KindOf(none.error()), fault::Kind::kIO);
  EXPECT_EQ(none.error().Text(), "cannot read " + missing + ": No such file or directory");
}

TEST_F(FileTest, ReadsTheWidestHeader) {
  fault::Result<std::unique_ptr<File>> opened = OpenBytes(header(kMaxColumns) + header(kMaxColumns));
  ASSERT_TRUE(opened.ok()) << opened.error().Text();
  EXPECT_EQ((*opened)->Table().Columns.size(), kMaxColumns);
  EXPECT_EQ((*opened)->Samples().size(), kMaxColumns);
}

TEST_F(FileTest, CopiesEveryRecord) {
  struct Case {
    const char* what;
    std::string bytes;
    char32_t delimiter;
    Rows rows;
    bool bom;
  };
  const Case cases[] = {
      {"line feeds", "id,name\n1,Ann\n2,\"B\"\"o\nb\"\n", U',', {{"id", "name"}, {"1", "Ann"}, {"2", "B\"o\nb"}}, false},
      {"carriage returns and line feeds", "id,name\r\n1,Ann\r\n2,\"B\"\"o\r\nb\"\r\n", U',',
       {{"id", "name"}, {"1", "Ann"}, {"2", "B\"o\r\nb"}}, false},
      {"marked file with a quoted header", "\xEF\xBB\xBF\"id\",\"name\"\r\n\"1\",\"Ann\"\r\n", U',',
       {{"id", "name"}, {"1", "Ann"}}, true},
      {"empty values of one column", "value\na\n\n\nb\n\n", U',', {{"value"}, {"a"}, {""}, {""}, {"b"}, {""}}, false},
      {"empty lines of two columns left out", "\xEF\xBB\xBFid,name\r\n1,Ann\r\n\r\n\n2,\"\"\r\n\r\n", U',',
       {{"id", "name"}, {"1", "Ann"}, {"2", ""}}, true},
      {"a mark inside the first quote", "\"\xEF\xBB\xBFid\",b\n1,2\n", U',', {{"id", "b"}, {"1", "2"}}, true},
      {"a mark inside a lone quoted name", "\"\xEF\xBB\xBF\"\"id\"\n1\n", U',', {{"\"id"}, {"1"}}, true},
      {"a mark later in the header is data", "id,\"\xEF\xBB\xBF" "b\"\n1,2\n", U',',
       {{"id", "\xEF\xBB\xBF" "b"}, {"1", "2"}}, false},
      {"two-byte delimiter", "id§name\n1§a\n2§\"b§c\"\n", U'§', {{"id", "name"}, {"1", "a"}, {"2", "b§c"}}, false},
      {"three-byte delimiter", "id→name\n1→\"a→b\"\n", U'→', {{"id", "name"}, {"1", "a→b"}}, false},
      {"header names kept as written", " id ,name\n1,2\n", U',', {{" id ", "name"}, {"1", "2"}}, false},
  };
  for (const Case& c : cases) {
    fault::Result<std::unique_ptr<File>> opened = OpenBytes(c.bytes, c.delimiter);
    ASSERT_TRUE(opened.ok()) << c.what << ": " << opened.error().Text();
    File& file = **opened;
    EXPECT_EQ(file.HadByteOrderMark(), c.bom) << c.what;
    EXPECT_EQ(file.Table().Rows, static_cast<std::int64_t>(c.rows.size() - 1)) << c.what;
    const testing::Read read = testing::ReadAll(file);
    EXPECT_EQ(read.failed, "") << c.what;
    EXPECT_EQ(read.rows, c.rows) << c.what;
  }
}

TEST_F(FileTest, FillsTheTable) {
  fault::Result<std::unique_ptr<File>> opened = OpenBytes("id,name\n1,a\n2,b\n");
  ASSERT_TRUE(opened.ok());
  EXPECT_EQ((*opened)->Table(), (dataset::Table{"data", {"id", "name"}, 2, "", {}}));
  dataset::Record record{{"stale", "values", "here"}, {true}, 7};
  ASSERT_TRUE((*opened)->Next(record).value());
  EXPECT_EQ(record, (dataset::Record{{"1", "a"}, {}, dataset::kNoParent}));
  ASSERT_TRUE((*opened)->Next(record).value());
  EXPECT_FALSE((*opened)->Next(record).value());
  EXPECT_FALSE((*opened)->Next(record).value());  // the end stays the end
  EXPECT_TRUE((*opened)->Close().ok());
  EXPECT_TRUE((*opened)->Close().ok());
}

// The reading pass gives each record's line when the copy would write it so; a record read to
// be copied then keeps the values it had, and one without its line is read in full.
TEST_F(FileTest, GivesTheLineAndReadsOnlyWhatACopyNeeds) {
  fault::Result<std::unique_ptr<File>> opened = OpenBytes("id,name\r\n1,\"a,b\"\r\n2,\"c\"\n3,d");
  ASSERT_TRUE(opened.ok());
  File& file = **opened;
  dataset::Record record{{"stale", "values"}, {}, dataset::kNoParent};
  ASSERT_TRUE(file.NextCopied(record).value());
  EXPECT_EQ(record.Line, "1,\"a,b\"");
  EXPECT_EQ(record.Values, (std::vector<std::string>{"stale", "values"}));
  ASSERT_TRUE(file.NextCopied(record).value());  // quoted where a copy would not quote
  EXPECT_EQ(record.Line, "");
  EXPECT_EQ(record.Values, (std::vector<std::string>{"2", "c"}));
  ASSERT_TRUE(file.Next(record).value());
  EXPECT_EQ(record.Line, "3,d");
  EXPECT_EQ(record.Values, (std::vector<std::string>{"3", "d"}));
  EXPECT_FALSE(file.NextCopied(record).value());
}

TEST_F(FileTest, EmptyLinesAndQuotedEmptyFields) {
  struct Case {
    const char* what;
    std::string bytes;
    std::int64_t leftOut;
    std::vector<dataset::Record> records;
    dataset::Sample second;  // of the last column
  };
  const Case cases[] = {
      {"two columns", "id,name\n\n1,\"\"\n\n\n2,b\n\n", 4,
       {{{"1", ""}, {}, dataset::kNoParent, {false, true}}, {{"2", "b"}, {}, dataset::kNoParent, {}}},
       {"name", {"b"}, {2}, 1, 1}},
      {"a quoted empty field at the end of the file", "a,b\n\"\",\"\"", 0,
       {{{"", ""}, {}, dataset::kNoParent, {true, true}}},
       {"b", {}, {}, 0, 1}},
      {"one column keeps its empty lines", "v\n\n\"\"\nx\n", 0,
       {{{""}, {}, dataset::kNoParent, {}}, {{""}, {}, dataset::kNoParent, {true}}, {{"x"}, {}, dataset::kNoParent, {}}},
       {"v", {"x"}, {3}, 1, 2}},
  };
  for (const Case& c : cases) {
    fault::Result<std::unique_ptr<File>> opened = OpenBytes(c.bytes);
    ASSERT_TRUE(opened.ok()) << c.what << ": " << opened.error().Text();
    File& file = **opened;
    EXPECT_EQ(file.EmptyLinesLeftOut(), c.leftOut) << c.what;
    EXPECT_EQ(file.Table().Rows, static_cast<std::int64_t>(c.records.size())) << c.what;
    EXPECT_EQ(file.Samples().back(), c.second) << c.what;
    std::vector<dataset::Record> read;
    dataset::Record record;
    for (fault::Result<bool> next = file.Next(record); next.ok() && *next; next = file.Next(record))
      read.push_back(record);
    EXPECT_EQ(read, c.records) << c.what;
  }
}

TEST_F(FileTest, SamplesEveryColumn) {
  // 8192 columns share the budget: 2048 bytes each. Two values of 1000 bytes cost 1024 each and
  // spend it; a short value after them is not kept either, while the counts go on.
  std::string bytes = header(8192);
  const std::string filler(8191, ',');
  const std::string big1(1000, 'a'), big2(1000, 'b');
  for (const std::string& first : {big1, big2, std::string("x"), std::string(""), std::string(" \t")}) {
    bytes += first + filler + "\n";
  }
  fault::Result<std::unique_ptr<File>> opened = OpenBytes(bytes);
  ASSERT_TRUE(opened.ok()) << opened.error().Text();
  const dataset::Sample& spent = (*opened)->Samples()[0];
  EXPECT_EQ(spent, (dataset::Sample{"c0", {big1, big2}, {1, 2}, 3, 2}));
  EXPECT_EQ((*opened)->Samples()[1], (dataset::Sample{"c1", {}, {}, 0, 5}));

  // One column: values kept as written, at most 1000 of them.
  std::string many = "v\n \n";
  for (int i = 1; i <= 1001; ++i) many += " " + std::to_string(i) + "\n";
  fault::Result<std::unique_ptr<File>> capped = OpenBytes(many);
  ASSERT_TRUE(capped.ok());
  const dataset::Sample& sample = (*capped)->Samples()[0];
  EXPECT_EQ(sample.NonEmpty, 1001);
  EXPECT_EQ(sample.Empty, 1);
  ASSERT_EQ(sample.Values.size(), 1000u);
  EXPECT_EQ(sample.Values.front(), " 1");
  EXPECT_EQ(sample.Rows.front(), 2);
  EXPECT_EQ(sample.Rows.back(), 1001);
}

class Stops final : public generate::Halt {
 public:
  fault::Status Stopped() const override { return fault::Error::New(fault::Kind::kInterrupted, "interrupted"); }
};

TEST_F(FileTest, StopsTheSurveyWhenTold) {
  path_ = Write("data.csv", "id\n1\n");
  fault::Result<std::unique_ptr<File>> opened = File::Open(path_, U',', Stops(), store::TheSystem());
  ASSERT_FALSE(opened.ok());
  EXPECT_EQ(opened.error().Text(), "interrupted");
}

TEST_F(FileTest, RefusesAFileChangedBetweenThePasses) {
  const std::string changed =
      " changed while it was being read: %. This mode reads the file twice, because the number of records and "
      "what the columns hold have to be known before the first record can be damaged, so a file that is still "
      "being written cannot be a source. Nothing was written";
  const std::string original = "id,name\n1,Ann\n2,Bob\n";
  struct Case {
    const char* what;
    int readFirst;  // records of the reading pass read before the change
    void (*change)(const std::string& path);
    std::string why;
    // What a reading that only copies records says, where it meets the change elsewhere: it
    // finds a record by its line feed, so a line of zero bytes is one record too many to it.
    std::string whyCopied = {};
  };
  const Case cases[] = {
      {"a record appended", 0, [](const std::string& p) { std::ofstream(p, std::ios::app) << "3,Cy\n"; },
       "it was 20 bytes long when it was opened and is 25 now"},
      {"cut short", 0, [](const std::string& p) { std::filesystem::resize_file(p, 14); },
       "it was 20 bytes long when it was opened and is 14 now"},
      {"rewritten at the same length",
       0,
       [](const std::string& p) {
         std::ofstream(p, std::ios::binary | std::ios::trunc) << "id,name\n1,Ann\n2,Bib\n";
         const struct timespec times[2] = {{0, UTIME_OMIT}, {1, 0}};
         ::utimensat(AT_FDCWD, p.c_str(), times, 0);
       },
       "it was written to after it was opened"},
      {"replaced by another file",
       0,
       [](const std::string& p) {
         std::ofstream(p + ".new") << "id,name\n1,Ann\n2,Bob\n";
         std::filesystem::rename(p + ".new", p);
       },
       "its path names another file now"},
      {"removed", 0, [](const std::string& p) { std::filesystem::remove(p); }, "its path names no file any more"},
      {"appended during the reading pass", 1,
       [](const std::string& p) { std::ofstream(p, std::ios::app) << "3,Cy\n"; },
       "it held 2 records when it was surveyed and has more than that now"},
      // Zero bytes, as a file grown in place gets them, read as one endless record or a short one:
      // the change is the cause, not the record.
      {"zero bytes appended during the reading pass", 1,
       [](const std::string& p) { std::ofstream(p, std::ios::app | std::ios::binary) << std::string(2 << 20, '\0'); },
       "it was 20 bytes long when it was opened and is 2097172 now"},
      {"a few zero bytes appended during the reading pass", 1,
       [](const std::string& p) { std::ofstream(p, std::ios::app | std::ios::binary) << std::string(4, '\0'); },
       "it was 20 bytes long when it was opened and is 24 now",
       "it held 2 records when it was surveyed and has more than that now"},
  };
  for (const Case& c : cases) {
    // Read in full, read only to be copied, which finds the records of this file by their line
    // feeds, and read to be copied a record at a time as copied lines.
    for (const int mode : {0, 1, 2}) {
      const bool copied = mode > 0;
      fault::Result<std::unique_ptr<File>> opened = OpenBytes(original);
      ASSERT_TRUE(opened.ok()) << c.what;
      File& file = **opened;
      dataset::Record record;
      const auto next = [&]() -> fault::Result<bool> {
        if (mode == 2) {
          fault::Result<damage::CopiedLines> lines = file.NextCopiedLines(1);
          if (!lines.ok()) return std::move(lines).error();
          if (lines->Records == 1) return true;
        }
        return copied ? file.NextCopied(record) : file.Next(record);
      };
      for (int i = 0; i < c.readFirst; ++i) ASSERT_TRUE(next().value()) << c.what;
      c.change(path_);
      fault::Result<bool> got = next();
      while (got.ok() && *got) got = next();
      ASSERT_FALSE(got.ok()) << c.what << ", mode " << mode;
      std::string want = path_ + changed;
      want.replace(want.find('%'), 1, copied && !c.whyCopied.empty() ? c.whyCopied : c.why);
      EXPECT_EQ(got.error().Text(), want) << c.what << ", mode " << mode;
      EXPECT_EQ(fault::KindOf(got.error()), fault::Kind::kData) << c.what;
      EXPECT_EQ(fault::InsteadOf(got.error()), "run this again once whatever produces that file has finished");
    }
  }
}

// A record read only to be copied comes with the line it was written on, the same line a full
// reading gives, whether the survey found the file's records each on one line as a writer
// writes them (then its line feed finds it) or not.
TEST_F(FileTest, ACopiedRecordHasTheLineAFullReadingGives) {
  const std::string files[] = {
      "id,name\n1,Ann\r\n2,\"B,b\"\n\n3,\"\"\"C\"\"\"\n4,",   // every record one line, as written
      "id,name\n1,\"Ann\"\n2,Bob\n",                     // a quotation mark a writer leaves out
      "id,name\n1,\"A\nnn\"\n2,Bob\n",                    // a line feed inside quotes
      "id\n1\n\n2\n",                                    // one column, whose empty line is a record
  };
  for (const std::string& bytes : files) {
    std::vector<std::pair<std::string, std::vector<std::string>>> full, copied;
    for (const bool copy : {false, true}) {
      fault::Result<std::unique_ptr<File>> opened = OpenBytes(bytes);
      ASSERT_TRUE(opened.ok()) << bytes;
      dataset::Record record;
      for (;;) {
        record.Values.clear();
        fault::Result<bool> got = copy ? (*opened)->NextCopied(record) : (*opened)->Next(record);
        ASSERT_TRUE(got.ok()) << bytes;
        if (!*got) break;
        // A copied record with its line keeps no values: the line is what it is.
        (copy ? copied : full).emplace_back(record.Line, record.Line.empty() ? record.Values : std::vector<std::string>{});
      }
    }
    EXPECT_EQ(copied, full) << bytes;
  }
}

// Records copied as lines together are the lines the same records read one by one to be copied
// give, with the same line feeds between them, however many are asked for at once: over records
// each on a line and as written, with carriage returns, empty lines, characters beyond ASCII and
// no final line feed among them, and over a file larger than the reading pass's buffer, whose
// lines end beyond what it holds at once. A file whose records are not all so gives no lines.
TEST_F(FileTest, CopiedLinesAreTheLinesOfTheRecordsReadOneByOne) {
  std::string large = "id,name,note\n";
  for (int i = 0; i < 30000; ++i) {
    large += std::to_string(i) + ",n\xC3\xA9" + std::string(static_cast<std::size_t>(i % 37), 'x') + ",\"a,b\"";
    large += i % 1000 == 7 ? "\r\n" : i % 1000 == 500 ? "\n\n" : "\n";
  }
  struct Case {
    std::string bytes;
    bool together;  // whether any lines come together
  };
  const Case cases[] = {
      {"id,name\n1,Ann\r\n2,\"B,b\"\n\n3,\"\"\"C\"\"\"\n4,\n5,x\n6,\xE2\x82\xAC\n7,", true},
      {"\xEF\xBB\xBFid,name\n1,Ann\n2,Bob\n", true},
      {large, true},
      {"id,name\n1,\"Ann\"\n2,Bob\n", false},  // a quotation mark a writer leaves out
      {"id\n1\n\n2\n", false},                 // one column, whose empty line is a record
  };
  // A record without its line, shown by its values.
  const auto lineOf = [](const dataset::Record& record) {
    if (!record.Line.empty()) return std::string(record.Line);
    std::string out = "values:";
    for (const std::string& v : record.Values) out += " [" + v + "]";
    return out;
  };
  for (const Case& c : cases) {
    const std::string shown = c.bytes.substr(0, 40);
    std::vector<std::string> one;
    {
      fault::Result<std::unique_ptr<File>> opened = OpenBytes(c.bytes);
      ASSERT_TRUE(opened.ok()) << shown;
      dataset::Record record;
      for (fault::Result<bool> got = (*opened)->NextCopied(record); got.ok() && *got;
           got = (*opened)->NextCopied(record)) {
        one.push_back(lineOf(record));
      }
    }
    for (const std::int64_t most : {std::int64_t{1}, std::int64_t{2}, std::int64_t{7}, std::int64_t{1000},
                                    std::numeric_limits<std::int64_t>::max()}) {
      fault::Result<std::unique_ptr<File>> opened = OpenBytes(c.bytes);
      ASSERT_TRUE(opened.ok()) << shown;
      File& file = **opened;
      std::vector<std::string> together;
      std::int64_t stretches = 0;
      dataset::Record record;
      for (;;) {
        fault::Result<damage::CopiedLines> lines = file.NextCopiedLines(most);
        ASSERT_TRUE(lines.ok()) << shown << ": " << lines.error().Text();
        if (lines->Records > 0) {
          ASSERT_LE(lines->Records, most) << shown;
          ++stretches;
          std::int64_t count = 0;
          for (std::size_t from = 0;; ++count) {
            const std::size_t feed = lines->Lines.find('\n', from);
            together.emplace_back(lines->Lines.substr(from, feed - from));
            if (feed == std::string_view::npos) break;
            from = feed + 1;
          }
          EXPECT_EQ(count + 1, lines->Records) << shown;
          continue;
        }
        fault::Result<bool> got = file.NextCopied(record);
        ASSERT_TRUE(got.ok()) << shown << ": " << got.error().Text();
        if (!*got) break;
        together.push_back(lineOf(record));
      }
      EXPECT_EQ(together, one) << shown << ", " << most << " at once";
      EXPECT_EQ(stretches > 0, c.together) << shown << ", " << most << " at once";
    }
  }
}

// A disk whose read fails part way through the file, as only a failing disk does: the survey
// stops there as a failure of the file system, not of what the file holds, wherever it is met.
TEST(FileOnAFailingDisk, AReadThatFailsIsAnIOFailure) {
  std::string bytes = "id,name\n";
  for (int i = 0; i < 20000; ++i) bytes += std::to_string(i) + ",someone\n";
  struct Case {
    off_t from;
    int code;
  };
  const Case cases[] = {{0, EIO}, {8, EIO}, {static_cast<off_t>(bytes.size()) - 1, ESTALE}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from);
    testkit::FakeReader reader;
    reader.Put("data.csv", bytes);
    reader.FailFrom(c.from, c.code);
    fault::Result<std::unique_ptr<File>> opened = File::Open("data.csv", U',', generate::NeverStops(), reader);
    ASSERT_FALSE(opened.ok());
    EXPECT_EQ(opened.error().Text(), "cannot read data.csv: " + std::string(std::strerror(c.code)));
    EXPECT_EQ(fault::KindOf(opened.error()), fault::Kind::kIO);
  }
  // The same bytes on a disk that reads them are a source like any other.
  testkit::FakeReader reader;
  reader.Put("data.csv", bytes);
  fault::Result<std::unique_ptr<File>> opened = File::Open("data.csv", U',', generate::NeverStops(), reader);
  ASSERT_TRUE(opened.ok()) << opened.error().Text();
  EXPECT_EQ(opened.value()->Table().Rows, 20000);
}

TEST(EntityOf, CutsTheLastExtension) {
  struct Case {
    const char* path;
    const char* entity;
  };
  const Case cases[] = {
      {"data/contacts.csv", "contacts"}, {"contacts", "contacts"}, {"a.b.csv", "a.b"},
      {"dir.d/.env", ".env"},            {"/x/y/orders.CSV", "orders"},
  };
  for (const Case& c : cases) EXPECT_EQ(EntityOf(c.path), c.entity) << c.path;
}

}  // namespace
}  // namespace rvane::sourcecsv
