// The printer paper sizes: Italian names by paper-size identifier (the Windows DMPAPER
// numbers that printer settings store), with their widths and heights in millimetres.
#pragma once

#include "foundation/stringlist.h"

inline constexpr int MaxPaperId = 117;

// The list of paper names in identifier order, each entry carrying its identifier as
// its value; made at the first call and kept for the life of the process.
const TSStringList& AcquirePapers();
// Width and height in millimetres (width first as the identifier defines it); 0 for an
// identifier without a paper.
float PaperWidth(int APaperId);
float PaperHeight(int APaperId);
