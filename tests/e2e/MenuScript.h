// The menus driven as a player drives them: the screen definitions' click points, a frame-counted
// input script and the frame dump's text lists. Shared by the end-to-end files of the menu road.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "KeshRun.h"
#include "shell/Switches.h"

namespace {

inline std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The sections and keys of a screen definition file, as text.
class Definitions {
 public:
  explicit Definitions(const std::string& path) {
    std::istringstream in(readAll(path));
    std::string line, section;
    while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.empty() || line[0] == ';') continue;
      if (line[0] == '[') {
        section = line.substr(1, line.find(']') - 1);
        continue;
      }
      size_t eq = line.find('=');
      if (eq != std::string::npos) m_Keys[section][line.substr(0, eq)] = line.substr(eq + 1);
    }
  }
  std::string Get(const std::string& section, const std::string& key) const {
    auto s = m_Keys.find(section);
    if (s == m_Keys.end()) return "";
    auto k = s->second.find(key);
    return k == s->second.end() ? "" : k->second;
  }
  // "x,y" of a key as two numbers; 0,0 when missing.
  std::pair<int, int> Pair(const std::string& section, const std::string& key) const {
    int x = 0, y = 0;
    std::sscanf(Get(section, key).c_str(), "%d,%d", &x, &y);
    return {x, y};
  }
  int Int(const std::string& section, const std::string& key) const { return std::atoi(Get(section, key).c_str()); }

 private:
  std::map<std::string, std::map<std::string, std::string>> m_Keys;
};

struct Point {
  int x, y;
};

// What a menu frame's dump shows that a player cannot read: a text drawn over another text or
// over a field (or a field over a text), and a text that leaves the 640 x 480 screen. An opaque
// surface drawn later (a popup's panel, an open drop-down) covers what lies under it cleanly:
// where one covers the place two items meet, they do not count. One line a fault, "" for none.
inline std::string unreadableTexts(const std::string& listing) {
  struct Item {
    char kind;  // 'T' text, 'O' opaque surface, 'K' surface with a colour key
    std::string name;
    int l, t, r, b;
  };
  std::vector<Item> items;
  std::istringstream in(listing);
  std::string line;
  while (std::getline(in, line)) {
    const bool text = line.rfind("TEXT \"", 0) == 0, surface = line.rfind("SURFACE \"", 0) == 0;
    if (!text && !surface) continue;
    const size_t open = line.find('"'), close = line.find('"', open + 1);
    if (close == std::string::npos) continue;
    int x = 0, y = 0, l = 0, t = 0, w = 0, h = 0;
    if (std::sscanf(line.c_str() + close + 1, " %d,%d %d,%d,%d,%d", &x, &y, &l, &t, &w, &h) != 6) continue;
    Item it{text ? 'T' : line.find(" opaque") != std::string::npos ? 'O' : 'K', line.substr(open + 1, close - open - 1),
            0, 0, 0, 0};
    if (!text && it.name.empty()) it.name = "the field at " + std::to_string(x) + "," + std::to_string(y);
    if (text)
      it.l = l, it.t = t, it.r = l + w, it.b = t + h;
    else
      it.l = x, it.t = y, it.r = x + w, it.b = y + h;
    items.push_back(it);
  }
  auto small = [](const Item& i) { return i.kind == 'T' || (i.b - i.t <= 40 && i.r - i.l < 640); };
  std::ostringstream out;
  for (size_t i = 0; i < items.size(); ++i) {
    const Item& a = items[i];
    if (a.kind == 'T' && (a.l < 0 || a.t < 0 || a.r > 640 || a.b > 480))
      out << "\"" << a.name << "\" leaves the screen\n";
    for (size_t j = i + 1; j < items.size(); ++j) {
      const Item& b = items[j];
      const int l = std::max(a.l, b.l), t = std::max(a.t, b.t), r = std::min(a.r, b.r), bottom = std::min(a.b, b.b);
      if (r <= l || bottom <= t || (a.kind != 'T' && b.kind != 'T') || (a.kind == 'T' && b.kind == 'O')) continue;
      if (a.name == b.name && a.l == b.l && a.t == b.t && a.r == b.r && a.b == b.b) continue;  // drawn again
      if (!small(a) || !small(b)) continue;
      bool covered = false;
      for (size_t m = i + 1; m < items.size() && !covered; ++m) {
        const Item& c = items[m];
        if (m == j) continue;
        covered = c.kind == 'O' && c.l <= l && c.t <= t && r <= c.r && bottom <= c.b;
      }
      if (!covered) out << "\"" << a.name << "\" and \"" << b.name << "\" overlap at " << l << "," << t << "\n";
    }
  }
  return out.str();
}

