/*
 * Fills list items with terrains and aircraft types, and writes, reads and checks the aircraft
 * list file. Both kinds of list are gathered as text and id pairs, sorted by text and then added
 * to the list item and the id list in step, so an entry's position finds its id. Encoding and
 * decoding share one layout of a four-byte count followed by fixed records, and both the check and
 * the network list read the file through the same helper. Later selection goes from a name to an
 * index, and from there through the id list to a position.
 */
#include "SetupLists.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>

#include "Borrowed.h"
#include "ByteOrder.h"
#include "List.h"
#include "MissionFileIo.h"
#include "Path.h"
#include "PickLists.h"
#include "Shell.h"
#include "Text.h"
#include "interfaces/aircraft.h"
#include "interfaces/fmg.h"
#include "interfaces/menuitems.h"
#include "interfaces/net.h"
#include "interfaces/ter.h"
#include "interfaces/types.h"

namespace {

struct Entry {
  std::string text;
  int id;
};

// By text, an equal text after the ones already there.
void addSorted(ListFieldItemClass* list, ListClass* ids, std::vector<Entry>& entries) {
  // The comparison is by byte value, so capitals come before small letters. Text and id are sorted
  // as one pair, which keeps them matched.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const Entry& a, const Entry& b) { return std::strcmp(a.text.c_str(), b.text.c_str()) < 0; });
  for (const Entry& e : entries) {
    list->AddString(e.text.c_str());
    setupAppendId(ids, e.id);
  }
}

// The file's records, or none when it is missing; found tells which.
std::vector<AircraftListRecord> readAircraftList(bool* found, int* count) {
  *found = false;
  if (!g_Shell.fmg) return {};
  char path[KESH_MAX_PATH];
  setupAircraftListPath(path, sizeof path);
  std::vector<uint8_t> bytes;
  if (!msnReadWholeFile(path, bytes)) return {};
  *found = true;
  // found is already 1 here even if the bytes turn out bad; callers learn of that from a count of
  // -1.
  return setupDecodeAircraftList(bytes.data(), bytes.size(), count);
}

}  // namespace

void setupAppendId(ListClass* ids, int id) {
  // The number itself is stored in the pointer, so there is nothing to free and the pointer must
  // not be followed.
  if (ids) ids->Append(reinterpret_cast<void*>(static_cast<intptr_t>(id)));
}

int setupIdAt(ListClass* ids, int n) {
  if (!ids || n < 0 || !ids->SeekIndex(n)) return -1;
  return static_cast<int>(reinterpret_cast<intptr_t>(ids->GetCurrent()));
}

// Answers the first position when an id occurs more than once, as -1 can in a network aircraft
// list.
int setupFindId(ListClass* ids, int id) {
  if (!ids) return -1;
  for (int n = 0; n < ids->GetCount(); ++n)
    if (setupIdAt(ids, n) == id) return n;
  return -1;
}

std::vector<AircraftListRecord> setupDecodeAircraftList(const uint8_t* bytes, size_t size, int* countOut) {
  std::vector<AircraftListRecord> out;
  if (countOut) *countOut = 0;
  if (!bytes || size < 4) return out;
  int32_t count = static_cast<int32_t>(getLE32(bytes));
  if (countOut) *countOut = count;
  // The product is taken in 64 bits so that a huge count cannot wrap past the test. Two records
  // need 2 * 204 = 408 bytes after the count, so a size of 412 is enough and 411 is refused. The
  // earlier size test keeps size - 4 from going below zero.
  if (count < 0 || static_cast<uint64_t>(count) * kAircraftListRecordSize > size - 4) {
    shellPrintf("...AircraftList.dat: a count of %d that its %u bytes do not hold; no aircraft listed.", count,
                static_cast<unsigned>(size));
    if (countOut) *countOut = -1;
    return out;
  }
  out.resize(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    // A record holds the name at 0, the full name at 64, the two years at 192 and 196 and the mask
    // at 200, 204 bytes in all. The encoder uses the same offsets, so they must change together.
    const uint8_t* p = bytes + 4 + static_cast<size_t>(i) * kAircraftListRecordSize;
    AircraftListRecord& r = out[static_cast<size_t>(i)];
    std::memcpy(r.name, p, sizeof r.name);
    // The file's text may fill its field without an end, so the last byte is always set to zero.
    r.name[sizeof r.name - 1] = 0;
    std::memcpy(r.fullName, p + 64, sizeof r.fullName);
    r.fullName[sizeof r.fullName - 1] = 0;
    r.firstYear = static_cast<int32_t>(getLE32(p + 192));
    r.lastYear = static_cast<int32_t>(getLE32(p + 196));
    r.missionMask = static_cast<int32_t>(getLE32(p + 200));
  }
  return out;
}

