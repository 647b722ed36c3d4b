// The open-ended windows opened from the program's menu on a generated
// survey under Xvfb, driven by their control ids, the shell's factories and
// the prompter answering their dialogs; their Word exports read back by
// LibreOffice and their portfolio definitions computed again by the engine.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/listctrl.h>
#include <wx/radiobut.h>
#include <wx/spinbutt.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>
#include <utility>

#include "analysis/app/AnalyseApp.h"
#include "analysis/app/AnalysisCommands.h"
#include "analysis/app/MainFrame.h"
#include "analysis/app/tests/AppWindowFixture.h"
#include "analysis/compute/MoteurTraitement.h"
#include "analysis/data/Bibliotheque.h"
#include "analysis/dialogs/SubPopulationDlg.h"
#include "analysis/multivariate/tests/Oracle.h"
#include "analysis/mvresults/Requests.h"
#include "analysis/mvwindows/MappingView.h"
#include "analysis/mvwindows/MvDocuments.h"
#include "analysis/mvwindows/TypologieView.h"
#include "analysis/openended/TextUnits.h"
#include "analysis/output/tests/TableFixture.h"
#include "analysis/ouvwindows/AnalysisViews.h"
#include "analysis/ouvwindows/ConcordanceView.h"
#include "analysis/ouvwindows/DictionnaireView.h"
#include "analysis/ouvwindows/OuvDialogs.h"
#include "analysis/ouvwindows/OuvStudy.h"
#include "analysis/ouvwindows/ResultViews.h"
#include "analysis/ouvwindows/SegmentView.h"
#include "analysis/portfolio/DossierDoc.h"
#include "analysis/portfolio/ElementDossier.h"
#include "analysis/ouvwindows/tests/OuvSurvey.h"
#include "analysis/mvwindows/tests/MvDialogDrivers.h"
#include "analysis/shell/InputDlg.h"
#include "analysis/study/ChampEtude.h"
#include "analysis/study/Ligne.h"
#include "analysis/study/QuestionAna.h"
#include "analysis/tables/Tableau.h"
#include "analysis/tables/Traitement.h"
#include "analysis/tablewindow/TableauView.h"
#include "platform/files/Files.h"
#include "platform/jet/Database.h"
#include "platform/jet/Schema.h"
#include "platform/profile/PrivateProfile.h"
#include "platform/strings/CommandTable.h"
#include "platform/ui/Commands.h"
#include "platform/ui/DocTemplates.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/MultiTree.h"
#include "platform/ui/Timers.h"
#include "platform/ui/testing/DialogUser.h"
#include "platform/ui/testing/TestPrompter.h"
#include "platform/ui/testing/TestSupport.h"

using namespace zizuzoz;

namespace {

// The survey is written with this many interviews, and the tests use it as the expected base of
// tables that cover the whole survey, so a generator that wrote another number would fail them.
constexpr int kInterviews = 90;

// Each test starts from a fresh survey and an empty tool-word library. The expected figures are
// worked out from m_answers, the answers as they were written, and compared with what the windows,
// tables and exports show. The static helpers send events straight to the controls' handlers, so
// their effect is there when the helper returns; opening or closing whole windows goes through
// PumpRounds first.
class OuvWindows : public test::AppWindowTest {
 protected:
  // The order matters: the library file and its path in the profile are in place before StartApp,
  // so the program has them from its start, and the questions can be looked up only once the study
  // is open.
  void SetUp() override {
    test::AppWindowTest::SetUp();
    // The base class may skip or fail fatally. Its return ends only its own SetUp, so without this
    // check the code below would run on a fixture that is not ready.
    if (IsSkipped() || HasFatalFailure()) return;
    // The tool-word library.
    m_library = m_dir.File("library.mdb");
    platform::jet::Database db = platform::jet::Database::Create(m_library);
    platform::jet::TableDef t;
    t.name = "MotVide";
    t.AddField("Libelle", platform::jet::FieldType::Text, 50);
    t.indexes.push_back(platform::jet::IndexDef("PrimaryKey", {{"Libelle"}}, true));
    db.CreateTable(t);
    // The path goes into the profile under the same file that tests later read directly with
    // ReadToolWords, so what the windows store can be checked without going through them.
    ASSERT_TRUE(platform::profile::WritePrivateProfileString("Bibliotheque", "Chemin", m_library, "Nuvra.ini"));
    m_survey = m_dir.File("survey.qes");
    // The generator also fills m_answers with what it wrote. A fatal failure inside it leaves only
    // that function, hence the check that follows before the application is started on the file.
    test::WriteOuvSurvey(m_survey, 40, kInterviews, m_answers);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(StartApp({m_survey}));
    ASSERT_TRUE(m_app->IsStudyOpen());
    m_open = Question(nuvtest::SurveyIds::kOpen);
    m_single = Question(nuvtest::SurveyIds::kSingle);
    ASSERT_TRUE(m_open && m_single);
  }
  // The open-ended window a command opens on the open question.
  template <class View>
  View* Open(unsigned command, int templateNumber) {
    // The command works on the question selected in the tree, so the selection comes first. These
    // are EXPECT and not ASSERT because a fatal assertion cannot stand in a function that returns
    // a value; a failed opening shows as a null result, which callers must test.
    EXPECT_TRUE(SelectInTree(m_open));
    EXPECT_TRUE(FromMenu(command)) << command;
    nuvtest::PumpRounds();
    return LastView<View>(templateNumber);
  }
  // Goes through the open documents of one template and keeps the last match, so with two windows
  // of the same kind the one listed later is returned. Only a document's first view is looked at,
  // and a frame of another class is passed over. Null means none is open, which tests also use to
  // prove that a command opened nothing.
  template <class View>
  View* LastView(int templateNumber) {
    View* found = nullptr;
    for (wxDocument* d : m_app->GetDocTemplate(templateNumber)->GetOpenDocuments())
      if (wxView* v = d->GetFirstView())
        if (auto* view = dynamic_cast<View*>(v->GetFrame())) found = view;
    return found;
  }
  // A spin control takes the text as its entry does when it is left: within its range.
  static void Type(wxWindow& parent, int id, const std::string& text, bool enter = true) {
    // A spin control has its own way in and leaves here, so the enter argument plays no part for
    // it. What it made of the text is read back with SpinValue.
    if (auto* spin = dynamic_cast<wxSpinCtrl*>(parent.FindWindow(id))) {
      spin->SetValue(wxString::FromUTF8(text));
      return;
    }
    auto* edit = dynamic_cast<wxTextCtrl*>(parent.FindWindow(id));
    ASSERT_TRUE(edit) << id;
    // ChangeValue sends no text event, so the window hears of the new text only through the Enter
    // event built below, or not until its next command when enter is false.
    edit->ChangeValue(wxString::FromUTF8(text));
    if (!enter) return;
    wxCommandEvent e(wxEVT_TEXT_ENTER, id);
    e.SetEventObject(edit);
    edit->GetEventHandler()->ProcessEvent(e);
  }
  // The result -1 stands for a missing spin control. It lies outside the ranges the tests expect,
  // so a comparison with a held value such as 1, 2 or 10000 fails and no null pointer is followed.
  static int SpinValue(wxWindow& parent, int id) {
    auto* spin = dynamic_cast<wxSpinCtrl*>(parent.FindWindow(id));
    return spin ? spin->GetValue() : -1;
  }
  // Spin controls, and spin buttons standing alone, among a window's children.
  static std::pair<int, int> SpinControls(wxWindow& parent) {
    int spins = 0, arrows = 0;
    for (wxWindow* c : parent.GetChildren()) {
      // A comparison adds 1 or 0. Direct children alone are counted, and an object that is a spin
      // control is kept out of the second number, so a window with two spin controls and no loose
      // arrows gives {2, 0}.
      spins += dynamic_cast<wxSpinCtrl*>(c) != nullptr;
      arrows += dynamic_cast<wxSpinButton*>(c) != nullptr && dynamic_cast<wxSpinCtrl*>(c) == nullptr;
    }
    return {spins, arrows};
  }
  // ProcessEvent runs the handler before it returns, so callers can read the new order at once
  // without pumping events.
  static void ClickColumn(wxListCtrl& list, int column) {
    wxListEvent e(wxEVT_LIST_COL_CLICK, list.GetId());
    e.SetEventObject(&list);
    e.m_col = column;
    list.GetEventHandler()->ProcessEvent(e);
  }
  // Rows are read from top to bottom as displayed, so comparing the result with a vector checks
  // the order of the list as well as its content.
  static std::vector<std::string> Column(wxListCtrl& list, int column) {
    std::vector<std::string> out;
    for (long i = 0; i < list.GetItemCount(); ++i) out.push_back(list.GetItemText(i, column).utf8_string());
    return out;
  }
  // The match is on the whole text of the first column, capitals included. The index holds only
  // until the list is sorted or filled again, so tests ask for it anew after such a step; -1 tells
  // that the text is not listed.
  static long ItemOf(wxListCtrl& list, const std::string& text) {
    for (long i = 0; i < list.GetItemCount(); ++i)
      if (list.GetItemText(i, 0).utf8_string() == text) return i;
    return -1;
  }
  // Every row is set or cleared, so an earlier selection does not survive and an empty vector
  // deselects everything. A text that is not listed is passed over in silence; the order of the
  // texts has no effect, since the rows are walked in list order.
  static void SelectOnly(wxListCtrl& list, const std::vector<std::string>& texts) {
    for (long i = 0; i < list.GetItemCount(); ++i) {
      const bool on = std::find(texts.begin(), texts.end(), list.GetItemText(i, 0).utf8_string()) != texts.end();
      list.SetItemState(i, on ? wxLIST_STATE_SELECTED : 0, wxLIST_STATE_SELECTED);
    }
  }
  // Only the direct children of the root are read, without going deeper. The cookie holds the
  // place in the walk and must be the same variable in both calls.
  static std::vector<std::string> TreeTexts(wxTreeCtrl& tree) {
    std::vector<std::string> out;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId i = tree.GetFirstChild(tree.GetRootItem(), cookie); i.IsOk();
         i = tree.GetNextChild(tree.GetRootItem(), cookie))
      out.push_back(tree.GetItemText(i).utf8_string());
    return out;
  }
  // The level chooses which line header is read when rows have several: in the listing by
  // question, level 0 is the response and level 1 the answer's text.
  static std::vector<std::string> LineTexts(const CTableau& t, int level = 0) {
    std::vector<std::string> out;
    for (int r = 0; r < t.m_rows; ++r) out.push_back(t.GetLineHeader(level, r)->m_caption);
    return out;
  }
  // The words of the answers as the corpus cuts them, counted directly.
  std::map<std::string, int> Frequencies() const {
    // Only the counting is independent of the windows: the words are cut by TokenizeAnswer, the
    // program's own function. A word used twice in one answer counts twice.
    std::map<std::string, int> f;
    for (const auto& a : m_answers)
      for (const std::string& w : TokenizeAnswer(a.text)) ++f[w];
    return f;
  }
  // LibreOffice's texts of RTF files, converted in one run; empty when it is not installed.
  std::vector<std::string> LibreOfficeTexts(const std::vector<std::string>& paths) {
    // An empty result is the sign for "not installed", so it must be told apart from a conversion
    // that ran and failed, which is reported further down.
    if (access("/usr/lib/libreoffice/program/swriter", X_OK) != 0 &&
        access("/usr/lib/libreoffice/program/libswlo.so", R_OK) != 0)
      return {};
    const std::string out = m_dir.Path() + "lo-out";
    platform::files::CreateFolders(out);
    const pid_t pid = fork();
    // From here to _exit the child runs alone. Its output goes to /dev/null to keep the test log
    // readable, and the user profile lies in the test's own folder so that a LibreOffice already
    // running or configured for the user does not interfere.
    if (pid == 0) {
      const int nul = open("/dev/null", O_WRONLY);
      dup2(nul, 1);
      dup2(nul, 2);
      const std::string profile = "-env:UserInstallation=file://" + m_dir.Path() + "lo";
      // LibreOffice writes the text in the locale's character set: UTF-8 whatever the caller's.
      std::vector<const char*> args{"env",           "LC_ALL=C.UTF-8", "soffice",
                                    profile.c_str(), "--headless",     "--convert-to",
                                    "txt:Text",      "--outdir",       out.c_str()};
      // The argument array holds bare pointers, so the strings behind them, profile, out and the
      // paths, must live until execvp. The null pointer ends the array, as execvp requires.
      for (const std::string& p : paths) args.push_back(p.c_str());
      args.push_back(nullptr);
      execvp("env", const_cast<char* const*>(args.data()));
      // Reached only when execvp fails. _exit leaves without running the exit handlers and buffers
      // copied from the test process, which must be run by the parent alone.
      _exit(127);
    }
    int status = 0;
    // Waiting is needed before the files are read. The status is kept to be shown beside the name
    // of a text that cannot be read.
    waitpid(pid, &status, 0);
    std::vector<std::string> texts;
    for (const std::string& path : paths) {
      // The converter names its output after the input: "/x/concordance.rtf" becomes
      // "concordance.rtf", then "concordance.txt" in the output folder. Paths given together must
      // therefore differ in their file names, not just in their folders.
      std::string name = path.substr(path.rfind('/') + 1);
      name = name.substr(0, name.rfind('.')) + ".txt";
      std::string text;
      // A missing file is recorded but still adds an empty text, so entry i of the result belongs
      // to path i, which the callers rely on.
      EXPECT_TRUE(platform::files::ReadFile(out + "/" + name, text)) << status << " " << name;
      texts.push_back(text);
    }
    return texts;
  }
  // The table the engine computes again from a table's definition.
  std::unique_ptr<CTableau> Recompute(const CTableau& table) {
    CMoteurTraitement engine(*m_app);
    // The engine gets its own copy of the definition and owns it, so the table under test keeps
    // the one it came with. The caller's table must have a definition; a null result means the
    // engine gave no table.
    EXPECT_EQ(engine.Run(std::make_unique<CTraitement>(*table.GetDefinition())), 1);
    std::vector<std::unique_ptr<CTableau>> results = engine.TakeResults();
    EXPECT_EQ(results.size(), 1u);
    return results.empty() ? nullptr : std::move(results.front());
  }
  static void ExpectSameTable(const CTableau& a, const CTableau& b) {
    EXPECT_EQ(a.m_title, b.m_title);
    // The sizes are fatal assertions because the loops below index both tables with the first
    // one's sizes. Values are compared exactly, without a tolerance, since both tables should come
    // from the same calculation on the same data.
    ASSERT_EQ(a.m_rows, b.m_rows);
    ASSERT_EQ(a.m_columns, b.m_columns);
    EXPECT_EQ(a.m_lineHeaderLevels, b.m_lineHeaderLevels);
    EXPECT_EQ(a.m_baseTotal, b.m_baseTotal);
    for (int l = 0; l < a.m_lineHeaderLevels; ++l) EXPECT_EQ(LineTexts(a, l), LineTexts(b, l));
    for (int r = 0; r < a.m_rows; ++r)
      for (int c = 0; c < a.m_columns; ++c) EXPECT_EQ(a.GetValue(r, c), b.GetValue(r, c));
  }

