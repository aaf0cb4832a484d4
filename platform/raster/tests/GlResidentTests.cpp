// The sanitizer build keeps the GL driver's libraries loaded with the program. LeakSanitizer
// guesses the bounds of thread-local blocks that a library loaded later takes from the heap, and
// a wrong guess crashes its tracer; the libraries in the static area are scanned as they are.
#include <link.h>

#include <string>
#include <thread>

#include "GlDeviceFixture.h"

namespace {

using namespace rastertest;

// The loaded libraries with thread-local data that a new thread does not have in its static
// area (that data is only made when the thread first touches it).
std::string LibrariesWithHeapThreadData() {
  std::string names;
  std::thread([&] {
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* out) {
          if (info->dlpi_tls_modid != 0 && info->dlpi_tls_data == nullptr)
            *static_cast<std::string*>(out) += std::string(info->dlpi_name) + "\n";
          return 0;
        },
        &names);
  }).join();
  return names;
}

TEST_F(GlDeviceTest, AfterDrawingTheDriversThreadDataIsInTheStaticArea) {
#if !defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "only the sanitizer build keeps the driver's libraries loaded with the program";
#endif
  // A draw and a read back: the driver has compiled its shaders and loaded all it uses.
  m_Device->Clear(kClearTarget, 0xFF000000, 1.0f, 0);
  Rect(10, 5, 20, 15, 0xFFFFFFFF);
  ASSERT_EQ(0xFFFFFFu, Grab()[5 * kSize + 10] & 0xFFFFFF);
  EXPECT_EQ("", LibrariesWithHeapThreadData());
}

}  // namespace
