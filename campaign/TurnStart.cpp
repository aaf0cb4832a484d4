// The start of a campaign's run: the player's unit found among the forces, and the rebuild of
// a loaded campaign.
#include "AirUnit.h"
#include "CampaignEngine.h"
#include "CampaignForce.h"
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
}
