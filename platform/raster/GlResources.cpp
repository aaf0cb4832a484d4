// Buffers, textures, surfaces and effect programs of the OpenGL device.
#include <algorithm>
#include <cstring>

#include "GlDeviceImpl.h"
#include "GlProgramBuild.h"

namespace raster {

// Gives the internal format, pixel format and pixel type for a texture of format f. A format
// without a case returns false and leaves *out as it was.
bool glFormatOf(Format f, GlFormat* out) {
  switch (f) {
    // The _REV types count components from the low bits, so BGRA puts blue in bits 0 to 7 and
    // alpha in bits 24 to 31, the layout of a 0xAARRGGBB word.
    case Format::A8R8G8B8:
      *out = {GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV};
      return true;
    // Uploads with the same layout, but an internal format without alpha makes sampling return
    // alpha 1 whatever the top byte holds.
    case Format::X8R8G8B8:
      *out = {GL_RGB8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV};
      return true;
    // Without _REV the first component sits in the top bits, so 0xF800 is pure red.
    case Format::R5G6B5:
      *out = {GL_RGB8, GL_RGB, GL_UNSIGNED_SHORT_5_6_5};
      return true;
    case Format::A1R5G5B5:
      *out = {GL_RGBA8, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV};
      return true;
    case Format::A4R4G4B4:
      *out = {GL_RGBA8, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV};
      return true;
    default:
      return false;
  }
}

bool isColourTarget(Format f) { return f == Format::X8R8G8B8 || f == Format::A8R8G8B8 || f == Format::R5G6B5; }

// Splits a packed ARGB colour into r, g, b, a between 0 and 1: 0x80FF0000 becomes 1, 0, 0 and
// 128/255, about 0.502.
void colourToFloats(uint32_t c, float* out) {
  out[0] = float((c >> 16) & 0xFF) / 255.0f;
  out[1] = float((c >> 8) & 0xFF) / 255.0f;
  out[2] = float(c & 0xFF) / 255.0f;
  out[3] = float(c >> 24) / 255.0f;
}

GlResource::GlResource(GlDevice* device, Pool pool) : m_Device(device), m_Pool(pool) { device->Adopt(this); }
// Derived destructors run before this one, so they drop their GL object while the device still
// knows the resource. With a null m_Device both steps are skipped.
GlResource::~GlResource() {
  if (m_Device) m_Device->Forget(this);
}

// ---- buffers ------------------------------------------------------------------------

namespace {

// Dynamic buffers stream through at least this much storage before it is orphaned.
constexpr uint32_t kStreamBytes = 1u << 20;
// Where a window of a buffer made for no vertex layout may start: enough for every index type.
constexpr uint32_t kStreamAlignment = 64;

}  // namespace

GlBufferStorage::GlBufferStorage(GlDevice* device, uint32_t bytes, uint32_t usage, uint32_t fvf, Pool pool)
    : GlResource(device, pool), m_Shadow(bytes) {
  // A small dynamic buffer gets 1 MiB of GL storage so that successive discards can lie side by
  // side: at 4096 bytes each, 256 of them fit before the storage is replaced. Other buffers get
  // just their own size.
  m_Capacity = (usage & kUsageDynamic) ? std::max(bytes, kStreamBytes) : bytes;
  // Vertex sizes are whole floats, so a multiple of one keeps every field aligned.
  m_Alignment = fvf && fvfStride(fvf) > 0 ? uint32_t(fvfStride(fvf)) : kStreamAlignment;
  device->MakeCurrent();
  gl::glGenBuffers(1, &m_Id);
  // This target is not part of vertex array state, so uploads through it leave the bound element
  // buffer, and what the cache knows of it, unchanged.
  gl::glBindBuffer(GL_COPY_WRITE_BUFFER, m_Id);
  gl::glBufferData(GL_COPY_WRITE_BUFFER, m_Capacity, nullptr, GL_STREAM_DRAW);
}

GlBufferStorage::~GlBufferStorage() {
  if (m_Device) DropGl();
}

// Frees the GL buffer but keeps the shadow. The zeroed m_Id makes a second call harmless and tells
// UnlockBytes and Cover to send nothing.
void GlBufferStorage::DropGl() {
  if (m_Id) {
    m_Device->MakeCurrent();
    // GL may give a deleted name to a new buffer. If the cache still held the old number, it would
    // take the new buffer for already bound and skip the bind.
    m_Device->Cache().ForgetBuffer(m_Id);
    gl::glDeleteBuffers(1, &m_Id);
  }
  m_Id = 0;
}

// Hands out a pointer into the shadow and makes no GL call; the upload waits for UnlockBytes. One
// lock may be open at a time. Zero bytes means the rest of the buffer: offset 200 in a 1000-byte
// buffer locks 800.
Result GlBufferStorage::LockBytes(uint32_t offset, uint32_t bytes, void** data, uint32_t flags) {
  if (!data || m_Locked || offset > m_Shadow.size()) return kErrInvalidCall;
  if (bytes == 0) bytes = uint32_t(m_Shadow.size()) - offset;
  // Added in 64 bits, since a 32-bit sum could wrap round and pass the check.
  if (uint64_t(offset) + bytes > m_Shadow.size()) return kErrInvalidCall;
  m_Locked = true;
  m_Discard = (flags & kLockDiscard) != 0;
  m_Offset = offset;
  m_Bytes = bytes;
  *data = m_Shadow.data() + offset;
  return kOk;
}

Result GlBufferStorage::UnlockBytes() {
  if (!m_Locked) return kErrInvalidCall;
  m_Locked = false;
  if (!m_Id || !m_Device) return kOk;
  uint32_t end = m_Offset + m_Bytes;
  if (m_Discard) {
    // Only the bytes up to the written end go over: sending the whole buffer on
    // every small dynamic draw was the cost of those draws. Draws past it get the
    // rest from the shadow first (Cover).
    Place(end);
    return kOk;
  }
  // Rewrites just the part of the locked range that the GL window already holds. With m_Valid at
  // 100 and a lock of bytes 80 to 149, bytes 80 to 99 go here and Cover(150) sends the other 50.
  if (m_Offset < m_Valid) {
    m_Device->MakeCurrent();
    gl::glBindBuffer(GL_COPY_WRITE_BUFFER, m_Id);
    gl::glBufferSubData(GL_COPY_WRITE_BUFFER, m_Base + m_Offset, std::min(end, m_Valid) - m_Offset,
                        m_Shadow.data() + m_Offset);
  }
  Cover(end);
  return kOk;
}

// Copies the shadow's first end bytes to a new window after the stream head. From then on shadow
// byte n lies at m_Base + n in the GL buffer for n below m_Valid, and m_Head marks the end of the
// used storage.
void GlBufferStorage::Place(uint32_t end) {
  // Rounds the head up to a multiple of the alignment. Head 100 with 24-byte vertices gives 123 /
  // 24 * 24 = 120, so the base is a whole number of vertices. Division is used because the
  // alignment need not be a power of two.
  uint32_t base = (m_Head + m_Alignment - 1) / m_Alignment * m_Alignment;
  m_Device->MakeCurrent();
  gl::glBindBuffer(GL_COPY_WRITE_BUFFER, m_Id);
  if (uint64_t(base) + end > m_Capacity) {
    // Fresh storage: the draws queued on the old one keep reading it.
    gl::glBufferData(GL_COPY_WRITE_BUFFER, m_Capacity, nullptr, GL_STREAM_DRAW);
    // The window fits at 0, because the callers keep end within the shadow and the capacity is at
    // least the shadow's size.
    base = 0;
  }
  if (end) gl::glBufferSubData(GL_COPY_WRITE_BUFFER, base, end, m_Shadow.data());
  m_Base = base;
  m_Valid = end;
  m_Head = base + end;
}

// Makes sure the GL window holds the shadow's bytes up to end, and does nothing when it already
// does. A larger end is cut to the shadow's size.
void GlBufferStorage::Cover(uint64_t end) {
  end = std::min<uint64_t>(end, m_Shadow.size());
  if (end <= m_Valid || !m_Id || !m_Device) return;
  // Growing in place needs free storage right behind the window. With base 120, m_Valid 100 and
  // head 220, Cover(180) sends 80 bytes to 220 and moves the head to 300.
  if (m_Base + m_Valid == m_Head && m_Base + end <= m_Capacity) {
    // The window is the stream's last: it grows in place.
    m_Device->MakeCurrent();
    gl::glBindBuffer(GL_COPY_WRITE_BUFFER, m_Id);
    gl::glBufferSubData(GL_COPY_WRITE_BUFFER, m_Base + m_Valid, uint32_t(end) - m_Valid, m_Shadow.data() + m_Valid);
    m_Valid = uint32_t(end);
    m_Head = m_Base + m_Valid;
    return;
  }
  // The whole window moves and m_Base changes, so an offset worked out before this call no longer
  // holds.
  Place(uint32_t(end));
}

void GlBufferStorage::IndexRange(uint32_t first, uint32_t count, uint32_t* low, uint32_t* high) const {
  // Finds the lowest and highest 16-bit index: 7, 3, 9 gives 3 and 9. The loop stops at the end of
  // the shadow, and when it reads nothing, the final min turns the start values into 0 and 0.
  uint32_t bottom = 0xFFFF, top = 0;
  for (uint32_t i = 0; i < count && (size_t(first) + i) * 2 + 2 <= m_Shadow.size(); ++i) {
    uint16_t v;
    memcpy(&v, &m_Shadow[(size_t(first) + i) * 2], 2);
    bottom = std::min<uint32_t>(bottom, v);
    top = std::max<uint32_t>(top, v);
  }
  *low = std::min(bottom, top);
  *high = top;
}

// ---- textures and surfaces ---------------------------------------------------------

GlTexture::GlTexture(GlDevice* device, int width, int height, int levels, uint32_t usage, Format format, Pool pool)
    : GlResource(device, pool), m_Format(format), m_Usage(usage) {
  // Counts the levels down to 1x1: 256x64 halves its longer side eight times, so full is 9. A
  // request of zero, less, or more than that gets the full chain.
  int full = 1;
  for (int s = std::max(width, height); s > 1; s >>= 1) ++full;
  if (levels <= 0 || levels > full) levels = full;
  GlFormat gf = {};
  glFormatOf(format, &gf);
  device->MakeCurrent();
  gl::glGenTextures(1, &m_Id);
  device->Cache().BindTexture(GlStateCache::kUploadUnit, m_Id);
  for (int l = 0; l < levels; ++l) {
    Level lv;
    // The shorter side stays at 1 while the longer goes on halving: level 7 of 256x64 is 2x1.
    lv.width = std::max(1, width >> l);
    lv.height = std::max(1, height >> l);
    gl::glTexImage2D(GL_TEXTURE_2D, l, gf.internal, lv.width, lv.height, 0, gf.format, gf.type, nullptr);
    m_Levels.push_back(std::move(lv));
  }
  // A texture is only complete with exactly the levels it has.
  gl::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
  gl::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, levels - 1);
}

