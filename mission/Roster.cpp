#include "Roster.h"

#include <algorithm>
#include <cstring>

#include "ByteOrder.h"
#include "MissionGlobals.h"
#include "Nations.h"
#include "PercentChance.h"
#include "Shell.h"
#include "Text.h"
#include "interfaces/fmg.h"
#include "interfaces/rnd.h"
#include "interfaces/txt.h"

namespace {

int draw(float x) { return g_Shell.rnd ? static_cast<int>(g_Shell.rnd->rndGetFloat(x)) : 0; }

int16_t clampKills(int v) { return static_cast<int16_t>(v < 0 || v > 1000 ? 0 : v); }

void formatFullName(const PilotInfo& info, char* out, int size) {
  if (!out || size <= 0) return;
  out[0] = 0;
  if (g_Mission.txt) {
    g_Mission.txt->txtFormatFullName(info.lastName, info.firstName, out, size);
    return;
  }
  snprintf(out, static_cast<size_t>(size), "%s %s", info.firstName, info.lastName);
}

void withRank(NationClass* nation, int rank, const char* name, char* out, int size) {
  char shortName[64] = "";
  if (nation) nation->GetRankShortName(rank, shortName, sizeof shortName);
  if (nation)
    snprintf(out, static_cast<size_t>(size), "%s %s", shortName, name);
  else
    strCopy(out, name, size);
}

}  // namespace

// ---- PilotClass ------------------------------------------------------------------------------

PilotClass::PilotClass(const PilotInfo& info) : m_Info(info) {
  m_Info.service[sizeof m_Info.service - 1] = 0;
  m_Info.lastName[sizeof m_Info.lastName - 1] = 0;
  m_Info.firstName[sizeof m_Info.firstName - 1] = 0;
  if (m_Info.status < 0 || m_Info.status > 4) m_Info.status = 0;
  m_Info.airKills = clampKills(m_Info.airKills);
  m_Info.groundKills = clampKills(m_Info.groundKills);
  if (g_Mission.nations) {
    const NationListClass& list = *g_Mission.nations;
    m_Nation = list.GetNation(list.FindNation(m_Info.service));
  }
  m_SkillLevel = 4;
  m_SkillValue = m_MoraleA = m_MoraleB = 100;
}

void PilotClass::Initialize(int standard, int rank, int flag) {
  PilotSkillClass::Initialize(standard, rank, flag);
  m_Info.fatigue = static_cast<int16_t>(draw(30.0f));
  if ((m_SkillLevel > 0 && rank > 0) || draw(50.0f) != 0)
    m_Info.missions = static_cast<int16_t>(std::max(0, rank + (m_SkillValue / 5) * (standard + 1) - draw(20.0f)));
  if (m_SkillLevel >= 3) {
    int b = m_SkillValue * m_Info.missions / 100;
    int g = m_SkillValue * m_Info.missions / 50;
    if (flag) {
      m_Info.airKills = static_cast<int16_t>(std::max(0, b - draw(25.0f)));
      m_Info.groundKills = static_cast<int16_t>(std::max(0, g - draw(50.0f)));
      if (m_Info.airKills > 5 && m_SkillLevel < 4) m_Info.airKills = 4;
    } else {
      m_Info.airKills = static_cast<int16_t>(std::clamp(b - draw(50.0f), 0, 4));
      m_Info.groundKills = static_cast<int16_t>(std::clamp(g - draw(100.0f), 0, 8));
    }
  }
  m_Info.experience = static_cast<int16_t>(rank * 10 + m_Info.groundKills + m_Info.airKills + m_Info.missions);
}

void PilotClass::SetNation(NationClass* nation) {
  m_Nation = nation;
  if (nation) strCopy(m_Info.service, nation->m_Name.c_str(), sizeof m_Info.service);
}

void PilotClass::GetFullName(char* out, int size) const { formatFullName(m_Info, out, size); }

void PilotClass::GetDisplayName(char* out, int size) const {
  if (!out || size <= 0) return;
  char full[256];
  GetFullName(full, sizeof full);
  withRank(m_Nation, m_Info.rank, full, out, size);
}

