/*
 * Rebuilds a catalog from a patch file and the catalog it replaces. patchApply opens the log and
 * hands the patch to an ApplyRun, which reads head and directory, finds the catalog and stops
 * early when nothing would change. Otherwise it walks the records in order, copying data from the
 * patch or from the old catalog into a temporary file, then checks that file and renames it over
 * the catalog. The steps share one reading position in the patch and the header and directory in
 * m_Result, so they depend on running in this order.
 */
#include "PatchApply.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "ByteOrder.h"
#include "CatalogFile.h"
#include "PatchFiles.h"
#include "PatchFormat.h"
#include "Text.h"
#include "os/Os.h"

namespace mender {

// Applying uses this test on the title it reads, and creating uses it before writing one, so both
// agree on what a patch may name. The length limit leaves room for the ending zero in a field of
// kNameField bytes.
int patchIsPlainTitle(const char* title) {
  if (!title || !*title || std::strlen(title) >= size_t(kNameField)) return 0;
  if (std::strcmp(title, ".") == 0 || std::strcmp(title, "..") == 0) return 0;
  // A separator or colon would lead the joined path out of the patch's folder. The cast keeps
  // bytes from 0x80 up from being negative where char is signed, which would make them count as
  // control characters.
  for (const char* p = title; *p; ++p)
    if (*p == '/' || *p == '\\' || *p == ':' || static_cast<unsigned char>(*p) < 0x20) return 0;
  return 1;
}

namespace {

// A 260-byte name field as a text; false when it has no zero inside the field.
bool nameFromField(const char* field, std::string* name) {
  // The field comes straight from a file, so the search is bounded by the field, where strlen
  // could run past it. For a field that starts with A, B and a zero the length is 2; bytes after
  // the zero are ignored.
  const void* end = std::memchr(field, 0, size_t(kNameField));
  if (!end) return false;
  name->assign(field, size_t(static_cast<const char*>(end) - field));
  return true;
}

// m_Records and m_Changed grow during a run and are not reset, so an object serves a single Run.
class ApplyRun {
 public:
  explicit ApplyRun(PatchLog& log) : m_Log(log), m_Chunk(kChunkBytes), m_Other(kChunkBytes) {}

  ApplyResult Run(const char* patchFile) {
    m_PatchName = patchFile;
    if (!ReadHead() || !FindCatalog()) return ApplyResult::Failed;
    if (IsUpToDate()) {
      m_Log.Printf("%s is already up to date!\n", m_Display.c_str());
      m_Log.Printf("%s", kLogRule);
      return ApplyResult::UpToDate;
    }
    m_Log.Printf("Patching %s...\n", m_Display.c_str());
    // IsUpToDate may have stopped anywhere in the records, so the position goes back to the first
    // one, directly after head and directory.
    if (!m_Patch.Seek(kPatchHeadBytes + int64_t(m_DirectoryLength)) || !Build() || !CheckResult() || !Replace())
      return ApplyResult::Failed;
    m_Log.Printf("Patch Successful! number of files changed=%d\n", m_Changed);
    m_Log.Printf("%s", kLogRule);
    return ApplyResult::Patched;
  }

 private:
  const char* Patch() const { return m_PatchName.c_str(); }
  const char* Display() const { return m_Display.c_str(); }

