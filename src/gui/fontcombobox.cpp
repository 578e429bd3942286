// Font name and style combos and the owner-drawn combo's painting and drop-down sizing.
#include "gui/fontcombobox.h"

#include <QAbstractItemView>
#include <QFontDatabase>
#include <QPainter>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QStylePainter>

#include <algorithm>

// Offers the scalable fonts and four font styles in combo boxes, and lets a third combo paint its
// items through callbacks. The two font combos keep their value in a member beside the current
// index: a setter writes the member and then moves the index, whose handler writes it again and
// emits Change, so setters can emit it too. The owner-drawn combo uses one OnDrawItem for list
// rows, closed field and ItemImage; without it, rows and field are painted by Qt. The font list is
// built once and shared.
const QStringList& AcquireFontNames() {
  // Outline fonts are what the program can scale for screen and print alike, as the
  // TrueType fonts were where the documents come from.
  static const QStringList names = [] {
    QStringList result;
    for (const QString& family : QFontDatabase::families())
      if (QFontDatabase::isScalable(family) && !QFontDatabase::isPrivateFamily(family)) result << family;
    return result;
  }();
  return names;
}

TSFontNameComboBox::TSFontNameComboBox(QWidget* AParent) : QComboBox(AParent) {
  setMaxVisibleItems(16);
  setEditable(false);
  QStringList names = AcquireFontNames();
  names.sort(Qt::CaseInsensitive);
  addItems(names);
  // Filling an empty combo selects its first item. This undoes that, and the handler is connected
  // only afterwards, so construction emits no Change.
  setCurrentIndex(-1);
  connect(this, &QComboBox::currentIndexChanged, this, [this](int AIndex) {
    FFontName = AIndex >= 0 ? itemText(AIndex) : QString();
    Q_EMIT Change();
  });
}

void TSFontNameComboBox::SetFontName(const QString& AName) {
  FFontName = AName;
  int index = findText(AName, Qt::MatchFixedString);
  if (index < 0) {
    // Kept in the sorted place, as the list is sorted.
    QStringList names;
    for (int i = 0; i < count(); ++i) names << itemText(i);
    // Among Arial, Courier and Verdana, Georgia gets index 2, before Verdana. The comparison must
    // ignore case as the constructor's sort does, since the search relies on that order.
    index = int(std::lower_bound(names.begin(), names.end(), AName,
                                 [](const QString& A, const QString& B) {
                                   return A.compare(B, Qt::CaseInsensitive) < 0;
                                 }) -
                names.begin());
    insertItem(index, AName);
  }
  setCurrentIndex(index);
}

TSFontStyleComboBox::TSFontStyleComboBox(QWidget* AParent) : QComboBox(AParent) {
  FillItems();
  connect(this, &QComboBox::currentIndexChanged, this, [this](int AIndex) {
    // This order, the items in FillItems and the index in SetFontStyle must agree: 0 normal, 1
    // italic, 2 bold, 3 both.
    static const TFontStyles styles[] = {TFontStyles(), TFontStyles{TFontStyle::fsItalic},
                                         TFontStyles{TFontStyle::fsBold},
                                         TFontStyles{TFontStyle::fsBold, TFontStyle::fsItalic}};
    FFontStyle = AIndex >= 0 && AIndex < 4 ? styles[AIndex] : TFontStyles();
    Q_EMIT Change();
  });
}

void TSFontStyleComboBox::FillItems() {
  // Refilling moves the current index; with signals blocked, that neither overwrites FFontStyle
  // nor emits Change.
  const QSignalBlocker blocker(this);
  clear();
  addItems({QStringLiteral("Normale"), QStringLiteral("Corsivo"), QStringLiteral("Grassetto"),
            QStringLiteral("Grassetto Corsivo")});
}

void TSFontStyleComboBox::Init(TFontStyles AFontStyle) {
  setUpdatesEnabled(false);
  FillItems();
  setUpdatesEnabled(true);
  SetFontStyle(AFontStyle);
}

