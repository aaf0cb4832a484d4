// The campaign save: a campaign saved and loaded again is the same campaign, field by field, and
// saves to the same bytes; Python's struct writes the same bytes from the file's block tables and
// its version 0 and 1 files load; a save that is cut short, does not fit the campaign's forces
// and units, or announces more front line than it holds is refused and the running campaign
// stays; save names stay plain names in the pilot folder and always end in .SAV.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "AirUnit.h"
#include "CampaignForce.h"
#include "CampaignTestSupport.h"
#include "CarrierUnit.h"
#include "GenerationMath.h"
#include "GroundUnit.h"
#include "MissionWords.h"
#include "PilotRecord.h"
#include "common/ByteOrder.h"

namespace {

using campaigntest::CampaignTest;
using campaigntest::DescribeCampaign;
using campaigntest::Graph;
using missiontest::ScriptedRND;

const Graph& kFields = campaigntest::kFieldsGraph;

// The values here reach the edges of the save. 40000 Darts are more than one signed 16-bit stock
// entry can hold (32767), Koskinen has a StartDate to wait for, Sq2 is a mercenary unit with
// funds, and Green and Grey are the paints a version 1 file must fall back to. Description()
// repeats the type names Rynnakko and Tukialus as fixed text, so a change of those here must be
// made there too.
const char* kUnits =
    "[AirUnit001]\r\nUnitName=Sq1\r\nForceID=1\r\nBaseArea=W1\r\nAircraftType=Tiira\r\nMaxAircraft=12\r\nStartAircraft=10\r\n"
    "MaxPilots=14\r\nStartNumber=10\r\nSupply[001].WeaponType=Dart\r\nSupply[001].Quantity=40000\r\n"
    "Supply[002].WeaponType=Pommi250\r\nSupply[002].Quantity=24\r\nKnownAce[01].LastName=Koskinen\r\n"
    "KnownAce[01].AirKills=9\r\nKnownAce[01].StartDate=6/1/1975\r\n"
    "[AirUnit002]\r\nUnitName=Sq2\r\nForceID=1\r\nBaseArea=W1\r\nAircraftType=Tiira\r\nMaxAircraft=12\r\nStartAircraft=8\r\n"
    "MercenaryUnit=TRUE\r\nStartingFunds=12500\r\n"
    "[AirUnit003]\r\nUnitName=Red1\r\nForceID=2\r\nBaseArea=E1\r\nAircraftType=Kestrel\r\nMaxAircraft=16\r\nStartAircraft=14\r\n"
    "KnownAce[01].LastName=Volkov\r\nKnownAce[01].AirKills=12\r\n"
    "[GroundUnit001]\r\nUnitName=G1\r\nForceID=1\r\nBaseArea=W1\r\nLandunitType=Rynnakko\r\nMaxObjects=12\r\nStartObjects=10\r\n"
    "DefaultTexture=Green\r\n"
    "[GroundUnit002]\r\nUnitName=G2\r\nForceID=2\r\nBaseArea=E1\r\nLandunitType=Rynnakko\r\nMaxObjects=12\r\nStartObjects=12\r\n"
    "[CarrierUnit001]\r\nUnitName=C1\r\nForceID=1\r\nBaseArea=Wb\r\nCarrierType=Tukialus\r\nCarrierNumber=1\r\n"
    "DefaultTexture=Grey\r\n";
// The two squadrons StartCampaign() can hand to the player; the names must match kUnits, since the
// player's unit is looked up by name.
const char* kUnitSections =
    "[BLUEUnit001]\r\nUnitName=Sq1\r\nForceID=1\r\nUnitID=1\r\n[BLUEUnit002]\r\nUnitName=Sq2\r\nForceID=1\r\nUnitID=2\r\n";

// Reads in binary mode so that no line end is translated. A file that cannot be opened gives an
// empty vector, so a caller checks the size before it indexes.
std::vector<uint8_t> bytesOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces a file already there. The stream closes when the function returns, so a load that
// follows finds all the bytes.
void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A JSON text, quoted.
std::string q(const char* s) { return std::string("\"") + s + "\""; }

// The fixture of all the save tests. StartCampaign() builds a campaign of known values,
// Description() turns the running campaign into JSON, and WriteWithPython() has the script make a
// save of that JSON, so the engine's own encoder is checked against a second one.
class SaveTest : public CampaignTest {
 protected:
  // The graph campaign, the player flying Sq1 (or the mercenary Sq2), with every value a save
  // keeps moved away from its start.
  void StartCampaign(const char* unit = "Sq1") {
    // The current pilot, id 7, stands in section Pilot002, and Pilot001 has id 3. An id mistaken
    // for a section number would therefore pick the wrong pilot or none.
    mmg.pilotList = dir.File("PilotData/PilotList.ini");
    Write("PilotData/PilotList.ini",
          "[CurrentPilot]\r\nPilotID=7\r\n[Pilot001]\r\nPilotID=3\r\nDisplayName=Other Pilot\r\n"
          "[Pilot002]\r\nPilotID=7\r\nDisplayName=Ace Pilot\r\n");
    ScriptedRND rnd({0.5f});
    Build(kFields, kUnits, kUnitSections);
    // The head is filled by hand and later tests rely on its names: Graph is the campaign a save
    // must belong to, Ace Pilot is what a version 0 file is matched by, and the service and unit
    // are the ones looked up below.
    CampaignHeader& h = engine->Header();
    strCopy(h.pilotName, "Ace Pilot", sizeof h.pilotName);
    strCopy(h.campaignName, "Graph", sizeof h.campaignName);
    strCopy(h.service, "BLUE", sizeof h.service);
    strCopy(h.unitName, unit, sizeof h.unitName);
    h.difficulty = 2;
    h.length = CAMPAIGN_LONG;
    h.aircraftSupplyLevel = CAMPAIGN_SUPPLY_NORMAL;
    h.weaponSupplyLevel = CAMPAIGN_SUPPLY_FULL;
    engine->_FindPlayerUnit(engine->msnFindNationId("BLUE"), unit);
    player = engine->GetPlayerUnit();
    // A fatal assertion leaves only this function, not the test that called it. That is why each
    // test asks HasFatalFailure() right after StartCampaign().
    ASSERT_NE(nullptr, player);
    player->Activate();
    player->SetSupplyLevel(CAMPAIGN_SUPPLY_NORMAL);
    engine->SetMissionCounter(6);
    engine->CampaignTime().Set(14, 25, 10);
    engine->SetTurnFlags(0, 3);
    engine->SetPlayerMissionType(MISSION_CAP);
    // The engine's initiative force and RED's own m_HasInitiative are separate values in the file,
    // so both are set and they agree.
    engine->SetInitiativeForce(1);
    CampaignForceClass& red = *engine->GetForce(1);
    red.m_HasInitiative = 1;
    red.m_GroundOffensive = OFFENSIVE_GROUND;
    red.m_OffensiveUnits[0] = 0;
    red.m_Morale = 81;
    red.m_Supply = 37;
    red.m_MoraleChange = -3;
    red.m_CounterWait = 2;
    red.m_LastWeaponResupply.Set(1975, 4, 20);
    // Indices count from 0 within a force: GroundUnit002, with ForceID=2, is ground unit 0 of
    // force 1. AirUnit003 is likewise that force's air unit 0.
    CampaignGroundUnitClass& g2 = *red.GetGroundUnit(0);
    g2.m_AttackTarget = Area("W1");
    g2.m_AttackConnection = 0;
    g2.m_Strength = 7;
    CampaignAirUnitClass& red1 = *red.GetAirUnit(0);
    red1.m_AirKills = 4;
    red1.m_LastRebase = 1;
    // Only one slot is damaged, and not the first, so slots written in another order would give
    // other bytes.
    red1.Slot(3).damage = 3;
    engine->GetForce(0)->GetCarrierUnit(0)->m_TourState = TOURS_SERVING;
    engine->GetForce(0)->GetCarrierUnit(0)->m_CurrentTour = 1;
    // The three pilots differ in nearly every value, so a swapped or dropped one shows. The last,
    // Pilot2, has rank 2, 12 missions, 2 air kills and experience 42, and is the one who is
    // wounded.
    for (int i = 0; i < 3; ++i) {
      PilotInfo info{};
      snprintf(info.lastName, sizeof info.lastName, "Pilot%d", i);
      strCopy(info.firstName, "Aku", sizeof info.firstName);
      info.rank = static_cast<int16_t>(i);
      info.missions = static_cast<int16_t>(10 + i);
      info.airKills = static_cast<int16_t>(i);
      info.status = static_cast<int16_t>(i == 2 ? PILOT_WOUNDED : PILOT_FIT);
      info.experience = static_cast<int16_t>(40 + i);
      info.fatigue = 12;
      PilotClass p(info);
      p.SetSkillValue(55);
      p.SetMoraleA(66);
      // Description() passes on one morale for each pilot, read from m_MoraleA. With both set to
      // 66 nothing is lost by that.
      p.SetMoraleB(66);
      engine->SquadronRoster().AddCopy(p);
    }
    ListClass& line = engine->World().m_ShownFrontLine;
    line.DeleteAll<Position2Class>();
    // Four points; the bad-save test counts on that number when it finds the count in the file.
    // 12345.678 has no exact binary form, so a line kept in less than double precision would not
    // come back equal.
    for (double y : {-30000.0, 0.0, 12345.678, 50000.0}) listAppendVec2Copy(line, Position2Class{5000.25, y});
    engine->World().m_ShownStartShow = 1;
    engine->World().m_ShownEndShow = 3;
    engine->SetActiveText(CTEXT_AIRFIELD_PAGE, "Base.bmp");
    engine->SetActiveText(CTEXT_KIA_TEXT, "Fallen.txt");
    // Description() dereferences the target snapshot, so one has to be taken before any test
    // describes the campaign.
    engine->_TakeTargetSnapshot();
  }
  std::string SavePath(const std::string& file) { return dir.File("PilotData/" + file); }
  int Load(const char* name) { return engine->cpeLoadCampaign(name); }