// ---- PilotRosterClass ------------------------------------------------------------------------

PilotClass* PilotRosterClass::MakePilot(NationClass* nation, int rank, int standard, int femaleChance, int flag) {
  PilotInfo info{};
  info.female = static_cast<int16_t>(rndPercentChance(femaleChance));
  info.rank = static_cast<int16_t>(rank);
  auto pilot = std::make_unique<PilotClass>(info);
  pilot->Initialize(standard, rank, flag);
  if (nation) {
    nation->GeneratePilotName(pilot->m_Info.female, pilot->m_Info.firstName, pilot->m_Info.lastName,
                              sizeof pilot->m_Info.firstName);
    pilot->SetNation(nation);
  } else {
    pilot->m_Nation = nullptr;
  }
  m_Pilots.push_back(std::move(pilot));
  return m_Pilots.back().get();
}

void PilotRosterClass::CreateRandomPilots(NationClass* nation, int n, int flag) {
  DeleteAll();
  int standard = nation ? nation->m_PilotTrainingStandard : 0;
  int ratio = nation ? nation->m_GenderRatio : 50;
  int h = n / 2 + draw(2.0f);
  int q = n / 4;
  if (q == 0 && rndPercentChance(50)) q = 1;
  int e = n / 8, s = n / 16;
  for (int i = 0; i < n; ++i) {
    int rank = i >= h ? 0 : i >= q ? 1 : i >= e ? 2 : i < s ? 4 : 3;
    MakePilot(nation, rank, standard, ratio, flag);
  }
}

void PilotRosterClass::AddNewPilots(NationClass* nation, int n) {
  int standard = nation ? nation->m_PilotTrainingStandard : 0;
  int ratio = nation ? nation->m_GenderRatio : 50;
  for (int i = 0; i < n; ++i) MakePilot(nation, 0, standard, ratio, 0);
}

void PilotRosterClass::GenerateCareers(int moraleBase, int experienceShift, int flag) {
  // An empty roster has no average experience to take.
  if (m_Pilots.empty()) return;
  long total = 0;
  for (auto& p : m_Pilots) {
    int morale = std::clamp(draw(50.0f) + moraleBase - 25, 0, 100);
    p->SetMoraleA(morale);
    p->SetMoraleB(morale);
    total += p->m_Info.experience;
  }
  int average = static_cast<int>(total / static_cast<long>(m_Pilots.size()));
  for (auto& p : m_Pilots) {
    PilotInfo& info = p->m_Info;
    int f = info.rank * 2 + 100;
    if (info.missions < 10) f += info.missions - 10;
    f = std::min(f, 100);
    if (info.airKills < 5) f += info.airKills * 2 - 15;
    if (p->GetSkillValue() < f) f -= draw(5.0f);
    int h = info.experience - average + experienceShift;
    f = h <= 0 ? 0 : std::min(f, h);
    info.experience = static_cast<int16_t>(f);
    int g = f - info.missions * 10;
    if (g > 0) {
      info.airKills = static_cast<int16_t>(info.airKills + draw(static_cast<float>(g / 10)));
      info.groundKills = static_cast<int16_t>(info.groundKills + draw(static_cast<float>(g / 5)));
      info.missions = static_cast<int16_t>(std::max<int>(info.missions, info.groundKills / 2 + info.airKills + 1));
      if (!flag) info.airKills = static_cast<int16_t>(std::min<int>(info.airKills, 4));
    }
    int e = info.experience, v = p->GetSkillValue();
    if (e > v) p->SetSkillValue(v + e * (e - v) / 100);
  }
}

