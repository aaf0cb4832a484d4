// The target snapshot's file form (little-endian): the area count, 16 bytes per area, the
// target count, 12 bytes per target. A campaign keeps it inside its save file.
#include <algorithm>
#include <vector>

#include "ByteOrder.h"
#include "MissionWorld.h"
#include "Shell.h"

namespace {

// Turns the snapshot of area and target states into bytes and back, to and from an open file or a
// memory buffer. Save writes what Encode builds. Load reads the two counted lists, puts them
// together again in Encode's layout and hands them to Decode, so the fields are unpacked in one
// place only. Decode fills new arrays and swaps them in at the end, which leaves the present
// snapshot untouched on failure. Encode and Decode must keep the same field offsets and record
// sizes.
constexpr int kAreaBytes = 16;
constexpr int kTargetBytes = 12;
// Reads of a count's records go in pieces of this size, so a count the file cannot hold never
// allocates more than the bytes that are really there.
constexpr int kPiece = 65536;

// Exactly bytes from the file, or false.
bool readExactly(int file, int64_t bytes, std::vector<uint8_t>& out) {
  out.clear();
  while (static_cast<int64_t>(out.size()) < bytes) {
    // The last piece is cut to what is left: 70000 bytes are read as 65536 and then 4464.
    int want = static_cast<int>(std::min<int64_t>(kPiece, bytes - static_cast<int64_t>(out.size())));
    size_t at = out.size();
    out.resize(at + want);
    int got = g_Shell.fmg->fmgReadFile(file, out.data() + at, want);
    // A short read fails the whole call; out then still holds the partial data and must not be
    // used.
    if (got != want) return false;
  }
  return true;
}

bool readCount(int file, int32_t& count) {
  std::vector<uint8_t> bytes;
  if (!readExactly(file, 4, bytes)) return false;
  count = static_cast<int32_t>(getLE32(bytes.data()));
  // A stored 0xFFFFFFFF reads as -1 and is refused here, before it can be used as a length.
  return count >= 0;
}

}  // namespace

std::vector<uint8_t> TargetSnapshotClass::Encode() const {
  // The 8 bytes are the two counts. Two areas and five targets take 8 + 32 + 60 = 100 bytes.
  std::vector<uint8_t> bytes(8 + size_t(m_Areas.GetCount()) * kAreaBytes + size_t(m_Targets.GetCount()) * kTargetBytes);
  uint8_t* p = bytes.data();
  putLE32(p, static_cast<uint32_t>(m_Areas.GetCount()));
  p += 4;
  for (int i = 0; i < m_Areas.GetCount(); ++i, p += kAreaBytes) {
    const SnapshotAreaState& a = *m_Areas.GetAt(i);
    // The unsigned casts keep the bit pattern, so a -1 is stored as 0xFFFF and comes back as -1 in
    // Decode.
    putLE16(p, static_cast<uint16_t>(a.active));
    putLE16(p + 2, static_cast<uint16_t>(a.inPlay));
    putLE32(p + 4, static_cast<uint32_t>(a.alignment));
    putLE16(p + 8, static_cast<uint16_t>(a.supplyCounter));
    putLE16(p + 10, static_cast<uint16_t>(a.targetValue));
    putLE32(p + 12, static_cast<uint32_t>(a.nation));
  }
  putLE32(p, static_cast<uint32_t>(m_Targets.GetCount()));
  p += 4;
  for (int i = 0; i < m_Targets.GetCount(); ++i, p += kTargetBytes) {
    const SnapshotTargetState& t = *m_Targets.GetAt(i);
    putLE16(p, static_cast<uint16_t>(t.present));
    putLE16(p + 2, static_cast<uint16_t>(t.detection));
    putLE16(p + 4, static_cast<uint16_t>(t.damage));
    putLE16(p + 6, static_cast<uint16_t>(t.repairProgress));
    putLE32(p + 8, static_cast<uint32_t>(t.lastDamage));
  }
  return bytes;
}

