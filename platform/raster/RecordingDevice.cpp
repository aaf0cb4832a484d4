/*
 * Stands in for a graphics device: calls are written as lines of text to a log, and resources are
 * plain memory, so nothing is drawn. RecordingSystem answers capability queries from its settable
 * fields and creates the device, which in turn creates buffers, textures, surfaces and programs.
 * Each of those keeps a raw pointer back to the device, and buffers, textures and standalone
 * surfaces also report their pool through Count, so resources must be released before the device
 * is. Reset depends on that count, and counters such as lostPolls and failCreateTextureCalls make
 * chosen calls fail.
 */
#include "RecordingDevice.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

namespace raster {

namespace {

// The attribute has the compiler check the arguments against the format string, which a variadic
// function would otherwise not get. It needs a declaration of its own ahead of the definition.
std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char* fmt, ...) {
  char buffer[512];
  va_list args;
  va_start(args, fmt);
  // vsnprintf stops at the buffer's size and still terminates the text, so a longer log line is
  // cut at 511 characters.
  vsnprintf(buffer, sizeof buffer, fmt, args);
  va_end(args);
  return buffer;
}

// Vertex and index buffers are recorded alike; only the logged lock differs.
template <class Base>
class MemoryBufferOf final : public Base {
 public:
  // lockName is kept as a pointer, not copied, so it must outlive the buffer; the creators pass
  // string literals. The count taken here is given back in the destructor.
  MemoryBufferOf(RecordingDevice* device, uint32_t bytes, Pool pool, const char* lockName)
      : m_Device(device), m_Pool(pool), m_Bytes(bytes), m_LockName(lockName) {
    device->Count(pool, 1);
  }
  ~MemoryBufferOf() override { m_Device->Count(m_Pool, -1); }
  Pool GetPool() const override { return m_Pool; }
  uint32_t GetSize() const override { return uint32_t(m_Bytes.size()); }
  Result Lock(uint32_t offset, uint32_t bytes, void** data, uint32_t flags) override {
    if (!data || offset + bytes > m_Bytes.size()) return kErrInvalidCall;
    *data = m_Bytes.data() + offset;
    // With the name "Lock", offset 0, 64 bytes and the discard flag, the line reads "Lock(0, 64,
    // DISCARD)". The flag only changes the log: the old bytes stay in place.
    m_Device->Log(format("%s(%u, %u%s)", m_LockName, offset, bytes, flags & kLockDiscard ? ", DISCARD" : ""));
    return kOk;
  }
  Result Unlock() override { return kOk; }
  RecordingDevice* m_Device;
  Pool m_Pool;
  // Sized once in the constructor and not resized by any method, so a pointer handed out by Lock
  // stays valid until the buffer is destroyed.
  std::vector<uint8_t> m_Bytes;
  const char* m_LockName;
};

// A surface that either stands alone or belongs to a texture level. The parent pointer decides
// which, and the constructor and destructor must branch on it the same way.
class MemorySurface final : public Surface {
 public:
  MemorySurface(RecordingDevice* device, Pool pool, Format format, uint32_t usage, int w, int h, Texture* parent)
      : m_Device(device), m_Desc{format, pool, usage, w, h}, m_Parent(parent) {
    // A surface of a texture holds a reference that keeps its texture alive, and leaves the
    // counting to the texture, which has already counted itself. Counting both would make one
    // resource look like two.
    if (parent)
      parent->AddRef();
    else
      device->Count(pool, 1);
    // Formats for which formatBytes gives 0 are taken as 4 bytes a pixel. LockRect works out its
    // pitch with the same fallback; the two must agree, or the last rows would lie past the end of
    // the memory.
    m_Memory.assign(size_t(w) * h * (formatBytes(format) ? formatBytes(format) : 4), 0);
  }
  ~MemorySurface() override {
    if (m_Parent)
      m_Parent->Release();
    else
      m_Device->Count(m_Desc.pool, -1);
  }
  Pool GetPool() const override { return m_Desc.pool; }
  SurfaceDesc GetDesc() const override { return m_Desc; }
  Result LockRect(LockedRect* out, uint32_t) override {
    if (!out) return kErrInvalidCall;
    out->pitch = m_Desc.width * (formatBytes(m_Desc.format) ? formatBytes(m_Desc.format) : 4);
    out->bits = m_Memory.data();
    return kOk;
  }
  Result UnlockRect() override { return kOk; }
  RecordingDevice* m_Device;
  SurfaceDesc m_Desc;
  Texture* m_Parent;
  std::vector<uint8_t> m_Memory;
};

// A texture with a separate block of zeroed memory for each mip level. m_Sizes and m_Levels are
// filled together and share the level as index.
class MemoryTexture final : public Texture {
 public:
  MemoryTexture(RecordingDevice* device, int w, int h, int levels, uint32_t usage, Format format, Pool pool)
      : m_Device(device), m_Pool(pool), m_Usage(usage), m_Format(format) {
    // Length of the full chain: one level plus one for each halving of the longer side down to 1.
    // For 64 x 16 that is six halvings, so 7 levels.
    int full = 1;
    for (int s = w > h ? w : h; s > 1; s >>= 1) ++full;
    // Zero, a negative count or more levels than the chain has all mean the full chain, so there
    // is at least one level and the destructor may read m_Sizes[0].
    if (levels <= 0 || levels > full) levels = full;
    for (int l = 0; l < levels; ++l) {
      // The shorter side reaches zero before the longer one does and is held at 1: level 5 of 64 x
      // 16 is 2 x 1.
      int lw = w >> l ? w >> l : 1, lh = h >> l ? h >> l : 1;
      m_Sizes.push_back({lw, lh});
      m_Levels.emplace_back(size_t(lw) * lh * (formatBytes(format) ? formatBytes(format) : 4), 0);
    }
    device->Count(pool, 1);
  }
  ~MemoryTexture() override {
    m_Device->Count(m_Pool, -1);
    m_Device->Log(format("ReleaseTexture(%dx%d)", m_Sizes[0].w, m_Sizes[0].h));
  }
  Pool GetPool() const override { return m_Pool; }
  int GetLevelCount() const override { return int(m_Levels.size()); }
  SurfaceDesc GetLevelDesc(int level) const override {
    if (level < 0 || level >= GetLevelCount()) return {};
    return {m_Format, m_Pool, m_Usage, m_Sizes[level].w, m_Sizes[level].h};
  }
  Surface* GetSurfaceLevel(int level) override {
    if (level < 0 || level >= GetLevelCount()) return nullptr;
    // Each call makes a new surface, which the caller has to release. Until then it keeps a
    // reference on this texture, so the texture's release is not logged before that.
    return new MemorySurface(m_Device, m_Pool, m_Format, m_Usage, m_Sizes[level].w, m_Sizes[level].h, this);
  }
  Result LockRect(int level, LockedRect* out, uint32_t) override {
    if (level < 0 || level >= GetLevelCount() || !out) return kErrInvalidCall;
    out->pitch = m_Sizes[level].w * (formatBytes(m_Format) ? formatBytes(m_Format) : 4);
    out->bits = m_Levels[level].data();
    return kOk;
  }
  Result UnlockRect(int) override { return kOk; }
  // Returns the priority set before, zero at first. The value has no effect beyond the log and the
  // next return.
  uint32_t SetPriority(uint32_t priority) override {
    m_Device->Log(format("SetPriority(%u)", priority));
    uint32_t old = m_Priority;
    m_Priority = priority;
    return old;
  }
  void PreLoad() override { m_Device->Log("PreLoad()"); }
  RecordingDevice* m_Device;
  Pool m_Pool;
  uint32_t m_Usage;
  Format m_Format;
  uint32_t m_Priority = 0;
  struct Size {
    int w, h;
  };
  std::vector<Size> m_Sizes;
  std::vector<std::vector<uint8_t>> m_Levels;
};

const char* resultWord(Result r) { return r == kOk ? "ok" : "failed"; }

// The names after "uniform <type>" up to the ";", arrays cut at "[".
void scanUniforms(const std::string& source, std::vector<std::string>* names) {
  size_t at = 0;
  while ((at = source.find("uniform", at)) != std::string::npos) {
    bool word = (at == 0 || !isalnum(uint8_t(source[at - 1]))) && !isalnum(uint8_t(source[at + 7]));
    // Moving past the keyword before the test is what lets the loop go on after a rejected match;
    // otherwise find would return the same place forever.
    at += 7;
    if (!word) continue;
    size_t end = source.find(';', at);
    std::string decl = source.substr(at, end == std::string::npos ? std::string::npos : end - at);
    std::vector<std::string> tokens;
    std::string token;
    // The added space ends the last token, which would otherwise be lost when the declaration
    // finishes on a letter or digit.
    for (char c : decl + " ") {
      if (isalnum(uint8_t(c)) || c == '_') {
        token += c;
      } else {
        if (!token.empty()) tokens.push_back(token);
        token.clear();
        if (c == ',') tokens.push_back(",");
        if (c == '[') tokens.push_back("[");
        if (c == ']') tokens.push_back("]");
      }
    }
    // tokens: type name [ n ] , name ...
    bool expectName = false, inArray = false;
    // Token 0 is the type and is skipped. "uniform vec4 a[4], b;" gives vec4 a [ 4 ] , b: a is
    // taken as token 1, the 4 is ignored inside the brackets, and the comma makes b the next name.
    for (size_t i = 1; i < tokens.size(); ++i) {
      const std::string& t = tokens[i];
      if (t == "[") inArray = true;
      else if (t == "]") inArray = false;
      else if (t == ",") expectName = true;
      else if (!inArray && (i == 1 || expectName)) names->push_back(t), expectName = false;
    }
  }
}

// Keeps only the uniform names; a name's index in the list is its location. Values passed to
// SetUniform go to the log and are not stored.
class RecordingProgram final : public Program {
 public:
  RecordingProgram(RecordingDevice* device, std::vector<std::string> uniforms)
      : m_Device(device), m_Uniforms(std::move(uniforms)) {}
  Pool GetPool() const override { return Pool::Managed; }
  int GetUniform(const char* name) override {
    // A null name fails the loop condition at once and gives -1, the same answer as an unknown
    // name. SetUniform rejects -1 in turn.
    for (size_t i = 0; name && i < m_Uniforms.size(); ++i)
      if (m_Uniforms[i] == name) return int(i);
    return -1;
  }
  Result SetUniform(int location, UniformType type, int count, const void* data) override {
    if (location < 0 || location >= int(m_Uniforms.size()) || count <= 0 || !data) return kErrInvalidCall;
    // Number of components for each UniformType, indexed by the enum's value, so the table must
    // follow the order of the enum. A type of width 4 with count 2 has 8 values.
    static const int kWidth[] = {1, 2, 3, 4, 1, 2, 3, 4, 9, 16};
    int n = kWidth[int(type)] * count;
    bool ints = type >= UniformType::Int && type <= UniformType::Int4;
    std::string values;
    // At most 16 values are logged, enough for one 4 x 4 matrix; the rest of a longer array is
    // left out. Each value brings its own leading space, which is why the format below has none
    // after the comma.
    for (int i = 0; i < n && i < 16; ++i) {
      char v[32];
      if (ints)
        snprintf(v, sizeof v, " %d", static_cast<const int32_t*>(data)[i]);
      else
        snprintf(v, sizeof v, " %g", double(static_cast<const float*>(data)[i]));
      values += v;
    }
    m_Device->Log(format("SetUniform(%s,%s)", m_Uniforms[size_t(location)].c_str(), values.c_str()));
    return kOk;
  }

