// Module loading over dlopen. Data files name modules "Name.dll".
#include <dlfcn.h>
#include <link.h>

#include <cstring>

#include "os/Os.h"

namespace os {

namespace {

bool EqualNoCase(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b) {
    char x = (*a >= 'A' && *a <= 'Z') ? char(*a - 'A' + 'a') : *a;
    char y = (*b >= 'A' && *b <= 'Z') ? char(*b - 'A' + 'a') : *b;
    if (x != y) return false;
  }
  return *a == *b;
}

const char* BaseName(const char* path) {
  const char* base = path;
  for (const char* p = path; *p; ++p) {
    if (*p == '/' || *p == '\\') base = p + 1;
  }
  return base;
}

}  // namespace

std::string osModuleFileName(const char* path) {
  std::string name = path ? path : "";
  if (name.size() >= 4 && EqualNoCase(name.c_str() + name.size() - 4, ".dll")) {
    name.replace(name.size() - 4, 4, ".so");
  }
  return name;
}

void* osLoadModule(const char* path, std::string* error) {
  std::string native;
  if (!osNativePath(osModuleFileName(path).c_str(), &native, error)) return nullptr;
  // Without a '/' dlopen would search the library path and could map a
  // system library of the same name; our relative paths mean the current directory.
  if (native.find('/') == std::string::npos) native = "./" + native;
  dlerror();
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

bool osFreeModule(void* module) { return module && dlclose(module) == 0; }

bool osIsModuleMapped(const char* fileName) {
  struct Search {
    const char* name;
    bool found;
  } search{BaseName(fileName), false};
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* data) {
        auto* s = static_cast<Search*>(data);
        if (info->dlpi_name && EqualNoCase(BaseName(info->dlpi_name), s->name)) s->found = true;
        return s->found ? 1 : 0;
      },
      &search);
  return search.found;
}

}  // namespace os
