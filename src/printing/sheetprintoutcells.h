// The cells of a sheet printout: a rectangle on one line of a sector with a text, the
// cell style it prints with and the two styles it is measured with (the tallest and the
// widest any style for that place can be), so that a row keeps one height whatever style
// a pivot item or band finally prints with. Label, indicator, band and band-object cells.
#pragma once

#include <QString>

#include <array>
#include <functional>
#include <map>

#include "formats/formattypes.h"
#include "printing/sheetprintoutrows.h"

class TSBand;
class TSBandObject;
class TSGridCellStyle;
class TSLevel;
class TSPrinterExtentSheetStyle;
class TSSheetPrintoutStyle;

using TSGetString = std::function<QString()>;
using TSGetGridCellStyle = std::function<const TSGridCellStyle*()>;
// [0] the style that prints tallest, [1] the one that prints widest.
using TSExtentGridCellStyleArray = std::array<const TSGridCellStyle*, 2>;
using TSGetPrinterExtentGridCellStyles = std::function<TSExtentGridCellStyleArray()>;

class TSSheetPrintoutCell : public TSSheetPrintoutItem {
 public:
  TSSheetPrintoutCell(TSSheetPrintoutSector& ASheetPrintoutSector, int ALeft, int AWidth, int ATopPosition);

  TSHorizontalAlignment FAutoHorizontalAlignment = TSHorizontalAlignment::haLeft;
  // The text getter kept while the omission text is shown.
  TSGetString DefaultGetText;
  TSGetGridCellStyle GetGridCellStyle;
  TSGetPrinterExtentGridCellStyles GetPrinterExtentGridCellStyles;
  TSGetString GetText;
  qint32 Left = 0;
  TSSheetPrintoutSector* SheetPrintoutSector = nullptr;
  qint32 TopPosition = 0;
  qint32 Width = 0;

  // The height and top of the cell's line in its sector.
  qint32 GetHeight() const override;
  qint32 GetTop() const;
  TSSheetPrintout* GetSheetPrintout() const override { return SheetPrintoutSector->GetSheetPrintout(); }

  virtual QString GetCellText() = 0;
  virtual const TSGridCellStyle* GetCellGridCellStyle() { return nullptr; }
  virtual TSExtentGridCellStyleArray GetCellPrinterExtentGridCellStyles();
  virtual QString GetOmissisText() = 0;
  // The height measured earlier for the text; 0 when it was not measured yet.
  virtual qint32 FindPrinterExtentHeight(const QString& AText) {
    Q_UNUSED(AText);
    return 0;
  }
  virtual void StorePrinterExtentHeight(const QString& AText, qint32 AHeight) {
    Q_UNUSED(AText);
    Q_UNUSED(AHeight);
  }
  // Measures the cell with its tallest style: from scratch with ADoFormat, else only widening.
  virtual void Prepare(bool ADoFormat);
  void Print(QPainter& ADC, int ALeftOffset, int ATopOffset, bool ApplyBandLightAdjustment,
             bool ApplyRowLightAdjustment);

 protected:
  // Appends the new cell to its sector, which owns it.
  template <class TCell>
  static TCell& Adopt(std::unique_ptr<TCell> ACell);
};

// A cell printed and measured with one cell style given at its creation.
class TSSheetPrintoutGridCellStyleCell : public TSSheetPrintoutCell {
 public:
  TSSheetPrintoutGridCellStyleCell(TSSheetPrintoutSector& ASheetPrintoutSector, const TSGridCellStyle* AGridCellStyle,
                                   int ALeft, int AWidth, int ATopPosition);
  const TSGridCellStyle* FGridCellStyle = nullptr;
  const TSGridCellStyle* GetCellGridCellStyle() override { return FGridCellStyle; }
};

// A fixed text: titles, captions, level labels.
class TSSheetPrintoutLabelCell : public TSSheetPrintoutGridCellStyleCell {
 public:
  static TSSheetPrintoutLabelCell& Create(TSSheetPrintoutSector& ASheetPrintoutSector,
                                          const TSGridCellStyle* AGridCellStyle, int ALeft, int AWidth,
                                          int ATopPosition, const QString& AText, bool ACanWrapText);
  TSSheetPrintoutLabelCell(TSSheetPrintoutSector& ASheetPrintoutSector, const TSGridCellStyle* AGridCellStyle,
                           int ALeft, int AWidth, int ATopPosition, const QString& AText, bool ACanWrapText);
  QString FText;
  QString GetCellText() override { return FText; }
  // A label stands for no row: an omission mark keeps it.
  QString GetOmissisText() override { return FText; }
};

// The row number of a level's current row.
class TSSheetPrintoutIndicatorCell : public TSSheetPrintoutGridCellStyleCell {
 public:
  static TSSheetPrintoutIndicatorCell& Create(TSSheetPrintoutSector& ASheetPrintoutSector,
                                              const TSGridCellStyle* AGridCellStyle, int ALeft, int AWidth,
                                              int ATopPosition, TSLevel* ALevel);
  TSSheetPrintoutIndicatorCell(TSSheetPrintoutSector& ASheetPrintoutSector, const TSGridCellStyle* AGridCellStyle,
                               int ALeft, int AWidth, int ATopPosition, TSLevel* ALevel);
  TSLevel* Level = nullptr;  // not owned
  QString GetCellText() override;
  QString GetOmissisText() override { return {}; }
};

// The header of a band, over its pivot items.
class TSSheetPrintoutBandCell : public TSSheetPrintoutCell {
 public:
  static TSSheetPrintoutBandCell& Create(TSSheetPrintoutSector& ASheetPrintoutSector, TSBand* ABand, int ALeft,
                                         int AWidth, int ATopPosition, bool ACanWrapText);
  TSSheetPrintoutBandCell(TSSheetPrintoutSector& ASheetPrintoutSector, TSBand* ABand, int ALeft, int AWidth,
                          int ATopPosition, bool ACanWrapText);
  TSBand* Band = nullptr;  // not owned
  QString GetCellText() override;
  const TSGridCellStyle* GetCellGridCellStyle() override;
  QString GetOmissisText() override { return GetCellText(); }
};

// A section, slice or column: a header or the value of the current row, with the style of
// its place (head row, head layer, label, alarm or display).
class TSSheetPrintoutBandObjectCell : public TSSheetPrintoutCell {
 public:
  static TSSheetPrintoutBandObjectCell& Create(TSSheetPrintoutSector& ASheetPrintoutSector, TSBandObject* ABandObject,
                                               int ALeft, int AWidth, int ATopPosition, bool ACanWrapText);
  TSSheetPrintoutBandObjectCell(TSSheetPrintoutSector& ASheetPrintoutSector, TSBandObject* ABandObject, int ALeft,
                                int AWidth, int ATopPosition, bool ACanWrapText);

  TSGridBandKind FGridBandKind = TSGridBandKind::gbkIndicator;
  TSGridRowKind FGridRowKind = TSGridRowKind::grkTotals;
  // Heights measured per text, 32-bit: tall wrapped texts at high resolutions exceed 16 bits.
  std::map<QString, qint32> FPrinterExtentTexts;
  TSBandObject* BandObject = nullptr;  // not owned

  QString GetCellText() override;
  QString GetOmissisText() override;
  qint32 FindPrinterExtentHeight(const QString& AText) override;
  void StorePrinterExtentHeight(const QString& AText, qint32 AHeight) override;

 private:
  const TSSheetPrintoutStyle* PrintStyle() const;
  TSExtentGridCellStyleArray ExtentStyles(
      const std::function<const TSGridCellStyle*(const TSPrinterExtentSheetStyle&)>& AEntry) const;
};
