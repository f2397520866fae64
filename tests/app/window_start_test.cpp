// The window as it opens: texts, states, geometry, focus and keyboard.

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include "picture_view.h"
#include "sample_picture.h"
#include "swatch_widget.h"
#include "window_under_test.h"

using unveil::testing::WindowUnderTest;

namespace {

// The name of the control that has the focus; a radio button stands for its
// group, which is one stop in the Tab order.
QString focusedControlName() {
  QWidget* focused = QApplication::focusWidget();
  if (!focused) return QStringLiteral("(none)");
  // The radio buttons sit directly in their group box, so either one yields "RadioGroup1".
  if (qobject_cast<QRadioButton*>(focused)) return focused->parentWidget()->objectName();
  return focused->objectName();
}

}  // namespace

// Qt Test runs each private slot as a test, except that a slot ending in _data supplies the rows
// for the slot it is named after. init() and cleanup() run around every row, so text typed, an
// item chosen or a size changed in one row never reaches the next.
class WindowStartTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { window = std::make_unique<WindowUnderTest>(); }
  // Without this, the assignment in init() would build the new window while the old one still
  // existed.
  void cleanup() { window.reset(); }

  void captionIsTheStartingText() {
    QCOMPARE(window->form->windowTitle(),
             QStringLiteral("加法型・乗法型色変換の逆演算（リニアRGB版）\u3000BMP画像用\u3000"
                            "Tevrandel 2015/2/6,11,13"));
  }

  void fieldsShowTheirInitialTexts_data() {
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("text");
    // The three loops and the six single rows together name each of Edit1 to Edit26 once.
    for (int number : {1, 2, 3, 4, 8, 9, 13, 20})
      QTest::addRow("Edit%d output", number) << number << "?";
    for (int number : {5, 6, 7, 14, 15, 16})
      QTest::addRow("Edit%d white", number) << number << "255";
    for (int number : {10, 11, 12, 17, 18, 19})
      QTest::addRow("Edit%d black", number) << number << "0";
    QTest::addRow("Edit21 gamma R") << 21 << "2.02334";
    QTest::addRow("Edit22 gamma G") << 22 << "2.126775";
    QTest::addRow("Edit23 gamma B") << 23 << "1.970057";
    QTest::addRow("Edit24 luminance R") << 24 << "61.3";
    QTest::addRow("Edit25 luminance G") << 25 << "147.26";
    QTest::addRow("Edit26 luminance B") << 26 << "11.52";
  }
  void fieldsShowTheirInitialTexts() {
    QFETCH(int, number);
    QFETCH(QString, text);
    QCOMPARE(window->edit(number)->text(), text);
  }

  void textFieldsAreRightAlignedUnfilteredAndUnlimited() {
    // A failing QVERIFY2 leaves the whole function, so the first field that differs ends the test;
    // its name is passed along to tell which one it was.
    for (int number = 1; number <= 26; ++number) {
      QLineEdit* edit = window->edit(number);
      const QByteArray name = edit->objectName().toUtf8();
      QVERIFY2(edit->alignment() & Qt::AlignRight, name);
      QVERIFY2(edit->validator() == nullptr && edit->inputMask().isEmpty(), name);
      // QLineEdit by itself stops at 32767 characters, so this holds only if the form raises the
      // limit.
      QVERIFY2(edit->maxLength() == std::numeric_limits<int>::max(), name);
      QVERIFY2(edit->font().pixelSize() == 16 && edit->height() == 27, name);
    }
    // Letters are accepted as typed; only an action reading the field objects.
    QLineEdit* edit5 = window->edit(5);
    edit5->setFocus();
    // The field starts with "255"; selecting it lets the first key replace that text instead of
    // adding to it.
    edit5->selectAll();
    QTest::keyClicks(edit5, QStringLiteral("abc"));
    QCOMPARE(edit5->text(), QStringLiteral("abc"));
  }

  // "Only" is meant among the four inversion buttons 6, 7, 9 and 10. The loop adds the remaining
  // six, which are enabled too, so the rows cover Button1 to Button10.
  void onlyTheSrgbInversionButtonsAreEnabled_data() {
    QTest::addColumn<int>("number");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("Button9 sRGB additive") << 9 << true;
    QTest::newRow("Button10 sRGB multiplicative") << 10 << true;
    QTest::newRow("Button6 measured additive") << 6 << false;
    QTest::newRow("Button7 measured multiplicative") << 7 << false;
    for (int number : {1, 2, 3, 4, 5, 8}) QTest::addRow("Button%d", number) << number << true;
  }
  void onlyTheSrgbInversionButtonsAreEnabled() {
    QFETCH(int, number);
    QFETCH(bool, enabled);
    QCOMPARE(window->button(number)->isEnabled(), enabled);
  }

  void srgbItemIsSelected() {
    auto* group = window->find<QGroupBox>(QStringLiteral("RadioGroup1"));
    QCOMPARE(group->title(), QStringLiteral("ガンマ値の選択"));
    const QList<QRadioButton*> items = group->findChildren<QRadioButton*>();
    // This must come before the indexing: on a mismatch QCOMPARE returns, and items[1] is never
    // read from a shorter list.
    QCOMPARE(items.size(), 2);
    QCOMPARE(items[0]->text(), QStringLiteral("実測ガンマ値で変換"));
    QCOMPARE(items[1]->text(), QStringLiteral("sRGBで変換"));
    QVERIFY(!items[0]->isChecked());
    // Item 1 is the sRGB choice and item 0 the measured one; the Tab order test below uses the
    // same indexes.
    QVERIFY(items[1]->isChecked());
  }

  void swatchesAreWhite() {
    for (const char* name : {"Shape1", "Shape2"}) {
      auto* swatch = window->find<unveil::SwatchWidget>(QString::fromLatin1(name));
      QCOMPARE(swatch->fillColor(), QColor(Qt::white));
      // The outline is black, the inside the fill.
      const QImage look = swatch->grab().toImage();
      // The corner pixel belongs to the outline. The centre is computed from the grabbed image,
      // not the widget, so it stays the centre if the grab is scaled; at 90 by 31 it is pixel (45,
      // 15).
      QCOMPARE(look.pixelColor(0, 0), QColor(Qt::black));
      QCOMPARE(look.pixelColor(look.width() / 2, look.height() / 2), QColor(Qt::white));
    }
  }

  // Button2 is also the last stop in the Tab order, which is why the first Tab from here wraps
  // round to Edit1.
  void focusStartsOnButton2() { QCOMPARE(focusedControlName(), QStringLiteral("Button2")); }

  void controlsSitWhereTheTableSaysAndHaveItsSize_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    // The numbers are x, y, width and height, relative to the widget holding the controls, so
    // neither the window frame nor scrolling changes them.
    QTest::newRow("Shape1") << "Shape1" << QRect(50, 39, 90, 31);
    QTest::newRow("Shape2") << "Shape2" << QRect(289, 39, 90, 31);
    QTest::newRow("Edit1") << "Edit1" << QRect(12, 101, 49, 27);
    QTest::newRow("Edit5") << "Edit5" << QRect(51, 243, 50, 27);
    QTest::newRow("Edit20") << "Edit20" << QRect(304, 174, 52, 27);
    QTest::newRow("Edit26") << "Edit26" << QRect(280, 453, 86, 27);
    QTest::newRow("Button3") << "Button3" << QRect(23, 309, 187, 33);
    QTest::newRow("Button7") << "Button7" << QRect(231, 519, 178, 42);
    QTest::newRow("Button9") << "Button9" << QRect(29, 566, 177, 43);
    QTest::newRow("Button2") << "Button2" << QRect(46, 633, 176, 33);
    QTest::newRow("Button4") << "Button4" << QRect(45, 835, 179, 33);
    QTest::newRow("RadioGroup1") << "RadioGroup1" << QRect(252, 633, 185, 105);
    // Image1 reaches x = 464 + 1169 = 1633, further right than the other rows, while Button4
    // reaches lowest, to y = 835 + 33 = 868. A client area smaller than that needs scroll bars.
    QTest::newRow("Image1") << "Image1" << QRect(464, 8, 1169, 825);
  }
  void controlsSitWhereTheTableSaysAndHaveItsSize() {
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    // find() without a type argument looks for a plain QWidget, so one lookup serves shapes,
    // fields, buttons and the group alike.
    QCOMPARE(window->find(name)->geometry(), geometry);
  }

  // Labels are sized to their text, so only their place and text are fixed.
  void labelsShowTheirTextsInPlace_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QPoint>("place");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("pixelSize");
    QTest::newRow("Label8") << "Label8" << QPoint(37, 14) << "推定された加法色" << 16;
    QTest::newRow("Label14") << "Label14" << QPoint(46, 348) << "手動で入力することもできる。"
                             << 11;
    QTest::newRow("Label24") << "Label24" << QPoint(242, 348)
                             << "自分で測定して手動で入力することもできる。" << 11;
    QTest::newRow("Label32") << "Label32" << QPoint(31, 486) << "（値255の輝度）" << 16;
    QTest::newRow("Label7") << "Label7" << QPoint(81, 672) << "JPEGファイルのみです。" << 11;
  }
  void labelsShowTheirTextsInPlace() {
    QFETCH(QString, name);
    QFETCH(QPoint, place);
    QFETCH(QString, text);
    QFETCH(int, pixelSize);
    auto* label = window->find<QLabel>(name);
    QCOMPARE(label->pos(), place);
    QCOMPARE(label->text(), text);
    QCOMPARE(label->font().pixelSize(), pixelSize);
    // The exact width depends on the fonts installed, so the test only asks that the text is not
    // cut off.
    QVERIFY(label->width() >= label->sizeHint().width());
  }

  // The fonts found on this machine may be wider than the table assumed; a
  // label's text must still end before the next control begins.
  void noLabelTextRunsUnderAnotherControl() {
    // Only direct children are taken, because geometry() is relative to the parent: the radio
    // buttons inside the group box would give positions that can't be compared with the labels'.
    const QList<QWidget*> controls =
        window->find(QStringLiteral("Image1"))
            ->parentWidget()
            ->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget* control : controls) {
      auto* label = qobject_cast<QLabel*>(control);
      if (!label) continue;
      // The measured text width is used, not the label's own. Label24, for instance, starts at x =
      // 242 and Image1 at 464, so its text may be 222 pixels wide; at 223 the two would intersect.
      const int textWidth = QFontMetrics(label->font()).horizontalAdvance(label->text());
      const QRect textArea(label->pos(), QSize(textWidth, label->height()));
      for (QWidget* other : controls) {
        // Hidden controls such as Image2 and Image3 cover nothing, and labels are not checked
        // against each other.
        if (other == label || other->isHidden() || qobject_cast<QLabel*>(other)) continue;
        QVERIFY2(
            !textArea.intersects(other->geometry()),
            qPrintable(label->objectName() + QStringLiteral(" runs under ") + other->objectName()));
      }
    }
  }

  void everyTextHasGlyphs() {
    QList<QWidget*> widgets = window->form->findChildren<QWidget*>();
    // A widget of none of the three kinds keeps an empty text, so the inner loop has nothing to
    // check for it.
    for (QWidget* widget : widgets) {
      QString text;
      if (auto* label = qobject_cast<QLabel*>(widget)) text = label->text();
      // QAbstractButton covers both the push buttons and the radio buttons.
      if (auto* button = qobject_cast<QAbstractButton*>(widget)) text = button->text();
      if (auto* group = qobject_cast<QGroupBox*>(widget)) text = group->title();
      const QFontMetrics metrics(widget->font());
      // toUcs4() joins surrogate pairs, so a character outside the basic plane is looked up as one
      // code point and not as two halves.
      for (uint codePoint : text.toUcs4()) {
        QVERIFY2(metrics.inFontUcs4(codePoint),
                 qPrintable(widget->objectName() + QStringLiteral(": ") + text));
      }
    }
  }

  void sampleFillsAllThreeSlots() {
    const unveil::Picture sample = unveil::samplePicture();
    QCOMPARE(sample.width(), 1152);
    QCOMPARE(sample.height(), 768);
    // Each slot holds the sample, although only the view of Image1 is shown; the hidden views are
    // checked below.
    for (unveil::Slot slot : {unveil::Slot::Image1, unveil::Slot::Image2, unveil::Slot::Image3}) {
      QVERIFY(window->form->pictures().picture(slot) == sample);
    }
    auto* image1 = window->find<unveil::PictureView>(QStringLiteral("Image1"));
    QCOMPARE(image1->image(), unveil::imageViewOf(sample));
    QVERIFY(image1->isVisible());
    QVERIFY(window->find(QStringLiteral("Image2"))->isHidden());
    QVERIFY(window->find(QStringLiteral("Image3"))->isHidden());
  }

  void outerSizeIsTheWindowSize() {
    // frameGeometry() includes the title bar and borders, which geometry() leaves out.
    QCOMPARE(window->form->frameGeometry().size(), QSize(1667, 953));
  }

  void tabFollowsTheTabColumnSkippingDisabledButtons_data() {
    QTest::addColumn<int>("gammaItem");
    QTest::addColumn<QStringList>("order");
    const QStringList head = {"Edit1", "Button4", "Button1", "Edit4", "Edit2",
                              "Edit3", "Button5", "Button3", "Edit5", "Edit6",
                              "Edit7", "Edit10",  "Edit11",  "Edit12"};
    const QStringList middle = {"Edit8",  "Edit9",  "Edit13", "Button8", "Edit14", "Edit15",
                                "Edit16", "Edit17", "Edit18", "Edit19",  "Edit20", "Edit21",
                                "Edit22", "Edit23", "Edit24", "Edit25",  "Edit26"};
    const QStringList tail = {"RadioGroup1", "Button2"};
    // Both rows have 14 + 17 + 2 + 2 = 35 stops. The enabled pair differs in place as well as in
    // name: Button9 and Button10 come after the middle, Button6 and Button7 before it.
    QTest::newRow("sRGB selected")
        << 1 << head + middle + QStringList{"Button9", "Button10"} + tail;
    QTest::newRow("measured selected")
        << 0 << head + QStringList{"Button6", "Button7"} + middle + tail;
  }
  void tabFollowsTheTabColumnSkippingDisabledButtons() {
    QFETCH(int, gammaItem);
    QFETCH(QStringList, order);
    auto* group = window->find<QGroupBox>(QStringLiteral("RadioGroup1"));
    // Choosing item 0 enables Button6 and Button7 in place of Button9 and Button10. The click may
    // take the focus, so the starting point is set after it.
    QTest::mouseClick(group->findChildren<QRadioButton*>()[gammaItem], Qt::LeftButton);
    window->button(2)->setFocus();
    QStringList visited;
    // As many Tabs as there are stops make one full round that ends on Button2 again; a missing or
    // extra stop shifts the names that follow it.
    for (qsizetype step = 0; step < order.size(); ++step) {
      // The key goes to whichever widget has the focus now, so it is looked up anew at each step.
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      visited.append(focusedControlName());
    }
    QCOMPARE(visited, order);
  }

  void enterAndSpaceClickTheFocusedButton_data() {
    QTest::addColumn<int>("key");
    // The cast matters: the value's type must match the column's declared int, not Qt::Key.
    QTest::newRow("Return") << int(Qt::Key_Return);
    QTest::newRow("Enter") << int(Qt::Key_Enter);
    QTest::newRow("Space") << int(Qt::Key_Space);
  }
  void enterAndSpaceClickTheFocusedButton() {
    QFETCH(int, key);
    QCOMPARE(focusedControlName(), QStringLiteral("Button2"));
    QTest::keyClick(window->button(2), Qt::Key(key));
    // Button2 asks for a file to open; the fake dialog records the request.
    QCOMPARE(window->dialogs->openPrefills.size(), 1);
  }

  void button4EndsTheEventLoopWithExitCodeZero() {
    // The zero timer fires only once exec() is running. Clicking directly would come too early, as
    // there would be no loop yet to end.
    QTimer::singleShot(0, window->form.get(), [this] { window->click(4); });
    // Should the click not end the loop, the test fails instead of hanging.
    QTimer watchdog;
    // After ten seconds exec() returns 1, which the comparison with 0 reports.
    watchdog.callOnTimeout([] { QApplication::exit(1); });
    watchdog.start(10000);
    QCOMPARE(QApplication::exec(), 0);
    QVERIFY(!window->form->isVisible());
  }

  void scrollBarsAppearWhenTheClientIsSmallerThanTheControls() {
    auto* area = window->form->findChild<QScrollArea*>();
    QVERIFY(!area->horizontalScrollBar()->isVisible());
    QVERIFY(!area->verticalScrollBar()->isVisible());
    // 800 by 500 is less than the 1633 by 868 the controls reach, so both directions need a bar.
    window->form->resize(800, 500);
    // The bars follow from events still to be handled; QTRY_VERIFY keeps processing them until the
    // condition holds or its time runs out.
    QTRY_VERIFY(area->horizontalScrollBar()->isVisible());
    QVERIFY(area->verticalScrollBar()->isVisible());
    // All controls move together, and the far corner of Image1 can be reached.
    area->horizontalScrollBar()->setValue(area->horizontalScrollBar()->maximum());
    area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    QWidget* image1 = window->find(QStringLiteral("Image1"));
    const QPoint corner =
        image1->mapTo(area->viewport(), QPoint(image1->width(), image1->height()));
    // The mapped point lies one pixel beyond the last pixel of Image1, while QRect::contains()
    // stops at the last pixel, hence the extra pixel on the right and at the bottom.
    QVERIFY(area->viewport()->rect().adjusted(0, 0, 1, 1).contains(corner));
    // Scrolling moves the widget that holds the controls, so a control's position within it stays
    // the same.
    QCOMPARE(window->find(QStringLiteral("Edit1"))->geometry(), QRect(12, 101, 49, 27));
  }

 private:
  std::unique_ptr<WindowUnderTest> window;
};

// Supplies main() and creates the QApplication before any slot runs. The .moc include is needed
// because a Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(WindowStartTest)
#include "window_start_test.moc"
