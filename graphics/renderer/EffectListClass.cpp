/*
 * Turns effect files into compiled effects whose used parameters are tied to engine values, and
 * hands them out by their place in the list. EffectListClass::Load resolves the path and either
 * returns the entry that already has it or builds a new one, which reads, compiles, picks a
 * technique and sorts its parameters into per-use and per-draw bindings. Get applies the per-use
 * group; the per-draw group waits for ApplyPerDraw. Reset has to come before the first Load, since
 * it supplies the rasterizer.
 */
#include "EffectListClass.h"

#include <strings.h>

#include <cstring>

#include "Dir.h"
#include "Path.h"
#include "RasterizerClass.h"
#include "Shell.h"

using namespace raster;

namespace {

constexpr size_t kMaxEffects = 65534;

// The whole file through the file manager; kErrNotAvailable when it cannot be read.
Result readFile(const char* path, std::vector<char>* out) {
  FMGInterface* fmg = g_Shell.fmg;
  int size = fmg ? fmg->fmgGetFileSize(path) : 0;
  if (size <= 0) return kErrNotAvailable;
  out->assign(size_t(size) + 1, 0);
  int file = fmg->fmgOpenFile(path, 0);
  if (file < 0) return kErrNotAvailable;
  int read = fmg->fmgReadFile(file, out->data(), size);
  fmg->fmgCloseFile(file);
  if (read <= 0) return kErrNotAvailable;
  // Cut to the bytes really read, so a short read is accepted and the spare zero byte is not
  // counted in the size passed to the compiler.
  out->resize(size_t(read));
  return kOk;
}

}  // namespace

// Returns nothing: every failure leaves m_Fx null, so the caller tests Fx(). m_Path is set only
// once all parameters are bound.
void EffectClass::Load(RasterizerClass* rasterizer, const char* path) {
  std::vector<char> text;
  std::string errors;
  Result r = readFile(path, &text);
  if (r == kOk) r = FxEffect::Create(rasterizer->GetDevice(), text.data(), text.size(), &m_Fx, &errors);
  if (r != kOk || !m_Fx) {
    if (errors.empty())
      shellPrintf("D3DXCreateEffectFromFile failed for effect %s! <HRESULT: %d>", path, r);
    else
      shellPrintf("D3DXCreateEffectFromFile failed for effect %s! <HRESULT: %d> ERROR: %s", path, r, errors.c_str());
    m_Fx.reset();
    return;
  }
  FxHandle technique = nullptr;
  r = m_Fx->FindNextValidTechnique(nullptr, &technique);
  if (r != kOk) {
    shellPrintf("FindNextValidTechnique failed for effect %s! <HRESULT: %d>", path, r);
    // The compiler's words say which technique failed and why.
    if (!m_Fx->GetLog().empty()) shellPrintf("%s", m_Fx->GetLog().c_str());
    m_Fx.reset();
    return;
  }
  m_Fx->SetTechnique(technique);
  FxEffectDesc desc;
  if ((r = m_Fx->GetDesc(&desc)) != kOk) {
    shellPrintf("GetDesc failed for effect %s! <HRESULT: %d>", path, r);
    m_Fx.reset();
    return;
  }
  for (int e = 0; e < desc.parameters; ++e) {
    FxHandle handle = m_Fx->GetParameter(nullptr, e);
    FxParameterDesc pd;
    // Parameters that the chosen technique does not use get no binding, so they cost nothing at
    // draw time.
    if (!handle || !m_Fx->IsParameterUsed(handle, technique) || m_Fx->GetParameterDesc(handle, &pd) != kOk) continue;
    BindParameter(rasterizer, handle, pd);
  }
  m_Path = path;
}

