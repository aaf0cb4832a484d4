#include "IniFile.h"
#include "NumberText.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Path.h"
#include "Shell.h"
#include "Text.h"
#include "os/Os.h"

namespace {

// An include chain deeper than this is a loop through names we did not
// recognise as the same file, or a broken data set.
constexpr int kMaxIncludeDepth = 32;

// In place, without moving the text: the start moves forward, the end gets zeros.
char* trimInPlace(char* text) {
  while (*text && strIsSpace(*text)) ++text;
  size_t length = std::strlen(text);
  while (length && strIsSpace(text[length - 1])) text[--length] = 0;
  return text;
}

int holdsLineBreak(const char* text) { return text && std::strpbrk(text, "\r\n") != nullptr; }

// atol as on the platform the files come from: long is 32 bits there, so a
// value out of range saturates instead of wrapping.
int textToInt(const char* text) {
  if (!text) return 0;
  long value = strToLong(text);
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

float doubleToFloat(double value) {
  if (value > FLT_MAX) return HUGE_VALF;
  if (value < -FLT_MAX) return -HUGE_VALF;
  return static_cast<float>(value);
}

float textToFloat(const char* text) { return text ? doubleToFloat(strToDouble(text)) : 0.0f; }

// Truncation toward zero; out-of-range values and NaN must not reach the cast.
int floatToInt(float value) {
  if (std::isnan(value)) return 0;
  if (value >= 2147483648.0f) return INT_MAX;
  if (value <= -2147483648.0f) return INT_MIN;
  return static_cast<int>(value);
}

unsigned textToUnsigned(const char* text) {
  if (!text) return 0;
  unsigned long value = std::strtoul(text, nullptr, 0);
  const char* p = text;
  while (strIsSpace(*p)) ++p;
  // A 32-bit strtoul saturates; a negative text wraps there as here.
  if (*p != '-' && value > UINT32_MAX) return UINT32_MAX;
  return static_cast<unsigned>(value);
}

// The length of text up to a line break: a record made outside the setters
// must not add lines to the file either.
size_t lineLength(const char* text) { return text ? std::strcspn(text, "\r\n") : 0; }

void copyOut(char* buffer, int size, const char* text, int caseMode) {
  strCopy(buffer, text ? text : "", size);
  if (caseMode == 1) strUpper(buffer);
  if (caseMode == 2) strLower(buffer);
}

// The name under which an included file counts as already read.
void includeIdentity(const char* name, char* out, int size) {
  char normal[IniFileClass::kPathSize];
  strCopy(normal, name, sizeof normal);
  for (char* p = normal; *p; ++p)
    if (*p == '/') *p = '\\';
  pathCombine("", normal, out, size);
  strUpper(out);
}

// The case folding of strCompareNoCase (ASCII and the Latin-1 letters), for hashing.
struct FoldTable {
  unsigned char lower[256];
  constexpr FoldTable() : lower() {
    for (int c = 0; c < 256; ++c) {
      bool upper = (c >= 'A' && c <= 'Z') || (c >= 192 && c <= 214) || (c >= 216 && c <= 221);
      lower[c] = static_cast<unsigned char>(upper ? c + 32 : c);
    }
  }
};
constexpr FoldTable kFold;

uint32_t foldHash(const char* name) {
  uint32_t hash = 2166136261u;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p; ++p)
    hash = (hash ^ kFold.lower[*p]) * 16777619u;
  return hash;
}

// What IniKeyClass::m_NumbersKnown holds: which of a text's numbers have been read from it.
constexpr uint8_t kNoneKnown = 0, kBothKnown = 1, kFloatKnown = 2;

// White space inside a line: CR and LF end lines.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }

}  // namespace

