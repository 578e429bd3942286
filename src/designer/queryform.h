// The document windows of queries and packages: TfrmQueryFrame fills itself with one query
// frame and answers the document window's questions from it; TfrmQuery shows the query of
// a query file, TfrmPackage the query of a package file.
#pragma once

#include "shell/customform.h"

class TSPackageFile;
class TSQuery;
class TSQueryFile;
class TSQueryFrame;

class TfrmQueryFrame : public TfrmCustom {
  Q_OBJECT

 public:
  explicit TfrmQueryFrame(std::unique_ptr<TSCustomFormDocument> ADocument, QWidget* AParent = nullptr);
  ~TfrmQueryFrame() override;

  // Owned by the window.
  TSQueryFrame* QueryFrame = nullptr;

  // The document's query.
  virtual TSQuery* Query() const = 0;

  TSCustomFrame* GetCustomFrame() const override;
  // On the view page, links the response-sheet tool windows to the current sheet frame.
  void DoActivate() override;
  bool CanShowFullScreen() const override;
  // Also writes the sheets' tab captions again: they may show the file name.
  bool SaveAs() override;

 protected:
  // The document file opens, then the query frame on its query.
  bool InternalOpen() override;
  // Full screen shows the view page alone; leaving puts it back, with the focus.
  void EnterFullScreen(QWidget* AFullScreenForm) override;
  void LeaveFullScreen(QWidget* AFullScreenForm) override;
  // The query frame lets go of the query and unlinks the tool windows from its sheets.
  void CloseFrame() override;
};

class TfrmQuery : public TfrmQueryFrame {
  Q_OBJECT

 public:
  using TfrmQueryFrame::TfrmQueryFrame;

  TSQueryFile* QueryFile() const;
  TSQuery* Query() const override;
};

class TfrmPackage : public TfrmQueryFrame {
  Q_OBJECT

 public:
  using TfrmQueryFrame::TfrmQueryFrame;

  TSPackageFile* PackageFile() const;
  TSQuery* Query() const override;
  // A package keeps its data in its file: closing the data warehouse or datamart it was
  // made from never concerns its window.
  bool CanClose(TSPlayGroundObject* AObject, bool& ADoClose) override;
};

// The window of a document's kind: a query window for a query file, a package window for
// a package file, none for other kinds. InstallQueryForms registers it with the shell.
TfrmCustom* CreateQueryForm(std::unique_ptr<TSCustomFormDocument> ADocument);
void InstallQueryForms();
void UninstallQueryForms();
