// The window and unveil-cli agree: on the sample picture, each of the four
// inversions pressed in the window after its panel's finder gives the same
// pixels and the same estimate texts as unveil-cli run on the same picture
// with the points left to be found, and the window shows those pixels, with
// nothing over them; and each item of a finder button's menu finds the
// points unveil-cli find finds with the matching --clip.

#include <QContextMenuEvent>
#include <QGroupBox>
#include <QMenu>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include "additive_inversion.h"
#include "command_line.h"
#include "file_bytes.h"
#include "file_processing.h"
#include "inversion_buttons.h"
#include "multiplicative_inversion.h"
#include "number_text.h"
#include "picture_codecs.h"
#include "png_format.h"
#include "sample_picture.h"
#include "test_jpeg_files.h"
#include "window_under_test.h"

using unveil::testing::WindowUnderTest;

// Takes the sample picture along two paths and compares the results: once through the window by
// clicks and keys, once through processFile with files in a temporary folder. No expected values
// are written down here, since each path is the reference for the other; a change that shifts both
// alike still passes. The first test compares whole pictures, the drawn window and the estimate
// texts, the second only the white and black points that a finder leaves in its panel.
class CliAgreementTest : public QObject {
  Q_OBJECT

 private slots:
  void sameResultAsTheWindow_data() { unveil::testing::addInversionButtonRows(); }
  void sameResultAsTheWindow() {
    QFETCH(int, finder);
    QFETCH(int, inversion);
    QFETCH(int, gammaItem);
    QFETCH(bool, additivePanel);

    WindowUnderTest window;
    // The gamma item has to be clicked first, because it decides which pair of inversion buttons
    // is enabled, and a disabled button ignores a press. Item 0 is the measured curve and item 1
    // sRGB, the same split that settings.curve makes below.
    QTest::mouseClick(window.find<QGroupBox>(QStringLiteral("RadioGroup1"))
                          ->findChildren<QRadioButton*>()[gammaItem],
                      Qt::LeftButton);
    window.click(finder);
    window.click(inversion);
    QVERIFY(window.dialogs->errors.empty());

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const std::string input = folder.filePath(QStringLiteral("sample.png")).toStdString();
    const std::string output = folder.filePath(QStringLiteral("result.png")).toStdString();
    // The window already holds this picture, so only the other path needs it as a file. PNG is
    // lossless, so both paths start from equal pixels.
    unveil::testing::writeFile(input, unveil::encodePng(unveil::samplePicture()));
    // Only the inversion and the curve are set. The points keep their defaults, so processFile has
    // to find them itself, as the finder press did for the window.
    unveil::Settings settings;
    settings.inversion =
        additivePanel ? &unveil::kAdditiveInversion : &unveil::kMultiplicativeInversion;
    settings.curve = gammaItem == 0 ? unveil::CurveKind::Measured : unveil::CurveKind::Srgb;
    const unveil::FileOutcome outcome = unveil::processFile({input, output}, settings);
    QVERIFY2(outcome.succeeded, outcome.failureText.c_str());

    const std::vector<std::uint8_t> resultBytes = unveil::testing::contentsOf(output);
    const unveil::Picture byCli = unveil::decodePng(resultBytes);
    QVERIFY(byCli == window.form->pictures().picture(unveil::Slot::Image1));
    // The window as drawn, over the whole picture: the note after the press
    // lies elsewhere.
    const auto* view = window.find<QWidget>(QStringLiteral("Image1"));
    // The form is grabbed, not the picture widget: a grab of the widget alone would leave out a
    // sibling lying on top of it. mapTo turns the widget's top left corner into form coordinates,
    // so pixel (0, 0) of the grab is pixel (0, 0) of the picture.
    const QImage shown = window.form
                             ->grab(QRect(view->mapTo(window.form.get(), QPoint()),
                                          QSize(byCli.width(), byCli.height())))
                             .toImage();
    // On a display scaled by 2 the grab would have twice as many pixels each way, and the loop
    // below would compare the wrong ones; this check stops the test first.
    QCOMPARE(shown.size(), QSize(byCli.width(), byCli.height()));
    for (int y = 0; y < byCli.height(); ++y) {
      for (int x = 0; x < byCli.width(); ++x) {
        const unveil::Channels c = unveil::splitColor(byCli.readPixel(x, y));
        // qRgb sets alpha to 255, so the comparison covers opacity as well as the three channels.
        if (shown.pixel(x, y) != qRgb(c.R, c.G, c.B))
          QFAIL(
              qPrintable(QStringLiteral("the window shows another pixel at %1, %2").arg(x).arg(y)));
      }
    }

    // The edits are known by number. White and black have three consecutive numbers each, so a
    // base is enough: blue, channel 2, of the multiplicative white point is 14 + 2 = 16. The
    // multiplicative colour edits are 8, 9 and 13, with a gap, and so need a list.
    const int transparencyField = additivePanel ? 4 : 20;
    const int colourFields[3] = {additivePanel ? 1 : 8, additivePanel ? 2 : 9,
                                 additivePanel ? 3 : 13};
    const int whiteField = additivePanel ? 5 : 14;
    const int blackField = additivePanel ? 10 : 17;
    QCOMPARE(QString::number(outcome.reading.transparency), window.edit(transparencyField)->text());
    for (int channel = 0; channel < 3; ++channel) {
      QCOMPARE(QString::fromStdString(unveil::IntToStr(outcome.reading.colour[channel])),
               window.edit(colourFields[channel])->text());
      QCOMPARE(QString::number(outcome.reading.white[channel]),
               window.edit(whiteField + channel)->text());
      QCOMPARE(QString::number(outcome.reading.black[channel]),
               window.edit(blackField + channel)->text());
    }
  }