GlTexture::~GlTexture() {
  if (m_Device) DropGl();
}

void GlTexture::DropGl() {
  if (m_Id) {
    m_Device->MakeCurrent();
    m_Device->Cache().ForgetTexture(m_Id);
    gl::glDeleteTextures(1, &m_Id);
  }
  m_Id = 0;
}

SurfaceDesc GlTexture::GetLevelDesc(int level) const {
  if (level < 0 || level >= GetLevelCount()) return {};
  return {m_Format, m_Pool, m_Usage, m_Levels[level].width, m_Levels[level].height};
}

Result GlTexture::LockRect(int level, LockedRect* out, uint32_t flags) {
  if (level < 0 || level >= GetLevelCount() || !out || (m_Usage & kUsageRenderTarget)) return kErrInvalidCall;
  Level& lv = m_Levels[level];
  int pitch = lv.width * formatBytes(m_Format);
  // The first lock of a level creates its shadow, filled with zeros. Later locks return the same
  // memory with what was last written; nothing is read back from GL.
  if (lv.shadow.empty()) lv.shadow.assign(size_t(pitch) * lv.height, 0);
  out->pitch = pitch;
  out->bits = lv.shadow.data();
  // Remembered for UnlockRect, which then skips the upload.
  lv.readOnly = (flags & kLockReadOnly) != 0;
  return kOk;
}

