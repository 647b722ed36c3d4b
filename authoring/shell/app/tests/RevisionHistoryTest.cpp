// Revisions as a designer meets them: a response edited, the save asking for
// the revision's note, then after a new open the history of the response
// (Ctrl+H in the response list) and the revision tree of the Edition menu.
#include <wx/menu.h>
#include <wx/timer.h>
#include <wx/treectrl.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <set>
#include <tuple>
#include <string>
#include <vector>

#include "authoring/dialogs/RevisionHistoryTreeDlg.h"
#include "authoring/export/RoutingDescription.h"
#include "authoring/library/DBLibrary.h"
#include "authoring/library/ui/LibMainDlg.h"
#include "authoring/properties/ResponseList.h"
#include "authoring/properties/RevisionDlg.h"
#include "authoring/routing/RoutingViews.h"
#include "authoring/shell/app/tests/QuestionPageFixture.h"
#include "authoring/shell/app/tests/RevisionAnswer.h"
#include "authoring/shell/frame/RightClosedPage.h"
#include "nuvcmn/Modalite.h"
#include "nuvcmn/Filtre.h"
#include "platform/ui/testing/MenuUser.h"
#include "platform/ui/testing/KeepPicture.h"
#include "nuvcmn/Revision.h"
#include "samples/CoffeeSurvey.h"

using namespace pagetest;

namespace {

constexpr unsigned kRevisionTree = 32931;

class RevisionHistoryTest : public QuestionPageTest {
 protected:
  void TearDown() override {
    duvodi::CIniFile().SetAuthor(std::string());
    QuestionPageTest::TearDown();
  }
  // A closed question of the sample with responses of its own.
  int ClosedQuestion() {
    for (int i = 0; i < Model().GetNbreQuestion(); ++i) {
      const CQuestion& q = Model().GetQuestion(i);
      if (q.EstQuestion() && q.GetTypeQuestion() == nuv::kTypeClosed && q.m_linkType == 0 && q.GetNbreModalite() > 1)
        return i;
    }
    return -1;
  }
  // The item's state in the menu bar, as the menu opening shows it.
  bool MenuEnabled(unsigned id) {
    wxMenuBar* bar = frame->GetMenuBar();
    wxMenu* menu = nullptr;
    wxMenuItem* item = bar ? bar->FindItem(ui::WxId(id), &menu) : nullptr;
    if (!item || !menu) {
      ADD_FAILURE() << "no menu item " << id;
      return false;
    }
    while (menu->GetParent()) menu = menu->GetParent();
    menu->UpdateUI();
    return item->IsEnabled();
  }
  std::vector<std::string> Children(const wxTreeCtrl& tree, const wxTreeItemId& item) {
    std::vector<std::string> texts;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId c = tree.GetFirstChild(item, cookie); c.IsOk(); c = tree.GetNextChild(item, cookie))
      texts.push_back(tree.GetItemText(c).utf8_string());
    return texts;
  }
};

}  // namespace

