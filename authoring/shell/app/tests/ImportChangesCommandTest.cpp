// The tree's "Importer les modifications d'un autre fichier..." on the
// bundled sample: the caret's chapter taken from another file through the
// validation dialog, the tree showing the new question, one undo step.
#include <wx/menu.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "authoring/document/RoutingActions.h"
#include "authoring/properties/ImportChangesValidationDlg.h"
#include "authoring/shell/app/tests/QuestionPageFixture.h"
#include "samples/SampleFixture.h"
#include "authoring/shell/app/tests/FrameUser.h"
#include "nuvcmn/Filtre.h"
#include "platform/ui/testing/KeepPicture.h"

using namespace pagetest;

namespace {

// Drives the tree popup's import command on a sample questionnaire and checks its effect on the
// model, the tree, the undo list and the saved file. Both tests build a second questionnaire in
// memory, save it in exchange form, and queue a file answer and a dialog answer before choosing
// the command, because those handlers run while the command does. One test accepts the validation
// dialog and then undoes the import; the other records the routings listed and cancels. State is
// captured before the command so that it can be compared afterwards.
constexpr unsigned kIdImportChanges = 33140, kIdInsertKvc = 33101;

class ImportChangesCommandTest : public QuestionPageTest {
 protected:
  // Falls back to the built-in sample when the bundled one does not load; the error text is
  // dropped, so the tests run on either and look up chapters and routings instead of naming them.
  std::unique_ptr<CQuestionnaire> Sample() override {
    std::string error;
    auto q = nuvtest::LoadBundledSample(error);
    return q ? std::move(q) : duvodi::MakeSampleQuestionnaire();
  }
  // Writes the tree as text by recursion: each shortcut, its children in brackets, then a space. A
  // chapter C holding Q1 and Q2 gives "C(Q1 Q2 ) ", so a shortcut followed by " )" is the last
  // child of its parent.
  std::string TreeShape(const wxTreeItemId& item = {}) {
    duvodi::CMultiTree& tree = *app->GetLeftView(false)->GetTree();
    std::string out;
    for (const wxTreeItemId& child : tree.ChildrenOf(item)) {
      const int key = tree.GetKey(child);
      // An item with a negative key stands for no question, so it is left out together with
      // everything below it.
      if (key < 0) continue;
      out += Live(key).GetShortcut();
      const std::string inner = TreeShape(child);
      if (!inner.empty()) out += "(" + inner + ")";
      out += " ";
    }
    return out;
  }
};

}  // namespace

TEST_F(ImportChangesCommandTest, TheSectionComesFromTheOtherFileAndOneUndoTakesItBack) {
  // The tree's menu names the import by its own id, not the KVC command's.
  wxMenu popup;
  app->GetLeftView(false)->BuildContextMenu(popup);
  wxMenuItem* import = popup.FindItem(ui::WxId(kIdImportChanges));
  ASSERT_NE(import, nullptr);
  EXPECT_EQ(import->GetItemLabelText(), wxString::FromUTF8("Importer les modifications d'un autre fichier..."));
  EXPECT_EQ(popup.FindItem(ui::WxId(kIdInsertKvc)), nullptr);

  CQuestionnaire& model = Model();
  int chapter = -1;
  // The second condition stops the loop at the first chapter found.
  for (int i = 0; i < model.GetNbreQuestion() && chapter < 0; ++i)
    if (Live(i).GetTypeElement() == nuv::kElementChapter) chapter = i;
  ASSERT_GE(chapter, 0);
  app->GetDocument().RefreshWorkingCopy();
  const CQuestionnaire& working = *app->GetDocument().GetWorkingCopy();
  // The position is looked up again by shortcut, so the test does not rely on the model and its
  // working copy sharing the same indexes.
  const int at = working.FindQuestionByShortcut(Live(chapter).GetShortcut());
  const int below = working.DonnerNbreSousQuestion(at);
  // At least one element below the chapter is needed, since the code below reads question 1 of the
  // source as the chapter's first question.
  ASSERT_GE(below, 1);
  // The other file: the chapter with its first question's caption changed and one question more.
  CQuestionnaire source;
  source.CopyLanguageInformation(model);
  // Both ends are included: with the chapter at 4 and 3 elements below it, 4 to 7 are cloned, and
  // the chapter becomes element 0 of the source.
  for (int i = at; i <= at + below; ++i) source.AddQuestion(working.GetQuestion(i).Clone());
  const std::string first = source.GetQuestion(1).GetShortcut();
  source.GetAdrQuestion(1)->SetLongCaption(model.GetCurrentLanguage(), "Libellé importé");
  auto added = std::make_unique<CQuestion>(nuv::kElementQuestion, nuv::kTypeOpen, "IMPORTEE");
  added->SetCodeQuestion(9000);
  // The level of the chapter's first question makes the new one its sibling, still inside the
  // chapter.
  added->SetLevel(source.GetQuestion(1).GetLevel());
  source.AddQuestion(std::move(added));
  const std::string file = folder.File("changes.qex");
  ASSERT_TRUE(source.SaveToExchangeFormat(file, folder.File("changes.tmp/")));

  const std::string before = TreeShape();
  const std::string caption = model.GetQuestion(model.FindQuestionByShortcut(first)).GetLongCaption();
  const int steps = Steps(), questions = model.GetNbreQuestion();
  // ChooseFromTreePopup right-clicks the focused or selected item, so this selection decides which
  // section the import is for.
  Select(chapter);
  nuvtest::Prompter().AnswerFile({file});
  nuvtest::Prompter().AnswerDialog(
      [](ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        ASSERT_TRUE(user.Click(IDOK));
      },
      duvodi::CImportChangesValidationDlg::IDD);
  duvodi::CMultiTree& tree = *app->GetLeftView(false)->GetTree();
  duvodi::testing::ChooseFromTreePopup(tree, kIdImportChanges);
  nuvtest::PumpRounds(5);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  // Asserted, not just expected, because the next line reads the element at index `questions`,
  // which exists only if the import added one.
  ASSERT_EQ(model.GetNbreQuestion(), questions + 1);
  EXPECT_EQ(Live(questions).GetShortcut(), "IMPORTEE");
  EXPECT_EQ(model.GetQuestion(model.FindQuestionByShortcut(first)).GetLongCaption(), "Libellé importé");
  const std::string after = TreeShape();
  // The new question is last in the model's list, yet the tree must show it as the last child of
  // its section.
  EXPECT_NE(after.find("IMPORTEE )"), std::string::npos) << after;
  // The changed caption and the added question together count as one step, so the single Undo
  // below has to restore both.
  EXPECT_EQ(Steps(), steps + 1);
  Undo();
  EXPECT_EQ(TreeShape(), before);
  EXPECT_EQ(model.GetQuestion(model.FindQuestionByShortcut(first)).GetLongCaption(), caption);
}

