// Undo and redo in the window: Ctrl+Z steps back through a finder, a press,
// an area pick and a restore (pictures, fields and swatches), Ctrl+Shift+Z
// and Ctrl+Y step forward again, either end of the history is said in the
// window's note, and a load starts a new history.

#include <QApplication>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

#include "note_texts.h"
#include "picture_tools.h"
#include "picture_view.h"
#include "swatch_widget.h"
#include "test_jpeg_files.h"
#include "window_gestures.h"
#include "window_note.h"
#include "window_under_test.h"

using unveil::Picture;
using unveil::Slot;
using unveil::testing::rightDrag;
using unveil::testing::WindowUnderTest;

namespace {

// A snapshot of what the window shows, taken after each action and compared whole, so an undo that
// brings back the pictures but leaves a field or swatch stale fails the test. Slot::Image2 is not
// part of it.
struct Shown {
  Picture displayed;
  Picture work;
  QStringList fields;
  QList<QColor> swatches;
  // Compares member by member, so a member added here joins every check, provided shownBy fills
  // it.
  bool operator==(const Shown&) const = default;
};

Shown shownBy(const WindowUnderTest& window) {
  Shown shown{window.form->pictures().picture(Slot::Image1),
              window.form->pictures().picture(Slot::Image3),
              {},
              {}};
  // The fields are numbered from 1, so Edit1 lands at index 0 and Edit26 at index 25.
  for (int number = 1; number <= 26; ++number) shown.fields.append(window.edit(number)->text());
  for (const char* name : {"Shape1", "Shape2"})
    shown.swatches.append(window.find<unveil::SwatchWidget>(QString::fromUtf8(name))->fillColor());
  return shown;
}

}  // namespace

class WindowHistoryTest : public QObject {
  Q_OBJECT

 private slots:
  // A new window for each test, so no steps from an earlier test are left to undo.
  void init() { window = std::make_unique<WindowUnderTest>(); }
  void cleanup() { window.reset(); }

  // Records five states: the start at index 0, then one after each of the four actions. Undo must
  // walk them back to index 0 and redo forward to index 4.
  void undoAndRedoStepThroughEveryKindOfAction() {
    std::vector<Shown> states{shownBy(*window)};
    window->click(3);
    states.push_back(shownBy(*window));
    window->click(9);
    states.push_back(shownBy(*window));
    rightDrag(window->find<unveil::PictureView>(QStringLiteral("Image1")), {10, 10}, {40, 30});
    QMenu* menu = window->form->findChild<unveil::PictureTools*>()->areaMenu();
    QVERIFY(menu != nullptr);
    // Down moves to an entry of the open menu and Return chooses it, which is what completes the
    // area pick.
    QTest::keyClick(menu, Qt::Key_Down);
    QTest::keyClick(menu, Qt::Key_Return);
    states.push_back(shownBy(*window));
    window->click(5);
    states.push_back(shownBy(*window));
    QVERIFY(window->dialogs->errors.empty());
    // Each action must change the snapshot, or an undo that did nothing would pass the comparisons
    // below.
    for (std::size_t index = 1; index < states.size(); ++index)
      QVERIFY(!(states[index] == states[index - 1]));

    // The decrement happens in the condition, so from 4 the body sees 3, 2, 1, 0 and the unsigned
    // index is never used after it wraps.
    for (std::size_t index = states.size() - 1; index-- > 0;) {
      QTest::keySequence(window->form.get(), QKeySequence(Qt::CTRL | Qt::Key_Z));
      QVERIFY2(shownBy(*window) == states[index], qPrintable(QString::number(index)));
    }
    // Nothing before the first action, and the note says so until the
    // next action.
    const auto* note = window->find<unveil::WindowNote>(QStringLiteral("WindowNote"));
    QVERIFY(!note->isVisible());
    QTest::keySequence(window->form.get(), QKeySequence(Qt::CTRL | Qt::Key_Z));
    QVERIFY(shownBy(*window) == states[0]);
    QVERIFY(note->isVisible());
    QCOMPARE(note->text(), unveil::nothingToUndoText());
    for (std::size_t index = 1; index < states.size(); ++index) {
      // Odd steps use Ctrl+Shift+Z and even ones Ctrl+Y, so both keys must move along the same
      // history.
      QTest::keySequence(window->form.get(), index % 2 == 0
                                                 ? QKeySequence(Qt::CTRL | Qt::Key_Y)
                                                 : QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
      QVERIFY2(shownBy(*window) == states[index], qPrintable(QString::number(index)));
      QVERIFY(!note->isVisible());
    }
    QTest::keySequence(window->form.get(), QKeySequence(Qt::CTRL | Qt::Key_Y));
    QVERIFY(shownBy(*window) == states.back());
    QCOMPARE(note->text(), unveil::nothingToRedoText());
  }

  void aLoadStartsANewHistory() {
    // Two steps before the load give Ctrl+Z something it could wrongly bring back.
    window->click(3);
    window->click(9);
    QTemporaryDir folder;
    window->form->loadPictureFile(unveil::testing::writeJpegFile(
        folder.filePath(QStringLiteral("a.jpg")), unveil::testing::gradient(20, 10, 0)));
    const Shown loaded = shownBy(*window);
    QTest::keySequence(window->form.get(), QKeySequence(Qt::CTRL | Qt::Key_Z));
    QVERIFY(shownBy(*window) == loaded);
  }

 private:
  std::unique_ptr<WindowUnderTest> window;
};

QTEST_MAIN(WindowHistoryTest)
#include "window_history_test.moc"
