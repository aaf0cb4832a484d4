// Textures registered on the device and render targets.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "ImageFile.h"
#include "RasterUtil.h"
#include "RasterizerClass.h"
#include "Shell.h"

using namespace raster;

namespace {

// Upper bound for both sides of a render target and the exact side of the depth surface they
// share, so that surface covers any target built here.
constexpr int kRenderTargetLimit = 256;

// A format code outside this list gives Unknown, which RegisterTexture passes on to the loader as
// it stands.
Format sourceFormatOf(int kind) {
  switch (kind) {
    case IMG_FORMAT_P8: return Format::P8;
    case IMG_FORMAT_A8: return Format::A8;
    case IMG_FORMAT_L8: return Format::L8;
    case IMG_FORMAT_R3G3B2: return Format::R3G3B2;
    case IMG_FORMAT_R5G6B5: return Format::R5G6B5;
    case IMG_FORMAT_A1R5G5B5: return Format::A1R5G5B5;
    case IMG_FORMAT_A4R4G4B4: return Format::A4R4G4B4;
    case IMG_FORMAT_A8L8: return Format::A8L8;
    case IMG_FORMAT_R8G8B8: return Format::R8G8B8;
    case IMG_FORMAT_A8R8G8B8: return Format::A8R8G8B8;
    default: return Format::Unknown;
  }
}

}  // namespace

// Empties the slot but leaves the render target records alone, unlike UnregisterTexture, which
// also frees the record.
int RasterizerClass::ResetTextureSlot(int id) {
  if (!ValidTextureId(id)) {
    shellPrintf("Unable to RegisterTexture: Invalid Texture ID %d!", id);
    return 0;
  }
  // An emptied slot must not keep its texture alive unseen.
  if (m_Slots[size_t(id)].texture) m_Slots[size_t(id)].texture->Release();
  m_Slots[size_t(id)] = TextureSlot{};
  return 1;
}

// Builds and fills the new texture completely before touching the slot, so a failure at any step
// leaves the slot's old texture in place. The image is read here and stays with the caller.
int RasterizerClass::RegisterTexture(int id, ImageClass* image, int mipLevels) {
  if (!image || !m_Device) return 0;
  const void* pixels = image->GetPixels();
  const auto* bmpPalette = static_cast<const uint8_t*>(image->GetPalette());
  int width = image->GetWidth(), height = image->GetHeight(), pitch = image->GetPitch(), kind = image->GetFormat();
  Format source = sourceFormatOf(kind);
  uint8_t palette[1024];
  const uint8_t* usePalette = nullptr;
  if (kind == IMG_FORMAT_P8 && bmpPalette) {
    // The file keeps blue, green, red and a spare byte; the loader takes red, green, blue, flags.
    for (int i = 0; i < 256; ++i) {
      // An entry stored as 10, 20, 30, 0 becomes 30, 20, 10, 255; the last byte is set to 255
      // whatever the file held.
      palette[4 * i] = bmpPalette[4 * i + 2];
      palette[4 * i + 1] = bmpPalette[4 * i + 1];
      palette[4 * i + 2] = bmpPalette[4 * i];
      palette[4 * i + 3] = 255;
    }
    usePalette = palette;
  }
  int w = width, h = height;
  // A limit of 0 or less means no limit. The sides are cut separately, so 1024 x 256 under a limit
  // of 512 becomes 512 x 256.
  if (m_MaxTextureSize > 0) w = std::min(w, m_MaxTextureSize), h = std::min(h, m_MaxTextureSize);
  bool deep = Settings().colourDepth == 32;
  // Starting choice by display depth; the tests below override it and the last match wins. At 16
  // bits an A8R8G8B8 image becomes A4R4G4B4, because R5G6B5 has no alpha bits.
  Format format = deep ? Format::A8R8G8B8 : Format::R5G6B5;
  if (kind == IMG_FORMAT_A1R5G5B5) format = Format::A1R5G5B5;
  if (kind == IMG_FORMAT_A4R4G4B4) format = Format::A4R4G4B4;
  if (kind == IMG_FORMAT_A8R8G8B8) format = deep ? Format::A8R8G8B8 : Format::A4R4G4B4;
  // Compression is limited to two source formats without alpha, so images with an alpha channel
  // keep the format chosen above.
  if (m_Dxt1Supported && m_TextureCompression && (kind == IMG_FORMAT_R5G6B5 || kind == IMG_FORMAT_R8G8B8))
    format = Format::Dxt1;
  if (!ValidTextureId(id)) {
    shellPrintf("Unable to RegisterTexture: Invalid Texture ID %d!", id);
    return 0;
  }
  Texture* texture = nullptr;
  if (createFittedTexture(m_Device, w, h, mipLevels, 0, format, Pool::Managed, &texture) != kOk || !texture) {
    shellPrintf("Unable to RegisterTexture: failed to create texture, size %d x %d!", w, h);
    return 0;
  }
  // Every level is loaded from the full-size source image, not from the level above it, which is
  // why the source width and height stay the same in each round.
  for (int level = 0; level < texture->GetLevelCount(); ++level) {
    Surface* surface = texture->GetSurfaceLevel(level);
    if (!surface) {
      shellPrintf("Unable to RegisterTexture: failed to get surface level %d!", level);
      texture->Release();
      return 0;
    }
    Result r = pixels ? loadSurfaceFromMemory(surface, pixels, source, pitch, usePalette, width, height)
                      : kErrInvalidCall;
    // The level's reference is given back before the result is tested, so success and failure both
    // release it.
    surface->Release();
    if (r != kOk) {
      shellPrintf("Unable to RegisterTexture: failed to load texture, surface level %d!", level);
      texture->Release();
      return 0;
    }
  }
  TextureSlot& slot = m_Slots[size_t(id)];
  // The texture list unregisters first; a texture left in the slot would be lost for good.
  if (slot.texture) slot.texture->Release();
  slot = TextureSlot{texture, -1, 0};
  return 1;
}

