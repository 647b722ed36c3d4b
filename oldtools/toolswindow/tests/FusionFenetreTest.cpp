// The merges and the loop tools run from the tools window's menus, their
// file dialog, pickers and messages answered through the prompter.
#include <gtest/gtest.h>

#include <wx/dialog.h>
#include <wx/listbox.h>
#include <wx/uiaction.h>

#include <cstdio>

#include "oldtools/merge/Fusion.h"
#include "oldtools/merge/tests/DeuxEnquetes.h"
#include "oldtools/shell/Textes.h"
#include "oldtools/toolswindow/DialogueSelection.h"
#include "oldtools/toolswindow/Dialogues.h"
#include "oldtools/toolswindow/Services.h"
#include "oldtools/toolswindow/tests/OutilsOuverts.h"
#include "platform/files/Files.h"
#include "platform/jet/Database.h"

using namespace zuzevi;

namespace {

namespace jet = platform::jet;
using V = jet::Value;

// Closed A and B, loop BRAND { closed Q5 }; a second survey with the same
// questionnaire beside it; one interview in each.
struct COutilsFusion {
  zuzevitest::CModule module;
  CMdiMain* frame = nullptr;
  std::string chemin, autre;
  COutilsFusion() {
    chemin = module.Dossier().File("enquete.qes");
    autre = module.Dossier().File("autre.qes");
    CheminBaseEnquete = chemin;
    EXPECT_TRUE(CreerBaseEnquete());
    {
      zuzevitest::CEnqueteEcrite e(chemin);
      e.Question(0, 10, "A", 1, 1, 1);
      e.Reponse(10, 0, "Oui", 31);
      e.Reponse(10, 1, "Non", 32);
      e.Question(1, 11, "B", 1, 1, 1);
      e.Reponse(11, 0, "Oui", 41);
      e.Reponse(11, 1, "Non", 42);
      e.Question(2, 400, "BRAND", 2, 1, 1, {{"NbMaxReponse", 2}});
      e.Reponse(400, 0, "Lait", 1);
      e.Reponse(400, 1, "Pain", 2);
      e.Question(3, 500, "Q5", 1, 1, 2);
      e.Reponse(500, 0, "Bon", 51);
      e.Reponse(500, 1, "Mauvais", 52);
    }
    std::string erreur;
    EXPECT_TRUE(LireQuestionnaire(&erreur)) << erreur;
    EXPECT_TRUE(CreerTablesReponse(&erreur)) << erreur;
    EXPECT_TRUE(LireQuestionnaire(&erreur)) << erreur;
    jet::Database::CopyFile(chemin, autre);
    for (const std::string& c : {chemin, autre}) {
      jet::Database base = jet::Database::Open(c);
      jet::Recordset t1 = base.OpenRecordset(NomTableReponse(1), jet::dbOpenTable);
      t1.AddNew();
      const std::int32_t cle = t1.GetField("Cle1").AsLong();
      t1.SetField("10;1", V::Long(31));
      t1.SetField("11;1", V::Long(42));
      t1.SetField("400;1", V::Long(1));
      t1.Update();
      jet::Recordset tb = base.OpenRecordset(NomTableReponse(TabQuestions[3].NroTableReponse), jet::dbOpenTable);
      tb.AddNew();
      tb.SetField("Cle1", V::Long(cle));
      tb.SetField("Cle2", V::Long(1));
      tb.SetField("Ordre", V::Int16(1));
      tb.SetField("500;1", V::Long(52));
      tb.Update();
    }
    CheminBaseEnquete.clear();
    CreerFenetreOutils = OuvrirFenetreOutils;
    frame = new CMdiMain;
    frame->Charger();
    frame->Show();
  }
  ~COutilsFusion() {
    CreerFenetreOutils = nullptr;
    if (frame) frame->Destroy();
    wxTheApp->ProcessPendingEvents();
  }
  CFenetreOutils* Ouvrir() {
    nuvtest::Prompter().AnswerFile({chemin});
    EXPECT_TRUE(zuzevitest::Choisir(*frame, idFichierOuvrir));
    if (!frame->ActiveChild()) return nullptr;
    return dynamic_cast<CFenetreOutils*>(frame->ActiveChild()->Outils());
  }
};

// Picks list rows in turn, then OK.
std::function<void(platform::ui::CModalWindow&)> Choisir(int liste, std::vector<int> lignes, int droite = 0) {
  return [liste, lignes, droite](platform::ui::CModalWindow& m) {
    nuvtest::CDialogUser u(m);
    ASSERT_TRUE(u.Ready());
    for (int l : lignes) {
      u.Dialog().Item<wxListBox>(liste)->SetSelection(l);
      if (droite) u.Click(droite);
    }
    u.Click(IDOK);
    u.WaitClosed();
  };
}

}  // namespace

