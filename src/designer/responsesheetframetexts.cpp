// Editing the texts of a response sheet in the text-setting dialog: the headers and the
// title in the grid, the sheet's tab caption and the chart's titles and legend items. Each
// text can go to every header of the same kind and to every sheet of the response.
#include <algorithm>

#include "charts/axis.h"
#include "charts/chart.h"
#include "charts/teechart.h"
#include "designer/responseframe.h"
#include "designer/responsesheetframe.h"
#include "designer/scriptform.h"
#include "formats/customformfile.h"
#include "formats/seriesoption.h"
#include "formats/sheetoptions.h"
#include "formats/userprefs.h"
#include "gui/chrometabs.h"
#include "gui/dialogform.h"
#include "gui/grid.h"
#include "gui/gridcell.h"
#include "query/band.h"
#include "query/column.h"
#include "query/kernelroutines.h"
#include "query/responsesheet.h"
#include "query/section.h"
#include "query/series.h"
#include "query/slice.h"
#include "shell/customdocument.h"

namespace {

// What an edited text is applied to.
enum class TSScriptTargetKind { stkNone, stkTitle, stkAggregateText, stkColumn, stkSection, stkSlice, stkBand };

// Which choices the dialog puts before the user: how far the new text spreads, over sheets and
// over texts of the same kind. They are handed to the form here, and the edit methods read both
// back from the user preferences once the dialog has closed with OK.
const TSGUIPrefsOptions ScriptTextOptions{TSGUIPrefsOption::gpoUpdateAllSheets, TSGUIPrefsOption::gpoUpdateSameScripts};

// Without user preferences the answer is false, so an edit falls back to its narrowest reach: the
// edited sheet alone and no widening to the same kind.
bool ScriptTextPrefsOption(TSGUIPrefsOption AOption) {
  const TSUserPrefs* prefs = UserPrefs();
  return prefs && prefs->GUIPrefs.Options.Contains(AOption);
}

// The two groups of section kinds that "the same kind" spans; the item kind stands alone.
int ScriptSectionKindGroup(TSSectionKind AKind) {
  // Group 0 means "no group", not a third group: callers must rule it out before comparing two
  // results, or unrelated kinds that both land in the default branch would count as the same.
  switch (AKind) {
    case TSSectionKind::sckPrimary:
    case TSSectionKind::sckSecondary: return 1;
    case TSSectionKind::sckCompare:
    case TSSectionKind::sckSeasonCompare: return 2;
    default: return 0;
  }
}

// A section option's kind matches the edited section's: the same kind, or with ASameScripts
// the same group.
bool ScriptSectionKindMatches(TSSectionKind AKind, TSSectionKind AEdited, bool ASameScripts) {
  // The exact match comes first because a kind of group 0 can match only this way. With
  // ASameScripts an edited sckCompare (group 2) also takes sckSeasonCompare (group 2) but not
  // sckPrimary (group 1); without it only sckCompare itself passes.
  if (AKind == AEdited) return true;
  return ASameScripts && ScriptSectionKindGroup(AEdited) != 0 &&
         ScriptSectionKindGroup(AKind) == ScriptSectionKindGroup(AEdited);
}

// Slices, series and their legends: the section's own kind, or with ASameScripts any kind
// but the item kind (which then matches only itself).
bool ScriptSliceSectionKindMatches(TSSectionKind AKind, TSSectionKind AEdited, bool ASameScripts) {
  // Wider than the section rule above: with ASameScripts an edited sckPrimary reaches sckCompare
  // options too, which the two groups would keep apart. The test on sckItem works both ways, so an
  // item text never spreads to other kinds and theirs never reach an item option.
  if (!ASameScripts) return AKind == AEdited;
  if (AEdited == TSSectionKind::sckItem) return AKind == TSSectionKind::sckItem;
  return AKind != TSSectionKind::sckItem;
}

// Comparison columns and plain ones count as the same display kind.
bool ScriptDisplayKindMatches(TSDisplayKind AKind, TSDisplayKind AEdited) {
  // An edited dkNone matches an option of dkComp and the other way round; every other display kind
  // matches only itself.
  const auto plain = [](TSDisplayKind K) { return K == TSDisplayKind::dkNone || K == TSDisplayKind::dkComp; };
  return AKind == AEdited || (plain(AKind) && plain(AEdited));
}

// The text-setting dialog on a script of ASheet: true on OK with the new text in ASource.
// A script the dialog made and left empty goes again.
bool RunScriptTextForm(TSResponseSheet& ASheet, std::unique_ptr<TSScript>& AScript, TSCaptionObject* ACaptionObject,
                       QString& ASource) {
  // AScript is the owner's slot, passed by reference so that a script can be made in it for the
  // dialog to work on. An accepted text is only handed back in ASource: the callers store it
  // through SetScriptSourceCode, for the edited sheet as for the others, and learn there whether
  // anything changed. On Cancel ASource is left alone.
  const TSWaitScope wait(true);
  std::unique_ptr<TfrmScript> form = CreateScriptForm();
  TSScript* script = ASheet.AcquireScript(AScript);
  if (form->Open(&ASheet.ScriptStack, script, ACaptionObject, ScriptTextOptions) == TSModalResult::mrOk) {
    ASource = form->SourceCode;
    return true;
  }
  ASheet.ReleaseScript(AScript, true);
  return false;
}

// The frames an edited text goes to: every sheet's with "apply to all sheets", else the
// edited one; the edited frame comes last.
std::vector<TSResponseSheetFrame*> ScriptTextFrames(TSResponseSheetFrame& AEdited) {
  // The result is never empty. Coming last matters because the callers go on reading the edited
  // sheet's section, slice, band or axis while they serve the other frames, and the edited frame's
  // own rebuild must not come before those reads. The partition is stable: frames A, B, C with B
  // edited give A, C, B.
  if (!ScriptTextPrefsOption(TSGUIPrefsOption::gpoUpdateAllSheets)) return {&AEdited};
  std::vector<TSResponseSheetFrame*> frames = AEdited.SiblingResponseSheetFrames();
  std::stable_partition(frames.begin(), frames.end(), [&AEdited](TSResponseSheetFrame* F) { return F != &AEdited; });
  return frames;
}

}  // namespace

