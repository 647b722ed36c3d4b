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

namespace {
std::string EnvFolder(const char* name) {
  const char* dir = std::getenv(name);
  return dir && *dir ? std::string(dir) + "/" : std::string();
}
}  // namespace

std::string SharedFixtures() {
  std::string shared = EnvFolder("NUV_SHARED_DIR");
  return shared.empty() ? std::string() : shared + "fixtures/";
}

std::string SourceDir() { return EnvFolder("NUV_SOURCE_DIR"); }
std::string TestDir() { return EnvFolder("NUV_TEST_DIR"); }

}  // namespace nuvtest
