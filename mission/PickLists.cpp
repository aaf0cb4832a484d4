// Pick lists: texts into a menu list item, ids beside them in a ListClass.
#include "PickLists.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "Borrowed.h"
#include "List.h"
#include "MissionControl.h"
#include "MissionGlobals.h"
#include "Shell.h"
#include "Text.h"
#include "TextureSets.h"
#include "common/DateClass.h"
#include "interfaces/aircraft.h"
#include "interfaces/groundunit.h"
#include "interfaces/menuitems.h"
#include "interfaces/obj.h"
#include "interfaces/txt.h"

namespace {

// The id sits in the pointer's own bits, widened through intptr_t to the size of a pointer, and
// idOf undoes it: 7 comes back as 7 and -1 as -1. Such a word is a number and must never be
// followed as an address.
void* idWord(int id) { return reinterpret_cast<void*>(static_cast<intptr_t>(id)); }
int idOf(const void* word) { return static_cast<int>(reinterpret_cast<intptr_t>(word)); }

// The OBJ loan lasts only for this call, so the caller gets a list it does not own and must not
// delete. The answer is null without OBJ, and also for a negative class id, because list is then
// left as it was set. The cast to the real list type is up to the caller, who has to pair it with
// the right class name.
void* typeList(const char* className) {
  Borrowed<OBJInterface> obj("OBJ");
  if (!obj) return nullptr;
  void* list = nullptr;
  int id = obj->objGetClassID(className);
  if (id >= 0) obj->objGetTypeList(id, &list);
  return list;
}

// Keeps the id with its text while the rows are sorted, so the two lists can be filled in step
// afterwards.
struct Item {
  std::string text;
  int id;
};

// Byte order; equal texts keep the order they came in.
void addSorted(ListFieldItemClass* list, ListClass* ids, std::vector<Item>& items, bool skipEqual) {
  // The sort has to be stable because skipEqual keeps the first of equal texts: with ids 3 and 7
  // under one name, pushed in that order, 3 is the one listed.
  std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.text < b.text; });
  const std::string* last = nullptr;
  for (const Item& item : items) {
    // Skipping comes before both appends. A text added without its id would shift every later row
    // against the ids.
    if (skipEqual && last && *last == item.text) continue;
    list->AddString(item.text.c_str());
    ids->Append(idWord(item.id));
    last = &item.text;
  }
}

// The id of the selected item, -1 when none is selected or it has no id.
int selectedId(ListFieldItemClass* list, ListClass* ids) {
  if (!list || !ids) return -1;
  const int n = list->GetSelection();
  // SeekIndex moves the id list's cursor to the row, and GetCurrent reads from there, so the test
  // must come before the read.
  if (n < 0 || !ids->SeekIndex(n)) return -1;
  return idOf(ids->GetCurrent());
}

// Both end dates count as in service. An end year of 0 or less means no end: a type starting in
// 1974 with end year 0 passes for every date from its start on.
bool inService(const AircraftTypeInfo* info, const DateClass& date) {
  const TypeMissionDataClass& m = info->mission;
  return m.serviceStart <= date && (m.serviceEnd.m_Year <= 0 || date <= m.serviceEnd);
}

}  // namespace

JetbodyTypeListClass* msnGetAircraftClass() { return static_cast<JetbodyTypeListClass*>(typeList("Jetbody")); }
LandunitTypeListClass* msnGetLandunitClass() { return static_cast<LandunitTypeListClass*>(typeList("Landunit")); }

// Adds only the text. A list with ids beside it needs its 0 appended by the caller right after, as
// msnListNations and msnListSquadrons do. When no text is found the key itself is shown, so the
// row is there in any case.
void msnAddNoneItem(ListFieldItemClass* list) {
  if (!list) return;
  const char* text = nullptr;
  if (g_Mission.txt) {
    text = g_Mission.txt->txtGetText("MenuText.str", "TXT_MENU_NONE_TEXT");
  } else if (Borrowed<TXTInterface> txt("TXT"); txt) {
    // A screen module has no mission globals of its own: the table is borrowed there.
    text = txt->txtGetText("MenuText.str", "TXT_MENU_NONE_TEXT");
  }
  list->AddString(text ? text : "TXT_MENU_NONE_TEXT");
}

