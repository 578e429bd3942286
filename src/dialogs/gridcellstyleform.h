// TfrmGridCellStyle, the "Aspetto cella" dialog: the cell style frame working alone over one
// cell style of a response sheet, every change shown on the sheet at once.
#pragma once

#include "designer/responsesheetforms.h"

class QWidget;
class TSGridCellStyle;
class TSGridCellStyleFrame;

class TfrmGridCellStyle : public TfrmGridCellStyleForm {
  Q_OBJECT

 public:
  explicit TfrmGridCellStyle(QWidget* AParent = nullptr);

  TSGridCellStyleFrame* frameGridCellStyle;

  void InternalApply() override;
  bool NeedsApplication() override;
  void PrepareApplication() override;

 protected:
  void InternalOpenGridCellStyle(QWidget* APaintBox, TSGridCellStyle* AGridCellStyle) override;
  void UpdateSheet() override;

 private:
  TSGridCellStyle* fGridCellStyle = nullptr;  // not owned
  QWidget* FPaintBox = nullptr;               // the caller's, repainted after each apply
};

void InstallGridCellStyleForm();
