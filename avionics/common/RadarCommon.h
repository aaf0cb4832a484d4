// What the radars of every avionics module share: walks over the object manager's objects, the
// report of a first detection, the announcements from the radar's text table, the name and
// range-index lists of the data files, and the phosphor picture written into a texture.
#pragma once
#include "interfaces/obj.h"

class IniFileClass;

// ---- objects ---------------------------------------------------------------------------------

// Walks the objects of a group that carry every bit of the mask (0: no mask): mode 0 from the
// first object, mode 1 from the start id in the direction (-1 or +1), the start itself last.
// A visit answering 1 ends the walk; the answer is that object's id, else -1 (also without the
// object manager).
using AvnObjectVisit = int (*)(BaseObjectClass* object, void* user);
int avnWalkObjects(int mode, int startId, int direction, int group, int flagMask, AvnObjectVisit visit, void* user);
template <class Visit>
int avnWalkObjects(int mode, int startId, int direction, int group, int flagMask, Visit& visit) {
  return avnWalkObjects(
      mode, startId, direction, group, flagMask,
      [](BaseObjectClass* object, void* user) { return (*static_cast<Visit*>(user))(object); }, &visit);
}

// The owner's radar saw the object. The first time (no DETECTED flag yet) the mission hears of
// it and the flag is set.
void avnReportDetection(int ownerId, BaseObjectClass* object);

// 1 and where the mission target the owner's flight is sent to lies, as the mission tells it;
// 0 without one.
int avnOrderedTargetPosition(BaseObjectClass* owner, PositionClass* out);

// ---- announcements ---------------------------------------------------------------------------

// A text of a table, null when the table or the index has none.
const char* avnText(const char* textFile, int index);
// The text as it stands.
void avnAnnounce(const char* textFile, int index);
// A pattern with one text conversion, given the name; another pattern shows as it stands.
void avnAnnounceName(const char* textFile, int formatIndex, const char* name);
// A pattern with one integer conversion, given the range in whole nautical miles.
void avnAnnounceRange(const char* textFile, int formatIndex, float metres);
// Metres to the nautical miles a range message shows: rounded, halves up.
int avnRangeMiles(float metres);

// ---- data lists ------------------------------------------------------------------------------

// Bit i for each names[i] the key's comma list holds (without regard to case); other words
// are left out.
int avnNameListMask(IniFileClass* ini, const char* section, const char* key, const char* const* names, int count);
// Bit n-1 for each number n of the key's comma list with 1 <= n <= count (at most 16).
int avnIndexListMask(IniFileClass* ini, const char* section, const char* key, int count);

// ---- the phosphor picture ----------------------------------------------------------------------

// Writes a float picture of width x height (row 0 at the top; 1 and more is full brightness)
// into a 32-bit texture: green, the brightness in the alpha, nothing where the picture is 0 or
// less. The first and last rows stay clear, and with clearEdgeColumns the first and last
// columns too. 0 when the texture could not be locked.
int avnWritePhosphorImage(int texture, const float* image, int width, int height, int clearEdgeColumns);
