// The LOD and SHD files read from byte buffers: what the writer lays out reads
// back unchanged, the fields sit where the format puts them, and damaged files
// are refused with their message instead of being read past their end.
#include <functional>

#include "ModelFileFormat.h"
#include "ModelTestSupport.h"

using namespace modelfile;
using namespace modeltest;

namespace {

// Checks the LOD and SHD reader and writer in memory, with no file on disk. The round trip sends
// the sample model through the writer into byte vectors and back through the reader; most other
// tests append bytes by hand with Bytes and pass them to the reader. A level-0 file has to be read
// into a model first, since it creates the node list in which level files and the shadow file look
// up their nodes by name. The readers return 1 on success and 0 on refusal, and their messages
// land in capture, which must be cleared when a message has to belong to one particular read.
class ModelFileTest : public ModelTest {
 protected:
  // The sample model read back from its own three files.
  ModelFileData ReadBack(const ModelFileData& written) {
    ModelFileData read;
    auto lod0 = writeLodFile(written, 0), lod1 = writeLodFile(written, 1), shd = writeShdFile(written);
    // Level 0 comes first because the other two reads look their nodes up by name in the list it
    // builds. EXPECT is used since gtest's ASSERT macros return without a value and cannot stand
    // in a function that returns the model.
    EXPECT_EQ(1, readLodFile(read, lod0.data(), lod0.size(), "t.LOD", 0, 2));
    EXPECT_EQ(1, readLodFile(read, lod1.data(), lod1.size(), "t_2.LOD", 1, 2));
    EXPECT_EQ(1, readShdFile(read, shd.data(), shd.size(), "t.SHD"));
    return read;
  }
};

TEST_F(ModelFileTest, WrittenFilesReadBackUnchanged) {
  ModelFileData written = sampleModel();
  EXPECT_EQ("", checkModelForWriting(written));
  ModelFileData read = ReadBack(written);
  expectSameFileContents(written, read, true);
  ASSERT_EQ(written.materials.size(), read.materials.size());
  for (size_t i = 0; i < read.materials.size(); ++i)
    EXPECT_EQ(imageOf(written.materials[i]), imageOf(read.materials[i])) << "the 896 bytes of material " << i;
  EXPECT_TRUE(capture.lines.empty()) << capture.lines.front();
}

// One node laid out by hand from the format, against the writer's image.
TEST_F(ModelFileTest, FieldsSitWhereTheFormatPutsThem) {
  ModelFileData model;
  NodeRecord& node = model.nodes.emplace_back();
  strcpy(node.name, "Solo");
  node.hierarchyReserved = 0x0102;
  node.parent = -1;
  node.sibling = 5;  // outside the list: none
  node.child = -1;
  node.materialIndex = 0;
  node.position[0] = 1.5f;
  // 0x28 sets bits 0x20 and 0x08 and leaves bit 0x01 clear. Read back below, it still gives a
  // visible node, with both noShadow and shadowRedraw set.
  node.levels = {{true, 0x28, mesh(1, {0, 0, 0})}};
  node.levels[0].mesh.primitiveMode = 4;
  for (int v = 0; v < 8; ++v) node.levels[0].mesh.vertices[v] = static_cast<float>(v);
  MaterialClass m = material("a.tga", 0, 0);
  model.materials = {m};
  model.animated = true;
  TrackRecord track;
  track.nodeIndex = 0;
  track.type = TRACK_POSITION;
  for (int k = 0; k < kKeyCount; ++k) track.positions[k] = {static_cast<float>(k), 0, 0};
  model.sequences[4] = {true, {track}};

  Bytes expected;
  // The node count comes first, then eight bytes for each node: the reserved word, parent, sibling
  // and child. The sibling 5 is written as it stands; it is the reader that takes it as no link.
  expected.i32(1).u16(0x0102).i16(-1).i16(5).i16(-1);
  expected.name("Solo").i32(0x28).i32(0).floats({1.5f, 0, 0}).identity().mesh(1, {0, 0, 0}, 4);
  std::vector<uint8_t> record = imageOf(m);
  expected.i32(1);
  expected.data.insert(expected.data.end(), record.begin(), record.end());
  // One sequence, its number 4, one track, then the track's node 0 and its type. The position keys
  // come straight after, with no count of their own.
  expected.i32(1).i32(4).i32(1).i32(0).i32(TRACK_POSITION);
  for (int k = 0; k < kKeyCount; ++k) expected.floats({static_cast<float>(k), 0, 0});
  EXPECT_EQ(expected.data, writeLodFile(model, 0));

  ModelFileData read;
  ASSERT_EQ(1, readLodFile(read, expected.data.data(), expected.data.size(), "solo.LOD", 0, 1));
  EXPECT_TRUE(read.nodes[0].visible);
  EXPECT_TRUE(read.nodes[0].noShadow);
  EXPECT_TRUE(read.nodes[0].shadowRedraw);
  EXPECT_EQ(-1, read.nodes[0].shadowLevelLimit);
  EXPECT_EQ(TRACK_POSITION, read.sequences[4].tracks.at(0).type);
}

// Cuts each of the three files at every length short of its full size, so no field can be missing
// without a refusal, not even the last one. A reader that took the animation block as optional,
// for example, would accept a level-0 file cut just after the materials and fail here.
TEST_F(ModelFileTest, EveryTruncatedFileIsRefused) {
  ModelFileData model = sampleModel();
  ModelFileData levelZero;
  auto lod0 = writeLodFile(model, 0), lod1 = writeLodFile(model, 1), shd = writeShdFile(model);
  ASSERT_EQ(1, readLodFile(levelZero, lod0.data(), lod0.size(), "t.LOD", 0, 2));
  struct File {
    const char* name;
    const std::vector<uint8_t>& bytes;
    std::function<int(const uint8_t*, size_t)> read;
  };
  const File files[] = {
      {"level 0", lod0,
       [&](const uint8_t* d, size_t n) {
         ModelFileData m;
         return readLodFile(m, d, n, "t.LOD", 0, 2);
       }},
      {"level 1", lod1,
       [&](const uint8_t* d, size_t n) {
         // Each attempt starts from a fresh copy of the level-0 model: the node names must be
         // there to be found, and nothing a refused read left behind may reach the next attempt.
         ModelFileData m = levelZero;
         return readLodFile(m, d, n, "t_2.LOD", 1, 2);
       }},
      {"shadow", shd,
       [&](const uint8_t* d, size_t n) {
         ModelFileData m = levelZero;
         return readShdFile(m, d, n, "t.SHD");
       }},
  };
  for (const File& file : files) {
    // Size 0 is included, where data() of the empty vector may be null, so the readers have to
    // check the size before they touch the pointer.
    for (size_t size = 0; size < file.bytes.size(); ++size) {
      // A copy of exactly that size, so the sanitizers see any read past it.
      std::vector<uint8_t> cut(file.bytes.begin(), file.bytes.begin() + size);
      capture.Clear();
      EXPECT_EQ(0, file.read(cut.data(), cut.size())) << file.name << " cut to " << size << " bytes";
      EXPECT_FALSE(capture.lines.empty()) << file.name << " cut to " << size << " bytes gave no message";
    }
  }
}

// One damaged LOD file: build appends its bytes to an empty buffer, level tells the reader which
// level it is, and message is text that must turn up in the captured output.
struct DamagedCase {
  const char* what;
  std::function<void(Bytes&)> build;  // a level-0 file (or the level-1 file onto the sample model)
  int level;
  const char* message;
};

// One node "Root" with a mesh of 3 vertices, no materials, no animation.
void goodNode(Bytes& b, const char* name = "Root") { b.name(name).i32(1).i32(-1).floats({0, 0, 0}).identity(); }
void oneNode(Bytes& b) { b.i32(1).zeros(2).i16(-1).i16(-1).i16(-1); }

TEST_F(ModelFileTest, DamagedFilesAreRefusedWithTheirMessage) {
  // The cases follow the file from front to back: node count, hierarchy, mesh, materials,
  // animation, and last the higher levels. Each file is well formed up to its damaged field, so
  // that the message comes from the check in question and not from an earlier one.
  const DamagedCase cases[] = {
      {"an empty file", [](Bytes&) {}, 0, "...error reading node count in file d.LOD!"},
      {"no node", [](Bytes& b) { b.i32(0).i32(0).i32(0); }, 0, "...invalid node count 0 in file d.LOD!"},
      {"a negative node count", [](Bytes& b) { b.i32(-4); }, 0, "...invalid node count -4 in file d.LOD!"},
      {"more nodes than bytes", [](Bytes& b) { b.i32(1000000).zeros(400); }, 0,
       "...invalid node count 1000000 in file d.LOD!"},
      {"a node that is its own child",
       [](Bytes& b) {
         b.i32(1).zeros(2).i16(-1).i16(-1).i16(0);
         goodNode(b);
         b.mesh(3, {0, 1, 2}).i32(0).i32(0);
       },
       0, "...node 0 is linked twice in the hierarchy of file d.LOD!"},
      {"siblings in a ring",
       [](Bytes& b) {
         // Node 0 has child 1, node 1 has sibling 2 and node 2 has sibling 1. Following the links
         // gives 0, 1, 2 and then 1 again, which is the node the message names. A walk that did
         // not notice the repeat would never end.
         b.i32(3).zeros(2).i16(-1).i16(-1).i16(1);
         b.zeros(2).i16(0).i16(2).i16(-1);
         b.zeros(2).i16(0).i16(1).i16(-1);
         for (const char* n : {"A", "B", "C"}) {
           goodNode(b, n);
           b.mesh(1, {});
         }
         b.i32(0).i32(0);
       },
       0, "...node 1 is linked twice in the hierarchy of file d.LOD!"},
      {"more vertices than a mesh holds",
       [](Bytes& b) {
         oneNode(b);
         goodNode(b);
         b.i16(3).i16(1).i32(40000).i32(3).zeros(64);
       },
       0, "...invalid mesh size, 40000 vertices and 3 indices!"},
      {"a negative index count",
       [](Bytes& b) {
         oneNode(b);
         goodNode(b);
         b.i16(3).i16(1).i32(3).i32(-3).zeros(200);
       },
       0, "...invalid mesh size, 3 vertices and -3 indices!"},
      {"a vertex list past the end",
       [](Bytes& b) {
         oneNode(b);
         goodNode(b);
         b.i16(3).i16(3).i32(2).i32(0).zeros(88 + 40);
       },
       0, "...error reading vertex list, size 2!"},
      {"an index list past the end",
       [](Bytes& b) {
         oneNode(b);
         goodNode(b);
         b.mesh(3, {0, 1, 2});
         b.data.resize(b.data.size() - 2);
       },
       0, "...error reading index list, size 3!"},
      {"an index outside the vertices",
       [](Bytes& b) {
         oneNode(b);
         goodNode(b);
         // Three vertices allow the indices 0 to 2, so 3 is the first value outside. The two zeros
         // after the mesh are an empty material list and an empty animation block, which keeps the
         // rest of the file valid.
         b.mesh(3, {0, 1, 3}).i32(0).i32(0);
       },
       0, "...index 3 outside the 3 vertices of the mesh!"},
      {"a strip whose unused list points outside",
       [](Bytes& b) {
         oneNode(b);
         goodNode(b);
         b.mesh(3, {0, 9, 1}, 4).i32(0).i32(0);
       },
       0, "...index 9 outside the 3 vertices of the mesh!"},
      {"no material count",
       [](Bytes& b) {
         oneNode(b);
         goodNode(b);
         b.mesh(3, {0, 1, 2});
       },
       0, "...error reading material count in file d.LOD!"},
      {"a negative material count",
       [](Bytes& b) {
         oneNode(b);
         goodNode(b);
         b.mesh(3, {0, 1, 2}).i32(-1).i32(0);
       },
       0, "...invalid material count -1 in file d.LOD!"},
      {"a material cut short",
       [](Bytes& b) {
         oneNode(b);
         goodNode(b);
         b.mesh(3, {0, 1, 2}).i32(2).zeros(896 + 100);
       },
       0, "...error reading material 1 in file d.LOD!"},
      {"no animation block",
       [](Bytes& b) {
         oneNode(b);
         goodNode(b);
         b.mesh(3, {0, 1, 2}).i32(0);
       },
       0, "...error reading animation data in file d.LOD!"},
      {"a track count past the end",
       [](Bytes& b) {
         oneNode(b);
         goodNode(b);
         b.mesh(3, {0, 1, 2}).i32(0).i32(1).i32(0).i32(5000).i32(0);
       },
       0, "...invalid animation track count 5000 in file d.LOD!"},
      {"a rotation track cut short",
       [](Bytes& b) {
         oneNode(b);
         goodNode(b);
         // A rotation track holds ten keys of four floats, 10 * 16 = 160 bytes; here the last
         // float is missing.
         b.mesh(3, {0, 1, 2}).i32(0).i32(1).i32(0).i32(1).i32(0).i32(1).zeros(10 * 16 - 4);
       },
       0, "...error reading animation data in file d.LOD!"},
      {"a morph list longer than the file",
       [](Bytes& b) {
         oneNode(b);
         goodNode(b);
         b.mesh(3, {0, 1, 2}).i32(0).i32(1).i32(0).i32(1).i32(0).i32(4).i32(3).zeros(24);
       },
       0, "...error reading mesh animation list!!"},
      {"a negative morph vertex count",
       [](Bytes& b) {
         oneNode(b);
         goodNode(b);
         b.mesh(3, {0, 1, 2}).i32(0).i32(1).i32(0).i32(1).i32(0).i32(8).i32(-1).zeros(24);
       },
       0, "...error reading mesh animation list!!"},
      {"a level naming a node the model lacks",
       [](Bytes& b) {
         oneNode(b);
         goodNode(b, "Ghost");
         b.mesh(3, {0, 1, 2});
       },
       1, "...node 0, Ghost, LOD 1, not found in the node list!"},
      {"a level with a node count past the end", [](Bytes& b) { b.i32(3).zeros(8 * 3 + 100); }, 1,
       "...invalid node count 3 in file d.LOD!"},
  };
  for (const DamagedCase& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes bytes;
    c.build(bytes);
    ModelFileData model;
    if (c.level > 0) {
      ModelFileData sample = sampleModel();
      auto lod0 = writeLodFile(sample, 0);
      ASSERT_EQ(1, readLodFile(model, lod0.data(), lod0.size(), "t.LOD", 0, 2));
    }
    capture.Clear();
    EXPECT_EQ(0, readLodFile(model, bytes.data.data(), bytes.data.size(), "d.LOD", c.level, 2));
    EXPECT_TRUE(capture.Contains(c.message)) << (capture.lines.empty() ? "no message" : capture.lines.back());
  }
}

// A refused shadow file must leave no node marked, even when good records came before the bad one,
// so records cannot simply stay in place as they are read.
TEST_F(ModelFileTest, ShadowFileIsAppliedWholeOrNotAtAll) {
  ModelFileData model = sampleModel();
  auto lod0 = writeLodFile(model, 0);
  struct Case {
    const char* what;
    std::function<void(Bytes&)> build;
    const char* message;
  };
  // A shadow record is shorter than a LOD record: after the name come position and orientation
  // with no flags or material index between them, and each vertex is a bare position, 9 floats for
  // 3 vertices. Three 16-bit indices close it.
  auto record = [](Bytes& b, const char* name) {
    b.name(name).floats({0, 0, 0}).identity();
    b.i16(3).i16(0).i32(3).i32(3).floats({0, 0, 0, 1, 0, 0, 0, 1, 0}).u16(0).u16(1).u16(2);
  };
  const Case cases[] = {
      {"an unknown node after a good one",
       [&](Bytes& b) {
         b.i32(2);
         record(b, "Body");
         record(b, "Fin");
       },
       "...node 1, Fin, not found in the node list!"},
      {"the same node twice",
       [&](Bytes& b) {
         b.i32(2);
         record(b, "Body");
         record(b, "body");
       },
       "...unable to read node 1, body!"},
      {"a count past the end",
       [&](Bytes& b) {
         // The low three bytes give the count 2, as the message shows, and a single record
         // follows. Dropping the top byte is not enough: the remaining count still has to be held
         // against the bytes left.
         b.i32(0x7F000002);
         record(b, "Body");
       },
       "...invalid node count 2 in file d.SHD!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ModelFileData read;
    ASSERT_EQ(1, readLodFile(read, lod0.data(), lod0.size(), "t.LOD", 0, 2));
    Bytes bytes;
    c.build(bytes);
    capture.Clear();
    EXPECT_EQ(0, readShdFile(read, bytes.data.data(), bytes.data.size(), "d.SHD"));
    EXPECT_TRUE(capture.Contains(c.message)) << (capture.lines.empty() ? "no message" : capture.lines.back());
    for (const NodeRecord& node : read.nodes) EXPECT_FALSE(node.shadowFromFile) << node.name;
  }
  // The count's top byte is not part of it.
  ModelFileData read;
  ASSERT_EQ(1, readLodFile(read, lod0.data(), lod0.size(), "t.LOD", 0, 2));
  Bytes bytes;
  bytes.i32(0x55000001);
  record(bytes, "TAIL");
  ASSERT_EQ(1, readShdFile(read, bytes.data.data(), bytes.data.size(), "d.SHD"));
  EXPECT_TRUE(read.nodes[2].shadowFromFile);
  EXPECT_EQ(3, read.nodes[2].shadowMesh.VertexCount());
}

TEST_F(ModelFileTest, NoShadowFlagLowersTheShadowLevelLimit) {
  struct Case {
    std::vector<int32_t> flags;  // per level; 0 leaves the level out of its file
    bool visible, noShadow;
    // The first level whose flags have 0x08, or the level count when none has it. A flag on level
    // 0 gives -1 and not 0.
    int limit;
  };
  // With {1, 1, 0x08, 1} level 2 is the first flagged one, giving 2; {1, 0x08, 0x08, 1} gives 1,
  // and the second flag does not move it. noShadow follows level 0 alone, and a node left out of
  // level 0 is not visible although later levels have it.
  const Case cases[] = {
      {{1, 1, 1, 1}, true, false, 4},       {{0x09, 1, 1, 1}, true, true, -1},
      {{1, 1, 0x08, 1}, true, false, 2},  // shadows from the first two levels only
      {{1, 0x08, 0x08, 1}, true, false, 1}, {{0, 1, 1, 1}, false, false, 4},
  };
  for (const Case& c : cases) {
    ModelFileData model;
    model.levelCount = 4;
    NodeRecord& node = model.nodes.emplace_back();
    strcpy(node.name, "N");
    node.levels.resize(4);
    for (int l = 0; l < 4; ++l) node.levels[l] = {true, c.flags[l], mesh(1, {})};
    ModelFileData read;
    // All levels go into the same model in ascending order, since each read can lower the limit
    // the earlier ones left.
    for (int l = 0; l < 4; ++l) {
      auto bytes = writeLodFile(model, l);
      ASSERT_EQ(1, readLodFile(read, bytes.data(), bytes.size(), "n.LOD", l, 4));
    }
    SCOPED_TRACE(testing::PrintToString(c.flags));
    EXPECT_EQ(c.visible, read.nodes[0].visible);
    EXPECT_EQ(c.noShadow, read.nodes[0].noShadow);
    EXPECT_EQ(c.limit, read.nodes[0].shadowLevelLimit);
  }
}

TEST_F(ModelFileTest, SequenceBlockOddities) {
  // One node, no materials, then an animation block built by the case.
  auto file = [](const std::function<void(Bytes&)>& animation) {
    Bytes b;
    oneNode(b);
    goodNode(b);
    b.mesh(3, {0, 1, 2}).i32(0);
    animation(b);
    return b.data;
  };
  auto sequence = [](Bytes& b, int number) { b.i32(number).i32(1).i32(0).i32(TRACK_POSITION).zeros(120); };

  // Twelve announced, ten read; the two after them are never touched.
  auto twelve = file([&](Bytes& b) {
    b.i32(12);
    for (int s = 0; s < 10; ++s) sequence(b, s);
  });
  ModelFileData model;
  ASSERT_EQ(1, readLodFile(model, twelve.data(), twelve.size(), "s.LOD", 0, 1));
  EXPECT_TRUE(capture.Contains("Invalid Number of Animation Sequences, 12!"));
  for (const SequenceRecord& s : model.sequences) EXPECT_TRUE(s.present);

  capture.Clear();
  auto negative = file([](Bytes& b) { b.i32(-3); });
  // The same model is read into again, with ten sequences still in it from the read above. Reading
  // level 0 therefore has to clear them, or the loop below would find them present.
  ASSERT_EQ(1, readLodFile(model, negative.data(), negative.size(), "s.LOD", 0, 1));
  EXPECT_TRUE(capture.Contains("Invalid Number of Animation Sequences, -3!"));
  EXPECT_FALSE(model.animated);
  for (const SequenceRecord& s : model.sequences) EXPECT_FALSE(s.present);

  // Number 12 is read and dropped; an entry of node -1 carries nothing; one
  // entry with two bit groups gives two tracks, rotation first.
  auto mixed = file([](Bytes& b) {
    b.i32(2);
    // Sequence 12 lies beyond the last slot, but its track still has to be read through, because
    // sequence 5 starts right after it.
    b.i32(12).i32(1).i32(0).i32(TRACK_POSITION).zeros(120);
    // The entry for node -1 is that one number, with no type after it; the 0 that follows is the
    // node of the second entry. Its rotation keys take 160 bytes, then the morph target brings its
    // count 1 and three floats.
    b.i32(5).i32(2).i32(-1).i32(0).i32(TRACK_ROTATION | TRACK_MORPH_TARGET).zeros(160).i32(1).floats({1, 2, 3});
  });
  ASSERT_EQ(1, readLodFile(model, mixed.data(), mixed.size(), "s.LOD", 0, 1));
  EXPECT_TRUE(model.animated);
  for (int s = 0; s < kMaxSequences; ++s) EXPECT_EQ(s == 5, model.sequences[s].present) << s;
  ASSERT_EQ(2u, model.sequences[5].tracks.size());
  EXPECT_EQ(TRACK_ROTATION, model.sequences[5].tracks[0].type);
  EXPECT_EQ(TRACK_MORPH_TARGET, model.sequences[5].tracks[1].type);
  EXPECT_EQ((std::vector<float>{1, 2, 3}), model.sequences[5].tracks[1].morphTargets);
}

TEST_F(ModelFileTest, HigherLevelKeepsTheFirstMeshOfARepeatedNode) {
  ModelFileData model = sampleModel();
  auto lod0 = writeLodFile(model, 0);
  ModelFileData read;
  ASSERT_EQ(1, readLodFile(read, lod0.data(), lod0.size(), "t.LOD", 0, 2));
  Bytes level;
  // The sixteen zero bytes are the hierarchy entries of two nodes. In a level-0 file they would
  // make node 0 its own child and be refused; at a higher level they are passed over.
  level.i32(2).zeros(16);
  goodNode(level, "wing");
  level.mesh(3, {0, 1, 2});
  level.name("WING").i32(1 | NODE_FLAG_NO_SHADOW).i32(-1).floats({0, 0, 0}).identity();
  // Four vertices against the three of the first record tell the two meshes apart. The file ends
  // here, as a level file needs neither materials nor animation.
  level.mesh(4, {3, 2, 1});
  ASSERT_EQ(1, readLodFile(read, level.data.data(), level.data.size(), "t_2.LOD", 1, 2));
  EXPECT_TRUE(capture.Contains("...LOD node already allocated!"));
  EXPECT_EQ(3, read.nodes[1].levels[1].mesh.VertexCount());
  EXPECT_EQ(1, read.nodes[1].shadowLevelLimit) << "the passed-over record's flags still count";
}

TEST_F(ModelFileTest, LoadedMaterialsArePreparedForTheEngine) {
  struct Case {
    int16_t blendOp;
    int keepMipMaps;
    bool mipMap, depthWrite;
  };
  // The mip-map flag survives only with blend 0 and keepMipMaps set; blend 9 drops it either way
  // and also turns depth writing off.
  const Case cases[] = {{0, 1, true, true}, {0, 0, false, true}, {9, 1, false, false}, {9, 0, false, false}};
  for (const Case& c : cases) {
    MaterialClass m = material("wing_Camo.tga", c.blendOp, STAGE_MIP_MAP | STAGE_TILE_V);
    strcpy(m.m_Stages[1].m_TextureName, "lower.tga");
    prepareLoadedMaterial(m, c.keepMipMaps);
    SCOPED_TRACE(testing::Message() << "blend " << c.blendOp << " keep " << c.keepMipMaps);
    EXPECT_STREQ("WING_CAMO.TGA", m.m_Stages[0].m_TextureName);
    EXPECT_STREQ("lower.tga", m.m_Stages[1].m_TextureName) << "only the first stage is upper-cased";
    EXPECT_EQ(c.mipMap, (m.m_Stages[0].m_Flags & STAGE_MIP_MAP) != 0);
    EXPECT_TRUE(m.m_Stages[0].m_Flags & STAGE_TILE_V);
    EXPECT_EQ(c.depthWrite, (m.m_Flags & MAT_DEPTH_BUFFER_WRITE) != 0);
    EXPECT_EQ(-1, m.m_RendererId);
    for (const MaterialStage& s : m.m_Stages) EXPECT_EQ(-1, s.m_TextureId);
  }
}

TEST_F(ModelFileTest, OrientationIsMadeOrthonormal) {
  float identity[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  EXPECT_TRUE(orthonormalizeOrientation(identity));

  // A scaled right axis and a skewed forward axis: the right axis keeps its
  // direction, up comes from right x forward, forward from up x right.
  float skewed[3][3] = {{2, 0, 0}, {0.5f, 1, 0}, {0, 0, 7}};
  // The rows are right, forward and up. Right (2, 0, 0) becomes (1, 0, 0); up is (1, 0, 0) x (0.5,
  // 1, 0) = (0, 0, 1); forward is (0, 0, 1) x (1, 0, 0) = (0, 1, 0). The return value judges the
  // finished matrix, not the one passed in.
  EXPECT_TRUE(orthonormalizeOrientation(skewed)) << "it comes out exactly the identity";
  const float expected[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(expected[r][c], skewed[r][c], 1e-6f) << r << "," << c;

  // Right becomes (0, 1, 0), and its cross product with (-1, 0, 0) is (0, 0, 1), so the zero up
  // row is rebuilt from the other two. The result is orthonormal but not the identity, hence
  // false.
  float turned[3][3] = {{0, 3, 0}, {-1, 0, 0}, {0, 0, 0}};
  EXPECT_FALSE(orthonormalizeOrientation(turned));
  EXPECT_FLOAT_EQ(1, turned[0][1]);
  EXPECT_FLOAT_EQ(-1, turned[1][0]);
  EXPECT_FLOAT_EQ(1, turned[2][2]);

  float degenerate[3][3] = {};
  EXPECT_FALSE(orthonormalizeOrientation(degenerate)) << "a zero row stays zero and nothing divides by it";
  for (auto& row : degenerate)
    for (float v : row) EXPECT_EQ(0.0f, v);
}

}  // namespace
