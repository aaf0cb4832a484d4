// The HUD's symbol classes, each made from one symbol section of the avionics data file:
// images at a place or a projected direction, texts of fixed words and flight, waypoint, radar
// target and weapon values (HudSymbols.cpp); the tapes, the range scale, the pitch ladder and
// the roll pointer (HudScales.cpp); the weapon-aiming cues (HudAiming.cpp).
#pragma once
#include <cstdint>

#include "Hud.h"

class IniFileClass;

// Types 0 and 2 as they are, and the image part of every image type.
class HudImageSymbolClass : public HudSymbolClass {
 public:
  HudImageSymbolClass(IniFileClass* ini, const char* section);
  ~HudImageSymbolClass() override;
  void Draw() override;
  void Update() override {}
  void DrawAtWorldPosition(const PositionClass& p);
  void DrawAtBodyDirection(const VectorClass& v);

  int m_Texture = -1;
  float m_Position[2] = {0.0f, 0.0f};  // HUD units
  float m_Width = 0.0f, m_Height = 0.0f;  // pixels

 protected:
  // The symbol's position this frame, pixels.
  void PixelPosition(float* out) const { hudPositionPixel(m_Position, out); }
};

// Where the velocity vector points.
class HudFlightPathMarkerClass final : public HudImageSymbolClass {
 public:
  using HudImageSymbolClass::HudImageSymbolClass;
  void Draw() override;
};

// Which format a text type prints its value with.
enum HudTextFormatKind { HUD_FORMAT_NONE, HUD_FORMAT_FLOAT, HUD_FORMAT_INT };

// Types 1, 15 and 18 as they are; the base of every text type.
class HudTextSymbolClass : public HudSymbolClass {
 public:
  HudTextSymbolClass(IniFileClass* ini, const char* section, HudTextFormatKind kind = HUD_FORMAT_NONE);
  ~HudTextSymbolClass() override;
  void Draw() override { DrawText(); }
  void Update() override {}

  float m_Position[2] = {0.0f, 0.0f};
  int m_Alignment = 0;
  char m_Text[HUD_TEXT_SIZE] = "";
  char* m_Format = nullptr;  // owned, null when none
  int m_Thousands = 0, m_ZeroLSD = 0;
  float m_Factor = 1.0f;

 protected:
  void FormatValue(float value);
  // The text at the symbol's position, when it is not empty.
  void DrawText();
};

// Types 9-14, 16, 17 and 29: a flight or waypoint value of this frame.
class HudValueTextClass final : public HudTextSymbolClass {
 public:
  HudValueTextClass(IniFileClass* ini, const char* section, int type)
      : HudTextSymbolClass(ini, section, HUD_FORMAT_FLOAT), m_Type(type) {}
  void Draw() override;

 private:
  float Value() const;
  int m_Type;
};

class HudWaypointIdTextClass final : public HudTextSymbolClass {
 public:
  HudWaypointIdTextClass(IniFileClass* ini, const char* section) : HudTextSymbolClass(ini, section, HUD_FORMAT_INT) {}
  void Draw() override;
};

// Types 32-38: a value of the radar's locked target, or the no-target text.
class HudRadarTargetTextClass : public HudTextSymbolClass {
 public:
  HudRadarTargetTextClass(IniFileClass* ini, const char* section, int type);
  void Draw() override;

  char m_NoTargetText[HUD_SHORT_TEXT_SIZE] = "";

 protected:
  virtual void FormatTargetValue();
  int m_Type;
};

class HudAspectTextClass final : public HudRadarTargetTextClass {
 public:
  HudAspectTextClass(IniFileClass* ini, const char* section);

  char m_HeadText[HUD_SHORT_TEXT_SIZE] = "", m_TailText[HUD_SHORT_TEXT_SIZE] = "";
  char m_LeftText[HUD_SHORT_TEXT_SIZE] = "", m_RightText[HUD_SHORT_TEXT_SIZE] = "";

 protected:
  void FormatTargetValue() override;
};

class HudSelectedWeaponTextClass final : public HudTextSymbolClass {
 public:
  HudSelectedWeaponTextClass(IniFileClass* ini, const char* section);
  void Draw() override;

 private:
  enum { NONE, HEAT, RADAR, GUN, BOMB, ROCKET, LASER, EO, ARM, COUNT };
  char m_Fallback[HUD_SHORT_TEXT_SIZE] = "";
  char m_Texts[COUNT][HUD_SHORT_TEXT_SIZE] = {};
};

class HudMasterArmTextClass final : public HudTextSymbolClass {
 public:
  HudMasterArmTextClass(IniFileClass* ini, const char* section);
  void Draw() override;

 private:
  char m_OnText[HUD_SHORT_TEXT_SIZE] = "", m_OffText[HUD_SHORT_TEXT_SIZE] = "";
};

// ---- scales ----------------------------------------------------------------------------------

// Types 5, 6, 7: a repeating scale that scrolls with the value, the value and moving labels.
class HudTapeClass final : public HudImageSymbolClass {
 public:
  HudTapeClass(IniFileClass* ini, const char* section, int type);
  ~HudTapeClass() override;
  void Draw() override;
  int IsUsable() const override { return m_Usable; }

  // Labels one frame draws at most.
  static constexpr int kMaxLabels = 64;

 private:
  void DrawVertical(float value);
  void DrawHeading();

