// The installed campaigns and the selected campaign's services and units: folders listed in
// the order Windows gives them, names compared without case, services and units from the
// campaign file alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CampaignTestSupport.h"
#include "StringBuffer.h"

namespace {

using campaigntest::CampaignTest;

// Walks the buffer with its own cursor, so Rewind comes first: without it, a buffer that was
// already read to its end would give an empty vector. Each entry is copied into a std::string
// before Next moves on.
std::vector<std::string> texts(StringBufferClass& buffer) {
  std::vector<std::string> out;
  for (buffer.Rewind(); buffer.HasMore(); buffer.Next()) out.emplace_back(buffer.GetCurrent());
  return out;
}

class ListTest : public CampaignTest {
 protected:
  void SetUp() override {
    CampaignTest::SetUp();
    WriteTargets("");
  }
  // Fetches the list through the engine into a new buffer on each call, so names from an earlier
  // build cannot show up in a later comparison.
  std::vector<std::string> Campaigns() {
    StringBufferClass names(4096);
    engine->cpeListCampaigns(&names);
    return texts(names);
  }
};

TEST_F(ListTest, OnlyFoldersWithANamedCampaignOnAnInstalledTerrainAreListed) {
  // The folder is lower case on purpose: an order by character code would put Charlie before
  // bravo, while the expected order is Alpha, Bravo, Charlie.
  WriteCampaign("bravo", CampaignFile("Bravo"), "");
  WriteCampaign("Alpha", CampaignFile("Alpha"), "");
  // This folder and the next each break one condition: here CampaignName is missing, there the map
  // is Atlantis. NoFile below has a text file but no campaign file.
  WriteCampaign("Unnamed", "[CampaignData]\r\nCampaignMap=Harjuranta\r\n", "");
  WriteCampaign("Elsewhere", "[CampaignData]\r\nCampaignName=Elsewhere\r\nCampaignMap=Atlantis\r\n", "");
  Write("Campaigns/NoFile/Readme.txt", "not a campaign");
  // The campaign file is found whatever its case.
  Write("Campaigns/Charlie/charlie.ini", CampaignFile("Charlie"));
  // A campaign file lying directly in Campaigns, outside any folder of its own, adds no entry.
  Write("Campaigns/Loose.INI", CampaignFile("Loose"));
  Start();
  EXPECT_EQ(3, engine->cpeBuildCampaignList());
  EXPECT_EQ((std::vector<std::string>{"Alpha", "Bravo", "Charlie"}), Campaigns()) << "folders in order without case";
  // Entries count from 0, so 1 is Bravo. The folder comes back in upper case, while the file name
  // keeps the case it was written in.
  EXPECT_STREQ("BRAVO", engine->GetCampaignListEntry(1)->folder);
  EXPECT_STREQ("bravo.INI", engine->GetCampaignListEntry(1)->file);
  EXPECT_EQ(1, engine->cpeHasCampaign("charlie"));
  EXPECT_EQ(0, engine->cpeHasCampaign("Unnamed"));
  EXPECT_EQ(0, engine->cpeHasCampaign("Elsewhere"));

  // A second build starts afresh.
  std::filesystem::remove_all(dir.File("Campaigns/Alpha"));
  // Alpha is gone and two remain; a build that appended to the earlier three would give five.
  EXPECT_EQ(2, engine->cpeBuildCampaignList());
  EXPECT_EQ((std::vector<std::string>{"Bravo", "Charlie"}), Campaigns());
}

TEST_F(ListTest, WithoutACampaignsFolderTheListIsEmpty) {
  mmg.campaigns = dir.File("Nowhere");
  Start();
  EXPECT_EQ(0, engine->cpeBuildCampaignList());
  EXPECT_EQ(0, engine->cpeSelectCampaign("Alpha"));
  EXPECT_EQ(0, engine->cpeGetServiceCount());
}

TEST_F(ListTest, TwoFoldersOfOneCampaignNameAreBothListedAndTheLaterIsOpened) {
  // The two files differ in their number of services, two here and three in Second, so the service
  // count below tells which one was opened.
  WriteCampaign("First", CampaignFile("Twin", "Service002=RED\r\n"), "");
  WriteCampaign("Second", CampaignFile("Twin", "Service002=RED\r\nService003=RED\r\n"), "");
  Start();
  ASSERT_EQ(2, engine->cpeBuildCampaignList());
  EXPECT_EQ((std::vector<std::string>{"Twin", "Twin"}), Campaigns());
  EXPECT_EQ(1, engine->cpeSelectCampaign("TWIN"));
  EXPECT_STREQ("SECOND", engine->GetCampaignFolder());
  EXPECT_EQ(3, engine->cpeGetServiceCount());

  // The selected campaign is not opened again: a changed file is not read.
  WriteCampaign("Second", CampaignFile("Twin"), "");
  // The same pointer and the old count together show that the file stayed open: the rewritten one
  // has a single service, so reading it again would give 1 instead of 3.
  const IniFileClass* open = engine->GetCampaignFile();
  EXPECT_EQ(1, engine->cpeSelectCampaign("twin"));
  EXPECT_EQ(open, engine->GetCampaignFile());
  EXPECT_EQ(3, engine->cpeGetServiceCount());

  // A failed selection does not fall back on the earlier campaign: its file is closed off and the
  // service and unit counts drop to 0.
  EXPECT_EQ(0, engine->cpeSelectCampaign("Unknown"));
  EXPECT_EQ(nullptr, engine->GetCampaignFile());
  EXPECT_EQ(0, engine->cpeGetServiceCount());
  EXPECT_EQ(0, engine->cpeGetUnitCount(engine->msnFindNationId("BLUE")));
}

TEST_F(ListTest, ServicesUnitsAndUnitInformation) {
  // Service002 is empty and GREEN names no nation here. Unit002 has an empty name, and Unit005 is
  // absent so that Unit006 lies behind a gap.
  WriteCampaign("Coast", CampaignFile("Coast",
                                      "Service002=\r\nService003=GREEN\r\nService004=RED\r\n"
                                      "[BLUEUnit001]\r\nUnitName=HavLLv 11\r\nAircraftType=Tiira\r\nStartDate=4/12/1975\r\n"
                                      "DescFile=Texts\\Eleven.txt\r\n"
                                      "[BLUEUnit002]\r\nUnitName=\r\n"
                                      "[BLUEUnit003]\r\nUnitName=HavLLv 31\r\nAircraftType=Jaguar\r\nAlternateType=Kestrel\r\n"
                                      "DescFile=..\\..\\Options.ini\r\n"
                                      "[BLUEUnit004]\r\nUnitName=Ghosts\r\nAircraftType=Phantom\r\nAlternateType=Spectre\r\n"
                                      "[BLUEUnit006]\r\nUnitName=Past the gap\r\n"),
                "");
  Start();
  engine->cpeBuildCampaignList();
  ASSERT_EQ(1, engine->cpeSelectCampaign("Coast"));
  EXPECT_EQ(4, engine->cpeGetServiceCount());
  StringBufferClass services(1024);
  // The result is the count of service entries, 4, and not of the strings written, which are 3
  // because the empty one is skipped.
  EXPECT_EQ(4, engine->cpeListServices(&services));
  EXPECT_EQ((std::vector<std::string>{"BLUE", "BLUE", "RED"}), texts(services))
      << "an empty service is left out; one that names no nation shows the first nation";

  const int blue = engine->msnFindNationId("BLUE");
  const int red = engine->msnFindNationId("RED");
  EXPECT_EQ(4, engine->cpeGetUnitCount(blue)) << "counted up to the gap";
  EXPECT_EQ(0, engine->cpeGetUnitCount(red));
  EXPECT_EQ(0, engine->cpeGetUnitCount(99));
  StringBufferClass units(1024);
  // Here the result is a success flag, not a count: three names are listed. The unnamed second
  // unit is left out although cpeGetUnitCount includes it.
  EXPECT_EQ(1, engine->cpeListUnits(blue, &units));
  EXPECT_EQ((std::vector<std::string>{"HavLLv 11", "HavLLv 31", "Ghosts"}), texts(units));
  StringBufferClass none(64);
  EXPECT_EQ(0, engine->cpeListUnits(red, &none)) << "no unit";
  EXPECT_EQ(0, engine->cpeListUnits(99, &none)) << "no nation";
  // Twelve characters hold "HavLLv 11" (nine) but not a second name of nine. The call reports
  // failure, yet the name that did fit stays in the buffer.
  StringBufferClass small(12);
  EXPECT_EQ(0, engine->cpeListUnits(blue, &small)) << "the last name did not fit";
  EXPECT_EQ((std::vector<std::string>{"HavLLv 11"}), texts(small));

  // Unit numbers are those of the sections, from 1. Units 3 and 4 show their AlternateType;
  // Spectre appears just as written in the file, without the longer name the others get. Without a
  // StartDate the year is 0.
  const struct {
    int unit;
    const char* type;
    int year;
  } infos[] = {{1, "Tiira full", 1975}, {3, "Kestrel full", 0}, {4, "Spectre", 0}};
  for (const auto& i : infos) {
    CampaignHeader header{};
    EXPECT_EQ(1, engine->cpeGetUnitInfo(blue, i.unit, &header));
    EXPECT_STREQ(i.type, header.aircraftType) << "unit " << i.unit;
    EXPECT_EQ(i.year, header.dateYear) << "unit " << i.unit;
  }
  CampaignHeader untouched{};
  // The marker text proves that an unknown nation leaves the caller's header alone; a zeroed
  // header could not show that.
  strCopy(untouched.aircraftType, "kept", sizeof untouched.aircraftType);
  EXPECT_EQ(0, engine->cpeGetUnitInfo(99, 1, &untouched));
  EXPECT_STREQ("kept", untouched.aircraftType);

  char path[KESH_MAX_PATH] = "kept";
  engine->cpeGetUnitDescriptionFile(blue, 1, path, sizeof path);
  EXPECT_STREQ("COAST\\Texts\\Eleven.txt", path);
  engine->cpeGetUnitDescriptionFile(blue, 3, path, sizeof path);
  EXPECT_STREQ("", path) << "a file outside the campaign folder";
  EXPECT_TRUE(Logged("[BLUEUnit003] DescFile=..\\..\\Options.ini leaves the campaign folder"));
  // The refused path above emptied the buffer, so the marker is put back before checking that an
  // unknown nation, by contrast, writes nothing.
  strCopy(path, "kept", sizeof path);
  engine->cpeGetUnitDescriptionFile(99, 1, path, sizeof path);
  EXPECT_STREQ("kept", path);
}

// A nation's name is part of the section pattern the units are counted with.
TEST_F(ListTest, ANationNameWithAPercentSignCountsItsOwnSections) {
  // Both percent sequences mean something to printf: %s takes a string argument and %n stores a
  // count through a pointer. The sections are found only if the name is taken literally, which the
  // count of 2 confirms.
  Write("Flight/Nations.ini", "[Nation001]\r\nName=BLUE%s%n\r\nAlignment=FRIENDLY\r\n");
  WriteCampaign("Odd", CampaignFile("Odd", "[BLUE%s%nUnit001]\r\nUnitName=Odd One\r\n[BLUE%s%nUnit002]\r\nUnitName=Two\r\n"),
                "");
  Start();
  engine->cpeBuildCampaignList();
  engine->cpeSelectCampaign("Odd");
  const int nation = engine->msnFindNationId("BLUE%s%n");
  ASSERT_NE(-1, nation);
  EXPECT_EQ(2, engine->cpeGetUnitCount(nation));
  int force = 0, unit = 0;
  EXPECT_EQ(1, engine->_FindUnitIds(nation, "Two", &force, &unit));
}

TEST_F(ListTest, TheSaveNameIsAPlainNameOfAtMost259Characters) {
  Start();
  const std::string longName(300, 'x');
  // Of 300 characters the first 259 are kept, which with the terminator makes 260. A name that is
  // too long is cut, whereas the names with path parts below are refused.
  EXPECT_EQ(std::string(259, 'x'), engine->cpeSetSaveFileName(longName.c_str()));
  EXPECT_STREQ("Spring", engine->cpeSetSaveFileName("Spring"));
  // One case for each way out of a plain name: the parent folder alone, a parent path, a forward
  // slash, a leading backslash and a drive prefix.
  for (const char* bad : {"..", "..\\PilotList", "Saves/Spring", "\\Spring", "C:Spring"}) {
    EXPECT_STREQ("Spring", engine->cpeSetSaveFileName(bad)) << bad << ": the earlier name stays";
    EXPECT_TRUE(Logged(std::string("CampaignSavename ") + bad + " is not a plain file name")) << bad;
  }
  CampaignStatus* status = nullptr;
  // The call fills the caller's pointer and returns the address of that same pointer. No campaign
  // has been selected yet, so the status exists but its texts are empty.
  CampaignStatus** out = engine->cpeGetCampaignStatus(&status);
  EXPECT_EQ(&status, out);
  ASSERT_TRUE(status);
  EXPECT_STREQ("", status->folder);
  EXPECT_STREQ("", status->screenPicture);
  EXPECT_STREQ("", status->movie);
  EXPECT_STREQ("", status->situationText);
}

}  // namespace
