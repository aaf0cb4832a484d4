// The aircraft's cockpit on a stand-in owner: the set map, the instruments' values by type, the
// counters and digits on a model that records what it is told, the head model's limit and the
// view limits blended by the look direction.
#include <cmath>
#include <map>

#include "AircraftCockpit.h"
#include "AircraftModule.h"
#include "AircraftTestSupport.h"
#include "AircraftType.h"
#include "FlightState.h"
#include "NullFakes.h"
#include "NullModel.h"
#include "ObjectAIClass.h"
#include "ObjectStateBlock.h"
#include "ObjectWorld.h"
#include "PlayerData.h"
#include "RigidBodyClass.h"

namespace {

constexpr float kTwoPi = 6.2831853f;
constexpr float kDegree = 0.017453292f;

class DialModel : public NullModel {
 public:
  void SetNodePitch(int node, float a) override { pitch[node] = a; }
  void SetNodeRoll(int node, float a) override { roll[node] = a; }
  void SetNodeHeading(int node, float a) override { heading[node] = a; }
  void SetNodeVisible(int node, int v) override { visible[node] = v; }
  void SetNodeTextureOffset(int node, const float* uv) override { offset[node] = {uv[0], uv[1]}; }
  std::map<int, float> pitch, roll, heading;
  std::map<int, int> visible;
  std::map<int, std::pair<float, float>> offset;
};

class PitGfx : public NullGFX {
 public:
  ModelClass* gfxCreateModelInstance(int model) override { return model == 5 ? &dial : nullptr; }
  void gfxReleaseModelInstance(ModelClass** m) override { *m = nullptr; }
  DialModel dial;
};

class CockpitViewVmg : public NullVMG {
 public:
  int vmgIsCockpitView() override { return 1; }
};

class CockpitTest : public AircraftDataTest {
 protected:
  void SetUp() override {
    AircraftDataTest::SetUp();
    state = ObjectStateBlock{};
    state.body = &body;
    state.flightState = &flight;
    state.frameTime = 0.02f;
    flight = AircraftFlightState{};
    g_ObjWorld.gfx = &gfx;
    g_ObjWorld.vmg = &vmg;
    g_Jetbody.cameraOrientation = MatrixClass::Identity();
  }
  void TearDown() override {
    cockpit.Release();
    ckpFreeCockpitData(&data);
    g_ObjWorld.gfx = nullptr;
    g_ObjWorld.vmg = nullptr;
    g_ListSettings.headMoveLimit = 0;
    AircraftDataTest::TearDown();
  }
  // One seat of the given instruments, its model loaded as model 5, the seat selected.
  void Seat(const std::string& seatKeys, const std::string& sections) {
    auto ini = iniFromText("[CockpitSeat001]\nModelName=pit\n" + seatKeys + sections);
    ASSERT_EQ(1, ckpReadCockpitData(*ini, &data));
    data.seats[0].modelId = 5;
    cockpit.Attach(&data, &state);
    cockpit.SelectSeat(0);
    ASSERT_TRUE(cockpit.Model());
  }
  InstrumentItemClass& Item(int k) { return data.seats[0].instruments[k]; }
  CockpitInstrumentClass& In(int k) { return data.file->seats[0].instruments[k]; }
  float Value(int k, const CockpitWorldValues& w = {}, int* drive = nullptr) {
    int flag = 0;
    float v = cockpit.InstrumentValue(Item(k), In(k), w, &flag);
    if (drive) *drive = flag;
    return v;
  }

