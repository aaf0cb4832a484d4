// The view manager against fake flight services, and the real module through the DLL manager.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "Camerarig.h"
#include "CoreAccess.h"
#include "FlightFakes.h"
#include "interfaces/aircraft.h"
#include "Os.h"
#include "TestTemp.h"
#include "TestbodyProbe.h"

namespace {

constexpr float kPi = 3.14159265358979f;

// The order of the sections fixes the view numbers the tests use: Cockpit 0, Chase 1, External 2,
// FlyBy 3, Death 4, Padlock 5. Sections leave out keys on purpose: External has no FieldOfView and
// is later expected to report 60, and four views have no Command. Moving or adding a section
// shifts the bare numbers below.
const char* kViewList =
    "[View001]\r\nName=Cockpit\r\nType=COCKPIT\r\nCommand=VIEW_COCKPIT\r\nFieldOfView=80\r\n"
    "[View002]\r\nName=Chase\r\nType=CHASE\r\nCommand=VIEW_CHASE\r\nFieldOfView=60\r\nDistance=30\r\n"
    "Height=10\r\nLag=0.5\r\n"
    "[View003]\r\nName=External\r\nType=EXTERNAL\r\nDistance=50\r\nHeight=0\r\n"
    "[View004]\r\nName=FlyBy\r\nType=FLYBY\r\nDistance=200\r\nHeight=5\r\n"
    "[View005]\r\nName=Death\r\nType=EXTERNAL\r\nDistance=80\r\n"
    "[View006]\r\nName=Padlock\r\nType=TARGET\r\nDistance=20\r\nHeight=0\r\n"
    "[Controls]\r\nNextView=VIEW_NEXT\r\nPreviousView=VIEW_PREV\r\nLookYaw=LOOK_YAW\r\nZoom=ZOOM\r\n"
    "LookPitch=LOOK_PITCH\r\n";

// Binary mode keeps the \r\n endings as written. The stream is a temporary that closes at the end
// of its statement, so the text is on disk before the path is returned. Each call overwrites the
// same file.
std::string WriteViewList(const char* text) {
  std::string path = testTempPath("camerarig_views.ini");
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

// A heading-h orientation (h clockwise from north), level.
MatrixClass Heading(float h) {
  // x is east, y north and z up, and the matrix is built from right, forward and up in that order.
  // A heading of pi/2 gives forward (1, 0, 0), east, and right (0, -1, 0), south.
  VectorClass f{std::sin(h), std::cos(h), 0.0f};
  VectorClass r{std::cos(h), -std::sin(h), 0.0f};
  return MatrixClass{{r, f, {0.0f, 0.0f, 1.0f}}};
}

// Runs the view manager linked into the test program against fake objects, controls, ground and
// graphics. A test puts bodies into obj.bodies under an id, selects a view of that id, sets
// control axes or presses controls, and calls vmgUpdate, which reads the fakes and places the eye.
// The expected numbers follow from kViewList and from the body's place, which the checks put at x
// 0, y 0, z 100, heading north. Object 7 is the shared body; tests needing another kind add their
// own under 8 or 9.
class CamerarigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(1, coreInit(core));  // the files go through the core's file manager
    // A control's id is its position in this list, so VIEW_COCKPIT is 0 and VIEW_CHASE 1. The
    // names must stand before vmgInitialize, which binds the view commands by name.
    ctl.names = {"VIEW_COCKPIT", "VIEW_CHASE", "VIEW_NEXT", "VIEW_PREV", "LOOK_YAW", "ZOOM", "FIRE", "LOOK_PITCH"};
    obj.bodies[7] = &body;
    // The services go in before vmgInitialize, which would otherwise fetch them through the shell,
    // and this fixture never sets the shell up for the linked-in copy.
    cam.SetServices(&obj, &ctl, &wld, &gfx);
    cam.vmgInitialize(WriteViewList(kViewList).c_str());
  }
  void TearDown() override {
    // Some tests have already shut the views down, so vmgShutdown has to bear a second call. It
    // comes before coreShutdown and before the fakes, members of this fixture, are destroyed.
    cam.vmgShutdown();
    coreShutdown(core);
  }
  PositionClass Eye() {
    PositionClass p;
    cam.vmgGetViewPosition(&p);
    return p;
  }
  CoreServices core;
  FakeObj obj;
  FakeCtl ctl;
  FakeWld wld;
  FakeGfx gfx;
  FakeBody body;
  // One global object serves all the tests, so whatever vmgShutdown and vmgInitialize leave
  // unreset would carry over from one test to the next.
  CamerarigClass& cam = g_Camerarig;
};