// Frames without a response sheet are left out, so callers can dereference ResponseSheet() on each
// result, provided they have checked their own sheet first.
std::vector<TSResponseSheetFrame*> TSResponseSheetFrame::SiblingResponseSheetFrames() {
  std::vector<TSResponseSheetFrame*> result;
  // The response frame keeps its sheet frames in a host panel of its own: the frame's view
  // frame, not its parent widget, is the response frame.
  if (auto* owner = dynamic_cast<TSResponseFrame*>(ViewFrame))
    for (TSSheetFrame* frame : owner->ResponseSheetFrames)
      if (auto* sheetFrame = qobject_cast<TSResponseSheetFrame*>(frame); sheetFrame && sheetFrame->ResponseSheet())
        result.push_back(sheetFrame);
  // Guarantees that the edited frame is in the list even when its view frame is no response frame
  // or doesn't list it; the list then still serves a single sheet.
  if (std::find(result.begin(), result.end(), this) == result.end()) result.push_back(this);
  return result;
}

// Only marks what the chart has to redo; nothing is redrawn here, so callers follow with
// UpdateView. With no visible chart the request is dropped.
void TSResponseSheetFrame::AddVisibleChartUpdateActions(std::initializer_list<TSChartUpdateAction> AActions) {
  if (!IsTeeChartVisible()) return;
  for (TSChartUpdateAction action : AActions) FTeeChart->ChartUpdateActions.Include(action);
}

// ---- grid headers and the title ------------------------------------------------------------

