#include "platform/ui/testing/TestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <unistd.h>

namespace nuvtest {

CTempFolder::CTempFolder() {
  const char* tmp = std::getenv("TMPDIR");
  std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/nuvtest.XXXXXX";
  if (!::mkdtemp(templ.data())) throw std::runtime_error("cannot create a temporary folder");
  m_path = templ + "/";
}

CTempFolder::~CTempFolder() {
  std::error_code ec;
  std::filesystem::remove_all(m_path, ec);
}

std::string SharedFixtures() {
  if (const char* dir = std::getenv("NUV_SHARED_DIR"); dir && *dir)
    return std::string(dir) + "/fixtures/";
  return std::string(NUV_SHARED_FALLBACK) + "/fixtures/";
}

}  // namespace nuvtest
