/*
 * Lets the user search, change case and set paragraph, list, table, picture and symbol properties
 * in a rich-text view, and holds the document edits behind those dialogs. Most properties follow
 * one path: a reader takes the values at the caret into a settings struct, a dialog is filled from
 * it, Settings() gives back a changed struct, and an apply function writes that to the document.
 * The dialogs on this path leave the document alone, so cancelling one needs no undo. The find
 * dialog differs: it works on its view directly while it is open. Fixed tables of alignments,
 * spacings and list styles link combo box rows to Qt values, so their order matters to both the
 * filling and the reading side.
 */
#include "gui/richviewdialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFontComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextList>
#include <QTextTable>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

#include "foundation/color.h"
#include "foundation/mergetagitem.h"
#include "gui/colorpicker.h"

namespace {

// The buttons only end the dialog with accepted or rejected; the values stay in its widgets, where
// the caller reads them after Ok. The button box is a child of the dialog and goes with it.
QDialogButtonBox* AddOkCancel(QDialog& ADialog, QLayout& ALayout) {
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &ADialog);
  buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Annulla"));
  QObject::connect(buttons, &QDialogButtonBox::accepted, &ADialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &ADialog, &QDialog::reject);
  ALayout.addWidget(buttons);
  return buttons;
}

// A pixel box holding one decimal: 12.34 comes back as 12.3, and a value above 2000 comes back as
// 2000.
QDoubleSpinBox* LengthBox(QWidget* AParent, double AValue, double AMinimum = 0) {
  auto* box = new QDoubleSpinBox(AParent);
  // The range has to be set before the value: a new QDoubleSpinBox stops at 99.99 and would cut a
  // margin of 150.
  box->setRange(AMinimum, 2000);
  box->setDecimals(1);
  box->setSuffix(QStringLiteral(" px"));
  box->setValue(AValue);
  return box;
}

// Only the three switches become flags; the text goes to QTextDocument::find separately, and
// callers reject an empty one first.
QTextDocument::FindFlags FindFlagsOf(const TSRichViewFindOptions& AOptions) {
  QTextDocument::FindFlags flags;
  if (AOptions.MatchCase) flags |= QTextDocument::FindCaseSensitively;
  if (AOptions.WholeWord) flags |= QTextDocument::FindWholeWords;
  if (AOptions.Backward) flags |= QTextDocument::FindBackward;
  return flags;
}

// Tells whether the selection is the searched text from end to end, which is what lets a single
// replace overwrite it. A selection that merely contains the text does not count.
bool IsMatch(const QTextCursor& ACursor, const TSRichViewFindOptions& AOptions) {
  return ACursor.hasSelection() &&
         ACursor.selectedText().compare(AOptions.Text, AOptions.MatchCase ? Qt::CaseSensitive : Qt::CaseInsensitive) ==
             0;
}

// Horizontal alignments offered by the paragraph and table dialogs, in their order.
const Qt::Alignment ParagraphAlignments[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight, Qt::AlignJustify};
// Parallel to ParagraphAlignments: a caption and its alignment share an index. The table dialog
// offers only the first three, so justified has to stay last.
const char* const ParagraphAlignmentCaptions[] = {"A sinistra", "Al centro", "A destra", "Giustificato"};

// Index of an alignment among the first ACount entries. Vertical bits are masked off first, so
// AlignRight | AlignVCenter gives 2. What is not among those entries falls back to 0, left:
// justified gives 3 with ACount 4 but 0 with ACount 3.
int AlignmentIndex(Qt::Alignment AAlignment, int ACount) {
  const Qt::Alignment horizontal = AAlignment & Qt::AlignHorizontal_Mask;
  for (int i = 0; i < ACount; ++i)
    if (ParagraphAlignments[i] == horizontal) return i;
  if (horizontal == Qt::AlignTrailing) return 2;
  return 0;
}

// Percentages of the normal line height, the unit ProportionalHeight takes.
const int LineSpacings[] = {100, 115, 150, 200, 250, 300};

// List styles offered, ListStyleUndefined standing for "no list".
struct TSListStyleEntry {
  // Kept as an int in the combo box item and cast back when the settings are read.
  QTextListFormat::Style Style;
  const char* Caption;
};
const TSListStyleEntry ListStyles[] = {
    {QTextListFormat::ListStyleUndefined, "Nessuno"},
    {QTextListFormat::ListDisc, "Punto pieno"},
    {QTextListFormat::ListCircle, "Cerchio"},
    {QTextListFormat::ListSquare, "Quadrato"},
    {QTextListFormat::ListDecimal, "1, 2, 3"},
    {QTextListFormat::ListLowerAlpha, "a, b, c"},
    {QTextListFormat::ListUpperAlpha, "A, B, C"},
    {QTextListFormat::ListLowerRoman, "i, ii, iii"},
    {QTextListFormat::ListUpperRoman, "I, II, III"},
};

// A paragraph separator counts too, so a heading without a full stop still lets the next paragraph
// begin with a capital.
bool EndsSentence(QChar ACharacter) {
  return ACharacter == u'.' || ACharacter == u'!' || ACharacter == u'?' || ACharacter == QChar::ParagraphSeparator;
}

