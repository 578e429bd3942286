// A minimal enhanced-metafile writer: a picture becomes a header, one stretched
// device-independent bitmap record holding its pixels, and the end record.
#pragma once

#include <QByteArray>

class QImage;

// Record types of the enhanced metafile format.
inline constexpr quint32 EmrHeader = 1;
inline constexpr quint32 EmrEof = 14;
inline constexpr quint32 EmrStretchDIBits = 81;

// The image (taken as 32-bit RGB) as an enhanced metafile of its size at 96 pixels per
// inch; an empty image gives an empty array.
QByteArray WriteEmfImage(const QImage& AImage);
