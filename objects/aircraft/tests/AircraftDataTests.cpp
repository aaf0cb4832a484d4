// The aircraft data file as a whole: the component tree and masses, the aerodynamic and stall
// records with their guards, the summary values and the combat rating.
#include <cmath>

#include "AircraftTestSupport.h"
#include "TypeBinding.h"

namespace {

// Builds aircraft data as ini text, reads it through acftReadAircraftData into an
// AircraftTypeClass and compares the derived fields with figures worked out by hand. Where faulty
// data still gives a type, the reader repairs or drops the faulty part and logs it, so those tests
// check both the field and the message. The fixture holds one ini and one type for a single read;
// a test that reads again puts the result into a type of its own.
constexpr float kDeg = 0.017453292f;
// Has no section header, so the keys belong to whichever section the text is appended to; the
// final newline lets the next header start on its own line.
const std::string kThrottles = "IdleThrottle=0\nCruiseThrottle=0.3\nMilThrottle=0.6\nMaxThrottle=0.8\nFullABThrottle=1\n";

class AircraftFileTest : public AircraftDataTest {
 protected:
  // Passes on the reader's answer, 1 for a type that was read and 0 for none, so a test can stop
  // before it touches components that are not there.
  int ReadType(const std::string& text) {
    ini = iniFromText(text);
    return acftReadAircraftData(*ini, &type);
  }
  // The records live in the core's heap: gone before it is.
  void TearDown() override {
    // Must come before the base class's TearDown, and it also runs after a test that failed
    // halfway.
    acftFreeTypeData(&type);
    ini.reset();
    AircraftDataTest::TearDown();
  }
  std::unique_ptr<IniFileClass> ini;
  AircraftTypeClass type;
};

// Each component but the root weighs EmptyMass times its MassFraction: 4000 x 0.2 = 800 and 4000 x
// 0.1 = 400. The root gets what is left, 2800, plus its bare fraction 0.6. Taking that 0.6 as a
// share too would add 2400 kg and give 6400.
TEST_F(AircraftFileTest, TheComponentTreeAndItsMasses) {
  ASSERT_EQ(1, ReadType(
                   "[AircraftData]\nEmptyMass=4000\nEmptyInertia=8000,4000,12000\nCGPosition=0,0.5,0\n"
                   "Component[001]=Fuselage\nComponent[002]=LeftWing\nComponent[003]=Missing\nComponent[004]=Tail\n"
                   "[Fuselage]\nMassFraction=0.6\nMaxExtentPosition=0.5,5,0.5\nMinExtentPosition=-0.5,-5,-1\n"
                   "[LeftWing]\nParentComponentName=fuselage\nMassFraction=0.2\nSupportComponentName=TAIL\n"
                   "MaxExtentPosition=-0.5,1,0\nMinExtentPosition=-4,-1,-0.2\n"
                   "[Tail]\nMassFraction=0.1\nMaxExtentPosition=0.2,-4,2\nMinExtentPosition=-0.2,-5,0\n"));
  // The missing section keeps its slot, so Tail stays at index 3 and the indices follow the
  // Component numbers less one.
  ASSERT_EQ(4, type.componentCount);
  const AircraftComponentDataClass* c = type.components;
  EXPECT_EQ(-1, c[0].parentIndex);
  EXPECT_EQ(DAMAGE_DESTROYED, c[0].damageRating);
  EXPECT_FLOAT_EQ(0, c[0].centre.y) << "the root sits at the centre of gravity";
  EXPECT_EQ(0, c[1].parentIndex) << "found by name without regard to case";
  // The support is named before its own entry in the list, so the lookup has to reach components
  // further down.
  EXPECT_EQ(3, c[1].supportIndex);
  // The box runs from -1 to 1 in y, so its middle is 0; less the centre of gravity's 0.5 that
  // gives -0.5.
  EXPECT_FLOAT_EQ(-0.5f, c[1].centre.y) << "the box centre relative to the centre of gravity";
  EXPECT_EQ(-1, c[2].index) << "a component section that is missing";
  EXPECT_TRUE(Logged("Component Missing not found!"));
  EXPECT_EQ(0, c[3].parentIndex) << "a second component without a parent hangs on the root";
  EXPECT_FLOAT_EQ(800, c[1].mass);
  EXPECT_FLOAT_EQ(400, c[3].mass);
  EXPECT_FLOAT_EQ(4000 - 1200 + 0.6f, c[0].mass) << "the root's own MassFraction is added as read";
  EXPECT_NEAR(4000, c[0].mass + c[1].mass + c[3].mass, 1) << "the components weigh the empty mass, not 6400 kg";
  EXPECT_FLOAT_EQ(2, type.inertiaPerMass.x);
  EXPECT_FLOAT_EQ(1 / 4000.0f, type.flightControl.inverseEmptyMass);
}

TEST_F(AircraftFileTest, ComponentsThatAreEachOthersParentsStillHaveARoot) {
  ASSERT_EQ(1, ReadType("[AircraftData]\nEmptyMass=1000\nComponent[001]=A\nComponent[002]=B\n"
                        "[A]\nParentComponentName=B\nMassFraction=0.3\n[B]\nParentComponentName=A\nMassFraction=0.7\n"));
  EXPECT_EQ(-1, type.components[0].parentIndex);
  EXPECT_EQ(0, type.components[1].parentIndex);
  EXPECT_FLOAT_EQ(1000 - 700 + 0.3f, type.components[0].mass);
  EXPECT_TRUE(Logged("the components' parents leave no root"));
}

TEST_F(AircraftFileTest, NoComponentIsNoTypeAndAtMostThirtyTwoAreRead) {
  EXPECT_EQ(0, ReadType("[AircraftData]\nEmptyMass=4000\n"));
  std::string text = "[AircraftData]\n";
  for (int i = 1; i <= 33; ++i) {
    char line[64];
    // Every round goes back to [AircraftData], so the Component keys are spread over many sections
    // of that name and the reader has to find them all.
    std::snprintf(line, sizeof line, "Component[%03d]=C%d\n[C%d]\nMassFraction=0.01\n[AircraftData]\n", i, i, i);
    text += line;
  }
  // A fresh type, so that nothing from the refused read above can influence the count.
  AircraftTypeClass second;
  ini = iniFromText(text);
  ASSERT_EQ(1, acftReadAircraftData(*ini, &second));
  EXPECT_EQ(32, second.componentCount);
  // The 33rd component is left out with a message, and the read as a whole still succeeds.
  EXPECT_TRUE(Logged("Component[033]: more than 32 components"));
}

// The mass is a divisor for the inertia and for inverseEmptyMass, so the raised value must be in
// place first: 3 / 1 = 3, and component B weighs 1 x 0.5.
TEST_F(AircraftFileTest, AnEmptyMassBelowOneIsRaisedBeforeAnythingUsesIt) {
  ASSERT_EQ(1, ReadType("[AircraftData]\nEmptyMass=0\nEmptyInertia=3,6,9\nComponent[001]=A\nComponent[002]=B\n"
                        "[A]\nMassFraction=0.5\n[B]\nMassFraction=0.5\n"));
  EXPECT_FLOAT_EQ(1, type.emptyMass);
  EXPECT_FLOAT_EQ(3, type.inertiaPerMass.x) << "divided by 1, not by 0";
  EXPECT_FLOAT_EQ(1, type.flightControl.inverseEmptyMass);
  EXPECT_FLOAT_EQ(0.5f, type.components[1].mass);
  EXPECT_TRUE(std::isfinite(type.fullLoadMassRatio));
  EXPECT_TRUE(Logged("[AircraftData] EmptyMass: below 1 kg, raised to 1"));
}

// Ends inside [Wing], so keys appended without a header of their own still belong to the wing.
const char* kWing =
    "[AircraftData]\nEmptyMass=5000\nReferenceArea=20\nReferenceSpan=8\nComponent[001]=Wing\n"
    "[FlightControl]\nMaxG=6\n"
    "[Wing]\nHasAeroCoefficients=TRUE\nLiftSurface=TRUE\nCheckStall=TRUE\nCL0=0.1\nCLa=4\nCD0=0.02\nCDL=0.1\n"
    "CDLAlphaTableNumData=3\nCDLAlphaTableDeltaX=10\nCDLAlphaTableStartX=0\nCDLAlphaTableData=1,2,3\n"
    "AlphaStall=12\nAlphaMax=16\nAlphaDepart=20\nCLmax=5\nStallLiftTableNumData=2\nStallLiftTableDeltaX=10\n"
    "StallLiftTableStartX=10\nStallLiftTableData=0.8,0.4\nCm0=0.1\nClp=-0.4\n";

// Coefficients are stored already multiplied by their reference sizes: lift by the area 20,
// pitching moment also by the chord 20 / 8 = 2.5, roll damping by span squared, area and one half.
// That gives cl0 = 2, cm0 = 5 and clp = -256.
TEST_F(AircraftFileTest, StallModelOfALiftingSurface) {
  ASSERT_EQ(1, ReadType(kWing));
  const ComponentAeroDataClass* a = type.components[0].aero;
  ASSERT_TRUE(a);
  ASSERT_TRUE(a->stall);
  const StallDataClass& s = *a->stall;
  const float S = 20, c = 20.0f / 8;
  EXPECT_FLOAT_EQ(0.1f * S, a->cl0);
  EXPECT_FLOAT_EQ(0.1f * c * S, a->cm0);
  EXPECT_FLOAT_EQ(-0.4f * 8 * 8 * S * 0.5f, a->clp);
  EXPECT_NEAR(12 * kDeg, s.alphaStall, 1e-6);
  // CLmax 5 lies above hi = (CLa AlphaMax + CL0) 0.99: the nearer bound.
  const float hi = (4 * 16 * kDeg + 0.1f) * 0.99f;
  // The increment is what the stall limit adds to cl0: hi is about 1.205, so (1.205 - 0.1) x 20 is
  // about 22.1.
  EXPECT_NEAR((hi - 0.1f) * S, s.liftIncrement, 1e-4);
  // The stall angle is mirrored about the angle of zero lift, -CL0 / CLa = -0.025 rad, and not
  // about 0: 0.209 becomes about -0.259.
  EXPECT_NEAR(-(2 * 0.1f / 4 + 12 * kDeg), s.mirroredStall, 1e-6);
  // Makes the lift limits symmetric: 2 + 22.1 = 24.1 on the positive side and 2 - 26.1 = -24.1 on
  // the negative one.
  EXPECT_NEAR(-s.liftIncrement - 2 * 0.1f * S, s.mirroredLiftIncrement, 1e-4);
  EXPECT_TRUE(s.flags & STALL_OWN_LIFT);
  EXPECT_NE(&g_ListSettings.stallLift, s.liftTable);
  // Halfway between the points 0.8 at 10 degrees and 0.4 at 20 degrees.
  EXPECT_NEAR(0.6f, s.liftTable->Interpolate(15 * kDeg), 1e-5) << "x in degrees, read in radians";
  EXPECT_EQ(&g_ListSettings.stallDrag, s.dragTable) << "no table of its own: the module's";
  EXPECT_FLOAT_EQ(2, s.dragTable->Interpolate(0.3f)) << "default value 2 without a StallModel";
  EXPECT_FLOAT_EQ(c, s.chord);
  // The smaller of AlphaStall, 12 degrees, and nine tenths of AlphaDepart, 18 degrees; here it is
  // 12.
  EXPECT_NEAR(std::min(12 * kDeg, 0.9f * 20 * kDeg), s.recoveryAngle, 1e-6);
  // The quadratic drag meets the table at its last point, 20 degrees.
  const float xEnd = 20 * kDeg, lift = (xEnd * 4 + 0.1f) * S;
  // Drag at the last point is CDL x 3 plus CD0, times the area: 6.4. Divided by the square of the
  // lift there, about 29.9, it gives about 0.00715.
  EXPECT_NEAR((0.1f * S * 3 + 0.02f * S) / (lift * lift), s.dragDueToLiftFactor, 1e-7);
  EXPECT_NEAR(16 * kDeg, type.cleanMaxAlpha, 1e-6);
  EXPECT_NEAR(16 * kDeg, type.ai.maxAlpha, 1e-6) << "the AI's limit is the type's";
}

// The three angles must rise strictly, so equal values are refused as well. Then the stall record
// is dropped and checkStall cleared although the data asks for it, while the type is still read. A
// zero lift slope or zero lift only replaces the result that would need a division by zero.
TEST_F(AircraftFileTest, TheStallModelsGuards) {
  struct Case {
    const char* keys;
    const char* logged;
    bool stall;
  } cases[] = {
      {"AlphaStall=16\nAlphaMax=16\nAlphaDepart=20\n", "AlphaStall, AlphaMax and AlphaDepart do not rise", false},
      {"AlphaStall=12\nAlphaMax=18\nAlphaDepart=14\n", "AlphaStall, AlphaMax and AlphaDepart do not rise", false},
      {"CLa=0\n", "[W] CLa: is 0; the negative stall angles mirror about 0", true},
      {"CL0=0\n", "no lift at the drag table's end", true},
  };
  for (const Case& k : cases) {
    // Without this, a message logged by an earlier case could satisfy a later one; the first two
    // expect the same text.
    capture.Clear();
    AircraftTypeClass t;
    ini = iniFromText(std::string("[AircraftData]\nEmptyMass=5000\nReferenceArea=20\nReferenceSpan=8\nComponent[001]=W\n"
                                  "[W]\nHasAeroCoefficients=TRUE\nLiftSurface=TRUE\nCheckStall=TRUE\nCLa=4\n") +
                      k.keys);
    ASSERT_EQ(1, acftReadAircraftData(*ini, &t));
    const ComponentAeroDataClass* a = t.components[0].aero;
    EXPECT_EQ(k.stall, a->stall != nullptr) << k.keys;
    EXPECT_EQ(k.stall, a->checkStall != 0) << k.keys;
    EXPECT_TRUE(Logged(k.logged)) << k.keys;
    if (a->stall) {
      EXPECT_TRUE(std::isfinite(a->stall->mirroredStall));
      EXPECT_TRUE(std::isfinite(a->stall->dragDueToLiftFactor));
    }
  }
  // A chord that cannot be derived from a span of 0.
  AircraftTypeClass t;
  ini = iniFromText("[AircraftData]\nReferenceArea=20\nComponent[001]=W\n[W]\nHasAeroCoefficients=TRUE\nCm0=0.1\n");
  ASSERT_EQ(1, acftReadAircraftData(*ini, &t));
  // The moment coefficient is multiplied by the chord, so a chord of 0 gives 0 here and not an
  // infinite value.
  EXPECT_FLOAT_EQ(0, t.components[0].aero->cm0);
  EXPECT_TRUE(Logged("[AircraftData] ReferenceChord: missing and no ReferenceSpan"));
}

// The clean limit counts only devices that deploy by themselves, 16 + 4 = 20 degrees; the full
// limit adds the manual flap, 16 + 4 + 3 = 23. The flap's type is written in lower case to show
// that case does not matter.
TEST_F(AircraftFileTest, HighLiftDevicesRaiseTheStallLimitsAndTheFlapSettings) {
  ASSERT_EQ(1, ReadType(std::string(kWing) +
                        "SystemName[001]=Slat\nSystemName[002]=Flap\n"
                        "[Slat]\nSystemType=HIGHLIFT_DEVICE\nDeploymentMethod=AUTOMATIC_ANGLE_OF_ATTACK\nMaxDeflection=10\n"
                        "Setting[1].Angle=10\nDeltaStallAlpha=4\n"
                        "[Flap]\nSystemType=highlift_device\nMaxDeflection=30\nSetting[1].Angle=30\nDeltaStallAlpha=3\n"
                        "[FlightControl]\nMaxG=6\nFlapSettingForTakeOff=1\nFlapSettingForLanding=1\nStallSpeed=60\n"));
  EXPECT_EQ(2, type.components[0].systems.GetCount());
  EXPECT_NEAR(20 * kDeg, type.cleanMaxAlpha, 1e-6) << "the automatic slat only";
  EXPECT_NEAR(23 * kDeg, type.fullMaxAlpha, 1e-6) << "every device";
  EXPECT_NEAR(23 * kDeg, type.ai.maxAlphaAllHighLift, 1e-6);
  // The automatic slat has a setting too but is not counted, as only manual settings are.
  EXPECT_EQ(1, type.flapSettingCount);
  EXPECT_EQ(2, type.flightControl.flapSettingForTakeOff) << "one manual setting: every setting used is 2";
  EXPECT_EQ(2, type.flightControl.flapSettingForLanding);
  // The cosine is taken at 0.8 of the full limit, 18.4 degrees, which makes the factor about
  // 0.949.
  EXPECT_NEAR(60 * std::cos(0.8f * 23 * kDeg) / 60, type.flightControl.landingSpeedFactor, 1e-6);
  EXPECT_FLOAT_EQ(15, type.components[0].maxG) << "2.5 x the MaxG of FlightControl";
}

// The terms add up to about 58.77, which the conversion to int cuts to 58. The leading 0.5 turns
// that cut into rounding to the nearest whole number.
TEST_F(AircraftFileTest, TheCombatRatingWorkedByHand) {
  ASSERT_EQ(1, ReadType(
                   "[AircraftData]\nEmptyMass=5000\nReferenceArea=25\nReferenceSpan=8\nComponent[001]=Body\n"
                   "[MissionData]\nMaxMissionRadius=300\n"
                   "[FlightControl]\nMachLimit=1.6\nMaxSpeedSL=340\nMaxG=7.5\n"
                   "[DetectSystem]\nRadarType=AIR_INTERCEPT\nRadarSearchRange=40000\nRadarTrackRange=20000\n"
                   "[Body]\nSystemName[001]=Engine\nSystemName[002]=Gun\nSystemName[003]=Left\nSystemName[004]=Tank\n"
                   "SystemName[005]=Right\nSystemName[006]=Tail\n"
                   "[Engine]\nSystemType=JET_ENGINE\nHasAfterburner=TRUE\nSLThrustDry=25000\nSLThrustWet=40000\n" +
                   kThrottles +
                   "[Gun]\nSystemType=FIXED_GUN\nMaxAmmo=150\n"
                   "[Left]\nSystemType=WEAPON_STATION\nAllowedWeaponClass=IRM,SAHM\nLoadLimit=300\n"
                   "[Tank]\nSystemType=WEAPON_STATION\nAllowedWeaponClass=FT\nLoadLimit=900\n"
                   "[Right]\nSystemType=WEAPON_STATION\nAllowedWeaponClass=BOMB, ARM\nLoadLimit=500\n"
                   "[Tail]\nSystemType=FLEXIBLE_GUN\n"));
  // Wing loading 200 kg/m2: e = (200 - 50) x 0.005 = 0.75; d = 0.3; m = 1.6: o = 0.6 x 0.1333 + 0.8;
  // r = 60 km x 2e-6 + 0.1; u = 7.5 / 9; guns (1 + 1.5 + 0.5) / 8; one of each missile kind: 0.5
  // each; two stations (the tank station does not count): st = 0.2, G = 800 x 0.00013778903;
  // thrust to weight 40000 / (5000 x 9.81).
  const double e = 0.75, d = 0.3, o = 0.6 * 0.13333334 + 0.8, r = 0.22, u = 7.5 * 0.11111111, guns = 3.0 / 8;
  // The 800 is the load limit of Left and Right, 300 + 500, without the tank station's 900.
  const double G = 800 * 0.00013778903, st = 0.2, tw = 40000 / (5000 * 9.81);
  const double rating = 0.5 + (G + r + u) * 10 + (0.5 + 0.5) * 2 + (guns + d) * 5 + (o + e) * 15 + st * 2.5 + tw * 20;
  EXPECT_EQ(int(rating), type.mission.combatRating) << rating;
  // The literal pins the result independently of the formula above, so a change made to both the
  // code and the formula still shows.
  EXPECT_EQ(58, type.mission.combatRating);
}

// What missions arm by: every weapon station of every component, in the data's order.
TEST_F(AircraftFileTest, WeaponStationsArePublishedForMissionsInTheirOrder) {
  // The [Tank] section stands before [Bay] on purpose: the order comes from the Component and
  // SystemName lists, not from where the sections are in the text.
  ASSERT_EQ(1, ReadType(
                   "[AircraftData]\nEmptyMass=5000\nReferenceSpan=8\nComponent[001]=Body\nComponent[002]=Wing\n"
                   "[Body]\nSystemName[001]=Gun\nSystemName[002]=Bay\nSystemName[003]=Tank\n"
                   "[Gun]\nSystemType=FIXED_GUN\nGunTypeName=Kanuuna30\nMaxAmmo=150\n"
                   "[Tank]\nSystemType=FUEL_TANK\nMaxFuelAmount=1200\n"
                   "[Bay]\nSystemType=WEAPON_STATION\nStationID=4\nStationType=INTERNAL\nNumWeapons=2\n"
                   "AllowedWeaponClass=BOMB\nLoadLimit=600\nDiameterLimit=0.4\nLengthLimit=2.5\nSpecificStationCode=BAY\n"
                   "[Wing]\nParentComponentName=Body\nSystemName[001]=Left\n"
                   "[Left]\nSystemType=WEAPON_STATION\nStationID=1\nStationGroupID=2\nAllowedWeaponClass=IRM,FT\n"
                   "LoadLimit=450\nPylonMass=35\nLaunchRailMass=12\nAttachmentPosition=-2.6,0,0\nRackLimitOutsideOnly=TRUE\n"
                   "FuelTankName=Lisatankki\n"));
  ASSERT_EQ(2, type.stationCount);
  const AircraftStationInfo& bay = type.stations[0];
  // Station and group numbers count from 1 in the data and from 0 in the record: StationID 4
  // becomes 3, and StationGroupID 2 below becomes 1.
  EXPECT_EQ(3, bay.flightStation);
  EXPECT_EQ(-1, bay.stationNumber) << "no group: a station of its own";
  EXPECT_EQ(2, bay.capacity);
  EXPECT_EQ(1u, bay.allowedSubKinds);
  EXPECT_FLOAT_EQ(600, bay.maxLoad);
  EXPECT_FLOAT_EQ(0.4f, bay.maxDiameter);
  EXPECT_FLOAT_EQ(2.5f, bay.maxLength);
  EXPECT_STREQ("BAY", bay.attachmentName);
  EXPECT_EQ(0, bay.fuelFlag);
  EXPECT_EQ(0u, bay.flags) << "the door flags are the aircraft's own";
  const AircraftStationInfo& left = type.stations[1];
  EXPECT_EQ(0, left.flightStation);
  EXPECT_EQ(1, left.stationNumber);
  // No NumWeapons is given for this station, so it holds one.
  EXPECT_EQ(1, left.capacity);
  EXPECT_EQ((1u << 12) | 0x800000u, left.allowedSubKinds);
  // RackLimitOutsideOnly names no side; this station, at x = -2.6, gets the left one.
  EXPECT_EQ(uint32_t(STATION_SIDE_LEFT_ONLY), left.flags);
  EXPECT_EQ(1, left.fuelFlag);
  EXPECT_STREQ("Lisatankki", left.fuelTankName);
  EXPECT_FLOAT_EQ(35, left.pylonMass);
  EXPECT_FLOAT_EQ(12, left.adapterMass);
  EXPECT_LT(left.x, 0);
  // What the loadout screen weighs: the components together weigh the empty mass, the tank's
  // fuel, the gun's cartridges by its type name.
  EXPECT_NEAR(5000, type.componentMass, 0.01);
  EXPECT_FLOAT_EQ(1200, type.internalFuel);
  EXPECT_FLOAT_EQ(4, type.halfSpan);
  ASSERT_EQ(1, type.gunCount);
  EXPECT_STREQ("Kanuuna30", type.guns[0].typeName);
  EXPECT_EQ(150, type.guns[0].cartridges);
}

}  // namespace
