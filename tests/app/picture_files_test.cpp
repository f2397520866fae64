// Load, save and restore through the window, with the dialogs answered by a
// fake and JPEG files made in each test.

#include <fcntl.h>
#include <sys/stat.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <optional>

#include "file_io.h"
#include "picture_codecs.h"
#include "picture_view.h"
#include "sample_picture.h"
#include "window_under_test.h"

using unveil::Picture;
using unveil::Slot;
using unveil::testing::WindowUnderTest;

namespace {

// A picture whose pixels differ from place to place, so that a picture put in
// the wrong slot or shifted shows.
Picture gradient(int width, int height, int seed) {
  Picture picture = Picture::directColour(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // The seed moves only red, so pictures of different seeds differ even where they overlap:
      // pixel (0, 0) is (7, 0, 0) for seed 7 and (50, 0, 0) for seed 50.
      picture.writePixel(x, y, unveil::packColor((x + seed) % 256, (y * 3) % 256, (x + y) % 256));
    }
  }
  return picture;
}

// Decodes a file again to get the expected pixels. JPEG is lossy, so the picture that was encoded
// would not compare equal to what the window loads.
Picture readJpeg(const QString& path) {
  return unveil::readPictureFile(QFile::encodeName(path).toStdString());
}

// Snapshot of Edit1 to Edit26 in order, taken before and after an action to show that it left the
// fields alone.
QStringList fieldTexts(const WindowUnderTest& window) {
  QStringList texts;
  for (int number = 1; number <= 26; ++number) texts.append(window.edit(number)->text());
  return texts;
}

}  // namespace

