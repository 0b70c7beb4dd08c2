// The bag and warehouse panel: its controls, its capacity bars, what it
// shows and what its buttons hand to the bag module.

#include "features/inventory/bag/bag_warehouse_panel.h"

#include <gmock/gmock.h>

#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QTreeWidget>

#include "bag_fixture.h"
#include "session/player/status_gauge.h"

namespace yz::test {
namespace {

using ::testing::ElementsAre;

TEST(BagWarehousePanelTest, CapacityBarColourTextAndFill) {
  struct Case {
    int32_t used, total;
    int picture;
    const char* text;
    int fill;  // of 160 pixels
  } cases[] = {
      {79, 100, 14, "79/100", 126}, {80, 100, 16, "80/100", 128},   {72, 90, 16, "72/90", 128},
      {90, 100, 10, "90/100", 144}, {120, 100, 10, "120/100", 160}, {0, 60, 14, "0/60", 0},
      {0, 0, 18, "0/0", 0},         {3, 0, 18, "3/0", 0},
  };
  StatusGauge bar;
  bar.resize(160, 16);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    DrawCapacityBar(&bar, c.used, c.total);
    EXPECT_EQ(bar.PictureIndex(), c.picture);
    EXPECT_EQ(bar.Text().toStdString(), c.text);
    EXPECT_EQ(bar.FillWidth(), c.fill);
  }
}

TEST(BagWarehousePanelTest, CapacityTextStandsAtTheLeftEdge) {
  StatusGauge bar;
  bar.resize(400, 16);
  DrawCapacityBar(&bar, 0, 60);
  const QImage image = bar.grab().toImage();
  const QRgb background = image.pixel(image.width() - 1, image.height() - 1);
  int leftmost = image.width();
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < leftmost; ++x) {
      if (image.pixel(x, y) != background) leftmost = x;
    }
  }
  // Centred, "0/60" would start near the middle.
  EXPECT_LT(leftmost, 12);
}

class PanelTest : public BagTest {
 protected:
  void SetUp() override {
    BagTest::SetUp();
    panel = std::make_unique<BagWarehousePanel>();
  }
  void TearDown() override {
    panel.reset();
    BagTest::TearDown();
  }
  std::unique_ptr<BagWarehousePanel> panel;
};

TEST_F(PanelTest, HasItsTwelveControlsWithTheirTexts) {
  EXPECT_EQ(panel->objectName(), "BagWarehousePanel");
  EXPECT_EQ(panel->title(), "背包<--->仓库");
  const BagWarehousePanel::Controls& c = panel->controls();
  EXPECT_EQ(c.bagCapacityLabel->text(), "背包容量：");
  EXPECT_EQ(c.warehouseCapacityLabel->text(), "仓库容量：");
  EXPECT_EQ(c.bagCapacityBar->objectName(), "BagCapacityBar");
  EXPECT_EQ(c.warehouseCapacityBar->objectName(), "WarehouseCapacityBar");
  const std::pair<QPushButton*, const char*> buttons[] = {
      {c.bagRefreshButton, "←\n刷新"},      {c.warehouseRefreshButton, "→\n刷新"}, {c.moveToBagButton, "←\n左移"},
      {c.moveToWarehouseButton, "→\n右移"}, {c.useItemButton, "←\n使用"},          {c.sellItemButton, "←\n出售"},
  };
  for (const auto& [button, text] : buttons) EXPECT_EQ(button->text(), QString::fromUtf8(text));
  for (QTreeWidget* list : {c.bagList, c.warehouseList}) {
    ASSERT_EQ(list->columnCount(), 4);
    const QTreeWidgetItem* header = list->headerItem();
    EXPECT_EQ(header->text(0) + "," + header->text(1) + "," + header->text(2) + "," + header->text(3),
              "ID,物品名称,物品类别,数量");
  }
  // Before any fill the bars read 0/0.
  EXPECT_EQ(c.bagCapacityBar->Text(), "0/0");
}

TEST_F(PanelTest, FillsShowRowsAndButtonsHandOverTheSelection) {
  SessionContext& session = Session();
  session.bagItems = {Item(1, 501, 5, 99), Item(2, 601, 1, 1)};
  session.bagItems[1].name = "<b>铁剑</b>";
  session.player.bagCapacity = 2;
  FillBagList(session);

  const BagWarehousePanel::Controls& c = panel->controls();
  ASSERT_EQ(c.bagList->topLevelItemCount(), 2);
  EXPECT_EQ(c.bagList->topLevelItem(1)->text(0), "2");
  EXPECT_EQ(c.bagList->topLevelItem(1)->text(1), "<b>铁剑</b>");
  EXPECT_EQ(c.bagList->topLevelItem(0)->text(3), "5");
  EXPECT_EQ(c.bagCapacityBar->Text(), "2/2");
  EXPECT_EQ(c.bagCapacityBar->PictureIndex(), 10);

  std::vector<std::string> pressed;
  TheBagPanelHooks().press = [&](BagButton button, const PanelSelection& selection) {
    pressed.push_back(std::to_string(static_cast<int>(button)) + ":" +
                      (selection.bag ? std::to_string(selection.bag->row) + "/" + selection.bag->gridText : "-") + ":" +
                      (selection.warehouse ? selection.warehouse->gridText : "-") + ":" +
                      (c.useItemButton->isEnabled() ? "enabled" : "resting"));
  };
  c.moveToWarehouseButton->click();
  c.bagList->topLevelItem(1)->setSelected(true);
  c.sellItemButton->click();
  EXPECT_THAT(pressed, ElementsAre("3:-:-:resting", "5:1/2:-:resting"));
  EXPECT_TRUE(c.useItemButton->isEnabled());
}

}  // namespace
}  // namespace yz::test
