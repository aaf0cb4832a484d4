// The cooperative mode on the sample world with the real network layer on the recording
// transport: the flights' plans, who creates which seat, the host's build and the block it
// publishes, a client's build from that block (the same mission, line for line), the blocks
// refused, and the game messages and the loss of the player's aircraft.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "FakeTransport.h"
#include "MissionWords.h"
#include "NetsortieControl.h"
#include "interfaces/multiplayer.h"
#include "NetworkLayer.h"
#include "SampleWorld.h"
#include "Text.h"

using nettest::FakeTransport;

namespace {

class TestNetsortie : public NetsortieControlClass {
 public:
  void SetPlayerObject(int id) { m_PlayerObjectId = id; }
  AircraftMissionClass* Flight(int i) { return GetAircraftMission(i); }
};

TEST(NetsortiePlans, EachMissionTypeGivesTheFourFlightsTheirRolesAndTargets) {
  struct Row {
    int m;
    CoopFlightPlan want[COOP_FLIGHTS];
  };
  const Row rows[] = {
      {MISSION_SWEEP, {{MISSION_SWEEP, 2}, {MISSION_SWEEP, 3}, {MISSION_CAP, 0}, {MISSION_CAP, 1}}},
      {MISSION_CAP, {{MISSION_CAP, 2}, {MISSION_CAP, 3}, {MISSION_SWEEP, 0}, {MISSION_SWEEP, 1}}},
      {MISSION_INTERCEPT, {{MISSION_INTERCEPT, 2}, {MISSION_INTERCEPT, 2}, {MISSION_STRIKE, -1}, {MISSION_ESCORT, 2}}},
      // Flight 2 strikes, flight 1 escorts it, both enemy flights go for flight 1.
      {MISSION_ESCORT, {{MISSION_ESCORT, 1}, {MISSION_STRIKE, -1}, {MISSION_INTERCEPT, 0}, {MISSION_INTERCEPT, 0}}},
      {MISSION_STRIKE, {{MISSION_STRIKE, -1}, {MISSION_ESCORT, 0}, {MISSION_INTERCEPT, 0}, {MISSION_INTERCEPT, 0}}},
      {MISSION_RECON, {{MISSION_RECON, -1}, {MISSION_ESCORT, 0}, {MISSION_CAP, 0}, {MISSION_CAP, 1}}},
      {MISSION_ARMED_RECON, {{MISSION_ARMED_RECON, -1}, {MISSION_ESCORT, 0}, {MISSION_CAP, 0}, {MISSION_CAP, 1}}},
      {MISSION_BALLOON_BUSTING,
       {{MISSION_BALLOON_BUSTING, -1}, {MISSION_SWEEP, 3}, {MISSION_BALLOON_DEFENSE, -1}, {MISSION_CAP, 1}}},
      {MISSION_BALLOON_DEFENSE,
       {{MISSION_BALLOON_DEFENSE, -1}, {MISSION_CAP, 3}, {MISSION_BALLOON_BUSTING, -1}, {MISSION_SWEEP, 1}}},
      {MISSION_SEAD, {{MISSION_SEAD, -1}, {MISSION_SWEEP, 3}, {MISSION_SWEEP, 0}, {MISSION_SWEEP, 1}}},
  };
  for (const Row& r : rows) {
    CoopFlightPlan got[COOP_FLIGHTS];
    NetsortieControlClass::PlanFlights(r.m, got);
    for (int i = 0; i < COOP_FLIGHTS; ++i) {
      EXPECT_EQ(r.want[i].missionType, got[i].missionType) << "m " << r.m << " flight " << i + 1;
      EXPECT_EQ(r.want[i].targetFlight, got[i].targetFlight) << "m " << r.m << " flight " << i + 1;
    }
  }
}

// Every aircraft of every flight is made by exactly one peer: its player's, the peer of the
// player who leads its element, or the host for a flight no player leads.
TEST(NetsortieSeats, EveryAircraftIsCreatedByExactlyOnePeer) {
  struct Layout {
    const char* what;
    std::vector<std::pair<int, int>> seats;  // slot, player id; the host is player 1
  };
  const Layout layouts[] = {
      {"the host alone in slot 0", {{0, 1}}},
      {"a player in slot 2 under another player in slot 0", {{0, 1}, {2, 2}}},
      {"a player in slot 2 under an AI lead", {{6, 2}}},
      {"four players in four flights' leads", {{0, 1}, {4, 2}, {8, 3}, {12, 4}}},
      {"a client leads, the host flies an AI flight's wing", {{0, 2}, {13, 1}}},
      {"a full flight of players", {{0, 1}, {1, 2}, {2, 3}, {3, 4}}},
      {"a player in position 3 only", {{3, 2}}},
  };
  for (const Layout& l : layouts) {
    int32_t slots[COOP_SLOTS] = {};
    std::set<int> peers = {1};
    for (auto [slot, id] : l.seats) slots[slot] = id, peers.insert(id);
    for (int f = 0; f < COOP_FLIGHTS; ++f)
      for (int p = 0; p < COOP_FLIGHT_SIZE; ++p) {
        std::vector<int> makers;
        for (int id : peers)
          if (NetsortieControlClass::CreatesAircraft(slots, id, id == 1, f, p)) makers.push_back(id);
        ASSERT_EQ(1u, makers.size()) << l.what << ": flight " << f << " position " << p;
        if (slots[f * 4 + p]) {
          EXPECT_EQ(slots[f * 4 + p], makers[0]) << l.what << ": a player makes his own";
        }
      }
  }
  int32_t slots[COOP_SLOTS] = {1};
  EXPECT_EQ(0, NetsortieControlClass::CreatesAircraft(slots, 1, 1, 0, 4)) << "a slot out of the flight";
  EXPECT_EQ(0, NetsortieControlClass::CreatesAircraft(slots, 1, 1, 4, 0)) << "a fifth flight";
}

class NetsortieTest : public ::testing::Test, protected SampleWorld {
 protected:
  NetsortieTest() : SampleWorld("netsortie") {}
  void SetUp() override {
    StartWorld();
    if (HasFatalFailure()) return;
    missiontest::writeFile(dir.File("Options.ini"),
                           "[CoopMission]\r\nMissionMap=Harjuranta\r\nMissionYear=1972\r\nService1=BLUE\r\n"
                           "Service2=RED\r\nAircraftType1=Tiira\r\nAircraftType2=Tiira\r\nAircraftType3=Kestrel\r\n"
                           "AircraftType4=Kestrel\r\nMission1=SWEEP\r\n");
    core.options.optLoadOptionIniFile(dir.File("Options.ini").c_str());
  }
  void TearDown() override {
    Leave();
    StopWorld();
  }
  // A layer as host (player 1) or client (player 2) and a manager on it.
  void Enter(bool host) {
    layer = std::make_unique<netlink::NetworkLayerClass>();
    nettest::useFake(*layer);
    FakeTransport::behaviour.answerEnumerations = true;
    ASSERT_EQ(1, layer->Initialize(obj, nullptr, &core.clock, peer::PeerSettings()));
    SessionInfo info{};
    info.sessionName = "Fake";
    if (host) {
      ASSERT_EQ(1, layer->netHostGame(&info));
    } else {
      ASSERT_EQ(1, layer->netJoinGame(&info, 1));
    }
    fake = FakeTransport::last;
    layer->netSetPlayerName("Aino");
    const uint8_t status[20] = {};
    layer->netSetLocalPlayerData(sizeof status, status);
    core.interfaces.ifmRegisterInterface("NET", static_cast<NETInterface*>(layer.get()), nullptr);
    manager = std::make_unique<TestNetsortie>();
    manager->msnInit();
    manager->SetWaits(3, 1);
  }
  void Leave() {
    if (manager) manager->msnExit();
    manager.reset();
    if (layer) {
      core.interfaces.ifmUnregisterInterface("NET");
      layer->Shutdown();
    }
    layer.reset();
  }
  void Prepare(int step, unsigned seed) {
    ModeParameterBlock b{};
    b.m_Step = step;
    setenv("KESH_RANDOM_SEED", std::to_string(seed).c_str(), 1);
    manager->msnPrepareMission(&b);
    unsetenv("KESH_RANDOM_SEED");
  }
  std::vector<std::string> FlightLines() const {
    std::vector<std::string> out;
    for (const std::string& l : capture.lines)
      if (l.find("...co-op flight") != std::string::npos) out.push_back(l);
    return out;
  }
  // The chat lines since the last call, oldest first.
  std::vector<std::string> Chat() {
    static std::vector<std::string> lines;
    lines.clear();
    layer->netReadChatMessages(-1, [](const ChatLineRecord* l) {
      lines.emplace_back(l->text);
      return 1;
    }, 1);
    return lines;
  }
  std::vector<nettest::SentPacket> Sent(netlink::NetMessageType type) const {
    std::vector<nettest::SentPacket> out;
    for (const auto& s : fake->sent)
      if (nettest::decode(s).type == type) out.push_back(nettest::decode(s));
    return out;
  }
  void DeliverBlock(const CoopSessionBlock& b, size_t length = sizeof(CoopSessionBlock)) {
    std::vector<uint8_t> bytes(length, 0);
    std::memcpy(bytes.data(), &b, std::min(length, sizeof b));
    fake->Deliver(1, nettest::packet(netlink::NetMessageType::SessionData, bytes));
  }
  // The host's mission with players 1 and 2 leading flights 1 and 2.
  CoopSessionBlock HostBuild(unsigned seed) {
    Enter(true);
    Prepare(COOP_PREPARE_SET_UP, seed);
    manager->Block().slots[0] = 1;
    manager->Block().slots[4] = 2;
    Prepare(COOP_PREPARE_START, seed);
    return manager->Block();
  }

