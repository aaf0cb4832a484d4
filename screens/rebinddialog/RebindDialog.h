// The control remap popup: a table of the control map's controls under their headings
// (Controls.str, 141 rows) with each control's first binding. Choosing a row waits for the next
// input and binds it to that control; the other control that held it loses its bindings. OK
// (item 1) saves the map under the name typed in edit 4, Cancel (item 2) saves nothing.
#pragma once

#include <vector>

#include "ScreenHandlerBase.h"

class CLKInterface;
class CTLInterface;
class INPInterface;
class IniFileClass;
class TXTInterface;
class TextListItemClass;

// Row r of the table shows control rebindControlOfRow(r); -1 for the headings and rows past
// the table.
int rebindControlOfRow(int row);
constexpr int kRebindRows = 141;

class RebindDialogClass : public ScreenHandlerBaseClass {
 public:
  // What the popup works with; the module fetches them, a test may hand in its own.
  struct Services {
    TXTInterface* txt = nullptr;
    CTLInterface* ctl = nullptr;
    INPInterface* inp = nullptr;
    CLKInterface* clk = nullptr;
    IniFileClass* options = nullptr;
  };
  void SetServices(const Services& s) { m_S = s; }

  void HandleCommand(int value) override;
  int InputEvent(const DeviceEventClass* event) override;
  int InitMenuCode() override;
  int ExitMenuCode() override;

  // Command 3: waits for an input and binds it to the selected row's control.
  void Remap();
  // The map's name as shown (no folder, no extension).
  const char* MapName() const { return m_MapName; }

 private:
  void BuildTable();
  void ShowBindings();
  void ShowBinding(int row, int control);
  // False when the map could not be written.
  bool Save();

  Services m_S;
  TextListItemClass* m_Table = nullptr;
  char m_MapName[260] = {};
  std::vector<int> m_RowOfControl;  // by control id; -1: no row
  int m_Changed = 0;      // a binding changed since the map was read
  int m_CanSave = 0;      // the pristine map was there to build the table from
  int m_ExitFlight = -1, m_QuitGame = -1;
};
