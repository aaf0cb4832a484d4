// Rosters of AI pilots, the weighted pick, and the player's career file (.plt) against the
// test's own little-endian writer from the file's offset table.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "ByteOrder.h"
#include "IniFile.h"
#include "MissionTestSupport.h"
#include "Os.h"
#include "PilotFiles.h"
#include "PilotRecord.h"
#include "Roster.h"
#include "interfaces/fmg.h"
#include "interfaces/mmg.h"

namespace {

using missiontest::ScriptedRND;

class RosterTest : public missiontest::MissionTest {};

TEST_F(RosterTest, RandomPilotsTakeTheirRanksFromTheirPlaceInTheRoster) {
  PilotRosterClass roster;
  roster.CreateRandomPilots(nullptr, 16, 0);
  ASSERT_EQ(16, roster.GetCount());
  // Sixteen pilots split into one of rank 4, one of rank 3, two of rank 2, four or five of rank 1,
  // and the remaining eight or seven of rank 0.
  int ranks[5] = {};
  for (int i = 0; i < 16; ++i) {
    PilotClass* p = nullptr;
    roster.GetAt(i, &p);
    ++ranks[p->m_Info.rank];
    EXPECT_EQ(0, p->m_Info.status);
    EXPECT_EQ(-1, p->m_FlightPosition);
  }
  EXPECT_EQ(1, ranks[4]);
  EXPECT_EQ(1, ranks[3]);
  EXPECT_EQ(2, ranks[2]);
  EXPECT_TRUE(ranks[1] == 4 || ranks[1] == 5) << ranks[1];
  EXPECT_EQ(16 - 4 - ranks[1], ranks[0]);
  // Three pilots: the first is rank 2 when the coin gives a quarter of one, else rank 1.
  for (float coin : {0.1f, 0.9f}) {
    // The coin is the second value drawn, so another draw placed ahead of it in CreateRandomPilots
    // would shift this script and change the ranks.
    ScriptedRND rnd({0.0f, coin, 0.5f});
    roster.CreateRandomPilots(nullptr, 3, 0);
    PilotClass* first = nullptr;
    roster.GetAt(0, &first);
    EXPECT_EQ(coin < 0.5f ? 2 : 1, first->m_Info.rank) << coin;
  }
  // Starts as a pointer that is not null and never followed, to prove that GetAt writes null for a
  // position past the end.
  PilotClass* none = reinterpret_cast<PilotClass*>(1);
  roster.GetAt(3, &none);
  EXPECT_EQ(nullptr, none);
}

TEST_F(RosterTest, EmptyRostersAndSortsKeepOrderAndNeverDivideByZero) {
  PilotRosterClass roster;
  roster.GenerateCareers(50, 0, 0);
  EXPECT_EQ(0, roster.GetCount());
  PilotInfo info{};
  // Each pair is rank and air kills, and the index becomes the id. The kills are there to catch a
  // wrong tie-break: ids 1 and 4 share rank 2, and sorting by kills as well would put 4, with two
  // kills, ahead of 1.
  const int values[][2] = {{1, 3}, {2, 1}, {1, 5}, {0, 7}, {2, 2}};
  for (int i = 0; i < 5; ++i) {
    info.rank = static_cast<int16_t>(values[i][0]);
    info.airKills = static_cast<int16_t>(values[i][1]);
    PilotClass p(info);
    p.m_Id = i;
    roster.AddCopy(p);
  }
  roster.SortByRank();
  std::vector<int> ids;
  for (int i = 0; i < 5; ++i) {
    PilotClass* p = nullptr;
    roster.GetAt(i, &p);
    ids.push_back(p->m_Id);
  }
  EXPECT_EQ((std::vector<int>{1, 4, 0, 2, 3}), ids) << "highest rank first, equal ranks in their order";
  roster.GenerateCareers(50, 0, 0);
  roster.RemoveByID(1, 4);
  EXPECT_EQ(4, roster.GetCount());
}

TEST_F(RosterTest, AFlightLargerThanThePilotsAtHandIsCutAndEverySeatTakesOnePilot) {
  PilotRosterClass roster;
  PilotInfo info{};
  // Ids 0 to 2 are at hand with ranks 0, 1 and 2; ids 3 to 5 repeat those ranks but are away, so
  // seating one of them would show by its id.
  for (int i = 0; i < 6; ++i) {
    info.rank = static_cast<int16_t>(i % 3);
    info.status = static_cast<int16_t>(i < 3 ? 0 : 2);  // three are away
    PilotClass p(info);
    p.m_Id = i;
    roster.AddCopy(p);
  }
  AircraftMissionClass flight{};
  flight.m_Size = 8;
  ScriptedRND rnd({0.99f});
  // Three pilots are at hand and the player takes a seat too, so the flight of eight is cut to
  // four. The player's seat, 2, stays null, and code that walks m_Pilots has to expect that.
  roster.AssignFlightPositions(&flight, 2, 2, 4);
  EXPECT_EQ(4, flight.m_Size);
  EXPECT_EQ(nullptr, flight.m_Pilots[2]) << "the player's seat";
  std::vector<int> seated;
  for (int position : {0, 1, 3}) {
    ASSERT_NE(nullptr, flight.m_Pilots[position]) << position;
    auto* p = static_cast<PilotClass*>(flight.m_Pilots[position]);
    EXPECT_EQ(position, p->m_FlightPosition);
    EXPECT_EQ(0, p->m_Info.status);
    seated.push_back(p->m_Id);
  }
  // The order within the flight depends on the draws, so the ids are sorted before the comparison;
  // a pilot seated twice would show as a repeated id.
  std::sort(seated.begin(), seated.end());
  EXPECT_EQ((std::vector<int>{0, 1, 2}), seated);
  PilotClass* lead = static_cast<PilotClass*>(flight.m_Pilots[0]);
  EXPECT_EQ(2, lead->m_Info.rank) << "the best candidate leads a player who does not";
}

TEST_F(RosterTest, TheWeightedPickTakesTheFirstPairWhoseRunningSumExceedsTheDraw) {
  WeightedChoiceClass choice;
  // An empty choice gives -1, so a caller has to test for that before using the value as an index.
  EXPECT_EQ(-1, choice.PickRandom());
  choice.Add(10, 1);
  choice.Add(20, 0);
  choice.Add(30, 3);
  EXPECT_EQ(-1, choice.GetWeight(20)) << "a weight of 0 is never added";
  EXPECT_EQ(4, choice.GetTotal());
  {
    // 2.7 of a total of 4: the running sum is 1 after the first pair, which is not above 2.7, and
    // 4 after the next, so 30 is picked.
    ScriptedRND rnd({2.7f / 4.0f});
    EXPECT_EQ(30, choice.PickRandom());
  }
  {
    // 0.2 of 4 is 0.8, which the first pair's sum of 1 already exceeds.
    ScriptedRND rnd({0.2f});
    EXPECT_EQ(10, choice.PickRandom());
  }
  // Removing a value takes its weight off the total, 4 - 3 = 1; a stale total would let a draw run
  // past the last pair.
  choice.Remove(30);
  EXPECT_EQ(1, choice.GetTotal());
  choice.Clear();
  EXPECT_EQ(-1, choice.PickRandom());
}

// The roster's form in a save file: the count, then each pilot's 224 summary bytes and five
// 32-bit values, as the test writes them itself.
std::vector<uint8_t> rosterBytes(uint32_t count, int pilots) {
  // The count written and the pilots that follow are separate arguments, so a file can claim more
  // than it holds. Two pilots make 4 + 2 * 244 = 492 bytes.
  std::vector<uint8_t> out(4 + size_t(pilots) * (224 + 20));
  putLE32(out.data(), count);
  for (int i = 0; i < pilots; ++i) {
    uint8_t* p = out.data() + 4 + size_t(i) * 244;
    putLE16(p, 2);                 // rank
    putLE16(p + 8, 1500);          // air kills out of range
    // Nine bytes for eight letters: the ending zero is copied as well.
    std::memcpy(p + 96, "Virtanen", 9);
    const uint32_t values[] = {3, 140, 70, 65, uint32_t(100 + i)};
    for (int k = 0; k < 5; ++k) putLE32(p + 224 + 4 * k, values[k]);
  }
  return out;
}

TEST_F(RosterTest, TheRosterFormReadsBackAndAShortOrBadFileChangesNothing) {
  PilotRosterClass roster;
  // Each call builds its own temporary; both last until the end of the statement, so the pointer
  // handed to Decode stays valid while it reads.
  ASSERT_EQ(1, roster.Decode(rosterBytes(2, 2).data(), rosterBytes(2, 2).size(), nullptr));
  ASSERT_EQ(2, roster.GetCount());
  PilotClass* p = nullptr;
  roster.GetAt(1, &p);
  EXPECT_EQ(2, p->m_Info.rank);
  EXPECT_EQ(0, p->m_Info.airKills) << "kills outside 0..1000 read as 0";
  EXPECT_STREQ("Virtanen", p->m_Info.lastName);
  EXPECT_EQ(3, p->GetSkillLevel());
  // The file says 140, and the value read back is 100: it is limited to the top of its range
  // instead of being refused.
  EXPECT_EQ(100, p->GetSkillValue());
  EXPECT_EQ(65, p->GetMoraleB());
  EXPECT_EQ(101, p->m_Id);
  EXPECT_EQ(rosterBytes(2, 2).size(), roster.Encode().size());

  // Through a file: what was saved loads back; a count the file cannot hold is refused.
  const std::string path = dir.File("roster.bin");
  FMGInterface* fmg = g_Shell.fmg;
  int out = fmg->fmgCreateFile(path.c_str());
  ASSERT_GE(out, 0);
  ASSERT_EQ(1, roster.Save(out));
  // Closed before the same path is opened for reading, so that what was written is there to be
  // read.
  fmg->fmgCloseFile(out);
  PilotRosterClass again;
  int in = fmg->fmgOpenFile(path.c_str(), 0);
  ASSERT_EQ(1, again.Load(in));
  fmg->fmgCloseFile(in);
  EXPECT_EQ(roster.Encode(), again.Encode());

  // A count of three over two pilots, a count whose product with 244 does not fit in 32 bits, and
  // a file too short for the count itself. Each has to be refused before the old pilots are given
  // up.
  for (const auto& bytes : {rosterBytes(3, 2), rosterBytes(0x7FFFFFFF, 1), std::vector<uint8_t>{1, 0}}) {
    missiontest::writeFile(path, std::string(bytes.begin(), bytes.end()));
    in = fmg->fmgOpenFile(path.c_str(), 0);
    EXPECT_EQ(0, again.Load(in));
    fmg->fmgCloseFile(in);
    EXPECT_EQ(2, again.GetCount()) << "the roster keeps what it held";
  }
}

// ---- the career file -------------------------------------------------------------------------

// A pilot list lent as the mission manager lends it.
struct Text {
  const char* text;
  int32_t length;  // -1: strlen + 1
};

// Fixture for the career file of the current pilot. PilotID 7 is in section Pilot002 and names the
// file aaro, so the functions under test work on aaro.plt in the test's folder without being given
// a path.
class CareerTest : public missiontest::MissionTest {
 protected:
  void SetUp() override {
    MissionTest::SetUp();
    mmg.pilots = dir.Path();
    mmg.pilotList = dir.File("Pilots.ini");
    // Ids and section numbers differ on purpose, 3 in section 1 and 7 in section 2, so mixing them
    // up shows.
    Write("Pilots.ini", "[CurrentPilot]\nPilotID=7\n[Pilot001]\nPilotID=3\nFilename=other\n"
                        "[Pilot002]\nPilotID=7\nFilename=aaro\nDisplayName=Old\n");
    // The career code finds its folder and pilot list through the interface registered under this
    // name. TearDown takes it out again, because it points at a member of this fixture.
    core.interfaces.ifmRegisterInterface("MMG", static_cast<MMGInterface*>(&mmg), nullptr);
  }
  void TearDown() override {
    mmg.list.reset();
    core.interfaces.ifmUnregisterInterface("MMG");
    MissionTest::TearDown();
  }
  // A version-3 header from the offset table, then the entries as given.
  static std::vector<uint8_t> Header(uint32_t version, uint32_t services, uint32_t awards) {
    // Starts as zeros, so unset fields read as 0 and the shorter texts are ended. The word put at
    // offset 12 belongs to no field the tests read; it is there to show that a save keeps such
    // bytes.
    std::vector<uint8_t> b(544, 0);
    putLE32(b.data(), version);
    putLE16(b.data() + 6, 4);
    putLE32(b.data() + 8, 1234);
    std::memcpy(b.data() + 12, "keep", 4);
    std::memcpy(b.data() + 80, "Kotka", 6);
    std::memcpy(b.data() + 144, "BLUE", 5);
    std::memcpy(b.data() + 208, "Virtanen", 9);
    std::memcpy(b.data() + 272, "Aaro", 5);
    putLE32(b.data() + 336, 5678);
    putLE16(b.data() + 340, 12);
    putLE16(b.data() + 342, 9);
    putLE16(b.data() + 348, 31);
    putLE16(b.data() + 350, 45);
    putLE16(b.data() + 354, 6);
    putLE16(b.data() + 356, 11);
    putLE16(b.data() + 362, 1);
    std::memcpy(b.data() + 364, "Tiira", 6);
    // The pilot record screen's fields: the photo and the two blocks' second attempts.
    std::memcpy(b.data() + 16, "aaro.bmp", 9);
    putLE16(b.data() + 344, 3);
    putLE16(b.data() + 346, 2);
    // The second block repeats the first 92 bytes further on: score 336 and 428, missions 340 and
    // 432, air kills 354 and 446, aircraft 364 and 456. Its 64 bytes of aircraft name end at 520,
    // where the two counts begin.
    putLE32(b.data() + 428, 777);
    putLE16(b.data() + 432, 5);
    putLE16(b.data() + 438, 1);
    putLE16(b.data() + 446, 4);
    putLE16(b.data() + 454, 1);
    std::memcpy(b.data() + 456, "Kestrel", 8);
    putLE32(b.data() + 520, services);
    putLE32(b.data() + 524, awards);
    return b;
  }
  static void Put(std::vector<uint8_t>& b, const Text& t) {
    // A length of -1 writes a sound text with its ending zero; any other length is written as
    // given. {"x", 64} thus gives a length of 64, the letter and 63 zeros, which is how the
    // damaged files are built.
    uint32_t n = t.length < 0 ? uint32_t(std::strlen(t.text) + 1) : uint32_t(t.length);
    uint8_t l[4];
    putLE32(l, n);
    b.insert(b.end(), l, l + 4);
    for (uint32_t i = 0; i < n; ++i) b.push_back(i < std::strlen(t.text) ? uint8_t(t.text[i]) : 0);
  }
  static void Put32(std::vector<uint8_t>& b, uint32_t v) {
    uint8_t l[4];
    putLE32(l, v);
    b.insert(b.end(), l, l + 4);
  }
  static void PutService(std::vector<uint8_t>& b, Text name) {
    Put(b, name);
    Put32(b, 900);                   // score
    // Two 16-bit values in one write: little-endian puts missions in the first two bytes and
    // successes in the next two.
    Put32(b, 12u | (9u << 16));      // missions, successes
    // Just two bytes stand here, so the medals after them are not on a 4-byte boundary. Behind its
    // name a service entry takes 4 + 4 + 2 + 4 = 14 bytes.
    b.push_back(9);
    b.push_back(0);                  // successes again
    Put32(b, 0x5);                   // medals
  }
  static void PutAward(std::vector<uint8_t>& b, Text first) {
    // An award is eleven texts with a length before each. The first, the medal's name, is the one
    // a test may spoil.
    Put(b, first);
    for (const char* t : {"Aaro Virtanen", "Blue Air Arm", "Tiira", "Site, East", "Base, North", "HavK 21",
                          "6/15/1972", "For valour", "cross.bmp", "blue.bmp"})
      Put(b, {t, -1});
  }
  void WriteCareer(const std::vector<uint8_t>& b) { Write("aaro.plt", std::string(b.begin(), b.end())); }
  std::vector<uint8_t> ReadCareer() {
    std::string s = missiontest::readFile(Path("aaro.plt"));
    return std::vector<uint8_t>(s.begin(), s.end());
  }

