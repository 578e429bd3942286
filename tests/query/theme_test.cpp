// Themes merge their facts' kernels under the user's rights; templates narrow a theme
// without changing their stored lists; the theme's data range spans its facts'.
#include "enginetargets.h"
#include "queryfixture.h"
#include "repository/grant.h"

using namespace Qt::StringLiterals;
using namespace ulmaro::test;

namespace {

QStringList ThemeCodes(const TSList& AList) {
  QStringList result;
  for (TSObject* item : AList) result << static_cast<TSCodeObject*>(item)->GetCode();
  return result;
}

class Themes : public testing::Test {
 protected:
  Themes() {
    grant.SetDatamart(&f.Datamart);
    grant.GrantParams = std::make_unique<TSGrantParams>();
    f.Datamart.PlayGroundGrant = &grant;
    theme->SetCode(u"T_SALES"_s);
    theme->SetDescription(u"Vendite"_s);
    theme->Facts.Add(f.SalesFact);
    tpl->SetCode(u"TPL"_s);
    tpl->SetDescription(u"Modello"_s);
    tpl->Theme = theme;
  }
  // Full rights on every kind but dimensions, of which only those given.
  void Rights(std::initializer_list<TSDimension*> ADimensions) {
    for (const TSRepositoryObjectKind kind : EnumValues<TSRepositoryObjectKind>())
      if (kind != TSRepositoryObjectKind::rokDimension) grant.GrantParams->FullRightsRepositoryObjectKinds.Include(kind);
    grant.GrantParams->Dimensions.Clear();
    for (TSDimension* dimension : ADimensions) grant.GrantParams->Dimensions.Add(dimension);
  }
  bool Shown(int AId, const QStringList& AArgs) {
    DrainDeferredMessages();
    const QString text = GetEventMessage(AId, AArgs);
    for (const TSMsgBoxRequest& dialog : ui.Dialogs)
      if (dialog.Text == text) return true;
    return false;
  }

  TSScriptedMessageUI ui;
  TSQueryFixture f;
  TSGrant grant;
  TSTheme* theme = new TSTheme(&f.Library);
  TSTemplate* tpl = new TSTemplate(f.Datamart.Presentation.get());
};

}  // namespace

TEST_F(Themes, MeasuresPullInFactsWhoseDimensionsNarrowTheViewAndExtendIt) {
  Rights({f.Customer, f.Product, f.Date});
  theme->Measures.Add(f.Pieces);
  TSMeasure* ratio = f.NewCalculated(u"RATIO"_s, {f.Amount, f.Pieces});
  f.SortMeasures();
  ASSERT_TRUE(theme->Open());
  const TSKernel& kernel = *theme->GetKernel();
  EXPECT_EQ(ThemeCodes(kernel.Facts), (QStringList{u"F_SALES"_s, u"F_STOCK"_s}));
  // The stock fact has no customer: the customer is offered in extended mode only.
  EXPECT_EQ(ThemeCodes(kernel.Dimensions), (QStringList{u"DATE"_s, u"PRODUCT"_s, u"CUSTOMER"_s}));
  EXPECT_EQ(ThemeCodes(*kernel.ExtendedDimensions), QStringList{u"CUSTOMER"_s});
  EXPECT_FALSE(kernel.Includes(f.Customer, false));
  EXPECT_TRUE(kernel.Includes(f.Customer, true));
  EXPECT_TRUE(kernel.Measures.Contains(f.Amount));
  EXPECT_TRUE(kernel.Measures.Contains(f.Pieces));
  // A formula over both facts' measures joins the theme.
  EXPECT_TRUE(kernel.Measures.Contains(ratio));
  EXPECT_EQ(kernel.HistoryKind, TSHistoryKind::hkFull);
}

