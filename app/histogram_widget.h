#pragma once

// The displayed picture's per-channel histogram, drawn over a corner of the
// picture: each channel's counts on a logarithmic scale with its powers of
// ten labelled (a few clipped pixels still show beside millions of others),
// the values 0 … 255 along the bottom, and a panel's white and black points
// marked in the channel's colour. Where a press has spread the values apart
// (a comb of empty values between full ones), neighbouring values are
// merged into bins so that the shape shows rather than the comb.

#include <QWidget>
#include <array>
#include <optional>
#include <vector>

#include "channel_histograms.h"
#include "point_finder.h"

namespace unveil {

class HistogramWidget : public QWidget {
  Q_OBJECT

 public:
  explicit HistogramWidget(QWidget* parent = nullptr);

  // The counts of values 0 … 255 and the points to mark (none when a point
  // row does not hold three values of 0 … 255).
  void setHistograms(const ChannelHistograms& histograms, std::optional<FoundPoints> points);
  const std::optional<FoundPoints>& markedPoints() const { return points_; }
  // Its size within `room`: 560 × 228 (a plot of 512 × 200) where that
  // fits, smaller on a small picture, never below a readable 280 × 128.
  void fitInto(QSize room);

  // How many neighbouring values each bin holds.
  int binWidth() const { return binWidth_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  // Per channel, per bin, the mean count of its values.
  std::array<std::vector<double>, 3> counts_;
  int binWidth_ = 1;
  // The top of the scale: a power of ten at least the largest count.
  double top_ = 10;
  std::optional<FoundPoints> points_;
};

// The bin width for counts of values 0 … 255: 1 where the values in use
// lie side by side, else about the mean spacing of the values in use within
// their range (at most 16), so that each bin holds one value in use.
int histogramBinWidth(const ChannelHistograms& histograms);

}  // namespace unveil
