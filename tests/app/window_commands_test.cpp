// The window's command table against the window: each key registered once
// and no key beside the table, the help listing every row, and the key sheet
// that F1 shows.

#include "window_commands.h"

#include <QApplication>
#include <QLabel>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QTest>

#include "key_sheet.h"
#include "start_request.h"
#include "window_under_test.h"

using unveil::KeySheet;
using unveil::WindowCommand;
using unveil::testing::WindowUnderTest;

namespace {

QString fromView(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

class WindowCommandsTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    window = std::make_unique<WindowUnderTest>();
    sheet = window->form->findChild<KeySheet*>(QStringLiteral("KeySheet"));
    QVERIFY(sheet != nullptr);
  }
  void cleanup() { window.reset(); }

  // Every shortcut of the window is a key of the table, each key of the
  // table a shortcut once; only the sheet has one of its own, Escape, which
  // acts while it shows.
  void everyKeyOfTheTableIsRegisteredOnce() {
    QStringList registered;
    for (const QShortcut* shortcut : window->form->findChildren<QShortcut*>()) {
      if (shortcut->parent() == sheet) {
        QCOMPARE(shortcut->key(), QKeySequence(Qt::Key_Escape));
        continue;
      }
      QCOMPARE(shortcut->key().count(), 1);
      registered.append(shortcut->key().toString(QKeySequence::PortableText));
    }
    QStringList table;
    for (const WindowCommand& command : unveil::windowCommands()) {
      if (!command.command) continue;
      for (const std::string_view key : command.keys)
        if (!key.empty()) table.append(fromView(key));
    }
    QCOMPARE(QSet<QString>(table.begin(), table.end()).size(), table.size());
    registered.sort();
    table.sort();
    // Written as Qt writes it back: a key it could not read would differ.
    QCOMPARE(registered, table);
  }

  void helpListsEveryKeyAndGestureWithItsHelp() {
    const QString help = unveil::windowHelpText();
    for (const WindowCommand& command : unveil::windowCommands()) {
      const QRegularExpression row(
          QStringLiteral("\n  %1\\s+%2\n")
              .arg(QRegularExpression::escape(fromView(unveil::triggerText(command))),
                   QRegularExpression::escape(fromView(command.help))));
      QVERIFY2(row.match(help).hasMatch(), qPrintable(row.pattern()));
    }
  }

  // F1 shows every row, key beside help, over the window; F1 again or
  // Escape hides it, and the focus stays where it was throughout.
  void f1ShowsTheKeySheetAndF1OrEscapeHidesIt_data() {
    QTest::addColumn<QString>("focused");
    QTest::addColumn<int>("closingKey");
    QTest::newRow("on Button2, F1") << "Button2" << int(Qt::Key_F1);
    QTest::newRow("on Button2, Escape") << "Button2" << int(Qt::Key_Escape);
    QTest::newRow("in a text field, F1") << "Edit21" << int(Qt::Key_F1);
    QTest::newRow("in a text field, Escape") << "Edit21" << int(Qt::Key_Escape);
  }
  void f1ShowsTheKeySheetAndF1OrEscapeHidesIt() {
    QFETCH(QString, focused);
    QFETCH(int, closingKey);
    QWidget* focus = window->find(focused);
    focus->setFocus();
    QVERIFY(!sheet->isVisible());

    QTest::keyClick(focus, Qt::Key_F1);
    QVERIFY(sheet->isVisible());
    QVERIFY(window->form->rect().contains(sheet->geometry()));
    QCOMPARE(QApplication::focusWidget(), focus);
    const QList<QLabel*> labels = sheet->findChildren<QLabel*>();
    const auto label = [&](std::string_view text) -> QLabel* {
      for (QLabel* candidate : labels)
        if (candidate->text() == fromView(text)) return candidate;
      return nullptr;
    };
    for (const WindowCommand& command : unveil::windowCommands()) {
      const std::string trigger = unveil::triggerText(command);
      QLabel* key = label(trigger);
      QLabel* help = label(command.help);
      QVERIFY2(key && help, trigger.c_str());
      QVERIFY(key->isVisible() && help->isVisible());
      QCOMPARE(key->geometry().center().y(), help->geometry().center().y());
      QVERIFY(key->geometry().right() < help->geometry().left());
    }

    QTest::keyClick(focus, Qt::Key(closingKey));
    QVERIFY(!sheet->isVisible());
    QCOMPARE(QApplication::focusWidget(), focus);
    // Escape means nothing to the window once the sheet is gone.
    QTest::keyClick(focus, Qt::Key_Escape);
    QVERIFY(!sheet->isVisible());
  }

  // In a window smaller than the sheet, the sheet stays inside it and its
  // rows scroll; grown again, the window has it whole.
  void keySheetFollowsTheWindowsSize() {
    window->form->resize(640, 360);
    QTest::keyClick(window->form.get(), Qt::Key_F1);
    auto* rows = sheet->findChild<QScrollArea*>();
    QVERIFY(window->form->rect().contains(sheet->geometry()));
    QTRY_VERIFY(rows->verticalScrollBar()->maximum() > 0);
    window->form->resize(1600, 950);
    QTRY_COMPARE(rows->verticalScrollBar()->maximum(), 0);
    QVERIFY((sheet->geometry().center() - window->form->rect().center()).manhattanLength() <= 2);
  }

 private:
  std::unique_ptr<WindowUnderTest> window;
  KeySheet* sheet = nullptr;
};

QTEST_MAIN(WindowCommandsTest)
#include "window_commands_test.moc"
