// The parameter page: the banner pages of a printed response sheet or chart that state what
// was asked (title, update and creation dates, levels, values, and per scenery its interval
// and filters), two word-wrapped columns of captions and values in the item style's cells.
#include <QPainter>
#include <QTextLayout>

#include <cmath>
#include <limits>

#include "formats/sheetstyle.h"
#include "foundation/color.h"
#include "foundation/formatsettings.h"
#include "foundation/perioddate.h"
#include "printing/report.h"
#include "printing/sheetprintout.h"
#include "printing/sheetprintoutstyleprovider.h"
#include "query/query.h"
#include "query/request.h"
#include "query/scenery.h"
#include "repository/datamart.h"
#include "repository/filter.h"
#include "repository/kernelobject.h"
#include "repository/value.h"

namespace {

using ParameterBand = TSGridBandKind;
using ParameterRow = TSGridRowKind;

// Descriptions of a filter's values are appended in chunks of this many while they fit.
constexpr int ParameterValueChunk = 25;

// One text laid out in a width with the device's metrics: word break, external leading,
// no mnemonic prefix. Measuring and drawing both go through it.
class TSParameterText {
 public:
  // The layout happens once, here. A width of zero or less leaves the text on one unwrapped line,
  // which MeasureCaption uses to get a caption's full natural width.
  TSParameterText(const QString& AText, const QFont& AFont, QPaintDevice* ADevice, qreal AWidth)
      : FLayout(AText, AFont, ADevice) {
    QTextOption option;
    option.setWrapMode(AWidth > 0 ? QTextOption::WordWrap : QTextOption::NoWrap);
    FLayout.setTextOption(option);
    // The same object is measured and then drawn, so the laid-out text is kept past endLayout
    // instead of being rebuilt by Draw.
    FLayout.setCacheEnabled(true);
    FLayout.beginLayout();
    qreal y = 0;
    for (QTextLine line = FLayout.createLine(); line.isValid(); line = FLayout.createLine()) {
      line.setLeadingIncluded(true);
      // A line is laid out only once it has a width: unwrapped, the whole text is one line.
      if (AWidth > 0)
        line.setLineWidth(AWidth);
      else
        line.setNumColumns(std::numeric_limits<int>::max());
      line.setPosition(QPointF(0, y));
      // Line positions stay fractional while they add up, so rounding never accumulates over a
      // long text; only LineTop and LineBottom go to whole pixels.
      y += line.height();
      FWidth = qMax(FWidth, line.naturalTextWidth());
    }
    FLayout.endLayout();
  }
  int LineCount() const { return FLayout.lineCount(); }
  // The top and bottom of a line, in whole pixels.
  int LineTop(int AIndex) const { return int(std::floor(FLayout.lineAt(AIndex).y())); }
  int LineBottom(int AIndex) const {
    const QTextLine line = FLayout.lineAt(AIndex);
    return int(std::ceil(line.y() + line.height()));
  }
  int Height() const { return LineCount() > 0 ? LineBottom(LineCount() - 1) : 0; }
  int Width() const { return int(std::ceil(FWidth)); }
  // Draws the lines AFirst to ALast - 1 with their top AOffset above the painter's Y.
  void Draw(QPainter& APainter, int ALeft, int ATop, int AFirst, int ALast) const {
    // Each line keeps its position within the whole layout, so a caller that starts at a later
    // line must first subtract that line's LineTop from ATop, as DrawCell does.
    for (int i = AFirst; i < ALast; ++i) FLayout.lineAt(i).draw(&APainter, QPointF(ALeft, ATop));
  }

