// The library browser as a user meets it: Ctrl+B on the bundled sample with
// a local and a global library, a real mouse drag of a library question onto
// the question tree, Edit › Undo and Redo, and the .qex saved and read back.
#include <wx/bmpcbox.h>
#include <wx/choice.h>
#include <wx/menu.h>
#include <wx/notebook.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <functional>

#include "authoring/dialogs/OptionsDlg.h"
#include "authoring/library/DBLibrary.h"
#include "authoring/properties/InPlaceEditors.h"
#include "authoring/properties/PropertyListCtrl.h"
#include "authoring/library/TemplateParameters.h"
#include "authoring/library/ui/LibCategoryDlg.h"
#include "authoring/library/ui/LibMainDlg.h"
#include "authoring/library/ui/LibraryManagementDlg.h"
#include "authoring/library/ui/LibraryManagementPage.h"
#include "authoring/shell/app/tests/QuestionPageFixture.h"
#include "authoring/shell/app/tests/RevisionAnswer.h"
#include "authoring/websettings/ui/InternetSettingsDlg.h"
#include "nuvcmn/Ecran.h"
#include "nuvcmn/Element.h"
#include "nuvcmn/Filtre.h"
#include "nuvcmn/MediaResource.h"
#include "nuvcmn/ScreenGroup.h"
#include "platform/ui/testing/KeepPicture.h"
#include "platform/ui/testing/MenuUser.h"
#include "samples/SampleFixture.h"
#include "authoring/shell/app/tests/FrameUser.h"

using namespace pagetest;
using duvodi::CLibMainDlg;

namespace {

constexpr std::uint32_t kFrench = 0x040C;

// A category questionnaire: AGE, whose routing goes to SEXE and whose screen
// shows its second response and a picture.
std::unique_ptr<CQuestionnaire> LibraryQuestions() {
  auto q = NewCategoryQuestionnaire(kFrench);
  auto add = [&](const char* shortcut, std::vector<const char*> responses) {
    auto question = std::make_unique<CQuestion>(nuv::kElementQuestion, nuv::kTypeClosed, shortcut);
    question->SetCodeQuestion(q->NewQuestionId());
    question->SetLevel(1);
    question->SetLongCaption(kFrench, std::string("Question ") + shortcut);
    for (const char* text : responses)
      question->AddModalite(std::make_unique<CModalite>(q->NewResponseId(), text));
    CQuestion* raw = question.get();
    q->AddQuestion(std::move(question));
    return raw;
  };
  CQuestion* age = add("FREQ", {"Moins de 25 ans", "25 ans et plus"});  // a shortcut the sample has
  CQuestion* sex = add("SEXE", {"Homme", "Femme"});
  auto routing = std::make_unique<CFiltre>();
  routing->SetCodeQuestionDepart(age->GetCodeQuestion());
  routing->SetCodeQuestionArrivee(sex->GetCodeQuestion());
  // A name of the question, and a text that only looks like it.
  routing->SetCondition("Size(??FREQ??) = 1 And \"FREQ\" <> \"x\"");
  q->AddFiltre(std::move(routing));
  auto picture = std::make_unique<CMediaResource>();
  picture->SetName("biblio.png");
  picture->SetPath("biblio.png");
  picture->SetMemory(std::string("\x89PNG\r\n\x1a\n", 8));
  const int resource = q->AddResource(std::move(picture));
  auto group = std::make_unique<CScreenGroup>();
  group->SetName("Bibliothèque");
  const int g = q->AddScreenGroup(std::move(group));
  auto screen = std::make_unique<CEcran>(q.get());
  auto element = std::make_unique<CElement>();
  element->SetCodeQuestion(age->GetCodeQuestion());
  element->SetCodeModalite(age->GetModalite(1).GetCode());
  element->SetResource(resource);
  screen->AddElement(std::move(element));
  screen->SetGroup(g);
  q->GetAdrScreenGroup(g)->AddScreen(q->AddEcran(std::move(screen)));
  return q;
}

void MakeLibrary(const std::string& path, const std::vector<std::string>& categories,
                 bool withQuestions) {
  CDBLibrary library(path);
  ASSERT_TRUE(library.Create()) << library.GetLastError();
  for (const std::string& name : categories) {
    CLibCategory category;
    category.m_name = name;
    ASSERT_TRUE(library.SaveCategory(category)) << library.GetLastError();
    auto q = withQuestions ? LibraryQuestions() : NewCategoryQuestionnaire(kFrench);
    ASSERT_TRUE(SaveCategoryQuestionnaire(*q, path, category.m_categoryId));
  }
}

// Runs the steps one after the other from timer ticks, so they go on while
// a drag runs its own loop.
class CStepper : public wxTimer {
 public:
  std::vector<std::function<void()>> steps;
  std::size_t next = 0;
  void Notify() override {
    if (next < steps.size()) steps[next++]();
    if (next >= steps.size()) Stop();
  }
  bool Done() const { return next >= steps.size(); }
};

class LibraryBrowserCommand : public QuestionPageTest {
 protected:
  void SetUp() override {
    local = folder.File("local.bib");
    global = folder.File("global.bib");
    MakeLibrary(local, {"Profil"}, true);
    MakeLibrary(global, {"Satisfaction", "Habitudes"}, false);
    QuestionPageTest::SetUp();
    if (IsSkipped()) return;
    duvodi::CIniFile ini;
    ini.SetLibraryPath(local);
    ini.SetGlobalLibraryPath(global);
  }
  void TearDown() override {
    duvodi::CIniFile().SetLibraryPath("");
    duvodi::CIniFile().SetGlobalLibraryPath("");
    QuestionPageTest::TearDown();
  }
  std::unique_ptr<CQuestionnaire> Sample() override {
    std::string error;
    auto q = nuvtest::LoadBundledSample(error);
    return q ? std::move(q) : duvodi::MakeSampleQuestionnaire();
  }
  CLibMainDlg* OpenBrowser() {
    duvodi::CLeftView* view = app->GetLeftView(false);
    if (!view || !Focus(*view->GetTree())) return nullptr;
    wxUIActionSimulator().Char('b', wxMOD_CONTROL);
    nuvtest::PumpUntil([&] {
      return app->GetLibraryBrowser() && app->GetLibraryBrowser()->GetSafeHwnd() &&
             app->GetLibraryBrowser()->GetSafeHwnd()->IsShownOnScreen();
    });
    nuvtest::PumpRounds(20);
    return app->GetLibraryBrowser();
  }
  std::string local, global;
};

// A button of the browser clicked with the pointer, the browser on top.
bool ClickButton(CLibMainDlg& browser, int id) {
  wxWindow* button = browser.GetDlgItem(id);
  if (!button || !button->IsEnabled()) return false;
  browser.GetSafeHwnd()->Raise();
  nuvtest::PumpRounds(5);
  wxUIActionSimulator user;
  user.MouseMove(button->ClientToScreen(wxPoint(button->GetSize().x / 2, button->GetSize().y / 2)));
  nuvtest::PumpRounds(5);
  user.MouseClick();
  nuvtest::PumpRounds(10);
  return true;
}

wxPoint ItemCentre(wxTreeCtrl& tree, const wxTreeItemId& item) {
  wxRect rect;
  tree.GetBoundingRect(item, rect, true);
  return tree.ClientToScreen(wxPoint(rect.x + rect.width / 2, rect.y + rect.height / 2));
}

}  // namespace

