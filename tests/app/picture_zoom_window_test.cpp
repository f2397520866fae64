// Fit, actual size and zoom of Image1 in the window, and holding the mouse
// button to see the loaded picture: what is shown and the scroll range
// change, the pictures in the slots never do.

#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>
#include <cmath>

#include "picture_downscale.h"
#include "picture_view.h"
#include "test_jpeg_files.h"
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
  // right and below).
  void keysSizeThePictureAndTheScrollRange_data() {
    QTest::addColumn<QList<Key>>("keys");
    QTest::addColumn<QSize>("shown");
    QTest::addColumn<bool>("scrolls");
    QTest::newRow("fit") << QList<Key>{Key::Fit} << QSize(1195, 797) << false;
    QTest::newRow("fit, then actual size")
        << QList<Key>{Key::Fit, Key::Actual} << QSize(2400, 1600) << true;
    // From the fitted 0.498 out to the rung 2^(-5/4) = 0.420.
    QTest::newRow("fit, then out") << QList<Key>{Key::Fit, Key::Out} << QSize(1009, 673) << false;
    // 1:1 in by two rungs: 2^(1/2).
    QTest::newRow("in twice") << QList<Key>{Key::In, Key::In} << QSize(3394, 2263) << true;
    QTest::newRow("in, then actual size")
        << QList<Key>{Key::In, Key::Actual} << QSize(2400, 1600) << true;
  }
  void keysSizeThePictureAndTheScrollRange() {
    QFETCH(QList<Key>, keys);
    QFETCH(QSize, shown);
    QFETCH(bool, scrolls);
    const QString path = load(unveil::testing::gradientPicture(2400, 1600));
    const Picture loaded = unveil::testing::readJpegFile(path);
    for (Key key : keys) press(window->form.get(), key);

    QCOMPARE(image1()->geometry(), QRect(QPoint(464, 8), shown));
    // The controls left of the picture reach down to 868.
    QCOMPARE(area()->widget()->size(),
             QSize(464 + shown.width(), std::max(868, 8 + shown.height())));
    QTRY_COMPARE(area()->horizontalScrollBar()->isVisible(), scrolls);
    QTRY_COMPARE(area()->verticalScrollBar()->isVisible(), scrolls);
    if (scrolls) {
      // The far corner of the picture can be scrolled to, and no further.
      QCOMPARE(area()->horizontalScrollBar()->maximum(),
               464 + shown.width() - area()->viewport()->width());
      QCOMPARE(area()->verticalScrollBar()->maximum(),
               8 + shown.height() - area()->viewport()->height());
    }
    for (Slot slot : {Slot::Image1, Slot::Image2, Slot::Image3}) {
      QVERIFY(window->form->pictures().picture(slot) == loaded);
    }
  }

  // Before any load the control is the table's 1169 × 825, larger than the
  // sample: actual size returns to exactly that, and fit does not blow the
  // 1152 × 768 sample up.
  void actualSizeBeforeAnyLoadIsTheStartingControl() {
    press(window->form.get(), Key::Fit);
    QCOMPARE(image1()->geometry(), QRect(464, 8, 1152, 768));
    press(window->form.get(), Key::Actual);
    QCOMPARE(image1()->geometry(), QRect(464, 8, 1169, 825));
    QCOMPARE(image1()->scale(), 1.0);
  }

  // Made smaller than its controls, the window scrolls for them; the fitted
  // picture follows the window and adds no scroll range of its own.
  void fitFollowsTheWindowAndAddsNoScrollRange() {
    load(unveil::testing::gradientPicture(2400, 1600));
    press(window->form.get(), Key::Fit);
    window->form->resize(1200, 700);
    QTRY_VERIFY(area()->verticalScrollBar()->isVisible());
    QTRY_COMPARE(image1()->x() + image1()->width() + 8, area()->viewport()->width());
    QVERIFY(!area()->horizontalScrollBar()->isVisible());
    // The controls below the picture (close ends at 868) set the height.
    QCOMPARE(area()->widget()->height(), 868);
    QVERIFY(image1()->y() + image1()->height() + 8 <= area()->viewport()->height());
  }

  void zoomLastsThroughLoadsAndPresses() {
    press(window->form.get(), Key::Fit);
    load(unveil::testing::gradientPicture(2400, 1600));
    QCOMPARE(image1()->size(), QSize(1195, 797));
    setPoints("200", "30");
    window->click(9);
    QVERIFY(window->dialogs->errors.empty());
    QCOMPARE(image1()->size(), QSize(1195, 797));
    window->click(5);
    QCOMPARE(image1()->size(), QSize(1195, 797));
    load(unveil::testing::gradientPicture(3000, 1000));
    QCOMPARE(image1()->size(), QSize(1195, 398));

    press(window->form.get(), Key::Actual);
    press(window->form.get(), Key::Out);
    load(unveil::testing::gradientPicture(800, 400));
    QCOMPARE(image1()->size(), QSize(673, 336));  // 2^(-1/4) of 800 × 400
  }

  // Fitted, the view shows each block of picture pixels averaged.
  void fittedPictureShowsTheAveragedReduction() {
    load(unveil::testing::gradientPicture(2400, 1600, 5));
    press(window->form.get(), Key::Fit);
    const QImage expected =
        unveil::downscaledImage(window->form->pictures().picture(Slot::Image1), image1()->size());
    QCOMPARE(shownImage(), expected);
  }

  void wheelZoomsAroundThePointer() {
    load(unveil::testing::gradientPicture(2400, 1600));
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

  void holdShowsTheLoadedPictureAndReturns_data() {
    QTest::addColumn<bool>("fitted");
    QTest::newRow("actual size") << false;
    QTest::newRow("fitted") << true;
  }
  void holdShowsTheLoadedPictureAndReturns() {
    QFETCH(bool, fitted);
    load(unveil::testing::gradientPicture(2400, 1600, 9));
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
  QScrollArea* area() const { return window->form->findChild<QScrollArea*>(); }

  std::unique_ptr<WindowUnderTest> window;
  QTemporaryDir folder;
  int files = 0;
};

QTEST_MAIN(PictureZoomWindowTest)
#include "picture_zoom_window_test.moc"