 private:
  RecordingDevice* m_Device;
  std::vector<std::string> m_Uniforms;
};

}  // namespace

Result RecordingSystem::GetAdapterDisplayMode(int adapter, DisplayMode* out) {
  if (adapter != 0 || !out) return kErrInvalidCall;
  *out = displayMode;
  return kOk;
}

Result RecordingSystem::GetDeviceCaps(int adapter, Caps* out) {
  if (adapter != 0 || !out) return kErrInvalidCall;
  *out = caps;
  return kOk;
}

Result RecordingSystem::CheckDeviceFormat(int, Format, uint32_t usage, ResourceType, Format f) {
  // The two named formats are decided before the usage is looked at, so asking for one of them as
  // a render target is answered by its own switch and not by renderTargets.
  if (f == Format::Dxt1) return dxt1 ? kOk : kErrNotAvailable;
  if (f == Format::D24S8) return d24s8 ? kOk : kErrNotAvailable;
  if (usage & kUsageRenderTarget) return renderTargets ? kOk : kErrNotAvailable;
  return kOk;
}

Result RecordingSystem::CheckMultiSampleType(int, Format, bool, int samples) {
  // Counts below 2 are not multisampling and are reported as unavailable, even when maxSamples is
  // higher.
  return samples >= 2 && samples <= caps.maxSamples ? kOk : kErrNotAvailable;
}

