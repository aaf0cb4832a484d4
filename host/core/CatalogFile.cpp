/*
 * Opens a catalog, a single file holding a directory and the data of many files, and reads its
 * entries through one shared descriptor. Open parses the header, entries and extensions, checks
 * the layout, derives each entry's size and builds a name tree. A lookup by FindFile or
 * SelectEntry leaves its result in m_Found, which OpenFound turns into a handle that Read and Seek
 * keep inside its entry. Handles have their own positions, while m_FilePosition follows the
 * descriptor's offset to save seeks. Close refuses while handles are open.
 */
#include "CatalogFile.h"

#include <climits>
#include <cstring>
#include <new>
#include <type_traits>

#include "Os.h"
#include "Shell.h"
#include "Text.h"

namespace {

// Reads the lowest byte first whatever the machine's own order: 10 01 00 00 (hex) is 0x110, or
// 272. Each byte is widened to unsigned before the shift, so a top byte of 0x80 or more does not
// overflow a signed int.
int32_t DecodeInt32(const unsigned char* b) {
  return static_cast<int32_t>(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
}

}  // namespace

// The catalog is read field by field from a buffer: a directory of ten
// thousand entries would otherwise cost three system calls per entry.
class CatalogFileClass::DirectoryReader {
 public:
  // Borrows the descriptor; Open closes it or keeps it.
  DirectoryReader(int descriptor, int64_t fileSize) : m_Descriptor(descriptor), m_FileSize(fileSize) {}

  // Bytes actually copied; fewer than asked only at the end of the file.
  int Bytes(void* out, int count) {
    char* to = static_cast<char*>(out);
    int done = 0;
    while (done < count) {
      // Both indexes start at 0, so the first call fills the buffer. A request larger than what is
      // buffered is served in several rounds.
      if (m_At == m_Have && !Fill()) break;
      int n = count - done < m_Have - m_At ? count - done : m_Have - m_At;
      std::memcpy(to + done, m_Buffer + m_At, static_cast<size_t>(n));
      m_At += n;
      done += n;
    }
    // Counts bytes handed out, not bytes read ahead, so Consumed is the parse position although
    // the descriptor is already further on.
    m_Consumed += done;
    return done;
  }
  // Leaves *out alone when fewer than four bytes remain.
  int Int32(int32_t* out) {
    unsigned char b[4];
    if (Bytes(b, 4) != 4) return 0;
    *out = DecodeInt32(b);
    return 1;
  }
  int64_t Consumed() const { return m_Consumed; }
  int64_t Left() const { return m_FileSize - m_Consumed; }

 private:
  int Fill() {
    int n = os::osRead(m_Descriptor, m_Buffer, sizeof m_Buffer);
    m_At = 0;
    // A read error is treated like the end of the file: the caller just gets fewer bytes.
    m_Have = n > 0 ? n : 0;
    return m_Have > 0;
  }

