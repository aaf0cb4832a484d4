// What the mission set-up screens fill their LIST items with: terrains and aircraft types,
// each list paired with an id list (a ListClass of ints in the order of the entries), and the
// checks that a session's aircraft list and terrain match the host's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class ListClass;
class ListFieldItemClass;

constexpr int kAircraftListRecordSize = 204;

// One record of "AircraftList.dat" (the host's aircraft types, in the file manager's cache).
struct AircraftListRecord {
  char name[64];
  char fullName[128];
  int32_t firstYear;
  int32_t lastYear;  // 0: no limit
  int32_t missionMask;
};

// The records of the file's bytes. Empty (and a count of -1) for a count that is negative or
// past the records the bytes hold; texts are cut to their fields.
std::vector<AircraftListRecord> setupDecodeAircraftList(const uint8_t* bytes, size_t size, int* count = nullptr);

class JetbodyTypeListClass;
// The file's bytes for every type of the list: its period from the first to the last year of
// service and export, its mask of both role masks.
std::vector<uint8_t> setupEncodeAircraftList(JetbodyTypeListClass* types);
// The list's file in the cache folder, replaced whole; 1 when written.
int setupWriteAircraftList(JetbodyTypeListClass* types);
// The file's path in the cache folder.
void setupAircraftListPath(char* path, int size);

// 1 when the file is there, its count is not above the local aircraft types and every type it
// names is a local one.
int ValidateAircraftList();
// The file's types flying in that year (-1 any) with that mission bit (-1 any), by text; a
// type that is not a local one shows as "*name*" with id -1.
void ListNetworkAircraft(ListFieldItemClass* list, int year, ListClass* ids, int missionBit);

// 1 when the terrain can be selected and its files match the host's; 0 without a session.
int ValidateTerrain(const char* name);
// The display names of the terrains, by text; hidden ones only with all.
void ListTerrains(ListFieldItemClass* list, ListClass* ids, int all);
// Selects the terrain's entry (entry 0 when absent) and answers the terrain index selected.
int SelectTerrain(ListFieldItemClass* list, ListClass* ids, const char* name);
// The selected terrain's index, -1 when nothing valid is selected; its name into out.
int GetSelectedTerrain(ListFieldItemClass* list, ListClass* ids, char* out, int size);
int SelectAircraftByName(ListFieldItemClass* list, ListClass* ids, const char* name);

// The id words of an id list.
void setupAppendId(ListClass* ids, int id);
// The id at position n; -1 when there is none.
int setupIdAt(ListClass* ids, int n);
// The position of the id; -1 when it is not in the list.
int setupFindId(ListClass* ids, int id);