  std::unique_ptr<netlink::NetworkLayerClass> layer;
  FakeTransport* fake = nullptr;
  std::unique_ptr<TestNetsortie> manager;
};

TEST_F(NetsortieTest, TheHostBuildsFourFlightsAroundOneTargetAndPublishesTheBlock) {
  const CoopSessionBlock b = HostBuild(7);
  ASSERT_TRUE(manager->Refusal().empty()) << manager->Refusal();
  EXPECT_EQ(1, b.ready);
  EXPECT_STREQ("Harjuranta", b.missionMap);
  EXPECT_EQ(1972, b.startDate[0]);
  EXPECT_GE(b.startTime[0], 7);
  EXPECT_LT(b.startTime[0], 14);
  EXPECT_GE(b.targetArea, 0);
  if (b.targetId != -1) {
    EXPECT_EQ(b.targetArea, b.targetId & 0xFFFF) << "the target lies in the chosen area";
  }
  MissionDataClass* data = nullptr;
  manager->msnGetMissionData(&data);
  ASSERT_EQ(COOP_FLIGHTS, data->m_Flights.GetCount());
  EXPECT_EQ(&manager->Block(), data->m_ModeData);
  EXPECT_EQ(MISSION_MODE_COOPERATIVE, data->m_Header.m_Mode);
  EXPECT_EQ(0, data->m_PlayerFlight);
  EXPECT_EQ(0, data->m_PlayerPosition);
  for (int i = 0; i < COOP_FLIGHTS; ++i) {
    const AircraftMissionClass* f = manager->GetAircraftMission(i);
    EXPECT_EQ(g_Mission.aircraftTypes->FindIndex(b.aircraftTypes[i]), f->m_AircraftType) << i;
    EXPECT_EQ(i < 2 ? g_Mission.friendly : g_Mission.enemy, f->m_Alignment) << i;
    EXPECT_EQ(b.homeBases[i], f->m_HomeArea) << i;
    EXPECT_GE(f->m_HomeArea, 0) << i;
    EXPECT_GT(f->m_WaypointCount, 0) << i;
    EXPECT_EQ(COOP_FLIGHT_SIZE, f->m_Size) << i;
    EXPECT_FALSE(f->m_Flags & FLIGHT_START_ON_GROUND) << "every flight starts in the air";
  }
  // The set-up's block and the started one, each the 796 bytes as they lie.
  const auto sent = Sent(netlink::NetMessageType::SessionData);
  ASSERT_EQ(2u, sent.size());
  ASSERT_EQ(sizeof b, sent[1].data.size());
  EXPECT_EQ(0, std::memcmp(&b, sent[1].data.data(), sizeof b));
}

TEST_F(NetsortieTest, AClientBuildsTheSameMissionFromTheHostsBlock) {
  const CoopSessionBlock b = HostBuild(11);
  const std::vector<std::string> host = FlightLines();
  ASSERT_GE(host.size(), 8u);
  Leave();
  capture.lines.clear();
  Enter(false);
  DeliverBlock(b);
  // Another seed: a client's own draws must not matter.
  Prepare(COOP_PREPARE_SET_UP, 99);
  Prepare(COOP_PREPARE_START, 99);
  ASSERT_TRUE(manager->Refusal().empty()) << manager->Refusal();
  EXPECT_EQ(host, FlightLines());
  MissionDataClass* data = nullptr;
  manager->msnGetMissionData(&data);
  EXPECT_EQ(1, data->m_PlayerFlight) << "player 2 leads flight 2";
  EXPECT_EQ(0, data->m_PlayerPosition);
}

TEST_F(NetsortieTest, ABlockThatCannotBeFlownIsRefusedWithWhyAndNothingIsFlown) {
  const CoopSessionBlock good = HostBuild(5);
  Leave();
  struct Case {
    const char* what;
    std::function<void(CoopSessionBlock&)> spoil;
    const char* why;
  };
  const Case cases[] = {
      {"another version", [](CoopSessionBlock& b) { b.ready = 2; }, "of another version"},
      {"a type not installed", [](CoopSessionBlock& b) { strCopy(b.aircraftTypes[2], "Zeppelin", 64); },
       "\"Zeppelin\" is not installed"},
      {"an area off the map", [](CoopSessionBlock& b) { b.targetArea = 100000; }, "not on this map"},
      {"an unended name", [](CoopSessionBlock& b) { std::memset(b.enemyNation, 'R', 64); }, "unended name"},
      {"an unknown mission type", [](CoopSessionBlock& b) { b.missionType = 77; }, "mission type 77"},
  };
  for (const Case& c : cases) {
    CoopSessionBlock b = good;
    c.spoil(b);
    Enter(false);
    DeliverBlock(b);
    Prepare(COOP_PREPARE_SET_UP, 1);
    Prepare(COOP_PREPARE_START, 1);
    EXPECT_NE(std::string::npos, manager->Refusal().find(c.why)) << c.what << ": " << manager->Refusal();
    EXPECT_EQ(0, manager->HasValidMission()) << c.what;
    EXPECT_EQ(0, manager->msnStartMission()) << c.what;
    Leave();
  }
  // A block of another size never reaches the mode: the layer refuses it, the wait runs out.
  Enter(false);
  DeliverBlock(good, 324);
  Prepare(COOP_PREPARE_SET_UP, 1);
  Prepare(COOP_PREPARE_START, 1);
  EXPECT_EQ("the host's mission settings did not arrive", manager->Refusal());
  EXPECT_EQ(0, manager->HasValidMission());
  EXPECT_TRUE(Logged("session data of 324 bytes refused"));
  EXPECT_NE("", manager->CheckBlock(good, 324));
}

TEST_F(NetsortieTest, AFlightStatusFromThePeersIsKeptAndTheEjectingPlayerLosesNothing) {
  HostBuild(3);
  const int32_t status[3] = {1, 2, 80};
  manager->HandleGameMessage(MP_MESSAGE_FLIGHT_STATUS, status);
  EXPECT_EQ(2, manager->FlightRecord(1)[1]);
  EXPECT_EQ(80, manager->FlightRecord(1)[2]);
  const int32_t bad[3] = {9, 2, 80};
  manager->HandleGameMessage(MP_MESSAGE_FLIGHT_STATUS, bad);  // no fifth flight: ignored

  manager->SetPlayerObject(42);
  MissionEventRecord e{};
  e.kind = MISSION_EVENT_LEFT_AIRCRAFT;
  e.actorId = 42;
  e.count = 1;
  manager->msnAddEventLogEntry(&e);
  EXPECT_EQ(-1, manager->msnGetPlayerObjectId());
  EXPECT_EQ(std::vector<std::string>{"Aino has ejected!"}, Chat());
  uint8_t record[20];
  layer->netGetLocalPlayerData(record, sizeof record);
  int32_t w[5];
  std::memcpy(w, record, sizeof w);
  EXPECT_EQ(4, w[1]) << "status: aircraft lost";
  EXPECT_EQ(0, w[4] >> 16) << "an ejection is no loss";

  manager->SetPlayerObject(43);
  e.kind = MISSION_EVENT_AIRCRAFT_LOST;
  e.actorId = 43;
  e.value = -1;
  manager->msnAddEventLogEntry(&e);
  EXPECT_EQ(std::vector<std::string>{"Aino has crashed!"}, Chat());
  layer->netGetLocalPlayerData(record, sizeof record);
  std::memcpy(w, record, sizeof w);
  EXPECT_EQ(1, w[4] >> 16) << "a crash is one loss";

  // A kill by the player's aircraft raises his kills; one of another aircraft does not.
  manager->SetPlayerObject(44);
  e.kind = MISSION_EVENT_DESTROYED;
  e.actorId = 44;
  e.objectId = 50;
  manager->msnAddEventLogEntry(&e);
  e.actorId = 45;
  manager->msnAddEventLogEntry(&e);
  layer->netGetLocalPlayerData(record, sizeof record);
  std::memcpy(w, record, sizeof w);
  EXPECT_EQ(1, w[4] & 0xFFFF) << "one kill";
  EXPECT_EQ(1, w[4] >> 16) << "the losses stay";
  EXPECT_EQ(44, manager->msnGetPlayerObjectId());
}

}  // namespace

