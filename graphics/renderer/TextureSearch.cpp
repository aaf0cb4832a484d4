#include "TextureSearch.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Dir.h"
#include "Path.h"
#include "Shell.h"
#include "Text.h"

namespace {

constexpr int kPathSize = 260;

// The split is at a space; tabs only count as white space to trim.
bool isBlank(char c) { return c == ' '; }

// Trimmed and cut to the record's field.
void copyField(char* field, const char* begin, const char* end) {
  char text[kPathSize];
  size_t length = std::min(size_t(end - begin), sizeof text - 1);
  memcpy(text, begin, length);
  text[length] = 0;
  strCopy(field, strTrim(text), TextureSearchClass::kNameSize);
}

void withDefaultExtension(const char* name, char* out) {
  strCopy(out, name, kPathSize);
  if (!strchr(name, '.')) pathAppendExtension(kPathSize, out, "TGA");
}

}  // namespace

TextureSearchClass::TextureSearchClass() { m_Folders.emplace_back(".\\"); }

void TextureSearchClass::AddFolder(const char* folder) {
  if (!folder) {
    m_Folders.assign(1, ".\\");
    return;
  }
  for (const std::string& f : m_Folders)
    if (strEqual(f.c_str(), folder, 0)) return;
  m_Folders.emplace_back(folder);
}

// ---- name map -----------------------------------------------------------------------------

void TextureSearchClass::InsertMapNode(const MapNode& node) {
  m_Map.push_back(node);
  int added = int(m_Map.size()) - 1;
  m_Map[size_t(added)].lesser = m_Map[size_t(added)].greater = -1;
  if (added == 0) return;
  int at = 0;
  for (;;) {
    MapNode& n = m_Map[size_t(at)];
    // Ordered with the comparison the lookup uses: a byte order here would hide
    // names that differ from a node's only in case on the wrong side.
    int& next = strCompareNoCase(node.mapped, n.mapped) < 0 ? n.lesser : n.greater;
    if (next < 0) {
      next = added;
      return;
    }
    at = next;
  }
}

const char* TextureSearchClass::MapName(const char* name) const {
  if (m_Map.empty() || strIsEmpty(name)) return nullptr;
  int at = 0;
  while (at >= 0) {
    const MapNode& n = m_Map[size_t(at)];
    int c = strCompareNoCase(name, n.mapped);
    if (c == 0) return n.replacement;
    at = c < 0 ? n.lesser : n.greater;
  }
  return nullptr;
}

int TextureSearchClass::LoadNameMap(const char* file) {
  m_Map.clear();
  m_Map.shrink_to_fit();
  int size = fileGetSize(file);
  if (size < 1) return size;
  if (!g_Shell.fmg) return 0;
  int id = g_Shell.fmg->fmgOpenFile(file, 0);
  if (id == -1) return 0;
  std::vector<char> text(size_t(size) + 1, 0);
  int got = g_Shell.fmg->fmgReadFile(id, text.data(), size);
  g_Shell.fmg->fmgCloseFile(id);
  text[size_t(std::max(got, 0))] = 0;

  // Each new pair goes in front of the earlier ones.
  std::vector<MapNode> pairs;
  for (const char* p = text.data(); *p;) {
    const char* end = p;
    while (*end && *end != '\r' && *end != '\n') ++end;
    if (end == p) break;  // an empty line ends the map
    const char* blank = p;
    while (blank < end && !isBlank(*blank)) ++blank;
    if (blank < end) {
      MapNode node = {};
      copyField(node.mapped, p, blank);
      copyField(node.replacement, blank + 1, end);
      if (node.mapped[0] && node.replacement[0]) pairs.insert(pairs.begin(), node);
    }
    p = end;
    if (*p == '\r') ++p;
    if (*p == '\n') ++p;
  }

  // A balanced order: every step-th pair for halving steps, then the rest.
  size_t n = pairs.size();
  std::vector<bool> inserted(n, false);
  for (size_t step = n / 2; step > 1; step /= 2)
    for (size_t i = step; i < n; i += step)
      if (!inserted[i]) InsertMapNode(pairs[i]), inserted[i] = true;
  for (size_t i = 0; i < n; ++i)
    if (!inserted[i]) InsertMapNode(pairs[i]);
  return size;
}

// ---- finding ------------------------------------------------------------------------------

bool TextureSearchClass::Find(std::list<SearchRecord>& list, const char* prefix, int number) {
  for (auto it = list.begin(); it != list.end(); ++it)
    if (it->number == number && strEqual(it->prefix, prefix, 0)) {
      list.splice(list.begin(), list, it);
      return true;
    }
  return false;
}

void TextureSearchClass::Record(std::list<SearchRecord>& list, const char* prefix, int number, const char* resolved,
                                int texture) {
  // A full list recycles its least recently used record.
  if (int(list.size()) >= kListLimit)
    list.splice(list.begin(), list, std::prev(list.end()));
  else
    list.emplace_front();
  SearchRecord& r = list.front();
  strCopy(r.prefix, prefix, kNameSize);
  strCopy(r.resolved, resolved, kNameSize);
  r.number = number;
  r.texture = texture;
}

// In the folders on disk first, then through the file manager with its catalogs.
bool TextureSearchClass::Exists(const char* name, std::string* found) const {
  char path[kPathSize];
  for (const std::string& folder : m_Folders) {
    strCopy(path, folder.c_str(), sizeof path);
    pathAppend(sizeof path, path, name);
    if (fileExists(path, 1)) {
      *found = path;
      return true;
    }
  }
  if (fileExists(name, 0)) {
    *found = name;
    return true;
  }
  return false;
}

int TextureSearchClass::FindNumbered(const char* fullPrefix, int number, char* resolved) {
  if (number == -1 || strIsEmpty(fullPrefix)) return -1;
  // Cut as the records keep it, so that a long prefix is still found again.
  char prefix[kNameSize];
  strCopy(prefix, fullPrefix, sizeof prefix);
  if (Find(m_Found, prefix, number)) {
    if (resolved) strCopy(resolved, m_Found.front().resolved, kNameSize);
    return m_Found.front().texture;
  }
  if (Find(m_Missed, prefix, number)) return -1;

  std::string found;
  char numbered[kPathSize] = {}, plain[kPathSize];
  bool hit = false;
  const char* chosen = nullptr;
  if (number >= 0) {
    snprintf(numbered, sizeof numbered, "%s%03d", fullPrefix, number);
    char file[kPathSize];
    withDefaultExtension(numbered, file);
    const char* mapped = MapName(file);
    hit = Exists(mapped ? mapped : file, &found);
    chosen = numbered;
  }
  if (!hit) {
    char file[kPathSize];
    withDefaultExtension(fullPrefix, file);
    hit = Exists(file, &found);
    strCopy(plain, fullPrefix, sizeof plain);
    chosen = plain;
  }
  int texture = hit && m_Loader ? m_Loader(found.c_str()) : -1;
  if (texture == -1) {
    Record(m_Missed, prefix, number, "", -1);
    return -1;
  }
  char name[kPathSize];
  pathStripExtension(chosen, name, sizeof name);
  Record(m_Found, prefix, number, name, texture);
  if (resolved) strCopy(resolved, m_Found.front().resolved, kNameSize);
  return texture;
}
