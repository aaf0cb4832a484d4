// The system records, read from small fixtures: engines, surfaces and devices, gear, crew,
// guns, stations and the rest, and the guards on the values the systems divide by.
#include <cmath>
#include <memory>

#include "AircraftTestSupport.h"

namespace {

// Feeds short ini sections to the record reader and checks what comes out: angles in radians,
// times turned into rates, values scaled, limited or replaced by defaults, and the words logged
// for bad ones. Each test goes through the fixture's Read, which loads the player controls, builds
// the read context and returns an owning pointer, null when the reader refuses the section. Where
// a test passes the aircraft type, the reader also leaves flags, counts and limits in it. These
// build up over the reads of one test, so the order of those reads matters.
constexpr float kDeg = 0.017453292f;
// Four rising throttles, so that a jet section passes the check on its power settings and a test
// can aim at its other keys.
const std::string kThrottles = "IdleThrottle=0\nCruiseThrottle=0.3\nMilThrottle=0.6\nMaxThrottle=1\n";

// gtest builds a new fixture for each test, so the aircraft type starts without flags or counts;
// within a test it is shared by the reads that pass it.
class SystemReaderTest : public AircraftDataTest {
 protected:
  // Reads the section as a system of the type; null when the reader leaves it out.
  template <class Record>
  std::unique_ptr<Record, void (*)(Record*)> Read(const std::string& text, int type, AircraftTypeClass* t = nullptr) {
    // The numbers of these sections fix the control indices the tests expect: PITCH_CONTROL is 0,
    // THROTTLE_CONTROL 1 and THRUST_VECTOR_CONTROL 2. Inserting a section before them would shift
    // them all.
    ini = iniFromText(
        "[Control001]\nName=PITCH_CONTROL\n[Control002]\nName=THROTTLE_CONTROL\n"
        "[Control003]\nName=THRUST_VECTOR_CONTROL\n[Control004]\nName=BRAKES\nType=SINGLE_EVENT\n" +
        text);
    // Has to run before the record is read, since the reader turns control names such as
    // PITCH_CONTROL into an index among the controls loaded here.
    g_PlayerControls.Read(*ini);
    AcftReadContext c = Context(*ini, t);
    // A centre of gravity off the origin makes the shift of positions visible: a y of -4 in the
    // file comes back as -5, a y of 3 as 2.
    c.cg = {0, 1, 0};
    SystemDataClass* r = acftReadSystemRecord(c, "S", type);
    // The cast is unchecked, so the Record a test names must fit the type number it passes. The
    // deleter returns the record to the reader's own delete function instead of a plain delete.
    return {static_cast<Record*>(r), [](Record* p) { acftDeleteSystemRecord(p); }};
  }
  void TearDown() override {
    ini.reset();
    AircraftDataTest::TearDown();
  }
  std::unique_ptr<IniFileClass> ini;
  AircraftTypeClass type;
};

TEST_F(SystemReaderTest, JetPowerSettingsAndTheirGuards) {
  // Without an afterburner MaxThrottle is the scale, so 0, 50, 80 and 100 become 0, 0.5, 0.8 and
  // 1, and FullABThrottle=500 must leave no trace. The military step is then 0.8 - 0.5, hence the
  // inverse 1 / 0.3.
  auto j = Read<JetEngineDataClass>(
      "[S]\nSLThrustDry=18000\nIdleThrottle=0\nCruiseThrottle=50\nMilThrottle=80\nMaxThrottle=100\n"
      "IdleRPM=60\nMaxRPM=100\nGasTempIdleRPM=400\nGasTempMaxRPM=800\nTSFCM0=1.2\nTSFCM1=0.9\n"
      "FullABThrottle=500\nThrustPosition=0,-4,0\n",
      SYS_JET_ENGINE, &type);
  ASSERT_TRUE(j);
  EXPECT_EQ(SYS_JET_ENGINE, j->type);
  EXPECT_EQ(4, j->settingCount) << "no FullAB keys without an afterburner";
  EXPECT_FLOAT_EQ(100, j->throttleScale);
  EXPECT_FLOAT_EQ(1, j->settings[JET_MAX].throttle);
  EXPECT_FLOAT_EQ(0.5f, j->settings[JET_CRUISE].throttle);
  EXPECT_FLOAT_EQ(1 / 0.3f, j->settings[JET_MIL].inverseThrottleStep);
  // (800 - 400) of gas temperature over (100 - 60) of RPM gives 10.
  EXPECT_FLOAT_EQ(400.0f / 40.0f, j->gasTempSpan) << "per unit of the settings' RPM";
  EXPECT_FLOAT_EQ(j->fuelConsumptionMach0, j->fuelConsumptionMach1) << "Mach 1 raised to Mach 0";
  EXPECT_EQ(1, j->throttleControlIndex) << "THROTTLE_CONTROL by default";
  EXPECT_FLOAT_EQ(-5, j->thrustPosition.y);
  EXPECT_FALSE(type.typeFlags & TYPE_AFTERBURNER);

  // Here the scale is FullABThrottle, 1, so MaxThrottle stays at 0.8 as the top of the dry range.
  // The afterburner has the rest, 1 - 0.8, whose inverse is 5; the float difference is not exactly
  // 0.2, hence the tolerance.
  auto ab = Read<JetEngineDataClass>(
      "[S]\nHasAfterburner=TRUE\nSLThrustWet=30000\nIdleThrottle=0\nCruiseThrottle=0.4\nMilThrottle=0.6\n"
      "MaxThrottle=0.8\nFullABThrottle=1\nMaxRPM=100\nIdleRPM=60\nNumAfterburnerStages=4\n",
      SYS_JET_ENGINE, &type);
  ASSERT_TRUE(ab);
  EXPECT_EQ(5, ab->settingCount);
  EXPECT_FLOAT_EQ(1 / 0.8f, ab->inverseMilitaryThrottle);
  EXPECT_NEAR(5.0f, ab->inverseAfterburnerSpan, 1e-4);
  EXPECT_FLOAT_EQ(0.25f, ab->inverseStageCount);
  EXPECT_TRUE(type.typeFlags & TYPE_AFTERBURNER);
  // The section names no consumption key, so this ratio comes from the reader's defaults.
  EXPECT_FLOAT_EQ(2.5f / 1.26f, ab->afterburnerConsumptionRatio);

  // Throttles that stand still or fall leave nothing to divide by: no engine.
  for (const char* t : {"IdleThrottle=0\nCruiseThrottle=0.5\nMilThrottle=0.5\nMaxThrottle=1\n",
                        "IdleThrottle=0\nCruiseThrottle=0\nMilThrottle=0\nMaxThrottle=0\n",
                        "IdleThrottle=0.5\nCruiseThrottle=0.2\nMilThrottle=0.8\nMaxThrottle=1\n"}) {
    // Emptied on each round, or the message of the round before would satisfy the check below.
    capture.Clear();
    EXPECT_FALSE(Read<JetEngineDataClass>(std::string("[S]\n") + t, SYS_JET_ENGINE)) << t;
    EXPECT_TRUE(Logged("[S] IdleThrottle: the power settings' throttles do not rise")) << t;
  }
  // Equal idle and maximum RPM: the spans stay at idle.
  auto flat = Read<JetEngineDataClass>("[S]\n" + kThrottles + "IdleRPM=80\nMaxRPM=80\nLowOilPress=0\n", SYS_JET_ENGINE);
  ASSERT_TRUE(flat);
  EXPECT_FLOAT_EQ(0, flat->gasTempSpan);
  EXPECT_FLOAT_EQ(0, flat->oilPressSpan);
  EXPECT_FLOAT_EQ(0, flat->tempRisePerOilPress);
  EXPECT_TRUE(Logged("[S] MaxRPM: equals IdleRPM"));
  EXPECT_TRUE(Logged("[S] LowOilPress: must be above 0"));
}

TEST_F(SystemReaderTest, EnginePartVectoringAndThePropeller) {
  auto v = Read<JetEngineDataClass>(
      "[S]\n" + kThrottles + "ThrustVectoring=TRUE\nThrustAngles=0,10,0\nExhaustOnThrustVectorOnly=TRUE\n"
      "MinThrustVectorInput=0.3\nShowContrail=FALSE\n",
      SYS_JET_ENGINE);
  ASSERT_TRUE(v);
  EXPECT_EQ(2, v->vectorControlIndex);
  EXPECT_NEAR(90 * kDeg, v->maxVectoredPitch, 1e-6);
  EXPECT_NEAR(std::cos(10 * kDeg), v->thrustDirection.y, 1e-6);
  EXPECT_NEAR(std::sin(10 * kDeg), v->thrustDirection.z, 1e-6);
  // Compared whole and not bit by bit, so a stray flag fails too. ENGINE_ROTATION_POSITIVE is
  // expected although the section has no rotation key.
  EXPECT_EQ(ENGINE_THRUST_VECTORING | ENGINE_EXHAUST_ON_VECTOR_ONLY | ENGINE_NO_CONTRAIL | ENGINE_ROTATION_POSITIVE,
            v->engineFlags);
  EXPECT_FLOAT_EQ(0.3f, v->minVectorInput);

  // 5 rpm is about 0.52 rad/s and is raised to 1. 100 rpm would be about 10.5 rad/s, but the idle
  // speed may not exceed the maximum, so it ends at 1 as well. Zero blades become one, which keeps
  // the blade spacing finite.
  auto p = Read<PropEngineDataClass>(
      "[S]\nMaxPropRPM=5\nIdlePropRPM=100\nNumBlades=0\nSLPowerDry=500000\nPropDiameter=0\nBlipSwitch=TRUE\n"
      "PropRotationDirection=0\n",
      SYS_PROP_ENGINE, &type);
  ASSERT_TRUE(p);
  EXPECT_FLOAT_EQ(1, p->maxPropSpeed) << "5 rpm is below 1 rad/s";
  EXPECT_FLOAT_EQ(1, p->idlePropSpeed);
  EXPECT_EQ(1, p->bladeCount);
  EXPECT_NEAR(140.4f * kDeg, p->bladeAngleStep, 1e-5);
  EXPECT_FLOAT_EQ(2, p->propDiameter) << "a diameter of 0 takes the default";
  // The 4 is the square of the default diameter of 2, so 4 * 0.7853982 is the area of the disc.
  EXPECT_NEAR(std::pow(4 * 0.7853982 * 2.45, 0.3333) * std::pow(500000.0, 0.6667), p->staticThrust, 1.0);
  EXPECT_FLOAT_EQ(0.85f, p->bestEfficiency) << "no efficiency table: its default value";
  EXPECT_TRUE(p->engineFlags & ENGINE_ROTATION_NEGATIVE);
  EXPECT_TRUE(type.typeFlags & TYPE_PROP_BLIP_SWITCH);

  // A rocket engine reads no engine keys at all.
  auto r = Read<RocketEngineDataClass>("[S]\nEngineID=4\nThrottleRate=9\n", SYS_ROCKET_ENGINE);
  ASSERT_TRUE(r);
  EXPECT_EQ(0, r->engineIndex);
  EXPECT_FLOAT_EQ(1, r->throttleRate);
}

TEST_F(SystemReaderTest, SurfacesNormaliseTheirDeflections) {
  // Deflections are stored as shares of the largest one, 20 degrees: -20 becomes -1 and 10 becomes
  // 0.5. The gear-down range has its own largest, 30 degrees, giving -5 / 30 and 1, and
  // gearDownRatio 30 / 20 leads from one scale to the other.
  auto s = Read<ControlSurfaceDataClass>(
      "[S]\nInputName=PITCH_CONTROL\nMinDeflection=-20\nMaxDeflection=10\nHasGearDownSetting=TRUE\n"
      "GearDownMinDeflection=-5\nGearDownMaxDeflection=30\nLockoutSpeed=120\nCmdc=0.5\nReverseInput=TRUE\n",
      SYS_CONTROL_SURFACE);
  ASSERT_TRUE(s);
  EXPECT_EQ(0, s->controlIndex);
  EXPECT_NEAR(20 * kDeg, s->largestDeflection, 1e-6);
  EXPECT_FLOAT_EQ(-1, s->minDeflection);
  EXPECT_FLOAT_EQ(0.5f, s->maxDeflection);
  EXPECT_NEAR(-5.0f / 30, s->gearDownMin, 1e-6);
  EXPECT_FLOAT_EQ(1, s->gearDownMax);
  EXPECT_NEAR(1.5f, s->gearDownRatio, 1e-5);
  EXPECT_FLOAT_EQ(120, s->lockoutSpeed);
  EXPECT_FLOAT_EQ(-1, s->maxControlPressure);
  // The file's coefficient is multiplied by the largest deflection in radians, because the stored
  // deflection it will meet is a share and not an angle.
  EXPECT_NEAR(-(0.5f * 2.5f * 20 * 20 * kDeg), s->pitchMoment, 1e-5) << "negated by ReverseInput";
  EXPECT_TRUE(s->flags & SURFACE_REVERSED_MODEL) << "the orientation bit inverted too";

  // A range of nothing moves nothing and divides by nothing.
  auto none = Read<ControlSurfaceDataClass>("[S]\nMinDeflection=0\nMaxDeflection=0\n", SYS_CONTROL_SURFACE);
  ASSERT_TRUE(none);
  EXPECT_FLOAT_EQ(0, none->minDeflection);
  EXPECT_FLOAT_EQ(0, none->maxDeflection);
  EXPECT_TRUE(Logged("[S] MaxDeflection: the deflection range is zero"));
}

TEST_F(SystemReaderTest, HighLiftSettingsAndMethods) {
  // Four settings are given and three are kept. Their angles are shares of MaxDeflection: 10 / 40
  // is 0.25 and 30 / 40 is 0.75. The deploy speeds of the first two also go to the aircraft type.
  auto four = Read<HighLiftDeviceDataClass>(
      "[S]\nMaxDeflection=40\nSetting[1].Angle=10\nSetting[1].DeployValue=150\nSetting[2].Angle=20\n"
      "Setting[2].DeployValue=120\nSetting[3].Angle=30\nSetting[4].Angle=40\n",
      SYS_HIGHLIFT_DEVICE, &type);
  ASSERT_TRUE(four);
  EXPECT_EQ(3, four->settingCount);
  EXPECT_FLOAT_EQ(0.25f, four->settingAngles[0]);
  EXPECT_FLOAT_EQ(0.75f, four->settingAngles[2]);
  EXPECT_EQ(3, type.flapSettingCount);
  EXPECT_FLOAT_EQ(150, type.maxFirstFlapDeploy);
  EXPECT_FLOAT_EQ(120, type.maxSecondFlapDeploy);
  EXPECT_TRUE(type.typeFlags & TYPE_MANUAL_FLAPS);

  // With smooth deployment only one setting remains, however many are listed.
  auto smooth = Read<HighLiftDeviceDataClass>(
      "[S]\nMaxDeflection=40\nSmoothDeployment=TRUE\nSetting[1].Angle=10\nSetting[2].Angle=20\n", SYS_HIGHLIFT_DEVICE);
  EXPECT_EQ(1, smooth->settingCount);

  // For this method the deploy and retract values are angles: they are turned into radians and
  // stored with the sign of -1, so 8 degrees becomes -8 * kDeg.
  auto automatic = Read<HighLiftDeviceDataClass>(
      "[S]\nMaxDeflection=20\nDeploymentMethod=AUTOMATIC_ANGLE_OF_ATTACK\nSetting[1].Angle=20\n"
      "Setting[1].DeployValue=8\nSetting[1].RetractValue=12\nDeltaStallAlpha=4\n",
      SYS_HIGHLIFT_DEVICE);
  ASSERT_TRUE(automatic);
  EXPECT_FLOAT_EQ(-1, automatic->sign);
  EXPECT_NEAR(-8 * kDeg, automatic->deployValues[0], 1e-6);
  EXPECT_NEAR(-12 * kDeg, automatic->retractValues[0], 1e-6);
  EXPECT_TRUE(automatic->flags & HIGHLIFT_LOCAL_VALUE);
  EXPECT_NEAR(4 * kDeg, automatic->deltaStallAlpha, 1e-7);
}

TEST_F(SystemReaderTest, LandingGearAndTheTimesItDividesBy) {
  std::string wheels;
  // Pads the number to three digits, WheelNodeName001 to WheelNodeName010; ten names are two more
  // than a record holds.
  for (int i = 1; i <= 10; ++i) wheels += "WheelNodeName" + std::string(i < 10 ? "00" : "0") + std::to_string(i) + "=W\n";
  auto g = Read<LandingGearDataClass>("[S]\nRetractable=TRUE\nMaxDeploySpeed=90\nHasBrakes=TRUE\n" + wheels,
                                      SYS_LANDING_GEAR, &type);
  ASSERT_TRUE(g);
  EXPECT_EQ(8, g->wheelCount);
  EXPECT_FLOAT_EQ(90, g->maxSpeed) << "MaxSpeed defaults to the deploy speed";
  EXPECT_FLOAT_EQ(6, g->loadLimit);
  EXPECT_EQ(1, type.gearContactCount);
  EXPECT_EQ(TYPE_LANDING_GEAR | TYPE_RETRACTABLE_GEAR | TYPE_GEAR_BRAKES, type.typeFlags);
  EXPECT_FLOAT_EQ(90, type.maxGearDeploySpeed);

  // Reuses the type of the first gear: with NoContactOnGround the count of contacts must stay at
  // 1. The key without a number names a single wheel.
  auto fixed = Read<LandingGearDataClass>("[S]\nWheelNodeName=Wheel\nNoContactOnGround=TRUE\n", SYS_LANDING_GEAR, &type);
  EXPECT_FLOAT_EQ(0, fixed->maxSpeed) << "a fixed gear has no deploy speed";
  EXPECT_EQ(1, fixed->wheelCount);
  EXPECT_EQ(1, type.gearContactCount);

  // Every time, stroke and radius at or below 0 takes its default, with the file's words.
  auto bad = Read<LandingGearDataClass>(
      "[S]\nRetractable=TRUE\nDeployTime=0\nShockStroke=-1\nRollingRadius=0\nSteerable=TRUE\nMaxSteeringSpeed=0\n",
      SYS_LANDING_GEAR);
  ASSERT_TRUE(bad);
  EXPECT_FLOAT_EQ(1, bad->deployRate);
  EXPECT_FLOAT_EQ(0.1f, bad->shockStroke);
  EXPECT_FLOAT_EQ(10, bad->inverseStroke);
  EXPECT_FLOAT_EQ(0.1f, bad->rollingRadius);
  EXPECT_FLOAT_EQ(1 / 25.0f, bad->inverseSteeringSpeed);
  for (const char* key : {"DeployTime", "ShockStroke", "RollingRadius", "MaxSteeringSpeed"})
    EXPECT_TRUE(Logged(std::string("[S] ") + key + ": must be above 0")) << key;

  // Rates are inverse times, 1 / 2 here. An animation's start is a share of its length, so 3 of 2
  // seconds is limited to 1.
  auto brake = Read<AirbrakeDataClass>("[S]\nDeployTime=2\nRetractTime=0\n", SYS_AIRBRAKE);
  EXPECT_FLOAT_EQ(0.5f, brake->deployRate);
  EXPECT_FLOAT_EQ(0.5f, brake->retractRate) << "the deploy time is the retract time's default";
  auto animation = Read<AnimationDataClass>("[S]\nInitialTime=3\nAnimationTime=2\n", SYS_ANIMATION);
  EXPECT_FLOAT_EQ(1, animation->initialPosition);
  auto stuck = Read<AnimationDataClass>("[S]\nAnimationTime=0\n", SYS_ANIMATION);
  EXPECT_FLOAT_EQ(1, stuck->rate);
}

TEST_F(SystemReaderTest, CrewGunsAndStations) {
  // Limits are moved by whole turns to lie within half a turn of the default angle: around 170 a
  // maximum of -170 becomes 190, while 100 stays. The pitch default is not given, and 200 comes
  // back as -160.
  auto gunner = Read<GunnerStationDataClass>("[S]\nDefaultYawAngle=170\nMaxYaw=-170\nMinYaw=100\nMaxPitch=200\n",
                                             SYS_GUNNER_STATION, &type);
  ASSERT_TRUE(gunner);
  EXPECT_NEAR(190 * kDeg, gunner->maxYaw, 1e-5);
  EXPECT_NEAR(100 * kDeg, gunner->minYaw, 1e-5);
  EXPECT_NEAR(-160 * kDeg, gunner->maxPitch, 1e-5);
  EXPECT_EQ(1, type.gunnerCount);

  // Gun groups count from 1 in the file and from 0 in the record; fuel tank numbers below do the
  // same.
  auto gun = Read<FixedGunDataClass>("[S]\nTracerLoading=-3\nGunGroup=3\nAimAngles=0,2,0\n", SYS_FIXED_GUN, &type);
  EXPECT_EQ(0, gun->tracerLoading);
  EXPECT_EQ(2, gun->gunGroup);
  EXPECT_EQ(2, type.highestGunGroup);
  EXPECT_TRUE(type.typeFlags & TYPE_FIXED_GUN);
  EXPECT_TRUE(gun->damageFlags & SYSTEM_EXTENTS_WANTED);

  auto any = Read<WeaponStationDataClass>("[S]\nAttachmentType=\n", SYS_WEAPON_STATION);
  EXPECT_EQ(0xFFFFFFFFu, any->attachmentStandards) << "no standard named: every one fits";
  // Names are split at commas, stripped of blanks and matched in either case; each sets one bit.
  auto aliases = Read<WeaponStationDataClass>("[S]\nAttachmentType= RAF, usas \n", SYS_WEAPON_STATION);
  EXPECT_EQ(1u << 5 | 1u << 2, aliases->attachmentStandards);
  // Forty weapons are cut to 32. The last position, numbered 032 in the file, lands at index 31
  // with its y of 2 lowered by 1.
  auto bay = Read<WeaponStationDataClass>(
      "[S]\nStationType=INTERNAL\nNumWeapons=40\nAttachmentPosition=0,1,0\nAttachmentPosition032=1,2,3\n",
      SYS_WEAPON_STATION, &type);
  EXPECT_EQ(32, bay->weaponCount);
  EXPECT_FLOAT_EQ(1, bay->weaponPositions[31].y) << "made relative to the centre of gravity";
  EXPECT_TRUE(type.typeFlags & TYPE_INTERNAL_BAY_MANUAL_DOORS);
  EXPECT_TRUE(bay->damageFlags & SYSTEM_EXTENTS_WANTED);
  auto pylon = Read<WeaponStationDataClass>("[S]\nRotatingPylon=TRUE\nOffsetReferenceNodeName=PylonRef\n",
                                            SYS_WEAPON_STATION);
  EXPECT_STREQ("PylonRef", pylon->nodeName);
  EXPECT_TRUE(pylon->flags & STATION_OFFSET_REFERENCE);
  EXPECT_EQ(STATION_ROTATING_PYLON | STATION_OFFSET_REFERENCE, pylon->flags);
}

TEST_F(SystemReaderTest, TheCockpitPositionComesFromTheMarkedSeat) {
  // Less the centre of gravity, the heights 3, 1 and 9 are 2, 0 and 8. The marked second seat
  // replaces the unmarked first, and the marked third may not replace the second.
  auto first = Read<CrewSeatDataClass>("[S]\nPosition=0,3,1\n", SYS_PILOT_COCKPIT, &type);
  EXPECT_FLOAT_EQ(2, type.cockpitPosition.y) << "the first seat until a marked one comes";
  auto second = Read<CrewSeatDataClass>("[S]\nPosition=0,1,1\nSetCockpitPosition=TRUE\n", SYS_PILOT_COCKPIT, &type);
  EXPECT_FLOAT_EQ(0, type.cockpitPosition.y);
  auto third = Read<CrewSeatDataClass>("[S]\nPosition=0,9,1\nSetCockpitPosition=TRUE\n", SYS_PILOT_COCKPIT, &type);
  EXPECT_FLOAT_EQ(0, type.cockpitPosition.y) << "the first marked seat wins";
  EXPECT_FLOAT_EQ(80, third->crewMass);
}

TEST_F(SystemReaderTest, SkippedTypesAndNumbersThatAreNotFinite) {
  // The last two numbers lie just outside the range of types on either side.
  for (int t : {int(SYS_NAVIGATOR_COCKPIT), int(SYS_FLIGHT_CONTROL), int(SYS_OIL), -1, int(SYS_TYPE_COUNT)})
    EXPECT_FALSE(Read<SystemDataClass>("[S]\nX=1\n", t)) << t;
  auto tank = Read<FuelTankDataClass>("[S]\nMaxFuelAmount=nan\nFuelTankID=3\n", SYS_FUEL_TANK, &type);
  EXPECT_FLOAT_EQ(0, tank->capacity);
  EXPECT_TRUE(Logged("[S] MaxFuelAmount: not a finite number"));
  EXPECT_EQ(2, type.highestFuelTankId);
  auto light = Read<LightDataClass>("[S]\nPosition=inf,2,0\nCanFlash=TRUE\nFlashTime=0.5\n", SYS_LIGHT, &type);
  EXPECT_FLOAT_EQ(0, light->centre.x);
  EXPECT_FLOAT_EQ(1, light->centre.y);
  // An exact comparison: the fuel tank read into the same type before must have set no flag.
  EXPECT_EQ(TYPE_LIGHT | TYPE_FLASHING_LIGHT, type.typeFlags);
  // A speed whose square overflows leaves the surface without a pressure limit, as without the key.
  auto surface = Read<ControlSurfaceDataClass>("[S]\nMaxControlSpeed=3e19\n", SYS_CONTROL_SURFACE);
  EXPECT_FLOAT_EQ(-1, surface->maxControlPressure);
  EXPECT_TRUE(Logged("[S] MaxControlSpeed: too large"));
  surface = Read<ControlSurfaceDataClass>("[S]\nMaxControlSpeed=200\n", SYS_CONTROL_SURFACE);
  EXPECT_FLOAT_EQ(200 * 200 * 0.6125f, surface->maxControlPressure);
}

}  // namespace
