/*
 * Shows a web page's own boxes (alerts, confirms, prompts, leave-page questions and login
 * requests) as Chinese dialogs placed over the page's window without being modal. Ask and
 * AskCredentials build a dialog on the stack and hand it to RunOver, which runs a nested event
 * loop and records the box with its window in g_openBoxes so that Dismiss can reject every box
 * over one window. CurrentPageBoxes gives the boxes set by SetPageBoxes, or the built-in Chinese
 * ones while none is set. PageBoxHost turns a page's origin into the host text shown in titles and
 * login text.
 */
#include "platform/page_box_dialog.h"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>
#include <vector>

namespace yz {

namespace {

// The boxes up now, each with the window it stands over.
struct OpenBox {
  QPointer<QWidget> window;
  QPointer<QDialog> box;
};
// Entries hold QPointers, so a box or window deleted elsewhere reads as null here rather than
// dangling.
std::vector<OpenBox> g_openBoxes;

QString Title(const PageBox& box) {
  if (box.kind == PageBoxKind::Leave) return QStringLiteral("离开此页面");
  return QStringLiteral("%1 上的网页显示").arg(QString::fromStdString(box.host));
}

// A box that stands over window without being modal: Qt would drop the
// window's close button while a modal box is up, and a page that asks again
// and again would keep the player from leaving. The page keeps its window
// from taking input meanwhile.
void PlaceOver(QDialog& dialog, QWidget* window) {
  dialog.setWindowModality(Qt::NonModal);
  if (!window) return;
  // Creates the native window now, so windowHandle() is not null and the transient parent can be
  // set before the box is shown.
  dialog.winId();
  if (QWindow* handle = dialog.windowHandle(); handle && window->window()->windowHandle()) {
    handle->setTransientParent(window->window()->windowHandle());
  }
  // Sizes the box to its layout before centring: a 400×150 box over a window centred at (960,540)
  // moves to (760,465).
  dialog.adjustSize();
  const QRect over = window->window()->frameGeometry();
  dialog.move(over.center() - QPoint(dialog.width() / 2, dialog.height() / 2));
}

// Runs the box until the player answers or it is dismissed; true for OK.
bool RunOver(QDialog& dialog, QWidget* window) {
  PlaceOver(dialog, window);
  g_openBoxes.push_back({window, &dialog});
  QPointer<QDialog> guard = &dialog;
  // A window destroyed while the box is up rejects it, which ends the loop below, so Ask never
  // waits on a window that is gone.
  if (window) QObject::connect(window, &QObject::destroyed, &dialog, &QDialog::reject);
  // Not exec(): that makes the box modal.
  QEventLoop loop;
  QObject::connect(&dialog, &QDialog::finished, &loop, &QEventLoop::quit);
  dialog.show();
  dialog.raise();
  dialog.activateWindow();
  // Other windows' events keep running in this loop, and Dismiss may reject this box from inside
  // it.
  loop.exec();
  const bool ok = dialog.result() == QDialog::Accepted;
  // Drops this box's entry, and also any entry whose box has since been deleted, so the list does
  // not keep stale entries.
  std::erase_if(g_openBoxes, [&](const OpenBox& open) { return open.box == guard || !open.box; });
  return ok;
}

QDialogButtonBox* Buttons(QDialog& dialog, const QString& ok, const QString& cancel) {
  auto* buttons = new QDialogButtonBox(&dialog);
  QPushButton* okButton = buttons->addButton(ok, QDialogButtonBox::AcceptRole);
  okButton->setObjectName(QStringLiteral("PageBoxOk"));
  okButton->setDefault(true);
  // An empty cancel text leaves the box with OK alone, as an alert needs.
  if (!cancel.isEmpty()) {
    buttons->addButton(cancel, QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("PageBoxCancel"));
  }
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  return buttons;
}

QLabel* PlainLabel(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  // Text can be selected and copied but is never treated as markup or links.
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  return label;
}

class ChinesePageBoxes : public PageBoxes {
 public:
  PageBoxAnswer Ask(QWidget* window, const PageBox& box) override {
    QDialog dialog;
    dialog.setObjectName(QStringLiteral("PageBox"));
    dialog.setWindowTitle(Title(box));
    auto* column = new QVBoxLayout(&dialog);
    const QString text = box.kind == PageBoxKind::Leave
                             ? QStringLiteral("您确定要离开此页面吗？您所做的更改可能不会保存。")
                             : QString::fromStdString(box.text);
    column->addWidget(PlainLabel(text, &dialog));
    QLineEdit* field = nullptr;
    if (box.kind == PageBoxKind::Prompt) {
      field = new QLineEdit(QString::fromStdString(box.defaultText), &dialog);
      field->setObjectName(QStringLiteral("PageBoxText"));
      column->addWidget(field);
    }
    QCheckBox* stop = nullptr;
    if (box.offerStop) {
      stop = new QCheckBox(QStringLiteral("禁止此页面再显示对话框"), &dialog);
      stop->setObjectName(QStringLiteral("PageBoxStop"));
      column->addWidget(stop);
    }
    switch (box.kind) {
      case PageBoxKind::Alert:
        column->addWidget(Buttons(dialog, QStringLiteral("确定"), QString()));
        break;
      case PageBoxKind::Confirm:
      case PageBoxKind::Prompt:
        column->addWidget(Buttons(dialog, QStringLiteral("确定"), QStringLiteral("取消")));
        break;
      case PageBoxKind::Leave:
        column->addWidget(Buttons(dialog, QStringLiteral("离开"), QStringLiteral("取消")));
        break;
    }
    if (field) field->setFocus();
    PageBoxAnswer answer;
    answer.accepted = RunOver(dialog, window);
    // A cancelled prompt leaves answer.text at its default; the typed text is returned only for
    // OK.
    if (field && answer.accepted) answer.text = field->text().toStdString();
    // The stop choice is reported whether the box was accepted or cancelled.
    answer.stopPage = stop && stop->isChecked();
    return answer;
  }

