// The binary weapon files against Python's struct encodings of their offset tables: the list
// tool writes the same bytes for the sample data, the readers read those bytes into the named
// fields, and bad files are refused with their file and entry named, never read past their end.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "WeaponListReader.h"
#include "common/ByteOrder.h"

namespace {

// A file that cannot be opened gives an empty vector and no error, so a caller has to check for
// that. Binary mode keeps line-end bytes as they are.
std::vector<uint8_t> bytesOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
std::vector<uint8_t> reference(const char* title) { return bytesOf(std::string(WEAPON_REFERENCE_DIR "/") + title + ".lst"); }

// The reporter keeps a pointer to this very object as its context, so a Messages must stay where
// it was built: in a copy, the reporter would still write to the original's lines.
struct Messages {
  std::vector<std::string> lines;
  ListReporter reporter{[](void* c, const char* t) { static_cast<Messages*>(c)->lines.push_back(t); }, this};
  bool Has(const std::string& part) const {
    for (const std::string& l : lines)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }
};

// Owns the records a reader appends and deletes them when the test ends, also when an ASSERT
// returns early. A copy would delete them twice.
struct WeaponList {
  std::vector<WeaponTypeRecord*> records;
  ~WeaponList() {
    for (WeaponTypeRecord* r : records) delete r;
  }
  // Gives null for an unknown name, so the tests assert the result before they use it.
  const WeaponTypeRecord* Find(const char* name) const {
    for (const WeaponTypeRecord* r : records)
      if (std::strcmp(r->name, name) == 0) return r;
    return nullptr;
  }
};

// Owns its guns as WeaponList owns its weapons. This matters after a failed read too, since the
// gun reader leaves the good records in the list.
struct GunList {
  std::vector<GunTypeRecord*> records;
  ~GunList() {
    for (GunTypeRecord* r : records) delete r;
  }
};

// Pi / 180: the lists hold degrees, and converted angles are compared in radians.
constexpr float kRad = 0.017453292f;

TEST(WeaponLists, TheToolWritesWhatStructEncodes) {
  for (const char* title : {"Weapons", "Guns", "Ballistic"}) {
    std::vector<uint8_t> ours = bytesOf(std::string(KESH_RUN_DIR "/Objects/Weapons/") + title + ".lst");
    std::vector<uint8_t> python = reference(title);
    // Two missing files would both read as empty and compare as equal, so the reference must have
    // content first.
    ASSERT_FALSE(python.empty()) << title;
    // Equal sizes are asserted before the loop, which indexes both vectors by the length of one.
    ASSERT_EQ(python.size(), ours.size()) << title;
    for (size_t i = 0; i < ours.size(); ++i) ASSERT_EQ(python[i], ours[i]) << title << " byte " << i;
  }
}

TEST(WeaponLists, TheWeaponListReadsIntoTheNamedFields) {
  std::vector<uint8_t> data = reference("Weapons");
  Messages m;
  WeaponList list;
  ASSERT_EQ(1, wpnReadWeaponList(data.data(), data.size(), "Weapons.lst", m.reporter, &list.records));
  // The message is evaluated only when the check fails, that is when there is a first line to
  // show.
  EXPECT_TRUE(m.lines.empty()) << m.lines[0];
  ASSERT_EQ(10u, list.records.size());

  const WeaponTypeRecord* dart = list.Find("Dart");
  ASSERT_NE(nullptr, dart);
  EXPECT_EQ(STORE_MISSILE, dart->storeKind);
  EXPECT_STREQ("Dart all-aspect heat-seeking missile", dart->fullName);
  EXPECT_EQ(1975, dart->availability.firstYear);
  EXPECT_FLOAT_EQ(2500, dart->unitPrice);
  EXPECT_FLOAT_EQ(85, dart->fullMass);
  EXPECT_EQ(GUIDANCE_HEAT, dart->guidance.guidanceType);
  EXPECT_FLOAT_EQ(10, dart->guidance.fieldOfView);
  EXPECT_FLOAT_EQ(20, dart->guidance.trackRate);
  EXPECT_EQ(90, dart->guidance.lockChance);
  EXPECT_EQ(GUIDANCE_FLAG_ALL_ASPECT, dart->missile.guidanceFlags);
  EXPECT_FLOAT_EQ(-1.45f, dart->missile.nozzle[1]);
  EXPECT_FLOAT_EQ(20, dart->missile.liftCoefficient);
  EXPECT_STREQ("MissileSmoke", dart->missile.smokeTrailName);

  const WeaponTypeRecord* lance = list.Find("Lanssi");
  ASSERT_NE(nullptr, lance);
  EXPECT_STREQ("Booster", lance->missile.boosterNodeName);
  EXPECT_FLOAT_EQ(12, lance->missile.sustainDuration);

  const WeaponTypeRecord* cluster = list.Find("Rypale500");
  ASSERT_NE(nullptr, cluster);
  EXPECT_EQ(8, cluster->warhead.warheadType);
  EXPECT_EQ(40, cluster->warhead.submunitionCount);
  EXPECT_FLOAT_EQ(300, cluster->warhead.fuzeDistance);

  const WeaponTypeRecord* pod = list.Find("Kennel19");
  ASSERT_NE(nullptr, pod);
  EXPECT_STREQ("Raketti68", pod->pod.rocketName);
  EXPECT_EQ(19, pod->pod.roundCount);
  // An element away from the start of the array is checked on purpose of layout: a wrong stride or
  // a swapped row and column would give another number.
  EXPECT_FLOAT_EQ(0.09f, pod->pod.tubes[3][2]);
  EXPECT_STREQ("Nose", pod->pod.nodeNames[1]);

  const WeaponTypeRecord* rack = list.Find("Teline3");
  ASSERT_NE(nullptr, rack);
  EXPECT_EQ(0x1u, rack->rack.subKindMask);
  EXPECT_FLOAT_EQ(-0.45f, rack->rack.positions[2][2]);
  // The list holds -30 degrees, which becomes about -0.5236.
  EXPECT_FLOAT_EQ(-30 * kRad, rack->rack.angles[0][2]) << "rack angles are radians in memory";

  const WeaponTypeRecord* tank = list.Find("Lisatankki");
  ASSERT_NE(nullptr, tank);
  EXPECT_EQ(WEAPON_SUBKIND_FUEL_TANK, tank->subKind);
  EXPECT_FLOAT_EQ(960, tank->tank.contentMass);
}

// The same sensor pod field is treated in two ways: with camera flags set, -45 becomes about
// -0.785 radians, and with flags of 0 it stays -45. The oversized rack shows that too many
// positions are cut down with a message while the read still succeeds.
TEST(WeaponLists, PodsConvertOnlyTheCameraAnglesAndRacksHoldSixPositions) {
  std::vector<uint8_t> data = reference("Pods");
  Messages m;
  WeaponList list;
  ASSERT_EQ(1, wpnReadWeaponList(data.data(), data.size(), "Pods.lst", m.reporter, &list.records));
  const WeaponTypeRecord* gun = list.Find("Tykkisaiko");
  ASSERT_NE(nullptr, gun);
  EXPECT_STREQ("Kanuuna30", gun->gunPod.gunName);
  const WeaponTypeRecord* camera = list.Find("Kamera");
  ASSERT_NE(nullptr, camera);
  EXPECT_EQ(0x11, camera->sensorPod.cameraFlags);
  EXPECT_FLOAT_EQ(-45 * kRad, camera->sensorPod.angles[1]);
  const WeaponTypeRecord* jammer = list.Find("Hairio");
  ASSERT_NE(nullptr, jammer);
  EXPECT_EQ(0, jammer->sensorPod.cameraFlags);
  // The jammer has no camera flags, so this number must come through unscaled.
  EXPECT_FLOAT_EQ(-45, jammer->sensorPod.angles[1]);
  const WeaponTypeRecord* big = list.Find("Isoteline");
  ASSERT_NE(nullptr, big);
  EXPECT_EQ(RACK_POSITIONS, big->rack.positionCount);
  // Index 5 is the last of the six places kept, so the cut must not lose it; 60 degrees are about
  // 1.047 radians.
  EXPECT_FLOAT_EQ(60 * kRad, big->rack.angles[5][2]);
  // The file asks for 9 positions. This is only a warning: the call above returned 1 and the rack
  // is in the list.
  EXPECT_TRUE(m.Has("Weapon #4 in Pods.lst: a rack of 9 positions"));
}

TEST(WeaponLists, TheGunListAndTheBallisticTable) {
  std::vector<uint8_t> guns = reference("Guns");
  Messages m;
  GunList list;
  ASSERT_EQ(1, wpnReadGunList(guns.data(), guns.size(), "Guns.lst", m.reporter, &list.records));
  // The count is asserted first because the records are then reached by index, without a search by
  // name.
  ASSERT_EQ(3u, list.records.size());
  const GunTypeRecord& cannon = *list.records[0];
  EXPECT_STREQ("Kanuuna30", cannon.name);
  EXPECT_FLOAT_EQ(0.03f, cannon.caseCalibre);
  EXPECT_EQ(96, cannon.reliability);
  EXPECT_FLOAT_EQ(800, cannon.muzzleSpeed);
  EXPECT_FLOAT_EQ(0.00088f, cannon.dragFactor);
  EXPECT_FLOAT_EQ(0.8f, cannon.flashColour[1]);
  EXPECT_FLOAT_EQ(3000, cannon.tracerStreakDistance);
  EXPECT_STREQ("CannonEffects", cannon.effectSection);
  EXPECT_EQ(GUN_FLAG_AIR_BURST, list.records[1]->flags);

  std::vector<uint8_t> table = reference("Ballistic");
  // The start is preset to -1 so that the 0 expected below must have been written by the reader.
  float step = 0, start = -1;
  std::vector<float> values;
  ASSERT_EQ(1, wpnReadBallisticTable(table.data(), table.size(), "Ballistic.lst", m.reporter, &step, &start, &values));
  EXPECT_FLOAT_EQ(0.25f, step);
  EXPECT_FLOAT_EQ(0.0f, start);
  // 37 values at a step of 0.25 from 0 reach up to 36 x 0.25 = 9.
  ASSERT_EQ(37u, values.size());
  EXPECT_FLOAT_EQ(-0.45f, values.back());
}

// Each cut of the file short of its end is refused whole, and never read past the cut.
TEST(WeaponLists, EveryShortWeaponListIsRefused) {
  std::vector<uint8_t> data = reference("Weapons");
  for (size_t n = 0; n < data.size(); ++n) {
    // Each cut gets a vector of its own, so a read past its end leaves the allocation, where a
    // memory checker can see it, and does not land in the rest of the good data. For n = 0 the
    // data pointer may be null.
    std::vector<uint8_t> cut(data.begin(), data.begin() + static_cast<long>(n));
    Messages m;
    WeaponList list;
    ASSERT_EQ(0, wpnReadWeaponList(cut.data(), cut.size(), "Weapons.lst", m.reporter, &list.records)) << n;
    EXPECT_TRUE(list.records.empty()) << n;
    EXPECT_TRUE(m.Has("read error while reading list file Weapons.lst!")) << n;
  }
}

TEST(WeaponLists, BadEntriesEmptyTheWeaponListAndNameTheEntry) {
  const std::vector<uint8_t> good = reference("Weapons");
  // The header is a 16-bit count at 0 and a 16-bit version at 2. A 4-byte kind and the bomb's 584
  // bytes follow, so the second entry's kind is at 592 and its fields begin at 596.
  const size_t second = 4 + 4 + 584;  // the second entry: after the bomb
  // The lambdas become plain function pointers and so cannot capture; the offset of the second
  // entry is passed to them instead. Offsets in the messages count from the entry's fields, after
  // its kind: Mass at +364 is written at second + 4 + 364.
  struct Case {
    const char* what;
    void (*spoil)(std::vector<uint8_t>&, size_t second);
    const char* message;
  } cases[] = {
      {"version 3", [](std::vector<uint8_t>& d, size_t) { putLE16(d.data() + 2, 3); }, "has version 3"},
      {"a count below 0", [](std::vector<uint8_t>& d, size_t) { putLE16(d.data(), 0xFFFF); }, "counts -1 entries"},
      {"a count beyond the entries", [](std::vector<uint8_t>& d, size_t) { putLE16(d.data(), 11); },
       "Weapon #11 in Weapons.lst: the file ends before its kind"},
      {"kind 7", [](std::vector<uint8_t>& d, size_t s) { putLE32(d.data() + s, 7); }, "Weapon #2 in Weapons.lst: kind 7"},
      {"kind -1", [](std::vector<uint8_t>& d, size_t s) { putLE32(d.data() + s, 0xFFFFFFFF); }, "kind -1 is not"},
      {"an unterminated name",
       [](std::vector<uint8_t>& d, size_t s) { std::memset(d.data() + s + 4, 'A', 64); },
       "Weapon #2 in Weapons.lst: the text Name at +0 is not terminated"},
      {"a NaN mass",
       [](std::vector<uint8_t>& d, size_t s) { putLEFloat(d.data() + s + 4 + 364, std::nanf("")); },
       "the number Mass at +364 is not a finite number"},
      {"an infinite drag",
       [](std::vector<uint8_t>& d, size_t s) {
         // Infinity equals itself, so a test for NaN alone would let it through; the reader has to
         // ask for a finite number.
         putLEFloat(d.data() + s + 4 + 388, std::numeric_limits<float>::infinity());
       },
       "SubsonicDrag"},
  };
  // Each case spoils a fresh copy of the good list, so the message must come from that one change.
  for (const Case& c : cases) {
    std::vector<uint8_t> data = good;
    c.spoil(data, second);
    Messages m;
    WeaponList list;
    EXPECT_EQ(0, wpnReadWeaponList(data.data(), data.size(), "Weapons.lst", m.reporter, &list.records)) << c.what;
    EXPECT_TRUE(list.records.empty()) << c.what << ": the records read before are freed";
    EXPECT_TRUE(m.Has(c.message)) << c.what;
    // The general line is expected as well as the particular one, so a caller can look for a
    // failed read without knowing its cause.
    EXPECT_TRUE(m.Has("read error while reading list file Weapons.lst!")) << c.what;
  }
}

// Unlike the weapon list, which is emptied on any error, a gun list that fails part way returns 0
// and still holds the guns read so far. The caller owns them and has to free them in both cases.
TEST(WeaponLists, AGunListKeepsTheGunsBeforeABadOne) {
  const std::vector<uint8_t> good = reference("Guns");
  {
    // Losing 10 bytes spoils only the third and last gun, so two remain.
    std::vector<uint8_t> cut(good.begin(), good.end() - 10);
    Messages m;
    GunList list;
    EXPECT_EQ(0, wpnReadGunList(cut.data(), cut.size(), "Guns.lst", m.reporter, &list.records));
    EXPECT_EQ(2u, list.records.size());
    EXPECT_TRUE(m.Has("Error while reading gun #3, Guns.lst!"));
  }
  {
    std::vector<uint8_t> data = good;
    // Guns have no kind in front: the 4-byte header and one whole record are skipped, and the
    // number at +200 of the second gun is spoilt, which leaves one gun.
    putLEFloat(data.data() + 4 + GUN_RECORD_SIZE + 200, std::nanf(""));
    Messages m;
    GunList list;
    EXPECT_EQ(0, wpnReadGunList(data.data(), data.size(), "Guns.lst", m.reporter, &list.records));
    EXPECT_EQ(1u, list.records.size());
    EXPECT_TRUE(m.Has("Gun #2 in Guns.lst: the number MuzzleSpeed"));
  }
  {
    std::vector<uint8_t> data = good;
    // The version is the second 16-bit number of the header, as in the weapon list.
    putLE16(data.data() + 2, 2);
    Messages m;
    GunList list;
    EXPECT_EQ(0, wpnReadGunList(data.data(), data.size(), "Guns.lst", m.reporter, &list.records));
    EXPECT_TRUE(list.records.empty()) << "a gun list whose version is not 0 reads no records";
  }
}

TEST(WeaponLists, TheBallisticTableIsCheckedBeforeItIsAllocated) {
  const std::vector<uint8_t> good = reference("Ballistic");
  const float inf = std::numeric_limits<float>::infinity();
  // The step has to be finite and above 0, and the start finite. A count of 38 is one more than
  // the file holds; 2147483647 would ask for about 8.6 GB of floats, so the count must be held
  // against the file's length before memory is taken.
  struct Case {
    int32_t count;
    float step, start;
    const char* message;
  } cases[] = {
      {0, 0.25f, 0, "Table size 0 is less than zero!"},
      {-5, 0.25f, 0, "Table size -5 is less than zero!"},
      {37, 0.0f, 0, "Delta-X 0.000000 is less than zero!"},
      {37, -1.5f, 0, "Delta-X -1.500000 is less than zero!"},
      {37, std::nanf(""), 0, "Delta-X nan is less than zero!"},
      {37, inf, 0, "Delta-X inf is less than zero!"},
      {37, 0.25f, inf, "the start inf is not a finite number"},
      {38, 0.25f, 0, "holds 37 values, not 38"},
      {0x7FFFFFFF, 0.25f, 0, "holds 37 values, not 2147483647"},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> data = good;
    // The cast keeps the bits, so -5 is stored as 0xFFFFFFFB and is read back as -5.
    putLE32(data.data(), static_cast<uint32_t>(c.count));
    putLEFloat(data.data() + 4, c.step);
    putLEFloat(data.data() + 8, c.start);
    Messages m;
    float step = 0, start = 0;
    std::vector<float> values;
    EXPECT_EQ(0, wpnReadBallisticTable(data.data(), data.size(), "Ballistic.lst", m.reporter, &step, &start, &values))
        << c.message;
    EXPECT_TRUE(values.empty());
    EXPECT_TRUE(m.Has(c.message)) << c.message << " / " << (m.lines.empty() ? "" : m.lines[0]);
  }
  std::vector<uint8_t> data = good;
  // The values begin after the 12-byte header, so this is index 5, at byte 32. The message counts
  // from 1 and calls it value 6.
  putLEFloat(data.data() + 12 + 4 * 5, std::nanf(""));
  Messages m;
  float step = 0, start = 0;
  std::vector<float> values;
  EXPECT_EQ(0, wpnReadBallisticTable(data.data(), data.size(), "Ballistic.lst", m.reporter, &step, &start, &values));
  EXPECT_TRUE(m.Has("value 6 is not a finite number"));
  // Count, step and start take 4 bytes each, so any length below 12 cannot hold the header and
  // must be refused.
  for (size_t n = 0; n < 12; ++n)
    EXPECT_EQ(0, wpnReadBallisticTable(good.data(), n, "Ballistic.lst", m.reporter, &step, &start, &values)) << n;
}

}  // namespace
