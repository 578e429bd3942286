// Sending a sheet to the spreadsheet application: the sheet is written as a new xlsx workbook
// (the send's options, rows and top-left cell, the worksheet named after the sheet) into
// the private send folder and opened there by the desktop's spreadsheet application.
#pragma once

struct TSTaskInputs;

// The task of kind tkSendToExcel. No application for xlsx workbooks gives 9861, a folder
// that cannot be made or a workbook nothing opens gives 9870; the export's own failures
// and a cancel answer false as in a file export.
bool SendSheetToExcel(TSTaskInputs& AInputs);
