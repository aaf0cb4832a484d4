// Nations with their chains, theater, limited lists and medals; the name, rank and callsign
// list files; formation types.
#include <gtest/gtest.h>

#include "Dir.h"
#include "Formations.h"
#include "IniFile.h"
#include "ListFile.h"
#include "MissionTestSupport.h"
#include "Nations.h"
#include "PilotRecord.h"

namespace {

using missiontest::kEnemy;
using missiontest::kFriendly;
using missiontest::ScriptedRND;

// Takes month, day, year in the order the ini texts write dates, whereas Set wants the year first:
// date(6, 30, 1947) ends in Set(1947, 6, 30).
DateClass date(int month, int day, int year) {
  DateClass d;
  d.Set(year, month, day);
  return d;
}

// ---- list files ------------------------------------------------------------------------------

TEST(ListFile, NamedListsSkipBlankAndCommentLinesAndTakeHeadersWithoutTheirBracket) {
  // Each irregularity here is a case: a line before the first header, a blank line, a ';' line,
  // both kinds of line end, a header without its closing bracket, set 003 left out between 002 and
  // 004, and a last line that ends with the text.
  const std::string text =
      "stray line\r\n[LastNames]\r\nVirtanen\r\n\r\n; a comment\nKorhonen\n[MaleFirstNames\r\nEero\r\n"
      "[CallsignSet001]\nA\n[CallsignSet002]\nB\n[CallsignSet004]\nD";
  ListFileClass list;
  list.Parse(text.data(), text.size());
  EXPECT_EQ(2, list.GetEntryCount("LastNames"));
  EXPECT_STREQ("Virtanen", list.Entry("LastNames", 0));
  EXPECT_STREQ("Korhonen", list.Entry("LastNames", 1));
  EXPECT_EQ(nullptr, list.Entry("LastNames", 2));
  EXPECT_EQ(1, list.GetEntryCount("MaleFirstNames"));
  EXPECT_EQ(0, list.GetEntryCount("NoSuchList"));
  EXPECT_EQ(2, list.CountSets("CallsignSet%03d")) << "the count stops at the first missing number";
  EXPECT_STREQ("D", list.Entry("CallsignSet004", 0)) << "a last line without its end is an entry";
  // The buffer starts with a word of its own so that "left alone" can be told from "emptied".
  // Index 5 lies past the two last names, and GetEntry then writes nothing, so a caller must give
  // the buffer a value first.
  char out[16] = "keep";
  list.GetEntry(5, "LastNames", out, sizeof out);
  EXPECT_STREQ("keep", out);
}

// Fixture that loads a nation list from ini text in the test's own folder. The nations, the
// formations and the fake mmg are members, so g_Mission.mmg and the reference Load returns are
// good only as long as the running test.
class NationTest : public missiontest::MissionTest {
 protected:
  void SetUp() override {
    MissionTest::SetUp();
    mmg.control = dir.Path();
    g_Mission.mmg = &mmg;
  }
  // Writes the text as Nations.ini and loads it by its bare name, which is why the folder is made
  // current around the call. The push and the pop have to stay paired, or what runs later would
  // start in this test's folder.
  NationListClass& Load(const std::string& text) {
    Write("Nations.ini", text);
    dirPush();
    dirChange(dir.Path().c_str());
    nations.Load("Nations.ini", &formations);
    dirPop();
    return nations;
  }
  missiontest::FakeMMG mmg;
  FormationListClass formations;
  NationListClass nations;
};

// Ids follow the section numbers. BLUE (2) names OLDBLUE (1) in AlternateDecal and so becomes its
// successor; RED (3) stands alone. Keys are left out on purpose: OLDBLUE has no PlayerFlyable,
// MedalTextFile or GenderRatio, BLUE no DisplayName or Alignment, so a value found on the wrong
// side shows which way it was passed along the chain.
const char* const kChain = R"(
[NationData]
GenericNationName=ALLIES
[Nation001]
Name=OLDBLUE
DisplayName=Old Blue Air Arm
Alignment=FRIENDLY
ActiveDate=1/1/1940
StartDate=1/1/1935
[Nation002]
Name=BLUE
AlternateDecal=OLDBLUE
ActiveDate=7/1/1947
StartDate=1/1/1939
PlayerFlyable=TRUE
MedalTextFile=BlueMedals.str
PilotTrainingStandard=EXCELLENT
GenderRatio=20
[Nation003]
Name=RED
DisplayName=Red Air Force
Alignment=ENEMY
ActiveDate=1/1/1930
)";

