// TSQueryFrame, the frame a query document window is filled with: the design page (the
// request frame) and the view page (the response frame), with the request's warnings below
// both. Its central job is the switch to the view page: the request is checked, the query
// runs and the response's sheets get their tabs before the view page may appear. A query
// that comes from a package has no design page and never runs on the switch.
#pragma once

#include <memory>

#include "gui/frame.h"

class QGridLayout;
class TSQuery;
class TSRequestFrame;
class TSResponseFrame;
class TSSplitter;
class TSVirtualTree;
class TSWarningDataSource;

class TSQueryFrame : public TSPagedFrame {
  Q_OBJECT

 public:
  explicit TSQueryFrame(QWidget* AParent = nullptr);
  ~TSQueryFrame() override;

  TSVirtualTree* vtvWarnings = nullptr;
  TSSplitter* splWarnings = nullptr;
  // Owned: the design page and the view page.
  TSRequestFrame* RequestFrame = nullptr;
  TSResponseFrame* ResponseFrame = nullptr;

  TSQuery* Query() const { return fQuery; }
  // Hands the query's request and response to the pages; nullptr clears both.
  void SetQuery(TSQuery* AQuery);

  void Init();
  // Shows the query: a packaged one gets its stored sheets, any other its request on the
  // design page. The page mode stays: the document window chooses the first page.
  bool Open(TSQuery* AQuery);
  void Close();
  // Takes a page back after it was shown elsewhere (full screen).
  void AdoptPage(TSPageFrame* APageFrame);

  bool IsPackaged() const;
  void UpdateWarningsVisibility();
  // Hides the warnings for the life of the frame.
  void DisableWarnings();

  TSPageFrame* GetPageFrame(TSPageMode APageMode) const override;
  // The page switch; a page that raises while it shows is reported with 9000 (unless a
  // message was shown) and the page that was current stays.
  void SetPageMode(TSPageMode APageMode) override;
  void FrameChanged() override;
  // The design page only for a query that is not packaged. The view page of such a query
  // checks and runs the request first (unless its response is open, no engine kind is
  // traced and Shift is up) and builds the sheets' tabs; any failure keeps the design page,
  // without a veil, and is reported with 9000 when nothing else told the user.
  bool CanShowPage(TSPageMode APageMode) const override;
  void AcquireFocus() override;
  void ApplyUserPrefs() override;
  bool CanDesign() const override;
  void ShowPageFrame() override;

 private:
  bool ExecuteForView() const;
  void FillWarnings();

  TSQuery* fQuery = nullptr;
  // Feeds vtvWarnings from the request's warnings.
  std::unique_ptr<TSWarningDataSource> FWarningDataSource;
  bool FWarningDisabled = false;
  QWidget* FPagesHost = nullptr;
  QGridLayout* FPagesLayout = nullptr;
};
