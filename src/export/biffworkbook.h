// The Excel 97-2003 back-end: a BIFF8 workbook of one worksheet in a compound file. Cell
// records go to a temporary file as they come; the shared string table, which must stand
// before the worksheet, is written when the workbook is finished.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QStringList>
#include <QTemporaryFile>

#include <array>
#include <vector>

#include "export/pendingtarget.h"
#include "export/workbookwriter.h"

class TSBiffWorkbookWriter : public TSWorkbookWriter {
 public:
  bool Open(const QString& ATargetPath, const QString& AWorksheetName, bool AWrapText) override;
  int AddFormat(const QString& ANumberFormat, bool AWrapText) override;
  void WriteNumber(int ARow, int ACol, double AValue, int AFormat) override;
  void WriteText(int ARow, int ACol, const QString& AText, int AFormat) override;
  void WriteBlank(int ARow, int ACol, int AFormat) override;
  void MergeColumns(int ARow, int AFirstCol, int ALastCol) override;
  void SetColumnWidth(int ACol, double AWidth) override;
  void FreezePanes(int ARow, int ACol) override;
  bool Commit() override;
  QString ErrorText() const override { return FError; }
  int MaxColumns() const override { return 256; }
  int MaxRows() const override { return 65536; }

  // The most data bytes one record holds; longer data continues in CONTINUE records.
  static constexpr int MaxRecordData = 8224;

 private:
  struct TSBiffFormat {
    QString NumberFormat;
    bool WrapText = false;
  };
  bool CellInRange(int ARow, int ACol);
  void WriteCell(quint16 AType, int ARow, int ACol, int AFormat, const QByteArray& ATail);
  QByteArray GlobalsSubstream(quint32 ASheetOffset) const;
  QByteArray SheetHead() const;
  QByteArray SheetTail() const;
  QByteArray SharedStrings(qint64 AStreamOffset) const;

  TSPendingTarget FTarget;
  QTemporaryFile FCells;
  QString FWorksheetName;
  QString FError;
  std::vector<TSBiffFormat> FFormats;
  QHash<QString, quint32> FStringIndex;
  QStringList FStrings;
  quint32 FStringCount = 0;
  std::vector<std::array<quint16, 4>> FMerges;  // first row, last row, first column, last column
  std::vector<double> FWidths;
  int FFreezeRow = 0;
  int FFreezeCol = 0;
  int FFirstRow = -1;
  int FLastRow = -1;
  int FFirstCol = -1;
  int FLastCol = -1;
};
