/*
 * Keeps one table of embedded byte blocks, filled by registration and read by lookup, both under
 * the same lock. It stores pointers and sizes, not copies of the bytes.
 */
#include "campaign/shell/ModuleResources.h"

#include <map>
#include <mutex>
#include <utility>

namespace tide {

namespace {

struct SResources {
  std::mutex lock;
  std::map<std::pair<unsigned, unsigned>, std::pair<const unsigned char*, std::size_t>> byKey;
};

// Built on first use: registrations run during static initialisation.
SResources& Resources() {
  static SResources resources;
  return resources;
}

}  // namespace

bool RegisterModuleResource(unsigned id, unsigned type, const unsigned char* bytes,
                            std::size_t size) {
  // A null pointer is accepted only for an empty resource.
  if (!bytes && size > 0) return false;
  SResources& r = Resources();
  std::lock_guard<std::mutex> guard(r.lock);
  // emplace never overwrites, so the first registration of a key stays and a second one returns
  // false.
  return r.byKey.emplace(std::make_pair(type, id), std::make_pair(bytes, size)).second;
}

bool LoadModuleResource(unsigned id, unsigned type, std::size_t& size,
                        const unsigned char*& bytes) {
  // Cleared first so that a failed lookup leaves no old values. An empty resource also gives size
  // 0, so only the return value tells the two apart.
  size = 0;
  bytes = nullptr;
  SResources& r = Resources();
  std::lock_guard<std::mutex> guard(r.lock);
  const auto found = r.byKey.find(std::make_pair(type, id));
  if (found == r.byKey.end()) return false;
  bytes = found->second.first;
  size = found->second.second;
  return true;
}

}  // namespace tide