// Ctrl+B with no library file: the missing one is named with where to set
// it, and no empty browser opens; a local path whose file is gone is named.
TEST_F(LibraryBrowserCommand, CtrlBWithoutALibraryNamesWhatIsMissingAndWhereToSetIt) {
  duvodi::CIniFile ini;
  ini.SetLibraryPath("");
  ini.SetGlobalLibraryPath("");
  nuvtest::Prompter().AnswerMessage(IDOK, "Options › Paramètres");
  EXPECT_EQ(OpenBrowser(), nullptr);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u) << "Ctrl+B says why nothing opens";
  const std::string gone = folder.File("disparue.bib");
  ini.SetLibraryPath(gone);
  nuvtest::Prompter().AnswerMessage(IDOK, "\"" + gone + "\" est introuvable");
  EXPECT_EQ(OpenBrowser(), nullptr);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  // The global library alone is browsed, the missing local one named first.
  ini.SetGlobalLibraryPath(global);
  nuvtest::Prompter().AnswerMessage(IDOK, gone);
  EXPECT_NE(OpenBrowser(), nullptr);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
}

TEST_F(LibraryBrowserCommand, ADraggedLibraryQuestionArrivesWithItsRoutingAndScreen) {
  CLibMainDlg* browser = OpenBrowser();
  ASSERT_NE(browser, nullptr) << "Ctrl+B opens the browser";
  wxBitmapComboBox& box = *browser->GetCategoryBox();
  ASSERT_EQ(box.GetCount(), 5u);
  EXPECT_EQ(box.GetString(0), "Locale");
  EXPECT_EQ(box.GetString(2), "Globale");
  EXPECT_EQ(box.GetSelection(), 1) << "the first category is shown";
  duvodi::CKeyedTree& library = *browser->GetTree();
  const wxTreeItemId age = duvodi::FindTreeItemByData(library, 0);
  ASSERT_TRUE(age.IsOk());
  EXPECT_EQ(library.GetItemText(age), "FREQ");
  library.SelectItem(age);
  nuvtest::PumpRounds(5);
  nuvtest::KeepPicture(*browser->GetSafeHwnd(), "library-browser");
  // Ctrl+B again brings the same window to the front.
  ASSERT_EQ(OpenBrowser(), browser);

  CQuestionnaire& model = Model();
  const int questions = model.GetNbreQuestion(), routings = model.GetNbreFiltre(),
            screens = model.GetNbreEcran();
  const int steps = Steps();
  duvodi::CMultiTree& tree = *app->GetLeftView(false)->GetTree();
  const wxTreeItemId on = tree.GetFirstVisibleItem();
  ASSERT_TRUE(on.IsOk());
  const wxPoint from = ItemCentre(library, age), to = ItemCentre(tree, on);

  // The library's routing went to SEXE, which does not come: the drop says so
  // before its undo step is closed.
  nuvtest::Prompter().AnswerMessage(IDOK, "il mène maintenant à {Fin}");
  CStepper stepper;
  wxUIActionSimulator mouse;
  stepper.steps.push_back([&] { mouse.MouseMove(from); });
  stepper.steps.push_back([&] { mouse.MouseDown(); });
  for (int i = 1; i <= 12; ++i)
    stepper.steps.push_back([&, i] { mouse.MouseMove(from + (to - from) * i / 12); });
  stepper.steps.push_back([&] { mouse.MouseMove(to + wxPoint(1, 1)); });
  stepper.steps.push_back([&] { mouse.MouseUp(); });
  stepper.Start(60);
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return stepper.Done(); }, 15000));
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return model.GetNbreQuestion() > questions; }, 5000))
      << "the drop took nothing";
  nuvtest::PumpRounds(10);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u) << "the routing sent to the end is named";
  ASSERT_FALSE(nuvtest::Prompter().History().empty());
  EXPECT_NE(nuvtest::Prompter().History().back().text.find("\n" + model.GetQuestion(questions).GetShortcut() + " : "),
            std::string::npos)
      << nuvtest::Prompter().History().back().text;
  // Named as the library knew it, never by a question of the sample.
  EXPECT_NE(nuvtest::Prompter().History().back().text.find(" SEXE"), std::string::npos)
      << nuvtest::Prompter().History().back().text;

  // The question comes with its responses, routing and screen, each naming the copies.
  ASSERT_EQ(model.GetNbreQuestion(), questions + 1) << "the dragged question alone";
  EXPECT_EQ(Steps(), steps + 1) << "one undo step";
  const CQuestion& copy = model.GetQuestion(questions);
  EXPECT_NE(copy.GetShortcut(), "FREQ") << "the sample has FREQ";
  ASSERT_EQ(copy.GetNbreModalite(), 2);
  ASSERT_EQ(model.GetNbreFiltre(), routings + 1);
  const CFiltre& routing = model.GetFiltre(routings);
  EXPECT_EQ(routing.GetCodeQuestionDepart(), copy.GetCodeQuestion());
  EXPECT_EQ(routing.GetCodeQuestionArrivee(), -1) << "SEXE did not come";
  EXPECT_EQ(routing.GetCondition(), "Size(??" + copy.GetShortcut() + "??) = 1 And \"FREQ\" <> \"x\"");
  ASSERT_EQ(model.GetNbreEcran(), screens + 1);
  auto checkScreen = [&](const CQuestionnaire& q, int index) {
    const CQuestion& question = q.GetQuestion(index);
    const CElement& element = *q.GetEcran(screens).GetAdrElement(0);
    EXPECT_EQ(element.GetCodeQuestion(), question.GetCodeQuestion());
    EXPECT_EQ(element.GetCodeModalite(), question.GetModalite(1).GetCode());
    ASSERT_GE(element.GetResource(), 0);
    EXPECT_EQ(q.GetResource(element.GetResource()).GetName(), "biblio.png");
  };
  checkScreen(model, questions);

  auto choose = [&](unsigned id) {
    duvodi::testing::ChooseFromBar(*frame, id);
    nuvtest::PumpRounds(5);
  };
  choose(ui::ID_EDIT_UNDO);
  EXPECT_EQ(app->GetLeftView(false)->GetTree()->GetCount(), tree.GetCount());
  EXPECT_TRUE(duvodi::FindTreeItemByData(tree, questions).IsOk() == false)
      << "undo takes the question out";
  choose(ui::ID_EDIT_REDO);
  EXPECT_TRUE(duvodi::FindTreeItemByData(tree, questions).IsOk()) << "redo brings it back";

  const std::string saved = folder.File("with-library.qex");
  // The library's routing has no action yet: the check names it, and the
  // designer saves anyway.
  nuvtest::Prompter().AnswerMessage(IDYES, "Le type d'action du filtre n'est pas défini. Souhaitez vous enregistrer");
  nuvtest::Prompter().AnswerFile({saved});
  duvodi::testing::AnswerRevision("");
  app->OnSaveAs();
  ASSERT_EQ(app->GetDocument().GetFilePath(), saved);
  CQuestionnaire reread;
  ASSERT_TRUE(reread.ReadFromExchangeFormat(saved, folder.File("reread/")));
  int index = -1;
  ASSERT_TRUE(reread.FindQuestionById(copy.GetCodeQuestion(), index));
  EXPECT_EQ(reread.GetQuestion(index).GetShortcut(), copy.GetShortcut());
  bool routed = false;
  for (int r = 0; r < reread.GetNbreFiltre(); ++r)
    routed = routed || (reread.GetFiltre(r).GetCodeQuestionDepart() == copy.GetCodeQuestion() &&
                        reread.GetFiltre(r).GetCondition() == routing.GetCondition());
  EXPECT_TRUE(routed);
  ASSERT_GT(reread.GetNbreEcran(), screens);
  checkScreen(reread, index);
}

