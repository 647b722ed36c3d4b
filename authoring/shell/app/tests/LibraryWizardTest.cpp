// The "Bibliothèque interactive" wizard as a designer meets it: a library
// fragment with parameters pasted into the sample's tree asks for each
// value on its own page (a choice, a typed text, a list of responses with
// their pictures, a media file), refuses an empty value or a missing file,
// goes back and forth, and the filled-in fragment is what goes in.
#include <wx/combobox.h>
#include <wx/menu.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "authoring/properties/LibraryWizard.h"
#include "authoring/shell/app/tests/QuestionPageFixture.h"
#include "authoring/document/QuestionClipboard.h"
#include "nuvcmn/MediaResource.h"
#include "nuvcmn/Modalite.h"
#include "platform/files/Files.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/Commands.h"
#include "platform/ui/PropertySheet.h"
#include "platform/ui/testing/DialogUser.h"
#include "platform/ui/testing/KeepPicture.h"
#include "authoring/shell/app/tests/FrameUser.h"

using namespace pagetest;
using duvodi::CCustomLibraryCaptionPage;
using duvodi::CCustomLibraryResponsePage;
using duvodi::CResponseRows;

namespace {

// The Windows language identifier for French (France). Captions are stored and read back under it,
// so the text compared after the paste belongs to the same language as the text that held the
// markers.
constexpr std::uint32_t kFrench = 0x040C;

// A type made of extensions is split at the semicolons: "pdf;doc" becomes "*.pdf;*.doc", used both
// as the label and as the pattern, with the all-files entry after it. Empty parts are dropped, so
// ";;" gives the same filter as "". A known word such as "video" brings its own ready-made entries
// instead.
TEST(LibraryFileFilter, FollowsTheMediaTypeOrItsExtensions) {
  struct Case {
    const char* type;
    // Label and pattern pairs separated by "|". The endings differ by case, "||" for a list built
    // from extensions and a single "|" for "video", and the comparison is exact, so the
    // terminators count too.
    const char* filter;
  } cases[] = {
      {"pdf;doc", "*.pdf;*.doc|*.pdf;*.doc|Tous les fichiers (*.*)|*.*||"},
      {"png", "*.png|*.png|Tous les fichiers (*.*)|*.*||"},
      {"", "Tous les fichiers (*.*)|*.*||"},
      {";;", "Tous les fichiers (*.*)|*.*||"},
      {"video", "Tous les fichiers d'animation |*.avi;*.movi||All files (*.*)|*.*|"},
  };
  for (const Case& c : cases) EXPECT_EQ(duvodi::LibraryFileFilter(c.type), c.filter) << c.type;
  // The gif entry names a pattern, so gif files are offered.
  EXPECT_NE(duvodi::LibraryFileFilter("bitmap").find("Fichiers gif(*.gif)|*.gif|"), std::string::npos);
}

// Each test first puts a fragment on the clipboard, then queues the answer to the wizard, and only
// then calls Paste(): the wizard runs during the paste, so an answer queued later would find
// nobody to give it.
class LibraryWizard : public QuestionPageTest {
 protected:
  // A fragment asking for a brand among two, a town, a list of colours and a logo.
  void CopyFragment() {
    CQuestionnaire fragment;
    auto brand = std::make_unique<CQuestion>(nuv::kElementQuestion, nuv::kTypeClosed, "MARQ");
    brand->SetCodeQuestion(fragment.NewQuestionId());
    brand->SetLevel(1);
    // Inside "##", the text before "=" names the parameter, the values after it are separated by
    // ";", and what follows "|" is the question shown on the page. With values listed, the page
    // offers a drop-down; without them, as for the town below, it offers an edit.
    brand->SetLongCaption(kFrench, "Votre avis sur ##Marque=Alpha;Beta|Quelle marque ?##");
    brand->AddModalite(std::make_unique<CModalite>(fragment.NewResponseId(), "Bon"));
    // A response whose caption is an "@@" marker stands for a whole list: the responses entered in
    // the wizard take its place, after "Bon".
    brand->AddModalite(std::make_unique<CModalite>(fragment.NewResponseId(), "@@Couleurs|Quelles couleurs ?@@"));
    fragment.AddQuestion(std::move(brand));
    auto town = std::make_unique<CQuestion>(nuv::kElementQuestion, nuv::kTypeOpen, "VILLE");
    town->SetCodeQuestion(fragment.NewQuestionId());
    town->SetLevel(1);
    town->SetLongCaption(kFrench, "Vous habitez ##Ville|Quelle ville ?##");
    fragment.AddQuestion(std::move(town));
    auto logo = std::make_unique<CMediaResource>();
    logo->m_type = CMediaResource::kPicture;
    // For a resource the marker is in the name: the media type comes before "|" and the prompt
    // after it.
    logo->SetName("~~bitmap|Choisissez le logo~~");
    logo->SetPath(folder.File("modele.png"));
    fragment.AddResource(std::move(logo));
    std::string error;
    // The fragment travels in the application's own question format, as a copy in the designer
    // would leave it. A failed ASSERT returns from this helper only, not from the test that called
    // it.
    ASSERT_TRUE(ui::SetClipboardData({{duvodi::QuestionClipboardFormat(), duvodi::StoreQuestionBlock(fragment)}}, &error))
        << error;
  }
  // One question asking for one text.
  void CopyOneParameter() {
    CQuestionnaire fragment;
    auto town = std::make_unique<CQuestion>(nuv::kElementQuestion, nuv::kTypeOpen, "VILLE");
    town->SetCodeQuestion(fragment.NewQuestionId());
    town->SetLevel(1);
    // No "|" here, so there is no prompt and the page has to fall back on the marker's own text,
    // "Ville".
    town->SetLongCaption(kFrench, "Vous habitez ##Ville##");
    fragment.AddQuestion(std::move(town));
    std::string error;
    ASSERT_TRUE(ui::SetClipboardData({{duvodi::QuestionClipboardFormat(), duvodi::StoreQuestionBlock(fragment)}}, &error))
        << error;
  }
  void Paste() {
    duvodi::CMultiTree& tree = *app->GetLeftView(false)->GetTree();
    ASSERT_TRUE(Focus(tree));
    // The command is chosen only once the view reports that it can paste; until then the menu
    // choice could do nothing.
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return app->GetLeftView(false)->CanPaste(); }, 3000));
    duvodi::testing::ChooseFromBar(*frame, ui::ID_EDIT_PASTE);
    // Lets the events left by the paste be handled before the caller looks at the model.
    nuvtest::PumpRounds(20);
  }
  // Index of the first question with this shortcut, or -1 when the model has none.
  int FindQuestion(const std::string& shortcut) {
    for (int i = 0; i < Model().GetNbreQuestion(); ++i)
      if (Model().GetQuestion(i).GetShortcut() == shortcut) return i;
    return -1;
  }
};

