// Starting unveil: its command line, the printing requests of the program
// itself where there is no display, and a file named at start loading as
// the load button loads it.

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "sample_picture.h"
#include "start_file.h"
#include "start_request.h"
#include "test_jpeg_files.h"
#include "window_under_test.h"

using unveil::StartRequest;
using Kind = unveil::StartRequest::Kind;

// Checks the start of the program at three levels: readStartRequest called directly, the built
// program run as a child process, and a TForm1 in this process given its file by loadOnceShown.
// The parser gets a fixed working folder, so its results do not depend on where the test runs. The
// child's output, error text and exit code are compared whole. The metatype declared here lets
// Kind travel as a test data column.
Q_DECLARE_METATYPE(StartRequest::Kind)

namespace {

struct Run {
  // -1 when the program crashed instead of exiting.
  int exitCode;
  QString out;
  QString err;
};

// The program with no display to talk to: were it to make a window, Qt would
// end it on the missing X server.
Run runProgram(const QStringList& arguments) {
  QProcess process;
  // Starts from the test's own environment, so that the child still finds what it needs to run;
  // only the display settings differ.
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.remove(QStringLiteral("DISPLAY"));
  environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
  // Overrides a platform the tests themselves may run under, such as offscreen, with which a
  // window could open unnoticed.
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  process.setProcessEnvironment(environment);
  process.start(QStringLiteral(UNVEIL_PROGRAM), arguments);
  // Also taken when the program could not be started at all. qFatal ends the whole test
  // executable, not just this row.
  if (!process.waitForFinished(20000)) qFatal("unveil did not end");
  // exitCode() means something only after a normal exit. -1 matches neither 0 nor 2, the codes the
  // rows expect, so a crash cannot pass.
  return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
          QString::fromLocal8Bit(process.readAllStandardOutput()),
          QString::fromLocal8Bit(process.readAllStandardError())};
}

}  // namespace

class StartTest : public QObject {
  Q_OBJECT

