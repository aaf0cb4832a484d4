// Sensorlite flown by the sample jet: the player's binding at the easy avionics level loads it by
// name with the flight folder's data and the jet's own HUD, and the radar, its commands, ranges,
// targets and its plan-position picture answer as the pilot sees them.
#include <cmath>

#include "AircraftAvionicsWorld.h"

namespace {

constexpr double kNm = 1852.0;
constexpr int kAA = 1, kAG = 5, kLocked = 3;

// Four ranges of 5 to 40 NM, a sweep of one radian a second, every picture.
const char* const kLiteData = R"(
[TextureData]
RadarTexture=scope.tga
[RadarDisplay]
RangeUnit=NM
RangeSetting[1]=5
RangeSetting[2]=10
RangeSetting[3]=20
RangeSetting[4]=40
SweepRate=6.2831853
FriendlyIcon=friend.tga
EnemyIcon=enemy.tga
FriendlyGroundIcon=gfriend.tga
EnemyGroundIcon=genemy.tga
TargetBracketTexture=bracket.tga
LockedTargetTexture=locked.tga
GroundTargetBracketTexture=gbracket.tga
GroundLockedTargetTexture=glocked.tga
RadarSweepTexture=sweep.tga
RadarLockBeamTextures=beam.tga
TargetIconSize=0.05
TextPosition=0.8,0.9
[TVDisplayData]
DisplayLimitLeft=2
)";

class Sensorlite : public AircraftAvionicsWorld {
 protected:
  void SetUp() override {
    AircraftAvionicsWorld::SetUp();
    if (HasFatalFailure()) return;
    for (const char* n : {"friend.tga", "enemy.tga", "gfriend.tga", "genemy.tga", "bracket.tga", "locked.tga",
                          "gbracket.tga", "glocked.tga", "sweep.tga", "beam.tga"})
      gfx.files[n] = {16, 16};
    gfx.files["scope.tga"] = {200, 256};
    Write("SensorliteData.ini", data);
  }
  int Tex(const char* name) { return gfx.named.count(name) ? gfx.named[name] : -2; }
  int Scope() { return avn ? avn->avnGetRadarScopeTexture() : -1; }
  // The quads of the frames drawn since the last NewFrame with that texture, in the scope.
  std::vector<DrawnQuad> Drawn(const char* texture) {
    std::vector<DrawnQuad> out;
    for (const DrawnQuad& q : gfx.QuadsInto(Scope()))
      if (q.texture == Tex(texture)) out.push_back(q);
    return out;
  }
  void NewFrame() {
    gfx.quads.clear();
    gfx.texts.clear();
  }
  // One frame drawn afresh.
  void Frame() {
    NewFrame();
    Step();
  }
  // The sweep's angle in the last frame drawn: the turn of its bottom edge.
  float SweepAngle() {
    std::vector<DrawnQuad> s = Drawn("sweep.tga");
    if (s.empty()) return NAN;
    const DrawnQuad& q = s.back();
    return std::atan2(-(q.y[3] - q.y[2]), q.x[3] - q.x[2]);
  }
  // The range setting the scope printed last (its first text of a frame).
  std::string RangeText() { return gfx.texts.empty() ? "" : gfx.texts[0]; }
  // Messages since the last call.
  std::vector<std::string> Messages() {
    std::vector<std::string> m = msg.messages;
    msg.messages.clear();
    return m;
  }
  // A hostile Kestrel straight ahead of the player (at the origin, heading north) flying along.
  int Ahead(double metres, double east = 0.0) { return Aircraft(east, metres, 3000, 0, "Kestrel"); }
  void Friendly(int a, int b) { msn.relations[{a, b}] = msn.relations[{b, a}] = 1; }

  std::string data = kLiteData;
};