void PilotRosterClass::AssignFlightPositions(AircraftMissionClass* flight, int p, int e, int s) {
  if (!flight) return;
  for (auto& pilot : m_Pilots) pilot->m_FlightPosition = -1;
  int available = 1, rested = 1;
  for (auto& pilot : m_Pilots) {
    if (pilot->m_Info.status != 0) continue;
    ++available;
    if (pilot->m_Info.fatigue < 50) ++rested;
  }
  if (available < flight->m_Size) flight->m_Size = static_cast<int16_t>(available);
  const int size = flight->m_Size;

  // 2. Candidates, best first.
  std::vector<PilotClass*> c;
  auto k = [](const PilotClass* x) { return std::max(x->m_Info.rank - 1, 0); };
  auto merit = [](const PilotClass* x) { return (100 - x->m_Info.fatigue) * x->m_SkillValue; };
  for (auto& owned : m_Pilots) {
    PilotClass* pilot = owned.get();
    if (pilot->m_Info.status != 0 || (rested < size && pilot->m_Info.fatigue >= 50)) continue;
    size_t at = 0;
    while (at < c.size() && !(k(c[at]) < k(pilot) || (k(c[at]) == k(pilot) && merit(c[at]) <= merit(pilot)))) ++at;
    c.insert(c.begin() + static_cast<std::ptrdiff_t>(at), pilot);
  }
  // 3. A surplus is thinned by fatigue, never among the newest pilots.
  int surplus = static_cast<int>(c.size()) - (size - 1);
  for (size_t i = 0; i < c.size() && surplus > 0;) {
    if (c[i]->m_Info.rank > 0 && rndPercentChance(2 * c[i]->m_Info.fatigue)) {
      c.erase(c.begin() + static_cast<std::ptrdiff_t>(i));
      --surplus;
    } else {
      ++i;
    }
  }

  // 4. Seats.
  std::vector<int> taken(static_cast<size_t>(std::max(size, 0)), 0);
  auto seat = [&](int position, size_t index) {
    c[index]->m_FlightPosition = position;
    if (position >= 0 && position < MISSION_UNITS) flight->m_Pilots[position] = c[index];
    taken[static_cast<size_t>(position)] = 1;
    c.erase(c.begin() + static_cast<std::ptrdiff_t>(index));
  };
  auto freeSeat = [&](int position) { return position >= 0 && position < size && position != p && !taken[position]; };
  if (p >= 0 && p < size) taken[static_cast<size_t>(p)] = 1;
  if (c.empty() || size <= 0) return;
  // a. A leader for the player, or a new pilot on the player's wing.
  if (p != 0) {
    if (freeSeat(0)) seat(0, 0);
  } else if (size >= 2) {
    for (size_t i = 0; i < c.size(); ++i)
      if (c[i]->m_Info.rank == 0) {
        if (freeSeat(1)) seat(1, i);
        break;
      }
  }
  // b. Element leads.
  int lowest = 3;
  bool anyLead = false;
  for (int pos = e; e > 0 && pos < size && !c.empty(); pos += e) {
    if (!freeSeat(pos)) continue;
    lowest = anyLead ? std::min(lowest, static_cast<int>(c[0]->m_Info.rank)) : c[0]->m_Info.rank;
    anyLead = true;
    seat(pos, 0);
  }
  // c. Section positions, from the first candidate ranked below the element leads.
  size_t walk = 0;
  if (lowest > 1) {
    while (walk < c.size() && c[walk]->m_Info.rank >= lowest) ++walk;
    if (walk == c.size()) walk = 0;
  }
  for (int pos = 0; s > 0 && pos < size && !c.empty(); ++pos) {
    if (pos % s != 0 || !freeSeat(pos)) continue;
    if (walk >= c.size()) break;
    seat(pos, walk);
  }
  // d. The second seat for a junior pilot.
  if (freeSeat(1) && !c.empty()) {
    for (size_t i = std::min(walk, c.size()); i < c.size(); ++i)
      if (c[i]->m_Info.rank < 2) {
        seat(1, i);
        walk = i;
        break;
      }
  }
  // e. From the back, junior pilots while the search finds them.
  size_t search = 0;
  for (int pos = size - 1; pos >= 0 && !c.empty(); --pos) {
    if (!freeSeat(pos)) continue;
    while (search < c.size() && c[search]->m_Info.rank >= 2) ++search;
    if (search >= c.size()) break;
    seat(pos, search);
  }
  // f. Whoever is left.
  for (int pos = size - 1; pos >= 0 && !c.empty(); --pos)
    if (freeSeat(pos)) seat(pos, 0);
}

