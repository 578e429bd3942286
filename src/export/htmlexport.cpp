// The HTML exporter: the column grid of the bands, the row sets of each level, the style
// sheet and the pages, one page per drill position.
#include "export/htmlexport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <map>
#include <set>

#include "export/exportfile.h"
#include "export/exporttask.h"
#include "export/htmlcss.h"
#include "export/htmlpictures.h"
#include "export/htmlrowset.h"
#include "export/htmlsite.h"
#include "formats/exportprefs.h"
#include "formats/formats.h"
#include "formats/sheetoptions.h"
#include "formats/sheetstyle.h"
#include "foundation/abort.h"
#include "foundation/helpers.h"
#include "foundation/paths.h"
#include "foundation/zipcrypt.h"
#include "query/band.h"
#include "query/column.h"
#include "query/display.h"
#include "query/level.h"
#include "query/section.h"
#include "query/sector.h"
#include "query/sheet.h"
#include "query/sheetstyleprovider.h"
#include "query/slice.h"
#include "query/task.h"

using namespace Qt::StringLiterals;

namespace {

// The order gives the band index used throughout: 0 items, 1 data, 2 totals. Grids, TableColumns
// and BandWidths are indexed the same way, and pages lay the bands out from left to right in this
// order, so literals such as Grids[1] or VisibleBand(2) depend on it.
constexpr std::array<TSBandKind, 3> HtmlBandKinds{TSBandKind::bkItem, TSBandKind::bkData, TSBandKind::bkTotal};
constexpr int ItemBand = 0;

// A slice group takes columns of the page only when it is shown and has a width: one of no
// width (a code slice whose columns are all hidden) must not hold the place of the group
// after it, which starts at the same position.
bool HasGridRoom(const TSSliceGroup& AGroup) {
  return AGroup.Visible && AGroup.RightSlice && AGroup.RightSlice->GetGridWidth() > 0;
}

// A page or the style sheet that could not be written completely, with the errno of the
// call that failed (thrown right after it).
struct EHtmlWriteFailed {
  QString Path;
  int Errno = errno;
};

// The entry page's name is a drill page's: one row would lose its page to it.
struct EHtmlEntryPageTaken {};

// One file of the site, written line by line (CR LF) in UTF-8.
class TSHtmlFileWriter {
 public:
  // Opening truncates an existing file of that name. The optional byte order mark goes into the
  // buffer first, ahead of any line.
  TSHtmlFileWriter(const QString& APath, bool AByteOrderMark) : FFile(APath) {
    if (!FFile.open(QIODevice::WriteOnly | QIODevice::Truncate)) throw EHtmlWriteFailed{APath};
    if (AByteOrderMark) FBuffer.append("\xEF\xBB\xBF");
  }
  // Text is gathered in memory and handed to the file once 64 KB have piled up, so the buffer can
  // exceed that size by one line at most.
  void Line(const QString& AText) {
    FBuffer.append(AText.toUtf8());
    FBuffer.append("\r\n");
    if (FBuffer.size() >= 65536) Flush();
  }
  // Must be called when the last line is in: there is no destructor that writes the rest, so a
  // writer dropped early leaves its buffered tail out of the file. QFile buffers too, which is why
  // its own flush is checked; a full disk may show up no sooner than here.
  void Close() {
    Flush();
    if (!FFile.flush() || FFile.error() != QFileDevice::NoError) throw EHtmlWriteFailed{FFile.fileName()};
    FFile.close();
  }

 private:
  void Flush() {
    // A short write counts as a failure just like an error return, so a truncated page cannot pass
    // as a finished one.
    if (FFile.write(FBuffer) != FBuffer.size()) throw EHtmlWriteFailed{FFile.fileName()};
    FBuffer.clear();
  }
  QFile FFile;
  QByteArray FBuffer;
};

// Row kinds whose cells hold values. CellHtml uses this for objects other than columns to choose
// between a display style and a label style.
bool IsValueRowKind(TSGridRowKind AKind) {
  return AKind == TSGridRowKind::grkPivot || AKind == TSGridRowKind::grkTotals || AKind == TSGridRowKind::grkTop ||
         AKind == TSGridRowKind::grkBottom;
}

// Falls back to the item kind when there is no object, no section or no section option, so the
// style lookups can be made with the result in every case.
TSGridBandKind GridBandKindOf(const TSBandObject* ABandObject) {
  const TSSection* section = ABandObject ? ABandObject->GetSection() : nullptr;
  return section && section->SectionOption ? section->SectionOption->GridBandKind : TSGridBandKind::gbkItem;
}

// The row inside a level's row set where a column is placed; columns without an option go to the
// first row.
int SectorRowIndexOf(const TSColumn* AColumn) {
  return AColumn->ColumnOption ? AColumn->ColumnOption->SectorRowIndex : 0;
}

// The rows of one layer as the pages show them.
struct TSHtmlLayerSets {
  TSLayer* Layer = nullptr;
  // Null for the last layer, which has no pages below it. Its Lines are rewritten for each drilled
  // row and then read by the pages below that row.
  std::unique_ptr<TSHTMLRowSet> Top;
  // Null when the options leave out the level's headers. WritePage fills its Lines on the page of
  // its own layer, and deeper pages repeat them.
  std::unique_ptr<TSHTMLRowSet> ColumnHeader;
  std::unique_ptr<TSHTMLRowSet> Bottom;
  // Ready-made markup, empty when level labels are off.
  QString LayersRow;
};

// One export from start to finish. Run reads the sheet, counts the pages, fixes the column grid
// and renders the shared head lines, then WritePage walks the layers recursively. Rendering a cell
// also adds the rules it needs to Css, so the style sheet can be written only after the last page.
// The levels are cursors: GotoRow, GotoPivot and SynchronizeChildLevel decide what a column's text
// is, so the order of these calls matters as much as their arguments.
class TSHtmlRun {
 public:
  TSHtmlRun(TSSheet& ASheet, TSExportPrefs& APrefs) : S(ASheet), P(APrefs) {}
  bool Run(const QString& AFolder, const QString& AFileName);

 private:
  bool Has(TSSheetFormatOption AOption) const { return SheetOptions.Contains(AOption); }
  // Null for a band that is missing or hidden; callers skip it. BuildColumnGrid does not go
  // through here, so a hidden band still has a grid, but TotalColumns and the rows leave it out.
  TSBand* VisibleBand(int ABand) const {
    TSBand* band = S.GetBand(HtmlBandKinds[std::size_t(ABand)]);
    return band && band->GetVisible() ? band : nullptr;
  }

  // ---- attributes
  QString Attribute(const char16_t* AName, const QString& AValue) const {
    // A value of several words is quoted even where values go bare.
    const QString q = AValue.contains(u' ') ? u"\""_s : Q;
    // The value is not escaped here, so this is for names and numbers made by the exporter.
    // Targets go through Href, which escapes and quotes regardless of the option. With bare
    // values, a class "r x-s0-14" is still quoted because of its space.
    return u' ' + QString::fromUtf16(AName) + u'=' + q + AValue + q;
  }
  QString Class(const QString& AValue) const { return Attribute(u"class", AValue); }
  // Style hooks are classes (an id names one element only), prefixed so that they meet no
  // other class; their rules double the class so that they outweigh "td.c" and the like,
  // as the ids they replace did.
  static QString HookClass(const QString& AHook) { return u"x-"_s + AHook; }
  static QString HookSelector(const QString& AHook) { return u'.' + HookClass(AHook) + u'.' + HookClass(AHook); }
  QString Hook(const QString& AHook) const { return Class(HookClass(AHook)); }
  QString Hook(const QString& AClass, const QString& AHook) const { return Class(AClass + u' ' + HookClass(AHook)); }
  // A span of 1 is the HTML default and is left out, as are 0 and negative values, so callers can
  // pass a computed width unchecked.
  QString Span(const char16_t* AName, int AValue) const {
    return AValue >= 2 ? Attribute(AName, QString::number(AValue)) : QString();
  }
  static QString Href(const QString& ATarget) { return u" href=\""_s + HtmlText(ATarget) + u'"'; }

