// The pilot list and the career files. A career file is read whole and decoded from memory: a
// length or count the bytes left cannot hold ends the load before anything is allocated for it.
#include "PilotRecord.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "ByteOrder.h"
#include "IniFile.h"
#include "MissionFileIo.h"
#include "MissionGlobals.h"
#include "MissionIni.h"
#include "Path.h"
#include "PathExtras.h"
#include "PilotFiles.h"
#include "Shell.h"
#include "Text.h"
#include "interfaces/fmg.h"
#include "interfaces/mmg.h"
#include "interfaces/txt.h"

namespace {

// 18 bytes for each service entry, not counting the name's own text. It is thus a lower bound,
// used to reject counts that the file is too short for.
constexpr int kServiceFixedBytes = 4 + 4 + 4 + 2 + 4;  // length, score, the two counts, the copy, medals

using BorrowedPilotList = PilotListLoan;

// Fills the whole field: zeros first, then the text cut to size - 1 bytes. The field always ends
// in a NUL and carries no leftover bytes into the file.
void putText(uint8_t* p, const char* text, int size) {
  std::memset(p, 0, static_cast<size_t>(size));
  size_t n = std::min(std::strlen(text), static_cast<size_t>(size - 1));
  std::memcpy(p, text, n);
}

// The last byte is forced to 0, so a 64-byte field without a NUL reads as a text of 63 bytes
// instead of running on.
void getText(const uint8_t* p, char* out, int size) {
  std::memcpy(out, p, static_cast<size_t>(size));
  out[size - 1] = 0;
}

// The career file of the current pilot (FMG path), from the pilot list's Filename; empty when
// there is none or the name would leave the pilot data folder.
std::string currentPilotFile(const BorrowedPilotList& list, char* sectionOut = nullptr, int sectionSize = 0) {
  if (!list.Ini()) return {};
  char section[32];
  // The section name is filled in even when no pilot matches (it is then Pilot001), so the result
  // has to be tested and not the text.
  if (!pltFindCurrentPilotSection(list.Ini(), section, sizeof section) || !list.Ini()->SectionExists(section))
    return {};
  // Handed out before the Filename is checked: a caller can hold a section name although the path
  // comes back empty.
  if (sectionOut) strCopy(sectionOut, section, sectionSize);
  char name[KESH_MAX_PATH];
  msnIniText(list.Ini(), section, "Filename", name, sizeof name);
  if (!name[0]) return {};
  if (!msnIsPlainFileName(name)) {
    shellPrintf("...pilot %s: Filename=%s names a file outside the pilot data folder; not used.", section, name);
    return {};
  }
  char folder[KESH_MAX_PATH] = "", file[KESH_MAX_PATH], path[KESH_MAX_PATH];
  if (list.Mmg()) list.Mmg()->mmgGetPilotDataDirectory(folder, sizeof folder);
  pathAddDefaultExtension(name, "plt", file, sizeof file);
  pathCombine(folder, file, path, sizeof path);
  return path;
}

// Reads a length-prefixed text into a field; false when the length is outside 1 .. size - 1 or
// the bytes are not there.
bool readText(const std::vector<uint8_t>& bytes, size_t& at, char* field, int size) {
  // at never passes the end of bytes, so this unsigned subtraction cannot wrap. It moves on only
  // after a full read.
  if (bytes.size() - at < 4) return false;
  uint32_t n = getLE32(bytes.data() + at);
  if (n < 1 || n >= static_cast<uint32_t>(size) || bytes.size() - at - 4 < n) return false;
  std::memcpy(field, bytes.data() + at + 4, n);
  // The stored length counts the NUL, so the last byte read is overwritten with one whatever the
  // file held. The rest of the field is zeroed.
  field[n - 1] = 0;
  std::memset(field + n, 0, static_cast<size_t>(size) - n);
  at += 4 + n;
  return true;
}

// Writes the length, then the text and its NUL, which the length includes: "ABC" gives length 4
// and takes 8 bytes in all. Text beyond size - 1 bytes is cut.
void writeText(std::vector<uint8_t>& out, const char* text, int size) {
  size_t n = std::min(std::strlen(text), static_cast<size_t>(size - 1)) + 1;
  uint8_t length[4];
  putLE32(length, static_cast<uint32_t>(n));
  out.insert(out.end(), length, length + 4);
  out.insert(out.end(), text, text + n - 1);
  out.push_back(0);
}

// Appends the value in little-endian order, so the file does not depend on the machine's byte
// order.
void putValue32(std::vector<uint8_t>& out, uint32_t v) {
  uint8_t b[4];
  putLE32(b, v);
  out.insert(out.end(), b, b + 4);
}

void putValue16(std::vector<uint8_t>& out, uint16_t v) {
  uint8_t b[2];
  putLE16(b, v);
  out.insert(out.end(), b, b + 2);
}

// After the name come 14 bytes: score at 0, missions at 4, successes at 6 and again at 8, medals
// at 10. One length test covers them all before any is read.
bool readService(const std::vector<uint8_t>& bytes, size_t& at, PilotServiceEntry& e) {
  if (!readText(bytes, at, e.name, sizeof e.name) || bytes.size() - at < 14) return false;
  const uint8_t* p = bytes.data() + at;
  e.totalScore = static_cast<int32_t>(getLE32(p));
  e.missions = static_cast<int16_t>(getLE16(p + 4));
  // The count is written twice; the second copy is the one kept.
  e.successes = static_cast<int16_t>(getLE16(p + 8));
  e.medals = getLE32(p + 10);
  at += 14;
  return true;
}

// The order of the fields is the file format and has to match writeAward. Reading stops at the
// first text that fails; the entry is then half filled, and pltDecodeRecord drops the whole list.
bool readAward(const std::vector<uint8_t>& bytes, size_t& at, PilotAwardEntry& e) {
  return readText(bytes, at, e.medalName, sizeof e.medalName) && readText(bytes, at, e.pilotName, sizeof e.pilotName) &&
         readText(bytes, at, e.nationName, sizeof e.nationName) &&
         readText(bytes, at, e.aircraftName, sizeof e.aircraftName) &&
         readText(bytes, at, e.targetArea, sizeof e.targetArea) && readText(bytes, at, e.homeArea, sizeof e.homeArea) &&
         readText(bytes, at, e.squadron, sizeof e.squadron) && readText(bytes, at, e.date, sizeof e.date) &&
         readText(bytes, at, e.citation, sizeof e.citation) && readText(bytes, at, e.image, sizeof e.image) &&
         readText(bytes, at, e.background, sizeof e.background);
}

// Eleven texts in the order readAward expects. A field added or moved here must change there too,
// along with kAwardMinBytes.
void writeAward(std::vector<uint8_t>& out, const PilotAwardEntry& e) {
  writeText(out, e.medalName, sizeof e.medalName);
  writeText(out, e.pilotName, sizeof e.pilotName);
  writeText(out, e.nationName, sizeof e.nationName);
  writeText(out, e.aircraftName, sizeof e.aircraftName);
  writeText(out, e.targetArea, sizeof e.targetArea);
  writeText(out, e.homeArea, sizeof e.homeArea);
  writeText(out, e.squadron, sizeof e.squadron);
  writeText(out, e.date, sizeof e.date);
  writeText(out, e.citation, sizeof e.citation);
  writeText(out, e.image, sizeof e.image);
  writeText(out, e.background, sizeof e.background);
}

// The smallest award entry: eleven lengths and eleven NULs.
constexpr size_t kAwardMinBytes = 11 * 5;

// A statistics block's 92 bytes: the score, twelve 16-bit counts, the aircraft's name.
void encodeStats(const PilotStatsRecord& s, uint8_t* b) {
  // The order of this array fixes the file offsets: count i lies at 4 + 2 * i, so the twelve fill
  // bytes 4 to 27 and the aircraft's name starts at 28. decodeStats lists the same fields in the
  // same order.
  putLE32(b, static_cast<uint32_t>(s.score));
  const int16_t counts[] = {s.missions, s.successes,   s.secondAttempts, s.secondSuccesses,
                            s.hours,    s.minutes,     s.seconds,        s.airKills,
                            s.groundKills, s.losses,   s.targetKills,    s.friendlyKills};
  for (size_t i = 0; i < 12; ++i) putLE16(b + 4 + 2 * i, static_cast<uint16_t>(counts[i]));
  putText(b + 28, s.aircraft, 64);
}

// The counterpart of encodeStats. It checks nothing itself; loadFile has pltHeaderProblem look at
// the ranges before this runs.
void decodeStats(const uint8_t* b, PilotStatsRecord* s) {
  s->score = static_cast<int32_t>(getLE32(b));
  int16_t* counts[] = {&s->missions,    &s->successes, &s->secondAttempts, &s->secondSuccesses,
                       &s->hours,       &s->minutes,   &s->seconds,        &s->airKills,
                       &s->groundKills, &s->losses,    &s->targetKills,    &s->friendlyKills};
  for (size_t i = 0; i < 12; ++i) *counts[i] = static_cast<int16_t>(getLE16(b + 4 + 2 * i));
  getText(b + 28, s->aircraft, 64);
}

// What a load found; the record takes the header in any case but a refused one.
enum LoadResult { LOAD_NONE, LOAD_WHOLE, LOAD_DAMAGED, LOAD_REFUSED };

// Where the pilot list keeps a refused career file until a screen tells the player: the list
// is the one object every module borrows, and it is saved with the key.
constexpr const char* kRefusedSection = "CurrentPilot";
// There is one key for all pilots, so a second refused file replaces the first one's path if no
// screen has taken it yet.
constexpr const char* kRefusedKey = "DamagedFile";

// A text field that ends within its bytes and holds no control character.
bool plainText(const uint8_t* p, int size) {
  // Only the bytes up to the first NUL are judged; what follows is ignored. Bytes from 0x80 up
  // pass, so accented letters are allowed. A field filled to its last byte without a NUL is not
  // accepted.
  for (int i = 0; i < size; ++i) {
    if (p[i] == 0) return true;
    if (p[i] < 0x20 || p[i] == 0x7f) return false;
  }
  return false;
}

// The one way from disk into a record. The lists are emptied first, so no outcome leaves entries
// of a pilot loaded earlier. path is the file of the current pilot as currentPilotFile gives it,
// and empty counts as no file. With withEntries false only the header is taken.
LoadResult loadFile(const BorrowedPilotList& list, const std::string& path, PilotRecordClass* record,
                    bool withEntries) {
  std::vector<uint8_t> bytes;
  record->m_Services.clear();
  record->m_Awards.clear();
  if (path.empty() || !msnReadWholeFile(path.c_str(), bytes)) {
    // No file is a new pilot: whatever the record held before belongs to someone else.
    *record = PilotRecordClass();
    return LOAD_NONE;
  }
  // The header is judged on the raw bytes before anything is decoded, so a refused one never
  // reaches the record.
  if (const char* problem = pltHeaderProblem(bytes.data(), bytes.size())) {
    // Its names and counts would reach the screens and the pilot list: the file goes aside
    // whole, and the pilot starts again from a clean record.
    *record = PilotRecordClass();
    if (msnSetFileAside(path.c_str(), ".bad"))
      shellPrintf("...career file %s is damaged (%s): not read, kept as %s.bad.", path.c_str(), problem,
                  path.c_str());
    else
      shellPrintf("...career file %s is damaged (%s) and could not be kept aside!", path.c_str(), problem);
    // The path is noted even when the file could not be set aside, so the player is told in both
    // cases. It is the career file's own path, without the .bad ending.
    if (list.Ini()) list.Ini()->SetString(kRefusedSection, kRefusedKey, path.c_str());
    return LOAD_REFUSED;
  }
  return pltDecodeRecord(bytes.data(), bytes.size(), record, withEntries) ? LOAD_WHOLE : LOAD_DAMAGED;
}

}  // namespace

