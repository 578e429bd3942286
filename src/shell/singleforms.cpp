// The owner of the single-instance windows.
#include "shell/singleforms.h"

#include <QList>

namespace {
QList<QPointer<QWidget>>& SingleForms() {
  static QList<QPointer<QWidget>> forms;
  return forms;
}
}  // namespace

void AdoptSingleForm(QWidget* AForm) {
  if (AForm) SingleForms().append(AForm);
}

void FreeSingleForms() {
  // The newest first: a window may hold on to one made before it.
  QList<QPointer<QWidget>> forms;
  forms.swap(SingleForms());
  for (auto it = forms.rbegin(); it != forms.rend(); ++it) delete it->data();
}
