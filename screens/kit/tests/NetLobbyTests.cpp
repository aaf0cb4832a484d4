// The joining player's bounded wait for the host.
#include <gtest/gtest.h>


#include "MissionTestSupport.h"
#include "NetLobby.h"
#include "NullFakes.h"

namespace {

class HostNET : public NullNET {
 public:
  // The host counts as ready once this many updates have run; a negative number means it never
  // does.
  int hostReadyAfter = -1, pumps = 0;
  void netUpdate() override { ++pumps; }
  int netIsHostReady() override { return hostReadyAfter >= 0 && pumps >= hostReadyAfter; }
};

TEST(LobbySync, AJoinerWaitsForTheHostOnlySoLong) {
  HostNET net;
  // The limit of 3 allows exactly three updates before the call gives up with 0.
  EXPECT_EQ(0, lobbySyncObjectData(&net, 0, 3)) << "a host that never gets ready";
  EXPECT_EQ(3, net.pumps);
  HostNET ready;
  ready.hostReadyAfter = 2;
  EXPECT_EQ(1, lobbySyncObjectData(&ready, 0, 50));
  // The wait ends as soon as the host is ready, well short of its limit of 50.
  EXPECT_EQ(2, ready.pumps);
}

// The lobbies' years: the widest service of the flyable types, an open end naming no year, and
// the options' limits only narrowing it.
TEST(LobbyYears, TheWidestServiceNarrowedByTheOptions) {
  missiontest::FakeAircraftTypes types;
  types.Add("KESTREL", "RED");
  types.Add("TIIRA", "BLUE");
  types.types[0]->mission.serviceStart.m_Year = 1962;
  types.types[0]->mission.serviceEnd.m_Year = 1990;
  types.types[1]->mission.serviceStart.m_Year = 1970;
  // The open end of 9999 is passed over and the export end of 1994 is used instead, which beats
  // the other type's 1990. With the earliest start this makes 1962 to 1994.
  types.types[1]->mission.serviceEnd.m_Year = 9999;
  types.types[1]->mission.exportAvailability = 1;
  types.types[1]->mission.exportEnd.m_Year = 1994;
  missiontest::FakeAircraftTypes none;
  struct {
    JetbodyTypeListClass* list;
    int startLimit, endLimit, first, last;
  } cases[] = {
      {&types, 0, 0, 1962, 1994},    {&types, 1970, 1980, 1970, 1980}, {&types, 1950, 2010, 1962, 1994},
      {&types, 1999, 0, 1999, 1999}, {&none, 0, 0, 0, 0},             {&none, 1970, 1980, 1970, 1980},
  };
  // A start limit of 1999 lies past 1994, so both years become 1999. Without types the limits are
  // answered as given.
  for (const auto& c : cases) {
    // Starting at -1 shows that the zeros of the empty list are really written.
    int first = -1, last = -1;
    lobbyYearRange(c.list, c.startLimit, c.endLimit, &first, &last);
    EXPECT_EQ(c.first, first) << c.startLimit << ".." << c.endLimit;
    EXPECT_EQ(c.last, last) << c.startLimit << ".." << c.endLimit;
  }
}

}  // namespace
