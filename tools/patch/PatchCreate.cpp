/*
 * Compares two catalogs and records what turns the old one into the new one. patchCreate has
 * CreateRun check the catalogs and write a head, the new directory and one record per file, which
 * holds the data of a changed file and just the name of an unchanged one. diffUpdate makes the
 * same comparison but writes only the list of changed names. Both rely on Comparison, whose Start
 * must succeed before its catalogs are used, and both commit their output only after the whole
 * walk has succeeded.
 */
#include "PatchCreate.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

#include "ByteOrder.h"
#include "CatalogFile.h"
#include "PatchApply.h"
#include "PatchFiles.h"
#include "PatchFormat.h"
#include "os/Os.h"

namespace mender {

// Lines may end in CR, LF or CR LF, and the first empty line ends the list. From
// "a.x\r\nb.x\r\n\r\nc.x" the result is A.X and B.X: the third line starts at offset 10 with its
// own line end, so c.x is not reached.
std::unordered_set<std::string> parseDiffList(const std::string& text) {
  std::unordered_set<std::string> names;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find_first_of("\r\n", at);
    if (end == std::string::npos) end = text.size();
    if (end == at) break;
    names.insert(upperCase(text.substr(at, end - at)));
    // A last line without a line end stops here, before text[end] would be looked at.
    if (end == text.size()) break;
    at = end + 1;
    if (text[end] == '\r' && at < text.size() && text[at] == '\n') ++at;
  }
  return names;
}

namespace {

// The text is resized before the read, so after a failed read its contents are not to be used.
bool readWholeFile(const std::string& path, std::string* text) {
  FileReader reader;
  if (!reader.Open(path)) return false;
  text->resize(size_t(reader.Size()));
  return reader.Read(text->data(), reader.Size());
}

// The two catalogs and the list, and the one rule that says whether a file of
// the new catalog changed.
class Comparison {
 public:
  explicit Comparison(PatchLog& log) : m_Log(log), m_Chunk(kChunkBytes), m_Other(kChunkBytes) {}

  // The list is read into memory first, because the callers later write a new list under the same
  // name. Names in it count as changed again, so they pass into the new list as long as the new
  // catalog still has them. A list that does not exist yet is no error and leaves m_List empty.
  bool Start(const char* oldCatalog, const char* newCatalog, const char* diffFile) {
    m_OldName = oldCatalog ? oldCatalog : "";
    m_NewName = newCatalog ? newCatalog : "";
    std::string diff = diffFile ? diffFile : "";
    if (!diff.empty() && os::osFileExists(diff.c_str())) {
      std::string text;
      if (!readWholeFile(diff, &text)) {
        m_Log.Printf("Error! unable to Read the difference list %s!\n", diff.c_str());
        return false;
      }
      m_List = parseDiffList(text);
    }
    if (m_OldName.empty() || !os::osFileExists(m_OldName.c_str())) {
      m_Log.Printf("Error! the old catalog %s does not exist!\n", m_OldName.c_str());
      return false;
    }
    m_Old = std::make_unique<CatalogFileClass>(m_OldName.c_str());
    if (!m_Old->IsOpen()) {
      m_Log.Printf("Error! unable to open the catalog %s!\n", m_OldName.c_str());
      return false;
    }
    m_New = std::make_unique<CatalogFileClass>(m_NewName.c_str());
    if (m_NewName.empty() || !m_New->IsOpen()) {
      m_Log.Printf("Error! unable to open the catalog %s!\n", m_NewName.c_str());
      return false;
    }
    return true;
  }

  // Valid only after Start returned true, as it dereferences a pointer that Start fills.
  CatalogFileClass& New() { return *m_New; }
  const char* NewName() const { return m_NewName.c_str(); }
  std::vector<char>& Chunk() { return m_Chunk; }

