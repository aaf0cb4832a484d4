// Reading and writing BMP, icon-container and TGA files against files ImageMagick
// wrote and ImageMagick's own decoding of them.
#include <cstring>

#include "ImageTestSupport.h"
#include "common/ByteOrder.h"

namespace {

// Checks reading, writing and buffer copies of images against ImageMagick. A test makes its files
// with Convert, or patches their bytes through Bytes and Put, then loads them and compares the
// pixels with what Reference decodes. File names are relative to the fixture's temporary folder,
// and a file must exist before a helper derives another from it. Refusals are checked twice, by
// the null result and by the message left in the capture.
class ImageFileTest : public ImageTest {
 protected:
  // The pointer releases the image when it goes out of scope, and a refused file gives an empty
  // one.
  ImagePtr Load(const std::string& name) { return ImagePtr(imgLoadImageFile(name.c_str())); }

  // The same BMP picture with its rows stored from the top and a negative height;
  // ImageMagick reads such files but does not write them.
  void MakeTopDown(const std::string& name, const std::string& newName) {
    std::vector<uint8_t> d = Bytes(name);
    // Offset 10 holds where the rows start, 18 and 22 the width and height, and 28 the bits per
    // pixel. The source must be a bottom-up file, with a positive height.
    uint32_t offset = getLE32(&d[10]);
    int32_t width = int32_t(getLE32(&d[18])), height = int32_t(getLE32(&d[22]));
    // Rows are padded to four bytes: 7 pixels of 24 bits are 168 bits, (168 + 31) / 32 * 4 = 24
    // bytes.
    size_t row = (size_t(width) * getLE16(&d[28]) + 31) / 32 * 4;
    // Headers and palette stay as they are, so the data offset remains right.
    std::vector<uint8_t> flipped(d.begin(), d.begin() + offset);
    // The last stored row is the picture's top one, so it goes first.
    for (int32_t r = height - 1; r >= 0; --r)
      flipped.insert(flipped.end(), d.begin() + offset + r * row, d.begin() + offset + (r + 1) * row);
    putLE32(&flipped[22], uint32_t(-height));
    Put(newName, flipped);
  }

  // The 108-byte header of a file with the 124-byte one: the last 16 bytes (intent and
  // profile) dropped, the offsets moved to match.
  void MakeVersion4(const std::string& name, const std::string& newName) {
    std::vector<uint8_t> d = Bytes(name);
    // A failed assertion leaves only this helper, not the test that called it; the new file is
    // then not written.
    ASSERT_EQ(124u, getLE32(&d[14]));
    // The info header starts at 14, after the file header, so this removes bytes 122 to 137.
    d.erase(d.begin() + 14 + 108, d.begin() + 14 + 124);
    putLE32(&d[14], 108);
    // The rows now start 16 bytes earlier, and the file size at offset 2 shrinks too.
    putLE32(&d[10], getLE32(&d[10]) - 16);
    putLE32(&d[2], uint32_t(d.size()));
    Put(newName, d);
  }

