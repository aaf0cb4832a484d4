// The briefing screen: one page of orders for the player's flight written into the screen's
// text area when it opens (date-time group, the theater's header, the situation, the mission
// summary, the weather and the names and callsigns involved).
#pragma once

#include "ScreenHandlerBase.h"

class AircraftMissionClass;
class MissionControlClass;
class MissionDataClass;
class TextAreaItemClass;
class DateClass;
class TimeClass;

// The texts the page is built from that tests check against outside references.
// "DDHHMMZ MON YY" for the time 4 hours before the start; a start before 04:00 on the 1st
// shows the last day of the month before.
void briefingDateTimeGroup(const DateClass& date, const TimeClass& time, const char* month, char* out, int size);
// The month word's date: the start date moved back by the day the 4 hours cross.
DateClass briefingGroupDate(const DateClass& date, const TimeClass& time);
// The wind's direction shown (from, to the nearest 30 degrees) and its speed band 5..25.
int briefingWindDirection(float radians);
int briefingWindSpeed(float speedInDisplayUnits);

class BriefingClass : public ScreenHandlerBaseClass {
 public:
  explicit BriefingClass(MissionControlClass* owner) : m_Owner(owner) {}

  int InputEvent(const DeviceEventClass* event) override;
  int InitMenuCode() override;
  int ExitMenuCode() override;
  // 0 without a text area or a terrain record (nothing written then).
  virtual int BuildBriefingText();

 protected:
  MissionControlClass* m_Owner;
  MissionDataClass* m_Data = nullptr;
  TextAreaItemClass* m_Text = nullptr;
  IniFileClass* m_Ini = nullptr;
  bool m_TextsLoaded = false;
};
