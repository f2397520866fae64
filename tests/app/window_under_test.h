/*
 * Builds and shows the form, waits until it is active so that focus and keys work, then gives
 * tests typed access to its controls and to the record kept by the fake dialogs.
 */
#pragma once

// A fresh Form1 with fake dialogs, shown on the test platform, and lookups of
// its controls by name.

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

#include "fake_dialogs.h"
#include "main_window.h"

namespace unveil::testing {

class WindowUnderTest {
 public:
  WindowUnderTest() {
    auto fake = std::make_unique<FakeDialogs>();
    // Taken before the move below leaves fake empty; it does not own the dialogs.
    dialogs = fake.get();
    form = std::make_unique<TForm1>(std::move(fake));
    form->show();
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
  }

  template <typename Widget = QWidget>
  Widget* find(const QString& name) const {
    auto* widget = form->findChild<Widget*>(name);
    // qFatal() ends the program, so callers use the result without a null check.
    if (!widget) qFatal("no control named %s", qPrintable(name));
    return widget;
  }
  QLineEdit* edit(int number) const {
    return find<QLineEdit>(QStringLiteral("Edit%1").arg(number));
  }
  QPushButton* button(int number) const {
    return find<QPushButton>(QStringLiteral("Button%1").arg(number));
  }
  void click(int buttonNumber) const { QTest::mouseClick(button(buttonNumber), Qt::LeftButton); }

  FakeDialogs* dialogs = nullptr;
  std::unique_ptr<TForm1> form;
};

}  // namespace unveil::testing
