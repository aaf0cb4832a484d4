// The HUD through the real Sensorpack70: its data read at load, the frame pass (fade, head
// offset, clip, list by mode), the shared formatting, the tapes, ladder and roll pointer, the
// texts, the aiming cues against closed forms, and the frame's allocations counted by MEM.
#include <array>
#include <atomic>

#include "AvionicsTestWorld.h"
#include "HudProbe.h"

namespace {

// Every allocation of the avionics module, in front of the host's heap.
class CountingMemory final : public MEMInterface {
 public:
  explicit CountingMemory(MEMInterface* inner) : m_Inner(inner) {}
  void* memAlloc(size_t size, int a, int b, const char* code) override {
    if (code && std::strcmp(code, "AVN") == 0) ++avionics;
    return m_Inner->memAlloc(size, a, b, code);
  }
  void memFree(void* block) override { m_Inner->memFree(block); }
  void memReleaseModule(const char* code) override { m_Inner->memReleaseModule(code); }
  void memCompact() override { m_Inner->memCompact(); }
  void memCheckpoint(const char* label) override { m_Inner->memCheckpoint(label); }
  std::atomic<int> avionics{0};

 private:
  MEMInterface* m_Inner;
};

class HudCamera final : public NullCamera {
 public:
  float lod = 1.0f;
  float GetLodFactor() override { return lod; }
};

// The graphics engine as the HUD sees it: quads with their vertices, texts in fractions, and the
// camera viewport at every begin of a render.
class HudGfx final : public PeerGfx {
 public:
  struct Quad {
    int texture;
    ColorVertex v[4];
    float CentreX() const { return (v[0].position[0] + v[1].position[0] + v[2].position[0] + v[3].position[0]) / 4; }
    float CentreY() const { return (v[0].position[2] + v[1].position[2] + v[2].position[2] + v[3].position[2]) / 4; }
  };
  struct Text {
    std::string text;
    float x, y;
    int flags;
  };
  std::vector<Quad> hudQuads;
  std::vector<Text> hudTexts;
  std::vector<std::array<int32_t, 4>> renders;  // the viewport at each gfxBeginRender
  std::vector<ColorRGBA> textColours;
  std::map<std::string, int> ids;  // the last texture made of each name
  bool anyFile = false;            // every name loads, 64 x 64
  int endRenders = 0, fontSet = -2;

  int gfxLoadTexture(const char* name, int a, int b, int c) override {
    if (anyFile && name && !files.count(name)) files[name] = {64, 64};
    int id = PeerGfx::gfxLoadTexture(name, a, b, c);
    if (id != -1) ids[name] = id;
    return id;
  }

  int gfxAddQuads(int count, const ColorVertex* v) override {
    for (int q = 0; q < count; ++q) {
      Quad d{texture, {}};
      std::memcpy(d.v, v + 4 * q, sizeof d.v);
      hudQuads.push_back(d);
    }
    return PeerGfx::gfxAddQuads(count, v);
  }
  void gfxDrawText(const char* text, float x, float y, int, int flags) override {
    hudTexts.push_back({text, x, y, flags});
  }
  void gfxBeginRender(int) override {
    CameraParams* p = nullptr;
    if (current) current->GetParams(&p);
    if (p) renders.push_back({p->left, p->top, p->right, p->bottom});
  }
  int gfxEndRender() override { return ++endRenders; }
  void gfxSetFont(int font) override { fontSet = font; }
  void gfxSetTextColor(const ColorRGBA* c) override { textColours.push_back(*c); }
  void Clear() {
    hudQuads.clear();
    hudTexts.clear();
    renders.clear();
    textColours.clear();
    endRenders = 0;
  }
  std::vector<Quad> QuadsOf(int texture) const {
    std::vector<Quad> out;
    for (const Quad& q : hudQuads)
      if (q.texture == texture) out.push_back(q);
    return out;
  }
  const Text* FindText(const std::string& t) const {
    for (const Text& x : hudTexts)
      if (x.text == t) return &x;
    return nullptr;
  }
  std::vector<std::string> Texts() const {
    std::vector<std::string> out;
    for (const Text& t : hudTexts) out.push_back(t.text);
    return out;
  }
};

// The HUD of the tests: 800 x 600 at 90 degrees, the rectangle (240, 150) to (560, 390).
const char* kHudHead = R"(
[HUD]
HUDColor=0,1,0,0.8
ViewportTopLeft=-0.2,-0.25
ViewportBottomRight=0.2,0.15
[HUDFont]
TextFontName=Liberation Sans
TextSize=12
)";

