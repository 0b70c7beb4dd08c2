#include "engine/settings_window/form_view.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <map>

#include "engine/account_settings.h"
#include "engine/settings_window/field_access.h"
#include "engine/settings_window/formation_panel.h"
#include "engine/settings_window/material_panel.h"

namespace yz {
namespace {

// Keeps the wheel away from a box the user has not clicked into: turning it
// over such a box scrolls the page the box stands on, as it would over a
// label, instead of changing the choice under the pointer. A box that has
// the focus only because its window came up with it (the first box of the
// boss-key window) counts as not clicked into.
class WheelNeedsFocus final : public QObject {
 public:
  explicit WheelNeedsFocus(QWidget* box) : QObject(box) {
    // The default policy lets the wheel itself give a box the focus, which
    // would let the first notch through.
    box->setFocusPolicy(Qt::StrongFocus);
    box->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::MouseButtonPress:
        // A click into a box that had the focus already brings no focus
        // event, nor does one in a window that is not the active one.
        chosen_ = true;
        return false;
      case QEvent::FocusIn:
        if (ChosenBy(static_cast<QFocusEvent*>(event)->reason())) chosen_ = true;
        return false;
      case QEvent::FocusOut:
        // Its own list opening, or the window going to the back and coming
        // again, leaves the user's choice of the box as it was. The first
        // time a list opens, the box also hands the focus to the list as
        // an "other" focus change.
        if (!KeptThrough(static_cast<QFocusEvent*>(event)->reason()) && !IntoItsOwnList(static_cast<QWidget*>(watched)))
          chosen_ = false;
        return false;
      case QEvent::Wheel:
        break;
      default:
        return false;
    }
    auto* box = static_cast<QWidget*>(watched);
    // The window system sends the wheel to the window under the pointer,
    // active or not: a box takes it only while its window is the one the
    // user works in. A click into a window that is not the active one
    // activates it, but only after the click has come.
    const QWidget* window = box->window();
    if (chosen_ && window->isActiveWindow() && window->focusWidget() == box) return false;
    // Qt hands an ignored wheel event on to the parents only when it came
    // from the window system; passing it to the page directly scrolls it
    // the same way for every event.
    if (QAbstractScrollArea* page = PageOf(box)) {
      const auto* wheel = static_cast<QWheelEvent*>(event);
      QWidget* viewport = page->viewport();
      QWheelEvent passed(viewport->mapFromGlobal(wheel->globalPosition()), wheel->globalPosition(), wheel->pixelDelta(),
                         wheel->angleDelta(), wheel->buttons(), wheel->modifiers(), wheel->phase(), wheel->inverted(),
                         wheel->source(), wheel->pointingDevice());
      QCoreApplication::sendEvent(viewport, &passed);
    }
    return true;
  }

 private:
  static bool ChosenBy(Qt::FocusReason reason) {
    return reason == Qt::MouseFocusReason || reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
           reason == Qt::ShortcutFocusReason;
  }
  static bool KeptThrough(Qt::FocusReason reason) {
    return reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason;
  }
  // Whether the focus is going to a window of the box's own, its list:
  // the widget that takes the focus is already the application's.
  static bool IntoItsOwnList(QWidget* box) {
    const QWidget* to = QApplication::focusWidget();
    return to && to->window() != box->window() && to->window()->parentWidget() == box;
  }
  static QAbstractScrollArea* PageOf(QWidget* box) {
    for (QWidget* w = box->parentWidget(); w && !w->isWindow(); w = w->parentWidget()) {
      if (auto* page = qobject_cast<QAbstractScrollArea*>(w)) return page;
    }
    return nullptr;
  }

  bool chosen_ = false;
};

QStringList Items(const char* caption) { return QString::fromUtf8(caption).split(QLatin1Char('|')); }

// The width of a one-line edit that shows sample whole, frame included.
int EditWidthFor(const QLineEdit* edit, const QString& sample) {
  QStyleOptionFrame option;
  option.initFrom(edit);
  option.lineWidth = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit);
  const QMargins margins = edit->textMargins();
  // QLineEdit keeps two pixels of its own on each side of the text.
  const int text = edit->fontMetrics().horizontalAdvance(sample) + 4 + margins.left() + margins.right();
  return edit->style()
      ->sizeFromContents(QStyle::CT_LineEdit, &option, QSize(text, edit->sizeHint().height()), edit)
      .width();
}

