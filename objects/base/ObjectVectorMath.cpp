/*
 * Builds orientation matrices from angles or directions and reads angles back out of them, with
 * quaternion products, angle wrapping, random scatter and turret slewing beside them. The routines
 * keep no state of their own; the random scatter draws on the shell's generator and the wrapping
 * prints through the shell. Limited turret slews wrap the target and the current angle about one
 * centre, clamp the target, then share one stepping helper.
 */
#include "ObjectVectorMath.h"

#include <cmath>
#include <utility>

#include "Shell.h"
#include "VectorMath.h"

namespace {

// Leaves a row shorter than the float epsilon as it is rather than dividing by ~0.
void normalizeRow(VectorClass* v) {
  float length = v->Length();
  if (length > VECTOR_EPSILON) *v = *v * (1.0f / length);
}

}  // namespace

// At zero angles right is +x, forward +y and up +z. Heading turns forward from +y toward +x, and a
// positive roll lowers the right side: with heading and pitch 0 and a roll of a quarter turn,
// right becomes (0, 0, -1).
MatrixClass* fmatSetHeadingPitchRoll(MatrixClass* m, float h, float p, float r) {
  float sh = std::sin(h), ch = std::cos(h), sp = std::sin(p), cp = std::cos(p), sr = std::sin(r),
        cr = std::cos(r);
  m->row[1] = {cp * sh, cp * ch, sp};
  m->row[0] = {sp * sh * sr + ch * cr, sp * ch * sr - sh * cr, -cp * sr};
  m->row[2] = fvecCrossByValue(m->row[0], m->row[1]);
  return m;
}

// The direction needs a horizontal part: for one straight up or down, right has no length, and the
// cross product leaves up at zero too. Both vectors are computed before the matrix is written, so
// d may point at one of its rows.
MatrixClass* fmatSetFromForward(MatrixClass* m, const VectorClass* d) {
  VectorClass forward = *d;
  normalizeRow(&forward);
  VectorClass right(d->y, -d->x, 0.0f);
  normalizeRow(&right);
  m->row[0] = right;
  m->row[1] = forward;
  m->row[2] = fvecCrossByValue(right, forward);
  return m;
}

// The length of d does not matter. The zero tests give a firm 0 where atan2 could answer pi for a
// negative zero. For (1, 1, 0) the heading is pi/4 and the pitch 0; for (0, 0, 5) they are 0 and
// pi/2.
VectorClass* fvecSetAnglesFromDirection(VectorClass* angles, const VectorClass* d) {
  float heading = (d->x == 0.0f && d->y == 0.0f) ? 0.0f : std::atan2(d->x, d->y);
  float horizontal = std::sqrt(d->x * d->x + d->y * d->y);
  float pitch = (d->z == 0.0f && horizontal == 0.0f) ? 0.0f : std::atan2(d->z, horizontal);
  *angles = {pitch, heading, 0.0f};
  return angles;
}

VectorClass* fvecSetAnglesFromMatrix(VectorClass* angles, const MatrixClass* m) {
  const VectorClass& f = m->row[1];
  const VectorClass& r = m->row[0];
  const VectorClass& u = m->row[2];
  // Rounding can push f.z slightly past 1, where asin gives NaN; such values take the vertical
  // branch. Inside it, right.z is -cos p sin r and up.z is cos p cos r, so the negated atan2
  // returns the roll.
  if (f.z > -1.0f && f.z < 1.0f) {
    float heading = (f.x == 0.0f && f.y == 0.0f) ? 0.0f : std::atan2(f.x, f.y);
    float roll = (r.z == 0.0f && u.z == 0.0f) ? 0.0f : -std::atan2(r.z, u.z);
    *angles = {std::asin(f.z), heading, roll};
  } else {
    *angles = {f.z > 0.0f ? 1.5707964f : -1.5707964f, 0.0f, 0.0f};
  }
  return angles;
}

// Right keeps its direction and forward takes the correction. With right (1, 0, 0) and forward
// (0.1, 1, 0), up is (0, 0, 1) and forward becomes (0, 1, 0). Forward needs no normalising, as it
// is the cross product of two perpendicular unit vectors.
MatrixClass* fmatOrthonormalize(MatrixClass* m) {
  normalizeRow(&m->row[0]);
  m->row[2] = fvecCrossByValue(m->row[0], m->row[1]);
  normalizeRow(&m->row[2]);
  m->row[1] = fvecCrossByValue(m->row[2], m->row[0]);
  return m;
}

