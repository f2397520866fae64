#pragma once

#include <QFont>

namespace unveil {

// "Tahoma" at the given character height in pixels. Tahoma has no Japanese
// glyphs and is often absent on Linux, so a CJK family follows it: every text
// of the window stays legible whichever of the two is installed.
QFont windowFont(int pixelHeight);

}  // namespace unveil
