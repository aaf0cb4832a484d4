// The campaign's loadout: the player's flight flies the squadron's aircraft under its nation,
// name and numbers. A mercenary squadron instead chooses among the types it owns and those it
// can buy, and pays for stores; what it spends is charged when the turn is taken.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "CampaignScreens.h"
#include "MissionControl.h"
#include "MissionGlobals.h"
#include "PickLists.h"
#include "Text.h"
#include "generation/LoadoutBuilder.h"
#include "interfaces/aircraft.h"
#include "interfaces/menuitems.h"
#include "interfaces/weapons.h"

namespace {

// The menu item numbers by which List and Item look up the fields this screen fills itself.
enum : int {
  ITEM_TYPES = 39,
  ITEM_NATIONS = 42,
  ITEM_SQUADRONS = 43,
  ITEM_NUMBERS = 44,
  ITEM_PURCHASES = 61,
};

// An unknown weapon type costs nothing, so it never adds to a sum.
float unitPrice(int weapon) {
  const WeaponTypeRecord* w = LoadoutBuilderClass::WeaponType(weapon);
  return w ? w->unitPrice : 0.0f;
}

// In service at the date, at home or for export.
bool inService(const AircraftTypeInfo& t, const DateClass& date) {
  // Both ends of each period count as in service. The export period is looked at only when the
  // home period does not cover the date, and only for a type that is exported at all.
  const TypeMissionDataClass& m = t.mission;
  if (m.serviceStart <= date && date <= m.serviceEnd) return true;
  return m.exportAvailability > 0 && m.exportStart <= date && date <= m.exportEnd;
}

}  // namespace

int CampaignLoadoutClass::TypeCount() const { return g_Mission.aircraftTypes ? g_Mission.aircraftTypes->GetCount() : 0; }

// Zero stands for "no such type" as well as for a missing type list, so callers can add the result
// without checking the index.
float CampaignLoadoutClass::GetAircraftPrice(int type) const {
  AircraftTypeInfo* info = nullptr;
  if (type < 0 || !g_Mission.aircraftTypes || !g_Mission.aircraftTypes->GetType(type, &info) || !info) return 0;
  return campaignAircraftPrice(info->mission.combatRating);
}

std::string CampaignLoadoutClass::FormatFunds(double value, bool withUnit) const {
  const std::string number = campaignFundsNumber(std::fabs(value), Text("TXT_MENU_FUNDS_SEP"));
  return withUnit ? std::string(Text("TXT_MENU_FUNDS_UNIT")) + " " + number : number;
}

// Adds quantity times unit price over the stations: 4 stores at 50 and 2 at 100 give 400. Empty
// stations and unknown weapons are skipped, and a negative product counts as 0 so that no store
// can add to the funds.
float CampaignLoadoutClass::LoadedValue(const MissionAircraftEntry& entry) const {
  float value = 0;
  for (int s = 0; s < kStations; ++s) {
    const LoadoutStationClass st = entry.GetStation(s);
    if (st.m_WeaponType >= 0 && st.m_Quantity > 0 && LoadoutBuilderClass::WeaponType(st.m_WeaponType))
      value += std::max(0.0f, st.m_Quantity * unitPrice(st.m_WeaponType));
  }
  return value;
}

// ---- life ---------------------------------------------------------------------------------------