  std::string m_survey, m_library;
  // Entry i is interview i + 1, as the lists number them from 1. The single member is the response
  // to the closed question counted from 0, or negative when the interview has none, so 0 matches
  // the caption "S r1".
  std::vector<test::SOuvAnswer> m_answers;
  // Both pointers belong to the open study and are only borrowed here. They stay null until SetUp
  // has started the application.
  CQuestionAna* m_open = nullptr;
  CQuestionAna* m_single = nullptr;
};

}  // namespace

TEST_F(OuvWindows, DictionaryListsTheFormsAndGroupsThemIntoLemmas) {
  // The first number is the menu command and the second the number of the document template whose
  // windows Open then searches; the two must be changed together.
  auto* view = Open<COuvDictionnaireView>(32814, 5);
  ASSERT_TRUE(view);
  EXPECT_EQ(m_app->GetDocTemplate(5)->GetOpenDocuments().front()->GetTitle().utf8_string(),
            "Dictionnary of '" + m_open->GetDisplayCaption() + "'");
  wxListCtrl& list = view->List();
  // Every form with its count, in our order of texts.
  const std::map<std::string, int> f = Frequencies();
  std::vector<std::string> texts;
  for (const auto& [w, n] : f) texts.push_back(w);
  // The map is in byte order, which would put accented letters after "z". The texts are sorted
  // again with CompareForms, the comparison the list is expected to follow.
  std::sort(texts.begin(), texts.end(), [](const std::string& a, const std::string& b) { return CompareForms(a, b) < 0; });
  EXPECT_EQ(Column(list, 0), texts);
  for (long i = 0; i < list.GetItemCount(); ++i)
    EXPECT_EQ(list.GetItemText(i, 1).utf8_string(), std::to_string(f.at(list.GetItemText(i, 0).utf8_string())));
  // The literal is split because a hexadecimal escape takes in all hex digits that follow, and the
  // "c" of "cole" is one; written in one piece it would spoil the last byte of the accented
  // letter.
  EXPECT_NE(ItemOf(list, "\xC3\xA9" "cole"), -1);  // "L'École" gives "l", "école"
  EXPECT_NE(ItemOf(list, "l"), -1);
  EXPECT_EQ(dynamic_cast<wxStaticText*>(view->FindWindow(COuvDictionnaireView::kCount))->GetLabel().utf8_string(),
            std::to_string(texts.size()));

  // By frequency, higher first.
  ClickColumn(list, 1);
  for (long i = 1; i < list.GetItemCount(); ++i) {
    long a = 0, b = 0;
    // The cells are text, so they are turned into numbers before the comparison: as text "9" would
    // come after "10". Equal counts may stand side by side in either order.
    list.GetItemText(i - 1, 1).ToLong(&a);
    list.GetItemText(i, 1).ToLong(&b);
    EXPECT_GE(a, b);
  }
  ClickColumn(list, 0);

  // Associate "cher" and "trop": one lemma named "cher" with both counts, its label edited.
  SelectOnly(list, {"cher", "trop"});
  // The buttons follow the selection: two plain forms can be joined, but there is no lemma among
  // them to take apart.
  EXPECT_TRUE(view->FindWindow(COuvDictionnaireView::kAssociate)->IsEnabled());
  EXPECT_FALSE(view->FindWindow(COuvDictionnaireView::kDissociate)->IsEnabled());
  Click(*view, COuvDictionnaireView::kAssociate);
  // Associating may open the label editor on the new lemma. Passing true drops that edit, so the
  // lemma keeps the name "cher" and the look-up below finds it.
  if (list.GetEditControl()) list.EndEditLabel(true);
  const long lemma = ItemOf(list, "cher");
  ASSERT_NE(lemma, -1);
  EXPECT_EQ(ItemOf(list, "trop"), -1);
  // The two rows become one with the sum of their counts: with 10 for "cher" and 7 for "trop", the
  // lemma shows 17 and the list is one row shorter.
  EXPECT_EQ(list.GetItemText(lemma, 1).utf8_string(), std::to_string(f.at("cher") + f.at("trop")));
  EXPECT_EQ(view->ListedCount(), static_cast<int>(texts.size()) - 1);
  {
    // The event is made by hand, so it reaches the window's handler without an editor on screen.
    // The handler decides through IsAllowed whether the name is taken.
    wxListEvent edit(wxEVT_LIST_END_LABEL_EDIT, list.GetId());
    edit.SetEventObject(&list);
    edit.m_itemIndex = lemma;
    edit.m_item.SetText("price");
    list.GetEventHandler()->ProcessEvent(edit);
    EXPECT_TRUE(edit.IsAllowed());
    list.SetItemText(lemma, "price");  // what the control does with an accepted edit
    // An empty name keeps the old one.
    wxListEvent empty(wxEVT_LIST_END_LABEL_EDIT, list.GetId());
    empty.SetEventObject(&list);
    empty.m_itemIndex = lemma;
    list.GetEventHandler()->ProcessEvent(empty);
    EXPECT_FALSE(empty.IsAllowed());
    // A plain form's label cannot be edited.
    wxListEvent begin(wxEVT_LIST_BEGIN_LABEL_EDIT, list.GetId());
    begin.SetEventObject(&list);
    begin.m_itemIndex = ItemOf(list, "prix");
    list.GetEventHandler()->ProcessEvent(begin);
    EXPECT_FALSE(begin.IsAllowed());
  }
  // The row's data is the number of its form in the corpus. Looking the text up there proves that
  // the new name reached the document and not just the list.
  const auto data = static_cast<int>(list.GetItemData(lemma));
  EXPECT_EQ(view->Doc().GetCorpus().GetForm(data)->text, "price");

  // A second window on the question reads the saved lemma; the first dissociates it.
  auto* second = Open<COuvDictionnaireView>(32814, 5);
  // The command must open a second window and not bring the first one forward, which is what the
  // comparison of the two pointers checks.
  ASSERT_TRUE(second && second != view);
  Screenshot(*second, "zizuzoz-dictionary.png");
  EXPECT_NE(ItemOf(second->List(), "price"), -1);
  EXPECT_EQ(ItemOf(second->List(), "trop"), -1);
  SelectOnly(list, {"price"});
  EXPECT_TRUE(view->FindWindow(COuvDictionnaireView::kDissociate)->IsEnabled());
  Click(*view, COuvDictionnaireView::kDissociate);
  // Taking the lemma apart brings back both forms under their own texts, although it had been
  // renamed: "price" goes, "cher" and "trop" return, and the row count is the one from the start.
  EXPECT_EQ(ItemOf(list, "price"), -1);
  EXPECT_NE(ItemOf(list, "cher"), -1);
  EXPECT_NE(ItemOf(list, "trop"), -1);
  EXPECT_EQ(view->ListedCount(), static_cast<int>(texts.size()));

  // Find is exact: capitals find nothing.
  SelectOnly(list, {});
  Type(*view, COuvDictionnaireView::kFindText, "Prix");
  EXPECT_TRUE(SelectedData(list).empty());
  Type(*view, COuvDictionnaireView::kFindText, "prix");
  ASSERT_EQ(SelectedData(list).size(), 1u);
  EXPECT_EQ(list.GetItemText(list.GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED)).utf8_string(), "prix");

  // The minimum frequency, with the range message outside 0 to 10000.
  int above = 0;
  // The minimum is inclusive: with 5, a form found 5 times stays and one found 4 times goes.
  for (const auto& [w, n] : f) above += n >= 5;
  Type(*view, COuvDictionnaireView::kMinimum, "5");
  EXPECT_EQ(list.GetItemCount(), above);
  // The answer is queued before the typing because the message box opens inside that call. An
  // empty queue afterwards proves that the message came up, and the unchanged row count that the
  // refused 10001 left the earlier minimum of 5 in force.
  nuvtest::Prompter().AnswerMessage(IDOK, "between 0 and 10000");
  Type(*view, COuvDictionnaireView::kMinimum, "10001");
  EXPECT_TRUE(nuvtest::Prompter().PendingAnswers().empty());
  EXPECT_EQ(list.GetItemCount(), above);

  // Tool words go to the library and out of the list, unless shown.
  Type(*view, COuvDictionnaireView::kMinimum, "1");
  SelectOnly(list, {"le", "de"});
  Click(*view, COuvDictionnaireView::kToolWords);
  EXPECT_EQ(ItemOf(list, "le"), -1);
  EXPECT_EQ(ItemOf(list, "de"), -1);
  // The words are read from the database file itself, not from the list, and come back in
  // alphabetical order whatever the order of selection. A result of 1 means the reading worked.
  std::vector<std::string> library;
  ASSERT_EQ(ReadToolWords(m_library, library), 1);
  EXPECT_EQ(library, (std::vector<std::string>{"de", "le"}));
  auto* check = dynamic_cast<wxCheckBox*>(view->FindWindow(COuvDictionnaireView::kShowToolWords));
  // SetValue ticks the box without sending an event, so the event a user's click would cause is
  // sent by hand afterwards.
  check->SetValue(true);
  wxCommandEvent toggle(wxEVT_CHECKBOX, COuvDictionnaireView::kShowToolWords);
  toggle.SetEventObject(check);
  check->GetEventHandler()->ProcessEvent(toggle);
  EXPECT_NE(ItemOf(list, "le"), -1);
}