  PitGfx gfx;
  CockpitViewVmg vmg;
  RigidBodyClass body;
  AircraftFlightState flight{};
  ObjectStateBlock state{};
  AircraftCockpitDataClass data;
  AircraftCockpitClass cockpit;
};

TEST(CockpitSetMap, PairsMapValuesToPositions) {
  InstrumentItemClass item{};
  struct Case {
    int n;
    float v, want;
  } cases[] = {
      {0, 7.5f, 7.5f},                       // no pairs: the value itself
      {1, 10.0f, 0.0f}, {1, 10.5f, 2.0f},    // one pair: 0 up to its value, then its position
      {3, -5.0f, 2.0f}, {3, 10.0f, 2.0f},    // at or below the first value: the first position
      {3, 15.0f, 3.0f},                      // between: a straight line
      {3, 25.0f, 5.0f}, {3, 30.0f, 6.0f}, {3, 99.0f, 6.0f},
  };
  const float values[] = {10, 20, 30}, positions[] = {2, 4, 6};
  for (int i = 0; i < 3; ++i) {
    item.values[i] = values[i];
    item.positions[i] = positions[i];
  }
  for (const Case& c : cases) {
    item.pairCount = c.n;
    EXPECT_FLOAT_EQ(c.want, ckpMapInstrumentValue(item, c.v)) << c.n << " pairs, value " << c.v;
  }
  item.pairCount = 99;  // never past the table
  EXPECT_FLOAT_EQ(item.positions[15], ckpMapInstrumentValue(item, 1e9f));
}

TEST_F(CockpitTest, InstrumentsShowTheirValues) {
  Seat("Instrument[001]=Hour\nInstrument[002]=Minute\nInstrument[003]=Deviation\nInstrument[004]=LowAlt\n"
       "Instrument[005]=Indexer\nInstrument[006]=MaxG\nInstrument[007]=Speed\nInstrument[008]=Pitch\n",
       "[Hour]\nType=CLOCK_HOUR\nMovementType=ROTATION_Y\nNodeName=h\n"
       "[Minute]\nType=CLOCK_MINUTE\nMovementType=ROTATION_Y\n"
       "[Deviation]\nType=COURSE_DEVIATION\nMovementType=ROTATION_Y\n"
       "[LowAlt]\nType=LOW_ALT_WARNING_LIGHT\nMovementType=LIGHT\nSet[01].Position=1\nSet[01].Value=100\n"
       "Set[02].Position=0\nSet[02].Value=200\n"
       "[Indexer]\nType=ANGLE_OF_ATTACK_INDEXER\nMovementType=LIGHT\nSet[01].Value=8\nSet[02].Value=6\n"
       "[MaxG]\nType=MAX_G\nMovementType=ROTATION_Y\n"
       "[Speed]\nType=AIRSPEED_INDICATOR\nMovementType=ROTATION_Z\n"
       "[Pitch]\nType=PITCH_INDICATOR\nMovementType=ROTATION_X\n");
  struct Clock {
    int h, m;
    float hour;
  } clocks[] = {{0, 30, 0.5f}, {13, 30, 1.5f}, {12, 0, 12.0f}, {23, 59, 11.0f + 59 * 0.0166667f}};
  for (const Clock& c : clocks) {
    CockpitWorldValues w{};
    w.hours = c.h;
    w.minutes = c.m;
    EXPECT_NEAR(c.hour, Value(0, w), 1e-4f) << c.h << ":" << c.m;
  }
  CockpitWorldValues w{};
  w.minutes = 15;
  w.seconds = 30;
  EXPECT_NEAR(15.5f, Value(1, w), 1e-4f);
  w.bearing = 0.1f;
  w.course = 6.2f;
  EXPECT_NEAR(0.1832, Value(2, w), 1e-3) << "bearing less course, into (-pi, pi)";

  // The low-altitude light compares the height itself (its set pairs would give 1 at 150 m).
  int drive = -2;
  flight.heightAboveGround = 150;
  EXPECT_EQ(0.0f, Value(3, {}, &drive));
  EXPECT_EQ(0, drive) << "driven without the set map";
  flight.heightAboveGround = 99;
  EXPECT_EQ(1.0f, Value(3));

  // The indexer of 8 and 6 degrees lights above 8 and below 6, with the gear down, in the air.
  flight.flags = FLIGHT_GEAR_DOWN;
  struct Aoa {
    float degrees, lit;
  } indexer[] = {{9, 1}, {7, 0}, {5, 1}, {8, 0}, {6, 0}};
  for (const Aoa& a : indexer) {
    flight.alpha = a.degrees * kDegree;
    EXPECT_EQ(a.lit, Value(4)) << a.degrees << " degrees";
  }
  flight.wheelsOnGround = 1;
  flight.alpha = 9 * kDegree;
  EXPECT_EQ(0.0f, Value(4)) << "not on the ground";

  // The peak load follows the load factor while attached.
  EXPECT_FLOAT_EQ(1.0f, Value(5));
  for (float g : {3.5f, 6.25f, 2.0f}) {
    flight.loadFactor = g;
    cockpit.Update();
  }
  EXPECT_FLOAT_EQ(6.25f, Value(5));

  flight.airspeed = 180;
  EXPECT_FLOAT_EQ(180, Value(6));
  body.angles.x = 7.0f;  // wrapped into (-pi, pi)
  EXPECT_NEAR(7.0f - kTwoPi, Value(7), 1e-5f);
}

namespace {

// A controller on a route: its current point and the route's course.
struct RouteController : ObjectAIClass {
  PositionClass point{0.0, 0.0, 0.0};
  float course = 0.0f;
  bool onRoute = true;
  int GetCurrentWaypointPosition(PositionClass* out) override {
    if (onRoute && out) *out = point;
    return onRoute ? 1 : 0;
  }
  float GetRouteFloat() override { return course; }
};

}  // namespace

// The navigation instruments read the controller's route: the bearing and range of its current
// point from the aircraft and the route's course (the course deviation their difference); off a
// route they stay at 0.
TEST_F(CockpitTest, TheNavigationInstrumentsFollowTheControllersRoute) {
  Seat("Instrument[001]=Bearing\nInstrument[002]=Course\nInstrument[003]=Deviation\nInstrument[004]=Range\n",
       "[Bearing]\nType=BEARING_MARKER\nMovementType=ROTATION_Y\n"
       "[Course]\nType=COURSE_ARROW\nMovementType=ROTATION_Y\n"
       "[Deviation]\nType=COURSE_DEVIATION\nMovementType=ROTATION_Y\n"
       "[Range]\nType=RANGE_INDICATOR\nMovementType=ROTATION_Y\n");
  RouteController route;
  state.controller = &route;
  body.position = {1000.0, 2000.0, 500.0};
  struct Case {
    double x, y;
    float course, bearing, range, deviation;
  };
  const Case cases[] = {{1000, 5000, 0.0f, 0.0f, 3000, 0.0f},
                        {4000, 2000, 1.0f, 1.5707964f, 3000, 0.5707964f},
                        {0, 1000, 0.5f, 3.9269908f, 1414.2136f, -2.8561945f},
                        {1000, 1000, 6.0f, 3.1415927f, 1000, -2.8584073f}};
  for (const Case& c : cases) {
    route.point = {c.x, c.y, 0.0};
    route.course = c.course;
    const CockpitWorldValues w = cockpit.WorldValues();
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    EXPECT_NEAR(c.bearing, Value(0, w), 1e-4f);
    EXPECT_NEAR(c.course, Value(1, w), 1e-4f);
    EXPECT_NEAR(c.deviation, Value(2, w), 1e-4f);
    EXPECT_NEAR(c.range, Value(3, w), 0.01f);
  }
  route.onRoute = false;
  route.course = 0.0f;
  const CockpitWorldValues off = cockpit.WorldValues();
  EXPECT_EQ(0.0f, Value(0, off));
  EXPECT_EQ(0.0f, Value(3, off));
  state.controller = nullptr;
}

namespace {

// A light that keeps its data and where it was submitted.
struct KeptLight : LightClass {
  LightData data{};
  int submitted = 0;
  VectorClass forward{0.0f, 0.0f, 0.0f};
  LightData** GetData(LightData** out) override {
    static LightData* p;
    p = &data;
    if (out) *out = p;
    return &p;
  }
  void SubmitAt(const VectorClass*, const MatrixClass* o) override {
    ++submitted;
    forward = o->row[1];
  }
  void SubmitAtPosition(const VectorClass*) override { ++submitted; }
  void Submit() override { ++submitted; }
  void Destroy(int) override {}
};

}  // namespace

// The cockpit's spot light takes the seat's range and cones and points where the seat's light
// looks; at night (the light level at most NightLightOn) its colour is the night light's times
// the diffuse factor, by day half the sun's.
TEST_F(CockpitTest, TheCockpitSpotLightTakesTheSeatsNightLightOrTheSun) {
  Seat("LightRange=2\nLightOuterConeAngle=60\nLightInnerConeAngle=40\nLightAngles=0,-30,0\n"
       "DiffuseLightFactor=0.5\nNightLightOn=0.3\nNightLightColor=0.8,0.4,0.2\n",
       "");
  body.orientation = MatrixClass::Identity();
  KeptLight light, sun;
  sun.data.diffuse[0] = sun.data.diffuse[1] = sun.data.diffuse[2] = 0.9f;
  sun.data.direction[2] = -1.0f;  // straight down: the view does not look into it
  const MatrixClass view = MatrixClass::Identity();
  cockpit.LightCockpit(&light, view, 0.2f, &sun);
  EXPECT_EQ(1, light.submitted);
  EXPECT_EQ(2, light.data.type) << "a spot";
  EXPECT_FLOAT_EQ(2.0f, light.data.range);
  EXPECT_EQ(40, light.data.innerSpotAngle);
  EXPECT_EQ(60, light.data.outerSpotAngle);
  EXPECT_NEAR(0.4f, light.data.diffuse[0], 1e-5f) << "the night light";
  EXPECT_NEAR(0.1f, light.data.diffuse[2], 1e-5f);
  EXPECT_NEAR(-0.5f, light.forward.z, 1e-3f) << "30 degrees down";
  cockpit.LightCockpit(&light, view, 0.8f, &sun);
  EXPECT_NEAR(0.45f, light.data.diffuse[1], 1e-5f) << "half the sun's light by day";
}

TEST_F(CockpitTest, CountersAndDigitsTurnTheirNodes) {
  Seat("Instrument[001]=Digits\nInstrument[002]=Counter\n",
       "[Digits]\nType=RANGE_INDICATOR\nMovementType=DIGITAL_DISPLAY\nCounterNodeFormat=D%d\n"
       "[Counter]\nType=AIRSPEED_INDICATOR\nMovementType=ANALOG_COUNTER\nCounterNodeFormat=W%d\n");
  for (int j = 0; j < 8; ++j) {
    In(0).nodes[j] = j;       // digits on nodes 0..7
    In(1).nodes[j] = 10 + j;  // wheels on nodes 10..17
  }
  DialModel& m = gfx.dial;
  cockpit.DriveInstrument(Item(0), In(0), 305.0f, 1);
  auto digit = [&](int node) {
    for (int d = 0; d <= 10; ++d)
      if (m.offset[node] == std::make_pair(ckpDigitOffset(d)[0], ckpDigitOffset(d)[1])) return d;
    return -1;
  };
  EXPECT_EQ((std::vector<int>{5, 0, 3, 10, 10, 10, 10, 10}),
            (std::vector<int>{digit(0), digit(1), digit(2), digit(3), digit(4), digit(5), digit(6), digit(7)}))
      << "305: 3, 0, 5 and blanks above";
  cockpit.DriveInstrument(Item(0), In(0), 0.0f, 1);
  EXPECT_EQ(0, digit(0));
  EXPECT_EQ(10, digit(1));
  // The digit table's layout: five digits a row, the blank on the third row.
  EXPECT_FLOAT_EQ(0.1953125f * 3, ckpDigitOffset(8)[0]);
  EXPECT_FLOAT_EQ(0.296875f, ckpDigitOffset(8)[1]);
  EXPECT_FLOAT_EQ(0.59375f, ckpDigitOffset(10)[1]);
  EXPECT_EQ(nullptr, ckpDigitOffset(11));

  cockpit.DriveInstrument(Item(1), In(1), 3.95f, 1);
  EXPECT_NEAR(-0.35f * kTwoPi, m.pitch[10], 1e-4f) << "0.3 + 0.05 of a turn";
  EXPECT_NEAR(0.0f, m.pitch[11], 1e-6f) << "the tens wheel not at all";
  cockpit.DriveInstrument(Item(1), In(1), 19.95f, 1);
  EXPECT_NEAR(-0.95f * kTwoPi, m.pitch[10], 1e-4f);
  EXPECT_NEAR(-0.15f * kTwoPi, m.pitch[11], 1e-4f) << "the tens wheel rolls on with the last tenth";
  // A counter of less than a display unit per unit moves nothing instead of dividing by 0.
  In(1).scale = 1e9f;
  m.pitch.clear();
  cockpit.DriveInstrument(Item(1), In(1), 3.95f, 1);
  EXPECT_NEAR(0.0f, m.pitch[10], 1e-6f);
}

TEST_F(CockpitTest, TheHeadIsHeldAtItsLimitAndBouncesBack) {
  g_ListSettings.headMoveLimit = 0.1f;
  Seat("MinPitchFront=-20\nMinPitchRear=-60\nMaxYaw=150\nMinYaw=-150\nMaxPitch=80\n", "");
  cockpit.SetHead({0.15f, -0.02f, -0.3f}, {1.0f, 2.0f, -4.0f});
  cockpit.UpdateHead();
  EXPECT_FLOAT_EQ(0.1f, cockpit.HeadPosition().x);
  EXPECT_FLOAT_EQ(-0.7f, cockpit.HeadVelocity().x) << "velocity times -0.7 on the held axis";
  EXPECT_FLOAT_EQ(-0.1f, cockpit.HeadPosition().z);
  EXPECT_FLOAT_EQ(2.8f, cockpit.HeadVelocity().z);
  EXPECT_NEAR(-0.02f + 2.0f * 0.02f, cockpit.HeadPosition().y, 1e-6f) << "inside the limit it moves on";
  EXPECT_FLOAT_EQ(2.0f, cockpit.HeadVelocity().y);

  // The lowest look: the front limit ahead, the rear one behind, halfway across.
  struct Look {
    float pitch, heading, minPitch;
  } looks[] = {{0, 0, -20}, {0, 180, -60}, {0, 90, -40}, {0, -90, -40}};
  for (const Look& l : looks) {
    VectorClass view{l.pitch * kDegree, l.heading * kDegree, 0};
    float maxYaw = 0, minYaw = 0, maxPitch = 0, minPitch = 0;
    ASSERT_EQ(1, cockpit.GetHeadLimits(&view, &maxYaw, &minYaw, &maxPitch, &minPitch));
    EXPECT_NEAR(l.minPitch * kDegree, minPitch, 1e-4f) << "heading " << l.heading;
    EXPECT_NEAR(150 * kDegree, maxYaw, 1e-5f);
    EXPECT_NEAR(80 * kDegree, maxPitch, 1e-5f);
  }
  // Out of the cockpit view the head rests.
  class OutsideVmg : public NullVMG {
   public:
    int vmgIsCockpitView() override { return 0; }
  } outside;
  g_ObjWorld.vmg = &outside;
  cockpit.UpdateHead();
  EXPECT_FLOAT_EQ(0.0f, cockpit.HeadPosition().x);
  g_ObjWorld.vmg = &vmg;
}

TEST_F(CockpitTest, WithoutASeatTheViewIsTheAircraftsOwn) {
  body.position = {100, 200, 300};
  float a = 0, b = 0, c = 0;
  EXPECT_EQ(0, cockpit.GetClipDistances(&a, &b, &c));
  PositionClass eye{};
  cockpit.Attach(&data, &state);
  cockpit.GetViewPosition(&eye);
  EXPECT_DOUBLE_EQ(300, eye.z);
  cockpit.SelectSeat(0);  // no seats
  EXPECT_EQ(nullptr, cockpit.Seat());
  EXPECT_EQ(0, cockpit.IsOpenCockpit());
  VectorClass lo{}, hi{};
  EXPECT_EQ(0, cockpit.GetMovementLimits(&lo, &hi));
}

// The HUD draws once a drawn frame of the player's cockpit, hidden or without a model too; an
// AI aircraft's cockpit never draws it.
TEST_F(CockpitTest, ThePlayersCockpitDrawsTheHudEachDrawnFrame) {
  struct HudAVN : NullAVN {
    int huds = 0;
    void avnUpdateHud() override { ++huds; }
  } avn;
  g_Jetbody.avn = &avn;
  Seat("", "");
  cockpit.Draw(1);
  EXPECT_EQ(0, avn.huds) << "not the player's aircraft";
  state.status |= STATUS_PLAYER;
  cockpit.Draw(1);
  cockpit.Draw(0);
  EXPECT_EQ(2, avn.huds);
  cockpit.ReleaseModel();
  cockpit.Draw(1);
  EXPECT_EQ(3, avn.huds) << "a seat without its model still has its HUD";
  g_Jetbody.avn = nullptr;
  cockpit.Draw(1);
  EXPECT_EQ(3, avn.huds);
}

}  // namespace
