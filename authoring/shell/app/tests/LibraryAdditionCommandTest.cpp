// "Ajouter à la bibliothèque locale..." from the question tree: the selected
// questions go into a new category and into an existing one, and a category
// whose file does not read is left as it is.
#include <fstream>
#include <sstream>

#include "authoring/dialogs/OptionsDlg.h"
#include "authoring/library/DBLibrary.h"
#include "nuvcmn/Filtre.h"
#include "nuvcmn/MediaResource.h"
#include "platform/files/Files.h"
#include "authoring/library/ui/LibCategoryDlg.h"
#include "authoring/shell/app/tests/QuestionPageFixture.h"
#include "samples/CoffeeSurvey.h"
#include "authoring/shell/app/tests/FrameUser.h"

using namespace pagetest;
using duvodi::CLibCategoryDlg;

namespace {

constexpr unsigned kIdAddToLocal = 33002;

class LibraryAdditionCommandTest : public QuestionPageTest {
 protected:
  void SetUp() override {
    library = folder.File("local.bib");
    {
      CDBLibrary database(library);
      ASSERT_TRUE(database.Create()) << database.GetLastError();
      CLibCategory profile;
      profile.m_name = "Profil";
      ASSERT_TRUE(database.SaveCategory(profile)) << database.GetLastError();
      profileId = profile.m_categoryId;
      auto q = NewCategoryQuestionnaire(0x40C);
      auto own = std::make_unique<CQuestion>(nuv::kElementQuestion, nuv::kTypeClosed, "DEJA");
      own->SetCodeQuestion(1);
      q->AddQuestion(std::move(own));
      ASSERT_TRUE(SaveCategoryQuestionnaire(*q, library, profileId));
    }
    QuestionPageTest::SetUp();
    if (IsSkipped()) return;
    duvodi::CIniFile().SetLibraryPath(library);
  }
  void TearDown() override {
    duvodi::CIniFile().SetLibraryPath("");
    QuestionPageTest::TearDown();
  }
  // Selects the first two questions of the tree, chooses the command of the
  // tree's menu and names the category in its dialog.
  void AddTo(const std::string& category) {
    const int first = FirstQuestion(Model());
    duvodi::CMultiTree& tree = *app->GetLeftView(false)->GetTree();
    tree.SelectOnly(duvodi::FindTreeItemByData(tree, first));
    tree.SelectItem(duvodi::FindTreeItemByData(tree, first + 1), true);
    nuvtest::PumpRounds(5);
    nuvtest::Prompter().AnswerDialog(
        [&](ui::CModalWindow& window) {
          nuvtest::CDialogUser user(window);
          ASSERT_TRUE(user.Ready());
          user.Dialog().SetDlgItemText(CLibCategoryDlg::IDC_NAME, category);
          ASSERT_TRUE(user.Click(IDOK));
        },
        CLibCategoryDlg::IDD);
    duvodi::testing::ChooseFromTreePopup(tree, kIdAddToLocal);
    nuvtest::PumpRounds(5);
  }
  std::vector<std::string> Shortcuts(std::int32_t id) {
    CQuestionnaire q;
    EXPECT_TRUE(q.ReadFromExchangeFormat(CategoryFile(library, id), folder.File("read/"))) << id;
    std::vector<std::string> out;
    for (int i = 0; i < q.GetNbreQuestion(); ++i) out.push_back(q.GetQuestion(i).GetShortcut());
    return out;
  }
  std::string library;
  std::int32_t profileId = 0;
};

std::string Bytes(const std::string& path) {
  std::stringstream text;
  text << std::ifstream(path, std::ios::binary).rdbuf();
  return text.str();
}

}  // namespace

TEST_F(LibraryAdditionCommandTest, TheSelectionGoesIntoANewAndAnExistingCategory) {
  const int first = FirstQuestion(Model());
  const std::string a = Live(first).GetShortcut(), b = Live(first + 1).GetShortcut();
  // A new category: the database gives its id, the file is named after it.
  nuvtest::Prompter().AnswerMessage(IDOK, "Ajout avec succès");
  AddTo("Nouvelle");
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  CLibCategoryList categories;
  CDBLibrary database(library);
  ASSERT_TRUE(database.Open(true));
  ASSERT_TRUE(database.GetCategoryList(categories));
  std::int32_t made = 0;
  for (const auto& category : categories)
    if (category->m_name == "Nouvelle") made = category->m_categoryId;
  ASSERT_GT(made, profileId);
  EXPECT_EQ(Shortcuts(made), (std::vector<std::string>{a, b}));

  // The existing category keeps its question and gets the two after it.
  nuvtest::Prompter().AnswerMessage(IDOK, "Ajout avec succès");
  AddTo("Profil");
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  EXPECT_EQ(Shortcuts(profileId), (std::vector<std::string>{"DEJA", a, b}));
}