// The names seen while a file is read, so that finding duplicates does not
// walk a list for every line of a large file: the sections' names, or the
// keys of the section being read (cleared at each new section). Each name is
// hashed once.
class IniNameIndex {
 public:
  // 1 when the name is new (and is now in the index); 0 for a duplicate.
  int Insert(const char* name) {
    if ((m_Count + 1) * 2 > m_Slots.size()) Grow();
    uint32_t hash = foldHash(name);
    size_t mask = m_Slots.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
      Slot& slot = m_Slots[i];
      if (slot.stamp != m_Stamp) {
        slot = {name, hash, m_Stamp};
        ++m_Count;
        return 1;
      }
      if (slot.hash == hash && strCompareNoCase(slot.name, name) == 0) return 0;
    }
  }
  // Forgets every name at once: the slots of another stamp are free.
  void Clear() {
    m_Count = 0;
    if (++m_Stamp == 0) {
      m_Slots.assign(m_Slots.size(), Slot{});
      m_Stamp = 1;
    }
  }

 private:
  struct Slot {
    const char* name;
    uint32_t hash;
    uint32_t stamp;  // the index's stamp when taken
  };

  void Grow() {
    std::vector<Slot> old;
    old.swap(m_Slots);
    m_Slots.assign(old.empty() ? 64 : old.size() * 2, Slot{});
    size_t mask = m_Slots.size() - 1;
    for (const Slot& slot : old) {
      if (slot.stamp != m_Stamp) continue;
      size_t i = slot.hash & mask;
      while (m_Slots[i].stamp == m_Stamp) i = (i + 1) & mask;
      m_Slots[i] = slot;
    }
  }

  std::vector<Slot> m_Slots;
  size_t m_Count = 0;
  uint32_t m_Stamp = 1;
};

namespace {

// Every name of a list of records that begin with their name.
void indexNames(ListClass& list, IniNameIndex& index) {
  if (!list.First()) return;
  do {
    index.Insert(*static_cast<char**>(list.GetCurrent()));
  } while (list.Next());
}

}  // namespace

// ---- IniWriterClass ---------------------------------------------------------------

IniWriterClass::~IniWriterClass() { shellFree(m_Data); }

int IniWriterClass::Append(const char* text, size_t length) {
  if (!m_Good) return 0;
  if (m_Size + length > m_Capacity) {
    size_t capacity = m_Capacity ? m_Capacity * 2 : 4096;
    while (capacity < m_Size + length) capacity *= 2;
    char* data = static_cast<char*>(shellAlloc(capacity));
    if (!data) {
      m_Good = 0;
      return 0;
    }
    if (m_Size) std::memcpy(data, m_Data, m_Size);
    shellFree(m_Data);
    m_Data = data;
    m_Capacity = capacity;
  }
  if (length) std::memcpy(m_Data + m_Size, text, length);
  m_Size += length;
  return 1;
}

int IniWriterClass::Append(const char* text) { return Append(text, text ? std::strlen(text) : 0); }

// ---- IniKeyClass --------------------------------------------------------------------

IniKeyClass::IniKeyClass(char* name, int value) : m_Name(name), m_Text(nullptr) { SetInt(value); }

IniKeyClass::IniKeyClass(char* name, float value) : m_Name(name), m_Text(nullptr) { SetFloat(value); }

IniKeyClass::IniKeyClass(char* name, char* text) : m_Name(name) { SetText(text); }

void IniKeyClass::Drop(IniKeyClass* key) {
  if (key && !key->m_Pooled) delete key;
}

void IniKeyClass::SetInt(int value) {
  m_Type = INI_KEY_INT;
  m_IntValue = value;
  m_FloatValue = static_cast<float>(value);
  m_TextIsStale = 1;
  m_NumbersKnown = kBothKnown;
}

void IniKeyClass::SetFloat(float value) {
  m_Type = INI_KEY_FLOAT;
  m_FloatValue = value;
  m_IntValue = floatToInt(value);
  m_TextIsStale = 1;
  m_NumbersKnown = kBothKnown;
}

void IniKeyClass::SetText(char* text) {
  m_Type = INI_KEY_TEXT;
  m_Text = (text && *text) ? text : nullptr;
  m_TextIsStale = 0;
  m_NumbersKnown = kNoneKnown;
}

void IniKeyClass::SetNumbers(int intValue, float floatValue) {
  m_IntValue = intValue;
  m_FloatValue = floatValue;
  m_NumbersKnown = kBothKnown;
}

// Each number is read from the text the first time it is asked for: a key read as a float
// (a heading, an offset) need not be read as an int too.
void IniKeyClass::ConvertText() {
  if (m_NumbersKnown != kFloatKnown) m_FloatValue = textToFloat(m_Text);
  m_IntValue = textToInt(m_Text);
  m_NumbersKnown = kBothKnown;
}

int IniKeyClass::GetIntValue() {
  if (m_NumbersKnown != kBothKnown) ConvertText();
  return m_IntValue;
}

float IniKeyClass::GetFloatValue() {
  if (m_NumbersKnown == kNoneKnown) {
    m_FloatValue = textToFloat(m_Text);
    m_NumbersKnown = kFloatKnown;
  }
  return m_FloatValue;
}

