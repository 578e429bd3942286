// The main window's status bar with its indicator icons and progress bar, progress bars
// that move in whole steps, window redrawing and placement, the main window's remembered
// place, moves between monitors of other densities, and gradient-kind combo items.
#pragma once

#include <QColor>
#include <QRect>
#include <QString>
#include <QWidget>

#include <vector>

#include "foundation/color.h"

class QComboBox;
class QPainter;
class QProgressBar;
class TSVirtualImageList;

// A status bar of fixed panels, each with a width and a text; panels 3 and 5 show the
// indicator icons.
class TSStatusBar : public QWidget {
 public:
  explicit TSStatusBar(int APanelCount = 7, QWidget* AParent = nullptr);

  int PanelCount() const { return static_cast<int>(FPanels.size()); }
  int PanelWidth(int AIndex) const { return FPanels[AIndex].Width; }
  void SetPanelWidth(int AIndex, int AWidth) { FPanels[AIndex].Width = AWidth; }
  QString PanelText(int AIndex) const { return FPanels[AIndex].Text; }
  void SetPanelText(int AIndex, const QString& AText);
  QRect PanelRect(int AIndex) const;
  // The icons of the indicators, set by UpdateStatusBarHeight.
  TSVirtualImageList* Images() const { return FImages; }
  void SetImages(TSVirtualImageList* AImages) { FImages = AImages; }
  int RepaintCount() const { return FRepaintCount; }
  void Repaint();

 protected:
  void paintEvent(QPaintEvent* AEvent) override;
  void resizeEvent(QResizeEvent* AEvent) override;
  void showEvent(QShowEvent* AEvent) override;

 private:
  struct TSPanel {
    int Width = 50;
    QString Text;
  };
  std::vector<TSPanel> FPanels;
  TSVirtualImageList* FImages = nullptr;
  int FRepaintCount = 0;
};

// Process-wide registrations of the main window (not owned).
TSStatusBar* MainStatusBar();
void SetMainStatusBar(TSStatusBar* AStatusBar);
QProgressBar* StatusProgressBar();
void SetStatusProgressBar(QProgressBar* AProgressBar);
const QString& StatusText();
void SetStatusText(const QString& AText);
int StatusIndicators();
// The colour of light panels ($F7F7F7 on a white window colour, else the button face).
const QColor& LightPanelColor();

void UpdateStatusIndicators(int AIndicators);
void ArrangeStatusPanels();
void PlaceProgressBar(TSStatusBar* AStatusBar, QProgressBar* AProgressBar);
void DrawStatusIndicators(QPainter& APainter, int APanel, const QRect& ARect);
void UpdateStatusBarHeight();

// Progress bars keep the exact position in their "tag" property and move in steps of
// 1/50 of the range, so that a long task does not repaint on every unit.
void InitProgressBar(QProgressBar* ABar, int AMin, int AMax, int AMessageId);
void SetProgressBarMax(QProgressBar* ABar, int AMax);
bool SetProgressBarPosition(QProgressBar* ABar, int APosition);
int ProgressBarStep(const QProgressBar* ABar);
int ProgressBarTag(const QProgressBar* ABar);

void SetRedraw(QWidget* AControl, bool ARedraw);
// Sets the rectangle the window takes when it is in its normal state.
void SetNormalBounds(QWidget* AForm, const QRect& ARect);
// After a move to a monitor of another density: a sizeable form no larger than the
// monitor's work area less 16 pixels (ARect empty), or ARect; bars take the new font.
void ApplyMonitorDpiChange(QWidget* AForm, int AOldPPI, int ANewPPI, QRect ARect);
// Places the main window where it was last closed (RememberedMainFormPosition), or on
// the primary monitor, 5 % inside its work area, maximised.
void ApplyMainFormPosition(QWidget* AMainForm);
// Whether a main window's normal rectangle is a place to remember: not empty, and at
// least 50 pixels of it wide and high inside some screen's work area.
bool IsUsableMainFormRect(const QRect& ARect);
void UpdateLightPanelColor();
void DrawGradientKindItem(QComboBox* ACombo, QPainter& APainter, int AIndex, QRect ARect, TColor AFromColor,
                          TColor AToColor);