namespace {

// The mission flown on the host: players 1 and 2 lead flights 1 and 2; the host's peer makes
// its own flight and both AI flights, player 2's peer his.
class NetsortieRunTest : public NetsortieTest {
 protected:
  void SetUp() override {
    NetsortieTest::SetUp();
    if (HasFatalFailure()) return;
    missiontest::writeFile(dir.File("FormationList.ini"),
                           "[ObjectList]\r\nModule000=Echelon.dll\r\nModule001=Marchline.dll\r\n"
                           "Group000=EchelonGroup\r\nGroup001=MarchlineGroup\r\n");
    obj->objLoadObjectList(dir.File("FormationList.ini").c_str());
    core.interfaces.ifmRegisterInterface("MSG", static_cast<MSGInterface*>(&msg), nullptr);
  }
  void TearDown() override {
    if (started) {
      manager->msnEndMission();
      manager->msnCleanupMission();
      obj->objEndFlight();
    }
    core.interfaces.ifmUnregisterInterface("MSN");
    core.interfaces.ifmUnregisterInterface("MSG");
    NetsortieTest::TearDown();
  }
  void Start() {
    HostBuild(21);
    peer::PeerPlayerNotice two{2};
    fake->Notify(peer::PeerMessageId::CreatePlayer, &two);
    layer->PumpMessages();
    core.interfaces.ifmRegisterInterface("MSN", static_cast<MSNInterface*>(manager.get()), nullptr);
    obj->objBeginFlight();
    ASSERT_EQ(1, manager->msnStartMission()) << Log();
    started = true;
    // As the flight's set-up does: the object manager's player object is the mission's.
    obj->objSetPlayerObjectID(manager->msnGetPlayerObjectId());
    manager->msnBeginMission();
  }
  // The game messages the host sent since the mark, by id.
  std::vector<int> GameMessages(size_t from) {
    layer->PumpMessages();
    std::vector<int> ids;
    for (size_t i = from; i < fake->sent.size(); ++i) {
      nettest::SentPacket p = nettest::decode(fake->sent[i]);
      // A flight status counts with its flight: id x 100 + flight.
      if (p.type != netlink::NetMessageType::GameMessage) continue;
      const int id = nettest::wordAt(p.data, 0);
      ids.push_back(id == MP_MESSAGE_FLIGHT_STATUS ? id * 100 + nettest::wordAt(p.data, 4) : id);
    }
    return ids;
  }
  int Members(int entry) {
    MissionStatusClass* s = nullptr;
    manager->msnGetMissionStatus(&s);
    int n = 0;
    for (int i = 0; i < MISSION_ENTRY_MEMBERS; ++i) n += s->m_Entries[entry].m_MemberIds[i] != -1;
    return n;
  }

