// The event script's reader: tokens cut at blanks and commas, words compared without case,
// numbers in the "C" locale's form whatever the process locale. Any text reads to its end:
// unknown words are reported and skipped, and nothing is read past the buffer.
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "MissionIni.h"
#include "MissionScript.h"
#include "Shell.h"
#include "Text.h"

namespace {

// A comma counts as a blank, so "Set a,5" and "Set a 5" give the same tokens and an empty field
// between two commas vanishes. The list is fixed, so the process locale has no say in it.
bool isSeparator(char c) {
  return c == ' ' || c == ',' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// Going through c_str() loses nothing here, because Next cuts tokens at a zero byte and so never
// puts one inside a token.
bool same(const std::string& a, const char* b) { return strEqual(a.c_str(), b, 0) != 0; }

// The words after AirMission n (GroundMission takes the first ten).
const char* const kTriggerWords[] = {"Waypoint",  "Damage",   "MissionStatus", "DistanceToPosition",
                                     "DistanceToAirMission", "DistanceToGroundMission", "DistanceToWaypoint",
                                     "Detected",  "PositionX", "PositionY", "PositionZ", "AGL", "NumWeapons"};
// The ground words stop after PositionY: kinds 18 + 0 to 18 + 9 fill TRIGGER_GROUND_FIRST to
// TRIGGER_GROUND_LAST. PositionZ, AGL and NumWeapons after GroundMission are reported as unknown.
constexpr int kGroundTriggerWords = 10;

// The group action words after AirMission n or GroundMission n, from Activate on.
const char* const kGroupActionWords[] = {"Activate",     "Deactivate",      "SetWaypoint",   "SetMissionStatus",
                                         "SetAirTarget", "SetGroundTarget", "SendAIMessage", "SetInvulnerable"};

}  // namespace

// One-pass reader that turns the text into events of the script it is given. Statement picks the
// next step from the token and m_State; Condition and Action then pull their own operands through
// Next. "IF MissionTime GT 30 THEN SetView a AND SetView b" becomes one event with one condition
// (value 30) and two actions, since AND joins conditions before THEN and actions after it.
class ScriptParser {
 public:
  // The text is not copied, so the buffer must outlive the parser.
  ScriptParser(MissionScriptClass& script, const char* text, size_t length)
      : m_Script(script), m_Text(text), m_End(text + length), m_At(text) {}

  void Run() {
    std::string token;
    while (Next(token)) Statement(token);
    // No word closes an event, so the end of the text has to. An event that never reached THEN has
    // no actions and is dropped with a message; one already in its actions is complete and is
    // kept.
    if (m_State == State::Conditions) {
      shellPrintf("Unmatched IF condition at the end of file!");
    } else if (m_State == State::Actions) {
      m_Script.m_Events.push_back(std::move(m_Event));
    }
  }

 private:
  // None is the state before the first IF. Conditions runs from IF to THEN, Actions from THEN to
  // the next IF or the end of the text.
  enum class State { None, Conditions, Actions };

  // The next token, skipping "//" comments to their line's end; false at the end of the text.
  bool Next(std::string& out) {
    // A token handed back by PushBack comes out before any more text is read, which keeps the
    // order of the script.
    if (m_Pushed) {
      out = std::move(m_Back);
      m_Pushed = false;
      return true;
    }
    for (;;) {
      while (m_At < m_End && (isSeparator(*m_At) || *m_At == 0)) ++m_At;
      if (m_At >= m_End) return false;
      const char* start = m_At;
      while (m_At < m_End && !isSeparator(*m_At) && *m_At != 0) ++m_At;
      // m_At now rests just behind the token, or on m_End. The bound is tested before each
      // character is looked at, so a buffer without a terminator is fine.
      out.assign(start, static_cast<size_t>(m_At - start));
      // The slashes count only at the start of a token: "//note" opens a comment, while "a//b"
      // stays one word.
      if (out.size() >= 2 && out[0] == '/' && out[1] == '/') {
        while (m_At < m_End && *m_At != '\n') ++m_At;
        continue;
      }
      return true;
    }
  }
  // There is room for one token. A second call before Next has taken the first would overwrite it.
  void PushBack(std::string token) {
    m_Back = std::move(token);
    m_Pushed = true;
  }