  // A BMP file behind the 6-byte container header; its data offset counts from the
  // container's start.
  void MakeIcon(const std::string& name, const std::string& newName, uint16_t type = 1) {
    std::vector<uint8_t> d = Bytes(name);
    // An offset of 1078 becomes 1084, as the container header pushes everything back by six bytes.
    putLE32(&d[10], getLE32(&d[10]) + 6);
    // Two zero bytes, the type, then a count of one, both little-endian. No directory entry
    // follows: the BMP comes next with its own file header.
    std::vector<uint8_t> icon = {0, 0, uint8_t(type), uint8_t(type >> 8), 1, 0};
    icon.insert(icon.end(), d.begin(), d.end());
    Put(newName, icon);
  }
};

TEST_F(ImageFileTest, BmpFilesImageMagickWroteReadPixelExact) {
  // The BMP3 prefix asks for the 40-byte header, while plain BMP below gives the larger one.
  Convert("source.ppm -type Palette -compress None BMP3:p8.bmp");
  Convert("source.ppm -type TrueColor BMP3:t24.bmp");
  // Three pixels: nine bytes a row padded to twelve.
  Convert("source.ppm -crop 3x4+2+1 +repage -type TrueColor BMP3:narrow.bmp");
  // ImageMagick's default BMP has the 124-byte header; the 108-byte one is its first part.
  Convert("source.ppm -type TrueColor BMP:t24_v5.bmp");
  Convert("source.ppm -type Palette -compress None BMP:p8_v5.bmp");
  MakeVersion4("t24_v5.bmp", "t24_v4.bmp");
  MakeTopDown("p8.bmp", "p8_topdown.bmp");
  MakeTopDown("t24.bmp", "t24_topdown.bmp");
  MakeTopDown("t24_v5.bmp", "t24_v5_topdown.bmp");
  // These make sure the fixtures really have the headers that their names promise, or the cases
  // below would prove less than they seem to.
  EXPECT_EQ(124u, getLE32(&Bytes("t24_v5.bmp")[14]));
  EXPECT_EQ(108u, getLE32(&Bytes("t24_v4.bmp")[14]));
  EXPECT_EQ(124u, getLE32(&Bytes("p8_v5.bmp")[14]));
  struct Case {
    const char* file;
    // The pitch includes the padding: 7 pixels take 7 bytes padded to 8, or 21 padded to 24.
    int format, width, height, pitch;
  } cases[] = {
      {"p8.bmp", IMG_FORMAT_P8, 7, 5, 8},
      {"t24.bmp", IMG_FORMAT_R8G8B8, 7, 5, 24},
      {"narrow.bmp", IMG_FORMAT_R8G8B8, 3, 4, 12},
      {"p8_topdown.bmp", IMG_FORMAT_P8, 7, 5, 8},
      {"t24_topdown.bmp", IMG_FORMAT_R8G8B8, 7, 5, 24},
      {"t24_v5.bmp", IMG_FORMAT_R8G8B8, 7, 5, 24},
      {"t24_v4.bmp", IMG_FORMAT_R8G8B8, 7, 5, 24},
      {"p8_v5.bmp", IMG_FORMAT_P8, 7, 5, 8},
      {"t24_v5_topdown.bmp", IMG_FORMAT_R8G8B8, 7, 5, 24},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    ImagePtr image = Load(c.file);
    // An assertion ends the whole test, so the cases after a failed load don't run.
    ASSERT_TRUE(image);
    EXPECT_EQ(c.format, image->GetFormat());
    EXPECT_EQ(c.width, image->GetWidth());
    EXPECT_EQ(c.height, image->GetHeight());
    EXPECT_EQ(c.pitch, image->GetPitch());
    EXPECT_EQ(c.pitch * c.height, image->GetImageSize());
    // The size is 256 for true-colour BMPs too, so only the pointer tells whether there is a
    // palette.
    EXPECT_EQ(256, image->GetPaletteSize());
    EXPECT_EQ(c.format == IMG_FORMAT_P8, image->GetPalette() != nullptr);
    ExpectSamePixels(image.get(), Reference(c.file));
    // Room for seven characters and the terminator: longer names must come back cut,
    // p8_topdown.bmp as p8_topd.
    char name[8];
    EXPECT_EQ(1, image->GetFileName(name, sizeof name));
    EXPECT_EQ(std::string(c.file).substr(0, 7), name);
  }
}

TEST_F(ImageFileTest, TgaFilesReadPixelExactInEveryDepthAndOrigin) {
  // Alpha runs from 0 to 6 * 7 + 4 * 40 = 202 and differs for every pixel, so swapped rows or
  // columns show up in it.
  Convert("source.ppm -alpha set -channel A -fx '(i*7+j*40)/255' +channel alpha.png");
  struct Origin {
    const char* name;
    // The origin bits of the descriptor byte: 0x10 means columns from the right, 0x20 rows from
    // the top.
    uint8_t bits;
  } origins[] = {{"BottomLeft", 0x00}, {"BottomRight", 0x10}, {"TopLeft", 0x20}, {"TopRight", 0x30}};
  struct Depth {
    int bits, format;
    const char* args;
  } depths[] = {{16, IMG_FORMAT_A1R5G5B5, "source.ppm -depth 5"},
                {24, IMG_FORMAT_R8G8B8, "source.ppm -depth 8 -type TrueColor"},
                {32, IMG_FORMAT_A8R8G8B8, "alpha.png -depth 8 -type TrueColorAlpha"}};
  for (const Depth& d : depths)
    for (const Origin& o : origins) {
      std::string file = std::string("t").append(std::to_string(d.bits)).append(o.name).append(".tga");
      SCOPED_TRACE(file);
      Convert(std::string(d.args) + " -orient " + o.name + " -compress None TGA:" + file);
      std::vector<uint8_t> bytes = Bytes(file);
      // Byte 16 is the pixel depth and byte 17 the descriptor. Checking both first separates a
      // wrong fixture from a wrong reader.
      ASSERT_EQ(d.bits, bytes[16]);
      ASSERT_EQ(o.bits, bytes[17] & 0x30) << "ImageMagick wrote another origin";
      ImagePtr image = Load(file);
      ASSERT_TRUE(image);
      EXPECT_EQ(d.format, image->GetFormat());
      EXPECT_EQ(d.bits, image->GetDepth());
      // TGA rows have no padding: 14, 21 or 28 bytes here.
      EXPECT_EQ(7 * d.bits / 8, image->GetPitch());
      EXPECT_EQ(nullptr, image->GetPalette());
      EXPECT_EQ(0, image->GetPaletteSize());
      // Reference turns the picture upright, so a match means the loader put rows and columns in
      // order from the top left.
      ExpectSamePixels(image.get(), Reference(file));
    }
}

TEST_F(ImageFileTest, TheImageIdOfATgaIsSkippedAndKeptWhenWrittenBack) {
  // ImageMagick stores the comment as the image ID.
  Convert("source.ppm -set comment 'Talvora test picture' -compress None TGA:id.tga");
  // Byte 0 is the length of the ID, and the comment has 20 characters. Without an ID in the file
  // the test would prove nothing.
  ASSERT_EQ(20, Bytes("id.tga")[0]);
  ImagePtr image = Load("id.tga");
  ASSERT_TRUE(image);
  ExpectSamePixels(image.get(), Reference("id.tga"));
  ASSERT_EQ(1, image->WriteFile("back.tga"));
  // Comparing whole files covers the ID, the header fields and the pixel order at once.
  EXPECT_EQ(Bytes("id.tga"), Bytes("back.tga"));
}

TEST_F(ImageFileTest, AColourMapInATrueColourTgaIsSkippedAndNotWritten) {
  Convert("source.ppm -compress None -orient TopLeft TGA:plain.tga");
  std::vector<uint8_t> plain = Bytes("plain.tga");
  ASSERT_GE(plain.size(), 18u);
  // The header is 18 bytes. The map goes between it and the pixels, as this file has no image ID.
  std::vector<uint8_t> mapped(plain.begin(), plain.begin() + 18);
  mapped[1] = 1;                                   // a colour map is present
  putLE16(&mapped[5], 3), mapped[7] = 24;          // three 24-bit entries
  // Three entries of three bytes. A reader that failed to skip these nine bytes would take them
  // for the first three pixels.
  mapped.resize(mapped.size() + 9, 0xAB);
  mapped.insert(mapped.end(), plain.begin() + 18, plain.end());
  Put("mapped.tga", mapped);
  ImagePtr image = Load("mapped.tga");
  ASSERT_TRUE(image);
  // The map changes no pixel, so the file without it serves as the reference.
  ExpectSamePixels(image.get(), Reference("plain.tga"));
  ASSERT_EQ(1, image->WriteFile("back.tga"));
  // Equality with the plain file means that the map's header fields are cleared as well as its
  // bytes.
  EXPECT_EQ(plain, Bytes("back.tga"));
}

TEST_F(ImageFileTest, FilesReadAndWrittenBackAreTheSameFiles) {
  Convert("source.ppm -compress None -orient BottomLeft TGA:bl.tga");
  Convert("source.ppm -depth 5 -compress None -orient BottomRight TGA:br16.tga");
  Convert("source.ppm -type TrueColor BMP3:t24.bmp");
  Convert("source.ppm -type Palette -compress None BMP3:p8.bmp");
  MakeTopDown("t24.bmp", "t24_topdown.bmp");
  // Byte equality also requires each file's own row and column order to be kept, down to the
  // negative height of the top-down BMP. Files with the larger header can't pass this way and have
  // their own test.
  for (const char* file : {"bl.tga", "br16.tga", "t24.bmp", "p8.bmp", "t24_topdown.bmp"}) {
    SCOPED_TRACE(file);
    ImagePtr image = Load(file);
    ASSERT_TRUE(image);
    std::string out = std::string("out_") + file;
    ASSERT_EQ(1, image->WriteFile(out.c_str()));
    EXPECT_EQ(Bytes(file), Bytes(out));
  }
}

TEST_F(ImageFileTest, ABmpWithALargerHeaderIsWrittenBackWithTheFortyByteOne) {
  Convert("source.ppm -type TrueColor BMP:v5.bmp");
  Convert("source.ppm -type Palette -compress None BMP:p8_v5.bmp");
  for (const char* file : {"v5.bmp", "p8_v5.bmp"}) {
    SCOPED_TRACE(file);
    ImagePtr image = Load(file);
    ASSERT_TRUE(image);
    std::string out = std::string("out_") + file;
    ASSERT_EQ(1, image->WriteFile(out.c_str()));
    std::vector<uint8_t> written = Bytes(out);
    EXPECT_EQ(40u, getLE32(&written[14]));
    // The size field must describe the smaller file, not the one that was read.
    EXPECT_EQ(written.size(), getLE32(&written[2]));
    // The bytes differ with the header, so the pictures are compared through ImageMagick's
    // decoding.
    EXPECT_EQ(Reference(file), Reference(out)) << "ImageMagick reads the same picture back";
  }
}

TEST_F(ImageFileTest, BytesInMemoryReadAsTheFileDoes) {
  Convert("source.ppm -type TrueColor BMP:t24_v5.bmp");
  Convert("source.ppm -type Palette -compress None BMP3:p8.bmp");
  Convert("source.ppm -compress None -orient BottomRight TGA:br.tga");
  for (const char* file : {"t24_v5.bmp", "p8.bmp", "br.tga"}) {
    SCOPED_TRACE(file);
    std::vector<uint8_t> bytes = Bytes(file);
    // The name opens no file here; its extension picks the reader.
    ImagePtr image(imgReadImage(bytes.data(), bytes.size(), file));
    ASSERT_TRUE(image);
    ExpectSamePixels(image.get(), Reference(file));
    // Cut short below the top row, it is refused with the file reader's message.
    capture.Clear();
    // Takes away the whole top row, stored last in these files, and one byte of the row before it.
    size_t cut = bytes.size() - size_t(image->GetPitch()) - 1;
    EXPECT_EQ(nullptr, imgReadImage(bytes.data(), cut, file));
    bool tga = std::string(file).find(".tga") != std::string::npos;
    EXPECT_TRUE(Logged(tga ? "...error reading .TGA file!" : "...error reading .BMP file!"));
  }
  // Every cut of a file is read within its bytes (each cut is a block of its own size, for
  // the sanitizers to see); only cuts into the top row of a BMP are taken.
  std::vector<uint8_t> whole = Bytes("t24_v5.bmp");
  // The top row takes 24 bytes: 7 pixels of three bytes, padded. A cut exactly at its start, with
  // nothing of the row left, is still accepted.
  const size_t topRow = whole.size() - 24;
  for (size_t n = 0; n < whole.size(); ++n) {
    std::vector<uint8_t> cut(whole.begin(), whole.begin() + ptrdiff_t(n));
    ImagePtr image(imgReadImage(cut.data(), cut.size(), "cut.bmp"));
    EXPECT_EQ(n >= topRow, image != nullptr) << n;
  }
  EXPECT_EQ(nullptr, imgReadImage(nullptr, 0, "none.bmp"));
  // Good BMP bytes under a .png name must be refused.
  std::vector<uint8_t> p8 = Bytes("p8.bmp");
  EXPECT_EQ(nullptr, imgReadImage(p8.data(), p8.size(), "p8.png")) << "the kind comes from the name";
}

TEST_F(ImageFileTest, KindsThatAreNotReadAreRefusedWithAMessage) {
  // Two colours let ImageMagick use 1 bit per pixel, and ten colours in the next file need 4.
  Convert("-size 4x4 xc:red xc:blue -append -type Palette BMP3:bits1.bmp");
  Convert("source.ppm -colors 10 -type Palette BMP3:bits4.bmp");
  Convert("source.ppm -alpha set -define bmp3:alpha=true BMP3:bits32.bmp");
  Convert("source.ppm -type Palette -compress RLE BMP3:rle8.bmp");
  // The BMP2 format has the old 12-byte info header.
  Convert("source.ppm BMP2:os2.bmp");
  // PNG bytes under a .bmp name: the name picks the BMP reader, which must then notice the wrong
  // content.
  Convert("source.ppm PNG:png.bmp");
  // Grey and colour-mapped pixels have 8 bits, so both files are refused for their depth. The
  // run-length one has a supported depth and is refused for its image type.
  Convert("source.ppm -colorspace gray -type Grayscale -compress None TGA:grey.tga");
  Convert("source.ppm -compress RLE TGA:rle.tga");
  Convert("source.ppm -type Palette -compress None TGA:mapped.tga");
  Convert("source.ppm -type TrueColor BMP3:t24.bmp");
  Convert("source.ppm -compress None TGA:t24.tga");
  std::vector<uint8_t> bmp = Bytes("t24.bmp"), tga = Bytes("t24.tga");
  // The patches and cuts below reach into the headers, 14 + 40 bytes for BMP and 18 for TGA, so
  // both files must be at least that long.
  ASSERT_GE(bmp.size(), 54u);
  ASSERT_GE(tga.size(), 18u);
  // Half the file ends in a row below the top one, which a BMP can't do without.
  Put("half.bmp", std::vector<uint8_t>(bmp.begin(), bmp.begin() + ptrdiff_t(bmp.size() / 2)));
  // Unlike a BMP, a TGA is refused for a single missing byte.
  Put("short.tga", std::vector<uint8_t>(tga.begin(), tga.end() - 1));
  Put("header.tga", std::vector<uint8_t>(tga.begin(), tga.begin() + 10));
  std::vector<uint8_t> wide = bmp;
  // The largest positive 32-bit width: its row size in bytes no longer fits in 32 bits, so the
  // size must be refused before it is used.
  putLE32(&wide[18], 0x7FFFFFFF);
  Put("wide.bmp", wide);
  std::vector<uint8_t> flat = bmp;
  putLE32(&flat[22], 0);
  Put("flat.bmp", flat);

  struct Case {
    const char* file;
    const char* message;
  } cases[] = {
      {"bits1.bmp", "...color depth of 1 bit is not supported!!"},
      {"bits4.bmp", "...color depth of 4 bit is not supported!!"},
      {"bits32.bmp", "...color depth of 32 bit is not supported!!"},
      {"rle8.bmp", "...compressed .BMP file rle8.bmp is not supported!"},
      {"os2.bmp", "...unsupported .BMP file info size of 12 bytes in os2.bmp!"},
      {"png.bmp", "...png.bmp is not a .BMP file!"},
      {"half.bmp", "...error reading .BMP file!"},
      {"wide.bmp", "...invalid .BMP image size 2147483647 x 5 in wide.bmp!"},
      {"flat.bmp", "...invalid .BMP image size 7 x 0 in flat.bmp!"},
      {"missing.bmp", "...unable to open .BMP file missing.bmp!"},
      {"grey.tga", "...color depth of 8 bit is not supported!!"},
      {"mapped.tga", "...color depth of 8 bit is not supported!!"},
      {"rle.tga", "...unsupported targa image type, 10!"},
      {"short.tga", "...error reading .TGA file!"},
      {"header.tga", "...error reading .TGA file header for header.tga!"},
      {"missing.tga", "...unable to open .TGA file missing.tga!"},
  };
  for (const Case& c : cases) {
    // Some cases expect the same text, so a message left from an earlier case could pass for this
    // one.
    capture.Clear();
    EXPECT_EQ(nullptr, Load(c.file)) << c.file;
    EXPECT_TRUE(Logged(c.message)) << c.file << " should report " << c.message;
  }
  EXPECT_EQ(nullptr, Load("t24.png")) << "only BMP, TGA and ICO are images";
}

TEST_F(ImageFileTest, OnlyTheTopRowOfABmpMayBeCutShort) {
  Convert("source.ppm -crop 3x4+2+1 +repage -type TrueColor BMP3:narrow.bmp");
  // Three pixels take 9 bytes and 3 of padding, so the cuts below of 3, 6 and 13 bytes count back
  // through 12-byte rows.
  std::vector<uint8_t> whole = Bytes("narrow.bmp");
  std::vector<uint32_t> reference = Reference("narrow.bmp");
  // Without the top row's padding the picture is whole.
  Put("nopad.bmp", std::vector<uint8_t>(whole.begin(), whole.end() - 3));
  ImagePtr image = Load("nopad.bmp");
  ASSERT_TRUE(image);
  ExpectSamePixels(image.get(), reference);
  // Cut into its pixels, the top row keeps what was read and the rest is black.
  Put("cut.bmp", std::vector<uint8_t>(whole.begin(), whole.end() - 6));
  image = Load("cut.bmp");
  ASSERT_TRUE(image);
  std::vector<uint32_t> colors = Colors(image.get());
  EXPECT_EQ(reference[0], colors[0]);
  EXPECT_EQ(reference[1], colors[1]);
  // The cut took 3 bytes of padding and the 3 of the last pixel, so only the third pixel is lost.
  EXPECT_EQ(0xFF000000u, colors[2]);
  // The first pixel of the second row, which the cut didn't reach.
  EXPECT_EQ(reference[3], colors[3]);
  // A row below the top one cut short fails the whole read.
  Put("lost.bmp", std::vector<uint8_t>(whole.begin(), whole.end() - 13));
  // The 13 bytes are the top row and one byte of padding from the row below, so even missing
  // padding counts there.
  EXPECT_EQ(nullptr, Load("lost.bmp"));
}

TEST_F(ImageFileTest, TheIconContainerReadsItsBmpAndWritesAPlainOne) {
  Convert("source.ppm -type Palette -compress None BMP3:p8.bmp");
  MakeIcon("p8.bmp", "p8.ico");
  ImagePtr icon = Load("p8.ico");
  ASSERT_TRUE(icon);
  std::vector<uint32_t> reference = Reference("p8.bmp");
  ExpectSamePixels(icon.get(), reference);
  ASSERT_EQ(1, icon->WriteFile("plain.bmp"));
  // 1078 is 14 + 40 + 256 * 4. The container's six bytes must not be carried into the offset.
  EXPECT_EQ(1078u, getLE32(&Bytes("plain.bmp")[10])) << "the rows follow the palette in the written file";
  EXPECT_EQ(reference, Reference("plain.bmp"));
  EXPECT_EQ(Bytes("p8.bmp"), Bytes("plain.bmp"));

  // Type 2 marks a cursor, and only type 1 is accepted.
  MakeIcon("p8.bmp", "cursor.ico", 2);
  EXPECT_EQ(nullptr, Load("cursor.ico"));
  EXPECT_TRUE(Logged("...error reading .ICO file!"));
  // Unlike a plain BMP, every row must be whole.
  std::vector<uint8_t> icoBytes = Bytes("p8.ico");
  Put("cut.ico", std::vector<uint8_t>(icoBytes.begin(), icoBytes.end() - 1));
  // The missing byte is only padding, 7 indices in a row of 8, yet the icon is refused.
  EXPECT_EQ(nullptr, Load("cut.ico"));
}

TEST_F(ImageFileTest, TheScreenshotBmpReadsBackInImageMagick) {
  // A 32-bit front-buffer copy with padded rows and an alpha that must not matter.
  const int w = 5, h = 3, pitch = w * 4 + 8;
  // Filler that would show up as colour if the copy took the pitch of 28 for the 20 bytes of
  // pixels.
  std::vector<uint8_t> buffer(size_t(pitch) * h, 0xEE);
  std::vector<uint32_t> expected;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // The channels reach at most 203, 191 and 188, so none spills into the next one.
      uint32_t rgb = uint32_t(x * 50 + 3) << 16 | uint32_t(y * 90 + 11) << 8 | uint32_t(x * 17 + y * 60);
      // Alpha varies from pixel to pixel while the expected colours are all opaque, so any use of
      // it would show.
      putLE32(&buffer[size_t(y) * pitch + size_t(x) * 4], uint32_t(x * 40 + y) << 24 | rgb);
      expected.push_back(0xFF000000u | rgb);
    }
  BmpImageClass shot(w, h, 24);
  ASSERT_TRUE(shot.IsValid());
  PixelFormatInfo argb;
  imgGetPixelFormat(&argb, IMG_FORMAT_A8R8G8B8);
  ASSERT_EQ(1, shot.imgCopyBufferToImage(buffer.data(), pitch, &argb));
  ASSERT_EQ(1, shot.WriteFile("shot.bmp"));
  std::vector<uint8_t> file = Bytes("shot.bmp");
  // Five pixels of three bytes pad to 16 a row, after the 54 bytes of headers.
  ASSERT_EQ(size_t(54 + 16 * h), file.size());
  EXPECT_EQ(54u + 16 * h, getLE32(&file[2]));
  EXPECT_EQ(54u, getLE32(&file[10]));
  EXPECT_EQ(40u, getLE32(&file[14]));
  // The buffer runs from the top row down, so the rows must end up reversed in the file.
  EXPECT_EQ(uint32_t(h), getLE32(&file[22])) << "bottom-up rows";
  EXPECT_EQ(16u * h, getLE32(&file[34]));
  EXPECT_EQ(expected, Reference("shot.bmp"));