TEST_F(NationTest, AChainEndsItsPredecessorAndMovesIdsByDate) {
  NationListClass& n = Load(kChain);
  ASSERT_EQ(3, n.GetCount());
  NationClass* a = n.GetNation(1);
  NationClass* b = n.GetNation(2);
  // The successor's ActiveDate less one day: 7/1/1947 gives 6/30/1947. OLDBLUE has no end date in
  // its own section.
  EXPECT_EQ(date(6, 30, 1947), a->m_EndDate);
  EXPECT_EQ(2, a->m_Successor);
  EXPECT_EQ(1, b->m_Predecessor);
  // BLUE is not active before July 1947, so the 1945 question goes back to its predecessor. It
  // does not work forward in the same way: id 1 in 1950 stays 1, although OLDBLUE ended in 1947.
  // Code that wants the member in force at a date should therefore start from the later id.
  EXPECT_EQ(1, n.GetNationIDAtDate(2, date(1, 1, 1945)));
  EXPECT_EQ(1, n.GetNationIDAtDate(1, date(1, 1, 1950))) << "the nation itself is tested first";
  EXPECT_EQ(2, n.GetNationIDAtDate(2, date(1, 1, 1950)));
  // The root is the latest member of a chain and the first nation its earliest, so 1 leads to 2
  // and 2 back to 1. A nation without a chain is its own root.
  EXPECT_EQ(2, n.GetRootNationID(1));
  EXPECT_EQ(1, n.GetFirstNationID(2));
  EXPECT_EQ(3, n.GetRootNationID(3));
  EXPECT_EQ(42, n.GetRootNationID(42)) << "an id not found comes back";
  // What the predecessor takes and what the successor does not.
  EXPECT_EQ("", b->m_DisplayName);
  // Values run backwards, from BLUE to OLDBLUE, where OLDBLUE's section gives none: medal text
  // file, flyable flag and gender ratio. Nothing here runs forwards, so BLUE keeps an empty
  // display name and alignment 0.
  EXPECT_EQ("BlueMedals.str", a->m_MedalTextFile);
  EXPECT_EQ(1, a->m_PlayerFlyable);
  // The training standard is the exception: BLUE's EXCELLENT is not handed back, and OLDBLUE stays
  // at 0.
  EXPECT_EQ(0, a->m_PilotTrainingStandard);
  EXPECT_EQ(20, a->m_GenderRatio);
  EXPECT_EQ(kFriendly, a->m_Alignment) << "a predecessor with a side keeps it";
  EXPECT_EQ(0, b->m_Alignment);
  // Here the predecessor's own value gives way, unlike its alignment: OLDBLUE says 1/1/1935, and
  // BLUE's 1/1/1939 replaces it.
  EXPECT_EQ(date(1, 1, 1939), a->m_StartDate) << "the chain's first member starts with its later member";
  // Display names follow the member active at the date.
  EXPECT_STREQ("Old Blue Air Arm", n.GetDisplayNameAtDate(2, date(1, 1, 1945)));
  // For names the chain is followed forwards as well: id 1 in 1950 gives BLUE's name, which is
  // empty, and not OLDBLUE's. An empty string thus means a nation without a display name, a null
  // pointer an id that is not found.
  EXPECT_STREQ("", n.GetDisplayNameAtDate(1, date(1, 1, 1950)));
  EXPECT_EQ(nullptr, n.GetDisplayNameAtDate(9, date(1, 1, 1950)));
  // The same id and date with two answers: in 1945 the chain is active through OLDBLUE, while BLUE
  // by itself begins in 1947.
  EXPECT_EQ(1, n.IsChainActiveAtDate(2, date(1, 1, 1945)));
  EXPECT_EQ(0, n.IsNationActive(2, date(1, 1, 1945)));
  EXPECT_EQ(1, n.IsGenericNationName("allies"));
}