int CampaignLoadoutClass::InitMenuCode() {
  // All the mercenary state is set before the base's InitMenuCode is called below, because the
  // overrides in this class choose their behaviour by m_Mercenary and limit the choices by
  // m_Remaining.
  m_Data = m_Owner ? &m_Owner->Data() : nullptr;
  m_Flight = m_Owner && m_Data ? m_Owner->GetAircraftMission(m_Data->m_PlayerFlight) : nullptr;
  m_Position = m_Data ? m_Data->m_PlayerPosition : 0;
  m_Squadron = m_Engine ? m_Engine->GetPlayerUnit() : nullptr;
  std::fill(std::begin(m_SquadronSlots), std::end(m_SquadronSlots), AircraftSlot{});
  std::fill(std::begin(m_FlightSlots), std::end(m_FlightSlots), AircraftSlot{});
  m_Owned.clear();
  // Mercenary here needs a flight as well as a mercenary squadron, so code under this flag works
  // on both.
  m_Mercenary = m_Squadron && m_Squadron->IsMercenary() && m_Flight;
  m_Starting = m_Remaining = m_Total = 0;
  if (m_Mercenary) {
    const int n = std::clamp<int>(m_Flight->m_Size, 0, CAMPAIGN_SLOTS);
    m_Owned.assign(static_cast<size_t>(std::max(TypeCount(), 0)), 0);
    for (int s = 0; s < CAMPAIGN_SLOTS; ++s) {
      m_SquadronSlots[s] = m_Squadron->GetSlot(s);
      // Type -1 marks an empty place. Clearing it for a slot out of service keeps that aircraft
      // from being counted as owned; the squadron's own record is not touched, as this is a copy.
      if (!m_SquadronSlots[s].inService) m_SquadronSlots[s].type = -1;
      m_FlightSlots[s] = m_SquadronSlots[s];
      // The flight takes the squadron's first n slots; the places past its size are marked empty.
      if (s >= n) m_FlightSlots[s].type = -1;
      const int t = m_SquadronSlots[s].type;
      if (t >= 0 && t < static_cast<int>(m_Owned.size())) ++m_Owned[size_t(t)];
    }
    m_Starting = m_Remaining = m_Squadron->GetFunds();
    // The stores the flight was armed with are part of the purchase from the start, so the
    // stations offer only what the rest of the funds pays for.
    std::vector<int> flying;
    for (int i = 0; i < n; ++i) flying.push_back(m_Flight->m_Aircraft[i].typeIndex);
    float total = 0;
    for (int t = 0; t < static_cast<int>(m_Owned.size()); ++t) {
      // Only aircraft beyond those owned are bought: with three of a type flying and two owned,
      // one is paid for. A negative result means spare aircraft and earns nothing.
      const int needed = static_cast<int>(std::count(flying.begin(), flying.end(), t)) - m_Owned[size_t(t)];
      if (needed > 0) total += needed * GetAircraftPrice(t);
    }
    for (int i = 0; i < n; ++i) total += LoadedValue(m_Flight->m_Aircraft[i]);
    m_Remaining = m_Starting - total;
  }
  // The base fills the screen from the state above. The purchase list follows, and works out
  // m_Total and m_Remaining afresh from the flight as it then stands.
  const int result = LoadoutClass::InitMenuCode();
  if (m_Mercenary) ShowPurchaseList();
  return result;
}

// The purchase is handed over here, once, on leaving: the cost goes to the engine and the aircraft
// changes go to the squadron's slots. This has to happen before the members are cleared and the
// base shuts the screen.
int CampaignLoadoutClass::ExitMenuCode() {
  if (m_Mercenary && m_Flight && m_Squadron && m_Engine) {
    m_Engine->SetMissionWeaponCost(m_Total);
    const int n = std::clamp<int>(m_Flight->m_Size, 0, CAMPAIGN_SLOTS);
    std::vector<int> chosen;
    for (int i = 0; i < n; ++i) chosen.push_back(m_Flight->m_Aircraft[i].typeIndex);
    // The slots are worked out in a copy that starts from the state at opening. The squadron's
    // records are written only afterwards, one by one, so that the choice between new and old
    // record can be made per slot.
    AircraftSlot work[CAMPAIGN_SLOTS];
    std::copy(std::begin(m_SquadronSlots), std::end(m_SquadronSlots), work);
    campaignReturnSlots(work, m_FlightSlots, chosen, TypeCount());
    // A slot still out of service keeps its record as it was (its type reads -1 only here).
    for (int s = 0; s < CAMPAIGN_SLOTS; ++s) m_Squadron->Slot(s) = work[s].inService ? work[s] : m_Squadron->GetSlot(s);
  }
  m_Owned.clear();
  m_Mercenary = false;
  m_Squadron = nullptr;
  return LoadoutClass::ExitMenuCode();
}

// ---- the aircraft -------------------------------------------------------------------------------