TEST_F(CamerarigTest, ViewListNamesAndCommands) {
  ASSERT_EQ(6, cam.GetViewCount());
  EXPECT_EQ(0, cam.vmgFindView("cockpit")) << "names compare without case";
  EXPECT_EQ(4, cam.vmgFindView("Death"));
  EXPECT_EQ(-1, cam.vmgFindView("Nowhere"));
  EXPECT_EQ(-1, cam.vmgFindView(nullptr));
  EXPECT_TRUE(cam.vmgIsViewCommand(ctl.ctlGetControlId("VIEW_CHASE")));
  EXPECT_TRUE(cam.vmgIsViewCommand(ctl.ctlGetControlId("VIEW_NEXT")));
  EXPECT_FALSE(cam.vmgIsViewCommand(ctl.ctlGetControlId("FIRE")));
  // A view without a command keeps the id -1, as External and FlyBy do here. Comparing ids alone
  // would make -1 match those views.
  EXPECT_FALSE(cam.vmgIsViewCommand(-1));
  // The look and zoom axes take no callback; their values are read during vmgUpdate.
  EXPECT_EQ(4u, ctl.callbacks.size()) << "two view commands, next and previous";
  cam.vmgShutdown();
  EXPECT_TRUE(ctl.callbacks.empty()) << "shutdown takes its callbacks back";
}

// The flight clears its control map before the views shut down, and a new map may hold other
// controls under the old ids: neither is touched.
TEST_F(CamerarigTest, ShutdownLeavesAControlMapClearedOrRemadeAlone) {
  ctl.names.clear();
  ctl.callbacks.clear();
  cam.vmgShutdown();
  EXPECT_TRUE(ctl.invalidIds.empty());

  ctl.names = {"VIEW_COCKPIT", "VIEW_CHASE", "VIEW_NEXT", "VIEW_PREV", "LOOK_YAW", "ZOOM", "FIRE", "LOOK_PITCH"};
  cam.vmgInitialize(WriteViewList(kViewList).c_str());
  // The views were bound to ids 0 to 3. In the new map id 0 is FIRE, id 1 is still VIEW_CHASE, and
  // 2 and 3 are gone. Shutdown therefore can't go by the id alone: it has to find the same name
  // still behind it before it clears a callback.
  ctl.names = {"FIRE", "VIEW_CHASE"};
  ctl.callbacks.clear();
  auto fire = [](int, int, int) {};
  ctl.ctlSetCallbackById(0, fire, 5);
  ctl.ctlSetCallbackById(1, fire, 6);
  cam.vmgShutdown();
  EXPECT_TRUE(ctl.invalidIds.empty());
  EXPECT_EQ(1u, ctl.callbacks.count(0)) << "another control now under the old id keeps its callback";
  EXPECT_EQ(0u, ctl.callbacks.count(1)) << "the view's own control still there is given back";
}

TEST_F(CamerarigTest, MissingListStillGivesTheCallersViews) {
  cam.vmgShutdown();
  cam.SetServices(&obj, &ctl, &wld);
  cam.vmgInitialize((testTempPath("no_such_views.ini")).c_str());
  // The names are looked up instead of numbered, since the order of the built-in views is not part
  // of what callers rely on here.
  for (const char* name : {"Cockpit", "Chase", "External", "FlyBy", "Death"})
    EXPECT_GE(cam.vmgFindView(name), 0) << name;
}

