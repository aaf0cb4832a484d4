// INACTIVE, HOTSPOT, TEXTBUTTON, TEXT, IMAGE, ANIMATION and AMBIENTNOISE items, and the item
// factory.
#include <algorithm>
#include <cstring>

#include "IniFile.h"
#include "IniValues.h"
#include "MenuItems.h"
#include "MenuManager.h"
#include "PercentChance.h"
#include "Shell.h"
#include "Text.h"

namespace {

// The value passes through a buffer of KESH_MAX_PATH characters, which bounds its length; a
// missing key gives an empty string.
std::string readText(IniFileClass* ini, const char* section, const char* key) {
  char value[KESH_MAX_PATH];
  ini->GetString(section, key, "", value, sizeof value);
  return value;
}

// Also answers false when there is no file manager or no name, so callers can pass a key's value
// unchecked.
bool fileExists(const char* file) { return g_Shell.fmg && !strIsEmpty(file) && g_Shell.fmg->fmgFileExists(file, 0); }

}  // namespace

// ---- HOTSPOT ----------------------------------------------------------------------------------

HotSpotItem::~HotSpotItem() {
  for (DspAnimationClass*& a : m_Animations) menuReleaseAnimation(&a);
  m_Look.text.Release();
}

// The rectangle from ReadSelectable is kept if it has a size; otherwise the first animation that
// could be made supplies it. This is why the animations are made and placed before the rectangle
// is looked at.
void HotSpotItem::Read(IniFileClass* ini, const char* section) {
  char button[KESH_MAX_PATH];
  ini->GetString(section, "ButtonSetting", "", button, sizeof button);
  ReadSelectable(ini, section, button);
  m_Look.Read(ini, section, button);
  m_Destination = readText(ini, section, "DestinationMenu");
  const char* keys[COUNT] = {"NormalAnimation", "MouseOverAnimation", "MouseDownAnimation", "SelectedAnimation",
                             "DisabledAnimation"};
  // The key's presence is asked for separately because a missing Position must leave the
  // animations where their own sections put them, while a given one moves them all to the same
  // place.
  bool hasPosition = ini->KeyExists(section, "Position");
  auto position = iniGetIntPair(ini, section, "Position");
  for (int i = 0; i < COUNT; ++i) {
    m_Animations[i] = menuCreateAnimationFromKey(ini, section, keys[i]);
    if (m_Animations[i] && hasPosition)
      m_Animations[i]->SetPosition(position[0] + g_Menu.originX, position[1] + g_Menu.originY);
    if (m_Animations[i]) m_Animations[i]->Show(0);
  }
  m_UseHotSpotImage = ini->GetBool(section, "UseHotSpotImage", 0);
  if (!m_UseHotSpotImage && (m_Rect.right <= m_Rect.left || m_Rect.bottom <= m_Rect.top)) {
    for (DspAnimationClass* a : m_Animations) {
      if (!a) continue;
      int x = 0, y = 0, w = 0, h = 0;
      a->GetPosition(&x, &y);
      a->GetSize(&w, &h);
      // Animations report screen positions, but m_Rect is relative to the screen's origin. With an
      // origin of 10, 20, an animation at 110, 70 of size 40 by 20 gives 100, 50, 140, 70.
      m_Rect = {x - g_Menu.originX, y - g_Menu.originY, x - g_Menu.originX + w, y - g_Menu.originY + h};
      break;
    }
  }
  ReadActiveEnabled(ini, section);
}

// The answer leaves as a void pointer, so each case must first cast to the exact base the caller
// will cast back to. With several bases their addresses can differ, and handing out a plain this
// would make the caller use the wrong one.
int HotSpotItem::GetInterface(int kind, void** out) {
  switch (kind) {
    case MENU_KIND_ITEM: return menuAnswer(out, static_cast<MenuItemClass*>(this));
    case MENU_KIND_SELECTABLE: return menuAnswer(out, static_cast<SelectableItemClass*>(this));
    case MENU_KIND_DESTINATION: return menuAnswer(out, static_cast<ItemDestinationClass*>(this));
    case MENU_KIND_HOTSPOT: return menuAnswer(out, static_cast<HotSpotItemClass*>(this));
    default: return menuAnswer(out, nullptr);
  }
}

