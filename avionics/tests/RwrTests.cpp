// The radar-warning receiver and the display kit it draws with: who illuminates the aircraft,
// where their symbols go, the tone and the flashers.
#include "AvionicsTestWorld.h"

namespace {

class Rwr : public AvionicsWorld {
 protected:
  // The owner at the origin, 3000 m up, heading `headingDeg`, attached to the base data.
  int Owner(float headingDeg = 0.0f, const std::string& data = "") {
    Load(data.empty() ? Data() : data);
    int me = Create(Jet(0, 0, 3000, headingDeg));
    avn->avnAttach(obj->objGetObject(me));
    return me;
  }
  // An emitter `dx` east and `dy` north of the owner whose radar reaches 20 km.
  int Emitter(double dx, double dy, int state, int target, bool ground = false) {
    TestjetRecord r = Jet(dx, dy, ground ? 0.0 : 3000.0, 180.0f, ground ? 1 : 0);
    r.radarState = state;
    r.radarTarget = target;
    r.radarRange = 20000.0f;
    return Create(r, ground ? groundGroup : aircraftGroup);
  }
  // The symbols drawn into the warning receiver's texture in the last drawing.
  std::vector<DrawnQuad> Symbols() {
    int target = avn->avnGetRWRTexture();
    std::vector<DrawnQuad> out;
    for (const DrawnQuad& q : gfx.QuadsInto(target))
      if (q.texture != State().rwrBackground) out.push_back(q);
    return out;
  }
  // A drawn frame: the drawing gathers the threats, the player's aircraft then updates the tone.
  void Draw() {
    gfx.quads.clear();
    avn->avnDrawRadar();
    avn->avnUpdateWarningTone();
  }
};

TEST_F(Rwr, EmittersAreClassifiedByStateAndTarget) {
  const struct {
    int state;
    bool atOwner, ground, inRange;
    int symbol;  // 0..5 as the symbol textures, -1 none
    int tone;    // sound played, 0 none
  } cases[] = {
      {1, false, false, true, 0, 0},   // search aimed elsewhere: shown, no tone
      {1, true, false, true, 0, 0},
      {2, false, false, true, -1, 0},  // tracking another: not shown
      {2, true, false, true, 1, 41},
      {3, true, false, true, 1, 41},
      {4, true, false, true, 2, 42},
      {4, false, false, true, -1, 0},
      {0, true, false, true, -1, 0},
      {5, true, false, true, -1, 0},
      {4, true, false, false, -1, 0},  // its radar does not reach
      {1, false, true, true, 3, 0},
      {2, true, true, true, 4, 41},
      {4, true, true, true, 5, 42},
  };
  for (const auto& c : cases) {
    int me = Owner();
    int other = Emitter(0, c.inRange ? 10000 : 40000, c.state, c.atOwner ? me : 99999, c.ground);
    snd.calls.clear();
    Draw();
    std::vector<DrawnQuad> drawn = Symbols();
    AvionicsProbeState s = State();
    SCOPED_TRACE("state " + std::to_string(c.state) + (c.atOwner ? " at the owner" : "") + (c.ground ? " ground" : ""));
    if (c.symbol < 0) {
      EXPECT_TRUE(drawn.empty());
    } else {
      ASSERT_EQ(1u, drawn.size());
      EXPECT_EQ(s.rwrSymbols[c.symbol], drawn[0].texture);
      int ring = c.symbol % 3;
      EXPECT_NEAR(0.0f, drawn[0].CentreX(), 1e-6f);
      EXPECT_NEAR(s.rwrRadii[ring], drawn[0].CentreY(), 1e-6f) << "straight ahead, nose up";
      EXPECT_NEAR(s.rwrSizes[ring], drawn[0].HalfWidth(), 1e-6f);
      EXPECT_NEAR(s.rwrSizes[ring], drawn[0].HalfHeight(), 1e-6f);
    }
    std::vector<std::string> tone;
    if (c.tone) tone.push_back("play " + std::to_string(c.tone));
    EXPECT_EQ(tone, snd.calls);
    obj->objGetObject(other)->SetActive(0);
    obj->objGetObject(me)->SetActive(0);
    Step();
  }
}

TEST_F(Rwr, SymbolsStandAtTheEmittersBearingFromTheNose) {
  const struct {
    float heading;
    double dx, dy;
    float x, y;  // unit bearing on the display
  } cases[] = {
      {0, 0, 8000, 0, 1},        // ahead
      {0, 8000, 0, 1, 0},        // right wing
      {0, -8000, 0, -1, 0},      // left wing
      {0, 0, -8000, 0, -1},      // behind
      {90, 8000, 0, 0, 1},       // heading east, the emitter east: ahead
      {90, 0, 8000, -1, 0},      // heading east, the emitter north: left
      {45, 6000, 6000, 0, 1},
      {-30, 0, 8000, 0.5f, 0.8660254f},  // heading 330: north is 30 degrees right
  };
  for (const auto& c : cases) {
    int me = Owner(c.heading);
    int other = Emitter(c.dx, c.dy, 1, -1);
    Draw();
    std::vector<DrawnQuad> drawn = Symbols();
    ASSERT_EQ(1u, drawn.size()) << c.heading << " " << c.dx << " " << c.dy;
    float r = State().rwrRadii[0];
    EXPECT_NEAR(c.x * r, drawn[0].CentreX(), 1e-5f) << c.heading << " " << c.dx << " " << c.dy;
    EXPECT_NEAR(c.y * r, drawn[0].CentreY(), 1e-5f) << c.heading << " " << c.dx << " " << c.dy;
    obj->objGetObject(other)->SetActive(0);
    obj->objGetObject(me)->SetActive(0);
    Step();
  }
}

TEST_F(Rwr, TheDisplayIsTheBackgroundsPowerOfTwoClearedForThreeFrames) {
  int me = Owner();
  AvionicsProbeState s = State();
  EXPECT_EQ(128, s.rwrWidth) << "100 pixels rounded up";
  EXPECT_EQ(128, s.rwrHeight);
  EXPECT_NE(-1, avn->avnGetRWRTexture());
  EXPECT_EQ(avn->avnGetRWRTexture(), s.rwrTexture);
  for (int frame = 0; frame < 5; ++frame) {
    gfx.clearedTargets.clear();
    Draw();
    EXPECT_EQ(frame < 3 ? 1 : 0, gfx.ClearsOf(avn->avnGetRWRTexture())) << frame;
    std::vector<DrawnQuad> all = gfx.QuadsInto(avn->avnGetRWRTexture());
    ASSERT_EQ(1u, all.size()) << "the background alone";
    EXPECT_EQ(s.rwrBackground, all[0].texture);
    EXPECT_FLOAT_EQ(1.0f - 2.0f / 128, all[0].HalfWidth()) << "a pixel short of the edges";
  }
  EXPECT_EQ(-1, gfx.renderTarget) << "back to the screen";
  CameraParams* p = nullptr;
  gfx.cameras.front()->GetParams(&p);
  EXPECT_EQ(126, p->right) << "the display camera's viewport: the target less 2";
  EXPECT_EQ(126, p->bottom);
  EXPECT_EQ(1, p->left);
  EXPECT_EQ(90.0f, p->fov);
  EXPECT_NE(nullptr, p->environment) << "its own environment: no light, no fog";
  EXPECT_EQ(nullptr, gfx.current) << "the camera that was current is back";
  (void)me;
}

TEST_F(Rwr, ReceiverTypesAndMissingPictures) {
  // No receiver: nothing drawn, no tone.
  int me = Owner(0, Data({{"Type=3_RING", "Type=NONE"}}));
  int locker = Emitter(0, 10000, 4, me);
  snd.calls.clear();
  Draw();
  EXPECT_TRUE(gfx.quads.empty());
  EXPECT_EQ(-1, avn->avnGetRWRTexture());
  EXPECT_TRUE(std::none_of(snd.calls.begin(), snd.calls.end(), [](auto& c) { return c.rfind("play", 0) == 0; }));
  // Tones only.
  for (const char* type : {"Type=AUDIO_ONLY", "Type=audio_only"}) {
    Load(Data({{"Type=3_RING", type}}));
    avn->avnAttach(obj->objGetObject(me));
    snd.calls.clear();
    Draw();
    EXPECT_EQ(-1, avn->avnGetRWRTexture()) << type;
    EXPECT_TRUE(gfx.quads.empty());
    EXPECT_EQ(std::vector<std::string>{"play 42"}, snd.calls) << type;
  }
  // Without its background there is no display, and the tones go on.
  gfx.files.erase("rwr.tga");
  Load(Data());
  avn->avnAttach(obj->objGetObject(me));
  snd.calls.clear();
  Draw();
  EXPECT_EQ(-1, avn->avnGetRWRTexture());
  EXPECT_EQ(std::vector<std::string>{"play 42"}, snd.calls);
  // A tone that does not load is silent.
  snd.known.erase("LockTone");
  Load(Data());
  avn->avnAttach(obj->objGetObject(me));
  snd.calls.clear();
  Draw();
  EXPECT_TRUE(std::none_of(snd.calls.begin(), snd.calls.end(), [](auto& c) { return c.rfind("play", 0) == 0; }));
  EXPECT_TRUE(capture.Contains("RWR: sound LockTone of " + dir + "/Avionics.ini not loaded; its tone is silent."));
  (void)locker;
}

TEST_F(Rwr, TheStrongestThreatOfADrawingSetsTheTone) {
  for (bool lockFirst : {true, false}) {
    int me = Owner();
    int first = Emitter(-2000, 10000, lockFirst ? 4 : 2, me);
    int second = Emitter(2000, 10000, lockFirst ? 2 : 4, me);
    snd.calls.clear();
    Draw();
    EXPECT_EQ(std::vector<std::string>{"play 42"}, snd.calls) << (lockFirst ? "lock, then track" : "track, then lock");
    EXPECT_EQ(2, State().previousToneState);
    obj->objGetObject(first)->SetActive(0);
    obj->objGetObject(second)->SetActive(0);
    obj->objGetObject(me)->SetActive(0);
    Step();
  }
}

TEST_F(Rwr, ToneUpdatesConsumeWhatTheDrawingsSaw) {
  int me = Owner();
  int tracker = Emitter(0, 10000, 2, me);
  // A track that begins in flight sounds with the next frame: no cockpit change needed.
  snd.calls.clear();
  Draw();
  EXPECT_EQ(std::vector<std::string>{"play 41"}, snd.calls);
  // A tone update with no drawing since the last: the tone stops.
  avn->avnUpdateWarningTone();
  EXPECT_EQ((std::vector<std::string>{"play 41", "stop"}), snd.calls);
  // The track turns into a lock: the track tone stops, the lock tone plays.
  Draw();
  Script(tracker).radarState = 4;
  snd.calls.clear();
  Draw();
  EXPECT_EQ((std::vector<std::string>{"stop", "play 42"}), snd.calls);
  // The emitter looks away: silence at the next drawing.
  Script(tracker).radarTarget = -1;
  snd.calls.clear();
  Draw();
  EXPECT_EQ(std::vector<std::string>{"stop"}, snd.calls);
  // The tone stops when the avionics are unloaded, and the sounds are given back.
  Script(tracker).radarTarget = me;
  Draw();
  snd.calls.clear();
  avn->avnUnload();
  EXPECT_EQ((std::vector<std::string>{"stop", "unload 41", "unload 42"}), snd.calls);
}

TEST_F(Rwr, FlashersToggleEachPeriodAndAPeriodOfZeroNeverBlinks) {
  int me = Owner(0, Data({{"SearchSize=0.1", "SearchSize=0.1\nSearchFlash=TRUE\nSearchFlashRate=0.5\nTrackFlash=TRUE\nTrackFlashRate=0"}}));
  int searcher = Emitter(0, 10000, 1, -1);
  AvionicsProbeState s = State();
  EXPECT_EQ(1, s.rwrFlasherEnabled[0]);
  EXPECT_EQ(0, s.rwrFlasherEnabled[1]) << "TrackFlash with a rate of 0";
  const bool shown[] = {true, false, false, true};  // toggles at the second and fourth steps
  for (int step = 0; step < 4; ++step) {
    avn->avnUpdate(0.3f);
    Draw();
    EXPECT_EQ(shown[step], Symbols().size() == 1) << "after step " << step + 1;
    EXPECT_EQ(shown[step] ? 1 : 0, State().rwrFlasherVisible[0]);
  }
  Script(searcher).radarState = 2;
  Script(searcher).radarTarget = me;
  for (int step = 0; step < 5; ++step) {
    avn->avnUpdate(0.3f);
    Draw();
    EXPECT_EQ(1u, Symbols().size()) << "the track symbol does not blink";
  }
}

TEST_F(Rwr, TheDisplayKitFillsTheTargetAndPlacesTextByPixels) {
  Owner(0, Data({{"[RWR]", "[RadarFont]\nTextFontName=Mono\nTextSize=12\nColor=2,0.5,-1\n[RWR]"}}));
  ASSERT_FALSE(gfx.fontFlags.empty());
  EXPECT_NE(0u, gfx.fontFlags.back() & 0x10000000u) << "a display font";
  EXPECT_EQ(12, gfx.fontSize);
  EXPECT_EQ(7, State().displayFont);
  gfx.quads.clear();
  probe->DrawDisplayImage(5, 0.0f, 0.0f, 1.0f, 1.0f);
  ASSERT_EQ(1u, gfx.quads.size());
  const DrawnQuad& q = gfx.quads[0];
  EXPECT_EQ(5, q.texture);
  const float corners[4][2] = {{-1, 1}, {1, 1}, {-1, -1}, {1, -1}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(corners[i][0], q.x[i]) << i;
    EXPECT_EQ(corners[i][1], q.y[i]) << i;
  }
  probe->DrawDisplayImage(-1, 0.0f, 0.0f, 1.0f, 1.0f);
  EXPECT_EQ(1u, gfx.quads.size()) << "texture -1 draws nothing";
  probe->DrawDisplayText(-1.0f, 1.0f, "TL");
  probe->DrawDisplayText(1.0f, -1.0f, "BR");
  ASSERT_EQ(2u, gfx.texts.size());
  EXPECT_EQ((std::pair<int, int>{0, 0}), gfx.textPixels[0]);
  EXPECT_EQ((std::pair<int, int>{254, 254}), gfx.textPixels[1]) << "the viewport's right and bottom";
  probe->DrawDisplayText(1e30f, -1e30f, "far");
  EXPECT_EQ(3u, gfx.texts.size()) << "no undefined conversion for a position out of any range";
}

}  // namespace
