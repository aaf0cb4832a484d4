#include "SettingsPage.h"

#include <algorithm>
#include <cstdio>

#include "ControlsPage.h"
#include "IniFile.h"
#include "Shell.h"
#include "Text.h"
#include "interfaces/d3d.h"
#include "interfaces/menuitems.h"
#include "interfaces/snd.h"
#include "interfaces/txt.h"

namespace {

constexpr const char* kDifficulty = "Difficulty.str";
constexpr const char* kDetail = "DetailLevel.str";

}  // namespace

int settingsAspectIndex(float ratio) {
  if (ratio > 1.46f) return ratio > 1.68f ? 3 : 2;
  if (ratio < 1.26f) return 0;
  return 1;
}

float settingsAspectRatio(int index) {
  switch (index) {
    case 0: return 1.25f;
    case 2: return 1.6f;
    case 3: return 16.0f / 9.0f;
    default: return 4.0f / 3.0f;
  }
}

int settingsModeAspectIndex(int width, int height, int current) {
  if (height <= 0) return current;
  float ratio = float(width) / float(height);
  // Three screens side by side count as one.
  if (height >= 480 && width / height > 3.7) ratio /= 3;
  int index = settingsAspectIndex(ratio);
  if (height <= 400 && index == 2) index = 1;
  return index;
}

// ---- page base ----------------------------------------------------------------------------

const SettingsServices& SettingsPageBase::S() const { return m_Screen.Services(); }
IniFileClass* SettingsPageBase::Options() const { return m_Screen.Services().options; }
ListFieldItemClass* SettingsPageBase::List(int id) const { return Item<ListFieldItemClass>(id, MENU_KIND_LIST_FIELD); }

void SettingsPageBase::Fill(int id, const char* file, std::initializer_list<const char*> defines) const {
  ListFieldItemClass* list = List(id);
  if (!list) return;
  list->Clear();
  for (const char* d : defines) {
    const char* text = d;
    if (strEqual(d, "#ON", 1))
      text = m_Screen.OnText();
    else if (strEqual(d, "#OFF", 1))
      text = m_Screen.OffText();
    else if (strEqual(d, "#CUSTOM", 1))
      text = m_Screen.CustomText();
    else if (S().txt)
      text = S().txt->txtGetText(file, d);
    list->AddString(text ? text : "");
  }
}

void SettingsPageBase::Select(int id, int index) const {
  if (ListFieldItemClass* list = List(id)) list->SetSelection(index);
}

int SettingsPageBase::Selected(int id, int keep) const {
  ListFieldItemClass* list = List(id);
  int s = list ? list->GetSelection() : -1;
  return s < 0 ? keep : s;
}

void SettingsPageBase::Show(int id, int flag) const {
  if (auto* item = Item<MenuItemClass>(id, MENU_KIND_ITEM)) item->SetActive(flag);
}

// ---- gameplay -----------------------------------------------------------------------------

namespace {
constexpr const char* kGameplay = "GameplayOptions";
constexpr const char* kGameplayKeys[5] = {"MissionStart", "CockpitView", "DisplayUnit", "EnemySkill", "Simulation"};
}  // namespace

