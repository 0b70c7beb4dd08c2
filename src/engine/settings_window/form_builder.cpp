/*
 * Creates the settings window's widgets from a FormTable: one container per group, and inside it
 * one control per row, placed by column and line number. A combo's or list's caption holds its
 * items separated by '|'. The radio buttons of a slot join one button group that spans all groups.
 * The combo helpers at the end read and select items by the integer stored as each item's data.
 */
#include "engine/settings_window/form_builder.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <map>

namespace yz {
namespace {

// Splitting keeps empty parts, so an empty caption gives one empty item.
QStringList Items(const char* caption) { return QString::fromUtf8(caption).split(QLatin1Char('|')); }

QWidget* MakeControl(const ControlRow& row, QWidget* parent) {
  const QString caption = QString::fromUtf8(row.caption);
  QWidget* widget = nullptr;
  switch (row.kind) {
    case ControlKind::Check:
      widget = new QCheckBox(caption, parent);
      break;
    case ControlKind::Radio:
      widget = new QRadioButton(caption, parent);
      break;
    case ControlKind::Edit:
      widget = new QLineEdit(caption, parent);
      break;
    case ControlKind::Combo: {
      auto* box = new QComboBox(parent);
      // The check is needed because an empty caption would otherwise add one blank item. Items
      // taken from the caption all carry data 0, so only their position tells them apart.
      if (*row.caption != '\0') {
        for (const QString& item : Items(row.caption)) box->addItem(item, 0);
      }
      widget = box;
      break;
    }
    case ControlKind::Label: {
      auto* label = new QLabel(caption, parent);
      // Plain text, so a caption is never read as markup.
      label->setTextFormat(Qt::PlainText);
      widget = label;
      break;
    }
    case ControlKind::Button:
      widget = new QPushButton(caption, parent);
      break;
    case ControlKind::CheckList: {
      auto* list = new QListWidget(parent);
      for (const QString& text : Items(row.caption)) {
        auto* item = new QListWidgetItem(text, list);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
      }
      widget = list;
      break;
    }
    case ControlKind::Table: {
      auto* table = new QTreeWidget(parent);
      table->setHeaderLabels(Items(row.caption));
      table->setRootIsDecorated(false);
      table->setSelectionMode(QAbstractItemView::SingleSelection);
      widget = table;
      break;
    }
    case ControlKind::Notes: {
      auto* notes = new QPlainTextEdit(parent);
      notes->setReadOnly(true);
      widget = notes;
      break;
    }
  }
  if (*row.name != '\0') widget->setObjectName(QString::fromUtf8(row.name));
  return widget;
}

// Lists, tables and notes take the spare width of their line; other controls keep their natural
// size.
bool Expands(ControlKind kind) {
  return kind == ControlKind::CheckList || kind == ControlKind::Table || kind == ControlKind::Notes;
}

}  // namespace

std::vector<QWidget*> BuildFormGroups(const FormTable& table, QWidget* parent) {
  std::vector<QWidget*> groups;
  // Declared outside the group loop, so the radio buttons of one slot form one exclusive set even
  // across groups. Rows with a negative slot get no set.
  std::map<int, QButtonGroup*> radioGroups;  // by slot
  for (std::size_t g = 0; g < table.groups.size(); ++g) {
    const FormGroup& layout = table.groups[g];
    QWidget* group = nullptr;
    if (layout.framed) {
      group = new QGroupBox(QString::fromUtf8(layout.caption), parent);
    } else {
      group = new QWidget(parent);
    }
    if (*layout.name != '\0') group->setObjectName(QString::fromUtf8(layout.name));

    // column -> line -> the line's layout
    std::map<int, std::map<int, QHBoxLayout*>> lines;
    for (const ControlRow& row : table.rows) {
      if (row.group != static_cast<int>(g)) continue;
      // The maps order columns and lines by their numbers, not by where the rows stand in the
      // table. Within one line, controls follow table order.
      QHBoxLayout*& line = lines[row.column][row.line];
      if (!line) line = new QHBoxLayout;
      QWidget* control = MakeControl(row, group);
      line->addWidget(control, Expands(row.kind) ? 1 : 0);
      if (row.kind == ControlKind::Radio && row.slot >= 0) {
        QButtonGroup*& buttons = radioGroups[row.slot];
        if (!buttons) buttons = new QButtonGroup(parent);
        buttons->addButton(static_cast<QRadioButton*>(control));
      }
    }
    auto* columns = new QHBoxLayout(group);
    for (auto& [column, columnLines] : lines) {
      // A divider goes before every column except the lowest-numbered one.
      if (column > lines.begin()->first) {
        auto* divider = new QFrame(group);
        divider->setFrameShape(QFrame::VLine);
        divider->setFrameShadow(QFrame::Sunken);
        columns->addWidget(divider);
      }
      auto* stack = new QVBoxLayout;
      for (auto& [number, line] : columnLines) {
        // The trailing stretch keeps a line's controls packed to the left.
        line->addStretch(0);
        stack->addLayout(line);
      }
      stack->addStretch(0);
      // Every column gets stretch 1, so the columns share the width equally.
      columns->addLayout(stack, 1);
    }
    groups.push_back(group);
  }
  return groups;
}

void AddComboItem(QComboBox* box, const std::string& text, int32_t value) {
  box->addItem(QString::fromStdString(text), value);
}

int32_t SelectedComboValue(const QComboBox* box) {
  const int index = box->currentIndex();
  // An item added without data reads as 0.
  return index < 0 ? -1 : box->itemData(index).toInt();
}

// Selects the first item holding the value; if none does, the selection is left as it was.
void SelectComboItemByValue(int32_t value, QComboBox* box) {
  for (int i = 0; i < box->count(); ++i) {
    if (box->itemData(i).toInt() == value) {
      box->setCurrentIndex(i);
      return;
    }
  }
}

}  // namespace yz
