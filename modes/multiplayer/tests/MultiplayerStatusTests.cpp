// The multiplayer status and chat routines on the real network layer (over the recording
// transport) and the menu framework's real text area: which chat lines fit and where, the
// players' rows and what the list answers, the status record sent, and chat shown in flight.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "CoreAccess.h"
#include "DebugCapture.h"
#include "FakeTransport.h"
#include "IniFile.h"
#include "MenuDisplay.h"
#include "MenuItems.h"
#include "MultiplayerStatus.h"
#include "NetworkLayer.h"
#include "RecordingMessages.h"
#include "Shell.h"
#include "StatusBytes.h"
#include "TestTemp.h"
#include "interfaces/msg.h"

namespace fs = std::filesystem;
using namespace netlink;
using nettest::FakeTransport;

namespace {

class MultiplayerStatusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    capture.Attach(core.debug);
    ASSERT_EQ(1, coreInit(core));
    m_Dir = testMakeTempDir("mpstatus");
    ASSERT_FALSE(m_Dir.empty());
    display.Start(core, m_Dir + "/", "MPST", KESH_SYSTEM_DIR, KESH_RUN_DIR);
    ASSERT_EQ(1, core.files.fmgAppendCatalog(KESH_RUN_DIR "/Menu/MenuText.cat"));
    ASSERT_EQ(1, core.dll.dllLoadLibrary("Wordbank.dll"));
    nettest::useFake(layer);
    ASSERT_EQ(1, layer.Initialize(nullptr, nullptr, &core.clock, peer::PeerSettings()));
    core.interfaces.ifmRegisterInterface("NET", static_cast<NETInterface*>(&layer), nullptr);
    core.interfaces.ifmRegisterInterface("MSG", static_cast<MSGInterface*>(&messages), nullptr);
    mpResetRefreshCounters();
  }
  void TearDown() override {
    area.reset();
    if (m_Area) m_Area->Release();
    core.interfaces.ifmUnregisterInterface("MSG");
    core.interfaces.ifmUnregisterInterface("NET");
    layer.Shutdown();
    core.dll.dllFreeLibrary("Wordbank.dll");
    core.files.fmgRemoveCatalog(KESH_RUN_DIR "/Menu/MenuText.cat");
    display.Stop();
    coreShutdown(core);
    fs::remove_all(m_Dir);
  }

  // A text area of `height` pixels, 300 wide, with 16-pixel lines.
  TextAreaItem* Area(int height) {
    std::string file = m_Dir + "/Area.ini";
    FILE* f = std::fopen(file.c_str(), "wb");
    std::fprintf(f,
                 "[Item]\nTextSetting=RowText\nPosition=0,0\nWidth=300\nHeight=%d\n"
                 "[RowText]\nTextFontName=Arial\nTextSize=12\nTextColor=220,220,220\nTextAlignment=LEFT TOP\n",
                 height);
    std::fclose(f);
    area = std::make_unique<IniFileClass>("Area.ini", 0, 0, 61440);
    bool known = false;
    MenuItemClass* item = menuCreateItem("TEXTAREA", area.get(), "Item", &known);
    m_Area = item;
    return dynamic_cast<TextAreaItem*>(item);
  }
  // The recording transport names the local player P1 and gives every record its colour; his
  // record carries a status block, as a real peer's does once the block was set.
  void Host(uint32_t colour = 0xFF20C040) {
    FakeTransport::behaviour.colour = colour;
    FakeTransport::behaviour.playerData[1] = statusBytes(0);
    SessionInfo info{};
    info.sessionName = "Fake";
    ASSERT_EQ(1, layer.netHostGame(&info));
  }
  void Player(uint32_t id, std::vector<uint8_t> data) {
    FakeTransport::behaviour.playerData[id] = std::move(data);
    peer::PeerPlayerNotice n{id};
    FakeTransport::last->Notify(peer::PeerMessageId::CreatePlayer, &n);
    layer.PumpMessages();
  }
  std::vector<std::string> Texts(const TextAreaItem* a) {
    std::vector<std::string> out;
    for (const auto& l : a->GetLines()) out.push_back(l.text);
    return out;
  }
  std::vector<nettest::SentPacket> Sent(NetMessageType type) {
    std::vector<nettest::SentPacket> out;
    for (const auto& s : FakeTransport::last->sent)
      if (nettest::decode(s).type == type) out.push_back(nettest::decode(s));
    return out;
  }

  CoreServices core;
  DebugCapture capture;
  MenuDisplay display;
  RecordingMessagesClass messages;
  NetworkLayerClass layer;
  std::unique_ptr<IniFileClass> area;
  MenuItemClass* m_Area = nullptr;
  std::string m_Dir;
};

