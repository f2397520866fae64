// The window's tools for finding the points on a photograph: the readout
// under the pointer, the right-button area picker and its menu, the note
// after a press, the clipping marks while Alt is held and the histogram.

#include "picture_tools.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>
#include <cmath>

#include "area_measure.h"
#include "clipping_mask.h"
#include "histogram_widget.h"
#include "note_texts.h"
#include "picture_overlays.h"
#include "picture_view.h"
#include "picture_zoom_control.h"
#include "resting_tip.h"
#include "test_jpeg_files.h"
#include "window_gestures.h"
#include "window_note.h"
#include "window_under_test.h"

using unveil::Picture;
using unveil::PictureArea;
using unveil::PictureView;
using unveil::Slot;
using unveil::testing::rightDrag;
using unveil::testing::sendMouse;
using unveil::testing::WindowUnderTest;

namespace {

// The fields of the four point rows: additive white and black, multiplicative
// white and black.
constexpr int kAdditiveWhite = 5;
constexpr int kAdditiveBlack = 10;
constexpr int kMultiplicativeWhite = 14;
constexpr int kMultiplicativeBlack = 17;

// The middle of a picture pixel on the view at its scale.
QPointF viewPoint(const PictureView* view, QPoint pixel) {
  return {(pixel.x() + 0.5) * view->scale(), (pixel.y() + 0.5) * view->scale()};
}

// A right-button drag from one picture pixel to another (the same pixel
// makes a click).
void rightDragOverPixels(PictureView* view, QPoint from, QPoint to) {
  rightDrag(view, viewPoint(view, from), viewPoint(view, to));
}

// A point row's three texts, joined for the failure messages.
QString row(const WindowUnderTest& window, int first) {
  return window.edit(first)->text() + QLatin1Char(',') + window.edit(first + 1)->text() +
         QLatin1Char(',') + window.edit(first + 2)->text();
}
QString texts(const std::array<std::int32_t, 3>& values) {
  return QStringLiteral("%1,%2,%3").arg(values[0]).arg(values[1]).arg(values[2]);
}

// The area's mean and extremes by their definition, over the shown picture.
struct Expected {
  std::array<std::int32_t, 3> mean{};
  std::array<std::int32_t, 3> maximum{};
  std::array<std::int32_t, 3> minimum{255, 255, 255};
};
Expected expectedOf(const Picture& picture, const PictureArea& area) {
  Expected expected;
  std::array<std::int64_t, 3> sums{};
  for (int y = area.y; y < area.y + area.height; ++y) {
    for (int x = area.x; x < area.x + area.width; ++x) {
      const unveil::Channels c = unveil::splitColor(picture.readPixel(x, y));
      const std::int32_t values[3] = {c.R, c.G, c.B};
      for (int channel = 0; channel < 3; ++channel) {
        sums[channel] += values[channel];
        expected.maximum[channel] = std::max(expected.maximum[channel], values[channel]);
        expected.minimum[channel] = std::min(expected.minimum[channel], values[channel]);
      }
    }
  }
  const std::int64_t count = std::int64_t{area.width} * area.height;
  for (int channel = 0; channel < 3; ++channel)
    expected.mean[channel] = static_cast<std::int32_t>((2 * sums[channel] + count) / (2 * count));
  return expected;
}

QMenu* openMenu(WindowUnderTest& window) {
  return window.form->findChild<unveil::PictureTools*>()->areaMenu();
}

}  // namespace

class PictureToolsTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    window = std::make_unique<WindowUnderTest>();
    view = window->find<PictureView>(QStringLiteral("Image1"));
    tools = window->form->findChild<unveil::PictureTools*>();
    QVERIFY(tools != nullptr);
    note = window->find<unveil::WindowNote>(QStringLiteral("WindowNote"));
  }
  void cleanup() { window.reset(); }

  void nothingShowsAtStart() {
    QVERIFY(!tools->overlays().readout()->isVisible());
    QVERIFY(!note->isVisible());
    QVERIFY(!tools->overlays().histogram()->isVisible());
    QVERIFY(!view->clippingShown());
  }

  // Coordinates are picture pixels whatever the zoom; during the left
  // button's hold the loaded picture's values are added.
  void readoutNamesThePixelAndItsValuesAtEveryZoom() {
    window->click(3);
    window->click(9);
    const Picture& shown = window->form->pictures().picture(Slot::Image1);
    const Picture& loaded = window->form->pictures().picture(Slot::Image2);
    const QPoint pixel(17, 11);
    for (const QKeySequence& zoom :
         {QKeySequence(Qt::CTRL | Qt::Key_1), QKeySequence(Qt::CTRL | Qt::Key_0),
          QKeySequence(Qt::CTRL | Qt::Key_Plus)}) {
      QTest::keySequence(window->form.get(), zoom);
      sendMouse(view, QEvent::MouseMove, viewPoint(view, pixel), Qt::NoButton, Qt::NoButton);
      QVERIFY(tools->overlays().readout()->isVisible());
      QCOMPARE(
          tools->overlays().readout()->text(),
          unveil::readoutText(pixel, unveil::splitColor(shown.readPixel(17, 11)), std::nullopt));
    }
    sendMouse(view, QEvent::MouseButtonPress, viewPoint(view, pixel), Qt::LeftButton,
              Qt::LeftButton);
    QCOMPARE(tools->overlays().readout()->text(),
             unveil::readoutText(pixel, unveil::splitColor(shown.readPixel(17, 11)),
                                 unveil::splitColor(loaded.readPixel(17, 11))));
    sendMouse(view, QEvent::MouseButtonRelease, viewPoint(view, pixel), Qt::LeftButton,
              Qt::NoButton);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(view, &leave);
    QVERIFY(!tools->overlays().readout()->isVisible());
  }

  // With the pointer still, the readout follows every change of the picture
  // (a press, its undo and redo) and of the view (Ctrl++ zooms around the
  // pointer, Ctrl+0 and the scroll move other pixels under it).
  void readoutStaysTrueWithAStillPointer() {
    window->click(3);
    const QPoint start(17, 11);
    sendMouse(view, QEvent::MouseMove, viewPoint(view, start), Qt::NoButton, Qt::NoButton);
    const auto expected = [&] {
      const std::optional<QPoint> pixel = view->picturePixelAt(*view->pointerPosition());
      const Picture& shown = window->form->pictures().picture(Slot::Image1);
      return pixel ? unveil::readoutText(
                         *pixel, unveil::splitColor(shown.readPixel(pixel->x(), pixel->y())),
                         std::nullopt)
                   : QString();
    };
    const QString before = tools->overlays().readout()->text();
    window->click(9);
    QCOMPARE(tools->overlays().readout()->text(), expected());
    QVERIFY(tools->overlays().readout()->text() != before);
    QTest::keySequence(window->form.get(), QKeySequence(Qt::CTRL | Qt::Key_Z));
    QCOMPARE(tools->overlays().readout()->text(), before);
    QTest::keySequence(window->form.get(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
    QCOMPARE(tools->overlays().readout()->text(), expected());
    for (const QKeySequence& key :
         {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Plus),
          QKeySequence(Qt::CTRL | Qt::Key_0), QKeySequence(Qt::CTRL | Qt::Key_1)}) {
      QTest::keySequence(window->form.get(), key);
      QVERIFY(tools->overlays().readout()->isVisible());
      QCOMPARE(tools->overlays().readout()->text(), expected());
    }
    auto* scroller = qobject_cast<QScrollArea*>(window->form->centralWidget());
    scroller->horizontalScrollBar()->setValue(scroller->horizontalScrollBar()->value() + 50);
    QCOMPARE(tools->overlays().readout()->text(), expected());
  }

  // Each of the six items, reached from the top with Down (the heading is
  // passed over), at actual size and fitted.
  void menuItemsWriteTheAreasMeanOrExtremes_data() {
    QTest::addColumn<bool>("fitted");
    QTest::addColumn<int>("item");
    for (const bool fitted : {false, true}) {
      for (int item = 1; item <= 6; ++item) {
        QTest::addRow("%s, item %d", fitted ? "fitted" : "actual size", item) << fitted << item;
      }
    }
  }
  void menuItemsWriteTheAreasMeanOrExtremes() {
    QFETCH(bool, fitted);
    QFETCH(int, item);
    if (fitted) QTest::keySequence(window->form.get(), QKeySequence(Qt::CTRL | Qt::Key_0));
    const PictureArea area{20, 10, 31, 17};
    rightDragOverPixels(view, {area.x + area.width - 1, area.y},
                        {area.x, area.y + area.height - 1});
    QMenu* menu = openMenu(*window);
    QVERIFY(menu != nullptr);
    const Expected expected = expectedOf(window->form->pictures().picture(Slot::Image1), area);
    QCOMPARE(menu->findChild<QLabel*>(QStringLiteral("AreaPickHeading"))->text(),
             QString::fromUtf8("範囲 31 × 17 画素（左上 20, 10）\n平均 R %1　G %2　B %3")
                 .arg(expected.mean[0])
                 .arg(expected.mean[1])
                 .arg(expected.mean[2]));
    const auto untouched = [&](int field) { return row(*window, field); };
    const QString before[4] = {untouched(kAdditiveWhite), untouched(kAdditiveBlack),
                               untouched(kMultiplicativeWhite), untouched(kMultiplicativeBlack)};
    for (int step = 0; step < item; ++step) QTest::keyClick(menu, Qt::Key_Down);
    QTest::keyClick(menu, Qt::Key_Return);
    QVERIFY(window->dialogs->errors.empty());

    const int rows[4] = {kAdditiveWhite, kAdditiveBlack, kMultiplicativeWhite,
                         kMultiplicativeBlack};
    QString wanted[4] = {before[0], before[1], before[2], before[3]};
    if (item <= 4) {
      wanted[item - 1] = texts(expected.mean);
    } else {
      const int panel = item == 5 ? 0 : 2;
      wanted[panel] = texts(expected.maximum);
      wanted[panel + 1] = texts(expected.minimum);
    }
    for (int index = 0; index < 4; ++index) QCOMPARE(row(*window, rows[index]), wanted[index]);
  }

  // A right click takes the 5 × 5 pixels around the point, cut at the edges;
  // Escape closes the menu and changes nothing.
  void aClickTakesFiveByFiveAndEscapeChangesNothing() {
    rightDragOverPixels(view, {1, 40}, {1, 40});
    QMenu* menu = openMenu(*window);
    QVERIFY(menu != nullptr);
    QVERIFY(menu->findChild<QLabel*>(QStringLiteral("AreaPickHeading"))
                ->text()
                .startsWith(QString::fromUtf8("範囲 4 × 5 画素（左上 0, 38）")));
    const QString white = row(*window, kAdditiveWhite);
    QTest::keyClick(menu, Qt::Key_Escape);
    QTRY_VERIFY(openMenu(*window) == nullptr);
    QCOMPARE(row(*window, kAdditiveWhite), white);
  }

  // Until the menu closes, so that it shows what the menu is about.
  void theRectangleShowsWhileDraggingAndWhileTheMenuIsOpen() {
    sendMouse(view, QEvent::MouseButtonPress, viewPoint(view, {30, 30}), Qt::RightButton,
              Qt::RightButton);
    sendMouse(view, QEvent::MouseMove, viewPoint(view, {10, 40}), Qt::NoButton, Qt::RightButton);
    QCOMPARE(view->draggedArea(), std::optional<PictureArea>(PictureArea{10, 30, 21, 11}));
    sendMouse(view, QEvent::MouseButtonRelease, viewPoint(view, {10, 40}), Qt::RightButton,
              Qt::NoButton);
    QCOMPARE(view->draggedArea(), std::optional<PictureArea>(PictureArea{10, 30, 21, 11}));
    QTest::keyClick(openMenu(*window), Qt::Key_Escape);
    QTRY_VERIFY(!view->draggedArea());
  }

  // Every press gives the shares of the result's pixels at 0 and 255, then
  // the doubts about its estimate, each in a line of its own; the note lies
  // below the controls, off the picture, and goes with the next action.
  void aPressSaysItsClippingAndItsDoubts_data() {
    QTest::addColumn<QStringList>("points");
    QTest::addColumn<QStringList>("doubts");
    QTest::newRow("a clear estimate")
        << QStringList{"181", "128", "193", "5", "72", "179"} << QStringList{};
    QTest::newRow("nothing removed")
        << QStringList{"255", "255", "255", "0", "0", "0"}
        << QStringList{
               QString::fromUtf8("透明度が 100 % で、この変換では何も除かれませんでした。"),
               QString::fromUtf8(
                   "画像を右ドラッグして白と黒の範囲を選ぶか、「白と黒に相当する色を自動で求める」"
                   "を右クリックして端を除く求め方を選んでください。")};
    QTest::newRow("almost nothing removed")
        << QStringList{"250", "250", "250", "3", "3", "3"}
        << QStringList{
               QString::fromUtf8("透明度が 96 % で、この変換ではほとんど何も除かれませんでした。")};
    QTest::newRow("white not above black in G")
        << QStringList{"181", "60", "193", "5", "72", "179"}
        << QStringList{QString::fromUtf8("白の点 181,60,193 が黒の点 5,72,179 より大きくありません"
                                         "（G）。点がこの画像に合っていません。")};
  }
  void aPressSaysItsClippingAndItsDoubts() {
    QFETCH(QStringList, points);
    QFETCH(QStringList, doubts);
    for (int index = 0; index < 3; ++index) {
      window->edit(kAdditiveWhite + index)->setText(points[index]);
      window->edit(kAdditiveBlack + index)->setText(points[index + 3]);
    }
    window->click(9);
    QVERIFY(window->dialogs->errors.empty());
    unveil::ChannelHistograms histograms;
    const Picture& result = window->form->pictures().picture(Slot::Image1);
    histograms.include(
        unveil::BandView{result.layout(), result.row(0), result.width(), result.height()});
    QVERIFY(note->isVisible());
    QCOMPARE(note->text().split(QLatin1Char('\n')),
             unveil::clippingSharesText(histograms).split(QLatin1Char('\n')) + doubts);
    const QRect onWindow(note->mapTo(window->form.get(), QPoint()), note->size());
    QVERIFY(!onWindow.intersects(QRect(view->mapTo(window->form.get(), QPoint()), view->size())));
    QVERIFY(window->form->rect().contains(onWindow));

    window->click(3);
    QVERIFY(!note->isVisible());
  }

  // Found points at the ends of the range are named; typed ones are the
  // user's (the case above).
  void foundPointsAtTheEndsAreNamed() {
    // Mid-range colours with a 3 × 3 speck clipped to white and one to
    // black: the plain finder takes both, in the channels JPEG leaves at
    // the ends.
    Picture picture = Picture::directColour(64, 32);
    for (int y = 0; y < 32; ++y) {
      for (int x = 0; x < 64; ++x) {
        const bool white = x >= 8 && x < 11 && y >= 8 && y < 11;
        const bool black = x >= 40 && x < 43 && y >= 16 && y < 19;
        picture.writePixel(x, y,
                           white   ? unveil::packColor(255, 255, 255)
                           : black ? unveil::packColor(0, 0, 0)
                                   : unveil::packColor(80 + x, 90 + y, 100 + x));
      }
    }
    QTemporaryDir folder;
    window->form->loadPictureFile(
        unveil::testing::writeJpegFile(folder.filePath(QStringLiteral("ends.jpg")), picture));
    window->click(3);
    window->click(9);
    QVERIFY(window->dialogs->errors.empty());
    QStringList white;
    QStringList black;
    for (int channel = 0; channel < 3; ++channel) {
      const QString name = QString(QLatin1Char("RGB"[channel]));
      if (window->edit(kAdditiveWhite + channel)->text() == QStringLiteral("255")) white << name;
      if (window->edit(kAdditiveBlack + channel)->text() == QStringLiteral("0")) black << name;
    }
    QVERIFY(!white.isEmpty() && !black.isEmpty());
    const QString separator = QString::fromUtf8("、");
    QCOMPARE(note->text().split(QLatin1Char('\n')).last(),
             QString::fromUtf8("白の点が 255（%1）、黒の点が 0（%2）：値の端で、"
                               "わずかな飽和した画素が点を決めています。")
                 .arg(white.join(separator), black.join(separator)));
  }

  void ctrlHTogglesTheHistogramWithThePanelsPoints() {
    window->click(3);
    QTest::keySequence(window->form.get(), QKeySequence(Qt::CTRL | Qt::Key_H));
    const unveil::HistogramWidget* histogram = tools->overlays().histogram();
    QVERIFY(histogram->isVisible());
    QVERIFY(histogram->markedPoints().has_value());
    for (int channel = 0; channel < 3; ++channel) {
      QCOMPARE(QString::number(histogram->markedPoints()->white[channel]),
               window->edit(kAdditiveWhite + channel)->text());
      QCOMPARE(QString::number(histogram->markedPoints()->black[channel]),
               window->edit(kAdditiveBlack + channel)->text());
    }
    // After a multiplicative finder, that panel's points.
    window->edit(kMultiplicativeWhite)->setText(QStringLiteral("x"));
    window->click(8);
    QCOMPARE(QString::number(histogram->markedPoints()->white[0]),
             window->edit(kMultiplicativeWhite)->text());
    QTest::keySequence(window->form.get(), QKeySequence(Qt::CTRL | Qt::Key_H));
    QVERIFY(!histogram->isVisible());
  }

  // The markers are the points the fields hold now, in every form the
  // fields accept, after a press and while typing.
  void theHistogramMarksThePointsTheFieldsHold() {
    QTest::keySequence(window->form.get(), QKeySequence(Qt::CTRL | Qt::Key_H));
    const unveil::HistogramWidget* histogram = tools->overlays().histogram();
    const char* white[] = {"$DE", "0xd2", " 200"};
    const char* black[] = {"+12", "x1E", "40"};
    for (int channel = 0; channel < 3; ++channel) {
      window->edit(kAdditiveWhite + channel)->setText(QString::fromUtf8(white[channel]));
      window->edit(kAdditiveBlack + channel)->setText(QString::fromUtf8(black[channel]));
    }
    const unveil::FoundPoints typed{{222, 210, 200}, {12, 30, 40}};
    QVERIFY(histogram->markedPoints().has_value());
    QCOMPARE(histogram->markedPoints()->white, typed.white);
    QCOMPARE(histogram->markedPoints()->black, typed.black);
    window->click(9);
    QVERIFY(window->dialogs->errors.empty());
    QCOMPARE(histogram->markedPoints()->white, typed.white);
    QCOMPARE(histogram->markedPoints()->black, typed.black);
    // A text the press refuses marks nothing.
    window->edit(kAdditiveBlack)->setText(QStringLiteral("1.5"));
    QVERIFY(!histogram->markedPoints().has_value());
    QVERIFY(histogram->width() >= 512 && histogram->height() >= 200);
  }

  // Values spread apart by a press leave empty values between full ones;
  // the bins merge them so that each holds about one value in use.
  void histogramBinsMergeTheCombOfASpreadPicture() {
    const struct {
      int step;
      int first;
      int last;
      int width;
    } cases[] = {{1, 0, 255, 1},  {1, 40, 90, 1}, {3, 0, 255, 3},
                 {5, 10, 250, 5}, {2, 0, 254, 2}, {64, 0, 255, 16}};
    for (const auto& each : cases) {
      Picture picture = Picture::directColour(256, 1);
      const int values = (each.last - each.first) / each.step + 1;
      for (int x = 0; x < 256; ++x) {
        const int value = each.first + (x % values) * each.step;
        picture.writePixel(x, 0, unveil::packColor(value, value, value));
      }
      unveil::ChannelHistograms histograms;
      histograms.include(
          unveil::BandView{picture.layout(), picture.row(0), picture.width(), picture.height()});
      QCOMPARE(unveil::histogramBinWidth(histograms), each.width);
    }
  }

  // A white card and a black card in a veiled scene, slightly noisy: picking
  // each card's mean and pressing gives exactly the pixels that typing the
  // cards' veiled colours gives.
  void pickedCardsInvertAsTheirTypedValues() {
    const auto veiled = [](double scene, double layer) {
      const auto linear = [](double v) {
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
      };
      const double mixed = 0.7 * linear(scene / 255) + 0.3 * layer;
      const double encoded =
          mixed <= 0.0031308 ? 12.92 * mixed : 1.055 * std::pow(mixed, 1 / 2.4) - 0.055;
      return static_cast<int>(std::lround(encoded * 255));
    };
    // A grey haze: JPEG (the window's only format) keeps a grey card's mean
    // exactly, where a coloured one's moves by a step or two through the
    // colour conversion and the halved chroma.
    const double layer[3] = {0.6, 0.6, 0.6};
    std::array<std::int32_t, 3> white{};
    std::array<std::int32_t, 3> black{};
    for (int channel = 0; channel < 3; ++channel) {
      white[channel] = veiled(255, layer[channel]);
      black[channel] = veiled(0, layer[channel]);
    }
    const PictureArea whiteCard{16, 16, 32, 32};
    const PictureArea blackCard{80, 16, 32, 32};
    Picture scene = unveil::testing::gradient(128, 64);
    for (int y = 0; y < 64; ++y) {
      for (int x = 0; x < 128; ++x) {
        const auto inside = [&](const PictureArea& a) {
          return x >= a.x && x < a.x + a.width && y >= a.y && y < a.y + a.height;
        };
        unveil::Channels c = unveil::splitColor(scene.readPixel(x, y));
        int values[3] = {veiled(c.R, layer[0]), veiled(c.G, layer[1]), veiled(c.B, layer[2])};
        // ±2 in a checkerboard: the cards' means are their colours.
        const int noise = (x + y) % 2 == 0 ? 2 : -2;
        for (int channel = 0; channel < 3; ++channel) {
          if (inside(whiteCard)) values[channel] = white[channel] + noise;
          if (inside(blackCard)) values[channel] = black[channel] + noise;
        }
        scene.writePixel(x, y, unveil::packColor(values[0], values[1], values[2]));
      }
    }
    QTemporaryDir folder;
    const QString path =
        unveil::testing::writeJpegFile(folder.filePath(QStringLiteral("cards.jpg")), scene);
    window->form->loadPictureFile(path);
    QTest::keySequence(window->form.get(), QKeySequence(Qt::CTRL | Qt::Key_0));

    rightDragOverPixels(view, {whiteCard.x, whiteCard.y},
                        {whiteCard.x + whiteCard.width - 1, whiteCard.y + whiteCard.height - 1});
    QTest::keyClick(openMenu(*window), Qt::Key_Down);
    QTest::keyClick(openMenu(*window), Qt::Key_Return);
    rightDragOverPixels(view, {blackCard.x, blackCard.y},
                        {blackCard.x + blackCard.width - 1, blackCard.y + blackCard.height - 1});
    QTest::keyClick(openMenu(*window), Qt::Key_Down);
    QTest::keyClick(openMenu(*window), Qt::Key_Down);
    QTest::keyClick(openMenu(*window), Qt::Key_Return);
    QCOMPARE(row(*window, kAdditiveWhite), texts(white));
    QCOMPARE(row(*window, kAdditiveBlack), texts(black));
    window->click(9);
    const Picture picked = window->form->pictures().picture(Slot::Image1);

    window->click(5);
    for (int channel = 0; channel < 3; ++channel) {
      window->edit(kAdditiveWhite + channel)->setText(QString::number(white[channel]));
      window->edit(kAdditiveBlack + channel)->setText(QString::number(black[channel]));
    }
    window->click(9);
    QVERIFY(window->dialogs->errors.empty());
    QVERIFY(window->form->pictures().picture(Slot::Image1) == picked);
    QVERIFY(!(picked == window->form->pictures().picture(Slot::Image2)));
  }

  // The finder buttons name their menu. The picture's tooltip is not shown
  // at Qt's usual pause but after a longer rest, away from the readout, and
  // goes with the next move.
  void theToolsCanBeFound() {
    for (const int button : {3, 8})
      QVERIFY(window->button(button)->toolTip().contains(QString::fromUtf8("右クリック")));
    // Near the bottom-left corner, where the readout lies.
    const QPointF point = viewPoint(view, {20, 740});
    QTest::mouseMove(view, point.toPoint());
    sendMouse(view, QEvent::MouseMove, point, Qt::NoButton, Qt::NoButton);
    QHelpEvent pause(QEvent::ToolTip, point.toPoint(), view->mapToGlobal(point.toPoint()));
    QApplication::sendEvent(view, &pause);
    QVERIFY(!QToolTip::isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(QToolTip::isVisible(), 3 * unveil::RestingTip::kRest);
    const QLabel* readout = tools->overlays().readout();
    QVERIFY(readout->isVisible());
    QWidget* tip = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (widget->inherits("QTipLabel") && widget->isVisible()) tip = widget;
    }
    QVERIFY(tip != nullptr);
    QVERIFY(!tip->geometry().intersects(QRect(readout->mapToGlobal(QPoint()), readout->size())));
    sendMouse(view, QEvent::MouseMove, viewPoint(view, {30, 700}), Qt::NoButton, Qt::NoButton);
    QTRY_VERIFY(!QToolTip::isVisible());
  }

  void altMarksClippedPixelsWhileHeld() {
    QTest::keyPress(window->form.get(), Qt::Key_Alt);
    QVERIFY(view->clippingShown());
    QTest::keyRelease(window->form.get(), Qt::Key_Alt);
    QVERIFY(!view->clippingShown());
  }

  // Every end value is marked at full size; reduced, a displayed pixel is
  // marked in proportion to the share of its block that is clipped, so a
  // few clipped pixels do not look like a clipped picture.
  void clippingMaskMarksEveryEndValueAndItsShareWhenReduced() {
    Picture picture = Picture::directColour(4, 4);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x) picture.writePixel(x, y, unveil::packColor(100, 100, 100));
    // Top left block all at 255; top right one pixel of four; bottom left
    // one at 255 and one at 0; bottom right none.
    for (const auto& [x, y] : {std::pair{0, 0}, {1, 0}, {0, 1}, {1, 1}, {3, 0}, {0, 2}})
      picture.writePixel(x, y, unveil::packColor(100, 255, 100));
    picture.writePixel(1, 3, unveil::packColor(100, 0, 100));
    const QImage whole = unveil::clippingMask(picture, QRect(0, 0, 4, 4));
    QCOMPARE(whole.pixel(3, 0), 0xFFFF00FFu);
    QCOMPARE(whole.pixel(1, 3), 0xFF00FFFFu);
    QCOMPARE(qAlpha(whole.pixel(2, 2)), 0);
    const QImage reduced = unveil::reducedClippingMask(picture, QSize(2, 2));
    QCOMPARE(reduced.format(), QImage::Format_ARGB32_Premultiplied);
    const auto stored = [&](int x, int y) {
      return reinterpret_cast<const QRgb*>(reduced.constScanLine(y))[x];
    };
    QCOMPARE(stored(0, 0), qRgba(255, 0, 255, 255));
    QCOMPARE(stored(1, 0), qRgba(64, 0, 64, 64));
    QCOMPARE(stored(0, 1), qRgba(64, 64, 128, 128));
    QCOMPARE(stored(1, 1), 0u);
  }

 private:
  std::unique_ptr<WindowUnderTest> window;
  PictureView* view = nullptr;
  unveil::PictureTools* tools = nullptr;
  unveil::WindowNote* note = nullptr;
};

QTEST_MAIN(PictureToolsTest)
#include "picture_tools_test.moc"