char* IniKeyClass::FormatValue(char* buffer, int size) {
  if (!buffer || size <= 0) return buffer;
  if (m_Type == INI_KEY_INT)
    snprintf(buffer, static_cast<size_t>(size), "%d", GetIntValue());
  else if (m_Type == INI_KEY_FLOAT)
    snprintf(buffer, static_cast<size_t>(size), "%f", static_cast<double>(GetFloatValue()));
  else if (m_TextIsStale)
    // A number set last and then read as text: the number is the value.
    snprintf(buffer, static_cast<size_t>(size), "%d", m_IntValue);
  else
    strCopy(buffer, m_Text ? m_Text : "", size);
  return buffer;
}

char* IniKeyClass::GetText(char* buffer, int size) {
  if (m_TextIsStale) {
    // The text no longer holds the value: answer the value as the key's type
    // writes it, and keep that type so that Save writes the same.
    return FormatValue(buffer, size);
  }
  m_Type = INI_KEY_TEXT;
  return strCopy(buffer, m_Text ? m_Text : "", size);
}

int IniKeyClass::Write(IniWriterClass& stream) {
  char number[64];
  const char* value = nullptr;
  if (m_Type == INI_KEY_TEXT && !m_TextIsStale)
    value = m_Text;
  else
    value = FormatValue(number, sizeof number);
  stream.Append(m_Name, lineLength(m_Name));
  stream.Append("=", 1);
  stream.Append(value, lineLength(value));
  return stream.Append("\r\n", 2);
}

// ---- IniSectionClass ----------------------------------------------------------------

IniSectionClass::IniSectionClass(char* name, RecordPool* pool) : m_Name(name), m_Pool(pool), m_Keys(pool) {}

IniSectionClass::~IniSectionClass() {
  if (m_Keys.First()) {
    do {
      IniKeyClass::Drop(static_cast<IniKeyClass*>(m_Keys.GetCurrent()));
    } while (m_Keys.Next());
  }
  m_Keys.RemoveAll();
}

int IniSectionClass::AddKey(IniKeyClass* key) {
  if (!key || HasKey(key->m_Name)) return 0;
  return m_Keys.Append(key);
}

IniKeyClass* IniSectionClass::FindKey(const char* name) {
  if (!name || !m_Keys.FindName(name)) return nullptr;
  return static_cast<IniKeyClass*>(m_Keys.GetCurrent());
}

int IniSectionClass::HasKey(const char* name) { return FindKey(name) != nullptr; }

void IniSectionClass::DeleteKey(const char* name) {
  IniKeyClass* key = FindKey(name);
  if (!key) return;
  m_Keys.RemoveCurrent();
  IniKeyClass::Drop(key);
}

int IniSectionClass::GetKeyCount() const { return m_Keys.GetCount(); }

int IniSectionClass::FirstKey() { return m_Keys.First() ? 0 : -1; }

void IniSectionClass::NextKey() { m_Keys.Next(); }

void IniSectionClass::GetKeyName(char* buffer, int size) {
  IniKeyClass* key = static_cast<IniKeyClass*>(m_Keys.GetCurrent());
  strCopy(buffer, key ? key->m_Name : "", size);
}

int IniSectionClass::CountKeys(const char* pattern) {
  if (!pattern) return 0;
  int n = 0;
  char name[IniFileClass::kPathSize];
  for (;;) {
    snprintf(name, sizeof name, pattern, n + 1);
    if (!HasKey(name)) return n;
    ++n;
  }
}

int IniSectionClass::Write(IniWriterClass& stream) {
  stream.Append("[", 1);
  stream.Append(m_Name, lineLength(m_Name));
  stream.Append("]\r\n", 3);
  if (m_Keys.First()) {
    do {
      static_cast<IniKeyClass*>(m_Keys.GetCurrent())->Write(stream);
    } while (m_Keys.Next());
  }
  return stream.Append("\r\n", 2);
}

char* IniSectionClass::ParseKeys(char* lines, char* end, const char* fileName) {
  IniNameIndex names;
  indexNames(m_Keys, names);
  char* p = lines;
  while (p < end) {
    char* next = p + strnlen(p, static_cast<size_t>(end - p)) + 1;
    char* line = trimInPlace(p);
    if (*line == '[' || *line == '#') return p;
    char* equals = (*line && *line != ';') ? std::strchr(line, '=') : nullptr;
    if (equals) {
      *equals = 0;
      TakeKey(trimInPlace(line), trimInPlace(equals + 1), names, fileName);
    }
    p = next;
  }
  return end;
}

