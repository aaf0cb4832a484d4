// The catalog reader against catalogs written by the kcat tool and against
// damaged directories built byte by byte here.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "DebugCapture.h"
#include "TestTemp.h"
#include "core/CatalogFile.h"
#include "core/CoreServices.h"

namespace {

// A catalog's fields as they will be written; Layout fills them consistently
// and a test then damages the one it is about.
struct RawCatalog {
  // The explicit length keeps the zero in the string. Without it the constructor would stop after
  // three characters and every later field would sit one byte too early.
  std::string signature = std::string("CAT\0", 4);
  int32_t fileCount = 0;
  int32_t extensionCount = 0;
  int32_t dataSize = 0;
  // The length is kept apart from the name, so that a test can write a number that disagrees with
  // the bytes after it.
  struct File {
    int32_t offset;
    int32_t length;     // the name length field
    std::string name;   // the bytes that follow it
  };
  std::vector<File> files;
  std::vector<std::string> extensions;  // each written with its zero, length counting it
  std::string data;
  // The default is larger than any string's size, so Bytes leaves the file whole unless a test
  // sets a cut.
  size_t cutAt = std::string::npos;      // truncate the file here

  // Writes the lowest byte first: 28 becomes 1C 00 00 00. The cast to unsigned lets negative test
  // values go out as their bit pattern.
  static void Put(std::string& out, int32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(static_cast<uint32_t>(v) >> (8 * i)));
  }
  // The header takes 4 + 12 + 3 * 4 = 28 bytes, then come the file entries, the extensions and the
  // data. Counts and sizes are written from their own fields and not from the vectors, which is
  // what lets a test make them lie.
  std::string Bytes() const {
    std::string out = signature;
    out.append(12, '\0');
    Put(out, fileCount);
    Put(out, extensionCount);
    Put(out, dataSize);
    for (const File& f : files) {
      Put(out, f.offset);
      Put(out, f.length);
      out += f.name;
    }
    for (const std::string& e : extensions) {
      // Unlike a file name's length, this one is computed from the text. A test that wants a bad
      // extension length has to lengthen the text: 300 characters are written as 301.
      Put(out, static_cast<int32_t>(e.size() + 1));
      out += e;
      out.push_back('\0');
    }
    out += data;
    // The cut comes last, so cutAt is an offset in the finished file, header included.
    return cutAt < out.size() ? out.substr(0, cutAt) : out;
  }
};

// Names and contents in directory order; offsets follow the directory.
RawCatalog Layout(const std::vector<std::pair<std::string, std::string>>& files,
                  const std::vector<std::string>& extensions) {
  RawCatalog raw;
  raw.fileCount = static_cast<int32_t>(files.size());
  raw.extensionCount = static_cast<int32_t>(extensions.size());
  // Starts at the header's 28 bytes. The whole directory has to be measured before the first
  // offset can be given, because the data begins where the directory ends.
  int32_t directory = 28;
  for (const auto& f : files) directory += 8 + static_cast<int32_t>(f.first.size()) + 1;
  for (const auto& e : extensions) directory += 4 + static_cast<int32_t>(e.size()) + 1;
  int32_t offset = directory;
  // Data is laid end to end without gaps. No entry stores its size, so it can only come from the
  // distance to the next offset or, for the last entry, to the end of the data.
  for (const auto& f : files) {
    // The length counts the closing zero: 10 for ALPHA.INI, followed by its 9 characters and the
    // zero.
    raw.files.push_back({offset, static_cast<int32_t>(f.first.size() + 1), f.first + std::string(1, '\0')});
    offset += static_cast<int32_t>(f.second.size());
    raw.data += f.second;
  }
  raw.dataSize = static_cast<int32_t>(raw.data.size());
  raw.extensions = extensions;
  return raw;
}

// The damage cases rely on these numbers. The entries take 18, 17 and 18 bytes and the extensions
// 8 each, so the directory ends at 28 + 53 + 16 = 97. The contents of 10, 4 and 11 bytes start at
// 97, 107 and 111, and the file ends at 122. Changing a name, a content or an extension here moves
// the cuts and the offsets expected in the messages.
RawCatalog ThreeFiles() {
  return Layout({{"ALPHA.INI", "alpha data"}, {"BETA.STR", "beta"}, {"GAMMA.INI", "gamma gamma"}},
                {"INI", "STR"});
}

class CatalogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Attached before the core starts; the Clear at the end of SetUp then drops the start-up
    // lines, so a test sees only its own.
    capture.Attach(core.debug);
    ASSERT_EQ(1, coreInit(core));
    std::string pattern = testTempPath("kesh-cat-XXXXXX");
    // mkdtemp replaces the X characters in place, which is why it is given the string's own
    // buffer.
    ASSERT_NE(nullptr, mkdtemp(pattern.data()));
    dir = pattern;
    capture.Clear();
  }
  void TearDown() override {
    coreShutdown(core);
    std::string command = "rm -rf '" + dir + "'";
    ASSERT_EQ(0, std::system(command.c_str()));
  }
  std::string Write(const std::string& name, const std::string& bytes) {
    std::string path = dir + "/" + name;
    // The temporary stream is closed at the end of this statement, so the bytes are written out
    // before a caller opens the path. An existing file of that name is replaced.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  bool Logged(const std::string& text) const { return capture.Contains(text); }

  // Reads an open entry to its end in chunks of the given size.
  static std::string ReadAll(CatalogFileClass& catalog, FileHandle* handle, int chunk) {
    std::string out;
    std::vector<char> buffer(static_cast<size_t>(chunk));
    for (;;) {
      int n = catalog.Read(handle, buffer.data(), chunk);
      // Stops at the end of the entry and on an error alike; a failed read therefore shows up as
      // content that is too short.
      if (n <= 0) break;
      out.append(buffer.data(), static_cast<size_t>(n));
    }
    return out;
  }

  CoreServices core;
  DebugCapture capture;
  std::string dir;
};

TEST_F(CatalogTest, CatalogWrittenByKcatReadsBackByteExact) {
  // A fixed seed gives the same sizes and contents on every run.
  std::mt19937 random(7);
  struct Source {
    std::string name, bytes;
  };
  // Mixed case, an empty file, a file without extension, a 300 kB file that
  // spans the reader's buffer, and a name of 255 characters (the longest the file system takes).
  std::vector<Source> sources = {{"Zulu.ini", ""}, {"alpha.Lod", ""}, {"README", ""},
                                 {"big.bin", ""},  {"m.str", ""},     {std::string(251, 'n') + ".ini", ""}};
  for (Source& s : sources) {
    size_t size = s.name == "Zulu.ini" ? 0 : s.name == "big.bin" ? 300000 : random() % 5000;
    for (size_t i = 0; i < size; ++i) s.bytes.push_back(static_cast<char>(random()));
  }
  std::string command = std::string(KESH_KCAT) + " " + dir + "/packed.cat";
  // The names are passed in the unsorted order of the list, so the order checked below is the
  // tool's own work.
  for (const Source& s : sources) command.append(" ").append(Write(s.name, s.bytes));
  ASSERT_EQ(0, std::system(command.c_str()));

  CatalogFileClass catalog((dir + "/packed.cat").c_str());
  ASSERT_TRUE(catalog.IsOpen());
  EXPECT_EQ(static_cast<int>(sources.size()), catalog.GetFileCount());
  EXPECT_EQ(static_cast<int>(sources.size()), catalog.GetHeader().fileCount);
  // Six files give five extensions because INI occurs twice and is listed once.
  EXPECT_EQ(5, catalog.GetExtensionCount()) << "INI, LOD, STR, BIN and the empty one of README";
  for (int i = 1; i < catalog.GetFileCount(); ++i)
    EXPECT_LT(std::string(catalog.GetEntry(i - 1)->name), std::string(catalog.GetEntry(i)->name))
        << "kcat sorts by upper-cased name";
  int32_t id = 1 << 16;
  for (const Source& s : sources) {
    std::string upper = s.name;
    for (char& c : upper) c = static_cast<char>(toupper(c));
    size_t dot = upper.rfind('.');
    // The extension is what follows the last dot; README has none and is looked up with an empty
    // one.
    std::string extension = dot == std::string::npos ? "" : upper.substr(dot + 1);
    ASSERT_EQ(1, catalog.FindFile(upper.c_str(), extension.c_str())) << s.name;
    EXPECT_EQ(static_cast<int32_t>(s.bytes.size()), catalog.GetFoundSize());
    // Looking the same name up again must succeed too. OpenFound takes no name and opens what the
    // last look-up found, so no other FindFile may come between the two.
    ASSERT_EQ(1, catalog.FindFile(upper.c_str(), extension.c_str()));
    FileHandle* handle = catalog.OpenFound(id++);
    ASSERT_NE(nullptr, handle);
    // An odd chunk size makes the reads fall across the reader's buffer limits. The 300,000-byte
    // file takes 73 full chunks and a last one of 1,211 bytes; the empty file ends at the first
    // read.
    EXPECT_EQ(s.bytes, ReadAll(catalog, handle, 4093)) << s.name;
    catalog.CloseFile(handle);
  }
  EXPECT_EQ(0, catalog.GetOpenFileCount());
}

