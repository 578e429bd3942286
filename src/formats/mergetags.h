// Merge tags: the kinds of text a printout writes into its paper patterns (date, time,
// file name and folder, page count and number, title, user, a script's result), and
// TSMergeTagStringProvider, which holds those texts for one printout and writes them into
// the merge tags of a pattern document.
#pragma once

#include <QString>

#include <array>

#include "foundation/enumeration.h"
#include "foundation/formatsettings.h"

class QTextDocument;
class TSDatamart;
class TSScriptStack;

TS_ENUM(TSMergeTagKind, mtkDate, mtkFileName, mtkFilePath, mtkPageCount, mtkPageNumber, mtkScript, mtkTime, mtkTitle,
        mtkUserCode)

// The caption a tag is offered and shown under ("Titolo"); empty for the script tag.
QString MergeTagKindCaption(TSMergeTagKind AKind);
// The text a new tag shows in a pattern: "[&Titolo]", or "[]" for the script tag.
QString MergeTagKindVisibleText(TSMergeTagKind AKind);

class TSMergeTagStringProvider {
 public:
  // Each text starts as the kind's initial text; no datamart, no script stack.
  TSMergeTagStringProvider();

  // Not owned: the datamart whose scripts and format settings serve; may be none.
  TSDatamart* Datamart = nullptr;
  // Not owned: where script tags run; may be none.
  TSScriptStack* ScriptStack = nullptr;
  std::array<QString, EnumCount<TSMergeTagKind>()> TagStrings;

  QString& TagString(TSMergeTagKind AKind) { return TagStrings[std::size_t(Ord(AKind))]; }
  const QString& TagString(TSMergeTagKind AKind) const { return TagStrings[std::size_t(Ord(AKind))]; }
  // A copy of the datamart's format settings, or of the program's without a datamart.
  TFormatSettings FormatSettings() const;
  // No datamart, no script stack, every text empty.
  void Clear();
  // The kind's text becomes the number with thousands separated ("#,##0").
  void SetPageTagString(TSMergeTagKind AKind, int AValue);
  // Writes the texts into the merge tags of the document, table cells included. Page
  // numbers are written always; every other tag (and scripts, which run only with a
  // datamart) only at the beginning of the document, so that later fills change only the
  // page numbers. A tag whose name is no kind is left alone.
  void FillRVData(QTextDocument& ADocument, bool ABeginDocument) const;
};