 private slots:
  void commandLineIsRead_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("file");
    QTest::newRow("nothing") << QStringList{} << Kind::OpenWindow << "";
    // Joined to /home/me this is /home/me/shots/../a.jpg, which is then cleaned to /home/me/a.jpg.
    QTest::newRow("a relative file, made full")
        << QStringList{"shots/../a.jpg"} << Kind::OpenWindow << "/home/me/a.jpg";
    QTest::newRow("a full path") << QStringList{"/data/b.jpg"} << Kind::OpenWindow << "/data/b.jpg";
    // After "--" the leading dash no longer marks an option, so the name is made full like any
    // other relative one.
    QTest::newRow("a file named like an option after --")
        << QStringList{"--", "-c.jpg"} << Kind::OpenWindow << "/home/me/-c.jpg";
    QTest::newRow("-h") << QStringList{"-h"} << Kind::PrintHelp << "";
    // Help wins over a file already read, and the file is dropped from the request.
    QTest::newRow("--help after a file") << QStringList{"a.jpg", "--help"} << Kind::PrintHelp << "";
    QTest::newRow("--version") << QStringList{"--version"} << Kind::PrintVersion << "";
    QTest::newRow("an unknown option") << QStringList{"--zoom"} << Kind::UsageError << "";
    QTest::newRow("two files") << QStringList{"a.jpg", "b.jpg"} << Kind::UsageError << "";
  }
  void commandLineIsRead() {
    QFETCH(QStringList, arguments);
    QFETCH(Kind, kind);
    QFETCH(QString, file);
    const StartRequest request = unveil::readStartRequest(arguments, QStringLiteral("/home/me"));
    QCOMPARE(request.kind, kind);
    QCOMPARE(request.file, file);
    // Holds both ways: a usage error must carry a problem text, and any other kind must have none.
    QCOMPARE(request.problem.isEmpty(), kind != Kind::UsageError);
  }

  void programPrintsWithoutADisplay_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");
    // Pinned word for word: the man page and docs/window.md are held to it.
    QTest::newRow("--help")
        << QStringList{"--help"} << 0
        << "Usage: unveil [FILE]\n"
           "Opens the unveil window. With FILE, the window starts with that JPEG file\n"
           "loaded, as its load button would load it.\n"
           "\n"
           "Options:\n"
           "  -h, --help     show this text and exit\n"
           "  --version      show the version and exit\n"
           "\n"
           "Keys and gestures:\n"
           "  Ctrl+O                load a JPEG file\n"
           "  Ctrl+S                save the displayed picture as a JPEG file\n"
           "  Ctrl+Z                undo the last press, finder, restore or area pick\n"
           "  Ctrl+Shift+Z, Ctrl+Y  redo the step last undone\n"
           "  Ctrl+E                save the steps since the load as a recipe\n"
           "  Ctrl+Shift+C          copy the unveil-cli command line of the recipe\n"
           "  Ctrl+0                fit the whole picture into the window\n"
           "  Ctrl+1                show the picture at its actual size\n"
           "  Ctrl++, Ctrl+=        zoom in around the pointer\n"
           "  Ctrl+-                zoom out around the pointer\n"
           "  Ctrl+H                show or hide the histogram of the displayed picture\n"
           "  Alt held              mark the pixels at 0 (cyan) and at 255 (magenta)\n"
           "  F1                    show or hide this list in the window; Escape hides it\n"
           "  Ctrl+wheel            zoom the picture in or out around the pointer\n"
           "  Middle-button drag    pan the picture\n"
           "  Left button held on the picture\n"
           "                        show the loaded picture in place of the result\n"
           "  Right-button drag on the picture\n"
           "                        choose an area whose mean or extremes become points\n"
           "  Right click on the picture\n"
           "                        choose the 5 x 5 pixels around the point as the area\n"
           "  Right click on a finder button\n"
           "                        find the points leaving out extremes, or automatically\n"
           "  Pointer over the picture\n"
           "                        read the pixel's position and its R, G, B values\n"
           "  File dropped on the window\n"
           "                        load it as the load button does\n"
        << "";
    QTest::newRow("--version") << QStringList{"--version"} << 0 << "1.0.0.0\n"
                               << "";
    // The message goes to the error stream and leaves standard output empty. The file after the
    // bad option changes nothing.
    QTest::newRow("unknown option") << QStringList{"--zoom", "a.jpg"} << 2 << ""
                                    << "unveil: unknown option '--zoom'\nUsage: unveil [FILE]\n"
                                       "Run 'unveil --help' for the options.\n";
  }
  void programPrintsWithoutADisplay() {
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, err);
    const Run run = runProgram(arguments);
    // The texts come before the exit code because QCOMPARE leaves the function at the first
    // mismatch, and a text says more about what went wrong.
    QCOMPARE(run.out, out);
    QCOMPARE(run.err, err);
    QCOMPARE(run.exitCode, exitCode);
  }

  // The file loads once the window is on the screen, exactly as through the
  // load button; a failure is shown in the error box over it.
  void startFileLoadsAsTheButtonDoes_data() {
    QTest::addColumn<bool>("isJpeg");
    QTest::newRow("a JPEG file") << true;
    QTest::newRow("a missing file") << false;
  }
  void startFileLoadsAsTheButtonDoes() {
    QFETCH(bool, isJpeg);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("start.jpg"));
    // In the other row the folder exists but the file does not, so opening it fails.
    if (isJpeg) unveil::testing::writeJpegFile(path, unveil::testing::gradient(320, 240));

    auto fake = std::make_unique<unveil::testing::FakeDialogs>();
    // The form takes over the fake, so this plain pointer is kept to read the recorded errors; it
    // is good only while the form lives.
    unveil::testing::FakeDialogs* dialogs = fake.get();
    unveil::TForm1 form(std::move(fake));
    unveil::loadOnceShown(form, path);
    // Runs the event loop for a while, so that a load started too early would show up in the title
    // checked next.
    QTest::qWait(20);
    // Nothing happens before the window shows.
    QCOMPARE(form.windowTitle().contains(QStringLiteral("start.jpg")), false);
    form.show();
    // Polled, because the load happens from the event loop after show() has returned. The title
    // becomes the path in both rows, so it does not tell whether the load succeeded.
    QTRY_COMPARE(form.windowTitle(), path);
    QVERIFY(form.isVisible());
    if (isJpeg) {
      QVERIFY(dialogs->errors.empty());
      // Compared with the file decoded again, not with the gradient, since JPEG compression
      // changes pixel values.
      QVERIFY(form.pictures().picture(unveil::Slot::Image2) == unveil::testing::readJpegFile(path));
      // The widget takes the size of the loaded picture, 320 x 240.
      QCOMPARE(form.findChild<QWidget*>(QStringLiteral("Image1"))->size(), QSize(320, 240));
    } else {
      // Polled too, as the error may be recorded later than the title changes. Exactly one is
      // expected.
      QTRY_COMPARE(dialogs->errors.size(), std::size_t{1});
      // Only the beginning is checked; what follows the sentence with the path is left open.
      QVERIFY(dialogs->errors[0].text.startsWith(
          QStringLiteral("ファイル %1 は開けません。").arg(path)));
      // A failed load leaves the sample picture in place.
      QVERIFY(form.pictures().picture(unveil::Slot::Image2) == unveil::samplePicture());
    }
    // The open dialog still opens empty: nothing was chosen in it.
    QCOMPARE(dialogs->openPrefills, QStringList());
  }
};

// Creates the QApplication that the form needs; the child processes do not share it.
QTEST_MAIN(StartTest)
#include "start_test.moc"