  static bool IsStructural(const std::string& t) {
    return same(t, "VAR") || same(t, "IF") || same(t, "THEN") || same(t, "AND") || same(t, "OR");
  }
  // An operand: the next token unless the text ends or a keyword of the script's structure
  // follows (that keyword is read next).
  bool Operand(std::string& out) {
    if (!Next(out)) return false;
    // Handing the keyword back lets the parser recover from a missing operand: in "IF MissionTime
    // GT THEN ..." the condition becomes invalid, but THEN still opens the actions.
    if (IsStructural(out)) {
      PushBack(std::move(out));
      return false;
    }
    return true;
  }

  // Integers read like atoi, reals like strtod, in the "C" locale's form. A number that
  // overflows or is not finite reads 0.
  static int ReadInt(const std::string& t) {
    // Digits are read up to the first other character, so "12abc" gives 12 and "abc" gives 0.
    const char* p = t.c_str();
    const char* end = p + t.size();
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
    long long value = 0;
    bool any = false;
    for (; p < end && *p >= '0' && *p <= '9'; ++p) {
      any = true;
      value = value * 10 + (*p - '0');
      // The limit is one above the largest int32, so that -2147483648 can still be read; the sign
      // is applied later. Testing after each digit also keeps the long long from overflowing on a
      // long run of digits.
      if (value > static_cast<long long>(std::numeric_limits<int32_t>::max()) + 1) {
        shellPrintf("...script number %s is out of range; it reads 0.", t.c_str());
        return 0;
      }
    }
    if (!any) return 0;
    if (negative) value = -value;
    // This catches the one value the loop let through without a minus sign, 2147483648.
    if (value > std::numeric_limits<int32_t>::max()) {
      shellPrintf("...script number %s is out of range; it reads 0.", t.c_str());
      return 0;
    }
    return static_cast<int>(value);
  }
  static float ReadReal(const std::string& t) {
    const char* p = t.c_str();
    const char* end = p + t.size();
    // from_chars accepts a leading minus but not a plus, so the plus is stepped over here.
    if (p < end && *p == '+') ++p;
    double value = 0;
    // from_chars ignores the locale, so the decimal sign is always a point. It stops at the first
    // character that does not fit: "1.5x" gives 1.5.
    auto [ptr, ec] = std::from_chars(p, end, value, std::chars_format::general);
    if (ec == std::errc::invalid_argument) return 0.0f;
    // Words such as "inf" and "nan" parse without an error, hence the finite test. The last test
    // catches doubles like 1e300, which a float cannot hold.
    if (ec == std::errc::result_out_of_range || !std::isfinite(value) ||
        std::fabs(value) > std::numeric_limits<float>::max()) {
      shellPrintf("...script number %s is out of range or not finite; it reads 0.", t.c_str());
      return 0.0f;
    }
    (void)ptr;
    return static_cast<float>(value);
  }

  void Statement(const std::string& token) {
    // VAR is tested before the state, so a declaration can stand between the parts of an event
    // without changing m_State or m_Event.
    if (same(token, "VAR")) {
      Variable();
      return;
    }
    if (m_State == State::Conditions) {
      if (same(token, "AND") || same(token, "OR")) {
        // The link belongs to the condition before the word, so it must be set before Condition
        // appends the next one. In "IF a EQ 1 OR b EQ 2" the first condition gets link 0. back()
        // is valid because Condition appends an entry on every path, even for bad input.
        m_Event.conditions.back().link = same(token, "AND") ? 1 : 0;
        Condition();
      } else if (same(token, "THEN")) {
        m_State = State::Actions;
        Action();
      } else if (same(token, "IF")) {
        // The event whose THEN never came is discarded, and this IF starts a new one.
        shellPrintf("Unmatched IF condition!");
        OpenEvent();
      } else {
        shellPrintf("Unknown trigger command (%s)!", token.c_str());
      }
      return;
    }
    if (same(token, "IF")) {
      // The next IF is what completes the event before it. It must be stored before OpenEvent
      // replaces m_Event.
      if (m_State == State::Actions) m_Script.m_Events.push_back(std::move(m_Event));
      OpenEvent();
    } else if (m_State == State::Actions && same(token, "AND")) {
      Action();
    } else if (m_State == State::None) {
      shellPrintf("Unknown command (%s)!", token.c_str());
    } else {
      shellPrintf("Unknown event command (%s)!", token.c_str());
    }
  }

