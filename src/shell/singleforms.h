// The windows of which the program keeps one instance (the explorer, the favourites, the
// print preview, the SQL trace, the list filter dialogs): made on first use, kept until the
// program ends, and freed with the main window.
#pragma once

#include <QPointer>
#include <QWidget>

#include <utility>

// Takes a single-instance window; FreeSingleForms frees it, unless it went before.
void AdoptSingleForm(QWidget* AForm);
// Frees every single-instance window still there (the main window's end).
void FreeSingleForms();

// Makes the window into AForm only while AForm holds none, and answers it.
template <class T, class... TArgs>
T* CreateFormIfNil(QPointer<T>& AForm, TArgs&&... AArgs) {
  if (!AForm) {
    AForm = new T(std::forward<TArgs>(AArgs)...);
    AdoptSingleForm(AForm);
  }
  return AForm;
}
