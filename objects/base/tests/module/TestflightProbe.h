// What the test object module Testflight shows its tests (registered as "TFL" while loaded),
// and its creation record. A Testflight object is a flight of aircraft read from a text file:
// it creates its members, gives them their slots and route, answers their questions and
// records what it is told.
#pragma once
#include <cstdint>

#include "interfaces/obj.h"

struct TestflightRecord : ObjectCreationRecord {
  char script[512];  // the flight's text file
};

class TestflightProbeInterface {
 public:
  // Flights in creation order; -1 past the end.
  virtual int FlightId(int index) = 0;
  virtual int MemberCount(int flightId) = 0;
  virtual int MemberId(int flightId, int index) = 0;
  // What the flight was told and answered, one line each, oldest first.
  virtual int RecordCount(int flightId) = 0;
  virtual const char* Record(int flightId, int index) = 0;
  // The error of the last script read, "" when it read.
  virtual const char* ScriptError(int flightId) = 0;

 protected:
  ~TestflightProbeInterface() = default;
};
