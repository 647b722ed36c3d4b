/*
 * Checks the lookup from a table's kind to its definition dialog, and the test that decides
 * whether a table can go to the factorial analyses.
 */
#include <gtest/gtest.h>

#include "analysis/output/TableCommands.h"
#include "analysis/output/tests/TableFixture.h"
#include "analysis/tables/Traitement.h"

using namespace zizuzoz;
using namespace zizuzoz::test;

namespace {

TEST(TableCommands, DefinitionDialogsByKind) {
  // Kinds 2 and 16 share dialog 167; kinds without a dialog, -1 included, must give 0.
  const std::pair<int, int> cases[] = {{1, 143}, {2, 167},  {3, 179},  {4, 181},  {5, 183},
                                       {6, 0},   {7, 186},  {8, 187},  {9, 190},  {10, 214},
                                       {11, 215}, {12, 228}, {13, 241}, {14, 260}, {15, 275},
                                       {16, 167}, {17, 0},   {21, 287}, {-1, 0}};
  for (const auto& [kind, dialog] : cases) EXPECT_EQ(DefinitionDialogOfKind(kind), dialog) << kind;
}

TEST(TableCommands, FactorialAnalysesNeedThreeByThreeAndOneCalculation) {
  EXPECT_FALSE(CanSendToFactorial(*MakeOutputTable(1, 1, 2, 2)));
  EXPECT_FALSE(CanSendToFactorial(*MakeOutputTable(1, 1, 3, 2)));
  auto t = MakeOutputTable(1, 1, 3, 3);
  EXPECT_TRUE(CanSendToFactorial(*t));
  auto d = std::make_unique<CTraitement>(nullptr);
  d->m_calculations.push_back(std::make_unique<CCalcul>("Counts", 0, true));
  // The table accepts with no definition and with one calculation; only the second calculation
  // makes it refuse. After the move d is empty, so that calculation is added through
  // GetDefinition.
  t->SetDefinition(std::move(d));
  EXPECT_TRUE(CanSendToFactorial(*t));
  t->GetDefinition()->m_calculations.push_back(std::make_unique<CCalcul>("Percent", 1, true));
  EXPECT_FALSE(CanSendToFactorial(*t));
}

}  // namespace