// Null for an empty or missing name and for a service not in the list; otherwise the first match.
// The pointer goes into m_Services, so it is good only until that list is changed, reloaded or
// freed.
const PilotServiceEntry* PilotRecordClass::FindService(const char* name) const {
  if (strIsEmpty(name)) return nullptr;
  for (const PilotServiceEntry& e : m_Services)
    if (strEqual(e.name, name, 0)) return &e;
  return nullptr;
}

// Answers null for a usable header, else a short phrase for the log. The size test must come
// first, since the others read at fixed offsets without asking again.
const char* pltHeaderProblem(const uint8_t* b, size_t size) {
  if (size < PILOT_HEADER_SIZE) return "shorter than its header";
  int32_t version = static_cast<int32_t>(getLE32(b));
  if (version < 1 || version > PILOT_RECORD_VERSION) return "an unknown version";
  // The starts of the seven 64-byte texts: photo, callsign, service, last name, first name, last
  // aircraft, and the second block's aircraft.
  for (int at : {16, 80, 144, 208, 272, 364, 456})
    if (!plainText(b + at, 64)) return "a name that is not text";
  // -1 is an accepted rank, so the value has to be read as signed: the bytes FF FF mean -1 and not
  // 65535.
  int16_t rank = static_cast<int16_t>(getLE16(b + 6));
  if (rank < -1 || rank > PILOT_MAX_RANK) return "a rank out of range";
  // The counts of the career block (340..363) and the second block (432..455): never negative,
  // minutes and seconds below 60.
  for (int block : {340, 432}) {
    // In both blocks the hours lie at 8, the minutes at 10 and the seconds at 12. For the career
    // block that is 348, 350 and 352.
    for (int i = 0; i < 12; ++i)
      if (static_cast<int16_t>(getLE16(b + block + 2 * i)) < 0) return "a negative count";
    if (getLE16(b + block + 10) > 59 || getLE16(b + block + 12) > 59) return "a flight time out of range";
  }
  return nullptr;
}

