// TextureListClass: the renderer's one list of textures. A texture's id is its
// position in the list; a released texture leaves its position empty and new
// records are always appended, so ids only grow until ReleaseAll. Textures loaded
// by name are shared with a reference count, and every registration goes to every
// device so that all rasterizers hold the same ids.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ImageFile.h"

class RasterizerInterface;

struct TextureRecord {
  char* name = nullptr;        // own copy
  ImageClass* image = nullptr;  // kept for locking and re-registering, else null
  int references = 1;
  int id = -1;                  // the position once registered
  PixelFormatInfo format = {};  // zero without a kept image
  int16_t locked = 0;
  int16_t hasAlpha = 0;
  int16_t mipLevels = 0;
  int32_t pitch = -1;  // bytes; wide 32-bit textures pass 32767
  int16_t width = 0;
  int16_t height = 0;

  void GetSize(int* w, int* h) const;
  // The kept image's pixels for writing; 0 without an image or when locked already.
  int Lock(void** bits);
  void Unlock(void** bits);
  int PackColor(int rgb) const;
  uint32_t UnpackColor(int pixel) const;
  void UpdatePixelFormat();
  // Frees the name and a kept image.
  void Free();
};

class TextureListClass {
 public:
  // Every device the list keeps in step: the renderer's device list when it is
  // not empty, else the current rasterizer.
  using DeviceSource = std::function<std::vector<RasterizerInterface*>()>;
  using CurrentSource = std::function<RasterizerInterface*()>;

  static constexpr int kCapacityLimit = 65534;

  TextureListClass() = default;
  ~TextureListClass() { Destroy(); }
  TextureListClass(const TextureListClass&) = delete;
  TextureListClass& operator=(const TextureListClass&) = delete;

  void SetDevices(DeviceSource devices, CurrentSource current);
  // Room for capacity records at first; the list grows.
  void Allocate(int capacity);
  // ReleaseAll, then the storage and the search directories are freed.
  void Destroy();

  // The search directories, tried in order before the working directory.
  void ClearPaths() { m_Paths.clear(); }
  void AddPath(const char* directory);
  int GetPathCount() const { return int(m_Paths.size()); }

  // Id, or -1. The same name (as a working-directory path) shares its record.
  int Load(const char* name, int imageNotKept, int mipLevels, int applySizeLimit);
  // A blank lockable texture named "tx%06d"; it reaches the devices at its first unlock.
  int CreateNamed(int width, int height, int depth, int mipLevels);
  int Create(const char* name, int width, int height, int depth, int mipLevels);
  // A new record for the image every time; the caller keeps the image when imageNotKept.
  int CreateFromImage(ImageClass* image, int imageNotKept, int mipLevels);
  // A "_RENDERTARGET_" record keeping a blank image of the rounded size; a target
  // that no device made leaves no entry.
  int CreateRenderTarget(int width, int height, int depth);
  // The id itself when out of range or when this release freed the texture, 0 for
  // an empty position, else the references left.
  int Release(int id);
  void ReleaseAll();
  void SetPriority(int id, int priority, int preload);
  int Lock(int id, void** bits);
  void Unlock(int id, void** bits);
  int PackColor(int id, int rgb);
  void UnpackColor(int* out, int id, int pixel);
  int IsValid(int id);
  int HasAlpha(int id);
  int GetPitch(int id);
  // Bits per pixel of a kept image; 0 otherwise.
  int GetDepth(int id);
  // Outputs untouched for an id out of range or an empty position.
  void GetSize(int id, int* width, int* height);
  // -1 on failure, and then the image is not adopted: the caller still owns it.
  int Append(const char* name, ImageClass* image, int imageNotKept, int mipLevels, int registerNow);

  // The list's cursor goes past the last record (a restored device).
  void MoveCursorToEnd() { m_Cursor = GetCount(); }
  int GetCount() const { return int(m_Records.size()); }
  int GetCursor() const { return m_Cursor; }
  // Null for an id out of range or an empty position; moves the cursor to the id.
  TextureRecord* GetRecord(int id);
  // A "tx%06d" name from the module-wide counter.
  static std::string GenerateName();

 private:
  int FindName(const char* name);
  int AppendRecord(TextureRecord* record, const char* failure);
  void FreeAt(int id);
  std::vector<RasterizerInterface*> Devices() const;

  std::vector<TextureRecord*> m_Records;
  int m_Cursor = -1;
  std::vector<std::string> m_Paths;
  DeviceSource m_Devices;
  CurrentSource m_Current;
};
