// The real Mender2 of the run tree, run in folders of its own: its start as
// Mender.ini chooses, its three commands with their options, the fields it
// keeps, and patches between the sample data's catalogs compared with cmp.
#include "CatalogFile.h"
#include "MenderTestSupport.h"
#include "PatchCreate.h"

namespace {

using namespace mendertest;

const std::string kMender = std::string(KESH_RUN_DIR) + "/Mender2";

RunResult mender(const std::string& folder, const std::vector<std::string>& arguments) {
  return runProgram(kMender, arguments, folder);
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The keys of [Mender] as the file holds them, in order.
std::vector<std::pair<std::string, std::string>> menderKeys(const std::string& ini) {
  std::vector<std::pair<std::string, std::string>> keys;
  std::istringstream lines(readFile(ini));
  std::string line;
  bool inSection = false;
  while (std::getline(lines, line)) {
    // The settings written here end lines with CR LF and getline stops at LF, so the CR would stay
    // on the value.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line[0] == '[') inSection = line == "[Mender]";
    size_t equals = line.find('=');
    if (inSection && equals != std::string::npos) keys.emplace_back(line.substr(0, equals), line.substr(equals + 1));
  }
  return keys;
}

std::string keyValue(const std::string& ini, const std::string& key) {
  for (const auto& [name, value] : menderKeys(ini))
    if (name == key) return value;
  // "<missing>" tells an absent key from one stored empty.
  return "<missing>";
}

// From old to new, A.INI stays, B.LOD changes at its size, C.TXT goes and E.DDS comes. That makes
// the two changed files the tests look for, B.LOD and E.DDS; a file that goes is neither counted
// nor listed.
Files oldFiles() { return {{"A.INI", "alpha"}, {"B.LOD", std::string(3000, 'b')}, {"C.TXT", "charlie"}}; }
Files newFiles() { return {{"A.INI", "alpha"}, {"B.LOD", std::string(3000, 'B')}, {"E.DDS", "echo"}}; }

// Each test gets a fresh folder: release/ with both catalogs, players/ for the patch and the
// catalog it is applied to. Mender.ini is read from the working folder, so the stored fields of
// one test don't reach another.
class Mender2Test : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(m_Dir.Path().empty());
    std::filesystem::create_directories(m_Dir.File("release"));
    std::filesystem::create_directories(m_Dir.File("players"));
    packCatalog(m_Dir.File("release/Data.cat"), oldFiles());
    packCatalog(m_Dir.File("release/next.cat"), newFiles());
  }
  std::string Ini() const { return m_Dir.File("Mender.ini"); }
  // The patch of the two releases in players/, with the old catalog beside it.
  void MakePatch() {
    ASSERT_EQ(mender::patchCreate(m_Dir.File("release/Data.cat").c_str(), m_Dir.File("release/next.cat").c_str(),
                                  m_Dir.File("players/update.pat").c_str(), ""),
              1);
    // The patch carries the title of the old catalog, Data, and apply looks for that catalog
    // beside the patch, so the copy keeps its name.
    std::filesystem::copy_file(m_Dir.File("release/Data.cat"), m_Dir.File("players/Data.cat"));
  }

  TestTempDir m_Dir{"mender2"};
};

// Without ApplyPatch a bare start prints the commands and the fields and writes the seven keys
// back. The one stored value survives, SrcDirectory falls back to the working folder and
// PatchFilename is stored empty.
TEST_F(Mender2Test, AloneWithoutApplyPatchShowsTheCommandsAndKeepsTheSevenKeys) {
  writeFile(Ini(), "[Mender]\r\nSrcFilename=/somewhere/Old.cat\r\n");
  RunResult run = mender(m_Dir.Path(), {});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(contains(run.out, "Mender2 create")) << run.out;
  EXPECT_TRUE(contains(run.out, "SrcFilename   = /somewhere/Old.cat")) << run.out;
  std::vector<std::pair<std::string, std::string>> keys = menderKeys(Ini());
  std::vector<std::string> names;
  for (const auto& key : keys) names.push_back(key.first);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"DiffFilename", "DstDirectory", "DstFilename", "OutDirectory",
                                             "PatchFilename", "SrcDirectory", "SrcFilename"}));
  EXPECT_EQ(keyValue(Ini(), "SrcFilename"), "/somewhere/Old.cat");
  EXPECT_EQ(keyValue(Ini(), "SrcDirectory"), std::filesystem::canonical(m_Dir.Path()).string());
  EXPECT_EQ(keyValue(Ini(), "PatchFilename"), "");
}