// Taking the path also deletes the key, so each refusal is reported once. The key goes even if out
// is null, and the answer is still 1.
int pltTakeRefusedFile(char* out, int size) {
  BorrowedPilotList list;
  if (!list.Ini() || !list.Ini()->KeyExists(kRefusedSection, kRefusedKey)) return 0;
  char path[KESH_MAX_PATH];
  msnIniText(list.Ini(), kRefusedSection, kRefusedKey, path, sizeof path);
  list.Ini()->DeleteKey(kRefusedSection, kRefusedKey);
  if (out && size > 0) strCopy(out, path, size);
  return 1;
}

// Answers 1 when everything asked for was read and 0 when something was missing. After a 0 the
// record still has its header fields. The lists are then empty, or hold just the entries of the
// one count that was in range.
int pltDecodeRecord(const uint8_t* data, size_t size, PilotRecordClass* record, int withEntries) {
  record->m_Services.clear();
  record->m_Awards.clear();
  // Zeros stand in for bytes the data does not have, so a short block still decodes the fields it
  // does hold, and the rest read as 0 or empty.
  uint8_t header[PILOT_HEADER_SIZE] = {};
  // A zero-byte file comes as a null pointer.
  if (size > 0) std::memcpy(header, data, std::min<size_t>(size, PILOT_HEADER_SIZE));
  int32_t services = 0, awards = 0;
  pltDecodeHeader(header, record, &services, &awards);
  if (size < PILOT_HEADER_SIZE) return 0;
  if (!withEntries) return 1;
  bool bad = false;
  // Entries are read only for the current version. With an older one the header alone is taken,
  // and that counts as a complete read.
  if (record->m_Version != PILOT_RECORD_VERSION) services = awards = 0;
  // Each count out of its range reads as 0 alone: the other's entries are still there.
  if (services < 0 || services > PILOT_MAX_SERVICES) {
    services = 0;
    bad = true;
  }
  if (awards < 0 || awards > PILOT_MAX_AWARDS) {
    awards = 0;
    bad = true;
  }
  // Both counts are in range by now, so the sum cannot overflow. Two services and one award need
  // at least 2 * 18 + 55 = 91 bytes after the header.
  size_t at = PILOT_HEADER_SIZE;
  // Counts the bytes left cannot hold are refused before anything is allocated for them.
  if (size - at < static_cast<size_t>(services) * kServiceFixedBytes + static_cast<size_t>(awards) * kAwardMinBytes)
    return 0;
  std::vector<uint8_t> bytes(data, data + size);
  // The entries are built in local lists and swapped in at the end. A failure halfway therefore
  // leaves the record's lists empty and not partly filled.
  std::vector<PilotServiceEntry> s(static_cast<size_t>(services));
  for (PilotServiceEntry& e : s)
    if (!readService(bytes, at, e)) return 0;
  std::vector<PilotAwardEntry> a(static_cast<size_t>(awards));
  for (PilotAwardEntry& e : a)
    if (!readAward(bytes, at, e)) return 0;
  record->m_Services.swap(s);
  record->m_Awards.swap(a);
  return bad ? 0 : 1;
}