// The concordance of a form from the dictionary, its sorts, its Word export
// with braces and backslashes, and the portfolio's table.
TEST_F(OuvWindows, ConcordanceOfAFormFromTheDictionary) {
  auto* dictionary = Open<COuvDictionnaireView>(32814, 5);
  ASSERT_TRUE(dictionary);
  // Nothing selected: nothing opens.
  SelectOnly(dictionary->List(), {});
  Click(*dictionary, COuvDictionnaireView::kConcordance);
  nuvtest::PumpRounds();
  // This has to be checked before any concordance is opened, because LastView would find an
  // earlier window and hide the difference.
  EXPECT_EQ(LastView<COuvConcordanceView>(15), nullptr);
  SelectOnly(dictionary->List(), {"prix"});
  Click(*dictionary, COuvDictionnaireView::kConcordance);
  nuvtest::PumpRounds();
  auto* view = LastView<COuvConcordanceView>(15);
  ASSERT_TRUE(view);
  EXPECT_EQ(view->Title(), "Concordance of 'prix'");
  EXPECT_EQ(m_app->GetDocTemplate(15)->GetOpenDocuments().back()->GetTitle().utf8_string(), "Concordance of 'prix'");
  // One line per occurrence, in interview order, contexts from the answer's own words.
  std::vector<std::string> expected;
  std::vector<int> interviews;
  for (std::size_t i = 0; i < m_answers.size(); ++i) {
    // The expected lines are built from the answers: one entry for each occurrence, so an answer
    // with "prix" twice gives two lines with the same interview number.
    const std::vector<std::string> words = TokenizeAnswer(m_answers[i].text);
    for (std::size_t w = 0; w < words.size(); ++w) {
      if (words[w] != "prix") continue;
      std::string left;
      // The left context is at most ten words, each followed by a space. For a key at position 12
      // it runs from word 2 to word 11; at position 3 it starts at word 0, and the test on w keeps
      // the unsigned subtraction from wrapping round.
      for (std::size_t k = w > 10 ? w - 10 : 0; k < w; ++k) left += words[k] + " ";
      expected.push_back(left);
      interviews.push_back(static_cast<int>(i) + 1);
    }
  }
  wxListCtrl& list = view->List();
  // Read before the first click on a column, while the list still has the order of the interviews
  // in which the expected lines were built.
  EXPECT_EQ(Column(list, 1), expected);
  ASSERT_EQ(list.GetItemCount(), static_cast<int>(interviews.size()));
  for (long i = 0; i < list.GetItemCount(); ++i) {
    EXPECT_EQ(list.GetItemText(i, 0).utf8_string(), std::to_string(interviews[static_cast<std::size_t>(i)]));
    EXPECT_EQ(list.GetItemText(i, 2).utf8_string(), "prix");
  }
  // "{prix} \ trop cher" opens with the key: its left context is empty and sorts first.
  EXPECT_EQ(list.GetItemText(0, 0).utf8_string(), "2");
  ClickColumn(list, 3);
  // Order is judged with CompareForms, as in the dictionary, and neighbours may be equal since the
  // same answer can occur in several interviews.
  for (long i = 1; i < list.GetItemCount(); ++i)
    EXPECT_LE(CompareForms(list.GetItemText(i - 1, 3).utf8_string(), list.GetItemText(i, 3).utf8_string()), 0);
  ClickColumn(list, 1);
  EXPECT_EQ(list.GetItemText(0, 1).utf8_string(), "");
  ClickColumn(list, 0);
  EXPECT_EQ(list.GetItemText(0, 0).utf8_string(), "2");
  Screenshot(*view, "check-concordance.png");

  // The table follows the list: three line headers, no value column.
  std::unique_ptr<CTableau> table = view->BuildTable();
  EXPECT_EQ(table->m_title, "Concordance of 'prix'");
  EXPECT_EQ(table->m_rows, list.GetItemCount());
  EXPECT_EQ(table->m_columns, 0);
  EXPECT_EQ(table->m_lineHeaderLevels, 3);
  EXPECT_EQ(LineTexts(*table, 1), std::vector<std::string>(static_cast<std::size_t>(table->m_rows), "prix"));
  EXPECT_EQ(table->m_baseTotal, 0);

  // Word: through the file dialog; LibreOffice shows the texts as they are.
  const std::string path = m_dir.File("concordance.rtf");
  // The file dialog opens inside the tool bar call, so its answer must be waiting beforehand.
  nuvtest::Prompter().AnswerFile({path});
  EXPECT_TRUE(FromToolBar(COuvConcordanceView::kExportWord, view));
  EXPECT_TRUE(platform::files::FileExists(path));
  // Cancelled: nothing written.
  nuvtest::Prompter().AnswerFile({});
  // The first export is removed so that the last check cannot be satisfied by a file left from it.
  // The empty list queued above stands for a cancelled dialog.
  platform::files::RemoveFile(path);
  EXPECT_TRUE(FromToolBar(COuvConcordanceView::kExportWord, view));
  EXPECT_FALSE(platform::files::FileExists(path));
}

