/*
 * Answers which side an object or a nation is on and how two sides stand to each other. Object
 * questions read the object's flags, looked up through the object manager when only an id is
 * given, and reduce them to one side bit or to the result of Compare. Nation questions go to the
 * nation list held by reference. The side bits themselves live in g_Mission, so they must be set
 * before these answers mean anything.
 */
#include "MissionSides.h"

#include "MissionGlobals.h"
#include "Text.h"
#include "interfaces/obj.h"

namespace {

// Without an object manager the result is null, which Relation and RelationToPlayer answer with 2.
BaseObjectClass* objectOf(int id) {
  void* object = nullptr;
  if (g_Mission.obj) g_Mission.obj->objGetObjectInterface(id, OBJECT_KIND_BASE, &object);
  return static_cast<BaseObjectClass*>(object);
}

}  // namespace

int MissionSidesClass::SideOf(int flags) const {
  if (flags & g_Mission.enemy) return g_Mission.enemy;
  if (flags & g_Mission.friendly) return g_Mission.friendly;
  return g_Mission.neutral;
}

int MissionSidesClass::ObjectSide(BaseObjectClass* object) const {
  return object ? SideOf(object->GetFlags()) : g_Mission.neutral;
}
int MissionSidesClass::ObjectSideMask(BaseObjectClass* object) const { return ObjectSide(object) | g_Mission.neutral; }
// Bits without ENEMY, a neutral's included, get ENEMY as their opponent.
int MissionSidesClass::OpposingSide(int sideBits) const {
  return sideBits & g_Mission.enemy ? g_Mission.friendly : g_Mission.enemy;
}
int MissionSidesClass::ObjectOpposingSide(BaseObjectClass* object) const {
  return object && (object->GetFlags() & g_Mission.enemy) ? g_Mission.friendly : g_Mission.enemy;
}
int MissionSidesClass::Compare(int a, int b) const {
  // Callers pass whole object flags, so the mask drops the bits that aren't sides. Equality is
  // tested first: two neutrals give 1, friendly against neutral 2, friendly against enemy 0.
  int m = g_Mission.sideMask;
  if ((a & m) == (b & m)) return 1;
  if ((a & g_Mission.neutral) || (b & g_Mission.neutral)) return 2;
  return 0;
}
int MissionSidesClass::Relation(BaseObjectClass* a, BaseObjectClass* b) const {
  return a && b ? Compare(a->GetFlags(), b->GetFlags()) : 2;
}
int MissionSidesClass::RelationById(int a, int b) const { return Relation(objectOf(a), objectOf(b)); }
int MissionSidesClass::RelationToPlayer(int playerSide, BaseObjectClass* object) const {
  return object ? Compare(playerSide, object->GetFlags()) : 2;
}
int MissionSidesClass::RelationToPlayerById(int playerSide, int id) const {
  return RelationToPlayer(playerSide, objectOf(id));
}

void MissionSidesClass::NationName(int nationId, char* buffer, int size) const {
  m_Nations.GetNationName(m_Nations.GetRootNationID(nationId), buffer, size);
}
const char* MissionSidesClass::DisplayNameAt(int nationId, const DateClass* date) const {
  return date ? m_Nations.GetDisplayNameAtDate(nationId, *date) : nullptr;
}
int MissionSidesClass::IsNationActive(int nationId, const DateClass* date) const {
  return date ? m_Nations.IsNationActive(nationId, *date) : 0;
}
int MissionSidesClass::NationIdAtDate(int nationId, const DateClass* date) const {
  return date ? m_Nations.GetNationIDAtDate(nationId, *date) : nationId;
}
int MissionSidesClass::NationSide(const char* nationName) const {
  NationClass* n = m_Nations.FindNationRecord(nationName);
  return n ? n->m_Side : g_Mission.neutral;
}
int MissionSidesClass::CompareNationSide(const char* nationName, int sideBits) const {
  NationClass* n = m_Nations.FindNationRecord(nationName);
  if (!n) return 2;
  // No mask is applied here, so sideBits has to be a bare side value; an extra flag bit would
  // break the equality.
  if (n->m_Side == sideBits) return 1;
  return (n->m_Side & g_Mission.neutral) || (sideBits & g_Mission.neutral) ? 2 : 0;
}
int MissionSidesClass::IsNationAvailable(const char* nationName, const DateClass& date) const {
  return m_Nations.IsNationNameAvailable(nationName, date);
}
int MissionSidesClass::RankFullName(const char* nationName, int rank, char* buffer, int size) const {
  // Emptied first, so an unknown name doesn't leave the caller's old text behind.
  if (buffer && size > 0) strCopy(buffer, "", size);
  NationClass* n = m_Nations.FindNationRecord(nationName);
  if (!n) return 0;
  n->GetRankFullName(rank, buffer, size);
  return 1;
}
void MissionSidesClass::LocationName(int location, char* buffer, int size) const {
  if (buffer && size > 0) strCopy(buffer, "", size);
  // Location 1 is index 0 of the nation list's locations.
  if (location >= 1) m_Nations.GetLocationName(location - 1, buffer, size);
}
