// The time-stamped log: line format, "<" line breaks, and the clear button's
// effect on the box.
#include "session/log_view.h"

#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <memory>
#include <string>

#include "session/globals.h"
#include "session/log.h"
#include "support/fakes.h"
#include "support/test_state.h"

namespace yz {
namespace {

class LogTest : public ::testing::Test {
 protected:
  test::TestState state_;  // first, so it outlives the fixture's fakes
  void SetUp() override {
    SetLogBox(nullptr);
    clock_.SetUtc(2024, 5, 6, 9, 5, 3);
  }
  void TearDown() override { SetLogBox(nullptr); }
  test::FakeClock clock_;
  SessionContext blank_;
};

TEST_F(LogTest, EachCallAddsStampedLinesSplitAtLessThan) {
  struct Case {
    const char* text;
    const char* expected;
  } cases[] = {
      {"[系统]登陆成功", "09:05:03->[系统]登陆成功\r\n"},       {"[系统]a<b", "09:05:03->[系统]a\r\n09:05:03->b\r\n"},
      {"[背包]a<", "09:05:03->[背包]a\r\n09:05:03->\r\n"},      {"<", "09:05:03->\r\n09:05:03->\r\n"},
      {"a<<b", "09:05:03->a\r\n09:05:03->\r\n09:05:03->b\r\n"}, {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ClearLog();
    AppendLog(blank_, c.text);
    EXPECT_EQ(LogText(), c.expected);
  }
}

TEST_F(LogTest, StampHasTwoDigitsEverywhere) {
  struct Case {
    int h, m, s;
    const char* stamp;
  } cases[] = {{0, 0, 7, "00:00:07"}, {23, 59, 59, "23:59:59"}, {9, 10, 0, "09:10:00"}, {12, 5, 30, "12:05:30"}};
  for (const Case& c : cases) {
    clock_.SetUtc(2024, 1, 1, c.h, c.m, c.s);
    EXPECT_EQ(CurrentTimeText(), c.stamp);
  }
  // One stamp for a whole call, however long the text.
  clock_.SetUtc(2024, 1, 2, 0, 0, 7);
  AppendLog(blank_, "x<y");
  EXPECT_EQ(LogText(), "00:00:07->x\r\n00:00:07->y\r\n");
}

TEST_F(LogTest, LinesAccumulateInTheBoxAndClearStartsOver) {
  QPlainTextEdit box;
  SetLogBox(&box);
  AppendLog(blank_, "[系统]one");
  clock_.Advance(1000);
  AppendLog(blank_, "[系统]two<three");
  AppendLog(blank_, "");
  EXPECT_EQ(box.toPlainText().toStdString(), "09:05:03->[系统]one\n09:05:04->[系统]two\n09:05:04->three\n");
  AppendLogRaw("update server says hi\r\n");
  EXPECT_EQ(LogText().substr(LogText().size() - 23), "update server says hi\r\n");

  ClearLog();
  EXPECT_EQ(box.toPlainText().toStdString(), "");
  AppendLog(blank_, "[系统]after");
  EXPECT_EQ(box.toPlainText().toStdString(), "09:05:04->[系统]after\n");
  EXPECT_EQ(LogText(), "09:05:04->[系统]after\r\n");
}

// A player who scrolled up to read keeps their place while lines come in;
// back at the end, the box follows the new lines again.
TEST_F(LogTest, TheBoxFollowsNewLinesOnlyWhileItShowsTheEnd) {
  QPlainTextEdit box;
  box.resize(300, 100);
  box.show();
  SetLogBox(&box);
  for (int i = 0; i < 50; ++i) AppendLog(blank_, "[系统]line " + std::to_string(i));
  QScrollBar* bar = box.verticalScrollBar();
  ASSERT_GT(bar->maximum(), 0);
  EXPECT_EQ(bar->value(), bar->maximum()) << "a box at the end follows";

  bar->setValue(10);
  AppendLog(blank_, "[系统]while reading");
  EXPECT_EQ(bar->value(), 10);
  EXPECT_LT(bar->value(), bar->maximum());

  bar->setValue(bar->maximum());
  const int before = bar->maximum();
  AppendLog(blank_, "[系统]back at the end");
  EXPECT_GT(bar->maximum(), before);
  EXPECT_EQ(bar->value(), bar->maximum());
}

TEST_F(LogTest, TextWrittenBeforeTheBoxExistsShowsWhenItArrives) {
  AppendLog(blank_, "[协议]early");
  QPlainTextEdit box;
  SetLogBox(&box);
  EXPECT_EQ(box.toPlainText().toStdString(), "09:05:03->[协议]early\n");
}

TEST_F(LogTest, OnlyTheLatestLinesAreKeptBeforeAndAfterTheBoxExists) {
  // Numbered lines, each ended by CR LF.
  auto lines = [](std::size_t from, std::size_t to) {
    std::string text;
    for (std::size_t i = from; i < to; ++i) text += "line " + std::to_string(i) + "\r\n";
    return text;
  };
  AppendLogRaw(lines(0, kMaxLogLines + 5));
  EXPECT_EQ(LogText(), lines(5, kMaxLogLines + 5));

  auto box = std::make_unique<QPlainTextEdit>();
  SetLogBox(box.get());
  // The kept lines and the empty block behind the last line end.
  EXPECT_EQ(box->document()->blockCount(), static_cast<int>(kMaxLogLines) + 1);
  EXPECT_EQ(box->document()->firstBlock().text().toStdString(), "line 5");
  AppendLogRaw(lines(kMaxLogLines + 5, kMaxLogLines + 8));
  EXPECT_EQ(box->document()->firstBlock().text().toStdString(), "line 8");
  EXPECT_EQ(LogText(), lines(8, kMaxLogLines + 8));

  // The text lives on without its window, and a new window shows it.
  box.reset();
  AppendLog(blank_, "[系统]later");
  const std::string text = LogText();
  EXPECT_EQ(text.substr(0, 8), "line 9\r\n");
  const std::string last = "09:05:03->[系统]later\r\n";
  EXPECT_EQ(text.substr(text.size() - last.size()), last);
  QPlainTextEdit again;
  SetLogBox(&again);
  EXPECT_EQ(again.document()->lastBlock().previous().text().toStdString(), "09:05:03->[系统]later");
}

}  // namespace
}  // namespace yz