TEST_F(Themes, RightsNarrowDimensionsAndAThemeWithoutVisibleOnesFails) {
  Rights({f.Customer, f.Date});
  ASSERT_TRUE(theme->Open());
  // The rights remove the product; the time dimension stays a time dimension.
  EXPECT_EQ(ThemeCodes(theme->GetKernel()->Dimensions), (QStringList{u"CUSTOMER"_s, u"DATE"_s}));
  theme->Close();

  f.Customer->States.Include(TSObjectState::osHidden);
  f.Date->States.Include(TSObjectState::osHidden);
  EXPECT_FALSE(theme->Open());
  EXPECT_TRUE(Shown(9031, {u"Vendite"_s}));
  EXPECT_EQ(theme->GetKernel(), nullptr);
}

TEST_F(Themes, TemplatesNarrowTheirThemeWithoutChangingTheirLists) {
  Rights({f.Customer, f.Date});
  tpl->Dimensions.States().Exclude(TSListState::lsAllAssigned);
  tpl->Dimensions.Add(f.Customer);
  tpl->Dimensions.Add(f.Product);
  ASSERT_TRUE(tpl->Open());
  const TSKernel& kernel = *tpl->GetKernel();
  // The time dimension of the facts always joins.
  EXPECT_EQ(ThemeCodes(kernel.Dimensions), (QStringList{u"CUSTOMER"_s, u"DATE"_s}));
  EXPECT_EQ(ThemeCodes(kernel.Facts), QStringList{u"F_SALES"_s});
  EXPECT_EQ(kernel.ExtendedDimensions, theme->GetKernel()->ExtendedDimensions);
  EXPECT_TRUE(kernel.Measures.Contains(f.Amount));
  // The stored list keeps the product the user may not see.
  EXPECT_EQ(ThemeCodes(tpl->Dimensions), (QStringList{u"CUSTOMER"_s, u"PRODUCT"_s}));
  tpl->Close();
  theme->Close();
  EXPECT_EQ(tpl->Measures.GetItemsList(), &f.Library.Measures);

  // Nothing visible of the template's that the theme offers: the template cannot open.
  tpl->Dimensions.Clear();
  tpl->Dimensions.Add(f.Product);
  f.Date->States.Include(TSObjectState::osHidden);
  EXPECT_FALSE(tpl->Open());
  EXPECT_TRUE(Shown(9032, {u"Modello"_s}));
}

TEST_F(Themes, ThemeRangeSpansItsOwnHistoricalFacts) {
  Rights({f.Customer, f.Product, f.Date});
  theme->Facts.Add(f.StockFact);
  EngineTargets().first().Configure(*f.Datamart.Database);
  ASSERT_TRUE(f.Datamart.Database->Open());
  ASSERT_TRUE(theme->Open());
  // Both facts' ranges are read already: only the theme's is computed.
  f.SalesFact->AcquireDataRange()->Update(EncodeDate(2011, 1, 1), EncodeDate(2011, 6, 30));
  f.StockFact->AcquireDataRange()->Update(EncodeDate(2011, 3, 1), EncodeDate(2011, 12, 31));
  struct Case {
    TSDataRangeKind Kind;
    TDateTime Begin, End;
  };
  for (const Case& c : {Case{TSDataRangeKind::drkMinimumRange, EncodeDate(2011, 3, 1), EncodeDate(2011, 6, 30)},
                        Case{TSDataRangeKind::drkMaximumRange, EncodeDate(2011, 1, 1), EncodeDate(2011, 12, 31)}}) {
    theme->SetDataRangeKind(c.Kind);
    theme->AcquireDataRange()->Flags.Exclude(TSDataRangeFlag::drfUpdated);
    ASSERT_TRUE(theme->UpdateDataRange());
    EXPECT_EQ(theme->GetDataRange()->BeginDate, c.Begin);
    EXPECT_EQ(theme->GetDataRange()->EndDate, c.End);
  }
  // A template answers with its theme's range.
  EXPECT_EQ(tpl->AcquireDataRange(), theme->GetDataRange());
}