void IniSectionClass::TakeKey(char* name, char* value, IniNameIndex& names, const char* fileName) {
  if (!names.Insert(name)) {
    shellPrintf("Deleting duplicate key %s from %s...", name, fileName);
    return;
  }
  IniKeyClass* key = IniKeyClass::Make(m_Pool, name, value);
  if (!m_Keys.Append(key)) {
    shellPrintf("Unable to append key %s to the list, file %s!", name, fileName);
    IniKeyClass::Drop(key);
  }
}

// ---- IniFileClass: construction and files ---------------------------------------------

IniFileClass::IniFileClass(const char* path, int autoCreate, int doNotLoad, int extraBytes) {
  pathCombineWithExt("", path, "INI", m_Path, sizeof m_Path);
  std::memcpy(m_SharedTexts, "\0TRUE\0FALSE", 12);
  m_EmptyText = m_SharedTexts;
  m_TrueText = m_SharedTexts + 1;
  m_FalseText = m_SharedTexts + 6;

  long long fileSize = g_Shell.fmg && m_Path[0] ? g_Shell.fmg->fmgGetFileSize(m_Path) : 0;
  long long capacity = (extraBytes > 0 ? extraBytes : 0) + (fileSize > 0 ? fileSize : 0) + 1;
  if (capacity > INT_MAX / 2) {
    shellPrintf("Ini file %s is too large, cut to %d bytes!", m_Path, INT_MAX / 2);
    capacity = INT_MAX / 2;
  }
  if (!m_Buffer.Allocate(static_cast<int>(capacity)))
    shellPrintf("Unable to allocate memory for ini file %s!", m_Path);

  m_IsNew = 1;
  if (!doNotLoad && Load(m_Path)) m_IsNew = 0;
  m_AutoCreate = autoCreate;
}

IniFileClass::~IniFileClass() {
  DropSections();
  m_Buffer.Free();
}

IniSectionClass* IniFileClass::MakeSection(char* name) {
  void* at = m_Pool.Take(sizeof(IniSectionClass));
  return at ? new (at) IniSectionClass(name, &m_Pool) : nullptr;
}

// Sections live in the pool: each goes through its destructor (which deletes
// the keys made on the heap), the memory goes with the pool.
void IniFileClass::DropSections() {
  if (m_Sections.First()) {
    do {
      static_cast<IniSectionClass*>(m_Sections.GetCurrent())->~IniSectionClass();
    } while (m_Sections.Next());
  }
  m_Sections.RemoveAll();
  m_Pool.Reset();
}

int IniFileClass::Load(const char* path) {
  ListClass seen;
  IniNameIndex sections;
  IniNameIndex keys;
  indexNames(m_Sections, sections);
  int result = LoadFile(path, 0, seen, sections, keys);
  if (seen.First()) {
    do {
      delete[] static_cast<char*>(seen.GetCurrent());
    } while (seen.Next());
  }
  seen.RemoveAll();
  return result;
}

int IniFileClass::LoadFile(const char* path, int depth, ListClass& seen, IniNameIndex& sections,
                           IniNameIndex& keys) {
  if (strIsEmpty(path) || !g_Shell.fmg) return 0;
  char identity[kPathSize];
  includeIdentity(path, identity, sizeof identity);
  if (seen.FindText(identity)) {
    shellPrintf("File %s is included more than once, read once!", path);
    return 0;
  }
  char* record = new char[kPathSize];
  strCopy(record, identity, kPathSize);
  seen.Append(record);

  int id = g_Shell.fmg->fmgOpenFile(path, 0);
  if (id < 0) return 0;
  // One zero must stay after the bytes read.
  int room = m_Buffer.GetFree() - 1;
  char* start = m_Buffer.GetEnd();
  int count = room > 0 ? g_Shell.fmg->fmgReadFile(id, start, room) : 0;
  if (count <= 0) {
    if (room <= 0) shellPrintf("No room left in the text buffer to read %s!", path);
    g_Shell.fmg->fmgCloseFile(id);
    return 0;
  }
  if (count > room) count = room;
  start[count] = 0;
  m_Buffer.AdvanceEnd(count + 1);

  ListClass includes;
  ParseText(start, start + count, path, includes, sections, keys);
  g_Shell.fmg->fmgCloseFile(id);

  if (includes.First()) {
    do {
      const char* name = static_cast<const char*>(includes.GetCurrent());
      if (depth + 1 > kMaxIncludeDepth)
        shellPrintf("Include of %s from %s nested too deeply, skipped!", name, path);
      else
        LoadFile(name, depth + 1, seen, sections, keys);
    } while (includes.Next());
  }
  includes.RemoveAll();
  return 1;
}

