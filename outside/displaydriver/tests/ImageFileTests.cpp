// The image reader against files ImageMagick wrote, and against ImageMagick's own decoding
// of each (auto-oriented), pixel for pixel.
#include "DspTestSupport.h"
#include "ImageFile.h"

namespace {

struct Reference {
  std::vector<uint8_t> rgba;
};

// Decodes one fixture and compares it with the ".rgba" file beside it, which holds raw bytes in
// the order red, green, blue, alpha with no header. SCOPED_TRACE puts the fixture's name on a
// failure, which matters because callers run many names in one test.
void expectMatchesImageMagick(const std::string& name, bool compareAlpha) {
  SCOPED_TRACE(name);
  std::vector<uint8_t> file = readBytes(imagePath(name));
  std::vector<uint8_t> rgba = readBytes(imagePath(name + ".rgba"));
  ASSERT_FALSE(file.empty());
  DspImage image;
  std::string error;
  ASSERT_TRUE(dspDecodeImage(file.data(), file.size(), &image, &error)) << error;
  // The loop below indexes rgba by the decoder's pixel count, so a size mismatch has to stop here.
  // A 7 by 5 picture needs 35 * 4 = 140 bytes.
  ASSERT_EQ(rgba.size(), image.pixels.size() * 4);
  int mismatches = 0;
  for (size_t i = 0; i < image.pixels.size(); ++i) {
    uint32_t p = image.pixels[i];
    // Decoded pixels are words with alpha in the top byte, then red, green and blue. Reference
    // bytes 0x10, 0x20, 0x30 give a wanted value of 0x102030.
    uint32_t want = uint32_t(rgba[4 * i]) << 16 | uint32_t(rgba[4 * i + 1]) << 8 | rgba[4 * i + 2];
    // Where alpha is not compared, the decoder must still deliver fully opaque pixels, so 255 is
    // demanded rather than the check being skipped.
    uint32_t alpha = compareAlpha ? rgba[4 * i + 3] : 255;
    if ((p & 0xFFFFFF) != want || (p >> 24) != alpha) {
      // The first four differences are printed and the rest are only counted, so a wholly wrong
      // picture does not flood the log.
      if (++mismatches < 5)
        ADD_FAILURE() << "pixel " << i % image.width << "," << i / image.width << ": " << std::hex << p
                      << " but ImageMagick reads " << (alpha << 24 | want);
    }
  }
  EXPECT_EQ(0, mismatches);
}

}  // namespace

TEST(ImageReader, BmpFilesReadAsImageMagickReadsThem) {
  for (const char* name : {"bmp8.bmp", "bmp24.bmp", "bmp24_v5.bmp", "bmp8_topdown.bmp", "bmp24_topdown.bmp"})
    expectMatchesImageMagick(name, false);
  DspImage image;
  std::vector<uint8_t> file = readBytes(imagePath("bmp8.bmp"));
  ASSERT_TRUE(dspDecodeImage(file.data(), file.size(), &image, nullptr));
  EXPECT_EQ(7, image.width);
  EXPECT_EQ(5, image.height);
}

TEST(ImageReader, TgaFilesReadAsImageMagickReadsThemInEveryOrigin) {
  // Twelve files in all. The 32-bit ones have their alpha compared with the reference, while the
  // 16-bit and 24-bit ones must come out opaque.
  for (const char* bits : {"16", "24", "32"})
    for (const char* origin : {"TopLeft", "TopRight", "BottomLeft", "BottomRight"})
      expectMatchesImageMagick(std::string("tga") + bits + "_" + origin + ".tga", std::string(bits) == "32");
}

TEST(ImageReader, EveryOriginGivesTheSamePicture) {
  // ImageMagick stores the same rows and only changes the origin bits, so the four
  // decodings must be the flips and mirrors of one another.
  DspImage tl, tr, bl, br;
  for (auto [name, image] : {std::pair{"tga24_TopLeft.tga", &tl}, std::pair{"tga24_TopRight.tga", &tr},
                             std::pair{"tga24_BottomLeft.tga", &bl}, std::pair{"tga24_BottomRight.tga", &br}}) {
    auto file = readBytes(imagePath(name));
    ASSERT_TRUE(dspDecodeImage(file.data(), file.size(), image, nullptr)) << name;
  }
  int w = tl.width, h = tl.height;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Pixel (0, 0) of the top-left picture must be found at (w - 1, 0) in the top-right one, at
      // (0, h - 1) in the bottom-left one and at (w - 1, h - 1) in the bottom-right one.
      uint32_t p = tl.pixels[size_t(y) * w + x];
      EXPECT_EQ(p, tr.pixels[size_t(y) * w + (w - 1 - x)]);
      EXPECT_EQ(p, bl.pixels[size_t(h - 1 - y) * w + x]);
      EXPECT_EQ(p, br.pixels[size_t(h - 1 - y) * w + (w - 1 - x)]);
    }
}

