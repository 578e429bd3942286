// Element names of the grid style samples.
#include "dialogs/gridstyleelements.h"

#include <algorithm>

#include "formats/sheetstyle.h"

namespace {
// The captions are indexed by ordinal, so their order must follow the enumerators of
// TSGridBandKind. A new enumerator enlarges the array by itself, but its caption stays empty until
// one is added here. The array is static, so the returned reference stays valid.
const QString& BandKindCaption(TSGridBandKind AKind) {
  static const std::array<QString, EnumCount<TSGridBandKind>()> captions{
      QStringLiteral("Numero di riga"),    QStringLiteral("Item"),
      QStringLiteral("Scenario primario"), QStringLiteral("Scenario secondario"),
      QStringLiteral("Scenario di confronto"), QStringLiteral("Scenario personalizzato")};
  return captions[Ord(AKind)];
}

// The same ordinal lookup as for the bands: inserting or moving a row kind means moving its
// caption too.
const QString& RowKindCaption(TSGridRowKind AKind) {
  static const std::array<QString, EnumCount<TSGridRowKind>()> captions{
      QStringLiteral("Sezione"),         QStringLiteral("Banda"),          QStringLiteral("Colonna"),
      QStringLiteral("Pivot"),           QStringLiteral("Totale generale"), QStringLiteral("Totale livello"),
      QStringLiteral("Dettaglio")};
  return captions[Ord(AKind)];
}

// Thresholds are numbered from the top down, so akHighHigh is the 1st and akLowLow the 4th. The
// result is returned by value because other kinds give an empty text.
QString AlarmKindCaption(TSAlarmKind AKind) {
  switch (AKind) {
    case TSAlarmKind::akLowLow: return QStringLiteral("4° soglia");
    case TSAlarmKind::akLow: return QStringLiteral("3° soglia");
    case TSAlarmKind::akHigh: return QStringLiteral("2° soglia");
    case TSAlarmKind::akHighHigh: return QStringLiteral("1° soglia");
    default: return {};
  }
}

// The first letter of the whole text upper-cased, the rest lower-cased.
QString Capitalised(const QString& AText) {
  // Lowering everything first makes joined captions read as one phrase: "Dettaglio, Scenario
  // primario" becomes "Dettaglio, scenario primario".
  QString result = AText.toLower();
  // An empty text has no first character to index.
  if (!result.isEmpty()) result[0] = result[0].toUpper();
  return result;
}

QString Joined(std::initializer_list<QString> AParts) {
  QStringList parts;
  for (const QString& part : AParts) parts << part;
  return parts.join(QStringLiteral(", "));
}

// Collects elements in the order they are added. It keeps a reference to the sample's styles, not
// a copy, so that vector must outlive the list.
class TSElementList {
 public:
  explicit TSElementList(const std::vector<TSGridCellStyle*>& AInSample) : FInSample(AInSample) {}
  // Named only when the place's style is in the sample.
  void AddIfInSample(TSGridCellStyle* AStyle, const QString& ACaption) {
    // Styles are matched by address, not by content. A style that serves several places gets one
    // element for each of them, since nothing here removes duplicates.
    if (AStyle && std::find(FInSample.begin(), FInSample.end(), AStyle) != FInSample.end()) Add(AStyle, ACaption);
  }
  // For places listed whether or not the sample shows them; a place without a style is still left
  // out.
  void Add(TSGridCellStyle* AStyle, const QString& ACaption) {
    if (AStyle) Result.push_back({ACaption, AStyle});
  }
  std::vector<TSGridStyleElement> Result;

