/*
 * Builds the bag-and-warehouse group box from a table of controls placed on a grid, binds each
 * control back by object name, and connects the six buttons to the press hook. ShowStore, reached
 * through the show hook, redraws one store's capacity bar, refills its list and records the
 * listing's generation. Press takes both lists' selections with those generations, disables the
 * buttons, calls the press hook and enables them again if the panel still exists. The bar's
 * picture is chosen from used over total, with a separate picture when total is zero.
 */
#include "features/inventory/bag/bag_warehouse_panel.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <algorithm>
#include <cmath>
#include <optional>
#include <stdexcept>
#include <string>

#include "session/player/status_gauge.h"

namespace yz {
namespace {

enum class ControlKind { Label, Bar, List, Button };

// One control and its cell: the two capacity rows on top, the lists below
// them and the buttons in the column between the lists.
struct PanelControl {
  const char* name;
  ControlKind kind;
  const char* text;
  // A QGridLayout cell and span: each list starts on row 1 and spans kListRows rows and two
  // columns.
  int row, column, rowSpan, columnSpan;
};

// Seven rows, 1 to 7, the same rows the buttons in column 2 use.
constexpr int kListRows = 7;
constexpr int kButtonColumn = 2;
constexpr int kGapRow = 5;  // keeps use and sell apart from the moves

// The names must match those BindControls looks up, or the constructor throws.
const PanelControl kPanelControls[] = {
    {"BagCapacityLabel", ControlKind::Label, "背包容量：", 0, 0, 1, 1},
    {"BagCapacityBar", ControlKind::Bar, "", 0, 1, 1, 1},
    {"WarehouseCapacityLabel", ControlKind::Label, "仓库容量：", 0, 3, 1, 1},
    {"WarehouseCapacityBar", ControlKind::Bar, "", 0, 4, 1, 1},
    {"BagList", ControlKind::List, "", 1, 0, kListRows, 2},
    {"WarehouseList", ControlKind::List, "", 1, 3, kListRows, 2},
    {"BagRefreshButton", ControlKind::Button, "←\n刷新", 1, kButtonColumn, 1, 1},
    {"WarehouseRefreshButton", ControlKind::Button, "→\n刷新", 2, kButtonColumn, 1, 1},
    {"MoveToBagButton", ControlKind::Button, "←\n左移", 3, kButtonColumn, 1, 1},
    {"MoveToWarehouseButton", ControlKind::Button, "→\n右移", 4, kButtonColumn, 1, 1},
    {"UseItemButton", ControlKind::Button, "←\n使用", 6, kButtonColumn, 1, 1},
    {"SellItemButton", ControlKind::Button, "←\n出售", 7, kButtonColumn, 1, 1},
};

// The columns as designed, each widened only where its title or a sample
// of its values would be cut in the list's font (a warehouse grid such as
// 101, a count of 999). The name column takes what is left of the list's
// width, so the four always fit beside the vertical scrollbar and the list
// never scrolls sideways; a long name is cut at its end.
struct ListColumn {
  const char* title;
  int width;
  // Measured in the list's font; the name column's empty sample leaves its width to the design and
  // the title.
  const char* sample;
};
constexpr ListColumn kListColumns[] = {
    {"ID", 28, "888"}, {"物品名称", 80, ""}, {"物品类别", 60, "物品类别"}, {"数量", 36, "9999"}};
// Index into kListColumns of the one column that stretches.
constexpr int kNameColumn = 1;

struct ButtonAction {
  // Pointer to the Controls member that holds the button, so one table serves both connecting and
  // enabling.
  QPushButton* BagWarehousePanel::Controls::*control;
  BagButton button;
};
constexpr ButtonAction kButtonActions[] = {
    {&BagWarehousePanel::Controls::bagRefreshButton, BagButton::BagRefresh},
    {&BagWarehousePanel::Controls::warehouseRefreshButton, BagButton::WarehouseRefresh},
    {&BagWarehousePanel::Controls::moveToBagButton, BagButton::MoveToBag},
    {&BagWarehousePanel::Controls::moveToWarehouseButton, BagButton::MoveToWarehouse},
    {&BagWarehousePanel::Controls::useItemButton, BagButton::UseItem},
    {&BagWarehousePanel::Controls::sellItemButton, BagButton::SellItem},
};

// Pictures of the bar colours.
constexpr int kRoomyPicture = 14;
constexpr int kFillingPicture = 16;
constexpr int kNearlyFullPicture = 10;
constexpr int kNoCapacityPicture = 18;
// Margin for comparing the share with the 80 % and 90 % bounds and for testing total against zero.
constexpr double kTolerance = 1e-7;

constexpr QSize kListMinimum{224, 256};
constexpr QSize kBarMinimum{120, 16};
constexpr QSize kButtonMinimum{40, 32};

QString Qs(const std::string& text) { return QString::fromStdString(text); }

// Creates one control of the row's kind, parented to the panel; the caller names it and places it
// on the grid.
QWidget* MakeControl(const PanelControl& row, QWidget* parent) {
  switch (row.kind) {
    case ControlKind::Label: {
      auto* label = new QLabel(QString::fromUtf8(row.text), parent);
      label->setTextFormat(Qt::PlainText);
      return label;
    }
    case ControlKind::Bar: {
      auto* bar = new StatusGauge(parent);
      bar->setMinimumSize(kBarMinimum);
      bar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
      return bar;
    }
    case ControlKind::List: {
      auto* list = new QTreeWidget(parent);
      list->setColumnCount(static_cast<int>(std::size(kListColumns)));
      QStringList titles;
      for (const ListColumn& column : kListColumns) titles << QString::fromUtf8(column.title);
      list->setHeaderLabels(titles);
      // An item's text keeps the focus frame's margin and a pixel on each
      // side.
      const int padding = 2 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1);
      QHeaderView* header = list->header();
      // The last section does not stretch, so the name column alone takes the spare width.
      header->setStretchLastSection(false);
      // With no minimum section size, the widths set below are applied as computed.
      header->setMinimumSectionSize(0);
      for (int i = 0; i < list->columnCount(); ++i) {
        const ListColumn& column = kListColumns[i];
        const int sample = list->fontMetrics().horizontalAdvance(QString::fromUtf8(column.sample)) + padding;
        // The widest of the design width, the sample plus padding and the header's hint for the
        // title; the ID column stays at 28 unless "888" plus padding or its title needs more.
        list->setColumnWidth(i, std::max({column.width, sample, header->sectionSizeHint(i)}));
      }
      header->setSectionResizeMode(kNameColumn, QHeaderView::Stretch);
      list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
      list->setRootIsDecorated(false);
      // Uniform heights let the view size every row from one item.
      list->setUniformRowHeights(true);
      list->setSelectionMode(QAbstractItemView::SingleSelection);
      list->setSelectionBehavior(QAbstractItemView::SelectRows);
      list->setEditTriggers(QAbstractItemView::NoEditTriggers);
      list->setMinimumSize(kListMinimum);
      return list;
    }
    case ControlKind::Button: {
      auto* button = new QPushButton(QString::fromUtf8(row.text), parent);
      button->setMinimumSize(kButtonMinimum);
      return button;
    }
  }
  // Reached only by a kind outside the switch.
  return nullptr;
}

template <class T>
T* Bind(const QWidget* root, const char* name) {
  // Searches all descendants by type and object name; a missing or differently typed control
  // throws logic_error, so a mismatch between kPanelControls and BindControls fails during
  // construction.
  T* control = root->findChild<T*>(QLatin1String(name));
  if (!control) throw std::logic_error(std::string("bag panel has no control ") + name);
  return control;
}

// Only the first selected item is read, since the lists allow a single selection; row is its index
// among top-level items and gridText its column-0 text.
std::optional<ListSelection> SelectedRow(const QTreeWidget* list, uint64_t generation) {
  const QList<QTreeWidgetItem*> selected = list->selectedItems();
  if (selected.isEmpty()) return std::nullopt;
  return ListSelection{list->indexOfTopLevelItem(selected.front()), selected.front()->text(0).toStdString(),
                       generation};
}

int CapacityPicture(int32_t used, int32_t total) {
  // A total of 0 gets the no-capacity picture before any division by it.
  if (std::fabs(static_cast<double>(total)) <= kTolerance) return kNoCapacityPicture;
  // The share is taken in single precision, so 80 % and 90 % fall on the
  // upper colour.
  const double share = static_cast<float>(used) / static_cast<float>(total);
  // 39 of 50 gives 0.78, roomy; 40 of 50 gives 0.8 in single precision, not below 0.8 by more than
  // the tolerance, so filling; 45 of 50 is likewise nearly full.
  if (share - 0.8 < -kTolerance) return kRoomyPicture;
  if (share - 0.9 < -kTolerance) return kFillingPicture;
  return kNearlyFullPicture;
}

}  // namespace