class Hud : public AvionicsWorld {
 protected:
  Hud() { loadAvionics = false; }
  void SetUp() override {
    Start();
    if (HasFatalFailure()) return;
    core.interfaces.ifmUnregisterInterface("GFX");
    Register("GFX", static_cast<GFXInterface*>(&hud));
    core.interfaces.ifmUnregisterInterface("MEM");
    Register("MEM", static_cast<MEMInterface*>(&memory));
    hud.files = {{"box.tga", {32, 32}},   {"tape.tga", {64, 256}}, {"pointer.tga", {16, 16}},
                 {"fall.tga", {8, 64}},   {"caret.tga", {16, 16}}, {"circle.tga", {64, 64}},
                 {"scale.tga", {16, 128}}};
    for (int i = 1; i <= 40; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "Ladder%02d.tga", i);
      hud.files[name] = {128, 128};
    }
    SetCamera(800, 600, 90.0f, 0);
    core.dll.dllSetDirectory(KESH_SYSTEM_DIR);
    setenv("KESH_AVN_PROBE", "1", 1);
    ASSERT_EQ(1, core.dll.dllLoadLibrary("Sensorpack70.dll"));
    unsetenv("KESH_AVN_PROBE");
    loadAvionics = true;
    avn = coreGet<AVNInterface>(core, "AVN");
    probe = coreGet<AvionicsProbeInterface>(core, "AVP");
    hudProbe = coreGet<HudProbeInterface>(core, "HDP");
    ASSERT_NE(nullptr, avn);
    ASSERT_NE(nullptr, hudProbe);
  }
  void TearDown() override {
    if (hudProbe) coreRelease(core, "HDP", &hudProbe);
    Stop();
  }

  void SetCamera(int width, int height, float fov, int flags, float aspect = 0.0f) {
    CameraParams& p = camera.params;
    p.left = 0, p.top = 0, p.right = width, p.bottom = height;
    p.fov = fov;
    p.aspect = aspect > 0.0f ? aspect : float(width) / float(height);
    p.flags = flags;
    float slope = std::tan(fov * 0.5f * kDeg);
    p.inverseSlopeX = 1.0f / slope;
    p.inverseSlopeY = p.aspect / slope;
    hud.current = &camera;
  }
  // The HUD data with the mode lists and symbol sections given.
  void LoadHud(const std::string& sections, const std::string& head = kHudHead) {
    Load(std::string(kBaseAvionics) + head + sections);
  }
  // The player 1000 m up over flat ground, level, north at 200 m/s, attached.
  int Owner() {
    TestjetRecord r = Jet(0, 0, 1000);
    r.velocity[1] = 200.0f;
    int id = Create(r);
    avn->avnAttach(obj->objGetObject(id));
    return id;
  }
  // The jet's attitude, and the eye along its nose turned by the head angles given.
  void Attitude(int id, float pitchDeg, float headingDeg, float rollDeg = 0.0f, float headYawDeg = 0.0f) {
    // The jet's own matrix with the head's heading.
    Script(id).angles = {pitchDeg * kDeg, (headingDeg + headYawDeg) * kDeg, rollDeg * kDeg};
    jets->Orientation(id, &camera.orientation);
    Script(id).angles = {pitchDeg * kDeg, headingDeg * kDeg, rollDeg * kDeg};
  }
  HudProbeState HudState() {
    HudProbeState s{};
    hudProbe->GetState(&s);
    return s;
  }
  void Frame() {
    hud.Clear();
    avn->avnUpdateHud();
  }
  std::string Format(float v, int thousands, int zeroLSD, float factor, const char* format, int size = 64) {
    char out[64];
    std::memset(out, 'x', sizeof out);
    hudProbe->FormatValue(v, thousands, zeroLSD, factor, format, out, size);
    return out;
  }

  HudGfx hud;
  HudCamera camera;
  CountingMemory memory{&core.memory};
  HudProbeInterface* hudProbe = nullptr;
};

// ---- load ------------------------------------------------------------------------------------------

TEST_F(Hud, TheRectangleAndFactorsOfNormalTripleAndWideViews) {
  const struct {
    int width, height;
    float aspect;
    int flags;
    std::array<int32_t, 4> viewport;
    float sx, sy, k;
  } cases[] = {
      {800, 600, 0, 0, {240, 150, 560, 390}, 1.0f, 1.0f, 1.3333334f},
      // Wide: the 4:3 picture in the middle of 16:9.
      // 0.65f x 720 is a little under 468: truncated.
      {1280, 720, 0, CAMERA_KEEP_4_3_VERTICAL, {448, 180, 832, 467}, 0.75f, 1.0f, 1.7777778f},
      // Triple: the middle screen of three, with the rounded third.
      {2400, 600, 1.3333334f, CAMERA_TRIPLE_WIDTH, {1039, 150, 1359, 390}, 0.33333334f, 1.0f, 4.0f},
  };
  for (const auto& c : cases) {
    SetCamera(c.width, c.height, 90.0f, c.flags, c.aspect);
    avn->avnUnload();
    LoadHud("");
    HudProbeState s = HudState();
    EXPECT_EQ(c.viewport, (std::array<int32_t, 4>{s.viewport[0], s.viewport[1], s.viewport[2], s.viewport[3]}))
        << c.width << "x" << c.height;
    EXPECT_FLOAT_EQ(c.sx, s.sx);
    EXPECT_FLOAT_EQ(c.sy, s.sy);
    EXPECT_NEAR(c.k, s.k, 1e-5f);
    EXPECT_EQ(float(c.width), s.screenWidth);
  }
  EXPECT_EQ(7, HudState().font);
  ASSERT_FALSE(hud.fontFlags.empty());
  EXPECT_EQ(0x20000000u, hud.fontFlags.back() & 0x20000000u);
  EXPECT_EQ(0.8f, HudState().baseColour.alpha);
}

TEST_F(Hud, ListsCountToTheFirstGapAndSkipWhatMakesNoSymbol) {
  LoadHud(R"(
[HUDModeNav]
Symbol[01]=Cross
Symbol[02]=Cross
Symbol[03]=Words
Symbol[04]=Words
Symbol[06]=Cross
[HUDModeAA]
Symbol[01]=Cue
Symbol[02]=Steer
Symbol[03]=Nothing
Symbol[04]=Untyped
Symbol[05]=Missing
Symbol[06]=Words
[Cross]
SymbolType=boresight_cross
ImageFilename=box.tga
[Words]
SymbolType=TEXT
Text=NAV
[Cue]
SymbolType=STEERING_CUE
[Steer]
SymbolType=STEERPOINT_SYMBOL
[Nothing]
SymbolType=NO_SUCH_TYPE
[Untyped]
Text=x
)");
  HudProbeState s = HudState();
  EXPECT_EQ(4, s.counts[0]) << "counting stops at the missing Symbol[05]";
  EXPECT_EQ(1, s.counts[1]);
  EXPECT_EQ(0, s.counts[2]);
}

TEST_F(Hud, SymbolsThatWouldDivideByZeroAreRefusedWithAMessage) {
  const struct {
    const char* section;
  } cases[] = {
      {"[Bad]\nSymbolType=HEADING_SCALE\nScale=0\nScaleTextInterval=10\n"},
      {"[Bad]\nSymbolType=AIRSPEED_SCALE\nScale=100\nScaleTextInterval=-5\n"},
      {"[Bad]\nSymbolType=ALTITUDE_SCALE\nScale=-1\n"},
      {"[Bad]\nSymbolType=ATTITUDE_BARS\nStepInterval=0\nImageFilename=Ladder%02d.tga\n"},
      {"[Bad]\nSymbolType=RADAR_RANGE_SCALE\nMinValue=5000\nMaxValue=5000\n"},
  };
  for (const auto& c : cases) {
    avn->avnUnload();
    capture.Clear();
    LoadHud(std::string("[HUDModeNav]\nSymbol[01]=Bad\n") + c.section);
    EXPECT_EQ(0, HudState().counts[0]) << c.section;
    bool named = false;
    for (const std::string& l : capture.lines) named |= l.find("[Bad]") != std::string::npos;
    EXPECT_TRUE(named) << c.section;
  }
}