  // On success the patch stands at its first record and m_Result holds the header and directory of
  // the catalog to be made.
  bool ReadHead() {
    if (!m_Patch.Open(absolutePath(m_PatchName))) {
      m_Log.Printf("Error! unable to open %s: %s!\n", Patch(), std::strerror(errno));
      return false;
    }
    uint8_t head[kPatchHeadBytes];
    if (!m_Patch.Read(head, kPatchHeadBytes)) {
      m_Log.Printf("Error! %s is too short for a patch file!\n", Patch());
      return false;
    }
    // The extra byte stays zero and ends the text whatever the file holds.
    char magic[kMagicBytes + 1] = {};
    std::memcpy(magic, head, kMagicBytes);
    if (strCompareNoCase(magic, "PAT") != 0) {
      m_Log.Printf("Error! %s is not a patch file!\n", Patch());
      return false;
    }
    if (!nameFromField(reinterpret_cast<const char*>(head + kTitleOffset), &m_Title) ||
        !patchIsPlainTitle(m_Title.c_str())) {
      m_Log.Printf("Error! %s names no plain catalog file of its folder!\n", Patch());
      return false;
    }
    m_FileCount = static_cast<int32_t>(getLE32(head + 16));
    m_DataSize = static_cast<int32_t>(getLE32(head + 24));
    m_ExpectedSize = static_cast<int32_t>(getLE32(head + kExpectedSizeOffset));
    m_DirectoryLength = static_cast<int32_t>(getLE32(head + kDirectoryLengthOffset));
    // Every record takes at least its code, and the directory comes out of the file too.
    int64_t after = m_Patch.Size() - kPatchHeadBytes;
    // These limits are tested before the values size a buffer or a loop. With 1000 bytes after the
    // head and a directory of 600, at most (1000 - 600) / 4 = 100 records are accepted.
    if (m_DirectoryLength < 0 || m_DirectoryLength > after || m_FileCount < 0 ||
        m_FileCount > (after - m_DirectoryLength) / 4 ||
        int64_t(m_ExpectedSize) < kCatalogHeaderBytes + int64_t(m_DirectoryLength) || m_DataSize < 0) {
      m_Log.Printf("Error! the head of %s does not describe the patch file!\n", Patch());
      return false;
    }
    m_Result.resize(size_t(kCatalogHeaderBytes + m_DirectoryLength));
    // The patch head begins with the fields of a catalog header in the same places, so that part
    // is taken over and only the magic is replaced. The four bytes copied include the zero that
    // ends CAT.
    std::memcpy(m_Result.data(), head, size_t(kCatalogHeaderBytes));
    std::memcpy(m_Result.data(), "CAT", 4);
    if (!m_Patch.Read(m_Result.data() + kCatalogHeaderBytes, m_DirectoryLength)) {
      m_Log.Printf("Error! unable to Read the directory from %s!\n", Patch());
      return false;
    }
    return true;
  }

  // The catalog lies beside the patch, named by the patch's title with ".CAT".
  bool FindCatalog() {
    m_Display = m_Title + ".CAT";
    // The patch may be given by bare name, so its path is made absolute before the folder is taken
    // from it.
    std::string wanted = directoryOf(absolutePath(m_PatchName)) + "/" + m_Display;
    if (!os::osFileExists(wanted.c_str()) || !os::osNativePath(wanted.c_str(), &m_CatalogPath)) {
      m_Log.Printf("Error! %s is not in the folder of %s!\n", Display(), Patch());
      return false;
    }
    return true;
  }

  // Up to date only when the catalog holds exactly what the patch would make:
  // its size, header and directory, every file the patch carries, and every
  // file it takes from the old catalog in the place the directory gives it.
  bool IsUpToDate() {
    // The size and count are compared before any contents are read. A failure in this method only
    // means not up to date and logs nothing; the full build then follows.
    CatalogFileClass current(m_CatalogPath.c_str());
    if (!current.IsOpen() || os::osFileSize(current.GetDescriptor()) != m_ExpectedSize ||
        current.GetFileCount() != m_FileCount)
      return false;
    for (int64_t at = 0; at < int64_t(m_Result.size());) {
      int n = int(std::min<int64_t>(int64_t(m_Result.size()) - at, kChunkBytes));
      if (current.ReadRaw(at, m_Other.data(), n) != n || std::memcmp(m_Other.data(), m_Result.data() + at, size_t(n)))
        return false;
      at += n;
    }
    // Header and directory now match byte for byte, so the records can be tested against the
    // catalog's own entries, record i against entry i.
    for (int32_t i = 0; i < m_FileCount; ++i) {
      const CatalogFileHeader* entry = current.GetEntry(i);
      int32_t code = 0;
      if (!m_Patch.ReadInt32(&code)) return false;
      if (code == static_cast<int32_t>(PatchCode::Unchanged)) {
        char field[kNameField];
        std::string name;
        if (!m_Patch.Read(field, kNameField) || !nameFromField(field, &name) ||
            !current.FindFile(name.c_str(), extensionOf(name).c_str()))
          return false;
        FileHandle* found = current.OpenFound(1);
        // Comparing places is enough, because a build would copy this data from the same catalog.
        // If the name is found at another entry's data, the start differs and the catalog is
        // rebuilt.
        bool same = found && found->start == entry->offset;
        current.CloseFile(found);
        if (!same) return false;
      } else if (code == static_cast<int32_t>(PatchCode::NewData)) {
        int32_t size = 0;
        // SameBytes reads size bytes from both sides, so the sizes must agree first.
        if (!m_Patch.ReadInt32(&size) || size != entry->size || !SameBytes(current, i, size)) return false;
      } else {
        return false;
      }
    }
    return true;
  }

