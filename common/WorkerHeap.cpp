#include "WorkerHeap.h"

#include <cstdlib>

void WorkerHeap::reserve(std::size_t bytes)
{
    // Blocks well below malloc's threshold for a mapping of their own, so
    // they come from the thread's heap; a fixed number of them, so nothing
    // here needs the heap it is growing.
    constexpr std::size_t kBlock = 120 * 1024;
    constexpr std::size_t kMaxBlocks = 128;
    void* blocks[kMaxBlocks];
    std::size_t count = 0;
    for (std::size_t done = 0; done < bytes && count < kMaxBlocks; done += kBlock) {
        void* block = std::malloc(kBlock);
        if (!block)
            break;
        blocks[count++] = block;
    }
    // In the order they were taken: each joins the free one before it, and
    // the last one all of them to the heap's top, so the room goes back in
    // one piece.
    for (std::size_t i = 0; i < count; ++i)
        std::free(blocks[i]);
}