  // The running campaign as the file's description for the Python writer.
  std::string Description(int version) {
    // Values are read from the running objects, so the text follows whatever a test changed just
    // before the call. The exceptions are the pilot id 7 and the ground and carrier type names,
    // which are fixed text. The version alters only the first field; what an older file leaves out
    // is up to the writer script.
    std::ostringstream j;
    const CampaignHeader& h = engine->Header();
    const DateClass& d = engine->CampaignDate();
    // A load builds the units anew: the player's unit is looked up, not kept.
    const CampaignAirUnitClass* player = engine->GetPlayerUnit();
    // q() adds quotes and escapes nothing, so names used in these tests must hold no quotation
    // mark or backslash.
    j << "{\"version\": " << version << ", \"head\": {\"pilot\": " << q(h.pilotName) << ", \"campaign\": " << q(h.campaignName)
      << ", \"service\": " << q(h.service) << ", \"unit\": " << q(h.unitName) << ", \"aircraft\": "
      << q(aircraftTypes.GetName(player->GetType())) << ", \"pilotId\": 7, \"difficulty\": " << h.difficulty
      << ", \"length\": " << h.length << ", \"aircraftSupply\": " << h.aircraftSupplyLevel
      << ", \"weaponSupply\": " << h.weaponSupplyLevel << ", \"date\": [" << d.m_Year << ", " << d.m_Month << ", "
      << d.m_Day << "], \"missions\": " << engine->GetMissionCounter() << "},\n";
    const TimeClass& t = engine->CampaignTime();
    j << "\"time\": [" << t.m_Hour << ", " << t.m_Minute << ", " << t.m_Second << ", " << t.m_Days
      << "], \"randomTime\": " << engine->GetRandomTime() << ", \"weather\": " << engine->GetWeatherChoice() << ",\n";
    // Shared by the squadron's roster and by each air unit's aces, which have the same fields in
    // the file. An empty roster gives [].
    auto roster = [&](const PilotRosterClass& r) {
      std::ostringstream o;
      o << "[";
      for (int n = 0; n < r.GetCount(); ++n) {
        PilotClass* p = nullptr;
        r.GetAt(n, &p);
        const PilotInfo& i = p->m_Info;
        o << (n ? ", " : "") << "{\"rank\": " << i.rank << ", \"female\": " << i.female << ", \"hours\": " << i.hours
          << ", \"missions\": " << i.missions << ", \"air\": " << i.airKills
          << ", \"ground\": " << i.groundKills << ", \"status\": " << i.status << ", \"experience\": " << i.experience
          << ", \"fatigue\": " << i.fatigue << ", \"service\": " << q(i.service) << ", \"last\": " << q(i.lastName)
          << ", \"first\": " << q(i.firstName) << ", \"skillLevel\": " << p->m_SkillLevel << ", \"skill\": "
          << p->m_SkillValue << ", \"morale\": " << p->m_MoraleA << ", \"id\": " << p->m_Id << "}";
      }
      return o.str() + "]";
    };
    j << "\"roster\": " << roster(engine->SquadronRoster()) << ",\n\"forces\": [";
    // The fields common to air, ground and carrier units. It returns them without braces so that
    // each kind of unit can add its own fields to the same JSON object.
    auto head = [&](const CampaignUnitClass& u) {
      std::ostringstream o;
      // The location goes out as the area's name, not its index. A unit whose location gives no
      // area gets an empty name.
      const TargetAreaClass* a = engine->World().GetTargetArea(u.m_Location);
      o << "\"active\": " << u.m_Active << ", \"operational\": " << u.m_Operational << ", \"gone\": " << u.m_Gone
        << ", \"destroyed\": " << u.m_Destroyed << ", \"strength\": " << u.m_Strength << ", \"supply\": " << u.m_Supply
        << ", \"morale\": " << u.m_Morale << ", \"experience\": " << u.m_Experience << ", \"intelligence\": "
        << u.m_Intelligence << ", \"mission\": " << u.m_Mission << ", \"reequipped\": " << u.m_Reequipped
        << ", \"location\": " << q(a ? a->m_Name : "");
      return o.str();
    };
    // Gives year, month, day: RED's last weapon resupply becomes [1975, 4, 20].
    auto date = [](const DateClass& x) {
      return "[" + std::to_string(x.m_Year) + ", " + std::to_string(x.m_Month) + ", " + std::to_string(x.m_Day) + "]";
    };
    for (int f = 0; f < engine->GetForceCount(); ++f) {
      const CampaignForceClass& c = *engine->GetForce(f);
      j << (f ? ",\n" : "") << "{\"initiative\": " << c.m_HasInitiative << ", \"offensive\": " << c.m_GroundOffensive
        << ", \"phase\": " << c.m_Phase << ", \"primary\": " << c.m_OffensiveUnits[0] << ", \"morale\": " << c.m_Morale
        << ", \"supply\": " << c.m_Supply << ", \"moraleChange\": " << c.m_MoraleChange << ", \"supplyChange\": "
        << c.m_SupplyChange << ", \"remainder\": " << c.m_NumberingRemainder << ", \"wait\": " << c.m_CounterWait
        << ", \"airDefense\": " << c.m_AirDefenseLevel << ", \"aircraftReplacement\": " << date(c.m_LastAircraftReplacement)
        << ", \"groundReplacement\": " << date(c.m_LastGroundReplacement) << ", \"weaponResupply\": "
        << date(c.m_LastWeaponResupply) << ", \"roles\": [";
      // A role without a type (a negative index) is written as an empty name and keeps its place,
      // so the list always has CAMPAIGN_ROLES entries.
      for (int r = 0; r < CAMPAIGN_ROLES; ++r)
        j << (r ? ", " : "") << q(c.m_RoleTypes[r] >= 0 ? aircraftTypes.GetName(c.m_RoleTypes[r]) : "");
      j << "],\n \"air\": [";
      for (int i = 0; i < c.GetAirUnitCount(); ++i) {
        const CampaignAirUnitClass& a = *c.GetAirUnit(i);
        j << (i ? ",\n" : "") << "{" << head(a) << ", \"type\": " << q(aircraftTypes.GetName(a.m_Type))
          << ", \"player\": " << a.m_Player << ", \"pilots\": " << a.m_Pilots << ", \"supplyLevel\": " << a.m_SupplyLevel
          << ", \"mercenary\": " << a.IsMercenary() << ", \"stocks\": [";
        int n = 0;
        // A stock too large for one entry is split into several of the same weapon: 40000 becomes
        // 32767 and 7233. An empty stock writes no entry. The counter n runs on over all stocks
        // because it decides the commas.
        for (const WeaponStock& s : a.Stocks())
          for (int left = s.quantity; left > 0; left -= 32767)
            j << (n++ ? ", " : "") << "[" << q(weaponTypes.GetName(s.type)) << ", " << std::min(left, 32767) << "]";
        j << "], \"slots\": [";
        for (int k = 0; k < CAMPAIGN_SLOTS; ++k) {
          const AircraftSlot& s = a.GetSlot(k);
          // A slot out of service is written with the unit's type as its number, while typeName
          // still comes from the slot's own type. A type without a name gives an empty text,
          // because q() cannot take a null pointer.
          j << (k ? ", " : "") << "{\"inService\": " << s.inService << ", \"texture\": " << s.textureSet
            << ", \"type\": " << (s.inService ? s.type : a.m_Type) << ", \"number\": " << s.number << ", \"nation\": " << s.nation
            << ", \"squadron\": " << s.squadron << ", \"damage\": " << s.damage << ", \"typeName\": "
            << q(aircraftTypes.GetName(s.type) ? aircraftTypes.GetName(s.type) : "") << "}";
        }
        // The aces use the same roster text as the squadron's pilots. The const_cast only gets at
        // the list through a const unit; roster() takes it by const reference and changes nothing.
        j << "], \"funds\": " << a.GetFunds() << ", \"texture\": " << q(a.m_Texture) << ", \"carrierBased\": "
          << a.m_CarrierBased << ", \"carrierNumber\": " << a.m_CarrierNumber << ", \"airKills\": " << a.m_AirKills
          << ", \"groundKills\": " << a.m_GroundKills << ", \"lastRebase\": " << a.m_LastRebase << ", \"lastUpgrade\": "
          << a.m_LastUpgrade << ", \"nextPilotId\": " << a.m_NextPilotId << ", \"aces\": "
          << roster(const_cast<CampaignAirUnitClass&>(a).Aces()) << "}";
      }
      j << "],\n \"ground\": [";
      for (int i = 0; i < c.GetGroundUnitCount(); ++i) {
        const CampaignGroundUnitClass& g = *c.GetGroundUnit(i);
        // Both ground units in kUnits are of type Rynnakko, so the name is fixed here. The attack
        // target stays an area index, unlike the location.
        j << (i ? ", " : "") << "{" << head(g) << ", \"type\": " << q("Rynnakko") << ", \"attack\": " << g.m_AttackTarget
          << ", \"connection\": " << g.m_AttackConnection << ", \"texture\": " << q(g.m_Texture) << "}";
      }
      j << "],\n \"carriers\": [";
      for (int i = 0; i < c.GetCarrierUnitCount(); ++i) {
        const CampaignCarrierUnitClass& k = *c.GetCarrierUnit(i);
        j << (i ? ", " : "") << "{" << head(k) << ", \"type\": " << q("Tukialus") << ", \"tours\": " << k.m_TourState
          << ", \"tour\": " << k.m_CurrentTour << ", \"texture\": " << q(k.m_Texture) << "}";
      }
      j << "]}";
    }
    j << "],\n\"snapshot\": [[";
    // Areas and targets carry no names here; their position in the two arrays is all that tells
    // them apart, so the order must stay that of the snapshot's lists.
    const TargetSnapshotClass& s = *engine->GetTargetSnapshot();
    for (int a = 0; a < s.m_Areas.GetCount(); ++a) {
      const SnapshotAreaState& x = *s.m_Areas.GetAt(a);
      j << (a ? ", " : "") << "[" << x.active << ", " << x.inPlay << ", " << x.alignment << ", " << x.supplyCounter << ", "
        << x.targetValue << ", " << x.nation << "]";
    }
    j << "], [";
    for (int n = 0; n < s.m_Targets.GetCount(); ++n) {
      const SnapshotTargetState& x = *s.m_Targets.GetAt(n);
      j << (n ? ", " : "") << "[" << x.present << ", " << x.detection << ", " << x.damage << ", " << x.repairProgress
        << ", " << x.lastDamage << "]";
    }
    j << "]],\n\"front\": [";
    ListClass& line = engine->World().m_ShownFrontLine;
    int n = 0;
    char point[96];
    for (int ok = line.First(); ok; ok = line.Next()) {
      const auto* p = static_cast<const Position2Class*>(line.GetCurrent());
      // Seventeen significant digits bring a double back exactly. The stream's default of six
      // would turn 12345.678 into 12345.7 and the byte comparison would fail.
      snprintf(point, sizeof point, "[%.17g, %.17g]", p->x, p->y);
      j << (n++ ? ", " : "") << point;
    }
    j << "], \"shown\": [" << engine->World().m_ShownStartShow << ", " << engine->World().m_ShownEndShow
      << "], \"playerMissionType\": " << engine->GetPlayerMissionType() << ", \"initiative\": "
      << engine->GetInitiativeForce() << ", \"texts\": [";
    // Only the texts from CTEXT_AIRFIELD_PAGE on are passed to the writer, each in its place even
    // when it is empty.
    for (int t = CTEXT_AIRFIELD_PAGE; t < CTEXT_COUNT; ++t) j << (t > CTEXT_AIRFIELD_PAGE ? ", " : "") << q(engine->GetActiveText(t));
    j << "]}\n";
    return j.str();
  }
  // The Python writer's file of the description, in the pilot folder.
  void WriteWithPython(const std::string& description, const std::string& file) {
    // Each call writes description.json anew. std::system waits for the script to end, so the save
    // is on disk when this returns, and a non-zero exit status fails the test with the command
    // shown.
    Write("description.json", description);
    const std::string command = std::string(KESH_PYTHON) + " " + KESH_SAVE_WRITER + " " + dir.File("description.json") + " " +
                                SavePath(file);
    ASSERT_EQ(0, std::system(command.c_str())) << command;
  }

