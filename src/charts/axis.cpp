// The axes of a chart: their stored parts, captions, label formats and what they apply to
// the control's axes.
#include "charts/axis.h"

#include "charts/chart.h"
#include "charts/chartapply.h"
#include "charts/teechart.h"
#include "foundation/dataformatter.h"
#include "foundation/tagfile.h"
#include "formats/formats.h"
#include "formats/look.h"
#include "query/level.h"
#include "query/responsesheet.h"
#include "repository/datamart.h"
#include "repository/measure.h"
#include "repository/script.h"
#include "repository/tagfilerecords.h"

// Stores the parts of a chart axis as tagged records, derives its caption, header and label
// format, and carries format and style over to the drawing control. The item axis and the value
// axes share one class: a unit of measurement or NoUnit makes a value axis, and the text methods
// branch on that. FKind is the index into the chart's formats and styles and into the control's
// axes and band tools, so the series build has to set it before the apply methods run. Scripts
// reach the axis through the script stack of the chart's sheet.
TS_REGISTER_TAGFILE_CLASS(TSAxisGroup);
TS_REGISTER_TAGFILE_CLASS(TSAxisScale);
TS_REGISTER_TAGFILE_CLASS(TSAxis);

// Option sets are written also when empty, as a record of their tag alone that opens nothing.
[[maybe_unused]] static const bool AxisOptionTagsRegistered =
    RegisterNestingFileTag(AxisGroupOptionsFileTag, false) && RegisterNestingFileTag(AxisScaleOptionsFileTag, false);

// ---- TSAxisGroup ----------------------------------------------------------------------

void TSAxisGroup::Clear() {
  inherited::Clear();
  // The same values as the member initialisers, so a cleared group equals a new one.
  Kind = TSAxisGroupKind::agkNone;
  Options = {TSAxisGroupOption::agoSide};
}

bool TSAxisGroup::ReadTag(TSTagFile& ATagFile, int AFileTag) {
  switch (AFileTag) {
    case AxisGroupKindFileTag: NextEnumInto(ATagFile, Kind); return true;
    case AxisGroupOptionsFileTag: Options = ATagFile.NextSet<TSAxisGroupOption>(); return true;
    default: return inherited::ReadTag(ATagFile, AFileTag);
  }
}

void TSAxisGroup::WriteTags(TSTagFile& ATagFile) const {
  inherited::WriteTags(ATagFile);
  ATagFile.AppendEnum(AxisGroupKindFileTag, Kind);
  ATagFile.AppendSet(AxisGroupOptionsFileTag, Options);  // also when empty: a reader clears its own
}

// ---- TSAxisScale ----------------------------------------------------------------------

TSAxisScale::~TSAxisScale() { ReleasePlayGroundString(LabelsDisplayFormatPlayGroundString, false); }

void TSAxisScale::Clear() {
  inherited::Clear();
  ReleasePlayGroundString(LabelsDisplayFormatPlayGroundString, false);
  LabelsIncrement = Maximum = Minimum = 0;
  Options = {};
}

bool TSAxisScale::ReadTag(TSTagFile& ATagFile, int AFileTag) {
  switch (AFileTag) {
    case AxisScaleLabelsDisplayFormatFileTag:
      AcquirePlayGroundString(LabelsDisplayFormatPlayGroundString)->ReadFromTagFile(ATagFile);
      return true;
    case AxisScaleLabelsIncrementFileTag: LabelsIncrement = ATagFile.NextDouble(); return true;
    case AxisScaleMaximumFileTag: Maximum = ATagFile.NextDouble(); return true;
    case AxisScaleMinimumFileTag: Minimum = ATagFile.NextDouble(); return true;
    case AxisScaleOptionsFileTag:
      Options = ATagFile.NextSet<TSAxisScaleOption>();
      // Older files had one option for both limits.
      if (ATagFile.FileFormatVersion() < 7000000 && Options.Contains(TSAxisScaleOption::asoCustomLimits)) {
        // A file of version 6999999 with {asoCustomLimits, asoInverted} ends up with {asoInverted,
        // asoCustomMaximum, asoCustomMinimum}; from 7000000 on the set stays as it was read.
        Options.Exclude(TSAxisScaleOption::asoCustomLimits);
        Options.Include(TSAxisScaleOption::asoCustomMaximum);
        Options.Include(TSAxisScaleOption::asoCustomMinimum);
      }
      return true;
    default: return inherited::ReadTag(ATagFile, AFileTag);
  }
}

