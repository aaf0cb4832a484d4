// The values a type file's "TextureSet%03d" section and its sub-folder's own TextureSet.ini
// hold in common, kept in step by the aircraft and ground type lists.
#pragma once
#include <initializer_list>
#include <string>
#include <vector>

class IniFileClass;

// The texts of textKeys and the numbers Specular, Glossiness and Reflection of the source
// written to the destination where they differ; nonzero when anything was written. A number
// missing reads 0 where it comes from and -1 where it goes, so a value missing on both sides is
// still written once. Numbers are compared without changing how their keys save, so a value
// left as it was keeps its text ("0.7" stays "0.7").
int objCopyTextureSetValues(IniFileClass& src, const char* srcSection, IniFileClass& dst, const char* dstSection,
                            std::initializer_list<const char*> textKeys, int caseSensitive);

// How one kind of type folder keeps its sets in step; the kinds differ only in these.
struct TextureSetSyncRules {
  // Heads each message ("Jetbody:", "Landunit: <type>").
  const char* who;
  // Writes a set's values from one side to the other; nonzero when anything was written.
  int (*copyValues)(IniFileClass& src, const char* srcSection, IniFileClass& dst, const char* dstSection);
  // Whether set `index` (1-based, of `count`) whose sub-folder `dir` could not be entered is
  // removed, with the sorted sub-folders of the type folder at hand. Null: always.
  bool (*removesUnentered)(int index, int count, const std::vector<std::string>& folders, const char* dir);
};

// With the type folder (absolute, `folder`) current: updates both sides of each set, removes
// the sets the rules say are gone (renumbering the rest), adds the sub-folders that describe a
// set, and saves the type INI once when anything changed. Nonzero when it changed.
int objSyncTextureSets(IniFileClass& ini, const char* folder, const TextureSetSyncRules& rules);