// Easy (Avionics 0): the sample jet's binding loads Sensorlite with the flight folder's data and
// the jet's own HUD; attached, the radar is on in air-to-air at its third range, and off once
// the aircraft is no longer the player's.
TEST_F(Sensorlite, TheEasyLevelBindsItToTheSampleJetWithTheJetsHud) {
  Player();
  ASSERT_NE(nullptr, avn);
  EXPECT_TRUE(capture.Contains("Sensorlite DLL Initialized..."));
  EXPECT_FALSE(capture.Contains("Sensorpack70 DLL Initialized..."));
  EXPECT_EQ(1, txt.loads) << "its text table";
  EXPECT_EQ(1, avn->avnIsRadarOn());
  EXPECT_EQ(kAA, avn->avnGetRadarMode());
  ASSERT_FALSE(gfx.renderTargetsMade.empty());
  EXPECT_EQ((std::pair<int, int>{256, 256}), gfx.renderTargetsMade[0]) << "the scope picture's size rounded up";
  EXPECT_EQ(Scope(), avn->avnGetTVScopeTexture()) << "the TV draws into the scope";
  Frame();
  EXPECT_EQ((std::vector<std::string>{"20", "AA"}), gfx.texts) << "the third setting and the mode";
  EXPECT_NE(gfx.loads.end(), std::find(gfx.loads.begin(), gfx.loads.end(), "HudCross")) << "the jet's HUD";
  obj->objSetPlayerObjectID(-1);
  EXPECT_EQ(0, avn->avnIsRadarOn()) << "detached";
}

class SensorliteNormal : public Sensorlite {
 protected:
  SensorliteNormal() { avionicsOption = 1; }
};

TEST_F(SensorliteNormal, TheNormalLevelBindsTheJetsOwnAvionics) {
  Player();
  ASSERT_NE(nullptr, avn);
  EXPECT_TRUE(capture.Contains("Sensorpack70 DLL Initialized..."));
  EXPECT_FALSE(capture.Contains("Sensorlite DLL Initialized..."));
}

class SensorliteShipped : public Sensorlite {
 protected:
  SensorliteShipped() {
    ownFlightFolder = false;
    gfx.fromDisk = true;
  }
};

// The shipped data: the flight folder's SensorliteData.ini names pictures the build drew into
// that folder (the scope, its symbols and the warning receiver's), four ranges from 5 NM, and
// the font and the warning receiver's tones.
TEST_F(SensorliteShipped, TheSampleDataFindsEveryPictureItNames) {
  const int enemy = Ahead(9000);
  Player();
  ASSERT_NE(nullptr, avn);
  std::set<std::string> asked, found;
  auto ours = [](const std::string& name) { return name.rfind("Lite", 0) == 0 || name.rfind("Rwr", 0) == 0; };
  for (const std::string& name : gfx.loads)
    if (ours(name)) asked.insert(name);
  for (const std::string& name : gfx.found)
    if (ours(name)) found.insert(name);
  EXPECT_EQ(18u, asked.size());
  EXPECT_EQ(asked, found) << "each picture the data names is in the Flight folder";
  EXPECT_NE(-1, Scope());
  EXPECT_NE(-1, avn->avnGetRWRTexture());
  EXPECT_EQ((std::pair<int, int>{128, 128}), gfx.renderTargetsMade.at(0));
  Frame();
  EXPECT_EQ((std::vector<std::string>{"20", "AA"}), gfx.texts);
  EXPECT_EQ(1u, Drawn("LiteEnemy").size());
  EXPECT_TRUE(Flags(enemy) & detected);
  EXPECT_EQ(10, gfx.fontSize) << "the radar font, made last";
  bool tones = false;
  for (const std::string& c : snd.calls) tones |= c.find("RwrLockTone") != std::string::npos;
  EXPECT_TRUE(tones);
  Messages();
  Command(AvnCommand::RangeDown);
  Command(AvnCommand::RangeDown);
  Command(AvnCommand::RangeDown);
  EXPECT_EQ((std::vector<std::string>{"Range 10 NM", "Range 5 NM", "Range 40 NM"}), Messages());
}

class SensorliteMissing : public Sensorlite {
 protected:
  SensorliteMissing() { listEdits = {{"SimpleAvionicsDLL=Sensorlite.dll", "SimpleAvionicsDLL=Sensorlost.dll"}}; }
};

// A simplified module that cannot be loaded: the player flies without avionics, and the message
// window names the module once a flight, however often a type binds it.
TEST_F(SensorliteMissing, AModuleThatCannotLoadIsNamedOnceInTheMessageWindow) {
  Player();
  EXPECT_EQ(nullptr, avn);
  EXPECT_TRUE(capture.Contains("Unable to load Avionics DLL! Sensorlost.dll"));
  EXPECT_EQ(std::vector<std::string>{"Unable to load Avionics DLL Sensorlost.dll! No radar, HUD or warning receiver."},
            Messages());
  const int kestrel = Aircraft(0, 3000, 3000, 0, "Kestrel");
  obj->objSetPlayerObjectID(kestrel);
  obj->objSetPlayerObjectID(playerId);
  Step(3);
  EXPECT_TRUE(Messages().empty()) << "told once";
  EXPECT_EQ(3, capture.Count("Unable to load Avionics DLL! Sensorlost.dll")) << "each bind tries";
}

