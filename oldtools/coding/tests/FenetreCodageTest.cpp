// The coding window end to end on the bundled sample survey: opened from the
// tools window's menu on the open question POURQUOI, twenty answers coded
// with typed numbers, clicks, an inserted and a relabelled response, a word
// corrected through F7 and the French dictionary; then Python's sqlite3
// reads what was stored.
#include <gtest/gtest.h>
#include <wx/listbox.h>
#include <wx/textctrl.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "nuvcmn/Questionnaire.h"
#include "nuvsai/Questionnaire.h"
#include "oldtools/coding/DialoguesCodage.h"
#include "oldtools/coding/FenetreCodage.h"
#include "oldtools/coding/tests/CodageUtil.h"
#include "oldtools/shell/Analyse.h"
#include "oldtools/shell/Chargement.h"
#include "oldtools/shell/MainWindow.h"
#include "oldtools/shell/Module.h"
#include "oldtools/shell/Reponses.h"
#include "oldtools/shell/Textes.h"
#include "oldtools/shell/tests/ZuzeviTestUtil.h"
#include "oldtools/toolswindow/DialogueSelection.h"
#include "oldtools/toolswindow/Dialogues.h"
#include "oldtools/toolswindow/FenetreOutils.h"
#include "platform/files/Files.h"
#include "platform/jet/Database.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/testing/KeepPicture.h"
#include "platform/ui/testing/MenuUser.h"
#include "platform/ui/testing/TestPrompter.h"
#include "samples/CoffeeSurvey.h"
#include "samples/SampleFieldwork.h"

using namespace zuzevi;

namespace {

namespace jet = platform::jet;
using zuzevitest::Pilote;
using zuzevitest::Repondre;

constexpr const char* kPlante = "Le cafée est bon le matin.";

// The one-line input answered with `texte` typed over what it shows.
void Saisir(const std::string& texte) {
  Repondre(kSaisirChaineDialogue, [texte](nuvtest::CDialogUser& u) {
    u.Dialog().GotoDlgCtrl(kTxtChaine);
    u.Dialog().Item<wxTextCtrl>(kTxtChaine)->SelectAll();
    nuvtest::PumpRounds(2);
    u.Type(texte);
    u.Click(IDOK);
  });
}

// The sample survey with 40 interviews of the fieldwork, a misspelt word
// planted in the first interview's POURQUOI, opened in Zuzevi's main window.
struct CEchantillon {
  zuzevitest::CModule module;
  zuzevitest::CPetitDictionnaire nePasToucher;  // a personal list of the test's own
  CMdiMain* frame = nullptr;
  std::string chemin;
  std::vector<std::string> textes;  // POURQUOI of the first interviews, as written
  CEchantillon() {
    chemin = module.Dossier().File("cafe.qes");
    EXPECT_TRUE(nuvsample::MakeCoffeeSurvey()->SaveToQesFormat(chemin));
    nuvsample::SFieldwork fieldwork;
    EXPECT_TRUE(nuvsample::RunFieldwork(chemin, 40, fieldwork)) << fieldwork.error;
    {
      jet::Database base = jet::Database::Open(chemin);
      base.Execute(
          "UPDATE [NUV Reponse1] SET [17;1] = ? WHERE [Cle1] = (SELECT MIN([Cle1]) FROM [NUV "
          "Reponse1])",
          0, {jet::Value::Text(kPlante)});
    }
    textes = Python("texts");
    // The window loads the system's French dictionary itself.
    OrthographeInitialisee = false;
    dezeza::SPLDefinirDossier("");
    CreerFenetreOutils = OuvrirFenetreOutils;
    frame = new CMdiMain;
    frame->Charger();
    frame->Show();
  }
  ~CEchantillon() {
    CreerFenetreOutils = nullptr;
    if (frame) frame->Destroy();
    wxTheApp->ProcessPendingEvents();
  }
  CFenetreOutils* Ouvrir() {
    nuvtest::Prompter().AnswerFile({chemin});
    EXPECT_TRUE(nuvtest::CMenuUser().ChooseMenuId(*frame, idFichierOuvrir));
    if (!frame->ActiveChild()) return nullptr;
    return dynamic_cast<CFenetreOutils*>(frame->ActiveChild()->Outils());
  }
  // Python's sqlite3 over the file: "texts" gives POURQUOI of the first 21
  // interviews in key order; "codes" each one's text and coded labels, then
  // the last interview's labels.
  std::vector<std::string> Python(const std::string& quoi) const {
    const std::string script = module.Dossier().File("lire.py");
    std::ofstream(script) << R"(import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
q, t = db.execute("SELECT CodeQuestion, NroTableReponse FROM Questionnaire WHERE LibelleCourt = 'POURQUOI'").fetchone()
table = '"NUV Reponse%d"' % t
if sys.argv[2] == 'texts':
    for (texte,) in db.execute('SELECT "%d;1" FROM %s ORDER BY Cle1 LIMIT 21' % (q, table)):
        print(texte if texte is not None else '<null>')
    sys.exit(0)
c, n = db.execute("SELECT CodeQuestion, NbMaxReponse FROM Questionnaire WHERE LibelleCourt = 'POURQUOI_C'").fetchone()
labels = dict(db.execute('SELECT CodeModalite, LibelleModalite FROM Modalite WHERE CodeQuestion = ?', (c,)))
labels[-1] = 'NR'
slots = ', '.join('"%d;%d"' % (c, k) for k in range(1, n + 1))
for row in db.execute('SELECT "%d;1", %s FROM %s ORDER BY Cle1 LIMIT 21' % (q, slots, table)):
    print((row[0] or '') + ' => ' + ','.join(labels.get(v, '?%d' % v) for v in row[1:] if v is not None))
for row in db.execute('SELECT "%d;1", %s FROM %s ORDER BY Cle1 DESC LIMIT 1' % (q, slots, table)):
    print('last => ' + ','.join(labels.get(v, '?%d' % v) for v in row[1:] if v is not None))
)";
    FILE* f = popen(("python3 " + script + " " + chemin + " " + quoi).c_str(), "r");
    std::vector<std::string> lignes;
    if (!f) return lignes;
    char tampon[4096];
    std::string ligne;
    while (fgets(tampon, sizeof tampon, f)) {
      ligne += tampon;
      if (!ligne.empty() && ligne.back() == '\n') {
        ligne.pop_back();
        lignes.push_back(ligne);
        ligne.clear();
      }
    }
    EXPECT_EQ(pclose(f), 0) << quoi;
    return lignes;
  }
};