  // ---- the run's parts
  // The drill pages below the layer's rows whose names begin with APrefix; throws when one
  // would be named as the entry page.
  int CountPages(TSLayer* ALayer, const QString& APrefix);
  void BuildColumnGrid();
  void TagStyles();
  QString StyleTag(const TSSheetStyle* AStyle);
  void WriteFixedRules();
  void SavePicture(const QString& AName);
  QString CellStyleId(const TSSheetStyle* ASheetStyle, const TSGridCellStyle* AStyle, TSGridBandKind ABandKind,
                      TSGridRowKind ARowKind, bool ADataCell, bool ALight, int AParity);
  void WriteLinkRules(const TSSheetStyle* ASheetStyle);
  std::unique_ptr<TSHTMLRowSet> NewSet(TSGridRowKind AKind, TSLevel* ALevel, int ARowCount) const;
  int LevelRows(const TSLevel* ALevel) const;
  std::unique_ptr<TSHTMLRowSet> BuildLevelSet(TSGridRowKind AKind, TSLevel* ALevel, int ARowCount);
  void BuildHeadLines();
  QString LayersRow(const TSLayer& ALayer, int AFirstWidth) const;
  void WriteSet(TSHTMLRowSet& ASet, int ARow, int AParity, const QString& ALink, const QString& AUp,
                const QString& ADown, TSHtmlFileWriter* ATarget, QStringList* AList = nullptr);
  QString CellHtml(const TSHTMLRowSet& ASet, const TSHTMLCell& ACell, const QString& ALink, int AParity);
  void WritePage(std::size_t ALayerIndex, const QString& APrefix);

  TSSheet& S;
  TSExportPrefs& P;
  TSSheetFormatOptions SheetOptions;
  TSExportFormatOptions Options;
  // Response sheets get the leading column with the up and down buttons and, by option, level
  // labels, section, slice and column headers and totals. For other kinds BuildHeadLines stops
  // after the pivot rows.
  bool IsResponse = true;
  bool ShowLevelLabels = false;
  // The quote placed around attribute values: a double quote, or empty when values may go bare.
  QString Q;
  TSSheetStyleProvider* Provider = nullptr;
  // The sheet style of the item band, which also supplies what belongs to no single band: page
  // background, row numbers, title, separators. Run gives up when it is null, so the other methods
  // use it without a test.
  TSSheetStyle* Reference = nullptr;
  // Between 0 and 2: one column for the buttons of a response sheet and one for row numbers.
  // WriteSet must emit the same cells in its first row.
  int LeadingColumns = 0;
  bool BandSeparator = false;
  // Full width of the table in HTML columns, with repeated pivots and separators counted. Title,
  // label and separator rows span it, so it has to be set before BuildHeadLines runs.
  int TotalColumns = 0;
  TSColumnKind LinkColumnKind = TSColumnKind::ckCounter;
  // Per band, the sorted distinct left and right edges of its columns in sheet units. A grid of n
  // edges makes n - 1 table columns, kept in TableColumns.
  std::array<TSHTMLColumnGrid, 3> Grids;
  std::array<int, 3> TableColumns{};
  std::array<int, 3> BandWidths{};
  // Table rows one data row of a level takes, which is more than 1 when columns are stacked. Read
  // it through LevelRows, which turns a missing or zero entry into 1.
  std::map<const TSLevel*, int> LevelRowCounts;
  int SliceHeaderRows = 0;
  int ColumnHeaderRows = 0;
  std::map<const TSSheetStyle*, QString> Tags;
  int TagCounter = 0;
  // Pairs of a cell style and its light flag whose rules are already in Css.
  std::set<std::pair<const TSGridCellStyle*, bool>> WrittenStyles;
  bool LinkRulesWritten = false;
  bool LinkUsesDescriptionColor = false;
  // Grows while cells are rendered, and is written out after the pages.
  TSHtmlStyleSheet Css;
  // Everything from the doctype down to the totals row. It is rendered once and copied to the top
  // of each page.
  QStringList HeadLines;
  // Indexed by depth, with the entry page at 0. It is complete before WritePage starts, because
  // WritePage holds a reference to an element across its recursion and a growing vector would
  // invalidate it.
  std::vector<TSHtmlLayerSets> LayerSets;
  TSLayer* First = nullptr;
  TSLayer* Last = nullptr;
  TSHtmlSiteFolder Site;
  QString EntryPage;
};

// Walks the levels the way WritePage later does: a row is selected first, then the child level is
// synchronized to it, since the child's row count depends on that. The last layer has no pages
// below it and ends the recursion. Running this before anything is written lets a name clash stop
// the export before the first page.
int TSHtmlRun::CountPages(TSLayer* ALayer, const QString& APrefix) {
  if (!ALayer || ALayer == Last) return 0;
  TSLevel* level = ALayer->RightLevel();
  if (!level) return 0;
  int pages = 0;
  for (int r = 0; r < level->RowCount(); ++r) {
    level->GotoRow(r, true, false);
    if (level->IsPackRow()) continue;
    // The drill page's name as WritePage gives it. Names differing in case only collide too,
    // since a site is copied onto file systems that ignore case.
    const QString name = APrefix + IntToBase36(quint64(r));
    // With the entry page named "5", row 5 of the first level would overwrite it. Below that level
    // names carry their parents, so row 3 under row 0 is "0_3".
    if (level->LevelKind == TSLevelKind::lvMaster && (name + u".htm"_s).compare(EntryPage, Qt::CaseInsensitive) == 0)
      throw EHtmlEntryPageTaken();
    level->SynchronizeChildLevel(true);
    pages += 1 + CountPages(ALayer->ChildLayer, name + u'_');
  }
  return pages;
}

// Turns the free positions of the sheet's columns into an HTML table. Every column edge becomes a
// grid line, and cells later span as many grid columns as lie between their edges. BuildLevelSet
// and BuildHeadLines advance their offsets by the same rules as here; a change to which sections
// or groups count must be made in all of them, or cells are placed at positions the grid does not
// know.
void TSHtmlRun::BuildColumnGrid() {
  int dataRowMax = 0;
  bool description = false, code = false;
  for (int b = 0; b < 3; ++b) {
    TSBand* band = S.GetBand(HtmlBandKinds[std::size_t(b)]);
    if (!band) continue;
    std::vector<int> positions;
    int offset = 0;
    // In pivot mode the data band's own sector supplies the columns above the data. Their
    // positions count from the band's left edge, so no offset is added, and their edges merge with
    // those of the sections below.
    if (S.PivotMode && band->Kind == TSBandKind::bkData && band->Sector && S.PivotLevel) {
      LevelRowCounts[S.PivotLevel] = band->Sector->VisibleRowCount;
      for (TSColumn* column : band->Sector->VisibleColumns) {
        positions.push_back(column->GetGridLeft());
        positions.push_back(column->GetGridLeft() + column->GetGridWidth());
      }
    }
    for (const auto& section : band->Sections) {
      if (!section->GetVisible()) continue;
      // A section without slice groups still takes up its width, as one blank column, so that the
      // sections after it stay in place.
      if (section->SliceGroups.empty()) {
        const int width = section->GetGridWidth();
        positions.push_back(offset);
        positions.push_back(offset + width);
        offset += width;
        continue;
      }
      for (const auto& group : section->SliceGroups) {
        if (!HasGridRoom(*group)) continue;
        SliceHeaderRows = std::max(SliceHeaderRows, group->VisibleHeaderCount());
        for (TSSliceSector* sector : group->RightSlice->IndipendentSectors) {
          // The item band counts as one header row however many rows its sector has, because the
          // column header row shows slice headers there instead of columns.
          ColumnHeaderRows =
              std::max(ColumnHeaderRows, band->Kind == TSBandKind::bkItem ? 1 : int(sector->VisibleRowCount));
          int& rows = LevelRowCounts[sector->GetLevel()];
          rows = std::max(rows, int(sector->VisibleRowCount));
          if (band->Kind != TSBandKind::bkItem) dataRowMax = std::max(dataRowMax, int(sector->VisibleRowCount));
          for (TSColumn* column : sector->VisibleColumns) {
            // Columns of a hidden slice add no edges. BuildLevelSet skips the same ones.
            if (!column->Slice || !column->Slice->GetVisible()) continue;
            positions.push_back(offset + column->GetGridLeft());
            positions.push_back(offset + column->GetGridLeft() + column->GetGridWidth());
            const TSColumnKind kind = column->GetKind();
            description = description || kind == TSColumnKind::ckDescription;
            code = code || kind == TSColumnKind::ckCode;
          }
        }
        offset += group->RightSlice->GetGridWidth();
      }
    }
    BandWidths[std::size_t(b)] = offset;
    // Two columns at 0-80 and 80-200 with a third at 0-200 stacked below give the edges 0, 80, 80,
    // 200, 0, 200. Sorted and freed of duplicates they are 0, 80, 200: two table columns, both of
    // which the third cell covers. The max keeps a band without edges at 0 instead of -1.
    std::sort(positions.begin(), positions.end());
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    TableColumns[std::size_t(b)] = std::max(0, int(positions.size()) - 1);
    Grids[std::size_t(b)] = std::move(positions);
  }
  // A data row is as high as its tallest sector outside the item band, so levels with rows are
  // raised to that maximum: with a maximum of 3, a level of 1 row becomes 3. Levels at 0 are left
  // alone here.
  for (auto& [level, rows] : LevelRowCounts)
    if (rows >= 1) rows = std::max(rows, dataRowMax);
  // The drill link goes on one kind of column, the most telling one that is visible: description,
  // then code, then counter.
  LinkColumnKind = description ? TSColumnKind::ckDescription : code ? TSColumnKind::ckCode : TSColumnKind::ckCounter;
}

// Gives a sheet style a short name, "s0", "s1" and so on, at first sight and the same one
// afterwards. Cell style names begin with it, so that equal cell style numbers in two sheet styles
// do not meet.
QString TSHtmlRun::StyleTag(const TSSheetStyle* AStyle) {
  auto found = Tags.find(AStyle);
  if (found != Tags.end()) return found->second;
  const QString tag = u's' + IntToBase36(quint64(TagCounter++));
  Tags.emplace(AStyle, tag);
  // A newly tagged style has none of its rules written yet.
  for (const TSGridCellStyle* cellStyle : AStyle->GridCellStyles()) {
    // The written marks are kept per cell style and not per tag. Rules already written carry
    // another tag in their selector and would not match the new names, so both the normal and the
    // light mark are cleared.
    WrittenStyles.erase({cellStyle, false});
    WrittenStyles.erase({cellStyle, true});
  }
  return tag;
}

// Tags the known styles up front, in a fixed order, so their names do not depend on which cell is
// rendered first. A style that turns up later still gets its tag from CellStyleId.
void TSHtmlRun::TagStyles() {
  for (const TSSheetStyle* style : Provider->BandSheetStyles)
    if (style) StyleTag(style);
  if (S.SheetCustomization)
    for (const TSSheetStyle* style : S.SheetCustomization->SheetStyles) StyleTag(style);
}

// The picture lies in the same folder as sheet.css, whose background rules name it by file name
// alone.
void TSHtmlRun::SavePicture(const QString& AName) {
  const QString path = Site.FilePath(AName + u".png"_s);
  QFile out(path);
  const QByteArray png = HtmlPicturePng(AName);
  if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(png) != png.size() || !out.flush())
    throw EHtmlWriteFailed{path};
}

