// Labels keep their text clear of the next control: the room the table
// gives each, condensing only what would run under a control, and the
// window's Japanese font needing none of it.

#include "label_fit.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QTest>
#include <string_view>

#include "control_table.h"
#include "window_font.h"
#include "window_under_test.h"

namespace {

// Checks how much width a label gets, how a font is fitted to a width, and then both together in
// the real window. The first test looks a control up by name and compares labelRoom with a
// difference of two left edges. The second measures its text first and derives the room from that,
// so its verdict does not hang on which font is installed. The last walks the control table and
// asks the widget of each Label row for its font and text. A room of 0 means unbounded, not zero
// pixels.
const unveil::ControlRow& entry(const char* name) {
  for (const unveil::ControlRow& control : unveil::controlTable()) {
    if (std::string_view(control.name) == name) return control;
  }
  qFatal("no control %s", name);
}

// QFont::AnyStretch is the value 0, so returned as it is it would count as condensed in the test
// for less than 100. It is read as the normal 100 percent instead.
int stretchOf(const QFont& font) {
  return font.stretch() == QFont::AnyStretch ? 100 : font.stretch();
}

}  // namespace

class LabelFitTest : public QObject {
  Q_OBJECT

 private slots:
  void roomReachesTheNextControlOnTheLabelsRows_data() {
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("room");
    // A room is the next control's left edge less the label's own, in window pixels: 98 − 39
    // leaves 59 here.
    QTest::newRow("ガンマ値 up to Edit21") << "Label30" << 98 - 39;
    QTest::newRow("max up to Edit5") << "Label12" << 51 - 15;
    QTest::newRow("a label up to the next label") << "Label14" << 242 - 46;
    QTest::newRow("the hint up to the picture") << "Label24" << 464 - 242;
    QTest::newRow("under Button2, up to RadioGroup1") << "Label7" << 252 - 81;
    QTest::newRow("the R heading up to the G heading") << "Label1" << 87 - 34;
  }
  void roomReachesTheNextControlOnTheLabelsRows() {
    QFETCH(QString, label);
    QFETCH(int, room);
    const unveil::ControlRow& control = entry(label.toUtf8().constData());
    QCOMPARE(unveil::labelRoom(control, unveil::controlTable()), room);
    // Alone, nothing bounds it.
    QCOMPARE(unveil::labelRoom(control, std::span(&control, 1)), 0);
  }

  void fontIsCondensedOnlyWhereTheTextWouldNotFit_data() {
    QTest::addColumn<int>("roomPercent");
    QTest::addColumn<bool>("condensed");
    QTest::newRow("wider room") << 120 << false;
    QTest::newRow("exactly the text") << 100 << false;
    QTest::newRow("narrower room") << 90 << true;
  }
  void fontIsCondensedOnlyWhereTheTextWouldNotFit() {
    QFETCH(int, roomPercent);
    QFETCH(bool, condensed);
    const QFont font = unveil::windowFont(16);
    const QString text = QStringLiteral("推定された加法色の透明度");
    const int width = QFontMetrics(font).horizontalAdvance(text);
    // At 100 percent the division is exact and the room equals the text's width, which makes that
    // row the boundary case.
    const int room = width * roomPercent / 100;
    const QFont fitted = unveil::fittedLabelFont(font, text, room);
    QCOMPARE(stretchOf(fitted) < 100, condensed);
    if (condensed) QVERIFY(QFontMetrics(fitted).horizontalAdvance(text) <= room);
    QCOMPARE(fitted.pixelSize(), 16);
  }

  // With the Japanese font the layout's widths fit, no label of the window
  // is condensed, so the headings of one table all look alike.
  void windowFontNeedsNoCondensedLabel() {
    // QFontInfo gives the font really in use, while QFont only repeats the request. Checked first,
    // a missing font is reported as such and not as some label being too wide.
    QVERIFY2(QFontInfo(unveil::windowFont(16)).family() == QStringLiteral("Ume UI Gothic"),
             "the window's Japanese font is missing: install fonts-horai-umefont "
             "(scripts/install-deps.sh)");
    unveil::testing::WindowUnderTest window;
    for (const unveil::ControlRow& control : unveil::controlTable()) {
      if (control.kind != unveil::ControlKind::Label) continue;
      auto* label = window.find<QLabel>(QString::fromUtf8(control.name));
      QVERIFY2(stretchOf(label->font()) == 100, control.name);
      const int room = unveil::labelRoom(control, unveil::controlTable());
      QVERIFY2(room == 0 || QFontMetrics(label->font()).horizontalAdvance(label->text()) <= room,
               control.name);
    }
  }
};

QTEST_MAIN(LabelFitTest)
#include "label_fit_test.moc"
