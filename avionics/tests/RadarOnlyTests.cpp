// Avionics, the radar-only module, flown by the Kestrel: the player's binding at the normal and
// hard avionics levels loads it by name with the type's data, and its modes, ranges, contacts,
// acquisition and track answer as the pilot sees them. The pictures of the ground, which need
// an attitude held to the metre, are staged on a Testjet.
#include <cmath>

#include "AircraftAvionicsWorld.h"

namespace {

constexpr double kNm = 1852.0;
constexpr float kDt = 0.02f;
// The sample terrain's flat airfield site.
struct FlightHarnessField {
  static constexpr double kX = 24000, kY = 20000;
};

// Four ranges of 5 to 40 NM; search on a single bar 30 degrees each side, 60 degrees a second,
// a 10-degree beam; tracks out to 20 NM; boresight at 5 NM; maps on 10 and 20 NM, avoids terrain
// on 5 and 10.
const char* const kRadarData = R"(
[AvionicsData]
AvailableModes=SEARCH,TRACK,BORESIGHT,GROUND_MAP,TERRAIN_AVOIDANCE
StartMode=SEARCH
RangeUnit=NM
RangeSetting[1]=5
RangeSetting[2]=10
RangeSetting[3]=20
RangeSetting[4]=40
MaxElevationAngle=40
MinElevationAngle=-40
MaxAzimuthAngle=60
MinAltitude=0
MinReturn=0.1
ScanPattern[1].ScanArc=30
ScanPattern[1].BarElevation[1]=0
ScanPattern[1].ScanRate=60
ScanPattern[1].ScanBeamAngle=10
SearchRangeSetting=1,2,3,4
SearchStrength=100
SearchTargetTime=3
AcquisitionSymbolSpeed=2
AcquisitionTime=1
LostAquisitionTime=0.4
TrackRangeSetting=1,2,3
TrackRange=5
TrackStrength=100
BoresightRangeSetting=1
BoresightBeamAngle=10
GroundMapRangeSetting=2,3
TerrainAvoidanceRangeSetting=1,2
ClearanceDistance=150
[TextureData]
RadarTexture=scope.tga
[RadarDisplay]
NoiseLevel=0
SweepIntensity=0.5
StrobeIntensity=0.7
FadeImageIntensity=0.3
MapBackgroundLevel=0.2
MapHighlightLevel=0.8
[RadarDisplaySEARCH]
Symbol[01]=B_SWEEP
Symbol[02]=TARGET_SYMBOL
[RadarDisplayGROUND_MAP]
PPI=FALSE
[RadarDisplayTERRAIN_AVOIDANCE]
PPI=FALSE
)";

std::string edited(std::string text, const std::vector<std::pair<std::string, std::string>>& edits) {
  for (const auto& [what, with] : edits) {
    const size_t at = text.find(what);
    EXPECT_NE(std::string::npos, at) << what;
    if (at != std::string::npos) text.replace(at, what.size(), with);
  }
  return text;
}

class RadarOnly : public AircraftAvionicsWorld {
 protected:
  RadarOnly() {
    avionicsOption = 1;
    avionicsProbe = true;
    kestrelAvionics = kRadarData;
  }
  void SetUp() override {
    AircraftAvionicsWorld::SetUp();
    if (HasFatalFailure()) return;
    gfx.files["scope.tga"] = {128, 128};
  }
  RadarOnlyProbeState State() {
    RadarOnlyProbeState s{};
    if (probe) probe->GetState(&s);
    return s;
  }
  int Mode() { return avn ? avn->avnGetRadarMode() : -1; }
  std::vector<std::string> Messages() {
    std::vector<std::string> m = msg.messages;
    msg.messages.clear();
    return m;
  }
  // Testjets kept at fixed offsets (right, ahead, up; metres) from the player as he flies.
  std::map<int, VectorClass> held;
  int Held(float right, float ahead, float up) {
    const PositionClass own = Where(playerId);
    const int id = Testjet(own.x + right, own.y + ahead, own.z + up);
    held[id] = {right, ahead, up};
    return id;
  }
  // One frame: the objects (the player's avionics inside), the held jets placed again, a draw.
  void Frame(int frames = 1) {
    for (int i = 0; i < frames; ++i) {
      obj->objUpdateObjects(kDt);
      const PositionClass own = Where(playerId);
      for (auto& [id, o] : held) {
        TestjetScript* s = jets->Script(id);
        if (s) s->position = {own.x + o.x, own.y + o.y, own.z + o.z};
      }
      avn->avnDrawRadar();
    }
  }
  // Frames until the predicate holds, at most max; the frames taken (max + 1: never).
  template <class P>
  int FramesUntil(P holds, int max) {
    for (int n = 1; n <= max; ++n) {
      Frame();
      if (holds()) return n;
    }
    return max + 1;
  }
  // The radar state the player's aircraft publishes for others' warning receivers.
  int Emission() {
    void* p = nullptr;
    obj->objGetObjectInterface(playerId, OBJECT_KIND_SIGNATURE, &p);
    return p ? static_cast<ObjectSignatureClass*>(p)->GetRadarState() : -1;
  }
  int ContactOf(int id) {
    RadarOnlyProbeState s = State();
    for (int i = 0; i < radaronly::kMaxContacts; ++i)
      if (s.contacts[i].valid && s.contacts[i].object == id) return i;
    return -1;
  }
};

