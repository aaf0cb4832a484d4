// Shared files: a player checks its data files against the host's (size and CRC-32) and fetches
// missing or different ones from the host, 512 bytes a request, into the network cache. The
// host answers only for the names the game shares, inside its working directory.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <thread>

#include "NetworkLayer.h"
#include "Path.h"
#include "Shell.h"
#include "Text.h"
#include "interfaces/app.h"
#include "interfaces/fmg.h"

namespace netlink {

namespace {
// Both ends of file sharing between the host and the players. On the host, HandleFilePacket
// answers check, file and block requests from m_Shared, a table that FindOrAddShared fills as
// names are first asked for. On a player, netCheckFileWithHost and Fetch post those requests and
// wait in AwaitFileAnswer, which pumps messages until the answer shows in the transport's files
// record. That record is read and written under the transport's lock, while m_SharedLock guards
// the host's table.
constexpr int kCheckTries = 8;
constexpr int kFetchAttempts = 4;
constexpr int kBlockPasses = 2;

// A name field of a request: never read past its 260 bytes.
std::string nameField(const uint8_t* p) {
  const char* text = reinterpret_cast<const char*>(p);
  return std::string(text, strnlen(text, kFileNameBytes - 1));
}
void putName(uint8_t* p, const std::string& name) {
  std::memset(p, 0, kFileNameBytes);
  // The zeroed field and the 259-byte limit always leave a terminator; a longer name is cut.
  std::memcpy(p, name.data(), std::min(name.size(), size_t(kFileNameBytes - 1)));
}
FMGInterface* files() { return g_Shell.fmg; }
const char* workingDirectory() {
  const char* wd = g_Shell.app ? g_Shell.app->appGetWorkingDirectory() : nullptr;
  return wd ? wd : "";
}
}  // namespace

// Judges the text alone, without touching the disk. The length limit is what fits a request's name
// field with its terminator. "data/a.ini" passes, "data//a.ini" fails on its empty component and
// "../a.ini" on its dots.
bool isShareableName(const char* name) {
  if (!name || !*name || std::strlen(name) >= size_t(kFileNameBytes)) return false;
  if (pathIsSeparator(name[0]) || std::strchr(name, ':')) return false;
  // Every component: no "..", nothing empty (a doubled separator).
  const char* start = name;
  for (const char* p = name;; ++p) {
    // The terminator ends a component just as a separator does, so the last one is checked too and
    // a name ending in a separator is refused.
    if (*p == 0 || pathIsSeparator(*p)) {
      size_t n = size_t(p - start);
      if (n == 0 || (n == 2 && start[0] == '.' && start[1] == '.')) return false;
      if (*p == 0) break;
      start = p + 1;
    }
  }
  char extension[16];
  pathGetExtension(name, extension, sizeof extension);
  for (const char* allowed : {"ini", "dat", "lst", "h16", "bmp"})
    if (strEqual(extension, allowed, 0)) return true;
  return false;
}

// ---- the host ------------------------------------------------------------------------------

const SharedFileEntry* NetworkLayerClass::FindOrAddShared(const char* name) {
  FMGInterface* fmg = files();
  if (!fmg || !isShareableName(name)) return nullptr;
  char path[KESH_MAX_PATH];
  pathCombine(workingDirectory(), name, path, sizeof path);
  os::CriticalLock lock(m_SharedLock);
  // The table is keyed by the full path, so a second request for a file finds its first entry and
  // keeps the same id, size and checksum.
  for (const SharedFileEntry& e : m_Shared)
    if (strEqual(e.path.c_str(), path, 0)) return &e;
  if (!fmg->fmgFileExists(path, 0)) return nullptr;
  SharedFileEntry e{m_NextSharedId, path, fmg->fmgGetFileSize(path), fmg->fmgGetCheckSum(path)};
  // Ids count from 1, which keeps them apart from the -1 that a FileReply carries when the host
  // offers no file.
  if (++m_NextSharedId < 1) m_NextSharedId = 1;
  m_Shared.push_back(e);
  // The pointer leads into the vector, and a later push_back may move the entries. Callers use it
  // at once and do not keep it.
  return &m_Shared.back();
}

// Returns true for the three request types even when nothing is answered, as when this peer is not
// the host or the packet is its own. False tells the caller that the type belongs to someone else.
bool NetworkLayerClass::HandleFilePacket(NetMessageType type, int32_t sender, const uint8_t* data, int32_t length) {
  switch (type) {
    case NetMessageType::FileCheck: {
      if (!IsHostNow() || sender == m_LocalId) return true;
      std::string name = nameField(data + 12);
      const SharedFileEntry* e = FindOrAddShared(name.c_str());
      if (!e && !isShareableName(name.c_str()))
        shellPrintf("...Netlink: player %d asked about %s, which is not shared.", sender, name.c_str());
      uint8_t body[8];
      // The request number goes back unchanged, so the player can tell this answer from one to an
      // earlier question.
      putWord(body, uint32_t(getWord(data)));
      // Size and checksum must both agree. A file the host lacks or does not share gives 0 as
      // well, and netValidateFile then tries to fetch it.
      putWord(body + 4, e && e->size == getWord(data + 4) && e->checksum == uint32_t(getWord(data + 8)) ? 1 : 0);
      PostPacket(sender, NetMessageType::FileCheckReply, 8, body, kFlagsGuaranteedHigh);
      return true;
    }
    case NetMessageType::FileRequest: {
      if (!IsHostNow() || sender == m_LocalId) return true;
      std::string name = nameField(data + 4);
      const SharedFileEntry* e = FindOrAddShared(name.c_str());
      if (!e && !isShareableName(name.c_str()))
        shellPrintf("...Netlink: player %d asked for %s, which is not shared.", sender, name.c_str());
      uint8_t body[12];
      putWord(body, uint32_t(getWord(data)));
      // Id -1 with size 0 means no file; FetchAttempt gives up on either value.
      putWord(body + 4, uint32_t(e ? e->id : -1));
      putWord(body + 8, uint32_t(e ? e->size : 0));
      PostPacket(sender, NetMessageType::FileReply, 12, body, kFlagsGuaranteedHigh);
      return true;
    }
    case NetMessageType::BlockRequest: {
      if (!IsHostNow() || sender == m_LocalId) return true;
      int32_t transfer = getWord(data), index = getWord(data + 4);
      std::string path;
      int32_t size = 0;
      {
        // Path and size are copied out so that the table is not locked during the disk read below.
        os::CriticalLock lock(m_SharedLock);
        for (const SharedFileEntry& e : m_Shared)
          if (e.id == transfer) path = e.path, size = e.size;
      }
      // The packet always goes out at full size, and the zeros fill what a short last block
      // leaves. In a file of 1300 bytes block 2 starts at 1024 and holds 276 bytes, followed by
      // 236 zeros.
      uint8_t body[8 + kFileBlockBytes] = {};
      putWord(body, uint32_t(transfer));
      putWord(body + 4, uint32_t(index));
      // An index past the file, negative or with high bits names no block: never a negative
      // or wrapped offset.
      int64_t offset = int64_t(index) * kFileBlockBytes;
      bool served = false;
      FMGInterface* fmg = files();
      // With the 64-bit product, index 8388608 gives offset 4294967296, beyond every 32-bit size.
      // In 32 bits it would come out as 0 and pass for the first block.
      if (!path.empty() && fmg && index >= 0 && offset < size) {
        int id = fmg->fmgOpenFile(path.c_str(), 0);
        if (id >= 0) {
          int bytes = int(std::min<int64_t>(kFileBlockBytes, size - offset));
          // A short read counts as a failure, so a partly filled block is not sent as if it were
          // whole.
          served = fmg->fmgSeekFile(id, int(offset), 0) >= 0 && fmg->fmgReadFile(id, body + 8, bytes) == bytes;
          fmg->fmgCloseFile(id);
        }
      }
      if (served)
        PostPacket(sender, NetMessageType::Block, int(sizeof body), body, kFlagsGuaranteedHigh);
      else
        PostPacket(sender, NetMessageType::BlockMissing, 0, nullptr, kFlagsGuaranteedHigh);
      return true;
    }
    default:
      return false;
  }
}

// ---- the requesting side -------------------------------------------------------------------

std::string NetworkLayerClass::RelativeName(const char* file) const {
  std::string name = file ? file : "";
  std::string wd = workingDirectory();
  // The program's paths mix both separators: a folder inside the working directory is one
  // whichever it is written with.
  auto same = [](char a, char b) { return a == b || (pathIsSeparator(a) && pathIsSeparator(b)); };
  // The character after the prefix must be a separator unless the directory itself ends in one.
  // With "/game" as the directory, "/game/data/a.ini" becomes "data/a.ini", but "/gameplay/a.ini"
  // stays whole, and isShareableName later refuses it for its leading separator.
  if (!wd.empty() && name.size() >= wd.size() && std::equal(wd.begin(), wd.end(), name.begin(), same) &&
      (name.size() == wd.size() || pathIsSeparator(name[wd.size()]) || pathIsSeparator(wd.back()))) {
    name.erase(0, wd.size());
    if (!name.empty() && pathIsSeparator(name[0])) name.erase(0, 1);
  }
  return name.substr(0, kFileNameBytes - 1);
}

// A timeout of 1500 ms gives 15 rounds, and at least one is made. A signal ends a round's wait
// early but still uses up that round, so the total can be shorter than the timeout. done() runs
// with the transport lock held and must not wait on anything itself.
bool NetworkLayerClass::AwaitFileAnswer(const std::function<bool()>& done) {
  NetPeerClass& t = *m_Transport;
  uint32_t rounds = std::max<uint32_t>(1, t.defaultTimeoutMs / 100);
  for (uint32_t i = 0; i < rounds; ++i) {
    // Pumping comes before the lock is taken, so packets are handled without holding up the
    // transport's own thread.
    PumpMessages();
    {
      os::CriticalLock transport(t.lock);
      if (done()) return true;
    }
    t.fileAnswer.Wait(m_Waits.fileRoundMs);
  }
  // One last look, for an answer that came during the final wait.
  os::CriticalLock transport(t.lock);
  return done();
}

// Returns 1 when the host's copy matches or this peer is the host. 0 covers a mismatch, a missing
// local file, no session and no answer, and the caller cannot tell these apart.
int NetworkLayerClass::netCheckFileWithHost(const char* file) {
  os::CriticalLock lock(m_Lock);
  FMGInterface* fmg = files();
  if (!InSession() || !fmg || strIsEmpty(file) || !fmg->fmgFileExists(file, 0)) return 0;
  if (IsHostNow()) return 1;
  NetPeerClass& t = *m_Transport;
  // All tries share one request number, so a late answer to an earlier try still counts.
  int32_t request = m_RequestCounter++;
  uint8_t body[12 + kFileNameBytes];
  putWord(body, uint32_t(request));
  putWord(body + 4, uint32_t(fmg->fmgGetFileSize(file)));
  putWord(body + 8, fmg->fmgGetCheckSum(file));
  putName(body + 12, RelativeName(file));
  {
    os::CriticalLock transport(t.lock);
    t.files.checkState = 1;
    t.files.checkRequest = request;
  }
  int result = 0;
  bool answered = false;
  for (int i = 0; i < kCheckTries && !answered; ++i) {
    if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(m_Waits.fileRetryMs));
    if (IsHostNow()) {
      result = 1;
      break;
    }
    bool already;
    {
      os::CriticalLock transport(t.lock);
      // The answer may have come during the pause between tries; then nothing is sent again and
      // the wait below ends on its first test.
      already = t.files.checkAnswerRequest == request;
    }
    if (!already && m_HostId != 0) PostPacket(m_HostId, NetMessageType::FileCheck, int(sizeof body), body, kFlagsGuaranteedHigh);
    answered = AwaitFileAnswer([&] { return t.files.checkAnswerRequest == request; });
    if (answered) {
      os::CriticalLock transport(t.lock);
      result = t.files.checkAnswerMatch == 1 ? 1 : 0;
    }
  }
  os::CriticalLock transport(t.lock);
  t.files.checkState = 0;
  t.files.checkRequest = -1;
  return result;
}

