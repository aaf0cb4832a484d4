// The records a model's files are read into, and written from: the model INI,
// one LOD file per level of detail and the SHD shadow-mesh file. They hold the
// files' contents as plain data (vectors, no pointers into the engine); the
// model loader of the graphics engine turns them into nodes, meshes
// (MeshData), shared materials and animation tracks:
// - a NodeLevelRecord's mesh becomes the MeshData of that level: kind = the
//   primitive mode, counts from the lists (both fit int16), triangle count
//   I / 3, flags 2, the shadow re-draw mark from the node's shadowRedraw;
// - materials are as the file stores them, already prepared for the engine
//   (prepareLoadedMaterial) once loadModelFiles has run; a node's
//   materialIndex outside the list stands for the engine's default material;
// - node orientations are as stored: orthonormalizeOrientation gives the
//   engine's rows and its identity flag;
// - sequences are kept by number; a track's nodeIndex outside the node list
//   has no target;
// - a node with shadowFromFile takes shadowMesh as its level-0 shadow; without
//   the file, levels below a node's shadowLevelLimit build their own.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "MaterialClass.h"

namespace modelfile {

constexpr int kNameSize = 64;         // node names in LOD and SHD files, terminator included
constexpr int kMaxLevels = 8;         // levels of detail of one model
constexpr int kMaxSequences = 10;     // animation sequences of one model
constexpr int kKeyCount = 10;         // keys of every animation track
constexpr int kMaxMeshCount = 32767;  // vertices or indices of one mesh: MeshData keeps int16 counts

// Node flags word.
constexpr int32_t NODE_FLAG_NO_SHADOW = 0x08;  // no shadow from this level on
constexpr int32_t NODE_FLAG_SHADOW_REDRAW = 0x20;

// Primitive mode of a mesh record: 4 draws the vertices as one strip.
constexpr int16_t MESH_MODE_STRIP = 4;
constexpr int16_t MESH_MODE_LIST = 3;

// Track types; also the bits of a track entry's flags word (1..3 in bits 0-1).
constexpr int32_t TRACK_ROTATION = 1;
constexpr int32_t TRACK_POSITION = 2;
constexpr int32_t TRACK_TRANSFORM = 3;
constexpr int32_t TRACK_MORPH_TARGET = 4;
constexpr int32_t TRACK_MORPH_KEYS = 8;

// Floats of one vertex of a format (every vertex format is made of floats).
int vertexFloats(int format);

// One mesh as stored: the vertices decoded to floats, vertexFloats(format)
// per vertex, and the index list as stored. Empty when the node has no mesh
// at that level.
struct MeshRecord {
  int16_t primitiveMode = MESH_MODE_LIST;
  int16_t vertexFormat = 1;
  std::vector<float> vertices;
  std::vector<uint16_t> indices;

  int VertexCount() const;
  int IndexCount() const { return static_cast<int>(indices.size()); }
  int TriangleCount() const { return IndexCount() / 3; }
  bool Empty() const { return vertices.empty(); }
  bool operator==(const MeshRecord&) const = default;
};

// A node's record in the file of one level.
struct NodeLevelRecord {
  bool present = false;  // the level's file listed the node
  int32_t flags = 0;     // as stored in that level's file
  MeshRecord mesh;
  bool operator==(const NodeLevelRecord&) const = default;
};

struct NodeRecord {
  char name[kNameSize] = {};
  // Hierarchy entry as stored; an index < 0 or >= the node count means none.
  uint16_t hierarchyReserved = 0;  // kept, never interpreted
  int16_t parent = -1;
  int16_t sibling = -1;
  int16_t child = -1;
  // From the level-0 record.
  int32_t materialIndex = -1;                                   // -1 or outside the list: the engine's default material
  float position[3] = {};                                       // relative to the parent
  float orientation[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};  // rows right, forward, up, as stored
  std::vector<NodeLevelRecord> levels;                          // one per level of the model

