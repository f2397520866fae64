// The six engine buttons reach the engine with the window's fields, swatches
// and pictures, and its failures reach the error box.

#include <QGroupBox>
#include <QRadioButton>
#include <QTest>
#include <algorithm>

#include "inversion_buttons.h"
#include "sample_picture.h"
#include "swatch_widget.h"
#include "window_under_test.h"

using unveil::Picture;
using unveil::Slot;
using unveil::testing::WindowUnderTest;

namespace {

// The edit numbers of one panel, each list in the order red, green, blue, and the object name
// under which its swatch is found.
struct PanelFields {
  QList<int> white;
  QList<int> black;
  QList<int> colour;
  int transparency;
  const char* swatch;
};

// The two panels share no edit number, so a test can check that one was filled and the other left
// alone.
const PanelFields additive{{5, 6, 7}, {10, 11, 12}, {1, 2, 3}, 4, "Shape1"};
const PanelFields multiplicative{{14, 15, 16}, {17, 18, 19}, {8, 9, 13}, 20, "Shape2"};

}  // namespace

// Each test sets up fields or the gamma item, presses a button, and then reads back both what
// should have changed and what should not: the other panel, the other swatch, the picture slots.
// FakeDialogs records the errors, so a failing press ends in a list the test can inspect instead
// of a box waiting for a click.
class EngineButtonsTest : public QObject {
  Q_OBJECT

 private slots:
  // Qt runs init before and cleanup after every data row, so texts typed in one row never reach
  // the next.
  void init() { window = std::make_unique<WindowUnderTest>(); }
  void cleanup() { window.reset(); }

  void finderFillsOnlyItsPanel_data() {
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("additivePanel");
    QTest::newRow("Button3, additive") << 3 << true;
    QTest::newRow("Button8, multiplicative") << 8 << false;
  }
  void finderFillsOnlyItsPanel() {
    QFETCH(int, button);
    QFETCH(bool, additivePanel);
    const PanelFields& own = additivePanel ? additive : multiplicative;
    const PanelFields& other = additivePanel ? multiplicative : additive;
    // The finder has to overwrite this field without parsing it; if it read the old text as a
    // number, an error would be recorded.
    window->edit(own.white[0])->setText(QStringLiteral("not read"));

    window->click(button);

    QVERIFY(window->dialogs->errors.empty());
    // A plain press uses the full range of each channel with nothing clipped, so the points must
    // equal the extremes counted here.
    const auto [maximum, minimum] = channelExtremes(window->form->pictures().picture(Slot::Image1));
    for (int channel = 0; channel < 3; ++channel) {
      QCOMPARE(window->edit(own.white[channel])->text(), QString::number(maximum[channel]));
      QCOMPARE(window->edit(own.black[channel])->text(), QString::number(minimum[channel]));
      QCOMPARE(window->edit(other.white[channel])->text(), QStringLiteral("255"));
      QCOMPARE(window->edit(other.black[channel])->text(), QStringLiteral("0"));
    }
  }

  void inversionShowsItsEstimateAndReplacesThePicture_data() {
    unveil::testing::addInversionButtonRows();
  }
  void inversionShowsItsEstimateAndReplacesThePicture() {
    QFETCH(int, finder);
    QFETCH(int, inversion);
    QFETCH(int, gammaItem);
    QFETCH(bool, additivePanel);
    const PanelFields& own = additivePanel ? additive : multiplicative;
    const PanelFields& other = additivePanel ? multiplicative : additive;
    // The order matters: the gamma item enables the inversion button, and the finder fills the
    // points which that button then reads.
    selectGammaItem(gammaItem);
    window->click(finder);

    window->click(inversion);

    QVERIFY(window->dialogs->errors.empty());
    int channels[3];
    for (int channel = 0; channel < 3; ++channel) {
      bool isNumber = false;
      channels[channel] = window->edit(own.colour[channel])->text().toInt(&isNumber);
      // toInt returns 0 for text that is no number, and 0 lies within the range, so isNumber has
      // to be checked as well. The range also keeps the QColor built below valid.
      QVERIFY(isNumber && channels[channel] >= 0 && channels[channel] <= 255);
      QCOMPARE(window->edit(other.colour[channel])->text(), QStringLiteral("?"));
    }
    bool isNumber = false;
    // The transparency is only required to be a whole number; no range is checked.
    window->edit(own.transparency)->text().toInt(&isNumber);
    QVERIFY(isNumber);
    QCOMPARE(window->edit(other.transparency)->text(), QStringLiteral("?"));
    QCOMPARE(window->find<unveil::SwatchWidget>(QString::fromLatin1(own.swatch))->fillColor(),
             QColor(channels[0], channels[1], channels[2]));
    QCOMPARE(window->find<unveil::SwatchWidget>(QString::fromLatin1(other.swatch))->fillColor(),
             QColor(Qt::white));
    const unveil::PictureSlots& pictures = window->form->pictures();
    // After an inversion Image1 and Image3 both hold the result, while Image2 keeps the picture as
    // it was before.
    QVERIFY(pictures.picture(Slot::Image1) == pictures.picture(Slot::Image3));
    QVERIFY(pictures.picture(Slot::Image1) != unveil::samplePicture());
    QVERIFY(pictures.picture(Slot::Image2) == unveil::samplePicture());
  }

