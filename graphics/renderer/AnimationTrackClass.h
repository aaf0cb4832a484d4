// Animation key tracks: ten evenly spaced keys of one node's motion (rotation,
// translation, both, or a morph of its level-0 mesh). The model file reader
// makes them from the level-1 LOD file; a loaded model's sequences own them and
// its instances share them. The data fields are plain so the reader and the
// model code can fill and read them directly.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "common/MatrixClass.h"
#include "common/MeshData.h"
#include "common/VectorClass.h"

class FMGInterface;

constexpr int ANIMATION_KEY_COUNT = 10;

// Rotation keys as the files store them.
struct AnimationQuaternion {
  float w, x, y, z;
};
static_assert(sizeof(AnimationQuaternion) == 16);

// Spherical interpolation along the shorter arc; u <= 0 gives q1, u >= 1 gives q2,
// nearly equal keys give q1.
AnimationQuaternion animSlerp(const AnimationQuaternion& q1, const AnimationQuaternion& q2, float u);
// Orientation rows (right, forward, up) of a unit quaternion.
MatrixClass animQuaternionToMatrix(const AnimationQuaternion& q);

// What a track reaches of the node it poses; the model code's nodes provide it.
class AnimationNodeInterface {
 public:
  // Relative to the parent; the node also recomputes its identity-orientation flag.
  virtual void SetAnimationOrientation(const MatrixClass* m) = 0;
  // Relative to the parent.
  virtual void SetAnimationPosition(const VectorClass* p) = 0;
  // The node's level-0 mesh record; null when it has none.
  virtual MeshData* GetLevel0Mesh() = 0;
  // Morphs act only on a visible node with meshes.
  virtual int IsMorphable() = 0;
  // Set by BindForMorphing: a morph then marks the mesh changed for the mesh renderer.
  virtual int IsBoundForMorphing() = 0;
  virtual void MarkMeshChanged() = 0;
  // A morph track found the level-0 mesh of its size: an instance takes its own
  // copy of the level-0 vertices (the loaded model's stay untouched), the shadow
  // meshes become mirrored ones (unless the node casts none or has them from a
  // shadow file) and the node is marked bound for morphing.
  virtual void BindForMorphing() = 0;

 protected:
  ~AnimationNodeInterface() = default;
};

// Where tracks read their data from.
class AnimationSourceInterface {
 public:
  // Bytes actually read.
  virtual int Read(void* buffer, int bytes) = 0;

 protected:
  ~AnimationSourceInterface() = default;
};

// An open file of the file manager.
class AnimationFileSource final : public AnimationSourceInterface {
 public:
  AnimationFileSource(FMGInterface* fmg, int file) : m_Fmg(fmg), m_File(file) {}
  int Read(void* buffer, int bytes) override;

 private:
  FMGInterface* m_Fmg;
  int m_File;
};

// Bytes already in memory.
class AnimationMemorySource final : public AnimationSourceInterface {
 public:
  AnimationMemorySource(const void* data, size_t size) : m_Data(static_cast<const uint8_t*>(data)), m_Size(size) {}
  int Read(void* buffer, int bytes) override;
  size_t Remaining() const { return m_Size - m_Offset; }

 private:
  const uint8_t* m_Data;
  size_t m_Size;
  size_t m_Offset = 0;
};

enum AnimationTrackType : int32_t {
  TRACK_ROTATION = 1,
  TRACK_POSITION = 2,
  TRACK_TRANSFORM = 3,
  TRACK_MORPH_TARGET = 4,
  TRACK_MORPH_KEYS = 8,
};

class AnimationTrackClass {
 public:
  // Bit 0 frees the object.
  virtual void Destroy(int flags);
  // Morph tracks only: see MorphTargetTrackClass. fillBase: the loaded model's own sequences.
  virtual void Bind(AnimationNodeInterface* target, int fillBase);
  // 1 when all of the track's data was there.
  virtual int Read(AnimationSourceInterface* file) = 0;
  // Frees the owned lists (morph tracks).
  virtual void Release();
  // Pose between key k (0..8) and k + 1 at fraction f (not clamped).
  virtual void Evaluate(AnimationNodeInterface* target, int k, float f) = 0;
  // Pose of key k (0..9).
  virtual void SetKey(AnimationNodeInterface* target, int k) = 0;

