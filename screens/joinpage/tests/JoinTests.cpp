// The connect screen's rules that need no network: the address as shown and dialled, what a
// found session's row says, the error of a failed join, the colours and the player counts.
#include <gtest/gtest.h>

#include <string>

#include "JoinPage.h"
#include "LobbyDialog.h"
#include "NetLobby.h"

TEST(JoinAddress, NormalisedAsShownAndDialled) {
  struct Case {
    const char* typed;
    const char* shown;
    const char* dial;
    int valid;
  } cases[] = {
      {"192.168.1.5", "192.168.001.005", "192.168.1.5", 1},
      // A part that a resolver would read as octal is dialled as the decimal it shows.
      {"10.0.0.010", "010.000.000.010", "10.0.0.10", 1},
      {"127.000.000.001", "127.000.000.001", "127.0.0.1", 1},
      {"1.2", "000.000.000.000", "0.0.0.0", 0},
      {"", "000.000.000.000", "0.0.0.0", 0},
      {"a.b.c.d", "000.000.000.000", "0.0.0.0", 1},
      // Only the first three dots count.
      {"1.2.3.4.5", "001.002.003.004", "1.2.3.4", 1},
      {"..." , "000.000.000.000", "0.0.0.0", 1},
  };
  for (const Case& c : cases) {
    char shown[64], dial[64];
    EXPECT_EQ(c.valid, joinNormaliseAddress(c.typed, shown, sizeof shown, dial, sizeof dial)) << c.typed;
    EXPECT_STREQ(c.shown, shown) << c.typed;
    EXPECT_STREQ(c.dial, dial) << c.typed;
  }
  char small[8];
  joinNormaliseAddress("192.168.1.5", small, sizeof small, nullptr, 0);
  EXPECT_STREQ("192.168", small);
}

TEST(JoinSessionRow, SaysWhyItCanOrCannotBeJoined) {
  struct Case {
    const char* version;
    int passwordFlag, current, maximum, state;
    const char* define;
    int joinable;
  } cases[] = {
      {"B1", 1, 1, 8, 1, "TXT_MENU_PRIVATE_INFO", 1},
      {"b1", 0, 7, 8, 1, "TXT_MENU_PUBLIC_INFO", 1},
      {"B1", 0, 8, 8, 1, "TXT_MENU_SESSION_FULL", 0},
      {"B1", 0, 0, 0, 1, "TXT_MENU_SESSION_FULL", 0},
      {"B1", 0, 1, 8, 2, "TXT_MENU_SESSION_CLOSED", 0},
      {"B2", 0, 1, 8, 1, "TXT_MENU_WRONG_VERSION", 0},
      {nullptr, 0, 1, 8, 1, "TXT_MENU_WRONG_VERSION", 0},
      // The stamp as sessions carry it and the layer gives it, cut short: equal or not at all.
      {"KESH-TV-2", 0, 1, 8, 1, "TXT_MENU_PUBLIC_INFO", 1},
      {"kesh-tv-2", 0, 1, 8, 1, "TXT_MENU_PUBLIC_INFO", 1},
      {"KESH-TV-3", 0, 1, 8, 1, "TXT_MENU_WRONG_VERSION", 0},
      {"KESH-TV-", 0, 1, 8, 1, "TXT_MENU_WRONG_VERSION", 0},
  };
  for (const Case& c : cases) {
    SessionInfo s{};
    s.version = c.version;
    s.passwordFlag = c.passwordFlag;
    s.currentPlayers = c.current;
    s.maxPlayers = c.maximum;
    s.sessionState = c.state;
    JoinSessionText t = joinSessionText(s, c.version && (c.version[0] == 'K' || c.version[0] == 'k') ? "KESH-TV-2" : "B1");
    EXPECT_STREQ(c.define, t.define) << c.current << "/" << c.maximum << " state " << c.state;
    EXPECT_EQ(c.joinable, t.joinable);
  }
}

TEST(JoinErrors, EachConnectStatusNamesItsReason) {
  EXPECT_STREQ("TXT_MENU_ERR_NOT_FOUND", joinErrorDefine(int(NetConnectStatus::NotFound)));
  EXPECT_STREQ("TXT_MENU_ERR_CLOSED", joinErrorDefine(int(NetConnectStatus::Launched)));
  EXPECT_STREQ("TXT_MENU_ERR_FULL", joinErrorDefine(int(NetConnectStatus::Full)));
  EXPECT_STREQ("TXT_MENU_ERR_PASSWORD", joinErrorDefine(int(NetConnectStatus::PasswordRefused)));
  for (int other : {0, 2, 8, 99}) EXPECT_STREQ("TXT_MENU_ERR_OTHER", joinErrorDefine(other));
}

// The colour table's bytes as the player colour list gives them (fractions truncated).
TEST(PlayerColours, PackedAsTheTableGivesThem) {
  const uint32_t expected[16] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00, 0xFFE500E5, 0xFF00FFFF,
                                 0xFFFF6B00, 0xFFAA00CC, 0xFF6600FF, 0xFFFFC400, 0xFFFFCC99, 0xFFCC0760,
                                 0xFFFFB7FF, 0xFF8EDB00, 0xFFFF9966, 0xFF3FDDCE};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(expected[i], lobbyPlayerColor(i)) << i;
  EXPECT_EQ(expected[15], lobbyPlayerColor(20));
  EXPECT_EQ(expected[0], lobbyPlayerColor(-3));
}

TEST(HostMaxPlayers, ClampedToTheListsEntries) {
  EXPECT_EQ(0, hostMaxPlayersEntry(1));
  EXPECT_EQ(0, hostMaxPlayersEntry(2));
  EXPECT_EQ(6, hostMaxPlayersEntry(8));
  EXPECT_EQ(14, hostMaxPlayersEntry(16));
  EXPECT_EQ(14, hostMaxPlayersEntry(40));
}
