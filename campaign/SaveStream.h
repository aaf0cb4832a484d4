// The campaign save's byte form: little-endian fields written one after the other, and a
// reader that never reads past the bytes it holds. A read that would stops the reader for good
// (Ok() turns 0) and answers zeros, so a short or damaged save is refused as a whole.
#pragma once
#include <cstdint>
#include <cstring>
#include <vector>

#include "common/ByteOrder.h"
#include "common/DateClass.h"

class SaveWriter {
 public:
  void I16(int v) {
    uint8_t b[2];
    putLE16(b, static_cast<uint16_t>(v));
    Put(b, 2);
  }
  void I32(int32_t v) {
    uint8_t b[4];
    putLE32(b, static_cast<uint32_t>(v));
    Put(b, 4);
  }
  void F32(float v) {
    uint8_t b[4];
    putLEFloat(b, v);
    Put(b, 4);
  }
  void F64(double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    I32(static_cast<int32_t>(bits & 0xFFFFFFFFu));
    I32(static_cast<int32_t>(bits >> 32));
  }
  // A text in a field of size bytes: terminated within it, the rest zeros.
  void Text(const char* text, int size) {
    const size_t at = m_Bytes.size();
    m_Bytes.resize(at + static_cast<size_t>(size), 0);
    const size_t n = text ? strnlen(text, static_cast<size_t>(size - 1)) : 0;
    if (n) std::memcpy(m_Bytes.data() + at, text, n);
  }
  void Date(const DateClass& d) {
    I32(d.m_Year);
    I32(d.m_Month);
    I32(d.m_Day);
  }
  void Put(const void* bytes, size_t n) {
    const auto* p = static_cast<const uint8_t*>(bytes);
    m_Bytes.insert(m_Bytes.end(), p, p + n);
  }
  std::vector<uint8_t>& Bytes() { return m_Bytes; }

 private:
  std::vector<uint8_t> m_Bytes;
};

class SaveReader {
 public:
  SaveReader(const uint8_t* bytes, size_t size) : m_Bytes(bytes), m_Size(size) {}

  int Ok() const { return m_Ok; }
  size_t Remaining() const { return m_Ok ? m_Size - m_At : 0; }
  size_t Position() const { return m_At; }
  // Marks the save as unusable from here on.
  void Fail() { m_Ok = 0; }

  int16_t I16() {
    const uint8_t* p = Take(2);
    return p ? static_cast<int16_t>(getLE16(p)) : 0;
  }
  int32_t I32() {
    const uint8_t* p = Take(4);
    return p ? static_cast<int32_t>(getLE32(p)) : 0;
  }
  float F32() {
    const uint8_t* p = Take(4);
    return p ? getLEFloat(p) : 0.0f;
  }
  double F64() {
    const uint8_t* p = Take(8);
    if (!p) return 0;
    const uint64_t bits = uint64_t(getLE32(p)) | uint64_t(getLE32(p + 4)) << 32;
    double v;
    std::memcpy(&v, &bits, 8);
    return v;
  }
  // A field of size bytes into out (outSize bytes): whatever the field holds, the copy ends
  // with a zero inside it.
  void Text(char* out, int size, int outSize) {
    const uint8_t* p = Take(static_cast<size_t>(size));
    if (!out || outSize <= 0) return;
    const size_t room = static_cast<size_t>(outSize - 1 < size ? outSize - 1 : size);
    const size_t n = p ? strnlen(reinterpret_cast<const char*>(p), room) : 0;
    if (n) std::memcpy(out, p, n);
    out[n] = 0;
  }
  DateClass Date() {
    DateClass d;
    d.m_Year = I32();
    d.m_Month = I32();
    d.m_Day = I32();
    return d;
  }
  // The next n bytes, or null (and the reader stopped) when fewer are left.
  const uint8_t* Take(size_t n) {
    if (!m_Ok || m_Size - m_At < n) {
      m_Ok = 0;
      return nullptr;
    }
    const uint8_t* p = m_Bytes + m_At;
    m_At += n;
    return p;
  }

 private:
  const uint8_t* m_Bytes;
  size_t m_Size;
  size_t m_At = 0;
  int m_Ok = 1;
};

// The layout's field widths.
constexpr int SAVE_VERSION = 8;
constexpr int SAVE_NAME_FIELD = 64;
constexpr int SAVE_TEXT_FIELD = 260;
