#include "StringBuffer.h"

#include <cstring>

#include "Shell.h"

namespace {

// Length of the text at p, bounded by the write position: raw bytes read into
// the block need not end with a zero.
size_t textLength(const char* p, const char* end) { return strnlen(p, static_cast<size_t>(end - p)); }

}  // namespace

int StringBufferClass::Allocate(int size) {
  Free();
  if (size < 0) return 0;
  char* block = static_cast<char*>(shellAlloc(static_cast<size_t>(size) + 1));
  if (!block) return 0;
  std::memset(block, 0, static_cast<size_t>(size) + 1);
  m_Start = m_End = m_Cursor = block;
  m_Capacity = size + 1;
  return 1;
}

void StringBufferClass::Free() {
  shellFree(m_Start);
  m_Start = m_End = m_Cursor = nullptr;
  m_Capacity = 0;
}

int StringBufferClass::Add(const char* text) {
  if (!m_Start || !text) return 0;
  size_t length = std::strlen(text);
  if (length + 1 >= static_cast<size_t>(GetFree())) return 0;
  std::memcpy(m_End, text, length + 1);
  m_Cursor = m_End;
  m_End += length + 1;
  return 1;
}

void StringBufferClass::Next() {
  if (!m_Start || m_Cursor >= m_End) return;
  m_Cursor += textLength(m_Cursor, m_End) + 1;
}

int StringBufferClass::Seek(const char* address) {
  if (!m_Start || !address) return 0;
  for (char* text = m_Start; text < m_End; text += textLength(text, m_End) + 1) {
    if (text == address) {
      m_Cursor = text;
      return 1;
    }
    if (text > address) break;
  }
  return 0;
}

void StringBufferClass::AdvanceEnd(int n) {
  if (!m_Start || n <= 0) return;
  // Never past the block, whatever the caller counted.
  m_End += n < GetFree() ? n : GetFree();
}
