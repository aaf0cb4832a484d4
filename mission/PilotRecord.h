// The player's pilots: the pilot list the mission manager (MMG) owns, with the current pilot,
// and each pilot's career file (.plt in the pilot data folder, little-endian, version 3): a
// 544-byte header, then the service entries and the award entries.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

class IniFileClass;

constexpr int PILOT_HEADER_SIZE = 544;
constexpr int PILOT_RECORD_VERSION = 3;
constexpr int PILOT_MAX_SERVICES = 128;
constexpr int PILOT_MAX_AWARDS = 16384;
constexpr int PILOT_INFO_SIZE = 224;

// One air force the pilot served in.
struct PilotServiceEntry {
  char name[64];
  int32_t totalScore;
  int16_t missions;
  int16_t successes;
  uint32_t medals;  // bit m-1: medal m of that nation
};

// One medal awarded.
struct PilotAwardEntry {
  char medalName[64];
  char pilotName[256];
  char nationName[64];
  char aircraftName[64];
  char targetArea[256];
  char homeArea[256];
  char squadron[256];
  char date[64];
  char citation[260];
  char image[260];
  char background[260];
};

// A statistics block of the header as the pilot record screen reads it (92 bytes on file: the
// score, twelve 16-bit counts, the last aircraft's name). The career block at 336 is the
// record's own fields; this is the second one, at 428, which the mission core leaves alone.
struct PilotStatsRecord {
  int32_t score = 0;
  int16_t missions = 0, successes = 0;
  int16_t secondAttempts = 0, secondSuccesses = 0;
  int16_t hours = 0, minutes = 0, seconds = 0;
  int16_t airKills = 0, groundKills = 0, losses = 0, targetKills = 0, friendlyKills = 0;
  char aircraft[64] = {};
};

class PilotRecordClass {
 public:
  // The header as the file has it, field by field; the reserved bytes are kept as read.
  int32_t m_Version = PILOT_RECORD_VERSION;
  int16_t m_Reserved4 = 0;
  int16_t m_Rank = 0;
  int32_t m_TotalScore = 0;
  uint8_t m_Reserved12[4] = {};
  char m_Photo[64] = {};  // the pilot record screen's photo file name
  char m_Callsign[64] = {};
  char m_Service[64] = {};
  char m_LastName[64] = {};
  char m_FirstName[64] = {};
  // The career statistics block (336).
  int32_t m_CareerScore = 0;
  int16_t m_Missions = 0;
  int16_t m_Successes = 0;
  int16_t m_SecondAttempts = 0, m_SecondSuccesses = 0;
  int16_t m_Hours = 0, m_Minutes = 0, m_Seconds = 0;
  int16_t m_AirKills = 0, m_GroundKills = 0, m_NotReturned = 0, m_TargetKills = 0, m_FriendlyKills = 0;
  char m_LastAircraft[64] = {};
  PilotStatsRecord m_SecondBlock;  // 428
  // Loaded by pltLoadRecord only.
  std::vector<PilotServiceEntry> m_Services;
  std::vector<PilotAwardEntry> m_Awards;

  // The service entry of that name; null none.
  const PilotServiceEntry* FindService(const char* name) const;
};

// The 224-byte pilot summary (the screens' and the rosters' PilotInfo).
struct PilotInfo {
  int16_t rank;
  int16_t female;       // rosters; 0 in a summary
  int16_t missions;
  int16_t hours;
  int16_t airKills;
  int16_t groundKills;
  int16_t status;       // 0 available .. 4
  int16_t experience;
  int16_t fatigue;
  int16_t extra[7];
  char service[64];
  char lastName[64];
  char firstName[64];
};
static_assert(sizeof(PilotInfo) == PILOT_INFO_SIZE, "the summary's size");

// Header bytes to and from a record (the file form's 544 bytes, counts at 520 and 524).
void pltEncodeHeader(const PilotRecordClass& record, uint8_t* bytes, uint32_t services, uint32_t awards);
void pltDecodeHeader(const uint8_t* bytes, PilotRecordClass* record, int32_t* services, int32_t* awards);

// The highest rank a record holds (rank 8 promoted by the promotion table's last pair).
constexpr int PILOT_MAX_RANK = 9;

// Why a career file's header cannot be used (shorter than the header, an unknown version, a
// name not ended within its field or holding a control character, a rank, count or time out
// of range); null when it can.
const char* pltHeaderProblem(const uint8_t* bytes, size_t size);
// The career file a load refused and set aside as "<file>.bad" since the last call; 1 and its
// path once, 0 when none was.
int pltTakeRefusedFile(char* out, int size);

// A career file's bytes: the header as far as there are bytes, and with entries the service and
// award entries. 1 when the file is whole; 0 when it is short or damaged: no entries then, but
// for a count out of its range alone, which reads as 0 and leaves the other kind's entries.
int pltDecodeRecord(const uint8_t* bytes, size_t size, PilotRecordClass* record, int withEntries);

// The pilot list.
int pltGetCurrentPilotID();
// 1-based number of the Pilot%03d section with that id; -1 none.
int pltFindPilotSection(IniFileClass* ini, int id);
// The current pilot's section name; 0 (and section 1's name) when no section has its id.
int pltFindCurrentPilotSection(IniFileClass* ini, char* out, int size);
int pltSetCurrentPilotID(int id);
int pltSelectPilotByName(const char* name);

// The career file of the current pilot.
int pltReadRecordHeader(PilotRecordClass* record);
// 1 when the file loaded whole; else the header as far as read and no entries.
int pltLoadRecord(PilotRecordClass* record);
// 1 when written; 0 and logged without a current pilot section or when the write fails. The
// entries are let go in any case.
int pltSaveRecord(PilotRecordClass* record);
// 1 when the pilot list names a current pilot with a career file (which need not exist yet):
// a save then has somewhere to go.
int pltHasCurrentPilotFile();
void pltFreeRecordLists(PilotRecordClass* record);
// The award entries the current pilot's header counts; 0 without a career file.
int pltGetAwardCount();
void pltGetPilotSummary(PilotInfo* info);
void pltGetPilotName(char* first, char* last, int* rank, int size);
