// Measures how well Japanese fonts fit the window's labels: for each family,
// every label's text width at its font size against the width the control
// table gives it and against its room (label_fit.h), the space before the
// next control. A label over its room must be condensed; one merely over its
// width grows, harmlessly.
//
//   label_font_widths FAMILY...      (scripts/measure-label-fonts.sh runs it)

#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QStringList>
#include <algorithm>
#include <cstdio>

#include "control_table.h"
#include "label_fit.h"

namespace {

void measure(const QString& family) {
  int overWidth = 0;
  int overRoom = 0;
  double worst = 0;
  QStringList condensed;
  QString shown;
  for (const unveil::ControlRow& control : unveil::controlTable()) {
    if (control.kind != unveil::ControlKind::Label) continue;
    // As the window asks for it: Tahoma first, which Debian lacks.
    QFont font;
    font.setFamilies({QStringLiteral("Tahoma"), family});
    font.setPixelSize(control.fontPixelHeight != 0 ? control.fontPixelHeight
                                                   : unveil::windowFontPixelHeight);
    shown = QFontInfo(font).family();
    const QString text = QString::fromUtf8(control.text);
    const int width = QFontMetrics(font).horizontalAdvance(text);
    const int room = unveil::labelRoom(control, unveil::controlTable());
    if (width > control.width) ++overWidth;
    if (room != 0 && width > room) {
      ++overRoom;
      const double needed = 100.0 * room / width;
      worst = std::max(worst, 100 - needed);
      condensed.append(QStringLiteral("%1 %2 %3/%4").arg(control.name, text).arg(width).arg(room));
    }
  }
  std::printf("%-20s (shown: %s)\n  over the table's width: %d labels; to condense: %d",
              qPrintable(family), qPrintable(shown), overWidth, overRoom);
  if (overRoom > 0) std::printf(", down to %.0f %%", 100 - worst);
  std::printf("\n");
  for (const QString& line : condensed) std::printf("    %s\n", qPrintable(line));
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: label_font_widths FAMILY...\n");
    return 2;
  }
  for (int index = 1; index < argc; ++index) measure(QString::fromLocal8Bit(argv[index]));
  return 0;
}