TEST_F(Hud, FormatsFromTheDataTakeOnlyTheirConversion) {
  const struct {
    const char* key;
    const char* format;
    bool kept;
  } cases[] = {
      {"TextFormat", "%.1f kt", true}, {"TextFormat", "%5.0E", true},  {"TextFormat", "%s", false},
      {"TextFormat", "%f %f", false},  {"TextFormat", "%n", false},    {"TextFormat", "%d", false},
      {"TextFormat", "100%%", false},  {"TextFormat", "%%%g", true},
  };
  int me = Owner();
  Script(me).velocity = {0, 123.4f, 0};
  for (const auto& c : cases) {
    avn->avnUnload();
    capture.Clear();
    LoadHud(std::string("[HUDModeNav]\nSymbol[01]=Speed\n[Speed]\nSymbolType=AIRSPEED_TEXT\n") + c.key + "=" +
            c.format + "\n");
    avn->avnAttach(obj->objGetObject(me));
    Attitude(me, 0, 0);
    Frame();
    ASSERT_EQ(1u, hud.hudTexts.size()) << c.format;
    char expected[64];
    std::snprintf(expected, sizeof expected, c.kept ? c.format : "%.0f", 123.4);
    EXPECT_EQ(expected, hud.hudTexts[0].text) << c.format;
    bool named = false;
    for (const std::string& l : capture.lines) named |= l.find("[Speed] TextFormat") != std::string::npos;
    EXPECT_EQ(!c.kept, named) << c.format;
  }
  // The ladder's pattern and the waypoint number take one integer.
  avn->avnUnload();
  hud.loads.clear();
  LoadHud(R"(
[HUDModeNav]
Symbol[01]=Ladder
Symbol[02]=Waypoint
[Ladder]
SymbolType=ATTITUDE_BARS
ImageFilename=Ladder%s.tga
StepInterval=5
StepHeight=0.25
[Waypoint]
SymbolType=WAYPOINT_ID_TEXT
TextFormat=WP %.1f
)");
  EXPECT_EQ(0, std::count_if(hud.loads.begin(), hud.loads.end(), [](const std::string& n) { return n.find("Ladder") == 0; }))
      << "no ladder from a pattern without its integer";
  avn->avnAttach(obj->objGetObject(me));
  Script(me).waypointCount = 2;
  Script(me).currentWaypoint = 0;
  Frame();
  EXPECT_EQ(std::vector<std::string>{"1"}, hud.Texts()) << "the first waypoint shows 1, in the default format";
}

TEST_F(Hud, SharedFormatting) {
  const struct {
    float value;
    int thousands, zeroLSD;
    float factor;
    const char* format;
    const char* shown;
  } cases[] = {
      {12345.6f, 1, 0, 1, nullptr, "12,345"},
      {12345.6f, 1, 1, 1, nullptr, "12,340"},
      {1000.4f, 1, 0, 1, nullptr, "1,000"},
      {1000.0f, 1, 0, 1, nullptr, "1000"},
      {999.6f, 1, 0, 1, nullptr, "1000"},
      {-5000.0f, 1, 0, 1, "%.1f", "-5000"},
      {3.0e9f, 1, 0, 1, nullptr, "2147483,647"},
      {1.0e38f, 1, 1, 1, nullptr, "2147483,640"},
      {304.8f, 0, 0, 0.3048f, nullptr, "1000"},
      {250.0f, 0, 0, 0.0f, "%.1f", "250.0"},
      {250.0f, 1, 0, -2.0f, nullptr, "250"},
      {12.5f, 0, 0, 1, "", "12"},
      {0.25f, 0, 0, 1, "G %.2f", "G 0.25"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.shown, Format(c.value, c.thousands, c.zeroLSD, c.factor, c.format)) << c.value;
  EXPECT_EQ("12,", Format(12345.0f, 1, 0, 1, nullptr, 4)) << "cut to its buffer";
  EXPECT_EQ("123", Format(123456.0f, 0, 0, 1, "%.3f", 4));
}

// ---- the frame pass ----------------------------------------------------------------------------

const char* kShowAnyWeapon = R"(
[HUDModeNav]
Symbol[01]=Any
Symbol[02]=Cross
[HUDModeAA]
Symbol[01]=Cross
Symbol[02]=Cross
[HUDModeAG]
Symbol[01]=Cross
Symbol[02]=Cross
Symbol[03]=Cross
[Any]
SymbolType=CCIP
ShowAnyWeapon=TRUE
[Cross]
SymbolType=BORESIGHT_CROSS
ImageFilename=box.tga
ImageSize=0.04
)";

TEST_F(Hud, FadesWithTheHeadAndClearsTheCueBeyond) {
  LoadHud(kShowAnyWeapon);
  int me = Owner();
  const struct {
    float yaw;
    bool drawn;
    float alpha;
  } cases[] = {{0, true, 0.8f}, {30, true, 0.8f * (std::cos(30 * kDeg) - 0.8f) * 5}, {40, false, 0}, {-40, false, 0}};
  for (const auto& c : cases) {
    Attitude(me, 0, 30, 0, 0);
    Frame();
    ASSERT_EQ(1, avn->avnIsCcipValid());
    Attitude(me, 0, 30, 0, c.yaw);
    // A narrow fov would push the rectangle off the screen at 30 degrees: this one keeps it.
    Frame();
    HudProbeState s = HudState();
    EXPECT_EQ(c.drawn ? 1 : -1, s.lastPass) << c.yaw;
    EXPECT_EQ(c.drawn ? 1 : 0, avn->avnIsCcipValid()) << c.yaw;
    VectorClass kept{9, 9, 9};
    EXPECT_EQ(c.drawn ? 1 : 0, avn->avnGetCcipImpactPoint(&kept)) << c.yaw;
    if (!c.drawn) {
      EXPECT_EQ(9.0f, kept.x);
      EXPECT_TRUE(hud.hudQuads.empty());
      continue;
    }
    EXPECT_NEAR(c.alpha, s.colour.alpha, 1e-5f) << c.yaw;
    ASSERT_EQ(1u, hud.textColours.size());
    EXPECT_NEAR(c.alpha, hud.textColours[0].alpha, 1e-5f);
    ASSERT_EQ(1u, hud.hudQuads.size());
    EXPECT_NEAR(c.alpha, hud.hudQuads[0].v[0].colour[3], 1e-5f);
    EXPECT_EQ(7, hud.fontSet);
  }
}

