// The zoom's arithmetic and the averaging reduction, without a window.

#include "picture_zoom.h"

#include <QTest>
#include <cmath>
#include <stdexcept>

#include "picture_downscale.h"
#include "thread_start.h"

using unveil::Picture;
using unveil::PictureZoom;

// Checks that a zoom mode, a picture size and a room size give the expected scale, that stepping
// moves along a fixed ladder of scales, and that reducing a picture averages whole blocks of
// pixels. The two scale tests are table driven: each data slot fills rows that its partner fetches
// by column name, and the metatype declaration lets a PictureZoom travel in such a row. The
// reduction tests build pictures in memory and compare the result with hand-worked averages, with
// a plain loop, or with a second run that may start no threads.
Q_DECLARE_METATYPE(PictureZoom)

namespace {

// Large enough to be reduced on several threads.
Picture largePicture() {
  Picture made = Picture::directColour(2400, 1700);
  for (int y = 0; y < made.height(); ++y) {
    for (int x = 0; x < made.width(); ++x) {
      // Red follows the row, green changes every 7 columns and blue depends on both, so a band of
      // rows put in the wrong place changes the averages.
      made.writePixel(x, y, unveil::packColor(y % 256, (x / 7) % 256, (x * y) % 256));
    }
  }
  return made;
}

}  // namespace

class PictureZoomTest : public QObject {
  Q_OBJECT

 private slots:
  // Fit takes the smaller of the two ratios, never above 1 and never below 1/64. For 6000 × 2000
  // the width gives 1195/6000 = 0.199 and the height 937/2000 = 0.469, so the width decides.
  void scaleFor_data() {
    QTest::addColumn<PictureZoom>("zoom");
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("room");
    QTest::addColumn<double>("scale");
    const QSize room(1195, 937);
    QTest::newRow("actual size ignores the room")
        << PictureZoom::actualSize() << QSize(6000, 4000) << room << 1.0;
    QTest::newRow("fit: a wide picture is held by the width")
        << PictureZoom::fit() << QSize(6000, 2000) << room << 1195.0 / 6000;
    QTest::newRow("fit: a tall picture is held by the height")
        << PictureZoom::fit() << QSize(3000, 4000) << room << 937.0 / 4000;
    QTest::newRow("fit: a small picture keeps its own size")
        << PictureZoom::fit() << QSize(640, 480) << room << 1.0;
    QTest::newRow("fit: a room of nothing still shows a pixel")
        << PictureZoom::fit() << QSize(100, 100) << QSize(-20, -20) << 1.0 / 64;
    QTest::newRow("free scale") << PictureZoom::free(0.5) << QSize(6000, 4000) << room << 0.5;
    QTest::newRow("free scale held at the largest")
        << PictureZoom::free(100) << QSize(10, 10) << room << PictureZoom::maximumScale;
  }
  void scaleFor() {
    QFETCH(PictureZoom, zoom);
    QFETCH(QSize, picture);
    QFETCH(QSize, room);
    QFETCH(double, scale);
    // QCOMPARE compares doubles with a small relative tolerance, so a difference in the last bits
    // does not fail a row.
    QCOMPARE(zoom.scaleFor(picture, room), scale);
    // What fit shows always lies inside the room.
    if (zoom.mode() == PictureZoom::Mode::Fit && scale > 1.0 / 64) {
      // The row held at 1/64 is left out: its room has a negative size, and no picture can lie
      // inside that.
      const QSize shown = unveil::scaledSize(picture, scale);
      QVERIFY(shown.width() <= room.width() && shown.height() <= room.height());
    }
  }

  void steppedFrom_data() {
    QTest::addColumn<double>("from");
    QTest::addColumn<int>("steps");
    QTest::addColumn<double>("to");
    QTest::newRow("1:1 one step in") << 1.0 << 1 << std::exp2(0.25);
    QTest::newRow("1:1 four steps out is 1:2") << 1.0 << -4 << 0.5;
    QTest::newRow("back onto 1:1 from a rung below") << std::exp2(-0.25) << 1 << 1.0;
    // A fitted scale lies between rungs: the next rung in the direction.
    QTest::newRow("fitted 0.2 in") << 0.2 << 1 << std::exp2(-9.0 / 4);
    // The rungs are 2^(k/4). For 0.2, k would be about -9.29, so one step in lands on -9 and one
    // step out on -10, not a full quarter power away from 0.2.
    QTest::newRow("fitted 0.2 out") << 0.2 << -1 << std::exp2(-10.0 / 4);
    QTest::newRow("no further than the largest") << 16.0 << 1 << 16.0;
    QTest::newRow("no further than the smallest") << 1.0 / 64 << -3 << 1.0 / 64;
  }
  void steppedFrom() {
    QFETCH(double, from);
    QFETCH(int, steps);
    QFETCH(double, to);
    const PictureZoom zoom = PictureZoom::steppedFrom(from, steps);
    QCOMPARE(zoom.mode(), PictureZoom::Mode::Free);
    // A free scale depends on neither size, so an arbitrary picture and an invalid room are enough
    // to read it back.
    QCOMPARE(zoom.scaleFor(QSize(10, 10), QSize()), to);
  }