void setupAircraftListPath(char* path, int size) {
  char folder[KESH_MAX_PATH] = "";
  if (g_Shell.fmg) g_Shell.fmg->fmgGetCacheDirectory(folder, sizeof folder);
  pathCombine(folder, "AircraftList.dat", path, size);
}

std::vector<uint8_t> setupEncodeAircraftList(JetbodyTypeListClass* types) {
  const int count = types ? types->GetCount() : 0;
  // Starting from zeros gives every text its end and leaves years and mask at 0 for a type that
  // cannot be fetched. A null list becomes four bytes with a count of 0.
  std::vector<uint8_t> bytes(4 + size_t(count) * kAircraftListRecordSize, 0);
  putLE32(bytes.data(), uint32_t(count));
  for (int i = 0; i < count; ++i) {
    uint8_t* p = bytes.data() + 4 + size_t(i) * kAircraftListRecordSize;
    AircraftTypeInfo* info = nullptr;
    const char* name = types->GetName(i);
    const char* full = types->GetFullName(i);
    // Cut to the field and always ended inside it.
    if (name) std::memcpy(p, name, std::min<size_t>(std::strlen(name), 63));
    if (full) std::memcpy(p + 64, full, std::min<size_t>(std::strlen(full), 127));
    int first = 0, last = 0;
    uint32_t mask = 0;
    if (types->GetType(i, &info) && info) {
      const TypeMissionDataClass& m = info->mission;
      first = m.serviceStart.m_Year;
      last = m.serviceEnd.m_Year;
      // The export period is the second one: it widens the first.
      if (m.exportAvailability > 0) {
        if (m.exportStart.m_Year < first) first = m.exportStart.m_Year;
        if (m.exportEnd.m_Year > last) last = m.exportEnd.m_Year;
      }
      mask = m.primaryRoles | m.secondaryRoles;
    }
    putLE32(p + 192, uint32_t(first));
    putLE32(p + 196, uint32_t(last));
    putLE32(p + 200, mask);
  }
  return bytes;
}

int setupWriteAircraftList(JetbodyTypeListClass* types) {
  char path[KESH_MAX_PATH];
  setupAircraftListPath(path, sizeof path);
  std::vector<uint8_t> bytes = setupEncodeAircraftList(types);
  std::error_code ec;
  // Failure goes into ec instead of being thrown; it is not looked at because the write below then
  // fails and reports it.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  if (!msnReplaceFile(path, bytes.data(), int(bytes.size()))) {
    shellPrintf("...%s could not be written; the joining players get no aircraft list.", path);
    return 0;
  }
  return 1;
}

int ValidateAircraftList() {
  bool found = false;
  int count = 0;
  std::vector<AircraftListRecord> records = readAircraftList(&found, &count);
  JetbodyTypeListClass* types = msnGetAircraftClass();
  if (!found || count < 0 || static_cast<size_t>(count) != records.size()) return 0;
  // A shorter list than the local one passes, since the host may have fewer types, but one unknown
  // name fails the whole check.
  if (count > (types ? types->GetCount() : 0)) return 0;
  for (const AircraftListRecord& r : records)
    if (!types || types->FindIndex(r.name) == -1) return 0;
  return 1;
}

