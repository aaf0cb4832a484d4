// Shared by the model file tests: a little-endian byte builder that lays out
// files independently of the writer, a small model with every kind of record,
// and a fixture that starts the core services and captures the messages.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "DebugCapture.h"
#include "ModelFileRecords.h"
#include "TestTemp.h"
#include "core/CoreServices.h"

namespace modeltest {

// Appends fields in file order, little-endian.
struct Bytes {
  // Each appender returns the object itself, so a test can chain calls in the order the fields lie
  // in the file.
  std::vector<uint8_t> data;
  Bytes& i32(int32_t v) {
    // The shift works on the unsigned value, so negative numbers split into bytes cleanly: -2
    // becomes FE FF FF FF.
    for (int i = 0; i < 4; ++i) data.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
    return *this;
  }
  Bytes& i16(int16_t v) { return u16(static_cast<uint16_t>(v)); }
  Bytes& u16(uint16_t v) {
    data.push_back(static_cast<uint8_t>(v));
    data.push_back(static_cast<uint8_t>(v >> 8));
    return *this;
  }
  Bytes& f(float v) {
    uint32_t bits;
    // The float's bit pattern goes out through i32: 1.0f is 0x3F800000 and is stored as 00 00 80
    // 3F.
    memcpy(&bits, &v, 4);
    return i32(static_cast<int32_t>(bits));
  }
  Bytes& floats(std::initializer_list<float> v) {
    for (float x : v) f(x);
    return *this;
  }
  Bytes& name(const char* text) {
    char field[modelfile::kNameSize] = {};
    // Copying one character less than the field keeps a terminating zero from the cleared buffer.
    // Longer text is cut, and the whole fixed-size field is appended whatever the length.
    strncpy(field, text, sizeof field - 1);
    data.insert(data.end(), field, field + sizeof field);
    return *this;
  }
  Bytes& zeros(size_t n) {
    data.insert(data.end(), n, 0);
    return *this;
  }
  Bytes& identity() { return floats({1, 0, 0, 0, 1, 0, 0, 0, 1}); }
  // Mode, format 1, counts, vertices numbered 0.. in every float, indices.
  Bytes& mesh(int vertices, std::vector<uint16_t> indices, int16_t mode = 3) {
    // Eight floats per vertex follow this 12-byte header, so three vertices and three indices take
    // 12 + 96 + 6 = 114 bytes.
    i16(mode).i16(1).i32(vertices).i32(static_cast<int32_t>(indices.size()));
    for (int v = 0; v < vertices * 8; ++v) f(static_cast<float>(v));
    for (uint16_t index : indices) u16(index);
    return *this;
  }
};

// A format-1 mesh whose floats count up from `start`.
inline modelfile::MeshRecord mesh(int vertices, std::vector<uint16_t> indices, float start = 0) {
  modelfile::MeshRecord m;
  m.vertexFormat = 1;
  // Three vertices starting at 10 hold the 24 floats from 10 to 21.5. Different starts let a
  // comparison tell apart meshes of the same size.
  for (int v = 0; v < vertices * 8; ++v) m.vertices.push_back(start + v * 0.5f);
  m.indices = std::move(indices);
  return m;
}

inline MaterialClass material(const char* texture, int16_t blendOp, uint32_t stageFlags) {
  MaterialClass m;
  // Fields not set below stay zero, and the zero fill also ends the texture name, since strncpy
  // writes at most MATERIAL_NAME_SIZE - 1 characters.
  memset(&m, 0, sizeof m);
  m.m_Flags = MAT_LIGHT_ENABLED | MAT_DEPTH_BUFFER_WRITE;
  m.m_Diffuse[0] = 0.5f;
  m.m_BlendOp = blendOp;
  m.m_NumTextureStages = 1;
  strncpy(m.m_Stages[0].m_TextureName, texture, MATERIAL_NAME_SIZE - 1);
  m.m_Stages[0].m_Flags = stageFlags;
  for (MaterialStage& s : m.m_Stages) s.m_TextureId = 7;  // stale ids as a file may hold them
  m.m_RendererId = 3;
  return m;
}

// Body (root) with the children Wing and Tail, two levels; Wing has no second
// level; sequences 0 and 3 hold every track type; Body and Tail have shadow meshes.
inline modelfile::ModelFileData sampleModel() {
  using namespace modelfile;
  ModelFileData model;
  model.levelCount = 2;
  const char* names[3] = {"Body", "Wing", "Tail"};
  for (int i = 0; i < 3; ++i) {
    // The reference is used within this pass alone, because the next emplace_back may move the
    // nodes.
    NodeRecord& node = model.nodes.emplace_back();
    strcpy(node.name, names[i]);
    node.levels.resize(2);
    // The level-0 meshes have 3, 4 and 5 vertices, with floats starting at 0, 10 and 20.
    node.levels[0] = {true, 1, mesh(3 + i, {0, 1, 2}, 10.0f * i)};
    // Body and Wing use the two materials set below, while Tail has -1 and so no entry in that
    // list.
    node.materialIndex = i == 2 ? -1 : i;
    node.position[0] = 1.5f * i;
    node.position[2] = -0.25f;
  }
  // Body names its first child, Wing, and Tail is reached through Wing's sibling index.
  model.nodes[0].child = 1;
  model.nodes[1].parent = 0;
  model.nodes[1].sibling = 2;
  model.nodes[2].parent = 0;
  model.nodes[0].hierarchyReserved = 0xBEEF;
  model.nodes[1].orientation[0][1] = 0.25f;  // kept as stored, not yet orthonormal
  model.nodes[0].levels[1] = {true, 1, mesh(3, {2, 1, 0}, 100)};
  // Flags, vertex count and index count all differ from Body's second level, so mixing up the two
  // would show in a comparison.
  model.nodes[2].levels[1] = {true, 0x21, mesh(4, {0, 1, 2, 3, 2, 1}, 200)};
  model.nodes[2].levels[1].mesh.primitiveMode = MESH_MODE_STRIP;
  model.materials = {material("body.tga", 0, STAGE_MIP_MAP), material("Glass.TGA", 9, STAGE_MIP_MAP | STAGE_TILE_U)};

  model.animated = true;
  TrackRecord rotation, position, transform, morphTarget, morphKeys;
  rotation.nodeIndex = 1;
  rotation.type = modelfile::TRACK_ROTATION;
  position.nodeIndex = 1;
  position.type = modelfile::TRACK_POSITION;
  transform.nodeIndex = 2;
  transform.type = modelfile::TRACK_TRANSFORM;
  for (int k = 0; k < kKeyCount; ++k) {
    // These keys are not exactly unit length (key 2 is 0.98, 0.2, 0, -0.1). They serve to check
    // storage, not orientation.
    rotation.rotations[k] = {1 - k * 0.01f, k * 0.1f, 0, -k * 0.05f};
    position.positions[k] = {k * 1.0f, 0, 0.5f};
    transform.rotations[k] = {0, 0, 1, k * 0.2f};
    transform.positions[k] = {0, -k * 2.0f, 1};
  }
  morphTarget.nodeIndex = 2;
  morphTarget.type = modelfile::TRACK_MORPH_TARGET;
  // Matches the 3 + 2 vertices of Tail's level-0 mesh; a morph track binds to a mesh with the same
  // count.
  morphTarget.morphVertexCount = 5;
  // Fifteen floats are three coordinates for each of the five vertices.
  for (int v = 0; v < 15; ++v) morphTarget.morphTargets.push_back(v * 0.125f);
  morphKeys.nodeIndex = 7;  // no such node: kept, the model leaves it without a target
  morphKeys.type = modelfile::TRACK_MORPH_KEYS;
  morphKeys.morphVertexCount = 2;
  for (int k = 0; k < kKeyCount; ++k)
    for (int v = 0; v < 6; ++v) morphKeys.morphKeys[k].push_back(k + v * 0.01f);
  model.sequences[0] = {true, {rotation, position}};
  model.sequences[3] = {true, {transform, morphTarget, morphKeys}};

  for (int i : {0, 2}) {
    NodeRecord& node = model.nodes[i];
    node.shadowFromFile = true;
    node.shadowMesh.vertexFormat = 0;
    // Format 0 has three floats per vertex here: four corners of a tetrahedron, whose four faces
    // use the twelve indices below.
    node.shadowMesh.vertices = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};
    node.shadowMesh.indices = {0, 1, 2, 0, 2, 3, 0, 3, 1, 1, 3, 2};
    node.shadowPosition[1] = 2.0f * i;
  }
  return model;
}