void GameplayPageClass::Init(MNUInterface* mnu, int subMenuId) {
  SettingsPageBase::Init(mnu, subMenuId);
  IniFileClass* o = Options();
  for (int i = 0; i < 15; ++i) values[i] = o ? o->GetInt(kGameplay, i < 5 ? kGameplayKeys[i] : kRealism[i - 5], 0) : 0;
  if (S().txt) S().txt->txtLoadTextFile(kDifficulty);
  Fill(1, kSettingsTable, {"TXT_MENU_START_NEAR_TARGET", "TXT_MENU_START_AIR", "TXT_MENU_START_RUNWAY"});
  Fill(2, kSettingsTable, {"TXT_MENU_VIEW_EXTERNAL", "TXT_MENU_VIEW_COCKPIT"});
  Fill(3, kSettingsTable, {"TXT_MENU_UNIT_1", "TXT_MENU_UNIT_2", "TXT_MENU_UNIT_3"});
  Fill(4, kDifficulty, {"TXT_MENU_DIFFICULTY_1", "TXT_MENU_DIFFICULTY_2", "TXT_MENU_DIFFICULTY_3"});
  Fill(5, kDifficulty, {"TXT_MENU_DIFFICULTY_1", "TXT_MENU_DIFFICULTY_2", "TXT_MENU_DIFFICULTY_3", "#CUSTOM"});
  for (int id = 6; id <= 15; ++id)
    Fill(id, kDifficulty, {"TXT_MENU_DIFFICULTY_1", "TXT_MENU_DIFFICULTY_2", "TXT_MENU_DIFFICULTY_3"});
  if (S().txt) S().txt->txtUnloadTextFile(kDifficulty);
}

void GameplayPageClass::ShowCustom() const {
  int on = values[4] == 3;
  for (int id = 6; id <= 15; ++id) Show(id, on);
  for (int id = 23; id <= 32; ++id) Show(id, on);
}

void GameplayPageClass::Activate() {
  for (int id = 1; id <= 15; ++id) Select(id, values[id - 1]);
  SettingsPageBase::Activate();
  ShowCustom();
}

void GameplayPageClass::Deactivate() {
  for (int id = 1; id <= 15; ++id) values[id - 1] = Selected(id, values[id - 1]);
  SettingsPageBase::Deactivate();
}

void GameplayPageClass::HandleCommand(int value) {
  if (value != 5) return;
  int chosen = Selected(5, values[4]);
  if (chosen != values[4] && chosen == 3) {
    for (int i = 5; i < 15; ++i) {
      values[i] = values[4];
      Select(i + 1, values[i]);
    }
  }
  values[4] = chosen;
  ShowCustom();
}

void GameplayPageClass::Exit() {
  IniFileClass* o = Options();
  if (!o) return;
  for (int i = 0; i < 5; ++i) o->SetInt(kGameplay, kGameplayKeys[i], values[i]);
  for (int i = 0; i < 10; ++i) o->SetInt(kGameplay, kRealism[i], values[4] < 3 ? values[4] : values[5 + i]);
}

// ---- graphics -----------------------------------------------------------------------------

namespace {
constexpr const char* kGraphics = "GraphicsOptions";
}

void GraphicsPageClass::Init(MNUInterface* mnu, int subMenuId) {
  SettingsPageBase::Init(mnu, subMenuId);
  IniFileClass* o = Options();
  auto get = [&](const char* key) { return o ? o->GetInt(kGraphics, key, 0) : 0; };
  device = get("DisplayDeviceID");
  width = get("DisplayWidth");
  height = get("DisplayHeight");
  depth = get("DisplayDepth");
  aspect = settingsAspectIndex(o ? o->GetFloat(kGraphics, "AspectRatio", 1.333f) : 1.333f);
  lensFlare = get("LensFlare");
  detail = get("DetailLevel");
  for (int i = 0; i < 12; ++i) details[i] = get(kDetails[i]);

  adapters.clear();
  if (ListFieldItemClass* list = List(1)) {
    list->Clear();
    int count = S().d3d ? S().d3d->d3dGetAdapterCount() : 0;
    for (int a = 0; a < count; ++a) {
      const char* name = S().d3d->d3dGetAdapterName(a);
      list->AddString(name ? name : "");
      adapters.push_back(a);
    }
    list->SetEnabled(count > 0);
    auto at = std::find(adapters.begin(), adapters.end(), device);
    if (at != adapters.end()) list->SetSelection(int(at - adapters.begin()));
  }
  Fill(35, kSettingsTable, {"TXT_MENU_ASPECT_RATIO_1", "TXT_MENU_ASPECT_RATIO_2", "TXT_MENU_ASPECT_RATIO_3",
                            "TXT_MENU_ASPECT_RATIO_4"});
  Fill(3, kSettingsTable, {"TXT_LENSFLARE_ALWAYS_ON", "TXT_LENSFLARE_EXTERNAL", "TXT_LENSFLARE_ALWAYS_OFF"});
  if (S().txt) S().txt->txtLoadTextFile(kDetail);
  const char* low = "TXT_MENU_LOW_DETAIL";
  const char* normal = "TXT_MENU_NORMAL_DETAIL";
  const char* high = "TXT_MENU_HIGH_DETAIL";
  const char* max = "TXT_MENU_MAX_DETAIL";
  Fill(4, kDetail, {low, normal, high, max, "#CUSTOM"});
  for (int id : {5, 10, 11, 16}) Fill(id, kDetail, {low, normal, high});
  for (int id : {6, 7, 12, 14, 15}) Fill(id, kDetail, {low, normal, high, max});
  for (int id : {8, 9}) Fill(id, kDetail, {"#OFF", "#ON"});
  Fill(13, kSettingsTable, {"TXT_MENU_NEAR_HORIZON", "TXT_MENU_NORMAL_HORIZON", "TXT_MENU_FAR_HORIZON",
                            "TXT_MENU_VERY_FAR_HORIZON"});
  if (S().txt) S().txt->txtUnloadTextFile(kDetail);
}

