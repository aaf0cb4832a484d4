// The target snapshot's file form, against the bytes Python's struct encodes from the table.
#include <gtest/gtest.h>

#include "MissionTestSupport.h"
#include "MissionWorld.h"

namespace {

// The alignment 0x8200 has the top bit of 16 set and would turn negative if read as a signed
// 16-bit number. The -5 and -1 would turn positive if their sign were lost.
const SnapshotAreaState kAreas[] = {{1, 0, 0x100, 3, 40, 2}, {0, 1, 0x200 | 0x8000, 4, -5, -1}};
const SnapshotTargetState kTargets[] = {{1, 2, 100, -1, 55}, {0, 0, 0, 0, 0}, {1, 1, 37, 250, -7}};

class TargetSnapshotTest : public missiontest::MissionTest {
 protected:
  static void Fill(TargetSnapshotClass& s) {
    s.m_Areas.Allocate(2);
    s.m_Targets.Allocate(3);
    for (int i = 0; i < 2; ++i) *s.m_Areas.GetAt(i) = kAreas[i];
    for (int i = 0; i < 3; ++i) *s.m_Targets.GetAt(i) = kTargets[i];
  }
  int Create(const std::string& name) { return core.files.fmgCreateFile(Path(name).c_str()); }
  int Open(const std::string& name) { return core.files.fmgOpenFile(Path(name).c_str(), 0); }
  // Save and Load are each held against this file and not against each other, so a mistake made
  // alike in both still shows.
  static std::string Reference() { return missiontest::readFile(MISSION_REFERENCE_DIR "/snapshot.bin"); }
};

TEST_F(TargetSnapshotTest, SavesTheBytesOfTheTable) {
  TargetSnapshotClass snapshot;
  Fill(snapshot);
  int file = Create("snap.bin");
  ASSERT_GE(file, 0);
  EXPECT_EQ(1, snapshot.Save(file));
  core.files.fmgCloseFile(file);
  // Checks the reference itself first: 8 bytes for the two counts, 16 for each area and 12 for
  // each target, 76 in all.
  ASSERT_EQ(8u + 2 * 16 + 3 * 12, Reference().size());
  EXPECT_EQ(Reference(), missiontest::readFile(Path("snap.bin")));
}

TEST_F(TargetSnapshotTest, LoadsThoseBytesAndLeavesTheFileAfterThem) {
  missiontest::writeFile(Path("save.bin"), Reference() + "rest");
  TargetSnapshotClass snapshot;
  int file = Open("save.bin");
  ASSERT_EQ(1, snapshot.Load(file));
  char rest[8] = {};
  // The buffer takes 8 bytes but only 4 are left, so Load stopped exactly at the end of the
  // snapshot.
  EXPECT_EQ(4, core.files.fmgReadFile(file, rest, sizeof rest)) << "a campaign save goes on after it";
  core.files.fmgCloseFile(file);
  ASSERT_EQ(2, snapshot.m_Areas.GetCount());
  ASSERT_EQ(3, snapshot.m_Targets.GetCount());
  EXPECT_EQ(0x8200, snapshot.m_Areas.GetAt(1)->alignment);
  EXPECT_EQ(-5, snapshot.m_Areas.GetAt(1)->targetValue);
  EXPECT_EQ(-1, snapshot.m_Targets.GetAt(0)->repairProgress);
  EXPECT_EQ(-7, snapshot.m_Targets.GetAt(2)->lastDamage);
}

TEST_F(TargetSnapshotTest, AShortOrBadFileIsRefusedAndChangesNothing) {
  const std::string good = Reference();
  std::string huge = good;
  huge[0] = '\xff';
  huge[1] = '\xff';
  huge[2] = '\xff';
  huge[3] = '\x7f';  // 2^31 - 1 areas
  std::string negative = good;
  // This is the top byte of the little-endian area count, so 2 becomes 0x80000002, a negative
  // number.
  negative[3] = '\x80';
  // The cuts leave nothing, part of the first count, part of the first area (bytes 8 to 23), and
  // all but the last byte.
  const std::string cases[] = {"", good.substr(0, 3), good.substr(0, 20), good.substr(0, good.size() - 1), huge,
                               negative};
  for (const std::string& bytes : cases) {
    missiontest::writeFile(Path("bad.bin"), bytes);
    TargetSnapshotClass snapshot;
    Fill(snapshot);
    int file = Open("bad.bin");
    EXPECT_EQ(0, snapshot.Load(file)) << bytes.size() << " bytes";
    core.files.fmgCloseFile(file);
    // Even the file that lacks one byte must leave the old data, so Load cannot store records
    // before it has read them all.
    EXPECT_EQ(2, snapshot.m_Areas.GetCount());
    EXPECT_EQ(40, snapshot.m_Areas.GetAt(0)->targetValue) << "the snapshot keeps what it held";
  }
}

TEST_F(TargetSnapshotTest, EmptyCountsAllocateNothing) {
  missiontest::writeFile(Path("empty.bin"), std::string(8, '\0'));
  TargetSnapshotClass snapshot;
  // Filled first, so the zero counts below show that Load emptied the arrays.
  Fill(snapshot);
  int file = Open("empty.bin");
  EXPECT_EQ(1, snapshot.Load(file));
  core.files.fmgCloseFile(file);
  EXPECT_EQ(0, snapshot.m_Areas.GetCount());
  EXPECT_EQ(0, snapshot.m_Targets.GetCount());
}

}  // namespace
