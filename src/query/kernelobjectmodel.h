// The query model's part of facts, themes and templates: opening builds their kernels, and
// the data-range refresh reads the dates the facts' tables hold from the database.
#pragma once

class TSFact;
class TSKernelObject;
class TSTemplate;
class TSTheme;

// Installs the query model's opening and data-range refresh of kernel objects (once; later
// calls change nothing).
void InstallKernelObjectModel();

bool OpenFact(TSFact& AFact);
bool OpenTheme(TSTheme& ATheme);
bool OpenTemplate(TSTemplate& ATemplate);
bool UpdateKernelObjectDataRange(TSKernelObject& AKernelObject);