// ---- the header ------------------------------------------------------------------------------

void pltEncodeHeader(const PilotRecordClass& r, uint8_t* b, uint32_t services, uint32_t awards) {
  // b must have room for PILOT_HEADER_SIZE bytes. Clearing them first means that any byte not set
  // below is written as 0. The offsets are the file format, shared with pltDecodeHeader and
  // pltHeaderProblem, so all three have to change together.
  std::memset(b, 0, PILOT_HEADER_SIZE);
  putLE32(b, static_cast<uint32_t>(r.m_Version));
  putLE16(b + 4, static_cast<uint16_t>(r.m_Reserved4));
  putLE16(b + 6, static_cast<uint16_t>(r.m_Rank));
  putLE32(b + 8, static_cast<uint32_t>(r.m_TotalScore));
  // The reserved values are carried through, so loading and saving a file keeps them as they were.
  std::memcpy(b + 12, r.m_Reserved12, sizeof r.m_Reserved12);
  putText(b + 16, r.m_Photo, 64);
  putText(b + 80, r.m_Callsign, 64);
  putText(b + 144, r.m_Service, 64);
  putText(b + 208, r.m_LastName, 64);
  putText(b + 272, r.m_FirstName, 64);
  putLE32(b + 336, static_cast<uint32_t>(r.m_CareerScore));
  putLE16(b + 340, static_cast<uint16_t>(r.m_Missions));
  putLE16(b + 342, static_cast<uint16_t>(r.m_Successes));
  const int16_t tail[] = {r.m_SecondAttempts, r.m_SecondSuccesses, r.m_Hours,       r.m_Minutes,
                          r.m_Seconds,        r.m_AirKills,        r.m_GroundKills, r.m_NotReturned,
                          r.m_TargetKills,    r.m_FriendlyKills};
  // Ten counts from 344 to 363, right behind missions and successes and up to the aircraft's name
  // at 364. The array's order decides which offset each gets.
  for (size_t i = 0; i < 10; ++i) putLE16(b + 344 + 2 * i, static_cast<uint16_t>(tail[i]));
  putText(b + 364, r.m_LastAircraft, 64);
  encodeStats(r.m_SecondBlock, b + 428);
  putLE32(b + 520, services);
  putLE32(b + 524, awards);
}

