// Text routines, paths, the command line, and the directory and file routines.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "Dir.h"
#include "NullFakes.h"
#include "Path.h"
#include "ShellTestMemory.h"
#include "StringBuffer.h"
#include "TestTemp.h"
#include "Text.h"
#include "NumberText.h"
#include "TextFormat.h"

namespace {

// Adds nothing to its base but a suite name. The base installs the malloc-backed MEM before a
// test, which lets the copy tests below count live blocks and force an allocation to fail.
class TextTest : public ShellMemoryTest {};

// ---- texts --------------------------------------------------------------------------

TEST_F(TextTest, StrEqualTreatsNullAndEmptyAlike) {
  struct Case {
    const char* a;
    const char* b;
    int caseSensitive;
    int equal;
  };
  // Case folding must know letters, not flip bit 0x20. The pairs 0xE9/0xC9, 0xF7/0xD7 and
  // 0x5F/0x7F differ by that same bit, yet the first pair alone is a letter and matches; the
  // division and multiplication signs, and the underscore against 0x7F, stay different.
  const Case cases[] = {
      {nullptr, "", 1, 1},      {nullptr, nullptr, 0, 1}, {"", "a", 0, 0},
      {nullptr, "a", 1, 0},     {"a", "A", 0, 1},         {"a", "A", 1, 0},
      {"Menu", "menu", 0, 1},   {"Menu", "Menus", 0, 0},  {"\xE9t\xE9", "\xC9T\xC9", 0, 1},
      {"\xE9", "\xC9", 1, 0},   {"\xF7", "\xD7", 0, 0},   {"_", "\x7F", 0, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(strEqual(c.a, c.b, c.caseSensitive), c.equal)
        << (c.a ? c.a : "(null)") << " / " << (c.b ? c.b : "(null)") << " cs " << c.caseSensitive;
}

TEST_F(TextTest, StrEqualNComparesThePrefixOnly) {
  EXPECT_EQ(strEqualN("MenuScreen", "menuframe", 4, 0), 1);
  EXPECT_EQ(strEqualN("MenuScreen", "menuframe", 4, 1), 0);
  EXPECT_EQ(strEqualN("MenuScreen", "MenuFrame", 5, 1), 0);
  EXPECT_EQ(strEqualN("ab", "ab", 10, 1), 1);  // both end inside n
  EXPECT_EQ(strEqualN("ab", "abc", 10, 1), 0);
  // A count of zero or less answers unequal, although no character was found to differ.
  EXPECT_EQ(strEqualN("ab", "ab", 0, 1), 0);
  EXPECT_EQ(strEqualN("ab", "ab", -1, 0), 0);
  EXPECT_EQ(strEqualN("", nullptr, 3, 0), 1);
}

TEST_F(TextTest, StrCopyAndAppendNeverWritePastTheBuffer) {
  char buffer[12];
  // The buffer has twelve bytes but the calls are told eight, so a write past the limit would
  // replace the # at index 8.
  memset(buffer, '#', sizeof buffer);
  // The size includes the terminator: eight leaves room for seven characters, 0 to 6.
  strCopy(buffer, "0123456789", 8);
  EXPECT_STREQ(buffer, "0123456");
  EXPECT_EQ(buffer[8], '#');

  strCopy(buffer, "abc", 8);
  strAppend(buffer, "defghij", 8);
  EXPECT_STREQ(buffer, "abcdefg");
  EXPECT_EQ(buffer[8], '#');
  strAppend(buffer, "x", 8);  // full already
  EXPECT_STREQ(buffer, "abcdefg");

  strCopy(buffer, "", 8);
  EXPECT_STREQ(buffer, "");
  strCopy(buffer, "keep", 8);
  strCopy(buffer, "lost", 0);  // no room at all: untouched
  EXPECT_STREQ(buffer, "keep");
  strCopy(buffer, nullptr, 8);
  EXPECT_STREQ(buffer, "");
  EXPECT_EQ(strCopy(nullptr, "x", 8), nullptr);
  strAppend(nullptr, "x", 8);

  memset(buffer, 'z', sizeof buffer);
  strTerminate(buffer, 5);
  EXPECT_STREQ(buffer, "zzzz");
}

TEST_F(TextTest, StrUpperAndLowerFoldAsciiAndLatin1Letters) {
  char text[] = "abz\xE0\xF6\xF7\xF8\xFD\xFE\xFF AZ\xC0\xD6\xD7\xD8\xDD\xDE";
  strUpper(text);
  // 0xF7 (division sign), 0xFE and 0xFF have no upper case here.
  EXPECT_STREQ(text, "ABZ\xC0\xD6\xF7\xD8\xDD\xFE\xFF AZ\xC0\xD6\xD7\xD8\xDD\xDE");
  // This runs on the upper-cased text, so the letters of the first half return to what they were.
  // 0xD7 and 0xDE stay, as 0xF7 and 0xFE did on the way up.
  strLower(text);
  EXPECT_STREQ(text, "abz\xE0\xF6\xF7\xF8\xFD\xFE\xFF az\xE0\xF6\xD7\xF8\xFD\xDE");
  EXPECT_EQ(strUpper(nullptr), nullptr);
}

TEST_F(TextTest, StrTrimRemovesWhiteSpaceInPlace) {
  struct Case {
    const char* text;
    const char* left;
    const char* right;
    const char* both;
  };
  const Case cases[] = {
      {"  a b \t\r\n", "a b \t\r\n", "  a b", "a b"},
      {"", "", "", ""},
      {" \t ", "", "", ""},
      {"x", "x", "x", "x"},
  };
  for (const Case& c : cases) {
    char left[32], right[32], both[32];
    strCopy(left, c.text, 32);
    strCopy(right, c.text, 32);
    strCopy(both, c.text, 32);
    EXPECT_STREQ(strTrimLeft(left), c.left);
    EXPECT_STREQ(strTrimRight(right), c.right);
    EXPECT_STREQ(strTrim(both), c.both);
  }
}

TEST_F(TextTest, StrDuplicateCopiesThroughTheShell) {
  // The counters belong to one MEM shared by the tests, so the check is against a starting value
  // rather than zero.
  long before = Memory().Live();
  char* copy = strDuplicate("Renderer");
  ASSERT_NE(copy, nullptr);
  EXPECT_STREQ(copy, "Renderer");
  char* empty = strDuplicate("");
  ASSERT_NE(empty, nullptr);
  EXPECT_STREQ(empty, "");
  EXPECT_EQ(strDuplicate(nullptr), nullptr);
  EXPECT_EQ(Memory().Live(), before + 2);
  strFree(&copy);
  strFree(&empty);
  EXPECT_EQ(copy, nullptr);
  EXPECT_EQ(Memory().Live(), before);
  strFree(&copy);  // already null
  strFree(nullptr);

  // With failAfter at 0 the next request gets null, and strDuplicate passes that on. The setting
  // is undone at once because the test framework's own allocations can come from this MEM too.
  Memory().failAfter = 0;
  EXPECT_EQ(strDuplicate("x"), nullptr);
  Memory().failAfter = -1;
}

TEST_F(TextTest, StrSplitAtCutsAndAnswersTheRest) {
  char text[] = "key=value";
  // The separator is overwritten with a terminator and the address after it returned. Null in
  // gives null out, so a strchr that found nothing can be passed straight in.
  char* rest = strSplitAt(strchr(text, '='));
  EXPECT_STREQ(text, "key");
  EXPECT_STREQ(rest, "value");
  EXPECT_EQ(strSplitAt(nullptr), nullptr);
  EXPECT_EQ(strIsEmpty(nullptr), 1);
  EXPECT_EQ(strIsEmpty(""), 1);
  EXPECT_EQ(strIsEmpty(" "), 0);
}

// ---- paths ----------------------------------------------------------------------------

TEST_F(TextTest, PathCombineResolvesLeadingDotsAgainstTheBase) {
  struct Case {
    const char* base;
    const char* path;
    const char* result;
  };
  const Case cases[] = {
      {"C:\\Game", "Objects", "C:\\Game\\Objects"},
      {"C:\\Game\\Menu", "..\\Flight\\x.ini", "C:\\Game\\Flight\\x.ini"},
      {"", "x.ini", ".\\x.ini"},
      {nullptr, "x.ini", ".\\x.ini"},
      {"C:\\Game\\", "Objects", "C:\\Game\\Objects"},
      {"C:\\Game", "", ""},
      {"C:\\Game", nullptr, ""},
      // The current directory as base, or a drive: the path stands as it is.
      {"", "..\\Flight\\x.ini", "..\\Flight\\x.ini"},
      {".\\", "Data\\x.ini", "Data\\x.ini"},
      {"C:\\Game", "D:\\Other\\x.ini", "D:\\Other\\x.ini"},
      // Leading components.
      {"C:\\Game\\Menu", ".\\Screens\\a.ini", "C:\\Game\\Menu\\Screens\\a.ini"},
      {"C:\\Game\\Menu\\", "..\\..\\x\\y", "C:\\x\\y"},
      {"Game\\Menu", "..\\..\\..\\x\\y", "x\\y"},
      {"\\Game", "..\\x\\y", "\\x\\y"},
      {"C:\\Game", "\\Other\\x.ini", "\\Other\\x.ini"},
      {"C:\\Game", "Data\\..\\x", "C:\\Game\\Data\\..\\x"},  // only leading ones
      {"C:\\Game\\Menu", "..\\", "C:\\Game\\"},
      {"/work/game", "../data/x.ini", "/work/data/x.ini"},  // either separator on input
  };
  for (const Case& c : cases) {
    char out[260];
    pathCombine(c.base, c.path, out, sizeof out);
    EXPECT_STREQ(out, c.result) << (c.base ? c.base : "(null)") << " + " << (c.path ? c.path : "(null)");
  }
}

TEST_F(TextTest, PathCombineWithExtAddsTheDefaultOnlyWithoutADot) {
  struct Case {
    const char* base;
    const char* path;
    const char* extension;
    const char* result;
  };
  // The extension may be given with or without its dot; INI and .ini both end up behind a single
  // one. An empty or null extension adds no dot either.
  const Case cases[] = {
      {"", "startup", "INI", ".\\startup.INI"},
      {"", "startup.ini", "INI", ".\\startup.ini"},
      {".\\System", "Renderer", "DLL", ".\\System\\Renderer.DLL"},
      {"C:\\Game.v2", "Globe", "DLL", "C:\\Game.v2\\Globe.DLL"},  // a dot in a directory does not count
      {"", "startup", ".ini", ".\\startup.ini"},
      {"", "startup", "", ".\\startup"},
      {"", "startup", nullptr, ".\\startup"},
  };
  for (const Case& c : cases) {
    char out[260];
    pathCombineWithExt(c.base, c.path, c.extension, out, sizeof out);
    EXPECT_STREQ(out, c.result) << c.base << " + " << c.path;
  }
}

TEST_F(TextTest, PathPartsComeFromTheFilePart) {
  struct Case {
    const char* path;
    const char* extension;
    const char* fileName;
    const char* stripped;
  };
  // The last dot of the file part decides: a.b.c has the extension c and strips to a.b. A closing
  // dot, as in Menu., means an empty extension, and stripping removes the dot as well.
  const Case cases[] = {
      {"Data\\Menu.cat", "cat", "Menu.cat", "Data\\Menu"},
      {"Data.v2\\Menu", "", "Menu", "Data.v2\\Menu"},
      {"a.b.c", "c", "a.b.c", "a.b"},
      {"Menu.", "", "Menu.", "Menu"},
      {"Dir\\", "", "", "Dir\\"},
      {"", "", "", ""},
      {"x/y.ini", "ini", "y.ini", "x/y"},
  };
  for (const Case& c : cases) {
    char out[260];
    EXPECT_STREQ(pathGetExtension(c.path, out, sizeof out), c.extension) << c.path;
    EXPECT_STREQ(pathGetFileName(c.path, out, sizeof out), c.fileName) << c.path;
    EXPECT_STREQ(pathStripExtension(c.path, out, sizeof out), c.stripped) << c.path;
  }
  char out[260];
  EXPECT_STREQ(pathReplaceExtension("Data\\Menu.cat", "ini", out, sizeof out), "Data\\Menu.ini");
  EXPECT_STREQ(pathReplaceExtension("Data\\Menu.cat", "", out, sizeof out), "Data\\Menu");
  EXPECT_STREQ(pathGetFileName(nullptr, out, sizeof out), "");
}

TEST_F(TextTest, PathAppendInsertsOneSeparator) {
  char path[260] = "";
  pathAppend(sizeof path, path, "Data");
  EXPECT_STREQ(path, "Data");
  pathAppend(sizeof path, path, "Menu");
  EXPECT_STREQ(path, "Data\\Menu");
  strAppend(path, "\\", sizeof path);
  pathAppend(sizeof path, path, "x.ini");
  EXPECT_STREQ(path, "Data\\Menu\\x.ini");
  pathAppendExtension(sizeof path, path, "bak");
  EXPECT_STREQ(path, "Data\\Menu\\x.ini.bak");
}

TEST_F(TextTest, PathRoutinesCutAtTheBufferSize) {
  char out[16];
  memset(out, '#', sizeof out);
  // A size of ten allows nine characters and a terminator at index 9, so index 10 must still hold
  // its #.
  pathCombine("C:\\Game\\Long", "Objects\\Aircraft.ini", out, 10);
  EXPECT_EQ(strlen(out), 9u);
  EXPECT_EQ(out[10], '#');
  pathStripExtension("ABCDEFGHIJKL.ini", out, 6);
  EXPECT_STREQ(out, "ABCDE");
  // The full result .\startup.INI has thirteen characters; a size of twelve keeps eleven, which
  // cuts inside the extension.
  pathCombineWithExt("", "startup", "INI", out, 12);
  EXPECT_STREQ(out, ".\\startup.I");
  EXPECT_EQ(out[12], '#');
}

// ---- command line --------------------------------------------------------------------

TEST_F(TextTest, CommandLineReadsFlagsAndOptions) {
  // The separator splits this into host, n:Pilot One and c:3, numbered from 0. Token words match
  // without regard to case, and an option is a token whose name ends at the colon.
  CommandLineClass line("-host -n:Pilot One -c:3", "-");
  EXPECT_EQ(line.FindToken("host"), 0);
  EXPECT_EQ(line.FindToken("HOST"), 0);
  EXPECT_EQ(line.GetOptionInt("c", 0), 3);
  EXPECT_EQ(line.GetOptionInt("c:", 0), 3);
  char name[64];
  ASSERT_TRUE(line.GetOption("n", name, sizeof name));
  EXPECT_STREQ(name, "Pilot One ");  // the blank before the next separator stays
  EXPECT_EQ(line.GetOption("N", name, sizeof name), 0);  // option names are exact
  EXPECT_EQ(line.GetOptionInt("m", 16), 16);
  EXPECT_FLOAT_EQ(line.GetOptionFloat("c", 0.0f), 3.0f);
  char token[64];
  ASSERT_TRUE(line.GetToken(1, token, sizeof token));
  EXPECT_STREQ(token, "n:Pilot One");  // tokens are trimmed
  EXPECT_EQ(line.GetToken(3, token, sizeof token), 0);
  EXPECT_EQ(line.GetTokenInt(7, -5), -5);
}

TEST_F(TextTest, CommandLineSplitsOnlyWhereAWordStarts) {
  struct Case {
    const char* text;
    const char* option;
    const char* value;
  };
  // A separator splits at the start of the text or after a blank, so the hyphen in Jean-Luc
  // belongs to the value. Quotes become blanks: the quoted name gets one in front, and behind it
  // one from the quote and one from the blank before -c.
  const Case cases[] = {
      {"-host -n:Jean-Luc -c:3", "n", "Jean-Luc "},
      {"-n:Jean-Luc", "n", "Jean-Luc"},
      {"-join:10.0.0.1 -s:Red-vs-Blue", "s", "Red-vs-Blue"},
      {"--n:x-y", "n", "x-y"},  // a run of separators at a word start splits
      {"-n:\"Jean-Luc Picard\" -c:3", "n", " Jean-Luc Picard  "},
  };
  for (const Case& c : cases) {
    CommandLineClass line(c.text, "-");
    char value[64] = "unset";
    ASSERT_TRUE(line.GetOption(c.option, value, sizeof value)) << c.text;
    EXPECT_STREQ(value, c.value) << c.text;
  }
  CommandLineClass line("-host -n:Jean-Luc -c:3", "-");
  EXPECT_EQ(line.FindToken("Luc"), -1);
  EXPECT_EQ(line.GetOptionInt("c", 0), 3);
}

TEST_F(TextTest, CommandLineFromArgumentsUsesBlanks) {
  const char* argv[] = {"Kesh", "-host", "-n:Jean-Luc", "7"};
  // The program name is skipped and the other arguments are joined, a blank after each. Blanks are
  // also the separators here, so the tokens keep their hyphens: -host is token 0 and 7 is token 2.
  CommandLineClass line(4, argv);
  EXPECT_STREQ(line.GetText(), "-host -n:Jean-Luc 7 ");
  EXPECT_EQ(line.FindToken("-host"), 0);
  EXPECT_EQ(line.GetTokenInt(2, 0), 7);
  char token[8];
  ASSERT_TRUE(line.GetToken(1, token, sizeof token));
  EXPECT_STREQ(token, "-n:Jean");  // cut to the buffer

  // With just the program name there is no text, and lookups answer -1 or the default; a null text
  // behaves alike.
  CommandLineClass bare(1, argv);
  EXPECT_EQ(bare.HasText(), 0);
  EXPECT_EQ(bare.FindToken("Kesh"), -1);
  EXPECT_EQ(bare.GetOptionInt("c", 4), 4);
  CommandLineClass none(nullptr, "-");
  EXPECT_EQ(none.HasText(), 0);
  EXPECT_EQ(none.GetTokenFloat(0, 1.5f), 1.5f);
}

TEST_F(TextTest, CommandLineCopiesAreCut) {
  std::string longText(2000, 'x');
  // The kept text holds at most 1023 characters, from either constructor. The 399 joined arguments
  // below take five characters apiece with their blank, 1995 in all, and are cut at the same
  // point.
  CommandLineClass line(longText.c_str());
  EXPECT_EQ(strlen(line.GetText()), 1023u);
  std::vector<const char*> argv(400, "-abc");
  argv[0] = "Kesh";
  CommandLineClass joined(static_cast<int>(argv.size()), argv.data());
  EXPECT_EQ(strlen(joined.GetText()), 1023u);
  char text[] = "say \"hi\"";
  CommandLineClass::StripQuotes(text);
  EXPECT_STREQ(text, "say  hi ");
}

// ---- directories and files --------------------------------------------------------------

class DirTest : public ShellMemoryTest {
 protected:
  void SetUp() override {
    ShellMemoryTest::SetUp();
    ASSERT_NE(getcwd(m_Saved, sizeof m_Saved), nullptr);
    // mkdtemp replaces the X characters in place, so the string's own buffer is passed and then
    // holds the real name.
    std::string pattern = testTempPath("shell-dir-XXXXXX");
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    m_Root = pattern;
    ASSERT_EQ(chdir(m_Root.c_str()), 0);
  }
  void TearDown() override {
    // A manager installed by a test is local to its body and gone by now, so the pointer must be
    // cleared.
    g_Shell.fmg = nullptr;
    // Go back before deleting: getcwd in the next SetUp would fail in a removed directory.
    ASSERT_EQ(chdir(m_Saved), 0);
    std::string command = "rm -rf '" + m_Root + "'";
    ASSERT_EQ(system(command.c_str()), 0);
    ShellMemoryTest::TearDown();
  }
  static void Touch(const char* name) {
    FILE* f = fopen(name, "w");
    ASSERT_NE(f, nullptr);
    fputs("x", f);
    fclose(f);
  }
  std::string m_Root;
  char m_Saved[4096];
};

TEST_F(DirTest, DirectoriesAreCreatedChangedAndTestedWithoutFmg) {
  EXPECT_EQ(dirCreate(""), 0);
  EXPECT_EQ(dirCreate("Pilots"), 1);
  EXPECT_EQ(dirCreate("Pilots"), 0);  // already there
  EXPECT_EQ(dirExists("Pilots"), 1);
  EXPECT_EQ(dirExists("PILOTS"), 1);  // names match without regard to case
  EXPECT_EQ(dirExists("Missing"), 0);
  EXPECT_EQ(dirExists(""), 0);

  char before[260], after[260];
  ASSERT_NE(dirGetCurrent(before, sizeof before), nullptr);
  EXPECT_EQ(before[0], '\\');  // rooted, in the system's form
  EXPECT_EQ(strchr(before, '/'), nullptr);
  EXPECT_EQ(dirChange("Pilots"), 1);
  ASSERT_NE(dirGetCurrent(after, sizeof after), nullptr);
  EXPECT_EQ(std::string(after), std::string(before) + "\\Pilots");
  EXPECT_EQ(dirChange(""), 0);
  // Both refused changes must leave the current directory at Pilots, so that one .. leads back to
  // the start, as the last comparison checks.
  EXPECT_EQ(dirChange("..\\Missing"), 0);
  EXPECT_EQ(dirChange(".."), 1);
  ASSERT_NE(dirGetCurrent(after, sizeof after), nullptr);
  EXPECT_STREQ(after, before);
}

TEST_F(DirTest, DirGetCurrentRefusesANullOrShortBuffer) {
  EXPECT_EQ(dirGetCurrent(nullptr, 260), nullptr);
  // Four bytes cannot hold the test directory's path. The buffer is emptied rather than left with
  // its old text or part of the path.
  char small[4] = "abc";
  EXPECT_EQ(dirGetCurrent(small, sizeof small), nullptr);
  EXPECT_STREQ(small, "");
}

TEST_F(DirTest, FilesAreCountedAndListedWithoutDirectories) {
  Touch("beta.msn");
  Touch("Alpha.MSN");
  Touch("notes.txt");
  // A directory whose name matches the pattern must not be counted, nor gamma.msn, which lies one
  // level down.
  ASSERT_EQ(mkdir("Folder.msn", 0755), 0);
  ASSERT_EQ(mkdir("Sub", 0755), 0);
  Touch("Sub/gamma.msn");

  EXPECT_EQ(fileCount("*.MSN"), 2);
  EXPECT_EQ(fileCount("*.*"), 3);
  EXPECT_EQ(fileCount("Sub\\*.msn"), 1);
  EXPECT_EQ(fileCount("*.none"), 0);
  EXPECT_EQ(fileCount(""), 0);

  StringBufferClass names(2 * 260);
  // The last argument 1 lists names without their extension; with 0, further down, they keep it.
  // Alpha is expected first although beta was created before it.
  EXPECT_EQ(fileList(&names, "*.MSN", 1), 2);
  std::vector<std::string> seen;
  for (names.Rewind(); names.HasMore(); names.Next()) seen.push_back(names.GetCurrent());
  EXPECT_EQ(seen, (std::vector<std::string>{"Alpha", "beta"}));

  StringBufferClass full(260);
  EXPECT_EQ(fileList(&full, "*.msn", 0), 2);
  full.Rewind();
  EXPECT_STREQ(full.GetCurrent(), "Alpha.MSN");

  // Alpha and beta come to nine characters even without terminators, so one name fits in eight
  // bytes. The result counts the names stored, not those matched.
  StringBufferClass tiny(8);  // room for one name only
  EXPECT_EQ(fileList(&tiny, "*.msn", 1), 1);
  EXPECT_EQ(fileList(nullptr, "*.msn", 1), 0);

  EXPECT_EQ(fileDelete("notes.txt"), 1);
  EXPECT_EQ(fileDelete("notes.txt"), 0);
  EXPECT_EQ(fileCount("*.*"), 2);
}

// Records what the routines ask of the file manager.
class RecordingFmg final : public NullFMG {
 public:
  int fmgOpenFile(const char*, int) override { return -1; }
  int fmgCreateFile(const char*) override { return -1; }
  int fmgFileExists(const char* name, int diskOnly) override {
    calls.push_back(std::string("exists ") + name + (diskOnly ? " disk" : " all"));
    return 1;
  }
  int fmgGetFileSize(const char* name) override {
    calls.push_back(std::string("size ") + name);
    return 42;
  }
  int fmgPushDirectory() override {
    calls.push_back("push");
    return 1;
  }
  void fmgPopDirectory() override { calls.push_back("pop"); }
  int fmgChangeDirectory(const char* directory) override {
    calls.push_back(std::string("change ") + directory);
    return 1;
  }
  uint32_t fmgGetCheckSum(const char*) override { return 0xFFFFFFFFu; }
  std::vector<std::string> calls;
};

TEST_F(DirTest, FileManagerRoutinesGoThroughFmgWhenHeld) {
  EXPECT_EQ(fileExists("x.ini", 0), 0);
  EXPECT_EQ(fileGetSize("x.ini"), 0);
  EXPECT_EQ(dirPush(), 0);
  dirPop();

  RecordingFmg fmg;
  g_Shell.fmg = &fmg;
  EXPECT_EQ(dirPush(), 1);
  EXPECT_EQ(dirChange("Missions"), 1);  // does not exist on disk: FMG decides
  EXPECT_EQ(fileExists("a.msn", 1), 1);
  // An empty name is answered before the manager is asked, as is the empty directory below, so
  // neither appears in the recorded calls.
  EXPECT_EQ(fileExists("", 1), 0);
  EXPECT_EQ(fileGetSize("a.msn"), 42);
  dirPop();
  EXPECT_EQ(dirChange(""), 0);
  EXPECT_EQ(fmg.calls, (std::vector<std::string>{"push", "change Missions", "exists a.msn disk",
                                                 "size a.msn", "pop"}));
}

}  // namespace

// Patterns from data files: only conversions of the allowed kinds are counted.
TEST_F(TextTest, StrCountConversionsRefusesWhatWouldReadOtherArguments) {
  // The result counts the conversions, or is -1 when one is not of the given kinds. %% takes no
  // argument and counts as none. A star would take an extra argument, l changes the size read and
  // n writes through a pointer, so these are refused, as is a lone % at the end.
  struct Case {
    const char* pattern;
    const char* kinds;
    int want;
  } cases[] = {
      {"plain", "d", 0},           {"shot%03d.bmp", "d", 1},    {"%d%% of %5.2d", "d", 2},
      {"%-+ #08.3x", "xX", 1},     {"%s", "d", -1},             {"%n", "diouxX", -1},
      {"%*d", "d", -1},            {"%ld", "d", -1},            {"ends in %", "d", -1},
      {"%.1f", "fFeEgG", 1},       {"%s %s", "s", 2},           {"100%%", "d", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(c.want, strCountConversions(c.pattern, c.kinds)) << c.pattern;
  EXPECT_EQ(-1, strCountConversions(nullptr, "d"));
}

// A pattern from data formats only when its conversions are the expected ones in that order;
// any other pattern is shown as it stands (snprintf of a literal is the reference).
TEST_F(TextTest, StrFormatCheckedUsesOnlyPatternsWithTheExpectedConversions) {
  char want[64];
  // The kinds "dd" ask for two int conversions; %i counts as d, and flags or widths are free. Too
  // few, too many or other kinds lead to refusal.
  struct Case {
    const char* pattern;
    bool formats;
  } cases[] = {
      {"Wind %03d at %d", true}, {"%i deg, %+5d kt", true}, {"Wind %d at %d%%", true},
      {"Wind %d", false},        {"%d %d %d", false},       {"%s at %d", false},
      {"%d at %n", false},       {"%*d %d", false},         {"%ld %d", false},
      {"ends %d %", false},      {"no conversions", false},
  };
  for (const Case& c : cases) {
    char out[64] = "unchanged";
    EXPECT_EQ(c.formats ? 1 : 0, strFormatChecked(out, sizeof out, c.pattern, "dd", 270, 15)) << c.pattern;
    // The reference snprintf runs for accepted patterns alone, since a refused one could read
    // arguments that were not passed.
    if (c.formats) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
      snprintf(want, sizeof want, c.pattern, 270, 15);
#pragma GCC diagnostic pop
      EXPECT_STREQ(want, out) << c.pattern;
    } else {
      EXPECT_STREQ(c.pattern, out);
    }
  }
  char out[8] = "x";
  // Cutting is no refusal: the full text does not fit, seven characters are kept and the answer is
  // still 1.
  EXPECT_EQ(1, strFormatChecked(out, sizeof out, "%s and %d", "sd", "a long name", 5));
  EXPECT_STREQ("a long ", out) << "cut at the buffer";
  EXPECT_EQ(1, strFormatChecked(out, sizeof out, "%.1f%%", "f", 8.33));
  EXPECT_STREQ("8.3%", out);
  EXPECT_EQ(0, strFormatChecked(out, sizeof out, nullptr, "d", 1));
  EXPECT_STREQ("", out);
}

// The fast number readers answer what the C library's strtod and strtol answer, bit for bit:
// the texts a data file may hold (signs, blanks, exponents, hexadecimal, words, out of range,
// trailing text), and many random decimals of every length and exponent.
TEST(TextNumbers, AnswerWhatStrtodAndStrtolAnswer) {
  // Some of these differ between the readers: 0x1A is 26 to strtod but 0 to strtol in base 10, and
  // 100,50 ends at the comma. 1e400 overflows to infinity, 1e-400 falls to zero, and the three
  // nineteen-digit integers sit at and just past the limits of a 64-bit long.
  std::vector<std::string> texts = {"", "0", "-0", "+1", " 12", "\t-3.5", "1.", ".5", "-.5", "5.", "1e5", "1E-5", "1e",
                                    "1e+", "2.5e+3x", "100,50", "0x1A", "-0x10", "0X1p3", "inf", "-nan", "nan", "1e400",
                                    "-1e400", "1e-400", "4.9e-324", "2.2250738585072014e-308", "1.7976931348623157e308",
                                    "9223372036854775807", "9223372036854775808", "-9223372036854775809", "12abc",
                                    "-", ".", "-.", "0.1", "0.30000000000000004", "123456789012345678901234567890",
                                    "0000000000000000000000000000001.5", "3.14159265358979323846264338327950288"};
  std::mt19937_64 random(20261220);
  for (int i = 0; i < 20000; ++i) {
    char text[64];
    const double mantissa = std::uniform_real_distribution<double>(-1e6, 1e6)(random);
    const int exponent = std::uniform_int_distribution<int>(-320, 310)(random);
    const int digits = std::uniform_int_distribution<int>(1, 20)(random);
    std::snprintf(text, sizeof text, i % 3 ? "%.*g" : "%.*f", digits, i % 3 ? mantissa * std::pow(10.0, exponent % 40) : mantissa);
    texts.emplace_back(text);
    // The exponent runs past both ends of the double range. With few digits %g writes an exponent
    // itself, as in 5e+05e-12, and the second one is then trailing text.
    std::snprintf(text, sizeof text, "%.*ge%d", digits, mantissa, exponent);
    texts.emplace_back(text);
    std::snprintf(text, sizeof text, "%lld", static_cast<long long>(random()) >> (random() % 64));
    texts.emplace_back(text);
  }
  for (const std::string& t : texts) {
    const double d = strToDouble(t.c_str()), reference = std::strtod(t.c_str(), nullptr);
    if (std::isnan(reference)) {
      EXPECT_TRUE(std::isnan(d)) << t;
      // A NaN is unequal to itself, so just its kind and sign are compared.
      EXPECT_EQ(std::signbit(reference), std::signbit(d)) << t;
    } else {
      // Comparing bytes tells -0 from 0, which == would not.
      EXPECT_EQ(0, std::memcmp(&d, &reference, sizeof d)) << t << ": " << d << " against " << reference;
    }
    EXPECT_EQ(std::strtol(t.c_str(), nullptr, 10), strToLong(t.c_str())) << t;
  }
  EXPECT_EQ(0.0, strToDouble(nullptr));
  EXPECT_EQ(0, strToLong(nullptr));
}
