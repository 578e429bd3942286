// What other programs hand the main window: copy-data requests (logged, queued or opened at
// once) and files dropped on it.
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include "foundation/messages.h"
#include "foundation/product.h"
#include "gui/guihelpers.h"
#include "shell/handoverwait.h"
#include "shell/pellam.h"
#include "shell/requestlog.h"

namespace {

// What the XML opener says of a text that is no request.
constexpr int MalformedXMLEventId = 9180;

// The local files among dropped ones whose extension names a document kind, in drop order.
QStringList DroppedDocumentPaths(const QMimeData* AData) {
  QStringList paths;
  if (!AData || !AData->hasUrls()) return paths;
  for (const QUrl& url : AData->urls()) {
    if (!url.isLocalFile()) continue;
    TSCustomFileKind kind;
    const QString path = url.toLocalFile();
    if (TSProduct::FileNameToCustomFileKind(path, kind)) paths << path;
  }
  return paths;
}

}  // namespace

int TfrmPellam::CopyDataRequest(int AKind, const QString& AText) {
  if (!RequestLog().Add(AText, QDateTime::currentDateTime())) {
    ShowEventMessage(MalformedXMLEventId, {}, false);
    return AKind == 1 ? -1 : 0;
  }
  NotifyUpdateBar(false);
  switch (AKind) {
    case 0:
      FXMLOpenQueue << AText;
      RequestIdleUpdate();
      return 0;
    case 1:
      // What holds the documents back holds this one too: it waits in the queue, taken.
      if (HandOverWaits(FDatawarehouses)) {
        FXMLOpenQueue << AText;
        RequestIdleUpdate();
        return 0;
      }
      return OpenXMLRequest(AText) ? 0 : -1;
    default: return 0;
  }
}

void TfrmPellam::dragEnterEvent(QDragEnterEvent* AEvent) {
  if (!DroppedDocumentPaths(AEvent->mimeData()).isEmpty()) AEvent->acceptProposedAction();
}

void TfrmPellam::dropEvent(QDropEvent* AEvent) {
  if (DropFiles(AEvent->mimeData())) AEvent->acceptProposedAction();
}

bool TfrmPellam::DropFiles(const QMimeData* AData) {
  const QStringList paths = DroppedDocumentPaths(AData);
  if (paths.isEmpty()) return false;
  OpenCustomFiles(paths);
  return true;
}