 private:
  QTextLayout FLayout;
  qreal FWidth = 0;
};

// Writes the banner pages of one request. DrawCell paints at Y and only lowers LowestBottom, so
// cells drawn one after the other stand side by side; AdvanceLine then moves Y below the lowest of
// them. Every draw needs a page opened by NewBannerPage, and EndBannerPage has to come before the
// next one is opened.
class TSParameterPageWriter {
 public:
  TSParameterPageWriter(TSSheetPrintout& ASheetPrintout, TSRequest& ARequest)
      : P(ASheetPrintout),
        R(ARequest),
        Device(ASheetPrintout.PrintoutDevice->GetHandle()),
        Style(ASheetPrintout.SheetPrintoutStyleProvider->AcquireSheetPrintoutStyle(TSBandKind::bkItem)),
        Width(ASheetPrintout.PrintArea.Width),
        Height(ASheetPrintout.PrintArea.Height) {
    TitleStyle = Style.LabelGridCellStyle(ParameterBand::gbkItem, ParameterRow::grkSectionHeader);
    CaptionStyle = Style.LabelGridCellStyle(ParameterBand::gbkItem, ParameterRow::grkBottom);
    ValueStyle = Style.DisplayGridCellStyle(ParameterBand::gbkItem, ParameterRow::grkBottom);
    // The unit of all indents and gaps follows the caption font. A font height of 30 gives U = 12,
    // hence captions indented by 24, filter captions by 48 and small gaps of 6.
    U = int(FontOf(CaptionStyle).FontHeight() / 2.5);
    TSDatamart* datamart = R.GetDatamart();
    // A request without a datamart is written with default-constructed settings, and a null list
    // separator falls back to a semicolon.
    Settings = datamart ? datamart->FormatSettings : TFormatSettings();
    Separator = QString(Settings.ListSeparator.isNull() ? QChar(u';') : Settings.ListSeparator) + u' ';
  }

  // All captions are measured before the first cell is drawn, because the value column starts at
  // one common left edge on every page. A caption added to the drawing below must be measured here
  // too, with the same indent, or it can run into the values.
  void Write() {
    const bool secondaryValues = !R.SlaveQuantityEntities.IsEmpty();
    for (const char16_t* caption : {u"Data aggiornamento", u"Data creazione", u"Livelli"})
      MeasureCaption(QString::fromUtf16(caption), 2 * U);
    if (secondaryValues) {
      MeasureCaption(QStringLiteral("Valori principali"), 2 * U);
      MeasureCaption(QStringLiteral("Valori secondari"), 2 * U);
    } else {
      MeasureCaption(QStringLiteral("Valori"), 2 * U);
    }
    MeasureCaption(QStringLiteral("Intervallo"), 2 * U);
    MeasureCaption(QStringLiteral("Filtri"), 2 * U);
    // Both sceneries are measured up front, so that the general lines and both sections share the
    // value column.
    MeasureFilterCaptions(R.PrimaryScenery());
    if (R.HasSecondaryScenery()) MeasureFilterCaptions(R.SecondaryScenery());
    // With U = 12 and a widest caption of 150 at indent 24, CaptionWidth is 174 and the values
    // start at 198.
    ValueLeft = CaptionWidth + 2 * U;

    NewBannerPage();
    DrawCell(P.Report ? P.Report->Title() : QString(), TitleStyle, 0, true);
    AdvanceLine(U / 2);
    const TSQuery* query = R.GetQuery();
    // Without a query or its kernel object the caption still prints, with an empty value beside
    // it.
    GeneralLine(QStringLiteral("Data aggiornamento"),
                query && query->KernelObject ? query->KernelObject->GetDataUpdateTimeFrame() : QString(), true);
    GeneralLine(QStringLiteral("Data creazione"),
                FormatPeriodDate(GetLongDateTimeFormat(Settings), P.FCreationDateTime, TSPeriodScale::psDay, 1, 1,
                                 Settings)
                    .toLower(),
                true);
    GeneralLine(QStringLiteral("Livelli"), Descriptions(R.LevelEntities, nullptr, false), true);
    if (secondaryValues) {
      // Both lines walk QuantityEntities and split it by membership in SlaveQuantityEntities, so
      // each keeps the order of the full list.
      GeneralLine(QStringLiteral("Valori principali"), Descriptions(R.QuantityEntities, &R.SlaveQuantityEntities, false),
                  true);
      GeneralLine(QStringLiteral("Valori secondari"), Descriptions(R.QuantityEntities, &R.SlaveQuantityEntities, true),
                  false);
    } else {
      GeneralLine(QStringLiteral("Valori"), Descriptions(R.QuantityEntities, nullptr, false), false);
    }
    DrawScenerySection(R.PrimaryScenery());
    if (R.HasSecondaryScenery()) DrawScenerySection(R.SecondaryScenery());
    EndBannerPage();
  }