  // Derived from the flags of the levels as they are read.
  bool visible = false;       // level-0 flags non-zero
  bool noShadow = false;      // level-0 flag 0x08
  bool shadowRedraw = false;  // level-0 flag 0x20
  // Levels below this limit cast shadows: the level count, lowered to L by a
  // 0x08 flag at level L, -1 with 0x08 at level 0.
  int shadowLevelLimit = 0;

  // From the SHD file: the node's shadow mesh replaces one made from its levels.
  bool shadowFromFile = false;
  MeshRecord shadowMesh;                                              // may be empty even with shadowFromFile
  float shadowPosition[3] = {};                                       // read, not used
  float shadowOrientation[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};  // read, not used

  int32_t Flags() const { return levels.empty() ? 0 : levels[0].flags; }
};

struct QuaternionKey {
  float w = 1, x = 0, y = 0, z = 0;
  bool operator==(const QuaternionKey&) const = default;
};

// One track of a sequence: a node entry of the file gives one track per bit
// group of its flags.
struct TrackRecord {
  int32_t nodeIndex = 0;  // outside the node list: the track has no target
  int32_t type = TRACK_ROTATION;
  std::array<QuaternionKey, kKeyCount> rotations{};         // types 1 and 3
  std::array<std::array<float, 3>, kKeyCount> positions{};  // types 2 and 3
  int32_t morphVertexCount = 0;                             // types 4 and 8
  std::vector<float> morphTargets;                          // type 4: K x 3
  std::array<std::vector<float>, kKeyCount> morphKeys;      // type 8: 10 lists of K x 3
  bool operator==(const TrackRecord&) const = default;
};

struct SequenceRecord {
  bool present = false;  // a sequence of this number was read
  std::vector<TrackRecord> tracks;
  bool operator==(const SequenceRecord&) const = default;
};

struct ShadowSetupRecord {
  bool enabled = false;      // the set-up ran: shadows are cast
  float rangeSquared = 0;    // squared distance up to which the shadow is drawn
  float castDistance = 0;    // extrusion length of the shadow volumes
  bool fromFile = false;     // the SHD file was read; else shadows come from the levels
  int levelsFromMeshes = 0;  // without the file: levels whose meshes may cast (nodes' limits are lowered to it)
};

struct ModelFileData {
  std::vector<NodeRecord> nodes;  // node 0 is the root
  std::vector<MaterialClass> materials;
  bool animated = false;                                  // the level-0 file had at least one sequence
  std::array<SequenceRecord, kMaxSequences> sequences{};  // by sequence number
  int levelCount = 0;
  int levelsRead = 0;                            // levels whose file was read; the rest stay without meshes
  std::array<float, kMaxLevels> switchValues{};  // squared switch distances, -1 when none
  ShadowSetupRecord shadow;
  std::string damagedPostFix, destroyedPostFix;
  // The name as given to the loader, the directory the model was read in, the INI path.
  std::string name, directory, iniPath;

  // -1 when no node has that name (compared without regard to case).
  int FindNode(const char* name) const;
};

// A texture set section of the model INI ("TextureSet%03d").
struct TextureSetRecord {
  std::string directory;
  float specular = 0;       // clamped to 0..1
  float specularPower = 0;  // Glossiness x 100
  float reflection = 0;     // clamped to 0..1
};

// One decal of a texture set's Decals.ini.
struct DecalRecord {
  std::string meshName;
  int level = 0;   // 0..3
  int facing = 0;  // 0..5, plus 6 when reversed
  std::string filenameFormat;
  float position[2] = {};
  float rotation = 0;      // radians
  float inverseScale = 1;  // 1 / Scale
  int maxLevel = 0;        // DecalMaxLOD - 1
};

struct DecalSetRecord {
  std::array<float, kMaxSequences> animationTimes{};  // pose of each sequence while decals are laid; 0 for none
  std::vector<DecalRecord> decals;
};

}  // namespace modelfile
