// The loadout screen: each aircraft of the player's flight is set up before the flight — its
// type, paint, nation, squadron, number, fuel and ammunition, and the stores on its stations,
// one choice list per station group. Stores come out of the player's stock (the loadout
// builder's) and go back to it when a station is emptied; the weights and the stock are shown
// as they change, and a line picture ties each station on the aircraft picture to its list.
#pragma once

#include <string>
#include <vector>

#include "List.h"
#include "ScreenHandlerBase.h"

class AircraftMissionClass;
class DSPInterface;
class DspSurfaceClass;
class ListFieldItemClass;
class MissionControlClass;
class MissionDataClass;
struct AircraftStationInfo;
struct AircraftTypeInfo;
struct MissionAircraftEntry;

// A weight in pounds to the nearest 10, with thousands commas ("1,000"); 0 kg or less gives
// the zero text.
std::string loadoutFormatWeight(float kg, const char* zeroText);

struct LoadoutChoice {
  int weapon = -1;  // weapon type index, -1 the empty choice
  int rack = -1;
  int quantity = 0;
  bool perStation = false;  // each station takes as many as it can
  std::string text;
};

struct LoadoutGroup {
  int number = 0;
  bool pylon = false;
  ListFieldItemClass* list = nullptr;
  std::vector<const AircraftStationInfo*> stations;
  std::vector<LoadoutChoice> choices;
};

class LoadoutClass : public ScreenHandlerBaseClass {
 public:
  static constexpr int kMaxGroups = 6;
  static constexpr int kStations = 32;

  explicit LoadoutClass(MissionControlClass* owner) : m_Owner(owner) {}
  ~LoadoutClass() override;

  // A screen opened over this one covers it: the station picture hides with it and comes back
  // as it was.
  void Activate(int flag) override;
  void HandleCommand(int value) override;
  int InputEvent(const DeviceEventClass* event) override;
  int InitMenuCode() override;
  int ExitMenuCode() override;

  // The aircraft choices, in their order.
  virtual void ShowHangarImage();
  virtual void FillPositionList();
  virtual void RefreshAircraft();
  virtual void ShowSelectedPosition();
  virtual void ReadPositionSelection();
  virtual void FillAircraftList();
  virtual void OnAircraftChanged();
  virtual void LoadAircraftData();
  virtual int ReadAircraftSelection();
  virtual void FillTextureSetList();
  virtual void ClearTextureSetList();
  virtual void OnTextureSetChanged();
  virtual void UpdateTextureSetImage();
  virtual int ReadTextureSetSelection();
  virtual void FillNationList();
  virtual void OnNationChanged();
  virtual void ShowSelectedNation();
  virtual int ReadNationSelection();
  virtual void FillSquadronList();
  virtual void ClearSquadronList();
  virtual void OnSquadronChanged();
  virtual void ShowSelectedSquadron();
  virtual void ReadSquadronSelection();
  virtual void FillAircraftNumberList();
  virtual void ClearAircraftNumberList();
  virtual void OnAircraftNumberChanged();
  virtual void ShowSelectedAircraftNumber();
  virtual void ReadAircraftNumberSelection();
  // The stations, weights and stock, in their order.
  virtual void ShowStationGroups();
  virtual void ClearStationGroups();
  virtual int MaxQuantity(const AircraftStationInfo& station, int weapon, int rack) const;
  virtual void ShowStationLoadout(int group);
  virtual void ShowStationSelections();
  virtual void ReadFuelAmmoSelection();
  virtual void ComputeBaseWeights();
  virtual void ShowWeights();
  virtual const char* FormatWeight(float kg);
  virtual void SetSupplyStock();
  virtual void ShowSupplyList();
  virtual void OnStationChoice(int group);
  virtual void ShowAllStations();
  virtual void LoadStationLines();
  virtual void ReleaseStationLines();
  virtual void SetNationFromTextureSet();
  virtual void ClearAllStations();

  // For tests: what the screen holds now.
  const std::vector<LoadoutGroup>& Groups() const { return m_Groups; }
  int CurrentIndex() const { return m_Index; }
  DspSurfaceClass* StationMarker(int station) const {
    return station >= 0 && station < kStations ? m_Markers[station] : nullptr;
  }
  float EmptyMass() const { return m_EmptyMass; }
  float InternalFuel() const { return m_InternalFuel; }
  float GunAmmunitionMass() const { return m_GunAmmunition; }

 protected:
  template <class T>
  T* List(int id) const { return Item<T>(id, 8); }
  const char* Text(const char* define) const;
  void SetLabel(int id, const char* text) const;
  void ShowItem(int id, int flag) const;
  // The entry's station n; n outside 0..31 answers an empty station and stores nothing.
  struct Station {
    int weapon, rack, quantity;
  };
  Station GetStation(int n) const;
  void SetStation(int n, int weapon, int rack, int quantity);
  int FuelValue() const;
  int AmmoValue() const;
  void ShowMarker(int station, int flag) const;

  MissionControlClass* m_Owner;
  MissionDataClass* m_Data = nullptr;
  AircraftMissionClass* m_Flight = nullptr;
  MissionAircraftEntry* m_Entry = nullptr;
  int m_Index = 0;
  int m_TypeIndex = -1;
  AircraftTypeInfo* m_Type = nullptr;
  ListClass m_TypeIds, m_NationIds, m_SquadronIds;
  std::vector<LoadoutGroup> m_Groups;
  float m_EmptyMass = 0, m_InternalFuel = 0, m_GunAmmunition = 0;
  int m_QuantityOffset = 0, m_PriceOffset = 0;
  int m_SupplyMode = 0;
  char m_WeightText[260] = {};
  std::vector<DspSurfaceClass*> m_Surfaces;
  std::vector<int> m_ShownBeforeCover;  // of m_Surfaces, while covered
  DspSurfaceClass* m_Markers[kStations] = {};
  DSPInterface* m_Dsp = nullptr;
  IniFileClass* m_Ini = nullptr;
  bool m_TextsLoaded = false;
};