// With UseHotSpotImage set, the rectangle test is not used at all, and Read does not derive a
// rectangle from the animations either.
int HotSpotItem::IsMouseOver() { return m_UseHotSpotImage ? 0 : SelectableItemBaseClass::IsMouseOver(); }

// Works out which animations belong to the present state, changes only those whose visibility
// differs, then handles the click and the text. The mouse states are read before ClearFrameStates
// at the end, which must stay behind the last use of them.
void HotSpotItem::Update(int ms) {
  if (!m_Active || !m_Enabled) ClearFrameStates();
  int pressed = m_MouseDown;
  bool show[COUNT] = {};
  // The normal animation stays on in every active state; the others come in addition to it. At
  // most one of SELECTED, DOWN and OVER is chosen: a selected item without a selected animation
  // falls back to DOWN, and without that to OVER.
  show[NORMAL] = m_Active;
  show[DISABLED] = m_Active && !m_Enabled;
  if (m_Active) {
    if (m_Selected && m_Animations[SELECTED])
      show[SELECTED] = true;
    else if ((m_Selected || pressed) && m_Animations[DOWN])
      show[DOWN] = true;
    else if (m_Selected || pressed || m_MouseOver)
      show[OVER] = true;
  }
  for (int i = 0; i < COUNT; ++i) {
    DspAnimationClass* a = m_Animations[i];
    if (!a) continue;
    // Showing and drawing happen only on the change from hidden to shown, so an animation that is
    // already visible is not drawn again each frame.
    if (show[i] && !a->IsShown()) {
      a->Show(1);
      a->Draw();
    } else if (!show[i] && a->IsShown()) {
      a->Show(0);
    }
  }
  // Pressing or selecting only arms the item. The event is posted on the first update in which it
  // is neither, and only if it is active, enabled and under the mouse. Dragging off before letting
  // go disarms it without an event.
  if (m_Selected || pressed) {
    m_Look.armed = 1;
  } else if (m_Look.armed) {
    m_Look.armed = 0;
    if (m_Active && m_Enabled && m_MouseOver) PostEvent(m_Id);
  }
  m_Look.Update(m_Active, m_Enabled, m_Selected, pressed, m_MouseOver);
  // Has to come before m_Redraw is cleared below, or a requested redraw of the text would be lost.
  if (m_Look.text.object && m_Look.text.object->IsShown() && m_Redraw) m_Look.text.object->Draw();
  UpdateTexts();
  ClearFrameStates();
  m_Redraw = 0;
}

// ---- TEXTBUTTON -----------------------------------------------------------------------------

TextButtonItem::~TextButtonItem() {
  menuReleaseSurface(&m_Background);
  m_Look.text.Release();
}

