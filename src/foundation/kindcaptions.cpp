// Caption tables of document and pattern kinds.
#include "foundation/kindcaptions.h"

// Each function builds its table on the first call and returns a reference to that same table
// afterwards, so callers may keep the reference. Captions are tied to their kinds by position
// alone, so their order must follow the enumeration. EnumCount sets the length: an added
// enumerator without a caption here gets an empty string, while too many captions fail to compile.
const std::array<QString, EnumCount<TSCustomFileKind>()>& CustomFileKindCaptions() {
  static const std::array<QString, EnumCount<TSCustomFileKind>()> captions{
      QStringLiteral("Query"), QStringLiteral("Package"), QStringLiteral("Area di lavoro")};
  return captions;
}

const std::array<QString, EnumCount<TSPatternObjectKind>()>& PatternObjectKindCaptions() {
  static const std::array<QString, EnumCount<TSPatternObjectKind>()> captions{
      QStringLiteral("Stile grafico"),  QStringLiteral("Copertina"),
      QStringLiteral("Filtro"),         QStringLiteral("Intestazione"),
      QStringLiteral("Intestazione/piè di pagina"), QStringLiteral("Stile report"),
      QStringLiteral("Stile foglio"),   QStringLiteral("Query SQL")};
  return captions;
}

const std::array<QString, EnumCount<TSHorizontalAlignment>()>& HorizontalAlignmentCaptions() {
  static const std::array<QString, EnumCount<TSHorizontalAlignment>()> captions{
      QStringLiteral("A sinistra"), QStringLiteral("Al centro"), QStringLiteral("A destra")};
  return captions;
}

const std::array<QString, EnumCount<TSVerticalAlignment>()>& VerticalAlignmentCaptions() {
  // "Al centro" is also a horizontal caption, so the text alone does not identify an alignment.
  static const std::array<QString, EnumCount<TSVerticalAlignment>()> captions{
      QStringLiteral("In alto"), QStringLiteral("Al centro"), QStringLiteral("In basso")};
  return captions;
}