// The wizard's side of the parameter questions: every parameter takes `value`,
// or the user cancels.
class CScriptedAnswers : public nuv::library::TemplateAnswers {
 public:
  std::string value;
  bool cancel = false;
  int asked = 0;
  bool Answer(std::vector<nuv::library::TemplateParameter>& parameters) override {
    ++asked;
    if (cancel) return false;
    for (auto& parameter : parameters) parameter.value = value;
    return true;
  }
};

TEST_F(LibraryBrowserCommand, ALibraryTemplateIsFilledAsItIsDroppedOrPasted) {
  // The local category holds one template question instead.
  {
    CDBLibrary library(local);
    ASSERT_TRUE(library.Open(false));
    CLibCategoryList categories;
    ASSERT_TRUE(library.GetCategoryList(categories));
    ASSERT_FALSE(categories.empty());
    auto q = NewCategoryQuestionnaire(kFrench);
    auto question = std::make_unique<CQuestion>(nuv::kElementQuestion, nuv::kTypeClosed, "MARQ");
    question->SetCodeQuestion(q->NewQuestionId());
    question->SetLevel(1);
    question->SetLongCaption(kFrench, "Votre avis sur ##Marque=Alpha;Beta|Quelle marque ?##");
    question->AddModalite(std::make_unique<CModalite>(q->NewResponseId(), "Bon"));
    q->AddQuestion(std::move(question));
    ASSERT_TRUE(SaveCategoryQuestionnaire(*q, local, categories.front()->m_categoryId));
  }
  CLibMainDlg* browser = OpenBrowser();
  ASSERT_NE(browser, nullptr);
  duvodi::CKeyedTree& library = *browser->GetTree();
  const wxTreeItemId item = duvodi::FindTreeItemByData(library, 0);
  ASSERT_TRUE(item.IsOk());
  ASSERT_EQ(library.GetItemText(item), "MARQ");
  CQuestionnaire& model = Model();
  duvodi::CMultiTree& tree = *app->GetLeftView(false)->GetTree();

  auto drag = [&] {
    // The drop brings the designer to the front; the browser comes back over it.
    browser->GetSafeHwnd()->Raise();
    nuvtest::PumpRounds(20);
    const wxTreeItemId on = tree.GetFirstVisibleItem();
    ASSERT_TRUE(on.IsOk());
    const wxPoint from = ItemCentre(library, item), to = ItemCentre(tree, on);
    CStepper stepper;
    wxUIActionSimulator mouse;
    stepper.steps.push_back([&] { mouse.MouseMove(from); });
    stepper.steps.push_back([&] { mouse.MouseDown(); });
    for (int i = 1; i <= 12; ++i)
      stepper.steps.push_back([&, i] { mouse.MouseMove(from + (to - from) * i / 12); });
    stepper.steps.push_back([&] { mouse.MouseMove(to + wxPoint(1, 1)); });
    stepper.steps.push_back([&] { mouse.MouseUp(); });
    stepper.Start(60);
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return stepper.Done(); }, 15000));
    nuvtest::PumpRounds(30);
  };
  auto paste = [&] {
    library.SelectItem(item);
    ASSERT_TRUE(Focus(library));
    wxUIActionSimulator().Char('c', wxMOD_CONTROL);
    nuvtest::PumpRounds(20);
    ASSERT_TRUE(Focus(tree));
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return app->GetLeftView(false)->CanPaste(); }, 3000))
        << "Copier put the question on the clipboard";
    duvodi::testing::ChooseFromBar(*frame, ui::ID_EDIT_PASTE);
    nuvtest::PumpRounds(20);
  };

  CScriptedAnswers answers;
  struct Case {
    const char* what;
    bool byPaste;
    bool wizard;
    bool cancel;
    const char* value;
    const char* caption;  // of the inserted question; null: nothing goes in
  };
  const Case cases[] = {
      {"drop, filled in", false, true, false, "Café & <Thé> ##", "Votre avis sur Café & <Thé> ##"},
      {"drop, cancelled", false, true, true, "", nullptr},
      {"paste, filled in", true, true, false, "Beta", "Votre avis sur Beta"},
      {"paste, cancelled", true, true, true, "", nullptr},
      {"drop, no wizard", false, false, false, "", nullptr},
      {"paste, no wizard", true, false, false, "", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    answers.value = c.value;
    answers.cancel = c.cancel;
    answers.asked = 0;
    app->SetTemplateAnswers(c.wizard ? &answers : nullptr);
    if (!c.wizard) nuvtest::Prompter().AnswerMessage(IDOK, "modèle à paramètres");
    const int questions = model.GetNbreQuestion(), steps = Steps();
    if (c.byPaste)
      paste();
    else
      drag();
    EXPECT_EQ(answers.asked, c.wizard ? 1 : 0);
    EXPECT_EQ(nuvtest::Prompter().Pending(), 0u) << "the refusal is told";
    if (!c.caption) {
      EXPECT_EQ(model.GetNbreQuestion(), questions) << "nothing goes in";
      EXPECT_EQ(Steps(), steps);
      continue;
    }
    ASSERT_EQ(model.GetNbreQuestion(), questions + 1);
    EXPECT_EQ(Steps(), steps + 1) << "one undo step";
    EXPECT_EQ(model.GetQuestion(questions).GetLongCaption(kFrench), c.caption);
  }
  app->SetTemplateAnswers(nullptr);
}

