#pragma once

// How large Image1's picture is shown. Actual size is the window's own way:
// the picture unscaled, the control as large as the last load made it. Fit
// shows the whole picture in the room right of the controls, never larger
// than its own size. A free scale comes from zooming in or out; it steps
// along a ladder of factors with four steps per doubling, so that 1:1, 1:2
// and 2:1 are always on it.

#include <QSize>

namespace unveil {

class PictureZoom {
 public:
  enum class Mode { ActualSize, Fit, Free };

  static PictureZoom actualSize() { return PictureZoom(Mode::ActualSize, 1.0); }
  static PictureZoom fit() { return PictureZoom(Mode::Fit, 1.0); }
  // A free scale, held between minimumScale and maximumScale.
  static PictureZoom free(double scale);

  Mode mode() const { return mode_; }

  // The factor from picture pixels to displayed pixels for a picture of
  // `picture` pixels and a room of `room` pixels (used by Fit only).
  double scaleFor(QSize picture, QSize room) const;

  // `steps` ladder steps up (positive) or down from `currentScale`; a scale
  // between two rungs goes to the next rung in that direction.
  static PictureZoom steppedFrom(double currentScale, int steps);

  static constexpr double minimumScale = 1.0 / 64;
  static constexpr double maximumScale = 16.0;

 private:
  PictureZoom(Mode mode, double scale) : mode_(mode), scale_(scale) {}

  Mode mode_;
  double scale_;
};

// The displayed size of a picture at a scale: each side rounded, at least 1.
QSize scaledSize(QSize picture, double scale);

}  // namespace unveil
