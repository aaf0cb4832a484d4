/*
 * Converts a model between its binary level and shadow files and ModelFileData. Level 0 has to be
 * read first, as it creates the node list, the materials and the animation; higher levels and the
 * shadow file only add meshes to nodes they find by name. All input passes through a cursor that
 * checks the bytes left, and counts are tested before lists are sized from them. The writers emit
 * the same field order as the readers and do not validate, so checkModelForWriting should be asked
 * first. Two further helpers adjust materials and orientations after loading.
 */
#include "ModelFileFormat.h"

#include <cmath>
#include <cstring>
#include <string>

#include "ByteOrder.h"
#include "MeshData.h"
#include "Shell.h"
#include "Text.h"

namespace modelfile {

// VertexCount and checkModelForWriting divide by this, so meshVertexSize must give at least 4 for
// every format that reaches them.
int vertexFloats(int format) { return meshVertexSize(format) / 4; }

// The count is derived from the float list, so the two cannot disagree. With 8 floats a vertex, 24
// floats are 3 vertices; an incomplete last vertex is rounded away.
int MeshRecord::VertexCount() const { return static_cast<int>(vertices.size()) / vertexFloats(vertexFormat); }

// The first match wins. checkModelForWriting relies on this to notice a second node of the same
// name.
int ModelFileData::FindNode(const char* name) const {
  for (size_t i = 0; i < nodes.size(); ++i)
    if (strEqual(nodes[i].name, name, 0)) return static_cast<int>(i);
  return -1;
}

namespace {

// Four 16-bit fields: the reserved word, parent, sibling and child.
constexpr size_t kHierarchyEntrySize = 8;
// Name, flags, material, position, orientation, mode, format, two counts.
constexpr size_t kNodeRecordMinSize = kNameSize + 4 + 4 + 12 + 36 + 2 + 2 + 4 + 4;
// A shadow record is a node record without flags and material index. These sizes must follow any
// change to the record layout, because readNodeCount divides by them.
constexpr size_t kShadowRecordMinSize = kNameSize + 12 + 36 + 2 + 2 + 4 + 4;

// Every read checks the bytes left first and leaves the cursor where it was
// when they are too few.
class ByteCursor {
 public:
  // Null data counts as zero bytes, so every read that needs bytes fails before the pointer is
  // used.
  ByteCursor(const uint8_t* data, size_t size) : m_Data(data), m_Size(data ? size : 0) {}

  // The cursor never passes m_Size, so this subtraction cannot wrap around.
  size_t Remaining() const { return m_Size - m_At; }
  bool Skip(size_t bytes) {
    // Comparing with the bytes left, and not adding to m_At, keeps a huge request from
    // overflowing.
    if (bytes > Remaining()) return false;
    m_At += bytes;
    return true;
  }
  bool Bytes(void* out, size_t bytes) {
    if (bytes > Remaining()) return false;
    memcpy(out, m_Data + m_At, bytes);
    m_At += bytes;
    return true;
  }
  bool I32(int32_t& v) {
    if (Remaining() < 4) return false;
    v = static_cast<int32_t>(getLE32(m_Data + m_At));
    m_At += 4;
    return true;
  }
  bool I16(int16_t& v) {
    uint16_t u;
    if (!U16(u)) return false;
    v = static_cast<int16_t>(u);
    return true;
  }
  bool U16(uint16_t& v) {
    if (Remaining() < 2) return false;
    v = getLE16(m_Data + m_At);
    m_At += 2;
    return true;
  }
  bool Floats(float* v, size_t count) {
    // Dividing the remainder avoids the overflow that count * 4 could have. With 10 bytes left, 2
    // floats fit and 3 are refused.
    if (count > Remaining() / 4) return false;
    for (size_t i = 0; i < count; ++i, m_At += 4) v[i] = getLEFloat(m_Data + m_At);
    return true;
  }
  bool U16s(uint16_t* v, size_t count) {
    if (count > Remaining() / 2) return false;
    for (size_t i = 0; i < count; ++i, m_At += 2) v[i] = getLE16(m_Data + m_At);
    return true;
  }
  // A name field: the bytes as stored, always terminated inside the buffer.
  bool Name(char (&name)[kNameSize]) {
    // The whole field is consumed however short the name is, and a name that fills it loses its
    // last byte to the terminator.
    if (!Bytes(name, kNameSize)) return false;
    name[kNameSize - 1] = 0;
    return true;
  }