TEST_F(CamerarigTest, FollowsTheSelectedObjectAndKeepsItsIdWhenItGoes) {
  cam.vmgSelectObjectView(1, 7, 1);
  // The chase view has a lag of 0.5 s, and a lagged step of zero seconds covers 1 - exp(0) = 0 of
  // the way. The eye gets to its place here because the first frame after the selection snaps.
  cam.vmgUpdate(0.0f);
  EXPECT_EQ(7, cam.vmgGetViewObjectId());
  PositionClass eye = Eye();
  // Heading north: 30 m behind (south), 10 m above, snapped on the first frame.
  EXPECT_NEAR(0.0, eye.x, 1e-4);
  EXPECT_NEAR(-30.0, eye.y, 1e-4);
  EXPECT_NEAR(110.0, eye.z, 1e-4);
  MatrixClass m;
  cam.vmgGetViewOrientation(&m);
  // From the eye at (0, -30, 110) to the object at (0, 0, 100). Both vectors have length 1, so a
  // dot product of 1 means they point the same way.
  VectorClass toObject{0.0f, 30.0f, -10.0f};
  toObject.Normalize();
  EXPECT_NEAR(1.0f, m.Forward().Dot(toObject), 1e-5f) << "the chase view looks at the object";
  EXPECT_NEAR(0.0f, m.Forward().Dot(m.Up()), 1e-5f);

  // The view lags: after one step it has moved only part of the way.
  body.position.y += 100.0;
  cam.vmgUpdate(0.1f);
  // The share covered in a step is 1 - exp(-seconds / lag). Here that is 1 - exp(-0.2) = 0.181, so
  // the eye goes 18.1 m of the 100 m, from -30 to about -11.9, and the velocity checked below is
  // about 181 m/s.
  double expectedY = -30.0 + 100.0 * (1.0 - std::exp(-0.1 / 0.5));
  EXPECT_NEAR(expectedY, Eye().y, 1e-3);
  VectorClass v;
  cam.vmgGetViewVelocity(&v);
  EXPECT_NEAR((expectedY + 30.0) / 0.1, v.y, 1e-2) << "velocity is eye displacement over time";

  // The object disappears: the last eye and the id stay.
  PositionClass before = Eye();
  obj.bodies.erase(7);
  cam.vmgUpdate(0.1f);
  EXPECT_EQ(7, cam.vmgGetViewObjectId());
  // Compared exactly: with no object to read the eye is left as it was, not computed again or
  // eased on towards the old goal.
  EXPECT_EQ(before.y, Eye().y);
  cam.vmgSelectView(cam.vmgFindView("Death"), 0);
  cam.vmgUpdate(0.1f);
  EXPECT_EQ(7, cam.vmgGetViewObjectId()) << "selecting a view keeps its object";
}

TEST_F(CamerarigTest, OutsideViewsStayAboveGround) {
  wld.ground = 150.0f;
  cam.vmgSelectObjectView(2, 7, 1);
  cam.vmgUpdate(0.0f);
  // External has height 0, so the eye would sit at the object's 100 m, 50 m under the ground. It
  // is lifted to 1 m above the ground.
  EXPECT_NEAR(151.0, Eye().z, 1e-4);
}

TEST_F(CamerarigTest, CockpitUsesTheSeatAndItsHeadLimits) {
  body.hasSeat = true;
  cam.vmgSelectObjectView(0, 7, 1);
  cam.vmgUpdate(0.0f);
  EXPECT_TRUE(cam.vmgIsCockpitView());
  EXPECT_EQ(1, body.cockpitUpdates);
  EXPECT_NEAR(1.0, Eye().y, 1e-9);
  EXPECT_NEAR(101.0, Eye().z, 1e-9);
  EXPECT_FLOAT_EQ(80.0f, cam.vmgGetFieldOfView());
  // Full look yaw for two seconds would turn 2 pi; the seat allows 1 radian.
  ctl.axes[ctl.ctlGetControlId("LOOK_YAW")] = 1000.0f;
  // A full axis of 1000 turns the look by pi radians a second, so the first second already passes
  // the limit of 1 radian. The second one shows that the look stays on the limit.
  cam.vmgUpdate(1.0f);
  cam.vmgUpdate(1.0f);
  EXPECT_NEAR(1.0f, cam.GetLookYaw(), 1e-5f);
  MatrixClass m;
  cam.vmgGetViewOrientation(&m);
  EXPECT_NEAR(std::sin(1.0f), m.Forward().x, 1e-5f) << "looking right turns forward east";
  // Flag 0 keeps the look, flag 1 resets it.
  ctl.axes.clear();
  cam.vmgSelectView(0, 0);
  EXPECT_NEAR(1.0f, cam.GetLookYaw(), 1e-5f);
  cam.vmgSelectView(0, 1);
  EXPECT_EQ(0.0f, cam.GetLookYaw());
}

