// The start-up notice's text: its heading stands in the middle of the text
// box, whatever the window's width and the font, and the statements under it
// at the left.
#include "shell/disclaimer_window.h"

#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QFont>
#include <QLayout>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>

namespace yz {
namespace {

TEST(DisclaimerWindowTest, TheHeadingIsCentredAtAnyWidthAndFont) {
  const struct {
    int width;
    int pointSize;  // 0: the desktop's own font
  } cases[] = {{503, 0}, {900, 0}, {503, 20}, {320, 7}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " px, " + std::to_string(c.pointSize) + " pt");
    DisclaimerWindow window(nullptr);
    auto* text = window.findChild<QTextEdit*>(QStringLiteral("DisclaimerTextBox"));
    ASSERT_NE(text, nullptr);
    if (c.pointSize > 0) {
      QFont font = text->font();
      font.setPointSize(c.pointSize);
      text->setFont(font);
    }
    window.resize(c.width, 426);
    window.show();
    window.layout()->activate();
    QCoreApplication::processEvents();

    const QTextBlock heading = text->document()->firstBlock();
    ASSERT_EQ(heading.text(), QStringLiteral("声明"));
    EXPECT_TRUE(heading.next().text().isEmpty()) << "a blank line under the heading";
    EXPECT_TRUE(heading.next().next().text().startsWith(QStringLiteral("1. "))) << "then the statements";
    ASSERT_EQ(heading.layout()->lineCount(), 1);
    const QRectF line = heading.layout()->lineAt(0).naturalTextRect();
    const double middle = heading.layout()->position().x() + line.center().x();
    EXPECT_NEAR(middle, text->viewport()->width() / 2.0, 1.0);
    EXPECT_GT(line.width(), 0);

    // The heading alone: every line of the statements starts at the left
    // edge of the text, also a short one and the end of a wrapped one.
    const double left = text->document()->documentMargin();
    int statementLines = 0;
    for (QTextBlock block = heading.next(); block.isValid(); block = block.next()) {
      if (block.text().isEmpty()) continue;
      for (int i = 0; i < block.layout()->lineCount(); ++i, ++statementLines) {
        const double start = block.layout()->position().x() + block.layout()->lineAt(i).naturalTextRect().left();
        EXPECT_NEAR(start, left, 1.0) << block.text().toStdString() << ", line " << i;
      }
    }
    EXPECT_GE(statementLines, 5);
  }
}

}  // namespace
}  // namespace yz
