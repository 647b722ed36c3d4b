// "NuvraControl": the screen designer's copied elements on the clipboard. The
// block is one archive: the newest file version (32-bit), then the elements
// in selection order. Any program may have put the block there, so reading
// checks everything and refuses the whole block at the first fault.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "nuvcmn/Types.h"

class CElement;

namespace duvodi {

// Blocks above this size are refused unread.
inline constexpr std::size_t kMaxControlBlock = 8u << 20;
// More elements than a screen could hold are refused.
inline constexpr std::uint32_t kMaxControlElements = 10000;

std::vector<std::uint8_t> StoreControlBlock(const std::vector<const CElement*>& elements);
// False, with the reason, when the block is not a whole and sound list of
// elements; `elements` is then empty.
bool ReadControlBlock(const std::vector<std::uint8_t>& block, ObArray<CElement>& elements,
                      std::string& error);

}  // namespace duvodi
