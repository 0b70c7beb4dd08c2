// The settings window's size and layout: the designed size on any page,
// pages that scroll rather than grow the window, and controls that keep
// their place and show their whole value.

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTabWidget>
#include <string>
#include <vector>

#include "engine/settings_window/settings_controls.h"
#include "settings_window_fixture.h"
#include "support/user_input.h"

namespace yz::test {
namespace {

QScrollArea* Page(QTabWidget* tabs, int index) {
  tabs->setCurrentIndex(index);
  QCoreApplication::processEvents();
  return qobject_cast<QScrollArea*>(tabs->widget(index));
}

TEST_F(SettingsWindowTest, TheWindowKeepsItsDesignedSizeAndTallPagesScroll) {
  SettingsWindow* window = Open();
  ASSERT_NE(window, nullptr);
  QCoreApplication::processEvents();
  EXPECT_EQ(window->size(), QSize(456, 446));
  auto* tabs = Control<QTabWidget>("SettingsTabs");
  EXPECT_EQ(tabs->size(), QSize(448, 368));
  for (const char* name : {"OkButton", "CancelButton"}) {
    QPushButton* control = Control<QPushButton>(name);
    const QRect button(control->mapTo(window, QPoint(0, 0)), control->size());
    EXPECT_EQ(button.size(), QSize(80, 40)) << name;
    EXPECT_GE(button.top(), tabs->geometry().bottom()) << name << " stands below the tabs";
    EXPECT_TRUE(window->rect().contains(button)) << name;
  }
  bool someScroll = false;
  for (int i = 0; i < tabs->count(); ++i) {
    SCOPED_TRACE(kSettingsPages[static_cast<std::size_t>(i)]);
    QScrollArea* page = Page(tabs, i);
    ASSERT_NE(page, nullptr);
    // The page's groups fit its width: nothing is cut on the right.
    EXPECT_EQ(page->horizontalScrollBar()->maximum(), 0);
    EXPECT_LE(page->widget()->minimumSizeHint().width(), page->viewport()->width());
    someScroll = someScroll || page->verticalScrollBar()->maximum() > 0;
  }
  EXPECT_TRUE(someScroll) << "the first page's four groups are taller than the tab control";
  EXPECT_EQ(window->size(), QSize(456, 446)) << "no page grows the window";
}

TEST_F(SettingsWindowTest, ChoosingAPlanDoesNotMoveThePage) {
  SettingsWindow* window = Open();
  Page(Control<QTabWidget>("SettingsTabs"), 5);
  auto* list = Control<QListWidget>("FormationList");
  auto* group = Control<QGroupBox>("FormationGroup");
  const QPoint listAt = list->mapTo(window, QPoint(0, 0));
  const QRect groupAt = group->geometry();
  list->setCurrentRow(2);
  QCoreApplication::processEvents();
  EXPECT_EQ(group->title(), "群英战的布阵");
  EXPECT_EQ(group->geometry(), groupAt);
  EXPECT_EQ(list->mapTo(window, QPoint(0, 0)), listAt);
}

// With the role names of a real account, the formation page shows the plan
// list, all nine role boxes (the front row on the right included) and its
// button without scrolling sideways; a box's list shows the names whole.
TEST_F(SettingsWindowTest, TheFormationPageShowsTheListAndAllNinePositionsAtOnce) {
  G().session.roles.clear();
  for (const char* name : {"主角名字很长", "诸葛孔明先生", "赵子龙将军", "南海观音大士", "白骨精灵"}) {
    RoleRecord role;
    role.roleId = static_cast<int32_t>(G().session.roles.size() + 1);
    role.roleName = name;
    role.level = 120;
    G().session.roles.push_back(role);
  }
  SettingsWindow* window = Open();
  ASSERT_NE(window, nullptr);
  QScrollArea* page = Page(Control<QTabWidget>("SettingsTabs"), 5);
  window->layout()->activate();
  QCoreApplication::processEvents();
  EXPECT_EQ(window->size(), QSize(456, 446));
  EXPECT_EQ(page->horizontalScrollBar()->maximum(), 0);
  const QRect seen = page->viewport()->rect();
  std::vector<QWidget*> wanted = {Control<QListWidget>("FormationList"), Control<QPushButton>("SaveFormationButton"),
                                  Control<QComboBox>("SkillBox")};
  for (int k = 1; k <= 9; ++k) wanted.push_back(Control<QComboBox>(("FormationRoleBox" + std::to_string(k)).c_str()));
  for (QWidget* control : wanted) {
    SCOPED_TRACE(control->objectName().toStdString());
    const QRect at(control->mapTo(page->viewport(), QPoint(0, 0)), control->size());
    EXPECT_GE(at.left(), seen.left());
    EXPECT_LE(at.right(), seen.right());
  }
  // Position 1 stands right of 4, and 4 right of 7: the front row is the
  // right-hand column.
  auto left = [](const char* name) { return Control<QComboBox>(name)->mapTo(TheSettingsWindow(), QPoint(0, 0)).x(); };
  EXPECT_GT(left("FormationRoleBox1"), left("FormationRoleBox4"));
  EXPECT_GT(left("FormationRoleBox4"), left("FormationRoleBox7"));
  auto* box = Control<QComboBox>("FormationRoleBox1");
  ASSERT_EQ(box->count(), 6);
  EXPECT_GE(box->view()->minimumWidth(), box->fontMetrics().horizontalAdvance(box->itemText(1)));
}

// Every number edit shows a 32-bit number's ten digits at once, with as much
// room after them as before.
TEST_F(SettingsWindowTest, NumberEditsShowTenDigitsWhole) {
  SettingsWindow* window = Open();
  auto* tabs = Control<QTabWidget>("SettingsTabs");
  for (int i = 0; i < tabs->count(); ++i) Page(tabs, i);  // every page laid out once
  window->layout()->activate();
  int edits = 0;
  for (const ControlRow& row : SettingsControls().rows) {
    if (row.shows.binding != Binding::Int) continue;
    SCOPED_TRACE(row.name);
    ++edits;
    auto* edit = Control<QLineEdit>(row.name);
    edit->setText(QStringLiteral("2147483647"));
    edit->setCursorPosition(0);
    const int textLeft = edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
    EXPECT_LE(textLeft + edit->fontMetrics().horizontalAdvance(edit->text()), edit->width() - textLeft);
  }
  EXPECT_EQ(edits, 13);
}

// A box filled after the window was laid out (the missions of the town the
// user picks) is as wide as its longest item: the name is not cut to a
// character or two.
TEST_F(SettingsWindowTest, ABoxFilledLaterIsWideEnoughForItsItems) {
  SetGameTable("Missions", R"({"100":[10,0,0,0,0,0,0,"风雷一",0],"103":[12,0,0,0,0,0,0,"黑风洞深处的妖王洞府",0]})");
  SettingsWindow* window = Open();
  auto* tabs = Control<QTabWidget>("SettingsTabs");
  Page(tabs, 3);
  window->layout()->activate();
  auto* missions = Control<QComboBox>("MainMissionBox");
  ASSERT_NE(missions->findText(QStringLiteral("风雷一")), -1);

  const int town = Control<QComboBox>("MainTownBox")->findText(QStringLiteral("太和-√"));
  ASSERT_GE(town, 0);
  UserSelects("MainTownBox", town);
  QCoreApplication::processEvents();
  window->layout()->activate();
  QCoreApplication::processEvents();
  ASSERT_EQ(missions->currentText(), "黑风洞深处的妖王洞府");
  for (QComboBox* box : {missions, Control<QComboBox>("MainTownBox")}) {
    SCOPED_TRACE(box->objectName().toStdString());
    QStyleOptionComboBox option;
    option.initFrom(box);
    const QRect field = box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box);
    for (int i = 0; i < box->count(); ++i) {
      EXPECT_GE(field.width(), box->fontMetrics().horizontalAdvance(box->itemText(i)))
          << box->itemText(i).toStdString();
    }
  }
}

// A second press of the toolbar button while the window is open brings
// that window to the front as the user left it: nothing is read again.
TEST_F(SettingsWindowTest, OpeningAgainRaisesTheOpenWindowWithItsEdits) {
  SettingsWindow* window = Open();
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(window->isVisible());
  auto* flowers = Control<QComboBox>("FlowerAmountBox");
  const int edited = (flowers->currentIndex() + 1) % flowers->count();
  UserSelects("FlowerAmountBox", edited);
  window->showMinimized();
  QCoreApplication::processEvents();

  EXPECT_EQ(Open(), window);
  QCoreApplication::processEvents();
  EXPECT_TRUE(window->isVisible());
  EXPECT_FALSE(window->isMinimized());
  EXPECT_EQ(Control<QComboBox>("FlowerAmountBox")->currentIndex(), edited);
}

// Shows box on its page, in sight: the tab it stands on is chosen and its
// page scrolled to it.
void BringIntoSight(QComboBox* box) {
  for (QWidget* w = box->parentWidget(); w; w = w->parentWidget()) {
    auto* page = qobject_cast<QScrollArea*>(w);
    if (!page) continue;
    auto* tabs = qobject_cast<QTabWidget*>(page->parentWidget()->parentWidget());
    if (tabs) tabs->setCurrentWidget(page);
    QCoreApplication::processEvents();
    page->ensureWidgetVisible(box);
    return;
  }
}

// Scrolling a long page with the wheel scrolls it past its boxes: a box
// takes the wheel once the user has clicked into it, from the first time
// its list was opened and closed, whether an item was picked with the
// mouse or the keys or the list closed with Escape, and only while its
// window is the active one. The window the user clicks into need not be
// active at the click: the window system activates it only after the
// click has come.
TEST_F(SettingsWindowTest, TheWheelChangesABoxFromItsFirstListOnAndScrollsThePageOverTheOthers) {
  enum class Close { PickedWithTheMouse, PickedWithTheKeys, Escape };
  const struct {
    const char* what;
    Close close;
    bool windowActive;
    int chosen;  // the box's choice once its list has closed
  } cases[] = {
      {"an item clicked", Close::PickedWithTheMouse, true, 1},
      {"an item picked with the keys", Close::PickedWithTheKeys, true, 1},
      {"the list closed with Escape", Close::Escape, true, 0},
      {"an item clicked in a window that is not active", Close::PickedWithTheMouse, false, 1},
      {"the list closed with Escape in a window that is not active", Close::Escape, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    StartCase();
    QWidget elsewhere;  // the window that is active instead
    SettingsWindow* window = Open();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    if (c.windowActive) {
      ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    } else {
      elsewhere.show();
      elsewhere.activateWindow();
      ASSERT_TRUE(QTest::qWaitForWindowActive(&elsewhere));
    }
    QScrollArea* page = Page(Control<QTabWidget>("SettingsTabs"), 0);
    QScrollBar* bar = page->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0) << "the first page scrolls";
    auto* box = Control<QComboBox>("FlowerAmountBox");
    QLabel* caption = nullptr;  // the caption on the line below the box
    for (QLabel* label : page->findChildren<QLabel*>()) {
      if (label->text() == QStringLiteral("指定好友:")) caption = label;
    }
    ASSERT_NE(caption, nullptr);
    box->setCurrentIndex(0);
    bar->setValue(0);
    WheelDownOver(caption);
    const int notch = bar->value();
    ASSERT_GT(notch, 0);
    bar->setValue(0);

    WheelDownOver(box);
    EXPECT_EQ(box->currentIndex(), 0) << "the choice under the pointer stays";
    EXPECT_EQ(bar->value(), notch) << "the page scrolled instead, as over a caption";

    ClickOn(box);
    ASSERT_TRUE(box->view()->isVisible()) << "the click opened the list";
    if (!c.windowActive) {
      // What the window system does with a click into a window that is not
      // the active one, once the click has come.
      window->activateWindow();
      ASSERT_TRUE(QTest::qWaitForWindowActive(window));
      ASSERT_TRUE(box->view()->isVisible()) << "the list stays open";
    }
    switch (c.close) {
      case Close::PickedWithTheMouse:
        ClickListItem(box, 1);
        break;
      case Close::PickedWithTheKeys:
        PressKey(box->view(), Qt::Key_Down);
        PressKey(box->view(), Qt::Key_Return);
        break;
      case Close::Escape:
        PressKey(box->view(), Qt::Key_Escape);
        break;
    }
    QCoreApplication::processEvents();
    ASSERT_FALSE(box->view()->isVisible()) << "the list closed";
    ASSERT_EQ(box->currentIndex(), c.chosen);
    int scrolled = bar->value();
    WheelDownOver(box);
    EXPECT_EQ(box->currentIndex(), c.chosen + 1) << "the box the user clicked into takes the wheel";
    EXPECT_EQ(bar->value(), scrolled);

    // The user goes to another window and turns the wheel over this one,
    // which the window system sends here all the same.
    elsewhere.show();
    elsewhere.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&elsewhere));
    ASSERT_EQ(window->focusWidget(), box) << "the box keeps its window's focus";
    box->setCurrentIndex(0);  // a choice the wheel can move on from
    bar->setValue(0);
    WheelDownOver(box);
    EXPECT_EQ(box->currentIndex(), 0) << "the box of a window in the back keeps its choice";
    EXPECT_EQ(bar->value(), notch) << "the page scrolled instead";

    // Back in the window, the box the user clicked into takes it again.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    scrolled = bar->value();
    WheelDownOver(box);
    EXPECT_EQ(box->currentIndex(), 1);
    EXPECT_EQ(bar->value(), scrolled);
  }
}

// Every list box of the window, whatever fills it, keeps its choice under
// a wheel it has not asked for: the wheel does not give a box the focus.
TEST_F(SettingsWindowTest, NoListBoxTakesTheWheelUnclicked) {
  SettingsWindow* window = Open();
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  int boxes = 0;
  for (QComboBox* box : window->findChildren<QComboBox*>()) {
    if (box->count() < 2) continue;
    SCOPED_TRACE(box->objectName().toStdString());
    ++boxes;
    BringIntoSight(box);
    box->setCurrentIndex(0);
    WheelDownOver(box);
    EXPECT_EQ(box->currentIndex(), 0);
  }
  EXPECT_GT(boxes, 20);
}

}  // namespace
}  // namespace yz::test
