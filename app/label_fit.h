#pragma once

// Labels are sized to their text, and the control table's sizes are those of
// the fonts the layout was made with. In another font a text may be wider:
// the label grows, which is harmless until its text would run under the next
// control on its rows. Only then is its font condensed, just enough.

#include <QFont>
#include <QString>
#include <span>

#include "control_table.h"

namespace unveil {

// The width a label's text may take: from its left edge to the nearest
// visible control that starts right of that edge and shares one of its rows;
// 0 when nothing lies there.
int labelRoom(const ControlRow& label, std::span<const ControlRow> controls);

// `font` condensed (to 75 % at most) until `text` fits `room`; unchanged when
// it fits already or when `room` is 0.
QFont fittedLabelFont(QFont font, const QString& text, int room);

}  // namespace unveil