// Text and background must both exist before TakeRectangle runs, because the rectangle is taken
// from the background if there is one and from the text otherwise.
void TextButtonItem::Read(IniFileClass* ini, const char* section) {
  // The origin is kept in the item because PlaceText can run after Read, when g_Menu may hold
  // another origin; both conversions in TakeRectangle have to use the same one.
  m_OriginX = g_Menu.originX;
  m_OriginY = g_Menu.originY;
  m_Destination = readText(ini, section, "DestinationMenu");
  char button[KESH_MAX_PATH];
  ini->GetString(section, "ButtonSetting", "", button, sizeof button);
  ReadSelectable(ini, section, button);
  m_Look.Read(ini, section, button);
  if (!strIsEmpty(button) && ini->GetBool(button, "HasBackground", 0) && g_Menu.dsp) {
    char image[KESH_MAX_PATH];
    ini->GetString(button, "BackgroundImage", "", image, sizeof image);
    if (image[0]) {
      m_Background = g_Menu.dsp->dspLoadImageSurface(image);
    } else {
      int w = ini->GetInt(button, "Width", 0), h = ini->GetInt(button, "Height", 0);
      // Without an image the background is a filled surface of the given size. A width or height
      // of zero or less leaves the button without one.
      m_Background = w > 0 && h > 0 ? g_Menu.dsp->dspCreateSurface(w, h) : nullptr;
      if (m_Background) {
        DspFillStyle fill{};
        g_Menu.dsp->dspReadFillStyle(&fill, ini, button);
        m_Background->Fill(&fill);
        m_Background->SetTransparent(1);
      }
    }
  } else if (!strIsEmpty(button)) {
    // Spacing is the margin around bare text in TakeRectangle. A button with a background takes
    // its size from that and needs no margin.
    m_Spacing = ini->GetInt(button, "Spacing", 1);
  }
  TakeRectangle();
  m_GenerateEvent = ini->GetBool(section, "GenerateEventMessage", 0);
  ReadActiveEnabled(ini, section);
  // The text stays above the background made after it.
  if (m_Look.text.object) m_Look.text.object->Draw();
}

// Sets the clickable rectangle, relative to the origin, from the text's present screen position,
// and moves the background to match. Without a text object the rectangle shrinks to the point held
// in the style, so a background is then centred on that point.
void TextButtonItem::TakeRectangle() {
  KeshRect text{0, 0, 0, 0};
  if (m_Look.text.object) {
    m_Look.text.object->GetRect(&text.left, &text.top, &text.right, &text.bottom);
  } else {
    text = {m_Look.text.style.x, m_Look.text.style.y, m_Look.text.style.x, m_Look.text.style.y};
  }
  text = {text.left - m_OriginX, text.top - m_OriginY, text.right - m_OriginX, text.bottom - m_OriginY};
  if (m_Background) {
    int w = 0, h = 0;
    m_Background->GetSize(&w, &h);
    int cx = (text.left + text.right) / 2, cy = (text.top + text.bottom) / 2;
    // Adding the whole width to the left edge keeps odd sizes exact. Text from 100 to 141 has its
    // centre at 120; a background 61 wide then runs from 90 to 151, while halving twice would lose
    // a pixel.
    m_Rect = {cx - w / 2, cy - h / 2, cx - w / 2 + w, cy - h / 2 + h};
    m_Background->SetPosition(m_Rect.left + m_OriginX, m_Rect.top + m_OriginY);
  } else {
    m_Rect = {text.left - m_Spacing, text.top - m_Spacing, text.right + m_Spacing, text.bottom + m_Spacing};
  }
}

// Takes screen coordinates, with the origin already included. The style is updated too, so that
// TakeRectangle finds the new place even when there is no text object.
void TextButtonItem::PlaceText(int x, int y) {
  m_Look.text.style.x = x;
  m_Look.text.style.y = y;
  if (m_Look.text.object) m_Look.text.object->SetPosition(x, y);
  TakeRectangle();
}

// Gives 0 by 0 when there is no text object; either pointer may be null.
void TextButtonItem::GetTextSize(int* width, int* height) {
  int l = 0, t = 0, r = 0, b = 0;
  if (m_Look.text.object) m_Look.text.object->GetRect(&l, &t, &r, &b);
  if (width) *width = r - l;
  if (height) *height = b - t;
}

int TextButtonItem::GetInterface(int kind, void** out) {
  switch (kind) {
    case MENU_KIND_ITEM: return menuAnswer(out, static_cast<MenuItemClass*>(this));
    case MENU_KIND_SELECTABLE: return menuAnswer(out, static_cast<SelectableItemClass*>(this));
    case MENU_KIND_DESTINATION: return menuAnswer(out, static_cast<ItemDestinationClass*>(this));
    case MENU_KIND_TEXT_BUTTON: return menuAnswer(out, static_cast<TextButtonItemClass*>(this));
    default: return menuAnswer(out, nullptr);
  }
}