 private:
  // The painter is dereferenced here and in PainterOf without a runtime check in release builds,
  // so only styles already prepared for the device may be passed.
  static const TSGridFont& FontOf(const TSGridCellStyle* AStyle) {
    Q_ASSERT(AStyle && AStyle->Painter());  // the styles were prepared for the device
    return *AStyle->Painter()->GridFont;
  }
  static const TSGridCellPainter& PainterOf(const TSGridCellStyle* AStyle) { return *AStyle->Painter(); }

  // CaptionWidth holds the furthest right edge of any caption, indent included, not just the
  // widest text.
  void MeasureCaption(const QString& AText, int AIndent) {
    const TSParameterText text(AText, FontOf(CaptionStyle).Font, Device, 0);
    CaptionWidth = qMax(CaptionWidth, AIndent + text.Width());
  }
  // Every filter a scenery section lists, active or not, so that no caption runs into the
  // value column.
  void MeasureFilterCaptions(const TSScenery* AScenery) {
    // A section that prints a short remark instead of the filters must not widen the caption
    // column for them.
    if (!ListsFilters(AScenery)) return;
    for (int i = 0; i < AScenery->Filters.Count(); ++i)
      if (const TSValue* value = static_cast<TSFilter*>(AScenery->Filters[i])->GetValue())
        MeasureCaption(value->GetDescription(), 4 * U);
  }
  // A null scenery counts as having no active filter, which lets ListsFilters read Kind only after
  // this has returned true.
  static bool HasActiveFilter(const TSScenery* AScenery) {
    for (int i = 0; AScenery && i < AScenery->Filters.Count(); ++i)
      if (static_cast<TSFilter*>(AScenery->Filters[i])->Active) return true;
    return false;
  }
  // A secondary scenery lists its own filters only in fmDouble mode; in the other modes its
  // section refers to the primary scenery. Measuring and drawing both ask this method, so they
  // agree on which captions appear.
  bool ListsFilters(const TSScenery* AScenery) const {
    return HasActiveFilter(AScenery) &&
           (AScenery->Kind != TSSceneryKind::scSecondary || R.FilterMode == TSFilterMode::fmDouble);
  }
  // The descriptions of a list's objects joined by the list separator; with AOf, only those
  // in it (AIn) or not in it.
  QString Descriptions(const TSList& AList, const TSList* AOf, bool AIn) const {
    QStringList texts;
    for (int i = 0; i < AList.Count(); ++i) {
      auto* object = static_cast<TSCaptionObject*>(AList[i]);
      // The membership test is compared with AIn: with AIn true an object missing from AOf is
      // skipped, with AIn false one found in it. A null AOf keeps them all.
      if (AOf && (AOf->IndexOf(object) >= 0) != AIn) continue;
      texts << object->GetDescription();
    }
    return texts.join(Separator);
  }

  // Caption and value are drawn from the same Y. Without AGapAfter, Y stays on this line, so
  // whatever is drawn next has to call AdvanceLine first, as DrawScenerySection does.
  void GeneralLine(const QString& ACaption, const QString& AValue, bool AGapAfter) {
    DrawCell(ACaption, CaptionStyle, 2 * U, false);
    DrawCell(AValue, ValueStyle, ValueLeft, true);
    if (AGapAfter) AdvanceLine(U / 2);
  }

