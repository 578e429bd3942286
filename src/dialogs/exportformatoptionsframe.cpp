// The check boxes of the export format options.
#include "dialogs/exportformatoptionsframe.h"

#include <QCheckBox>
#include <QGridLayout>

#include "gui/guihelpers.h"

// Builds a two-column grid of check boxes and ties each to one export option purely through its
// object name. The owner calls Link to load an option set into the boxes and Apply to write them
// back; both walk FCheckBoxes and ask OptionOf for the option, so a box needs no code of its own
// beyond its creation. Hiding boxes changes only what is seen, since neither walk looks at
// visibility.
TSExportFormatOptionsFrame::TSExportFormatOptionsFrame(QWidget* AParent) : TSFrame(AParent) {
  setObjectName(QStringLiteral("frameExportFormatOptions"));
  const auto box = [this](QCheckBox*& ABox, const char* AName, const QString& ACaption) {
    ABox = new QCheckBox(ACaption, this);
    ABox->setObjectName(QString::fromLatin1(AName));
    FCheckBoxes << ABox;
  };
  box(cbExcludeHeaders, "cbExcludeHeaders", QStringLiteral("Escludi intesta&zioni"));
  box(cbDateTimeAsString, "cbDateTimeAsString", QStringLiteral("Date come te&sto"));
  box(cbMergeCells, "cbMergeCells", QStringLiteral("&Unisci celle ridondanti"));
  box(cbMultiRowHeaders, "cbMultiRowHeaders", QStringLiteral("Intestazioni &multiriga"));
  box(cbMultiLineText, "cbMultiLineText", QStringLiteral("T&esto multilinea"));
  box(cbFreezePanes, "cbFreezePanes", QStringLiteral("&Blocca riquadri"));
  box(cbMultiLineHeaders, "cbMultiLineHeaders", QStringLiteral("&Testo intestazioni multilinea"));
  box(cbMultiLineCells, "cbMultiLineCells", QStringLiteral("Testo &dati multilinea"));
  box(cbQuoteHTMLAttributes, "cbQuoteHTMLAttributes", QStringLiteral("&Quota valori attributi HTML"));
  box(cbBooleanAsString, "cbBooleanAsString", QStringLiteral("Valori &logici come testo"));
  box(cbAutoFitColumns, "cbAutoFitColumns", QStringLiteral("Adatta larg&hezza colonne"));
  box(cbTimeUnitAsString, "cbTimeUnitAsString", QStringLiteral("Unità di tem&po come testo"));
  auto* layout = new QGridLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  // Two boxes per row in creation order: index 5, cbFreezePanes, lands in row 2, column 1.
  for (int i = 0; i < FCheckBoxes.size(); ++i) layout->addWidget(FCheckBoxes[i], i / 2, i % 2);
  // Every name must be an option's: a box standing for nothing would fail loudly here.
  for (QCheckBox* checkBox : FCheckBoxes) checkBox->setProperty("tag", Ord(OptionOf(checkBox)));
}

TSExportFormatOption TSExportFormatOptionsFrame::OptionOf(const QCheckBox* ABox) {
  // Drops the "cb" and puts "efo" in front: cbMergeCells gives efoMergeCells. Renaming a box or an
  // option alone breaks the match; where assertions are compiled out, the unmatched box then acts
  // as efoExcludeHeaders.
  const std::optional<TSExportFormatOption> option =
      EnumFromName<TSExportFormatOption>(QStringLiteral("efo") + ABox->objectName().mid(2));
  Q_ASSERT(option);
  return option.value_or(TSExportFormatOption::efoExcludeHeaders);
}

void TSExportFormatOptionsFrame::Link(const TSExportFormatOptions& AOptions) {
  for (QCheckBox* checkBox : FCheckBoxes) SetCheckedSilent(checkBox, AOptions.Contains(OptionOf(checkBox)));
}

void TSExportFormatOptionsFrame::Apply(TSExportFormatOptions& AOptions) const {
  for (const QCheckBox* checkBox : FCheckBoxes) AOptions.Set(OptionOf(checkBox), checkBox->isChecked());
}

void TSExportFormatOptionsFrame::HideHTMLOptions() {
  for (QCheckBox* checkBox : {cbMultiLineHeaders, cbMultiLineCells, cbQuoteHTMLAttributes}) checkBox->hide();
}

void TSExportFormatOptionsFrame::ShowOnly(std::initializer_list<QCheckBox*> ABoxes) {
  // Boxes in the list are shown again even if HideHTMLOptions hid them, so the later of the two
  // calls decides.
  for (QCheckBox* checkBox : FCheckBoxes) checkBox->setVisible(std::find(ABoxes.begin(), ABoxes.end(), checkBox) != ABoxes.end());
}