 private:
  const uint8_t* m_Data;
  size_t m_Size;
  size_t m_At = 0;
};

// Appends fields in the little-endian form ByteCursor reads, with no padding or alignment between
// them.
class ByteWriter {
 public:
  void I32(int32_t v) {
    uint8_t b[4];
    putLE32(b, static_cast<uint32_t>(v));
    m_Bytes.insert(m_Bytes.end(), b, b + 4);
  }
  void I16(int16_t v) { U16(static_cast<uint16_t>(v)); }
  void U16(uint16_t v) {
    uint8_t b[2];
    putLE16(b, v);
    m_Bytes.insert(m_Bytes.end(), b, b + 2);
  }
  void Floats(const float* v, size_t count) {
    for (size_t i = 0; i < count; ++i) {
      uint8_t b[4];
      putLEFloat(b, v[i]);
      m_Bytes.insert(m_Bytes.end(), b, b + 4);
    }
  }
  void Bytes(const void* data, size_t size) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    m_Bytes.insert(m_Bytes.end(), p, p + size);
  }
  // Handed out by reference so the writers can move the finished bytes out; the object is not used
  // after that.
  std::vector<uint8_t>& Result() { return m_Bytes; }

 private:
  std::vector<uint8_t> m_Bytes;
};

// ---- meshes ----

enum class MeshRead { Ok, Failed };

// Mode, format, counts, then the vertices and indices. With skip set the
// lists are passed over (their bytes must still be there).
MeshRead readMesh(ByteCursor& in, MeshRecord& mesh, bool skip) {
  int16_t mode, format;
  int32_t vertexCount, indexCount;
  if (!in.I16(mode) || !in.I16(format) || !in.I32(vertexCount) || !in.I32(indexCount)) {
    shellPrintf("...error reading vertex list, size %d!", 0);
    return MeshRead::Failed;
  }
  // The engine keeps both counts as int16: a larger count cannot be held.
  if (vertexCount < 0 || indexCount < 0 || vertexCount > kMaxMeshCount || indexCount > kMaxMeshCount) {
    shellPrintf("...invalid mesh size, %d vertices and %d indices!", vertexCount, indexCount);
    return MeshRead::Failed;
  }
  size_t floats = static_cast<size_t>(vertexCount) * vertexFloats(format);
  // Used for a level slot that is already filled. The cursor still has to pass both lists, or the
  // next node would be read from the middle of this mesh.
  if (skip) {
    if (!in.Skip(floats * 4)) {
      shellPrintf("...error reading vertex list, size %d!", vertexCount);
      return MeshRead::Failed;
    }
    if (!in.Skip(static_cast<size_t>(indexCount) * 2)) {
      shellPrintf("...error reading index list, size %d!", indexCount);
      return MeshRead::Failed;
    }
    return MeshRead::Ok;
  }
  // The mesh is built aside and moved out at the end, so a failed read leaves the caller's mesh as
  // it was.
  MeshRecord read;
  read.primitiveMode = mode;
  read.vertexFormat = format;
  // The list is sized before its bytes are known to exist, which the cap on both counts keeps
  // affordable.
  read.vertices.resize(floats);
  if (!in.Floats(read.vertices.data(), floats)) {
    shellPrintf("...error reading vertex list, size %d!", vertexCount);
    return MeshRead::Failed;
  }
  read.indices.resize(static_cast<size_t>(indexCount));
  if (!in.U16s(read.indices.data(), read.indices.size())) {
    shellPrintf("...error reading index list, size %d!", indexCount);
    return MeshRead::Failed;
  }
  // Strips draw without the list, but shadows and collisions still walk it.
  for (uint16_t index : read.indices) {
    // Valid indices run from 0 to vertexCount - 1, so a mesh without vertices may have no indices
    // either.
    if (index >= vertexCount) {
      shellPrintf("...index %d outside the %d vertices of the mesh!", index, vertexCount);
      return MeshRead::Failed;
    }
  }
  mesh = std::move(read);
  return MeshRead::Ok;
}

// Both counts come from the lists themselves, and only whole vertices are written, so count and
// data always match.
void writeMesh(ByteWriter& out, const MeshRecord& mesh) {
  out.I16(mesh.primitiveMode);
  out.I16(mesh.vertexFormat);
  out.I32(mesh.VertexCount());
  out.I32(mesh.IndexCount());
  out.Floats(mesh.vertices.data(), static_cast<size_t>(mesh.VertexCount()) * vertexFloats(mesh.vertexFormat));
  for (uint16_t index : mesh.indices) out.U16(index);
}

// ---- node records ----

struct NodeHead {
  // Starts out empty because the callers print the name even when reading it has failed.
  char name[kNameSize] = {};
  int32_t flags = 0;
  int32_t materialIndex = -1;
  float position[3] = {};
  float orientation[3][3] = {};
};

// The && chain fixes the order on disk and stops at the first missing field. writeLodFile emits
// the same order.
bool readNodeHead(ByteCursor& in, NodeHead& head) {
  return in.Name(head.name) && in.I32(head.flags) && in.I32(head.materialIndex) && in.Floats(head.position, 3) &&
         in.Floats(&head.orientation[0][0], 9);
}

// With low24 set, as for shadow files, only the low 24 bits are the count: 0x01000005 means 5
// nodes. The count must also fit the remaining bytes at minRecordSize each, so 1000 bytes with
// 100-byte records allow at most 10.
bool readNodeCount(ByteCursor& in, const char* fileName, size_t minRecordSize, int32_t& count, bool low24) {
  int32_t word;
  if (!in.I32(word)) {
    shellPrintf("...error reading node count in file %s!", fileName);
    return false;
  }
  count = low24 ? (word & 0xFFFFFF) : word;
  // Every node takes at least a record: a count beyond the bytes is damage,
  // not a reason to reserve memory for it.
  if (count < 0 || static_cast<size_t>(count) > in.Remaining() / minRecordSize) {
    shellPrintf("...invalid node count %d in file %s!", count, fileName);
    return false;
  }
  return true;
}

// Any nonzero flag word makes the node visible. shadowLevelLimit starts at levelCount, meaning no
// level has refused a shadow, or at -1 when level 0 does. readHigherLevelNodes lowers it: with 4
// levels and the no-shadow flag on level 2, it ends at 2.
void setLevelZeroFlags(NodeRecord& node, int32_t flags, int levelCount) {
  node.visible = flags != 0;
  node.noShadow = (flags & NODE_FLAG_NO_SHADOW) != 0;
  node.shadowLevelLimit = node.noShadow ? -1 : levelCount;
  node.shadowRedraw = (flags & NODE_FLAG_SHADOW_REDRAW) != 0;
}

// Each node is reached once from the root through child and sibling links, so
// a walk of the tree always ends.
bool checkHierarchy(const std::vector<NodeRecord>& nodes, const char* fileName) {
  const int count = static_cast<int>(nodes.size());
  std::vector<char> seen(nodes.size(), 0);
  // The walk starts at node 0, so the list must not be empty; readLevelZeroNodes rejects a zero
  // count before it calls this. An explicit stack keeps a deep chain of links from using up the
  // call stack.
  std::vector<int> pending{0};
  while (!pending.empty()) {
    int at = pending.back();
    pending.pop_back();
    // A second visit means a loop or a node shared by two links. Stopping here is also what bounds
    // this walk.
    if (seen[at]) {
      shellPrintf("...node %d is linked twice in the hierarchy of file %s!", at, fileName);
      return false;
    }
    seen[at] = 1;
    // A link outside 0..count-1, such as -1, simply means no node. Parent links are not followed.
    int links[2] = {nodes[at].child, nodes[at].sibling};
    for (int next : links)
      if (next >= 0 && next < count) pending.push_back(next);
  }
  return true;
}

bool readLevelZeroNodes(ModelFileData& model, ByteCursor& in, const char* fileName, int levelCount) {
  int32_t count;
  if (!readNodeCount(in, fileName, kHierarchyEntrySize + kNodeRecordMinSize, count, false)) return false;
  // A higher level may list no nodes, but level 0 has to supply the root.
  if (count == 0) {
    shellPrintf("...invalid node count %d in file %s!", count, fileName);
    return false;
  }
  std::vector<NodeRecord> nodes(static_cast<size_t>(count));
  // All hierarchy entries come first in the file and the node records follow in the same order, so
  // entry i and record i describe one node.
  for (NodeRecord& node : nodes) {
    if (!in.U16(node.hierarchyReserved) || !in.I16(node.parent) || !in.I16(node.sibling) || !in.I16(node.child)) {
      shellPrintf("...error reading hierarchy data structure in file %s!", fileName);
      return false;
    }
  }
  if (!checkHierarchy(nodes, fileName)) return false;
  for (int i = 0; i < count; ++i) {
    NodeRecord& node = nodes[i];
    NodeHead head;
    // One slot for each level is made now, as the higher level files only fill slots and never add
    // them.
    node.levels.resize(static_cast<size_t>(levelCount));
    bool ok = readNodeHead(in, head);
    if (ok) {
      memcpy(node.name, head.name, kNameSize);
      node.materialIndex = head.materialIndex;
      memcpy(node.position, head.position, sizeof node.position);
      memcpy(node.orientation, head.orientation, sizeof node.orientation);
      setLevelZeroFlags(node, head.flags, levelCount);
      node.levels[0].present = true;
      node.levels[0].flags = head.flags;
      ok = readMesh(in, node.levels[0].mesh, false) == MeshRead::Ok;
    }
    if (!ok) {
      shellPrintf("...unable to read node %d, %s, LOD %d!", i, head.name, 0);
      return false;
    }
  }
  model.nodes = std::move(nodes);
  return true;
}

// Fills slots of the loaded model directly, so the records read before a failure stay applied.
bool readHigherLevelNodes(ModelFileData& model, ByteCursor& in, const char* fileName, int level) {
  int32_t count;
  if (!readNodeCount(in, fileName, kHierarchyEntrySize + kNodeRecordMinSize, count, false)) return false;
  // Links are taken from level 0 only, so the copies in this file are passed over.
  if (!in.Skip(static_cast<size_t>(count) * kHierarchyEntrySize)) {
    shellPrintf("...error reading hierarchy data structure in file %s!", fileName);
    return false;
  }
  for (int i = 0; i < count; ++i) {
    NodeHead head;
    if (!readNodeHead(in, head)) {
      shellPrintf("...unable to read node %d, %s, LOD %d!", i, head.name, level);
      return false;
    }
    // A level may list a subset of the nodes in its own order, so its record number says nothing
    // about the node's index in the model.
    int found = model.FindNode(head.name);
    if (found < 0) {
      shellPrintf("...node %d, %s, LOD %d, not found in the node list!", i, head.name, level);
      return false;
    }
    NodeRecord& node = model.nodes[found];
    // The slots were sized by the levelCount given with level 0, and a later call may name a
    // higher level.
    if (level >= static_cast<int>(node.levels.size())) {
      shellPrintf("...unable to read node %d, %s, LOD %d!", i, head.name, level);
      return false;
    }
    NodeLevelRecord& slot = node.levels[level];
    // A slot whose mesh is empty may be filled again. One that holds a mesh keeps it, and the new
    // record is only skipped over.
    bool taken = slot.present && !slot.mesh.Empty();
    if (taken) shellPrintf("...LOD node already allocated!");
    if (readMesh(in, slot.mesh, taken) != MeshRead::Ok) {
      shellPrintf("...unable to read node %d, %s, LOD %d!", i, head.name, level);
      return false;
    }
    // The flags count even for a record whose mesh was passed over.
    if ((head.flags & NODE_FLAG_NO_SHADOW) && node.shadowLevelLimit > level) node.shadowLevelLimit = level;
    // The flags stored in the slot belong to the mesh that was kept.
    if (taken) continue;
    slot.present = true;
    slot.flags = head.flags;
  }
  return true;
}

// ---- materials ----

bool readMaterials(ModelFileData& model, ByteCursor& in, const char* fileName) {
  int32_t count;
  if (!in.I32(count)) {
    shellPrintf("...error reading material count in file %s!", fileName);
    return false;
  }
  if (count < 0) {
    shellPrintf("...invalid material count %d in file %s!", count, fileName);
    return false;
  }
  // Grown record by record: the count alone never decides how much is reserved.
  std::vector<MaterialClass> materials;
  // With a count far too large, the loop ends at the first record whose bytes are missing.
  for (int i = 0; i < count; ++i) {
    uint8_t record[MaterialClass::kRecordSize];
    if (!in.Bytes(record, sizeof record)) {
      shellPrintf("...error reading material %d in file %s!", i, fileName);
      return false;
    }
    materials.emplace_back().ReadRecord(record);
  }
  model.materials = std::move(materials);
  return true;
}

// ---- animation ----

bool readAnimationFailed(const char* fileName) {
  // Returns false so that callers can report and fail in one statement.
  shellPrintf("...error reading animation data in file %s!", fileName);
  return false;
}

// A morph vertex takes 12 bytes in each list. With 240 bytes left, one list allows 20 vertices and
// two lists allow 10. Checking here keeps the resize in readTrack within what the file can fill.
bool readMorphCount(ByteCursor& in, int32_t& count, size_t lists) {
  if (!in.I32(count)) return false;
  if (count < 0 || static_cast<size_t>(count) > in.Remaining() / (12 * lists)) {
    shellPrintf("...error reading mesh animation list!!");
    return false;
  }
  return true;
}

// The type must be set beforehand, since it alone decides the layout. Rotation, position and
// transform tracks have a fixed kKeyCount keys, morph tracks carry their own vertex count, and
// quaternions are stored with w first.
bool readTrack(ByteCursor& in, TrackRecord& track) {
  switch (track.type) {
    case TRACK_ROTATION:
      for (QuaternionKey& q : track.rotations)
        if (!in.Floats(&q.w, 1) || !in.Floats(&q.x, 1) || !in.Floats(&q.y, 1) || !in.Floats(&q.z, 1)) return false;
      return true;
    case TRACK_POSITION:
      for (auto& p : track.positions)
        if (!in.Floats(p.data(), 3)) return false;
      return true;
    case TRACK_TRANSFORM:
      // Position and rotation alternate key by key here; they are not stored as two separate
      // lists.
      for (int k = 0; k < kKeyCount; ++k) {
        QuaternionKey& q = track.rotations[k];
        if (!in.Floats(track.positions[k].data(), 3) || !in.Floats(&q.w, 1) || !in.Floats(&q.x, 1) ||
            !in.Floats(&q.y, 1) || !in.Floats(&q.z, 1))
          return false;
      }
      return true;
    case TRACK_MORPH_TARGET:
      if (!readMorphCount(in, track.morphVertexCount, 1)) return false;
      track.morphTargets.resize(static_cast<size_t>(track.morphVertexCount) * 3);
      return in.Floats(track.morphTargets.data(), track.morphTargets.size());
    case TRACK_MORPH_KEYS:
      // One count serves all kKeyCount lists, so the size check covers them together.
      if (!readMorphCount(in, track.morphVertexCount, kKeyCount)) return false;
      for (auto& list : track.morphKeys) {
        list.resize(static_cast<size_t>(track.morphVertexCount) * 3);
        if (!in.Floats(list.data(), list.size())) return false;
      }
      return true;
  }
  return false;
}

bool readSequence(ModelFileData& model, ByteCursor& in, const char* fileName) {
  int32_t number, entries;
  if (!in.I32(number) || !in.I32(entries)) return readAnimationFailed(fileName);
  // An entry takes at least its node index.
  if (entries < 0 || static_cast<size_t>(entries) > in.Remaining() / 4) {
    shellPrintf("...invalid animation track count %d in file %s!", entries, fileName);
    return false;
  }
  SequenceRecord sequence;
  sequence.present = true;
  for (int32_t e = 0; e < entries; ++e) {
    int32_t node, flags;
    if (!in.I32(node)) return readAnimationFailed(fileName);
    // An unused entry is the node index alone, with no flag word after it. Reading flags here
    // would shift everything that follows.
    if (node == -1) continue;
    if (!in.I32(flags)) return readAnimationFailed(fileName);
    // The low two bits give one track type and the two morph flags each add another. One entry can
    // therefore yield up to three tracks for the same node, with their data in this order.
    const int32_t types[3] = {flags & 3, flags & TRACK_MORPH_TARGET, flags & TRACK_MORPH_KEYS};
    for (int32_t type : types) {
      if (!type) continue;
      TrackRecord track;
      track.nodeIndex = node;
      track.type = type;
      if (!readTrack(in, track)) return readAnimationFailed(fileName);
      sequence.tracks.push_back(std::move(track));
    }
  }
  // Numbers outside the slots are read and dropped; a repeated number replaces the earlier sequence.
  if (number >= 0 && number < kMaxSequences) model.sequences[number] = std::move(sequence);
  return true;
}

bool readAnimation(ModelFileData& model, ByteCursor& in, const char* fileName) {
  int32_t count;
  if (!in.I32(count)) return readAnimationFailed(fileName);
  // A bad count is reported and clamped but does not fail the file: -5 becomes 0, and anything
  // above the maximum becomes kMaxSequences, with the rest left unread.
  if (count < 0 || count > kMaxSequences) {
    shellPrintf("Invalid Number of Animation Sequences, %d!", count);
    count = count < 1 ? 0 : kMaxSequences;
  }
  model.animated = count >= 1;
  model.sequences = {};
  for (int s = 0; s < count; ++s)
    if (!readSequence(model, in, fileName)) return false;
  return true;
}

// Each track becomes an entry of its own, with its type as the flag word. An entry that was read
// as two tracks is written as two entries, and the reader turns these into the same two tracks.
void writeTrack(ByteWriter& out, const TrackRecord& track) {
  out.I32(track.nodeIndex);
  out.I32(track.type);
  auto quaternion = [&](const QuaternionKey& q) {
    const float v[4] = {q.w, q.x, q.y, q.z};
    out.Floats(v, 4);
  };
  switch (track.type) {
    case TRACK_ROTATION:
      for (const QuaternionKey& q : track.rotations) quaternion(q);
      break;
    case TRACK_POSITION:
      for (const auto& p : track.positions) out.Floats(p.data(), 3);
      break;
    case TRACK_TRANSFORM:
      for (int k = 0; k < kKeyCount; ++k) {
        out.Floats(track.positions[k].data(), 3);
        quaternion(track.rotations[k]);
      }
      break;
    case TRACK_MORPH_TARGET:
      out.I32(track.morphVertexCount);
      out.Floats(track.morphTargets.data(), track.morphTargets.size());
      break;
    case TRACK_MORPH_KEYS:
      out.I32(track.morphVertexCount);
      for (const auto& list : track.morphKeys) out.Floats(list.data(), list.size());
      break;
  }
}

}  // namespace