// The Word exports of the dictionary, a concordance, the segments and a
// listing open in LibreOffice, answers with braces and backslashes shown as typed.
TEST_F(OuvWindows, WordExportsShowBracesAndBackslashesLiterally) {
  auto* dictionary = Open<COuvDictionnaireView>(32814, 5);
  auto* segments = Open<COuvSegmentView>(32816, 6);
  ASSERT_TRUE(dictionary && segments);
  SelectOnly(dictionary->List(), {"prix"});
  Click(*dictionary, COuvDictionnaireView::kConcordance);
  nuvtest::PumpRounds();
  auto* concordance = LastView<COuvConcordanceView>(15);
  ASSERT_TRUE(concordance);
  // The three windows send their table to the portfolio from the main tool bar.
  EXPECT_TRUE(test::ShownOnToolBar(Frame(), COuvDictionnaireView::kSendToPortfolio, dictionary));
  EXPECT_TRUE(test::ShownOnToolBar(Frame(), COuvSegmentView::kSendToPortfolio, segments));
  EXPECT_TRUE(test::ShownOnToolBar(Frame(), COuvConcordanceView::kSendToPortfolio, concordance));
  EXPECT_TRUE(FromToolBar(COuvDictionnaireView::kSendToPortfolio, dictionary));
  EXPECT_TRUE(FromToolBar(COuvSegmentView::kSendToPortfolio, segments));
  {
    const std::vector<CDossierDoc*> portfolios = m_app->Portfolios();
    // Two sends leave one portfolio holding two elements, in the order sent, which shows that the
    // second window used the portfolio of the first.
    ASSERT_EQ(portfolios.size(), 1u);
    CDossierDoc& portfolio = *portfolios.front();
    ASSERT_EQ(portfolio.GetElementCount(), 2);
    for (int i = 0; i < 2; ++i) {
      ASSERT_TRUE(portfolio.GetElement(i)->GetTable()) << i;
      EXPECT_GT(portfolio.GetElement(i)->GetTable()->m_rows, 0) << i;
    }
    // The modified mark is cleared so that the close has no unsaved change to ask about; an
    // unexpected question would find no answer waiting.
    portfolio.Modify(false);
    EXPECT_TRUE(m_app->ClosePortfolio(portfolio));
  }
  ASSERT_TRUE(concordance);
  // The positions in this vector are the file numbers used in the cases below, and the four file
  // names differ because the converted texts are named after them.
  const std::vector<std::string> paths{m_dir.File("dictionary.rtf"), m_dir.File("concordance.rtf"),
                                       m_dir.File("segments.rtf"), m_dir.File("listing.rtf")};
  ASSERT_TRUE(dictionary->ExportWord(paths[0]));
  ASSERT_TRUE(concordance->ExportWord(paths[1]));
  ASSERT_TRUE(segments->ExportWord(paths[2]));
  ASSERT_TRUE(ExportTable(*BuildAllAnswersTableau(*m_app, *m_open), paths[3]));
  const std::vector<std::string> texts = LibreOfficeTexts(paths);
  // The skip stands after the exports on purpose: without LibreOffice the test has still checked
  // that the four files can be written.
  if (texts.empty()) GTEST_SKIP() << "LibreOffice Writer is not installed";
  const struct {
    std::size_t file;
    std::string shown;
  } cases[] = {
      {0, "Dictionnary of '" + m_open->GetDisplayCaption() + "'"},
      {0, "\xC3\xA9" "cole"},
      {1, "Concordance of 'prix'"},
      {1, "trop cher"},
      {2, "Inventory of repeated segments '" + m_open->GetDisplayCaption() + "'"},
      {2, "tr\xC3\xA8s bon"},
      {3, "{prix} \\ trop cher"},
      {3, "L'\xC3\x89" "cole, c'est 25 euros"},
  };
  for (const auto& c : cases) EXPECT_NE(texts[c.file].find(c.shown), std::string::npos) << c.shown << "\n" << texts[c.file];
  for (const std::string& t : texts) {
    // An RTF control word that turns up in the converted text means a character was escaped badly
    // and the reader took the command for plain text.
    EXPECT_EQ(t.find("\\cell"), std::string::npos);
    EXPECT_EQ(t.find("\\u"), std::string::npos);
  }
}

// The repeated segments: the inventory, its sorts and find, the concordance
// of a segment, and the Word export in the list's order.
TEST_F(OuvWindows, RepeatedSegmentsAndTheirConcordance) {
  auto* view = Open<COuvSegmentView>(32816, 6);
  ASSERT_TRUE(view);
  EXPECT_EQ(m_app->GetDocTemplate(6)->GetOpenDocuments().back()->GetTitle().utf8_string(),
            "Inventory of repeated segments '" + m_open->GetDisplayCaption() + "'");
  wxListCtrl& list = view->List();
  const COuvCorpus& corpus = view->Doc().GetCorpus();
  // More than two segments are needed for the sort checks below to compare something.
  ASSERT_GT(corpus.GetSegmentCount(), 2);
  EXPECT_EQ(list.GetItemCount(), corpus.GetSegmentCount());
  const long tresBon = ItemOf(list, "tr\xC3\xA8s bon");
  ASSERT_NE(tresBon, -1);
  int count = 0;
  // This counts the answers that hold the segment, at most one for each, while the list counts
  // occurrences. The two agree as long as no generated answer repeats "très bon", which a change
  // to the survey must respect.
  for (const auto& a : m_answers) count += a.text.find("tr\xC3\xA8s bon") != std::string::npos;
  EXPECT_EQ(list.GetItemText(tresBon, 1).utf8_string(), std::to_string(count));
  EXPECT_EQ(list.GetItemText(tresBon, 2).utf8_string(), "2");
  ClickColumn(list, 2);
  for (long i = 1; i < list.GetItemCount(); ++i) {
    long a = 0, b = 0;
    list.GetItemText(i - 1, 2).ToLong(&a);
    list.GetItemText(i, 2).ToLong(&b);
    EXPECT_GE(a, b);
  }
  // Find is exact; then the concordance of the found segment.
  Type(*view, COuvSegmentView::kFindText, "Tr\xC3\xA8s bon");
  // With the capital nothing is found, so nothing is selected, and the concordance command that
  // follows must open no window.
  EXPECT_TRUE(SelectedData(list).empty());
  Click(*view, COuvSegmentView::kConcordance);
  nuvtest::PumpRounds();
  EXPECT_EQ(LastView<COuvConcordanceView>(15), nullptr);
  Type(*view, COuvSegmentView::kFindText, "tr\xC3\xA8s bon");
  ASSERT_EQ(SelectedData(list).size(), 1u);
  Click(*view, COuvSegmentView::kConcordance);
  nuvtest::PumpRounds();
  auto* concordance = LastView<COuvConcordanceView>(15);
  ASSERT_TRUE(concordance);
  EXPECT_EQ(concordance->Title(), "Concordance of 'tr\xC3\xA8s bon'");
  EXPECT_EQ(concordance->List().GetItemCount(), count);
  // The right context starts after the segment's last word.
  for (long i = 0; i < concordance->List().GetItemCount(); ++i) {
    const std::string right = concordance->List().GetItemText(i, 3).utf8_string();
    // Each word of a context is followed by a space, hence the one at the end. Had the context
    // begun after the segment's first word, it would start with "bon ".
    EXPECT_TRUE(right.empty() || right == "trop cher ") << right;
  }
  Screenshot(*view, "check-segments.png");

  // The minimum, with the range message beyond 9999.
  nuvtest::Prompter().AnswerMessage(IDOK, "between 0 and 9999");
  Type(*view, COuvSegmentView::kMinimum, "10000");
  EXPECT_TRUE(nuvtest::Prompter().PendingAnswers().empty());
  // A value of 1000 is accepted but is higher than the count of any segment here, so the list
  // empties without a message. The return to 2 fills it again for what follows.
  Type(*view, COuvSegmentView::kMinimum, "1000");
  EXPECT_EQ(list.GetItemCount(), 0);
  Type(*view, COuvSegmentView::kMinimum, "2");

  // The table follows the segment list, not the window's sort.
  std::unique_ptr<CTableau> table = view->BuildTable();
  // The list was sorted on column 2 above, while the expected lines are taken in the corpus's own
  // numbering, so a table built from the rows on screen would differ.
  std::vector<std::string> inOrder;
  for (int s = 0; s < corpus.GetSegmentCount(); ++s) inOrder.push_back(corpus.GetSegment(s)->text);
  EXPECT_EQ(LineTexts(*table), inOrder);
  const std::string path = m_dir.File("segments.rtf");
  nuvtest::Prompter().AnswerFile({path});
  EXPECT_TRUE(FromToolBar(COuvSegmentView::kExportWord, view));
  EXPECT_TRUE(platform::files::FileExists(path));
}