MatrixClass* fmatFromRows(MatrixClass* out, const VectorClass* row0, const VectorClass* row1,
                          const VectorClass* row2) {
  // Rows are copied in turn, so a later source must not point at a row of out that is already
  // overwritten.
  out->row[0] = *row0;
  out->row[1] = *row1;
  out->row[2] = *row2;
  return out;
}

MatrixClass* fmatTranspose(MatrixClass* out, const MatrixClass* m) {
  // Built in a local first, so out may be m itself.
  MatrixClass r = {{{m->row[0].x, m->row[1].x, m->row[2].x},
                    {m->row[0].y, m->row[1].y, m->row[2].y},
                    {m->row[0].z, m->row[1].z, m->row[2].z}}};
  *out = r;
  return out;
}

void QuaternionClass::FromAngles(float p, float h, float r) {
  float sp = std::sin(p * 0.5f), cp = std::cos(p * 0.5f);
  float sh = std::sin(h * 0.5f), ch = std::cos(h * 0.5f);
  float sr = std::sin(r * 0.5f), cr = std::cos(r * 0.5f);
  // The half-angle products combine roll about y, pitch about x and heading about -z, and give a
  // unit quaternion. A heading of pi/2 alone gives w = 0.707 and z = -0.707.
  w = sh * sp * sr + cp * ch * cr;
  x = sr * sh * cp + cr * sp * ch;
  y = sr * cp * ch - sh * sp * cr;
  z = sr * sp * ch - cr * sh * cp;
}

void QuaternionClass::Inverse(QuaternionClass* out) const {
  float n = w * w + x * x + y * y + z * z;
  float e = n > 0.0f ? 1.0f / n : 1.0f;
  *out = {w * e, -x * e, -y * e, -z * e};
}

QuaternionClass* quatSubtract(QuaternionClass* out, const QuaternionClass* a, const QuaternionClass* b) {
  *out = {a->w - b->w, a->x - b->x, a->y - b->y, a->z - b->z};
  return out;
}

QuaternionClass* quatMulScalar(QuaternionClass* out, const QuaternionClass* q, float s) {
  *out = {q->w * s, q->x * s, q->y * s, q->z * s};
  return out;
}

QuaternionClass* quatScalarMul(QuaternionClass* out, float s, const QuaternionClass* q) {
  return quatMulScalar(out, q, s);
}

QuaternionClass* quatMultiply(QuaternionClass* out, const QuaternionClass* a, const QuaternionClass* b) {
  // The order of the factors counts: x times y gives z = 1, while y times x gives z = -1.
  QuaternionClass r = {a->w * b->w - a->x * b->x - a->y * b->y - a->z * b->z,
                       a->w * b->x + a->x * b->w + a->y * b->z - a->z * b->y,
                       a->w * b->y - a->x * b->z + a->y * b->w + a->z * b->x,
                       a->w * b->z + a->x * b->y - a->y * b->x + a->z * b->w};
  *out = r;
  return out;
}

float mathWrapAngleNear(float a, float b) {
  // A NaN or infinity would never come inside, and a huge angle would take millions of steps.
  if (!std::isfinite(a) || !std::isfinite(b)) {
    shellPrintf("...angle %f about %f is not a number: taken as 0!", static_cast<double>(a), static_cast<double>(b));
    return 0.0f;
  }
  // Beyond 32 turns the remainder brings the angle close in one go, and the loops below only
  // settle the edges. Nearer angles just step: 7 about 0 becomes 0.717.
  if (std::fabs(static_cast<double>(a) - b) > 64.0 * OBJ_PI)
    a = static_cast<float>(b + std::remainder(static_cast<double>(a) - b, 2.0 * OBJ_PI));
  // Compared in double so that an angle a float step outside the interval still moves.
  while (a <= b - OBJ_PI) a += OBJ_TWO_PI;
  while (a >= b + OBJ_PI) a -= OBJ_TWO_PI;
  return a;
}

