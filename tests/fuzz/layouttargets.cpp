// Stored settings through their own readers into the layouts: one demo package with a chart
// is opened once; each input edits the stored form of one of its settings (or of a user
// preference in the settings store, or of a work area), reads it back into the object the
// program reads it into, uses it as the program does and puts the object back as it was,
// so that one input runs the same whatever ran before it.
#include "fuzz/layouttargets.h"

#include <QFile>
#include <QTemporaryDir>
#include <QWindow>

#include <cstdlib>
#include <iterator>
#include <map>
#include <memory>

#include "charts/chart.h"
#include "charts/teechart.h"
#include "export/chartimage.h"
#include "formats/exportprefs.h"
#include "formats/formats.h"
#include "formats/look.h"
#include "formats/userprefs.h"
#include "formats/workareafile.h"
#include "foundation/messages.h"
#include "foundation/product.h"
#include "foundation/tagfile.h"
#include "fuzz/chartdocumenttargets.h"
#include "fuzz/chartservicesguard.h"
#include "fuzz/fuzzdataprovider.h"
#include "fuzz/sheetreporttargets.h"
#include "fuzz/storedrecords.h"
#include "platform/registry.h"
#include "printing/chartreport.h"
#include "printing/sheetreport.h"
#include "printing/sheetreportservices.h"
#include "query/installdisplays.h"
#include "query/kernelobjectmodel.h"
#include "query/package.h"
#include "query/query.h"
#include "query/queryfile.h"
#include "query/response.h"
#include "query/responsesheet.h"
#include "query/sheetservices.h"

namespace {

// Edits one input may make: enough to set every field of a small record one by one.
constexpr int LayoutFuzzMaxEdits = 48;

struct TSLayoutScene {
  QTemporaryDir Folder;
  std::unique_ptr<TSPackageFile> Package;
  TSResponseSheet* Sheet = nullptr;
  TSChart* Chart = nullptr;
  // The preferences the settings store holds before each input.
  TSUserPrefs Prefs;
  // The stored image of a work area of one window, as its file holds it.
  QByteArray WorkAreaImage;
};

TSLayoutScene* OpenLayoutScene() {
  InstallKernelObjectModel();
  InstallDisplays();
  InstallSheetReportServices();
  auto* scene = new TSLayoutScene;
  QFile fixture(QStringLiteral(ULMARO_LAYOUTS_PACKAGE_FIXTURE));
  if (!fixture.open(QIODevice::ReadOnly)) return scene;
  TSTagFile701 image;
  image.DataStream().SetBytes(fixture.readAll());
  const QString path = scene->Folder.filePath(QStringLiteral("layouts.spkg"));
  if (!image.SaveToFile(path, true)) return scene;
  scene->Package = std::make_unique<TSPackageFile>();
  if (!scene->Package->LoadFromFile(path)) return scene;
  scene->Package->UnlockFile();
  if (!scene->Package->Open()) return scene;
  if (TSQuery* query = scene->Package->GetQuery(); query && query->Response)
    for (TSObject* object : query->Response->ResponseSheets)
      if (auto* sheet = dynamic_cast<TSResponseSheet*>(object); sheet && sheet->Chart && (sheet->Opened() || sheet->Open())) {
        scene->Sheet = sheet;
        scene->Chart = static_cast<TSChart*>(sheet->Chart.get());
        break;
      }

  scene->Prefs.CreateObjects();
  scene->Prefs.SaveToRegistry();
  TSWorkAreaFile workArea;
  auto item = std::make_unique<TSWorkAreaItem>();
  item->SetCode(QStringLiteral("0000000"));
  item->BoundsRect = QRect(120, 40, 300, 200);
  item->FilePath = scene->Folder.filePath(QStringLiteral("nota.sqry"));
  workArea.WorkAreaItems.Add(item.release());
  const QString workAreaPath = scene->Folder.filePath(QStringLiteral("lavoro.swrk"));
  if (workArea.SaveToFile(workAreaPath)) {
    workArea.UnlockFile();
    if (const auto saved = TSTagFile::CreateTagFileFromFile(workAreaPath, {}, true)) scene->WorkAreaImage = saved->Image();
  }
  return scene;
}

// Kept to the end of the process: the package and the preferences outlive every input.
TSLayoutScene& LayoutScene() {
  static TSLayoutScene* scene = OpenLayoutScene();
  return *scene;
}

// Reads an image into an object for the scope's time, then its earlier image again.
class TSStoredImageScope {
 public:
  TSStoredImageScope(TSTagFileObject& AObject, const QByteArray& AImage)
      : FObject(AObject), FEarlier(AObject.WriteToRegistryImage()) {
    FObject.Clear();
    FObject.ReadFromRegistryImage(AImage, 0);
  }
  ~TSStoredImageScope() {
    FObject.Clear();
    FObject.ReadFromRegistryImage(FEarlier, 0);
  }
  TSStoredImageScope(const TSStoredImageScope&) = delete;
  TSStoredImageScope& operator=(const TSStoredImageScope&) = delete;

