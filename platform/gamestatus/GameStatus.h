// Game-status queries over UDP, in place of the platform's listing SDK: a responder that answers
// a listing client's basic, info, rules and players queries on a UDP port of its own. There is
// no listing server here, so the state-changed and exiting notices only reach the log.
//
// A query is a datagram of one or more of "\basic\", "\info\", "\rules\", "\players\" and
// "\status\" (all four); the answer is what the handlers write, in that order, then "\final\".
#pragma once
#include <functional>
#include <string>

namespace gamestatus {

// Writes its part of an answer into buffer (length bytes, with room for the terminator);
// userData is the one given to gsStart.
using QueryHandler = void (*)(char* buffer, int length, void* userData);

struct Handlers {
  QueryHandler basic = nullptr;
  QueryHandler info = nullptr;
  QueryHandler rules = nullptr;
  QueryHandler players = nullptr;
};

enum Result : int { kOk = 0, kSocketFailed = 1, kNoPort = 2, kBadAddress = 3 };

constexpr int kBasePort = 26900;
constexpr int kPortsTried = 16;      // the base port and the ones above it
constexpr int kAnswerBytes = 1400;   // one datagram, clear of fragmentation
constexpr int kQueryBytes = 256;     // a longer datagram is not a query

struct StartRequest {
  const char* ip = nullptr;  // null or empty: every interface
  int basePort = kBasePort;
  const char* gameName = "";
  Handlers handlers;
  void* userData = nullptr;
  std::function<void(const char* line)> log;  // may be empty
};

class Reporting;

// Opens the responder; on kOk *out is set. A taken base port moves on to the next ones.
Result gsStart(const StartRequest& request, Reporting** out);
// Answers every query waiting on the socket; never blocks.
void gsProcessQueries(Reporting* r);
// What a listing server would be told; here logged and counted.
void gsStateChanged(Reporting* r);
void gsSendExiting(Reporting* r);
// Closes the socket and frees r.
void gsShutdown(Reporting* r);

int gsPort(const Reporting* r);
int gsStateChanges(const Reporting* r);
int gsQueriesAnswered(const Reporting* r);
int gsQueriesIgnored(const Reporting* r);

// The answer to one query datagram, or empty when it asks nothing this responder knows.
std::string gsAnswer(const Handlers& handlers, void* userData, const char* query, int length);

}  // namespace gamestatus