// One character in the case asked; the flags carry where sentences and words start.
QString CharacterInCase(QChar ACharacter, TSCharacterCase ACase, bool& ASentenceStart, bool& AWordStart) {
  // A string rather than a QChar, because one letter can become two: ß in upper case is SS.
  QString result(ACharacter);
  if (ACharacter.isLetter()) {
    switch (ACase) {
      case TSCharacterCase::ccLower: result = result.toLower(); break;
      case TSCharacterCase::ccUpper: result = result.toUpper(); break;
      // The flag is read here and cleared further down, so only the first letter of a sentence
      // sees it set.
      case TSCharacterCase::ccSentence: result = ASentenceStart ? result.toUpper() : result.toLower(); break;
      case TSCharacterCase::ccTitle: result = AWordStart ? result.toUpper() : result.toLower(); break;
      case TSCharacterCase::ccToggle: result = ACharacter.isUpper() ? result.toLower() : result.toUpper(); break;
    }
  }
  // A digit uses up both starts as a letter does: in sentence case "3 Gatti" becomes "3 gatti".
  if (ACharacter.isLetterOrNumber()) {
    ASentenceStart = false;
    AWordStart = false;
  } else if (EndsSentence(ACharacter)) {
    ASentenceStart = true;
    AWordStart = true;
  } else if (ACharacter != u'\'' && ACharacter != u'\u2019') {
    AWordStart = true;
  }
  return result;
}

}  // namespace

// --- Find and replace ---------------------------------------------------------------------

bool RichViewFind(QTextEdit& AView, const TSRichViewFindOptions& AOptions) {
  // Selects the next match and answers whether there was one. When nothing is found the caret and
  // selection stay as they were.
  if (AOptions.Text.isEmpty()) return false;
  QTextDocument& document = *AView.document();
  const QTextDocument::FindFlags flags = FindFlagsOf(AOptions);
  // Searching from a cursor with a selection starts at its end, or at its start when going
  // backward, so repeated calls step from match to match instead of finding the selected one
  // again.
  QTextCursor found = document.find(AOptions.Text, AView.textCursor(), flags);
  if (found.isNull()) {
    // Round the document once, from the other end.
    QTextCursor start(&document);
    if (AOptions.Backward) start.movePosition(QTextCursor::End);
    found = document.find(AOptions.Text, start, flags);
  }
  if (found.isNull()) return false;
  AView.setTextCursor(found);
  return true;
}

// Replaces one match or all of them and returns how many were replaced. A single replace changes
// the text only if the current selection is a match, then moves on to the next; so the first call
// usually just finds something and returns 0, and the second replaces it.
int RichViewReplace(QTextEdit& AView, const TSRichViewFindOptions& AOptions, const QString& AReplacement, bool AAll) {
  if (AOptions.Text.isEmpty()) return 0;
  QTextDocument& document = *AView.document();
  if (!AAll) {
    // textCursor() gives a copy, so the view follows the edit only once the cursor is set back.
    QTextCursor cursor = AView.textCursor();
    const bool replaced = IsMatch(cursor, AOptions);
    if (replaced) {
      cursor.insertText(AReplacement, cursor.charFormat());
      AView.setTextCursor(cursor);
    }
    RichViewFind(AView, AOptions);
    return replaced ? 1 : 0;
  }
  TSRichViewFindOptions forward = AOptions;
  // Replacing all runs from the top of the document whatever the caret or the direction chosen,
  // because the loop relies on each search going on after the last insertion.
  forward.Backward = false;
  const QTextDocument::FindFlags flags = FindFlagsOf(forward);
  QTextCursor edit(&document);
  // One edit block makes all the replacements a single undo step, although another cursor does the
  // inserting: the block belongs to the document.
  edit.beginEditBlock();
  int count = 0;
  // Each search starts after the text just put in, so a replacement holding the text
  // searched is not replaced again.
  for (QTextCursor found = document.find(AOptions.Text, 0, flags); !found.isNull();
       found = document.find(AOptions.Text, found, flags)) {
    // Inserting over the selection leaves the cursor just behind the new text. Replacing "a" by
    // "aa" in "aba" therefore gives "aabaa" and a count of 2, and the loop ends because this
    // search does not wrap round.
    found.insertText(AReplacement, found.charFormat());
    ++count;
  }
  edit.endEditBlock();
  return count;
}

// Keeps a reference to the view, which must outlive the dialog. The replacement field and the two
// replace buttons are made only when AReplace is set, so code using them must run only in that
// mode.
TfrmRichViewFind::TfrmRichViewFind(QTextEdit& AView, bool AReplace, const TSRichViewFindOptions& AStart,
                                   QWidget* AParent)
    : QDialog(AParent), FView(AView) {
  setWindowTitle(AReplace ? QStringLiteral("Sostituisci") : QStringLiteral("Trova"));
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  edFind = new QLineEdit(AStart.Text, this);
  form->addRow(QStringLiteral("&Trova:"), edFind);
  if (AReplace) {
    edReplace = new QLineEdit(this);
    form->addRow(QStringLiteral("&Sostituisci con:"), edReplace);
  }
  layout->addLayout(form);
  cbMatchCase = new QCheckBox(QStringLiteral("&Maiuscole/minuscole"), this);
  cbMatchCase->setChecked(AStart.MatchCase);
  cbWholeWord = new QCheckBox(QStringLiteral("Solo parole &intere"), this);
  cbWholeWord->setChecked(AStart.WholeWord);
  cbBackward = new QCheckBox(QStringLiteral("Cerca all'&indietro"), this);
  cbBackward->setChecked(AStart.Backward);
  for (QCheckBox* box : {cbMatchCase, cbWholeWord, cbBackward}) layout->addWidget(box);
  lblStatus = new QLabel(this);
  // The label repeats what the user typed; as plain text, a search for "<b>" is shown literally
  // instead of being read as markup.
  lblStatus->setTextFormat(Qt::PlainText);
  layout->addWidget(lblStatus);
  auto* buttons = new QDialogButtonBox(this);
  // ActionRole buttons do not close the dialog, so the user can step through several matches.
  pbFindNext = buttons->addButton(QStringLiteral("Trova &successivo"), QDialogButtonBox::ActionRole);
  pbFindNext->setDefault(true);
  connect(pbFindNext, &QPushButton::clicked, this, &TfrmRichViewFind::FindNext);
  if (AReplace) {
    pbReplace = buttons->addButton(QStringLiteral("&Sostituisci"), QDialogButtonBox::ActionRole);
    pbReplaceAll = buttons->addButton(QStringLiteral("Sostituisci &tutto"), QDialogButtonBox::ActionRole);
    connect(pbReplace, &QPushButton::clicked, this, [this] { Replace(false); });
    connect(pbReplaceAll, &QPushButton::clicked, this, [this] { Replace(true); });
  }
  QPushButton* close = buttons->addButton(QStringLiteral("Chiudi"), QDialogButtonBox::RejectRole);
  // Closing counts as accepted, since there are no pending settings to drop: searches and
  // replacements have already taken effect.
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
  layout->addWidget(buttons);
}

