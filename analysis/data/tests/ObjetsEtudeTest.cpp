/*
 * Saves, lists and deletes the objects a study keeps in its survey database: weightings,
 * sub-populations, recodes, profiles, styles and computed variables. The common path is a fresh
 * database, one or more saves, a listing compared field by field, then a delete and a second
 * listing. For several kinds the save writes the row's code back into the object, and a later save
 * with that code updates the row. Questions come back as keys rather than pointers, and Bind
 * resolves them against the study. The last two tests make the database refuse the write and look
 * at the text the user would read.
 */
#include <gtest/gtest.h>

#include <functional>

#include "analysis/data/AnalysisTables.h"
#include "platform/jet/tests/PythonLockHolder.h"
#include "platform/ui/FileCases.h"
#include "analysis/data/ObjetsEtude.h"
#include "analysis/study/ChampEtude.h"
#include "analysis/study/Profil.h"
#include "analysis/study/StudyStrings.h"
#include "analysis/study/tests/SmallStudy.h"
#include "analysis/variables/Recodages.h"
#include "platform/jet/Database.h"
#include "platform/ui/testing/TestSupport.h"

using namespace zizuzoz;

namespace {

class ObjetsEtudeTest : public zizuzoz::test::SmallStudyTest {
 protected:
  nuvtest::CTempFolder m_dir;
};

}  // namespace

TEST_F(ObjetsEtudeTest, WeightingTargetsReadBackExactlyThroughTheStudy) {
  platform::jet::Database db = platform::jet::Database::Create(m_dir.File("s.qes"));
  ObArray<CRedressement> list;
  SMessage error;
  ASSERT_TRUE(GetWeightingList(db, list, error));  // no table: the fixed entry only
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]->m_name, "No Weighting");
  CRedressement w;
  // No row of the new database has code 500. Whatever code the first save leaves in the object
  // must be kept by the second, which updates the same row: the later list holds three entries,
  // not four.
  w.m_code = 500;
  w.m_name = "Census";
  w.m_total = 2500000;
  w.m_question = m_q1;
  CNoeudRedressement node;
  node.m_question = m_q1;
  node.m_kind = 1;
  // Values that a six-digit text would spoil: 1234567 has seven digits, and 0.1 and 1/3 have no
  // exact binary form, so the text must carry enough digits to give the same double again.
  node.m_targets = {1234567, 0.1, 1.0 / 3};
  w.m_root.m_children.push_back(node);
  ASSERT_TRUE(SaveWeighting(db, w, error)) << error;
  // The weighting's own question key stands before the tilde, 12 being Q1's code. Then comes one
  // record per node, closed by #: the root with no question and no targets, then the child with
  // key 12 and its three targets, each followed by @.
  EXPECT_EQ(w.m_definition, "12@@0~0@@0|0|0|#12@@0|1|1|1234567@0.1@0.3333333333333333@#");
  const std::int32_t code = w.m_code;
  ASSERT_TRUE(SaveWeighting(db, w, error));
  EXPECT_EQ(w.m_code, code);
  // An older text with six digits and a decimal comma.
  db.Execute("INSERT INTO [STX Redressement] ([Libelle], [Valeurs]) VALUES ('Old', '12@@0~0@@0|0|0|#12@@0|1|1|1.23457e+06@0,5@#')");
  list.clear();
  ASSERT_TRUE(GetWeightingList(db, list, error)) << error;
  ASSERT_EQ(list.size(), 3u);
  // The listing gets no study, so the entries know their questions only by key; the pointer
  // comparison below holds only after Bind.
  for (auto& stored : list) stored->Bind(m_study);
  EXPECT_EQ(list[1]->m_name, "Census");
  ASSERT_EQ(list[1]->m_root.m_children.size(), 1u);
  EXPECT_EQ(list[1]->m_root.m_children[0].m_targets, node.m_targets);
  EXPECT_EQ(list[1]->m_question, m_q1);
  ASSERT_EQ(list[2]->m_root.m_children.size(), 1u);
  // 1.23457e+06 reads as 1234570, the last digit already lost in the text, and the comma in 0,5 is
  // taken as a decimal sign.
  EXPECT_EQ(list[2]->m_root.m_children[0].m_targets, (std::vector<double>{1234570, 0.5}));
  ASSERT_TRUE(DeleteWeighting(db, code, error));
  list.clear();
  ASSERT_TRUE(GetWeightingList(db, list, error));
  EXPECT_EQ(list.size(), 2u);
}

