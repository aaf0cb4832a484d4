// IniFileClass against the real core services: files are read and written
// through the real file manager in a temporary base directory.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <vector>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "DebugCapture.h"
#include "IniFile.h"
#include "Shell.h"
#include "TestTemp.h"
#include "core/CoreServices.h"
#include "os/Os.h"

namespace {

// Gives each test its own running core services and its own temporary directory, set as the file
// manager's base directory, so the short names passed to IniFileClass resolve there. Debug output
// is captured so that tests can look for messages.
class IniFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(coreInit(core));
    capture.Attach(core.debug);
    // mkdtemp replaces the X characters in place, so the pattern holds the directory's real name
    // only after the call. That is why dir is assigned from it afterwards.
    std::string pattern = testTempPath("kesh-ini-XXXXXX");
    ASSERT_NE(nullptr, mkdtemp(pattern.data()));
    dir = pattern;
    core.files.fmgSetBaseDirectory((dir + "/").c_str());
  }
  // The objects a test made are locals and are gone by now, so the core goes down with no user
  // left, and the directory is removed last.
  void TearDown() override {
    coreShutdown(core);
    std::filesystem::remove_all(dir);
  }

  // The stream is a temporary that closes at the end of the statement, so the whole text is on
  // disk before anything reads it. Binary mode keeps the line endings as given.
  void WriteFile(const std::string& name, const std::string& bytes) {
    std::ofstream(dir + "/" + name, std::ios::binary) << bytes;
  }
  // A file that cannot be opened gives an empty text and no failure, so a comparison with the
  // expected text is what catches it.
  std::string ReadFile(const std::string& name) {
    std::ifstream in(dir + "/" + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // Writes t.ini afresh, then opens it as t, leaving the extension to the class. With autoCreate a
  // read of an absent key adds it with its default; extra is the room kept for additions, so 0
  // makes them fail.
  std::unique_ptr<IniFileClass> Open(const std::string& bytes, int autoCreate = 0, int extra = 4096) {
    WriteFile("t.ini", bytes);
    return std::make_unique<IniFileClass>("t", autoCreate, 0, extra);
  }
  // The default makes an absent key tell apart from one with an empty value. With auto-create on,
  // asking for an absent key would also add it with that default, so such tests check KeyExists
  // instead.
  std::string Text(IniFileClass& ini, const char* section, const char* key, int caseMode = 0) {
    char buffer[512];
    return ini.GetString(section, key, "<missing>", buffer, sizeof buffer, caseMode);
  }
  // Looks for a part of a line, so a test need not know the path that follows in the message.
  bool Logged(const std::string& part) {
    for (const auto& line : capture.lines)
      if (line.find(part) != std::string::npos) return true;
    return false;
  }

  CoreServices core;
  DebugCapture capture;
  std::string dir;
};

// ---- reading ----------------------------------------------------------------------

TEST_F(IniFileTest, ReadsTheLineRulesOfTheFormat) {
  // Five sections are left: Main, Open Bracket with its leading blank, Cut, the first of the two
  // Latin-1 names, and Last. The second main and the second Latin-1 name differ from earlier ones
  // only in case and are dropped.
  auto ini = Open(
      "Orphan=before any section\r\n"
      "[Main]\r\n"
      "  Note = 5 ; not a comment  \r\n"
      "; a comment line\r\n"
      "no equals sign\r\n"
      "Quoted=\"a=b\"\r\n"
      "Note=second wins nothing\r\n"
      "Empty=\r\n"
      "[ Open Bracket\r\n"
      "Key=1\r\n"
      "[main]\r\n"
      "Dropped=1\r\n"
      "[Cut]\r\n"
      "Before=1\r\n"
      "#pragma once\r\n"
      "After=1\r\n"
      "[\xC9t\xE9]\r\n"
      "[\xE9T\xC9]\r\n"
      "[Last]\r\n"
      "Tail=no line break");
  EXPECT_EQ(0, ini->IsNew());
  EXPECT_EQ(5, ini->GetSectionCount()) << "Latin-1 letters compare without case too";
  EXPECT_EQ("5 ; not a comment", Text(*ini, "Main", "Note"));
  EXPECT_EQ("\"a=b\"", Text(*ini, "MAIN", "quoted"));
  EXPECT_EQ("", Text(*ini, "Main", "Empty"));
  // Note, Quoted and Empty count. The comment line and the line without an equals sign are no
  // keys, and the second Note is dropped in favour of the first.
  EXPECT_EQ(3, ini->GetKeyCount("Main"));
  EXPECT_TRUE(ini->KeyExists(" Open Bracket", "Key")) << "the blank after [ stays in the name";
  EXPECT_FALSE(ini->KeyExists("Main", "Dropped")) << "a second [main] is ignored with its keys";
  EXPECT_FALSE(ini->KeyExists("Main", "Orphan"));
  EXPECT_TRUE(ini->KeyExists("Cut", "Before"));
  EXPECT_FALSE(ini->KeyExists("Cut", "After")) << "a # line ends the section's keys";
  EXPECT_EQ("no line break", Text(*ini, "Last", "Tail"));
  EXPECT_TRUE(Logged("Deleting duplicate section main from"));
  EXPECT_TRUE(Logged("Deleting duplicate key Note from"));
}

TEST_F(IniFileTest, ReadsEitherLineEnding) {
  for (const char* ending : {"\r\n", "\n", "\r"}) {
    std::string e = ending;
    // The doubled ending makes a blank line between X and Y. Y must still belong to section A, so
    // a blank line does not close a section.
    auto ini = Open("[A]" + e + "X=1" + e + e + "Y=two" + e + "[B]" + e + "Z=3" + e);
    EXPECT_EQ(1, ini->GetInt("A", "X", 0));
    EXPECT_EQ("two", Text(*ini, "A", "Y"));
    EXPECT_EQ(3, ini->GetInt("B", "Z", 0));
  }
}

TEST_F(IniFileTest, TypedReadsFollowTheCRunTimeConversions) {
  auto ini = Open(
      "[V]\r\nHalf=800.5\r\nHex=0x10\r\nOct=010\r\nYes=true\r\nNo=FALSE\r\nTwo=2\r\nWord=maybe\r\n"
      "Mixed=MiXeD\r\n",
      1);
  // The int, float and int reads in turn must each come from the text 800.5. With auto-create on,
  // reading also affects what is stored: the Save below writes Half=800.
  EXPECT_EQ(800, ini->GetInt("V", "Half", 0));
  EXPECT_FLOAT_EQ(800.5f, ini->GetFloat("V", "Half", 0));
  EXPECT_EQ(800, ini->GetInt("V", "Half", 0));
  // The prefix picks the base, as in the C library's conversions with base 0: 0x10 is 16 and 010
  // is octal, 8.
  EXPECT_EQ(16u, ini->GetHex("V", "Hex", 0));
  EXPECT_EQ(8u, ini->GetHex("V", "Oct", 0));
  EXPECT_EQ(1, ini->GetBool("V", "Yes", 0));
  EXPECT_EQ(0, ini->GetBool("V", "No", 1));
  // A number counts as true when it is not zero. A word that is neither true nor a number reads as
  // 0 even though the default passed is 1, since the default is only for a key that is absent.
  EXPECT_EQ(1, ini->GetBool("V", "Two", 0));
  EXPECT_EQ(0, ini->GetBool("V", "Word", 1));
  EXPECT_EQ("MIXED", Text(*ini, "V", "Mixed", 1));
  EXPECT_EQ("mixed", Text(*ini, "V", "Mixed", 2));
  char buffer[16];
  // The case mode changes stored values only: the default comes back as it was passed in, although
  // mode 1 asks for upper case.
  EXPECT_STREQ("DeFault", ini->GetString("V", "Missing", "DeFault", buffer, sizeof buffer, 1));
  EXPECT_EQ(nullptr, ini->GetString("V", "Mixed", "x", nullptr, 10));

  ASSERT_EQ(1, ini->Save(nullptr));
  std::string saved = ReadFile("t.ini");
  EXPECT_NE(std::string::npos, saved.find("Half=800\r\n")) << saved;
  EXPECT_NE(std::string::npos, saved.find("Two=TRUE\r\n")) << "auto-create rewrites a non-word bool";
  EXPECT_NE(std::string::npos, saved.find("Word=FALSE\r\n"));
  EXPECT_NE(std::string::npos, saved.find("Yes=true\r\n")) << "a word bool keeps its spelling";
  EXPECT_NE(std::string::npos, saved.find("Missing=DeFault\r\n"));
}

TEST_F(IniFileTest, MissingKeysGetTheirDefaultsAndAreAddedOnlyWithAutoCreate) {
  for (int autoCreate : {0, 1}) {
    auto ini = Open("[A]\r\n", autoCreate);
    EXPECT_EQ(7, ini->GetInt("A", "I", 7));
    // Section B does not exist, so with auto-create this read has to add the section as well as
    // the key.
    EXPECT_FLOAT_EQ(2.5f, ini->GetFloat("B", "F", 2.5f));
    EXPECT_EQ(1, ini->GetBool("A", "Flag", 1));
    EXPECT_EQ(0xABu, ini->GetHex("A", "H", 0xAB));
    // autoCreate is 0 or 1, so it serves as the expected answer: the key exists afterwards exactly
    // when auto-create was on.
    EXPECT_EQ(autoCreate, ini->KeyExists("A", "I"));
    EXPECT_EQ(autoCreate, ini->KeyExists("B", "F"));
    if (autoCreate) {
      ASSERT_EQ(1, ini->Save(nullptr));
      // Keys follow the order of the reads within their section, so I, Flag and H stand together
      // although F was read between them. Each section ends in a blank line.
      EXPECT_EQ("[A]\r\nI=7\r\nFlag=TRUE\r\nH=0x000000ab\r\n\r\n[B]\r\nF=2.500000\r\n\r\n", ReadFile("t.ini"));
    }
  }
}

TEST_F(IniFileTest, NoExtraRoomMeansNoAdditionsButReadsStillAnswer) {
  auto ini = Open("[A]\r\nK=1\r\n", 1, 0);
  EXPECT_EQ(5, ini->GetInt("A", "New", 5));
  char b[8];
  EXPECT_STREQ("d", ini->GetString("A", "S", "d", b, sizeof b));
  // The new value is no longer than the old one and is still refused, because a changed text needs
  // new room in the buffer. The old value 1 must survive, as the last read shows.
  EXPECT_EQ(0, ini->SetString("A", "K", "2"));
  EXPECT_EQ(0, ini->SetInt("Other", "K", 2));
  EXPECT_FALSE(ini->KeyExists("A", "New"));
  EXPECT_FALSE(ini->SectionExists("Other"));
  EXPECT_EQ(1, ini->GetInt("A", "K", 0));
  EXPECT_TRUE(Logged("Unable to append string New to the buffer!"));
  EXPECT_TRUE(Logged("Unable to append string key name S to the buffer!"));
}

// ---- values set in one type, read in another ------------------------------------------

struct CrossTypeCase {
  // One row sets a key through one type and lists what each other type must read, plus the line
  // Save must write. The setters capture nothing, so plain function pointers are enough.
  const char* what;
  void (*set)(IniFileClass&);
  int asInt;
  float asFloat;
  const char* asText;
  const char* saved;
};

// In the SetHex and SetBool rows the text alone would not give the int: strtol in base 10 reads 0
// from 0x0000001f and from TRUE, yet 31 and 1 are expected. The number that was set has to be kept
// beside its text.
const CrossTypeCase kCrossTypeCases[] = {
    {"SetString 7", [](IniFileClass& i) { i.SetString("S", "K", "7"); }, 7, 7.0f, "7", "K=7"},
    {"SetInt 5", [](IniFileClass& i) { i.SetInt("S", "K", 5); }, 5, 5.0f, "5", "K=5"},
    {"SetFloat 2.5", [](IniFileClass& i) { i.SetFloat("S", "K", 2.5f); }, 2, 2.5f, "2.500000", "K=2.500000"},
    {"SetHex 0x1F", [](IniFileClass& i) { i.SetHex("S", "K", 0x1F); }, 31, 31.0f, "0x0000001f", "K=0x0000001f"},
    {"SetBool 1", [](IniFileClass& i) { i.SetBool("S", "K", 1); }, 1, 1.0f, "TRUE", "K=TRUE"},
};

TEST_F(IniFileTest, AValueSetInOneTypeReadsTheSameInEveryTypeAndIsSaved) {
  for (const auto& c : kCrossTypeCases) {
    // Each starts from a text key holding something else.
    auto ini = Open("[S]\r\nK=old 99\r\n", 1);
    // The key first gets a float reading of its old text, which is 0 as the text does not start
    // with a number. The setter must replace that reading too, or the later float check would see
    // it.
    ini->GetFloat("S", "K", 0);
    c.set(*ini);
    // The text is read and saved before the numbers, so these checks also show that reading a
    // value as text does not lose its number.
    EXPECT_EQ(c.asText, Text(*ini, "S", "K")) << c.what;
    ASSERT_EQ(1, ini->Save(nullptr));
    EXPECT_EQ(std::string("[S]\r\n") + c.saved + "\r\n\r\n", ReadFile("t.ini")) << c.what;
    EXPECT_EQ(c.asInt, ini->GetInt("S", "K", -1)) << c.what;
    EXPECT_FLOAT_EQ(c.asFloat, ini->GetFloat("S", "K", -1)) << c.what;
  }
}

TEST_F(IniFileTest, ANumberSetOnANewKeyReadsBackAsText) {
  // The file is empty and auto-create is off, yet both calls add section and key. That flag
  // governs reads only; a Set adds what is absent.
  auto ini = Open("", 0);
  ini->SetInt("N", "I", -42);
  ini->SetFloat("N", "F", 0.25f);
  EXPECT_EQ("-42", Text(*ini, "N", "I"));
  EXPECT_EQ("0.250000", Text(*ini, "N", "F"));
  // Read as hex, a negative int gives its 32-bit pattern: -42 becomes 4294967254.
  EXPECT_EQ(static_cast<unsigned>(-42), ini->GetHex("N", "I", 0));
}

// ---- includes -----------------------------------------------------------------------

TEST_F(IniFileTest, IncludedFilesAreReadAfterTheirParentInDirectiveOrder) {
  WriteFile("b.ini", "[B]\r\nK=b\r\n[Main]\r\nExtra=1\r\n");
  WriteFile("c d.ini", "[C]\r\nK=c\r\n");
  // An unquoted name ends at the first blank, so trailing words are ignored, while a quoted name
  // may hold one. The unknown directive is skipped. Both includes stand before [Main], yet its
  // section must come first.
  auto ini = Open("#include b.ini trailing words\r\n#include \"c d.ini\"\r\n#unknown x\r\n[Main]\r\nK=main\r\n");
  ASSERT_EQ(3, ini->GetSectionCount());
  char name[32];
  ini->FirstSection();
  std::string order;
  for (int i = 0; i < 3; ++i, ini->NextSection()) {
    ini->GetSectionName(name, sizeof name);
    order += name;
  }
  EXPECT_EQ("MainBC", order);
  EXPECT_FALSE(ini->KeyExists("Main", "Extra")) << "an included file cannot add to a section read before";
}

TEST_F(IniFileTest, AFileThatIncludesItselfIsReadOnce) {
  WriteFile("loop-a.ini", "#include loop-b.ini\r\n[A]\r\nK=1\r\n");
  // The files name each other in another case, with a backslash or a leading dot. Recognising a
  // file already read must therefore not depend on the spelling of its path.
  WriteFile("loop-b.ini", "#include .\\LOOP-A.INI\r\n#include loop-b.ini\r\n[B]\r\nK=2\r\n");
  WriteFile("self.ini", "#include self.ini\r\n#include ./Self.ini\r\n[S]\r\nK=1\r\n");
  for (const char* name : {"loop-a", "self"}) {
    capture.Clear();
    // A megabyte of spare room makes sure that a repeated read would not be stopped by a full
    // buffer and pass unnoticed.
    IniFileClass ini(name, 0, 0, 1 << 20);
    EXPECT_EQ(0, ini.IsNew());
    EXPECT_EQ(std::string(name) == "self" ? 1 : 2, ini.GetSectionCount()) << name;
    // A second read of a file would bring its sections again, and they would be dropped with this
    // message. The section count alone could not show that.
    EXPECT_FALSE(Logged("Deleting duplicate section")) << name << ": each file is read once";
  }
}

TEST_F(IniFileTest, ADeepIncludeChainStopsWithAMessage) {
  // Each file includes the next and holds one section, so the number of sections tells how deep
  // the reading went.
  for (int i = 0; i < 60; ++i)
    WriteFile("chain" + std::to_string(i) + ".ini",
              "#include chain" + std::to_string(i + 1) + ".ini\r\n[S" + std::to_string(i) + "]\r\n");
  IniFileClass ini("chain0", 0, 0, 1 << 20);
  // The bounds leave the exact depth open: more than ten levels must work, and the chain must end
  // before all sixty. The room is ample, so depth is what stops it.
  EXPECT_GT(ini.GetSectionCount(), 10);
  EXPECT_LT(ini.GetSectionCount(), 60);
  EXPECT_TRUE(Logged("nested too deeply"));
}

TEST_F(IniFileTest, AnIncludeLargerThanTheFreeRoomIsCut) {
  // The 15 bytes up to the equals sign fit into the spare 100, so the cut falls inside the long
  // value. Big and the start of its key survive, while the section after them is lost.
  WriteFile("big.ini", "[Big]\r\nLongKey=" + std::string(1000, 'x') + "\r\n[Never]\r\n");
  auto ini = Open("#include big.ini\r\n[A]\r\n", 0, 100);
  EXPECT_TRUE(ini->SectionExists("Big"));
  EXPECT_FALSE(ini->SectionExists("Never"));
  EXPECT_LT(Text(*ini, "Big", "LongKey").size(), 100u);
}

// ---- saving ---------------------------------------------------------------------------

TEST_F(IniFileTest, SaveWritesEachKeyInItsTypeWithCrLfAndReplacesTheFileWhole) {
  auto ini = Open("[A]\r\nText=hello world\r\nNone=\r\n", 1);
  ini->SetInt("A", "Int", -3);
  ini->SetFloat("B", "Float", 1.5f);
  ASSERT_EQ(1, ini->Save(nullptr));
  const std::string expected = "[A]\r\nText=hello world\r\nNone=\r\nInt=-3\r\n\r\n[B]\r\nFloat=1.500000\r\n\r\n";
  EXPECT_EQ(expected, ReadFile("t.ini")) << "the old file was matched without regard to case";
  int files = 0;
  // A save that looked for t.INI in exact case would leave a second file beside t.ini, so the
  // count of one checks this as well as the temporary file.
  for (auto& entry : std::filesystem::directory_iterator(dir)) files += entry.is_regular_file();
  EXPECT_EQ(1, files) << "no temporary file is left behind";

  // Save to another name, then read it back: the object's path follows.
  ASSERT_EQ(1, ini->Save("copy"));
  EXPECT_EQ(expected, ReadFile("copy.INI"));
  IniFileClass back("copy", 0, 0, 0);
  EXPECT_EQ(-3, back.GetInt("A", "Int", 0));
  EXPECT_FLOAT_EQ(1.5f, back.GetFloat("B", "Float", 0));
}

TEST_F(IniFileTest, AFailedSaveAnswersZeroAndLeavesTheOldFile) {
  auto ini = Open("[A]\r\nK=1\r\n", 1);
  ini->SetInt("A", "K", 2);
  EXPECT_EQ(0, ini->Save("no-such-folder\\x.ini"));
  // A folder where the file should be: the rename over it fails.
  std::filesystem::create_directory(dir + "/taken.ini");
  EXPECT_EQ(0, ini->Save("taken.ini"));
  EXPECT_TRUE(std::filesystem::is_directory(dir + "/taken.ini"));
  EXPECT_FALSE(std::filesystem::exists(dir + "/taken.ini.new"));
  // The object holds K=2 at this point, but neither failed save went near t.ini.
  EXPECT_EQ("[A]\r\nK=1\r\n", ReadFile("t.ini"));
}

// A read-only folder, a full disk or one that cannot flush the new file: the
// old file stays whole, no temporary file is left, and the failure is told
// once on stderr and in the debug output however often the program saves;
// after a save that works, the next
// failure is told again. Root writes into read-only folders: the layer's
// write faults stand in for one then.
TEST_F(IniFileTest, ASaveThatCannotBeWrittenIsToldOnceAndLeavesTheOldFile) {
  const std::string old = "[A]\r\nK=1\r\n";
  // Three error numbers, one for each step of a save that can fail: creating the new file, writing
  // it and flushing it. Zero means that the step works.
  struct Case {
    const char* what;
    int createError;
    int writeError;
    int syncError;
    const char* reason;
  };
  const Case cases[] = {
      {"read-only folder", EACCES, 0, 0, "(Permission denied); the file is left as it was."},
      {"full disk", 0, ENOSPC, 0, "(No space left on device); the file is left as it was."},
      {"disk that cannot flush", 0, 0, EIO, "(Input/output error); the file is left as it was."},
  };
  // rfind with position 0 can match only at the start of the line, so this counts the lines that
  // begin with the message.
  auto told = [](const std::vector<std::string>& lines) {
    int n = 0;
    for (const std::string& line : lines) n += line.rfind("Unable to save ", 0) == 0;
    return n;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto ini = Open(old, 1);
    ini->SetInt("A", "K", 2);
    // Removing write permission from the folder does not stop root, so the fault is injected in
    // that case. The other two rows always inject theirs.
    auto fail = [&] {
      if (c.createError && geteuid() != 0)
        chmod(dir.c_str(), 0555);
      else
        os::osSetWriteFaults(c.createError, c.writeError, c.syncError);
    };
    // Undoes both ways of failing, whichever was used. Without write permission the later saves
    // and the removal of the directory in TearDown would fail.
    auto heal = [&] {
      os::osSetWriteFaults(0, 0, 0);
      chmod(dir.c_str(), 0755);
    };
    // The second round is needed to see that the working save at the end of the first one allows
    // the message again.
    for (int round = 0; round < 2; ++round) {
      fail();
      capture.Clear();
      testing::internal::CaptureStderr();
      // Three failing saves in a row must give one message in the debug output and one line on
      // stderr.
      for (int i = 0; i < 3; ++i) EXPECT_EQ(0, ini->Save(nullptr));
      std::string err = testing::internal::GetCapturedStderr();
      heal();
      EXPECT_EQ(1, told(capture.lines));
      EXPECT_EQ(1, std::count(err.begin(), err.end(), '\n')) << err;
      EXPECT_NE(std::string::npos, err.find(c.reason)) << err;
      EXPECT_EQ(old, ReadFile("t.ini"));
      EXPECT_EQ(1, std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()))
          << "no temporary file is left";
      // Saving works again: the next failure is told again.
      ASSERT_EQ(1, ini->Save(nullptr));
      EXPECT_EQ("[A]\r\nK=2\r\n\r\n", ReadFile("t.ini"));
      // The object keeps K=2, so only the file is put back; the next round again compares it with
      // the old text after its failed saves.
      WriteFile("t.ini", old);
    }
  }
}