void CampaignLoadoutClass::FillAircraftList() {
  // Each row added to the list needs its type appended to m_TypeIds in the same step, since the
  // selection is read back by row. A squadron that is not mercenary gets one row, the aircraft it
  // flies, which leaves nothing to choose.
  auto* list = List<ListFieldItemClass>(ITEM_TYPES);
  if (!list || !m_Flight || !m_Data) return;
  list->Clear();
  m_TypeIds.RemoveAll();
  if (!m_Mercenary) {
    msnAddAircraftTypeItem(list, &m_TypeIds, m_Entry ? m_Entry->typeIndex : m_Flight->m_AircraftType);
    return;
  }
  JetbodyTypeListClass* types = g_Mission.aircraftTypes;
  if (!types) return;
  char text[KESH_MAX_PATH + 64];
  // The owned counts are taken again from the slots saved at opening, not from the flight, so a
  // type swapped in on this screen does not become owned. Both ShowPurchaseList and
  // OnAircraftChanged measure purchases against these counts.
  std::fill(m_Owned.begin(), m_Owned.end(), 0);
  for (int s = 0; s < CAMPAIGN_SLOTS; ++s)
    if (const int t = m_SquadronSlots[s].type; t >= 0 && t < static_cast<int>(m_Owned.size())) ++m_Owned[size_t(t)];
  for (int t = 0; t < static_cast<int>(m_Owned.size()); ++t) {
    if (m_Owned[size_t(t)] <= 0) continue;
    const char* name = types->GetFullName(t);
    // Owned types show their count in square brackets; those for sale, further down, show their
    // price in round ones.
    snprintf(text, sizeof text, "%s [%d]", name ? name : "", m_Owned[size_t(t)]);
    list->AddString(text);
    m_TypeIds.Append(reinterpret_cast<void*>(static_cast<intptr_t>(t)));
  }
  // What the squadron can buy: a type a player flies, in service at the date, by its text.
  std::vector<std::pair<std::string, int>> buyable;
  for (int t = 0; t < static_cast<int>(m_Owned.size()); ++t) {
    AircraftTypeInfo* info = nullptr;
    // Owned types already have a row above and are not offered a second time.
    if (m_Owned[size_t(t)] > 0 || !types->HasCockpit(t) || !types->GetType(t, &info) || !info) continue;
    if (!inService(*info, m_Data->m_Header.m_StartDate)) continue;
    const char* name = types->GetFullName(t);
    snprintf(text, sizeof text, "%s (%s)", name ? name : "", FormatFunds(GetAircraftPrice(t), true).c_str());
    buyable.emplace_back(text, t);
  }
  // Sorting by the shown text puts the types in name order. The type number travels in the pair,
  // so m_TypeIds can be filled in the sorted order; equal texts keep their type order.
  std::stable_sort(buyable.begin(), buyable.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [shown, t] : buyable) {
    list->AddString(shown.c_str());
    m_TypeIds.Append(reinterpret_cast<void*>(static_cast<intptr_t>(t)));
  }
}

// The price is checked before the base changes anything. If the change costs more than is left,
// the list goes back to the current type and the flight stays as it was.
void CampaignLoadoutClass::OnAircraftChanged() {
  auto* list = List<ListFieldItemClass>(ITEM_TYPES);
  if (!m_Mercenary || !list || !m_Entry || !m_Flight) return;
  const int chosen = msnGetSelectedAircraftType(list, &m_TypeIds, nullptr, 0);
  const int current = m_Entry->typeIndex;
  if (chosen < 0 || chosen == current) return;
  std::vector<int> flying;
  std::vector<float> prices;
  for (int i = 0; i < std::clamp<int>(m_Flight->m_Size, 0, CAMPAIGN_SLOTS); ++i) flying.push_back(m_Flight->m_Aircraft[i].typeIndex);
  for (int t = 0; t < static_cast<int>(m_Owned.size()); ++t) prices.push_back(GetAircraftPrice(t));
  const MercenaryChange change = campaignAircraftChange(chosen, current, flying, m_Owned, prices);
  // Net cost is compared with what remains, not with the starting funds. With 100 left, a change
  // of 120 is refused, while one of exactly 100 is allowed.
  if (change.Net() > m_Remaining) {
    msnSelectListItemOrFirst(list, &m_TypeIds, current);
    return;
  }
  // The order matters: the base puts the new type in the flight, the purchase list then recomputes
  // m_Remaining from it, and the stations come last because their choices are cut to that sum.
  LoadoutClass::OnAircraftChanged();
  ShowPurchaseList();
  ShowAllStations();
}

// The number list is filled for the entry's texture set, so it is emptied and filled again
// whenever the set changes, and then the selection is shown.
void CampaignLoadoutClass::OnTextureSetChanged() {
  if (!ReadTextureSetSelection()) return;
  UpdateTextureSetImage();
  ClearAircraftNumberList();
  FillAircraftNumberList();
  ShowSelectedAircraftNumber();
}

// ---- nation, squadron, number --------------------------------------------------------------------

void CampaignLoadoutClass::FillNationList() {
  // A mercenary squadron picks its nation freely from the base's list. Otherwise the list has one
  // row, taken from the first part of the aircraft's texture key.
  if (m_Mercenary) return LoadoutClass::FillNationList();
  auto* list = List<ListFieldItemClass>(ITEM_NATIONS);
  if (!list || !m_Entry || !m_Owner) return;
  list->Clear();
  m_NationIds.RemoveAll();
  msnAddNationItem(list, &m_NationIds, m_Owner->msnGetNationIdAtMissionDate(m_Entry->textureKey[0]));
}

