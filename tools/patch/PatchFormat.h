// The patch file (.pat), little-endian throughout:
//   0    16 bytes  "PAT", zero-filled: the new catalog's header with PAT for CAT
//   16   int32     file count of the new catalog
//   20   int32     extension count of the new catalog
//   24   int32     data size of the new catalog
//   28   260 bytes the old catalog's file title (no folder, no extension), zero-terminated
//   288  int32     size of the new catalog file
//   292  int32     directory length D
//   296  D bytes   the new catalog's directory, as it stands in the catalog
//   then one record per file of the new catalog, in directory order:
//        int32 0, then the 260-byte name (upper case): take the file from the old catalog
//        int32 1, int32 size, size bytes: the file's new data
#pragma once
#include <cstdint>

namespace mender {

constexpr int kMagicBytes = 16;
constexpr int kCatalogHeaderBytes = 28;
constexpr int kNameField = 260;
constexpr int kTitleOffset = 28;
constexpr int kExpectedSizeOffset = 288;
constexpr int kDirectoryLengthOffset = 292;
constexpr int kPatchHeadBytes = 296;
static_assert(kTitleOffset + kNameField == kExpectedSizeOffset);
static_assert(kDirectoryLengthOffset + 4 == kPatchHeadBytes);

enum class PatchCode : int32_t {
  Unchanged = 0,  // the 260-byte name follows
  NewData = 1,    // the size and the data follow
};
static_assert(static_cast<int32_t>(PatchCode::Unchanged) == 0 && static_cast<int32_t>(PatchCode::NewData) == 1);

// Lines of 70 hyphens close every apply in the log.
constexpr const char* kLogRule = "----------------------------------------------------------------------\n";

}  // namespace mender
