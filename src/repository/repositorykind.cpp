// The kind tables and the registration table of the repository object factory.
#include "repository/repositorykind.h"

#include <array>
#include <mutex>

#include "repository/datamart.h"
#include "repository/localization.h"
#include "repository/repositoryobject.h"

namespace {

using K = TSRepositoryObjectKind;

// One entry of the table. The captions are literals held by pointer, so an absent text must be
// written as u"" and never as a null pointer: the plural lookup reads the first character without
// a check.
struct TSKindRow {
  K Kind;
  // Has to be different in each row. The search by tag stops at the first match, so a second kind
  // with the same number could be written but never read back.
  int FileTag;
  const char16_t* Caption;
  int ImageIndex;
  const char16_t* PluralCaption;  // empty: as singular
};

// One row per kind, in the order of the enumeration (checked below).
constexpr TSKindRow KindRows[] = {
    {K::rokAccess, 100, u"Controllo accessi", 0, u""},
    {K::rokAttribute, 115, u"Attributo", 1, u"Attributi"},
    {K::rokCalendar, 162, u"Calendario", 5, u"Calendari"},
    {K::rokCatalog, 166, u"Catalogo", 6, u""},
    {K::rokConnection, 282, u"Connessione", 0, u""},
    {K::rokCover, 289, u"Copertina", 12, u"Copertine"},
    {K::rokDatamart, 366, u"Datamart", 15, u"Datamart"},
    {K::rokDatabase, 340, u"Database", 13, u""},
    {K::rokDatawarehouse, 376, u"Datawarehouse", 17, u"Datawarehouse"},
    {K::rokDBMSCatalog, 378, u"Catalogo DB", 0, u""},
    {K::rokDBMSColumn, 379, u"Colonna DB", 19, u"Colonne DB"},
    {K::rokDBMSTable, 385, u"Tabella DB", 20, u"Tabelle DB"},
    {K::rokDimension, 386, u"Dimensione", 21, u"Dimensioni"},
    {K::rokDimensionAttribute, 390, u"", 1, u""},
    {K::rokDimensionTable, 391, u"Tabella dimensioni", 23, u"Tabelle dimensioni"},
    {K::rokDimensionTableField, 397, u"Campo", 0, u"Campi"},
    {K::rokDocument, 407, u"Documento", 25, u"Documenti"},
    {K::rokDocumentFormat, 414, u"Formato documento", 26, u"Formati documento"},
    {K::rokEMailAddress, 431, u"Indirizzo email", 29, u"Indirizzi email"},
    {K::rokEventLog, 438, u"Registro eventi", 0, u""},
    {K::rokFact, 456, u"Fatto", 34, u"Fatti"},
    {K::rokFamily, 463, u"Famiglia", 35, u"Famiglie"},
    {K::rokFolder, 488, u"", 39, u""},
    {K::rokFTPServer, 492, u"Server FTP", 41, u"Server FTP"},
    {K::rokFTPService, 494, u"Servizio FTP", 42, u""},
    {K::rokHookDay, 519, u"Riferimento temporale", 44, u"Riferimenti temporali"},
    {K::rokHTTPService, 534, u"Servizio HTTP", 45, u""},
    {K::rokGrant, 495, u"", 0, u""},
    {K::rokLanguage, 1102, u"Lingua", 46, u"Lingue"},
    {K::rokLANService, 562, u"Servizio LAN", 47, u""},
    {K::rokLibrary, 589, u"Libreria", 48, u""},
    {K::rokLocalization, 560, u"Localizzazione", 51, u"Localizzazioni"},
    {K::rokMeasure, 615, u"Misura", 53, u"Misure"},
    {K::rokMeasurement, 636, u"Grandezza", 55, u"Grandezze"},
    {K::rokMeasureTable, 638, u"Tabella misure", 56, u"Tabelle misure"},
    {K::rokMeasureTableField, 639, u"Campo", 36, u"Campi"},
    {K::rokPaper, 657, u"Intestazione/piè di pagina", 58, u"Carte intestate"},
    {K::rokPeriod, 673, u"Periodo", 59, u"Periodi"},
    {K::rokPeriodTable, 679, u"Tabella periodi", 61, u"Tabelle periodi"},
    {K::rokPeriodTableField, 681, u"Campo", 36, u"Campi"},
    {K::rokPresentation, 682, u"Presentazione", 62, u""},
    {K::rokProfile, 706, u"Profilo", 63, u"Profili"},
    {K::rokPublication, 708, u"Pubblicazione", 65, u"Pubblicazioni"},
    {K::rokPublisher, 738, u"Pubblicatore", 66, u""},
    {K::rokPublisherProcessingService, 739, u"Servizio produzione", 67, u""},
    {K::rokRemoteAccessService, 754, u"Servizio accesso remoto", 69, u""},
    {K::rokRemoteProcessingService, 998, u"Servizio elaborazione", 70, u""},
    {K::rokRemoteServer, 759, u"Server remoto", 71, u""},
    {K::rokRestriction, 800, u"Restrizione", 72, u"Restrizioni"},
    {K::rokSMTPSender, 900, u"Mittente SMTP", 79, u"Mittenti SMTP"},
    {K::rokSMTPServer, 905, u"Server SMTP", 80, u"Server SMTP"},
    {K::rokSMTPService, 907, u"Servizio SMTP", 81, u""},
    {K::rokSQLEngine, 914, u"Motore SQL", 82, u""},
    {K::rokSQLView, 924, u"Vista SQL", 83, u"Viste SQL"},
    {K::rokSystemTable, 927, u"Tabella di sistema", 84, u"Tabelle di sistema"},
    {K::rokSystemTableField, 930, u"Campo", 36, u"Campi"},
    {K::rokTemplate, 943, u"Modello", 85, u"Modelli"},
    {K::rokTheme, 947, u"Tema", 86, u"Temi"},
    {K::rokUnitOfMeasurement, 956, u"Unità di misura", 88, u"Unità di misura"},
    {K::rokUser, 962, u"Utente", 89, u"Utenti"},
    {K::rokUserManager, 970, u"Gestione utenti", 90, u""},
};

// Evaluated by the compiler only. The count is compared first, so a kind added to the enumeration
// without a row fails here instead of leading to a read past the table; then each row's ordinal
// must equal its index, which catches swapped rows.
constexpr bool RowsInEnumOrder() {
  if (std::size(KindRows) != std::size_t(EnumCount<K>())) return false;
  for (std::size_t i = 0; i < std::size(KindRows); ++i)
    if (std::size_t(Ord(KindRows[i].Kind)) != i) return false;
  return true;
}
static_assert(RowsInEnumOrder(), "one row per repository object kind, in enumeration order");

// Direct indexing, with the ordinal as the position; the assertion above is what makes this valid.
// The tags play no part in the order: rokDatamart (366) stands before rokDatabase (340). AKind has
// to be a declared kind, as the index is not checked.
const TSKindRow& Row(K AKind) { return KindRows[std::size_t(Ord(AKind))]; }

// The kinds the factory answers with the owner's existing single child of that kind.
constexpr K SingletonKinds[] = {K::rokAccess,       K::rokCatalog,   K::rokDatabase,   K::rokLibrary,
                                K::rokPresentation, K::rokSQLEngine, K::rokUserManager};
// The kinds of the physical schema, whose owners (the catalog, a table, a system table, the
// library) answer a new child of the kind.
constexpr K PhysicalChildKinds[] = {K::rokDimensionTable,  K::rokDimensionTableField, K::rokHookDay,
                                    K::rokMeasureTable,    K::rokMeasureTableField,   K::rokPeriodTable,
                                    K::rokPeriodTableField, K::rokSystemTable,        K::rokSystemTableField};
// The kinds whose owners (the library, a measurement) answer a new child of the kind.
constexpr K ListChildKinds[] = {K::rokAttribute, K::rokCalendar,    K::rokDimension, K::rokFamily,
                                K::rokMeasure,   K::rokMeasurement, K::rokPeriod,    K::rokUnitOfMeasurement};

// The creation functions, indexed by the kind's ordinal. An entry that was never filled is an
// empty std::function, which CreateRepositoryObject answers with nullptr.
struct TSFactory {
  // Guards Creates only. It is not recursive, so it must not be held while a creation function
  // runs.
  std::mutex Lock;
  std::array<TSRepositoryObjectCreate, std::size_t(EnumCount<K>())> Creates;
};

// Built on the first call, which makes registration from other static initialisers independent of
// their order; the language lets just one thread run the initialiser. The object is never deleted,
// so it stays usable while other statics are destroyed at exit.
TSFactory& Factory() {
  static TSFactory* factory = [] {
    auto* result = new TSFactory;
    // The three kind lists have no kind in common, so the order of the loops doesn't matter. Their
    // functions are alike: the difference between returning an existing child and making a new one
    // lies in the owner's GetSingletonChild, whose base version answers nullptr.
    for (const K kind : ListChildKinds)
      result->Creates[std::size_t(Ord(kind))] = [kind](TSRepositoryObject* AOwner) -> TSRepositoryObject* {
        // A missing owner gives nullptr as well, and the reader of legacy records then skips the
        // child's block.
        return AOwner ? AOwner->GetSingletonChild(kind) : nullptr;
      };
    for (const K kind : SingletonKinds)
      result->Creates[std::size_t(Ord(kind))] = [kind](TSRepositoryObject* AOwner) -> TSRepositoryObject* {
        return AOwner ? AOwner->GetSingletonChild(kind) : nullptr;
      };
    for (const K kind : PhysicalChildKinds)
      result->Creates[std::size_t(Ord(kind))] = [kind](TSRepositoryObject* AOwner) -> TSRepositoryObject* {
        return AOwner ? AOwner->GetSingletonChild(kind) : nullptr;
      };
    // The kinds whose classes this library holds.
    result->Creates[std::size_t(Ord(K::rokDatamart))] = CreateDatamart;
    // These kinds are in none of the lists above; they have creation functions of their own
    // instead of asking the owner.
    result->Creates[std::size_t(Ord(K::rokLanguage))] = CreateLanguage;
    result->Creates[std::size_t(Ord(K::rokLocalization))] = CreateLocalization;
    return result;
  }();
  return *factory;
}

}  // namespace

