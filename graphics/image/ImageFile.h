// Images of the graphics engine: BMP files (8 and 24 bit), the icon container of a
// BMP picture, and uncompressed true-colour TGA (16, 24 and 32 bit); the pixel kinds
// with their packing rules; and the image utilities. Every file goes through the
// file manager, so images can come from catalogs.
#pragma once
#include <cstddef>
#include <cstdint>

// Pixel kinds, as the texture code maps them to device formats.
enum ImagePixelFormat : int {
  IMG_FORMAT_UNKNOWN = 0,
  IMG_FORMAT_P8 = 1,  // palette index
  IMG_FORMAT_A8 = 2,
  IMG_FORMAT_L8 = 3,
  IMG_FORMAT_R3G3B2 = 4,
  IMG_FORMAT_R5G6B5 = 5,
  IMG_FORMAT_A1R5G5B5 = 6,
  IMG_FORMAT_A4R4G4B4 = 7,
  IMG_FORMAT_A8L8 = 8,
  IMG_FORMAT_R8G8B8 = 9,     // bytes blue, green, red
  IMG_FORMAT_A8R8G8B8 = 10,  // bytes blue, green, red, alpha
};

// How a pixel value holds red, green and blue. Loss is the number of low bits a
// channel drops from 8; shift where its field starts.
struct PixelFormatInfo {
  int bitsPerPixel;
  uint8_t blueLoss, greenLoss, redLoss;
  uint8_t blueShift, greenShift, redShift;
  uint32_t redMask, greenMask, blueMask;
};

// Kinds without masks (P8, A8, L8, A8L8, unknown) get bits 0 and masks 0.
void imgGetPixelFormat(PixelFormatInfo* info, int kind);
void imgInitPixelFormat(PixelFormatInfo* info, int bits, uint32_t redMask, uint32_t greenMask, uint32_t blueMask);
// Colours are 0x00RRGGBB.
uint32_t imgPackColor(uint32_t rgb, const PixelFormatInfo* info);
uint32_t imgPackColorAlpha(uint32_t rgb, uint32_t alpha, const PixelFormatInfo* info);
// Bits 24 to 31 of the answer are 0.
uint32_t imgUnpackColor(uint32_t pixel, const PixelFormatInfo* info);

constexpr int IMG_MAX_FILE_NAME = 260;
constexpr int IMG_PALETTE_ENTRIES = 256;
constexpr int IMG_PALETTE_BYTES = 1024;  // blue, green, red and a fourth byte per entry

// An image in memory: top row first, pixels left to right. Owned by whoever made it;
// ends with Release.
class ImageClass {
 public:
  // 1 when the pixel buffer exists.
  virtual int IsValid() const = 0;
  // Frees the pixels and deletes the object.
  virtual void Release();
  // BMP kinds write a BMP file, TGA a TGA file; 1 when everything was written.
  virtual int WriteFile(const char* path) = 0;
  virtual int GetWidth() const = 0;
  virtual int GetHeight() const = 0;
  virtual int GetDepth() const = 0;
  // Bytes from one row to the next (BMP rows are padded to 4 bytes).
  virtual int GetPitch() const = 0;
  virtual int GetImageSize() const = 0;
  // An ImagePixelFormat; 0 for none.
  virtual int GetFormat() const = 0;
  // Copies the image, or srcRect (left, top, right, bottom; right and bottom exclusive,
  // limited to the image), into dst at dstPoint (x, y; the origin when null), converted
  // to fmt's bits per pixel. 0 without pixels or for a target it cannot write.
  virtual int CopyToBuffer(void* dst, int dstPitch, const PixelFormatInfo* fmt, const int* srcRect,
                           const int* dstPoint) = 0;
  virtual int CopyAllToBuffer(void* dst, int dstPitch, const PixelFormatInfo* fmt);
  // GetImageSize bytes into dst; 0 without pixels.
  virtual int CopyPixels(void* dst) = 0;
  // Fills the image from a caller's buffer of the image's width and height in srcFmt;
  // 0 without pixels or for a pair of depths it does not convert.
  virtual int imgCopyBufferToImage(const void* src, int srcPitch, const PixelFormatInfo* srcFmt) = 0;
  // Valid until Release; null without pixels.
  virtual void* GetPixels() = 0;
  // The 1024-byte palette of an 8-bit BMP image, else null.
  virtual void* GetPalette() = 0;
  virtual int GetPaletteSize() const = 0;
  // 1 and the name (cut to size - 1 characters) when the image was read from a file, else 0.
  virtual int GetFileName(char* out, int size) const = 0;
  // Frees the pixels; bit 0 of flags also deletes the object.
  virtual void Destroy(int flags) = 0;