// With no library set the command says what Ctrl+B says and opens the
// settings where the path is given.
TEST_F(LibraryAdditionCommandTest, WithoutALibrarySetTheCommandSaysWhereToSetItAndOpensTheSettings) {
  duvodi::CIniFile().SetLibraryPath("");
  const int first = FirstQuestion(Model());
  duvodi::CMultiTree& tree = *app->GetLeftView(false)->GetTree();
  tree.SelectOnly(duvodi::FindTreeItemByData(tree, first));
  nuvtest::PumpRounds(5);
  nuvtest::Prompter().AnswerMessage(IDYES, "Options › Paramètres");
  bool opened = false;
  nuvtest::Prompter().AnswerDialog(
      [&](ui::CModalWindow& window) {
        nuvtest::CDialogUser user(window);
        ASSERT_TRUE(user.Ready());
        opened = true;
        ASSERT_TRUE(user.Click(IDCANCEL));
      },
      duvodi::COptionsDlg::IDD);
  duvodi::testing::ChooseFromTreePopup(tree, kIdAddToLocal);
  nuvtest::PumpRounds(5);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  EXPECT_TRUE(opened);
  std::string said;
  for (const auto& shown : nuvtest::Prompter().History())
    if (shown.text.find("Options › Paramètres maintenant") != std::string::npos) said = shown.text;
  EXPECT_EQ(said.rfind(MissingLibraryText("", ""), 0), 0u) << said;
  EXPECT_EQ(said.find("registres"), std::string::npos) << said;
}

TEST_F(LibraryAdditionCommandTest, AnUnreadableCategoryFileStopsTheAdditionAndKeepsItsBytes) {
  const std::string file = CategoryFile(library, profileId);
  { std::ofstream(file, std::ios::binary | std::ios::trunc) << "<?xml version=\"1.0\"?><Questionnaire><Quest"; }
  const std::string before = Bytes(file);
  nuvtest::Prompter().AnswerMessage(IDOK, "ne peut pas être lu");
  AddTo("Profil");
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  EXPECT_EQ(Bytes(file), before);
}

// A response's picture beside the open questionnaire goes with the questions
// into the category's media folder, and the saved category names it there.
TEST_F(LibraryAdditionCommandTest, TheAddedQuestionsMediaGoBesideTheCategoryFile) {
  const int first = FirstQuestion(Model());
  int question = -1;
  for (int i = first; i <= first + 1 && question < 0; ++i)
    if (Live(i).GetNbreModalite() > 0) question = i;
  ASSERT_GE(question, 0) << "one of the two selected questions has responses";
  const std::string picture = folder.File("tasse.png");
  ASSERT_TRUE(platform::files::WriteFileAtomic(picture, "picture bytes"));
  auto resource = std::make_unique<CMediaResource>();
  resource->SetName("tasse");
  resource->SetPath(picture);
  const int index = Model().AddResource(std::move(resource));
  Model().GetAdrQuestion(question)->GetAdrModalite(0)->m_picture = index;
  nuvtest::Prompter().AnswerMessage(IDOK, "Ajout avec succès");
  AddTo("Profil");
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  const std::string media = CQuestionnaire::GetTempFolderOfFile(CategoryFile(library, profileId, "qex"));
  const std::string copied = platform::files::WithSeparator(media) + "tasse.png";
  EXPECT_EQ(Bytes(copied), "picture bytes");
  CQuestionnaire saved;
  ASSERT_TRUE(saved.ReadFromExchangeFormat(CategoryFile(library, profileId), media));
  ASSERT_EQ(saved.GetResourceCount(), 1);
  EXPECT_EQ(saved.GetResource(0).GetPath(), copied);
  EXPECT_EQ(Bytes(picture), "picture bytes") << "the questionnaire's own file stays";
}

