// Camera photos shown upright: the eight EXIF orientations as maps between
// stored and displayed pixels, and a photo of orientation 6 shown turned,
// with its readout and its area picks in the stored pixels that unveil-cli's
// --white-area and the recipes use, so that its recipe replays byte for byte.

#include "picture_orientation.h"

#include <QLabel>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

#include "command_line.h"
#include "file_bytes.h"
#include "file_processing.h"
#include "metadata_fixtures.h"
#include "picture_overlays.h"
#include "picture_tools.h"
#include "picture_view.h"
#include "test_jpeg_files.h"
#include "window_gestures.h"
#include "window_under_test.h"

using unveil::PictureOrientation;
using unveil::testing::WindowUnderTest;

// Tests the orientation maps alone first and then through the whole window. The first test checks
// the sizes, two corners and the way back for each pixel of a tiny picture. The second loads a
// turned photo, reads and picks areas on the displayed side, and expects stored coordinates in the
// readout and the recipe. It then gives the same area to the command line and replays the exported
// recipe, so window and command line must agree on the points and on the saved bytes. Its steps
// build on each other, so their order matters.
class PictureOrientationTest : public QObject {
  Q_OBJECT

 private slots:
  void eachOrientationMapsPixelsAndRectangles() {
    // The sides differ, so a map that forgets to swap width and height gives a wrong size or
    // leaves the picture.
    const QSize stored(5, 3);
    // Where the stored top-left and top-right pixels are shown.
    const struct {
      int value;
      QSize displayed;
      QPoint topLeft;
      QPoint topRight;
    } cases[] = {
        {1, {5, 3}, {0, 0}, {4, 0}}, {2, {5, 3}, {4, 0}, {0, 0}}, {3, {5, 3}, {4, 2}, {0, 2}},
        {4, {5, 3}, {0, 2}, {4, 2}}, {5, {3, 5}, {0, 0}, {0, 4}}, {6, {3, 5}, {2, 0}, {2, 4}},
        {7, {3, 5}, {2, 4}, {2, 0}}, {8, {3, 5}, {0, 4}, {0, 0}},
    };
    // The two corners tell all eight orientations apart. With 6, for example, the stored top row
    // runs down the right edge, from (2, 0) to (2, 4) of the 3 × 5 display.
    for (const auto& each : cases) {
      const PictureOrientation orientation(each.value);
      const QString name = QStringLiteral("orientation %1").arg(each.value);
      QVERIFY2(orientation.displayedSize(stored) == each.displayed, qPrintable(name));
      QVERIFY2(orientation.displayedPixel({0, 0}, stored) == each.topLeft, qPrintable(name));
      QVERIFY2(orientation.displayedPixel({4, 0}, stored) == each.topRight, qPrintable(name));
      // Each stored pixel must land inside the display and map back to itself, which also rules
      // out two pixels sharing one place.
      for (int y = 0; y < stored.height(); ++y)
        for (int x = 0; x < stored.width(); ++x) {
          const QPoint shown = orientation.displayedPixel({x, y}, stored);
          QVERIFY2(QRect(QPoint(), each.displayed).contains(shown), qPrintable(name));
          QVERIFY2(orientation.storedPixel(shown, stored) == QPoint(x, y), qPrintable(name));
        }
      // Off centre and not square, so a mirrored or unswapped rectangle does not come back as
      // itself.
      const QRect area(1, 0, 3, 2);
      QVERIFY2(orientation.storedRect(orientation.displayedRect(area, stored), stored) == area,
               qPrintable(name));
    }
    // Values outside 1 to 8 count as upright instead of failing.
    QVERIFY(PictureOrientation(0).upright());
    QVERIFY(PictureOrientation(9).upright());
  }

