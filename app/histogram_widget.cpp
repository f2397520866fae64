/*
 * Turns per-channel counts into bins and paints them as curves on a logarithmic scale.
 * setHistograms derives the bin width, the bin means and the top of the scale and stores them with
 * the points to mark; paintEvent only reads that state and fits it to the current size. All three
 * channels share one bin width and one scale, so their curves can be compared directly.
 */
#include "histogram_widget.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace unveil {
namespace {

constexpr int kValues = 256;
// The plot, and the room for the labels left of it and below it.
constexpr int kPlotWidth = 512;
constexpr int kPlotHeight = 200;
constexpr int kLeft = 40;
constexpr int kTop = 8;
constexpr int kRight = 8;
constexpr int kBottom = 20;
constexpr int kMostBinWidth = 16;
const QColor kChannelColours[3] = {QColor(255, 80, 80), QColor(80, 220, 80), QColor(100, 140, 255)};

// The height of a count on the log scale, 0 … 1 of the plot.
double heightOf(double count, double top) {
  // Adding 1 puts a count of 0 at height 0 and keeps the logarithm defined, while a count equal to
  // the top gives 1. With a top of 1000, a count of 10 reaches about 0.35.
  return std::log10(1.0 + count) / std::log10(1.0 + top);
}

QString countLabel(double power) {
  static const char* const kLabels[] = {"1",    "10", "100", "1k",   "10k",
                                        "100k", "1M", "10M", "100M", "1G"};
  const auto index = static_cast<std::size_t>(power);
  return index < std::size(kLabels) ? QString::fromLatin1(kLabels[index])
                                    : QStringLiteral("1e%1").arg(index);
}

}  // namespace

int histogramBinWidth(const ChannelHistograms& histograms) {
  int widest = 1;
  for (int channel = 0; channel < 3; ++channel) {
    int first = -1;
    int last = -1;
    int used = 0;
    for (int value = 0; value < kValues; ++value) {
      if (histograms.count(channel, value) == 0) continue;
      if (first < 0) first = value;
      last = value;
      ++used;
    }
    // Fewer than two values in use have no spacing to measure, and none at all would divide by
    // zero below.
    if (used < 2) continue;
    const int span = last - first + 1;
    // The mean spacing rounded up: the even values 0 … 254 have a span of 255 with 128 in use,
    // which gives 2. The channel with the widest spacing decides for all.
    widest = std::max(widest, (span + used - 1) / used);
  }
  return std::min(widest, kMostBinWidth);
}

HistogramWidget::HistogramWidget(QWidget* parent) : QWidget(parent) {
  resize(kLeft + kPlotWidth + kRight, kTop + kPlotHeight + kBottom);
  // Lets the mouse reach whatever lies beneath the widget.
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void HistogramWidget::fitInto(QSize room) {
  constexpr int kLeast = 2;
  // The limits work out at 304 × 128 and 560 × 228, so the widget overlaps a room smaller than the
  // lower one.
  resize(
      std::clamp(room.width(), kLeft + kPlotWidth / kLeast + kRight, kLeft + kPlotWidth + kRight),
      std::clamp(room.height(), kTop + kPlotHeight / kLeast + kBottom,
                 kTop + kPlotHeight + kBottom));
}

void HistogramWidget::setHistograms(const ChannelHistograms& histograms,
                                    std::optional<FoundPoints> points) {
  binWidth_ = histogramBinWidth(histograms);
  // Rounded up so that the last values get a bin too: a width of 3 gives 86 bins, the last holding
  // only value 255.
  const int bins = (kValues + binWidth_ - 1) / binWidth_;
  double largest = 1;
  for (int channel = 0; channel < 3; ++channel) {
    counts_[channel].assign(static_cast<std::size_t>(bins), 0.0);
    for (int bin = 0; bin < bins; ++bin) {
      const int first = bin * binWidth_;
      const int end = std::min(first + binWidth_, kValues);
      double sum = 0;
      for (int value = first; value < end; ++value)
        sum += static_cast<double>(histograms.count(channel, value));
      // Dividing by the values actually in the bin keeps a short last bin on the same scale as the
      // others.
      counts_[channel][static_cast<std::size_t>(bin)] = sum / (end - first);
      largest = std::max(largest, sum / (end - first));
    }
  }
  // Rounded up to a power of ten, so 2500 gives 10000. Since largest starts at 1, an empty
  // histogram still gets a top of 1 and a usable scale.
  top_ = std::pow(10.0, std::ceil(std::log10(largest)));
  points_ = points;
  update();
}

void HistogramWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), QColor(0, 0, 0, 180));
  QFont small = font();
  small.setPixelSize(10);
  painter.setFont(small);
  // The plot takes what the labels leave of the widget.
  const int plotWidth = width() - kLeft - kRight;
  const int plotHeight = height() - kTop - kBottom;
  const double bottom = kTop + plotHeight;
  const double perValue = static_cast<double>(plotWidth) / kValues;
  const auto xOf = [&](double value) { return kLeft + value * perValue; };

  // The scale: a line and a label at each power of ten, values along the
  // bottom.
  painter.setPen(QColor(255, 255, 255, 70));
  // Rounded rather than truncated, as the logarithm may come out just below a whole number and
  // lose the top line.
  const int powers = static_cast<int>(std::lround(std::log10(top_)));
  for (int power = 0; power <= powers; ++power) {
    const double y = bottom - heightOf(std::pow(10.0, power), top_) * plotHeight;
    painter.setPen(QColor(255, 255, 255, 70));
    painter.drawLine(QPointF(kLeft, y), QPointF(kLeft + plotWidth, y));
    painter.setPen(QColor(220, 220, 220));
    painter.drawText(QRectF(0, y - 6, kLeft - 4, 12), Qt::AlignRight | Qt::AlignVCenter,
                     countLabel(power));
  }
  for (const int value : {0, 64, 128, 192, 255}) {
    painter.drawText(QRectF(xOf(value + 0.5) - 20, bottom + 2, 40, kBottom - 4), Qt::AlignCenter,
                     QString::number(value));
  }

  painter.setRenderHint(QPainter::Antialiasing);
  for (int channel = 0; channel < 3; ++channel) {
    const std::vector<double>& counts = counts_[channel];
    if (counts.empty()) continue;
    QPainterPath path;
    for (std::size_t bin = 0; bin < counts.size(); ++bin) {
      // A short last bin would have its middle beyond the plot: at width 3, bin 85 gives 256.5,
      // which is held at 255.5, the centre of value 255.
      const double middle =
          std::min<double>(static_cast<double>(bin) * binWidth_ + binWidth_ / 2.0, kValues - 0.5);
      const QPointF point(xOf(middle), bottom - heightOf(counts[bin], top_) * plotHeight);
      if (bin == 0) {
        path.moveTo(point);
      } else {
        path.lineTo(point);
      }
    }
    painter.setPen(QPen(kChannelColours[channel], 1.5));
    painter.drawPath(path);
  }
  if (!points_) return;
  painter.setRenderHint(QPainter::Antialiasing, false);
  for (int channel = 0; channel < 3; ++channel) {
    painter.setPen(QPen(kChannelColours[channel], 1, Qt::DashLine));
    // The half step puts a marker at the centre of its value, in line with the labels and curves.
    for (const std::int32_t value : {points_->white[channel], points_->black[channel]}) {
      const int x = static_cast<int>(xOf(value + 0.5));
      painter.drawLine(x, kTop, x, static_cast<int>(bottom));
    }
  }
}

}  // namespace unveil