TEST_F(Hud, DrawsClippedToItsRectangleAndPutsTheViewportBack) {
  LoadHud(kShowAnyWeapon);
  int me = Owner();
  Attitude(me, 0, 0);
  Frame();
  ASSERT_EQ(2u, hud.renders.size());
  EXPECT_EQ((std::array<int32_t, 4>{240, 150, 560, 390}), hud.renders[0]);
  EXPECT_EQ((std::array<int32_t, 4>{0, 0, 800, 600}), hud.renders[1]);
  EXPECT_EQ(2, hud.endRenders);
  EXPECT_EQ(0, camera.params.left);
  EXPECT_EQ(800, camera.params.right);
  // The boresight cross at the boresight: the screen's middle pixel.
  ASSERT_EQ(1u, hud.hudQuads.size());
  EXPECT_NEAR(400.5f, hud.hudQuads[0].CentreX(), 1e-3f);
  EXPECT_NEAR(300.5f, hud.hudQuads[0].CentreY(), 1e-3f);
  EXPECT_NEAR(32.0f, hud.hudQuads[0].v[1].position[0] - hud.hudQuads[0].v[0].position[0], 1e-3f);
  EXPECT_NEAR(32.0f, hud.hudQuads[0].v[2].position[2] - hud.hudQuads[0].v[0].position[2], 1e-3f) << "0.04 x 4/3 x 600";
  EXPECT_EQ(1.0f, hud.hudQuads[0].v[0].position[1]) << "depth 1";

  // Zoomed in by 2: the rectangle and the sizes grow about the screen's middle.
  camera.lod = 2.0f;
  Frame();
  ASSERT_EQ(2u, hud.renders.size());
  EXPECT_EQ((std::array<int32_t, 4>{80, 0, 720, 480}), hud.renders[0]);
  EXPECT_NEAR(64.0f, hud.hudQuads[0].v[1].position[0] - hud.hudQuads[0].v[0].position[0], 1e-3f);
}

TEST_F(Hud, AHeadTurnThatTakesTheRectangleOffTheViewportOnlyUpdates) {
  LoadHud(R"(
[HUDModeNav]
Symbol[01]=Sight
[Sight]
SymbolType=LCOS
FallLineImage=fall.tga
ImageSize=0.02
)");
  SetCamera(800, 600, 30.0f, 0);
  int me = Owner();
  Script(me).weaponClass = 1;
  // 30 degrees left at a 30-degree view: the HUD is 860 pixels right, off the screen.
  Attitude(me, 0, 0, 0, -30);
  Frame();
  HudProbeState s = HudState();
  EXPECT_EQ(0, s.lastPass);
  EXPECT_TRUE(hud.hudQuads.empty());
  EXPECT_TRUE(hud.renders.empty());
  EXPECT_EQ(1, avn->avnIsCcipValid()) << "the sight still computes";
  EXPECT_GT(s.boresightPixel[0], 800.0f);
  // 5 degrees: on screen, moved right by tan 5 degrees of the focal length.
  Attitude(me, 0, 0, 0, -5);
  Frame();
  s = HudState();
  EXPECT_EQ(1, s.lastPass);
  float focal = 801 * 0.5f / std::tan(15 * kDeg);
  EXPECT_NEAR(400.5f + std::tan(5 * kDeg) * focal, s.boresightPixel[0], 0.01f);
  EXPECT_EQ(int32_t(std::tan(5 * kDeg) * focal) + 240, s.drawnViewport[0]);
}

TEST_F(Hud, TheModeValuePicksTheList) {
  LoadHud(kShowAnyWeapon);
  int me = Owner();
  Attitude(me, 0, 0);
  const struct {
    int mode, list;
    size_t quads;
  } cases[] = {{0, 0, 1}, {1, 1, 2}, {2, 2, 3}, {3, 0, 1}, {-1, 0, 1}};
  for (const auto& c : cases) {
    Script(me).hudMode = c.mode;
    Frame();
    EXPECT_EQ(c.list, HudState().lastList) << c.mode;
    EXPECT_EQ(c.quads, hud.hudQuads.size()) << c.mode;
  }
}