void TSFontStyleComboBox::SetFontStyle(TFontStyles AFontStyle) {
  const bool bold = AFontStyle.Contains(TFontStyle::fsBold);
  const bool italic = AFontStyle.Contains(TFontStyle::fsItalic);
  // Only bold and italic are kept, as the list has no entry for other styles. The member is set
  // here because the handler does not run when the index stays the same.
  FFontStyle = TFontStyles();
  if (bold) FFontStyle.Include(TFontStyle::fsBold);
  if (italic) FFontStyle.Include(TFontStyle::fsItalic);
  setCurrentIndex(bold && italic ? 3 : bold ? 2 : italic ? 1 : 0);
}

namespace {
// The drop-down list's items, painted by the combo's OnDrawItem over the selection look.
class TSOwnerDrawItemDelegate : public QStyledItemDelegate {
 public:
  explicit TSOwnerDrawItemDelegate(TSOwnerDrawComboBox* ACombo) : QStyledItemDelegate(ACombo), FCombo(ACombo) {}
  void paint(QPainter* APainter, const QStyleOptionViewItem& AOption, const QModelIndex& AIndex) const override {
    if (!FCombo->OnDrawItem) {
      QStyledItemDelegate::paint(APainter, AOption, AIndex);
      return;
    }
    if (AOption.state & QStyle::State_Selected) APainter->fillRect(AOption.rect, AOption.palette.highlight());
    APainter->save();
    // The last argument is true for list rows and ItemImage, false for the closed field.
    FCombo->OnDrawItem(*APainter, AIndex.row(), AOption.rect, true);
    APainter->restore();
  }
  QSize sizeHint(const QStyleOptionViewItem& AOption, const QModelIndex& AIndex) const override {
    QSize size = QStyledItemDelegate::sizeHint(AOption, AIndex);
    if (FCombo->OnMeasureItem) size.setHeight(FCombo->OnMeasureItem(AIndex.row()));
    return size;
  }

 private:
  TSOwnerDrawComboBox* FCombo;
};
}  // namespace

TSOwnerDrawComboBox::TSOwnerDrawComboBox(QWidget* AParent) : QComboBox(AParent) {
  setItemDelegate(new TSOwnerDrawItemDelegate(this));
}

QImage TSOwnerDrawComboBox::ItemImage(int AIndex, QSize ASize) const {
  QImage image(ASize, QImage::Format_RGB32);
  image.fill(palette().color(QPalette::Base));
  if (OnDrawItem) {
    QPainter painter(&image);
    OnDrawItem(painter, AIndex, image.rect(), true);
  }
  return image;
}

void TSOwnerDrawComboBox::paintEvent(QPaintEvent* AEvent) {
  if (!OnDrawItem) {
    QComboBox::paintEvent(AEvent);
    return;
  }
  QStylePainter painter(this);
  QStyleOptionComboBox option;
  initStyleOption(&option);
  option.currentText.clear();
  option.currentIcon = QIcon();
  painter.drawComplexControl(QStyle::CC_ComboBox, option);
  const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
  painter.save();
  painter.setClipRect(field);
  // The index is -1 when nothing is selected, so the callback must accept that.
  OnDrawItem(painter, currentIndex(), field, false);
  painter.restore();
}

int TSOwnerDrawComboBox::ItemHeight() const {
  if (OnMeasureItem) return OnMeasureItem(0);
  // Row 0 stands for all rows; an empty list has no row to measure, so the font's height is used.
  return view()->sizeHintForRow(0) > 0 ? view()->sizeHintForRow(0) : fontMetrics().height();
}

int TSOwnerDrawComboBox::VisibleItemCount() const { return std::max(1, std::min(count(), maxVisibleItems())); }

// With 40 items, 16 of them visible, and a height of 20 this gives 20 * 16 + 2 = 322; an empty
// combo still gets one row.
int TSOwnerDrawComboBox::DropDownListHeight() const { return ItemHeight() * VisibleItemCount() + 2; }

void TSOwnerDrawComboBox::showPopup() {
  // Qt sizes the popup in this call, so the resize has to follow it.
  QComboBox::showPopup();
  // The list holds exactly the visible items at the measured height, no more.
  if (QWidget* popup = view()->window(); popup != window()) {
    popup->resize(popup->width(), DropDownListHeight());
  }
}
