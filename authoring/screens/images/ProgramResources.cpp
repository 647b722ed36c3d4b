/*
 * Looks up embedded PNG icons in parallel external arrays, where one index gives an icon's
 * identifier, bytes and length.
 */
#include "authoring/screens/images/ProgramResources.h"

#include <algorithm>

extern const int kDuvodiPng_ids[];
extern const unsigned char* const kDuvodiPng_bytes[];
extern const std::size_t kDuvodiPng_sizes[];
extern const std::size_t kDuvodiPng_count;

namespace duvodi {

// Nothing is copied: data points into the embedded bytes. An unknown identifier leaves out
// unchanged.
bool FindPngResource(std::int32_t id, ProgramResource& out) {
  // The embedding lists files in glob order, so search linearly: 70 entries.
  for (std::size_t i = 0; i < kDuvodiPng_count; ++i) {
    if (kDuvodiPng_ids[i] == id) {
      out.data = kDuvodiPng_bytes[i];
      out.size = kDuvodiPng_sizes[i];
      return true;
    }
  }
  return false;
}

std::vector<std::int32_t> PngResourceIds() {
  std::vector<std::int32_t> ids(kDuvodiPng_ids, kDuvodiPng_ids + kDuvodiPng_count);
  std::sort(ids.begin(), ids.end());
  return ids;
}

}  // namespace duvodi
