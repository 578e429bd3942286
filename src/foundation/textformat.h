// Our own filler for text templates that come from the catalogue or from files.
// Such texts never reach a printf-style function: a template is data, and a
// stray "%n" or "%s" too many must not read memory it was not given.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Replaces each placeholder of ATemplate with the next argument, or with the one its
// index names ("%1:s"): "%s" takes any text, "%d" and "%u" an integer text; "%%" is a
// percent sign. Nothing for a malformed template, an unknown placeholder, a missing
// argument or a "%d" whose argument is not an integer.
std::optional<QString> FormatTemplate(QStringView ATemplate, const QStringList& AArgs);