  void OpenEvent() {
    m_Event = MissionEventClass{};
    m_State = State::Conditions;
    Condition();
  }

  // VAR name [value]: a keyword after the name leaves the value 0 and is read next. Inside an
  // event the declaration does not close it.
  void Variable() {
    std::string name, value;
    if (!Operand(name)) {
      shellPrintf("...VAR without a name.");
      return;
    }
    // The word after the name is taken as the value even if it is no number; it then reads 0.
    float v = Operand(value) ? ReadReal(value) : 0.0f;
    m_Script.AddVariable(name.c_str(), v);
  }

  // The comparison word and its operand, a variable or a number; false when it is missing.
  bool Comparison(ScriptCondition& c) {
    std::string word, operand;
    if (!Operand(word)) return false;
    // A word other than LT, GT, LE or GE, "EQ" included, means equal.
    c.comparison = same(word, "LT") ? SCRIPT_LT
                   : same(word, "GT") ? SCRIPT_GT
                   : same(word, "LE") ? SCRIPT_LE
                   : same(word, "GE") ? SCRIPT_GE
                                      : SCRIPT_EQ;
    if (!Operand(operand)) return false;
    // Names are looked up while reading, so a VAR further down the text is not known yet and the
    // operand is read as a number instead.
    int variable = m_Script.FindVariable(operand.c_str());
    if (variable >= 0) {
      c.valueVariable = variable;
    } else {
      c.value = ReadReal(operand);
    }
    return true;
  }

  // n (1-based) of AirMission n / GroundMission n, stored 0-based; false when missing.
  bool GroupNumber(int32_t& index) {
    std::string number;
    if (!Operand(number)) return false;
    // "AirMission 3" gives 2. A 0, or a word that is no number, gives -1.
    index = ReadInt(number) - 1;
    return true;
  }

  // The kind is first plus the word's place in kTriggerWords, so the table's order must match the
  // trigger numbering. "Detected" is at place 7: 5 + 7 = 12 for AirMission, 18 + 7 = 25 for
  // GroundMission.
  int GroupTrigger(int first, int words, ScriptCondition& c) {
    std::string word;
    if (!GroupNumber(c.index) || !Operand(word)) return TRIGGER_INVALID;
    for (int i = 0; i < words; ++i) {
      if (!same(word, kTriggerWords[i])) continue;
      std::string a, b;
      switch (i) {
        case 3:  // DistanceToPosition x y
          if (!Operand(a) || !Operand(b)) return TRIGGER_INVALID;
          c.x = ReadReal(a);
          c.y = ReadReal(b);
          break;
        case 4:
        case 5:
        case 6:  // one integer
          if (!Operand(a)) return TRIGGER_INVALID;
          // This number is kept as written, without the step down by one that GroupNumber makes.
          c.intOperand = ReadInt(a);
          break;
        default:
          break;
      }
      return first + i;
    }
    shellPrintf("...unknown group trigger (%s).", word.c_str());
    return TRIGGER_INVALID;
  }

