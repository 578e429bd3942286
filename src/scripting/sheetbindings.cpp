// Script properties of the sheet and the objects laid over it: the sheet's titles, layers
// and levels, a layer's neighbouring levels, the headers of columns, labels, sections and
// values with their units, and what the time functions read of response sheets.
#include <algorithm>

#include "formats/sheetcustomization.h"
#include "formats/sheetoptions.h"
#include "query/band.h"
#include "query/column.h"
#include "query/kernelroutines.h"
#include "query/level.h"
#include "query/responsesheet.h"
#include "query/section.h"
#include "query/sheet.h"
#include "query/slice.h"
#include "scripting/scriptlibrary.h"
#include "scripting/scriptobjects.h"
#include "scripting/scriptunits.h"
#include "scripting/sheetaccess.h"

namespace {

// Answers a script's questions about a sheet, its layers and the objects laid over it, as text or
// as units. A handler takes the object it is bound to from the call, casts it to the model type it
// expects and gives empty text, or no unit, when the cast or a link on the way fails. The sheet
// methods turn their argument into a range of indexes into the sheet's layers or levels, which
// shared helpers join or pick from. Two registration constants hand the setup functions to the
// script library; the second one fills the shared access table through which the time functions
// reach sections.
const TSSheet* ScriptBoundSheet(const TSScriptCall& ACall) { return dynamic_cast<const TSSheet*>(ACall.Subject()); }

// An index outside the list gives empty text, so callers may pass one they have computed. The test
// is made on the signed 64-bit value, before the cast to an unsigned index could turn -1 into a
// huge number.
QString SheetLayerDescription(const TSSheet& ASheet, qint64 AIndex) {
  return AIndex >= 0 && AIndex < qint64(ASheet.Layers.size()) ? ASheet.Layers[std::size_t(AIndex)]->Description()
                                                               : QString();
}

// The descriptions of the sheet's levels AFirst..ALast joined with ", ".
QString JoinSheetLevels(const TSSheet& ASheet, qint64 AFirst, qint64 ALast) {
  QStringList texts;
  // Both ends are clipped to the list, and a last index below the first gives empty text. A layer
  // at the root level relies on that: its higher levels run from the root to the root minus 1.
  for (qint64 i = std::max<qint64>(AFirst, 0); i <= ALast && i < qint64(ASheet.Levels.size()); ++i)
    texts << ASheet.Levels[std::size_t(i)]->Description();
  return texts.join(QStringLiteral(", "));
}

// A layer method: 0 joins the layers from AFirst to the last with "; ", n > 0 gives layer
// AFirst + n - 1 when there is one, a negative argument nothing.
QString SheetLayersText(const TSSheet& ASheet, const TSLevel* AFirstLevel, qint64 AArgument) {
  // A row or root level that is missing, or that has no layer, counts as a sheet without such
  // layers.
  if (!AFirstLevel || !AFirstLevel->Layer || AArgument < 0) return {};
  // The layer's Id serves as its position in the sheet's list, so the numbering of layers and
  // their order in the list have to agree.
  const qint64 first = AFirstLevel->Layer->Id;
  const qint64 last = qint64(ASheet.Layers.size()) - 1;
  // With four layers and a first Id of 1, last is 3: argument 1 gives layer 1, argument 3 gives
  // layer 3, and argument 4 would be layer 4, beyond the last, so the text is empty.
  if (AArgument > 0) return first + AArgument - 1 <= last ? SheetLayerDescription(ASheet, first + AArgument - 1) : QString();
  QStringList texts;
  for (qint64 i = first; i <= last; ++i) texts << SheetLayerDescription(ASheet, i);
  return texts.join(QStringLiteral("; "));
}

// A level method over the levels AFirst..ALast: 0 joins them with ", ", n > 0 gives the
// description of level AFirst + n - 1 when it lies within, a negative argument nothing.
QString SheetLevelsText(const TSSheet& ASheet, qint64 AFirst, qint64 ALast, qint64 AArgument) {
  if (AArgument < 0) return {};
  if (AArgument == 0) return JoinSheetLevels(ASheet, AFirst, ALast);
  // Counting starts at AFirst, not at the head of the list. With AFirst 1 and ALast 3, argument 2
  // gives level 2, and argument 4 leads to index 4 and gives nothing.
  const qint64 index = AFirst + AArgument - 1;
  // ALast has to be tested as well as the list's size: for the pivot levels it is the pivot
  // level's Id, and the sheet may have further levels behind it.
  if (index > ALast || index >= qint64(ASheet.Levels.size())) return {};
  return ASheet.Levels[std::size_t(index)]->Description();
}

TSScriptVariant ScriptSheetTitle(const TSScriptCall& ACall) {
  const TSSheet* sheet = ScriptBoundSheet(ACall);
  return ScriptText(sheet ? sheet->GetTitle() : QString());
}

TSScriptVariant ScriptSheetTabCaption(const TSScriptCall& ACall) {
  const TSSheet* sheet = ScriptBoundSheet(ACall);
  return ScriptText(sheet ? sheet->GetTabCaption() : QString());
}

TSScriptVariant ScriptSheetPivotLayer(const TSScriptCall& ACall) {
  const TSSheet* sheet = ScriptBoundSheet(ACall);
  // A sheet without a pivot level and a pivot level without a layer both end in empty text.
  const TSLevel* pivot = sheet ? sheet->PivotLevel : nullptr;
  return ScriptText(pivot && pivot->Layer ? pivot->Layer->Description() : QString());
}

TSScriptVariant ScriptSheetLayers(const TSScriptCall& ACall) {
  const TSSheet* sheet = ScriptBoundSheet(ACall);
  // Counts from the layer of the level RootLevel() gives, whereas the row variant starts at the
  // layer of RootRowLevel; the rest of the work is the same.
  return ScriptText(sheet ? SheetLayersText(*sheet, sheet->RootLevel(), ACall.Integer(0)) : QString());
}

TSScriptVariant ScriptSheetRowLayers(const TSScriptCall& ACall) {
  const TSSheet* sheet = ScriptBoundSheet(ACall);
  return ScriptText(sheet ? SheetLayersText(*sheet, sheet->RootRowLevel, ACall.Integer(0)) : QString());
}

TSScriptVariant ScriptSheetLevels(const TSScriptCall& ACall) {
  const TSSheet* sheet = ScriptBoundSheet(ACall);
  if (!sheet) return ScriptText({});
  // Levels before RootLevelId are left out and not counted. With RootLevelId 1 and four levels,
  // argument 1 gives the level at index 1, and argument 0 joins those at 1 to 3.
  return ScriptText(SheetLevelsText(*sheet, sheet->RootLevelId, qint64(sheet->Levels.size()) - 1, ACall.Integer(0)));
}

TSScriptVariant ScriptSheetRowLevels(const TSScriptCall& ACall) {
  const TSSheet* sheet = ScriptBoundSheet(ACall);
  // RootRowLevel is dereferenced below for its Id, so a sheet without one has to leave here.
  if (!sheet || !sheet->RootRowLevel) return ScriptText({});
  return ScriptText(
      SheetLevelsText(*sheet, sheet->RootRowLevel->Id, qint64(sheet->Levels.size()) - 1, ACall.Integer(0)));
}

TSScriptVariant ScriptSheetPivotLevels(const TSScriptCall& ACall) {
  const TSSheet* sheet = ScriptBoundSheet(ACall);
  if (!sheet || !sheet->PivotLevel) return ScriptText({});
  // The pivot level itself belongs to the range: with RootLevelId 1 and a pivot level Id of 2,
  // argument 0 joins levels 1 and 2.
  return ScriptText(SheetLevelsText(*sheet, sheet->RootLevelId, sheet->PivotLevel->Id, ACall.Integer(0)));
}

const TSLayer* ScriptBoundLayer(const TSScriptCall& ACall) { return dynamic_cast<const TSLayer*>(ACall.Subject()); }

// The kind is a template argument so that one body serves DetailLayer, DownLayer and LowerLayers,
// while each instance keeps the plain handler signature that AddProperty takes.
template <TSLowerLevelKind Kind>
TSScriptVariant ScriptLayerLowerLevels(const TSScriptCall& ACall) {
  const TSLayer* layer = ScriptBoundLayer(ACall);
  // The search for lower levels starts at the layer's right level, so the layer's own levels to
  // the left of it are not the starting point.
  const TSLevel* right = layer ? layer->RightLevel() : nullptr;
  return ScriptText(right ? right->GetLevelsDescription(Kind) : QString());
}

// The sheet's levels above the layer, from the root level: the totals level is none of
// them, and on a sheet without one the first level is.
TSScriptVariant ScriptLayerHigherLayers(const TSScriptCall& ACall) {
  const TSLayer* layer = ScriptBoundLayer(ACall);
  const TSLevel* left = layer ? layer->LeftLevel() : nullptr;
  if (!left || !layer->Sheet) return ScriptText({});
  // The layer's own left level is excluded by the minus 1. With RootLevelId 1 and a left level Id
  // of 3, levels 1 and 2 are joined.
  return ScriptText(JoinSheetLevels(*layer->Sheet, layer->Sheet->RootLevelId, left->Id - 1));
}

TSScriptVariant ScriptLayerUpLayer(const TSScriptCall& ACall) {
  const TSLayer* layer = ScriptBoundLayer(ACall);
  const TSLevel* left = layer ? layer->LeftLevel() : nullptr;
  // Follows the UpLevel link of the left level instead of subtracting 1 from its Id, so the answer
  // depends on how the levels are linked and not on their position.
  const TSLevel* up = left ? left->UpLevel : nullptr;
  return ScriptText(up && up->Layer ? up->Layer->Description() : QString());
}

TSScriptVariant ScriptBandObjectHeader(const TSScriptCall& ACall) {
  auto* object = dynamic_cast<TSBandObject*>(ACall.Subject());
  return ScriptText(object ? object->GetHeader() : QString());
}

// Passed as a template argument to AddScriptUnitProperties, which needs a function of exactly this
// shape. Null stands for no unit.
const TSUnitOfMeasurement* ScriptColumnUnit(const TSScriptCall& ACall) {
  const auto* column = dynamic_cast<const TSColumn*>(ACall.Subject());
  return column ? column->GetUnitOfMeasurement() : nullptr;
}

// The unit the sheet shows the slice's value in: its value option's.
const TSUnitOfMeasurement* ScriptValueUnit(const TSScriptCall& ACall) {
  const auto* slice = dynamic_cast<const TSSlice*>(ACall.Subject());
  // A slice without a value has no option to look up, so its sheet is not even asked for.
  const TSSheet* sheet = slice && slice->Value ? slice->GetSheet() : nullptr;
  if (!sheet || !sheet->SheetCustomization) return nullptr;
  // The options belong to the sheet's customization, so the same value can have a different unit
  // on another sheet.
  const TSValueOption* option = FindValueOption(&sheet->SheetCustomization->ValueOptions, slice->Value);
  return option ? option->GetUnitOfMeasurement() : nullptr;
}

void RegisterSheetScriptBindings(TSScriptLibrary& ALibrary) {
  TSScriptClass& sheet = ALibrary.Class(QStringLiteral("TSScriptSheet"));
  sheet.AddProperty(QStringLiteral("PivotLayer"), ScriptSheetPivotLayer);
  sheet.AddProperty(QStringLiteral("TabCaption"), ScriptSheetTabCaption);
  sheet.AddProperty(QStringLiteral("Title"), ScriptSheetTitle);
  // The default of 0 is what makes a call without an argument join the whole range. The handlers
  // read the argument as index 0.
  const QString layerId = QStringLiteral("LayerId: integer = 0");
  const QString levelId = QStringLiteral("LevelId: integer = 0");
  sheet.AddMethod(QStringLiteral("Layers"), layerId, ScriptSheetLayers);
  sheet.AddMethod(QStringLiteral("Levels"), levelId, ScriptSheetLevels);
  sheet.AddMethod(QStringLiteral("PivotLevels"), levelId, ScriptSheetPivotLevels);
  sheet.AddMethod(QStringLiteral("RowLayers"), layerId, ScriptSheetRowLayers);
  sheet.AddMethod(QStringLiteral("RowLevels"), levelId, ScriptSheetRowLevels);

  TSScriptClass& layer = ALibrary.Class(QStringLiteral("TSScriptLayer"));
  layer.AddProperty(QStringLiteral("DetailLayer"), ScriptLayerLowerLevels<TSLowerLevelKind::llkDetail>);
  layer.AddProperty(QStringLiteral("DownLayer"), ScriptLayerLowerLevels<TSLowerLevelKind::llkDown>);
  layer.AddProperty(QStringLiteral("HigherLayers"), ScriptLayerHigherLayers);
  layer.AddProperty(QStringLiteral("LowerLayers"), ScriptLayerLowerLevels<TSLowerLevelKind::llkLower>);
  layer.AddProperty(QStringLiteral("UpLayer"), ScriptLayerUpLayer);

  ALibrary.Class(QStringLiteral("TSScriptBandObject")).AddProperty(QStringLiteral("Header"), ScriptBandObjectHeader);
  AddScriptUnitProperties<ScriptColumnUnit>(ALibrary.Class(QStringLiteral("TSScriptColumn")));
  AddScriptUnitProperties<ScriptValueUnit>(ALibrary.Class(QStringLiteral("TSScriptValue")));
}

// Nothing else names the setup function; it reaches the library through this constant.
const TSScriptRegistration SheetScriptBindingsRegistration(RegisterSheetScriptBindings);

// ---- what the time functions read of response sheets

bool ScriptSectionTimeFrame(const TSCaptionObject& ASection, const QString& AFormat, const QString& ASeparator,
                            QString& ATimeFrame) {
  const auto* section = dynamic_cast<const TSSection*>(&ASection);
  // On false ATimeFrame is left untouched, and TimeFrame goes on to ask the response.
  if (!section) return false;
  ATimeFrame = section->GetTimeFrame(AFormat, ASeparator);
  return true;
}

bool ScriptFindSectionTimeRange(const TSResponseSheet& ASheet, TSSectionKind AKind, int ASeasonId,
                                TSIntervalKind AIntervalKind, int AIntervalId, TSTimeRange& ARange) {
  const TSSection* section =
      ASheet.DataBand ? FindSection(ASheet.DataBand->Sections, AKind, ASeasonId, AIntervalKind, AIntervalId) : nullptr;
  // A sheet without a data band is treated like one whose band has no such section. ARange is
  // written only when a section is found.
  if (!section) return false;
  ARange = section->TimeRange;
  return true;
}

bool ScriptSheetHasIntervalKind(const TSResponseSheet& ASheet, TSIntervalKind AIntervalKind) {
  return ASheet.IntervalKinds.Contains(AIntervalKind);
}

void RegisterScriptSheetAccess(TSScriptLibrary&) {
  // The functions are listed in the order of the fields of TSScriptSheetAccess. Their signatures
  // differ, so a swapped pair does not compile.
  ScriptSheetAccess() = {ScriptSectionTimeFrame, ScriptFindSectionTimeRange, ScriptSheetHasIntervalKind};
}

const TSScriptRegistration ScriptSheetAccessRegistration(RegisterScriptSheetAccess);

}  // namespace
