// "Ajouter à la bibliothèque locale..." from the question tree: the selected
// questions go into a new category and into an existing one, and a category
// whose file does not read is left as it is.
#include <fstream>
#include <sstream>

#include "authoring/library/DBLibrary.h"
#include "nuvcmn/MediaResource.h"
#include "platform/files/Files.h"
#include "authoring/library/ui/LibCategoryDlg.h"
#include "authoring/shell/app/tests/QuestionPageFixture.h"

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
    wxCommandEvent chosen(wxEVT_MENU, ui::WxId(kIdAddToLocal));
    chosen.SetEventObject(&tree);
    tree.ProcessWindowEvent(chosen);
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