// Order matters: the controls must be created and named before BindControls, and bound before the
// buttons are connected and the empty listings drawn.
BagWarehousePanel::BagWarehousePanel(QWidget* parent) : QGroupBox(QStringLiteral("背包<--->仓库"), parent) {
  setObjectName(QStringLiteral("BagWarehousePanel"));
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(6, 4, 6, 6);
  grid->setSpacing(2);
  for (const PanelControl& row : kPanelControls) {
    QWidget* control = MakeControl(row, this);
    control->setObjectName(QString::fromUtf8(row.name));
    grid->addWidget(control, row.row, row.column, row.rowSpan, row.columnSpan);
  }
  // Row 5 holds no control and is the only stretched row, so it takes all spare height.
  grid->setRowStretch(kGapRow, 1);
  BindControls();
  for (const ButtonAction& action : kButtonActions) {
    const BagButton button = action.button;
    // The connection's context is the panel, so Qt drops it when the panel is destroyed.
    connect(controls_.*action.control, &QPushButton::clicked, this, [this, button] { Press(button); });
  }
  // Both stores start as 0/0 bars with the no-capacity picture, empty lists and generation 0.
  ShowStore(ItemStore::Bag, {});
  ShowStore(ItemStore::Warehouse, {});
  // The QPointer turns a call through a copy of the hook into a no-op once the panel is gone.
  TheBagPanelHooks().show = [panel = QPointer<BagWarehousePanel>(this)](ItemStore store, const StoreListing& listing) {
    if (panel) panel->ShowStore(store, listing);
  };
}

