// The bag and warehouse panel: its controls, its capacity bars, what it
// shows and what its buttons hand to the bag module.

#include "features/inventory/bag/bag_warehouse_panel.h"

#include <gmock/gmock.h>

#include <QCoreApplication>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScrollBar>
#include <QTreeWidget>

#include "bag_fixture.h"
#include "session/player/status_gauge.h"

namespace yz::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Fill is used/total of the bar's 160 pixels, truncated and capped at full: 79/100 gives 126,
// 72/90 gives 128, 120/100 gives 160, and a total of 0 gives 0. The picture follows the share
// used: 14 below 80%, 16 from 80%, 10 from 90%, and 18 whenever the total is 0.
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
  // At 160 pixels wide, each expected fill reads directly in pixels.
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
  // A wide bar puts centred text far from the left edge, so the check below cannot pass by chance.
  bar.resize(400, 16);
  DrawCapacityBar(&bar, 0, 60);
  const QImage image = bar.grab().toImage();
  // The bottom-right pixel is taken as the background. leftmost ends as the smallest column
  // holding any other pixel; the inner loop stops at the current leftmost, since only smaller
  // columns can lower it.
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
    // Each test gets a new panel, built after the bag fixture's setup and released before its
    // teardown.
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
  // Each button's text is an arrow and a word on two lines.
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
  // A name with markup appears in the column as it stands, tags included.
  session.bagItems[1].name = "<b>铁剑</b>";
  session.player.bagCapacity = 2;
  // Only the session is passed; the rows reach the panel the fixture built.
  FillBagList(session);

  const BagWarehousePanel::Controls& c = panel->controls();
  ASSERT_EQ(c.bagList->topLevelItemCount(), 2);
  EXPECT_EQ(c.bagList->topLevelItem(1)->text(0), "2");
  EXPECT_EQ(c.bagList->topLevelItem(1)->text(1), "<b>铁剑</b>");
  EXPECT_EQ(c.bagList->topLevelItem(0)->text(3), "5");
  EXPECT_EQ(c.bagCapacityBar->Text(), "2/2");
  // Two of two used is 100%, picture 10, as in the capacity bar cases.
  EXPECT_EQ(c.bagCapacityBar->PictureIndex(), 10);

  std::vector<std::string> pressed;
  // Records the button's number, the bag selection as row/grid, the warehouse grid, and whether
  // the use button was enabled while the hook ran.
  TheBagPanelHooks().press = [&](BagButton button, const PanelSelection& selection) {
    pressed.push_back(std::to_string(static_cast<int>(button)) + ":" +
                      (selection.bag ? std::to_string(selection.bag->row) + "/" + selection.bag->gridText : "-") + ":" +
                      (selection.warehouse ? selection.warehouse->gridText : "-") + ":" +
                      (c.useItemButton->isEnabled() ? "enabled" : "resting"));
  };
  // Pressed with nothing selected, the button still hands over an empty selection.
  c.moveToWarehouseButton->click();
  c.bagList->topLevelItem(1)->setSelected(true);
  c.sellItemButton->click();
  // 3 and 5 are the move-to-warehouse and sell buttons' enum values. The use button is disabled
  // during each press.
  EXPECT_THAT(pressed, ElementsAre("3:-:-:resting", "5:1/2:-:resting"));
  // The use button is enabled again once the press has returned.
  EXPECT_TRUE(c.useItemButton->isEnabled());
}

