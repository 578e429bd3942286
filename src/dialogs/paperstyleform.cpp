// The paper and cover style editors.
#include "dialogs/paperstyleform.h"

#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>

#include "formats/paperstyle.h"
#include "gui/barmanager.h"
#include "shell/paperpatternframe.h"

// Edits the patterns of a paper or cover style through one frame per pattern, stacked in a
// vertical layout. The constructors build the frames, and UpdateStyleControls then links each to
// its pattern inside the style being edited, so edits land there directly and OnChange only has to
// record them. The linked frames share one hidden helper frame and the print area preferences,
// which must be set before linking. The cover editor adds its body frame to what the paper editor
// built.
TfrmPaperStyle::TfrmPaperStyle(QWidget* AParent) : TfrmStyle(AParent) {
  setProperty("helpContext", 4700);
  // Nothing to copy or preview; undo and redo stay on the tool bar.
  for (TSBarButton* command : {mniCopy, mniPaste, mniPreview}) command->setVisible(false);
  mniEdit->menuAction()->setVisible(false);

  framePaperPatternHelper = new TSPaperPatternHelperFrame(ClientArea());
  framePaperPatternHelper->setObjectName(QStringLiteral("framePaperPatternHelper"));
  framePaperPatternHelper->hide();
  auto* client = new QVBoxLayout(ClientArea());
  client->setContentsMargins(0, 0, 0, 0);
  client->setSpacing(ScaledPixels(4));
  frameHeaderPattern = AddPatternFrame("frameHeaderPattern", QStringLiteral("Intestazione:"));
  frameFooterPattern = AddPatternFrame("frameFooterPattern", QStringLiteral("Piè di pagina:"));
}

TfrmPaperStyle::~TfrmPaperStyle() = default;

TSPaperPatternFrame* TfrmPaperStyle::AddPatternFrame(const char* AName, const QString& ACaption) {
  auto* frame = new TSPaperPatternFrame(ClientArea());
  frame->setObjectName(QLatin1String(AName));
  frame->lblCaption->setText(ACaption);
  frame->OnChange = [this] { RecordChange(); };
  auto* client = static_cast<QVBoxLayout*>(ClientArea()->layout());
  // The footer stays last: a frame added later goes above it.
  const int footer = frameFooterPattern ? client->indexOf(frameFooterPattern) : -1;
  // While the header and footer are being made the footer pointer is still null, so both go to the
  // end. The cover's body then finds the footer at index 1 and takes that place: header, body,
  // footer.
  client->insertWidget(footer < 0 ? client->count() : footer, frame);
  return frame;
}

std::unique_ptr<TSStyle> TfrmPaperStyle::StyleClass() const { return std::make_unique<TSPaperStyle>(); }

// The unchecked cast relies on the style having the type that StyleClass makes.
TSPaperStyle* TfrmPaperStyle::PaperStyle() const { return static_cast<TSPaperStyle*>(Style()); }

void TfrmPaperStyle::UpdateStyleControls() {
  TSPaperStyle& style = *PaperStyle();
  frameFooterPattern->Link(PrintAreaPrefs, framePaperPatternHelper, &style.FooterPattern);
  frameHeaderPattern->Link(PrintAreaPrefs, framePaperPatternHelper, &style.HeaderPattern);
}

TfrmCoverStyle::TfrmCoverStyle(QWidget* AParent) : TfrmPaperStyle(AParent) {
  setProperty("helpContext", 4800);
  frameBodyPattern = AddPatternFrame("frameBodyPattern", QStringLiteral("Corpo:"));
}

std::unique_ptr<TSStyle> TfrmCoverStyle::StyleClass() const { return std::make_unique<TSCoverStyle>(); }

void TfrmCoverStyle::UpdateStyleControls() {
  TfrmPaperStyle::UpdateStyleControls();
  frameBodyPattern->Link(PrintAreaPrefs, framePaperPatternHelper, &static_cast<TSCoverStyle*>(Style())->BodyPattern);
}
