/*
 * Reads, creates, converts and writes uncompressed BMP and TGA pictures, from the file manager or
 * from bytes in memory. Both image classes hold their pixels with the top row first and the left
 * pixel first; readers and writers turn rows around to match the file's own order. A constructor
 * cannot return an error, so a failed one prints a message and leaves the pixel pointer null,
 * which IsValid reports. The loading functions at the end pick a class by file extension and turn
 * such a failed image into a null pointer. Copies between formats go through a common RGB value,
 * except where the bytes can be taken over as they are.
 */
#include "ImageFile.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>
#include <utility>

#include "Path.h"
#include "Shell.h"
#include "Text.h"
#include "common/ByteOrder.h"

namespace {

constexpr uint16_t BMP_TYPE = 0x4D42;  // "BM"
constexpr int BMP_FILE_HEADER_SIZE = 14;
constexpr int BMP_INFO_SIZE = 40;
constexpr int BMP_LARGEST_INFO_SIZE = 124;
constexpr int TGA_HEADER_SIZE = 18;
constexpr int TGA_TRUE_COLOR = 2;
// Two descriptor bits name the corner where the stored pixels begin. Neither set means bottom
// left, FROM_TOP alone top left, and both together top right.
constexpr uint8_t TGA_FROM_RIGHT = 0x10;
constexpr uint8_t TGA_FROM_TOP = 0x20;

// Closes a file manager file on every way out.
struct FileGuard {
  // An id of -1 means no file, and nothing is closed.
  int id;
  ~FileGuard() {
    if (id != -1 && g_Shell.fmg) g_Shell.fmg->fmgCloseFile(id);
  }
};

// A missing file manager and a null or empty path give the same -1 as a failed open, so callers
// need a single test.
int openFile(const char* path) {
  if (!g_Shell.fmg || !path || !*path) return -1;
  return g_Shell.fmg->fmgOpenFile(path, 0);
}

int createFile(const char* path) {
  if (!g_Shell.fmg || !path || !*path) return -1;
  return g_Shell.fmg->fmgCreateFile(path);
}

// The accepted sizes run from 40 to 124, which keeps the extra bytes that ReadHeaders fetches
// within its 84-byte buffer.
bool isKnownInfoSize(uint32_t size) {
  return size == BMP_INFO_SIZE || size == 52 || size == 56 || size == 108 || size == BMP_LARGEST_INFO_SIZE;
}

// A file manager file. Keeps asking until the file ends, as a catalog may answer in parts.
class FileSource final : public ImageSourceClass {
 public:
  explicit FileSource(int file) : m_File(file) {}
  // Returns the number of bytes obtained, which is below the request at the end of the file or
  // after an error; callers compare it with what they need.
  int64_t Read(void* buffer, int64_t bytes) override {
    int64_t done = 0;
    while (done < bytes) {
      int64_t want = bytes - done;
      // The file manager counts in int, so large requests are split. One of 1.5 GiB asks for 1 GiB
      // first and then for what is still missing.
      int chunk = want > (1 << 30) ? (1 << 30) : static_cast<int>(want);
      int got = g_Shell.fmg->fmgReadFile(m_File, static_cast<uint8_t*>(buffer) + done, chunk);
      if (got <= 0) break;
      done += got;
    }
    return done;
  }
  bool Seek(int64_t offset) override {
    // fmgSeekFile takes an int, so an offset beyond that is refused before the cast could cut it.
    if (offset < 0 || offset > INT_MAX) return false;
    // A file inside a catalog answers positions in the catalog: measure from its own start.
    int start = g_Shell.fmg->fmgSeekFile(m_File, 0, 0);
    // Seeking to 0 first shows where the file begins. If that answers 5000, a seek to 54 has to
    // answer 5054 to count as reached.
    return g_Shell.fmg->fmgSeekFile(m_File, static_cast<int>(offset), 0) == start + offset;
  }

 private:
  int m_File;
};

// Bytes in memory; reading past the end gives what is there, as a file would.
class MemorySource final : public ImageSourceClass {
 public:
  // The bytes are not copied, so they must outlive the source. Null data counts as empty whatever
  // size says.
  MemorySource(const void* data, size_t size) : m_Data(static_cast<const uint8_t*>(data)), m_Size(data ? size : 0) {}
  int64_t Read(void* buffer, int64_t bytes) override {
    // Seek may have put the position past the end. Stopping here also keeps m_Size - m_At below
    // from wrapping round to a huge count.
    if (bytes <= 0 || m_At >= m_Size) return 0;
    size_t n = std::min(size_t(bytes), m_Size - m_At);
    memcpy(buffer, m_Data + m_At, n);
    m_At += n;
    return int64_t(n);
  }
  // A position past the end is accepted, and the next Read then returns 0.
  bool Seek(int64_t offset) override {
    if (offset < 0) return false;
    m_At = size_t(offset);
    return true;
  }

