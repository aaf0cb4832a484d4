// The instant-action high-score list: a text file of "name|score" lines in the pilot data
// folder, kept in descending score order with room for MaxHighScores entries.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "interfaces/types.h"

constexpr int HIGHSCORE_NAME_SIZE = 64;
constexpr int HIGHSCORE_LINE_SIZE = 260;  // a line of the file, its end included
constexpr int HIGHSCORE_MAX_CAPACITY = 1000;

struct HighScoreEntry {
  char m_Name[HIGHSCORE_NAME_SIZE];
  int32_t m_Score;
};

class HighScoreTableClass {
 public:
  // Empties the table, takes the capacity (clamped to 0..1000) and reads the file named in the
  // folder. A missing file, an empty name or a capacity of 0 leave the table empty.
  void Load(const char* folder, const char* fileName, int capacity);
  void Reload();
  // Writes the table over the file (a new file renamed over the old); 1 when it stands.
  int Save();
  void Empty();

  // 1 when the score would enter the table.
  int Qualifies(int score) const;
  // The place a new score would take: below every entry of an equal or higher score.
  int RankOf(int score) const;
  // Enters the score; its place. A full table drops its last entry; -1 without capacity.
  int Insert(int score, const char* name);

  int GetCount() const { return m_Count; }
  int GetCapacity() const { return m_Capacity; }
  int IsDirty() const { return m_Dirty; }
  // 0 and an empty name out of range.
  int GetScore(int n) const;
  const char* GetName(int n) const;
  void SetScore(int n, int score);
  void SetName(int n, const char* name);
  const char* GetPath() const { return m_Path; }
  void SetPilotName(const char* name);
  const char* GetPilotName() const { return m_PilotName; }

 private:
  void Read();

  char m_Path[KESH_MAX_PATH] = {};
  int m_Dirty = 0;
  int m_Count = 0;
  int m_Capacity = 0;
  std::vector<HighScoreEntry> m_Entries;
  char m_PilotName[KESH_MAX_PATH] = {};
};

// The first place (0-based) the debrief's right column shows for a new entry's rank: the page
// of ShowListSize rows holding the rank, past the first page the left column shows already. -1
// for a list size below 1, which shows no rows.
int hsPageStart(int rank, int showListSize);
// A name as the file can hold it: "|" and control bytes become "_", cut to 63 bytes.
std::string hsStoredName(const char* name);
