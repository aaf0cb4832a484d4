// VectorClass: a float 3-vector. Body axes are x right, y forward, z up.
// Trivial like the records that hold it (zero-filled by their owners), so a
// plain declaration leaves it unset: write VectorClass v{} for zero.
#pragma once

struct VectorClass {
  float x;
  float y;
  float z;

  VectorClass() = default;
  VectorClass(float ax, float ay, float az) : x(ax), y(ay), z(az) {}

  // Length without a square root; good to a few percent.
  float ApproxLength() const;
  // Exact length.
  float Length() const;
  // Divide by the exact length; a vector shorter than the float epsilon stays as it is.
  void Normalize();
  // The same with ApproxLength.
  void NormalizeApprox();

  float Dot(const VectorClass& o) const { return x * o.x + y * o.y + z * o.z; }
  VectorClass operator+(const VectorClass& o) const { return {x + o.x, y + o.y, z + o.z}; }
  VectorClass operator-(const VectorClass& o) const { return {x - o.x, y - o.y, z - o.z}; }
  VectorClass operator*(float s) const { return {x * s, y * s, z * s}; }
  VectorClass operator-() const { return {-x, -y, -z}; }
};
static_assert(sizeof(VectorClass) == 12);
static_assert(__is_trivial(VectorClass));

// Below this a length counts as zero: nothing is divided by it.
constexpr float VECTOR_EPSILON = 1.1920929e-7f;
