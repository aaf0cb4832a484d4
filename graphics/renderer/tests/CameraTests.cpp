// Cameras against GLM (Debian's libglm-dev): its lookAt, perspective, ortho and
// project give the screen positions, its clip-space planes the frustum that the
// visibility, box and clipping tests must agree with.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "CameraClass.h"
#include "Rasterizer.h"
#include "RendererClass.h"

namespace {

// The inputs both sides of a comparison start from: makeCamera copies them into CameraParams,
// while slopesOf and Reference derive the expected view from them. Angles are in degrees, and
// right and bottom are inclusive, so 0 to 639 is 640 pixels.
struct ViewSetup {
  int kind;
  int left, top, right, bottom;
  float fov, aspect, nearDistance, farDistance;
  int flags;
};

// Each kind and flag combination, on viewports that do not start at 0.
const ViewSetup kSetups[] = {
    {0, 0, 0, 639, 479, 90, 1.333f, 1, 20000, 0},
    {0, 100, 50, 899, 649, 60, 1.6f, 0.5f, 5000, 0},
    {0, 0, 0, 1919, 359, 90, 5.333f, 2, 10000, CAMERA_TRIPLE_WIDTH},
    {0, 10, 20, 809, 619, 70, 1.333f, 1, 3000, CAMERA_KEEP_4_3_VERTICAL},
    {0, 0, 0, 1279, 719, 50, 1.777f, 1, 3000, CAMERA_KEEP_4_3_VERTICAL | CAMERA_TRIPLE_WIDTH},
    {1, 0, 0, 639, 479, 30, 1.333f, 1, 2000, 0},
    {1, 40, 30, 839, 629, 40, 1.333f, 5, 1500, CAMERA_KEEP_4_3_VERTICAL},
    {1, 0, 0, 1023, 767, 80, 1.333f, 1, 1000, CAMERA_TRIPLE_WIDTH},
};

// The camera's horizontal (culling) and vertical slopes for a setup, from the
// angle rules: the 4:3 correction, the 60 degree limit and the tripled width.
void slopesOf(const ViewSetup& s, double* hx, double* vy) {
  double a = s.fov;
  // The 4:3 correction scales the tangent of the half angle for kind 0, but the angle itself for
  // kind 1. For fov 50 and aspect 1.777 the factor is 1.333, which turns tan 25 = 0.466 into
  // 0.621, an angle of about 63.7 degrees.
  if (s.flags & CAMERA_KEEP_4_3_VERTICAL)
    a = s.kind == 0 ? glm::degrees(2 * std::atan(std::tan(glm::radians(s.fov) / 2) * s.aspect * 0.75))
                    : s.fov * s.aspect * 0.75;
  // The limit applies after the correction, so the 63.7 degrees of that setup become 60. In the
  // other order the corrected angle could exceed the limit.
  if (s.flags & CAMERA_TRIPLE_WIDTH) a = std::min(a, 60.0);
  // Only the horizontal slope is tripled; the vertical one comes from the single-width tangent. At
  // 60 degrees and aspect 1.777 that gives hx = 1.732 and vy = 0.325.
  double t = std::tan(glm::radians(a) / 2);
  *hx = (s.flags & CAMERA_TRIPLE_WIDTH) ? 3 * t : t;
  *vy = t / s.aspect;
}

// Cameras made by cameraCreate are given back through Destroy(1) instead of delete. Holding them
// in a unique_ptr also releases them when a failed ASSERT leaves the test early.
struct CameraDeleter {
  void operator()(CameraBaseClass* c) const { c->Destroy(1); }
};
using CameraPtr = std::unique_ptr<CameraBaseClass, CameraDeleter>;

// Builds a camera ready for queries. The parameters are written straight through the pointer from
// GetParams, so Update comes last, once parameters, orientation and position are all in place.
CameraPtr makeCamera(const ViewSetup& s, const glm::mat3& turn, const PositionClass& at, float minPixels = 2) {
  CameraPtr c(cameraCreate(s.kind));
  CameraParams* p = nullptr;
  c->GetParams(&p);
  p->left = s.left;
  p->top = s.top;
  p->right = s.right;
  p->bottom = s.bottom;
  p->fov = s.fov;
  p->aspect = s.aspect;
  p->nearDistance = s.nearDistance;
  p->farDistance = s.farDistance;
  p->minPixelRadius = minPixels;
  p->flags = s.flags;
  MatrixClass m;
  // GLM stores columns, so turn[i] is the i-th column; it becomes row i of the camera's matrix.
  // Row 0 is right, row 1 is forward and row 2 is up.
  for (int i = 0; i < 3; ++i) m.row[i] = VectorClass{turn[i].x, turn[i].y, turn[i].z};
  c->SetOrientation(&m);
  c->SetPosition(&at);
  c->Update();
  return c;
}

// GLM's view of the same camera: eye space x right, y up, looking down -z.
struct Reference {
  glm::dmat4 view, projection;
  glm::dvec4 viewport;  // x, y, width, height