TEST_F(RevisionHistoryTest, ASavedEditShowsInTheResponsesHistoryAndTheRevisionTree) {
  duvodi::CIniFile().SetAuthor("Alice");
  const int index = ClosedQuestion();
  ASSERT_GE(index, 0);
  CRightQuestionPage* question = Select(index);
  ASSERT_NE(question, nullptr);
  duvodi::CRightClosedPage* page = question->GetClosedPage();
  ASSERT_NE(page, nullptr);
  page->List()->SelectRow(0);
  nuvtest::PumpRounds(5);
  const std::string caption = Live(index).GetModalite(0).GetShortCaption() + "!";
  ASSERT_TRUE(Focus(*page->CaptionEdit()));
  page->CaptionEdit()->SetInsertionPointEnd();
  Type("!");
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return Live(index).GetModalite(0).GetShortCaption() == caption; }))
      << Live(index).GetModalite(0).GetShortCaption();
  const std::int32_t response = Live(index).GetModalite(0).GetCode();
  const std::string shortcut = Live(index).GetShortcut();
  const int described = Model().GetRevisionCount();

  duvodi::testing::AnswerRevision("premiere passe");
  ASSERT_TRUE(nuvtest::CMenuUser().ChooseMenuId(*frame, platform::ui::WxId(ui::ID_FILE_SAVE)));
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  ASSERT_TRUE(app->OpenQuestionnaire(sample, false));
  ASSERT_EQ(Model().GetRevisionCount(), described + 1);
  ASSERT_TRUE(MenuEnabled(kRevisionTree));

  // The tree: one item per earlier revision, the last one selected with its details.
  std::vector<std::string> roots, changes, responses, again;
  std::string number, author, description;
  nuvtest::Prompter().AnswerDialog(
      [&](ui::CModalWindow& window) {
        auto& dialog = dynamic_cast<duvodi::CRevisionHistoryTreeDlg&>(window);
        ASSERT_TRUE(nuvtest::PumpUntil([&] { return dialog.GetSafeHwnd()->IsShownOnScreen(); }));
        wxTreeCtrl& tree = *dialog.GetTree();
        roots = Children(tree, tree.GetRootItem());
        const wxTreeItemId selected = tree.GetSelection();
        ASSERT_TRUE(selected.IsOk());
        number = tree.GetItemText(selected).utf8_string();
        author = dialog.GetDlgItemText(duvodi::CRevisionHistoryTreeDlg::IDC_AUTHOR);
        description = dialog.GetDlgItemText(duvodi::CRevisionHistoryTreeDlg::IDC_DESCRIPTION);
        tree.Expand(selected);
        changes = Children(tree, selected);
        wxTreeItemIdValue cookie;
        for (wxTreeItemId c = tree.GetFirstChild(selected, cookie); c.IsOk(); c = tree.GetNextChild(selected, cookie))
          if (tree.GetItemText(c).utf8_string() == shortcut) {
            responses = Children(tree, c);
            // A child selected shows its revision's details still.
            tree.SelectItem(c);
            EXPECT_EQ(dialog.GetDlgItemText(duvodi::CRevisionHistoryTreeDlg::IDC_NUMBER), number);
          }
        tree.Collapse(selected);
        tree.Expand(selected);
        again = Children(tree, selected);
        // A click on the revision shown, as a user looks at it.
        wxRect label;
        if (tree.GetBoundingRect(selected, label, true)) {
          ClickOn(tree, label.GetPosition() + wxPoint(label.width / 2, label.height / 2));
          EXPECT_EQ(tree.GetSelection(), selected);
        }
        // Without a window manager nothing stacks the dialog over its frame.
        dialog.GetSafeHwnd()->Raise();
        nuvtest::PumpRounds(20);
        nuvtest::KeepPicture(*dialog.GetSafeHwnd(), "duvodi-revision-tree");
        window.End(IDOK);
      },
      duvodi::CRevisionHistoryTreeDlg::IDD);
  ASSERT_TRUE(nuvtest::CMenuUser().ChooseMenuId(*frame, platform::ui::WxId(kRevisionTree)));
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  std::vector<std::string> expectedRoots;
  for (int n = 1; n <= described; ++n) expectedRoots.push_back(std::to_string(n));
  EXPECT_EQ(roots, expectedRoots);
  EXPECT_EQ(number, std::to_string(described));
  EXPECT_EQ(author, "Alice");
  EXPECT_EQ(description, "premiere passe");
  EXPECT_EQ(changes, std::vector<std::string>{shortcut});
  EXPECT_EQ(responses, std::vector<std::string>{caption});
  EXPECT_EQ(again, changes) << "a second expansion adds nothing";

  // Ctrl+H in the response list: the revision that changed the response.
  question = Select(index);
  ASSERT_NE(question, nullptr);
  page = question->GetClosedPage();
  ASSERT_NE(page, nullptr);
  duvodi::CResponseList& list = *page->List();
  ClickOn(*list.Body(), wxPoint(200, list.Body()->GetClientSize().y - 4));
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return wxWindow::FindFocus() == list.Body(); }, 3000));
  list.SelectRow(0);
  std::vector<int> listed;
  wxString title;
  nuvtest::Prompter().AnswerDialog(
      [&](ui::CModalWindow& window) {
        auto& dialog = dynamic_cast<duvodi::CRevisionHistoryDlg&>(window);
        listed = dialog.ListedRevisions();
        title = dialog.GetSafeHwnd()->GetLabel();
        window.End(IDOK);
      },
      duvodi::CRevisionHistoryDlg::IDD);
  Key('H', wxMOD_CONTROL);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  EXPECT_EQ(listed, std::vector<int>{described - 1});
  EXPECT_EQ(title, wxString::FromUTF8("Historique des révisions " + caption));
  EXPECT_TRUE(Model().GetRevision(described - 1).IsModalityModified(response));
}