// The commands in turn, each with the mode it leaves, the message it shows and the range the
// scope prints after it.
TEST_F(Sensorlite, CommandsStepModesAndRanges) {
  Player();
  ASSERT_NE(nullptr, avn);
  const struct {
    AvnCommand command;
    int mode;
    const char* message;  // "" none
    const char* range;
  } steps[] = {
      {AvnCommand::NextMode, kAG, "Radar: GROUND", "20"},
      {AvnCommand::PreviousMode, kAA, "Radar: AIR", "20"},
      {AvnCommand::RadarPower, 0, "Radar off", ""},
      {AvnCommand::NextMode, kAA, "Radar: AIR", "20"},  // off goes to air-to-air
      {AvnCommand::RadarPower, 0, "Radar off", ""},
      {AvnCommand::RadarPower, kAA, "Radar: AIR", "20"},
      {AvnCommand::RangeUp, kAA, "Range 40 NM", "40"},
      {AvnCommand::RangeUp, kAA, "Range 5 NM", "5"},  // past the largest: the smallest
      {AvnCommand::RangeDown, kAA, "Range 40 NM", "40"},
      {AvnCommand::RangeDown, kAA, "Range 20 NM", "20"},
      {AvnCommand::Lock, kAA, "", "20"},         // nothing to lock
      {AvnCommand::AutoAcquire, kAA, "", "20"},  // no own target
      {AvnCommand::BreakLock, kAA, "", "20"},
      {AvnCommand::NextContact, kAA, "", "20"},  // nobody near
  };
  Frame();
  Messages();
  for (const auto& s : steps) {
    SCOPED_TRACE(int(s.command));
    Command(s.command);
    Frame();
    EXPECT_EQ(s.mode, avn->avnGetRadarMode());
    const std::vector<std::string> m = Messages();
    if (*s.message) {
      EXPECT_EQ(std::vector<std::string>{s.message}, m);
    } else {
      EXPECT_TRUE(m.empty()) << m[0];
    }
    EXPECT_EQ(s.range, RangeText());
  }
}

// The aircraft's own target, hostile and in range, is taken and locked at the next update; the
// break-lock command drops it and the next update takes it again. A friend, an air target in
// the ground mode or one beyond the range is not taken; the pilot's next and previous contact
// step through the hostile aircraft in range.
TEST_F(Sensorlite, TheOwnTargetIsTakenAndThePilotStepsThroughTheOthers) {
  // The one to be locked comes head-on.
  const int a = Aircraft(0, 8000, 3000, 180, "Kestrel");
  const int b = Ahead(12000, 3000), far = Ahead(50000), mate = Ahead(6000, -2000);
  Player();
  ASSERT_NE(nullptr, avn);
  Friendly(playerId, mate);
  OwnTarget(playerId, a);
  Step();
  EXPECT_EQ(kLocked, avn->avnGetRadarMode());
  EXPECT_EQ(a, avn->avnGetLockedTargetID());
  EXPECT_NEAR(8000.0f, avn->avnGetTargetRange(), 30.0f) << "horizontal metres";
  EXPECT_NEAR(400.0f, avn->avnGetClosureRate(), 40.0f) << "head-on at 200 m/s each";
  Command(AvnCommand::BreakLock);
  EXPECT_EQ(-1, avn->avnGetLockedTargetID());
  EXPECT_EQ(kAA, avn->avnGetRadarMode());
  Step();
  EXPECT_EQ(a, avn->avnGetLockedTargetID()) << "taken again";

  // Not taken: a friend, a target beyond the range.
  for (int own : {mate, far}) {
    OwnTarget(playerId, own);
    Command(AvnCommand::BreakLock);
    Step(3);
    EXPECT_EQ(-1, avn->avnGetLockedTargetID()) << own;
  }
  // The ground mode takes no aircraft.
  OwnTarget(playerId, a);
  Command(AvnCommand::NextMode);
  Step(3);
  EXPECT_EQ(kAG, avn->avnGetRadarMode());
  Command(AvnCommand::NextMode);

  // The pilot's picks: unlocked until he locks them, the hostile ones in range only.
  Command(AvnCommand::NextContact);
  Command(AvnCommand::Lock);
  const int first = avn->avnGetLockedTargetID();
  Command(AvnCommand::NextContact);
  Command(AvnCommand::Lock);
  const int second = avn->avnGetLockedTargetID();
  EXPECT_EQ((std::set<int>{a, b}), (std::set<int>{first, second}));
  Command(AvnCommand::NextContact);
  EXPECT_EQ(-1, avn->avnGetLockedTargetID()) << "a pick is not locked";
  Command(AvnCommand::Lock);
  EXPECT_EQ(first, avn->avnGetLockedTargetID()) << "round again";
  Command(AvnCommand::PreviousContact);
  Command(AvnCommand::Lock);
  EXPECT_EQ(second, avn->avnGetLockedTargetID());
  Step(5);
  EXPECT_EQ(second, avn->avnGetLockedTargetID()) << "a pick is kept: the own target does not take over";
}

