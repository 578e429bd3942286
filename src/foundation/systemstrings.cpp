// Built-in captions.
#include "foundation/systemstrings.h"

#include "foundation/formatsettings.h"

namespace {

using K = TSSystemStringKind;
using D = TSDisplayKind;

// Supplies Italian captions from fixed tables and builds longer ones from them with qualifiers,
// plurals and joined words. One table gives the default text of a string kind. A second gives the
// string kinds that a display kind uses, and these are looked up in the array the caller passes,
// so that a language's own strings take effect. Period scales need no such array: their captions
// are indexed by the scale's ordinal, with a shorter table of plurals beside them.
struct TSCaptionEntry {
  K Kind;
  const char16_t* Caption;
};

// Kinds missing here have an empty caption.
constexpr TSCaptionEntry DefaultCaptions[] = {
    {K::sskBandItem, u"Item"},
    {K::sskBandTotal, u"Totale"},
    {K::sskItemCode, u"Codice"},
    {K::sskItemDescription, u"Descrizione"},
    {K::sskItemCounter, u"Contatore"},
    {K::sskLabelGrandTotal, u"Totale generale"},
    {K::sskQuantityAvg, u"Media"},
    {K::sskQuantityCount, u"Contatore"},
    {K::sskQuantityCum, u"Montante"},
    {K::sskQuantityCumPerc, u"Montante percentuale"},
    {K::sskQuantityDetail, u"dettaglio"},
    {K::sskQuantityDev, u"Scostamento"},
    {K::sskQuantityDevPerc, u"Scostamento percentuale"},
    {K::sskQuantityIncNext, u"Incremento su successivo"},
    {K::sskQuantityIncNextPerc, u"Incremento percentuale su successivo"},
    {K::sskQuantityIncPrev, u"Incremento su precedente"},
    {K::sskQuantityIncPrevPerc, u"Incremento percentuale su precedente"},
    {K::sskQuantityLower, u"livelli inferiori"},
    {K::sskQuantityMain, u"Assoluto"},
    {K::sskQuantityMax, u"Massimo"},
    {K::sskQuantityMin, u"Minimo"},
    {K::sskQuantityPercPivot, u"Percentuale pivot"},
    {K::sskQuantityPercTotal, u"Percentuale su totale"},
    {K::sskQuantityPerc, u"Percentuale"},
    {K::sskSeriesAverage, u"Media"},
    {K::sskSeriesCumulative, u"Montante"},
    {K::sskSeriesCurveFitting, u"Curva Gaussiana"},
    {K::sskSeriesData, u"Assoluto"},
    {K::sskSeriesMomentum, u"Incremento"},
    {K::sskSeriesMovingAverage, u"Media mobile"},
    {K::sskSeriesTrend, u"Trend"},
    {K::sskTimeUnitDays, u"g"},
    {K::sskTimeUnitHours, u"h"},
    {K::sskTimeUnitHundredthsOfAnHour, u"ch"},
    {K::sskTimeUnitMinutes, u"m"},
    {K::sskTimeUnitSeconds, u"s"},
    {K::sskTimeUnitWeeks, u"w"},
};

// Which caption and which qualifier each display kind takes; kinds missing here show
// sskQuantityMain without a qualifier.
struct TSDisplayEntry {
  D Kind;
  std::optional<K> Caption;  // none: an empty caption
  // None for kinds whose caption stands alone.
  std::optional<K> Qualifier;
};

// sskQuantityDown has no default caption, so with the default strings dkAvg reads "Media" even
// with its qualifier, while dkAvgDetail reads "Media dettaglio".
constexpr TSDisplayEntry DisplayCaptions[] = {
    {D::dkAvg, K::sskQuantityAvg, K::sskQuantityDown},
    {D::dkAvgDetail, K::sskQuantityAvg, K::sskQuantityDetail},
    {D::dkAvgLower, K::sskQuantityAvg, K::sskQuantityLower},
    {D::dkCount, K::sskQuantityCount, K::sskQuantityDown},
    {D::dkCountDetail, K::sskQuantityCount, K::sskQuantityDetail},
    {D::dkCountLower, K::sskQuantityCount, K::sskQuantityLower},
    {D::dkMax, K::sskQuantityMax, K::sskQuantityDown},
    {D::dkMaxDetail, K::sskQuantityMax, K::sskQuantityDetail},
    {D::dkMaxLower, K::sskQuantityMax, K::sskQuantityLower},
    {D::dkMin, K::sskQuantityMin, K::sskQuantityDown},
    {D::dkMinDetail, K::sskQuantityMin, K::sskQuantityDetail},
    {D::dkMinLower, K::sskQuantityMin, K::sskQuantityLower},
    {D::dkCompPerc, K::sskQuantityPerc, {}},
    {D::dkPerc, K::sskQuantityPerc, {}},
    {D::dkCum, K::sskQuantityCum, {}},
    {D::dkCumPerc, K::sskQuantityCumPerc, {}},
    {D::dkDev, K::sskQuantityDev, {}},
    {D::dkDevPerc, K::sskQuantityDevPerc, {}},
    {D::dkIncNext, K::sskQuantityIncNext, {}},
    {D::dkIncNextPerc, K::sskQuantityIncNextPerc, {}},
    {D::dkIncPrev, K::sskQuantityIncPrev, {}},
    {D::dkIncPrevPerc, K::sskQuantityIncPrevPerc, {}},
    {D::dkPercPivot, K::sskQuantityPercPivot, {}},
    {D::dkPercTotal, K::sskQuantityPercTotal, {}},
    {D::dkCounter, {}, {}},
    {D::dkGroupPeriod, {}, {}},
    {D::dkPeriod, {}, {}},
    {D::dkSeek, {}, {}},
    {D::dkSystem, {}, {}},
};

// A null result differs from an entry without a caption: GetDisplayKindCaption shows the main
// caption for the first and an empty one for the second.
const TSDisplayEntry* FindDisplayEntry(D AKind) {
  for (const TSDisplayEntry& e : DisplayCaptions)
    if (e.Kind == AKind) return &e;
  return nullptr;
}

// Indexed by Ord(scale), so the texts must stand in the order of TSPeriodScale.
constexpr const char16_t* PeriodScaleCaptions[] = {
    u"Giorno", u"Settimana", u"Decade", u"Quindicina", u"Mese", u"Bimestre", u"Trimestre", u"Quadrimestre",
    u"Semestre", u"Anno", u"Giorno della settimana", u"Giorno del mese", u"Giorno dell'anno",
    u"Settimana del mese", u"Settimana dell'anno", u"Decade del mese", u"Decade dell'anno",
    u"Quindicina del mese", u"Quindicina dell'anno", u"Mese dell'anno", u"Bimestre dell'anno",
    u"Trimestre dell'anno", u"Quadrimestre dell'anno", u"Semestre dell'anno"};
// Catches a scale added without its caption, but not two captions that changed places.
static_assert(std::size(PeriodScaleCaptions) == EnumCount<TSPeriodScale>());
// The plural of the noun each caption begins with, in the order of the scales whose caption is
// the noun alone (day to year): a count of periods ("per 2 anni", "3 giorni della settimana").
constexpr const char16_t* PeriodNounPlurals[] = {u"Giorni",    u"Settimane", u"Decadi",       u"Quindicine", u"Mesi",
                                                 u"Bimestri",  u"Trimestri", u"Quadrimestri", u"Semestri",   u"Anni"};
// The plurals pair by index with the first captions above, so ps12Months must stay the last scale
// named by a single noun: ten plurals, ordinals 0 to 9.
static_assert(std::size(PeriodNounPlurals) == std::size_t(Ord(TSPeriodScale::ps12Months)) + 1);

}  // namespace