// One pass over the text read: every CR and LF becomes a zero, so the text
// is a run of zero-terminated lines; each line is trimmed in place and taken
// as a section line, a directive, or a key line of the current section.
void IniFileClass::ParseText(char* text, char* stop, const char* fileName, ListClass& includes,
                             IniNameIndex& sections, IniNameIndex& keys) {
  IniSectionClass* current = nullptr;
  char* p = text;
  while (p < stop) {
    while (isBlank(*p)) ++p;
    char* line = p;
    char* equals = nullptr;
    char* trimmedEnd = p;  // past the last character that is not blank
    for (char c; (c = *p) != 0 && c != '\r' && c != '\n'; ++p) {
      if (c == '=' && !equals) equals = p;
      if (!isBlank(c)) trimmedEnd = p + 1;
    }
    char* next = p + 1;
    *p = 0;
    *trimmedEnd = 0;
    if (*line == '[') {
      // A "#" line or a duplicate section leaves the lines that follow outside any section.
      current = nullptr;
      char* name = line + 1;
      if (trimmedEnd > name && trimmedEnd[-1] == ']') trimmedEnd[-1] = 0;
      if (!sections.Insert(name)) {
        shellPrintf("Deleting duplicate section %s from %s...", name, fileName);
      } else if (!(current = MakeSection(name)) || !m_Sections.Append(current)) {
        shellPrintf("Unable to append section %s to the list, file %s!", name, fileName);
        if (current) current->~IniSectionClass();
        current = nullptr;
      }
      keys.Clear();
    } else if (*line == '#') {
      current = nullptr;
      ParseDirective(line + 1, includes);
    } else if (current && equals && *line != ';') {
      char* nameEnd = equals;
      while (nameEnd > line && isBlank(nameEnd[-1])) --nameEnd;
      *nameEnd = 0;
      char* value = equals + 1;
      while (isBlank(*value)) ++value;
      current->TakeKey(line, value, keys, fileName);
    }
    p = next;
  }
}

// The text after "#": a directive word, a blank and an argument (a line without
// a blank is no directive). An include names a file, in double quotes or up to
// the next blank; it is queued.
void IniFileClass::ParseDirective(char* word, ListClass& includes) {
  char* blank = word;
  while (*blank && *blank != ' ' && *blank != '\t') ++blank;
  if (!*blank) return;
  *blank = 0;
  char* argument = blank + 1;
  while (*argument == ' ' || *argument == '\t') ++argument;
  if (!strEqual(word, "include", 0)) return;
  char* name = argument;
  char* stop = nullptr;
  if (*name == '"') {
    ++name;
    stop = std::strchr(name, '"');
  } else {
    stop = name;
    while (*stop && *stop != ' ' && *stop != '\t') ++stop;
  }
  if (stop) *stop = 0;
  if (*name) includes.Append(name);
}

int IniFileClass::Reload() {
  Clear();
  return Load(m_Path);
}

void IniFileClass::Clear() {
  DropSections();
  int capacity = m_Buffer.GetCapacity();
  // Same capacity, zero-filled, write position back at the start.
  if (capacity > 0 && !m_Buffer.Allocate(capacity - 1))
    shellPrintf("Unable to allocate memory for ini file %s!", m_Path);
}

void IniFileClass::ClearAll() { Clear(); }

int IniFileClass::Save(const char* path) {
  if (path) pathCombineWithExt("", path, "INI", m_Path, sizeof m_Path);
  IniWriterClass text;
  if (m_Sections.First()) {
    do {
      static_cast<IniSectionClass*>(m_Sections.GetCurrent())->Write(text);
    } while (m_Sections.Next());
  }
  if (!text.IsGood()) {
    shellPrintf("Unable to allocate memory to save %s!", m_Path);
    return 0;
  }
  return WriteFile(m_Path, text);
}

namespace {

// The files whose save failed and was reported: a file that keeps failing
// (a read-only folder, a full disk) is told of once, not at every save; a
// save that works again lets the next failure be told.
std::vector<std::string>& unsavedFiles() {
  static std::vector<std::string> files;
  return files;
}

}  // namespace

int IniFileClass::SaveFailed(const char* path, const std::string& reason) {
  std::vector<std::string>& unsaved = unsavedFiles();
  for (const std::string& known : unsaved)
    if (known == path) return 0;
  unsaved.emplace_back(path);
  std::string text = std::string("Unable to save ") + path + " (" + reason + "); the file is left as it was.";
  shellPrintf("%s", text.c_str());
  os::osPrintError(text.c_str());
  return 0;
}

