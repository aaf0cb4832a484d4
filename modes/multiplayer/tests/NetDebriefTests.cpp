// The two network debriefs headless through the real menu framework and display (their shipped
// screen definitions), on the real network layer over the recording transport: what each page
// paints (the display's list of painted texts), the players' table, and where continue, refly
// and leave lead.
#include <gtest/gtest.h>

#include <string>

#include "DebriefEvents.h"
#include "DebriefNetduel.h"
#include "DebriefNetsortie.h"
#include "FakeTransport.h"
#include "MultiplayerStatus.h"
#include "NetworkLayer.h"
#include "PilotRecord.h"
#include "ScreenRunSupport.h"
#include "StatusBytes.h"

using namespace screentest;
using nettest::FakeTransport;

namespace {

MissionEventRecord event(int kind, int actor, int object, int weapon, int count) {
  return debriefEvent(kind, actor, object, weapon, count);
}

class NetDebriefTest : public ScreenRunTest {
 protected:
  void SetUp() override {
    ScreenRunTest::SetUp();
    for (const char* f : {"CoopDebriefScreen.ini", "DogfightDebriefScreen.ini"})
      fs::copy_file(std::string(KESH_RUN_DIR) + "/Menu/" + f, m_Dir + "/" + f);
  }

  // The session on the layer: this player hosts it or joined it; the other player, P2 (or the
  // host P1 for a client), has that status record.
  void Enter(bool host, const std::vector<uint8_t>& other) {
    nettest::useFake(layer);
    FakeTransport::behaviour.answerEnumerations = true;
    FakeTransport::behaviour.session = "Evening patrol";
    // Every record carries a status block (this player's own too, as a real peer's does).
    const uint32_t own = host ? 1 : 2;
    for (uint32_t id = 1; id <= 3; ++id) FakeTransport::behaviour.playerData[id] = id == own ? statusBytes(0) : other;
    ASSERT_EQ(1, layer.Initialize(nullptr, nullptr, &core.clock, peer::PeerSettings()));
    SessionInfo info{};
    info.sessionName = "Evening patrol";
    if (host)
      ASSERT_EQ(1, layer.netHostGame(&info));
    else
      ASSERT_EQ(1, layer.netJoinGame(&info, 1));
    layer.netSetPlayerName("Aino");
    const uint8_t block[20] = {};
    layer.netSetLocalPlayerData(sizeof block, block);
    core.interfaces.ifmRegisterInterface("NET", static_cast<NETInterface*>(&layer), nullptr);
    if (host) {
      peer::PeerPlayerNotice n{2};
      FakeTransport::last->Notify(peer::PeerMessageId::CreatePlayer, &n);
    }
    layer.PumpMessages();
  }
  void Leave() {
    sentAtLeave = FakeTransport::last->sent;
    core.interfaces.ifmUnregisterInterface("NET");
    layer.Shutdown();
  }

  // The painted texts of the newest screen list holding `text`.
  std::string ListWith(const std::string& text) const {
    std::vector<std::string> names;
    if (fs::is_directory(m_Dir + "/dump"))
      for (const auto& e : fs::directory_iterator(m_Dir + "/dump"))
        if (e.path().extension() == ".txt") names.push_back(e.path().string());
    std::sort(names.rbegin(), names.rend());
    for (const std::string& n : names) {
      std::string all = missiontest::readFile(n);
      if (all.find(text) != std::string::npos) return all;
    }
    return "";
  }
  // The status field of the last status record the layer sent (-1 none).
  int SentStatus() const {
    int status = -1;
    for (const auto& sent : sentAtLeave) {
      auto p = nettest::decode(sent);
      if (p.type == netlink::NetMessageType::PlayerData && p.data.size() >= 8) status = nettest::wordAt(p.data, 4);
    }
    return status;
  }
  static bool Painted(const std::string& list, const std::string& text) {
    return list.find("PAINTED \"" + text + "\"") != std::string::npos;
  }

