// The control map file: binding sets ControlSet001, ControlSet002, ... (set n
// holds the n-th binding of each control) and one RangedControl%03d section per
// axis. A map that is missing or binds nothing gives way to the built-in map,
// the shipped default map's lines, so the flight and menu keys always work.
#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "BuiltInControlMap.h"
#include "ControlManager.h"
#include "IniFile.h"
#include "os/Os.h"
#include "Path.h"
#include "Shell.h"
#include "Text.h"
#include "interfaces/inp.h"

namespace inputbinds {

namespace {

constexpr int kNameSize = 260;  // control and input names, terminator included

std::string SetSection(int n) {
  char name[32];
  snprintf(name, sizeof name, "ControlSet%03d", n);
  return name;
}

std::string RangedSection(int n) {
  char name[32];
  snprintf(name, sizeof name, "RangedControl%03d", n);
  return name;
}

std::vector<std::string> KeyNames(IniFileClass& ini, const char* section) {
  std::vector<std::string> names;
  if (ini.FirstKey(section) != 0) return names;
  for (int i = ini.GetKeyCount(section); i > 0; --i) {
    char name[kNameSize];
    ini.GetKeyName(section, name, sizeof name);
    names.emplace_back(name);
    ini.NextKey(section);
  }
  return names;
}

// What a save writes, gathered first: the INI object's text buffer is sized from it.
struct Line {
  std::string section, key, text;
  enum Kind { TEXT, FLOAT, BOOL } kind;
  float number;
  // The value a load takes when the key is missing; a text line names a control or an input.
  float fallback = 0;
  bool namesControl = false;
};

// The ranged settings a load takes when a key is missing; the save compares with them.
constexpr float kMaxValue = 1000, kMinValue = -1000, kDefaultValue = 0, kDeadZone = 5, kSaturation = 95,
                kMouseScale = 1, kSelfCenterRate = 1, kKeyControlRate = 2;
constexpr int kReverseJoystick = 0, kUseMouseRate = 0, kReverseMouse = 0, kLimitValue = 1, kAllowKeyControl = 0,
              kUseTrackIR = 0;

std::string Trimmed(const std::string& text) {
  size_t first = text.find_first_not_of(" \t"), last = text.find_last_not_of(" \t");
  return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

// The file's own text, as the file manager reads it; empty when it cannot be read.
std::string FileText(const char* path) {
  FMGInterface* fmg = g_Shell.fmg;
  int size = fmg ? fmg->fmgGetFileSize(path) : 0;
  int id = size > 0 ? fmg->fmgOpenFile(path, 0) : -1;
  if (id < 0) return std::string();
  std::string text(static_cast<size_t>(size), '\0');
  int count = fmg->fmgReadFile(id, text.data(), size);
  fmg->fmgCloseFile(id);
  text.resize(count > 0 ? static_cast<size_t>(count) : 0);
  return text;
}

// The line of a key in a file's text, counted from 1; 0 when it is not there (a file it
// includes holds it).
int LineOfKey(const std::string& text, const char* section, const char* key) {
  bool inSection = false;
  int number = 0;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find_first_of("\r\n", at);
    if (end == std::string::npos) end = text.size();
    std::string line = Trimmed(text.substr(at, end - at));
    ++number;
    if (line.size() > 1 && line.front() == '[' && line.back() == ']') {
      inSection = strcasecmp(Trimmed(line.substr(1, line.size() - 2)).c_str(), section) == 0;
    } else if (inSection && line.find('=') != std::string::npos &&
               strcasecmp(Trimmed(line.substr(0, line.find('='))).c_str(), key) == 0) {
      return number;
    }
    // CR LF ends one line, a lone CR or LF too.
    at = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
  }
  return 0;
}

// The built-in map as an INI object of its own, for reading it like a file.
struct BuiltInMap {
  IniFileClass ini;
  BuiltInMap() : ini("", 0, 1, static_cast<int>(Bytes())) {
    for (const BuiltInControlLine& l : kBuiltInControlMap) ini.SetString(l.section, l.key, l.value);
  }
  static size_t Bytes() {
    size_t bytes = 1024;
    for (const BuiltInControlLine& l : kBuiltInControlMap) bytes += strlen(l.section) + strlen(l.key) + strlen(l.value) + 48;
    return bytes;
  }
};

bool Names(const std::vector<std::string>& names, const char* name) {
  for (const std::string& n : names)
    if (strcasecmp(n.c_str(), name) == 0) return true;
  return false;
}

// The built-in map's controls that a map file does not name, in the built-in order. Only a map
// that names at least half of them is taken for one of ours saved before the others existed;
// a shorter one is someone's own set and stays as it is.
// Without these a flight cannot be flown nor left: a flight's map that names some of them
// gets the others from the built-in map whatever else it lacks.
constexpr const char* kEssentialControls[] = {
    "EXIT_FLIGHT", "PITCH_CONTROL", "ROLL_CONTROL", "PITCH_DOWN",  "PITCH_UP",     "ROLL_LEFT",
    "ROLL_RIGHT",  "THROTTLE_CONTROL", "THROTTLE_UP", "THROTTLE_DOWN", "VIEW_COCKPIT", "VIEW_CHASE"};

bool IsEssential(const std::string& name) {
  for (const char* e : kEssentialControls)
    if (strcasecmp(e, name.c_str()) == 0) return true;
  return false;
}

std::vector<std::string> MissingBuiltInControls(IniFileClass& ini) {
  std::vector<std::string> named = KeyNames(ini, SetSection(1).c_str()), missing;
  size_t builtIn = 0;
  for (const BuiltInControlLine& l : kBuiltInControlMap) {
    if (strcasecmp(l.section, SetSection(1).c_str()) != 0) continue;
    ++builtIn;
    if (!Names(named, l.key)) missing.emplace_back(l.key);
  }
  size_t essential = 0;
  for (const std::string& n : named) essential += IsEssential(n);
  if ((builtIn - missing.size()) * 2 < builtIn && essential == 0) missing.clear();
  if ((builtIn - missing.size()) * 2 < builtIn)
    missing.erase(std::remove_if(missing.begin(), missing.end(), [](const std::string& n) { return !IsEssential(n); }),
                  missing.end());
  return missing;
}

}  // namespace

int ControlManagerClass::ctlLoadControlFile(const char* file, int fixed) {
  os::CriticalLock lock(m_Lock);
  char path[kNameSize];
  pathCombine(m_Directory, file, path, sizeof path);
  bool heldControls = !m_Controls.empty();
  if (strIsEmpty(path) || !g_Shell.fmg || !g_Shell.fmg->fmgFileExists(path, 0)) {
    shellPrintf("...Control Map File %s not found!", path);
    // A manager that holds controls keeps them as they are; an empty one would leave the
    // player without a single key.
    if (!heldControls) UseBuiltInMap(path, "is missing", fixed, heldControls);
    return 0;
  }
  IniFileClass ini(path, 0, 0, 0);
  const std::vector<std::string> missing = MissingBuiltInControls(ini);
  ReadBindingSets(ini, fixed, path, static_cast<int>(missing.size()));
  ReadRangedControls(ini);
  if (!HasBoundControl()) {
    UseBuiltInMap(path, "holds no binding", fixed, heldControls);
    return 1;
  }
  if (!missing.empty()) AddBuiltInControls(missing, path);
  return 1;
}

void ControlManagerClass::AddBuiltInControls(const std::vector<std::string>& names, const char* path) {
  BuiltInMap builtIn;
  IniFileClass& ini = builtIn.ini;
  const int sets = ini.CountSections("ControlSet%03d");
  int added = 0;
  std::vector<std::string> axes;
  for (const std::string& name : names) {
    ControlClass* control = GetControl(ctlAddControl(name.c_str()));
    if (!control) continue;
    ++added;
    axes.push_back(name);
    for (int n = 1; n <= sets && m_Input; ++n) {
      char value[kNameSize];
      ini.GetString(SetSection(n).c_str(), name.c_str(), "", value, sizeof value);
      DeviceEventClass event{};
      if (strIsEmpty(value) || !m_Input->inpParseInputName(value, &event)) continue;
      // The player's own keys stay theirs: a key another control holds is left unbound here.
      bool taken = false;
      for (const ControlClass* c : m_Controls) taken = taken || (c != control && c->HoldsInput(event));
      if (!taken) AddBindingTo(*control, event, m_Input->inpIsInputValid(&event) ? 0 : 1);
    }
  }
  // An axis among them gets its ranged settings from the built-in map too.
  for (int n = 1; ini.SectionExists(RangedSection(n).c_str()); ++n) {
    RangedControlSettings s{};
    if (!ReadRangedSection(ini, RangedSection(n).c_str(), &s)) continue;
    const char* axis = ctlGetControlName(s.axisControlId);
    if (axis && Names(axes, axis) && !FindRanged(s.axisControlId)) ctlAddRangedControl(&s);
  }
  if (added > 0) shellPrintf("added %d new controls to %s", added, path);
  std::string essential;
  for (const std::string& name : names)
    if (IsEssential(name)) essential += (essential.empty() ? "" : ", ") + name;
  // Told once a map: every flight loads it again.
  if (!essential.empty() && !Names(m_ToldMaps, path)) {
    m_ToldMaps.emplace_back(path);
    shellPrintf("Control Map File %s does not name %s: the shipped keys are used for them.", path,
                essential.c_str());
  }
}

bool ControlManagerClass::HasBoundControl() const {
  for (const ControlClass* c : m_Controls)
    if (c->m_Flags & ControlClass::kBound) return true;
  return false;
}

void ControlManagerClass::UseBuiltInMap(const char* path, const char* reason, int fixed, bool heldControls) {
  shellPrintf("Control Map File %s %s; the built-in control map is used.", path, reason);
  // What the map made without a binding goes, so the ids follow the built-in map; controls
  // held before the load stay, and the built-in bindings join them.
  if (!heldControls) DestroyControls();
  BuiltInMap builtIn;
  ReadBindingSets(builtIn.ini, heldControls ? 0 : fixed, nullptr, 0);
  ReadRangedControls(builtIn.ini);
}

void ControlManagerClass::ReadBindingSets(IniFileClass& ini, int fixed, const char* path, int extraRoom) {
  std::string text;  // the file's text, read for the first name that names nothing
  bool textRead = false;
  int sets = ini.CountSections("ControlSet%03d");
  for (int n = 1; n <= sets; ++n) {
    std::string section = SetSection(n);
    std::vector<std::string> keys = KeyNames(ini, section.c_str());
    if (n == 1 && fixed) {
      int room = std::max(static_cast<int>(keys.size()) + extraRoom, m_Capacity);
      if (room > 0) {
        m_Capacity = room;
        m_FixedSize = 1;
      }
    }
    for (const std::string& key : keys) {
      if (n > 1 && FindControlId(key.c_str()) < 0) continue;
      ControlClass* control = GetControl(ctlAddControl(key.c_str()));
      if (!control) {
        shellPrintf("Unable to add control %s!", key.c_str());
        continue;
      }
      char value[kNameSize];
      ini.GetString(section.c_str(), key.c_str(), "", value, sizeof value);
      DeviceEventClass event{};
      if (strIsEmpty(value) || !m_Input) continue;
      if (!m_Input->inpParseInputName(value, &event)) {
        if (path && !textRead) {
          text = FileText(path);
          textRead = true;
        }
        int line = path ? LineOfKey(text, section.c_str(), key.c_str()) : 0;
        if (line > 0)
          shellPrintf("Control Map File %s, line %d: no input is named %s (control %s).", path, line, value,
                      key.c_str());
        else
          shellPrintf("Control Map File %s: no input is named %s (control %s).", path ? path : "(built-in)", value,
                      key.c_str());
        continue;
      }
      AddBindingTo(*control, event, m_Input->inpIsInputValid(&event) ? 0 : 1);
    }
  }
}

void ControlManagerClass::ReadRangedControls(IniFileClass& ini) {
  DestroyRanged();
  for (int n = 1;; ++n) {
    std::string name = RangedSection(n);
    if (!ini.SectionExists(name.c_str())) break;
    RangedControlSettings s{};
    if (ReadRangedSection(ini, name.c_str(), &s) && !FindRanged(s.axisControlId)) ctlAddRangedControl(&s);
  }
}

bool ControlManagerClass::ReadRangedSection(IniFileClass& ini, const char* section, RangedControlSettings* out) {
  if (!ini.SectionExists(section)) return false;
  char text[kNameSize];
  RangedControlSettings& s = *out;
  s = RangedControlSettings{};
  s.axisControlId = FindControlId(ini.GetString(section, "AxisControl", "", text, sizeof text));
  s.maximum = ini.GetFloat(section, "MaxValue", kMaxValue);
  s.minimum = ini.GetFloat(section, "MinValue", kMinValue);
  s.defaultValue = ini.GetFloat(section, "DefaultValue", kDefaultValue);
  s.deadZone = std::clamp(ini.GetFloat(section, "DeadZone", kDeadZone), 0.0f, 100.0f);
  s.saturation = ini.GetFloat(section, "Saturation", kSaturation);
  s.reverseJoystick = ini.GetBool(section, "ReverseJoystick", kReverseJoystick);
  s.mouseScale = ini.GetFloat(section, "MouseScale", kMouseScale);
  s.useMouseRate = ini.GetBool(section, "UseMouseRate", kUseMouseRate);
  s.reverseMouse = ini.GetBool(section, "ReverseMouse", kReverseMouse);
  s.limitToRange = ini.GetBool(section, "LimitValue", kLimitValue);
  s.selfCenterRate = ini.GetFloat(section, "SelfCenterRate", kSelfCenterRate);
  s.keyControlRate = ini.GetFloat(section, "KeyControlRate", kKeyControlRate);
  s.allowKeyControl = ini.GetBool(section, "AllowKeyControl", kAllowKeyControl);
  s.increaseControlId = FindControlId(ini.GetString(section, "IncreaseControl", "", text, sizeof text));
  s.decreaseControlId = FindControlId(ini.GetString(section, "DecreaseControl", "", text, sizeof text));
  s.centerControlId = FindControlId(ini.GetString(section, "CenterControl", "", text, sizeof text));
  s.useTrackIR = ini.GetBool(section, "UseTrackIR", kUseTrackIR);
  return true;
}

namespace {

std::string ValueText(const Line& l) {
  if (l.kind == Line::TEXT) return l.text;
  if (l.kind == Line::BOOL) return l.number != 0 ? "TRUE" : "FALSE";
  char text[64];
  snprintf(text, sizeof text, "%g", static_cast<double>(l.number));
  return text;
}

// The text with the key's value set: the key's own line when the text holds it, else a new
// line after the section's last key, else a new section at the end.
void SetLine(std::string& text, const Line& l) {
  const std::string line = l.key + "=" + ValueText(l);
  const std::string eol = "\r\n";
  bool inSection = false, sectionSeen = false;
  size_t insertAt = std::string::npos;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find_first_of("\r\n", at);
    if (end == std::string::npos) end = text.size();
    std::string trimmed = Trimmed(text.substr(at, end - at));
    if (trimmed.size() > 1 && trimmed.front() == '[' && trimmed.back() == ']') {
      inSection = strcasecmp(Trimmed(trimmed.substr(1, trimmed.size() - 2)).c_str(), l.section.c_str()) == 0;
      if (inSection) {
        sectionSeen = true;
        insertAt = end;
      }
    } else if (inSection && trimmed.find('=') != std::string::npos) {
      if (strcasecmp(Trimmed(trimmed.substr(0, trimmed.find('='))).c_str(), l.key.c_str()) == 0) {
        size_t equals = text.find('=', at);
        text.replace(equals + 1, end - equals - 1, ValueText(l));
        return;
      }
      insertAt = end;
    }
    at = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
  }
  if (sectionSeen) {
    text.insert(insertAt, eol + line);
    return;
  }
  if (!text.empty() && text.back() != '\n') text += eol;
  text += "[" + l.section + "]" + eol + line + eol;
}

// Rewrites only the changed lines of a map that is there; 1 when nothing needed writing.
// `unread` says whether a text value the file holds is one the manager could not read.
int PatchControlMap(const char* path, const std::string& before, const std::vector<Line>& lines,
                    const std::function<bool(const Line&, const char*)>& unread) {
  IniFileClass old(path, 0, 0, 0);
  // Saved with CR LF as every INI file is; each line's text stays as it was.
  std::string text;
  for (size_t i = 0; i < before.size(); ++i) {
    if (before[i] == '\r' || before[i] == '\n') {
      text += "\r\n";
      if (before[i] == '\r' && i + 1 < before.size() && before[i + 1] == '\n') ++i;
    } else {
      text += before[i];
    }
  }
  int changed = 0;
  for (const Line& l : lines) {
    char value[kNameSize] = "";
    bool same = false;
    if (l.kind == Line::TEXT) {
      std::string was = Trimmed(old.GetString(l.section.c_str(), l.key.c_str(), "", value, sizeof value));
      // A name this manager could not read (a control or an input it does not know) is the
      // player's still: an empty value here is no change to it.
      same = strcasecmp(was.c_str(), l.text.c_str()) == 0 || (l.text.empty() && !was.empty() && unread(l, was.c_str()));
    } else if (l.kind == Line::FLOAT) {
      same = old.GetFloat(l.section.c_str(), l.key.c_str(), l.fallback) == l.number;
    } else {
      same = (old.GetBool(l.section.c_str(), l.key.c_str(), l.fallback != 0) != 0) == (l.number != 0);
    }
    if (same) continue;
    SetLine(text, l);
    ++changed;
  }
  if (!changed) return 1;
  char base[kNameSize], to[kNameSize];
  g_Shell.fmg->fmgGetBaseDirectory(base, sizeof base);
  pathCombine(base, path, to, sizeof to);
  if (!os::osReplaceFileContents(to, text.data(), text.size())) {
    shellPrintf("Unable to save Control Map File %s! (%s)", path, os::osLastErrorText().c_str());
    return 0;
  }
  return 1;
}

}  // namespace

