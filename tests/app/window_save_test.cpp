// The window's save keeps the loaded photograph's metadata exactly as
// unveil-cli keeps it (the same bytes for the same press), a picture loaded
// without metadata and the sample picture save as they always have, the
// dialogs open in the loaded file's folder, and the recipe (Ctrl+E) has a
// dialog of its own that asks before it replaces a file; Ctrl+E and
// Ctrl+Shift+C say in the window's note what they did, and refuse a recipe
// without steps.

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

#include "command_line.h"
#include "file_bytes.h"
#include "file_io.h"
#include "file_processing.h"
#include "metadata_fixtures.h"
#include "note_texts.h"
#include "picture_codecs.h"
#include "sample_picture.h"
#include "test_jpeg_files.h"
#include "window_gestures.h"
#include "window_note.h"
#include "window_under_test.h"

using unveil::Picture;
using unveil::Slot;
using unveil::testing::WindowUnderTest;

namespace {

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
        unveil::testing::cameraJpeg(unveil::testing::gradient(64, 48, 0));
    unveil::testing::writeFile(input.toStdString(), camera.bytes);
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
    const std::vector<std::uint8_t> windowBytes = unveil::testing::contentsOf(saved.toStdString());
    QVERIFY(windowBytes == unveil::testing::contentsOf(byCli));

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
    QVERIFY(unveil::testing::contentsOf(sample.toStdString()) ==
            unveil::jpegFormat().encode(unveil::samplePicture()));

