// The launchers of the response-sheet frame's settings dialogs: each makes its dialog from
// the table of dialog makers, opens it on the frame and the object, marks the document
// changed on OK and frees the dialog. A dialog that is not registered changes nothing and
// answers Cancel.
#include "charts/chart.h"
#include "charts/charttools.h"
#include "designer/customvalueform.h"
#include "designer/responsesheetforms.h"
#include "designer/responsesheetframe.h"
#include "formats/seriesoption.h"
#include "formats/sheetcustomization.h"
#include "formats/leveloption.h"
#include "foundation/messages.h"
#include "query/band.h"
#include "query/column.h"
#include "query/responsesheet.h"
#include "query/section.h"
#include "query/series.h"
#include "query/sheetstyleprovider.h"
#include "repository/customvalue.h"

int TSResponseSheetFrame::OpenFrameForm(const QString& AClassName) {
  const TSWaitScope wait(true);
  auto form = CreateResponseSheetDialogAs<TfrmResponseSheetFrameForm>(AClassName);
  if (!form) return TSModalResult::mrCancel;
  auto* chartForm = dynamic_cast<TfrmChartPartForm*>(form.get());
  const int result = chartForm ? chartForm->OpenOnPart(this, PickedChartPart()) : form->Open(this);
  if (result == TSModalResult::mrOk) FrameChanged();
  return result;
}

int TSResponseSheetFrame::OpenChartPartForm(const QString& AClassName, const TSChartDialogPart& APart) {
  const TSWaitScope wait(true);
  auto form = CreateResponseSheetDialogAs<TfrmChartPartForm>(AClassName);
  if (!form) return TSModalResult::mrCancel;
  const int result = form->OpenOnPart(this, APart);
  if (result == TSModalResult::mrOk) FrameChanged();
  return result;
}

TSChartDialogPart TSResponseSheetFrame::PickedChartPart() const {
  TSChartDialogPart part;
  TSChart* chart = SheetChart();
  const TSSelectorTool* tool = FSelectorTool;
  if (!chart || !tool) return part;
  part.Axis = SelectedAxis();
  part.Series = SelectedSeries();
  part.Wall = tool->Wall;
  using P = TSChartClickedPartStyle;
  switch (tool->Part.Part) {
    case P::cpLegend: part.Legend = &chart->Legends[Ord(TSLegendKind::lkChart)]; break;
    case P::cpTitle: part.ChartTitleKind = TSChartTitleKind::ctkTitle; break;
    case P::cpSubTitle: part.ChartTitleKind = TSChartTitleKind::ctkSubTitle; break;
    case P::cpFoot: part.ChartTitleKind = TSChartTitleKind::ctkFooter; break;
    case P::cpSubFoot: part.ChartTitleKind = TSChartTitleKind::ctkSubFooter; break;
    default: break;
  }
  if (tool->ChartPartKind == TSChartPartKind::cpkSeriesesLegend)
    part.Legend = &chart->Legends[Ord(TSLegendKind::lkSerieses)];
  if (tool->ChartPartKind == TSChartPartKind::cpkLegendItem && tool->LegendItem) {
    part.LegendItem = tool->LegendItem;
    part.Legend = &chart->Legends[Ord(tool->LegendItem->LegendKind)];
  }
  return part;
}

int TSResponseSheetFrame::OpenSeriesStyleForm(TSSeries* ASeries) {
  if (!ASeries || !ASeries->SeriesOption) return TSModalResult::mrCancel;
  static const QString names[] = {QStringLiteral("TfrmAreaSeriesStyle"), QStringLiteral("TfrmBarSeriesStyle"),
                                  QStringLiteral("TfrmLineSeriesStyle"), QStringLiteral("TfrmPieSeriesStyle"),
                                  QStringLiteral("TfrmPointSeriesStyle")};
  TSChartDialogPart part;
  part.Series = ASeries;
  return OpenChartPartForm(names[Ord(ASeries->SeriesOption->ChartSeriesKind())], part);
}

int TSResponseSheetFrame::OpenSeriesFormatForm(TSSeries* ASeries) {
  if (!ASeries || !ASeries->SeriesOption) return TSModalResult::mrCancel;
  TSChartDialogPart part;
  part.Series = ASeries;
  const bool pie = ASeries->SeriesOption->ChartSeriesFamily() == TSChartSeriesFamily::csfPie;
  return OpenChartPartForm(pie ? QStringLiteral("TfrmPieSeriesFormat") : QStringLiteral("TfrmAxisSeriesFormat"), part);
}

int TSResponseSheetFrame::OpenSheetObjectForm(TSSheetObject* ASheetObject, const QString& AClassName) {
  const TSWaitScope wait(true);
  auto form = CreateResponseSheetDialogAs<TfrmSheetObjectForm>(AClassName);
  if (!form) return TSModalResult::mrCancel;
  const int result = form->Open(this, ASheetObject);
  if (result == TSModalResult::mrOk) FrameChanged();
  return result;
}

int TSResponseSheetFrame::OpenTopModeForm(TSLevel* ALevel) {
  const TSWaitScope wait(true);
  auto form = CreateResponseSheetDialogAs<TfrmLevelForm>(QStringLiteral("TfrmTopMode"));
  // The caller decides what a change means: no FrameChanged here.
  return form ? form->Open(this, ALevel) : int(TSModalResult::mrCancel);
}

