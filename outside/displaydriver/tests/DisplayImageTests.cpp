// Menu pictures through the engine's image reader, against files ImageMagick wrote and its
// own decoding of each (auto-oriented); and the screen dump's BMP read back by ImageMagick.
#include "DspTestSupport.h"

namespace {

// Compares a picture read by the engine with a stored ".rgba" file of the same name, which holds
// four bytes per pixel in the order red, green, blue, alpha, rows from the top. The helper uses
// fatal assertions, but these leave only the helper, so a test that loops over files still goes on
// to the next one.
class DisplayImageTest : public DisplayTest {
 protected:
  // tolerance: how far a channel may be off (16-bit pictures widen 5 bits by a shift).
  void ExpectMatchesImageMagick(const std::string& name, bool compareAlpha, int tolerance) {
    SCOPED_TRACE(name);
    std::vector<uint8_t> rgba = readBytes(imagePath(name + ".rgba"));
    DspImage image;
    ASSERT_TRUE(dspLoadImageFile(name.c_str(), &image));
    // The sizes must agree before the loop, which indexes both buffers by the image's pixel count.
    ASSERT_EQ(rgba.size(), image.pixels.size() * 4);
    int mismatches = 0;
    for (size_t i = 0; i < image.pixels.size(); ++i) {
      uint32_t p = image.pixels[i];
      int worst = 0;
      // Channel 0 is red, taken from bits 16 to 23, and blue comes last from the low byte.
      for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(int(p >> (16 - 8 * c) & 255) - int(rgba[4 * i + c])));
      // Where alpha is not compared, the reader must still deliver opaque pixels.
      uint32_t alpha = compareAlpha ? rgba[4 * i + 3] : 255;
      // Every mismatch is counted, but only the first four are printed.
      if ((worst > tolerance || (p >> 24) != alpha) && ++mismatches < 5)
        ADD_FAILURE() << "pixel " << i % size_t(image.width) << "," << i / size_t(image.width) << ": " << std::hex << p;
    }
    EXPECT_EQ(0, mismatches);
  }
};

}  // namespace

TEST_F(DisplayImageTest, PicturesReadAsImageMagickReadsThem) {
  for (const char* name : {"bmp8.bmp", "bmp24.bmp", "bmp24_v5.bmp", "bmp8_topdown.bmp", "bmp24_topdown.bmp"})
    ExpectMatchesImageMagick(name, false, 0);
  // Three depths times four origins make twelve files. Only the 32-bit ones carry an alpha to
  // compare. The tolerance of 7 comes from the shift: the brightest 5-bit value, 31, becomes 248
  // where full scaling gives 255.
  for (const char* bits : {"16", "24", "32"})
    for (const char* origin : {"TopLeft", "TopRight", "BottomLeft", "BottomRight"})
      ExpectMatchesImageMagick(std::string("tga") + bits + "_" + origin + ".tga", std::string(bits) == "32",
                               std::string(bits) == "16" ? 7 : 0);
  DspImage image;
  EXPECT_TRUE(dspLoadImageFile("MENU_BG.TGA", &image)) << "names without case, as the data writes them";
  EXPECT_EQ(160, image.width);
  EXPECT_EQ(120, image.height);
}

TEST_F(DisplayImageTest, PicturesThatCannotBeReadAreRefusedWithTheReadersMessage) {
  struct Case {
    const char* file;
    const char* message;
  } cases[] = {
      {"bad_rle.tga", "...unsupported targa image type, 10!"},
      {"bad_grey.tga", "...color depth of 8 bit is not supported!!"},
      {"bad_1bit.bmp", "...color depth of 1 bit is not supported!!"},
      {"bad_32bit.bmp", "...color depth of 32 bit is not supported!!"},
      {"bad_rle8.bmp", "...compressed .BMP file bad_rle8.bmp is not supported!"},
      {"bad_png.bmp", "...bad_png.bmp is not a .BMP file!"},
      {"bad_text.bmp", "...bad_text.bmp is not a .BMP file!"},
      {"bad_truncated.bmp", "...error reading .BMP file!"},
      {"bad_huge.bmp", "...invalid .BMP image size 100000 x 100000 in bad_huge.bmp!"},
      {"bad_empty.tga", "...error reading .TGA file header for bad_empty.tga!"},
      {"bad_short.tga", "...error reading .TGA file!"},
      {"missing.bmp", "...unable to open .BMP file missing.bmp!"},
  };
  for (const Case& c : cases) {
    // Without this, a message logged for an earlier file could satisfy the check for this one.
    capture.Clear();
    DspImage image;
    EXPECT_FALSE(dspLoadImageFile(c.file, &image)) << c.file;
    EXPECT_TRUE(Logged(c.message)) << c.file << " should report " << c.message;
  }
}

TEST_F(DisplayImageTest, TheDumpBmpIsReadBackByImageMagick) {
  const int w = 5, h = 3;
  std::vector<uint32_t> pixels;
  // With i up to 14 the channels stay within 0 to 255 and differ from each other, so swapped
  // channels or rows show up. Five pixels make 15 bytes, so each BMP row also needs a padding
  // byte.
  for (int i = 0; i < w * h; ++i) pixels.push_back(rgb(i * 17, 255 - i * 13, i * 5));
  TempDir dir;
  std::string path = dir.path + "/out.bmp";
  ASSERT_TRUE(dspWriteBmp24(path.c_str(), pixels.data(), w, h));
  // The converter writes bare RGB bytes without a header, top row first, which gives the 45 bytes
  // expected next.
  ASSERT_EQ(0, std::system((std::string(DSP_CONVERT) + " " + path + " -depth 8 rgb:" + path + ".rgb").c_str()));
  auto rgbBytes = readBytes(path + ".rgb");
  ASSERT_EQ(size_t(w * h * 3), rgbBytes.size());
  for (int i = 0; i < w * h; ++i)
    EXPECT_EQ(pixels[size_t(i)] & 0xFFFFFF,
              uint32_t(rgbBytes[3 * i]) << 16 | uint32_t(rgbBytes[3 * i + 1]) << 8 | rgbBytes[3 * i + 2]);
}
