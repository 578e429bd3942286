// The launchers of the response-sheet frame's settings dialogs: each makes its dialog from
// the table of dialog makers, opens it on the frame and the object, marks the document
// changed on OK and frees the dialog. A dialog that is not registered changes nothing and
// answers Cancel.
#include "designer/chartpartforms.h"
#include "designer/customvalueform.h"
#include "designer/responsesheetforms.h"
#include "designer/responsesheetframe.h"
#include "formats/formattypes.h"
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

// Runs a dialog that works on the frame as a whole. The dialog stays owned by the local form for
// the length of the call, so nothing may keep a pointer to it afterwards. FrameChanged runs only
// for mrOk, and any other answer is passed back with the frame unmarked.
int TSResponseSheetFrame::OpenFrameForm(const QString& AClassName) {
  const TSWaitScope wait(true);
  auto form = CreateResponseSheetDialogAs<TfrmResponseSheetFrameForm>(AClassName);
  if (!form) return TSModalResult::mrCancel;
  const int result = form->Open(this);
  if (result == TSModalResult::mrOk) FrameChanged();
  return result;
}

// Follows the same course as OpenFrameForm, but the dialog also receives the sheet object it
// edits. ASheetObject is handed on as it comes, with no null test here.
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

// The dialog edits the column's alarm option with the style of one pivot position at hand.
// Whatever it answers, an option left without an active threshold is detached afterwards, and the
// returned result stays the dialog's own.
int TSResponseSheetFrame::OpenAlarmOptionForm(TSQuantityColumn* AQuantityColumn, int APivotIndex) {
  TSResponseSheet* sheet = ResponseSheet();
  if (!sheet || !AQuantityColumn) return TSModalResult::mrCancel;
  const TSWaitScope wait(true);
  TSSheetStyle* style = nullptr;
  // The provider must be moved to the band and pivot before it is asked for the style. A column
  // without a band is looked up as bkData, and without a provider the dialog gets a null style.
  if (TSSheetStyleProvider* provider = sheet->SheetStyleProvider.get()) {
    const TSBand* band = AQuantityColumn->GetBand();
    provider->GotoPivot(band ? band->Kind : TSBandKind::bkData, APivotIndex);
    style = provider->GetSheetStyle(AQuantityColumn);
  }
  // Taken before the dialog is made, so the clean-up below also covers the case where no dialog is
  // registered.
  TSAlarmOption* option = AQuantityColumn->AcquireAlarmOption();
  int result = TSModalResult::mrCancel;
  if (auto form = CreateResponseSheetDialogAs<TfrmAlarmOptionForm>(QStringLiteral("TfrmAlarmOption"))) {
    result = form->Open(this, AQuantityColumn, style);
    if (result == TSModalResult::mrOk) FrameChanged();
  }
  // An alarm without an active threshold is never kept, whatever the dialog answered.
  bool active = false;
  // Null entries count as inactive. With entries null, inactive and active the flag ends true and
  // the option stays; an empty list leaves it false and the option goes.
  if (option)
    for (const auto& threshold : option->AlarmThresholds) active = active || (threshold && threshold->Active);
  if (option && !active) {
    // The column lets go of the option before it leaves its owner's list. The comparison keeps a
    // different option that the column may hold by now.
    if (AQuantityColumn->AlarmOption == option) AQuantityColumn->AlarmOption = nullptr;
    option->Close();
    if (TSLevelOption* owner = option->LevelOption()) {
      const int index = owner->AlarmOptions.IndexOf(option);
      if (index >= 0) owner->AlarmOptions.Delete(index);
    }
  }
  return result;
}

// A null ACustomValue asks for a new value; ASeasonId and ASectionKind are used only then. The
// result is the edited or created value on OK, otherwise null, so null does not mean that an
// existing value is gone.
TSCustomValue* TSResponseSheetFrame::OpenCustomValueForm(TSCustomValue* ACustomValue, int ASeasonId,
                                                         TSSectionKind ASectionKind) {
  TSResponseSheet* sheet = ResponseSheet();
  TSSheetCustomization* customization = sheet ? sheet->SheetCustomization.get() : nullptr;
  if (!customization) return nullptr;
  // The dialog is made before any new value, so an unregistered dialog leaves no half-made value
  // in the customization.
  auto form = CreateResponseSheetDialogAs<TfrmCustomValue>(QStringLiteral("TfrmCustomValue"));
  if (!form) return nullptr;
  const TSWaitScope wait(true);
  TSCustomValue* field = ACustomValue;
  if (!field) {
    using O = TSCustomValueOption;
    field = new TSCustomValue(customization);
    field->SetCode(customization->AcquireCustomValueCode());
    field->Options = {O::cvoCompareAbs, O::cvoCompareDelta, O::cvoComparePerc, O::cvoMultiSection};
    // The season id is narrowed to eight signed bits, so callers must keep it within -128 to 127.
    field->SeasonId = qint8(ASeasonId);
    field->SectionKind = ASectionKind;
    field->AcquireUnitOfMeasurement(nullptr);
  }
  if (form->Open(this, field) == TSModalResult::mrOk) {
    FrameChanged();
    return field;
  }
  // Only a value created in this call is taken back, through the customization it was made for. A
  // value passed in by the caller stays where it was.
  if (!ACustomValue) {
    TSList created(false);
    created.Add(field);
    customization->DeleteCustomValues(created);
  }
  return nullptr;
}