// Number edits show a 32-bit number's ten digits, time edits "hh:mm"; both
// keep that width, so a line of captions and edits has the same length on
// every page.
void SizeEdit(QLineEdit* edit, Binding binding) {
  if (binding == Binding::Int) edit->setFixedWidth(EditWidthFor(edit, QStringLiteral("0000000000")));
  if (binding == Binding::Time) edit->setFixedWidth(EditWidthFor(edit, QStringLiteral("00:00")));
}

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
    case ControlKind::Edit: {
      auto* edit = new QLineEdit(caption, parent);
      SizeEdit(edit, row.shows.binding);
      widget = edit;
      break;
    }
    case ControlKind::Combo: {
      auto* box = new QComboBox(parent);
      if (*row.caption != '\0') {
        for (const QString& item : Items(row.caption)) box->addItem(item, 0);
      }
      // Many boxes are filled from the game after the window was laid out:
      // each fill measures the box anew, and the layout never makes it
      // narrower than its longest item.
      box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
      box->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
      new WheelNeedsFocus(box);
      widget = box;
      break;
    }
    case ControlKind::Label: {
      auto* label = new QLabel(caption, parent);
      label->setTextFormat(Qt::PlainText);
      widget = label;
      break;
    }
    case ControlKind::Note: {
      // A long sentence would make its window as wide as the sentence.
      auto* label = new QLabel(caption, parent);
      label->setTextFormat(Qt::PlainText);
      label->setWordWrap(true);
      label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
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
      // On a page that scrolls the table would shrink to its header and a
      // row or two: it keeps room for a few rows.
      table->setMinimumHeight(table->fontMetrics().height() * 8);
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

// Selects position index, or nothing when the box has no such item.
void SelectPosition(QComboBox* box, int64_t index) {
  box->setCurrentIndex(index >= 0 && index < box->count() ? static_cast<int>(index) : -1);
}

bool IsRadio(Binding binding) { return binding == Binding::RadioIs || binding == Binding::RadioElse; }

// Whether some RadioIs button of the slot stands for value.
bool RadioClaims(const FormTable& table, Slot slot, int32_t value) {
  for (const ControlRow& row : table.rows) {
    if (row.shows.binding == Binding::RadioIs && row.shows.slot == slot && row.shows.element == value) return true;
  }
  return false;
}

bool Expands(ControlKind kind) {
  return kind == ControlKind::CheckList || kind == ControlKind::Table || kind == ControlKind::Notes ||
         kind == ControlKind::Note;
}

}  // namespace

std::vector<QWidget*> BuildFormGroups(const FormTable& table, QWidget* parent) {
  std::vector<QWidget*> groups;
  std::map<Slot, QButtonGroup*> radioGroups;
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
      if (row.place.group != static_cast<int>(g)) continue;
      QHBoxLayout*& line = lines[row.place.column][row.place.line];
      if (!line) line = new QHBoxLayout;
      QWidget* control = MakeControl(row, group);
      line->addWidget(control, Expands(row.kind) ? 1 : 0);
      if (row.kind == ControlKind::Radio && row.shows.binding != Binding::None) {
        QButtonGroup*& buttons = radioGroups[row.shows.slot];
        if (!buttons) buttons = new QButtonGroup(parent);
        buttons->addButton(static_cast<QRadioButton*>(control));
      }
    }
    auto* columns = new QHBoxLayout(group);
    for (auto& [column, columnLines] : lines) {
      if (column > lines.begin()->first) {
        auto* divider = new QFrame(group);
        divider->setFrameShape(QFrame::VLine);
        divider->setFrameShadow(QFrame::Sunken);
        columns->addWidget(divider);
      }
      auto* stack = new QVBoxLayout;
      for (auto& [number, line] : columnLines) {
        line->addStretch(0);
        stack->addLayout(line);
      }
      stack->addStretch(0);
      columns->addLayout(stack, 1);
    }
    groups.push_back(group);
  }
  return groups;
}

FormControls::FormControls(const QWidget* form, const FormTable& table) : table_(&table) {
  controls_.reserve(table.rows.size());
  for (const ControlRow& row : table.rows) {
    controls_.push_back(*row.name == '\0' ? nullptr : RequireControl<QWidget>(form, row.name));
  }
}

template <typename T>
T* FormControls::Of(const ControlRow& row) const {
  auto* control = qobject_cast<T*>(controls_.at(static_cast<std::size_t>(&row - table_->rows.data())));
  if (!control) throw std::logic_error(std::string("control ") + row.name + " is not of its row's kind");
  return control;
}

// The value a slot's radio buttons store: the first ticked RadioIs button
// in table order, else the RadioElse button's.
int32_t FormControls::RadioValue(Slot slot) const {
  int32_t fallback = 0;
  for (const ControlRow& row : table_->rows) {
    if (!IsRadio(row.shows.binding) || row.shows.slot != slot) continue;
    if (row.shows.binding == Binding::RadioElse) {
      fallback = row.shows.element;
    } else if (Of<QRadioButton>(row)->isChecked()) {
      return row.shows.element;
    }
  }
  return fallback;
}