QString GetDefaultSystemString(int ALocaleId, TSSystemStringKind AKind) {
  Q_UNUSED(ALocaleId);
  for (const TSCaptionEntry& e : DefaultCaptions)
    if (e.Kind == AKind) return QString::fromUtf16(e.Caption);
  return {};
}

void GetDefaultSystemStrings(TSSystemStringArray& AStrings, int ALocaleId) {
  // Fills the whole array, with empty texts for kinds that have no default; SystemString reads it
  // by the same ordinal.
  for (TSSystemStringKind kind : EnumValues<TSSystemStringKind>())
    AStrings[static_cast<std::size_t>(Ord(kind))] = GetDefaultSystemString(ALocaleId, kind);
}

QString GetDisplayKindQualifier(const TSSystemStringArray& AStrings, TSDisplayKind AKind) {
  const TSDisplayEntry* e = FindDisplayEntry(AKind);
  // Empty when the kind has no entry, when its entry names no qualifier, or when the language's
  // text for it is empty.
  return e && e->Qualifier ? SystemString(AStrings, *e->Qualifier) : QString();
}

QString GetDisplayKindCaption(const TSSystemStringArray& AStrings, TSDisplayKind AKind, bool AWithQualifier) {
  const TSDisplayEntry* e = FindDisplayEntry(AKind);
  QString caption;
  // dkCounter has an entry without a caption and stays empty here.
  if (!e) caption = SystemString(AStrings, K::sskQuantityMain);
  else if (e->Caption) caption = SystemString(AStrings, *e->Caption);
  if (AWithQualifier) {
    const QString qualifier = GetDisplayKindQualifier(AStrings, AKind);
    // Without this test an empty qualifier would leave a trailing blank.
    if (!qualifier.isEmpty()) caption += u' ' + qualifier;
  }
  return caption;
}