  int32_t nodeIndex = 0;  // of the target in the model's node list
  int32_t type;

 protected:
  explicit AnimationTrackClass(int32_t trackType) : type(trackType) {}
  virtual ~AnimationTrackClass() = default;
};

// Types 1, 2, 3, 4 and 8; null for any other.
AnimationTrackClass* animCreateTrack(int type);
// The track types a node entry's flags of the LOD file ask for, in file order
// (bits 0-1: 1, 2 or 3; bit 2: 4; bit 3: 8). Answers how many, at most 3.
int animTrackTypesOfFlags(int flags, int types[3]);

class RotationTrackClass final : public AnimationTrackClass {
 public:
  RotationTrackClass() : AnimationTrackClass(TRACK_ROTATION) {}
  int Read(AnimationSourceInterface* file) override;
  void Evaluate(AnimationNodeInterface* target, int k, float f) override;
  void SetKey(AnimationNodeInterface* target, int k) override;

  AnimationQuaternion keys[ANIMATION_KEY_COUNT] = {};
};

class PositionTrackClass final : public AnimationTrackClass {
 public:
  PositionTrackClass() : AnimationTrackClass(TRACK_POSITION) {}
  int Read(AnimationSourceInterface* file) override;
  void Evaluate(AnimationNodeInterface* target, int k, float f) override;
  void SetKey(AnimationNodeInterface* target, int k) override;

  VectorClass keys[ANIMATION_KEY_COUNT] = {};  // relative to the parent
};

class TransformTrackClass final : public AnimationTrackClass {
 public:
  TransformTrackClass() : AnimationTrackClass(TRACK_TRANSFORM) {}
  int Read(AnimationSourceInterface* file) override;
  void Evaluate(AnimationNodeInterface* target, int k, float f) override;
  void SetKey(AnimationNodeInterface* target, int k) override;

  VectorClass positions[ANIMATION_KEY_COUNT] = {};
  AnimationQuaternion rotations[ANIMATION_KEY_COUNT] = {};
};

// The level-0 positions run from the base list (key 0) to the target list (key 9).
class MorphTargetTrackClass final : public AnimationTrackClass {
 public:
  MorphTargetTrackClass() : AnimationTrackClass(TRACK_MORPH_TARGET) {}
  // On a node whose level-0 mesh has vertexCount vertices: binds the node for
  // morphing and, with fillBase, takes its current positions as the base list.
  void Bind(AnimationNodeInterface* target, int fillBase) override;
  int Read(AnimationSourceInterface* file) override;
  void Release() override;
  void Evaluate(AnimationNodeInterface* target, int k, float f) override;
  void SetKey(AnimationNodeInterface* target, int k) override;

  int32_t vertexCount = 0;
  std::vector<VectorClass> targets;  // vertexCount positions each
  std::vector<VectorClass> base;
};

// Ten position lists, one per key.
class MorphKeyTrackClass final : public AnimationTrackClass {
 public:
  MorphKeyTrackClass() : AnimationTrackClass(TRACK_MORPH_KEYS) {}
  void Bind(AnimationNodeInterface* target, int fillBase) override;
  int Read(AnimationSourceInterface* file) override;
  void Release() override;
  void Evaluate(AnimationNodeInterface* target, int k, float f) override;
  void SetKey(AnimationNodeInterface* target, int k) override;

  int32_t vertexCount = 0;
  std::vector<VectorClass> keys[ANIMATION_KEY_COUNT];  // vertexCount positions each
};

// Level-0 positions of the node's mesh: base at u <= 0, target at u >= 1, the
// blend between. Only vertex formats 1 to 3 of exactly count vertices.
void animMorphNode(AnimationNodeInterface* node, int count, const VectorClass* base, const VectorClass* target,
                   float u);
