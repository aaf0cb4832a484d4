/*
 * Keeps the renderer's textures in one vector, where the index is the id, and repeats each change
 * of a slot on the devices that the source given to SetDevices returns. Loaded files, blank
 * textures and ready images all go through Append, which adds the record first and then offers its
 * id to the devices; render targets take a similar path of their own. That source has to be set
 * before textures are made, because a texture that no device accepts is refused. Pixels are
 * changed between Lock and Unlock, and the devices get them at Unlock. Lookups by id or name share
 * one cursor.
 */
#include "TextureList.h"

#include <algorithm>
#include <cstdio>

#include "Dir.h"
#include "Path.h"
#include "Rasterizer.h"
#include "Shell.h"
#include "Text.h"

namespace {

constexpr int kPathSize = 260;

// Module-wide: generated names never repeat while the module is loaded.
int g_GeneratedNames = 0;

int16_t hasAlphaKind(int kind) {
  return kind == IMG_FORMAT_A8 || kind == IMG_FORMAT_A1R5G5B5 || kind == IMG_FORMAT_A4R4G4B4 ||
         kind == IMG_FORMAT_A8L8 || kind == IMG_FORMAT_A8R8G8B8;
}

// Size, pitch and alpha are read from the image even when it is not kept, so they stay available
// after the caller releases it. The pixel format is filled only from a kept image. The record
// takes over the caller's reference to a kept image; none is added here.
TextureRecord* newRecord(const char* name, ImageClass* image, int keep, int mipLevels) {
  auto* record = new TextureRecord;
  record->name = strDuplicate(name);
  record->image = keep ? image : nullptr;
  record->mipLevels = int16_t(mipLevels);
  record->hasAlpha = hasAlphaKind(image->GetFormat());
  record->pitch = image->GetPitch();
  record->width = int16_t(image->GetWidth());
  record->height = int16_t(image->GetHeight());
  record->UpdatePixelFormat();
  return record;
}

}  // namespace

// ---- one record -----------------------------------------------------------------------------

void TextureRecord::GetSize(int* w, int* h) const {
  if (w) *w = width;
  if (h) *h = height;
}

// Only one lock can be held at a time. The output is cleared first, so a refused lock leaves null
// in it and not an old pointer.
int TextureRecord::Lock(void** bits) {
  if (bits) *bits = nullptr;
  if (!image || locked) return 0;
  if (bits) *bits = image->GetPixels();
  locked = 1;
  return 1;
}

void TextureRecord::Unlock(void** bits) {
  locked = 0;
  if (bits) *bits = nullptr;
}

int TextureRecord::PackColor(int rgb) const {
  // Without a kept image the format is all zero, and packing gives 0 without reaching the
  // converter.
  return format.bitsPerPixel ? int(imgPackColor(uint32_t(rgb), &format)) : 0;
}

uint32_t TextureRecord::UnpackColor(int pixel) const {
  return format.bitsPerPixel ? imgUnpackColor(uint32_t(pixel), &format) : 0;
}

// Has to run again whenever image changes, since packing, unpacking and the reported depth all
// rely on format.
void TextureRecord::UpdatePixelFormat() {
  format = {};
  if (image) imgGetPixelFormat(&format, image->GetFormat());
}

// Releases what the record holds but not the record itself, which the caller deletes. Whoever
// wants the image to survive must set image to null first, as Append does on failure.
void TextureRecord::Free() {
  strFree(&name);
  if (image) image->Release();
  image = nullptr;
}

// ---- the list -------------------------------------------------------------------------------

void TextureListClass::SetDevices(DeviceSource devices, CurrentSource current) {
  m_Devices = std::move(devices);
  m_Current = std::move(current);
}

std::vector<RasterizerInterface*> TextureListClass::Devices() const {
  return m_Devices ? m_Devices() : std::vector<RasterizerInterface*>{};
}

// Drops all present textures, then only reserves room: the count stays 0. A capacity of 0 reserves
// 1 record and 100000 reserves 65534.
void TextureListClass::Allocate(int capacity) {
  ReleaseAll();
  m_Records.reserve(size_t(std::clamp(capacity, 1, kCapacityLimit)));
}

void TextureListClass::Destroy() {
  ReleaseAll();
  m_Records.shrink_to_fit();
  m_Paths.clear();
}

void TextureListClass::AddPath(const char* directory) {
  if (!strIsEmpty(directory)) m_Paths.emplace_back(directory);
}

std::string TextureListClass::GenerateName() {
  // Room for "tx", the ten digits of the largest int and the terminator, 13 bytes in all; the
  // width of 6 is only a minimum.
  char name[16];
  snprintf(name, sizeof name, "tx%06d", g_GeneratedNames++);
  return name;
}

