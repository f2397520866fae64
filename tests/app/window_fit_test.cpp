// The window on the screen it starts on, run on three (see CMakeLists.txt):
// 1920 × 1080 at 96 dpi, which holds the window, and 1366 × 768 and
// 1920 × 1080 scaled by 1.25, which do not. Where the screen holds it the
// window keeps its full size and nothing scrolls; elsewhere it opens on the
// screen's available area, every control can be scrolled into view and
// pressed, Ctrl+0 fits the picture to the part of the window that shows it,
// and the fitted picture stays in view while the controls scroll.

#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include "control_table.h"
#include "test_jpeg_files.h"
#include "window_under_test.h"

using unveil::testing::WindowUnderTest;

class WindowFitTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    window = std::make_unique<WindowUnderTest>();
    QVERIFY(folder.isValid());
  }
  void cleanup() { window.reset(); }

  void theWindowOpensOnTheScreen() {
    const QRect available = window->form->screen()->availableGeometry();
    const QSize fullSize(unveil::windowOuterWidth, unveil::windowOuterHeight);
    QTRY_COMPARE(window->form->frameGeometry().size(), fullSize.boundedTo(available.size()));
    QVERIFY(!holdsTheWindow() || !area()->verticalScrollBar()->isVisible());
    QVERIFY(available.contains(window->form->frameGeometry()) || holdsTheWindow());
  }

  // Each control of the table, at actual size and fitted, scrolled into
  // view; fitted, the picture stays where it is meanwhile.
  void everyControlCanBeScrolledIntoView() {
    load(unveil::testing::gradient(2400, 1600));
    for (const bool fitted : {false, true}) {
      if (fitted) QTest::keyClick(window->form.get(), Qt::Key_0, Qt::ControlModifier);
      const QRect picture = shownPicture();
      for (const unveil::ControlRow& row : unveil::controlTable()) {
        if (!row.visible || QByteArray(row.name) == "Image1") continue;
        auto* control = window->find<QWidget>(QString::fromUtf8(row.name));
        area()->ensureWidgetVisible(control, 0, 0);
        QVERIFY2(viewportRect().contains(onWindow(control)), row.name);
        QVERIFY2(onScreen(control), row.name);
        if (fitted) QCOMPARE(shownPicture(), picture);
      }
    }
  }

  // Fitted, a press's note is scrolled into view, the picture staying put.
  void theNoteAfterAPressShows() {
    load(unveil::testing::gradient(2400, 1600));
    QTest::keyClick(window->form.get(), Qt::Key_0, Qt::ControlModifier);
    QTRY_COMPARE(shownPicture().size(), window->find<QWidget>(QStringLiteral("Image1"))->size());
    const QRect picture = shownPicture();
    window->click(3);
    window->click(9);
    const auto* note = window->find<QWidget>(QStringLiteral("WindowNote"));
    QVERIFY(note->isVisible());
    QVERIFY(viewportRect().contains(onWindow(note)));
    QCOMPARE(shownPicture(), picture);
  }

  void saveAndCloseCanBePressed() {
    const QString saved = folder.filePath(QStringLiteral("saved.jpg"));
    window->dialogs->saveAnswers.push_back(saved);
    for (const int number : {1, 4}) {
      area()->ensureWidgetVisible(window->button(number), 0, 0);
      QVERIFY(viewportRect().contains(onWindow(window->button(number))));
      QVERIFY(onScreen(window->button(number)));
      window->click(number);
    }
    QVERIFY(QFile::exists(saved));
    QTRY_VERIFY(!window->form->isVisible());
  }

  // A landscape and a portrait picture, each fitted whole into what the
  // window shows right of the controls, touching it on one side.
  void ctrl0FitsThePictureToTheVisiblePart_data() {
    QTest::addColumn<QSize>("size");
    QTest::newRow("landscape") << QSize(2400, 1600);
    QTest::newRow("portrait") << QSize(1000, 1600);
  }
  void ctrl0FitsThePictureToTheVisiblePart() {
    QFETCH(QSize, size);
    load(unveil::testing::gradient(size.width(), size.height()));
    QTest::keyClick(window->form.get(), Qt::Key_0, Qt::ControlModifier);
    const auto* view = window->find<QWidget>(QStringLiteral("Image1"));
    const auto fitsOneSide = [&] {
      const QRect room(shownPicture().topLeft(), viewportRect().bottomRight() - QPoint(8, 8));
      return shownPicture().size() == view->size() &&
             (shownPicture().width() == room.width() || shownPicture().height() == room.height());
    };
    // Once the scroll areas have laid their scroll bars out.
    QTRY_VERIFY(fitsOneSide());
    const QRect picture = shownPicture();
    QVERIFY(viewportRect().contains(picture));
    QVERIFY(window->form->screen()->availableGeometry().contains(
        QRect(window->form->mapToGlobal(picture.topLeft()), picture.size())));
    // Scrolled to the last control, the picture has not moved.
    area()->verticalScrollBar()->setValue(area()->verticalScrollBar()->maximum());
    QCOMPARE(shownPicture(), picture);
  }

 private:
  QScrollArea* area() const { return qobject_cast<QScrollArea*>(window->form->centralWidget()); }
  bool holdsTheWindow() const {
    const QSize available = window->form->screen()->availableGeometry().size();
    return available.width() >= unveil::windowOuterWidth &&
           available.height() >= unveil::windowOuterHeight;
  }
  QRect onWindow(const QWidget* widget) const {
    return QRect(widget->mapTo(window->form.get(), QPoint()), widget->size());
  }
  QRect viewportRect() const { return onWindow(area()->viewport()); }
  // Whether the widget lies whole on the screen's available area.
  bool onScreen(const QWidget* widget) const {
    return window->form->screen()->availableGeometry().contains(
        QRect(widget->mapToGlobal(QPoint()), widget->size()));
  }
  // The part of Image1 the window shows: cut by every widget it lies in.
  QRect shownPicture() const {
    const auto* view = window->find<QWidget>(QStringLiteral("Image1"));
    QRect shown = onWindow(view);
    for (const QWidget* parent = view->parentWidget(); parent != window->form.get();
         parent = parent->parentWidget())
      shown &= onWindow(parent);
    return shown;
  }
  void load(const unveil::Picture& picture) {
    window->form->loadPictureFile(
        unveil::testing::writeJpegFile(folder.filePath(QStringLiteral("shot.jpg")), picture));
    QVERIFY(window->dialogs->errors.empty());
  }

  std::unique_ptr<WindowUnderTest> window;
  QTemporaryDir folder;
};

QTEST_MAIN(WindowFitTest)
#include "window_fit_test.moc"