  // Changed: named in the list, missing from the old catalog, of another size
  // there, or with other bytes. False when a file could not be read.
  bool Changed(int index, bool* changed) {
    const CatalogFileHeader* entry = m_New->GetEntry(index);
    *changed = true;
    // The lookup is exact and parseDiffList stores upper case, so a match relies on the catalog's
    // names being in upper case. A hit saves opening either file.
    if (m_List.count(entry->name)) return true;
    if (!m_Old->FindFile(entry->name, extensionOf(entry->name).c_str())) return true;
    FileHandle* old = m_Old->OpenFound(1);
    if (!old) {
      m_Log.Printf("Error! unable to Open %s in %s!\n", entry->name, m_OldName.c_str());
      return false;
    }
    bool ok = true;
    // Files of different size skip the comparison and stay marked as changed.
    if (old->size == entry->size) {
      FileHandle* now = OpenNew(index);
      ok = now != nullptr;
      *changed = false;
      // Stops at the first differing block. Two empty files never enter the loop and so count as
      // unchanged. After a read error changed is false as well, which is why callers must test the
      // return value first.
      for (int32_t done = 0; ok && !*changed && done < entry->size;) {
        int n = entry->size - done < kChunkBytes ? entry->size - done : kChunkBytes;
        if (m_New->Read(now, m_Chunk.data(), n) != n) {
          m_Log.Printf("Error! unable to Read %s from %s!\n", entry->name, m_NewName.c_str());
          ok = false;
        } else if (m_Old->Read(old, m_Other.data(), n) != n) {
          m_Log.Printf("Error! unable to Read %s from %s!\n", entry->name, m_OldName.c_str());
          ok = false;
        }
        *changed = ok && std::memcmp(m_Chunk.data(), m_Other.data(), size_t(n)) != 0;
        done += n;
      }
      m_New->CloseFile(now);
    }
    m_Old->CloseFile(old);
    return ok;
  }

  // Logs its own failure, so callers only pass the null on as an error. The entry has to be
  // selected before OpenFound, which opens the current selection.
  FileHandle* OpenNew(int index) {
    m_New->SelectEntry(index);
    FileHandle* handle = m_New->OpenFound(1);
    if (!handle) m_Log.Printf("Error! unable to Open %s in %s!\n", m_New->GetEntry(index)->name, m_NewName.c_str());
    return handle;
  }

 private:
  PatchLog& m_Log;
  std::string m_OldName;
  std::string m_NewName;
  std::unordered_set<std::string> m_List;
  std::unique_ptr<CatalogFileClass> m_Old;
  std::unique_ptr<CatalogFileClass> m_New;
  std::vector<char> m_Chunk;
  std::vector<char> m_Other;
};

// Ends each name with CR LF, which parseDiffList takes as a single line end when the list is read
// back.
bool writeListName(FileWriter& list, const char* name) {
  return list.Write(name, int64_t(std::strlen(name))) && list.Write("\r\n", 2);
}

class CreateRun {
 public:
  CreateRun(const char* patchFile, const char* diffFile)
      : m_Comparison(m_Log), m_PatchName(patchFile ? patchFile : ""), m_DiffName(diffFile ? diffFile : "") {}

  int Run(const char* oldCatalog, const char* newCatalog) {
    if (m_PatchName.empty()) {
      m_Log.Printf("Error! no patch file is named!\n");
      return 0;
    }
    // Both catalogs are checked before any output file is created, so a bad argument leaves an
    // existing patch and list as they were.
    if (!m_Comparison.Start(oldCatalog, newCatalog, m_DiffName.c_str()) || !CheckCatalogs(oldCatalog)) return 0;
    if (!m_Patch.Create(absolutePath(m_PatchName))) {
      m_Log.Printf("Error! unable to create %s: %s!\n", m_PatchName.c_str(), std::strerror(errno));
      return 0;
    }
    // The log file takes the patch's name with the extension out, and is opened only once the
    // patch could be created; messages from the checks above come too early to be in it.
    m_Log.Open(replaceExtension(m_PatchName, "out"), false);
    bool ok = true;
    if (!m_DiffName.empty() && !m_List.Create(absolutePath(m_DiffName))) {
      m_Log.Printf("Error! unable to write the difference list %s: %s!\n", m_DiffName.c_str(), std::strerror(errno));
      ok = false;
    }
    WriteLogHead(oldCatalog, newCatalog);
    // The chain stops at the first failure, so Commit is reached only with a full set of records.
    // The log head is written even when the list could not be created.
    ok = ok && WriteHead() && Walk() && Commit();
    m_Log.Printf(ok ? "Patch file successfully created!\n" : "Error encountered!\n");
    return ok ? 1 : 0;
  }