int RepositoryObjectKindToFileTag(TSRepositoryObjectKind AKind) { return Row(AKind).FileTag; }

// A linear search, the inverse of the tag lookup: 391 gives rokDimensionTable. The result
// rokAccess is ambiguous, since it comes from its own tag 100 and also from a number no row has,
// so call IsRepositoryObjectFileTag first when the number comes from a file.
TSRepositoryObjectKind FileTagToRepositoryObjectKind(int AFileTag) {
  for (const TSKindRow& row : KindRows)
    if (row.FileTag == AFileTag) return row.Kind;
  return K::rokAccess;
}

bool IsRepositoryObjectFileTag(int AFileTag) {
  for (const TSKindRow& row : KindRows)
    if (row.FileTag == AFileTag) return true;
  return false;
}

QString GetRepositoryObjectKindCaption(TSRepositoryObjectKind AKind) {
  return QString::fromUtf16(Row(AKind).Caption);
}

QString GetRepositoryObjectKindPluralCaption(TSRepositoryObjectKind AKind) {
  const TSKindRow& row = Row(AKind);
  // An empty plural falls back to the singular: rokCatalog gives "Catalogo", while rokFamily gives
  // "Famiglie". Where both are empty, as for rokFolder, the result is empty too.
  return QString::fromUtf16(*row.PluralCaption ? row.PluralCaption : row.Caption);
}