// Moves the cursor even when the position turns out empty. Since the query methods come through
// here, they move it too.
TextureRecord* TextureListClass::GetRecord(int id) {
  if (id < 0 || id >= GetCount()) return nullptr;
  m_Cursor = id;
  return m_Records[size_t(id)];
}

int TextureListClass::FindName(const char* name) {
  int n = GetCount();
  // The search starts at the cursor and wraps round, so repeated requests for one name hit at
  // once. With 5 records and the cursor at 3 the order is 3, 4, 0, 1, 2. A cursor of -1 or one
  // past the end starts at 0.
  int start = m_Cursor >= 0 && m_Cursor < n ? m_Cursor : 0;
  for (int k = 0; k < n; ++k) {
    int i = (start + k) % n;
    const TextureRecord* r = m_Records[size_t(i)];
    if (r && strEqual(r->name, name, 0)) {
      m_Cursor = i;
      return i;
    }
  }
  m_Cursor = -1;
  return -1;
}

// On failure the record still belongs to the caller. The failure text is a format that must take
// one int, the current count.
int TextureListClass::AppendRecord(TextureRecord* record, const char* failure) {
  int id = GetCount();
  if (id >= kCapacityLimit) {
    shellPrintf(failure, id);
    return -1;
  }
  m_Records.push_back(record);
  m_Cursor = id;
  return id;
}

// The position is set to null and not erased, because erasing would shift the ids of all later
// textures. The destructor also gets here through ReleaseAll, so whatever the device source
// captures must still be alive then.
void TextureListClass::FreeAt(int id) {
  TextureRecord* r = m_Records[size_t(id)];
  if (!r) return;
  r->Free();
  delete r;
  m_Records[size_t(id)] = nullptr;
  for (RasterizerInterface* d : Devices()) d->UnregisterTexture(id);
}

int TextureListClass::Append(const char* name, ImageClass* image, int imageNotKept, int mipLevels, int registerNow) {
  if (!image || !image->IsValid()) return -1;
  TextureRecord* record = newRecord(name, image, !imageNotKept, mipLevels);
  int id = AppendRecord(record, "Unable to append texture to texture list! size = %d");
  // One accepting device is enough, yet the loop asks them all so that their slots stay in step.
  // With no devices this stays 0 and the append fails.
  int done = 0;
  if (id >= 0)
    for (RasterizerInterface* d : Devices()) done |= registerNow ? d->RegisterTexture(id, image, mipLevels) : d->ResetTextureSlot(id);
  if (id >= 0 && done) {
    record->id = id;
    return id;
  }
  // The image goes back to the caller, who releases it (it used to be released
  // here and by the caller both).
  record->image = nullptr;
  record->Free();
  delete record;
  // The position stays in the list as an empty one, so a failed append still uses up an id.
  if (id >= 0) m_Records[size_t(id)] = nullptr;
  return -1;
}

// The key is the working-directory path even when the file comes from a search directory, so a
// later request for the same name finds the record. On such a hit the other arguments have no
// effect.
int TextureListClass::Load(const char* name, int imageNotKept, int mipLevels, int applySizeLimit) {
  if (strIsEmpty(name)) return -1;
  char cwd[kPathSize], key[kPathSize], path[kPathSize];
  dirGetCurrent(cwd, sizeof cwd);
  pathCombineWithExt(cwd, name, "TGA", key, sizeof key);
  int found = FindName(key);
  if (found >= 0) {
    ++m_Records[size_t(found)]->references;
    return found;
  }
  ImageClass* image = nullptr;
  for (const std::string& dir : m_Paths) {
    pathCombineWithExt(dir.c_str(), name, "TGA", path, sizeof path);
    if ((image = imgLoadImageFile(path))) break;
  }
  if (!image) image = imgLoadImageFile(key);
  if (!image) {
    shellPrintf("Failed to load texture %s!", name);
    return -1;
  }
  RasterizerInterface* current = m_Current ? m_Current() : nullptr;
  int limit = current ? current->GetMaxTextureSize() : 0;
  // The size limit of the current rasterizer is replaced only while the texture registers, and is
  // put back whether or not that succeeds.
  if (current && !applySizeLimit) current->SetMaxTextureSize(-1);
  int id = Append(key, image, imageNotKept, mipLevels, 1);
  if (current && !applySizeLimit) current->SetMaxTextureSize(limit);
  // A successful load that keeps the image has handed this reference to the record; in the other
  // cases it is still ours to drop.
  if (imageNotKept || id < 0) image->Release();
  return id;
}

int TextureListClass::Create(const char* name, int width, int height, int depth, int mipLevels) {
  ImageClass* image = imgCreateImage(width, height, depth);
  if (!image) return -1;
  // The image is kept so that the texture can be locked, and the devices only reset their slot for
  // now.
  int id = Append(name, image, 0, mipLevels, 0);
  if (id < 0) image->Release();
  return id;
}