// The platform layer's replace: a crash or a full disk never leaves half an options file.
int IniFileClass::WriteFile(const char* path, const IniWriterClass& text) {
  if (!g_Shell.fmg || strIsEmpty(path)) return 0;
  char base[kPathSize];
  char to[kPathSize];
  g_Shell.fmg->fmgGetBaseDirectory(base, sizeof base);
  pathCombine(base, path, to, sizeof to);
  if (!os::osReplaceFileContents(to, text.GetData(), text.GetSize())) return SaveFailed(to, os::osLastErrorText());
  std::vector<std::string>& unsaved = unsavedFiles();
  for (auto it = unsaved.begin(); it != unsaved.end(); ++it) {
    if (*it == to) {
      unsaved.erase(it);
      break;
    }
  }
  return 1;
}

int IniFileClass::SetAutoCreate(int flag) {
  int old = m_AutoCreate;
  m_AutoCreate = flag;
  return old;
}

// ---- structure ------------------------------------------------------------------------

IniSectionClass* IniFileClass::FindSection(const char* section) {
  if (!section || !m_Sections.FindName(section)) return nullptr;
  return static_cast<IniSectionClass*>(m_Sections.GetCurrent());
}

int IniFileClass::SectionExists(const char* section) { return FindSection(section) != nullptr; }

int IniFileClass::KeyExists(const char* section, const char* key) { return FindKey(section, key) != nullptr; }

IniKeyClass* IniFileClass::FindKey(const char* section, const char* key) {
  IniSectionClass* found = FindSection(section);
  return found ? found->FindKey(key) : nullptr;
}

int IniFileClass::GetSectionCount() const { return m_Sections.GetCount(); }

int IniFileClass::FirstSection() { return m_Sections.First() ? 0 : -1; }

void IniFileClass::NextSection() { m_Sections.Next(); }

void IniFileClass::GetSectionName(char* buffer, int size) {
  IniSectionClass* section = static_cast<IniSectionClass*>(m_Sections.GetCurrent());
  strCopy(buffer, section ? section->m_Name : "", size);
}

int IniFileClass::GetSectionIndex() const { return m_Sections.GetIndex(); }

int IniFileClass::GetKeyCount(const char* section) {
  IniSectionClass* found = FindSection(section);
  return found ? found->GetKeyCount() : 0;
}

int IniFileClass::FirstKey(const char* section) {
  IniSectionClass* found = FindSection(section);
  return found ? found->FirstKey() : 0;
}

void IniFileClass::NextKey(const char* section) {
  IniSectionClass* found = FindSection(section);
  if (found) found->NextKey();
}

void IniFileClass::GetKeyName(const char* section, char* buffer, int size) {
  IniSectionClass* found = FindSection(section);
  if (found)
    found->GetKeyName(buffer, size);
  else
    strCopy(buffer, "", size);
}

int IniFileClass::GetKeys(const char* section, IniKeyClass** out, int max) {
  IniSectionClass* found = FindSection(section);
  if (!found || !found->m_Keys.First()) return 0;
  int n = 0;
  do {
    if (out && n < max) out[n] = static_cast<IniKeyClass*>(found->m_Keys.GetCurrent());
    ++n;
  } while (found->m_Keys.Next());
  found->m_Keys.First();
  return n;
}

int IniFileClass::CountSections(const char* pattern) {
  if (!pattern) return 0;
  int n = 0;
  char name[kPathSize];
  for (;;) {
    snprintf(name, sizeof name, pattern, n + 1);
    if (!SectionExists(name)) return n;
    ++n;
  }
}

int IniFileClass::CountKeys(const char* section, const char* pattern) {
  IniSectionClass* found = FindSection(section);
  return found ? found->CountKeys(pattern) : 0;
}

char* IniFileClass::CopyText(const char* text) {
  if (!m_Buffer.Add(text ? text : "")) return nullptr;
  return m_Buffer.GetCurrent();
}

char* IniFileClass::CopyName(const char* name, const char* message) {
  if (holdsLineBreak(name)) {
    shellPrintf("Name %s holds a line break, not added!", name);
    return nullptr;
  }
  char* copy = CopyText(name);
  if (!copy) shellPrintf(message, name);
  return copy;
}

int IniFileClass::RenameSection(const char* newName, const char* oldName) {
  IniSectionClass* section = FindSection(oldName);
  if (!section || !newName) return 0;
  char* copy = CopyName(newName, "Unable to append string %s to the buffer!");
  if (!copy) return 0;
  section->m_Name = copy;
  return 1;
}

