// The TV display through the real Sensorpack70: its texture, the view it looks through, the
// tracking camera and the overlay.
#include <cstdio>

#include "AvionicsTestWorld.h"

namespace {

// The body holds its keys with newlines between them, and the closing newline lets sections be
// joined end to end. An empty body still writes the header, so the section exists without keys.
std::string Section(const std::string& name, const std::string& body) { return "[" + name + "]\n" + body + "\n"; }

// The record starts zeroed, so the rest angles are 0 and the sight texture name is empty until a
// test sets them. The track rate is in degrees a second.
CameraDataClass Camera(float fov, uint32_t flags = 0, float trackRate = 0.0f, float gimbal = 30.0f) {
  CameraDataClass c{};
  c.fieldOfView = fov;
  c.flags = flags;
  c.seekerTrackRate = trackRate;
  c.seekerGimbalLimit = gimbal;
  return c;
}

// The tests share one pattern: load data, create a jet, write what it reports into its script,
// attach it, then Step. A change to the script shows in the display after the next Step, so the
// tests read T() after stepping.
class Tv : public AvionicsWorld {
 protected:
  // The base set-up runs first because it provides obj, which answers the GROUND flag. The three
  // picture names are given to the graphics peer before any data or camera names them as textures.
  void SetUp() override {
    AvionicsWorld::SetUp();
    for (const char* name : {"sight.tga", "search.tga", "ov.tga"}) gfx.files[name] = {16, 16};
    ground = obj->objGetNamedValue("GROUND");
  }
  // The base data with a TVDisplayData section (and CameraData when given).
  void LoadTv(const std::string& tv, const std::string& camera = "", const std::string& more = "") {
    // An empty camera string leaves the CameraData section out altogether instead of writing it
    // without keys. Extra sections in more go last and must bring their own headers.
    Load(Data() + Section("TVDisplayData", tv) + (camera.empty() ? "" : Section("CameraData", camera)) + more);
  }
  // The display is asked of the probe again at each call, so a test sees its present state after a
  // Load, an unload or a Step.
  const TvDisplayClass& T() { return *probe->GetTv(); }
  // A store of the owner's selected station with a seeker.
  int Store(float fov, float trackRate, float gimbal = 40.0f) {
    // The store is created far below the flight. The camera checks measure from the owner's place
    // and the mount offset, so this position has no part in them.
    int id = Create(Jet(0, 0, -500));
    TestjetScript& s = Script(id);
    s.seekerFov = fov;
    s.seekerTrackRate = trackRate;
    s.seekerGimbal = gimbal;
    // Half of this length is added forward of the mount: with the offset's y of 2 the camera
    // stands 2 + 1.5 = 3.5 m ahead in body axes.
    s.storeLength = 3.0f;
    s.mountOffset = {1.0f, 2.0f, -0.5f};
    return id;
  }
  // The flags a jet record starts with are replaced by GROUND before creation, and the object
  // joins the ground group.
  int GroundTarget(double x, double y, double z) {
    TestjetRecord r = Jet(x, y, z, 0, 1);
    r.flags = ground;
    return Create(r, groundGroup);
  }
  // What earlier draws recorded is dropped first, so the tests can count exactly the lines and
  // quads of this one.
  void Draw() {
    gfx.quads.clear();
    gfx.lines.clear();
    avn->avnDrawRadar();
  }
  // Lines drawn into other textures are left out. The result is a copy, so it outlives the next
  // Draw.
  std::vector<PeerGfx::DrawnLine> Lines() {
    std::vector<PeerGfx::DrawnLine> out;
    for (auto& l : gfx.lines)
      if (l.target == avn->avnGetTVScopeTexture()) out.push_back(l);
    return out;
  }
  // The world direction of body angles of the aircraft.
  VectorClass Direction(const MatrixClass& m, float el, float az) {
    // Angles are in radians. Zero gives (0, 1, 0), straight ahead; positive azimuth turns right
    // and positive elevation up. The matrix rows are the right, forward and up axes in the world,
    // so the result is their sum weighted by b.
    VectorClass b{std::sin(az) * std::cos(el), std::cos(az) * std::cos(el), std::sin(el)};
    return {b.x * m.row[0].x + b.y * m.row[1].x + b.z * m.row[2].x, b.x * m.row[0].y + b.y * m.row[1].y + b.z * m.row[2].y,
            b.x * m.row[0].z + b.y * m.row[1].z + b.z * m.row[2].z};
  }
  int ground = 0;
};

// A size of 100 rounds up to 128 and 5000 is held at 2048, while 0 and -7 both give 128. Without
// keys the radar's texture is shared, and there the size it came back with counts: 100 by 60
// becomes 128 by 64, each side rounded by itself.
TEST_F(Tv, TheTextureIsItsOwnOrTheRadarsRoundedToPowersOfTwo) {
  const struct {
    const char* keys;
    int answerW, answerH;  // what a 128 render target comes back as (0: as asked)
    int width, height, owns;
  } cases[] = {
      {"UseRadarTexture=FALSE\nTVDisplayTextureSize=100", 0, 0, 128, 128, 1},
      {"UseRadarTexture=FALSE\nTVDisplayTextureSize=0", 0, 0, 128, 128, 1},
      {"UseRadarTexture=FALSE\nTVDisplayTextureSize=5000", 0, 0, 2048, 2048, 1},
      {"UseRadarTexture=FALSE\nTVDisplayTextureSize=-7", 0, 0, 128, 128, 1},
      {"", 100, 60, 128, 64, 0},
      {"UseRadarTexture=TRUE", 0, 0, 128, 128, 0},
  };
  for (const auto& c : cases) {
    // An answer left from the case before would change the size of this one's target.
    gfx.renderTargetAnswer.clear();
    if (c.answerW) gfx.renderTargetAnswer[128] = {c.answerW, c.answerH};
    LoadTv(c.keys);
    EXPECT_EQ(c.width, T().m_Width) << c.keys;
    EXPECT_EQ(c.height, T().m_Height) << c.keys;
    EXPECT_EQ(c.owns, T().m_OwnsTexture) << c.keys;
    // Sharing is checked from outside by comparing the two handles, beside the ownership flag
    // inside the display.
    EXPECT_EQ(c.owns == 0, avn->avnGetTVScopeTexture() == avn->avnGetRadarScopeTexture()) << c.keys;
    EXPECT_NE(-1, avn->avnGetTVScopeTexture());
    avn->avnUnload();
    EXPECT_EQ(-1, T().m_Texture);
  }
  LoadTv("UseRadarTexture=FALSE");
  std::vector<int> released = gfx.released;
  // The handle must be taken before the unload, which sets it to -1.
  int own = avn->avnGetTVScopeTexture();
  avn->avnUnload();
  EXPECT_NE(std::find(gfx.released.begin(), gfx.released.end(), own), gfx.released.end()) << "its own is released";
  Load(Data());
  EXPECT_EQ(-1, avn->avnGetTVScopeTexture()) << "no TVDisplayData: no TV display";
}

// On a 128 texture the limits stay within 1 to 126: 0 and -5 rise to 1, 500 and 127 drop to 126.
// Values already inside, such as 8 and 120, are kept.
TEST_F(Tv, LimitsStayAPixelInsideAndNormaliseToTheDisplay) {
  const struct {
    const char* keys;
    int limits[4];
  } cases[] = {
      {"", {1, 126, 1, 126}},
      {"DisplayLimitLeft=0\nDisplayLimitTop=-5", {1, 126, 1, 126}},
      {"DisplayLimitLeft=1\nDisplayLimitRight=500\nDisplayLimitBottom=127", {1, 126, 1, 126}},
      {"DisplayLimitLeft=8\nDisplayLimitRight=120\nDisplayLimitTop=16\nDisplayLimitBottom=100", {8, 120, 16, 100}},
  };
  for (const auto& c : cases) {
    LoadTv(std::string("UseRadarTexture=FALSE\n") + c.keys);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(c.limits[i], T().m_Limits[i]) << c.keys << " " << i;
    const float* n = T().m_Normalised;
    // The order is left, right, top, bottom, then the half width and half height of the picture.
    // Limits of 8, 120, 16 and 100 give -0.875, 0.875, 0.75 and -0.5625. The last two take the
    // larger side, here 0.875 and 0.75.
    EXPECT_FLOAT_EQ(c.limits[0] / 64.0f - 1, n[0]);
    EXPECT_FLOAT_EQ((c.limits[1] - 64) / 64.0f, n[1]);
    EXPECT_FLOAT_EQ(1 - c.limits[2] / 64.0f, n[2]);
    EXPECT_FLOAT_EQ(-(c.limits[3] - 64) / 64.0f, n[3]);
    EXPECT_FLOAT_EQ(std::max(n[1], -n[0]), n[4]);
    EXPECT_FLOAT_EQ(std::max(n[2], -n[3]), n[5]);
  }
  LoadTv("UseRadarTexture=FALSE");
  // These are exact in binary, 62/64 and 63/64, so they are compared without a tolerance. The
  // sides differ because pixel 1 lies 63 from the centre and pixel 126 lies 62.
  const float wanted[6] = {-0.984375f, 0.96875f, 0.984375f, -0.96875f, 0.984375f, 0.984375f};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(wanted[i], T().m_Normalised[i]) << i;
}

// A camera with two fields of view needs both above 0: a CameraFOV of 20 with a SearchFOV of 0 is
// refused as a whole.
TEST_F(Tv, ACameraWithoutAFieldOfViewIsNotUsed) {
  const struct {
    const char* camera;
    int present;
  } cases[] = {{"CameraFOV=20", 1}, {"CameraFOV=0", 0}, {"CameraFOV=-3", 0}, {"CameraFOV=20\nDualFOV=TRUE\nSearchFOV=0", 0},
               {"CameraFOV=20\nDualFOV=TRUE\nSearchFOV=40", 1}};
  for (const auto& c : cases) {
    // Messages from the previous case would otherwise count as this one's.
    capture.lines.clear();
    LoadTv("UseRadarTexture=FALSE", c.camera);
    MakeOwner();
    EXPECT_EQ(c.present, T().m_Slots[0].present) << c.camera;
    bool told = false;
    for (const std::string& l : capture.lines) told |= l.find("field of view") != std::string::npos;
    // This works both ways: a refused camera must be reported, and an accepted one must not be.
    EXPECT_EQ(c.present == 0, told) << c.camera;
    Command(27);
    EXPECT_EQ(c.present ? 8 : 5, avn->avnGetRadarMode()) << "the TV mode only with a camera";
    avn->avnAttach(nullptr);
  }
  // The aircraft's camera and designator, and a seeker, of no field of view.
  LoadTv("UseRadarTexture=FALSE");
  // The same rule is now tried on cameras that come from the aircraft at attach instead of from
  // the data file.
  int me = Create(Jet(0, 0, 3000));
  Script(me).hasCamera = 1;
  Script(me).camera = Camera(0.0f);
  Script(me).hasDesignator = 1;
  Script(me).designator = Camera(-1.0f);
  capture.lines.clear();
  avn->avnAttach(obj->objGetObject(me));
  EXPECT_EQ(0, T().m_Slots[0].present);
  EXPECT_EQ(0, T().m_Slots[1].present);
  EXPECT_EQ(0, T().m_CameraFromAircraft);
  int store = Store(4.0f, 10.0f);
  Script(me).selectedStore = store;
  Script(me).guidanceKind = 5;
  Step();
  ASSERT_EQ(2, T().m_State);
  EXPECT_EQ(4.0f, T().m_Slots[2].data.fieldOfView);
  // The weapon stays selected here, so the display remains on its seeker while the seeker's report
  // turns unusable.
  Script(store).seekerFov = -2.0f;
  Step();
  EXPECT_EQ(4.0f, T().m_Slots[2].data.fieldOfView) << "a seeker of no field of view keeps the last";
  EXPECT_EQ(10.0f, T().m_Slots[2].data.seekerTrackRate);
}

// Which sensor the display looks through, frame by frame.
TEST_F(Tv, TheViewFollowsTheSelectedWeaponAndTheSensorsReported) {
  // The camera comes from the data, so the TV mode works although the jet itself reports none.
  LoadTv("UseRadarTexture=FALSE", "CameraFOV=20");
  int me = Create(Jet(0, 0, 3000));
  Script(me).hasDesignator = 1;
  Script(me).designator = Camera(5.0f);
  avn->avnAttach(obj->objGetObject(me));
  int store = Store(3.0f, 10.0f);
  // The rows form one sequence, each starting in the state the row before left, so their order
  // matters. State 0 is off, 1 the camera, 2 a weapon's seeker and 3 the designator. Going from 3
  // to 2 keeps the previous state at 1, so the end of the weapon views leads back to the camera.
  const struct {
    const char* what;
    int kind, store, designator, tvCommand;
    int state, previous;
  } steps[] = {
      {"off", -1, 0, 1, 0, 0, 0},
      {"a TV weapon from off", 5, 1, 1, 0, 2, 0},
      {"deselected: back to off", -1, 0, 1, 0, 0, 0},
      {"a TV weapon without its object", 6, 0, 1, 0, 0, 0},
      {"the TV mode", -1, 0, 1, 27, 1, 0},
      {"a TV weapon", 6, 1, 1, 0, 2, 1},
      {"deselected: the camera", -1, 0, 1, 0, 1, 0},
      {"a designated weapon", 4, 1, 1, 0, 3, 1},
      {"another kind keeps the designator", 7, 0, 1, 0, 3, 1},
      {"a TV weapon from the designator", 5, 1, 1, 0, 2, 1},
      {"the designator again", 4, 1, 1, 0, 3, 1},
      {"a radar missile ends it", 11, 0, 1, 0, 1, 0},
      {"the designator gone", 4, 1, 0, 0, 1, 0},
      {"and not back with it", 4, 1, 1, 0, 1, 0},
  };
  for (const auto& s : steps) {
    Script(me).guidanceKind = s.kind;
    Script(me).selectedStore = s.store ? store : -1;
    Script(me).hasDesignator = s.designator;
    // The command goes before the Step, so the state checked below already includes it.
    if (s.tvCommand) Command(s.tvCommand);
    Step();
    EXPECT_EQ(s.state, T().m_State) << s.what;
    EXPECT_EQ(s.previous, T().m_PreviousState) << s.what;
    EXPECT_EQ(s.state, avn->avnIsTvActive() ? T().m_State : 0) << s.what;
  }
  // A designator that was once not reported stays dropped: the last row reports it again, but
  // stepping does not take it up.
  EXPECT_EQ(0, T().m_Slots[1].present);
}

// This camera is read at attach, so the script, the sight's name and the directory are all set
// before it. Afterwards it has to be reported on as the flight goes, or the slot empties and the
// view closes.
TEST_F(Tv, TheAircraftsCameraLeavesTheViewWhenNoLongerReported) {
  LoadTv("UseRadarTexture=FALSE");
  int me = Create(Jet(0, 0, 3000));
  Script(me).hasCamera = 1;
  Script(me).camera = Camera(12.0f);
  std::snprintf(Script(me).camera.sightTexture, 64, "sight.tga");
  flt.directory = dir;
  avn->avnAttach(obj->objGetObject(me));
  EXPECT_EQ(1, T().m_CameraFromAircraft);
  EXPECT_NE(-1, T().m_Slots[0].sightTexture);
  Command(27);
  Step();
  ASSERT_EQ(1, T().m_State);
  Script(me).hasCamera = 0;
  Step();
  EXPECT_EQ(0, T().m_State);
  EXPECT_EQ(0, T().m_Slots[0].present);
  Command(26);
  Command(27);
  Step();
  EXPECT_EQ(0, T().m_State) << "no camera to look through";
}

// A seeker of track rate 0 looks straight at its target; the camera stands at the store's
// mount, half its length forward.
TEST_F(Tv, ASeekerOfTrackRateZeroFollowsAtOnceAndNeverLocks) {
  LoadTv("UseRadarTexture=FALSE");
  int me = Create(Jet(0, 0, 3000));
  // Pitch, heading and bank are all nonzero, so a swapped axis or a wrong sign between body and
  // world would show in the checks below.
  Script(me).angles = {5 * kDeg, 30 * kDeg, -10 * kDeg};
  avn->avnAttach(obj->objGetObject(me));
  int store = Store(4.0f, 0.0f);
  int target = GroundTarget(2000, 3000, 2500);
  Script(me).guidanceKind = 5;
  Script(me).selectedStore = store;
  Script(me).targetId = target;
  Script(me).designationSwitch = 1;
  MatrixClass m;
  // The orientation is read once, so the checks rely on the jet holding its attitude and its place
  // at (0, 0, 3000) through the loop.
  jets->Orientation(me, &m);
  for (int frame = 0; frame < 5; ++frame) {
    // The jumps grow by 150 m a frame, from 0 to 600 m, so a camera that lagged behind would be
    // seen at once.
    Script(target).position.x += 150.0 * frame;
    Step(0.05f);
    ASSERT_EQ(2, T().m_State);
    // A new view starts a new track.
    EXPECT_EQ(frame > 0, T().m_Designating == 1) << frame;
    EXPECT_EQ(0, T().m_Locked) << frame;
    PositionClass cam;
    avn->avnGetTvCameraPosition(&cam);
    // Mount (1, 2, -0.5) plus 1.5 m forward, in body axes.
    VectorClass off{1.0f, 3.5f, -0.5f};
    EXPECT_NEAR(off.x * m.row[0].x + off.y * m.row[1].x + off.z * m.row[2].x, cam.x, 1e-4);
    EXPECT_NEAR(3000 + off.x * m.row[0].z + off.y * m.row[1].z + off.z * m.row[2].z, cam.z, 1e-4);
    PositionClass p = Script(target).position;
    double d[3] = {p.x - cam.x, p.y - cam.y, p.z - cam.z};
    double b[3];
    // Taking the product with each row turns the world direction back into body axes. It starts at
    // the camera, not the jet's centre: 1 m across the line of sight at about 3.6 km is some
    // 0.0003 radians, well above the tolerance.
    for (int i = 0; i < 3; ++i) b[i] = d[0] * m.row[i].x + d[1] * m.row[i].y + d[2] * m.row[i].z;
    EXPECT_NEAR(std::atan2(b[0], b[1]), T().m_CameraAngles[1], 1e-5) << frame;
    EXPECT_NEAR(std::atan2(b[2], std::hypot(b[0], b[1])), T().m_CameraAngles[0], 1e-5) << frame;
    MatrixClass o;
    avn->avnGetTvCameraOrientation(&o);
    VectorClass want = Direction(m, T().m_CameraAngles[0], T().m_CameraAngles[1]);
    EXPECT_NEAR(want.x, o.row[1].x, 1e-5);
    EXPECT_NEAR(want.y, o.row[1].y, 1e-5);
    EXPECT_NEAR(want.z, o.row[1].z, 1e-5);
  }
}

// The camera's angle after one step of `step` radians from azimuth `from` toward `to` (level):
// it moves along the chord between the two directions.
double ChordStep(double from, double to, double step) {
  // The chord is cut at step / e and the point there gives the new angle. From 0 to 10 degrees
  // with a step of 2, k is 0.2 and the result about 1.995 degrees, already outside the tests'
  // tolerance of a plain 2. The two azimuths must differ, as e divides, and the step must not
  // exceed e.
  double fx = std::sin(from), fy = std::cos(from), tx = std::sin(to), ty = std::cos(to);
  double e = std::acos(fx * tx + fy * ty);
  double k = step / e;
  return std::atan2(fx + (tx - fx) * k, fy + (ty - fy) * k);
}

// A tracking camera slews at its rate and locks on arrival; a mission target whose position is
// no longer answered is remembered for 2 s; a new object is a new target.
TEST_F(Tv, TheDesignatorSlewsLocksRemembersAndForgets) {
  LoadTv("UseRadarTexture=FALSE");
  int me = Create(Jet(0, 0, 3000));
  Script(me).hasDesignator = 1;
  Script(me).designator = Camera(10.0f, 0, 20.0f, 60.0f);
  avn->avnAttach(obj->objGetObject(me));
  // A mission target 10 degrees right, level with the camera.
  Script(me).guidanceKind = 4;
  // The store's seeker rate of 10 plays no part: the view is the designator's, and its 20 degrees
  // a second give the 2 degree steps expected below.
  Script(me).selectedStore = Store(3.0f, 10.0f);
  Script(me).hasMissionTarget = 1;
  Script(me).orderedTarget = 77;
  Script(me).designationSwitch = 1;
  msn.targets[77] = {3000 * std::sin(10 * kDeg), 3000 * std::cos(10 * kDeg), 3000.0};
  Step(0.1f);
  ASSERT_EQ(3, T().m_State);
  EXPECT_EQ(77, T().m_MissionTarget);
  const double once = ChordStep(0, 10 * kDeg, 2 * kDeg);
  EXPECT_NEAR(once, T().m_CameraAngles[1], 2e-5) << "20 degrees a second for 0.1 s";
  Step(0.1f);
  // The second step starts from where the first really ended, a little short of 2 degrees, so the
  // expected values are chained.
  EXPECT_NEAR(ChordStep(once, 10 * kDeg, 2 * kDeg), T().m_CameraAngles[1], 2e-5);
  EXPECT_NEAR(0.0f, T().m_CameraAngles[0], 1e-5);
  EXPECT_EQ(0, T().m_Locked);
  // About 8 degrees remain, roughly four steps at 2 degrees each; the others leave time to arrive
  // and lock.
  for (int i = 0; i < 10; ++i) Step(0.1f);
  EXPECT_EQ(1, T().m_Locked);
  EXPECT_NEAR(10 * kDeg, T().m_CameraAngles[1], 1e-5);
  EXPECT_EQ(1, T().m_MemoryValid);
  // Lost: the remembered point for 2 s, then the rest angles.
  msn.targets.erase(77);
  // Nineteen steps make 1.9 s and the two after them 2.1 s, on either side of the 2 s limit with
  // room for rounding in the summed time.
  for (int i = 0; i < 19; ++i) Step(0.1f);
  EXPECT_EQ(1, T().m_MemoryValid);
  EXPECT_NEAR(10 * kDeg, T().m_CameraAngles[1], 1e-5) << "still on the remembered point";
  Step(0.1f, 2);
  EXPECT_EQ(0, T().m_MemoryValid);
  EXPECT_EQ(0, T().m_Locked);
  // Two seconds are ample for the 10 degrees back at 20 degrees a second.
  Step(0.1f, 20);
  EXPECT_NEAR(0.0f, T().m_CameraAngles[1], 1e-5) << "back at rest";

  // An object tracked and locked, freed; the next one made (wherever it lands) is a new track.
  Script(me).hasMissionTarget = 0;
  int first = GroundTarget(3000 * std::sin(-5 * kDeg), 3000 * std::cos(-5 * kDeg), 3000);
  Script(me).targetId = first;
  Step(0.1f, 20);
  ASSERT_EQ(1, T().m_Locked);
  ASSERT_EQ(first, T().m_LastTracked.GetId());
  // Clearing the active flag does not free the object at once; the Step that follows does, and the
  // display must have let go of it by then.
  obj->objGetObject(first)->SetActive(0);
  Step(0.1f);
  ASSERT_EQ(nullptr, obj->objGetObject(first)) << "freed";
  EXPECT_EQ(0, T().m_Locked);
  EXPECT_EQ(-1, T().m_LastTracked.GetId());
  // The starting angle is taken from the display, so the last check tests one step toward the new
  // object and not where the camera was left.
  const double before = T().m_CameraAngles[1];
  int next = GroundTarget(3000 * std::sin(-25 * kDeg), 3000 * std::cos(-25 * kDeg), 3000);
  Script(me).targetId = next;
  Step(0.1f);
  EXPECT_EQ(next, T().m_LastTracked.GetId());
  EXPECT_EQ(0, T().m_Locked);
  EXPECT_NEAR(ChordStep(before, -25 * kDeg, 2 * kDeg), T().m_CameraAngles[1], 2e-5);
}

// Crossing the zenith the camera's step may point straight up: it keeps its orientation rather
// than build one from no right axis.
TEST_F(Tv, AStepStraightUpKeepsTheLastOrientation) {
  LoadTv("UseRadarTexture=FALSE");
  int me = Create(Jet(0, 0, 3000));
  Script(me).hasDesignator = 1;
  // 80 degrees up: the target behind and as high, 20 degrees across the zenith; half of that in
  // the first step.
  Script(me).designator = Camera(10.0f, 0, 100.0f, 180.0f);
  // The step covers 100 x 0.1 = 10 of the 20 degrees, so it lands halfway along the chord. There
  // the forward parts of the two directions cancel and only the upward part is left, which gives
  // no right axis.
  Script(me).designator.angles = {80 * kDeg, 0.0f, 0.0f};
  avn->avnAttach(obj->objGetObject(me));
  Script(me).guidanceKind = 4;
  Script(me).selectedStore = Store(3.0f, 10.0f);
  int target = GroundTarget(0, -1000 * std::cos(80 * kDeg), 3000 + 1000 * std::sin(80 * kDeg));
  Script(me).targetId = target;
  Script(me).designationSwitch = 1;
  Step(0.1f);
  ASSERT_EQ(3, T().m_State);
  MatrixClass o;
  avn->avnGetTvCameraOrientation(&o);
  // An orientation built from a zero right axis would show here as values that are not finite or
  // rows not of length 1.
  for (const VectorClass& r : o.row) {
    EXPECT_TRUE(std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.z));
    EXPECT_NEAR(1.0f, r.Length(), 1e-4f);
  }
  EXPECT_NEAR(0.0f, o.row[0].Dot(o.row[1]), 1e-4f);
  EXPECT_TRUE(std::isfinite(T().m_CameraAngles[0]) && std::isfinite(T().m_CameraAngles[1]));
  MatrixClass rest;
  jets->Orientation(me, &rest);
  // This is the rest direction, 80 degrees up in the jet's own axes, which the camera must still
  // hold after the step it could not take.
  VectorClass up = Direction(rest, 80 * kDeg, 0.0f);
  EXPECT_NEAR(up.z, o.row[1].z, 1e-5f) << "where it was";
  EXPECT_NEAR(up.y, o.row[1].y, 1e-5f);
  // Off the symmetric crossing it goes on and gets there.
  Script(target).position.x += 30.0;
  for (int i = 0; i < 20; ++i) Step(0.1f);
  EXPECT_EQ(1, T().m_Locked);
}

