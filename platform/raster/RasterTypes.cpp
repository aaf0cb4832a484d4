/*
 * Holds the small helpers behind the device layer's values: sizes of pixels and vertices, names of
 * states and formats for messages, and conversions between a float and its bits. The name tables
 * are indexed by the enum's number, so their order must follow the declarations, and numbers
 * outside them give a question mark. It also holds the release that ends a counted resource's
 * life.
 */
#include "RasterDevice.h"
#include "RasterTypes.h"

#include <cstring>

namespace raster {

int formatBytes(Format format) {
  switch (format) {
    case Format::A8R8G8B8:
    case Format::X8R8G8B8:
    case Format::D24S8:
      return 4;
    case Format::R8G8B8:
      return 3;
    case Format::R5G6B5:
    case Format::A1R5G5B5:
    case Format::A4R4G4B4:
    case Format::A8L8:
    case Format::D16:
    case Format::Index16:
      return 2;
    case Format::R3G3B2:
    case Format::P8:
    case Format::A8:
    case Format::L8:
      return 1;
    // Dxt1 lands here because it stores blocks of 4 x 4 pixels and has no whole number of bytes
    // per pixel. A caller that multiplies or divides by the result must handle 0 first.
    default:
      return 0;
  }
}

const char* formatName(Format format) {
  static const char* const names[] = {"UNKNOWN", "A8R8G8B8", "X8R8G8B8", "R8G8B8", "R5G6B5", "A1R5G5B5",
                                      "A4R4G4B4", "R3G3B2",  "P8",       "A8",     "L8",     "A8L8",
                                      "DXT1",     "D16",     "D24S8",    "INDEX16"};
  // The bound is the table's own length, so a format added to the enum alone prints as a question
  // mark until its name is added here.
  int i = int(format);
  return i >= 0 && i < int(sizeof names / sizeof names[0]) ? names[i] : "?";
}

int fvfStride(uint32_t fvf) {
  // A position, a normal and two texture sets (0x212) make 12 + 12 + 16 = 40 bytes.
  int bytes = 0;
  if (fvf & kFvfXyz) bytes += 12;
  // kFvfXyzw contains the bit of kFvfXyz, so both bits must be compared; a test for nonzero would
  // add a w to every plain position. The 12 bytes of x, y and z are already counted above.
  if ((fvf & kFvfXyzw) == kFvfXyzw) bytes += 4;
  if (fvf & kFvfXyzRhw) bytes += 16;
  if (fvf & kFvfNormal) bytes += 12;
  if (fvf & kFvfDiffuse) bytes += 4;
  if (fvf & kFvfSpecular) bytes += 4;
  // Each texture set is two floats.
  bytes += 8 * int((fvf & kFvfTexCountMask) >> kFvfTexCountShift);
  return bytes;
}

const char* renderStateName(RS state) {
  static const char* const names[] = {
      "FILLMODE",        "SHADEMODE",      "CULLMODE",          "ZENABLE",
      "ZWRITEENABLE",    "ZFUNC",          "DEPTHBIAS",         "ALPHATESTENABLE",
      "ALPHAREF",        "ALPHAFUNC",      "ALPHABLENDENABLE",  "SRCBLEND",
      "DESTBLEND",       "LASTPIXEL",      "DITHERENABLE",      "SPECULARENABLE",
      "CLIPPING",        "LIGHTING",       "AMBIENT",           "COLORVERTEX",
      "LOCALVIEWER",     "NORMALIZENORMALS", "VERTEXBLEND",     "INDEXEDVERTEXBLENDENABLE",
      "CLIPPLANEENABLE", "FOGENABLE",      "FOGCOLOR",          "FOGTABLEMODE",
      "FOGVERTEXMODE",   "FOGSTART",       "FOGEND",            "RANGEFOGENABLE",
      "TEXTUREFACTOR",   "MULTISAMPLEANTIALIAS", "STENCILENABLE", "STENCILFUNC",
      "STENCILREF",      "STENCILMASK",    "STENCILWRITEMASK",  "STENCILFAIL",
      "STENCILZFAIL",    "STENCILPASS",    "TWOSIDEDSTENCILMODE", "CCW_STENCILFUNC",
      "CCW_STENCILFAIL", "CCW_STENCILZFAIL", "CCW_STENCILPASS", "COLORWRITEENABLE"};
  // Catches a missing or extra name, but not two names in the wrong order.
  static_assert(sizeof names / sizeof names[0] == size_t(RS::Count));
  int i = int(state);
  return i >= 0 && i < int(RS::Count) ? names[i] : "?";
}

const char* stageStateName(TSS state) {
  static const char* const names[] = {"COLOROP",  "COLORARG1", "COLORARG2",     "ALPHAOP",
                                      "ALPHAARG1", "ALPHAARG2", "TEXCOORDINDEX", "TEXTURETRANSFORMFLAGS"};
  int i = int(state);
  return i >= 0 && i < int(TSS::Count) ? names[i] : "?";
}

const char* samplerStateName(SAMP state) {
  static const char* const names[] = {"ADDRESSU", "ADDRESSV", "MAGFILTER", "MINFILTER", "MIPFILTER"};
  int i = int(state);
  return i >= 0 && i < int(SAMP::Count) ? names[i] : "?";
}

Matrix identityMatrix() {
  Matrix m = {};
  for (int i = 0; i < 4; ++i) m.m[i][i] = 1.0f;
  return m;
}

uint32_t floatBits(float value) {
  // Copying the bytes keeps the exact pattern and avoids reading a float through an integer
  // pointer, which the language does not define. 1.0f gives 0x3F800000, where a cast would give 1.
  uint32_t bits;
  memcpy(&bits, &value, 4);
  return bits;
}

float bitsFloat(uint32_t bits) {
  float value;
  memcpy(&value, &bits, 4);
  return value;
}

int Resource::Release() {
  // The count is kept in a local because the object, and m_Refs with it, may be gone before the
  // return. A resource starts with one reference, so its creator's single Release frees it.
  int left = --m_Refs;
  if (left <= 0) delete this;
  return left < 0 ? 0 : left;
}

}  // namespace raster
