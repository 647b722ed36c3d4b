// A clean per-user profile and data folder for each mailer test.
#pragma once

#include "platform/files/Files.h"
#include "platform/profile/ProfileStore.h"
#include "mailer/sending/Settings.h"
#include "mailer/sending/Texts.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <optional>
#include <string>

// The string tables shown in the language of a locale ("fr_FR.UTF-8",
// "en_US.UTF-8") until it goes, then the environment and the language as
// they were. A test that reads texts sets the language it expects: the test
// main's LC_ALL (C.UTF-8, French) or an earlier test's choice would win.
class CTestLanguage {
 public:
  explicit CTestLanguage(const char* locale) {
    for (std::size_t i = 0; i < kNames.size(); ++i)
      if (const char* v = std::getenv(kNames[i])) m_was[i] = v;
    Use(locale);
  }
  ~CTestLanguage() {
    for (std::size_t i = 0; i < kNames.size(); ++i)
      if (m_was[i])
        ::setenv(kNames[i], m_was[i]->c_str(), 1);
      else
        ::unsetenv(kNames[i]);
    postrel::InitTexts();
  }
  CTestLanguage(const CTestLanguage&) = delete;
  CTestLanguage& operator=(const CTestLanguage&) = delete;
  // Another language for the rest of the test.
  void Use(const char* locale) {
    ::unsetenv("LC_ALL");
    ::unsetenv("LC_MESSAGES");
    ::setenv("LANG", locale, 1);
    postrel::InitTexts();
  }

 private:
  static constexpr std::array<const char*, 3> kNames{"LC_ALL", "LC_MESSAGES", "LANG"};
  std::array<std::optional<std::string>, 3> m_was;
};

class MailerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_root = platform::files::CreateTempFolder("postrel-test");
    ::setenv("XDG_DATA_HOME", (m_root + "/data").c_str(), 1);
    platform::profile::CProfileStore::Instance().SetFolder(m_root + "/profile");
    platform::files::CreateFolders(postrel::ProgramFolder());
    postrel::ResetState();
  }
  void TearDown() override { platform::files::RemoveFolder(m_root); }
  CTestLanguage m_language{"en_US.UTF-8"};
  std::string m_root;
};