  // Appends exactly one condition however the reading goes. Missing or unknown parts leave it as
  // TRIGGER_INVALID, so the event keeps its place and its links.
  void Condition() {
    ScriptCondition c;
    std::string trigger;
    if (!Next(trigger)) {
      m_Event.conditions.push_back(c);
      return;
    }
    // An extra IF, as in "AND IF Random LT 5", is skipped.
    if (same(trigger, "IF") && !Next(trigger)) {
      m_Event.conditions.push_back(c);
      return;
    }
    int kind = TRIGGER_INVALID;
    // A keyword wins over a variable of the same name.
    if (same(trigger, "MissionTime")) {
      kind = TRIGGER_MISSION_TIME;
    } else if (same(trigger, "Random")) {
      kind = TRIGGER_RANDOM;
    } else if (same(trigger, "InputEvent")) {
      std::string control;
      if (Operand(control)) {
        // The control's name is kept as a word and its number stored; the binding to a control
        // happens later, in Prepare.
        c.index = m_Script.AddWord(control.c_str());
        kind = TRIGGER_INPUT;
      }
    } else if (same(trigger, "AirMission")) {
      kind = GroupTrigger(TRIGGER_AIR_FIRST, static_cast<int>(std::size(kTriggerWords)), c);
    } else if (same(trigger, "GroundMission")) {
      kind = GroupTrigger(TRIGGER_GROUND_FIRST, kGroundTriggerWords, c);
    } else if (IsStructural(trigger)) {
      // The condition is missing; the keyword is read next.
      PushBack(trigger);
      m_Event.conditions.push_back(c);
      return;
    } else if ((c.index = m_Script.FindVariable(trigger.c_str())) >= 0) {
      kind = TRIGGER_VARIABLE;
    } else {
      shellPrintf("...unknown trigger or undeclared variable (%s).", trigger.c_str());
    }
    // The comparison is read even after an unknown trigger. In "IF Foo GT 3 THEN" this uses up GT
    // and 3, so Statement goes on at THEN.
    if (!Comparison(c)) kind = TRIGGER_INVALID;
    c.kind = kind;
    m_Event.conditions.push_back(c);
  }

  // A variable or a number operand into the action; false when missing.
  bool Value(ScriptAction& a, bool real) {
    std::string operand;
    if (!Operand(operand)) return false;
    int variable = m_Script.FindVariable(operand.c_str());
    if (variable >= 0) {
      // valueVariable is set and the literal fields stay 0; -1 there means the literal counts. An
      // integer literal fills both intValue and floatValue, a real one just floatValue.
      a.valueVariable = variable;
    } else if (real) {
      a.floatValue = ReadReal(operand);
    } else {
      a.intValue = ReadInt(operand);
      a.floatValue = static_cast<float>(a.intValue);
    }
    return true;
  }
  bool DeclaredVariable(ScriptAction& a) {
    std::string name;
    if (!Operand(name)) return false;
    a.index = m_Script.FindVariable(name.c_str());
    if (a.index < 0) shellPrintf("...undeclared variable (%s).", name.c_str());
    return a.index >= 0;
  }
  // A sound name must stay in the missions folder.
  bool SoundName(ScriptAction& a, const std::string& name) {
    if (!msnIsPlainFileName(name.c_str())) {
      shellPrintf("...script sound %s is not a plain name in the missions folder; ignored.", name.c_str());
      return false;
    }
    a.index = m_Script.AddWord(name.c_str());
    return true;
  }

  // As with triggers, the kind is first plus the place in kGroupActionWords, so both orders must
  // stay in step: "SetWaypoint" is 10 + 2 = 12 for air and 18 + 2 = 20 for ground.
  int GroupAction(int first, bool air, ScriptAction& a) {
    std::string word;
    if (!GroupNumber(a.index) || !Operand(word)) return ACTION_INVALID;
    if (air && same(word, "SetFocus")) return ACTION_SET_FOCUS;
    for (int i = 0; i < static_cast<int>(std::size(kGroupActionWords)); ++i) {
      if (!same(word, kGroupActionWords[i])) continue;
      // Activate and Deactivate, places 0 and 1, take no operand; the words after them need one.
      if (i >= 2 && !Value(a, false)) return ACTION_INVALID;
      return first + i;
    }
    shellPrintf("...unknown group action (%s).", word.c_str());
    return ACTION_INVALID;
  }

