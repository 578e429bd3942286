// The report tasks of the export library: printing a report (the print task that a
// report's print opens) and exporting a report as PDF, installed when the program starts.
#pragma once

void InstallReportTasks();
void UninstallReportTasks();
