// Merge-tag texts and filling them into pattern documents.
#include "formats/mergetags.h"

#include "foundation/floatformat.h"
#include "foundation/mergetagitem.h"
#include "foundation/product.h"
#include "repository/datamart.h"
#include "repository/script.h"

namespace {

// Supplies the captions and first texts of merge tags and writes the current texts into a pattern
// document. A provider starts with the texts of a table indexed by kind; its owner then sets them,
// and FillRVData looks up each tag's kind by name and replaces its text. Script tags have no
// stored text to offer, so they run their source against the datamart instead.
struct TSMergeTagKindText {
  const char16_t* Caption;
  const char16_t* Initial;
};

// By ordinal of TSMergeTagKind.
constexpr TSMergeTagKindText KindTexts[] = {
    {u"Data", u"Data"},
    {u"Nome file", u"Nome file"},
    {u"Percorso file", u"Percorso file"},
    {u"Numero di pagine", u"1"},
    {u"Numero di pagina", u"1"},
    {u"", u""},
    {u"Ora", u"Ora"},
    {u"Titolo", u"Titolo"},
    {u"Utente", u"Utente"},
};
// A new kind without a row fails to compile, but the order of the rows is not checked.
static_assert(std::size(KindTexts) == EnumCount<TSMergeTagKind>());

}  // namespace

QString MergeTagKindCaption(TSMergeTagKind AKind) { return QString::fromUtf16(KindTexts[Ord(AKind)].Caption); }

QString MergeTagKindVisibleText(TSMergeTagKind AKind) {
  const QString caption = MergeTagKindCaption(AKind);
  return caption.isEmpty() ? QStringLiteral("[]") : QStringLiteral("[&%1]").arg(caption);
}

TSMergeTagStringProvider::TSMergeTagStringProvider() {
  for (TSMergeTagKind kind : EnumValues<TSMergeTagKind>())
    TagString(kind) = QString::fromUtf16(KindTexts[Ord(kind)].Initial);
}

TFormatSettings TSMergeTagStringProvider::FormatSettings() const {
  if (Datamart) {
    const int localeId = int(Datamart->GetActiveLocaleId());
    // A locale without settings of its own falls through to the user's.
    if (HasLocaleFormatSettings(localeId)) return GetLocaleFormatSettings(localeId);
  }
  return UserFormatSettings();
}

void TSMergeTagStringProvider::Clear() {
  Datamart = nullptr;
  ScriptStack = nullptr;
  for (QString& text : TagStrings) text.clear();
}

void TSMergeTagStringProvider::SetPageTagString(TSMergeTagKind AKind, int AValue) {
  // With a point as thousands separator, 1234 becomes "1.234".
  TagString(AKind) = FormatFloat(u"#,##0", AValue, FormatSettings());
}

void TSMergeTagStringProvider::FillRVData(QTextDocument& ADocument, bool ABeginDocument) const {
  for (const TSMergeTagItem& item : MergeTagItems(ADocument)) {
    const auto kind = EnumFromName<TSMergeTagKind>(item.Tag);
    if (!kind) continue;
    switch (*kind) {
      case TSMergeTagKind::mtkPageNumber: SetMergeTagText(ADocument, item.Position, TagString(*kind)); break;
      case TSMergeTagKind::mtkScript: {
        if (!ABeginDocument || !Datamart) break;
        TSScript script(Datamart);
        script.SetSourceCode(item.Hint);
        // Starts as the tag's present text and is written back only if Execute returns true.
        QString result = item.Text;
        // A script that produces nothing leaves the tag's text as it was.
        if (script.Execute(ScriptStack, nullptr, result)) SetMergeTagText(ADocument, item.Position, result);
        break;
      }
      default:
        if (ABeginDocument) SetMergeTagText(ADocument, item.Position, TagString(*kind));
        break;
    }
  }
}
