// The settings window's size and layout: the designed size on any page,
// pages that scroll rather than grow the window, and controls that keep
// their place and show their whole value.

#include <QComboBox>
#include <QGroupBox>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTabWidget>

#include "engine/settings_window/settings_controls.h"
#include "settings_window_fixture.h"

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

}  // namespace
}  // namespace yz::test