TEST_F(CatalogTest, EmptyCatalogOpensAndFindsNothing) {
  CatalogFileClass catalog(Write("empty.cat", Layout({}, {}).Bytes()).c_str());
  ASSERT_TRUE(catalog.IsOpen());
  EXPECT_EQ(0, catalog.FindFile("ALPHA.INI", "INI"));
  // After a look-up that found nothing there is no entry to open, and the answer is null.
  EXPECT_EQ(nullptr, catalog.OpenFound(1 << 16));
}

TEST_F(CatalogTest, NameLengthCountsItsZeroAndStaysBelow260) {
  struct Case {
    int32_t length;
    bool opens;
  } cases[] = {{259, true}, {260, false}, {-1, false}, {INT32_MAX, false}};
  // 259 is the largest length accepted. The negative and the huge value have to be refused before
  // they serve as a size to read.
  for (const Case& c : cases) {
    capture.Clear();
    // 258 characters and the zero: 259 bytes, whatever the count says.
    RawCatalog raw = Layout({{std::string(258, 'L'), "x"}}, {""});
    // Only the number changes while the name's bytes stay as they are, so it is the field itself
    // that is being judged.
    raw.files[0].length = c.length;
    CatalogFileClass catalog(Write("names.cat", raw.Bytes()).c_str());
    EXPECT_EQ(c.opens, catalog.IsOpen() != 0) << c.length;
    if (c.opens) {
      EXPECT_EQ(1, catalog.FindFile(std::string(258, 'L').c_str(), ""));
    } else {
      EXPECT_TRUE(Logged("Error while reading catalog " + dir + "/names.cat: invalid filename length " +
                         std::to_string(c.length) + "!"))
          << c.length;
    }
  }
}

