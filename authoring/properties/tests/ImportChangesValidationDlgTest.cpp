// The validation of imported changes: the lines it shows and its two buttons.
#include <gtest/gtest.h>
#include <wx/listctrl.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "authoring/document/ImportChanges.h"
#include "authoring/properties/ImportChangesValidationDlg.h"
#include "authoring/document/DuvodiStrings.h"
#include "authoring/document/QuestionnaireDocument.h"
#include "authoring/document/TreePosition.h"
#include "nuvcmn/Ecran.h"
#include "nuvcmn/Element.h"
#include "nuvcmn/Filtre.h"
#include "nuvcmn/Modalite.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/ScreenGroup.h"
#include "platform/ui/DocumentViews.h"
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
    // The ids chain: with firstId 1, "T2" is question 2 and its responses are 21 "T2 a" and 22 "T2
    // b", so a response id alone tells which question it belongs to.
    question->SetCodeQuestion(id);
    question->AddModalite(std::make_unique<CModalite>(id * 10 + 1, std::string(shortcut) + " a"));
    question->AddModalite(std::make_unique<CModalite>(id * 10 + 2, std::string(shortcut) + " b"));
    q.AddQuestion(std::move(question));
    ++id;
  }
  return q;
}

using Rows = std::vector<std::vector<std::string>>;

// Reads the three texts of each list row, top to bottom. The list control exists only while the
// dialog is open, so callers run this inside the prompter's handler. Without a list control the
// result is empty.
Rows ListRows(ui::CDialog& dialog) {
  Rows rows;
  auto* list = dialog.Item<wxListCtrl>(CImportChangesValidationDlg::IDC_LIST);
  if (!list) return rows;
  for (long r = 0; r < list->GetItemCount(); ++r) {
    std::vector<std::string> row;
    // UTF-8 is asked for so that accented texts such as "Réponse à ajouter" compare equal to the
    // literals of the cases.
    for (int c = 0; c < 3; ++c) row.push_back(list->GetItemText(r, c).utf8_string());
    rows.push_back(row);
  }
  return rows;
}

}  // namespace

TEST(ImportChangesValidationDlg, ListsTheDeletionsThenTheAdditionsAndOnlyConfirmsOnOk) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  RegisterDuvodiStrings();
  // The survey has questions 1 to 3 with responses 11 to 32; the source has 50 and 51 with 501 to
  // 512. No id is in both, so a lookup in the wrong questionnaire would find nothing and lose its
  // row.
  const CQuestionnaire tree = Make({"T1", "T2", "T3"}, 1), source = Make({"S1", "S2"}, 50);
  // Rows come in a fixed order of kinds and, within a kind, in the order of the ids given: {3, 99,
  // 1} lists T3 before T1. In the first case 99 and 77 are no questions of the survey, 29 is no
  // response of question 2 and 999 none of 51, so eleven ids leave six rows.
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
    // The answer is set up before DoModal, which returns only once the dialog has been closed; the
    // handler runs while it is open.
    nuvtest::Prompter().AnswerDialog(
        [&](ui::CModalWindow& window) {
          nuvtest::CDialogUser user(window);
          ASSERT_TRUE(user.Ready());
          // Copied here and compared after DoModal, when the list may no longer be read.
          shown = ListRows(user.Dialog());
          if (c.rows.size() == 6)
            nuvtest::KeepPicture(*user.Dialog().GetSafeHwnd(), "import_changes_validation");
          ASSERT_TRUE(user.Click(c.button));
        },
        CImportChangesValidationDlg::IDD);
    EXPECT_EQ(dialog.DoModal(), c.button);
    EXPECT_EQ(shown, c.rows);
    // One action per row whatever the button: unknown ids give neither a row nor an action, and a
    // refusal does not empty the actions.
    EXPECT_EQ(dialog.Actions().size(), c.rows.size());
  }
}

