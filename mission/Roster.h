// Computer-flown pilots and squadron rosters: PilotClass (a skill object with its career data),
// PilotRosterClass (a squadron's pilots, which it owns) and WeightedChoiceClass (the weighted
// random pick of mission generation and campaign tasking).
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "PilotRecord.h"
#include "interfaces/missiondata.h"

class NationClass;

class PilotClass : public PilotSkillClass {
 public:
  // The career data checked (status outside 0..4 and kills outside 0..1000 become 0), the
  // nation found by the service name, full skill and morale, no flight position.
  explicit PilotClass(const PilotInfo& info);
  PilotClass(const PilotClass&) = default;
  ~PilotClass() override = default;

  void Initialize(int standard, int rank, int flag) override;
  int IsPilot() override { return 1; }
  int IsAssigned() override { return m_FlightPosition >= 0; }

  // Also writes the nation's Name into the service name.
  void SetNation(NationClass* nation);
  // With a nation the rank's short name, a blank and the full name; else the full name.
  void GetDisplayName(char* out, int size) const;
  void GetFullName(char* out, int size) const;

  PilotInfo m_Info;
  NationClass* m_Nation = nullptr;
  int32_t m_FlightPosition = -1;
  int32_t m_Id = -1;
  int32_t m_Remove = 0;
};

class PilotRosterClass {
 public:
  PilotRosterClass() = default;
  PilotRosterClass(const PilotRosterClass&) = delete;
  PilotRosterClass& operator=(const PilotRosterClass&) = delete;

  void CreateRandomPilots(NationClass* nation, int n, int flag);
  void AddNewPilots(NationClass* nation, int n);
  void GenerateCareers(int moraleBase, int experienceShift, int flag);
  // Seats the roster's pilots in the flight's positions other than the player's p (element
  // size e, section size s); a flight larger than the pilots at hand is cut down.
  void AssignFlightPositions(AircraftMissionClass* flight, int p, int e, int s);
  void ScaleKills(int airPercent, int groundPercent);
  void SortByRank();
  void SortByAirKills();
  void GetPilotName(int position, char* out, int size) const;
  void FindByPosition(int position, PilotClass** out) const;
  void GetAt(int n, PilotClass** out) const;
  int GetCount() const { return static_cast<int>(m_Pilots.size()); }
  void AddCopy(const PilotClass& pilot);
  void CopyFrom(const PilotRosterClass& roster);
  void DeleteAll() { m_Pilots.clear(); }
  void RemoveByID(int n, int id);
  void RemoveFlagged();
  // The roster file form, little-endian: the count, then per pilot the 224-byte PilotInfo and
  // skill level, skill value, morale A, morale B and id as 32 bits. Load answers 0 for a short or
  // bad file and keeps the roster as it was then.
  int Load(int file);
  int Save(int file) const;
  // The same forms in memory (the file operations and the tests share them).
  int Decode(const uint8_t* bytes, size_t size, size_t* used);
  std::vector<uint8_t> Encode() const;

 private:
  PilotClass* MakePilot(NationClass* nation, int rank, int standard, int femaleChance, int flag);
  std::vector<std::unique_ptr<PilotClass>> m_Pilots;
};

class WeightedChoiceClass {
 public:
  void Add(int value, int weight);
  // -1 when empty or the total is 0 or less.
  int PickRandom() const;
  int GetWeight(int value) const;
  void Remove(int value);
  void Clear();
  int GetTotal() const { return m_Total; }

 private:
  struct Pair {
    int32_t value, weight;
  };
  int32_t m_Total = 0;
  std::vector<Pair> m_Pairs;
};

constexpr int ROSTER_PILOT_BYTES = PILOT_INFO_SIZE + 5 * 4;