  virtual ~ImageClass() = default;
};

// The BMP header fields, as read or made.
struct BmpFileHeader {
  uint16_t type;
  uint32_t fileSize;
  uint32_t reserved;
  uint32_t dataOffset;
};
struct BmpInfoHeader {
  uint32_t infoSize;
  int32_t width;
  int32_t height;  // negative: the file stores its rows from the top
  uint16_t planes;
  uint16_t bitCount;
  uint32_t compression;
  uint32_t imageSize;
  int32_t xPelsPerMeter;
  int32_t yPelsPerMeter;
  uint32_t colorsUsed;
  uint32_t colorsImportant;
};

// Where a reader takes its bytes from: a file of the file manager, or bytes in memory.
class ImageSourceClass {
 public:
  virtual ~ImageSourceClass() = default;
  // Bytes read; fewer only at the end.
  virtual int64_t Read(void* buffer, int64_t bytes) = 0;
  // To an offset from the start; false when it cannot get there.
  virtual bool Seek(int64_t offset) = 0;
};

class BmpImageClass : public ImageClass {
 public:
  // Reads a BMP file; check IsValid.
  explicit BmpImageClass(const char* path);
  // Reads a BMP file's bytes held in memory; name is the file they came from.
  BmpImageClass(const void* data, size_t size, const char* name);
  // A blank image of 8 or 24 bits with the R3G3B2 palette.
  BmpImageClass(int width, int height, int bits);
  BmpImageClass(int size, int bits);
  ~BmpImageClass() override;

  int IsValid() const override;
  int WriteFile(const char* path) override;
  int GetWidth() const override;
  int GetHeight() const override;
  int GetDepth() const override;
  int GetPitch() const override;
  int GetImageSize() const override;
  int GetFormat() const override;
  int CopyToBuffer(void* dst, int dstPitch, const PixelFormatInfo* fmt, const int* srcRect,
                   const int* dstPoint) override;
  int CopyPixels(void* dst) override;
  int imgCopyBufferToImage(const void* src, int srcPitch, const PixelFormatInfo* srcFmt) override;
  void* GetPixels() override;
  void* GetPalette() override;
  int GetPaletteSize() const override;
  int GetFileName(char* out, int size) const override;
  void Destroy(int flags) override;

  // Palette entries first to last (4 bytes each) into dst at the same positions; 0 and
  // nothing copied without pixels.
  int GetPaletteEntries(void* dst, int first, int last) const;

 protected:
  BmpImageClass();
  // Reads from the source's current position: header, info, palette, rows. With
  // shortTopRow the last row read may end early.
  int ReadBmp(ImageSourceClass& source, const char* path, bool shortTopRow);
  void SetFileName(const char* path);

  BmpFileHeader m_FileHeader{};
  BmpInfoHeader m_InfoHeader{};
  uint8_t m_Palette[IMG_PALETTE_BYTES] = {};
  char m_FileName[IMG_MAX_FILE_NAME] = {};
  uint8_t* m_Pixels = nullptr;
  int m_Stride = 0;
  int m_Rows = 0;

 private:
  void MakeBlank(int width, int height, int bits);
  int ReadHeaders(ImageSourceClass& source, const char* path);
  int ReadPalette(ImageSourceClass& source);
  int ReadRows(ImageSourceClass& source, bool shortTopRow);
};