TEST(FusionFenetre, TheMergesRunFromTheirMenuItems) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  COutilsFusion f;
  CFenetreOutils* w = f.Ouvrir();
  ASSERT_NE(w, nullptr);
  auto& p = nuvtest::Prompter();
  for (int id : {idOutilsFusionInterviews, idOutilsFusionMasque, idOutilsFusionMasqueId}) EXPECT_TRUE(w->MenuActif(id)) << id;
  // Cancelled file dialogs: nothing.
  const std::string avant = zuzevitest::Contenu(f.chemin);
  for (int id : {idOutilsFusionInterviews, idOutilsFusionMasque, idOutilsFusionMasqueId}) {
    p.AnswerFile({});
    EXPECT_TRUE(zuzevitest::Choisir(*w, id));
  }
  EXPECT_EQ(p.Pending(), 0u);
  // The open survey itself.
  p.AnswerFile({f.chemin});
  p.AnswerMessage(IDOK, LireTexteRessource(1800));
  EXPECT_TRUE(zuzevitest::Choisir(*w, idOutilsFusionInterviews));
  EXPECT_EQ(zuzevitest::Contenu(f.chemin), avant);
  // The interviews of the other survey.
  p.AnswerFile({f.autre});
  p.AnswerMessage(IDOK, FormaterTexteRessource(1804, {{"|1", "1"}, {"|2", "0"}}));
  EXPECT_TRUE(zuzevitest::Choisir(*w, idOutilsFusionInterviews));
  EXPECT_EQ(p.Pending(), 0u);
  CheminBaseEnquete = f.chemin;
  EXPECT_EQ(DonnerNbreInterviewBase(), 2);
  EXPECT_EQ(w->Outline().size(), 4u);
  // The mask by identifier: the second picker cancelled changes nothing.
  const std::string avantMasque = zuzevitest::Contenu(f.chemin);
  p.AnswerFile({f.autre});
  p.AnswerDialog(Choisir(kLstUneQuestion, {0}), kSel1QuestionDialogue);
  p.AnswerDialog(zuzevitest::Annuler, kSel1QuestionDialogue);
  EXPECT_TRUE(zuzevitest::Choisir(*w, idOutilsFusionMasqueId));
  EXPECT_EQ(p.Pending(), 0u);
  EXPECT_EQ(zuzevitest::Contenu(f.chemin), avantMasque);
  // Both chosen (A in each): the mask's questions come in.
  p.AnswerFile({f.autre});
  p.AnswerDialog(Choisir(kLstUneQuestion, {0}), kSel1QuestionDialogue);
  p.AnswerDialog(Choisir(kLstUneQuestion, {0}), kSel1QuestionDialogue);
  p.AnswerMessage(IDOK, FormaterTexteRessource(1804, {{"|1", "1"}, {"|2", "1"}}));
  EXPECT_TRUE(zuzevitest::Choisir(*w, idOutilsFusionMasqueId));
  EXPECT_EQ(p.Pending(), 0u);
  EXPECT_EQ(w->Outline(), (std::vector<std::string>{"A", "B", "BRAND", "    Q5", "A", "B", "BRAND", "    Q5"}));
  // By position: 2 interviews here, 1 there.
  p.AnswerFile({f.autre});
  p.AnswerMessage(IDOK, LireTexteRessource(2139));
  EXPECT_TRUE(zuzevitest::Choisir(*w, idOutilsFusionMasque));
  EXPECT_EQ(p.Pending(), 0u);
  EXPECT_EQ(w->Outline().size(), 8u);
}

