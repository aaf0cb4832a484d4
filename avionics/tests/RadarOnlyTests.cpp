// Avionics, the radar-only module, flown by the Kestrel: the player's binding at the normal and
// hard avionics levels loads it by name with the type's data, and its modes, ranges, contacts,
// acquisition and track answer as the pilot sees them. The pictures of the ground, which need
// an attitude held to the metre, are staged on a Testjet.
#include <cmath>

#include "AircraftAvionicsWorld.h"

namespace {

constexpr double kNm = 1852.0;
constexpr float kDt = 0.02f;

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