void FormControls::Load(const ControlRow& row, AutoPlaySettings& settings) const {
  switch (row.shows.binding) {
    case Binding::None:
    case Binding::MissionId:
      return;
    case Binding::Tick:
      Of<QCheckBox>(row)->setChecked(SettingNumber(settings, row.shows.slot, row.shows.element) != 0);
      return;
    case Binding::Int:
      Of<QLineEdit>(row)->setText(QString::number(SettingNumber(settings, row.shows.slot, row.shows.element)));
      return;
    case Binding::Text:
    case Binding::Time:
      Of<QLineEdit>(row)->setText(QString::fromStdString(SettingText(settings, row.shows.slot)));
      return;
    case Binding::Index:
      SelectPosition(Of<QComboBox>(row), SettingNumber(settings, row.shows.slot, row.shows.element));
      return;
    case Binding::IndexPlus1:
      SelectPosition(Of<QComboBox>(row), int64_t{SettingNumber(settings, row.shows.slot, row.shows.element)} - 1);
      return;
    case Binding::Value:
      ShowStoredComboValue(SettingNumber(settings, row.shows.slot, row.shows.element), Of<QComboBox>(row));
      return;
    case Binding::RadioIs:
      Of<QRadioButton>(row)->setChecked(SettingNumber(settings, row.shows.slot) == row.shows.element);
      return;
    case Binding::RadioElse:
      if (!RadioClaims(*table_, row.shows.slot, SettingNumber(settings, row.shows.slot))) {
        Of<QRadioButton>(row)->setChecked(true);
      }
      return;
    case Binding::TickList: {
      QListWidget* list = Of<QListWidget>(row);
      for (int i = 1; i <= list->count(); ++i) {
        list->item(i - 1)->setCheckState(SettingNumber(settings, row.shows.slot, i) ? Qt::Checked : Qt::Unchecked);
      }
      return;
    }
    case Binding::MaterialRows:
      ShowMaterialRows(Of<QTreeWidget>(row), SettingJson(settings, row.shows.slot));
      return;
    case Binding::PlanTicks:
      ShowPlanTicks(Of<QListWidget>(row), SettingJson(settings, row.shows.slot));
      return;
  }
}

void FormControls::Store(const ControlRow& row, AutoPlaySettings& settings) const {
  switch (row.shows.binding) {
    case Binding::None:
      return;
    case Binding::Tick:
      SetSettingNumber(settings, row.shows.slot, row.shows.element, Of<QCheckBox>(row)->isChecked() ? 1 : 0);
      return;
    case Binding::Int:
      SetSettingNumber(settings, row.shows.slot, row.shows.element,
                       ParseSettingInt(Of<QLineEdit>(row)->text().toStdString()));
      return;
    case Binding::Text:
    case Binding::Time:
      SetSettingText(settings, row.shows.slot, Of<QLineEdit>(row)->text().toStdString());
      return;
    case Binding::Index:
      SetSettingNumber(settings, row.shows.slot, row.shows.element, Of<QComboBox>(row)->currentIndex());
      return;
    case Binding::IndexPlus1:
      SetSettingNumber(settings, row.shows.slot, row.shows.element, Of<QComboBox>(row)->currentIndex() + 1);
      return;
    case Binding::Value:
    case Binding::MissionId:
      SetSettingNumber(settings, row.shows.slot, row.shows.element, SelectedComboValue(Of<QComboBox>(row)));
      return;
    case Binding::RadioIs:
    case Binding::RadioElse:
      SetSettingNumber(settings, row.shows.slot, 0, RadioValue(row.shows.slot));
      return;
    case Binding::TickList: {
      const QListWidget* list = Of<QListWidget>(row);
      for (int i = 1; i <= list->count(); ++i) {
        SetSettingNumber(settings, row.shows.slot, i, list->item(i - 1)->checkState() == Qt::Checked ? 1 : 0);
      }
      return;
    }
    case Binding::MaterialRows:
      SettingJson(settings, row.shows.slot) = MaterialRowsToJson(Of<QTreeWidget>(row));
      return;
    case Binding::PlanTicks:
      StorePlanTicks(Of<QListWidget>(row), SettingJson(settings, row.shows.slot));
      return;
  }
}

void FormControls::LoadAll(AutoPlaySettings& settings) const {
  for (const ControlRow& row : table_->rows) Load(row, settings);
}

void FormControls::StoreAll(AutoPlaySettings& settings) const {
  for (const ControlRow& row : table_->rows) Store(row, settings);
}

void AddComboItem(QComboBox* box, const std::string& text, int32_t value) {
  box->addItem(QString::fromStdString(text), value);
}

int32_t SelectedComboValue(const QComboBox* box) {
  const int index = box->currentIndex();
  return index < 0 ? -1 : box->itemData(index).toInt();
}

bool SelectComboItemByValue(int32_t value, QComboBox* box) {
  for (int i = 0; i < box->count(); ++i) {
    if (box->itemData(i).toInt() == value) {
      box->setCurrentIndex(i);
      return true;
    }
  }
  return false;
}

void ShowStoredComboValue(int32_t value, QComboBox* box) {
  if (SelectComboItemByValue(value, box)) return;
  // The list comes from the server and may be empty or not hold the stored
  // choice yet: the choice stays, shown as its number, so saving keeps it.
  AddComboItem(box, std::to_string(value), value);
  box->setCurrentIndex(box->count() - 1);
}

}  // namespace yz
