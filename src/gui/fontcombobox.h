// The font pickers: the drop-down list of installed scalable font names, the list of
// the four font styles with their Italian captions, and the owner-drawn combo box whose
// items paint themselves and whose drop-down list is sized from its item height.
#pragma once

#include <QComboBox>
#include <QImage>

#include <functional>

#include "foundation/types.h"

class QPainter;

// The scalable font families installed, made on first use for the whole process.
const QStringList& AcquireFontNames();

class TSFontNameComboBox : public QComboBox {
  Q_OBJECT

 public:
  explicit TSFontNameComboBox(QWidget* AParent = nullptr);
  QString FontName() const { return FFontName; }
  // Selects the name, adding it first when it is not installed.
  void SetFontName(const QString& AName);

 Q_SIGNALS:
  void Change();

 private:
  QString FFontName;
};

class TSFontStyleComboBox : public QComboBox {
  Q_OBJECT

 public:
  explicit TSFontStyleComboBox(QWidget* AParent = nullptr);
  void Init(TFontStyles AFontStyle);
  // Only bold and italic count.
  TFontStyles FontStyle() const { return FFontStyle; }
  void SetFontStyle(TFontStyles AFontStyle);

 Q_SIGNALS:
  void Change();

 private:
  void FillItems();
  TFontStyles FFontStyle;
};

// Draws its items itself, in the closed box and in the drop-down list alike, through
// OnDrawItem; without it the items show their text.
class TSOwnerDrawComboBox : public QComboBox {
  Q_OBJECT

 public:
  explicit TSOwnerDrawComboBox(QWidget* AParent = nullptr);
  // The height of an item, asked for item 0 to size the drop-down list.
  std::function<int(int AIndex)> OnMeasureItem;
  // Paints item AIndex (-1 when nothing is selected) into ARect; AInList is true for the
  // drop-down list's items, false for the closed box.
  std::function<void(QPainter& APainter, int AIndex, const QRect& ARect, bool AInList)> OnDrawItem;
  // Item AIndex as the drop-down list draws it, on an image of ASize.
  QImage ItemImage(int AIndex, QSize ASize) const;
  // How many items the drop-down list shows, and the height of the list.
  int VisibleItemCount() const;
  int DropDownListHeight() const;
  void showPopup() override;

 protected:
  void paintEvent(QPaintEvent* AEvent) override;

 private:
  int ItemHeight() const;
};