TEST_F(LibraryBrowserCommand, CategoriesAreMadeAndDeletedFromTheBrowser) {
  CLibMainDlg* browser = OpenBrowser();
  ASSERT_NE(browser, nullptr);
  wxBitmapComboBox& box = *browser->GetCategoryBox();
  // A new local category goes above "Globale" and is shown at once.
  nuvtest::Prompter().AnswerDialog([](ui::CModalWindow& window) {
    nuvtest::CDialogUser user(window);
    ASSERT_TRUE(user.Ready());
    user.Type("Marques");
    user.Key(WXK_RETURN);
  });
  ASSERT_TRUE(ClickButton(*browser, CLibMainDlg::IDC_NEW));
  nuvtest::PumpRounds(5);
  ASSERT_EQ(box.GetCount(), 6u);
  EXPECT_EQ(box.GetSelection(), 2);
  EXPECT_EQ(browser->CategoryOfItem(2)->m_name, "Marques");
  EXPECT_EQ(box.GetString(3), "Globale");
  EXPECT_EQ(browser->GetTree()->GetCount(), 1u) << "the root alone";
  // The same name again is refused in the chooser.
  nuvtest::Prompter().AnswerMessage(IDOK, "déjà utilisé");
  nuvtest::Prompter().AnswerDialog([](ui::CModalWindow& window) {
    nuvtest::CDialogUser user(window);
    ASSERT_TRUE(user.Ready());
    user.Type("Profil");
    user.Key(WXK_RETURN);
    nuvtest::PumpRounds(5);
    EXPECT_TRUE(window.IsOpen());
    window.End(IDCANCEL);
  });
  ASSERT_TRUE(ClickButton(*browser, CLibMainDlg::IDC_NEW));
  nuvtest::PumpRounds(5);
  EXPECT_EQ(box.GetCount(), 6u);
  // Deleting the first category of a library shows its heading: an empty tree.
  nuvtest::Prompter().AnswerMessage(IDYES, "supprimer");
  browser->SelectBoxItem(1);
  ASSERT_TRUE(ClickButton(*browser, CLibMainDlg::IDC_DELETE));
  nuvtest::PumpRounds(5);
  EXPECT_EQ(box.GetCount(), 5u);
  EXPECT_EQ(box.GetSelection(), 0);
  EXPECT_EQ(browser->GetTree()->GetCount(), 0u);
  CDBLibrary library(local);
  ASSERT_TRUE(library.Open(true));
  CLibCategoryList list;
  ASSERT_TRUE(library.GetCategoryList(list));
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]->m_name, "Marques");
  EXPECT_TRUE(std::filesystem::is_regular_file(CategoryFile(local, 1)))
      << "a deleted category's file stays";
  // Escape closes the browser and the application forgets it.
  browser->GetSafeHwnd()->SetFocus();
  nuvtest::PumpRounds(3);
  wxUIActionSimulator().Char(WXK_ESCAPE);
  EXPECT_TRUE(nuvtest::PumpUntil([&] { return app->GetLibraryBrowser() == nullptr; }, 3000));
}

namespace {

// Local: "Profil" with its questions and the web template "Standard";
// global: two empty categories and a "Standard" of its own.
class LibraryManagementCommand : public LibraryBrowserCommand {
 protected:
  void SetUp() override {
    LibraryBrowserCommand::SetUp();
    if (IsSkipped()) return;
    for (const std::string& path : {local, global}) {
      CDBLibrary library(path);
      ASSERT_TRUE(library.Open(false));
      CInternetOptions standard;
      standard.SetName("Standard");
      standard.SetHeader(path == local ? "<h1>Locale</h1>" : "<h1>Globale</h1>");
      ASSERT_TRUE(library.SaveInternetTemplate(standard)) << library.GetLastError();
    }
  }
  std::vector<std::string> WebNames(const std::string& path) {
    CDBLibrary library(path);
    std::vector<CInternetOptions> list;
    std::vector<std::string> names;
    if (library.Open(true) && library.GetInternetTemplateList(list))
      for (const auto& t : list) names.push_back(t.Name);
    return names;
  }
};

void ClickItem(wxTreeCtrl& tree, const wxTreeItemId& item) {
  wxUIActionSimulator user;
  wxRect rect;
  tree.GetBoundingRect(item, rect, true);
  user.MouseMove(tree.ClientToScreen(wxPoint(rect.x + rect.width / 2, rect.y + rect.height / 2)));
  nuvtest::PumpRounds(5);
  user.MouseClick();
  nuvtest::PumpRounds(10);
}

wxTreeItemId TopItemNamed(duvodi::CKeyedTree& tree, const std::string& name) {
  for (const wxTreeItemId& item : tree.ChildrenOf(wxTreeItemId()))
    if (tree.GetItemText(item).utf8_string() == name) return item;
  return {};
}

}  // namespace

