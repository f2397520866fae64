#include "picture_zoom.h"

#include <algorithm>
#include <cmath>

namespace unveil {

namespace {

constexpr double stepsPerDoubling = 4;

double clampedScale(double scale) {
  return std::clamp(scale, PictureZoom::minimumScale, PictureZoom::maximumScale);
}

}  // namespace

PictureZoom PictureZoom::free(double scale) {
  return PictureZoom(Mode::Free, clampedScale(scale));
}

double PictureZoom::scaleFor(QSize picture, QSize room) const {
  switch (mode_) {
    case Mode::ActualSize:
      return 1.0;
    case Mode::Free:
      return scale_;
    case Mode::Fit:
      break;
  }
  if (picture.isEmpty()) return 1.0;
  const double across = static_cast<double>(std::max(room.width(), 1)) / picture.width();
  const double down = static_cast<double>(std::max(room.height(), 1)) / picture.height();
  // Smaller pictures are not blown up: fit shows them at their own size.
  return std::clamp(std::min(across, down), minimumScale, 1.0);
}

PictureZoom PictureZoom::steppedFrom(double currentScale, int steps) {
  // The rung of the current scale; a scale off the ladder (a fitted one)
  // counts as lying just past its rung in the direction of travel.
  const double rung = std::log2(currentScale) * stepsPerDoubling;
  const double nearest = std::round(rung);
  const bool onLadder = std::abs(rung - nearest) < 1e-6;
  double target;
  if (onLadder) {
    target = nearest + steps;
  } else if (steps > 0) {
    target = std::floor(rung) + steps;
  } else {
    target = std::ceil(rung) + steps;
  }
  return free(std::exp2(target / stepsPerDoubling));
}

QSize scaledSize(QSize picture, double scale) {
  return QSize(std::max(1, static_cast<int>(std::lround(picture.width() * scale))),
               std::max(1, static_cast<int>(std::lround(picture.height() * scale))));
}

}  // namespace unveil