 private:
  TSTagFileObject& FObject;
  QByteArray FEarlier;
};

TSSheetReport& LayoutSheetReport(TSLayoutScene& AScene) {
  return static_cast<TSSheetReport&>(*SheetReportServices()->AcquireSheetReport(*AScene.Sheet));
}
TSChartReport& LayoutChartReport(TSLayoutScene& AScene) {
  return static_cast<TSChartReport&>(*SheetReportServices()->AcquireChartReport(*AScene.Sheet));
}

// ---- the uses ------------------------------------------------------------------------------

void DrawLayoutChart(TSLayoutScene& AScene) { DrawSheetChart(*AScene.Sheet); }
void PaginateLayoutSheetReport(TSLayoutScene& AScene) { PaginateReport(LayoutSheetReport(AScene), *AScene.Package, true); }
void PaginateLayoutChartReport(TSLayoutScene& AScene) { PaginateReport(LayoutChartReport(AScene), *AScene.Package, true); }

// The chart exported as the picture kind its export preferences last chose (PNG when they
// chose another kind of file).
void WriteLayoutPicture(TSLayoutScene& AScene) {
  TSExportPrefs& prefs = AScene.Sheet->AcquireExportPrefs(true);
  TSExportKind kind = prefs.GetExportKind(TSExportMode::emChart);
  if (Ord(kind) < Ord(TSExportKind::ekPNG)) kind = TSExportKind::ekPNG;
  ChartSheetChart(*AScene.Sheet, [&](TSTeeChart& AControl) {
    ExportChartImage(AControl, AScene.Folder.path(), QStringLiteral("grafico"), kind, prefs);
  });
}

// ---- records read back into the scene's objects ----------------------------------------------

struct TSLayoutObjectRecord {
  TSTagFileObject& (*Object)(TSLayoutScene&);
  void (*Use)(TSLayoutScene&);
};

const TSLayoutObjectRecord LayoutObjectRecords[] = {
    {[](TSLayoutScene& S) -> TSTagFileObject& { return *S.Chart->AcquireChartFormat(true); }, DrawLayoutChart},
    {[](TSLayoutScene& S) -> TSTagFileObject& { return *S.Chart->AcquireChartLayout(true); }, DrawLayoutChart},
    {[](TSLayoutScene& S) -> TSTagFileObject& { return *S.Chart->AcquireChartLook(true); }, DrawLayoutChart},
    {[](TSLayoutScene& S) -> TSTagFileObject& { return LayoutChartReport(S); }, PaginateLayoutChartReport},
    {[](TSLayoutScene& S) -> TSTagFileObject& { return S.Sheet->AcquireSheetFormat(true); }, PaginateLayoutSheetReport},
    {[](TSLayoutScene& S) -> TSTagFileObject& { return S.Sheet->AcquireSheetLook(true); }, PaginateLayoutSheetReport},
    {[](TSLayoutScene& S) -> TSTagFileObject& { return LayoutSheetReport(S); }, PaginateLayoutSheetReport},
    {[](TSLayoutScene& S) -> TSTagFileObject& { return S.Sheet->AcquireExportPrefs(true); }, WriteLayoutPicture},
};

// ---- members of the user preferences, read from the settings store --------------------------

struct TSLayoutStoreRecord {
  TSTagFileObject& (*Member)(TSUserPrefs&);
  // Gives the sheet what the loaded preferences hold, as a new chart, report or export
  // takes them, and uses it.
  void (*Use)(TSLayoutScene&, TSUserPrefs&);
};

const TSLayoutStoreRecord LayoutStoreRecords[] = {
    {[](TSUserPrefs& P) -> TSTagFileObject& { return P.ChartPrefs; },
     [](TSLayoutScene& S, TSUserPrefs& P) {
       const TSStoredImageScope format(*S.Chart->AcquireChartFormat(true), P.ChartPrefs.ChartFormat.WriteToRegistryImage());
       const TSStoredImageScope look(*S.Chart->AcquireChartLook(true), P.ChartPrefs.ChartLook.WriteToRegistryImage());
       DrawLayoutChart(S);
     }},
    {[](TSUserPrefs& P) -> TSTagFileObject& { return P.ChartReportPrefs; },
     [](TSLayoutScene& S, TSUserPrefs& P) {
       TSChartReport& report = LayoutChartReport(S);
       const TSChartReportPrefs& prefs = P.ChartReportPrefs;
       const TSStoredImageScope format(report.AcquireChartReportFormat(true), prefs.ChartReportFormat.WriteToRegistryImage());
       const TSStoredImageScope look(report.AcquireChartPrintoutLook(true), prefs.ChartPrintoutLook.WriteToRegistryImage());
       const TSStoredImageScope area(report.AcquirePrintAreaPrefs(true), prefs.PrintAreaPrefs.WriteToRegistryImage());
       const TSStoredImageScope sheet(report.AcquireSheetPrintoutFormat(true), prefs.SheetPrintoutFormat.WriteToRegistryImage());
       PaginateLayoutChartReport(S);
     }},
    {[](TSUserPrefs& P) -> TSTagFileObject& { return P.ResponseSheetReportPrefs; },
     [](TSLayoutScene& S, TSUserPrefs& P) {
       TSSheetReport& report = LayoutSheetReport(S);
       const TSSheetReportPrefs& prefs = P.ResponseSheetReportPrefs;
       const TSStoredImageScope area(report.AcquirePrintAreaPrefs(true), prefs.PrintAreaPrefs.WriteToRegistryImage());
       const TSStoredImageScope format(report.AcquireSheetPrintoutFormat(true), prefs.SheetPrintoutFormat.WriteToRegistryImage());
       const TSStoredImageScope look(report.AcquireSheetPrintoutLook(true), prefs.SheetPrintoutLook.WriteToRegistryImage());
       PaginateLayoutSheetReport(S);
     }},
    {[](TSUserPrefs& P) -> TSTagFileObject& { return P.ResponseSheetExportPrefs; },
     [](TSLayoutScene& S, TSUserPrefs& P) {
       const TSStoredImageScope prefs(S.Sheet->AcquireExportPrefs(true), P.ResponseSheetExportPrefs.WriteToRegistryImage());
       WriteLayoutPicture(S);
     }},
    {[](TSUserPrefs& P) -> TSTagFileObject& { return P.SheetPrefs; },
     [](TSLayoutScene& S, TSUserPrefs& P) {
       if (!P.SheetPrefs.SheetFormat || !P.SheetPrefs.SheetLook) return;
       const TSStoredImageScope format(S.Sheet->AcquireSheetFormat(true), P.SheetPrefs.SheetFormat->WriteToRegistryImage());
       const TSStoredImageScope look(S.Sheet->AcquireSheetLook(true), P.SheetPrefs.SheetLook->WriteToRegistryImage());
       PaginateLayoutSheetReport(S);
     }},
};

// The member's value in the settings store for the scope's time, then its earlier value.
class TSStoredPreferenceScope {
 public:
  TSStoredPreferenceScope(const QString& AValueName, const QByteArray& AImage) : FValueName(AValueName) {
    if (!FRegistry.OpenKey(Product().RegistryKey(TSProductRegistryKey::prkPreferences), true)) return;
    FEarlier = FRegistry.ReadBinaryData(AValueName);
    FRegistry.WriteBinaryData(AValueName, AImage);
  }
  ~TSStoredPreferenceScope() {
    if (FRegistry.HasCurrentKey()) FRegistry.WriteBinaryData(FValueName, FEarlier);
  }
  TSStoredPreferenceScope(const TSStoredPreferenceScope&) = delete;
  TSStoredPreferenceScope& operator=(const TSStoredPreferenceScope&) = delete;