  std::optional<PageCredentials> AskCredentials(QWidget* window, const std::string& host,
                                                const std::string& realm) override {
    QDialog dialog;
    dialog.setObjectName(QStringLiteral("PageCredentialsBox"));
    dialog.setWindowTitle(QStringLiteral("需要登录"));
    auto* column = new QVBoxLayout(&dialog);
    QString text = QStringLiteral("%1 要求提供用户名和密码。").arg(QString::fromStdString(host));
    // The site's own wording goes on a line of its own, and only when the realm is not empty.
    if (!realm.empty()) text += QStringLiteral("\n该网站说：%1").arg(QString::fromStdString(realm));
    column->addWidget(PlainLabel(text, &dialog));
    auto* form = new QFormLayout();
    auto* user = new QLineEdit(&dialog);
    user->setObjectName(QStringLiteral("PageBoxUser"));
    auto* password = new QLineEdit(&dialog);
    password->setObjectName(QStringLiteral("PageBoxPassword"));
    password->setEchoMode(QLineEdit::Password);
    form->addRow(QStringLiteral("用户名："), user);
    form->addRow(QStringLiteral("密码："), password);
    column->addLayout(form);
    column->addWidget(Buttons(dialog, QStringLiteral("登录"), QStringLiteral("取消")));
    user->setFocus();
    if (!RunOver(dialog, window)) return std::nullopt;
    // The fields are returned as typed; either may be empty.
    return PageCredentials{user->text().toStdString(), password->text().toStdString()};
  }

  void Dismiss(QWidget* window) override {
    // Copies: rejecting a box returns into its own Ask, which edits the list.
    const std::vector<OpenBox> open = g_openBoxes;
    for (const OpenBox& entry : open) {
      // With a null window, this matches entries whose window was null or has since been deleted.
      if (entry.box && entry.window == window) entry.box->reject();
    }
  }
};

ChinesePageBoxes g_chineseBoxes;
PageBoxes* g_boxes = nullptr;

}  // namespace

// Falls back to the built-in boxes whenever SetPageBoxes was given nullptr or never called.
PageBoxes& CurrentPageBoxes() { return g_boxes ? *g_boxes : g_chineseBoxes; }
void SetPageBoxes(PageBoxes* boxes) { g_boxes = boxes; }

std::string PageBoxHost(const std::string& origin) {
  const QUrl url(QString::fromStdString(origin));
  QString host = url.host();
  if (!host.isEmpty() && url.port() != -1) host += QStringLiteral(":%1").arg(url.port());
  // An origin with no host shows its local path when it is a file URL; anything else falls through
  // to the generic wording below.
  if (host.isEmpty()) host = url.isLocalFile() ? url.toLocalFile() : QString();
  if (host.isEmpty()) host = QStringLiteral("此网页");
  return host.toStdString();
}

}  // namespace yz