void TSAxisScale::WriteTags(TSTagFile& ATagFile) const {
  inherited::WriteTags(ATagFile);
  if (LabelsDisplayFormatPlayGroundString && !LabelsDisplayFormatPlayGroundString->IsEmpty())
    ATagFile.AppendLocaleString(AxisScaleLabelsDisplayFormatFileTag, LabelsDisplayFormatPlayGroundString.get());
  // The numbers are stored whether or not their options are set, so a limit or step that is
  // switched off keeps its value through a save.
  ATagFile.AppendDouble(AxisScaleLabelsIncrementFileTag, LabelsIncrement);
  ATagFile.AppendDouble(AxisScaleMaximumFileTag, Maximum);
  ATagFile.AppendDouble(AxisScaleMinimumFileTag, Minimum);
  ATagFile.AppendSet(AxisScaleOptionsFileTag, Options);
}

// ---- TSAxis -----------------------------------------------------------------------------

TSAxis::TSAxis(TSChart* AChart) : TSPlayGroundObject(AChart) {
  // The list owns the axis from here on, so an axis with a chart must be created with new and not
  // be deleted by its creator.
  if (AChart) AChart->Axes.Add(this);
}

TSAxis::~TSAxis() { ReleaseScript(HeaderScript, false); }

// The cast is unchecked and gives nullptr for an axis without owner; GetCaption and Header test
// for that, the other methods need a chart.
TSChart* TSAxis::Chart() const { return static_cast<TSChart*>(Owner); }

// Creates nothing: the chart must already have its ChartFormat.
const TSAxisFormat& TSAxis::AxisFormat() const { return Chart()->ChartFormat->AxisFormats[Ord(FKind)]; }

// Needs the chart's own look, which may be absent; ApplyAxisStyle tests for it before it calls
// this.
TSAxisStyle& TSAxis::AxisStyle() const { return Chart()->ChartLook->ChartStyle.AxisStyles[Ord(FKind)]; }

TSAxisHeaderStyle& TSAxis::AxisHeaderStyle() const {
  return Chart()->ChartLook->ChartStyle.AxisHeaderStyles[Ord(FKind)];
}

// Groups other than agkStack100 get the text back unchanged. With a percentage symbol of "%",
// "EUR" becomes "% (EUR)" and an empty text becomes "%" alone.
QString TSAxis::WrapStack100(const QString& AText) const {
  if (AxisGroup.Kind != TSAxisGroupKind::agkStack100) return AText;
  QString symbol;
  if (const TSDatamart* datamart = GetDatamart())
    if (const auto* perc = dynamic_cast<const TSUnitOfMeasurement*>(
            datamart->SystemObjects[Ord(TSSystemObjectKind::sokPercUnitOfMeasurement)]))
      symbol = perc->GetSymbol();
  if (AText.isEmpty()) return symbol;
  return symbol + QStringLiteral(" (") + AText + u')';
}

QString TSAxis::GetCaption() const {
  if (UnitOfMeasurement) return WrapStack100(UnitOfMeasurement->GetDescription());
  if (NoUnit) return WrapStack100({});  // values without unit have no unit to name
  const TSChart* chart = Chart();
  // Only the item axis gets here. It is named after the layer of the chart's current level, so
  // once the chart is closed and that level is gone the caption is empty.
  if (chart && chart->CurrentLevel && chart->CurrentLevel->Layer) return chart->CurrentLevel->Layer->Description();
  return {};
}

QString TSAxis::GetDescription() const {
  if (!UnitOfMeasurement) return GetCaption();
  const TSMeasurement* measurement = UnitOfMeasurement->GetMeasurement();
  // A measurement "Currency" with the unit "EUR" gives "Currency (EUR)", and in a group stacked to
  // 100 % "% (Currency (EUR))".
  const QString text = (measurement ? measurement->GetDescription() : QString()) + QStringLiteral(" (") +
                       UnitOfMeasurement->GetDescription() + u')';
  return WrapStack100(text);
}

