// The radar display: its symbol lists, the picture drawn into its texture and the ground map's
// paint steps, through the real Sensorpack70 with a recording graphics engine and terrain.
#include <array>
#include <cstdio>

#include "AvionicsTestWorld.h"

namespace {

// Metres in one nautical mile, so a 5 NM scale is 9260 m in the tests below.
constexpr float kNm = 1852.0f;
constexpr uint32_t kRotated = 0x20;  // a symbol's rotated-image flag

// The newline after the body lets sections be joined with a plain +; a body needs no line end of
// its own.
std::string Section(const std::string& name, const std::string& body) { return "[" + name + "]\n" + body + "\n"; }

// "Symbol[01]=A\nSymbol[02]=B..." for the names.
std::string SymbolKeys(const std::vector<std::string>& names) {
  std::string keys;
  for (size_t i = 0; i < names.size(); ++i) {
    char key[32];
    // Numbering starts at 1 with at least two digits, so index 0 gives Symbol[01]= and index 69
    // gives Symbol[70]=.
    std::snprintf(key, sizeof key, "Symbol[%02d]=", int(i + 1));
    keys += key + names[i] + "\n";
  }
  return keys;
}

// Fixture shared by the display tests. A test loads data, makes an owner, steps, then calls Draw,
// and reads the recorded quads and texts. Texture numbers come from State() at the time of the
// check, since each load may hand out new ones.
class RadarDisplay : public AvionicsWorld {
 protected:
  void SetUp() override {
    AvionicsWorld::SetUp();
    // These are the pictures the graphics engine can find. A test that wants a missing picture
    // must name one outside this list, as nosuch.tga does.
    for (const char* name : {"bg.tga", "ag.tga", "dot.tga", "iff.tga", "lock.tga", "ir.tga", "aim.tga"})
      gfx.files[name] = {16, 16};
  }
  // The base data with the symbol keys put into a mode's section, the sections added and the
  // edits made.
  void LoadSymbols(const std::string& mode, const std::string& keys, const std::string& sections,
                   std::vector<std::pair<std::string, std::string>> edits = {}) {
    // The section header is replaced by itself followed by the keys, so the keys land at the top
    // of the mode's section and the base data's own keys stay below them.
    edits.push_back({"[RadarDisplay" + mode + "]", "[RadarDisplay" + mode + "]\n" + keys});
    // Adds a radar background to the base data. Tests tell symbols from the background by
    // comparing a quad's texture with State().radarTexture.
    edits.push_back({"RWRTexture=rwr.tga", "RWRTexture=rwr.tga\nRadarTexture=bg.tga"});
    Load(Data(edits) + sections);
  }
  RadarModeClass Record(int mode) {
    RadarModeClass r;
    // EXPECT and not ASSERT, because GoogleTest's ASSERT macros return without a value and so
    // cannot stand in a function that returns one. A refused mode is reported, but the test goes
    // on with the record as it is.
    EXPECT_EQ(1, probe->GetModeRecord(mode, &r)) << mode;
    return r;
  }
  // The kinds and flags of a record's symbols.
  std::vector<std::pair<int, uint32_t>> Symbols(int mode) {
    // Both arrays hold 64 entries, the longest list a record keeps, and the same number is passed
    // as the limit.
    int kinds[64];
    uint32_t flags[64];
    int n = probe->GetSymbols(mode, kinds, flags, 64);
    std::vector<std::pair<int, uint32_t>> out;
    for (int i = 0; i < n; ++i) out.push_back({kinds[i], flags[i]});
    return out;
  }
  void Draw() {
    // The recorder's lists are emptied first, so what a test reads afterwards belongs to this one
    // frame and exact counts can be expected.
    gfx.quads.clear();
    gfx.texts.clear();
    gfx.clearedTargets.clear();
    avn->avnDrawRadar();
  }
  std::vector<DrawnQuad> Display() { return gfx.QuadsInto(State().displayTexture); }
  // The quads of one texture drawn into the display.
  std::vector<DrawnQuad> Of(int texture) {
    std::vector<DrawnQuad> out;
    for (const DrawnQuad& q : Display())
      if (q.texture == texture) out.push_back(q);
    return out;
  }
  // An aircraft 4 km ahead locked at once in ACM; the STT record's symbols are drawn.
  int LockAhead(int me) {
    int ahead = Create(Jet(0, 4000, 3000));
    // Waits at most 200 steps of 0.05 s, 10 s in all, and stops at the first step with the lock.
    // Later checks rely on the lock, so a failure reported here explains those that follow.
    for (int i = 0; i < 200 && avn->avnGetLockedTargetID() != ahead; ++i) Step(0.05f);
    EXPECT_EQ(ahead, avn->avnGetLockedTargetID());
    (void)me;
    return ahead;
  }
};

// Three rules of the list. Keys 01, 02 and 04 count 2, because reading stops at the missing 03.
// Seventy keys count 64. A key whose section does not exist is passed over without ending the
// list, so Dot, Missing, Dot also counts 2.
TEST_F(RadarDisplay, SymbolListsCountToTheFirstGapAndAtMostSixtyFour) {
  std::string sections = Section("Dot", "SymbolType=IMAGE\nImageSize=0.1\nTextureName=dot.tga");
  std::vector<std::string> seventy(70, "Dot");
  const struct {
    std::string keys;
    int count;
  } cases[] = {
      {"Symbol[01]=Dot\nSymbol[02]=Dot\nSymbol[04]=Dot\n", 2},
      {SymbolKeys(seventy), 64},
      {"Symbol[01]=Dot\nSymbol[02]=Missing\nSymbol[03]=Dot\n", 2},
  };
  for (const auto& c : cases) {
    LoadSymbols("SEARCH", c.keys, sections);
    // The message is cut to 60 characters, as the seventy-key case would otherwise print its whole
    // list.
    EXPECT_EQ(c.count, Record(1).m_SymbolCount) << c.keys.substr(0, 60);
  }
}

// Kind 0 is a real kind (HORIZON_LINE), so "no symbol" needs -1. An empty type, an unknown one and
// JAM_CONDITION_TEXT each leave the list empty, without a placeholder entry.
TEST_F(RadarDisplay, SymbolTypesCompareWithoutCaseAndJamConditionMakesNone) {
  const struct {
    const char* type;
    int kind;  // -1 none
  } cases[] = {{"target_symbol", 21}, {"Target_Symbol", 21}, {"MAX_SCAN_ALT", 29}, {"HORIZON_LINE", 0},
               {"JAM_CONDITION_TEXT", -1}, {"", -1}, {"RADAR_BLIP", -1}};
  for (const auto& c : cases) {
    LoadSymbols("SEARCH", "Symbol[01]=S\n", Section("S", std::string("SymbolType=") + c.type + "\nImageSize=0.1"));
    std::vector<std::pair<int, uint32_t>> symbols = Symbols(1);
    if (c.kind < 0) {
      EXPECT_TRUE(symbols.empty()) << c.type;
    } else {
      // Must stop the case here: the next line reads element 0, which an empty list does not have.
      ASSERT_EQ(1u, symbols.size()) << c.type;
      EXPECT_EQ(c.kind, symbols[0].first) << c.type;
    }
  }
}

// A symbol stays in the record's list even when it has no picture to show, so each case expects
// one entry and only the loads and drawn quads differ. An angle of 0.0000001 counts as none and
// leaves the rotated flag unset.
TEST_F(RadarDisplay, ImageSizeZeroLoadsNothingAndOnlyARealAngleRotates) {
  const struct {
    const char* keys;
    bool loads, drawn, rotated;
  } cases[] = {
      {"ImageSize=0\nTextureName=dot.tga", false, false, false},
      {"ImageSize=0.1\nTextureName=dot.tga\nRotationAngle=0.0000001", true, true, false},
      {"ImageSize=0.1\nTextureName=dot.tga\nRotationAngle=0.5", true, true, true},
      {"ImageSize=0.1\nTextureName=nosuch.tga", false, false, false},
  };
  for (const auto& c : cases) {
    // The load list grows over all loads, so it is emptied before each case; the check below wants
    // dot.tga asked for exactly once or not at all.
    gfx.loads.clear();
    LoadSymbols("SEARCH", "Symbol[01]=S\n", Section("S", std::string("SymbolType=IMAGE\nPosition=0.5,-0.25\n") + c.keys));
    MakeOwner();
    std::vector<std::pair<int, uint32_t>> symbols = Symbols(1);
    ASSERT_EQ(1u, symbols.size()) << c.keys;
    EXPECT_EQ(c.rotated, (symbols[0].second & kRotated) != 0) << c.keys;
    EXPECT_EQ(c.loads, std::count(gfx.loads.begin(), gfx.loads.end(), "dot.tga") == 1) << c.keys;
    Step();
    Draw();
    int images = 0;
    for (const DrawnQuad& q : Display())
      if (q.texture != State().radarTexture) {
        ++images;
        EXPECT_NEAR(0.5f, q.CentreX(), 1e-6f);
        EXPECT_NEAR(-0.25f, q.CentreY(), 1e-6f);
        // A turned square's corners no longer show its half width directly, so it is taken from
        // the distance between centre and corner. For a half width of 0.1 that distance is 0.1414,
        // and divided by the root of 2 it gives 0.1 again.
        EXPECT_NEAR(0.1f, c.rotated ? std::hypot(q.x[0] - q.CentreX(), q.y[0] - q.CentreY()) / std::sqrt(2.0f)
                                    : q.HalfWidth(),
                    1e-5f);
      }
    EXPECT_EQ(c.drawn ? 1 : 0, images) << c.keys;
    // Detaches the owner, so that the next case can load other data and attach a new one.
    avn->avnAttach(nullptr);
  }
}

// 12345 m as the lowest scanned altitude: a level bar with a beam of no width scans flat.
TEST_F(RadarDisplay, ValueTextsRoundToTheirDigitsAndTakeOnlyAFloatingFormat) {
  // 12345 m is 40501.97 feet. The plain text is 40,501, so the fraction is cut and not rounded up,
  // while %5.1f prints 40502.0. The ShowOnly keys drop the digits below their place but keep the
  // separator, hence "40," for thousands. A format with a conversion other than a floating one, or
  // with two, brings a warning and the default text; %% is allowed.
  const struct {
    const char* keys;
    const char* text;
    bool warned;
  } cases[] = {
      {"DisplayUnit=FEET\nThousandsSeparator=,\nShowOnlyHundreds=TRUE", "40,5", false},
      {"DisplayUnit=FEET\nThousandsSeparator=,\nShowOnlyTens=TRUE", "40,50", false},
      {"DisplayUnit=FEET\nThousandsSeparator=,", "40,501", false},
      {"DisplayUnit=FEET\nThousandsSeparator=,\nShowOnlyThousands=TRUE", "40,", false},
      {"DisplayUnit=FEET\nShowOnlyHundreds=TRUE", "405", false},
      {"", "12345", false},
      {"DisplayUnit=FEET\nTextFormat=ALT %5.1f FT", "ALT 40502.0 FT", false},
      {"TextFormat=%s", "12345", true},
      {"TextFormat=%d", "12345", true},
      {"TextFormat=%f %f", "12345", true},
      {"TextFormat=%n%f", "12345", true},
      {"TextFormat=100%% %.0f", "100% 12345", false},
  };
  for (const auto& c : cases) {
    // Without this a warning from an earlier case would be found again and counted for this one.
    capture.lines.clear();
    LoadSymbols("SEARCH", "Symbol[01]=Alt\n", Section("Alt", std::string("SymbolType=MIN_SCAN_ALT\n") + c.keys),
                {{"BarElevation[1]=0\nScanRate=60\nScanBeamAngle=20\nScanArc=30",
                  "BarElevation[1]=0\nScanRate=60\nScanBeamAngle=0\nScanArc=30"}});
    // Only with a flat scan is the lowest scanned altitude the owner's own height. Any slope left
    // here would shift every number expected below.
    ASSERT_NEAR(0.0f, Record(1).m_BottomScanSlope, 1e-6f);
    MakeOwner(12345.0);
    Step();
    Draw();
    ASSERT_EQ(1u, gfx.texts.size()) << c.keys;
    EXPECT_EQ(c.text, gfx.texts[0]) << c.keys;
    bool warned = false;
    for (const std::string& l : capture.lines) warned |= l.find("TextFormat") != std::string::npos;
    EXPECT_EQ(c.warned, warned) << c.keys;
    avn->avnAttach(nullptr);
  }
}

// A value text without NoTargetText draws nothing at all, not even an empty string, so three
// symbols give two texts. They come in the order of the symbol list.
TEST_F(RadarDisplay, WithoutALockValueTextsShowTheirNoTargetTextOrNothing) {
  LoadSymbols("SEARCH", "Symbol[01]=Empty\nSymbol[02]=Dashes\nSymbol[03]=Aspect\n",
              Section("Empty", "SymbolType=TARGET_RANGE_TEXT") +
                  Section("Dashes", "SymbolType=TARGET_VC_TEXT\nNoTargetText=-----") +
                  Section("Aspect", "SymbolType=TARGET_ASPECT_TEXT\nNoTargetText=NO ASPECT\nTailText=T"));
  MakeOwner();
  Step();
  Draw();
  EXPECT_EQ((std::vector<std::string>{"-----", "NO ASPECT"}), gfx.texts);
}

// The aspect of a target 4 km ahead seen from behind, turned to each heading.
TEST_F(RadarDisplay, AspectTextsNameTailHeadAndTheSide) {
  // The symbols go into the STT section because that record is the one drawn once the target is
  // locked; starting in ACM gets the lock without a designation.
  LoadSymbols("STT", "Symbol[01]=Aspect\nSymbol[02]=Range\n",
              Section("Aspect", "SymbolType=TARGET_ASPECT_TEXT\nHeadText=HEAD\nTailText=TAIL\nLeftText=L\nRightText=R") +
                  Section("Range", "SymbolType=TARGET_RANGE_TEXT\nTextFormat=%.1f"),
              {{"StartMode=SEARCH", "StartMode=ACM"}});
  int me = MakeOwner();
  int ahead = LockAhead(me);
  // Seen from behind its tail, a target turned left by h shows an aspect of h to its right.
  const struct {
    float heading;  // degrees
    const char* text;
  } cases[] = {{-0.2f, "TAIL"}, {0.4f, "TAIL"}, {-179.0f, "HEAD"}, {178.0f, "HEAD"}, {-90.0f, "90L"},
               {90.0f, "90R"},  {-30.4f, "30L"}, {150.6f, "151R"}};
  // Angles round to whole degrees: -30.4 gives 30L and 150.6 gives 151R. The named ends cover a
  // little more than the exact angle, since 0.4 still reads TAIL and 178 already reads HEAD.
  for (const auto& c : cases) {
    Script(ahead).angles.y = c.heading * kDeg;
    Step();
    // The turn must not have cost the lock, or the texts would be those shown without a target.
    ASSERT_EQ(ahead, avn->avnGetLockedTargetID());
    Draw();
    ASSERT_EQ(2u, gfx.texts.size()) << c.heading;
    EXPECT_EQ(c.text, gfx.texts[0]) << c.heading;
    char range[32];
    // The expected text is made from the sensor's own range with the symbol's format, so this
    // checks the formatting and the choice of value, not the range measurement.
    std::snprintf(range, sizeof range, "%.1f", double(State().targetRange));
    EXPECT_EQ(range, gfx.texts[1]);
  }
}

// Contacts at their mapped places with the friend's picture; the one at the display range is off
// the scope.
TEST_F(RadarDisplay, ContactsStandWhereTheRadarSeesThemAndNoneAtTheDisplayRange) {
  LoadSymbols("SEARCH", "Symbol[01]=Blip\n",
              Section("Blip", "SymbolType=TARGET_SYMBOL\nImageSize=0.05\nTextureName=dot.tga\nIFFTarget=iff.tga"));
  int me = MakeOwner();
  const float D = 5 * kNm;
  // Placed straight along y at the owner's height, so that its range comes out as exactly D; the
  // equality checked below has no tolerance.
  int edge = Create(Jet(0, D, 3000));
  // Bearings are turned into x by the sine and y by the cosine, with y pointing north: this one is
  // 10 degrees to the right at 8000 m, the friend 20 degrees to the left at 5000 m.
  int foe = Create(Jet(8000 * std::sin(10 * kDeg), 8000 * std::cos(10 * kDeg), 3000));
  int friendly = Create(Jet(-5000 * std::sin(20 * kDeg), 5000 * std::cos(20 * kDeg), 3000));
  // The relation is entered in both directions, so the result does not depend on which of the two
  // is asked about the other.
  msn.relations[{me, friendly}] = 1;
  msn.relations[{friendly, me}] = 1;
  // Seen at 10 NM, then the scale set back to 5 NM.
  Command(28);
  ASSERT_EQ(2 * D, State().displayRange);
  Sweep();
  Command(29);
  ASSERT_GE(ContactOf(edge), 0);
  ASSERT_GE(ContactOf(foe), 0);
  ASSERT_GE(ContactOf(friendly), 0);
  AvionicsProbeState s = State();
  ASSERT_EQ(D, s.displayRange);
  ASSERT_EQ(D, s.contacts[ContactOf(edge)].range) << "exactly at the display range";
  ASSERT_EQ(1, s.contacts[ContactOf(friendly)].friendly);
  Draw();
  std::vector<DrawnQuad> blips;
  for (const DrawnQuad& q : Display())
    if (q.texture != s.radarTexture) blips.push_back(q);
  // Three contacts are held but two are drawn: a range equal to the display range already counts
  // as outside.
  ASSERT_EQ(2u, blips.size());
  for (int id : {foe, friendly}) {
    const AvionicsProbeContact& c = s.contacts[ContactOf(id)];
    float x, y;
    // The expected place comes from the radar's own mapping of the contact as held, not from the
    // true position, so errors of the scan do not enter.
    probe->RadarToScreen(c.azimuth, c.range, &x, &y);
    bool found = false;
    for (const DrawnQuad& q : blips)
      if (std::fabs(q.CentreX() - x) < 1e-5f && std::fabs(q.CentreY() - y) < 1e-5f) {
        found = true;
        EXPECT_EQ(gfx.named[id == friendly ? "iff.tga" : "dot.tga"], q.texture) << id;
        EXPECT_FLOAT_EQ(0.05f, q.HalfWidth());
      }
    EXPECT_TRUE(found) << id;
  }
}

// The aim dot where a 1000 m/s shot meets the target: the intercept quadratic solved here in
// double precision.
TEST_F(RadarDisplay, TheAimDotAgreesWithTheInterceptSolvedInDouble) {
  // The target must be locked before the cases start, as the dot belongs to the STT record. Each
  // case moves the same target and checks the lock again before looking at the dot.
  LoadSymbols("STT", "Symbol[01]=Aim\n", Section("Aim", "SymbolType=AIM_DOT\nImageSize=0.03\nTextureName=aim.tga\nAngleScale=20"),
              {{"StartMode=SEARCH", "StartMode=ACM"}});
  int me = MakeOwner();
  int ahead = LockAhead(me);
  const struct {
    double v[3];
    bool clamped;  // the time is limited to |r| / 1000
  } cases[] = {{{150, -300, 20}, false}, {{-80, 250, -40}, true}, {{0, 0, 0}, false}, {{400, -900, 0}, false}};
  for (const auto& c : cases) {
    const double p[3] = {600, 4000, 3350};
    Script(ahead).position = {p[0], p[1], p[2]};
    Script(ahead).velocity = {float(c.v[0]), float(c.v[1]), float(c.v[2])};
    Script(me).velocity = {0, 250, 0};  // the own velocity does not enter
    // One millisecond is enough to make the sensors read the new position and velocity, and short
    // enough to hardly disturb the geometry.
    Step(0.001f);
    ASSERT_EQ(ahead, avn->avnGetLockedTargetID());
    Draw();
    std::vector<DrawnQuad> dots;
    for (const DrawnQuad& q : Display())
      if (q.texture != State().radarTexture) dots.push_back(q);
    ASSERT_EQ(1u, dots.size());
    PositionClass own = Script(me).position;
    const double r[3] = {p[0] - own.x, p[1] - own.y, p[2] - own.z};
    const double rv = r[0] * c.v[0] + r[1] * c.v[1] + r[2] * c.v[2];
    const double rr = r[0] * r[0] + r[1] * r[1] + r[2] * r[2];
    const double vv = c.v[0] * c.v[0] + c.v[1] * c.v[1] + c.v[2] * c.v[2];
    // The shot and the target meet when |r + v t| = 1000 t, which gives (1000000 - vv) t² - 2 rv t
    // - rr = 0. The floor of 1 keeps the divisor positive for a target at 1000 m/s or faster. The
    // fastest case has vv = 970000, so a = 30000 and the floor is not reached.
    const double a = std::max(1.0e6 - vv, 1.0), b = -2.0 * rv, cc = -rr;
    // As a is at least 1 and cc is negative, this is larger than b squared. The root is therefore
    // real and exceeds |b|, which makes t1 negative and t2 positive.
    const double disc = b * b - 4 * a * cc;
    const double t1 = (-b - std::sqrt(disc)) / (2 * a), t2 = (-b + std::sqrt(disc)) / (2 * a);
    double t = t1 > 0 ? t1 : t2;
    // The time a shot needs to the target's present place. A target flying away needs longer and
    // is cut to this; one standing still needs exactly this long.
    const double cap = std::sqrt(rr) * 0.001;
    // Makes sure the case really exercises the branch it is listed for; otherwise changed numbers
    // could leave the limit untested without notice.
    EXPECT_EQ(c.clamped, t > cap);
    t = std::min(t, cap);
    double aim[3] = {r[0] + c.v[0] * t, r[1] + c.v[1] * t, r[2] + c.v[2] * t};
    double n = std::sqrt(aim[0] * aim[0] + aim[1] * aim[1] + aim[2] * aim[2]);
    // Heading north, level: body x is east, z up.
    const double scale = 20 * 0.017453292;
    EXPECT_NEAR(aim[0] / n * scale, dots[0].CentreX(), 2e-5) << c.v[0] << "," << c.v[1];
    EXPECT_NEAR(aim[2] / n * scale, dots[0].CentreY(), 2e-5) << c.v[0] << "," << c.v[1];
  }
}

// ---- the picture -----------------------------------------------------------------------------

TEST_F(RadarDisplay, TheBackgroundIsTheGroundPictureOnlyFromGroundMapUp) {
  // The last case has no RadarAGTexture: the ground map then falls back to the ordinary radar
  // background instead of showing none.
  const struct {
    const char* start;
    bool withAg;
    bool ag;
  } cases[] = {{"SEARCH", true, false}, {"TWS", true, false}, {"ACM", true, false}, {"GM", true, true},
               {"GM", false, false}};
  for (const auto& c : cases) {
    LoadSymbols("SEARCH", "", "",
                {{"StartMode=SEARCH", std::string("StartMode=") + c.start},
                 {"RadarTextureSize=128", c.withAg ? "RadarTextureSize=128\nRadarAGTexture=ag.tga" : "RadarTextureSize=128"}});
    MakeOwner();
    Step();
    Draw();
    std::vector<DrawnQuad> d = Display();
    ASSERT_FALSE(d.empty()) << c.start;
    const int wanted = c.ag ? State().radarAGTexture : State().radarTexture;
    // Without this, two pictures that both failed to load would compare equal as -1 and the case
    // would pass.
    ASSERT_NE(-1, wanted);
    // The background has to be the first quad, since whatever is drawn later lies over it.
    EXPECT_EQ(wanted, d[0].texture) << c.start;
    EXPECT_FLOAT_EQ(1.0f, d[0].HalfWidth());
    avn->avnAttach(nullptr);
  }
}

TEST_F(RadarDisplay, OffTheRadarOnlyClearsItsTextureEveryFrame) {
  LoadSymbols("SEARCH", "Symbol[01]=Dot\n", Section("Dot", "SymbolType=IMAGE\nImageSize=0.1\nTextureName=dot.tga"));
  MakeOwner();
  Command(25);
  ASSERT_EQ(0, avn->avnGetRadarMode());
  // Several frames are drawn because the clearing must be repeated each time; Draw empties the
  // record, so one clear is expected per frame and not a running total.
  for (int frame = 0; frame < 5; ++frame) {
    Step();
    Draw();
    EXPECT_EQ(1, gfx.ClearsOf(State().displayTexture)) << frame;
    EXPECT_TRUE(Display().empty()) << frame;
    EXPECT_FALSE(gfx.QuadsInto(avn->avnGetRWRTexture()).empty()) << "the warning receiver still draws";
  }
}

TEST_F(RadarDisplay, ATvPictureInTheRadarTextureTakesItsPlace) {
  LoadSymbols("SEARCH", "Symbol[01]=Dot\n", Section("Dot", "SymbolType=IMAGE\nImageSize=0.1\nTextureName=dot.tga") +
                                                 Section("TVDisplayData", "UseRadarTexture=TRUE") +
                                                 Section("CameraData", "CameraFOV=30\nTrackingGateType=2"));
  MakeOwner();
  // The rest of the test has meaning only if both displays share one texture.
  ASSERT_EQ(avn->avnGetRadarScopeTexture(), avn->avnGetTVScopeTexture());
  Command(27);
  ASSERT_EQ(8, avn->avnGetRadarMode());
  Step();
  ASSERT_EQ(1, avn->avnIsTvActive());
  Draw();
  for (const DrawnQuad& q : Display()) {
    EXPECT_NE(State().radarTexture, q.texture) << "no radar background";
    // Texture -1 marks quads drawn without a picture, which is how the gate's squares differ from
    // the background and the Dot symbol.
    EXPECT_EQ(-1, q.texture) << "only the gate's squares";
  }
  EXPECT_EQ(4u, Display().size()) << "the four gate corners";
  EXPECT_FALSE(gfx.QuadsInto(avn->avnGetRWRTexture()).empty()) << "the warning receiver still draws";
  Command(26);
  Step();
  EXPECT_EQ(0, avn->avnIsTvActive());
  Draw();
  // With at(), an empty display throws and fails the test, where a plain index would read past the
  // end.
  EXPECT_EQ(State().radarTexture, Display().at(0).texture) << "the radar picture is back";
}

// ---- the ground map --------------------------------------------------------------------------

class GroundMap : public RadarDisplay {
 protected:
  // GM over a 5 NM display with background b 0.2, highlight h 0.5 and noise n (0: none).
  void LoadMap(bool ppi, float noise, const std::string& more = "") {
    char levels[160];
    std::snprintf(levels, sizeof levels, "[RadarDisplayGM]\nMapBackgroundLevel=0.2\nMapHighlightLevel=0.5\nMapNoiseLevel=%g\n%s",
                  noise, ppi ? "PPI=TRUE\nMapPPIArc=45\n" : "");
    Load(Data({{"StartMode=SEARCH", "StartMode=GM"}, {"[RadarDisplayGM]", levels + more}}));
  }
  std::vector<float> Image() {
    // The image is 128 rows of 128 floats, so pixel x, y is at y * 128 + x. A copy is returned,
    // which later painting does not change.
    const float* p = probe->GetGroundImage();
    return std::vector<float>(p, p + 128 * 128);
  }
  void Clear() {
    // Painting yields no negative values, so a pixel still at -9 was not written. The probe only
    // hands out a const pointer, hence the cast.
    float* p = const_cast<float*>(probe->GetGroundImage());
    std::fill(p, p + 128 * 128, -9.0f);
  }
};

// Straight ahead (azimuth 0 is column 64 of the image): what each row of a B-scope column and of
// a PPI's centre line gets, with the ground met at 4 km.
TEST_F(GroundMap, ReturnsFollowWaterTargetsAndSlopesAndNoiseBeforeTheGround) {
  // With background 0.2 and highlight 0.5, a target shows 0.5 on the B-scope but the sum 0.7 on
  // the PPI. Water gives 0 even with a target on it. A surface normal with z 0.95 adds half the
  // highlight (0.45), and one with 0.5 adds all of it (0.7).
  const struct {
    bool ppi, water, target;
    float nz;
    float beyond;  // the value of every row beyond the ground hit
  } cases[] = {
      {false, false, false, 1.0f, 0.2f},  {true, false, false, 1.0f, 0.2f},   {false, true, false, 1.0f, 0.0f},
      {true, true, true, 1.0f, 0.0f},     {false, false, true, 1.0f, 0.5f},   {true, false, true, 1.0f, 0.7f},
      {false, false, false, 0.95f, 0.45f}, {false, false, false, 0.5f, 0.7f},
  };
  for (const auto& c : cases) {
    // Noise is off, so the expected levels are exact and the rows short of the ground are exactly
    // 0.
    LoadMap(c.ppi, 0.0f);
    int me = MakeOwner();
    Step();
    const double hitY = 4000.0;
    ter.meets = [hitY](const PositionClass& a, const PositionClass& b, TerrainHit* hit) {
      // Share of the way from a to b at which the ray crosses y = 4000; from y 0 to 8000 it is
      // 0.5. It is not limited to 0..1, so a ray ending short is also reported as a hit, and the
      // ray must not run along constant y.
      double f = (hitY - a.y) / (b.y - a.y);
      hit->point[0] = a.x + (b.x - a.x) * f;
      hit->point[1] = hitY;
      hit->point[2] = 0.0;
      return 1;
    };
    const int water = c.water ? 1 : 0;
    const float nz = c.nz;
    ter.water = [water](double, double) { return water; };
    ter.slope = [nz](double, double) { return nz; };
    // The areas outlive a case, so a target from the one before would otherwise brighten this one.
    msn.areas.clear();
    if (c.target) msn.areas[5] = {Position2Class{0.0, 6000.0}, 2.0e4f};
    Clear();
    probe->PaintGroundMapStep(-0.002f, 0.002f);
    std::vector<float> image = Image();
    int16_t lim[4];
    probe->GetImageLimits(lim);
    const float D = State().displayRange;
    const double rows = lim[3] - lim[2];
    const double ahead = hitY - Script(me).position.y;
    // Rows count down the image, so the far end is at the top. With limits 1 and 126, a 9260 m
    // scale and ground 4000 m ahead, the PPI gives 126 - int(4000 / 74.7) = 73 and the B-scope
    // gives round(0.568 * 125 + 1) = 72.
    int hitRow = c.ppi ? lim[3] - int(ahead / (D / (rows - 1))) : int(std::lround((1 - ahead / D) * rows + lim[2]));
    // A PPI's top row lies on its range circle.
    for (int row = lim[2] + 2; row < lim[3]; ++row) {
      float v = image[row * 128 + 64];
      // The hit row and one row on each side go unchecked, as rounding may put the edge of the
      // ground in any of them.
      if (row < hitRow - 1) {
        EXPECT_NEAR(c.beyond, v, 1e-5f) << "ppi " << c.ppi << " row " << row;
      } else if (row > hitRow + 1) {
        EXPECT_EQ(0.0f, v) << "ppi " << c.ppi << " row " << row << ": short of the ground only noise";
      }
    }
    EXPECT_EQ(-9.0f, image[lim[2] * 128 + 20]) << "only the swept part is painted";
    avn->avnAttach(nullptr);
  }
}

TEST_F(GroundMap, ABeamThatMissesTheGroundPaintsNoiseOnly) {
  for (bool ppi : {false, true}) {
    LoadMap(ppi, 0.25f);
    MakeOwner();
    Step();
    // With no function set the terrain reports no hit, so every ray misses.
    ter.meets = nullptr;
    Clear();
    const int samples = ter.samples;
    probe->PaintGroundMapStep(-0.05f, 0.05f);
    EXPECT_EQ(samples, ter.samples) << "no ground sampled";
    std::vector<float> image = Image();
    int painted = 0;
    float most = 0.0f;
    for (float v : image)
      if (v != -9.0f) {
        ++painted;
        EXPECT_GE(v, 0.0f);
        EXPECT_LE(v, 0.25f);
        most = std::max(most, v);
      }
    // The range checks above run only for painted pixels; this count shows that they really ran.
    EXPECT_GT(painted, 100) << ppi;
    EXPECT_GT(most, 0.1f) << "noise, not nothing";
    avn->avnAttach(nullptr);
  }
}

// A sector of 90 degrees each side: the edge's tangent is huge and its columns are clamped to
// the image (the sanitizer build checks every write).
TEST_F(GroundMap, ASectorEdgeAtNinetyDegreesStaysInsideTheImage) {
  for (const char* arc : {"MapPPIArc=90", "MapPPIArc=89.999", "MapPPIArc=270"}) {
    LoadMap(true, 0.1f, arc);
    MakeOwner();
    Step();
    ter.meets = [](const PositionClass& a, const PositionClass& b, TerrainHit* hit) {
      for (int i = 0; i < 3; ++i) hit->point[i] = i == 0 ? (a.x + b.x) / 2 : i == 1 ? (a.y + b.y) / 2 : 0.0;
      return 1;
    };
    Clear();
    const float A = State().scanArc;
    // Four awkward sweeps: one of no width at the left edge, one ending on the right edge, one
    // starting just outside the left edge, and one running backwards from the middle to the left
    // edge.
    for (float from : {-A, A * 0.999f, -A * 1.001f, 0.0f}) probe->PaintGroundMapStep(from, from > 0 ? A : -A);
    int16_t lim[4];
    probe->GetImageLimits(lim);
    std::vector<float> image = Image();
    int painted = 0;
    for (int y = 0; y < 128; ++y)
      for (int x = 0; x < 128; ++x)
        if (image[y * 128 + x] != -9.0f) {
          ++painted;
          EXPECT_TRUE(x >= lim[0] && x <= lim[1] && y >= lim[2] && y <= lim[3]) << arc << " " << x << "," << y;
        }
    EXPECT_GT(painted, 0) << arc;
    avn->avnAttach(nullptr);
  }
}

TEST_F(GroundMap, PaintersWorkInImagePixels) {
  // The image is 128 pixels wide whatever the texture's size, so limits are scaled and rounded
  // inwards. For a 256 texture, 3 and 253 become 1.5 and 126.5, and so 2 and 126. For 512, 1
  // becomes 0.25 and then 1.
  const struct {
    int texture;
    int limits[4];
    int image[4];
  } cases[] = {{256, {1, 126, 1, 126}, {1, 63, 1, 63}}, {128, {1, 126, 1, 126}, {1, 126, 1, 126}},
               {256, {3, 253, 5, 251}, {2, 126, 3, 125}}, {512, {1, 510, 1, 510}, {1, 127, 1, 127}}};
  for (const auto& c : cases) {
    char edit[200];
    std::snprintf(edit, sizeof edit,
                  "AcquisitionSymbolSpeed=100\nDisplayLimitLeft=%d\nDisplayLimitRight=%d\nDisplayLimitTop=%d\n"
                  "DisplayLimitBottom=%d",
                  c.limits[0], c.limits[1], c.limits[2], c.limits[3]);
    Load(Data({{"StartMode=SEARCH", "StartMode=GM"},
               {"RadarTextureSize=128", "RadarTextureSize=" + std::to_string(c.texture)},
               {"AcquisitionSymbolSpeed=100", edit}}));
    MakeOwner();
    Step();
    int16_t lim[4];
    probe->GetImageLimits(lim);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(c.image[i], lim[i]) << c.texture << " " << i;
    // The limits in use must still be in texture pixels after the conversion, because the other
    // drawing depends on them.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(c.limits[i], State().limits[i]) << "put back";
    avn->avnAttach(nullptr);
  }
}

// The image into its texture: green with the value as alpha, the edge transparent; the bytes
// written as a TGA read back by ImageMagick.
TEST_F(GroundMap, TheTextureTakesTheImageAsGreenWithItsAlpha) {
  LoadMap(false, 0.0f);
  MakeOwner();
  Step();
  float* image = const_cast<float*>(probe->GetGroundImage());
  // A known image: a ramp over -0.5..2 with the cases named.
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x) image[y * 128 + x] = -0.5f + 2.5f * float((x * 7 + y * 13) % 101) / 100.0f;
  // Alpha is the value times 255 with the fraction cut: 0.5 gives 127 and 0.999 gives 254. Values
  // from 1 up give 255 and negative ones 0. The last four cases lie on the four edges and are
  // transparent whatever their value.
  const struct {
    int x, y;
    float v;
    int alpha;
  } cases[] = {{10, 10, 0.5f, 127}, {11, 10, 1.7f, 255}, {12, 10, -0.3f, 0}, {13, 10, 1.0f, 255},
               {14, 10, 0.999f, 254}, {0, 10, 1.0f, 0},  {127, 5, 1.0f, 0},  {5, 0, 0.7f, 0}, {5, 127, 0.7f, 0}};
  for (const auto& c : cases) image[c.y * 128 + c.x] = c.v;
  ter.meets = nullptr;
  Draw();
  const int t = State().imageTexture;
  // Looking up a missing texture with [] would create an empty entry, and the pixel reads below
  // would then run outside it.
  ASSERT_EQ(1u, gfx.pixels.count(t));
  const std::vector<uint8_t>& px = gfx.pixels[t];
  for (const auto& c : cases) {
    const uint8_t* p = &px[(c.y * 128 + c.x) * 4];
    EXPECT_EQ(c.alpha, p[3]) << c.x << "," << c.y;
    EXPECT_EQ(c.alpha ? 255 : 0, p[1]) << c.x << "," << c.y;
    EXPECT_EQ(0, p[0]);
    EXPECT_EQ(0, p[2]);
  }
  ASSERT_EQ(1u, Of(t).size()) << "drawn over the whole display";
  EXPECT_FLOAT_EQ(1.0f, Of(t)[0].HalfWidth());