// The first match wins: fixed texture names, then a Sas string annotation, then the semantic. The
// names here are compared with case, unlike the value names looked up in BindValue.
void EffectClass::BindParameter(RasterizerClass* rasterizer, FxHandle handle, const FxParameterDesc& desc) {
  if (desc.type == FxType::Texture) {
    if (strcmp(desc.name, "MaterialTexture") == 0 || strcmp(desc.name, "MaterialTexture0") == 0) {
      m_PerDraw.push_back(std::make_unique<MaterialTextureBinding>(handle, rasterizer, 0));
      return;
    }
    if (strcmp(desc.name, "MaterialTexture1") == 0) {
      m_PerDraw.push_back(std::make_unique<MaterialTextureBinding>(handle, rasterizer, 1));
      return;
    }
    if (strcmp(desc.name, "RenderTarget") == 0) {
      m_PerUse.push_back(std::make_unique<RenderTargetBinding>(handle, rasterizer));
      return;
    }
  }
  for (int a = 0; a < desc.annotations; ++a) {
    FxHandle annotation = m_Fx->GetAnnotation(handle, a);
    FxParameterDesc ad;
    if (!annotation || m_Fx->GetParameterDesc(annotation, &ad) != kOk || ad.type != FxType::String) continue;
    const char* text = nullptr;
    bool readable = m_Fx->GetString(annotation, &text) == kOk;
    if (strcmp(ad.name, "SasBindAddress") == 0) {
      // An address that cannot be read binds nothing, and nothing else is tried.
      if (readable) BindValue(handle, text);
      return;
    }
    if (strcmp(ad.name, "SasResourceAddress") == 0) {
      if (!readable) return;
      auto binding = std::make_unique<EffectResourceBinding>(handle, rasterizer);
      // When the file gives no texture the binding is destroyed here and the parameter stays
      // unbound; the semantic is not tried either.
      if (binding->Setup(text)) m_PerDraw.push_back(std::move(binding));
      return;
    }
  }
  if (desc.semantic && *desc.semantic) BindValue(handle, desc.semantic);
}

void EffectClass::BindValue(FxHandle handle, const char* name) {
  // The entry lives in a static table, so the binding may keep the pointer. An unknown name leaves
  // the parameter unbound without a message.
  const EffectValueEntry* entry = effectFindValue(name);
  if (!entry) return;
  auto binding = std::make_unique<EffectValueBinding>(handle, entry);
  (binding->PerDraw() ? m_PerDraw : m_PerUse).push_back(std::move(binding));
}

void EffectClass::ApplyPerUse() {
  for (auto& b : m_PerUse) b->Apply(m_Fx.get(), nullptr);
}

void EffectClass::ApplyPerDraw(const MaterialClass* material) {
  for (auto& b : m_PerDraw) b->Apply(m_Fx.get(), material);
}

void EffectListClass::Reset(int capacity, RasterizerClass* rasterizer) {
  m_Rasterizer = rasterizer;
  // Only reserves: effects already in the list stay. A capacity of zero or less counts as 1.
  m_Effects.reserve(size_t(std::max(capacity, 1)));
  g_EffectParameters.Reset();
}

int EffectListClass::Load(const char* file) {
  if (!file || !*file || !m_Rasterizer) return -1;
  char current[260], path[260];
  if (!dirGetCurrent(current, sizeof current)) current[0] = 0;
  pathCombineWithExt(current, file, "FX", path, sizeof path);
  size_t n = m_Effects.size();
  // The search starts at the last effect found or added and wraps round: with 5 effects and the
  // cursor at 3 it tries 3, 4, 0, 1, 2. An empty list skips the loop, so there is no modulo by
  // zero.
  for (size_t k = 0; k < n; ++k) {
    size_t i = (m_Cursor + k) % n;
    if (m_Effects[i] && strcasecmp(m_Effects[i]->Path().c_str(), path) == 0) {
      m_Cursor = i;
      return int(i);
    }
  }
  auto effect = std::make_unique<EffectClass>();
  effect->Load(m_Rasterizer, path);
  // A failed effect is not stored, so asking for it again reads the file again.
  if (!effect->Fx() || n >= kMaxEffects) return -1;
  m_Effects.push_back(std::move(effect));
  m_Cursor = n;
  return int(n);
}

// Not a plain lookup, as it writes the per-use values into the effect. The pointer outlives growth
// of the list, because the list holds owning pointers, and ends with ReleaseAll.
EffectClass* EffectListClass::Get(int id) {
  if (id < 0 || id >= int(m_Effects.size()) || !m_Effects[size_t(id)]) return nullptr;
  EffectClass* e = m_Effects[size_t(id)].get();
  e->ApplyPerUse();
  return e;
}

void EffectListClass::OnLostDevice() {
  for (auto& e : m_Effects)
    if (e && e->Fx()) e->Fx()->OnLostDevice();
}

void EffectListClass::OnResetDevice() {
  for (auto& e : m_Effects)
    if (e && e->Fx()) e->Fx()->OnResetDevice();
}

// All ids become invalid, the shadow volume id included. The rasterizer is kept, so Load works
// again without a Reset.
void EffectListClass::ReleaseAll() {
  m_Effects.clear();
  m_Effects.shrink_to_fit();
  m_Cursor = 0;
  m_ShadowVolumeEffect = -1;
}