// The Kestrel at the normal level binds its radar-only avionics: on in search at the first
// allowed range, published as searching; without a texture of its own the TV display has none.
TEST_F(RadarOnly, TheKestrelBindsItsRadarAtTheNormalLevel) {
  Player("Kestrel");
  ASSERT_NE(nullptr, avn);
  ASSERT_NE(nullptr, probe);
  EXPECT_TRUE(capture.Contains("Avionics DLL Initialized..."));
  EXPECT_EQ(radaronly::MODE_SEARCH, Mode());
  EXPECT_EQ(0, State().rangeIndex);
  EXPECT_NEAR(5 * kNm, State().currentRange, 1.0);
  EXPECT_NE(-1, avn->avnGetRadarScopeTexture());
  EXPECT_EQ((std::pair<int, int>{128, 128}), gfx.renderTargetsMade.at(0));
  Frame();
  EXPECT_EQ(1, Emission()) << "searching";
  EXPECT_EQ(0, avn->avnGetClosureRate());
}

class RadarOnlyEasy : public RadarOnly {
 protected:
  RadarOnlyEasy() { avionicsOption = 0; }
};

TEST_F(RadarOnlyEasy, TheEasyLevelGivesTheKestrelTheSimplifiedAvionics) {
  Player("Kestrel");
  ASSERT_NE(nullptr, avn);
  EXPECT_TRUE(capture.Contains("Sensorlite DLL Initialized..."));
  EXPECT_FALSE(capture.Contains("Avionics DLL Initialized..."));
}

// The mode commands step through the available modes, skipping acquisition and track and the
// unavailable ones; power turns off and back on to the start mode; each entry from a command is
// announced.
TEST_F(RadarOnly, ModeCommandsStepThroughTheAvailableModes) {
  Player("Kestrel");
  ASSERT_NE(nullptr, avn);
  Messages();
  const struct {
    AvnCommand command;
    int mode;
    const char* message;
    int emission;
  } steps[] = {
      {AvnCommand::NextMode, radaronly::MODE_BORESIGHT, "Radar: BORESIGHT", 2},
      {AvnCommand::NextMode, radaronly::MODE_GROUND_MAP, "Radar: GROUND MAP", 1},
      {AvnCommand::NextMode, radaronly::MODE_TERRAIN_AVOIDANCE, "Radar: TERRAIN AVOIDANCE", 1},
      {AvnCommand::NextMode, radaronly::MODE_SEARCH, "Radar: AIR SEARCH", 1},  // round past 7, 8 and off
      {AvnCommand::PreviousMode, radaronly::MODE_TERRAIN_AVOIDANCE, "Radar: TERRAIN AVOIDANCE", 1},
      {AvnCommand::RadarPower, radaronly::MODE_OFF, "Radar off", 0},
      {AvnCommand::PreviousMode, radaronly::MODE_SEARCH, "Radar: AIR SEARCH", 1},  // from off: power on
      {AvnCommand::RadarPower, radaronly::MODE_OFF, "Radar off", 0},
      {AvnCommand::RadarPower, radaronly::MODE_SEARCH, "Radar: AIR SEARCH", 1},
      {AvnCommand::BreakLock, radaronly::MODE_SEARCH, "", 1},  // nothing locked
      {AvnCommand::Lock, radaronly::MODE_SEARCH, "", 1},       // no contact under the cursor
  };
  txt.texts = {{1, "AIR SEARCH"}, {4, "BORESIGHT"}, {5, "GROUND MAP"}, {6, "TERRAIN AVOIDANCE"},
               {7, "Radar: %s"},  {8, "Radar off"}, {9, "Range %d NM"}};
  for (const auto& s : steps) {
    SCOPED_TRACE(int(s.command));
    Command(s.command);
    // What the radar published; the aircraft's own radar follows it in its next step.
    EXPECT_EQ(s.emission, Emission());
    Frame();
    EXPECT_EQ(s.mode, Mode());
    const std::vector<std::string> m = Messages();
    if (*s.message)
      EXPECT_EQ(std::vector<std::string>{s.message}, m);
    else
      EXPECT_TRUE(m.empty());
  }
}

