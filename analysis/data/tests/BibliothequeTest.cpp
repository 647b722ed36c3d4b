/*
 * Runs the library that stores weightings, recodes and styles by name in a database file, and the
 * functions that keep a list of tool words in such a file. The fixture makes a file holding only
 * the MotVide table, and the other tables appear as the library needs them. Questions from the
 * library reach a callback that notes the text in m_asked and answers with m_replace, so a test
 * sets the answer first and counts the questions afterwards. Failures are read from GetError.
 */
#include <gtest/gtest.h>

#include "analysis/data/Bibliotheque.h"
#include "platform/ui/FileCases.h"
#include "analysis/study/tests/SmallStudy.h"
#include "analysis/variables/Recodages.h"
#include "platform/jet/Schema.h"
#include "platform/ui/testing/TestSupport.h"

using namespace zizuzoz;

namespace {

class BibliothequeTest : public zizuzoz::test::SmallStudyTest {
 protected:
  // The base SetUp runs first, as it prepares the small study the recode test uses. The Database
  // is local, so it is gone before a test opens the file through the library.
  void SetUp() override {
    SmallStudyTest::SetUp();
    m_path = m_dir.File("library.mdb");
    platform::jet::Database db = platform::jet::Database::Create(m_path);
    platform::jet::TableDef t;
    t.name = "MotVide";
    t.AddField("Libelle", platform::jet::FieldType::Text, 50);
    // The key on Libelle allows one row per word, so adding a word twice must cope with the row
    // already there.
    t.indexes.push_back(platform::jet::IndexDef("PrimaryKey", {{"Libelle"}}, true));
    db.CreateTable(t);
  }
  // The window's question, answered here: what was asked, worded.
  CBibliotheque Library() {
    // The callback holds the fixture's this and reads m_replace when the question is asked. A test
    // can therefore change the answer on a library it already has, and the library must not
    // outlive the fixture.
    return CBibliotheque([this](const SMessage& question) {
      m_asked.push_back(Tx(question));
      return m_replace;
    });
  }
  nuvtest::CTempFolder m_dir;
  std::string m_path;
  std::vector<std::string> m_asked;
  // The answer is No until a test says otherwise.
  bool m_replace = false;
};

}  // namespace

// The same name is saved three times: as new, refused, then accepted. Only the last may replace
// the stored text.
TEST_F(BibliothequeTest, WeightingsByNameAskBeforeOverwriting) {
  CBibliotheque lib = Library();
  ASSERT_TRUE(lib.Open(m_path));
  std::vector<CIdName> list;
  ASSERT_TRUE(lib.GetWeightingList(list));  // creates the table
  EXPECT_TRUE(list.empty());
  ASSERT_TRUE(lib.SaveWeighting("Census", "2024", " |0|0|#Q1|1|1|0.5@0.25@#"));
  EXPECT_TRUE(m_asked.empty());
  EXPECT_FALSE(lib.SaveWeighting("Census", "changed", "x"));
  EXPECT_TRUE(lib.GetError().Empty()) << lib.GetError();  // a No is no failure to show
  ASSERT_EQ(m_asked.size(), 1u);
  EXPECT_NE(m_asked[0].find("overwrite this weighting"), std::string::npos) << m_asked[0];
  ASSERT_TRUE(lib.GetWeightingList(list));
  ASSERT_EQ(list.size(), 1u);
  std::string name, description, tree;
  // Reading the first description back shows that the refused save wrote nothing.
  ASSERT_TRUE(lib.ReadWeighting(list[0].m_code, name, description, tree));
  EXPECT_EQ(description, "2024");
  m_replace = true;
  ASSERT_TRUE(lib.SaveWeighting("Census", "changed", "y"));
  EXPECT_EQ(m_asked.size(), 2u);
  // The row keeps its code when overwritten, so the code listed before still reads the new text.
  ASSERT_TRUE(lib.ReadWeighting(list[0].m_code, name, description, tree));
  EXPECT_EQ(name, "Census");
  EXPECT_EQ(description, "changed");
  EXPECT_EQ(tree, "y");
  // One weighting is stored, so the next code has no row.
  EXPECT_FALSE(lib.ReadWeighting(list[0].m_code + 1, name, description, tree));
}