// Read from the widgets at each click, so a changed text or switch applies to the very next
// search.
TSRichViewFindOptions TfrmRichViewFind::Options() const {
  TSRichViewFindOptions options;
  options.Text = edFind->text();
  options.MatchCase = cbMatchCase->isChecked();
  options.WholeWord = cbWholeWord->isChecked();
  options.Backward = cbBackward->isChecked();
  return options;
}

void TfrmRichViewFind::FindNext() {
  const bool found = RichViewFind(FView, Options());
  lblStatus->setText(found ? QString() : QStringLiteral("Testo non trovato: %1").arg(edFind->text()));
  if (!found) QApplication::beep();
}

// Reached only through the replace buttons, as it needs edReplace. Replacing all reports the
// count, even 0. A single replace with count 0 is a failure only if the search that followed left
// no match selected; otherwise it has just found the first one, and the message is cleared.
void TfrmRichViewFind::Replace(bool AAll) {
  const int count = RichViewReplace(FView, Options(), edReplace->text(), AAll);
  if (AAll) lblStatus->setText(QStringLiteral("Sostituzioni: %1").arg(count));
  else if (count == 0 && !IsMatch(FView.textCursor(), Options()))
    lblStatus->setText(QStringLiteral("Testo non trovato: %1").arg(edFind->text()));
  else lblStatus->clear();
}

// --- Character case -----------------------------------------------------------------------

QString TextInCase(const QString& AText, TSCharacterCase ACase, bool ASentenceStart) {
  // The text is taken to begin at a word; whether it also begins a sentence is the caller's to
  // say. With ccSentence and true, "CIAO. COME VA" becomes "Ciao. Come va".
  bool sentenceStart = ASentenceStart, wordStart = true;
  QString result;
  for (const QChar character : AText) result += CharacterInCase(character, ACase, sentenceStart, wordStart);
  return result;
}

// Works in three passes: find the context before the selection, work out the new case of each
// character, then rewrite only the pieces that change, keeping their formats. Without a selection
// nothing happens.
void ChangeCharacterCase(QTextEdit& AView, TSCharacterCase ACase) {
  QTextCursor selection = AView.textCursor();
  if (!selection.hasSelection()) return;
  QTextDocument& document = *AView.document();
  const int start = selection.selectionStart(), end = selection.selectionEnd();
  // Where the selection starts decides whether it opens a sentence or a word.
  bool sentenceStart = true, wordStart = true;
  // Looks back past spaces to the last visible character: after "Fine. " it meets the full stop
  // and a sentence starts, after "Fine, " it does not. A paragraph separator is a space to Qt as
  // well, so it is exempted here and reaches EndsSentence. With nothing but spaces before, the
  // start stays true.
  for (int p = start - 1; p >= 0; --p) {
    const QChar before = document.characterAt(p);
    if (before.isSpace() && before != QChar::ParagraphSeparator) continue;
    sentenceStart = EndsSentence(before);
    break;
  }
  // A selection starting inside a word, as in "am|ico", must not get a capital there in title
  // case.
  if (start > 0) wordStart = !document.characterAt(start - 1).isLetterOrNumber();
  std::vector<QString> cased;
  // One entry for each document position, not one joined string, because an entry may hold two
  // letters and would shift the index. All of them are worked out before any edit, since the
  // sentence and word flags carry on across fragments and paragraphs.
  for (int p = start; p < end; ++p) cased.push_back(CharacterInCase(document.characterAt(p), ACase, sentenceStart, wordStart));

  // Each text fragment is written again in its own format, the last first so that a
  // letter whose case is longer (ß) does not move the fragments still to come.
  struct TSCaseEdit {
    // Position and Length refer to the document before any edit; Text may be longer than Length.
    int Position;
    int Length;
    QString Text;
    QTextCharFormat Format;
  };
  std::vector<TSCaseEdit> edits;
  for (QTextBlock block = document.findBlock(start); block.isValid() && block.position() < end; block = block.next())
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      // Cuts the fragment down to the selection: for a selection from 3 to 10 and a fragment from
      // 0 to 5, only 3 to 5 is rewritten.
      const int from = std::max(start, fragment.position());
      const int to = std::min(end, fragment.position() + fragment.length());
      // Pictures are fragments too, and they must not be written back as text.
      if (from >= to || fragment.charFormat().isImageFormat()) continue;
      QString text;
      for (int p = from; p < to; ++p) text += cased[std::size_t(p - start)];
      // Unchanged pieces are left out, so text already in the wanted case is not edited. Paragraph
      // separators lie outside the fragments, which keeps the paragraphs themselves untouched.
      if (text != fragment.text().mid(from - fragment.position(), to - from))
        edits.push_back({from, to - from, text, fragment.charFormat()});
    }
  QTextCursor edit(&document);
  edit.beginEditBlock();
  int grown = 0;
  for (auto it = edits.rbegin(); it != edits.rend(); ++it) {
    edit.setPosition(it->Position);
    edit.setPosition(it->Position + it->Length, QTextCursor::KeepAnchor);
    edit.insertText(it->Text, it->Format);
    // Adds up the extra length so that the selection can be restored: "straße" in upper case is
    // "STRASSE", 7 - 6 = 1.
    grown += int(it->Text.size()) - it->Length;
  }
  edit.endEditBlock();
  // Selects the same text again, at its new length, so another case can be applied straight away.
  selection.setPosition(start);
  selection.setPosition(end + grown, QTextCursor::KeepAnchor);
  AView.setTextCursor(selection);
}

