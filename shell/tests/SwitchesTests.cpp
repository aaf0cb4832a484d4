// The switch list against what README.md and the source tree say of the switches.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "shell/Switches.h"

namespace fs = std::filesystem;

namespace {

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The rows naming a KESH_ switch in the table that follows the line `title` in README.md.
std::vector<std::string> readmeRows(const std::string& readme, const std::string& title) {
  std::vector<std::string> rows;
  size_t at = readme.find("\n" + title + "\n");
  if (at == std::string::npos) return rows;
  at = readme.find("\n|", at);  // the table's head
  for (size_t end; at != std::string::npos && readme.compare(at, 2, "\n|") == 0; at = end) {
    end = readme.find('\n', at + 1);
    std::string row = readme.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
    if (row.rfind("| `KESH_", 0) == 0) rows.push_back(row);
  }
  return rows;
}

// A getenv call whose argument is a KESH_ text, spaces allowed; searched plainly, since a
// regex over the whole tree is slow in the sanitizer build.
bool readsKeshSwitch(const std::string& text) {
  for (size_t at = text.find("getenv"); at != std::string::npos; at = text.find("getenv", at + 1)) {
    size_t p = text.find_first_not_of(" \t\n", at + 6);
    if (p == std::string::npos || text[p] != '(') continue;
    p = text.find_first_not_of(" \t\n", p + 1);
    if (p != std::string::npos && text.compare(p, 6, "\"KESH_") == 0) return true;
  }
  return false;
}

std::vector<std::string> registryRows(bool testOnly) {
  std::vector<std::string> rows;
  for (const SwitchInfo& s : kSwitchList)
    if (s.testOnly == testOnly) rows.push_back(switchReadmeRow(s));
  return rows;
}

}  // namespace

TEST(Switches, ReadmeTablesAreTheListsRowsInOrder) {
  const std::string readme = readFile(fs::path(KESH_SOURCE_DIR) / "README.md");
  ASSERT_FALSE(readme.empty());
  auto expectTable = [&](const char* title, bool testOnly) {
    std::vector<std::string> expected = registryRows(testOnly), found = readmeRows(readme, title);
    std::string table;
    for (const std::string& row : expected) table += row + "\n";
    EXPECT_EQ(expected, found) << "README.md's table under \"" << title << "\" should read:\n" << table;
  };
  expectTable("Switches for unattended runs and bug reports (`Kesh --help` lists them too):", false);
  expectTable("Switches of the tests only:", true);
}

TEST(Switches, HelpNamesEverySwitchOnceAndNoOther) {
  const std::string help = switchHelpText();
  std::set<std::string> registered;
  for (const SwitchInfo& s : kSwitchList) {
    registered.insert(s.name);
    // As a word of its own: help texts mention other switches ("with KESH_SND_VIRTUAL=1:").
    const std::string named = " " + std::string(s.name) + "=" + s.value;
    int found = 0;
    for (size_t at = help.find(named); at != std::string::npos; at = help.find(named, at + 1)) {
      const char after = at + named.size() < help.size() ? help[at + named.size()] : '\n';
      found += after == ' ' || after == '\n';
    }
    EXPECT_EQ(1, found) << s.name << "=" << s.value << "\n" << help;
  }
  const std::regex name("KESH_[A-Z0-9_]+");
  for (std::sregex_iterator it(help.begin(), help.end(), name), end; it != end; ++it)
    EXPECT_TRUE(registered.count(it->str())) << it->str() << " is not in the list";
}

// A switch read behind the list's back would be missing from --help and README.
TEST(Switches, NoSourceReadsAKeshSwitchFromTheEnvironmentItself) {
  std::vector<std::string> readers;
  const fs::path root(KESH_SOURCE_DIR);
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    const std::string leaf = it->path().filename().string();
    if (it->is_directory() && (leaf.rfind("build", 0) == 0 || leaf[0] == '.')) {
      it.disable_recursion_pending();
      continue;
    }
    const std::string ext = it->path().extension().string();
    if (!it->is_regular_file() || (ext != ".cpp" && ext != ".h" && ext != ".c")) continue;
    if (readsKeshSwitch(readFile(it->path()))) readers.push_back(fs::relative(it->path(), root).string());
  }
  EXPECT_TRUE(readers.empty()) << "read through switchText(): " << ::testing::PrintToString(readers);
}
