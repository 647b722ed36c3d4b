// The validation of imported changes: the lines it shows and its two buttons.
#include <gtest/gtest.h>
#include <wx/listctrl.h>

#include "authoring/properties/ImportChangesValidationDlg.h"
#include "authoring/shell/document/DuvodiStrings.h"
#include "nuvcmn/Modalite.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/testing/DialogUser.h"
#include "platform/ui/testing/KeepPicture.h"
#include "platform/ui/testing/TestPrompter.h"
#include "platform/ui/testing/TestSupport.h"

using namespace duvodi;
namespace ui = platform::ui;

namespace {

// Questions `shortcuts` under ids `firstId` on, each with responses a (id
// firstId * 10 + 1) and b (+ 2).
CQuestionnaire Make(std::vector<const char*> shortcuts, std::int32_t firstId) {
  CQuestionnaire q;
  std::int32_t id = firstId;
  for (const char* shortcut : shortcuts) {
    auto question = std::make_unique<CQuestion>(nuv::kElementQuestion, nuv::kTypeClosed, shortcut);
    question->SetCodeQuestion(id);
    question->AddModalite(std::make_unique<CModalite>(id * 10 + 1, std::string(shortcut) + " a"));
    question->AddModalite(std::make_unique<CModalite>(id * 10 + 2, std::string(shortcut) + " b"));
    q.AddQuestion(std::move(question));
    ++id;
  }
  return q;
}

using Rows = std::vector<std::vector<std::string>>;

Rows ListRows(ui::CDialog& dialog) {
  Rows rows;
  auto* list = dialog.Item<wxListCtrl>(CImportChangesValidationDlg::IDC_LIST);
  if (!list) return rows;
  for (long r = 0; r < list->GetItemCount(); ++r) {
    std::vector<std::string> row;
    for (int c = 0; c < 3; ++c) row.push_back(list->GetItemText(r, c).utf8_string());
    rows.push_back(row);
  }
  return rows;
}

}  // namespace

TEST(ImportChangesValidationDlg, ListsTheDeletionsThenTheAdditionsAndOnlyConfirmsOnOk) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  RegisterDuvodiStrings();
  const CQuestionnaire tree = Make({"T1", "T2", "T3"}, 1), source = Make({"S1", "S2"}, 50);
  struct Case {
    const char* name;
    std::vector<std::int32_t> deleteQuestions;
    CImportChangesValidationDlg::ResponseRefs deleteResponses;
    std::vector<std::int32_t> addQuestions;
    CImportChangesValidationDlg::ResponseRefs addResponses;
    int button;
    Rows rows;
  } cases[] = {
      {"every kind, unknown ids left out",
       {3, 99, 1},
       {{2, 22}, {77, 771}, {2, 29}, {1, 11}},
       {51},
       {{50, 502}, {51, 999}},
       IDOK,
       {{"Question à supprimer", "T3", ""},
        {"Question à supprimer", "T1", ""},
        {"Réponse à supprimer", "T2", "T2 b"},
        {"Réponse à supprimer", "T1", "T1 a"},
        {"Question à ajouter", "S2", ""},
        {"Réponse à ajouter", "S1", "S1 b"}}},
      {"the same, refused",
       {3},
       {},
       {51},
       {},
       IDCANCEL,
       {{"Question à supprimer", "T3", ""}, {"Question à ajouter", "S2", ""}}},
      {"nothing to list still confirms", {}, {}, {}, {}, IDOK, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CImportChangesValidationDlg dialog(tree, c.deleteQuestions, c.deleteResponses, source,
                                       c.addQuestions, c.addResponses);
    Rows shown;
    nuvtest::Prompter().AnswerDialog(
        [&](ui::CModalWindow& window) {
          nuvtest::CDialogUser user(window);
          ASSERT_TRUE(user.Ready());
          shown = ListRows(user.Dialog());
          if (c.rows.size() == 6)
            nuvtest::KeepPicture(*user.Dialog().GetSafeHwnd(), "import_changes_validation");
          ASSERT_TRUE(user.Click(c.button));
        },
        CImportChangesValidationDlg::IDD);
    EXPECT_EQ(dialog.DoModal(), c.button);
    EXPECT_EQ(shown, c.rows);
    EXPECT_EQ(dialog.Actions().size(), c.rows.size());
  }
}