// Reads the fields as they stand and needs a full header behind b. The two entry counts are handed
// out unchecked and may be negative or huge; pltDecodeRecord and pltGetAwardCount each test them
// before use.
void pltDecodeHeader(const uint8_t* b, PilotRecordClass* r, int32_t* services, int32_t* awards) {
  r->m_Version = static_cast<int32_t>(getLE32(b));
  r->m_Reserved4 = static_cast<int16_t>(getLE16(b + 4));
  r->m_Rank = static_cast<int16_t>(getLE16(b + 6));
  r->m_TotalScore = static_cast<int32_t>(getLE32(b + 8));
  std::memcpy(r->m_Reserved12, b + 12, sizeof r->m_Reserved12);
  getText(b + 16, r->m_Photo, 64);
  getText(b + 80, r->m_Callsign, 64);
  getText(b + 144, r->m_Service, 64);
  getText(b + 208, r->m_LastName, 64);
  getText(b + 272, r->m_FirstName, 64);
  r->m_CareerScore = static_cast<int32_t>(getLE32(b + 336));
  r->m_Missions = static_cast<int16_t>(getLE16(b + 340));
  r->m_Successes = static_cast<int16_t>(getLE16(b + 342));
  int16_t* tail[] = {&r->m_SecondAttempts, &r->m_SecondSuccesses, &r->m_Hours,       &r->m_Minutes,
                     &r->m_Seconds,        &r->m_AirKills,        &r->m_GroundKills, &r->m_NotReturned,
                     &r->m_TargetKills,    &r->m_FriendlyKills};
  for (size_t i = 0; i < 10; ++i) *tail[i] = static_cast<int16_t>(getLE16(b + 344 + 2 * i));
  getText(b + 364, r->m_LastAircraft, 64);
  decodeStats(b + 428, &r->m_SecondBlock);
  *services = static_cast<int32_t>(getLE32(b + 520));
  *awards = static_cast<int32_t>(getLE32(b + 524));
}

// ---- the pilot list ---------------------------------------------------------------------------

int pltGetCurrentPilotID() {
  BorrowedPilotList list;
  return list.Ini() ? list.Ini()->GetInt("CurrentPilot", "PilotID", -1) : -1;
}

