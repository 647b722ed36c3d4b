// The stand-in survey-task web service (fixtures/survey_task_service.py),
// started by a test on a free loopback port, with what it should answer
// given as JSON and the requests it saw read back. Header-only: the window
// tests of the tools program use it too.
#pragma once

#include "platform/process/tests/Python.h"
#include "platform/process/tests/ServerChild.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "platform/files/Files.h"

namespace nuvremote {

namespace fs = std::filesystem;
using nlohmann::json;

inline std::string FromHex(const std::string& h) {
  std::string s;
  for (std::size_t i = 0; i + 1 < h.size(); i += 2)
    s += static_cast<char>(std::stoi(h.substr(i, 2), nullptr, 16));
  return s;
}

class LoopbackSurveyService {
 public:
  LoopbackSurveyService() = default;
  LoopbackSurveyService(const LoopbackSurveyService&) = delete;
  ~LoopbackSurveyService() { Stop(); }

  // The service's answers before it starts: a user nuv with a password
  // holding a quote and a backslash, two tasks, a connection string to
  // encipher; `tls` serves HTTPS with a certificate nobody trusts.
  void Start(bool tls = false) {
    python_ = nuvtest::PythonWith("cryptography");
    if (python_.empty()) GTEST_SKIP() << "python3-cryptography is missing";
    char tmpl[] = "/tmp/nuv_rwt_XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    config_ = {{"users", {{"nuv", "s\"3\\cret"}}},
               {"token", "tok-81f"},
               {"tasks", json::array({{{"Id", 42}, {"Name", "Zèbre café"}},
                                      {{"Id", 7}, {"Name", "Apples"}}})},
               {"connection", "Driver=SQLite3;Database=/live/survey.db"},
               {"content", "content.qex"},
               {"ready_after", 1}};
    WriteConfig();
    if (tls) {
      const std::string cmd =
          "cd '" + dir_ +
          "' && openssl req -x509 -newkey rsa:2048 -nodes -keyout server.key -out server.pem "
          "-days 2 -subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 >/dev/null 2>&1";
      if (std::system(cmd.c_str()) != 0) GTEST_SKIP() << "openssl could not make a certificate";
    }
    const char* source = std::getenv("NUV_SOURCE_DIR");
    if (!source) GTEST_SKIP() << "NUV_SOURCE_DIR is not set";
    const std::string script =
        std::string(source) + "/tools/remote/tests/fixtures/survey_task_service.py";
    pid_ = nuvtest::StartServerChild({python_, script, dir_, tls ? "tls" : "plain"},
                                     dir_ + "/service.log");
    ASSERT_GE(pid_, 0);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!fs::exists(dir_ + "/port")) {
      int status;
      ASSERT_EQ(::waitpid(pid_, &status, WNOHANG), 0) << "the service ended early";
      ASSERT_LT(std::chrono::steady_clock::now(), until) << "the service did not start";
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::ifstream(dir_ + "/port") >> port_;
  }
  void Stop() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
      pid_ = -1;
    }
    if (!dir_.empty()) fs::remove_all(dir_);
    dir_.clear();
  }
  // What the service answers, changed between requests.
  json& Config() { return config_; }
  void WriteConfig() {
    std::string error;
    ASSERT_TRUE(platform::files::WriteFileAtomic(dir_ + "/config.json", config_.dump(), &error))
        << error;
  }
  void SetContent(const std::string& bytes) {
    std::string error;
    ASSERT_TRUE(platform::files::WriteFileAtomic(dir_ + "/content.qex", bytes, &error)) << error;
  }
  std::string Address(const std::string& scheme = "http") const {
    return scheme + "://127.0.0.1:" + std::to_string(port_);
  }
  // Every request seen so far, in order.
  std::vector<json> Requests() const {
    std::vector<json> out;
    std::ifstream in(dir_ + "/requests.jsonl");
    for (std::string line; std::getline(in, line);) out.push_back(json::parse(line));
    return out;
  }
  void ClearRequests() const { fs::remove(dir_ + "/requests.jsonl"); }
  // The clear keys of the last database settings, by name.
  json Keys() const {
    std::ifstream in(dir_ + "/keys.json");
    return json::parse(in);
  }
  const std::string& Folder() const { return dir_; }
  int Port() const { return port_; }

 private:
  std::string python_, dir_;
  json config_;
  pid_t pid_ = -1;
  int port_ = 0;
};

}  // namespace nuvremote