// Adds the rules that do not depend on the data: page, tables, buttons, alignment classes and
// pictures. It needs Reference, BandSeparator and ShowLevelLabels to be set.
void TSHtmlRun::WriteFixedRules() {
  const QString b = HtmlColor(Reference->Color(TSSheetStyleColor::sscBackground));
  Css.AddRule(u"body"_s, {{u"background-color"_s, b},
                          {u"font-family"_s, u"helvetica, arial, sans-serif"_s},
                          {u"margin-left"_s, u"4px"_s},
                          {u"margin-top"_s, u"4px"_s}});
  TSCssDeclarations sheet{{u"background-color"_s, b}};
  if (Reference->CollapseBorders()) sheet.emplace_back(u"border-collapse"_s, u"collapse"_s);
  sheet.emplace_back(u"border-spacing"_s, u"0px"_s);
  sheet.emplace_back(u"margin-top"_s, u"4px"_s);
  Css.AddRule(u"table.sheet"_s, sheet);
  Css.AddRule(u"table.layers"_s,
              {{u"background-color"_s, b}, {u"border-spacing"_s, u"0px"_s}, {u"margin-top"_s, u"4px"_s}});
  // The classes "h" and "i" are small floating boxes at the left and right edge; "f" is a 17px
  // button and "K" the place of an external link. All of them get their picture from a separate
  // hook class.
  Css.AddRule(u"a.h"_s, {{u"width"_s, u"11px"_s}, {u"height"_s, u"7px"_s}, {u"float"_s, u"left"_s},
                         {u"margin-right"_s, u"4px"_s}});
  Css.AddRule(u"a.i"_s, {{u"width"_s, u"11px"_s}, {u"height"_s, u"7px"_s}, {u"float"_s, u"right"_s},
                         {u"margin-left"_s, u"4px"_s}});
  const TSCssDeclarations button{{u"display"_s, u"block"_s},
                                 {u"width"_s, u"17px"_s},
                                 {u"height"_s, u"17px"_s},
                                 {u"margin"_s, u"0 auto"_s},
                                 {u"background-repeat"_s, u"no-repeat"_s}};
  Css.AddRule(u"a.f"_s, button);
  // Shifting the background by the button's own width of 17px shows the part of the picture to the
  // right of the normal state, so no second file is needed for hovering.
  Css.AddRule(u"a.f:hover"_s, {{u"background-position"_s, u"-17px 0"_s}});
  Css.AddRule(u"div.f"_s, button);
  const TSCssDeclarations link{{u"display"_s, u"block"_s},    {u"float"_s, u"left"_s},
                               {u"width"_s, u"19px"_s},       {u"height"_s, u"16px"_s},
                               {u"margin"_s, u"0 auto"_s},    {u"background-repeat"_s, u"no-repeat"_s}};
  Css.AddRule(u"a.K"_s, link);
  Css.AddRule(u"div.K"_s, link);
  Css.AddRule(u"td.c"_s, {{u"text-align"_s, u"center"_s}});
  Css.AddRule(u"td.r"_s, {{u"text-align"_s, u"right"_s}});
  Css.AddRule(u"td.t"_s, {{u"vertical-align"_s, u"top"_s}});
  Css.AddRule(u"td.g"_s, {{u"height"_s, u"1px"_s}});
  if (Reference->RowSeparatorHeight >= 1)
    Css.AddRule(u"td.e"_s, {{u"height"_s, QString::number(Reference->RowSeparatorHeight) + u"px"_s}});
  for (const char16_t* name : HtmlPictureNames) {
    const QString picture = QString::fromUtf16(name);
    Css.AddRule(HookSelector(picture), {{u"background-image"_s, u"url("_s + picture + u".png)"_s}});
    SavePicture(picture);
  }
  if (BandSeparator) Css.AddRule(HookSelector(u"a"_s), {{u"width"_s, QString::number(Reference->BandSeparatorWidth) + u"px"_s}});
  // Hook "c" is the neutral cell with no border and the page's background. CellStyleId returns it
  // when a style is missing, and filler cells use it too.
  Css.AddRule(HookSelector(u"c"_s), {{u"border"_s, u"none"_s}, {u"background-color"_s, b}});
  // Title and level labels use the styling of a section header in the item band. A style that is
  // not set gets no rule, and its cells then look as the browser draws them.
  const auto headRule = [&](const QString& ASelector, const TSGridCellStyle* AStyle) {
    if (!AStyle) return;
    TSHtmlCellStyleUse use;
    use.Style = AStyle;
    use.SheetStyle = Reference;
    use.BandKind = TSGridBandKind::gbkItem;
    use.RowKind = TSGridRowKind::grkSectionHeader;
    Css.AddRule(ASelector, CellStyleDeclarations(use, Options.Contains(TSExportFormatOption::efoMultiLineCells),
                                                 Options.Contains(TSExportFormatOption::efoMultiLineHeaders)));
  };
  if (Has(TSSheetFormatOption::sfoShowTitle)) headRule(HookSelector(u"j"_s), Reference->TitleGridCellStyle());
  if (IsResponse && ShowLevelLabels) headRule(HookSelector(u"d"_s), Reference->LevelLabelGridCellStyle());
}

