// Reading text tables: the file layout, its damaged forms, and what each yields.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "DebugCapture.h"
#include "TestTemp.h"
#include "TextTable.h"
#include "core/CoreServices.h"

namespace {

// A table written field by field, so a test can give it a wrong size or count.
std::string MakeTable(const std::vector<std::string>& defines, const std::string& block, int32_t textBytes) {
  std::string bytes;
  // The shifts write the low byte first whatever the host's byte order, so 6 becomes 06 00 00 00.
  auto put32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  // The size is written as given and not checked against block, which is how a case can promise 9
  // bytes and supply 2.
  put32(static_cast<uint32_t>(textBytes));
  put32(static_cast<uint32_t>(defines.size()));
  for (std::string name : defines) {
    // Each name fills exactly kDefineSize bytes: a shorter one is padded with zeros, a longer one
    // is cut and then has no zero of its own.
    name.resize(wordbank::TextTableClass::kDefineSize, '\0');
    bytes += name;
  }
  return bytes + block;
}

class TextTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure here skips the test body, but TearDown still runs.
    ASSERT_EQ(1, coreInit(core));
    capture.Attach(core.debug);
  }
  void TearDown() override { coreShutdown(core); }

  std::string Write(const char* name, const std::string& bytes) {
    std::string path = testTempPath(name);
    FILE* f = fopen(path.c_str(), "wb");
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
    return path;
  }

  CoreServices core;
  DebugCapture capture;
};

TEST_F(TextTableTest, TextsFollowTheirDefinesInOrder) {
  // The explicit length 6 matters: built from the literal alone, the string would end at the first
  // zero and hold just "A".
  std::string path = Write("abc.STR", MakeTable({"A_TEXT", "B_TEXT", "C_TEXT"}, std::string("A\0B\0C\0", 6), 6));
  wordbank::TextTableClass table(path.c_str());
  ASSERT_EQ(1, table.Read());
  ASSERT_EQ(3, table.GetTextCount());
  EXPECT_STREQ("A", table.GetText(0));
  EXPECT_STREQ("B", table.GetText(1));
  EXPECT_STREQ("C", table.GetText(2));
  EXPECT_EQ(nullptr, table.GetText(3));
  // The order of these two searches counts: the hit at index 2 comes first, so finding A_TEXT at 0
  // needs a search that goes round the end.
  EXPECT_EQ(2, table.FindDefine("c_text")) << "defines compare without case";
  EXPECT_EQ(0, table.FindDefine("A_TEXT")) << "the search wraps from the last hit";
  EXPECT_EQ(-1, table.FindDefine("D_TEXT"));
}

TEST_F(TextTableTest, EmptyTextsAndExtraTextsRead) {
  // The block holds three texts in 1 + 5 + 6 = 12 bytes for two defines; the count follows the
  // defines, so "Never" is left over.
  std::string path = Write("extra.STR", MakeTable({"EMPTY", "FULL"}, std::string("\0Full\0Never\0", 12), 12));
  wordbank::TextTableClass table(path.c_str());
  ASSERT_EQ(1, table.Read());
  EXPECT_EQ(2, table.GetTextCount());
  EXPECT_STREQ("", table.GetText(0));
  EXPECT_STREQ("Full", table.GetText(1));
}

// The name is both the file written and the trace label; a "%s" in the message stands for the full
// path, known only at run time.
struct BrokenCase {
  const char* name;
  std::string bytes;
  const char* message;
};

TEST_F(TextTableTest, DamagedFilesFailWithTheirMessage) {
  // In turn: three defines with two texts, so the walk runs out at index 2; 9 bytes promised but 2
  // present; a file cut to 20 bytes, inside the names after the 8-byte header; a count field at
  // offset 4 overwritten with 2147483647; and a size of -2.
  const BrokenCase cases[] = {
      {"short_walk.STR", MakeTable({"A", "B", "C"}, std::string("A\0B\0", 4), 4), "End of text buffer reached at index 2!"},
      {"short_block.STR", MakeTable({"A"}, std::string("A\0", 2), 9), "Error reading text file %s!"},
      {"short_defines.STR", MakeTable({"A"}, "", 0).substr(0, 20), "Error reading text file %s!"},
      {"wild_count.STR", MakeTable({"A"}, std::string("A\0", 2), 2).replace(4, 4, "\xff\xff\xff\x7f", 4),
       "Error reading text file %s!"},
      {"negative_size.STR", MakeTable({"A"}, std::string("A\0", 2), -2), "Error reading text file %s!"},
  };
  for (const BrokenCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this, a message left by an earlier case could satisfy the check, as four of the five
    // share one wording.
    capture.Clear();
    std::string path = Write(c.name, c.bytes);
    wordbank::TextTableClass table(path.c_str());
    EXPECT_EQ(0, table.Read());
    std::string expected = c.message;
    size_t at = expected.find("%s");
    if (at != std::string::npos) expected.replace(at, 2, path);
    EXPECT_TRUE(capture.Contains(expected)) << expected;
  }
}

TEST_F(TextTableTest, AMissingFileAndAnEmptyTable) {
  // The name is given without an extension, so the expected message shows what the reader
  // appended.
  std::string missing = testTempPath("missing_table");
  wordbank::TextTableClass none(missing.c_str());
  EXPECT_EQ(0, none.Read());
  EXPECT_TRUE(capture.Contains("Unable to open text file " + missing + ".STR!")) << "the extension is added";

  std::string path = Write("empty.STR", MakeTable({}, "", 0));
  wordbank::TextTableClass empty(path.c_str());
  EXPECT_EQ(1, empty.Read()) << "no texts is no error for the reader";
  EXPECT_EQ(0, empty.GetTextCount());
}

}  // namespace