int ControlManagerClass::ctlSaveControlFile(const char* file) {
  os::CriticalLock lock(m_Lock);
  char path[kNameSize];
  pathCombine(m_Directory, file, path, sizeof path);
  if (strIsEmpty(path)) return 0;
  return WriteControlMap(path);
}

int ControlManagerClass::WriteControlMap(const char* path) {
  std::vector<Line> lines;
  // Set a + 1 holds binding a of each control that has one; set 1 names every control.
  for (size_t a = 0;; ++a) {
    size_t written = 0;
    std::string section = SetSection(static_cast<int>(a) + 1);
    for (ControlClass* c : m_Controls) {
      if (a > 0 && c->m_Bindings.size() <= a) continue;
      char name[kNameSize] = "";
      if (a < c->m_Bindings.size() && m_Input &&
          !m_Input->inpGetInputName(&c->m_Bindings[a].event, name, sizeof name))
        name[0] = 0;
      lines.push_back({section, c->GetName(), name, Line::TEXT, 0});
      ++written;
    }
    if (!written) break;
  }
  auto nameOf = [this](int id) {
    ControlClass* c = GetControl(id);
    return std::string(c ? c->GetName() : "");
  };
  for (size_t i = 0; i < m_Ranged.size(); ++i) {
    const RangedControlSettings& s = m_Ranged[i]->m_Settings;
    std::string section = RangedSection(static_cast<int>(i) + 1);
    auto text = [&](const char* key, const std::string& value) {
      lines.push_back({section, key, value, Line::TEXT, 0, 0, true});
    };
    auto number = [&](const char* key, float value, float fallback) {
      lines.push_back({section, key, "", Line::FLOAT, value, fallback});
    };
    auto flag = [&](const char* key, int value, int fallback) {
      lines.push_back({section, key, "", Line::BOOL, static_cast<float>(value != 0), static_cast<float>(fallback)});
    };
    text("AxisControl", nameOf(s.axisControlId));
    number("MaxValue", s.maximum, kMaxValue);
    number("MinValue", s.minimum, kMinValue);
    // DefaultValue and UseTrackIR are written too, so a saved map reloads as it was.
    number("DefaultValue", s.defaultValue, kDefaultValue);
    number("DeadZone", s.deadZone, kDeadZone);
    number("Saturation", s.saturation, kSaturation);
    flag("ReverseJoystick", s.reverseJoystick, kReverseJoystick);
    number("MouseScale", s.mouseScale, kMouseScale);
    flag("UseMouseRate", s.useMouseRate, kUseMouseRate);
    flag("ReverseMouse", s.reverseMouse, kReverseMouse);
    flag("LimitValue", s.limitToRange, kLimitValue);
    number("SelfCenterRate", s.selfCenterRate, kSelfCenterRate);
    number("KeyControlRate", s.keyControlRate, kKeyControlRate);
    flag("AllowKeyControl", s.allowKeyControl, kAllowKeyControl);
    text("IncreaseControl", nameOf(s.increaseControlId));
    text("DecreaseControl", nameOf(s.decreaseControlId));
    text("CenterControl", nameOf(s.centerControlId));
    flag("UseTrackIR", s.useTrackIR, kUseTrackIR);
  }

  // A map that is there keeps its text: only the lines whose value changed are rewritten
  // (its comments, its order and what the manager does not know stay as they were).
  const std::string before = FileText(path);
  if (!before.empty())
    return PatchControlMap(path, before, lines, [this](const Line& l, const char* was) {
      DeviceEventClass event{};
      return l.namesControl ? FindControlId(was) < 0 : !m_Input || !m_Input->inpParseInputName(was, &event);
    });

  size_t bytes = 1024;
  for (const Line& l : lines) bytes += l.section.size() + l.key.size() + l.text.size() + 48;
  IniFileClass ini(path, 0, 1, static_cast<int>(std::min<size_t>(bytes, 1u << 30)));
  for (const Line& l : lines) {
    int ok = l.kind == Line::TEXT    ? ini.SetString(l.section.c_str(), l.key.c_str(), l.text.c_str())
             : l.kind == Line::FLOAT ? ini.SetFloat(l.section.c_str(), l.key.c_str(), l.number)
                                     : ini.SetBool(l.section.c_str(), l.key.c_str(), l.number != 0);
    if (!ok) {
      shellPrintf("Unable to save Control Map File %s!", path);
      return 0;
    }
  }
  if (!ini.Save(nullptr)) {
    shellPrintf("Unable to save Control Map File %s!", path);
    return 0;
  }
  return 1;
}

}  // namespace inputbinds
