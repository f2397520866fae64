#pragma once

// The menu that opens where a right-button drag or click on the picture ends:
// the area's size and per-channel mean, as text that cannot be chosen, then
// what to do with it, in this order:
//
//   1–4   the additive / multiplicative panel's white (max) or black (min)
//         point := the area's mean
//   5–6   the additive / multiplicative panel's white and black points :=
//         the area's maximum and minimum (the finder over the area only)
//
// Escape or a click elsewhere closes it and changes nothing.

#include <QPoint>
#include <array>
#include <cstdint>
#include <functional>

#include "area_measure.h"

class QMenu;
class QWidget;

namespace unveil {

enum class AreaPick {
  AdditiveWhite,
  AdditiveBlack,
  MultiplicativeWhite,
  MultiplicativeBlack,
  AdditiveExtremes,
  MultiplicativeExtremes,
};

// Opens the menu at the screen position without waiting for it; `chosen`
// runs with the item chosen. The menu deletes itself once closed.
QMenu* openAreaPickMenu(QWidget* parent, const PictureArea& area,
                        const std::array<std::int32_t, 3>& mean, QPoint globalPosition,
                        std::function<void(AreaPick)> chosen);

}  // namespace unveil
