/*
 * Reads a text of named lists into memory and answers lookups by list name and entry index. The
 * constructor loads the whole file and hands the bytes to Parse, which replaces what was held
 * before. The queries go through Find, which ignores case and takes the first list when a name
 * occurs twice.
 */
#include "ListFile.h"

#include <cstdio>
#include <vector>

#include "common/PathExtras.h"
#include "Shell.h"
#include "Text.h"
#include "interfaces/fmg.h"
#include "interfaces/rnd.h"
#include "interfaces/types.h"

ListFileClass::ListFileClass(const char* name) {
  if (strIsEmpty(name) || !g_Shell.fmg) return;
  char path[KESH_MAX_PATH];
  pathAddDefaultExtension(name, "LST", path, sizeof path);
  int size = g_Shell.fmg->fmgGetFileSize(path);
  int file = g_Shell.fmg->fmgOpenFile(path, 0);
  if (file < 0) return;
  std::vector<char> text(size > 0 ? static_cast<size_t>(size) : 0);
  int got = size > 0 ? g_Shell.fmg->fmgReadFile(file, text.data(), size) : 0;
  g_Shell.fmg->fmgCloseFile(file);
  // Only the bytes really read are parsed. The buffer has no terminating zero, which is why Parse
  // works with a length.
  Parse(text.data(), got > 0 ? static_cast<size_t>(got) : 0);
}

void ListFileClass::Parse(const char* text, size_t size) {
  m_Lists.clear();
  // Until the first heading there is no current list, and lines found there are dropped.
  NamedList* current = nullptr;
  size_t at = 0;
  while (at < size) {
    size_t end = at;
    while (end < size && text[end] != '\r' && text[end] != '\n') ++end;
    std::string line(text + at, end - at);
    at = end;
    while (at < size && (text[at] == '\r' || text[at] == '\n')) ++at;
    if (line.empty()) continue;
    if (line[0] == '[') {
      std::string name = line.substr(1);
      if (!name.empty() && name.back() == ']') name.pop_back();
      m_Lists.push_back({name, {}});
      // Taken again after each push_back, because growing the vector can move the lists and leave
      // an older pointer dangling.
      current = &m_Lists.back();
    } else if (line[0] != ';' && current) {
      current->entries.push_back(line);
    }
  }
}

const ListFileClass::NamedList* ListFileClass::Find(const char* name) const {
  if (!name) return nullptr;
  for (const NamedList& l : m_Lists)
    if (strEqual(l.name.c_str(), name, 0)) return &l;
  return nullptr;
}

// The pattern must contain an integer conversion, as the loop ends only when a numbered name is
// missing. Lists 001, 002 and 004 count as 2.
int ListFileClass::CountSets(const char* pattern) const {
  char name[64];
  int n = 0;
  for (;;) {
    snprintf(name, sizeof name, pattern, n + 1);
    if (!Find(name)) return n;
    ++n;
  }
}

int ListFileClass::GetEntryCount(const char* list) const {
  const NamedList* l = Find(list);
  return l ? static_cast<int>(l->entries.size()) : 0;
}

const char* ListFileClass::Entry(const char* list, int n) const {
  const NamedList* l = Find(list);
  if (!l || n < 0 || n >= static_cast<int>(l->entries.size())) return nullptr;
  // Points into m_Lists, so it is valid until the next Parse or the end of this object.
  return l->entries[static_cast<size_t>(n)].c_str();
}

void ListFileClass::GetEntry(int n, const char* list, char* out, int size) const {
  const char* e = Entry(list, n);
  if (e && out && size > 0) strCopy(out, e, size);
}

int ListFileClass::GetRandomEntry(const char* list, char* out, int size) const {
  int count = GetEntryCount(list);
  if (count <= 0) return -1;
  int n = g_Shell.rnd ? static_cast<int>(g_Shell.rnd->rndGetFloat(static_cast<float>(count))) : 0;
  // A draw that lands on the count itself is brought back to the last entry: 5 of 5 becomes index
  // 4. Without a random interface the first entry is taken.
  if (n < 0 || n >= count) n = count - 1;
  GetEntry(n, list, out, size);
  return n;
}

int ListFileClass::FindEntry(const char* list, const char* name) const {
  const NamedList* l = Find(list);
  if (!l || !name) return -1;
  for (size_t i = 0; i < l->entries.size(); ++i)
    if (strEqual(l->entries[i].c_str(), name, 0)) return static_cast<int>(i);
  return -1;
}
