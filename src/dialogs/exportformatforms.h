// The settings dialogs of the export file kinds, each editing one export format of the
// sheet's export settings: spreadsheets, web pages, CSV text, PDF and pictures. Ok applies,
// Cancel restores the format, "P&referenze..." saves it as the user's default or restores it.
#pragma once

#include <QSize>

#include "formats/formattypes.h"
#include "gui/designform.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class TSCSVExportFormat;
class TSExportFormat;
class TSExportFormatOptionsFrame;
class TSHTMExportFormat;
class TSIMGExportFormat;
class TSPDFExportFormat;
class TSSpinEdit;
class TSXLSExportFormat;

// The caption of a file kind in the export dialogs ("Microsoft Excel", "Pagine HTML", ...).
QString ExportKindCaption(TSExportKind AKind);

class TfrmExportFormatForm : public TfrmDesignForm {
  Q_OBJECT

 public:
  explicit TfrmExportFormatForm(QWidget* AParent = nullptr);

  QPushButton* pbAsFavorite = nullptr;

  // Edits AExportFormat in place; AUserPrefsExportFormat is the same kind of object in the
  // user's saved export settings (nullptr: the favourites have nothing to read or write).
  int Open(TSExportFormat* AExportFormat, TSExportFormat* AUserPrefsExportFormat, TSExportKind AExportKind);
  // Fills the controls from the format and shows the kind in the caption, without showing
  // the dialog (Open's first half).
  void Link(TSExportFormat* AExportFormat, TSExportFormat* AUserPrefsExportFormat, TSExportKind AExportKind);
  void pbAsFavoriteClick();

 protected:
  virtual void InternalOpen() {}
  void UpdateCaption();
  // A group box with a vertical layout holding AContent.
  QGroupBox* AddGroup(const QString& ACaption, QWidget* AContent);

  TSExportFormat* FExportFormat = nullptr;
  TSExportKind FExportKind = TSExportKind::ekXLS;
  TSExportFormat* FUserPrefsExportFormat = nullptr;
};

class TfrmXLSExportFormat : public TfrmExportFormatForm {
  Q_OBJECT

 public:
  explicit TfrmXLSExportFormat(QWidget* AParent = nullptr);
  TSExportFormatOptionsFrame* frameExportFormatOptions = nullptr;
  QComboBox* cmbXLSVersion = nullptr;
  void InternalApply() override;

 protected:
  void InternalOpen() override;
};

class TfrmHTMExportFormat : public TfrmExportFormatForm {
  Q_OBJECT

 public:
  explicit TfrmHTMExportFormat(QWidget* AParent = nullptr);
  QLineEdit* txtEntryPageName = nullptr;
  TSExportFormatOptionsFrame* frameExportFormatOptions = nullptr;
  bool CheckData() override;
  void InternalApply() override;

 protected:
  void InternalOpen() override;
};

class TfrmCSVExportFormat : public TfrmExportFormatForm {
  Q_OBJECT

 public:
  explicit TfrmCSVExportFormat(QWidget* AParent = nullptr);
  TSExportFormatOptionsFrame* frameExportFormatOptions = nullptr;
  QComboBox* cmbDecimalSeparator = nullptr;
  QComboBox* cmbListSeparator = nullptr;
  QComboBox* cmbTextQualifier = nullptr;
  QComboBox* cmbDateSeparator = nullptr;
  QComboBox* cmbTimeSeparator = nullptr;
  QComboBox* cmbDateTimeFormat = nullptr;
  QComboBox* cmbBooleanFormat = nullptr;
  QCheckBox* cbUnicodeText = nullptr;
  bool CheckData() override;
  void InternalApply() override;

 protected:
  void InternalOpen() override;
};

class TfrmPDFExportFormat : public TfrmExportFormatForm {
  Q_OBJECT

 public:
  explicit TfrmPDFExportFormat(QWidget* AParent = nullptr);
  QLineEdit* txtTitle = nullptr;
  QLineEdit* txtAuthor = nullptr;
  QLineEdit* txtSubject = nullptr;
  QPlainTextEdit* mmKeywords = nullptr;
  QComboBox* cmbPDFFontMode = nullptr;
  QComboBox* cmbPDFFormat = nullptr;
  void InternalApply() override;

 protected:
  void InternalOpen() override;
};

// The other dimension of a picture whose sides keep the ratio of AAutomaticSize, from the
// side just typed; clamped to 1..5000. An automatic size with a side of 0 (a chart never
// laid out) has no ratio: the other dimension is left as it was (AOther).
int KeptImageHeight(int AWidth, QSize AAutomaticSize, int AOther);
int KeptImageWidth(int AHeight, QSize AAutomaticSize, int AOther);

class TfrmIMGExportFormat : public TfrmExportFormatForm {
  Q_OBJECT

 public:
  explicit TfrmIMGExportFormat(QWidget* AParent = nullptr);
  QRadioButton* rbAutomaticImageSize = nullptr;
  QRadioButton* rbCustomImageSize = nullptr;
  QCheckBox* cbKeepImageSizeRatio = nullptr;
  QLabel* lblImageWidth = nullptr;
  TSSpinEdit* txtImageWidth = nullptr;
  QLabel* lblImageHeight = nullptr;
  TSSpinEdit* txtImageHeight = nullptr;
  QPushButton* pbRestoreImageSize = nullptr;
  QGroupBox* gbCompression = nullptr;
  QSlider* tbCompressionFactor = nullptr;
  QLabel* lblCompressionFactor = nullptr;

  // AImageRect's size is the automatic image size.
  int Open(TSExportFormat* AExportFormat, TSExportFormat* AUserPrefsExportFormat, TSExportKind AExportKind,
           const QRect& AImageRect);
  void Link(TSExportFormat* AExportFormat, TSExportFormat* AUserPrefsExportFormat, TSExportKind AExportKind,
            const QRect& AImageRect);
  void InternalApply() override;

  void rbAutomaticImageSizeClick();
  void cbKeepImageSizeRatioClick();
  void txtImageWidthChangeValue(bool AWidth);
  void pbRestoreImageSizeClick();
  void tbCompressionFactorChange();

 protected:
  void InternalOpen() override;

 private:
  void UpdateSizeControls();
  QSize FImageSize;
};