  // A blank 8-bit image carries the R3G3B2 palette.
  BmpImageClass indexed(4, 8);
  ASSERT_TRUE(indexed.IsValid());
  auto* p = static_cast<uint8_t*>(indexed.GetPixels());
  // All bits set, then the red, green and blue bits alone: pure colours if the palette follows the
  // R3G3B2 layout.
  p[0] = 0xFF, p[1] = 0xE0, p[2] = 0x1C, p[3] = 0x03;
  ASSERT_EQ(1, indexed.WriteFile("indexed.bmp"));
  EXPECT_EQ(1078u, getLE32(&Bytes("indexed.bmp")[10]));
  std::vector<uint32_t> back = Reference("indexed.bmp");
  ASSERT_EQ(16u, back.size());
  EXPECT_EQ(0xFFFFFFFFu, back[0]);
  EXPECT_EQ(0xFFFF0000u, back[1]);
  EXPECT_EQ(0xFF00FF00u, back[2]);
  EXPECT_EQ(0xFF0000FFu, back[3]);
  // Pixels that were not set hold index 0, which is black.
  EXPECT_EQ(0xFF000000u, back[4]);
  // The same call that worked for the 24-bit image must fail here, as an indexed image has no
  // place for colours.
  EXPECT_EQ(0, indexed.imgCopyBufferToImage(buffer.data(), pitch, &argb));
  EXPECT_TRUE(Logged("...copying to 8 bit .bmp is not supported!!"));
}

