// The ways into the window's actions beyond its buttons: dropping a file,
// Ctrl+O and Ctrl+S, Tab onto the checked gamma mode; and the wait cursor
// while an action runs.

#include <QApplication>
#include <QButtonGroup>
#include <QDropEvent>
#include <QGroupBox>
#include <QMimeData>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include "sample_picture.h"
#include "test_jpeg_files.h"
#include "window_under_test.h"

using unveil::Picture;
using unveil::Slot;
using unveil::testing::WindowUnderTest;

namespace {

// Sends a drag of `data` over `target`, then its drop; returns whether the
// window took the drop.
bool dragAndDrop(QWidget* target, const QMimeData& data) {
  const QPoint at = target->rect().center();
  QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &enter);
  if (!enter.isAccepted()) return false;
  QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &drop);
  return drop.isAccepted();
}

std::unique_ptr<QMimeData> filesDrag(const QStringList& paths) {
  QList<QUrl> urls;
  for (const QString& path : paths) urls.append(QUrl::fromLocalFile(path));
  auto data = std::make_unique<QMimeData>();
  data->setUrls(urls);
  return data;
}

Qt::CursorShape overrideShape() {
  const QCursor* cursor = QApplication::overrideCursor();
  return cursor ? cursor->shape() : Qt::BitmapCursor;
}

}  // namespace

class WindowGesturesTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    window = std::make_unique<WindowUnderTest>();
    QVERIFY(folder.isValid());
  }
  void cleanup() { window.reset(); }

  // Dropped anywhere, also over a text field, a file loads as the load
  // button loads it: the caption, all three slots, the control's size.
  void droppedFileLoadsAsTheButtonDoes_data() {
    QTest::addColumn<QString>("target");
    QTest::newRow("on the picture") << "Image1";
    QTest::newRow("on a text field") << "Edit5";
    QTest::newRow("on a button") << "Button9";
  }
  void droppedFileLoadsAsTheButtonDoes() {
    QFETCH(QString, target);
    const QString path = jpegFile(unveil::testing::gradient(300, 200));
    const QString fieldBefore = window->edit(5)->text();
    QVERIFY(dragAndDrop(window->find(target), *filesDrag({path, folder.filePath("other.jpg")})));
    QTRY_COMPARE(window->form->windowTitle(), path);
    const Picture expected = unveil::testing::readJpegFile(path);
    for (Slot slot : {Slot::Image1, Slot::Image2, Slot::Image3}) {
      QVERIFY(window->form->pictures().picture(slot) == expected);
    }
    QCOMPARE(window->find(QStringLiteral("Image1"))->size(), QSize(300, 200));
    QCOMPARE(window->edit(5)->text(), fieldBefore);
    QVERIFY(window->dialogs->errors.empty());
    // The drop is no choice in the open dialog, which keeps its own name.
    window->click(2);
    QCOMPARE(window->dialogs->openPrefills, QStringList{QString()});
  }

  void droppedFileThatFailsShowsTheErrorBox() {
    const QString path = folder.filePath(QStringLiteral("notes.jpg"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("not a picture");
    file.close();
    QVERIFY(dragAndDrop(window->find(QStringLiteral("Image1")), *filesDrag({path})));
    QTRY_COMPARE(window->dialogs->errors.size(), std::size_t{1});
    QCOMPARE(window->dialogs->errors[0].text, QStringLiteral("JPEG エラー #53."));
    QCOMPARE(window->form->windowTitle(), path);
    QVERIFY(window->form->pictures().picture(Slot::Image2) == unveil::samplePicture());
  }

  // Text dragged onto a field is typed there as before; the window does not
  // take drags without a local file.
  void dragsWithoutAFileAreLeftToTheControls() {
    QMimeData text;
    text.setText(QStringLiteral("42"));
    QMimeData remote;
    remote.setUrls({QUrl(QStringLiteral("https://example.org/photo.jpg"))});
    QVERIFY(!dragAndDrop(window->find(QStringLiteral("Image1")), remote));
    QVERIFY(dragAndDrop(window->edit(5), text));
    QVERIFY(window->edit(5)->text().contains(QStringLiteral("42")));
    QTest::qWait(20);
    QCOMPARE(window->dialogs->openPrefills.size(), 0);
    QVERIFY(window->form->pictures().picture(Slot::Image1) == unveil::samplePicture());
  }

  void ctrlOAndCtrlSOpenTheFileDialogs_data() {
    QTest::addColumn<QString>("focused");
    QTest::newRow("focus on Button2") << "Button2";
    QTest::newRow("focus in a text field") << "Edit21";
    QTest::newRow("focus on the gamma mode") << "RadioGroup1";
  }
  void ctrlOAndCtrlSOpenTheFileDialogs() {
    QFETCH(QString, focused);
    QWidget* target = window->find(focused);
    if (auto* group = qobject_cast<QGroupBox*>(target)) {
      target = group->findChildren<QRadioButton*>()[1];
    }
    target->setFocus();
    const QString saved = folder.filePath(QStringLiteral("saved.jpg"));
    window->dialogs->saveAnswers.push_back(saved);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(window->dialogs->openPrefills.size(), 1);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(window->dialogs->savePrefills.size(), 1);
    QVERIFY(QFile::exists(saved));
    QCOMPARE(window->form->windowTitle(), saved);
  }

  // Into the group from either side, Tab lands on the checked item, so Space
  // there never switches the mode by accident.
  void tabLandsOnTheCheckedGammaMode_data() {
    QTest::addColumn<int>("checked");
    QTest::addColumn<bool>("backwards");
    QTest::newRow("sRGB checked, Tab") << 1 << false;
    QTest::newRow("sRGB checked, Shift+Tab") << 1 << true;
    QTest::newRow("measured checked, Tab") << 0 << false;
    QTest::newRow("measured checked, Shift+Tab") << 0 << true;
  }
  void tabLandsOnTheCheckedGammaMode() {
    QFETCH(int, checked);
    QFETCH(bool, backwards);
    const QList<QRadioButton*> items =
        window->find<QGroupBox>(QStringLiteral("RadioGroup1"))->findChildren<QRadioButton*>();
    // Checked without ever having had the focus, as item 1 is at start.
    items[checked]->setChecked(true);

    // The group's neighbours in the Tab order: Button10 when the sRGB buttons
    // are enabled, else Edit26; Button2 after it.
    QWidget* from = backwards ? window->button(2)
                              : (checked == 1 ? static_cast<QWidget*>(window->button(10))
                                              : static_cast<QWidget*>(window->edit(26)));
    from->setFocus();
    QTest::keyClick(from, backwards ? Qt::Key_Backtab : Qt::Key_Tab,
                    backwards ? Qt::ShiftModifier : Qt::NoModifier);
    QCOMPARE(QApplication::focusWidget(), items[checked]);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QVERIFY(items[checked]->isChecked());
    QCOMPARE(window->button(6)->isEnabled(), checked == 0);
  }

  // The wait cursor shows while a load decodes and a press inverts, not
  // while a dialog or the error box waits for the user, and never outlasts
  // the action, also when it fails.
  void busyCursorOnlyWhileTheActionWorks() {
    QList<Qt::CursorShape> seen;
    connect(window->form.get(), &QWidget::windowTitleChanged, this,
            [&seen] { seen.append(overrideShape()); });
    connect(window->edit(4), &QLineEdit::textChanged, this,
            [&seen] { seen.append(overrideShape()); });
    window->dialogs->onAsk = [&seen] { seen.append(overrideShape()); };

    window->dialogs->openAnswers.push_back(jpegFile(unveil::testing::gradient(64, 48)));
    window->click(2);
    window->edit(5)->setText(QStringLiteral("200"));
    window->click(9);
    window->edit(5)->setText(QStringLiteral("x"));
    window->click(9);
    // The dialog, the caption during the load, Edit4 during the press, the
    // error box of the failed press.
    QCOMPARE(seen, (QList<Qt::CursorShape>{Qt::ArrowCursor, Qt::WaitCursor, Qt::WaitCursor,
                                           Qt::ArrowCursor}));
    QCOMPARE(window->dialogs->errors.size(), std::size_t{1});
    QCOMPARE(QApplication::overrideCursor(), nullptr);
  }

 private:
  QString jpegFile(const Picture& picture) {
    return unveil::testing::writeJpegFile(
        folder.filePath(QStringLiteral("picture%1.jpg").arg(++files)), picture);
  }

  std::unique_ptr<WindowUnderTest> window;
  QTemporaryDir folder;
  int files = 0;
};

QTEST_MAIN(WindowGesturesTest)
#include "window_gestures_test.moc"