// Answers the section's number, from 1 up, or -1. If two sections share an id, the first one wins.
int pltFindPilotSection(IniFileClass* ini, int id) {
  if (!ini) return -1;
  char section[32];
  int count = ini->CountSections("Pilot%03d");
  for (int n = 1; n <= count; ++n) {
    snprintf(section, sizeof section, "Pilot%03d", n);
    // The key has to exist: without that test a section lacking a PilotID would match a search for
    // id 0 through the default.
    if (ini->KeyExists(section, "PilotID") && ini->GetInt(section, "PilotID", 0) == id) return n;
  }
  return -1;
}

// Without a CurrentPilot entry, id 1 is looked for. out is filled either way and falls back to
// Pilot001, so only the result tells whether a pilot was found.
int pltFindCurrentPilotSection(IniFileClass* ini, char* out, int size) {
  int n = ini ? pltFindPilotSection(ini, ini->GetInt("CurrentPilot", "PilotID", 1)) : -1;
  if (out && size > 0) snprintf(out, static_cast<size_t>(size), "Pilot%03d", n > 0 ? n : 1);
  return n > 0 ? 1 : 0;
}

int pltSetCurrentPilotID(int id) {
  BorrowedPilotList list;
  if (!list.Ini()) return 0;
  // An id that no section holds is stored as -1. The old choice is not kept, and the answer is 0.
  int value = pltFindPilotSection(list.Ini(), id) > 0 ? id : -1;
  list.Ini()->SetInt("CurrentPilot", "PilotID", value);
  return value >= 0;
}

int pltSelectPilotByName(const char* name) {
  BorrowedPilotList list;
  if (!list.Ini()) return 0;
  char section[32], shown[256];
  int id = -1;
  int count = list.Ini()->CountSections("Pilot%03d");
  // A section that matches by name but has no PilotID leaves id at -1, so the search goes on to
  // the next one.
  for (int n = 1; n <= count && id < 0; ++n) {
    snprintf(section, sizeof section, "Pilot%03d", n);
    if (name && strEqual(msnIniText(list.Ini(), section, "DisplayName", shown, sizeof shown), name, 0))
      id = list.Ini()->GetInt(section, "PilotID", -1);
  }
  // Written even without a match: a failed or null name leaves no pilot current.
  list.Ini()->SetInt("CurrentPilot", "PilotID", id);
  return id >= 0;
}

// ---- the career file ----------------------------------------------------------------------------

int pltReadRecordHeader(PilotRecordClass* record) {
  if (!record) return 0;
  BorrowedPilotList list;
  return loadFile(list, currentPilotFile(list), record, false) == LOAD_WHOLE;
}

int pltLoadRecord(PilotRecordClass* record) {
  if (!record) return 0;
  BorrowedPilotList list;
  std::string path = currentPilotFile(list);
  // A refused file needs no backup here, since loadFile has already dealt with it. Only damage in
  // the entries comes back as LOAD_DAMAGED, with the file still in its place.
  LoadResult r = loadFile(list, path, record, true);
  if (r == LOAD_DAMAGED) {
    // The next save would write the record without the entries the file still holds.
    if (!msnBackUpFile(path.c_str()))
      shellPrintf("...career file %s is damaged and could not be backed up!", path.c_str());
    else
      shellPrintf("...career file %s is damaged: read without the entries it could not hold, kept as %s.BAK.",
                  path.c_str(), path.c_str());
  }
  return r == LOAD_WHOLE;
}

