// The pilot roster: the list item with its section ids, new pilots past every career file,
// deletion and renumbering, the name rules; the pilot list and the .plt files read back by a
// Python reader of the career-file layout.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "IniFile.h"
#include "List.h"
#include "ManagerTestSupport.h"
#include "PilotFiles.h"
#include "PilotRecord.h"
#include "PilotRoster.h"
#include "RecordingMnu.h"
#include "SetupLists.h"
#include "TestLists.h"

using namespace missiontest;
namespace fs = std::filesystem;

namespace {

// Puts an MMG that lends a real PilotList.ini and a TXT that formats names in place of the base
// fixture's, so the roster functions work on files in the test's folder while a recording MNU
// keeps what they post.
class PilotRosterTest : public ManagerTest {
 protected:
  void SetUp() override {
    ManagerTest::SetUp();
    for (const char* tag : {"MMG", "TXT"}) core.interfaces.ifmUnregisterInterface(tag);
    // Both managers must name one folder: the tests build paths from mmg.pilots while the roster
    // code reaches it through pilots. listPath has to be set before the first lend, which opens
    // the list from it.
    pilots.pilots = mmg.pilots;
    pilots.listPath = dir.File("PilotList.ini");
    Register("MMG", static_cast<MMGInterface*>(&pilots));
    Register("TXT", static_cast<TXTInterface*>(&names));
    Register("MNU", static_cast<MNUInterface*>(&mnu));
    writeFile(dir.File("Options.ini"), "[Pilot]\r\nLastName=Virta\r\nFirstName=Aino\r\nCallsign=Kettu\r\nService=BLUE\r\n");
    core.options.optLoadOptionIniFile(dir.File("Options.ini").c_str());
  }
  void TearDown() override {
    core.interfaces.ifmUnregisterInterface("MNU");
    ManagerTest::TearDown();
  }
  void WriteList(const std::string& text) {
    // Dropped before the write: a list still in memory would go on being lent, and its next
    // release would save old contents over the new text.
    pilots.list.reset();
    writeFile(pilots.listPath, text);
  }
  // What the Python reader makes of the pilot folder and the list, line by line.
  std::vector<std::string> Read() {
    pilots.list.reset();  // saved on each release; read again from the file next time
    std::string command = std::string(PYTHON_EXECUTABLE) + " " + PILOT_READER + " '" + mmg.pilots + "' '" +
                          pilots.listPath + "'";
    std::vector<std::string> lines;
    FILE* p = popen(command.c_str(), "r");
    char line[1024];
    while (p && fgets(line, sizeof line, p)) {
      std::string l = line;
      if (!l.empty() && l.back() == '\n') l.pop_back();
      lines.push_back(l);
    }
    // pclose gives the reader's exit status, so a failing script fails the test; -1 does the same
    // when popen could not start.
    EXPECT_EQ(0, p ? pclose(p) : -1);
    return lines;
  }
  PilotListMMG pilots;
  NamesTXT names;
  screentest::RecordingMnu mnu;
};

// No list file is written here, so filling the list must create pilot 1 from the names in
// Options.ini. It is selected at entry 1 because entry 0 is New pilot.
TEST_F(PilotRosterTest, AnEmptyListMakesTheDefaultPilotWhoseFileAndSectionAPythonReaderFinds) {
  FakeListField list;
  ListClass ids;
  pltFillPilotList(&list, &ids);
  EXPECT_EQ((std::vector<std::string>{"New pilot", "Aino Virta"}), list.texts);
  EXPECT_EQ(1, list.selection);
  EXPECT_EQ((std::vector<std::string>{"current 1", "Pilot001 1 Pilot001.plt Aino Virta",
                                      "Pilot001.plt 544 3 0 0 |Virta|Aino|Kettu|BLUE| 0 0 0 zeroed"}),
            Read());
  // Choosing entry 0 opens the new-pilot popup and never changes the current pilot.
  list.selection = 0;
  EXPECT_EQ(0, pltSelectPilotFromList(&list, &ids));
  EXPECT_EQ((std::vector<std::pair<int, int>>{{2, -1}}), mnu.posts);
  EXPECT_EQ("current 1", Read()[0]);
}

TEST_F(PilotRosterTest, NewIdsPassEveryListedIdAndEveryCareerFileOnDisk) {
  // Ids 1, 2 and 5: the next is 6 in section 4.
  WriteList("[CurrentPilot]\r\nPilotID=2\r\n[Pilot001]\r\nPilotID=1\r\nFilename=Pilot001\r\nDisplayName=A\r\n"
            "[Pilot002]\r\nPilotID=2\r\nFilename=Pilot002\r\nDisplayName=B\r\n"
            "[Pilot003]\r\nPilotID=5\r\nFilename=Pilot005\r\nDisplayName=C\r\n");
  {
    PilotListMMG& m = pilots;
    IniFileClass* ini = nullptr;
    m.mmgGetPilotList(&ini);
    // The highest listed id counts, not the number of pilots: 5 gives 6, although only three are
    // listed.
    EXPECT_EQ(6, pltGetNextPilotId(ini));
    // Positions count from 1, so 3 reads section Pilot003 with its id 5, and 4 lies past the end.
    EXPECT_EQ(5, pltGetPilotIdAt(3, ini));
    EXPECT_EQ(-1, pltGetPilotIdAt(4, ini));
    m.mmgReleasePilotList(&ini);
  }
  ASSERT_EQ(1, pltCreatePilot("Koski", "Eero", ""));
  std::vector<std::string> got = Read();
  EXPECT_EQ("current 6", got[0]);
  EXPECT_EQ("Pilot004 6 Pilot006.plt Eero Koski", got[4]);
  // A career file of a pilot the list lost (Pilot009.plt) is never taken by a new one.
  writeFile(mmg.pilots + "/pilot009.PLT", std::string(544, '\0'));
  // The odd case of the file name must not hide its id on a case-sensitive file system: 9 on disk
  // beats 6 in the list, so the next is 10.
  ASSERT_EQ(1, pltCreatePilot("Salo", "Ilmari", "Ukko"));
  got = Read();
  EXPECT_EQ("current 10", got[0]);
  EXPECT_EQ("Pilot005 10 Pilot010.plt Ilmari Salo", got[5]);
  EXPECT_EQ(std::string(544, '\0'), readFile(mmg.pilots + "/pilot009.PLT"));
}

TEST_F(PilotRosterTest, EqualAndEmptyNamesEachKeepTheirOwnPilot) {
  WriteList("[CurrentPilot]\r\nPilotID=7\r\n[Pilot001]\r\nPilotID=3\r\nFilename=Pilot003\r\nDisplayName=Same\r\n"
            "[Pilot002]\r\nPilotID=4\r\nFilename=Pilot004\r\nDisplayName=\r\n"
            "[Pilot003]\r\nPilotID=7\r\nFilename=Pilot007\r\nDisplayName=Same\r\n");
  FakeListField list;
  ListClass ids;
  pltFillPilotList(&list, &ids);
  EXPECT_EQ((std::vector<std::string>{"New pilot", "Same", "Same"}), list.texts);
  // The ids are section numbers, not PilotIDs: the third entry leads to section Pilot003, whose
  // PilotID is 7, and 0 marks New pilot. Section 2 has an empty display name and gets no entry.
  EXPECT_EQ((std::vector<int>{0, 1, 3}), listIds(ids));
  EXPECT_EQ(2, list.selection) << "the current pilot's own entry, not the first of its name";
  list.selection = 1;
  EXPECT_EQ(1, pltSelectPilotFromList(&list, &ids));
  EXPECT_EQ("current 3", Read()[0]);
  list.selection = 2;
  EXPECT_EQ(1, pltSelectPilotFromList(&list, &ids));
  EXPECT_EQ("current 7", Read()[0]);
}

TEST_F(PilotRosterTest, DeletingRemovesFileAndSectionRenumbersAndMakesTheDefaultOnlyWhenNoneIsLeft) {
  WriteList("[CurrentPilot]\r\nPilotID=2\r\n[Pilot001]\r\nPilotID=1\r\nFilename=Pilot001\r\nDisplayName=A\r\n"
            "[Pilot002]\r\nPilotID=2\r\nFilename=Pilot002.plt\r\nDisplayName=B\r\n"
            "[Pilot003]\r\nPilotID=5\r\nFilename=Pilot005\r\nDisplayName=C\r\n");
  for (const char* f : {"Pilot001.plt", "Pilot002.plt", "Pilot005.plt"}) writeFile(mmg.pilots + "/" + f, "x");
  EXPECT_EQ(1, pltDeleteCurrentPilotOrDefault());
  EXPECT_FALSE(fs::exists(mmg.pilots + "/Pilot002.plt"));
  std::vector<std::string> got = Read();
  // Deleting pilot 2 makes pilot 1 current. The section behind it moves up from Pilot003 to
  // Pilot002 but keeps its id 5 and its file name.
  EXPECT_EQ("current 1", got[0]);
  EXPECT_EQ("Pilot001 1 Pilot001 A", got[1]);
  EXPECT_EQ("Pilot002 5 Pilot005 C", got[2]);
  // A pilot whose file is missing leaves the list too.
  fs::remove(mmg.pilots + "/Pilot001.plt");
  EXPECT_EQ(1, pltDeleteCurrentPilotOrDefault());
  got = Read();
  EXPECT_EQ("current 5", got[0]);
  EXPECT_EQ("Pilot001 5 Pilot005 C", got[1]);
  // The last one: the default pilot is made, with an id past the deleted ones' files.
  EXPECT_EQ(1, pltDeleteCurrentPilotOrDefault());
  got = Read();
  ASSERT_EQ(3u, got.size()) << got.back();
  // The earlier career files are all gone by now, so numbering starts again at 1.
  EXPECT_EQ("current 1", got[0]);
  EXPECT_EQ("Pilot001 1 Pilot001.plt Aino Virta", got[1]);
}

TEST_F(PilotRosterTest, AFilenameOutsideThePilotFolderIsNeverTouched) {
  writeFile(dir.File("victim.plt"), "keep");
  for (const char* name : {"../victim", "..\\\\victim", "C:victim", "/tmp/victim"}) {
    WriteList(std::string("[CurrentPilot]\r\nPilotID=1\r\n[Pilot001]\r\nPilotID=1\r\nFilename=") + name +
              "\r\nDisplayName=A\r\n[Pilot002]\r\nPilotID=2\r\nFilename=Pilot002\r\nDisplayName=B\r\n");
    // The entry still leaves the list and 1 is returned; only the file named outside the folder is
    // spared, and pilot 2 moves into section 1.
    EXPECT_EQ(1, pltDeleteCurrentPilotOrDefault()) << name;
    EXPECT_EQ("keep", readFile(dir.File("victim.plt"))) << name;
    EXPECT_EQ("Pilot001 2 Pilot002 B", Read()[1]) << name;
  }
  // Nothing is removed without a current pilot.
  WriteList("[CurrentPilot]\r\nPilotID=9\r\n[Pilot001]\r\nPilotID=1\r\nFilename=Pilot001\r\nDisplayName=A\r\n");
  // Id 9 matches no section, so the call returns 0 and leaves the list as it was.
  EXPECT_EQ(0, pltDeleteCurrentPilotOrDefault());
  EXPECT_EQ("Pilot001 1 Pilot001 A", Read()[1]);
}

TEST(PilotNames, TrimmedRequiredShortAndWithoutForbiddenCharacters) {
  // A null rule means the names pass, otherwise it is the text key of the refusal. One of last and
  // first name is enough, but a callsign alone is not. The \x01 escape ends at the n, which is no
  // hex digit, so that name holds control character 1.
  struct {
    const char *last, *first, *callsign, *rule, *trimmedLast;
  } cases[] = {
      {"  Virta ", "", "", nullptr, "Virta"},
      {"", " Aino", "", nullptr, ""},
      {"  ", "\t", "Kettu", "TXT_MENU_NAME_REQUIRED", ""},
      {"Vir/ta", "Aino", "", "TXT_MENU_NAME_BAD_CHARACTER", "Vir/ta"},
      {"Virta", "Ai\x01no", "", "TXT_MENU_NAME_BAD_CHARACTER", "Virta"},
      {"Virta", "Aino", "K|ttu", "TXT_MENU_NAME_BAD_CHARACTER", "Virta"},
      {"Virta", "Aino", "K\"ttu", "TXT_MENU_NAME_BAD_CHARACTER", "Virta"},
  };
  for (const auto& c : cases) {
    // pltCheckNames trims in place, so it needs writable copies of the literals.
    char last[260], first[260], callsign[260];
    strCopy(last, c.last, sizeof last);
    strCopy(first, c.first, sizeof first);
    strCopy(callsign, c.callsign, sizeof callsign);
    const char* rule = pltCheckNames(last, first, callsign, sizeof last);
    EXPECT_STREQ(c.rule, rule) << c.last << "," << c.first << "," << c.callsign;
    EXPECT_STREQ(c.trimmedLast, last);
  }
  char last[260], first[260] = "", callsign[260] = "";
  // 63 characters pass and 64 do not, although the buffers hold 260: the limit is the rule's own,
  // not the buffer's.
  strCopy(last, std::string(63, 'x').c_str(), sizeof last);
  EXPECT_EQ(nullptr, pltCheckNames(last, first, callsign, sizeof last));
  strCopy(last, std::string(64, 'x').c_str(), sizeof last);
  EXPECT_STREQ("TXT_MENU_NAME_TOO_LONG", pltCheckNames(last, first, callsign, sizeof last));
}

}  // namespace
