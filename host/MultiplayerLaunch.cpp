// A lobby program's command line that hosts or joins a network game at once, before the first
// menu screen: the player lands in the game's lobby with the session open.
#include <netdb.h>
#include <sys/socket.h>

#include <algorithm>
#include <optional>
#include <cstdio>
#include <cstring>
#include <string>

#include "Borrowed.h"
#include "CommandLine.h"
#include "ConnectScreen.h"
#include "Host.h"
#include "IniFile.h"
#include "NetLobby.h"
#include "Os.h"
#include "Shell.h"
#include "Text.h"
#include "Window.h"
#include "interfaces/mmg.h"
#include "interfaces/net.h"
#include "interfaces/opt.h"
#include "interfaces/txt.h"

namespace {

constexpr const char* kTexts = "Joinpage.str";
// Where each game type waits once hosted or joined: the dogfight lobby, and the cooperative
// mission lobby.
constexpr const char* kDogfightScreen = "DogfightScreen";
constexpr const char* kMissionScreen = "CoopScreen";
constexpr int kMaxColour = kNetPlayerColours - 1;
// The most and fewest players the host-game popup offers.
constexpr int kFewestPlayers = 2, kMostPlayers = 16;
constexpr int kJoinWaitMs = 1000;
// A joined session whose description never comes counts as a failed join after this many
// extra tries (the layer pumps for it at each).
constexpr int kSessionInfoTries = 30;
// The host's ready signal, in waits of 100 ms.
constexpr int kHostReadyPolls = 150;

// The texts of the connect screen; the define itself when the table lacks it.
class ConnectScreen {
 public:
  ConnectScreen() {
    if (m_Txt) m_Txt->txtLoadTextFile(kTexts);
  }

  std::string Text(const char* define) const {
    const char* t = m_Txt ? m_Txt->txtGetText(kTexts, define) : nullptr;
    return t && *t ? t : define;
  }
  // The line goes to the debug output too; null leaves the screen black.
  void Draw(const char* define) {
    std::string text = define ? Text(define) : "";
    if (define) shellPrintf("Lobby launch: %s", text.c_str());
    m_Screen.Draw(text.c_str());
  }

