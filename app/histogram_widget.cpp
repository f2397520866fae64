#include "histogram_widget.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace unveil {
namespace {

constexpr int kValues = 256;
constexpr int kMargin = 4;
constexpr int kPlotHeight = 96;
const QColor kChannelColours[3] = {QColor(255, 80, 80), QColor(80, 220, 80), QColor(100, 140, 255)};

}  // namespace

HistogramWidget::HistogramWidget(QWidget* parent) : QWidget(parent) {
  setFixedSize(kValues + 2 * kMargin, kPlotHeight + 2 * kMargin);
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void HistogramWidget::setHistograms(const ChannelHistograms& histograms,
                                    std::optional<FoundPoints> points) {
  std::int64_t largest = 1;
  for (int channel = 0; channel < 3; ++channel) {
    for (int value = 0; value < kValues; ++value)
      largest = std::max(largest, histograms.count(channel, value));
  }
  const double top = std::log1p(static_cast<double>(largest));
  for (int channel = 0; channel < 3; ++channel) {
    heights_[channel].resize(kValues);
    for (int value = 0; value < kValues; ++value)
      heights_[channel][value] =
          std::log1p(static_cast<double>(histograms.count(channel, value))) / top;
  }
  points_ = points;
  update();
}

void HistogramWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), QColor(0, 0, 0, 180));
  painter.setRenderHint(QPainter::Antialiasing);
  const double bottom = kMargin + kPlotHeight;
  for (int channel = 0; channel < 3; ++channel) {
    if (heights_[channel].empty()) continue;
    QPainterPath path;
    for (int value = 0; value < kValues; ++value) {
      const QPointF point(kMargin + value + 0.5, bottom - heights_[channel][value] * kPlotHeight);
      if (value == 0) {
        path.moveTo(point);
      } else {
        path.lineTo(point);
      }
    }
    painter.setPen(QPen(kChannelColours[channel], 1.2));
    painter.drawPath(path);
  }
  if (!points_) return;
  painter.setRenderHint(QPainter::Antialiasing, false);
  for (int channel = 0; channel < 3; ++channel) {
    painter.setPen(QPen(kChannelColours[channel], 1, Qt::DashLine));
    for (const std::int32_t value : {points_->white[channel], points_->black[channel]})
      painter.drawLine(kMargin + value, kMargin, kMargin + value, static_cast<int>(bottom));
  }
}

}  // namespace unveil
