// The bases of the chart dialogs: TfrmChartForm shows every Apply on the sheet frame's chart
// control at once (live preview) and carries the favourite protocol ("Preferenze...": the
// edited settings saved as, or restored from, the user's defaults for new charts); its
// descendants open on one part of the chart: an axis, a title, a legend or a series.
#pragma once

#include "designer/chartpartforms.h"
#include "designer/responsesheetforms.h"
#include "formats/formattypes.h"

class QPushButton;
class TSAxis;
class TSChart;
class TSChartFormat;
class TSChartStyle;
class TSLegend;
class TSPrefsFrame;
class TSSeries;
class TSTeeChart;
enum class TSChartUpdateAction : int;

// What follows saving to or restoring from the preferences.
TS_ENUM(TSFavoriteFollowUp, ffuNothing, ffuApply, ffuInternalApply)

class TfrmChartForm : public TfrmResponseSheetFrameForm {
  Q_OBJECT

 public:
  explicit TfrmChartForm(QWidget* AParent = nullptr);

  QPushButton* pbAsFavorite = nullptr;

  bool UsesWaitCursor() const override { return true; }
  // Runs UpdateChart inside the control's update bracket, lays the control out as the
  // update actions ask, and refreshes the sheet frame's view.
  void UpdateApplication() override;
  // Asks whether to save to or restore from the preferences and does it.
  void pbAsFavoriteClick();

  TSChart* Chart() const;
  TSTeeChart* TeeChart() const;

 protected:
  // Shows the edited object on the control; adds the update actions it needs.
  virtual void UpdateChart(TSTeeChart& ATeeChart) { Q_UNUSED(ATeeChart); }
  // The favourite protocol: the frame applied into the preference copy, or linked to it.
  virtual void SaveFavorite() {}
  virtual void RestoreFavorite() {}
  TSFavoriteFollowUp FAfterSave = TSFavoriteFollowUp::ffuNothing;
  TSFavoriteFollowUp FAfterRestore = TSFavoriteFollowUp::ffuApply;

  // Every change in the frame runs Apply, so the chart follows the controls.
  void LinkLivePreview(TSPrefsFrame* AFrame);
  // The sheet look again on the control: styles take effect through the normal look path.
  void ReapplySheetLook();
  static void AddUpdateActions(TSTeeChart& ATeeChart, std::initializer_list<TSChartUpdateAction> AActions);
  // The preference copies (user preferences' chart defaults); nullptr without preferences.
  static TSChartFormat* PreferredChartFormat();
  static TSChartStyle* PreferredChartStyle();

 private:
  void RunFollowUp(TSFavoriteFollowUp AFollowUp);
};

class TfrmAxisForm : public TfrmChartForm, public TSChartPartForm<TSAxis*> {
  Q_OBJECT

 public:
  explicit TfrmAxisForm(QWidget* AParent = nullptr);
  int Open(TSResponseSheetFrame* AResponseSheetFrame, TSAxis* AAxis) override;
  TSAxis* Axis() const { return FAxis; }

 protected:
  TSAxis* FAxis = nullptr;
};

class TfrmChartTitleForm : public TfrmChartForm, public TSChartPartForm<TSChartTitleKind> {
  Q_OBJECT

 public:
  using TfrmChartForm::TfrmChartForm;
  int Open(TSResponseSheetFrame* AResponseSheetFrame, TSChartTitleKind AChartTitleKind) override;

 protected:
  TSChartTitleKind FChartTitleKind = TSChartTitleKind::ctkTitle;
};

class TfrmLegendForm : public TfrmChartForm, public TSChartPartForm<TSLegend*> {
  Q_OBJECT

 public:
  using TfrmChartForm::TfrmChartForm;
  int Open(TSResponseSheetFrame* AResponseSheetFrame, TSLegend* ALegend) override;

 protected:
  TSLegend* FLegend = nullptr;
};

class TfrmSeriesForm : public TfrmChartForm, public TSChartPartForm<TSSeries*> {
  Q_OBJECT

 public:
  using TfrmChartForm::TfrmChartForm;
  int Open(TSResponseSheetFrame* AResponseSheetFrame, TSSeries* ASeries) override;

 protected:
  TSSeries* FSeries = nullptr;
};
