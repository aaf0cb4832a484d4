/*
 * Reads keyed motion from a byte source and applies it to model nodes. animCreateTrack picks the
 * class, Read fills its keys, Bind prepares a node for morphing, and Evaluate or SetKey then pose
 * the node through AnimationNodeInterface. Rotations and positions go to the node's setters, while
 * morphs write vertex positions into its level-0 mesh. The target is passed in with each call and
 * posing changes no track data, so several model instances can share one track.
 */
#include "AnimationTrackClass.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Shell.h"
#include "common/ByteOrder.h"
#include "common/VectorMath.h"
#include "interfaces/fmg.h"

namespace {

constexpr char kListError[] = "...error reading mesh animation list!!";
// Mesh vertex counts are 16-bit: a larger list can match no mesh and only comes from a broken file.
constexpr int32_t kMaxMorphVertices = 32767;

// Reads count records of floats; records past a short read stay as they were.
int readFloats(AnimationSourceInterface* file, float* out, int count) {
  // Raw bytes are read first and decoded as little-endian, whatever the host's byte order.
  std::vector<uint8_t> bytes(size_t(count) * 4);
  int got = file->Read(bytes.data(), count * 4);
  // Whole floats alone are taken: 10 bytes out of 16 set two floats, and the result is 0.
  for (int i = 0; i < got / 4; ++i) out[i] = getLEFloat(&bytes[size_t(i) * 4]);
  return got == count * 4;
}

int readVectors(AnimationSourceInterface* file, VectorClass* out, int count) {
  std::vector<uint8_t> bytes(size_t(count) * 12);
  int got = file->Read(bytes.data(), count * 12);
  for (int i = 0; i < got / 12; ++i)
    out[i] = VectorClass{getLEFloat(&bytes[size_t(i) * 12]), getLEFloat(&bytes[size_t(i) * 12 + 4]),
                         getLEFloat(&bytes[size_t(i) * 12 + 8])};
  // With a count of 0 both sides are 0, so an empty list counts as completely read.
  return got == count * 12;
}

int readQuaternion(AnimationSourceInterface* file, AnimationQuaternion* q) {
  // Components that a short read misses become 0, and the quaternion is stored even then.
  float f[4] = {};
  int whole = readFloats(file, f, 4);
  *q = AnimationQuaternion{f[0], f[1], f[2], f[3]};
  return whole;
}

// The vertex count of a morph list; 0 (and the message) for a count no mesh can have.
int readVertexCount(AnimationSourceInterface* file, int32_t* count) {
  uint8_t bytes[4];
  *count = 0;
  if (file->Read(bytes, 4) != 4) {
    shellPrintf(kListError);
    return 0;
  }
  // The count is signed, so FF FF FF FF reads as -1 and is refused. The upper limit also bounds
  // the lists allocated from it, to 32767 * 12 bytes each.
  int32_t k = int32_t(getLE32(bytes));
  if (k < 0 || k > kMaxMorphVertices) {
    shellPrintf(kListError);
    return 0;
  }
  *count = k;
  return 1;
}

bool validKey(int k) { return k >= 0 && k < ANIMATION_KEY_COUNT; }
// The last span is 8, which keeps keys[k + 1] inside the ten keys.
bool validSpan(int k) { return k >= 0 && k < ANIMATION_KEY_COUNT - 1; }

void setRotation(AnimationNodeInterface* target, const AnimationQuaternion& q) {
  MatrixClass m = animQuaternionToMatrix(q);
  target->SetAnimationOrientation(&m);
}

// f is not clamped, so a negative fraction extrapolates: from 0 to 2 at f = -0.5 gives -1.
VectorClass lerp(const VectorClass& a, const VectorClass& b, float f) { return a + (b - a) * f; }

// The mesh a morph of count vertices may act on, or null.
MeshData* morphMesh(AnimationNodeInterface* node, int count) {
  MeshData* mesh = node->GetLevel0Mesh();
  if (!mesh || !mesh->vertices || mesh->vertexCount != count) return nullptr;
  return mesh;
}

// For both morph kinds: the node gets ready for morphing when its level-0 mesh fits.
MeshData* bindMorph(AnimationNodeInterface* target, int count) {
  MeshData* mesh = target->GetLevel0Mesh();
  // When the count differs, the node is left as it was and is not marked for morphing.
  if (!mesh || mesh->vertexCount != count) return nullptr;
  target->BindForMorphing();
  return target->GetLevel0Mesh();  // an instance's own copy now
}

}  // namespace