 private:
  Borrowed<TXTInterface> m_Txt{"TXT"};
  HostConnectScreen m_Screen{win::winGetSdlWindow(static_cast<win::Window*>(g_Shell.window))};
};

std::string option(const CommandLineClass& commandLine, const char* name) {
  char text[CommandLineClass::kTextSize] = {};
  if (!commandLine.GetOption(name, text, sizeof text)) return {};
  return strTrim(text);
}

// A number option inside [low, high]; outside it the nearest end, and the player is told.
int boundedOption(const CommandLineClass& commandLine, const char* name, int fallback, int low, int high,
                  const char* what) {
  int value = commandLine.GetOptionInt(name, fallback);
  int kept = std::clamp(value, low, high);
  if (kept != value) {
    char text[160];
    snprintf(text, sizeof text, "-%s:%d is outside %d to %d (%s): %d is used.", name, value, low, high, what, kept);
    hostReportNotice(text);
  }
  return kept;
}

// Name, colour and the 20-byte data block, as both roads set them.
void presentPlayer(NETInterface* net, const CommandLineClass& commandLine, IniFileClass* options) {
  const uint8_t data[20] = {};
  net->netSetLocalPlayerData(sizeof data, data);
  int colour = options ? options->GetInt("Multiplayer", "PlayerColor", 0) : 0;
  colour = boundedOption(commandLine, "c", colour, 0, kMaxColour, "the player colours");
  net->netSetPlayerColor(lobbyPlayerColor(colour));
  net->netSetPlayerName(option(commandLine, "n").c_str());
}

void setStartScreen(IniFileClass& startupIni, int gameType) {
  char screen[KESH_MAX_PATH] = {};
  // A startup.ini of an older game lacks the keys: its player still lands in the game's room,
  // not on the main menu with a session open.
  const bool mission = gameType == int(NetGameType::Mission);
  startupIni.GetString("NetLaunch", mission ? "GameType1Screen" : "GameType0Screen", mission ? kMissionScreen : kDogfightScreen,
                       screen, sizeof screen);
  if (!strIsEmpty(screen)) strCopy(g_Host.startScreenName, screen, sizeof g_Host.startScreenName);
}

// The network layer through the mission manager, which loads it.
struct Layer {
  Borrowed<MMGInterface> mmg{"MMG"};
  std::optional<Borrowed<NETInterface>> loan;
  NETInterface* net = nullptr;
  Layer() {
    if (!mmg) return;
    mmg->mmgLoadNetworkLayer();
    loan.emplace("NET");
    if (loan->get() && loan->get()->netIsAvailable()) net = loan->get();
  }
};

int hostGame(const CommandLineClass& commandLine, IniFileClass& startupIni, IniFileClass* options) {
  Layer layer;
  if (!layer.net) {
    hostTellPlayer("The network game could not be created: the network layer is not available.");
    return 0;
  }
  NETInterface* net = layer.net;
  presentPlayer(net, commandLine, options);
  int gameType = commandLine.GetOptionInt("g", 0) == int(NetGameType::Mission) ? int(NetGameType::Mission)
                                                                                 : int(NetGameType::Dogfight);
  int maxPlayers = boundedOption(commandLine, "m", kMostPlayers, kFewestPlayers, kMostPlayers, "the players of a game");
  std::string name = option(commandLine, "s"), password = option(commandLine, "p");
  uint8_t gameplay[12];
  lobbyFillGameplayOptions(gameplay);
  SessionInfo info{};
  info.sessionName = name.c_str();
  info.password = password.c_str();
  info.passwordFlag = password.empty() ? 0 : 1;
  info.gameType = gameType;
  info.maxPlayers = maxPlayers;
  info.extraData = gameplay;
  info.extraLength = sizeof gameplay;
  int hosted = net->netHostGame(&info);
  password.assign(password.size(), '\0');
  if (!hosted) {
    hostTellPlayer("The network game could not be created: the network layer refused to host it (see the log).");
    return 0;
  }
  setStartScreen(startupIni, gameType);
  lobbySyncObjectData(net, 1);
  lobbySetMissionMode(gameType);
  if (options) options->SetBool("MultiplayerOptions", "LobbyLaunched", 1);
  shellPrintf("Lobby launch: hosting \"%s\", game type %d, at most %d players; on to %s", name.c_str(), gameType,
              maxPlayers, g_Host.startScreenName);
  return 1;
}

bool addressResolves(const std::string& address) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_DGRAM;
  addrinfo* found = nullptr;
  // The layer's own form: a host name or dotted address, with an optional ":port".
  std::string host = address.substr(0, address.find(':'));
  int rc = getaddrinfo(host.c_str(), nullptr, &hints, &found);
  if (found) freeaddrinfo(found);
  return rc == 0;
}

// 1 while the program is to go on.
int waitPumping(int ms) {
  uint32_t start = os::osTimeMs();
  while (os::osTimeDiff(os::osTimeMs(), start) < uint32_t(ms)) {
    if (!shellPumpMessages()) return 0;
    os::osSleepMs(10);
  }
  return 1;
}