// One attempt runs in three steps: ask for the file's id and size, collect the blocks, write the
// whole to the cache. Blocks stay in the transport's record when it fails, so the next attempt
// with the same request number asks only for those still missing.
int NetworkLayerClass::FetchAttempt(const std::string& relative, const char* file, int32_t request) {
  NetPeerClass& t = *m_Transport;
  bool asked;
  {
    os::CriticalLock transport(t.lock);
    t.files.fetchState = 1;
    t.files.fetchRequest = request;
    // An answer already held from an earlier attempt is used again. Only a fresh question clears
    // the transfer id, which forces new buffers below.
    asked = t.files.fetchAnswerRequest == request;
    if (!asked) t.files.transferId = -1, t.files.transferSize = 0;
  }
  // Some callers already hold the transport lock when they call this, so that lock must allow its
  // owner to take it again.
  auto finish = [&](int result) {
    os::CriticalLock transport(t.lock);
    t.files.fetchState = 0;
    t.files.fetchRequest = -1;
    return result;
  };
  if (!asked) {
    uint8_t body[4 + kFileNameBytes];
    putWord(body, uint32_t(request));
    putName(body + 4, relative);
    if (m_HostId != 0) PostPacket(m_HostId, NetMessageType::FileRequest, int(sizeof body), body, kFlagsGuaranteedHigh);
    if (!AwaitFileAnswer([&] { return t.files.fetchAnswerRequest == request; })) return finish(0);
  }
  {
    os::CriticalLock transport(t.lock);
    NetFileTransfer& f = t.files;
    int32_t size = f.fetchAnswerSize;
    if (f.fetchAnswerTransfer == -1 || size <= 0 || size > kMaxSharedFileBytes) {
      if (size > kMaxSharedFileBytes)
        shellPrintf("...Netlink: the host offers %s with %d bytes, more than %d; not fetched.", relative.c_str(), size,
                    kMaxSharedFileBytes);
      f.fetchState = 3;
      return finish(0);
    }
    f.fetchState = 2;
    // Buffers are rebuilt only for another transfer or size; otherwise the blocks that have
    // arrived are kept.
    if (f.transferId != f.fetchAnswerTransfer || f.transferSize != size || f.blocks.empty()) {
      f.transferId = f.fetchAnswerTransfer;
      f.transferSize = size;
      // Rounds up: 1300 bytes need 3 blocks, and the buffer holds 1536 bytes so that the last
      // full-size block fits.
      size_t count = (size_t(size) + kFileBlockBytes - 1) / kFileBlockBytes;
      f.blocks.assign(count * kFileBlockBytes, 0);
      f.arrived.assign(count, 0);
    }
  }
  for (int pass = 0; pass < kBlockPasses; ++pass) {
    size_t count;
    int32_t transfer;
    {
      os::CriticalLock transport(t.lock);
      count = t.files.arrived.size();
      transfer = t.files.transferId;
    }
    for (size_t i = 0; i < count; ++i) {
      {
        os::CriticalLock transport(t.lock);
        if (t.files.fetchState == 0) return finish(0);  // the host went: the transfer was reset
        if (t.files.arrived[i]) continue;
      }
      uint8_t body[8];
      putWord(body, uint32_t(transfer));
      putWord(body + 4, uint32_t(i));
      if (m_HostId != 0) PostPacket(m_HostId, NetMessageType::BlockRequest, 8, body, kFlagsGuaranteedHigh);
      // The index is tested against the size because a reset during the wait may empty the vector.
      // A timeout is not an error here, as the next pass asks again.
      AwaitFileAnswer([&] { return t.files.fetchState == 0 || (i < t.files.arrived.size() && t.files.arrived[i]); });
    }
    std::vector<uint8_t> whole;
    {
      os::CriticalLock transport(t.lock);
      if (t.files.fetchState == 0) return finish(0);
      // With a block still missing this moves on to the next pass, or after the last one to the
      // failure below.
      if (std::find(t.files.arrived.begin(), t.files.arrived.end(), 0) != t.files.arrived.end()) continue;
      // Cuts off the last block's padding and copies the data, so the cache file is written
      // without the transport lock.
      whole.assign(t.files.blocks.begin(), t.files.blocks.begin() + t.files.transferSize);
    }
    FMGInterface* fmg = files();
    return finish(fmg && fmg->fmgWriteCacheFile(file, whole.data(), int(whole.size())) ? 1 : 0);
  }
  return finish(0);
}