// ---- quaternions ---------------------------------------------------------------------------

AnimationQuaternion animSlerp(const AnimationQuaternion& q1, const AnimationQuaternion& q2, float u) {
  // Returning the end keys directly also clamps u, so rotations hold at a key where positions
  // would extrapolate.
  if (u <= 0) return q1;
  if (u >= 1) return q2;
  float c = q1.w * q2.w + q1.x * q2.x + q1.y * q2.y + q1.z * q2.z;
  float d = std::fabs(c);
  // Nearly equal keys would make sin(alpha) close to 0 and the division below useless. The negated
  // test also catches NaN and a d that rounding pushed above 1, where acos has no result.
  if (!(1.0f - d > VECTOR_EPSILON)) return q1;
  float alpha = std::acos(d);
  // For keys with a dot product of 0.7071, alpha is 45 degrees; at u = 0.5 both weights are
  // sin(22.5) / sin(45), about 0.541.
  float s = 1.0f / std::sin(alpha);
  // q and -q are one orientation: a negative dot product takes the other sign of q2.
  float a = s * std::sin(u * alpha);
  if (c < 0) a = -a;
  float b = s * std::sin((1.0f - u) * alpha);
  return {b * q1.w + a * q2.w, b * q1.x + a * q2.x, b * q1.y + a * q2.y, b * q1.z + a * q2.z};
}

MatrixClass animQuaternionToMatrix(const AnimationQuaternion& q) {
  MatrixClass m;
  m.row[0] = {1 - 2 * (q.y * q.y + q.z * q.z), 2 * (q.x * q.y + q.w * q.z), 2 * (q.x * q.z - q.w * q.y)};
  m.row[1] = {2 * (q.x * q.y - q.w * q.z), 1 - 2 * (q.x * q.x + q.z * q.z), 2 * (q.y * q.z + q.w * q.x)};
  // The third row follows from the first two. With w = z = 0.7071 and x = y = 0, these are (0, 1,
  // 0) and (-1, 0, 0), a quarter turn about z.
  fvecCross(&m.row[2], &m.row[0], &m.row[1]);
  return m;
}

// ---- sources -------------------------------------------------------------------------------

int AnimationFileSource::Read(void* buffer, int bytes) {
  // Zero bytes is how a source reports that nothing was read; the readers above then see a short
  // read.
  if (!m_Fmg || bytes <= 0) return 0;
  return m_Fmg->fmgReadFile(m_File, buffer, bytes);
}

int AnimationMemorySource::Read(void* buffer, int bytes) {
  if (bytes <= 0) return 0;
  // m_Offset never passes m_Size, so the subtraction cannot wrap. Asking for 16 bytes with 10 left
  // returns 10.
  size_t n = std::min(size_t(bytes), m_Size - m_Offset);
  if (n) memcpy(buffer, m_Data + m_Offset, n);
  m_Offset += n;
  return int(n);
}

// ---- the base and the maker ----------------------------------------------------------------

void AnimationTrackClass::Destroy(int flags) {
  // After a call with bit 0 set the object is gone, and the caller must drop its pointer.
  if (flags & 1) delete this;
}
void AnimationTrackClass::Bind(AnimationNodeInterface*, int) {}
void AnimationTrackClass::Release() {}