// The gate of a designated mission target: its radius against the view's half width there.
TEST_F(Tv, TheGateSizeIsTheTargetsShareOfTheViewWithinItsBounds) {
  // Without a target or a radius the size is 0.04. A radius of 5 counts as 18 m against the half
  // width 3000 x tan(2.5 degrees), about 131 m, so 0.137; a radius of 50 counts as 36 m. At 300 m
  // that same 36 would give 2.75 and is held at 0.4, while 0.5 at 3000 m is raised to 0.03125.
  const struct {
    float radius, distance;
    bool target;
    float size;
  } cases[] = {
      {5.0f, 3000.0f, false, 0.04f},
      {0.0f, 3000.0f, true, 0.04f},
      {5.0f, 3000.0f, true, float(18.0 / (3000 * std::tan(2.5 * 0.017453292)))},
      {50.0f, 3000.0f, true, float(36.0 / (3000 * std::tan(2.5 * 0.017453292)))},
      {10.0f, 300.0f, true, 0.4f},
      {0.5f, 3000.0f, true, 0.03125f},
  };
  // At 128 the gate is drawn as lines and at 256 as quads, but its place and size are the same
  // fractions of the picture.
  for (int width : {128, 256}) {
    for (const auto& c : cases) {
      LoadTv("UseRadarTexture=FALSE\nTVDisplayTextureSize=" + std::to_string(width));
      int me = Create(Jet(0, 0, 3000));
      Script(me).hasDesignator = 1;
      Script(me).designator = Camera(5.0f, CAMERA_GATE_TYPE_3, 0.0f, 60.0f);
      avn->avnAttach(obj->objGetObject(me));
      Script(me).guidanceKind = 4;
      Script(me).selectedStore = Store(3.0f, 10.0f);
      Script(me).designationSwitch = 1;
      // In the first case the mission module still knows target 77; the jet just does not report
      // having it.
      Script(me).hasMissionTarget = c.target;
      Script(me).orderedTarget = 77;
      msn.targets[77] = {0.0, c.distance, 3000.0};
      msn.radii[77] = c.radius;
      // Two steps are needed because a new view does not designate in its first frame.
      Step(0.02f, 2);
      ASSERT_EQ(3, T().m_State);
      Draw();
      const float* n = T().m_Normalised;
      if (width == 128) {
        // The gate is two upright lines at plus and minus the size, running from the top limit to
        // the bottom one, followed by two level lines.
        std::vector<PeerGfx::DrawnLine> l = Lines();
        ASSERT_EQ(4u, l.size());
        EXPECT_NEAR(c.size, l[0].x0, 1e-5f) << c.radius << " " << c.distance;
        EXPECT_NEAR(-c.size, l[1].x0, 1e-5f);
        EXPECT_FLOAT_EQ(n[2], l[0].y0);
        EXPECT_FLOAT_EQ(n[3], l[0].y1);
        EXPECT_NEAR(c.size, l[2].y0, 1e-5f);
        EXPECT_FLOAT_EQ(0.5f, l[0].alpha) << "the gate colour";
      } else {
        EXPECT_TRUE(Lines().empty());
        std::vector<DrawnQuad> q = gfx.QuadsInto(avn->avnGetTVScopeTexture());
        ASSERT_EQ(4u, q.size());
        EXPECT_NEAR(c.size, q[0].CentreX(), 1e-5f);
        // Of corners 1 and 2 one lies across the line and the other along it, so the sum is the
        // width whichever comes first. At 256 pixels 0.015625 is two pixels.
        EXPECT_NEAR(0.015625f, std::fabs(q[0].x[0] - q[0].x[2]) + std::fabs(q[0].x[0] - q[0].x[1]), 1e-5f)
            << "lines 0.015625 wide";
      }
      avn->avnAttach(nullptr);
    }
  }
}