  // The eye sits at the origin because the points compared are camera-relative; the camera's world
  // position plays no part here. Columns 1 and 2 of turn serve as forward and up, matching the
  // rows set in makeCamera.
  Reference(const ViewSetup& s, const glm::mat3& turn) {
    glm::dvec3 forward = glm::dvec3(turn[1]), up = glm::dvec3(turn[2]);
    view = glm::lookAt(glm::dvec3(0), forward, up);
    double hx, vy;
    slopesOf(s, &hx, &vy);
    double n = s.nearDistance, f = s.farDistance;
    // glm::perspective wants the full vertical angle in radians and a width to height ratio. That
    // ratio is hx / vy and not s.aspect, since triple width makes it three times as large. For
    // kind 1 the slopes apply at the far distance: fov 30 and far 2000 give a constant half width
    // of about 536.
    projection = s.kind == 0 ? glm::perspective(2 * std::atan(vy), hx / vy, n, f)
                             : glm::ortho(-f * hx, f * hx, -f * vy, f * vy, n, f);
    // The 1 is added because right and bottom name the last pixel inside the viewport, while GLM
    // expects a width and a height.
    viewport = {s.left, s.top, s.right - s.left + 1, s.bottom - s.top + 1};
  }
  glm::dvec4 Clip(const glm::dvec3& p) const { return projection * view * glm::dvec4(p, 1); }
  // glm::project puts y upwards and pixel edges on whole numbers; ours puts y
  // downwards and pixel centres on whole numbers.
  glm::dvec2 Screen(const glm::dvec3& p) const {
    // Mirroring y about the viewport's middle gives 2 * y + height - w.y. With y = 50 and height
    // 600, GLM's upper edge at 650 maps to 49.5, half a pixel above the centre of row 50.
    glm::dvec3 w = glm::project(p, view, projection, viewport);
    return {w.x - 0.5, 2 * viewport.y + viewport.w - 0.5 - w.y};
  }
  // Eye space looks down -z, so the sign is flipped to make depth positive in front of the camera.
  double Depth(const glm::dvec3& p) const { return -(view * glm::dvec4(p, 1)).z; }
};

// Four normally distributed numbers, normalised, form a quaternion with no preferred direction, so
// the columns are always orthonormal up to rounding. The tests seed their generators with
// constants, which keeps the sequence of turns repeatable.
glm::mat3 randomTurn(std::mt19937& rng) {
  std::normal_distribution<float> n;
  return glm::mat3_cast(glm::normalize(glm::quat(n(rng), n(rng), n(rng), n(rng))));
}

// Narrows to float, as the camera takes its points. The reference keeps the double value, so part
// of every tolerance covers this rounding.
VectorClass vec(const glm::dvec3& v) { return VectorClass{float(v.x), float(v.y), float(v.z)}; }
glm::dvec3 dvec(const VectorClass& v) { return {v.x, v.y, v.z}; }

// A camera-relative point at camera coordinates (x, depth, z).
glm::dvec3 pointAt(const glm::mat3& turn, double x, double depth, double z) {
  // The columns of turn are the camera's right, forward and up axes, so the result has exactly the
  // depth asked for, up to rounding.
  return glm::dvec3(turn[0]) * x + glm::dvec3(turn[1]) * depth + glm::dvec3(turn[2]) * z;
}

// Checks projection, its world-space variant and the way back from the screen on the same random
// points, so an error in one route shows against the others as well as against GLM.
TEST(Camera, ProjectionMatchesGlmForEveryKindAndFlag) {
  std::mt19937 rng(7);
  for (const ViewSetup& s : kSetups) {
    SCOPED_TRACE(testing::Message() << "kind " << s.kind << " fov " << s.fov << " flags " << s.flags);
    glm::mat3 turn = randomTurn(rng);
    // Near 1.0e6 neighbouring floats lie 0.0625 apart, so world points are built in double below
    // and the camera has to find the small offset between two large coordinates.
    PositionClass at{1.0e6, -2.5e5, 1200};
    CameraPtr cam = makeCamera(s, turn, at);
    Reference ref(s, turn);
    double hx, vy;
    slopesOf(s, &hx, &vy);
    std::uniform_real_distribution<double> u(-1, 1), d(s.nearDistance, s.farDistance);
    for (int i = 0; i < 200; ++i) {
      double depth = d(rng);
      // Half the width and height of the view at this depth: it grows with depth for kind 0 and
      // stays at its far-distance value for kind 1. The factor 1.2 below also puts points off
      // screen, where projection must still hold because it does not clip.
      double spanX = (s.kind == 0 ? depth : s.farDistance) * hx, spanZ = (s.kind == 0 ? depth : s.farDistance) * vy;
      glm::dvec3 p = pointAt(turn, u(rng) * 1.2 * spanX, depth, u(rng) * 1.2 * spanZ);
      glm::dvec2 expected = ref.Screen(p);
      // Float error grows with the size of the coordinate, so the tolerance does too: at (319.5,
      // 239.5) it is 2e-4 * 559 + 0.01, about 0.12 pixels.
      double tolerance = 2e-4 * (std::abs(expected.x) + std::abs(expected.y)) + 1e-2;

      VectorClass rel = vec(p), out;
      cam->ProjectPoint(&out, &rel);
      EXPECT_NEAR(out.x, expected.x, tolerance);
      EXPECT_NEAR(out.z, expected.y, tolerance);
      // The middle component is not a pixel position but the depth as a fraction of the far
      // distance, 1 on the far plane.
      EXPECT_NEAR(out.y, ref.Depth(p) / s.farDistance, 1e-5);

      PositionClass world{at.x + p.x, at.y + p.y, at.z + p.z};
      VectorClass outWorld;
      cam->ProjectWorldPoint(&outWorld, &world);
      EXPECT_NEAR(outWorld.x, expected.x, tolerance);
      EXPECT_NEAR(outWorld.z, expected.y, tolerance);

      // Back from the screen at the point's own depth.
      float screen[3] = {out.x, 0, out.z};
      VectorClass back;
      // The depth is a separate argument in world units, not the fraction ProjectPoint returns,
      // which is why the middle element of screen can stay 0.
      cam->UnprojectPoint(&back, screen, float(ref.Depth(p)));
      EXPECT_NEAR(glm::length(dvec(back) - p), 0, 2e-4 * glm::length(p) + 1e-3);
      EXPECT_NEAR(cam->GetDepth(&rel), ref.Depth(p), 1e-4 * depth);
    }
  }
}

TEST(Camera, ProjectsTheWorkedExampleAndPointsBehindTheEye) {
  ViewSetup s = {0, 0, 0, 639, 479, 90, 1.333f, 1, 1000, 0};
  CameraPtr cam = makeCamera(s, glm::mat3(1), PositionClass{0, 0, 0});
  // At 90 degrees the half-angle tangent is 1, so the scale is half of 640 pixels. ScaleY is
  // negative because rows count downwards while the camera's up axis points up.
  EXPECT_FLOAT_EQ(cam->ScaleX(), 320);
  EXPECT_NEAR(cam->ScaleY(), -240 * 1.333, 1e-3);
  VectorClass p{1, 2, 0.5f}, out;
  cam->ProjectPoint(&out, &p);
  // x is 319.5 + 320 * 1 / 2 = 479.5. Row z is 239.5 - 319.92 * 0.5 / 2 = 159.52, hence the wider
  // tolerance against the rounded 159.5.
  EXPECT_FLOAT_EQ(out.x, 319.5f + 160);
  EXPECT_FLOAT_EQ(out.y, 2.0f / 1000);
  EXPECT_NEAR(out.z, 239.5 - 80, 0.05);
  EXPECT_TRUE(cam->IsOnScreen(&out));

  // Behind the eye: no division, a negative depth, never on screen.
  VectorClass behind{0.1f, -2, 0.1f};
  // Without the division x is 351.5, well inside the viewport, so the negative depth alone must
  // make IsOnScreen refuse the point.
  cam->ProjectPoint(&out, &behind);
  EXPECT_FLOAT_EQ(out.x, 0.1f * 320 + 319.5f);
  EXPECT_LT(out.y, 0);
  EXPECT_FALSE(cam->IsOnScreen(&out));
  // In the eye's plane: no division either, and depth 0 counts as in front.
  VectorClass level{0.1f, 0, 0.1f};
  cam->ProjectPoint(&out, &level);
  EXPECT_FLOAT_EQ(out.y, 0);
  EXPECT_TRUE(cam->IsOnScreen(&out));
}

// ScaleByPixelFactor is checked by projecting a radius at the distance it returns. With a scale of
// 320 and a minimum of 1.5 pixels, radius 3 gives 320 * 3 / 1.5 = 640, where it spans 1.5 pixels
// again. Kind 1 is left out because its sizes on screen do not change with distance.
TEST(Camera, PixelFactorIsTheDistanceWhereARadiusSpansTheMinimumPixels) {
  std::mt19937 rng(11);
  for (const ViewSetup& s : kSetups) {
    if (s.kind != 0) continue;
    glm::mat3 turn = randomTurn(rng);
    CameraPtr cam = makeCamera(s, turn, PositionClass{0, 0, 0}, 1.5f);
    Reference ref(s, turn);
    for (float r : {0.5f, 3.0f, 40.0f}) {
      double d = cam->ScaleByPixelFactor(r);
      glm::dvec2 centre = ref.Screen(pointAt(turn, 0, d, 0)), edge = ref.Screen(pointAt(turn, r, d, 0));
      EXPECT_NEAR(edge.x - centre.x, 1.5, 1e-3) << "radius " << r << " flags " << s.flags;
    }
  }
}

TEST(Camera, LevelOfDetailAndViewSizeFactors) {
  struct Case {
    ViewSetup s;
    float lod, viewSize, aspect;
  };
  // The factor is 1 at 45 degrees. Kind 0 divides this tangent by that of its own half angle, so
  // 90 degrees gives 0.414; kind 1 divides the angles, so 30 degrees gives 45 / 30 = 1.5, and its
  // view size factor is twice that.
  const double t225 = std::tan(glm::radians(22.5));
  const Case cases[] = {
      {{0, 0, 0, 639, 479, 45, 1.333f, 1, 100, 0}, 1, 1, 1.333f * 480 / 640},
      {{0, 0, 0, 639, 479, 90, 1.333f, 1, 100, 0}, float(t225), float(t225), 1.333f * 480 / 640},
      // Triple width limits the angle of the factor to 60 degrees.
      {{0, 0, 0, 1919, 479, 90, 4, 1, 100, CAMERA_TRIPLE_WIDTH},
       float(t225 / std::tan(glm::radians(30.0))), float(t225 / std::tan(glm::radians(30.0))), 1},
      {{1, 0, 0, 1279, 959, 30, 1.333f, 1, 100, 0}, 1.5f, 1.5f * 2, 1.333f * 960 / 1280},
  };
  for (const Case& c : cases) {
    CameraPtr cam = makeCamera(c.s, glm::mat3(1), PositionClass{0, 0, 0});
    EXPECT_NEAR(cam->GetLodFactor(), c.lod, 1e-6);
    EXPECT_NEAR(cam->ScaleByLodFactor(10), 10 * c.lod, 1e-5);
    float w, h;
    // Width is distance times the view size factor, and height is width times the aspect corrected
    // by the viewport's shape: 4 * 480 / 1920 = 1 for the triple-width case.
    cam->GetViewSizeAt(10, &w, &h);
    EXPECT_NEAR(w, 10 * c.viewSize, 1e-5);
    EXPECT_NEAR(h, w * c.aspect, 1e-5);
    EXPECT_NEAR(cam->GetAspect(), c.aspect, 1e-6);
  }
}

// GLM's frustum planes (rows of projection x view) as (normal, offset), normalised.
std::vector<glm::dvec4> glmPlanes(const Reference& ref) {
  // GLM indexes columns, so the transpose makes m[i] a row. The clip rule x >= -w then reads (row
  // 3 + row 0) * p >= 0, a plane whose normal points into the frustum.
  glm::dmat4 m = glm::transpose(ref.projection * ref.view);
  std::vector<glm::dvec4> planes;
  for (int i = 0; i < 3; ++i) {
    planes.push_back(m[3] + m[i]);
    planes.push_back(m[3] - m[i]);
  }
  // Dividing by the normal's length turns the plane equation into a true distance, which can be
  // compared with a sphere's radius.
  for (glm::dvec4& p : planes) p /= glm::length(glm::dvec3(p));
  return planes;
}

TEST(Camera, SphereVisibilityAgreesWithGlmFrustumPlanes) {
  std::mt19937 rng(3);
  int decided = 0;
  for (const ViewSetup& s : kSetups) {
    SCOPED_TRACE(testing::Message() << "kind " << s.kind << " fov " << s.fov << " flags " << s.flags);
    glm::mat3 turn = randomTurn(rng), bodyTurn = randomTurn(rng);
    CameraPtr cam = makeCamera(s, turn, PositionClass{0, 0, 0});
    Reference ref(s, turn);
    std::vector<glm::dvec4> planes = glmPlanes(ref);
    double hx, vy;
    slopesOf(s, &hx, &vy);
    MatrixClass m;
    for (int i = 0; i < 3; ++i) m.row[i] = vec(glm::dvec3(bodyTurn[i]));
    std::uniform_real_distribution<double> u(-1.6, 1.6), d(s.nearDistance, s.farDistance * 1.1),
        radius(0.01, 0.2);
    for (int i = 0; i < 400; ++i) {
      double depth = d(rng), span = s.kind == 0 ? depth : s.farDistance;
      // The radius is a fraction of the view's half width at that depth, so near and far spheres
      // are equally likely to cross a side plane.
      double r = radius(rng) * span * hx;
      // The centre is at offset c in the body's axes from pos.
      BoundingSphereClass sphere{{float(u(rng) * r), float(u(rng) * r), float(u(rng) * r)}, float(r)};
      glm::dvec3 offset = glm::dmat3(bodyTurn) * dvec(sphere.centre);
      glm::dvec3 centre = pointAt(turn, u(rng) * span * hx, depth, u(rng) * span * vy);
      if (ref.Depth(centre) < s.nearDistance) continue;  // the side tests look from the near plane there
      VectorClass pos = vec(centre - offset);
      // A sphere counts as hidden only when it lies wholly outside a single plane. One beyond a
      // frustum corner may touch no part of the view and still count as visible, and the camera
      // must answer the same way.
      bool expected = true, borderline = false;
      for (const glm::dvec4& p : planes) {
        double dist = glm::dot(glm::dvec3(p), centre) + p.w;
        // Within this band float and double arithmetic may disagree about the sign, so the sphere
        // is left undecided instead of failing at random.
        if (std::abs(dist + r) < 1e-3 * span) borderline = true;
        if (dist < -r) expected = false;
      }
      if (borderline) continue;
      ++decided;
      // The same sphere is asked about twice: here with an offset centre turned by the body's
      // matrix, and below with a zero centre placed directly. Both must give the same answer.
      EXPECT_EQ(cam->IsSphereVisible(&sphere, &pos, &m), expected) << i;
      VectorClass placed = vec(centre);
      BoundingSphereClass plain{{0, 0, 0}, float(r)};
      EXPECT_EQ(cam->IsSphereVisibleAt(&plain, &placed), expected) << i;
      // The depth tests ignore the side planes and use strict comparisons, so a sphere far off to
      // one side still passes if its depth interval overlaps the range.
      bool depthRange = ref.Depth(centre) - r < s.farDistance && ref.Depth(centre) + r > s.nearDistance;
      EXPECT_EQ(cam->ClassifySphere(&sphere, &pos, &m), depthRange);
      EXPECT_EQ(cam->IsInDepthRange(&plain, &placed), depthRange);
    }
  }
  // Guards against a test that skips nearly everything: of the 3200 spheres tried, more than 2000
  // must have been compared.
  EXPECT_GT(decided, 2000);
}

TEST(Camera, SphereTouchingTheNearPlaneFromBehindIsNotVisible) {
  for (int kind : {0, 1}) {
    ViewSetup s = {kind, 0, 0, 639, 479, 90, 1.333f, 4, 1000, 0};
    CameraPtr cam = makeCamera(s, glm::mat3(1), PositionClass{0, 0, 0});
    BoundingSphereClass sphere{{0, 0, 0}, 1};
    // With near 4 and radius 1, depth 3 ends exactly at 4 and is refused, while 3.01 reaches 4.01
    // and passes. At the other end 1001 - 1 equals the far distance, which is refused too.
    VectorClass touching{0, 3, 0}, reaching{0, 3.01f, 0}, farTouch{0, 1001, 0};
    EXPECT_FALSE(cam->IsSphereVisibleAt(&sphere, &touching)) << kind;
    EXPECT_FALSE(cam->IsInDepthRange(&sphere, &touching)) << kind;
    EXPECT_TRUE(cam->IsSphereVisibleAt(&sphere, &reaching)) << kind;
    EXPECT_TRUE(cam->IsInDepthRange(&sphere, &reaching)) << kind;
    EXPECT_FALSE(cam->IsInDepthRange(&sphere, &farTouch)) << kind;
  }
}

// The smallest distance of a point to any clip plane, relative to w: ties with GLM are skipped.
double clipSlack(const glm::dvec4& c) {
  // The small addend keeps the division defined when w is 0, in the plane of the eye.
  double w = std::abs(c.w) + 1e-9;
  double m = std::min({std::abs(c.w + c.x), std::abs(c.w - c.x), std::abs(c.w + c.y), std::abs(c.w - c.y),
                       std::abs(c.w + c.z), std::abs(c.w - c.z)});
  return m / w;
}
// One bit per clip plane, set when the point is outside it. Behind the eye w is negative and both
// bits of an axis can be set: x = 0 with w = -1 is below 1 and above -1.
int clipCode(const glm::dvec4& c) {
  return (c.x < -c.w) | (c.x > c.w) << 1 | (c.y < -c.w) << 2 | (c.y > c.w) << 3 | (c.z < -c.w) << 4 |
         (c.z > c.w) << 5;
}

TEST(Camera, BoxOutcodeAgreesWithGlmClipSpace) {
  std::mt19937 rng(5);
  int hidden = 0, shown = 0;
  for (const ViewSetup& s : kSetups) {
    SCOPED_TRACE(testing::Message() << "kind " << s.kind << " fov " << s.fov << " flags " << s.flags);
    glm::mat3 turn = randomTurn(rng);
    CameraPtr cam = makeCamera(s, turn, PositionClass{0, 0, 0});
    Reference ref(s, turn);
    double hx, vy;
    slopesOf(s, &hx, &vy);
    // Depths run from behind the eye to beyond the far plane, so boxes that straddle the eye
    // plane, where w changes sign, are covered as well.
    std::uniform_real_distribution<double> u(-2, 2), d(-0.2 * s.farDistance, 1.2 * s.farDistance), size(0.02, 0.3);
    for (int i = 0; i < 300; ++i) {
      double depth = d(rng), span = s.kind == 0 ? std::abs(depth) + s.nearDistance : s.farDistance;
      glm::dvec3 centre = pointAt(turn, u(rng) * span * hx, depth, u(rng) * span * vy);
      glm::dvec3 half{size(rng) * span, size(rng) * span, size(rng) * span};
      VectorClass box[2] = {vec(half), vec(-half)};
      glm::mat3 body = randomTurn(rng);
      MatrixClass m;
      for (int k = 0; k < 3; ++k) m.row[k] = vec(glm::dvec3(body[k]));
      VectorClass pos = vec(centre);

      for (int turned = 0; turned < 2; ++turned) {
        // Only the two given corners are turned; the box spans them per axis.
        glm::dvec3 c0 = dvec(box[0]), c1 = dvec(box[1]);
        // Turning the two corners can swap which one is larger on an axis, so the camera may not
        // assume an order between them.
        if (turned) c0 = glm::dmat3(body) * c0, c1 = glm::dmat3(body) * c1;
        c0 += centre;
        c1 += centre;
        // Starts with the six plane bits set and keeps those shared by the eight corners. A bit
        // left at the end names a plane that has the whole box outside it.
        int all = 63;
        bool tie = false;
        for (int k = 0; k < 8; ++k) {
          glm::dvec3 corner{(k & 1 ? c1 : c0).x, (k & 2 ? c1 : c0).y, (k & 4 ? c1 : c0).z};
          glm::dvec4 clip = ref.Clip(corner);
          if (clipSlack(clip) < 1e-4) tie = true;
          all &= clipCode(clip);
        }
        if (tie) continue;
        int expected = all == 0;
        (expected ? shown : hidden)++;
        // Despite the word outcode, the result is 1 when no single plane excludes the box and 0
        // when one does.
        EXPECT_EQ(turned ? cam->GetBoxOutcode(box, &pos, &m) : cam->GetSegmentOutcode(box, &pos), expected) << i;
      }
    }
  }
  EXPECT_GT(hidden, 500);
  EXPECT_GT(shown, 500);
}

// Liang-Barsky on GLM's clip coordinates: the part of a-b inside the frustum.
bool glmClip(const Reference& ref, glm::dvec3 a, glm::dvec3 b, double* t0, double* t1) {
  glm::dvec4 ca = ref.Clip(a), cb = ref.Clip(b);
  *t0 = 0;
  *t1 = 1;
  for (int axis = 0; axis < 3; ++axis)
    for (int sign : {1, -1}) {
      // Signed distances to the plane, negative outside. With da = -1 and db = 3 the crossing is
      // at -1 / -4 = 0.25 of the way.
      double da = ca.w + sign * ca[axis], db = cb.w + sign * cb[axis];
      if (da < 0 && db < 0) return false;
      double t = da / (da - db);
      // An end outside moves the start forward or the end back. t is used only when the signs
      // differ, so the zero divisor of two equal distances never reaches the result.
      if (da < 0) *t0 = std::max(*t0, t);
      if (db < 0) *t1 = std::min(*t1, t);
    }
  return *t0 <= *t1;
}

// A clipped end lies on the segment a-b near GLM's parameter t, inside GLM's
// frustum, and on its boundary unless t is an end of the segment. Where a
// segment grazes a plane the parameter is ill-conditioned, hence the loose
// parameter check and the tight boundary check.
void expectClippedEnd(const Reference& ref, const VectorClass& got, const glm::dvec3& a, const glm::dvec3& b,
                      double t) {
  glm::dvec3 d = b - a, p = dvec(got);
  double length = glm::length(d);
  // Projects the clipped point onto the segment: 0 at a, 1 at b. The check below then measures how
  // far it strays sideways from the line.
  double along = glm::dot(p - a, d) / (length * length);
  EXPECT_NEAR(glm::length(p - (a + d * along)), 0, 1e-5 * length + 1e-3);
  EXPECT_NEAR(along, t, 2e-3);
  glm::dvec4 c = ref.Clip(p);
  // The largest normalised coordinate: below 1 inside the frustum, exactly 1 on its boundary.
  double ndc = std::max({std::abs(c.x), std::abs(c.y), std::abs(c.z)}) / c.w;
  EXPECT_LE(ndc, 1 + 1e-3);
  if (t > 0 && t < 1) {
    EXPECT_NEAR(ndc, 1, 1e-3);
  }
}

TEST(Camera, LineClippingAgreesWithGlmClipSpace) {
  std::mt19937 rng(9);
  int kept = 0, dropped = 0;
  for (const ViewSetup& s : kSetups) {
    // Kind 1 does not clip lines at all; OrthographicCameraDoesNotClipLines covers that.
    if (s.kind != 0) continue;
    SCOPED_TRACE(testing::Message() << "fov " << s.fov << " flags " << s.flags);
    glm::mat3 turn = randomTurn(rng);
    CameraPtr cam = makeCamera(s, turn, PositionClass{0, 0, 0});
    Reference ref(s, turn);
    double hx, vy;
    slopesOf(s, &hx, &vy);
    std::uniform_real_distribution<double> u(-2, 2), d(-0.3 * s.farDistance, 1.3 * s.farDistance);
    for (int i = 0; i < 300; ++i) {
      glm::dvec3 ends[2];
      for (glm::dvec3& e : ends) {
        double depth = d(rng), span = std::abs(depth) + 1;
        e = pointAt(turn, u(rng) * span * hx, depth, u(rng) * span * vy);
      }
      double t0, t1;
      bool inside = glmClip(ref, ends[0], ends[1], &t0, &t1);
      VectorClass a = vec(ends[0]), b = vec(ends[1]);
      // ClipLine overwrites both ends in place, so the originals are kept in ends for the
      // comparison.
      int result = cam->ClipLine(&a, &b, 0);
      double length = glm::length(ends[1] - ends[0]);
      if (inside && (t1 - t0) * length < 1e-2 * s.farDistance) continue;  // grazing: a tie either way
      EXPECT_EQ(result, inside) << i;
      if (!inside) {
        ++dropped;
        continue;
      }
      ++kept;
      expectClippedEnd(ref, a, ends[0], ends[1], t0);
      expectClippedEnd(ref, b, ends[0], ends[1], t1);

      // Moving only the second end: from a point inside, it stops where the segment leaves.
      glm::dvec3 start = pointAt(turn, 0.3 * hx * 50, 50, -0.2 * vy * 50);
      // The start lies at 0.3 and 0.2 of the half extents at depth 50, which is between near and
      // far for each perspective setup. Only the second end can therefore need to move.
      VectorClass pa = vec(start), pb = vec(ends[1]);
      EXPECT_EQ(cam->ClipPolygon(&pa, &pb, 0), 1);
      ASSERT_TRUE(glmClip(ref, start, ends[1], &t0, &t1));
      expectClippedEnd(ref, pb, start, ends[1], t1);
      EXPECT_NEAR(glm::length(dvec(pa) - start), 0, 1e-4);
    }
  }
  EXPECT_GT(kept, 100);
  EXPECT_GT(dropped, 100);
}

TEST(Camera, ClippingMarginWidensTheFrustum) {
  ViewSetup s = {0, 0, 0, 639, 479, 90, 1, 1, 100, 0};
  CameraPtr cam = makeCamera(s, glm::mat3(1), PositionClass{0, 0, 0});
  // Both ends just beyond the right plane (x = y): gone without margin, kept with one.
  VectorClass a{10.5f, 10, 0}, b{10.5f, 0.5f, 0};
  // The first end is 0.5 / sqrt(2) = 0.35 outside the right plane, within the margin of 1, so it
  // stays. The second is 7.07 outside and has to be pulled back. Copies are needed because
  // ClipLine may change its arguments.
  VectorClass wa = a, wb = b;
  EXPECT_EQ(cam->ClipLine(&a, &b, 0), 0);
  EXPECT_EQ(cam->ClipLine(&wa, &wb, 1), 1);
  EXPECT_NEAR(wa.x, 10.5f, 1e-6);
  EXPECT_NEAR((wb.y - wb.x) / std::sqrt(2.0f) + 1, 0, 1e-4);  // on the widened plane
  // The near plane moves out by the margin as well.
  VectorClass n0{0, 10, 0}, n1{0, 0.5f, 0};
  EXPECT_EQ(cam->ClipLine(&n0, &n1, 0), 1);
  // Without a margin the end stops at the near distance 1; with a margin of 1 the plane moves to
  // depth 0, so 0.5 is kept.
  EXPECT_NEAR(n1.y, 1, 1e-6);
  n1 = VectorClass{0, 0.5f, 0};
  EXPECT_EQ(cam->ClipLine(&n0, &n1, 1), 1);
  EXPECT_NEAR(n1.y, 0.5f, 1e-6);
}

TEST(Camera, OrthographicCameraDoesNotClipLines) {
  ViewSetup s = {1, 0, 0, 639, 479, 30, 1.333f, 1, 1000, 0};
  CameraPtr cam = makeCamera(s, glm::mat3(1), PositionClass{0, 0, 0});
  VectorClass a{0, -50, 0}, b{5000, 5000, 0};
  // For kind 1 a result of 0 does not mean that the line lies outside; both ends are left as they
  // were.
  EXPECT_EQ(cam->ClipLine(&a, &b, 0), 0);
  EXPECT_EQ(cam->ClipPolygon(&a, &b, 0), 0);
  EXPECT_EQ(a.y, -50);
  EXPECT_EQ(b.x, 5000);
}

TEST(Camera, ScreenTestsTruncateAndClipAlongTheCentreLine) {
  ViewSetup s = {0, 100, 50, 739, 529, 90, 1.333f, 1, 1000, 0};  // centre (419.5, 289.5)
  CameraPtr cam = makeCamera(s, glm::mat3(1), PositionClass{0, 0, 0});
  struct Case {
    VectorClass p;
    int margin, onScreen;
  };
  const Case cases[] = {
      {{739.9f, 0.5f, 529.9f}, 0, 1}, {{740.0f, 0.5f, 300}, 0, 0}, {{99.5f, 0.5f, 300}, 0, 0},
      {{95, 0.5f, 300}, 5, 1},        {{400, 0.5f, 45.9f}, 5, 1},  {{400, 0.5f, 44.9f}, 5, 0},
      {{400, -0.01f, 300}, 0, 0},     {{1e30f, 0.5f, 300}, 0, 0},  {{NAN, 0.5f, 300}, 0, 0},
  };
  // Coordinates are truncated before the comparison: 739.9 becomes 739 and is on screen, 740 is
  // not. Here a margin widens the rectangle, so 45.9 passes as 45 = 50 - 5 and 44.9 fails. Huge
  // values and NaN must be refused.
  for (const Case& c : cases) EXPECT_EQ(cam->IsOnScreenMargin(&c.p, c.margin), c.onScreen) << c.p.x << " " << c.p.z;

  float inside[3] = {400, 0.5f, 300};
  // A point already on screen returns 0 and needs no clipping; the points below, which are moved,
  // return 1.
  EXPECT_EQ(cam->ClipToScreen(inside), 0);
  for (int margin : {0, 10}) {
    // Far right and a little low; then far below and a little left.
    for (auto start : {std::array<float, 3>{1500, 0.5f, 400}, std::array<float, 3>{300, 0.5f, 3000},
                       std::array<float, 3>{-900, 0.5f, -900}}) {
      float p[3] = {start[0], start[1], start[2]};
      // Unlike in IsOnScreenMargin, the margin shrinks the rectangle here: with 10 the x range is
      // 110 to 729.
      EXPECT_EQ(cam->ClipToScreenMargin(p, margin), 1);
      EXPECT_GE(p[0], 100 + margin - 1e-3);
      EXPECT_LE(p[0], 739 - margin + 1e-3);
      EXPECT_GE(p[2], 50 + margin - 1e-3);
      EXPECT_LE(p[2], 529 - margin + 1e-3);
      // Still on the ray from the centre through the original point.
      double cross = (p[0] - 419.5) * (start[2] - 289.5) - (p[2] - 289.5) * (start[0] - 419.5);
      // The cross product is zero when both points lie on one line through the centre; the
      // tolerance scales with the starting distance.
      EXPECT_NEAR(cross, 0, 1e-2 * std::hypot(start[0], start[2]));
      EXPECT_EQ(p[1], 0.5f);
    }
  }
}

TEST(Camera, OctantsRunClockwiseFromNorthAndFlagTheViewSectors) {
  CameraPtr cam(cameraCreate(0));
  std::mt19937 rng(1);
  std::uniform_real_distribution<double> angle(0, 2 * M_PI);
  for (int i = 0; i < 500; ++i) {
    double heading = angle(rng);  // clockwise from +y
    int expected = int(heading / (M_PI / 4));
    // Skips headings that practically sit on the border between two octants, where rounding could
    // pick either.
    if (std::abs(heading - (expected + 0.5) * M_PI / 4) > M_PI / 8 - 1e-6) continue;
    EXPECT_EQ(cam->GetOctant(std::sin(heading), std::cos(heading)), expected) << heading;
  }

  struct Case {
    int kind;
    float fov;
    int flags;
    int spread;
  };
  // The spread is how many octants on each side of the view direction are flagged. It grows with
  // the angle, and triple width gives 3 even at 40 degrees.
  const Case cases[] = {{0, 60, 0, 1}, {0, 100, 0, 2}, {0, 175, 0, 3}, {0, 40, CAMERA_TRIPLE_WIDTH, 3}, {1, 30, 0, 2}};
  // Looking east-north-east: heading 67.5 degrees, octant 1.
  glm::mat3 turn = glm::mat3_cast(glm::angleAxis(float(glm::radians(-67.5)), glm::vec3(0, 0, 1)));
  for (const Case& c : cases) {
    ViewSetup s = {c.kind, 0, 0, 639, 479, c.fov, 1.333f, 1, 1000, c.flags};
    CameraPtr view = makeCamera(s, turn, PositionClass{0, 0, 0});
    EXPECT_EQ(view->GetViewOctant(), 1);
    int* flags = view->GetClipRecord();
    for (int o = 0; o < 8; ++o) {
      // Distance around the circle, taking the shorter way: octant 7 is 6 steps from octant 1 one
      // way and 2 the other, so it counts as 2. A spread of 1 flags octants 0, 1 and 2.
      int distance = std::min((o - 1 + 8) % 8, (1 - o + 8) % 8);
      EXPECT_EQ(flags[o], distance <= c.spread) << "fov " << c.fov << " octant " << o;
    }
  }
}

TEST(Camera, NewCameraAndTheRasterizerView) {
  CameraPtr cam(cameraCreate(1));
  CameraParams* p = nullptr;
  cam->GetParams(&p);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->kind, 1);
  EXPECT_EQ(p->fov, 0);
  EXPECT_EQ(p->environment, nullptr);
  MatrixClass m;
  cam->GetOrientation(&m);
  EXPECT_EQ(m.row[0].x, 1);
  EXPECT_EQ(m.row[2].z, 1);
  PositionClass at;
  EXPECT_EQ(cam->GetPosition(&at)->x, 0);
  // Only kinds 0 and 1 exist; for others cameraCreate returns null, which gfxCreateCamera passes
  // on for kind 5 below.
  EXPECT_EQ(cameraCreate(2), nullptr);
  EXPECT_EQ(cameraCreate(-1), nullptr);