namespace {

// The XML of every member of a .qex as Python's reader sees it, each element
// with its attributes sorted, so that two files compare by content.
std::string XmlOf(const std::string& file, nuvtest::CTempFolder& folder) {
  const std::string script = folder.File("xmlof.py");
  // The stream is a temporary, so the script is flushed and closed at the end of this statement,
  // before Python is started on it.
  std::ofstream(script) << "import sys, zipfile, xml.etree.ElementTree as ET\n"
                           "def walk(e, out):\n"
                           "    out.append('<%s %s>%s' % (e.tag, sorted(e.attrib.items()), (e.text or '').strip()))\n"
                           "    for c in e: walk(c, out)\n"
                           "out = []\n"
                           "with zipfile.ZipFile(sys.argv[1]) as z:\n"
                           "    for name in sorted(z.namelist()):\n"
                           "        data = z.read(name)\n"
                           "        out.append('== ' + name)\n"
                           "        if data.lstrip().startswith(b'<'): walk(ET.fromstring(data), out)\n"
                           "        else: out.append(str(len(data)))\n"
                           "print('\\n'.join(out))\n";
  std::string text;
  // Error output is merged into the result, so a failing script returns its message as the text;
  // if the pipe cannot be opened the result is empty.
  if (FILE* pipe = ::popen(("python3 '" + script + "' '" + file + "' 2>&1").c_str(), "r")) {
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
    ::pclose(pipe);
  }
  return text;
}

}  // namespace

