// What the query documents' pages ask of the program, answered from the user's preferences,
// the main window and the SQL trace switch; InstallDesigner installs it at start-up.
#pragma once

#include "gui/frame.h"

class TSDesignerPageFrameHost : public TSPageFrameHost {
 public:
  bool ShowVisualEffects() const override;
  bool OpenInEditMode() const override;
  QRect GlobalWorkAreaRect() const override;
  void SetTraceWindowAllowed(bool AValue) override;
  int OpenPageFrameProtectionForm(TSPageFrame& APageFrame) override;
};

// Installs what the designer gives the layers below it (the pages' host, the windows of
// query and package documents); UninstallDesigner takes it back.
void InstallDesigner();
void UninstallDesigner();
