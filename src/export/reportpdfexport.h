// A report exported as a PDF file: laid out on the virtual device, whatever printer is
// installed, one PDF page per printout page, with the export prefs' document information
// and PDF/A-1B when they ask for it.
#pragma once

#include <QString>

#include "export/pdfdocument.h"

class TSCustomFormFile;
class TSExportPrefs;
class TSReport;

// The document information of the prefs' PDF format: its title, author, subject and
// keywords, the product as creator and the company as producer, dated now.
TSPdfDocumentInfo CreatePDFDocumentInfo(const TSExportPrefs& APrefs);
// Readies the report with the document's texts and print prefs and lays it out on the
// virtual device; false (silently) when it cannot be laid out.
bool PrepareReportForExport(const TSCustomFormFile& AFile, TSReport& AReport);
// Writes the report of the document as a PDF file in the folder; true when it was written.
// The report is left unprepared.
bool ExportReportToPDF(const TSCustomFormFile& AFile, TSReport& AReport, const QString& AFolder,
                       const QString& AFileName, TSExportPrefs& APrefs);
