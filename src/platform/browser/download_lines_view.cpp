#include "platform/browser/download_lines_view.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QMainWindow>
#include <QPointer>
#include <QResizeEvent>
#include <QStatusBar>
#include <QToolButton>
#include <algorithm>
#include <array>
#include <map>
#include <utility>
#include <vector>

#include "platform/data_size.h"

namespace yz {
namespace {

constexpr char kStatusLabel[] = "DownloadStatus";
constexpr char kLineLabel[] = "DownloadLine";
constexpr char kCancelButton[] = "CancelDownload";
constexpr char kTakeButton[] = "TakeRefused";
constexpr char kCloseButton[] = "CloseLine";
constexpr char kHomeWatched[] = "yzDownloadLinesWatched";
constexpr char kEndedLine[] = "yzEndedDownloadLine";

// A window's status bar gets a place of ours on the right, so the window's
// panes (the player and the server during a login) stay visible. It holds
// one line per download, in the order they began, sharing the room so that
// however many run each keeps its word, its share and part of its name,
// and each one's end stays readable beside the others' progress; the
// window's panes keep their own text. A running download's line has a 取消
// that ends it. Lines of ended downloads go when the next download the
// player asked for begins; a dropped download's word replaces only an
// earlier such word. The word on what was refused the page carries the
// player's last word on it: a button that takes it (their press, as though
// they had asked for it) and a 关闭, either of which ends the line.
//
// A line belongs to the download's window and stands there while that
// window is shown. While it is not (closed, or hidden by a login), the line
// and its 取消 stand in the window set by ShowDownloadsAwayFromTheirWindowIn
// (the main window), so a running download never goes on out of reach; the
// line goes back once its window shows again. The lines are kept here and
// their widgets made wherever they stand, as a closed window takes its own
// widgets with it.

// A line's text: whole when it fits the room the status bar gives it, else
// cut, whole on hover. A download's line cuts its name (in the middle,
// where a path's folders are) and keeps what happens and how far it has
// come. A refusal's line keeps the name of what was refused in sight: the
// words before it give way first, then those after it, and the name last.
// The least width keeps about ten letters of the name: enough for the ends
// of two names that begin alike ("…part-2.bin", "…part-3.bin") to tell them
// apart. A refusal's keeps about sixteen, with a "…" on each side: the
// player decides on it by the name, so a usual file name stays whole. Lines
// that do not fit side by side at that width take a row each. A refusal
// alone in a row narrower still (a window narrower than the browser
// window's least) cuts its name further, down to a few letters, and keeps
// its buttons whole.
class LineLabel final : public QLabel {
 public:
  explicit LineLabel(bool refusal) : refusal_(refusal) {
    setObjectName(QLatin1String(kLineLabel));
    setTextFormat(Qt::PlainText);
  }

  void SetWords(const DownloadLineWords& words) {
    words_ = words;
    updateGeometry();
    Fit();
  }

  QSize sizeHint() const override { return {Padded(Advance(words_.Whole())), QLabel::sizeHint().height()}; }
  QSize minimumSizeHint() const override {
    const int letters = refusal_ ? 16 : 10;
    const int name = std::min(Advance(words_.name), Advance(kCut) + letters * fontMetrics().averageCharWidth());
    const int around = refusal_ ? Least(words_.head) + Least(words_.tail) : Advance(words_.head + words_.tail);
    return {Padded(std::min(around + name, Advance(words_.Whole()))), QLabel::minimumSizeHint().height()};
  }
  // How much less than its least width the line can do with, alone in its
  // row: a refusal's, down to a few letters.
  int Spare() const {
    if (!refusal_) return 0;
    const int few = std::min(Advance(words_.Whole()), Advance(kCut) + 4 * fontMetrics().averageCharWidth());
    return std::max(minimumSizeHint().width() - Padded(few), 0);
  }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QLabel::resizeEvent(event);
    Fit();
  }

 private:
  static constexpr QChar kCut{0x2026};
  enum Part { kHead, kName, kTail };

