// The preview of a paper pattern in the paper and cover style dialogs
// (TSPaperPatternFrame): the pattern as it prints, with sample texts in its merge tags and
// the page edges drawn around it, zoomed by mouse clicks, and "Modifica..." opening the
// pattern editor; and TSPaperPatternHelperFrame, the hidden control the previews of a
// dialog render on, one after the other.
#pragma once

#include <QFrame>
#include <QPicture>

#include <functional>
#include <memory>

#include "formats/mergetags.h"
#include "gui/frame.h"

class QLabel;
class QPushButton;
class QScrollArea;
class TSPaperPattern;
class TSPrintAreaPrefs;
class TSRichView;

class TSPaperPatternHelperFrame : public QFrame {
  Q_OBJECT

 public:
  explicit TSPaperPatternHelperFrame(QWidget* AParent = nullptr);
  ~TSPaperPatternHelperFrame() override;
  TSRichView* rvPaperPattern = nullptr;
  // The texts shown in the merge tags: no datamart, the default texts.
  TSMergeTagStringProvider& MergeTagStringProvider() { return *FMergeTagStringProvider; }

 private:
  std::unique_ptr<TSMergeTagStringProvider> FMergeTagStringProvider;
};

// The picture of the pattern, stretched over the widget.
class TSPaperPatternImage : public QWidget {
  Q_OBJECT

 public:
  using QWidget::QWidget;
  QPicture Picture;
  // The zoom step: 0 full size, step s divides both sides by 1 + s / 5.
  int ZoomStep = 0;
  // The picture fits its box, whatever the box's size, until a click zooms it.
  bool FitsBox = true;
  std::function<void(Qt::MouseButton)> OnMouseDown;

 protected:
  void paintEvent(QPaintEvent* AEvent) override;
  void mousePressEvent(QMouseEvent* AEvent) override;
};

class TSPaperPatternFrame : public TSFrame {
  Q_OBJECT

 public:
  explicit TSPaperPatternFrame(QWidget* AParent = nullptr);

  QLabel* lblCaption = nullptr;
  QPushButton* pbPaperPattern = nullptr;
  QScrollArea* sbPaperPattern = nullptr;
  TSPaperPatternImage* imgPaperPattern = nullptr;
  std::function<void()> OnChange;

  // Keeps the three (not owned) and renders the pattern with the zoom reset.
  void Link(TSPrintAreaPrefs* APrintAreaPrefs, TSPaperPatternHelperFrame* APaperPatternHelper,
            TSPaperPattern* APaperPattern);
  TSPaperPattern* PaperPattern() const { return fPaperPattern; }
  void UpdatePixelsPerInch(int AOldPixelsPerInch, int ANewPixelsPerInch) override;

  void RenderPaperPattern(bool AResetZoom);
  // The step at which the whole picture fits the scroll box (0 or less when it fits).
  int GetMaxZoomStep() const;
  void UpdateImageBounds();
  // The zoom that fits the box while the user has not zoomed, and the bounds.
  void FitImageToBox();
  // Left button: one step nearer; right button: one step farther, never past the whole page.
  void imgPaperPatternMouseDown(Qt::MouseButton AButton);
  void pbPaperPatternClick();
  void Changed();

 protected:
  bool eventFilter(QObject* AObject, QEvent* AEvent) override;

 private:
  TSPaperPattern* fPaperPattern = nullptr;
  TSPaperPatternHelperFrame* FPaperPatternHelper = nullptr;
  TSPrintAreaPrefs* FPrintAreaPrefs = nullptr;
};

// The preview picture of a pattern laid out on AView: the page white, its edges by the
// pattern's kind (solid where the page ends, dotted where the rest of the page follows),
// a grey shadow, the document over it. AView's document must be laid out already.
QPicture DrawPaperPatternPicture(TSRichView& AView, const TSPaperPattern& APattern);
