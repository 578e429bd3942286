// The chart model: its settings, persistence, titles and the queries of its kind.
#include "charts/chart.h"

#include <algorithm>
#include <set>
#include <tuple>

#include "charts/axis.h"
#include "charts/series.h"
#include "foundation/perioddate.h"
#include "foundation/tagfile.h"
#include "formats/formats.h"
#include "formats/look.h"
#include "formats/seriesoption.h"
#include "formats/sheetcustomization.h"
#include "formats/userprefs.h"
#include "query/kernelroutines.h"
#include "query/level.h"
#include "query/query.h"
#include "query/response.h"
#include "query/responsesheet.h"
#include "query/sheetobject.h"
#include "query/shot.h"
#include "repository/datamart.h"
#include "repository/kernelobject.h"
#include "repository/script.h"
#include "repository/tagfilerecords.h"

// Keeps the state of one chart on a response sheet: its axes, the master series of the current
// build, the optional format, layout, look and report, and the title scripts. The settings are
// created on demand by the acquire methods, and the axes are found or created by unit of
// measurement. Clear and InternalClose both detach the series from the build before they empty the
// lists the series refer to. Reading and writing depend on each other through the order of the
// axes, which is all that tells the item axis from the value axis without unit.
TS_REGISTER_TAGFILE_CLASS(TSChart);

namespace {
// Files before this version stored title scripts as plain texts and named the two foot
// titles the other way round.
constexpr int ChartTitleScriptsFileFormatVersion = 7000000;

// A section is known by its kind, season and interval: the options of its slices carry them.
auto ChartSectionKeyOf(const TSSeriesOption& AOption) {
  // Tuples compare part by part, so the key can go into a set; options that agree in all four
  // parts belong to one section.
  return std::make_tuple(Ord(AOption.SectionKind), AOption.SeasonId, Ord(AOption.IntervalKind), AOption.IntervalId);
}
}  // namespace

// The cast is unchecked: whatever the sheet holds as its chart must be a TSChart. A sheet without
// chart gives nullptr.
TSChart* GetChart(const TSResponseSheet& AResponseSheet) { return static_cast<TSChart*>(AResponseSheet.Chart.get()); }

// Gives nullptr for a null series, for an object that is not a sheet object and for an option of
// another class, so callers need only one test.
TSSeriesOption* GetMasterSeriesOption(const TSObject* AMasterSeries) {
  const auto* series = dynamic_cast<const TSSheetObject*>(AMasterSeries);
  return series ? dynamic_cast<TSSeriesOption*>(series->GetSheetObjectOption()) : nullptr;
}

TSChart::TSChart(TSResponseSheet* AResponseSheet) : TSProtectedObject(AResponseSheet) {}

TSChart::~TSChart() {
  // Runs while the members and the owner are still there, because Clear asks the owner for the
  // sheet and detaches its series. It does not touch the report, which is why that is reset
  // separately.
  TSChart::Clear();
  ChartReport.reset();
  ChartReportRecords.reset();
}

TSChartKind TSChart::Kind() const {
  Q_ASSERT(ChartFormat);  // the callers acquire the format before they ask for the kind
  return ChartFormat->ChartKind;
}

// The result is nullptr when the owner is missing or is not a response sheet, and the callers test
// for it.
TSResponseSheet* TSChart::ResponseSheet() const { return dynamic_cast<TSResponseSheet*>(Owner); }

// Counts distinct section keys, not series: four series of which two share one key and two another
// give 2. A series without option adds nothing.
int TSChart::VisibleSectionCount() const {
  std::set<decltype(ChartSectionKeyOf(std::declval<TSSeriesOption&>()))> sections;
  for (const TSObject* series : MasterSerieses)
    if (const TSSeriesOption* option = GetMasterSeriesOption(series)) sections.insert(ChartSectionKeyOf(*option));
  return static_cast<int>(sections.size());
}

void TSChart::EmptyScriptStack() {
  if (TSResponseSheet* sheet = ResponseSheet()) sheet->ScriptStack.Layer = nullptr;
}