void GraphicsPageClass::BuildModes() {
  modes.clear();
  ListFieldItemClass* list = List(2);
  if (!list) return;
  list->Clear();
  int adapter = -1;
  int chosen = List(1) ? List(1)->GetSelection() : -1;
  if (chosen >= 0 && chosen < int(adapters.size())) adapter = adapters[size_t(chosen)];
  int count = adapter >= 0 && S().d3d ? S().d3d->d3dGetModeCount(adapter) : 0;
  int selected = -1;
  for (int i = 0; i < count; ++i) {
    KeshDisplayMode m{};
    S().d3d->d3dGetMode(adapter, i, &m);
    modes.push_back(m);
    char text[64];
    snprintf(text, sizeof text, "%d x %d x %d", m.width, m.height, m.colourDepth);
    list->AddString(text);
    if (m.width == width && m.height == height) {
      // The first of the size, or a later one of it whose depth matches too.
      if (selected < 0 || (modes[size_t(selected)].colourDepth != depth && m.colourDepth == depth)) selected = i;
    }
  }
  list->SetEnabled(count > 0);
  if (selected >= 0) list->SetSelection(selected);
  shownMode = list->GetSelection();
  shownAdapter = chosen;
}

void GraphicsPageClass::ShowCustom() const {
  int on = detail == 4;
  for (int id = 5; id <= 16; ++id) Show(id, on);
  for (int id = 23; id <= 34; ++id) Show(id, on);
}

void GraphicsPageClass::Activate() {
  BuildModes();
  Select(35, aspect);
  Select(3, lensFlare);
  Select(4, detail);
  for (int i = 0; i < 12; ++i) Select(5 + i, details[i]);
  SettingsPageBase::Activate();
  ShowCustom();
}

void GraphicsPageClass::Deactivate() {
  int chosen = List(1) ? List(1)->GetSelection() : -1;
  if (chosen != shownAdapter && chosen >= 0 && chosen < int(adapters.size())) device = adapters[size_t(chosen)];
  int mode = List(2) ? List(2)->GetSelection() : -1;
  if (mode != shownMode && mode >= 0 && mode < int(modes.size())) {
    width = modes[size_t(mode)].width;
    height = modes[size_t(mode)].height;
    depth = modes[size_t(mode)].colourDepth;
  }
  aspect = Selected(35, aspect);
  lensFlare = Selected(3, lensFlare);
  detail = Selected(4, detail);
  for (int i = 0; i < 12; ++i) details[i] = Selected(5 + i, details[i]);
  SettingsPageBase::Deactivate();
}