Result GlTexture::UnlockRect(int level) {
  if (level < 0 || level >= GetLevelCount()) return kErrInvalidCall;
  Level& lv = m_Levels[level];
  if (lv.readOnly || lv.shadow.empty() || !m_Id || !m_Device) return kOk;
  GlFormat gf = {};
  glFormatOf(m_Format, &gf);
  m_Device->MakeCurrent();
  m_Device->Cache().BindTexture(GlStateCache::kUploadUnit, m_Id);
  // Shadow rows have no padding. GL's default alignment of 4 would read a row of three 16-bit
  // pixels, 6 bytes, as 8 and skew the image.
  gl::glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  gl::glTexSubImage2D(GL_TEXTURE_2D, level, 0, 0, lv.width, lv.height, gf.format, gf.type, lv.shadow.data());
  return kOk;
}

Surface* GlTexture::GetSurfaceLevel(int level) {
  if (level < 0 || level >= GetLevelCount() || !m_Device) return nullptr;
  return new GlSurface(m_Device, this, level);
}

GlSurface::GlSurface(GlDevice* device, SurfaceKind kind, Pool pool, Format format, int width, int height, int samples)
    : GlResource(device, pool), m_Kind(kind), m_Format(format), m_Width(width), m_Height(height) {
  // Plain surfaces live in system memory and texture levels use their texture's storage, so
  // neither gets a renderbuffer.
  if (kind == SurfaceKind::Plain) {
    m_Memory.assign(size_t(width) * height * std::max(1, formatBytes(format)), 0);
    return;
  }
  if (kind == SurfaceKind::TextureLevel) return;
  GLenum internal = GL_RGB8;
  if (format == Format::A8R8G8B8) internal = GL_RGBA8;
  if (format == Format::D16) internal = GL_DEPTH_COMPONENT16;
  if (format == Format::D24S8) internal = GL_DEPTH24_STENCIL8;
  device->MakeCurrent();
  gl::glGenRenderbuffers(1, &m_Renderbuffer);
  gl::glBindRenderbuffer(GL_RENDERBUFFER, m_Renderbuffer);
  if (samples > 1)
    gl::glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, internal, width, height);
  else
    gl::glRenderbufferStorage(GL_RENDERBUFFER, internal, width, height);
}