void TSAxis::EmptyScriptStack() {
  // Undoes FillScriptStack in reverse order: the axis leaves the stack first, then the chart takes
  // its own entry away.
  if (TSResponseSheet* sheet = Chart()->ResponseSheet()) sheet->ScriptStack.Axis = nullptr;
  Chart()->EmptyScriptStack();
}

void TSAxis::FillScriptStack() {
  Chart()->FillScriptStack();
  if (TSResponseSheet* sheet = Chart()->ResponseSheet()) sheet->ScriptStack.Axis = this;
}

void TSAxis::Clear() {
  inherited::Clear();
  ReleaseScript(HeaderScript, false);
}

QString TSAxis::Header() {
  QString result = GetCaption();
  TSResponseSheet* sheet = Chart() ? Chart()->ResponseSheet() : nullptr;
  // The script gets the caption in result and may replace it there. It runs only with a sheet,
  // because the script stack belongs to the sheet.
  if (HeaderScript && sheet) HeaderScript->Execute(&sheet->ScriptStack, this, result, true);
  return result;
}

QString CommonSeriesValueFormat(const std::vector<const TSDataFormatter*>& AFormatters,
                                const TSUnitOfMeasurement* AUnitOfMeasurement) {
  const QString unitFormat = AUnitOfMeasurement ? AUnitOfMeasurement->GetSeriesValueFormat() : QString();
  QString result;
  // A flag is needed because an empty format is a valid first value: "" followed by "0.00" counts
  // as two formats that differ and gives the unit's.
  bool first = true;
  for (const TSDataFormatter* formatter : AFormatters) {
    if (!formatter) {
      // No early return is needed: a later format either equals the unit's, which leaves result as
      // it is, or differs and returns the unit's.
      result = unitFormat;
      first = false;
      continue;
    }
    const QString format = formatter->GetSeriesValueFormat();
    if (first) {
      result = format;
      first = false;
    } else if (format != result) {
      return unitFormat;
    }
  }
  // "0.00" twice gives "0.00", while "0.00" and "0" have already left with the unit's format. An
  // empty list gives an empty text, not the unit's format.
  return result;
}

QString TSAxis::LabelsDisplayFormat(const std::vector<const TSDataFormatter*>& AMasterSeriesFormatters) const {
  if (!IsValueAxis()) return {};
  const QString custom = AxisScale.LabelsDisplayFormat();
  // The custom format comes before the percentage case, so it also holds for a group stacked to
  // 100 %. The option without a text falls through to the computed formats.
  if (AxisScale.Options.Contains(TSAxisScaleOption::asoCustomLabels) && !custom.isEmpty()) return custom;
  if (AxisGroup.Kind == TSAxisGroupKind::agkStack100) return QStringLiteral("0");
  return CommonSeriesValueFormat(AMasterSeriesFormatters, UnitOfMeasurement);
}

double TSAxis::LabelsIncrement() const {
  // A stored step of 25 counts only while asoCustomLabels is set; without the option, or on the
  // item axis, the result is 0.
  return IsValueAxis() && AxisScale.Options.Contains(TSAxisScaleOption::asoCustomLabels)
             ? AxisScale.LabelsIncrement
             : 0;
}

// The entry can be nullptr, which both apply methods test before they use it.
TSDrawAxis* TSAxis::GetChartAxis(const TSTeeChart& ATeeChart) const { return ATeeChart.ChartAxes[Ord(FKind)]; }

TSGridBandTool& TSAxis::GetGridBandTool(TSTeeChart& ATeeChart) const { return ATeeChart.GridBandTools[Ord(FKind)]; }

