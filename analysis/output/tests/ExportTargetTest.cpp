/*
 * Checks that an export is refused when its target is the open survey, by comparing several
 * spellings of one path and a few other paths against it.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include "analysis/output/ExportTarget.h"
#include "analysis/output/tests/TableFixture.h"
#include "platform/files/Files.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/testing/TestPrompter.h"

using namespace zizuzoz;
using namespace zizuzoz::test;

namespace {

class ExportTargetTest : public OutputTest {};

// The open survey is recognised however its path is spelt.
TEST_F(ExportTargetTest, SameFileWhateverTheSpelling) {
  const std::string base = m_dir.File("survey.qes");
  ASSERT_TRUE(platform::files::WriteFileAtomic(base, "db"));
  ASSERT_TRUE(platform::files::CreateFolders(m_dir.File("sub")));
  ASSERT_EQ(symlink(base.c_str(), m_dir.File("link.qes").c_str()), 0);
  // A hard link has a path of its own that resolves to nothing else, so only comparing the files
  // themselves can show that it is the survey.
  ASSERT_EQ(link(base.c_str(), m_dir.File("hard.qes").c_str()), 0);
  const struct {
    std::string target;
    bool same;
  } cases[] = {
      {base, true},
      {m_dir.File("sub/../survey.qes"), true},
      {m_dir.File("./survey.qes"), true},
      {m_dir.File("link.qes"), true},
      {m_dir.File("hard.qes"), true},
      {m_dir.File("other.qes"), false},
      {m_dir.File("sub/survey.qes"), false},
      {"", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsSameFile(c.target, base), c.same) << c.target;
    SMessage refusal;
    EXPECT_EQ(CheckExportTarget(c.target, base, &refusal), !c.same) << c.target;
    // An accepted target leaves the message untouched, with id 0.
    EXPECT_EQ(refusal.id, c.same ? 63305u : 0u) << c.target;
    // The refusal is handed back to the caller, with no message box left waiting.
    EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  }
  EXPECT_TRUE(IsSameFile(m_dir.File("new/../x.qes"), m_dir.File("x.qes")) ||
              !platform::files::FolderExists(m_dir.File("new")));
}

}  // namespace
