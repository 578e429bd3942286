// The cells of the grid: the leaves of the layer tree, each standing on one cell line of
// one sector. They measure, lay out and paint their content.
#pragma once

#include <QString>

#include <memory>
#include <vector>

#include "foundation/types.h"
#include "gui/dropposition.h"
#include "gui/gridlayer.h"

TS_ENUM(TAnchorKind, akLeft, akTop, akRight, akBottom)
using TAnchors = TSSet<TAnchorKind>;
TS_ENUM(TSGridCellOption, gcoAggregateText, gcoCanAccept, gcoCanEdit, gcoCanFloat, gcoCanMark,
        gcoCanMove, gcoCanSelect, gcoCanSize, gcoMultiLineText, gcoRoundCorner, gcoTrackContent,
        gcoUseDescriptionTextColor)
using TSGridCellOptions = TSSet<TSGridCellOption>;
TS_ENUM(TSGridCellState, gcsContentHot, gcsContentPressed, gcsContext, gcsDragging, gcsHidden,
        gcsHotRectVisible, gcsSelected, gcsSizing)
using TSGridCellStates = TSSet<TSGridCellState>;

// The base cell: it computes only its paint rectangle, so it is never hit.
class TSGridCell : public TSGridItem {
 public:
  // Makes a cell of class T in AGridSector, which owns it; a nil style takes the
  // sector's. AWidth -1 lets the cell compute its width; ALeft -1 follows the previous cell.
  template <class T>
  static T* Create(TSGridSector* AGridSector, int ALeft, int AWidth, int ALeftPosition,
                   int ATopPosition, TSGridCellStyle* AGridCellStyle = nullptr) {
    auto cell = std::unique_ptr<T>(new T(AGridSector, AGridCellStyle));
    T* result = cell.get();
    result->Setup(ALeft, AWidth, ALeftPosition, ATopPosition);
    AGridSector->GridCells.push_back(std::move(cell));
    return result;
  }

  void CalcHeight() override;
  void CalcPaintRect() override;
  bool GetCanMark() const override;
  bool GetCanMove() const override { return Options.Contains(TSGridCellOption::gcoCanMove); }
  bool GetCanSelect() const override { return Options.Contains(TSGridCellOption::gcoCanSelect); }
  bool GetCanSize() const override { return Options.Contains(TSGridCellOption::gcoCanSize); }

  virtual void CalcContentHeight() { FContentHeight = 0; }
  virtual bool CanAccept(TSGridCell* ASourceGridCell) const;
  virtual TSHorizontalAlignment DefaultHorizontalAlignment() const {
    return TSHorizontalAlignment::haLeft;
  }
  virtual bool GetCanEdit() const { return false; }
  virtual TRect GetEditRect() const { return FContentRect.Intersected(FVisibleRect); }
  virtual QString GetEditText() const { return {}; }
  virtual QString GetHintText() { return {}; }
  virtual Qt::CursorShape GetHotCursor() const { return Qt::PointingHandCursor; }
  virtual void CalcCellRects();
  virtual void PaintBackground(bool ASelected) { Q_UNUSED(ASelected); }
  virtual void PaintContent(bool ASelected) { Q_UNUSED(ASelected); }
  // Background cells count as background for the mouse.
  virtual bool IsBackground() const { return false; }

  // Called by the row: background, then content with sort arrow, veil and context focus.
  void PaintCellBackground(bool ASelected);
  void PaintCell(bool ASelected);

  bool CanEdit() const { return GetCanEdit(); }
  TRect EditRect() const { return GetEditRect(); }
  QString EditText() const { return GetEditText(); }
  QString HintText() { return GetHintText(); }
  const TAnchors& Anchors() const { return FAnchors; }
  void AddAnchor(TAnchorKind AKind) { FAnchors.Include(AKind); }
  int ContentHeight();
  void SetContentHeight(int AValue) { FContentHeight = AValue; }
  int ContentMargin() const { return FContentMargin; }
  const TRect& ContentRect() const { return FContentRect; }
  TSHorizontalAlignment HorizontalAlignment() const { return FHorizontalAlignment; }
  // Takes effect only for a style that lets cells choose their own alignment.
  void SetHorizontalAlignment(TSHorizontalAlignment AValue);
  const TRect& HotRect() const { return FHotRect; }
  // Clips the rectangle to the content and cuts what the fixed bands cover.
  void SetHotRect(const TRect& AValue);
  TSGridCellPainter* Painter() const;
  TSGridRow* GridRow() const;
  TSGridBand* GridBand() const;

  TSDropPositions DropPositions{TSDropPosition::dpAbove, TSDropPosition::dpBelow,
                                TSDropPosition::dpOnLeft, TSDropPosition::dpOnRight};
  TSGridCellStyle* GridCellStyle = nullptr;
  TSGridSector* GridSector = nullptr;
  int Left = -1;
  int LeftPosition = 0;
  TSGridCellOptions Options;
  int SortIndex = 0;
  TSSortOrder SortOrder = TSSortOrder::soNone;
  int TopPosition = 0;
  TSVerticalAlignment VerticalAlignment = TSVerticalAlignment::vaTop;
  TSGridCellStates States;

 protected:
  TSGridCell(TSGridSector* AGridSector, TSGridCellStyle* AGridCellStyle);
  QPainter& Canvas() const;
  void PaintSortArrow();
  void PaintDraggingVeil();

  TAnchors FAnchors;
  int FContentHeight = -1;
  int FContentMargin = 0;
  TRect FContentRect;
  TSHorizontalAlignment FHorizontalAlignment = TSHorizontalAlignment::haLeft;
  TRect FHotRect;
  int FHotWidth = 0;  // the hot size that CalcContentHeight measured
  int FHotHeight = 0;