// A locked target beyond the range steps the range up one setting an update until it is inside;
// beyond the largest setting the lock is lost with a message.
TEST_F(Sensorlite, TheRangeStepsUpAfterTheTargetThenTheLockIsLost) {
  const int a = Ahead(15 * kNm);
  Player();
  ASSERT_NE(nullptr, avn);
  OwnTarget(playerId, a);
  Step();
  ASSERT_EQ(a, avn->avnGetLockedTargetID());
  Command(AvnCommand::RangeDown);
  Command(AvnCommand::RangeDown);
  Messages();
  std::vector<std::vector<std::string>> seen;
  for (int i = 0; i < 3; ++i) {
    Step();
    seen.push_back(Messages());
  }
  EXPECT_EQ((std::vector<std::vector<std::string>>{{"Range 10 NM"}, {"Range 20 NM"}, {}}), seen);
  EXPECT_EQ(a, avn->avnGetLockedTargetID());
  const PositionClass own = Where(playerId);
  Place(a, own.x, own.y + 45 * kNm, own.z);
  seen.clear();
  for (int i = 0; i < 3; ++i) {
    Step();
    seen.push_back(Messages());
  }
  EXPECT_EQ((std::vector<std::vector<std::string>>{{"Range 40 NM"}, {"Radar Lock lost..."}, {}}), seen);
  EXPECT_EQ(-1, avn->avnGetLockedTargetID());
  EXPECT_EQ(kAA, avn->avnGetRadarMode());
}

// Contacts fade behind the sweep (half a radian behind: three quarters of their brightness, a
// radian and a half: half) and with distance (full to a fifth of the largest range, a quarter
// from 95 per cent); one beyond the range is not drawn, one just inside sits on the 0.8 circle.
TEST_F(Sensorlite, ContactsFadeBehindTheSweepAndWithDistance) {
  const double largest = 40 * kNm;
  const struct {
    double fraction;  // of the largest range
    float brightness, radius;
  } contacts[] = {{0.135, 1.0f, 0.135f}, {0.5, 0.7f, 0.5f}, {0.97, 0.25f, 0.8f}};
  for (const auto& c : contacts) Ahead(c.fraction * largest);
  Player();
  ASSERT_NE(nullptr, avn);
  Command(AvnCommand::RangeUp);  // 40 NM
  for (int frame = 1; frame <= 75; ++frame) {
    Frame();
    if (frame != 25 && frame != 75) continue;
    const float age = SweepAngle();
    ASSERT_NEAR(frame * 0.02f, age, 0.01f) << "a radian a second";
    std::vector<DrawnQuad> icons = Drawn("enemy.tga");
    ASSERT_EQ(3u, icons.size()) << frame;
    std::sort(icons.begin(), icons.end(), [](const DrawnQuad& p, const DrawnQuad& q) { return p.CentreY() < q.CentreY(); });
    for (size_t i = 0; i < 3; ++i) {
      const float fade = frame == 25 ? 0.75f : 0.5f;
      EXPECT_NEAR(contacts[i].brightness * fade, icons[i].alpha, 0.02f) << i << " at frame " << frame;
      EXPECT_NEAR(contacts[i].radius, std::hypot(icons[i].CentreX(), icons[i].CentreY()), 0.01f) << i;
      EXPECT_NEAR(0.05f, icons[i].HalfWidth(), 1e-3f);
    }
  }
}

