// The file manager through the real core services, on temporary directories
// and catalogs written by the kcat tool.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "DebugCapture.h"
#include "TestTemp.h"
#include "core/CoreServices.h"

namespace {

// The reference the core's own checksum is held against. crc32(0L, Z_NULL, 0) answers zlib's
// starting value, which the outer call carries on from; with no bytes it comes back unchanged, so
// an empty string gives 0.
uint32_t ZlibCrc(const std::string& bytes) {
  return static_cast<uint32_t>(
      crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

// Takes the low byte of each draw. The generator comes by reference and moves on, so two calls on
// it give different bytes, while a fixed seed repeats them from run to run.
std::string RandomBytes(std::mt19937& random, size_t size) {
  std::string out(size, '\0');
  for (char& c : out) c = static_cast<char>(random());
  return out;
}

// The fixed value for "abc" pins the result without zlib. The sizes run from one byte across the
// 255/256 edge to 100003.
TEST(Crc32, MatchesTheStandardAndZlib) {
  EXPECT_EQ(0x352441C2u, crc32Compute("abc", 3));
  EXPECT_EQ(0u, crc32Compute("", 0));
  std::mt19937 random(11);
  for (size_t size : {1u, 2u, 7u, 255u, 256u, 4096u, 100003u}) {
    std::string bytes = RandomBytes(random, size);
    EXPECT_EQ(ZlibCrc(bytes), crc32Compute(bytes.data(), bytes.size())) << "zlib's crc32, " << size << " bytes";
  }
}

// Gives each test a started core and a private directory: data is the base directory, cats takes
// the catalogs and src the files to be packed. The cache starts without a directory.
class FileManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Attached before coreInit so that start-up messages reach the capture as well; the Clear at
    // the end of SetUp then drops them, and a test sees only what it caused itself.
    capture.Attach(core.debug);
    ASSERT_EQ(1, coreInit(core));
    std::string pattern = testTempPath("kesh-fmg-XXXXXX");
    // mkdtemp writes the final name over the X characters in place, so it needs the string's own
    // buffer, and dir may be copied only afterwards.
    ASSERT_NE(nullptr, mkdtemp(pattern.data()));
    dir = pattern;
    mkdir((dir + "/data").c_str(), 0777);
    mkdir((dir + "/cats").c_str(), 0777);
    mkdir((dir + "/src").c_str(), 0777);
    char cwd[4096];
    ASSERT_NE(nullptr, getcwd(cwd, sizeof cwd));
    startDirectory = cwd;
    fmg = &core.files;
    fmg->fmgSetBaseDirectory((dir + "/data").c_str());
    capture.Clear();
  }
  // The core goes first so that files it holds open are closed, then the process leaves the tree,
  // and only then is the tree deleted. A failed chdir ends TearDown before the delete.
  void TearDown() override {
    coreShutdown(core);
    ASSERT_EQ(0, chdir(startDirectory.c_str()));
    std::string command = "rm -rf '" + dir + "'";
    ASSERT_EQ(0, std::system(command.c_str()));
  }

  // The temporary stream closes at the end of its statement, so the file is complete when the path
  // is returned. The parent directory must exist already.
  std::string Write(const std::string& relative, const std::string& bytes) {
    std::string path = dir + "/" + relative;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  // Packs the files (name, bytes) with kcat into cats/<name>; answers its path.
  std::string Pack(const std::string& name, const std::vector<std::pair<std::string, std::string>>& files) {
    std::string source = dir + "/src/" + name;
    mkdir(source.c_str(), 0777);
    std::string command = std::string(KESH_KCAT) + " " + dir + "/cats/" + name;
    for (const auto& f : files) command.append(" ").append(Write("src/" + name + "/" + f.first, f.second));
    EXPECT_EQ(0, std::system(command.c_str())) << command;
    return dir + "/cats/" + name;
  }
  // Reads from the handle's present position, so after a partial read it answers the rest. The
  // small default chunk forces many calls: the 11 bytes of "first-entry" arrive as 3, 3, 3 and 2.
  // The loop ends on 0 or less; chunk must not exceed the 256-byte buffer.
  std::string Read(int id, int chunk = 3) {
    std::string out;
    char buffer[256];
    for (int n; (n = fmg->fmgReadFile(id, buffer, chunk)) > 0;) out.append(buffer, static_cast<size_t>(n));
    return out;
  }
  // The text "<not found>" keeps a failed open apart from an empty file, which gives an empty
  // string. The handle is closed here, which the open-file counts checked by the tests depend on.
  std::string ReadWhole(const std::string& name) {
    int id = fmg->fmgOpenFile(name.c_str(), 0);
    if (id == -1) return "<not found>";
    std::string out = Read(id, 200);
    fmg->fmgCloseFile(id);
    return out;
  }

  CoreServices core;
  DebugCapture capture;
  FileManagerClass* fmg = nullptr;
  std::string dir, startDirectory;
};

TEST_F(FileManagerTest, RegisteredBetweenDllAndRndAndShutDownInReverse) {
  void* p = nullptr;
  ASSERT_EQ(1, core.interfaces.ifmGetInterface("FMG", &p));
  // The registry hands out the interface part as a void pointer, so the object is cast to
  // FMGInterface before the addresses are compared; with several bases the two can differ.
  EXPECT_EQ(static_cast<FMGInterface*>(fmg), p);
  core.interfaces.ifmReleaseInterface("FMG", &p);
  coreShutdown(core);

  CoreServices fresh;
  DebugCapture lines;
  lines.Attach(fresh.debug);
  ASSERT_EQ(1, coreInit(fresh));
  char base[KESH_MAX_PATH];
  fresh.files.fmgGetBaseDirectory(base, sizeof base);
  EXPECT_STREQ(".\\", base);
  // Files and catalogs left open by callers are closed by the shut-down.
  Write("data/left.txt", "left open");
  fresh.files.fmgSetBaseDirectory((dir + "/data").c_str());
  ASSERT_EQ(1, fresh.files.fmgAppendCatalog(Pack("left.cat", {{"INSIDE.INI", "x"}}).c_str()));
  int disk = fresh.files.fmgOpenFile("left.txt", 0);
  int inside = fresh.files.fmgOpenFile("inside.ini", 0);
  ASSERT_GE(disk, 0);
  ASSERT_GT(inside, 0);
  // With 1 as the second argument the answer is the catalog's own descriptor and not a shifted id.
  // That lets fcntl ask the system after the shut-down whether it is closed, before another open
  // could get the same number.
  int catalogDescriptor = fresh.files.fmgOpenFile("inside.ini", 1);
  coreShutdown(fresh);
  EXPECT_EQ(-1, fcntl(disk, F_GETFD)) << "the disk file was closed";
  EXPECT_EQ(-1, fcntl(catalogDescriptor, F_GETFD)) << "the catalog was closed";

  // Answers the index of the first line equal to the text, or n when there is none. An absent line
  // would therefore rank behind all others, so the file manager's lines are checked against n
  // before their places are compared.
  auto at = [&](const char* text) {
    return std::find(lines.lines.begin(), lines.lines.end(), text) - lines.lines.begin();
  };
  size_t n = lines.lines.size();
  ASSERT_LT(at("FileManager initialized..."), n);
  EXPECT_LT(at("DLL Library Manager initialized..."), at("FileManager initialized..."));
  ASSERT_LT(at("File Manager deinitialized..."), n);
  EXPECT_LT(at("File Manager deinitialized..."), at("DLL Library Manager deinitialized..."));
  EXPECT_FALSE(lines.Contains("Catalog file " + dir + "/cats/left.cat is still in use! (OpenFileCount = 1)"))
      << "open files are closed before the catalogs";
  ASSERT_EQ(1, coreInit(core));  // for TearDown
}

TEST_F(FileManagerTest, LookupOrderIsCacheThenDiskThenCatalogsInAppendOrder) {
  ASSERT_EQ(1, fmg->fmgAppendCatalog(Pack("first.cat", {{"Shared.ini", "first catalog"},
                                                         {"OnlyFirst.str", "only first"},
                                                         {"Disk.ini", "catalog copy"}})
                                         .c_str()));
  ASSERT_EQ(1, fmg->fmgAppendCatalog(
                   Pack("second.cat", {{"SHARED.INI", "second catalog"}, {"OnlySecond.lod", "only second"}}).c_str()));
  Write("data/Disk.ini", "disk copy");
  mkdir((dir + "/data/sub").c_str(), 0777);
  Write("data/sub/Nested.ini", "nested on disk");

  EXPECT_EQ("first catalog", ReadWhole("shared.ini")) << "catalogs in append order";
  EXPECT_EQ("only second", ReadWhole("onlysecond.LOD"));
  EXPECT_EQ("disk copy", ReadWhole("Disk.ini")) << "disk beats the catalog";
  EXPECT_EQ("disk copy", ReadWhole("DISK.INI")) << "disk names match in any case";
  EXPECT_EQ("only first", ReadWhole("menus\\text\\OnlyFirst.str"))
      << "a catalog is searched by the upper-cased file part alone";
  EXPECT_EQ("nested on disk", ReadWhole("sub\\nested.ini"));
  EXPECT_EQ("<not found>", ReadWhole("missing.ini"));
  EXPECT_TRUE(capture.Contains("File missing.ini not found!"));
  EXPECT_EQ("<not found>", ReadWhole("sub")) << "a directory is not a file";

  // The cache beats disk and catalogs, whatever directory the name had.
  std::string cache = dir + "/cache";
  fmg->fmgSetCacheDirectory(cache.c_str());
  struct stat st;
  EXPECT_EQ(0, stat(cache.c_str(), &st)) << "the cache directory is created";
  Write("cache/Disk.ini", "cached");
  Write("cache/shared.ini", "cached shared");
  EXPECT_EQ("disk copy", ReadWhole("Disk.ini")) << "cache off";
  fmg->fmgEnableCache(1);
  EXPECT_EQ("cached", ReadWhole("elsewhere\\Disk.ini"));
  EXPECT_EQ("cached shared", ReadWhole("SHARED.INI"));
  EXPECT_EQ(1, fmg->fmgFileExists("x\\shared.ini", 1));

  EXPECT_EQ(1, fmg->fmgFileExists("OnlyFirst.str", 0));
  EXPECT_EQ(0, fmg->fmgFileExists("OnlyFirst.str", 1)) << "disk only";
  EXPECT_EQ(0, fmg->fmgFileExists("", 0));
  EXPECT_EQ(10, fmg->fmgGetFileSize("OnlyFirst.str"));
  EXPECT_EQ(13, fmg->fmgGetFileSize("any\\shared.ini"));
  EXPECT_EQ(0, fmg->fmgGetFileSize("missing.ini"));
  EXPECT_EQ(0, fmg->GetOpenFileCount()) << "look-ups leave nothing open";
}

// Appending a listed catalog again only raises its user count. Two appends give one catalog with
// two users; the first remove leaves it searchable and the second takes it out.
TEST_F(FileManagerTest, CatalogsAreCountedAndRemovedWhenTheirLastUserIsDone) {
  std::string path = Pack("counted.cat", {{"COUNTED.INI", "counted"}});
  ASSERT_EQ(1, fmg->fmgAppendCatalog(path.c_str()));
  std::string upper = path;
  for (char& c : upper) c = static_cast<char>(toupper(c));
  ASSERT_EQ(1, fmg->fmgAppendCatalog(upper.c_str())) << "the same path in another case";
  EXPECT_EQ(1, fmg->GetCatalogCount());
  fmg->fmgRemoveCatalog(path.c_str());
  EXPECT_EQ("counted", ReadWhole("counted.ini")) << "appended twice, removed once";
  fmg->fmgRemoveCatalog(path.c_str());
  EXPECT_EQ(0, fmg->GetCatalogCount());
  EXPECT_EQ("<not found>", ReadWhole("counted.ini"));
  fmg->fmgRemoveCatalog(path.c_str());  // not in the list: nothing

  EXPECT_EQ(0, fmg->fmgAppendCatalog((dir + "/cats/none.cat").c_str()));
  EXPECT_TRUE(capture.Contains("Unable to open catalog file " + dir + "/cats/none.cat!"));
  EXPECT_TRUE(capture.Contains("Error opening catalog file " + dir + "/cats/none.cat!"));
  // The explicit lengths matter, since a NUL would otherwise end the literal. The pieces make 4 +
  // 12 + 4 + 8 = 28 bytes, which must be refused and leave the list empty.
  std::string bad = Write("cats/bad.cat", std::string("CAT\0", 4) + std::string(12, '\0') + "\xff\xff\xff\x7f" +
                                              std::string(8, '\0'));
  EXPECT_EQ(0, fmg->fmgAppendCatalog(bad.c_str()));
  EXPECT_TRUE(capture.Contains("Error opening catalog file " + bad + "!"));
  EXPECT_EQ(0, fmg->GetCatalogCount());
}

// Removing a catalog whose entries are open takes it out of the search at once,
// but it lives on until its last entry is closed: the handles read through it.
TEST_F(FileManagerTest, RemovedCatalogWaitsForItsOpenFiles) {
  std::string path = Pack("busy.cat", {{"BUSY.INI", "busy data"}, {"IDLE.INI", "idle"}});
  // The first pass removes by path, the second removes everything, and both must behave alike. The
  // Clear in each pass keeps the message of the first from satisfying the second.
  for (int removeAll = 0; removeAll < 2; ++removeAll) {
    capture.Clear();
    ASSERT_EQ(1, fmg->fmgAppendCatalog(path.c_str()));
    int id = fmg->fmgOpenFile("busy.ini", 0);
    ASSERT_GT(id, 0);
    char buffer[4];
    // Reading "busy" before the removal leaves the handle inside the entry, so the " data" read
    // afterwards shows that both the catalog and the position survived.
    ASSERT_EQ(4, fmg->fmgReadFile(id, buffer, 4));
    if (removeAll)
      fmg->fmgRemoveAllCatalogs();
    else
      fmg->fmgRemoveCatalog(path.c_str());
    EXPECT_TRUE(capture.Contains("Catalog file " + path + " is still in use! (OpenFileCount = 1)"));
    EXPECT_EQ(0, fmg->GetCatalogCount());
    EXPECT_EQ(0, fmg->fmgFileExists("idle.ini", 0));
    EXPECT_EQ(" data", Read(id));
    fmg->fmgCloseFile(id);
    EXPECT_EQ(0, fmg->GetOpenFileCount());
  }
}

TEST_F(FileManagerTest, HandlesOnOneCatalogKeepTheirOwnPositions) {
  ASSERT_EQ(1, fmg->fmgAppendCatalog(
                   Pack("pos.cat", {{"A.TXT", "aaaa-first-entry"}, {"B.TXT", "bbbb-second-entry"}}).c_str()));
  int a = fmg->fmgOpenFile("a.txt", 0);
  int b = fmg->fmgOpenFile("b.txt", 0);
  int a2 = fmg->fmgOpenFile("a.txt", 0);
  ASSERT_TRUE(a > 0 && b > 0 && a2 > 0);
  // 1 << 16 is 65536 and 2 << 16 is 131072. The low 16 bits stay zero, and the disk descriptors
  // checked in these tests lie below 65536, so the two kinds of id do not meet.
  EXPECT_EQ(65536, a) << "catalog ids are the counter shifted by 16";
  EXPECT_EQ(131072, b);
  char x[8] = {};
  EXPECT_EQ(5, fmg->fmgReadFile(a, x, 5));
  EXPECT_EQ("aaaa-", std::string(x, 5));
  EXPECT_EQ(5, fmg->fmgReadFile(b, x, 5));
  EXPECT_EQ("bbbb-", std::string(x, 5));
  EXPECT_EQ(2, fmg->fmgReadFile(a2, x, 2));
  EXPECT_EQ("aa", std::string(x, 2));
  // A caller given the catalog's own descriptor may move it.
  int raw = fmg->fmgOpenFile("b.txt", 1);
  ASSERT_GE(raw, 0);
  EXPECT_LT(raw, 65536);
  // Moves the shared file offset to the start of the catalog. The next reads must still give
  // "first-entry" and "second-entry", so the manager cannot rely on where the descriptor stands
  // and has to place it for the handle being read.
  ASSERT_EQ(0, lseek(raw, 0, SEEK_SET));
  EXPECT_EQ("first-entry", Read(a));
  EXPECT_EQ("second-entry", Read(b));

  // Seeks: absolute offsets in the catalog file, kept inside the entry.
  int start = fmg->fmgSeekFile(a2, 0, 0);
  EXPECT_EQ(start + 2, fmg->fmgSeekFile(a2, 2, 1));
  EXPECT_EQ(start + 2, fmg->fmgSeekFile(a2, 0, 2)) << "origin 2 leaves the position";
  // From start + 2, moving back 30 would leave the entry, so the position stops at its first byte.
  // The 1000 below stops at start + 16, the length of "aaaa-first-entry".
  EXPECT_EQ(start, fmg->fmgSeekFile(a2, -30, 1));
  EXPECT_EQ("aaaa-first-entry", Read(a2));
  EXPECT_EQ(start + 16, fmg->fmgSeekFile(a2, 1000, 0));
  EXPECT_EQ(0, fmg->fmgReadFile(a2, x, 8)) << "the next entry is out of reach";
  EXPECT_EQ(0, fmg->fmgWriteFile(a, "no", 2)) << "catalog files are read-only";
  for (int id : {a, b, a2}) fmg->fmgCloseFile(id);

  EXPECT_EQ(0, fmg->fmgReadFile(a, x, 1)) << "a closed id";
  EXPECT_EQ(0, fmg->fmgSeekFile(a, 0, 0));
  EXPECT_EQ(0, fmg->fmgReadFile(-1, x, 1));
  fmg->fmgCloseFile(12345);  // not open: nothing
}

// After 32767 opens the 15-bit counter wraps; ids of files still open are
// skipped, and no id is ever 0 or negative.
TEST_F(FileManagerTest, CatalogIdsNeverRepeatAnOpenIdWhenTheCounterWraps) {
  ASSERT_EQ(1, fmg->fmgAppendCatalog(Pack("wrap.cat", {{"KEEP.INI", "kept"}, {"CHURN.INI", "churn"}}).c_str()));
  int kept = fmg->fmgOpenFile("keep.ini", 0);
  int second = fmg->fmgOpenFile("keep.ini", 0);
  ASSERT_EQ(65536, kept);
  ASSERT_EQ(131072, second);
  char x;
  ASSERT_EQ(1, fmg->fmgReadFile(kept, &x, 1));
  int wrapped = 0;
  // 0x8000 + 4 is 32772 opens. Counter values 1 and 2 are held, so the first 32765 opens take 3 to
  // 32767; the counter then wraps past 0, 1 and 2, and the last 7 opens take 3 to 9.
  for (int i = 0; i < 0x8000 + 4; ++i) {
    int id = fmg->fmgOpenFile("churn.ini", 0);
    ASSERT_GT(id, 0) << "open " << i;
    ASSERT_NE(kept, id) << "open " << i;
    ASSERT_NE(second, id) << "open " << i;
    ASSERT_EQ(0, id & 0xFFFF);
    // Counter value 3 comes up at i = 0 and again at i = 32765, hence the 2 expected after the
    // loop. It can repeat because each churn file is closed before the next open.
    wrapped += id == 3 * 65536;
    fmg->fmgCloseFile(id);
  }
  EXPECT_EQ(2, wrapped) << "the counter did wrap";
  EXPECT_EQ("ept", Read(kept)) << "the kept file is untouched";
  fmg->fmgCloseFile(kept);
  fmg->fmgCloseFile(second);
}

TEST_F(FileManagerTest, CheckSumsMatchZlibOnDiskAndInCatalogs) {
  std::mt19937 random(3);
  std::string packed = RandomBytes(random, 70001);
  std::string disk = RandomBytes(random, 12345);
  ASSERT_EQ(1, fmg->fmgAppendCatalog(Pack("sums.cat", {{"PACKED.BIN", packed}, {"EMPTY.BIN", ""}}).c_str()));
  Write("data/disk.bin", disk);
  Write("data/zero.bin", "");
  EXPECT_EQ(ZlibCrc(packed), fmg->fmgGetCheckSum("packed.bin"));
  EXPECT_EQ(ZlibCrc(disk), fmg->fmgGetCheckSum("disk.bin"));
  EXPECT_EQ(0u, fmg->fmgGetCheckSum("zero.bin"));
  EXPECT_EQ(0u, fmg->fmgGetCheckSum("empty.bin"));
  EXPECT_EQ(0xFFFFFFFFu, fmg->fmgGetCheckSum("missing.bin"));
  EXPECT_EQ(1, fmg->fmgVerifyFile("packed.bin", 70001, ZlibCrc(packed)));
  // Size and checksum must both fit. Here the size is one short, next the checksum differs in one
  // bit, and last the failure value of a missing file is offered as its checksum and still
  // refused.
  EXPECT_EQ(0, fmg->fmgVerifyFile("packed.bin", 70000, ZlibCrc(packed)));
  EXPECT_EQ(0, fmg->fmgVerifyFile("packed.bin", 70001, ZlibCrc(packed) ^ 1));
  EXPECT_EQ(0, fmg->fmgVerifyFile("missing.bin", 0, 0xFFFFFFFFu));
  EXPECT_EQ(0, fmg->GetOpenFileCount());
}

// A catalog cut short on disk after it was appended: its last entry can no
// longer be read whole, and a checksum of the part would pass for another file.
TEST_F(FileManagerTest, CheckSumOfAFileThatCannotBeReadWholeIsMinusOne) {
  std::mt19937 random(5);
  std::string tail = RandomBytes(random, 5000);
  std::string path = Pack("cut.cat", {{"TAIL.BIN", tail}});
  ASSERT_EQ(1, fmg->fmgAppendCatalog(path.c_str()));
  struct stat st;
  ASSERT_EQ(0, stat(path.c_str(), &st));
  // The cut comes after the append, so the catalog is already listed and the look-up still finds
  // the entry; it is the read of its 5000 bytes that fails.
  ASSERT_EQ(0, truncate(path.c_str(), st.st_size - 1000));
  capture.Clear();
  EXPECT_EQ(0xFFFFFFFFu, fmg->fmgGetCheckSum("tail.bin"));
  EXPECT_TRUE(capture.Contains("fmgGetCheckSum: unable to read tail.bin!"));
  EXPECT_EQ(0, fmg->fmgVerifyFile("tail.bin", 5000, 0xFFFFFFFFu)) << "-1 is no checksum";
  EXPECT_EQ(0, fmg->GetOpenFileCount());
}

TEST_F(FileManagerTest, CreatedFilesAreWrittenUnderTheBaseDirectory) {
  int id = fmg->fmgCreateFile("out.bin");
  ASSERT_GE(id, 0);
  EXPECT_LT(id, 65536);
  EXPECT_EQ(5, fmg->fmgWriteFile(id, "hello", 5));
  EXPECT_EQ(0, fmg->fmgWriteFile(id, "x", 0));
  fmg->fmgCloseFile(id);
  EXPECT_EQ("hello", ReadWhole("out.bin"));
  id = fmg->fmgOpenFile("out.bin", 0);
  EXPECT_EQ(3, fmg->fmgSeekFile(id, 3, 0));
  // Offset 0 from the end gives 5, the length of "hello"; on a catalog id the same call leaves the
  // position where it is.
  EXPECT_EQ(5, fmg->fmgSeekFile(id, 0, 2)) << "disk files seek as lseek does";
  fmg->fmgCloseFile(id);
  EXPECT_EQ(-1, fmg->fmgCreateFile("no-such-dir\\out.bin"));
  EXPECT_TRUE(capture.Contains("Unable to create file no-such-dir\\out.bin!"));

  fmg->fmgSetBaseDirectory("");
  char base[KESH_MAX_PATH];
  fmg->fmgGetBaseDirectory(base, sizeof base);
  EXPECT_STREQ(".\\", base);
}

TEST_F(FileManagerTest, DirectoryStackRestoresTheWorkingDirectory) {
  char before[4096], now[4096];
  ASSERT_NE(nullptr, getcwd(before, sizeof before));
  fmg->fmgPopDirectory();  // empty stack: nothing
  ASSERT_NE(nullptr, getcwd(now, sizeof now));
  EXPECT_STREQ(before, now);

  EXPECT_EQ(1, fmg->fmgDirectoryExists((dir + "/data").c_str()));
  EXPECT_EQ(0, fmg->fmgDirectoryExists((dir + "/nothing").c_str()));
  EXPECT_EQ(0, fmg->fmgChangeDirectory(""));
  ASSERT_NE(nullptr, getcwd(now, sizeof now));
  EXPECT_STREQ(before, now);
  EXPECT_EQ(0, fmg->GetDirectoryStackDepth());

  // Pushing stores the present directory without leaving it, so each push comes before its change.
  // The pops then undo the changes in reverse: from cats to data, from data to the start.
  ASSERT_EQ(1, fmg->fmgPushDirectory());
  ASSERT_EQ(1, fmg->fmgChangeDirectory((dir + "/data").c_str()));
  ASSERT_EQ(1, fmg->fmgPushDirectory());
  ASSERT_EQ(1, fmg->fmgChangeDirectory("..\\cats"));
  ASSERT_NE(nullptr, getcwd(now, sizeof now));
  // getcwd answers a path with symbolic links resolved, so this comparison needs the path of the
  // temporary directory to contain none.
  EXPECT_EQ(dir + "/cats", now);
  fmg->fmgPopDirectory();
  ASSERT_NE(nullptr, getcwd(now, sizeof now));
  EXPECT_EQ(dir + "/data", now);
  fmg->fmgPopDirectory();
  ASSERT_NE(nullptr, getcwd(now, sizeof now));
  EXPECT_STREQ(before, now);
}

TEST_F(FileManagerTest, CacheFilesAreWrittenAndClearedOnlyWhenTheCacheIsOn) {
  std::string cache = dir + "/cache";
  fmg->fmgSetCacheDirectory(cache.c_str());
  char text[KESH_MAX_PATH];
  fmg->fmgGetCacheDirectory(text, sizeof text);
  EXPECT_EQ(cache, text);
  EXPECT_EQ(0, fmg->fmgWriteCacheFile("a\\b\\Plane.dat", "1234", 4)) << "cache off";
  EXPECT_TRUE(capture.Contains("Unable to create cache file a\\b\\Plane.dat!"));
  fmg->fmgEnableCache(1);
  EXPECT_EQ(0, fmg->fmgWriteCacheFile("Plane.dat", "1234", 0));
  EXPECT_EQ(0, fmg->fmgWriteCacheFile("Plane.dat", nullptr, 4));
  // Only the file part of the name is used: the entry lands in cache/Plane.dat, and no directories
  // a and b are needed.
  EXPECT_EQ(1, fmg->fmgWriteCacheFile("a\\b\\Plane.dat", "1234", 4));
  EXPECT_EQ("1234", ReadWhole("somewhere\\plane.dat"));
  mkdir((cache + "/keep").c_str(), 0777);
  Write("cache/other.txt", "x");
  Write("cache/noext", "x");
  fmg->fmgClearCache();
  struct stat st;
  EXPECT_NE(0, stat((cache + "/Plane.dat").c_str(), &st));
  EXPECT_NE(0, stat((cache + "/other.txt").c_str(), &st));
  EXPECT_NE(0, stat((cache + "/noext").c_str(), &st));
  EXPECT_EQ(0, stat((cache + "/keep").c_str(), &st)) << "directories stay";
  char now[4096];
  ASSERT_NE(nullptr, getcwd(now, sizeof now));
  EXPECT_EQ(startDirectory, now);
  EXPECT_EQ(0, fmg->GetDirectoryStackDepth());
}

// The working directory is the program's own folder: a cache folder that is
// missing, unusable or the working directory itself must clear nothing there.
TEST_F(FileManagerTest, ClearingAnEmptyOrUnusableCacheKeepsTheWorkingDirectory) {
  std::string home = dir + "/home";
  mkdir(home.c_str(), 0777);
  Write("home/startup.ini", "[Debug]\r\n");
  Write("home/Kesh", "program");
  Write("home/afile", "a plain file, not a folder");
  // The link has another name than home but leads to it, so comparing names would not be enough to
  // see that it is the working directory.
  ASSERT_EQ(0, symlink(home.c_str(), (dir + "/link").c_str()));
  ASSERT_EQ(0, chdir(home.c_str()));
  const std::string linked = dir + "/link";
  const std::string working = " is the working directory, nothing cleared!";
  struct Case {
    // False means that fmgSetCacheDirectory is not called at all, which is told apart from setting
    // an empty name.
    bool set;
    std::string directory;
    std::string message;
  };
  // The order counts: once a case has set a directory, the never-set state is gone for the cases
  // after it. An empty name is reported as the current directory.
  const Case cases[] = {
      {false, "", "fmgClearCache: no cache directory set, nothing cleared."},  // first: as started
      {true, "", "fmgClearCache: cache directory .\\" + working},
      {true, ".", "fmgClearCache: cache directory ." + working},
      {true, linked, "fmgClearCache: cache directory " + linked + working},
      {true, "afile", "fmgClearCache: unable to enter cache directory afile, nothing cleared!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.set ? "\"" + c.directory + "\"" : "never set");
    if (c.set) fmg->fmgSetCacheDirectory(c.directory.c_str());
    fmg->fmgEnableCache(1);
    fmg->fmgClearCache();
    EXPECT_TRUE(capture.Contains(c.message)) << c.message;
    struct stat st;
    EXPECT_EQ(0, stat((home + "/startup.ini").c_str(), &st));
    EXPECT_EQ(0, stat((home + "/Kesh").c_str(), &st));
    EXPECT_EQ(0, stat((home + "/afile").c_str(), &st));
    char now[4096];
    ASSERT_NE(nullptr, getcwd(now, sizeof now));
    EXPECT_EQ(home, now);
  }
}

}  // namespace