  netlink::NetworkLayerClass layer;
  std::vector<nettest::FakeSent> sentAtLeave;
};

// The dogfight: this pilot's session kills, losses and ratio, his weapons from the mode's log
// (every one his), both players' scores; refly leads to the session's screen.
TEST_F(NetDebriefTest, TheDogfightShowsThePilotsSessionHisWeaponsAndEveryScore) {
  std::string gun;
  Hooks hooks;
  hooks.prepare = [&](TestManager& m) {
    Enter(true, statusBytes(MP_STATUS_FLYING, 1, 3, 40));
    ASSERT_FALSE(HasFatalFailure());
    MpPlayerStatus own{};
    own.status = MP_STATUS_FLYING;
    own.kills = 3, own.losses = 2, own.score = 75;
    mpSendLocalPlayerStatus(own);
    m.SetScreenHandler(MissionControlClass::SCREEN_DEBRIEF, new DebriefNetduelClass(&m));
    m.ResetStatus();
    auto* guns = static_cast<GunroundTypeListClass*>(g_Mission.bulletTypes);
    GunTypeRecord* g = nullptr;
    ASSERT_TRUE(guns && guns->GetType(0, &g) && g);
    gun = g->name;
    // Two aircraft of his (a respawn between): the mode logs both with actor 0, as its own.
    MissionStatusClass& s = m.Status();
    for (const MissionEventRecord& e : {event(5, 0, -1, 0, 40), event(7, 0, 55, 0, 1), event(5, 0, -1, 0, 20),
                                        event(7, 0, 56, 0, 1), event(7, 0, 56, 0, 1)})
      if (s.m_Events && s.m_EventCount < s.m_EventCapacity) s.m_Events[s.m_EventCount++] = e;
  };
  hooks.after = [&](TestManager&) { Leave(); };
  // Fly again's text position in the definition.
  std::string script = "@40 mouse 530 452\n@44 click 530 452\n@80 quit\n";
  Run("DogfightDebriefScreen", script, hooks);
  const std::string page = ListWith("Times shot down");
  ASSERT_FALSE(page.empty()) << Log();
  EXPECT_TRUE(Painted(page, "Evening patrol")) << page;
  for (const char* text : {"Kills", "3", "Times shot down", "2", "Kill ratio", "1.5 : 1"})
    EXPECT_TRUE(Painted(page, text)) << text << "\n" << page;
  // 60 rounds, 3 hits: 5.0%.
  EXPECT_TRUE(Painted(page, gun)) << page;
  EXPECT_TRUE(Painted(page, "60")) << page;
  EXPECT_TRUE(Painted(page, "5.0%")) << page;
  EXPECT_EQ(MP_STATUS_DEBRIEF, SentStatus()) << "on the debrief, said to all";
  EXPECT_TRUE(Painted(page, "P2 (Flying)")) << page;
  EXPECT_TRUE(Painted(page, "1/3 (40)")) << page;
  EXPECT_TRUE(LoggedPart("Loading Menu Surface DogfightScreen")) << "refly: the session's dogfight screen\n" << Log();
}

TEST(NetduelRatio, OneDecimalAndNoneWhenNeverShotDown) {
  EXPECT_EQ("", netduelRatio(4, 0));
  EXPECT_EQ("1.5", netduelRatio(3, 2));
  EXPECT_EQ("0.0", netduelRatio(0, 5));
  EXPECT_EQ("0.3", netduelRatio(1, 3));
}

// The cooperative debrief: this pilot's result in the table; continue opens for the host only
// once every player is on the debrief, and for a client not before the host has gone on.
TEST_F(NetDebriefTest, TheCoopContinueWaitsForEveryPlayerAndTheHost) {
  // Continue's text position in the definition.
  const std::string click = "@40 mouse 540 456\n@44 click 540 456\n@80 quit\n";
  struct Case {
    bool host;
    int other;
    bool goesOn;
  } cases[] = {{true, MP_STATUS_FLYING, false}, {true, MP_STATUS_DEBRIEF, true}, {false, MP_STATUS_DEBRIEF, false}};
  missiontest::writeFile(mmg.pilots + "/Pilots.ini", "[CurrentPilot]\nPilotID=7\n[Pilot001]\nPilotID=7\nFilename=aalto\n");
  mmg.pilotList = mmg.pilots + "/Pilots.ini";
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.host ? "host" : "client") + ", the other's status " + std::to_string(c.other));
    capture.lines.clear();
    Hooks hooks;
    hooks.prepare = [&](TestManager& m) {
      Enter(c.host, statusBytes(c.other));
      // The career as the mission's end saved it.
      PilotRecordClass record;
      strCopy(record.m_LastName, "Aalto", sizeof record.m_LastName);
      record.m_Missions = 12, record.m_AirKills = 4, record.m_CareerScore = 1500;
      ASSERT_EQ(1, pltSaveRecord(&record));
      m.SetScreenHandler(MissionControlClass::SCREEN_DEBRIEF, new DebriefNetsortieClass(&m));
      m.ResetStatus();
      m.Status().m_Score = 120;
    };
    hooks.after = [&](TestManager&) { Leave(); };
    Run("CoopDebriefScreen", click, hooks);
    const std::string page = ListWith("Evening patrol");
    ASSERT_FALSE(page.empty()) << Log();
    EXPECT_TRUE(Painted(page, "Aino")) << page;
    EXPECT_TRUE(Painted(page, "Score")) << page;
    EXPECT_TRUE(Painted(page, "120")) << page;
    EXPECT_TRUE(Painted(page, "12 missions, 4 kills, 1500 points")) << page;
    EXPECT_EQ(MP_STATUS_DEBRIEF, SentStatus());
    EXPECT_EQ(c.goesOn, LoggedPart("Loading Menu Surface CoopScreen")) << Log();
  }
}

}  // namespace