  ViewSetup s = {0, 8, 4, 647, 483, 75, 1.333f, 2, 900, 0};
  std::mt19937 rng(2);
  glm::mat3 turn = randomTurn(rng);
  CameraPtr view = makeCamera(s, turn, PositionClass{123456.5, -7.25, 300});
  CameraView v;
  view->FillView(&v);
  Reference ref(s, turn);
  // The rasterizer puts xScale and yScale on the diagonal of its projection, as GLM does.
  EXPECT_NEAR(v.xScale, ref.projection[0][0], 1e-5);
  // The scales are the reciprocals of the slopes: at 75 degrees xScale is 1 / 0.767 = 1.303, and
  // yScale is that times the aspect, 1.737.
  EXPECT_NEAR(v.yScale, ref.projection[1][1], 1e-5);
  EXPECT_EQ(v.nearDistance, 2);
  EXPECT_EQ(v.farDistance, 900);
  EXPECT_EQ(v.perspective, 1);
  EXPECT_EQ(v.viewport[0], 8);
  EXPECT_EQ(v.viewport[1], 4);
  // The view carries the inclusive right and bottom edges, not a width and height.
  EXPECT_EQ(v.viewport[2], 647);
  EXPECT_EQ(v.viewport[3], 483);
  EXPECT_FLOAT_EQ(v.position.x, 123456.5f);
  EXPECT_FLOAT_EQ(v.orientation.row[1].y, turn[1].y);
  PositionClass w{123457.5, -6.25, 299};
  VectorClass rel;
  // World position minus camera position, without turning into camera axes: 123457.5 - 123456.5 =
  // 1 and 299 - 300 = -1.
  view->GetRelativePosition(&rel, &w);
  EXPECT_FLOAT_EQ(rel.x, 1);
  EXPECT_FLOAT_EQ(rel.z, -1);
  VectorClass dir;
  EXPECT_FLOAT_EQ(view->GetViewDirection(&dir)->z, turn[1].z);
}