// The tree's texts for what a revision names but the questionnaire no longer holds.
TEST_F(RevisionHistoryTest, ObjectsGoneSinceTheirRevisionAreNamedWithTheirIds) {
  CQuestionnaire& q = Model();
  q.DeleteRevisions();
  auto first = std::make_unique<CRevision>(1, "Bob", CRevision::Now());
  first->ModifyQuestion(987001);
  first->ModifyModality(987002);
  first->ModifyRouting(987003);
  // A routing from the first question to the second.
  const int source = 0;
  auto kept = std::make_unique<CFiltre>();
  kept->SetCodeQuestionDepart(q.GetQuestion(source).GetCodeQuestion());
  kept->SetCodeQuestionArrivee(q.GetQuestion(1).GetCodeQuestion());
  kept->SetTypeFiltre(CFiltre::kAllerA);
  const int routing = q.AddFiltre(std::move(kept));
  first->ModifyRouting(q.GetFiltre(routing).GetCodeFiltre());
  // A routing whose start question went.
  auto orphan = std::make_unique<CFiltre>(q.GetFiltre(routing));
  orphan->SetCodeFiltre(0);
  orphan->SetCodeQuestionDepart(987004);
  const int added = q.AddFiltre(std::move(orphan));
  first->ModifyRouting(q.GetFiltre(added).GetCodeFiltre());
  q.AddRevision(std::move(first));
  EXPECT_FALSE(MenuEnabled(kRevisionTree)) << "one revision: nothing earlier to show";
  q.AddRevision(std::make_unique<CRevision>(2, "Carl", CRevision::Now()));
  std::vector<std::string> changes;
  nuvtest::Prompter().AnswerDialog(
      [&](ui::CModalWindow& window) {
        auto& dialog = dynamic_cast<duvodi::CRevisionHistoryTreeDlg&>(window);
        wxTreeCtrl& tree = *dialog.GetTree();
        tree.Expand(tree.GetSelection());
        changes = Children(tree, tree.GetSelection());
        window.End(IDOK);
      },
      duvodi::CRevisionHistoryTreeDlg::IDD);
  ASSERT_TRUE(nuvtest::CMenuUser().ChooseMenuId(*frame, platform::ui::WxId(kRevisionTree)));
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  EXPECT_EQ(changes, (std::vector<std::string>{
                         "<question supprimée> id: 987001", "<modalité supprimée> id: 987002",
                         "<filtre supprimé> id: 987003", "<routing> " + q.GetQuestion(source).GetShortcut(),
                         "<filtre supprimé> d'une question supprimée: 987004"}));
}

// Two routings made with the routing list's button and a question pasted
// in the tree, then saved: the revision tree names each by its real id,
// the routings by their start question and the pasted question by its
// shortcut, with no "<filtre supprimé> id: 0".
TEST_F(RevisionHistoryTest, RoutingsCreatedAndAQuestionPastedAreNamedInTheRevisionTree) {
  const int index = ClosedQuestion();
  ASSERT_GE(index, 0);
  ASSERT_NE(Select(index), nullptr);
  const std::string start = Live(index).GetShortcut();
  // Copied and pasted through the frame's Edition commands, the tree focused.
  app->GetLeftView(false)->GetTree()->SetFocus();
  nuvtest::PumpRounds(5);
  const int before = Model().GetNbreQuestion();
  ASSERT_TRUE(nuvtest::CMenuUser().ChooseMenuId(*frame, platform::ui::WxId(ui::ID_EDIT_COPY)));
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return app->GetLeftView(false)->CanPaste(); }));
  ASSERT_TRUE(nuvtest::CMenuUser().ChooseMenuId(*frame, platform::ui::WxId(ui::ID_EDIT_PASTE)));
  ASSERT_EQ(Model().GetNbreQuestion(), before + 1);
  const std::string pasted = Live(before).GetShortcut();
  // Routing mode; two clicks on "Insérer" with the question selected.
  ASSERT_NE(Select(index), nullptr);
  Accelerator("Ctrl+R");
  ASSERT_EQ(app->GetMode(), 1);
  auto* list = dynamic_cast<duvodi::routing::CRightTopRoutingView*>(app->GetRoutingListView());
  ASSERT_NE(list, nullptr);
  wxWindow* insert = list->FindWindow(duvodi::routing::CRightTopRoutingView::IDC_INSERT);
  ASSERT_NE(insert, nullptr);
  const int routings = app->GetWorkingCopy()->GetNbreFiltre();
  for (int i = 0; i < 2; ++i) ClickOn(*insert);
  ASSERT_EQ(app->GetWorkingCopy()->GetNbreFiltre(), routings + 2);
  std::vector<std::int32_t> ids;
  for (int r = routings; r < routings + 2; ++r) ids.push_back(app->GetWorkingCopy()->GetFiltre(r).GetCodeFiltre());
  // Routing mode edits the working copy; every note goes to the main
  // questionnaire's revision, which the save writes.
  CQuestionnaire& main = *app->GetMainQuestionnaire();
  const CRevision& noted = main.GetRevision(main.GetRevisionCount() - 1);
  for (std::int32_t id : ids) EXPECT_TRUE(id != 0 && noted.IsRoutingModified(id)) << id;
  EXPECT_FALSE(noted.IsRoutingModified(0));
  EXPECT_TRUE(noted.IsQuestionModified(Live(before).GetCodeQuestion()));
  // The new routings lead nowhere yet: the save goes on past the check.
  nuvtest::Prompter().AnswerMessage(IDYES, "quand même");
  duvodi::testing::AnswerRevision("deux filtres, une question collée");
  ASSERT_TRUE(nuvtest::CMenuUser().ChooseMenuId(*frame, platform::ui::WxId(ui::ID_FILE_SAVE)));
  ASSERT_EQ(nuvtest::Prompter().Pending(), 0u);
  ASSERT_TRUE(app->OpenQuestionnaire(sample, false));
  std::vector<std::string> changes;
  nuvtest::Prompter().AnswerDialog(
      [&](ui::CModalWindow& window) {
        auto& dialog = dynamic_cast<duvodi::CRevisionHistoryTreeDlg&>(window);
        ASSERT_TRUE(nuvtest::PumpUntil([&] { return dialog.GetSafeHwnd()->IsShownOnScreen(); }));
        wxTreeCtrl& tree = *dialog.GetTree();
        const wxTreeItemId selected = tree.GetSelection();
        ASSERT_TRUE(selected.IsOk());
        tree.Expand(selected);
        changes = Children(tree, selected);
        dialog.GetSafeHwnd()->Raise();
        nuvtest::PumpRounds(20);
        nuvtest::KeepPicture(*dialog.GetSafeHwnd(), "duvodi-revision-tree-routings");
        window.End(IDOK);
      },
      duvodi::CRevisionHistoryTreeDlg::IDD);
  ASSERT_TRUE(nuvtest::CMenuUser().ChooseMenuId(*frame, platform::ui::WxId(kRevisionTree)));
  std::string all;
  for (const std::string& c : changes) all += c + "\n";
  EXPECT_NE(std::find(changes.begin(), changes.end(), pasted), changes.end()) << all;
  EXPECT_EQ(std::count_if(changes.begin(), changes.end(),
                          [&](const std::string& c) { return c == "<routing> " + start; }),
            2)
      << all;
  EXPECT_EQ(all.find("id: 0"), std::string::npos) << all;
}

