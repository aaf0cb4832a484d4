// The citation of an award, written into a screen's text area: the medal screens show it after
// a mission and from the medal list.
#pragma once

struct PilotAwardEntry;
class TextAreaItemClass;

// Citations are read whole up to this size; the rest of a longer file is left out.
constexpr int AWARD_CITATION_MAX_BYTES = 65536;

// Reads the entry's citation file (through FMG, from the current folder and the catalogs) and
// adds its lines to the area. A line starting with '<' is a layout command for the lines after
// it: B a new line, C centred, L left, R right. In other lines '#' and a letter is an entry
// field (M medal, P pilot, S service, A aircraft, T first area, B second area, U squadron,
// D date), upper-cased for an upper-case letter; other letters insert nothing, and a '#' before
// anything but a letter stays as it is. A line that comes out empty is a new line. Answers the lines read, 0 when nothing was shown (no
// area, no file, or a name that is absolute, has a drive or climbs out with "..").
int awardWriteCitation(TextAreaItemClass* area, const PilotAwardEntry* entry);

class MNUInterface;

// An award on the current screen: its background picture (when it names one) behind the
// screen, its medal picture in image item 2 and its citation in text area item 1. Picture
// names outside the menu folders are not shown.
void awardShowEntry(MNUInterface* mnu, const PilotAwardEntry* entry);