// The fields a file stores, compared one by one for a readable failure.
inline void expectSameFileContents(const modelfile::ModelFileData& expected, const modelfile::ModelFileData& read,
                                   bool shadows) {
  // The loop indexes both lists, so unequal sizes must stop here. The assertion leaves this helper
  // but not the test that called it.
  ASSERT_EQ(expected.nodes.size(), read.nodes.size());
  for (size_t i = 0; i < expected.nodes.size(); ++i) {
    const auto& a = expected.nodes[i];
    const auto& b = read.nodes[i];
    SCOPED_TRACE(std::string("node ") + a.name);
    EXPECT_STREQ(a.name, b.name);
    EXPECT_EQ(a.hierarchyReserved, b.hierarchyReserved);
    EXPECT_EQ(a.parent, b.parent);
    EXPECT_EQ(a.sibling, b.sibling);
    EXPECT_EQ(a.child, b.child);
    EXPECT_EQ(a.materialIndex, b.materialIndex);
    // Comparing bytes demands identical float bits, so 0 and -0 count as different.
    EXPECT_EQ(0, memcmp(a.position, b.position, sizeof a.position));
    EXPECT_EQ(0, memcmp(a.orientation, b.orientation, sizeof a.orientation));
    ASSERT_EQ(a.levels.size(), b.levels.size());
    for (size_t l = 0; l < a.levels.size(); ++l) {
      EXPECT_EQ(a.levels[l].present, b.levels[l].present) << "level " << l;
      // For a level absent on both sides, flags and mesh are left out of the comparison.
      if (!a.levels[l].present) continue;
      EXPECT_EQ(a.levels[l].flags, b.levels[l].flags) << "level " << l;
      EXPECT_TRUE(a.levels[l].mesh == b.levels[l].mesh) << "level " << l;
    }
    // Pass false for shadows when the file read holds no shadow data; the shadow fields are then
    // ignored.
    if (!shadows) continue;
    EXPECT_EQ(a.shadowFromFile, b.shadowFromFile);
    EXPECT_TRUE(a.shadowMesh == b.shadowMesh);
    EXPECT_EQ(0, memcmp(a.shadowPosition, b.shadowPosition, sizeof a.shadowPosition));
  }
  EXPECT_EQ(expected.animated, read.animated);
  for (int s = 0; s < modelfile::kMaxSequences; ++s)
    EXPECT_TRUE(expected.sequences[s] == read.sequences[s]) << "sequence " << s;
}

