// What the script editor asks of the engine while a caption script is typed: the names that
// fit at a position, with the kind of each, and the declaration of the function whose
// arguments the position lies in. The names come from the script library: the global
// objects, the functions (the shorthand functions stay hidden) and the members of the class
// of the object before a ".".
#pragma once

#include <QString>

#include <vector>

enum class TSScriptEntryKind : quint8 {
  sekClassProperty, sekMethod, sekEventProperty, sekVariable, sekProcedure, sekFunction, sekOther
};

struct TSScriptCompletionEntry {
  // "Name", or "Name(declaration)" for a routine with arguments.
  QString Text;
  QString Name;
  TSScriptEntryKind Kind = TSScriptEntryKind::sekOther;
};

// The entries for a caret at APosition (0 for before the first character) of a script text
// that begins with "=", in the library's order; none when the text is no script or the
// object before a "." is unknown.
std::vector<TSScriptCompletionEntry> ScriptCompletionList(const QString& AText, qsizetype APosition);
// "Name(declaration)" of the innermost call still open at APosition; empty outside a call.
QString ScriptParameterHint(const QString& AText, qsizetype APosition);
