// LoadingScreenClass: the picture, progress bar, caption and percentage shown while a flight
// loads, faded in at the start and out at the end, with optional streamed music.
#pragma once
#include "common/TextStyleClass.h"
#include "interfaces/gfx.h"

class IniFileClass;
class TiledImageClass;

class LoadingScreenClass {
 public:
  LoadingScreenClass();
  // Frees the names only; End gives back what the engine holds.
  ~LoadingScreenClass();
  LoadingScreenClass(const LoadingScreenClass&) = delete;
  LoadingScreenClass& operator=(const LoadingScreenClass&) = delete;

  void Read(IniFileClass* ini);
  void SetBackground(const char* picture);
  void Begin(int number);
  void AddProgress(int amount);
  // Fades out, then Close.
  void End();
  // Stops the music and gives back the picture and the text file, at once.
  void Close();
  void WaitForFade();

  int HasBar() const { return m_BarRight > m_BarLeft && m_BarBottom > m_BarTop; }
  // Percent of the range reached; 0 when the range is not positive.
  float GetPercent() const;

 private:
  void Draw();

  int m_Total = 0;
  int m_Range = 100;
  char* m_PictureName = nullptr;
  TiledImageClass* m_Picture = nullptr;
  int m_PictureSizeX = 0, m_PictureSizeY = 0;
  int m_HasText = 0;
  int m_Font = -1;
  TextStyleClass m_Style{};
  ColorRGBA m_Colour{1.0f, 1.0f, 1.0f, 1.0f};
  float m_BarLeft = 0, m_BarRight = 0, m_BarTop = 0, m_BarBottom = 0;
  float m_PictureX = 0.0f, m_PictureWidth = 1.0f, m_TextGap = 0.008f;
  int m_CaptionIndex = -1, m_PercentIndex = -1;
  char* m_TextFile = nullptr;
  char* m_StreamAudio = nullptr;
  char* m_BackgroundImage = nullptr;
  int m_Loop = 0;
  float m_FadeTime = 1.0f;
};
