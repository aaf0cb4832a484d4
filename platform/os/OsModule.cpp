// Module loading over dlopen. Data files name modules "Name.dll".
#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "os/Os.h"

namespace os {

namespace {

// Folds only ASCII A to Z, so the result does not depend on the locale. The loop stops at the end
// of the shorter string, and the last comparison is true only when both ended there: "ab" against
// "abc" compares the terminator with 'c' and fails.
bool EqualNoCase(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b) {
    char x = (*a >= 'A' && *a <= 'Z') ? char(*a - 'A' + 'a') : *a;
    char y = (*b >= 'A' && *b <= 'Z') ? char(*b - 'A' + 'a') : *b;
    if (x != y) return false;
  }
  return *a == *b;
}

// Returns a pointer into the given path, so it lives only as long as that text. A path ending in a
// separator gives an empty string.
const char* BaseName(const char* path) {
  const char* base = path;
  for (const char* p = path; *p; ++p) {
    if (*p == '/' || *p == '\\') base = p + 1;
  }
  return base;
}

#if defined(__x86_64__)
constexpr uint16_t kOwnMachine = EM_X86_64;
#elif defined(__aarch64__)
constexpr uint16_t kOwnMachine = EM_AARCH64;
#else
constexpr uint16_t kOwnMachine = EM_NONE;  // not checked
#endif
constexpr unsigned char kOwnByteOrder = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? ELFDATA2LSB : ELFDATA2MSB;

// A module file must be a shared object of this machine whose program headers
// and segments lie within the file: the loader maps segments without looking
// at the file's length, and touching one past the end of a truncated file
// kills the process (SIGBUS) inside dlopen.
bool CheckModuleFile(const std::string& native, std::string* reason) {
  int fd;
  do fd = open(native.c_str(), O_RDONLY | O_CLOEXEC);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    *reason = native + ": " + std::strerror(errno);
    return false;
  }
  // Closes the descriptor on every return below, refusals included.
  struct Closer {
    int fd;
    ~Closer() { close(fd); }
  } closer{fd};
  auto refuse = [&](const std::string& why) {
    *reason = native + " is not a module of this system: " + why;
    return false;
  };
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return refuse("not a plain file");
  const uint64_t size = uint64_t(st.st_size);
  Elf64_Ehdr header;
  ssize_t got = pread(fd, &header, sizeof header, 0);
  if (got <= 0) return refuse("an empty file");
  // The signature is tested before the full length, so a short text file is reported as not being
  // ELF, while a cut-off module that still has its signature is reported as too short.
  if (got < SELFMAG || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0) return refuse("no ELF signature");
  if (got != ssize_t(sizeof header)) return refuse("too short for an ELF header");
  if (header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_ident[EI_DATA] != kOwnByteOrder ||
      (kOwnMachine != EM_NONE && header.e_machine != kOwnMachine))
    return refuse("made for another machine");
  if (header.e_type != ET_DYN) return refuse("not a shared object");
  if (header.e_phentsize != sizeof(Elf64_Phdr) || header.e_phnum == 0) return refuse("no program header table");
  // Subtracting from the size avoids a sum that could wrap in 64 bits, and the first test keeps
  // the subtraction from going below zero. With 1000 bytes, a table at 64 and 17 headers of 56
  // bytes, 952 exceeds the 936 left, so the file is refused.
  if (header.e_phoff > size || uint64_t(header.e_phnum) * sizeof(Elf64_Phdr) > size - header.e_phoff)
    return refuse("truncated: its program headers end past its " + std::to_string(size) + " bytes");
  std::vector<Elf64_Phdr> segments(header.e_phnum);
  const size_t bytes = segments.size() * sizeof(Elf64_Phdr);
  if (pread(fd, segments.data(), bytes, off_t(header.e_phoff)) != ssize_t(bytes))
    return refuse("its program headers cannot be read");
  for (const Elf64_Phdr& segment : segments) {
    // A segment without file bytes reads nothing from the file, so its offset does not matter.
    if (segment.p_filesz == 0) continue;
    // Same order of tests as for the header table: in a file of 4096 bytes, a segment of 200 bytes
    // at 4000 has only 96 left and is refused.
    if (segment.p_offset > size || segment.p_filesz > size - segment.p_offset)
      return refuse("truncated: a segment ends at byte " + std::to_string(segment.p_offset + segment.p_filesz) +
                    " of " + std::to_string(size));
  }
  return true;
}

}  // namespace

// "Name.DLL" becomes "Name.so"; a null path becomes an empty name, which osNativePath then
// rejects.
std::string osModuleFileName(const char* path) {
  std::string name = path ? path : "";
  if (name.size() >= 4 && EqualNoCase(name.c_str() + name.size() - 4, ".dll")) {
    name.replace(name.size() - 4, 4, ".so");
  }
  return name;
}

void* osLoadModule(const char* path, std::string* error) {
  std::string native;
  // The ending is changed first, because the conversion looks names up on disk and must look for
  // the ".so" file.
  if (!osNativePath(osModuleFileName(path).c_str(), &native, error)) return nullptr;
  // Without a '/' dlopen would search the library path and could map a
  // system library of the same name; our relative paths mean the current directory.
  if (native.find('/') == std::string::npos) native = "./" + native;
  std::string refused;
  if (!CheckModuleFile(native, &refused)) {
    if (error) *error = refused;
    return nullptr;
  }
  // Clears any earlier error, so the text read below belongs to this dlopen.
  dlerror();
  // RTLD_NOW makes an unresolved symbol fail here rather than at a later call; RTLD_LOCAL keeps
  // the module's symbols from resolving references in modules loaded later.
  void* module = dlopen(native.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module && error) {
    const char* reason = dlerror();
    *error = reason ? reason : "cannot load " + native;
  }
  return module;
}

void* osGetSymbol(void* module, const char* name) {
  if (!module || !name) return nullptr;
  return dlsym(module, name);
}

// dlopen counts references, so each successful load needs its own call here, and the module can
// stay mapped while others hold it.
bool osFreeModule(void* module) { return module && dlclose(module) == 0; }

// The name is compared as given, without the ".dll" mapping, so pass it through osModuleFileName
// first if it comes from a data file.
bool osIsModuleMapped(const char* fileName) {
  struct Search {
    const char* name;
    bool found;
  } search{BaseName(fileName), false};
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* data) {
        auto* s = static_cast<Search*>(data);
        if (info->dlpi_name && EqualNoCase(BaseName(info->dlpi_name), s->name)) s->found = true;
        // A nonzero result ends the walk over the mapped objects at the first match.
        return s->found ? 1 : 0;
      },
      &search);
  return search.found;
}

}  // namespace os
