// The stack carried over a rebuild that has no data file to bring it back from: its items
// leave the tables before they are released and go into the new ones, within the limits
// read meanwhile.
#pragma once

#include <windows.h>

// A block holding the stack's items, newest first, as StackEntry records; their texts
// have left the table. 0 when the stack is empty, or when no block could be had ("Low
// Memory ???").
HGLOBAL TakeStackItems();
// Fills the fresh, empty tables from the block, newest first: as many items as the stack
// now holds, each cut to the maximum item size; the rest and the block are released.
// Nothing for 0.
void PutBackStackItems(HGLOBAL items);