// The merge's progress window, watched at every idle time while it runs:
// in front of the tools window (disabled meanwhile), its count moving, and
// Annuler clicked with the mouse once it shows interviews copied.
struct CSurveillanceFusion {
  wxWindow* outils;
  bool devant = true, cliquee = false, dedans = false;
  int vues = 0, survol = 0;
  std::string dernier;
  wxUIActionSimulator souris;
  explicit CSurveillanceFusion(wxWindow* w) : outils(w) { wxTheApp->Bind(wxEVT_IDLE, &CSurveillanceFusion::Inactif, this); }
  ~CSurveillanceFusion() { wxTheApp->Unbind(wxEVT_IDLE, &CSurveillanceFusion::Inactif, this); }
  static wxDialog* Fenetre() {
    for (wxWindow* t : wxTopLevelWindows)
      if (auto* d = dynamic_cast<wxDialog*>(t); d && d->IsShown() && d->GetTitle().utf8_string() == LireTexteRessource(1802))
        return d;
    return nullptr;
  }
  void Inactif(wxIdleEvent& e) {
    e.Skip();
    if (dedans) return;
    dedans = true;
    Regarder();
    dedans = false;
  }
  void Regarder() {
    wxDialog* d = Fenetre();
    if (!d) return;
    devant = devant && d->GetParent() == outils && d->IsEnabled() && !outils->IsEnabled();
    wxWindow* texte = d->FindWindow(platform::ui::CDialog::WxIdOf(kLblProgression));
    if (!texte) return;
    const std::string l = texte->GetLabel().utf8_string();
    int fait = 0, total = 0;
    if (l != dernier && std::sscanf(l.c_str(), "%d / %d", &fait, &total) == 2) {
      ++vues;
      dernier = l;
    }
    if (cliquee || fait < 1) return;
    wxWindow* annuler = d->FindWindow(platform::ui::CDialog::WxIdOf(IDCANCEL));
    if (!annuler) return;
    if (survol == 0) {
      survol = fait;
      zuzevitest::Capturer(*d, "zuzevi-merge-progress.png");
      souris.MouseMove(annuler->ClientToScreen(wxPoint(annuler->GetSize().x / 2, annuler->GetSize().y / 2)));
      nuvtest::PumpRounds(3);
    } else if (fait > survol) {
      cliquee = true;
      souris.MouseClick();
      nuvtest::PumpRounds(3);
    }
  }
};

// Fusion › Interviews of 27,500 interviews into a copy of the sample:
// the progress window paints its count, and Annuler rolls the whole merge
// back, the target's tables as they were.
TEST(FusionFenetre, TheInterviewMergeShowsItsProgressAndAnnulerLeavesTheTargetAsItWas) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  zuzevitest::COutilsOuverts f;
  std::string echantillon;
  ASSERT_TRUE(platform::files::ReadFile(nuvtest::BuildDir() + "samples/cafe.qes", echantillon));
  ASSERT_TRUE(platform::files::WriteFileAtomic(f.chemin, echantillon));
  // A source of 27,500 interviews: the sample merged into copies of itself.
  const std::string a = f.module.Dossier().File("a.qes"), b = f.module.Dossier().File("b.qes");
  ASSERT_TRUE(platform::files::WriteFileAtomic(a, echantillon));
  ASSERT_TRUE(platform::files::WriteFileAtomic(b, echantillon));
  for (int k = 0; k < 8; ++k) {
    CheminBaseEnquete = k % 2 ? b : a;
    std::string erreur;
    ASSERT_TRUE(LireQuestionnaire(&erreur)) << erreur;
    nuvtest::Prompter().AnswerMessage(IDOK);
    ASSERT_EQ(FusionnerInterviews(k % 2 ? a : b).issue, IssueFusion::Fini);
  }
  EXPECT_GE(DonnerNbreInterviewBase(), 20000);
  CheminBaseEnquete.clear();
  ViderQuestionnaire();
  CFenetreOutils* w = f.Ouvrir();
  ASSERT_NE(w, nullptr);
  const std::string avant = zuzevitest::Contenu(f.chemin);
  std::string octets;
  ASSERT_TRUE(platform::files::ReadFile(f.chemin, octets));
  auto& p = nuvtest::Prompter();
  p.AnswerFile({b});
  {
    CSurveillanceFusion s(w);
    EXPECT_TRUE(zuzevitest::Choisir(*w, idOutilsFusionInterviews));
    EXPECT_TRUE(s.cliquee);
    EXPECT_TRUE(s.devant);
    EXPECT_GE(s.vues, 2);
  }
  // Stopped: no end message, the window gone, the target's bytes unchanged.
  EXPECT_EQ(p.Pending(), 0u);
  EXPECT_TRUE(p.History().empty() || p.History().back().kind != platform::ui::CTestPrompter::Kind::Message ||
              p.History().back().text.find(LireTexteRessource(1804).substr(0, 10)) == std::string::npos);
  EXPECT_EQ(CSurveillanceFusion::Fenetre(), nullptr);
  EXPECT_TRUE(w->IsEnabled());
  // Every table's fields and rows as they were, the file byte for byte,
  // and whole.
  EXPECT_TRUE(zuzevitest::Contenu(f.chemin) == avant);
  std::string apres;
  ASSERT_TRUE(platform::files::ReadFile(f.chemin, apres));
  EXPECT_TRUE(apres == octets) << "the target's bytes changed";
  FILE* shell = popen(("sqlite3 '" + f.chemin + "' 'PRAGMA integrity_check'").c_str(), "r");
  ASSERT_NE(shell, nullptr);
  char verdict[64] = {};
  EXPECT_NE(fgets(verdict, sizeof verdict, shell), nullptr);
  pclose(shell);
  EXPECT_STREQ(verdict, "ok\n");
  CheminBaseEnquete = f.chemin;
  EXPECT_EQ(DonnerNbreInterviewBase(), 500);
}

