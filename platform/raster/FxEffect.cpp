/*
 * Loads an effect text into parameters and techniques, compiles techniques on demand and feeds
 * parameter values to the program of the open pass. Handles are the addresses of elements in the
 * parameter, technique and annotation vectors, so those vectors must not grow or move once handles
 * are given out. Drawing goes through SetTechnique, Begin, BeginPass, EndPass and End, with
 * m_Begun and m_Pass recording the position. Values set inside a pass reach the program only
 * through CommitChanges or the next BeginPass. The effect holds references to its programs and to
 * the textures set on it.
 */
#include "FxEffect.h"

#include <algorithm>
#include <cstring>

#include "FxData.h"

namespace raster {

namespace {

// An annotation of the right name but another type is passed over; among duplicates the first
// wins.
const FxAnnotation* findAnnotation(const std::vector<FxAnnotation>& list, const char* name) {
  for (const FxAnnotation& a : list)
    if (a.type == FxType::String && a.name == name) return &a;
  return nullptr;
}

UniformType uniformTypeOf(const FxParameter& p, bool* ok) {
  *ok = true;
  // Only 4x4 and 3x3 float matrices have a uniform type here. For other shapes ok is false and
  // Upload leaves the uniform alone.
  if (p.cls == FxClass::Matrix && p.type == FxType::Float) {
    if (p.rows == 4 && p.columns == 4) return UniformType::Matrix4;
    if (p.rows == 3 && p.columns == 3) return UniformType::Matrix3;
    *ok = false;
    return UniformType::Float;
  }
  // Counts on the enumerators for one to four components being consecutive: a float4 has n = 3 and
  // becomes Float + 3.
  int n = p.columns - 1;
  if (p.type == FxType::Float) return UniformType(int(UniformType::Float) + n);
  if (p.type == FxType::Int || p.type == FxType::Bool) return UniformType(int(UniformType::Int) + n);
  *ok = false;
  return UniformType::Float;
}

}  // namespace

// ---- the effect ---------------------------------------------------------------------------

FxEffect::FxEffect(Device* device) : m_Device(device), m_Data(std::make_unique<Data>()) {}

// Textures go through OnLostDevice; programs exist only for techniques that validated, so the
// others hold null here.
FxEffect::~FxEffect() {
  OnLostDevice();
  for (FxTechnique& t : m_Data->techniques)
    for (FxPass& p : t.passes)
      if (p.program) p.program->Release(), p.program = nullptr;
}

// The old effect in *out is dropped before reading, so a failed read leaves it empty. The error
// text is written only when the reader fails, not for null arguments.
Result FxEffect::Create(Device* device, const char* text, size_t bytes, std::unique_ptr<FxEffect>* out,
                        std::string* errors) {
  if (!device || !text || !out) return kErrInvalidCall;
  out->reset();
  std::string error;
  std::unique_ptr<FxEffect> effect(new FxEffect(device));
  if (!readFxEffect(text, bytes, effect->m_Data.get(), &error)) {
    if (errors) *errors = error;
    return kErrInvalidCall;
  }
  *out = std::move(effect);
  return kOk;
}

Result FxEffect::GetDesc(FxEffectDesc* out) const {
  if (!out) return kErrInvalidCall;
  *out = {int(m_Data->parameters.size()), int(m_Data->techniques.size())};
  return kOk;
}

// Parameters have no children here, so a parent of any kind yields null.
FxHandle FxEffect::GetParameter(FxHandle parent, int index) const {
  if (parent || index < 0 || index >= int(m_Data->parameters.size())) return nullptr;
  return &m_Data->parameters[size_t(index)];
}

FxHandle FxEffect::GetParameterByName(FxHandle parent, const char* name) const {
  if (parent || !name) return nullptr;
  for (const FxParameter& p : m_Data->parameters)
    if (p.name == name) return &p;
  return nullptr;
}

namespace {

// Turns a handle back into an object by comparing addresses, so a foreign or wrong-kind handle
// gives null without being dereferenced. Each lookup walks the whole list.
template <class T>
const T* as(const FxEffect::Data& d, FxHandle h);
template <>
const FxParameter* as(const FxEffect::Data& d, FxHandle h) {
  for (const FxParameter& p : d.parameters)
    if (&p == h) return &p;
  return nullptr;
}
template <>
const FxTechnique* as(const FxEffect::Data& d, FxHandle h) {
  for (const FxTechnique& t : d.techniques)
    if (&t == h) return &t;
  return nullptr;
}
// Covers annotations of parameters and techniques, the same two that GetAnnotation hands out;
// those of passes are read only inside validate.
const FxAnnotation* annotationOf(const FxEffect::Data& d, FxHandle h) {
  for (const FxParameter& p : d.parameters)
    for (const FxAnnotation& a : p.annotations)
      if (&a == h) return &a;
  for (const FxTechnique& t : d.techniques)
    for (const FxAnnotation& a : t.annotations)
      if (&a == h) return &a;
  return nullptr;
}

}  // namespace

// The strings in the description point into the effect's own data and last no longer than the
// effect.
Result FxEffect::GetParameterDesc(FxHandle handle, FxParameterDesc* out) const {
  if (!out) return kErrInvalidCall;
  if (const FxAnnotation* a = annotationOf(*m_Data, handle)) {
    // Four bytes per component, so a float3 of one row reports 12; strings report 0.
    uint32_t bytes = a->type == FxType::String ? 0 : uint32_t(a->rows * a->columns * 4);
    *out = {a->name.c_str(), "", a->cls, a->type, a->rows, a->columns, 0, 0, bytes};
    return kOk;
  }
  const FxParameter* p = as<FxParameter>(*m_Data, handle);
  if (!p) return kErrInvalidCall;
  *out = {p->name.c_str(), p->semantic.c_str(), p->cls, p->type, p->rows, p->columns, p->elements,
          int(p->annotations.size()), p->Bytes()};
  return kOk;
}

FxHandle FxEffect::GetAnnotation(FxHandle object, int index) const {
  const std::vector<FxAnnotation>* list = nullptr;
  if (const FxParameter* p = as<FxParameter>(*m_Data, object)) list = &p->annotations;
  if (const FxTechnique* t = as<FxTechnique>(*m_Data, object)) list = &t->annotations;
  if (!list || index < 0 || index >= int(list->size())) return nullptr;
  return &(*list)[size_t(index)];
}

// Accepts a string annotation or a string parameter. The caller gets a pointer to the effect's own
// text and must not free it.
Result FxEffect::GetString(FxHandle handle, const char** out) const {
  if (!out) return kErrInvalidCall;
  if (const FxAnnotation* a = annotationOf(*m_Data, handle)) {
    if (a->type != FxType::String) return kErrInvalidCall;
    *out = a->text.c_str();
    return kOk;
  }
  const FxParameter* p = as<FxParameter>(*m_Data, handle);
  if (!p || p->type != FxType::String) return kErrInvalidCall;
  *out = p->text.c_str();
  return kOk;
}

FxHandle FxEffect::GetTechnique(int index) const {
  if (index < 0 || index >= int(m_Data->techniques.size())) return nullptr;
  return &m_Data->techniques[size_t(index)];
}

FxHandle FxEffect::GetTechniqueByName(const char* name) const {
  for (const FxTechnique& t : m_Data->techniques)
    if (name && t.name == name) return &t;
  return nullptr;
}

namespace {

// Compiles every pass of the technique once; the programs stay with a valid one.
bool validate(Device* device, FxEffect::Data& d, FxTechnique& t, std::string* log) {
  if (t.tried) return t.valid;
  // Set before compiling, so a technique that failed is not compiled again and its messages are
  // logged once.
  t.tried = true;
  t.valid = !t.passes.empty();
  if (t.passes.empty()) *log += "technique " + t.name + ": no passes\n";
  for (FxPass& p : t.passes) {
    if (!t.valid) break;
    const FxAnnotation* vs = findAnnotation(p.annotations, "VertexGlsl");
    const FxAnnotation* ps = findAnnotation(p.annotations, "PixelGlsl");
    // Each shader falls back on its own, so a pass can bring its own pixel shader and share the
    // technique's vertex shader.
    if (!vs) vs = findAnnotation(t.annotations, "VertexGlsl");
    if (!ps) ps = findAnnotation(t.annotations, "PixelGlsl");
    std::string words;
    if (!vs || !ps) {
      words = "no VertexGlsl and PixelGlsl";
      t.valid = false;
    } else if (device->CreateProgram(vs->text.c_str(), ps->text.c_str(), &p.program, &words) != kOk || !p.program) {
      // Forgets whatever a failed call left in the pointer, so the release loop below skips this
      // pass.
      p.program = nullptr;
      t.valid = false;
    }
    if (!t.valid) *log += "technique " + t.name + " pass " + p.name + ": " + words + "\n";
  }
  // A technique is valid only as a whole: when a later pass fails, the programs of the earlier
  // ones are released too.
  if (!t.valid) {
    for (FxPass& p : t.passes)
      if (p.program) p.program->Release(), p.program = nullptr;
    return false;
  }
  for (FxPass& p : t.passes) {
    p.locations.clear();
    // One entry per parameter in the same order, since Upload and IsParameterUsed index this list
    // by the parameter's position.
    for (const FxParameter& param : d.parameters) p.locations.push_back(p.program->GetUniform(param.name.c_str()));
  }
  return true;
}

}  // namespace

// Compiles as it searches and stops at the first technique that works. A null handle starts at the
// front.
Result FxEffect::FindNextValidTechnique(FxHandle after, FxHandle* out) {
  if (!out) return kErrInvalidCall;
  *out = nullptr;
  size_t start = 0;
  if (after) {
    const FxTechnique* t = as<FxTechnique>(*m_Data, after);
    if (!t) return kErrInvalidCall;
    // The distance from the first element is the index: the handle of the third technique gives 2,
    // and the search starts at 3.
    start = size_t(t - m_Data->techniques.data()) + 1;
  }
  for (size_t i = start; i < m_Data->techniques.size(); ++i)
    if (validate(m_Device, *m_Data, m_Data->techniques[i], &m_Log)) {
      *out = &m_Data->techniques[i];
      return kOk;
    }
  if (m_Data->techniques.empty()) m_Log += "no technique\n";
  return kErrNotAvailable;
}

// Refused between Begin and End, so the open pass index keeps referring to the same technique. A
// failure leaves the current technique as it was.
Result FxEffect::SetTechnique(FxHandle technique) {
  const FxTechnique* t = as<FxTechnique>(*m_Data, technique);
  if (!t || m_Begun) return kErrInvalidCall;
  if (!validate(m_Device, *m_Data, const_cast<FxTechnique&>(*t), &m_Log)) return kErrInvalidCall;
  m_Current = technique;
  return kOk;
}

bool FxEffect::IsParameterUsed(FxHandle parameter, FxHandle technique) const {
  const FxParameter* p = as<FxParameter>(*m_Data, parameter);
  const FxTechnique* t = as<FxTechnique>(*m_Data, technique);
  // Locations exist only after validation, so an untried technique reports every parameter as
  // unused.
  if (!p || !t || !t->valid) return false;
  size_t index = size_t(p - m_Data->parameters.data());
  for (const FxPass& pass : t->passes) {
    if (pass.locations[index] >= 0) return true;
    // A texture is read through the samplers that name it.
    if (p->type != FxType::Texture) continue;
    for (size_t s = 0; s < m_Data->parameters.size(); ++s) {
      const FxParameter& sampler = m_Data->parameters[s];
      if (sampler.type == FxType::Sampler && sampler.samplerTexture == p->name && pass.locations[s] >= 0) return true;
    }
  }
  return false;
}

Result FxEffect::SetValue(FxHandle parameter, const void* data, uint32_t bytes) {
  auto* p = const_cast<FxParameter*>(as<FxParameter>(*m_Data, parameter));
  if (!p || !data || p->value.empty()) return kErrInvalidCall;
  // Copies the shorter of the two sizes: 12 bytes into a 16-byte value leave the last 4 as they
  // were, and surplus input is ignored.
  memcpy(p->value.data(), data, std::min<size_t>(bytes, p->value.size()));
  return kOk;
}

Result FxEffect::GetValue(FxHandle parameter, void* data, uint32_t bytes) const {
  const FxParameter* p = as<FxParameter>(*m_Data, parameter);
  if (!p || !data || p->value.empty()) return kErrInvalidCall;
  memcpy(data, p->value.data(), std::min<size_t>(bytes, p->value.size()));
  return kOk;
}

Result FxEffect::SetTexture(FxHandle parameter, Texture* texture) {
  auto* p = const_cast<FxParameter*>(as<FxParameter>(*m_Data, parameter));
  if (!p || p->type != FxType::Texture) return kErrInvalidCall;
  // The new reference is taken before the old one is dropped, so setting the same texture again
  // cannot free it in between.
  if (texture) texture->AddRef();
  if (p->texture) p->texture->Release();
  p->texture = texture;
  return kOk;
}

// An unset technique matches no element, so Begin fails until SetTechnique has succeeded.
Result FxEffect::Begin(int* passes, uint32_t) {
  const FxTechnique* t = as<FxTechnique>(*m_Data, m_Current);
  if (!t || m_Begun) return kErrInvalidCall;
  m_Begun = true;
  if (passes) *passes = int(t->passes.size());
  return kOk;
}

Result FxEffect::BeginPass(int pass) {
  const FxTechnique* t = as<FxTechnique>(*m_Data, m_Current);
  if (!m_Begun || !t || pass < 0 || pass >= int(t->passes.size()) || m_Pass >= 0) return kErrInvalidCall;
  // Upload finds the pass through m_Pass and returns at once while it is negative, so this has to
  // come first.
  m_Pass = pass;
  const FxPass& p = t->passes[size_t(pass)];
  m_Device->SetProgram(p.program);
  // These states stay on the device afterwards; EndPass restores nothing.
  for (const FxState& s : p.states) m_Device->SetRenderState(s.state, s.value);
  Upload();
  return kOk;
}

void FxEffect::Upload() {
  const FxTechnique* t = as<FxTechnique>(*m_Data, m_Current);
  if (!t || m_Pass < 0) return;
  const FxPass& pass = t->passes[size_t(m_Pass)];
  // Units are handed out from 0 in parameter order on each upload, so a given program gets the
  // same assignment every time.
  int unit = 0;
  auto bindUnit = [&](int location, Texture* texture, const std::vector<FxSamplerState>* states) {
    // Once kMaxStages units are taken, further textures are not bound and their uniforms keep
    // their old values.
    if (unit >= kMaxStages) return;
    pass.program->SetUniform(location, UniformType::Int, 1, &unit);
    m_Device->SetTexture(unit, texture);
    // Direct3D's sampler defaults, then what the sampler_state says.
    m_Device->SetSamplerState(unit, SAMP::AddressU, address::Wrap);
    m_Device->SetSamplerState(unit, SAMP::AddressV, address::Wrap);
    m_Device->SetSamplerState(unit, SAMP::MagFilter, texf::Point);
    m_Device->SetSamplerState(unit, SAMP::MinFilter, texf::Point);
    m_Device->SetSamplerState(unit, SAMP::MipFilter, texf::None);
    // Applied after the defaults, so the effect's own states win and those it omits do not linger
    // from an earlier draw.
    if (states)
      for (const FxSamplerState& s : *states) m_Device->SetSamplerState(unit, s.state, s.value);
    ++unit;
  };
  for (size_t i = 0; i < m_Data->parameters.size(); ++i) {
    int location = pass.locations[i];
    if (location < 0) continue;
    const FxParameter& p = m_Data->parameters[i];
    if (p.type == FxType::Texture) {
      bindUnit(location, p.texture, nullptr);
    } else if (p.type == FxType::Sampler) {
      Texture* texture = nullptr;
      // The sampler finds its texture by name at each upload, so SetTexture on the texture
      // parameter is enough to change it. With no match, null is bound.
      for (const FxParameter& q : m_Data->parameters)
        if (q.type == FxType::Texture && q.name == p.samplerTexture) texture = q.texture;
      bindUnit(location, texture, &p.samplerStates);
    } else if (!p.value.empty()) {
      bool ok = false;
      UniformType type = uniformTypeOf(p, &ok);
      // Zero elements marks a parameter that is not an array, which still uploads one value.
      if (ok) pass.program->SetUniform(location, type, std::max(p.elements, 1), p.value.data());
    }
  }
}

// Uploads every parameter the program reads, not only the changed ones.
Result FxEffect::CommitChanges() {
  if (m_Pass < 0) return kErrInvalidCall;
  Upload();
  return kOk;
}

Result FxEffect::EndPass() {
  if (m_Pass < 0) return kErrInvalidCall;
  m_Pass = -1;
  return kOk;
}

Result FxEffect::End() {
  if (!m_Begun) return kErrInvalidCall;
  // Without this, m_Pass would stay set and the next BeginPass would be refused.
  if (m_Pass >= 0) EndPass();
  m_Begun = false;
  return kOk;
}

// Clears the texture parameters, which then bind null until SetTexture is called again. Programs
// and numeric values are kept.
Result FxEffect::OnLostDevice() {
  for (FxParameter& p : m_Data->parameters)
    if (p.texture) p.texture->Release(), p.texture = nullptr;
  return kOk;
}

}  // namespace raster