// The gimbal mark at the camera's angles: the cross clamps at 0.8, the square at 0.98.
TEST_F(Tv, GimbalMarksFollowTheCameraAndClamp) {
  // Type 1 puts 30 degrees at 1, so 10 degrees right is a third. Type 2 divides by half the 30
  // degree view and reverses the signs: 3 degrees right gives -0.2. Angles of 30 and 20 degrees
  // run past the bounds and clamp.
  const struct {
    int type;
    float el, az;  // degrees
    float x, y;
  } cases[] = {
      {1, 5.0f, 10.0f, 10 * kDeg * 1.9098593f, 5 * kDeg * 1.9098593f},
      {1, -40.0f, 30.0f, 0.8f, -0.8f},
      {2, 5.0f, 3.0f, -3 / (30 * 0.008726646f) * kDeg, -5 / (30 * 0.008726646f) * kDeg},
      {2, -20.0f, 20.0f, -0.98f, 0.98f},
  };
  for (const auto& c : cases) {
    char camera[160];
    // The key takes azimuth before elevation, while m_CameraAngles holds elevation at index 0 and
    // azimuth at 1.
    std::snprintf(camera, sizeof camera, "CameraFOV=30\nGimbleAngleDisplayType=%d\nCameraAngles=%g,%g,0", c.type, c.az, c.el);
    LoadTv("UseRadarTexture=FALSE\nGimbleAngleColor=0,1,0,0.75", camera);
    MakeOwner();
    Command(27);
    Step();
    ASSERT_EQ(1, T().m_State);
    EXPECT_NEAR(c.az * kDeg, T().m_CameraAngles[1], 1e-5f);
    Draw();
    if (c.type == 1) {
      std::vector<PeerGfx::DrawnLine> l = Lines();
      // The first line is the upright of the cross and the second the level one. With arms of 0.2,
      // a centre clamped at 0.8 just reaches the edge at 1.
      ASSERT_EQ(2u, l.size());
      EXPECT_NEAR(c.x, l[0].x0, 1e-5f);
      EXPECT_NEAR(c.y - 0.2f, l[0].y0, 1e-5f);
      EXPECT_NEAR(c.y + 0.2f, l[0].y1, 1e-5f);
      EXPECT_NEAR(c.x - 0.2f, l[1].x0, 1e-5f);
      EXPECT_FLOAT_EQ(0.75f, l[0].alpha);
    } else {
      std::vector<DrawnQuad> q = gfx.QuadsInto(avn->avnGetTVScopeTexture());
      ASSERT_EQ(1u, q.size());
      EXPECT_NEAR(c.x, q[0].CentreX(), 1e-5f);
      EXPECT_NEAR(c.y, q[0].CentreY(), 1e-5f);
      EXPECT_NEAR(0.016f, q[0].HalfWidth(), 1e-6f);
    }
    avn->avnAttach(nullptr);
  }
}

