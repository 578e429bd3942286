// The presentation: its layout roots, what its file keeps, the trees rebuilt from their
// lists, and the order of dimension attributes that the dimension layout tree gives.
#include <QtCore/qstringliteral.h>

#include "repository/catalog.h"
#include "repository/datamart.h"
#include "repository/dimension.h"
#include "repository/dimensiontable.h"
#include "repository/layout.h"
#include "repository/library.h"
#include "repository/measure.h"
#include "repository/period.h"
#include "repository/presentation.h"
#include "repositoryfixture.h"

using namespace Qt::StringLiterals;
using namespace ulmaro::test;

namespace {

// A datamart with two attributes, a dimension whose table carries both, a measure and a period.
struct TSShownDatamart {
  // Declared first because the members below are initialized from it in order: Library refers into
  // it, and Make needs Library.
  TSDatamart Datamart;
  TSLibrary& Library = *Datamart.Library;
  TSAttribute* Name = Make<TSAttribute>(u"NAME"_s);
  TSAttribute* City = Make<TSAttribute>(u"CITY"_s);
  TSDimension* Customer = Make<TSDimension>(u"CUSTOMER"_s);
  TSMeasure* Amount = Make<TSMeasure>(u"AMOUNT"_s);
  TSPeriod* Month = Make<TSPeriod>(u"MONTH"_s);
  TSDimensionTable* Table = Datamart.Catalog->AddDimensionTable();

  TSShownDatamart() {
    Table->SetCode(u"CUSTOMERS"_s);
    Table->SetDimension(Customer);
    // Field 0 is bound to the dimension itself, 1 to NAME and 2 to CITY. Tests rely on these
    // positions, both for the starting order of the attributes and for deleting the CITY column by
    // index.
    for (TSEntity* entity : std::initializer_list<TSEntity*>{Customer, Name, City}) {
      TSField* field = Table->AddField();
      field->SetCode(entity->GetCode());
      field->SetEntity(entity);
    }
  }
  template <class T>
  T* Make(const QString& ACode) {
    auto* object = new T(&Library);
    object->SetCode(ACode);
    return object;
  }
  // Reads the dimension's own list, not the layout tree, so a test can compare the order of the
  // two.
  QStringList AttributeCodes() const {
    QStringList codes;
    for (TSObject* item : Customer->DimensionAttributes)
      codes << static_cast<TSDimensionAttribute*>(item)->Attribute->GetCode();
    return codes;
  }
};

// Direct children only, in tree order; what lies inside a child folder is not listed.
QStringList ChildCodes(const TSLayoutItem* AItem) {
  QStringList codes;
  for (int i = 0; i < AItem->ChildCount(); ++i) codes << AItem->Child(i)->GetCode();
  return codes;
}

}  // namespace

TEST_F(RepositoryTest, PresentationLayoutRoots) {
  TSDatamart datamart;
  const TSPresentation& presentation = *datamart.Presentation;
  const std::pair<const TSLayoutRoot*, QString> roots[] = {
      {presentation.DimensionsLayoutRoot.get(), u"Dimensioni"_s}, {presentation.MeasuresLayoutRoot.get(), u"Misure"_s},
      {presentation.PeriodsLayoutRoot.get(), u"Periodi"_s}, {presentation.ThemesLayoutRoot.get(), u"Temi"_s},
      {presentation.TemplatesLayoutRoot.get(), u"Modelli"_s}};
  for (const auto& [root, description] : roots) {
    EXPECT_EQ(root->GetDatamart(), &datamart);
    EXPECT_EQ(root->GetDescription(), description);
    EXPECT_TRUE(root->States.Contains(TSObjectState::osStructural));
  }
  // A root's folder takes the name of the object kind it holds as its code.
  EXPECT_EQ(presentation.DimensionsLayoutRoot->Folder()->GetCode(), u"rokDimension"_s);
  EXPECT_EQ(presentation.TemplatesLayoutRoot->Folder()->GetCode(), u"rokTemplate"_s);
  EXPECT_FALSE(presentation.AddMeasurementDescription);
  EXPECT_FALSE(presentation.ShowCodeSlice);
}