TEST_F(NationTest, NeutralAnswersForIdsAndNamesNotFound) {
  NationListClass& n = Load(kChain);
  char out[32] = "x";
  // Zero, a negative id, the first id past the three nations and one far past. The buffer starts
  // as "x", so the first round shows that the name getter empties it for an unknown id, where the
  // list file's GetEntry leaves it alone.
  for (int id : {0, -1, 4, 1000}) {
    EXPECT_EQ(nullptr, n.GetNation(id)) << id;
    n.GetNationName(id, out, sizeof out);
    EXPECT_STREQ("", out);
    EXPECT_EQ(0, n.IsPlayerFlyable(id));
    EXPECT_EQ(0, n.IsMercenary(id));
    EXPECT_EQ(0, n.IsNationAvailable(id, date(1, 1, 1950)));
  }
  EXPECT_EQ(-1, n.FindNationID("GREEN"));
  // FindNationID reports an unknown name as -1, but FindNation falls back to nation 1 and gives -1
  // just for the empty list below. A caller that must notice an unknown name needs FindNationID.
  // Both searches are by name, and "red" finds RED, so case does not count.
  EXPECT_EQ(1, n.FindNation("GREEN")) << "the first main nation";
  EXPECT_EQ(3, n.FindNationID("red"));
  n.GetLocationName(0, out, sizeof out);
  EXPECT_STREQ("", out);
  NationListClass empty;
  EXPECT_EQ(-1, empty.FindNation("GREEN"));
}

TEST_F(NationTest, ASuccessorWithoutActiveDateSetsNoEndDate) {
  NationListClass& n = Load("[Nation001]\nName=A\n[Nation002]\nName=B\nAlternateDecal=A\n");
  // Without an ActiveDate on B there is no day before it to take, so A's end stays at the far
  // default. The link itself does not depend on the date: B is still A's root.
  EXPECT_EQ(date(12, 31, 9999), n.GetNation(1)->m_EndDate);
  EXPECT_EQ(2, n.GetRootNationID(1));
}

TEST_F(NationTest, ALimitedTheaterListMakesTheWholeChainAvailableOnItsSide) {
  NationListClass& n = Load(kChain);
  // The theater nation is known by its NationID, 7, and not by its section number; as number 1 it
  // would meet OLDBLUE. The limited list names BLUE alone, so whatever OLDBLUE gains from it has
  // come through the chain.
  Write("Theater.ini",
        "[Theater]\nTheaterName=Harjuranta Coast\nLocation001=North\nLocation002=East\n"
        "[Nation001]\nNationID=7\nName=GREEN\nAlignment=NEUTRAL\n"
        "[LimitedNationList]\nFriendlyNation001=BLUE\n");
  IniFileClass ini(Path("Theater.ini").c_str(), 0, 0, 0);
  n.ReadTheater(&ini, nullptr);
  const DateClass d = date(1, 1, 1950);
  EXPECT_EQ(1, n.IsLimited());
  EXPECT_EQ(1, n.IsNationAvailable(1, d));
  EXPECT_EQ(1, n.IsNationAvailable(2, d));
  EXPECT_EQ(kFriendly, n.GetNation(1)->m_Side);
  // BLUE has no alignment of its own, so this side can only come from the FriendlyNation001 entry.
  EXPECT_EQ(kFriendly, n.GetNation(2)->m_Side);
  EXPECT_EQ(0, n.IsNationAvailable(3, d)) << "RED is neither listed nor a theater nation";
  EXPECT_EQ(1, n.IsNationAvailable(7, d)) << "a theater nation is available by itself";
  EXPECT_STREQ("GREEN", n.GetNation(7)->m_Name.c_str());
  char out[32];
  n.GetTheaterName(out, sizeof out);
  EXPECT_STREQ("Harjuranta Coast", out);
  // Locations are asked for from 0 while their keys count from 1, so index 1 is Location002.
  n.GetLocationName(1, out, sizeof out);
  EXPECT_STREQ("East", out);
  // Freeing the theater gives the main nations their own sides back.
  n.FreeTheater();
  EXPECT_EQ(0, n.IsLimited());
  EXPECT_EQ(kFriendly, n.GetNation(1)->m_Side);
  EXPECT_EQ(kEnemy, n.GetNation(3)->m_Side);
  EXPECT_EQ(nullptr, n.GetNation(7));
}