void PilotRosterClass::ScaleKills(int airPercent, int groundPercent) {
  for (auto& p : m_Pilots) {
    p->m_Info.airKills = static_cast<int16_t>(p->m_Info.airKills * airPercent / 100);
    p->m_Info.groundKills = static_cast<int16_t>(p->m_Info.groundKills * groundPercent / 100);
  }
}

namespace {

// Stable, highest first: a pilot goes before the first pilot with a strictly lower value.
template <class Key>
void insertionSort(std::vector<std::unique_ptr<PilotClass>>& pilots, Key key) {
  std::vector<std::unique_ptr<PilotClass>> sorted;
  for (auto& p : pilots) {
    size_t at = 0;
    while (at < sorted.size() && !(key(*sorted[at]) < key(*p))) ++at;
    sorted.insert(sorted.begin() + static_cast<std::ptrdiff_t>(at), std::move(p));
  }
  pilots.swap(sorted);
}

}  // namespace

void PilotRosterClass::SortByRank() {
  insertionSort(m_Pilots, [](const PilotClass& p) { return p.m_Info.rank; });
}

void PilotRosterClass::SortByAirKills() {
  insertionSort(m_Pilots, [](const PilotClass& p) { return p.m_Info.airKills; });
}

void PilotRosterClass::FindByPosition(int position, PilotClass** out) const {
  if (!out) return;
  for (const auto& p : m_Pilots)
    if (p->m_FlightPosition == position) {
      *out = p.get();
      return;
    }
}

void PilotRosterClass::GetPilotName(int position, char* out, int size) const {
  if (!out || size <= 0) return;
  PilotClass* pilot = nullptr;
  FindByPosition(position, &pilot);
  if (!pilot) return;
  char full[256];
  pilot->GetFullName(full, sizeof full);
  withRank(pilot->m_Nation, pilot->m_Info.rank, full, out, size);
}

void PilotRosterClass::GetAt(int n, PilotClass** out) const {
  if (out) *out = n >= 0 && n < GetCount() ? m_Pilots[static_cast<size_t>(n)].get() : nullptr;
}

void PilotRosterClass::AddCopy(const PilotClass& pilot) { m_Pilots.push_back(std::make_unique<PilotClass>(pilot)); }

void PilotRosterClass::CopyFrom(const PilotRosterClass& roster) {
  if (&roster == this) return;
  DeleteAll();
  for (const auto& p : roster.m_Pilots) AddCopy(*p);
}

void PilotRosterClass::RemoveByID(int n, int id) {
  for (size_t i = 0; i < m_Pilots.size() && n > 0;) {
    if (m_Pilots[i]->m_Id == id) {
      m_Pilots.erase(m_Pilots.begin() + static_cast<std::ptrdiff_t>(i));
      --n;
    } else {
      ++i;
    }
  }
}

void PilotRosterClass::RemoveFlagged() {
  m_Pilots.erase(std::remove_if(m_Pilots.begin(), m_Pilots.end(), [](const auto& p) { return p->m_Remove != 0; }),
                 m_Pilots.end());
}

// ---- the roster file form ----------------------------------------------------------------------

std::vector<uint8_t> PilotRosterClass::Encode() const {
  std::vector<uint8_t> out(4 + m_Pilots.size() * ROSTER_PILOT_BYTES);
  putLE32(out.data(), static_cast<uint32_t>(m_Pilots.size()));
  uint8_t* at = out.data() + 4;
  for (const auto& p : m_Pilots) {
    std::memcpy(at, &p->m_Info, PILOT_INFO_SIZE);
    const int32_t values[] = {p->GetSkillLevel(), p->GetSkillValue(), p->GetMoraleA(), p->GetMoraleB(), p->m_Id};
    for (int i = 0; i < 5; ++i) putLE32(at + PILOT_INFO_SIZE + 4 * i, static_cast<uint32_t>(values[i]));
    at += ROSTER_PILOT_BYTES;
  }
  return out;
}

