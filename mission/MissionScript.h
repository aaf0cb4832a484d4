// MissionScriptClass: a mission's event script (MSR). The script declares variables and a list
// of events; each event is a chain of conditions and a chain of actions, fired once, the first
// frame its conditions hold. Parse turns the text into events; Prepare binds flight and
// ground-group numbers, variables and controls to the running mission; Update steps every event
// and plays the queued speech.
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "interfaces/types.h"

enum ScriptComparison : int32_t { SCRIPT_EQ = 0, SCRIPT_LT, SCRIPT_GT, SCRIPT_LE, SCRIPT_GE };

// Trigger kinds; the ground-group kinds are the flight kind + 13 (Waypoint .. PositionY).
enum ScriptTrigger : int32_t {
  TRIGGER_INVALID = 0,
  TRIGGER_VARIABLE = 1,
  TRIGGER_MISSION_TIME = 2,
  TRIGGER_RANDOM = 3,
  TRIGGER_INPUT = 4,
  TRIGGER_AIR_FIRST = 5,   // Waypoint; AirMission kinds run to 17
  TRIGGER_AIR_LAST = 17,
  TRIGGER_GROUND_FIRST = 18,
  TRIGGER_GROUND_LAST = 27,
};

// Action kinds; the ground-group kinds are the flight kind + 8 (Activate .. SetInvulnerable).
enum ScriptActionKind : int32_t {
  ACTION_INVALID = 0,
  ACTION_SET = 1, ACTION_ADD, ACTION_SUB, ACTION_INC, ACTION_DEC, ACTION_PUT_TIME,
  ACTION_SET_MISSION_STATUS = 7,
  ACTION_SKIP_TO_TIME = 8,
  ACTION_SET_FOCUS = 9,
  ACTION_AIR_FIRST = 9, ACTION_AIR_LAST = 17,
  ACTION_GROUND_FIRST = 18, ACTION_GROUND_LAST = 25,
  ACTION_PLAY_SPEECH = 26,
  ACTION_PLAY_AUDIO = 27,
  ACTION_DISPLAY_MESSAGE = 28,
  ACTION_INPUT_EVENT = 29,
  ACTION_SET_VIEW = 30,
  ACTION_SET_PLAYER_RATING = 31,
  ACTION_ADD_PLAYER_SCORE = 32,
};

struct ScriptCondition {
  int32_t kind = TRIGGER_INVALID;
  int32_t index = -1;          // variable, word, flight or ground-group number (0-based)
  int32_t intOperand = 0;
  float x = 0, y = 0;
  int32_t bound = -1;          // after Prepare: variable, input record or status entry; -1 none
  int32_t comparison = SCRIPT_EQ;
  float value = 0;
  int32_t valueVariable = -1;  // -1: the value above
  int32_t link = 1;            // to the next condition: 1 AND, 0 OR
};

struct ScriptAction {
  int32_t kind = ACTION_INVALID;
  int32_t index = -1;
  int32_t intValue = 0;
  float floatValue = 0;
  int32_t bound = -1;          // after Prepare: variable, status entry or word; -1 none
  int32_t valueVariable = -1;
  int32_t namedSound = 0;      // PlaySpeech: the word is a sound name, not a radio message
  DeviceEventClass input{};    // InputEvent: the control's first binding
  int32_t hasInput = 0;
};

struct MissionEventClass {
  int32_t done = 0;
  std::vector<ScriptCondition> conditions;
  std::vector<ScriptAction> actions;
};

struct ScriptVariable {
  std::string name;
  float value = 0;
};

struct ScriptInputRecord {
  int32_t controlId = -1;
  float value = 0;
};

class MissionScriptClass {
 public:
  MissionScriptClass();
  ~MissionScriptClass();
  MissionScriptClass(const MissionScriptClass&) = delete;
  MissionScriptClass& operator=(const MissionScriptClass&) = delete;

  // Reads name.MSR through the file manager (the current folder is the missions folder); a
  // missing file, or a name that leaves the folder, gives an empty script. Loaded either way.
  void Load(const char* name);
  void Clear();
  // Parses length bytes of text (no terminator needed) and marks the script loaded.
  void Parse(const char* text, size_t length);
  void Prepare();
  void Update();

  int AddVariable(const char* name, float value);
  int FindVariable(const char* name) const;
  int AddWord(const char* text);
  ScriptVariable* GetVariable(int n);
  const char* GetWord(int n) const;
  ScriptInputRecord* GetInputRecord(int controlId);

  const char* GetFile() const { return m_File.c_str(); }
  int IsLoaded() const { return m_Loaded; }
  int IsRunning() const { return m_Running; }
  int GetEventCount() const { return static_cast<int>(m_Events.size()); }
  const MissionEventClass* GetEvent(int n) const;
  int GetVariableCount() const { return static_cast<int>(m_Variables.size()); }

  // What the script's SetPlayerRating and AddPlayerScore left for the mission's result.
  int HasPlayerRating() const { return m_RatingSet; }
  int GetPlayerRating() const { return m_Rating; }
  int GetPlayerScore() const { return m_Score; }

 private:
  friend class ScriptParser;
  friend class ScriptRunner;
  static void InputCallback(int controlId, int state, int userValue);
  void StepSpeech();
  void ClearSpeech();

  struct SpeechEntry {
    int32_t channel = -1;
    int32_t sound = -1;
  };

  int32_t m_Running = 0;
  int32_t m_Loaded = 0;
  std::vector<MissionEventClass> m_Events;
  std::vector<ScriptVariable> m_Variables;
  std::vector<std::string> m_Words;
  std::deque<SpeechEntry> m_Speech;
  std::vector<ScriptInputRecord> m_Inputs;
  std::string m_File;
  int32_t m_RatingSet = 0, m_Rating = 0, m_Score = 0;
};

// The one script of the module, set by its constructor.
extern MissionScriptClass* g_MissionScript;