class RadarOnlyGaps : public RadarOnly {
 protected:
  RadarOnlyGaps() {
    kestrelAvionics = edited(kRadarData, {{"SearchRangeSetting=1,2,3,4", "SearchRangeSetting=1,3"},
                                          {"AvailableModes=SEARCH,TRACK,BORESIGHT,GROUND_MAP,TERRAIN_AVOIDANCE",
                                           "AvailableModes=SEARCH,TERRAIN_AVOIDANCE"}});
  }
};

// Range steps search upwards for an allowed setting, after a step down too: with 5 and 20 NM
// allowed at 20 NM, a step down finds 20 NM again and says nothing; one up wraps to 5 NM.
TEST_F(RadarOnlyGaps, RangeStepsSearchUpwardsForAnAllowedSetting) {
  Player("Kestrel");
  ASSERT_NE(nullptr, avn);
  Messages();
  const struct {
    AvnCommand command;
    int index;
    std::vector<std::string> messages;
  } steps[] = {
      {AvnCommand::RangeUp, 2, {"Range 20 NM"}},
      {AvnCommand::RangeDown, 2, {}},
      {AvnCommand::RangeUp, 0, {"Range 5 NM"}},
      {AvnCommand::RangeDown, 0, {}},  // below the first: the last, then upwards to the first
      {AvnCommand::NextMode, 0, {"Radar: TERRAIN"}},  // its own ranges, from where it stood
  };
  txt.texts[6] = "TERRAIN";
  for (const auto& s : steps) {
    Command(s.command);
    EXPECT_EQ(s.index, State().rangeIndex);
    EXPECT_EQ(s.messages, Messages());
  }
  EXPECT_EQ(radaronly::MODE_TERRAIN_AVOIDANCE, Mode());
  EXPECT_EQ(1, avn->avnIsRadarOn());
}

// The pilot's path to a lock at the normal level: a contact seen as the sweep passes it (signal
// 100, reported to the mission once), picked with the next-contact key, the cursor driven onto
// it, locked: acquisition, and track in the next update; the break-lock key goes back to
// search. The track follows the target until it leaves the gimbals.
TEST_F(RadarOnly, ContactPickLockAcquireTrackAndGimbalLoss) {
  Player("Kestrel");
  ASSERT_NE(nullptr, avn);
  const int target = Held(500, 6000, 100);
  ASSERT_LT(FramesUntil([&] { return ContactOf(target) >= 0; }, 100), 100) << "the sweep finds it";
  const int slot = ContactOf(target);
  EXPECT_NEAR(1.0f, State().contacts[slot].intensity, 0.03f) << "signal 100";
  EXPECT_NEAR(std::atan2(500.0f, 6000.0f), State().contacts[slot].bearing, 0.02f);
  EXPECT_TRUE(Flags(target) & detected);
  EXPECT_LE(1, jets->Script(target)->illuminationCount);
  EXPECT_EQ(1, jets->Script(target)->lastLevel);
  Command(AvnCommand::NextContact);
  EXPECT_EQ(slot, State().selectedContact);
  Command(AvnCommand::Lock);
  EXPECT_EQ(radaronly::MODE_SEARCH, Mode()) << "the cursor is not on it yet";
  ASSERT_LT(FramesUntil([&] { return State().cursorOnContact == 1; }, 100), 100);
  Command(AvnCommand::Lock);
  EXPECT_EQ(radaronly::MODE_ACQUISITION, Mode());
  EXPECT_EQ(target, avn->avnGetLockedTargetID());
  EXPECT_EQ(2, Emission());
  Frame();
  EXPECT_EQ(radaronly::MODE_TRACK, Mode()) << "the same update at the normal level";
  EXPECT_EQ(3, jets->Script(target)->lastLevel) << "told it is tracked";
  EXPECT_NEAR(std::hypot(500.0, 6000.0, 100.0), avn->avnGetTargetRange(), 5.0f);
  EXPECT_EQ(0.0f, avn->avnGetClosureRate()) << "the range rate is the display's";
  EXPECT_EQ(0, avn->avnIsBoresightMode());
  size_t detections = 0;
  for (const MissionEventRecord& e : msn.events) detections += e.kind == MSN_EVENT_RADAR_DETECTION && e.objectId == target;
  EXPECT_EQ(1u, detections);

  Messages();
  Command(AvnCommand::BreakLock);
  EXPECT_EQ(radaronly::MODE_SEARCH, Mode());
  EXPECT_EQ(std::vector<std::string>{"Radar: AIR"}, Messages());

  // Locked again, then beyond the gimbals (60 degrees): lost at once without a target memory.
  ASSERT_LT(FramesUntil([&] { return ContactOf(target) >= 0; }, 100), 100);
  Command(AvnCommand::NextContact);
  ASSERT_LT(FramesUntil([&] { return State().cursorOnContact == 1; }, 100), 100);
  Command(AvnCommand::Lock);
  Frame();
  ASSERT_EQ(radaronly::MODE_TRACK, Mode());
  held[target] = {5000, 2000, 100};  // 68 degrees off the nose, from the next update on
  Frame(2);
  EXPECT_EQ(radaronly::MODE_SEARCH, Mode());
  EXPECT_EQ(-1, avn->avnGetLockedTargetID());
}