TEST_F(Hud, AFrameAllocatesNothing) {
  std::ifstream in(std::string(KESH_RUN_DIR) + "/Objects/Aircraft/Tiira/TiiraAvionics.ini", std::ios::binary);
  std::string sample((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_NE(std::string::npos, sample.find("[HUDModeAG]"));
  hud.anyFile = true;
  Load(sample);
  int me = Owner();
  Attitude(me, 5, 30);
  Script(me).weaponClass = 4;
  Script(me).hasStore = 1;
  Script(me).store.mass = 250;
  Script(me).hasGunsight = 1;
  Script(me).gunsight.maxLeadRange = 800;
  Script(me).hasGun = 1;
  Script(me).gun.muzzleSpeed = 900;
  Script(me).waypointCount = 1;
  for (int mode : {0, 1, 2}) {
    Script(me).hudMode = mode;
    Frame();  // the first frame asks the gunsight once
    int before = memory.avionics;
    for (int i = 0; i < 20; ++i) Frame();
    EXPECT_EQ(before, int(memory.avionics)) << mode;
    EXPECT_FALSE(hud.hudTexts.empty()) << mode;
  }
}

// ---- tapes, ladder and roll pointer -------------------------------------------------------------------

TEST_F(Hud, TapeLabelsWrapStayPositiveAndHideInTheBox) {
  LoadHud(R"(
[HUDModeNav]
Symbol[01]=Heading
Symbol[02]=Speed
[Heading]
SymbolType=HEADING_SCALE
ImagePosition=0,-0.2
ScaleImageSize=0.3
Scale=60
ScaleTextInterval=10
ScaleTextPosition=0,-0.18
TextFormat=%03.0f
TextPosition=0,-0.22
[Speed]
SymbolType=AIRSPEED_SCALE
ScaleImageFilename=tape.tga
ScaleImageSize=0.2
ImagePosition=-0.15,0
Scale=200
MinValue=0
MaxValue=1000
ScaleTextInterval=50
ScaleTextPosition=-0.15,0
BoxObscureSize=0.05
TextFormat=%.0f
TextPosition=-0.15,0
)");
  int me = Owner();
  Attitude(me, 0, 10);
  Script(me).velocity = {0, 50, 0};
  Frame();
  std::vector<std::string> t = hud.Texts();
  std::vector<std::string> heading(t.begin() + 1, t.begin() + 8);
  EXPECT_EQ(t[0], "010");
  EXPECT_EQ((std::vector<std::string>{"340", "350", "0", "10", "20", "30", "40"}), heading);
  // 0.3 of the width spans 60 degrees: 0.005 per degree from the boresight (the middle pixel).
  const float bx = 400.5f / 800, by = 300.5f / 600;
  EXPECT_NEAR(bx - 30 * 0.005f, hud.hudTexts[1].x, 1e-5f);
  EXPECT_NEAR(bx + 30 * 0.005f, hud.hudTexts[7].x, 1e-5f);
  EXPECT_NEAR(by - 0.18f, hud.hudTexts[1].y, 1e-5f);
  // Airspeed 50 on a 200 span: labels 0, 100 and 150 (50 is inside the box's band), none below 0.
  std::vector<std::string> speed(t.begin() + 9, t.end());
  EXPECT_EQ("50", t[8]);
  EXPECT_EQ((std::vector<std::string>{"0", "100", "150"}), speed);
  // One value unit is 0.2 x 4/3 x 600 / 60 pixels, 1/225 of the height: a band of 0.168889
  // reaches 19 units each way. Inside it the labels hide, outside they show.
  avn->avnUnload();
  LoadHud(R"(
[HUDModeNav]
Symbol[01]=Speed
[Speed]
SymbolType=AIRSPEED_SCALE
ScaleImageSize=0.2
Scale=60
MinValue=0
MaxValue=1000
ScaleTextInterval=1
BoxObscureSize=0.168889
TextFormat=%.0f
)");
  avn->avnAttach(obj->objGetObject(me));
  Script(me).velocity = {0, 300, 0};
  Frame();
  t = hud.Texts();
  auto shown = [&](const char* label) { return std::count(t.begin(), t.end(), label); };
  EXPECT_EQ(0, shown("282"));
  EXPECT_EQ(0, shown("318"));
  EXPECT_EQ(1, shown("280"));
  EXPECT_EQ(1, shown("320"));
  EXPECT_EQ(1, shown("270"));
  EXPECT_EQ(0, shown("269"));
  // Beyond the maximum the tape shows and scrolls as for the maximum.
  Script(me).velocity = {0, 1200, 0};
  Frame();
  EXPECT_TRUE(hud.FindText("1000") != nullptr);
  // A span of 1000 at an interval of 1 draws 64 labels, not 1001.
  avn->avnUnload();
  LoadHud("[HUDModeNav]\nSymbol[01]=Speed\n[Speed]\nSymbolType=AIRSPEED_SCALE\nScaleImageSize=0.2\nScale=1000\n"
          "MaxValue=5000\nScaleTextInterval=1\n");
  avn->avnAttach(obj->objGetObject(me));
  Frame();
  EXPECT_EQ(64u, hud.hudTexts.size());
}

TEST_F(Hud, TheLadderHas37RungsInTenTexturesAndLiesOnTheProjectedPitch) {
  LoadHud(R"(
[HUDModeNav]
Symbol[01]=Ladder
[Ladder]
SymbolType=ATTITUDE_BARS
ImageFilename=Ladder%02d.tga
ImageSize=0.2
StepInterval=5
StepHeight=0.25
)");
  std::vector<std::string> expected;
  for (int i = 1; i <= 10; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "Ladder%02d.tga", i);
    expected.push_back(name);
  }
  std::vector<std::string> ladder;
  for (const std::string& n : hud.loads)
    if (n.find("Ladder") == 0) ladder.push_back(n);
  EXPECT_EQ(expected, ladder);
  int me = Owner();
  Attitude(me, 3, 0);
  Frame();
  // At 3 degrees up the -90 rung lies 93 degrees below the nose: -85 .. +90 are drawn.
  ASSERT_EQ(36u, hud.hudQuads.size());
  // Four rungs a texture from its bottom up: -90 .. -75 in the first, 0 the third of the fifth.
  EXPECT_EQ(hud.ids["Ladder01.tga"], hud.hudQuads[0].texture);
  EXPECT_EQ(hud.ids["Ladder10.tga"], hud.hudQuads[35].texture);
  const HudGfx::Quad& level = hud.hudQuads[17];
  EXPECT_EQ(hud.ids["Ladder05.tga"], level.texture);
  EXPECT_NEAR(0.25f, level.v[0].uv[1], 1e-6f);
  EXPECT_NEAR(0.5f, level.v[2].uv[1], 1e-6f);
  // On the projected pitch: the focal length is half the height times the vertical slope's inverse.
  float focal = 0.5f * 600 * 1.3333334f;
  EXPECT_NEAR(300.5f + std::tan(3 * kDeg) * focal, level.CentreY(), 0.01f);
  EXPECT_NEAR(300.5f - std::tan(2 * kDeg) * focal, hud.hudQuads[18].CentreY(), 0.01f);
  EXPECT_NEAR(300.5f + std::tan(8 * kDeg) * focal, hud.hudQuads[16].CentreY(), 0.01f);
  EXPECT_NEAR(400.5f, level.CentreX(), 0.01f);
  EXPECT_NEAR(0.2f * 800, level.v[1].position[0] - level.v[0].position[0], 0.01f);
  EXPECT_NEAR(0.2f * 800 * 0.25f, level.v[2].position[2] - level.v[0].position[2], 0.01f);
}

TEST_F(Hud, TheRollPointerTurnsAgainstTheBank) {
  LoadHud(R"(
[HUDModeNav]
Symbol[01]=Roll
[Roll]
SymbolType=ROLL_INDICATOR
ScaleImageFilename=pointer.tga
ScaleImageSize=0.02
MinValue=-60
MaxValue=60
RefCirclePosition=0,0
RefCircleRadius=0.1
)");
  int me = Owner();
  const struct {
    float roll, shown;
  } cases[] = {{0, 0}, {30, 30}, {-45, -45}, {90, 60}, {-170, -60}};
  for (const auto& c : cases) {
    Attitude(me, 0, 0, c.roll);
    Frame();
    ASSERT_EQ(1u, hud.hudQuads.size()) << c.roll;
    const HudGfx::Quad& q = hud.hudQuads[0];
    float a = c.shown * kDeg;
    float r = 0.02f * 1.3333334f * 600 / 800 + 0.1f;
    // The circle's centre is the load's boresight: (0.5 x 800, 0.5 x 600).
    EXPECT_NEAR(400.0f + std::sin(a) * 800 * r, q.CentreX(), 0.01f) << c.roll;
    EXPECT_NEAR(300.0f + std::cos(a) * 600 * r, q.CentreY(), 0.01f) << c.roll;
    // The top edge turned by -a.
    float ex = q.v[1].position[0] - q.v[0].position[0], ey = q.v[1].position[2] - q.v[0].position[2];
    EXPECT_NEAR(-a, std::atan2(ey, ex), 1e-4f) << c.roll;
  }
}

// ---- texts ------------------------------------------------------------------------------------------

TEST_F(Hud, MaxGIsTheLargestShownAndWeaponTextsFallBack) {
  LoadHud(R"(
[HUDModeNav]
Symbol[01]=Max
Symbol[02]=Now
Symbol[03]=Weapon
Symbol[04]=Arm
[HUDModeAA]
Symbol[01]=Max
[Max]
SymbolType=MAX_G_TEXT
TextFormat=MAX %.1f
[Now]
SymbolType=CURRENT_G_TEXT
TextFormat=%.1f
[Weapon]
SymbolType=SELECTED_WEAPON_TEXT
Text=WPN
GunText=GUN
EOText=TV
LaserText=LSR
[Arm]
SymbolType=MASTER_ARM_TEXT
Text=ARM
)");
  int me = Owner();
  Attitude(me, 0, 0);
  const struct {
    int mode;
    float g;
    const char* max;
  } frames[] = {{0, -2.0f, "MAX 0.0"}, {0, 3.5f, "MAX 0.0"}, {0, 1.0f, "MAX 3.5"}, {1, 7.0f, "MAX 3.5"},
                {0, 2.0f, "MAX 3.5"}};
  for (const auto& f : frames) {
    Script(me).hudMode = f.mode;
    Script(me).loadFactor = f.g;
    Frame();
    ASSERT_FALSE(hud.hudTexts.empty());
    EXPECT_EQ(f.max, hud.hudTexts[0].text) << f.g;
  }
  Script(me).hudMode = 0;
  const struct {
    int weaponClass, guidance, arm;
    std::vector<std::string> texts;
  } weapons[] = {{1, -1, 1, {"GUN", "ARM"}}, {5, 5, 0, {"TV"}}, {5, 4, 0, {"LSR"}}, {5, 10, 0, {"WPN"}},
                 {2, 10, 0, {"WPN"}},        {99, 0, 0, {"WPN"}}};
  for (const auto& w : weapons) {
    Script(me).weaponClass = w.weaponClass;
    Script(me).guidanceKind = w.guidance;
    Script(me).masterArm = w.arm;
    Frame();
    std::vector<std::string> t = hud.Texts();
    EXPECT_EQ(w.texts, std::vector<std::string>(t.begin() + 2, t.end())) << w.weaponClass << " " << w.guidance;
  }
}

// ---- with a radar lock -----------------------------------------------------------------------------------

class HudLock : public Hud {
 protected:
  // The owner level at 3000 m, north; a target 4000 m ahead locked in air combat mode.
  void Lock(const std::string& sections) {
    Load(Data({{"StartMode=SEARCH", "StartMode=ACM"}}) + kHudHead + sections);
    me = MakeOwner();
    Script(me).velocity = {0, 200, 0};
    target = Create(Jet(0, 4000, 3000));
    // In formation while the radar locks on and measures: the range stays 4000 m.
    Script(target).velocity = {0, 200, 0};
    for (int i = 0; i < 200 && avn->avnGetLockedTargetID() != target; ++i) Step();
    Step(0.05f, 3);
    ASSERT_EQ(target, avn->avnGetLockedTargetID());
    ASSERT_EQ(3, avn->avnGetRadarMode());
    Attitude(me, 0, 0);
  }
  int me = -1, target = -1;
};

TEST_F(HudLock, AspectTextsAndTheAseCaret) {
  Lock(R"(
[HUDModeNav]
Symbol[01]=Aspect
Symbol[02]=Ase
[Aspect]
SymbolType=RADAR_TARGET_ASPECT_TEXT
LeftText=L
RightText=R
HeadText=HOT
[Ase]
SymbolType=ASE_HEAT
ImageFilename=circle.tga
ImageSize=0.1
AspectCaretImage=caret.tga
)");
  Script(me).guidanceKind = 10;
  // The target's heading: 0 flies away (tail on), 180 toward us, 90 shows us its right side.
  const struct {
    float heading;
    const char* text;
    float caret;
  } cases[] = {{0, "0L", 0}, {180, "HOT", kPi}, {90, "90R", kPi / 2}, {270, "90L", -kPi / 2}, {45, "45R", kPi / 4}};
  for (const auto& c : cases) {
    Script(target).angles = {0, c.heading * kDeg, 0};
    Frame();
    ASSERT_EQ(1u, hud.hudTexts.size()) << c.heading;
    EXPECT_EQ(c.text, hud.hudTexts[0].text) << c.heading;
    ASSERT_EQ(2u, hud.hudQuads.size());
    const HudGfx::Quad& q = hud.hudQuads[1];
    float ex = q.v[1].position[0] - q.v[0].position[0], ey = q.v[1].position[2] - q.v[0].position[2];
    float angle = std::atan2(ey, ex);
    float diff = std::remainder(angle - c.caret, 2 * kPi);
    EXPECT_NEAR(0.0f, diff, 1e-3f) << c.heading;
  }
}

TEST_F(HudLock, TheRangeCaretRunsAlongNinetyPercentOfTheScale) {
  std::string sections = "[HUDModeNav]\n";
  const struct {
    const char* caret;
    float min, max, f;  // f: where the range lies on the scale, -0.5 bottom .. 0.5 top; 9 off it
  } cases[] = {{"box.tga", 0, 8000, 0.0f},
               {"pointer.tga", 0, 4000.1f, 0.5f},
               {"circle.tga", 3999.9f, 9000, -0.5f},
               {"caret.tga", 0, 3999, 9}};
  for (int i = 0; i < 4; ++i) sections += "Symbol[0" + std::to_string(i + 1) + "]=Range" + std::to_string(i) + "\n";
  for (int i = 0; i < 4; ++i) {
    char text[512];
    std::snprintf(text, sizeof text,
                  "[Range%d]\nSymbolType=RADAR_RANGE_SCALE\nImageFilename=%s\nImageSize=0.02\n"
                  "ImagePosition=0.2,0\nScaleImageSize=0.2\nMinValue=%g\nMaxValue=%g\n",
                  i, cases[i].caret, cases[i].min, cases[i].max);
    sections += text;
  }
  Lock(sections);
  Frame();
  ASSERT_NEAR(4000.0f, avn->avnGetTargetRange(), 0.01f);
  float scaleHeight = 0.2f * 1.3333334f * 600;
  for (const auto& c : cases) {
    std::vector<HudGfx::Quad> q = hud.QuadsOf(hud.ids[c.caret]);
    if (c.f > 1.0f) {
      EXPECT_TRUE(q.empty()) << "beyond the maximum";
      continue;
    }
    ASSERT_EQ(1u, q.size()) << c.caret;
    EXPECT_NEAR(400.5f + 0.2f * 800, q[0].CentreX(), 0.01f);
    EXPECT_NEAR(300.5f - c.f * scaleHeight * 0.9f, q[0].CentreY(), 0.05f) << c.caret;
  }
}

// The lead-computing sight against its closed form: the range, its gravity drop, the turn lag
// and, on the easy setting, the target's motion.
const char* kSight = R"(
[HUDModeNav]
Symbol[01]=Sight
[Sight]
SymbolType=LCOS
FallLineImage=fall.tga
ImageSize=0.02
ImagePosition=0,-0.1
)";

