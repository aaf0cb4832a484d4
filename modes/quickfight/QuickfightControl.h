// The instant-action mission manager: a short sortie described by the options' Quickfight
// section and the mode's own Quickfight.ini, flown at once, with a radio of its own (a contact
// call after StartRadioDelay seconds, the flight's success call, and again) and a debrief that
// keeps the high scores.
#pragma once

#include "MissionControl.h"

class QuickfightControlClass : public MissionControlClass {
 public:
  void msnInit() override;
  void msnPrepareMission(ModeParameterBlock* parameters) override;
  int msnStartMission() override;
  void msnUpdate(float seconds) override;

  float GetStartRadioDelay() const { return m_StartRadioDelay; }
  // 1 once msnPrepareMission has built a sortie that can fly.
  int IsPrepared() const { return m_Prepared; }
  // 1 the first time the debrief asks after a mission was started: its score may enter the
  // high-score table then, and only then.
  void OweScoreEntry() { m_ScorePending = 1; }
  int TakeScoreEntry() {
    int pending = m_ScorePending;
    m_ScorePending = 0;
    return pending;
  }

 protected:
  void CreateScreenHandlers() override;
  // The radio cycle from its start: the first contact call StartRadioDelay seconds away.
  void ResetRadioCycle();

 private:
  // The sortie from the options and the mode file; 0 with a message when it cannot be flown.
  int BuildSortie(IniFileClass* options);
  void ReadSections();
  void FinishPlayerFlight(IniFileClass* options);
  void RadioTimers(float dt);
  void RadioCalls(float dt);
  // The player flight's target flight's group object, -1 none.
  int TargetFlightObject();

  int m_Prepared = 0;
  int m_ScorePending = 0;
  int32_t m_PlayerFlightIndex = -1, m_PlayerPositionIndex = -1;
  int16_t m_LastStatus = 0;
  int16_t m_CallCount = 0, m_Waiting = 0, m_ContactCalled = 0;
  float m_StartRadioDelay = 0;  // seconds
};
