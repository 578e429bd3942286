// The presentation of a datamart.
#include "repository/presentation.h"

#include "repository/localization.h"

TSPresentation::TSPresentation(TSObject* AOwner) : TSDatamartObject(AOwner) {
  States.Include(TSObjectState::osStructural);
}

TSPresentation::~TSPresentation() = default;

TSLocalization* TSPresentation::GetLocalization(quint32 ALocaleId) {
  return static_cast<TSLocalization*>(Localizations.FindByCode(QString::number(ALocaleId)));
}

void TSPresentation::Clear() {
  inherited::Clear();
  Templates.Clear();
}