namespace {

// The newest revision of a .qes as Python's sqlite3 and XML reader see it:
// "questions|routings", each the sorted ids, comma-separated.
std::string NewestRevisionIds(const std::string& file, nuvtest::CTempFolder& folder) {
  const std::string script = folder.File("revision.py");
  std::ofstream(script) << R"(import re, sqlite3, sys
import xml.etree.ElementTree as E
c = sqlite3.connect(sys.argv[1])
data = c.execute('SELECT NuvDonnees FROM "NUV Revision" ORDER BY Numero DESC LIMIT 1').fetchone()[0]
root = E.fromstring(data)
def ids(name):
    return ','.join(str(i) for i in sorted(set(int(x) for x in re.findall(r'-?\d+', root.get(name, '')))))
print(ids('Questions') + '|' + ids('Routings'))
)";
  std::string out;
  if (FILE* pipe = ::popen(("python3 '" + script + "' '" + file + "' 2>&1").c_str(), "r")) {
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
    ::pclose(pipe);
  }
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

// A local library of one category holding one closed question, AVIS.
bool MakeOneQuestionLibrary(const std::string& path) {
  constexpr std::uint32_t kFrench = 0x040C;
  CDBLibrary library(path);
  CLibCategory category;
  category.m_name = "Satisfaction";
  if (!library.Create() || !library.SaveCategory(category)) return false;
  auto q = NewCategoryQuestionnaire(kFrench);
  auto question = std::make_unique<CQuestion>(nuv::kElementQuestion, nuv::kTypeClosed, "AVIS");
  question->SetCodeQuestion(q->NewQuestionId());
  question->SetLevel(1);
  question->SetLongCaption(kFrench, "Votre avis ?");
  for (const char* text : {"Bon", "Mauvais"}) question->AddModalite(std::make_unique<CModalite>(q->NewResponseId(), text));
  q->AddQuestion(std::move(question));
  return SaveCategoryQuestionnaire(*q, path, category.m_categoryId);
}

// Steps run from timer ticks, so the pointer goes on moving while a drag
// runs its own loop.
class CDragSteps : public wxTimer {
 public:
  std::vector<std::function<void()>> steps;
  std::size_t next = 0;
  void Notify() override {
    if (next < steps.size()) steps[next++]();
    if (next >= steps.size()) Stop();
  }
  bool Done() const { return next >= steps.size(); }
};

wxPoint CentreOnScreen(wxTreeCtrl& tree, const wxTreeItemId& item) {
  wxRect rect;
  tree.GetBoundingRect(item, rect, true);
  return tree.ClientToScreen(wxPoint(rect.x + rect.width / 2, rect.y + rect.height / 2));
}

std::set<std::int32_t> QuestionIds(const CQuestionnaire& q) {
  std::set<std::int32_t> ids;
  for (int i = 0; i < q.GetNbreQuestion(); ++i) ids.insert(q.GetQuestion(i).GetCodeQuestion());
  return ids;
}

std::string Joined(const std::set<std::int32_t>& ids) {
  std::string text;
  for (std::int32_t id : ids) text += (text.empty() ? "" : ",") + std::to_string(id);
  return text;
}

}  // namespace