// A library path set where no file is yet: No stops before any dialog; Yes
// makes the library with its default response blocks, then the addition goes
// on. The category file, read by Python's XML reader, has every response
// naming its own question.
TEST_F(LibraryAdditionCommandTest, AMissingLibraryIsOfferedToBeMadeAndThenReceivesTheQuestions) {
  const std::string fresh = folder.File("nouvelle/ma bibliothèque.bib");
  duvodi::CIniFile().SetLibraryPath(fresh);
  const int first = FirstQuestion(Model());
  duvodi::CMultiTree& tree = *app->GetLeftView(false)->GetTree();
  tree.SelectOnly(duvodi::FindTreeItemByData(tree, first));
  nuvtest::PumpRounds(5);
  nuvtest::Prompter().AnswerMessage(IDNO, "n'existe pas encore");
  duvodi::testing::ChooseFromTreePopup(tree, kIdAddToLocal);
  nuvtest::PumpRounds(5);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  EXPECT_FALSE(std::filesystem::exists(fresh));

  library = fresh;
  nuvtest::Prompter().AnswerMessage(IDYES, "Voulez-vous le créer");
  nuvtest::Prompter().AnswerMessage(IDOK, "Ajout avec succès");
  AddTo("Profil neuf");
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u) << nuvtest::Prompter().PendingAnswers().size();
  CDBLibrary database(fresh);
  ASSERT_TRUE(database.Open(true)) << database.GetLastError();
  CLibCategoryList categories;
  ASSERT_TRUE(database.GetCategoryList(categories));
  ASSERT_EQ(categories.size(), 1u);
  std::vector<CResponseBlock> blocks;
  ASSERT_TRUE(database.GetResponseBlockList(blocks));
  EXPECT_EQ(blocks.size(), 3u);
  const std::string file = CategoryFile(fresh, categories.front()->m_categoryId);
  EXPECT_EQ(Shortcuts(categories.front()->m_categoryId).size(), 2u);
  if (std::system("python3 -c 'import xml.etree.ElementTree' >/dev/null 2>&1") == 0) {
    const std::string script = folder.File("ids.py");
    std::ofstream(script) << "import sys, zipfile, xml.etree.ElementTree as ET\n"
                             "root = ET.fromstring(zipfile.ZipFile(sys.argv[1]).read('questionnaire.xml'))\n"
                             "checked = 0\n"
                             "for q in root.iter('Question'):\n"
                             "    for r in q.iter('Response'):\n"
                             "        assert r.get('QuestionId') == q.get('Code'), (q.get('Shortcut'), r.get('QuestionId'))\n"
                             "        checked += 1\n"
                             "assert checked > 0\n";
    EXPECT_EQ(std::system(("python3 '" + script + "' '" + file + "'").c_str()), 0) << file;
  }
  duvodi::CIniFile().SetLibraryPath(library);
}

namespace {

wxPoint CentreOf(wxTreeCtrl& tree, const wxTreeItemId& item) {
  wxRect rect;
  tree.GetBoundingRect(item, rect, true);
  return wxPoint(rect.x + rect.width / 2, rect.y + rect.height / 2);
}

int QuestionNamed(const CQuestionnaire& q, const std::string& shortcut) {
  for (int i = 0; i < q.GetNbreQuestion(); ++i)
    if (q.GetQuestion(i).GetShortcut() == shortcut) return i;
  return -1;
}

// On the bundled coffee survey.
class CoffeePasteTest : public LibraryAdditionCommandTest {
 protected:
  std::unique_ptr<CQuestionnaire> Sample() override { return nuvsample::MakeCoffeeSurvey(); }
};

}  // namespace

