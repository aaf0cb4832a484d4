// FMG: the file manager. Every data file is opened here: cache, disk, then catalogs.
#pragma once
#include <cstdint>

class FMGInterface {
 public:
  virtual int fmgDirectoryExists(const char* directory) = 0;
  virtual void fmgRemoveAllCatalogs() = 0;
  // Counted: appending a path already in the list only raises its count.
  virtual int fmgAppendCatalog(const char* path) = 0;
  virtual void fmgRemoveCatalog(const char* path) = 0;
  // File id, or -1 when the file is found nowhere. With catalogFlag set, a catalog
  // hit answers the catalog's own descriptor and opens no handle.
  virtual int fmgOpenFile(const char* name, int catalogFlag) = 0;
  virtual void fmgCloseFile(int id) = 0;
  // Bytes read; 0 for an id that is not open.
  virtual int fmgReadFile(int id, void* buffer, int bytes) = 0;
  virtual int fmgSeekFile(int id, int offset, int origin) = 0;
  // Disk only, under the base directory; -1 on failure.
  virtual int fmgCreateFile(const char* name) = 0;
  virtual int fmgWriteFile(int id, const void* data, int bytes) = 0;
  virtual int fmgFileExists(const char* name, int diskOnly) = 0;
  virtual int fmgGetFileSize(const char* name) = 0;
  virtual void fmgSetBaseDirectory(const char* directory) = 0;
  virtual void fmgGetBaseDirectory(char* buffer, int size) = 0;
  virtual int fmgPushDirectory() = 0;
  virtual void fmgPopDirectory() = 0;
  virtual int fmgChangeDirectory(const char* directory) = 0;
  virtual void fmgSetCacheDirectory(const char* directory) = 0;
  virtual void fmgGetCacheDirectory(char* buffer, int size) = 0;
  virtual void fmgEnableCache(int flag) = 0;
  virtual int fmgWriteCacheFile(const char* name, const void* data, int bytes) = 0;
  virtual void fmgClearCache() = 0;
  virtual int fmgVerifyFile(const char* name, int size, uint32_t checksum) = 0;
  // CRC-32 of the whole file; 0xFFFFFFFF when it does not exist or cannot be read whole.
  virtual uint32_t fmgGetCheckSum(const char* name) = 0;

 protected:
  ~FMGInterface() = default;
};
