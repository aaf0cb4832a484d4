// MMG: the mission manager. Holds the mission folders and the pilot list, and loads the one
// mission-mode module (which registers MSN) and the network layer (which registers NET).
#pragma once
#include "forward.h"

class MMGInterface {
 public:
  virtual void mmgSetMissionControlDirectory(const char* path) = 0;
  virtual void mmgSetMissionsDirectory(const char* path) = 0;
  virtual void mmgSetCampaignsDirectory(const char* path) = 0;
  virtual void mmgSetPilotDataDirectory(const char* path) = 0;
  // The network layer's module file ("Netlink.dll" by default).
  virtual void mmgSetNetworkLayerName(const char* moduleFile) = 0;
  virtual void mmgLoad(const char* startupFile) = 0;
  // The default mode is loaded once the pilot list is known.
  virtual void mmgSetPilotListFile(const char* path) = 0;
  virtual void mmgUnload() = 0;
  // NET is registered afterwards when the layer loaded.
  virtual void mmgLoadNetworkLayer() = 0;
  // Loads the mode at once; the mode loaded already is kept, and so is the old one while any
  // module still holds MSN.
  virtual void mmgSelectMissionMode(const char* modeName) = 0;
  // Zero-terminated, maybe empty.
  virtual void mmgGetMissionControlDirectory(char* buffer, int size) = 0;
  virtual void mmgGetMissionsDirectory(char* buffer, int size) = 0;
  virtual void mmgGetCampaignsDirectory(char* buffer, int size) = 0;
  virtual void mmgGetPilotDataDirectory(char* buffer, int size) = 0;
  // Lends the pilot list (created when missing); change it in place and give it back.
  virtual void mmgGetPilotList(IniFileClass** out) = 0;
  // Saves the changes and clears *list.
  virtual void mmgReleasePilotList(IniFileClass** list) = 0;
  // The name of the mode in force, as Opsdesk.ini spells it ("" when none): a screen that
  // selected a mode compares it to see whether the swap was refused.
  virtual void mmgGetMissionMode(char* buffer, int size) = 0;

 protected:
  ~MMGInterface() = default;
};
