// Applying a patch file to the catalog it names, in the patch file's folder.
#pragma once

namespace mender {

enum class ApplyResult {
  Patched,   // the catalog was replaced by the patched one
  UpToDate,  // the catalog already held what the patch makes; left alone
  Failed,    // nothing was changed
};

// Appends the run's messages to logFile (none when empty or null) and echoes
// them. The new catalog is built in a fresh temporary file beside the old one
// and renamed over it only once it is complete, reads back as a catalog and
// has the size the patch gives.
ApplyResult patchApply(const char* patchFile, const char* logFile);

// 1 for the catalog title a patch may carry: a plain file name of at most
// 259 characters, no folder or drive part, not "." or "..".
int patchIsPlainTitle(const char* title);

}  // namespace mender