int IniFileClass::AddKey(const char* section, IniKeyClass* key) {
  if (!key || !section) return 0;
  IniSectionClass* found = FindSection(section);
  if (!found) {
    char* name = CopyName(section, "Unable to append string %s to the buffer!");
    if (!name) return 0;
    found = MakeSection(name);
    if (!found || !m_Sections.Append(found)) {
      shellPrintf("Unable to append section %s to the list!", section);
      if (found) found->~IniSectionClass();
      return 0;
    }
  }
  return found->AddKey(key);
}

// The object owns record from here on: added, or deleted when it cannot be.
int IniFileClass::AddNewKey(const char* section, const char* key, IniKeyClass* record) {
  if (AddKey(section, record)) return 1;
  shellPrintf("Unable to add key %s to section %s!", key, section);
  IniKeyClass::Drop(record);
  return 0;
}

void IniFileClass::DeleteSection(const char* section) {
  IniSectionClass* found = FindSection(section);
  if (!found) return;
  m_Sections.RemoveCurrent();
  found->~IniSectionClass();
}

void IniFileClass::DeleteKey(const char* section, const char* key) {
  IniSectionClass* found = FindSection(section);
  if (found) found->DeleteKey(key);
}

// ---- typed reads ----------------------------------------------------------------------

int IniFileClass::GetInt(const char* section, const char* key, int defaultValue) {
  IniKeyClass* found = FindKey(section, key);
  if (!found) {
    if (m_AutoCreate) SetInt(section, key, defaultValue);
    return defaultValue;
  }
  found->m_Type = INI_KEY_INT;
  return found->GetIntValue();
}

float IniFileClass::GetFloat(const char* section, const char* key, float defaultValue) {
  IniKeyClass* found = FindKey(section, key);
  if (!found) {
    if (m_AutoCreate) SetFloat(section, key, defaultValue);
    return defaultValue;
  }
  found->m_Type = INI_KEY_FLOAT;
  return found->GetFloatValue();
}

char* IniFileClass::GetString(const char* section, const char* key, const char* defaultValue, char* buffer,
                              int size, int caseMode) {
  if (!buffer) return nullptr;
  IniKeyClass* found = FindKey(section, key);
  if (!found) {
    if (m_AutoCreate) SetString(section, key, defaultValue ? defaultValue : "");
    copyOut(buffer, size, defaultValue, 0);
    return buffer;
  }
  found->GetText(buffer, size);
  copyOut(buffer, size, buffer, caseMode);
  return buffer;
}

int IniFileClass::GetBool(const char* section, const char* key, int defaultValue) {
  IniKeyClass* found = FindKey(section, key);
  if (!found) {
    if (m_AutoCreate) SetString(section, key, defaultValue ? "TRUE" : "FALSE");
    return defaultValue;
  }
  if (!found->IsTextStale() && found->m_Text) {
    if (strEqual(found->m_Text, "TRUE", 0)) {
      found->m_Type = INI_KEY_TEXT;
      return 1;
    }
    if (strEqual(found->m_Text, "FALSE", 0)) {
      found->m_Type = INI_KEY_TEXT;
      return 0;
    }
  }
  found->m_Type = INI_KEY_INT;
  int result = found->GetIntValue() != 0;
  if (m_AutoCreate) SetBool(section, key, result);
  return result;
}

unsigned IniFileClass::GetHex(const char* section, const char* key, unsigned defaultValue) {
  IniKeyClass* found = FindKey(section, key);
  if (!found) {
    if (m_AutoCreate) SetHex(section, key, defaultValue);
    return defaultValue;
  }
  if (found->IsTextStale()) return static_cast<unsigned>(found->GetIntValue());
  found->m_Type = INI_KEY_TEXT;
  return textToUnsigned(found->m_Text);
}

// ---- typed writes ---------------------------------------------------------------------

int IniFileClass::SetInt(const char* section, const char* key, int value) {
  IniKeyClass* found = FindKey(section, key);
  if (found) {
    found->SetInt(value);
    return 1;
  }
  char* name = CopyName(key, "Unable to append string %s to the buffer!");
  if (!name) return 0;
  return AddNewKey(section, key, IniKeyClass::Make(&m_Pool, name, value));
}