TEST(ImageReader, FilesThatAreNotValidBmpOrTgaAreRefusedWithTheReason) {
  struct Case {
    const char* file;
    const char* reason;
  } cases[] = {
      {"bad_rle.tga", "run-length compressed TGA is not supported"},
      {"bad_grey.tga", "grey-scale TGA is not supported"},
      {"bad_1bit.bmp", "1-bit BMP is not supported"},
      {"bad_32bit.bmp", "32-bit BMP is not supported"},
      {"bad_rle8.bmp", "compressed BMP is not supported"},
      {"bad_png.bmp", "not a BMP or TGA file"},
      {"bad_text.bmp", "not a BMP or TGA file"},
      {"bad_truncated.bmp", "the BMP pixels are cut short"},
      {"bad_huge.bmp", "larger than we accept"},
      {"bad_palette.bmp", "a BMP pixel names a colour the palette lacks"},
      {"bad_empty.tga", "the file is empty"},
      {"bad_short.tga", "the TGA pixels are cut short"},
  };
  for (const auto& c : cases) {
    auto file = readBytes(imagePath(c.file));
    DspImage image;
    std::string error;
    EXPECT_FALSE(dspDecodeImage(file.data(), file.size(), &image, &error)) << c.file;
    // The reason is looked for anywhere in the message, so the decoder may add words around it
    // without breaking this test.
    EXPECT_NE(std::string::npos, error.find(c.reason)) << c.file << ": " << error;
  }
}

TEST(ImageReader, HeadersThatLieAboutTheirSizeNeverReadPastTheFile) {
  auto good = readBytes(imagePath("bmp24.bmp"));
  // Every cut of a valid file is refused, never read beyond its end.
  for (size_t n = 0; n < good.size(); ++n) {
    // Each cut gets a buffer of its own length. Passing a shorter size with the full buffer would
    // let an overrun land in valid bytes and go unnoticed.
    std::vector<uint8_t> cut(good.begin(), good.begin() + ptrdiff_t(n));
    DspImage image;
    EXPECT_FALSE(dspDecodeImage(cut.data(), cut.size(), &image, nullptr)) << n;
  }
  // A height of -2^31 cannot be negated into range.
  auto bad = good;
  // Bytes 22 to 25 of a BMP hold the height, lowest byte first, so these four spell 0x80000000. A
  // negative height marks a top-down picture, which is why a reader has to negate it.
  bad[22] = 0, bad[23] = 0, bad[24] = 0, bad[25] = 0x80;
  DspImage image;
  std::string error;
  EXPECT_FALSE(dspDecodeImage(bad.data(), bad.size(), &image, &error));
}

TEST(ImageWriter, TheDumpBmpIsReadBackByImageMagickAndByUs) {
  const int w = 5, h = 3;
  std::vector<uint32_t> pixels;
  // The factors keep each channel within a byte up to the last pixel: i = 14 gives 238, 73 and 70.
  // A larger picture would need other factors, since rgb() does not mask its arguments.
  for (int i = 0; i < w * h; ++i) pixels.push_back(rgb(i * 17, 255 - i * 13, i * 5));
  std::vector<uint8_t> bmp;
  // Five pixels make 15 bytes a row, which BMP pads to 16, so the odd width also tests the row
  // padding.
  dspEncodeBmp24(pixels.data(), w, h, &bmp);
  DspImage back;
  ASSERT_TRUE(dspDecodeImage(bmp.data(), bmp.size(), &back, nullptr));
  // Whole words are compared, so the opaque alpha that rgb() sets must come back as well, although
  // a 24-bit file does not store it.
  EXPECT_EQ(pixels, back.pixels);

  TempDir dir;
  std::string path = dir.path + "/out.bmp";
  FILE* f = fopen(path.c_str(), "wb");
  ASSERT_TRUE(f);
  fwrite(bmp.data(), 1, bmp.size(), f);
  // Closing flushes the buffered bytes, so the converter started next sees the complete file.
  fclose(f);
  ASSERT_EQ(0, std::system((std::string(DSP_CONVERT) + " " + path + " -depth 8 rgb:" + path + ".rgb").c_str()));
  auto rgbBytes = readBytes(path + ".rgb");
  // Raw RGB output has no header or padding: 5 * 3 pixels of three bytes are 45 bytes.
  ASSERT_EQ(size_t(w * h * 3), rgbBytes.size());
  for (int i = 0; i < w * h; ++i)
    EXPECT_EQ(pixels[size_t(i)] & 0xFFFFFF,
              uint32_t(rgbBytes[3 * i]) << 16 | uint32_t(rgbBytes[3 * i + 1]) << 8 | rgbBytes[3 * i + 2]);
}

class ImageLoadTest : public DisplayTest {};

// The bare names resolve against the fixture folder that the base SetUp gives the file manager.
TEST_F(ImageLoadTest, FilesComeThroughTheFileManagerAndBadOnesAreReported) {
  DspImage image;
  EXPECT_TRUE(dspLoadImageFile("MENU_BG.TGA", &image)) << "names without case, as the data writes them";
  EXPECT_EQ(160, image.width);
  EXPECT_FALSE(dspLoadImageFile("bad_rle.tga", &image));
  EXPECT_TRUE(Logged("Displaydriver: bad_rle.tga: run-length compressed TGA is not supported"));
  EXPECT_FALSE(dspLoadImageFile("missing.bmp", &image));
  EXPECT_TRUE(Logged("Displaydriver: missing.bmp: file not found"));
}
