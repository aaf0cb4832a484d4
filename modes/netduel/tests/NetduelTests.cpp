// The dogfight's manager on the sample data (the real Landscape, Entityhub with Jetbody,
// Landunit, Rocketunit and the formations) with the real network layer over the recording
// transport: the host's block from its options, the spawn around the centre, kills and
// losses in the status record, the respawn countdown, and what the other players get.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "CareerFile.h"
#include "FakeTransport.h"
#include "MissionGlobals.h"
#include "DebriefNetduel.h"
#include "NetduelControl.h"
#include "NetworkLayer.h"
#include "PilotRecord.h"
#include "RecordingMessages.h"
#include "SampleWorld.h"
#include "interfaces/aircraft.h"
#include "interfaces/msg.h"

using namespace netlink;
using nettest::FakeTransport;

namespace {


const char kHostOptions[] =
    "[DogfightHost]\r\nMissionMap=Harjuranta\r\nStartTime=14:20:00\r\nMissionYear=1975\r\nWeatherType=2\r\n"
    "Loadout=0\r\nRespawnTime=25\r\nScreenshotsDelay=3\r\nRespawnDistance=4000\r\nMinHeight=1000\r\n"
    "MaxHeight=3000\r\nHeightDeviation=0\r\nContrailAlt=8000.5\r\n";

class NetduelTest : public ::testing::Test, protected SampleWorld {
 protected:
  NetduelTest() : SampleWorld("netduel") {}
  void SetUp() override {
    StartWorld({{"MSG", static_cast<MSGInterface*>(&messages)}});
    if (HasFatalFailure()) return;
    nettest::useFake(layer);
    ASSERT_EQ(1, layer.Initialize(obj, nullptr, &core.clock, peer::PeerSettings()));
    core.interfaces.ifmRegisterInterface("NET", static_cast<NETInterface*>(&layer), nullptr);
    missiontest::writeFile(dir.File("FormationList.ini"),
                           "[ObjectList]\r\nModule000=Echelon.dll\r\nModule001=Marchline.dll\r\n"
                           "Group000=EchelonGroup\r\nGroup001=MarchlineGroup\r\n");
    obj->objLoadObjectList(dir.File("FormationList.ini").c_str());
  }
  void TearDown() override {
    if (started) {
      manager->msnEndMission();
      manager->msnCleanupMission();
      obj->objEndFlight();
      core.interfaces.ifmUnregisterInterface("MSN");
    }
    if (manager) manager->msnExit();
    manager.reset();
    core.interfaces.ifmUnregisterInterface("NET");
    layer.Shutdown();
    StopWorld();
  }

  // The host's session, its options, and the module loaded (its init prepares the mission).
  void HostAndLoad(const std::string& options = kHostOptions) {
    FakeTransport::behaviour.playerData[1] = std::vector<uint8_t>(MP_PLAYER_STATUS_BYTES, 0);
    layer.netSetPlayerName("Ace");
    SessionInfo info{};
    info.sessionName = "Duel";
    ASSERT_EQ(1, layer.netHostGame(&info));
    missiontest::writeFile(dir.File("Options.ini"), options);
    core.options.optLoadOptionIniFile(dir.File("Options.ini").c_str());
    manager = std::make_unique<NetduelControlClass>();
    manager->msnInit();
  }
  // The flight started and begun, the player's aircraft made by the formation.
  void Fly(int rating = 0) {
    AircraftTypeInfo* type = nullptr;
    ASSERT_TRUE(g_Mission.aircraftTypes && g_Mission.aircraftTypes->GetType(0, &type));
    if (rating) type->mission.combatRating = int16_t(rating);
    core.interfaces.ifmRegisterInterface("MSN", static_cast<MSNInterface*>(manager.get()), nullptr);
    obj->objBeginFlight();
    ASSERT_EQ(1, manager->msnStartMission()) << Log();
    started = true;
    manager->msnBeginMission();
    ASSERT_NE(-1, manager->msnGetPlayerObjectId()) << Log();
    obj->objSetPlayerObjectID(manager->msnGetPlayerObjectId());
  }
  MpPlayerStatus Status() {
    MpPlayerStatus s{};
    layer.netGetLocalPlayerData(&s, sizeof s);
    return s;
  }
  std::vector<nettest::SentPacket> Sent(NetMessageType type) {
    std::vector<nettest::SentPacket> out;
    for (const auto& s : FakeTransport::last->sent)
      if (nettest::decode(s).type == type) out.push_back(nettest::decode(s));
    return out;
  }
  MissionEventRecord Event(int kind, int actor, int object, int value) {
    MissionEventRecord e{};
    e.kind = int16_t(kind);
    e.count = 1;
    e.actorId = actor;
    e.objectId = object;
    e.value = value;
    e.further[0] = e.further[1] = e.extra = -1;
    return e;
  }
  std::vector<std::string> Chat() {
    static std::vector<std::string>* out;
    std::vector<std::string> lines;
    out = &lines;
    layer.netReadChatMessages(-1, [](const ChatLineRecord* l) {
      out->push_back(l->text);
      return 1;
    }, 0);
    return lines;
  }
  // Frames of dt until the player has an aircraft again; the frame count, or -1 after `limit`.
  int FramesToRespawn(float dt, int limit) {
    for (int n = 1; n <= limit; ++n) {
      manager->msnUpdate(dt);
      if (manager->msnGetPlayerObjectId() != -1) return n;
    }
    return -1;
  }