// Every menu frame's unreadable texts in a dump folder (unreadableTexts), each once with the
// first frame that shows it; "" when every frame reads. Flight frames are not looked at. (The
// multiplayer road may check each peer's dump folder the same way.)
inline std::string unreadableFrames(const std::string& dump) {
  std::vector<std::string> names;
  if (fs::is_directory(dump))
    for (const auto& e : fs::directory_iterator(dump))
      if (e.path().extension() == ".txt") names.push_back(e.path().string());
  std::sort(names.begin(), names.end());
  std::string all;
  for (const std::string& path : names) {
    std::string list = readAll(path);
    if (list.rfind("IMAGE \"", 0) != 0) continue;  // the menus draw on a background picture
    std::istringstream faults(unreadableTexts(list));
    for (std::string f; std::getline(faults, f);)
      if (all.find(f + " (") == std::string::npos) all += f + " (" + fs::path(path).filename().string() + ")\n";
  }
  return all;
}

class MenuRoadTest : public KeshRunTest {
 protected:
  void SetUp() override {
    KeshRunTest::SetUp();
    // A first start: the options' defaults, no pilots.
    fs::remove_all(m_Run + "/PilotData");
    fs::create_directories(m_Run + "/PilotData");
    m_Limit = 480;
  }
  void TearDown() override {
    if (const char* keep = switchText(KeshSwitch::E2eKeepDir); keep && *keep && fs::is_directory(m_Run + "/dump"))
      fs::copy(m_Run + "/dump", std::string(keep) + "/road", fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    KeshRunTest::TearDown();
  }

  // Runs Kesh with the script and a frame dump; answers its exit code, its output in m_Output.
  int Run(const std::string& script, const std::string& env = "") {
    std::ofstream(m_Run + "/input.txt") << script;
    m_Env = "KESH_INPUT_SCRIPT='" + m_Run + "/input.txt' KESH_DSP_DUMP='" + m_Run + "/dump' " + env;
    RunResult r = KeshRunTest::Run();
    m_Output = r.output;
    return r.exitCode;
  }

  // The dump's text lists, oldest first.
  std::vector<std::string> Lists() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(m_Run + "/dump"))
      if (e.path().extension() == ".txt") names.push_back(e.path().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  // The last text list holding every one of the texts, and its path; "" when none does.
  std::string LastListPathWith(std::initializer_list<std::string> texts) const {
    std::vector<std::string> lists = Lists();
    for (auto it = lists.rbegin(); it != lists.rend(); ++it) {
      std::string list = readAll(*it);
      bool all = true;
      for (const std::string& t : texts) all = all && list.find(t) != std::string::npos;
      if (all) return *it;
    }
    return "";
  }
  std::string UnreadableFrames() const { return unreadableFrames(m_Run + "/dump"); }
  std::string LastListWith(std::initializer_list<std::string> texts) const {
    std::string path = LastListPathWith(texts);
    return path.empty() ? "" : readAll(path);
  }

  std::string m_Output;
};

// A button's text position: where a click presses it.
inline Point button(const Definitions& d, const std::string& item, Point origin = {0, 0}) {
  auto [x, y] = d.Pair(item, "TextPosition");
  return {origin.x + x, origin.y + y};
}
// The middle of a list or edit field.
inline Point field(const Definitions& d, const std::string& item, Point origin = {0, 0}) {
  auto [x, y] = d.Pair(item, "Position");
  return {origin.x + x + d.Int(item, "Width") / 2, origin.y + y + d.Int(item, "Height") / 2};
}
// The first row of a list's drop-down, just under the field.
inline Point firstRow(const Definitions& d, const std::string& item, Point origin = {0, 0}) {
  auto [x, y] = d.Pair(item, "Position");
  return {origin.x + x + d.Int(item, "Width") / 2, origin.y + y + d.Int(item, "Height") + 8};
}
// The n-th row (from 0) of a list's drop-down: its rows are 19 pixels apart.
inline Point listRow(const Definitions& d, const std::string& item, int n, Point origin = {0, 0}) {
  Point p = firstRow(d, item, origin);
  p.y += n * 19;
  return p;
}
inline Point origin(const Definitions& d, const std::string& screen) {
  auto [x, y] = d.Pair(screen, "Position");
  return {x, y};
}

// Script lines from frame `at` on, `step` frames apart: the mouse there, then a click.
class Script {
 public:
  explicit Script(int first) : m_At(first) {}
  Script& Click(Point p, int wait = 30) {
    m_Text << "@" << m_At << " mouse " << p.x << " " << p.y << "\n@" << m_At + 4 << " click " << p.x << " " << p.y << "\n";
    m_At += wait;
    return *this;
  }
  // A click no sooner than `ms` after the script's start as well (for what runs on the clock).
  Script& ClickNotBefore(Point p, int ms, int wait = 30) {
    m_Text << "@" << m_At << " @" << ms << "ms mouse " << p.x << " " << p.y << "\n@" << m_At + 4 << " @" << ms + 100
           << "ms click " << p.x << " " << p.y << "\n";
    m_At += wait;
    return *this;
  }
  Script& Type(const std::string& letters, int wait = 10) {
    for (char c : letters) {
      m_Text << "@" << m_At << " tap KEY_" << char(std::toupper(static_cast<unsigned char>(c))) << "\n";
      m_At += 3;
    }
    // Enter accepts the field and gives the focus back before the next click.
    m_Text << "@" << m_At << " tap KEY_ENTER\n";
    m_At += 3 + wait;
    return *this;
  }
  Script& Line(const std::string& command, int wait = 30) {
    m_Text << "@" << m_At << " " << command << "\n";
    m_At += wait;
    return *this;
  }
  Script& Raw(const std::string& text) {
    m_Text << text;
    return *this;
  }
  int At() const { return m_At; }
  std::string Text() const { return m_Text.str(); }