TEST_F(NationTest, MedalsAreAwardedByTheirRulesAndOnlyOnceUnlessMultiple) {
  // A medal's bit follows its section number: Cross 0x1, Star 0x2, Bar 0x4, Wings 0x8. Cross and
  // Star lack CanBeCombined, so one of them at most is given per mission, while Bar and Wings may
  // come along with another medal. Bar alone may be earned again.
  Write("Medals.ini",
        "[Medal001]\nName=Cross\nMissionRating=2\nCitation=For valour\nAwardImage=cross.bmp\n"
        "[Medal002]\nName=Star\nMissionKills=1\n"
        "[Medal003]\nName=Bar\nMissionKills=1\nCanBeCombined=TRUE\nCanBeMultiple=TRUE\n"
        "[Medal004]\nName=Wings\nNumMissions=10\nCanBeCombined=TRUE\n");
  NationListClass& n = Load("[Nation001]\nName=BLUE\nMedals=Medals.ini\nMedalBackground=blue.bmp\n");
  NationClass* blue = n.GetNation(1);
  ASSERT_EQ(4u, blue->m_Medals.size());
  PilotRecordClass record;
  MedalMissionResult mission;
  mission.rating = 2;
  mission.airKills = 1;
  MedalAward award;
  // Rating 2 earns the Cross and one kill both Star and Bar. The Cross comes first and shuts out
  // the Star, the Bar may join it, and the Wings need ten missions: 0x1 and 0x4. Text and citation
  // are those of the first medal given.
  blue->CheckMedalAwards(&award, mission, &record);
  // The Star qualifies too but cannot be combined with the Cross.
  EXPECT_EQ(0x1u | 0x4u, award.awarded);
  EXPECT_EQ("Cross", award.text);
  EXPECT_EQ("For valour", award.citation);
  EXPECT_EQ("blue.bmp", award.background);
  // Held already: the Cross is not given again, the Bar is; nine missions earn the Wings.
  PilotServiceEntry service{};
  // The service entry is matched to the nation by its name, so this has to be BLUE's own.
  strCopy(service.name, "BLUE", sizeof service.name);
  service.missions = 9;
  service.medals = 0x1 | 0x4;
  record.m_Services.push_back(service);
  // The mission just flown counts as the tenth, which earns the Wings. With the Cross already held
  // the Star is no longer shut out, so the result is 0x2, 0x4 and 0x8. The same award object is
  // passed again, and the old 0x1 and "Cross" are gone from it afterwards.
  blue->CheckMedalAwards(&award, mission, &record);
  EXPECT_EQ(0x2u | 0x4u | 0x8u, award.awarded);
  EXPECT_EQ("Star", award.text);
  char name[32];
  // Medals are named by their bit and not by an index: 0x4 is the third section, the Bar.
  blue->GetMedalName(0x4, name, sizeof name);
  EXPECT_STREQ("Bar", name) << "without a text table the medal's own name";
}

TEST_F(NationTest, ListAndMedalFileNamesMustStayInTheirFolder) {
  // The medal file really exists in the subfolder, so the empty medal list below comes from
  // refusing the path and not from a file that could not be found. The log names the key, which
  // tells a modder what to correct.
  Write("sub/Medals.ini", "[Medal001]\nName=Cross\n");
  Write("sub/Names.lst", "[LastNames]\nVirtanen\n");
  NationListClass& n = Load("[Nation001]\nName=BLUE\nMedals=sub/Medals.ini\nPilotNameList=../sub/Names\n");
  NationClass* blue = n.GetNation(1);
  EXPECT_TRUE(blue->m_Medals.empty());
  EXPECT_TRUE(Logged("Medals"));
  char first[32], last[32];
  EXPECT_EQ(-1, blue->GeneratePilotName(0, first, last, sizeof first));
  EXPECT_TRUE(Logged("PilotNameList"));
}

// ---- names, ranks and callsigns ------------------------------------------------------------------

const char* const kNameNations =
    "[Nation001]\nName=BLUE\nPilotNameList=Names\nRankList=Ranks\nCallsignList=Callsigns\n"
    "[Nation002]\nName=SAME\nPilotNameList=Same\n"
    "[Nation003]\nName=ONLY\nPilotNameList=Only\n";