TEST_F(BibliothequeTest, RecodesAndStylesByName) {
  CBibliotheque lib = Library();
  ASSERT_TRUE(lib.Open(m_path));
  CRecodageDiscrete d;
  d.m_label = "Sizes";
  d.m_values = {1, 2, 5};
  d.m_unit = "kg";
  d.SetInteger(true);
  ASSERT_TRUE(lib.SaveRecode(d, *m_n1));
  // m_replace is still false, so the question is asked and the second save gives up.
  EXPECT_FALSE(lib.SaveRecode(d, *m_n1));
  ASSERT_EQ(m_asked.size(), 1u);
  EXPECT_NE(m_asked[0].find("overwrite the existing grouping"), std::string::npos) << m_asked[0];
  std::vector<CIdName> list;
  ASSERT_TRUE(lib.GetRecodeList(d.GetKind(), list));
  ASSERT_EQ(list.size(), 1u);
  std::vector<CIdName> other;
  // Lists are kept apart by kind: asking for another kind must not show the discrete recode.
  ASSERT_TRUE(lib.GetRecodeList(0, other));
  EXPECT_TRUE(other.empty());
  std::unique_ptr<CRecodage> back;
  ASSERT_TRUE(lib.ReadRecode(list[0].m_code, &m_study, *m_n1, back));
  // The cast shows that the stored kind decided which class was built. The pointer is borrowed and
  // lives only as long as back.
  auto* discrete = dynamic_cast<CRecodageDiscrete*>(back.get());
  ASSERT_NE(discrete, nullptr);
  EXPECT_EQ(discrete->m_label, "Sizes");
  EXPECT_EQ(discrete->m_values, d.m_values);
  EXPECT_EQ(discrete->GetUnit(), "kg");
  EXPECT_TRUE(discrete->IsInteger());

  EXPECT_FALSE(lib.ReadStyle(1, list[0].m_name, list[0].m_name));  // no table yet
  ASSERT_TRUE(lib.SaveStyle("Percent", "1;0;0;0;0;0;;|"));
  // The same style name replaces the stored calculations at once, leaving one row and no new
  // question.
  ASSERT_TRUE(lib.SaveStyle("Percent", "2;0;0;0;0;0;;|"));
  EXPECT_EQ(m_asked.size(), 1u);  // no question for a style
  std::vector<CIdName> styles;
  ASSERT_TRUE(lib.GetStyleList(styles));
  ASSERT_EQ(styles.size(), 1u);
  std::string name, calculations;
  ASSERT_TRUE(lib.ReadStyle(styles[0].m_code, name, calculations));
  EXPECT_EQ(calculations, "2;0;0;0;0;0;;|");
}

// These functions take the file's path and answer 1 when they worked and 0 when they could not.
TEST_F(BibliothequeTest, ToolWords) {
  std::vector<std::string> words;
  EXPECT_EQ(ReadToolWords(m_path, words), 1);
  EXPECT_TRUE(words.empty());
  EXPECT_EQ(AddToolWord(m_path, "le"), 1);
  EXPECT_EQ(AddToolWord(m_path, "le"), 1);
  // The first list is what to keep, the second what was there. "la" is only in the first and is
  // added, "le" only in the second and is removed, "de" is in both and stays. The words then read
  // back in alphabetical order.
  EXPECT_EQ(UpdateToolWords(m_path, {"la", "de"}, {"le", "de"}), 1);
  EXPECT_EQ(ReadToolWords(m_path, words), 1);
  EXPECT_EQ(words, (std::vector<std::string>{"de", "la"}));
  EXPECT_EQ(ReadToolWords(m_dir.File("missing.mdb"), words), 0);
  platform::jet::Database::Create(m_dir.File("bare.mdb")).Close();
  // This file exists but has no MotVide table, and the add reports failure.
  EXPECT_EQ(AddToolWord(m_dir.File("bare.mdb"), "le"), 0);
}

// A library that fails gives its message back for the window to show.
TEST_F(BibliothequeTest, FailureIsReturnedNotShown) {
  CBibliotheque lib = Library();
  const std::string missing = m_dir.File("missing.mdb");
  EXPECT_FALSE(lib.Open(missing));
  // A reference into the library object, so lib has to stay alive for the checks below.
  const SMessage& error = lib.GetError();
  // A missing library is said as such, naming the file.
  EXPECT_EQ(error.id, kStrLayerText);
  ASSERT_EQ(error.args.size(), 1u);
  EXPECT_EQ(error.args[0].rfind(platform::ui::FileFailureMessage(platform::ui::ProgramSpeaksFrench(),
                                                                 platform::jet::FailCase::kMissing, missing, "", ""),
                                0),
            0u)
      << error.args[0];
  // A failed opening is no occasion for a question.
  EXPECT_TRUE(m_asked.empty());
}
