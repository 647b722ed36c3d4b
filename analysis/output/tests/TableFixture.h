// Tables for the output tests: captions "L<i>" and "C<j>" on the deepest
// header level, values i * 100 + j, counts; the study strings in English
// over a temporary profile.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "analysis/study/Ligne.h"
#include "analysis/study/StudyStrings.h"
#include "analysis/tables/Tableau.h"
#include "platform/profile/AppProfile.h"
#include "platform/profile/ProfileStore.h"
#include "platform/strings/StringTable.h"
#include "platform/ui/testing/TestSupport.h"

namespace zizuzoz::test {

// Outer header levels get no caption, so a test that needs groups sets them itself. Values
// identify their cell only up to 100 columns: row 2, column 100 would hold 300, like row 3, column
// 0.
inline std::unique_ptr<CTableau> MakeOutputTable(int columnLevels, int lineLevels, int rows,
                                                 int columns, int codeMode = 2) {
  auto t = std::make_unique<CTableau>(nullptr, columnLevels, lineLevels, rows, columns, codeMode);
  t->m_presentation = CPresentationTableau(CPresentationTableau::NoDefaults{});
  for (int r = 0; r < rows; ++r) {
    CLigne l("L" + std::to_string(r));
    // With no header level the index would be -1, so the caption is skipped.
    if (lineLevels > 0) t->SetLineHeader(lineLevels - 1, r, &l);
    for (int c = 0; c < columns; ++c) t->SetValue(r, c, r * 100 + c);
  }
  for (int c = 0; c < columns; ++c) {
    CLigne l("C" + std::to_string(c));
    if (columnLevels > 0) t->SetColumnHeader(columnLevels - 1, c, &l);
  }
  CFusion::MergeCorner(*t->m_rowSpans, *t->m_columnSpans, columnLevels, lineLevels);
  t->m_baseTotal = 120;
  return t;
}

class OutputTest : public testing::Test {
 protected:
  void SetUp() override {
    // The profile store is one instance for the whole process. It is pointed at this test's folder
    // before anything else, so that settings a test saves go there, and TearDown must put the
    // default folder back for whatever runs next.
    platform::profile::CProfileStore::Instance().SetFolder(m_dir.Path());
    platform::profile::SetRegistryKey("Quorlen");
    platform::profile::SetProfileName("Zizuzoz");
    // Tables are emptied before the study strings are registered, so each test starts from the
    // same set.
    platform::strings::ClearTables();
    RegisterStudyStrings();
    platform::strings::SetLanguage(platform::strings::kLangEnglish);
  }
  void TearDown() override {
    platform::profile::CProfileStore::Instance().SetFolder(
        platform::profile::CProfileStore::DefaultFolder());
  }
  nuvtest::CTempFolder m_dir;
};

}  // namespace zizuzoz::test