struct SWizardButtons {
  bool back, next, finish;
  // Lets a whole vector of button states be compared with one EXPECT_EQ.
  bool operator==(const SWizardButtons&) const = default;
};

// Next and Finish count as available only when both shown and enabled, since a wizard may hide one
// in favour of the other. The last of four pages should read {true, false, true}: back, no next,
// finish.
SWizardButtons Buttons(ui::CPropertySheet& sheet) {
  wxWindow* next = sheet.GetDlgItem(ui::ID_WIZNEXT);
  wxWindow* finish = sheet.GetDlgItem(ui::ID_WIZFINISH);
  return {sheet.GetDlgItem(ui::ID_WIZBACK)->IsEnabled(), next->IsShown() && next->IsEnabled(),
          finish->IsShown() && finish->IsEnabled()};
}

}  // namespace

TEST_F(LibraryWizard, EachPageAsksItsValueAndTheFilledFragmentGoesIn) {
  const std::string chosenLogo = folder.File("logo.png");
  const std::string red = folder.File("rouge.png");
  // Both files must really exist, because the wizard checks the path before it lets the user leave
  // a page.
  ASSERT_TRUE(platform::files::WriteFileAtomic(chosenLogo, "logo bytes"));
  ASSERT_TRUE(platform::files::WriteFileAtomic(red, "red bytes"));
  CopyFragment();
  // Taken before the paste, so that the later checks measure only what the paste added.
  const int questions = Model().GetNbreQuestion(), steps = Steps(), resources = Model().GetResourceCount();

  std::vector<SWizardButtons> seen;
  // The lambda runs while Paste() is still on the stack, so capturing the test's locals by
  // reference holds. The answers it queues itself must likewise come before the click that opens
  // the message or file box.
  nuvtest::Prompter().AnswerDialog([&](ui::CModalWindow& window) {
    nuvtest::CDialogUser user(window);
    ASSERT_TRUE(user.Ready());
    auto& sheet = dynamic_cast<ui::CPropertySheet&>(user.Dialog());
    EXPECT_EQ(sheet.Title(), "Bibliothèque interactive");
    ASSERT_EQ(sheet.GetPageCount(), 4) << "Marque, Ville, Couleurs, the logo";

    // 1. A choice among the marker's values: the drop-down, no edit.
    auto* brand = dynamic_cast<CCustomLibraryCaptionPage*>(sheet.GetActivePage());
    ASSERT_NE(brand, nullptr);
    EXPECT_EQ(brand->GetDlgItemText(CCustomLibraryCaptionPage::IDC_LABEL), "Quelle marque ?");
    EXPECT_TRUE(brand->IsChoiceMode());
    auto* choices = brand->Item<wxComboBox>(CCustomLibraryCaptionPage::IDC_CHOICES);
    ASSERT_TRUE(choices && choices->IsShown());
    // The page has both controls whatever the parameter; the mode decides which one is shown.
    EXPECT_FALSE(brand->GetDlgItem(CCustomLibraryCaptionPage::IDC_VALUE)->IsShown());
    EXPECT_EQ(choices->GetCount(), 2u);
    seen.push_back(Buttons(sheet));
    // An empty value is refused: the wizard stays.
    nuvtest::Prompter().AnswerMessage(IDOK, "Veuillez entrer une valeur pour la condition");
    ASSERT_TRUE(user.Click(ui::ID_WIZNEXT));
    EXPECT_EQ(sheet.GetActiveIndex(), 0);
    nuvtest::KeepPicture(*sheet.GetSafeHwnd(), "duvodi-library-wizard-caption");
    ASSERT_TRUE(user.Click(*choices));
    user.Type("Beta");
    ASSERT_TRUE(user.Click(ui::ID_WIZNEXT));
    ASSERT_EQ(sheet.GetActiveIndex(), 1);

    // 2. A typed text.
    auto* town = dynamic_cast<CCustomLibraryCaptionPage*>(sheet.GetActivePage());
    ASSERT_NE(town, nullptr);
    EXPECT_FALSE(town->IsChoiceMode());
    seen.push_back(Buttons(sheet));
    ASSERT_TRUE(user.Click(*town->GetDlgItem(CCustomLibraryCaptionPage::IDC_VALUE)));
    user.Type("Lyon");
    ASSERT_TRUE(user.Click(ui::ID_WIZNEXT));
    ASSERT_EQ(sheet.GetActiveIndex(), 2);

    // 3. The colours: typed in the caption edit, Enter for the next one.
    auto* colours = dynamic_cast<CCustomLibraryResponsePage*>(sheet.GetActivePage());
    ASSERT_NE(colours, nullptr);
    EXPECT_EQ(colours->GetDlgItemText(CCustomLibraryResponsePage::IDC_LABEL), "Quelles couleurs ?");
    seen.push_back(Buttons(sheet));
    // This reference is used again on the logo page and after Back, so the page and its list have
    // to live as long as the sheet, not just while they are active.
    duvodi::CCustomLibraryResponseList& list = *colours->GetList();
    EXPECT_EQ(list.GetItemCount(), 0);
    for (int kind : {CResponseRows::kValue, CResponseRows::kEntryCode, CResponseRows::kBaseType, CResponseRows::kVersions})
      EXPECT_FALSE(list.IsColumnShown(kind)) << kind;
    ASSERT_TRUE(user.Click(*colours->GetDlgItem(CCustomLibraryResponsePage::IDC_CAPTION)));
    user.Type("Rouge");
    // Enter opens the next row and leaves the typing in the caption edit, so "Vert" needs no new
    // click. Typing "Rouge" into the empty list made the first row and Enter the second, hence two
    // rows.
    user.Key(WXK_RETURN);
    user.Type("Vert");
    ASSERT_EQ(list.GetItemCount(), 2);
    EXPECT_EQ(list.GetResponseCaption(0), "Rouge");
    EXPECT_EQ(list.GetResponseCaption(1), "Vert");
    EXPECT_EQ(list.Rows().Copy(0).GetCode(), 0) << "numbered from 0";
    EXPECT_EQ(list.Rows().Copy(1).GetCode(), 1);
    // The picture cell: a text that names no file is ignored; a missing
    // file is refused on leaving; a double click chooses one.
    const int cell = list.ColumnOfKind(CResponseRows::kResource);
    ASSERT_GE(cell, 0);
    list.BeginEdit(0, cell);
    EXPECT_EQ(colours->GetDlgItemText(CCustomLibraryResponsePage::IDC_INSTRUCTION),
              "Double-cliquer pour sélectionner un fichier");
    // The bare word "rouge" is dropped at once, while the full path of "gone.png" below is kept
    // although no such file exists. The cell judges the form of the text; existence is checked
    // only on Next.
    user.Type("rouge");
    user.Key(WXK_RETURN);
    EXPECT_EQ(list.Rows().Copy(0).m_mediaPath, "");
    EXPECT_EQ(colours->GetDlgItemText(CCustomLibraryResponsePage::IDC_INSTRUCTION), "");
    list.BeginEdit(0, cell);
    user.Type(folder.File("gone.png"));
    user.Key(WXK_RETURN);
    EXPECT_EQ(list.Rows().Copy(0).m_mediaPath, folder.File("gone.png"));
    nuvtest::KeepPicture(*sheet.GetSafeHwnd(), "duvodi-library-wizard-responses");
    // The escaped bytes are the UTF-8 closing quotation mark. The expected text starts at the file
    // name, which keeps the temporary folder's path out of it.
    nuvtest::Prompter().AnswerMessage(IDOK, "gone.png\xE2\x80\x99 doit exister!");
    ASSERT_TRUE(user.Click(ui::ID_WIZNEXT));
    EXPECT_EQ(sheet.GetActiveIndex(), 2);
    list.BeginEdit(0, cell);
    nuvtest::Prompter().AnswerFile({red});
    wxUIActionSimulator mouse;
    wxTextCtrl* box = list.EditBox();
    // The simulator works in screen coordinates, so the middle of the in-place edit is converted
    // before the pointer is moved there.
    mouse.MouseMove(box->ClientToScreen(wxPoint(box->GetSize().x / 2, box->GetSize().y / 2)));
    nuvtest::PumpRounds(5);
    mouse.MouseDblClick();
    // The simulated double click arrives through the event loop, so the new path is waited for
    // rather than read straight away.
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return list.Rows().Copy(0).m_mediaPath == red; }, 3000));
    user.Key(WXK_RETURN);
    ASSERT_TRUE(user.Click(ui::ID_WIZNEXT));
    ASSERT_EQ(sheet.GetActiveIndex(), 3);

    // 4. The logo: "..." chooses the file; Back shows the colours again.
    auto* logo = dynamic_cast<CCustomLibraryCaptionPage*>(sheet.GetActivePage());
    ASSERT_NE(logo, nullptr);
    EXPECT_EQ(logo->GetDlgItemText(CCustomLibraryCaptionPage::IDC_LABEL), "Choisissez le logo");
    EXPECT_TRUE(logo->GetDlgItem(CCustomLibraryCaptionPage::IDC_BROWSE)->IsShown());
    seen.push_back(Buttons(sheet));
    nuvtest::Prompter().AnswerFile({chosenLogo});
    ASSERT_TRUE(user.Click(*logo->GetDlgItem(CCustomLibraryCaptionPage::IDC_BROWSE)));
    EXPECT_EQ(logo->GetDlgItemText(CCustomLibraryCaptionPage::IDC_VALUE), chosenLogo);
    ASSERT_TRUE(user.Click(ui::ID_WIZBACK));
    ASSERT_EQ(sheet.GetActiveIndex(), 2);
    EXPECT_EQ(list.GetItemCount(), 2) << "the responses entered before";
    seen.push_back(Buttons(sheet));
    ASSERT_TRUE(user.Click(ui::ID_WIZNEXT));
    // Sixth and last reading. The logo page still holds its file after the trip back, since Finish
    // is accepted without choosing it again.
    seen.push_back(Buttons(sheet));
    ASSERT_TRUE(user.Click(ui::ID_WIZFINISH));
    // If the wizard stayed open, it is ended here so that the paste returns and the test fails
    // instead of hanging.
    if (!user.WaitClosed()) user.Dialog().End(IDCANCEL);
  });
  Paste();
  // Zero means that each queued answer was used: the wizard, both refusals and both file choices
  // did come up.
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  // In order of reading: Marque, Ville, Couleurs, the logo, Couleurs after Back, the logo again.
  // Only the first page lacks Back, and only the logo page has Finish.
  const std::vector<SWizardButtons> expected = {{false, true, false}, {true, true, false}, {true, true, false},
                                                {true, false, true},  {true, true, false}, {true, false, true}};
  EXPECT_EQ(seen, expected);

  ASSERT_EQ(Model().GetNbreQuestion(), questions + 2);
  EXPECT_EQ(Steps(), steps + 1) << "one undo step";
  const int brandAt = FindQuestion("MARQ"), townAt = FindQuestion("VILLE");
  ASSERT_GE(brandAt, 0);
  ASSERT_GE(townAt, 0);
  const CQuestion& brand = Model().GetQuestion(brandAt);
  EXPECT_EQ(brand.GetLongCaption(kFrench), "Votre avis sur Beta");
  std::vector<std::string> captions;
  for (int r = 0; r < brand.GetNbreModalite(); ++r) captions.push_back(brand.GetModalite(r).GetShortCaption());
  // Two responses were copied; the marker gave way to two colours, so three remain, in the order
  // typed.
  EXPECT_EQ(captions, (std::vector<std::string>{"Bon", "Rouge", "Vert"}));
  EXPECT_EQ(Model().GetQuestion(townAt).GetLongCaption(kFrench), "Vous habitez Lyon");
  // The red response's picture and the chosen logo came with the fragment.
  std::vector<std::string> files;
  // Resources from the old count onward are those the paste added. They are looked up by file
  // name, without relying on their order.
  for (int i = resources; i < Model().GetResourceCount(); ++i) files.push_back(Model().GetResource(i).GetFileName());
  EXPECT_NE(std::find(files.begin(), files.end(), "logo.png"), files.end()) << ::testing::PrintToString(files);
  EXPECT_NE(std::find(files.begin(), files.end(), "rouge.png"), files.end()) << ::testing::PrintToString(files);
}