  // Set by StartCampaign() and good only until a load, which builds the units anew. After a load,
  // ask the engine for GetPlayerUnit() again.
  CampaignAirUnitClass* player = nullptr;
};

// The round trip is checked in two ways: the descriptions before and after the load must agree,
// and a second save must give the first one's bytes. Sq1 brings the large stock and the waiting
// ace, Sq2 the mercenary's funds.
TEST_F(SaveTest, ACampaignSavedAndLoadedIsTheSameCampaignAndSavesTheSameBytes) {
  for (const char* unit : {"Sq1", "Sq2"}) {
    StartCampaign(unit);
    if (HasFatalFailure()) return;
    const std::string before = DescribeCampaign(*engine);
    ASSERT_EQ(1, engine->cpeSaveCampaign("Turn6"));
    const std::vector<uint8_t> first = bytesOf(SavePath("Turn6.SAV"));
    // The size is asserted first because the two reads below reach as far as byte 1175.
    ASSERT_LT(1208u, first.size());
    EXPECT_EQ(8, static_cast<int32_t>(getLE32(first.data() + 1168))) << "the version";
    EXPECT_EQ(7, static_cast<int32_t>(getLE32(first.data() + 1172))) << "the current pilot's id";
    ASSERT_EQ(1, Load("Turn6")) << Log();
    EXPECT_EQ("", campaigntest::DescriptionDifference(before, DescribeCampaign(*engine))) << unit;
    EXPECT_STREQ("Turn6", engine->GetSaveFileName());
    // The second save has another name and must still match byte for byte, so a save's own name is
    // not part of its content.
    ASSERT_EQ(1, engine->cpeSaveCampaign("Again"));
    EXPECT_TRUE(first == bytesOf(SavePath("Again.SAV"))) << unit;
    // Stocks beyond the entry's 16 bits and the future ace's wait come through.
    const CampaignAirUnitClass* p = engine->GetPlayerUnit();
    if (std::string(unit) == "Sq1") {
      // The entries of 32767 and 7233 must be added up again into one stock.
      EXPECT_EQ(40000, p->GetWeaponStock(0));
      // The count is a fatal check because the next line dereferences the first ace.
      ASSERT_EQ(1, p->CountAces(0));
      EXPECT_EQ(PILOT_NOT_ARRIVED, engine->GetPlayerUnit()->GetAce(0)->m_Info.status);
    } else {
      EXPECT_FLOAT_EQ(12500.0f, p->GetFunds());
    }
  }
}

// The Python writer, from the file's tables, writes the bytes the engine writes; its version 1
// file leaves the ground and carrier units their definitions' paint, and its version 0 file
// makes the head's pilot current by name.
TEST_F(SaveTest, PythonsFilesFromTheTablesLoadInEveryVersion) {
  StartCampaign();
  if (HasFatalFailure()) return;
  // Neither paint now matches its definition: the ground unit has none and the carrier has
  // Camouflage. After the version 1 load, Green and Grey can then only have come from the
  // definitions.
  engine->GetForce(0)->GetGroundUnit(0)->m_Texture[0] = 0;
  strCopy(engine->GetForce(0)->GetCarrierUnit(0)->m_Texture, "Camouflage", KESH_MAX_PATH);
  ASSERT_EQ(1, engine->cpeSaveCampaign("Ours"));
  WriteWithPython(Description(8), "Python8.SAV");
  const std::vector<uint8_t> ours = bytesOf(SavePath("Ours.SAV")), python = bytesOf(SavePath("Python8.SAV"));
  // Equal sizes make the index valid for both files in the loop, which stops at the first byte
  // that differs and names it.
  ASSERT_EQ(ours.size(), python.size());
  for (size_t i = 0; i < ours.size(); ++i) ASSERT_EQ(ours[i], python[i]) << "byte " << i;

  WriteWithPython(Description(1), "Python1.SAV");
  ASSERT_EQ(1, Load("Python1")) << Log();
  EXPECT_STREQ("Green", engine->GetForce(0)->GetGroundUnit(0)->m_Texture) << "the definition's DefaultTexture";
  EXPECT_STREQ("Grey", engine->GetForce(0)->GetCarrierUnit(0)->m_Texture);
  EXPECT_EQ(7, pltGetCurrentPilotID());

  // Both the running pilot and the file's id are made 3, so a 7 after the load can only come from
  // finding Ace Pilot by name in the pilot list.
  pltSetCurrentPilotID(3);
  std::string old = Description(0);
  const std::string id = "\"pilotId\": 7";
  // The searched text must be spelled exactly as Description() writes it. If it were not found,
  // replace() would throw.
  old.replace(old.find(id), id.size(), "\"pilotId\": 3");
  WriteWithPython(old, "Python0.SAV");
  ASSERT_EQ(1, Load("Python0")) << Log();
  EXPECT_EQ(7, pltGetCurrentPilotID()) << "a version 0 file's id is not read: Ace Pilot by name";
  EXPECT_EQ(10, engine->GetForce(0)->GetGroundUnit(0)->m_Strength);
}

// Every bad save is refused whole, and the running campaign is what it was.
TEST_F(SaveTest, ABadSaveIsRefusedAndTheCampaignStays) {
  StartCampaign();
  if (HasFatalFailure()) return;
  ASSERT_EQ(1, engine->cpeSaveCampaign("Good"));
  const std::vector<uint8_t> good = bytesOf(SavePath("Good.SAV"));
  // RED without its ground unit, written by Python from the tables: the counts do not fit.
  std::string fewer = Description(8);
  // The last match is RED's list, since the forces are written in order; a pilot's "ground" is
  // followed by a number and does not match. RED has one ground unit, so the first closing brace
  // ends it and the next bracket ends the list.
  const size_t ground = fewer.rfind("\"ground\": [{");
  fewer.replace(ground, fewer.find("]", fewer.find("}", ground)) - ground + 1, "\"ground\": []");
  WriteWithPython(fewer, "Fewer.SAV");
  // Five points announced as 2^31 - 1: refused before any is read.
  std::vector<uint8_t> endless = good;
  // Counted back from the end of the file: the blocks that follow the points (13 * 260 and 4 * 4
  // bytes), the four points at two doubles or 16 bytes each, then the 4-byte count itself, 3464
  // bytes in all. The assertion below confirms that the offset lands on the 4. A change to what
  // follows the count needs a change here.
  const size_t count = good.size() - 13 * 260 - 4 * 4 - 4 * 16 - 4;
  ASSERT_EQ(4u, getLE32(endless.data() + count));
  // The largest signed 32-bit count. At 16 bytes a point it announces about 32 GiB, far more than
  // the file holds.
  putLE32(endless.data() + count, 0x7FFFFFFF);
  writeBytes(SavePath("Endless.SAV"), endless);
  std::vector<uint8_t> elsewhere = good;
  // Eight bytes are the seven letters and the closing zero, which ends the name before anything
  // left of the old one.
  std::memcpy(elsewhere.data() + 260, "Nowhere", 8);
  writeBytes(SavePath("Elsewhere.SAV"), elsewhere);
  // The cuts fall early in the head, at byte 1208, in the middle and one byte before the end. The
  // last one loses only the final byte, so a check of the larger blocks alone would not be enough.
  for (size_t cut : {size_t(100), size_t(1208), good.size() / 2, good.size() - 1}) {
    writeBytes(SavePath("Cut" + std::to_string(cut) + ".SAV"), std::vector<uint8_t>(good.begin(), good.begin() + cut));
  }
  std::vector<uint8_t> longer = good;
  longer.push_back(0);
  writeBytes(SavePath("Longer.SAV"), longer);

  // Described once, before the first load, and compared after each. The first name reported is
  // therefore the load that changed something.
  const std::string before = DescribeCampaign(*engine);
  // No file is ever written for Missing, so an absent save is tried as well. The cut sizes below
  // must stay the same as those used to write the files.
  std::vector<std::string> names = {"Fewer", "Endless", "Elsewhere", "Longer", "Missing"};
  for (size_t cut : {size_t(100), size_t(1208), good.size() / 2, good.size() - 1}) names.push_back("Cut" + std::to_string(cut));
  for (const std::string& name : names) {
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(0, Load(name.c_str())) << name;
    // The limit is generous; it is there to catch a load that works through the announced count of
    // Endless instead of refusing it.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30)) << name;
    EXPECT_EQ("", campaigntest::DescriptionDifference(before, DescribeCampaign(*engine))) << name;
  }
  EXPECT_TRUE(Logged("Fewer is cut short, or its forces and units are not those of Graph")) << Log();
  EXPECT_TRUE(Logged("Elsewhere is a save of Nowhere")) << Log();
  EXPECT_TRUE(Logged("Longer holds 1 bytes more")) << Log();
  // After all the refusals a proper load must still work, so none of them may leave the engine in
  // a state that blocks it.
  EXPECT_EQ(1, Load("Good")) << "the good save still loads";
}

// A save name is a file of the pilot folder and always a save: another file is never written.
TEST_F(SaveTest, SaveNamesArePlainAndEndInSav) {
  StartCampaign();
  if (HasFatalFailure()) return;
  Write("PilotData/Notes.ini", "[Keep]\r\n");
  // The ending is added unless the name already has it in upper or lower case: autumn.sav stays as
  // it is, while Notes.ini becomes Notes.ini.SAV. Names that are empty or lead out of the folder
  // give 0.
  const struct {
    const char* name;
    const char* file;  // null: refused
  } cases[] = {{"Spring", "Spring.SAV"}, {"autumn.sav", "autumn.sav"}, {"Notes.ini", "Notes.ini.SAV"},
               {"..", nullptr},          {"../Outside", nullptr},     {"", nullptr}};
  for (const auto& c : cases) {
    EXPECT_EQ(c.file ? 1 : 0, engine->cpeSaveCampaign(c.name)) << c.name;
    if (c.file) {
      EXPECT_TRUE(std::filesystem::exists(SavePath(c.file))) << c.name;
      CampaignHeader h{};
      // A known filler, so that reading Graph afterwards proves the head was filled in by the
      // call. It is read with the name the save was given, so both calls must turn a name into the
      // same file.
      strCopy(h.campaignName, "untouched", sizeof h.campaignName);
      EXPECT_EQ(1, engine->cpeReadSaveHeader(c.name, &h));
      EXPECT_STREQ("Graph", h.campaignName);
    }
  }
  EXPECT_EQ("[Keep]\r\n", missiontest::readFile(SavePath("Notes.ini"))) << "another file stays as it was";
  // This is where ../Outside would have landed, one level above the pilot folder.
  EXPECT_FALSE(std::filesystem::exists(dir.File("Outside.SAV")));
  EXPECT_FALSE(std::filesystem::exists(dir.File("PilotData/.new")));
  CampaignHeader h{};
  strCopy(h.campaignName, "untouched", sizeof h.campaignName);
  EXPECT_EQ(0, engine->cpeReadSaveHeader("Missing", &h));
  EXPECT_STREQ("untouched", h.campaignName) << "a missing file leaves the caller's head";
}

}  // namespace