int PilotRosterClass::Decode(const uint8_t* bytes, size_t size, size_t* used) {
  if (size < 4) return 0;
  uint32_t count = getLE32(bytes);
  // A count the bytes cannot hold is refused before anything is made.
  if (count > (size - 4) / ROSTER_PILOT_BYTES) return 0;
  std::vector<std::unique_ptr<PilotClass>> pilots;
  const uint8_t* at = bytes + 4;
  for (uint32_t i = 0; i < count; ++i, at += ROSTER_PILOT_BYTES) {
    PilotInfo info;
    std::memcpy(&info, at, PILOT_INFO_SIZE);
    auto pilot = std::make_unique<PilotClass>(info);
    // A campaign's known ace who has not arrived yet keeps waiting for his date.
    if (info.status == PILOT_NOT_ARRIVED) pilot->m_Info.status = PILOT_NOT_ARRIVED;
    int32_t v[5];
    for (int k = 0; k < 5; ++k) v[k] = static_cast<int32_t>(getLE32(at + PILOT_INFO_SIZE + 4 * k));
    pilot->SetSkillLevel(std::clamp(v[0], 0, 4));
    pilot->m_SkillValue = static_cast<int16_t>(std::clamp(v[1], 0, 100));
    pilot->SetMoraleA(std::clamp(v[2], 0, 100));
    pilot->SetMoraleB(std::clamp(v[3], 0, 100));
    pilot->m_Id = v[4];
    pilots.push_back(std::move(pilot));
  }
  m_Pilots.swap(pilots);
  if (used) *used = 4 + size_t(count) * ROSTER_PILOT_BYTES;
  return 1;
}

int PilotRosterClass::Save(int file) const {
  if (!g_Shell.fmg || file < 0) return 0;
  std::vector<uint8_t> bytes = Encode();
  int size = static_cast<int>(bytes.size());
  return g_Shell.fmg->fmgWriteFile(file, bytes.data(), size) == size ? 1 : 0;
}

int PilotRosterClass::Load(int file) {
  if (!g_Shell.fmg || file < 0) return 0;
  uint8_t head[4];
  if (g_Shell.fmg->fmgReadFile(file, head, 4) != 4) return 0;
  uint32_t count = getLE32(head);
  std::vector<uint8_t> bytes(head, head + 4);
  // The pilots are read in pieces, so a count the file does not hold never allocates more than
  // the bytes that are really there.
  uint64_t want = uint64_t(count) * ROSTER_PILOT_BYTES;
  uint8_t piece[ROSTER_PILOT_BYTES * 64];
  while (want > 0) {
    int n = static_cast<int>(std::min<uint64_t>(want, sizeof piece));
    if (g_Shell.fmg->fmgReadFile(file, piece, n) != n) {
      shellPrintf("...the roster is cut short; nothing taken from it.");
      return 0;
    }
    bytes.insert(bytes.end(), piece, piece + n);
    want -= static_cast<uint64_t>(n);
  }
  return Decode(bytes.data(), bytes.size(), nullptr);
}

// ---- WeightedChoiceClass -----------------------------------------------------------------------

void WeightedChoiceClass::Add(int value, int weight) {
  if (weight <= 0) return;
  m_Pairs.push_back({value, weight});
  m_Total += weight;
}

int WeightedChoiceClass::PickRandom() const {
  if (m_Pairs.empty() || m_Total <= 0) return -1;
  int x = draw(static_cast<float>(m_Total));
  int sum = 0;
  for (const Pair& p : m_Pairs) {
    sum += p.weight;
    if (sum > x) return p.value;
  }
  return m_Pairs.back().value;
}

int WeightedChoiceClass::GetWeight(int value) const {
  for (const Pair& p : m_Pairs)
    if (p.value == value) return p.weight;
  return -1;
}

void WeightedChoiceClass::Remove(int value) {
  for (size_t i = 0; i < m_Pairs.size(); ++i)
    if (m_Pairs[i].value == value) {
      m_Total -= m_Pairs[i].weight;
      m_Pairs.erase(m_Pairs.begin() + static_cast<std::ptrdiff_t>(i));
      return;
    }
}

void WeightedChoiceClass::Clear() {
  m_Pairs.clear();
  m_Total = 0;
}