// Fusion › Interviews into a survey another program holds (Python's sqlite3
// in a write transaction, then exclusively): the shared wait window within a
// second while the tools window paints and takes no input; Annuler gives one
// box in French naming the survey as held, both files byte for byte as they
// were; once the other program let go the same merge brings the interview in.
TEST(FusionFenetre, AMergeIntoAHeldSurveyShowsTheWaitAndAnnulerSaysHeld) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  if (nuvtest::PythonWith("sqlite3").empty()) GTEST_SKIP() << "no Python with sqlite3";
  COutilsFusion f;
  CFenetreOutils* w = f.Ouvrir();
  ASSERT_NE(w, nullptr);
  auto& p = nuvtest::Prompter();
  for (const auto mode : {nuvtest::HeldMode::kWrite, nuvtest::HeldMode::kExclusive}) {
    SCOPED_TRACE(mode == nuvtest::HeldMode::kWrite ? "write" : "exclusive");
    std::string la;
    ASSERT_TRUE(platform::files::ReadFile(f.autre, la));
    nuvtest::ExpectHeldCommand(zuzevitest::EnqueteTenue(f.chemin, mode, "zuzevi_merge_wait"), [w]() -> wxWindow* { return w; }, w, [&] { p.AnswerFile({f.autre}); },
                               [&] { EXPECT_TRUE(zuzevitest::Choisir(*w, idOutilsFusionInterviews)); });
    std::string laApres;
    ASSERT_TRUE(platform::files::ReadFile(f.autre, laApres));
    EXPECT_TRUE(laApres == la);
  }
  CheminBaseEnquete = f.chemin;
  EXPECT_EQ(DonnerNbreInterviewBase(), 1);
  p.AnswerFile({f.autre});
  p.AnswerMessage(IDOK, FormaterTexteRessource(1804, {{"|1", "1"}, {"|2", "0"}}));
  EXPECT_TRUE(zuzevitest::Choisir(*w, idOutilsFusionInterviews));
  EXPECT_EQ(p.Pending(), 0u);
  CheminBaseEnquete = f.chemin;
  EXPECT_EQ(DonnerNbreInterviewBase(), 2);
  FILE* shell = popen(("sqlite3 '" + f.chemin + "' 'PRAGMA integrity_check'").c_str(), "r");
  ASSERT_NE(shell, nullptr);
  char verdict[64] = {};
  EXPECT_NE(fgets(verdict, sizeof verdict, shell), nullptr);
  pclose(shell);
  EXPECT_STREQ(verdict, "ok\n");
}

TEST(FusionFenetre, TheLoopToolsRunFromTheirMenuItems) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  COutilsFusion f;
  CFenetreOutils* w = f.Ouvrir();
  ASSERT_NE(w, nullptr);
  auto& p = nuvtest::Prompter();
  // A question selected: text 2191.
  w->Selectionner(0);
  p.AnswerMessage(IDOK, LireTexteRessource(2191));
  EXPECT_TRUE(zuzevitest::Choisir(*w, idOutilsInverserBoucle));
  EXPECT_EQ(p.Pending(), 0u);
  w->Selectionner(2);
  EXPECT_TRUE(zuzevitest::Choisir(*w, idOutilsInverserBoucle));
  EXPECT_EQ(w->Outline(), (std::vector<std::string>{"A", "B", "BRAND", "    Q5", "Q5b", "    BRANDb"}));
  // The transformation: a cancelled picker, then A and B.
  p.AnswerDialog(zuzevitest::Annuler, kSelQuestionDialogue);
  EXPECT_TRUE(zuzevitest::Choisir(*w, idOutilsTransformerBoucle));
  EXPECT_EQ(w->Outline().size(), 6u);
  p.AnswerDialog(Choisir(kLstQuestions, {0, 1}, kCmdDroite), kSelQuestionDialogue);
  EXPECT_TRUE(zuzevitest::Choisir(*w, idOutilsTransformerBoucle));
  EXPECT_EQ(p.Pending(), 0u);
  ASSERT_EQ(w->Outline().size(), 8u);
  EXPECT_EQ(w->Outline()[6], LireTexteRessource(391));
  EXPECT_EQ(w->Outline()[7], "    A");
  zuzevitest::Capturer(*w, "zuzevi-loop-tools.png");
}