int TextButtonItem::SetActive(int flag) {
  int active = MenuItemBaseClass::SetActive(flag);
  // The background follows the button.
  if (m_Background) m_Background->Show(active);
  return active;
}

// The background is drawn first and the text second, so that the text ends up on top. An inactive
// button draws nothing.
void TextButtonItem::Refresh() {
  if (m_Background && m_Active) {
    m_Background->Show(1);
    m_Background->Draw();
  }
  if (m_Look.text.object && m_Active) {
    m_Look.text.object->Show(1);
    m_Look.text.object->Draw();
  }
}

void TextButtonItem::Update(int ms) {
  if (!m_Active || !m_Enabled) ClearFrameStates();
  int pressed = m_MouseDown;
  // Same rule as for the hotspot: holding arms the button, and letting go over it posts the event.
  if (m_Selected || pressed) {
    m_Look.armed = 1;
  } else if (m_Look.armed) {
    m_Look.armed = 0;
    if (m_Active && m_Enabled && m_MouseOver) PostEvent(m_Id);
  }
  m_Look.Update(m_Active, m_Enabled, m_Selected, pressed, m_MouseOver);
  UpdateTexts();
  ClearFrameStates();
  m_Redraw = 0;
}

// ---- TEXT ------------------------------------------------------------------------------------------

void StaticTextItem::Read(IniFileClass* ini, const char* section) {
  m_Text.Read(ini, section, "", true);
  ReadActiveEnabled(ini, section);
}

int StaticTextItem::GetInterface(int kind, void** out) {
  if (kind == MENU_KIND_ITEM) return menuAnswer(out, static_cast<MenuItemClass*>(this));
  if (kind == MENU_KIND_STATIC_TEXT) return menuAnswer(out, static_cast<StaticTextItemClass*>(this));
  return menuAnswer(out, nullptr);
}

// The text object's own visibility counts where there is one; m_Active is only the answer for an
// item without it.
int StaticTextItem::IsActive() { return m_Text.object ? m_Text.object->IsShown() : m_Active; }

int StaticTextItem::SetActive(int flag) {
  m_Active = flag != 0;
  m_Redraw = 1;
  if (m_Text.object) m_Text.object->Show(m_Active);
  return m_Active;
}

// A null text is treated as an empty one. Setting the text already shown does nothing, which saves
// a redraw, and an empty text does not go further while there is no text object.
void StaticTextItem::SetText(const char* text) {
  if (!text) text = "";
  if (m_Text.object && strcmp(text, m_Text.text) == 0) return;
  if (!m_Text.object && !text[0]) return;
  // Asked before the text changes, so that a hidden text stays hidden and only a shown one is
  // drawn again.
  int shown = IsActive();
  m_Text.SetText(text, shown);
  if (m_Text.object && shown) m_Text.object->Draw();
}

void StaticTextItem::Refresh() {
  if (m_Text.object && m_Active) m_Text.object->Draw();
}

// ---- IMAGE --------------------------------------------------------------------------------------------

ImageItem::~ImageItem() {
  menuReleaseSurface(&m_Image);
  menuReleaseSurface(&m_Disabled);
}

// Returns a new surface that the caller owns; the source stays the caller's to release. The result
// is null without a source, with a size of zero or less, or when no surface can be created.
// g_Menu.dsp must have been checked before.
DspSurfaceClass* ImageItem::Scaled(DspSurfaceClass* source) {
  if (!source || m_Width <= 0 || m_Height <= 0) return nullptr;
  DspSurfaceClass* target = g_Menu.dsp->dspCreateSurface(m_Width, m_Height);
  if (target) {
    target->DrawScaled(source, 0);
    target->SetTransparent(1);
  }
  return target;
}

