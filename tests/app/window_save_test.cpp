// The window's save keeps the loaded photograph's metadata exactly as
// unveil-cli keeps it (the same bytes for the same press), a picture loaded
// without metadata and the sample picture save as they always have, and the
// dialogs open in the loaded file's folder.

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>

#include "command_line.h"
#include "file_io.h"
#include "file_processing.h"
#include "metadata_fixtures.h"
#include "picture_codecs.h"
#include "sample_picture.h"
#include "test_jpeg_files.h"
#include "window_under_test.h"

using unveil::Picture;
using unveil::Slot;
using unveil::testing::WindowUnderTest;

namespace {

std::vector<std::uint8_t> bytesOf(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QByteArray bytes = file.readAll();
  return {bytes.begin(), bytes.end()};
}

void writeBytes(const QString& path, const std::vector<std::uint8_t>& bytes) {
  unveil::replaceFile(QFile::encodeName(path).toStdString(), bytes);
}

// The TIFF stream of a JPEG's EXIF segment, or nothing.
std::vector<std::uint8_t> exifOf(const std::vector<std::uint8_t>& jpeg) {
  static const std::string kExifHeader("Exif\0\0", 6);
  for (const unveil::testing::MarkerSegment& segment : unveil::testing::metadataSegments(jpeg)) {
    if (segment.marker == 0xE1 && segment.payload.size() > 6 &&
        std::equal(kExifHeader.begin(), kExifHeader.end(), segment.payload.begin()))
      return {segment.payload.begin() + 6, segment.payload.end()};
  }
  return {};
}

}  // namespace

class WindowSaveTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    window = std::make_unique<WindowUnderTest>();
    QVERIFY(folder.isValid());
  }
  void cleanup() { window.reset(); }

  void aCameraPhotoKeepsItsMetadataAsUnveilCliKeepsIt() {
    const QString input = folder.filePath(QStringLiteral("camera.jpg"));
    const unveil::testing::CameraJpeg camera =
        unveil::testing::cameraJpeg(unveil::testing::gradientPicture(64, 48, 0));
    writeBytes(input, camera.bytes);
    window->form->loadPictureFile(input);
    const char* points[] = {"230", "220", "210", "20", "30", "40"};
    for (int index = 0; index < 3; ++index) {
      window->edit(5 + index)->setText(QString::fromUtf8(points[index]));
      window->edit(10 + index)->setText(QString::fromUtf8(points[index + 3]));
    }
    window->click(9);
    const QString saved = folder.filePath(QStringLiteral("window.jpg"));
    window->dialogs->saveAnswers.push_back(saved);
    window->click(1);
    QVERIFY(window->dialogs->errors.empty());

    const std::string byCli = folder.filePath(QStringLiteral("cli.jpg")).toStdString();
    const unveil::Plan plan =
        unveil::parseCommandLine({"additive", "--white", "230,220,210", "--black", "20,30,40",
                                  input.toStdString(), byCli},
                                 1)
            .plan;
    const unveil::FileOutcome outcome = unveil::processFile(plan.files.at(0), plan.settings);
    QVERIFY2(outcome.succeeded, outcome.failureText.c_str());
    const std::vector<std::uint8_t> windowBytes = bytesOf(saved);
    QVERIFY(windowBytes == bytesOf(QString::fromStdString(byCli)));

    const unveil::testing::ExifSummary exif = unveil::testing::summariseExif(exifOf(windowBytes));
    QVERIFY(exif.readable);
    QCOMPARE(exif.orientation, 6);
    QVERIFY(!exif.hasThumbnail);
    QCOMPARE(exif.pixelWidth, 64L);
    QCOMPARE(exif.pixelHeight, 48L);
    QCOMPARE(unveil::testing::metadataSegments(windowBytes).size(), camera.keptSegments.size());
  }

  void picturesWithoutMetadataSaveAsBefore() {
    const QString sample = folder.filePath(QStringLiteral("sample.jpg"));
    window->dialogs->saveAnswers.push_back(sample);
    window->click(1);
    QVERIFY(bytesOf(sample) == unveil::jpegFormat().encode(unveil::samplePicture()));

    const QString plain = unveil::testing::writeJpegFile(
        folder.filePath(QStringLiteral("plain.jpg")), unveil::testing::gradientPicture(40, 30, 0));
    window->form->loadPictureFile(plain);
    window->click(3);
    window->click(9);
    const QString saved = folder.filePath(QStringLiteral("plain-result.jpg"));
    window->dialogs->saveAnswers.push_back(saved);
    window->click(1);
    QVERIFY(window->dialogs->errors.empty());
    QVERIFY(bytesOf(saved) ==
            unveil::jpegFormat().encode(window->form->pictures().picture(Slot::Image1)));
  }

  // Two presses with points found with a clip, typed and picked, saved as a
  // recipe (Ctrl+E) and applied by unveil-cli to the same file: the window's
  // saved file, byte for byte. Ctrl+Shift+C copies the command line.
  void aRecipeRepeatsTheWindowsWorkByteForByte() {
    unveil::Picture picture = unveil::testing::gradientPicture(96, 64, 3);
    for (int x = 0; x < 4; ++x) picture.writePixel(x, 0, unveil::packColor(255, 255, 255));
    const QString input = folder.filePath(QStringLiteral("shot.jpg"));
    writeBytes(input, unveil::testing::cameraJpeg(picture).bytes);
    window->form->loadPictureFile(input);

    QContextMenuEvent request(QContextMenuEvent::Mouse, QPoint(5, 5),
                              window->button(3)->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(window->button(3), &request);
    auto* finderMenu = window->button(3)->findChild<QMenu*>(QStringLiteral("FinderMenu"));
    QVERIFY(finderMenu != nullptr);
    QTest::keyClick(finderMenu, Qt::Key_Down);
    QTest::keyClick(finderMenu, Qt::Key_Return);
    // The black point typed over the found one.
    for (int number : {10, 11, 12}) {
      window->edit(number)->selectAll();
      QTest::keyClicks(window->edit(number), QStringLiteral("12"));
    }
    window->click(9);
    auto* view = window->find<QWidget>(QStringLiteral("Image1"));
    const auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButton button,
                          Qt::MouseButtons buttons) {
      QMouseEvent event(type, QPointF(at), QPointF(view->mapToGlobal(at)), button, buttons,
                        Qt::NoModifier);
      QApplication::sendEvent(view, &event);
    };
    send(QEvent::MouseButtonPress, QPoint(60, 20), Qt::RightButton, Qt::RightButton);
    send(QEvent::MouseMove, QPoint(80, 40), Qt::NoButton, Qt::RightButton);
    send(QEvent::MouseButtonRelease, QPoint(80, 40), Qt::RightButton, Qt::NoButton);
    QMenu* areaMenu = window->form->findChild<QMenu*>(QStringLiteral("AreaPickMenu"));
    QVERIFY(areaMenu != nullptr);
    QTest::keyClick(areaMenu, Qt::Key_Down);
    QTest::keyClick(areaMenu, Qt::Key_Return);
    window->click(9);
    QVERIFY(window->dialogs->errors.empty());

    const QString saved = folder.filePath(QStringLiteral("window.jpg"));
    window->dialogs->saveAnswers.push_back(saved);
    window->click(1);
    const QString recipe = folder.filePath(QStringLiteral("shot.recipe.json"));
    window->dialogs->saveAnswers.push_back(recipe);
    QTest::keySequence(window->form.get(), QKeySequence(Qt::CTRL | Qt::Key_E));
    QVERIFY(window->dialogs->errors.empty());
    QTest::keySequence(window->form.get(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
    QVERIFY(QGuiApplication::clipboard()->text().startsWith(
        QStringLiteral("unveil-cli apply --recipe <(printf")));

    const std::string byCli = folder.filePath(QStringLiteral("cli.jpg")).toStdString();
    const unveil::Plan plan =
        unveil::parseCommandLine(
            {"apply", "--recipe", recipe.toStdString(), input.toStdString(), byCli}, 1)
            .plan;
    QCOMPARE(plan.settings.recipe->steps.size(), std::size_t{4});
    const unveil::FileOutcome outcome = unveil::processFile(plan.files.at(0), plan.settings);
    QVERIFY2(outcome.succeeded, outcome.failureText.c_str());
    QVERIFY(bytesOf(saved) == bytesOf(QString::fromStdString(byCli)));
  }

  // Before a load the platform's choice; after one, its folder, also after a
  // failed load elsewhere.
  void theDialogsOpenInTheLoadedFilesFolder() {
    window->click(2);
    window->click(1);
    QCOMPARE(window->dialogs->openFolders, QStringList{QString()});
    QCOMPARE(window->dialogs->saveFolders, QStringList{QString()});

    QVERIFY(QDir(folder.path()).mkpath(QStringLiteral("shots")));
    const QString shot = unveil::testing::writeJpegFile(
        folder.filePath(QStringLiteral("shots/a.jpg")), unveil::testing::gradientPicture(8, 8, 0));
    window->dialogs->openAnswers.push_back(shot);
    window->click(2);
    window->dialogs->openAnswers.push_back(folder.filePath(QStringLiteral("missing.jpg")));
    window->click(2);
    window->click(2);
    window->click(1);
    const QString shots = QFileInfo(shot).absolutePath();
    QCOMPARE(window->dialogs->openFolders.last(), shots);
    QCOMPARE(window->dialogs->saveFolders.last(), shots);
  }

 private:
  std::unique_ptr<WindowUnderTest> window;
  QTemporaryDir folder;
};

QTEST_MAIN(WindowSaveTest)
#include "window_save_test.moc"
