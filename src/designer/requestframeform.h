// TfrmRequestFrameForm, the base of the dialogs that edit the request of a request frame
// (sceneries, hooks): it opens them for the frame and, after an apply, brings the frame up
// to date by the update actions the dialog collected.
#pragma once

#include "foundation/types.h"
#include "gui/designform.h"

class TSCustomFormFile;
class TSPeriodSlide;
class TSRequest;

TS_ENUM(TSRequestUpdateAction, ruaIntervalMode, ruaPeriodSlideImage, ruaPeriodSlideReadOnly, ruaPeriodSlideScale,
        ruaPeriodSlideSelections, ruaRequestMode, ruaRequestOptions, ruaSeasonMode, ruaSceneryRadioButtons,
        ruaTreeViews)
using TSRequestUpdateActions = TSSet<TSRequestUpdateAction>;

// What these dialogs read from a request frame and the refreshes they ask of it. The
// request frame implements it; the names are those of its own operations.
class TSRequestFrameLink {
 public:
  virtual ~TSRequestFrameLink() = default;
  virtual TSRequest* GetRequest() const = 0;
  // The document file, which answers protection questions; nullptr when there is none.
  virtual TSCustomFormFile* GetCustomFormFile() const = 0;
  // The period slider of the frame (psTime).
  virtual TSPeriodSlide* GetPeriodSlide() const = 0;
  virtual void UpdateRequestMode() = 0;
  virtual void UpdateSceneryRadioButtons() = 0;
  virtual void UpdatePeriodSlideImage() = 0;
  virtual void UpdatePeriodSlideScale() = 0;
  virtual void UpdatePeriodSlideSelections() = 0;
  virtual void UpdatePeriodSlideReadOnly() = 0;
  virtual void UpdateSceneryLabel() = 0;
  virtual void UpdateTreeViews() = 0;
};

// Runs the refreshes that the actions call for, in the order in which each builds on the
// one before, with the slider locked so that it is laid out once at the end.
void ApplyRequestUpdateActions(TSRequestFrameLink& ARequestFrame, TSRequestUpdateActions AActions);

class TfrmRequestFrameForm : public TfrmDesignForm {
  Q_OBJECT

 public:
  explicit TfrmRequestFrameForm(QWidget* AParent = nullptr);

  // Keeps the frame, fills the controls, shows the dialog modally; the modal result.
  int Open(TSRequestFrameLink* ARequestFrame);
  TSRequestFrameLink* RequestFrame() const { return FRequestFrame; }
  TSRequestUpdateActions RequestUpdateActions() const { return FRequestUpdateActions; }
  void UpdateApplication() override;

 protected:
  // Fills the controls from the request.
  virtual void InternalOpen() {}
  TSRequest* Request() const;
  TSRequestFrameLink* FRequestFrame = nullptr;
  TSRequestUpdateActions FRequestUpdateActions;
};