// Level 0 replaces the nodes, materials and animation of the model, while a higher level adds to
// the nodes already there. Returns 1 on success and 0 after a message.
int readLodFile(ModelFileData& model, const uint8_t* data, size_t size, const char* fileName, int level,
                int levelCount) {
  ByteCursor in(data, size);
  if (!fileName) fileName = "";
  if (level < 0 || level >= levelCount) {
    shellPrintf("...unable to read LOD data %s, LOD #%d!", fileName, level + 1);
    return 0;
  }
  if (level > 0) return readHigherLevelNodes(model, in, fileName, level) ? 1 : 0;
  // Level 0 is read into a separate model and moved over only once all three parts are in, so a
  // damaged file leaves the old contents alone.
  ModelFileData read;
  if (!readLevelZeroNodes(read, in, fileName, levelCount) || !readMaterials(read, in, fileName) ||
      !readAnimation(read, in, fileName))
    return 0;
  model.nodes = std::move(read.nodes);
  model.materials = std::move(read.materials);
  model.animated = read.animated;
  model.sequences = std::move(read.sequences);
  return 1;
}

// Needs the nodes from level 0, because each shadow is attached by node name.
int readShdFile(ModelFileData& model, const uint8_t* data, size_t size, const char* fileName) {
  ByteCursor in(data, size);
  if (!fileName) fileName = "";
  int32_t count;
  if (!readNodeCount(in, fileName, kShadowRecordMinSize, count, true)) return 0;
  // Read aside and applied whole, so a damaged file leaves no half set of shadows.
  std::vector<char> taken(model.nodes.size(), 0);
  struct Shadow {
    int node;
    float position[3];
    float orientation[3][3];
    MeshRecord mesh;
  };
  std::vector<Shadow> shadows;
  for (int i = 0; i < count; ++i) {
    char name[kNameSize] = {};
    Shadow shadow{};
    if (!in.Name(name) || !in.Floats(shadow.position, 3) || !in.Floats(&shadow.orientation[0][0], 9)) {
      shellPrintf("...unable to read node %d, %s!", i, name);
      return 0;
    }
    shadow.node = model.FindNode(name);
    if (shadow.node < 0) {
      shellPrintf("...node %d, %s, not found in the node list!", i, name);
      return 0;
    }
    // A node takes one shadow only. A repeated name in this file is refused, and so is a second
    // shadow file for a model that already has its shadows.
    if (taken[shadow.node] || model.nodes[shadow.node].shadowFromFile ||
        readMesh(in, shadow.mesh, false) != MeshRead::Ok) {
      shellPrintf("...unable to read node %d, %s!", i, name);
      return 0;
    }
    taken[shadow.node] = 1;
    shadows.push_back(std::move(shadow));
  }
  // Every record has been checked by now, so this loop has no failure path and the shadows go in
  // together.
  for (Shadow& shadow : shadows) {
    NodeRecord& node = model.nodes[shadow.node];
    node.shadowFromFile = true;
    node.shadowMesh = std::move(shadow.mesh);
    memcpy(node.shadowPosition, shadow.position, sizeof node.shadowPosition);
    memcpy(node.shadowOrientation, shadow.orientation, sizeof node.shadowOrientation);
  }
  return 1;
}

