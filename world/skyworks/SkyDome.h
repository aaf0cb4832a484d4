// SkyClass: the eight-sector sky around the eye: an upper and a lower panel mesh
// per sector and a band of horizon clouds, coloured from the light of the moment.
#pragma once
#include <string>
#include <vector>

#include "MaterialClass.h"
#include "SkyDraw.h"
#include "SkyLight.h"

class IniFileClass;

namespace skyworks {

class DrawSettingsClass;

class SkyClass {
 public:
  static constexpr int kSectors = 8;
  static constexpr int kCovers = 5;
  static constexpr float kEarthRadius = 6378137.0f;

  // Reads the sky's materials and builds the panel meshes.
  void Build(GFXInterface* gfx, IniFileClass& ini, const DrawSettingsClass& d, const std::string& workDir);
  void Release(GFXInterface* gfx);
  // The horizon distance becomes the radius and survives later loads.
  void SetRadius(float radius);
  void SelectCover(GFXInterface* gfx, int cover);
  void FillColors(const SkyLightClass& light, const VectorClass& sun);
  // Drop below the eye and the high-altitude squeeze of the panels.
  void UpdateHorizon(float eyeAltitude, float highAltBlend);
  void DrawUpper(const SkyFrame& f);
  void DrawLower(const SkyFrame& f, int eyeBelowDeck);

  int GetCover() const { return m_Cover; }
  float GetRadius() const { return m_Radius; }
  float GetHorizonDrop() const { return m_DrawPosition.z; }
  void ForgetRadius() { m_RadiusSet = 0; }
  MeshClass* Upper(int k) const { return m_Upper[k]; }
  MeshClass* Lower(int k) const { return m_Lower[k]; }
  MeshClass* HorizonMesh(int k) const { return m_Horizon[k]; }
  const MaterialClass& HorizonMaterial(int cover, int k) const { return m_HorizonMaterials[cover][k]; }

 private:
  void FillPanel(MeshClass* mesh, int k, bool upper);
  // Positions (and the upper rings' directions) for the radius and heights of now.
  void PlacePanel(MeshClass* mesh, int k, bool upper);
  void PlaceHorizonBand(MeshClass* mesh, int k);
  void PlaceRing(MeshClass* mesh, int k, int ring, float g, float panelHeight);
  VectorClass RingPoint(int k, int j, float g, float panelHeight) const;
  bool SectorSeen(const SkyFrame& f, int k, bool pointOnScreen) const;

  float m_Radius = 80000.0f;
  float m_SkyDistance = 80000.0f;
  float m_HeightPosition = 0.0f;
  float m_FileHeightPosition = 0.0f;
  float m_PanelHeight = 10000.0f;
  float m_FilePanelHeight = 10000.0f;
  float m_HorizonVertexHeight = 0.15f;
  int m_Segments = 8;
  int m_RadiusSet = 0;
  std::string m_WorkDir, m_HorizonTexture;

  MeshClass* m_Upper[kSectors] = {};
  MeshClass* m_Lower[kSectors] = {};
  MeshClass* m_Horizon[kSectors] = {};
  std::vector<VectorClass> m_Directions[kSectors];  // unit directions of the upper rings
  MaterialClass m_SkyMaterial{}, m_HorizonCloudMaterial{};
  MaterialClass m_HorizonMaterials[kCovers][kSectors]{};
  int m_HorizonMade[kCovers][kSectors] = {};

  VectorClass m_DrawPosition{};
  float m_AppliedScale = -1.0f;
  float m_HorizonAlpha = 1.0f;
  int m_HorizonShown = 1;
  int m_Cover = -1;
  float m_HorizonCloudColor[3] = {1, 1, 1};
  float m_CloudFactor = 0.0f;
};

}  // namespace skyworks