// Returns the class name of a cell and, as a side effect, adds its rules to Css when they are due.
// Calls must therefore come before the style sheet is written out.
QString TSHtmlRun::CellStyleId(const TSSheetStyle* ASheetStyle, const TSGridCellStyle* AStyle,
                               TSGridBandKind ABandKind, TSGridRowKind ARowKind, bool ADataCell, bool ALight,
                               int AParity) {
  if (!ASheetStyle || !AStyle) return u"c"_s;
  const QString tag = StyleTag(ASheetStyle) + u'-';
  const auto idOf = [&](int AParityOf) {
    // The last decimal digit holds the variant: 0 normal, 1 odd, 2 light, 3 light and odd. Style
    // 4, light, in an odd row gives 4 * 10 + 2 + 1 = 43, which is "17" in base 36, so with tag
    // "s0-" the name is "s0-17". Variants stay below 10 and cannot run into the next style's
    // numbers.
    return tag + IntToBase36(quint64(AStyle->Id) * 10 + (ALight ? 2 : 0) + quint64(AParityOf));
  };
  // A style's rules are written when it is first used with parity 0; value rows that
  // alternate get the odd rule at the same time.
  if (AParity == 0 && WrittenStyles.insert({AStyle, ALight}).second) {
    TSHtmlCellStyleUse use{AStyle, ASheetStyle, ABandKind, ARowKind, ADataCell, ALight, 0};
    const bool cells = Options.Contains(TSExportFormatOption::efoMultiLineCells);
    const bool headers = Options.Contains(TSExportFormatOption::efoMultiLineHeaders);
    Css.AddRule(HookSelector(idOf(0)), CellStyleDeclarations(use, cells, headers));
    if (ARowKind == TSGridRowKind::grkTop || ARowKind == TSGridRowKind::grkBottom) {
      use.Parity = 1;
      Css.AddRule(HookSelector(idOf(1)), CellStyleDeclarations(use, cells, headers));
    }
  }
  return idOf(AParity);
}

// Link colours are page-wide, so the first sheet style that reaches this point decides them and
// later calls do nothing. A null style does not use up that one chance.
void TSHtmlRun::WriteLinkRules(const TSSheetStyle* ASheetStyle) {
  if (LinkRulesWritten || !ASheetStyle) return;
  LinkRulesWritten = true;
  LinkUsesDescriptionColor = ASheetStyle->Options.Contains(TSSheetStyleOption::ssoUseDescriptionTextColor);
  // With "inherit" a link takes the text colour of its cell instead of the browser's link colour.
  const QString color =
      LinkUsesDescriptionColor ? HtmlColor(ASheetStyle->Color(TSSheetStyleColor::sscDescriptionText)) : u"inherit"_s;
  Css.AddRule(u"a:link"_s, {{u"color"_s, color}, {u"text-decoration"_s, u"none"_s}});
  Css.AddRule(u"a:visited"_s, {{u"color"_s, color}, {u"text-decoration"_s, u"none"_s}});
  Css.AddRule(u"a:hover"_s, {{u"color"_s, HtmlColor(ASheetStyle->Color(TSSheetStyleColor::sscHotText))},
                             {u"text-decoration"_s, u"none"_s}});
  if (LinkUsesDescriptionColor)
    Css.AddRule(HookSelector(u"b"_s), {{u"color"_s, HtmlColor(ASheetStyle->Color(TSSheetStyleColor::sscDescriptionText))}});
}

std::unique_ptr<TSHTMLRowSet> TSHtmlRun::NewSet(TSGridRowKind AKind, TSLevel* ALevel, int ARowCount) const {
  return std::make_unique<TSHTMLRowSet>(AKind, ALevel, ARowCount, TableColumns);
}

// At least 1, also for a null or unknown level, so that a row set has a row to hold its cells.
int TSHtmlRun::LevelRows(const TSLevel* ALevel) const {
  const auto found = LevelRowCounts.find(ALevel);
  return std::max(1, found == LevelRowCounts.end() ? 0 : found->second);
}

// Lays out the cells of one level as a pattern, independent of the current row. Texts of data
// columns are left empty here and are fetched by CellHtml for the row and pivot then selected, so
// one set serves all rows of the level.
std::unique_ptr<TSHTMLRowSet> TSHtmlRun::BuildLevelSet(TSGridRowKind AKind, TSLevel* ALevel, int ARowCount) {
  auto set = NewSet(AKind, ALevel, ARowCount);
  for (int b = 0; b < 3; ++b) {
    TSBand* band = VisibleBand(b);
    if (!band) continue;
    const TSHTMLColumnGrid& grid = Grids[std::size_t(b)];
    if (b == ItemBand && AKind == TSGridRowKind::grkTotals) {
      // A totals row has no items of its own. A cell without an object fills the band and is drawn
      // in the neutral style.
      if (!grid.empty()) set->Place(b, grid, grid.front(), 0, nullptr);
      continue;
    }
    int offset = 0;
    for (const auto& section : band->Sections) {
      if (!section->GetVisible()) continue;
      if (section->SliceGroups.empty()) {
        offset += section->GetGridWidth();
        continue;
      }
      for (const auto& group : section->SliceGroups) {
        if (!HasGridRoom(*group)) continue;
        TSSliceSector* sector = ALevel ? group->RightSlice->Sector(ALevel->Id) : nullptr;
        bool placed = false;
        if (sector)
          for (TSColumn* column : sector->VisibleColumns) {
            if (!column->Slice || !column->Slice->GetVisible()) continue;
            placed = true;
            const bool header = AKind == TSGridRowKind::grkColumnHeader;
            // Display columns carry their caption in the header set and fetch their value
            // elsewhere; other columns do the opposite, showing their caption in the value rows
            // and staying blank in the header.
            const QString text = header == column->IsDisplayColumn() ? column->GetHeader() : QString();
            set->Place(b, grid, offset + column->GetGridLeft(), SectorRowIndexOf(column), column, text);
          }
        // The level has a sector here but no visible column in it, so the sector itself takes the
        // place and its style still covers the area.
        if (sector && !placed) set->Place(b, grid, offset, 0, sector);
        offset += group->RightSlice->GetGridWidth();
      }
    }
  }
  set->Complete(Grids);
  return set;
}