// At 20 NM a contact a metre inside the range sits on the 0.8 circle; one a metre beyond is
// not drawn.
TEST_F(Sensorlite, AContactJustInsideTheRangeSitsOnTheInnerCircle) {
  const int inside = Ahead(1000), beyond = Ahead(2000, 500);
  Player();
  ASSERT_NE(nullptr, avn);
  draw = false;
  Step();
  const PositionClass own = Where(playerId);
  const double r = 20 * kNm;
  Place(inside, own.x + 1000, own.y + std::sqrt((r - 1) * (r - 1) - 1e6), own.z);
  Place(beyond, own.x - 1000, own.y + std::sqrt((r + 1) * (r + 1) - 1e6), own.z);
  NewFrame();
  avn->avnDrawRadar();
  std::vector<DrawnQuad> icons = Drawn("enemy.tga");
  ASSERT_EQ(1u, icons.size());
  EXPECT_NEAR(0.8f, std::hypot(icons[0].CentreX(), icons[0].CentreY()), 1e-3f);
  EXPECT_GT(icons[0].CentreX(), 0.0f) << "right of the nose";
}

// A hostile aircraft drawn for the first time is marked DETECTED and reported to the mission
// once; a friend is drawn with the friend's icon; the off radar clears its picture every frame
// and draws nothing else; the ground mode draws the ground group with the ground icons.
TEST_F(Sensorlite, ThePictureDetectsOnceShowsFriendsAndClearsWhenOff) {
  const int enemy = Ahead(9000), mate = Ahead(7000, 1500);
  const int tank = Aircraft(2000, 6000, 50, 0, "Kestrel", false, groundGroup, ground | targetable);
  Player();
  ASSERT_NE(nullptr, avn);
  Friendly(playerId, mate);
  for (int i = 0; i < 10; ++i) Frame();
  std::vector<MissionEventRecord> detections;
  for (const MissionEventRecord& e : msn.events)
    if (e.kind == MSN_EVENT_RADAR_DETECTION) detections.push_back(e);
  ASSERT_EQ(2u, detections.size()) << "once each, the friend too";
  std::set<int> seen;
  for (const MissionEventRecord& e : detections) {
    EXPECT_EQ(playerId, e.actorId);
    EXPECT_EQ(1, e.count);
    EXPECT_EQ(-1, e.value);
    seen.insert(e.objectId);
  }
  EXPECT_EQ((std::set<int>{enemy, mate}), seen);
  EXPECT_TRUE(Flags(enemy) & detected);
  EXPECT_EQ(1u, Drawn("friend.tga").size());
  EXPECT_EQ(1u, Drawn("enemy.tga").size());
  EXPECT_FALSE(Flags(tank) & detected) << "the air picture";

  Command(AvnCommand::NextMode);
  Frame();
  EXPECT_EQ(1u, Drawn("genemy.tga").size());
  EXPECT_EQ(0u, Drawn("enemy.tga").size());
  EXPECT_FALSE(Flags(tank) & detected) << "ground contacts are not reported";

  Command(AvnCommand::RadarPower);
  const int clears = gfx.ClearsOf(Scope());
  for (int i = 0; i < 4; ++i) Frame();
  EXPECT_EQ(clears + 4, gfx.ClearsOf(Scope()));
  EXPECT_TRUE(gfx.QuadsInto(Scope()).empty());
  EXPECT_TRUE(gfx.texts.empty());
}

// Staged on a Testjet, whose selected store the TV watches (no sample store has a TV seeker):
// while the camera view is on, the radar keeps its lock but neither ranges the target nor turns
// its sweep, and a target far beyond the range does not lose the lock; back from the view it
// ranges again and the sweep goes on from where it stood.
TEST_F(Sensorlite, StagedOnATestjetTheCameraViewFreezesRangingAndSweep) {
  const int jet = Testjet(0, 0, 3000), store = Testjet(0, 5, 3000);
  const int target = Aircraft(0, 9000, 3000, 0, "Kestrel");
  LoadDirect("Sensorlite.dll", kLiteData);
  avn->avnAttach(obj->objGetObject(jet));
  TestjetScript& s = *jets->Script(jet);
  s.targetId = target;
  auto frame = [&] {
    NewFrame();
    obj->objUpdateObjects(0.02f);
    avn->avnUpdate(0.02f);
    avn->avnDrawRadar();
  };
  for (int i = 0; i < 10; ++i) frame();
  ASSERT_EQ(target, avn->avnGetLockedTargetID());
  const float before = SweepAngle();
  EXPECT_NEAR(0.2f, before, 0.005f);
  s.guidanceKind = 5;
  s.selectedStore = store;
  for (int i = 0; i < 20; ++i) frame();
  EXPECT_EQ(1, avn->avnIsTvActive());
  EXPECT_EQ(target, avn->avnGetLockedTargetID()) << "kept";
  EXPECT_EQ(-1.0f, avn->avnGetTargetRange()) << "not ranged";
  EXPECT_TRUE(Drawn("sweep.tga").empty()) << "the TV picture has the texture";
  Place(target, 0, 90 * kNm, 3000);
  frame();
  EXPECT_EQ(target, avn->avnGetLockedTargetID());
  EXPECT_TRUE(msg.messages.empty());
  Place(target, 0, 9000, 3000);
  s.guidanceKind = -1;
  s.selectedStore = -1;
  frame();
  EXPECT_EQ(0, avn->avnIsTvActive());
  EXPECT_NEAR(before + 0.02f, SweepAngle(), 0.005f) << "one frame on";
  EXPECT_NEAR(9000.0f, avn->avnGetTargetRange(), 10.0f);
}

