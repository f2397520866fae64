#pragma once

// The displayed picture's per-channel histogram, drawn over a corner of the
// picture: each channel's counts on a logarithmic scale (a few clipped pixels
// still show beside millions of others), with a panel's white and black
// points marked in the channel's colour.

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

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::array<std::vector<double>, 3> heights_;
  std::optional<FoundPoints> points_;
};

}  // namespace unveil