  missiontest::FakeMMG mmg;
};

TEST_F(CareerTest, AWholeFileLoadsByItsOffsetsAndSavesBackByteForByte) {
  std::vector<uint8_t> file = Header(3, 1, 1);
  // The services come first and then the awards, in the order of the two counts; the file has no
  // other mark to tell them apart.
  PutService(file, {"BLUE", -1});
  PutAward(file, {"Cross", -1});
  WriteCareer(file);
  PilotRecordClass r;
  ASSERT_EQ(1, pltLoadRecord(&r));
  EXPECT_EQ(4, r.m_Rank);
  EXPECT_EQ(1234, r.m_TotalScore);
  EXPECT_STREQ("Kotka", r.m_Callsign);
  EXPECT_STREQ("BLUE", r.m_Service);
  EXPECT_STREQ("Virtanen", r.m_LastName);
  EXPECT_STREQ("Aaro", r.m_FirstName);
  EXPECT_EQ(5678, r.m_CareerScore);
  EXPECT_EQ(12, r.m_Missions);
  EXPECT_EQ(9, r.m_Successes);
  EXPECT_EQ(31, r.m_Hours);
  EXPECT_EQ(6, r.m_AirKills);
  EXPECT_EQ(11, r.m_GroundKills);
  EXPECT_EQ(1, r.m_FriendlyKills);
  EXPECT_STREQ("Tiira", r.m_LastAircraft);
  EXPECT_STREQ("aaro.bmp", r.m_Photo);
  EXPECT_EQ(3, r.m_SecondAttempts);
  EXPECT_EQ(2, r.m_SecondSuccesses);
  EXPECT_EQ(777, r.m_SecondBlock.score);
  EXPECT_EQ(5, r.m_SecondBlock.missions);
  EXPECT_EQ(1, r.m_SecondBlock.secondSuccesses);
  EXPECT_EQ(4, r.m_SecondBlock.airKills);
  EXPECT_EQ(1, r.m_SecondBlock.friendlyKills);
  EXPECT_STREQ("Kestrel", r.m_SecondBlock.aircraft);
  ASSERT_EQ(1u, r.m_Services.size());
  EXPECT_EQ(900, r.m_Services[0].totalScore);
  EXPECT_EQ(9, r.m_Services[0].successes);
  EXPECT_EQ(0x5u, r.m_Services[0].medals);
  ASSERT_EQ(1u, r.m_Awards.size());
  EXPECT_STREQ("For valour", r.m_Awards[0].citation);
  EXPECT_STREQ("blue.bmp", r.m_Awards[0].background);

  PilotInfo info;
  pltGetPilotSummary(&info);
  EXPECT_EQ(4, info.rank);
  EXPECT_EQ(12, info.missions);
  EXPECT_EQ(31, info.hours);
  EXPECT_STREQ("BLUE", info.service);
  EXPECT_STREQ("Aaro", info.firstName);

  // The load kept the bytes it has no field for, and the comparison below would show a single one
  // lost or moved. The save empties the record's entry lists, so a caller that still needs them
  // has to load again.
  ASSERT_EQ(1, pltSaveRecord(&r));
  EXPECT_EQ(file, ReadCareer()) << "the reserved bytes kept, every field where the table puts it";
  EXPECT_TRUE(r.m_Services.empty()) << "the save lets the entries go";
  // A file with this ending left beside the saved one would mean that the save had not finished
  // its work.
  EXPECT_FALSE(std::filesystem::exists(Path("aaro.plt.new")));
}

TEST_F(CareerTest, AnOlderVersionLoadsItsHeaderAndIsSavedAsVersionThree) {
  std::vector<uint8_t> file = Header(2, 1, 0);
  // The entry is there, but entries of a version 2 file are not read: the load succeeds on the
  // header alone. The save then writes 544 bytes with both counts at 0, so the service is not
  // carried over.
  PutService(file, {"BLUE", -1});
  WriteCareer(file);
  PilotRecordClass r;
  EXPECT_EQ(1, pltLoadRecord(&r));
  EXPECT_TRUE(r.m_Services.empty());
  EXPECT_STREQ("Aaro", r.m_FirstName);
  ASSERT_EQ(1, pltSaveRecord(&r));
  std::vector<uint8_t> saved = ReadCareer();
  ASSERT_EQ(544u, saved.size());
  EXPECT_EQ(3u, getLE32(saved.data()));
  EXPECT_EQ(0u, getLE32(saved.data() + 520));
  EXPECT_FALSE(std::filesystem::exists(Path("aaro.plt.BAK"))) << "an older version is no damage";
}

TEST_F(CareerTest, ADamagedFileLoadsWithoutEntriesAndIsBackedUpFirst) {
  std::vector<std::vector<uint8_t>> damaged;
  damaged.push_back(Header(3, 200, 0));                      // a service count past 128
  damaged.push_back(Header(3, 1, 0));
  // The text takes up the whole 64 bytes and leaves no room for the ending zero.
  PutService(damaged.back(), {"0123456789012345678901234567890123456789012345678901234567890123", 64});
  damaged.push_back(Header(3, 0, 1));
  PutAward(damaged.back(), {"", 0});                         // a text of length 0
  damaged.push_back(Header(3, 0, 1));
  PutAward(damaged.back(), {"x", 64});                       // a medal name that fills its field
  // Neither count is matched by any bytes after the header, so the entries have to be held against
  // what is left of the file before they are read or given memory.
  damaged.push_back(Header(3, 5, 16000));                    // counts the bytes cannot hold
  for (size_t i = 0; i < damaged.size(); ++i) {
    // Takes away the backup of the round before, so the size compared below can only be that of
    // this round's file.
    std::filesystem::remove(Path("aaro.plt.BAK"));
    WriteCareer(damaged[i]);
    PilotRecordClass r;
    EXPECT_EQ(0, pltLoadRecord(&r)) << i;
    EXPECT_TRUE(r.m_Services.empty() && r.m_Awards.empty()) << i;
    EXPECT_EQ(damaged[i].size(), missiontest::readFile(Path("aaro.plt.BAK")).size()) << i;
  }
}

// A header that cannot be used is never read into the record: its names would reach the screens
// and the pilot list. The file is kept aside whole as ".bad", the screen is told once, and the
// next save starts a clean file without taking the list's name away.
TEST_F(CareerTest, ADamagedHeaderIsKeptAsideAndThePilotListKeepsItsName) {
  // Builds a sound header and spoils one thing in it, so each case is refused for that one reason.
  auto with = [](std::function<void(std::vector<uint8_t>&)> change) {
    std::vector<uint8_t> b = Header(3, 0, 0);
    change(b);
    return b;
  };
  std::vector<uint8_t> garbage(2000);
  uint32_t seed = 12345;
  // A fixed seed gives the same noise on each run, so a failure can be repeated. The unsigned
  // product wraps, which is defined, and the byte is taken from the middle bits.
  for (uint8_t& c : garbage) c = uint8_t((seed = seed * 1103515245u + 12345u) >> 16);
  putLE32(garbage.data(), 3);  // the version right, the rest noise
  const struct {
    const char* what;
    std::vector<uint8_t> file;
  } cases[] = {
      {"a zero-byte file", {}},
      {"a header cut short", with([](auto& b) { b.resize(300); })},
      {"noise after a right version", garbage},
      {"an unknown version", with([](auto& b) { putLE32(b.data(), 7); })},
      {"a control character in the last name", with([](auto& b) { b[209] = 0x07; })},
      {"a first name without its end", with([](auto& b) { std::memset(b.data() + 272, 'A', 64); })},
      {"the aircraft's name without its end", with([](auto& b) { std::memset(b.data() + 456, 'K', 64); })},
      {"a negative mission count", with([](auto& b) { putLE16(b.data() + 340, 0x8000); })},
      {"sixty minutes", with([](auto& b) { putLE16(b.data() + 350, 60); })},
      {"a rank past the last", with([](auto& b) { putLE16(b.data() + 6, 40); })},
  };
  // The values sit just past a limit or inside a text: 0x8000 read as a signed 16-bit count is
  // -32768, minutes end at 59, and offset 209 is the second letter of the last name.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteCareer(c.file);
    {
      // The loan ends with this block, before the load asks for the list itself. Each round sets
      // the name anew, so a name lost in one case cannot hide in the next.
      PilotListLoan list;
      list.Ini()->SetString("Pilot002", "DisplayName", "Aaro Virtanen");
    }
    PilotRecordClass r;
    EXPECT_EQ(0, pltLoadRecord(&r));
    EXPECT_STREQ("", r.m_LastName);
    EXPECT_STREQ("", r.m_FirstName);
    EXPECT_EQ(0, r.m_Missions);
    // The file is moved and not copied: it is gone from its place and lies byte for byte under
    // ".bad".
    EXPECT_FALSE(std::filesystem::exists(Path("aaro.plt")));
    EXPECT_EQ(std::string(c.file.begin(), c.file.end()), missiontest::readFile(Path("aaro.plt.bad")));
    char refused[260] = "";
    // Asking takes the message away, so the second call finds none and the screen does not repeat
    // itself.
    EXPECT_EQ(1, pltTakeRefusedFile(refused, sizeof refused));
    EXPECT_NE(nullptr, std::strstr(refused, "aaro.plt")) << refused;
    EXPECT_EQ(0, pltTakeRefusedFile(refused, sizeof refused)) << "told once";
    // A mission flown after it: the record is saved clean, the list keeps the pilot's name.
    r.m_Missions = 1;
    ASSERT_EQ(1, pltSaveRecord(&r));
    char shown[256] = "";
    mmg.list->GetString("Pilot002", "DisplayName", "", shown, sizeof shown, 0);
    EXPECT_STREQ("Aaro Virtanen", shown);
    EXPECT_EQ(1, pltLoadRecord(&r)) << "the new file is whole";
    EXPECT_EQ(1, r.m_Missions);
  }
  // The sound header of every other test here passes.
  std::vector<uint8_t> good = Header(3, 0, 0);
  // A null answer means no problem was found; without this check a test for damage that refused
  // everything would pass the cases above.
  EXPECT_EQ(nullptr, pltHeaderProblem(good.data(), good.size()));
}