  int Advance(const QString& text) const { return fontMetrics().horizontalAdvance(text); }
  int Advance(QChar letter) const { return fontMetrics().horizontalAdvance(letter); }
  // The least a part of a refusal's words is cut down to.
  int Least(const QString& part) const { return std::min(Advance(part), Advance(kCut)); }
  int Padded(int width) const {
    const QMargins margins = contentsMargins();
    return width + margins.left() + margins.right() + 2 * margin();
  }
  void Fit() {
    const int room = contentsRect().width() - 2 * margin();
    const QString whole = words_.Whole();
    const std::array<QString, 3> words{words_.head, words_.name, words_.tail};
    std::array<QString, 3> shown = words;
    const auto joined = [&shown] { return shown[kHead] + shown[kName] + shown[kTail]; };
    const std::vector<Part> givingWay = refusal_ ? std::vector<Part>{kHead, kTail, kName} : std::vector<Part>{kName};
    for (const Part part : givingWay) {
      const Qt::TextElideMode cut = part == kName ? Qt::ElideMiddle : Qt::ElideRight;
      for (int partRoom = room - (Advance(joined()) - Advance(shown[part]));
           Advance(joined()) > room && shown[part].size() > 1; partRoom -= 2) {
        shown[part] = partRoom > Advance(kCut) ? fontMetrics().elidedText(words[part], cut, partRoom) : QString(kCut);
        if (shown[part].isEmpty()) shown[part] = kCut;
      }
    }
    QString text = joined();
    // In a room narrower than the least (a window narrower than one line)
    // the whole text is cut.
    if (Advance(text) > room) text = fontMetrics().elidedText(whole, Qt::ElideMiddle, room);
    setText(text);
    setToolTip(text == whole ? QString() : whole);
  }

  bool refusal_;
  DownloadLineWords words_;
};

// The lines of a status bar, in the order the downloads began: side by
// side while each gets at least its least width, else in as few rows as
// that takes (the status bar grows by a row for each), the lines spread
// evenly over them. In a row each line gets its least width, and what is
// left goes in equal shares to the lines that are not whole yet: first to
// those that still say something new (a running download, a refusal the
// player may act on), then to those of ended downloads.
class LinesLayout final : public QLayout {
 public:
  explicit LinesLayout(QWidget* parent) : QLayout(parent) {
    setContentsMargins(0, 0, 0, 0);
    setSpacing(6);
  }
  ~LinesLayout() override {
    for (QLayoutItem* item : items_) delete item;
  }
  LinesLayout(const LinesLayout&) = delete;
  LinesLayout& operator=(const LinesLayout&) = delete;

  void Insert(int index, QWidget* line) {
    addChildWidget(line);
    items_.insert(items_.begin() + std::clamp<qsizetype>(index, 0, std::ssize(items_)), new QWidgetItem(line));
    invalidate();
  }

  void addItem(QLayoutItem* item) override { items_.push_back(item); }
  int count() const override { return static_cast<int>(items_.size()); }
  QLayoutItem* itemAt(int index) const override {
    return index >= 0 && index < count() ? items_[static_cast<std::size_t>(index)] : nullptr;
  }
  QLayoutItem* takeAt(int index) override {
    if (index < 0 || index >= count()) return nullptr;
    QLayoutItem* item = items_[static_cast<std::size_t>(index)];
    items_.erase(items_.begin() + index);
    return item;
  }
  Qt::Orientations expandingDirections() const override { return {}; }
  // A line more, a line less or a line's new text changes the room the
  // lines ask for: the status bar asks again.
  void invalidate() override {
    QLayout::invalidate();
    if (QWidget* lines = parentWidget()) lines->updateGeometry();
  }

  // All in one row, each whole.
  QSize sizeHint() const override {
    int width = 0;
    for (QLayoutItem* item : items_) width += item->sizeHint().width();
    return {width + Gaps(count()), RowHeight()};
  }
  // The widest line alone in its row, in as many rows as the width last
  // given takes.
  QSize minimumSize() const override {
    int width = 0;
    for (QLayoutItem* item : items_) {
      const auto* line =
          item->widget() ? dynamic_cast<const LineLabel*>(item->widget()->findChild<QLabel*>(QLatin1String(kLineLabel)))
                         : nullptr;
      width = std::max(width, item->minimumSize().width() - (line ? line->Spare() : 0));
    }
    return {width, rows_ * RowHeight()};
  }