// A row naming the levels of a layer, as a small table nested in one wide cell. AFirstWidth
// columns to its left are covered by a neutral cell, which is left out for a width of 0.
QString TSHtmlRun::LayersRow(const TSLayer& ALayer, int AFirstWidth) const {
  QString row = u"<tr>"_s;
  // This cell has no end tag: HTML lets the next cell close it.
  if (AFirstWidth > 0) row += u"<td"_s + Hook(u"c"_s) + Span(u"colspan", AFirstWidth) + u'>';
  row += u"<td"_s + Hook(u"c"_s) + Span(u"colspan", TotalColumns - AFirstWidth) + u"><table"_s + Class(u"layers"_s) +
         u"><tr>"_s;
  for (const TSLevel* level : ALayer.Levels) row += u"<td"_s + Hook(u"d"_s) + u'>' + HtmlText(level->Description()) + u"</td>"_s;
  return row + u"</tr></table></td></tr>"_s;
}

// Renders the part all pages have in common. The grids, TotalColumns and the link column kind must
// be final, since the rows are turned into text here and not computed again.
void TSHtmlRun::BuildHeadLines() {
  const QString title = HtmlText(S.GetDescription());
  HeadLines << u"<!DOCTYPE html>"_s << u"<html>"_s << u"<head>"_s << u"<meta charset=\"UTF-8\" />"_s
            << u"<title>"_s + title + u"</title>"_s
            << u"<link rel=\"stylesheet\" type=\"text/css\" href=\"sheet.css\">"_s << u"</head>"_s << u"<body>"_s
            << u"<div"_s + Class(u"sheet"_s) + u'>' << u"<table"_s + Class(u"sheet"_s) + u'>';
  if (Has(TSSheetFormatOption::sfoShowTitle))
    HeadLines << u"<tr><td"_s + Span(u"colspan", TotalColumns) + Hook(u"j"_s) + u'>' + title + u"</td></tr>"_s;

  // Completes and renders a set placed by hand. The row number -1 marks a heading, which gets
  // neither a number nor buttons.
  const auto write = [&](std::unique_ptr<TSHTMLRowSet> ASet) {
    ASet->Complete(Grids);
    WriteSet(*ASet, -1, 0, {}, {}, {}, nullptr, &HeadLines);
  };
  const auto itemFiller = [&](TSHTMLRowSet& ASet) {
    if (!Grids[ItemBand].empty() && VisibleBand(ItemBand)) ASet.Place(ItemBand, Grids[ItemBand], Grids[ItemBand].front(), 0, nullptr);
  };
  TSBand* data = S.DataBand;
  if (S.PivotMode && S.PivotLevel && data) {
    // The labels start where the data begins, so the left cell covers the leading columns, the
    // item band and its separator.
    if (ShowLevelLabels && S.PivotLevel->Layer)
      HeadLines << LayersRow(*S.PivotLevel->Layer, LeadingColumns + TableColumns[ItemBand] + (BandSeparator ? 1 : 0));
    auto set = NewSet(TSGridRowKind::grkPivot, S.PivotLevel, LevelRows(S.PivotLevel));
    itemFiller(*set);
    if (data->Sector)
      for (TSColumn* column : data->Sector->VisibleColumns)
        set->Place(1, Grids[1], column->GetGridLeft(), SectorRowIndexOf(column), column,
                   column->IsDisplayColumn() ? QString() : column->GetHeader());
    if (TSBand* total = VisibleBand(2); total && !Grids[2].empty())
      set->Place(2, Grids[2], Grids[2].front(), 0, total, total->GetHeader());
    write(std::move(set));
  }
  // From here on come the headings of response sheets.
  if (!IsResponse) return;
  if (Has(TSSheetFormatOption::sfoShowSectionHeaders)) {
    auto set = NewSet(TSGridRowKind::grkSectionHeader, nullptr, 1);
    itemFiller(*set);
    for (int b = 1; b < 3; ++b) {
      TSBand* band = VisibleBand(b);
      if (!band) continue;
      int offset = 0;
      for (const auto& section : band->Sections) {
        // A section of no width begins where the next one does, so giving it a cell would take
        // that one's place.
        if (!section->GetVisible() || section->GetGridWidth() == 0) continue;
        set->Place(b, Grids[std::size_t(b)], offset, 0, section.get(), section->GetHeader());
        offset += section->GetGridWidth();
      }
    }
    write(std::move(set));
  }
  // Slice headers stacked from the top at their group's place.
  const auto sliceHeaders = [&](TSHTMLRowSet& ASet, int ABand, const TSSection& ASection, int& AOffset) {
    for (const auto& group : ASection.SliceGroups) {
      if (!HasGridRoom(*group)) continue;
      int row = 0;
      for (TSSlice* slice : group->Slices)
        if (slice->GetVisible() && slice->GetHeaderVisible())
          ASet.Place(ABand, Grids[std::size_t(ABand)], AOffset, row++, slice, slice->GetHeader());
      AOffset += group->RightSlice->GetGridWidth();
    }
  };
  if (Has(TSSheetFormatOption::sfoShowSliceHeaders)) {
    auto set = NewSet(TSGridRowKind::grkSliceHeader, nullptr, SliceHeaderRows);
    if (TSSection* items = S.ItemsSection(); items && !Grids[ItemBand].empty() && VisibleBand(ItemBand))
      set->Place(ItemBand, Grids[ItemBand], Grids[ItemBand].front(), 0, items,
                 SheetSystemStrings(items)[std::size_t(Ord(TSSystemStringKind::sskBandItem))]);
    for (int b = 1; b < 3; ++b)
      if (TSBand* band = VisibleBand(b)) {
        int offset = 0;
        for (const auto& section : band->Sections)
          if (section->GetVisible()) {
            if (section->SliceGroups.empty())
              offset += section->GetGridWidth();
            else
              sliceHeaders(*set, b, *section, offset);
          }
      }
    write(std::move(set));
  }
  // Column headers and totals describe data columns, so both are dropped when the data band has no
  // width.
  const bool dataWide = data && BandWidths[1] > 0;
  if (dataWide && Has(TSSheetFormatOption::sfoShowColumnHeaders)) {
    auto set = NewSet(TSGridRowKind::grkColumnHeader, nullptr, ColumnHeaderRows);
    for (int b = 0; b < 3; ++b) {
      TSBand* band = VisibleBand(b);
      if (!band) continue;
      int offset = 0;
      for (const auto& section : band->Sections) {
        if (!section->GetVisible()) continue;
        if (section->SliceGroups.empty()) {
          offset += section->GetGridWidth();
          continue;
        }
        // Items are headed by their slices, so this band repeats the slice headers beside the
        // captions of the data columns.
        if (b == ItemBand) {
          sliceHeaders(*set, b, *section, offset);
          continue;
        }
        for (const auto& group : section->SliceGroups) {
          if (!HasGridRoom(*group)) continue;
          for (TSSliceSector* sector : group->RightSlice->IndipendentSectors)
            for (TSColumn* column : sector->VisibleColumns)
              set->Place(b, Grids[std::size_t(b)], offset + column->GetGridLeft(), SectorRowIndexOf(column), column,
                         column->IsDisplayColumn() ? column->GetHeader() : QString());
          offset += group->RightSlice->GetGridWidth();
        }
      }
    }
    write(std::move(set));
  }
  // A pivot sheet takes its totals from the pivot level, while the row height comes from the first
  // level, whose columns they stand above.
  TSLevel* totals = S.PivotMode ? S.PivotLevel : S.TotalsLevel();
  if (dataWide && Has(TSSheetFormatOption::sfoShowTotals) && totals) {
    TSLevel* levelZero = S.Levels.empty() ? nullptr : S.Levels.front().get();
    // BuildLevelSet has already completed this set, so it goes straight to WriteSet instead of
    // through the helper above, which would complete it again.
    WriteSet(*BuildLevelSet(TSGridRowKind::grkTotals, totals, LevelRows(levelZero)), -1, 0, {}, {}, {}, nullptr,
             &HeadLines);
  }
}