using duvodi::CLibraryManagementDlg;
using duvodi::CLibraryManagementPage;

TEST(LibraryManagementNames, ATakenNameTakesTheNextNumber) {
  struct Case {
    std::string name;
    std::vector<std::string> taken;
    std::string expected;
  };
  for (const Case& c :
       {Case{"Standard", {"Standard", "Standard2"}, "Standard3"},
        Case{"Bloc 9", {"Bloc 9"}, "Bloc 10"}, Case{"12", {"12"}, "13"},
        Case{"Libre", {"Standard"}, "Libre"}, Case{"standard", {"Standard"}, "standard"}}) {
    std::string name = c.name;
    EXPECT_EQ(CLibraryManagementPage::MakeUniqueName(name, c.taken), c.expected != c.name)
        << c.name;
    EXPECT_EQ(name, c.expected);
  }
}

TEST_F(LibraryManagementCommand, ACategoryAndAWebTemplateAreCopiedToTheGlobalLibraryAndRenamed) {
  nuvtest::Prompter().AnswerDialog(
      [&](ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        auto& dialog = static_cast<CLibraryManagementDlg&>(user.Dialog());
        EXPECT_EQ(dialog.GetLocalPath(), local);
        EXPECT_EQ(dialog.GetGlobalPath(), global);
        // Questions: Profil on the left, copied whole into a category made on the right.
        CLibraryManagementPage& questions = *dialog.GetPage(0);
        wxChoice& left = *questions.GetCategoryBox(CLibraryManagementPage::kLeft);
        ASSERT_EQ(left.GetCount(), 2u);
        EXPECT_EQ(left.GetString(1), "Nouvelle categorie...");
        wxChoice& right = *questions.GetCategoryBox(CLibraryManagementPage::kRight);
        ASSERT_EQ(right.GetCount(), 3u);
        EXPECT_EQ(right.GetString(0), "Habitudes") << "sorted by name";
        left.SetSelection(0);
        questions.ChooseCategory(CLibraryManagementPage::kLeft, 0);
        nuvtest::PumpRounds(3);
        duvodi::CKeyedTree& from = *questions.GetTree(CLibraryManagementPage::kLeft);
        const wxTreeItemId root = from.ChildrenOf(wxTreeItemId()).front();
        ClickItem(from, root);
        nuvtest::Prompter().AnswerDialog(
            [](ui::CModalWindow& chooser) {
              nuvtest::CDialogUser typing(chooser);
              ASSERT_TRUE(typing.Ready());
              typing.Type("Profil copie");
              typing.Key(WXK_RETURN);
            },
            duvodi::CLibCategoryDlg::IDD);
        ASSERT_TRUE(user.Click(*questions.GetDlgItem(CLibraryManagementPage::IDC_TO_RIGHT)));
        nuvtest::PumpRounds(10);
        EXPECT_EQ(questions.TopNames(CLibraryManagementPage::kRight),
                  (std::vector<std::string>{"Profil copie"}));
        nuvtest::KeepPicture(*dialog.GetSafeHwnd(), "library-management");

        // Web templates: "Standard" goes right as "Standard2", then F2 renames it.
        dialog.GetTabs()->SetSelection(1);
        nuvtest::PumpRounds(5);
        CLibraryManagementPage& web = *dialog.GetPage(1);
        duvodi::CKeyedTree& webLeft = *web.GetTree(CLibraryManagementPage::kLeft);
        ClickItem(webLeft, TopItemNamed(webLeft, "Standard"));
        ASSERT_TRUE(user.Click(*web.GetDlgItem(CLibraryManagementPage::IDC_TO_RIGHT)));
        nuvtest::PumpRounds(10);
        duvodi::CKeyedTree& webRight = *web.GetTree(CLibraryManagementPage::kRight);
        const std::vector<std::string> copied = web.TopNames(CLibraryManagementPage::kRight);
        EXPECT_EQ(copied, (std::vector<std::string>{"Standard", "Standard2"}));
        ClickItem(webRight, TopItemNamed(webRight, "Standard2"));
        user.Key(WXK_F2);
        nuvtest::PumpRounds(10);
        user.Type("Copie web");
        user.Key(WXK_RETURN);
        nuvtest::PumpUntil([&] { return TopItemNamed(webRight, "Copie web").IsOk(); }, 3000);
        nuvtest::KeepPicture(*dialog.GetSafeHwnd(), "library-management-web");
        ASSERT_TRUE(user.Click(CLibraryManagementDlg::IDC_CLOSE));
      },
      CLibraryManagementDlg::IDD);
  duvodi::testing::ChooseFromBar(*frame, 32947);
  nuvtest::PumpRounds(5);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);

  // Read again from the files: the global library holds the copies, the local one is as it was.
  EXPECT_EQ(WebNames(local), (std::vector<std::string>{"Standard"}));
  EXPECT_EQ(WebNames(global), (std::vector<std::string>{"Standard", "Copie web"}));
  CDBLibrary library(global);
  ASSERT_TRUE(library.Open(true));
  CLibCategoryList categories;
  ASSERT_TRUE(library.GetCategoryList(categories));
  ASSERT_EQ(categories.size(), 3u);
  EXPECT_EQ(categories[2]->m_name, "Profil copie");
  auto copiedQuestions = ReadCategoryQuestionnaire(global, categories[2]->m_categoryId, kFrench);
  ASSERT_EQ(copiedQuestions->GetNbreQuestion(), 2);
  EXPECT_EQ(copiedQuestions->GetQuestion(0).GetShortcut(), "FREQ");
  ASSERT_EQ(copiedQuestions->GetNbreFiltre(), 1);
  EXPECT_EQ(copiedQuestions->GetFiltre(0).GetCodeQuestionArrivee(),
            copiedQuestions->GetQuestion(1).GetCodeQuestion());
  auto original = ReadCategoryQuestionnaire(local, 1, kFrench);
  EXPECT_EQ(original->GetNbreQuestion(), 2);
  EXPECT_EQ(duvodi::CIniFile().GetGlobalLibraryPath(), global);
}