TEST_F(LibraryWizard, CancellingTheWizardPastesNothing) {
  CopyFragment();
  const int questions = Model().GetNbreQuestion(), steps = Steps();
  nuvtest::Prompter().AnswerDialog([](ui::CModalWindow& window) {
    nuvtest::CDialogUser user(window);
    ASSERT_TRUE(user.Ready());
    ASSERT_TRUE(user.Click(IDCANCEL));
    if (!user.WaitClosed()) user.Dialog().End(IDCANCEL);
  });
  Paste();
  // Shows that the wizard did open and was cancelled; without this, an unchanged model could also
  // mean that the paste never started.
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  EXPECT_EQ(Model().GetNbreQuestion(), questions);
  EXPECT_EQ(Steps(), steps);
}

// A single parameter: Finish without Back, and Finish refuses an empty value.
TEST_F(LibraryWizard, OneParameterFinishesAtOnceButNotEmpty) {
  CopyOneParameter();
  const int questions = Model().GetNbreQuestion();
  // Starts with all three false, so if the wizard never opened, the comparison after the paste
  // fails on Finish.
  SWizardButtons shown{};
  nuvtest::Prompter().AnswerDialog([&](ui::CModalWindow& window) {
    nuvtest::CDialogUser user(window);
    ASSERT_TRUE(user.Ready());
    auto& sheet = dynamic_cast<ui::CPropertySheet&>(user.Dialog());
    ASSERT_EQ(sheet.GetPageCount(), 1);
    shown = Buttons(sheet);
    auto* page = dynamic_cast<CCustomLibraryCaptionPage*>(sheet.GetActivePage());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetDlgItemText(CCustomLibraryCaptionPage::IDC_LABEL), "Ville") << "the marker's text without a prompt";
    nuvtest::Prompter().AnswerMessage(IDOK, "Veuillez entrer une valeur pour la condition");
    ASSERT_TRUE(user.Click(ui::ID_WIZFINISH));
    // The refusal must leave the wizard open, with the same page ready for the value typed next.
    EXPECT_TRUE(window.IsOpen());
    ASSERT_TRUE(user.Click(*page->GetDlgItem(CCustomLibraryCaptionPage::IDC_VALUE)));
    user.Type("Nantes");
    ASSERT_TRUE(user.Click(ui::ID_WIZFINISH));
    if (!user.WaitClosed()) user.Dialog().End(IDCANCEL);
  });
  Paste();
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  // A single page is both first and last: no Back, no Next, Finish at once.
  EXPECT_EQ(shown, (SWizardButtons{false, false, true}));
  ASSERT_EQ(Model().GetNbreQuestion(), questions + 1);
  EXPECT_EQ(Model().GetQuestion(FindQuestion("VILLE")).GetLongCaption(kFrench), "Vous habitez Nantes");
}
