// What the allocator does with the memory the program frees.
#pragma once

namespace zt::platform {

// Keeps memory freed at the top of the heap, up to a limit, for the process to use again, and
// takes blocks of up to a few megabytes from the heap too. A long project is tens of thousands
// of small blocks: closed, it would hand the top of the heap back to the system, and the next
// long project would fault every page of it in again. The program calls this once at start-up.
void keepFreedHeap();

} // namespace zt::platform