TfrmRichViewCase::TfrmRichViewCase(TSCharacterCase ACase, QWidget* AParent) : QDialog(AParent) {
  setWindowTitle(QStringLiteral("Maiuscole/minuscole"));
  auto* layout = new QVBoxLayout(this);
  // The captions must stand in the order of TSCharacterCase: the enum value picks the button to
  // check, and Case() turns the button's index back into the enum.
  for (const char* caption : {"&minuscole", "&MAIUSCOLE", "&Tipo frase.", "&Iniziali Maiuscole", "ma&IUSCOLE/MINUSCOLE"}) {
    auto* button = new QRadioButton(QString::fromUtf8(caption), this);
    rbCases << button;
    layout->addWidget(button);
  }
  rbCases[Ord(ACase)]->setChecked(true);
  AddOkCancel(*this, *layout);
}

TSCharacterCase TfrmRichViewCase::Case() const {
  for (int i = 0; i < rbCases.size(); ++i)
    if (rbCases[i]->isChecked()) return TSCharacterCase(i);
  // Reached only if no button is checked; the constructor checks one, and radio buttons of the
  // same parent exclude each other.
  return TSCharacterCase::ccLower;
}

// --- Paragraph ----------------------------------------------------------------------------

TSParagraphSettings ParagraphSettingsAt(const QTextCursor& ACursor) {
  // With several paragraphs selected, the values are those of the one holding the cursor's
  // position.
  const QTextBlockFormat block = ACursor.blockFormat();
  TSParagraphSettings settings;
  settings.Alignment = ParagraphAlignments[AlignmentIndex(block.alignment(), 4)];
  settings.LeftIndent = block.leftMargin();
  settings.RightIndent = block.rightMargin();
  settings.FirstLineIndent = block.textIndent();
  settings.SpaceBefore = block.topMargin();
  settings.SpaceAfter = block.bottomMargin();
  // Only a proportional height is a percentage. Single, fixed or minimum heights read as 100,
  // since their numbers, if any, are pixels.
  settings.LineSpacing =
      block.lineHeightType() == QTextBlockFormat::ProportionalHeight ? int(block.lineHeight()) : 100;
  return settings;
}

void ApplyParagraphSettings(QTextCursor ACursor, const TSParagraphSettings& ASettings) {
  QTextBlockFormat format;
  format.setAlignment(ASettings.Alignment);
  format.setLeftMargin(ASettings.LeftIndent);
  format.setRightMargin(ASettings.RightIndent);
  format.setTextIndent(ASettings.FirstLineIndent);
  format.setTopMargin(ASettings.SpaceBefore);
  format.setBottomMargin(ASettings.SpaceAfter);
  format.setLineHeight(ASettings.LineSpacing, QTextBlockFormat::ProportionalHeight);
  // Merging changes these seven properties on each selected paragraph and keeps the others, such
  // as list membership, background and a horizontal line. The cursor is a copy, but it edits the
  // same document.
  ACursor.mergeBlockFormat(format);
}

TfrmRichViewParagraph::TfrmRichViewParagraph(const TSParagraphSettings& ASettings, QWidget* AParent)
    : QDialog(AParent) {
  setWindowTitle(QStringLiteral("Paragrafo"));
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  cbAlignment = new QComboBox(this);
  for (const char* caption : ParagraphAlignmentCaptions) cbAlignment->addItem(QString::fromUtf8(caption));
  // The row index is also the index into ParagraphAlignments, which is how Settings() reads it
  // back.
  cbAlignment->setCurrentIndex(AlignmentIndex(ASettings.Alignment, 4));
  form->addRow(QStringLiteral("&Allineamento:"), cbAlignment);
  seLeftIndent = LengthBox(this, ASettings.LeftIndent);
  form->addRow(QStringLiteral("Rientro &sinistro:"), seLeftIndent);
  seRightIndent = LengthBox(this, ASettings.RightIndent);
  form->addRow(QStringLiteral("Rientro &destro:"), seRightIndent);
  // A hanging first line goes left of the paragraph.
  seFirstLineIndent = LengthBox(this, ASettings.FirstLineIndent, -2000);
  form->addRow(QStringLiteral("&Prima riga:"), seFirstLineIndent);
  seSpaceBefore = LengthBox(this, ASettings.SpaceBefore);
  form->addRow(QStringLiteral("Spaziatura &prima:"), seSpaceBefore);
  seSpaceAfter = LengthBox(this, ASettings.SpaceAfter);
  form->addRow(QStringLiteral("Spaziatura d&opo:"), seSpaceAfter);
  cbLineSpacing = new QComboBox(this);
  // The number travels as item data, so Settings() need not parse the "115%" shown.
  for (int spacing : LineSpacings) cbLineSpacing->addItem(QStringLiteral("%1%").arg(spacing), spacing);
  // A spacing the list lacks is offered as it stands, so Ok keeps it.
  if (cbLineSpacing->findData(ASettings.LineSpacing) < 0)
    cbLineSpacing->addItem(QStringLiteral("%1%").arg(ASettings.LineSpacing), ASettings.LineSpacing);
  cbLineSpacing->setCurrentIndex(cbLineSpacing->findData(ASettings.LineSpacing));
  form->addRow(QStringLiteral("&Interlinea:"), cbLineSpacing);
  layout->addLayout(form);
  AddOkCancel(*this, *layout);
}