TEST_F(IniFileTest, AValueWithALineBreakIsRefusedAndCannotAddLinesWhenSaved) {
  auto ini = Open("[A]\r\nK=safe\r\n", 1);
  // The three values break the line with a carriage return and line feed, a line feed alone and a
  // carriage return alone, since the reader accepts each as a line ending. The value is refused
  // whole, not shortened.
  for (const char* evil : {"x\r\n[Evil]\r\nInjected=1", "x\nInjected=1", "x\rInjected=1"}) {
    EXPECT_EQ(0, ini->SetString("A", "K", evil));
    EXPECT_EQ(0, ini->SetString("A", "New", evil));
  }
  // A line break in a key name would split the line just as well, so the name is checked too.
  EXPECT_EQ(0, ini->SetInt("A", "Two\r\nLines", 1));
  EXPECT_EQ("safe", Text(*ini, "A", "K"));
  EXPECT_FALSE(ini->KeyExists("A", "New"));
  // A record made by hand still cannot break a line: it is cut at the break.
  static char name[] = "Hand";
  static char text[] = "made\r\n[Evil]";
  // AddKey takes a finished record, which does not pass through the checks of SetString. Save
  // therefore has to cut the text itself, and writes made for this one.
  EXPECT_EQ(1, ini->AddKey("A", new IniKeyClass(name, text)));
  ASSERT_EQ(1, ini->Save(nullptr));
  EXPECT_EQ("[A]\r\nK=safe\r\nHand=made\r\n\r\n", ReadFile("t.ini"));
}

