#pragma once

#include <QFont>

namespace unveil {

// "Tahoma" at the given character height in pixels. Tahoma has no Japanese
// glyphs and is often absent on Linux, so Japanese families follow it: first
// Ume UI Gothic, whose widths are those the layout was measured with (its
// labels fit their places, scripts/measure-label-fonts.sh), then Noto Sans
// CJK JP, so every text stays legible whichever is installed.
QFont windowFont(int pixelHeight);

}  // namespace unveil