TEST_F(ImageFileTest, WrittenTgaFilesReadBackInImageMagick) {
  ImagePtr image(imgCreateImage(3, 2, 32));
  ASSERT_TRUE(image && image->IsValid());
  EXPECT_EQ(12, image->GetPitch());
  const uint32_t argb[] = {0xFF102030, 0x80FFFFFF, 0x00000000, 0x40A0B0C0, 0xFFFF0000, 0x7F00FF00};
  // One running index works because the 12-byte pitch leaves no gap between rows.
  for (int i = 0; i < 6; ++i) putLE32(static_cast<uint8_t*>(image->GetPixels()) + 4 * i, argb[i]);
  ASSERT_EQ(1, image->WriteFile("out32.tga"));
  std::vector<uint8_t> file = Bytes("out32.tga");
  EXPECT_EQ(2, file[2]);
  EXPECT_EQ(0x20, file[17]) << "top-left origin";
  // Includes colours with partial and zero alpha, which must come back unchanged.
  EXPECT_EQ(std::vector<uint32_t>(std::begin(argb), std::end(argb)), Reference("out32.tga"));

  // With two arguments the first is the side of a square and the second the depth.
  ImagePtr blank(imgCreateImage(4, 16));
  ASSERT_TRUE(blank && blank->IsValid());
  EXPECT_EQ(4, blank->GetHeight());
  EXPECT_EQ(IMG_FORMAT_A1R5G5B5, blank->GetFormat());
  capture.Clear();
  ImagePtr bad(imgCreateImage(4, 8));
  // An unsupported depth still gives an object, so callers must ask IsValid as well as test for
  // null.
  ASSERT_TRUE(bad);
  EXPECT_FALSE(bad->IsValid());
  EXPECT_TRUE(Logged("...targa color depth of 8 bit is not supported!!"));
  EXPECT_EQ(0, bad->CopyPixels(nullptr));
  EXPECT_TRUE(Logged("...invalid .tga file!"));
}

