/*
 * Keeps the high scores in memory and moves them to and from their text file. Load fixes the
 * capacity and path, then Read parses the file line by line and stops at the first faulty one.
 * Insert keeps the order by moving lower scores down, and relies on the entries being sorted
 * already. m_Count follows the size of m_Entries, and changes stay in memory, marked by m_Dirty,
 * until Save replaces the file.
 */
#include "HighScoreTable.h"

#include <algorithm>
#include <cstdlib>
#include <cctype>
#include <cstring>

#include "MissionFileIo.h"
#include "MissionIni.h"
#include "Path.h"
#include "Shell.h"
#include "Text.h"
#include "interfaces/fmg.h"

namespace {

// The score is converted as atol converts it: white space, a sign, then the digits up to the
// first other character (none is 0), held within 32 bits. Only an empty part is no score.
bool parseScore(const std::string& text, int32_t* out) {
  if (text.empty()) return false;
  const char* p = text.c_str();
  while (std::isspace(static_cast<unsigned char>(*p))) ++p;
  bool negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  long long v = 0;
  // Capping at each digit keeps a long number from overflowing. For "9999999999" v stops at
  // 2147483648, which the clamp below turns into 2147483647; with a minus sign it becomes
  // -2147483648, which fits.
  for (; std::isdigit(static_cast<unsigned char>(*p)); ++p) v = std::min(v * 10 + (*p - '0'), 1LL << 31);
  v = negative ? -v : v;
  *out = static_cast<int32_t>(std::clamp<long long>(v, INT32_MIN, INT32_MAX));
  return true;
}

}  // namespace