// Sittings driven through the real keys, buttons and pointer: routing mode
// (R) and back (Q), a routing made with "Insérer" (m) or deleted with
// "Supprimer" (d, the last one made), a question copied and pasted in the
// tree (p), dragged from the library browser onto the tree (l), moved down
// (v) or deleted (x) with the tree pane's buttons, and Ctrl+S (S), in
// several orders. After each, the newest revision in the
// file, read by Python, lists exactly the routings and questions touched,
// whichever mode each change and each save was made in.
TEST_F(RevisionHistoryTest, EverySittingsChangesAreInTheSavedRevisionWhateverTheModeOrder) {
  ASSERT_GE(ClosedQuestion(), 0);
  const std::string closed = Live(ClosedQuestion()).GetShortcut();
  // Questions without routings, moved and deleted; their indexes change as
  // the tree is saved, their shortcuts do not.
  auto indexOf = [&](const std::string& shortcut) {
    for (int i = 0; i < Model().GetNbreQuestion(); ++i)
      if (Live(i).GetShortcut() == shortcut) return i;
    return -1;
  };
  const std::string library = folder.File("biblio.bib");
  ASSERT_TRUE(MakeOneQuestionLibrary(library));
  duvodi::CIniFile().SetLibraryPath(library);
  struct Forget {
    ~Forget() { duvodi::CIniFile().SetLibraryPath(""); }
  } forget;
  struct Row {
    const char* name;
    const char* steps;
  } rows[] = {
      {"two made, back, a paste, saved in question mode", "RmmQpS"},
      {"saved in routing mode, then again in question mode", "RmSQS"},
      {"made and saved, deleted, saved after going back", "RmSdQS"},
      {"a paste, then a routing saved in routing mode", "pRmS"},
      {"made and deleted before any save", "RmdQS"},
      {"a paste saved, then a routing after several switches", "pSRmQRQS"},
      {"dropped from the library, then a routing saved in routing mode", "lRmS"},
      {"moved and deleted, saved, then a routing saved after going back", "vxSRmQS"},
      {"a routing made and deleted, then a drop, a move and a delete", "RmdQlvxS"},
  };
  int row = 0;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    ASSERT_TRUE(app->OpenQuestionnaire(sample, false));
    const std::string path = folder.File("sitting" + std::to_string(row++) + ".qes");
    nuvtest::Prompter().AnswerFile({path}, 1);
    duvodi::testing::AnswerRevision(r.name);
    ASSERT_TRUE(app->DoSaveAs());
    ASSERT_EQ(nuvtest::Prompter().Pending(), 0u);
    std::set<std::int32_t> questions, routings;
    std::vector<int> made;  // live routings made in the sitting, by index; they lead nowhere
    for (const char* step = r.steps; *step; ++step) {
      SCOPED_TRACE(std::string("step ") + *step);
      switch (*step) {
        case 'R':
          ASSERT_NE(Select(indexOf(closed)), nullptr);
          Accelerator("Ctrl+R");
          ASSERT_EQ(app->GetMode(), 1);
          break;
        case 'Q':
          if (!made.empty()) nuvtest::Prompter().AnswerMessage(IDYES, "quand même changer de mode");
          Accelerator("Ctrl+Q");
          ASSERT_EQ(app->GetMode(), 0);
          break;
        case 'm': {
          auto* list = dynamic_cast<duvodi::routing::CRightTopRoutingView*>(app->GetRoutingListView());
          ASSERT_NE(list, nullptr);
          const int before = app->GetWorkingCopy()->GetNbreFiltre();
          ClickOn(*list->FindWindow(duvodi::routing::CRightTopRoutingView::IDC_INSERT));
          ASSERT_EQ(app->GetWorkingCopy()->GetNbreFiltre(), before + 1);
          made.push_back(before);
          routings.insert(app->GetWorkingCopy()->GetFiltre(before).GetCodeFiltre());
          break;
        }
        case 'd': {
          auto* list = dynamic_cast<duvodi::routing::CRightTopRoutingView*>(app->GetRoutingListView());
          ASSERT_NE(list, nullptr);
          ASSERT_FALSE(made.empty());
          list->RevealRouting(made.back());
          nuvtest::PumpRounds(5);
          ClickOn(*list->FindWindow(duvodi::routing::CRightTopRoutingView::IDC_DELETE));
          ASSERT_TRUE(app->GetWorkingCopy()->GetFiltre(made.back()).IsDeleted());
          made.pop_back();
          break;
        }
        case 'p': {
          ASSERT_NE(Select(indexOf(closed)), nullptr);
          app->GetLeftView(false)->GetTree()->SetFocus();
          nuvtest::PumpRounds(5);
          const int before = Model().GetNbreQuestion();
          // Copied without its routings, which would lead nowhere too.
          if (!made.empty()) nuvtest::Prompter().AnswerMessage(IDNO, "copier les filtres");
          ASSERT_TRUE(nuvtest::CMenuUser().ChooseMenuId(*frame, platform::ui::WxId(ui::ID_EDIT_COPY)));
          ASSERT_TRUE(nuvtest::PumpUntil([&] { return app->GetLeftView(false)->CanPaste(); }));
          ASSERT_TRUE(nuvtest::CMenuUser().ChooseMenuId(*frame, platform::ui::WxId(ui::ID_EDIT_PASTE)));
          ASSERT_EQ(Model().GetNbreQuestion(), before + 1);
          questions.insert(Live(before).GetCodeQuestion());
          break;
        }
        case 'l': {
          duvodi::CLeftView& view = *app->GetLeftView(false);
          ASSERT_TRUE(Focus(*view.GetTree()));
          wxUIActionSimulator().Char('b', wxMOD_CONTROL);
          ASSERT_TRUE(nuvtest::PumpUntil([&] {
            return app->GetLibraryBrowser() && app->GetLibraryBrowser()->GetSafeHwnd() &&
                   app->GetLibraryBrowser()->GetSafeHwnd()->IsShownOnScreen();
          }));
          nuvtest::PumpRounds(20);
          duvodi::CLibMainDlg& browser = *app->GetLibraryBrowser();
          duvodi::CKeyedTree& shelf = *browser.GetTree();
          const wxTreeItemId avis = duvodi::FindTreeItemByData(shelf, 0);
          ASSERT_TRUE(avis.IsOk());
          const wxTreeItemId on = view.GetTree()->GetFirstVisibleItem();
          ASSERT_TRUE(on.IsOk());
          const wxPoint from = CentreOnScreen(shelf, avis), to = CentreOnScreen(*view.GetTree(), on);
          const std::set<std::int32_t> before = QuestionIds(Model());
          CDragSteps drag;
          wxUIActionSimulator mouse;
          drag.steps.push_back([&] { mouse.MouseMove(from); });
          drag.steps.push_back([&] { mouse.MouseDown(); });
          for (int i = 1; i <= 12; ++i) drag.steps.push_back([&, i] { mouse.MouseMove(from + (to - from) * i / 12); });
          drag.steps.push_back([&] { mouse.MouseMove(to + wxPoint(1, 1)); });
          drag.steps.push_back([&] { mouse.MouseUp(); });
          drag.Start(60);
          ASSERT_TRUE(nuvtest::PumpUntil([&] { return drag.Done(); }, 15000));
          ASSERT_TRUE(nuvtest::PumpUntil([&] { return QuestionIds(Model()).size() == before.size() + 1; }, 5000))
              << "the drop took nothing";
          for (std::int32_t id : QuestionIds(Model()))
            if (!before.count(id)) questions.insert(id);
          browser.GetSafeHwnd()->Close();
          ASSERT_TRUE(nuvtest::PumpUntil([&] {
            return !app->GetLibraryBrowser() || !app->GetLibraryBrowser()->GetSafeHwnd() ||
                   !app->GetLibraryBrowser()->GetSafeHwnd()->IsShownOnScreen();
          }));
          break;
        }
        case 'v':
        case 'x': {
          const int at = indexOf(*step == 'v' ? "TASSES" : "POURQUOI");
          ASSERT_GE(at, 0);
          ASSERT_NE(Select(at), nullptr);
          duvodi::CLeftView& view = *app->GetLeftView(false);
          auto* button = wxWindow::FindWindowById(*step == 'v' ? duvodi::CLeftView::kMoveDown : duvodi::CLeftView::kDelete,
                                                  &view);
          ASSERT_NE(button, nullptr);
          const int steps = Steps();
          if (*step == 'x') nuvtest::Prompter().AnswerMessage(IDYES, "supprimer cet élément");
          ClickOn(*button);
          ASSERT_EQ(Steps(), steps + 1);
          if (*step == 'x') {
            ASSERT_FALSE(duvodi::FindTreeItemByData(*view.GetTree(), at).IsOk());
          }
          questions.insert(Live(at).GetCodeQuestion());
          break;
        }
        case 'S': {
          // Routings leading nowhere: the save asks, and in question mode
          // shows them in routing mode first.
          if (!made.empty()) nuvtest::Prompter().AnswerMessage(IDYES, "quand même");
          const int mode = app->GetMode();
          Accelerator("Ctrl+S");
          ASSERT_EQ(nuvtest::Prompter().Pending(), 0u);
          ASSERT_FALSE(app->GetDocument().Flags().AnyPart());
          if (mode == 0 && !made.empty()) {
            ASSERT_EQ(app->GetMode(), 1);
            nuvtest::Prompter().AnswerMessage(IDYES, "quand même changer de mode");
            Accelerator("Ctrl+Q");
            ASSERT_EQ(app->GetMode(), 0);
          }
          break;
        }
        default:
          FAIL() << "no step " << *step;
      }
      ASSERT_EQ(nuvtest::Prompter().Pending(), 0u);
    }
    EXPECT_EQ(NewestRevisionIds(path, folder), Joined(questions) + "|" + Joined(routings));
  }
}