namespace {

// The question tree as far as the document asks it: which questions of the
// main questionnaire it shows, in order, and the undo records' moves.
class CTreeStandIn : public platform::ui::CDocumentView {
 public:
  // At first every question is shown, in index order. The list is filled before the view is
  // registered, so an update finds it complete.
  explicit CTreeStandIn(CQuestionnaireDocument& document) : m_document(document) {
    for (int i = 0; i < document.GetMainQuestionnaire()->GetNbreQuestion(); ++i)
      m_shown.push_back(i);
    document.Views().AddView(*this);
  }
  // The document is held by reference and must outlive this view; the test declares it first, so
  // it is destroyed last.
  ~CTreeStandIn() override { m_document.Views().RemoveView(*this); }
  // Answers two hints and ignores the others. The hint decides what update.object points to, so
  // each cast below is valid only under its own hint.
  void OnUpdate(platform::ui::CDocumentView*, const platform::ui::CViewUpdate& update) override {
    if (update.hint == CQuestionnaireDocument::kHintApplyTreePositions) {
      for (CTreePosition* p :
           static_cast<CQuestionnaireDocument::STreePositionsHint*>(update.object)->positions) {
        const auto it = std::find(m_shown.begin(), m_shown.end(), p->m_item);
        // Kept before the list changes: the erase makes the iterator unusable, and the record
        // still needs the former state afterwards.
        const bool was = it != m_shown.end();
        // A parent of -2 stands for "not in the tree", any other value for "shown". A record that
        // asks for the state the item already has leaves the list alone.
        if (p->m_parent == -2 && was) m_shown.erase(it);
        if (p->m_parent != -2 && !was) m_shown.push_back(p->m_item);
        // The record is rewritten with the state just left, so applying it again goes the other
        // way. For a shown item with parent -2, the first pass removes it and stores -1; the
        // second adds it at the end and stores -2. Undo and redo can thus use the same record.
        p->m_parent = was ? -1 : -2;
      }
    } else if (update.hint == CQuestionnaireDocument::kHintOrderQuestions) {
      // Fills two parallel results: entry k of the order is the main questionnaire's index of
      // question k of the target. With m_shown {0, 2} the target gets two questions and the order
      // is {0, 2}.
      auto& hint = *static_cast<CQuestionnaireDocument::SOrderHint*>(update.object);
      for (const int i : m_shown) {
        // The target receives clones, so the main questionnaire keeps its own questions.
        hint.target.AddQuestion(m_document.GetMainQuestionnaire()->GetQuestion(i).Clone());
        hint.order.push_back(i);
      }
      // Set even when no question is shown, so an empty order also counts as an answer.
      hint.ordered = true;
    }
  }
  // The questionnaire in the tree's order, as the import reads the section.
  CQuestionnaire TreeQuestionnaire() {
    // The refresh comes first so that the copy read next is up to date. Returning by value gives
    // the caller a snapshot to compare with the document after the import.
    m_document.RefreshWorkingCopy();
    return *m_document.GetWorkingCopy();
  }
  // Indexes into the main questionnaire, not question ids. Open to the test, which appends the
  // questions an import adds.
  std::vector<int> m_shown;

