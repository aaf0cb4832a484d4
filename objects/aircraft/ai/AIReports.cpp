// What the AI pilot reports of itself: the target its flight answers for, the radio calls when
// its missiles are gone or its guns are empty.
#include "AIShared.h"
#include "AircraftAIClass.h"

int AircraftAIClass::HasTargetInHand() {
  if (m_TargetID == -1) return 0;
  // Under order 4 the target must be the flight's own.
  if (m_Order == 4) return m_CommanderOrders && m_CommanderOrders->GetTargetID() == m_TargetID ? 1 : 0;
  const bool attacking = (m_Order >= 0 && m_Order <= 3) || (m_Order >= 5 && m_Order <= 9) || m_Order == 17 || m_Order == 18;
  return attacking && MayEngage(m_TargetID) ? 1 : 0;
}