 private:
  // The patch carries the header, the directory and the files' data; bytes
  // after the data, or a title the apply would not take, could not arrive.
  bool CheckCatalogs(const char* oldCatalog) {
    CatalogFileClass& catalog = m_Comparison.New();
    int64_t fileSize = os::osFileSize(catalog.GetDescriptor());
    // The first entry's offset marks the end of the directory. With a file of 1000 bytes, a first
    // offset of 300 and 650 bytes of data, the end is 950 and the 50 bytes left over are refused.
    // An empty catalog has no first entry, so all of it after the header counts as directory.
    int64_t first = catalog.GetFileCount() ? catalog.GetEntry(0)->offset : fileSize;
    int64_t end = catalog.GetFileCount() ? first + catalog.GetHeader().dataSize : fileSize;
    if (end != fileSize) {
      m_Log.Printf("Error! %s holds %lld bytes after its file data, which a patch cannot carry!\n",
                   m_Comparison.NewName(), static_cast<long long>(fileSize - end));
      return false;
    }
    m_FileSize = fileSize;
    m_DirectoryLength = first - kCatalogHeaderBytes;
    // The title is the old catalog's, because that is the file the apply looks for beside the
    // patch and replaces.
    m_Title = fileTitleOf(oldCatalog);
    if (!patchIsPlainTitle(m_Title.c_str())) {
      m_Log.Printf("Error! a patch cannot name the catalog %s!\n", oldCatalog);
      return false;
    }
    return true;
  }

  void WriteLogHead(const char* oldCatalog, const char* newCatalog) {
    std::time_t now = std::time(nullptr);
    const std::tm* local = std::localtime(&now);
    // asctime ends its text with a line break, so the format has none and the fallback supplies
    // one.
    m_Log.Printf("Current time and date = %s", local ? std::asctime(local) : "\n");
    m_Log.Printf("Source filename       = %s\n", oldCatalog);
    m_Log.Printf("Destination filename  = %s\n", newCatalog);
    m_Log.Printf("Patch filename        = %s\n", m_PatchName.c_str());
    m_Log.Printf("Number of files       = %d\n", m_Comparison.New().GetFileCount());
    m_Log.Printf("Total size            = %d\n", m_Comparison.New().GetHeader().dataSize);
    m_Log.Printf("List of changed files:\n");
  }

  bool WriteHead() {
    CatalogFileClass& catalog = m_Comparison.New();
    const CatalogHeader& header = catalog.GetHeader();
    // The apply turns the start of this head into the new catalog's header, so the counts must lie
    // where a catalog header has them. Bytes not set below stay zero.
    uint8_t head[kPatchHeadBytes] = {};
    std::memcpy(head, "PAT", 3);
    putLE32(head + 16, uint32_t(header.fileCount));
    putLE32(head + 20, uint32_t(header.extensionCount));
    putLE32(head + 24, uint32_t(header.dataSize));
    // The title is copied without an ending zero; the zeroed head provides it, since CheckCatalogs
    // only lets through titles shorter than the field.
    std::memcpy(head + kTitleOffset, m_Title.data(), m_Title.size());
    putLE32(head + kExpectedSizeOffset, uint32_t(m_FileSize));
    putLE32(head + kDirectoryLengthOffset, uint32_t(m_DirectoryLength));
    FileWriter& out = m_Patch.Writer();
    bool ok = out.Write(head, kPatchHeadBytes);
    std::vector<char>& chunk = m_Comparison.Chunk();
    for (int64_t done = 0; ok && done < m_DirectoryLength;) {
      int n = int(m_DirectoryLength - done < kChunkBytes ? m_DirectoryLength - done : kChunkBytes);
      // The directory is copied raw, which keeps its offsets and order exactly as the new catalog
      // has them.
      if (catalog.ReadRaw(kCatalogHeaderBytes + done, chunk.data(), n) != n) {
        m_Log.Printf("Error! unable to Read the directory of %s!\n", m_Comparison.NewName());
        return false;
      }
      ok = out.Write(chunk.data(), n);
      done += n;
    }
    if (!ok) m_Log.Printf("Error! unable to Write the head of %s!\n", m_PatchName.c_str());
    return ok;
  }

  // Writes a record for each entry in directory order, with no index in it: the apply pairs record
  // i with entry i, so no entry may be skipped or moved.
  bool Walk() {
    CatalogFileClass& catalog = m_Comparison.New();
    int numbered = 0;
    for (int i = 0; i < catalog.GetFileCount(); ++i) {
      const CatalogFileHeader* entry = catalog.GetEntry(i);
      bool changed = false;
      if (!m_Comparison.Changed(i, &changed)) return false;
      bool ok;
      if (changed) {
        m_Log.Printf("%6d: %s\n", ++numbered, entry->name);
        ok = WriteNewData(i);
        // The list is open only when a list was named; without one the patch is written just the
        // same.
        if (ok && m_List.Writer().IsOpen() && !writeListName(m_List.Writer(), entry->name)) {
          m_Log.Printf("Error! unable to Write %s to %s!\n", entry->name, m_DiffName.c_str());
          return false;
        }
      } else {
        char field[kNameField] = {};
        // The zeroed field ends the name, and the apply refuses a name field without a zero. Such
        // a record takes 4 + 260 = 264 bytes whatever the size of the file.
        std::memcpy(field, entry->name, std::strlen(entry->name));
        ok = m_Patch.Writer().WriteInt32(static_cast<int32_t>(PatchCode::Unchanged)) &&
             m_Patch.Writer().Write(field, kNameField);
        if (!ok) m_Log.Printf("Error! unable to Write %s to %s!\n", entry->name, m_PatchName.c_str());
      }
      if (!ok) return false;
    }
    return true;
  }