 private:
  int m_At;
  std::ostringstream m_Text;
};

// On the pilot records: the list's first entry (a new pilot), the popup's three names, create,
// then done.
inline Script& newPilot(Script& s, const Definitions& d, const std::string& last, const std::string& first,
                        const std::string& callsign) {
  const Point popup = origin(d, "Recruitdialog");
  return s.Click(field(d, "PilotList"), 15)
      .Click(firstRow(d, "PilotList"), 40)
      .Click(field(d, "RecruitLastName", popup), 10)
      .Type(last)
      .Click(field(d, "RecruitFirstName", popup), 10)
      .Type(first)
      .Click(field(d, "RecruitCallsign", popup), 10)
      .Type(callsign)
      .Click(button(d, "RecruitCreate", popup), 40)
      .Click(button(d, "PilotDone"), 40);
}

// From the hangar each mission screen by its button and back, ending on the planning map.
inline Script& throughTheHangar(Script& s, const Definitions& d, int wait = 40) {
  return s.Click(button(d, "HangarBriefing"), wait)
      .Click(button(d, "BriefingBack"), wait)
      .Click(button(d, "HangarRoster"), wait)
      .Click(button(d, "RosterBack"), wait)
      .Click(button(d, "HangarLoadout"), wait)
      .Click(button(d, "LoadoutBack"), wait)
      .Click(button(d, "HangarMap"), wait);
}

}  // namespace
