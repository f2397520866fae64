// The texts of the error box.

#include "error_box.h"

#include <QTest>

class ErrorBoxTest : public QObject {
  Q_OBJECT

 private slots:
  void fullStopFollowsCharactersAboveIt_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    QTest::newRow("digit") << "JPEG エラー #53"
                           << "JPEG エラー #53.";
    QTest::newRow("Japanese full stop") << "ファイル \"/x\" を作成できません。"
                                        << "ファイル \"/x\" を作成できません。.";
    QTest::newRow("kana") << "''abc'' は整数ではありません"
                          << "''abc'' は整数ではありません.";
    QTest::newRow("letter") << "abc"
                            << "abc.";
    QTest::newRow("slash, just above") << "a/"
                                       << "a/.";
    QTest::newRow("full stop itself") << "done."
                                      << "done.";
    QTest::newRow("hyphen, just below") << "a-"
                                        << "a-";
    QTest::newRow("blank") << "ファイル /x は開けません。 reason "
                           << "ファイル /x は開けません。 reason ";
    QTest::newRow("character beyond the basic plane") << "a\U0001F600"
                                                      << "a\U0001F600.";
    QTest::newRow("empty") << ""
                           << "";
  }
  void fullStopFollowsCharactersAboveIt() {
    QFETCH(QString, message);
    QFETCH(QString, shown);
    QCOMPARE(unveil::errorBoxText(message), shown);
  }

  void titleIsTheProgramNameUpToItsFirstDot_data() {
    QTest::addColumn<QString>("programFilePath");
    QTest::addColumn<QString>("title");
    QTest::newRow("plain") << "/usr/bin/unveil"
                           << "unveil";
    QTest::newRow("extension") << "/opt/Unveil.exe"
                               << "Unveil";
    QTest::newRow("upper case") << "/opt/UNVEIL"
                                << "Unveil";
    QTest::newRow("several dots") << "/opt/My.Tool.bin"
                                  << "My";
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