int NetworkLayerClass::Fetch(const char* file) {
  NetPeerClass& t = *m_Transport;
  std::string relative = RelativeName(file);
  // What lands in the cache is data the game reads: never a module, never outside its folder.
  if (!isShareableName(relative.c_str())) {
    shellPrintf("...Netlink: %s is not a shared file; not fetched.", relative.c_str());
    return 0;
  }
  // One number serves all attempts, which is what lets FetchAttempt resume.
  int32_t request = m_RequestCounter++;
  int attempts = kFetchAttempts;
  int32_t host = m_HostId;
  int result = 0;
  for (int i = 0; i < attempts && !result; ++i) {
    if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(m_Waits.fileRetryMs));
    result = FetchAttempt(relative, file, request);
    if (result) break;
    // With no host, or as the host itself, there is nobody left to ask.
    if (m_HostId == m_LocalId || m_HostId == 0) break;
    if (m_HostId != host) {
      // A new host has its own transfer ids: start over once with it.
      host = m_HostId;
      t.ResetFileTransfer();
      // The lost attempt is given back: 4 attempts become 5 after one change of host.
      ++attempts;
    }
  }
  t.ResetFileTransfer();
  return result;
}

int NetworkLayerClass::netFetchFile(const char* file) {
  os::CriticalLock lock(m_Lock);
  if (!InSession() || strIsEmpty(file)) return 0;
  return Fetch(file);
}