// Lengths come back as the boxes hold them, rounded to one decimal and limited to their range,
// even if the user changed nothing.
TSParagraphSettings TfrmRichViewParagraph::Settings() const {
  TSParagraphSettings settings;
  settings.Alignment = ParagraphAlignments[cbAlignment->currentIndex()];
  settings.LeftIndent = seLeftIndent->value();
  settings.RightIndent = seRightIndent->value();
  settings.FirstLineIndent = seFirstLineIndent->value();
  settings.SpaceBefore = seSpaceBefore->value();
  settings.SpaceAfter = seSpaceAfter->value();
  settings.LineSpacing = cbLineSpacing->currentData().toInt();
  return settings;
}

// --- Bullets and numbering ----------------------------------------------------------------

TSListSettings ListSettingsAt(const QTextCursor& ACursor) {
  TSListSettings settings;
  // Outside a list the struct keeps its initial values.
  if (const QTextList* list = ACursor.currentList()) {
    const QTextListFormat format = list->format();
    settings.Style = format.style();
    // List levels count from 1, the lowest the dialog's level box accepts.
    settings.Indent = std::max(1, format.indent());
    settings.Prefix = format.numberPrefix();
    settings.Suffix = format.numberSuffix();
  }
  return settings;
}

// Takes one of three ways: no style removes the selected paragraphs from their lists, a caret
// inside a list changes that list and draws the selected paragraphs into it, and otherwise a new
// list is made. Each is a single undo step.
void ApplyListSettings(QTextCursor ACursor, const TSListSettings& ASettings) {
  QTextDocument& document = *ACursor.document();
  const int start = ACursor.selectionStart(), end = ACursor.selectionEnd();
  ACursor.beginEditBlock();
  if (ASettings.Style == QTextListFormat::ListStyleUndefined) {
    // The end is included so that a bare caret works: with start and end both 12 in a paragraph
    // beginning at 12, "<" would skip it.
    for (QTextBlock block = document.findBlock(start); block.isValid() && block.position() <= end;
         block = block.next()) {
      if (QTextList* list = block.textList()) list->remove(block);
      QTextCursor plain(block);
      // The format must be read after the removal: the earlier one still names the list, and
      // writing it back would put the paragraph in again.
      QTextBlockFormat format = block.blockFormat();
      // QTextList::remove hands the list's indent on to the paragraph, so without this it would
      // stay indented after losing its bullet.
      format.setIndent(0);
      plain.setBlockFormat(format);
    }
    ACursor.endEditBlock();
    return;
  }
  QTextListFormat format;
  format.setStyle(ASettings.Style);
  format.setIndent(std::max(1, ASettings.Indent));
  format.setNumberPrefix(ASettings.Prefix);
  format.setNumberSuffix(ASettings.Suffix);
  if (QTextList* list = ACursor.currentList()) {
    // Changes the whole list, including items outside the selection.
    list->setFormat(format);
    // Paragraphs without a list or in another one join this list; those already in it are left
    // alone.
    for (QTextBlock block = document.findBlock(start); block.isValid() && block.position() <= end;
         block = block.next())
      if (block.textList() != list) list->add(block);
  } else {
    ACursor.createList(format);
  }
  ACursor.endEditBlock();
}

TfrmRichViewBullets::TfrmRichViewBullets(const TSListSettings& ASettings, QWidget* AParent) : QDialog(AParent) {
  setWindowTitle(QStringLiteral("Elenchi puntati e numerati"));
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  cbStyle = new QComboBox(this);
  for (const auto& entry : ListStyles) {
    cbStyle->addItem(QString::fromUtf8(entry.Caption), int(entry.Style));
    // The item just added is the last one, hence count() - 1.
    if (entry.Style == ASettings.Style) cbStyle->setCurrentIndex(cbStyle->count() - 1);
  }
  form->addRow(QStringLiteral("&Stile:"), cbStyle);
  seIndent = new QSpinBox(this);
  // A deeper level than 9 is shown, and returned, as 9.
  seIndent->setRange(1, 9);
  seIndent->setValue(ASettings.Indent);
  form->addRow(QStringLiteral("&Livello:"), seIndent);
  edPrefix = new QLineEdit(ASettings.Prefix, this);
  form->addRow(QStringLiteral("&Prima del numero:"), edPrefix);
  edSuffix = new QLineEdit(ASettings.Suffix, this);
  form->addRow(QStringLiteral("&Dopo il numero:"), edSuffix);
  layout->addLayout(form);
  AddOkCancel(*this, *layout);
}

TSListSettings TfrmRichViewBullets::Settings() const {
  TSListSettings settings;
  settings.Style = QTextListFormat::Style(cbStyle->currentData().toInt());
  settings.Indent = seIndent->value();
  settings.Prefix = edPrefix->text();
  settings.Suffix = edSuffix->text();
  return settings;
}

// --- Table properties ---------------------------------------------------------------------

TSTableSettings TableSettingsOf(const QTextTable& ATable) {
  const QTextTableFormat format = ATable.format();
  TSTableSettings settings;
  settings.Border = format.border();
  settings.CellPadding = format.cellPadding();
  settings.CellSpacing = format.cellSpacing();
  const QTextLength width = format.width();
  // 0 stands for any width that is not a percentage, and the dialog shows it as automatic.
  // Fractions are dropped: 37.5 reads as 37.
  settings.WidthPercent = width.type() == QTextLength::PercentageLength ? int(width.rawValue()) : 0;
  settings.Alignment = format.alignment() & Qt::AlignHorizontal_Mask;
  // Set only if the table has a background of its own; an invalid colour means none, here and in
  // ApplyTableSettings.
  if (format.hasProperty(QTextFormat::BackgroundBrush)) settings.Background = format.background().color();
  return settings;
}