// Looking round from the seat the head leans into the look, within the seat's movement limits,
// along the seat's own right and up axes.
TEST_F(CamerarigTest, TheHeadLeansIntoTheLookWithinTheSeatsMovementLimits) {
  body.hasSeat = true;
  body.orientation = Heading(kPi / 2);  // east: the seat's right is south
  // The look limits are set wider than any case needs: the largest yaw is 0.9 pi = 2.83 and the
  // largest pitch pi/4 = 0.79. What stops the head is then its own movement limits, not the
  // look's.
  body.maxYaw = 3.0f, body.minYaw = -3.0f, body.maxPitch = 1.5f, body.minPitch = -1.5f;
  body.hasMovementLimits = true;
  body.lowestHead = {-0.2f, 0.0f, -0.1f};
  body.highestHead = {0.3f, 0.0f, 0.05f};
  int yaw = ctl.ctlGetControlId("LOOK_YAW"), pitch = ctl.ctlGetControlId("LOOK_PITCH");
  struct Case {
    float yawSeconds, pitchSeconds;  // at full axis, a half turn a second
    double south, up;                // the eye's offset from the seat, metres
  };
  // The lean grows in proportion to the look and is complete at a quarter turn. A yaw of 0.25 s is
  // pi/4, half of that, so the head goes half of 0.3 = 0.15 m. At 0.9 s it stays at 0.3. To the
  // left the other limit counts: -0.125 s gives a quarter of -0.2 = -0.05. Pitch works the same
  // way on the up axis.
  const Case cases[] = {
      {0.0f, 0.0f, 0.0, 0.0},     {0.25f, 0.0f, 0.15, 0.0},  {0.5f, 0.0f, 0.3, 0.0},
      {0.9f, 0.0f, 0.3, 0.0},     {-0.5f, 0.0f, -0.2, 0.0},  {-0.125f, 0.0f, -0.05, 0.0},
      {0.0f, 0.25f, 0.0, 0.025},  {0.0f, -0.25f, 0.0, -0.05}, {0.25f, 0.125f, 0.15, 0.0125},
  };
  for (const Case& c : cases) {
    // Flag 1 sets the look back to zero; without it each case would start from the look of the one
    // before.
    cam.vmgSelectObjectView(0, 7, 1);  // looking ahead again
    ctl.axes[yaw] = c.yawSeconds < 0.0f ? -1000.0f : 1000.0f;
    ctl.axes[pitch] = 0.0f;
    // One update applies its seconds to both axes, so yaw and pitch are turned in separate updates
    // with the other axis at zero.
    cam.vmgUpdate(std::fabs(c.yawSeconds));
    ctl.axes[yaw] = 0.0f;
    ctl.axes[pitch] = c.pitchSeconds < 0.0f ? -1000.0f : 1000.0f;
    cam.vmgUpdate(std::fabs(c.pitchSeconds));
    PositionClass eye = Eye();
    EXPECT_NEAR(body.seat.x, eye.x, 1e-5) << c.yawSeconds << " " << c.pitchSeconds;
    // Heading east, the seat's right is south, which is negative y, so a lean to the right lowers
    // y.
    EXPECT_NEAR(body.seat.y - c.south, eye.y, 1e-5) << c.yawSeconds << " " << c.pitchSeconds;
    EXPECT_NEAR(body.seat.z + c.up, eye.z, 1e-5) << c.yawSeconds << " " << c.pitchSeconds;
  }
  // Without limits the seat keeps the eye where it puts it, whatever the look.
  body.hasMovementLimits = false;
  ctl.axes[yaw] = 1000.0f;
  cam.vmgUpdate(0.5f);
  EXPECT_NEAR(body.seat.y, Eye().y, 1e-9);
  EXPECT_NEAR(body.seat.z, Eye().z, 1e-9);
}

TEST_F(CamerarigTest, ZoomNarrowsTheFieldOfViewAndBringsTheOrbitIn) {
  cam.vmgSelectObjectView(0, 7, 1);
  ctl.axes[ctl.ctlGetControlId("ZOOM")] = 1000.0f;  // one doubling per second
  cam.vmgUpdate(1.0f);
  // The field of view is halved for each doubling: 80 / 2 = 40 after one second, and 80 / 8 = 10
  // at the stop of three.
  EXPECT_NEAR(40.0f, cam.vmgGetFieldOfView(), 1e-3f);
  cam.vmgUpdate(100.0f);
  EXPECT_NEAR(10.0f, cam.vmgGetFieldOfView(), 1e-3f) << "zoom stops at three doublings";
  ctl.axes.clear();
  // Flag 0 carries the zoom of three doublings into the outside view. There it shortens the orbit
  // to 50 / 8 = 6.25 m and leaves the field of view at 60, so the zoom isn't applied twice.
  cam.vmgSelectView(2, 0);
  cam.vmgUpdate(0.0f);
  EXPECT_NEAR(-50.0 / 8.0, Eye().y, 1e-3) << "external orbit at distance / zoom";
  EXPECT_FLOAT_EQ(60.0f, cam.vmgGetFieldOfView());
}

TEST_F(CamerarigTest, ExternalOrbitFollowsHeadingAndLookYaw) {
  body.orientation = Heading(kPi / 2);  // east
  cam.vmgSelectObjectView(2, 7, 1);
  cam.vmgUpdate(0.0f);
  EXPECT_NEAR(-50.0, Eye().x, 1e-3) << "behind an eastbound object is west";
  EXPECT_NEAR(0.0, Eye().y, 1e-3);
}