std::string hsStoredName(const char* name) {
  std::string s = name ? name : "";
  // One byte of the field is left for the terminating zero.
  if (s.size() > HIGHSCORE_NAME_SIZE - 1) s.resize(HIGHSCORE_NAME_SIZE - 1);
  for (char& c : s)
    if (c == '|' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '_';
  return s;
}

int hsPageStart(int rank, int showListSize) {
  // The list size comes from the screen file and is 0 when it is missing: no rows then.
  if (showListSize < 1) return -1;
  // Integer division rounds the rank down to the start of its page: with 10 rows, rank 23 gives
  // 20. Rank 4 is already in the left column, so the result is 10, the page after it.
  int b = rank >= showListSize ? showListSize * (rank / showListSize) : showListSize;
  return b;
}

void HighScoreTableClass::Empty() {
  m_Entries.clear();
  m_Count = 0;
  m_Dirty = 0;
}

void HighScoreTableClass::Load(const char* folder, const char* fileName, int capacity) {
  Empty();
  m_Capacity = std::clamp(capacity, 0, HIGHSCORE_MAX_CAPACITY);
  // Clearing the path first means that a refused or empty name leaves no old file for Reload or
  // Save to touch.
  m_Path[0] = 0;
  if (strIsEmpty(fileName)) return;
  // The name comes from the screen file: it stays inside the pilot folder.
  if (!msnIsPlainFileName(fileName)) {
    shellPrintf("...high-score file %s refused: not a file name of the pilot folder!", fileName);
    return;
  }
  pathCombine(folder, fileName, m_Path, sizeof m_Path);
  Read();
}

void HighScoreTableClass::Reload() {
  Empty();
  Read();
}

void HighScoreTableClass::Read() {
  if (!m_Capacity || !m_Path[0]) return;
  std::vector<uint8_t> bytes;
  if (!msnReadWholeFile(m_Path, bytes)) return;
  size_t at = 0;
  for (int line = 1; m_Count < m_Capacity && at < bytes.size(); ++line) {
    size_t end = at;
    while (end < bytes.size() && bytes[end] != '\n') ++end;
    std::string text(bytes.begin() + static_cast<long>(at), bytes.begin() + static_cast<long>(end));
    at = end + 1;
    if (!text.empty() && text.back() == '\r') text.pop_back();
    // The rest of a damaged file is left unread, and the file itself is left as it is until a
    // new score is saved over it.
    const char* fault = nullptr;
    // The first bar ends the name, so a second one falls into the score part, where parsing stops
    // at it. An empty line has no bar and counts as a fault.
    size_t bar = text.find('|');
    int32_t score = 0;
    if (text.size() > HIGHSCORE_LINE_SIZE - 1)
      fault = "longer than 259 bytes";
    else if (bar == std::string::npos)
      fault = "no \"|\" between name and score";
    else if (!parseScore(text.substr(bar + 1), &score))
      fault = "no score after the \"|\"";
    if (fault) {
      shellPrintf("...high-score file %s, line %d: %s; the entries after it are not read.", m_Path, line, fault);
      return;
    }
    HighScoreEntry e{};
    // A longer name is cut to its field.
    strCopy(e.m_Name, text.substr(0, bar).c_str(), sizeof e.m_Name);
    e.m_Score = score;
    m_Entries.push_back(e);
    ++m_Count;
  }
}

int HighScoreTableClass::Save() {
  if (!m_Path[0]) return 0;
  std::string text;
  for (int i = 0; i < m_Count; ++i) {
    // Names read from the file were not filtered on the way in, so they are filtered here before
    // being written back.
    text += hsStoredName(m_Entries[size_t(i)].m_Name);
    text += '|';
    text += std::to_string(m_Entries[size_t(i)].m_Score);
    text += '\n';
  }
  // On failure m_Dirty stays set, which is how the debrief learns that the scores are still
  // unsaved.
  if (!msnReplaceFile(m_Path, text.data(), static_cast<int>(text.size()))) {
    shellPrintf("...unable to write the high-score file %s!", m_Path);
    return 0;
  }
  m_Dirty = 0;
  return 1;
}

int HighScoreTableClass::Qualifies(int score) const {
  if (score <= 0 || m_Capacity <= 0) return 0;
  if (m_Count < m_Capacity) return 1;
  // A full table must be beaten, not equalled: with a last score of 300, another 300 stays out and
  // 301 gets in.
  return m_Entries[size_t(m_Count - 1)].m_Score < score;
}

int HighScoreTableClass::RankOf(int score) const {
  for (int i = 0; i < m_Count; ++i)
    if (m_Entries[size_t(i)].m_Score < score) return i;
  return m_Count;
}

// Opens a slot at the end, or reuses the last one when the table is full, then shifts lower scores
// down until the new one fits. With capacity 3 and scores 900, 500 and 300, inserting 600
// overwrites 300 with 500, stops below 900 and returns 1. Equal scores are not shifted, so the
// earlier entry stays ahead. Ask Qualifies first: on a full table the last entry is lost even to a
// lower score.
int HighScoreTableClass::Insert(int score, const char* name) {
  if (m_Capacity <= 0) return -1;
  if (m_Count < m_Capacity) {
    m_Entries.push_back(HighScoreEntry{});
    ++m_Count;
  }
  int place = m_Count - 1;
  while (place > 0 && m_Entries[size_t(place - 1)].m_Score < score) {
    m_Entries[size_t(place)] = m_Entries[size_t(place - 1)];
    --place;
  }
  HighScoreEntry& e = m_Entries[size_t(place)];
  strCopy(e.m_Name, hsStoredName(name).c_str(), sizeof e.m_Name);
  e.m_Score = score;
  m_Dirty = 1;
  return place;
}

int HighScoreTableClass::GetScore(int n) const { return n >= 0 && n < m_Count ? m_Entries[size_t(n)].m_Score : 0; }
const char* HighScoreTableClass::GetName(int n) const { return n >= 0 && n < m_Count ? m_Entries[size_t(n)].m_Name : ""; }

void HighScoreTableClass::SetScore(int n, int score) {
  if (n < 0 || n >= m_Count) return;
  m_Entries[size_t(n)].m_Score = score;
  m_Dirty = 1;
}

void HighScoreTableClass::SetName(int n, const char* name) {
  if (n < 0 || n >= m_Count) return;
  strCopy(m_Entries[size_t(n)].m_Name, hsStoredName(name).c_str(), HIGHSCORE_NAME_SIZE);
  m_Dirty = 1;
}

void HighScoreTableClass::SetPilotName(const char* name) { strCopy(m_PilotName, name ? name : "", sizeof m_PilotName); }