// At the panel's designed size, a list long enough for its vertical
// scrollbar shows all four columns beside it, grids and counts whole, with
// no scrolling sideways.
TEST_F(PanelTest, AFullListShowsItsFourColumnsBesideTheScrollbar) {
  // At the designed 504 by 296, the list must come out 224 pixels wide.
  panel->resize(504, 296);
  panel->show();
  SessionContext& session = Session();
  session.bagItems.clear();
  // Forty rows overflow the view, and each count is the widest, 999. The last grid is 101, so its
  // ID has three digits.
  for (int grid = 1; grid <= 40; ++grid) session.bagItems.push_back(Item(grid, 501, 999, 999));
  session.bagItems.back().gridId = 101;
  session.player.bagCapacity = 40;
  FillBagList(session);
  QCoreApplication::processEvents();

  QTreeWidget* list = panel->controls().bagList;
  // The view lays its rows out, and shows its scrollbar, from a posted event.
  list->doItemsLayout();
  // Processes events up to 20 times until the vertical scrollbar appears.
  for (int i = 0; i < 20 && !list->verticalScrollBar()->isVisible(); ++i) QCoreApplication::processEvents();
  EXPECT_EQ(list->width(), 224);
  EXPECT_TRUE(list->verticalScrollBar()->isVisible());
  EXPECT_FALSE(list->horizontalScrollBar()->isVisible());
  EXPECT_EQ(list->horizontalScrollBar()->maximum(), 0) << "nothing lies beyond the right edge";
  int total = 0;
  for (int i = 0; i < list->columnCount(); ++i) total += list->columnWidth(i);
  // Together the columns fit inside the viewport beside the scrollbar.
  EXPECT_LE(total, list->viewport()->width());
  // The columns' designed widths; each may lose at most 4 pixels.
  const int designed[] = {28, 80, 60, 36};
  for (int i = 0; i < list->columnCount(); ++i) {
    EXPECT_GE(list->columnWidth(i), designed[i] - 4) << "column " << i;
  }
  const QTreeWidgetItem* last = list->topLevelItem(list->topLevelItemCount() - 1);
  for (int column : {0, 3}) {
    SCOPED_TRACE(column);
    // The cell is the last row's rectangle cut to the column's span. It must hold the text's
    // advance plus 4 pixels, so grid 101 and count 999 show whole.
    const QRect cell = list->visualItemRect(last).intersected(
        QRect(list->header()->sectionViewportPosition(column), 0, list->columnWidth(column), 1 << 20));
    EXPECT_GE(cell.width(), list->fontMetrics().horizontalAdvance(last->text(column)) + 4)
        << last->text(column).toStdString();
  }
}

// A login replaced the session while the panel still shows the old player's
// lists. The new player has records at the same grids, so only the session
// a list was filled for tells the rows apart: no row of the old lists acts.
TEST_F(PanelTest, RowsOfAReplacedSessionsListsOnlyAskForARefresh) {
  // Sell would succeed with status 7, so any request sent would mean an old row had acted.
  Answer("player_sell_item", "[7, 0, 0]");
  const auto stock = [](SessionContext& session) {
    session.bagItems = {Item(1, 501, 5, 99), Item(3, 601, 1, 1)};
    session.warehouseItems = {Item(101, 502, 1, 99)};
    session.player.bagCapacity = 10;
    session.player.warehouseCapacity = 10;
  };
  stock(Session());
  FillBagList(Session());
  FillWarehouseList(Session());
  // The new session keeps the connection but has another playerId and the same records, so grid
  // numbers alone cannot tell old rows from new.
  SessionContext next;
  next.connection = Session().connection;
  next.player.playerId = 8;
  stock(next);
  // The panel is not refilled, so its rows still belong to the replaced session.
  InstallSession(std::move(next));

  const BagWarehousePanel::Controls& c = panel->controls();
  struct Case {
    const char* name;
    QTreeWidget* list;
    int row;
    QPushButton* button;
    const char* prompt;
  } cases[] = {
      {"use", c.bagList, 1, c.useItemButton, "提示:请刷新背包"},
      {"sell", c.bagList, 1, c.sellItemButton, "提示:请刷新背包"},
      {"move to the warehouse", c.bagList, 1, c.moveToWarehouseButton, "提示:请刷新背包"},
      {"move to the bag", c.warehouseList, 0, c.moveToBagButton, "提示:请刷新仓库"},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.name);
    dialogs.shown.clear();
    // Bag row 1 is grid 3 and warehouse row 0 is grid 101; both grids exist in the new session
    // too.
    each.list->topLevelItem(each.row)->setSelected(true);
    each.button->click();
    EXPECT_THAT(Prompts(), ElementsAre(each.prompt));
  }
  EXPECT_THAT(server->requests(), IsEmpty());

  // The new player's own list acts again.
  dialogs.shown.clear();
  // Refilling for the session in place makes its rows act again. Selling row 1 sends its grid, 3.
  FillBagList(Session());
  c.bagList->topLevelItem(1)->setSelected(true);
  c.sellItemButton->click();
  ASSERT_THAT(Sent(), ElementsAre("player_sell_item"));
  EXPECT_EQ(server->requests()[0].values.ToText(), "[3]");
  EXPECT_THAT(Prompts(), IsEmpty());
}

}  // namespace
}  // namespace yz::test
