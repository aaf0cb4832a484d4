// The terrain's three target files: the target types, the target areas with their targets (and
// the airfields they name), and the front line with the routes; and the writer of the target
// file.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Dir.h"
#include "IniValues.h"
#include "MissionGlobals.h"
#include "MissionFileIo.h"
#include "MissionIni.h"
#include "MissionLists.h"
#include "MissionWords.h"
#include "MissionWorld.h"
#include "Os.h"
#include "PathExtras.h"
#include "Path.h"
#include "Shell.h"
#include "Text.h"
#include "interfaces/groundunit.h"
#include "interfaces/obj.h"
#include "interfaces/ter.h"

namespace {

// Loads a terrain's target data into the world and writes edited targets back. The load runs in a
// fixed order, types, then areas, then front line and routes, because targets look up their type
// by name and routes and bases look up areas by name. Areas are read in two passes over one open
// INI object: the first gathers each section's key records and totals, which size the shared
// blocks, and the second fills areas and targets from those records. Freeing saves marked edits
// first, while the areas, targets and types the writer follows are still there.
constexpr float kDegrees = 0.017453292f;
constexpr float kToDegrees = 57.29578f;
constexpr int kTargetWriterSpare = 0x100000;

// Joins an entry's prefix and a field name, so "Target[003]." and "Heading" give
// "Target[003].Heading".
std::string targetKey(const char* prefix, const char* key) { return std::string(prefix) + key; }

}  // namespace

// The records of the keys an area section's reader uses, taken in one pass over the section:
// a key looked up by name costs a compare against each key before it, and an area holds many.
struct TargetEntryKeys {
  // A null record means the entry has no such key. The records belong to the INI object and are
  // not deleted here, so they must not be followed once that object is gone.
  IniKeyClass* type = nullptr;
  IniKeyClass* offset = nullptr;
  IniKeyClass* heading = nullptr;
  IniKeyClass* activeDate = nullptr;
  IniKeyClass* activeYear = nullptr;
  IniKeyClass* inactiveDate = nullptr;
  IniKeyClass* inactiveYear = nullptr;
  IniKeyClass* randomChance = nullptr;
};

// What one pass over an area section finds: a record for each area key present, null for an absent
// one, and the run of target entries. Presence alone already decides things: a non-null airfield
// record makes the area an airfield.
struct TargetSectionSurvey {
  IniKeyClass* name = nullptr;
  IniKeyClass* position = nullptr;
  IniKeyClass* alignment = nullptr;
  IniKeyClass* activeDate = nullptr;
  IniKeyClass* activeYear = nullptr;
  IniKeyClass* inactiveDate = nullptr;
  IniKeyClass* inactiveYear = nullptr;
  IniKeyClass* location = nullptr;
  IniKeyClass* carrier = nullptr;
  IniKeyClass* nation = nullptr;
  IniKeyClass* airfield = nullptr;
  // Entry n of "Target[%03d]." (1..count) is (*entries)[first + n]: the areas of a file share
  // one store, not a block each.
  std::vector<TargetEntryKeys>* entries = nullptr;
  // An index and not a pointer, because the shared store grows as later areas are surveyed and may
  // move.
  size_t first = 0;
  int count = 0;  // entries numbered from 1 with a Type
  // n runs from 1 to count; slot 0 of each area's stretch stays unused. With first = 10, entry 3
  // is element 13.
  const TargetEntryKeys& Entry(int n) const { return (*entries)[first + static_cast<size_t>(n)]; }
};

// An entry key found by the survey: entry n's slot.
struct EntryHit {
  // Hits are held back until the section's highest entry number is known, since the slots can only
  // be sized then.
  long n;
  IniKeyClass* TargetEntryKeys::*slot;
  IniKeyClass* key;
};

// The target file reader's scratch, kept between loads with the world's blocks: keys and hits
// for one area at a time, the areas' surveys and the entry slots they share.
struct TargetLoadScratch {
  // Cleared for each use but not shrunk, so later areas and loads can reuse the room. The key
  // pointers left here after a load are stale and are overwritten or cleared before the next use.
  std::vector<IniKeyClass*> keys;
  std::vector<EntryHit> hits;
  std::vector<TargetSectionSurvey> surveys;
  std::vector<TargetEntryKeys> entries;
};

