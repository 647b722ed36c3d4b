// The separator and missing-value dialog, driven on the test display.
#include "oldtools/import/SelectionSeparateur.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>

#include <functional>

#include "oldtools/shell/tests/ZuzeviTestUtil.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/testing/DialogUser.h"
#include "platform/ui/testing/KeepPicture.h"
#include "platform/ui/testing/TestPrompter.h"
#include "platform/ui/testing/TestSupport.h"

using namespace zuzevi;
using nuvtest::CDialogUser;

// One space replaces the first character of an occurrence and the rest of the separator stays, so
// "xaby" with "ab" gives "x by". The search resumes on the next character: "aaa" with "aa" becomes
// " aa", whose remaining "aa" matches again and gives two spaces and "a". A separator that is
// itself a space must not loop.
TEST(RemplacerParEspace, FirstCharactersOfEachOccurrence) {
  struct Cas {
    std::string texte, sep, attendu;
  } cas[] = {
      {"a;b;;c", ";", "a b  c"}, {"xaby", "ab", "x by"}, {"a b", " ", "a b"}, {"a\r\nb", "\n", "a\r b"}, {"aaa", "aa", "  a"},
  };
  for (auto& c : cas) {
    std::string t = c.texte;
    RemplacerParEspace(t, c.sep);
    EXPECT_EQ(t, c.attendu) << c.texte << " " << c.sep;
  }
}

namespace {

class SelectionSeparateur : public ::testing::Test {
 protected:
  // A skip raised in SetUp keeps the test body from running, so no dialog is opened without a
  // display.
  void SetUp() override {
    if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  }
  zuzevitest::CModule module;
};

}  // namespace

TEST_F(SelectionSeparateur, ChoicesTokensAndRefusals) {
  auto& p = nuvtest::Prompter();
  // `mains` plays the user inside the open dialog. `avecChamp` false hides the field separator
  // list, and `attendu` is compared only when the dialog is accepted.
  struct Cas {
    const char* quoi;
    bool avecChamp;
    std::function<void(CDialogUser&)> mains;
    bool accepte;
    SeparateursTexte attendu;
    bool noms;
  };
  auto valeur = [](CDialogUser& u, int id, const char* t) { u.Dialog().Item<wxComboBox>(id)->SetValue(t); };
  const std::vector<Cas> cas = {
      {"untouched, OK", true, [](CDialogUser& u) { u.Click(IDOK); }, true, {";", "", "", "", ":"}, false},
      {"tokens and typed texts", true,
       [&](CDialogUser& u) {
         // {TAB} becomes a real tab as field separator and {SPC} a space as missing choice, but
         // {TAB} typed in kCmbNI must come back as those five characters.
         valeur(u, kCmbChamp, "{TAB}");
         valeur(u, kCmbMultiple, "||");
         valeur(u, kCmbNRModalite, "{SPC}");
         valeur(u, kCmbNRNumerique, "-999999,99");
         valeur(u, kCmbNI, "{TAB}");
         u.Click(kChkNom);
         u.Click(IDOK);
       },
       true, {"\t", " ", "-999999,99", "{TAB}", "||"}, true},
      {"{SPC} and a typed space are not the same text", true,
       [&](CDialogUser& u) {
         // The check that the two separators differ works on the texts as typed, so this pair is
         // accepted although both come back as one space.
         valeur(u, kCmbChamp, "{SPC}");
         valeur(u, kCmbMultiple, " ");
         u.Click(IDOK);
       },
       true, {" ", "", "", "", " "}, false},
      {"the hidden field list keeps ;", false,
       [&](CDialogUser& u) {
         EXPECT_FALSE(u.Dialog().GetDlgItem(kCmbChamp)->IsShown());
         // The hidden list still counts as ";", so the same text for multiple answers is refused
         // and the focus goes back to the box to correct.
         valeur(u, kCmbMultiple, ";");
         // The reply is queued before the click, because the message box opens during the click
         // and waits for it.
         p.AnswerMessage(IDOK, "différents");
         u.Click(IDOK);
         EXPECT_EQ(u.FocusId(), kCmbMultiple);
         u.Key(WXK_ESCAPE);
       },
       false, {}, false},
      {"empty separators, then the close box", true,
       [&](CDialogUser& u) {
         // A refused OK leaves the dialog open and reports one problem at a time: the field
         // separator first, then, once that is filled, the multiple one.
         valeur(u, kCmbChamp, "");
         p.AnswerMessage(IDOK, "séparateur des champs");
         u.Click(IDOK);
         valeur(u, kCmbChamp, ",");
         valeur(u, kCmbMultiple, "");
         p.AnswerMessage(IDOK, "réponses multiples");
         u.Click(IDOK);
         u.Dialog().GetSafeHwnd()->Close();
       },
       false, {}, false},
  };
  for (const Cas& c : cas) {
    // The script is queued before ChoisirSeparateurs is called, since that call returns only after
    // the dialog has closed.
    p.AnswerDialog(
        [&c](platform::ui::CModalWindow& w) {
          CDialogUser u(w);
          ASSERT_TRUE(u.Ready());
          c.mains(u);
          u.WaitClosed();
        },
        kSelSeparateurDialogue);
    SeparateursTexte s;
    // A marker value: after a cancel it must still be there, which shows that the caller's
    // settings were not touched.
    s.SeparateurChamp = "avant";
    bool noms = false;
    ASSERT_EQ(ChoisirSeparateurs(c.avecChamp, s, noms), c.accepte) << c.quoi;
    if (c.accepte) {
      EXPECT_EQ(s.SeparateurChamp, c.attendu.SeparateurChamp) << c.quoi;
      EXPECT_EQ(s.NonReponseModalite, c.attendu.NonReponseModalite) << c.quoi;
      EXPECT_EQ(s.NonReponseNumerique, c.attendu.NonReponseNumerique) << c.quoi;
      EXPECT_EQ(s.NonInterroge, c.attendu.NonInterroge) << c.quoi;
      EXPECT_EQ(s.SeparateurMultiple, c.attendu.SeparateurMultiple) << c.quoi;
      EXPECT_EQ(noms, c.noms) << c.quoi;
    } else {
      EXPECT_EQ(s.SeparateurChamp, "avant") << c.quoi;
    }
    // A message that was expected but did not appear would stay queued, fail here and otherwise
    // disturb the next case.
    EXPECT_EQ(p.Pending(), 0u) << c.quoi;
  }
}

