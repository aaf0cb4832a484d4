// The real Inputbinds and Wordbank modules loaded through the DLL manager with
// the core services in-process, beside either a recording fake of INP or the
// real Stickreader module.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "CoreAccess.h"
#include "DebugCapture.h"
#include "core/CoreServices.h"
#include "interfaces/ctl.h"
#include "interfaces/inp.h"

// Compares all four fields, so two events that differ only in flags are different events.
inline bool operator==(const DeviceEventClass& a, const DeviceEventClass& b) {
  return a.type == b.type && a.device == b.device && a.code == b.code && a.flags == b.flags;
}
// Orders by the same four fields as the equality above, so the two agree on what counts as the
// same event. The held set depends on this order for its lookups.
inline bool operator<(const DeviceEventClass& a, const DeviceEventClass& b) {
  return std::tie(a.type, a.device, a.code, a.flags) < std::tie(b.type, b.device, b.code, b.flags);
}

inline DeviceEventClass KeyEvent(int code, int flags) { return DeviceEventClass{1, 0, code, flags}; }

// INP as a test drives it: events pushed through the callback it was given,
// inputs held, axes set, and every call recorded by name.
class FakeInput final : public INPInterface {
 public:
  void inpActivate(int mode) override { calls.push_back("inpActivate " + std::to_string(mode)); }
  void inpSetEventCallback(InputEventCallback callback) override {
    calls.push_back(callback ? "inpSetEventCallback set" : "inpSetEventCallback null");
    first = callback;
  }
  // Only the call is recorded. The pointer is not kept, so Send never reaches a second callback.
  void inpSetSecondEventCallback(InputEventCallback callback) override {
    calls.push_back(callback ? "inpSetSecondEventCallback set" : "inpSetSecondEventCallback null");
  }
  void inpSetMouseRange(const KeshRect* r) override {
    calls.push_back("inpSetMouseRange " + std::to_string(r->left) + " " + std::to_string(r->top) + " " +
                    std::to_string(r->right) + " " + std::to_string(r->bottom));
  }
  void inpFlush() override { calls.push_back("inpFlush"); }
  // Delivers what was queued, in the order it was queued, through the first callback.
  void inpUpdate() override {
    ++updates;
    std::vector<DeviceEventClass> now;
    // The queue is emptied before anything is sent. An event that a callback queues meanwhile
    // waits for the next update and cannot disturb the loop.
    now.swap(queued);
    for (const DeviceEventClass& e : now) Send(e);
  }
  void inpEndUpdate() override { ++endUpdates; }
  // The lookup compares flags too: a key put into held with flags 0 is not down when asked for
  // with flags 1.
  int inpIsInputDown(const DeviceEventClass* e) override { return held.count(*e) ? 1 : 0; }
  // Only events of type 4 depend on joystickPresent; all other types are valid.
  int inpIsInputValid(const DeviceEventClass* e) override { return e->type == 4 ? joystickPresent : 1; }
  // An axis the test never set reads 0, because the map's operator[] creates the missing entry
  // with that value. The joystick axes below work the same way.
  int inpGetMouseAxis(int code) override { return mouse[code]; }
  int inpGetJoystickAxis(int device, int axis) override { return axes[{device, axis}]; }
  int inpIsTrackIRAvailable() override { return trackIR; }
  int inpParseInputName(const char*, DeviceEventClass*) override { return 0; }
  int inpGetInputName(const DeviceEventClass*, char*, int) override { return 0; }
  int inpGetDeviceName(const DeviceEventClass*, char*, int) override { return 0; }
  int inpCopyInputName(const DeviceEventClass*, char*, int) override { return 0; }
  void inpGetMousePosition(int* x, int* y) override { *x = *y = 0; }
  void inpSetMousePosition(int, int) override {}
  int inpIsMouseButtonDown(int) override { return 0; }
  char* inpGetStartFailure(char* buffer, int size) override {
    if (buffer && size > 0) buffer[0] = 0;
    return buffer;
  }

  // Also usable directly by a test, without waiting for an update. With no callback set the event
  // is dropped.
  void Send(const DeviceEventClass& e) {
    if (first) first(&e);
  }

  InputEventCallback first = nullptr;
  std::vector<std::string> calls;
  std::vector<DeviceEventClass> queued;  // delivered at the next inpUpdate
  std::set<DeviceEventClass> held;
  std::map<std::pair<int, int>, int> axes;
  std::map<int, int> mouse;
  int joystickPresent = 1;
  int trackIR = 0;
  int updates = 0, endUpdates = 0;
};