 private:
  CQuestionnaireDocument& m_document;
};

std::string Bytes(const std::string& path) {
  // Binary mode keeps line ends as stored, which a byte-for-byte comparison needs.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A file's questions, routings and screens, read back.
std::vector<std::string> Contents(CQuestionnaireDocument& document, const std::string& path) {
  // The questionnaire becomes plain lines, so a failed comparison prints the differing text. The
  // counters of the last ids handed out are not among the lines, which lets a file saved after
  // undo equal the one kept from before.
  CQuestionnaire q;
  std::vector<std::string> out;
  if (!document.ReadQuestionnaireFile(path, q)) return {"unreadable"};
  out.push_back("questions " + std::to_string(q.GetNbreQuestion()));
  for (int i = 0; i < q.GetNbreQuestion(); ++i) {
    const CQuestion& question = q.GetQuestion(i);
    // Question S2 of the survey below reads "S2 4 level 2 table 3 4:1:x": id, level, table, then
    // each response as id, code and caption.
    std::string line = question.GetShortcut() + " " + std::to_string(question.GetCodeQuestion()) +
                       " level " + std::to_string(question.GetLevel()) + " table " +
                       std::to_string(question.m_responseTable);
    for (int k = 0; k < question.GetNbreModalite(); ++k)
      line += " " + std::to_string(question.GetModalite(k).GetCode()) + ":" +
              question.GetModalite(k).GetEntryCode() + ":" +
              question.GetModalite(k).GetShortCaption();
    out.push_back(line);
  }
  for (int r = 0; r < q.GetNbreFiltre(); ++r) {
    const CFiltre& routing = q.GetFiltre(r);
    // Deleted routings and screens are listed too, with a mark, so a deletion that undo failed to
    // take back would show as a difference.
    out.push_back("routing " + std::to_string(routing.GetCodeFiltre()) + " " +
                  std::to_string(routing.GetCodeQuestionDepart()) + ">" +
                  std::to_string(routing.GetCodeQuestionArrivee()) + " " + routing.GetModalites() +
                  (routing.IsDeleted() ? " deleted" : ""));
  }
  for (int e = 0; e < q.GetNbreEcran(); ++e) {
    const CEcran& screen = q.GetEcran(e);
    std::string line = "screen " + std::to_string(screen.GetCodeEcran()) + " group " +
                       std::to_string(screen.GetGroup()) + (screen.IsDeleted() ? " deleted" : "");
    for (int k = 0; k < screen.GetNbreElement(); ++k)
      line += " " + std::to_string(screen.GetAdrElement(k)->GetCodeQuestion()) + "/" +
              std::to_string(screen.GetAdrElement(k)->GetCodeModalite());
    out.push_back(line);
  }
  return out;
}

// Id and code are independent: the import pairs responses by code and the survey's id survives.
// The source's {90, "1"} meets the survey's {2, "1"} and the result keeps 2.
struct Response {
  std::int32_t id;
  const char* code;
  const char* caption;
};
// Carries no id, since Survey numbers the questions by position. Level 2 puts a question inside
// the level 1 section before it, so S1 and S2 belong to S.
struct Question {
  const char* shortcut;
  std::int16_t level;
  std::vector<Response> responses;
};

// Numbers the questions from firstId on: from 1, A to Z get 1 to 5; from 40, S is 40 and S1 is 41.
std::unique_ptr<CQuestionnaire> Survey(const std::vector<Question>& questions,
                                       std::int32_t firstId) {
  auto q = std::make_unique<CQuestionnaire>();
  std::int32_t id = firstId;
  for (const Question& question : questions) {
    auto made =
        std::make_unique<CQuestion>(nuv::kElementQuestion, nuv::kTypeClosed, question.shortcut);
    made->SetCodeQuestion(id++);
    made->SetLevel(question.level);
    for (const Response& r : question.responses) {
      auto response = std::make_unique<CModalite>(r.id, r.caption);
      response->SetEntryCode(r.code);
      made->AddModalite(std::move(response));
    }
    q->AddQuestion(std::move(made));
    // The id has already moved on, so id - 1 is the one just given. Both counters are kept by hand
    // here because new ids are expected beyond them: the edited survey ends with 5 for questions
    // and 5 for responses.
    q->m_lastQuestionId = id - 1;
    for (const Response& r : question.responses)
      q->m_lastResponseId = std::max(q->m_lastResponseId, r.id);
  }
  return q;
}

// A screen of the questionnaire's one group showing a question's response.
void AddScreen(CQuestionnaire& q, std::int32_t question, std::int32_t response) {
  // The group is created on the first call only; later calls would reuse it.
  if (q.GetScreenGroupCount() == 0) {
    auto group = std::make_unique<CScreenGroup>();
    group->SetName("Principal");
    q.AddScreenGroup(std::move(group));
  }
  auto screen = std::make_unique<CEcran>(&q);
  // The code is fixed, so two calls on one questionnaire would give two screens with code 1. The
  // test calls this once for each questionnaire.
  screen->SetCodeEcran(1);
  auto element = std::make_unique<CElement>();
  element->SetCodeQuestion(question);
  element->SetCodeModalite(response);
  screen->AddElement(std::move(element));
  q.GetAdrScreenGroup(0)->AddScreen(q.AddEcran(std::move(screen)));
}

}  // namespace

// Through the document as the tree command calls it: the validation dialog
// answered with clicks, the file after "Annuler", and after OK then undo.
TEST(ImportChanges, AppliedAsOneUndoStepAfterTheValidation) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  RegisterDuvodiStrings();
  // The edited survey: A before the section, S with S1 (codes 1, 2) and S2
  // (stored in table 3), Z after it; a routing from S1 to Z.
  const std::vector<Question> edited = {{"A", 1, {{1, "1", "a"}}},
                                        {"S", 1, {}},
                                        {"S1", 2, {{2, "1", "Oui"}, {3, "2", "Non"}}},
                                        {"S2", 2, {{4, "1", "x"}}},
                                        {"Z", 1, {{5, "1", "z"}}}};
  // Questions are paired by shortcut and responses by code. In the second case S1 offers codes 1
  // and 3: code 1 keeps id 2, code 2 goes and code 3 is new, hence {2, 0}. In the third, code 1
  // comes twice; the first takes id 2 and the second counts as new, hence {2, 0, 3}.
  struct Case {
    const char* name;
    std::vector<Question> source;
    int button;
    Rows rows;
    // Shortcut to its id and response ids after OK (0: a new id).
    std::vector<std::pair<const char*, std::vector<std::int32_t>>> after;
  } cases[] = {
      {"updates keep ids, storage and matched responses",
       {{"S", 1, {}},
        {"S1", 2, {{90, "1", "Oui !"}, {91, "2", "Non !"}}},
        {"S2", 2, {{92, "1", "x"}}}},
       IDOK,
       {{"Filtre à supprimer", "S1", "Z"}},  // the source has no routing from S1
       {{"S1", {2, 3}}, {"S2", {4}}}},
      {"an addition, a removal and a changed code",
       {{"S", 1, {}},
        {"S1", 2, {{90, "1", "Oui"}, {91, "3", "Peut-être"}}},
        {"S3", 2, {{93, "1", "n"}}}},
       IDOK,
       {{"Question à supprimer", "S2", ""},
        {"Réponse à supprimer", "S1", "Non"},
        {"Question à ajouter", "S3", ""},
        {"Réponse à ajouter", "S1", "Peut-être"},
        {"Filtre à supprimer", "S1", "Z"}},
       {{"S1", {2, 0}}, {"S3", {0}}}},
      {"a duplicated code is an addition",
       {{"S", 1, {}},
        {"S1", 2, {{90, "1", "Oui"}, {91, "1", "Oui bis"}, {92, "2", "Non"}}},
        {"S2", 2, {{93, "1", "x"}}}},
       IDOK,
       {{"Réponse à ajouter", "S1", "Oui bis"}, {"Filtre à supprimer", "S1", "Z"}},
       {{"S1", {2, 0, 3}}}},
      {"refused",
       {{"S", 1, {}}, {"S1", 2, {}}},
       IDCANCEL,
       {{"Question à supprimer", "S2", ""},
        {"Réponse à supprimer", "S1", "Oui"},
        {"Réponse à supprimer", "S1", "Non"},
        {"Filtre à supprimer", "S1", "Z"}},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    nuvtest::CTempFolder folder;
    const std::string path = folder.File("survey.qex");
    {
      CQuestionnaireDocument writer;
      auto survey = Survey(edited, 1);
      // Here 3 is an index, counting from 0, and means S2; in the routing below 3 and 5 are ids
      // and mean S1 and Z.
      survey->GetAdrQuestion(3)->m_responseTable = 3;
      auto routing = std::make_unique<CFiltre>();
      routing->SetCodeQuestionDepart(3);
      routing->SetCodeQuestionArrivee(5);
      routing->SetModalites("3");
      survey->AddFiltre(std::move(routing));
      AddScreen(*survey, 3, 2);
      // The survey is moved into the writer, so the table, the routing and the screen had to be
      // set before this.
      writer.NewQuestionnaire(std::move(survey));
      ASSERT_TRUE(writer.ChangeFilePath(path, true));
      ASSERT_TRUE(writer.SaveQuestionnaire());
    }
    CQuestionnaireDocument document;
    ASSERT_TRUE(document.OpenQuestionnaire(path, true));
    CTreeStandIn tree(document);
    // Saved once by the very document under test before the bytes are kept. After a refusal the
    // comparison then sees only what the import did, not a difference between two documents' ways
    // of saving.
    ASSERT_TRUE(document.SaveQuestionnaire());
    const std::string before = Bytes(path);
    const std::string beforeCopy = folder.File("before.qex");
    // The unnamed stream is closed at the end of this statement, so the copy is complete on disk
    // before it is read.
    std::ofstream(beforeCopy, std::ios::binary) << before;
    const CQuestionnaire shown = tree.TreeQuestionnaire();
    // Starting at 40 keeps the source's ids apart from the survey's 1 to 5, so a source id left in
    // the result would be noticed.
    const auto source = Survey(c.source, 40);
    AddScreen(*source, 41, 91);  // S1's second response: not what the survey shows
    Rows listed;
    // Set up before ImportChanges, which opens the dialog through its confirm callback and waits
    // there for the click.
    nuvtest::Prompter().AnswerDialog(
        [&](ui::CModalWindow& window) {
          nuvtest::CDialogUser user(window);
          ASSERT_TRUE(user.Ready());
          listed = ListRows(user.Dialog());
          ASSERT_TRUE(user.Click(c.button));
        },
        CImportChangesValidationDlg::IDD);
    nuv::library::ImportApplied applied;
    const int undoBefore = document.UndoList().GetSize();
    // 1 is the index of section S in the snapshot, not its id, which is 2. The callback's answer
    // decides whether the plan is applied.
    const bool done = document.ImportChanges(
        shown, 1, *source,
        [&](const nuv::library::ImportPlan& plan) {
          return CImportChangesValidationDlg::Confirm(shown, plan, *source);
        },
        applied);
    EXPECT_EQ(listed, c.rows);
    EXPECT_EQ(done, c.button == IDOK);
    // A refusal must leave no trace: no undo step, and a newly saved file with the same bytes.
    if (!done) {
      EXPECT_EQ(document.UndoList().GetSize(), undoBefore);
      ASSERT_TRUE(document.SaveQuestionnaire());
      EXPECT_EQ(Bytes(path), before);
      continue;
    }
    ASSERT_EQ(document.UndoList().GetSize(), undoBefore + 1);
    // The section itself counts: S with two questions gives three indexes.
    EXPECT_EQ(applied.sectionIndexes.size(), c.source.size());
    for (const int added : applied.addedQuestions) tree.m_shown.push_back(added);
    const CQuestionnaire& main = *document.GetMainQuestionnaire();
    // The survey's screen gives way to the source's.
    ASSERT_EQ(main.GetNbreEcran(), 2);
    // The replaced screen stays in place with a deleted mark and the new one follows it, which is
    // why two screens are counted.
    EXPECT_TRUE(main.GetEcran(0).IsDeleted());
    EXPECT_FALSE(main.GetEcran(1).IsDeleted());
    // The highest question id and the highest response id of the survey, both on Z. Anything the
    // import creates must lie above it.
    const std::int32_t highest = 5;
    for (const auto& [shortcut, responses] : c.after) {
      const int at = main.FindQuestionByShortcut(shortcut);
      ASSERT_GE(at, 0) << shortcut;
      const CQuestion& question = main.GetQuestion(at);
      const int old = shown.FindQuestionByShortcut(shortcut);
      // A question found in the snapshot must keep its id and table, as S2 keeps 4 and table 3. S3
      // is not there, so it must have a new id.
      if (old >= 0) {
        EXPECT_EQ(question.GetCodeQuestion(), shown.GetQuestion(old).GetCodeQuestion()) << shortcut;
        EXPECT_EQ(question.m_responseTable, shown.GetQuestion(old).m_responseTable) << shortcut;
      } else {
        EXPECT_GT(question.GetCodeQuestion(), highest) << shortcut;
      }
      // The responses are checked in the order of the source: "Oui bis" stands between the kept
      // ids 2 and 3.
      ASSERT_EQ(question.GetNbreModalite(), static_cast<int>(responses.size())) << shortcut;
      for (std::size_t k = 0; k < responses.size(); ++k) {
        if (responses[k] != 0)
          EXPECT_EQ(question.GetModalite(static_cast<int>(k)).GetCode(), responses[k])
              << shortcut << k;
        else
          EXPECT_GT(question.GetModalite(static_cast<int>(k)).GetCode(), highest) << shortcut << k;
      }
    }
    ASSERT_TRUE(document.SaveQuestionnaire());
    // Taken before the undo, as the state that redo has to bring back. Contents reads the file, so
    // each step is followed by a save.
    const auto afterOk = Contents(document, path);
    ASSERT_TRUE(document.UndoList().Undo());
    ASSERT_TRUE(document.SaveQuestionnaire());
    // The file as it was, but for the id counters, which stay past the ids
    // the import handed out, and the revision's note of what it touched.
    EXPECT_EQ(Contents(document, path), Contents(document, beforeCopy));
    ASSERT_TRUE(document.UndoList().Redo());
    ASSERT_TRUE(document.SaveQuestionnaire());
    // The lines include ids, so redo must restore the same new ids and not hand out others.
    EXPECT_EQ(Contents(document, path), afterOk);
  }
}