void RasterizerClass::UnregisterTexture(int id) {
  if (!ValidTextureId(id)) {
    shellPrintf("Unable to UnregisterTexture: Invalid Texture ID %d!", id);
    return;
  }
  TextureSlot& slot = m_Slots[size_t(id)];
  // This pointer holds no reference of its own, so it must be cleared before the texture it names
  // can be freed.
  if (slot.texture == m_CurrentRenderTargetTexture) m_CurrentRenderTargetTexture = nullptr;
  if (slot.texture) slot.texture->Release();
  slot = TextureSlot{};
  for (RenderTargetRecord& rt : m_RenderTargets)
    if (rt.id == id) {
      // An id of -1 marks the record as free, and CreateRenderTarget looks for that value to fill
      // it again.
      rt.id = -1;
      break;
    }
}

void RasterizerClass::SetTexturePriority(int id, int priority, int preload) {
  if (!ValidTextureId(id)) {
    shellPrintf("Unable to SetTexturePriority: Invalid Texture ID %d!", id);
    return;
  }
  TextureSlot& slot = m_Slots[size_t(id)];
  if (!slot.texture) return;
  // The slot keeps 16 bits, so the comparison is made in 16 bits too; an unchanged priority costs
  // no device call.
  if (int16_t(priority) != slot.priority) {
    slot.priority = int16_t(priority);
    slot.texture->SetPriority(uint32_t(priority));
  }
  if (preload && !slot.preloaded) {
    slot.preloaded = 1;
    slot.texture->PreLoad();
  }
}

