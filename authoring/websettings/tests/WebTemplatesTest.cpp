// The library box of the web settings: templates saved to the local and the
// global library, chosen, renamed and deleted, and every refusal with its text.
#include <gtest/gtest.h>

#include <filesystem>

#include "authoring/library/DBLibrary.h"
#include "authoring/websettings/WebTemplates.h"
#include "platform/files/Files.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/testing/TestPrompter.h"
#include "platform/ui/testing/TestSupport.h"

using duvodi::websettings::CWebTemplates;

namespace {

// The folder is declared first because members are initialised in that order and both paths are
// made from it.
struct Libraries {
  nuvtest::CTempFolder folder;
  std::string local = folder.File("local.bib");
  std::string global = folder.File("global.bib");
  Libraries() {
    CDBLibrary(local).Create();
    CDBLibrary(global).Create();
  }
  // Opens the file anew on each call, so the tests compare what was really stored and not what a
  // box still holds in memory.
  std::vector<CInternetOptions> Stored(const std::string& path) {
    CDBLibrary library(path);
    std::vector<CInternetOptions> out;
    EXPECT_TRUE(library.Open(true));
    library.GetInternetTemplateList(out);
    return out;
  }
};

// Headings are skipped by their negative data. With the same name in both libraries the local item
// is returned, since it comes first.
int ItemNamed(const CWebTemplates& box, const std::string& name) {
  for (std::size_t i = 0; i < box.Items().size(); ++i)
    if (box.Items()[i].text == name && box.Items()[i].data >= 0) return static_cast<int>(i);
  return -1;
}

std::vector<std::string> Texts(const CWebTemplates& box) {
  std::vector<std::string> texts;
  for (const auto& item : box.Items()) texts.push_back(item.text);
  return texts;
}

}  // namespace