TEST(Camera, RendererMakesReleasesAndSwitchesCameras) {
  RendererClass renderer;
  CameraClass* cam = renderer.gfxCreateCamera(0);
  CameraClass* other = renderer.gfxCreateCamera(1);
  ASSERT_NE(cam, nullptr);
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(renderer.gfxCreateCamera(5), nullptr);

  // A camera with its own environment brings it; one without gets the default.
  SceneEnvironment own = {};
  // The camera keeps the address and not a copy, as the next check shows, so own has to stay alive
  // while the camera can hand it out.
  static_cast<CameraBaseClass*>(cam)->Params().environment = &own;
  EXPECT_EQ(renderer.gfxSetCurrentCamera(cam), &own);
  EXPECT_EQ(renderer.gfxGetCurrentCamera(), cam);
  EXPECT_EQ(renderer.gfxSetCurrentCamera(other), &renderer.DefaultEnvironment());
  EXPECT_EQ(renderer.gfxSetCurrentCamera(nullptr), &renderer.DefaultEnvironment());

  renderer.gfxSetCurrentCamera(cam);
  // Release takes the address of the pointer, sets it to null and also clears the current camera
  // if it was this one, so no dangling pointer remains in either place.
  renderer.gfxReleaseCamera(&cam);
  EXPECT_EQ(cam, nullptr);
  EXPECT_EQ(renderer.gfxGetCurrentCamera(), nullptr);
  renderer.gfxReleaseCamera(&other);
  renderer.gfxReleaseCamera(&other);  // null is accepted
  renderer.gfxReleaseCamera(nullptr);
}

}  // namespace
