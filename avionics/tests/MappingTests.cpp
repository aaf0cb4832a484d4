// The radar display's mapping of azimuth and range, and the ground-map image.
#include "AvionicsTestWorld.h"

namespace {

constexpr float kNm = 1852.0f;

class Mapping : public AvionicsWorld {
 protected:
  // Display limits left 10, right 110, top 20, bottom 120 for every mode; GM a sector when ppi.
  void LoadMapping(bool ppi, const std::string& extra = "") {
    Load(Data({{"AcquisitionSymbolSpeed=100",
                "AcquisitionSymbolSpeed=100\nDisplayLimitLeft=10\nDisplayLimitRight=110\nDisplayLimitTop=20\n"
                "DisplayLimitBottom=120\n" + extra},
               {"StartMode=SEARCH", "StartMode=GM"},
               {"[RadarDisplayGM]", ppi ? "[RadarDisplayGM]\nPPI=TRUE\nMapPPIArc=45" : "[RadarDisplayGM]"}}));
  }
  float Arc() { return State().scanArc; }
  float Range() { return State().displayRange; }
  std::vector<float> Image() {
    const float* p = probe->GetGroundImage();
    return p ? std::vector<float>(p, p + 128 * 128) : std::vector<float>();
  }
};

TEST_F(Mapping, BScopeCornersAreTheDisplayLimits) {
  LoadMapping(false);
  MakeOwner();
  ASSERT_EQ(5, avn->avnGetRadarMode());
  ASSERT_EQ(0, State().ppi);
  const float A = Arc(), D = Range();
  EXPECT_NEAR(30 * kDeg, A, 1e-6);
  EXPECT_FLOAT_EQ(5 * kNm, D);
  const struct {
    float a, r;
    int px, py;
  } cases[] = {{-A, D, 10, 20}, {A, D, 110, 20}, {-A, 0, 10, 120}, {A, 0, 110, 120}, {0, D / 2, 60, 70}};
  for (const auto& c : cases) {
    int px, py;
    probe->RadarToPixel(c.a, c.r, &px, &py);
    EXPECT_EQ(c.px, px) << c.a << " " << c.r;
    EXPECT_EQ(c.py, py) << c.a << " " << c.r;
  }
}

TEST_F(Mapping, ASectorSpansMapPpiArcFromTheBottomCentre) {
  LoadMapping(true);
  MakeOwner();
  ASSERT_EQ(1, State().ppi);
  const float A = Arc(), D = Range();
  int px, py;
  probe->RadarToPixel(0, D, &px, &py);
  EXPECT_EQ(60, px);
  EXPECT_EQ(20, py);
  probe->RadarToPixel(0, 0, &px, &py);
  EXPECT_EQ(60, px);
  EXPECT_EQ(120, py);
  for (float side : {1.0f, -1.0f}) {
    probe->RadarToPixel(side * A, D, &px, &py);
    EXPECT_NEAR(side * 45.0, std::atan2(px - 60.0, 120.0 - py) / kDeg, 1.0) << "the arc at MapPPIArc from vertical";
    EXPECT_NEAR(100.0, std::hypot(px - 60.0, 120.0 - py), 1.0);
  }
}

TEST_F(Mapping, ScreenCoordinatesStopExactlyAtTheEdges) {
  LoadMapping(false);
  MakeOwner();
  const float A = Arc(), D = Range();
  const struct {
    float a, r, x, y;
  } cases[] = {{10 * A, D / 2, 1.0f, NAN}, {-10 * A, D / 2, -1.0f, NAN}, {0, 3 * D, NAN, 1.0f}, {0, -3 * D, NAN, -1.0f}};
  for (const auto& c : cases) {
    float x, y;
    probe->RadarToScreen(c.a, c.r, &x, &y);
    if (!std::isnan(c.x)) {
      EXPECT_EQ(c.x, x) << c.a << " " << c.r;
    }
    if (!std::isnan(c.y)) {
      EXPECT_EQ(c.y, y) << c.a << " " << c.r;
    }
  }
  float x, y;
  probe->RadarToScreen(-A, D, &x, &y);
  EXPECT_FLOAT_EQ(2.0f * 10 / 128 - 1, x);
  EXPECT_FLOAT_EQ(1 - 2.0f * 20 / 128, y);
}

TEST_F(Mapping, AFullReturnAddsOneAndASecondSpillsATenthIntoTheNeighbours) {
  LoadMapping(false);
  MakeOwner();
  const float D = Range();
  ASSERT_TRUE(State().hasGroundImage);
  // Straight ahead at half the range: pixel (60, 70).
  probe->PaintGroundReturn(0, D / 2, D / 2, 100);
  std::vector<float> image = Image();
  EXPECT_FLOAT_EQ(1.0f, image[70 * 128 + 60]);
  EXPECT_FLOAT_EQ(0.0f, image[70 * 128 + 61]) << "no spill at 1.0";
  probe->PaintGroundReturn(0, D / 2, D / 2, 100);
  image = Image();
  EXPECT_FLOAT_EQ(2.0f, image[70 * 128 + 60]);
  for (int y = 69; y <= 71; ++y)
    for (int x = 59; x <= 61; ++x)
      if (x != 60 || y != 70) {
        EXPECT_FLOAT_EQ(0.1f, image[y * 128 + x]) << x << "," << y;
      }
  EXPECT_FLOAT_EQ(0.0f, image[72 * 128 + 60]);
  // A weaker return adds 0.5 + 0.005 x strength.
  probe->PaintGroundReturn(0, D / 4, D / 4, 20);
  EXPECT_NEAR(0.6f, Image()[95 * 128 + 60], 1e-6f);
}

TEST_F(Mapping, ReturnsStayInsideTheCircleTheLimitsAndTheImage) {
  LoadMapping(false);
  MakeOwner();
  const float A = Arc(), D = Range();
  // (64, 22): 98 pixels above the bottom centre, just inside the circle of radius 99; the row
  // above it is outside.
  float a = 0.08f * A, r = 0.98f * D;
  int px, py;
  probe->RadarToPixel(a, r, &px, &py);
  ASSERT_EQ(64, px);
  ASSERT_EQ(22, py);
  for (int i = 0; i < 3; ++i) probe->PaintGroundReturn(r * std::sin(a), r * std::cos(a), r, 100);
  std::vector<float> image = Image();
  EXPECT_FLOAT_EQ(3.0f, image[22 * 128 + 64]);
  EXPECT_GT(image[23 * 128 + 64], 0.0f);
  for (int x = 63; x <= 65; ++x) EXPECT_EQ(0.0f, image[21 * 128 + x]) << "outside the circle";
  // Outside the scan arc or the display's range: nothing.
  std::vector<float> before = Image();
  probe->PaintGroundReturn(D, 0.1f * D, D, 100);
  probe->PaintGroundReturn(0, 2 * D, 2 * D, 100);
  EXPECT_EQ(before, Image());

  // A 256 texture: a return on the display area whose pixel lies beyond the image's 128 is not
  // painted, nor spilled from.
  Load(Data({{"RadarTextureSize=128", "RadarTextureSize=256"},
             {"AcquisitionSymbolSpeed=100", "DisplayLimitLeft=1\nDisplayLimitRight=254\nDisplayLimitTop=100\n"
                                            "DisplayLimitBottom=250"},
             {"StartMode=SEARCH", "StartMode=GM"}}));
  MakeOwner();
  ASSERT_EQ(254, State().limits[1]);
  probe->RadarToPixel(0, 0.82f * Range(), &px, &py);
  ASSERT_EQ(128, px);
  ASSERT_EQ(127, py);
  for (int i = 0; i < 5; ++i) probe->PaintGroundReturn(0, 0.82f * Range(), 0.82f * Range(), 100);
  std::vector<float> clean(128 * 128, 0.0f);
  EXPECT_EQ(clean, Image());
}

TEST_F(Mapping, WithTheSimpleModelEveryGroundObjectInTheBeamPaintsAtFullStrength) {
  LoadMapping(false);
  int me = MakeOwner();
  const float D = Range();
  // Three units ahead in the beam, one out of range, one out of the beam; the flight's
  // ordered target ahead, behind a hill.
  std::vector<int> inBeam;
  for (double y : {2000.0, 4000.0, 8000.0}) inBeam.push_back(Create(Jet(0, y, 0, 0, 1), groundGroup));
  int far = Create(Jet(0, 2 * D, 0, 0, 1), groundGroup);
  int aside = Create(Jet(6000, 3000, 0, 0, 1), groundGroup);
  Script(me).orderedTarget = 77;
  msn.targets[77] = {0.0, 6000.0, 0.0};
  wld.clear = [](const PositionClass& p, const PositionClass&) { return p.y != 6000.0; };
  // Sweep until the antenna looks straight ahead, then one paint step.
  for (int i = 0; i < 400; ++i) {
    Step();
    if (State().scanDirection == 1 && State().antennaAzimuth >= 0.0f && State().antennaAzimuth < 0.03f) break;
  }
  ASSERT_LT(std::fabs(State().antennaAzimuth), 0.03f);
  // The sweep's own paint steps added their returns: from a clean image, one step's.
  float* painted = const_cast<float*>(probe->GetGroundImage());
  std::fill(painted, painted + 128 * 128, 0.0f);
  probe->PaintGroundMap();
  std::vector<float> image = Image();
  float total = 0;
  for (float v : image) total += v;
  EXPECT_FLOAT_EQ(4.0f, total) << "three units and the ordered target, 1.0 each";
  for (double y : {2000.0, 4000.0, 6000.0, 8000.0}) {
    int px, py;
    probe->RadarToPixel(0, float(y - State().radarPosition.y), &px, &py);
    EXPECT_FLOAT_EQ(1.0f, image[py * 128 + px]) << y;
  }
  (void)far;
  (void)aside;
}

TEST_F(Mapping, ABearingAcrossSouthIsTakenWithinHalfATurn) {
  LoadMapping(false);
  // Heading 170: a unit at bearing 190 is 20 degrees right of the nose.
  int me = Create(Jet(0, 0, 3000, 170.0f));
  avn->avnAttach(obj->objGetObject(me));
  Step();
  const float D = Range(), r = D / 2;
  float bearing = 190 * kDeg;
  probe->PaintGroundReturn(r * std::sin(bearing), r * std::cos(bearing), r, 100);
  int px, py;
  probe->RadarToPixel(20 * kDeg, r, &px, &py);
  EXPECT_FLOAT_EQ(1.0f, Image()[py * 128 + px]);
}

TEST_F(Mapping, EnteringGroundMapOrChangingItsRangeClearsTheImage) {
  LoadMapping(false);
  MakeOwner();
  probe->PaintGroundReturn(0, Range() / 2, Range() / 2, 100);
  Command(28);
  std::vector<float> clean(128 * 128, 0.0f);
  EXPECT_EQ(clean, Image()) << "a new range";
  probe->PaintGroundReturn(0, Range() / 2, Range() / 2, 100);
  Command(26);  // to SEARCH: nothing painted there
  probe->PaintGroundReturn(0, Range() / 2, Range() / 2, 100);
  Command(27);  // back to GM
  EXPECT_EQ(clean, Image());
  EXPECT_EQ(5, avn->avnGetRadarMode());
}

}  // namespace