  // Reads on from the start of the record's data, so after a match the patch stands at the next
  // record's code. An empty file matches as soon as it can be opened.
  bool SameBytes(CatalogFileClass& catalog, int index, int32_t size) {
    catalog.SelectEntry(index);
    FileHandle* handle = catalog.OpenFound(1);
    bool same = handle != nullptr;
    for (int32_t done = 0; same && done < size;) {
      int n = size - done < kChunkBytes ? size - done : kChunkBytes;
      same = m_Patch.Read(m_Chunk.data(), n) && catalog.Read(handle, m_Other.data(), n) == n &&
             std::memcmp(m_Chunk.data(), m_Other.data(), size_t(n)) == 0;
      done += n;
    }
    catalog.CloseFile(handle);
    return same;
  }

  // Writes header and directory, then the data of each record. The data must follow in record
  // order, since the directory taken from the patch already fixes where each file lies.
  bool Build() {
    if (!m_Temp.Create(m_CatalogPath)) {
      m_Log.Printf("Error! unable to open temp file %s!\n", replaceExtension(m_CatalogPath, "TMP").c_str());
      return false;
    }
    if (!m_Temp.Writer().Write(m_Result.data(), int64_t(m_Result.size()))) {
      m_Log.Printf("Error! unable to Write the directory to %s!\n", m_Temp.TemporaryPath().c_str());
      return false;
    }
    // A damaged old catalog only matters to the files taken from it.
    CatalogFileClass old(m_CatalogPath.c_str());
    // ReadHead has bounded the count by the size of the patch, which bounds this reservation too.
    m_Records.reserve(size_t(m_FileCount));
    for (int32_t i = 0; i < m_FileCount; ++i) {
      int32_t code = 0;
      if (!m_Patch.ReadInt32(&code)) {
        m_Log.Printf("Error! unable to Read the code of record %d from %s!\n", i, Patch());
        return false;
      }
      bool ok;
      if (code == static_cast<int32_t>(PatchCode::NewData)) {
        ok = CopyNewData(i);
        // This also counts a failed copy, but the number is logged only after the catalog was
        // replaced.
        ++m_Changed;
      } else if (code == static_cast<int32_t>(PatchCode::Unchanged)) {
        ok = CopyFromOld(old, i);
      } else {
        m_Log.Printf("Error! unknown patch code %d!\n", code);
        ok = false;
      }
      if (!ok) return false;
    }
    // CheckResult opens the temporary file anew by its path, so writing has to be finished before
    // it runs.
    if (!m_Temp.Finish()) {
      m_Log.Printf("Error! unable to Write %s!\n", m_Temp.TemporaryPath().c_str());
      return false;
    }
    return true;
  }

  // The result may never grow past the size the head gives it.
  bool Fits(int32_t size, const char* name) {
    // With 1000 bytes expected and 900 written, a file of 100 bytes fits and one of 101 is refused
    // before its copy begins.
    if (size >= 0 && m_Temp.Writer().Written() + size <= m_ExpectedSize) return true;
    m_Log.Printf("Error! %s would make %s larger than the %d bytes %s gives it!\n", name, Display(), m_ExpectedSize,
                 Patch());
    return false;
  }

  bool CopyNewData(int32_t index) {
    std::string label = "record " + std::to_string(index);
    int32_t size = 0;
    // The size is held against what is left of the patch, so a length the file cannot supply fails
    // before anything is copied.
    if (!m_Patch.ReadInt32(&size) || size < 0 || size > m_Patch.Left()) {
      m_Log.Printf("Error! unable to Read %s from %s!\n", label.c_str(), Patch());
      return false;
    }
    if (!Fits(size, label.c_str())) return false;
    for (int32_t done = 0; done < size;) {
      int n = size - done < kChunkBytes ? size - done : kChunkBytes;
      if (!m_Patch.Read(m_Chunk.data(), n)) {
        m_Log.Printf("Error! unable to Read %s from %s!\n", label.c_str(), Patch());
        return false;
      }
      if (!m_Temp.Writer().Write(m_Chunk.data(), n)) {
        m_Log.Printf("Error! unable to Write %s to %s!\n", label.c_str(), Display());
        return false;
      }
      done += n;
    }
    // A new-data record carries no name, and the empty text tells CheckResult to compare the size
    // alone.
    m_Records.push_back({size, std::string()});
    return true;
  }

