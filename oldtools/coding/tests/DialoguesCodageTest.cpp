// The coding's small dialogs with real keys and clicks: the coding
// question's names, the interview number, and the spelling error.
#include <gtest/gtest.h>
#include <wx/listbox.h>
#include <wx/textctrl.h>

#include "oldtools/coding/DialoguesCodage.h"
#include "oldtools/coding/tests/CodageUtil.h"
#include "oldtools/shell/Textes.h"
#include "oldtools/shell/tests/ZuzeviTestUtil.h"
#include "platform/files/Files.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/testing/KeepPicture.h"
#include "platform/ui/testing/TestPrompter.h"

using namespace zuzevi;

namespace {

using zuzevitest::Pilote;
using zuzevitest::Repondre;

std::string Texte(nuvtest::CDialogUser& u, int id) { return u.Dialog().GetDlgItemText(id); }

void Remplacer(nuvtest::CDialogUser& u, int id, const std::string& texte) {
  u.Dialog().GotoDlgCtrl(id);
  u.Dialog().Item<wxTextCtrl>(id)->SelectAll();
  nuvtest::PumpRounds(2);
  if (texte.empty())
    u.Key(WXK_DELETE);
  else
    u.Type(texte);
}

TEST(DialoguesCodage, TheCodingQuestionNeedsAShortName) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  zuzevitest::CModule module;
  auto& p = nuvtest::Prompter();
  // A blank short name is refused; an empty long label gives the short name.
  Repondre(kCodageOuverteDialogue, [&p](nuvtest::CDialogUser& u) {
    EXPECT_EQ(Texte(u, kTxtLibelleLong), "Pourquoi buvez-vous du café ?");
    EXPECT_EQ(u.Dialog().GetWindowText(), LireTexteRessource(1879));
    Remplacer(u, kTxtLibelleLong, "");
    Remplacer(u, kTxtRaccourci, "   ");
    p.AnswerMessage(IDOK, LireTexteRessource(1883));
    u.Click(IDOK);
    EXPECT_EQ(p.Pending(), 0u);
    Remplacer(u, kTxtRaccourci, "  POURQUOI_C ");
    nuvtest::KeepPicture(*u.Dialog().GetSafeHwnd(), "zuzevi-coding-question");
    u.Click(IDOK);
  });
  auto r = DemanderCodageOuverte("Pourquoi buvez-vous du café ?");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->first, "POURQUOI_C");
  EXPECT_EQ(r->second, "POURQUOI_C");
  Repondre(kCodageOuverteDialogue, [](nuvtest::CDialogUser& u) {
    Remplacer(u, kTxtRaccourci, "C");
    u.Click(IDCANCEL);
  });
  EXPECT_FALSE(DemanderCodageOuverte("x"));
  Repondre(kCodageOuverteDialogue, [](nuvtest::CDialogUser& u) {
    Remplacer(u, kTxtRaccourci, "C");
    u.Click(IDOK);
  });
  r = DemanderCodageOuverte(" Raisons ");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->second, "Raisons");
}

TEST(DialoguesCodage, TheInterviewNumberLiesFromOneToTheLast) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  zuzevitest::CModule module;
  auto& p = nuvtest::Prompter();
  const std::string refus = FormaterTexteRessource(1113, {{"|1", 25.0}});
  ASSERT_NE(refus.find("25"), std::string::npos);
  Repondre(kNroIntvwDialogue, [&](nuvtest::CDialogUser& u) {
    EXPECT_EQ(Texte(u, kTxtNro), "7");
    for (const char* faux : {"0", "26", "abc", "", "99999999999"}) {
      Remplacer(u, kTxtNro, faux);
      p.AnswerMessage(IDOK, refus);
      u.Click(IDOK);
      EXPECT_EQ(p.Pending(), 0u) << faux;
      EXPECT_EQ(u.FocusId(), kTxtNro);
    }
    Remplacer(u, kTxtNro, "25");
    u.Key(WXK_RETURN);
  });
  EXPECT_EQ(DemanderNroInterview(7, 25), std::optional<std::int32_t>(25));
  Repondre(kNroIntvwDialogue, [](nuvtest::CDialogUser& u) { u.Click(IDCANCEL); });
  EXPECT_FALSE(DemanderNroInterview(1, 25));
  // The close box is a cancel.
  Repondre(kNroIntvwDialogue, [](nuvtest::CDialogUser& u) { u.Dialog().GetSafeHwnd()->Close(); });
  EXPECT_FALSE(DemanderNroInterview(1, 25));
}