// A result of 1 says that the type exists, not that it has sets: a folder without any still
// answers 1 and adds no row. The index is checked against GetCount before the type is fetched.
int msnListTextureSets(ListFieldItemClass* list, int type) {
  JetbodyTypeListClass* types = g_Mission.aircraftTypes;
  if (!list || !types || type < 0 || type >= types->GetCount()) return 0;
  AircraftTypeInfo* info = nullptr;
  if (!types->GetType(type, &info) || !info) return 0;
  std::vector<TextureSetInfo> sets;
  msnReadTextureSets(info->folderPath, sets);
  for (const TextureSetInfo& s : sets) list->AddString(s.name.c_str());
  return 1;
}

// There is no id list here, so the row is the only link to the number: row 0 is the none item and
// number n stands in row n + 1.
void msnListAircraftNumbers(ListFieldItemClass* list, int type, int set) {
  if (!list) return;
  msnAddNoneItem(list);
  std::vector<std::string> numbers;
  msnReadAircraftNumbers(type, set, numbers);
  for (const std::string& n : numbers) list->AddString(n.c_str());
}

// Here n does not count the none row, so what msnListAircraftNumbers shows in row 3 is n = 2. A
// negative n, as row 0 gives after that subtraction, leads to the none item.
void msnAddAircraftNumber(ListFieldItemClass* list, int type, int set, int n) {
  if (!list) return;
  std::vector<std::string> numbers;
  msnReadAircraftNumbers(type, set, numbers);
  if (n >= 0 && n < static_cast<int>(numbers.size()))
    list->AddString(numbers[static_cast<size_t>(n)].c_str());
  else
    msnAddNoneItem(list);
}

// The id is first turned into the one valid at the mission date, and that id, not the one passed
// in, goes beside the row. A later search in ids has to use the converted one.
void msnAddNationItem(ListFieldItemClass* list, ListClass* ids, int nationId) {
  MSNInterface* m = g_Mission.manager;
  if (!list || !ids || !m) return;
  const int id = m->msnGetNationIdAtMissionDate(nationId);
  const char* text = m->msnGetNationDisplayName(id);
  list->AddString(text ? text : "");
  ids->Append(idWord(id));
}

// Without a name the row is still added, with empty text, so that text and id stay in step.
void msnAddAircraftTypeItem(ListFieldItemClass* list, ListClass* ids, int type) {
  if (!list || !ids) return;
  const char* name = g_Mission.aircraftTypes ? g_Mission.aircraftTypes->GetFullName(type) : nullptr;
  list->AddString(name ? name : "");
  ids->Append(idWord(type));
}

// The answer can differ from the id asked for, so a caller should go on with the answer. With no
// ids the selection is left alone.
int msnSelectListItemOrFirst(ListFieldItemClass* list, ListClass* ids, int id) {
  if (!list || !ids || ids->GetCount() == 0) return -1;
  // FindValue leaves the cursor on the match, and GetIndex then gives the row to select.
  if (ids->FindValue(idWord(id))) {
    list->SetSelection(ids->GetIndex());
    return id;
  }
  list->SetSelection(0);
  return idOf(ids->GetFirstData());
}

// Without any item there is no first id to answer either.
int msnSelectListItem(ListFieldItemClass* list, ListClass* ids, int id) { return msnSelectListItemOrFirst(list, ids, id); }

