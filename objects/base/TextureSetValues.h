// The values a type file's "TextureSet%03d" section and its sub-folder's own TextureSet.ini
// hold in common, kept in step by the aircraft and ground type lists.
#pragma once
#include <initializer_list>

class IniFileClass;

// The texts of textKeys and the numbers Specular, Glossiness and Reflection of the source
// written to the destination where they differ; nonzero when anything was written. A number
// missing reads 0 where it comes from and -1 where it goes, so a value missing on both sides is
// still written once. Numbers are compared without changing how their keys save, so a value
// left as it was keeps its text ("0.7" stays "0.7").
int objCopyTextureSetValues(IniFileClass& src, const char* srcSection, IniFileClass& dst, const char* dstSection,
                            std::initializer_list<const char*> textKeys, int caseSensitive);
