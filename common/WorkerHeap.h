#pragma once

#include <cstddef>

// Room in the calling thread's heap for what it is about to allocate.
//
// glibc gives each worker thread a heap of its own and grows it only as far
// as each allocation needs, a page or so at a time; every growth is an
// mprotect, which takes the process's memory-map lock for writing and
// flushes the TLBs of every CPU running one of our threads. A few workers
// that each make tens of thousands of small strings at start-up then spend
// much of their time waiting on one another (and stall the page faults of
// every other thread meanwhile). Growing the heap once, in large steps,
// before the work starts, and handing the room back at once, makes the
// later growth free: the heap keeps the pages it was allowed to use, and
// the memory handed back is no longer counted as in use.
class WorkerHeap
{
public:
    static void reserve(std::size_t bytes);

private:
    WorkerHeap() = delete;
};