namespace {

// n when text begins with the digits "%03d" prints for some n >= 1, else 0 (so "Target[1]" and
// "Target[0012]" name no entry, as a look-up of the printed name would not find them).
long entryNumber(const char* text, const char** end) {
  const char* p = text;
  long n = 0;
  while (*p >= '0' && *p <= '9') {
    // Stops before n * 10 can overflow a 32-bit long: 0x7FFFFFF * 10 + 9 is still below 2^31. On
    // this return end is not set, so a caller has to test the number before it looks at end.
    if (n > 0x7FFFFFF) return 0;
    n = n * 10 + (*p - '0');
    ++p;
  }
  const long digits = p - text;
  *end = p;
  // "012" gives 12 and "1000" gives 1000, while "12" has too few digits and "0012" a zero that
  // padding to three would not print.
  if (n < 1 || digits < 3 || (digits > 3 && text[0] == '0')) return 0;
  return n;
}

// name is word (lower-case ASCII letters) in any case: the names compare as the INI class
// compares them, without its general folding, for the many keys of a target file.
// What follows word at the start of name, or null.
const char* afterWord(const char* name, const char* word) {
  // Setting bit 0x20 turns an upper-case letter into its lower-case form. The end of name becomes
  // 0x20, which no letter equals, so a name shorter than word fails there and is not read past its
  // end.
  for (; *word; ++name, ++word)
    if ((*name | 0x20) != *word) return nullptr;
  return name;
}

bool isWord(const char* name, const char* word) {
  // The rest must be empty too, so "Types" does not pass for "type".
  const char* rest = afterWord(name, word);
  return rest && *rest == 0;
}

// The slot of an entry's key by its field name, or null: one compare, chosen by the first letter.
IniKeyClass* TargetEntryKeys::*entrySlot(const char* field) {
  struct Field {
    const char* word;
    IniKeyClass* TargetEntryKeys::*slot;
  };
  static const Field kType{"type", &TargetEntryKeys::type}, kOffset{"offset", &TargetEntryKeys::offset},
      kHeading{"heading", &TargetEntryKeys::heading}, kActiveDate{"activedate", &TargetEntryKeys::activeDate},
      kActiveYear{"activeyear", &TargetEntryKeys::activeYear},
      kInactiveDate{"inactivedate", &TargetEntryKeys::inactiveDate},
      kInactiveYear{"inactiveyear", &TargetEntryKeys::inactiveYear},
      kRandomChance{"randomchance", &TargetEntryKeys::randomChance};
  const Field* f = nullptr;
  // The first letter only picks a candidate. The full compare at the end decides, so "tail" picks
  // the type field and is then refused.
  switch (field[0] | 0x20) {
    case 't': f = &kType; break;
    case 'o': f = &kOffset; break;
    case 'h': f = &kHeading; break;
    // Two fields share this letter. Anything that is not the date falls to the year, and the last
    // compare turns down a name that is neither.
    case 'a': f = isWord(field, kActiveDate.word) ? &kActiveDate : &kActiveYear; break;
    case 'i': f = isWord(field, kInactiveDate.word) ? &kInactiveDate : &kInactiveYear; break;
    case 'r': f = &kRandomChance; break;
    default: return nullptr;
  }
  return isWord(field, f->word) ? f->slot : nullptr;
}

// "Target[" in any case.
bool isTargetPrefix(const char* name) {
  const char* rest = afterWord(name, "target");
  // The bracket is tested by itself: with bit 0x20 set, '[' would become another character, so it
  // cannot be part of the word given to afterWord.
  return rest && *rest == '[';
}

// Sorts a section's keys into area slots and numbered entry slots. The entries are appended to the
// shared store, and the returned survey keeps a pointer to that vector, so the vector must outlive
// the survey.
TargetSectionSurvey surveyArea(IniFileClass* ini, const char* section, std::vector<IniKeyClass*>& keys,
                               std::vector<EntryHit>& hits, std::vector<TargetEntryKeys>& entries) {
  TargetSectionSurvey survey;
  // The keys into the scratch as it stands, taken again when the section holds more.
  if (keys.size() < keys.capacity()) keys.resize(keys.capacity());
  int count = ini->GetKeys(section, keys.data(), static_cast<int>(keys.size()));
  // A count above the room offered means keys were left out: the buffer grows to that count and
  // the section is taken a second time.
  if (count > static_cast<int>(keys.size())) {
    keys.resize(static_cast<size_t>(count));
    count = ini->GetKeys(section, keys.data(), count);
  }
  // A negative count is treated as a section without keys.
  const long keyCount = std::max(count, 0);
  const struct {
    const char* name;
    IniKeyClass* TargetSectionSurvey::*slot;
  } areaKeys[] = {{"Name", &TargetSectionSurvey::name},
                  {"Position", &TargetSectionSurvey::position},
                  {"Alignment", &TargetSectionSurvey::alignment},
                  {"ActiveDate", &TargetSectionSurvey::activeDate},
                  {"ActiveYear", &TargetSectionSurvey::activeYear},
                  {"InactiveDate", &TargetSectionSurvey::inactiveDate},
                  {"InactiveYear", &TargetSectionSurvey::inactiveYear},
                  {"Location", &TargetSectionSurvey::location},
                  {"CarrierStation", &TargetSectionSurvey::carrier},
                  {"Nation", &TargetSectionSurvey::nation},
                  {"AirfieldDataFile", &TargetSectionSurvey::airfield}};
  // A section's names are unique (a repeated key keeps its first occurrence), so each slot
  // takes at most one record. Entries past the key count cannot all have a Type: they end the
  // count anyway.
  hits.clear();
  long last = 0;
  for (long k = 0; k < keyCount; ++k) {
    IniKeyClass* key = keys[static_cast<size_t>(k)];
    const char* name = key ? key->m_Name : nullptr;
    if (!name) continue;
    if (!isTargetPrefix(name)) {
      for (const auto& f : areaKeys)
        if (strEqual(name, f.name, 0)) {
          survey.*f.slot = key;
          break;
        }
      continue;
    }
    const char* end = nullptr;
    // 7 is the length of "Target[", so the number is read from just behind the bracket.
    const long n = entryNumber(name + 7, &end);
    // The number test comes first because end may still be null when it fails. The limit of
    // keyCount also bounds the slots allocated below: in a section of 20 keys, an entry numbered
    // 900000 is dropped instead of asking for 900002 slots.
    if (n < 1 || n > keyCount || end[0] != ']' || end[1] != '.') continue;
    IniKeyClass* TargetEntryKeys::*slot = entrySlot(end + 2);
    if (!slot) continue;
    hits.push_back({n, slot, key});
    last = std::max(last, n);
  }
  survey.entries = &entries;
  survey.first = entries.size();
  // One slot for the unused 0 and one empty slot behind the last entry. With last = 3 there are
  // five slots, 0 to 4, and slot 4 has no Type.
  const size_t slots = static_cast<size_t>(last) + 2;
  entries.resize(survey.first + slots);
  // Taken only after the resize, which may move the store and would leave an earlier pointer
  // dangling.
  TargetEntryKeys* own = entries.data() + survey.first;
  for (const EntryHit& h : hits) own[h.n].*h.slot = h.key;
  // Counting stops at the first number without a Type, so entries 1, 2 and 4 give a count of 2 and
  // entry 4 is not read. An entry that has only an Offset or a Heading ends the run as well.
  while (survey.count < 0x7FFF && static_cast<size_t>(survey.count) + 1 < slots && own[survey.count + 1].type)
    ++survey.count;
  return survey;
}

int roundHalfAway(float v) { return static_cast<int>(v >= 0 ? v + 0.5f : v - 0.5f); }

// stem followed by n as "%03d" prints it (n >= 0), without printf for each of many sections.
const char* numberedName(char (&out)[32], const char* stem, int n) {
  size_t at = std::strlen(stem);
  // A long stem is cut to 20 characters, which leaves 12 for the digits of an int and the closing
  // zero.
  if (at > sizeof out - 12) at = sizeof out - 12;
  std::memcpy(out, stem, at);
  char digits[12];
  int count = 0;
  do {
    // Digits come out lowest first and are copied in reverse after the padding: 7 is stored as
    // '7', '0', '0' and written as "007". The loop runs at least once, so 0 gives "000".
    digits[count++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n > 0);
  while (count < 3) digits[count++] = '0';
  while (count > 0) out[at++] = digits[--count];
  out[at] = 0;
  return out;
}

}  // namespace

int msnSideValue(const char* word) { return g_Mission.obj ? g_Mission.obj->objGetNamedValue(word) : 0; }

// Class 1 is a subset of class 0, class 2 a subset of class 1, and class 3 is class 0 with bit
// 0x200 added. An unknown class has an empty mask and so matches no type.
uint32_t MissionWorldClass::GetTypeClassMask(int typeClass) {
  switch (typeClass) {
    case 0: return 0xF;
    case 1: return 0x3;
    case 2: return 0x1;
    case 3: return 0x20F;
    default: return 0;
  }
}

uint32_t TargetAreaClass::GetTypeBits(int typeClass) const {
  // Non-zero when the area holds a type bit of the class. With bits 0x204, class 0 gives 0x4,
  // class 1 gives 0 and class 3 gives 0x204.
  return m_TypeBits & MissionWorldClass::GetTypeClassMask(typeClass);
}

// The search runs in file order, so the first of two types with the same name is the one found.
// The pointer leads into the type array and is good only until the types are recycled.
TargetTypeClass* MissionWorldClass::FindTargetType(const char* name) const {
  if (strIsEmpty(name)) return nullptr;
  for (int i = 0; i < m_TargetTypes.GetCount(); ++i)
    if (strEqual(m_TargetTypes.GetAt(i)->m_Name, name, 0)) return m_TargetTypes.GetAt(i);
  return nullptr;
}

// ---- target types --------------------------------------------------------------------------

void MissionWorldClass::ReadTargetType(IniFileClass* ini, const char* s, TargetTypeClass* type, float viewScale) {
  *type = TargetTypeClass{};
  msnIniText(ini, s, "Name", type->m_Name, sizeof type->m_Name);
  msnIniText(ini, s, "FullName", type->m_FullName, sizeof type->m_FullName);
  msnIniText(ini, s, "ModelName", type->m_ModelName, sizeof type->m_ModelName);
  type->m_TypeBit = static_cast<int32_t>(msnReadTargetTypeBit(ini, s, "TargetType"));
  type->m_ActiveDate = msnIniDateOrYear(ini, s, "ActiveDate", "ActiveYear");
  // A level other than 1 or 2 sets neither flag.
  int detail = ini->GetInt(s, "DetailLevel", 0);
  if (detail == 1) type->m_Flags |= TARGET_TYPE_DETAIL_1;
  if (detail == 2) type->m_Flags |= TARGET_TYPE_DETAIL_2;
  if (ini->GetBool(s, "SetToGround", 0)) type->m_Flags |= TARGET_TYPE_SET_TO_GROUND;
  type->m_TargetValue = ini->GetInt(s, "TargetValue", 0);
  // -1 stands for no ground type; it stays when UseLandunit is off or when no ground type list is
  // there to search.
  type->m_GroundType = -1;
  if (ini->GetBool(s, "UseLandunit", 0)) {
    type->m_Flags |= TARGET_TYPE_GROUND_OBJECT;
    if (g_Mission.groundTypes) {
      char name[64];
      type->m_GroundType = g_Mission.groundTypes->FindIndex(msnIniText(ini, s, "LandunitType", name, sizeof name));
    }
  }
  // Only names are read from the file here, so the ids start out as -1.
  type->m_ModelId = type->m_DamagedModelId = type->m_DestroyedModelId = -1;
  type->m_DestroyedEffectId = type->m_SecondaryEffectId = type->m_EffectId = -1;
  type->m_Animation = -1;
  // A type that uses a land unit skips the whole block: damage, armour, models, effects and
  // animation keep their defaults, even if the section has such keys.
  if (!(type->m_Flags & TARGET_TYPE_GROUND_OBJECT)) {
    float damagePoint = msnIniFloat(ini, s, "DamagePoint", 1.0f);
    if (damagePoint <= 0) {
      // The damage factor is its inverse: a point of 0 would make every hit infinite.
      shellPrintf("...%s [%s] DamagePoint=%g must be above 0; 1 is taken.", ini->GetPath(), s, damagePoint);
      damagePoint = 1.0f;
    }
    // The factor falls as the points rise: DamagePoint 1 gives about 2.38e-8 and DamagePoint 2
    // half of that.
    type->m_DamageFactor = static_cast<float>(1.0 / (double(damagePoint) * 4.2e7));
    type->m_ArmorValue = msnIniFloat(ini, s, "ArmorValue", 0);
    type->m_ArmorType = static_cast<int16_t>(ini->GetInt(s, "ArmorType", 0));
    msnIniText(ini, s, "DamagedModel", type->m_DamagedModel, sizeof type->m_DamagedModel);
    msnIniText(ini, s, "DestroyedModel", type->m_DestroyedModel, sizeof type->m_DestroyedModel);
    msnIniText(ini, s, "DestroyedEffect", type->m_DestroyedEffect, sizeof type->m_DestroyedEffect);
    type->m_SecondaryChance = static_cast<int16_t>(ini->GetInt(s, "SecondaryChance", 0));
    // Without a chance above 0 the secondary effect's name stays empty, whatever the section says.
    if (type->m_SecondaryChance > 0)
      msnIniText(ini, s, "SecondaryEffect", type->m_SecondaryEffect, sizeof type->m_SecondaryEffect);
    if (ini->GetBool(s, "Billboard", 0)) type->m_Flags |= TARGET_TYPE_BILLBOARD;
    // The file numbers animations from 1 and uses 0 for none, so 3 is kept as 2 and a missing key
    // as -1.
    int animation = ini->GetInt(s, "AnimationID", 0);
    type->m_Animation = animation - 1;
    if (animation != 0) {
      float time = msnIniFloat(ini, s, "AnimationTime", 1.0f);
      // The rate is the inverse of the time, so a time of practically 0 turns the animation off
      // instead of dividing by it.
      if (std::fabs(time) <= 1.1920929e-7f) {
        type->m_AnimationRate = 0;
        type->m_Animation = -1;
      } else {
        type->m_AnimationRate = 1.0f / time;
      }
    }
    msnIniText(ini, s, "Effect", type->m_Effect, sizeof type->m_Effect);
    auto offset = msnIniVector3d(ini, s, "EffectOffset");
    for (int i = 0; i < 3; ++i) type->m_EffectOffset[i] = static_cast<float>(offset[i]);
  }
  type->m_RepairRate = msnIniFloat(ini, s, "RepairRate", 0);
  type->m_StartDetectChance = static_cast<int16_t>(ini->GetInt(s, "StartDetectChance", 0));
  type->m_StartIdentifiedChance = static_cast<int16_t>(ini->GetInt(s, "StartIdentifiedChance", 0));
  type->m_IncreaseDetectChance = static_cast<int16_t>(ini->GetInt(s, "IncreaseDetectChanceKey", 0));
  // Scaled here, once. The areas add this distance to a target's offset when they work out their
  // own view distance, so the types have to be complete before any area is read.
  type->m_MaxVisibleDist = msnIniFloat(ini, s, "MaxVisibleDist", 0) * viewScale;
  type->m_ZBufferOffset = static_cast<int16_t>(msnIniFloat(ini, s, "ZBufferOffset", 0));
  // FlatObject takes precedence: a flat type is not collidable even if its section says
  // Collidable=1. Without either key a type is collidable.
  if (ini->GetBool(s, "FlatObject", 0))
    type->m_Flags |= TARGET_TYPE_FLAT;
  else if (ini->GetBool(s, "Collidable", 1))
    type->m_Flags |= TARGET_TYPE_COLLIDABLE;
  if (type->m_Flags & TARGET_TYPE_COLLIDABLE)
    msnIniText(ini, s, "CollisionMesh", type->m_CollisionMesh, sizeof type->m_CollisionMesh);
}

void MissionWorldClass::ReadTargetTypes(const char* path) {
  IniFileClass ini(path, 0, 0, MISSION_INI_SPARE);
  int count = ini.CountSections("TargetType%03d");
  // With no sections, or no memory for them, the list gets no types. The targets read afterwards
  // then find none by name.
  if (count <= 0 || !m_TargetTypes.Allocate(count)) return;
  char section[32];
  for (int n = 1; n <= count; ++n) {
    snprintf(section, sizeof section, "TargetType%03d", n);
    // Section numbers start at 1 and array places at 0, so TargetType001 fills place 0.
    ReadTargetType(&ini, section, m_TargetTypes.GetAt(n - 1), m_ViewScale);
  }
}

// ---- targets and areas ---------------------------------------------------------------------

void TargetClass::Read(MissionWorldClass& world, IniFileClass* ini, const char* s, const char* prefix,
                       const TargetEntryKeys& keys) {
  *this = TargetClass{};
  m_ObjectId = -1;
  m_EffectHandle = -1;
  // An entry without a RandomChance key keeps 100.
  m_RandomChance = 100;
  char name[64];
  m_Type = world.FindTargetType(msnKeyTextView(keys.type, name, sizeof name));
  // An entry of unknown type is left with its defaults but still takes its place in the area, so
  // the numbers of the entries behind it do not shift.
  if (!m_Type) return;
  auto offset = msnKeyVector2(keys.offset);
  m_OffsetX = offset[0];
  m_OffsetY = offset[1];
  // The file has degrees, the world keeps radians: 90 becomes about 1.571.
  m_Heading = msnKeyFloat(keys.heading, 0) * kDegrees;
  // The dates by their own readers, which the entries seldom need.
  if (keys.activeDate || keys.activeYear)
    m_ActiveDate = msnIniDateOrYear(ini, s, targetKey(prefix, "ActiveDate").c_str(), targetKey(prefix, "ActiveYear").c_str());
  else
    m_ActiveDate = msnIniDateOrYear(nullptr, s, "", "");
  // With neither key the reader is called without a file, which saves building the names and
  // looking them up. The caller counts on this as well: it passes an empty prefix when an entry
  // has no date key.
  if (keys.inactiveDate || keys.inactiveYear)
    m_InactiveDate =
        msnIniEndDateOrYear(ini, s, targetKey(prefix, "InactiveDate").c_str(), targetKey(prefix, "InactiveYear").c_str());
  else
    m_InactiveDate = msnIniEndDateOrYear(nullptr, s, "", "");
  if (keys.randomChance) {
    // The record is read directly and not through the INI object's GetInt, so its type is set to
    // integer before the value is asked for.
    keys.randomChance->m_Type = INI_KEY_INT;
    m_RandomChance = keys.randomChance->GetIntValue();
  }
}

// Turns the target about the area's centre. For an angle of 90 degrees an offset of (0, 100), due
// north, becomes (100, 0), due east. Rotating by the negative angle undoes it, which the writer
// relies on.
void TargetClass::Rotate(float angle) {
  // The offset turns by -angle: headings run clockwise from north, the offset is x east, y north.
  float c = std::cos(-angle), s = std::sin(-angle);
  // Both results are worked out from the old offset before either is stored; writing m_OffsetX
  // first would spoil the y sum.
  float x = m_OffsetX * c - m_OffsetY * s;
  float y = m_OffsetY * c + m_OffsetX * s;
  m_OffsetX = x;
  m_OffsetY = y;
  m_Heading += angle;
}

// Fills the area from a survey made beforehand, or makes its own when surveyed is null. Targets
// and the airfield are taken from the world's pools, so the area only points to them.
void TargetAreaClass::Read(MissionWorldClass& world, IniFileClass* ini, const char* s, float viewScale,
                           const TargetSectionSurvey* surveyed) {
  TargetSectionSurvey own;
  // Declared outside the block because the area's own survey points to this vector for the rest of
  // the method.
  std::vector<TargetEntryKeys> entries;
  if (!surveyed) {
    std::vector<IniKeyClass*> keys;
    std::vector<EntryHit> hits;
    own = surveyArea(ini, s, keys, hits, entries);
  }
  const TargetSectionSurvey& survey = surveyed ? *surveyed : own;
  m_Active = m_InPlay = 0;
  m_Alignment = 0;
  m_SupplyCounter = m_TargetValue = 0;
  m_Nation = 0;
  msnKeyText(survey.name, m_Name, sizeof m_Name);
  auto position = msnKeyVector2d(survey.position);
  m_Position = Position2Class{position[0], position[1]};
  // The smallest radius an area has; targets and the airfield's extent can only raise it.
  m_Radius = 100.0f;
  // Passes the file on only when a date key is present, so an area without one costs no look-up by
  // name.
  auto with = [&](bool present) { return present ? ini : nullptr; };
  m_ActiveDate = msnIniDateOrYear(with(survey.activeDate || survey.activeYear), s, "ActiveDate", "ActiveYear");
  m_InactiveDate =
      msnIniEndDateOrYear(with(survey.inactiveDate || survey.inactiveYear), s, "InactiveDate", "InactiveYear");
  // Locations count from 1 in the file and from 0 here, so a missing key or a 0 gives -1. The
  // writer adds the 1 again.
  m_Location = (survey.location ? ini->GetInt(s, "Location", 0) : 0) - 1;
  m_CarrierStation = static_cast<int16_t>(survey.carrier ? ini->GetBool(s, "CarrierStation", 0) : 0);
  char text[64];
  // Nation and side as read are kept apart from m_Nation and m_Alignment, which start at 0, so
  // later changes to those do not reach the file.
  m_NationRead = msnFindNationId(msnKeyText(survey.nation, text, sizeof text));
  m_AlignmentRead = msnSideValue(msnKeyText(survey.alignment, text, sizeof text));
  m_TypeBits = 0;
  m_DetectedSams = m_DetectedAaa = m_IntactAirDefenses = m_Radars = 0;
  m_AttackValue = 0;
  m_Airfield = nullptr;
  // Kept squared, so it is compared with squared distances. With a view scale of 1.5 it starts at
  // 150 * 150 = 22500.
  m_ViewDistanceSquared = (viewScale * 100.0f) * (viewScale * 100.0f);

  const int count = survey.count;
  m_Targets.Free();
  if (count > 0) m_Targets.SetFixedSize(count);
  const int isAirfield = survey.airfield != nullptr;
  TargetClass* runway = nullptr;
  float runwayHeading = 0;
  char prefix[32];
  for (int n = 1; n <= count; ++n) {
    TargetClass* target = world.TakeTarget();
    // When the pool has no target left, the area keeps those it already has.
    if (!target) break;
    const TargetEntryKeys& keys = survey.Entry(n);
    // The key prefix only for the dates, which are looked up by name.
    if (keys.activeDate || keys.activeYear || keys.inactiveDate || keys.inactiveYear)
      snprintf(prefix, sizeof prefix, "Target[%03d].", n);
    else
      prefix[0] = 0;
    target->Read(world, ini, s, prefix, keys);
    // On an airfield the entries behind a runway are given relative to it. The runway's own entry
    // is read while runway is still null, so it is not turned. A second runway is turned by the
    // first and then becomes the new reference: headings 90 and 10 in the file give 90 and 100,
    // and later targets turn by 100.
    if (isAirfield && runway) target->Rotate(runwayHeading);
    target->m_Index = m_Targets.GetCount();
    m_Targets.Add(target);
    TakeInReach(target);
    if (target->m_Type && (target->m_Type->m_TypeBit & TARGET_RUNWAYS)) {
      runway = target;
      runwayHeading = target->m_Heading;
    }
  }

  // Comes after the loop because the airfield needs the heading and target of the last runway
  // read. Without a runway the heading is 0 and the reference is null.
  if (isAirfield) {
    m_Airfield = world.TakeAirfield();
    if (m_Airfield) {
      m_Airfield->Read(ini, s, runwayHeading);
      m_Airfield->m_ReferenceRunway = runway;
      float extent = m_Airfield->GetExtent() + 5.0f;
      if (extent > m_Radius) m_Radius = extent;
    }
  }
}

// Widens the area to cover one more target, so it must run after the target's type and offset are
// known. Nothing shrinks again here when a target goes.
void TargetAreaClass::TakeInReach(const TargetClass* target) {
  const float d = std::hypot(target->m_OffsetX, target->m_OffsetY);
  if (target->m_Type) {
    // The area must be in view as soon as its farthest-seen target is: a type visible from 3000 at
    // an offset of 500 needs 3500 from the centre, stored as 12250000. A target without a type
    // widens the radius only.
    const float reach = target->m_Type->m_MaxVisibleDist + d;
    if (reach * reach > m_ViewDistanceSquared) m_ViewDistanceSquared = reach * reach;
  }
  if (d > m_Radius) m_Radius = d;
}

void MissionWorldClass::ReadTargetAreas(const char* path) {
  IniFileClass ini(path, 0, 0, MISSION_INI_SPARE);
  // Made on the first load and kept until ReleaseSpareBlocks deletes it.
  if (!m_LoadScratch) m_LoadScratch = new TargetLoadScratch;
  TargetLoadScratch& scratch = *m_LoadScratch;
  std::vector<TargetSectionSurvey>& surveys = scratch.surveys;
  surveys.clear();
  scratch.entries.clear();
  // First pass: the areas numbered from 1 and their keys, which size the three blocks.
  char section[32];
  int targets = 0, airfields = 0;
  // The condition also writes the section's name, which the body then surveys. The first missing
  // number ends the list, so areas 1, 2 and 4 give two.
  while (surveys.size() < 0x7FFFFFFF &&
         ini.SectionExists(numberedName(section, "TargetArea", static_cast<int>(surveys.size()) + 1))) {
    surveys.push_back(surveyArea(&ini, section, scratch.keys, scratch.hits, scratch.entries));
    targets += surveys.back().count;
    airfields += surveys.back().airfield != nullptr;
  }
  const int count = static_cast<int>(surveys.size());
  if (count <= 0) return;
  if (!m_TargetAreas.Allocate(count)) return;
  // The pool is sized with the sum of all areas' entries, since each Read takes its targets from
  // this one block.
  if (targets > 0) m_TargetPool.Allocate(targets);
  if (airfields > 0) m_Airfields.Allocate(airfields);
  for (int n = 1; n <= count; ++n) {
    numberedName(section, "TargetArea", n);
    m_TargetAreas.GetAt(n - 1)->Read(*this, &ini, section, m_ViewScale, &surveys[static_cast<size_t>(n) - 1]);
  }
  // A loop of its own, so that the parent search runs when every area has been read and not only
  // those with a lower number.
  for (int n = 0; n < count; ++n) {
    AirfieldClass* airfield = m_TargetAreas.GetAt(n)->m_Airfield;
    if (!airfield) continue;
    airfield->m_AreaIndex = n;
    airfield->m_ParentArea = FindAirfieldParentArea(n);
  }
}

// ---- front line and routes -----------------------------------------------------------------

int RouteClass::Read(MissionWorldClass& world, IniFileClass* ini, const char* s) {
  m_Type = msnReadRouteType(ini, s, "RouteType");
  char name[64];
  // The areas must be loaded by now: the route keeps their indices, not their names.
  m_StartArea = world.FindTargetAreaByName(msnIniText(ini, s, "StartArea", name, sizeof name));
  m_EndArea = world.FindTargetAreaByName(msnIniText(ini, s, "EndArea", name, sizeof name));
  int count = ini->CountKeys(s, "RoutePosition[%03d]");
  if (count < 2) {
    shellPrintf("%s only has %d positions!", s, count);
    // A route too short to fly keeps its slot, but with both ends at -1 it matches no area index
    // from 0 up.
    m_StartArea = m_EndArea = -1;
    m_Positions.Free();
    return -1;
  }
  if (!m_Positions.Allocate(count)) return -1;
  char key[32];
  for (int n = 1; n <= count; ++n) {
    snprintf(key, sizeof key, "RoutePosition[%03d]", n);
    auto p = msnIniVector2d(ini, s, key);
    *m_Positions.GetAt(n - 1) = Position2Class{p[0], p[1]};
  }
  return 1;
}

void MissionWorldClass::ReadRoutes(IniFileClass* ini) {
  m_Routes.Free();
  // The routes are counted first so that one block holds them all; Route001 goes to place 0.
  int count = ini->CountSections("Route%03d");
  if (count <= 0 || !m_Routes.Allocate(count)) return;
  char section[32];
  for (int n = 1; n <= count; ++n) {
    snprintf(section, sizeof section, "Route%03d", n);
    m_Routes.GetAt(n - 1)->Read(*this, ini, section);
  }
}

void MissionWorldClass::ReadFrontLine(const char* path) {
  IniFileClass ini(path, 0, 0, MISSION_INI_SPARE);
  char name[64];
  // Each base is a pointer into the area array, so FreeTargetData must clear it when the areas go.
  // The name buffer is used again for the second base.
  m_FriendlyBase = GetTargetArea(FindTargetAreaByName(msnIniText(&ini, "FrontLine", "FriendlyBase", name, sizeof name)));
  m_EnemyBase = GetTargetArea(FindTargetAreaByName(msnIniText(&ini, "FrontLine", "EnemyBase", name, sizeof name)));
  int count = ini.CountKeys("FrontLine", "Position[%03d]");
  char key[32];
  for (int n = 1; n <= count; ++n) {
    snprintf(key, sizeof key, "Position[%03d]", n);
    auto p = msnIniVector2d(&ini, "FrontLine", key);
    // Each point is allocated by itself and owned by the list; FreeFrontLines deletes it.
    m_FrontLine.Append(new Position2Class{p[0], p[1]});
  }
  // The file gives the shown stretch as numbers from 1. With five points and neither key it runs
  // from 0 to 4, the whole line; with no points the end is -1.
  m_StartShow = ini.GetInt("FrontLine", "StartShow", 1) - 1;
  m_EndShow = ini.GetInt("FrontLine", "EndShow", count) - 1;
  ReadRoutes(&ini);
}

// Both lists delete their points, so a point must not sit in both: the shown line needs copies of
// its own.
void MissionWorldClass::FreeFrontLines() {
  m_FrontLine.DeleteAll<Position2Class>();
  m_ShownFrontLine.DeleteAll<Position2Class>();
}

// Either end counts, since a route can be flown in both directions.
int MissionWorldClass::HasRoute(int type, int area) const {
  for (int i = 0; i < m_Routes.GetCount(); ++i) {
    const RouteClass* r = m_Routes.GetAt(i);
    if (r->m_Type == type && (r->m_StartArea == area || r->m_EndArea == area)) return 1;
  }
  return 0;
}

// Lays the first route of the type that touches the area into the flight's waypoints, starting at
// that area. Returns 1 when the flight was set up, else 0 with the flight unchanged.
int MissionWorldClass::ApplyRoute(UnitMissionClass* flight, int type, int area) {
  for (int i = 0; i < m_Routes.GetCount(); ++i) {
    RouteClass* r = m_Routes.GetAt(i);
    if (r->m_Type != type || (r->m_StartArea != area && r->m_EndArea != area)) continue;
    int count = r->m_Positions.GetCount();
    // The heading below needs two points. The search does not go on to another route from here.
    if (count < 2 || !flight) return 0;
    if (count > MISSION_WAYPOINTS) count = MISSION_WAYPOINTS;
    // A route that ends at the area is flown backwards, so four positions are taken as 3, 2, 1, 0.
    // The index counts from the route's full length and not the capped one, so a cut drops the far
    // end and the start stays at the area.
    bool reversed = r->m_EndArea == area;
    for (int k = 0; k < count; ++k) {
      const Position2Class* p = r->m_Positions.GetAt(reversed ? r->m_Positions.GetCount() - 1 - k : k);
      MissionWaypointClass& w = flight->m_Waypoints[k];
      // Clears what an earlier plan left in the waypoint before the new values go in.
      w = MissionWaypointClass{};
      w.m_Position = PositionClass(p->x, p->y, 0);
      w.m_Type = 1;
      w.m_Goto = -1;
    }
    flight->m_Waypoints[count - 1].m_Flags = WAYPOINT_OBJECTIVE;
    flight->m_Position = flight->m_Waypoints[0].m_Position;
    double dx = flight->m_Waypoints[1].m_Position.x - flight->m_Waypoints[0].m_Position.x;
    double dy = flight->m_Waypoints[1].m_Position.y - flight->m_Waypoints[0].m_Position.y;
    // atan2 measures anticlockwise from east, a heading runs clockwise from north. A first leg due
    // north (0, 1) gives 0, and one due east (1, 0) gives pi / 2. The result is not wrapped: due
    // west comes out as -pi / 2.
    flight->m_Heading = static_cast<float>(M_PI / 2 - std::atan2(dy, dx));
    flight->m_Flags |= 1;
    flight->m_WaypointCount = static_cast<int16_t>(count);
    flight->m_Objective = count - 1;
    return 1;
  }
  shellPrintf("Unable to find mission route (type %d) to TargetArea %d!", type, area);
  return 0;
}

// ---- loading and freeing ---------------------------------------------------------------------

void MissionWorldClass::LoadTerrainTargets(const char* terrainName) {
  // Pending edits stay marked: only writing the file back clears the mark.
  if (m_TerrainName[0] && strEqual(terrainName, m_TerrainName, 0)) return;
  // Saves marked edits of the terrain loaded so far, so it must run before any of the paths below
  // are replaced.
  FreeTargetData();
  const TerrainInfo* info = nullptr;
  // From here on the old data is gone, so a return leaves the world without targets and without a
  // terrain name, and the next call tries again.
  if (!g_Mission.ter || strIsEmpty(terrainName)) return;
  g_Mission.ter->terSelectTerrain(terrainName);
  g_Mission.ter->terGetTerrainInfo(&info);
  if (!info) return;

  // The file names come from the terrain's data: they stay in the terrain folder.
  auto join = [&](const char* name, const char* key, char* out) {
    // Emptied first: a missing or refused name leaves an empty path, and the steps below skip that
    // file.
    out[0] = 0;
    if (strIsEmpty(name)) return;
    if (!msnIsPlainFileName(name)) {
      shellPrintf("...terrain %s: %s=%s names a file outside the terrain folder; ignored!", terrainName, key, name);
      return;
    }
    pathCombine(info->folder, name, out, KESH_MAX_PATH);
  };
  char typesPath[KESH_MAX_PATH], frontPath[KESH_MAX_PATH];
  // This path goes into a member because SaveTargetAreas writes to it later; the other two are
  // needed only during the load.
  join(info->targetsFile, "Targets", m_TargetFilePath);
  join(info->targetTypesFile, "TargetTypes", typesPath);
  join(info->frontLineFile, "FrontLine", frontPath);
  if (m_TargetFilePath[0])
    pathGetDirectory(m_TargetFilePath, m_TargetFolder, sizeof m_TargetFolder);
  else
    strCopy(m_TargetFolder, info->folder, sizeof m_TargetFolder);

  // The files are read with the target folder as the current directory. A return added before
  // dirPop would leave the process in that folder.
  dirPush();
  dirChange(m_TargetFolder);
  if (typesPath[0]) ReadTargetTypes(typesPath);
  if (m_TargetFilePath[0]) ReadTargetAreas(m_TargetFilePath);
  // The name marks the terrain as loaded, even if one of its files was missing: another call with
  // the same name returns at once.
  strCopy(m_TerrainName, terrainName, sizeof m_TerrainName);
  if (frontPath[0]) ReadFrontLine(frontPath);
  dirPop();
}

void MissionWorldClass::FreeTargetData() {
  // Must stay first: the writer needs the path, the areas, their targets and the types' names, all
  // of which are dropped below.
  if (m_Changed) SaveTargetAreas();
  // What was not written is gone with the arrays; a mark left set would write an empty file.
  m_Changed = 0;
  m_Routes.Free();
  for (int i = 0; i < m_TargetAreas.GetCount(); ++i) {
    // The area's list and airfield pointer refer to the pools recycled below, so they are let go
    // before the pools are.
    m_TargetAreas.GetAt(i)->m_Targets.Free();
    m_TargetAreas.GetAt(i)->m_Airfield = nullptr;
  }
  m_TargetAreas.Recycle();
  m_TargetTypes.Recycle();
  m_TargetPool.Recycle();
  m_AddedTargets.clear();
  m_Airfields.Recycle();
  FreeFrontLines();
  // Both pointed into the area array.
  m_FriendlyBase = m_EnemyBase = nullptr;
  // Without a name the next LoadTerrainTargets cannot mistake the emptied world for a loaded one.
  m_TerrainName[0] = 0;
  m_TargetFilePath[0] = 0;
  m_TargetFolder[0] = 0;
}

void MissionWorldClass::ReleaseSpareBlocks() {
  m_TargetAreas.ReleaseSpare();
  m_TargetTypes.ReleaseSpare();
  m_TargetPool.ReleaseSpare();
  m_Airfields.ReleaseSpare();
  delete m_LoadScratch;
  // Set to null so that the next ReadTargetAreas makes a new scratch.
  m_LoadScratch = nullptr;
}

// ---- writing back ----------------------------------------------------------------------------

void TargetClass::Write(IniFileClass* ini, const char* s, const char* prefix) const {
  // Nothing is written for a target without a type. As the old file is edited in place, its entry
  // there stays as it was.
  if (!m_Type) return;
  char text[64];
  ini->SetString(s, targetKey(prefix, "Type").c_str(), m_Type->m_Name);
  snprintf(text, sizeof text, "%.2f,%.2f", m_OffsetX, m_OffsetY);
  ini->SetString(s, targetKey(prefix, "Offset").c_str(), text);
  // Headings are saved in whole degrees, so one read back can differ from the one held by up to
  // half a degree.
  ini->SetInt(s, targetKey(prefix, "Heading").c_str(), roundHalfAway(m_Heading * kToDegrees));
  // Only a set date is written; without one, a date already in the file stays.
  if (m_ActiveDate.m_Year > 0) iniSetDate(ini, s, targetKey(prefix, "ActiveDate").c_str(), m_ActiveDate);
}

void TargetAreaClass::Write(MissionWorldClass& world, IniFileClass* ini, const char* s) const {
  char text[64];
  ini->SetString(s, "Name", m_Name);
  snprintf(text, sizeof text, "%.2f,%.2f", m_Position.x, m_Position.y);
  ini->SetString(s, "Position", text);
  ini->SetInt(s, "Location", m_Location + 1);
  // The side as read: the run's own side changes and flag bits are no part of the file.
  for (const char* word : {"FRIENDLY", "ENEMY", "NEUTRAL"}) {
    if (msnSideValue(word) == m_AlignmentRead) {
      ini->SetString(s, "Alignment", word);
      break;
    }
  }
  // Targets after a runway were turned by its heading when read: they are turned back.
  bool haveRunway = false;
  float runwayHeading = 0;
  char prefix[32];
  for (int n = 0; n < GetTargetCount(); ++n) {
    // Entries are numbered by their place in the list, n + 1, which matches the numbers they were
    // read from.
    const TargetClass* target = GetTarget(n);
    snprintf(prefix, sizeof prefix, "Target[%03d].", n + 1);
    // Only airfields had their targets turned on reading, so only theirs are turned back.
    if (m_Airfield && haveRunway) {
      // The turn is made on a copy: the live target keeps its place in the world.
      TargetClass turned = *target;
      turned.Rotate(-runwayHeading);
      turned.Write(ini, s, prefix);
    } else {
      target->Write(ini, s, prefix);
    }
    if (target->m_Type && (target->m_Type->m_TypeBit & TARGET_RUNWAYS)) {
      haveRunway = true;
      // The heading as held, already turned, just as Read took it. With a runway at 90, a hangar
      // held at 100 is written as 10.
      runwayHeading = target->m_Heading;
    }
  }
}

// Returns 1 once the file is written. On 0 the edit mark is left as it was, so a later call can
// try again.
int MissionWorldClass::SaveTargetAreas() {
  if (!m_TargetFilePath[0]) return 0;
  // The keys the writer does not produce (dates, nations, airfield files, chances, anything
  // else) stay as the file has them: the old file is edited and saved whole.
  IniFileClass ini(m_TargetFilePath, 1, 0, kTargetWriterSpare);
  // The copy is made before Save replaces the file. A failed copy is only reported, and the
  // writing goes on.
  if (fileExists(m_TargetFilePath, 1) && !msnBackUpFile(m_TargetFilePath))
    shellPrintf("...unable to back up %s before writing it!", m_TargetFilePath);
  char section[32];
  for (int n = 0; n < m_TargetAreas.GetCount(); ++n) {
    snprintf(section, sizeof section, "TargetArea%03d", n + 1);
    m_TargetAreas.GetAt(n)->Write(*this, &ini, section);
  }
  if (!ini.Save(nullptr)) {
    shellPrintf("...unable to write the target file %s; the edits are kept.", m_TargetFilePath);
    return 0;
  }
  m_Changed = 0;
  return 1;
}
