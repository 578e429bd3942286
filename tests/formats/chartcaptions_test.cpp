// The caption tables of the chart vocabulary and of the text alignments: each names every
// value of its enumeration, in the enumeration's order, with a caption of its own.
#include <gtest/gtest.h>

#include <QSet>

#include "formats/chartcaptions.h"
#include "foundation/kindcaptions.h"

namespace {

// Every value of E has a caption, no two alike, and the table's captions are AExpected in
// the enumeration's order.
template <class E, std::size_t N>
void ExpectCoversItsEnumeration(const std::array<QString, N>& ATable, const QStringList& AExpected, const char* AName) {
  static_assert(N == EnumCount<E>());
  QSet<QString> seen;
  for (E value : EnumValues<E>()) {
    const QString& caption = ATable[std::size_t(Ord(value))];
    EXPECT_FALSE(caption.isEmpty()) << AName << " " << EnumName(value).toStdString();
    EXPECT_FALSE(seen.contains(caption)) << AName << " repeats " << caption.toStdString();
    seen.insert(caption);
  }
  EXPECT_EQ(QStringList(ATable.begin(), ATable.end()), AExpected) << AName;
}

TEST(CaptionTables, EachNamesEveryValueOfItsEnumeration) {
  ExpectCoversItsEnumeration<TSHorizontalAlignment>(HorizontalAlignmentCaptions(),
                                                    {"A sinistra", "Al centro", "A destra"}, "horizontal");
  ExpectCoversItsEnumeration<TSVerticalAlignment>(VerticalAlignmentCaptions(), {"In alto", "Al centro", "In basso"},
                                                  "vertical");
  ExpectCoversItsEnumeration<TSLegendAlignment>(LegendAlignmentCaptions(),
                                                {"A sinistra", "In alto", "A destra", "In basso"}, "legend alignment");
  ExpectCoversItsEnumeration<TSLegendItemDataKind>(LegendItemDataKindCaptions(),
                                                   {"Item sulle colonne", "Item sulle righe"}, "legend data kind");
  ExpectCoversItsEnumeration<TSChartKind>(ChartKindCaptions(), {"Assi orizzontali", "Torte", "Assi verticali"},
                                          "chart kind");
  ExpectCoversItsEnumeration<TSChartSeriesStyle>(
      ChartSeriesStyleCaptions(),
      {"Barre", "Linea", "Linea a gradini", "Linea a gradini invertita", "Area", "Area a gradini",
       "Area a gradini invertita", "Torta", "Punti"},
      "series style");
  ExpectCoversItsEnumeration<TSBarSeriesStyle>(
      BarSeriesStyleCaptions(),
      {"Barra", "Cilindro", "Cono", "Cono rovesciato", "Piramide", "Piramide rovesciata", "Rombo", "Ellisse",
       "Freccia verso l'alto", "Freccia verso il basso"},
      "bar style");
  ExpectCoversItsEnumeration<TSSeriesMarkKind>(
      SeriesMarkKindCaptions(),
      {"Valore", "Percentuale", "Item", "Item e valore", "Item e percentuale", "Nome serie"}, "mark kind");
}

}  // namespace