TEST_F(CamerarigTest, FlyByPointIsRenewedOnceThePlaneHasPassed) {
  cam.vmgSelectObjectView(3, 7, 1);
  cam.vmgUpdate(0.0f);
  PositionClass first = Eye();
  // The point is set once, 200 m ahead of the object and 5 m above it.
  EXPECT_NEAR(200.0, first.y, 1e-3);
  EXPECT_NEAR(105.0, first.z, 1e-3);
  // At 350 the plane is 150 m past the point at 200, still within the view's distance of 200, and
  // the point holds. At 401 it is 201 m past, so a new point is set 200 m ahead, at 601.
  body.position.y = 350.0;
  cam.vmgUpdate(0.5f);
  EXPECT_EQ(first.y, Eye().y) << "the point stays while the plane passes";
  body.position.y = 401.0;
  cam.vmgUpdate(0.5f);
  EXPECT_NEAR(601.0, Eye().y, 1e-3);
}

TEST_F(CamerarigTest, TargetViewLinesTheObjectUpWithItsTarget) {
  FakeLeader hunter;
  FakeBody prey;
  prey.position = {100.0, 0.0, 100.0};  // east of the hunter, which heads north
  obj.bodies[8] = &hunter;
  obj.bodies[9] = &prey;
  int padlock = cam.vmgFindView("Padlock");
  cam.vmgSelectObjectView(padlock, 8, 1);
  cam.vmgUpdate(0.0f);
  EXPECT_NEAR(-20.0, Eye().y, 1e-3) << "no target: behind the heading, as a chase";
  hunter.targetId = 9;
  cam.vmgSelectView(padlock, 1);
  cam.vmgUpdate(0.0f);
  // The target lies due east, so 20 m behind the hunter on that line is x = -20, although the
  // hunter itself still heads north.
  EXPECT_NEAR(-20.0, Eye().x, 1e-3) << "behind the hunter on the line to its target";
  EXPECT_NEAR(0.0, Eye().y, 1e-3);
  MatrixClass m;
  cam.vmgGetViewOrientation(&m);
  EXPECT_NEAR(1.0f, m.Forward().x, 1e-5f) << "looking at the target";
}

TEST_F(CamerarigTest, CommandsActOnlyWhileEnabledButHandleCommandAlways) {
  cam.vmgSelectObjectView(1, 7, 1);
  ctl.Press("VIEW_COCKPIT");
  EXPECT_EQ(0, cam.GetCurrentView());
  EXPECT_STREQ("Cockpit", cam.GetOverlayText());
  cam.vmgRenderOverlay();
  EXPECT_EQ(std::vector<std::string>{"Cockpit"}, gfx.texts) << "the overlay names the view";
  EXPECT_EQ(0, gfx.open);
  ctl.Press("VIEW_NEXT");
  EXPECT_EQ(1, cam.GetCurrentView());
  // Pressed twice from view 1: the first press goes to 0, the second wraps to 5, the last of the
  // six views.
  ctl.Press("VIEW_PREV");
  ctl.Press("VIEW_PREV");
  EXPECT_EQ(5, cam.GetCurrentView()) << "previous wraps";
  // Disabling stops the control callbacks. vmgHandleCommand is the caller's own route and still
  // switches; it returns 1 for a view command and 0 for a control that isn't one.
  cam.vmgSetEnabled(0);
  ctl.Press("VIEW_CHASE");
  EXPECT_EQ(5, cam.GetCurrentView());
  EXPECT_EQ(1, cam.vmgHandleCommand(ctl.ctlGetControlId("VIEW_CHASE")));
  EXPECT_EQ(1, cam.GetCurrentView());
  EXPECT_EQ(0, cam.vmgHandleCommand(ctl.ctlGetControlId("FIRE")));
  // The name's time runs down in vmgUpdate, so the presses above used none of it. This step of 2.5
  // s outlasts the two seconds.
  cam.vmgUpdate(2.5f);
  EXPECT_EQ(nullptr, cam.GetOverlayText()) << "the name shows for two seconds";
  gfx.texts.clear();
  cam.vmgRenderOverlay();
  EXPECT_TRUE(gfx.texts.empty());
}

