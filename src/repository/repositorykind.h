// The tables keyed by the kind of a repository object (file tag, captions, image, code
// prefix) and the factory that creates objects by kind for the child records of older files.
#pragma once

#include <QString>

#include <functional>

#include "foundation/types.h"

class TSRepositoryObject;

// The tag that stands for objects of a kind in files; FileTagToRepositoryObjectKind is its
// inverse and answers rokAccess for any other number (IsRepositoryObjectFileTag tells them apart).
int RepositoryObjectKindToFileTag(TSRepositoryObjectKind AKind);
TSRepositoryObjectKind FileTagToRepositoryObjectKind(int AFileTag);
bool IsRepositoryObjectFileTag(int AFileTag);

QString GetRepositoryObjectKindCaption(TSRepositoryObjectKind AKind);
// The caption of the kind's group nodes; the singular caption where there is no plural of its own.
QString GetRepositoryObjectKindPluralCaption(TSRepositoryObjectKind AKind);
int GetRepositoryObjectKindImageIndex(TSRepositoryObjectKind AKind);
// The prefix of codes given to objects imported from older files ("DIMENSION_", "FIELD_").
QString GetRepositoryObjectKindCodePrefix(TSRepositoryObjectKind AKind);

// Creates an object of a kind for AOwner and places it where AOwner keeps such objects
// (a new child in its list, or the owner's existing single child of that kind); the object
// belongs to AOwner. nullptr when AOwner cannot take an object of the kind.
using TSRepositoryObjectCreate = std::function<TSRepositoryObject*(TSRepositoryObject* AOwner)>;

// Each class that stands for a kind registers its creation here, once, at start-up or
// before its first file is read; a later registration of a kind replaces the earlier one.
void RegisterRepositoryObjectKind(TSRepositoryObjectKind AKind, TSRepositoryObjectCreate ACreate);
// nullptr for a kind without creation (server components, connections, data warehouses)
// and for an owner that cannot take the kind.
TSRepositoryObject* CreateRepositoryObject(TSRepositoryObjectKind AKind, TSRepositoryObject* AOwner);