void ImageItem::Read(IniFileClass* ini, const char* section) {
  if (!g_Menu.dsp) return;
  char file[KESH_MAX_PATH], disabled[KESH_MAX_PATH];
  ini->GetString(section, "ImageFilename", "", file, sizeof file);
  ini->GetString(section, "DisabledImageFilename", "", disabled, sizeof disabled);
  auto position = iniGetIntPair(ini, section, "Position");
  m_X = position[0];
  m_Y = position[1];
  m_Width = ini->GetInt(section, "Width", 0);
  m_Height = ini->GetInt(section, "Height", 0);
  m_ScaleToFit = ini->GetBool(section, "ScaleToFit", 0);
  DspSurfaceClass* loaded = fileExists(file) ? g_Menu.dsp->dspLoadImageSurface(file) : nullptr;
  // When scaling, the loaded surface is only a source for the copy and is released again.
  // Otherwise it becomes m_Image itself, and its real size replaces the Width and Height read
  // above.
  if (m_ScaleToFit) {
    if (loaded && m_Width > 0 && m_Height > 0) {
      m_Image = Scaled(loaded);
      if (!m_Image) shellPrintf("Unable to create image surface %s!", section);
    }
    menuReleaseSurface(&loaded);
  } else if (loaded) {
    m_Image = loaded;
    m_Image->GetSize(&m_Width, &m_Height);
  }
  // The name is kept only when there is a picture, since SetImage ignores a request for the name
  // it finds here.
  if (m_Image) strCopy(m_File, file, sizeof m_File);
  DspSurfaceClass* loadedDisabled = fileExists(disabled) ? g_Menu.dsp->dspLoadImageSurface(disabled) : nullptr;
  // The disabled picture is always scaled to the item's size. It must come after the main image,
  // because without ScaleToFit that image has only now set m_Width and m_Height.
  if (loadedDisabled && m_Width > 0 && m_Height > 0) {
    m_Disabled = Scaled(loadedDisabled);
    if (!m_Disabled) shellPrintf("Unable to create disabled surface %s!", section);
  }
  menuReleaseSurface(&loadedDisabled);
  m_Source = {0, 0, m_Width, m_Height};
  // From here on m_X and m_Y are screen coordinates; SetPosition and GetPosition use them as they
  // are, without the origin.
  m_X += g_Menu.originX;
  m_Y += g_Menu.originY;
  // The disabled picture is only kept for SetDisabledImage; it is never shown.
  if (m_Disabled) m_Disabled->Show(0);
  // The active state has to be read before Place, which shows or hides the image by m_Active.
  ReadActiveEnabled(ini, section);
  Place();
}

// Carries position, source rectangle and visibility over to the surfaces. It must run whenever
// m_Image is replaced, because these settings were made on the old surface and the new one has not
// received them.
void ImageItem::Place() {
  if (m_Image) {
    m_Image->SetPosition(m_X, m_Y);
    m_Image->SetSourceRect(m_Source.left, m_Source.top, m_Source.right, m_Source.bottom);
    m_Image->Show(m_Active);
  }
  if (m_Disabled) {
    m_Disabled->SetPosition(m_X, m_Y);
    m_Disabled->SetSourceRect(m_Source.left, m_Source.top, m_Source.right, m_Source.bottom);
  }
}

int ImageItem::GetInterface(int kind, void** out) {
  if (kind == MENU_KIND_ITEM) return menuAnswer(out, static_cast<MenuItemClass*>(this));
  if (kind == MENU_KIND_IMAGE) return menuAnswer(out, static_cast<ImageItemClass*>(this));
  return menuAnswer(out, nullptr);
}

// An item without an image answers 0, whatever m_Active says.
int ImageItem::IsActive() { return m_Image ? m_Image->IsShown() : 0; }

int ImageItem::SetActive(int flag) {
  MenuItemBaseClass::SetActive(flag);
  if (m_Image) m_Image->Show(m_Active);
  return m_Active;
}

void ImageItem::SetPosition(int x, int y) {
  m_X = x;
  m_Y = y;
  Place();
}

void ImageItem::GetPosition(int* x, int* y) {
  if (x) *x = m_X;
  if (y) *y = m_Y;
}

// m_Source holds the width and height in its right and bottom fields, not edges, and Place passes
// them on in that form.
void ImageItem::SetSourceRect(int x, int y, int width, int height) {
  m_Source = {x, y, width, height};
  Place();
}

