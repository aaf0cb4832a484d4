/*
 * Finds files by name on disk or in catalogs and hands them out as integer ids. Locate does the
 * search for opening, existence and size queries, and leaves either an open descriptor or a
 * catalog with a found entry. Opened files become FileHandle records in m_OpenFiles, and reads,
 * seeks and closes look them up there by id. Public methods call one another while holding m_Lock,
 * so it must be re-entrant; the private helpers that do not lock rely on their caller's lock.
 * Look-ups also move the lists' current element, which the removals depend on.
 */
#include "FileManager.h"

#include <cerrno>
#include <climits>
#include <cstddef>
#include <new>
#include <string>

#include "Path.h"
#include "Shell.h"
#include "Text.h"

static_assert(offsetof(FileHandle, id) == sizeof(void*), "ListClass::FindHandleID reads the second word");

// ---- CRC-32 -------------------------------------------------------------------------

namespace {

// Built at compile time for the reflected CRC-32 polynomial 0xEDB88320. Each entry is the effect
// of one byte shifted out over eight bits: for i = 0x80, seven plain shifts leave 1, and the
// eighth gives entries[128] = 0xEDB88320.
struct Crc32Table {
  uint32_t entries[256];
  constexpr Crc32Table() : entries() {
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      entries[i] = c;
    }
  }
};
constexpr Crc32Table kCrc32Table;

}  // namespace

