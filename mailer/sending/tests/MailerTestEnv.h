// A clean per-user profile and data folder for each mailer test.
#pragma once

#include "platform/files/Files.h"
#include "platform/profile/ProfileStore.h"
#include "mailer/sending/Settings.h"
#include "mailer/sending/Texts.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

class MailerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_root = platform::files::CreateTempFolder("postrel-test");
    ::setenv("XDG_DATA_HOME", (m_root + "/data").c_str(), 1);
    platform::profile::CProfileStore::Instance().SetFolder(m_root + "/profile");
    platform::files::CreateFolders(postrel::ProgramFolder());
    ::setenv("LANG", "en_US.UTF-8", 1);
    ::unsetenv("LC_ALL");
    ::unsetenv("LC_MESSAGES");
    postrel::InitTexts();
    postrel::ResetState();
  }
  void TearDown() override { platform::files::RemoveFolder(m_root); }
  std::string m_root;
};