TEST_F(ObjetsEtudeTest, SubPopulationsSavedListedAndDeleted) {
  platform::jet::Database db = platform::jet::Database::Create(m_dir.File("s.qes"));
  ObArray<CChampEtude> list;
  SMessage error;
  ASSERT_TRUE(ReadSubPopulationList(db, list, error));
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]->m_code, -1);
  EXPECT_EQ(list[0]->m_name, "All interviews");
  CChampEtude s;
  s.m_name = "Young women";
  s.m_complex = true;
  s.m_complexText = "Q1 = 1";
  s.m_operators = {1, 2, 0};
  s.m_conditions[0].m_question = m_q2;
  s.m_conditions[0].m_kind = 3;
  s.m_conditions[0].m_responses = {1, 4};
  s.m_conditions[1].m_lower = 18;
  // 0.1 + 0.2 is 0.30000000000000004 as a double; the check further down uses EXPECT_DOUBLE_EQ,
  // which allows four units in the last place, so it accepts this and 0.3 alike.
  s.m_conditions[1].m_upper = 0.1 + 0.2;
  ASSERT_TRUE(SaveSubPopulation(db, s, error)) << error;
  CChampEtude plain;
  plain.m_name = "Plain";
  plain.m_complexText = "ignored";  // no complex condition: stored empty
  ASSERT_TRUE(SaveSubPopulation(db, plain, error));
  EXPECT_NE(plain.m_code, s.m_code);
  list.clear();
  ASSERT_TRUE(ReadSubPopulationList(db, list, error)) << error;
  ASSERT_EQ(list.size(), 3u);
  // Plain was saved second but is listed before Young women, so the entries do not come in the
  // order of saving; the built-in entry stays at 0.
  const CChampEtude& plainBack = *list[1];
  const CChampEtude& back = *list[2];
  EXPECT_FALSE(plainBack.m_complex);
  EXPECT_TRUE(plainBack.m_complexText.empty());
  EXPECT_EQ(back.m_code, s.m_code);
  EXPECT_TRUE(back.m_complex);
  EXPECT_EQ(back.m_complexText, "Q1 = 1");
  EXPECT_EQ(back.m_operators, s.m_operators);
  // Not bound to a study yet: Q2 is known only by its code 13.
  EXPECT_EQ(back.m_conditions[0].m_keys.m_code, 13);
  EXPECT_EQ(back.m_conditions[0].m_kind, 3);
  EXPECT_EQ(back.m_conditions[0].m_responses, (std::vector<std::int32_t>{1, 4}));
  EXPECT_EQ(back.m_conditions[1].m_lower, 18);
  EXPECT_DOUBLE_EQ(back.m_conditions[1].m_upper, 0.3);
  ASSERT_TRUE(DeleteSubPopulation(db, s.m_code, error));
  ASSERT_TRUE(DeleteSubPopulation(db, s.m_code, error));  // nothing found: not an error
  list.clear();
  ASSERT_TRUE(ReadSubPopulationList(db, list, error));
  EXPECT_EQ(list.size(), 2u);
}

