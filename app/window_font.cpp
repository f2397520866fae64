/*
 * Builds the font from an ordered family list, which Qt searches for each missing family or glyph.
 */
#include "window_font.h"

#include <QStringList>

namespace unveil {

QFont windowFont(int pixelHeight) {
  QFont font;
  font.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("Ume UI Gothic"),
                    QStringLiteral("Noto Sans CJK JP")});
  // Pixels, not points, so the height does not vary with the screen's DPI setting.
  font.setPixelSize(pixelHeight);
  return font;
}

}  // namespace unveil