TEST_F(ImageFileTest, TilesOfAPictureKeepItsAlpha) {
  Convert("source.ppm -alpha set -channel A -fx '(i*7+j*40)/255' +channel -type TrueColorAlpha -compress None "
          "TGA:alpha.tga");
  ImagePtr picture = Load("alpha.tga");
  ASSERT_TRUE(picture);
  // A tile as the tiled pictures cut it: a region into a buffer of the picture's own
  // format, with the buffer's own pitch.
  PixelFormatInfo own;
  // With the same format on both sides the pixels pass through whole, alpha included.
  imgGetPixelFormat(&own, picture->GetFormat());
  // Four pixels and four spare bytes, so the tile's pitch differs from the picture's.
  const int tilePitch = 4 * 4 + 4;
  std::vector<uint8_t> tile(size_t(tilePitch) * 3, 0x5A);
  // Left, top, right and bottom. The picture is 7 x 5, so columns 4 to 6 and rows 3 and 4 remain.
  const int rect[] = {4, 3, 9, 9};  // clipped to 3 x 2 by the picture
  const int at[] = {1, 1};
  ASSERT_EQ(1, picture->CopyToBuffer(tile.data(), tilePitch, &own, rect, at));
  std::vector<uint32_t> reference = Reference("alpha.tga");
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) {
      uint32_t got = getLE32(&tile[size_t(y) * tilePitch + size_t(x) * 4]);
      // Buffer pixel 1,1 comes from picture pixel 4,3, hence the offsets 3 and 2. The rest must
      // keep its filler, which also shows that clipping did not stretch the copy.
      if (x >= 1 && y >= 1)
        EXPECT_EQ(reference[size_t(y + 2) * 7 + size_t(x + 3)], got) << x << "," << y;
      else
        EXPECT_EQ(0x5A5A5A5Au, got) << "outside the copy " << x << "," << y;
    }

  // The attribute bit of a 16-bit picture survives too.
  ImagePtr small(imgCreateImage(2, 1, 16));
  // One pixel with the attribute bit set, 0x9234, and a second with it clear and the lowest bit of
  // each channel set.
  putLE16(static_cast<uint8_t*>(small->GetPixels()), 0x8000 | 0x1234);
  putLE16(static_cast<uint8_t*>(small->GetPixels()) + 2, 0x0421);
  imgGetPixelFormat(&own, IMG_FORMAT_A1R5G5B5);
  uint8_t out16[4] = {};
  ASSERT_EQ(1, small->CopyAllToBuffer(out16, 4, &own));
  EXPECT_EQ(0x9234, getLE16(out16));
  EXPECT_EQ(0x0421, getLE16(out16 + 2));
}