 private:
  const std::vector<TSGridCellStyle*>& FInSample;
};

// Takes the base style type, so the sheet and the printout builders share it. Places whose style
// is not in the sample drop out in AddIfInSample.
void AddDisplayElements(TSElementList& AList, const TSGridStyle& AStyle) {
  for (TSGridBandKind band : EnumValues<TSGridBandKind>())
    for (TSGridRowKind row : TSGridStyle::DisplayRowKinds)
      AList.AddIfInSample(AStyle.DisplayGridCellStyle(band, row),
                          Capitalised(Joined({RowKindCaption(row), BandKindCaption(band)})));
}

// Goes through Add, so alarm places do not depend on the sample. The caption is not passed through
// Capitalised and keeps its inner capital, as in "1° soglia, Dettaglio".
void AddAlarmElements(TSElementList& AList, const TSGridStyle& AStyle) {
  for (TSAlarmKind alarm : TSGridStyle::AlarmKinds)
    for (TSGridRowKind row : TSGridStyle::AlarmRowKinds)
      AList.Add(AStyle.AlarmGridCellStyle(alarm, row), Joined({AlarmKindCaption(alarm), RowKindCaption(row)}));
}

const QString BreakLevel = QStringLiteral("Livello di rottura");
const QString Heading = QStringLiteral("Intestazione");
}  // namespace

std::vector<TSGridStyleElement> SheetStyleElements(const TSSheetStyle& ASheetStyle,
                                                   const std::vector<TSGridCellStyle*>& AInSample) {
  TSElementList list(AInSample);
  AddDisplayElements(list, ASheetStyle);
  for (TSGridBandKind band : EnumValues<TSGridBandKind>())
    for (TSGridRowKind row : EnumValues<TSGridRowKind>()) {
      // Tells label places from the display places of the same row and band, which have no suffix.
      // Section and slice headers get the plain heading, column headers their own, and the
      // remaining rows count as row headings.
      const QString suffix = row == TSGridRowKind::grkSectionHeader || row == TSGridRowKind::grkSliceHeader ? Heading
                             : row == TSGridRowKind::grkColumnHeader ? QStringLiteral("Intestazione colonna")
                                                                      : QStringLiteral("Intestazione riga");
      list.AddIfInSample(ASheetStyle.LabelGridCellStyle(band, row),
                         Capitalised(Joined({RowKindCaption(row), BandKindCaption(band), suffix})));
    }
  AddAlarmElements(list, ASheetStyle);
  list.Add(ASheetStyle.LevelLabelGridCellStyle(), QStringLiteral("Etichetta livello"));
  list.Add(ASheetStyle.TitleGridCellStyle(), QStringLiteral("Titolo"));
  return list.Result;
}

std::vector<TSGridStyleElement> SheetPrintoutStyleElements(const TSSheetPrintoutStyle& AStyle,
                                                           const std::vector<TSGridCellStyle*>& AInSample) {
  TSElementList list(AInSample);
  AddDisplayElements(list, AStyle);
  for (TSGridBandKind band : EnumValues<TSGridBandKind>())
    for (TSGridRowKind row : EnumValues<TSGridRowKind>()) {
      // The item band's label in the top rows heads a break level of the printout.
      const QString caption =
          band == TSGridBandKind::gbkItem && row == TSGridRowKind::grkTop
              ? Joined({BreakLevel, RowKindCaption(TSGridRowKind::grkBottom), BandKindCaption(band), Heading})
              : Joined({RowKindCaption(row), BandKindCaption(band), Heading});
      list.AddIfInSample(AStyle.LabelGridCellStyle(band, row), Capitalised(caption));
    }
  for (TSGridBandKind band : TSSheetPrintoutStyle::HeadBandKinds)
    for (int ord = Ord(TSGridRowKind::grkSliceHeader); ord <= Ord(TSGridRowKind::grkTop); ++ord) {
      // The loop runs over ordinals, so the enumerators from grkSliceHeader to grkTop must stay
      // contiguous and in this order.
      const auto row = TSGridRowKind(ord);
      // Only the caption takes the name of grkBottom; the style is still looked up with the real
      // row kind.
      const TSGridRowKind named = row == TSGridRowKind::grkTop ? TSGridRowKind::grkBottom : row;
      // These captions end with the band, which keeps the item band's head apart from its label
      // above, whose caption ends with the heading word.
      list.AddIfInSample(AStyle.HeadGridCellStyle(band, row),
                         Capitalised(Joined({BreakLevel, RowKindCaption(named), BandKindCaption(band)})));
    }
  list.Add(AStyle.TitleGridCellStyle(), QStringLiteral("Titolo"));
  AddAlarmElements(list, AStyle);
  return list.Result;
}