class RadarOnlyHard : public RadarOnly {
 protected:
  RadarOnlyHard() { avionicsOption = 2; }
  // A jet straight ahead at half the track range whose track signal is s: the track power's
  // return at that distance is a quarter of the cross-section times 2^4.
  int SignalAhead(float s) {
    const int id = Held(0, 4630, 10);
    jets->Script(id)->radarCrossSection = s / 4.0f;
    return id;
  }
};

// At the hard level the boresight takes the first aircraft in its beam by itself; a steady
// signal of 10 acquires in one second (1 per second at an acquisition time of 1), one of 30 is
// capped at 2 per second (half a second); then the track, the lock told to the target.
TEST_F(RadarOnlyHard, AcquisitionTakesTheTimeTheSignalGives) {
  Player("Kestrel");
  ASSERT_NE(nullptr, avn);
  const int target = SignalAhead(10.0f);
  Command(AvnCommand::NextMode);
  ASSERT_EQ(radaronly::MODE_BORESIGHT, Mode());
  for (const auto& [signal, frames] : {std::pair<float, int>{10.0f, 50}, std::pair<float, int>{30.0f, 25}}) {
    SCOPED_TRACE(signal);
    jets->Script(target)->radarCrossSection = signal / 4.0f;
    ASSERT_LT(FramesUntil([&] { return Mode() == radaronly::MODE_ACQUISITION; }, 5), 5) << "by itself";
    EXPECT_EQ(target, avn->avnGetLockedTargetID());
    EXPECT_EQ(1, avn->avnIsBoresightMode()) << "taken in boresight";
    const int n = FramesUntil([&] { return Mode() == radaronly::MODE_TRACK; }, 100);
    EXPECT_NEAR(frames, n, 1.0);
    EXPECT_EQ(1.0f, State().progress);
    EXPECT_EQ(3, Emission()) << "tracking, also for the aircraft's own radar";
    Command(AvnCommand::BreakLock);
    EXPECT_EQ(radaronly::MODE_BORESIGHT, Mode()) << "back where it was taken";
  }
}

// Lost in acquisition, the quality falls over the grace time, then the radar returns to where
// the lock was taken; a track with a target memory holds a lost target for its memory time.
TEST_F(RadarOnlyHard, ALostTargetFadesThenTheRadarReturns) {
  Player("Kestrel");
  ASSERT_NE(nullptr, avn);
  const int target = SignalAhead(10.0f);
  Command(AvnCommand::NextMode);
  ASSERT_LT(FramesUntil([&] { return Mode() == radaronly::MODE_ACQUISITION; }, 5), 5);
  Frame(10);
  jets->Script(target)->radarCrossSection = 0.2f;  // a signal of 0.8: not enough
  Frame(10);
  EXPECT_EQ(radaronly::MODE_ACQUISITION, Mode());
  EXPECT_NEAR(0.5f, State().quality, 0.03f) << "0.2 s of the 0.4 s grace";
  const int back = FramesUntil([&] { return Mode() != radaronly::MODE_ACQUISITION; }, 50);
  EXPECT_NEAR(11, back, 1.0);
  EXPECT_EQ(radaronly::MODE_BORESIGHT, Mode()) << "where it was taken";
}

class RadarOnlyMemory : public RadarOnly {
 protected:
  RadarOnlyMemory() {
    kestrelAvionics = edited(kRadarData, {{"TrackStrength=100", "TrackStrength=100\nTrackCapabilities=HOJ, TARGET_MEMORY\n"
                                                                "TrackMemroyTime=0.4"}});
  }
};

