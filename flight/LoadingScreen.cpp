/*
 * Shows a picture and a progress bar with text while a flight loads, drawing and presenting whole
 * frames itself. Read takes the settings from the start-up file, Begin prepares the font, sound
 * and picture and fades in, AddProgress redraws as the total grows, and End fades out and closes.
 * The bar is kept as fractions of the screen, which ties Read, Begin and Draw together. Close
 * releases the picture and strings, so a new Read is needed before the screen is used again.
 */
#include "LoadingScreen.h"

#include "Dir.h"
#include "FlightFormat.h"
#include "FlightSession.h"
#include "GraphicsObjects.h"
#include "IniFile.h"
#include "IniValues.h"
#include "Os.h"
#include "Shell.h"
#include "Text.h"
#include "interfaces/clk.h"
#include "interfaces/fad.h"
#include "interfaces/snd.h"
#include "interfaces/txt.h"

namespace {
constexpr const char* kSection = "LoadingScreen";
// One screen's share of the width when the picture spans three.
constexpr float kThird = 0.333333f;
// A fader that never reports the end (none loaded, or one that ran nothing) must not hang the
// load: give up after this many 10 ms waits.
constexpr int kMaxFadeWaits = 1000;
}  // namespace

LoadingScreenClass::LoadingScreenClass() = default;

LoadingScreenClass::~LoadingScreenClass() {
  strFree(&m_TextFile);
  strFree(&m_StreamAudio);
  strFree(&m_BackgroundImage);
  strFree(&m_PictureName);
}

// A range of zero or less gives 0 rather than a division by zero. The result isn't capped: a total
// of 130 over a range of 100 is 130 percent, and Draw limits the bar itself.
float LoadingScreenClass::GetPercent() const {
  if (m_Range <= 0) return 0.0f;
  return static_cast<float>(m_Total) * 100.0f / static_cast<float>(m_Range);
}

// Stores new strings straight into the fields, so it expects them empty, as they are after
// construction or Close.
void LoadingScreenClass::Read(IniFileClass* ini) {
  if (!ini) return;
  m_BackgroundImage = iniGetStringDup(ini, kSection, "BackgroundImage", 0);
  auto size = iniGetIntPair(ini, kSection, "BackgroundImageSize");
  m_PictureSizeX = size[0];
  m_PictureSizeY = size[1];
  // Text needs both a readable style and a size above zero; otherwise Begin makes no font and Draw
  // leaves the text out.
  m_HasText = iniReadTextStyle(&m_Style, ini, kSection) && m_Style.m_Size > 0;
  float colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  if (iniReadColor4(colour, ini, kSection, "TextFontColor")) m_Colour = {colour[0], colour[1], colour[2], colour[3]};
  m_TextFile = iniGetStringDup(ini, kSection, "TextFile", 0);
  if (m_TextFile) g_Flight.txt->txtLoadTextFile(m_TextFile);
  char* caption = iniGetStringDup(ini, kSection, "LoadingTextStringID", 0);
  char* percent = iniGetStringDup(ini, kSection, "PercentTextStringID", 0);
  if (m_TextFile) {
    // The ID strings serve only for this lookup and are freed below; Draw works with the indices.
    m_CaptionIndex = caption ? g_Flight.txt->txtGetTextIndex(m_TextFile, caption) : -1;
    m_PercentIndex = percent ? g_Flight.txt->txtGetTextIndex(m_TextFile, percent) : -1;
  }
  strFree(&caption);
  strFree(&percent);
  m_Range = ini->GetInt(kSection, "ProgressBarRange", 0);
  auto rect = iniGetInt4(ini, kSection, "ProgressBarRect");
  // A picture size of 0 leaves the rectangle empty rather than dividing by it.
  float w = static_cast<float>(m_PictureSizeX), h = static_cast<float>(m_PictureSizeY);
  // The rectangle is given in picture pixels and stored as fractions: a left edge of 200 on a
  // picture 800 wide becomes 0.25, whatever the display size.
  if (w > 0 && h > 0) {
    m_BarLeft = static_cast<float>(rect[0]) / w;
    m_BarTop = static_cast<float>(rect[1]) / h;
    m_BarRight = static_cast<float>(rect[2]) / w;
    m_BarBottom = static_cast<float>(rect[3]) / h;
  }
  m_StreamAudio = iniGetStringDup(ini, kSection, "StreamAudio", 0);
  m_FadeTime = ini->GetFloat(kSection, "FadeTime", 0.0f);
  m_Loop = ini->GetBool(kSection, "LoopAudio", 0);
}

void LoadingScreenClass::SetBackground(const char* picture) {
  // An empty name, the current name or a missing file leaves the present picture in place.
  if (strIsEmpty(picture) || strEqual(picture, m_PictureName, 0) || !fileExists(picture, 0)) return;
  strFree(&m_PictureName);
  m_PictureName = strDuplicate(picture);
  if (m_Picture) g_Flight.gfx->gfxReleaseImage(&m_Picture);
  m_Picture = g_Flight.gfx->gfxLoadImage(m_PictureName);
}

