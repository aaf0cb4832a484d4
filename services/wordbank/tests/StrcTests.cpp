// The text-table compiler: its output bytes, and the sources it refuses.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include <unistd.h>

#include "TestTemp.h"

namespace {

// Each ctest entry is its own process and they run side by side: the pid keeps their files apart.

void WriteFile(const std::string& path, const std::string& text) {
  // Binary mode keeps the line ends as the test spells them, so a source can mix \r\n and \n.
  std::ofstream out(path, std::ios::binary);
  out << text;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// strc's exit status, its error text in *err.
int RunStrc(const std::string& source, const std::string& output, std::string* err) {
  std::string errors = testTempPath("strc_errors.txt");
  std::string command = std::string(KESH_STRC) + " '" + source + "' '" + output + "' 2>'" + errors + "'";
  int status = std::system(command.c_str());
  if (err) *err = ReadFile(errors);
  // system() gives a wait status, not the exit code itself; a shell ended by a signal comes back
  // as -1, which matches neither 0 nor 1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(StrcTest, WritesSizeCountPaddedDefinesAndTexts) {
  std::string source = testTempPath("strc_small.txt"), output = testTempPath("strc_small.STR");
  WriteFile(source, "# two texts\r\n\r\nTXT_A \"A\"\r\n  TXT_EMPTY\t\"\"\n");
  ASSERT_EQ(0, RunStrc(source, output, nullptr));
  // The length 8 is spelled out because the literal holds zeros. The text size 3 is A with its
  // zero plus the lone zero of the empty text; the count is 2.
  std::string expected("\x03\0\0\0\x02\0\0\0", 8);
  // Names are padded to 32 bytes: 5 + 27 here, 9 + 23 for the next one.
  expected += std::string("TXT_A") + std::string(27, '\0');
  expected += std::string("TXT_EMPTY") + std::string(23, '\0');
  expected += std::string("A\0\0", 3);
  EXPECT_EQ(expected, ReadFile(output));
}

TEST(StrcTest, EscapesAndUtf8BecomeWindows1252Bytes) {
  std::string source = testTempPath("strc_bytes.txt"), output = testTempPath("strc_bytes.STR");
  WriteFile(source, "T \"\\\"q\\\\ \\n\\t\\x41 \xC3\xA9 \xE2\x82\xAC\"\n");
  ASSERT_EQ(0, RunStrc(source, output, nullptr));
  std::string bytes = ReadFile(output);
  ASSERT_GE(bytes.size(), 40u);
  // The texts start at byte 40, after 8 header bytes and one 32-byte record. The two UTF-8 bytes
  // of the accented e become the single byte E9, and the three of the euro sign become 80.
  EXPECT_EQ(std::string("\"q\\ \n\tA \xE9 \x80", 11) + '\0', bytes.substr(40));
}

// The message begins with the colon and line number, because it is appended to the source path
// before the search.
struct BadSource {
  const char* text;
  const char* message;
};

TEST(StrcTest, RefusesBadSourcesWithTheLine) {
  const BadSource cases[] = {
      {"A \"x\"\nB \"y\n", ":2: the text has no closing quote"},
      {"A \"x\"\na \"y\"\n", ":2: define a appears twice"},
      {"A_NAME_THAT_RUNS_PAST_THIRTY_ONE_X \"x\"\n", ":1: the define name is longer than 31 characters"},
      {"A \"\\q\"\n", ":1: unknown escape \\q"},
      {"A \"\\x00\"\n", ":1: \\x00 would end the text"},
      {"A x\n", ":1: expected a quoted text after the name"},
      {"A \"x\" y\n", ":1: text after the closing quote"},
      {"A \"\xE4\xB8\x80\"\n", ":1: a character that Windows-1252 does not have"},
      {"A \"\xFF\"\n", ":1: not UTF-8"},
  };
  std::string output = testTempPath("strc_bad.STR");
  for (const BadSource& c : cases) {
    SCOPED_TRACE(c.text);
    // An output left by an earlier case or run would make the check for a missing file fail.
    std::remove(output.c_str());
    std::string source = testTempPath("strc_bad.txt");
    WriteFile(source, c.text);
    std::string err;
    EXPECT_EQ(1, RunStrc(source, output, &err));
    EXPECT_NE(std::string::npos, err.find(source + c.message)) << err;
    EXPECT_FALSE(std::ifstream(output).good()) << "no output from a refused source";
  }
}

}  // namespace