  // In each row, item is the number of times Down is pressed in the menu before Return, and clip
  // is the text handed to --clip. A new menu entry placed above these would shift every item.
  void finderMenuFindsWhatFindWithClipFinds_data() {
    QTest::addColumn<int>("item");
    QTest::addColumn<QString>("clip");
    QTest::newRow("0.1 %") << 1 << QStringLiteral("0.1");
    QTest::newRow("0.5 %") << 2 << QStringLiteral("0.5");
    QTest::newRow("2 %") << 3 << QStringLiteral("2");
    QTest::newRow("auto") << 4 << QStringLiteral("auto");
  }
  void finderMenuFindsWhatFindWithClipFinds() {
    QFETCH(int, item);
    QFETCH(QString, clip);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // A gradient at quality 92 with a few clipped pixels and a 3 × 3 speck
    // at each end, as a camera clips them: every measure finds other points
    // on it.
    unveil::Picture picture = unveil::testing::gradient(200, 120);
    // Five pixels in a row and nine in a speck make 14 white and 14 black ones among 200 × 120 =
    // 24000, about 0.06 %, while 0.1 % would be 24 pixels.
    for (int x = 0; x < 5; ++x) {
      picture.writePixel(x, 0, unveil::packColor(255, 255, 255));
      picture.writePixel(x, 1, unveil::packColor(0, 0, 0));
    }
    for (int y = 60; y < 63; ++y) {
      for (int x = 0; x < 3; ++x) {
        picture.writePixel(100 + x, y, unveil::packColor(255, 255, 255));
        picture.writePixel(140 + x, y, unveil::packColor(0, 0, 0));
      }
    }
    const QString path = folder.filePath(QStringLiteral("clipped.jpg"));
    // The file is written once and read by both paths, so whatever the JPEG encoding changes is
    // the same for both.
    unveil::replaceFile(path.toStdString(), unveil::encodeJpeg(picture, 92));

    // 3 is the additive finder and 8 the multiplicative one. Each gets a window of its own, so
    // neither fields nor errors carry over.
    for (const int button : {3, 8}) {
      WindowUnderTest window;
      window.form->loadPictureFile(path);
      const QPoint middle = window.button(button)->rect().center();
      QContextMenuEvent request(QContextMenuEvent::Mouse, middle,
                                window.button(button)->mapToGlobal(middle));
      // sendEvent returns only after the handler has run, so the menu can be looked up straight
      // away. This needs a menu that is opened without waiting: one run with exec() would hold the
      // test here until it closed.
      QApplication::sendEvent(window.button(button), &request);
      auto* menu = window.button(button)->findChild<QMenu*>(QStringLiteral("FinderMenu"));
      QVERIFY(menu != nullptr);
      for (int step = 0; step < item; ++step) QTest::keyClick(menu, Qt::Key_Down);
      QTest::keyClick(menu, Qt::Key_Return);
      QVERIFY(window.dialogs->errors.empty());

      // The settings come from parsed arguments instead of being filled in by hand, so the reading
      // of the --clip text is tested too.
      const unveil::Plan plan =
          unveil::parseCommandLine({"find", "--clip", clip.toStdString(), path.toStdString()}, 1)
              .plan;
      const unveil::FileOutcome outcome = unveil::processFile(plan.files.at(0), plan.settings);
      QVERIFY2(outcome.succeeded, outcome.failureText.c_str());
      const int whiteField = button == 3 ? 5 : 14;
      const int blackField = button == 3 ? 10 : 17;
      for (int channel = 0; channel < 3; ++channel) {
        QCOMPARE(window.edit(whiteField + channel)->text(),
                 QString::number(outcome.reading.white[channel]));
        QCOMPARE(window.edit(blackField + channel)->text(),
                 QString::number(outcome.reading.black[channel]));
      }
    }
  }
};

QTEST_MAIN(CliAgreementTest)
#include "cli_agreement_test.moc"