// A sub-population recounts the dictionary and the segments over its interviews.
TEST_F(OuvWindows, SubPopulationRestrictsTheCounts) {
  // "S r1": the interviews whose single answer is the first response.
  std::vector<std::unique_ptr<CIdName>> names;
  m_app->GetSubPopulationNames(names);  // the study reads its list before adding
  auto put = [&](CChampEtude s) {
    std::string error;
    EXPECT_TRUE(m_app->SubPopulationStore().save(s, error)) << error;
    m_app->StoreSubPopulation(s);
  };
  CChampEtude first;
  first.m_name = "First response";
  first.m_operators = {1, 1, 1};
  first.m_conditions[0].m_question = m_single;
  // Responses are numbered from 0, so this condition selects the same interviews as the member
  // test below, those whose single answer is 0.
  first.m_conditions[0].m_responses = {0};
  // A reference into the condition: encoding the question fills the keys inside the sub-population
  // itself, and it must be done before the sub-population is stored and copied.
  CQuestionKeys& keys = first.m_conditions[0].m_keys;
  CEtude::EncodeQuestionKeys(m_single, keys.m_code, keys.m_keys, keys.m_regroupingCode);
  put(first);
  // The copy keeps the valid condition but is switched to the text form, whose expression cannot
  // be compiled. It can be saved all the same; the fault appears when a window tries to apply it.
  CChampEtude broken = first;
  broken.m_name = "Broken";
  broken.m_complex = true;
  broken.m_complexText = "??S?? >= ";  // does not compile
  put(broken);
  // Dialog 171 answered with the entry of that name.
  auto choose = [](const std::string& name) {
    // The handler is only queued here and runs later, when the dialog opens inside a click. That
    // is why the name is captured by copy: the argument of choose is gone by then.
    nuvtest::Prompter().AnswerDialog(
        [name](platform::ui::CModalWindow& window) {
          nuvtest::CDialogUser user(window);
          ASSERT_TRUE(user.Ready());
          auto& d = static_cast<CSubPopulationDlg&>(user.Dialog());
          auto* combo = d.Item<wxComboBox>(CSubPopulationDlg::IDC_NAME);
          const int at = combo->FindString(wxString::FromUTF8(name), true);
          ASSERT_NE(at, wxNOT_FOUND);
          ASSERT_TRUE(nuvtest::ChooseFromList(*combo, at));
          user.Click(IDOK);
          EXPECT_TRUE(user.WaitClosed());
        },
        CSubPopulationDlg::IDD);
  };
  auto member = [&](std::size_t i) { return m_answers[i].single == 0; };
  auto* view = Open<COuvDictionnaireView>(32814, 5);
  ASSERT_TRUE(view);
  choose("First response");
  Click(*view, COuvDictionnaireView::kSubPopulation);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  EXPECT_EQ(dynamic_cast<wxStaticText*>(view->FindWindow(COuvDictionnaireView::kSubPopulationName))
                ->GetLabel(),
            "First response");
  std::map<std::string, int> f;
  double members = 0;
  for (std::size_t i = 0; i < m_answers.size(); ++i)
    if (member(i)) {
      // The expected words come from the members' answers alone, and the number of members, not
      // 90, must become the base of the table.
      members += 1;
      for (const std::string& w : TokenizeAnswer(m_answers[i].text)) ++f[w];
    }
  ASSERT_GT(members, 3);
  wxListCtrl& list = view->List();
  EXPECT_EQ(list.GetItemCount(), static_cast<int>(f.size()));
  for (long i = 0; i < list.GetItemCount(); ++i)
    EXPECT_EQ(list.GetItemText(i, 1).utf8_string(),
              std::to_string(f.at(list.GetItemText(i, 0).utf8_string())));
  EXPECT_EQ(view->BuildTable()->m_baseTotal, members);

  auto* segments = Open<COuvSegmentView>(32816, 6);
  ASSERT_TRUE(segments);
  choose("First response");
  Click(*segments, COuvSegmentView::kSubPopulation);
  int inside = 0;
  for (std::size_t i = 0; i < m_answers.size(); ++i)
    if (member(i)) inside += m_answers[i].text.find("tr\xC3\xA8s bon") != std::string::npos;
  const long at = ItemOf(segments->List(), "tr\xC3\xA8s bon");
  // A segment counts as repeated from two occurrences on. With one or none inside the
  // sub-population it must vanish from the list, whatever its count over the whole survey.
  if (inside >= 2) {
    ASSERT_NE(at, -1);
    EXPECT_EQ(segments->List().GetItemText(at, 1).utf8_string(), std::to_string(inside));
  } else {
    EXPECT_EQ(at, -1);
  }
  // A sub-population that cannot be applied is reported and changes nothing.
  choose("Broken");
  // The two answers are used in the order of the events: first the dialog in which "Broken" is
  // chosen, then the message refusing it. The list must still show the counts of the first
  // sub-population.
  nuvtest::Prompter().AnswerMessage(IDOK, "cannot be applied");
  Click(*view, COuvDictionnaireView::kSubPopulation);
  EXPECT_TRUE(nuvtest::Prompter().PendingAnswers().empty());
  EXPECT_EQ(list.GetItemCount(), static_cast<int>(f.size()));
  // "&Read" builds the corpus again over every interview, without its lemmas.
  SelectOnly(list, {"prix", "cher"});
  // A lemma is made just so that there is one to lose: after the read, "prix" must stand on its
  // own again with its full count, and the sub-population must be gone as well.
  Click(*view, COuvDictionnaireView::kAssociate);
  if (list.GetEditControl()) list.EndEditLabel(true);
  Click(*view, COuvDictionnaireView::kRead);
  EXPECT_EQ(dynamic_cast<wxStaticText*>(view->FindWindow(COuvDictionnaireView::kSubPopulationName))->GetLabel(),
            "All interviews");
  EXPECT_EQ(Column(list, 0).size(), Frequencies().size());
  EXPECT_NE(ItemOf(list, "prix"), -1);
  EXPECT_EQ(list.GetItemText(ItemOf(list, "prix"), 1).utf8_string(), std::to_string(Frequencies().at("prix")));
}

// The portfolio definitions of kinds 17 to 20 computed again by the table
// engine give the windows' tables.
TEST_F(OuvWindows, PortfolioDefinitionsRecomputeThroughTheEngine) {
  // The windows send their table with its definition from the main tool bar.
  auto* dictionary = Open<COuvDictionnaireView>(32814, 5);
  auto* segments = Open<COuvSegmentView>(32816, 6);
  ASSERT_TRUE(dictionary && segments);
  // The sort and the minimum are set before sending, because the definition records the window's
  // settings at that moment.
  ClickColumn(dictionary->List(), 1);
  Type(*dictionary, COuvDictionnaireView::kMinimum, "3");
  Type(*segments, COuvSegmentView::kMinimum, "3");
  ASSERT_TRUE(FromToolBar(COuvDictionnaireView::kSendToPortfolio, dictionary));
  ASSERT_TRUE(FromToolBar(COuvSegmentView::kSendToPortfolio, segments));
  std::unique_ptr<CTableau> d, s;
  {
    const std::vector<CDossierDoc*> portfolios = m_app->Portfolios();
    ASSERT_EQ(portfolios.size(), 1u);
    CDossierDoc& portfolio = *portfolios.front();
    ASSERT_EQ(portfolio.GetElementCount(), 2);
    ASSERT_TRUE(portfolio.GetElement(0)->GetTable() && portfolio.GetElement(1)->GetTable());
    // The tables are copied because the portfolio owns them and they go with it when it is closed
    // a few lines below.
    d = std::make_unique<CTableau>(*portfolio.GetElement(0)->GetTable());
    s = std::make_unique<CTableau>(*portfolio.GetElement(1)->GetTable());
    portfolio.Modify(false);
    EXPECT_TRUE(m_app->ClosePortfolio(portfolio));
  }
  EXPECT_EQ(LineTexts(*d), LineTexts(*dictionary->BuildTable()));
  EXPECT_EQ(LineTexts(*s), Column(segments->List(), 0));
  const struct {
    const CTableau* table;
    std::int16_t kind, subKind;
    std::vector<std::int32_t> values;
  } sentCases[] = {{d.get(), kOuvDictionary, 4, {3, 0, 1}}, {s.get(), kOuvSegments, 4, {3, 0}}};
  for (const auto& c : sentCases) {
    const CTraitement& definition = *c.table->GetDefinition();
    EXPECT_EQ(definition.m_tableKind, c.kind);
    EXPECT_EQ(definition.m_lineKind, 6);
    EXPECT_EQ(definition.m_columnKind, c.subKind);
    EXPECT_EQ(definition.GetQuestion(0), m_open);
    std::vector<std::int32_t> values;
    // The settings travel as codes in the definition's list of calculations. Both lists open with
    // 3, the minimum typed into the two windows.
    for (const auto& calc : definition.m_calculations) values.push_back(calc->m_code);
    EXPECT_EQ(values, c.values);
  }
  std::unique_ptr<CTableau> all = BuildAllAnswersTableau(*m_app, *m_open);
  std::unique_ptr<CTableau> by = BuildAnswersByQuestionTableau(*m_app, *m_open, *m_single);
  ASSERT_TRUE(by);
  // Four tables go through the same check: two copied from the portfolio and two listings built
  // here. Each is computed again from its definition alone, so a setting missing from the
  // definition shows as a difference.
  for (const CTableau* t : {d.get(), s.get(), all.get(), by.get()}) {
    SCOPED_TRACE(t->m_title);
    std::unique_ptr<CTableau> again = Recompute(*t);
    ASSERT_TRUE(again);
    ExpectSameTable(*t, *again);
    EXPECT_EQ(again->GetDefinition()->m_tableKind, t->GetDefinition()->m_tableKind);
  }
  // The listings: every answer, then those under a response of S only.
  int written = 0, answered = 0;
  for (const auto& a : m_answers) {
    // The first number counts the non-empty answers, the second those that also have a response to
    // the closed question. Both listings have one row for each non-empty answer, while the base of
    // the full listing remains the 90 interviews.
    written += !a.text.empty();
    answered += !a.text.empty() && a.single >= 0;
  }
  EXPECT_EQ(all->m_rows, written);
  EXPECT_EQ(all->m_baseTotal, kInterviews);
  EXPECT_EQ(all->GetDefinition()->m_tableKind, kOuvAllAnswers);
  // Interviews without S stand under the study's own response for them.
  EXPECT_EQ(by->m_rows, written);
  EXPECT_EQ(by->m_lineHeaderLevels, 2);
  int under = 0;
  for (int r = 0; r < by->m_rows; ++r) {
    // The value column holds the interview number counted from 1, so a row with value 7 is
    // compared with m_answers[6].
    const auto interview = static_cast<std::size_t>(by->GetValue(r, 0)) - 1;
    EXPECT_EQ(by->GetLineHeader(1, r)->m_caption, m_answers[interview].text);
    const int single = m_answers[interview].single;
    if (single >= 0) {
      EXPECT_EQ(by->GetLineHeader(0, r)->m_caption, "S r" + std::to_string(single + 1));
      ++under;
    } else {
      // A reverse search limited to position 0 is a test of the beginning: it gives 0 only when
      // the caption starts with "S r".
      EXPECT_NE(by->GetLineHeader(0, r)->m_caption.rfind("S r", 0), 0u);
    }
  }
  EXPECT_EQ(under, answered);
  // The menu's listings open in table windows.
  const std::size_t before = Frame().TableWindows().size();
  ASSERT_TRUE(SelectInTree(m_open));
  EXPECT_TRUE(FromMenu(kAllAnswersCommand)) << kAllAnswersCommand;
  nuvtest::PumpRounds();
  EXPECT_EQ(Frame().TableWindows().size(), before + 1);
  // The second listing asks for its question in a dialog, so the choice is queued before the menu
  // command; the empty queue afterwards proves that the dialog was shown.
  test::ChooseQuestion(m_single);
  EXPECT_TRUE(FromMenu(kAnswersByQuestionCommand)) << kAnswersByQuestionCommand;
  nuvtest::PumpRounds();
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  EXPECT_EQ(Frame().TableWindows().size(), before + 2);
}