TEST(WebTemplates, SavedToBothLibrariesChosenRenamedAndDeleted) {
  Libraries lib;
  CInternetOptions settings;
  settings.SetHeader("<h1>Enqu\xC3\xAAte</h1>");
  {
    CWebTemplates box(settings, lib.local, lib.global);
    box.Fill();
    // Both libraries open but hold no template yet, so the headings stand alone and nothing is
    // chosen.
    EXPECT_EQ(Texts(box), (std::vector<std::string>{"Locale", "Globale"}));
    EXPECT_FALSE(box.CanSaveOrDelete());
    ASSERT_TRUE(box.NewTemplate());
    EXPECT_EQ(box.EditText(), "Nouveau");
    box.Rename("Sobre");
    // Answers are queued before the call that asks; the text is a piece of the question expected.
    nuvtest::Prompter().AnswerMessage(IDNO, "globale ou");  // No: the local library
    ASSERT_TRUE(box.Save());
    EXPECT_EQ(Texts(box), (std::vector<std::string>{"Locale", "Sobre", "Globale"}));
    // The new item was placed between the two headings, at position 1.
    EXPECT_EQ(box.CurrentItem(), 1);
    ASSERT_TRUE(box.NewTemplate());
    box.Rename("Sobre");
    nuvtest::Prompter().AnswerMessage(IDYES, "globale ou");  // Yes: the global one
    ASSERT_TRUE(box.Save()) << "the same name in the other library is fine";
    EXPECT_EQ(Texts(box), (std::vector<std::string>{"Locale", "Sobre", "Globale", "Sobre"}));
    // A second template with a name its library holds is refused.
    ASSERT_TRUE(box.NewTemplate());
    box.Rename("Sobre");
    nuvtest::Prompter().AnswerMessage(IDNO, "globale ou");
    // Save asks for the library before it looks for duplicates, so the answers are queued in that
    // order.
    nuvtest::Prompter().AnswerMessage(IDOK, "le m\xC3\xAAme nom existe");
    EXPECT_FALSE(box.Save());
    EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
    ASSERT_TRUE(box.Delete()) << "an unsaved template goes without a question";
  }
  ASSERT_EQ(lib.Stored(lib.local).size(), 1u);
  ASSERT_EQ(lib.Stored(lib.global).size(), 1u);
  EXPECT_EQ(lib.Stored(lib.local)[0].Header, settings.Header);

  // A second questionnaire with the same settings opens on the local one.
  CInternetOptions second = lib.Stored(lib.local)[0];
  CWebTemplates box(second, lib.local, lib.global);
  int loads = 0;
  box.m_onLoaded = [&] { ++loads; };
  box.Fill();
  // The local pass finds the equal template first, and the global pass then leaves that choice
  // alone, which is why m_onLoaded runs once.
  EXPECT_EQ(box.CurrentItem(), ItemNamed(box, "Sobre"));
  EXPECT_EQ(box.TemplateKind(box.CurrentTemplate()), CWebTemplates::kLocal);
  EXPECT_EQ(loads, 1);
  // A template that already belongs to a library is saved back there, so no library question has
  // to be answered.
  box.Rename("Sobre 2");
  ASSERT_TRUE(box.Save());
  EXPECT_EQ(lib.Stored(lib.local)[0].Name, "Sobre 2");
  EXPECT_EQ(Texts(box)[1], "Sobre 2");
  // No returns before the library is opened, so the stored template is still there.
  nuvtest::Prompter().AnswerMessage(IDNO, "supprimer ce mod");
  EXPECT_FALSE(box.Delete());
  EXPECT_EQ(lib.Stored(lib.local).size(), 1u);
  nuvtest::Prompter().AnswerMessage(IDYES, "supprimer ce mod");
  ASSERT_TRUE(box.Delete());
  EXPECT_TRUE(lib.Stored(lib.local).empty());
  // The Locale heading stays although its last template is gone; the remaining "Sobre" is the
  // global one.
  EXPECT_EQ(Texts(box), (std::vector<std::string>{"Locale", "Globale", "Sobre"}));
  EXPECT_EQ(box.Working().Name, "Sobre 2") << "the working copy keeps its values";
  EXPECT_FALSE(box.CanSaveOrDelete());
}

TEST(WebTemplates, PageEditsOfAChosenTemplateAskTheSaveQuestion) {
  Libraries lib;
  // Stored directly through the library, before the box exists, so that Fill finds both.
  for (const char* name : {"Un", "Deux"}) {
    CInternetOptions t;
    t.SetName(name);
    CDBLibrary library(lib.local);
    ASSERT_TRUE(library.Open(false));
    ASSERT_TRUE(library.SaveInternetTemplate(t));
  }
  // An empty global path is skipped, so no Globale heading appears.
  CWebTemplates box(CInternetOptions(), lib.local, "");
  box.Fill();
  ASSERT_TRUE(box.Select(ItemNamed(box, "Un")));
  EXPECT_TRUE(box.Select(ItemNamed(box, "Deux"))) << "nothing edited: no question";
  box.Working().SetFooter("<p>Pied</p>");  // what a page writes
  nuvtest::Prompter().AnswerMessage(IDCANCEL, "Le mod\xC3\xA8le a \xC3\xA9t\xC3\xA9 modifi");
  // Cancel makes Select return before Choose, so the item and the edited footer both stay.
  EXPECT_FALSE(box.Select(ItemNamed(box, "Un")));
  EXPECT_EQ(box.CurrentItem(), ItemNamed(box, "Deux"));
  EXPECT_EQ(box.Working().Footer, "<p>Pied</p>");
  nuvtest::Prompter().AnswerMessage(IDYES, "Le mod\xC3\xA8le a \xC3\xA9t\xC3\xA9 modifi");
  // Yes stores the footer in "Deux" first and loads "Un" afterwards; the other order would lose
  // the edit.
  EXPECT_TRUE(box.Select(ItemNamed(box, "Un")));
  EXPECT_EQ(box.Working().Name, "Un");
  for (const auto& t : lib.Stored(lib.local))
    EXPECT_EQ(t.Footer, t.Name == "Deux" ? "<p>Pied</p>" : "") << t.Name;
  // OK asks too; No leaves the library as it is.
  box.Working().SetHeader("x");
  // No lets the dialog go on without resetting the working copy or writing to the library.
  nuvtest::Prompter().AnswerMessage(IDNO, "Le mod\xC3\xA8le a \xC3\xA9t\xC3\xA9 modifi");
  EXPECT_TRUE(box.ConfirmOk());
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
}