  // Player 2 flying a replica here: his seat's aircraft as his peer creates it, under his
  // object id 900; or, not his, another aircraft of his flight with its owner's flag word.
  int PlayerTwosAircraft(int32_t ownerObjectId = 900, int seat = 0, int32_t flags = 0) {
    AircraftCreationRecord rec;
    std::memcpy(&rec, &manager->Flight(1)->m_Aircraft[seat], sizeof rec);
    rec.creatorData = nullptr;
    rec.flags |= g_Mission.flags.asleep | g_Mission.flags.targetable;
    std::vector<uint8_t> body = nettest::words({ownerObjectId, g_Mission.ids.jetbody, 0, int32_t(sizeof rec)});
    const auto* bytes = reinterpret_cast<const uint8_t*>(&rec);
    body.insert(body.end(), bytes, bytes + sizeof rec);
    const std::vector<uint8_t> id = nettest::words({ownerObjectId});
    fake->Deliver(2, nettest::packet(netlink::NetMessageType::ObjectCreate, body));
    fake->Deliver(2, nettest::packet(netlink::NetMessageType::ObjectLargeBlock, LargeBlock(ownerObjectId, flags)));
    layer->PumpMessages();
    layer->netUpdate();
    if (ownerObjectId == 900) fake->Deliver(2, nettest::packet(netlink::NetMessageType::PlayerObject, id));
    layer->PumpMessages();
    NetObjectOwner key{2, ownerObjectId};
    return layer->netGetLocalObjectId(&key);
  }
  // An aircraft's object state as its owner sends it: the flag word first, the rest zero.
  static std::vector<uint8_t> LargeBlock(int32_t ownerObjectId, int32_t flags) {
    std::vector<uint8_t> block = nettest::words({ownerObjectId, 44, flags});
    block.resize(8 + 44, 0);
    return block;
  }