TEST_F(ImageFileTest, CopiesConvertToTheBufferFormat) {
  Convert("source.ppm -type Palette -compress None BMP3:p8.bmp");
  ImagePtr image = Load("p8.bmp");
  ASSERT_TRUE(image);
  std::vector<uint32_t> colors = Colors(image.get());
  const uint8_t* indices = static_cast<const uint8_t*>(image->GetPixels());
  PixelFormatInfo fmt;

  // Eight bits without masks describe a buffer of palette indices. The table behind
  // imgGetPixelFormat gives P8 no bits, so the format is set up by hand.
  imgInitPixelFormat(&fmt, 8, 0, 0, 0);
  std::vector<uint8_t> out8(7 * 5);
  ASSERT_EQ(1, image->CopyAllToBuffer(out8.data(), 7, &fmt));
  // Compared row by row, because the image's rows are padded to 8 bytes and the buffer's are not.
  for (int y = 0; y < 5; ++y) EXPECT_EQ(0, memcmp(&out8[size_t(y) * 7], indices + y * image->GetPitch(), 7));

  imgGetPixelFormat(&fmt, IMG_FORMAT_R5G6B5);
  std::vector<uint8_t> out16(7 * 2 * 5);
  ASSERT_EQ(1, image->CopyAllToBuffer(out16.data(), 14, &fmt));
  for (size_t i = 0; i < 35; ++i) EXPECT_EQ(imgPackColor(colors[i] & 0xFFFFFF, &fmt), getLE16(&out16[2 * i]));

  imgGetPixelFormat(&fmt, IMG_FORMAT_R8G8B8);
  std::vector<uint8_t> out24(7 * 3 * 5);
  ASSERT_EQ(1, image->CopyAllToBuffer(out24.data(), 21, &fmt));
  for (size_t i = 0; i < 35; ++i)
    EXPECT_EQ(colors[i] & 0xFFFFFF, uint32_t(out24[3 * i] | out24[3 * i + 1] << 8 | out24[3 * i + 2] << 16));

  // A 32-bit picture into a 16-bit buffer is unpacked and packed.
  ImagePtr wide(imgCreateImage(1, 1, 32));
  // Alpha is lost, and red 255, green 128 and blue 64 become 31, 32 and 8, which makes 0xFC08.
  putLE32(static_cast<uint8_t*>(wide->GetPixels()), 0x80FF8040);
  imgGetPixelFormat(&fmt, IMG_FORMAT_R5G6B5);
  uint8_t px[2];
  ASSERT_EQ(1, wide->CopyAllToBuffer(px, 2, &fmt));
  EXPECT_EQ(0xFC08, getLE16(px));

  ImagePtr truecolor(new BmpImageClass(2, 2, 24));
  imgInitPixelFormat(&fmt, 8, 0, 0, 0);
  // True-colour pixels have no indices to put in an 8-bit buffer.
  EXPECT_EQ(0, truecolor->CopyAllToBuffer(out8.data(), 2, &fmt));
  EXPECT_TRUE(Logged("...buffer color depth of 8 is unsupported!"));

  uint8_t entries[1024] = {};
  auto* bmp = static_cast<BmpImageClass*>(image.get());
  // The numbers are the first and last entry, both included. Entries keep their own places in the
  // output, so 2 and 3 fill bytes 8 to 15 and the neighbours stay zero.
  ASSERT_EQ(1, bmp->GetPaletteEntries(entries, 2, 3));
  EXPECT_EQ(0, memcmp(entries + 8, static_cast<uint8_t*>(image->GetPalette()) + 8, 8));
  EXPECT_EQ(0, entries[7]);
  EXPECT_EQ(0, entries[16]);
}

