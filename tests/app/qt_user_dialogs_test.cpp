// Qt's own dialogs and message box behind UserDialogs, answered from a timer
// while they run modally.

#include "qt_user_dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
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
    const QString existing = folder.filePath(QStringLiteral("result"));
    QFile file(existing);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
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

  void cancelReturnsNothing() {
    unveil::QtUserDialogs dialogs(nullptr);
    ModalAnswerer answerer([](QWidget* modal) { static_cast<QDialog*>(modal)->reject(); });
    QCOMPARE(dialogs.chooseFileToOpen(QString(), QString()), std::nullopt);
  }

  void errorBoxHasAnErrorIconAndOneOkButton() {
    unveil::QtUserDialogs dialogs(nullptr);
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    qsizetype buttons = 0;
    ModalAnswerer answerer([&](QWidget* modal) {
      auto* box = qobject_cast<QMessageBox*>(modal);
      QVERIFY(box);
      title = box->windowTitle();
      text = box->text();
      icon = box->icon();
      buttons = box->buttons().size();
      box->button(QMessageBox::Ok)->click();
    });
    dialogs.showError(QStringLiteral("unveil"), QStringLiteral("JPEG エラー #53."));
    QCOMPARE(title, QStringLiteral("unveil"));
    QCOMPARE(text, QStringLiteral("JPEG エラー #53."));
    QCOMPARE(icon, QMessageBox::Critical);
    QCOMPARE(buttons, qsizetype{1});
  }
};

QTEST_MAIN(QtUserDialogsTest)
#include "qt_user_dialogs_test.moc"