  // Each row pairs a field with a button that reads it: 21 and 24 are tried with button 6, which
  // needs gamma item 0, the others with 9 and 10, which need item 1. The messages are compared
  // character by character, so the doubled quotes around a bad integer and the single ones around
  // a bad real number both count.
  void failureIsShownWithItsFullStopAndTheWindowGoesOn_data() {
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("gammaItem");
    QTest::addColumn<QString>("message");
    QTest::newRow("white point not an integer")
        << 5 << "abc" << 9 << 1 << "''abc'' は整数ではありません.";
    QTest::newRow("black point not an integer")
        << 19 << "1.5" << 10 << 1 << "''1.5'' は整数ではありません.";
    QTest::newRow("gamma not a real number")
        << 21 << "x" << 6 << 0 << "'x' は浮動小数点数ではありません.";
    // Here the text parses well and the failure arises in the calculation. Floating-point 0 ÷ 0 by
    // default goes on quietly as NaN, so this row makes sure that it is reported.
    QTest::newRow("zero luminance, 0 ÷ 0") << 24 << "0" << 6 << 0 << "不正な浮動小数点数演算命令.";
  }
  void failureIsShownWithItsFullStopAndTheWindowGoesOn() {
    QFETCH(int, field);
    QFETCH(QString, text);
    QFETCH(int, button);
    QFETCH(int, gammaItem);
    QFETCH(QString, message);
    selectGammaItem(gammaItem);
    const QString initial = window->edit(field)->text();
    window->edit(field)->setText(text);

    window->click(button);

    QCOMPARE(window->dialogs->errors.size(), std::size_t{1});
    QCOMPARE(window->dialogs->errors.front().text, message);
    QCOMPARE(window->dialogs->errors.front().title, QStringLiteral("engine_buttons_test"));
    // A failed press must leave the picture untouched.
    QVERIFY(window->form->pictures().picture(Slot::Image1) == unveil::samplePicture());

    // With the old text back the same button has to work. The list of errors is never emptied, so
    // a size still at 1 means that the second press added none.
    window->edit(field)->setText(initial);
    window->click(button);
    QCOMPARE(window->dialogs->errors.size(), std::size_t{1});
  }

 private:
  void selectGammaItem(int item) {
    QTest::mouseClick(
        window->find<QGroupBox>(QStringLiteral("RadioGroup1"))->findChildren<QRadioButton*>()[item],
        Qt::LeftButton);
  }

  // Works on each channel by itself, so the result need not be a colour in the picture: (200, 10,
  // 0) and (20, 180, 0) give the maximum (200, 180, 0). Each bound starts at the opposite end of
  // the range, so the first pixel sets both.
  static std::pair<std::array<int, 3>, std::array<int, 3>> channelExtremes(const Picture& picture) {
    std::array<int, 3> maximum{0, 0, 0};
    std::array<int, 3> minimum{255, 255, 255};
    for (int x = 0; x < picture.width(); ++x) {
      for (int y = 0; y < picture.height(); ++y) {
        const unveil::Channels channels = unveil::splitColor(picture.readPixel(x, y));
        const int values[3] = {channels.R, channels.G, channels.B};
        for (int channel = 0; channel < 3; ++channel) {
          maximum[channel] = std::max(maximum[channel], values[channel]);
          minimum[channel] = std::min(minimum[channel], values[channel]);
        }
      }
    }
    return {maximum, minimum};
  }

  std::unique_ptr<WindowUnderTest> window;
};

QTEST_MAIN(EngineButtonsTest)
#include "engine_buttons_test.moc"