// Null removes the picture and its name. An empty name, the name already shown or a file that does
// not exist leaves everything as it is.
void ImageItem::SetImage(const char* file) {
  if (!g_Menu.dsp) return;
  if (!file) {
    menuReleaseSurface(&m_Image);
    m_File[0] = 0;
    return;
  }
  if (!file[0] || strEqual(file, m_File, 0) || !fileExists(file)) return;
  if (m_ScaleToFit) {
    // The scaled surface is normally reused and drawn over. It has to be created here after a null
    // name removed it, or when Read found no picture.
    if (!m_Image && m_Width > 0 && m_Height > 0) m_Image = g_Menu.dsp->dspCreateSurface(m_Width, m_Height);
    DspSurfaceClass* loaded = g_Menu.dsp->dspLoadImageSurface(file);
    if (m_Image && loaded) {
      m_Image->DrawScaled(loaded, 0);
      m_Image->SetTransparent(1);
    }
    menuReleaseSurface(&loaded);
  } else {
    DspSurfaceClass* loaded = g_Menu.dsp->dspLoadImageSurface(file);
    // The old picture is released only after the new one has loaded, so a failed load keeps it on
    // screen.
    if (!loaded) return;
    menuReleaseSurface(&m_Image);
    m_Image = loaded;
  }
  Place();
  strCopy(m_File, file, sizeof m_File);
}

void ImageItem::SetDisabledImage(const char* file) {
  // Draws into the surface made by Read and creates none itself, so an item read without a
  // disabled picture never gets one here.
  if (!m_Disabled || !g_Menu.dsp || !fileExists(file)) return;
  DspSurfaceClass* loaded = g_Menu.dsp->dspLoadImageSurface(file);
  if (loaded) m_Disabled->DrawScaled(loaded, 0);
  menuReleaseSurface(&loaded);
}

// ---- ANIMATION ---------------------------------------------------------------------------------------

AnimationItem::~AnimationItem() {
  menuReleaseAnimation(&m_Animation);
  menuReleaseAnimation(&m_DisabledAnimation);
}

void AnimationItem::Read(IniFileClass* ini, const char* section) {
  m_StartTime = ini->GetInt(section, "StartTime", 0);
  m_StopTime = ini->GetInt(section, "StopTime", -1);
  m_RepeatInterval = ini->GetInt(section, "RepeatInterval", 0);
  m_Randomness = ini->GetInt(section, "Randomness", 0);
  m_Animation = menuCreateAnimationFromKey(ini, section, "Animation");
  m_DisabledAnimation = menuCreateAnimationFromKey(ini, section, "DisabledAnimation");
  if (m_Animation) m_Animation->Show(0);
  if (m_DisabledAnimation) m_DisabledAnimation->Show(0);
  // The first start is StartTime plus a random part; Update uses the same field later for the
  // pause between two runs.
  m_Due = m_StartTime + rndScreenDraw(m_Randomness);
  ReadActiveEnabled(ini, section);
}

int AnimationItem::GetInterface(int kind, void** out) {
  if (kind == MENU_KIND_ITEM) return menuAnswer(out, static_cast<MenuItemClass*>(this));
  if (kind == MENU_KIND_ANIMATION) return menuAnswer(out, static_cast<AnimationItemClass*>(this));
  return menuAnswer(out, nullptr);
}

void AnimationItem::SetPosition(int x, int y) {
  if (m_Animation) m_Animation->SetPosition(x, y);
}

void AnimationItem::SetFrame(int frame) {
  if (m_Animation) m_Animation->SetFrame(frame);
}

