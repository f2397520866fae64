// The window and unveil-cli agree: on the sample picture, each of the four
// inversions pressed in the window after its panel's finder gives the same
// pixels and the same estimate texts as unveil-cli run on the same picture
// with the points left to be found.

#include <QGroupBox>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <fstream>
#include <iterator>

#include "additive_inversion.h"
#include "file_processing.h"
#include "multiplicative_inversion.h"
#include "number_text.h"
#include "picture_codecs.h"
#include "png_format.h"
#include "sample_picture.h"
#include "window_under_test.h"

using unveil::testing::WindowUnderTest;

class CliAgreementTest : public QObject {
  Q_OBJECT

 private slots:
  void sameResultAsTheWindow_data() {
    QTest::addColumn<int>("finder");
    QTest::addColumn<int>("inversion");
    QTest::addColumn<int>("gammaItem");
    QTest::addColumn<bool>("additivePanel");
    QTest::newRow("Button9, additive sRGB") << 3 << 9 << 1 << true;
    QTest::newRow("Button6, additive measured") << 3 << 6 << 0 << true;
    QTest::newRow("Button10, multiplicative sRGB") << 8 << 10 << 1 << false;
    QTest::newRow("Button7, multiplicative measured") << 8 << 7 << 0 << false;
  }
  void sameResultAsTheWindow() {
    QFETCH(int, finder);
    QFETCH(int, inversion);
    QFETCH(int, gammaItem);
    QFETCH(bool, additivePanel);

    WindowUnderTest window;
    QTest::mouseClick(window.find<QGroupBox>(QStringLiteral("RadioGroup1"))
                          ->findChildren<QRadioButton*>()[gammaItem],
                      Qt::LeftButton);
    window.click(finder);
    window.click(inversion);
    QVERIFY(window.dialogs->errors.empty());

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const std::string input = folder.filePath(QStringLiteral("sample.png")).toStdString();
    const std::string output = folder.filePath(QStringLiteral("result.png")).toStdString();
    const std::vector<std::uint8_t> png = unveil::encodePng(unveil::samplePicture());
    std::ofstream(input, std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    unveil::Settings settings;
    settings.inversion =
        additivePanel ? &unveil::kAdditiveInversion : &unveil::kMultiplicativeInversion;
    settings.curve = gammaItem == 0 ? unveil::CurveKind::Measured : unveil::CurveKind::Srgb;
    const unveil::FileOutcome outcome = unveil::processFile({input, output}, settings);
    QVERIFY2(outcome.succeeded, outcome.failureText.c_str());

    std::ifstream resultFile(output, std::ios::binary);
    const std::vector<std::uint8_t> resultBytes{std::istreambuf_iterator<char>(resultFile),
                                                std::istreambuf_iterator<char>()};
    QVERIFY(unveil::decodePng(resultBytes) ==
            window.form->pictures().picture(unveil::Slot::Image1));

    const int transparencyField = additivePanel ? 4 : 20;
    const int colourFields[3] = {additivePanel ? 1 : 8, additivePanel ? 2 : 9,
                                 additivePanel ? 3 : 13};
    const int whiteField = additivePanel ? 5 : 14;
    const int blackField = additivePanel ? 10 : 17;
    QCOMPARE(QString::number(outcome.reading.transparency), window.edit(transparencyField)->text());
    for (int channel = 0; channel < 3; ++channel) {
      QCOMPARE(QString::fromStdString(unveil::IntToStr(outcome.reading.colour[channel])),
               window.edit(colourFields[channel])->text());
      QCOMPARE(QString::number(outcome.reading.white[channel]),
               window.edit(whiteField + channel)->text());
      QCOMPARE(QString::number(outcome.reading.black[channel]),
               window.edit(blackField + channel)->text());
    }
  }
};

QTEST_MAIN(CliAgreementTest)
#include "cli_agreement_test.moc"