void TSResponseSheetFrame::EditGridCell(TSGridCell* AGridCell) {
  // Works in three steps: find the script slot behind the cell, run the dialog on it, then write
  // the accepted text to every matching slot in the chosen frames and refresh those that changed.
  TSResponseSheet* sheet = ResponseSheet();
  if (!AGridCell || !sheet) return;
  // Level captions and the background beside them show levels, which have no texts here.
  if (dynamic_cast<TSBackGroundGridCell*>(AGridCell) || (AGridCell->Data && dynamic_cast<TSCaptionGridCell*>(AGridCell)))
    return;
  // The cast is unchecked, so it relies on the test above having turned away the cells whose Data
  // is a level. A caption cell without Data passes that test and is taken for the title below.
  auto* object = static_cast<TSSheetObject*>(AGridCell->Data);
  auto* bandObject = dynamic_cast<TSBandObject*>(object);
  TSScriptTargetKind kind = TSScriptTargetKind::stkNone;
  std::unique_ptr<TSScript>* script = nullptr;
  TSCaptionObject* captionObject = object;
  TSColumnOption* editedColumnOption = nullptr;
  // Stays null for the title and for an object that has no option yet; only the header branch
  // below needs it.
  TSBandObjectOption* editedOption = bandObject ? bandObject->GetBandObjectOption() : nullptr;
  // The title belongs to the sheet and not to an object in it, so the sheet itself stands in as
  // the caption object for the dialog.
  if (!object) {
    kind = TSScriptTargetKind::stkTitle;
    script = &sheet->TitleScript;
    captionObject = sheet;
  } else if (auto* column = dynamic_cast<TSDisplayColumn*>(object);
             column && AGridCell->Options.Contains(TSGridCellOption::gcoAggregateText)) {
    // The aggregate text must be told apart before the header branch, since the same column object
    // stands behind both cells and only the cell's option says which text was clicked.
    if (!column->ColumnOption) return;
    kind = TSScriptTargetKind::stkAggregateText;
    editedColumnOption = column->ColumnOption;
    script = &editedColumnOption->AggregateTextScript;
  } else {
    // A total band has an option of its own once its header is edited.
    if (!editedOption && bandObject && object->SheetObjectKind() == TSSheetObjectKind::sokBand)
      editedOption = bandObject->AcquireBandObjectOption(true, false);
    // Any object still without an option has no slot to hold a header text, so the edit ends
    // before the dialog opens.
    if (!editedOption) return;
    script = &editedOption->HeaderScript;
    switch (object->SheetObjectKind()) {
      case TSSheetObjectKind::sokColumn:
        kind = TSScriptTargetKind::stkColumn;
        editedColumnOption = static_cast<TSColumn*>(object)->ColumnOption;
        break;
      case TSSheetObjectKind::sokSection: kind = TSScriptTargetKind::stkSection; break;
      case TSSheetObjectKind::sokSlice: kind = TSScriptTargetKind::stkSlice; break;
      case TSSheetObjectKind::sokBand: kind = TSScriptTargetKind::stkBand; break;
      default: break;
    }
  }
  // The edited cell goes with the grid's rebuild: where the old title stood is kept.
  const int titleTop = AGridCell->PaintRect().Top;
  // Set only for the time of the edit: the guard object below clears it on every way out, whether
  // the dialog is cancelled or the update runs to its end.
  grGrid->SetPopupGridCell(AGridCell);
  struct TSPopupCellRestore {
    TSGrid* Grid;
    ~TSPopupCellRestore() { Grid->SetPopupGridCell(nullptr); }
  } restore{grGrid};
  QString source;
  if (!RunScriptTextForm(*sheet, *script, captionObject, source)) return;

  // Read after the dialog, so that choices made while it was open count for this very edit.
  const bool sameScripts = ScriptTextPrefsOption(TSGUIPrefsOption::gpoUpdateSameScripts);
  const std::vector<TSResponseSheetFrame*> frames = ScriptTextFrames(*this);
  auto* section = dynamic_cast<TSSection*>(object);
  auto* slice = dynamic_cast<TSSlice*>(object);
  auto* band = dynamic_cast<TSBand*>(object);
  for (TSResponseSheetFrame* frame : frames) {
    TSResponseSheet& target = *frame->ResponseSheet();
    if (!target.SheetCustomization) continue;
    TSSheetCustomization& customization = *target.SheetCustomization;
    bool changed = false;
    // The call is made for each script and its answer is or-ed in, so one changed script marks the
    // sheet as changed even if later ones already had this text.
    const auto set = [&](std::unique_ptr<TSScript>& AScript) { changed |= target.SetScriptSourceCode(AScript, source); };
    // Visits every column option of the sheet and lets the kind of edit pick the slot, so a header
    // edit can't touch aggregate texts or the reverse.
    const auto columnOptions = [&](const std::function<bool(TSColumnOption&)>& AMatch) {
      for (int i = 0; i < customization.ColumnOptions.Count(); ++i) {
        auto* option = static_cast<TSColumnOption*>(customization.ColumnOptions[i]);
        if (AMatch(*option)) set(kind == TSScriptTargetKind::stkAggregateText ? option->AggregateTextScript
                                                                              : option->HeaderScript);
      }
    };
    // The edited column's option in this frame: itself here, its twin elsewhere.
    const auto matchingColumnOption = [&]() -> TSColumnOption* {
      if (frame == this) return editedColumnOption;
      const TSColumnOption& e = *editedColumnOption;
      return FindColumnOption(&customization.ColumnOptions, e.Value, e.LevelEntity, e.SectionKind, e.SeasonId,
                              e.IntervalKind, e.IntervalId, e.DisplayType, e.DisplayKind, e.IsLabel);
    };
    switch (kind) {
      case TSScriptTargetKind::stkTitle: set(target.TitleScript); break;
      case TSScriptTargetKind::stkAggregateText:
        // With the same-kind choice the text goes by column kind alone, whatever value or level
        // the edited column shows; otherwise just the one matching column gets it.
        if (sameScripts) {
          columnOptions([](const TSColumnOption& O) {
            return O.ColumnKind == TSColumnKind::ckCode || O.ColumnKind == TSColumnKind::ckDescription ||
                   O.ColumnKind == TSColumnKind::ckOptional;
          });
        } else if (TSColumnOption* option = matchingColumnOption()) {
          set(option->AggregateTextScript);
        }
        break;
      case TSScriptTargetKind::stkColumn:
        if (!editedColumnOption) break;
        if (sameScripts) {
          const TSColumnOption& e = *editedColumnOption;
          // Section, season, interval and display type are left out of the comparison, which is
          // what carries the header to the same value's columns in other sections and periods.
          // Values and level entities are compared as they stand in the options, so a column of
          // another value never takes the text.
          columnOptions([&e](const TSColumnOption& O) {
            return O.Value == e.Value && O.LevelEntity == e.LevelEntity && O.IsLabel == e.IsLabel &&
                   ScriptDisplayKindMatches(O.DisplayKind, e.DisplayKind);
          });
        } else if (TSColumnOption* option = matchingColumnOption()) {
          set(option->HeaderScript);
        }
        break;
      case TSScriptTargetKind::stkSlice:
        // Goes over the options and not the visible slices. Value is compared by pointer, so a
        // slice in another sheet matches only if both options refer to the same value object.
        for (int i = 0; i < customization.SliceOptions.Count(); ++i) {
          auto* option = static_cast<TSSliceOption*>(customization.SliceOptions[i]);
          if (option->Value == static_cast<TSSliceOption*>(editedOption)->Value && option->SliceKind == slice->Kind &&
              ScriptSliceSectionKindMatches(option->SectionKind, slice->Section->Kind, sameScripts))
            set(option->HeaderScript);
        }
        break;
      case TSScriptTargetKind::stkSection:
        if (section->SeasonId < 0) {
          // A custom section exists only in its own sheet.
          if (frame == this) set(editedOption->HeaderScript);
          break;
        }
        // Seasons are not compared: an edited sckPrimary header reaches the sckPrimary options of
        // all seasons from 0 up, and with the same-kind choice sckSecondary as well. Negative
        // seasons are the custom sections and stay out.
        for (int i = 0; i < customization.SectionOptions.Count(); ++i) {
          auto* option = static_cast<TSSectionOption*>(customization.SectionOptions[i]);
          if (option->SeasonId >= 0 && ScriptSectionKindMatches(option->SectionKind, section->Kind, sameScripts))
            set(option->HeaderScript);
        }
        break;
      case TSScriptTargetKind::stkBand:
        // The header of a band (the totals' pivot header) goes to the band of that kind.
        for (const auto& each : target.Bands)
          if (each->Kind == band->Kind) set(each->AcquireBandObjectOption(true, false)->HeaderScript);
        break;
      case TSScriptTargetKind::stkNone: break;
    }
    // A sheet whose scripts all had this text already is spared the rebuild and isn't reported as
    // changed.
    if (!changed) continue;
    // The order counts: cached scripts go first, so that the text extents are measured with the
    // new text, and the grid levels are then laid out with those extents.
    target.ScriptStack.ClearCachedScripts();
    frame->UpdateScreenTextExtents();
    frame->SynchronizeGridLevels(false);
    // Section and slice headers can also show up in the chart's legend, so its items and its
    // rectangle are marked along with the grid.
    if (kind == TSScriptTargetKind::stkSection || kind == TSScriptTargetKind::stkSlice)
      frame->AddVisibleChartUpdateActions({TSChartUpdateAction::cuaLegendItems, TSChartUpdateAction::cuaLegendRect});
    if (kind != TSScriptTargetKind::stkAggregateText) target.UpdateIndipendentHeaders();
    if (kind == TSScriptTargetKind::stkTitle) {
      frame->UpdateSheetTab();
      frame->AddVisibleChartUpdateActions({TSChartUpdateAction::cuaScripts});
    }
    frame->FrameChanged();
  }
  // Done even if no sheet changed, because the dialog worked on this sheet's script stack.
  sheet->ScriptStack.ClearCachedScripts();
  UpdateView();
  // With a chart the view repaints the chart, not the grid: the new title, and whatever its
  // lines moved, replaces the old one from the old title's top down.
  if (kind == TSScriptTargetKind::stkTitle)
    grGrid->InvalidateGridRect(TRect(0, titleTop, grGrid->width(), grGrid->height()));
}

