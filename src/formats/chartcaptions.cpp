// Caption tables of the chart vocabulary.
#include "formats/chartcaptions.h"

// Supplies the Italian display captions for six chart enumerations as constant arrays in which a
// caption's position is the ordinal of the value it names. Each function builds its table on the
// first call and returns a reference to that same table afterwards, so callers can keep the
// reference while the program runs. EnumCount fixes the array length: a surplus caption does not
// compile, but a missing one leaves an empty string at the end.
const std::array<QString, EnumCount<TSChartKind>()>& ChartKindCaptions() {
  static const std::array<QString, EnumCount<TSChartKind>()> captions{
      QStringLiteral("Assi orizzontali"), QStringLiteral("Torte"), QStringLiteral("Assi verticali")};
  return captions;
}

const std::array<QString, EnumCount<TSChartSeriesStyle>()>& ChartSeriesStyleCaptions() {
  // The order is the only link to the enumeration: ordinal 3 yields "Linea a gradini invertita". A
  // value inserted in the middle of the enumeration needs its caption at the same place.
  static const std::array<QString, EnumCount<TSChartSeriesStyle>()> captions{
      QStringLiteral("Barre"),          QStringLiteral("Linea"),
      QStringLiteral("Linea a gradini"), QStringLiteral("Linea a gradini invertita"),
      QStringLiteral("Area"),           QStringLiteral("Area a gradini"),
      QStringLiteral("Area a gradini invertita"), QStringLiteral("Torta"),
      QStringLiteral("Punti")};
  return captions;
}

const std::array<QString, EnumCount<TSBarSeriesStyle>()>& BarSeriesStyleCaptions() {
  static const std::array<QString, EnumCount<TSBarSeriesStyle>()> captions{
      QStringLiteral("Barra"),    QStringLiteral("Cilindro"),        QStringLiteral("Cono"),
      QStringLiteral("Cono rovesciato"), QStringLiteral("Piramide"), QStringLiteral("Piramide rovesciata"),
      QStringLiteral("Rombo"),    QStringLiteral("Ellisse"),         QStringLiteral("Freccia verso l'alto"),
      QStringLiteral("Freccia verso il basso")};
  return captions;
}

const std::array<QString, EnumCount<TSLegendItemDataKind>()>& LegendItemDataKindCaptions() {
  static const std::array<QString, EnumCount<TSLegendItemDataKind>()> captions{
      QStringLiteral("Item sulle colonne"), QStringLiteral("Item sulle righe")};
  return captions;
}

const std::array<QString, EnumCount<TSLegendAlignment>()>& LegendAlignmentCaptions() {
  // Clockwise from the left; ordinal 2 is the right side.
  static const std::array<QString, EnumCount<TSLegendAlignment>()> captions{
      QStringLiteral("A sinistra"), QStringLiteral("In alto"), QStringLiteral("A destra"), QStringLiteral("In basso")};
  return captions;
}

const std::array<QString, EnumCount<TSSeriesMarkKind>()>& SeriesMarkKindCaptions() {
  static const std::array<QString, EnumCount<TSSeriesMarkKind>()> captions{
      QStringLiteral("Valore"),        QStringLiteral("Percentuale"),        QStringLiteral("Item"),
      QStringLiteral("Item e valore"), QStringLiteral("Item e percentuale"), QStringLiteral("Nome serie")};
  return captions;
}
