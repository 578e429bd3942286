// TSResponseFrame, the view page of a query document: the response's sheets, one tab each
// in a strip below them, in the order the document stored. Sheets are added (a duplicate of
// the current one), deleted and moved there; a refresh runs the query again, or rebuilds a
// package's data from a fresh run. Above the sheets a request panel holds the scenery
// buttons and the period slider that the design page lends while the view page shows.
#pragma once

#include <QList>
#include <QPoint>

#include <functional>

#include "designer/pageframeprotection.h"
#include "designer/responsesheetframe.h"
#include "gui/frame.h"

class QStackedLayout;
class QTimer;
class TSChromeTabs;
class TSGradientPaintBox;
class TSRequestFrame;
class TSResponse;
class TSResponseSheet;
class TSSheetFrame;
class TSResponseFrame;
class TSPackage;
class TSQuery;
class TSQueryRunBreak;

// Makes the frame that shows one response sheet; the response-sheet frame installs it.
// Without one a sheet gets its tab and no frame.
using TSResponseSheetFrameMaker = std::function<TSSheetFrame*(TSResponseFrame& AOwner, TSResponseSheet& ASheet)>;
void SetResponseSheetFrameMaker(TSResponseSheetFrameMaker AMaker);

// The response's sheets in the order of their stored tab indexes; sheets with the same
// index keep the response's order.
QList<TSResponseSheet*> SheetsInTabOrder(const TSResponse& AResponse);

// What a package refresh needs of the package assembly, which stands above this library:
// filling a new package from an executed query. The assembly installs it; without it a
// package cannot be refreshed.
using TSPackageContentBuilder = std::function<bool(TSQuery& AQuery, TSPackage& APackage)>;
void SetPackageContentBuilder(TSPackageContentBuilder ABuilder);

class TSResponseFrame : public TSViewFrame, public TSResponseSheetFrameOwner, public TSProtectionPage {
  Q_OBJECT

 public:
  explicit TSResponseFrame(TSCustomFrame* ACustomFrame, QWidget* AParent = nullptr);
  ~TSResponseFrame() override;

  // The request panel above the sheets, with the scenery buttons and the period slider
  // borrowed from the design page.
  QWidget* pnlRequest = nullptr;
  QWidget* pnlResponseSceneries = nullptr;
  QWidget* pnlResponsePeriodSlide = nullptr;
  TSGradientPaintBox* gpbGradient = nullptr;
  // Ticks every 100 ms while the auto-hiding panel watches the mouse; RequestPanelTicks
  // counts the ticks the mouse rested (inside to show, outside to hide).
  QTimer* tmrRequestPanel = nullptr;
  int RequestPanelTicks = 0;
  // Where the mouse is, in global coordinates; tests script it.
  std::function<QPoint()> CursorPosition;
  TSChromeTabs* ctSheetTabs = nullptr;
  // Not owned: the design page of the same query frame; nullptr for a packaged query.
  TSRequestFrame* RequestFrame = nullptr;
  // Not owned: the response shown.
  TSResponse* Response = nullptr;
  // Owned: the sheet frames, in the order they were made.
  QList<TSSheetFrame*> ResponseSheetFrames;

  void Init();
  // Frees the sheet frames and the tabs and forgets the response.
  void Close();
  // Frees the sheet frames and the tabs; the response stays.
  void ClearResponseSheetFrames();
  // One tab, and a frame when a maker is installed, per response sheet in tab order; a
  // response that has them already gets its frames cleared and their looks applied again.
  // False when a step raised: the failure is reported with 9000 unless a message was
  // already shown.
  bool AcquireResponseSheetFrames();
  TSSheetFrame* CreateResponseSheetFrame(TSResponseSheet& AResponseSheet);

  // The sheet of the active tab, and its frame when it has one.
  TSResponseSheet* CurrentResponseSheet() const;
  TSSheetFrame* CurrentResponseSheetFrame() const;
  TSSheetFrame* ResponseSheetFrameOf(const TSResponseSheet* ASheet) const;
  // Makes the sheet current: the response's current sheet, its frame in front, its tab active.
  void SetCurrentResponseSheet(TSResponseSheet* ASheet);
  // The sheets in the order of their tabs.
  QList<TSResponseSheet*> TabSheets() const;

  // A duplicate of the current sheet over the same data, under a new code, becomes current.
  void AddResponseSheetFrame();
  // Asks 7301, then deletes the sheet and its frame; the tab now at the same place, or the
  // last one, becomes current.
  void DeleteResponseSheetFrame(TSSheetFrame* AResponseSheetFrame);
  // The same for a sheet that has a tab and no frame (no frame maker installed).
  void DeleteResponseSheet(TSResponseSheet* ASheet);

  bool CanAddSheet() const;
  bool CanDeleteSheet() const;
  bool CanEditSheetTabCaption() const;
  // A time dimension to show, a design page to lend the controls, and the user's option.
  bool CanShowRequestPanel() const;
  void UpdateRequestPanelVisibility();
  bool AutoHideSheetPeriodSlide() const override { return FAutoHideSheetPeriodSlide; }
  // One tick of the auto-hiding request panel.
  void RequestPanelTimerTick();
  void HideRequestPanelSoon();
  // Each sheet's TabIndex becomes the index of its tab.
  void UpdateSheetTabsIndexes();
  void UpdateSheetTabsVisibility();
  // Forgets the sheets' cached script results and writes their tab captions again (the
  // captions may show the file name).
  void ClearCachedScripts();

  void AfterShow() override;
  void UpdateContent() override;
  void AcquireFocus() override;
  void ApplyUserPrefs() override;
  QWidget* GetFirstControl() override;
  bool IsProtected() const override;
  void ReleaseFocus() override;
  void UpdateProtection() override;
  void UpdateView() override;
  void EditModeChanged() override;
  // A response, and a data warehouse to run it on.
  bool CanRefresh() const override;
  // A package asks 7321 and finds its source datamart again.
  bool PrepareRefresh() override;

  int ProtectionHelpContext() const override { return 900; }
  // The current sheet, its chart, the sheet's report, the chart's report, the response.
  std::vector<TSProtectedObject*> ProtectedObjects() const override;

  // Shows the tab's sheet's caption; a "&" in it is shown, not taken as a mnemonic.
  void UpdateTabCaption(int AIndex);

 protected:
  bool InternalRefresh() override;
  bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

 private:
  bool RefreshQuery(const TSQueryRunBreak& ARunBreak);
  bool RefreshPackage(const TSQueryRunBreak& ARunBreak);
  void CreateRequestPanel();
  // Gives the design page back the scenery buttons and the slider this page borrowed.
  void ReturnBorrowedControls();
  void WatchGrid(TSSheetFrame* AFrame);
  void RemoveSheetAndFrame(TSResponseSheet* ASheet);
  bool IsMouseInRequestPanelRect(const QPoint& AGlobal) const;
  void ActiveTabChanged(int AIndex);
  void TabMoved();
  bool IsResponseProtected() const;

  QStackedLayout* FSheetsLayout = nullptr;
  bool FUpdatingTabs = false;
  bool FAutoHideSheetPeriodSlide = false;
};