void expectSight(HudProbeInterface* probe, VectorClass p, const char* what) {
  p.Normalize();
  HudProbeState s{};
  probe->GetState(&s);
  EXPECT_NEAR(p.x, s.impactDirection.x, 2e-6f) << what;
  EXPECT_NEAR(p.y, s.impactDirection.y, 2e-6f) << what;
  EXPECT_NEAR(p.z, s.impactDirection.z, 2e-6f) << what;
  EXPECT_EQ(1, s.solutionActive) << what;
  EXPECT_EQ(0, s.impactValid) << "the sight is no impact point: " << what;
}

VectorClass sightPoint(float range) {
  float t = range * 0.001f;
  return {0, range, -0.5f * 9.81f * t * t};
}

TEST_F(Hud, TheSightDropsByItsDefaultRangeAndLagsTheTurn) {
  LoadHud(kSight);
  int me = Owner();
  Attitude(me, 0, 0);
  Script(me).hasGunsight = 1;
  Script(me).gunsight.minLeadRange = 200;
  Script(me).gunsight.maxLeadRange = 800;
  Script(me).gunsight.defaultLeadRange = 300;
  Frame();
  EXPECT_EQ(0, HudState().solutionActive) << "no gun selected";
  Script(me).weaponClass = 1;
  Frame();
  expectSight(hudProbe, sightPoint(300), "no lock: the default range");
  // 10 right, 20 along the nose (dropped) and 30 up, at 200 m/s.
  Script(me).bodyAcceleration = {10, 20, 30};
  Frame();
  expectSight(hudProbe, sightPoint(300) - VectorClass{10, 0, 30} * (0.3f * 0.99f * 300 / 200.0f), "lagging the turn");
  // Banked 90 degrees right the body's up is the world's east.
  Attitude(me, 0, 0, 90);
  Frame();
  expectSight(hudProbe, sightPoint(300) - VectorClass{30, 0, -10} * (0.3f * 0.99f * 300 / 200.0f), "banked");
  // The fall line: the pipper above the aim point, two bands.
  EXPECT_EQ(2u, hud.hudQuads.size());
}

