/*
 * Finds the free width to the right of a label, then narrows its font one percent at a time until
 * the text fits.
 */
#include "label_fit.h"

#include <QFontMetrics>
#include <algorithm>
#include <string_view>

namespace unveil {

int labelRoom(const ControlRow& label, std::span<const ControlRow> controls) {
  int room = 0;
  for (const ControlRow& other : controls) {
    if (std::string_view(other.name) == label.name || !other.visible) continue;
    const bool sharesARow =
        other.top < label.top + label.height && label.top < other.top + other.height;
    if (!sharesARow || other.left <= label.left) continue;
    const int distance = other.left - label.left;
    // Zero stands for no neighbour yet: with the label at 10 and controls at 90 and 60, room goes
    // 80, then 50.
    room = room == 0 ? distance : std::min(room, distance);
  }
  return room;
}

QFont fittedLabelFont(QFont font, const QString& text, int room) {
  if (room == 0 || QFontMetrics(font).horizontalAdvance(text) <= room) return font;
  // Text still too wide at 75 is returned at that stretch.
  for (int stretch = 99; stretch >= 75; --stretch) {
    font.setStretch(stretch);
    if (QFontMetrics(font).horizontalAdvance(text) <= room) break;
  }
  return font;
}

}  // namespace unveil
