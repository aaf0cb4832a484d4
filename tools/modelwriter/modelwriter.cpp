// modelwriter: writes a model's files (the model INI, one LOD file per level
// and the SHD shadow-mesh file) from a text description (README.md).
//
//   modelwriter <description> <output folder>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "ModelDescription.h"
#include "Shell.h"

namespace {

// The shell's heap and debug output for a program that runs without the host.
class ToolMemory final : public MEMInterface {
 public:
  // The module, flags and name arguments play no part. A size of 0 gives null here, since
  // malloc(0) may return either null or a pointer.
  void* memAlloc(size_t size, int, int, const char*) override { return size ? malloc(size) : nullptr; }
  void memFree(void* block) override { free(block); }
  void memReleaseModule(const char*) override {}
  void memCompact() override {}
  void memCheckpoint(const char*) override {}
};

class ToolDebug final : public DBGInterface {
 public:
  // Adds the prefix and the newline itself, so each call ends its own line on stderr.
  void dbgPrint(const char* format, ...) override {
    va_list args;
    va_start(args, format);
    fputs("modelwriter: ", stderr);
    vfprintf(stderr, format, args);
    fputc('\n', stderr);
    va_end(args);
  }
  void dbgReserved1(intptr_t, intptr_t, intptr_t, intptr_t) override {}
  void dbgReserved2(intptr_t, intptr_t, intptr_t) override {}
  void dbgSetOutputLevel(int) override {}
  void dbgReserved4(intptr_t) override {}
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: modelwriter <description> <output folder>\n");
    return 2;
  }
  // Static, so the addresses given to the shell outlast main's locals, the description included.
  // Both are installed before anything is parsed.
  static ToolMemory memory;
  static ToolDebug debug;
  shellSetMemoryInterface(&memory);
  shellSetDebugInterface(&debug);
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    fprintf(stderr, "modelwriter: cannot read %s\n", argv[1]);
    return 1;
  }
  std::stringstream text;
  text << in.rdbuf();
  modelwriter::ModelDescription description;
  std::string error;
  // The error is printed without the program's prefix because it already starts with the name
  // passed here, as in "m:3: no ...".
  if (!modelwriter::parseDescription(text.str(), argv[1], description, error)) {
    fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  if (!description.sectionsFile.empty()) {
    // Taken from the description's folder, not the working folder: a/K.model naming K.sections
    // reads a/K.sections.
    std::filesystem::path file = std::filesystem::path(argv[1]).parent_path() / description.sectionsFile;
    std::ifstream sections(file, std::ios::binary);
    if (!sections) {
      fprintf(stderr, "modelwriter: cannot read the sections file %s\n", file.string().c_str());
      return 1;
    }
    std::stringstream all;
    all << sections.rdbuf();
    description.sectionsText = all.str();
  }
  // With an error_code the call cannot throw on a file system error. Its outcome is not looked at,
  // so the exit status rests on writeModelFiles.
  std::error_code ignored;
  std::filesystem::create_directories(argv[2], ignored);
  if (!modelwriter::writeModelFiles(description, argv[2], error)) {
    fprintf(stderr, "modelwriter: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