// A BMP picture behind a 6-byte header (reserved, type 1, image count); read only,
// written back as a plain BMP.
class IconImageClass : public BmpImageClass {
 public:
  explicit IconImageClass(const char* path);
};

struct TgaHeader {
  uint8_t idLength;
  uint8_t colorMapType;
  uint8_t imageType;
  uint8_t colorMapSpec[5];
  uint16_t xOrigin;
  uint16_t yOrigin;
  uint16_t width;
  uint16_t height;
  uint8_t pixelDepth;
  uint8_t descriptor;  // bit 4: rows from the right, bit 5: rows from the top
};

class TgaImageClass : public ImageClass {
 public:
  // Reads a TGA file; check IsValid.
  explicit TgaImageClass(const char* path);
  // Reads a TGA file's bytes held in memory; name is the file they came from.
  TgaImageClass(const void* data, size_t size, const char* name);
  // A blank image of 16, 24 or 32 bits, top-left origin.
  TgaImageClass(int width, int height, int depth);
  TgaImageClass(int size, int depth);
  ~TgaImageClass() override;

  int IsValid() const override;
  int WriteFile(const char* path) override;
  int GetWidth() const override;
  int GetHeight() const override;
  int GetDepth() const override;
  int GetPitch() const override;
  int GetImageSize() const override;
  int GetFormat() const override;
  int CopyToBuffer(void* dst, int dstPitch, const PixelFormatInfo* fmt, const int* srcRect,
                   const int* dstPoint) override;
  int CopyPixels(void* dst) override;
  int imgCopyBufferToImage(const void* src, int srcPitch, const PixelFormatInfo* srcFmt) override;
  void* GetPixels() override;
  void* GetPalette() override;
  int GetPaletteSize() const override;
  int GetFileName(char* out, int size) const override;
  void Destroy(int flags) override;

 private:
  void MakeBlank(int width, int height, int depth);
  int ReadTga(ImageSourceClass& source, const char* path);
  int ReadPixels(ImageSourceClass& source);
  int WritePixels(int file);

  TgaHeader m_Header{};
  uint8_t m_ImageId[255] = {};  // kept so that a file written back keeps its ID
  char m_FileName[IMG_MAX_FILE_NAME] = {};
  uint8_t* m_Pixels = nullptr;
  int m_Pitch = 0;
  int m_Size = 0;
};

// By the extension, without regard to case: "BMP", "TGA" or "ICO". Null for any other
// extension and for a file that cannot be read. The caller releases the image.
ImageClass* imgLoadImageFile(const char* path);
// The same for a file's bytes held in memory, the kind taken from name's extension.
ImageClass* imgReadImage(const void* data, size_t size, const char* name);
// A blank TGA image; null when the object cannot be made. Check IsValid.
ImageClass* imgCreateImage(int width, int height, int depth);
ImageClass* imgCreateImage(int size, int depth);

// The utilities answer new images owned by the caller, null on failure.
// Nearest pixel; kinds P8 and R8G8B8 give a BMP, A8R8G8B8 a 32-bit TGA.
ImageClass* imgScaleImage(ImageClass* image, int width, int height);
// Kinds P8 and R8G8B8 to a 32-bit TGA; pure black becomes fully transparent.
ImageClass* imgConvertTo32(ImageClass* image);
// The rectangle clipped to the image; kinds P8 and R8G8B8 give a BMP, A8R8G8B8 a TGA.
ImageClass* imgCropImage(ImageClass* image, int x, int y, int width, int height);
// Both R8G8B8; the rectangle clipped to both. 1 when anything was copied.
int imgBlitImage(ImageClass* dst, ImageClass* src, int dstX, int dstY, int srcX, int srcY, int width, int height);
// 256 entries of 4 bytes; the fourth byte of each is left as it was.
void imgMakeR3G3B2Palette(uint8_t* palette);
// The smallest power of two not below n; 1 for n <= 1, 0 above 2^30 (no int holds it).
int mathNextPowerOfTwo(int n);