float mathWrapAnglePi(float a) { return mathWrapAngleNear(a, 0.0f); }

int mathSolveQuadratic(float a, float b, float c, float* t1, float* t2) {
  float d = b * b - 4.0f * a * c;
  // Written as negated tests so that NaN is refused too. On 0 the outputs are left untouched, and
  // a double root counts as none. For 1, -3, 2 the roots are 1 and 2; negating all three
  // coefficients gives them as 2 and 1.
  if (!(d > 0.0f) || !(std::fabs(a) > VECTOR_EPSILON)) return 0;
  float root = std::sqrt(d);
  *t1 = (-b - root) / (2.0f * a);
  *t2 = (-b + root) / (2.0f * a);
  return 1;
}

float fvecApproxLength2D(const VectorClass* v) {
  float large = std::fabs(v->x), small = std::fabs(v->y);
  if (large < small) std::swap(large, small);
  // An axis-aligned vector gets its exact length instead of 0.96 of it. For (3, 4) the estimate
  // below is 3.84 + 1.2 = 5.04.
  if (small < VECTOR_EPSILON) return large;
  return 0.96f * large + 0.4f * small;
}

float mathRandomVariation(float value, float f) {
  if (!(value > 0.0f) || !(f > 0.0f && f <= 1.0f) || !g_Shell.rnd) return value;
  // The draw is centred by subtracting 1: value 100 with f 0.2 and a draw of 1.5 gives 110, and a
  // draw of 0 gives 80.
  float r = g_Shell.rnd->rndGetFloat(2.0f);
  return value * (1.0f + f * (r - 1.0f));
}

VectorClass* fvecDivScalar(VectorClass* out, const VectorClass* v, float s) {
  *out = *v * (1.0f / s);
  return out;
}

Vector2Class* fvec2MulScalar(Vector2Class* out, const Vector2Class* v, float s) {
  *out = {v->x * s, v->y * s};
  return out;
}

Vector2Class* fvec2ScalarMul(Vector2Class* out, float s, const Vector2Class* v) {
  return fvec2MulScalar(out, v, s);
}

namespace {

// Moves *angle toward target by at most maxStep; 1 when it got there.
int slewToward(float* angle, float target, float maxStep) {
  // A plain difference, so both angles must already be wrapped about the same centre.
  float difference = target - *angle;
  if (std::fabs(difference) <= VECTOR_EPSILON) return 1;
  if (std::fabs(difference) <= maxStep) {
    *angle = target;
    return 1;
  }
  *angle += difference > 0.0f ? maxStep : -maxStep;
  return 0;
}

float clampf(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

}  // namespace

int TurretAnglesClass::SlewYaw(float target, float maxStep, float minYaw, float maxYaw) {
  // Wrapping both angles about the middle of the limits keeps the path inside them, even when the
  // other way round is shorter. With limits 1 and 5, yaw 1.5 and target -1, the target becomes
  // 5.28, is clamped to 5, and yaw climbs through 3. Reaching the clamped limit also answers 1.
  float mid = (minYaw + maxYaw) * 0.5f;
  target = clampf(mathWrapAngleNear(target, mid), minYaw, maxYaw);
  yaw = mathWrapAngleNear(yaw, mid);
  return slewToward(&yaw, target, maxStep);
}

int TurretAnglesClass::SlewPitch(float target, float maxStep, float minPitch, float maxPitch, float reference) {
  // The caller's reference replaces the middle of the limits as the wrapping centre, so both
  // limits should lie within half a turn of it.
  target = clampf(mathWrapAngleNear(target, reference), minPitch, maxPitch);
  pitch = mathWrapAngleNear(pitch, reference);
  return slewToward(&pitch, target, maxStep);
}

int TurretAnglesClass::SlewPitchFree(float target, float maxStep) {
  // Here the difference is wrapped, not the angles: from 3 to -3 it is 0.283, so pitch climbs past
  // pi and lands on -3 in the last step.
  float difference = mathWrapAnglePi(target - pitch);
  if (std::fabs(difference) <= VECTOR_EPSILON) return 1;
  if (std::fabs(difference) <= maxStep) {
    pitch = target;
    return 1;
  }
  pitch += difference > 0.0f ? maxStep : -maxStep;
  return 0;
}