  int m_Descriptor;
  int64_t m_FileSize;
  int m_At = 0;
  int m_Have = 0;
  int64_t m_Consumed = 0;
  char m_Buffer[64 * 1024];
};

CatalogFileClass::CatalogFileClass(const char* path) {
  // A virtual method or a member placed before m_Path would make that search read other bytes as
  // the path.
  static_assert(std::is_standard_layout_v<CatalogFileClass> && offsetof(CatalogFileClass, m_Path) == 0,
                "ListClass::FindText reads the path at the record's start");
  // The result is dropped here, so the user of a new object has to ask IsOpen.
  Open(path);
}

CatalogFileClass::~CatalogFileClass() { Release(); }

void CatalogFileClass::Release() {
  // The tree goes first because its nodes point at records in the block freed below.
  m_Tree.RemoveAll(0);
  shellFree(m_Entries);
  m_Entries = nullptr;
  shellFree(m_Records);
  m_Records = nullptr;
  m_EntryCount = 0;
  shellFree(m_Extensions);
  m_Extensions = nullptr;
  m_ExtensionCount = 0;
  m_Found = nullptr;
  if (m_Descriptor >= 0) os::osClose(m_Descriptor);
  m_Descriptor = -1;
  m_FilePosition = -1;
  m_DescriptorShared = 0;
}

int CatalogFileClass::Close() {
  // Only Close has this guard. Release, and so the destructor, closes the descriptor even with
  // handles open.
  if (m_OpenFileCount > 0) {
    shellPrintf("Catalog file %s is still in use! (OpenFileCount = %d)", m_Path, m_OpenFileCount);
    return 0;
  }
  Release();
  return 1;
}

int CatalogFileClass::Open(const char* path) {
  // The entries are tested too: an Open that failed after reading them leaves them in place
  // without a descriptor in m_Descriptor.
  if ((IsOpen() || m_Entries) && !Close()) return 0;
  if (strIsEmpty(path)) {
    shellPrintf("Unable to open catalog file %s!", "");
    return 0;
  }
  int descriptor = os::osOpenRead(path);
  if (descriptor < 0) {
    shellPrintf("Unable to open catalog file %s!", path);
    return 0;
  }
  int64_t fileSize = os::osFileSize(descriptor);
  // The reader carries its 64 KB buffer inside itself, so it is put on the heap rather than the
  // stack.
  DirectoryReader* reader = new (std::nothrow) DirectoryReader(descriptor, fileSize);
  if (!reader) {
    shellPrintf("Unable to allocate memory for catalog file %s!", path);
    os::osClose(descriptor);
    return 0;
  }

  unsigned char raw[kHeaderBytes];
  int ok = reader->Bytes(raw, kHeaderBytes) == kHeaderBytes;
  if (!ok) shellPrintf("Error reading CatalogHeader for %s!", path);
  if (ok) {
    // The signature takes bytes 0 to 3, three reserved numbers start at 4, 8 and 12, and the
    // counts and the data size at 16, 20 and 24.
    std::memcpy(m_Header.signature, raw, 4);
    for (int i = 0; i < 3; ++i) m_Header.reserved[i] = DecodeInt32(raw + 4 + 4 * i);
    m_Header.fileCount = DecodeInt32(raw + 16);
    m_Header.extensionCount = DecodeInt32(raw + 20);
    m_Header.dataSize = DecodeInt32(raw + 24);
    // The fifth byte ends the text. The fourth signature byte must be zero, since "CATX" would not
    // compare equal; letter case does not matter.
    char signature[5] = {};
    std::memcpy(signature, m_Header.signature, 4);
    ok = strCompareNoCase(signature, "CAT") == 0;
    if (!ok) shellPrintf("%s is not a catalog file!", path);
  }
  // The order is that of the file: entries, then extensions. Only after both is Consumed the end
  // of the directory, which CheckLayout needs.
  ok = ok && ReadEntries(*reader, path) && ReadExtensions(*reader, path) &&
       CheckLayout(reader->Consumed(), fileSize, path);
  delete reader;
  if (!ok) {
    // Whatever was read stays for the destructor; the catalog is closed.
    os::osClose(descriptor);
    return 0;
  }
  // From here the object owns the descriptor, so a failed tree is cleaned up by Release and not by
  // a separate close.
  strCopy(m_Path, path, sizeof m_Path);
  m_Descriptor = descriptor;
  // The reader has read ahead, so the offset is marked unknown and the first access seeks.
  m_FilePosition = -1;
  if (!BuildTree()) {
    shellPrintf("Unable to allocate memory for the name tree of catalog %s!", path);
    Release();
    return 0;
  }
  return 1;
}

// Every count is held against the bytes the file has left, so a damaged count
// is refused before anything is allocated for it.
int CatalogFileClass::ReadEntries(DirectoryReader& reader, const char* path) {
  // Dividing the bytes left avoids a product that might overflow: with 80 bytes left, a count of
  // 11 is refused.
  int32_t count = m_Header.fileCount;
  // The smallest entry is its two numbers.
  if (count < 0 || int64_t(count) > reader.Left() / 8) {
    shellPrintf("Error while reading catalog %s: invalid file count %d!", path, count);
    return 0;
  }
  if (count == 0) return 1;
  // Records are laid down at offsets in a block that grows as names arrive;
  // the pointers are made once the block has stopped moving.
  size_t capacity = size_t(count) * 32;
  size_t used = 0;
  char* block = static_cast<char*>(shellAlloc(capacity));
  // Offset of each record in the block, usable even after the block has been moved.
  auto* at = static_cast<size_t*>(shellAlloc(sizeof(size_t) * size_t(count)));
  m_Entries = static_cast<CatalogFileHeader**>(shellAlloc(sizeof(CatalogFileHeader*) * size_t(count)));
  // A missing block skips the loop and falls through to the shared clean-up at the end.
  int ok = block && at && m_Entries;
  if (!ok) shellPrintf("Unable to allocate memory for catalog header!");
  for (int32_t i = 0; ok && i < count; ++i) {
    int32_t offset = 0;
    int32_t length = 0;
    char name[KESH_MAX_PATH];
    if (!reader.Int32(&offset) || !reader.Int32(&length)) {
      shellPrintf("Error while reading catalog %s: unable to read file entry %d!", path, i);
      ok = 0;
    } else if (length < 0 || length >= KESH_MAX_PATH) {
      // Lengths stop at KESH_MAX_PATH - 1, which keeps one byte of name free for the zero added
      // below.
      shellPrintf("Error while reading catalog %s: invalid filename length %d!", path, length);
      ok = 0;
    } else if (reader.Bytes(name, length) != length) {
      shellPrintf("Error while reading catalog %s: unable to read filename %d!", path, i);
      ok = 0;
    }
    if (!ok) break;
    // The text ends at its first zero byte; a missing zero is supplied.
    name[length] = 0;
    size_t textBytes = std::strlen(name) + 1;
    // Rounds up to a multiple of four so that the next record's numbers stay aligned: a sum of 14
    // becomes 16, and 16 stays 16.
    size_t recordBytes = (sizeof(CatalogFileHeader) + textBytes + 3) & ~size_t(3);
    if (used + recordBytes > capacity) {
      // Doubles, or takes the exact need if one long name exceeds even that.
      size_t grown = capacity * 2 > used + recordBytes ? capacity * 2 : used + recordBytes;
      char* bigger = static_cast<char*>(shellAlloc(grown));
      if (!bigger) {
        shellPrintf("Unable to allocate memory for catalog header!");
        ok = 0;
        break;
      }
      std::memcpy(bigger, block, used);
      shellFree(block);
      block = bigger;
      capacity = grown;
    }
    auto* record = reinterpret_cast<CatalogFileHeader*>(block + used);
    record->offset = offset;
    // The directory stores no sizes; CheckLayout fills this in.
    record->size = 0;
    std::memcpy(record->name, name, textBytes);
    // FindFile compares bytes against an upper-cased key, so names must be stored in upper case.
    strUpper(record->name);
    at[i] = used;
    used += recordBytes;
  }
  if (ok) {
    for (int32_t i = 0; i < count; ++i) m_Entries[i] = reinterpret_cast<CatalogFileHeader*>(block + at[i]);
    // One block owns all records and m_Entries only points into it, so Release frees two
    // allocations, not one per entry.
    m_Records = block;
    m_EntryCount = count;
  } else {
    shellFree(block);
    shellFree(m_Entries);
    m_Entries = nullptr;
  }
  shellFree(at);
  return ok;
}

int CatalogFileClass::ReadExtensions(DirectoryReader& reader, const char* path) {
  int32_t count = m_Header.extensionCount;
  // The smallest extension is its four-byte length.
  if (count < 0 || int64_t(count) > reader.Left() / 4) {
    shellPrintf("Error while reading catalog %s: invalid extension count %d!", path, count);
    return 0;
  }
  if (count > 0) {
    m_Extensions = static_cast<char(*)[kMaxExtension]>(shellAlloc(kMaxExtension * size_t(count)));
    if (!m_Extensions) {
      shellPrintf("Unable to allocate memory for catalog extension!");
      return 0;
    }
  }
  for (int32_t i = 0; i < count; ++i) {
    int32_t length = 0;
    char text[KESH_MAX_PATH];
    if (!reader.Int32(&length)) {
      shellPrintf("Error while reading catalog %s: unable to read extension %d!", path, i);
      return 0;
    }
    if (length < 0 || length >= KESH_MAX_PATH) {
      shellPrintf("Error while reading catalog %s: invalid extension length %d!", path, length);
      return 0;
    }
    if (reader.Bytes(text, length) != length) {
      shellPrintf("Error while reading catalog %s: unable to read extension %d!", path, i);
      return 0;
    }
    text[length] = 0;
    // The whole text has been read even if it is too long for its slot, so the reader stands at
    // the next length.
    strCopy(m_Extensions[i], text, kMaxExtension);
    strUpper(m_Extensions[i]);
    // Raised one at a time, so after a failure the count covers only the slots that were filled.
    m_ExtensionCount = i + 1;
  }
  return 1;
}

// Sizes come from the offsets, so a directory that is out of order, starts
// inside itself or runs past the file would give entries that read the
// directory, another entry or nothing at all. Such a catalog is refused.
int CatalogFileClass::CheckLayout(int64_t directoryEnd, int64_t fileSize, const char* path) {
  if (m_EntryCount == 0) return 1;
  int64_t first = m_Entries[0]->offset;
  if (first < directoryEnd) {
    shellPrintf("Error while reading catalog %s: file data at %d overlaps the directory!", path,
                m_Entries[0]->offset);
    return 0;
  }
  if (m_Header.dataSize < 0) {
    shellPrintf("Error while reading catalog %s: invalid data size %d!", path, m_Header.dataSize);
    return 0;
  }
  int64_t end = first + m_Header.dataSize;
  // The 64-bit sum cannot wrap. Keeping the end within INT32_MAX lets handles hold positions, and
  // Read add start and size, in 32 bits.
  if (end > fileSize || end > INT32_MAX) {
    shellPrintf("Error while reading catalog %s: file data runs past the end of the file!", path);
    return 0;
  }
  for (int i = 0; i < m_EntryCount; ++i) {
    // Each entry reaches to the start of the next, the last one to the end of the data. Offsets
    // 100, 150, 150 with a data size of 80 give sizes 50, 0 and 30.
    int64_t next = i + 1 < m_EntryCount ? m_Entries[i + 1]->offset : end;
    if (next < m_Entries[i]->offset) {
      if (i + 1 < m_EntryCount)
        shellPrintf("Error while reading catalog %s: file directory out of order at entry %d!", path, i + 1);
      else
        shellPrintf("Error while reading catalog %s: entry %d lies past the end of the file data!", path, i);
      return 0;
    }
    m_Entries[i]->size = static_cast<int32_t>(next - m_Entries[i]->offset);
  }
  return 1;
}

// Middles first: on a directory sorted by name the tree stays shallow.
int CatalogFileClass::BuildTree() {
  int n = m_EntryCount;
  if (n == 0) return 1;
  unsigned char* inserted = static_cast<unsigned char*>(shellAlloc(size_t(n)));
  if (!inserted) return 0;
  std::memset(inserted, 0, size_t(n));
  int ok = 1;
  // The marks let the passes below visit an index again without inserting it twice. A failed
  // insert clears ok, which stops both loops.
  auto insert = [&](int index) {
    if (inserted[index]) return;
    inserted[index] = 1;
    if (!m_Tree.Insert(m_Entries[index])) ok = 0;
  };
  // With eight entries the steps insert 4, then 2 and 6; the last loop adds 0, 1, 3, 5 and 7.
  for (int step = n / 2; step > 1 && ok; step /= 2)
    for (int index = step; index < n && ok; index += step) insert(index);
  for (int index = 0; index < n && ok; ++index) insert(index);
  shellFree(inserted);
  return ok;
}

const CatalogFileHeader* CatalogFileClass::GetEntry(int index) const {
  return index >= 0 && index < m_EntryCount ? m_Entries[index] : nullptr;
}

const char* CatalogFileClass::GetExtension(int index) const {
  return index >= 0 && index < m_ExtensionCount ? m_Extensions[index] : nullptr;
}

int CatalogFileClass::FindFile(const char* fileName, const char* extension) {
  // Cleared first, so a failed search cannot leave an earlier result for OpenFound.
  m_Found = nullptr;
  if (!IsOpen() || strIsEmpty(fileName) || std::strlen(fileName) >= KESH_MAX_PATH) return 0;
  const char* wanted = extension ? extension : "";
  int known = 0;
  // The extension is checked only against the catalog's list, not against the file name. A null
  // one counts as empty and must be listed as such.
  for (int i = 0; i < m_ExtensionCount && !known; ++i) known = strCompareNoCase(m_Extensions[i], wanted) == 0;
  if (!known) return 0;
  // The tree's names are upper-cased, so once the name is too, equality
  // without regard to case is byte equality: one compare per node, in the
  // tree's own byte order.
  char key[KESH_MAX_PATH];
  strCopy(key, fileName, sizeof key);
  strUpper(key);
  for (TreeNode* node = m_Tree.GetRoot(); node;) {
    auto* entry = static_cast<CatalogFileHeader*>(node->data);
    int order = std::strcmp(entry->name, key);
    if (order == 0) {
      m_Found = entry;
      return 1;
    }
    // A negative order means the node's name sorts before the key, so the search goes on among the
    // greater names.
    node = order < 0 ? node->greater : node->lesser;
  }
  return 0;
}

// Uses up the result, as OpenFound does: to get both the size and a handle, find the entry again
// in between. 0 means either nothing found or an empty entry.
int32_t CatalogFileClass::GetFoundSize() {
  int32_t size = m_Found ? m_Found->size : 0;
  m_Found = nullptr;
  return size;
}

// The descriptor's offset is followed, so that reading entry after entry (or
// block after block) costs no positioning; every handle still reads at its
// own position whatever another one did meanwhile.
int CatalogFileClass::PositionAt(int64_t offset) {
  // Once the descriptor has been shared, its offset may have moved outside this class, so every
  // access seeks.
  if (m_FilePosition == offset && !m_DescriptorShared) return 1;
  m_FilePosition = os::osSeek(m_Descriptor, offset, 0);
  if (m_FilePosition == offset) return 1;
  // After a failed seek the offset is unknown, and the next access must seek again.
  m_FilePosition = -1;
  return 0;
}

int CatalogFileClass::ShareDescriptor() {
  // The caller may move it: its offset is never known again.
  m_DescriptorShared = 1;
  m_FilePosition = -1;
  return m_Descriptor;
}

FileHandle* CatalogFileClass::OpenFound(int32_t id) {
  CatalogFileHeader* entry = m_Found;
  // The result is used up even when no handle can be made.
  m_Found = nullptr;
  if (!entry || !IsOpen()) return nullptr;
  auto* handle = static_cast<FileHandle*>(shellAlloc(sizeof(FileHandle)));
  if (!handle) return nullptr;
  *handle = FileHandle{this, id, entry->offset, entry->offset, entry->size};
  // Paired with CloseFile; while it is above zero, Close refuses.
  ++m_OpenFileCount;
  return handle;
}

// Chooses by index what FindFile chooses by name, ready for OpenFound or GetFoundSize. The name
// points into the record block and is valid until Release.
const char* CatalogFileClass::SelectEntry(int index) {
  m_Found = index >= 0 && index < m_EntryCount ? m_Entries[index] : nullptr;
  return m_Found ? m_Found->name : nullptr;
}

// The position counts from the start of the catalog file and is not held to an entry, so the
// directory can be read too. Answers -1 on failure and 0 at the end of the file.
int CatalogFileClass::ReadRaw(int64_t position, void* buffer, int bytes) {
  if (!IsOpen() || !buffer || bytes < 0 || position < 0) return -1;
  if (bytes == 0) return 0;
  if (!PositionAt(position)) return -1;
  int got = os::osRead(m_Descriptor, buffer, uint32_t(bytes));
  if (got > 0)
    m_FilePosition += got;
  else
    m_FilePosition = -1;
  return got;
}

void CatalogFileClass::CloseFile(FileHandle* handle) {
  if (!handle) return;
  if (m_OpenFileCount > 0) --m_OpenFileCount;
  shellFree(handle);
}

int CatalogFileClass::Read(FileHandle* handle, void* buffer, int bytes) {
  if (!handle || !IsOpen() || !buffer || bytes <= 0) return 0;
  // With start 100, size 50 and position 130, 20 bytes are left, so a request for 64 reads 20.
  int32_t left = handle->start + handle->size - handle->position;
  int want = bytes < left ? bytes : left;
  if (want <= 0) return 0;
  if (!PositionAt(handle->position)) return -1;
  int got = os::osRead(m_Descriptor, buffer, uint32_t(want));
  if (got > 0) {
    // Advances by what arrived, not by what was asked, so a short read can be continued.
    handle->position += got;
    m_FilePosition += got;
  } else {
    m_FilePosition = -1;
  }
  return got;
}

int CatalogFileClass::Seek(FileHandle* handle, int offset, int origin) {
  if (!handle || !IsOpen()) return -1;
  int64_t target;
  switch (origin) {
    case 0: target = int64_t(handle->start) + offset; break;
    case 1: target = int64_t(handle->position) + offset; break;
    default: target = handle->position; break;
  }
  // Outside the entry lie the directory and the other entries.
  int64_t end = int64_t(handle->start) + handle->size;
  // With start 100 and size 50, an offset of 80 from the start gives 180 and is held to 150, the
  // entry's end, where Read answers 0.
  if (target < handle->start) target = handle->start;
  if (target > end) target = end;
  if (!PositionAt(target)) return -1;
  // Changed only after the seek worked, so a failed one leaves the handle where it was.
  handle->position = static_cast<int32_t>(target);
  // The answer counts from the start of the catalog file, not of the entry.
  return static_cast<int>(target);
}
