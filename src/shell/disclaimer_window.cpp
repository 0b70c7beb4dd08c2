#include "shell/disclaimer_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

#include "platform/files.h"
#include "platform/ini.h"
#include "platform/pump.h"
#include "session/gamedb/game_database.h"
#include "session/globals.h"
#include "session/log.h"
#include "shell/program_exit.h"

namespace yz {
namespace {

const char* const kDisclaimerHeading = "声明";
const char* const kDisclaimerText =
    "\n"
    "1. 本工具的制作以不破坏游戏平衡、不损害游戏公司和玩家的利益为前提。\n"
    "2. 如本工具侵犯了您的权益，请来信告知，我们将及时处理。\n"
    "3. 网页载入时窗口可能像是没有响应，请稍候片刻，或关闭后重新打开。\n"
    "4. 本工具不会盗取任何账号。\n"
    "5. 登陆通过网页窗口进行，掉线后可能无法自动恢复；游戏状态显示在窗口底部的状态条中。\n";

}  // namespace

DisclaimerWindow::DisclaimerWindow(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("DisclaimerWindow"));
  // The notice has no caption. An empty title is not that: the desktop then
  // shows the program's file name in the title bar, so the title is blank.
  setWindowTitle(QStringLiteral(" "));
  setAttribute(Qt::WA_DeleteOnClose);
  resize(503, 426);
  auto* layout = new QVBoxLayout(this);
  auto* text = new QTextEdit(this);
  text->setObjectName(QStringLiteral("DisclaimerTextBox"));
  text->setReadOnly(true);
  text->setAcceptRichText(false);
  // The heading is centred by its paragraph's alignment, so it stays in the
  // middle at any width of the window and in any font.
  QTextCursor cursor(text->document());
  QTextBlockFormat heading;
  heading.setAlignment(Qt::AlignHCenter);
  cursor.setBlockFormat(heading);
  cursor.insertText(QString::fromUtf8(kDisclaimerHeading));
  QTextBlockFormat statements;
  statements.setAlignment(Qt::AlignLeft);
  cursor.insertBlock(statements);
  cursor.insertText(QString::fromUtf8(kDisclaimerText));
  layout->addWidget(text);
  auto* row = new QHBoxLayout;
  noReminder_ = new QCheckBox(QStringLiteral("不再提醒"), this);
  noReminder_->setObjectName(QStringLiteral("DisclaimerNoReminderCheck"));
  auto* agree = new QPushButton(QStringLiteral("我同意"), this);
  agree->setObjectName(QStringLiteral("DisclaimerAgreeButton"));
  auto* refuse = new QPushButton(QStringLiteral("我拒绝"), this);
  refuse->setObjectName(QStringLiteral("DisclaimerRefuseButton"));
  row->addWidget(noReminder_);
  row->addStretch();
  row->addWidget(agree);
  row->addWidget(refuse);
  layout->addLayout(row);
  connect(agree, &QPushButton::clicked, this, &DisclaimerWindow::OnDisclaimerAgreeButtonClicked);
  connect(refuse, &QPushButton::clicked, this, &DisclaimerWindow::OnDisclaimerRefuseButtonClicked);
}

void DisclaimerWindow::OnDisclaimerAgreeButtonClicked() {
  if (noReminder_->isChecked()) {
    // The user asked for something that did not happen: say so rather than
    // showing the disclaimer again next time without a word.
    if (!WriteIniString(RunPath(kWebSetFile), "基本", "声明提醒", "假")) {
      AppendLog(CurrentSession(), "[系统]无法保存设置文件 " + RunPath(kWebSetFile) + "，下次启动仍会显示声明");
    }
  }
  close();
}

void DisclaimerWindow::OnDisclaimerRefuseButtonClicked() { EndProgram(0); }

bool DisclaimerWanted() { return ReadIniString(RunPath(kWebSetFile), "基本", "声明提醒", "真") == "真"; }

DisclaimerWindow* ShowDisclaimerIfWanted(QWidget* parent) {
  if (!DisclaimerWanted()) return nullptr;
  auto* window = new DisclaimerWindow(parent);
  window->setModal(false);
  window->show();
  return window;
}

}  // namespace yz
