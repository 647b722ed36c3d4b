// Movable global memory as the older programs use it: opaque 32-bit handles
// to zero-filled blocks that are locked for an address, resized in place of
// the handle and freed by handle. Headless, no dependencies.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform::memory {

using HGLOBAL = std::uint32_t;  // 0: no block

inline constexpr unsigned GMEM_MOVEABLE = 0x0002;
inline constexpr unsigned GMEM_ZEROINIT = 0x0040;
inline constexpr unsigned GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;

// A new block of `bytes` (zero-filled whatever the flags: no caller wants
// old heap bytes); 0 when it cannot be had.
HGLOBAL GlobalAlloc(unsigned flags, std::size_t bytes);
// Resizes the block, keeping its bytes; new bytes are zero. Returns the
// handle, or 0 (and the block as it was) when it cannot grow.
HGLOBAL GlobalReAlloc(HGLOBAL handle, std::size_t bytes, unsigned flags);
// The block's address (valid until it is resized or freed); nullptr for a
// handle that names no block.
void* GlobalLock(HGLOBAL handle);
// False once the block is no longer locked (as Windows reports it).
bool GlobalUnlock(HGLOBAL handle);
// Size in bytes; 0 for a handle that names no block.
std::size_t GlobalSize(HGLOBAL handle);
// Frees the block; returns 0 on success, the handle when it named no block.
HGLOBAL GlobalFree(HGLOBAL handle);

// Blocks alive, and their bytes (tests and leak checks).
std::size_t LiveBlocks();
std::size_t LiveBytes();
// Caps the bytes alive at once; an allocation or growth past it fails as if
// the system had no memory left (tests of the callers' failure paths). A
// negative budget removes the cap.
void SetBudget(std::int64_t bytes);

}  // namespace platform::memory