int IndiceQuestion(const std::string& nom) {
  for (std::int16_t i = 0; i < NbQuestions; ++i)
    if (TabQuestions[static_cast<std::size_t>(i)].LibelleCourt == nom) return i;
  return -1;
}

// One interview's coding: characters typed in the list, then entries
// clicked, then Enter (save and next).
struct Pas {
  const char* touches;
  std::vector<int> clics;
  const char* labels;  // as Python reads them back
};

TEST(FenetreCodage, TwentyAnswersOfTheSampleAreCodedWithKeysAndClicks) {
  ZUZEVI_PASSER_SANS_DICTIONNAIRE();
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  CEchantillon e;
  CFenetreOutils* w = e.Ouvrir();
  ASSERT_NE(w, nullptr);
  auto& p = nuvtest::Prompter();
  const int pourquoi = IndiceQuestion("POURQUOI");
  ASSERT_GE(pourquoi, 0);
  ASSERT_EQ(e.textes.size(), 21u);
  ASSERT_EQ(e.textes[0], kPlante);
  // A closed question: the command is greyed and cannot be chosen.
  w->Selectionner(pourquoi - 1);
  EXPECT_FALSE(nuvtest::CMenuUser().ChooseMenuId(*w, idOutilsCoderOuverte));
  EXPECT_FALSE(w->MenuActif(idOutilsCoderOuverte));
  w->Selectionner(pourquoi);

  const std::vector<Pas> pas = {
      {"1", {}, "Gout"},        // 1, after F7
      {"2", {}, "Habitude"},    // 2
      {"", {2}, "Pause cafe"},  // relabelled later: the code stays                          // 3
      {"13", {}, "Gout,Pause cafe"},               // 4
      {"", {}, "NR"},                              // 5: nothing chosen
      {"6", {}, "NR"},                             // 6
      {"1", {5}, "NR"},                            // 7: no answer clears the rest
      {"", {3, 4}, "Plaisir,Energie"},             // 8
      {"44", {}, "NR"},                            // 9: toggled twice
      {"6", {}, "Autre"},                          // 10, after Insert "Autre"
      {"7", {}, "NR"},                             // 11
      {"", {}, "Pause cafe"},                      // 12, Pause relabelled
      {"3", {}, "Pause cafe"},                     // 13
      {"51", {}, "Gout,Energie"},                  // 14
      {"", {1}, "Habitude"},                       // 15
      {"234", {}, "Habitude,Pause cafe,Plaisir"},  // 16
      {"1", {}, "Gout"},                           // 17
      {"12", {0}, "Habitude"},  // a click takes Gout off again                           // 18
      {"6", {}, "Autre"},       // 19
      {"2", {}, "Habitude"},    // 20
  };

  Repondre(kCodageOuverteDialogue, [](nuvtest::CDialogUser& u) {
    u.Dialog().GotoDlgCtrl(kTxtRaccourci);
    u.Type("POURQUOI_C");
    u.Click(IDOK);
  });
  Repondre(kCodageDialogue, [&](nuvtest::CDialogUser& u) {
    auto& d = u.Dialog();
    auto* liste = d.Item<wxListBox>(kLstModalite);
    auto* texte = d.Item<wxTextCtrl>(kTxtOuverte);
    auto position = [&] { return d.GetDlgItem(kLblPosition)->GetLabel().utf8_string(); };
    EXPECT_EQ(d.GetWindowText(), LireTexteRessource(1884));
    EXPECT_EQ(position(), "1 / 40");
    EXPECT_EQ(texte->GetValue().utf8_string(), kPlante);
    ASSERT_EQ(liste->GetCount(), 1u);
    EXPECT_EQ(u.FocusId(), kLstModalite);
    // Five responses, by the Insert key in the list.
    for (const char* libelle : {"Gout", "Habitude", "Pause", "Plaisir", "Energie"}) {
      Saisir(libelle);
      const unsigned avant = liste->GetCount();
      u.Key(WXK_INSERT);
      ASSERT_TRUE(nuvtest::PumpUntil([&] { return liste->GetCount() == avant + 1; })) << libelle;
    }
    EXPECT_EQ(liste->GetString(4).utf8_string(), "5 - Energie");
    EXPECT_EQ(liste->GetString(5).utf8_string(), "6 - " + LireTexteRessource(3));
    // F7: the misspelt word, its suggestion taken.
    Repondre(kSpellErreurDialogue, [](nuvtest::CDialogUser& s) {
      EXPECT_EQ(s.Dialog().GetDlgItemText(kTxtMot), "cafée");
      auto* suggestions = s.Dialog().Item<wxListBox>(kLstMot);
      const int cafe = suggestions->FindString(wxString::FromUTF8("café"));
      ASSERT_NE(cafe, wxNOT_FOUND);
      zuzevitest::CliquerEntree(*suggestions, cafe);
      EXPECT_EQ(s.Dialog().GetDlgItemText(kTxtCorrige), "café");
      nuvtest::KeepPicture(*s.Dialog().GetSafeHwnd(), "zuzevi-spelling-dialog");
      s.Click(kCmdChanger);
    });
    p.AnswerMessage(IDOK, LireTexteRessource(1892));
    u.Key(WXK_F7);
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return p.Pending() == 0; }));
    EXPECT_EQ(texte->GetValue().utf8_string(), "Le café est bon le matin.");
    // F7 again, in the answer box: the library is still there, nothing left.
    texte->SetFocus();
    nuvtest::PumpRounds(3);
    p.AnswerMessage(IDOK, LireTexteRessource(1892));
    u.Key(WXK_F7);
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return p.Pending() == 0; }));

    for (std::size_t i = 0; i < pas.size(); ++i) {
      const std::string attendu = std::to_string(i + 1) + " / 40";
      ASSERT_EQ(position(), attendu);
      if (i == 9) {
        Saisir("Autre");
        u.Key(WXK_INSERT);
        ASSERT_TRUE(nuvtest::PumpUntil([&] { return liste->GetCount() == 7u; }));
      }
      if (i == 11) {
        // A click on Pause, then its relabel.
        zuzevitest::CliquerEntree(*liste, 2);
        Saisir("Pause cafe");
        u.Click(kCmdLibelle);
        ASSERT_TRUE(nuvtest::PumpUntil(
            [&] { return liste->GetString(2).utf8_string() == "3 - Pause cafe"; }));
      }
      liste->SetFocus();
      if (*pas[i].touches) u.Type(pas[i].touches);
      for (int c : pas[i].clics) zuzevitest::CliquerEntree(*liste, c);
      if (i == 15) nuvtest::KeepPicture(*d.GetSafeHwnd(), "zuzevi-coding-window");
      liste->SetFocus();
      u.Key(WXK_RETURN);
      ASSERT_TRUE(nuvtest::PumpUntil([&] { return position() == std::to_string(i + 2) + " / 40"; }))
          << "interview " << i + 1;
    }
    // A look back at interview 3 by its number; a change there dropped.
    Repondre(kNroIntvwDialogue, [](nuvtest::CDialogUser& n) {
      n.Dialog().Item<wxTextCtrl>(kTxtNro)->SelectAll();
      n.Type("3");
      n.Click(IDOK);
    });
    wxUIActionSimulator souris;
    wxWindow* etiquette = d.GetDlgItem(kLblPosition);
    souris.MouseMove(etiquette->GetScreenRect().GetPosition() +
                     wxPoint(10, etiquette->GetSize().y / 2));
    nuvtest::PumpRounds(3);
    souris.MouseDblClick();
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return position() == "3 / 40"; }));
    EXPECT_TRUE(liste->IsSelected(2));
    liste->SetFocus();
    u.Type("1");
    p.AnswerMessage(IDNO, LireTexteRessource(1888));
    u.Click(kDtaApres);
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return position() == "4 / 40"; }));
    // A change on 4: Cancel stays, Yes saves and moves on.
    liste->SetFocus();
    u.Type("2");
    p.AnswerMessage(IDCANCEL, LireTexteRessource(1888));
    u.Click(kDtaApres);
    EXPECT_EQ(position(), "4 / 40");
    p.AnswerMessage(IDYES, LireTexteRessource(1888));
    u.Click(kDtaApres);
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return position() == "5 / 40"; }));
    // Save on 5 stays there; going back to 1 asks nothing then.
    liste->SetFocus();
    u.Type("1");
    u.Click(kCmdOk);
    EXPECT_EQ(position(), "5 / 40");
    u.Click(kDtaFirst);
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return position() == "1 / 40"; }));
    EXPECT_EQ(p.Pending(), 0u);
    // Past the last interview: a beep, no move.
    u.Click(kDtaLast);
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return position() == "40 / 40"; }));
    const int bips = NombreBipsCodage();
    u.Click(kDtaApres);
    EXPECT_EQ(NombreBipsCodage(), bips + 1);
    // The arrows move the focused response and keep the coding: Down from
    // Gout is Habitude, whose label the relabel then offers.
    zuzevitest::CliquerEntree(*liste, 0);
    u.Key(WXK_DOWN);
    nuvtest::PumpRounds(5);
    EXPECT_TRUE(liste->IsSelected(0));
    EXPECT_FALSE(liste->IsSelected(1));
    Repondre(kSaisirChaineDialogue, [](nuvtest::CDialogUser& s) {
      EXPECT_EQ(s.Dialog().GetDlgItemText(kTxtChaine), "Habitude");
      s.Click(IDOK);
    });
    u.Click(kCmdLibelle);
    EXPECT_EQ(p.Pending(), 0u);
    // Enter on the last interview saves it and stays; Quit then asks nothing.
    liste->SetFocus();
    u.Type("5");
    u.Key(WXK_RETURN);
    EXPECT_EQ(position(), "40 / 40");
    EXPECT_EQ(NombreBipsCodage(), bips + 1);
    u.Click(kCmdQuitter);
  });
  EXPECT_TRUE(nuvtest::CMenuUser().ChooseMenuId(*w, idOutilsCoderOuverte));
  EXPECT_EQ(p.Pending(), 0u) << ::testing::PrintToString(p.PendingAnswers());
  // The coding question joined the outline right behind POURQUOI.
  ASSERT_EQ(IndiceQuestion("POURQUOI_C"), pourquoi + 1);
  EXPECT_EQ(
      w->Outline()[static_cast<std::size_t>(pourquoi + 1)].find("POURQUOI_C") != std::string::npos,
      true);

  const std::vector<std::string> lu = e.Python("codes");
  ASSERT_EQ(lu.size(), 22u);
  EXPECT_EQ(lu[21], "last => Gout,Energie");
  std::vector<std::string> attendus;
  for (const Pas& x : pas) attendus.push_back(x.labels);
  attendus[3] = "Gout,Habitude,Pause cafe";  // changed on the way back
  attendus[4] = "Gout";
  for (std::size_t i = 0; i < pas.size(); ++i) {
    const std::string texte = i == 0                    ? "Le café est bon le matin."
                              : e.textes[i] == "<null>" ? ""
                                                        : e.textes[i];
    EXPECT_EQ(lu[i], texte + " => " + attendus[i]) << "interview " << i + 1;
  }
  EXPECT_EQ(lu[20], (e.textes[20] == "<null>" ? std::string() : e.textes[20]) + " => ")
      << "not coded";
  // A second opening: the coding question is found, no names asked.
  Repondre(kCodageDialogue, [](nuvtest::CDialogUser& u) {
    EXPECT_EQ(u.Dialog().Item<wxListBox>(kLstModalite)->GetString(5).utf8_string(), "6 - Autre");
    EXPECT_TRUE(u.Dialog().Item<wxListBox>(kLstModalite)->IsSelected(0));
    u.Click(IDCANCEL);
  });
  w->Selectionner(pourquoi);
  EXPECT_TRUE(nuvtest::CMenuUser().ChooseMenuId(*w, idOutilsCoderOuverte));
  EXPECT_EQ(p.Pending(), 0u);
}

