// The coding's small dialogs with real keys and clicks: the coding
// question's names, the interview number, and the spelling error.
#include <gtest/gtest.h>
#include <wx/listbox.h>
#include <wx/textctrl.h>

#include "oldtools/coding/DialoguesCodage.h"
#include "oldtools/coding/FenetreCodage.h"
#include "oldtools/coding/tests/CodageUtil.h"
#include "oldtools/shell/BaseEnquete.h"
#include "oldtools/shell/Chargement.h"
#include "oldtools/shell/Module.h"
#include "oldtools/shell/Reglages.h"
#include "oldtools/shell/Reponses.h"
#include "oldtools/shell/Textes.h"
#include "oldtools/shell/tests/EnqueteEcrite.h"
#include "oldtools/shell/tests/ZuzeviTestUtil.h"
#include "platform/files/Files.h"
#include "platform/jet/Database.h"
#include "platform/jet/Recordset.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/testing/KeepPicture.h"
#include "platform/ui/testing/TestPrompter.h"

using namespace zuzevi;

namespace {

using zuzevitest::Pilote;
using zuzevitest::Repondre;

std::string Texte(nuvtest::CDialogUser& u, int id) { return u.Dialog().GetDlgItemText(id); }

// Selecting the whole field first makes the typed text replace the old one instead of being added
// to it.
void Remplacer(nuvtest::CDialogUser& u, int id, const std::string& texte) {
  u.Dialog().GotoDlgCtrl(id);
  u.Dialog().Item<wxTextCtrl>(id)->SelectAll();
  nuvtest::PumpRounds(2);
  // Typing an empty text would send no key and leave the selected text in place, so the Delete key
  // removes it.
  if (texte.empty())
    u.Key(WXK_DELETE);
  else
    u.Type(texte);
}

// The pilot given to Repondre is queued first and runs inside DemanderCodageOuverte, which returns
// once the dialog has closed. Checks on the dialog therefore sit in the pilot, and checks on the
// result follow the call.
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
    // The answer is queued before the click because the message opens during the click. Pending()
    // at 0 afterwards shows that the message did appear, and the dialog stays open for another
    // try.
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
  // The long label was emptied above, so it takes the short name, already trimmed.
  EXPECT_EQ(r->second, "POURQUOI_C");
  Repondre(kCodageOuverteDialogue, [](nuvtest::CDialogUser& u) {
    Remplacer(u, kTxtRaccourci, "C");
    u.Click(IDCANCEL);
  });
  // Cancel gives no result even though a valid short name was typed.
  EXPECT_FALSE(DemanderCodageOuverte("x"));
  Repondre(kCodageOuverteDialogue, [](nuvtest::CDialogUser& u) {
    Remplacer(u, kTxtRaccourci, "C");
    u.Click(IDOK);
  });
  // The long label is left as proposed this time; it comes back trimmed and is not replaced by the
  // short name.
  r = DemanderCodageOuverte(" Raisons ");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->second, "Raisons");
}