TEST_F(ObjetsEtudeTest, RecodesOfEveryKindRoundTripAndDateTypeFollowsTheVersion) {
  for (std::int32_t version : {402, 403}) {
    SCOPED_TRACE(version);
    platform::jet::Database db = platform::jet::Database::Create(m_dir.File("r" + std::to_string(version) + ".qes"));
    // The recodes hold positions in this list, 0 or 1, and the same list is given to the save and
    // to the read so that they come back unchanged.
    const std::vector<std::int32_t> levels = {0, 50};
    SMessage error;
    std::vector<std::int32_t> codes;
    for (std::int16_t kind : {0, 1, 2, 3, 5, 6}) {
      auto r = CreateRecodage(kind, &m_study);
      ASSERT_NE(r, nullptr) << kind;
      r->m_label = "R" + std::to_string(kind);
      r->m_questionCode = 100 + kind;
      // Kind 1 goes the opposite way to the others, from source 1 to target 0; the read-back check
      // below looks for just that pair.
      r->SetTargetLevel(kind == 1 ? 0 : 1);
      r->SetSourceLevel(kind == 1 ? 1 : 0);
      if (kind == 2) {
        // CreateRecodage makes a CRecodageIntervalle for kind 2, which is what this cast relies
        // on.
        auto* i = static_cast<CRecodageIntervalle*>(r.get());
        i->m_bounds = {1.5, 1234567.25};
        i->SetDateType(2);
      }
      ASSERT_TRUE(SaveRecode(db, version, *r, levels, error)) << error;
      codes.push_back(r->m_id);
    }
    db.Execute("INSERT INTO [STX Recode] ([Type], [Libelle], [CodeQuestion]) VALUES (4, 'unknown kind', 1)");
    std::vector<std::unique_ptr<CRecodage>> back;
    ASSERT_TRUE(ReadRecodes(db, version, &m_study, levels, back, error)) << error;
    ASSERT_EQ(back.size(), 6u);  // the kind 4 row is skipped
    for (const auto& r : back) {
      EXPECT_EQ(r->m_label, "R" + std::to_string(r->GetKind()));
      EXPECT_EQ(r->m_questionCode, 100 + r->GetKind());
      if (auto* i = dynamic_cast<CRecodageIntervalle*>(r.get())) {
        EXPECT_EQ(i->m_bounds, (std::vector<double>{1.5, 1234567.25}));
        // The date type 2 is kept only for versions above 402; with 402 itself the recode reads
        // back with -1.
        EXPECT_EQ(i->GetDateType(), version > 402 ? 2 : -1);
      }
      if (r->GetKind() == 1) {
        EXPECT_EQ(r->GetSourceLevel(), 1);
        EXPECT_EQ(r->GetTargetLevel(), 0);
      }
    }
    ASSERT_TRUE(DeleteRecode(db, codes[0], error));
    back.clear();
    ASSERT_TRUE(ReadRecodes(db, version, &m_study, levels, back, error));
    EXPECT_EQ(back.size(), 5u);
  }
}

TEST_F(ObjetsEtudeTest, ProfilesAndStylesSavedListedAndDeleted) {
  platform::jet::Database db = platform::jet::Database::Create(m_dir.File("s.qes"));
  SMessage error;
  std::vector<StoredTexts> profiles, styles;
  ASSERT_TRUE(GetProfileList(db, profiles, error));
  ASSERT_EQ(profiles.size(), 1u);
  EXPECT_EQ(profiles[0].name, "{None}");
  ASSERT_TRUE(GetStyleList(db, styles, error));
  EXPECT_TRUE(styles.empty());
  EXPECT_FALSE(db.TableExists("STX ListeVariable"));  // listing creates nothing
  StoredTexts p{99, "Drinks", "12@@0@1:0:0:0:0;|0|", "13@@0@|"};
  ASSERT_TRUE(SaveProfile(db, p, error)) << error;
  EXPECT_NE(p.code, 99);  // a code the table does not have: the new counter
  // A style has a single text, so the second is left empty. The save fills in s.code; changing the
  // text and saving again must then overwrite the row, and the list below has one style.
  StoredTexts s{0, "Percent", "1;0;0;0;0;0;;|", {}};
  ASSERT_TRUE(SaveStyle(db, s, error)) << error;
  s.first = "2;0;0;0;0;0;;|";
  const std::int32_t styleCode = s.code;
  ASSERT_TRUE(SaveStyle(db, s, error));
  EXPECT_EQ(s.code, styleCode);
  profiles.clear();
  ASSERT_TRUE(GetProfileList(db, profiles, error));
  ASSERT_EQ(profiles.size(), 2u);
  EXPECT_EQ(profiles[1].first, p.first);
  EXPECT_EQ(profiles[1].second, p.second);
  ASSERT_TRUE(GetStyleList(db, styles, error));
  ASSERT_EQ(styles.size(), 1u);
  EXPECT_EQ(styles[0].first, "2;0;0;0;0;0;;|");
  ASSERT_TRUE(DeleteProfile(db, p.code, error));
  ASSERT_TRUE(DeleteStyle(db, s.code, error));
  profiles.clear();
  styles.clear();
  ASSERT_TRUE(GetProfileList(db, profiles, error));
  ASSERT_TRUE(GetStyleList(db, styles, error));
  EXPECT_EQ(profiles.size(), 1u);
  EXPECT_TRUE(styles.empty());
}