// Every question picked in the selection dialog, then OK.
void ToutChoisir(platform::ui::CModalWindow& m) {
  nuvtest::CDialogUser u(m);
  ASSERT_TRUE(u.Ready());
  u.Click(kCmdTTDroite);
  u.Click(IDOK);
  u.WaitClosed();
}

// A coding question made and quit before any save still has its answer
// column, so the SPSS and Access exports run whole; a survey whose coding
// column is gone (an older file) is exported with the question unanswered.
TEST(FenetreCodage, ACodingQuestionQuitAtOnceLeavesTheExportsWhole) {
  ZUZEVI_PASSER_SANS_DICTIONNAIRE();
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  CEchantillon e;
  CFenetreOutils* w = e.Ouvrir();
  ASSERT_NE(w, nullptr);
  auto& p = nuvtest::Prompter();
  const int pourquoi = IndiceQuestion("POURQUOI");
  ASSERT_GE(pourquoi, 0);
  w->Selectionner(pourquoi);
  Repondre(kCodageOuverteDialogue, [](nuvtest::CDialogUser& u) {
    u.Dialog().GotoDlgCtrl(kTxtRaccourci);
    u.Type("POURQUOI_C");
    u.Click(IDOK);
  });
  Repondre(kCodageDialogue, [](nuvtest::CDialogUser& u) { u.Click(kCmdQuitter); });
  EXPECT_TRUE(nuvtest::CMenuUser().ChooseMenuId(*w, idOutilsCoderOuverte));
  ASSERT_EQ(p.Pending(), 0u) << ::testing::PrintToString(p.PendingAnswers());
  ASSERT_EQ(IndiceQuestion("POURQUOI_C"), pourquoi + 1);
  const std::int32_t code = TabQuestions[static_cast<std::size_t>(pourquoi + 1)].CodeQuestion;
  const std::string colonne = std::to_string(code) + ";1";

  auto python = [&](const std::string& code) {
    const std::string script = e.module.Dossier().File("colonne.py");
    std::ofstream(script) << "import sqlite3, sys\ndb = sqlite3.connect(sys.argv[1])\n" << code;
    return std::system(("python3 " + script + " " + e.chemin + " '" + colonne + "'").c_str());
  };
  // The column, empty in every interview.
  EXPECT_EQ(python("n = db.execute('SELECT COUNT(*) FROM \"NUV Reponse1\" WHERE \"%s\" IS NOT NULL' % sys.argv[2]).fetchone()[0]\n"
                   "sys.exit(0 if n == 0 else 1)\n"),
            0);

  auto exporter = [&](const std::string& suffixe) {
    SCOPED_TRACE(suffixe);
    const std::string sav = e.module.Dossier().File("codage" + suffixe + ".sav");
    p.AnswerDialog(ToutChoisir, kSelQuestionDialogue);
    p.AnswerMessage(IDNO, "");
    p.AnswerFile({sav});
    p.AnswerMessage(IDOK, FormaterTexteRessource(1343, {{"|1", 0.0}}));
    EXPECT_TRUE(nuvtest::CMenuUser().ChooseMenuId(*w, idOutilsExporterSPSS));
    EXPECT_EQ(p.Pending(), 0u) << ::testing::PrintToString(p.PendingAnswers());
    p.Reset();
    EXPECT_TRUE(platform::files::PathExists(sav));
    const std::string mdb = e.module.Dossier().File("codage" + suffixe + ".sqlite");
    p.AnswerDialog(ToutChoisir, kSelQuestionDialogue);
    p.AnswerFile({mdb});
    p.AnswerMessage(IDOK, FormaterTexteRessource(1795, {{"|1", mdb}, {"|2", 40.0}}));
    EXPECT_TRUE(nuvtest::CMenuUser().ChooseMenuId(*w, idOutilsExporterAccess));
    EXPECT_EQ(p.Pending(), 0u) << ::testing::PrintToString(p.PendingAnswers());
    p.Reset();
    jet::Database base = jet::Database::Open(mdb, true);
    jet::Recordset t = base.OpenRecordset("Exportation Nuvra", jet::dbOpenTable);
    int lignes = 0;
    for (; !t.IsEOF(); t.MoveNext()) ++lignes;
    EXPECT_EQ(lignes, 40);
  };
  exporter("");
  {
    jet::Database base = jet::Database::Open(e.chemin);
    base.DeleteField(NomTableReponse(1), colonne);
  }
  exporter("-sans-colonne");
}

}  // namespace