TEST(WebTemplates, TheLibraryFormLoadsTheTemplateAskedFor) {
  Libraries lib;
  CInternetOptions t;
  t.SetName("Partag\xC3\xA9");
  t.SetFinalPage("<p>Fin</p>");
  {
    CDBLibrary library(lib.global);
    ASSERT_TRUE(library.Open(false));
    ASSERT_TRUE(library.SaveInternetTemplate(t));
  }
  // The id is read after the save, so the form asks for the template as the library numbered it.
  CWebTemplates box(CWebTemplates::kGlobal, t.TemplateId, lib.local, lib.global);
  box.Fill();
  // This form starts from default options, so the values can only have come from Fill.
  EXPECT_EQ(box.Working(), t);
  EXPECT_EQ(box.EditText(), t.Name);
}

// Libraries that cannot take a template end in a clear message, and nothing
// is stored.
TEST(WebTemplates, BrokenLibrariesEndInAClearMessage) {
  nuvtest::CTempFolder folder;
  const std::string bare = folder.File("bare.bib");  // no template table yet
  ASSERT_TRUE(CDBLibrary(bare).Create());
  const std::string damaged = folder.File("damaged.bib");
  ASSERT_TRUE(platform::files::WriteFileAtomic(damaged, "not a library"));
  const std::string readOnly = folder.File("old.bib");
  // The fixture is copied so that the failed save is tried on a temporary file and not on the
  // shared one.
  std::filesystem::copy_file(nuvtest::SharedFixtures() + "jet/nwind.mdb", readOnly);

  {
    CWebTemplates box(CInternetOptions(), bare, "");
    box.Fill();
    EXPECT_EQ(Texts(box), (std::vector<std::string>{"Locale"})) << "its heading alone";
    // With no global path the save below goes to the local library without asking.
    ASSERT_TRUE(box.NewTemplate());
    ASSERT_TRUE(box.Save()) << "the table is made on first use";
  }
  {
    // Queued before Fill, which is where the open error is shown; a library that does not open
    // gives no heading, hence the empty list.
    nuvtest::Prompter().AnswerMessage(IDOK, "Ne peut pas ouvrir le fichier de biblioth");
    CWebTemplates box(CInternetOptions(), damaged, "");
    box.Fill();
    EXPECT_TRUE(box.Items().empty());
    ASSERT_TRUE(box.NewTemplate());
    nuvtest::Prompter().AnswerMessage(IDOK);
    EXPECT_FALSE(box.Save());
    // The failed save returned before the lists were changed, so the new template still has no
    // item.
    EXPECT_EQ(box.CurrentItem(), -1) << "never taken as saved";
  }
  {
    CWebTemplates box(CInternetOptions(), readOnly, "");
    // No answer is queued for this step: the library opens for reading without a message, and the
    // refusal comes at Save.
    box.Fill();
    ASSERT_TRUE(box.NewTemplate());
    nuvtest::Prompter().AnswerMessage(IDOK, "lecture seule");
    EXPECT_FALSE(box.Save());
    EXPECT_EQ(box.CurrentItem(), -1);
  }
  std::string text;
  // Reads the raw bytes back to show that the failed save did not touch the damaged file.
  ASSERT_TRUE(platform::files::ReadFile(damaged, text));
  EXPECT_EQ(text, "not a library");
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
}