// ---- the tab caption -----------------------------------------------------------------------

void TSResponseSheetFrame::EditTabCaption() {
  // Same course as for a grid text, but with one caption per sheet there is nothing to match, and
  // the same-kind choice plays no part.
  TSResponseSheet* sheet = ResponseSheet();
  if (!sheet) return;
  // Protection is settled before the dialog opens, so nobody types a text that is then refused.
  // With a form file its check decides; the sheet's own flag is asked only when there is none.
  if (auto* file = FormFileOf(CustomFormFile())) {
    if (!file->CheckProtection(sheet, sheet->ProtectionKinds, TSProtectionKind::prkResponseSheetName, true)) return;
  } else if (sheet->IsProtected(TSProtectionKind::prkResponseSheetName)) {
    return;
  }
  QString source;
  if (!RunScriptTextForm(*sheet, sheet->TabCaptionScript, sheet, source)) return;
  const std::vector<TSResponseSheetFrame*> frames = ScriptTextFrames(*this);
  bool changed = false;
  for (TSResponseSheetFrame* frame : frames) {
    TSResponseSheet& target = *frame->ResponseSheet();
    if (!target.SetScriptSourceCode(target.TabCaptionScript, source)) continue;
    changed = true;
    target.ScriptStack.ClearCachedScripts();
    frame->UpdateSheetTab();
  }
  // An accepted but unchanged caption ends here, without marking the document as changed.
  if (!changed) return;
  AddVisibleChartUpdateActions({TSChartUpdateAction::cuaScripts});
  FrameChanged();
  UpdateView();
}

