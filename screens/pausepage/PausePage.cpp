#include "PausePage.h"

#include "interfaces/menuitems.h"

bool PausePageClass::NamesDestination(int item) const {
  auto* destination = Item<ItemDestinationClass>(item, MENU_KIND_DESTINATION);
  const char* name = destination ? destination->GetDestinationMenu() : nullptr;
  return name && *name;
}

int PausePageClass::InputEvent(const DeviceEventClass* event) {
  if (!event || !Mnu()) return 0;
  int item = 0;
  if (event->type == 3) {
    if (event->code != 0 || (event->flags & 0xF) != 0) return event->type;
    item = Mnu()->mnuGetActivatedItem();
    if (item <= 0) return event->type;
  } else if (event->type == 1 && event->code == MENU_KEY_ESCAPE && (event->flags & 0xF)) {
    item = 6;
  } else {
    return event->type;
  }
  // A leave or close button that names a destination asks first: the main menu's Quit and its
  // Escape open the quit question over it, whose own 5 and 6 then leave and close.
  if ((item == 5 || item == 6) && NamesDestination(item))
    Post(2, item);
  else if (item == 5)
    Post(0, 2);
  else if (item == 6)
    Post(1, 0);
  else
    Post(3, item);
  return 1;
}
