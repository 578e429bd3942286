// A proxy over a file dialog's file system model that writes sizes and dates in the
// program's locale.
#include "gui/filedialogdetails.h"

#include <QDateTime>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QLocale>

namespace {

// The columns of Qt's file system model.
constexpr int FileSizeColumn = 1;
constexpr int FileDateColumn = 3;

class TSFileDetailsModel : public QIdentityProxyModel {
 public:
  using QIdentityProxyModel::QIdentityProxyModel;

  QVariant data(const QModelIndex& AIndex, int ARole) const override {
    const QVariant shown = QIdentityProxyModel::data(AIndex, ARole);
    const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
    if (ARole != Qt::DisplayRole || !files || shown.toString().isEmpty()) return shown;
    const QModelIndex source = mapToSource(AIndex);
    // The default locale is the program's (Qt's translations install it with theirs).
    switch (AIndex.column()) {
      case FileSizeColumn: return files->isDir(source) ? shown : QLocale().formattedDataSize(files->size(source));
      case FileDateColumn: return QLocale().toString(files->lastModified(source), QLocale::ShortFormat);
      default: return shown;
    }
  }
};

}  // namespace

void ShowFileDetailsInProgramLocale(QFileDialog& ADialog) {
  // Only the dialog drawn by Qt has a list of its own to show them in.
  ADialog.setOption(QFileDialog::DontUseNativeDialog);
  ADialog.setProxyModel(new TSFileDetailsModel(&ADialog));
}