TEST_F(ObjetsEtudeTest, ComputedVariablesSavedReadInCodeOrderAndDeleted) {
  platform::jet::Database db = platform::jet::Database::Create(m_dir.File("s.qes"));
  SMessage error;
  EXPECT_FALSE(HasComputedVariables(db));
  for (std::int32_t code : {-7, -3}) {
    CQuestionCalculee v;
    v.m_code = code;
    v.m_caption = "V" + std::to_string(-code);
    v.m_kind = 8;
    v.m_expression = "12@@0@1:0:0:0:0;|";
    v.m_themes = "t";
    v.m_maxResponses = 3;
    v.m_responseTable = 2;
    v.m_question1 = m_q1;
    // The second question is given by its stored key alone, while the first is a pointer; the save
    // turns that pointer into key 12, and both read back as keys.
    v.m_keys2 = {14, "3;1;", 0};
    ASSERT_TRUE(SaveVariable(db, m_study, v, error)) << error;
    v.m_caption += " again";
    ASSERT_TRUE(SaveVariable(db, m_study, v, error)) << error;  // the same row
  }
  EXPECT_TRUE(HasComputedVariables(db));
  std::vector<std::unique_ptr<CQuestionCalculee>> list;
  ASSERT_TRUE(ReadComputedVariables(db, list, error)) << error;
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0]->m_code, -7);
  EXPECT_EQ(list[0]->m_caption, "V7 again");
  EXPECT_EQ(list[0]->m_kind, 8);
  EXPECT_EQ(list[0]->m_expression, "12@@0@1:0:0:0:0;|");
  EXPECT_EQ(list[0]->m_maxResponses, 3);
  EXPECT_EQ(list[0]->m_responseTable, 2);
  EXPECT_EQ(list[0]->m_keys1.m_code, 12);
  EXPECT_EQ(list[0]->m_keys2.m_keys, "3;1;");
  // Read by the study, the profile is what the next save writes.
  list[0]->Bind(m_study);
  // Bind has parsed the text into profile items and emptied it, so from here on the profile is the
  // one source of the expression.
  EXPECT_TRUE(list[0]->m_expression.empty());
  ASSERT_EQ(list[0]->GetProfile().GetCount(), 1);
  EXPECT_EQ(list[0]->GetProfile().GetItemQuestionAt(0), m_q1);
  CProfil profile;
  profile.AddQuestionItem(m_q2);
  Responses tea;
  tea.push_back(std::make_unique<CModaliteAna>(m_q2->ResponseAt(0)));
  profile.AddItem(m_q2, tea);
  // The copy keeps code -7, so the save replaces that row. The new text has one part per item,
  // ended by |: Q2 as a whole gives 13@@0@ and Q2 limited to its first response gives
  // 13@@0@1:0:0:0:0;
  CQuestionCalculee changed(*list[0]);
  changed.SetProfile(profile);
  ASSERT_TRUE(SaveVariable(db, m_study, changed, error)) << error;
  list.clear();
  ASSERT_TRUE(ReadComputedVariables(db, list, error)) << error;
  EXPECT_EQ(list[0]->m_expression, "13@@0@|13@@0@1:0:0:0:0;|");
  ASSERT_TRUE(DeleteVariable(db, -7, error));
  list.clear();
  ASSERT_TRUE(ReadComputedVariables(db, list, error));
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]->m_code, -3);
}

