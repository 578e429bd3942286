// The presentation of a datamart: its lists, its layout trees and their file form.
#include "repository/presentation.h"

#include "foundation/tagfile.h"
#include "repository/datamart.h"
#include "repository/dimension.h"
#include "repository/layout.h"
#include "repository/library.h"
#include "repository/localization.h"
#include "repository/repositoryhelpers.h"
#include "repository/repositorykind.h"

TS_REGISTER_TAGFILE_CLASS(TSPresentation);

namespace {

// A layout root for the objects of a kind, never edited as a folder of its own.
std::unique_ptr<TSLayoutRoot> MakeLayoutRoot(TSDatamart* ADatamart, TSRepositoryObjectKind AKind) {
  auto root = std::make_unique<TSLayoutRoot>(ADatamart, AKind);
  root->States.Include(TSObjectState::osStructural);
  root->Folder()->States.Include(TSObjectState::osStructural);
  return root;
}

}  // namespace

TSPresentation::TSPresentation(TSObject* AOwner) : TSDatamartObject(AOwner) {
  using K = TSRepositoryObjectKind;
  // The owner has to be given at construction: the datamart is looked up once here and handed to
  // all five roots.
  TSDatamart* datamart = GetDatamart();
  DimensionsLayoutRoot = MakeLayoutRoot(datamart, K::rokDimension);
  MeasuresLayoutRoot = MakeLayoutRoot(datamart, K::rokMeasure);
  PeriodsLayoutRoot = MakeLayoutRoot(datamart, K::rokPeriod);
  ThemesLayoutRoot = MakeLayoutRoot(datamart, K::rokTheme);
  TemplatesLayoutRoot = MakeLayoutRoot(datamart, K::rokTemplate);
  States.Include(TSObjectState::osStructural);
}

TSPresentation::~TSPresentation() {
  // The trees' leaves point at objects of the lists: the trees go first.
  for (auto* root : {&DimensionsLayoutRoot, &MeasuresLayoutRoot, &PeriodsLayoutRoot, &ThemesLayoutRoot,
                     &TemplatesLayoutRoot})
    root->reset();
  // Plain pointers that this class does not own; they are dropped, not deleted.
  FDefaultCover = nullptr;
  FDefaultPaper = nullptr;
}

TSLocalization* TSPresentation::GetLocalization(quint32 ALocaleId) {
  // The code is the locale id in decimal, so 1033 is looked up as "1033". A missing localization
  // stays nullptr through the cast.
  return static_cast<TSLocalization*>(Localizations.FindByCode(QString::number(ALocaleId)));
}

const TSList* TSPresentation::LayoutList(const TSLayoutRoot* ARoot) const {
  // Roots are told apart by address, not by kind. Templates belong to the presentation itself and
  // are answered before the datamart is needed; the other four lists live in the library and give
  // nullptr without one.
  if (ARoot == TemplatesLayoutRoot.get()) return &Templates;
  const TSDatamart* datamart = GetDatamart();
  if (!datamart || !datamart->Library) return nullptr;
  const TSLibrary& library = *datamart->Library;
  if (ARoot == DimensionsLayoutRoot.get()) return &library.Dimensions;
  if (ARoot == MeasuresLayoutRoot.get()) return &library.Measures;
  if (ARoot == PeriodsLayoutRoot.get()) return &library.Periods;
  if (ARoot == ThemesLayoutRoot.get()) return &library.Themes;
  return nullptr;
}

// A tree whose list cannot be reached is left as it is, so without a library only the templates
// are checked.
void TSPresentation::CheckLayoutTrees() {
  for (TSLayoutRoot* root : {DimensionsLayoutRoot.get(), MeasuresLayoutRoot.get(), PeriodsLayoutRoot.get(),
                             ThemesLayoutRoot.get(), TemplatesLayoutRoot.get()})
    if (const TSList* list = LayoutList(root)) root->CheckLocalizedObjects(*list);
  // Comes after the loop above, because the attributes follow the order of the nodes and the trees
  // must be complete by then.
  if (const TSList* dimensions = LayoutList(DimensionsLayoutRoot.get()))
    for (TSObject* item : *dimensions) static_cast<TSDimension*>(item)->SortDimensionAttributes();
}

void TSPresentation::Clear() {
  inherited::Clear();
  // The defaults are forgotten before the lists free their objects, so that the getters cannot
  // return a freed cover or paper.
  FDefaultCover = nullptr;
  FDefaultPaper = nullptr;
  // The trees first: their leaves point at templates.
  for (TSLayoutRoot* root : {DimensionsLayoutRoot.get(), MeasuresLayoutRoot.get(), PeriodsLayoutRoot.get(),
                             ThemesLayoutRoot.get(), TemplatesLayoutRoot.get()})
    root->Clear();
  Covers.Clear();
  Papers.Clear();
  Templates.Clear();
  AddMeasurementDescription = false;
  ShowCodeSlice = false;
}

