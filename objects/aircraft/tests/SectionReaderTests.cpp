// The whole-aircraft sections, the AI sections and the sound names, read from small fixtures.
#include <cmath>

#include "AircraftTestSupport.h"

namespace {

// Feeds short ini texts to the section readers and compares the records they fill, covering
// defaults, unit conversion, limits and refused values. Each test parses a text, wraps it with
// Context and passes it to a reader with the record to fill; refusals are also looked for in the
// log. The AI, dogfight and attack readers take a further record that supplies the defaults, so an
// absent key must show that record's value. Some tests read a second text into the same record,
// which also shows that old values do not survive. kDeg turns the texts' degrees into the records'
// radians.
constexpr float kDeg = 0.017453292f;

using SectionReaderTest = AircraftDataTest;

TEST_F(SectionReaderTest, FlightControlDefaultsFollowTheStallSpeed) {
  auto ini = iniFromText("[FlightControl]\nYawDamper=2\n");
  FlightControlDataClass fc;
  acftReadFlightControl(Context(*ini), &fc);
  EXPECT_FLOAT_EQ(50, fc.stallSpeed);
  // With the stall speed at its default of 50, the expected cruise, climb and corner speeds are 3,
  // 4.5 and 3.5 times it.
  EXPECT_FLOAT_EQ(150, fc.cruiseSpeed);
  EXPECT_FLOAT_EQ(225, fc.climbSpeed);
  EXPECT_FLOAT_EQ(175, fc.cornerSpeed);
  EXPECT_FLOAT_EQ(340.29f, fc.maxSpeedSeaLevel);
  // The file's 2 is scaled by ten times kDeg, giving about 0.349.
  EXPECT_FLOAT_EQ(2 * 0.17453292f, fc.yawDamper);
  EXPECT_FLOAT_EQ(1, fc.autoTrimMaxMach) << "the Mach limit just read";
  EXPECT_EQ(2, fc.flapSettingForLanding);
  EXPECT_EQ(1, fc.flapSettingForTakeOff);
  EXPECT_EQ(2, fc.flapSettingForCatapult);

  // A stall speed the landing factor cannot divide by takes its default, with the file's words.
  ini = iniFromText("[FlightControl]\nStallSpeed=0\nMachLimit=1.4\n");
  acftReadFlightControl(Context(*ini), &fc);
  EXPECT_FLOAT_EQ(50, fc.stallSpeed);
  EXPECT_FLOAT_EQ(1.4f, fc.autoTrimMaxMach);
  EXPECT_TRUE(Logged("[FlightControl] StallSpeed: must be above 0"));
}

TEST_F(SectionReaderTest, MissionDataWordsRolesAndDates) {
  auto ini = iniFromText(
      "[MissionData]\nNationName=Talvoria\nAircraftRole=attack\nAircraftCapability=DAY_AND_NIGHT\n"
      "ServiceStartYear=1968\nAvailability=RARE\nExported=TRUE\nExportAvailability=COMMON\n"
      "PrimaryRoles= cap , strike \nSecondaryRoles=SEAD,NOSUCHROLE,RECON\nMinBaseSize=FIGHTER\n"
      "MaxMissionRadius=350\nCeiling=15000\nCarrierBased=TRUE\n");
  TypeMissionDataClass m;
  uint32_t flags = 0;
  acftReadMissionData(Context(*ini), &m, &flags);
  EXPECT_STREQ("Talvoria", m.nationName);
  EXPECT_EQ(AIRCRAFT_ATTACK, m.aircraftRole);
  EXPECT_EQ(AIRCRAFT_DAY_AND_NIGHT, m.dayNight);
  // The words are matched without regard to case or the blanks around them, and each sets the bit
  // of its role number.
  EXPECT_EQ(1u << ROLE_CAP | 1u << ROLE_STRIKE, m.primaryRoles);
  // The unknown word in the middle is passed over and the word after it still counts.
  EXPECT_EQ(1u << ROLE_SEAD | 1u << ROLE_RECON, m.secondaryRoles);
  EXPECT_EQ(BASE_SMALL, m.minBaseSize) << "a word that is no base size";
  EXPECT_EQ(2, m.availability);
  EXPECT_EQ(3, m.exportAvailability) << "read though no export dates are given";
  EXPECT_TRUE(m.exportStart == m.serviceStart);
  EXPECT_TRUE(m.exportEnd == m.serviceEnd);
  // With no end of service in the text, the last day of the year 9999 stands for an open end.
  DateClass end;
  end.Set(9999, 12, 31);
  EXPECT_TRUE(m.serviceEnd == end);
  EXPECT_EQ(350, m.maxMissionRadius);
  EXPECT_EQ(15000, m.ceiling);
  // The text has no HasRadio key, so the radio bit shows that its default is TRUE; the second text
  // turns it off.
  EXPECT_EQ(TYPE_CARRIER_BASED | TYPE_HAS_RADIO, flags);
  EXPECT_EQ(1, m.carrierBased) << "the campaign reads it from the record";

  // Export dates of their own; a ceiling beyond 16 bits is held at its end, not wrapped.
  ini = iniFromText(
      "[MissionData]\nServiceStartDate=3/15/1970\nServiceEndYear=1990\nExported=TRUE\nExportStartYear=1975\n"
      "HasRadio=FALSE\nCeiling=50000\n");
  // Cleared here so that bits from the first read cannot show up in the second result.
  flags = 0;
  acftReadMissionData(Context(*ini), &m, &flags);
  EXPECT_EQ(1970, m.serviceStart.m_Year);
  // The date is written month first: 3/15/1970 is 15 March.
  EXPECT_EQ(3, m.serviceStart.m_Month);
  EXPECT_EQ(1975, m.exportStart.m_Year);
  EXPECT_EQ(1990, m.serviceEnd.m_Year);
  // The record still held 1 from the first text, so 0 proves that an absent key writes its
  // default.
  EXPECT_EQ(0, m.carrierBased);
  // Only the export start was given; the end still follows the end of service.
  EXPECT_TRUE(m.exportEnd == m.serviceEnd);
  // Wrapping to 16 bits would have turned 50000 into -15536.
  EXPECT_EQ(32767, m.ceiling);
  EXPECT_EQ(0u, flags);
}

TEST_F(SectionReaderTest, DetectSystemRadarRangesAndSignatures) {
  auto ini = iniFromText(
      "[DetectSystem]\nRadarType=AIR_INTERCEPT\nRangeUnit=NM\nRadarSearchRange=20\nRadarTrackRange=10\n"
      "RadarSearchStrength=50\nRadarAzimuthLimit=60\nDopplerLookdown=TRUE\nHasRWR=TRUE\nRWRMinFreq=2\n"
      "RWRMaxFreq=18\nHeatSignatureModifier=0\n");
  DetectSystemDataClass d;
  acftReadDetectSystem(Context(*ini), &d);
  EXPECT_EQ(DETECT_AIR_INTERCEPT_RADAR | DETECT_DOPPLER_LOOKDOWN | DETECT_RADAR_WARNING, d.flags);
  EXPECT_FLOAT_EQ(20 * 1852.0f, d.searchRange);
  EXPECT_FLOAT_EQ(60 * kDeg, d.azimuthLimit);
  const double r = 20 * 1852.0;
  // The power grows with the fourth power of the range: a strength of 50 gives 0.25 x 0.75 =
  // 0.1875 times r^4, about 3.5e17 for 37040 m. The tolerance is relative because a float cannot
  // hold such a number to a fixed small error.
  EXPECT_NEAR(r * r * r * r * 0.25 * (0.5 + 0.005 * 50), d.searchPower, 1e-5 * d.searchPower);
  EXPECT_FLOAT_EQ(0.01f, d.heatSignatureModifier) << "0 is held at 0.01";
  EXPECT_FLOAT_EQ(8000, d.maxVisibleDistance);

  // A ranging radar reads none of the radar keys.
  ini = iniFromText("[DetectSystem]\nRadarType=RANGING\nRadarSearchRange=20\n");
  acftReadDetectSystem(Context(*ini), &d);
  EXPECT_EQ(DETECT_RANGING_RADAR, d.flags);
  // The first read left 37040 here, so 0 shows the range is reset and the key ignored.
  EXPECT_FLOAT_EQ(0, d.searchRange);
}

// A finite value whose square or fourth power is not finite is refused by its key and the
// default kept, so no infinite reach or range reaches the radar or the AI.
TEST_F(SectionReaderTest, ValuesWhosePowersAreNotFiniteAreRefusedByName) {
  // A float ends near 3.4e38. The search range's fourth power, 1e40, is beyond that, while the
  // track range's, 8.1e37, still fits.
  auto ini = iniFromText(
      "[DetectSystem]\nRadarType=AIR_INTERCEPT\nRadarSearchRange=1e10\nRadarTrackRange=3e9\n"
      "RadarSearchStrength=50\n");
  DetectSystemDataClass d;
  acftReadDetectSystem(Context(*ini), &d);
  EXPECT_FLOAT_EQ(0, d.searchRange);
  EXPECT_FLOAT_EQ(0, d.searchPower);
  EXPECT_FLOAT_EQ(3e9f, d.trackRange) << "a range whose power is still finite stands";
  EXPECT_TRUE(std::isfinite(d.trackPower) && d.trackPower > 0);
  EXPECT_TRUE(Logged("[DetectSystem] RadarSearchRange: too large"));
  EXPECT_FALSE(Logged("[DetectSystem] RadarTrackRange"));

  // These ranges are kept squared: 1e20 gives 1e40 and -3e19 gives 9e38, both too large for a
  // float, so the sign does not help. 600 gives 360000.
  auto ai = iniFromText("[DogfightAce]\nMaxCannonRange=1e20\nMinCannonRange=-3e19\nOptimalCannonRange=600\n");
  DogfightDataClass dog[ACFT_SKILL_LEVELS];
  acftReadDogfightData(Context(*ai), dog, g_ListSettings.dogfight);
  EXPECT_FLOAT_EQ(g_ListSettings.dogfight[4].maxCannonRangeSquared, dog[4].maxCannonRangeSquared);
  EXPECT_FLOAT_EQ(g_ListSettings.dogfight[4].minCannonRangeSquared, dog[4].minCannonRangeSquared);
  EXPECT_FLOAT_EQ(360000, dog[4].optimalCannonRangeSquared);
  EXPECT_TRUE(Logged("[DogfightAce] MaxCannonRange: too large"));
  EXPECT_TRUE(Logged("[DogfightAce] MinCannonRange: too large"));
}

TEST_F(SectionReaderTest, AIDataOverTheModuleRecordTakesTheTypesOwnStallLimit) {
  // The module-wide record, then a type whose file has no AIData of its own.
  auto list = iniFromText("[AIData]\nAileronDeltaRoll=2.5\nMaxRollCombat=70\nMaxAIQuality=Veteran\n");
  // Defaults pass down in two steps: the built-in record fills gaps in the module's, and the
  // module's fills gaps in the type's.
  AIDataClass builtIn = g_ListSettings.ai, module;
  acftReadAIData(Context(*list), &module, builtIn, 15 * kDeg, 15 * kDeg);
  EXPECT_FLOAT_EQ(2.5f, module.aileronDeltaRoll);
  EXPECT_NEAR(70 * kDeg, module.maxRollCombat, 1e-6);
  EXPECT_NEAR(15 * kDeg, module.maxAlpha, 1e-6);
  EXPECT_EQ(3, module.maxSkill);

  auto data = iniFromText("[AIData]\nMaxAIQuality=Superb\nMinAIQuality=green\n");
  AIDataClass type;
  acftReadAIData(Context(*data), &type, module, 0.31f, 0.4f);
  // Not in the type's text, so 2.5 can only have come from the module record.
  EXPECT_FLOAT_EQ(2.5f, type.aileronDeltaRoll);
  EXPECT_NEAR(70 * kDeg, type.maxRollCombat, 1e-6);
  EXPECT_FLOAT_EQ(0.31f, type.maxAlpha) << "the type's clean stall limit, not the module's";
  EXPECT_FLOAT_EQ(0.4f, type.maxAlphaAllHighLift);
  EXPECT_EQ(3, type.maxSkill) << "a word that is no skill keeps the default";
  // Skill words are matched in lower case too.
  EXPECT_EQ(1, type.minSkill);
}

TEST_F(SectionReaderTest, DogfightAndAttackSectionsOverTheirDefaults) {
  auto data = iniFromText(
      "[DogfightAce]\nMaxCannonRange=1000\nCannonFireAngle=60\n"
      "[LevelBombAI]\nRollInAlt=500\nReleaseCount=0\n"
      "[DiveBombAI]\nRollInRange=3000\nRollInAlt=1500\nAimPitchOffset=2\n");
  DogfightDataClass dog[ACFT_SKILL_LEVELS];
  acftReadDogfightData(Context(*data), dog, g_ListSettings.dogfight);
  const DogfightDataClass& ace = dog[4];
  EXPECT_FLOAT_EQ(1000000, ace.maxCannonRangeSquared);
  // The angle is stored as its cosine: 60 degrees becomes 0.5.
  EXPECT_NEAR(0.5f, ace.cannonFireCosine, 1e-6);
  EXPECT_FLOAT_EQ(250000, ace.optimalCannonRangeSquared) << "absent: the default kept";
  EXPECT_EQ(80, ace.missileDetectChance);
  EXPECT_EQ(0, dog[0].missileDetectChance);
  // Level 0 has no section in the text, so it keeps its default, 1400 squared.
  EXPECT_FLOAT_EQ(1960000, dog[0].maxCannonRangeSquared);

  AttackProfileDataClass attack[ACFT_ATTACK_PROFILES];
  acftReadAttackProfiles(Context(*data), attack, g_ListSettings.attack);
  EXPECT_EQ(1, attack[0].releaseCount) << "0 is raised to 1";
  // Altitude over range gives the angle: 500 over 1 is about 89.9 degrees.
  EXPECT_NEAR(std::atan2(500.0, 1.0), attack[0].rollInAngle, 1e-6) << "no range given: 1";
  EXPECT_FLOAT_EQ(9e6f, attack[1].rollInRangeSquared);
  // 1500 over 3000 is about 26.6 degrees.
  EXPECT_NEAR(std::atan2(1500.0, 3000.0), attack[1].rollInAngle, 1e-6);
  EXPECT_NEAR(2 * kDeg, attack[1].aimPitchOffset, 1e-7);
  // Profiles 2 and 3 have no section here and show the defaults passed in.
  EXPECT_EQ(4, attack[2].releaseCount);
  EXPECT_FLOAT_EQ(1, attack[3].aimSpread);
}

TEST_F(SectionReaderTest, SoundNamesInOneOrderAndTheWindCurves) {
  auto ini = iniFromText(
      "[Sound]\nWindSoundName=Wind2\nBreathingSoundName=Breath2\nGearsSoundName=Gear2\nGunUnjamFailSoundName=Click\n"
      "EngineSoundPosition=0,-4,1\n[WindSoundOpen]\nMinSpeed=80\n");
  AcftReadContext c = Context(*ini);
  // A centre of gravity away from the origin makes the shift visible: -4 - (-1) = -3.
  c.cg = {0, -1, 0};
  AircraftSoundDataClass s{};
  acftReadSoundNames(c, &s, "Sound");
  // Names go to their slots by key, whatever their order in the text, where the wind comes first.
  EXPECT_STREQ("Breath2", s.names[SOUND_BREATHING]);
  EXPECT_STREQ("Wind2", s.names[SOUND_WIND]);
  EXPECT_STREQ("Gear2", s.names[SOUND_GEAR]);
  EXPECT_STREQ("Click", s.names[SOUND_GUN_UNJAM_FAIL]);
  EXPECT_STREQ("", s.names[SOUND_FLAPS]);
  for (int id : s.ids) EXPECT_EQ(-1, id);
  EXPECT_FLOAT_EQ(-3, s.engineSoundPosition.y) << "made relative to the centre of gravity";
  WindSoundDataClass w{};
  acftReadWindSound(c, &w, "WindSoundOpen");
  EXPECT_FLOAT_EQ(80, w.minFrequencySpeed) << "MinFreqSpeed follows MinSpeed";
  EXPECT_FLOAT_EQ(80, w.minVolumeSpeed);
  // MinSpeed moves only the lower ends of the curves; the upper end keeps its default.
  EXPECT_FLOAT_EQ(600, w.maxVolumeSpeed);
}

}  // namespace