// Specific forms and segments: the question to explain through dialog 166
// in mode 3, one table per response, each checked against the count table.
TEST_F(OuvWindows, SpecificFormsAndSegmentsByResponse) {
  // One view class serves both kinds, opened by different commands through templates 8 and 7, so
  // the same checks run twice and SCOPED_TRACE tells which pass failed.
  for (const bool segments : {false, true}) {
    SCOPED_TRACE(segments ? "segments" : "forms");
    auto* view = segments ? Open<COuvFormeSpecifiqueView>(32880, 8) : Open<COuvFormeSpecifiqueView>(32818, 7);
    ASSERT_TRUE(view);
    EXPECT_EQ(m_app->GetDocTemplate(segments ? 8 : 7)->GetOpenDocuments().back()->GetTitle(), "Specifical forms");
    // Without a question: the message, nothing computed.
    nuvtest::Prompter().AnswerMessage(IDOK, "You have to select a question");
    Click(*view, COuvResultTreeView::kRecalculate);
    EXPECT_TRUE(view->Results().empty());
    test::ChooseQuestion(m_single, m_open);  // a closed question to explain: O is greyed
    Click(*view, COuvResultTreeView::kChoose);
    EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
    // Each count is one spin control: a minimum typed below 1 is held at 1.
    EXPECT_EQ(SpinControls(*view), std::make_pair(2, 0));
    Type(*view, COuvFormeSpecifiqueView::kMinimum, "0", false);
    EXPECT_EQ(SpinValue(*view, COuvFormeSpecifiqueView::kMinimum), 1);
    Type(*view, COuvFormeSpecifiqueView::kMinimum, "2", false);
    // This is the greatest number of rows in each table. It is typed without Enter, so both
    // settings are picked up by the recalculation that follows.
    Type(*view, COuvResultTreeView::kCount, "3", false);
    Click(*view, COuvResultTreeView::kRecalculate);
    const int R = m_single->GetNbreModalite();
    Screenshot(*view, segments ? "check-specific-segments.png" : "check-specific-forms.png");
    // One table for each response. The assertion is fatal because the loops below index the first
    // three tables.
    ASSERT_EQ(static_cast<int>(view->Results().size()), R);
    EXPECT_EQ(TreeTexts(view->Tree())[0], "S r1");
    // Direct counts by first response: the rows are the best test values above 0, occurring more than twice.
    const COuvCorpus& corpus = view->Doc().GetCorpus();
    std::vector<std::vector<int>> codes;
    std::string error;
    // Gives the response codes of each interview, counted from 0 like r below, and an empty list
    // for an interview that has none.
    ASSERT_TRUE(ReadCodesAtLevel(*m_app, *m_single, *m_open, codes, error));
    for (int r = 0; r < 3; ++r) {
      const CTableau& t = *view->Results()[static_cast<std::size_t>(r)];
      EXPECT_EQ(t.m_columns, 3);
      EXPECT_LE(t.m_rows, 3);
      EXPECT_EQ(t.GetColumnHeader(0, 0)->m_caption, "Test value");
      EXPECT_EQ(t.m_baseTotal, kInterviews);
      for (int k = 0; k < t.m_rows; ++k) {
        EXPECT_GT(t.GetValue(k, 0), 0);
        // The minimum is exclusive here, unlike in the dictionary: with 2 typed, a form found
        // twice in all is left out and one found three times may appear.
        EXPECT_GT(t.GetValue(k, 2), 2);
        if (k) {
          EXPECT_GE(t.GetValue(k - 1, 0), t.GetValue(k, 0));
        }
        // The part's occurrences, counted in the answers of that response.
        const std::string& text = t.GetLineHeader(0, k)->m_caption;
        int part = 0;
        for (std::size_t i = 0; i < m_answers.size(); ++i) {
          // An interview belongs to its first code only; those without a code take no part in the
          // count.
          if (codes[i].empty() || codes[i].front() != r) continue;
          const std::vector<std::string> key = TokenizeAnswer(text), words = TokenizeAnswer(m_answers[i].text);
          // The words of the form or segment are laid over the answer at each position. In "a b a
          // b" the segment "a b" matches at 0 and 2 and counts 2. The bound is written as a sum
          // because subtracting the sizes would wrap round when the answer is shorter than the
          // key.
          for (std::size_t at = 0; at + key.size() <= words.size(); ++at)
            part += std::equal(key.begin(), key.end(), words.begin() + static_cast<std::ptrdiff_t>(at));
        }
        EXPECT_EQ(t.GetValue(k, 1), part) << text;
      }
    }
    if (!segments) {
      // Each response's own words come first.
      EXPECT_TRUE(std::set<std::string>({"prix", "cher", "trop"}).count(LineTexts(*view->Results()[0]).at(0)));
      EXPECT_TRUE(std::set<std::string>({"service", "rapide", "accueil"}).count(LineTexts(*view->Results()[2]).at(0)));
    }
    (void)corpus;
    // A double click opens a table window; the next run closes it.
    const std::size_t before = Frame().TableWindows().size();
    view->OpenResult(0);
    nuvtest::PumpRounds();
    EXPECT_EQ(Frame().TableWindows().size(), before + 1);
    Click(*view, COuvResultTreeView::kRecalculate);
    nuvtest::PumpRounds();
    EXPECT_EQ(Frame().TableWindows().size(), before);
  }
}

// Characteristic answers: both criteria on the raw and lemmatised corpus
// list, for each response, answers of interviews that gave it.
TEST_F(OuvWindows, CharacteristicAnswersOfEachResponse) {
  auto* view = Open<COuvCaracteristiqueView>(32820, 9);
  ASSERT_TRUE(view);
  EXPECT_EQ(m_app->GetDocTemplate(9)->GetOpenDocuments().back()->GetTitle(), "Characteristical responses");
  test::ChooseQuestion(m_single);
  Click(*view, COuvResultTreeView::kChoose);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  for (const int criterion : {COuvCaracteristiqueView::kLong, COuvCaracteristiqueView::kShort})
    for (const int corpus : {COuvResultTreeView::kRaw, COuvResultTreeView::kLemmatised}) {
      // SetValue moves the radio buttons without an event, so the choice takes effect with the
      // recalculation after both are set. The four passes cover both criteria on both corpora.
      dynamic_cast<wxRadioButton*>(view->FindWindow(criterion))->SetValue(true);
      dynamic_cast<wxRadioButton*>(view->FindWindow(corpus))->SetValue(true);
      Click(*view, COuvResultTreeView::kRecalculate);
      ASSERT_EQ(static_cast<int>(view->Results().size()), m_single->GetNbreModalite());
      for (int r = 0; r < 3; ++r) {
        const CTableau& t = *view->Results()[static_cast<std::size_t>(r)];
        EXPECT_EQ(t.m_title, "S r" + std::to_string(r + 1));
        EXPECT_EQ(t.GetColumnHeader(0, 0)->m_caption, "Distance");
        // No count has been typed yet, so five rows is what the window asks for by itself, and
        // each response must have enough answers to fill them.
        EXPECT_EQ(t.m_rows, 5);
        for (int k = 0; k < t.m_rows; ++k) {
          if (k) {
            // The nearest answer comes first, so the values rise, whereas the test values of
            // specific forms fall.
            EXPECT_LE(t.GetValue(k - 1, 0), t.GetValue(k, 0));
          }
          const std::string& text = t.GetLineHeader(0, k)->m_caption;
          // Several interviews can give the same text, so it is enough that one of them chose this
          // response.
          EXPECT_TRUE(std::any_of(m_answers.begin(), m_answers.end(), [&](const test::SOuvAnswer& a) {
            return a.single == r && a.text == text;
          })) << text;
        }
      }
    }
  // Zero answers asked: every table empty; a count typed beyond 10000 is held at 10000.
  EXPECT_EQ(SpinControls(*view), std::make_pair(1, 0));
  Type(*view, COuvResultTreeView::kCount, "0", false);
  Click(*view, COuvResultTreeView::kRecalculate);
  for (const auto& t : view->Results()) EXPECT_EQ(t->m_rows, 0);
  Type(*view, COuvResultTreeView::kCount, "10001", false);
  EXPECT_EQ(SpinValue(*view, COuvResultTreeView::kCount), 10000);
}

