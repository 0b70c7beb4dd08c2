#pragma once
// The main window's "背包<--->仓库" panel: a capacity bar and a list for the
// bag and for the warehouse, and six buttons between the lists. The bag
// module fills it and handles its buttons through TheBagPanelHooks().

#include <QGroupBox>
#include <cstdint>

#include "features/inventory/bag/bag_hooks.h"

class QLabel;
class QPushButton;
class QTreeWidget;

namespace yz {

class StatusGauge;

class BagWarehousePanel final : public QGroupBox {
  Q_OBJECT

 public:
  // The panel's controls, bound once by object name.
  struct Controls {
    QLabel* bagCapacityLabel = nullptr;
    StatusGauge* bagCapacityBar = nullptr;
    QLabel* warehouseCapacityLabel = nullptr;
    StatusGauge* warehouseCapacityBar = nullptr;
    QTreeWidget* bagList = nullptr;
    QTreeWidget* warehouseList = nullptr;
    QPushButton* bagRefreshButton = nullptr;
    QPushButton* warehouseRefreshButton = nullptr;
    QPushButton* moveToBagButton = nullptr;
    QPushButton* moveToWarehouseButton = nullptr;
    QPushButton* useItemButton = nullptr;
    QPushButton* sellItemButton = nullptr;
  };

  // Takes over TheBagPanelHooks().show for as long as it lives.
  explicit BagWarehousePanel(QWidget* parent = nullptr);
  ~BagWarehousePanel() override;

  const Controls& controls() const { return controls_; }
  // Redraws one store's capacity bar and refills its list.
  void ShowStore(ItemStore store, const StoreListing& listing);

 private:
  void BindControls();
  void Press(BagButton button);
  PanelSelection Selection();
  void SetButtonsEnabled(bool enabled);

  Controls controls_;
  // The session generation of each list's last fill.
  uint64_t bagGeneration_ = 0;
  uint64_t warehouseGeneration_ = 0;
};

// Draws used of total on a capacity bar: light blue below 80 %, green below
// 90 %, magenta from there on; with no capacity only the text shows.
void DrawCapacityBar(QWidget* canvas, int32_t used, int32_t total);

}  // namespace yz
