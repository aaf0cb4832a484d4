// The cockpit gunsight on a recording graphics engine and a scripted avionics: the quads it
// draws, where the reticle goes by HUD mode and weapon, the depression it writes, the lead and
// the range bar.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "AircraftModule.h"
#include "NullFakes.h"
#include "ObjectStateBlock.h"
#include "ObjectWorld.h"
#include "RigidBodyClass.h"
#include "cockpit/CockpitData.h"
#include "weapons/Gunsight.h"

namespace {

// One drawn quad together with the material that was current when it was added.
struct Quad {
  const MaterialClass* material;
  ColorVertex v[4];
};

// Stands in for the graphics engine. It remembers the last material set and stamps it on each quad
// that follows, so a test can tell which image a quad belongs to from the order of the calls.
struct RecordingGFX : NullGFX {
  std::vector<Quad> quads;
  const MaterialClass* material = nullptr;
  int viewports = 0;
  MaterialClass* gfxSetPrimitiveMaterial(MaterialClass* m) override {
    material = m;
    return m;
  }
  int gfxAddQuads(int count, const ColorVertex* v) override {
    for (int i = 0; i < count; ++i) {
      Quad q{material, {}};
      // Quad i takes vertices 4i to 4i + 3. They are copied, so the record does not depend on the
      // caller's buffer after the call.
      for (int k = 0; k < 4; ++k) q.v[k] = v[4 * i + k];
      quads.push_back(q);
    }
    return count;
  }
  int gfxSetViewport(const int* r) override {
    if (!r) ++viewports;
    return 1;
  }
};

// Answers the sight from fields a test can set between draws. By default the cue is valid and
// there is no impact point.
struct ScriptedAVN : NullAVN {
  int cue = 1, impactAnswer = 0, mode = 0, locked = -1;
  VectorClass impact{0, 0, 0};
  float range = 0;
  int avnIsCcipValid() override { return cue; }
  int avnGetCcipImpactPoint(VectorClass* out) override {
    // Without an answer the caller's vector is left untouched, so the sight has to go by the
    // return value.
    if (impactAnswer) *out = impact;
    return impactAnswer;
  }
  int avnGetRadarMode() override { return mode; }
  int avnGetLockedTargetID() override { return locked; }
  float avnGetTargetRange() override { return range; }
};

// With the view along the world axes, a vertex's x, y and z read directly as right, forward and
// up.
const VectorClass kR{1, 0, 0}, kF{0, 1, 0}, kU{0, 0, 1};

// The sight is attached once to the record and the state. Tests then change the record or the
// sight's View and call Draw, which must pick the changes up, and read the result from the
// recorded quads and the sight's getters.
class GunsightTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_ObjWorld = {};
    g_Jetbody = {};
    g_ObjWorld.gfx = &gfx;
    g_ObjWorld.gravity = 9.81f;
    state.body = &body;
    d.flags = GUNSIGHT_PRESENT;
    // An image at -1 is not drawn. Only the main reticle gets a texture, so a plain draw makes one
    // quad.
    for (int32_t& t : d.textures) t = -1;
    d.textures[GUNSIGHT_IMAGE_MAIN] = 5;
    d.milSize = 0.01f;
    d.defaultLeadRange = 1000;
    d.minLeadRange = 200, d.maxLeadRange = 2000;
    d.maxDepression = 100;
    d.defaultDepression = 30;
    // A depression of -1 means no fixed value, and the sight works one out from the pitch and the
    // boresight.
    d.rocketDepression = d.gunDepression = -1;
    sight.Attach(&d, &state);
  }
  void TearDown() override {
    // The globals hold pointers to members of this fixture, which are gone after the test.
    g_ObjWorld = {};
    g_Jetbody = {};
  }
  void Draw(float pitch = 0.0f, int suppress = 0) {
    // Drops the quads of the draw before, so counts and indices refer to the latest one.
    gfx.quads.clear();
    sight.Draw(kR, kF, kU, pitch, suppress);
  }
  // The centre of a drawn quad.
  static VectorClass Centre(const Quad& q) {
    VectorClass c{0, 0, 0};
    for (const ColorVertex& v : q.v) c = c + VectorClass{v.position[0], v.position[1], v.position[2]} * 0.25f;
    return c;
  }
  RecordingGFX gfx;
  ScriptedAVN avn;
  ObjectStateBlock state{};
  RigidBodyClass body;
  GunsightDataClass d{};
  GunsightClass sight;
};

