// Custom sections and calculated fields of the response-sheet frame: a new empty section
// beside another, and the deletion of fields or of a custom section with its fields.
#include "designer/responsesheetframe.h"
#include "formats/formats.h"
#include "gui/dialogform.h"
#include "formats/sheetcustomization.h"
#include "formats/sheetoptions.h"
#include "formats/sheetstyle.h"
#include "foundation/gridcellstyle.h"
#include "foundation/messages.h"
#include "query/responsesheet.h"
#include "query/section.h"
#include "repository/customvalue.h"

namespace {

// The three questions act only on a Yes answer, while the limit message is shown and its answer
// ignored.
constexpr int DeleteCustomSectionQuestion = 7305;
constexpr int DeleteCustomValueQuestion = 7335;
constexpr int DeleteCustomValuesQuestion = 7336;
constexpr int CustomSectionsLimitMessage = 9938;

}  // namespace

// Puts an empty section directly to the right of ASection: the options from that position on move
// up by one. With positions 0, 1, 2 and ASection at 1, the new section takes 2 and the old 2
// becomes 3. Nothing changes when false is returned.
bool TSResponseSheetFrame::AddCustomSection(TSSection* ASection) {
  TSResponseSheet* sheet = ResponseSheet();
  TSSheetCustomization* customization = sheet ? sheet->SheetCustomization.get() : nullptr;
  if (!customization || !ASection || !ASection->SectionOption) return false;
  const TSWaitScope wait(true);
  const int position = ASection->SectionOption->LeftPosition + 1;
  // Starting from 0 gives the first custom section id -1. With -1 and -2 in use, the smallest is
  // -2 and the new id is -3.
  int smallest = 0;
  for (TSSheetObjectOption* item : customization->SectionOptions) {
    const auto* option = static_cast<const TSSectionOption*>(item);
    if (option->SectionKind != TSSectionKind::sckItem) smallest = std::min<int>(smallest, option->SeasonId);
  }
  // Season ids are signed bytes: below -128 a new id would wrap into a real season's.
  if (smallest <= std::numeric_limits<qint8>::min()) {
    ShowEventMessage(CustomSectionsLimitMessage, {}, false);
    return false;
  }
  // Room is made before the new option is created, so this loop cannot move the new option itself.
  for (TSSheetObjectOption* item : customization->SectionOptions) {
    auto* option = static_cast<TSSectionOption*>(item);
    if (option->SectionKind != TSSectionKind::sckItem && option->LeftPosition >= position) ++option->LeftPosition;
  }
  auto* option = new TSSectionOption(customization);
  option->GridBandKind = ASection->SectionOption->GridBandKind;
  option->IntervalId = 0;
  option->LeftPosition = position;
  option->SeasonId = qint8(smallest - 1);
  option->SectionKind = TSSectionKind::sckPrimary;
  SetSectionOptionVisible(*option, true);
  // The header's width: its text in the section header's label style.
  if (const TSSheetStyle* style = FirstSheetStyle()) {
    const TSGridCellStyle* cellStyle = style->LabelGridCellStyle(option->GridBandKind, TSGridRowKind::grkSectionHeader);
    if (const TSGridCellPainter* painter = cellStyle ? cellStyle->Painter() : nullptr) {
      const bool multiLine = sheet->AcquireSheetFormat(true).Options.Contains(TSSheetFormatOption::sfoMultiLineHeaders);
      // The best-fit margin counts twice, once for each side of the text.
      const int extent =
          painter->GetTextExtent(option->GetCustomSectionDescription(), multiLine) + 2 * painter->GetBestFitMargin();
      option->CheckScreenTextExtent(extent, true);
      option->GridWidth = option->ScreenTextExtent;
    }
  }
  option->Open();
  FrameChanged();
  UpdateSheet(true);
  return true;
}

void TSResponseSheetFrame::DeleteCustomValue(TSCustomValue* ACustomValue) {
  if (!ACustomValue) return;
  TSList list(false);
  list.Add(ACustomValue);
  DeleteCustomValues(nullptr, list);
}

// Works in two ways. With ACustomSection the list argument is ignored and the fields are found by
// the section's season id; without it the listed fields go. A declined question returns false and
// leaves the sheet as it was.
bool TSResponseSheetFrame::DeleteCustomValues(TSSection* ACustomSection, const TSList& ACustomValueList) {
  TSResponseSheet* sheet = ResponseSheet();
  TSSheetCustomization* customization = sheet ? sheet->SheetCustomization.get() : nullptr;
  if (!customization) return false;
  bool deleted = false;
  if (ACustomSection) {
    TSSectionOption* option = ACustomSection->SectionOption;
    if (!option) return false;
    // The fields are gathered in a list of their own first, so the deletion does not run over the
    // list being walked here.
    TSList fields(false);
    for (TSObject* item : customization->CustomValues)
      if (static_cast<TSCustomValue*>(item)->SeasonId == option->SeasonId) fields.Add(item);
    // A section without fields goes without a question. Otherwise the fields must be deleted
    // first, and a No or a failed deletion keeps the section too.
    deleted = fields.IsEmpty() ||
              (ShowEventMessage(DeleteCustomSectionQuestion, {}, false) == TSMsgAnswer::Yes &&
               customization->DeleteCustomValues(fields));
    if (deleted) {
      // The section lets go of its option before that option is closed and taken out of the list,
      // so it is not left pointing at a removed one.
      ACustomSection->SectionOption = nullptr;
      option->Close();
      const int index = customization->SectionOptions.IndexOf(option);
      if (index >= 0) customization->SectionOptions.Delete(index);
    }
  } else {
    if (ACustomValueList.IsEmpty()) return false;
    const int question = ACustomValueList.Count() == 1 ? DeleteCustomValueQuestion : DeleteCustomValuesQuestion;
    deleted = ShowEventMessage(question, {}, false) == TSMsgAnswer::Yes &&
              customization->DeleteCustomValues(ACustomValueList);
  }
  if (deleted) {
    // Opened after the question has been answered, so the wait does not span the dialog.
    const TSWaitScope wait(true);
    FrameChanged();
    UpdateSheet(true);
  }
  return deleted;
}
