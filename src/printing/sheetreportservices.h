// The printing library's part of the query documents' sheet services: a response sheet's
// report, made on demand and owned by the sheet, and printing a report for a document.
#pragma once

class TSCustomFormFile;
class TSReport;

// Readies a report to be laid out for a document: its objects with the kind's defaults,
// the document's merge-tag texts and the document's print prefs of the report's kind.
void LinkReportToDocument(TSReport& AReport, const TSCustomFormFile& AFile);

void InstallSheetReportServices();
void UninstallSheetReportServices();
