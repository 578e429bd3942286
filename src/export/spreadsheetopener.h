// How a sheet sent to the spreadsheet application is opened there: the workbook written
// into the send folder is handed to the desktop, which opens it with the application it
// associates with xlsx files.
#pragma once

#include <QString>

class TSSpreadsheetOpener {
 public:
  virtual ~TSSpreadsheetOpener() = default;
  // Opens a workbook the program has just written; false when nothing could open it.
  virtual bool OpenWorkbook(const QString& APath) = 0;
  // Whether some application can open the workbooks (the desktop's asks the MIME
  // associations).
  virtual bool IsInstalled() const { return true; }
};

// The installed opener, else the desktop's.
TSSpreadsheetOpener& SpreadsheetOpener();
// Installs an opener (not owned; tests script one); nullptr goes back to the desktop's.
void InstallSpreadsheetOpener(TSSpreadsheetOpener* AOpener);