// The slot is indexed directly, so the caller must have checked the id. The old texture goes
// first, which leaves the slot empty on failure.
int RasterizerClass::MakeRenderTargetTexture(int id, int width, int height) {
  TextureSlot& slot = m_Slots[size_t(id)];
  if (slot.texture) slot.texture->Release();
  slot = TextureSlot{};
  Texture* texture = nullptr;
  // The limit works on each side: a request for 512 x 128 gives 256 x 128.
  Result r = createFittedTexture(m_Device, std::min(width, kRenderTargetLimit), std::min(height, kRenderTargetLimit), 1,
                                 kUsageRenderTarget, m_Params.backBufferFormat, Pool::Default, &texture);
  if (r != kOk || !texture) {
    shellPrintf("...failed to create RenderToSurface Texture! <HRESULT: %d>", r);
    return 0;
  }
  slot.texture = texture;
  // One depth surface serves all render targets and is made on first need. The return value speaks
  // for the colour texture alone.
  if (!m_RenderTargetDepthStencil && m_HasDepthBuffer)
    m_Device->CreateDepthStencilSurface(kRenderTargetLimit, kRenderTargetLimit, m_Params.autoDepthStencilFormat, 0, true,
                                        &m_RenderTargetDepthStencil);
  return 1;
}

int RasterizerClass::CreateRenderTarget(int id, int width, int height, int depth) {
  if (!m_RenderTargetsSupported || !ValidTextureId(id) || !m_Device) return 0;
  auto found = std::find_if(m_RenderTargets.begin(), m_RenderTargets.end(),
                            [](const RenderTargetRecord& r) { return r.id == -1; });
  bool reused = found != m_RenderTargets.end();
  // The record keeps the size asked for, not the limited one; MakeRenderTargetTexture applies the
  // limit each time it runs.
  RenderTargetRecord record = {id, width, height, depth};
  if (!MakeRenderTargetTexture(id, width, height)) {
    // A reused record is freed as well: keeping the id would let a later restore
    // make a texture in a slot the texture list has given to someone else.
    if (reused) found->id = -1;
    return 0;
  }
  if (reused)
    *found = record;
  else
    m_RenderTargets.push_back(record);
  return 1;
}

// A valid id directs drawing to that slot's texture; an invalid one, such as -1, brings back the
// saved back buffer and depth surface.
void RasterizerClass::SetRenderTarget(int id) {
  if (!m_Device) return;
  // Open material and text work is ended while the old target is still bound, so it does not end
  // up in the new one.
  EndMaterial();
  EndFontBatches();
  bool valid = ValidTextureId(id);
  // A held surface means a texture is already the target and the back buffer was saved earlier.
  // Saving again would store the texture's surface as if it were the back buffer; the
  // m_SavedBackBuffer test guards the same way after a failed switch.
  if (m_RenderTargetSurface) {
    m_RenderTargetSurface->Release();
    m_RenderTargetSurface = nullptr;
  } else if (valid && !m_SavedBackBuffer) {
    m_Device->GetRenderTarget(0, &m_SavedBackBuffer);
    if (m_Device->GetDepthStencilSurface(&m_SavedDepthStencil) == kOk && m_RenderTargetDepthStencil)
      m_Device->SetDepthStencilSurface(m_RenderTargetDepthStencil);
  }
  m_CurrentRenderTargetTexture = nullptr;
  if (valid && m_Slots[size_t(id)].texture) {
    Texture* texture = m_Slots[size_t(id)].texture;
    Surface* surface = texture->GetSurfaceLevel(0);
    if (!surface || m_Device->SetRenderTarget(0, surface) != kOk) {
      shellPrintf("...failed to set render target to texture %d!", id);
      if (surface) surface->Release();
    } else {
      // The reference from GetSurfaceLevel is kept here until the next SetRenderTarget call
      // releases it.
      m_RenderTargetSurface = surface;
      m_CurrentRenderTargetTexture = texture;
    }
  } else if (!valid) {
    if (m_SavedDepthStencil) {
      m_Device->SetDepthStencilSurface(m_SavedDepthStencil);
      m_SavedDepthStencil->Release();
      m_SavedDepthStencil = nullptr;
    }
    if (m_SavedBackBuffer) {
      m_Device->SetRenderTarget(0, m_SavedBackBuffer);
      m_SavedBackBuffer->Release();
      m_SavedBackBuffer = nullptr;
    }
  }
  EndMaterial();
  ClearCaches();
  SetDefaultStates();
}
