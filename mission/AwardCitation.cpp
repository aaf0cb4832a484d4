/*
 * Turns an award entry into what a medal screen shows: pictures and a citation text.
 * awardShowEntry sets the pictures and hands the text area to awardWriteCitation, which loads the
 * citation file through FMG and walks it line by line. Layout lines change the alignment or add a
 * blank line, and the others go through expandLine, which fills in entry fields by way of
 * awardField. File names taken from the entry are checked with objIsInsidePath before they are
 * used.
 */
#include "AwardCitation.h"

#include <cctype>
#include <string>
#include <vector>

#include "PilotRecord.h"
#include "SafePaths.h"
#include "Shell.h"
#include "Text.h"
#include "interfaces/dsp.h"
#include "interfaces/fmg.h"
#include "interfaces/menuitems.h"
#include "interfaces/mnu.h"

namespace {

// The fields are fixed-size arrays that a damaged record may fill to the end.
template <size_t N>
std::string fieldText(const char (&field)[N]) {
  // Stops at the array's end when there is no terminator, so a completely filled field yields all
  // N characters.
  size_t n = 0;
  while (n < N && field[n]) ++n;
  return std::string(field, n);
}

// The entry field a placeholder letter names (either case); 0 for any other letter.
int awardField(const PilotAwardEntry& e, char letter, std::string* out) {
  switch (std::toupper(static_cast<unsigned char>(letter))) {
    case 'M': *out = fieldText(e.medalName); return 1;
    case 'P': *out = fieldText(e.pilotName); return 1;
    case 'S': *out = fieldText(e.nationName); return 1;
    case 'A': *out = fieldText(e.aircraftName); return 1;
    case 'T': *out = fieldText(e.targetArea); return 1;
    case 'B': *out = fieldText(e.homeArea); return 1;
    case 'U': *out = fieldText(e.squadron); return 1;
    case 'D': *out = fieldText(e.date); return 1;
    default: return 0;
  }
}

std::string expandLine(const std::string& line, const PilotAwardEntry& e) {
  std::string out;
  for (size_t i = 0; i < line.size(); ++i) {
    char c = line[i];
    // A '#' that ends the line sees 0 here, which is not a letter, and is therefore copied as it
    // is.
    char next = i + 1 < line.size() ? line[i + 1] : 0;
    if (c != '#' || !std::isalpha(static_cast<unsigned char>(next))) {
      out += c;
      continue;
    }
    // Skips the letter even when it names no field, so "#x" vanishes whole. In "##P" the first '#'
    // is copied and the second starts the placeholder. Inserted text is not scanned again.
    ++i;
    std::string text;
    if (awardField(e, next, &text)) {
      if (std::isupper(static_cast<unsigned char>(next)))
        for (char& ch : text) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
      out += text;
    }
  }
  return out;
}

}  // namespace

int awardWriteCitation(TextAreaItemClass* area, const PilotAwardEntry* entry) {
  if (!area || !entry || !g_Shell.fmg) return 0;
  std::string name = fieldText(entry->citation);
  if (name.empty()) return 0;
  // The name comes from the record, so it is checked before anything is opened.
  if (!objIsInsidePath(name.c_str())) {
    shellPrintf("...the citation %s lies outside the menu folders; not shown.", name.c_str());
    return 0;
  }
  int file = g_Shell.fmg->fmgOpenFile(name.c_str(), 0);
  if (file < 0) {
    shellPrintf("...unable to open the citation %s!", name.c_str());
    return 0;
  }
  std::vector<char> text(AWARD_CITATION_MAX_BYTES);
  int got = g_Shell.fmg->fmgReadFile(file, text.data(), AWARD_CITATION_MAX_BYTES);
  char more = 0;
  // A full buffer alone does not show that text was cut off, so one more byte is tried; a file of
  // exactly the maximum size gives no message.
  if (got == AWARD_CITATION_MAX_BYTES && g_Shell.fmg->fmgReadFile(file, &more, 1) == 1)
    shellPrintf("...the citation %s is longer than %d bytes; the rest is not shown.", name.c_str(),
                AWARD_CITATION_MAX_BYTES);
  g_Shell.fmg->fmgCloseFile(file);
  // A failed read counts as an empty file: the loop does not run and the answer is 0.
  size_t size = got > 0 ? static_cast<size_t>(got) : 0;

  // Stays in force from one layout line to the next, across the text lines between them.
  int alignment = DSP_ALIGN_LEFT;
  int lines = 0;
  size_t at = 0;
  while (at < size) {
    size_t end = at;
    while (end < size && text[end] != '\n') ++end;
    std::string line(text.data() + at, end - at);
    // Steps over the line break. "A\n\nB" gives three lines, the middle one empty, while a break
    // at the very end of the file adds no further line.
    at = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    ++lines;
    if (!line.empty() && line[0] == '<') {
      // Just the character after '<' decides, so "<c" and "<Centre>" do the same. The whole line
      // is dropped, even for an unknown command, but it has already been counted.
      switch (std::toupper(static_cast<unsigned char>(line.size() > 1 ? line[1] : 0))) {
        case 'B': area->NewLine(); break;
        case 'C': alignment = DSP_ALIGN_CENTRE; break;
        case 'L': alignment = DSP_ALIGN_LEFT; break;
        case 'R': alignment = DSP_ALIGN_RIGHT; break;
        default: break;
      }
      continue;
    }
    // An empty line still takes its place; a text stands at the left edge, the middle or the
    // right edge by its alignment, below what came before.
    std::string shown = expandLine(line, *entry);
    if (shown.empty()) {
      area->NewLine();
      continue;
    }
    int xy[2] = {}, width = 0, height = 0;
    area->GetCursor(xy);
    area->GetSize(&width, &height);
    // The x is the anchor for the alignment: in an area 400 wide it is 200 for centred, 400 for
    // right and 0 for left.
    int x = alignment == DSP_ALIGN_CENTRE ? width / 2 : alignment == DSP_ALIGN_RIGHT ? width : 0;
    area->AddTextAt(shown.c_str(), x, xy[1], alignment);
  }
  return lines;
}

void awardShowEntry(MNUInterface* mnu, const PilotAwardEntry* entry) {
  if (!mnu || !entry) return;
  // An empty name is refused silently, since an award need not have the picture; a name outside
  // the folders is logged.
  auto safe = [](const std::string& name, const char* what) {
    if (name.empty()) return false;
    if (objIsInsidePath(name.c_str())) return true;
    shellPrintf("...the award's %s %s lies outside the menu folders; not shown.", what, name.c_str());
    return false;
  };
  std::string background = fieldText(entry->background);
  if (safe(background, "background")) mnu->mnuSetBackgroundImage(background.c_str());
  std::string image = fieldText(entry->image);
  void* out = nullptr;
  if (safe(image, "picture") && mnu->mnuGetItemInterface(2, MENU_KIND_IMAGE, &out) && out)
    static_cast<ImageItemClass*>(out)->SetImage(image.c_str());
  // Does not depend on the pictures: the citation is written even when both were refused.
  if (mnu->mnuGetItemInterface(1, MENU_KIND_TEXT_AREA, &out) && out)
    awardWriteCitation(static_cast<TextAreaItemClass*>(out), entry);
}