// The viewed aircraft's blackout level veils the cockpit view: black as it rises to 2, red as
// it falls to -2, nothing at 0 (the level the aircraft keeps with the Blackout option off).
TEST_F(CamerarigTest, TheBlackoutLevelVeilsTheViewBlackOrRed) {
  // One object that is both a body and an aircraft's information, so the overlay can ask the
  // viewed object for its blackout level.
  struct Pilot : FakeBody, ObjectInfoClass {
    float level = 0;
    int GetInterface(int kind, void** out) override {
      // The cast matters: ObjectInfoClass is the second base and lies at another address than the
      // body, and a void pointer can't be adjusted later. The comma stores the pointer and then
      // returns 1. Other kinds go on to the body.
      if (out && kind == OBJECT_KIND_INFO) return (*out = static_cast<ObjectInfoClass*>(this), 1);
      return FakeBody::GetInterface(kind, out);
    }
    float GetValue(int id) override { return id == ACFT_VALUE_BLACKOUT ? level : 0.0f; }
    const char* GetTypeName() override { return nullptr; }
    const char* GetFullName() override { return nullptr; }
    int GetInfoCode() override { return 0; }
    void GetTypeRecord(void** out) override { *out = nullptr; }
    float GetSpeed() override { return 0; }
    float GetHeading() override { return 0; }
    int GetState(int) override { return 0; }
    int GetFlagValue(int) override { return 0; }
    int GetObjectValue(int, void** out) override { return *out = nullptr, 0; }
  } pilot;
  obj.bodies[8] = &pilot;
  cam.vmgSelectObjectView(0, 8, 1);
  struct Case {
    float level, alpha, red;
  };
  // The veil's alpha is half the size of the level, held at 1: level 1 gives 0.5, and level 3
  // gives 1 as level 2 does. A negative level adds red. An alpha of -1 in the table means that no
  // fill is expected at all.
  for (Case c : {Case{0.0f, -1, 0}, Case{1.0f, 0.5f, 0}, Case{2.0f, 1.0f, 0}, Case{3.0f, 1.0f, 0}, Case{-1.0f, 0.5f, 0.55f}}) {
    pilot.level = c.level;
    gfx.fills.clear();
    // No vmgUpdate runs between the cases, so the level has to be read from the aircraft when the
    // overlay is drawn.
    cam.vmgRenderOverlay();
    if (c.alpha < 0) {
      EXPECT_TRUE(gfx.fills.empty()) << c.level;
      continue;
    }
    // An assertion that ends the test, because the next lines read fills[0].
    ASSERT_EQ(1u, gfx.fills.size()) << c.level;
    EXPECT_FLOAT_EQ(c.alpha, gfx.fills[0].alpha) << c.level;
    EXPECT_FLOAT_EQ(c.red, gfx.fills[0].red) << c.level;
    EXPECT_FLOAT_EQ(0.0f, gfx.fills[0].green) << c.level;
  }
}

TEST_F(CamerarigTest, BlockedSeatKeepsThePlayerInside) {
  body.hasSeat = true;
  // The seat's refusal binds the player's controls, both the direct command and next. It is asked
  // when the command arrives, as no vmgUpdate has run since the selection.
  body.blocksOutside = 1;
  cam.vmgSelectObjectView(0, 7, 1);
  ctl.Press("VIEW_CHASE");
  EXPECT_EQ(0, cam.GetCurrentView());
  ctl.Press("VIEW_NEXT");
  EXPECT_EQ(0, cam.GetCurrentView());
  cam.vmgSelectView(4, 0);
  EXPECT_EQ(4, cam.GetCurrentView()) << "callers still choose any view (death view)";
}

TEST_F(CamerarigTest, CallsOutOfStateDoNothing) {
  cam.vmgShutdown();
  cam.vmgSelectView(1, 1);
  cam.vmgUpdate(0.1f);
  cam.vmgGetViewPosition(nullptr);
  EXPECT_EQ(-1, cam.vmgGetViewObjectId());
  EXPECT_EQ(0, cam.vmgIsCockpitView());
  EXPECT_EQ(-1, cam.vmgFindView("Chase"));
  cam.SetServices(&obj, &ctl, &wld);
  cam.vmgInitialize(WriteViewList(kViewList).c_str());
  // A view number out of range refuses the whole call, so the object id isn't taken either and
  // stays -1.
  cam.vmgSelectObjectView(99, 7, 1);
  EXPECT_EQ(-1, cam.vmgGetViewObjectId());
  // An unknown object is different: its id is kept, and the update finds nothing to follow.
  cam.vmgSelectObjectView(1, 12345, 1);  // no such object
  cam.vmgUpdate(0.0f);
  EXPECT_EQ(12345, cam.vmgGetViewObjectId());
}