// ---- the chat list ----------------------------------------------------------------------------

TEST_F(MultiplayerStatusTest, TheNewestChatLinesThatFitEndOnTheLastRow) {
  Host();
  TextAreaItem* a = Area(200);
  ASSERT_TRUE(a);
  const int lh = a->GetLineHeight();
  std::string longText;
  for (int i = 0; i < 30; ++i) longText += "word" + std::to_string(i) + " ";
  const int longLines = a->CountTextLines(longText.c_str(), 2);
  ASSERT_GT(longLines, 3);
  struct Case {
    const char* what;
    std::vector<std::string> lines;  // oldest first
    int rows;
    std::vector<std::string> shown;  // the texts the area holds, first to last
    int padding;                     // empty rows before them
  } cases[] = {
      {"two lines in four rows: two empty rows first", {"one", "two"}, 4, {"one", "two"}, 2},
      {"exactly full", {"one", "two", "three"}, 3, {"one", "two", "three"}, 0},
      {"the oldest go", {"one", "two", "three", "four"}, 2, {"three", "four"}, 0},
      {"a text taller than the area stays, alone", {"one", longText}, 3, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    layer.netClearChatMessages();
    for (const std::string& l : c.lines) layer.netAddLocalChatLine(l.c_str());
    a->Clear();
    int start[2];
    a->GetCursor(start);
    const int inset = start[1];
    mpShowChatList(a, c.rows, 0);
    std::vector<std::string> texts = Texts(a);
    if (c.shown.empty()) {
      // Only the long one, whole; the area scrolled to its end.
      EXPECT_EQ(size_t(longLines), texts.size());
      EXPECT_EQ(0, std::count(texts.begin(), texts.end(), std::string("one")));
      continue;
    }
    EXPECT_EQ(c.shown, texts);
    ASSERT_FALSE(a->GetLines().empty());
    EXPECT_EQ(inset + c.padding * lh, a->GetLines().front().y);
    // The newest ends on the last row.
    EXPECT_EQ(inset + (c.rows - 1) * lh, a->GetLines().back().y);
  }
}

// A player's line is drawn in his colour, a line of the layer's in white; throttled, the layer
// is asked every tenth call, and the area is rebuilt only when there is something new.
TEST_F(MultiplayerStatusTest, ChatLinesTakeTheirWritersColourAndTheThrottleAsksEveryTenthCall) {
  Host(0xFF20C040);
  TextAreaItem* a = Area(100);
  ASSERT_TRUE(a);
  layer.netAddLocalChatLine("Bandit has joined");
  layer.netSendChatMessage("hello", -1, -1);
  for (int i = 0; i < 9; ++i) mpShowChatList(a, 3, 1);
  EXPECT_TRUE(a->GetLines().empty()) << "nine throttled calls draw nothing";
  mpShowChatList(a, 3, 1);
  ASSERT_EQ(2u, a->GetLines().size());
  const auto& system = a->GetLines()[0];
  const auto& own = a->GetLines()[1];
  EXPECT_EQ("Bandit has joined", system.text);
  EXPECT_EQ((std::vector<int>{255, 255, 255}), (std::vector<int>{system.colour.red, system.colour.green, system.colour.blue}));
  EXPECT_EQ("P1: hello", own.text);
  EXPECT_EQ((std::vector<int>{0x20, 0xC0, 0x40}), (std::vector<int>{own.colour.red, own.colour.green, own.colour.blue}));
  // Nothing new: ten more calls leave the area as it is.
  a->AddText("marker", 2);
  for (int i = 0; i < 10; ++i) mpShowChatList(a, 3, 1);
  EXPECT_EQ("marker", a->GetLines().back().text);
  // A null area only marks them read.
  layer.netAddLocalChatLine("again");
  mpShowChatList(nullptr, 3, 0);
  EXPECT_EQ(0, layer.netHasChatMessages());
}

// ---- the player list ----------------------------------------------------------------------------

TEST_F(MultiplayerStatusTest, WithNoPlayersTheThrottledListIsUntouchedAndTheDirectOneIsAllWanted) {
  TextAreaItem* a = Area(100);
  ASSERT_TRUE(a);
  a->AddText("before", 2);
  // Outside a session the layer lists nobody and never reports a change.
  for (int i = 0; i < 10; ++i) EXPECT_EQ(0, mpShowPlayerStatusList(a, 1, 1, 5));
  EXPECT_EQ(1u, a->GetLines().size());
  EXPECT_EQ(1, mpShowPlayerStatusList(a, 0, 1, 5));
  EXPECT_TRUE(a->GetLines().empty());
  EXPECT_EQ(0, mpShowPlayerStatusList(nullptr, 0, 1, 5));
}

TEST_F(MultiplayerStatusTest, PlayerRowsShowNameStatusAndScoresAndTheListAnswersWhetherAllHaveTheStatus) {
  Host(0xFF20C040);
  mpSetLocalPlayerValue(MP_STATUS_DEBRIEF);
  TextAreaItem* a = Area(100);
  ASSERT_TRUE(a);
  EXPECT_EQ(1, mpShowPlayerStatusList(a, 0, 0, MP_STATUS_DEBRIEF)) << "a single player on the debrief";
  ASSERT_EQ(1u, a->GetLines().size());
  EXPECT_EQ("P1 (Debriefing)", a->GetLines()[0].text);
  EXPECT_EQ(0x20, a->GetLines()[0].colour.red);

  Player(3, statusBytes(MP_STATUS_FLYING, 2, 1, 25));
  EXPECT_EQ(-1, mpShowPlayerStatusList(a, 0, 1, MP_STATUS_DEBRIEF)) << "another player still flying";
  std::vector<std::string> texts = Texts(a);
  ASSERT_EQ(4u, texts.size());
  EXPECT_EQ("0/0 (0)", texts[0]);
  EXPECT_EQ("P1 (Debriefing)", texts[1]);
  EXPECT_EQ("2/1 (25)", texts[2]);
  EXPECT_EQ("P3 (Flying)", texts[3]);
  // Scores right-aligned on the row of their player.
  const auto& lines = a->GetLines();
  EXPECT_EQ(lines[2].y, lines[3].y);
  EXPECT_NE(lines[0].y, lines[2].y);
  EXPECT_NE(0, lines[2].alignment & 4);
  EXPECT_GT(lines[2].x, 200);

  // A peer's status past the table shows no text; a short block reads as zeros past its end.
  Player(4, statusBytes(99));
  Player(5, {1, 0, 0, 0});
  EXPECT_EQ(-1, mpShowPlayerStatusList(a, 0, 0, MP_STATUS_FLYING));
  texts = Texts(a);
  EXPECT_NE(texts.end(), std::find(texts.begin(), texts.end(), "P4 ()"));
  EXPECT_NE(texts.end(), std::find(texts.begin(), texts.end(), "P5 (Joining)"));
}

// ---- the local status ---------------------------------------------------------------------------

TEST_F(MultiplayerStatusTest, SettingTheStatusSendsTheRecordWithTheOtherFieldsKept) {
  Host();
  MpPlayerStatus s;
  ASSERT_EQ(1, mpGetLocalPlayerStatus(&s));
  EXPECT_EQ(0, s.status) << "nothing published yet: a zero record";
  s.kills = 3;
  s.losses = 2;
  s.score = -7;
  s.flight = 4;
  mpSendLocalPlayerStatus(s);
  mpSetLocalPlayerValue(MP_STATUS_SHOT_DOWN);
  auto sent = Sent(NetMessageType::PlayerData);
  ASSERT_FALSE(sent.empty());
  const std::vector<uint8_t>& d = sent.back().data;
  ASSERT_EQ(size_t(MP_PLAYER_STATUS_BYTES), d.size());
  EXPECT_EQ(MP_STATUS_SHOT_DOWN, nettest::wordAt(d, 4));
  EXPECT_EQ(4, nettest::wordAt(d, 8));
  EXPECT_EQ(-7, nettest::wordAt(d, 12));
  EXPECT_EQ(3 | (2 << 16), nettest::wordAt(d, 16)) << "kills low, losses high";
}

// ---- chat in flight --------------------------------------------------------------------------------

TEST_F(MultiplayerStatusTest, ChatInFlightIsShownAsTextInItsColourAndTheListEmptied) {
  Host(0xFF336699);
  layer.netAddLocalChatLine("100%s %n done");
  layer.netSendChatMessage("hi", -1, -1);
  mpShowChatMessages();
  ASSERT_EQ(2u, messages.shown.size());
  EXPECT_EQ("100%s %n done", messages.shown[0].text);
  EXPECT_EQ((std::vector<float>{1, 1, 1, 1}), messages.shown[0].colour);
  EXPECT_EQ("P1: hi", messages.shown[1].text);
  EXPECT_FLOAT_EQ(0x33 / 255.0f, messages.shown[1].colour[0]);
  EXPECT_FLOAT_EQ(0x66 / 255.0f, messages.shown[1].colour[1]);
  EXPECT_FLOAT_EQ(0x99 / 255.0f, messages.shown[1].colour[2]);
  EXPECT_EQ(0, layer.netReadChatMessages(-1, nullptr, 0)) << "the ring is empty";
  mpShowChatMessages();
  EXPECT_EQ(2u, messages.shown.size());
}

}  // namespace