// Runs three cases from the same old catalog. Success gives status 0 and the new catalog, a
// damaged patch status 1 and the old catalog untouched; in each case the log, when named, equals
// standard error byte for byte, and Mender.ini stays as written.
TEST_F(Mender2Test, AloneWithApplyPatchAppliesUnattended) {
  MakePatch();
  struct Case {
    const char* what;
    std::string settings;
    bool spoil;
    int status;
    const char* line;  // on standard error, and in the log when one is named
  };
  const Case cases[] = {
      {"with a log", "[Mender]\r\nApplyPatch=players/update.pat\r\nLogFile=apply.log\r\n", false, 0,
       "Patch Successful! number of files changed=2\n"},
      {"without a log", "[Mender]\r\nApplyPatch=players/update.pat\r\n", false, 0,
       "Patch Successful! number of files changed=2\n"},
      {"a damaged patch", "[Mender]\r\nApplyPatch=players/update.pat\r\nLogFile=apply.log\r\n", true, 1,
       "Error! unknown patch code 7!\n"},
  };
  const std::string patch = readFile(m_Dir.File("players/update.pat"));
  const std::string old = readFile(m_Dir.File("players/Data.cat"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // An earlier case has already patched the catalog; from the new one this apply would only
    // report it up to date.
    writeFile(m_Dir.File("players/Data.cat"), old);
    std::string bytes = patch;
    // Offset 292 holds the directory length D, so 296 + D is the code of the first record. With D
    // = 100 the 7 lands at 396, where only 0 or 1 is valid.
    if (c.spoil) putInt32At(&bytes, 296 + size_t(int32At(bytes, 292)), 7);
    writeFile(m_Dir.File("players/update.pat"), bytes);
    std::filesystem::remove(m_Dir.File("apply.log"));
    writeFile(Ini(), c.settings);

    RunResult run = mender(m_Dir.Path(), {});
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_TRUE(contains(run.err, c.line)) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(readFile(Ini()), c.settings);
    bool logged = contains(c.settings, "LogFile");
    EXPECT_EQ(exists(m_Dir.File("apply.log")), logged);
    if (logged) {
      EXPECT_EQ(readFile(m_Dir.File("apply.log")), run.err);
    }
    EXPECT_EQ(readFile(m_Dir.File("players/Data.cat")), c.status == 0 ? readFile(m_Dir.File("release/next.cat")) : old);
  }
}

// Follows one set of names through create, a refused repeat, a forced repeat and apply. The first
// run gives them in both option forms, "--src name" and "--dst=name", and "players/update" gains
// the extension PAT.
TEST_F(Mender2Test, CreateKeepsItsFieldsAndReplacesAPatchOnlyWithForce) {
  const std::string root = std::filesystem::canonical(m_Dir.Path()).string();
  RunResult run = mender(m_Dir.Path(), {"create", "--src", "release/Data.cat", "--dst=release/next.cat", "--patch",
                                        "players/update", "--diff", "release/changes.lst"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(contains(run.err, "     1: B.LOD\n     2: E.DDS\nPatch file successfully created!\n")) << run.err;
  EXPECT_TRUE(exists(m_Dir.File("players/update.PAT")));
  EXPECT_EQ(readFile(m_Dir.File("players/update.out")), run.err);
  EXPECT_EQ(readFile(m_Dir.File("release/changes.lst")), "B.LOD\r\nE.DDS\r\n");
  // Relative names are stored absolute, so they don't depend on the working folder of a later run.
  EXPECT_EQ(keyValue(Ini(), "SrcFilename"), root + "/release/Data.cat");
  EXPECT_EQ(keyValue(Ini(), "SrcDirectory"), root + "/release");
  EXPECT_EQ(keyValue(Ini(), "DstFilename"), root + "/release/next.cat");
  EXPECT_EQ(keyValue(Ini(), "PatchFilename"), root + "/players/update.PAT");
  EXPECT_EQ(keyValue(Ini(), "OutDirectory"), root + "/players");
  EXPECT_EQ(keyValue(Ini(), "DiffFilename"), root + "/release/changes.lst");

  // The stored names serve the next run, which the existing patch stops without --force.
  const std::string patch = readFile(m_Dir.File("players/update.PAT"));
  // A text that is no patch shows at once whether the refused run touched the file.
  writeFile(m_Dir.File("players/update.PAT"), "last week's patch");
  run = mender(m_Dir.Path(), {"create"});
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(contains(run.err, root + "/players/update.PAT exists; --force replaces it")) << run.err;
  EXPECT_EQ(readFile(m_Dir.File("players/update.PAT")), "last week's patch");
  run = mender(m_Dir.Path(), {"create", "--force"});
  EXPECT_EQ(run.status, 0) << run.err;
  // The same catalogs give the same patch byte for byte.
  EXPECT_EQ(readFile(m_Dir.File("players/update.PAT")), patch);

  // Applied through the command, from another working folder.
  std::filesystem::copy_file(m_Dir.File("release/Data.cat"), m_Dir.File("players/Data.cat"));
  // The working folder holds a Data.cat of its own. The patch's folder decides which one is
  // patched, while the log name is taken from the working folder.
  run = mender(m_Dir.File("release"), {"apply", "../players/update.PAT", "--log", "apply.log"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(readFile(m_Dir.File("players/Data.cat")), readFile(m_Dir.File("release/next.cat")));
  EXPECT_EQ(readFile(m_Dir.File("release/apply.log")), run.err);
  run = mender(m_Dir.File("release"), {"apply", "../players/update.PAT"});
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(contains(run.err, "Data.CAT is already up to date!\n")) << run.err;
}

TEST_F(Mender2Test, UpdateDiffReplacesAListOnlyWithForce) {
  RunResult run = mender(m_Dir.Path(), {"update-diff", "--src", "release/Data.cat", "--dst", "release/next.cat",
                                        "--diff", "release/changes"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(readFile(m_Dir.File("release/changes.LST")), "B.LOD\r\nE.DDS\r\n");
  // A.INI is the same in both catalogs and still survives the forced run: the list gathers names
  // over several releases, so the old names are kept and B.LOD and E.DDS join them, in CR LF lines
  // though this list ends its line with LF.
  writeFile(m_Dir.File("release/changes.LST"), "A.INI\n");
  // The catalogs and the list's name come from the fields the first run stored.
  run = mender(m_Dir.Path(), {"update-diff"});
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(contains(run.err, "changes.LST exists; --force replaces it")) << run.err;
  EXPECT_EQ(readFile(m_Dir.File("release/changes.LST")), "A.INI\n");
  run = mender(m_Dir.Path(), {"update-diff", "--force"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(readFile(m_Dir.File("release/changes.LST")), "A.INI\r\nB.LOD\r\nE.DDS\r\n");
}

TEST_F(Mender2Test, HelpAndMistakes) {
  struct Case {
    std::vector<std::string> arguments;
    int status;
    const char* output;  // on standard output for 0, on standard error for 1
  };
  const Case cases[] = {
      {{"--help"}, 0, "Mender2 update-diff"},
      {{"create", "--help"}, 0, "Mender2 apply"},
      {{"bogus"}, 1, "Mender2: unknown command bogus (Mender2 --help lists the commands)"},
      {{"create", "--src"}, 1, "--src needs a file name"},
      {{"create", "--log", "x"}, 1, "create takes no --log"},
      {{"apply", "--force"}, 1, "apply: unknown argument --force"},
      {{"create", "--src", "release/none.cat"}, 1, "/release/none.cat does not exist"},
      {{"create", "--src", "release/Data.cat"}, 1, "no new catalog is stored: name it with --dst"},
      {{"apply"}, 1, "no patch file: name it, or store it as ApplyPatch in Mender.ini"},
      {{"apply", "players/none.pat"}, 1, "Patch Failed!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments[0] + (c.arguments.size() > 1 ? " " + c.arguments[1] : ""));
    // Names stored by an earlier row would fill the gaps these rows rely on: "no new catalog is
    // stored" needs a Mender.ini without DstFilename.
    std::filesystem::remove(Ini());
    RunResult run = mender(m_Dir.Path(), c.arguments);
    EXPECT_EQ(run.status, c.status);
    EXPECT_TRUE(contains(c.status == 0 ? run.out : run.err, c.output)) << run.out << run.err;
    if (c.status == 0) {
      EXPECT_FALSE(exists(Ini()));
    }
  }
}

// The entries of a catalog, through the core's reader.
Files catalogFiles(const std::string& path) {
  Files files;
  CatalogFileClass catalog(path.c_str());
  EXPECT_TRUE(catalog.IsOpen()) << path;
  for (int i = 0; i < catalog.GetFileCount(); ++i) {
    // The two calls stay in this order: OpenFound takes no name and opens the entry just selected.
    std::string name = catalog.SelectEntry(i);
    FileHandle* handle = catalog.OpenFound(1);
    std::string bytes(size_t(handle->size), '\0');
    EXPECT_EQ(catalog.Read(handle, bytes.data(), handle->size), handle->size);
    catalog.CloseFile(handle);
    files.emplace_back(name, bytes);
  }
  return files;
}

// Each sample catalog as the new release of an older one (a file changed at
// its size, one missing), and one sample catalog into another.
TEST_F(Mender2Test, SampleCatalogsPatchToByteIdenticalCopies) {
  std::vector<std::string> samples;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(KESH_RUN_DIR))
    if (entry.is_regular_file() && entry.path().extension() == ".cat") samples.push_back(entry.path());
  // Directory iteration has no fixed order; sorted, the same samples are paired in each run.
  std::sort(samples.begin(), samples.end());
  ASSERT_GE(samples.size(), 3u);
  std::vector<std::pair<std::string, std::string>> pairs;  // old, new
  for (size_t i = 0; i < samples.size(); ++i) {
    Files files = catalogFiles(samples[i]);
    ASSERT_GE(files.size(), 1u) << samples[i];
    // Flipping one bit changes the content and not the size, so comparing sizes alone would miss
    // it. An empty first file is left as it is.
    if (!files[0].second.empty()) files[0].second[0] ^= 0x20;
    // The dropped file comes back as a new one in the patch. A catalog's sole file stays, so that
    // the older catalog isn't empty.
    if (files.size() > 1) files.pop_back();
    std::string older = m_Dir.File("older" + std::to_string(i) + ".cat");
    packCatalog(older, files);
    pairs.emplace_back(older, samples[i]);
  }
  pairs.emplace_back(samples[0], samples[1]);

  for (const auto& [older, sample] : pairs) {
    SCOPED_TRACE(older + " -> " + sample);
    // A patch left from the last pair would stop create, which has no --force here.
    std::filesystem::remove_all(m_Dir.File("players"));
    std::filesystem::create_directories(m_Dir.File("players"));
    std::filesystem::remove(Ini());
    RunResult run = mender(m_Dir.Path(), {"create", "--src", older, "--dst", sample, "--patch", "players/update.pat"});
    ASSERT_EQ(run.status, 0) << run.err;
    // apply finds its catalog by the title in the patch: the copy of older0.cat must lie in
    // players/ as older0.cat.
    std::string title = std::filesystem::path(older).stem();
    std::string target = m_Dir.File("players/" + title + ".cat");
    std::filesystem::copy_file(older, target);
    run = mender(m_Dir.Path(), {"apply", "players/update.pat"});
    ASSERT_EQ(run.status, 0) << run.err;
    // cmp -s prints nothing and exits with 0 only when both files are equal in every byte; the
    // quotes keep a path with spaces whole.
    EXPECT_EQ(std::system(("cmp -s '" + target + "' '" + sample + "'").c_str()), 0);
  }
}

}  // namespace