  // Uncompressed 32-bit TGA, top-left origin: the locked bytes as they stand.
  std::string tga = dir + "/map.tga";
  {
    // The inner block closes the stream, and so writes out its buffer, before the converter opens
    // the file.
    std::ofstream f(tga, std::ios::binary);
    // Type 2 is true colour without compression, 128 by 128 at 32 bits. In the last byte, 0x20
    // sets the top-left origin and 8 is the number of alpha bits. TGA keeps blue first, but red
    // and blue are both 0 here, so their order does not matter.
    const uint8_t header[18] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 128, 0, 128, 0, 32, 0x28};
    f.write(reinterpret_cast<const char*>(header), 18);
    f.write(reinterpret_cast<const char*>(px.data()), std::streamsize(px.size()));
  }
  std::string raw = dir + "/map.rgba";
  // Needs ImageMagick's convert on the path; any result other than 0 fails the test before the
  // output is read.
  ASSERT_EQ(0, std::system(("convert '" + tga + "' -depth 8 'rgba:" + raw + "'").c_str()));
  std::ifstream in(raw, std::ios::binary);
  std::vector<uint8_t> rgba((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_EQ(128u * 128u * 4u, rgba.size());
  // Differences are counted, so a wrong picture gives one failure and not up to 16384.
  int mismatches = 0;
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x) {
      const float v = image[y * 128 + x];
      const bool inner = x > 0 && y > 0 && x < 127 && y < 127 && v > 0.0f;
      const int alpha = !inner ? 0 : v >= 1.0f ? 255 : int(v * 255.0f);
      const uint8_t* p = &rgba[(y * 128 + x) * 4];
      mismatches += p[0] != 0 || p[1] != (inner ? 255 : 0) || p[2] != 0 || p[3] != alpha;
    }
  EXPECT_EQ(0, mismatches);

  gfx.lockFails = 1;
  Draw();
  EXPECT_TRUE(Of(t).empty()) << "a failed lock draws nothing";
}

}  // namespace

