// Writing the recent files alone.
#pragma once

#include <QStringList>

// Writes the recent file list to the settings store (and drops the entries past its end):
// the list is saved whenever it changes, so that a program that ends without its closing
// keeps it.
void SaveRecentFileList(const QStringList& APaths);
