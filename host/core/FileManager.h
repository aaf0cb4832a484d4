// FMG: every data file is opened here. A name is looked up in the network cache
// (when on), then on disk under the base directory, then in the appended
// catalogs in append order.
#pragma once
#include <cstddef>
#include <cstdint>

#include "CatalogFile.h"
#include "List.h"
#include "Os.h"
#include "PtrStack.h"
#include "interfaces/fmg.h"
#include "interfaces/types.h"

// The CRC-32 of IEEE 802.3 (reflected, polynomial 0xEDB88320).
uint32_t crc32Compute(const void* data, size_t length);

class FileManagerClass final : public FMGInterface {
 public:
  int fmgDirectoryExists(const char* directory) override;
  void fmgRemoveAllCatalogs() override;
  int fmgAppendCatalog(const char* path) override;
  void fmgRemoveCatalog(const char* path) override;
  int fmgOpenFile(const char* name, int catalogFlag) override;
  void fmgCloseFile(int id) override;
  int fmgReadFile(int id, void* buffer, int bytes) override;
  int fmgSeekFile(int id, int offset, int origin) override;
  int fmgCreateFile(const char* name) override;
  int fmgWriteFile(int id, const void* data, int bytes) override;
  int fmgFileExists(const char* name, int diskOnly) override;
  int fmgGetFileSize(const char* name) override;
  void fmgSetBaseDirectory(const char* directory) override;
  void fmgGetBaseDirectory(char* buffer, int size) override;
  int fmgPushDirectory() override;
  void fmgPopDirectory() override;
  int fmgChangeDirectory(const char* directory) override;
  void fmgSetCacheDirectory(const char* directory) override;
  void fmgGetCacheDirectory(char* buffer, int size) override;
  void fmgEnableCache(int flag) override;
  int fmgWriteCacheFile(const char* name, const void* data, int bytes) override;
  void fmgClearCache() override;
  int fmgVerifyFile(const char* name, int size, uint32_t checksum) override;
  uint32_t fmgGetCheckSum(const char* name) override;

  // Empty lists, cache off and empty, base directory ".\".
  void Initialize();
  // Closes every open file, deletes every catalog, frees the directory stack.
  void Shutdown();

  // For tests and reports.
  int GetOpenFileCount();
  int GetCatalogCount();
  // The appended catalog with that path (any case), or null.
  CatalogFileClass* FindCatalog(const char* path);
  int GetDirectoryStackDepth();

 private:
  // Where a search found a name: an open disk descriptor, or a catalog whose
  // found entry is set.
  struct Hit {
    int descriptor = -1;
    CatalogFileClass* catalog = nullptr;
  };
  int Locate(const char* name, int withCatalogs, Hit* hit);
  // listed: by the folder's kept listing alone (os::osOpenReadListed).
  static int OpenPlainFile(const char* path, bool listed = false);
  FileHandle* FindHandle(int id);
  int32_t NextCatalogFileId();
  int KeepHandle(FileHandle* handle);
  void CloseHandle(FileHandle* handle);
  void DropCatalog(CatalogFileClass* catalog);
  // The whole file's CRC-32; 0 when it cannot be read whole.
  int ComputeCheckSum(const char* name, uint32_t* crc);

  int32_t m_CacheEnabled = 0;
  char m_CacheDirectory[KESH_MAX_PATH] = {};
  char m_BaseDirectory[KESH_MAX_PATH] = {};
  ListClass m_Catalogs;   // CatalogFileClass, in append order
  ListClass m_OpenFiles;  // FileHandle
  PtrStackClass m_DirectoryStack;  // owned texts
  // Shared by every catalog: the next catalog file id is this shifted left by 16.
  int32_t m_FileCounter = 1;
  os::CriticalSection m_Lock;
};
