#include "platform/browser/page_box_dialog.h"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QFormLayout>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTextDocument>
#include <QTextEdit>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/message_dialog.h"

namespace yz {

namespace {

// The boxes up now, each with the window it stands over.
struct OpenBox {
  QPointer<QWidget> window;
  QPointer<QDialog> box;
};
std::vector<OpenBox> g_openBoxes;

QString Title(const PageBox& box) {
  if (box.kind == PageBoxKind::Leave) return QStringLiteral("离开此页面");
  return QStringLiteral("%1 上的网页显示").arg(QString::fromStdString(box.host));
}

// Room a box leaves for a window manager's frame around it: the title bar
// above and a border on each side.
constexpr int kFrameRoom = 48;
// A line of a box's text is at most this wide, so a long text reads as a
// column; the screen may leave less.
constexpr int kTextWidth = 560;
// A box's text shows at least this many lines before it scrolls.
constexpr int kFewestLines = 3;
// How much of a site's own name for what it guards a password box shows.
constexpr int kRealmChars = 120;

QRect ScreenArea(QWidget* window) {
  QScreen* screen = window ? window->window()->screen() : nullptr;
  if (!screen) screen = QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry() : QRect(0, 0, 800, 600);
}

// A box's text: plain, selectable with the mouse, broken between words or,
// for a word longer than a line (an address), anywhere; as high as its
// lines, and scrolled inside once the box would leave the screen
// (FitToScreen).
QTextEdit* BoxText(const QString& text, QWidget* parent) {
  auto* view = new QTextEdit(parent);
  view->setObjectName(QStringLiteral("PageBoxMessage"));
  view->setReadOnly(true);
  view->setAcceptRichText(false);
  view->setPlainText(text);
  // It reads as the box's message, not as a field to type into, under the
  // program's skin too.
  view->setFrameShape(QFrame::NoFrame);
  view->viewport()->setAutoFillBackground(false);
  view->setStyleSheet(QStringLiteral("QTextEdit { background: transparent; border: none; }"));
  view->setTextInteractionFlags(Qt::TextSelectableByMouse);
  view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  view->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  view->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  return view;
}

// Sizes text to its longest line (or to atLeast), at most width with room
// for a scroll bar, and to the lines it then takes.
void SizeText(QTextEdit& text, int width, int atLeast = 0) {
  text.ensurePolished();
  QTextDocument& document = *text.document();
  int longest = 0;
  for (const QString& line : text.toPlainText().split(QLatin1Char('\n')))
    longest = std::max(longest, text.fontMetrics().horizontalAdvance(line));
  const int margins = 2 * static_cast<int>(std::ceil(document.documentMargin()));
  const int scrollBar = text.style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  const int lineWidth = std::min(std::max(longest + margins + 1, atLeast - scrollBar), width - scrollBar);
  text.setLineWrapMode(QTextEdit::FixedPixelWidth);
  text.setLineWrapColumnOrWidth(lineWidth);
  document.setTextWidth(lineWidth);
  text.setFixedSize(lineWidth + scrollBar, static_cast<int>(std::ceil(document.size().height())));
}

// Keeps dialog within the screen that window is on: its text no wider than
// a readable column and, when the box would be taller than the screen,
// scrolled inside; the box as wide as its title needs, as the program's
// own boxes are.
void FitToScreen(QDialog& dialog, QTextEdit& text, QWidget* window) {
  const QRect area = ScreenArea(window);
  const int sides = dialog.layout()->contentsMargins().left() + dialog.layout()->contentsMargins().right();
  const int widest = area.width() - kFrameRoom - sides;
  SizeText(text, std::min(kTextWidth, widest));
  dialog.setMinimumWidth(std::min(WholeCaptionWidth(dialog.windowTitle()), area.width() - kFrameRoom));
  // A short text under a long title takes the box's width, not a narrow
  // column at its left.
  if (const int inner = dialog.minimumWidth() - sides; inner > text.width()) SizeText(text, inner, inner);
  dialog.setMaximumWidth(area.width() - kFrameRoom);
  const int over = dialog.layout()->sizeHint().height() - (area.height() - kFrameRoom);
  if (over > 0) {
    const int fewest = kFewestLines * text.fontMetrics().lineSpacing();
    text.setFixedHeight(std::max(fewest, text.height() - over));
  }
  // Not adjustSize(): that keeps a window to two thirds of the screen.
  dialog.resize(dialog.sizeHint().expandedTo(dialog.minimumSize()).boundedTo(dialog.maximumSize()));
}

// A box that stands over window without being modal: Qt would drop the
// window's close button while a modal box is up, and a page that asks again
// and again would keep the player from leaving. The page keeps its window
// from taking input meanwhile. The window owns the box, as the window
// system knows it, so the box stays above it; it is centred over the
// window, within the screen.
void PlaceOver(QDialog& dialog, QWidget* window) {
  dialog.setWindowModality(Qt::NonModal);
  if (!window) return;
  dialog.winId();
  if (QWindow* handle = dialog.windowHandle(); handle && window->window()->windowHandle()) {
    handle->setTransientParent(window->window()->windowHandle());
  }
  const QRect area = ScreenArea(window);
  const QRect over = window->window()->frameGeometry();
  QRect box(QPoint(), dialog.size());
  box.moveCenter(over.center());
  // The frame's room on the right and below, the title bar's above.
  const int x = std::clamp(box.left(), area.left(), std::max(area.left(), area.right() - kFrameRoom - box.width()));
  const int y = std::clamp(box.top(), area.top() + kFrameRoom / 2,
                           std::max(area.top() + kFrameRoom / 2, area.bottom() - kFrameRoom / 2 - box.height()));
  dialog.move(x, y);
}

// Runs the box until the player answers or it is dismissed; true for OK.
bool RunOver(QDialog& dialog, QWidget* window) {
  PlaceOver(dialog, window);
  g_openBoxes.push_back({window, &dialog});
  QPointer<QDialog> guard = &dialog;
  if (window) QObject::connect(window, &QObject::destroyed, &dialog, &QDialog::reject);
  // Not exec(): that makes the box modal.
  QEventLoop loop;
  QObject::connect(&dialog, &QDialog::finished, &loop, &QEventLoop::quit);
  dialog.show();
  dialog.raise();
  dialog.activateWindow();
  loop.exec();
  const bool ok = dialog.result() == QDialog::Accepted;
  std::erase_if(g_openBoxes, [&](const OpenBox& open) { return open.box == guard || !open.box; });
  return ok;
}

QDialogButtonBox* Buttons(QDialog& dialog, const QString& ok, const QString& cancel) {
  auto* buttons = new QDialogButtonBox(&dialog);
  QPushButton* okButton = buttons->addButton(ok, QDialogButtonBox::AcceptRole);
  okButton->setObjectName(QStringLiteral("PageBoxOk"));
  okButton->setDefault(true);
  if (!cancel.isEmpty()) {
    buttons->addButton(cancel, QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("PageBoxCancel"));
  }
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  return buttons;
}

// A dialog window (Qt's default for a QDialog): the window system is told
// of a title and a close button, no minimise or maximise.
void MakeDialog(QDialog& dialog, const char* name, const QString& title) {
  dialog.setObjectName(QString::fromLatin1(name));
  dialog.setWindowTitle(title);
}

// The page's own words, cut to a readable length with a mark that there was
// more.
QString CutTo(const QString& text, int chars) {
  return text.size() <= chars ? text : text.left(chars) + QStringLiteral("…");
}

class ChinesePageBoxes : public PageBoxes {
 public:
  PageBoxAnswer Ask(QWidget* window, const PageBox& box) override {
    QDialog dialog;
    MakeDialog(dialog, "PageBox", Title(box));
    auto* column = new QVBoxLayout(&dialog);
    const QString text = box.kind == PageBoxKind::Leave
                             ? QStringLiteral("您确定要离开此页面吗？您所做的更改可能不会保存。")
                             : QString::fromStdString(box.text);
    QTextEdit* message = BoxText(text, &dialog);
    column->addWidget(message);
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
    FitToScreen(dialog, *message, window);
    PageBoxAnswer answer;
    answer.accepted = RunOver(dialog, window);
    if (field && answer.accepted) answer.text = field->text().toStdString();
    answer.stopPage = stop && stop->isChecked();
    return answer;
  }

