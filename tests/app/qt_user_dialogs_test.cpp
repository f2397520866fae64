// Qt's own dialogs and message box behind UserDialogs, answered from a timer
// while they run modally.

#include "qt_user_dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

namespace {

// Calls `answer` with the first modal window that opens. Any further modal
// window is recorded and rejected, so a test that fails ends instead of
// waiting for a window nobody answers.
class ModalAnswerer {
 public:
  explicit ModalAnswerer(std::function<void(QWidget*)> answer) : answer_(std::move(answer)) {
    connect();
  }

  QStringList unexpected;

 private:
  void connect() {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      QWidget* modal = QApplication::activeModalWidget();
      if (!modal) return;
      if (answered_) {
        unexpected.append(QString::fromLatin1(modal->metaObject()->className()));
        static_cast<QDialog*>(modal)->reject();
        return;
      }
      answered_ = true;
      // Answered outside this handler: the answer may open a nested modal
      // window, which this timer must still see.
      QTimer::singleShot(0, modal, [this, modal] { answer_(modal); });
    });
    timer_.start(10);
  }

  std::function<void(QWidget*)> answer_;
  QTimer timer_;
  bool answered_ = false;
};

// What a message box showed, answered by clicking its `answer` button.
struct ShownBox {
  QString title;
  QString text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QMessageBox::StandardButtons buttons;
  QMessageBox::StandardButton byDefault = QMessageBox::NoButton;
};

ShownBox boxShownBy(QMessageBox::StandardButton answer, const std::function<void()>& show) {
  ShownBox shown;
  ModalAnswerer answerer([&](QWidget* modal) {
    auto* box = qobject_cast<QMessageBox*>(modal);
    QVERIFY(box);
    shown = {
        box->windowTitle(), box->text(), box->icon(), box->standardButtons(),
        box->defaultButton() ? box->standardButton(box->defaultButton()) : QMessageBox::NoButton};
    box->button(answer)->click();
  });
  show();
  return shown;
}

// An empty file of that name in the folder: a file a save dialog would
// replace.
QString emptyFileIn(const QTemporaryDir& folder, const QString& name) {
  const QString path = folder.filePath(name);
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) qFatal("cannot create %s", qPrintable(path));
  return path;
}

}  // namespace

class QtUserDialogsTest : public QObject {
  Q_OBJECT

 private slots:
  void openAcceptsANameThatDoesNotExist() {
    QTemporaryDir folder;
    const QString missing = folder.filePath(QStringLiteral("not there.jpg"));
    unveil::QtUserDialogs dialogs(nullptr);
    ModalAnswerer answerer([](QWidget* modal) {
      auto* dialog = qobject_cast<QFileDialog*>(modal);
      QVERIFY(dialog);
      QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptOpen);
      QVERIFY(dialog->nameFilters().isEmpty() ||
              dialog->nameFilters() == QStringList{"All Files (*)"});
      static_cast<QDialog*>(dialog)->accept();
    });
    QCOMPARE(dialogs.chooseFileToOpen(missing, QString()), std::optional<QString>(missing));
    QCOMPARE(answerer.unexpected, QStringList());
  }

  void saveReplacesWithoutAskingAndAddsNoSuffix() {
    QTemporaryDir folder;
    const QString existing = emptyFileIn(folder, QStringLiteral("result"));
    unveil::QtUserDialogs dialogs(nullptr);
    ModalAnswerer answerer([](QWidget* modal) {
      auto* dialog = qobject_cast<QFileDialog*>(modal);
      QVERIFY(dialog);
      QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
      QVERIFY(dialog->defaultSuffix().isEmpty());
      static_cast<QDialog*>(dialog)->accept();
    });
    QCOMPARE(dialogs.chooseFileToSave(existing, QString()), std::optional<QString>(existing));
    // A confirmation box would have been the second modal window.
    QCOMPARE(answerer.unexpected, QStringList());
  }

  // The recipe's kind of dialog: its title, filters and suffix, opened in
  // the suggested folder on the suggested name; an existing file is
  // returned without Qt's own question, which the window asks in its words.
  void saveAsShowsItsOwnTitleAndFiltersAndLeavesTheQuestionToTheWindow() {
    QTemporaryDir folder;
    const QString existing = emptyFileIn(folder, QStringLiteral("shot.recipe.json"));
    const unveil::UserDialogs::SaveDialogLook look{
        QStringLiteral("レシピを名前を付けて保存"),
        {QStringLiteral("レシピ (*.json)"), QStringLiteral("すべてのファイル (*)")},
        QStringLiteral("json")};
    unveil::QtUserDialogs dialogs(nullptr);
    ModalAnswerer answerer([&](QWidget* modal) {
      auto* dialog = qobject_cast<QFileDialog*>(modal);
      QVERIFY(dialog);
      QCOMPARE(dialog->windowTitle(), look.title);
      QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
      QCOMPARE(dialog->nameFilters(), look.nameFilters);
      QCOMPARE(dialog->selectedNameFilter(), look.nameFilters.first());
      QCOMPARE(dialog->defaultSuffix(), look.defaultSuffix);
      QCOMPARE(QDir(dialog->directory()).canonicalPath(), QDir(folder.path()).canonicalPath());
      static_cast<QDialog*>(dialog)->accept();
    });
    const std::optional<QString> chosen = dialogs.chooseFileToSaveAs(existing, look);
    QVERIFY(chosen);
    QCOMPARE(QFileInfo(*chosen).canonicalFilePath(), QFileInfo(existing).canonicalFilePath());
    QCOMPARE(answerer.unexpected, QStringList());
  }

  void askHasYesAndNoWithNoTheDefault() {
    for (const QMessageBox::StandardButton answer : {QMessageBox::No, QMessageBox::Yes}) {
      unveil::QtUserDialogs dialogs(nullptr);
      bool yes = false;
      const ShownBox shown = boxShownBy(answer, [&] {
        yes = dialogs.ask(QStringLiteral("レシピを名前を付けて保存"),
                          QStringLiteral("置き換えますか？"));
      });
      QCOMPARE(yes, answer == QMessageBox::Yes);
      QCOMPARE(shown.title, QStringLiteral("レシピを名前を付けて保存"));
      QCOMPARE(shown.text, QStringLiteral("置き換えますか？"));
      QCOMPARE(shown.icon, QMessageBox::Question);
      QCOMPARE(shown.buttons, QMessageBox::Yes | QMessageBox::No);
      QCOMPARE(shown.byDefault, QMessageBox::No);
    }
  }

  void cancelReturnsNothing() {
    unveil::QtUserDialogs dialogs(nullptr);
    ModalAnswerer answerer([](QWidget* modal) { static_cast<QDialog*>(modal)->reject(); });
    QCOMPARE(dialogs.chooseFileToOpen(QString(), QString()), std::nullopt);
  }

  void errorBoxHasAnErrorIconAndOneOkButton() {
    unveil::QtUserDialogs dialogs(nullptr);
    const ShownBox shown = boxShownBy(QMessageBox::Ok, [&] {
      dialogs.showError(QStringLiteral("unveil"), QStringLiteral("JPEG エラー #53."));
    });
    QCOMPARE(shown.title, QStringLiteral("unveil"));
    QCOMPARE(shown.text, QStringLiteral("JPEG エラー #53."));
    QCOMPARE(shown.icon, QMessageBox::Critical);
    QCOMPARE(shown.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
  }
};

QTEST_MAIN(QtUserDialogsTest)
#include "qt_user_dialogs_test.moc"