  NullMSG msg;
  bool started = false;
};

TEST_F(NetsortieRunTest, TheHostMakesItsFlightAndTheAIFlightsButNotAnotherPlayersFlight) {
  Start();
  if (HasFatalFailure()) return;
  EXPECT_EQ(4, Members(0)) << Log();
  EXPECT_EQ(0, Members(1)) << "player 2's peer makes flight 2";
  EXPECT_EQ(4, Members(2));
  EXPECT_EQ(4, Members(3));
  EXPECT_NE(-1, manager->msnGetPlayerObjectId());
  EXPECT_EQ(1, manager->World().IsNetworked());
  EXPECT_EQ(0, manager->World().IsClient()) << "the host's world makes the air defences";
}

TEST_F(NetsortieRunTest, MessagesFromPeersAreTakenOnceAndNotSentBack) {
  Start();
  if (HasFatalFailure()) return;
  for (int frame = 0; frame < 6; ++frame) manager->msnUpdate(0.02f);
  // A flight status from a peer: kept, and the next updates send nothing of it.
  size_t mark = fake->sent.size();
  const int32_t status[3] = {2, 2, 40};
  manager->HandleGameMessage(MP_MESSAGE_FLIGHT_STATUS, status);
  for (int frame = 0; frame < 3; ++frame) manager->msnUpdate(0.02f);
  const std::vector<int> sent = GameMessages(mark);
  EXPECT_EQ(0, std::count(sent.begin(), sent.end(), 1502)) << "flight 3's status is not sent back";
  EXPECT_EQ(2, manager->msnGetFlightStatus(2));
  EXPECT_EQ(obj->objGetPlayerObjectID(), manager->msnGetPlayerObjectId()) << "the player flies on";
  EXPECT_NE(-1, manager->msnGetPlayerObjectId());

  // A target destroyed here goes out once as message 14; one destroyed at a peer is logged
  // once and sent nowhere.
  MissionStatusClass* s = nullptr;
  manager->msnGetMissionStatus(&s);
  mark = fake->sent.size();
  int events = s->m_EventCount;
  MissionEventRecord e{};
  e.kind = MISSION_EVENT_TARGET_DESTROYED;
  e.value16 = 1;
  e.count = 1;
  e.actorId = manager->msnGetPlayerObjectId();
  e.objectId = manager->Block().targetId;
  e.further[0] = e.further[1] = -1;
  manager->msnAddEventLogEntry(&e);
  EXPECT_EQ(std::vector<int>{MP_MESSAGE_TARGET_DESTROYED}, GameMessages(mark));
  EXPECT_EQ(events + 1, s->m_EventCount);
  mark = fake->sent.size();
  events = s->m_EventCount;
  const int32_t destroyed[4] = {manager->Block().targetId, 50, 2, 7};
  manager->HandleGameMessage(MP_MESSAGE_TARGET_DESTROYED, destroyed);
  EXPECT_EQ(std::vector<int>{}, GameMessages(mark));
  ASSERT_EQ(events + 1, s->m_EventCount);
  EXPECT_EQ(MISSION_EVENT_TARGET_DESTROYED, s->m_Events[events].kind);
  EXPECT_EQ(0, s->m_Events[events].value16) << "not of local origin";
  EXPECT_EQ(-1, s->m_Events[events].actorId) << "player 2's object 7 has no replica here";
}

// The AI flights wait asleep for the mission to wake them: still the host's objects, each sent
// to a player who comes into the flight, and none removed from the others meanwhile.
TEST_F(NetsortieRunTest, EveryAircraftTheHostMadeReachesAPlayerWhoComesIntoTheFlight) {
  Start();
  if (HasFatalFailure()) return;
  for (int frame = 0; frame < 6; ++frame) manager->msnUpdate(0.02f);
  MissionStatusClass* s = nullptr;
  manager->msnGetMissionStatus(&s);
  std::set<int32_t> made;
  int asleep = 0;
  for (int entry : {0, 2, 3})
    for (int id : s->m_Entries[entry].m_MemberIds)
      if (id != -1) {
        made.insert(id);
        BaseObjectClass* o = obj->objGetObject(id);
        asleep += o && (o->GetFlags() & g_Mission.flags.asleep) ? 1 : 0;
      }
  ASSERT_EQ(12u, made.size());
  EXPECT_GT(asleep, 0) << "the case needs AI aircraft that sleep";
  size_t mark = fake->sent.size();
  const uint8_t on = 1;
  fake->Deliver(2, nettest::packet(netlink::NetMessageType::InFlight, std::vector<uint8_t>{on}));
  layer->PumpMessages();
  std::set<int32_t> created;
  for (size_t i = mark; i < fake->sent.size(); ++i) {
    nettest::SentPacket p = nettest::decode(fake->sent[i]);
    if (p.type == netlink::NetMessageType::ObjectCreate && p.target == 2 &&
        nettest::wordAt(p.data, 4) == g_Mission.ids.jetbody)
      created.insert(nettest::wordAt(p.data, 0));
  }
  EXPECT_EQ(made, created);
  EXPECT_TRUE(Sent(netlink::NetMessageType::ObjectRemove).empty()) << "nothing the host made was lost";
  for (int32_t id : made) {
    NetObjectOwner owner{0, -1};
    EXPECT_EQ(1, layer->netGetObjectOwner(id, &owner)) << "object " << id;
  }
}

// Player 2's AI wingman, asleep at his peer: its copy here sleeps with it, stays through the
// passes, and wakes when his peer's state says so.
TEST_F(NetsortieRunTest, AnAsleepAircraftOfAnotherPlayerStaysHereAndWakesWithItsOwner) {
  Start();
  if (HasFatalFailure()) return;
  for (int frame = 0; frame < 6; ++frame) manager->msnUpdate(0.02f);
  const int copy = PlayerTwosAircraft(901, 1, g_Mission.flags.asleep);
  ASSERT_NE(-1, copy) << Log();
  for (int frame = 0; frame < 6; ++frame) manager->msnUpdate(0.02f);
  NetObjectOwner key{2, 901};
  ASSERT_EQ(copy, layer->netGetLocalObjectId(&key)) << "the copy of an asleep aircraft stays";
  BaseObjectClass* o = obj->objGetObject(copy);
  ASSERT_NE(nullptr, o);
  EXPECT_NE(0, o->GetFlags() & g_Mission.flags.asleep);
  fake->Deliver(2, nettest::packet(netlink::NetMessageType::ObjectLargeBlock, LargeBlock(901, 0)));
  for (int frame = 0; frame < 2; ++frame) manager->msnUpdate(0.02f);
  ASSERT_EQ(copy, layer->netGetLocalObjectId(&key));
  EXPECT_EQ(0, o->GetFlags() & g_Mission.flags.asleep) << "awake with its owner";
  EXPECT_EQ(1, o->IsActive());
}

}  // namespace