// Only the texture counts as a default-pool resource, so the level is made as managed.
GlSurface::GlSurface(GlDevice* device, GlTexture* parent, int level)
    : GlSurface(device, SurfaceKind::TextureLevel, Pool::Managed, parent->GetFormat(),
                parent->GetLevelDesc(level).width, parent->GetLevelDesc(level).height, 0) {
  m_Parent = parent;
  m_Level = level;
  // Keeps the texture alive as long as this surface; the destructor gives the reference back.
  parent->AddRef();
}

GlSurface::~GlSurface() {
  if (m_Device) DropGl();
  if (m_Parent) m_Parent->Release();
}

void GlSurface::DropGl() {
  if (m_Renderbuffer) {
    m_Device->MakeCurrent();
    gl::glDeleteRenderbuffers(1, &m_Renderbuffer);
  }
  m_Renderbuffer = 0;
}

SurfaceDesc GlSurface::GetDesc() const {
  uint32_t usage = m_Kind == SurfaceKind::DepthStencil ? kUsageDepthStencil
                   : m_Kind == SurfaceKind::BackBuffer ? kUsageRenderTarget
                                                       : 0;
  if (m_Parent) usage = m_Parent->GetLevelDesc(m_Level).usage;
  return {m_Format, GetPool(), usage, m_Width, m_Height};
}

// A level surface locks its texture's shadow, under the texture's rules. Surfaces backed by a
// renderbuffer cannot be locked.
Result GlSurface::LockRect(LockedRect* out, uint32_t flags) {
  if (m_Parent) return m_Parent->LockRect(m_Level, out, flags);
  if (m_Kind != SurfaceKind::Plain || !out) return kErrInvalidCall;
  out->pitch = m_Width * formatBytes(m_Format);
  out->bits = m_Memory.data();
  return kOk;
}

Result GlSurface::UnlockRect() {
  if (m_Parent) return m_Parent->UnlockRect(m_Level);
  return m_Kind == SurfaceKind::Plain ? kOk : kErrInvalidCall;
}

