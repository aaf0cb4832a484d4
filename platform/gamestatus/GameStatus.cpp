/*
 * Answers status queries that arrive as UDP datagrams. gsStart binds a non-blocking socket and
 * hands back a heap-allocated Reporting, which the caller passes to the later calls and gives up
 * in gsShutdown. Each gsProcessQueries call empties the socket, runs every datagram through
 * gsAnswer and sends the result to its sender. gsAnswer needs neither socket nor Reporting, so it
 * also works alone. Nothing here locks: handlers run on the thread that calls gsProcessQueries,
 * and the counters are plain ints.
 */
#include "GameStatus.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace gamestatus {

class Reporting {
 public:
  int socket = -1;
  int port = 0;
  std::string gameName;
  Handlers handlers;
  void* userData = nullptr;
  std::function<void(const char*)> log;
  int stateChanges = 0, answered = 0, ignored = 0;

  // Calling an empty std::function throws, hence the test. The pointer passed on is good only
  // during the call, so a callback that keeps the line must copy it.
  void Log(const std::string& line) const {
    if (log) log(line.c_str());
  }
};

namespace {

constexpr char kFinal[] = "\\final\\";

enum class Query { Basic, Info, Rules, Players };

// The queries one datagram asks, in the order of the text; false when any word is unknown.
bool parseQueries(const char* text, int length, std::vector<Query>* out) {
  // Built from the length, not from a terminator, because a datagram need not carry one.
  std::string s(text, size_t(length));
  while (!s.empty() && s.back() == 0) s.pop_back();  // some clients send the terminator
  if (s.size() < 2 || s.front() != '\\') return false;
  size_t at = 1;
  // Each word must be closed by a backslash: in "\basic\" the word runs from 1 to 6 and the next
  // start, 7, is the end of the text. On false, out may already hold earlier words, so callers
  // must discard it.
  while (at < s.size()) {
    size_t end = s.find('\\', at);
    if (end == std::string::npos) return false;
    std::string word = s.substr(at, end - at);
    if (word == "basic") out->push_back(Query::Basic);
    else if (word == "info") out->push_back(Query::Info);
    else if (word == "rules") out->push_back(Query::Rules);
    else if (word == "players") out->push_back(Query::Players);
    else if (word == "status") out->insert(out->end(), {Query::Basic, Query::Info, Query::Rules, Query::Players});
    else return false;
    at = end + 1;
  }
  return !out->empty();
}

}  // namespace

std::string gsAnswer(const Handlers& handlers, void* userData, const char* query, int length) {
  std::vector<Query> asked;
  if (!query || length <= 0 || length > kQueryBytes || !parseQueries(query, length, &asked)) return {};
  std::string answer;
  // sizeof counts the terminator, so 7 bytes are set aside for the end mark and the parts share
  // 1400 - 7 = 1393.
  const int room = kAnswerBytes - int(sizeof kFinal - 1);
  for (Query q : asked) {
    QueryHandler h = q == Query::Basic ? handlers.basic : q == Query::Info ? handlers.info
                   : q == Query::Rules ? handlers.rules : handlers.players;
    const int left = room - int(answer.size());
    // With one byte left only a terminator would fit. A null handler is skipped too, yet the
    // answer still ends with the end mark.
    if (!h || left <= 1) continue;
    // The handler gets only the room that is left, zeroed, and whatever it writes past its
    // terminator is not sent.
    std::vector<char> part(size_t(left), 0);
    h(part.data(), left, userData);
    answer.append(part.data(), strnlen(part.data(), size_t(left - 1)));
  }
  return answer + kFinal;
}

Result gsStart(const StartRequest& request, Reporting** out) {
  *out = nullptr;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_ANY);
  // Checked before the socket exists, so this return has nothing to close.
  if (request.ip && *request.ip && inet_pton(AF_INET, request.ip, &address.sin_addr) != 1) return kBadAddress;
  int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (s < 0) return kSocketFailed;
  const int base = request.basePort > 0 && request.basePort < 65536 ? request.basePort : kBasePort;
  int port = 0;
  // From 26900 this tries 26900 to 26915; from 65530 it stops after 65535.
  for (int p = base; p < base + kPortsTried && p < 65536; ++p) {
    address.sin_port = htons(uint16_t(p));
    if (::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
      port = p;
      break;
    }
    // Only a taken port is worth another try; other errors end the search and port stays 0.
    if (errno != EADDRINUSE) break;
  }
  if (port == 0) {
    ::close(s);
    return kNoPort;
  }
  auto* r = new Reporting;
  r->socket = s;
  r->port = port;
  r->gameName = request.gameName ? request.gameName : "";
  r->handlers = request.handlers;
  r->userData = request.userData;
  r->log = request.log;
  if (port != base)
    r->Log("...gamestatus: port " + std::to_string(base) + " is taken; queries are answered on port " + std::to_string(port) + ".");
  else
    r->Log("...gamestatus: queries are answered on port " + std::to_string(port) + ".");
  *out = r;
  return kOk;
}

void gsProcessQueries(Reporting* r) {
  if (!r) return;
  // A 300-byte datagram arrives cut to 257 bytes, which is over the 256 gsAnswer accepts, so it
  // counts as ignored.
  char query[kQueryBytes + 1];
  for (;;) {
    sockaddr_in from{};
    socklen_t fromLength = sizeof from;
    // One more byte than a query may have, so that a longer datagram shows as one.
    ssize_t n = ::recvfrom(r->socket, query, sizeof query, 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
    if (n < 0) return;  // nothing more waiting (or an error the next pass sees again)
    std::string answer = gsAnswer(r->handlers, r->userData, query, int(n));
    // An accepted query yields at least the end mark, so empty means refused. An empty datagram (n
    // is 0) lands here as well.
    if (answer.empty()) {
      ++r->ignored;
      continue;
    }
    ::sendto(r->socket, answer.data(), answer.size(), 0, reinterpret_cast<sockaddr*>(&from), fromLength);
    ++r->answered;
  }
}

void gsStateChanged(Reporting* r) {
  if (!r) return;
  ++r->stateChanges;
  r->Log("...gamestatus: the state changed.");
}

void gsSendExiting(Reporting* r) {
  if (r) r->Log("...gamestatus: exiting.");
}

// r must not be used afterwards; null is accepted.
void gsShutdown(Reporting* r) {
  if (!r) return;
  if (r->socket >= 0) ::close(r->socket);
  delete r;
}

int gsPort(const Reporting* r) { return r ? r->port : 0; }
int gsStateChanges(const Reporting* r) { return r ? r->stateChanges : 0; }
int gsQueriesAnswered(const Reporting* r) { return r ? r->answered : 0; }
int gsQueriesIgnored(const Reporting* r) { return r ? r->ignored : 0; }

}  // namespace gamestatus