TEST_F(NationTest, PilotNamesNeverRepeatTheFirstNameAsTheLastName) {
  // The nations name their lists without an extension; the files carry it. The last names repeat
  // the first name in another case, AARO against Aaro, to show that the comparison ignores case.
  // Aino is a female first name as well, which does not matter: the last name is held against the
  // pilot's own first name.
  Write("Names.LST", "[MaleFirstNames]\nAaro\n[FemaleFirstNames]\nAino\n[LastNames]\nAARO\nAino\nKoski\n");
  Write("Same.LST", "[MaleFirstNames]\nAaro\n[LastNames]\naaro\nAaro\nLahti\n");
  Write("Only.LST", "[MaleFirstNames]\nAaro\n[LastNames]\nAaro\n");
  NationListClass& n = Load(kNameNations);
  char first[32], last[32];
  {
    // Draws of the first entry every time: the last name is drawn again until it differs.
    ScriptedRND rnd({0.0f, 0.0f, 0.4f});
    ASSERT_EQ(0, n.GetNation(1)->GeneratePilotName(0, first, last, sizeof first));
    EXPECT_STREQ("Aaro", first);
    EXPECT_STREQ("Aino", last);
  }
  {
    // Every draw equal: after the redraws the first entry that differs.
    ScriptedRND rnd({0.0f});
    ASSERT_EQ(0, n.GetNation(2)->GeneratePilotName(0, first, last, sizeof first));
    EXPECT_STREQ("Lahti", last);
    EXPECT_LE(rnd.draws, 10);
  }
  {
    // Nothing differs: the name is kept, and said so.
    ScriptedRND rnd({0.0f});
    ASSERT_EQ(0, n.GetNation(3)->GeneratePilotName(0, first, last, sizeof first));
    EXPECT_STREQ("Aaro", last);
    EXPECT_TRUE(Logged("every last name is the first name"));
  }
}

TEST_F(NationTest, CallsignsAndRanksComeFromTheNationsLists) {
  Write("Callsigns.LST",
        "[DefaultCallsign]\nHaukka\nKotka\n[CallsignSet001]\nIlves\n[CallsignSet002]\nKarhu\nSusi\n"
        "[CallsignSet003]\nAhma\n[TACCCallsign]\nTorni\n");
  Write("Ranks.LST", "[FullName]\nLieutenant\nCaptain\n[ShortName]\nLt\nCapt\n");
  NationListClass& n = Load(kNameNations);
  NationClass* blue = n.GetNation(1);
  char out[32] = "";
  // A draw of 0.99 picks the last entry of whichever list is used: of two entries, 1.98 gives
  // index 1. The getters return that index, so 1 goes with Kotka and Susi, 0 with the single TACC
  // entry, and -1 means that the list is missing.
  ScriptedRND rnd({0.99f});
  EXPECT_EQ(1, blue->GetCallsign(5, out, sizeof out)) << "a set past the three draws from the default list";
  EXPECT_STREQ("Kotka", out);
  EXPECT_EQ(1, blue->GetCallsign(1, out, sizeof out));
  EXPECT_STREQ("Susi", out);
  EXPECT_EQ(3, blue->m_CallsignSets);
  EXPECT_EQ(0, blue->GetTACCCallsign(out, sizeof out));
  EXPECT_EQ(-1, blue->GetFACCallsign(out, sizeof out));
  const struct {
    const char* name;
    int entry, set;
  } cases[] = {{"KOTKA", 1, -1}, {"susi", 1, 1}, {"Ahma", 0, 2}, {"Nobody", 0, -1}, {"", 0, -1}};
  for (const auto& c : cases) {
    // Both outputs start at a value the search cannot give, which proves that they are written
    // even for an unknown name. Set -1 stands for the default list. "Nobody" gives 0 and -1, the
    // same pair as the default list's first entry, so the pair alone does not tell a caller that
    // nothing matched.
    int entry = -5, set = -5;
    blue->FindCallsign(c.name, &entry, &set);
    EXPECT_EQ(c.entry, entry) << c.name;
    EXPECT_EQ(c.set, set) << c.name;
  }
  EXPECT_EQ(0, blue->GetRankShortName(1, out, sizeof out));
  EXPECT_STREQ("Capt", out);
  EXPECT_EQ(-1, n.GetNation(2)->GetRankFullName(0, out, sizeof out)) << "no rank list";
}