void ApplyTableSettings(QTextTable& ATable, const TSTableSettings& ASettings) {
  // Starts from the table's present format because setFormat replaces it whole; properties the
  // dialog does not show, such as column widths, would otherwise be lost.
  QTextTableFormat format = ATable.format();
  format.setBorder(ASettings.Border);
  format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
  format.setCellPadding(ASettings.CellPadding);
  format.setCellSpacing(ASettings.CellSpacing);
  // A default QTextLength is a variable one, which lets the layout choose the width.
  format.setWidth(ASettings.WidthPercent > 0 ? QTextLength(QTextLength::PercentageLength, ASettings.WidthPercent)
                                             : QTextLength());
  format.setAlignment(ASettings.Alignment);
  if (ASettings.Background.isValid()) format.setBackground(ASettings.Background);
  else format.clearBackground();
  ATable.setFormat(format);
}

TfrmRichViewTable::TfrmRichViewTable(const TSTableSettings& ASettings, QWidget* AParent) : QDialog(AParent) {
  setWindowTitle(QStringLiteral("Proprietà tabella"));
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  seBorder = LengthBox(this, ASettings.Border);
  form->addRow(QStringLiteral("&Bordo:"), seBorder);
  seCellPadding = LengthBox(this, ASettings.CellPadding);
  form->addRow(QStringLiteral("&Margine celle:"), seCellPadding);
  seCellSpacing = LengthBox(this, ASettings.CellSpacing);
  form->addRow(QStringLiteral("&Spaziatura celle:"), seCellSpacing);
  seWidth = new QSpinBox(this);
  seWidth->setRange(0, 100);
  seWidth->setSuffix(QStringLiteral("%"));
  // Qt shows this text in place of the minimum, here 0, which matches the meaning of WidthPercent
  // 0.
  seWidth->setSpecialValueText(QStringLiteral("Automatica"));
  seWidth->setValue(ASettings.WidthPercent);
  form->addRow(QStringLiteral("&Larghezza:"), seWidth);
  cbAlignment = new QComboBox(this);
  for (int i = 0; i < 3; ++i) cbAlignment->addItem(QString::fromUtf8(ParagraphAlignmentCaptions[i]));
  cbAlignment->setCurrentIndex(std::min(2, AlignmentIndex(ASettings.Alignment, 3)));
  form->addRow(QStringLiteral("&Allineamento:"), cbAlignment);
  cbBackground = new QCheckBox(QStringLiteral("&Colore di sfondo"), this);
  // The check box, not the picker, decides whether there is a background, since a picked colour
  // alone cannot say "none".
  cbBackground->setChecked(ASettings.Background.isValid());
  cpBackground = new TSColorPicker(this);
  if (ASettings.Background.isValid()) cpBackground->SetSelectedColor(QColorToColor(ASettings.Background));
  form->addRow(cbBackground, cpBackground);
  layout->addLayout(form);
  AddOkCancel(*this, *layout);
}

TSTableSettings TfrmRichViewTable::Settings() const {
  TSTableSettings settings;
  settings.Border = seBorder->value();
  settings.CellPadding = seCellPadding->value();
  settings.CellSpacing = seCellSpacing->value();
  settings.WidthPercent = seWidth->value();
  settings.Alignment = ParagraphAlignments[cbAlignment->currentIndex()];
  // Left unset when unchecked, so that ApplyTableSettings clears the table's background.
  if (cbBackground->isChecked()) settings.Background = ColorToQColor(cpBackground->SelectedColor());
  return settings;
}

// --- Object properties --------------------------------------------------------------------

namespace {
// The picture character next to the caret, or -1.
int PictureNextTo(const QTextCursor& ACursor) {
  QTextDocument& document = *ACursor.document();
  // The character before the caret is tried first: with the caret at 5, position 4 and then 5.
  // Between two pictures the left one is taken.
  for (int position : {ACursor.position() - 1, ACursor.position()}) {
    if (position < 0 || document.characterAt(position) != QChar::ObjectReplacementCharacter) continue;
    QTextCursor probe(&document);
    probe.setPosition(position);
    probe.setPosition(position + 1, QTextCursor::KeepAnchor);
    // Other inline objects use the same replacement character, so only the format proves it is a
    // picture. A cursor reports the format of the character before its position, which is why the
    // probe ends at position + 1.
    if (probe.charFormat().isImageFormat()) return position;
  }
  return -1;
}
}  // namespace

// A picture beside the caret wins over a horizontal line on the same paragraph.
TSObjectSettings ObjectSettingsAt(const QTextCursor& ACursor) {
  TSObjectSettings settings;
  const int picture = PictureNextTo(ACursor);
  if (picture >= 0) {
    QTextCursor probe(ACursor.document());
    probe.setPosition(picture);
    probe.setPosition(picture + 1, QTextCursor::KeepAnchor);
    const QTextImageFormat format = probe.charFormat().toImageFormat();
    settings.ObjectKind = TSObjectSettings::okPicture;
    settings.Width = qRound(format.width());
    settings.Height = qRound(format.height());
    return settings;
  }
  const QTextBlockFormat block = ACursor.blockFormat();
  if (block.hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth)) {
    settings.ObjectKind = TSObjectSettings::okHorizontalLine;
    const QTextLength width = block.lengthProperty(QTextFormat::BlockTrailingHorizontalRulerWidth);
    // A line whose width is not a percentage is offered as 100%.
    settings.LinePercent = width.type() == QTextLength::PercentageLength ? int(width.rawValue()) : 100;
  }
  return settings;
}

