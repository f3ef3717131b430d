// Platform layer: the few operating-system services the library needs.
//
// The library finds its data files beside its own module, and takes its page
// buffers straight from the virtual-memory system as zero-filled committed
// pages.  Everything that differs between operating systems sits behind the
// functions below; the rest of the library is portable C++.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vrx::platform {

// Longest path, terminator included, that the library will build for a file
// beside itself.
constexpr size_t kMaxPathChars = 260;

// Writes "<directory of this library module><fileName>" into `out` and
// returns true, or returns false when the module path is unknown or the joined
// path does not fit in kMaxPathChars characters including the terminator.
bool PathBesideLibrary(const char* fileName, char (&out)[kMaxPathChars]);

// Joins a module path, cut after its last separator, with a file name.
// Shared by the operating-system implementations.
bool JoinBesideModule(const char* modulePath, const char* fileName,
                      char (&out)[kMaxPathChars]);

// Commits `bytes` of zero-filled read-write memory.  Returns null when the
// request is zero bytes or cannot be met.
void* CommitPages(size_t bytes);

// Releases memory from CommitPages; null does nothing.
void ReleasePages(void* pages, size_t bytes);

// Heap memory: `bytes` of uninitialised memory aligned for any type, or
// null when it cannot be had.  ReleaseBlock takes the size the block was
// asked for; null does nothing.
void* AllocateBlock(size_t bytes) noexcept;
void ReleaseBlock(void* block, size_t bytes) noexcept;

}  // namespace vrx::platform