namespace {

// The sample aircraft's radar and TV data as the run tree has it: every symbol kind is there,
// every picture it names is drawn at build time, the TV display has its camera, filter and
// overlay.
TEST_F(RadarDisplay, TheSampleDataUsesEveryKindAndOnlyPicturesItHas) {
  const std::string folder = std::string(KESH_RUN_DIR) + "/Objects/Aircraft/Tiira";
  std::ifstream in(folder + "/TiiraAvionics.ini", std::ios::binary);
  std::string sample((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // An unreadable file yields an empty string without an error, and this check catches that as
  // well as a sample without its TV section.
  ASSERT_NE(std::string::npos, sample.find("[TVDisplayData]"));
  // The fixture's own pictures are removed, and the load list emptied, so that only the sample's
  // names are looked at.
  gfx.files.clear();
  gfx.loads.clear();
  Load(sample);
  std::set<int> kinds;
  for (int mode = 0; mode <= 5; ++mode)
    for (auto& [kind, flags] : Symbols(mode)) kinds.insert(kind);
  // Checks both ways: each kind from 0 to 29 must appear in some mode, except 20, which must
  // appear in none.
  for (int kind = 0; kind < 30; ++kind) EXPECT_EQ(kind != 20, kinds.count(kind) == 1) << kind;
  EXPECT_FALSE(gfx.loads.empty());
  // The sample names its pictures without an ending, so .tga is added to find each one in the
  // aircraft's folder.
  for (const std::string& name : gfx.loads)
    EXPECT_TRUE(std::ifstream(folder + "/" + name + ".tga").good()) << name << " is not drawn";
  EXPECT_NE(-1, avn->avnGetTVScopeTexture());
  EXPECT_NE(avn->avnGetRadarScopeTexture(), avn->avnGetTVScopeTexture());
  const TvDisplayClass& tv = *probe->GetTv();
  EXPECT_EQ(1, tv.m_Slots[0].present);
  EXPECT_EQ(1, tv.m_ApplyFilter);
  EXPECT_EQ(1, gfx.materialsRead);
  EXPECT_NEAR(20.0f, tv.m_Slots[0].data.fieldOfView, 1e-6f);
}

}  // namespace