QString GetPeriodScaleCaption(int ALocaleId, TSPeriodScale AScale, bool AFiscal) {
  const QString caption = QString::fromUtf16(PeriodScaleCaptions[Ord(AScale)]);
  if (!AFiscal) return caption;
  // JoinWords decides the order and Capitalize then evens out the letters: "Anno" becomes "Anno
  // fiscale" in Italian, while elsewhere "fiscale Anno" becomes "Fiscale anno".
  return Capitalize(JoinWords(caption, QStringLiteral("Fiscale").toLower(), ALocaleId), true);
}

QString GetPeriodScaleCountCaption(TSPeriodScale AScale, int ACount) {
  const QString caption = QString::fromUtf16(PeriodScaleCaptions[Ord(AScale)]);
  // Zero takes the plural, like any count other than 1.
  if (ACount == 1) return caption;
  const qsizetype blank = caption.indexOf(u' ');
  // The view points into caption, which must stay unchanged while noun is in use.
  const QStringView noun = blank < 0 ? QStringView(caption) : QStringView(caption).left(blank);
  // Only the leading noun changes. "Giorno della settimana" gives the noun "Giorno", found at
  // index 0, so "Giorni" is put before the remaining " della settimana".
  for (std::size_t i = 0; i < std::size(PeriodNounPlurals); ++i)
    if (noun == QStringView(PeriodScaleCaptions[i])) return QString::fromUtf16(PeriodNounPlurals[i]) + caption.mid(noun.size());
  // Reached only by a caption whose first word is not among the single nouns; it then keeps its
  // singular.
  return caption;
}

QString JoinWords(const QString& AFirst, const QString& ASecond, int ALocaleId) {
  // The blank is added even when one of the words is empty.
  return ALocaleId == LocaleItalian ? AFirst + u' ' + ASecond : ASecond + u' ' + AFirst;
}

QString Capitalize(const QString& AText, bool ALowerRest) {
  if (AText.isEmpty()) return AText;
  // Without ALowerRest the other letters keep their case, so names and abbreviations inside the
  // text survive.
  return AText.left(1).toUpper() + (ALowerRest ? AText.mid(1).toLower() : AText.mid(1));
}
