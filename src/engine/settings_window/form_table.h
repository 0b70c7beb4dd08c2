#pragma once
// Windows with many controls are described by one table: a row per control
// with its name (the Qt objectName), kind, caption or items, place and the
// settings field it shows. The same rows build the form, load it from the
// settings, store it back and drive the tests.

#include <span>

#include "session/records/autoplay_settings.h"

namespace yz {

enum class ControlKind {
  Check,
  Radio,
  Edit,   // one line; caption is the initial text
  Combo,  // caption holds the items, separated by '|'
  Label,
  Button,
  CheckList,  // a list with a check box on every item; caption holds the items
  Table,      // rows with a check box; caption holds the column titles
  Notes,      // read-only multi-line text
  Note,       // a label whose text wraps to the width it is given
};

// How a control shows its field and how it stores it back.
enum class Binding {
  None,
  Tick,          // check box: ticked when non-zero; stores 1 or 0
  Int,           // edit: decimal; stores the leading integer of the text (0 when none)
  Text,          // edit: the text as it stands
  Time,          // edit: a start time "hh:mm", shown and stored as text
  Index,         // combo: the item at position value; stores the position (-1 = none)
  IndexPlus1,    // combo: the item at position value - 1; stores position + 1
  Value,         // combo: the first item carrying value; stores the item's value (-1 = none)
  RadioIs,       // radio: ticked when the value equals element; stores element when ticked
  RadioElse,     // radio: ticked when no RadioIs of its slot is; stores element then
  TickList,      // check list: item i - 1 shows element i of a list of flags
  MissionId,     // the main-line mission box: filled by its town, stores the value
  MaterialRows,  // the material table: [item id, ticked, count] entries
  PlanTicks,     // the formation list: element 0 of plans "1" … of a plan object
};

struct FormGroup {
  int page;             // tab page, or a place outside the tabs
  const char* name;     // objectName, "" when none
  const char* caption;  // group box title
  bool framed;          // a group box, or a bare row of controls
};

// Where a control stands: its group (an index into the window's groups), the
// column (0, or 1 for the part behind the group's divider) and the line;
// controls of one line stand side by side.
struct Place {
  int group;
  int column;
  int line;
};

// The settings field a control shows and how: its slot and, for lists, the
// element (from 1); for a radio, the value it stands for.
struct Shows {
  Binding binding = Binding::None;
  Slot slot = Slot::IniPath;  // read only when binding is not None
  int element = 0;
};

struct ControlRow {
  const char* name;  // objectName; "" for plain text
  ControlKind kind;
  const char* caption;  // caption, initial text, or items
  Place place;
  Shows shows;
};

// Rows are written with the makers below, so a table reads as what each
// control is rather than as a count of commas.
namespace form {

constexpr Shows Tick(Slot slot, int element = 0) { return {Binding::Tick, slot, element}; }
constexpr Shows Int(Slot slot) { return {Binding::Int, slot, 0}; }
constexpr Shows Text(Slot slot) { return {Binding::Text, slot, 0}; }
constexpr Shows Time(Slot slot) { return {Binding::Time, slot, 0}; }
constexpr Shows Index(Slot slot) { return {Binding::Index, slot, 0}; }
constexpr Shows IndexPlus1(Slot slot, int element = 0) { return {Binding::IndexPlus1, slot, element}; }
constexpr Shows Value(Slot slot) { return {Binding::Value, slot, 0}; }
constexpr Shows RadioIs(Slot slot, int value) { return {Binding::RadioIs, slot, value}; }
constexpr Shows RadioElse(Slot slot, int value) { return {Binding::RadioElse, slot, value}; }
constexpr Shows TickList(Slot slot) { return {Binding::TickList, slot, 0}; }
constexpr Shows MissionId(Slot slot) { return {Binding::MissionId, slot, 0}; }
constexpr Shows MaterialRows(Slot slot) { return {Binding::MaterialRows, slot, 0}; }
constexpr Shows PlanTicks(Slot slot) { return {Binding::PlanTicks, slot, 0}; }

constexpr ControlRow Check(const char* name, const char* caption, Place place, Shows shows = {}) {
  return {name, ControlKind::Check, caption, place, shows};
}
constexpr ControlRow Radio(const char* name, const char* caption, Place place, Shows shows) {
  return {name, ControlKind::Radio, caption, place, shows};
}
constexpr ControlRow Edit(const char* name, Place place, Shows shows) {
  return {name, ControlKind::Edit, "", place, shows};
}
constexpr ControlRow Edit(const char* name, Place place, const char* initialText = "") {
  return {name, ControlKind::Edit, initialText, place, {}};
}
// items separated by '|'
constexpr ControlRow Combo(const char* name, const char* items, Place place, Shows shows = {}) {
  return {name, ControlKind::Combo, items, place, shows};
}
constexpr ControlRow Label(const char* caption, Place place) { return {"", ControlKind::Label, caption, place, {}}; }
constexpr ControlRow Note(const char* caption, Place place) { return {"", ControlKind::Note, caption, place, {}}; }
constexpr ControlRow Button(const char* name, const char* caption, Place place) {
  return {name, ControlKind::Button, caption, place, {}};
}
constexpr ControlRow CheckList(const char* name, const char* items, Place place, Shows shows = {}) {
  return {name, ControlKind::CheckList, items, place, shows};
}
// columns: the column titles separated by '|'
constexpr ControlRow Table(const char* name, const char* columns, Place place, Shows shows) {
  return {name, ControlKind::Table, columns, place, shows};
}
constexpr ControlRow Notes(const char* name, Place place) { return {name, ControlKind::Notes, "", place, {}}; }

}  // namespace form

struct FormTable {
  std::span<const FormGroup> groups;
  std::span<const ControlRow> rows;
};

}  // namespace yz