  void setGeometry(const QRect& rect) override {
    QLayout::setGeometry(rect);
    const int perRow = LinesPerRow(rect.width());
    const int rows = items_.empty() ? 1 : static_cast<int>((items_.size() + perRow - 1) / perRow);
    const int height = RowHeight();
    for (int first = 0, row = 0; first < count(); first += perRow, ++row) {
      const int last = std::min(count(), first + perRow);
      const std::vector<int> widths = ShareRow(first, last, rect.width());
      int x = rect.x();
      for (int i = first; i < last; ++i) {
        items_[static_cast<std::size_t>(i)]->setGeometry(
            QRect(x, rect.y() + row * height, widths[static_cast<std::size_t>(i - first)], height));
        x += widths[static_cast<std::size_t>(i - first)] + spacing();
      }
    }
    if (rows != rows_) {
      rows_ = rows;
      // The status bar takes its height from ours: asked once this
      // layout has returned.
      if (QWidget* lines = parentWidget()) lines->updateGeometry();
    }
  }

 private:
  int Gaps(int lines) const { return std::max(lines - 1, 0) * spacing(); }
  int RowHeight() const {
    int height = 0;
    for (QLayoutItem* item : items_) height = std::max(height, item->sizeHint().height());
    return height;
  }
  bool RowFits(int first, int last, int width) const {
    int least = Gaps(last - first);
    for (int i = first; i < last; ++i) least += items_[static_cast<std::size_t>(i)]->minimumSize().width();
    return least <= width;
  }
  // The fewest rows whose lines each get their least width, spread evenly.
  int LinesPerRow(int width) const {
    const int n = count();
    for (int rows = 1; rows < n; ++rows) {
      const int perRow = (n + rows - 1) / rows;
      bool fits = true;
      for (int first = 0; first < n && fits; first += perRow) fits = RowFits(first, std::min(n, first + perRow), width);
      if (fits) return perRow;
    }
    return 1;
  }
  std::vector<int> ShareRow(int first, int last, int width) const {
    std::vector<int> widths;
    std::vector<int> wanted;
    int left = width - Gaps(last - first);
    for (int i = first; i < last; ++i) {
      const QLayoutItem* item = items_[static_cast<std::size_t>(i)];
      widths.push_back(item->minimumSize().width());
      wanted.push_back(std::max(item->sizeHint().width(), widths.back()));
      left -= widths.back();
    }
    // A line alone in a row narrower than its least width takes the row.
    if (left < 0 && widths.size() == 1) widths[0] = width;
    // The lines of ended downloads are served last.
    for (const bool ended : {false, true}) {
      const auto serves = [&](std::size_t i) {
        const QWidget* line = items_[static_cast<std::size_t>(first) + i]->widget();
        return (line && line->property(kEndedLine).toBool()) == ended && widths[i] < wanted[i];
      };
      for (;;) {
        int short_ = 0;
        for (std::size_t i = 0; i < widths.size(); ++i) short_ += serves(i) ? 1 : 0;
        if (left <= 0 || short_ == 0) break;
        const int share = std::max(left / short_, 1);
        for (std::size_t i = 0; i < widths.size() && left > 0; ++i) {
          if (!serves(i)) continue;
          const int more = std::min({share, wanted[i] - widths[i], left});
          widths[i] += more;
          left -= more;
        }
      }
    }
    return widths;
  }