int TextureListClass::CreateNamed(int width, int height, int depth, int mipLevels) {
  std::string name = GenerateName();
  return Create(name.c_str(), width, height, depth, mipLevels);
}

// No lookup by name happens here, so two calls with one image give two ids. This method never
// releases the image, even on failure.
int TextureListClass::CreateFromImage(ImageClass* image, int imageNotKept, int mipLevels) {
  if (!image || !image->IsValid()) return -1;
  char name[kPathSize];
  std::string generated;
  if (!image->GetFileName(name, sizeof name)) {
    generated = GenerateName();
    strCopy(name, generated.c_str(), sizeof name);
  }
  return Append(name, image, imageNotKept, mipLevels, 1);
}

int TextureListClass::CreateRenderTarget(int width, int height, int depth) {
  // The record and the devices both get the rounded size: 640 by 480 becomes 1024 by 512.
  int w = mathNextPowerOfTwo(width), h = mathNextPowerOfTwo(height);
  ImageClass* image = imgCreateImage(w, h, depth);
  if (!image) return -1;
  if (!image->IsValid()) {
    image->Release();
    return -1;
  }
  TextureRecord* record = newRecord("_RENDERTARGET_", image, 1, 1);
  int id = AppendRecord(record, "Unable to append render target texture to texture list! size = %d");
  int done = 0;
  if (id >= 0)
    for (RasterizerInterface* d : Devices()) done |= d->CreateRenderTarget(id, w, h, depth);
  if (id >= 0 && done) {
    record->id = id;
    return id;
  }
  // Off the end again, so that the next texture gets this id.
  if (id >= 0) {
    // The record was appended just above and is therefore last, so no other id moves. The cursor
    // pointed at it and is reset.
    m_Records.pop_back();
    m_Cursor = -1;
  }
  record->Free();
  delete record;
  return -1;
}

int TextureListClass::Release(int id) {
  if (id < 0 || id >= GetCount()) return id;
  TextureRecord* r = GetRecord(id);
  if (!r) return 0;
  // A texture loaded twice holds 2 references: the first release returns 1, the second frees it
  // and returns the id.
  if (--r->references > 0) return r->references;
  FreeAt(id);
  return id;
}

// Frees textures whatever their reference counts, and ids start from 0 again, so ids held
// elsewhere become stale.
void TextureListClass::ReleaseAll() {
  for (int id = 0; id < GetCount(); ++id) FreeAt(id);
  m_Records.clear();
  m_Cursor = -1;
}

void TextureListClass::SetPriority(int id, int priority, int preload) {
  if (id == -1) return;
  for (RasterizerInterface* d : Devices()) d->SetTexturePriority(id, priority, preload);
}

int TextureListClass::Lock(int id, void** bits) {
  if (bits) *bits = nullptr;
  TextureRecord* r = GetRecord(id);
  // These tests come before the devices are touched; otherwise a refused second lock would still
  // take their copies away.
  if (!r || !r->image || r->locked) return 0;
  // The devices drop their copy; Unlock registers the written pixels.
  for (RasterizerInterface* d : Devices()) d->UnregisterTexture(id);
  return r->Lock(bits);
}

void TextureListClass::Unlock(int id, void** bits) {
  TextureRecord* r = GetRecord(id);
  if (r && r->locked) {
    // Registration needs the kept image, which a held lock guarantees. Without a lock nothing is
    // registered and only the output is cleared.
    for (RasterizerInterface* d : Devices()) d->RegisterTexture(id, r->image, r->mipLevels);
    r->Unlock(bits);
  }
  if (bits) *bits = nullptr;
}

int TextureListClass::PackColor(int id, int rgb) {
  TextureRecord* r = GetRecord(id);
  return r ? r->PackColor(rgb) : 0;
}

void TextureListClass::UnpackColor(int* out, int id, int pixel) {
  TextureRecord* r = GetRecord(id);
  if (out) *out = r ? int(r->UnpackColor(pixel)) : 0;
}

int TextureListClass::IsValid(int id) { return GetRecord(id) != nullptr; }

int TextureListClass::HasAlpha(int id) {
  TextureRecord* r = GetRecord(id);
  return r ? r->hasAlpha : 0;
}

int TextureListClass::GetPitch(int id) {
  TextureRecord* r = GetRecord(id);
  return r ? r->pitch : 0;
}

int TextureListClass::GetDepth(int id) {
  TextureRecord* r = GetRecord(id);
  return r ? r->format.bitsPerPixel : 0;
}

void TextureListClass::GetSize(int id, int* width, int* height) {
  TextureRecord* r = GetRecord(id);
  if (r) r->GetSize(width, height);
}
