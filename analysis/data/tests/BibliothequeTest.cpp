#include <gtest/gtest.h>

#include "analysis/data/Bibliotheque.h"
#include "analysis/study/tests/SmallStudy.h"
#include "analysis/variables/Recodages.h"
#include "platform/jet/Schema.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/testing/TestPrompter.h"
#include "platform/ui/testing/TestSupport.h"

using namespace zizuzoz;

namespace {

class BibliothequeTest : public zizuzoz::test::SmallStudyTest {
 protected:
  void SetUp() override {
    SmallStudyTest::SetUp();
    m_path = m_dir.File("library.mdb");
    platform::jet::Database db = platform::jet::Database::Create(m_path);
    platform::jet::TableDef t;
    t.name = "MotVide";
    t.AddField("Libelle", platform::jet::FieldType::Text, 50);
    t.indexes.push_back(platform::jet::IndexDef("PrimaryKey", {{"Libelle"}}, true));
    db.CreateTable(t);
  }
  nuvtest::CTempFolder m_dir;
  std::string m_path;
};

}  // namespace

TEST_F(BibliothequeTest, WeightingsByNameAskBeforeOverwriting) {
  CBibliotheque lib;
  ASSERT_TRUE(lib.Open(m_path));
  std::vector<CIdName> list;
  ASSERT_TRUE(lib.GetWeightingList(list));  // creates the table
  EXPECT_TRUE(list.empty());
  ASSERT_TRUE(lib.SaveWeighting("Census", "2024", " |0|0|#Q1|1|1|0.5@0.25@#"));
  nuvtest::Prompter().AnswerMessage(IDNO, "overwrite this weighting");
  EXPECT_FALSE(lib.SaveWeighting("Census", "changed", "x"));
  ASSERT_TRUE(lib.GetWeightingList(list));
  ASSERT_EQ(list.size(), 1u);
  std::string name, description, tree;
  ASSERT_TRUE(lib.ReadWeighting(list[0].m_code, name, description, tree));
  EXPECT_EQ(description, "2024");
  nuvtest::Prompter().AnswerMessage(IDYES, "overwrite this weighting");
  ASSERT_TRUE(lib.SaveWeighting("Census", "changed", "y"));
  ASSERT_TRUE(lib.ReadWeighting(list[0].m_code, name, description, tree));
  EXPECT_EQ(name, "Census");
  EXPECT_EQ(description, "changed");
  EXPECT_EQ(tree, "y");
  EXPECT_FALSE(lib.ReadWeighting(list[0].m_code + 1, name, description, tree));
}

TEST_F(BibliothequeTest, RecodesAndStylesByName) {
  CBibliotheque lib;
  ASSERT_TRUE(lib.Open(m_path));
  CRecodageDiscrete d;
  d.m_label = "Sizes";
  d.m_values = {1, 2, 5};
  d.m_unit = "kg";
  d.SetInteger(true);
  ASSERT_TRUE(lib.SaveRecode(d, *m_n1));
  nuvtest::Prompter().AnswerMessage(IDNO, "overwrite the existing grouping");
  EXPECT_FALSE(lib.SaveRecode(d, *m_n1));
  std::vector<CIdName> list;
  ASSERT_TRUE(lib.GetRecodeList(d.GetKind(), list));
  ASSERT_EQ(list.size(), 1u);
  std::vector<CIdName> other;
  ASSERT_TRUE(lib.GetRecodeList(0, other));
  EXPECT_TRUE(other.empty());
  std::unique_ptr<CRecodage> back;
  ASSERT_TRUE(lib.ReadRecode(list[0].m_code, &m_study, *m_n1, back));
  auto* discrete = dynamic_cast<CRecodageDiscrete*>(back.get());
  ASSERT_NE(discrete, nullptr);
  EXPECT_EQ(discrete->m_label, "Sizes");
  EXPECT_EQ(discrete->m_values, d.m_values);
  EXPECT_EQ(discrete->GetUnit(), "kg");
  EXPECT_TRUE(discrete->IsInteger());

  EXPECT_FALSE(lib.ReadStyle(1, list[0].m_name, list[0].m_name));  // no table yet
  ASSERT_TRUE(lib.SaveStyle("Percent", "1;0;0;0;0;0;;|"));
  ASSERT_TRUE(lib.SaveStyle("Percent", "2;0;0;0;0;0;;|"));  // no question asked
  std::vector<CIdName> styles;
  ASSERT_TRUE(lib.GetStyleList(styles));
  ASSERT_EQ(styles.size(), 1u);
  std::string name, calculations;
  ASSERT_TRUE(lib.ReadStyle(styles[0].m_code, name, calculations));
  EXPECT_EQ(calculations, "2;0;0;0;0;0;;|");
}

TEST_F(BibliothequeTest, ToolWords) {
  std::vector<std::string> words;
  EXPECT_EQ(ReadToolWords(m_path, words), 1);
  EXPECT_TRUE(words.empty());
  EXPECT_EQ(AddToolWord(m_path, "le"), 1);
  EXPECT_EQ(AddToolWord(m_path, "le"), 1);
  EXPECT_EQ(UpdateToolWords(m_path, {"la", "de"}, {"le", "de"}), 1);
  EXPECT_EQ(ReadToolWords(m_path, words), 1);
  EXPECT_EQ(words, (std::vector<std::string>{"de", "la"}));
  EXPECT_EQ(ReadToolWords(m_dir.File("missing.mdb"), words), 0);
  platform::jet::Database::Create(m_dir.File("bare.mdb")).Close();
  EXPECT_EQ(AddToolWord(m_dir.File("bare.mdb"), "le"), 0);
}