namespace {

// The aircraft gone with no kill logged (it hit the ground after player 2's rounds): the last
// one to hit it is named; a crash nobody caused stays a crash.
TEST_F(NetsortieRunTest, TheLastAttackerOfTheLostAircraftIsTheKiller) {
  Start();
  if (HasFatalFailure()) return;
  for (int frame = 0; frame < 6; ++frame) manager->msnUpdate(0.02f);
  const int killer = PlayerTwosAircraft();
  ASSERT_NE(-1, killer) << Log();
  ASSERT_EQ(2, layer->netGetObjectPlayerId(killer));
  Chat();
  struct Case {
    int attacker;
    const char* line;
  } cases[] = {{killer, "Aino was shot down by P2!"}, {-1, "Aino has crashed!"}};
  for (const Case& c : cases) {
    const int own = manager->msnGetPlayerObjectId();
    ASSERT_NE(-1, own);
    auto* damage = msnObjectInterface<ObjectDamageClass>(own, OBJECT_KIND_DAMAGE);
    ASSERT_NE(nullptr, damage);
    if (c.attacker != -1) {
      PositionClass at{}, from{};
      auto* motion = msnObjectInterface<ObjectMotionClass>(own, OBJECT_KIND_MOTION);
      if (motion) motion->GetPosition(&at);
      from = at;
      from.x -= 50;
      damage->ApplyHitWorld(&at, &from, 1.0f, c.attacker, 0);
    }
    // Gone from the object manager's player object: the loss routine, as a crash.
    obj->objSetPlayerObjectID(-1);
    manager->msnUpdate(0.02f);
    EXPECT_EQ(std::vector<std::string>{c.line}, Chat()) << Log();
    EXPECT_EQ(-1, manager->msnGetPlayerObjectId());
    // A fresh aircraft for the next case: one of the flight's AI aircraft.
    MissionStatusClass* s = nullptr;
    manager->msnGetMissionStatus(&s);
    manager->SetPlayerObject(s->m_Entries[0].m_MemberIds[1]);
    obj->objSetPlayerObjectID(manager->msnGetPlayerObjectId());
  }
}

}  // namespace