// Returns the first problem found as text, or an empty string when there is none. The limits on
// counts and indices are the ones readMesh enforces, so a mesh that passes here is not refused on
// reading for those reasons.
std::string checkModelForWriting(const ModelFileData& model) {
  if (model.nodes.empty()) return "the model has no node";
  auto checkMesh = [](const MeshRecord& mesh, const std::string& where) -> std::string {
    int floats = vertexFloats(mesh.vertexFormat);
    // With 8 floats a vertex, a list of 20 floats leaves 4 over, and writeMesh would drop them.
    if (mesh.vertices.size() % floats) return where + ": the vertex list is not whole vertices";
    if (mesh.VertexCount() > kMaxMeshCount || mesh.IndexCount() > kMaxMeshCount)
      return where + ": more than 32767 vertices or indices";
    for (uint16_t index : mesh.indices)
      if (index >= mesh.VertexCount()) return where + ": an index outside the vertices";
    return "";
  };
  for (const NodeRecord& node : model.nodes) {
    if (strlen(node.name) >= kNameSize) return "a node name is too long";
    // FindNode returns the first match, so any index but the node's own means an earlier node has
    // this name. Higher levels and shadows are matched by name and would then go to the wrong
    // node.
    if (model.FindNode(node.name) != &node - model.nodes.data()) return std::string("two nodes are named ") + node.name;
    if (node.levels.empty() || !node.levels[0].present) return std::string("node ") + node.name + " has no level 0";
    for (size_t l = 0; l < node.levels.size(); ++l) {
      std::string problem =
          checkMesh(node.levels[l].mesh, std::string("node ") + node.name + " level " + std::to_string(l));
      if (!problem.empty()) return problem;
    }
    if (node.shadowFromFile) {
      std::string problem = checkMesh(node.shadowMesh, std::string("node ") + node.name + " shadow");
      if (!problem.empty()) return problem;
    }
  }
  for (const SequenceRecord& sequence : model.sequences) {
    for (const TrackRecord& track : sequence.tracks) {
      // Every morph vertex has three coordinates. The count is written separately from the lists,
      // so a mismatch would shift all data after the track.
      size_t floats = static_cast<size_t>(track.morphVertexCount) * 3;
      bool ok = track.type == TRACK_ROTATION || track.type == TRACK_POSITION || track.type == TRACK_TRANSFORM ||
                (track.type == TRACK_MORPH_TARGET && track.morphTargets.size() == floats);
      if (track.type == TRACK_MORPH_KEYS) {
        ok = true;
        for (const auto& list : track.morphKeys) ok = ok && list.size() == floats;
      }
      if (!ok) return "a track of an unknown type or with lists of the wrong size";
    }
  }
  return "";
}

