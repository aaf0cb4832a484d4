// The image tests' fixture: the core services in-process with the file manager based
// in a temporary folder, ImageMagick to write fixtures and to decode files, and the
// pixels of an image as 0xAARRGGBB.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "DebugCapture.h"
#include "ImageFile.h"
#include "TestTemp.h"
#include "core/CoreServices.h"

struct ImageDeleter {
  void operator()(ImageClass* image) const {
    if (image) image->Release();
  }
};
using ImagePtr = std::unique_ptr<ImageClass, ImageDeleter>;

class ImageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(1, coreInit(core));
    capture.Attach(core.debug);
    std::string pattern = testTempPath("kesh-img-XXXXXX");
    ASSERT_NE(nullptr, mkdtemp(pattern.data()));
    dir = pattern;
    core.files.fmgSetBaseDirectory((dir + "/").c_str());
    // 7 x 5 with 35 colours: odd rows need BMP padding, and ImageMagick keeps a palette
    // of more than 16 colours at 8 bits.
    std::string ppm = "P6\n7 5\n255\n";
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 7; ++x) {
        ppm += char(x * 36 + 3);
        ppm += char(y * 60 + 7);
        ppm += char((x * 5 + y * 11) * 7 % 256);
      }
    Put("source.ppm", std::vector<uint8_t>(ppm.begin(), ppm.end()));
  }
  void TearDown() override {
    coreShutdown(core);
    std::filesystem::remove_all(dir);
  }

  std::string At(const std::string& name) const { return dir + "/" + name; }

  // Runs ImageMagick's convert in the temporary folder.
  void Convert(const std::string& args) {
    std::string command = "cd '" + dir + "' && " IMG_CONVERT " " + args;
    ASSERT_EQ(0, std::system(command.c_str())) << command;
  }

  std::vector<uint8_t> Bytes(const std::string& name) const {
    std::ifstream f(At(name), std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
  }
  void Put(const std::string& name, const std::vector<uint8_t>& bytes) const {
    std::ofstream(At(name), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                   std::streamsize(bytes.size()));
  }

  // ImageMagick's own decoding of a file, turned the right way up: 0xAARRGGBB.
  std::vector<uint32_t> Reference(const std::string& name) {
    std::string out = name + ".rgba";
    Convert("'" + name + "' -auto-orient -depth 8 'rgba:" + out + "'");
    std::vector<uint8_t> rgba = Bytes(out);
    std::vector<uint32_t> pixels;
    for (size_t i = 0; i + 3 < rgba.size(); i += 4)
      pixels.push_back(uint32_t(rgba[i + 3]) << 24 | uint32_t(rgba[i]) << 16 | uint32_t(rgba[i + 1]) << 8 |
                       rgba[i + 2]);
    return pixels;
  }

  bool Logged(const std::string& text) const { return capture.Contains(text); }

  // The image's pixels as colours, decoded here from the raw buffer. 16-bit pixels
  // keep their 5-bit fields, so Compare can match them against 8-bit references.
  static std::vector<uint32_t> Colors(ImageClass* image) {
    std::vector<uint32_t> out;
    const uint8_t* pixels = static_cast<const uint8_t*>(image->GetPixels());
    const uint8_t* palette = static_cast<const uint8_t*>(image->GetPalette());
    for (int y = 0; y < image->GetHeight(); ++y)
      for (int x = 0; x < image->GetWidth(); ++x) {
        const uint8_t* p = pixels + size_t(y) * image->GetPitch() + size_t(x) * image->GetDepth() / 8;
        switch (image->GetFormat()) {
          case IMG_FORMAT_P8:
            p = palette + 4 * *p;
            [[fallthrough]];
          case IMG_FORMAT_R8G8B8:
            out.push_back(0xFF000000u | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0]);
            break;
          case IMG_FORMAT_A8R8G8B8:
            out.push_back(uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0]);
            break;
          case IMG_FORMAT_A1R5G5B5: {
            uint32_t v = uint32_t(p[0] | p[1] << 8);
            out.push_back(0xFF000000u | (v >> 10 & 31) << 16 | (v >> 5 & 31) << 8 | (v & 31));
            break;
          }
          default:
            out.push_back(0);
        }
      }
    return out;
  }

  // Pixel for pixel; a 16-bit image is compared in its 5-bit steps, without alpha.
  static void ExpectSamePixels(ImageClass* image, const std::vector<uint32_t>& reference) {
    std::vector<uint32_t> mine = Colors(image);
    ASSERT_EQ(reference.size(), mine.size());
    bool five = image->GetDepth() == 16;
    int mismatches = 0;
    for (size_t i = 0; i < mine.size(); ++i) {
      uint32_t want = reference[i];
      if (five) {
        auto q = [](uint32_t c) { return (c * 31 + 127) / 255; };
        want = 0xFF000000u | q(want >> 16 & 255) << 16 | q(want >> 8 & 255) << 8 | q(want & 255);
      }
      if (mine[i] != want && ++mismatches <= 4)
        ADD_FAILURE() << "pixel " << i % size_t(image->GetWidth()) << "," << i / size_t(image->GetWidth()) << ": "
                      << std::hex << mine[i] << ", ImageMagick reads " << want;
    }
    EXPECT_EQ(0, mismatches);
  }

  CoreServices core;
  DebugCapture capture;
  std::string dir;
};
