// Free routines that every window uses: the busy state that disables the program's
// windows during a long operation, the lock that batches command-bar refreshes, checks
// of edit fields with their standard messages, silent setters, file-dialog captions and
// filters, and opening files and links with the desktop.
#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

#include <functional>

#include "foundation/product.h"

class QAbstractSlider;
class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QLineEdit;
class QObject;
class QPlainTextEdit;
class QScrollBar;
class QTabWidget;
class QWidget;
struct TFormatSettings;

// ---- busy state
void BeginModalBusy(bool ARememberFocus);
void EndModalBusy(bool ADiscardInput);
// While a busy state is active: give the disabled windows back (so another form can be
// shown) and take them again.
void EnableBusyWindows();
void DisableBusyWindows();
bool IsModalBusy();

// ---- command-bar refresh (the main window's "update bar" request, 3031)
// The main window's handler: AWParam 0 repaints its menu bar; 1 updates the command states
// of its bars, and repaints them when ALParam is 1.
using TSUpdateBarHandler = std::function<void(int AWParam, int ALParam)>;
void SetMainFormUpdateBarHandler(TSUpdateBarHandler AHandler);
void SendUpdateBarMessage(int AWParam, int ALParam);
void BeginUpdateBar();
void EndUpdateBar(bool ARepaint);
void NotifyUpdateBar(bool ARepaint);
int UpdateBarLockCount();

// ---- checks, focus and messages
// Flag bits of CheckControlText.
namespace TSCheckFlag {
inline constexpr int ExistingFile = 0x08;
inline constexpr int ValidFileName = 0x10;
inline constexpr int ValidPath = 0x40;
inline constexpr int ExistingFolder = 0x80;
inline constexpr int Required = 0x100;
inline constexpr int MinLength8 = 0x200;
}  // namespace TSCheckFlag

bool CheckControlText(QWidget* AControl, int AFlags);
// The caption of the label bound to AControl (its buddy), without the first ":" and "&".
QString GetControlLabelCaption(const QWidget* AControl);
void NotifyControlMessage(QWidget* AControl, int AMessageId, const QStringList& AArgs = {});
void RevealControl(QWidget* AControl);
void TrySetFocus(QWidget* AControl, bool AFocus = true);
bool CanFocus(const QWidget* AControl);
bool FilterNumericKey(QChar& AKey, bool AAllowDecimal);
// Whether Ctrl and the key of AKey (a character, either case) are down now, as the
// program's windows saw the keyboard (GUI thread).
bool IsCtrlKeyPressed(QChar AKey);
bool IsValidDateTimeFormat(const QString& AFormat, const TFormatSettings& ASettings, bool ADefault);
// The settings' short date format as a date picker's display format: the program's dates,
// never the platform locale's.
QString DatePickerFormat(const TFormatSettings& ASettings);
QWidget* FindFirstTabControl(QWidget* AContainer);
// Focuses the control after (before) AControl among those AWithin holds (by default its
// parent's), skipping AControl's own.
void FocusNextControl(QWidget* AControl, bool AForward, bool ACheckTabStop, QWidget* AWithin = nullptr);
bool IsControlWithin(const QWidget* AContainer, const QWidget* AControl);
// The position of each control in its window's tab chain, for sorting.
int CompareTabOrder(QWidget* A, QWidget* B);

// ---- silent setters and control helpers
bool SetCheckedSilent(QWidget* AControl, bool AChecked);
void SetEditTextSilent(QLineEdit* AEdit, const QString& AText);
void SetTrackBarPositionSilent(QAbstractSlider* ATrackBar, int APosition);
// Combo items carry their object as a pointer in Qt::UserRole.
void SelectComboBoxObject(QComboBox* ACombo, const void* AObject);
void AddComboBoxHistory(QComboBox* ACombo);
void FillFontSizeComboBox(QComboBox* ACombo, bool AWithAutomatic);
void SetScrollBarParams(QScrollBar* AScrollBar, int AMin, int AMax, int APageSize, int APosition);
void SetCalendarFirstDayOfWeek(QDateTimeEdit* ACalendar, int ABeginOfWeek);
// The memo formats its text over its whole client area again.
void ResetMemoFormatRect(QPlainTextEdit* AMemo);
void EnableChildControls(QWidget* AContainer, bool AEnabled);
// The page control takes the help context (a "helpContext" property) of its active page.
void UpdatePageControlHelpContext(QTabWidget* APageControl);

// ---- texts and file-dialog filters (entries "caption|mask" joined by "|")
QString GetSeparatorCaption(QChar AChar);
QString GetLongDayName(int ADay);
QString GetLongMonthName(int AMonth);
QString GetFileKindCaption(const QString& AKind);
QString FormatFileFilter(const QString& ACaption, const QString& AMask);
QString GetFileFilter(const QString& ACaption, const QString& AMask);
QString GetMultiMaskFileFilter(const QString& ACaption, const QStringList& AMasks);
QString GetCustomFileFilter(TSCustomFileKind AKind);
QString GetCustomFilesFilter();
QString GetPatternFileFilter(TSPatternObjectKind AKind);
QString GetPictureFilesFilter();
// A filter of entries "caption|mask|caption|mask" in the form of Qt's file dialogs.
QStringList ToNameFilters(const QString& AFilter);
QString GetPageCaption(int APage, int APageCount);
QString GetCaptionWithDescription(const QString& ACaption, const QString& ADescription);
int GetCustomFileImageIndex(TSCustomFileKind AKind);
QString CustomFileKindCaption(TSCustomFileKind AKind);
QString PatternObjectKindCaption(TSPatternObjectKind AKind);

// ---- files and the desktop
// Opens a document or a link with the desktop. The target is opened whole, never run:
// local files and folders through their associations, links (http, https, mailto) after
// the user agreed; anything else is refused with a message.
void OpenExternalLink(const QString& ATarget);
// Opens AFolder in the file manager (the file's folder when AFileName is given).
void ShowFileInExplorer(const QString& AFolder, const QString& AFileName = {});
bool DeleteFileOrNotify(const QString& AFileName);
bool MoveFileOrNotify(const QString& AOldName, const QString& ANewName);
// Network drive letters have no meaning here: the path comes back unchanged.
QString UNCToDrivePath(const QString& APath);