// Standard CRC-32 with the start value and the result inverted: the text "123456789" gives
// 0xCBF43926. Null data or a length of 0 skips the loop and gives 0.
uint32_t crc32Compute(const void* data, size_t length) {
  const auto* p = static_cast<const unsigned char*>(data);
  uint32_t crc = 0xFFFFFFFFu;
  if (p)
    for (size_t i = 0; i < length; ++i) crc = kCrc32Table.entries[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

// ---- life cycle ---------------------------------------------------------------------

void FileManagerClass::Initialize() {
  os::CriticalLock lock(m_Lock);
  m_Catalogs.RemoveAll();
  m_OpenFiles.RemoveAll();
  m_CacheEnabled = 0;
  m_CacheDirectory[0] = 0;
  strCopy(m_BaseDirectory, ".\\", sizeof m_BaseDirectory);
}

void FileManagerClass::Shutdown() {
  os::CriticalLock lock(m_Lock);
  // Handles first: a catalog is only deleted once none of its entries is open.
  while (m_OpenFiles.First()) {
    auto* handle = static_cast<FileHandle*>(m_OpenFiles.GetCurrent());
    // Taken off the list before CloseHandle frees it, so that the list never holds a dead pointer.
    m_OpenFiles.RemoveCurrent();
    CloseHandle(handle);
  }
  fmgRemoveAllCatalogs();
  while (char* text = static_cast<char*>(m_DirectoryStack.Pop())) strFree(&text);
  m_DirectoryStack.Free();
}

int FileManagerClass::GetOpenFileCount() {
  os::CriticalLock lock(m_Lock);
  return m_OpenFiles.GetCount();
}

int FileManagerClass::GetCatalogCount() {
  os::CriticalLock lock(m_Lock);
  return m_Catalogs.GetCount();
}

int FileManagerClass::GetDirectoryStackDepth() {
  os::CriticalLock lock(m_Lock);
  return m_DirectoryStack.GetCount();
}

// On success the catalog is also left as the current element of m_Catalogs. Null for an empty path
// or an unknown one.
CatalogFileClass* FileManagerClass::FindCatalog(const char* path) {
  os::CriticalLock lock(m_Lock);
  if (strIsEmpty(path) || !m_Catalogs.FindText(path)) return nullptr;
  return static_cast<CatalogFileClass*>(m_Catalogs.GetCurrent());
}

// ---- catalogs -----------------------------------------------------------------------

int FileManagerClass::fmgAppendCatalog(const char* path) {
  os::CriticalLock lock(m_Lock);
  // Appending a known path only counts another user, so each append needs its own remove: after
  // two appends the first fmgRemoveCatalog leaves a count of 1 and the second drops the catalog.
  if (CatalogFileClass* known = FindCatalog(path)) {
    known->SetUseCount(known->GetUseCount() + 1);
    return 1;
  }
  const char* shown = path ? path : "";
  auto* catalog = new (std::nothrow) CatalogFileClass(path);
  if (!catalog) {
    shellPrintf("Unable to allocate memory for catalog file %s!", shown);
    return 0;
  }
  if (!catalog->IsOpen()) {
    shellPrintf("Error opening catalog file %s!", shown);
    delete catalog;
    return 0;
  }
  if (!m_Catalogs.Append(catalog)) {
    shellPrintf("Unable to append catalog %s to the catalog list!", shown);
    delete catalog;
    return 0;
  }
  catalog->SetUseCount(1);
  return 1;
}

// Out of the search list at once; deleted now, or when its last open entry is
// closed (its handles read through it).
void FileManagerClass::DropCatalog(CatalogFileClass* catalog) {
  // A count of 0 marks the catalog as dropped; CloseHandle looks for that mark when it decides
  // whether the last closed entry must also delete the catalog.
  catalog->SetUseCount(0);
  if (m_Catalogs.FindValue(catalog)) m_Catalogs.RemoveCurrent();
  // Close refuses while entries are open. The catalog then lives on outside the list, reachable
  // only through its handles.
  if (catalog->Close()) delete catalog;
}

void FileManagerClass::fmgRemoveCatalog(const char* path) {
  os::CriticalLock lock(m_Lock);
  CatalogFileClass* catalog = FindCatalog(path);
  if (!catalog) return;
  int count = catalog->GetUseCount() - 1;
  if (count > 0)
    catalog->SetUseCount(count);
  else
    DropCatalog(catalog);
}

// Drops every catalog whatever its use count. DropCatalog takes the catalog off the list even if
// it cannot delete it yet, so the loop ends.
void FileManagerClass::fmgRemoveAllCatalogs() {
  os::CriticalLock lock(m_Lock);
  while (m_Catalogs.GetCount() > 0) DropCatalog(static_cast<CatalogFileClass*>(m_Catalogs.GetFirstData()));
}

// ---- search -------------------------------------------------------------------------

// A directory opens read-only on this platform; only plain files count.
int FileManagerClass::OpenPlainFile(const char* path, bool listed) {
  int descriptor = listed ? os::osOpenReadListed(path) : os::osOpenRead(path);
  if (descriptor < 0) return -1;
  if (!os::osIsPlainFile(descriptor)) {
    os::osClose(descriptor);
    return -1;
  }
  return descriptor;
}

// Searches the cache folder if enabled, then the base directory, then the catalogs in list order;
// the first match wins, so a disk file hides a catalog entry of the same name. After a disk hit
// the caller owns the open descriptor and must close it or keep it in a handle. After a catalog
// hit the descriptor is negative and the catalog remembers the entry for GetFoundSize or
// OpenFound, which must come before another search.
int FileManagerClass::Locate(const char* name, int withCatalogs, Hit* hit) {
  *hit = Hit{};
  if (strIsEmpty(name)) return 0;
  char filePart[KESH_MAX_PATH];
  char path[KESH_MAX_PATH];
  pathGetFileName(name, filePart, sizeof filePart);
  if (m_CacheEnabled && !strIsEmpty(filePart)) {
    // The cache is flat: only the file part of the name is used, the same as when
    // fmgWriteCacheFile stores it.
    pathCombine(m_CacheDirectory, filePart, path, sizeof path);
    if ((hit->descriptor = OpenPlainFile(path)) >= 0) return 1;
  }
  pathCombine(m_BaseDirectory, name, path, sizeof path);
  // A name the catalogs may answer is looked for on disk by the folder's
  // listing alone; only one they lack is asked of the disk again.
  const bool catalogsMayAnswer = withCatalogs && m_Catalogs.GetCount() > 0;
  if ((hit->descriptor = OpenPlainFile(path, catalogsMayAnswer)) >= 0) return 1;
  if (!catalogsMayAnswer) return 0;
  // Catalogs hold file parts only, upper-cased.
  char extension[KESH_MAX_PATH];
  strUpper(filePart);
  pathGetExtension(filePart, extension, sizeof extension);
  for (int ok = m_Catalogs.First(); ok; ok = m_Catalogs.Next()) {
    auto* catalog = static_cast<CatalogFileClass*>(m_Catalogs.GetCurrent());
    if (catalog->FindFile(filePart, extension)) {
      hit->catalog = catalog;
      return 1;
    }
  }
  // Reached only when no catalog has the name; this is the second, direct question to the disk.
  return (hit->descriptor = OpenPlainFile(path, false)) >= 0;
}

FileHandle* FileManagerClass::FindHandle(int id) {
  // -1 is what a failed open returns, so it never names a file. A match becomes the list's current
  // element, and fmgCloseFile removes it on that basis.
  if (id == -1 || !m_OpenFiles.FindHandleID(id)) return nullptr;
  return static_cast<FileHandle*>(m_OpenFiles.GetCurrent());
}

// The counter's low bits shifted into the high half; the top bit is left out,
// so an id is never negative, and an id still open is skipped, so a wrapped
// counter never hands out the id of a live handle.
int32_t FileManagerClass::NextCatalogFileId() {
  // The 32768 tries visit each counter value once. Counter 1 gives id 65536 and 0x7FFF gives
  // 2147418112; 0 is skipped, so each id returned is positive, and -1 means that all of them are
  // in use.
  for (int tries = 0; tries <= 0x7FFF; ++tries) {
    int32_t counter = m_FileCounter & 0x7FFF;
    m_FileCounter = counter + 1;
    if (counter == 0) continue;
    int32_t id = counter << 16;
    if (!m_OpenFiles.FindHandleID(id)) return id;
  }
  return -1;
}

// Takes ownership of the handle: if it cannot be listed it is closed here, descriptor included, so
// callers must not close it again. Null is accepted because OpenFound may return it.
int FileManagerClass::KeepHandle(FileHandle* handle) {
  if (!handle) return 0;
  if (m_OpenFiles.Append(handle)) return 1;
  CloseHandle(handle);
  return 0;
}

// Releases the handle and what it stands for. It does not touch m_OpenFiles, so a listed handle
// must be removed first.
void FileManagerClass::CloseHandle(FileHandle* handle) {
  CatalogFileClass* catalog = handle->catalog;
  if (!catalog) {
    os::osClose(handle->id);
    shellFree(handle);
    return;
  }
  // This deletes the handle, which is why its catalog pointer was copied out beforehand.
  catalog->CloseFile(handle);
  // A removed catalog waited for its last open entry.
  if (catalog->GetUseCount() <= 0 && catalog->GetOpenFileCount() == 0 && !m_Catalogs.FindValue(catalog))
    delete catalog;
}

// ---- files --------------------------------------------------------------------------

int FileManagerClass::fmgOpenFile(const char* name, int catalogFlag) {
  os::CriticalLock lock(m_Lock);
  const char* shown = name ? name : "";
  Hit hit;
  if (Locate(name, 1, &hit)) {
    if (hit.descriptor >= 0) {
      auto* handle = static_cast<FileHandle*>(shellAlloc(sizeof(FileHandle)));
      if (handle) {
        *handle = FileHandle{nullptr, hit.descriptor, 0, 0, 0};
        // When KeepHandle fails it has already closed the descriptor, so control just falls
        // through to the message; only a failed allocation has to close it here.
        if (KeepHandle(handle)) return hit.descriptor;
      } else {
        os::osClose(hit.descriptor);
      }
    } else if (catalogFlag) {
      // The caller gets the catalog's descriptor itself and no FileHandle is made for it, so it is
      // not an id added to m_OpenFiles.
      return hit.catalog->ShareDescriptor();
    } else {
      int32_t id = NextCatalogFileId();
      // The id is checked first, so OpenFound is not called when no id is free.
      if (id > 0 && KeepHandle(hit.catalog->OpenFound(id))) return id;
    }
  }
  shellPrintf("File %s not found!", shown);
  return -1;
}

void FileManagerClass::fmgCloseFile(int id) {
  os::CriticalLock lock(m_Lock);
  FileHandle* handle = FindHandle(id);
  if (!handle) return;
  // Relies on FindHandle having just made this handle the current element; no other look-up in
  // m_OpenFiles may come between.
  m_OpenFiles.RemoveCurrent();
  CloseHandle(handle);
}

int FileManagerClass::fmgReadFile(int id, void* buffer, int bytes) {
  os::CriticalLock lock(m_Lock);
  FileHandle* handle = FindHandle(id);
  // An unknown id, a null buffer and a count of 0 or less all read nothing and give 0, the same
  // result as the end of a catalog entry.
  if (!handle || !buffer || bytes <= 0) return 0;
  if (handle->catalog) return handle->catalog->Read(handle, buffer, bytes);
  return os::osRead(handle->id, buffer, uint32_t(bytes));
}

int FileManagerClass::fmgSeekFile(int id, int offset, int origin) {
  os::CriticalLock lock(m_Lock);
  FileHandle* handle = FindHandle(id);
  if (!handle) return 0;
  if (handle->catalog) return handle->catalog->Seek(handle, offset, origin);
  int64_t at = os::osSeek(handle->id, offset, origin);
  // A position above INT_MAX (2147483647) does not fit the result and is reported as -1.
  return at > INT_MAX ? -1 : static_cast<int>(at);
}

int FileManagerClass::fmgCreateFile(const char* name) {
  os::CriticalLock lock(m_Lock);
  int descriptor = -1;
  if (!strIsEmpty(name)) {
    char path[KESH_MAX_PATH];
    // New files go to the base directory only; the cache folder and the catalogs play no part.
    pathCombine(m_BaseDirectory, name, path, sizeof path);
    descriptor = os::osCreateWrite(path);
  }
  if (descriptor >= 0) {
    auto* handle = static_cast<FileHandle*>(shellAlloc(sizeof(FileHandle)));
    if (handle) {
      *handle = FileHandle{nullptr, descriptor, 0, 0, 0};
      if (KeepHandle(handle)) return descriptor;
    } else {
      os::osClose(descriptor);
    }
  }
  // The caller may still ask why (a read-only folder, a full disk).
  int error = errno;
  // Logging may change errno itself, so the value is saved before this call and put back after it.
  shellPrintf("Unable to create file %s!", name ? name : "");
  errno = error;
  return -1;
}

int FileManagerClass::fmgWriteFile(int id, const void* data, int bytes) {
  os::CriticalLock lock(m_Lock);
  FileHandle* handle = FindHandle(id);
  // Catalog entries cannot be written; they give 0 like an unknown id or empty data.
  if (!handle || handle->catalog || !data || bytes <= 0) return 0;
  return os::osWrite(handle->id, data, uint32_t(bytes));
}

int FileManagerClass::fmgFileExists(const char* name, int diskOnly) {
  os::CriticalLock lock(m_Lock);
  Hit hit;
  if (!Locate(name, !diskOnly, &hit)) return 0;
  // Locate proves that a disk file exists by opening it, so the descriptor has to be closed again.
  // A catalog hit opens nothing.
  if (hit.descriptor >= 0) os::osClose(hit.descriptor);
  return 1;
}

int FileManagerClass::fmgGetFileSize(const char* name) {
  os::CriticalLock lock(m_Lock);
  Hit hit;
  if (!Locate(name, 1, &hit)) return 0;
  // Also clears the catalog's found entry, so a later open has to search again.
  if (hit.catalog) return hit.catalog->GetFoundSize();
  int64_t size = os::osFileSize(hit.descriptor);
  os::osClose(hit.descriptor);
  if (size < 0) return 0;
  // Sizes beyond int are capped: a file of 3000000000 bytes is reported as 2147483647. A result of
  // 0 can mean empty or not found, so callers that must tell them apart ask fmgFileExists first.
  return size > INT_MAX ? INT_MAX : static_cast<int>(size);
}

// ---- directories --------------------------------------------------------------------

void FileManagerClass::fmgSetBaseDirectory(const char* directory) {
  os::CriticalLock lock(m_Lock);
  strCopy(m_BaseDirectory, strIsEmpty(directory) ? ".\\" : directory, sizeof m_BaseDirectory);
}

void FileManagerClass::fmgGetBaseDirectory(char* buffer, int size) {
  os::CriticalLock lock(m_Lock);
  strCopy(buffer, m_BaseDirectory, size);
}

int FileManagerClass::fmgPushDirectory() {
  os::CriticalLock lock(m_Lock);
  std::string current = os::osGetCurrentDirectory();
  // The stack owns this copy; fmgPopDirectory or Shutdown frees it.
  char* copy = strDuplicate(current.c_str());
  if (!copy) {
    shellPrintf("Error PushDirectory - unable to allocate memory for %s", current.c_str());
    return 0;
  }
  if (!m_DirectoryStack.Push(copy)) {
    shellPrintf("Error PushDirectory - unable to push directory %s", current.c_str());
    strFree(&copy);
    return 0;
  }
  return 1;
}

void FileManagerClass::fmgPopDirectory() {
  os::CriticalLock lock(m_Lock);
  char* text = static_cast<char*>(m_DirectoryStack.Pop());
  // A pop without a matching push leaves the working directory alone.
  if (!text) return;
  os::osChangeDirectory(text);
  strFree(&text);
}

int FileManagerClass::fmgChangeDirectory(const char* directory) {
  os::CriticalLock lock(m_Lock);
  if (strIsEmpty(directory)) return 0;
  return os::osChangeDirectory(directory) ? 1 : 0;
}

int FileManagerClass::fmgDirectoryExists(const char* directory) {
  os::CriticalLock lock(m_Lock);
  // Without a pushed directory the change could not be undone.
  if (!fmgPushDirectory()) return 0;
  // The test is to enter the folder, so one that exists but cannot be entered counts as missing.
  // The working directory changes for a moment, and the pop below brings it back.
  int result = fmgChangeDirectory(directory);
  fmgPopDirectory();
  return result;
}

// ---- cache --------------------------------------------------------------------------

void FileManagerClass::fmgSetCacheDirectory(const char* directory) {
  os::CriticalLock lock(m_Lock);
  if (strIsEmpty(directory)) {
    strCopy(m_CacheDirectory, ".\\", sizeof m_CacheDirectory);
    return;
  }
  strCopy(m_CacheDirectory, directory, sizeof m_CacheDirectory);
  // Created right away, because fmgWriteCacheFile creates files in this folder but not the folder
  // itself.
  if (!os::osDirectoryExists(m_CacheDirectory)) os::osCreateDirectory(m_CacheDirectory);
}

void FileManagerClass::fmgGetCacheDirectory(char* buffer, int size) {
  os::CriticalLock lock(m_Lock);
  strCopy(buffer, m_CacheDirectory, size);
}

void FileManagerClass::fmgEnableCache(int flag) {
  os::CriticalLock lock(m_Lock);
  m_CacheEnabled = flag;
}

int FileManagerClass::fmgWriteCacheFile(const char* name, const void* data, int bytes) {
  os::CriticalLock lock(m_Lock);
  const char* shown = name ? name : "";
  int descriptor = -1;
  char path[KESH_MAX_PATH];
  if (m_CacheEnabled && data && bytes > 0 && !strIsEmpty(name)) {
    char filePart[KESH_MAX_PATH];
    pathGetFileName(name, filePart, sizeof filePart);
    // Names that differ only in their folder share one cache file, and the later write replaces
    // the earlier one.
    pathCombine(m_CacheDirectory, filePart, path, sizeof path);
    descriptor = os::osCreateWrite(path);
  }
  // A disabled cache, unusable arguments and a failed creation all arrive here with a negative
  // descriptor. Past this point path is filled in, which the delete below needs.
  if (descriptor < 0) {
    shellPrintf("Unable to create cache file %s!", shown);
    return 0;
  }
  int written = os::osWrite(descriptor, data, uint32_t(bytes));
  // The result of the close counts too, since a write error may only show up then.
  int closed = os::osClose(descriptor) == 0;
  if (written != bytes || !closed) {
    // Half a file would pass for the whole one at the next look-up.
    os::osDeleteFile(path);
    shellPrintf("Unable to write cache file %s!", shown);
    return 0;
  }
  return 1;
}

// Deletes every plain file of the cache folder, which must be a folder of its
// own: never the working directory (the program's own folder), which an empty
// cache directory (".\\"), a link to it or a folder that cannot be entered
// would leave current.
void FileManagerClass::fmgClearCache() {
  os::CriticalLock lock(m_Lock);
  if (strIsEmpty(m_CacheDirectory)) {
    shellPrintf("fmgClearCache: no cache directory set, nothing cleared.");
    return;
  }
  if (os::osSameDirectory(m_CacheDirectory, ".")) {
    shellPrintf("fmgClearCache: cache directory %s is the working directory, nothing cleared!", m_CacheDirectory);
    return;
  }
  // Without a saved directory there would be no way back, so nothing is cleared.
  if (!fmgPushDirectory()) return;
  if (!fmgChangeDirectory(m_CacheDirectory)) {
    shellPrintf("fmgClearCache: unable to enter cache directory %s, nothing cleared!", m_CacheDirectory);
  } else {
    // Entry names are relative to the listed folder, so they can be deleted by name only while
    // that folder is current.
    for (const os::DirEntry& entry : os::osListDirectory(".", "*.*"))
      if (!entry.isDirectory) os::osDeleteFile(entry.name.c_str());
  }
  // Runs whether or not the folder could be entered, so that each push has its pop.
  fmgPopDirectory();
}

// ---- checksums ----------------------------------------------------------------------

int FileManagerClass::ComputeCheckSum(const char* name, uint32_t* crc) {
  // Returns 1 with *crc set, or 0 on failure. The existence test comes first because a missing
  // file and an empty one both have size 0.
  if (!fmgFileExists(name, 0)) return 0;
  int size = fmgGetFileSize(name);
  // An empty file gets 0 without being opened, the value crc32Compute gives for no bytes;
  // fmgReadFile and the allocation are never asked for 0 bytes.
  if (size == 0) {
    *crc = 0;
    return 1;
  }
  int id = fmgOpenFile(name, 0);
  if (id == -1) {
    shellPrintf("fmgGetCheckSum: unable to open %s!", name);
    return 0;
  }
  auto* block = static_cast<unsigned char*>(shellAlloc(size_t(size)));
  if (!block) {
    fmgCloseFile(id);
    shellPrintf("fmgGetCheckSum: unable to allocate memory for %s!", name);
    return 0;
  }
  int got = fmgReadFile(id, block, size);
  fmgCloseFile(id);
  // The checksum of part of a file would pass for the checksum of another file.
  int whole = got == size;
  if (whole)
    *crc = crc32Compute(block, size_t(size));
  else
    shellPrintf("fmgGetCheckSum: unable to read %s!", name);
  shellFree(block);
  return whole;
}

uint32_t FileManagerClass::fmgGetCheckSum(const char* name) {
  os::CriticalLock lock(m_Lock);
  uint32_t crc = 0;
  // Failure is 0xFFFFFFFF rather than 0, because 0 is the checksum of an empty file.
  return ComputeCheckSum(name, &crc) ? crc : 0xFFFFFFFFu;
}

int FileManagerClass::fmgVerifyFile(const char* name, int size, uint32_t checksum) {
  os::CriticalLock lock(m_Lock);
  uint32_t crc = 0;
  // The size is compared first, so a file of the wrong length is rejected without reading its
  // contents.
  if (!fmgFileExists(name, 0) || fmgGetFileSize(name) != size) return 0;
  // Uses ComputeCheckSum directly because its result keeps failure apart from the value; through
  // fmgGetCheckSum, a failed read would match an expected checksum of 0xFFFFFFFF.
  return ComputeCheckSum(name, &crc) && crc == checksum;
}