TEST_F(ImageFileTest, BuffersCopyIntoTgaImagesOfEveryDepth) {
  PixelFormatInfo argb, rgb24;
  imgGetPixelFormat(&argb, IMG_FORMAT_A8R8G8B8);
  imgGetPixelFormat(&rgb24, IMG_FORMAT_R8G8B8);
  // The first pixel's fourth byte, 0x12, is an alpha that must not reach the image.
  const uint8_t src32[] = {0x40, 0x80, 0xFF, 0x12, 0x00, 0x00, 0x00, 0xFF};  // 0xFF8040, black
  const uint8_t src24[] = {0x40, 0x80, 0xFF, 0x00, 0x00, 0x00};
  for (int depth : {16, 24, 32}) {
    SCOPED_TRACE(depth);
    ImagePtr image(imgCreateImage(2, 1, depth));
    PixelFormatInfo own;
    imgGetPixelFormat(&own, image->GetFormat());
    for (auto [src, fmt] : {std::pair{src32, &argb}, std::pair{src24, &rgb24}}) {
      // There is one row, so the pitch of 8 serves the 6-byte source as well.
      ASSERT_EQ(1, image->imgCopyBufferToImage(src, 8, fmt));
      const uint8_t* p = static_cast<const uint8_t*>(image->GetPixels());
      uint32_t first = depth == 16 ? getLE16(p) : depth == 24 ? uint32_t(p[0] | p[1] << 8 | p[2] << 16) : getLE32(p);
      // Both sources must give the same value, with the top bits zero: 0x7E08 at 16 bits and
      // 0x00FF8040 at 32.
      EXPECT_EQ(depth == 24 ? 0xFF8040u : imgPackColor(0xFF8040, &own), first) << "no alpha is written";
    }
  }
}

}  // namespace
