// Texture sets of the aircraft and ground-object types, the aircraft numbers painted with a
// set, and the squadrons of SquadronList.ini. Types are indexes of the modules' type lists.
#pragma once
#include <string>
#include <vector>

struct TextureSetInfo {
  std::string name, directory, nation, squadron;
};

struct SquadronEntry {
  int section = 0;  // the 1-based Squadron%03d number
  std::string name, displayName, nation;
};

// The type INI of a type folder: the folder's own file title with ".INI"; 1 when it exists.
int msnGetTypeIniPath(const char* typeFolder, char* path, int size);
// The TextureSet%03d sections of the type INI in the type folder (its own file title with
// ".INI"); 0 when the file does not exist.
int msnReadTextureSets(const char* typeFolder, std::vector<TextureSetInfo>& out);
// 0-based set whose Directory equals the text; -1 none or without the type INI.
int msnFindTextureSetByDirectory(int aircraftType, const char* directory);
int msnFindGroundTextureSet(int groundType, const char* directory);
// The first set of the nation's name; -1 none.
int msnFindTextureSetForNation(int aircraftType, int nationId);
// The set's nation (at the mission date) and squadron section; -1 each when not named.
int msnGetTextureSetNation(int aircraftType, int set, int* nationId, int* squadron);
// The numbers of the set's numbers.lst; 0 when there is no such file or the set's Directory is
// not one plain sub-folder.
int msnReadAircraftNumbers(int aircraftType, int set, std::vector<std::string>& out);

std::vector<SquadronEntry> msnReadSquadrons();
// 1-based section whose Name equals the text; -1 none.
int msnFindSquadronSection(const char* name);
// The nation's squadrons by the number in their names (none last), then by name.
std::vector<SquadronEntry> msnSquadronsOfNation(int nationId);
