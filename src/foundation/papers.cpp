// The paper table.
#include "foundation/papers.h"

namespace {

// Answers paper names and sizes from one fixed table compiled into the program. AcquirePapers
// copies the names and identifiers into a list once, while PaperWidth and PaperHeight look the
// identifier up in the table at each call through FindPaper. Nothing here changes after that first
// copy, so the table rows are the single place where a paper is defined.
struct TSPaper {
  // The key of the lookup. It is not the row's position, because the numbering has gaps.
  int Id;
  // UTF-16 literal, turned into a QString only when the list is built.
  const char16_t* Name;
  // Millimetres. The rows are filled by position, so swapping this field with Height would turn
  // every paper round without a compile error.
  float Width;
  float Height;
};

// Rows marked "ruotato" or "ruotata" swap the sides of their base paper: 9 is 210 x 297 and 77 is
// 297 x 210. Rows marked "orizzontale" do not: 55 is 210 x 297 just like 9. Several identifiers
// share one size, such as 1 and 2, so a size cannot be turned back into an identifier.
constexpr TSPaper Papers[] = {
    {1, u"Lettera", 215.9f, 279.4f},
    {2, u"Lettera ridotta", 215.9f, 279.4f},
    {3, u"Tabloid", 279.4f, 431.8f},
    {4, u"Ledger", 431.8f, 279.4f},
    {5, u"Legale", 215.9f, 355.6f},
    {6, u"Statement", 139.7f, 215.9f},
    {7, u"Executive", 184.2f, 266.7f},
    {8, u"A3", 297.0f, 420.0f},
    {9, u"A4", 210.0f, 297.0f},
    {10, u"A4 ridotto", 210.0f, 297.0f},
    {11, u"A5", 148.0f, 210.0f},
    {12, u"B4 (JIS)", 257.0f, 364.0f},
    {13, u"B5 (JIS)", 182.0f, 257.0f},
    {14, u"Folio", 215.9f, 330.2f},
    {15, u"Quarto", 215.0f, 275.0f},
    {16, u"10x14", 254.0f, 355.6f},
    {17, u"11x17", 279.4f, 431.8f},
    {18, u"Nota", 215.9f, 279.4f},
    {19, u"Busta n. 9", 98.4f, 225.4f},
    {20, u"Busta n. 10", 104.8f, 241.3f},
    {21, u"Busta n. 11", 114.3f, 263.5f},
    {22, u"Busta n. 12", 120.7f, 279.4f},
    {23, u"Busta n. 14", 127.0f, 292.1f},
    {24, u"Foglio di dimensione C", 431.8f, 558.8f},
    {25, u"Foglio di dimensione D", 558.8f, 863.6f},
    {26, u"Foglio di dimensione E", 863.6f, 1117.6f},
    {27, u"Busta DL", 110.0f, 220.0f},
    {28, u"Busta C5", 162.0f, 229.0f},
    {29, u"Busta C3", 324.0f, 458.0f},
    {30, u"Busta C4", 229.0f, 324.0f},
    {31, u"Busta C6", 114.0f, 162.0f},
    {32, u"Busta C65", 114.0f, 229.0f},
    {33, u"Busta B4", 250.0f, 353.0f},
    {34, u"Busta B5", 176.0f, 250.0f},
    {35, u"Busta B6", 176.0f, 125.0f},
    {36, u"Envelope", 110.0f, 230.0f},
    {37, u"Busta Monarch", 98.4f, 190.5f},
    {38, u"Busta 6 3/4", 92.1f, 165.1f},
    {39, u"Modulo cont. (trattore) Std US", 377.8f, 279.4f},
    {40, u"Modulo cont. (trattore) Std Ger", 215.9f, 304.8f},
    {41, u"Modulo cont. Legale German", 215.9f, 330.2f},
    {42, u"B4 (ISO)", 250.0f, 353.0f},
    {43, u"Cartolina giapponese", 100.0f, 148.0f},
    {44, u"22,9 x 27,9", 228.6f, 279.4f},
    {45, u"25,4 x 27,9", 254.0f, 279.4f},
    {46, u"38,1 x 27,9", 381.0f, 279.4f},
    {47, u"Busta per inviti", 220.0f, 220.0f},
    {50, u"Lettera USA extra", 241.3f, 304.8f},
    {51, u"Legale USA extra", 241.3f, 381.0f},
    {53, u"A4 Extra", 235.5f, 322.3f},
    {54, u"Lettera orizzontale", 215.9f, 279.4f},
    {55, u"A4 orizzontale", 210.0f, 297.0f},
    {56, u"Lettera extra orizzontale", 241.3f, 304.8f},
    {57, u"Super A", 227.0f, 356.0f},
    {58, u"Super B", 305.0f, 487.0f},
    {59, u"Lettera USA Plus", 215.9f, 322.3f},
    {60, u"A4 Plus", 210.0f, 330.0f},
    {61, u"A5 orizzontale", 148.0f, 210.0f},
    {62, u"B5 (JIS) orizzontale", 182.0f, 257.0f},
    {63, u"A3 Extra", 322.0f, 445.0f},
    {64, u"A5 Extra", 174.0f, 235.0f},
    {65, u"B5 (ISO) Extra", 201.0f, 276.0f},
    {66, u"A2", 420.0f, 594.0f},
    {67, u"A3 orizzontale", 297.0f, 420.0f},
    {68, u"A3 Extra orizzontale", 322.0f, 445.0f},
    {69, u"Cartolina giapponese doppia", 200.0f, 148.0f},
    {70, u"A6", 105.0f, 148.0f},
    {71, u"Busta giapponese Kaku n. 2", 240.0f, 332.0f},
    {72, u"Busta giapponese Kaku n. 3", 216.0f, 277.0f},
    {73, u"Busta giapponese Chou n. 3", 120.0f, 235.0f},
    {74, u"Busta giapponese Chou n. 4", 90.0f, 205.0f},
    {75, u"Lettera ruotata", 279.4f, 215.9f},
    {76, u"A3 ruotato", 420.0f, 297.0f},
    {77, u"A4 ruotato", 297.0f, 210.0f},
    {78, u"A5 ruotato", 210.0f, 148.0f},
    {79, u"B4 (JIS) ruotato", 364.0f, 257.0f},
    {80, u"B5 (JIS) ruotato", 257.0f, 182.0f},
    {81, u"Cartolina giapp. ruotata", 148.0f, 100.0f},
    {82, u"Cartolina giapp. doppia ruotata", 148.0f, 200.0f},
    {83, u"A6 ruotato", 148.0f, 105.0f},
    {84, u"Busta giapp. Kaku n. 2 ruotata", 332.0f, 240.0f},
    {85, u"Busta giapp. Kaku n. 3 ruotata", 277.0f, 216.0f},
    {86, u"Busta giapp. Chou n. 3 ruotata", 235.0f, 120.0f},
    {87, u"Busta giapp. Chou n. 4 ruotata", 205.0f, 90.0f},
    {88, u"B6 (JIS)", 128.0f, 182.0f},
    {89, u"B6 (JIS) ruotato", 182.0f, 128.0f},
    {90, u"30,4 x 27,9", 304.9f, 279.5f},
    {91, u"Busta giapp. You n. 4", 105.0f, 235.0f},
    {92, u"Busta giapp. You n. 4 ruotata", 235.0f, 105.0f},
    {96, u"Busta PRC n. 1", 102.0f, 165.0f},
    {98, u"Busta PRC n. 3", 125.0f, 176.0f},
    {99, u"Busta PRC n. 4", 110.0f, 208.0f},
    {100, u"Busta PRC n. 5", 110.0f, 220.0f},
    {101, u"Busta PRC n. 6", 120.0f, 230.0f},
    {102, u"Busta PRC n. 7", 160.0f, 230.0f},
    {103, u"Busta PRC n. 8", 120.0f, 309.0f},
    {104, u"Busta PRC n. 9", 229.0f, 324.0f},
    {105, u"Busta PRC n. 10", 324.0f, 458.0f},
    {109, u"Busta PRC n. 1 ruotata", 165.0f, 102.0f},
    {111, u"Busta PRC n. 3 ruotata", 176.0f, 125.0f},
    {112, u"Busta PRC n. 4 ruotata", 208.0f, 110.0f},
    {113, u"Busta PRC n. 5 ruotata", 220.0f, 110.0f},
    {114, u"Busta PRC n. 6 ruotata", 230.0f, 120.0f},
    {115, u"Busta PRC n. 7 ruotata", 230.0f, 160.0f},
    {116, u"Busta PRC n. 8 ruotata", 309.0f, 120.0f},
    {117, u"Busta PRC n. 9 ruotata", 324.0f, 229.0f},
};
// Identifiers run from 1 to 117 with 11 unused (48, 49, 52, 93 to 95, 97, 106 to 108, 110), which
// leaves 106 rows. Adding or losing a row stops the build until this number is changed too; a
// wrong or repeated identifier is not noticed here.
static_assert(std::size(Papers) == 106);

// Scans from the start and returns the first match, so identifiers must stay unique. Indexing
// would go wrong after the first gap: identifier 50 is at index 47. The pointer leads into the
// constant table and stays valid.
const TSPaper* FindPaper(int APaperId) {
  for (const TSPaper& p : Papers)
    if (p.Id == APaperId) return &p;
  // Reached for the gaps as well as for zero, negative and too large identifiers.
  return nullptr;
}

}  // namespace

const TSStringList& AcquirePapers() {
  // A static local is initialised once even when several threads make the first call together, and
  // later calls return the same list.
  static const TSStringList papers = [] {
    TSStringList list;
    // The entries follow the table's row order, so new rows must go in by identifier to keep the
    // list sorted. No object is attached; the identifier travels as the entry's value.
    for (const TSPaper& p : Papers) list.AddObject(QString::fromUtf16(p.Name), nullptr, p.Id);
    return list;
  }();
  return papers;
}

float PaperWidth(int APaperId) {
  const TSPaper* p = FindPaper(APaperId);
  // Identifier 48 has no row and gives 0, so a caller that divides by the width must test for it
  // first.
  return p ? p->Width : 0.0f;
}

float PaperHeight(int APaperId) {
  const TSPaper* p = FindPaper(APaperId);
  return p ? p->Height : 0.0f;
}