  int ActionKind(const std::string& word, ScriptAction& a) {
    static const char* const kVariableWords[] = {"Set", "Add", "Sub", "Inc", "Dec", "PutTime"};
    for (int i = 0; i < 6; ++i) {
      if (!same(word, kVariableWords[i])) continue;
      // The value is left unread when the variable is undeclared, so "Set Foo 5" reports Foo here
      // and then 5 as an unknown event command.
      if (!DeclaredVariable(a)) return ACTION_INVALID;
      // Set, Add and Sub need a value; Inc, Dec and PutTime take just the variable.
      if (i < 3 && !Value(a, true)) return ACTION_INVALID;
      return ACTION_SET + i;
    }
    if (same(word, "SetMissionStatus")) return Value(a, false) ? ACTION_SET_MISSION_STATUS : ACTION_INVALID;
    if (same(word, "SkipToTime")) return Value(a, true) ? ACTION_SKIP_TO_TIME : ACTION_INVALID;
    if (same(word, "SetPlayerRating")) return Value(a, false) ? ACTION_SET_PLAYER_RATING : ACTION_INVALID;
    if (same(word, "AddPlayerScore")) return Value(a, false) ? ACTION_ADD_PLAYER_SCORE : ACTION_INVALID;
    // The base is 10, not ACTION_AIR_FIRST, because 9 is SetFocus, which GroupAction handles apart
    // from its table.
    if (same(word, "AirMission")) return GroupAction(10, true, a);
    if (same(word, "GroundMission")) return GroupAction(ACTION_GROUND_FIRST, false, a);
    std::string operand;
    if (same(word, "PlaySpeech")) {
      if (!Operand(operand)) return ACTION_INVALID;
      int n = ReadInt(operand);
      // A nonzero number is a 1-based message, so "PlaySpeech 3" stores 2. A word that reads 0 is
      // taken as a sound name.
      if (n != 0) {
        a.intValue = n - 1;
        return ACTION_PLAY_SPEECH;
      }
      a.namedSound = 1;
      return SoundName(a, operand) ? ACTION_PLAY_SPEECH : ACTION_INVALID;
    }
    if (same(word, "PlayAudio")) return Operand(operand) && SoundName(a, operand) ? ACTION_PLAY_AUDIO : ACTION_INVALID;
    const struct {
      const char* word;
      int kind;
    } wordActions[] = {{"DisplayMessage", ACTION_DISPLAY_MESSAGE}, {"InputEvent", ACTION_INPUT_EVENT},
                       {"SetView", ACTION_SET_VIEW}};
    for (const auto& w : wordActions) {
      if (!same(word, w.word)) continue;
      if (!Operand(operand)) return ACTION_INVALID;
      a.index = m_Script.AddWord(operand.c_str());
      return w.kind;
    }
    shellPrintf("...unknown action (%s).", word.c_str());
    return ACTION_INVALID;
  }

  // Appends an action even when its word is missing or bad; it then stays ACTION_INVALID and the
  // rest of the chain is still read.
  void Action() {
    ScriptAction a;
    std::string word;
    if (Operand(word)) a.kind = ActionKind(word, a);
    m_Event.actions.push_back(a);
  }

  MissionScriptClass& m_Script;
  const char* m_Text;
  const char* m_End;
  const char* m_At;
  std::string m_Back;
  bool m_Pushed = false;
  State m_State = State::None;
  MissionEventClass m_Event;
};

void MissionScriptClass::Parse(const char* text, size_t length) {
  // Set before the null test, so a script without text counts as loaded too.
  m_Loaded = 1;
  if (!text) return;
  // The parser adds to the events, variables and words already held; nothing is cleared here.
  ScriptParser(*this, text, length).Run();
}
