/*
 * Loads one STR table into memory and looks its texts up by define name or by index. Read takes a
 * little-endian text size and define count, then the fixed-size define records, then one block of
 * zero-ended texts, and walks that block so that define i points at text i. Those pointers lead
 * into the table's own buffer and must not outlive the table. FindDefine and GetText share a
 * search position, which keeps lookups in file order short.
 */
#include "TextTable.h"

#include <cstdint>
#include <cstring>

#include "ByteOrder.h"
#include "Path.h"
#include "Shell.h"
#include "Text.h"
#include "interfaces/types.h"

namespace wordbank {

namespace {

// ".\" when the name has no directory part, ".STR" when its file part has no '.'.
void MakeTablePath(const char* name, char* path, int size) {
  path[0] = 0;
  if (!std::strchr(name, '\\') && !std::strchr(name, '/')) strCopy(path, ".\\", size);
  strAppend(path, name, size);
  const char* file = path;
  // The '.' is looked for only past the last separator, so a dot in a directory name does not keep
  // .STR from being added.
  for (const char* p = path; *p; ++p)
    if (pathIsSeparator(*p)) file = p + 1;
  if (!std::strchr(file, '.')) strAppend(path, ".STR", size);
}

int ReadInt32(int file, int32_t* out) {
  uint8_t bytes[4];
  if (g_Shell.fmg->fmgReadFile(file, bytes, 4) != 4) return 0;
  *out = static_cast<int32_t>(getLE32(bytes));
  return 1;
}

}  // namespace

TextTableClass::TextTableClass(const char* name) : m_Name(strDuplicate(name ? name : "")) {}

TextTableClass::~TextTableClass() { strFree(&m_Name); }

int TextTableClass::Read() {
  char path[KESH_MAX_PATH];
  MakeTablePath(m_Name ? m_Name : "", path, sizeof path);
  int file = g_Shell.fmg ? g_Shell.fmg->fmgOpenFile(path, 0) : -1;
  if (file == -1) {
    shellPrintf("Unable to open text file %s!", path);
    return 0;
  }
  int32_t textBytes = 0, count = 0;
  int ok = ReadInt32(file, &textBytes) && ReadInt32(file, &count) && textBytes >= 0 && count >= 0;
  // Define records one by one: a wild count in a damaged file runs into the file's end
  // instead of into a huge allocation.
  for (int32_t i = 0; ok && i < count; ++i) {
    Define define{};
    ok = g_Shell.fmg->fmgReadFile(file, define.name, kDefineSize) == kDefineSize;
    // A name that fills its whole record would otherwise send the comparison in FindDefine past
    // the array.
    define.name[kDefineSize - 1] = 0;
    if (ok) m_Defines.push_back(define);
  }
  if (ok) {
    ok = ReadBlock(file, path, textBytes);
  } else {
    shellPrintf("Error reading text file %s!", path);
  }
  g_Shell.fmg->fmgCloseFile(file);
  if (!ok) return 0;

  const char* walk = m_Texts.GetStart();
  const char* end = walk + textBytes;
  for (size_t i = 0; i < m_Defines.size(); ++i) {
    if (walk >= end) {
      shellPrintf("End of text buffer reached at index %d!", static_cast<int>(i));
      return 0;
    }
    // With a block of A, zero, zero the first text starts at offset 0 and the second, an empty
    // one, at offset 2.
    m_Defines[i].text = walk;
    // The buffer keeps a zero after the block, so the last text always ends.
    walk += std::strlen(walk) + 1;
  }
  return 1;
}

int TextTableClass::ReadBlock(int file, const char* path, long long textBytes) {
  int fileSize = g_Shell.fmg->fmgGetFileSize(path);
  // What the 8 header bytes and the records leave over: 75 bytes with 2 defines give 75 - 8 - 64 =
  // 3. A larger claimed size is refused before the allocation.
  long long available = fileSize - 8 - static_cast<long long>(m_Defines.size()) * kDefineSize;
  if (textBytes > available || !m_Texts.Allocate(static_cast<int>(textBytes))) {
    shellPrintf("Error reading text file %s!", path);
    return 0;
  }
  int got = textBytes ? g_Shell.fmg->fmgReadFile(file, m_Texts.GetStart(), static_cast<int>(textBytes)) : 0;
  if (got != textBytes) {
    shellPrintf("Error reading text file %s!", path);
    return 0;
  }
  m_Texts.AdvanceEnd(got);
  return 1;
}

int TextTableClass::FindDefine(const char* define) {
  int count = GetTextCount();
  if (!define || !count) return -1;
  // From position 2 of 6 the order is 2, 3, 4, 5, 0, 1, so a full miss still tries each define
  // once.
  int start = m_Position >= 0 && m_Position < count ? m_Position : 0;
  for (int n = 0; n < count; ++n) {
    int i = (start + n) % count;
    if (strCompareNoCase(m_Defines[static_cast<size_t>(i)].name, define) == 0) {
      m_Position = i;
      return i;
    }
  }
  return -1;
}

const char* TextTableClass::GetText(int index) {
  const char* text = PeekText(index);
  if (text) m_Position = index;
  return text;
}

const char* TextTableClass::PeekText(int index) const {
  if (index < 0 || index >= GetTextCount()) return nullptr;
  return m_Defines[static_cast<size_t>(index)].text;
}

}  // namespace wordbank