// AGE of the sample ends the interview of the under-18s by going to a question
// far after it. Copied with its routings (Ctrl+C) and pasted before REGION
// (Ctrl+V), the copy's routing goes to "{Fin}": the message names it while
// the paste is one step, and Ctrl+Z takes the whole paste out.
TEST_F(CoffeePasteTest, APasteNamesTheRoutingItSentToTheEndAndIsUndoneInOneStep) {
  CQuestionnaire& model = Model();
  const int age = QuestionNamed(model, "AGE"), region = QuestionNamed(model, "REGION");
  ASSERT_GE(age, 0);
  ASSERT_GE(region, 0);
  std::string formerTarget;
  for (int r = 0; r < model.GetNbreFiltre(); ++r) {
    const CFiltre& routing = model.GetFiltre(r);
    int t = -1;
    if (routing.GetCodeQuestionDepart() == Live(age).GetCodeQuestion() &&
        model.FindQuestionById(routing.GetCodeQuestionArrivee(), t))
      formerTarget = model.GetQuestion(t).GetShortcut();
  }
  ASSERT_FALSE(formerTarget.empty()) << "the sample's AGE goes to a later question";
  duvodi::CMultiTree& tree = *app->GetLeftView(false)->GetTree();
  ASSERT_TRUE(Focus(tree));
  const wxTreeItemId ageItem = duvodi::FindTreeItemByData(tree, age);
  tree.EnsureVisible(ageItem);
  nuvtest::PumpRounds(5);
  ASSERT_TRUE(ClickOn(tree, CentreOf(tree, ageItem)));
  nuvtest::Prompter().AnswerMessage(IDYES, "copier les filtres");
  Key('c', wxMOD_CONTROL);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u) << "the routings are asked for";

  const int questions = model.GetNbreQuestion(), routings = model.GetNbreFiltre(), steps = Steps();
  const wxTreeItemId regionItem = duvodi::FindTreeItemByData(tree, region);
  ASSERT_TRUE(ClickOn(tree, CentreOf(tree, regionItem)));
  nuvtest::Prompter().AnswerMessage(IDOK, "il mène maintenant à {Fin}");
  Key('v', wxMOD_CONTROL);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u) << "the routing sent to the end is named";
  ASSERT_EQ(model.GetNbreQuestion(), questions + 1);
  const std::string copy = Live(questions).GetShortcut();
  ASSERT_FALSE(nuvtest::Prompter().History().empty());
  const std::string said = nuvtest::Prompter().History().back().text;
  EXPECT_NE(said.find("\n" + copy + " : Aller à et marquer en tant qu’incomplet " + formerTarget), std::string::npos)
      << said;
  EXPECT_EQ(Steps(), steps + 1) << "the paste is one step";
  int ended = 0;
  for (int r = routings; r < model.GetNbreFiltre(); ++r) ended += model.GetFiltre(r).GetCodeQuestionArrivee() == -1;
  EXPECT_GE(ended, 1);
  // The copy stands just before REGION.
  EXPECT_EQ(tree.GetKey(tree.GetNextSibling(duvodi::FindTreeItemByData(tree, questions))), region);
  KeepPicture(*frame, "duvodi-paste-sent-to-end");

  Key('z', wxMOD_CONTROL);
  EXPECT_EQ(Steps(), steps);
  EXPECT_FALSE(duvodi::FindTreeItemByData(tree, questions).IsOk()) << "Ctrl+Z takes the copy out";
  for (int r = routings; r < model.GetNbreFiltre(); ++r)
    EXPECT_TRUE(model.GetFiltre(r).IsDeleted()) << "and its routings with it";
}

// TASSES of the sample checks heavy drinkers with "$$TASSES$$ >= 8". Copied
// (Ctrl+C) and pasted (Ctrl+V), its copy's condition names the copy, the
// routing shows under the copy in the tree at once, and Ctrl+Z takes both out.
TEST_F(CoffeePasteTest, ACopiedConditionNamesTheCopyAndItsRoutingShowsUnderItAtOnce) {
  CQuestionnaire& model = Model();
  const int cups = QuestionNamed(model, "TASSES");
  ASSERT_GE(cups, 0);
  duvodi::CMultiTree& tree = *app->GetLeftView(false)->GetTree();
  ASSERT_TRUE(Focus(tree));
  const wxTreeItemId cupsItem = duvodi::FindTreeItemByData(tree, cups);
  tree.EnsureVisible(cupsItem);
  nuvtest::PumpRounds(5);
  ASSERT_TRUE(ClickOn(tree, CentreOf(tree, cupsItem)));
  nuvtest::Prompter().AnswerMessage(IDYES, "copier les filtres");
  Key('c', wxMOD_CONTROL);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  const int questions = model.GetNbreQuestion(), routings = model.GetNbreFiltre(), steps = Steps();
  ASSERT_TRUE(ClickOn(tree, CentreOf(tree, cupsItem)));
  Key('v', wxMOD_CONTROL);
  nuvtest::PumpRounds(5);
  ASSERT_EQ(model.GetNbreQuestion(), questions + 1);
  const CQuestion& copy = Live(questions);
  int copied = -1;
  for (int r = routings; r < model.GetNbreFiltre(); ++r)
    if (model.GetFiltre(r).GetCondition().find("$$") != std::string::npos) copied = r;
  ASSERT_GE(copied, 0);
  EXPECT_EQ(model.GetFiltre(copied).GetCondition(), "$$" + copy.GetShortcut() + "$$ >= 8");
  EXPECT_EQ(model.GetFiltre(copied).GetCodeQuestionDepart(), copy.GetCodeQuestion());
  // Under the copy in the tree, without a rebuild.
  bool shown = false;
  for (const wxTreeItemId& child : tree.ChildrenOf(duvodi::FindTreeItemByData(tree, questions)))
    shown = shown || tree.GetKey(child) == -copied - 2;
  EXPECT_TRUE(shown);
  Key('z', wxMOD_CONTROL);
  EXPECT_EQ(Steps(), steps);
  EXPECT_FALSE(duvodi::FindTreeItemByData(tree, questions).IsOk());
  EXPECT_FALSE(duvodi::FindTreeItemByData(tree, -copied - 2).IsOk());
}