// Renders a set for the row its level is currently on; the caller has to select that row first.
// The lines are kept in the set for deeper pages and also go to the file or the list, if one is
// given. AUp and ADown are the pages of the neighbouring rows; ALink is where the row's text
// leads.
void TSHtmlRun::WriteSet(TSHTMLRowSet& ASet, int ARow, int AParity, const QString& ALink, const QString& AUp,
                         const QString& ADown, TSHtmlFileWriter* ATarget, QStringList* AList) {
  ASet.Lines.clear();
  const bool valueSet = ASet.Level && !IsHeaderGridRowKind(ASet.GridRowKind);
  const int rows = ASet.RowCount;
  for (int r = 0; r < rows; ++r) {
    QString line = u"<tr>"_s;
    // The button cell and the number cell are emitted once, in the first table row, and span the
    // remaining rows of the set.
    if (r == 0 && IsResponse) {
      line += u"<td"_s + Hook(u"t"_s, u"c"_s) + Span(u"rowspan", rows) + u'>';
      // With neither neighbour the cell stays empty. With one of them both buttons are drawn, the
      // missing direction as a plain picture without a link.
      if (!AUp.isEmpty() || !ADown.isEmpty()) {
        line += u"<div"_s + (AUp.isEmpty() ? Hook(u"f"_s, u"bud"_s) + u'>'
                                           : u"><a"_s + Hook(u"f"_s, u"bun"_s) + Href(AUp) + u"></a>"_s) +
                u"</div>"_s;
        line += u"<div"_s + (ADown.isEmpty() ? Hook(u"f"_s, u"bdd"_s) + u'>'
                                             : u"><a"_s + Hook(u"f"_s, u"bdn"_s) + Href(ADown) + u"></a>"_s) +
                u"</div>"_s;
      }
      line += u"</td>"_s;
    }
    if (r == 0 && Has(TSSheetFormatOption::sfoShowRowNumbers)) {
      line += u"<td"_s + Span(u"rowspan", rows);
      // Row numbers are shown counting from 1. Slice and column headers get a styled blank in this
      // column, other headings the neutral one.
      if (ARow >= 0) {
        const TSGridCellStyle* style = Reference->DisplayGridCellStyle(TSGridBandKind::gbkIndicator, ASet.GridRowKind);
        line += Hook(u"r"_s,
                     CellStyleId(Reference, style, TSGridBandKind::gbkIndicator, ASet.GridRowKind, true, false, AParity)) +
                u'>' + QString::number(ARow + 1) + u"</td>"_s;
      } else if (ASet.GridRowKind == TSGridRowKind::grkSliceHeader ||
                 ASet.GridRowKind == TSGridRowKind::grkColumnHeader) {
        const TSGridCellStyle* style = Reference->LabelGridCellStyle(TSGridBandKind::gbkIndicator, ASet.GridRowKind);
        line += Hook(CellStyleId(Reference, style, TSGridBandKind::gbkIndicator, ASet.GridRowKind, false, false, 0)) +
                u">&nbsp;</td>"_s;
      } else {
        line += Hook(u"c"_s) + u"></td>"_s;
      }
    }
    for (int b = 0; b < 3; ++b) {
      TSBand* band = VisibleBand(b);
      if (!band) continue;
      const TSBandKind kind = HtmlBandKinds[std::size_t(b)];
      // The band's columns are repeated for each pivot position, and once when it has none. Level
      // and style provider must both be moved before the cells are rendered, because CellHtml
      // reads the value from one and the style from the other.
      for (int p = 0; p < std::max(1, int(band->PivotCount)); ++p) {
        if (valueSet) ASet.Level->GotoPivot(kind, p, true);
        Provider->GotoPivot(kind, p);
        for (int c = 0; c < ASet.ColumnCount(b); ++c)
          if (const TSHTMLCell* cell = ASet.Cell(b, c, r)) line += CellHtml(ASet, *cell, ALink, AParity);
        if (BandSeparator) line += u"<td><div"_s + Hook(u"a"_s) + u"></div></td>"_s;
      }
    }
    line += u"</tr>"_s;
    ASet.Lines << line;
    if (ATarget) ATarget->Line(line);
    if (AList) *AList << line;
  }
  // A thin row parts data rows that take several table rows; single-row data needs none. It is not
  // stored in the set's Lines.
  if (ASet.GridRowKind == TSGridRowKind::grkBottom && rows > 1 && Reference->RowSeparatorHeight >= 1) {
    const QString separator = u"<tr><td"_s + Span(u"colspan", TotalColumns) + Class(u"e"_s) + u"></td></tr>"_s;
    if (ATarget) ATarget->Line(separator);
    if (AList) *AList << separator;
  }
}