  void DrawScenerySection(const TSScenery* AScenery) {
    if (!AScenery) return;
    // The band picks the colours and fonts of the whole section, so the styles are fetched again
    // here instead of using the item band's. The value column was measured with the item band's
    // caption font.
    const ParameterBand band =
        AScenery->Kind == TSSceneryKind::scSecondary ? ParameterBand::gbkSecondary : ParameterBand::gbkPrimary;
    const TSGridCellStyle* title = Style.LabelGridCellStyle(band, ParameterRow::grkSectionHeader);
    const TSGridCellStyle* caption = Style.LabelGridCellStyle(band, ParameterRow::grkBottom);
    const TSGridCellStyle* value = Style.DisplayGridCellStyle(band, ParameterRow::grkBottom);
    AdvanceLine(3 * U);
    DrawCell(AScenery->GetDescription(), title, 0, true);
    AdvanceLine(U / 2);
    DrawCell(QStringLiteral("Intervallo"), caption, 2 * U, false);
    DrawCell(AScenery->GetCaption(), value, ValueLeft, true);
    AdvanceLine(U / 2);
    if (!HasActiveFilter(AScenery)) {
      DrawCell(QStringLiteral("Filtri"), caption, 2 * U, false);
      DrawCell(QStringLiteral("Nessuno"), value, ValueLeft, true);
      return;
    }
    // Reached only with an active filter, so the scenery is a secondary one outside fmDouble mode.
    if (!ListsFilters(AScenery)) {
      DrawCell(QStringLiteral("Filtri"), caption, 2 * U, false);
      DrawCell(QStringLiteral("Vedi scenario primario"), value, ValueLeft, true);
      return;
    }
    DrawCell(QStringLiteral("Filtri"), caption, 2 * U, true);
    // One active filter is enough to list them all, inactive ones included, just as
    // MeasureFilterCaptions measured them.
    for (int i = 0; i < AScenery->Filters.Count(); ++i) {
      const auto* filter = static_cast<TSFilter*>(AScenery->Filters[i]);
      AdvanceLine(U / 2);
      DrawCell(filter->GetValue() ? filter->GetValue()->GetDescription() : QString(), caption, 4 * U, false);
      DrawCell((filter->ExcludeItems ? QStringLiteral("Filtro a esclusione") : QStringLiteral("Filtro a inclusione")) +
                   filter->ExtendedDescription,
               value, ValueLeft, true);
      // The values start directly below the line that names the filter kind, with no gap, or at
      // the top of a new page when that line ended the page.
      AdvanceLine(0);
      DrawFilterValues(*filter, value);
    }
  }

  // Fills the page greedily: whole chunks are tried first, which saves laying out the text once
  // per description, and only the chunk that overflows is tried one by one. With 60 descriptions
  // and room for 40, the chunk up to 25 fits, the one up to 50 does not, single steps reach 40,
  // that text is drawn, and a new page continues with 40 to 59.
  void DrawFilterValues(const TSFilter& AFilter, const TSGridCellStyle* AStyle) {
    const int count = AFilter.Descriptions.Count();
    // With at most one description there is nothing to split, and the filter's own description is
    // printed instead of the list.
    if (count <= 1) {
      DrawCell(AFilter.GetDescription(), AStyle, ValueLeft, true);
      return;
    }
    const auto append = [this](const QString& AText, const QString& ADescription) {
      return AText.isEmpty() ? ADescription : AText + Separator + ADescription;
    };
    QString gathered;
    int i = 0;
    while (i < count) {
      const int chunkEnd = qMin(i + ParameterValueChunk, count);
      QString chunk = gathered;
      for (int j = i; j < chunkEnd; ++j) chunk = append(chunk, AFilter.Descriptions[j]);
      if (FitsBelow(chunk, AStyle)) {
        gathered = chunk;
        i = chunkEnd;
        continue;
      }
      for (; i < chunkEnd; ++i) {
        const QString next = append(gathered, AFilter.Descriptions[i]);
        // A first description that fits nowhere is drawn across pages all the same.
        if (!gathered.isEmpty() && !FitsBelow(next, AStyle)) break;
        gathered = next;
      }
      // Only a break out of the single steps leaves i short of the chunk's end. Clearing the
      // gathered text makes the next page accept at least one description, so the loop always
      // advances.
      if (i < chunkEnd) {
        DrawCell(gathered, AStyle, ValueLeft, true);
        EndBannerPage();
        NewBannerPage();
        gathered.clear();
      }
    }
    if (!gathered.isEmpty()) DrawCell(gathered, AStyle, ValueLeft, true);
  }

  int TextRight(const TSGridCellStyle* AStyle) const { return Width - PainterOf(AStyle).DCRightMargin; }

  // Must agree with DrawCell on margins, wrapping width and the strict comparison, or text
  // gathered as fitting would move to another page when drawn. With Height 1000, Y 900 and margins
  // of 2 and 2, a text 95 high fits and one 96 high does not.
  bool FitsBelow(const QString& AText, const TSGridCellStyle* AStyle) const {
    const TSGridCellPainter& painter = PainterOf(AStyle);
    const int left = ValueLeft + painter.DCLeftMargin;
    const TSParameterText text(AText, FontOf(AStyle).Font, Device, TextRight(AStyle) - left);
    return Y + painter.DCTopMargin + text.Height() + painter.DCBottomMargin < Height;
  }

