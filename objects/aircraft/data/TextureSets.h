// The texture sets of an aircraft folder, kept in step between the aircraft INI's
// "TextureSet%03d" sections and each sub-folder's TextureSet.ini.
#pragma once

class IniFileClass;

// With the aircraft folder (absolute, folder) current: updates both sides, removes the sets
// whose folder is gone (renumbering the rest), adds the new folders that describe a set, and
// saves the aircraft INI once when anything changed. Nonzero when it changed.
int acftSyncTextureSets(IniFileClass& aircraftIni, const char* folder);
// "Name", "Nation", "Squadron" and the three surface values, written where they differ; nonzero
// when anything was written.
int acftCopyTextureSetValues(IniFileClass& src, const char* srcSection, IniFileClass& dst, const char* dstSection);