 private:
  TSRegistry FRegistry;
  QString FValueName;
  QByteArray FEarlier;
};

// ---- a work area, opened from its file --------------------------------------------------------

// The bounds of each window applied to a window of the window system, as the program places
// the windows of a work area; bounds the reader let through beyond the window system's range
// are a fault of the reader.
void ApplyLayoutWorkArea(TSLayoutScene& AScene, const QByteArray& AImage) {
  const QString path = AScene.Folder.filePath(QStringLiteral("lavoro.swrk"));
  TSTagFile701 file;
  file.DataStream().SetBytes(AImage);
  if (!file.SaveToFile(path, true)) return;
  TSWorkAreaFile workArea;
  if (!workArea.LoadFromFile(path)) return;
  workArea.UnlockFile();
  for (int i = 0; i < workArea.WorkAreaItems.Count(); ++i) {
    const QRect bounds = workArea.Item(i)->BoundsRect;
    for (int coordinate : {bounds.left(), bounds.top(), bounds.width(), bounds.height()})
      if (coordinate < -MaxWindowCoordinate || coordinate > MaxWindowCoordinate) std::abort();
    if (bounds.width() < 0 || bounds.height() < 0) std::abort();
    QWindow window;
    window.setGeometry(bounds);
  }
}

}  // namespace