TEST_F(IniFileTest, MessagesNeverCarryAValue) {
  // Spare room of 0 makes the first two changes fail for lack of space and the third fails for its
  // line break, so both kinds of message are produced.
  auto ini = Open("[Multiplayer]\r\nPassword=Hunter2Secret\r\n", 1, 0);
  EXPECT_EQ(0, ini->SetString("Multiplayer", "Password", "NewSecretValue"));
  EXPECT_EQ(0, ini->SetString("Multiplayer", "Other", "AnotherSecret"));
  EXPECT_EQ(0, ini->SetString("Multiplayer", "Password", "Line\r\nBreakSecret"));
  // Without any message the loop below would pass having checked nothing.
  EXPECT_FALSE(capture.lines.empty());
  for (const auto& line : capture.lines) EXPECT_EQ(std::string::npos, line.find("Secret")) << line;
}

// ---- structure ------------------------------------------------------------------------

TEST_F(IniFileTest, StructureOperationsCountRenameAndDelete) {
  auto ini = Open(
      "[Movie001]\r\nKey01=a\r\nKey02=b\r\nKey04=d\r\n[Movie002]\r\n[Movie004]\r\n[Other]\r\nX=1\r\n", 1);
  // The count runs from 1 up to the first gap: Movie001 and Movie002 are there, 003 is not, so the
  // answer is 2 although Movie004 exists. CountKeys stops at Key03 in the same way.
  EXPECT_EQ(2, ini->CountSections("Movie%03d"));
  EXPECT_EQ(2, ini->CountKeys("Movie001", "Key%02d"));
  EXPECT_EQ(0, ini->CountKeys("Missing", "Key%02d"));
  // Only a section without keys answers -1. An absent section answers 0, the same as success, so 0
  // does not prove that there is a key.
  EXPECT_EQ(-1, ini->FirstKey("Movie002"));
  EXPECT_EQ(0, ini->FirstKey("Missing"));
  EXPECT_EQ(0, ini->FirstKey("Movie001"));
  ini->NextKey("Movie001");
  char name[16];
  ini->GetKeyName("Movie001", name, sizeof name);
  EXPECT_STREQ("Key02", name);

  // The new name comes first and the old one second, and the old one is found without regard to
  // case. This fills the gap, so the count goes up to 3.
  EXPECT_EQ(1, ini->RenameSection("Movie003", "movie004"));
  EXPECT_EQ(0, ini->RenameSection("X", "Missing"));
  EXPECT_EQ(3, ini->CountSections("Movie%03d"));
  ini->DeleteKey("Movie001", "KEY02");
  ini->DeleteSection("Other");
  EXPECT_EQ(2, ini->GetKeyCount("Movie001"));
  EXPECT_EQ(3, ini->GetSectionCount());
  EXPECT_EQ(-1, IniFileClass("none", 0, 1, 0).FirstSection());

  // Clear keeps the path and the room; Reload reads the file again.
  ini->Clear();
  EXPECT_EQ(0, ini->GetSectionCount());
  // Nothing was saved, so the file still has its four sections, and Reload undoes the rename and
  // the deletions.
  EXPECT_EQ(1, ini->Reload());
  EXPECT_EQ(4, ini->GetSectionCount());
}

