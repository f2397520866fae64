// Fit, actual size and zoom of Image1 in the window, panning, and holding
// the mouse button to see the loaded picture: what is shown and the scroll
// range change, the controls stay in place when zoomed, the pictures in the
// slots never change.

#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>
#include <cmath>

#include "picture_downscale.h"
#include "picture_view.h"
#include "test_jpeg_files.h"
#include "window_gestures.h"
#include "window_under_test.h"

using unveil::Picture;
using unveil::Slot;
using unveil::testing::WindowUnderTest;

namespace {

enum class Key { Fit, Actual, In, Out };

void press(QWidget* window, Key key) {
  const Qt::Key keys[] = {Qt::Key_0, Qt::Key_1, Qt::Key_Plus, Qt::Key_Minus};
  QTest::keyClick(window, keys[static_cast<int>(key)], Qt::ControlModifier);
}

}  // namespace

Q_DECLARE_METATYPE(QList<Key>)

class PictureZoomWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    window = std::make_unique<WindowUnderTest>();
    QVERIFY(folder.isValid());
    // A client area of the window's outer size, whatever frame the platform
    // draws, so that the room for the picture is known.
    window->form->resize(1667, 953);
    QTRY_COMPARE(area()->size(), QSize(1667, 953));
  }
  void cleanup() { window.reset(); }

  // The window's client area is 1667 × 953, so the room right of the
  // controls is 1195 × 937 (the picture at 464, 8, the same 8 pixels kept
  // right and below). At actual size the window scrolls over the picture;
  // fitted or zoomed, the picture lies in its own scroll area filling that
  // room, and only it scrolls.
  void keysSizeThePictureAndTheScrollRange_data() {
    QTest::addColumn<QList<Key>>("keys");
    QTest::addColumn<QSize>("shown");
    QTest::addColumn<bool>("actualSize");
    QTest::addColumn<bool>("scrolls");
    QTest::newRow("fit") << QList<Key>{Key::Fit} << QSize(1195, 797) << false << false;
    QTest::newRow("fit, then actual size")
        << QList<Key>{Key::Fit, Key::Actual} << QSize(2400, 1600) << true << true;
    // From the fitted 0.498 out to the rung 2^(-5/4) = 0.420.
    QTest::newRow("fit, then out")
        << QList<Key>{Key::Fit, Key::Out} << QSize(1009, 673) << false << false;
    // 1:1 in by two rungs: 2^(1/2).
    QTest::newRow("in twice") << QList<Key>{Key::In, Key::In} << QSize(3394, 2263) << false << true;
    QTest::newRow("in, then actual size")
        << QList<Key>{Key::In, Key::Actual} << QSize(2400, 1600) << true << true;
  }
  void keysSizeThePictureAndTheScrollRange() {
    QFETCH(QList<Key>, keys);
    QFETCH(QSize, shown);
    QFETCH(bool, actualSize);
    QFETCH(bool, scrolls);
    const QString path = load(unveil::testing::gradient(2400, 1600));
    const Picture loaded = unveil::testing::readJpegFile(path);
    for (Key key : keys) press(window->form.get(), key);

    QCOMPARE(image1()->size(), shown);
    QScrollArea* scroller = actualSize ? area() : pictureArea();
    if (actualSize) {
      QCOMPARE(image1()->geometry(), QRect(QPoint(464, 8), shown));
      // The controls left of the picture reach down to 868.
      QCOMPARE(area()->widget()->size(),
               QSize(464 + shown.width(), std::max(868, 8 + shown.height())));
      QVERIFY(!pictureArea()->isVisible());
    } else {
      QCOMPARE(pictureArea()->geometry(), QRect(464, 8, 1195, 937));
      QCOMPARE(area()->widget()->size(), QSize(464 + 1195, 8 + 937));
      QTRY_VERIFY(!area()->horizontalScrollBar()->isVisible());
      QTRY_VERIFY(!area()->verticalScrollBar()->isVisible());
    }
    QTRY_COMPARE(scroller->horizontalScrollBar()->isVisible(), scrolls);
    QTRY_COMPARE(scroller->verticalScrollBar()->isVisible(), scrolls);
    if (scrolls) {
      // The far corner of the picture can be scrolled to, and no further.
      const QPoint corner = actualSize ? QPoint(464, 8) : QPoint();
      QCOMPARE(scroller->horizontalScrollBar()->maximum(),
               corner.x() + shown.width() - scroller->viewport()->width());
      QCOMPARE(scroller->verticalScrollBar()->maximum(),
               corner.y() + shown.height() - scroller->viewport()->height());
    }
    for (Slot slot : {Slot::Image1, Slot::Image2, Slot::Image3}) {
      QVERIFY(window->form->pictures().picture(slot) == loaded);
    }
  }

  // Zoomed with the pointer over the picture, panned with the wheel and
  // with the middle button, the controls stay where they were.
  void zoomAndPanLeaveTheControlsWhereTheyAre() {
    load(unveil::testing::gradient(2400, 1600));
    QWidget* button = window->button(9);
    const QPoint before = button->mapTo(window->form.get(), QPoint());
    wheel(QPoint(600, 500), 120, Qt::ControlModifier);
    wheel(QPoint(600, 500), 120, Qt::ControlModifier);
    QCOMPARE(button->mapTo(window->form.get(), QPoint()), before);
    QVERIFY(pictureArea()->verticalScrollBar()->value() > 0);

    const int across = pictureArea()->horizontalScrollBar()->value();
    const int down = pictureArea()->verticalScrollBar()->value();
    const QPoint grab = image1()->mapFromGlobal(pictureArea()->mapToGlobal(QPoint(300, 300)));
    unveil::testing::drag(image1(), Qt::MiddleButton, grab, grab + QPoint(40, 30));
    QCOMPARE(pictureArea()->horizontalScrollBar()->value(), across - 40);
    QCOMPARE(pictureArea()->verticalScrollBar()->value(), down - 30);
    QCOMPARE(button->mapTo(window->form.get(), QPoint()), before);
  }

  // Before any load the control is the table's 1169 × 825, larger than the
  // sample: actual size returns to exactly that, and fit does not blow the
  // 1152 × 768 sample up.
  void actualSizeBeforeAnyLoadIsTheStartingControl() {
    press(window->form.get(), Key::Fit);
    QCOMPARE(image1()->size(), QSize(1152, 768));
    QCOMPARE(image1()->mapTo(area()->widget(), QPoint()), QPoint(464, 8));
    press(window->form.get(), Key::Actual);
    QCOMPARE(image1()->geometry(), QRect(464, 8, 1169, 825));
    QCOMPARE(image1()->scale(), 1.0);
  }

  // Made smaller than its controls, the window scrolls for them; the fitted
  // picture follows the window and adds no scroll range of its own.
  void fitFollowsTheWindowAndAddsNoScrollRange() {
    load(unveil::testing::gradient(2400, 1600));
    press(window->form.get(), Key::Fit);
    window->form->resize(1200, 700);
    QTRY_VERIFY(area()->verticalScrollBar()->isVisible());
    QTRY_COMPARE(pictureArea()->x() + pictureArea()->width() + 8, area()->viewport()->width());
    QVERIFY(!area()->horizontalScrollBar()->isVisible());
    QVERIFY(!pictureArea()->horizontalScrollBar()->isVisible());
    QVERIFY(!pictureArea()->verticalScrollBar()->isVisible());
    // The controls below the picture (close ends at 868) set the height.
    QCOMPARE(area()->widget()->height(), 868);
    QVERIFY(8 + image1()->height() + 8 <= area()->viewport()->height());
  }

  void zoomLastsThroughLoadsAndPresses() {
    press(window->form.get(), Key::Fit);
    load(unveil::testing::gradient(2400, 1600));
    QCOMPARE(image1()->size(), QSize(1195, 797));
    setPoints("200", "30");
    window->click(9);
    QVERIFY(window->dialogs->errors.empty());
    QCOMPARE(image1()->size(), QSize(1195, 797));
    window->click(5);
    QCOMPARE(image1()->size(), QSize(1195, 797));
    load(unveil::testing::gradient(3000, 1000));
    QCOMPARE(image1()->size(), QSize(1195, 398));

    press(window->form.get(), Key::Actual);
    press(window->form.get(), Key::Out);
    load(unveil::testing::gradient(800, 400));
    QCOMPARE(image1()->size(), QSize(673, 336));  // 2^(-1/4) of 800 × 400
  }

  // Fitted, the view shows each block of picture pixels averaged.
  void fittedPictureShowsTheAveragedReduction() {
    load(unveil::testing::gradient(2400, 1600, 5));
    press(window->form.get(), Key::Fit);
    const QImage expected =
        unveil::downscaledImage(window->form->pictures().picture(Slot::Image1), image1()->size());
    QCOMPARE(shownImage(), expected);
  }

  void wheelZoomsAroundThePointer() {
    load(unveil::testing::gradient(2400, 1600));
    const QPoint pointer(300, 200);
    const QPoint onScreen = image1()->mapTo(area()->viewport(), pointer);
    // Two half notches, as a touchpad sends them, make one step.
    wheel(pointer, 60, Qt::ControlModifier);
    QCOMPARE(image1()->scale(), 1.0);
    wheel(pointer, 60, Qt::ControlModifier);
    const double scale = std::exp2(0.25);
    QCOMPARE(image1()->scale(), scale);
    const QPoint samePicturePoint(static_cast<int>(std::lround(pointer.x() * scale)),
                                  static_cast<int>(std::lround(pointer.y() * scale)));
    const QPoint nowOnScreen = image1()->mapTo(area()->viewport(), samePicturePoint);
    QVERIFY2((nowOnScreen - onScreen).manhattanLength() <= 2,
             qPrintable(QStringLiteral("moved from %1,%2 to %3,%4")
                            .arg(onScreen.x())
                            .arg(onScreen.y())
                            .arg(nowOnScreen.x())
                            .arg(nowOnScreen.y())));
    // Without Ctrl the wheel scrolls as before and leaves the scale alone.
    wheel(pointer, -120, Qt::NoModifier);
    QCOMPARE(image1()->scale(), scale);
  }

  // From fit, four Ctrl++ each keep the picture point under the still
  // pointer where it is on the screen, within one display pixel; with the
  // pointer off the picture, the point at the middle of the visible part.
  void zoomingInFromFitKeepsTheAnchoredPoint_data() {
    QTest::addColumn<bool>("pointer");
    QTest::newRow("under the pointer") << true;
    QTest::newRow("at the middle") << false;
  }
  void zoomingInFromFitKeepsTheAnchoredPoint() {
    QFETCH(bool, pointer);
    load(unveil::testing::gradient(2400, 1600));
    press(window->form.get(), Key::Fit);
    const QPointF pointerOnScreen = image1()->mapToGlobal(QPointF(700, 420));
    if (pointer)
      unveil::testing::sendMouse(image1(), QEvent::MouseMove, QPointF(700, 420), Qt::NoButton,
                                 Qt::NoButton);
    for (int step = 1; step <= 4; ++step) {
      const QPointF onScreen =
          pointer
              ? pointerOnScreen
              : image1()->mapToGlobal(QPointF(image1()->visibleRegion().boundingRect().center()));
      const QPointF picturePoint = image1()->mapFromGlobal(onScreen) / image1()->scale();
      press(window->form.get(), Key::In);
      const QPointF now = image1()->mapFromGlobal(onScreen) / image1()->scale();
      const double moved =
          std::hypot(now.x() - picturePoint.x(), now.y() - picturePoint.y()) * image1()->scale();
      QVERIFY2(moved <= 1.0,
               qPrintable(QStringLiteral("step %1 moved %2 display pixels").arg(step).arg(moved)));
    }
  }

  void holdShowsTheLoadedPictureAndReturns_data() {
    QTest::addColumn<bool>("fitted");
    QTest::newRow("actual size") << false;
    QTest::newRow("fitted") << true;
  }
  void holdShowsTheLoadedPictureAndReturns() {
    QFETCH(bool, fitted);
    load(unveil::testing::gradient(2400, 1600, 9));
    setPoints("200", "30");
    window->click(9);
    const unveil::PictureSlots& pictures = window->form->pictures();
    QVERIFY(!(pictures.picture(Slot::Image1) == pictures.picture(Slot::Image2)));
    if (fitted) press(window->form.get(), Key::Fit);
    const Picture result = pictures.picture(Slot::Image1);
    const Picture loaded = pictures.picture(Slot::Image2);
    QVERIFY(image1()->toolTip().contains(QStringLiteral("読み込んだ画像")));

    QTest::mousePress(image1(), Qt::LeftButton, {}, QPoint(40, 30));
    QVERIFY(image1()->showsLoadedPicture());
    QCOMPARE(shownImage(), expectedLook(loaded, fitted));
    QTest::mouseRelease(image1(), Qt::LeftButton, {}, QPoint(40, 30));
    QVERIFY(!image1()->showsLoadedPicture());
    QCOMPARE(shownImage(), expectedLook(result, fitted));
    QVERIFY(pictures.picture(Slot::Image1) == result);
    QVERIFY(pictures.picture(Slot::Image2) == loaded);
  }

 private:
  QString load(const Picture& picture) {
    const QString path = folder.filePath(QStringLiteral("picture%1.jpg").arg(++files));
    unveil::testing::writeJpegFile(path, picture);
    window->dialogs->openAnswers.push_back(path);
    window->click(2);
    if (!window->dialogs->errors.empty()) qFatal("load failed");
    return path;
  }
  void setPoints(const QString& white, const QString& black) {
    for (int number : {5, 6, 7}) window->edit(number)->setText(white);
    for (int number : {10, 11, 12}) window->edit(number)->setText(black);
  }
  void wheel(QPoint at, int delta, Qt::KeyboardModifiers modifiers) {
    QWheelEvent event(at, image1()->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                      modifiers, Qt::NoScrollPhase, false);
    QApplication::sendEvent(image1(), &event);
  }
  QImage shownImage() const {
    return image1()
        ->grab(QRect(QPoint(0, 0), image1()->size()))
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
  }
  QImage expectedLook(const Picture& picture, bool fitted) const {
    if (fitted) return unveil::downscaledImage(picture, image1()->size());
    return unveil::imageViewOf(picture).convertToFormat(QImage::Format_RGB32);
  }
  unveil::PictureView* image1() const {
    return window->find<unveil::PictureView>(QStringLiteral("Image1"));
  }
  // The window's own scroll area, and the picture's while fitted or zoomed.
  QScrollArea* area() const { return qobject_cast<QScrollArea*>(window->form->centralWidget()); }
  QScrollArea* pictureArea() const {
    return window->find<QScrollArea>(QStringLiteral("PictureArea"));
  }

  std::unique_ptr<WindowUnderTest> window;
  QTemporaryDir folder;
  int files = 0;
};

QTEST_MAIN(PictureZoomWindowTest)
#include "picture_zoom_window_test.moc"