// With one fixed row there is nothing to read back, so the event is ignored unless the squadron is
// mercenary. The squadron handlers below follow the same rule.
void CampaignLoadoutClass::OnNationChanged() {
  if (m_Mercenary) LoadoutClass::OnNationChanged();
}

void CampaignLoadoutClass::ShowSelectedNation() {
  if (m_Mercenary) LoadoutClass::ShowSelectedNation();
}

int CampaignLoadoutClass::ReadNationSelection() { return m_Mercenary ? LoadoutClass::ReadNationSelection() : 0; }

// The fixed row is only text: m_SquadronIds stays empty, so no row can be turned back into a
// squadron. That is why the other squadron methods do nothing outside mercenary play.
void CampaignLoadoutClass::FillSquadronList() {
  if (m_Mercenary) return LoadoutClass::FillSquadronList();
  auto* list = List<ListFieldItemClass>(ITEM_SQUADRONS);
  if (!list) return;
  list->Clear();
  m_SquadronIds.RemoveAll();
  if (m_Squadron)
    list->AddString(m_Squadron->GetName());
  else
    msnAddNoneItem(list);
}

void CampaignLoadoutClass::OnSquadronChanged() {
  if (m_Mercenary) LoadoutClass::OnSquadronChanged();
}

void CampaignLoadoutClass::ShowSelectedSquadron() {
  if (m_Mercenary) LoadoutClass::ShowSelectedSquadron();
}

void CampaignLoadoutClass::ReadSquadronSelection() {
  if (m_Mercenary) LoadoutClass::ReadSquadronSelection();
}

// The fixed row shows the number held in the third part of the texture key.
void CampaignLoadoutClass::FillAircraftNumberList() {
  if (m_Mercenary) return LoadoutClass::FillAircraftNumberList();
  auto* list = List<ListFieldItemClass>(ITEM_NUMBERS);
  if (list && m_Entry) msnAddAircraftNumber(list, m_TypeIndex, m_Entry->textureSet, m_Entry->textureKey[2]);
}

// Outside mercenary play the list has just the one row, so row 0 is the right selection.
void CampaignLoadoutClass::ShowSelectedAircraftNumber() {
  if (m_Mercenary) return LoadoutClass::ShowSelectedAircraftNumber();
  if (auto* list = List<ListFieldItemClass>(ITEM_NUMBERS)) list->SetSelection(0);
}

void CampaignLoadoutClass::OnAircraftNumberChanged() {
  // The one item is the position's own number: reading it back as an index of the set's list
  // would lose the number.
  if (m_Mercenary) LoadoutClass::OnAircraftNumberChanged();
}

// ---- stores and what they cost ------------------------------------------------------------------

void CampaignLoadoutClass::ShowStationLoadout(int index) {
  // The base builds the group's choices first; the rest of this method then strikes out those the
  // squadron cannot afford.
  LoadoutClass::ShowStationLoadout(index);
  if (!m_Mercenary || index < 0 || index >= static_cast<int>(m_Groups.size())) return;
  LoadoutGroup& g = m_Groups[size_t(index)];
  // A choice replaces what the group's own stations carry, and nothing else on the aircraft.
  float carried = 0;
  for (const AircraftStationInfo* s : g.stations)
    if (Station st = GetStation(s->flightStation); st.weapon >= 0 && st.quantity > 0)
      carried += std::max(0.0f, st.quantity * unitPrice(st.weapon));
  // With 300 left and 200 already on these stations, 500 is available: a choice at 500 stays and
  // one at 600 goes.
  const float available = m_Remaining + carried;
  // Running backwards keeps the indexes still to be visited valid after an erase. The choices and
  // the list's rows share one index, so both must lose the same entry.
  for (int i = static_cast<int>(g.choices.size()) - 1; i >= 0; --i) {
    const LoadoutChoice& c = g.choices[size_t(i)];
    // A choice with no weapon, or with an unknown one, has no price to test and always stays, so a
    // station can still be emptied when the funds are gone.
    if (c.weapon < 0 || !LoadoutBuilderClass::WeaponType(c.weapon) || !(c.quantity * unitPrice(c.weapon) > available)) continue;
    g.choices.erase(g.choices.begin() + i);
    if (g.list) g.list->RemoveString(i);
  }
}

