// CatalogFileClass: one open catalog (.cat). The directory is held in memory with
// a name tree for look-up; every open entry reads through the catalog's one
// descriptor, each handle keeping its own position.
#pragma once
#include <cstddef>
#include <cstdint>

#include "Tree.h"
#include "interfaces/types.h"

class CatalogFileClass;

// One open file of the file manager.
struct FileHandle {
  CatalogFileClass* catalog;  // null for a disk file
  int32_t id;                 // second word: ListClass::FindHandleID
  int32_t start;              // catalog files: the entry's first byte in the catalog file
  int32_t position;           // catalog files: absolute offset in the catalog file
  int32_t size;               // catalog files: entry size in bytes
};

// The 28 bytes at the start of a catalog file, as decoded (little-endian).
struct CatalogHeader {
  char signature[4];  // "CAT" and a zero byte
  int32_t reserved[3];
  int32_t fileCount;
  int32_t extensionCount;
  int32_t dataSize;  // all files together
};

// One file entry. Records are packed one after the other, each only as long as
// its name: ten thousand of them stay small enough for the look-up to run in
// the processor's caches.
struct CatalogFileHeader {
  int32_t offset;
  int32_t size;
  char name[];  // upper-cased, zero-terminated, below 260 bytes; the tree's key
};
static_assert(offsetof(CatalogFileHeader, name) == TreeClass::kNameOffset);

class CatalogFileClass {
 public:
  static constexpr int kHeaderBytes = 28;
  static constexpr int kMaxExtension = 256;  // 255 characters and the zero

  // An empty closed catalog, then Open (path); check IsOpen.
  explicit CatalogFileClass(const char* path);
  ~CatalogFileClass();
  CatalogFileClass(const CatalogFileClass&) = delete;
  CatalogFileClass& operator=(const CatalogFileClass&) = delete;

  // Reads and checks the whole directory; 1 when open, else 0 and closed, with
  // the reason logged. A directory that does not describe the file is refused.
  int Open(const char* path);
  // Frees the directory and closes the descriptor; 1. Refused (0, still open)
  // while entries are open: their handles read through this catalog.
  int Close();

  // Both texts upper-cased. 1 when the extension is in the extension list and
  // the name in the tree; the entry is kept for GetFoundSize or OpenFound.
  int FindFile(const char* fileName, const char* extension);
  // The found entry's size; clears the found entry. 0 when none.
  int32_t GetFoundSize();
  // A new handle with the given id at the found entry's start; clears the
  // found entry. Null when nothing was found or without memory. Ids of open
  // handles must differ.
  FileHandle* OpenFound(int32_t id);
  // The entry of that index becomes the found one, so that OpenFound opens it;
  // its name, or null outside 0..count - 1.
  const char* SelectEntry(int index);
  // Bytes read from that absolute position of the catalog file (the
  // directory, say), -1 when it cannot be positioned or read. Open entries
  // keep reading at their own positions.
  int ReadRaw(int64_t position, void* buffer, int bytes);
  // Deletes a handle of this catalog.
  void CloseFile(FileHandle* handle);
  // At most the rest of the entry; 0 at its end, -1 on a read error.
  int Read(FileHandle* handle, void* buffer, int bytes);
  // Origin 0 from the entry's start, 1 from the position, any other keeps it.
  // The position stays inside the entry. The absolute offset in the catalog
  // file, or -1 when the file cannot be positioned.
  int Seek(FileHandle* handle, int offset, int origin);

  int IsOpen() const { return m_Descriptor >= 0; }
  const char* GetPath() const { return m_Path; }
  int GetDescriptor() const { return m_Descriptor; }
  // The descriptor for a caller that reads the catalog file itself.
  int ShareDescriptor();
  const CatalogHeader& GetHeader() const { return m_Header; }
  int GetOpenFileCount() const { return m_OpenFileCount; }
  int GetUseCount() const { return m_UseCount; }
  void SetUseCount(int count) { m_UseCount = count; }
  int GetFileCount() const { return m_EntryCount; }
  // Null outside 0..count - 1.
  const CatalogFileHeader* GetEntry(int index) const;
  int GetExtensionCount() const { return m_ExtensionCount; }
  const char* GetExtension(int index) const;

 private:
  class DirectoryReader;
  int ReadEntries(DirectoryReader& reader, const char* path);
  int ReadExtensions(DirectoryReader& reader, const char* path);
  int CheckLayout(int64_t directoryEnd, int64_t fileSize, const char* path);
  int BuildTree();
  int PositionAt(int64_t offset);
  void Release();

  // First member: the file manager finds catalogs with ListClass::FindText.
  char m_Path[KESH_MAX_PATH] = {};
  CatalogHeader m_Header = {};
  int m_Descriptor = -1;
  int m_UseCount = 0;
  int m_OpenFileCount = 0;
  int64_t m_FilePosition = -1;  // the descriptor's offset; -1 when not known
  int m_DescriptorShared = 0;   // handed out: its offset is never known
  CatalogFileHeader* m_Found = nullptr;
  TreeClass m_Tree;
  char* m_Records = nullptr;                 // the packed CatalogFileHeader records
  CatalogFileHeader** m_Entries = nullptr;  // into m_Records, in directory order
  int m_EntryCount = 0;
  char (*m_Extensions)[kMaxExtension] = nullptr;
  int m_ExtensionCount = 0;
};
