// TSExportFormatOptionsFrame: the options of writing a sheet to a file or a spreadsheet, one
// check box per option. A box named "cb" + X stands for the option "efo" + X; its users hide
// the boxes that do not apply, and a hidden box keeps its option as it was.
#pragma once

#include <QList>

#include "formats/formattypes.h"
#include "gui/frame.h"

class QCheckBox;

class TSExportFormatOptionsFrame : public TSFrame {
  Q_OBJECT

 public:
  explicit TSExportFormatOptionsFrame(QWidget* AParent = nullptr);

  QCheckBox* cbExcludeHeaders = nullptr;
  QCheckBox* cbDateTimeAsString = nullptr;
  QCheckBox* cbMergeCells = nullptr;
  QCheckBox* cbMultiRowHeaders = nullptr;
  QCheckBox* cbMultiLineText = nullptr;
  QCheckBox* cbFreezePanes = nullptr;
  QCheckBox* cbMultiLineHeaders = nullptr;
  QCheckBox* cbMultiLineCells = nullptr;
  QCheckBox* cbQuoteHTMLAttributes = nullptr;
  QCheckBox* cbBooleanAsString = nullptr;
  QCheckBox* cbAutoFitColumns = nullptr;
  QCheckBox* cbTimeUnitAsString = nullptr;

  // Checks each box whose option is in the set, without raising its click.
  void Link(const TSExportFormatOptions& AOptions);
  // Each box includes or excludes its option (a hidden one as it was linked); the options
  // no box stands for stay as they are.
  void Apply(TSExportFormatOptions& AOptions) const;
  // Hides the boxes the web page options stand for (the spreadsheet dialogs).
  void HideHTMLOptions();
  // Shows only the boxes given.
  void ShowOnly(std::initializer_list<QCheckBox*> ABoxes);
  QList<QCheckBox*> CheckBoxes() const { return FCheckBoxes; }
  // The option a box stands for, found by its name.
  static TSExportFormatOption OptionOf(const QCheckBox* ABox);

 private:
  QList<QCheckBox*> FCheckBoxes;
};