// A second Save As in the sitting shows the description typed at the first,
// and OK keeps it in the file.
TEST_F(RevisionHistoryTest, ASecondSaveAsKeepsTheDescriptionAlreadyTyped) {
  const std::string first = folder.File("premier.qes");
  nuvtest::Prompter().AnswerFile({first}, 1);
  duvodi::testing::AnswerRevision("notes du premier enregistrement");
  ASSERT_TRUE(app->DoSaveAs());
  const std::string second = folder.File("second.qes");
  nuvtest::Prompter().AnswerFile({second}, 1);
  std::string shown;
  nuvtest::Prompter().AnswerDialog(
      [&](ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        user.Ready();
        auto& dialog = dynamic_cast<duvodi::CRevisionDlg&>(window);
        shown = dialog.GetDlgItemText(duvodi::CRevisionDlg::IDC_DESCRIPTION);
        // One language: its title and buttons are French like its labels.
        EXPECT_EQ(dialog.Title(), "R\xC3\xA9visions");
        EXPECT_EQ(dialog.GetDlgItemText(IDCANCEL), "Annuler");
        ASSERT_TRUE(user.Click(IDOK));
        ASSERT_TRUE(user.WaitClosed());
      },
      duvodi::CRevisionDlg::IDD);
  ASSERT_TRUE(app->DoSaveAs());
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  EXPECT_EQ(shown, "notes du premier enregistrement");
  std::string out;
  if (FILE* pipe = ::popen(("sqlite3 '" + second + "' 'SELECT NuvDonnees FROM \"NUV Revision\"'").c_str(), "r")) {
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
    ::pclose(pipe);
  }
  EXPECT_NE(out.find("Description=\"notes du premier enregistrement\""), std::string::npos) << out;
}

