// The column layout options window on the test display, driven by keys and
// clicks as a user does.
#include "oldtools/export/FenetreOptions.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/statbox.h>
#include <wx/textctrl.h>

#include <filesystem>
#include <functional>

#include "oldtools/export/Colonnage.h"
#include "oldtools/shell/Reglages.h"
#include "oldtools/shell/Textes.h"
#include "oldtools/shell/tests/ZuzeviTestUtil.h"
#include "platform/files/Files.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/testing/DialogUser.h"
#include "platform/ui/testing/KeepPicture.h"
#include "platform/ui/testing/TestPrompter.h"
#include "platform/ui/testing/TestSupport.h"

using namespace zuzevi;
using nuvtest::CDialogUser;

namespace {

class OptionsFenetre : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  }
  // Runs the window with `mains` at the controls; the window's result.
  bool Executer(const std::function<void(CDialogUser&)>& mains) {
    // The answer is queued before the window opens because the call below blocks until it closes.
    // `mains` has to end with something that closes it, as WaitClosed follows without a check.
    nuvtest::Prompter().AnswerDialog(
        [&](platform::ui::CModalWindow& w) {
          CDialogUser u(w);
          ASSERT_TRUE(u.Ready());
          mains(u);
          u.WaitClosed();
        },
        kOptColonnageDialogue);
    const bool r = AfficherOptionsColonnage();
    EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
    return r;
  }
  // The box must be visible, since the click is what gives it the focus. Ctrl+A then selects the
  // old text and typing replaces it.
  static void Remplacer(CDialogUser& u, int id, const std::string& texte) {
    ASSERT_TRUE(u.Click(id));
    u.Key('A', wxMOD_CONTROL);
    u.Type(texte);
  }
  // Returns the raw text of the settings file, so tests can look for exact lines or compare the
  // whole file before and after.
  std::string Ini() const {
    std::string t;
    platform::files::ReadFile(module.Ini(), t);
    return t;
  }
  zuzevitest::CModule module;
};

}  // namespace

TEST_F(OptionsFenetre, DefaultsShownAndAllElevenKeysWrittenByOk) {
  ASSERT_TRUE(Executer([](CDialogUser& u) {
    auto& d = u.Dialog();
    EXPECT_FALSE(d.Item<wxCheckBox>(kChkExporter)->GetValue());
    // Open texts are laid out unless the user says not.
    EXPECT_TRUE(d.Item<wxCheckBox>(kChkExporter + 1)->GetValue());
    EXPECT_TRUE(d.Item<wxCheckBox>(kChkExporter + 2)->GetValue());
    // The first box is unticked, so its width is hidden, yet it already holds its default of 5 as
    // checked below. The width of a ticked box is shown.
    EXPECT_FALSE(d.GetDlgItem(kTxtTaille)->IsShown());
    EXPECT_TRUE(d.GetDlgItem(kTxtTaille + 2)->IsShown());
    EXPECT_EQ(d.GetDlgItemText(kTxtTaille), "5");
    EXPECT_EQ(d.GetDlgItemText(kTxtTaille + 1), "80");
    EXPECT_EQ(d.GetDlgItemText(kTxtTaille + 2), "10");
    // The offset of the chosen radio button is the number stored: third button for NonReponse=2,
    // first button for NonConcerne=0.
    EXPECT_TRUE(d.Item<wxRadioButton>(kOptNR + 2)->GetValue());
    EXPECT_TRUE(d.Item<wxRadioButton>(kOptNC)->GetValue());
    EXPECT_EQ(d.GetDlgItemText(kTxtNonReponse), "-");
    EXPECT_EQ(d.GetDlgItemText(kTxtNonConcerne), " ");
    EXPECT_EQ(d.GetWindowText(), LireTexteRessource(1863));
    u.Click(IDOK);
  }));
  // Ok writes every key even when nothing was changed. Ticked boxes are stored as -1 and unticked
  // ones as 0.
  for (const char* cle : {"EstId=0", "SizId=5", "EstOuv=-1", "SizOuv=80", "EstNum=-1", "SizNum=10", "NonReponse=2",
                          "NonConcerne=0", "NonReponseNum=-", "NonConcerneNum=", "IsNeverBinary=0"})
    EXPECT_NE(Ini().find(cle), std::string::npos) << cle << "\n" << Ini();
}