// A count out of its range reads as 0 alone; the entries of the other count are still read and
// written back by the next save.
TEST_F(CareerTest, ACountOutOfRangeKeepsTheOtherKindsEntries) {
  // 20000 awards is out of range while the one service is sound, and the second file has it the
  // other way round. The entries of the bad kind have no bytes in the file, so the sound ones
  // follow the header directly.
  std::vector<uint8_t> badAwards = Header(3, 1, 20000);
  PutService(badAwards, {"BLUE", -1});
  std::vector<uint8_t> badServices = Header(3, 200, 1);
  PutAward(badServices, {"Cross", -1});
  const struct {
    std::vector<uint8_t> file;
    size_t services, awards;
  } cases[] = {{badAwards, 1, 0}, {badServices, 0, 1}};
  for (const auto& c : cases) {
    WriteCareer(c.file);
    PilotRecordClass r;
    // The return value reports damage even though entries were read. A caller must not take 0 to
    // mean that the record is empty.
    EXPECT_EQ(0, pltLoadRecord(&r)) << "a damaged file";
    EXPECT_EQ(c.file.size(), missiontest::readFile(Path("aaro.plt.BAK")).size()) << "backed up first";
    std::filesystem::remove(Path("aaro.plt.BAK"));
    ASSERT_EQ(c.services, r.m_Services.size());
    ASSERT_EQ(c.awards, r.m_Awards.size());
    // The bad count is written as 0 and the sound entries return, so the file keeps its size and
    // loses just the wrong number.
    ASSERT_EQ(1, pltSaveRecord(&r));
    std::vector<uint8_t> saved = ReadCareer();
    EXPECT_EQ(c.file.size(), saved.size()) << "the entries read are written back";
    EXPECT_EQ(c.services, getLE32(saved.data() + 520));
    EXPECT_EQ(c.awards, getLE32(saved.data() + 524));
  }
}