TEST_F(GunsightTest, AFixedSightDrawsItsReticleAroundTheViewAxisAtItsSize) {
  d.flags |= GUNSIGHT_FIXED;
  Draw();
  ASSERT_EQ(1u, gfx.quads.size());
  const Quad& q = gfx.quads[0];
  EXPECT_EQ(&sight.GetMaterial(0), q.material);
  // Upper left, upper right, lower left, lower right, at unit distance.
  const float want[4][3] = {{-0.01f, 1, 0.01f}, {0.01f, 1, 0.01f}, {-0.01f, 1, -0.01f}, {0.01f, 1, -0.01f}};
  const float uv[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
  for (int k = 0; k < 4; ++k) {
    // The reticle reaches milSize, here 0.01, to each side of the axis at a distance of 1.
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(want[k][i], q.v[k].position[i]) << k;
    EXPECT_FLOAT_EQ(uv[k][0], q.v[k].uv[0]);
    EXPECT_FLOAT_EQ(uv[k][1], q.v[k].uv[1]);
    EXPECT_FLOAT_EQ(1.0f, q.v[k].colour[3]);
  }
  EXPECT_EQ(5, sight.GetMaterial(0).m_Stages[0].m_TextureId);
  Draw(0, 1);
  EXPECT_TRUE(gfx.quads.empty()) << "suppressed";
}

TEST_F(GunsightTest, WithoutTheHudsCueOnlyAFixedSightDraws) {
  g_Jetbody.avn = &avn;
  avn.cue = 0;
  // A texture for the fixed image does not make the sight a fixed one; the first draw stays empty
  // until the flag is set.
  d.textures[GUNSIGHT_IMAGE_FIXED] = 6;
  Draw();
  EXPECT_TRUE(gfx.quads.empty());
  d.flags |= GUNSIGHT_FIXED;
  Draw();
  EXPECT_EQ(1u, gfx.quads.size());
  // No sight data, or no reticle: nothing.
  d.flags = 0;
  Draw();
  EXPECT_TRUE(gfx.quads.empty());
}

// For kinds 7 and 1 the depression is the pitch less the boresight in mils, kept between 0 and the
// maximum: 0.05 - 0.03 gives 20, 0.05 - 0.06 gives 0, and 0.5 is cut to 100. A set rocket
// depression of 45 goes before that. Kind 4 takes the default of 30, and kind 9 gets 0.
TEST_F(GunsightTest, AirToGroundDepressionByWeapon) {
  struct Case {
    int kind;
    int16_t rocketDepression;
    float boresight, pitch;
    int want;
  } cases[] = {{7, -1, 0.03f, 0.05f, 20}, {7, -1, 0.06f, 0.05f, 0}, {7, -1, 0.0f, 0.5f, 100}, {7, 45, 0.0f, 0.05f, 45},
               {4, -1, 0.0f, 0.0f, 30},   {1, -1, 0.01f, 0.05f, 40}, {9, -1, 0.0f, 0.05f, 0}};
  for (const Case& c : cases) {
    sight.View().hudMode = 2;
    sight.View().weaponKind = static_cast<int16_t>(c.kind);
    // The boresight goes only to the weapon under test, so a sight that read the other one's would
    // give a different depression.
    sight.View().rocketBoresight = c.kind == 7 ? c.boresight : 0.0f;
    sight.View().gunBoresight = c.kind == 1 ? c.boresight : 0.0f;
    d.rocketDepression = c.rocketDepression;
    Draw(c.pitch);
    EXPECT_EQ(c.want, sight.GetDepression()) << "kind " << c.kind << " boresight " << c.boresight;
    ASSERT_EQ(1u, gfx.quads.size());
    const VectorClass centre = Centre(gfx.quads[0]);
    // Dividing by the forward distance leaves the tangent of the drop. Twenty mils give 0.01998
    // below the axis, hence the minus sign.
    EXPECT_NEAR(-std::tan(std::atan(c.want * 0.000999f)), centre.z / centre.y, 1e-5) << "the reticle drops by the mils";
  }
}

TEST_F(GunsightTest, AnAimingDirectionThatIsNoUnitVectorLeavesTheSightOnTheViewAxis) {
  g_Jetbody.avn = &avn;
  sight.View().hudMode = 2;
  avn.impactAnswer = 1;
  // The zero vector and the one of length 3 are refused and the forward axis stays. The middle one
  // has length 1, as 0.36 + 0.64 = 1, and is taken as it is.
  struct Case {
    VectorClass impact;
    VectorClass want;
  } cases[] = {{{0, 0, 0}, kF}, {{0, 0.6f, -0.8f}, {0, 0.6f, -0.8f}}, {{0, 3, 0}, kF}};
  for (const Case& c : cases) {
    avn.impact = c.impact;
    Draw();
    ASSERT_FALSE(gfx.quads.empty());
    const VectorClass s = sight.GetSightLine();
    EXPECT_NEAR(c.want.y, s.y, 1e-6) << c.impact.y;
    EXPECT_NEAR(c.want.z, s.z, 1e-6) << c.impact.z;
  }
}

// In one second a round falls 9.81 / 2 = 4.905 m, which over 1000 m is a slope of -0.0049.
TEST_F(GunsightTest, TheLeadDropsTheAimPointByHalfTheGravityAtAThousandMetres) {
  sight.View().hudMode = 1;
  sight.View().weaponKind = 1;
  d.flags |= GUNSIGHT_LEAD_COMPUTING;
  Draw();
  const VectorClass s = sight.GetSightLine();
  EXPECT_NEAR(-9.81f / 2 / 1000.0f, s.z / s.y, 1e-6) << "t = 1 s at R = 1000 m";
  EXPECT_EQ(0, sight.GetDepression());
  // A wheel on the ground keeps the reticle on the forward axis.
  sight.View().wheelsOnGround = 1;
  Draw();
  EXPECT_FLOAT_EQ(0.0f, sight.GetSightLine().z);
  // With a computed image the pipper leads and the reticle stays on the axis.
  sight.View().wheelsOnGround = 0;
  d.textures[GUNSIGHT_IMAGE_COMPUTED] = 7;
  Draw();
  ASSERT_EQ(2u, gfx.quads.size());
  // The pipper is drawn first and the reticle second. The limit of -0.004 lies just short of the
  // expected -0.0049.
  EXPECT_LT(Centre(gfx.quads[0]).z, -0.004f);
  EXPECT_FLOAT_EQ(0.0f, Centre(gfx.quads[1]).z);
}

// The angle grows evenly from 0 at the maximum range to pi at the minimum and stays there beyond
// either end: at 600 it is 400 / 800 of pi. In the last case the two limits are only 0.6 apart;
// the answer is then 0, where the plain ratio would give about 2.6.
TEST(GunsightRangeBar, TheAngleByRange) {
  const float pi = 3.14159265f;
  struct Case {
    float r, max, min, want;
  } cases[] = {{1000, 1000, 200, 0}, {1500, 1000, 200, 0}, {200, 1000, 200, pi}, {100, 1000, 200, pi},
               {600, 1000, 200, pi / 2}, {500, 500.5f, 499.9f, 0}};
  for (const Case& c : cases) EXPECT_NEAR(c.want, acftRangeBarAngle(c.r, c.max, c.min), 1e-5) << c.r;
}

}  // namespace