// Data that would divide by zero or read past the table: a single range (attached at it, the
// steps wrap onto it), none at all (nothing seen, nothing stepped), a sweep that takes no time
// (one revolution a second); message patterns with other conversions are shown as they stand.
TEST_F(Sensorlite, ShortRangeTablesAndZeroSweepsAreBounded) {
  auto edit = [](std::string text, const std::string& what, const std::string& with) {
    size_t at = text.find(what);
    EXPECT_NE(std::string::npos, at) << what;
    if (at != std::string::npos) text.replace(at, what.size(), with);
    return text;
  };
  std::string single = edit(kLiteData, "RangeSetting[2]=10\nRangeSetting[3]=20\nRangeSetting[4]=40\n", "");
  single = edit(single, "SweepRate=6.2831853", "SweepRate=0");
  Write("SensorliteData.ini", single);
  Ahead(6000);
  Player();
  ASSERT_NE(nullptr, avn);
  EXPECT_TRUE(capture.Contains("Sensorlite: SweepRate 0 is no time a sweep can take; 1 second is used."));
  Frame();
  EXPECT_EQ("5", RangeText());
  EXPECT_EQ(1u, Drawn("enemy.tga").size()) << "seen at its one range";
  for (int i = 0; i < 25; ++i) Frame();
  // 26 frames of a revolution a second; the picture's angle runs -pi..pi.
  EXPECT_NEAR(0.0f, std::remainder(26 * 0.02f * 6.2831853f - SweepAngle(), 6.2831853f), 0.01f);
  Messages();
  Command(AvnCommand::RangeUp);
  Command(AvnCommand::RangeDown);
  EXPECT_EQ((std::vector<std::string>{"Range 5 NM", "Range 5 NM"}), Messages());
  txt.texts[7] = "%s and %s";
  txt.texts[9] = "%s NM";
  Command(AvnCommand::NextMode);
  Command(AvnCommand::RangeUp);
  EXPECT_EQ((std::vector<std::string>{"%s and %s", "%s NM"}), Messages());
  txt.texts[9] = "%05d NM";
  Command(AvnCommand::RangeUp);
  EXPECT_EQ((std::vector<std::string>{"00005 NM"}), Messages());
}

class SensorliteWithoutRanges : public Sensorlite {
 protected:
  SensorliteWithoutRanges() {
    const size_t from = data.find("RangeSetting[1]"), to = data.find("SweepRate");
    data.erase(from, to - from);
  }
};

TEST_F(SensorliteWithoutRanges, NoRangeTableSeesNothingAndStepsNowhere) {
  Ahead(3000);
  Player();
  ASSERT_NE(nullptr, avn);
  // The binding joins the flight folder and the list's name as the data names them.
  EXPECT_TRUE(capture.Contains("Sensorlite: " + dir + "\\SensorliteData.ini gives no RangeSetting; the radar sees nothing."));
  Frame();
  EXPECT_EQ("0", RangeText());
  EXPECT_TRUE(Drawn("enemy.tga").empty());
  Messages();
  Command(AvnCommand::RangeUp);
  Command(AvnCommand::RangeDown);
  Frame();
  EXPECT_TRUE(Messages().empty());
  const float sweep = SweepAngle();
  EXPECT_TRUE(std::isfinite(sweep));
}

}  // namespace