Result RecordingSystem::CreateDevice(int adapter, void*, PresentParams* params, Device** out) {
  if (!params || !out) return kErrInvalidCall;
  // Counts down the failures asked for: with 2, the first two valid calls fail and the third
  // creates a device. A failed call adds nothing to the log and leaves *out untouched.
  if (failCreateDeviceCalls > 0) {
    --failCreateDeviceCalls;
    return kErrNotAvailable;
  }
  log.push_back(format("CreateDevice(%d, %dx%d, %s, depth %s, samples %d)", adapter, params->backBufferWidth,
                       params->backBufferHeight, formatName(params->backBufferFormat),
                       params->enableAutoDepthStencil ? formatName(params->autoDepthStencilFormat) : "none",
                       params->multiSampleType));
  auto* device = new RecordingDevice(this, *params);
  // The device holds its back buffer and depth surface for its whole life. They are created as
  // Managed rather than Default, since Reset refuses while default-pool resources are alive.
  device->m_BackBuffer = new MemorySurface(device, Pool::Managed, params->backBufferFormat, kUsageRenderTarget,
                                           params->backBufferWidth, params->backBufferHeight, nullptr);
  if (params->enableAutoDepthStencil)
    device->m_AutoDepth = new MemorySurface(device, Pool::Managed, params->autoDepthStencilFormat, kUsageDepthStencil,
                                            params->backBufferWidth, params->backBufferHeight, nullptr);
  // m_Target and m_Depth take no reference of their own. They point at surfaces that m_BackBuffer
  // and m_AutoDepth keep alive, or are null.
  device->m_Target = device->m_BackBuffer;
  device->m_Depth = device->m_AutoDepth;
  device->m_Viewport = {0, 0, uint32_t(params->backBufferWidth), uint32_t(params->backBufferHeight), 0, 1};
  lastDevice = device;
  *out = device;
  return kOk;
}