  RecordingMessagesClass messages;
  NetworkLayerClass layer;
  std::unique_ptr<NetduelControlClass> manager;
  bool started = false;
};

// ---- the session block ----------------------------------------------------------------------

TEST_F(NetduelTest, TheHostFillsTheBlockFromItsOptionsAndSendsIt) {
  HostAndLoad();
  const DogfightSessionBlock& b = manager->Block();
  EXPECT_STREQ("Harjuranta", b.missionMap);
  EXPECT_EQ(14, b.startTime.m_Hour);
  EXPECT_EQ(20, b.startTime.m_Minute);
  EXPECT_EQ(1975, b.missionYear);
  EXPECT_EQ(2, b.weatherType);
  EXPECT_EQ(25, b.respawnTime);
  EXPECT_EQ(3, b.screenshotsDelay);
  EXPECT_FLOAT_EQ(4000, b.respawnDistance);
  EXPECT_FLOAT_EQ(8000.5f, b.contrailAlt);
  EXPECT_EQ(1, b.ready);
  // The centre is one of the terrain file's start positions.
  EXPECT_TRUE((b.centre[0] == 22500 || b.centre[0] == 25500) && b.centre[1] == 20000) << b.centre[0];

  auto sent = Sent(NetMessageType::SessionData);
  ASSERT_FALSE(sent.empty());
  ASSERT_EQ(sizeof(DogfightSessionBlock), sent.back().data.size());
  EXPECT_EQ(0, std::memcmp(&b, sent.back().data.data(), sizeof b)) << "the block travels as it is";

  MissionDataClass& d = manager->Data();
  EXPECT_EQ(MISSION_MODE_DOGFIGHT, d.m_Header.m_Mode);
  EXPECT_EQ(&b, d.m_ModeData);
  EXPECT_EQ(1975, d.m_Header.m_StartDate.m_Year);
  EXPECT_EQ(1, d.m_Header.m_StartDate.m_Month);
  EXPECT_EQ(1, d.m_Header.m_StartDate.m_Day);
  EXPECT_EQ(1, d.m_WeatherType) << "SCATTERED";
  EXPECT_STREQ("Duel", d.m_Name);
  ASSERT_EQ(1, d.m_Flights.GetCount());
  AircraftMissionClass* f = manager->GetAircraftMission(0);
  EXPECT_EQ(1, f->m_Size);
  EXPECT_EQ(1, f->m_WaypointCount);
  EXPECT_EQ(g_Mission.friendly, f->m_Alignment);
}

TEST_F(NetduelTest, WithoutStartPositionsTheCentreIsATargetArea) {
  // The terrain file without its [StartPosition] section.
  std::string file = dir.File("Terrain/Harjuranta/Harjuranta.INI");
  std::ifstream in(file, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  in.close();
  std::string text = std::regex_replace(all.str(), std::regex("\\[StartPosition\\][^\\[]*"), "");
  ASSERT_EQ(std::string::npos, text.find("Position001"));
  missiontest::writeFile(file, text);
  HostAndLoad();
  const DogfightSessionBlock& b = manager->Block();
  bool isArea = false;
  for (int a = 0; a < manager->msnGetTargetAreaCount(); ++a) {
    PositionClass p{};
    manager->msnGetTargetAreaPosition(a, &p);
    isArea |= float(p.x) == b.centre[0] && float(p.y) == b.centre[1];
  }
  EXPECT_TRUE(isArea) << b.centre[0] << "," << b.centre[1];
}

TEST_F(NetduelTest, RandomWeatherIsDrawnByTheHostAndAnUnknownMapFliesOverTheFirstTerrain) {
  std::string options = std::regex_replace(std::string(kHostOptions), std::regex("WeatherType=2"), "WeatherType=0");
  options = std::regex_replace(options, std::regex("MissionMap=Harjuranta"), "MissionMap=Atlantis");
  HostAndLoad(options);
  const DogfightSessionBlock& b = manager->Block();
  EXPECT_GE(b.weatherType, 1);
  EXPECT_LE(b.weatherType, 5);
  EXPECT_STRCASEEQ(ter->terGetTerrainName(0), b.missionMap);
}

// A client takes the host's block; one of another size is refused, and after the wait the
// client flies with its own options.
TEST_F(NetduelTest, AClientTakesTheHostsBlockAndFliesItsOwnOptionsWhenNoneFits) {
  DogfightSessionBlock host{};
  std::strcpy(host.missionMap, "Harjuranta");
  host.missionYear = 1981;
  host.weatherType = 4;
  host.respawnTime = 12;
  host.respawnDistance = 2500;
  host.minHeight = 500;
  host.maxHeight = 900;
  host.centre[0] = 31000;
  host.centre[1] = 17500;
  host.ready = 1;
  std::vector<uint8_t> whole(reinterpret_cast<uint8_t*>(&host), reinterpret_cast<uint8_t*>(&host) + sizeof host);
  struct Case {
    const char* what;
    size_t bytes;
    bool taken;
  } cases[] = {{"the host's block", sizeof host, true}, {"a block of another size", 300, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (manager) manager->msnExit();
    layer.netLeaveSession();
    capture.lines.clear();
    missiontest::writeFile(dir.File("Options.ini"), kHostOptions);
    core.options.optLoadOptionIniFile(dir.File("Options.ini").c_str());
    FakeTransport::behaviour.answerEnumerations = true;
    SessionInfo info{};
    info.sessionName = "Fake";
    ASSERT_EQ(1, layer.netJoinGame(&info, 1));
    ASSERT_EQ(0, layer.netIsHost());
    // The lobby has the mode's block set before the host's comes; it waits to be read.
    DogfightSessionBlock empty{};
    layer.netSetSessionData(int(sizeof empty), &empty);
    FakeTransport::last->Deliver(1, nettest::packet(NetMessageType::SessionData,
                                                    std::vector<uint8_t>(whole.begin(), whole.begin() + c.bytes)));
    const size_t sentBefore = Sent(NetMessageType::SessionData).size();
    manager = std::make_unique<NetduelControlClass>();
    manager->SetHostWait(5, 1);
    manager->msnInit();
    const DogfightSessionBlock& b = manager->Block();
    EXPECT_EQ(c.taken ? 1981 : 1975, b.missionYear);
    EXPECT_EQ(c.taken ? 12 : 25, b.respawnTime);
    if (c.taken) {
      EXPECT_FLOAT_EQ(31000, b.centre[0]);
      EXPECT_EQ(1981, manager->Data().m_Header.m_StartDate.m_Year);
    } else {
      EXPECT_TRUE(Logged("session data of 300 bytes refused")) << Log();
      EXPECT_TRUE(Logged("no settings came from the host")) << Log();
    }
    EXPECT_EQ(sentBefore, Sent(NetMessageType::SessionData).size()) << "a client sends no block";
  }
}

// ---- the spawn --------------------------------------------------------------------------------

TEST_F(NetduelTest, SpawnAltitudeFollowsTheRatingWithinTheBand) {
  DogfightSessionBlock b{};
  b.minHeight = 1000;
  b.maxHeight = 3000;
  struct Case {
    int rating;
    float deviation, altitude;
  } cases[] = {
      {50, 0, 1000},      // 1000 + 100 - 1000 = 100: the floor
      {0, 0, 1100},       // the 100 m over the floor
      {0, 400, 1500},
      {0, 5000, 3000},    // the ceiling
      {5, 0, 1000},       // 1000 + 100 - 100 = 1000: at the floor
  };
  for (const Case& c : cases)
    EXPECT_FLOAT_EQ(c.altitude, NetduelControlClass::SpawnAltitude(b, c.rating, c.deviation)) << c.rating << " " << c.deviation;
}

TEST_F(NetduelTest, ASpawnIsTheRespawnDistanceFromTheCentreHeadingForIt) {
  HostAndLoad();
  const DogfightSessionBlock& b = manager->Block();
  for (int n = 0; n < 8; ++n) {
    manager->Spawn();
    const MissionAircraftEntry& e = manager->GetAircraftMission(0)->m_Aircraft[0];
    const double dx = b.centre[0] - e.position[0], dy = b.centre[1] - e.position[1];
    EXPECT_NEAR(b.respawnDistance, std::hypot(dx, dy), 0.5);
    // Heading h flies along (sin h, cos h): straight at the centre.
    EXPECT_NEAR(std::sin(e.heading) * b.respawnDistance, dx, 0.5);
    EXPECT_NEAR(std::cos(e.heading) * b.respawnDistance, dy, 0.5);
    EXPECT_GE(e.position[2], b.minHeight);
    EXPECT_LE(e.position[2], b.maxHeight);
    EXPECT_NE(0, e.flags & g_Mission.friendly);
    // Guns only with Loadout 0: nothing but gun pods stays on the stations.
    for (int s = 0; s < MISSION_STATIONS; ++s) {
      WeaponTypeRecord* w = nullptr;
      int weapon = e.GetStation(s).m_WeaponType;
      if (weapon == -1) continue;
      ASSERT_TRUE(static_cast<RocketunitTypeListClass*>(g_Mission.missileTypes)->GetType(weapon, &w));
      EXPECT_EQ(STORE_GUN_POD, w->storeKind) << w->name;
    }
  }
}

// ---- the flight ---------------------------------------------------------------------------------

// The core's start places the flight from its waypoint: the aircraft flies off at the type's
// speed, where and as the spawn put it (it once started standing still in the air).
TEST_F(NetduelTest, TheAircraftStartsAtTheTypesSpeedWhereTheSpawnPutIt) {
  HostAndLoad();
  Fly();
  const MissionAircraftEntry& e = manager->GetAircraftMission(0)->m_Aircraft[0];
  AircraftTypeInfo* type = nullptr;
  ASSERT_TRUE(g_Mission.aircraftTypes->GetType(e.typeIndex, &type));
  ASSERT_GT(type->flightControl.cruiseSpeed, 50.0f);
  const int id = manager->msnGetPlayerObjectId();
  auto* info = msnObjectInterface<ObjectInfoClass>(id, OBJECT_KIND_INFO);
  auto* motion = msnObjectInterface<ObjectMotionClass>(id, OBJECT_KIND_MOTION);
  ASSERT_TRUE(info && motion);
  EXPECT_NEAR(type->flightControl.cruiseSpeed, info->GetSpeed(), 0.5f);
  PositionClass at{};
  motion->GetPosition(&at);
  EXPECT_NEAR(e.position[0], at.x, 1.0);
  EXPECT_NEAR(e.position[1], at.y, 1.0);
  EXPECT_NEAR(e.heading, info->GetHeading(), 0.01f);
}

TEST_F(NetduelTest, ThePlayersAircraftGoesToTheOthersAsAnEnemyByItsTypeName) {
  HostAndLoad();
  Fly();
  const int id = manager->msnGetPlayerObjectId();
  const ReplicatedObject* own = nullptr;
  for (const auto& r : layer.Objects())
    if (r->local && r->localObjectId == id) own = r.get();
  ASSERT_TRUE(own) << "registered with the layer";
  ASSERT_EQ(sizeof(AircraftCreationRecord), own->creation.size());
  AircraftCreationRecord rec;
  std::memcpy(&rec, own->creation.data(), sizeof rec);
  EXPECT_EQ(0, rec.flags & g_Mission.friendly);
  EXPECT_NE(0, rec.flags & g_Mission.enemy);
  EXPECT_NE(0, rec.flags & g_Mission.flags.asleep);
  EXPECT_NE(0, rec.flags & g_Mission.flags.targetable);
  EXPECT_EQ(-1, rec.typeIndex);
  EXPECT_STREQ(g_Mission.aircraftTypes->GetName(0), rec.typeName);
  EXPECT_EQ(nullptr, rec.creatorData);
  EXPECT_EQ(1, layer.netIsPlayerObject(id));
  EXPECT_EQ(MP_STATUS_FLYING, Status().status);
}

// A kill by a type of rating 200 scores an air kill's 100 points x 100 / 200; every kill counts one.
TEST_F(NetduelTest, KillsScoreByTheTypesRatingAndAreSent) {
  HostAndLoad();
  Fly(200);
  EXPECT_FLOAT_EQ(0.5f, manager->GetScoreFactor());
  const int own = manager->msnGetPlayerObjectId();
  const size_t before = Sent(NetMessageType::PlayerData).size();
  MissionEventRecord kill = Event(MISSION_EVENT_DESTROYED, own, 12345, 50);
  EXPECT_NE(-1, manager->msnAddEventLogEntry(&kill)) << "logged";
  kill.value = 7;
  manager->msnAddEventLogEntry(&kill);
  // The event's value is the killer's weapon: every kill is an air kill's 100 points x 0.5.
  MpPlayerStatus s = Status();
  EXPECT_EQ(2, s.kills);
  EXPECT_EQ(50 + 50, s.score);
  EXPECT_EQ(0, s.losses);
  auto sent = Sent(NetMessageType::PlayerData);
  ASSERT_EQ(before + 2, sent.size());
  EXPECT_EQ(100, nettest::wordAt(sent.back().data, 12));
  // Logged with the actor cleared; another's kill is not the mode's.
  const MissionStatusClass& st = manager->Status();
  EXPECT_EQ(0, st.m_Events[st.m_EventCount - 1].actorId);
  MissionEventRecord other = Event(MISSION_EVENT_DESTROYED, 777, 12345, 50);
  EXPECT_EQ(-1, manager->msnAddEventLogEntry(&other));
  MissionEventRecord start = Event(MISSION_EVENT_MISSION_START, own, -1, 0);
  EXPECT_EQ(-1, manager->msnAddEventLogEntry(&start));
  EXPECT_EQ(2, Status().kills);
}

// Shot down by another player's aircraft (his copy here): the chat names him, and so does game
// message 16 to all, as the network references of killer and victim; a loss to no player's
// aircraft sends none.
TEST_F(NetduelTest, ALossToAnotherPlayersAircraftNamesTheKillerToAll) {
  HostAndLoad();
  Fly();
  const int own = manager->msnGetPlayerObjectId();
  const ReplicatedObject* mine = nullptr;
  for (const auto& r : layer.Objects())
    if (r->local && r->localObjectId == own) mine = r.get();
  ASSERT_TRUE(mine);
  // Player 3 in flight, his aircraft (his object 7) made from a record like ours.
  FakeTransport* fake = FakeTransport::last;
  peer::PeerPlayerNotice joined{3};
  fake->Notify(peer::PeerMessageId::CreatePlayer, &joined);
  auto from3 = [&](NetMessageType type, const std::vector<uint8_t>& body) {
    fake->Deliver(3, nettest::packet(type, body));
    layer.PumpMessages();
  };
  from3(NetMessageType::InFlight, nettest::words({1}));
  std::vector<uint8_t> create = nettest::words({7, mine->classId, mine->variant, int32_t(mine->creation.size())});
  create.insert(create.end(), mine->creation.begin(), mine->creation.end());
  from3(NetMessageType::ObjectCreate, create);
  std::vector<uint8_t> large = nettest::words({7, int32_t(mine->large.size())});
  large.insert(large.end(), mine->large.begin(), mine->large.end());
  from3(NetMessageType::ObjectLargeBlock, large);
  from3(NetMessageType::PlayerObject, nettest::words({7}));
  const NetObjectOwner his{3, 7};
  for (int frame = 0; frame < 4 && layer.netGetLocalObjectId(&his) == -1; ++frame) manager->msnUpdate(0.02f);
  const int copy = layer.netGetLocalObjectId(&his);
  ASSERT_NE(-1, copy) << Log();
  ASSERT_EQ(1, layer.netIsPlayerObject(copy));

  auto killedMessages = [&] {
    std::vector<std::vector<uint8_t>> out;
    for (const auto& m : Sent(NetMessageType::GameMessage))
      if (m.data.size() >= 4 && nettest::wordAt(m.data, 0) == MP_MESSAGE_PLAYER_KILLED) out.push_back(m.data);
    return out;
  };
  MissionEventRecord kill = Event(MISSION_EVENT_DESTROYED, copy, own, 0);
  manager->msnAddEventLogEntry(&kill);
  EXPECT_EQ("Ace was shot down by P3!", Chat().back());
  auto told = killedMessages();
  ASSERT_EQ(1u, told.size());
  ASSERT_EQ(4u + MP_MESSAGE_PLAYER_KILLED_BYTES, told[0].size());
  EXPECT_EQ(3, nettest::wordAt(told[0], 4));
  EXPECT_EQ(7, nettest::wordAt(told[0], 8));
  EXPECT_EQ(layer.netGetLocalPlayerId(), nettest::wordAt(told[0], 12));
  EXPECT_EQ(own, nettest::wordAt(told[0], 16));

  ASSERT_NE(-1, FramesToRespawn(0.5f, 100));
  MissionEventRecord crash = Event(MISSION_EVENT_DESTROYED, -1, manager->msnGetPlayerObjectId(), 0);
  manager->msnAddEventLogEntry(&crash);
  EXPECT_EQ("Ace was shot down!", Chat().back());
  EXPECT_EQ(1u, killedMessages().size()) << "no player to tell";
}

// The program that flies the lost aircraft names its killer to all: only the killer's program
// counts the kill, also for an aircraft of his that went down meanwhile (a trade of kills), and
// only when the victim's own program says so.
TEST_F(NetduelTest, AKillNamedByTheVictimsProgramCountsAtTheKillersAlone) {
  HostAndLoad();
  Fly(200);
  NetObjectOwner me{0, -1};
  ASSERT_EQ(1, layer.netGetObjectOwner(manager->msnGetPlayerObjectId(), &me));
  auto killed = [&](uint32_t sender, NetObjectOwner killer, NetObjectOwner victim) {
    FakeTransport::last->Deliver(sender, nettest::packet(NetMessageType::GameMessage,
                                                         nettest::words({MP_MESSAGE_PLAYER_KILLED, killer.ownerId,
                                                                         killer.ownerObjectId, victim.ownerId,
                                                                         victim.ownerObjectId})));
    layer.PumpMessages();
  };
  struct Case {
    const char* what;
    uint32_t sender;
    int32_t killerOwner, victimOwner;
    int kills;  // this program's count after it
  } cases[] = {
      {"another's kill", 7, me.ownerId + 8, 7, 0},
      {"a kill of player 7's aircraft told by player 8", 8, me.ownerId, 7, 0},
      {"this player's kill, told by his victim's program", 7, me.ownerId, 7, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    killed(c.sender, {c.killerOwner, me.ownerObjectId}, {c.victimOwner, 5});
    EXPECT_EQ(c.kills, Status().kills);
  }
  EXPECT_NE(std::string::npos, Log().find("...dogfight: a kill of player 7's aircraft named by player 8; ignored."));
  EXPECT_EQ(0, layer.netGetMessageSender()) << "outside the handler";
  MpPlayerStatus s = Status();
  EXPECT_EQ(50, s.score);
  const MissionStatusClass& st = manager->Status();
  EXPECT_EQ(MISSION_EVENT_DESTROYED, st.m_Events[st.m_EventCount - 1].kind);
  EXPECT_EQ(0, st.m_Events[st.m_EventCount - 1].actorId);
  // Shot down himself before the word came: his kill still counts.
  MissionEventRecord lost = Event(MISSION_EVENT_DESTROYED, -1, manager->msnGetPlayerObjectId(), 0);
  manager->msnAddEventLogEntry(&lost);
  ASSERT_EQ(-1, manager->msnGetPlayerObjectId());
  killed(7, me, {7, 5});
  EXPECT_EQ(2, Status().kills);
}

// RespawnTime 25: the countdown shows 20, then 10 to 1, and 0 in the frame the timer passes
// below zero, when the new aircraft comes; an ejection brings it back after 10 s.
TEST_F(NetduelTest, ALossCountsDownToTheRespawnAndAnEjectionComesBackAfterTenSeconds) {
  HostAndLoad();
  Fly();
  const int first = manager->msnGetPlayerObjectId();
  MissionEventRecord kill = Event(MISSION_EVENT_DESTROYED, 4242, first, 50);
  EXPECT_EQ(-1, manager->msnAddEventLogEntry(&kill)) << "the own loss is not logged";
  EXPECT_EQ(-1, manager->msnGetPlayerObjectId());
  MpPlayerStatus s = Status();
  EXPECT_EQ(MP_STATUS_SHOT_DOWN, s.status);
  EXPECT_EQ(1, s.losses);
  std::vector<std::string> chat = Chat();
  ASSERT_FALSE(chat.empty());
  EXPECT_EQ("Ace was shot down!", chat.back()) << "the killer flies for no player";

  messages.shown.clear();
  // 0.25 s frames: 25 s is 100 frames, the respawn in the 101st.
  EXPECT_EQ(101, FramesToRespawn(0.25f, 200));
  std::vector<std::string> expected;
  for (int n : {20, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}) expected.push_back("Back in the air in " + std::to_string(n) + " seconds");
  EXPECT_EQ(expected, messages.Texts());
  const int second = manager->msnGetPlayerObjectId();
  EXPECT_NE(first, second);
  EXPECT_EQ(second, obj->objGetPlayerObjectID());
  EXPECT_EQ(1, layer.netIsPlayerObject(second));
  EXPECT_EQ(MP_STATUS_FLYING, Status().status);

  // An ejection: no loss counted, back after 10 s.
  MissionEventRecord eject = Event(MISSION_EVENT_LEFT_AIRCRAFT, second, -1, 1);
  manager->msnAddEventLogEntry(&eject);
  EXPECT_EQ(1, Status().losses);
  EXPECT_FLOAT_EQ(10.0f, manager->GetRespawnTimer());
  EXPECT_EQ("Ace has ejected!", Chat().back());
  EXPECT_EQ(41, FramesToRespawn(0.25f, 200));
}

// An aircraft that is gone, or no longer the one flown, is a loss too; the wreck of the last one
// goes with the respawn.
TEST_F(NetduelTest, AnAircraftGoneFromTheWorldIsALossAndItsWreckGoesAtTheRespawn) {
  HostAndLoad();
  Fly();
  const int first = manager->msnGetPlayerObjectId();
  manager->msnUpdate(0.25f);
  EXPECT_EQ(first, manager->GetPreviousAircraft());
  obj->objSetPlayerObjectID(-1);
  manager->msnUpdate(0.25f);
  EXPECT_EQ(-1, manager->msnGetPlayerObjectId());
  EXPECT_EQ(MP_STATUS_SHOT_DOWN, Status().status);
  EXPECT_EQ(first, manager->GetPreviousAircraft()) << "still there: kept to be removed";
  ASSERT_GT(FramesToRespawn(0.25f, 200), 0);
  bool stillReplicated = false;
  for (const auto& r : layer.Objects())
    if (r->valid && r->local && r->localObjectId == first) stillReplicated = true;
  EXPECT_FALSE(stillReplicated) << "the wreck left the other players";
}

// Hits on the own aircraft are not logged; what the own aircraft does is.
TEST_F(NetduelTest, HitsOnTheOwnAircraftAreNotLoggedAndItsOwnActsAre) {
  HostAndLoad();
  Fly();
  const int own = manager->msnGetPlayerObjectId();
  MissionEventRecord hit = Event(MISSION_EVENT_ROUND_HIT, 999, own, 3);
  EXPECT_EQ(-1, manager->msnAddEventLogEntry(&hit));
  MissionEventRecord burst = Event(MISSION_EVENT_GUN_BURST, own, -1, 1);
  EXPECT_NE(-1, manager->msnAddEventLogEntry(&burst)) << "the own burst is logged";
}

// A burst's start and its end go to the replicas as object message 0 with the burst's gun group
// (the 16-bit value at 20), not its weapon; one that came from another peer goes nowhere.
TEST_F(NetduelTest, AnOwnBurstsStartAndEndTellTheReplicasItsGunGroup) {
  HostAndLoad();
  Fly();
  // Another player to send to, and the objects in sync.
  peer::PeerPlayerNotice other{2};
  FakeTransport::last->Notify(peer::PeerMessageId::CreatePlayer, &other);
  for (int n = 0; n < 3; ++n) manager->msnUpdate(0.04f);
  const int own = manager->msnGetPlayerObjectId();
  MissionEventRecord burst = Event(MISSION_EVENT_GUN_BURST, own, -1, 7);
  burst.value16 = 1;
  burst.further[0] = 1;
  const size_t before = Sent(NetMessageType::ObjectMessage).size();
  const int entry = manager->msnAddEventLogEntry(&burst);
  burst.count = 40;
  manager->msnUpdateEventLogEntry(entry, &burst);
  MissionEventRecord remote = burst;
  remote.value16 = 0;
  manager->msnAddEventLogEntry(&remote);
  layer.netUpdate();
  auto sent = Sent(NetMessageType::ObjectMessage);
  ASSERT_EQ(before + 2, sent.size());
  for (size_t i = before; i < sent.size(); ++i) {
    ASSERT_EQ(14u, sent[i].data.size());
    EXPECT_EQ(MP_OBJECT_MESSAGE_GUN_BURST, nettest::wordAt(sent[i].data, 8));
    EXPECT_EQ(1, sent[i].data[12] | sent[i].data[13] << 8) << "the gun group, not the weapon 7";
  }
}

// The career gets each flight's kills, losses, score and time: a refly adds its own share
// though the lobby's table keeps counting.
TEST_F(NetduelTest, EachFlightAddsItsOwnKillsLossesScoreAndTimeToTheCareer) {
  mmg.pilotList = dir.File("PilotData/PilotList.ini");
  missiontest::writeFile(mmg.pilotList, "[CurrentPilot]\r\nPilotID=7\r\n[Pilot001]\r\nPilotID=7\r\nFilename=Ace.plt\r\n");
  ASSERT_EQ(0, writeCareerFileWithPython(KESH_PYTHON, dir.File("PilotData/Ace.plt"), "Aho", 12, 59, 17, 4));
  HostAndLoad();
  Fly(100);
  for (int flight = 1; flight <= 2; ++flight) {
    SCOPED_TRACE(flight);
    if (flight == 2) {
      obj->objEndFlight();
      manager->msnCleanupMission();
      manager->msnPrepareMission(nullptr);
      obj->objBeginFlight();
      ASSERT_EQ(1, manager->msnStartMission());
      manager->msnBeginMission();
      obj->objSetPlayerObjectID(manager->msnGetPlayerObjectId());
    }
    const int own = manager->msnGetPlayerObjectId();
    MissionEventRecord kill = Event(MISSION_EVENT_DESTROYED, own, 5151, 40);
    manager->msnAddEventLogEntry(&kill);
    // 90 s of flight in 0.5 s frames.
    for (int n = 0; n < 180; ++n) manager->msnUpdate(0.5f);
    MissionEventRecord lost = Event(MISSION_EVENT_DESTROYED, 4242, manager->msnGetPlayerObjectId(), 1);
    manager->msnAddEventLogEntry(&lost);
    manager->msnEndMission();
    PilotRecordClass r;
    ASSERT_EQ(1, pltReadRecordHeader(&r));
    EXPECT_EQ(17 + flight, r.m_AirKills);
    EXPECT_EQ(flight, r.m_NotReturned);
    EXPECT_EQ(1500 + 100 * flight, r.m_TotalScore) << "the type's rating 100: an air kill's 100 points";
    EXPECT_EQ(100 * flight, r.m_CareerScore);
    // 12:59:00 and 90 s a flight: 13:00:30, then 13:02:00.
    EXPECT_EQ(13, r.m_Hours);
    EXPECT_EQ(flight == 1 ? 0 : 2, r.m_Minutes);
    EXPECT_EQ(flight == 1 ? 30 : 0, r.m_Seconds);
    EXPECT_STREQ(g_Mission.aircraftTypes->GetName(0), r.m_LastAircraft);
    EXPECT_EQ(flight, Status().kills) << "the lobby's table counts on";
  }
  started = false;
  manager->msnCleanupMission();
  obj->objEndFlight();
  core.interfaces.ifmUnregisterInterface("MSN");
}

}  // namespace

namespace {
// The debrief counts the bursts of the flight just flown: started, ended and the mission over.
TEST_F(NetduelTest, TheDebriefCountsTheFlightsOwnBursts) {
  HostAndLoad();
  Fly();
  const int own = manager->msnGetPlayerObjectId();
  MissionEventRecord burst = Event(MISSION_EVENT_GUN_BURST, own, -1, 0);
  burst.value16 = 1;
  burst.further[0] = 0;
  const int entry = manager->msnAddEventLogEntry(&burst);
  ASSERT_NE(-1, entry);
  burst.count = 119;
  manager->msnUpdateEventLogEntry(entry, &burst);
  manager->msnEndMission();
  started = false;
  DebriefNetduelClass debrief(manager.get());
  debrief.InitMenuCode();
  const DebriefStatsPanel* stats = debrief.GetStatsPanel();
  ASSERT_TRUE(stats);
  ASSERT_EQ(1u, stats->pilots.size());
  ASSERT_EQ(1u, stats->pilots[0].weapons.size()) << Log();
  EXPECT_EQ(120, stats->pilots[0].weapons[0].fired);
  debrief.ExitMenuCode();
  manager->msnCleanupMission();
  obj->objEndFlight();
  core.interfaces.ifmUnregisterInterface("MSN");
}
}  // namespace
