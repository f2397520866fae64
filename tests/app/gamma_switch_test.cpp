// RadioGroup1 decides which pair of inversion buttons can be pressed.

#include <QButtonGroup>
#include <QGroupBox>
#include <QRadioButton>
#include <QTest>

#include "window_under_test.h"

using unveil::testing::WindowUnderTest;

// Selects radio items by mouse, by key or not at all, and reads which inversion buttons are
// enabled afterwards: 6 and 7 belong to item 0, 9 and 10 to item 1. Every row starts with a new
// window, in which item 1 is selected.
class GammaSwitchTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { window = std::make_unique<WindowUnderTest>(); }
  void cleanup() { window.reset(); }

  void selectedItemEnablesItsPair_data() {
    QTest::addColumn<QList<int>>("clicks");
    QTest::addColumn<bool>("srgbEnabled");
    QTest::newRow("measured") << QList<int>{0} << false;
    QTest::newRow("measured, then sRGB again") << QList<int>{0, 1} << true;
    QTest::newRow("measured twice") << QList<int>{0, 0} << false;
    // Nothing changes in this row, yet the sRGB pair must still be enabled after the click.
    QTest::newRow("sRGB, already selected") << QList<int>{1} << true;
    QTest::newRow("sRGB, measured, sRGB, measured") << QList<int>{1, 0, 1, 0} << false;
  }
  void selectedItemEnablesItsPair() {
    QFETCH(QList<int>, clicks);
    QFETCH(bool, srgbEnabled);
    for (int item : clicks) {
      QTest::mouseClick(items()[item], Qt::LeftButton);
      QVERIFY(items()[item]->isChecked());
    }
    QCOMPARE(window->button(9)->isEnabled(), srgbEnabled);
    QCOMPARE(window->button(10)->isEnabled(), srgbEnabled);
    QCOMPARE(window->button(6)->isEnabled(), !srgbEnabled);
    QCOMPARE(window->button(7)->isEnabled(), !srgbEnabled);
  }

  void arrowKeysSwitchTooAsTheySelect() {
    // In a group of radio buttons an arrow key moves the selection along with the focus, so the
    // pairs must switch without any mouse click.
    items()[1]->setFocus();
    QTest::keyClick(items()[1], Qt::Key_Up);
    QVERIFY(items()[0]->isChecked());
    QVERIFY(window->button(6)->isEnabled());
    QVERIFY(!window->button(9)->isEnabled());
  }

  void noSelectionLeavesTheButtonsAsTheyAre() {
    // Leaves the starting state first, so that buttons left alone can be told from buttons set
    // back to their start.
    QTest::mouseClick(items()[0], Qt::LeftButton);
    auto* group = window->form->findChild<QButtonGroup*>();
    // An exclusive group refuses to uncheck its selected button, so this has to be lifted before
    // setChecked(false) can leave none selected.
    group->setExclusive(false);
    items()[0]->setChecked(false);
    // Called directly because setChecked does not emit clicked().
    window->form->RadioGroup1Click();
    QVERIFY(window->button(6)->isEnabled());
    QVERIFY(window->button(7)->isEnabled());
    QVERIFY(!window->button(9)->isEnabled());
    QVERIFY(!window->button(10)->isEnabled());
  }

 private:
  QList<QRadioButton*> items() const {
    return window->find<QGroupBox>(QStringLiteral("RadioGroup1"))->findChildren<QRadioButton*>();
  }

  std::unique_ptr<WindowUnderTest> window;
};

QTEST_MAIN(GammaSwitchTest)
#include "gamma_switch_test.moc"