void TSChart::FillScriptStack() {
  TSResponseSheet* sheet = ResponseSheet();
  // Without a current level the entry stays as it was; it is not emptied here.
  if (!sheet || !CurrentLevel) return;
  // A layer scripts can read is a caption object; any other layer leaves the entry empty.
  sheet->ScriptStack.Layer = dynamic_cast<TSCaptionObject*>(static_cast<TSObject*>(CurrentLevel->Layer));
}

void TSChart::Clear() {
  inherited::Clear();
  PrimaryUnitOfMeasurement = nullptr;
  // The series stand on axes of the last build, which go now.
  if (const TSResponseSheet* sheet = ResponseSheet()) ForgetSeriesesOfBuild(*sheet);
  // Deletes the axes, so pointers got from the axis lookups are invalid afterwards.
  Axes.Clear();
  for (auto& script : TitleScripts) ReleaseScript(script, false);
  MasterSerieses.Clear();
  VisibleSeriesOptions.Clear();
}

void TSChart::InternalClose() {
  // The series' numbers of control series name series of this build, which goes now.
  if (const TSResponseSheet* sheet = ResponseSheet()) ForgetSeriesesOfBuild(*sheet);
  // Unlike Clear, this keeps the axes and title scripts: their stacking, scales and headers are
  // settings, and the next build finds the axes again by their unit.
  MasterSerieses.Clear();
  // The level is the sheet's, which closes with the chart.
  CurrentLevel = nullptr;
  inherited::InternalClose();
}

// ---- the owned settings --------------------------------------------------------------------

TSChartFormat* TSChart::AcquireChartFormat(bool ASetDefault) {
  // ASetDefault counts only for the call that creates the object; an existing format comes back as
  // it is, whatever the argument.
  if (ChartFormat) return ChartFormat.get();
  ChartFormat = std::make_unique<TSChartFormat>();
  if (ASetDefault) {
    if (const TSUserPrefs* prefs = UserPrefs()) ChartFormat->Assign(&prefs->ChartPrefs.ChartFormat);
    else ChartFormat->SetProgramDefaults();
  }
  return ChartFormat.get();
}

TSChartLayout* TSChart::AcquireChartLayout(bool ASetDefault) {
  if (ChartLayout) return ChartLayout.get();
  ChartLayout = std::make_unique<TSChartLayout>();
  if (ASetDefault) {
    // The program defaults come first so that a saved class default can replace them; the other
    // way round they would overwrite it.
    ChartLayout->SetProgramDefaults();
    ChartLayout->AssignDefault();  // the class default, when one was saved
  }
  return ChartLayout.get();
}

TSChartLook* TSChart::AcquireChartLook(bool ASetDefault) {
  if (ChartLook) return ChartLook.get();
  ChartLook = std::make_unique<TSChartLook>();
  if (ASetDefault) {
    // As with the format, the user's preferences are the default and the program's own values
    // stand in when there are none.
    if (const TSUserPrefs* prefs = UserPrefs()) ChartLook->Assign(&prefs->ChartPrefs.ChartLook);
    else ChartLook->SetProgramDefaults();
  }
  return ChartLook.get();
}

TSAxis* TSChart::Axis(int AIndex) const { return static_cast<TSAxis*>(Axes[AIndex]); }

TSAxis* TSChart::AxisByUnitOfMeasurement(const TSUnitOfMeasurement* AUnitOfMeasurement) const {
  for (TSObject* object : Axes) {
    auto* axis = static_cast<TSAxis*>(object);
    // Units are compared by pointer. With nullptr the item axis is meant, and the value axis
    // without unit has to be excluded because its unit is nullptr too.
    if (axis->UnitOfMeasurement == AUnitOfMeasurement && !axis->NoUnit) return axis;
  }
  return nullptr;
}