// "Ouvrir" on a web template: the settings dialog on it, the edit and new
// name saved into that library and shown; an empty side offers nothing to open.
TEST_F(LibraryManagementCommand, OpeningAWebTemplateEditsItInItsLibrary) {
  const std::string typed = "<p>Bienvenue</p>";
  nuvtest::Prompter().AnswerDialog(
      [&](ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        auto& dialog = static_cast<CLibraryManagementDlg&>(user.Dialog());
        dialog.GetTabs()->SetSelection(2);
        nuvtest::PumpRounds(5);
        const std::unique_ptr<wxMenu> generation =
            dialog.GetPage(2)->BuildContextMenu(CLibraryManagementPage::kLeft);
        EXPECT_FALSE(generation->IsEnabled(ui::WxId(CLibraryManagementPage::ID_OPEN)));

        dialog.GetTabs()->SetSelection(1);
        nuvtest::PumpRounds(5);
        CLibraryManagementPage& web = *dialog.GetPage(1);
        duvodi::CKeyedTree& right = *web.GetTree(CLibraryManagementPage::kRight);
        ClickItem(right, TopItemNamed(right, "Standard"));
        nuvtest::Prompter().AnswerDialog(
            [&](ui::CModalWindow& settingsWindow) {
              nuvtest::CDialogUser editing(settingsWindow);
              ASSERT_TRUE(editing.Ready());
              auto& settings = static_cast<duvodi::CInternetSettingsDlg&>(editing.Dialog());
              EXPECT_EQ(settings.GetWorkingCopy().Header, "<h1>Globale</h1>")
                  << "the global library's own template";
              settings.GetTabs()->SetSelection(2);
              nuvtest::PumpRounds(3);
              ui::CDialog& header = *settings.GetPage("Header");
              header.GotoDlgCtrl(1023);
              nuvtest::PumpRounds(2);
              editing.Type(typed);
              nuvtest::PumpRounds(3);
              settings.GotoDlgCtrl(duvodi::CInternetSettingsDlg::IDC_LIBRARY);
              nuvtest::PumpRounds(2);
              settings.GetLibraryBox()->SelectAll();
              editing.Type("Accueil");
              nuvtest::PumpRounds(3);
              nuvtest::KeepPicture(*settings.GetSafeHwnd(), "library-management-web-template");
              nuvtest::Prompter().AnswerMessage(IDYES);  // save the changed template
              ASSERT_TRUE(editing.Click(IDOK));
            },
            duvodi::CInternetSettingsDlg::IDD);
        // "Ouvrir" from the popup a right click on the selected template opens.
        ASSERT_TRUE(nuvtest::CMenuUser().ChoosePopupId(right, nuvtest::ItemPoint(right, TopItemNamed(right, "Standard")),
                                                       ui::WxId(CLibraryManagementPage::ID_OPEN)));
        nuvtest::PumpRounds(5);
        EXPECT_EQ(nuvtest::Prompter().Pending(), 0u) << "the settings dialog was shown";
        EXPECT_EQ(web.TopNames(CLibraryManagementPage::kRight),
                  (std::vector<std::string>{"Accueil"}))
            << "the side read again";
        EXPECT_EQ(web.TopNames(CLibraryManagementPage::kLeft),
                  (std::vector<std::string>{"Standard"}));
        ASSERT_TRUE(user.Click(CLibraryManagementDlg::IDC_CLOSE));
      },
      CLibraryManagementDlg::IDD);
  duvodi::testing::ChooseFromBar(*frame, 32947);
  nuvtest::PumpRounds(5);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);

  // Read back from the files: only the global template changed.
  const auto header = [](const std::string& path) {
    CDBLibrary library(path);
    std::vector<CInternetOptions> list;
    EXPECT_TRUE(library.Open(true) && library.GetInternetTemplateList(list));
    return list.size() == 1 ? list[0].Name + " " + list[0].Header : std::string("?");
  };
  EXPECT_EQ(header(global).rfind("Accueil ", 0), 0u) << header(global);
  EXPECT_NE(header(global).find(typed), std::string::npos) << header(global);
  EXPECT_EQ(header(local), "Standard <h1>Locale</h1>");
}

// A template that no longer reads when it is copied is left out with the
// source's error; the others still go.
TEST_F(LibraryManagementCommand, ATemplateThatDoesNotReadIsSkippedWithTheSourcesError) {
  nuvtest::Prompter().AnswerMessage(IDOK, "illisible");
  nuvtest::Prompter().AnswerDialog(
      [&](ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        auto& dialog = static_cast<CLibraryManagementDlg&>(user.Dialog());
        // Enter in the local path opens its file dialog, not "Fermer".
        nuvtest::Prompter().AnswerFile({});
        dialog.GotoDlgCtrl(CLibraryManagementDlg::IDC_LOCAL_PATH);
        nuvtest::PumpRounds(3);
        user.Key(WXK_RETURN);
        nuvtest::PumpRounds(5);
        EXPECT_TRUE(window.IsOpen());
        CLibraryManagementPage& web = *dialog.GetPage(1);
        {
          CDBLibrary writer(local);
          ASSERT_TRUE(writer.Open(false));
          CInternetOptions second;
          second.SetName("Second");
          ASSERT_TRUE(writer.SaveInternetTemplate(second));
        }
        dialog.OpenSide(1, local);  // shown with both templates
        dialog.GetTabs()->SetSelection(1);
        nuvtest::PumpRounds(5);
        ASSERT_EQ(web.TopNames(CLibraryManagementPage::kLeft),
                  (std::vector<std::string>{"Standard", "Second"}));
        {
          CDBLibrary writer(local);
          ASSERT_TRUE(writer.Open(false));
          writer.GetDatabase().Execute(
              "UPDATE [InternetSettings] SET [NuvDonnees]='Format=99;garbage' WHERE "
              "[TemplateId]=1");  // Standard, the first
        }
        ASSERT_TRUE(web.CopyItems(CLibraryManagementPage::kAllToRight));
        EXPECT_EQ(web.TopNames(CLibraryManagementPage::kRight),
                  (std::vector<std::string>{"Standard", "Second"}));
        ASSERT_TRUE(user.Click(CLibraryManagementDlg::IDC_CLOSE));
      },
      CLibraryManagementDlg::IDD);
  duvodi::testing::ChooseFromBar(*app->GetMainFrame(), 32947);
  nuvtest::PumpRounds(5);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u) << "the source's error was shown";
  EXPECT_EQ(WebNames(global), (std::vector<std::string>{"Standard", "Second"}));
}