// The caller owns the new track and frees it with Destroy(1).
AnimationTrackClass* animCreateTrack(int type) {
  switch (type) {
    case TRACK_ROTATION:
      return new RotationTrackClass;
    case TRACK_POSITION:
      return new PositionTrackClass;
    case TRACK_TRANSFORM:
      return new TransformTrackClass;
    case TRACK_MORPH_TARGET:
      return new MorphTargetTrackClass;
    case TRACK_MORPH_KEYS:
      return new MorphKeyTrackClass;
    default:
      return nullptr;
  }
}

int animTrackTypesOfFlags(int flags, int types[3]) {
  int n = 0;
  // Value 3 asks for one combined track, not two. Flags 13 give types 1, 4 and 8 and the answer 3;
  // entries past the count are not written.
  if (flags & 3) types[n++] = flags & 3;
  if (flags & 4) types[n++] = TRACK_MORPH_TARGET;
  if (flags & 8) types[n++] = TRACK_MORPH_KEYS;
  return n;
}

// ---- rotation, position, both --------------------------------------------------------------

int RotationTrackClass::Read(AnimationSourceInterface* file) {
  int whole = 1;
  // Once a key comes up short, the && skips further reads and the later keys stay zero.
  for (AnimationQuaternion& q : keys) whole = whole && readQuaternion(file, &q);
  return whole;
}
void RotationTrackClass::Evaluate(AnimationNodeInterface* target, int k, float f) {
  if (validSpan(k)) setRotation(target, animSlerp(keys[k], keys[k + 1], f));
}
void RotationTrackClass::SetKey(AnimationNodeInterface* target, int k) {
  if (validKey(k)) setRotation(target, keys[k]);
}

// All ten positions come in one read of 120 bytes; after a short one, the keys not covered keep
// their zeros.
int PositionTrackClass::Read(AnimationSourceInterface* file) { return readVectors(file, keys, ANIMATION_KEY_COUNT); }
void PositionTrackClass::Evaluate(AnimationNodeInterface* target, int k, float f) {
  if (!validSpan(k)) return;
  VectorClass p = lerp(keys[k], keys[k + 1], f);
  target->SetAnimationPosition(&p);
}
void PositionTrackClass::SetKey(AnimationNodeInterface* target, int k) {
  if (validKey(k)) target->SetAnimationPosition(&keys[k]);
}

// Each key is a position followed by its quaternion.
int TransformTrackClass::Read(AnimationSourceInterface* file) {
  int whole = 1;
  // A key takes 12 + 16 bytes, and the loop ends at the first incomplete one.
  for (int k = 0; k < ANIMATION_KEY_COUNT && whole; ++k)
    whole = readVectors(file, &positions[k], 1) && readQuaternion(file, &rotations[k]);
  return whole;
}
void TransformTrackClass::Evaluate(AnimationNodeInterface* target, int k, float f) {
  if (!validSpan(k)) return;
  setRotation(target, animSlerp(rotations[k], rotations[k + 1], f));
  VectorClass p = lerp(positions[k], positions[k + 1], f);
  target->SetAnimationPosition(&p);
}
void TransformTrackClass::SetKey(AnimationNodeInterface* target, int k) {
  if (!validKey(k)) return;
  setRotation(target, rotations[k]);
  target->SetAnimationPosition(&positions[k]);
}

// ---- morphs --------------------------------------------------------------------------------

void animMorphNode(AnimationNodeInterface* node, int count, const VectorClass* base, const VectorClass* target,
                   float u) {
  if (!node->IsMorphable()) return;
  MeshData* mesh = morphMesh(node, count);
  if (!mesh || mesh->vertexFormat < 1 || mesh->vertexFormat > 3) return;
  // Each vertex starts with its position, so stepping by the full vertex size and writing 12 bytes
  // leaves its other attributes alone.
  const size_t stride = size_t(meshVertexSize(mesh->vertexFormat));
  uint8_t* v = static_cast<uint8_t*>(mesh->vertices);
  for (int i = 0; i < count; ++i, v += stride) {
    // The ends copy a list directly, so the end poses are exact and free of blending error.
    VectorClass p = u <= 0 ? base[i] : u >= 1 ? target[i] : base[i] * (1 - u) + target[i] * u;
    memcpy(v, &p, sizeof p);
  }
  if (node->IsBoundForMorphing()) node->MarkMeshChanged();
}

