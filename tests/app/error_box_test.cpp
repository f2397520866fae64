// The title of the error box.

#include "error_box.h"

#include <QTest>

// Checks the title as plain text, without opening a box: each row pairs a program path with its
// title.
class ErrorBoxTest : public QObject {
  Q_OBJECT

 private slots:
  void titleIsTheProgramNameUpToItsFirstDot_data() {
    QTest::addColumn<QString>("programFilePath");
    QTest::addColumn<QString>("title");
    QTest::newRow("plain") << "/usr/bin/unveil"
                           << "unveil";
    QTest::newRow("extension") << "/opt/Unveil.exe"
                               << "Unveil";
    // Capitals after the first letter become small; the first letter keeps its case, as the plain
    // row shows.
    QTest::newRow("upper case") << "/opt/UNVEIL"
                                << "Unveil";
    QTest::newRow("several dots") << "/opt/My.Tool.bin"
                                  << "My";
    // The folder has to go before the first dot is sought, or v1.2 would cut the path short.
    QTest::newRow("dots in the folder") << "/opt/v1.2/TOOL"
                                        << "Tool";
  }
  void titleIsTheProgramNameUpToItsFirstDot() {
    QFETCH(QString, programFilePath);
    QFETCH(QString, title);
    QCOMPARE(unveil::errorBoxTitle(programFilePath), title);
  }
};

QTEST_MAIN(ErrorBoxTest)
#include "error_box_test.moc"