TEST_F(RadarOnlyMemory, ATargetMemoryHoldsALostTrack) {
  Player("Kestrel");
  ASSERT_NE(nullptr, avn);
  const int target = Held(0, 4000, 10);
  Command(AvnCommand::NextMode);
  ASSERT_LT(FramesUntil([&] { return Mode() == radaronly::MODE_TRACK; }, 5), 5);
  held[target] = {4000, 1000, 10};  // beyond the gimbals
  const int n = FramesUntil([&] { return Mode() != radaronly::MODE_TRACK; }, 50);
  EXPECT_NEAR(20, n, 1.0) << "0.4 s";
  EXPECT_EQ(radaronly::MODE_BORESIGHT, Mode());
}

}  // namespace

namespace {

// On its wheels the Kestrel keeps its radar off until the pilot switches it on.
TEST_F(RadarOnly, OnItsWheelsTheRadarStaysOffUntilSwitchedOn) {
  playerId = Aircraft(1000, 1000, 0, 0, "Kestrel", true, -1, -1, 0.0f, true);
  ASSERT_NE(nullptr, avn);
  Frame(5);
  EXPECT_EQ(radaronly::MODE_OFF, Mode());
  EXPECT_EQ(0, avn->avnIsRadarOn());
  Command(AvnCommand::RadarPower);
  EXPECT_EQ(radaronly::MODE_SEARCH, Mode());
}

class RadarOnlyRanging : public RadarOnly {
 protected:
  RadarOnlyRanging() {
    kestrelAvionics = "[AvionicsData]\nGunsightRangingOnly=TRUE\nScanBeamAngle=10\nTrackRange=3000\nMinAltitude=0\n";
  }
};

// A ranging gunsight: boresight only, no picture; it answers the power and the lock commands
// alone, every one of 30 to 34 breaking the lock back to the boresight.
TEST_F(RadarOnlyRanging, TheRangingOnlyRadarAnswersOnlyPowerAndBreakLock) {
  Player("Kestrel");
  ASSERT_NE(nullptr, avn);
  EXPECT_EQ(radaronly::MODE_BORESIGHT, Mode());
  EXPECT_EQ(-1, avn->avnGetRadarScopeTexture()) << "no picture";
  EXPECT_EQ(1, State().gunsightOnly);
  Messages();
  for (AvnCommand c : {AvnCommand::NextMode, AvnCommand::PreviousMode, AvnCommand::RangeUp, AvnCommand::RangeDown}) {
    Command(c);
    EXPECT_EQ(radaronly::MODE_BORESIGHT, Mode()) << int(c);
  }
  EXPECT_TRUE(Messages().empty());
  const int target = Held(0, 2000, 5);
  for (AvnCommand c : {AvnCommand::NextContact, AvnCommand::PreviousContact, AvnCommand::Lock, AvnCommand::AutoAcquire,
                       AvnCommand::BreakLock}) {
    ASSERT_LT(FramesUntil([&] { return Mode() == radaronly::MODE_TRACK; }, 5), 5) << int(c);
    EXPECT_EQ(target, avn->avnGetLockedTargetID());
    EXPECT_NEAR(2000.0f, avn->avnGetTargetRange(), 10.0f);
    Command(c);
    EXPECT_EQ(radaronly::MODE_BORESIGHT, Mode()) << int(c);
  }
  Command(AvnCommand::RadarPower);
  EXPECT_EQ(radaronly::MODE_OFF, Mode());
  Command(AvnCommand::RadarPower);
  EXPECT_EQ(radaronly::MODE_BORESIGHT, Mode());
}

// 64 contacts fill the table; the 65th takes the record of the oldest.
TEST_F(RadarOnly, ASixtyFifthContactReusesTheOldestRecord) {
  Player("Kestrel");
  ASSERT_NE(nullptr, avn);
  std::vector<int> ids;
  // Left to right across 50 degrees, 6 km out: the sweep meets them in this order.
  for (int i = 0; i < 65; ++i) {
    const float a = (-25.0f + 50.0f * float(i) / 64.0f) * kDeg;
    ids.push_back(Held(6000.0f * std::sin(a), 6000.0f * std::cos(a), 0.0f));
  }
  ASSERT_LT(FramesUntil([&] { return ContactOf(ids.back()) >= 0; }, 80), 80);
  const RadarOnlyProbeState s = State();
  EXPECT_EQ(64, s.contactCount);
  EXPECT_EQ(-1, ContactOf(ids.front())) << "the oldest went";
  for (size_t i = 1; i < ids.size(); ++i) EXPECT_GE(ContactOf(ids[i]), 0) << i;
}

class RadarOnlyPicture : public RadarOnly {
 protected:
  RadarOnlyPicture() {
    kestrelAvionics = edited(kRadarData, {{"FadeImageIntensity=0.3", "FadeImageIntensity=0\nTargetStrobeSize=0.02"}});
  }
  const std::vector<uint8_t>& Pixels() { return gfx.pixels[State().imageTexture]; }
  uint8_t Alpha(int column, int row) { return Pixels().at((size_t(row) * 128 + size_t(column)) * 4 + 3); }
  float Image(int column, int row) { return probe->GetImage()[row * 128 + column]; }
};

// The picture's brightness goes into the texture's alpha, green: the sweep's 0.5 as 127, a 1.5
// as 255. Without a fade the picture holds this update's symbols alone: a contact's blip ahead
// of the sweep on its moving side is left out until the sweep has passed it.
TEST_F(RadarOnlyPicture, TheSweepRevealsBlipsAndBrightnessIsTheAlpha) {
  Player("Kestrel");
  ASSERT_NE(nullptr, avn);
  const int target = Held(1040, 5900, 0);  // 10 degrees right
  Frame();
  const int sweep = State().lastSweepColumn;
  ASSERT_GE(sweep, 1);
  EXPECT_EQ(0.5f, Image(sweep, 60));
  EXPECT_EQ(127, Alpha(sweep, 60));
  EXPECT_EQ(255, Pixels().at((size_t(60) * 128 + size_t(sweep)) * 4 + 1)) << "green";
  EXPECT_EQ(0, Pixels().at((size_t(60) * 128 + size_t(sweep)) * 4 + 2)) << "no red";
  ASSERT_LT(FramesUntil([&] { return ContactOf(target) >= 0; }, 60), 60);
  const int column = probe->ColumnOf(State().contacts[ContactOf(target)].bearing);
  const int row = probe->RowOf(State().contacts[ContactOf(target)].range);
  int drawnAhead = 0, drawnBehind = 0, cutAhead = 0;
  for (int i = 0; i < 120; ++i) {
    Frame();
    const RadarOnlyProbeState s = State();
    const int ahead = s.scanDirection == 1 ? s.lastSweepColumn < column - 1 : s.lastSweepColumn > column + 1;
    const int behind = s.scanDirection == 1 ? s.lastSweepColumn > column + 1 : s.lastSweepColumn < column - 1;
    const bool lit = Image(column, row) > 0.0f;
    if (ahead) (lit ? drawnAhead : cutAhead) += 1;
    if (behind && lit) ++drawnBehind;
  }
  EXPECT_EQ(0, drawnAhead) << "never ahead of the sweep";
  EXPECT_GT(cutAhead, 10);
  EXPECT_GT(drawnBehind, 10);
  txt.texts.clear();
}

class RadarOnlyBright : public RadarOnly {
 protected:
  RadarOnlyBright() { kestrelAvionics = edited(kRadarData, {{"SweepIntensity=0.5", "SweepIntensity=1.5"}}); }
};

TEST_F(RadarOnlyBright, APixelAboveOneIsFullyLit) {
  Player("Kestrel");
  ASSERT_NE(nullptr, avn);
  Frame();
  const int sweep = State().lastSweepColumn;
  EXPECT_EQ(255, gfx.pixels[State().imageTexture].at((size_t(60) * 128 + size_t(sweep)) * 4 + 3));
}

// Data of spans that would divide by zero: no scan arc, no range, no elevation scale, no fade
// time, a range-rate scale of 0. Every mode runs and draws; the picture stays finite.
TEST_F(RadarOnly, ZeroSpansAndEmptyTablesAreBounded) {
  Player("Kestrel");  // its data replaced below
  ASSERT_NE(nullptr, avn);
  const std::string data = R"(
[AvionicsData]
AvailableModes=SEARCH,TRACK,BORESIGHT,GROUND_MAP,TERRAIN_AVOIDANCE
ScanPattern[1].ScanArc=0
ScanPattern[1].ScanRate=60
[TextureData]
RadarTexture=scope.tga
[RadarDisplay]
ImageFadeTime=0
TargetFadeTime=0
RangeRateCircleScale=0
NoiseLevel=0.1
AimDotTexture=scope.tga
[RadarDisplaySEARCH]
Symbol[01]=B_SWEEP
Symbol[02]=TARGET_SYMBOL
Symbol[03]=ELEVATION_STROBE
Symbol[04]=ACQUISITION_SYMBOL
Symbol[05]=HORIZON_LINE
[RadarDisplayGROUND_MAP]
Symbol[01]=PPI_SWEEP
Symbol[02]=ELEVATION_STROBE
[RadarDisplayTERRAIN_AVOIDANCE]
Symbol[01]=B_SWEEP
[RadarDisplayBORESIGHT]
Symbol[01]=DITHERED_B_SWEEP
)";
  Write("Zero.ini", data);
  ter.meets = [](const PositionClass& a, const PositionClass& b, TerrainHit* hit) {
    hit->point[0] = (a.x + b.x) / 2;
    hit->point[1] = (a.y + b.y) / 2;
    hit->point[2] = 0;
    return true;
  };
  avn->avnLoad((dir + "/Zero.ini").c_str(), nullptr);
  avn->avnAttach(obj->objGetObject(playerId));
  EXPECT_TRUE(capture.Contains("Avionics: ImageFadeTime 0 is no time; 1 is used."));
  Held(0, 3000, 0);
  for (int i = 0; i < 6; ++i) {
    Frame(20);
    const float* image = probe->GetImage();
    ASSERT_NE(nullptr, image);
    for (int p = 0; p < 128 * 128; ++p) ASSERT_TRUE(std::isfinite(image[p])) << "mode " << Mode() << " pixel " << p;
    Command(AvnCommand::NextMode);
  }
  EXPECT_EQ(-1, State().rangeIndex) << "no range table";
}

}  // namespace

