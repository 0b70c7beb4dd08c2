#include "session/player/status_gauge.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace yz {
namespace {

// The bar colours by picture number: experience, health and power, and the
// capacity bars' light blue, green and magenta; any other number paints
// grey.
struct PictureColour {
  int picture;
  QRgb colour;
};
constexpr PictureColour kPictureColours[] = {
    {2, qRgb(0x3c, 0xa5, 0x4a)},  {4, qRgb(0x3f, 0x7f, 0xd9)},  {10, qRgb(0xc8, 0x3c, 0xc8)},
    {12, qRgb(0xd9, 0x3f, 0x3f)}, {14, qRgb(0x6c, 0xc0, 0xf0)}, {16, qRgb(0x4c, 0xb8, 0x4c)},
};

QColor ColourOfPicture(int picture) {
  for (const PictureColour& row : kPictureColours) {
    if (row.picture == picture) return QColor(row.colour);
  }
  return QColor(Qt::gray);
}

constexpr int kBarWidth = 113;
constexpr int kBarHeight = 16;
// The text stands near the left edge, one pixel below the top edge.
constexpr int kTextLeft = 2;
constexpr int kTextTop = 1;

}  // namespace

StatusGauge::StatusGauge(QWidget* parent) : QWidget(parent) {}

void StatusGauge::SetReading(int64_t value, int64_t maximum, const QString& text, int pictureIndex) {
  value_ = value;
  maximum_ = maximum;
  pictureIndex_ = pictureIndex;
  if (text != text_) {
    text_ = text;
    // A longer text may need a wider bar.
    updateGeometry();
  }
  update();
}

QSize StatusGauge::sizeHint() const {
  constexpr int kTextMargin = 6;
  const QFontMetrics metrics = fontMetrics();
  return QSize(std::max(kBarWidth, metrics.horizontalAdvance(text_) + kTextMargin),
               std::max(kBarHeight, metrics.height() + kTextTop));
}

int StatusGauge::FillWidth() const {
  if (maximum_ <= 0 || value_ <= 0) return 0;
  const double share = static_cast<double>(value_) / static_cast<double>(maximum_);
  const double pixels = std::trunc(std::min(share, 1.0) * width());
  return static_cast<int>(pixels);
}

void StatusGauge::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().color(QPalette::Base));
  painter.fillRect(QRect(0, 0, FillWidth(), height()), ColourOfPicture(pictureIndex_));
  painter.setPen(palette().color(QPalette::Text));
  // drawText with a plain QString never interprets markup.
  painter.drawText(QRect(kTextLeft, kTextTop, width() - kTextLeft, height() - kTextTop), Qt::AlignLeft | Qt::AlignTop,
                   text_);
}

}  // namespace yz