// A new pilot whose career file cannot be written (a read-only run tree) is not left in the
// list: the screen would show its name over the last pilot's record.
TEST_F(CareerTest, ANewPilotThatCannotBeSavedLeavesTheListAsItWas) {
  // The folder does not exist, so the new pilot's file cannot be created, while the pilot list
  // itself can still be written.
  mmg.pilots = dir.Path() + "/no-such-folder";
  EXPECT_EQ(0, pltAddPilot("Nieminen", "Ilmari", "Ilves", "BLUE", "Ilmari Nieminen"));
  // The current pilot must be put back along with the list: 7 as before, and not the id the new
  // pilot was to have.
  EXPECT_EQ(7, pltGetCurrentPilotID());
  PilotListLoan list;
  EXPECT_EQ(2, list.Ini()->CountSections("Pilot%03d"));
  EXPECT_FALSE(list.Ini()->SectionExists("Pilot003"));
}

TEST_F(CareerTest, ThePilotListNamesTheCurrentPilotAndASaveWithoutOneIsRefused) {
  {
    IniFileClass ini(Path("Pilots.ini").c_str(), 0, 0, 0);
    char section[32];
    // The answer is 1 when the current id is held by a section, whose name is then written out.
    // pltFindPilotSection below gives the section's number: id 3 is found in section 1.
    EXPECT_EQ(1, pltFindCurrentPilotSection(&ini, section, sizeof section));
    EXPECT_STREQ("Pilot002", section);
    EXPECT_EQ(1, pltFindPilotSection(&ini, 3));
    EXPECT_EQ(-1, pltFindPilotSection(&ini, 9));
  }
  EXPECT_EQ(7, pltGetCurrentPilotID());
  // An id no pilot holds is refused, but the old choice does not stay either: the current pilot is
  // -1 afterwards, not 7.
  EXPECT_EQ(0, pltSetCurrentPilotID(9));
  EXPECT_EQ(-1, pltGetCurrentPilotID());
  {
    char section[32];
    // The buffer gets a usable section name even on failure, so the return value has to be
    // checked, or the first pilot would be taken for the current one.
    EXPECT_EQ(0, pltFindCurrentPilotSection(mmg.list.get(), section, sizeof section));
    EXPECT_STREQ("Pilot001", section) << "no pilot holds the id: section 1's name";
  }
  PilotRecordClass r;
  EXPECT_EQ(1, pltSetCurrentPilotID(3));
  // The name would lead out of the pilots' folder. The save refuses it, logs the entry and writes
  // nothing there, so the list file cannot choose where a career file is written.
  mmg.list->SetString("Pilot001", "Filename", "../elsewhere");
  EXPECT_EQ(0, pltSaveRecord(&r));
  EXPECT_TRUE(Logged("Filename=../elsewhere"));
  EXPECT_TRUE(Logged("not saved"));
  EXPECT_FALSE(std::filesystem::exists(dir.File("../elsewhere.plt")));
}

}  // namespace