// Ctrl+C in the browser asks for the routings and screens; Edit › Coller puts
// the question in; Enter in the category box leaves the browser open.
TEST_F(LibraryBrowserCommand, ACopiedLibraryQuestionIsPastedWithWhatWasAccepted) {
  CLibMainDlg* browser = OpenBrowser();
  ASSERT_NE(browser, nullptr);
  ASSERT_TRUE(Focus(*browser->GetCategoryBox()));
  wxUIActionSimulator keys;
  keys.Char(WXK_RETURN);
  nuvtest::PumpRounds(10);
  ASSERT_EQ(app->GetLibraryBrowser(), browser);
  EXPECT_TRUE(browser->GetSafeHwnd()->IsShown()) << "Enter does not close the browser";

  duvodi::CKeyedTree& library = *browser->GetTree();
  const wxTreeItemId age = duvodi::FindTreeItemByData(library, 0);
  ASSERT_TRUE(age.IsOk());
  ASSERT_TRUE(ClickOn(library, library.ScreenToClient(ItemCentre(library, age))));
  ASSERT_TRUE(Focus(library));
  library.SelectItem(age);
  nuvtest::Prompter().AnswerMessage(IDYES);  // the routings
  nuvtest::Prompter().AnswerMessage(IDNO);   // not the screens
  keys.Char('c', wxMOD_CONTROL);
  nuvtest::PumpRounds(10);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u) << "both asked";

  CQuestionnaire& model = Model();
  const int questions = model.GetNbreQuestion(), routings = model.GetNbreFiltre(),
            screens = model.GetNbreEcran();
  duvodi::CMultiTree& tree = *app->GetLeftView(false)->GetTree();
  ASSERT_TRUE(Focus(tree));
  tree.SelectOnly(tree.GetFirstVisibleItem());
  nuvtest::PumpRounds(5);
  nuvtest::Prompter().AnswerMessage(IDOK, "{Fin}");
  duvodi::testing::ChooseFromBar(*frame, ui::ID_EDIT_PASTE);
  nuvtest::PumpRounds(10);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u) << "the routing sent to the end is named";
  ASSERT_EQ(model.GetNbreQuestion(), questions + 1);
  EXPECT_EQ(model.GetNbreFiltre(), routings + 1);
  EXPECT_EQ(model.GetNbreEcran(), screens) << "the screens were declined";
  EXPECT_EQ(model.GetFiltre(routings).GetCodeQuestionDepart(),
            model.GetQuestion(questions).GetCodeQuestion());
}

namespace {

// The options grid's text item `id`: its caption clicked, Enter, the text
// typed over, Enter.
void TypeOption(duvodi::COptionsDlg& dialog, std::int16_t id, const std::string& text) {
  duvodi::CPropertyListCtrl& grid = *dialog.Grid();
  const int row = grid.FindRow(dialog.Manager().FindPropertyItem(id));
  ASSERT_GE(row, 0) << id;
  grid.ScrollToRow(static_cast<size_t>(row));
  nuvtest::PumpRounds(5);
  const wxRect r = grid.GetRowRect(row);
  wxUIActionSimulator user;
  user.MouseMove(grid.ClientToScreen(wxPoint(r.x + 40, r.y + r.height / 2)));
  nuvtest::PumpRounds(5);
  user.MouseClick();
  nuvtest::PumpRounds(10);
  ASSERT_EQ(grid.GetCurrentRow(), row) << id;
  auto* editor = dynamic_cast<duvodi::CInPlaceEditPropItemString*>(grid.GetEditor());
  ASSERT_NE(editor, nullptr) << id;
  user.Char(WXK_RETURN);
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return wxWindow::FindFocus() == editor->GetEdit(); })) << id;
  editor->GetEdit()->SelectAll();
  user.Text(text.c_str());
  nuvtest::PumpRounds(10);
  user.Char(WXK_RETURN);
  nuvtest::PumpRounds(10);
}

std::vector<std::string> ShortcutsOf(const CQuestionnaire& q) {
  std::vector<std::string> out;
  for (int i = 0; i < q.GetNbreQuestion(); ++i) out.push_back(q.GetQuestion(i).GetShortcut());
  return out;
}

}  // namespace