TEST_F(IniFileTest, GetKeysHandsOutTheSectionsRecordsInFileOrder) {
  auto ini = Open("[Area]\r\nName=a\r\nKey=1\r\nname=dup\r\nLast=z\r\n[Empty]\r\n", 0);
  // The entries start as null so that the check of keys[3] can show that nothing is written beyond
  // the three keys found.
  IniKeyClass* keys[4] = {};
  ASSERT_EQ(3, ini->GetKeys("AREA", keys, 4)) << "the repeated name keeps its first occurrence only";
  EXPECT_EQ(ini->FindKey("Area", "Name"), keys[0]);
  EXPECT_STREQ("a", keys[0]->m_Text);
  EXPECT_EQ(ini->FindKey("Area", "Key"), keys[1]);
  EXPECT_EQ(ini->FindKey("Area", "Last"), keys[2]);
  EXPECT_EQ(nullptr, keys[3]);
  IniKeyClass* one[1] = {};
  // The return value is the number of keys in the section, not the number stored, so a caller has
  // to compare it with its own room before using the array.
  EXPECT_EQ(3, ini->GetKeys("Area", one, 1)) << "the count, whatever room there is";
  EXPECT_EQ(keys[0], one[0]);
  char name[16];
  ini->GetKeyName("Area", name, sizeof name);
  EXPECT_STREQ("Name", name) << "the cursor back on the first key";
  EXPECT_EQ(0, ini->GetKeys("Empty", keys, 4));
  EXPECT_EQ(0, ini->GetKeys("Missing", keys, 4));
  // With no array and no room the call only counts.
  EXPECT_EQ(3, ini->GetKeys("Area", nullptr, 0));
}