// Every case is a catalog that must be refused with its message, before any
// entry can be read and without allocating for a count the file cannot hold.
TEST_F(CatalogTest, DamagedCatalogsAreRefusedWithAMessage) {
  // The cuts follow the layout of ThreeFiles. At 28 + 20 only 20 bytes remain, too few for three
  // entries whose two numbers alone take 24, so the count is blamed. At 28 + 18 + 8 + 4 the second
  // entry has its numbers but only four bytes of its name. Swapping the offsets 107 and 111 leaves
  // entry 2 starting before entry 1, so entry 2 is reported.
  struct Case {
    const char* what;
    // A plain function pointer is enough because none of the lambdas captures anything.
    void (*damage)(RawCatalog&);
    // A printf format with one %s, filled with the catalog's path below.
    const char* message;  // after "<path>"
  } cases[] = {
      {"short header", [](RawCatalog& r) { r.cutAt = 20; }, "Error reading CatalogHeader for %s!"},
      {"signature", [](RawCatalog& r) { r.signature = std::string("CAB\0", 4); }, "%s is not a catalog file!"},
      {"huge file count", [](RawCatalog& r) { r.fileCount = 0x7FFFFFFF; },
       "Error while reading catalog %s: invalid file count 2147483647!"},
      {"negative file count", [](RawCatalog& r) { r.fileCount = -3; },
       "Error while reading catalog %s: invalid file count -3!"},
      {"huge extension count", [](RawCatalog& r) { r.extensionCount = 0x40000000; },
       "Error while reading catalog %s: invalid extension count 1073741824!"},
      {"truncated before the entries", [](RawCatalog& r) { r.cutAt = 28 + 20; },
       "Error while reading catalog %s: invalid file count 3!"},
      {"truncated name", [](RawCatalog& r) { r.cutAt = 28 + 18 + 8 + 4; },
       "Error while reading catalog %s: unable to read filename 1!"},
      {"truncated entry", [](RawCatalog& r) { r.cutAt = 28 + 18 + 17 + 3; },
       "Error while reading catalog %s: unable to read file entry 2!"},
      {"extension length", [](RawCatalog& r) { r.extensions[0] = std::string(300, 'E'); },
       "Error while reading catalog %s: invalid extension length 301!"},
      {"out of order", [](RawCatalog& r) { std::swap(r.files[1].offset, r.files[2].offset); },
       "Error while reading catalog %s: file directory out of order at entry 2!"},
      {"data inside the directory", [](RawCatalog& r) { r.files[0].offset -= 8; },
       "Error while reading catalog %s: file data at 89 overlaps the directory!"},
      {"negative offset", [](RawCatalog& r) { r.files[0].offset = -100; },
       "Error while reading catalog %s: file data at -100 overlaps the directory!"},
      {"data past the end", [](RawCatalog& r) { r.dataSize += 1; },
       "Error while reading catalog %s: file data runs past the end of the file!"},
      {"truncated data", [](RawCatalog& r) { r.cutAt = 97 + 20; },
       "Error while reading catalog %s: file data runs past the end of the file!"},
      {"negative data size", [](RawCatalog& r) { r.dataSize = -1; },
       "Error while reading catalog %s: invalid data size -1!"},
      {"last entry past its data", [](RawCatalog& r) { r.files[2].offset += 100; },
       "Error while reading catalog %s: entry 2 lies past the end of the file data!"},
  };
  for (const Case& c : cases) {
    capture.Clear();
    // Each case damages a fresh layout, so that one damage cannot hide behind another.
    RawCatalog raw = ThreeFiles();
    c.damage(raw);
    std::string path = Write("damaged.cat", raw.Bytes());
    CatalogFileClass catalog(path.c_str());
    EXPECT_FALSE(catalog.IsOpen()) << c.what;
    // A refused catalog must still answer look-ups, with 0, instead of searching a half-read
    // directory.
    EXPECT_EQ(0, catalog.FindFile("ALPHA.INI", "INI")) << c.what;
    char expected[512];
    snprintf(expected, sizeof expected, c.message, path.c_str());
    EXPECT_TRUE(Logged(expected)) << c.what << ": " << (capture.lines.empty() ? "" : capture.lines.back());
  }
}

TEST_F(CatalogTest, HandlesKeepTheirOwnPositionsAndStayInsideTheirEntries) {
  CatalogFileClass catalog(Write("three.cat", ThreeFiles().Bytes()).c_str());
  ASSERT_TRUE(catalog.IsOpen());
  ASSERT_EQ(1, catalog.FindFile("ALPHA.INI", "INI"));
  FileHandle* alpha = catalog.OpenFound(1 << 16);
  // The second look-up may replace the found entry because alpha has already been opened from it.
  ASSERT_EQ(1, catalog.FindFile("GAMMA.INI", "INI"));
  FileHandle* gamma = catalog.OpenFound(2 << 16);
  ASSERT_TRUE(alpha && gamma);
  char buffer[64] = {};
  // Alternating reads: each continues where it stopped.
  EXPECT_EQ(3, catalog.Read(alpha, buffer, 3));
  EXPECT_EQ("alp", std::string(buffer, 3));
  EXPECT_EQ(3, catalog.Read(gamma, buffer, 3));
  EXPECT_EQ("gam", std::string(buffer, 3));
  // Both entries lie in one file. If the handles shared a position, this read would continue in
  // gamma and give "ma " instead.
  EXPECT_EQ(3, catalog.Read(alpha, buffer, 3));
  EXPECT_EQ("ha ", std::string(buffer, 3));
  // A read past the end gives the rest of the entry, then nothing.
  EXPECT_EQ(4, catalog.Read(alpha, buffer, 64));
  // Six of the ten bytes were read before, so asking for 64 gives the four that are left.
  EXPECT_EQ("data", std::string(buffer, 4));
  EXPECT_EQ(0, catalog.Read(alpha, buffer, 64));

  // Seeks answer absolute offsets in the catalog file and never leave the entry.
  const int32_t start = gamma->start;
  EXPECT_EQ(start + 5, catalog.Seek(gamma, 5, 0));
  // Origin 0 counts from the entry's start and origin 1 from the current position: 5 + 2 = 7.
  EXPECT_EQ(start + 7, catalog.Seek(gamma, 2, 1));
  EXPECT_EQ(start + 7, catalog.Seek(gamma, 0, 2)) << "origin 2 keeps the position";
  // With origin 2 the offset is ignored altogether, even one that would leave the entry.
  EXPECT_EQ(start + 7, catalog.Seek(gamma, -100, 2));
  EXPECT_EQ(start, catalog.Seek(gamma, -4, 0)) << "before the entry lies the previous one";
  EXPECT_EQ(3, catalog.Read(gamma, buffer, 3));
  EXPECT_EQ("gam", std::string(buffer, 3));
  EXPECT_EQ(start, catalog.Seek(gamma, -1000, 1));
  // The limit is the entry's size of 11, one past its last byte. Standing there is allowed, and a
  // read from there gives 0.
  EXPECT_EQ(start + 11, catalog.Seek(gamma, 1000, 1)) << "past the end lies the next entry";
  EXPECT_EQ(0, catalog.Read(gamma, buffer, 64));
  // Adding the entry's start to this offset in 32 bits would overflow; the result must still be
  // the entry's end.
  EXPECT_EQ(start + 11, catalog.Seek(gamma, INT32_MAX, 0)) << "no overflow";
  EXPECT_EQ(start, catalog.Seek(gamma, INT32_MIN, 1));

  // A catalog with open entries refuses to close: their handles read through it.
  EXPECT_EQ(0, catalog.Close());
  EXPECT_TRUE(Logged("Catalog file " + dir + "/three.cat is still in use! (OpenFileCount = 2)"));
  EXPECT_TRUE(catalog.IsOpen());
  // The last seek left gamma at its start, so these three bytes show that the refused Close
  // changed nothing for open handles.
  EXPECT_EQ(3, catalog.Read(gamma, buffer, 3));
  catalog.CloseFile(alpha);
  catalog.CloseFile(gamma);
  // Close succeeds only now that both handles have been given back.
  EXPECT_EQ(1, catalog.Close());
  EXPECT_FALSE(catalog.IsOpen());
}