  // Orientation 6: the stored picture turned a quarter clockwise. Stored
  // pixel (x, y) of the 64 × 48 picture shows at (47 − y, x).
  void aCameraPhotoIsShownUprightAndPickedInStoredPixels() {
    WindowUnderTest window;
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString input = folder.filePath(QStringLiteral("portrait.jpg"));
    unveil::testing::writeFile(
        input.toStdString(),
        unveil::testing::cameraJpeg(unveil::testing::gradient(64, 48, 0)).bytes);
    window.form->loadPictureFile(input);
    QVERIFY(window.dialogs->errors.empty());
    auto* view = window.find<unveil::PictureView>(QStringLiteral("Image1"));
    QCOMPARE(view->size(), QSize(48, 64));
    const unveil::Picture& stored = window.form->pictures().picture(unveil::Slot::Image1);
    // The slot keeps the stored 64 × 48 picture; only the view is turned.
    QCOMPARE(stored.width(), 64);

    const QImage shown = view->grab(QRect(0, 0, 48, 64)).toImage();
    for (const QPoint& at : {QPoint(0, 0), QPoint(47, 0), QPoint(10, 50), QPoint(47, 63)}) {
      // The inverse of the map above: displayed (x, y) comes from stored (y, 47 − x), so (10, 50)
      // reads (50, 37).
      const unveil::Channels expected = unveil::splitColor(stored.readPixel(at.y(), 47 - at.x()));
      QCOMPARE(shown.pixel(at), qRgb(expected.R, expected.G, expected.B));
    }

    auto* tools = window.form->findChild<unveil::PictureTools*>();
    // The middle of displayed pixel (10, 20), which is stored pixel (20, 47 − 10) = (20, 37).
    unveil::testing::sendMouse(view, QEvent::MouseMove, QPointF(10.5, 20.5), Qt::NoButton,
                               Qt::NoButton);
    QCOMPARE(tools->overlays().readout()->text(),
             unveil::readoutText(QPoint(20, 37), unveil::splitColor(stored.readPixel(20, 37)),
                                 std::nullopt));

    // Displayed columns 10 … 19 and rows 30 … 44: stored columns 30 … 44
    // and rows 28 … 37.
    unveil::testing::rightDrag(view, QPointF(10.5, 30.5), QPointF(19.5, 44.5));
    QMenu* menu = window.form->findChild<QMenu*>(QStringLiteral("AreaPickMenu"));
    QVERIFY(menu != nullptr);
    // One step down reaches the first item, which writes the area's mean to the additive white
    // fields.
    QTest::keyClick(menu, Qt::Key_Down);
    QTest::keyClick(menu, Qt::Key_Return);
    QVERIFY(window.dialogs->errors.empty());
    const unveil::Recipe recipe = window.form->document().recipe();
    // The pick alone is already a step of the recipe, before any inversion has been pressed.
    QCOMPARE(recipe.steps.size(), std::size_t{1});
    QCOMPARE(recipe.steps[0].area.x, 30);
    QCOMPARE(recipe.steps[0].area.y, 28);
    // The drag was 10 wide and 15 high on the display; in stored pixels the sides change places.
    QCOMPARE(recipe.steps[0].area.width, 15);
    QCOMPARE(recipe.steps[0].area.height, 10);

    const std::string output = folder.filePath(QStringLiteral("cli.jpg")).toStdString();
    // The same area in stored pixels, typed as the option's x, y, width and height.
    const unveil::Plan plan =
        unveil::parseCommandLine(
            {"additive", "--white-area", "30,28,15,10", input.toStdString(), output}, 1)
            .plan;
    const unveil::FileOutcome outcome = unveil::processFile(plan.files.at(0), plan.settings);
    QVERIFY2(outcome.succeeded, outcome.failureText.c_str());
    // Fields 5 to 7 hold the additive white point in R, G, B order, so the picked mean must equal
    // what the command line measured.
    for (int channel = 0; channel < 3; ++channel)
      QCOMPARE(window.edit(5 + channel)->text(), QString::number(outcome.reading.white[channel]));

    // Pressed and saved, the recipe replays the window's file byte for byte.
    window.click(9);
    const QString saved = folder.filePath(QStringLiteral("window.jpg"));
    window.dialogs->saveAnswers.push_back(saved);
    window.click(1);
    const QString recipeFile = folder.filePath(QStringLiteral("portrait.recipe.json"));
    // Exporting the recipe takes its name from a queue of its own, apart from the one used for
    // saving the picture.
    window.dialogs->saveAsAnswers.push_back(recipeFile);
    QTest::keySequence(window.form.get(), QKeySequence(Qt::CTRL | Qt::Key_E));
    QVERIFY(window.dialogs->errors.empty());
    const std::string replayed = folder.filePath(QStringLiteral("replayed.jpg")).toStdString();
    const unveil::Plan apply =
        unveil::parseCommandLine(
            {"apply", "--recipe", recipeFile.toStdString(), input.toStdString(), replayed}, 1)
            .plan;
    // Runs on the untouched input, not on the saved result, so the recipe has to repeat the whole
    // work by itself.
    const unveil::FileOutcome applied = unveil::processFile(apply.files.at(0), apply.settings);
    QVERIFY2(applied.succeeded, applied.failureText.c_str());
    // Whole files are compared, so any difference in the encoding or the metadata fails as surely
    // as one in the pixels.
    QVERIFY(unveil::testing::contentsOf(saved.toStdString()) ==
            unveil::testing::contentsOf(replayed));
  }
};

QTEST_MAIN(PictureOrientationTest)
#include "picture_orientation_test.moc"