// Looks the object up again at the caret instead of remembering it, and answers false, changing
// nothing, when the object is not there or a picture side is below 1.
bool ApplyObjectSettings(QTextEdit& AView, const TSObjectSettings& ASettings) {
  QTextCursor cursor = AView.textCursor();
  switch (ASettings.ObjectKind) {
    case TSObjectSettings::okPicture: {
      const int picture = PictureNextTo(cursor);
      if (picture < 0 || ASettings.Width < 1 || ASettings.Height < 1) return false;
      QTextCursor edit(AView.document());
      edit.setPosition(picture);
      edit.setPosition(picture + 1, QTextCursor::KeepAnchor);
      // Built on the picture's own format, since setCharFormat replaces it whole and the format
      // also holds the picture's name.
      QTextImageFormat format = edit.charFormat().toImageFormat();
      format.setWidth(ASettings.Width);
      format.setHeight(ASettings.Height);
      edit.setCharFormat(format);
      return true;
    }
    case TSObjectSettings::okHorizontalLine: {
      if (!cursor.blockFormat().hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth)) return false;
      QTextBlockFormat format;
      format.setProperty(QTextFormat::BlockTrailingHorizontalRulerWidth,
                         QTextLength(QTextLength::PercentageLength, std::clamp(ASettings.LinePercent, 1, 100)));
      // Merged so that only the width of the line changes and the paragraph keeps its other
      // properties.
      cursor.mergeBlockFormat(format);
      return true;
    }
    case TSObjectSettings::okNone: break;
  }
  return false;
}

// Makes either the two size boxes or the line width box, never both; Settings() tells by the
// pointers which ones exist. The values are set before the signals are connected, so filling one
// side does not recalculate the other.
TfrmRichViewObject::TfrmRichViewObject(const TSObjectSettings& ASettings, QWidget* AParent)
    : QDialog(AParent), FSettings(ASettings) {
  setWindowTitle(QStringLiteral("Proprietà oggetto"));
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  if (ASettings.ObjectKind == TSObjectSettings::okPicture) {
    seWidth = new QSpinBox(this);
    seHeight = new QSpinBox(this);
    for (QSpinBox* box : {seWidth, seHeight}) {
      box->setRange(1, 10000);
      box->setSuffix(QStringLiteral(" px"));
    }
    seWidth->setValue(ASettings.Width);
    seHeight->setValue(ASettings.Height);
    cbKeepRatio = new QCheckBox(QStringLiteral("&Mantieni le proporzioni"), this);
    cbKeepRatio->setChecked(true);
    form->addRow(QStringLiteral("&Larghezza:"), seWidth);
    form->addRow(QStringLiteral("&Altezza:"), seHeight);
    form->addRow(cbKeepRatio);
    // With the ratio kept, each side follows the other as the picture's own sides stand.
    const double ratio = ASettings.Width > 0 && ASettings.Height > 0 ? double(ASettings.Height) / ASettings.Width : 0;
    // The ratio is fixed when the dialog opens, so rounding does not build up over many changes. A
    // 400 x 300 picture has 0.75: width 200 gives height 150, and height 90 gives width 120.
    connect(seWidth, &QSpinBox::valueChanged, this, [this, ratio](int AWidth) {
      if (ratio <= 0 || !cbKeepRatio->isChecked()) return;
      // Without the blocker the new height would set the width in turn and could alter what was
      // typed: at ratio 0.5, width 3 gives height 2, which would push the width to 4.
      const QSignalBlocker blocker(seHeight);
      seHeight->setValue(std::max(1, qRound(AWidth * ratio)));
    });
    connect(seHeight, &QSpinBox::valueChanged, this, [this, ratio](int AHeight) {
      if (ratio <= 0 || !cbKeepRatio->isChecked()) return;
      const QSignalBlocker blocker(seWidth);
      seWidth->setValue(std::max(1, qRound(AHeight / ratio)));
    });
  } else {
    seLinePercent = new QSpinBox(this);
    seLinePercent->setRange(1, 100);
    seLinePercent->setSuffix(QStringLiteral("%"));
    seLinePercent->setValue(ASettings.LinePercent);
    form->addRow(QStringLiteral("&Larghezza linea:"), seLinePercent);
  }
  layout->addLayout(form);
  AddOkCancel(*this, *layout);
}

TSObjectSettings TfrmRichViewObject::Settings() const {
  // Starts from the settings passed in, so the object kind survives and ApplyObjectSettings knows
  // what to change.
  TSObjectSettings settings = FSettings;
  if (seWidth) {
    settings.Width = seWidth->value();
    settings.Height = seHeight->value();
  }
  if (seLinePercent) settings.LinePercent = seLinePercent->value();
  return settings;
}

// --- Symbol -------------------------------------------------------------------------------

void InsertSymbol(QTextEdit& AView, QChar ASymbol, const QString& AFontFamily) {
  // Also drops the null character that Symbol() answers when no filled cell is current.
  if (!ASymbol.isPrint()) return;
  QTextCursor cursor = AView.textCursor();
  // A symbol typed next to a merge tag is plain text, not part of the tag.
  QTextCharFormat format = StripMergeTagFormat(cursor.charFormat());
  if (!AFontFamily.isEmpty()) format.setFontFamilies({AFontFamily});
  // Replaces the selection if there is one.
  cursor.insertText(QString(ASymbol), format);
  AView.setTextCursor(cursor);
}

// Built once on first use. The position in this list is the position in the grid, so filling the
// grid and SelectSymbol both depend on its order.
const QList<QChar>& TfrmRichViewSymbol::Symbols() {
  static const QList<QChar> symbols = [] {
    QList<QChar> result;
    const auto range = [&](char16_t AFirst, char16_t ALast) {
      for (char16_t c = AFirst; c <= ALast; ++c)
        if (QChar(c).isPrint() && c != 0xAD) result << QChar(c);
    };
    // The two ranges start just after the space and the no-break space, which would show as empty
    // cells.
    range(0x21, 0x7E);
    range(0xA1, 0x17F);
    // Typographic, currency, arrow and mathematical signs lying beyond the ranges above, so no
    // symbol appears twice.
    for (char16_t c : {0x2013, 0x2014, 0x2018, 0x2019, 0x201C, 0x201D, 0x201E, 0x2020, 0x2021, 0x2022, 0x2026, 0x2030,
                       0x2039, 0x203A, 0x20AC, 0x2122, 0x2190, 0x2191, 0x2192, 0x2193, 0x2194, 0x2211, 0x221A, 0x221E,
                       0x2248, 0x2260, 0x2264, 0x2265, 0x25A0, 0x25CF, 0x2605, 0x2713})
      result << QChar(c);
    return result;
  }();
  return symbols;
}