// A section whose routings differ in the other file: the validation lists
// the routing deleted, the one changed and the one added, by start question
// and action; Annuler leaves the questionnaire and its file as they were.
TEST_F(ImportChangesCommandTest, TheValidationListsTheSectionsRoutingsAndAnnulerLeavesTheFile) {
  CQuestionnaire& model = Model();
  app->GetDocument().RefreshWorkingCopy();
  // A copy: the import makes the working copy anew.
  const CQuestionnaire working(*app->GetDocument().GetWorkingCopy());
  // The chapter with the most routings starting in it.
  const auto routingsIn = [&](int chapter) {
    // Collects the routings whose start question lies in the chapter, ends included: a chapter at
    // 5 with 3 elements below covers 5 to 8. Deleted routings and those whose start question is
    // not found are left out.
    std::vector<int> out;
    const int end = chapter + working.DonnerNbreSousQuestion(chapter);
    for (int r = 0; r < working.GetNbreFiltre(); ++r) {
      int start = -1;
      if (!working.GetFiltre(r).IsDeleted() && working.FindQuestionById(working.GetFiltre(r).GetCodeQuestionDepart(), start) &&
          start >= chapter && start <= end)
        out.push_back(r);
    }
    return out;
  };
  int chapter = -1;
  for (int i = 0; i < working.GetNbreQuestion(); ++i)
    if (working.GetQuestion(i).GetTypeElement() == nuv::kElementChapter &&
        (chapter < 0 || routingsIn(i).size() > routingsIn(chapter).size()))
      chapter = i;
  ASSERT_GE(chapter, 0);
  const std::vector<int> routings = routingsIn(chapter);
  // Two are needed, one to leave out of the other file and one to change.
  ASSERT_GE(routings.size(), 2u);
  const auto shortcut = [&](std::int32_t id) {
    int index = -1;
    // Id -1 stands for the end of the questionnaire and is shown as "{Fin}"; an id that is not
    // found gives an empty text, which `named` then leaves off.
    return id == -1 ? std::string("{Fin}") : working.FindQuestionById(id, index) ? working.GetQuestion(index).GetShortcut() : "";
  };
  const auto named = [&](const CFiltre& f) {
    const std::string target = shortcut(f.GetCodeQuestionArrivee());
    return std::make_pair(shortcut(f.GetCodeQuestionDepart()),
                          std::string(duvodi::routing::ActionText(f.GetTypeFiltre())) + (target.empty() ? "" : " " + target));
  };
  // The other file: the whole questionnaire, the chapter's first routing
  // left out, its second given another description, and one routing more.
  CQuestionnaire source(working);
  const CFiltre gone = working.GetFiltre(routings[0]);
  const CFiltre changed = working.GetFiltre(routings[1]);
  // Marking the routing deleted leaves the list's positions alone, so routings[1] still names the
  // second one on the next line.
  source.GetAdrFiltre(routings[0])->SetDeleted(true);
  source.GetAdrFiltre(routings[1])->SetDescription("Changé ailleurs");
  auto extra = std::make_unique<CFiltre>();
  // Starting from the same question as the changed routing keeps the new one inside the chapter
  // being imported.
  extra->SetCodeQuestionDepart(changed.GetCodeQuestionDepart());
  extra->SetCodeQuestionArrivee(-1);
  extra->SetTypeFiltre(CFiltre::kAllerA);
  extra->m_apres = true;
  // Copied now, because the move into the source leaves `extra` empty and the expected line is
  // built from this routing later.
  const CFiltre added = *extra;
  source.AddFiltre(std::move(extra));
  const std::string file = folder.File("routings.qex");
  ASSERT_TRUE(source.SaveToExchangeFormat(file, folder.File("routings.tmp/")));

  const std::string xmlBefore = XmlOf(sample, folder);
  // Proves that the reader really parsed the file. Without it, two identical error messages would
  // pass the comparison at the end.
  ASSERT_NE(xmlBefore.find("<Routing "), std::string::npos) << xmlBefore.substr(0, 400);
  const int steps = Steps(), count = model.GetNbreFiltre();
  Select(model.FindQuestionByShortcut(working.GetQuestion(chapter).GetShortcut()));
  std::vector<std::vector<std::string>> lines;
  nuvtest::Prompter().AnswerFile({file});
  nuvtest::Prompter().AnswerDialog(
      [&](ui::CModalWindow& window) {
        auto& dialog = dynamic_cast<duvodi::CImportChangesValidationDlg&>(window);
        // The lines are copied out while the dialog exists and compared after the command has
        // returned.
        lines = dialog.RoutingLines();
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        nuvtest::KeepPicture(*dialog.GetSafeHwnd(), "duvodi-import-changes-routings");
        ASSERT_TRUE(user.Click(IDCANCEL));
      },
      duvodi::CImportChangesValidationDlg::IDD);
  duvodi::CMultiTree& tree = *app->GetLeftView(false)->GetTree();
  duvodi::testing::ChooseFromTreePopup(tree, kIdImportChanges);
  nuvtest::PumpRounds(5);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  const auto [goneStart, goneAction] = named(gone);
  const auto [changedStart, changedAction] = named(changed);
  const auto [addedStart, addedAction] = named(added);
  EXPECT_EQ(lines, (std::vector<std::vector<std::string>>{{"Filtre à supprimer", goneStart, goneAction},
                                                          {"Filtre à modifier", changedStart, changedAction},
                                                          {"Filtre à ajouter", addedStart, addedAction}}));
  // Annuler: nothing changed, nothing to undo, the file as it was.
  EXPECT_EQ(Steps(), steps);
  EXPECT_EQ(model.GetNbreFiltre(), count);
  EXPECT_FALSE(app->GetDocument().Flags().AnyPart());
  EXPECT_EQ(XmlOf(sample, folder), xmlBefore);
}