  // Writes code, size and data, so a file of 10 bytes takes 4 + 4 + 10 = 18 bytes. It reuses the
  // comparison's buffer, which is free again once Changed has returned.
  bool WriteNewData(int index) {
    CatalogFileClass& catalog = m_Comparison.New();
    const CatalogFileHeader* entry = catalog.GetEntry(index);
    FileWriter& out = m_Patch.Writer();
    FileHandle* handle = m_Comparison.OpenNew(index);
    if (!handle) return false;
    bool ok = out.WriteInt32(static_cast<int32_t>(PatchCode::NewData)) && out.WriteInt32(entry->size);
    // Kept apart from ok so that the message below can tell a failed read from a failed write; a
    // failed read clears ok too.
    bool read = true;
    std::vector<char>& chunk = m_Comparison.Chunk();
    for (int32_t done = 0; ok && read && done < entry->size;) {
      int n = entry->size - done < kChunkBytes ? entry->size - done : kChunkBytes;
      read = catalog.Read(handle, chunk.data(), n) == n;
      ok = read && out.Write(chunk.data(), n);
      done += n;
    }
    catalog.CloseFile(handle);
    if (!read)
      m_Log.Printf("Error! unable to Read %s from %s!\n", entry->name, m_Comparison.NewName());
    else if (!ok)
      m_Log.Printf("Error! unable to Write %s to %s!\n", entry->name, m_PatchName.c_str());
    return ok;
  }

  // The list first: should the patch then fail to land, a list that names
  // more than changed only carries those files once more.
  bool Commit() {
    if (!m_DiffName.empty() && !m_List.Commit()) {
      m_Log.Printf("Error! unable to write the difference list %s: %s!\n", m_DiffName.c_str(),
                   os::osLastErrorText().c_str());
      return false;
    }
    if (!m_Patch.Commit()) {
      m_Log.Printf("Error! unable to write %s: %s!\n", m_PatchName.c_str(), os::osLastErrorText().c_str());
      return false;
    }
    return true;
  }

  // Declared before m_Comparison, which keeps a reference to it, so that the log is constructed
  // first and destroyed after it.
  PatchLog m_Log;
  Comparison m_Comparison;
  std::string m_PatchName;
  std::string m_DiffName;
  std::string m_Title;
  int64_t m_FileSize = 0;
  int64_t m_DirectoryLength = 0;
  FreshFile m_Patch;
  FreshFile m_List;
};

}  // namespace

// Null names become empty ones, so the steps below can log them and test them as text.
int patchCreate(const char* oldCatalog, const char* newCatalog, const char* patchFile, const char* diffFile) {
  CreateRun run(patchFile, diffFile);
  return run.Run(oldCatalog ? oldCatalog : "", newCatalog ? newCatalog : "");
}

int diffUpdate(const char* oldCatalog, const char* newCatalog, const char* diffFile) {
  PatchLog log;
  std::string diff = diffFile ? diffFile : "";
  if (diff.empty()) {
    log.Printf("Error! no difference list is named!\n");
    return 0;
  }
  Comparison comparison(log);
  if (!comparison.Start(oldCatalog, newCatalog, diff.c_str())) return 0;
  // Created only after Start has read the earlier list of the same name. The returns in the loop
  // below leave it uncommitted.
  FreshFile list;
  if (!list.Create(absolutePath(diff))) {
    log.Printf("Error! unable to write the difference list %s: %s!\n", diff.c_str(), std::strerror(errno));
    return 0;
  }
  CatalogFileClass& catalog = comparison.New();
  for (int i = 0; i < catalog.GetFileCount(); ++i) {
    bool changed = false;
    if (!comparison.Changed(i, &changed)) return 0;
    if (changed && !writeListName(list.Writer(), catalog.GetEntry(i)->name)) {
      log.Printf("Error! unable to Write %s to %s!\n", catalog.GetEntry(i)->name, diff.c_str());
      return 0;
    }
  }
  // Also reached when nothing changed, and then an empty list is committed.
  if (!list.Commit()) {
    log.Printf("Error! unable to write the difference list %s: %s!\n", diff.c_str(), os::osLastErrorText().c_str());
    return 0;
  }
  return 1;
}

}  // namespace mender
