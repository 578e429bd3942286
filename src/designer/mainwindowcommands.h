// The main window's commands that act on a query document's pages: the current request,
// response and response-sheet frames of the current document, the designer's part of the
// command snapshot, and the handlers of the query, sheet, chart and trace commands.
#pragma once

class TSCustomFrame;
class TSQueryFrame;
class TSRequestFrame;
class TSResponseFrame;
class TSResponseSheetFrame;
class TSResponseSheet;
class TSQuery;

// The current parts of the main window's current document (none when their condition
// fails): the content frame when it is a query frame (packages show in query frames too),
// its query, the request frame on the design page, the response frame on the view page,
// its current response-sheet frame and that frame's sheet.
TSQueryFrame* CurrentQueryFrame();
TSQuery* CurrentQuery();
TSRequestFrame* CurrentRequestFrame();
TSResponseFrame* CurrentResponseFrame();
TSResponseSheetFrame* CurrentResponseSheetFrame();
TSResponseSheet* CurrentResponseSheet();

// Installs the snapshot filler and the command handlers; UninstallMainWindowCommands
// removes them.
void InstallMainWindowCommands();
void UninstallMainWindowCommands();
