/*
 * Pushes values and textures into a shader effect through binding objects, each of which writes to
 * one effect handle when Apply runs. A texture comes from a file, from a material stage or from
 * the render target. Files are loaded and released through a replaceable table of hooks, which by
 * default leads to the current renderer. A failed set call is only reported to the shell.
 */
#include "EffectBindings.h"

#include "MaterialClass.h"
#include "RasterizerClass.h"
#include "RendererClass.h"
#include "Shell.h"

namespace {

int rendererLoad(const char* name) {
  // The image is not kept, one mip level, the size limit applies.
  return g_Renderer.current ? g_Renderer.current->gfxLoadTexture(name, 1, 1, 1) : -1;
}
void rendererRelease(int id) {
  if (g_Renderer.current) g_Renderer.current->gfxReleaseTexture(id);
}
const EffectTextureHooks kRendererHooks = {&rendererLoad, &rendererRelease};
const EffectTextureHooks* g_Hooks = &kRendererHooks;

void setTexture(raster::FxEffect* effect, raster::FxHandle handle, raster::Texture* texture) {
  raster::Result r = effect->SetTexture(handle, texture);
  if (r != raster::kOk) shellPrintf("Unable to SetTexture! <HRESULT: %d>", r);
}

}  // namespace

// Keeps the pointer, so the table must outlive its use. Null restores the renderer's hooks. Ids
// are released through the table in force at that moment, not the one that loaded them.
void effectSetTextureHooks(const EffectTextureHooks* hooks) { g_Hooks = hooks ? hooks : &kRendererHooks; }

void EffectValueBinding::Apply(raster::FxEffect* effect, const MaterialClass*) {
  raster::Result r = effect->SetValue(m_Handle, effectValueAddress(*m_Entry), m_Entry->bytes);
  if (r != raster::kOk) shellPrintf("Unable to SetValue! <HRESULT: %d>", r);
}

// Gives back two separate holds: the texture id from the hooks and the reference Setup added.
EffectResourceBinding::~EffectResourceBinding() {
  if (m_TextureId >= 0) g_Hooks->release(m_TextureId);
  if (m_Texture) m_Texture->Release();
}

bool EffectResourceBinding::Setup(const char* file) {
  if (!file || !*file) return false;
  // Effect textures are read as they are: compression would spoil lookup tables.
  int compression = m_Rasterizer->GetTextureCompression();
  // The setting belongs to the rasterizer and affects other loads, so it is put back below even
  // when this load fails.
  m_Rasterizer->SetTextureCompression(0);
  int id = g_Hooks->load(file);
  if (id >= 0) {
    m_TextureId = id;
    m_Texture = m_Rasterizer->GetSlotTexture(id);
    if (m_Texture) m_Texture->AddRef();
  }
  m_Rasterizer->SetTextureCompression(compression);
  return m_Texture != nullptr;
}

void EffectResourceBinding::Apply(raster::FxEffect* effect, const MaterialClass*) {
  setTexture(effect, m_Handle, m_Texture);
}

void MaterialTextureBinding::Apply(raster::FxEffect* effect, const MaterialClass* material) {
  if (!material) return;
  // Looked up at each Apply, so a changed stage id takes effect. Without a texture the effect's
  // parameter is left untouched.
  raster::Texture* texture = m_Rasterizer->GetSlotTexture(material->m_Stages[m_Stage].m_TextureId);
  if (texture) setTexture(effect, m_Handle, texture);
}

void RenderTargetBinding::Apply(raster::FxEffect* effect, const MaterialClass*) {
  if (raster::Texture* texture = m_Rasterizer->GetRenderTargetTexture()) setTexture(effect, m_Handle, texture);
}