// ---- formation types -----------------------------------------------------------------------------

class FormationTypes : public missiontest::MissionTest {};

TEST_F(FormationTypes, LevelsBaseLevelsAndPositionSets) {
  Write("F.ini",
                         "[FormationType001]\nName=Pair\nLevel[01].Name=Pair\nLevel[01].Size=2\n"
                         "Level[01].Formation[01]=PairSet\n"
                         "[FormationType002]\nName=Many\nBaseLevel=7\nLevel[01].Name=A\nLevel[01].Size=2\n"
                         "Level[02].Name=B\nLevel[02].Size=3\nLevel[02].HasCommandObject=TRUE\n"
                         "Level[02].Formation[01]=PairSet\nLevel[03].Name=C\nLevel[04].Name=D\n"
                         "[FormationType003]\nName=Base0\nBaseLevel=0\nLevel[01].Name=A\nLevel[01].Size=2\n"
                         "Level[01].Formation[01]=PairSet\nLevel[02].Name=B\nLevel[02].Size=2\n"
                         "Level[02].Formation[01]=PairSet\n"
                         "[FormationType004]\nName=Empty\n"
                         "[PairSet]\nPosition[01].Offset=0,0,0\nPosition[02].Offset=-20,-20,0\n"
                         "Position[02].Heading=0\nPosition[03].Heading=10\n");
  FormationListClass list;
  {
    // The ini file closes before the checks begin, so the formations must hold their own values
    // and keep nothing that points into it.
    IniFileClass ini(Path("F.ini").c_str(), 0, 0, 0);
    list.Read(&ini);
  }
  ASSERT_EQ(4, list.GetCount());
  const FormationClass* pair = list.Get(0);
  ASSERT_EQ(1u, pair->m_Levels.size());
  ASSERT_EQ(1u, pair->m_Levels[0].m_Sets.size());
  const auto& positions = pair->m_Levels[0].m_Sets[0].m_Positions;
  ASSERT_EQ(2u, positions.size()) << "a heading key alone makes no position";
  EXPECT_FLOAT_EQ(-20.0f, positions[1].offset[0]);
  EXPECT_FLOAT_EQ(-20.0f, positions[1].offset[1]);
  // Four levels are given and three kept, so D is dropped, and the base level of 7 is brought down
  // to the last index, 2.
  const FormationClass* many = list.Get(1);
  EXPECT_EQ(3u, many->m_Levels.size()) << "a fourth level is not kept";
  EXPECT_EQ(2, many->m_BaseLevel) << "BaseLevel 7 with three levels";
  // Sizes from the innermost level out: C holds none, B three and its command object, A two.
  EXPECT_EQ(1, many->GetSize(3));
  // A level's size is its count times the size of the level inside it, plus one for a command
  // object. Past the last level the size is 1. C has no Size, so it gives 0; B gives 3 * 0 + 1 =
  // 1.
  EXPECT_EQ(0, many->GetSize(2));
  EXPECT_EQ(1, many->GetSize(1));
  const FormationClass* base0 = list.Get(2);
  EXPECT_EQ(0, base0->m_BaseLevel);
  EXPECT_EQ(1u, base0->m_Levels[0].m_Sets.size());
  EXPECT_TRUE(base0->m_Levels[1].m_Sets.empty()) << "below the base level no sets are read";
  // Two elements of two give 4. Level B still counts towards the size although its position sets
  // were not read.
  EXPECT_EQ(4, base0->GetSize(0));
  EXPECT_EQ(2, base0->GetSize(1));
  EXPECT_TRUE(list.Get(3)->m_Levels.empty());
  // A type without levels still answers with 1, a single aircraft, and not with 0.
  EXPECT_EQ(1, list.Get(3)->GetSize(0));
  EXPECT_EQ(1, list.FindFormation("many"));
  EXPECT_EQ(-1, list.FindFormation("Column"));
  EXPECT_EQ(-1, list.FindFormation(""));
}

}  // namespace