// Writes the record to the current pilot's file and brings the list's DisplayName up to date. The
// record's two lists are empty afterwards, whether or not the save worked. To save the same
// entries again, load or fill them first.
int pltSaveRecord(PilotRecordClass* record) {
  if (!record) return 0;
  BorrowedPilotList list;
  char section[32] = "";
  std::string path = currentPilotFile(list, section, sizeof section);
  int saved = 0;
  if (path.empty()) {
    shellPrintf("...no current pilot with a career file: the pilot record is not saved!");
  } else {
    // The file is always written in the current version, so a record read from an older file
    // changes over with its first save.
    record->m_Version = PILOT_RECORD_VERSION;
    // The buffer starts at the exact header size, and the entries are appended behind it. The
    // counts come from the lists themselves and so agree with the loops below.
    std::vector<uint8_t> bytes(PILOT_HEADER_SIZE);
    pltEncodeHeader(*record, bytes.data(), static_cast<uint32_t>(record->m_Services.size()),
                    static_cast<uint32_t>(record->m_Awards.size()));
    // The order has to match readService, the doubled successes included. An entry named "USAF"
    // takes 4 + 5 + 14 = 23 bytes.
    for (const PilotServiceEntry& e : record->m_Services) {
      writeText(bytes, e.name, sizeof e.name);
      putValue32(bytes, static_cast<uint32_t>(e.totalScore));
      putValue16(bytes, static_cast<uint16_t>(e.missions));
      putValue16(bytes, static_cast<uint16_t>(e.successes));
      putValue16(bytes, static_cast<uint16_t>(e.successes));
      putValue32(bytes, e.medals);
    }
    for (const PilotAwardEntry& e : record->m_Awards) writeAward(bytes, e);
    saved = msnReplaceFile(path.c_str(), bytes.data(), static_cast<int>(bytes.size()));
    if (!saved) shellPrintf("...unable to write the career file %s!", path.c_str());
    // TXT puts the full name together from its parts. Without it the name is simply the first
    // name, a space and the last name, cut to the buffer.
    char full[256] = "";
    TXTInterface* txt = nullptr;
    shellGetInterface("TXT", &txt);
    if (txt) {
      txt->txtFormatFullName(record->m_LastName, record->m_FirstName, full, sizeof full);
      shellReleaseInterface("TXT", &txt);
    } else {
      snprintf(full, sizeof full, "%s %s", record->m_FirstName, record->m_LastName);
    }
    // A record without names (a fresh one after a damaged file) leaves the list's name alone.
    if (saved && (record->m_LastName[0] || record->m_FirstName[0])) list.Ini()->SetString(section, "DisplayName", full);
  }
  pltFreeRecordLists(record);
  return saved;
}

// Tells whether the list names a usable file for the current pilot. The disk is not looked at, so
// a pilot whose file has been lost still answers 1.
int pltHasCurrentPilotFile() {
  BorrowedPilotList list;
  return currentPilotFile(list).empty() ? 0 : 1;
}

// Takes the count from the header alone: the entries are not read, and a damaged file is neither
// set aside nor reported here. A missing or short file, or a count out of range, gives 0.
int pltGetAwardCount() {
  BorrowedPilotList list;
  std::string path = currentPilotFile(list);
  std::vector<uint8_t> bytes;
  if (path.empty() || !msnReadWholeFile(path.c_str(), bytes) || bytes.size() < PILOT_HEADER_SIZE) return 0;
  PilotRecordClass header;
  int32_t services = 0, awards = 0;
  pltDecodeHeader(bytes.data(), &header, &services, &awards);
  return awards > 0 && awards <= PILOT_MAX_AWARDS ? awards : 0;
}

void pltFreeRecordLists(PilotRecordClass* record) {
  if (!record) return;
  // Swapping with an empty list gives the memory back at once, while clear() would keep it
  // reserved.
  std::vector<PilotServiceEntry>().swap(record->m_Services);
  std::vector<PilotAwardEntry>().swap(record->m_Awards);
}

void pltGetPilotSummary(PilotInfo* info) {
  if (!info) return;
  // Cleared as a whole, so members not set below read as 0 and not as leftovers of the caller.
  std::memset(info, 0, sizeof *info);
  PilotRecordClass r;
  // The result is not needed: if the read fails, r is blank, and the summary shows the values of a
  // new record.
  pltReadRecordHeader(&r);
  info->rank = r.m_Rank;
  info->missions = r.m_Missions;
  info->hours = r.m_Hours;
  info->airKills = r.m_AirKills;
  info->groundKills = r.m_GroundKills;
  strCopy(info->service, r.m_Service, sizeof info->service);
  strCopy(info->lastName, r.m_LastName, sizeof info->lastName);
  strCopy(info->firstName, r.m_FirstName, sizeof info->firstName);
}

// Each output may be null and is then skipped. size holds for both name buffers, so the smaller of
// the two has to be given. Without a readable file the names and rank are those of a new record.
void pltGetPilotName(char* first, char* last, int* rank, int size) {
  PilotRecordClass r;
  pltReadRecordHeader(&r);
  if (first && size > 0) strCopy(first, r.m_FirstName, size);
  if (last && size > 0) strCopy(last, r.m_LastName, size);
  if (rank) *rank = r.m_Rank;
}
