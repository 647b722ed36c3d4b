// Checks shared by the run tests: a result table asks its captions of its
// run, shows them swapped with the presentation, and its window's copy keeps
// them after the run has moved on.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "analysis/mvresults/TableauFactoriel.h"
#include "analysis/tables/Tableau.h"

namespace zizuzoz::test {

// `copy` is made before the run is cleared; its captions are checked after.
inline std::unique_ptr<CTableau> ExpectCaptionsAskedOfTheRun(CTableau& table, const std::string& line0,
                                                             const std::string& column1) {
  SCOPED_TRACE(table.m_title);
  auto* t = dynamic_cast<CTableauFactoriel*>(&table);
  EXPECT_TRUE(t);
  if (!t) return nullptr;
  EXPECT_TRUE(t->m_source);
  EXPECT_EQ(t->m_ownedByWindow, 0);
  EXPECT_TRUE(t->m_lineHeaders.empty() || !t->m_lineHeaders[0][0]);
  EXPECT_EQ(t->GetLineHeader(0, 0)->m_caption, line0);
  EXPECT_EQ(t->GetColumnHeader(0, 1)->m_caption, column1);
  t->m_presentation.m_orientation = 1;
  EXPECT_EQ(t->GetDisplayLineHeader(0, 1)->m_caption, column1);
  EXPECT_EQ(t->GetDisplayColumnHeader(0, 0)->m_caption, line0);
  t->m_presentation.m_orientation = 0;
  return CTableau::CopyCaptionsOnly(table);
}

inline void ExpectCopyKeptItsCaptions(const CTableau& copy, const std::string& line0, const std::string& column1) {
  SCOPED_TRACE(copy.m_title);
  ASSERT_TRUE(copy.GetLineHeader(0, 0));
  EXPECT_EQ(copy.GetLineHeader(0, 0)->m_caption, line0);
  EXPECT_EQ(copy.GetColumnHeader(0, 1)->m_caption, column1);
}

}  // namespace zizuzoz::test
