// The start of a campaign's run: the player's unit found among the forces, and the rebuild of
// a loaded campaign.
#include "AirUnit.h"
#include "CampaignEngine.h"
#include "CampaignForce.h"
#include "GroundUnit.h"
#include "StrategicNode.h"
#include "Shell.h"
#include "Text.h"
#include "interfaces/rnd.h"

void CampaignEngineClass::_FindPlayerUnit(int nationId, const char* unitName) {
  m_PlayerUnit = nullptr;
  int force = -1, unit = -1;
  if (_FindUnitIds(nationId, unitName, &force, &unit))
    if (CampaignAirUnitClass* found = GetForceAirUnit(force, unit)) {
      m_PlayerUnit = found;
      found->SetPlayer(1);
      return;
    }
  // A campaign always has a squadron to fly with: the first one, not marked as the player's.
  m_PlayerUnit = GetForceAirUnit(0, 0);
}

void CampaignEngineClass::_FinishLoad() {
  if (g_Shell.rnd) g_Shell.rnd->rndSetSeed(PickRandomSeed());
  const int nation = msnFindNationId(m_Header.service);
  _FindPlayerUnit(nation, m_Header.unitName);
  if (NationClass* n = m_Nations.GetNation(nation)) m_PlayerNation = n;
  m_CampaignStatus.folder = m_CampaignFolder;
  strCopy(m_CampaignStatus.screenPicture, m_ActiveTexts[CTEXT_AIRFIELD_PAGE], sizeof m_CampaignStatus.screenPicture);
  // The world as it was saved, and the armies back on their nodes: the next turn must find
  // what the running campaign had.
  m_World.RestoreSnapshot(m_TargetSnapshot);
  for (const auto& force : m_Forces)
    for (int u = 0; u < force->GetGroundUnitCount(); ++u)
      if (CampaignGroundUnitClass* unit = force->GetGroundUnit(u); unit->m_Active) unit->TakeNode(_FindNodeByArea(unit->m_Location));
  for (int n = 0; n < GetNodeCount(); ++n)
    if (StrategicNodeClass* node = GetNode(n)) node->RefreshSide();
}