RecordingDevice::~RecordingDevice() {
  // The surfaces go first because their destructors call Count on this device. The system must
  // still exist at this point, as its lastDevice is read and cleared here.
  if (m_BackBuffer) m_BackBuffer->Release();
  if (m_AutoDepth) m_AutoDepth->Release();
  if (m_System->lastDevice == this) m_System->lastDevice = nullptr;
  Log("ReleaseDevice()");
}

Result RecordingDevice::GetDeviceCaps(Caps* out) {
  if (!out) return kErrInvalidCall;
  *out = m_System->caps;
  return kOk;
}

Result RecordingDevice::TestCooperativeLevel() {
  if (!m_Lost) return kOk;
  // After a loss, lostPolls sets how many polls still report the device as lost. With 2, two calls
  // return kErrDeviceLost and later ones kErrDeviceNotReset, until a Reset succeeds.
  if (lostPolls > 0) {
    --lostPolls;
    return kErrDeviceLost;
  }
  return kErrDeviceNotReset;
}

Result RecordingDevice::Reset(PresentParams* params) {
  if (!params) return kErrInvalidCall;
  Log(format("Reset(live default-pool resources %d)", m_DefaultPoolLive));
  // Fails while default-pool resources are alive, and the device then stays lost. The count is
  // logged beforehand, so the log shows the reason for a refusal.
  if (m_DefaultPoolLive > 0) return kErrInvalidCall;
  m_Params = *params;
  m_Lost = false;
  return kOk;
}