  int m_Type;
  int m_ScaleTexture = -1;
  float m_ScalePosition[2] = {0.0f, 0.0f};  // pixels
  float m_ScaleWidth = 0.0f, m_ScaleHeight = 0.0f;
  float m_Scale = 0.0f;  // value span of one repeat
  float m_MinValue = 0.0f, m_MaxValue = 0.0f;
  float m_TextPosition[2] = {0.0f, 0.0f};  // fractions from the boresight
  int m_Alignment = 0;
  char m_Text[HUD_TEXT_SIZE] = "";
  char* m_Format = nullptr;
  int m_Thousands = 0, m_ZeroLSD = 0;
  float m_Factor = 1.0f;
  float m_LabelPosition[2] = {0.0f, 0.0f};
  char* m_LabelFormat = nullptr;
  float m_LabelUnit = 1.0f;
  float m_LabelInterval = 1.0f;
  int m_Band = 0;
  float m_BandStart = 0.0f, m_BandEnd = 0.0f;
  int m_Usable = 1;
};

// Reads its pictures and draws nothing.
class HudVerticalVelocityScaleClass final : public HudImageSymbolClass {
 public:
  HudVerticalVelocityScaleClass(IniFileClass* ini, const char* section);
  ~HudVerticalVelocityScaleClass() override;
  void Draw() override {}

 private:
  int m_ScaleTexture = -1;
  float m_ScalePosition[2] = {0.0f, 0.0f};
  float m_ScaleWidth = 0.0f, m_ScaleHeight = 0.0f;
  float m_Scale = 0.0f, m_MaxValue = 0.0f, m_MinValue = 0.0f;
  float m_ZeroPosition = 0.0f;
};

class HudRollIndicatorClass final : public HudImageSymbolClass {
 public:
  HudRollIndicatorClass(IniFileClass* ini, const char* section);
  ~HudRollIndicatorClass() override;
  void Draw() override;

 private:
  int m_ScaleTexture = -1;
  float m_ScaleWidth = 0.0f, m_ScaleHeight = 0.0f;
  float m_MinBank = 0.0f, m_MaxBank = 0.0f;  // radians
  float m_Centre[2] = {0.0f, 0.0f};          // pixels, at the load's boresight
  float m_Radius = 0.0f;                     // screen widths
};

// The range caret (the image part) on a scale, while a target is locked.
class HudRadarRangeScaleClass final : public HudImageSymbolClass {
 public:
  HudRadarRangeScaleClass(IniFileClass* ini, const char* section);
  ~HudRadarRangeScaleClass() override;
  void Draw() override;
  int IsUsable() const override { return m_MaxValue != m_MinValue; }

 private:
  int m_ScaleTexture = -1;
  float m_ScalePosition[2] = {0.0f, 0.0f};
  float m_ScaleWidth = 0.0f, m_ScaleHeight = 0.0f;
  float m_MinValue = 0.0f, m_MaxValue = 0.0f;  // metres
};

// The pitch ladder, centred on the flight path and turned with the bank.
class HudAttitudeBarsClass final : public HudSymbolClass {
 public:
  static constexpr int kMaxTextures = 32;
  HudAttitudeBarsClass(IniFileClass* ini, const char* section);
  ~HudAttitudeBarsClass() override;
  void Draw() override;
  void Update() override {}
  int IsUsable() const override { return m_StepInterval > 0.0f; }

 private:
  int m_Textures[kMaxTextures];
  float m_Width = 0.0f, m_Height = 0.0f;  // pixels of one texture
  float m_StepHeight = 1.0f;
  float m_StepInterval = 1.0f;  // degrees
  int m_RungsPerTexture = 0;
  int m_HalfRungs = 0;  // rungs above (and below) the horizon
};

// ---- weapon aiming ---------------------------------------------------------------------------

class HudLcosClass final : public HudImageSymbolClass {
 public:
  HudLcosClass(IniFileClass* ini, const char* section);
  ~HudLcosClass() override;
  void Draw() override { Compute(1); }
  void Update() override { Compute(0); }
  void Compute(int draw);

 private:
  int m_ShowAnyWeapon = 0;
  int m_FallLine = -1;
};

class HudCcipClass final : public HudImageSymbolClass {
 public:
  HudCcipClass(IniFileClass* ini, const char* section);
  ~HudCcipClass() override;
  void Draw() override { Compute(1); }
  void Update() override { Compute(0); }
  void Compute(int draw);
  // The height of the aimed-at ground or target.
  float ImpactElevation() const;

 private:
  void ComputeGun();
  void ComputeStore(int draw);
  // The impact direction from an offset; valid only when it has a length.
  void SetImpact(const VectorClass& offset);
  int m_LaserRanging = 0;
  int m_FallLine = -1;
  int m_FallFromFlightPath = 0;
  int m_ShowAnyWeapon = 0;
};

// Types 24-27: a box on the radar, heat-seeker, laser or TV target.
class HudDesignatorClass final : public HudImageSymbolClass {
 public:
  HudDesignatorClass(IniFileClass* ini, const char* section, int type)
      : HudImageSymbolClass(ini, section), m_Type(type) {}
  void Draw() override;

 private:
  // 1 and the position of the flight's mission target (orders message 62).
  int MissionTarget(PositionClass* out) const;
  int m_Type;
};

// Types 30 and 31: the steering circle and the aspect caret.
class HudAseClass final : public HudImageSymbolClass {
 public:
  HudAseClass(IniFileClass* ini, const char* section, int type);
  ~HudAseClass() override;
  void Draw() override;

 private:
  int m_Type;
  int m_Caret = -1;
};

// The impact offset of a round from the aircraft (world axes) after its flight through the
// air to the target's height, or after maxRange worth of flight when it is still above it.
VectorClass hudGunImpactOffset(float releaseHeight, float targetHeight, VectorClass velocity, const GunTypeRecord* gun,
                               float maxRange);
// Loads a picture of the section's key (gfxLoadTexture(name, 1, 1, 0)); -1 without one.
int hudLoadTexture(IniFileClass* ini, const char* section, const char* key);
void hudReleaseTexture(int* texture);