  std::vector<QLayoutItem*> items_;
  int rows_ = 1;
};

// A status bar's lines.
class DownloadLines final : public QWidget {
 public:
  explicit DownloadLines(QWidget* parent) : QWidget(parent) {
    setObjectName(QLatin1String(kStatusLabel));
    new LinesLayout(this);
  }
  LinesLayout* Rows() const { return static_cast<LinesLayout*>(layout()); }
};

struct Line {
  quint32 id;
  bool asked;  // a download the player asked for (else a dropped one)
  bool ended;
  DownloadLineWords words;
  std::function<void()> cancel;  // while it runs
  QPointer<QWidget> home;        // the download's window
  // A refusal's: its 关闭, and the button that takes what was refused
  // (none when there is nothing to take).
  bool refusal;
  QString take;
  std::function<void()> taken;
  // Where it stands now.
  QPointer<QWidget> row;
  QPointer<LineLabel> label;
  QPointer<QToolButton> cancelButton;
};

std::vector<Line> g_lines;
quint32 g_nextOwnId = 0x80000000u;
// Held as a widget: it may be asked for while it is being destroyed.
QPointer<QWidget> g_away;

DownloadLines* LinesOf(QWidget* window) {
  auto* main = qobject_cast<QMainWindow*>(window);
  if (!main) return nullptr;
  QStatusBar* bar = main->statusBar();
  auto* lines = bar->findChild<DownloadLines*>(QLatin1String(kStatusLabel), Qt::FindDirectChildrenOnly);
  if (!lines) {
    lines = new DownloadLines(bar);
    bar->addPermanentWidget(lines);
  }
  return lines;
}

void Unplace(Line& line) {
  if (!line.row) return;
  if (QLayout* rows = line.row->parentWidget() ? line.row->parentWidget()->layout() : nullptr)
    rows->removeWidget(line.row);
  // Out of its status bar at once, deleted later: this may run inside its
  // own 取消's click.
  line.row->hide();
  line.row->setParent(nullptr);
  line.row->deleteLater();
  line.row = nullptr;
}

void MakeRow(Line& line, DownloadLines& lines) {
  line.row = new QWidget(&lines);
  auto* row = new QHBoxLayout(line.row);
  row->setContentsMargins(0, 0, 0, 0);
  line.label = new LineLabel(line.refusal);
  row->addWidget(line.label);
  line.cancelButton = nullptr;
  if (line.cancel) {
    line.cancelButton = new QToolButton;
    line.cancelButton->setObjectName(QLatin1String(kCancelButton));
    line.cancelButton->setText(QStringLiteral("取消"));
    QObject::connect(line.cancelButton, &QToolButton::clicked, line.cancelButton, line.cancel);
    row->addWidget(line.cancelButton);
  }
  const quint32 id = line.id;
  if (line.taken) {
    auto* take = new QToolButton;
    take->setObjectName(QLatin1String(kTakeButton));
    take->setText(line.take);
    // The line goes before what it names is taken: taking may bring a
    // question of its own up.
    QObject::connect(take, &QToolButton::clicked, take, [id] {
      const auto found = std::find_if(g_lines.begin(), g_lines.end(), [id](const Line& l) { return l.id == id; });
      if (found == g_lines.end()) return;
      const std::function<void()> taken = found->taken;
      EndDownloadLine(id);
      taken();
    });
    row->addWidget(take);
  }
  if (line.refusal) {
    auto* close = new QToolButton;
    close->setObjectName(QLatin1String(kCloseButton));
    close->setText(QStringLiteral("关闭"));
    QObject::connect(close, &QToolButton::clicked, close, [id] { EndDownloadLine(id); });
    row->addWidget(close);
  }
  line.row->setProperty(kEndedLine, line.ended && !line.refusal);
  line.label->SetWords(line.words);
  line.row->show();
}

// Puts every line where it stands now, in the order the downloads began.
// A line with no window left to stand in goes.
void PlaceLines() {
  std::map<DownloadLines*, int> placed;
  std::erase_if(g_lines, [&placed](Line& line) {
    QWidget* window = line.home;
    // A refusal names what its page was refused: it stands only in that
    // page's window.
    if (!line.refusal && (!line.home || (!line.home->isVisible() && g_away))) window = g_away;
    DownloadLines* lines = window ? LinesOf(window) : nullptr;
    if (line.row && line.row->parentWidget() != lines) Unplace(line);
    if (!lines) return true;
    if (!line.row) MakeRow(line, *lines);
    lines->Rows()->removeWidget(line.row);
    lines->Rows()->Insert(placed[lines]++, line.row);
    return false;
  });
}

// A line follows its window's showing and hiding.
class HomeWatch final : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show || event->type() == QEvent::Hide)
      QMetaObject::invokeMethod(this, &PlaceLines, Qt::QueuedConnection);
    return QObject::eventFilter(watched, event);
  }
};