// What the control callbacks saw, as "id:state:user" texts.
inline std::vector<std::string>& Fired() {
  static std::vector<std::string> fired;
  return fired;
}
inline void RecordControl(int id, int state, int user) {
  Fired().push_back(std::to_string(id) + ":" + std::to_string(state) + ":" + std::to_string(user));
}
inline void RecordGlobal(int id, int state, int user) {
  Fired().push_back("global " + std::to_string(id) + ":" + std::to_string(state) + ":" + std::to_string(user));
}
inline void RecordKey(int code, int a, int b) {
  Fired().push_back("key " + std::to_string(code) + ":" + std::to_string(a) + ":" + std::to_string(b));
}

// A test calls Start itself to choose its input source; TearDown then takes down what was loaded.
class InputbindsTest : public ::testing::Test {
 protected:
  enum Input { FAKE_INPUT, STICKREADER, NO_INPUT };

  // The source of INP and the optional Wordbank go in before Inputbinds, and TearDown removes them
  // after it. A failed ASSERT here returns from Start only, so the calling test goes on unless it
  // checks HasFatalFailure.
  void Start(Input input, bool withText = true) {
    ASSERT_EQ(1, coreInit(core));
    capture.Attach(core.debug);
    core.dll.dllSetDirectory(KESH_SYSTEM_DIR);
    Fired().clear();
    if (input == FAKE_INPUT) core.interfaces.ifmRegisterInterface("INP", static_cast<INPInterface*>(&fake), nullptr);
    if (input == STICKREADER) {
      ASSERT_EQ(1, core.dll.dllLoadLibrary("Stickreader.dll"));
    }
    if (withText) {
      ASSERT_EQ(1, core.dll.dllLoadLibrary("Wordbank.dll"));
    }
    ASSERT_EQ(1, core.dll.dllLoadLibrary("Inputbinds.dll"));
    // TearDown reads these two to know which modules to unload.
    m_Input = input;
    m_Text = withText;
    ctl = Get<CTLInterface>("CTL");
    ASSERT_TRUE(ctl);
    if (input == STICKREADER) inp = Get<INPInterface>("INP");
  }
  void TearDown() override {
    // A test whose core is not started has nothing to take down.
    if (!core.started) return;
    // The interfaces are given back before the modules that implement them are unloaded.
    Release("CTL", &ctl);
    if (inp) Release("INP", &inp);
    EXPECT_EQ(1, core.dll.dllFreeLibrary("Inputbinds.dll"));
    if (m_Text) core.dll.dllFreeLibrary("Wordbank.dll");
    if (m_Input == STICKREADER) core.dll.dllFreeLibrary("Stickreader.dll");
    if (m_Input == FAKE_INPUT) {
      // Checked after Inputbinds is gone: it has to have set the callback back to null by then.
      EXPECT_EQ(nullptr, fake.first) << "unloading left INP a dispatcher into unmapped code";
      core.interfaces.ifmUnregisterInterface("INP");
    }
    coreShutdown(core);
  }
  template <class T>
  T* Get(const char* tag) {
    return coreGet<T>(core, tag);
  }
  template <class T>
  void Release(const char* tag, T** p) {
    coreRelease(core, tag, p);
  }
  std::string EntryText() {
    char buffer[300];
    ctl->ctlGetEntryText(buffer, sizeof buffer);
    return buffer;
  }
  // Joins the records with single spaces, as in "3:1:0 global 4:1:0", so a test can compare a
  // whole sequence at once.
  static std::string Joined() {
    std::string text;
    for (const std::string& f : Fired()) text += (text.empty() ? "" : " ") + f;
    return text;
  }
  // Binary mode keeps line ends exactly as given. The path comes back even if the file could not
  // be opened, so the call can stand as an argument.
  static std::string WriteFile(const std::string& path, const std::string& text) {
    FILE* f = fopen(path.c_str(), "wb");
    if (f) {
      fputs(text.c_str(), f);
      fclose(f);
    }
    return path;
  }
  // A file that cannot be opened reads as empty text, the same as an empty file.
  static std::string ReadFile(const std::string& path) {
    std::string text;
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return text;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
    fclose(f);
    return text;
  }

  CoreServices core;
  DebugCapture capture;
  FakeInput fake;
  CTLInterface* ctl = nullptr;
  INPInterface* inp = nullptr;
  Input m_Input = NO_INPUT;
  bool m_Text = true;
};