int joinGame(const CommandLineClass& commandLine, IniFileClass& startupIni, IniFileClass* options,
             const std::string& address, ConnectScreen& screen) {
  auto fail = [&](const std::string& why) {
    hostTellPlayer(("The game at " + address + " could not be joined: " + why).c_str());
    return 0;
  };
  if (address.empty()) return fail("-join needs the host's address, as -join:192.168.0.5.");
  if (!addressResolves(address)) return fail("the address does not resolve.");
  Layer layer;
  if (!layer.net) return fail("the network layer is not available.");
  NETInterface* net = layer.net;
  presentPlayer(net, commandLine, options);
  if (commandLine.FindToken("gamespy") >= 0) net->netSetReporting(2, address.c_str(), nullptr);
  // Only from the command line: a password is never kept in the options, where it would stand
  // in the clear.
  std::string password = option(commandLine, "p");

  int attempts = startupIni.GetInt("NetLaunch", "ConnectionTimeout", 60) / 10;
  int error = 0, joined = 0;
  while (!joined) {
    if (!waitPumping(kJoinWaitMs)) break;
    SessionInfo info{};
    info.address = address.c_str();
    info.password = password.c_str();
    info.passwordFlag = password.empty() ? 0 : 1;
    if (!net->netJoinGame(&info, 0)) {
      int s = net->netGetConnectStatus();
      if (s == int(NetConnectStatus::OtherVersion) || s == int(NetConnectStatus::Launched) ||
          s == int(NetConnectStatus::Full) || s == int(NetConnectStatus::PasswordRefused)) {
        error = s;
        break;
      }
      if (attempts >= 2) {
        net->netDisconnect();
        --attempts;
        shellPrintf("Lobby launch: connect status %d, %d attempt(s) left", s, attempts);
        continue;
      }
      error = int(NetConnectStatus::NotFound);
      break;
    }
    // Joined: the session's description comes through the pump; its wait is bounded.
    SessionInfo session{};
    int read = net->netGetSessionInfo(&session);
    for (int i = 0; !read && i < kSessionInfoTries && waitPumping(100); ++i) read = net->netGetSessionInfo(&session);
    if (!read) {
      error = int(NetConnectStatus::NotFound);
      break;
    }
    screen.Draw("TXT_MENU_CHECKING");
    int gameType = session.gameType == int(NetGameType::Mission) ? int(NetGameType::Mission) : int(NetGameType::Dogfight);
    if (!lobbySyncObjectData(net, 0, kHostReadyPolls)) {
      net->netLeaveSession();
      password.assign(password.size(), '\0');
      return fail("the host did not get ready.");
    }
    setStartScreen(startupIni, gameType);
    lobbySetMissionMode(gameType);
    if (options) options->SetBool("MultiplayerOptions", "LobbyLaunched", 1);
    shellPrintf("Lobby launch: joined \"%s\" at %s, game type %d; on to %s",
                session.sessionName ? session.sessionName : "", address.c_str(), gameType, g_Host.startScreenName);
    joined = 1;
  }
  password.assign(password.size(), '\0');
  if (joined) return 1;
  // Nothing half-made stays: the menus start outside any session.
  net->netDisconnect();
  shellPrintf("Lobby launch: the join failed, error %d", error);
  // The table's texts name the failure whole.
  hostTellPlayer(screen.Text(joinErrorDefine(error)).c_str());
  return 0;
}

}  // namespace

int hostMultiplayerLaunch(const CommandLineClass& commandLine, IniFileClass& startupIni) {
  Borrowed<OPTInterface> opt("OPT");
  IniFileClass* options = nullptr;
  if (opt && !opt->optGetOptionIniFile(&options)) options = nullptr;
  if (options) options->SetBool("MultiplayerOptions", "LobbyLaunched", 0);

  const int host = commandLine.FindToken("host") >= 0;
  char address[CommandLineClass::kTextSize] = {};
  const int join = commandLine.GetOption("join", address, sizeof address) || commandLine.FindToken("join") >= 0;
  int result = 1;
  if (host || join) {
    ConnectScreen screen;
    if (host) {
      screen.Draw("TXT_MENU_CREATING");
      result = hostGame(commandLine, startupIni, options);
    } else {
      screen.Draw("TXT_MENU_CONNECTING");
      result = joinGame(commandLine, startupIni, options, strTrim(address), screen);
    }
    screen.Draw(nullptr);
    // A launch that failed leaves the player on the main menu with its message, not out of
    // the game: the lobby program's typing error costs nothing.
    if (!result) lobbyReloadLocalTypes();
  }
  if (options) opt->optSaveOptionIniFile(&options);
  return 1;
}