void GraphicsPageClass::Derive(int level) {
  int c = std::min(level, 2);
  for (int i : {0, 5, 6, 11}) details[i] = c;        // object, effects, terrain detail, water
  for (int i : {1, 2, 7, 8, 9, 10}) details[i] = level;  // textures, horizon, density, shadow
  for (int i : {3, 4}) details[i] = level > 1;      // mirrors, reflection
}

void GraphicsPageClass::HandleCommand(int value) {
  if (value == 4) {
    int chosen = Selected(4, detail);
    if (chosen != detail && chosen == 4) {
      Derive(detail);
      for (int i = 0; i < 12; ++i) Select(5 + i, details[i]);
    }
    detail = chosen;
    ShowCustom();
  } else if (value == 2) {
    int mode = List(2) ? List(2)->GetSelection() : -1;
    if (mode < 0 || mode >= int(modes.size())) return;
    aspect = settingsModeAspectIndex(modes[size_t(mode)].width, modes[size_t(mode)].height, Selected(35, aspect));
    Select(35, aspect);
  }
}

void GraphicsPageClass::Exit() {
  IniFileClass* o = Options();
  if (o) {
    o->SetInt(kGraphics, "DisplayDeviceID", device);
    o->SetInt(kGraphics, "DisplayWidth", width);
    o->SetInt(kGraphics, "DisplayHeight", height);
    o->SetInt(kGraphics, "DisplayDepth", depth);
    o->SetFloat(kGraphics, "AspectRatio", settingsAspectRatio(aspect));
    o->SetInt(kGraphics, "LensFlare", lensFlare);
    o->SetInt(kGraphics, "DetailLevel", detail);
    if (detail < 4) Derive(detail);
    for (int i = 0; i < 12; ++i) o->SetInt(kGraphics, kDetails[i], details[i]);
  }
  adapters.clear();
}

// ---- sound --------------------------------------------------------------------------------

namespace {
constexpr const char* kSound = "SoundOptions";
}

void SoundPageClass::Init(MNUInterface* mnu, int subMenuId) {
  SettingsPageBase::Init(mnu, subMenuId);
  IniFileClass* o = Options();
  auto get = [&](const char* key) { return o ? o->GetInt(kSound, key, 0) : 0; };
  sound = get("SoundVolume");
  speech = get("SpeechVolume");
  music = get("MusicVolume");
  channels = get("NumChannels");
  reverse = get("ReverseStereo");
  subtitles = get("SpeechSubtitles");
  Fill(4, kSettingsTable, {"TXT_MENU_8_CHANNELS", "TXT_MENU_16_CHANNELS", "TXT_MENU_24_CHANNELS", "TXT_MENU_32_CHANNELS"});
  Fill(5, kSettingsTable, {"TXT_MENU_NORMAL_STEREO", "TXT_MENU_REVERSE_STEREO"});
  Fill(6, kSettingsTable, {"#ON", "#OFF"});
}

void SoundPageClass::Activate() {
  const int values[3] = {sound, speech, music};
  for (int id = 1; id <= 3; ++id)
    if (auto* s = Item<SliderItemClass>(id, MENU_KIND_SLIDER)) s->SetValue(values[id - 1]);
  Select(4, channels == 16 ? 1 : channels == 24 ? 2 : channels == 32 ? 3 : 0);
  Select(5, reverse);
  Select(6, subtitles ? 0 : 1);
  SettingsPageBase::Activate();
}

void SoundPageClass::Deactivate() {
  int* values[3] = {&sound, &speech, &music};
  for (int id = 1; id <= 3; ++id)
    if (auto* s = Item<SliderItemClass>(id, MENU_KIND_SLIDER)) *values[id - 1] = s->GetValue();
  int index = List(4) ? List(4)->GetSelection() : -1;
  if (index >= 0) channels = index <= 3 ? 8 * (index + 1) : 0;
  reverse = Selected(5, reverse);
  int shown = Selected(6, subtitles ? 0 : 1);
  subtitles = shown == 0 ? 1 : 0;
  SettingsPageBase::Deactivate();
}