// Affichage › "Afficher les filtres à la question cible": every routing of the
// sample that names a question shows under it ("De <start> : <action>"), a
// jump to the end under the end item, with its kind's icon; Ctrl+H on one
// lists the revisions that changed that routing. Back to the start display,
// the routings stand under their start questions again.
namespace {

// The bundled sample as the programs ship it, with its routings.
class RoutingsAtTargetTest : public RevisionHistoryTest {
 protected:
  std::unique_ptr<CQuestionnaire> Sample() override { return nuvsample::MakeCoffeeSurvey(); }
};

}  // namespace

TEST_F(RoutingsAtTargetTest, EveryRoutingShowsUnderItsTargetAndCtrlHListsItsRevisions) {
  CQuestionnaire& q = Model();
  duvodi::CLeftView* view = app->GetLeftView(false);
  ASSERT_NE(view, nullptr);
  wxTreeCtrl& tree = *view->GetTree();
  // What the tree shows under each item: the routings' texts and icons.
  const auto routingItems = [&] {
    std::vector<std::tuple<std::string, std::string, int>> found;  // holder, text, image
    for (wxTreeItemId i = GetNextTreeItem(*view->GetTree(), tree.GetRootItem()); i.IsOk();
         i = GetNextTreeItem(*view->GetTree(), i)) {
      const std::int32_t key = view->GetTree()->GetKey(i);
      if (key > -2) continue;
      const std::int32_t parent = view->GetTree()->GetKey(tree.GetItemParent(i));
      found.emplace_back(parent == duvodi::CLeftView::kEndPlaceholder ? "{Fin}" : q.GetQuestion(parent).GetShortcut(),
                         tree.GetItemText(i).utf8_string(), tree.GetItemImage(i));
    }
    std::sort(found.begin(), found.end());
    return found;
  };
  // A jump to the end, which the sample lacks.
  {
    auto end = std::make_unique<CFiltre>();
    end->SetCodeQuestionDepart(q.GetQuestion(1).GetCodeQuestion());
    end->SetCodeQuestionArrivee(-1);
    end->SetTypeFiltre(CFiltre::kAllerA);
    q.AddFiltre(std::move(end));
  }
  // The oracle: the sample's routings read straight from the model; one
  // that names no question (a message, a script) stays at its start.
  const auto namesTarget = [](const CFiltre& f) {
    const int t = f.GetTypeFiltre();
    return t == 0 || t == 1 || t == 3 || t == 4 || t == 5 || t == 11 || t == 13 || t == 15 || t == 17 || t == 18 ||
           t == 19 || t == 22 || t == 23;
  };
  const auto shortcut = [&](std::int32_t id) {
    int index = -1;
    return id == -1 ? std::string("{Fin}") : q.FindQuestionById(id, index) ? q.GetQuestion(index).GetShortcut() : "?";
  };
  std::vector<std::tuple<std::string, std::string, int>> atTarget;
  int routed = 0;
  for (int r = 0; r < q.GetNbreFiltre(); ++r) {
    const CFiltre& f = q.GetFiltre(r);
    if (f.IsDeleted()) continue;
    ++routed;
    int start = -1;
    ASSERT_TRUE(q.FindQuestionById(f.GetCodeQuestionDepart(), start));
    atTarget.emplace_back(shortcut(namesTarget(f) ? f.GetCodeQuestionArrivee() : f.GetCodeQuestionDepart()),
                          "De " + q.GetQuestion(start).GetShortcut() + " : " +
                              duvodi::FormatRoutingAction(q, q.GetQuestion(start), f),
                          duvodi::CUtilArbre::kFirstRoutingImage + f.GetTypeFiltre());
  }
  ASSERT_GT(routed, 3);
  std::sort(atTarget.begin(), atTarget.end());
  duvodi::testing::ChooseFromBar(*frame, 33088);
  EXPECT_EQ(routingItems(), atTarget);
  EXPECT_EQ(std::count_if(atTarget.begin(), atTarget.end(), [](const auto& t) { return std::get<0>(t) == "{Fin}"; }), 1);

  // Ctrl+H on the first routing at its target.
  wxTreeItemId item;
  for (wxTreeItemId i = GetNextTreeItem(*view->GetTree(), tree.GetRootItem()); i.IsOk() && !item.IsOk();
       i = GetNextTreeItem(*view->GetTree(), i))
    if (view->GetTree()->GetKey(i) <= -2) item = i;
  ASSERT_TRUE(item.IsOk());
  const int routing = -view->GetTree()->GetKey(item) - 2;
  q.DeleteRevisions();
  q.AddRevision(std::make_unique<CRevision>(1, "Bob", CRevision::Now()));
  q.GetAdrRevision(0)->ModifyRouting(q.GetFiltre(routing).GetCodeFiltre());
  q.AddRevision(std::make_unique<CRevision>(2, "carl", CRevision::Now()));
  q.GetAdrRevision(1)->ModifyQuestion(q.GetQuestion(0).GetCodeQuestion());
  q.AddRevision(std::make_unique<CRevision>(3, "alice", CRevision::Now()));
  tree.EnsureVisible(item);
  nuvtest::PumpRounds(5);
  ASSERT_TRUE(ClickOn(tree, nuvtest::ItemPoint(tree, item)));
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return tree.GetFocusedItem() == item; }, 3000));
  std::vector<int> listed;
  nuvtest::Prompter().AnswerDialog(
      [&](ui::CModalWindow& window) {
        listed = dynamic_cast<duvodi::CRevisionHistoryDlg&>(window).ListedRevisions();
        window.End(IDOK);
      },
      duvodi::CRevisionHistoryDlg::IDD);
  Key('H', wxMOD_CONTROL);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  EXPECT_EQ(listed, std::vector<int>{0});
  nuvtest::KeepPicture(*frame, "duvodi-routings-at-target");

  // Back at the start questions, each under its own start.
  duvodi::testing::ChooseFromBar(*frame, 33087);
  int atStart = 0;
  for (wxTreeItemId i = GetNextTreeItem(*view->GetTree(), tree.GetRootItem()); i.IsOk();
       i = GetNextTreeItem(*view->GetTree(), i)) {
    const std::int32_t key = view->GetTree()->GetKey(i);
    if (key > -2) continue;
    ++atStart;
    EXPECT_EQ(q.GetQuestion(view->GetTree()->GetKey(tree.GetItemParent(i))).GetCodeQuestion(),
              q.GetFiltre(-key - 2).GetCodeQuestionDepart());
  }
  EXPECT_EQ(atStart, routed);
}