// A turn thrown away (the debrief's fly-again) leaves the campaign as it was before the mission
// was evaluated: forces, units, carriers, pilots, the date and the front line.
TEST_F(SaveTest, ATurnStateTakenBeforeAnEvaluationPutsTheCampaignBack) {
  for (const char* unit : {"Sq1", "Sq2"}) {
    StartCampaign(unit);
    if (HasFatalFailure()) return;
    const std::string before = DescribeCampaign(*engine);
    // Taken at the same moment as the turn state, and used only to show at the end that a save
    // made after the restore has the same bytes.
    const std::vector<uint8_t> save = engine->EncodeSave();
    const std::vector<uint8_t> state = engine->EncodeTurnState();
    // The carrier pointer of every air unit, gathered force by force. The check after the restore
    // walks in the same order and compares the pointers themselves: the squadrons must be tied to
    // the very same carrier objects, not to equal new ones.
    std::vector<CampaignCarrierUnitClass*> carriers;
    for (int f = 0; f < engine->GetForceCount(); ++f)
      for (int u = 0; u < engine->GetForceAirUnitCount(f); ++u)
        carriers.push_back(engine->GetForceAirUnit(f, u)->GetCarrier());
    // What an evaluation changes.
    CampaignForceClass& red = *engine->GetForce(1);
    // StartCampaign() left RED's morale at 81 and its ground unit's strength at 7, so each value
    // set here is a real change.
    red.m_Morale = 12;
    red.GetGroundUnit(0)->m_Strength = 1;
    red.GetGroundUnit(0)->m_Location = Area("W1");
    engine->GetPlayerUnit()->m_Strength = 3;
    engine->GetPlayerUnit()->m_AirKills += 5;
    engine->GetPlayerUnit()->SetFunds(1.0f);
    engine->SetMissionCounter(7);
    DateClass late;
    late.Set(1975, 12, 31);
    engine->SetCampaignDate(late);
    // A pilot with all fields zero is enough: the roster grows from three to four, and the restore
    // has to take the extra one out again.
    PilotClass recruit{PilotInfo{}};
    engine->SquadronRoster().AddCopy(recruit);
    engine->FrontLine().DeleteAll<Position2Class>();
    // Makes sure the changes show in the description; otherwise the comparison after the restore
    // would pass without proving anything.
    ASSERT_NE(before, DescribeCampaign(*engine));

    ASSERT_EQ(1, engine->RestoreTurnState(state)) << unit;
    EXPECT_EQ("", campaigntest::DescriptionDifference(before, DescribeCampaign(*engine))) << unit;
    EXPECT_TRUE(save == engine->EncodeSave()) << unit << ": the save would differ";
    size_t n = 0;
    for (int f = 0; f < engine->GetForceCount(); ++f)
      for (int u = 0; u < engine->GetForceAirUnitCount(f); ++u)
        EXPECT_EQ(carriers[n++], engine->GetForceAirUnit(f, u)->GetCarrier()) << "squadron " << f << "/" << u;
    // Bytes of another shape change nothing.
    engine->GetPlayerUnit()->m_Strength = 2;
    const std::string changed = DescribeCampaign(*engine);
    std::vector<uint8_t> cut(state.begin(), state.begin() + static_cast<long>(state.size() / 2));
    EXPECT_EQ(0, engine->RestoreTurnState(cut));
    EXPECT_EQ("", campaigntest::DescriptionDifference(changed, DescribeCampaign(*engine))) << unit;
  }
}