// The name buffer is emptied first, so it never keeps an old name when nothing is selected or no
// source knows the nation. The id is answered even if no name could be fetched.
int msnGetSelectedNation(ListFieldItemClass* list, ListClass* ids, char* out, int size) {
  if (out && size > 0) out[0] = 0;
  const int id = selectedId(list, ids);
  if (id < 0 || !out || size <= 0) return id;
  if (g_Mission.nations) {
    g_Mission.nations->GetNationName(id, out, size);
  } else if (Borrowed<MSNInterface> msn("MSN"); msn) {
    // A screen module's own mission globals are empty: the mode's manager knows the nations.
    msn->msnGetNationName(id, out, size);
  }
  return id;
}

// Stricter than msnGetSelectedNation: an id for which no type name is found counts as no
// selection, and -1 comes back with the buffer empty.
int msnGetSelectedAircraftType(ListFieldItemClass* list, ListClass* ids, char* out, int size) {
  if (out && size > 0) out[0] = 0;
  const int id = selectedId(list, ids);
  const char* name = id >= 0 && g_Mission.aircraftTypes ? g_Mission.aircraftTypes->GetName(id) : nullptr;
  if (!name) return -1;
  if (out && size > 0) strCopy(out, name, size);
  return id;
}

void msnListNations(ListFieldItemClass* list, ListClass* ids, const DateClass& date, int playerFlyableOnly,
                    int withMercenaries) {
  if (!list || !ids) return;
  msnAddNoneItem(list);
  ids->Append(idWord(0));
  // In a screen module the mission globals are its own and empty: the nations are the current
  // mode's, through MSN.
  Borrowed<MSNInterface> msn("MSN");
  // The module's own manager comes first and the borrowed one only stands in for it. With neither,
  // the list keeps just the none item.
  MSNInterface* m = g_Mission.manager ? g_Mission.manager : msn.get();
  if (!m) return;
  std::vector<Item> items;
  // Nation ids start at 1, which leaves 0 free to mean the none item.
  for (int id = 1; id <= m->msnGetNationCount(); ++id) {
    if (!m->msnIsNationActive(id, &date)) continue;
    if (playerFlyableOnly && !m->msnIsNationPlayerFlyable(id)) continue;
    if (!withMercenaries && m->msnIsNationMercenary(id)) continue;
    const char* text = m->msnGetNationDisplayNameAt(id, &date);
    items.push_back({text ? text : "", id});
  }
  addSorted(list, ids, items, true);
}

void msnListAircraftTypes(ListFieldItemClass* list, ListClass* ids, int cockpitOnly, const DateClass& date,
                          int typeFlag) {
  // No none item is added here, so row 0 is a real type and the list can end up empty.
  JetbodyTypeListClass* types = g_Mission.aircraftTypes;
  if (!list || !ids || !types) return;
  std::vector<Item> items;
  for (int i = 0; i < types->GetCount(); ++i) {
    AircraftTypeInfo* info = nullptr;
    if (!types->GetType(i, &info) || !info) continue;
    if (cockpitOnly && !types->HasCockpit(i)) continue;
    if (typeFlag != -1 && !types->TestTypeFlag(i, typeFlag, 0)) continue;
    // A date with a year below 1 switches the service test off, and types of every period are
    // listed.
    if (date.m_Year >= 1 && !inService(info, date)) continue;
    const char* name = types->GetFullName(i);
    items.push_back({name ? name : "", i});
  }
  // Equal names are all kept, because each row stands for a different type index.
  addSorted(list, ids, items, false);
}

// The rows keep the order in which msnSquadronsOfNation hands them over; nothing is sorted here.
// The id beside each is the squadron's section number, with 0 for none.
void msnListSquadrons(ListFieldItemClass* list, ListClass* ids, int nationId) {
  if (!list || !ids) return;
  msnAddNoneItem(list);
  ids->Append(idWord(0));
  for (const SquadronEntry& s : msnSquadronsOfNation(nationId)) {
    list->AddString(s.displayName.c_str());
    ids->Append(idWord(s.section));
  }
}
