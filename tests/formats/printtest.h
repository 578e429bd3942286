// Scripted printers for the print tests: a laser printer with two papers (the default),
// and any others a test adds, installed as the system's printers while a test runs,
// with fresh global devices. Counts how often a driver is read.
#pragma once

#include <gtest/gtest.h>

#include "formats/printerdevice.h"
#include "platform/printers.h"

namespace ulmaro::test {

class TestPrinterQuery : public TSPrinterQuery {
 public:
  TSPrinterDescription Laser;
  QMarginsF Margins{4, 3, 4, 3};  // millimetres, portrait

  TestPrinterQuery() {
    Laser.Name = QStringLiteral("Laser");
    Laser.CanPrint = true;
    Laser.Collation = Laser.Copies = Laser.Orientation = true;
    Laser.Duplex = true;
    Laser.Color = false;
    Laser.Papers = {{9, QStringLiteral("A4"), 210, 297, {}}, {1, QStringLiteral("Letter"), 215.9, 279.4, {}}};
    Laser.DefaultPaperId = 9;
    Laser.Resolution = 600;
    Laser.Resolutions = {{600, 600}};
    Laser.DefaultPrintQuality = Laser.DefaultYResolution = 600;
  }
  QList<TSPrinterDescription> Others;
  mutable int DescribeCount = 0;

  QStringList PrinterNames() const override {
    QStringList result{Laser.Name};
    for (const TSPrinterDescription& other : Others) result.append(other.Name);
    return result;
  }
  QString DefaultPrinterName() const override { return Laser.Name; }
  std::optional<TSPrinterDescription> Describe(const QString& AName) const override {
    ++DescribeCount;
    if (AName == Laser.Name) return Laser;
    for (const TSPrinterDescription& other : Others)
      if (other.Name == AName) return other;
    return std::nullopt;
  }
  QMarginsF MinimumMargins(const QString&, int, bool ALandscape) const override {
    return ALandscape ? QMarginsF(Margins.top(), Margins.left(), Margins.bottom(), Margins.right()) : Margins;
  }
};

// Installs the scripted printer (or none) and makes the global devices again around a test.
class PrinterFixture : public testing::Test {
 protected:
  TestPrinterQuery Query;
  void SetUp() override {
    SetPrinterQuery(&Query);
    ResetGlobalPrintoutDevices();
  }
  void TearDown() override {
    SetPrinterQuery(nullptr);
    ResetGlobalPrintoutDevices();
  }
};

}  // namespace ulmaro::test