TEST_F(HudLock, TheSightTakesTheLockedRangeWithinItsLimitsAndLeads) {
  Lock(kSight);
  Script(me).weaponClass = 1;
  Script(me).hasGunsight = 1;
  Script(me).gunsight.minLeadRange = 200;
  Script(me).gunsight.maxLeadRange = 800;
  Script(me).gunsight.defaultLeadRange = 300;
  Script(target).velocity = {0, 150, 0};
  Frame();
  // Locked at 4000 m: 800 m; the easy setting (no options file) leads the target by half a
  // second of the relative velocity (150 - 200 m/s along the nose).
  ASSERT_NEAR(4000.0f, avn->avnGetTargetRange(), 0.5f);
  float closure = avn->avnGetClosureRate();
  float tc = 0.5f;
  if (-tc * closure > 400.0f) tc = tc * 400.0f / (-tc * closure);
  expectSight(hudProbe, sightPoint(800) - VectorClass{0, -50, 0} * tc, "locked beyond the largest range");
}

// ---- impact points ------------------------------------------------------------------------------------

const char* kCcip = R"(
[HUDModeAG]
Symbol[01]=Impact
[Impact]
SymbolType=CCIP
FallLineImage=fall.tga
ImageSize=0.01
ImagePosition=0,0.05
)";