void SoundPageClass::HandleCommand(int value) {
  if (!S().snd || (value != 1 && value != 3)) return;
  auto* s = Item<SliderItemClass>(value, MENU_KIND_SLIDER);
  if (!s) return;
  if (value == 1)
    S().snd->sndSetSoundVolume(s->GetValue());
  else
    S().snd->sndSetStreamVolume(s->GetValue());
}

void SoundPageClass::Exit() {
  IniFileClass* o = Options();
  if (!o) return;
  o->SetInt(kSound, "SoundVolume", sound);
  o->SetInt(kSound, "SpeechVolume", speech);
  o->SetInt(kSound, "MusicVolume", music);
  o->SetInt(kSound, "NumChannels", channels);
  o->SetInt(kSound, "ReverseStereo", reverse);
  o->SetInt(kSound, "SpeechSubtitles", subtitles);
}

// ---- the screen ---------------------------------------------------------------------------

SettingsScreenClass::SettingsScreenClass() : m_Controls(new ControlsPageClass(*this)) {}
SettingsScreenClass::~SettingsScreenClass() { delete m_Controls; }

const char* SettingsScreenClass::OnText() const {
  const char* t = m_S.txt ? m_S.txt->txtGetTextByIndex(kSettingsTable, m_On) : nullptr;
  return t ? t : "";
}
const char* SettingsScreenClass::OffText() const {
  const char* t = m_S.txt ? m_S.txt->txtGetTextByIndex(kSettingsTable, m_Off) : nullptr;
  return t ? t : "";
}
const char* SettingsScreenClass::CustomText() const {
  const char* t = m_S.txt ? m_S.txt->txtGetTextByIndex(kSettingsTable, m_Custom) : nullptr;
  return t ? t : "";
}

int SettingsScreenClass::InitMenuCode() {
  int result = PagedScreenClass::InitMenuCode();
  SetRememberedPage(m_S.options ? m_S.options->GetInt("Options", "Section", 0) : 0);
  if (m_S.txt) {
    m_S.txt->txtLoadTextFile(kSettingsTable);
    m_On = m_S.txt->txtGetTextIndex(kSettingsTable, "TXT_MENU_ON");
    m_Off = m_S.txt->txtGetTextIndex(kSettingsTable, "TXT_MENU_OFF");
    m_Custom = m_S.txt->txtGetTextIndex(kSettingsTable, "TXT_MENU_OPTION_CUSTOMIZE");
  }
  ReservePages(2, 7);
  ScreenPageClass* pages[6] = {&m_Gameplay, &m_Graphics, &m_Sound, m_Controls, &m_Plain[0], &m_Plain[1]};
  for (int i = 0; i < 6; ++i) RegisterPage(pages[i], 9 + i);
  OpenPages();
  m_Open = true;
  return result;
}

int SettingsScreenClass::ExitMenuCode() {
  if (!m_Open) return PagedScreenClass::ExitMenuCode();
  m_Open = false;
  if (m_S.txt) m_S.txt->txtUnloadTextFile(kSettingsTable);
  // The page shown is the one to come back to; a value as it was is not written again.
  if (m_S.options && m_S.options->GetInt("Options", "Section", 0) != CurrentIndex())
    m_S.options->SetInt("Options", "Section", CurrentIndex());
  ClosePages();
  return PagedScreenClass::ExitMenuCode();
}

void SettingsScreenClass::Activate(int flag) {
  if (CurrentPage() == m_Controls) m_Controls->Reserved7(flag);
}

int SettingsScreenClass::InputEvent(const DeviceEventClass* event) {
  int item = GetPressedButton(event);
  if (item == 1) return Post(2, 1), 1;
  if (item == 8) {
    if (!m_Controls->SavedBeforeLeaving()) return 1;
    return Post(4, 0), 1;
  }
  return 0;
}