std::vector<uint8_t> writeLodFile(const ModelFileData& model, int level) {
  ByteWriter out;
  // The nodes are gathered first because the count and the whole hierarchy block precede the node
  // records.
  std::vector<const NodeRecord*> listed;
  for (const NodeRecord& node : model.nodes)
    if (level < static_cast<int>(node.levels.size()) && node.levels[level].present) listed.push_back(&node);
  out.I32(static_cast<int32_t>(listed.size()));
  for (const NodeRecord* node : listed) {
    out.U16(node->hierarchyReserved);
    out.I16(node->parent);
    out.I16(node->sibling);
    out.I16(node->child);
  }
  for (const NodeRecord* node : listed) {
    // Zeroed so that no leftover stack bytes can reach the file after a short name.
    char name[kNameSize] = {};
    strCopy(name, node->name, kNameSize);
    out.Bytes(name, kNameSize);
    out.I32(node->levels[level].flags);
    out.I32(node->materialIndex);
    // The model holds one position and orientation for each node, taken from level 0, so every
    // level file repeats the same values.
    out.Floats(node->position, 3);
    out.Floats(&node->orientation[0][0], 9);
    writeMesh(out, node->levels[level].mesh);
  }
  // Materials and animation belong to level 0 alone. Result gives a reference, and without the
  // move the bytes would be copied.
  if (level > 0) return std::move(out.Result());
  out.I32(static_cast<int32_t>(model.materials.size()));
  for (const MaterialClass& material : model.materials) {
    uint8_t record[MaterialClass::kRecordSize];
    material.WriteRecord(record);
    out.Bytes(record, sizeof record);
  }
  int sequences = 0;
  for (const SequenceRecord& sequence : model.sequences) sequences += sequence.present;
  out.I32(sequences);
  for (int number = 0; number < kMaxSequences; ++number) {
    const SequenceRecord& sequence = model.sequences[number];
    if (!sequence.present) continue;
    // The slot number is stored because empty slots are left out: sequences 0 and 5 are written as
    // two records, and the reader puts them back in slots 0 and 5.
    out.I32(number);
    out.I32(static_cast<int32_t>(sequence.tracks.size()));
    for (const TrackRecord& track : sequence.tracks) writeTrack(out, track);
  }
  return std::move(out.Result());
}

