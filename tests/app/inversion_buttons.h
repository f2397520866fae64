#pragma once

// The window's four inversion buttons as the rows of a data-driven Qt test:
// the panel's finder button, the inversion button, the gamma item
// (0 measured, 1 sRGB) and whether the panel is the additive one.

#include <QTest>

namespace unveil::testing {

inline void addInversionButtonRows() {
  QTest::addColumn<int>("finder");
  QTest::addColumn<int>("inversion");
  QTest::addColumn<int>("gammaItem");
  QTest::addColumn<bool>("additivePanel");
  QTest::newRow("Button9, additive sRGB") << 3 << 9 << 1 << true;
  QTest::newRow("Button6, additive measured") << 3 << 6 << 0 << true;
  QTest::newRow("Button10, multiplicative sRGB") << 8 << 10 << 1 << false;
  QTest::newRow("Button7, multiplicative measured") << 8 << 7 << 0 << false;
}

}  // namespace unveil::testing