// The real module: loads by name, registers VMG, follows an object of the OBJ registered in the core.
TEST(CamerarigModule, LoadsThroughTheDllManagerAndRunsHeadless) {
  CoreServices core;
  ASSERT_EQ(1, coreInit(core));
  FakeObj fakeObj;
  FakeBody fakeBody;
  fakeObj.bodies[3] = &fakeBody;
  // OBJ has to be registered before vmgInitialize, where the module fetches its services through
  // the shell. The test registers no other service for it.
  ASSERT_TRUE(core.interfaces.ifmRegisterInterface("OBJ", static_cast<OBJInterface*>(&fakeObj), nullptr));
  core.dll.dllSetDirectory(KESH_SYSTEM_DIR);
  ASSERT_TRUE(core.dll.dllLoadLibrary("Camerarig.dll"));
  auto* vmg = coreGet<VMGInterface>(core, "VMG");
  ASSERT_NE(nullptr, vmg);
  EXPECT_NE(static_cast<VMGInterface*>(&g_Camerarig), vmg) << "the module carries its own copy";
  // With no list given the module still has a Chase view. Its numbers aren't set by this test, so
  // the eye is checked just for being behind and above the object.
  vmg->vmgInitialize(nullptr);
  int chase = vmg->vmgFindView("Chase");
  ASSERT_GE(chase, 0);
  vmg->vmgSelectObjectView(chase, 3, 1);
  vmg->vmgUpdate(0.0f);
  PositionClass eye;
  vmg->vmgGetViewPosition(&eye);
  EXPECT_LT(eye.y, 0.0);
  EXPECT_GT(eye.z, 100.0);
  vmg->vmgShutdown();
  // The reference is given back before the library is freed. ExitDLL then unregisters VMG, which
  // is why the lookup after it finds nothing.
  coreRelease(core, "VMG", &vmg);
  EXPECT_TRUE(core.dll.dllFreeLibrary("Camerarig.dll"));
  EXPECT_EQ(nullptr, coreGet<VMGInterface>(core, "VMG"));
  core.interfaces.ifmUnregisterInterface("OBJ");
  coreShutdown(core);
}

// Hands the object manager a list in a folder of this process; the object modules load from
// the test modules' folder, which stays the DLL manager's directory.
void LoadObjectList(CoreServices& core, OBJInterface* obj, const char* name, const char* list) {
  std::string dir = testTempPath("camerarig-") + name;
  os::osCreateDirectory(dir.c_str());
  std::ofstream(dir + "/ObjectList.ini", std::ios::binary) << list;
  core.dll.dllSetDirectory(KESH_TEST_MODULE_DIR);
  obj->objSetDirectory(dir.c_str());
  obj->objLoadObjectList((dir + "/ObjectList.ini").c_str());
}