namespace {

// The ground's pictures, staged on a Testjet that holds its level flight to the metre: 3000 m up,
// heading north. The ground is the plane z = 0 unless a test says otherwise.
class RadarOnlyGround : public AircraftAvionicsWorld {
 protected:
  RadarOnlyGround() { avionicsProbe = true; }
  void Fly(const std::string& modes, const std::string& display) {
    const std::string data = "[AvionicsData]\nAvailableModes=" + modes + "\nStartMode=" + modes +
                             "\nRangeUnit=NM\nRangeSetting[1]=5\nRangeSetting[2]=10\nMaxElevationAngle=40\n"
                             "MinElevationAngle=-40\nMaxAzimuthAngle=60\nScanPattern[1].ScanArc=30\n"
                             "ScanPattern[1].ScanRate=60\nScanPattern[1].ScanBeamAngle=10\nGroundMapRangeSetting=2\n"
                             "TerrainAvoidanceRangeSetting=1\nClearanceDistance=150\n[TextureData]\nRadarTexture=scope.tga\n"
                             "[RadarDisplay]\nMapBackgroundLevel=0.2\nMapHighlightLevel=0.8\n" +
                             display + "[RadarDisplay" + modes + "]\nPPI=FALSE\n";
    gfx.files["scope.tga"] = {128, 128};
    owner = Testjet(0, 0, 3000);
    LoadDirect("Avionics.dll", data);
    ASSERT_NE(nullptr, probe);
    avn->avnAttach(obj->objGetObject(owner));
    // The first point from a that lies at or below the ground, in metre steps.
    ter.meets = [this](const PositionClass& a, const PositionClass& b, TerrainHit* hit) {
      if (!ground) return false;
      const double length = std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y) + (b.z - a.z) * (b.z - a.z));
      for (double s = 0.0; s <= length; s += 1.0) {
        const double t = length > 0 ? s / length : 0.0;
        const double x = a.x + (b.x - a.x) * t, y = a.y + (b.y - a.y) * t, z = a.z + (b.z - a.z) * t;
        if (z > (ter.height ? ter.height(x, y) : 0.0f)) continue;
        hit->point[0] = x;
        hit->point[1] = y;
        hit->point[2] = z;
        return true;
      }
      return false;
    };
  }
  // A full sweep across the arc and back.
  void Sweep() {
    for (int i = 0; i < 110; ++i) {
      obj->objUpdateObjects(kDt);
      avn->avnUpdate(kDt);
    }
  }
  float Map(int row) { return probe->GetMap()[row * 128 + kMiddle]; }
  static constexpr int kMiddle = 63;  // the column of the nose
  int owner = -1;
  bool ground = true;
};