TEST_F(OptionsFenetre, EditsAreWrittenAsTypedAndReadBackWithinRange) {
  // Set in the file before the window opens; the last check shows that Ok keeps it.
  ASSERT_TRUE(EcrireIni(kSectionColonnage, "IsNeverBinary", "-1"));
  ASSERT_TRUE(Executer([](CDialogUser& u) {
    auto& d = u.Dialog();
    // Ticking comes first because the width box stays hidden, and cannot be clicked, until then.
    u.Click(kChkExporter);
    EXPECT_TRUE(d.GetDlgItem(kTxtTaille)->IsShown());
    Remplacer(u, kTxtTaille, "30");
    Remplacer(u, kTxtTaille + 1, "0");
    Remplacer(u, kTxtTaille + 2, "x");  // not a number: ignored
    // Unticked only after its width was typed, since this hides the box.
    u.Click(kChkExporter + 2);
    EXPECT_FALSE(d.GetDlgItem(kTxtTaille + 2)->IsShown());
    u.Click(kOptNR + 1);
    u.Click(kOptNC + 2);
    Remplacer(u, kTxtNonReponse, "*");
    Remplacer(u, kTxtNonConcerne, "#");
    u.Click(IDOK);
  }));
  // The file keeps what was typed, even out of range. The limits are applied on reading, where 30
  // falls back to the default 5 and 0 to the default 80.
  EXPECT_EQ(LireIni(kSectionColonnage, "SizId", ""), "30");
  EXPECT_EQ(LireIni(kSectionColonnage, "SizOuv", ""), "0");
  const OptionsColonnage o = LireOptionsColonnage();
  EXPECT_TRUE(o.EstId);
  EXPECT_TRUE(o.EstOuv);
  EXPECT_FALSE(o.EstNum);
  EXPECT_EQ(o.SizId, 5);
  EXPECT_EQ(o.SizOuv, 80);
  // The typed "x" had no effect, so the width is still the default 10.
  EXPECT_EQ(o.SizNum, 10);
  EXPECT_EQ(o.NonReponse, 1);
  EXPECT_EQ(o.NonConcerne, 2);
  EXPECT_EQ(o.NonReponseNum, "*");
  EXPECT_EQ(o.NonConcerneNum, "#");
  EXPECT_TRUE(o.IsNeverBinary);
}

TEST_F(OptionsFenetre, CancelLeavesTheSettingsFileAsItWas) {
  ASSERT_TRUE(EcrireIni(kSectionColonnage, "SizNum", "12"));
  // Taken after the setting above is written, so the file has content that a faulty cancel could
  // alter.
  const std::string avant = Ini();
  EXPECT_FALSE(Executer([](CDialogUser& u) {
    u.Click(kChkExporter);
    // The numeric box is ticked by default, so its width can be edited at once. The check below
    // proves that the edit reached the window before it was cancelled.
    Remplacer(u, kTxtTaille + 2, "99");
    EXPECT_EQ(u.Dialog().GetDlgItemText(kTxtTaille + 2), "99");
    u.Click(IDCANCEL);
  }));
  EXPECT_EQ(Ini(), avant);
  // The width box takes three characters at most.
  EXPECT_FALSE(Executer([](CDialogUser& u) {
    Remplacer(u, kTxtTaille + 2, "12345");
    // Typing stops at the limit: of "12345" the first three digits stay.
    EXPECT_EQ(u.Dialog().GetDlgItemText(kTxtTaille + 2), "123");
    // Escape must act like Cancel: the result is false and the file is unchanged.
    u.Key(WXK_ESCAPE);
  }));
  EXPECT_EQ(Ini(), avant);
}

// Every caption fits its control and no two controls overlap, group boxes
// apart (they hold their buttons).
TEST_F(OptionsFenetre, CaptionsAreWholeAndControlsStandClear) {
  EXPECT_FALSE(Executer([](CDialogUser& u) {
    std::vector<wxWindow*> controles;
    // Hidden controls are left out, as a width box that is not shown may have no bearing on what
    // the user sees.
    for (wxWindow* c : u.Dialog().GetSafeHwnd()->GetChildren())
      if (c->IsShown()) controles.push_back(c);
    for (wxWindow* c : controles) {
      // A text box has content instead of a caption, and that content may scroll.
      if (c->GetLabel().empty() || dynamic_cast<wxTextCtrl*>(c)) continue;
      // Check and radio boxes take room for their mark before the text.
      const int marque = dynamic_cast<wxCheckBox*>(c) || dynamic_cast<wxRadioButton*>(c) ? 20 : 0;
      EXPECT_LE(c->GetTextExtent(c->GetLabel()).x + marque, c->GetSize().x) << c->GetLabel();
    }
    // Starting j at i + 1 compares each pair once and never a control with itself.
    for (std::size_t i = 0; i < controles.size(); ++i)
      for (std::size_t j = i + 1; j < controles.size(); ++j) {
        // A group box encloses its radio buttons, so its rectangle meets theirs by design.
        if (controles[i]->GetClassInfo()->IsKindOf(wxCLASSINFO(wxStaticBox)) ||
            controles[j]->GetClassInfo()->IsKindOf(wxCLASSINFO(wxStaticBox)))
          continue;
        EXPECT_FALSE(controles[i]->GetRect().Intersects(controles[j]->GetRect()))
            << controles[i]->GetLabel() << " / " << controles[j]->GetLabel();
      }
    // The picture is taken before the click, while the window still exists.
    nuvtest::KeepPicture(*u.Dialog().GetSafeHwnd(), "zuzevi-layout-options");
    u.Click(IDCANCEL);
  }));
}