// Clears the hook so the model no longer reaches a destroyed panel.
BagWarehousePanel::~BagWarehousePanel() { TheBagPanelHooks().show = nullptr; }

// Binds by object name rather than keeping MakeControl's pointers; any name that kPanelControls
// lacks throws.
void BagWarehousePanel::BindControls() {
  controls_.bagCapacityLabel = Bind<QLabel>(this, "BagCapacityLabel");
  controls_.bagCapacityBar = Bind<StatusGauge>(this, "BagCapacityBar");
  controls_.warehouseCapacityLabel = Bind<QLabel>(this, "WarehouseCapacityLabel");
  controls_.warehouseCapacityBar = Bind<StatusGauge>(this, "WarehouseCapacityBar");
  controls_.bagList = Bind<QTreeWidget>(this, "BagList");
  controls_.warehouseList = Bind<QTreeWidget>(this, "WarehouseList");
  controls_.bagRefreshButton = Bind<QPushButton>(this, "BagRefreshButton");
  controls_.warehouseRefreshButton = Bind<QPushButton>(this, "WarehouseRefreshButton");
  controls_.moveToBagButton = Bind<QPushButton>(this, "MoveToBagButton");
  controls_.moveToWarehouseButton = Bind<QPushButton>(this, "MoveToWarehouseButton");
  controls_.useItemButton = Bind<QPushButton>(this, "UseItemButton");
  controls_.sellItemButton = Bind<QPushButton>(this, "SellItemButton");
}

void BagWarehousePanel::ShowStore(ItemStore store, const StoreListing& listing) {
  const bool bag = store == ItemStore::Bag;
  DrawCapacityBar(bag ? controls_.bagCapacityBar : controls_.warehouseCapacityBar, listing.used, listing.total);
  QTreeWidget* list = bag ? controls_.bagList : controls_.warehouseList;
  (bag ? bagGeneration_ : warehouseGeneration_) = listing.generation;
  // Clearing removes the items and with them any selection, so a refill leaves no row selected.
  list->clear();
  for (const ItemListRow& row : listing.rows) {
    // Tree items show their texts as plain text.
    new QTreeWidgetItem(list, {Qs(row.gridId), Qs(row.name), Qs(row.typeName), Qs(row.count)});
  }
}

// Each list's selection is paired with that list's own generation; the prompt parent is the
// panel's top-level window.
PanelSelection BagWarehousePanel::Selection() {
  return {SelectedRow(controls_.bagList, bagGeneration_), SelectedRow(controls_.warehouseList, warehouseGeneration_),
          window()};
}

void BagWarehousePanel::SetButtonsEnabled(bool enabled) {
  for (const ButtonAction& action : kButtonActions) (controls_.*action.control)->setEnabled(enabled);
}

void BagWarehousePanel::Press(BagButton button) {
  // A copy: the hooks may be set anew while the action waits.
  const auto press = TheBagPanelHooks().press;
  // With no press hook set, the button does nothing and the buttons stay enabled.
  if (!press) return;
  const PanelSelection selection = Selection();
  // The buttons rest while an action waits for its replies, so that a
  // second press cannot start a move on lists the first is changing.
  QPointer<BagWarehousePanel> self(this);
  SetButtonsEnabled(false);
  press(button, selection);
  // If the panel is destroyed during press, self is null and the buttons are left alone.
  if (self) SetButtonsEnabled(true);
}

void DrawCapacityBar(QWidget* canvas, int32_t used, int32_t total) {
  auto* bar = qobject_cast<StatusGauge*>(canvas);
  // A canvas that is not a StatusGauge, null included, is ignored.
  if (!bar) return;
  // Text such as 37/48 for 37 used of 48.
  const QString text = QStringLiteral("%1/%2").arg(used).arg(total);
  bar->SetReading(used, total, text, CapacityPicture(used, total));
}

}  // namespace yz
