// The note's clipping shares: a single clipped pixel never reads as 0, none
// at all is 0, and no line may break between a channel's letter and its
// value.

#include "note_texts.h"

#include <QTest>
#include <QTextBoundaryFinder>

#include "picture.h"

namespace {

// A grey picture of `pixels` pixels with `low` of them at 0 in R and `high`
// at 255 in B.
unveil::ChannelHistograms histogramsOf(int pixels, int low, int high) {
  unveil::Picture picture = unveil::Picture::directColour(pixels, 1);
  for (int x = 0; x < pixels; ++x) {
    const int r = x < low ? 0 : 100;
    const int b = x >= pixels - high ? 255 : 100;
    picture.writePixel(x, 0, unveil::packColor(r, 100, b));
  }
  unveil::ChannelHistograms histograms;
  histograms.include(
      unveil::BandView{picture.layout(), picture.row(0), picture.width(), picture.height()});
  return histograms;
}

}  // namespace

class NoteTextsTest : public QObject {
  Q_OBJECT

 private slots:
  void sharesKeepTwoSignificantDigits_data() {
    QTest::addColumn<qint64>("count");
    QTest::addColumn<qint64>("whole");
    QTest::addColumn<QString>("share");
    QTest::newRow("none") << qint64{0} << qint64{884736} << QStringLiteral("0");
    QTest::newRow("one pixel of the sample picture")
        << qint64{1} << qint64{884736} << QStringLiteral("0.00011");
    QTest::newRow("one of 24 megapixels")
        << qint64{1} << qint64{24000000} << QStringLiteral("0.0000042");
    QTest::newRow("a few hundredths") << qint64{160} << qint64{884736} << QStringLiteral("0.018");
    QTest::newRow("above 1 %") << qint64{55915} << qint64{884736} << QStringLiteral("6.32");
    QTest::newRow("all") << qint64{884736} << qint64{884736} << QStringLiteral("100.00");
  }
  void sharesKeepTwoSignificantDigits() {
    QFETCH(qint64, count);
    QFETCH(qint64, whole);
    QFETCH(QString, share);
    QCOMPARE(unveil::shareText(count, whole), share);
  }

  void aLineBreaksOnlyBetweenChannels() {
    const QString text = unveil::clippingSharesText(histogramsOf(1000, 1, 63));
    QCOMPARE(text, QString::fromUtf8("値 0 の画素　R=0.10%　G=0%　B=0%\n"
                                     "値 255 の画素　R=0%　G=0%　B=6.30%"));
    // No place a line may break lies inside "R=0.10%".
    for (const QString& line : text.split(QLatin1Char('\n'))) {
      QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, line);
      for (qsizetype at = breaks.toNextBoundary(); at != -1 && at < line.size();
           at = breaks.toNextBoundary()) {
        const qsizetype groupStart = line.lastIndexOf(QChar(0x3000), at - 1);
        const qsizetype groupEnd = line.indexOf(QLatin1Char('%'), groupStart);
        QVERIFY2(groupStart < 0 || at <= groupStart + 1 || at > groupEnd,
                 qPrintable(line.left(at) + QLatin1Char('|') + line.mid(at)));
      }
    }
  }
};

QTEST_MAIN(NoteTextsTest)
#include "note_texts_test.moc"