TEST_F(IniFileTest, AMissingFileGivesAnEmptyNewObject) {
  // The path is completed even though no file is found: a name without folder and extension gets
  // the current folder in front and .INI behind.
  IniFileClass ini("absent", 1, 0, 100);
  EXPECT_EQ(1, ini.IsNew());
  EXPECT_EQ(0, ini.GetSectionCount());
  EXPECT_STREQ(".\\absent.INI", ini.GetPath());
  IniFileClass notLoaded("t", 0, 1, 0);
  EXPECT_EQ(1, notLoaded.IsNew());
}

// ---- malformed files ------------------------------------------------------------------

TEST_F(IniFileTest, MalformedFilesGiveABestEffortParse) {
  std::string junk;
  unsigned state = 12345;
  for (int i = 0; i < 65536; ++i) {
    // The unsigned arithmetic wraps around by definition and the start value is fixed, so the same
    // 64 KB of junk are made on each run. The top byte is taken from each state.
    state = state * 1103515245u + 12345u;
    junk.push_back(static_cast<char>(state >> 24));
  }
  // The second text contains zero bytes, so its length of 20 is given; without it the string would
  // end at the first zero. The others include a 2 MB value, a section name that never closes and
  // directives without a usable file name.
  const std::string cases[] = {
      junk,
      std::string("[A]\r\nK=1\r\n\0\0\0[B]\0K=2", 20),
      "[A]\r\nK=" + std::string(2 << 20, 'v'),
      "[" + std::string(1 << 20, 's'),
      "[Trunc",
      "[A]\r\nKey=",
      "=\r\n[]\r\n=x\r\n#\r\n#include\r\n#include \"\r\n#include \"unterminated",
  };
  for (const auto& bytes : cases) {
    auto ini = Open(bytes, 1, 64);
    // These results are left unchecked because they differ from input to input. What is asked of
    // each one is that reading, changing and saving go through, and that Save answers 1.
    ini->GetInt("A", "K", 0);
    ini->SetString("A", "K", "v");
    EXPECT_EQ(1, ini->Save("out"));
  }
  auto ini = Open(std::string("[A]\r\nK=1\r\n\0\0\0[B]\0K=2", 20));
  EXPECT_EQ(2, ini->GetInt("B", "K", 0)) << "a zero byte ends a line like a line break";
  auto big = Open("[A]\r\nK=" + std::string(2 << 20, 'v'));
  ASSERT_NE(nullptr, big->FindKey("A", "K"));
  // The whole value of 2 MB must be kept. It is read from the record, as the Text helper copies
  // into a buffer of 512 bytes.
  EXPECT_EQ(static_cast<size_t>(2 << 20), std::strlen(big->FindKey("A", "K")->m_Text));
}

}  // namespace