TEST(DialoguesCodage, TheInterviewNumberLiesFromOneToTheLast) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  zuzevitest::CModule module;
  auto& p = nuvtest::Prompter();
  // The refusal names the last interview, so the same text with 25 must appear for each wrong
  // entry.
  const std::string refus = FormaterTexteRessource(1113, {{"|1", 25.0}});
  ASSERT_NE(refus.find("25"), std::string::npos);
  Repondre(kNroIntvwDialogue, [&](nuvtest::CDialogUser& u) {
    EXPECT_EQ(Texte(u, kTxtNro), "7");
    // 0 and 26 lie just outside the range, "abc" and the empty text are no numbers, and
    // 99999999999 is more than a 32-bit integer holds (2147483647). After each refusal the focus
    // must be back in the field.
    for (const char* faux : {"0", "26", "abc", "", "99999999999"}) {
      Remplacer(u, kTxtNro, faux);
      p.AnswerMessage(IDOK, refus);
      u.Click(IDOK);
      EXPECT_EQ(p.Pending(), 0u) << faux;
      EXPECT_EQ(u.FocusId(), kTxtNro);
    }
    Remplacer(u, kTxtNro, "25");
    // Return confirms like the OK button, and 25 itself is still accepted.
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
  ZUZEVI_PASSER_SANS_DICTIONNAIRE();
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  zuzevitest::CModule module;
  zuzevitest::CPetitDictionnaire dictionnaire;
  auto& p = nuvtest::Prompter();
  // The length is given because each suggestion ends with a zero character: two words of five
  // letters and their zeros make 12. Without it the string would stop after "chien".
  const std::string suggestions("chien\0chine\0", 12);
  struct Cas {
    const char* nom;
    Pilote pilote;
    bool confirme;
    std::string reponse;
  } cas[] = {
      {"the first suggestion, changed",
       [](nuvtest::CDialogUser& u) {
         // The dialog opens with the unknown word and proposes the first suggestion as its
         // correction, so Change alone answers "chien".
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
         // Entry 1 is "chine"; the double click both copies it into the correction and confirms
         // it.
         zuzevitest::CliquerEntree(*u.Dialog().Item<wxListBox>(kLstMot), 1, true);
       },
       true, "chine"},
      {"an unknown correction kept out",
       [&p](nuvtest::CDialogUser& u) {
         Remplacer(u, kTxtCorrige, "chiien");
         // Answering No keeps the dialog open with the correction as typed. "chat" is in the small
         // dictionary, so the second try queues no answer for a question.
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
    // The starting value differs from each expected answer, so a confirmed case passes only if the
    // dialog wrote the word. After a cancel the value is not looked at.
    std::string reponse = "inchangé";
    EXPECT_EQ(AfficherErreurOrthographe("chein", suggestions, reponse), c.confirme) << c.nom;
    if (c.confirme) {
      EXPECT_EQ(reponse, c.reponse) << c.nom;
    }
    EXPECT_EQ(p.Pending(), 0u) << c.nom;
  }
}

TEST(DialoguesCodage, NoSuggestionEmptyCorrectionAndTheLists) {
  ZUZEVI_PASSER_SANS_DICTIONNAIRE();
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  zuzevitest::CModule module;
  zuzevitest::CPetitDictionnaire dictionnaire;
  // No suggestion: the list says so, a click on it copies nothing, and an
  // empty correction deletes the word.
  Repondre(kSpellErreurDialogue, [](nuvtest::CDialogUser& u) {
    auto* liste = u.Dialog().Item<wxListBox>(kLstMot);
    ASSERT_EQ(liste->GetCount(), 1u);
    EXPECT_EQ(liste->GetString(0).utf8_string(), LireTexteRessource(575));
    // The single line is a notice and not a suggestion, so it starts unselected and the click
    // below must leave the correction empty.
    EXPECT_EQ(liste->GetSelection(), wxNOT_FOUND);
    zuzevitest::CliquerEntree(*liste, 0);
    EXPECT_EQ(Texte(u, kTxtCorrige), "");
    u.Click(kCmdChanger);
  });
  std::string reponse = "x";
  EXPECT_TRUE(AfficherErreurOrthographe("qzx", "", reponse));
  // The empty answer replaces the "x" and is still a confirmation; it is the true result that
  // tells a deleted word from a cancelled check.
  EXPECT_EQ(reponse, "");
  // Change all, ignore all and add reach the library.
  Repondre(kSpellErreurDialogue, [](nuvtest::CDialogUser& u) { u.Click(kCmdChangerTous); });
  // The proposed "chien" is confirmed for the whole check. The lists filled by these dialogs last
  // until SPLTerminer, which is not called before the SPLVerifier calls below.
  EXPECT_TRUE(AfficherErreurOrthographe("chein", std::string("chien\0", 6), reponse));
  Repondre(kSpellErreurDialogue, [](nuvtest::CDialogUser& u) { u.Click(kCmdIgnorerTous); });
  EXPECT_TRUE(AfficherErreurOrthographe("nior", "", reponse));
  EXPECT_EQ(reponse, "nior");
  Repondre(kSpellErreurDialogue, [](nuvtest::CDialogUser& u) { u.Click(kCmdAjouter); });
  EXPECT_TRUE(AfficherErreurOrthographe("Zuzevi", "", reponse));
  EXPECT_EQ(reponse, "Zuzevi");
  std::string mot, s;
  std::int32_t pos = 0, len = 0;
  // 2 means the word was found in the change-all list, where 1 would mean an unknown word. The
  // next call gives 0 because "nior" is ignored and "Zuzevi" was added.
  EXPECT_EQ(dezeza::SPLVerifier("chein", mot, pos, len, s), 2);
  EXPECT_EQ(dezeza::SPLVerifier("nior Zuzevi", mot, pos, len, s), 0);
  std::string liste;
  ASSERT_TRUE(platform::files::ReadFile(dictionnaire.dossier.File("perso.dic"), liste));
  // Only the added word reaches the personal list on disk; the ignored one is kept in memory.
  EXPECT_EQ(liste, "Zuzevi\n");
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
}

}  // namespace

// The coding window alone on a survey of 30 responses: End in the list and
// a click past its first screen, the Insert button, F7 against the small dictionary
// (cancelled), and a 100 KB answer refused by the check at once.
namespace {

// One survey serves the whole window test: a text with a misspelt word, a correct one, and one of
// 100000 characters, above the 32767 the check accepts. The coding question starts with a single
// slot, so saving two codes has to add a second.
struct CTrenteReponses {
  zuzevitest::CModule module;
  zuzevitest::CPetitDictionnaire dictionnaire;
  std::string chemin;
  std::vector<std::int32_t> cles;
  CTrenteReponses() {
    chemin = module.Dossier().File("trente.qes");
    CheminBaseEnquete = chemin;
    EXPECT_TRUE(CreerBaseEnquete());
    {
      zuzevitest::CEnqueteEcrite e(chemin);
      e.Question(0, 10, "Avis", 1, 4, 1);
      e.Question(1, 11, "AvisCode", 1, 1, 2, {{"NbMaxReponse", 1}});
      for (int i = 0; i < 30; ++i) e.Reponse(11, i, ("R" + std::to_string(i + 1)).c_str(), 101 + i);
    }
    EXPECT_TRUE(LireQuestionnaire());
    EXPECT_TRUE(CreerTablesReponse());
    EXPECT_TRUE(LireQuestionnaire());
    platform::jet::Database base = platform::jet::Database::Open(chemin);
    platform::jet::Recordset rs =
        base.OpenRecordset(NomTableReponse(1), platform::jet::dbOpenTable);
    for (const std::string& t :
         {std::string("le chein noir"), std::string("chat"), std::string(100000, 'a')}) {
      rs.AddNew();
      cles.push_back(rs.GetField("Cle1").AsLong());
      rs.SetField("10;1", platform::jet::Value::Text(t));
      rs.Update();
    }
    // The window loads the small dictionary through the setting.
    EXPECT_TRUE(EcrireIni("Orthographe", "Dictionnaires", nuvtest::TestDir() + "fixtures"));
  }
  std::string Codes(std::int32_t cle) const {
    platform::jet::Database base = platform::jet::Database::Open(chemin, true);
    platform::jet::Recordset rs =
        base.OpenRecordset(NomTableReponse(1), platform::jet::dbOpenTable);
    rs.SetIndex("PrimaryKey");
    if (!rs.SeekKeys("=", cle)) return "absent";
    std::string out;
    // The loop stops at the first field the table lacks, so the commas also show how many slots
    // exist: "," means two, both empty.
    for (int k = 1; rs.FieldIndex("11;" + std::to_string(k)) >= 0; ++k)
      out += (k > 1 ? "," : "") + rs.GetField("11;" + std::to_string(k)).ToText();
    return out;
  }
};

TEST(FenetreCodageSeule, ClicksPastTheFirstScreenInsertAndHostileAnswers) {
  ZUZEVI_PASSER_SANS_DICTIONNAIRE();
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  CTrenteReponses s;
  auto& p = nuvtest::Prompter();
  std::vector<std::string> saisies = {"Nouvelle"};
  // This stands in for the label prompt. It gives "Nouvelle" once and then answers as a cancelled
  // prompt, so a second request would add nothing.
  const SaisirTexte saisir = [&saisies](const std::string& invite, std::string& texte) {
    EXPECT_EQ(invite, LireTexteRessource(1890));
    if (saisies.empty()) return false;
    texte = saisies.front();
    saisies.erase(saisies.begin());
    return true;
  };
  Repondre(kCodageDialogue, [&](nuvtest::CDialogUser& u) {
    auto& d = u.Dialog();
    auto* liste = d.Item<wxListBox>(kLstModalite);
    // The thirty responses and the no-answer entry make 31, numbered with two digits.
    ASSERT_EQ(liste->GetCount(), 31u);
    EXPECT_EQ(liste->GetString(0).utf8_string(), "01 - R1");
    // End moves down the list as a user does; the coding stays empty.
    liste->SetFocus();
    u.Key(WXK_END);
    nuvtest::PumpRounds(10);
    for (int i = 0; i < 31; ++i) EXPECT_FALSE(liste->IsSelected(i)) << i;
    // GTK scrolls smoothly: the list is left to come to rest, then an
    // entry past the first screen is clicked.
    nuvtest::PumpUntil([] { return false; }, 1500);
    // Index 28 is "29 - R29" with code 129, and the "05" typed next selects index 4 with code 105.
    zuzevitest::CliquerEntree(*liste, 28);
    EXPECT_TRUE(liste->IsSelected(28));
    u.Type("05");
    EXPECT_TRUE(liste->IsSelected(4));
    EXPECT_TRUE(liste->IsSelected(28));
    u.Click(kCmdInserer);
    // The list goes from 31 to 32 entries and two digits still suffice, so nothing is renumbered
    // but the no-answer entry, and the selection survives.
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return liste->GetCount() == 32u; }));
    EXPECT_EQ(liste->GetString(30).utf8_string(), "31 - Nouvelle");
    EXPECT_EQ(liste->GetString(31).utf8_string(), "32 - " + LireTexteRessource(3));
    EXPECT_TRUE(liste->IsSelected(28));
    // F7 on "le chein noir": cancelled at the first word, nothing changes.
    Repondre(kSpellErreurDialogue, [](nuvtest::CDialogUser& e) {
      EXPECT_EQ(e.Dialog().GetDlgItemText(kTxtMot), "chein");
      e.Click(IDCANCEL);
    });
    liste->SetFocus();
    u.Key(WXK_F7);
    EXPECT_EQ(d.GetDlgItemText(kTxtOuverte), "le chein noir");
    // Return in the list moves on to the next interview; the codes read at the end show that the
    // first one was saved.
    liste->SetFocus();
    u.Key(WXK_RETURN);
    ASSERT_TRUE(
        nuvtest::PumpUntil([&] { return d.GetDlgItem(kLblPosition)->GetLabel() == "2 / 3"; }));
    // The 100 KB answer: a message at once, no dialog.
    u.Click(kDtaLast);
    ASSERT_TRUE(
        nuvtest::PumpUntil([&] { return d.GetDlgItem(kLblPosition)->GetLabel() == "3 / 3"; }));
    // The expected message is recognised by the limit it quotes. No spelling dialog is queued,
    // since the text must be refused before any word is checked.
    p.AnswerMessage(IDOK, "32767");
    u.Click(kCmdVerifier);
    EXPECT_EQ(p.Pending(), 0u);
    u.Click(IDCANCEL);
  });
  AfficherCodage(0, 1, saisir);
  EXPECT_EQ(p.Pending(), 0u);
  // Entry 29 was chosen before entry 5, but the codes are stored in list order.
  EXPECT_EQ(s.Codes(s.cles[0]), "105,129");
  // Interview 2 was shown but not changed, so leaving it wrote nothing; a save would have put -1
  // in the first slot. Its second slot comes from the two codes of interview 1.
  EXPECT_EQ(s.Codes(s.cles[1]), ",");
  EXPECT_TRUE(saisies.empty());
}

}  // namespace