 private:
  void Setup(int ALeft, int AWidth, int ALeftPosition, int ATopPosition);
};

// Shows the control's own background and counts as background for the mouse.
class TSBackGroundGridCell : public TSGridCell {
 public:
  void CalcHeight() override { FHeight = ContentHeight(); }
  void CalcCellRects() override;
  void PaintBackground(bool ASelected) override;
  bool IsBackground() const override { return true; }

 protected:
  using TSGridCell::TSGridCell;
  friend class TSGridCell;
};

// Paints the style's background, or the selection.
class TSOpaqueGridCell : public TSGridCell {
 public:
  void CalcCellRects() override;
  void PaintBackground(bool ASelected) override;

 protected:
  using TSGridCell::TSGridCell;
  friend class TSGridCell;
};

class TSCheckBoxGridCell : public TSOpaqueGridCell {
 public:
  void CalcContentHeight() override;
  void CalcCellRects() override;
  Qt::CursorShape GetHotCursor() const override { return Qt::ArrowCursor; }
  void PaintContent(bool ASelected) override;

  bool Checked() const { return FChecked; }
  void SetChecked(bool AValue);

 protected:
  TSCheckBoxGridCell(TSGridSector* AGridSector, TSGridCellStyle* AGridCellStyle);
  friend class TSGridCell;

 private:
  bool FChecked = false;
};

class TSTextGridCell : public TSOpaqueGridCell {
 public:
  void CalcWidth() override;
  void CalcCellRects() override;
  bool GetCanEdit() const override { return Options.Contains(TSGridCellOption::gcoCanEdit); }
  QString GetEditText() const override { return FText; }

  const QString& Text() const { return FText; }
  // Stores the text and measures it once: cached character widths for plain ASCII,
  // one measurement of the whole text otherwise.
  void SetText(const QString& AText);
  // Full width in pixels, never cut to 16 bits, so that very long texts still size,
  // cut and hint correctly.
  int TextExtent() const { return FTextExtent; }
  bool IsHotRectFullyVisible() const;

 protected:
  using TSOpaqueGridCell::TSOpaqueGridCell;
  friend class TSGridCell;
  // The colour of the content's text.
  QColor TextColor(bool ASelected) const;

 private:
  QString FText;
  int FTextExtent = 0;
};

// A single-line number, right-aligned by default; a number that does not fit shows a
// row of ellipses instead of a misleading part.
class TSNumericTextGridCell : public TSTextGridCell {
 public:
  void CalcContentHeight() override;
  void CalcCellRects() override;
  TSHorizontalAlignment DefaultHorizontalAlignment() const override {
    return TSHorizontalAlignment::haRight;
  }
  QString GetHintText() override;
  void PaintContent(bool ASelected) override;

  const QString& PaintText() const { return FPaintText; }

 protected:
  using TSTextGridCell::TSTextGridCell;
  friend class TSGridCell;

 private:
  QString FPaintText;
};

// Text flags of alpha-numeric cells.
enum TSTextFlag {
  tfCenter = 0x1,
  tfRight = 0x2,
  tfEndEllipsis = 0x4,
  tfWordBreak = 0x8,
};

// A text of one or more lines, cut with an ellipsis when the style asks.
class TSAlphaNumericTextGridCell : public TSTextGridCell {
 public:
  void CalcContentHeight() override;
  QString GetHintText() override;
  void PaintContent(bool ASelected) override;
  virtual int GetTextLineHeight() const;
  virtual int GetMaxLinesCount() const;

  int TextFlags() const { return FTextFlags; }

 protected:
  using TSTextGridCell::TSTextGridCell;
  friend class TSGridCell;
  // The alpha-numeric measure with the first line height and empty-text height given.
  void CalcTextContentHeight(int AStartHeight, bool AImageFloor);
  void PaintTextContent(bool ASelected);

 private:
  int FTextFlags = 0;
};

// A leading picture of an image-text cell.
struct TSGridCellImage {
  QString ExternalLinkURL;
  bool Ghosted = false;
  int ImageIndex = -1;  // below 0 not drawn
  int ImageTag = -1;    // below 0 not clickable; 3 marks the external link
  TRect PaintRect;
};

class TSImageTextGridCell : public TSAlphaNumericTextGridCell {
 public:
  static constexpr int ExternalLinkImageTag = 3;

  void CalcContentHeight() override;
  void CalcCellRects() override;
  void PaintContent(bool ASelected) override;
  int GetTextLineHeight() const override;
  virtual bool HasRoundCorner() const { return Options.Contains(TSGridCellOption::gcoRoundCorner); }

  void AddImage(int AImageIndex, bool AGhosted, int AImageTag, const QString& AExternalLinkURL = {});
  int ImagesExtent() const;
  QString ExternalLinkURL() const;
  const std::vector<TSGridCellImage>& GridCellImages() const { return FGridCellImages; }

 protected:
  using TSAlphaNumericTextGridCell::TSAlphaNumericTextGridCell;
  friend class TSGridCell;

 private:
  std::vector<TSGridCellImage> FGridCellImages;
};

class TSHeaderGridCell : public TSImageTextGridCell {
 public:
  int GetMaxLinesCount() const override;
  bool HasRoundCorner() const override {
    return TSImageTextGridCell::HasRoundCorner() && TopPosition == 0;
  }

 protected:
  using TSImageTextGridCell::TSImageTextGridCell;
  friend class TSGridCell;
};

// Accepts drops only of other caption cells.
class TSCaptionGridCell : public TSImageTextGridCell {
 public:
  bool CanAccept(TSGridCell* ASourceGridCell) const override;
  TRect GetEditRect() const override { return FContentRect; }

 protected:
  using TSImageTextGridCell::TSImageTextGridCell;
  friend class TSGridCell;
};
