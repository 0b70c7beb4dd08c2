#pragma once
// Windows with many controls are described by one table: a row per control
// with its name (the Qt objectName), kind, caption or items, place and the
// settings field it shows. The same rows build the form, load it from the
// settings, store it back and drive the tests.

#include <span>

namespace yz {

enum class ControlKind {
  Check,
  Radio,
  Edit,       // one line; caption is the initial text
  Combo,      // caption holds the items, separated by '|'
  Label,
  Button,
  CheckList,  // a list with a check box on every item; caption holds the items
  Table,      // rows with a check box; caption holds the column titles
  Notes,      // read-only multi-line text
};

// How a control shows its field and how it stores it back.
enum class Binding {
  None,
  Tick,        // check box: ticked when non-zero; stores 1 or 0
  Int,         // edit: decimal; stores the leading integer of the text (0 when none)
  Text,        // edit: the text as it stands
  Index,       // combo: the item at position value; stores the position (-1 = none)
  IndexPlus1,  // combo: the item at position value - 1; stores position + 1
  Value,       // combo: the first item carrying value; stores the item's value (-1 = none)
  RadioIs,     // radio: ticked when the value equals element; stores element when ticked
  RadioElse,   // radio: ticked when no RadioIs of its slot is; stores element then
  TickList,    // check list: item i - 1 shows element i of a list of flags
  MissionId,   // the main-line mission box: filled by its town, stores the value
  MaterialRows,  // the material table: [item id, ticked, count] entries
  PlanTicks,     // the formation list: element 0 of plans "1" … of a plan object
};

struct FormGroup {
  int page;             // tab page, or a place outside the tabs
  const char* name;     // objectName, "" when none
  const char* caption;  // group box title
  bool framed;          // a group box, or a bare row of controls
};

struct ControlRow {
  const char* name;     // objectName; "" for plain text
  ControlKind kind;
  const char* caption;  // caption, initial text, or items
  int group;            // index into the window's groups
  int column;           // 0, or 1 for the part behind the group's divider
  int line;             // controls of one line stand side by side
  Binding binding = Binding::None;
  int slot = -1;        // AutoPlaySettings slot
  int element = 0;      // list element (from 1), or the value a radio stands for
};

struct FormTable {
  std::span<const FormGroup> groups;
  std::span<const ControlRow> rows;
};

}  // namespace yz