bool TSPresentation::ReadFromTagFile(TSTagFile& ATagFile) {
  bool result = false;
  try {
    // The catch takes any exception, repairs only the template tree, which needs no library, and
    // passes the same exception on.
    result = inherited::ReadFromTagFile(ATagFile);
  } catch (...) {
    // The templates stay reachable even from a presentation that could not be read whole.
    if (const TSList* templates = LayoutList(TemplatesLayoutRoot.get()))
      TemplatesLayoutRoot->CheckLocalizedObjects(*templates);
    throw;
  }
  // Runs whatever the result is, and only after the whole record: a stored layout may not mention
  // every object that was read, and those objects get their leaves here.
  CheckLayoutTrees();
  return result;
}

bool TSPresentation::ReadPropertyFromFile(TSTagFile& ATagFile, int AFileTag) {
  // The base class gets the tag first. False at the end of this method means that nobody knows the
  // tag.
  if (inherited::ReadPropertyFromFile(ATagFile, AFileTag)) return true;
  using K = TSRepositoryObjectKind;
  const auto readChild = [&](K AKind) {
    TSRepositoryObject* child = CreateRepositoryObject(AKind, this);
    // Without the class of the kind the record cannot be read: the file is not known.
    if (!child) return false;
    // The child reads its own record from the file, so the file stands behind that record
    // afterwards.
    ATagFile.NextTagFileObject(*child);
    return true;
  };
  switch (AFileTag) {
    case PresentationAddMeasurementDescriptionFileTag:
      AddMeasurementDescription = ATagFile.NextBoolean();
      return true;
    case PresentationShowCodeSliceFileTag:
      ShowCodeSlice = ATagFile.NextBoolean();
      return true;
    case PresentationDimensionsLayoutFileTag:
      // Layouts are read into the roots made by the constructor. Replacing a root would also
      // change the address that LayoutList compares.
      ATagFile.NextTagFileObject(*DimensionsLayoutRoot);
      return true;
    case PresentationMeasuresLayoutFileTag:
      ATagFile.NextTagFileObject(*MeasuresLayoutRoot);
      return true;
    case PresentationPeriodsLayoutFileTag:
      ATagFile.NextTagFileObject(*PeriodsLayoutRoot);
      return true;
    case PresentationTemplatesLayoutFileTag:
      ATagFile.NextTagFileObject(*TemplatesLayoutRoot);
      return true;
    case PresentationThemesLayoutFileTag:
      ATagFile.NextTagFileObject(*ThemesLayoutRoot);
      return true;
    // The record is a locale id followed by a localization, which goes to the datamart and not
    // into a list here. This tag is only read; WritePropertiesToFile does not produce it.
    case PresentationLegacyLocalizationFileTag: {
      TSDatamart* datamart = GetDatamart();
      // The id is taken from the file before the datamart is tested, since it precedes the
      // localization in the record.
      const auto localeId = static_cast<quint32>(ATagFile.NextInteger());
      if (!datamart) return false;
      ATagFile.NextTagFileObject(*datamart->AcquireLocalization(localeId));
      return true;
    }
    default:
      break;
  }
  // The tags of child objects come from a function and are compared after the switch, so a
  // property tag of the same value would win.
  if (AFileTag == RepositoryObjectKindToFileTag(K::rokCover)) return readChild(K::rokCover);
  if (AFileTag == RepositoryObjectKindToFileTag(K::rokPaper)) return readChild(K::rokPaper);
  if (AFileTag == RepositoryObjectKindToFileTag(K::rokTemplate)) return readChild(K::rokTemplate);
  return false;
}

void TSPresentation::WriteChildrenToFile(TSTagFile& ATagFile) const {
  inherited::WriteChildrenToFile(ATagFile);
  // Localizations is left out, although the presentation holds that list.
  AppendChildObjects(ATagFile, {&Covers, &Papers, &Templates});
}

void TSPresentation::WritePropertiesToFile(TSTagFile& ATagFile) const {
  inherited::WritePropertiesToFile(ATagFile);
  // Both switches are written even when false. Every tag written here needs its case in
  // ReadPropertyFromFile; a new property without one would be refused when the file is read back.
  ATagFile.AppendBoolean(PresentationAddMeasurementDescriptionFileTag, AddMeasurementDescription);
  ATagFile.AppendTagFileObject(PresentationDimensionsLayoutFileTag, DimensionsLayoutRoot.get());
  ATagFile.AppendBoolean(PresentationShowCodeSliceFileTag, ShowCodeSlice);
  ATagFile.AppendTagFileObject(PresentationMeasuresLayoutFileTag, MeasuresLayoutRoot.get());
  ATagFile.AppendTagFileObject(PresentationPeriodsLayoutFileTag, PeriodsLayoutRoot.get());
  ATagFile.AppendTagFileObject(PresentationThemesLayoutFileTag, ThemesLayoutRoot.get());
  ATagFile.AppendTagFileObject(PresentationTemplatesLayoutFileTag, TemplatesLayoutRoot.get());
}