// Alternates between waiting and playing, with m_Elapsed counting from the last change. Leaving
// the random part aside, a StartTime of 1000, StopTime of 3000 and RepeatInterval of 500 start the
// animation after 1000 ms, hide it once it has run for more than 3000, and start it again when
// over 500 more have passed.
void AnimationItem::Update(int ms) {
  if (m_Enabled) {
    // Time also counts while the item is inactive, so one activated after its due time starts at
    // the next update. While disabled it stands still.
    m_Elapsed += ms;
    // A StopTime of -1 means no time limit; the animation then runs until the item becomes
    // inactive or disabled.
    bool stop = m_Playing && (!m_Active || (m_StopTime != -1 && m_Elapsed > m_StopTime));
    if (stop) {
      m_Playing = 0;
      if (m_Animation) m_Animation->Show(0);
      m_Elapsed = 0;
      m_Due = m_RepeatInterval + rndScreenDraw(m_Randomness);
    } else if (!m_Playing && m_Active && m_Elapsed > m_Due) {
      m_Playing = 1;
      m_Elapsed = 0;
      if (m_Animation) {
        m_Animation->SetFrame(0);
        m_Animation->Show(1);
        m_Animation->Draw();
      }
    }
  } else if (m_Playing) {
    m_Playing = 0;
    if (m_Animation) m_Animation->Show(0);
  }
  if (m_DisabledAnimation) {
    // Depends on the enabled state alone, not on m_Active.
    int show = !m_Enabled;
    if (show && !m_DisabledAnimation->IsShown()) m_DisabledAnimation->Draw();
    m_DisabledAnimation->Show(show);
  }
  m_Redraw = 0;
}

// ---- AMBIENTNOISE ----------------------------------------------------------------------------------

AmbientNoiseItem::~AmbientNoiseItem() {
  // A sound still playing is stopped here, since no later Update of this item could do it.
  if (m_Channel >= 0 && g_Menu.snd) g_Menu.snd->sndStopSound(&m_Channel);
  m_Channel = -1;
}

// Draws a new random part on each call, so the pauses differ from one another.
int AmbientNoiseItem::NextDelay() { return m_RepeatInterval + rndScreenDraw(m_Randomness); }

void AmbientNoiseItem::Read(IniFileClass* ini, const char* section) {
  if (g_Menu.snd) {
    // The times are written in seconds and kept in milliseconds, the unit Update adds up: 2.5
    // becomes 2500.
    m_RepeatInterval = int(ini->GetFloat(section, "RepeatInterval", 0.0f) * 1000.0f);
    m_Randomness = int(ini->GetFloat(section, "Randomness", 0.0f) * 1000.0f);
    m_StartTime = int(ini->GetFloat(section, "StartTime", 0.0f) * 1000.0f);
    std::string loop = readText(ini, section, "BackgroundLoop");
    if (!loop.empty()) {
      m_BackgroundLoop = ".\\" + loop;
      // The loop is only noted here; the first Update that finds a manager hands it over.
      m_LoopPending = 1;
    }
    char key[32], name[KESH_MAX_PATH];
    // Sounds are numbered from 001 without gaps: with SoundName[001] and SoundName[003] only the
    // first is read. A name that is empty or does not load is passed over, and the numbers after
    // it still count.
    for (int n = 1;; ++n) {
      snprintf(key, sizeof key, "SoundName[%03d]", n);
      if (!ini->KeyExists(section, key)) break;
      ini->GetString(section, key, "", name, sizeof name);
      int handle = -1;
      if (name[0] && g_Menu.snd->sndLoadSound(&handle, name, 0)) m_Sounds.push_back(handle);
    }
    m_Due = m_StartTime + rndScreenDraw(m_Randomness);
  }
  ReadActiveEnabled(ini, section);
}

int AmbientNoiseItem::GetInterface(int kind, void** out) {
  if (kind == MENU_KIND_ITEM) return menuAnswer(out, static_cast<MenuItemClass*>(this));
  if (kind == MENU_KIND_AMBIENT_NOISE) return menuAnswer(out, static_cast<AmbientNoiseItemClass*>(this));
  return menuAnswer(out, nullptr);
}