void RecordingDevice::ShowCursor(bool show) { Log(format("ShowCursor(%d)", show)); }
void RecordingDevice::SimulateLoss() { m_Lost = true; }
Result RecordingDevice::BeginScene() {
  Log("BeginScene()");
  return kOk;
}
Result RecordingDevice::EndScene() {
  Log("EndScene()");
  return kOk;
}
Result RecordingDevice::Present(void*) {
  Log("Present()");
  // The call is logged even on a lost device; only the result tells the caller of the loss.
  return m_Lost ? kErrDeviceLost : kOk;
}
Result RecordingDevice::Clear(uint32_t flags, uint32_t colour, float z, uint32_t stencil) {
  Log(format("Clear(%s%s%s, 0x%08X, %g, %u)", flags & kClearTarget ? "T" : "", flags & kClearZBuffer ? "Z" : "",
             flags & kClearStencil ? "S" : "", colour, z, stencil));
  return kOk;
}
Result RecordingDevice::SetViewport(const Viewport& v) {
  Log(format("SetViewport(%u, %u, %u, %u, %g, %g)", v.x, v.y, v.width, v.height, v.minZ, v.maxZ));
  m_Viewport = v;
  return kOk;
}
Result RecordingDevice::SetRenderState(RS state, uint32_t value) {
  // The range is checked before the state is used as an index into m_RS. A rejected state leaves
  // no line in the log.
  if (int(state) < 0 || state >= RS::Count) return kErrInvalidCall;
  Log(format("SetRenderState(%s, %u)", renderStateName(state), value));
  m_RS[int(state)] = value;
  return kOk;
}
uint32_t RecordingDevice::GetRenderState(RS state) {
  return int(state) >= 0 && state < RS::Count ? m_RS[int(state)] : 0;
}
Result RecordingDevice::SetTextureStageState(int stage, TSS state, uint32_t value) {
  Log(format("SetTextureStageState(%d, %s, %u)", stage, stageStateName(state), value));
  return kOk;
}
Result RecordingDevice::SetSamplerState(int stage, SAMP state, uint32_t value) {
  Log(format("SetSamplerState(%d, %s, %u)", stage, samplerStateName(state), value));
  return kOk;
}
Result RecordingDevice::SetTexture(int stage, Texture* texture) {
  Log(format("SetTexture(%d, %s)", stage, texture ? "texture" : "null"));
  return kOk;
}
Result RecordingDevice::SetTransform(TS state, const Matrix& m) {
  Log(format("SetTransform(%d, [%g %g %g %g / %g %g %g %g / %g %g %g %g / %g %g %g %g])", int(state), m.m[0][0],
             m.m[0][1], m.m[0][2], m.m[0][3], m.m[1][0], m.m[1][1], m.m[1][2], m.m[1][3], m.m[2][0], m.m[2][1],
             m.m[2][2], m.m[2][3], m.m[3][0], m.m[3][1], m.m[3][2], m.m[3][3]));
  return kOk;
}
Result RecordingDevice::SetLight(int index, const Light& l) {
  Log(format("SetLight(%d, type %d, diffuse %g %g %g, specular %g %g %g, range %g, att %g %g %g)", index,
             int(l.type), l.diffuse.r, l.diffuse.g, l.diffuse.b, l.specular.r, l.specular.g, l.specular.b, l.range,
             l.attenuation0, l.attenuation1, l.attenuation2));
  return kOk;
}
Result RecordingDevice::LightEnable(int index, bool enable) {
  Log(format("LightEnable(%d, %d)", index, enable));
  return kOk;
}
Result RecordingDevice::SetMaterial(const Material& m) {
  Log(format("SetMaterial(diffuse %g %g %g, ambient %g %g %g, specular %g %g %g, emissive %g %g %g, power %g)",
             m.diffuse.r, m.diffuse.g, m.diffuse.b, m.ambient.r, m.ambient.g, m.ambient.b, m.specular.r, m.specular.g,
             m.specular.b, m.emissive.r, m.emissive.g, m.emissive.b, m.power));
  return kOk;
}
Result RecordingDevice::SetVertexShader(const void* shader) {
  Log(format("SetVertexShader(%s)", shader ? "program" : "null"));
  return kOk;
}
Result RecordingDevice::SetPixelShader(const void* shader) {
  Log(format("SetPixelShader(%s)", shader ? "program" : "null"));
  return kOk;
}
Result RecordingDevice::CreateProgram(const char* vertexSource, const char* pixelSource, Program** out,
                                      std::string* log) {
  if (!out) return kErrInvalidCall;
  *out = nullptr;
  // Nothing is compiled. A source that is null, empty or contains "#error" counts as a failed
  // compile, which gives callers a way to provoke one. *out is already null by then, so a failure
  // leaves no stale pointer.
  bool ok = vertexSource && pixelSource && *vertexSource && *pixelSource && !strstr(vertexSource, "#error") &&
            !strstr(pixelSource, "#error");
  Log(format("CreateProgram(%s)", ok ? "ok" : "failed"));
  if (log) *log = ok ? "" : "the source holds #error";
  if (!ok) return kErrInvalidCall;
  std::vector<std::string> uniforms;
  scanUniforms(vertexSource, &uniforms);
  scanUniforms(pixelSource, &uniforms);
  *out = new RecordingProgram(this, std::move(uniforms));
  return kOk;
}
Result RecordingDevice::SetProgram(Program* program) {
  Log(format("SetProgram(%s)", program ? "program" : "null"));
  return kOk;
}
Result RecordingDevice::CreateVertexBuffer(uint32_t bytes, uint32_t, uint32_t fvf, Pool pool, VertexBuffer** out) {
  if (!out || !bytes) return kErrInvalidCall;
  Log(format("CreateVertexBuffer(%u, 0x%X)", bytes, fvf));
  *out = new MemoryBufferOf<VertexBuffer>(this, bytes, pool, "Lock");
  return kOk;
}
Result RecordingDevice::CreateIndexBuffer(uint32_t bytes, uint32_t, Format, Pool pool, IndexBuffer** out) {
  if (!out || !bytes) return kErrInvalidCall;
  Log(format("CreateIndexBuffer(%u)", bytes));
  *out = new MemoryBufferOf<IndexBuffer>(this, bytes, pool, "LockIndices");
  return kOk;
}
Result RecordingDevice::SetStreamSource(int stream, VertexBuffer* buffer, uint32_t offset, uint32_t stride) {
  Log(format("SetStreamSource(%d, %s, %u, %u)", stream, buffer ? "buffer" : "null", offset, stride));
  return kOk;
}
Result RecordingDevice::SetIndices(IndexBuffer* buffer) {
  Log(format("SetIndices(%s)", buffer ? "buffer" : "null"));
  return kOk;
}
Result RecordingDevice::SetFVF(uint32_t fvf) {
  Log(format("SetFVF(0x%X)", fvf));
  return kOk;
}
Result RecordingDevice::DrawPrimitive(PrimitiveType type, uint32_t start, uint32_t count) {
  Log(format("DrawPrimitive(%d, %u, %u)", int(type), start, count));
  return kOk;
}
Result RecordingDevice::DrawIndexedPrimitive(PrimitiveType type, int base, uint32_t minIndex, uint32_t vertices,
                                             uint32_t start, uint32_t count) {
  Log(format("DrawIndexedPrimitive(%d, %d, %u, %u, %u, %u)", int(type), base, minIndex, vertices, start, count));
  return kOk;
}
Result RecordingDevice::CreateTexture(int w, int h, int levels, uint32_t usage, Format f, Pool pool, Texture** out) {
  if (!out || w <= 0 || h <= 0) return kErrInvalidCall;
  Result r = kOk;
  // A requested failure is used up only by a call with valid arguments. Unlike a failed
  // CreateDevice it is logged, with "failed" at the end, so attempts and retries can both be seen.
  if (failCreateTextureCalls > 0) {
    --failCreateTextureCalls;
    r = kErrOutOfMemory;
  }
  Log(format("CreateTexture(%d, %d, %d, %s%s, %s, %s)", w, h, levels, formatName(f),
             usage & kUsageRenderTarget ? ", RENDERTARGET" : "",
             pool == Pool::Default ? "DEFAULT" : pool == Pool::Managed ? "MANAGED" : "SYSTEMMEM", resultWord(r)));
  if (r != kOk) return r;
  *out = new MemoryTexture(this, w, h, levels, usage, f, pool);
  return kOk;
}
Result RecordingDevice::CreateDepthStencilSurface(int w, int h, Format f, int, bool, Surface** out) {
  if (!out) return kErrInvalidCall;
  Log(format("CreateDepthStencilSurface(%d, %d, %s)", w, h, formatName(f)));
  *out = new MemorySurface(this, Pool::Default, f, kUsageDepthStencil, w, h, nullptr);
  return kOk;
}
Result RecordingDevice::CreateOffscreenPlainSurface(int w, int h, Format f, Pool pool, Surface** out) {
  if (!out) return kErrInvalidCall;
  Log(format("CreateOffscreenPlainSurface(%d, %d, %s)", w, h, formatName(f)));
  *out = new MemorySurface(this, pool, f, 0, w, h, nullptr);
  return kOk;
}
Result RecordingDevice::GetRenderTarget(int index, Surface** out) {
  if (index != 0 || !out || !m_Target) return kErrInvalidCall;
  // The caller receives a reference of its own and must release it. GetDepthStencilSurface does
  // the same.
  m_Target->AddRef();
  *out = m_Target;
  return kOk;
}
Result RecordingDevice::GetDepthStencilSurface(Surface** out) {
  if (!out) return kErrInvalidCall;
  if (!m_Depth) return kErrNotAvailable;
  m_Depth->AddRef();
  *out = m_Depth;
  return kOk;
}
Result RecordingDevice::SetRenderTarget(int index, Surface* surface) {
  if (!surface) return kErrInvalidCall;
  SurfaceDesc d = surface->GetDesc();
  Log(format("SetRenderTarget(%d, %dx%d)", index, d.width, d.height));
  // Only the back buffer is remembered. Any other surface sets m_Target to null, so no pointer is
  // kept to something the caller may release, and GetRenderTarget fails until the back buffer is
  // set again.
  m_Target = surface == m_BackBuffer ? m_BackBuffer : nullptr;
  // Changing the target sets the viewport to its full size with depth 0 to 1. This happens without
  // a SetViewport line in the log.
  m_Viewport = {0, 0, uint32_t(d.width), uint32_t(d.height), 0, 1};
  return kOk;
}
Result RecordingDevice::SetDepthStencilSurface(Surface* surface) {
  Log(format("SetDepthStencilSurface(%s)", surface ? (surface == m_AutoDepth ? "device" : "surface") : "null"));
  // Works as in SetRenderTarget: a surface other than the device's own is logged but not kept, and
  // GetDepthStencilSurface then reports kErrNotAvailable.
  m_Depth = surface == m_AutoDepth ? m_AutoDepth : nullptr;
  return kOk;
}
Result RecordingDevice::GetFrontBufferData(Surface* destination) {
  Log("GetFrontBufferData()");
  // The destination's memory is not written; only whether it is null matters.
  return destination ? kOk : kErrInvalidCall;
}

}  // namespace raster
