// Qt's own texts in Japanese: where the translation is taken from, and the
// dialogs, the context menu of the text fields as the user sees them.

#include "qt_translations.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTranslator>

#include "qt_user_dialogs.h"

namespace {

// Installs translators through installQtTranslations, then reads the texts back from real Qt
// widgets or from the application's own lookup. The translators belong to the application object
// that the tests share, so cleanup removes them and the next row starts in English. File dialogs
// block their caller, so textsOfDialog reads them from a timer that fires inside the dialog's own
// event loop.
QString qtFolder() {
  return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
}

struct DialogTexts {
  QString title;
  QString lookIn;
  QStringList buttons;
};

// Opens one of the window's file dialogs and reads its texts while it waits.
DialogTexts textsOfDialog(bool save) {
  DialogTexts texts;
  QTimer poll;
  poll.callOnTimeout([&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    // A tick may come before the dialog is up; the next one looks again.
    if (!dialog) return;
    // Stopped before reading, so a later tick cannot append the buttons twice.
    poll.stop();
    texts.title = dialog->windowTitle();
    if (auto* label = dialog->findChild<QLabel*>(QStringLiteral("lookInLabel"))) {
      texts.lookIn = label->text();
    }
    for (QAbstractButton* button : dialog->findChild<QDialogButtonBox*>()->buttons()) {
      texts.buttons.append(button->text());
    }
    // Ends the modal loop; otherwise the choose call below would never return.
    dialog->reject();
  });
  // Must start before the dialog opens, since the choose call comes back only after it closes.
  poll.start(10);
  unveil::QtUserDialogs dialogs(nullptr);
  if (save) {
    dialogs.chooseFileToSave(QString(), QString());
  } else {
    dialogs.chooseFileToOpen(QString(), QString());
  }
  // Button order varies with the platform's style, so both sides are compared sorted.
  texts.buttons.sort();
  return texts;
}

}  // namespace

class QtTranslationsTest : public QObject {
  Q_OBJECT

 private slots:
  void cleanup() {
    // A translator leaves the application as it is deleted.
    qDeleteAll(QCoreApplication::instance()->findChildren<QTranslator*>());
  }

  void firstFolderHoldingTheTranslationIsUsed_data() {
    QTest::addColumn<bool>("ownCopy");
    QTest::addColumn<bool>("qtHasIt");
    QTest::addColumn<QString>("used");
    QTest::newRow("the program's own copy first") << true << true << "own";
    QTest::newRow("Qt's where the program has none") << false << true << "qt";
    QTest::newRow("none anywhere: Qt's English") << false << false << "";
  }
  void firstFolderHoldingTheTranslationIsUsed() {
    QFETCH(bool, ownCopy);
    QFETCH(bool, qtHasIt);
    QFETCH(QString, used);
    QTemporaryDir own;
    QTemporaryDir emptyQt;
    if (ownCopy) {
      QVERIFY(QFile::copy(qtFolder() + QStringLiteral("/qtbase_ja.qm"),
                          own.filePath(QStringLiteral("qtbase_ja.qm"))));
    }
    const QString qt = qtHasIt ? qtFolder() : emptyQt.path();
    const QString chosen = unveil::installQtTranslations({own.path(), qt});
    const QString expected = used == "own" ? own.path() : used == "qt" ? qt : QString();
    // The own copy is made from Qt's file, so the texts cannot tell the two apart; only the
    // returned folder can. With none found, a null string is expected.
    QCOMPARE(chosen, expected);
    // Without a translator, translate returns its source text, "&Undo".
    QCOMPARE(QCoreApplication::translate("QLineEdit", "&Undo"),
             used.isEmpty() ? QStringLiteral("&Undo") : QStringLiteral("元に戻す(&U)"));
  }

  void fileDialogsReadJapanese_data() {
    QTest::addColumn<bool>("save");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("buttons");
    QTest::newRow("open") << false << "開く" << QStringList{"キャンセル", "開く(&O)"};
    QTest::newRow("save") << true << "名前を付けて保存" << QStringList{"キャンセル", "保存(&S)"};
  }
  void fileDialogsReadJapanese() {
    QFETCH(bool, save);
    QFETCH(QString, title);
    QFETCH(QStringList, buttons);
    QVERIFY(!unveil::installQtTranslations().isEmpty());
    const DialogTexts texts = textsOfDialog(save);
    QCOMPARE(texts.title, title);
    QCOMPARE(texts.lookIn, QStringLiteral("アドレス:"));
    buttons.sort();
    QCOMPARE(texts.buttons, buttons);
  }

  void textFieldMenuReadsJapanese() {
    QVERIFY(!unveil::installQtTranslations().isEmpty());
    QLineEdit edit(QStringLiteral("255"));
    // The caller owns this menu. Declared after the field, it is destroyed before it.
    const std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    QStringList texts;
    for (QAction* action : menu->actions()) {
      // An entry may carry its shortcut after a tab, as in "元に戻す(&U)\tCtrl+Z"; only the part
      // before the tab is kept.
      if (!action->isSeparator()) texts.append(action->text().section(QLatin1Char('\t'), 0, 0));
    }
    for (const char* expected :
         {"元に戻す(&U)", "切り取り(&T)", "コピー(&C)", "貼り付け(&P)", "すべてを選択"}) {
      QVERIFY2(texts.contains(QString::fromUtf8(expected)), qPrintable(texts.join(", ")));
    }
  }
};

QTEST_MAIN(QtTranslationsTest)
#include "qt_translations_test.moc"