void TSAxis::ApplyAxisFormat(TSTeeChart& ATeeChart) const {
  TSDrawAxis* axis = GetChartAxis(ATeeChart);
  if (!ATeeChart.HasAxes() || !axis) return;
  const TSAxisFormat& format = AxisFormat();
  const auto has = [&](TSAxisFormatOption AOption) { return format.Options.Contains(AOption); };
  axis->LabelsOnAxis = !has(TSAxisFormatOption::afoHideLabelOnAxis);
  axis->AxisPen.Visible = has(TSAxisFormatOption::afoShowAxis);
  axis->LabelsVisible = has(TSAxisFormatOption::afoShowLabels);
  // The items of the item axis carry a visibility of their own, so it is set in both directions;
  // otherwise items hidden once would stay hidden when the labels come back.
  if (FKind == TSAxisKind::akItem)
    for (TSAxisItem& item : axis->Items) item.Visible = axis->LabelsVisible;
  axis->GridVisible = axis->TicksVisible = has(TSAxisFormatOption::afoShowGrid);
  axis->GridCentered = FKind == TSAxisKind::akItem;
  axis->MinorGridVisible = axis->MinorTicksVisible = has(TSAxisFormatOption::afoShowMinorGrid);
  // The interval counts the parts between two major ticks, and n parts need n - 1 ticks: 5 gives
  // 4.
  axis->MinorTickCount = format.MinorGridInterval - 1;
  axis->TitleVisible = has(TSAxisFormatOption::afoShowTitle);
  if (ATeeChart.ChartLayout) ATeeChart.ChartLayout->InitAxisLabels(FKind);
  GetGridBandTool(ATeeChart).Active = has(TSAxisFormatOption::afoShowGridBand);
}

void TSAxis::ApplyAxisStyle(TSTeeChart& ATeeChart) {
  TSDrawAxis* axis = GetChartAxis(ATeeChart);
  if (!axis) return;
  // The look set on the control goes before the chart's own; with neither there is nothing to
  // apply.
  TSChartLook* look = ATeeChart.ChartLook ? ATeeChart.ChartLook : Chart()->ChartLook.get();
  if (!look) return;
  // With ApplyChartPartStyles the entries come from the chart's own look, even when the control
  // has another one. The test for ChartLook guards AxisStyle and AxisHeaderStyle, which
  // dereference it. The font size adjustment comes from the chosen look in both cases.
  const bool own = look->ApplyChartPartStyles && Chart()->ChartLook;
  TSAxisStyle& style = own ? AxisStyle() : look->ChartStyle.AxisStyles[Ord(FKind)];
  const TSAxisHeaderStyle& headerStyle = own ? AxisHeaderStyle() : look->ChartStyle.AxisHeaderStyles[Ord(FKind)];
  Apply(style, *axis, &GetGridBandTool(ATeeChart), ATeeChart.Resolution(), look->FontSizeAdjustment);
  Apply(headerStyle, *axis, ATeeChart.Resolution(), look->FontSizeAdjustment);
}

bool TSAxis::ReadTag(TSTagFile& ATagFile, int AFileTag) {
  switch (AFileTag) {
    case AxisGroupFileTag: ATagFile.NextTagFileObject(AxisGroup); return true;
    case AxisScaleFileTag: ATagFile.NextTagFileObject(AxisScale); return true;
    case AxisHeaderScriptFileTag: AcquireScript(HeaderScript)->ReadFromTagFile(ATagFile); return true;
    case AxisUnitOfMeasurementFileTag:
      if (TSDatamart* datamart = GetDatamart()) UnitOfMeasurement = datamart->ReadUnitOfMeasurementFromFile(ATagFile);
      return true;
    default: return inherited::ReadTag(ATagFile, AFileTag);
  }
}

void TSAxis::WriteTags(TSTagFile& ATagFile) const {
  // Neither FKind nor NoUnit is written; the chart writes its axes in an order from which a reader
  // restores NoUnit.
  inherited::WriteTags(ATagFile);
  ATagFile.AppendTagFileObject(AxisGroupFileTag, &AxisGroup);
  ATagFile.AppendTagFileObject(AxisScaleFileTag, &AxisScale);
  if (HeaderScript && !HeaderScript->IsEmpty()) ATagFile.AppendLocaleString(AxisHeaderScriptFileTag, HeaderScript.get());
  if (UnitOfMeasurement)
    if (const TSDatamart* datamart = GetDatamart()) {
      // The tag is written only when there is a datamart, since the datamart writes the content
      // that has to follow it.
      ATagFile.AppendFileTag(AxisUnitOfMeasurementFileTag);
      datamart->WriteUnitOfMeasurementToFile(ATagFile, UnitOfMeasurement);
    }
}