// Chooses text, style and alignment of one cell for the current row and pivot. Text is escaped as
// soon as it is fetched, and markup is wrapped around it afterwards; escaping later would show the
// tags as text.
QString TSHtmlRun::CellHtml(const TSHTMLRowSet& ASet, const TSHTMLCell& ACell, const QString& ALink, int AParity) {
  QString id = u"c"_s;
  QString cls;
  QString text = HtmlText(ACell.Text);
  QString block;
  const TSGridRowKind rowKind = ASet.GridRowKind;
  if (TSBandObject* object = ACell.BandObject) {
    const TSGridBandKind gridBand = GridBandKindOf(object);
    const bool light = ACell.ApplyBandLightAdjustment();
    const TSSheetStyle* sheetStyle = nullptr;
    const TSGridCellStyle* style = nullptr;
    bool dataCell = false;
    if (object->SheetObjectKind() == TSSheetObjectKind::sokColumn) {
      auto* column = static_cast<TSColumn*>(object);
      if (rowKind == TSGridRowKind::grkColumnHeader) {
        // The caption of a display column is styled by the column, and the blank header above
        // another column by its slice.
        sheetStyle = Provider->GetSheetStyle(column->IsDisplayColumn() ? static_cast<TSBandObject*>(column)
                                                                       : static_cast<TSBandObject*>(column->Slice));
        style = sheetStyle ? sheetStyle->LabelGridCellStyle(gridBand, rowKind) : nullptr;
        const TSColumnKind kind = column->GetKind();
        if (column->IsDisplayColumn() && style &&
            style->Options.Contains(TSGridCellStyleOption::gcsoAutoHorizontalAlignment) &&
            (kind == TSColumnKind::ckCounter || kind == TSColumnKind::ckQuantity))
          cls = u"c"_s;
      } else if (column->IsDisplayColumn()) {
        auto* displayColumn = static_cast<TSDisplayColumn*>(column);
        dataCell = true;
        sheetStyle = Provider->GetSheetStyle(column);
        TSAlarmKind alarm = TSAlarmKind::akNone;
        QString value;
        auto* quantity = dynamic_cast<TSQuantityColumn*>(displayColumn);
        // In alarm mode a quantity with an alarm option supplies its text and its alarm together.
        // As long as the kind stays akNone, the normal display style applies.
        if (quantity && S.SheetModes.Contains(TSSheetMode::smAlarm) && quantity->AlarmOption)
          value = quantity->GetAlarmText(alarm);
        else
          value = displayColumn->GetText();
        if (sheetStyle)
          style = alarm != TSAlarmKind::akNone ? sheetStyle->AlarmGridCellStyle(alarm, rowKind)
                                               : sheetStyle->DisplayGridCellStyle(gridBand, rowKind);
        text = HtmlText(value);
        // Quantities skip all of this: no automatic alignment class, no drill link and no external
        // link.
        if (!quantity) {
          if (style && style->Options.Contains(TSGridCellStyleOption::gcsoAutoHorizontalAlignment)) {
            const TSHorizontalAlignment align = displayColumn->GetDefaultHorizontalAlignment();
            if (align == TSHorizontalAlignment::haCenter) cls = u"c"_s;
            if (align == TSHorizontalAlignment::haRight) cls = u"r"_s;
          }
          if (column->GetKind() == LinkColumnKind && rowKind != TSGridRowKind::grkPivot) {
            // Has to precede the test of LinkUsesDescriptionColor below, because this call sets
            // it.
            WriteLinkRules(sheetStyle);
            if (!ALink.isEmpty())
              text = u"<a"_s + Href(ALink) + u'>' + (text.isEmpty() ? u"............"_s : text) + u"</a>"_s;
            else if (LinkUsesDescriptionColor && !text.isEmpty())
              text = u"<span"_s + Hook(u"b"_s) + u'>' + text + u"</span>"_s;
          }
          if (TSItemDisplay* linkDisplay = displayColumn->Display ? displayColumn->Display->GetExternalLinkDisplay()
                                                                  : nullptr) {
            // Fetched for the current row before its text is read as the target.
            linkDisplay->Fetch(false, false, false);
            const QString target = linkDisplay->GetText().trimmed();
            // Only web and mail targets become links; anything else keeps the empty place.
            if (IsSafeLinkTarget(target))
              block = u"<div><a"_s + Hook(u"K"_s, u"extlnk"_s) + Href(target) +
                      u" target=\"_blank\" rel=\"noopener noreferrer\"></a></div>"_s;
            else
              block = u"<div"_s + Hook(u"K"_s, u"empty"_s) + u"></div>"_s;
          }
        }
      } else {
        sheetStyle = Provider->GetSheetStyle(column);
        style = sheetStyle ? sheetStyle->LabelGridCellStyle(gridBand, rowKind) : nullptr;
      }
    } else {
      sheetStyle = Provider->GetSheetStyle(object);
      dataCell = IsValueRowKind(rowKind);
      if (sheetStyle)
        style = dataCell ? sheetStyle->DisplayGridCellStyle(gridBand, rowKind)
                         : sheetStyle->LabelGridCellStyle(gridBand, rowKind);
    }
    id = CellStyleId(sheetStyle, style, gridBand, rowKind, dataCell, light, AParity);
  }
  // A no-break space keeps an empty cell at the height of a text line.
  if (text.isEmpty()) text = u"&nbsp;"_s;
  return u"<td"_s + (cls.isEmpty() ? Hook(id) : Hook(cls, id)) + Span(u"colspan", ACell.ColSpan) +
         Span(u"rowspan", ACell.RowSpan) + u'>' + block + text + u"</td>"_s;
}

// Writes one page and, in the middle of its rows, the pages below them. The entry page has an
// empty prefix; page "2" gives its children "2_0", "2_1" and so on. The files of all open depths
// are held open together during the recursion.
void TSHtmlRun::WritePage(std::size_t ALayerIndex, const QString& APrefix) {
  TSHtmlLayerSets& sets = LayerSets[ALayerIndex];
  const QString pageName = APrefix.isEmpty() ? EntryPage : APrefix + u".htm"_s;
  const QString childPrefix = APrefix.isEmpty() ? QString() : APrefix + u'_';
  const QString path = Site.FilePath(pageName);
  TSHtmlFileWriter page(path, true);
  for (const QString& line : HeadLines) page.Line(line);
  // Repeats the path that led here: for each layer above, its labels, headers and the row that was
  // drilled into. These are the lines stored by the pages further up, which still describe the
  // right rows because those pages wait for this one to finish.
  for (std::size_t k = 0; k < ALayerIndex; ++k) {
    const TSHtmlLayerSets& above = LayerSets[k];
    if (!above.LayersRow.isEmpty()) page.Line(above.LayersRow);
    if (above.ColumnHeader)
      for (const QString& line : above.ColumnHeader->Lines) page.Line(line);
    if (above.Top)
      for (const QString& line : above.Top->Lines) page.Line(line);
  }
  if (!sets.LayersRow.isEmpty()) page.Line(sets.LayersRow);
  if (sets.ColumnHeader) WriteSet(*sets.ColumnHeader, -1, 0, {}, {}, {}, &page);

  TSLevel* level = sets.Layer->RightLevel();
  const bool hasChildPages = sets.Layer != Last && ALayerIndex + 1 < LayerSets.size();
  int parity = 0;
  for (int j = 0; level && j < level->RowCount(); ++j) {
    // Tested per row, so that a long page can be stopped as well. Abort leaves through the
    // exception that ExportSheetToHTM catches.
    if (PollTaskAbort()) Abort();
    level->GotoRow(j, true, false);
    // Pack rows and rows of other level kinds are shown but have no page of their own.
    const bool master = hasChildPages && level->LevelKind == TSLevelKind::lvMaster && !level->IsPackRow();
    QString childName, link, up, down;
    if (master) {
      childName = childPrefix + IntToBase36(quint64(j));
      link = childName + u".htm"_s;
      if (j > 0) up = childPrefix + IntToBase36(quint64(j - 1)) + u".htm"_s;
      // With 5 unpacked rows, row 4 has no "down" link, since packed rows after it have no page.
      if (j < level->NotPackedRowCount() - 1) down = childPrefix + IntToBase36(quint64(j + 1)) + u".htm"_s;
    }
    // Bands of even and odd rows restart with even on each page.
    WriteSet(*sets.Bottom, j, parity, link, {}, {}, &page);
    parity ^= 1;
    if (!master) continue;
    // Prepared for the pages below and not written here. Its link leads back to this page, whereas
    // the same row in the bottom set leads down. It must run before the child level is
    // synchronized and before the recursion, which reads these lines.
    if (sets.Top) WriteSet(*sets.Top, j, 0, pageName, up, down, nullptr);
    level->SynchronizeChildLevel(true);
    WritePage(ALayerIndex + 1, childName);
  }
  page.Line(u"</table>"_s);
  page.Line(u"</div>"_s);
  page.Line(u"</body>"_s);
  page.Line(u"</html>"_s);
  page.Close();
  IncTaskProgress(1);
}

