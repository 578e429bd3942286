// The designer's answers to the pages of query documents.
#include "designer/pageframehost.h"

#include "charts/chartservices.h"
#include "designer/blanklevelentitiesform.h"
#include "designer/customvaluesform.h"
#include "designer/displayformatform.h"
#include "designer/filterform.h"
#include "designer/mainwindowcommands.h"
#include "designer/pageframeprotection.h"
#include "designer/queryform.h"
#include "designer/responseframe.h"
#include "designer/responsesheetframe.h"
#include "designer/scripteditor.h"
#include "designer/scriptform.h"
#include "designer/sqltrace.h"
#include "designer/topmodeform.h"

#include "data/dataengine.h"
#include "foundation/messages.h"
#include "formats/userprefs.h"
#include "shell/application.h"
#include "shell/formlaunchers.h"

namespace {

bool GUIOptionSet(TSGUIPrefsOption AOption) {
  const TSUserPrefs* prefs = UserPrefs();
  return prefs && prefs->GUIPrefs.Options.Contains(AOption);
}

TSDesignerPageFrameHost& DesignerPageFrameHost() {
  static TSDesignerPageFrameHost host;
  return host;
}

}  // namespace

bool TSDesignerPageFrameHost::ShowVisualEffects() const {
  return GUIOptionSet(TSGUIPrefsOption::gpoShowVisualEffects);
}

bool TSDesignerPageFrameHost::OpenInEditMode() const { return GUIOptionSet(TSGUIPrefsOption::gpoOpenInEditMode); }

QRect TSDesignerPageFrameHost::GlobalWorkAreaRect() const {
  const TfrmApplication* main = MainForm();
  if (!main) return {};
  const QRect area = main->WorkAreaRect();
  return QRect(main->mapToGlobal(area.topLeft()), area.size());
}

void TSDesignerPageFrameHost::SetTraceWindowAllowed(bool AValue) { SetTraceEnabled(AValue); }

int TSDesignerPageFrameHost::OpenPageFrameProtectionForm(TSPageFrame& APageFrame) {
  // The locks are the author's: a document that does not grant the right keeps them.
  if (!CanProtectPage(APageFrame)) {
    NotifyEvent(8411, {}, false);
    return ModalResultCancel;
  }
  TfrmPageFrameProtection form(MainForm());
  return form.Open(APageFrame);
}

void InstallDesigner() {
  SetPageFrameHost(&DesignerPageFrameHost());
  // Query and package documents open in their own windows.
  InstallQueryForms();
  InstallResponseSheetFrames();
  InstallScriptForm();
  InstallScriptEditor();
  // The data engine shows its SQL before it runs for the kinds the user traces.
  InstallTraceForm();
  // The response-sheet dialogs the designer itself holds.
  InstallBlankLevelEntitiesForm();
  InstallCustomValuesForm();
  InstallTopModeForm();
  InstallDisplayFormatForm();
  // The shell's filter routines open the designer's filter dialogs.
  InstallFilterForms();
  // Sheets in chart mode make and read their charts through the chart library.
  InstallChartServices();
  // The main window's query, sheet, chart and trace commands.
  InstallMainWindowCommands();
}

void UninstallDesigner() {
  if (PageFrameHost() == &DesignerPageFrameHost()) SetPageFrameHost(nullptr);
  UninstallQueryForms();
  SetResponseSheetFrameMaker({});
  UninstallScriptForm();
  UninstallScriptEditor();
  UninstallTraceForm();
  UninstallFilterForms();
  UninstallChartServices();
  UninstallMainWindowCommands();
}