  // One cell: its background, then its text. A cell that does not fit below starts the next
  // page; one taller than a page goes on over the following pages, broken between lines.
  void DrawCell(const QString& AText, const TSGridCellStyle* AStyle, int ALeft, bool AAcross) {
    const TSGridCellPainter& painter = PainterOf(AStyle);
    const int textLeft = ALeft + painter.DCLeftMargin;
    const TSParameterText text(AText, FontOf(AStyle).Font, Device, TextRight(AStyle) - textLeft);
    // The background of a caption cell stops at the value column, while one drawn across runs to
    // the right margin. The text wraps at the right margin in both cases.
    const int cellRight = AAcross ? Width - painter.DCRightMargin : ValueLeft;
    const int outer = painter.DCTopMargin + painter.DCBottomMargin;
    int top = Y;
    // At the top of a page the cell stays where it is, however tall, since moving it would only
    // leave an empty page behind; the loop below then splits it.
    if (top + text.Height() + outer >= Height && top > 0) {
      EndBannerPage();
      NewBannerPage();
      top = 0;
    }
    int first = 0;
    while (true) {
      // The lines that fit on this page from `first` on (at least one).
      int last = qMin(first + 1, text.LineCount());
      const int base = text.LineCount() > 0 ? text.LineTop(first) : 0;
      while (last < text.LineCount() && top + painter.DCTopMargin + text.LineBottom(last) - base +
                                                painter.DCBottomMargin < Height)
        ++last;
      const int bottom = top + painter.DCTopMargin + (text.LineCount() > 0 ? text.LineBottom(last - 1) - base : 0) +
                         painter.DCBottomMargin;
      const QRect cell(ALeft, top, qMax(0, cellRight - ALeft), bottom - top);
      painter.PaintBackGround(*Canvas, cell, nullptr, false, false, false, false);
      Canvas->setPen(ColorToQColor(AStyle->FontParams.Color));
      text.Draw(*Canvas, textLeft, top + painter.DCTopMargin - base, first, last);
      // The maximum lets a wrapped value and its one-line caption share a row: the next row starts
      // below the taller, one pixel past its bottom.
      LowestBottom = qMax(LowestBottom, bottom + 1);
      if (last >= text.LineCount()) break;
      EndBannerPage();
      NewBannerPage();
      top = 0;
      first = last;
    }
  }

  // When the new position falls off the page, the following page starts at 0 and the gap is
  // dropped.
  void AdvanceLine(int AGap) {
    Y = LowestBottom + AGap;
    if (Y < Height) return;
    EndBannerPage();
    NewBannerPage();
  }

  void NewBannerPage() {
    P.BannerMetafiles.push_back(P.PrintoutDevice->CreateMetafile());
    TSMetafile& metafile = *P.BannerMetafiles.back();
    Canvas = P.PrintoutDevice->CreateMetafileCanvas(metafile);
    // Both are reset together: a LowestBottom left from the former page would make the next
    // AdvanceLine skip down the new one.
    Y = LowestBottom = 0;
  }
  // Destroying the painter ends the recording of the page's picture.
  void EndBannerPage() { Canvas.reset(); }

  TSSheetPrintout& P;
  TSRequest& R;
  QPaintDevice* Device;
  TSSheetPrintoutStyle& Style;
  const int Width;
  const int Height;
  const TSGridCellStyle* TitleStyle = nullptr;
  const TSGridCellStyle* CaptionStyle = nullptr;
  const TSGridCellStyle* ValueStyle = nullptr;
  TFormatSettings Settings;
  QString Separator;
  int U = 0;
  int CaptionWidth = 0;
  int ValueLeft = 0;
  // Null between EndBannerPage and NewBannerPage; DrawCell dereferences it unchecked.
  std::unique_ptr<QPainter> Canvas;
  int Y = 0;
  int LowestBottom = 0;
};

}  // namespace

// Without a request no banner page is added. The pages are appended to BannerMetafiles, after any
// already there.
void TSSheetPrintout::DrawParameterPage(TSRequest* ARequest) {
  if (!ARequest) return;
  TSParameterPageWriter(*this, *ARequest).Write();
}