// The ground map (B-scope, 10 NM, the beam 35 degrees down meeting flat ground 4284 m out): black
// short of the ground; beyond, flat land at the background level, slopes brighter, a mission
// target at the highlight, water dark. Without ground under the beam the swept columns go black.
TEST_F(RadarOnlyGround, StagedOnATestjetTheGroundMapPaintsTheGroundUnderTheBeam) {
  Fly("GROUND_MAP", "NoiseLevel=0\n");
  ASSERT_EQ(radaronly::MODE_GROUND_MAP, avn->avnGetRadarMode());
  // Along the nose the rows sample 4284 m on (row 97) to 15171 m (row 1), 112 m a row.
  auto distance = [](int row) { return 4284.4 + (97 - row) * 112.2; };
  ter.slope = [&](double, double y) { return std::fabs(y - distance(75)) < 300 ? 0.95f : std::fabs(y - distance(65)) < 300 ? 0.8f : 1.0f; };
  ter.water = [&](double, double y) { return y > distance(20) ? 1 : 0; };
  msn.areas[7] = {Position2Class{0, distance(50)}, 400.0f};
  Sweep();
  EXPECT_EQ(98, probe->RowOf(4284.4f)) << "where the beam meets the ground";
  const struct {
    int row;
    float value;
    const char* what;
  } rows[] = {{120, 0.0f, "short of the ground"}, {99, 0.0f, "short of the ground"}, {90, 0.2f, "flat land"},
              {75, 0.6f, "a gentle slope: 0.2 + 0.05 x 0.8 x 10"}, {65, 1.0f, "a steep slope"},
              {50, 0.8f, "the mission target"}, {10, 0.0f, "water"}};
  for (const auto& r : rows) EXPECT_NEAR(r.value, Map(r.row), 1e-4f) << r.what << ", row " << r.row;
  ground = false;
  Sweep();
  for (int row = 1; row <= 126; ++row) ASSERT_EQ(0.0f, Map(row)) << "no ground: row " << row;
}