namespace {

// A chart part dialog of the class, opened on APart; a class that edits another kind of
// part, or none registered, answers Cancel.
template <class TPart>
int OpenChartPartForm(TSResponseSheetFrame& AFrame, const QString& AClassName, TPart APart) {
  const TSWaitScope wait(true);
  std::unique_ptr<TfrmResponseSheetFrameForm> form = CreateResponseSheetDialog(AClassName);
  // The cast matches the exact part type, so a dialog for TSAxis* is refused when a TSLegend* is
  // passed. It also yields null for a null form, so one test covers both cases. The pointer is
  // only borrowed, as form keeps ownership.
  auto* partForm = dynamic_cast<TSChartPartForm<TPart>*>(form.get());
  if (!partForm) return TSModalResult::mrCancel;
  const int result = partForm->Open(&AFrame, APart);
  if (result == TSModalResult::mrOk) AFrame.FrameChanged();
  return result;
}

}  // namespace

int TSResponseSheetFrame::OpenAxisForm(TSAxis* AAxis, const QString& AClassName) {
  return AAxis ? OpenChartPartForm(*this, AClassName, AAxis) : int(TSModalResult::mrCancel);
}

int TSResponseSheetFrame::OpenChartTitleForm(TSChartTitleKind AChartTitleKind, const QString& AClassName) {
  // The part is a plain kind, not a pointer, so there is no null case to turn away first.
  return OpenChartPartForm(*this, AClassName, AChartTitleKind);
}

int TSResponseSheetFrame::OpenLegendForm(TSLegend* ALegend, const QString& AClassName) {
  return ALegend ? OpenChartPartForm(*this, AClassName, ALegend) : int(TSModalResult::mrCancel);
}

int TSResponseSheetFrame::OpenLegendItemStyleForm(const TSLegendItem& ALegendItem) {
  // The template argument is spelled out because deduction would give plain TSLegendItem. The cast
  // would then look for a different dialog type and answer Cancel.
  return OpenChartPartForm<const TSLegendItem&>(*this, QStringLiteral("TfrmLegendItemStyle"), ALegendItem);
}

int TSResponseSheetFrame::OpenSeriesForm(TSSeries* ASeries, const QString& AClassName) {
  return ASeries ? OpenChartPartForm(*this, AClassName, ASeries) : int(TSModalResult::mrCancel);
}

// The series option decides the dialog: csfPie opens TfrmPieSeriesFormat and any other family
// opens TfrmAxisSeriesFormat. A null series or one without an option answers Cancel.
int TSResponseSheetFrame::OpenSeriesFormatForm(TSSeries* ASeries) {
  const TSSeriesOption* option = ASeries ? ASeries->SeriesOption : nullptr;
  if (!option) return TSModalResult::mrCancel;
  return OpenSeriesForm(ASeries, option->ChartSeriesFamily() == TSChartSeriesFamily::csfPie
                                     ? QStringLiteral("TfrmPieSeriesFormat")
                                     : QStringLiteral("TfrmAxisSeriesFormat"));
}

int TSResponseSheetFrame::OpenSeriesStyleForm(TSSeries* ASeries) {
  const TSSeriesOption* option = ASeries ? ASeries->SeriesOption : nullptr;
  if (!option) return TSModalResult::mrCancel;
  // By TSChartSeriesKind: area, bar, line, pie, point.
  static const QString classes[] = {QStringLiteral("TfrmAreaSeriesStyle"), QStringLiteral("TfrmBarSeriesStyle"),
                                    QStringLiteral("TfrmLineSeriesStyle"), QStringLiteral("TfrmPieSeriesStyle"),
                                    QStringLiteral("TfrmPointSeriesStyle")};
  // The kind's ordinal is the index, so ordinal 2 picks TfrmLineSeriesStyle. The table must keep
  // the enum's order, and a new kind needs its entry at the matching place.
  return OpenSeriesForm(ASeries, classes[Ord(option->ChartSeriesKind())]);
}

int TSResponseSheetFrame::OpenWallStyleForm(TSDrawWall* AChartWall) {
  return AChartWall ? OpenChartPartForm(*this, QStringLiteral("TfrmWallStyle"), AChartWall)
                    : int(TSModalResult::mrCancel);
}

// These launchers need no object beyond the frame, so they differ only in the class name they give
// to OpenFrameForm.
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
  // The dialog edits the section's option, not the section itself, so a section without one is
  // turned away before a dialog is made.
  if (!ASection || !ASection->SectionOption) return TSModalResult::mrCancel;
  const TSWaitScope wait(true);
  auto form = CreateResponseSheetDialogAs<TfrmSectionGridBandKindForm>(QStringLiteral("TfrmSectionGridBandKind"));
  if (!form) return TSModalResult::mrCancel;
  const int result = form->Open(this, ASection->SectionOption);
  if (result == TSModalResult::mrOk) FrameChanged();
  return result;
}
