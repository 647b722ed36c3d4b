// The program's own resources, embedded at build time: the 16 x 16 PNG icons
// (resources/duvodi/icons/<id>.png). Headless.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace duvodi {

struct ProgramResource {
  const std::uint8_t* data = nullptr;
  std::size_t size = 0;
};

// False when the program holds no PNG resource of that identifier.
bool FindPngResource(std::int32_t id, ProgramResource& out);
// Every embedded PNG identifier, ascending.
std::vector<std::int32_t> PngResourceIds();

}  // namespace duvodi