// Terrain avoidance (B-scope, 5 NM, the beam level at 3000 m, the clearance line 150 m below it):
// terrain 100 m or more above the line at the full highlight, 50 m above at half, below it
// nothing; the first rows, nearer than the line begins, noise only.
TEST_F(RadarOnlyGround, StagedOnATestjetTerrainAvoidanceShowsWhatRisesAboveTheClearanceLine) {
  Fly("TERRAIN_AVOIDANCE", "NoiseLevel=0\n");
  ASSERT_EQ(radaronly::MODE_TERRAIN_AVOIDANCE, avn->avnGetRadarMode());
  // The line starts 178.8 m out (150 / tan 40 degrees) and steps 72.6 m a row.
  auto row = [](double metres) { return 126 - int((metres - 178.8) / 72.65); };
  ter.height = [](double, double y) { return y < 3000 ? 2850.0f : y < 6000 ? 2950.0f : y < 8500 ? 2900.0f : 2700.0f; };
  Sweep();
  EXPECT_NEAR(0.8f, Map(row(4500)), 1e-4f) << "100 m above";
  EXPECT_NEAR(0.4f, Map(row(7200)), 1e-4f) << "50 m above";
  EXPECT_NEAR(0.0f, Map(row(9000)), 1e-4f) << "below the line";
  EXPECT_EQ(0.0f, Map(125)) << "nearer than the line";
}

TEST_F(RadarOnlyGround, StagedOnATestjetTerrainAvoidanceWithoutGroundIsNoiseOnly) {
  Fly("TERRAIN_AVOIDANCE", "NoiseLevel=0.05\n");
  ground = false;
  ter.height = [](double, double) { return 2990.0f; };  // what no segment meets is not asked
  Sweep();
  float most = 0.0f;
  for (int r = 1; r <= 126; ++r) {
    ASSERT_GE(Map(r), 0.0f);
    ASSERT_LE(Map(r), 0.05f) << r;
    most = std::fmax(most, Map(r));
  }
  EXPECT_GT(most, 0.0f) << "noise";
}

}  // namespace

namespace {

class RadarOnlyOverLand : public RadarOnly {
 protected:
  RadarOnlyOverLand() { realTerrain = true; }
};

// Over the sample terrain's real ground the map shows the land from where the beam meets it out,
// nothing short of it, in every column it swept.
TEST_F(RadarOnlyOverLand, TheGroundMapShowsTheRealGround) {
  playerId = Aircraft(FlightHarnessField::kX, FlightHarnessField::kY - 8000, 1500, 0, "Kestrel", true);
  ASSERT_NE(nullptr, avn);
  Command(AvnCommand::NextMode);
  Command(AvnCommand::NextMode);
  ASSERT_EQ(radaronly::MODE_GROUND_MAP, Mode());
  Frame(110);
  const float* map = probe->GetMap();
  ASSERT_NE(nullptr, map);
  int lit = 0, columns = 0;
  for (int column = 20; column <= 108; column += 8) {
    int land = 0, dark = 0;
    for (int row = 1; row <= 126; ++row) (map[row * 128 + column] > 0.0f ? land : dark) += 1;
    ++columns;
    // 1500 m up, the beam 35 degrees down meets the ground some 2 km out: a sixth of 10 NM.
    lit += land > 80 && dark > 5;
  }
  EXPECT_EQ(columns, lit) << "every column sees land beyond the beam's foot and none short of it";
}

}  // namespace
