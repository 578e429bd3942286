// TSSheetPrintout: its settings, rows and pagination.
#include "printing/sheetprintout.h"

#include <QFont>
#include <QPainter>

#include <exception>

#include "formats/sheetcustomization.h"
#include "formats/sheetstyle.h"
#include "foundation/messages.h"
#include "foundation/printoutabort.h"
#include "foundation/textmeasure.h"
#include "printing/sheetprintoutcells.h"
#include "printing/sheetprintoutpagination.h"
#include "printing/sheetprintoutstyleprovider.h"
#include "query/sheet.h"

// Brackets the printing of a sheet, prepares the styles it prints in and answers layout lookups by
// layer. Paginate hands the whole printout to a TSSheetPrintoutPagination, which works on its
// fields, and turns an exception into false. A null Sheet is accepted: reading, script caches and
// customization styles are then skipped.
TSSheetPrintout::TSSheetPrintout(TSReport* AReport, TSSheet* ASheet)
    : TSPrintout(AReport), Sheet(ASheet), SheetPrintoutStyleProvider(std::make_unique<TSSheetPrintoutStyleProvider>(*this)) {}

TSSheetPrintout::~TSSheetPrintout() = default;

int TSSheetPrintout::GetPageContentWidth(int AIndex) const {
  // With a base width of 900 and ItemsOffset 200, column 0 stays 900 and column 1 becomes 1100.
  return TSPrintout::GetPageContentWidth(AIndex) + (AIndex > 0 ? ItemsOffset : 0);
}

void TSSheetPrintout::Clear() {
  ItemsOffset = 0;
  // Pointers borrowed from SheetPrintoutRows are dropped before that vector destroys the rows, so
  // none is left dangling.
  BodySheetPrintoutRow = PivotSheetPrintoutRow = TitleSheetPrintoutRow = nullptr;
  LayersSheetPrintoutRows.clear();
  LayersFlags.clear();
  AlarmExtentStyles.clear();
  SheetPrintoutRows.clear();
  PlacedPieces.clear();
  PageFirstPieces.clear();
  PlacedRowIndexes.clear();
  TSPrintout::Clear();
}

bool TSSheetPrintout::BeginDoc() {
  // When the base answers false the sheet is left alone; EndDoc mirrors this, which keeps
  // BeginRead and EndRead paired.
  if (!TSPrintout::BeginDoc()) return false;
  if (Sheet) Sheet->BeginRead(ReadMode, nullptr);
  return true;
}

bool TSSheetPrintout::EndDoc() {
  if (!TSPrintout::EndDoc()) return false;
  if (Sheet) Sheet->EndRead();
  return true;
}

void TSSheetPrintout::FillScriptStack() {
  if (Sheet) Sheet->ScriptStack.ClearCachedScripts();
  TSPrintout::FillScriptStack();
}

void TSSheetPrintout::PrepareSheetPrintoutStyles() {
  const auto& styles = SheetPrintoutStyleProvider->SheetPrintoutStyles;
  // The first provider style decides border collapsing for all the styles prepared here, the
  // sheet's own included; if it is null, borders are not collapsed.
  const bool collapse = styles[0] && styles[0]->Options.Contains(TSSheetPrintoutStyleOption::rsoCollapseBorders);
  const auto prepare = [&](TSSheetPrintoutStyle& AStyle) {
    AStyle.Prepare(Resolution, 96, FontSizeAdjustment, false, true, collapse);
  };
  for (const auto& style : styles)
    if (style) prepare(*style);
  if (Sheet && Sheet->SheetCustomization)
    for (int i = 0; i < Sheet->SheetCustomization->SheetPrintoutStyles.Count(); ++i)
      prepare(*Sheet->SheetCustomization->SheetPrintoutStyles[i]);
}

void TSSheetPrintout::DrawNoDataText(int AX, int AY) {
  if (PageSetMetafileCanvases.empty()) return;
  QPainter& canvas = *PageSetMetafileCanvases.front();
  QFont font = WithoutLigatures(QFont(QStringLiteral("Arial")));
  // A sixth of an inch: 100 pixels at 600 per inch. Qt needs a pixel size above zero, hence the
  // minimum.
  font.setPixelSize(qMax(1, PixelsPerInchY / 6));
  canvas.save();
  canvas.setFont(font);
  canvas.setPen(Qt::black);
  // AY is the top of the text, while drawText takes a baseline, so the ascent is added.
  canvas.drawText(AX, AY + canvas.fontMetrics().ascent(), GetEventMessage(6102));
  canvas.restore();
}

bool TSSheetPrintout::Paginate() {
  TSSheetPrintoutPagination pagination(*this);
  try {
    pagination.Run();
    return true;
  } catch (const EAbort&) {
    // The message was shown, or the user chose to stop.
  } catch (const std::exception& e) {
    // A nonzero AbortCode means a message was already shown, so a second one is held back.
    if (pagination.AbortCode == 0) ShowEventMessage(9543, {QString::fromUtf8(e.what())}, false);
  }
  return false;
}

bool TSSheetPrintout::CheckPrintoutAbort(int& AAbortCode) {
  if (TSPrintoutAbortUI* ui = PrintoutAbortUI()) {
    ui->ProcessPendingEvents();
    if (ui->EscapePressed()) {
      AAbortCode = 6001;
      if (ShowEventMessage(7402, {}, false) == TSMsgAnswer::Yes) return false;
    }
  }
  // A limit below 1 means no limit; with 50, the question first comes at page 51.
  if (PageCountLimit >= 1 && GetContentPageCount() > PageCountLimit && !ConfirmPageCount(7403, PageCountLimit)) {
    AAbortCode = 7403;
    return false;
  }
  return true;
}

TSLayerSheetPrintoutFormatOptions TSSheetPrintout::LayerFlags(int ALayerId) const {
  // The sign is tested before the cast, since -1, used for "no layer", would become a huge index.
  return ALayerId >= 0 && std::size_t(ALayerId) < LayersFlags.size() ? LayersFlags[std::size_t(ALayerId)]
                                                                       : TSLayerSheetPrintoutFormatOptions();
}

TSSheetPrintoutRow* TSSheetPrintout::LayerRow(int ALayerId, TSGridRowKind AKind) const {
  if (ALayerId < 0 || std::size_t(ALayerId) >= LayersSheetPrintoutRows.size()) return nullptr;
  return LayersSheetPrintoutRows[std::size_t(ALayerId)][std::size_t(AKind)];
}
