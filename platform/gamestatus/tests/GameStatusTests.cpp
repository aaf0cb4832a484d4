/*
 * Tests the answer text first through gsAnswer alone, with no socket, and then the whole responder
 * over loopback. The responder tests run on one thread: Client sends a datagram, and its Receive
 * calls gsProcessQueries itself before looking for the reply. Ports come from freeUdpPort, so no
 * fixed number has to be free on the machine.
 */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GameStatus.h"

namespace {

using namespace gamestatus;

// snprintf cuts the text to length - 1 characters and always terminates it, which keeps a handler
// inside the room it was given.
void writeText(char* buffer, int length, const char* text) {
  std::snprintf(buffer, size_t(length), "%s", text);
}
// The lambdas capture nothing, so they convert to the plain function pointers Handlers holds. Each
// writes a different text, so an answer shows which handlers ran and in what order.
Handlers letters() {
  Handlers h;
  h.basic = [](char* b, int n, void*) { writeText(b, n, "\\gamename\\kesh"); };
  h.info = [](char* b, int n, void*) { writeText(b, n, "\\hostname\\Alpha"); };
  h.rules = [](char* b, int n, void*) { writeText(b, n, "\\fraglimit\\5"); };
  h.players = [](char* b, int n, void*) { writeText(b, n, "\\player_0\\Eino"); };
  return h;
}

TEST(GameStatusAnswer, EachQueryGetsItsHandlersPartsInOrderThenTheEnd) {
  const Handlers h = letters();
  struct Case {
    const char* query;
    const char* answer;  // null: no answer at all
  } cases[] = {
      {"\\basic\\", "\\gamename\\kesh\\final\\"},
      {"\\players\\", "\\player_0\\Eino\\final\\"},
      {"\\players\\basic\\", "\\player_0\\Eino\\gamename\\kesh\\final\\"},
      {"\\status\\", "\\gamename\\kesh\\hostname\\Alpha\\fraglimit\\5\\player_0\\Eino\\final\\"},
      {"\\echo\\", nullptr},
      {"\\basic\\echo\\", nullptr},  // one unknown word refuses the whole datagram
      {"basic", nullptr},
      {"\\basic", nullptr},
      {"\\", nullptr},
      {"", nullptr},
  };
  for (const Case& c : cases) {
    std::string a = gsAnswer(h, nullptr, c.query, int(std::strlen(c.query)));
    // gsAnswer has a single empty result for every refusal, so a null expectation is compared as
    // the empty string.
    EXPECT_EQ(c.answer ? c.answer : "", a) << c.query;
    // The same with the terminator some clients send.
    EXPECT_EQ(a, gsAnswer(h, nullptr, c.query, int(std::strlen(c.query)) + 1)) << c.query;
  }
  // 7 + 256 = 263 bytes, over kQueryBytes, so the length check refuses it before any word is read.
  const std::string tooLong = "\\basic\\" + std::string(kQueryBytes, 'x');
  EXPECT_EQ("", gsAnswer(h, nullptr, tooLong.c_str(), int(tooLong.size())));
}

// Of the 1393 bytes for parts, basic is offered all and fills them, but at most 1392 are kept.
// That leaves 1, so players is never called, and the answer is 1392 + 7 = 1399 bytes.
TEST(GameStatusAnswer, AHandlerGetsOnlyTheRoomLeftAndNothingPastItIsSent) {
  Handlers h;
  // Fills every byte it is given, with no terminator: the answer still ends inside its datagram.
  h.basic = [](char* b, int n, void*) { std::memset(b, 'b', size_t(n)); };
  h.players = [](char* b, int n, void* user) { *static_cast<int*>(user) = n; };
  // The players handler would overwrite this with its length, so -1 at the end proves it did not
  // run.
  int playersRoom = -1;
  // The text is 15 characters; 16 takes in the terminator, which the parser strips.
  std::string a = gsAnswer(h, &playersRoom, "\\basic\\players\\", 16);
  EXPECT_LE(int(a.size()), kAnswerBytes);
  EXPECT_EQ("\\final\\", a.substr(a.size() - 7));
  EXPECT_EQ(std::string::npos, a.substr(0, a.size() - 7).find_first_not_of('b'));
  EXPECT_EQ(-1, playersRoom) << "no room was left for the players' part";
  // A null handler answers nothing of its own.
  EXPECT_EQ("\\final\\", gsAnswer(Handlers{}, nullptr, "\\info\\", 6));
}

// A client socket on 127.0.0.1 and a bounded wait for its answer.
struct Client {
  int s = ::socket(AF_INET, SOCK_DGRAM, 0);
  ~Client() { ::close(s); }
  // Returns void because ASSERT_EQ can only be used in a function that does.
  void Send(int port, const std::string& text) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(uint16_t(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(ssize_t(text.size()), ::sendto(s, text.data(), text.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to));
  }
  // Processes r's queries in rounds of 10 ms, at most 300 of them.
  std::string Receive(Reporting* r) {
    // 300 rounds of 10 ms bound the wait to about 3 seconds, so a missing answer fails the test
    // rather than hanging it.
    for (int round = 0; round < 300; ++round) {
      gsProcessQueries(r);
      pollfd p{s, POLLIN, 0};
      if (::poll(&p, 1, 10) == 1) {
        // Larger than kAnswerBytes, so no answer is cut short here.
        char buffer[2048];
        ssize_t n = ::recv(s, buffer, sizeof buffer, 0);
        return n > 0 ? std::string(buffer, size_t(n)) : std::string();
      }
    }
    // Differs from any expected answer and from the empty string of a failed read, so the failure
    // message tells them apart.
    return "(no answer)";
  }
};

// Binds with port 0, which makes the system choose a free port, reads the choice back with
// getsockname and closes the socket so that the responder can bind it.
int freeUdpPort() {
  int s = ::socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t n = sizeof a;
  ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &n);
  ::close(s);
  return ntohs(a.sin_port);
}

TEST(GameStatusResponder, AnswersAQueryOnLoopbackAndIgnoresWhatIsNotOne) {
  std::vector<std::string> log;
  StartRequest request;
  request.ip = "127.0.0.1";
  request.basePort = freeUdpPort();
  request.handlers = letters();
  // Captures log by reference, so log must outlive the responder; gsShutdown runs before the
  // vector goes away.
  request.log = [&](const char* line) { log.push_back(line); };
  Reporting* r = nullptr;
  ASSERT_EQ(kOk, gsStart(request, &r));
  Client c;
  c.Send(gsPort(r), "\\basic\\");
  EXPECT_EQ("\\gamename\\kesh\\final\\", c.Receive(r));
  // Sent ahead of a real query to show that a refused datagram does not stop the loop: the next
  // reply received must belong to the players query.
  c.Send(gsPort(r), "hello");
  c.Send(gsPort(r), "\\players\\");
  EXPECT_EQ("\\player_0\\Eino\\final\\", c.Receive(r)) << "the stray datagram got no answer";
  EXPECT_EQ(2, gsQueriesAnswered(r));
  EXPECT_EQ(1, gsQueriesIgnored(r));
  gsStateChanged(r);
  gsStateChanged(r);
  EXPECT_EQ(2, gsStateChanges(r));
  gsSendExiting(r);
  gsShutdown(r);
  // One line from the start, two from the state changes and one from exiting. Asserted first
  // because log[0] and log.back() need a non-empty vector.
  ASSERT_GE(log.size(), 4u);
  EXPECT_NE(std::string::npos, log[0].find("port " + std::to_string(request.basePort)));
  EXPECT_EQ("...gamestatus: exiting.", log.back());
}

TEST(GameStatusResponder, ATakenPortMovesOnAndSaysSoAndABadAddressIsRefused) {
  const int base = freeUdpPort();
  // Somebody else's socket on the base port.
  int taken = ::socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(uint16_t(base));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The responder binds this same address and port, gets EADDRINUSE and moves on to base + 1 or
  // higher.
  ASSERT_EQ(0, ::bind(taken, reinterpret_cast<sockaddr*>(&a), sizeof a));
  std::vector<std::string> log;
  StartRequest request;
  request.ip = "127.0.0.1";
  request.basePort = base;
  request.handlers = letters();
  request.log = [&](const char* line) { log.push_back(line); };
  Reporting* r = nullptr;
  ASSERT_EQ(kOk, gsStart(request, &r));
  EXPECT_GT(gsPort(r), base);
  EXPECT_LT(gsPort(r), base + kPortsTried);
  ASSERT_FALSE(log.empty());
  EXPECT_NE(std::string::npos, log[0].find("port " + std::to_string(base) + " is taken")) << log[0];
  Client c;
  c.Send(gsPort(r), "\\basic\\");
  EXPECT_EQ("\\gamename\\kesh\\final\\", c.Receive(r));
  gsShutdown(r);
  ::close(taken);

  request.ip = "not-an-address";
  // r still holds the pointer freed above. gsStart sets it to null before it checks the address,
  // which the next line confirms.
  EXPECT_EQ(kBadAddress, gsStart(request, &r));
  EXPECT_EQ(nullptr, r);
}

}  // namespace