// The correspondence analysis of chosen words: at least three, the axis
// count through dialog 207, eight tables and one map per pair of axes.
TEST_F(OuvWindows, CorrespondenceAnalysisOfWords) {
  auto* view = Open<COuvCorrespondanceView>(32826, 10);
  ASSERT_TRUE(view);
  EXPECT_EQ(m_app->GetDocTemplate(10)->GetOpenDocuments().back()->GetTitle(), "Correspondence analysis");
  // The candidates by frequency, higher first.
  const std::vector<std::string> candidates = Column(view->Candidates(), 0);
  EXPECT_EQ(candidates.front(), "le");
  nuvtest::Prompter().AnswerMessage(IDOK, "You have to select a question");
  // The checks are met one at a time: first no question is chosen, then only two words are. Each
  // refusal shows its own message and leaves the results empty.
  Click(*view, COuvCorrespondanceView::kRecalculate);
  test::ChooseQuestion(m_single, m_open);
  Click(*view, COuvCorrespondanceView::kChoose);
  SelectOnly(view->Candidates(), {"prix", "service"});
  Click(*view, COuvCorrespondanceView::kAdd);
  EXPECT_EQ(Column(view->Chosen(), 0), (std::vector<std::string>{"prix", "service"}));
  nuvtest::Prompter().AnswerMessage(IDOK, "at least 3 forms");
  Click(*view, COuvCorrespondanceView::kRecalculate);
  EXPECT_TRUE(view->Tables().empty());
  SelectOnly(view->Candidates(), {"qualit\xC3\xA9", "cher", "rapide", "solide"});
  Click(*view, COuvCorrespondanceView::kAdd);
  // "solide" goes back to the candidates, which leaves five words for the analysis.
  SelectOnly(view->Chosen(), {"solide"});
  Click(*view, COuvCorrespondanceView::kRemove);
  EXPECT_NE(ItemOf(view->Candidates(), "solide"), -1);
  // Dialog 207: two axes (what it offers is checked against the eigenvalue table below).
  test::ChooseAxisCount(0, 2);
  Click(*view, COuvCorrespondanceView::kRecalculate);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  const std::vector<std::string> tree = TreeTexts(view->Tree());
  // Eight tables and a single map, as two axes form one pair. With three axes there would be three
  // pairs.
  ASSERT_EQ(tree.size(), 9u);
  EXPECT_EQ(std::vector<std::string>(tree.begin(), tree.begin() + 8),
            (std::vector<std::string>{"Data", "Eigen values", "Lines coordinates", "Column coordinates", "Lines quality",
                                      "Columns quality", "Lines contribution", "Columns contribution"}));
  EXPECT_EQ(tree[8], "Mapping Axe 1 x 2");
  // Cell codes: counts, then values and percentages.
  const std::vector<std::vector<std::int16_t>> cellCodes{{0}, {2, 1, 1}, {2}, {2}, {1}, {1}, {1}, {1}};
  for (std::size_t t = 0; t < cellCodes.size(); ++t) {
    const std::vector<std::int16_t>& want = cellCodes[t];
    for (int c = 0; c < view->Tables()[t]->m_columns; ++c)
      EXPECT_EQ(view->Tables()[t]->GetCode(0, c), want[std::min(static_cast<std::size_t>(c), want.size() - 1)])
          << tree[t] << " " << c;
  }
  Screenshot(*view, "check-correspondence.png");
  // The data: occurrences of the chosen words by response, counted directly.
  const CTableau& data = *view->Tables()[0];
  const std::vector<std::string> words = LineTexts(data);
  EXPECT_EQ(words, Column(view->Chosen(), 0));
  std::vector<std::vector<int>> codes;
  std::string error;
  ASSERT_TRUE(ReadCodesAtLevel(*m_app, *m_single, *m_open, codes, error));
  for (std::size_t w = 0; w < words.size(); ++w)
    for (int r = 0; r < data.m_columns; ++r) {
      int n = 0;
      for (std::size_t i = 0; i < m_answers.size(); ++i)
        if (!codes[i].empty() && codes[i].front() == r)
          for (const std::string& t : TokenizeAnswer(m_answers[i].text)) n += t == words[w];
      EXPECT_EQ(data.GetValue(static_cast<int>(w), r), n) << words[w] << r;
    }
  // The result tables name their lines and axes, as the analysis captions them.
  {
    const CTableau& lines = *view->Tables()[2];
    EXPECT_EQ(LineTexts(lines), words);
    ASSERT_TRUE(lines.GetColumnHeader(0, 1));
    EXPECT_EQ(lines.GetColumnHeader(0, 1)->m_caption, "Axis 2");
  }
  // The eigenvalues and the words' coordinates against FactoMineR's CA of the same data.
  {
    const std::string rscript = nuvtest::FindRscript();
    NUV_REQUIRE_ORACLE(rscript, "Rscript (r-cran-factominer)");
    // The first line gives the numbers of rows and columns, then comes one line for each word. The
    // script drops responses with no occurrence, since a column that sums to zero has no profile
    // to analyse.
    std::string input = std::to_string(data.m_rows) + " " + std::to_string(data.m_columns) + "\n";
    for (int w = 0; w < data.m_rows; ++w) {
      for (int r = 0; r < data.m_columns; ++r) input += nuvtest::ExactText(data.GetValue(w, r)) + " ";
      input += "\n";
    }
    std::vector<double> out;
    ASSERT_TRUE(nuvtest::RunOracle(
        rscript,
        "suppressPackageStartupMessages(library(FactoMineR))\n"
        "l <- readLines(commandArgs(TRUE)[1]); h <- as.integer(strsplit(trimws(l[1]), ' +')[[1]])\n"
        "x <- matrix(scan(text = l[-1], quiet = TRUE), nrow = h[1], byrow = TRUE)\n"
        "x <- x[, colSums(x) > 0, drop = FALSE]\n"
        "r <- CA(as.data.frame(x), ncp = 2, graph = FALSE)\n"
        "cat(format(c(r$eig[1:2, 1], as.vector(t(r$row$coord))), digits = 17), '\\n')\n",
        input, out, error))
        << error;
    const CTableau& eigen = *view->Tables()[1];
    const CTableau& lines = *view->Tables()[2];
    // The script prints the two eigenvalues, then the coordinates word by word, two for each. The
    // value for word w on axis j is at 2 + w * 2 + j: word 1 on axis 0 is at 4. Five words make 12
    // numbers.
    ASSERT_EQ(out.size(), static_cast<std::size_t>(2 + 2 * data.m_rows));
    for (int j = 0; j < 2; ++j) EXPECT_NEAR(eigen.GetValue(j, 0), out[static_cast<std::size_t>(j)], 1e-9) << j;
    for (int j = 0; j < 2; ++j) {
      // The direction of an axis is arbitrary, so two correct programs may give opposite signs.
      // The sign of the dot product settles it once for the whole axis; choosing it word by word
      // would hide a real error.
      double dot = 0;
      for (int w = 0; w < data.m_rows; ++w) dot += lines.GetValue(w, j) * out[static_cast<std::size_t>(2 + w * 2 + j)];
      const double sign = dot < 0 ? -1 : 1;
      for (int w = 0; w < data.m_rows; ++w)
        EXPECT_NEAR(lines.GetValue(w, j), sign * out[static_cast<std::size_t>(2 + w * 2 + j)], 1e-9) << words[w] << j;
    }
  }
  // The map opens in its window; three axes give three maps.
  view->OpenResult(8);
  nuvtest::PumpRounds();
  CMappingView* map = nullptr;
  for (wxDocument* d : m_app->GetDocTemplate(CAnalyseApp::kMapTemplate)->GetOpenDocuments())
    if (wxView* v = d->GetFirstView()) map = dynamic_cast<CMappingView*>(v->GetFrame());
  ASSERT_TRUE(map);
  Screenshot(*map, "zizuzoz-correspondence-map.png");
  // The axis dialog offers the axes of the eigenvalue table, no null one.
  if (view->Tables()[1]->m_rows >= 3) {
    test::ChooseAxisCount(view->Tables()[1]->m_rows, 3);
    Click(*view, COuvCorrespondanceView::kRecalculate);
    EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
    nuvtest::PumpRounds();
    const std::vector<std::string> again = TreeTexts(view->Tree());
    EXPECT_EQ(std::vector<std::string>(again.end() - 3, again.end()),
              (std::vector<std::string>{"Mapping Axe 1 x 2", "Mapping Axe 1 x 3", "Mapping Axe 2 x 3"}));
  }
  // Closing the window closes its maps first.
  m_app->GetDocTemplate(10)->GetOpenDocuments().back()->Close();
  nuvtest::PumpRounds();
  EXPECT_TRUE(m_app->GetDocTemplate(CAnalyseApp::kMapTemplate)->GetOpenDocuments().empty());
}

// The typology of answers: the words through dialog 206, the group count
// checked, the result tables, and the partition saved as a question that
// reads back.
TEST_F(OuvWindows, TypologyOfAnswersSavedAsAQuestion) {
  std::vector<std::string> active{"prix", "cher", "qualit\xC3\xA9", "solide", "service", "rapide"};
  // Dialog 206: the six words to the actives, then "accueil" on to the illustratives.
  test::Answer(COuvFormSelectionDlg::IDD, [&active](nuvtest::CDialogUser& user) {
    using D = COuvFormSelectionDlg;
    auto& dialog = static_cast<D&>(user.Dialog());
    std::vector<std::string> moved = active;
    moved.push_back("accueil");
    SelectOnly(dialog.List(D::IDC_FORMS), moved);
    user.Click(D::IDC_TO_ACTIVE);
    SelectOnly(dialog.List(D::IDC_ACTIVE), {"accueil"});
    user.Click(D::IDC_TO_INACTIVE);
    EXPECT_EQ(dialog.List(D::IDC_ACTIVE).GetItemCount(), 6);
    user.Click(IDOK);
    EXPECT_TRUE(user.WaitClosed());
  });
  auto* view = Open<COuvTypologieView>(32881, 19);
  ASSERT_TRUE(view);
  EXPECT_EQ(m_app->GetDocTemplate(19)->GetOpenDocuments().back()->GetTitle(), "Typology");
  Click(*view, COuvTypologieView::kGenerate);  // before any run: nothing
  Click(*view, COuvTypologieView::kForms);
  EXPECT_EQ(dynamic_cast<wxStaticText*>(view->FindWindow(COuvTypologieView::kActiveCount))->GetLabel(), "6");
  EXPECT_EQ(dynamic_cast<wxStaticText*>(view->FindWindow(COuvTypologieView::kIllustrativeCount))->GetLabel(), "1");
  // The group count is one spin control held within 2 to 30.
  EXPECT_EQ(SpinControls(*view), std::make_pair(1, 0));
  // Values below and above the range end at the nearest limit: "0" and "1" become 2, "31" and
  // "100" become 30. No run is started by this, as the empty tables show.
  for (const auto& [typed, held] : {std::pair{"1", 2}, {"0", 2}, {"31", 30}, {"100", 30}}) {
    Type(*view, COuvTypologieView::kGroups, typed, false);
    EXPECT_EQ(SpinValue(*view, COuvTypologieView::kGroups), held) << typed;
  }
  EXPECT_TRUE(view->Tables().empty());
  Type(*view, COuvTypologieView::kGroups, "3", false);
  Click(*view, COuvTypologieView::kRecalculate);
  EXPECT_EQ(TreeTexts(view->Tree()),
            (std::vector<std::string>{"Group results", "Results by interview", "Group 1", "Group 2", "Group 3"}));
  Screenshot(*view, "check-typology.png");
  // One group number for each interview, in interview order and counted from 1.
  const std::vector<std::int32_t> partition = view->Partition();
  ASSERT_EQ(partition.size(), m_answers.size());
  // The group tables describe the seven words; their bases are the groups' sizes.
  int total = 0;
  for (int g = 1; g <= 3; ++g) {
    // Two general tables come before the groups, so group 1 is table 2. The illustrative word is
    // described last, after the six active ones.
    const CTableau& t = *view->Tables()[static_cast<std::size_t>(g + 1)];
    EXPECT_EQ(t.m_rows, 7);
    EXPECT_EQ(LineTexts(t).back(), "accueil");
    EXPECT_EQ(t.m_baseTotal, std::count(partition.begin(), partition.end(), g));
    total += static_cast<int>(t.m_baseTotal);
  }
  EXPECT_EQ(total, kInterviews);
  const CTableau& byInterview = *view->Tables()[1];
  EXPECT_EQ(byInterview.m_rows, kInterviews);
  for (int i = 0; i < kInterviews; ++i) EXPECT_EQ(byInterview.GetValue(i, 0), partition[static_cast<std::size_t>(i)]);
  // Interviews holding no active word share one group.
  std::set<std::int32_t> empty;
  for (std::size_t i = 0; i < m_answers.size(); ++i) {
    const std::vector<std::string> w = TokenizeAnswer(m_answers[i].text);
    if (std::none_of(w.begin(), w.end(), [&](const std::string& x) {
          return std::find(active.begin(), active.end(), x) != active.end();
        }))
      empty.insert(partition[i]);
  }
  EXPECT_EQ(empty.size(), 1u);

  // Generate: a name in use is refused, then the question reads back with the partition.
  auto& prompter = nuvtest::Prompter();
  const int questions = m_app->GetQuestionCount();
  // The queue is filled in the order of the conversation: a name in use, the refusal, then the
  // name that is accepted. The handlers run after this loop has ended, hence the capture by copy.
  for (const std::string& name : {m_single->GetShortcut(), std::string("Words3")}) {
    prompter.AnswerDialog(
        [name](platform::ui::CModalWindow& window) {
          nuvtest::CDialogUser user(window);
          ASSERT_TRUE(user.Ready());
          user.Dialog().SetDlgItemText(CInputDlg::IDC_VALUE, name);
          user.Key(WXK_RETURN);
          EXPECT_TRUE(user.WaitClosed());
        },
        CInputDlg::IDD);
    if (name != "Words3") prompter.AnswerMessage(IDOK, "already used");
  }
  Click(*view, COuvTypologieView::kGenerate);
  nuvtest::PumpRounds();
  EXPECT_TRUE(prompter.PendingAnswers().empty());
  // The chapter and the question.
  ASSERT_EQ(m_app->GetQuestionCount(), questions + 2);
  CQuestionAna* generated = m_app->FindQuestionByName("Words3");
  ASSERT_TRUE(generated);
  EXPECT_EQ(generated->GetNbreModalite(), 3 + 1);  // the groups and the don't-know response
  std::vector<std::vector<int>> codes;
  std::string error;
  ASSERT_TRUE(ReadCodesAtLevel(*m_app, *generated, *m_open, codes, error)) << error;
  ASSERT_EQ(codes.size(), partition.size());
  for (std::size_t i = 0; i < codes.size(); ++i) {
    ASSERT_FALSE(codes[i].empty()) << i;
    // Groups are numbered from 1 and responses from 0, so an interview in group 2 must read back
    // as code 1. Being checked for each interview, this also covers those without an active word.
    EXPECT_EQ(codes[i].front(), partition[i] - 1) << i;
  }
}

