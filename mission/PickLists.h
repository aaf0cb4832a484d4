// The pick lists of the loadout and mission screens: a menu list item with a ListClass of ids
// beside it in the same order (ids are kept as the list's data words). The type lists are the
// object manager's; the nations come through the mission manager's MSN entries alone.
#pragma once

class DateClass;
class JetbodyTypeListClass;
class LandunitTypeListClass;
class ListClass;
class ListFieldItemClass;

// The type lists of the aircraft and ground-object classes, OBJ fetched and released around
// the call; null without OBJ or the class.
JetbodyTypeListClass* msnGetAircraftClass();
LandunitTypeListClass* msnGetLandunitClass();

// "None" from the menu text table.
void msnAddNoneItem(ListFieldItemClass* list);
// The Name of every texture set of the aircraft type; 0 when the type is not in the list.
int msnListTextureSets(ListFieldItemClass* list, int type);
// The none item, then every number of the set's numbers.lst.
void msnListAircraftNumbers(ListFieldItemClass* list, int type, int set);
// Number n (0-based) of the set, or the none item when there is no such number.
void msnAddAircraftNumber(ListFieldItemClass* list, int type, int set, int n);

void msnAddNationItem(ListFieldItemClass* list, ListClass* ids, int nationId);
void msnAddAircraftTypeItem(ListFieldItemClass* list, ListClass* ids, int type);
// Selects the item whose id equals id (searched from the ids' cursor on, then from the start)
// and answers id; when absent item 0 and its id. -1 for an empty id list.
int msnSelectListItem(ListFieldItemClass* list, ListClass* ids, int id);
int msnSelectListItemOrFirst(ListFieldItemClass* list, ListClass* ids, int id);
// The selected item's id, -1 when nothing valid is selected; out (may be null) gets the
// nation's Name or the type's name.
int msnGetSelectedNation(ListFieldItemClass* list, ListClass* ids, char* out, int size);
int msnGetSelectedAircraftType(ListFieldItemClass* list, ListClass* ids, char* out, int size);

// The none item (id 0), then by display name at the date (byte order; a name listed already
// is left out) the nations active at the date, player-flyable when asked, mercenaries only
// when wanted.
void msnListNations(ListFieldItemClass* list, ListClass* ids, const DateClass& date, int playerFlyableOnly,
                    int withMercenaries);
// Aircraft types by full name: with a cockpit when asked, carrying the role bit (unless -1),
// in service at the date (when its year is at least 1).
void msnListAircraftTypes(ListFieldItemClass* list, ListClass* ids, int cockpitOnly, const DateClass& date,
                          int typeFlag);
// The none item (id 0), then the nation's squadrons of SquadronList.ini by the number in
// their names: their DisplayName and section number.
void msnListSquadrons(ListFieldItemClass* list, ListClass* ids, int nationId);