// Only nodes whose shadow came from a file are listed, and the count has to be known before the
// first record.
std::vector<uint8_t> writeShdFile(const ModelFileData& model) {
  ByteWriter out;
  int32_t count = 0;
  for (const NodeRecord& node : model.nodes) count += node.shadowFromFile;
  out.I32(count);
  for (const NodeRecord& node : model.nodes) {
    if (!node.shadowFromFile) continue;
    char name[kNameSize] = {};
    strCopy(name, node.name, kNameSize);
    out.Bytes(name, kNameSize);
    out.Floats(node.shadowPosition, 3);
    out.Floats(&node.shadowOrientation[0][0], 9);
    writeMesh(out, node.shadowMesh);
  }
  return std::move(out.Result());
}

void prepareLoadedMaterial(MaterialClass& material, int keepMipMaps) {
  MaterialStage& first = material.m_Stages[0];
  // The terminator has to be in place before strUpper walks the name.
  first.m_TextureName[MATERIAL_NAME_SIZE - 1] = 0;
  strUpper(first.m_TextureName);
  if (!keepMipMaps) first.m_Flags &= ~STAGE_MIP_MAP;
  // Blended surfaces must not write depth, or they would hide what is drawn behind them later.
  // They lose their mip maps even when keepMipMaps is set.
  if (material.m_BlendOp == 9) {  // BLEND_SRC_ALPHA
    first.m_Flags &= ~STAGE_MIP_MAP;
    material.m_Flags &= ~MAT_DEPTH_BUFFER_WRITE;
  }
  // No id from the file may pass for a live one, so the renderer id and all texture ids go back to
  // -1.
  material.m_RendererId = -1;
  for (MaterialStage& stage : material.m_Stages) stage.m_TextureId = -1;
}

