// The program's own resources (the report pages' scripts and style sheet,
// type 257): files compiled into the executable by tide_embed_resource(),
// found by number and type. The bytes live as long as the program.
#pragma once

#include <cstddef>

namespace tide {

inline constexpr unsigned kHtmlResourceType = 257;

// Called by the generated file of each resource before main; the bytes must
// stay put (static storage). A second registration of the same id and type
// is refused.
bool RegisterModuleResource(unsigned id, unsigned type, const unsigned char* bytes,
                            std::size_t size);
// The bytes of resource `id` of `type`; false (size 0, no bytes) when the
// program holds none.
bool LoadModuleResource(unsigned id, unsigned type, std::size_t& size, const unsigned char*& bytes);

}  // namespace tide
