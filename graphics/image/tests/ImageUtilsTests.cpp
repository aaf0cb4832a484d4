// Pixel kinds, colour packing and the image utilities.
#include "ImageTestSupport.h"
#include "common/ByteOrder.h"

namespace {

// A shift is the position of a mask's lowest bit, and a loss is 8 minus the number of bits in the
// mask. Green in R5G6B5 has the mask 0x07E0, six bits starting at bit 5, so its shift is 5 and its
// loss is 2.
TEST(PixelFormat, KindsGiveTheirMasksShiftsAndLosses) {
  struct Case {
    int kind, bits;
    uint32_t red, green, blue;
    uint8_t redShift, greenShift, blueShift, redLoss, greenLoss, blueLoss;
  } cases[] = {
      {IMG_FORMAT_R3G3B2, 8, 0xE0, 0x1C, 0x03, 5, 2, 0, 5, 5, 6},
      {IMG_FORMAT_R5G6B5, 16, 0xF800, 0x07E0, 0x001F, 11, 5, 0, 3, 2, 3},
      {IMG_FORMAT_A1R5G5B5, 16, 0x7C00, 0x03E0, 0x001F, 10, 5, 0, 3, 3, 3},
      {IMG_FORMAT_A4R4G4B4, 16, 0x0F00, 0x00F0, 0x000F, 8, 4, 0, 4, 4, 4},
      {IMG_FORMAT_R8G8B8, 24, 0xFF0000, 0xFF00, 0xFF, 16, 8, 0, 0, 0, 0},
      {IMG_FORMAT_A8R8G8B8, 32, 0xFF0000, 0xFF00, 0xFF, 16, 8, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    PixelFormatInfo f;
    imgGetPixelFormat(&f, c.kind);
    EXPECT_EQ(c.bits, f.bitsPerPixel);
    EXPECT_EQ(c.red, f.redMask);
    EXPECT_EQ(c.green, f.greenMask);
    EXPECT_EQ(c.blue, f.blueMask);
    EXPECT_EQ(c.redShift, f.redShift);
    EXPECT_EQ(c.greenShift, f.greenShift);
    EXPECT_EQ(c.blueShift, f.blueShift);
    EXPECT_EQ(c.redLoss, f.redLoss);
    EXPECT_EQ(c.greenLoss, f.greenLoss);
    EXPECT_EQ(c.blueLoss, f.blueLoss);
  }
  // Kinds without masks, and codes out of the table, describe nothing (and end).
  for (int kind : {int(IMG_FORMAT_P8), int(IMG_FORMAT_A8), int(IMG_FORMAT_L8), int(IMG_FORMAT_A8L8), 0, 11, -3}) {
    PixelFormatInfo f;
    imgGetPixelFormat(&f, kind);
    EXPECT_EQ(0, f.bitsPerPixel) << kind;
    EXPECT_EQ(0u, f.redMask | f.greenMask | f.blueMask) << kind;
    // With all three masks at zero no channel has a place to go, so packing and unpacking must
    // both yield 0, even for white.
    EXPECT_EQ(0u, imgPackColor(0xFFFFFF, &f)) << kind;
    EXPECT_EQ(0u, imgUnpackColor(0xFFFFFFFF, &f)) << kind;
  }
}

TEST(PixelFormat, ColoursPackAndUnpack) {
  PixelFormatInfo f;
  imgGetPixelFormat(&f, IMG_FORMAT_R5G6B5);
  // Red 0xFF >> 3 is 31, green 0x80 >> 2 is 32 and blue 0x40 >> 3 is 8. Moved to bits 11, 5 and 0
  // they make 0xF800 + 0x0400 + 0x08 = 0xFC08.
  EXPECT_EQ(0xFC08u, imgPackColor(0xFF8040, &f));
  // Unpacking shifts back by the loss and leaves the low bits zero, so red returns as 31 << 3 =
  // 0xF8 and not as 0xFF.
  EXPECT_EQ(0xF88040u, imgUnpackColor(0xFC08, &f));
  EXPECT_EQ(0xFFFFu, imgPackColor(0xFFFFFFFF, &f)) << "the top byte of a colour is not packed";
  imgGetPixelFormat(&f, IMG_FORMAT_A8R8G8B8);
  EXPECT_EQ(0x7F123456u, imgPackColorAlpha(0x123456, 0x7F, &f));
  EXPECT_EQ(0x123456u, imgUnpackColor(0x7F123456, &f));
  imgInitPixelFormat(&f, 32, 0xFF, 0xFF00, 0xFF0000);  // red in the low byte
  EXPECT_EQ(0x563412u, imgPackColor(0x123456, &f));
  EXPECT_EQ(0x123456u, imgUnpackColor(0x563412, &f));
}

TEST(ImageUtils, TheR3G3B2PaletteAndNextPowerOfTwo) {
  uint8_t palette[IMG_PALETTE_BYTES];
  // The filler value makes a write to the fourth byte of an entry visible.
  memset(palette, 0x77, sizeof palette);
  imgMakeR3G3B2Palette(palette);
  // Index 0xB6 is 101 101 10 in binary. Each field is scaled to 0..255 and stored blue first: 2 *
  // 255 / 3 = 170, then 5 * 255 / 7 = 182 for green and red.
  const uint8_t* e = palette + 4 * 0xB6;  // red 5, green 5, blue 2
  EXPECT_EQ(170, e[0]);
  EXPECT_EQ(182, e[1]);
  EXPECT_EQ(182, e[2]);
  EXPECT_EQ(0x77, e[3]) << "the fourth byte is left alone";
  EXPECT_EQ(255, palette[4 * 255]);
  EXPECT_EQ(255, palette[4 * 255 + 2]);
  struct {
    int n, power;
  } cases[] = {{-5, 1}, {0, 1}, {1, 1}, {2, 2}, {3, 4}, {256, 256}, {300, 512}, {1 << 30, 1 << 30}, {(1 << 30) + 1, 0}};
  // Values below 1 give 1, and a power of two gives itself. Past 1 << 30 the next power no longer
  // fits an int, and the expected result is 0.
  for (auto c : cases) EXPECT_EQ(c.power, mathNextPowerOfTwo(c.n)) << c.n;
}

class ImageUtilsTest : public ImageTest {};

TEST_F(ImageUtilsTest, ConvertTo32MakesBlackTransparent) {
  BmpImageClass truecolor(2, 1, 24);
  uint8_t* p = static_cast<uint8_t*>(truecolor.GetPixels());
  p[0] = 0x30, p[1] = 0x20, p[2] = 0x10;  // 0x102030; the second pixel stays black
  ImagePtr image(imgConvertTo32(&truecolor));
  ASSERT_TRUE(image);
  EXPECT_EQ(IMG_FORMAT_A8R8G8B8, image->GetFormat());
  EXPECT_EQ((std::vector<uint32_t>{0xFF102030, 0x00000000}), Colors(image.get()));

  BmpImageClass indexed(2, 1, 8);  // the R3G3B2 palette
  // Index 0xFF is white in that palette and index 0 is black, so the black test must look at the
  // palette colour and not only at 24-bit pixels.
  static_cast<uint8_t*>(indexed.GetPixels())[0] = 0xFF;
  image.reset(imgConvertTo32(&indexed));
  ASSERT_TRUE(image);
  EXPECT_EQ((std::vector<uint32_t>{0xFFFFFFFF, 0x00000000}), Colors(image.get()));

  // An image that already has 32 bits is refused with null, not copied.
  ImagePtr tga(imgCreateImage(2, 2, 32));
  EXPECT_EQ(nullptr, imgConvertTo32(tga.get()));
}

TEST_F(ImageUtilsTest, ScaleCropAndBlitKeepTheKind) {
  Convert("source.ppm -type Palette -compress None BMP3:p8.bmp");
  Convert("source.ppm -type TrueColor BMP3:t24.bmp");
  // The alpha differs from pixel to pixel, up to 6 * 7 + 4 * 40 = 202 in the last one, so a lost
  // or shifted alpha shows up in the comparisons below.
  Convert("source.ppm -alpha set -channel A -fx '(i*7+j*40)/255' +channel -type TrueColorAlpha -compress None "
          "TGA:t32.tga");
  for (const char* file : {"p8.bmp", "t24.bmp", "t32.tga"}) {
    SCOPED_TRACE(file);
    ImagePtr image(imgLoadImageFile(file));
    ASSERT_TRUE(image);
    std::vector<uint32_t> source = Colors(image.get());
    auto at = [&](int x, int y) { return source[size_t(y) * 7 + size_t(x)]; };

    ImagePtr scaled(imgScaleImage(image.get(), 14, 3));
    ASSERT_TRUE(scaled);
    EXPECT_EQ(image->GetFormat(), scaled->GetFormat());
    std::vector<uint32_t> s = Colors(scaled.get());
    // Scaling picks the nearest source pixel and never blends. The width doubles from 7 to 14, so
    // column j comes from j / 2, and rows 0, 1, 2 come from source rows 0, 1, 3.
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 14; ++j) EXPECT_EQ(at(j / 2, i * 5 / 3), s[size_t(i) * 14 + size_t(j)]) << j << "," << i;

    ImagePtr crop(imgCropImage(image.get(), -2, 3, 5, 9));  // clipped to 3 x 2 from (0, 3)
    ASSERT_TRUE(crop);
    EXPECT_EQ(image->GetFormat(), crop->GetFormat());
    ASSERT_EQ(3, crop->GetWidth());
    ASSERT_EQ(2, crop->GetHeight());
    std::vector<uint32_t> c = Colors(crop.get());
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x) EXPECT_EQ(at(x, y + 3), c[size_t(y) * 3 + size_t(x)]);
    // Column 7 is the first one past the right edge, so nothing is left to crop.
    EXPECT_EQ(nullptr, imgCropImage(image.get(), 7, 0, 2, 2));
  }

  ImagePtr src(imgLoadImageFile("t24.bmp"));
  BmpImageClass dst(4, 4, 24);
  // Clipped on the source's left and the destination's right and bottom: 2 x 2.
  EXPECT_EQ(1, imgBlitImage(&dst, src.get(), 1, 2, -1, 0, 10, 10));
  std::vector<uint32_t> source = Colors(src.get()), d = Colors(&dst);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) {
      // Cutting source column -1 moves the target start from column 1 to 2. The 4 x 4 target then
      // has room for columns 2..3 and rows 2..3, filled from source pixels 0..1 each way.
      bool inside = x >= 2 && y >= 2;
      EXPECT_EQ(inside ? source[size_t(y - 2) * 7 + size_t(x - 2)] : 0xFF000000u, d[size_t(y) * 4 + size_t(x)])
          << x << "," << y;
    }
  EXPECT_EQ(0, imgBlitImage(&dst, src.get(), 4, 0, 0, 0, 2, 2)) << "nothing left after clipping";
  ImagePtr p8(imgLoadImageFile("p8.bmp"));
  EXPECT_EQ(0, imgBlitImage(&dst, p8.get(), 0, 0, 0, 0, 2, 2)) << "only R8G8B8 images";
}

}  // namespace
