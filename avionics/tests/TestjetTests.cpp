// A Testjet as the player: it binds the avionics its data names as an aircraft does, updates
// them, sends its timed commands, draws the displays in its cockpit and updates the tone when
// the view enters or leaves it.
#include "AvionicsTestWorld.h"

namespace {

class TestjetPlayer : public AvionicsWorld {
 protected:
  TestjetPlayer() { loadAvionics = false; }
  // The player's jet on the test's avionics data with the given timed lines; its id.
  int PlayerWith(const std::string& lines) {
    Write("Avionics.ini", Data());
    Write("Player.ini", std::string("[Testjet]\nAvionicsDLL=") + KESH_SYSTEM_DIR + "/Sensorpack70\nAvionicsFolder=" +
                            dir + "\nAvionicsData=Avionics.ini\n" + lines);
    TestjetRecord r = Jet(0, 0, 3000);
    std::snprintf(r.dataFile, sizeof r.dataFile, "Player.ini");
    return Create(r);
  }
};

TEST_F(TestjetPlayer, BindsTheAvionicsByNameAndItsTimedCommandsLockATarget) {
  // Search, track-while-scan, the next contact, the lock.
  int me = PlayerWith("Command000=0.1,26\nCommand001=1.0,30\nCommand002=1.5,32\n");
  int target = Create(Jet(0, 5000, 3000));
  TestjetRecord e = Jet(8000, 0, 3000);  // a searching radar off the right wing
  e.radarState = 1;
  e.radarRange = 20000;
  Create(e);
  obj->objSetPlayerObjectID(me);
  EXPECT_EQ(1, jets->Counts()->avionicsLoads);
  AVNInterface* bound = coreGet<AVNInterface>(core, "AVN");
  ASSERT_NE(nullptr, bound) << "the Testjet loaded Sensorpack70";
  EXPECT_EQ(1, bound->avnGetRadarMode()) << "attached aloft: StartMode";
  EXPECT_EQ(1, Script(me).radarState);
  for (int i = 0; i < 100; ++i) obj->objUpdateObjects(0.02f);
  EXPECT_EQ(3, jets->Counts()->commandsSent);
  EXPECT_EQ(3, bound->avnGetRadarMode());
  EXPECT_EQ(target, bound->avnGetLockedTargetID());
  EXPECT_EQ(3, Script(target).lastLevel);
  EXPECT_EQ(me, Script(target).lastObserver);
  EXPECT_TRUE(capture.Contains("Testjet 2: illuminated by 1 at level 3"));
  EXPECT_TRUE(std::any_of(capture.lines.begin(), capture.lines.end(),
                          [](const std::string& l) { return l.rfind("Testjet 1: radar command 32 at 1.5", 0) == 0; }));

  // The cockpit: the displays 1:1, and the tone updated on entering and leaving.
  vmg.cockpit = 1;
  vmg.viewObject = me;
  obj->objDrawObjectsLate();
  EXPECT_EQ(1, jets->Counts()->cockpitEntries);
  void* view = nullptr;
  obj->objGetObjectInterface(me, OBJECT_KIND_PLAYER_VIEW, &view);
  ASSERT_NE(nullptr, view);
  static_cast<PlayerViewClass*>(view)->DrawCockpit(1, 1);
  ASSERT_EQ(2u, gfx.screenImages.size()) << "the RWR and the radar scope; no TV";
  EXPECT_EQ(bound->avnGetRWRTexture(), gfx.screenImages[0].texture);
  EXPECT_EQ(TESTJET_RWR_X, gfx.screenImages[0].x);
  EXPECT_EQ(TESTJET_RWR_Y, gfx.screenImages[0].y);
  EXPECT_EQ(128, gfx.screenImages[0].w);
  EXPECT_EQ(bound->avnGetRadarScopeTexture(), gfx.screenImages[1].texture);
  EXPECT_EQ(TESTJET_RADAR_X, gfx.screenImages[1].x);
  vmg.cockpit = 0;
  obj->objDrawObjectsLate();
  EXPECT_EQ(1, jets->Counts()->cockpitExits);

  coreRelease(core, "AVN", &bound);
  obj->objEndFlight();
  EXPECT_FALSE(os::osIsModuleMapped("Sensorpack70.so")) << "freed with the flight";
  EXPECT_EQ(nullptr, coreGet<AVNInterface>(core, "AVN"));
  EXPECT_EQ(1, txt.unloads) << "its text table given back";
}

// A line acts once the flight has run its frames and the jet its simulated seconds, whichever
// comes last; a line that is no time is named and skipped.
TEST_F(TestjetPlayer, TimedCommandsWaitForTheirFramesAndTheirSeconds) {
  int me = PlayerWith("Command000=@3 0.1s,25\nCommand001=@5,25\nCommand002=soon,25\nCommand003=0.5s,25\n");
  obj->objSetPlayerObjectID(me);
  AVNInterface* bound = coreGet<AVNInterface>(core, "AVN");
  ASSERT_NE(nullptr, bound);
  EXPECT_TRUE(capture.Contains("Testjet: Command002 soon,25 is not a time and a command."));
  auto frames = [&](int n) {
    for (int i = 0; i < n; ++i) obj->objEndFrame();
  };
  auto step = [&](int n) {
    for (int i = 0; i < n; ++i) obj->objUpdateObjects(0.02f);
  };
  step(10);  // 0.2 s, no frame
  EXPECT_EQ(0, jets->Counts()->commandsSent) << "its seconds, not its frames";
  frames(3);
  step(1);
  EXPECT_EQ(1, jets->Counts()->commandsSent);
  EXPECT_EQ(0, bound->avnGetRadarMode()) << "powered off";
  frames(1);
  step(1);
  EXPECT_EQ(1, jets->Counts()->commandsSent) << "frame 4 of 5";
  frames(1);
  step(1);
  EXPECT_EQ(2, jets->Counts()->commandsSent) << "frame 5: the seconds of line 1 are past";
  EXPECT_EQ(1, bound->avnGetRadarMode()) << "on again";
  step(9);  // 0.44 s in all
  EXPECT_EQ(2, jets->Counts()->commandsSent) << "0.5 s not yet";
  step(4);
  EXPECT_EQ(3, jets->Counts()->commandsSent);
  coreRelease(core, "AVN", &bound);
}

TEST_F(TestjetPlayer, AModuleThatDoesNotLoadLeavesNoAvionics) {
  Write("Player.ini", "[Testjet]\nAvionicsDLL=NoSuchAvionics\nAvionicsData=Avionics.ini\n");
  TestjetRecord r = Jet(0, 0, 3000);
  std::snprintf(r.dataFile, sizeof r.dataFile, "Player.ini");
  int me = Create(r);
  obj->objSetPlayerObjectID(me);
  EXPECT_EQ(nullptr, coreGet<AVNInterface>(core, "AVN"));
  obj->objUpdateObjects(0.02f);
  EXPECT_TRUE(capture.Contains("Unable to load Avionics DLL! " + dir + "\\NoSuchAvionics.DLL"));
}

}  // namespace