// Dialog 206 offers the words used twice or more, moves them between its
// three lists and gives back the active and illustrative words.
TEST_F(OuvWindows, FormSelectionDialogChoosesTheTypologysWords) {
  // A tool word is put into the library before the dialog opens, so that the command returning
  // tool words has one to act on.
  ASSERT_EQ(UpdateToolWords(m_library, {"le"}, {}), 1);
  auto* view = Open<COuvTypologieView>(32881, 19);
  ASSERT_TRUE(view);
  auto& prompter = nuvtest::Prompter();
  std::vector<std::string> offered, active, inactive;
  prompter.AnswerDialog(
      [&](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        auto& dialog = static_cast<COuvFormSelectionDlg&>(user.Dialog());
        // The lists are read while the dialog is open, since they disappear with it. The results
        // go to variables of the test, which is still waiting in the click when this runs.
        offered = Column(dialog.List(COuvFormSelectionDlg::IDC_FORMS), 0);
        // Everything to the middle, the tool words back, then two words to the right.
        user.Click(COuvFormSelectionDlg::IDC_ALL_TO_ACTIVE);
        EXPECT_EQ(dialog.List(COuvFormSelectionDlg::IDC_FORMS).GetItemCount(), 0);
        user.Click(COuvFormSelectionDlg::IDC_ACTIVE_TOOL_WORDS);
        EXPECT_EQ(Column(dialog.List(COuvFormSelectionDlg::IDC_FORMS), 0), std::vector<std::string>{"le"});
        SelectOnly(dialog.List(COuvFormSelectionDlg::IDC_ACTIVE), {"accueil", "service"});
        user.Click(COuvFormSelectionDlg::IDC_TO_INACTIVE);
        active = Column(dialog.List(COuvFormSelectionDlg::IDC_ACTIVE), 0);
        Screenshot(*dialog.GetSafeHwnd(), "check-form-selection.png");
        inactive = Column(dialog.List(COuvFormSelectionDlg::IDC_INACTIVE), 0);
        user.Click(IDOK);
        EXPECT_TRUE(user.WaitClosed());
      },
      COuvFormSelectionDlg::IDD);
  Click(*view, COuvTypologieView::kForms);
  EXPECT_TRUE(prompter.PendingAnswers().empty());
  // Frequency 1 is never offered; the list runs by frequency, higher first.
  const std::map<std::string, int> f = Frequencies();
  for (const auto& [w, n] : f)
    EXPECT_EQ(std::count(offered.begin(), offered.end(), w), n >= 2 ? 1 : 0) << w;
  for (std::size_t i = 1; i < offered.size(); ++i) EXPECT_GE(f.at(offered[i - 1]), f.at(offered[i]));
  EXPECT_EQ(inactive, (std::vector<std::string>{"service", "accueil"}));
  // Three words are missing from the actives: "le", sent back, and the two moved to the
  // illustratives.
  EXPECT_EQ(active.size(), offered.size() - 3);
  EXPECT_EQ(dynamic_cast<wxStaticText*>(view->FindWindow(COuvTypologieView::kActiveCount))->GetLabel().utf8_string(),
            std::to_string(active.size()));
  EXPECT_EQ(dynamic_cast<wxStaticText*>(view->FindWindow(COuvTypologieView::kIllustrativeCount))->GetLabel(), "2");
  // Cancel changes nothing.
  prompter.AnswerDialog(
      [](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        // The lists are emptied inside the dialog before cancelling, so the count of 2 below shows
        // that the view takes over a choice only on OK.
        user.Click(COuvFormSelectionDlg::IDC_ALL_BACK);
        user.Click(IDCANCEL);
        EXPECT_TRUE(user.WaitClosed());
      },
      COuvFormSelectionDlg::IDD);
  Click(*view, COuvTypologieView::kForms);
  EXPECT_EQ(dynamic_cast<wxStaticText*>(view->FindWindow(COuvTypologieView::kIllustrativeCount))->GetLabel(), "2");
}

// The tool-word library from the main frame: a word added and removed again
// leaves the library as it was; a word of the library removed goes on OK.
TEST_F(OuvWindows, ToolWordLibraryDialog) {
  ASSERT_EQ(UpdateToolWords(m_library, {"de", "le"}, {}), 1);
  auto& prompter = nuvtest::Prompter();
  auto answerWord = [&prompter](const std::string& word) {
    // This queues the answer to the small input dialog that opens from within the tool-word
    // dialog. It must be called just before the click on the add button, and the word is copied
    // because the handler runs later.
    prompter.AnswerDialog(
        [word](platform::ui::CModalWindow& window) {
          nuvtest::CDialogUser user(window);
          ASSERT_TRUE(user.Ready());
          user.Dialog().SetDlgItemText(CInputDlg::IDC_VALUE, word);
          user.Key(WXK_RETURN);
          EXPECT_TRUE(user.WaitClosed());
        },
        CInputDlg::IDD);
  };
  prompter.AnswerDialog(
      [&](platform::ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        auto& dialog = static_cast<COuvToolWordsDlg&>(user.Dialog());
        EXPECT_EQ(Column(dialog.List(), 0), (std::vector<std::string>{"de", "le"}));
        answerWord("Pour");
        user.Click(COuvToolWordsDlg::IDC_ADD);
        answerWord("de");  // already listed: only selected
        user.Click(COuvToolWordsDlg::IDC_ADD);
        // "Pour" is stored in lower case, and the second "de" adds no row. Both words remain
        // selected, which the count of two below confirms.
        EXPECT_EQ(Column(dialog.List(), 0), (std::vector<std::string>{"de", "le", "pour"}));
        Screenshot(*dialog.GetSafeHwnd(), "check-tool-words.png");
        EXPECT_EQ(SelectedData(dialog.List()).size(), 2u);
        // "pour" added then removed; "de" removed; "No" first keeps both.
        SelectOnly(dialog.List(), {"pour", "de"});
        prompter.AnswerMessage(IDNO, "remove these word");
        user.Click(COuvToolWordsDlg::IDC_REMOVE);
        EXPECT_EQ(dialog.List().GetItemCount(), 3);
        prompter.AnswerMessage(IDYES, "remove these word");
        user.Click(COuvToolWordsDlg::IDC_REMOVE);
        EXPECT_EQ(Column(dialog.List(), 0), std::vector<std::string>{"le"});
        // "pour" was added and removed in the same dialog, so the two cancel out and it is in
        // neither list. "de" came from the library and has to be deleted there on OK.
        EXPECT_TRUE(dialog.Added().empty());
        EXPECT_EQ(dialog.Removed(), std::vector<std::string>{"de"});
        user.Click(IDOK);
        EXPECT_TRUE(user.WaitClosed());
      },
      COuvToolWordsDlg::IDD);
  EXPECT_TRUE(FromMenu(32858)) << 32858;
  nuvtest::PumpRounds();
  EXPECT_TRUE(prompter.PendingAnswers().empty());
  // Read from the file after the dialog has closed: only now must "de" be gone, and "pour" must
  // have left no trace.
  std::vector<std::string> library;
  ASSERT_EQ(ReadToolWords(m_library, library), 1);
  EXPECT_EQ(library, std::vector<std::string>{"le"});
}
