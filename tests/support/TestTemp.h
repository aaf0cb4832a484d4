// The tests' one place for temporary files. Every test process (and benchmark) gets a folder of
// its own under the system's temporary folder ($TMPDIR, else /tmp), made on first use and
// removed with all it holds when the process ends; nothing is ever named directly in the shared
// folder, so processes running side by side (ctest -j, a second build's tests) never meet.
//   testTempDir()            the process's folder
//   testTempPath("a.ini")    a path in it, the name the test's own choice
//   testMakeTempDir("maps")  a new empty folder in it ("maps-XXXXXX"), "" when it cannot be made
//   TestTempDir dir("maps"); a new folder removed again by the destructor: dir.Path(), dir.File("a")
#pragma once
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

namespace testtemp_detail {

class ProcessFolder {
 public:
  ProcessFolder() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern =
        std::string(base && *base ? base : "/tmp") + "/kesh-test-" + std::to_string(getpid()) + "-XXXXXX";
    if (mkdtemp(pattern.data()))
      m_Path = pattern;
    else
      std::fprintf(stderr, "TestTemp.h: cannot make a temporary folder from %s\n", pattern.c_str());
  }
  ~ProcessFolder() {
    // Only the process that made it: a forked child leaves its parent's folder alone.
    if (m_Path.empty() || getpid() != m_Owner) return;
    std::error_code ignored;
    std::filesystem::remove_all(m_Path, ignored);
  }
  ProcessFolder(const ProcessFolder&) = delete;
  ProcessFolder& operator=(const ProcessFolder&) = delete;
  const std::string& Path() const { return m_Path; }

 private:
  std::string m_Path;
  pid_t m_Owner = getpid();
};

inline ProcessFolder& processFolder() {
  static ProcessFolder folder;
  return folder;
}

}  // namespace testtemp_detail

inline const std::string& testTempDir() { return testtemp_detail::processFolder().Path(); }

inline std::string testTempPath(const std::string& name) { return testTempDir() + "/" + name; }

inline std::string testMakeTempDir(const std::string& label) {
  if (testTempDir().empty()) return "";
  std::string pattern = testTempPath(label + "-XXXXXX");
  return mkdtemp(pattern.data()) ? pattern : "";
}

class TestTempDir {
 public:
  explicit TestTempDir(const std::string& label = "dir") : m_Path(testMakeTempDir(label)) {}
  ~TestTempDir() {
    std::error_code ignored;
    if (!m_Path.empty()) std::filesystem::remove_all(m_Path, ignored);
  }
  TestTempDir(const TestTempDir&) = delete;
  TestTempDir& operator=(const TestTempDir&) = delete;
  const std::string& Path() const { return m_Path; }
  std::string File(const std::string& name) const { return m_Path + "/" + name; }

 private:
  std::string m_Path;
};
