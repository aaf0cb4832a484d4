// The radar data as the module reads it from the avionics data file.
#include "AvionicsTestWorld.h"

namespace {

using RadarData = AvionicsWorld;

// Returns a copy made at the time of the call, so a test that calls Load again must fetch the data
// again.
RadarDataClass DataOf(AvionicsProbeInterface* probe) {
  RadarDataClass d;
  probe->GetRadarData(&d);
  return d;
}
// The result is checked with EXPECT because gtest's ASSERT macros only work in functions returning
// void. A failed lookup therefore still returns r, and the checks that follow run on it.
RadarModeClass ModeOf(AvionicsProbeInterface* probe, int mode) {
  RadarModeClass r;
  EXPECT_EQ(1, probe->GetModeRecord(mode, &r)) << mode;
  return r;
}

TEST_F(RadarData, ModeNamesAreCommaSeparatedWithoutRegardToCaseAndUnknownOnesAreLeftOut) {
  const struct {
    const char* list;
    int modes;
  } cases[] = {
      {"search, gm", 1 << 1 | 1 << 5},
      {" Tws ,ACM,stt", 1 << 2 | 1 << 4 | 1 << 3},
      {"OFF,SEARCH,RADAR", 1 << 1},  // OFF is no mode one selects
      {"", 0},
  };
  // Each mode sets the bit of its own number, so "search, gm" gives 1 << 1 | 1 << 5 = 34. Unknown
  // names and OFF add no bit.
  for (const auto& c : cases) {
    Load(Data({{"AvailableModes=SEARCH,TWS,STT,ACM,GM", std::string("AvailableModes=") + c.list}}));
    EXPECT_EQ(c.modes, DataOf(probe).availableModes) << c.list;
    // A list that leaves no mode bit set also means that no radar is present.
    EXPECT_EQ(c.modes != 0, State().radarPresent != 0) << c.list;
  }
}

TEST_F(RadarData, RangesInTheirUnitAndEachModesRangesAndPowers) {
  Load(Data());
  RadarDataClass d = DataOf(probe);
  ASSERT_EQ(4, d.rangeCount);
  const float nm = 1852.0f;
  EXPECT_FLOAT_EQ(5 * nm, d.rangeSettings[0]);
  EXPECT_FLOAT_EQ(40 * nm, d.rangeSettings[3]);
  RadarModeClass search = ModeOf(probe, 1), tws = ModeOf(probe, 2);
  // Bit n - 1 stands for RangeSetting[n]: 0xF allows all four settings, 0x7 only the first three,
  // up to 20 miles.
  EXPECT_EQ(0xF, search.m_RangeMask);
  EXPECT_EQ(0x7, tws.m_RangeMask);
  EXPECT_FLOAT_EQ(40 * nm, search.m_SearchRange) << "the radar's SearchRange";
  EXPECT_FLOAT_EQ(20 * nm, search.m_TrackRange);
  // range^4 x 0.25 x (0.5 + 0.005 x strength)
  double r = 40.0 * 1852.0;
  // The factor 0.75 is the formula at strength 50: 0.5 + 0.005 x 50. The power is near 5.6e18, so
  // the tolerance has to be relative.
  EXPECT_NEAR(r * r * r * r * 0.25 * 0.75, search.m_SearchPower, 1e-5 * search.m_SearchPower);
  // The cosine is of half the beam angle: ScanBeamAngle=20 gives 10 degrees either side of the
  // axis.
  EXPECT_NEAR(std::cos(10 * kDeg), search.m_BeamCosine, 1e-6);
  EXPECT_NEAR(60 * kDeg, search.m_ScanRate, 1e-6);

  // Without the radar's SearchRange a mode takes the largest of its own settings.
  Load(Data({{"SearchRange=40\n", ""}}));
  // SEARCH may use all four settings and gets 40 miles, TWS stops at the third with 20, and ACM is
  // left with 5.
  EXPECT_FLOAT_EQ(40 * nm, ModeOf(probe, 1).m_SearchRange);
  EXPECT_FLOAT_EQ(20 * nm, ModeOf(probe, 2).m_SearchRange);
  EXPECT_FLOAT_EQ(5 * nm, ModeOf(probe, 4).m_SearchRange);

  // A list that names no setting leaves the mode without range: nothing in it is seen.
  Load(Data({{"[RadarDisplaySEARCH]\nRangeSetting=1,2,3,4", "[RadarDisplaySEARCH]\nRangeSetting=9, 0,x"}}));
  // With four settings numbered from 1, 9 is too high, 0 too low and x no number, so no bit is
  // set.
  EXPECT_EQ(0, ModeOf(probe, 1).m_RangeMask);
  int me = MakeOwner();
  int target = Create(Jet(0, 3000, 3000));
  Sweep();
  EXPECT_EQ(1, State().mode);
  // The mode stays SEARCH, but index -1 and range 0 mark that no setting is selected.
  EXPECT_EQ(-1, State().rangeIndex);
  EXPECT_EQ(0.0f, State().displayRange);
  EXPECT_EQ(-1, ContactOf(target));
  EXPECT_EQ(0, Script(target).illuminationCount) << me;
}

TEST_F(RadarData, MoreThanEightRangesOrBarsAreIgnored) {
  std::string ranges, bars;
  // Each value equals its own index, so a kept entry shows which line it came from.
  for (int i = 1; i <= 10; ++i) ranges += "RangeSetting[" + std::to_string(i) + "]=" + std::to_string(i) + "\n";
  for (int i = 1; i <= 10; ++i) bars += "BarElevation[" + std::to_string(i) + "]=" + std::to_string(i) + "\n";
  Load(Data({{"RangeSetting[1]=5\nRangeSetting[2]=10\nRangeSetting[3]=20\nRangeSetting[4]=40\n", ranges},
             {"BarElevation[1]=0\nScanRate=60\nScanBeamAngle=20\nScanArc=30", bars + "ScanBeamAngle=20"},
             {"[RadarDisplaySEARCH]\nRangeSetting=1,2,3,4", "[RadarDisplaySEARCH]\nRangeSetting=1,8,9,10"}}));
  RadarDataClass d = DataOf(probe);
  EXPECT_EQ(8, d.rangeCount);
  RadarModeClass search = ModeOf(probe, 1);
  // Settings 1 and 8 give bits 0 and 7; 9 and 10 are dropped because only eight ranges were kept.
  EXPECT_EQ(1 | 1 << 7, search.m_RangeMask);
  EXPECT_EQ(8, search.m_BarCount);
  EXPECT_NEAR(8 * kDeg, search.m_BarElevations[7], 1e-6);
  // The highest kept bar at 8 degrees plus half the 20 degree beam puts the top edge at 18
  // degrees.
  EXPECT_NEAR(std::tan((8 + 10) * kDeg), search.m_TopScanSlope, 1e-5);
  // The lowest bar is at 1 degree, yet the edge is at -10 and not -9, because the minimum starts
  // from 0.
  EXPECT_NEAR(std::tan(-10 * kDeg), search.m_BottomScanSlope, 1e-5) << "the lowest bar counts from the nose";
}

TEST_F(RadarData, ScanArcDefaultsToSixtyDegreesUntilSearchGivesItsOwn) {
  Load(Data({{"ScanArc=30", ""}}));
  for (int mode = 0; mode <= 5; ++mode) EXPECT_NEAR(60 * kDeg, ModeOf(probe, mode).m_ScanArc, 1e-6) << mode;
  Load(Data());
  EXPECT_NEAR(60 * kDeg, ModeOf(probe, 0).m_ScanArc, 1e-6) << "OFF is read before SEARCH";
  // The arc read for SEARCH carries over to the modes after it, so the order in which the modes
  // are read matters.
  for (int mode = 1; mode <= 5; ++mode) EXPECT_NEAR(30 * kDeg, ModeOf(probe, mode).m_ScanArc, 1e-6) << mode;
}

TEST_F(RadarData, AGunsightRadarHasOneRangeItsTrackRangeAndOnlyAcm) {
  Load("[RadarData]\nGunsightRangingOnly=TRUE\nScanBeamAngle=8\nRangeUnit=FEET\nTrackRange=3000\n");
  RadarDataClass d = DataOf(probe);
  AvionicsProbeState s = State();
  EXPECT_EQ(1, s.gunsightRangingOnly);
  EXPECT_EQ(1 << 4, d.availableModes);
  EXPECT_EQ(4, s.startMode);
  ASSERT_EQ(1, d.rangeCount);
  // 3000 feet are 914.4 metres; the same value serves as the only setting, the search range and
  // the track range.
  EXPECT_FLOAT_EQ(3000 * 0.3048f, d.rangeSettings[0]);
  EXPECT_FLOAT_EQ(d.rangeSettings[0], d.searchRange);
  EXPECT_FLOAT_EQ(d.rangeSettings[0], d.trackRange);
  // The azimuth and elevation limits take the whole beam angle of 8 degrees, while the beam cosine
  // below uses half of it.
  EXPECT_NEAR(8 * kDeg, d.maxAzimuth, 1e-6);
  EXPECT_NEAR(-8 * kDeg, d.minElevation, 1e-6);
  RadarModeClass acm = ModeOf(probe, 4);
  EXPECT_EQ(1, acm.m_RangeMask);
  EXPECT_NEAR(std::cos(4 * kDeg), acm.m_BeamCosine, 1e-6);
  RadarModeClass none;
  // Calls the probe directly because ModeOf expects success.
  EXPECT_EQ(0, probe->GetModeRecord(5, &none)) << "records OFF..ACM only";
  EXPECT_EQ(-1, s.displayTexture) << "no display";
  // Default range 2000 in plain metres.
  Load("[RadarData]\nGunsightRangingOnly=TRUE\n");
  EXPECT_FLOAT_EQ(2000.0f, DataOf(probe).rangeSettings[0]);
}

TEST_F(RadarData, DisplayLimitsAndTextureSizesStayWithinTheTexture) {
  Load(Data({{"AcquisitionSymbolSpeed=100", "DisplayLimitRight=5000\nDisplayLimitTop=-4"}}));
  RadarDataClass d = DataOf(probe);
  EXPECT_EQ(128, d.textureSize);
  // 5000 is cut to 128 - 2 = 126 and -4 is raised to 1, which keeps a border pixel free on each
  // side.
  EXPECT_EQ(126, d.displayLimits[1]);
  EXPECT_EQ(1, d.displayLimits[2]);
  EXPECT_EQ(126, ModeOf(probe, 1).m_DisplayLimits[1]) << "the modes default to the radar's limits";
  EXPECT_EQ(126, d.displayLimits[3]) << "texture size - 2";

  gfx.maxTextureSize = 256;
  const struct {
    const char* size;
    int side;
  } sizes[] = {{"0", 128}, {"-5", 128}, {"100", 128}, {"129", 256}, {"1000", 256}, {"", 128}};
  // Sizes go up to a power of two, at least 128 and at most the device's limit: 129 becomes 256,
  // and 1000 is held at 256.
  for (const auto& c : sizes) {
    // Emptied before each load so that front() is the target made for this size.
    gfx.renderTargetsMade.clear();
    Load(Data({{"RadarTextureSize=128", std::string("RadarTextureSize=") + c.size}}));
    EXPECT_EQ(c.side, DataOf(probe).textureSize) << c.size;
    ASSERT_FALSE(gfx.renderTargetsMade.empty());
    EXPECT_EQ(c.side, gfx.renderTargetsMade.front().first) << c.size;
  }
}

TEST_F(RadarData, AMissingFileOrRadarLeavesEveryCommandWithoutEffect) {
  // Three ways to have no radar: no file at all, a file with only a warning receiver, and a radar
  // without a usable mode.
  for (const char* data : {"", "[RWR]\nType=AUDIO_ONLY\n", "[RadarData]\nAvailableModes=NONE\n"}) {
    if (*data)
      Load(data);
    else
      avn->avnLoad((dir + "/NoSuchFile.ini").c_str(), nullptr);
    int me = MakeOwner();
    for (int command = 25; command <= 34; ++command) avn->avnHandleCommand(command);
    Step();
    EXPECT_EQ(0, avn->avnIsRadarOn()) << data;
    EXPECT_EQ(-1, avn->avnGetLockedTargetID());
    // Without a target the range reads -1 but the closure rate 0, so only the range tells that
    // there is none.
    EXPECT_EQ(-1.0f, avn->avnGetTargetRange());
    EXPECT_EQ(0.0f, avn->avnGetClosureRate());
    EXPECT_EQ(-1, avn->avnGetRadarScopeTexture());
    EXPECT_TRUE(msg.messages.empty());
    EXPECT_EQ(0, Script(me).radarState);
  }
  // The message comes from the first pass, so the capture has to keep its text through the later
  // loads.
  EXPECT_TRUE(capture.Contains("Sensorpack70: avionics data file " + dir + "/NoSuchFile.ini not found; no radar, no RWR."));
}

TEST_F(RadarData, AMissingTextureIsMinusOneWithAMessage) {
  // Has to come before Load, which is when the textures are looked up.
  gfx.files.erase("as.tga");
  Load(Data({{"RWRTexture=rwr.tga", "RWRTexture=rwr.tga\nRadarTexture=scope.tga"}}));
  AvionicsProbeState s = State();
  EXPECT_EQ(-1, s.radarTexture);
  EXPECT_EQ(-1, s.rwrSymbols[0]);
  EXPECT_NE(-1, s.rwrSymbols[1]);
  EXPECT_TRUE(capture.Contains("Sensorpack70: radar texture scope.tga not found."));
  EXPECT_TRUE(capture.Contains("RWR: symbol texture as.tga not found; that symbol is not drawn."));
  // The warning receiver looked in the flight folder too for what was missing.
  EXPECT_EQ(2, std::count(gfx.loads.begin(), gfx.loads.end(), "as.tga"));
  // at.tga was found at the first attempt, so it is not looked for a second time.
  EXPECT_EQ(1, std::count(gfx.loads.begin(), gfx.loads.end(), "at.tga"));
}

}  // namespace