// As a new user on the bundled sample: a new local library typed in Options ›
// Paramètres; "Ajouter à la bibliothèque locale..." from the tree's popup
// offers to make it, then adds SEXE; Ctrl+B shows it; a mouse drag brings it
// back; saved as .qex and .qes, both read back alike.
TEST_F(LibraryBrowserCommand, ANewLibraryTypedInTheOptionsIsMadeFilledBrowsedAndDraggedBack) {
  // Typed through the key simulator, which has no accents.
  const std::string fresh = folder.File("mes bibliotheques/nouvelle.bib");;
  nuvtest::Prompter().AnswerDialog(
      [&](ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        TypeOption(dynamic_cast<duvodi::COptionsDlg&>(user.Dialog()), 1, fresh);
        ASSERT_TRUE(user.Click(IDOK));
      },
      duvodi::COptionsDlg::IDD);
  nuvtest::CMenuUser menus;
  ASSERT_TRUE(menus.ChooseMenuItem(*frame, "Options > Paramètres"));
  nuvtest::PumpRounds(10);
  ASSERT_EQ(nuvtest::Prompter().Pending(), 0u);
  ASSERT_EQ(duvodi::CIniFile().GetLibraryPath(), fresh);

  CQuestionnaire& model = Model();
  int sexe = -1;
  for (int i = 0; i < model.GetNbreQuestion() && sexe < 0; ++i)
    if (model.GetQuestion(i).GetShortcut() == "SEXE") sexe = i;
  ASSERT_GE(sexe, 0);
  bool routes = false, ends = false;
  for (int r = 0; r < model.GetNbreFiltre(); ++r) {
    const CFiltre& f = model.GetFiltre(r);
    if (f.IsDeleted() || f.GetCodeQuestionDepart() != Live(sexe).GetCodeQuestion()) continue;
    routes = true;
    ends = ends || (f.GetCodeQuestionArrivee() != -1 && f.GetCodeQuestionArrivee() != 0 &&
                    f.GetCodeQuestionArrivee() != Live(sexe).GetCodeQuestion());
  }
  bool screens = false;
  for (int s = 0; s < model.GetNbreEcran(); ++s)
    for (std::int32_t id : model.GetEcran(s).GetUsedQuestionIDs())
      screens = screens || (!model.GetEcran(s).IsDeleted() && id == Live(sexe).GetCodeQuestion());

  duvodi::CMultiTree& tree = *app->GetLeftView(false)->GetTree();
  const wxTreeItemId item = duvodi::FindTreeItemByData(tree, sexe);
  ASSERT_TRUE(item.IsOk());
  tree.EnsureVisible(item);
  nuvtest::PumpRounds(5);
  const wxPoint on = tree.ScreenToClient(ItemCentre(tree, item));
  ASSERT_TRUE(ClickOn(tree, on));
  nuvtest::Prompter().AnswerMessage(IDYES, "n'existe pas encore");
  if (routes) nuvtest::Prompter().AnswerMessage(IDYES, "copier les filtres");
  if (screens) nuvtest::Prompter().AnswerMessage(IDNO, "copier les écrans");
  nuvtest::Prompter().AnswerDialog(
      [&](ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        // Opened from the popup's choice, while the popup still holds the
        // keyboard: shown, but without the focus yet.
        ASSERT_TRUE(nuvtest::PumpUntil([&] { return user.Dialog().GetSafeHwnd()->IsShownOnScreen(); }));
        user.Dialog().SetDlgItemText(duvodi::CLibCategoryDlg::IDC_NAME, "Profil neuf");
        ASSERT_TRUE(user.Click(IDOK));
      },
      duvodi::CLibCategoryDlg::IDD);
  if (ends) nuvtest::Prompter().AnswerMessage(IDOK, "{Fin}");
  nuvtest::Prompter().AnswerMessage(IDOK, "Ajout avec succès");
  ASSERT_TRUE(menus.ChoosePopupItem(tree, on, "Ajouter à la bibliothèque locale..."));
  nuvtest::PumpRounds(10);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  ASSERT_TRUE(std::filesystem::is_regular_file(fresh));

  CLibMainDlg* browser = OpenBrowser();
  ASSERT_NE(browser, nullptr);
  wxBitmapComboBox& box = *browser->GetCategoryBox();
  ASSERT_GE(box.GetCount(), 2u);
  EXPECT_EQ(box.GetString(1).Trim(false), wxString::FromUTF8("Profil neuf"));
  duvodi::CKeyedTree& library = *browser->GetTree();
  const wxTreeItemId copied = duvodi::FindTreeItemByData(library, 0);
  ASSERT_TRUE(copied.IsOk());
  EXPECT_EQ(library.GetItemText(copied), "SEXE");
  library.SelectItem(copied);
  nuvtest::PumpRounds(5);
  nuvtest::KeepPicture(*browser->GetSafeHwnd(), "duvodi-new-library-browser");

  const int questions = model.GetNbreQuestion();
  const wxTreeItemId target = tree.GetFirstVisibleItem();
  const wxPoint from = ItemCentre(library, copied), to = ItemCentre(tree, target);
  CStepper stepper;
  wxUIActionSimulator mouse;
  stepper.steps.push_back([&] { mouse.MouseMove(from); });
  stepper.steps.push_back([&] { mouse.MouseDown(); });
  for (int i = 1; i <= 12; ++i) stepper.steps.push_back([&, i] { mouse.MouseMove(from + (to - from) * i / 12); });
  stepper.steps.push_back([&] { mouse.MouseMove(to + wxPoint(1, 1)); });
  stepper.steps.push_back([&] { mouse.MouseUp(); });
  stepper.Start(60);
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return stepper.Done(); }, 15000));
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return model.GetNbreQuestion() > questions; }, 5000)) << "the drop took nothing";
  nuvtest::PumpRounds(10);
  const CQuestion& back = model.GetQuestion(questions);
  EXPECT_EQ(back.GetNbreModalite(), Live(sexe).GetNbreModalite());
  for (int m = 0; m < back.GetNbreModalite(); ++m) EXPECT_EQ(back.GetModalite(m).m_questionId, back.GetCodeQuestion());

  // Saved in both forms and read back: the same questions in tree order, the
  // copy first, where it was dropped.
  const std::string dropped = back.GetShortcut();
  const std::size_t count = static_cast<std::size_t>(model.GetNbreQuestion());
  for (const char* name : {"avec-biblio.qex", "avec-biblio.qes"}) {
    const std::string saved = folder.File(name);
    // SEXE's "Ne pas poser" lost its target outside the copy, as the
    // addition said: the check names it and the designer saves anyway.
    nuvtest::Prompter().AnswerMessage(IDYES, "Vous devez définir une question cible");
    // The user picks the filter of the form (QES 1, exchange 2): the format follows it.
    nuvtest::Prompter().AnswerFile({saved}, std::string(name).ends_with(".qes") ? 1 : 2);
    duvodi::testing::AnswerRevision("");
    app->OnSaveAs();
    ASSERT_EQ(app->GetDocument().GetFilePath(), saved);
    EXPECT_EQ(nuvtest::Prompter().Pending(), 0u) << name;
  }
  CQuestionnaire qex, qes;
  ASSERT_TRUE(qex.ReadFromExchangeFormat(folder.File("avec-biblio.qex"), folder.File("qex/")));
  ASSERT_TRUE(qes.Read(folder.File("avec-biblio.qes"))) << qes.GetLastError();
  EXPECT_EQ(ShortcutsOf(qex), ShortcutsOf(qes));
  ASSERT_EQ(ShortcutsOf(qex).size(), count);
  EXPECT_EQ(ShortcutsOf(qex).front(), dropped);
  EXPECT_EQ(qex.GetNbreFiltre(), qes.GetNbreFiltre());
}
