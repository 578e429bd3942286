// The data-warehouse connections of the previous major version. It kept them in the
// machine's registry, whose keys the settings store stands for here; they are read from
// it, never changed, and each becomes a data warehouse with a connection file of its own
// in the user's home folder.
#pragma once

class TSList;

// Appends a new data warehouse to ADatawarehouses (which owns it) for every previous
// connection that can be imported and is not listed already, its connection file not yet
// written (the caller writes it when the user confirms). True also when the previous
// version left no connections.
bool ImportLegacyConnections(TSList& ADatawarehouses);