TSAxis* TSChart::ValueAxisByUnitOfMeasurement(const TSUnitOfMeasurement* AUnitOfMeasurement) const {
  // Differs from AxisByUnitOfMeasurement only for nullptr, which means the NoUnit axis here and
  // the item axis there.
  if (AUnitOfMeasurement) return AxisByUnitOfMeasurement(AUnitOfMeasurement);
  for (TSObject* object : Axes)
    if (auto* axis = static_cast<TSAxis*>(object); axis->NoUnit) return axis;
  return nullptr;
}

// The chart keeps ownership of the result. With nullptr this finds or creates the item axis;
// values without unit must go through AcquireValueAxis.
TSAxis* TSChart::AcquireAxis(TSUnitOfMeasurement* AUnitOfMeasurement) {
  if (TSAxis* axis = AxisByUnitOfMeasurement(AUnitOfMeasurement)) return axis;
  auto* axis = new TSAxis(this);  // joins Axes, which owns it
  axis->UnitOfMeasurement = AUnitOfMeasurement;
  return axis;
}

TSAxis* TSChart::AcquireValueAxis(TSUnitOfMeasurement* AUnitOfMeasurement) {
  if (AUnitOfMeasurement) return AcquireAxis(AUnitOfMeasurement);
  if (TSAxis* axis = ValueAxisByUnitOfMeasurement(nullptr)) return axis;
  auto* axis = new TSAxis(this);
  // Without this flag the new axis would count as a second item axis, and the next call would not
  // find it and add another.
  axis->NoUnit = true;
  return axis;
}

// Matches through the axes' FKind, so the answer is right only after a series build has set the
// kinds.
TSAxis* TSChart::AxisByChartAxis(const TSTeeChart& ATeeChart, const TSDrawAxis* AChartAxis) const {
  for (TSObject* object : Axes)
    if (auto* axis = static_cast<TSAxis*>(object); axis->GetChartAxis(ATeeChart) == AChartAxis) return axis;
  return nullptr;
}

// ---- queries -------------------------------------------------------------------------------

bool TSChart::HasAxes() const { return Kind() != TSChartKind::ckPies; }

bool TSChart::HasOneChartSeriesPerItem() const {
  const TSResponseSheet* sheet = ResponseSheet();
  return sheet && sheet->PivotMode;
}

bool TSChart::CanDrillDown() const {
  const TSResponseSheet* sheet = ResponseSheet();
  return sheet && sheet->BottomLevel && sheet->BottomLevel->LevelKind == TSLevelKind::lvMaster;
}

QString TSChart::GetBaseTitle(TSChartTitleKind AChartTitleKind) const {
  const TSResponseSheet* sheet = ResponseSheet();
  // Each link from the sheet to the response, query and shot may be missing. The two footers then
  // keep their fixed words with nothing after them, and the title and subtitle are empty.
  const TSResponse* response = sheet ? sheet->Response : nullptr;
  switch (AChartTitleKind) {
    case TSChartTitleKind::ctkFooter: {
      const TSQuery* query = response ? response->GetQuery() : nullptr;
      const TSKernelObject* kernelObject = query ? query->KernelObject : nullptr;
      return QStringLiteral("Data aggiornamento: ") +
             (kernelObject ? kernelObject->GetDataUpdateTimeFrame() : QString());
    }
    case TSChartTitleKind::ctkTitle: return sheet ? sheet->GetTitle() : QString();
    case TSChartTitleKind::ctkSubFooter: {
      const TSShot* shot = response ? response->GetShot() : nullptr;
      QString when;
      if (shot) {
        const TFormatSettings& settings = GetDatamartFormatSettings(this);
        when = FormatPeriodDate(GetLongDateTimeFormat(settings), shot->ExecutionDateTime, TSPeriodScale::psDay, 1, 1,
                                settings)
                   .toLower();
      }
      return QStringLiteral("Data esecuzione: ") + when;
    }
    case TSChartTitleKind::ctkSubTitle: return response ? response->GetTimeFrame({}, QStringLiteral(" / ")) : QString();
  }
  return {};
}

