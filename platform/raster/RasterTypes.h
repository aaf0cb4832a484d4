// The values of the device layer: states and their value sets, formats, flags
// and the records the device takes. They follow Direct3D 9's meanings (the
// renderer was designed against them) under names of our own.
#pragma once
#include <cstdint>

namespace raster {

// 0 success, negative failure, as the renderer's messages print them.
using Result = int32_t;
constexpr Result kOk = 0;
constexpr Result kErrInvalidCall = -1;
constexpr Result kErrOutOfMemory = -2;
constexpr Result kErrNotAvailable = -3;
constexpr Result kErrDeviceLost = -4;
constexpr Result kErrDeviceNotReset = -5;
constexpr Result kErrDriverInternal = -6;

enum class Format : int {
  Unknown = 0,
  A8R8G8B8,  // bytes blue, green, red, alpha
  X8R8G8B8,  // bytes blue, green, red, unused
  R8G8B8,    // bytes blue, green, red
  R5G6B5,
  A1R5G5B5,
  A4R4G4B4,
  R3G3B2,
  P8,
  A8,
  L8,
  A8L8,
  Dxt1,
  D16,
  D24S8,
  Index16,
};
// Bytes per pixel; 0 for Unknown and the block-compressed kind.
int formatBytes(Format format);
const char* formatName(Format format);

enum class Pool : int { Default, Managed, SystemMem };
enum class ResourceType : int { Surface, Texture };

constexpr uint32_t kUsageRenderTarget = 0x1;
constexpr uint32_t kUsageDepthStencil = 0x2;
constexpr uint32_t kUsageWriteOnly = 0x8;
constexpr uint32_t kUsageSoftwareProcessing = 0x10;
constexpr uint32_t kUsageDynamic = 0x200;

constexpr uint32_t kLockReadOnly = 0x10;
constexpr uint32_t kLockDiscard = 0x2000;

// Vertex layouts, in the order the fields appear in a vertex.
constexpr uint32_t kFvfXyz = 0x002;
constexpr uint32_t kFvfXyzRhw = 0x004;
constexpr uint32_t kFvfNormal = 0x010;
constexpr uint32_t kFvfDiffuse = 0x040;
constexpr uint32_t kFvfSpecular = 0x080;
constexpr uint32_t kFvfTexCountShift = 8;
constexpr uint32_t kFvfTexCountMask = 0xF00;
constexpr uint32_t fvfTex(int sets) { return uint32_t(sets) << kFvfTexCountShift; }
// Four position floats (x, y, z, w), not transformed: for programs that read w.
constexpr uint32_t kFvfXyzw = 0x4002;
// Bytes of one vertex of the layout.
int fvfStride(uint32_t fvf);

enum class PrimitiveType : int { PointList = 1, LineList, LineStrip, TriangleList, TriangleStrip, TriangleFan };

enum class RS : int {
  FillMode,
  ShadeMode,
  CullMode,
  ZEnable,
  ZWriteEnable,
  ZFunc,
  DepthBias,  // float bits
  AlphaTestEnable,
  AlphaRef,  // 0..255
  AlphaFunc,
  AlphaBlendEnable,
  SrcBlend,
  DestBlend,
  LastPixel,
  DitherEnable,
  SpecularEnable,
  Clipping,
  Lighting,
  Ambient,  // 32-bit ARGB
  ColorVertex,
  LocalViewer,
  NormalizeNormals,
  VertexBlend,
  IndexedVertexBlendEnable,
  ClipPlaneEnable,
  FogEnable,
  FogColor,  // 32-bit ARGB
  FogTableMode,
  FogVertexMode,
  FogStart,  // float bits
  FogEnd,    // float bits
  RangeFogEnable,
  TextureFactor,  // 32-bit ARGB
  MultisampleAntialias,
  StencilEnable,
  StencilFunc,
  StencilRef,
  StencilMask,
  StencilWriteMask,
  StencilFail,
  StencilZFail,
  StencilPass,
  TwoSidedStencilMode,
  CcwStencilFunc,
  CcwStencilFail,
  CcwStencilZFail,
  CcwStencilPass,
  ColorWriteEnable,  // bits 0..3 red, green, blue, alpha
  Count
};
const char* renderStateName(RS state);

// The value sets.
namespace fill { constexpr uint32_t Point = 1, Wireframe = 2, Solid = 3; }
namespace shade { constexpr uint32_t Flat = 1, Gouraud = 2; }
namespace cull { constexpr uint32_t None = 1, CW = 2, CCW = 3; }
namespace cmp {
constexpr uint32_t Never = 1, Less = 2, Equal = 3, LessEqual = 4, Greater = 5, NotEqual = 6, GreaterEqual = 7,
                   Always = 8;
}
namespace blend {
constexpr uint32_t Zero = 1, One = 2, SrcColor = 3, InvSrcColor = 4, SrcAlpha = 5, InvSrcAlpha = 6, DestAlpha = 7,
                   InvDestAlpha = 8, DestColor = 9, InvDestColor = 10;
}
namespace fog { constexpr uint32_t None = 0, Exp = 1, Exp2 = 2, Linear = 3; }
namespace stencilop {
constexpr uint32_t Keep = 1, Zero = 2, Replace = 3, IncrSat = 4, DecrSat = 5, Invert = 6, Incr = 7, Decr = 8;
}

enum class TSS : int { ColorOp, ColorArg1, ColorArg2, AlphaOp, AlphaArg1, AlphaArg2, TexCoordIndex,
                       TextureTransformFlags, Count };
const char* stageStateName(TSS state);
namespace top {
constexpr uint32_t Disable = 1, SelectArg1 = 2, SelectArg2 = 3, Modulate = 4, Add = 7, BlendDiffuseAlpha = 12,
                   BlendTextureAlpha = 13, BlendFactorAlpha = 14, BlendCurrentAlpha = 16;
}
namespace ta { constexpr uint32_t Diffuse = 0, Current = 1, Texture = 2, TFactor = 3, Specular = 4; }
// Texture-coordinate index: the set in the low 16 bits, generation above.
constexpr uint32_t kTciPassThru = 0x00000;
constexpr uint32_t kTciCameraSpaceNormal = 0x10000;
constexpr uint32_t kTciCameraSpacePosition = 0x20000;
constexpr uint32_t kTciCameraSpaceReflection = 0x30000;
namespace ttff { constexpr uint32_t Disable = 0, Count1 = 1, Count2 = 2, Count3 = 3, Count4 = 4; }

enum class SAMP : int { AddressU, AddressV, MagFilter, MinFilter, MipFilter, Count };
const char* samplerStateName(SAMP state);
namespace texf { constexpr uint32_t None = 0, Point = 1, Linear = 2, Anisotropic = 3; }
namespace address { constexpr uint32_t Wrap = 1, Mirror = 2, Clamp = 3; }

enum class TS : int { World, View, Projection, Texture0, Count = Texture0 + 8 };

constexpr uint32_t kClearTarget = 0x1;
constexpr uint32_t kClearZBuffer = 0x2;
constexpr uint32_t kClearStencil = 0x4;

constexpr int kMaxStages = 8;
constexpr int kMaxLights = 8;

// Row-vector matrix: v' = v * m, the translation in the fourth row.
struct Matrix {
  float m[4][4];
};
Matrix identityMatrix();

struct Color4 {
  float r, g, b, a;
};

enum class LightType : int { Point = 1, Spot = 2, Directional = 3 };

struct Light {
  LightType type;
  Color4 diffuse, specular, ambient;
  float position[3];
  float direction[3];
  float range;
  float falloff;
  float attenuation0, attenuation1, attenuation2;
  float theta, phi;  // radians: inner and outer cone
};

struct Material {
  Color4 diffuse, ambient, specular, emissive;
  float power;
};

// Pixels of the current render target; depth range minZ..maxZ.
struct Viewport {
  uint32_t x, y, width, height;
  float minZ, maxZ;
};

struct LockedRect {
  int pitch;
  void* bits;
};

struct SurfaceDesc {
  Format format;
  Pool pool;
  uint32_t usage;
  int width, height;
};

// The capabilities the renderer reads.
constexpr uint32_t kRasterFogVertex = 0x80;
constexpr uint32_t kRasterFogTable = 0x100;
constexpr uint32_t kRasterWFog = 0x100000;
constexpr uint32_t kRasterFogRange = 0x10000;
constexpr uint32_t kTexOpModulate = 0x8;
constexpr uint32_t kTexOpBumpEnvMap = 0x200000;
constexpr uint32_t kFilterMinLinear = 0x200;
constexpr uint32_t kFilterMinAnisotropic = 0x400;
constexpr uint32_t kFilterMipLinear = 0x20000;
constexpr uint32_t kFilterMagLinear = 0x2000000;
constexpr uint32_t kFilterMagAnisotropic = 0x4000000;
constexpr uint32_t kStencilCapsTwoSided = 0x100;

struct Caps {
  uint32_t rasterCaps;
  uint32_t textureOpCaps;
  uint32_t textureFilterCaps;
  int maxTextureBlendStages;
  int maxSimultaneousTextures;
  int maxTextureWidth, maxTextureHeight;
  int maxActiveLights;
  int maxSamples;
  uint32_t stencilCaps;
};

struct DisplayMode {
  int width, height;
  int refreshRate;
  Format format;
};

struct PresentParams {
  int backBufferWidth = 0, backBufferHeight = 0;
  Format backBufferFormat = Format::Unknown;
  int backBufferCount = 1;
  int multiSampleType = 0;  // samples; 0 none
  int multiSampleQuality = 0;
  bool windowed = true;
  bool enableAutoDepthStencil = false;
  Format autoDepthStencilFormat = Format::Unknown;
  bool discardDepthStencil = false;
  bool presentImmediate = false;
  void* deviceWindow = nullptr;  // SDL_Window*; null: the device makes a hidden one
};

// The bits of a float render state.
uint32_t floatBits(float value);
float bitsFloat(uint32_t bits);

}  // namespace raster