    const QString plain = unveil::testing::writeJpegFile(
        folder.filePath(QStringLiteral("plain.jpg")), unveil::testing::gradient(40, 30, 0));
    window->form->loadPictureFile(plain);
    window->click(3);
    window->click(9);
    const QString saved = folder.filePath(QStringLiteral("plain-result.jpg"));
    window->dialogs->saveAnswers.push_back(saved);
    window->click(1);
    QVERIFY(window->dialogs->errors.empty());
    QVERIFY(unveil::testing::contentsOf(saved.toStdString()) ==
            unveil::jpegFormat().encode(window->form->pictures().picture(Slot::Image1)));
  }

  // Two presses with points found with a clip, typed and picked, saved as a
  // recipe (Ctrl+E) and applied by unveil-cli to the same file: the window's
  // saved file, byte for byte. Ctrl+Shift+C copies the command line.
  void aRecipeRepeatsTheWindowsWorkByteForByte() {
    unveil::Picture picture = unveil::testing::gradient(96, 64, 3);
    for (int x = 0; x < 4; ++x) picture.writePixel(x, 0, unveil::packColor(255, 255, 255));
    const QString input = folder.filePath(QStringLiteral("shot.jpg"));
    unveil::testing::writeFile(input.toStdString(), unveil::testing::cameraJpeg(picture).bytes);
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
    unveil::testing::rightDrag(view, QPoint(60, 20), QPoint(80, 40));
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
    window->dialogs->saveAsAnswers.push_back(recipe);
    QTest::keySequence(window->form.get(), QKeySequence(Qt::CTRL | Qt::Key_E));
    QVERIFY(window->dialogs->errors.empty());
    const auto* note = window->find<unveil::WindowNote>(QStringLiteral("WindowNote"));
    QVERIFY(note->isVisible());
    QCOMPARE(note->text(), QString::fromUtf8("レシピを保存しました：%1").arg(recipe));
    QTest::keySequence(window->form.get(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
    QVERIFY(QGuiApplication::clipboard()->text().startsWith(
        QStringLiteral("unveil-cli apply --recipe <(printf")));
    QCOMPARE(
        note->text(),
        QString::fromUtf8("レシピ（4 手順）を適用する unveil-cli のコマンド行をコピーしました。"));

    const std::string byCli = folder.filePath(QStringLiteral("cli.jpg")).toStdString();
    const unveil::Plan plan =
        unveil::parseCommandLine(
            {"apply", "--recipe", recipe.toStdString(), input.toStdString(), byCli}, 1)
            .plan;
    QCOMPARE(plan.settings.recipe->steps.size(), std::size_t{4});
    const unveil::FileOutcome outcome = unveil::processFile(plan.files.at(0), plan.settings);
    QVERIFY2(outcome.succeeded, outcome.failureText.c_str());
    QVERIFY(unveil::testing::contentsOf(saved.toStdString()) == unveil::testing::contentsOf(byCli));
  }

  // Before any step, and after every step is undone, there is nothing to
  // repeat: neither key writes or copies anything, and the note says so.
  void aRecipeWithoutStepsIsRefused() {
    const QString recipe = folder.filePath(QStringLiteral("empty.recipe.json"));
    const auto* note = window->find<unveil::WindowNote>(QStringLiteral("WindowNote"));
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    for (const bool undone : {false, true}) {
      if (undone) {
        window->click(3);
        QTest::keySequence(window->form.get(), QKeySequence(Qt::CTRL | Qt::Key_Z));
      }
      for (const QKeySequence& key :
           {QKeySequence(Qt::CTRL | Qt::Key_E), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C)}) {
        window->dialogs->saveAsAnswers = {recipe};
        QTest::keySequence(window->form.get(), key);
        QVERIFY(note->isVisible());
        QCOMPARE(note->text(), unveil::emptyRecipeText());
      }
    }
    QVERIFY(window->dialogs->saveAsShowings.empty());
    QVERIFY(!QFile::exists(recipe));
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
    QVERIFY(window->dialogs->errors.empty());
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
        folder.filePath(QStringLiteral("shots/a.jpg")), unveil::testing::gradient(8, 8, 0));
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

  // Ctrl+E has a dialog of its own, never the picture's: its title, a JSON
  // filter, the photo's name as a recipe's in the photo's folder; a file
  // that exists (here the photo itself) is replaced only when the user
  // answers yes, and no opens the dialog again.
  void theRecipeHasADialogOfItsOwnThatAsksBeforeReplacing() {
    const auto saveRecipe = [this] {
      QTest::keySequence(window->form.get(), QKeySequence(Qt::CTRL | Qt::Key_E));
    };
    // The sample picture: a name of its own, in the folder last used.
    window->click(3);
    saveRecipe();
    QCOMPARE(window->dialogs->saveAsShowings.back().suggested,
             QStringLiteral("sample.recipe.json"));
    window->dialogs->openAnswers.push_back(folder.filePath(QStringLiteral("missing.jpg")));
    window->click(2);
    window->dialogs->errors.clear();
    saveRecipe();
    QCOMPARE(window->dialogs->saveAsShowings.back().suggested,
             QDir(folder.path()).filePath(QStringLiteral("sample.recipe.json")));

    QVERIFY(QDir(folder.path()).mkpath(QStringLiteral("shots")));
    const QString photo = unveil::testing::writeJpegFile(
        folder.filePath(QStringLiteral("shots/shot 1.v2.jpg")), unveil::testing::gradient(8, 8, 0));
    const std::vector<std::uint8_t> photoBytes = unveil::testing::contentsOf(photo.toStdString());
    window->form->loadPictureFile(photo);
    window->click(3);
    window->dialogs->saveAsShowings.clear();

    // Typed onto the photo's name, answered no, then cancelled: the photo
    // is as it was.
    window->dialogs->saveAsAnswers = {photo, QString()};
    window->dialogs->askAnswers = {false};
    saveRecipe();
    QVERIFY(window->dialogs->errors.empty());
    QCOMPARE(unveil::testing::contentsOf(photo.toStdString()), photoBytes);
    QCOMPARE(window->dialogs->saveAsShowings.size(), std::size_t{2});
    const auto& first = window->dialogs->saveAsShowings[0];
    QCOMPARE(
        first.suggested,
        QDir(QFileInfo(photo).absolutePath()).filePath(QStringLiteral("shot 1.v2.recipe.json")));
    QCOMPARE(first.look.title, QStringLiteral("レシピを名前を付けて保存"));
    QCOMPARE(first.look.nameFilters, (QStringList{QStringLiteral("レシピ (*.json)"),
                                                  QStringLiteral("すべてのファイル (*)")}));
    QCOMPARE(first.look.defaultSuffix, QStringLiteral("json"));
    QCOMPARE(window->dialogs->saveAsShowings[1].suggested, photo);
    QCOMPARE(window->dialogs->questions.size(), std::size_t{1});
    QCOMPARE(window->dialogs->questions[0].title, first.look.title);
    QCOMPARE(window->dialogs->questions[0].question,
             QStringLiteral("ファイル \"%1\" は既にあります。置き換えますか？").arg(photo));
    // The picture's own dialog was not used.
    QVERIFY(window->dialogs->saveFolders.isEmpty());

    // A new name is written without a question; an existing one after yes.
    const QString recipe = first.suggested;
    window->dialogs->saveAsAnswers = {recipe};
    saveRecipe();
    QCOMPARE(window->dialogs->questions.size(), std::size_t{1});
    const std::vector<std::uint8_t> written = unveil::testing::contentsOf(recipe.toStdString());
    QVERIFY(std::string(written.begin(), written.end()).starts_with("{\"unveil_recipe\":1"));
    unveil::testing::writeFile(recipe.toStdString(), {'x'});
    window->dialogs->saveAsAnswers = {recipe};
    window->dialogs->askAnswers = {true};
    saveRecipe();
    QCOMPARE(window->dialogs->questions.size(), std::size_t{2});
    QCOMPARE(unveil::testing::contentsOf(recipe.toStdString()), written);
    QVERIFY(window->dialogs->errors.empty());
  }

 private:
  std::unique_ptr<WindowUnderTest> window;
  QTemporaryDir folder;
};

QTEST_MAIN(WindowSaveTest)
#include "window_save_test.moc"
