// LibreOffice as an outside reader and writer of the tests' documents:
// headless, with a private profile and a UTF-8 locale of its own, so the
// results do not depend on the caller's settings.
#pragma once

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/files/Files.h"

namespace exporttest {

inline bool HasProgram(const std::string& name) {
  for (const char* folder : {"/usr/bin/", "/usr/local/bin/", "/bin/"})
    if (::access((std::string(folder) + name).c_str(), X_OK) == 0) return true;
  return false;
}

// Runs the program with the arguments and a fixed environment; true when it
// exits with 0.
inline bool RunProgram(const std::vector<std::string>& args, const std::string& home) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<std::string> env = {"HOME=" + home, "LANG=C.UTF-8", "LC_ALL=C.UTF-8",
                                  "PATH=/usr/bin:/bin", "SAL_USE_VCLPLUGIN=svp"};
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t pid = 0;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", 01, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", 01, 0);
  const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return false;
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Converts `input` into `folder` with a LibreOffice filter ("pdf",
// "rtf", "txt:Text (encoded):UTF8"); the path of the result, "" on failure.
inline std::string ConvertWithLibreOffice(const std::string& input, const std::string& filter,
                                          const std::string& extension, const std::string& folder) {
  const std::string profile = folder + "lo-profile";
  platform::files::CreateFolders(profile);
  if (!RunProgram({"soffice", "-env:UserInstallation=file://" + profile, "--headless",
                   "--norestore", "--convert-to", filter, "--outdir", folder, input},
                  profile))
    return {};
  std::string stem = input.substr(input.rfind('/') + 1);
  stem = stem.substr(0, stem.rfind('.'));
  const std::string output = folder + stem + "." + extension;
  return platform::files::FileExists(output) ? output : std::string();
}

}  // namespace exporttest