int TSResponseSheetFrame::OpenAlarmOptionForm(TSQuantityColumn* AQuantityColumn, int APivotIndex) {
  TSResponseSheet* sheet = ResponseSheet();
  if (!sheet || !AQuantityColumn) return TSModalResult::mrCancel;
  const TSWaitScope wait(true);
  TSSheetStyle* style = nullptr;
  if (TSSheetStyleProvider* provider = sheet->SheetStyleProvider.get()) {
    const TSBand* band = AQuantityColumn->GetBand();
    provider->GotoPivot(band ? band->Kind : TSBandKind::bkData, APivotIndex);
    style = provider->GetSheetStyle(AQuantityColumn);
  }
  TSAlarmOption* option = AQuantityColumn->AcquireAlarmOption();
  int result = TSModalResult::mrCancel;
  if (auto form = CreateResponseSheetDialogAs<TfrmAlarmOptionForm>(QStringLiteral("TfrmAlarmOption"))) {
    result = form->Open(this, AQuantityColumn, style);
    if (result == TSModalResult::mrOk) FrameChanged();
  }
  // An alarm without an active threshold is never kept, whatever the dialog answered.
  bool active = false;
  if (option)
    for (const auto& threshold : option->AlarmThresholds) active = active || (threshold && threshold->Active);
  if (option && !active) {
    if (AQuantityColumn->AlarmOption == option) AQuantityColumn->AlarmOption = nullptr;
    option->Close();
    if (TSLevelOption* owner = option->LevelOption()) {
      const int index = owner->AlarmOptions.IndexOf(option);
      if (index >= 0) owner->AlarmOptions.Delete(index);
    }
  }
  return result;
}

TSCustomValue* TSResponseSheetFrame::OpenCustomValueForm(TSCustomValue* ACustomValue, int ASeasonId,
                                                         TSSectionKind ASectionKind) {
  TSResponseSheet* sheet = ResponseSheet();
  TSSheetCustomization* customization = sheet ? sheet->SheetCustomization.get() : nullptr;
  if (!customization) return nullptr;
  auto form = CreateResponseSheetDialogAs<TfrmCustomValue>(QStringLiteral("TfrmCustomValue"));
  if (!form) return nullptr;
  const TSWaitScope wait(true);
  TSCustomValue* field = ACustomValue;
  if (!field) {
    using O = TSCustomValueOption;
    field = new TSCustomValue(customization);
    field->SetCode(customization->AcquireCustomValueCode());
    field->Options = {O::cvoCompareAbs, O::cvoCompareDelta, O::cvoComparePerc, O::cvoMultiSection};
    field->SeasonId = qint8(ASeasonId);
    field->SectionKind = ASectionKind;
    field->AcquireUnitOfMeasurement(nullptr);
  }
  if (form->Open(this, field) == TSModalResult::mrOk) {
    FrameChanged();
    return field;
  }
  if (!ACustomValue) {
    TSList created(false);
    created.Add(field);
    customization->DeleteCustomValues(created);
  }
  return nullptr;
}

int TSResponseSheetFrame::OpenChartFormatForm() { return OpenFrameForm(QStringLiteral("TfrmChartFormat")); }
int TSResponseSheetFrame::OpenChartKindForm() { return OpenFrameForm(QStringLiteral("TfrmChartKind")); }
int TSResponseSheetFrame::OpenChartLookForm() { return OpenFrameForm(QStringLiteral("TfrmChartLook")); }
int TSResponseSheetFrame::OpenChartPagingForm() { return OpenFrameForm(QStringLiteral("TfrmChartPaging")); }
int TSResponseSheetFrame::OpenChartPanelStyleForm() { return OpenFrameForm(QStringLiteral("TfrmChartPanelStyle")); }
int TSResponseSheetFrame::OpenCustomValuesForm() { return OpenFrameForm(QStringLiteral("TfrmCustomValues")); }
int TSResponseSheetFrame::OpenIntervalKindsForm() { return OpenFrameForm(QStringLiteral("TfrmIntervalKinds")); }
int TSResponseSheetFrame::OpenSheetFormatForm() { return OpenFrameForm(QStringLiteral("TfrmSheetFormat")); }
int TSResponseSheetFrame::OpenSheetLookForm() { return OpenFrameForm(QStringLiteral("TfrmSheetLook")); }

int TSResponseSheetFrame::OpenOptionDisplayKindsForm(TSSector* ASector, TSValue* AValue) {
  if (!ASector || !AValue) return TSModalResult::mrCancel;
  const TSWaitScope wait(true);
  auto form = CreateResponseSheetDialogAs<TfrmOptionDisplayKindsForm>(QStringLiteral("TfrmOptionDisplayKinds"));
  if (!form) return TSModalResult::mrCancel;
  const int result = form->Open(this, ASector, AValue);
  if (result == TSModalResult::mrOk) FrameChanged();
  return result;
}

int TSResponseSheetFrame::OpenSectionGridBandKindForm(TSSection* ASection) {
  if (!ASection || !ASection->SectionOption) return TSModalResult::mrCancel;
  const TSWaitScope wait(true);
  auto form = CreateResponseSheetDialogAs<TfrmSectionGridBandKindForm>(QStringLiteral("TfrmSectionGridBandKind"));
  if (!form) return TSModalResult::mrCancel;
  const int result = form->Open(this, ASection->SectionOption);
  if (result == TSModalResult::mrOk) FrameChanged();
  return result;
}
