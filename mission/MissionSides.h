// MissionSidesClass: which side an object or a nation is on and how two sides stand, and the
// nation list's queries (names, ranks, dates, the theatre). It holds no mission state: the
// player's side and the mission's date come with the calls that need them.
#pragma once
#include "Nations.h"

class BaseObjectClass;
class DateClass;

class MissionSidesClass {
 public:
  explicit MissionSidesClass(const NationListClass& nations) : m_Nations(nations) {}
  MissionSidesClass(const MissionSidesClass&) = delete;
  MissionSidesClass& operator=(const MissionSidesClass&) = delete;

  // Sides are the object manager's FRIENDLY, ENEMY and NEUTRAL bits; ENEMY wins over FRIENDLY
  // and an object with neither is neutral (so is a missing one).
  int ObjectSide(BaseObjectClass* object) const;
  int ObjectSideMask(BaseObjectClass* object) const;
  int OpposingSide(int sideBits) const;
  int ObjectOpposingSide(BaseObjectClass* object) const;
  // 1 same side, 2 either one neutral, 0 hostile; all three bits count.
  int Compare(int sideBitsA, int sideBitsB) const;
  // 2 for a missing object.
  int Relation(BaseObjectClass* a, BaseObjectClass* b) const;
  int RelationById(int objectIdA, int objectIdB) const;
  int RelationToPlayer(int playerSide, BaseObjectClass* object) const;
  int RelationToPlayerById(int playerSide, int objectId) const;

  int NationCount() const { return m_Nations.GetCount(); }
  int FindNationId(const char* name) const { return m_Nations.FindNationID(name); }
  // The chain head's name.
  void NationName(int nationId, char* buffer, int size) const;
  const char* DisplayNameAt(int nationId, const DateClass* date) const;
  int IsNationActive(int nationId, const DateClass* date) const;
  int IsPlayerFlyable(int nationId) const { return m_Nations.IsPlayerFlyable(nationId); }
  int IsMercenary(int nationId) const { return m_Nations.IsMercenary(nationId); }
  int RootNation(int nationId) const { return m_Nations.GetRootNationID(nationId); }
  // The id unchanged without a date.
  int NationIdAtDate(int nationId, const DateClass* date) const;
  // Neutral for a name not in the list.
  int NationSide(const char* nationName) const;
  // As Compare, 2 for a name not in the list.
  int CompareNationSide(const char* nationName, int sideBits) const;
  int IsNationAvailable(const char* nationName, const DateClass& date) const;
  // 0 and an empty text for a name not in the list.
  int RankFullName(const char* nationName, int rank, char* buffer, int size) const;
  void TheaterName(char* buffer, int size) const { m_Nations.GetTheaterName(buffer, size); }
  // Location numbers of the target file are 1-based; an empty text for none.
  void LocationName(int location, char* buffer, int size) const;

 private:
  int SideOf(int flags) const;

  const NationListClass& m_Nations;
};