// ---- the chart's texts ---------------------------------------------------------------------

void TSResponseSheetFrame::BeginTeeChartEdit() {
  // The chart's counterpart of EditGridCell: the selected chart part, not a cell, leads to the
  // script slot, and the selector tool must allow renaming for the part.
  TSResponseSheet* sheet = ResponseSheet();
  TSChart* chart = SheetChart();
  if (!sheet || !chart || !FTeeChart || !FSelectorTool || !FSelectorTool->CanRename()) return;
  enum class TSChartTextKind { ctkNone, ctkTitle, ctkAxisTitle, ctkSectionLegend, ctkSliceLegend, ctkSeriesLegend };
  TSChartTextKind kind = TSChartTextKind::ctkNone;
  std::unique_ptr<TSScript>* script = nullptr;
  TSCaptionObject* captionObject = nullptr;
  // Means something only for ctkTitle; the other kinds never read it.
  TSChartTitleKind titleKind{};
  TSAxis* axis = nullptr;
  TSSection* section = nullptr;
  TSSlice* slice = nullptr;
  TSSeries* series = nullptr;
  switch (FSelectorTool->Part.Part) {
    case TSChartClickedPartStyle::cpTitle:
    case TSChartClickedPartStyle::cpFoot:
    case TSChartClickedPartStyle::cpSubTitle:
    case TSChartClickedPartStyle::cpSubFoot:
      kind = TSChartTextKind::ctkTitle;
      titleKind = ChartClickedPartToTitleKind(FSelectorTool->Part.Part);
      script = &chart->TitleScripts[std::size_t(Ord(titleKind))];
      captionObject = chart;
      break;
    case TSChartClickedPartStyle::cpAxisTitle:
      axis = SelectedAxis();
      if (!axis) break;
      kind = TSChartTextKind::ctkAxisTitle;
      script = &axis->HeaderScript;
      captionObject = axis;
      break;
    // A legend item isn't one of the clicked parts, so it arrives as cpNone and is recognised by
    // the tool's own part kind.
    case TSChartClickedPartStyle::cpNone: {
      const TSLegendItem* item = FSelectorTool->LegendItem;
      if (FSelectorTool->ChartPartKind != TSChartPartKind::cpkLegendItem || !item) break;
      captionObject = item->CaptionObject;
      // Each branch fills its pointer inside the condition and sets the kind only if the cast
      // worked and an option exists. The kind therefore vouches for the pointer: with
      // ctkSectionLegend, section and its option are not null in the loops below.
      if (item->Kind == TSLegendItemKind::likSection && (section = dynamic_cast<TSSection*>(captionObject)) &&
          section->SectionOption) {
        kind = TSChartTextKind::ctkSectionLegend;
        script = &section->SectionOption->LegendScript;
      } else if (item->Kind == TSLegendItemKind::likSlice && (slice = dynamic_cast<TSSlice*>(captionObject)) &&
                 slice->SliceOption) {
        kind = TSChartTextKind::ctkSliceLegend;
        script = &slice->SliceOption->LegendScript;
      } else if (item->Kind == TSLegendItemKind::likSeries && (series = dynamic_cast<TSSeries*>(captionObject)) &&
                 series->SeriesOption) {
        kind = TSChartTextKind::ctkSeriesLegend;
        script = &series->SeriesOption->LegendScript;
      }
      break;
    }
    default: break;
  }
  // From here on script and captionObject are set; an axis title without a selected axis or a
  // legend item without an option has ended here.
  if (kind == TSChartTextKind::ctkNone) return;
  // The picked part keeps its handles while its text is edited.
  FSelectorTool->DrawHandles = true;
  if (TeeChart) TeeChart->update();
  QString source;
  const bool accepted = RunScriptTextForm(*sheet, *script, captionObject, source);
  // The tool is tested again because the dialog ran in between.
  if (FSelectorTool) FSelectorTool->DrawHandles = false;
  if (!accepted) {
    UpdateView();
    return;
  }
  const bool sameScripts = ScriptTextPrefsOption(TSGUIPrefsOption::gpoUpdateSameScripts);
  const std::vector<TSResponseSheetFrame*> frames = ScriptTextFrames(*this);
  for (TSResponseSheetFrame* frame : frames) {
    TSResponseSheet& target = *frame->ResponseSheet();
    if (!target.SheetCustomization) continue;
    TSSheetCustomization& customization = *target.SheetCustomization;
    TSChart* targetChart = frame->SheetChart();
    bool changed = false;
    const auto set = [&](std::unique_ptr<TSScript>& AScript) { changed |= target.SetScriptSourceCode(AScript, source); };
    switch (kind) {
      case TSChartTextKind::ctkSectionLegend:
        if (section->SeasonId < 0) {
          // A custom section exists only in its own sheet.
          if (frame == this) set(section->SectionOption->LegendScript);
          break;
        }
        for (int i = 0; i < customization.SectionOptions.Count(); ++i) {
          auto* option = static_cast<TSSectionOption*>(customization.SectionOptions[i]);
          if (option->SeasonId >= 0 && ScriptSectionKindMatches(option->SectionKind, section->Kind, sameScripts))
            set(option->LegendScript);
        }
        break;
      case TSChartTextKind::ctkSliceLegend:
        for (int i = 0; i < customization.SliceOptions.Count(); ++i) {
          auto* option = static_cast<TSSliceOption*>(customization.SliceOptions[i]);
          // Unlike the grid's slice headers, the slice kind isn't compared, so a legend text
          // reaches all slice options of the same value whose section kind fits.
          if (option->Value == slice->SliceOption->Value &&
              ScriptSliceSectionKindMatches(option->SectionKind, slice->Section->Kind, sameScripts))
            set(option->LegendScript);
        }
        break;
      case TSChartTextKind::ctkSeriesLegend:
        for (int i = 0; i < customization.SeriesOptions.Count(); ++i) {
          auto* option = static_cast<TSSeriesOption*>(customization.SeriesOptions[i]);
          // The series option is found by what the series shows: its kind, its slice's value and
          // its section's kind. Slice and section are tested before they are followed.
          if (option->SeriesKind == series->Kind && series->Slice && option->Value == series->Slice->Value &&
              series->Slice->Section &&
              ScriptSliceSectionKindMatches(option->SectionKind, series->Slice->Section->Kind, sameScripts))
            set(option->LegendScript);
        }
        break;
      case TSChartTextKind::ctkTitle:
        // The same title position is filled in each sheet's chart; a sheet without a chart stays
        // unchanged.
        if (targetChart) set(targetChart->TitleScripts[std::size_t(Ord(titleKind))]);
        break;
      case TSChartTextKind::ctkAxisTitle:
        if (!targetChart) break;
        // An axis counts as the same when its unit and its role as value axis agree, so one edit
        // can title several axes of a single chart, with or without the same-kind choice. The
        // edited axis always matches itself.
        for (TSObject* each : targetChart->Axes) {
          auto* other = static_cast<TSAxis*>(each);
          if (other->UnitOfMeasurement == axis->UnitOfMeasurement && other->IsValueAxis() == axis->IsValueAxis())
            set(other->HeaderScript);
        }
        break;
      case TSChartTextKind::ctkNone: break;
    }
    if (!changed) continue;
    target.ScriptStack.ClearCachedScripts();
    // A longer or shorter text can move the plot area and the legend, so both are marked besides
    // the texts. Unlike AddVisibleChartUpdateActions, this asks only that the frame has a chart
    // control.
    if (TSTeeChart* control = frame->TeeChartControl())
      for (TSChartUpdateAction action : {TSChartUpdateAction::cuaChartRect, TSChartUpdateAction::cuaLegendItems,
                                         TSChartUpdateAction::cuaLegendRect, TSChartUpdateAction::cuaScripts})
        control->ChartUpdateActions.Include(action);
    frame->FrameChanged();
  }
  sheet->ScriptStack.ClearCachedScripts();
  UpdateView();
}