// Each test queues the dialogs' answers first and clicks afterwards, because the click itself asks
// for them. Button 2 loads, button 1 saves and button 5 restores; 3 and 8 find the points for the
// inversions on 9 and 10. Errors collect in a list instead of opening a box, so a test also has to
// check that this list is empty.
class PictureFilesTest : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test runs this before each test function and again for each data row, so no caption,
  // picture, queued answer or file carries over from one row to the next.
  void init() {
    window = std::make_unique<WindowUnderTest>();
    folder = std::make_unique<QTemporaryDir>();
    QVERIFY(folder->isValid());
  }
  void cleanup() {
    window.reset();
    folder.reset();
  }

  void loadShowsThePictureAtItsOwnSize() {
    const QString path = writeJpeg("small.jpg", gradient(640, 480, 0));
    const QStringList fieldsBefore = fieldTexts(*window);
    window->dialogs->openAnswers.push_back(path);
    window->click(2);

    QVERIFY(window->dialogs->errors.empty());
    QCOMPARE(window->form->windowTitle(), path);
    // Read from the file rather than taken from gradient(), whose exact values do not survive the
    // encoding.
    const Picture expected = readJpeg(path);
    const unveil::PictureSlots& pictures = window->form->pictures();
    QVERIFY(pictures.picture(Slot::Image1) == expected);
    QVERIFY(pictures.picture(Slot::Image2) == expected);
    QVERIFY(pictures.picture(Slot::Image3) == expected);
    auto* image1 = window->find<unveil::PictureView>(QStringLiteral("Image1"));
    // The picture's top left corner stays at (464, 8) in the window; only its size follows the
    // file.
    QCOMPARE(image1->geometry(), QRect(464, 8, 640, 480));
    QCOMPARE(image1->image(), unveil::imageViewOf(expected));
    QCOMPARE(fieldTexts(*window), fieldsBefore);
  }

  void contentNotNameDecidesTheFormat() {
    const QString path = writeJpeg("picture.png", gradient(40, 30, 0));
    window->dialogs->openAnswers.push_back(path);
    window->click(2);
    QVERIFY(window->dialogs->errors.empty());
    QCOMPARE(window->form->pictures().picture(Slot::Image1).width(), 40);
  }

  void loadLargerThanTheWindowScrolls() {
    auto* area = window->form->findChild<QScrollArea*>();
    // Makes sure that the scroll bar seen below comes from the load and was not there from the
    // start.
    QVERIFY(!area->horizontalScrollBar()->isVisible());
    window->dialogs->openAnswers.push_back(writeJpeg("large.jpg", gradient(1800, 1100, 0)));
    window->click(2);
    // Retried while events run, since the scroll area may show its bars only after a later layout
    // pass.
    QTRY_VERIFY(area->horizontalScrollBar()->isVisible());
    QVERIFY(area->verticalScrollBar()->isVisible());
    // The content ends exactly at the picture's far corner, 2264 × 1108, so scrolling reaches its
    // last pixel without a margin beyond.
    QCOMPARE(area->widget()->size(), QSize(464 + 1800, 8 + 1100));
  }

  // The content column also carries three markers: "(none)" creates nothing, "(fifo)" makes a
  // named pipe, and "(fifo with writer)" makes one and holds it open for writing. Other content is
  // written to the file as it stands.
  void failedLoadChangesOnlyTheCaption_data() {
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("message");
    QTest::newRow("PNG content under a JPEG name")
        << "photo.jpg" << pngBytes() << "JPEG エラー #53.";
    QTest::newRow("empty file") << "empty.jpg" << QByteArray() << "JPEG エラー #42.";
    QTest::newRow("start marker only")
        << "cut.jpg" << QByteArray("\xFF\xD8", 2) << "JPEG エラー #51.";
    // Fails at its first bytes instead of reading to the size limit.
    QTest::newRow("endless device") << "/dev/zero" << QByteArray("(none)") << "JPEG エラー #53.";
    QTest::newRow("missing file") << "missing.jpg" << QByteArray("(none)")
                                  << "ファイル %1 は開けません。";
    // Neither FIFO stops the window: one without a writer reads as empty,
    // one whose writer sends nothing fails at the first read that would wait.
    QTest::newRow("FIFO without a writer")
        << "fifo.jpg" << QByteArray("(fifo)") << "JPEG エラー #42.";
    QTest::newRow("FIFO whose writer waits")
        << "waiting.jpg" << QByteArray("(fifo with writer)") << "ファイル %1 は開けません。";
  }
  void failedLoadChangesOnlyTheCaption() {
    QFETCH(QString, fileName);
    QFETCH(QByteArray, content);
    QFETCH(QString, message);
    // An absolute name such as /dev/zero is used as it is; the others are placed in the test's own
    // folder.
    const QString path = fileName.startsWith('/') ? fileName : folder->filePath(fileName);
    // Declared outside the block so that the write end stays open during the load. Were it closed
    // earlier, the FIFO would have no writer and read as empty, which is the other row's case.
    std::optional<unveil::Descriptor> writer;
    if (content.startsWith("(fifo")) {
      QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
      // Read and write, so that opening does not wait for a reader.
      if (content == "(fifo with writer)")
        writer.emplace(::open(QFile::encodeName(path).constData(), O_RDWR | O_NONBLOCK));
    } else if (content != "(none)") {
      writeFile(path, content);
    }
    // A loaded picture first, so that "unchanged" is not just the sample.
    window->dialogs->openAnswers.push_back(writeJpeg("before.jpg", gradient(200, 100, 7)));
    window->click(2);
    // An object of its own, since a reference into the slots would later compare the slot with
    // itself.
    const Picture before = window->form->pictures().picture(Slot::Image1);
    const QStringList fieldsBefore = fieldTexts(*window);

    window->dialogs->openAnswers.push_back(path);
    window->click(2);

    QCOMPARE(window->dialogs->errors.size(), std::size_t{1});
    const unveil::testing::ShownError& error = window->dialogs->errors.front();
    // Only the beginning is compared, which leaves room for further details after it. Messages
    // without %1 come out of arg() unchanged.
    QVERIFY2(error.text.startsWith(message.arg(path)), qPrintable(error.text));
    QCOMPARE(error.title, QStringLiteral("picture_files_test"));
    // The caption names the chosen file even though its load failed; pictures, view size and
    // fields below stay those of before.jpg.
    QCOMPARE(window->form->windowTitle(), path);
    for (Slot slot : {Slot::Image1, Slot::Image2, Slot::Image3}) {
      QVERIFY(window->form->pictures().picture(slot) == before);
    }
    QCOMPARE(window->find(QStringLiteral("Image1"))->size(), QSize(200, 100));
    QCOMPARE(fieldTexts(*window), fieldsBefore);
  }

  void restoreBringsBackTheLastLoadedPicture() {
    // Before any load, the sample.
    window->click(3);
    window->click(9);
    // Without a visible change by the inversion, the restore that follows would prove nothing.
    QVERIFY(window->form->pictures().picture(Slot::Image1) != unveil::samplePicture());
    window->click(5);
    for (Slot slot : {Slot::Image1, Slot::Image2, Slot::Image3}) {
      QVERIFY(window->form->pictures().picture(slot) == unveil::samplePicture());
    }

    // After two loads, the second, with fields, swatches and size untouched.
    window->dialogs->openAnswers.push_back(writeJpeg("first.jpg", gradient(120, 80, 0)));
    // Answers are used in the order queued, so the first click loads first.jpg and the second this
    // one. The width of 90 checked below confirms which came last.
    window->dialogs->openAnswers.push_back(writeJpeg("second.jpg", gradient(90, 60, 50)));
    window->click(2);
    window->click(2);
    const Picture second = window->form->pictures().picture(Slot::Image2);
    QCOMPARE(second.width(), 90);
    window->click(8);
    window->click(10);
    QVERIFY(window->form->pictures().picture(Slot::Image1) != second);
    // Taken after the finder and the inversion have run, so the comparison shows that restoring
    // keeps their results in the fields and does not return to the values at load time.
    const QStringList fieldsBefore = fieldTexts(*window);
    const QColor shape2 = window->find<unveil::SwatchWidget>(QStringLiteral("Shape2"))->fillColor();

    window->click(5);

    QVERIFY(window->dialogs->errors.empty());
    QVERIFY(window->form->pictures().picture(Slot::Image1) == second);
    QVERIFY(window->form->pictures().picture(Slot::Image3) == second);
    // The slots could be right while the view still showed the inverted picture, so the displayed
    // image is checked as well.
    QCOMPARE(window->find<unveil::PictureView>(QStringLiteral("Image1"))->image(),
             unveil::imageViewOf(second));
    QCOMPARE(fieldTexts(*window), fieldsBefore);
    QCOMPARE(window->find<unveil::SwatchWidget>(QStringLiteral("Shape2"))->fillColor(), shape2);
    QCOMPARE(window->find(QStringLiteral("Image1"))->size(), QSize(90, 60));
  }

  void saveWritesExactlyTheChosenNameAndReplacesSilently() {
    const QString path = folder->filePath(QStringLiteral("result"));
    window->dialogs->saveAnswers.push_back(path);
    window->click(1);
    QVERIFY(window->dialogs->errors.empty());
    QCOMPARE(window->form->windowTitle(), path);
    // The chosen name has no extension and must not gain one. As the whole folder is listed, a
    // leftover temporary file would show too.
    QCOMPARE(QDir(folder->path()).entryList(QDir::Files), QStringList{"result"});
    // The sample picture is 1152 × 768, and nothing has been loaded yet, so that is what is saved.
    QCOMPARE(readJpeg(path).width(), 1152);
    QCOMPARE(readJpeg(path).height(), 768);

    window->dialogs->openAnswers.push_back(writeJpeg("other.jpg", gradient(64, 48, 0)));
    window->click(2);
    window->dialogs->saveAnswers.push_back(path);
    window->click(1);
    QVERIFY(window->dialogs->errors.empty());
    // The 64 × 48 size can only come from the second save, so the existing file was replaced and
    // not kept.
    const Picture saved = readJpeg(path);
    QCOMPARE(saved.width(), 64);
    QCOMPARE(saved.height(), 48);
    QCOMPARE(QDir(folder->path()).entryList(QDir::Files), (QStringList{"other.jpg", "result"}));
  }

  void failedSaveReportsAndKeepsTheCaption() {
    // The parent folder does not exist, so the file cannot be created whatever the permissions
    // are.
    const QString path = folder->filePath(QStringLiteral("no such folder/result.jpg"));
    window->dialogs->saveAnswers.push_back(path);
    window->click(1);
    QCOMPARE(window->dialogs->errors.size(), std::size_t{1});
    const QString expected = QStringLiteral("ファイル \"%1\" を作成できません。").arg(path);
    QVERIFY2(window->dialogs->errors.front().text.startsWith(expected),
             qPrintable(window->dialogs->errors.front().text));
    QCOMPARE(window->form->windowTitle(), path);
    QVERIFY(!QFile::exists(path));
  }

  void cancelledDialogsChangeNothing_data() {
    QTest::addColumn<int>("button");
    QTest::newRow("open") << 2;
    QTest::newRow("save") << 1;
  }
  void cancelledDialogsChangeNothing() {
    QFETCH(int, button);
    const QString caption = window->form->windowTitle();
    // No answer has been queued, which the fake dialogs treat as a cancelled choice.
    window->click(button);
    QVERIFY(window->dialogs->errors.empty());
    QCOMPARE(window->form->windowTitle(), caption);
    for (Slot slot : {Slot::Image1, Slot::Image2, Slot::Image3}) {
      QVERIFY(window->form->pictures().picture(slot) == unveil::samplePicture());
    }
    // At the start the view is larger than the 1152 × 768 sample. Any load would set it to the
    // picture's own size, so the unchanged size shows that none took place.
    QCOMPARE(window->find(QStringLiteral("Image1"))->size(), QSize(1169, 825));
    QCOMPARE(QDir(folder->path()).entryList(QDir::Files), QStringList{});
  }

  void eachDialogOpensWithTheNameLastChosenInIt() {
    const QString loaded = writeJpeg("a.jpg", gradient(10, 10, 0));
    const QString saved = folder->filePath(QStringLiteral("b.jpg"));
    // The empty second answers cancel the dialogs; the second round is there only to record the
    // name each one opens with. The load and the save come in between each other, so a name shared
    // by both dialogs would show up in the wrong list.
    window->dialogs->openAnswers = {loaded, QString()};
    window->dialogs->saveAnswers = {saved, QString()};
    window->click(2);
    window->click(1);
    window->click(2);
    window->click(1);
    QCOMPARE(window->dialogs->openPrefills, (QStringList{"", loaded}));
    QCOMPARE(window->dialogs->savePrefills, (QStringList{"", saved}));
  }

 private:
  // Encodes the picture into the test's folder and returns the full path, ready to be queued as a
  // dialog's answer.
  QString writeJpeg(const char* name, const Picture& picture) {
    const QString path = folder->filePath(QString::fromUtf8(name));
    const std::vector<std::uint8_t> bytes = unveil::encodeJpeg(picture);
    writeFile(path, QByteArray(reinterpret_cast<const char*>(bytes.data()),
                               static_cast<qsizetype>(bytes.size())));
    return path;
  }

  // A failed check here returns from this helper only: the test is marked as failed, but its
  // caller carries on.
  static void writeFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(content), content.size());
  }

  // A valid picture in the wrong format, made in memory. The buffer writes straight into the
  // returned array.
  static QByteArray pngBytes() {
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
  }

  std::unique_ptr<WindowUnderTest> window;
  std::unique_ptr<QTemporaryDir> folder;
};

QTEST_MAIN(PictureFilesTest)
#include "picture_files_test.moc"
