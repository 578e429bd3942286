// The cover or paper styles a datamart's preferences offer, as the installed provider
// (SetDatamartStylesProvider) answers them; none without a provider or a datamart.
#pragma once

#include <QList>

#include "foundation/types.h"

class TSDatamart;
class TSStyle;

QList<TSStyle*> DatamartStyles(const TSDatamart* ADatamart, TSPatternObjectKind AKind);