// Makes the rows perpendicular and of unit length, keeping the direction of the first row. Returns
// true only when the result is exactly the identity. Rows (2,0,0) and (1,1,0) become (1,0,0) and
// (0,1,0) with a third row of (0,0,1), which gives true.
bool orthonormalizeOrientation(float rows[3][3]) {
  auto normalize = [](float* v) {
    float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    // A vector of almost no length is left as it is, since dividing by it would give infinities or
    // NaN.
    if (length > 1.1920929e-7f)
      for (int i = 0; i < 3; ++i) v[i] /= length;
  };
  auto cross = [](const float* a, const float* b, float* out) {
    // Computed in a temporary, so out may also be one of the inputs.
    float r[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    memcpy(out, r, sizeof r);
  };
  normalize(rows[0]);
  cross(rows[0], rows[1], rows[2]);
  normalize(rows[2]);
  // The second row is rebuilt from the other two, which removes its lean towards the first. Two
  // perpendicular unit vectors give a unit vector, so it needs no normalizing.
  cross(rows[2], rows[0], rows[1]);
  // The comparison is exact on purpose of the return value: a rotation that differs by a single
  // rounding step still counts as a rotation.
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      if (rows[r][c] != (r == c ? 1.0f : 0.0f)) return false;
  return true;
}

}  // namespace modelfile