// Plays one randomly picked sound at a time, with a pause after each. The timer stands still
// during playback, so the pause is counted from the end of a sound and not from its start.
void AmbientNoiseItem::Update(int ms) {
  m_Redraw = 0;
  if (!g_Menu.snd) return;
  // Handled before the active test, so an inactive or disabled item still sets the background
  // music. The flag is cleared first so that this happens once.
  if (m_LoopPending && g_Menu.manager) {
    m_LoopPending = 0;
    g_Menu.manager->mnuSetBackgroundMusic(m_BackgroundLoop.c_str());
  }
  // Stops a running sound at once and forgets its channel; otherwise the playing test would later
  // look at a channel that is no longer this item's.
  if (!m_Active || !m_Enabled) {
    if (m_Channel >= 0) g_Menu.snd->sndStopSound(&m_Channel);
    m_Channel = -1;
    return;
  }
  if (m_Channel >= 0) {
    if (!g_Menu.snd->sndIsPlaying(m_Channel)) {
      m_Channel = -1;
      m_Timer = 0;
      m_Due = NextDelay();
    }
    return;
  }
  m_Timer += ms;
  if (m_Timer > m_Due && !m_Sounds.empty()) {
    m_Timer = 0;
    int pick = rndScreenDraw(int(m_Sounds.size()));
    int channel = -1;
    // The limit keeps the index valid even if the draw returns the number of sounds itself. If the
    // sound cannot be started, a new pause is set, so the next try does not follow on the very
    // next frame.
    if (g_Menu.snd->sndPlaySound(&channel, m_Sounds[size_t(std::min(pick, int(m_Sounds.size()) - 1))], 0))
      m_Channel = channel;
    else
      m_Due = NextDelay();
  }
}

// ---- factory ---------------------------------------------------------------------------------------

namespace {

// Items whose reading cannot fail, and items whose reading answers whether they could be made.
template <class Item>
MenuItemClass* readPlain(IniFileClass* ini, const char* section) {
  auto* item = new Item;
  item->Read(ini, section);
  return item;
}
template <class Item>
MenuItemClass* readChecked(IniFileClass* ini, const char* section) {
  auto* item = new Item;
  // An item that fails to read is deleted here, so a null result leaves the caller nothing to
  // release.
  if (item->Read(ini, section)) return item;
  delete item;
  return nullptr;
}

}  // namespace

// Makes and reads the item for a type word; the caller gets a new object or null. Null has two
// meanings, told apart by known: false for a word not in the table, true for an item that could
// not be made. known is written on both paths and must not be null.
MenuItemClass* menuCreateItem(const char* type, IniFileClass* ini, const char* section, bool* known) {
  struct Maker {
    const char* word;
    MenuItemClass* (*make)(IniFileClass*, const char*);
  };
  // The lambda captures nothing and so converts to the same plain function pointer as the
  // templates. An INACTIVE item is created without reading its section. A new item type needs a
  // line here, with readChecked if its Read returns whether it succeeded.
  static const Maker makers[] = {
      {"INACTIVE", [](IniFileClass*, const char*) -> MenuItemClass* { return new InactiveItem; }},
      {"HOTSPOT", readPlain<HotSpotItem>},
      {"TEXTBUTTON", readPlain<TextButtonItem>},
      {"TEXT", readPlain<StaticTextItem>},
      {"IMAGE", readPlain<ImageItem>},
      {"ANIMATION", readPlain<AnimationItem>},
      {"AMBIENTNOISE", readPlain<AmbientNoiseItem>},
      {"SUBMENU", readChecked<SubMenuItem>},
      {"EDIT", readChecked<EditFieldItem>},
      {"LIST", readChecked<ListFieldItem>},
      {"SLIDER", readChecked<SliderItem>},
      {"TEXTAREA", readChecked<TextAreaItem>},
      {"TEXTLIST", readChecked<TextListItem>},
  };
  for (const Maker& m : makers) {
    if (!strEqual(type, m.word, 0)) continue;
    *known = true;
    MenuItemClass* item = m.make(ini, section);
    if (!item) shellPrintf("Unable to allocate memory for %s item %s!", m.word, section);
    return item;
  }
  *known = false;
  return nullptr;
}