TEST_F(Hud, AZeroDragBombFallsAsInAVacuum) {
  LoadHud(kCcip);
  EXPECT_EQ(1, avn->avnHasCcipSymbol());
  int me = Owner();
  Script(me).hudMode = 2;
  Script(me).weaponClass = 4;
  Script(me).hasStore = 1;
  Script(me).store.mass = 250;
  Script(me).store.referenceArea = 0.1f;
  const struct {
    float height, vx, vy, vz;
  } cases[] = {{300, 0, 200, 0}, {1000, 0, 200, 0}, {2000, 100, 150, -20}, {500, 0, 250, 30}};
  for (const auto& c : cases) {
    Script(me).heightAboveGround = c.height;
    Script(me).velocity = {c.vx, c.vy, c.vz};
    Attitude(me, 0, 0);
    Frame();
    ASSERT_EQ(1, avn->avnIsCcipValid());
    VectorClass d{0, 0, 0};
    ASSERT_EQ(1, avn->avnGetCcipImpactPoint(&d));
    double g = 9.81, t = (c.vz + std::sqrt(double(c.vz) * c.vz + 2 * g * c.height)) / g;
    VectorClass vacuum{float(c.vx * t), float(c.vy * t), -c.height};
    float range = std::hypot(vacuum.x, vacuum.y);
    vacuum.Normalize();
    // The ballistics keep the range within 2 percent: so the angle within 2 percent of its sine.
    float depression = std::atan2(-vacuum.z, std::hypot(vacuum.x, vacuum.y));
    float shown = std::atan2(-d.z, std::hypot(d.x, d.y));
    EXPECT_NEAR(depression, shown, 0.02f * range * c.height / (range * range + c.height * c.height)) << c.height;
    EXPECT_NEAR(std::atan2(c.vx, c.vy), std::atan2(d.x, d.y), 1e-3f);
    EXPECT_NEAR(1.0f, d.Length(), 1e-5f);
  }
  // A guided store has no cue; a release at or below the ground none either.
  Script(me).guidanceKind = 4;
  Frame();
  EXPECT_EQ(0, avn->avnIsCcipValid());
  Script(me).guidanceKind = -1;
  Script(me).heightAboveGround = 0;
  Frame();
  VectorClass kept{7, 7, 7};
  EXPECT_EQ(0, avn->avnGetCcipImpactPoint(&kept));
  EXPECT_EQ(7.0f, kept.x);
}

TEST_F(Hud, TheFallLineRunsUpToThePipperAndHidesBelowIt) {
  LoadHud(kCcip);
  int me = Owner();
  Script(me).hudMode = 2;
  Script(me).weaponClass = 4;
  Script(me).hasStore = 1;
  Script(me).store.mass = 250;
  Script(me).heightAboveGround = 1000;
  Attitude(me, 0, 0);
  Frame();
  // The pipper 0.05 x 600 below the boresight; the impact far lower: two bands, the impact
  // point where they meet.
  ASSERT_EQ(2u, hud.hudQuads.size());
  const HudGfx::Quad& up = hud.hudQuads[0];
  EXPECT_NEAR(300.5f + 0.05f * 600, (up.v[2].position[2] + up.v[3].position[2]) / 2, 0.01f);
  EXPECT_EQ(0.5f, up.v[0].uv[1]);
  EXPECT_EQ(0.0f, up.v[2].uv[1]);
  VectorClass d;
  avn->avnGetCcipImpactPoint(&d);
  float impactY = 300.5f - d.z / d.y * 1.3333334f * 0.5f * 600;
  EXPECT_NEAR(impactY, (up.v[0].position[2] + up.v[1].position[2]) / 2, 0.01f);
  EXPECT_GT(impactY, 330.5f);
  // Low over the ground the impact is above the pipper: no line, the cue stays.
  Script(me).heightAboveGround = 20;
  Frame();
  EXPECT_TRUE(hud.hudQuads.empty());
  EXPECT_EQ(1, avn->avnIsCcipValid());
}

const char* kGunCcip = R"(
[HUDModeAA]
Symbol[01]=Impact
[Impact]
SymbolType=CCIP
)";

TEST_F(Hud, TheGunImpactIntegratesAtLeastFiveHundredMetresAndNeedsAWayDown) {
  LoadHud(kGunCcip);
  int me = Owner();
  Script(me).hudMode = 1;
  Script(me).weaponClass = 1;
  Script(me).hasGunsight = 1;
  Script(me).gunsight.maxLeadRange = 300;
  Script(me).hasGun = 1;
  Script(me).gun.muzzleSpeed = 800;
  Script(me).heightAboveGround = 1000;
  Script(me).velocity = {0, 200, 0};
  Attitude(me, 0, 0);
  Frame();
  ASSERT_EQ(1, avn->avnIsCcipValid());
  VectorClass d;
  ASSERT_EQ(1, avn->avnGetCcipImpactPoint(&d));
  // 500 m of flight at 800 m/s (0.625 s, far above the ground), rounds at 1000 m/s along the
  // nose: a drop of g t^2 / 2 within the integration's first-order error.
  double t = 0.625, drop = 0.5 * 9.81 * t * t;
  double angle = std::atan2(-d.z, d.y), closed = std::atan(drop / (1000 * t));
  EXPECT_NEAR(closed, angle, 0.1 * closed);
  EXPECT_GT(angle, 1.5 * std::atan(0.5 * 9.81 * 0.375 * 0.375 / 375)) << "not 300 m worth";

  // Over the ground close below: the round reaches it, the direction points at the ground.
  Script(me).heightAboveGround = 2;
  Frame();
  ASSERT_EQ(1, avn->avnGetCcipImpactPoint(&d));
  EXPECT_NEAR(-2.0f / std::hypot(2.0f, d.y / d.z * 2.0f), d.z, 1e-3f);
  // At the ground's height: no way down, no impact point, the solution flag stays.
  Script(me).heightAboveGround = 0;
  Frame();
  VectorClass kept{5, 5, 5};
  EXPECT_EQ(0, avn->avnGetCcipImpactPoint(&kept));
  EXPECT_EQ(5.0f, kept.x);
  EXPECT_EQ(1, avn->avnIsCcipValid());
  // A sight that names an endless range still ends the round's flight: 1000 steps of 0.1 s
  // bring a round of 1 m/s (on the jet's 200) down from 1000 m, where a vacuum fall lands.
  Script(me).heightAboveGround = 1000;
  Script(me).gunsight.maxLeadRange = 1e30f;
  Script(me).gun.muzzleSpeed = 1;
  Frame();
  ASSERT_EQ(1, avn->avnGetCcipImpactPoint(&d));
  double fall = 201 * std::sqrt(2000 / 9.81);
  EXPECT_NEAR(-1000 / std::hypot(fall, 1000.0), d.z, 0.01);
  // A gun whose rounds do not leave gives no cue.
  Script(me).gun.muzzleSpeed = 0;
  Frame();
  EXPECT_EQ(0, avn->avnIsCcipValid());
  EXPECT_EQ(0, avn->avnGetCcipImpactPoint(&kept));
}

}  // namespace
