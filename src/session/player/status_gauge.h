#pragma once
// One bar of the status panel: a filled share of its width and a caption
// over it.

#include <QString>
#include <QWidget>
#include <cstdint>

namespace yz {

class StatusGauge final : public QWidget {
  Q_OBJECT

 public:
  explicit StatusGauge(QWidget* parent = nullptr);

  // value / maximum of the width is filled, in the colour of the picture.
  void SetReading(int64_t value, int64_t maximum, const QString& text, int pictureIndex);
  // Filled pixels at the current width: value / maximum of it, truncated,
  // never beyond the bar; an empty bar while the maximum is 0 or below.
  int FillWidth() const;
  QString Text() const { return text_; }
  int PictureIndex() const { return pictureIndex_; }
  // Wide and tall enough for its text in the current font, never below the
  // bar's own 113 x 16.
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int64_t value_ = 0;
  int64_t maximum_ = 0;
  QString text_;
  int pictureIndex_ = 0;
};

}  // namespace yz
