// What libcups tells of a queue beyond Qt's printer information: paper sources, qualities,
// resolutions, driver, port and comment, and the queue's names of papers.
#pragma once

#include "platform/printers.h"

// Fills those fields of ADescription (whose Papers are already there) from the queue of
// that name; leaves them as they are when the server does not answer.
void DescribeCupsQueue(const QString& APrinterName, TSPrinterDescription& ADescription);