QString TSChart::GetTitle(TSChartTitleKind AChartTitleKind) {
  QString result = GetBaseTitle(AChartTitleKind);
  TSResponseSheet* sheet = ResponseSheet();
  // The base title goes into the script as result and comes back as the script leaves it; without
  // a sheet there is no script stack, and the base title stands.
  if (TSScript* script = TitleScripts[Ord(AChartTitleKind)].get(); script && sheet)
    script->Execute(&sheet->ScriptStack, this, result, true);
  return result;
}

void TSChart::UpdateVisibleSeriesOptionsOrder(const TSList& ASortedList) {
  // All positions are copied before the first one is changed, since both lists can hold the same
  // options. Positions 2, 5, 7 of A, B, C with the sorted list C, A, B give C 2, A 5 and B 7.
  // Positions of options outside the visible list are not used, so those options keep their
  // places.
  std::vector<qint32> positions;
  for (const TSObject* option : VisibleSeriesOptions)
    positions.push_back(static_cast<const TSSeriesOption*>(option)->Position);
  for (int i = 0; i < ASortedList.Count() && i < static_cast<int>(positions.size()); ++i)
    static_cast<TSSeriesOption*>(ASortedList[i])->Position = positions[std::size_t(i)];
}

// ---- persistence ---------------------------------------------------------------------------

void TSChart::ReadTitleScript(TSTagFile& ATagFile) {
  // The kind comes first in the record and the script's text after it, as WriteTags puts them.
  const auto kind = ATagFile.NextEnum<TSChartTitleKind>();
  if (!kind) return;  // a kind this build does not know
  if (ATagFile.FileFormatVersion() >= ChartTitleScriptsFileFormatVersion) {
    AcquireScript(TitleScripts[Ord(*kind)])->ReadFromTagFile(ATagFile);
    return;
  }
  TSChartTitleKind target = *kind;
  // The second test must be an else: as two separate tests, a footer turned into a subfooter would
  // be turned back at once. The other two kinds keep their place.
  if (target == TSChartTitleKind::ctkFooter) target = TSChartTitleKind::ctkSubFooter;
  else if (target == TSChartTitleKind::ctkSubFooter) target = TSChartTitleKind::ctkFooter;
  AcquireScript(TitleScripts[Ord(target)])->SetSourceCode(ATagFile.NextString(), TSLocaleString::LegacyLocaleId);
}

void TSChart::ReadLegacySheetRecord(TSTagFile& ATagFile, int ASheetFileTag) {
  // Any tag but the layout's is read as the report, so a caller may pass only the sheet's layout
  // and report tags.
  ReadTag(ATagFile, ASheetFileTag == ResponseSheetChartLayoutFileTag ? ChartLayoutFileTag : ChartReportFileTag);
}

