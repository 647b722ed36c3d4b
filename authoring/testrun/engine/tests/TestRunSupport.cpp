#include <unistd.h>

#include <boost/asio.hpp>
#include <chrono>
#include <cstdlib>
#include <fstream>

#include "TestRunFixture.h"
#include "platform/ui/testing/TestSupport.h"

namespace testrun_test {

bool HttpRequest(int port, const std::string& method, const std::string& path,
                 const std::string& body, SHttpAnswer& answer) {
  namespace asio = boost::asio;
  asio::io_context io;
  asio::ip::tcp::socket socket(io);
  boost::system::error_code ec;
  socket.connect({asio::ip::address_v4::loopback(), static_cast<unsigned short>(port)}, ec);
  if (ec) return false;
  std::string request =
      method + " " + path + " HTTP/1.1\r\nHost: localhost\r\nConnection: close\r\n";
  if (method == "POST")
    request += "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
               std::to_string(body.size()) + "\r\n";
  request += "\r\n" + body;
  asio::write(socket, asio::buffer(request), ec);
  if (ec) return false;
  std::string text;
  std::array<char, 8192> buffer;
  for (;;) {
    std::size_t n = socket.read_some(asio::buffer(buffer), ec);
    text.append(buffer.data(), n);
    if (ec) break;
  }
  auto end = text.find("\r\n\r\n");
  if (end == std::string::npos || text.size() < 12) return false;
  answer = SHttpAnswer();
  answer.m_status = std::atoi(text.c_str() + 9);
  std::string headers = text.substr(0, end);
  auto header = [&](const std::string& name) {
    auto p = headers.find("\r\n" + name + ": ");
    if (p == std::string::npos) return std::string();
    p += name.size() + 4;
    return headers.substr(p, headers.find("\r\n", p) - p);
  };
  answer.m_location = header("Location");
  answer.m_contentType = header("Content-Type");
  answer.m_body = text.substr(end + 4);
  return true;
}

std::string CompanionScript() { return nuvtest::SourceDir() + "companion/app/zelphi.js"; }
std::string FakeEngineScript() {
  return nuvtest::SourceDir() + "authoring/testrun/engine/tests/fixtures/fake_engine.js";
}
bool HaveNode() {
  return std::system("node --version > /dev/null 2>&1") == 0 && !nuvtest::SourceDir().empty();
}

std::vector<std::string> PageScripts(const std::string& page) {
  std::vector<std::string> scripts;
  std::size_t at = 0;
  while ((at = page.find("<script", at)) != std::string::npos) {
    std::size_t open = page.find('>', at);
    std::size_t close = page.find("</script>", open);
    if (open == std::string::npos || close == std::string::npos) break;
    scripts.push_back(page.substr(open + 1, close - open - 1));
    at = close;
  }
  return scripts;
}

bool NodeAccepts(const std::string& script, const std::string& folder) {
  std::string file = folder + "script.js";
  std::ofstream(file) << script;
  return std::system(("node --check '" + file + "' 2>/dev/null").c_str()) == 0;
}

bool WaitFor(const std::function<bool()>& done, int ms) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    usleep(5000);
  }
  return true;
}

}  // namespace testrun_test