// Every control stands clear of the others, so the defaults ";" and ":"
// show, and every caption fits its control.
TEST_F(SelectionSeparateur, ControlsDoNotOverlapAndTheDefaultsShow) {
  // Set at the end of the script, so that the test cannot pass if the checks in the dialog were
  // cut short or did not run.
  bool vu = false;
  nuvtest::Prompter().AnswerDialog(
      [&](platform::ui::CModalWindow& w) {
        CDialogUser u(w);
        ASSERT_TRUE(u.Ready());
        std::vector<wxWindow*> controles;
        for (wxWindow* c : u.Dialog().GetSafeHwnd()->GetChildren())
          if (c->IsShown()) controles.push_back(c);
        // Starting j after i compares each pair once and keeps a control from being compared with
        // itself.
        for (std::size_t i = 0; i < controles.size(); ++i)
          for (std::size_t j = i + 1; j < controles.size(); ++j)
            EXPECT_FALSE(controles[i]->GetRect().Intersects(controles[j]->GetRect()))
                << controles[i]->GetLabel() << " / " << controles[j]->GetLabel();
        // The caption is measured in the control's own font. Combo boxes are left out here, and
        // their default values are checked just below.
        for (wxWindow* c : controles)
          if (!c->GetLabel().empty() && !dynamic_cast<wxComboBox*>(c))
            EXPECT_LE(c->GetTextExtent(c->GetLabel()).x, c->GetSize().x) << c->GetLabel();
        EXPECT_EQ(u.Dialog().Item<wxComboBox>(kCmbChamp)->GetValue(), ";");
        EXPECT_EQ(u.Dialog().Item<wxComboBox>(kCmbMultiple)->GetValue(), ":");
        nuvtest::KeepPicture(*u.Dialog().GetSafeHwnd(), "zuzevi-separator-dialog");
        vu = true;
        u.Click(IDCANCEL);
        u.WaitClosed();
      },
      kSelSeparateurDialogue);
  SeparateursTexte s;
  bool noms = false;
  EXPECT_FALSE(ChoisirSeparateurs(true, s, noms));
  EXPECT_TRUE(vu);
}