TEST(DialoguesCodage, TheSpellingErrorDialogAnswersWithAWord) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  zuzevitest::CModule module;
  zuzevitest::CPetitDictionnaire dictionnaire;
  auto& p = nuvtest::Prompter();
  const std::string suggestions("chien\0chine\0", 12);
  struct Cas {
    const char* nom;
    Pilote pilote;
    bool confirme;
    std::string reponse;
  } cas[] = {
      {"the first suggestion, changed",
       [](nuvtest::CDialogUser& u) {
         EXPECT_EQ(Texte(u, kTxtMot), "chein");
         EXPECT_EQ(Texte(u, kTxtCorrige), "chien");
         EXPECT_EQ(u.Dialog().Item<wxListBox>(kLstMot)->GetCount(), 2u);
         nuvtest::KeepPicture(*u.Dialog().GetSafeHwnd(), "zuzevi-spelling-error");
         u.Click(kCmdChanger);
       },
       true, "chien"},
      {"a suggestion double-clicked",
       [](nuvtest::CDialogUser& u) {
         // "chine" is not in the small dictionary: asked, and taken.
         nuvtest::Prompter().AnswerMessage(IDYES, LireTexteRessource(574));
         zuzevitest::CliquerEntree(*u.Dialog().Item<wxListBox>(kLstMot), 1, true);
       },
       true, "chine"},
      {"an unknown correction kept out",
       [&p](nuvtest::CDialogUser& u) {
         Remplacer(u, kTxtCorrige, "chiien");
         p.AnswerMessage(IDNO, LireTexteRessource(574));
         u.Click(kCmdChanger);
         EXPECT_EQ(p.Pending(), 0u);
         EXPECT_EQ(Texte(u, kTxtCorrige), "chiien");
         EXPECT_EQ(Texte(u, kTxtMot), "chein");
         Remplacer(u, kTxtCorrige, "chat");
         u.Click(kCmdChanger);
       },
       true, "chat"},
      {"ignored", [](nuvtest::CDialogUser& u) { u.Click(kCmdIgnorer); }, true, "chein"},
      {"cancelled", [](nuvtest::CDialogUser& u) { u.Click(IDCANCEL); }, false, ""},
      {"closed by its title bar",
       [](nuvtest::CDialogUser& u) { u.Dialog().GetSafeHwnd()->Close(); }, false, ""},
  };
  for (const Cas& c : cas) {
    Repondre(kSpellErreurDialogue, c.pilote);
    std::string reponse = "inchangé";
    EXPECT_EQ(AfficherErreurOrthographe("chein", suggestions, reponse), c.confirme) << c.nom;
    if (c.confirme) {
      EXPECT_EQ(reponse, c.reponse) << c.nom;
    }
    EXPECT_EQ(p.Pending(), 0u) << c.nom;
  }
}

TEST(DialoguesCodage, NoSuggestionEmptyCorrectionAndTheLists) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  zuzevitest::CModule module;
  zuzevitest::CPetitDictionnaire dictionnaire;
  // No suggestion: the list says so, a click on it copies nothing, and an
  // empty correction deletes the word.
  Repondre(kSpellErreurDialogue, [](nuvtest::CDialogUser& u) {
    auto* liste = u.Dialog().Item<wxListBox>(kLstMot);
    ASSERT_EQ(liste->GetCount(), 1u);
    EXPECT_EQ(liste->GetString(0).utf8_string(), LireTexteRessource(575));
    EXPECT_EQ(liste->GetSelection(), wxNOT_FOUND);
    zuzevitest::CliquerEntree(*liste, 0);
    EXPECT_EQ(Texte(u, kTxtCorrige), "");
    u.Click(kCmdChanger);
  });
  std::string reponse = "x";
  EXPECT_TRUE(AfficherErreurOrthographe("qzx", "", reponse));
  EXPECT_EQ(reponse, "");
  // Change all, ignore all and add reach the library.
  Repondre(kSpellErreurDialogue, [](nuvtest::CDialogUser& u) { u.Click(kCmdChangerTous); });
  EXPECT_TRUE(AfficherErreurOrthographe("chein", std::string("chien\0", 6), reponse));
  Repondre(kSpellErreurDialogue, [](nuvtest::CDialogUser& u) { u.Click(kCmdIgnorerTous); });
  EXPECT_TRUE(AfficherErreurOrthographe("nior", "", reponse));
  EXPECT_EQ(reponse, "nior");
  Repondre(kSpellErreurDialogue, [](nuvtest::CDialogUser& u) { u.Click(kCmdAjouter); });
  EXPECT_TRUE(AfficherErreurOrthographe("Zuzevi", "", reponse));
  EXPECT_EQ(reponse, "Zuzevi");
  std::string mot, s;
  std::int32_t pos = 0, len = 0;
  EXPECT_EQ(dezeza::SPLVerifier("chein", mot, pos, len, s), 2);
  EXPECT_EQ(dezeza::SPLVerifier("nior Zuzevi", mot, pos, len, s), 0);
  std::string liste;
  ASSERT_TRUE(platform::files::ReadFile(dictionnaire.dossier.File("perso.dic"), liste));
  EXPECT_EQ(liste, "Zuzevi\n");
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
}

}  // namespace