TEST_F(RepositoryTest, PresentationWritesEveryTreeAndSwitch) {
  TSShownDatamart source;
  TSPresentation& presentation = *source.Datamart.Presentation;
  // Both switches are false in a new presentation, so finding them true in the copy proves that
  // they were read.
  presentation.AddMeasurementDescription = true;
  presentation.ShowCodeSlice = true;
  // A folder exists only in the saved tree; one rebuilt from the list of measures would hold
  // AMOUNT directly under the root.
  TSLayoutFolder* folder = presentation.MeasuresLayoutRoot->AddLayoutFolder();
  folder->SetDescription(u"Importi"_s);
  folder->AddLayoutObject(source.Amount);
  presentation.PeriodsLayoutRoot->AddLayoutObject(source.Month);
  TSClipboardFile file;
  presentation.WriteToTagFile(file);

  // A second datamart with the same codes: the leaves read from the file must find their objects
  // here by code, not in the source.
  TSShownDatamart copy;
  auto reread = Reread(file);
  ASSERT_TRUE(copy.Datamart.Presentation->ReadFromTagFile(*reread));
  const TSPresentation& read = *copy.Datamart.Presentation;
  EXPECT_TRUE(read.AddMeasurementDescription);
  EXPECT_TRUE(read.ShowCodeSlice);
  // The measure stays in its folder: the tree was read, not rebuilt.
  ASSERT_EQ(read.MeasuresLayoutRoot->ChildCount(), 1);
  EXPECT_EQ(read.MeasuresLayoutRoot->Child(0)->GetDescription(), u"Importi"_s);
  EXPECT_EQ(ChildCodes(read.MeasuresLayoutRoot->Child(0)), QStringList{u"AMOUNT"_s});
  EXPECT_EQ(ChildCodes(read.PeriodsLayoutRoot.get()), QStringList{u"MONTH"_s});
}

TEST_F(RepositoryTest, MissingLayoutTreesAreRebuiltFromTheirLists) {
  TSShownDatamart shown;
  TSPresentation& presentation = *shown.Datamart.Presentation;
  // A dictionary written before the other trees were kept: the dimensions tree only.
  TSClipboardFile file;
  file.AppendBoolean(PresentationAddMeasurementDescriptionFileTag, false);
  // This tree is written while still empty, yet CUSTOMER is expected in it below: reading also
  // adds the objects that a tree lacks.
  file.AppendTagFileObject(PresentationDimensionsLayoutFileTag, presentation.DimensionsLayoutRoot.get());
  file.AppendFileTag(EndFileTag);
  auto reread = Reread(file);
  ASSERT_TRUE(presentation.ReadFromTagFile(*reread));
  EXPECT_EQ(ChildCodes(presentation.MeasuresLayoutRoot.get()), QStringList{u"AMOUNT"_s});
  EXPECT_EQ(ChildCodes(presentation.PeriodsLayoutRoot.get()), QStringList{u"MONTH"_s});
  EXPECT_EQ(ChildCodes(presentation.DimensionsLayoutRoot.get()), QStringList{u"CUSTOMER"_s});
  // The datamart has no themes, so there is nothing to rebuild from.
  EXPECT_EQ(presentation.ThemesLayoutRoot->ChildCount(), 0);
}

TEST_F(RepositoryTest, DimensionAttributesFollowTheLayoutTree) {
  TSShownDatamart shown;
  TSPresentation& presentation = *shown.Datamart.Presentation;
  // The dimension gets its node before its attributes are worked out, so the update below can hang
  // their leaves under it.
  TSLayoutItem* node = presentation.DimensionsLayoutRoot->AddLayoutObject(shown.Customer);
  // Derives the attributes from the fields of the dimension's table: NAME and CITY qualify, while
  // the field bound to CUSTOMER itself gives none.
  shown.Customer->UpdateDimensionAttributes();
  EXPECT_EQ(shown.AttributeCodes(), (QStringList{u"NAME"_s, u"CITY"_s}));
  EXPECT_EQ(node->ChildCount(), 2);

  // The user moved CITY before NAME in the tree.
  node->Child(0)->SetParent(node);
  // Setting the parent that NAME already had moved it behind CITY. The list does not follow the
  // tree by itself; this call copies the tree's order into it.
  shown.Customer->SortDimensionAttributes();
  EXPECT_EQ(shown.AttributeCodes(), (QStringList{u"CITY"_s, u"NAME"_s}));

  // The order survives the dictionary: the tree's leaves name the dimension attributes.
  TSClipboardFile file;
  presentation.WriteToTagFile(file);
  TSShownDatamart copy;
  // The copy needs its dimension attributes before the file is read, because the leaves refer to
  // them. They start in table order, so the change seen afterwards comes from the file.
  copy.Customer->UpdateDimensionAttributes();
  EXPECT_EQ(copy.AttributeCodes(), (QStringList{u"NAME"_s, u"CITY"_s}));
  auto reread = Reread(file);
  ASSERT_TRUE(copy.Datamart.Presentation->ReadFromTagFile(*reread));
  // No sorting call is needed here: reading the presentation applies the tree's order to the list.
  EXPECT_EQ(copy.AttributeCodes(), (QStringList{u"CITY"_s, u"NAME"_s}));

  // A table that loses the column of an attribute loses that attribute, in the tree too.
  shown.Table->Fields.Delete(2);
  // Field 2, just deleted, was the CITY column. The update drops the attribute from the list and
  // its leaf from the tree, and keeps NAME.
  shown.Customer->UpdateDimensionAttributes();
  EXPECT_EQ(shown.AttributeCodes(), QStringList{u"NAME"_s});
  EXPECT_EQ(node->ChildCount(), 1);
}
