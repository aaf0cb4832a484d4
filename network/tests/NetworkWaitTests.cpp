// The layer over a transport that leaves its completions out: every wait ends, the operation
// fails or goes on as it should, and the log says which wait ran out.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "DebugCapture.h"
#include "FakeTransport.h"
#include "NetworkLayer.h"
#include "Shell.h"
#include "Text.h"
#include "core/CoreServices.h"

using namespace netlink;
using nettest::FakeTransport;

namespace {

class NetworkWaitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(1, coreInit(core));
    capture.Attach(core.debug);
    nettest::useFake(layer);
    ASSERT_EQ(1, layer.Initialize(nullptr, nullptr, &core.clock, peer::PeerSettings()));
  }
  void TearDown() override {
    layer.Shutdown();
    coreShutdown(core);
  }
  bool Logged(const std::string& part) const {
    return std::any_of(capture.lines.begin(), capture.lines.end(),
                       [&](const std::string& l) { return l.find(part) != std::string::npos; });
  }
  FakeTransport& Fake() { return *FakeTransport::last; }

  CoreServices core;
  DebugCapture capture;
  NetworkLayerClass layer;
};

TEST_F(NetworkWaitTest, AConnectThatNeverCompletesFailsTheJoinAndCancelsIt) {
  FakeTransport::behaviour.answerEnumerations = true;
  FakeTransport::behaviour.connectsComplete = false;
  SessionInfo info{};
  info.sessionName = "Fake";
  EXPECT_EQ(0, layer.netJoinGame(&info, 1));
  EXPECT_EQ(int(NetConnectStatus::Failed), layer.netGetConnectStatus());
  EXPECT_EQ(kSessionNone, layer.SessionState());
  EXPECT_TRUE(Logged("no connect completion came within 250 ms; the join failed."));
  // The connect itself is cancelled by its handle; it must not linger and complete later.
  EXPECT_NE(Fake().cancels.end(), std::find(Fake().cancels.begin(), Fake().cancels.end(), 0u));

  // The same join completes when the transport does.
  FakeTransport::behaviour.connectsComplete = true;
  EXPECT_EQ(1, layer.netJoinGame(&info, 1));
  EXPECT_EQ(kSessionGame, layer.SessionState());
}

TEST_F(NetworkWaitTest, AnEnumerationThatNeverEndsIsStoppedAndTheCallReturns) {
  FakeTransport::behaviour.enumerationsEnd = false;
  EXPECT_EQ(1, layer.netEnumSessions([](const SessionInfo*) {}));
  EXPECT_TRUE(Logged("the session enumeration did not end within 250 ms; stopped."));
  EXPECT_TRUE(Logged("an enumeration did not end within 100 ms of its cancel."));
  EXPECT_EQ(std::vector<uint32_t>{peer::kCancelEnumerations}, Fake().cancels);
}

TEST_F(NetworkWaitTest, ALobbySearchWhoseCancelNeverEndsStillHostsTheLobby) {
  FakeTransport::behaviour.enumerationsEnd = false;
  EXPECT_EQ(1, layer.netEnterLobby());
  EXPECT_EQ(kSessionLobby, layer.SessionState());
  EXPECT_TRUE(layer.netIsHost());
  EXPECT_TRUE(Logged("an enumeration did not end within 100 ms of its cancel."));
  EXPECT_NE(Fake().calls.end(), std::find(Fake().calls.begin(), Fake().calls.end(), "Host"));
}

}  // namespace