  // 5 columns into 2 blocks: columns 0-1 and 2-4; rows 0-1 into one.
  void reductionAveragesEachBlock() {
    Picture picture = Picture::directColour(5, 2);
    const int red[2][5] = {{10, 20, 0, 30, 60}, {30, 40, 90, 0, 0}};
    for (int y = 0; y < 2; ++y) {
      for (int x = 0; x < 5; ++x) picture.writePixel(x, y, unveil::packColor(red[y][x], 255, x));
    }
    const QImage reduced = unveil::downscaledImage(picture, QSize(2, 1));
    QCOMPARE(reduced.size(), QSize(2, 1));
    // (10+20+30+40)/4 = 25; (0+30+60+90+0+0)/6 = 30; blue (0+1)/2 rounds to 1,
    // (2+3+4)/3 = 3.
    QCOMPARE(reduced.pixel(0, 0), qRgb(25, 255, 1));
    QCOMPARE(reduced.pixel(1, 0), qRgb(30, 255, 3));
  }

  void reductionReadsTheGreysOfAPalettePicture() {
    Picture picture =
        Picture::greyPalette(2, 2, {unveil::packColor(0, 0, 0), unveil::packColor(200, 200, 200)});
    picture.writePixel(0, 0, unveil::packColor(200, 200, 200));
    // One pixel of 200 and three of 0 average to 50. Averaging palette indices instead of their
    // colours would not give this.
    QCOMPARE(unveil::downscaledImage(picture, QSize(1, 1)).pixel(0, 0), qRgb(50, 50, 50));
  }

  // A picture large enough to be reduced on several threads comes out the
  // same as its rows reduced one band at a time would: every row of blocks
  // is checked against a direct average.
  void reductionOnThreadsCoversEveryRow() {
    const Picture picture = largePicture();
    const QSize size(333, 251);
    const QImage reduced = unveil::downscaledImage(picture, size);
    for (int row = 0; row < size.height(); ++row) {
      // One block is checked per row, 7 columns further on each time and wrapping at 333, so the
      // checks spread over the width as well.
      const int column = (row * 7) % size.width();
      // A block's right edge is the next block's left edge, so rounding down leaves no gap or
      // overlap. Column 7 covers x from 7*2400/333 = 50 up to, but not including, 8*2400/333 = 57.
      const int left = column * picture.width() / size.width();
      const int right = (column + 1) * picture.width() / size.width();
      const int top = row * picture.height() / size.height();
      const int bottom = (row + 1) * picture.height() / size.height();
      long sums[3] = {0, 0, 0};
      for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
          const unveil::Channels channels = unveil::splitColor(picture.readPixel(x, y));
          sums[0] += channels.R;
          sums[1] += channels.G;
          sums[2] += channels.B;
        }
      }
      const long count = static_cast<long>(right - left) * (bottom - top);
      // Adding half the count before dividing rounds to the nearest value instead of down.
      const QRgb expected = qRgb(static_cast<int>((sums[0] + count / 2) / count),
                                 static_cast<int>((sums[1] + count / 2) / count),
                                 static_cast<int>((sums[2] + count / 2) / count));
      QVERIFY2(reduced.pixel(column, row) == expected,
               qPrintable(QStringLiteral("row %1").arg(row)));
    }
  }

  // The reduction starts its threads as every helper thread is started, so
  // that a system refusing threads costs speed, never the picture (or the
  // program, from a paint routine): with no thread allowed it comes out the
  // same.
  void reductionStartsItsThreadsThroughTheThreadAuthority() {
    const Picture picture = largePicture();
    const QSize size(333, 251);
    QImage onThreads;
    {
      const unveil::ProcessCoresForTests cores(2);
      const unveil::ThreadCensus census;
      onThreads = unveil::downscaledImage(picture, size);
      // Without a helper thread in this first run, the comparison below would only set two
      // unthreaded runs against each other.
      QVERIFY(census.peak() >= 1);
    }
    // Declared after the threaded run, since the limit must apply to the second reduction only.
    const unveil::ThreadStartLimit none(0);
    QCOMPARE(unveil::downscaledImage(picture, size), onThreads);
  }

  void reductionRefusesToEnlarge() {
    const Picture picture = Picture::directColour(4, 4);
    // One side too large is enough to be refused, even though the height fits exactly.
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, unveil::downscaledImage(picture, QSize(5, 4)));
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, unveil::downscaledImage(picture, QSize(0, 4)));
  }
};

// No GUI application is needed, because QImage works without a display. The moc include has to
// follow, as the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(PictureZoomTest)
#include "picture_zoom_test.moc"