void MorphTargetTrackClass::Bind(AnimationNodeInterface* target, int fillBase) {
  MeshData* mesh = bindMorph(target, vertexCount);
  // The base list is taken when the owning sequence binds; instance copies pass fillBase as 0 and
  // reuse it. The size test makes sure Read has sized the list.
  if (!mesh || !fillBase || !mesh->vertices || int(base.size()) != vertexCount) return;
  const size_t stride = size_t(meshVertexSize(mesh->vertexFormat));
  const uint8_t* v = static_cast<const uint8_t*>(mesh->vertices);
  for (int i = 0; i < vertexCount; ++i, v += stride) memcpy(&base[size_t(i)], v, sizeof(VectorClass));
}

int MorphTargetTrackClass::Read(AnimationSourceInterface* file) {
  if (!readVertexCount(file, &vertexCount)) return 0;
  targets.assign(size_t(vertexCount), VectorClass{0, 0, 0});
  // The base is not in the file: it stays zero until Bind fills it from the mesh.
  base.assign(size_t(vertexCount), VectorClass{0, 0, 0});
  if (!readVectors(file, targets.data(), vertexCount)) {
    shellPrintf(kListError);
    return 0;
  }
  return 1;
}

void MorphTargetTrackClass::Release() {
  targets = {};
  base = {};
  // Cleared along with the lists, so the size checks in Evaluate and SetKey still agree.
  vertexCount = 0;
}

void MorphTargetTrackClass::Evaluate(AnimationNodeInterface* target, int k, float f) {
  if (!validSpan(k) || int(targets.size()) != vertexCount || int(base.size()) != vertexCount) return;
  // One blend spans all ten keys, so span and fraction combine: k = 4 and f = 0.5 give u = 0.5.
  animMorphNode(target, vertexCount, base.data(), targets.data(), (float(k) + f) / 9.0f);
}

void MorphTargetTrackClass::SetKey(AnimationNodeInterface* target, int k) {
  if (!validKey(k) || int(targets.size()) != vertexCount || int(base.size()) != vertexCount) return;
  animMorphNode(target, vertexCount, base.data(), targets.data(), float(k) / 9.0f);
}

// No base is needed, since each key holds a full list of positions.
void MorphKeyTrackClass::Bind(AnimationNodeInterface* target, int) { bindMorph(target, vertexCount); }

// A short list ends the reading; the lists not read stay all zero.
int MorphKeyTrackClass::Read(AnimationSourceInterface* file) {
  if (!readVertexCount(file, &vertexCount)) return 0;
  // All ten lists get their full size before any reading, so the size checks still pass after a
  // short file.
  for (std::vector<VectorClass>& list : keys) list.assign(size_t(vertexCount), VectorClass{0, 0, 0});
  for (std::vector<VectorClass>& list : keys) {
    if (!readVectors(file, list.data(), vertexCount)) {
      shellPrintf(kListError);
      return 0;
    }
  }
  return 1;
}

void MorphKeyTrackClass::Release() {
  for (std::vector<VectorClass>& list : keys) list = {};
  vertexCount = 0;
}

void MorphKeyTrackClass::Evaluate(AnimationNodeInterface* target, int k, float f) {
  if (!validSpan(k) || int(keys[k].size()) != vertexCount || int(keys[k + 1].size()) != vertexCount) return;
  // The blend runs between two neighbouring keys, so f is used as it is, not spread over the whole
  // sequence.
  animMorphNode(target, vertexCount, keys[k].data(), keys[k + 1].data(), f);
}

void MorphKeyTrackClass::SetKey(AnimationNodeInterface* target, int k) {
  if (!validKey(k) || int(keys[k].size()) != vertexCount) return;
  // Passing the same list twice with u = 0 copies key k unchanged, which also works for key 9,
  // where no next list exists.
  animMorphNode(target, vertexCount, keys[k].data(), keys[k].data(), 0);
}