namespace {

// A key's int and float are each the C library's reading of its text (strtol saturated to 32
// bits, strtod), whichever is asked for first: a key read as a float first does not take its
// int from that float.
TEST(IniKeyNumbers, EachIsTheTextsOwnReadingWhicheverIsAskedFirst) {
  // The two readings often disagree: 1e3 is 1 as an int and 1000 as a float, and 0x1A is 0 and 26.
  // An int derived from the float would therefore be wrong.
  const char* texts[] = {"2.9", "-7.5", "1e3", "0x1A", "12abc", "", "-0", "99999999999", "3,4", "-2.5e-3", " 8"};
  for (const char* t : texts) {
    const long whole = std::strtol(t, nullptr, 10);
    // strtol can return more than 32 bits hold, so the result is clamped before the cast:
    // 99999999999 becomes 2147483647.
    const int asInt = whole > INT32_MAX ? INT32_MAX : whole < INT32_MIN ? INT32_MIN : static_cast<int>(whole);
    const float asFloat = static_cast<float>(std::strtod(t, nullptr));
    for (bool floatFirst : {true, false}) {
      SCOPED_TRACE(std::string(t) + (floatFirst ? ", float first" : ", int first"));
      // The record takes pointers to writable text, so the literal is copied. Both strings are
      // declared before the key and therefore outlive it, and each order of reading starts from a
      // fresh record.
      std::string name = "K", text = t;
      IniKeyClass key(name.data(), text.data());
      if (floatFirst) {
        EXPECT_EQ(asFloat, key.GetFloatValue());
      }
      EXPECT_EQ(asInt, key.GetIntValue());
      EXPECT_EQ(asFloat, key.GetFloatValue());
      // The int is asked for once more to show that the float read in between did not change it.
      EXPECT_EQ(asInt, key.GetIntValue());
    }
  }
}

}  // namespace
