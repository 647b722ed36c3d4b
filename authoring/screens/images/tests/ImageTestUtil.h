// What the image tests share: pictures made from a seed, files in memory,
// and a child process under memory and time caps for hostile inputs.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "authoring/screens/images/ImageCP.h"

namespace imagetest {

using Bytes = std::vector<std::uint8_t>;

// A picture of the depth with a seeded palette and pixels.
duvodi::CImageCP Patterned(std::int32_t width, std::int32_t height, int bpp, std::uint32_t seed);
// Encodes into a temporary file and returns its bytes; false when Save failed.
bool SaveBytes(duvodi::CImageCP& image, std::int32_t type, Bytes& out);
// Decodes bytes through Load, with the frame number given.
bool LoadBytes(duvodi::CImageCP& image, const Bytes& bytes, std::int32_t type, std::int32_t frame = 0);
// Every pixel colour equal; the first difference in the message.
::testing::AssertionResult SamePixels(const duvodi::CImageCP& a, const duvodi::CImageCP& b);
// Runs body in a forked child under 512 MB of address space (not under the
// sanitizers) and 20 s of CPU; 0 when body returned true, else its failure or -signal.
int InCappedChild(const std::function<bool()>& body);

void Le16(Bytes& b, std::uint32_t v);
void Le32(Bytes& b, std::uint32_t v);

}  // namespace imagetest
