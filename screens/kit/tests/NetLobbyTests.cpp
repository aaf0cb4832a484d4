// The joining player's bounded wait for the host.
#include <gtest/gtest.h>


#include "NetLobby.h"
#include "NullFakes.h"

namespace {

class HostNET : public NullNET {
 public:
  int hostReadyAfter = -1, pumps = 0;
  void netUpdate() override { ++pumps; }
  int netIsHostReady() override { return hostReadyAfter >= 0 && pumps >= hostReadyAfter; }
};

TEST(LobbySync, AJoinerWaitsForTheHostOnlySoLong) {
  HostNET net;
  EXPECT_EQ(0, lobbySyncObjectData(&net, 0, 3)) << "a host that never gets ready";
  EXPECT_EQ(3, net.pumps);
  HostNET ready;
  ready.hostReadyAfter = 2;
  EXPECT_EQ(1, lobbySyncObjectData(&ready, 0, 50));
  EXPECT_EQ(2, ready.pumps);
}

}  // namespace