TEST_F(CatalogTest, FindNeedsTheExtensionInTheExtensionList) {
  // BETA.STR is in the tree, but the catalog says it holds only INI files.
  RawCatalog raw = ThreeFiles();
  raw.extensions = {"INI"};
  // The count is a field of its own and has to follow the shortened list, or the reader would look
  // for a second extension in the data.
  raw.extensionCount = 1;
  // One extension entry fewer moves the data 8 bytes down.
  for (auto& f : raw.files) f.offset -= 8;
  CatalogFileClass catalog(Write("ini-only.cat", raw.Bytes()).c_str());
  ASSERT_TRUE(catalog.IsOpen());
  EXPECT_EQ(1, catalog.FindFile("ALPHA.INI", "INI"));
  EXPECT_EQ(1, catalog.FindFile("alpha.ini", "ini")) << "compares without regard to case";
  // The file's entry is still in the directory; only the missing extension makes the look-up fail.
  EXPECT_EQ(0, catalog.FindFile("BETA.STR", "STR"));
  // The reverse case: the extension is listed, but no entry has the name.
  EXPECT_EQ(0, catalog.FindFile("DELTA.INI", "INI"));
}

TEST_F(CatalogTest, LargeSortedDirectoryBuildsAShallowTree) {
  std::vector<std::pair<std::string, std::string>> files;
  // The zero-padded numbers make the names ascend. Inserted one by one in that order, they would
  // turn an unbalanced tree into a chain 10,000 entries deep.
  for (int i = 0; i < 10000; ++i) {
    char name[32];
    snprintf(name, sizeof name, "FILE%05d.DAT", i);
    // One byte for each file, the low eight bits of its number, so the size found below has to be
    // 1.
    files.emplace_back(name, std::string(1, static_cast<char>(i)));
  }
  CatalogFileClass catalog(Write("large.cat", Layout(files, {"DAT"}).Bytes()).c_str());
  ASSERT_TRUE(catalog.IsOpen());
  // Eleven look-ups, from entry 0 to entry 9970, spread over the whole directory.
  for (int i = 0; i < 10000; i += 997) {
    ASSERT_EQ(1, catalog.FindFile(files[static_cast<size_t>(i)].first.c_str(), "DAT"));
    EXPECT_EQ(1, catalog.GetFoundSize());
  }
}

}  // namespace