// ---- effect programs ----------------------------------------------------------------------

GlProgram::GlProgram(GlDevice* device, GLuint id) : GlResource(device, Pool::Managed), m_Id(id) {
  // Needs a current context. The location is -1 when the linked program does not use the uniform,
  // and SetViewport then does nothing.
  m_ViewportLocation = gl::glGetUniformLocation(id, kProgramViewportUniform);
}

GlProgram::~GlProgram() {
  if (m_Device) DropGl();
}

void GlProgram::DropGl() {
  if (m_Id) {
    m_Device->MakeCurrent();
    m_Device->Cache().ForgetProgram(m_Id);
    gl::glDeleteProgram(m_Id);
  }
  m_Id = 0;
}

int GlProgram::GetUniform(const char* name) {
  if (!m_Id || !m_Device || !name) return -1;
  m_Device->MakeCurrent();
  return gl::glGetUniformLocation(m_Id, name);
}

namespace {

int uniformBytes(UniformType type) {
  switch (type) {
    case UniformType::Float: case UniformType::Int: return 4;
    case UniformType::Float2: case UniformType::Int2: return 8;
    case UniformType::Float3: case UniformType::Int3: return 12;
    case UniformType::Float4: case UniformType::Int4: return 16;
    case UniformType::Matrix3: return 36;
    case UniformType::Matrix4: return 64;
  }
  return 0;
}

}  // namespace

// Remembers the last data sent to each location and skips GL when type, size and bytes are the
// same. This works because GL keeps uniform values with the program, even while another one is in
// use.
Result GlProgram::SetUniform(int location, UniformType type, int count, const void* data) {
  if (!m_Id || !m_Device || location < 0 || count <= 0 || !data) return kErrInvalidCall;
  const auto* bytes = static_cast<const uint8_t*>(data);
  // data must hold this many bytes: two Matrix4 values take 128.
  size_t size = size_t(uniformBytes(type)) * size_t(count);
  auto sent = std::find_if(m_Sent.begin(), m_Sent.end(), [&](const Sent& s) { return s.location == location; });
  if (sent != m_Sent.end() && sent->type == type && sent->bytes.size() == size &&
      memcmp(sent->bytes.data(), bytes, size) == 0)
    return kOk;
  if (sent == m_Sent.end()) sent = m_Sent.insert(m_Sent.end(), Sent{location, type, {}});
  sent->type = type;
  sent->bytes.assign(bytes, bytes + size);
  m_Device->MakeCurrent();
  // Every draw picks its program again, so switching here disturbs nothing.
  m_Device->Cache().UseProgram(m_Id);
  auto f = static_cast<const GLfloat*>(data);
  auto i = static_cast<const GLint*>(data);
  switch (type) {
    case UniformType::Float: gl::glUniform1fv(location, count, f); break;
    case UniformType::Float2: gl::glUniform2fv(location, count, f); break;
    case UniformType::Float3: gl::glUniform3fv(location, count, f); break;
    case UniformType::Float4: gl::glUniform4fv(location, count, f); break;
    case UniformType::Int: gl::glUniform1iv(location, count, i); break;
    case UniformType::Int2: gl::glUniform2iv(location, count, i); break;
    case UniformType::Int3: gl::glUniform3iv(location, count, i); break;
    case UniformType::Int4: gl::glUniform4iv(location, count, i); break;
    // GL_FALSE means the floats are taken column by column, without transposing.
    case UniformType::Matrix3: gl::glUniformMatrix3fv(location, count, GL_FALSE, f); break;
    case UniformType::Matrix4: gl::glUniformMatrix4fv(location, count, GL_FALSE, f); break;
  }
  return kOk;
}

// Sends the viewport when its bytes differ from the last one. glUniform4fv writes to the program
// in use, so the caller must have selected this one first.
void GlProgram::SetViewport(const float viewport[4]) {
  if (m_ViewportLocation < 0 || memcmp(m_Viewport, viewport, sizeof m_Viewport) == 0) return;
  memcpy(m_Viewport, viewport, sizeof m_Viewport);
  gl::glUniform4fv(m_ViewportLocation, 1, viewport);
}

}  // namespace raster