TfrmRichViewSymbol::TfrmRichViewSymbol(const QString& AFontFamily, QWidget* AParent) : QDialog(AParent) {
  setWindowTitle(QStringLiteral("Simbolo"));
  auto* layout = new QVBoxLayout(this);
  cbFont = new QFontComboBox(this);
  if (!AFontFamily.isEmpty()) cbFont->setCurrentFont(QFont(AFontFamily));
  layout->addWidget(cbFont);
  const QList<QChar>& symbols = Symbols();
  // Rounds the rows up so that a part-filled last row fits: with 16 columns, 33 symbols would need
  // (33 + 15) / 16 = 3 rows.
  grSymbols = new QTableWidget(int((symbols.size() + Columns - 1) / Columns), Columns, this);
  grSymbols->horizontalHeader()->hide();
  grSymbols->verticalHeader()->hide();
  grSymbols->horizontalHeader()->setDefaultSectionSize(26);
  grSymbols->verticalHeader()->setDefaultSectionSize(26);
  grSymbols->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grSymbols->setSelectionMode(QAbstractItemView::SingleSelection);
  for (int i = 0; i < symbols.size(); ++i) {
    auto* item = new QTableWidgetItem(QString(symbols[i]));
    item->setTextAlignment(Qt::AlignCenter);
    // The table takes ownership of the item. Cells after the last symbol get none.
    grSymbols->setItem(i / Columns, i % Columns, item);
  }
  // The signal connected below reports only later changes, so the first font is set by hand.
  grSymbols->setFont(cbFont->currentFont());
  grSymbols->setMinimumWidth(Columns * 26 + 24);
  connect(cbFont, &QFontComboBox::currentFontChanged, grSymbols, [this](const QFont& AFont) { grSymbols->setFont(AFont); });
  connect(grSymbols, &QTableWidget::itemDoubleClicked, this, &QDialog::accept);
  layout->addWidget(grSymbols);
  AddOkCancel(*this, *layout);
  // Gives Symbol() an answer even if the user presses Ok at once.
  SelectSymbol(symbols.front());
}

QChar TfrmRichViewSymbol::Symbol() const {
  const QTableWidgetItem* item = grSymbols->currentItem();
  // An unfilled cell of the last row has no item, so it answers a null character.
  return item && !item->text().isEmpty() ? item->text().front() : QChar();
}

QString TfrmRichViewSymbol::FontFamily() const { return cbFont->currentFont().family(); }

void TfrmRichViewSymbol::SelectSymbol(QChar ASymbol) {
  const qsizetype index = Symbols().indexOf(ASymbol);
  // The reverse of the filling loop's row and column. A symbol missing from the list leaves the
  // current cell as it is.
  if (index >= 0) grSymbols->setCurrentCell(int(index / Columns), int(index % Columns));
}

// --- Colour drop-down ---------------------------------------------------------------------

QMenu* CreateColorDropDown(QWidget* AParent, const std::function<void(const QColor&)>& AOnPick) {
  static const QRgb swatches[] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0x808080,
                                  0xC0C0C0, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
  auto* menu = new QMenu(AParent);
  auto* grid = new QWidget(menu);
  auto* layout = new QGridLayout(grid);
  layout->setSpacing(2);
  layout->setContentsMargins(4, 4, 4, 4);
  for (int i = 0; i < int(std::size(swatches)); ++i) {
    const QColor color(swatches[i]);
    auto* button = new QToolButton(grid);
    QPixmap swatch(14, 14);
    swatch.fill(color);
    // The painter is a temporary that ends with this statement, before the pixmap is used for the
    // icon. A rectangle of 13 drawn with a one-pixel pen covers all 14 pixels, framing even the
    // white swatch.
    QPainter(&swatch).drawRect(0, 0, 13, 13);
    button->setIcon(QIcon(swatch));
    button->setAutoRaise(true);
    button->setToolTip(color.name());
    button->setObjectName(QStringLiteral("swatch%1").arg(i));
    // AOnPick is captured by copy because the clicks come long after the caller's reference may
    // have gone.
    QObject::connect(button, &QToolButton::clicked, menu, [menu, color, AOnPick] {
      // The click goes to a button inside the menu, not to a menu action, so the menu has to be
      // closed by hand.
      menu->close();
      AOnPick(color);
    });
    // Eight to a row: swatch 9, pure red, lands in row 1, column 1.
    layout->addWidget(button, i / 8, i % 8);
  }
  auto* gridAction = new QWidgetAction(menu);
  gridAction->setDefaultWidget(grid);
  menu->addAction(gridAction);
  menu->addSeparator();
  QObject::connect(menu->addAction(QStringLiteral("&Nessun colore")), &QAction::triggered, menu,
                   [AOnPick] { AOnPick(QColor()); });
  QObject::connect(menu->addAction(QStringLiteral("&Altri colori...")), &QAction::triggered, menu, [AOnPick] {
    TColor color = 0xFFFFFF;
    // Cancelling the colour dialog calls nothing, so the present colour stays; only the entry
    // above takes it away.
    if (ExecuteColorDialog(color)) AOnPick(ColorToQColor(color));
  });
  return menu;
}