// Gives the material as its serialized record, so tests compare stored bytes rather than the
// in-memory object.
inline std::vector<uint8_t> imageOf(const MaterialClass& m) {
  std::vector<uint8_t> bytes(MaterialClass::kRecordSize);
  m.WriteRecord(bytes.data());
  return bytes;
}

class ModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A failed start leaves SetUp before the capture attaches, and gtest then skips the test body.
    ASSERT_EQ(1, coreInit(core));
    capture.Attach(core.debug);
  }
  void TearDown() override { coreShutdown(core); }

  // A fresh folder of this test process.
  std::string TempFolder() {
    std::string pattern = testTempPath("modelfiles-XXXXXX");
    // mkdtemp replaces the X characters in place, so it needs a writable, zero-terminated copy of
    // the pattern.
    std::vector<char> path(pattern.begin(), pattern.end());
    path.push_back(0);
    EXPECT_NE(nullptr, mkdtemp(path.data()));
    return path.data();
  }
  static void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_NE(nullptr, f) << path;
    // An empty vector may have a null data pointer; skipping the write still leaves an empty file.
    if (!bytes.empty()) fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
  }
  static void WriteText(const std::string& path, const std::string& text) {
    WriteFile(path, std::vector<uint8_t>(text.begin(), text.end()));
  }

  // Declared before capture, so it is destroyed after the object attached to its debug service.
  CoreServices core;
  DebugCapture capture;
};

}  // namespace modeltest
