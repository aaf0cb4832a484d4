// The radar through AVN: attachment, scan and contacts, acquisition, track and lock, modes,
// ranges, commands and messages, and objects the manager frees under it.
#include "AvionicsTestWorld.h"

namespace {

using Radar = AvionicsWorld;
using FullRadar = FullModelWorld;

// Metres in a nautical mile. The probe reports ranges in metres, so the 5 NM setting is expected
// as 5 x 1852 = 9260.
constexpr float kNm = 1852.0f;

// Only data is loaded and no owner is attached, so each query must fall back to its "nothing"
// answer: -1 for ids and target range, 0 for states and rates. The update comes first because it
// too has to run without an owner.
TEST_F(Radar, UnattachedAndReservedAnswers) {
  Load(Data());
  avn->avnUpdate(0.02f);
  EXPECT_EQ(0, avn->avnIsRadarOn());
  EXPECT_EQ(-1, avn->avnGetLockedTargetID());
  // Starts as a non-null junk pointer, so the check for nullptr proves that the call wrote its
  // output. It is only compared, never followed.
  BaseObjectClass* target = reinterpret_cast<BaseObjectClass*>(1);
  avn->avnGetLockedTarget(&target);
  EXPECT_EQ(nullptr, target);
  EXPECT_EQ(-1.0f, avn->avnGetTargetRange());
  EXPECT_EQ(0.0f, avn->avnGetClosureRate());
  for (int answer : {avn->avnReserved18(), avn->avnReserved19(), avn->avnReserved20(5),
                     avn->avnGetDesignatedTargetID(1), avn->avnGetTVScopeTexture()})
    EXPECT_EQ(-1, answer);
  EXPECT_EQ(0, avn->avnReserved29());
  EXPECT_EQ(0, avn->avnReserved31());
  EXPECT_EQ(0, avn->avnIsTvActive());
  EXPECT_EQ(0, avn->avnHasCcipSymbol());
  // Filled with distinct values because the refused call must leave the caller's vector alone: y
  // is still 2 afterwards.
  VectorClass untouched{1, 2, 3};
  EXPECT_EQ(0, avn->avnGetCcipImpactPoint(&untouched));
  EXPECT_EQ(2.0f, untouched.y);
  avn->avnDrawRadar();  // no owner: nothing drawn
  EXPECT_TRUE(gfx.quads.empty());
}

TEST_F(Radar, AttachOnAWheelOrAloft) {
  const struct {
    std::vector<std::pair<std::string, std::string>> edits;
    int wheel, mode, published;
  } cases[] = {
      {{}, 1, 0, 0},                                   // on a wheel: off
      {{}, 0, 1, 1},                                   // aloft: StartMode
      {{{"StartMode=SEARCH", "StartMode=tws"}}, 0, 2, 2},
      {{{"StartMode=SEARCH", ""}, {"SEARCH,TWS,STT,ACM,GM", "TWS,GM"}}, 0, 2, 2},  // the lowest available
      {{{"StartMode=SEARCH", "StartMode=STT"}}, 0, 1, 1},  // STT is never selected: the next one up
      {{{"StartMode=SEARCH", "StartMode=GM"}, {"SEARCH,TWS,STT,ACM,GM", "SEARCH,TWS"}}, 0, 1, 1},
      {{{"StartMode=SEARCH", "StartMode=ACM"}}, 0, 4, 2},  // ACM publishes tracking
  };
  // Each row loads its data again and attaches a new jet. The mode is read with no update in
  // between, so the attach itself has to choose the mode and publish it to the jet, with no target
  // (-1).
  for (const auto& c : cases) {
    Load(Data(c.edits));
    TestjetRecord r = Jet(0, 0, 3000);
    r.wheelOnGround = c.wheel;
    int me = Create(r);
    avn->avnAttach(obj->objGetObject(me));
    EXPECT_EQ(c.mode, avn->avnGetRadarMode()) << c.mode;
    EXPECT_EQ(c.published, Script(me).radarState);
    EXPECT_EQ(-1, Script(me).radarTarget);
  }
  // A ranging gunsight works on the ground too.
  Load("[RadarData]\nGunsightRangingOnly=TRUE\nScanBeamAngle=8\n");
  TestjetRecord r = Jet(0, 0, 3000);
  // On a wheel the ordinary data gave mode 0 in the first row; the same wheel state with
  // ranging-only data must give 4.
  r.wheelOnGround = 1;
  avn->avnAttach(obj->objGetObject(Create(r)));
  EXPECT_EQ(4, avn->avnGetRadarMode());
  // Detaching stops the radar's work.
  avn->avnAttach(nullptr);
  // The mode drops to 0 at the detach itself, before any further update runs.
  EXPECT_EQ(0, avn->avnGetRadarMode());
  Step();
  EXPECT_EQ(-1, State().ownerId);
}

TEST_F(Radar, SearchContactsKeepTheLockIdEmptyAndALockTakesATenthOfASecond) {
  Load(Data());
  int me = MakeOwner();
  int target = Create(Jet(0, 5000, 3000));
  // Closure is the owner's 200 less the target's 150, the 50 expected at the end. The 30 across
  // the nose must stay out of it: the length of the whole velocity difference would be 58.3.
  Script(me).velocity = {0, 200, 0};
  Script(target).velocity = {30, 150, 0};
  Designate(target);
  EXPECT_EQ(1, avn->avnGetRadarMode());
  EXPECT_EQ(-1, avn->avnGetLockedTargetID()) << "designated, not locked";
  EXPECT_GT(Script(target).illuminationCount, 0);
  EXPECT_EQ(me, Script(target).illuminationObserver[0]);
  EXPECT_EQ(1, Script(target).illuminationLevel[0]);
  // Kept so that the search's own illuminations can be told from the lock's: the count must stand
  // still while the lock builds up and rise by exactly one when it completes.
  int searched = Script(target).illuminationCount;

  Command(32);
  EXPECT_EQ(3, avn->avnGetRadarMode());
  EXPECT_EQ(1, State().modeBeforeLock);
  EXPECT_EQ(0.0f, State().lockProgress);
  EXPECT_EQ(3, Script(me).radarState);
  // Nine steps make 0.09 s, just short of the tenth of a second. The two that follow make 0.11 s,
  // which leaves room for rounding in the summed float times.
  Step(0.01f, 9);
  EXPECT_LT(State().lockProgress, 1.0f);
  EXPECT_EQ(searched, Script(target).illuminationCount) << "not told before the lock is complete";
  Step(0.01f, 2);
  EXPECT_EQ(1.0f, State().lockProgress);
  ASSERT_EQ(searched + 1, Script(target).illuminationCount);
  EXPECT_EQ(3, Script(target).lastLevel);
  EXPECT_EQ(me, Script(target).lastObserver);
  EXPECT_EQ(target, avn->avnGetLockedTargetID());
  EXPECT_EQ(target, Script(me).radarTarget);
  BaseObjectClass* locked = nullptr;
  avn->avnGetLockedTarget(&locked);
  EXPECT_EQ(obj->objGetObject(target), locked);
  EXPECT_NEAR(5000.0f, avn->avnGetTargetRange(), 0.5f);
  Step(0.01f);
  EXPECT_NEAR(50.0f, avn->avnGetClosureRate(), 1e-3f) << "along the nose, not the line of sight";
  EXPECT_EQ(0, avn->avnIsBoresightMode());
}

TEST_F(Radar, TrackWhileScanTracksTheDesignatedContactAndLocksIt) {
  Load(Data({{"StartMode=SEARCH", "StartMode=TWS"}}));
  int me = MakeOwner();
  int target = Create(Jet(1000, 6000, 3000));
  // The step limit ends the wait when the scan never finds the target; the checks after it then
  // fail instead of the test hanging.
  for (int i = 0; i < 400 && ContactOf(target) < 0; ++i) Step();
  EXPECT_EQ(-1, avn->avnGetLockedTargetID()) << "a contact, not designated";
  // Picking the contact is enough in this mode: after two updates the target is reported and
  // published as tracked while the mode is still 2, with no lock command given.
  Command(30);
  Step(0.02f, 2);
  EXPECT_EQ(2, avn->avnGetRadarMode());
  EXPECT_EQ(target, avn->avnGetLockedTargetID()) << "tracked in TWS";
  EXPECT_EQ(2, Script(me).radarState);
  EXPECT_EQ(target, Script(me).radarTarget);
  // The straight distance, about 6083 m, and not the 6000 m along the nose. Both jets fly at 3000
  // m, so height adds nothing.
  EXPECT_NEAR(std::sqrt(1000.0f * 1000 + 6000.0f * 6000), avn->avnGetTargetRange(), 1.0f);
  Command(32);
  // 0.15 s, more than the tenth of a second that a lock takes.
  Step(0.05f, 3);
  EXPECT_EQ(3, avn->avnGetRadarMode());
  EXPECT_EQ(3, Script(target).lastLevel);
  // Breaking the lock goes back to TWS.
  Command(34);
  EXPECT_EQ(2, avn->avnGetRadarMode());
  EXPECT_EQ(-1, Script(me).radarTarget);
}

TEST_F(Radar, IdentificationAtOnceWithTheSimpleModel) {
  Load(Data());
  int me = MakeOwner();
  int friendJet = Create(Jet(-300, 5000, 3000));
  int foe = Create(Jet(300, 5000, 3000));
  // The relation is stored under the pair of observer and target. The foe gets no entry, so its
  // contact must come out as not friendly.
  msn.relations[{me, friendJet}] = 1;
  for (int i = 0; i < 400 && (ContactOf(friendJet) < 0 || ContactOf(foe) < 0); ++i) Step();
  AvionicsProbeState s = State();
  ASSERT_GE(ContactOf(friendJet), 0);
  EXPECT_EQ(1, s.contacts[ContactOf(friendJet)].friendly);
  // The count already stands at 4, the value at which the full model in the next test first
  // answers friendly.
  EXPECT_EQ(4, s.contacts[ContactOf(friendJet)].hits);
  EXPECT_EQ(0, s.contacts[ContactOf(foe)].friendly);
  // Contact stepping passes over the friend, both ways.
  for (int command : {30, 31, 30, 30}) {
    // With the friend passed over, the foe is the only choice, so every step in either direction
    // has to land on it again.
    Command(command);
    EXPECT_EQ(ContactOf(foe), State().designatedContact) << command;
  }
}

TEST_F(FullRadar, IdentificationAfterThreeMoreFrames) {
  Load(Data());
  int me = MakeOwner();
  int friendJet = Create(Jet(0, 5000, 3000));
  msn.relations[{me, friendJet}] = 1;
  for (int i = 0; i < 400 && ContactOf(friendJet) < 0; ++i) Step();
  ASSERT_GE(ContactOf(friendJet), 0);
  // The frame of the first sighting, from which the later ones are counted. If it is 7, the
  // contact has 1 hit in frame 7, 2 in frame 8, 3 in frame 9, and turns friendly with its fourth
  // in frame 10.
  int firstFrame = State().frameCount;
  for (int frames = 1; frames <= 4; ++frames) {
    AvionicsProbeContact c = State().contacts[ContactOf(friendJet)];
    EXPECT_EQ(frames, c.hits);
    EXPECT_EQ(frames > 3 ? 1 : 0, c.friendly) << "seen in " << frames << " frames";
    // On to the next frame's sighting (a frame is one sweep there and back: 2 s).
    for (int i = 0; i < 400 && State().contacts[ContactOf(friendJet)].lastFrame == firstFrame + frames - 1; ++i)
      Step();
  }
}

TEST_F(Radar, AContactLastSeenInFrameNIsDroppedByTheFirstAgingOfFrameNPlus2) {
  Load(Data());
  MakeOwner();
  int target = Create(Jet(0, 5000, 3000));
  for (int i = 0; i < 400 && ContactOf(target) < 0; ++i) Step();
  int slot = ContactOf(target);
  ASSERT_GE(slot, 0);
  // Out of sight from now on: the terrain hides it.
  wld.clear = [](const PositionClass&, const PositionClass&) { return 0; };
  // Read after the view is blocked but before another update, so it is the frame of the last real
  // sighting.
  const int n = State().contacts[slot].lastFrame;
  for (int i = 0; i < 1000; ++i) {
    // Taken before the step, because the update may itself move the frame count on and the rule is
    // about the frame in which the update began.
    int startFrame = State().frameCount;
    Step();
    if (State().contacts[slot].active) {
      // Still held, so this update must have begun in frame n or n + 1. With n = 3, updates begun
      // in 3 and 4 may keep the contact, and the first one begun in 5 must drop it.
      ASSERT_LT(startFrame, n + 2);
      continue;
    }
    EXPECT_EQ(n + 2, startFrame) << "dropped in the update that began in frame n + 2";
    return;
  }
  FAIL() << "never dropped";
}

TEST_F(FullRadar, BelowTheAntennaOnlyATargetFasterThanTheNotchIsSeen) {
  Load(Data());
  const struct {
    float ownPitchDeg;
    double z;
    float speed;  // along y
    bool seen;
  } cases[] = {
      {-22.0f, 1000.0, 10.0f, false},   // 22 degrees down, crawling through the notch
      {-22.0f, 1000.0, 100.0f, true},   // fast enough
      {0.0f, 3000.0, 0.0f, true},       // level: no notch
      {-2.0f, 2800.0, 5.0f, false},     // shallow, but under 1000 m above the ground
  };
  for (const auto& c : cases) {
    TestjetRecord r = Jet(0, 0, 3000);
    // The nose is lowered towards the target so that the scan can reach it: 2000 m lower at 5000 m
    // ahead is 21.8 degrees down. Only the notch is then left to decide whether it is seen.
    r.pitch = c.ownPitchDeg * kDeg;
    int me = Create(r);
    TestjetRecord t = Jet(0, 5000, c.z);
    t.velocity[1] = c.speed;
    // Only the shallow row uses this height, so it picks that row out; the exact comparison works
    // because both sides are the same literal.
    if (c.z == 2800.0) t.heightAboveGround = 600.0f;
    int target = Create(t);
    avn->avnAttach(obj->objGetObject(me));
    Sweep();
    EXPECT_EQ(c.seen, ContactOf(target) >= 0) << c.ownPitchDeg << " " << c.speed;
    // Both jets are taken out and the manager is stepped, so that neither is left flying in the
    // next row's sky.
    obj->objGetObject(target)->SetActive(0);
    obj->objGetObject(me)->SetActive(0);
    Step();
  }
}

TEST_F(Radar, TheSixtyFifthContactTakesTheOldestSlot) {
  Load(Data());
  int me = MakeOwner();
  std::vector<int> ids;
  // All in one line on the nose, from 2000 m to 7120 m, inside the 5 NM (9260 m) range. One pass
  // of the beam meets them in a single update, entered in order of creation.
  for (int i = 0; i < 65; ++i) ids.push_back(Create(Jet(0, 2000.0 + 80.0 * i, 3000)));
  for (int i = 0; i < 400 && State().contactCount == 0; ++i) Step();
  AvionicsProbeState s = State();
  EXPECT_EQ(64, s.contactCount);
  // Slot 0 held the first jet until the 65th overwrote it, so the oldest entry is now in slot 1.
  EXPECT_EQ(1, s.contactFirst);
  EXPECT_EQ(ids[64], s.contacts[0].objectId) << "the oldest entry's slot";
  for (int i = 1; i < 64; ++i) EXPECT_EQ(ids[i], s.contacts[i].objectId) << i;
  // Detections are counted per target and not per slot: the jet that lost its slot has had its
  // event too.
  EXPECT_EQ(65, int(msn.events.size())) << me;
}

TEST_F(Radar, AFirstDetectionMarksTheTargetDetectedWithOneEvent) {
  Load(Data());
  int me = MakeOwner();
  int target = Create(Jet(0, 5000, 3000));
  ASSERT_EQ(0, obj->objGetObject(target)->GetFlags() & detected);
  Sweep();
  // The second sweep passes the same target again and must not add another event.
  Sweep();
  EXPECT_NE(0, obj->objGetObject(target)->GetFlags() & detected);
  ASSERT_EQ(1u, msn.events.size());
  const MissionEventRecord& e = msn.events[0];
  EXPECT_EQ(15, e.kind);
  EXPECT_EQ(0, e.value16);
  EXPECT_EQ(0, e.mergeFlag);
  EXPECT_EQ(1, e.count);
  EXPECT_EQ(me, e.actorId);
  EXPECT_EQ(target, e.objectId);
  EXPECT_EQ(-1, e.value);
  EXPECT_EQ(-1, e.further[0]);
  EXPECT_EQ(-1, e.further[1]);
  EXPECT_EQ(0, e.extra);
}

TEST_F(Radar, RangeSteppingSearchesUpwardsAndNamesTheRangeInNauticalMiles) {
  Load(Data());
  MakeOwner();
  AvionicsProbeState s = State();
  EXPECT_EQ(0, s.rangeIndex);
  EXPECT_FLOAT_EQ(5 * kNm, s.displayRange);
  const struct {
    int command, index;
    const char* message;
  } steps[] = {
      {29, 3, "Range 40 NM"},  // down from the first: the last
      {28, 0, "Range 5 NM"},   // up from the last: the lowest
      {28, 1, "Range 10 NM"},
      {28, 2, "Range 20 NM"},  // 37040 m
  };
  // The steps build on each other: the index goes 0, 3, 0, 1, 2. Messages are cleared before each
  // one, so a count of one means that this step spoke exactly once.
  for (const auto& c : steps) {
    msg.messages.clear();
    Command(c.command);
    EXPECT_EQ(c.index, State().rangeIndex) << c.message;
    ASSERT_EQ(1u, msg.messages.size()) << c.message;
    EXPECT_EQ(c.message, msg.messages[0]);
  }

  // Settings 1 and 3 only: down from 3 finds 3 again, and says nothing.
  Load(Data({{"[RadarDisplaySEARCH]\nRangeSetting=1,2,3,4", "[RadarDisplaySEARCH]\nRangeSetting=1,3"}}));
  MakeOwner();
  // The allowed indices are 0 and 2. Up from 0 passes over 1 and stops at 2; the later step down
  // tries 1, then searches upwards and is back at 2, so nothing has changed to announce.
  Command(28);
  EXPECT_EQ(2, State().rangeIndex);
  msg.messages.clear();
  Command(29);
  EXPECT_EQ(2, State().rangeIndex);
  EXPECT_TRUE(msg.messages.empty());
}

TEST_F(Radar, ARangeBeyondTheTrackRangeDisablesAcquisitionAndTheLock) {
  Load(Data());
  MakeOwner();
  int target = Create(Jet(0, 5000, 3000));
  Designate(target);
  EXPECT_EQ(1, State().acquisitionEnabled);
  // One step down from the first setting wraps to the last, 74080 m. The target has not moved and
  // is still only 5000 m away, so the display range alone must rule out the lock.
  Command(29);  // 40 NM: beyond STT's 20
  EXPECT_EQ(3, State().rangeIndex);
  EXPECT_EQ(0, State().acquisitionEnabled);
  EXPECT_EQ(0, State().acquisitionOnContact);
  // A full second of updates, so that the lock command is refused by the rule and not merely
  // because the acquisition had no time to settle.
  Step(0.02f, 50);
  Command(32);
  EXPECT_EQ(1, avn->avnGetRadarMode()) << "no lock";
}

TEST_F(Radar, AcmLocksTheFirstAircraftAtOnceAndClearsItsContactsOtherwise) {
  Load(Data({{"StartMode=SEARCH", "StartMode=ACM"}}));
  int me = MakeOwner();
  int aside = Create(Jet(3000, 3000, 3000));  // 45 degrees right: outside the boresight beam
  // A hundred updates with a jet nearby but outside the beam: the mode must neither lock it nor
  // keep it as a contact.
  for (int i = 0; i < 100; ++i) {
    Step();
    ASSERT_EQ(4, avn->avnGetRadarMode());
    ASSERT_EQ(0, State().contactCount);
    ASSERT_EQ(-1, avn->avnGetLockedTargetID());
  }
  EXPECT_EQ(1, avn->avnIsBoresightMode());
  int ahead = Create(Jet(0, 4000, 3000));
  // Found once the vertical scan comes round to the nose.
  for (int i = 0; i < 60 && avn->avnGetRadarMode() == 4; ++i) {
    Step();
    if (avn->avnGetRadarMode() == 4) {
      // An update that ends without a lock is accepted only while the antenna points more than 9
      // degrees up. Once the scan comes lower than that, the jet on the nose must already have
      // been taken.
      ASSERT_GT(State().antennaElevation, 9 * kDeg);
    }
  }
  EXPECT_EQ(3, avn->avnGetRadarMode());
  EXPECT_EQ(4, State().modeBeforeLock);
  EXPECT_EQ(1, avn->avnIsBoresightMode()) << "a lock taken in ACM";
  Step(0.05f, 3);
  EXPECT_EQ(ahead, avn->avnGetLockedTargetID());
  EXPECT_EQ(3, Script(ahead).lastLevel);
  EXPECT_EQ(0, Script(aside).illuminationCount);
  // The mode command from this lock steps on past STT and ACM.
  Command(26);
  EXPECT_EQ(5, avn->avnGetRadarMode());
  EXPECT_EQ(0, avn->avnIsBoresightMode()) << "GM after an ACM lock is no boresight mode";
  EXPECT_EQ(1, Script(me).radarState);
}

TEST_F(Radar, TheModeCommandInALockTakenInSearchReturnsToSearch) {
  Load(Data());
  MakeOwner();
  int target = Create(Jet(0, 5000, 3000));
  Designate(target);
  Command(32);
  Step(0.05f, 3);
  ASSERT_EQ(3, avn->avnGetRadarMode());
  msg.messages.clear();
  // Stepping on from search would give 2, and stepping on from the lock 4; getting 1 shows that
  // the command only breaks the lock.
  Command(26);
  EXPECT_EQ(1, avn->avnGetRadarMode());
  EXPECT_EQ(-1, avn->avnGetLockedTargetID());
  EXPECT_TRUE(msg.messages.empty()) << "a return, not a mode change";
}

TEST_F(Radar, StepsNeverSwitchTheRadarOffOnlyThePowerCommandDoes) {
  Load(Data());
  MakeOwner();
  // The available modes in a ring, starting from 1: track (3) is passed over, and the wrap from 5
  // to 1 passes over off (0).
  const int forward[] = {2, 4, 5, 1, 2, 4, 5, 1};
  for (int mode : forward) {
    Command(26);
    EXPECT_EQ(mode, avn->avnGetRadarMode());
  }
  const int backward[] = {5, 4, 2, 1, 5};
  for (int mode : backward) {
    Command(27);
    EXPECT_EQ(mode, avn->avnGetRadarMode());
  }
  msg.messages.clear();
  Command(25);
  EXPECT_EQ(0, avn->avnGetRadarMode());
  // The backward steps left the radar in mode 5, so coming back in 1 shows that power-on takes
  // StartMode and not the last mode used.
  Command(25);
  EXPECT_EQ(1, avn->avnGetRadarMode()) << "back in StartMode";
  std::vector<std::string> said = {"Radar off", "Radar mode SEARCH"};
  EXPECT_EQ(said, msg.messages);
  Command(25);
  // A step back from search would give 5; from off the same command gives the start mode instead.
  Command(27);  // from off, a mode command switches on
  EXPECT_EQ(1, avn->avnGetRadarMode());
}

TEST_F(Radar, MessageFormatsAreUsedOnlyWithTheirConversions) {
  // The mode text may hold one %s and the range text one integer conversion, so %x shows 10 as
  // "a". Any other text is shown as it stands, because formatting it would read arguments that
  // were not passed, or with %n write through one.
  const struct {
    int index;
    const char* text;
    int command;
    const char* shown;
  } cases[] = {
      {7, "Mode: %s", 26, "Mode: TWS"},
      {7, "%s and %s", 26, "%s and %s"},
      {7, "Mode %n", 26, "Mode %n"},
      {7, "Mode %d", 26, "Mode %d"},
      {9, "%d NM", 28, "10 NM"},
      {9, "%s NM", 28, "%s NM"},
      {9, "%d of %d", 28, "%d of %d"},
      {9, "%x%%", 28, "a%"},
  };
  for (const auto& c : cases) {
    txt.texts[c.index] = c.text;
    // Loaded and attached anew so that each row starts in SEARCH at 5 NM; command 26 then always
    // names TWS and command 28 always 10 NM.
    Load(Data());
    MakeOwner();
    msg.messages.clear();
    Command(c.command);
    ASSERT_EQ(1u, msg.messages.size()) << c.text;
    EXPECT_EQ(c.shown, msg.messages[0]);
    // Puts the default texts back, so that a changed mode text does not carry over into the range
    // rows.
    txt.texts = PeerTxt().texts;
  }
  txt.texts.erase(8);
  Load(Data());
  MakeOwner();
  msg.messages.clear();
  Command(25);
  EXPECT_TRUE(msg.messages.empty()) << "no text, no message";
}

TEST_F(Radar, ObjectsTheManagerFreesAreForgotten) {
  Load(Data());
  int me = MakeOwner();
  int target = Create(Jet(0, 5000, 3000));
  Designate(target);
  Command(32);
  Step(0.05f, 3);
  ASSERT_EQ(target, avn->avnGetLockedTargetID());
  // Inactive but still there: forgotten at the next update.
  Script(target).keepWhenInactive = 1;
  obj->objGetObject(target)->SetActive(0);
  // Calls the avionics directly and not through the usual step, so the manager does not run
  // between the change and the check.
  avn->avnUpdate(0.02f);
  EXPECT_EQ(-1, State().lockedTargetId);
  EXPECT_EQ(-1, Script(me).radarTarget);
  // Gone: freed by the manager's finish pass.
  Script(target).keepWhenInactive = 0;
  Step();
  EXPECT_EQ(nullptr, obj->objGetObject(target));
  // The lock was taken in search, so losing the track must lead back to mode 1 without any
  // command.
  Step(0.02f, 10);
  EXPECT_EQ(1, avn->avnGetRadarMode()) << "the track was lost";
  // A contact whose object is gone leaves the ring.
  int other = Create(Jet(0, 6000, 3000));
  for (int i = 0; i < 400 && ContactOf(other) < 0; ++i) Step();
  int slot = ContactOf(other);
  ASSERT_GE(slot, 0);
  obj->objGetObject(other)->SetActive(0);
  Step();
  EXPECT_FALSE(State().contacts[slot].active);
  // The owner gone: the avionics detach.
  obj->objGetObject(me)->SetActive(0);
  Step();
  Step();
  EXPECT_EQ(-1, State().ownerId);
  EXPECT_EQ(0, avn->avnGetRadarMode());
  EXPECT_EQ(-1, avn->avnGetLockedTargetID());
}

}  // namespace