int GetRepositoryObjectKindImageIndex(TSRepositoryObjectKind AKind) { return Row(AKind).ImageIndex; }

QString GetRepositoryObjectKindCodePrefix(TSRepositoryObjectKind AKind) {
  // The four field kinds share one prefix; without these cases rokDimensionTableField would get
  // "DIMENSIONTABLEFIELD_".
  switch (AKind) {
    case K::rokDimensionTableField:
    case K::rokMeasureTableField:
    case K::rokPeriodTableField:
    case K::rokSystemTableField:
      return QStringLiteral("FIELD_");
    default:
      // Cuts the three letters "rok" from the enumerator's name, so rokDimensionTable becomes
      // "DIMENSIONTABLE_". Renaming an enumerator therefore changes the prefix.
      return EnumName(AKind).mid(3).toUpper() + u'_';
  }
}

// Factory() fills in the built-in functions before this one is stored, so a registration replaces
// a built-in entry however early it comes. Passing an empty function leaves the kind without
// creation.
void RegisterRepositoryObjectKind(TSRepositoryObjectKind AKind, TSRepositoryObjectCreate ACreate) {
  TSFactory& factory = Factory();
  const std::lock_guard lock(factory.Lock);
  factory.Creates[std::size_t(Ord(AKind))] = std::move(ACreate);
}

TSRepositoryObject* CreateRepositoryObject(TSRepositoryObjectKind AKind, TSRepositoryObject* AOwner) {
  TSFactory& factory = Factory();
  // Copied under the lock and called after its release. A creation function may then create or
  // register other kinds without deadlock, and a registration made meanwhile cannot destroy the
  // function being run.
  TSRepositoryObjectCreate create;
  {
    const std::lock_guard lock(factory.Lock);
    create = factory.Creates[std::size_t(Ord(AKind))];
  }
  return create ? create(AOwner) : nullptr;
}