int IniFileClass::SetFloat(const char* section, const char* key, float value) {
  IniKeyClass* found = FindKey(section, key);
  if (found) {
    found->SetFloat(value);
    return 1;
  }
  char* name = CopyName(key, "Unable to append string %s to the buffer!");
  if (!name) return 0;
  return AddNewKey(section, key, IniKeyClass::Make(&m_Pool, name, value));
}

// Messages name the key, never the value: some values (the multiplayer
// password) must not reach the debug output.
int IniFileClass::SetString(const char* section, const char* key, const char* text) {
  if (!text) text = "";
  if (holdsLineBreak(text)) {
    shellPrintf("Value of key %s in section %s holds a line break, not set!", key ? key : "",
                section ? section : "");
    return 0;
  }
  IniKeyClass* found = FindKey(section, key);
  if (found) {
    char* copy = *text ? CopyText(text) : m_EmptyText;
    if (!copy) {
      shellPrintf("Unable to append string %s to the buffer!", key ? key : "");
      return 0;
    }
    found->SetText(copy);
    return 1;
  }
  char* name = CopyName(key, "Unable to append string key name %s to the buffer!");
  if (!name) return 0;
  char* copy = *text ? CopyText(text) : m_EmptyText;
  if (!copy) {
    shellPrintf("Unable to append string %s to the buffer!", key ? key : "");
    return 0;
  }
  return AddNewKey(section, key, IniKeyClass::Make(&m_Pool, name, copy));
}

int IniFileClass::SetBool(const char* section, const char* key, int flag) {
  char* text = flag ? m_TrueText : m_FalseText;
  IniKeyClass* found = FindKey(section, key);
  if (!found) {
    char* name = CopyName(key, "Unable to append string key name %s to the buffer!");
    if (!name) return 0;
    found = IniKeyClass::Make(&m_Pool, name, text);
    if (!AddNewKey(section, key, found)) return 0;
  }
  found->SetText(text);
  found->SetNumbers(flag ? 1 : 0, flag ? 1.0f : 0.0f);
  return 1;
}

int IniFileClass::SetHex(const char* section, const char* key, unsigned value) {
  char text[16];
  snprintf(text, sizeof text, "0x%08lx", static_cast<unsigned long>(value));
  IniKeyClass* found = FindKey(section, key);
  char* name = nullptr;
  if (!found) {
    name = CopyName(key, "Unable to append string key name %s to the buffer!");
    if (!name) return 0;
  }
  char* copy = CopyText(text);
  if (!copy) {
    shellPrintf("Unable to append string %s to the buffer!", text);
    return 0;
  }
  if (!found) {
    found = IniKeyClass::Make(&m_Pool, name, copy);
    if (!AddNewKey(section, key, found)) return 0;
  }
  found->SetText(copy);
  // atol stops at the "x": keep the number itself for the other types.
  found->SetNumbers(static_cast<int>(value), static_cast<float>(value));
  return 1;
}

const char* iniTextProblem(const char* text, size_t size) {
  // A hand-edited file may hold any line; only bytes no editor writes mark it as damaged.
  for (size_t i = 0; text && i < size; ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if ((c < 0x20 && c != '\t' && c != '\r' && c != '\n' && c != 0x1a) || c == 0x7f) return "bytes that are not text";
  }
  return nullptr;
}

int iniSetAsideIfDamaged(const char* path, char* reason, int size) {
  if (reason && size > 0) reason[0] = 0;
  if (!g_Shell.fmg || strIsEmpty(path)) return 0;
  int id = g_Shell.fmg->fmgOpenFile(path, 0);
  if (id < 0) return 0;
  std::string bytes;
  char chunk[65536];
  for (int n; (n = g_Shell.fmg->fmgReadFile(id, chunk, sizeof chunk)) > 0;) bytes.append(chunk, static_cast<size_t>(n));
  g_Shell.fmg->fmgCloseFile(id);
  const char* problem = iniTextProblem(bytes.data(), bytes.size());
  if (!problem) return 0;
  if (reason && size > 0) strCopy(reason, problem, size);
  char base[IniFileClass::kPathSize], from[IniFileClass::kPathSize], to[IniFileClass::kPathSize];
  g_Shell.fmg->fmgGetBaseDirectory(base, sizeof base);
  pathCombine(base, path, from, sizeof from);
  pathCombine(base, (std::string(path) + ".bad").c_str(), to, sizeof to);
  if (os::osReplaceFile(from, to))
    shellPrintf("%s is damaged (%s): kept as %s.bad, the defaults are used.", path, problem, path);
  else
    shellPrintf("%s is damaged (%s) and could not be kept aside: %s", path, problem, os::osLastErrorText().c_str());
  return 1;
}