// Entries are added to what the list already holds. A damaged file gives no records and so adds
// nothing.
void ListNetworkAircraft(ListFieldItemClass* list, int year, ListClass* ids, int missionBit) {
  if (!list) return;
  bool found = false;
  int count = 0;
  std::vector<AircraftListRecord> records = readAircraftList(&found, &count);
  JetbodyTypeListClass* types = msnGetAircraftClass();
  // More types than this machine has cannot be the host's list of the same data.
  if (!found || count > (types ? types->GetCount() : 0)) return;
  std::vector<Entry> entries;
  for (const AircraftListRecord& r : records) {
    // Bits outside 0 to 31 match no type, which also keeps the shift defined. A mask of 6 passes
    // bits 1 and 2 but not bit 0.
    if (missionBit != -1 && (missionBit < 0 || missionBit > 31 || !(static_cast<uint32_t>(r.missionMask) >> missionBit & 1u)))
      continue;
    // A last year of 0 switches off the first year's limit too. For 1962 to 1990, 1975 stays and
    // 1995 is dropped.
    if (year != -1 && r.lastYear != 0 && (year < r.firstYear || year > r.lastYear)) continue;
    int local = types ? types->FindIndex(r.name) : -1;
    // The leading star sorts before digits and letters, so unknown types gather near the top.
    entries.push_back({local >= 0 ? std::string(r.fullName) : "*" + std::string(r.name) + "*", local});
  }
  addSorted(list, ids, entries);
}

int ValidateTerrain(const char* name) {
  Borrowed<TERInterface> ter("TER");
  shellPrintf("ValidateTerrain %s", name ? name : "");
  // The terrain is really selected here, not just looked up, and stays selected when a later check
  // fails.
  if (!ter || strIsEmpty(name) || !ter->terSelectTerrain(name)) return 0;
  const TerrainInfo* info = nullptr;
  ter->terGetTerrainInfo(&info);
  if (!info) return 0;
  Borrowed<NETInterface> net("NET");
  if (!net) return 0;
  char file[KESH_MAX_PATH], path[KESH_MAX_PATH];
  snprintf(file, sizeof file, "%s.INI", info->name);
  const char* names[3] = {file, info->targetsFile, info->briefingFile};
  for (const char* n : names) {
    pathCombine(info->folder, n, path, sizeof path);
    if (!net->netCheckFileWithHost(path)) return 0;
  }
  return 1;
}

void ListTerrains(ListFieldItemClass* list, ListClass* ids, int all) {
  Borrowed<TERInterface> ter("TER");
  if (!list || !ter) return;
  std::vector<Entry> entries;
  for (int i = 0, n = ter->terGetTerrainCount(); i < n; ++i) {
    const char* shown = ter->terGetTerrainDisplayName(i);
    if (!shown || (all != 1 && ter->terIsTerrainHidden(i))) continue;
    // The id is the terrain's own index, which differs from its position once the list is sorted
    // or hidden ones are left out.
    entries.push_back({shown, i});
  }
  addSorted(list, ids, entries);
}

int SelectTerrain(ListFieldItemClass* list, ListClass* ids, const char* name) {
  Borrowed<TERInterface> ter("TER");
  int index = ter && name ? ter->terFindTerrain(name) : -1;
  int at = setupFindId(ids, index);
  if (at < 0) {
    if (list) list->SetSelection(0);
    // Answers the index behind entry 0 rather than the one asked for, so the caller's value agrees
    // with what is shown; -1 for an empty list.
    return setupIdAt(ids, 0);
  }
  if (list) list->SetSelection(at);
  return index;
}

int GetSelectedTerrain(ListFieldItemClass* list, ListClass* ids, char* out, int size) {
  int index = list ? setupIdAt(ids, list->GetSelection()) : -1;
  if (out && size > 0) {
    // Emptied first, so out never keeps an old name when nothing valid is selected.
    out[0] = 0;
    Borrowed<TERInterface> ter("TER");
    const char* name = index >= 0 && ter ? ter->terGetTerrainName(index) : nullptr;
    if (name) strCopy(out, name, size);
  }
  return index;
}

int SelectAircraftByName(ListFieldItemClass* list, ListClass* ids, const char* name) {
  JetbodyTypeListClass* types = msnGetAircraftClass();
  int index = types && name ? types->FindIndex(name) : -1;
  return msnSelectListItem(list, ids, index);
}