// The quads must come in the order sight, filter, overlay, as later ones cover earlier ones. A
// camera with the bypass flag leaves out the filter, so two remain of three.
TEST_F(Tv, TheOverlayDrawsSightFilterAndOverlayOverThePicture) {
  for (int filtered : {1, 0}) {
    LoadTv("UseRadarTexture=FALSE\nOverlayTexture=ov.tga\nApplyFilter=TRUE\nFilterMaterial=Green\nDisplayLimitLeft=8",
           "", Section("Green", "DiffuseColor=0,1,0"));
    // The aircraft's camera brings its sight picture.
    int me = Create(Jet(0, 0, 3000));
    Script(me).hasCamera = 1;
    Script(me).camera = Camera(30.0f, filtered ? 0u : uint32_t(CAMERA_BYPASS_FILTER));
    std::snprintf(Script(me).camera.sightTexture, 64, "sight.tga");
    avn->avnAttach(obj->objGetObject(me));
    Command(27);
    Step();
    ASSERT_EQ(1, T().m_State);
    Draw();
    std::vector<DrawnQuad> q = gfx.QuadsInto(avn->avnGetTVScopeTexture());
    ASSERT_EQ(size_t(2 + filtered), q.size()) << filtered;
    EXPECT_EQ(gfx.named["sight.tga"], q[0].texture);
    // With the left limit at 8 the right side is the larger, (126 - 64) / 64 = 0.96875, so the
    // sight stops short of the texture's edge while the overlay below fills it.
    EXPECT_FLOAT_EQ(T().m_Normalised[4], q[0].HalfWidth()) << "the sight over the picture's extent";
    EXPECT_EQ(gfx.named["ov.tga"], q.back().texture);
    EXPECT_FLOAT_EQ(1.0f, q.back().HalfWidth());
    // The camera the world is drawn through: the display limits, a fifth of the view, no IR.
    NullCamera camera;
    CameraParams* p = nullptr;
    camera.GetParams(&p);
    // The bit is set beforehand so that its being clear afterwards shows the setup removed it. p
    // points at the camera's own parameters, so the changes are read through it without asking
    // again.
    p->flags = 0x4;
    avn->avnSetupTvCamera(&camera);
    EXPECT_EQ(8, p->left);
    EXPECT_EQ(126, p->right);
    EXPECT_FLOAT_EQ(6.0f, p->fov);
    EXPECT_EQ(0, p->flags & 0x4);
    avn->avnAttach(nullptr);
  }
}

}  // namespace