// Real modules end to end: Entityhub with the Testbody object module, and Camerarig following
// a Testbody object it reads through OBJ.
TEST(CamerarigModule, FollowsATestbodyObjectThroughTheObjectManager) {
  CoreServices core;
  ASSERT_EQ(1, coreInit(core));
  core.dll.dllSetDirectory(KESH_SYSTEM_DIR);
  ASSERT_EQ(1, core.dll.dllLoadLibrary("Entityhub.dll"));
  ASSERT_EQ(1, core.dll.dllLoadLibrary("Camerarig.dll"));
  auto* obj = coreGet<OBJInterface>(core, "OBJ");
  auto* vmg = coreGet<VMGInterface>(core, "VMG");
  ASSERT_NE(nullptr, obj);
  ASSERT_NE(nullptr, vmg);
  LoadObjectList(core, obj, "testbody", "[ObjectList]\r\nModule000=Testbody.dll\r\nGroup000=FirstGroup\r\n");
  vmg->vmgInitialize(nullptr);
  obj->objBeginFlight();
  TestbodyRecord r;
  // Zeroed first, so that the fields not set below have a known value when the object is created
  // from the record.
  std::memset(&r, 0, sizeof r);
  std::snprintf(r.typeName, sizeof r.typeName, "Box");
  r.kind = 1;  // a pilot: motion and a seat
  r.components = 2;
  r.position[0] = 500.0;
  r.position[1] = 200.0;
  r.position[2] = 50.0;
  int id = obj->objCreateObject(obj->objGetClassID("Testbody"), obj->objGetGroupID("TestbodyGroup"), &r);
  ASSERT_GE(id, 0);
  void* m = nullptr;
  ASSERT_TRUE(obj->objGetObjectInterface(id, OBJECT_KIND_MOTION, &m));
  PositionClass at;
  // The position is read back from the object, so the checks compare the eye with where the object
  // says it is, not with the record.
  static_cast<ObjectMotionClass*>(m)->GetPosition(&at);

  vmg->vmgSelectObjectView(vmg->vmgFindView("Chase"), id, 1);
  vmg->vmgUpdate(0.0f);
  EXPECT_EQ(id, vmg->vmgGetViewObjectId());
  PositionClass eye;
  vmg->vmgGetViewPosition(&eye);
  // The horizontal distance is measured whatever the heading. 30 and 8 are the chase distance and
  // height in use when no list is given.
  EXPECT_NEAR(30.0, std::hypot(eye.x - at.x, eye.y - at.y), 1e-3) << "chase distance behind the object";
  EXPECT_NEAR(at.z + 8.0, eye.z, 1e-3);
  MatrixClass look;
  vmg->vmgGetViewOrientation(&look);
  // Subtracted as doubles and narrowed afterwards, which keeps the small difference exact enough
  // even for large positions.
  VectorClass toObject{static_cast<float>(at.x - eye.x), static_cast<float>(at.y - eye.y),
                       static_cast<float>(at.z - eye.z)};
  toObject.Normalize();
  EXPECT_NEAR(1.0f, look.Forward().Dot(toObject), 1e-4f);

  void* seat = nullptr;
  ASSERT_TRUE(obj->objGetObjectInterface(id, OBJECT_KIND_PLAYER_VIEW, &seat));
  PositionClass seatEye = at;  // a seat without a cockpit leaves the object's position
  static_cast<PlayerViewClass*>(seat)->GetViewPosition(&seatEye);
  vmg->vmgSelectView(vmg->vmgFindView("Cockpit"), 1);
  vmg->vmgUpdate(0.02f);
  EXPECT_TRUE(vmg->vmgIsCockpitView());
  vmg->vmgGetViewPosition(&eye);
  EXPECT_NEAR(seatEye.x, eye.x, 1e-3);
  EXPECT_NEAR(seatEye.z, eye.z, 1e-3);

  // The order unwinds the set-up: the flight ends, the views let go of their services, the object
  // modules are unloaded, and both references are given back. After that the two libraries can be
  // freed.
  obj->objEndFlight();
  vmg->vmgShutdown();
  obj->objUnload();
  coreRelease(core, "VMG", &vmg);
  coreRelease(core, "OBJ", &obj);
  core.dll.dllSetDirectory(KESH_SYSTEM_DIR);
  EXPECT_TRUE(core.dll.dllFreeLibrary("Camerarig.dll"));
  EXPECT_TRUE(core.dll.dllFreeLibrary("Entityhub.dll"));
  coreShutdown(core);
}

// An object module listed twice used to take the view manager twice and give it back once, so
// Camerarig outlived its flight phase and ended after the heap it allocated from.
TEST(CamerarigModule, AnObjectModuleListedTwiceLeavesTheViewsFreeAtTheFlightsEnd) {
  CoreServices core;
  ASSERT_EQ(1, coreInit(core));
  core.dll.dllSetDirectory(KESH_SYSTEM_DIR);
  ASSERT_EQ(1, core.dll.dllLoadLibrary("Entityhub.dll"));
  ASSERT_EQ(1, core.dll.dllLoadLibrary("Camerarig.dll"));
  auto* obj = coreGet<OBJInterface>(core, "OBJ");
  ASSERT_NE(nullptr, obj);
  // The same module twice, spelled in different case, so a plain comparison of the names would
  // take it for two.
  LoadObjectList(core, obj, "twice", "[ObjectList]\r\nModule000=Testbody.dll\r\nModule001=TESTBODY.DLL\r\n");
  obj->objBeginFlight();  // the object base takes VMG for the session
  obj->objEndFlight();
  // The test itself never takes VMG, so the count shows just what the flight's objects took and
  // gave back.
  EXPECT_EQ(0, core.interfaces.GetReferenceCount("VMG")) << "every session gave VMG back";
  core.dll.dllSetDirectory(KESH_SYSTEM_DIR);
  EXPECT_EQ(1, core.dll.dllFreeLibrary("Camerarig.dll")) << "freed with its phase, not held";
  // The module is loaded under its .dll name but mapped as a .so file. That it is gone from memory
  // while the object list is still loaded shows that no object module holds it.
  EXPECT_FALSE(os::osIsModuleMapped("Camerarig.so"));
  obj->objUnload();
  coreRelease(core, "OBJ", &obj);
  EXPECT_EQ(1, core.dll.dllFreeLibrary("Entityhub.dll"));
  coreShutdown(core);
}

}  // namespace
