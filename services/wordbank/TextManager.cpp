/*
 * Keeps text tables loaded from files, finds texts in them by define or index, and turns key
 * events, names, dates and times into text for the caller's buffer. Tables in m_Tables are found
 * by name without regard to case and counted by use, so loads and unloads must pair up. One
 * separate table, m_TimeDate, supplies month names, units and patterns to the formatting
 * functions. Loading, unloading and lookups hold m_Lock. Durations run from DateText() through
 * ApplyPattern() and joinPart() to CopyOut(), and styles that need words give an empty text until
 * the time/date table is loaded.
 */
#include "TextManager.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "DateClass.h"
#include "Shell.h"
#include "Text.h"
#include "TimeClass.h"

namespace wordbank {

namespace {

constexpr int kPartSize = 256;  // each formatted part is built in a buffer this size

// Time/date table indices.
constexpr int kMonthNames = 0, kMonthShortNames = 12;
constexpr int kMorning = 24, kAfternoon = 25;
constexpr int kHourUnit = 26, kMinuteUnit = 28, kSecondUnit = 30;  // one, then several
// kPatternBeforeMore serves an hour part that both minutes and seconds will follow, kPatternPart a
// part that stands alone or comes before the last one, and kPatternLast the final part after
// another.
constexpr int kPatternBeforeMore = 32, kPatternPart = 33, kPatternLast = 34;

void CopyOut(char* buffer, int length, const char* text) {
  if (buffer && length > 0) strCopy(buffer, text ? text : "", length);
}

// A duration's parts are joined by one space, whatever spaces the table's patterns carry at
// the ends where they meet ("3 minutes  and 6 seconds" otherwise).
void joinPart(std::string& text, const char* part) {
  const std::string next = part ? part : "";
  const size_t first = next.find_first_not_of(' ');
  while (!text.empty() && text.back() == ' ') text.pop_back();
  if (!text.empty()) text += ' ';
  if (first != std::string::npos) text += next.substr(first);
}

// The duration patterns come from data. They are applied here rather than
// handed to printf, so a pattern with a wrong conversion cannot read arguments
// that are not there: the first %d (or %i) takes the number, the first %s the
// unit word, "%%" is a percent sign, and anything else stays as written.
std::string ApplyPattern(const char* pattern, int number, const char* unit) {
  std::string out;
  bool numberUsed = false, unitUsed = false;
  for (const char* p = pattern ? pattern : ""; *p; ++p) {
    if (*p != '%') {
      out += *p;
      continue;
    }
    if (p[1] == '%') {
      out += '%';
      ++p;
      continue;
    }
    // q looks ahead while p stays on the percent sign, so a specification that turns out not to
    // fit can still be written out from its start.
    const char* q = p + 1;
    std::string spec = "%";
    while (*q == '-' || *q == '0' || *q == ' ' || *q == '+') spec += *q++;
    // At most two width digits keep a padded number within piece. In "%100d" the third digit is
    // not a conversion letter, so the whole is copied as written.
    for (int digits = 0; digits < 2 && *q >= '0' && *q <= '9'; ++digits) spec += *q++;
    char piece[kPartSize];
    if ((*q == 'd' || *q == 'i') && !numberUsed) {
      spec += 'd';
      snprintf(piece, sizeof piece, spec.c_str(), number);
      numberUsed = true;
    } else if (*q == 's' && !unitUsed) {
      spec += 's';
      snprintf(piece, sizeof piece, spec.c_str(), unit ? unit : "");
      unitUsed = true;
    } else {
      // Only the percent sign goes out here and the loop copies the rest as plain text: "%d of %d"
      // with 7 gives "7 of %d".
      out += *p;
      continue;
    }
    out += piece;
    p = q;
  }
  return out;
}

}  // namespace

TextManagerClass::~TextManagerClass() { Shutdown(); }

// Forgets the table pointers without deleting them, so it belongs before any load; Shutdown() is
// what frees tables. Clearing m_LayoutTaken makes the next key event read the layout afresh.
void TextManagerClass::Initialize() {
  os::CriticalLock lock(m_Lock);
  m_Tables.clear();
  m_TimeDate = nullptr;
  m_LayoutTaken = false;
}

// The destructor calls this again after an explicit shutdown; by then the list is empty and
// m_TimeDate is null, so the second call changes nothing.
void TextManagerClass::Shutdown() {
  txtUnloadAllTextFiles();
  txtUnloadTimeDateTextFile();
}

void TextManagerClass::UseUnitedStatesLayout() {
  m_Layout.SetUnitedStates();
  // Marks the layout as taken, or the first key event would call Take() and replace the US layout.
  m_LayoutTaken = true;
}

// Callers hold m_Lock; the returned pointer is good only until the table is unloaded.
TextTableClass* TextManagerClass::Find(const char* name) {
  if (!name) return nullptr;
  for (TextTableClass* table : m_Tables)
    if (strCompareNoCase(table->GetName(), name) == 0) return table;
  return nullptr;
}

// Returns 1 only when the file was read by this call. A repeated load returns 0, like a failure,
// yet it raises the use count and needs its own txtUnloadTextFile().
int TextManagerClass::txtLoadTextFile(const char* name) {
  os::CriticalLock lock(m_Lock);
  if (strIsEmpty(name)) return 0;
  if (TextTableClass* table = Find(name)) {
    ++table->m_UseCount;
    return 0;
  }
  auto* table = new TextTableClass(name);
  if (!table) {
    shellPrintf("Unable to allocate memory for Text File %s !", name);
    return 0;
  }
  if (!table->Read() || table->GetTextCount() == 0) {
    shellPrintf("Error reading Text File %s!", name);
    delete table;
    return 0;
  }
  m_Tables.push_back(table);
  return 1;
}

void TextManagerClass::txtUnloadTextFile(const char* name) {
  os::CriticalLock lock(m_Lock);
  for (size_t i = 0; i < m_Tables.size(); ++i) {
    TextTableClass* table = m_Tables[i];
    if (strCompareNoCase(table->GetName(), name ? name : "") != 0) continue;
    if (--table->m_UseCount <= 0) {
      m_Tables.erase(m_Tables.begin() + static_cast<long>(i));
      delete table;
    }
    return;
  }
  shellPrintf("Text File %s not found!", name ? name : "");
}

// Deletes the tables whatever their use counts; a user that unloads its table later only gets the
// "not found" message.
void TextManagerClass::txtUnloadAllTextFiles() {
  os::CriticalLock lock(m_Lock);
  for (TextTableClass* table : m_Tables) delete table;
  m_Tables.clear();
}

int TextManagerClass::txtGetTextIndex(const char* name, const char* define) {
  os::CriticalLock lock(m_Lock);
  TextTableClass* table = Find(name);
  if (!table) {
    shellPrintf("Text File %s not found!", name ? name : "");
    return -1;
  }
  return table->FindDefine(define);
}

int TextManagerClass::txtCopyTextByIndex(const char* name, int index, char* buffer, int length) {
  os::CriticalLock lock(m_Lock);
  if (!buffer) return 0;
  // The buffer is emptied before the lookup, so a missing table or index leaves an empty text and
  // not the caller's old contents.
  CopyOut(buffer, length, "");
  TextTableClass* table = Find(name);
  if (!table) {
    shellPrintf("Text File %s not found!", name ? name : "");
    return 0;
  }
  const char* text = table->GetText(index);
  if (!text) return 0;
  CopyOut(buffer, length, text);
  return 1;
}

int TextManagerClass::txtCopyText(const char* name, const char* define, char* buffer, int length) {
  os::CriticalLock lock(m_Lock);
  if (!buffer) return 0;
  CopyOut(buffer, length, "");
  TextTableClass* table = Find(name);
  if (!table) {
    shellPrintf("Text File %s not found!", name ? name : "");
    return 0;
  }
  int index = table->FindDefine(define);
  if (index < 0) {
    // An unknown define is copied out itself, which shows the missing name where the text would
    // be; the result 0 still tells it from a real text.
    CopyOut(buffer, length, define);
    return 0;
  }
  CopyOut(buffer, length, table->GetText(index));
  return 1;
}

const char* TextManagerClass::txtGetTextByIndex(const char* name, int index) {
  os::CriticalLock lock(m_Lock);
  TextTableClass* table = Find(name);
  return table ? table->GetText(index) : nullptr;
}

// Unlike in txtCopyText(), a missing table also falls back to define. The result is then the
// caller's own pointer, and null if define was null.
const char* TextManagerClass::txtGetText(const char* name, const char* define) {
  os::CriticalLock lock(m_Lock);
  TextTableClass* table = Find(name);
  int index = table ? table->FindDefine(define) : -1;
  return index >= 0 ? table->GetText(index) : define;
}

int TextManagerClass::txtLoadTimeDateTextFile(const char* name) {
  os::CriticalLock lock(m_Lock);
  if (m_TimeDate) {
    shellPrintf("Time/Date Text file %s already loaded!", name ? name : "");
    return 0;
  }
  auto* table = new TextTableClass(name ? name : "");
  if (strIsEmpty(name) || !table->Read()) {
    // No table at all rather than an empty one: the caller learns of the
    // failure, and a later load with the right name is not refused.
    shellPrintf("Error reading Time/Date Text file %s!", name ? name : "");
    delete table;
    return 0;
  }
  m_TimeDate = table;
  return 1;
}

void TextManagerClass::txtUnloadTimeDateTextFile() {
  os::CriticalLock lock(m_Lock);
  delete m_TimeDate;
  m_TimeDate = nullptr;
}

// ---- keyboard -------------------------------------------------------------------

const KeyboardLayoutClass& TextManagerClass::Layout() {
  // The layout is read at the first key that needs it and then kept until Initialize(), so a later
  // change of the system layout is not followed.
  if (!m_LayoutTaken) {
    m_Layout.Take();
    m_LayoutTaken = true;
  }
  return m_Layout;
}

int TextManagerClass::txtGetYesNoKey(const DeviceEventClass* event) {
  if (!event || event->type != 1) return -1;
  // Goes by the layout's letter, not the key's place: with a German layout in force, scan code 44
  // types y and answers yes. Modifier flags are not looked at, so Shift and Ctrl change nothing.
  int key = Layout().GetVirtualKey(event->code);
  if (key == 'Y') return 1;
  if (key == 'N') return 0;
  return -1;
}

int TextManagerClass::txtIsCharacterKey(const DeviceEventClass* event) {
  if (!event || event->type != 1) return 0;
  return Layout().GetCharacter(event->code, event->flags) != 0;
}

void TextManagerClass::txtGetKeyCharacter(const DeviceEventClass* event, char* buffer, int length) {
  if (!buffer || length <= 0) return;
  char text[2] = {0, 0};
  if (event && event->type == 1) text[0] = Layout().GetCharacter(event->code, event->flags);
  CopyOut(buffer, length, text);
}

// ---- names, dates and times -----------------------------------------------------

void TextManagerClass::txtFormatFullName(const char* lastName, const char* firstName, char* buffer, int length) {
  if (!buffer || length <= 0) return;
  std::string text = std::string(firstName ? firstName : "") + " " + (lastName ? lastName : "");
  CopyOut(buffer, length, text.c_str());
}

void TextManagerClass::txtFormatInitialName(const char* lastName, const char* firstName, char* buffer,
                                            int length) {
  if (!buffer || length <= 0) return;
  // Without a first name there is no initial: the last name alone, not an empty text.
  if (strIsEmpty(firstName)) {
    CopyOut(buffer, length, lastName);
    return;
  }
  std::string text = std::string(1, firstName[0]) + ". " + (lastName ? lastName : "");
  CopyOut(buffer, length, text.c_str());
}

// Gives an empty text and never null, because the result goes straight into %s conversions.
const char* TextManagerClass::DateText(int index) const {
  const char* text = m_TimeDate ? m_TimeDate->PeekText(index) : nullptr;
  return text ? text : "";
}

void TextManagerClass::txtFormatDate(const DateClass* date, char* buffer, int length, int style) {
  if (!buffer || length <= 0) return;
  char text[kPartSize] = "";
  if (date) {
    int m = date->m_Month, d = date->m_Day, y = date->m_Year;
    // Without this check month 13 would reach index 0 + 13 - 1 = 12, the first short name. With it
    // the names stay empty, while the numeric styles print the month as it is.
    bool validMonth = m >= 1 && m <= 12;
    const char* name = validMonth ? DateText(kMonthNames + m - 1) : "";
    const char* shortName = validMonth ? DateText(kMonthShortNames + m - 1) : "";
    // Styles 2 to 9 print a month name, so without the table they give an empty text and not a
    // date with a gap in it.
    bool needsTable = style >= 2 && style <= 9;
    if (!needsTable || m_TimeDate) {
      switch (style) {
        case 0: snprintf(text, sizeof text, "%d/%d/%02d", m, d, y % 100); break;
        case 1: snprintf(text, sizeof text, "%d/%d", m, d); break;
        case 2: snprintf(text, sizeof text, "%s %d, %02d", shortName, d, y % 100); break;
        case 3: snprintf(text, sizeof text, "%s %d", shortName, d); break;
        case 4: snprintf(text, sizeof text, "%s %02d, %d", name, d, y); break;
        case 5: snprintf(text, sizeof text, "%s %02d", name, d); break;
        case 6: snprintf(text, sizeof text, "%02d %s %d", d, name, y); break;
        case 7: snprintf(text, sizeof text, "%s", shortName); break;
        case 8: snprintf(text, sizeof text, "%s %d", name, y); break;
        case 9: snprintf(text, sizeof text, "%s %d", shortName, y); break;
        case 10: snprintf(text, sizeof text, "%d/%02d", m, y % 100); break;
        default: break;
      }
    }
  }
  CopyOut(buffer, length, text);
}

void TextManagerClass::FormatPart(char* out, int size, int pattern, int number, int unit) const {
  strCopy(out, ApplyPattern(DateText(pattern), number, DateText(unit)).c_str(), size);
}

void TextManagerClass::txtFormatTime(const TimeClass* time, char* buffer, int length, int style) {
  if (!buffer || length <= 0) return;
  std::string text;
  char part[kPartSize] = "";
  bool needsTable = style == 0 || style == 3 || style == 4;
  if (time && (!needsTable || m_TimeDate)) {
    int h = time->m_Hour, n = time->m_Minute, s = time->m_Second;
    switch (style) {
      case 0:
        // Twelve-hour clock: 0:05 gives 12:05 with the morning word, 12:05 keeps its 12 with the
        // afternoon word, and 13:05 gives 1:05.
        if (h > 11)
          snprintf(part, sizeof part, "%d:%02d %s", h == 12 ? 12 : h - 12, n, DateText(kAfternoon));
        else if (h >= 1)
          snprintf(part, sizeof part, "%d:%02d %s", h, n, DateText(kMorning));
        else
          snprintf(part, sizeof part, "%02d:%02d %s", 12, n, DateText(kMorning));
        text = part;
        break;
      case 1:
        snprintf(part, sizeof part, "%02d:%02d", h, n);
        text = part;
        break;
      case 2:
        snprintf(part, sizeof part, "%02d:%02d:%02d", h, n, s);
        text = part;
        break;
      case 3:
        // Hours are left out at zero but minutes are always written, so 0:00 still gets its minute
        // part.
        if (h > 0) {
          FormatPart(part, sizeof part, kPatternPart, h, h == 1 ? kHourUnit : kHourUnit + 1);
          joinPart(text, part);
        }
        // The last part's pattern joins it to what comes before ("and 5 minutes"); alone it is a
        // plain part, so a short flight's time does not start with "and".
        FormatPart(part, sizeof part, text.empty() ? kPatternPart : kPatternLast, n,
                   n > 1 ? kMinuteUnit + 1 : kMinuteUnit);
        joinPart(text, part);
        break;
      case 4:
        // Zero hours and zero minutes are skipped, seconds never. 2:05:09 uses kPatternBeforeMore,
        // kPatternPart and kPatternLast; 2:00:09 uses kPatternPart and kPatternLast; 0:00:09 uses
        // kPatternPart alone.
        if (h > 0) {
          FormatPart(part, sizeof part, n > 0 ? kPatternBeforeMore : kPatternPart, h,
                     h == 1 ? kHourUnit : kHourUnit + 1);
          joinPart(text, part);
        }
        if (n > 0) {
          FormatPart(part, sizeof part, kPatternPart, n, n == 1 ? kMinuteUnit : kMinuteUnit + 1);
          joinPart(text, part);
        }
        FormatPart(part, sizeof part, text.empty() ? kPatternPart : kPatternLast, s,
                   s > 1 ? kSecondUnit + 1 : kSecondUnit);
        joinPart(text, part);
        break;
      default:
        break;
    }
    // A plain part's pattern may end in the space meant for the next.
    while (!text.empty() && text.back() == ' ') text.pop_back();
  }
  CopyOut(buffer, length, text.c_str());
}

}  // namespace wordbank