void CampaignLoadoutClass::SetSupplyStock() {
  if (m_Data) g_LoadoutBuilder.SetAvailableWeapons(m_Data->m_PlayerWeapons);
  g_LoadoutBuilder.SetFlight(m_Owner, m_Flight, m_Type);
  // This call takes no arguments, so it works on the weapons and the flight given to the builder
  // by the calls before it and must come after them.
  g_LoadoutBuilder.TakeFlightLoadoutStock();
  // Prices are a mercenary's concern only.
  m_SupplyMode = m_Mercenary ? 1 : 0;
  if (!m_Mercenary) m_PriceOffset = -1;
  ShowSupplyList();
}

// The purchase list goes first because it refreshes m_Remaining, by which ShowStationLoadout cuts
// each station's choices.
void CampaignLoadoutClass::ShowAllStations() {
  if (m_Mercenary) ShowPurchaseList();
  LoadoutClass::ShowAllStations();
}

// More than a display: m_Total and m_Remaining are set here from the flight as it stands. It must
// run after every change to aircraft or stores, and it does the sums even when the screen has no
// purchase area.
void CampaignLoadoutClass::ShowPurchaseList() {
  if (!m_Flight) return;
  const int n = std::clamp<int>(m_Flight->m_Size, 0, CAMPAIGN_SLOTS);
  // The flight's stores, merged by type in the order first met.
  std::vector<std::pair<int, int>> stores;
  for (int i = 0; i < n; ++i)
    for (int s = 0; s < kStations; ++s) {
      const LoadoutStationClass st = m_Flight->m_Aircraft[i].GetStation(s);
      if (st.m_WeaponType == -1 || st.m_Quantity <= 0) continue;
      auto it = std::find_if(stores.begin(), stores.end(), [&](const auto& e) { return e.first == st.m_WeaponType; });
      if (it == stores.end())
        stores.emplace_back(st.m_WeaponType, st.m_Quantity);
      else
        it->second += st.m_Quantity;
    }
  auto* area = Item<TextAreaItemClass>(ITEM_PURCHASES, MENU_KIND_TEXT_AREA);
  int w = 0, h = 0, y = 0;
  if (area) {
    area->Clear();
    area->GetSize(&w, &h);
    // From here on h is the height of one line; the area's own height is not used.
    h = area->GetLineHeight();
    area->AddTextAt(Text("TXT_MENU_ITEM"), 0, 0, DSP_ALIGN_LEFT);
    area->AddTextAt(Text("TXT_MENU_PRICE"), w - 1, 0, DSP_ALIGN_RIGHT);
    // The rows start one line down, with two units of space under the headings.
    y = h + 2;
  }
  // Writes one row and moves down a line. Without an area it does nothing, so the loops below can
  // call it freely and still add up the total.
  auto row = [&](const char* left, const std::string& right) {
    if (!area) return;
    area->AddTextAt(left, 0, y, DSP_ALIGN_LEFT);
    area->AddTextAt(right.c_str(), w - 1, y, DSP_ALIGN_RIGHT);
    y += h;
  };
  float total = 0;
  for (int t = 0; t < static_cast<int>(m_Owned.size()); ++t) {
    int flying = 0;
    for (int i = 0; i < n; ++i) flying += m_Flight->m_Aircraft[i].typeIndex == t;
    const float price = GetAircraftPrice(t);
    const char* name = g_Mission.aircraftTypes ? g_Mission.aircraftTypes->GetFullName(t) : nullptr;
    // Each bought aircraft gets its own row: three flying and one owned give two rows, and the
    // price is added twice. Types with enough owned aircraft skip the loop.
    for (int k = flying - m_Owned[size_t(t)]; k > 0; --k) {
      total += price;
      row(name ? name : "", FormatFunds(price, false));
    }
  }
  char text[160];
  for (const auto& [type, quantity] : stores) {
    const WeaponTypeRecord* weapon = LoadoutBuilderClass::WeaponType(type);
    if (!weapon) continue;
    const float cost = quantity * weapon->unitPrice;
    // Stores that cost nothing are left out of the list as well as the sum.
    if (!(cost > 0)) continue;
    total += cost;
    snprintf(text, sizeof text, "%d %s", quantity, weapon->fullName);
    row(text, FormatFunds(cost, false));
  }
  m_Total = total;
  // Always counted from the starting funds, so repeated calls do not charge twice: 1000 at the
  // start, two aircraft at 300 and stores for 150 leave 250.
  m_Remaining = m_Starting - total;
  y += h;
  row(Text("TXT_MENU_TOTAL"), FormatFunds(total, true));
  row(Text("TXT_MENU_FUNDS"), FormatFunds(m_Remaining, true));
}