  // The record holds only a name; the size comes from the old catalog and is compared with the new
  // directory later, in CheckResult. A catalog that did not open becomes an error here, where its
  // data is needed.
  bool CopyFromOld(CatalogFileClass& old, int32_t index) {
    char field[kNameField];
    std::string name;
    if (!m_Patch.Read(field, kNameField) || !nameFromField(field, &name)) {
      m_Log.Printf("Error! unable to Read the name of record %d from %s!\n", index, Patch());
      return false;
    }
    if (!old.IsOpen() || !old.FindFile(name.c_str(), extensionOf(name).c_str())) {
      m_Log.Printf("Error! unable to Find %s in %s!\n", name.c_str(), Display());
      return false;
    }
    FileHandle* handle = old.OpenFound(1);
    if (!handle) {
      m_Log.Printf("Error! unable to Open %s in %s!\n", name.c_str(), Display());
      return false;
    }
    int32_t size = handle->size;
    bool ok = Fits(size, name.c_str());
    for (int32_t done = 0; ok && done < size;) {
      int n = size - done < kChunkBytes ? size - done : kChunkBytes;
      if (old.Read(handle, m_Chunk.data(), n) != n) {
        m_Log.Printf("Error! unable to Read %s from %s!\n", name.c_str(), Display());
        ok = false;
      } else if (!m_Temp.Writer().Write(m_Chunk.data(), n)) {
        m_Log.Printf("Error! unable to Write %s to %s!\n", name.c_str(), Display());
        ok = false;
      }
      done += n;
    }
    // Failed copies get here as well, because the loop ends through ok and does not return with
    // the handle open.
    old.CloseFile(handle);
    if (ok) m_Records.push_back({size, name});
    return ok;
  }

  // Nothing replaces the catalog unless it reaches the size the patch gives
  // it and its directory describes exactly the data that was written.
  bool CheckResult() {
    if (m_Temp.Writer().Written() != m_ExpectedSize) {
      m_Log.Printf("Error! the patched %s has %lld bytes, %s gives it %d!\n", Display(),
                   static_cast<long long>(m_Temp.Writer().Written()), Patch(), m_ExpectedSize);
      return false;
    }
    CatalogFileClass result(m_Temp.TemporaryPath().c_str());
    bool ok = result.IsOpen() && result.GetFileCount() == m_FileCount;
    for (int32_t i = 0; ok && i < m_FileCount; ++i) {
      const CatalogFileHeader* entry = result.GetEntry(i);
      // Build adds one item per record and stops at the first failure, so item i belongs to entry
      // i and the index is in range.
      const Record& record = m_Records[size_t(i)];
      ok = entry->size == record.size && (record.name.empty() || strEqual(entry->name, record.name.c_str(), 0));
    }
    if (!ok) m_Log.Printf("Error! the patched %s does not match its own directory!\n", Display());
    return ok;
  }

  // The first step that touches the catalog itself; the steps before it only read it and wrote to
  // the temporary file.
  bool Replace() {
    if (m_Temp.Replace()) return true;
    m_Log.Printf("Error! unable to replace %s: %s!\n", Display(), os::osLastErrorText().c_str());
    return false;
  }

  struct Record {
    int32_t size;
    std::string name;  // a file taken from the old catalog; empty for new data
  };

  PatchLog& m_Log;
  std::string m_PatchName;  // as given, for the messages
  std::string m_Title;
  std::string m_Display;
  std::string m_CatalogPath;
  FileReader m_Patch;
  int32_t m_FileCount = 0;
  int32_t m_DataSize = 0;
  int32_t m_ExpectedSize = 0;
  int32_t m_DirectoryLength = 0;
  std::vector<uint8_t> m_Result;  // the new catalog's header and directory
  FreshFile m_Temp;
  std::vector<Record> m_Records;
  std::vector<char> m_Chunk;
  // The catalog's side of a comparison; the patch's side is in m_Result or m_Chunk.
  std::vector<char> m_Other;
  int m_Changed = 0;
};

}  // namespace

// A null or empty patch name skips the run and ends as Failed. The closing failure lines are
// written here for whichever step failed, while Run writes those for the other two results.
ApplyResult patchApply(const char* patchFile, const char* logFile) {
  PatchLog log;
  log.Open(logFile ? logFile : "", true);
  log.Printf("Applying patch %s\n", patchFile ? patchFile : "");
  ApplyResult result = ApplyResult::Failed;
  if (patchFile && *patchFile) {
    ApplyRun run(log);
    result = run.Run(patchFile);
  }
  if (result == ApplyResult::Failed) {
    log.Printf("Patch Failed!\n");
    log.Printf("%s", kLogRule);
  }
  return result;
}

}  // namespace mender