  std::optional<PageCredentials> AskCredentials(QWidget* window, const std::string& host,
                                                const std::string& realm) override {
    QDialog dialog;
    MakeDialog(dialog, "PageCredentialsBox", QStringLiteral("需要登录"));
    auto* column = new QVBoxLayout(&dialog);
    QString text = QStringLiteral("%1 要求提供用户名和密码。").arg(QString::fromStdString(host));
    if (!realm.empty()) text += QStringLiteral("\n该网站说：%1").arg(CutTo(QString::fromStdString(realm), kRealmChars));
    QTextEdit* message = BoxText(text, &dialog);
    column->addWidget(message);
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
    FitToScreen(dialog, *message, window);
    if (!RunOver(dialog, window)) return std::nullopt;
    return PageCredentials{user->text().toStdString(), password->text().toStdString()};
  }

  void Dismiss(QWidget* window) override {
    // Copies: rejecting a box returns into its own Ask, which edits the list.
    const std::vector<OpenBox> open = g_openBoxes;
    for (const OpenBox& entry : open) {
      if (entry.box && entry.window == window) entry.box->reject();
    }
  }
};

ChinesePageBoxes g_chineseBoxes;
PageBoxes* g_boxes = nullptr;

}  // namespace

PageBoxes& CurrentPageBoxes() { return g_boxes ? *g_boxes : g_chineseBoxes; }
void SetPageBoxes(PageBoxes* boxes) { g_boxes = boxes; }

std::string PageBoxHost(const std::string& origin) {
  const QUrl url(QString::fromStdString(origin));
  QString host = url.host();
  if (!host.isEmpty() && url.port() != -1) host += QStringLiteral(":%1").arg(url.port());
  if (host.isEmpty()) host = url.isLocalFile() ? url.toLocalFile() : QString();
  if (host.isEmpty()) host = QStringLiteral("此网页");
  return host.toStdString();
}

}  // namespace yz