// A database layer's own text is quoted after a sentence of the running
// language naming the file and what failed; English keeps its own form.
TEST_F(ObjetsEtudeTest, DatabaseFailuresNameTheFileAndQuoteTheLayersText) {
  RegisterStudyStrings();
  const std::string path = m_dir.File("s.qes");
  {
    // The tables are made while the file is writable, and the block closes this connection before
    // the file is opened read-only; the later failures then come from the write itself, not from a
    // missing table.
    platform::jet::Database db = platform::jet::Database::Create(path);
    CRedressement w;
    w.m_name = "Census";
    SMessage error;
    ASSERT_TRUE(SaveWeighting(db, w, error)) << error;
    CChampEtude s;
    s.m_name = "Women";
    ASSERT_TRUE(SaveSubPopulation(db, s, error)) << error;
    stx::NumericProfile p;
    p.name = "Ages";
    ASSERT_TRUE(stx::SaveNumericProfile(db, p, error)) << error;
  }
  const std::vector<std::pair<std::string, std::function<bool(platform::jet::Database&, SMessage&)>>> cases = {
      {"enregistrer le redressement",
       [](platform::jet::Database& db, SMessage& error) {
         CRedressement w;
         w.m_name = "Other";
         return SaveWeighting(db, w, error);
       }},
      {"enregistrer la sous-population",
       [](platform::jet::Database& db, SMessage& error) {
         CChampEtude s;
         s.m_name = "Men";
         return SaveSubPopulation(db, s, error);
       }},
      {"enregistrer le profil numérique",
       [](platform::jet::Database& db, SMessage& error) {
         stx::NumericProfile p;
         p.name = "Other";
         return stx::SaveNumericProfile(db, p, error);
       }},
  };
  const std::vector<std::string> operations = {"CDBQuestionnaire::SaveWeighting", "CDBQuestionnaire::SaveSubPopulation",
                                               "CDBQuestionnaire::SaveNumericProfile"};
  for (const int language : {platform::strings::kLangFrench, platform::strings::kLangEnglish})
    for (std::size_t i = 0; i < cases.size(); ++i) {
      platform::strings::SetLanguage(language);
      platform::jet::Database db = platform::jet::Database::Open(path, true);  // every write fails
      SMessage error;
      EXPECT_FALSE(cases[i].second(db, error)) << i;
      // A survey opened read-only: the case first, in the window's
      // language, the layer's text on the detail line, no name of code.
      const std::string text = Tx(error);
      const bool french = language == platform::strings::kLangFrench;
      // The expected opening is built with an empty detail, so only the start of the text is
      // compared; the database layer's wording after it is free.
      const std::string head = platform::ui::FileFailureMessage(french, platform::jet::FailCase::kReadOnly, path, "", "");
      EXPECT_EQ(text.substr(0, std::min(text.size(), head.size())), head) << text;
      EXPECT_NE(text.find(french ? "\nDétail : " : "\nDetail: "), std::string::npos) << text;
      EXPECT_EQ(text.find(operations[i]), std::string::npos) << text;
      EXPECT_EQ(text.find("CDBQuestionnaire"), std::string::npos) << text;
      EXPECT_FALSE(cases[i].first.empty());
    }
  // The language is shared by the whole process, and other tests compare English names such as No
  // Weighting.
  platform::strings::SetLanguage(platform::strings::kLangEnglish);
}

// A recode saved into a survey where its table cannot be made (another
// program holds the file): that step's failure is what the user reads, the
// file named and its holder, never a table the next step cannot find.
TEST_F(ObjetsEtudeTest, ARecodeWhoseTableCannotBeMadeSaysWhy) {
  if (nuvtest::PythonWith("sqlite3").empty()) GTEST_SKIP() << "no Python with sqlite3";
  const std::string path = m_dir.File("held.qes");
  platform::jet::Database::Create(path).Close();
  platform::jet::Database db = platform::jet::Database::Open(path, false);
  nuvtest::CPythonLockHolder holder(path, nuvtest::CPythonLockHolder::Mode::kWrite);
  ASSERT_TRUE(holder.Holds());
  // The user leaves the wait at once.
  platform::jet::SetLockWaitHook([](const platform::jet::LockWait&) { return false; });
  auto r = CreateRecodage(2, &m_study);
  r->m_label = "Classes";
  SMessage error;
  EXPECT_FALSE(SaveRecode(db, 403, *r, {0, 50}, error));
  // The hook is global as well; left in place it would go on refusing waits in later tests.
  platform::jet::SetLockWaitHook({});
  const std::string text = Tx(error);
  EXPECT_EQ(text.rfind(platform::ui::FileFailureMessage(platform::ui::ProgramSpeaksFrench(),
                                                        platform::jet::FailCase::kCancelled, path, "", ""),
                       0),
            0u)
      << text;
  // Naming the table would mean the save had gone on to the insert after failing to create it.
  EXPECT_EQ(text.find("STX Recode"), std::string::npos) << text;
  EXPECT_TRUE(holder.Release());
  // The same connection and recode object work once the lock is gone, so the failed attempt left
  // no state behind that blocks a second one.
  EXPECT_TRUE(SaveRecode(db, 403, *r, {0, 50}, error)) << error;
}