void LoadingScreenClass::Begin(int number) {
  m_PictureX = 0.0f;
  m_PictureWidth = 1.0f;
  m_TextGap = 0.008f;
  CameraParams* params = cameraParams(g_Flight.gfx->gfxGetCurrentCamera());
  if (params && (params->flags & CAMERA_TRIPLE_WIDTH)) {
    // Three screens side by side: the loading screen belongs on the middle one.
    m_PictureX = kThird;
    m_PictureWidth = kThird;
    // Moves the fractions into the middle third: 0.25 becomes 1.25 times a third, about 0.417. The
    // edges are changed in place, so they must come fresh from Read.
    m_BarLeft = (m_BarLeft + 1.0f) * kThird;
    m_BarRight = (m_BarRight + 1.0f) * kThird;
    m_TextGap *= kThird;
  }
  if (m_StreamAudio) g_Flight.snd->sndPlayStream(m_StreamAudio, m_Loop);
  if (m_HasText) m_Font = g_Flight.gfx->gfxCreateFont(&m_Style);
  // A picture already chosen through SetBackground takes precedence over the one named in the
  // settings.
  if (!m_Picture && m_BackgroundImage) {
    char name[KESH_MAX_PATH];
    // With -1 the name is used as it stands; any other number is formatted into it.
    if (number == -1)
      strCopy(name, m_BackgroundImage, sizeof name);
    else
      fltFormatInt(name, sizeof name, m_BackgroundImage, number);
    if (!strIsEmpty(name)) m_Picture = g_Flight.gfx->gfxLoadImage(name);
  }
  m_Total = 0;
  g_Flight.fad->fadSetDefaultTime(m_FadeTime);
  g_Flight.fad->fadFadeIn(0);
  // Draws the first frames at zero progress before the wait, so there is something on screen while
  // the fade runs.
  AddProgress(0);
  WaitForFade();
}

void LoadingScreenClass::AddProgress(int amount) {
  m_Total += amount;
  // Twice: both buffers of the swap chain show the screen.
  for (int i = 0; i < 2; ++i) Draw();
}

void LoadingScreenClass::Draw() {
  GFXInterface* gfx = g_Flight.gfx;
  float percent = GetPercent();
  gfx->gfxBeginScene();
  gfx->gfxClearBackground();
  gfx->gfxSetAntialias(0);
  if (m_Picture) m_Picture->Draw(m_PictureX, 0.0f, m_PictureWidth, 1.0f);
  if (HasBar()) {
    float a[2] = {m_BarLeft, m_BarTop}, b[2] = {m_BarRight, m_BarBottom};
    gfx->gfxDrawRect(a, b, &m_Colour);
    // Keeps the fill inside the frame, while the percent text below shows the value unlimited.
    float shown = percent < 0 ? 0 : percent > 100 ? 100 : percent;
    // Half way along a bar from 0.2 to 0.8 the fill ends at 0.2 + 0.6 * 50 * 0.01 = 0.5.
    float fill[2] = {m_BarLeft + (m_BarRight - m_BarLeft) * shown * 0.01f, m_BarBottom};
    gfx->gfxFillRect(a, fill, &m_Colour);
    if (m_HasText) {
      float y = (m_BarTop + m_BarBottom) * 0.5f;
      char text[KESH_MAX_PATH] = {};
      gfx->gfxSetFont(m_Font);
      gfx->gfxBeginText();
      gfx->gfxSetTextColor(&m_Colour);
      if (m_TextFile) g_Flight.txt->txtCopyTextByIndex(m_TextFile, m_CaptionIndex, text, sizeof text);
      if (!strIsEmpty(text)) gfx->gfxDrawText(text, m_BarLeft - m_TextGap, y, 0, 0x14);
      const char* pattern = m_TextFile ? g_Flight.txt->txtGetTextByIndex(m_TextFile, m_PercentIndex) : nullptr;
      // The percent text appears only if formatting succeeds; without a text file there is no
      // pattern to format.
      if (fltFormatDouble(text, sizeof text, pattern, percent)) gfx->gfxDrawText(text, m_BarRight + m_TextGap, y, 0, 0x12);
      gfx->gfxEndText();
    }
  }
  gfx->gfxEndScene();
  gfx->gfxPresent();
}

void LoadingScreenClass::WaitForFade() {
  CLKInterface* clk = g_Flight.clk;
  // Restarts the clock, so that loading time before the wait isn't counted as part of the fade's
  // first step.
  clk->clkReset();
  for (int i = 0; i < kMaxFadeWaits; ++i) {
    os::osSleepMs(10);
    clk->clkTick();
    // Sound is updated in the same loop, since this wait blocks the caller. At 1000 rounds of 10
    // ms it gives up after roughly ten seconds.
    int done = g_Flight.fad->fadUpdateMs(static_cast<unsigned>(clk->clkGetFrameMs()));
    g_Flight.snd->sndUpdate();
    if (done) break;
  }
}

// The picture and stream must last until the fade is over, so Close comes after the wait.
void LoadingScreenClass::End() {
  g_Flight.fad->fadFadeOut(0);
  WaitForFade();
  Close();
}

void LoadingScreenClass::Close() {
  if (g_Flight.snd->sndIsStreamPlaying()) g_Flight.snd->sndStopStream();
  if (m_Picture) g_Flight.gfx->gfxReleaseImage(&m_Picture);
  // Unloading needs the file name, so it comes before the string is freed.
  if (m_TextFile) g_Flight.txt->txtUnloadTextFile(m_TextFile);
  strFree(&m_TextFile);
  strFree(&m_StreamAudio);
  strFree(&m_BackgroundImage);
  strFree(&m_PictureName);
}