// Returns 1 when the file can be used. cacheFlag tells whether a copy lies in the cache, either
// just fetched or found there under the same file name.
int NetworkLayerClass::netValidateFile(const char* file, int* cacheFlag) {
  os::CriticalLock lock(m_Lock);
  if (cacheFlag) *cacheFlag = 0;
  FMGInterface* fmg = files();
  if (!InSession() || !fmg || strIsEmpty(file)) return 0;
  // The host's own files are the reference, so it gets 1 without a look at the disk.
  if (IsHostNow()) return 1;
  // A check that got no answer also returns 0 and so leads to a fetch.
  if (!fmg->fmgFileExists(file, 0) || !netCheckFileWithHost(file)) {
    int fetched = Fetch(file);
    if (cacheFlag) *cacheFlag = fetched;
    return fetched;
  }
  char cacheDir[KESH_MAX_PATH], name[KESH_MAX_PATH], cached[KESH_MAX_PATH];
  fmg->fmgGetCacheDirectory(cacheDir, sizeof cacheDir);
  // The cache is searched by bare file name, without the folders of the given path.
  pathGetFileName(file, name, sizeof name);
  pathCombine(cacheDir, name, cached, sizeof cached);
  if (cacheFlag) *cacheFlag = fmg->fmgFileExists(cached, 1) ? 1 : 0;
  return 1;
}

}  // namespace netlink
