// "ANSI" text: Windows-1252, converted by a table of our own so that every reader
// and writer of the file formats agrees whatever the machine's locale.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// Characters without a Windows-1252 byte become '?', as the original writers did.
QByteArray EncodeAnsi(QStringView AText);
// Appends the encoding of AText to ADest without a temporary array.
void AppendAnsi(QByteArray& ADest, QStringView AText);
// Writes the encoding of AText to AOut, which has room for AText.size() bytes.
void WriteAnsi(char* AOut, QStringView AText);
QString DecodeAnsi(QByteArrayView ABytes);
// True when every character of AText has a Windows-1252 byte (and so survives a round trip).
bool IsAnsiText(QStringView AText);
