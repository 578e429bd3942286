// The Office Open XML back-end over libxlsxwriter, in its constant-memory mode: each row
// leaves memory when the next one starts, so large sheets cost no more memory than small.
#pragma once

#include <QHash>

#include <vector>

#include "export/pendingtarget.h"
#include "export/workbookwriter.h"

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

class TSXlsxWorkbookWriter : public TSWorkbookWriter {
 public:
  ~TSXlsxWorkbookWriter() override;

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
  int MaxColumns() const override { return 16384; }
  int MaxRows() const override { return 1048576; }

 private:
  void Check(int AError);
  lxw_format* Format(int AIndex) const;

  TSPendingTarget FTarget;
  lxw_workbook* FWorkbook = nullptr;
  lxw_worksheet* FWorksheet = nullptr;
  QByteArray FPath;  // libxlsxwriter keeps the pointer until it closes the workbook
  std::vector<lxw_format*> FFormats;
  QHash<QString, int> FFormatIndex;
  QString FError;
};