// Checks the target, builds the whole site in a working folder and delivers it at the end, by
// zipping it or moving it into place. Returns false after any failure; APrefs.OpenFilePath is set
// only on success.
bool TSHtmlRun::Run(const QString& AFolder, const QString& AFileName) {
  TSSheetExportGuard guard;
  BeginTaskProgress(0, 0, 6574, 0);
  if (!CheckExportFileName(AFileName)) return false;
  const bool zipped = P.Options.Contains(TSExportPrefsOption::epoCompressed);
  QString target;
  if (zipped) {
    target = GetExportFilePath(AFolder, AFileName, TSExportKind::ekHTM, P, true, true);
    if (!CheckExportTarget(target)) return false;
    if (!Site.CreateTemporary()) {
      ShowEventMessage(9122, {QDir::tempPath()}, false);
      return false;
    }
  } else {
    // The site's folder is named after the file name without its extension.
    target = CombinePath(AFolder, GetExportFileName(AFileName, TSExportKind::ekHTM, P, false, false));
    const QFileInfo info(target);
    if (info.exists() && !info.isDir()) {
      ShowEventMessage(9122, {target}, false);
      return false;
    }
    if (info.exists() && !(info.permissions() & QFileDevice::WriteOwner)) {
      ShowEventMessage(9112, {target}, false);
      return false;
    }
    if (!Site.CreateBeside(target)) {
      // The folder refuses the new site, or is not there: the user is told why.
      ShowExportWriteFailure(target, Site.Error(), false);
      return false;
    }
  }

  try {
    SheetOptions = S.AcquireSheetFormat(true).Options;
    Options = P.HTMExportFormat.Options;
    IsResponse = S.Kind() == TSSheetKind::shkResponse;
    ShowLevelLabels = IsResponse && Has(TSSheetFormatOption::sfoShowLevelLabels);
    Q = Options.Contains(TSExportFormatOption::efoQuoteHTMLAttributes) ? u"\""_s : QString();
    EntryPage = (P.HTMExportFormat.EntryPageName.isEmpty() ? u"index"_s : P.HTMExportFormat.EntryPageName) + u".htm"_s;
    // The entry name comes from the preferences and becomes a file name, so it is checked like the
    // export's own name.
    if (!CheckExportFileName(EntryPage)) return false;
    PrepareSheetForExport(S);
    Provider = S.SheetStyleProvider.get();
    Reference = Provider ? Provider->BandSheetStyles[std::size_t(Ord(TSBandKind::bkItem))] : nullptr;
    if (!Reference) return false;

    bool markedOnly = false;
    S.GetReadParams(TSReadMode::rmAllLevels, {}, First, Last, markedOnly);
    S.BeginRead(TSReadMode::rmAllLevels, nullptr);
    // The guard holds the sheet exactly while the read is open: it is set after BeginRead and
    // cleared before the regular EndRead.
    guard.Sheet = &S;

    // One is added for the entry page. The maximum leaves a twentieth before and after the pages:
    // 100 pages make 110 steps starting at 5, and each finished page adds one. Below 20 pages the
    // shares round down to 0.
    const int pages = 1 + CountPages(First, {});
    UpdateTaskProgressMax(pages + 2 * (pages / 20), 0);
    SetTaskProgress(pages / 20);

    BuildColumnGrid();
    LeadingColumns = (IsResponse ? 1 : 0) + (Has(TSSheetFormatOption::sfoShowRowNumbers) ? 1 : 0);
    BandSeparator = Reference->BandSeparatorWidth >= 1;
    TotalColumns = LeadingColumns;
    // With two leading columns, separators on, an item band of 1 column and a data band of 3
    // columns at 4 pivots, this gives 2 + (1 + 1) * 1 + (3 + 1) * 4 = 20.
    for (int b = 0; b < 3; ++b)
      if (TSBand* band = VisibleBand(b))
        TotalColumns += (TableColumns[std::size_t(b)] + (BandSeparator ? 1 : 0)) * std::max(1, int(band->PivotCount));
    // These three build on the counts above, and the order is kept so that the fixed rules stand
    // first in the style sheet, before those that rendering the head lines adds.
    TagStyles();
    WriteFixedRules();
    BuildHeadLines();

    // Follows the chain from First to Last inclusive. A null First leaves LayerSets empty, which
    // the branch below handles.
    for (TSLayer* layer = First; layer; layer = layer == Last ? nullptr : layer->ChildLayer) {
      TSHtmlLayerSets& sets = LayerSets.emplace_back();
      sets.Layer = layer;
      TSLevel* level = layer->RightLevel();
      const int rows = LevelRows(level);
      if (layer != Last) sets.Top = BuildLevelSet(TSGridRowKind::grkTop, level, rows);
      const bool independent = level && level->LevelFlags.Contains(TSLevelFlag::lfIndipendentColumnHeaders);
      // Sheets of other kinds get a header row per level in any case. For responses the option
      // decides, and with redundant headers hidden only levels with independent column headers
      // keep theirs.
      if (!IsResponse || (Has(TSSheetFormatOption::sfoShowLevelHeaders) &&
                          (independent || !Has(TSSheetFormatOption::sfoHideRedundantHeaders))))
        sets.ColumnHeader = BuildLevelSet(TSGridRowKind::grkColumnHeader, level, rows);
      sets.Bottom = BuildLevelSet(TSGridRowKind::grkBottom, level, rows);
      if (ShowLevelLabels) sets.LayersRow = LayersRow(*layer, IsResponse ? 1 : 0);
    }
    if (!LayerSets.empty()) {
      WritePage(0, {});
    } else {
      // Without layers the site is the entry page with its headings alone, closed by the same four
      // tags as in WritePage.
      TSHtmlFileWriter page(Site.FilePath(EntryPage), true);
      for (const QString& line : HeadLines) page.Line(line);
      for (const char16_t* end : {u"</table>", u"</div>", u"</body>", u"</html>"}) page.Line(QString::fromUtf16(end));
      page.Close();
    }
    guard.Sheet = nullptr;
    S.EndRead();

    // Pages and style sheet are UTF-8 alike.
    TSHtmlFileWriter css(Site.FilePath(u"sheet.css"_s), false);
    css.Line(u"@charset \"UTF-8\";"_s);
    for (const QString& line : Css.Lines) css.Line(line);
    css.Close();
  } catch (const EHtmlEntryPageTaken&) {
    // The ".htm" added above is cut off again, so the message shows the name as the user entered
    // it.
    ShowEventMessage(9985, {EntryPage.chopped(4)}, false);
    return false;
  } catch (const EHtmlWriteFailed& failure) {
    // The user knows the target, not the folder of work.
    ShowExportWriteFailure(zipped ? target : CombinePath(target, QFileInfo(failure.Path).fileName()), failure.Errno,
                           false);
    return false;
  }

  if (zipped) {
    TSZipCrypt zip;
    if (P.Options.Contains(TSExportPrefsOption::epoPassword)) zip.SetPassword(P.Password);
    zip.SetMemberTime(QDateTime::currentDateTime());
    int error = 0;
    // The archive takes in whatever lies in the working folder; the pattern is passed on as it is.
    if (!zip.ZipFilesToFile({Site.FilePath(u"*"_s)}, {}, target, &error)) {
      ShowExportWriteFailure(target, error, false);
      return false;
    }
    P.OpenFilePath = target;
    return true;
  }
  QString failed;
  // The finished site goes to its place only now, so a failure while writing pages leaves the
  // target as it was. The path reported is the one MoveInto could not handle.
  if (!Site.MoveInto(target, failed)) {
    ShowExportWriteFailure(failed, Site.Error(), false);
    return false;
  }
  P.OpenFilePath = CombinePath(target, EntryPage);
  return true;
}

// Adapts the exporter to the signature of the export task table. Without a sheet it reports
// failure; the kind is ignored, since the function is registered for one kind.
bool ExportSheetToHTMTask(TSTaskInputs& AInputs, TSExportKind, TSExportPrefs& APrefs) {
  return AInputs.Sheet && ExportSheetToHTM(*AInputs.Sheet, AInputs.ExportFolderPath, AInputs.ExportFileName, APrefs);
}

// Registers the exporter while the program starts. The constant exists for that side effect, and
// the comma expression gives it a value.
[[maybe_unused]] const bool HtmlExportInstalled = (SetExportFunction(TSExportKind::ekHTM, &ExportSheetToHTMTask), true);

}  // namespace

// The entry point, and the place where exceptions stop. An abort returns false without a message;
// other standard exceptions are reported to the user and then return false as well.
bool ExportSheetToHTM(TSSheet& ASheet, const QString& AFolder, const QString& AFileName, TSExportPrefs& APrefs) {
  try {
    TSHtmlRun run(ASheet, APrefs);
    return run.Run(AFolder, AFileName);
  } catch (const EAbort&) {
    return false;
  } catch (const std::exception& exception) {
    NotifyException(exception);
    return false;
  }
}
