// The back-end of the spreadsheet file export: one worksheet written row by row, top to
// bottom, in the format of one workbook version. The file appears under its target name
// only when Commit succeeds; until then an existing target stays as it was.
#pragma once

#include <QString>

#include <memory>

#include "formats/formattypes.h"

class TSWorkbookWriter {
 public:
  virtual ~TSWorkbookWriter() = default;

  // Starts the workbook for ATargetPath (its temporary file lives in the same folder).
  // AWorksheetName must already be a valid worksheet name; AWrapText is the default
  // format's text wrapping. False with ErrorText when the file cannot be created.
  virtual bool Open(const QString& ATargetPath, const QString& AWorksheetName, bool AWrapText) = 0;
  // The cell format with a number format (empty: general) and text wrapping, made once per
  // distinct pair; 0 is the default format.
  virtual int AddFormat(const QString& ANumberFormat, bool AWrapText) = 0;
  // Rows never go back; within a row, columns may come in any order.
  virtual void WriteNumber(int ARow, int ACol, double AValue, int AFormat) = 0;
  // Texts stay texts (a leading "=" is no formula).
  virtual void WriteText(int ARow, int ACol, const QString& AText, int AFormat) = 0;
  virtual void WriteBlank(int ARow, int ACol, int AFormat) = 0;
  // Merges columns AFirstCol..ALastCol of a row; called before the first cell's value is
  // written, and the other cells of the range stay empty.
  virtual void MergeColumns(int ARow, int AFirstCol, int ALastCol) = 0;
  // A width in widths of the default font's "0".
  virtual void SetColumnWidth(int ACol, double AWidth) = 0;
  // Freezes the rows above ARow and the columns left of ACol (0-based).
  virtual void FreezePanes(int ARow, int ACol) = 0;
  // Finishes the file and moves it over the target. False with ErrorText on failure, and
  // then nothing of it is left and the target is untouched.
  virtual bool Commit() = 0;
  virtual QString ErrorText() const = 0;

  virtual int MaxColumns() const = 0;
  virtual int MaxRows() const = 0;
};

// The back-end of a workbook version.
std::unique_ptr<TSWorkbookWriter> CreateWorkbookWriter(TSXLSVersion AVersion);