void WatchHome(QWidget* window) {
  static QPointer<HomeWatch> watch;
  if (!window || window->property(kHomeWatched).toBool()) return;
  if (!watch) watch = new HomeWatch(qApp);
  window->setProperty(kHomeWatched, true);
  // A window hides before it goes, so its lines move before its widgets go.
  window->installEventFilter(watch);
}

// The lines of ended downloads that line replaces go, and line comes.
void AddLine(Line line) {
  std::erase_if(g_lines, [&line](Line& earlier) {
    const bool goes = earlier.ended && (line.asked || !earlier.asked) && (earlier.home == line.home || !earlier.home);
    if (goes) Unplace(earlier);
    return goes;
  });
  // A download whose window has closed stands where lines away from their
  // window do.
  if (line.home && !qobject_cast<QMainWindow*>(line.home.data())) return;
  WatchHome(line.home);
  g_lines.push_back(std::move(line));
  PlaceLines();
}

}  // namespace

void BeginDownloadLine(QWidget* window, quint32 id, const DownloadLineWords& words, bool asked,
                       const std::function<void()>& cancel) {
  AddLine(Line{id, asked, !cancel, words, cancel, window, false, {}, {}, nullptr, nullptr, nullptr});
}

void BeginRefusalLine(QWidget* window, quint32 id, const DownloadLineWords& words, const QString& take,
                      const std::function<void()>& taken) {
  AddLine(Line{id, false, true, words, {}, window, true, take, taken, nullptr, nullptr, nullptr});
}

quint32 NewLineId() { return g_nextOwnId++; }

void EndDownloadLine(quint32 id) {
  std::erase_if(g_lines, [id](Line& line) {
    if (line.id != id) return false;
    Unplace(line);
    return true;
  });
}

void UpdateDownloadLine(QWidget*, quint32 id, const DownloadLineWords& words, bool ended) {
  for (Line& line : g_lines) {
    if (line.id != id) continue;
    line.words = words;
    if (ended && line.row) line.row->setProperty(kEndedLine, !line.refusal);
    if (line.label) line.label->SetWords(words);
    if (!ended) continue;
    line.ended = true;
    line.cancel = nullptr;
    if (line.cancelButton) {
      line.cancelButton->hide();
      line.cancelButton->deleteLater();
      line.cancelButton = nullptr;
    }
  }
}

// The share that has come, or, while the size is not known (the engine
// gives −1 until it has the server's answer, 0 for a server that sends no
// length), the bytes that have come.
DownloadLineWords DownloadProgressWords(const QString& name, qint64 received, qint64 total) {
  const QString head = QStringLiteral("正在下载：");
  if (total <= 0) return {head, name, QStringLiteral("（已收到 %1）").arg(DataSizeText(std::max<qint64>(received, 0)))};
  return {head, name, QStringLiteral("（%1%）").arg(received * 100 / total)};
}

void ShowDownloadsAwayFromTheirWindowIn(QMainWindow* window) {
  g_away = window;
  PlaceLines();
}

QWidget* DownloadsAwayFromTheirWindow() { return g_away; }

int RunningDownloads(const QWidget* window) {
  return static_cast<int>(std::count_if(g_lines.begin(), g_lines.end(), [window](const Line& line) {
    return line.cancel && (!window || line.home == window);
  }));
}

void CancelRunningDownloads(const QWidget* window) {
  // A 取消 may end its line at once.
  std::vector<std::function<void()>> cancels;
  for (const Line& line : g_lines) {
    if (line.cancel && (!window || line.home == window)) cancels.push_back(line.cancel);
  }
  for (const std::function<void()>& cancel : cancels) cancel();
}

}  // namespace yz