// Takes a snapshot from the start of the buffer, which may hold more data behind it. Returns 1 and
// the bytes used, or 0 with the snapshot and used unchanged.
int TargetSnapshotClass::Decode(const uint8_t* bytes, size_t size, size_t* used) {
  // The counts are checked against the bytes before anything is allocated or kept.
  if (!bytes || size < 4) return 0;
  const uint32_t areaCount = getLE32(bytes);
  // Dividing the room instead of multiplying the count cannot overflow. With 100 bytes there is
  // room for 96 / 16 = 6 areas, so a count of 7 is refused.
  if (areaCount > 0x7FFFFFFFu || areaCount > (size - 4) / kAreaBytes) return 0;
  const size_t targetsAt = 4 + size_t(areaCount) * kAreaBytes;
  // The check above guarantees that targetsAt is not beyond size, so the subtraction cannot wrap.
  if (size - targetsAt < 4) return 0;
  const uint32_t targetCount = getLE32(bytes + targetsAt);
  if (targetCount > 0x7FFFFFFFu || targetCount > (size - targetsAt - 4) / kTargetBytes) return 0;
  BlockArrayClass<SnapshotAreaState> newAreas;
  BlockArrayClass<SnapshotTargetState> newTargets;
  if ((areaCount > 0 && !newAreas.Allocate(static_cast<int>(areaCount))) ||
      (targetCount > 0 && !newTargets.Allocate(static_cast<int>(targetCount))))
    return 0;
  for (uint32_t i = 0; i < areaCount; ++i) {
    const uint8_t* p = bytes + 4 + size_t(i) * kAreaBytes;
    *newAreas.GetAt(static_cast<int>(i)) =
        SnapshotAreaState{static_cast<int16_t>(getLE16(p)), static_cast<int16_t>(getLE16(p + 2)),
                          static_cast<int32_t>(getLE32(p + 4)), static_cast<int16_t>(getLE16(p + 8)),
                          static_cast<int16_t>(getLE16(p + 10)), static_cast<int32_t>(getLE32(p + 12))};
  }
  for (uint32_t i = 0; i < targetCount; ++i) {
    const uint8_t* p = bytes + targetsAt + 4 + size_t(i) * kTargetBytes;
    *newTargets.GetAt(static_cast<int>(i)) =
        SnapshotTargetState{static_cast<int16_t>(getLE16(p)), static_cast<int16_t>(getLE16(p + 2)),
                            static_cast<int16_t>(getLE16(p + 4)), static_cast<int16_t>(getLE16(p + 6)),
                            static_cast<int32_t>(getLE32(p + 8))};
  }
  // From here nothing can fail, so areas and targets change together. The old arrays go with the
  // locals.
  m_Areas.Swap(newAreas);
  m_Targets.Swap(newTargets);
  // Tells the caller where the data behind the snapshot begins; null when that is not needed.
  if (used) *used = targetsAt + 4 + size_t(targetCount) * kTargetBytes;
  return 1;
}

int TargetSnapshotClass::Save(int file) const {
  if (!g_Shell.fmg || file < 0) return 0;
  std::vector<uint8_t> bytes = Encode();
  int size = static_cast<int>(bytes.size());
  // A partial write counts as a failure.
  return g_Shell.fmg->fmgWriteFile(file, bytes.data(), size) == size ? 1 : 0;
}

int TargetSnapshotClass::Load(int file) {
  // Without a file manager or a valid handle nothing is read and nothing is reported.
  if (!g_Shell.fmg || file < 0) return 0;
  int32_t areaCount = 0, targetCount = 0;
  std::vector<uint8_t> areas, targets;
  // Everything is read before anything is kept: a short or bad file changes nothing.
  if (!readCount(file, areaCount) || !readExactly(file, int64_t(areaCount) * kAreaBytes, areas) ||
      !readCount(file, targetCount) || !readExactly(file, int64_t(targetCount) * kTargetBytes, targets)) {
    shellPrintf("...the target snapshot is cut short or damaged; nothing taken from it.");
    return 0;
  }
  // Rebuilds the layout: area count at 0, area records from 4, then the target count and the
  // target records. With two areas the target count lies at 36 and the targets start at 40.
  std::vector<uint8_t> bytes(8 + areas.size() + targets.size());
  putLE32(bytes.data(), static_cast<uint32_t>(areaCount));
  std::copy(areas.begin(), areas.end(), bytes.begin() + 4);
  putLE32(bytes.data() + 4 + areas.size(), static_cast<uint32_t>(targetCount));
  std::copy(targets.begin(), targets.end(), bytes.begin() + 8 + static_cast<std::ptrdiff_t>(areas.size()));
  return Decode(bytes.data(), bytes.size(), nullptr);
}