int FuzzLayouts(const uint8_t* AData, size_t ASize) {
  TSFuzzDataProvider provider(AData, ASize);
  const size_t objects = std::size(LayoutObjectRecords), stored = std::size(LayoutStoreRecords);
  const size_t record = provider.ConsumeByte() % (objects + stored + 1);
  const TSChartServicesWhileReading charts;
  TSLayoutScene& scene = LayoutScene();
  if (!scene.Chart) std::abort();  // the fixture package holds a chart
  // The stored form of each record as the scene first held it.
  static std::map<size_t, QByteArray> pristine;
  const auto pristineImage = [&](TSTagFileObject& AObject) -> const QByteArray& {
    auto found = pristine.find(record);
    if (found == pristine.end()) found = pristine.emplace(record, AObject.WriteToRegistryImage()).first;
    return found->second;
  };
  const auto edited = [&](const QByteArray& AImage) {
    TSStoredRecords records(AImage);
    records.ApplyEdits(provider, LayoutFuzzMaxEdits);
    return records.Image();
  };

  if (record < objects) {
    const TSLayoutObjectRecord& r = LayoutObjectRecords[record];
    TSTagFileObject& object = r.Object(scene);
    const TSStoredImageScope scope(object, edited(pristineImage(object)));
    r.Use(scene);
  } else if (record < objects + stored) {
    const TSLayoutStoreRecord& r = LayoutStoreRecords[record - objects];
    TSTagFileObject& member = r.Member(scene.Prefs);
    const TSStoredPreferenceScope store(member.GetRegistryValue(), edited(pristineImage(member)));
    // Made once: its built-in styles cost more than the rest of an input. Loading reads every
    // member again from the store, which holds the pristine values but the edited one.
    static TSUserPrefs* const loaded = [] {
      auto* prefs = new TSUserPrefs;
      prefs->CreateObjects();
      return prefs;
    }();
    loaded->LoadFromRegistry();
    r.Use(scene, *loaded);
  } else {
    ApplyLayoutWorkArea(scene, edited(scene.WorkAreaImage));
  }
  DrainDeferredMessages();
  return 0;
}