 private:
  const uint8_t* m_Data;
  size_t m_Size;
  size_t m_At = 0;
};

// Repeats until everything is written, since one call may take only part. A call that writes
// nothing makes the whole write fail; zero bytes to write is a success.
bool writeAll(int file, const void* data, int64_t bytes) {
  int64_t done = 0;
  while (done < bytes) {
    int64_t want = bytes - done;
    int chunk = want > (1 << 30) ? (1 << 30) : static_cast<int>(want);
    int put = g_Shell.fmg->fmgWriteFile(file, static_cast<const uint8_t*>(data) + done, chunk);
    if (put <= 0) return false;
    done += put;
  }
  return true;
}

// Cuts a long name and still ends it with a zero: "wing" into 4 bytes becomes "win". name must not
// be null, while a null or empty out is ignored.
void copyName(char* out, int size, const char* name) {
  if (!out || size <= 0) return;
  size_t n = strlen(name);
  if (n > size_t(size - 1)) n = size_t(size - 1);
  memcpy(out, name, n);
  out[n] = 0;
}

// Takes the bytes lowest first, whatever the machine's own order. The three bytes 10 20 30 (hex)
// give 0x302010.
uint32_t readPixel(const uint8_t* p, int bytes) {
  switch (bytes) {
    case 1:
      return p[0];
    case 2:
      return getLE16(p);
    case 3:
      return p[0] | p[1] << 8 | uint32_t(p[2]) << 16;
    default:
      return getLE32(p);
  }
}

// The reverse of readPixel: the low bytes of v are stored first and higher ones dropped, so 0x7C1F
// in two bytes becomes 1F 7C.
void writePixel(uint8_t* p, int bytes, uint32_t v) {
  for (int i = 0; i < bytes; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// BMP and TGA store blue first. rgb has red in bits 16 to 23, and its top byte is ignored.
void writeBgr(uint8_t* p, uint32_t rgb) {
  p[0] = static_cast<uint8_t>(rgb);
  p[1] = static_cast<uint8_t>(rgb >> 8);
  p[2] = static_cast<uint8_t>(rgb >> 16);
}

// Also used on the 4-byte palette entries, whose fourth byte is left out.
uint32_t readBgr(const uint8_t* p) { return p[0] | p[1] << 8 | uint32_t(p[2]) << 16; }

// The part of the image srcRect names, and where it lands in the buffer.
struct CopyArea {
  // right and bottom lie just outside the area, so its width is right - left. x and y are in
  // pixels of the buffer.
  int left, top, right, bottom, x, y;
};

// Cuts srcRect to the picture; null means all of it. In a 64 x 64 picture {48, 48, 80, 80} leaves
// 48 to 64 both ways. The corner that remains lands on dstPoint, or on 0, 0 without one. The
// buffer's size is unknown here, so the caller must see that the area fits.
CopyArea clipArea(int width, int height, const int* srcRect, const int* dstPoint) {
  CopyArea a{0, 0, width, height, 0, 0};
  if (srcRect) {
    if (srcRect[0] > a.left) a.left = srcRect[0];
    if (srcRect[1] > a.top) a.top = srcRect[1];
    if (srcRect[2] < a.right) a.right = srcRect[2];
    if (srcRect[3] < a.bottom) a.bottom = srcRect[3];
  }
  if (dstPoint) {
    a.x = dstPoint[0];
    a.y = dstPoint[1];
  }
  return a;
}

// The row offset is worked out in 64 bits, so a large row times pitch does not overflow an int.
uint8_t* rowAt(void* base, int64_t row, int64_t pitch) { return static_cast<uint8_t*>(base) + row * pitch; }
const uint8_t* rowAt(const void* base, int64_t row, int64_t pitch) {
  return static_cast<const uint8_t*>(base) + row * pitch;
}

// BMP rows are padded to a multiple of four bytes. Five pixels of 24 bits take 15 bytes, and (15 +
// 3) / 4 * 4 makes 16.
int64_t bmpStride(int64_t width, int bits) { return (width * bits / 8 + 3) / 4 * 4; }

// Depth alone would not do: two 16-bit formats can divide their bits differently, and copying
// bytes between them would change the colours.
bool sameFormat(const PixelFormatInfo& a, const PixelFormatInfo& b) {
  return a.bitsPerPixel == b.bitsPerPixel && a.redMask == b.redMask && a.greenMask == b.greenMask &&
         a.blueMask == b.blueMask;
}

}  // namespace

// ---- ImageClass -------------------------------------------------------------------

void ImageClass::Release() { Destroy(1); }

// With no rectangle and no point, the whole picture goes to the start of the buffer.
int ImageClass::CopyAllToBuffer(void* dst, int dstPitch, const PixelFormatInfo* fmt) {
  return CopyToBuffer(dst, dstPitch, fmt, nullptr, nullptr);
}

// ---- BMP --------------------------------------------------------------------------

BmpImageClass::BmpImageClass() = default;

// On failure the object still exists, without pixels and without a file name; the caller has to
// ask IsValid.
BmpImageClass::BmpImageClass(const char* path) {
  int file = openFile(path);
  if (file == -1) {
    shellPrintf("...unable to open .BMP file %s!", path ? path : "");
    return;
  }
  // Made only once the open has succeeded. It closes the file when the constructor ends, whether
  // or not the picture could be read.
  FileGuard guard{file};
  FileSource source(file);
  // The top row is the last one in the file, and writers drop its padding.
  if (ReadBmp(source, path, true)) SetFileName(path);
}

BmpImageClass::BmpImageClass(const void* data, size_t size, const char* name) {
  MemorySource source(data, size);
  // The name is printed in messages and measured by copyName, and neither can take null.
  if (!name) name = "";
  if (ReadBmp(source, name, true)) SetFileName(name);
}

BmpImageClass::BmpImageClass(int width, int height, int bits) { MakeBlank(width, height, bits); }

BmpImageClass::BmpImageClass(int size, int bits) { MakeBlank(size, size, bits); }

BmpImageClass::~BmpImageClass() { delete[] m_Pixels; }

void BmpImageClass::MakeBlank(int width, int height, int bits) {
  // Only the two depths that ReadHeaders accepts can be made, so a blank image can be written and
  // read back.
  if (bits != 8 && bits != 24) {
    shellPrintf("....bmp color depth of %d bit is not supported!!", bits);
    return;
  }
  int64_t stride = bmpStride(width, bits);
  int64_t size = stride * height;
  if (width < 1 || height < 1 || size > INT_MAX) {
    shellPrintf("...invalid .BMP image size %d x %d!", width, height);
    return;
  }
  // Rows start after the headers, and at 8 bits after the palette too. A 24-bit image of 2 x 2 has
  // its data at 14 + 40 = 54, a stride of 8 and 16 pixel bytes, so the file size is 70.
  uint32_t dataOffset = BMP_FILE_HEADER_SIZE + BMP_INFO_SIZE + (bits == 8 ? IMG_PALETTE_BYTES : 0);
  m_FileHeader = {BMP_TYPE, uint32_t(size) + dataOffset, 0, dataOffset};
  m_InfoHeader = {};
  m_InfoHeader.infoSize = BMP_INFO_SIZE;
  m_InfoHeader.width = width;
  m_InfoHeader.height = height;
  m_InfoHeader.planes = 1;
  m_InfoHeader.bitCount = static_cast<uint16_t>(bits);
  m_InfoHeader.imageSize = uint32_t(size);
  // Filled for 24-bit images as well, so GetPaletteEntries has a defined table to copy from.
  imgMakeR3G3B2Palette(m_Palette);
  m_Stride = static_cast<int>(stride);
  m_Rows = height;
  // The trailing parentheses zero the pixels. If the allocation fails the headers stay filled in,
  // but IsValid answers 0.
  m_Pixels = new (std::nothrow) uint8_t[size_t(size)]();
  if (!m_Pixels) shellPrintf("...unable to allocate enough memory for .BMP file (size %d)!", int(size));
}

// Fills both headers and works out the stride and the row count. On success the source stands
// right behind the info header, where ReadPalette goes on reading.
int BmpImageClass::ReadHeaders(ImageSourceClass& source, const char* path) {
  uint8_t header[BMP_FILE_HEADER_SIZE];
  if (source.Read(header, sizeof header) != sizeof header) {
    shellPrintf("...error reading .BMP file header for %s!", path);
    return 0;
  }
  // The fields are taken out one by one, because they lie unaligned in the file (the size at byte
  // 2) and are little-endian.
  m_FileHeader = {getLE16(header), getLE32(header + 2), getLE32(header + 6), getLE32(header + 10)};
  // Everything below would otherwise be read as pixels of the wrong kind.
  if (m_FileHeader.type != BMP_TYPE) {
    shellPrintf("...%s is not a .BMP file!", path);
    return 0;
  }
  uint8_t info[BMP_INFO_SIZE];
  if (source.Read(info, sizeof info) != sizeof info) {
    shellPrintf("...error reading .BMP file info for %s!", path);
    return 0;
  }
  BmpInfoHeader& h = m_InfoHeader;
  h.infoSize = getLE32(info);
  h.width = int32_t(getLE32(info + 4));
  h.height = int32_t(getLE32(info + 8));
  h.planes = getLE16(info + 12);
  h.bitCount = getLE16(info + 14);
  h.compression = getLE32(info + 16);
  h.imageSize = getLE32(info + 20);
  h.xPelsPerMeter = int32_t(getLE32(info + 24));
  h.yPelsPerMeter = int32_t(getLE32(info + 28));
  h.colorsUsed = getLE32(info + 32);
  h.colorsImportant = getLE32(info + 36);

  // Today's writers add masks and a colour space after the 40 bytes (52, 56, 108 and 124
  // bytes in all); uncompressed 8 and 24-bit pixels do not use them, so they are skipped. The
  // 12 and 64-byte forms lay the first fields out otherwise.
  if (!isKnownInfoSize(h.infoSize)) {
    shellPrintf("...unsupported .BMP file info size of %u bytes in %s!", h.infoSize, path);
    return 0;
  }
  uint8_t rest[BMP_LARGEST_INFO_SIZE - BMP_INFO_SIZE];
  // This is 0 for the plain 40-byte header and 84 for the largest. The bytes are read only to move
  // the source past them.
  int64_t restBytes = int64_t(h.infoSize) - BMP_INFO_SIZE;
  if (source.Read(rest, restBytes) != restBytes) {
    shellPrintf("...error reading .BMP file info for %s!", path);
    return 0;
  }
  if (h.bitCount != 8 && h.bitCount != 24) {
    shellPrintf("...color depth of %d bit is not supported!!", h.bitCount);
    return 0;
  }
  // In this header 0 means plain, uncompressed rows, the one layout that ReadRows can take.
  if (h.compression != 0) {
    shellPrintf("...compressed .BMP file %s is not supported!", path);
    return 0;
  }
  // A negative height marks a file stored from the top down. It is widened before the sign is
  // changed, as the lowest int has no positive counterpart. The header keeps the sign, since
  // ReadRows and WriteFile go by it.
  int64_t rows = h.height < 0 ? -int64_t(h.height) : h.height;
  int64_t size = bmpStride(h.width, h.bitCount) * rows;
  // ReadBmp and GetImageSize multiply stride and rows as int, so the product must not exceed
  // INT_MAX.
  if (h.width < 1 || rows < 1 || size > INT_MAX) {
    shellPrintf("...invalid .BMP image size %d x %d in %s!", h.width, h.height, path);
    return 0;
  }
  m_Stride = static_cast<int>(bmpStride(h.width, h.bitCount));
  m_Rows = static_cast<int>(rows);
  return 1;
}

// Must run directly after ReadHeaders, as it reads from where the source stands. A 24-bit picture
// gets a made palette and nothing is read for it.
int BmpImageClass::ReadPalette(ImageSourceClass& source) {
  if (m_InfoHeader.bitCount != 8) {
    imgMakeR3G3B2Palette(m_Palette);
    return 1;
  }
  // Writers may store only the colours used; the rest stay black.
  uint32_t entries = m_InfoHeader.colorsUsed ? m_InfoHeader.colorsUsed : IMG_PALETTE_ENTRIES;
  memset(m_Palette, 0, sizeof m_Palette);
  // The count comes from the file and is checked before the read, since m_Palette has room for
  // IMG_PALETTE_ENTRIES and no more. A file that states 16 colours has 64 bytes read.
  if (entries > IMG_PALETTE_ENTRIES || source.Read(m_Palette, entries * 4) != entries * 4) {
    shellPrintf("...error reading .BMP file palette!");
    return 0;
  }
  return 1;
}

// Needs m_Pixels allocated for m_Stride * m_Rows bytes. It seeks to the offset the header gives,
// as there may be a gap behind the palette.
int BmpImageClass::ReadRows(ImageSourceClass& source, bool shortTopRow) {
  if (!source.Seek(m_FileHeader.dataOffset)) return 0;
  bool topDown = m_InfoHeader.height < 0;
  for (int r = 0; r < m_Rows; ++r) {
    // Files usually start with the bottom row. Of three rows, the first read goes to row 2, then
    // 1, then 0; a top-down file fills them in order.
    int row = topDown ? r : m_Rows - 1 - r;
    int64_t got = source.Read(rowAt(m_Pixels, row, m_Stride), m_Stride);
    // Only the last row read may come up short, and only if the caller allows it. In a top-down
    // file that is the bottom row.
    if (got != m_Stride && !(shortTopRow && r == m_Rows - 1)) return 0;
  }
  return 1;
}

// The order is fixed: the headers give the sizes and depth, the palette follows them in the file,
// and only then can the pixels be allocated and read. Returns 1 with pixels held, or 0 with
// m_Pixels null.
int BmpImageClass::ReadBmp(ImageSourceClass& source, const char* path, bool shortTopRow) {
  if (!ReadHeaders(source, path) || !ReadPalette(source)) return 0;
  int size = m_Stride * m_Rows;
  // Zeroed, so that a top row cut short reads as black rather than as old memory.
  m_Pixels = new (std::nothrow) uint8_t[size_t(size)]();
  if (!m_Pixels) {
    shellPrintf("...unable to allocate enough memory for .BMP file (size %d)!", size);
    return 0;
  }
  // A failed read drops the buffer again, so that IsValid does not report a half-read picture.
  if (!ReadRows(source, shortTopRow)) {
    delete[] m_Pixels;
    m_Pixels = nullptr;
    shellPrintf("...error reading .BMP file!");
    return 0;
  }
  return 1;
}

void BmpImageClass::SetFileName(const char* path) { copyName(m_FileName, sizeof m_FileName, path); }

int BmpImageClass::IsValid() const { return m_Pixels != nullptr; }

// Writes from what is held in memory: file header, info header, palette at 8 bits, then the rows.
// A failure part way returns 0 and leaves what was written so far.
int BmpImageClass::WriteFile(const char* path) {
  int file = createFile(path);
  if (file == -1) {
    shellPrintf("...unable to create .BMP file %s!", path ? path : "");
    return 0;
  }
  FileGuard guard{file};
  int bits = m_InfoHeader.bitCount;
  // The rows follow the header and palette directly, whatever the file read had
  // between them (or the icon container before them): offset and size say so.
  uint32_t dataOffset = BMP_FILE_HEADER_SIZE + BMP_INFO_SIZE + (bits == 8 ? IMG_PALETTE_BYTES : 0);
  // Padding is included. A 24-bit image of 5 x 3 has a stride of 16, so 48 bytes of rows, and the
  // file size given below is 54 + 48 = 102.
  uint32_t imageBytes = uint32_t(m_Stride) * uint32_t(m_Rows);
  uint8_t header[BMP_FILE_HEADER_SIZE];
  putLE16(header, m_FileHeader.type);
  putLE32(header + 2, dataOffset + imageBytes);
  putLE32(header + 6, m_FileHeader.reserved);
  putLE32(header + 10, dataOffset);
  if (!writeAll(file, header, sizeof header)) {
    shellPrintf("...error writing .BMP file header for %s!", path);
    return 0;
  }
  const BmpInfoHeader& h = m_InfoHeader;
  uint8_t info[BMP_INFO_SIZE];
  // Only the 40-byte form is written, whatever size the file read had.
  putLE32(info, BMP_INFO_SIZE);
  putLE32(info + 4, uint32_t(h.width));
  putLE32(info + 8, uint32_t(h.height));
  putLE16(info + 12, h.planes);
  putLE16(info + 14, h.bitCount);
  putLE32(info + 16, h.compression);
  putLE32(info + 20, h.imageSize);
  putLE32(info + 24, uint32_t(h.xPelsPerMeter));
  putLE32(info + 28, uint32_t(h.yPelsPerMeter));
  putLE32(info + 32, h.colorsUsed);
  putLE32(info + 36, h.colorsImportant);
  if (!writeAll(file, info, sizeof info)) {
    shellPrintf("...error writing .BMP file info for %s!", path);
    return 0;
  }
  // The full table is written even if colorsUsed names fewer colours. dataOffset counts all of it,
  // so a reader that seeks there finds the first row.
  if (bits == 8 && !writeAll(file, m_Palette, sizeof m_Palette)) {
    shellPrintf("...error writeing .BMP file palette!");
    return 0;
  }
  // A negative height held from a top-down file keeps its row order.
  bool topDown = h.height < 0;
  // The same mapping as in ReadRows: without a negative height, the bottom row of memory is
  // written first.
  for (int r = 0; r < m_Rows; ++r) {
    int row = topDown ? r : m_Rows - 1 - r;
    if (!m_Pixels || !writeAll(file, rowAt(m_Pixels, row, m_Stride), m_Stride)) {
      shellPrintf("...error writing .BMP file!");
      return 0;
    }
  }
  return 1;
}

int BmpImageClass::GetWidth() const { return m_InfoHeader.width; }
// Uses the row count, not the header's height, which is negative for a top-down file.
int BmpImageClass::GetHeight() const { return m_Rows; }
int BmpImageClass::GetDepth() const { return m_InfoHeader.bitCount; }
int BmpImageClass::GetPitch() const { return m_Stride; }
int BmpImageClass::GetImageSize() const { return m_Stride * m_Rows; }

int BmpImageClass::GetFormat() const {
  if (m_InfoHeader.bitCount == 8) return IMG_FORMAT_P8;
  if (m_InfoHeader.bitCount == 24) return IMG_FORMAT_R8G8B8;
  return IMG_FORMAT_UNKNOWN;
}

// Copies the clipped area into a buffer of the caller's format. dstPitch is in bytes, and the
// buffer must have room for the area at its destination.
int BmpImageClass::CopyToBuffer(void* dst, int dstPitch, const PixelFormatInfo* fmt, const int* srcRect,
                                const int* dstPoint) {
  if (!m_Pixels) {
    shellPrintf("...invalid .bmp file!");
    return 0;
  }
  int bits = fmt ? fmt->bitsPerPixel : 0;
  bool indices = m_InfoHeader.bitCount == 8;
  // A null format counts as 0 bits and is refused. An 8-bit buffer can be served only from an
  // 8-bit picture, as no colours are matched to a palette here.
  if (!(bits == 16 || bits == 24 || bits == 32 || (bits == 8 && indices))) {
    shellPrintf("...buffer color depth of %d is unsupported!", bits);
    return 0;
  }
  int bytes = bits / 8;
  CopyArea a = clipArea(GetWidth(), GetHeight(), srcRect, dstPoint);
  for (int y = a.top; y < a.bottom; ++y) {
    const uint8_t* src = rowAt(m_Pixels, y, m_Stride);
    uint8_t* out = rowAt(dst, int64_t(a.y) + y - a.top, dstPitch) + int64_t(a.x) * bytes;
    for (int x = a.left; x < a.right; ++x, out += bytes) {
      uint32_t rgb;
      if (indices) {
        if (bits == 8) {
          *out = src[x];
          // The index is passed on as it is, so the caller needs this picture's palette to show
          // it. The loop still moves out forward.
          continue;
        }
        rgb = readBgr(m_Palette + 4 * src[x]);
      } else {
        rgb = readBgr(src + 3 * x);
      }
      // A 24-bit buffer gets blue, green, red whatever masks fmt holds; the 16 and 32-bit ones are
      // packed by their masks.
      if (bits == 24)
        writeBgr(out, rgb);
      else
        writePixel(out, bytes, imgPackColor(rgb, fmt));
    }
  }
  return 1;
}

int BmpImageClass::CopyPixels(void* dst) {
  if (!m_Pixels) {
    shellPrintf("...invalid .bmp file!");
    return 0;
  }
  // dst must hold GetImageSize() bytes. Rows come top first and keep their padding, so the reader
  // of dst has to step by GetPitch().
  memcpy(dst, m_Pixels, size_t(GetImageSize()));
  return 1;
}

// Replaces the whole picture. src must hold at least as many rows and pixels as this image,
// srcPitch bytes apart and the top row first.
int BmpImageClass::imgCopyBufferToImage(const void* src, int srcPitch, const PixelFormatInfo* srcFmt) {
  if (!m_Pixels) {
    shellPrintf("...invalid .bmp file!");
    return 0;
  }
  if (m_InfoHeader.bitCount != 24) {
    shellPrintf("...copying to %d bit .bmp is not supported!!", m_InfoHeader.bitCount);
    return 0;
  }
  int bits = srcFmt ? srcFmt->bitsPerPixel : 0;
  if (bits != 16 && bits != 24 && bits != 32) {
    shellPrintf("...buffer color depth of %d is unsupported!", bits);
    return 0;
  }
  int width = GetWidth();
  int bytes = bits / 8;
  for (int y = 0; y < m_Rows; ++y) {
    const uint8_t* in = rowAt(src, y, srcPitch);
    uint8_t* out = rowAt(m_Pixels, y, m_Stride);
    if (bits == 24) {
      // Copies only the pixels: the two pitches may differ, and the padding of the image's row is
      // left alone. The masks of a 24-bit source are not looked at.
      memcpy(out, in, size_t(width) * 3);
      continue;
    }
    for (int x = 0; x < width; ++x) writeBgr(out + 3 * x, imgUnpackColor(readPixel(in + x * bytes, bytes), srcFmt));
  }
  return 1;
}

void* BmpImageClass::GetPixels() { return m_Pixels; }
// A 24-bit image does hold a made palette, but here it counts as having none.
void* BmpImageClass::GetPalette() { return m_InfoHeader.bitCount == 8 ? m_Palette : nullptr; }
// Counted in entries, not bytes, and the same at both depths.
int BmpImageClass::GetPaletteSize() const { return IMG_PALETTE_ENTRIES; }

int BmpImageClass::GetFileName(char* out, int size) const {
  // With no name stored, out is left untouched; test the result before using it.
  if (!m_FileName[0]) return 0;
  copyName(out, size, m_FileName);
  return 1;
}

// Bit 0 of flags also deletes the object, which must then come from new and not be used again.
// Without it the object lives on as an invalid image, and the null pointer keeps the destructor
// from freeing the pixels twice.
void BmpImageClass::Destroy(int flags) {
  delete[] m_Pixels;
  m_Pixels = nullptr;
  if (flags & 1) delete this;
}

// first and last are both included, and each entry lands at its own index in dst. For 10 to 19, 40
// bytes are written from byte 40 on, so dst needs room for last + 1 entries. An empty range copies
// nothing and still returns 1.
int BmpImageClass::GetPaletteEntries(void* dst, int first, int last) const {
  if (!m_Pixels || !dst) return 0;
  if (first < 0) first = 0;
  if (last > IMG_PALETTE_ENTRIES - 1) last = IMG_PALETTE_ENTRIES - 1;
  if (first <= last) memcpy(static_cast<uint8_t*>(dst) + 4 * first, m_Palette + 4 * first, size_t(last - first + 1) * 4);
  return 1;
}

// ---- icon container ---------------------------------------------------------------

IconImageClass::IconImageClass(const char* path) {
  int file = openFile(path);
  if (file == -1) {
    shellPrintf("...unable to open .BMP file %s!", path ? path : "");
    return;
  }
  FileGuard guard{file};
  FileSource source(file);
  uint8_t head[6];
  // The container starts with three 16-bit words. The second must be 1, the type for icons, and
  // the third, the number of pictures, must not be 0.
  if (source.Read(head, sizeof head) != sizeof head || getLE16(head + 2) != 1 || getLE16(head + 4) == 0) {
    shellPrintf("...error reading .ICO file!");
    return;
  }
  // Passing false demands that every row is complete, the last one read too, unlike for a .BMP
  // file.
  if (ReadBmp(source, path, false)) SetFileName(path);
}

// ---- TGA --------------------------------------------------------------------------

TgaImageClass::TgaImageClass(const char* path) {
  int file = openFile(path);
  if (file == -1) {
    shellPrintf("...unable to open .TGA file %s!", path ? path : "");
    return;
  }
  FileGuard guard{file};
  FileSource source(file);
  if (ReadTga(source, path)) copyName(m_FileName, sizeof m_FileName, path);
}

TgaImageClass::TgaImageClass(const void* data, size_t size, const char* name) {
  MemorySource source(data, size);
  if (!name) name = "";
  if (ReadTga(source, name)) copyName(m_FileName, sizeof m_FileName, name);
}

TgaImageClass::TgaImageClass(int width, int height, int depth) { MakeBlank(width, height, depth); }

TgaImageClass::TgaImageClass(int size, int depth) { MakeBlank(size, size, depth); }

TgaImageClass::~TgaImageClass() { delete[] m_Pixels; }

void TgaImageClass::MakeBlank(int width, int height, int depth) {
  if (depth != 16 && depth != 24 && depth != 32) {
    shellPrintf("...targa color depth of %d bit is not supported!!", depth);
    return;
  }
  // The file holds 16-bit sides; a larger one would be cut.
  if (width < 1 || height < 1 || width > 0xFFFF || height > 0xFFFF ||
      int64_t(width) * height * (depth / 8) > INT_MAX) {
    shellPrintf("...invalid .TGA image size %d x %d!", width, height);
    return;
  }
  m_Header = {};
  m_Header.imageType = TGA_TRUE_COLOR;
  m_Header.width = static_cast<uint16_t>(width);
  m_Header.height = static_cast<uint16_t>(height);
  m_Header.pixelDepth = static_cast<uint8_t>(depth);
  // A blank image is marked as stored from the top, the same order as in memory, so WritePixels
  // can write it in one piece.
  m_Header.descriptor = TGA_FROM_TOP;
  // Targa rows have no padding: five pixels of 24 bits take 15 bytes, where a BMP row takes 16.
  m_Pitch = width * depth / 8;
  m_Size = height * m_Pitch;
  m_Pixels = new (std::nothrow) uint8_t[size_t(m_Size)]();
  if (!m_Pixels) shellPrintf("...unable to allocate enough memory for .TGA file (size %d)!", m_Size);
}

// Checks the header, allocates, then lets ReadPixels fill the buffer. Returns 1 with pixels held,
// or 0 with m_Pixels null.
int TgaImageClass::ReadTga(ImageSourceClass& source, const char* path) {
  uint8_t h[TGA_HEADER_SIZE];
  if (source.Read(h, sizeof h) != sizeof h) {
    shellPrintf("...error reading .TGA file header for %s!", path);
    return 0;
  }
  m_Header.idLength = h[0];
  m_Header.colorMapType = h[1];
  m_Header.imageType = h[2];
  // The five bytes stay raw: first index, number of entries and bits per entry of a colour map.
  // ReadPixels takes the last two from here.
  memcpy(m_Header.colorMapSpec, h + 3, 5);
  m_Header.xOrigin = getLE16(h + 8);
  m_Header.yOrigin = getLE16(h + 10);
  m_Header.width = getLE16(h + 12);
  m_Header.height = getLE16(h + 14);
  m_Header.pixelDepth = h[16];
  m_Header.descriptor = h[17];
  int depth = m_Header.pixelDepth;
  if (depth != 16 && depth != 24 && depth != 32) {
    shellPrintf("...color depth of %d bit is not supported!!", depth);
    return 0;
  }
  // Type 2 is uncompressed true colour. Run-length coded, grey and colour-mapped files have other
  // numbers and stop here.
  if (m_Header.imageType != TGA_TRUE_COLOR) {
    shellPrintf("...unsupported targa image type, %d!", m_Header.imageType);
    return 0;
  }
  int64_t pitch = int64_t(depth) * m_Header.width / 8;
  int64_t size = pitch * m_Header.height;
  // A width or height of 0 makes the size 0 and is refused with the too large ones.
  if (size < 1 || size > INT_MAX) {
    shellPrintf("...invalid .TGA image size %d x %d in %s!", m_Header.width, m_Header.height, path);
    return 0;
  }
  m_Pitch = static_cast<int>(pitch);
  m_Size = static_cast<int>(size);
  // Not zeroed, unlike for BMP: ReadPixels fails on any short row, so a picture that is kept has
  // had all its bytes filled.
  m_Pixels = new (std::nothrow) uint8_t[size_t(m_Size)];
  if (!m_Pixels) {
    shellPrintf("...unable to allocate enough memory for .TGA file (size %d)!", m_Size);
    return 0;
  }
  if (!ReadPixels(source)) {
    delete[] m_Pixels;
    m_Pixels = nullptr;
    shellPrintf("...error reading .TGA file!");
    return 0;
  }
  return 1;
}

int TgaImageClass::ReadPixels(ImageSourceClass& source) {
  // The pixels follow the image ID and, in a true-colour file that has one anyway,
  // the colour map; neither is a pixel.
  if (source.Read(m_ImageId, m_Header.idLength) != m_Header.idLength) return 0;
  // Without a map the source already stands at the pixels after the image ID, and no seek is
  // needed.
  if (m_Header.colorMapType == 1) {
    int64_t entries = getLE16(m_Header.colorMapSpec + 2);
    // Entry bits are rounded up to whole bytes, so 15 bits take 2. A map of 256 entries of 24 bits
    // and no ID puts the pixels at 18 + 0 + 768 = 786.
    int64_t entryBytes = (m_Header.colorMapSpec[4] + 7) / 8;
    if (!source.Seek(TGA_HEADER_SIZE + m_Header.idLength + entries * entryBytes)) return 0;
  }
  int descriptor = m_Header.descriptor & (TGA_FROM_RIGHT | TGA_FROM_TOP);
  // Top left first is the order kept in memory, so one read does for the whole picture.
  if (descriptor == TGA_FROM_TOP) return source.Read(m_Pixels, m_Size) == m_Size;
  int height = m_Header.height;
  int bytes = m_Header.pixelDepth / 8;
  for (int r = 0; r < height; ++r) {
    int row = descriptor & TGA_FROM_TOP ? r : height - 1 - r;
    uint8_t* p = rowAt(m_Pixels, row, m_Pitch);
    if (source.Read(p, m_Pitch) != m_Pitch) return 0;
    if (descriptor & TGA_FROM_RIGHT) {
      // Swaps whole pixels from both ends towards the middle, keeping the bytes inside each pixel
      // in order. With three pixels the outer two change places and the middle one stays.
      for (uint8_t *a = p, *b = p + m_Pitch - bytes; a < b; a += bytes, b -= bytes)
        for (int i = 0; i < bytes; ++i) std::swap(a[i], b[i]);
    }
  }
  return 1;
}

// Undoes what ReadPixels did, so the rows again match the descriptor that WriteFile puts in the
// header. m_Pixels must not be null.
int TgaImageClass::WritePixels(int file) {
  int descriptor = m_Header.descriptor & (TGA_FROM_RIGHT | TGA_FROM_TOP);
  if (descriptor == TGA_FROM_TOP) return writeAll(file, m_Pixels, m_Size);
  int height = m_Header.height;
  int bytes = m_Header.pixelDepth / 8;
  // Rows are mirrored in a separate buffer, so that writing leaves the picture in memory
  // unchanged.
  uint8_t* reversed = new (std::nothrow) uint8_t[size_t(m_Pitch)];
  if (!reversed) return 0;
  bool ok = true;
  // A failed row ends the loop through ok instead of a return, so that the buffer is still freed.
  for (int r = 0; r < height && ok; ++r) {
    int row = descriptor & TGA_FROM_TOP ? r : height - 1 - r;
    const uint8_t* p = rowAt(m_Pixels, row, m_Pitch);
    if (descriptor & TGA_FROM_RIGHT) {
      // The first pixel goes to the end of the row: with a pitch of 9 and 3 bytes a pixel, offsets
      // 0, 3 and 6 go to 6, 3 and 0.
      for (int x = 0; x < m_Pitch; x += bytes) memcpy(reversed + m_Pitch - bytes - x, p + x, size_t(bytes));
      p = reversed;
    }
    ok = writeAll(file, p, m_Pitch);
  }
  delete[] reversed;
  return ok;
}

int TgaImageClass::IsValid() const { return m_Pixels != nullptr; }

int TgaImageClass::WriteFile(const char* path) {
  int file = createFile(path);
  if (file == -1) {
    shellPrintf("...unable to create .TGA file %s!", path ? path : "");
    return 0;
  }
  FileGuard guard{file};
  uint8_t h[TGA_HEADER_SIZE];
  h[0] = m_Header.idLength;
  // A colour map of a file read is not kept, so the written file has none.
  h[1] = 0;
  h[2] = m_Header.imageType;
  memset(h + 3, 0, 5);
  putLE16(h + 8, m_Header.xOrigin);
  putLE16(h + 10, m_Header.yOrigin);
  putLE16(h + 12, m_Header.width);
  putLE16(h + 14, m_Header.height);
  h[16] = m_Header.pixelDepth;
  // The descriptor is kept as read, so the file gets back the corner it started from; WritePixels
  // orders the rows by the same bits.
  h[17] = m_Header.descriptor;
  // The ID follows the header directly, and its length must agree with h[0]. A length of 0 writes
  // nothing and succeeds.
  if (!writeAll(file, h, sizeof h) || !writeAll(file, m_ImageId, m_Header.idLength)) {
    shellPrintf("...error writing .TGA file header for %s!", path);
    return 0;
  }
  if (!m_Pixels || !WritePixels(file)) {
    shellPrintf("...error writing .TGA file!");
    return 0;
  }
  return 1;
}

int TgaImageClass::GetWidth() const { return m_Header.width; }
int TgaImageClass::GetHeight() const { return m_Header.height; }
int TgaImageClass::GetDepth() const { return m_Header.pixelDepth; }
int TgaImageClass::GetPitch() const { return m_Pitch; }
int TgaImageClass::GetImageSize() const { return m_Size; }

// The copy functions use this to find the masks of the picture's own pixels, so it has to match
// the layout that was read.
int TgaImageClass::GetFormat() const {
  switch (m_Header.pixelDepth) {
    case 16:
      return IMG_FORMAT_A1R5G5B5;
    case 24:
      return IMG_FORMAT_R8G8B8;
    case 32:
      return IMG_FORMAT_A8R8G8B8;
    default:
      return IMG_FORMAT_UNKNOWN;
  }
}

// Works like the BMP version, but an 8-bit buffer is refused since there are no indices to give.
int TgaImageClass::CopyToBuffer(void* dst, int dstPitch, const PixelFormatInfo* fmt, const int* srcRect,
                                const int* dstPoint) {
  if (!m_Pixels) {
    shellPrintf("...invalid .tga file!");
    return 0;
  }
  int bits = fmt ? fmt->bitsPerPixel : 0;
  // A null fmt has become 0 bits and returns here, before *fmt is used below.
  if (bits != 16 && bits != 24 && bits != 32) {
    shellPrintf("...buffer color depth of %d is unsupported!", bits);
    return 0;
  }
  int depth = m_Header.pixelDepth;
  int srcBytes = depth / 8, dstBytes = bits / 8;
  PixelFormatInfo own;
  imgGetPixelFormat(&own, GetFormat());
  // Into the picture's own format (the tiles of a picture) the bytes are copied, so
  // alpha and the attribute bit survive; unpacking would lose them.
  bool copy = (depth == 24 && bits == 24) || sameFormat(own, *fmt);
  CopyArea a = clipArea(GetWidth(), GetHeight(), srcRect, dstPoint);
  for (int y = a.top; y < a.bottom; ++y) {
    const uint8_t* src = rowAt(m_Pixels, y, m_Pitch) + int64_t(a.left) * srcBytes;
    uint8_t* out = rowAt(dst, int64_t(a.y) + y - a.top, dstPitch) + int64_t(a.x) * dstBytes;
    if (copy) {
      // A rectangle outside the picture can leave right below left. That difference, turned into
      // size_t, would become a huge length.
      if (a.right > a.left) memcpy(out, src, size_t(a.right - a.left) * size_t(srcBytes));
      continue;
    }
    for (int x = a.left; x < a.right; ++x, src += srcBytes, out += dstBytes) {
      uint32_t v = readPixel(src, srcBytes);
      uint32_t rgb = imgUnpackColor(v, &own);
      // Only from 32 to 32 bits is alpha carried along, from the top byte of the pixel: 0x80FF0000
      // passes 0x80. Other pairs pack the colour alone.
      uint32_t packed = depth == 32 && bits == 32 ? imgPackColorAlpha(rgb, v >> 24, fmt) : imgPackColor(rgb, fmt);
      writePixel(out, dstBytes, packed);
    }
  }
  return 1;
}

int TgaImageClass::CopyPixels(void* dst) {
  if (!m_Pixels) {
    shellPrintf("...invalid .tga file!");
    return 0;
  }
  // dst must hold GetImageSize() bytes; the rows come top first and without padding.
  memcpy(dst, m_Pixels, size_t(m_Size));
  return 1;
}

// Overwrites the whole picture from a buffer that starts with the top row, so src must cover the
// image's full width and height.
int TgaImageClass::imgCopyBufferToImage(const void* src, int srcPitch, const PixelFormatInfo* srcFmt) {
  if (!m_Pixels) {
    shellPrintf("...invalid .tga file!");
    return 0;
  }
  int bits = srcFmt ? srcFmt->bitsPerPixel : 0;
  if (bits != 16 && bits != 24 && bits != 32) return 1;
  int depth = m_Header.pixelDepth;
  int width = m_Header.width;
  int srcBytes = bits / 8, dstBytes = depth / 8;
  PixelFormatInfo own;
  imgGetPixelFormat(&own, GetFormat());
  for (int y = 0; y < m_Header.height; ++y) {
    const uint8_t* in = rowAt(src, y, srcPitch);
    uint8_t* out = rowAt(m_Pixels, y, m_Pitch);
    // With 24 bits on both sides the bytes are taken over row by row, without looking at the masks
    // of srcFmt.
    if (bits == 24 && depth == 24) {
      memcpy(out, in, size_t(width) * 3);
      continue;
    }
    for (int x = 0; x < width; ++x, in += srcBytes, out += dstBytes) {
      // Alpha in the source does not get through: even 32 to 32 bits goes by the plain colour,
      // unlike in CopyToBuffer.
      uint32_t rgb = imgUnpackColor(readPixel(in, srcBytes), srcFmt);
      if (depth == 24)
        writeBgr(out, rgb);
      else
        writePixel(out, dstBytes, imgPackColor(rgb, &own));
    }
  }
  return 1;
}

void* TgaImageClass::GetPixels() { return m_Pixels; }
void* TgaImageClass::GetPalette() { return nullptr; }
int TgaImageClass::GetPaletteSize() const { return 0; }

int TgaImageClass::GetFileName(char* out, int size) const {
  if (!m_FileName[0]) return 0;
  copyName(out, size, m_FileName);
  return 1;
}

// The same contract as for BMP: bit 0 deletes the object, and otherwise it stays as an invalid
// image.
void TgaImageClass::Destroy(int flags) {
  delete[] m_Pixels;
  m_Pixels = nullptr;
  if (flags & 1) delete this;
}

// ---- making images ----------------------------------------------------------------

namespace {

enum class ImageKind { NONE, BMP, TGA, ICO };

// Goes by the extension alone, in upper or lower case, and does not look at the contents. A BMP
// file named .tga is given to the TGA reader, which judges its header.
ImageKind kindOf(const char* path) {
  char ext[16];
  pathGetExtension(path, ext, sizeof ext);
  if (strCompareNoCase(ext, "BMP") == 0) return ImageKind::BMP;
  if (strCompareNoCase(ext, "TGA") == 0) return ImageKind::TGA;
  if (strCompareNoCase(ext, "ICO") == 0) return ImageKind::ICO;
  return ImageKind::NONE;
}

// Turns an image that failed to load into null. Release deletes it, so image must come from new; a
// null from a failed new passes through.
ImageClass* keptIfValid(ImageClass* image) {
  if (image && !image->IsValid()) {
    image->Release();
    image = nullptr;
  }
  return image;
}

}  // namespace

// The caller owns the result and gives it back with Release. Null stands for no path, an unknown
// extension, no memory or a file that was refused.
ImageClass* imgLoadImageFile(const char* path) {
  if (!path) return nullptr;
  switch (kindOf(path)) {
    case ImageKind::BMP:
      return keptIfValid(new (std::nothrow) BmpImageClass(path));
    case ImageKind::TGA:
      return keptIfValid(new (std::nothrow) TgaImageClass(path));
    case ImageKind::ICO:
      return keptIfValid(new (std::nothrow) IconImageClass(path));
    default:
      return nullptr;
  }
}

// name need not be a real file: its extension picks the decoder, and it is kept as the file name.
// The pixels are copied, so data may be freed afterwards. Icons are read only from files and give
// null here.
ImageClass* imgReadImage(const void* data, size_t size, const char* name) {
  if (!name) return nullptr;
  switch (kindOf(name)) {
    case ImageKind::BMP:
      return keptIfValid(new (std::nothrow) BmpImageClass(data, size, name));
    case ImageKind::TGA:
      return keptIfValid(new (std::nothrow) TgaImageClass(data, size, name));
    default:
      return nullptr;
  }
}

// Makes a TGA image, so depth must be 16, 24 or 32. The result does not pass through keptIfValid:
// a refused size or depth gives an object whose IsValid answers 0, and the caller must test for
// that as well as for null.
ImageClass* imgCreateImage(int width, int height, int depth) {
  return new (std::nothrow) TgaImageClass(width, height, depth);
}

ImageClass* imgCreateImage(int size, int depth) { return new (std::nothrow) TgaImageClass(size, depth); }