bool TSChart::ReadTag(TSTagFile& ATagFile, int AFileTag) {
  // A part created for an older file is filled with the defaults before its record is read; for
  // later files it starts as constructed.
  const bool withDefaults = ATagFile.FileFormatVersion() < ChartDefaultsFileFormatVersion;
  switch (AFileTag) {
    case ChartAxisFileTag: {
      // The axis is in Axes before it is read, which is why the search below has to skip it.
      // Whether it has a unit is known only after reading: units none, EUR, none make an item
      // axis, a value axis for EUR and a NoUnit axis.
      auto* axis = new TSAxis(this);
      ATagFile.NextTagFileObject(*axis);
      // Of the axes without unit, the first is the item axis, a second the value axis of
      // values without unit.
      if (!axis->UnitOfMeasurement)
        for (TSObject* object : Axes)
          if (object != axis && !static_cast<TSAxis*>(object)->IsValueAxis()) axis->NoUnit = true;
      return true;
    }
    case ChartFormatFileTag: ATagFile.NextTagFileObject(*AcquireChartFormat(withDefaults)); return true;
    case ChartLayoutFileTag: ATagFile.NextTagFileObject(*AcquireChartLayout(withDefaults)); return true;
    case ChartLookFileTag: ATagFile.NextTagFileObject(*AcquireChartLook(withDefaults)); return true;
    case ChartReportFileTag: {
      // The printing library, when the program has it, reads the report; without it the
      // records are kept as read (only records of the current format can be kept).
      if (std::unique_ptr<TSTagFileObject> object = CreateTagFileObject(ChartReportClassName.toString())) {
        auto* report = dynamic_cast<TSProtectedObject*>(object.get());
        Q_ASSERT(report);  // the class registered under the name is a report
        // The report belongs to the sheet in the object tree, although this chart holds its
        // pointer.
        report->Owner = ResponseSheet();
        ATagFile.NextTagFileObject(*report);
        // Ownership moves only after the read: if reading throws, object still deletes the
        // half-read report and the previous one stays.
        object.release();
        ChartReport.reset(report);
        // The report and the kept records exclude each other, so only one of them can be written
        // later.
        ChartReportRecords.reset();
        return true;
      }
      // Reads into a local, so records kept earlier are replaced only when the whole report was
      // read. A failed read throws at the end of the file and otherwise marks the file invalid.
      auto records = std::make_unique<TSTagFileRecords>();
      if (records->ReadFromTagFile(ATagFile)) {
        ChartReport.reset();
        ChartReportRecords = std::move(records);
      }
      else if (ATagFile.IsEOF()) throw TSReadError("the chart report is not closed");
      else ATagFile.SetInvalid(this);
      return true;
    }
    case ChartPrimaryUnitOfMeasurementFileTag:
      if (TSDatamart* datamart = GetDatamart())
        PrimaryUnitOfMeasurement = datamart->ReadUnitOfMeasurementFromFile(ATagFile);
      return true;
    case ChartTitleScriptFileTag: ReadTitleScript(ATagFile); return true;
    default: return inherited::ReadTag(ATagFile, AFileTag);
  }
}

void TSChart::WriteTags(TSTagFile& ATagFile) const {
  // Of the axes without unit the item axis goes first, so that a reader tells them apart.
  std::vector<const TSObject*> axes(Axes.begin(), Axes.end());
  // Reorders a copy, and Axes itself stays as it is. NoUnit, EUR, item is written as EUR, item,
  // NoUnit; written first, the NoUnit axis would be read back as the item axis.
  std::stable_partition(axes.begin(), axes.end(),
                        [](const TSObject* AAxis) { return !static_cast<const TSAxis*>(AAxis)->NoUnit; });
  for (const TSObject* axis : axes) ATagFile.AppendTagFileObject(ChartAxisFileTag, static_cast<const TSAxis*>(axis));
  if (ChartFormat) ATagFile.AppendTagFileObject(ChartFormatFileTag, ChartFormat.get());
  if (ChartLayout) ATagFile.AppendTagFileObject(ChartLayoutFileTag, ChartLayout.get());
  if (ChartLook) ATagFile.AppendTagFileObject(ChartLookFileTag, ChartLook.get());
  // A program without the printing library writes the kept records back under the same tag, so
  // saving there does not lose the report.
  if (ChartReport)
    ATagFile.AppendTagFileObject(ChartReportFileTag, ChartReport.get());
  else if (ChartReportRecords)
    ChartReportRecords->WriteToTagFile(ATagFile, ChartReportFileTag);
  for (TSChartTitleKind kind : EnumValues<TSChartTitleKind>())
    if (const TSScript* script = TitleScripts[Ord(kind)].get()) {
      ATagFile.AppendEnum(ChartTitleScriptFileTag, kind);
      ATagFile.AddLocaleString(script);
    }
  if (PrimaryUnitOfMeasurement)
    if (const TSDatamart* datamart = GetDatamart()) {
      // Tag and unit are written together or not at all, because only the datamart can write the
      // unit that follows the tag.
      ATagFile.AppendFileTag(ChartPrimaryUnitOfMeasurementFileTag);
      datamart->WriteUnitOfMeasurementToFile(ATagFile, PrimaryUnitOfMeasurement);
    }
  inherited::WriteTags(ATagFile);
}
