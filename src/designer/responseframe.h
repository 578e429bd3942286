// TSResponseFrame, the view page of a query document: the response's sheets, one tab each
// in a strip below them, in the order the document stored. This is the part of the page
// that the query frame's switch relies on (building the tabs and sheet frames, the current
// sheet, focus, protection and the strip's options); adding, deleting and refreshing
// sheets, the request panel and its timer come with the response-sheet frame.
#pragma once

#include <QList>

#include <functional>

#include "gui/frame.h"

class QStackedLayout;
class TSChromeTabs;
class TSRequestFrame;
class TSResponse;
class TSResponseSheet;
class TSSheetFrame;
class TSResponseFrame;

// Makes the frame that shows one response sheet; the response-sheet frame installs it.
// Without one a sheet gets its tab and no frame.
using TSResponseSheetFrameMaker = std::function<TSSheetFrame*(TSResponseFrame& AOwner, TSResponseSheet& ASheet)>;
void SetResponseSheetFrameMaker(TSResponseSheetFrameMaker AMaker);

// The response's sheets in the order of their stored tab indexes; sheets with the same
// index keep the response's order.
QList<TSResponseSheet*> SheetsInTabOrder(const TSResponse& AResponse);

class TSResponseFrame : public TSViewFrame {
  Q_OBJECT

 public:
  explicit TSResponseFrame(TSCustomFrame* ACustomFrame, QWidget* AParent = nullptr);
  ~TSResponseFrame() override;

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

  bool CanAddSheet() const;
  bool CanDeleteSheet() const;
  bool CanEditSheetTabCaption() const;
  // Each sheet's TabIndex becomes the index of its tab.
  void UpdateSheetTabsIndexes();
  void UpdateSheetTabsVisibility();
  // Forgets the sheets' cached script results and writes their tab captions again (the
  // captions may show the file name).
  void ClearCachedScripts();

  void AfterShow() override;
  void UpdateContent() override {}
  void AcquireFocus() override;
  void ApplyUserPrefs() override;
  QWidget* GetFirstControl() override;
  bool IsProtected() const override;
  void ReleaseFocus() override;
  void UpdateProtection() override;
  void UpdateView() override;
  // The refresh comes with the sheets' own refresh: not offered yet.
  bool CanRefresh() const override { return false; }

 private:
  void ActiveTabChanged(int AIndex);
  void TabMoved();
  void UpdateTabCaption(int AIndex);
  bool IsResponseProtected() const;

  QStackedLayout* FSheetsLayout = nullptr;
  bool FUpdatingTabs = false;
};
