// The tools window as a user meets it: opened from the main window, its
// captions, outline and menus, every menu item walked, a survey that does
// not open, Open cancelled, Quit, and each export and import run to its file.
#include "oldtools/toolswindow/FenetreOutils.h"

#include <gtest/gtest.h>

#include <wx/listbox.h>

#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/display.h>
#include <wx/image.h>
#include <wx/weakref.h>

#include <wx/uiaction.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>

#include <unistd.h>
#include <tuple>

#include "oldtools/export/Colonnage.h"
#include "oldtools/export/FenetreColonnage.h"
#include "oldtools/import/SelectionSeparateur.h"
#include "oldtools/import/Progression.h"
#include "oldtools/import/SelectionTable.h"
#include "oldtools/import/tests/ClasseurXls.h"
#include "oldtools/shell/Analyse.h"
#include "oldtools/shell/Apropos.h"
#include "oldtools/shell/BaseEnquete.h"
#include "oldtools/shell/Ansi.h"
#include "oldtools/shell/BoiteMessage.h"
#include "oldtools/shell/Chargement.h"
#include "oldtools/shell/MainWindow.h"
#include "oldtools/shell/Module.h"
#include "oldtools/shell/Reponses.h"
#include "oldtools/shell/Textes.h"
#include "oldtools/shell/tests/EnqueteEcrite.h"
#include "oldtools/shell/tests/ZuzeviTestUtil.h"
#include "oldtools/toolswindow/DialogueSelection.h"
#include "oldtools/toolswindow/tests/OutilsOuverts.h"
#include "platform/files/Files.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/FileCases.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/testing/DialogUser.h"
#include "platform/ui/testing/TestPrompter.h"
#include "platform/ui/testing/TestSupport.h"

using namespace zuzevi;

using zuzevitest::Annuler;
using zuzevitest::Capturer;
using zuzevitest::COutilsOuverts;

namespace {

// Compares whole entries, so a menu path that starts with the "!" of a greyed item does not count
// as the plain one.
bool Contient(const std::vector<std::string>& v, const std::string& s) { return std::find(v.begin(), v.end(), s) != v.end(); }

}  // namespace

TEST(FenetreOutils, OpensFromTheMainWindowWithItsCaptionsAndOutline) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  COutilsOuverts f;
  CFenetreOutils* w = f.Ouvrir();
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->IsShown());
  EXPECT_EQ(w->GetTitle().utf8_string(), LireTexteRessource(1740));
  // Four spaces stand for one level of indent, and the first entry is selected as soon as the
  // window opens.
  EXPECT_EQ(w->Outline(), (std::vector<std::string>{"Profil", "    Sexe", "    Avis", "Produit", "    Note"}));
  EXPECT_EQ(w->Selection(), 0);
  // The tools window's dialog settings stay its own.
  EXPECT_NE(f.frame->CMDialog1.DialogTitle, LireTexteRessource(1742));
  const std::vector<std::string> m = w->Menus();
  // Entries are paths joined with ">". Captions fetched by number follow the program's texts;
  // those written out in this test are compared as they stand.
  const std::string fichier = LireTexteRessource(399), outils = LireTexteRessource(416);
  for (std::int32_t t : {399, 410, 1756, 416, 879}) EXPECT_TRUE(Contient(m, LireTexteRessource(t))) << t;
  EXPECT_TRUE(Contient(m, fichier + ">" + LireTexteRessource(1748) + ">" + LireTexteRessource(1751)));
  EXPECT_TRUE(Contient(m, fichier + ">" + LireTexteRessource(1748) + ">S&PSS"));
  EXPECT_TRUE(Contient(m, fichier + ">" + LireTexteRessource(1119) + ">" + LireTexteRessource(1747)));
  EXPECT_TRUE(Contient(m, outils + ">Modifier les libellés courts"));
  // What this program has no tool for yet stays disabled.
  for (std::int32_t t : {1757, 1758, 2165}) EXPECT_TRUE(Contient(m, LireTexteRessource(1756) + ">" + LireTexteRessource(t))) << t;
  for (std::int32_t t : {2193, 2202}) EXPECT_TRUE(Contient(m, outils + ">" + LireTexteRessource(t))) << t;
  EXPECT_TRUE(Contient(m, outils + ">" + LireTexteRessource(2141)));
  Capturer(*w, "zuzevi-tools-window.png");
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
}

TEST(FenetreOutils, TheOutlineShowsIndentsAndPicturesAndTakesARefusedIndentAsOne) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  COutilsOuverts f;
  CFenetreOutils* w = f.Ouvrir();
  ASSERT_NE(w, nullptr);
  using N = std::vector<std::pair<int, int>>;
  // Each pair is the level, counted from 1, and the picture: 0 for the heading Profil, 1 for a
  // question, 2 for the loop Produit.
  EXPECT_EQ(w->OutlineNiveaux(), (N{{1, 0}, {2, 1}, {2, 1}, {1, 2}, {2, 1}}));
  // An indent of 0, or one deeper than a child of the item before, is refused.
  TabQuestions[2].Indent = 0;
  TabQuestions[4].Indent = 7;
  // The indents were changed in the shared table, not in the survey file, and the outline is
  // rebuilt from that table. After Produit at level 1 the deepest level allowed is 2, so 7 is
  // refused; both refused items fall back to level 1 and keep their picture.
  w->AfficherQuestions();
  EXPECT_EQ(w->OutlineNiveaux(), (N{{1, 0}, {2, 1}, {1, 1}, {1, 2}, {1, 1}}));
  EXPECT_EQ(w->Outline(), (std::vector<std::string>{"Profil", "    Sexe", "Avis", "Produit", "Note"}));
  EXPECT_EQ(w->Selection(), 0);
  Capturer(*w, "zuzevi-outline-refused-indent.png");
}

// Answers are queued before a command is chosen, because the command runs to its end, dialogs
// included, inside the call to Choisir. A case passes when the item was enabled and its answers
// were used up.
TEST(FenetreOutils, EveryMenuItemRunsItsCommandOrStaysDisabled) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  COutilsOuverts f;
  CFenetreOutils* w = f.Ouvrir();
  ASSERT_NE(w, nullptr);
  auto& p = nuvtest::Prompter();
  const std::size_t avant = p.History().size();
  // Each command to its first question, answered so that it ends there.
  struct Cas {
    int id;
    // Queues what the command will ask. It runs just before the command, so that no answer of one
    // case is waiting during another.
    std::function<void()> reponses;
  };
  // Cancelling the question chooser ends the command there, with no file asked.
  auto picker = [&p] { p.AnswerDialog(Annuler, kSelQuestionDialogue); };
  // Builds a step that expects the text of the given number. Number and reply are captured by
  // value because the step runs after this call has returned.
  auto message = [&p](int reponse, std::int32_t texte) {
    return [&p, reponse, texte] { p.AnswerMessage(reponse, LireTexteRessource(texte)); };
  };
  // Text 1797 ends both fixed-width commands, as this survey has no layout stored yet, and the
  // merges end on a cancelled file dialog. Compacting and repairing have an empty step since they
  // should ask nothing.
  const std::vector<Cas> cas = {
      {idOutilsImporterFixe, message(IDOK, 1797)},
      {idOutilsExporterFixe, message(IDOK, 1797)},
      {idOutilsExporterSpad, picker},
      {idOutilsExporterAscii, picker},
      {idOutilsExporterAsciiValeurs, picker},
      {idOutilsExporterAccess, picker},
      {idOutilsExporterAlceste, picker},
      {idOutilsExporterSPSS, picker},
      {idOutilsColonnage, [&p] { p.AnswerDialog(Annuler, kColonnageDialogue); }},
      {idOutilsSupprimerSelection, message(IDOK, 1806)},
      {idOutilsSupprimerTous, [&p] { p.AnswerMessage(IDNO, ""); }},
      {idOutilsModifierLC, [&p] { p.AnswerMessage(IDNO, ""); }},
      {idOutilsAnalyserToutes, [&p] {
         p.AnswerMessage(IDOK, "");
       }},
      {idOutilsFusionInterviews, [&p] { p.AnswerFile({}); }},
      {idOutilsFusionMasque, [&p] { p.AnswerFile({}); }},
      {idOutilsFusionMasqueId, [&p] { p.AnswerFile({}); }},
      {idOutilsInverserBoucle, message(IDOK, 2191)},
      {idOutilsTransformerBoucle, picker},
      {idOutilsCompacter, [] {}},
      {idOutilsReparer, [] {}},
      {idOutilsAideIndex, [] {
         // The help opens its first page in the browser, here a recorder.
         platform::files::SetAssociatedProgramOpener([](const std::string& page, std::string*) {
           EXPECT_TRUE(page.ends_with("/index.html")) << page;
           return true;
         });
       }},
      {idOutilsAideApropos,
       [&p] { p.AnswerDialog([](platform::ui::CModalWindow& a) { a.End(IDCANCEL); }, kAproposDialogue); }},
  };
  for (const Cas& c : cas) {
    c.reponses();
    EXPECT_TRUE(zuzevitest::Choisir(*w, c.id)) << c.id;
    EXPECT_EQ(p.Pending(), 0u) << c.id;
    // Drops the history and unused answers, so a failed case cannot feed its leftovers to the next
    // one.
    p.Reset();
  }
  // The opener is shared by the whole program; the recorder set by the help case is taken out
  // again here.
  platform::files::SetAssociatedProgramOpener({});
  // A closed question selected: its analysis finds nothing (text 481).
  w->Selectionner(1);
  p.AnswerMessage(IDOK, LireTexteRessource(481));
  EXPECT_TRUE(zuzevitest::Choisir(*w, idOutilsAnalyserQuestion));
  EXPECT_EQ(p.Pending(), 0u);
  // Coding is for an open question: a closed one leaves it greyed.
  w->Selectionner(1);
  // Choisir returns false for a greyed item, so nothing runs and nothing is asked.
  EXPECT_FALSE(zuzevitest::Choisir(*w, idOutilsCoderOuverte));
  EXPECT_FALSE(w->MenuActif(idOutilsCoderOuverte));
  EXPECT_EQ(p.Pending(), 0u);
  (void)avant;
  // The repair read the questionnaire again and the window still shows it.
  EXPECT_EQ(w->Outline().size(), 5u);
  // The same window object as at the start: the repair refreshed it in place rather than replacing
  // it.
  EXPECT_EQ(f.frame->ActiveChild() ? f.frame->ActiveChild()->Outils() : nullptr, w);
}

TEST(FenetreOutils, ADatabaseThatDoesNotOpenDisablesFourMenus) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  COutilsOuverts f;
  CheminBaseEnquete = f.module.Dossier().File("absente.qes");
  // Created directly, without the main window's command, so Charger can be called and its failure
  // watched alone. The frame is its parent, and Destroy at the end of the test releases it.
  auto* w = new CFenetreOutils(*f.frame);
  nuvtest::Prompter().AnswerMessage(IDOK, "");
  w->Charger(false);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  // type is a set of flags; the mask picks the stop icon out from the buttons.
  EXPECT_EQ(nuvtest::Prompter().History().back().type & MB_ICONSTOP, unsigned(MB_ICONSTOP));
  EXPECT_TRUE(w->Outline().empty());
  // File stays usable while titles 1 to 3 are greyed. The fourth disabled menu is the export
  // submenu inside File, which is found below with "!" before its path; the other File entries
  // checked there stay plain.
  EXPECT_TRUE(w->MenuTitreActif(0));
  for (std::size_t t : {1u, 2u, 3u}) EXPECT_FALSE(w->MenuTitreActif(t)) << t;
  const std::vector<std::string> m = w->Menus();
  const std::string fichier = LireTexteRessource(399);
  EXPECT_TRUE(Contient(m, "!" + fichier + ">" + LireTexteRessource(1748)));
  EXPECT_TRUE(Contient(m, fichier + ">" + LireTexteRessource(1119)));
  EXPECT_TRUE(Contient(m, fichier + ">" + LireTexteRessource(1753)));
  EXPECT_TRUE(Contient(m, fichier + ">" + LireTexteRessource(401)));
  // The fixed import is still offered; without a layout it says so.
  nuvtest::Prompter().AnswerMessage(IDOK, LireTexteRessource(1797));
  EXPECT_TRUE(zuzevitest::Choisir(*w, idOutilsImporterFixe));
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  w->Destroy();
}

TEST(FenetreOutils, OpenCancelledKeepsTheToolsWindowAndQuitEndsTheProgram) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  COutilsOuverts f;
  CFenetreOutils* w = f.Ouvrir();
  ASSERT_NE(w, nullptr);
  // The merge asks for "the survey to merge"; the open that follows does not.
  nuvtest::Prompter().AnswerFile({});
  EXPECT_TRUE(zuzevitest::Choisir(*w, idOutilsFusionInterviews));
  // The merge puts its own title on the file dialog. The cancelled open that follows shows that
  // this title does not carry over to the next command.
  EXPECT_EQ(nuvtest::Prompter().History().back().text, LireTexteRessource(1742));
  nuvtest::Prompter().AnswerFile({});
  EXPECT_TRUE(zuzevitest::Choisir(*w, idOutilsOuvrir));
  // Runs what the command has posted for later, so that the state checked below is the final one.
  wxTheApp->ProcessPendingEvents();
  EXPECT_NE(nuvtest::Prompter().History().back().text, LireTexteRessource(1742));
  // Nothing was opened, so the survey open stays open and shown.
  ASSERT_NE(f.frame->ActiveChild(), nullptr);
  EXPECT_EQ(f.frame->ActiveChild()->Outils(), w);
  EXPECT_EQ(CheminBaseEnquete, f.chemin);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  // Open again from the tools window on the same survey.
  w = f.Ouvrir();
  ASSERT_NE(w, nullptr);
  nuvtest::Prompter().AnswerFile({f.chemin});
  EXPECT_TRUE(zuzevitest::Choisir(*w, idOutilsOuvrir));
  wxTheApp->ProcessPendingEvents();
  ASSERT_NE(f.frame->ActiveChild(), nullptr);
  // Opening the survey again can replace the tools window, so w is fetched anew from the active
  // child instead of being reused.
  w = dynamic_cast<CFenetreOutils*>(f.frame->ActiveChild()->Outils());
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->Outline().size(), 5u);
  // The main window goes: scheduled, or already gone with the pointer's
  // own event rounds.
  wxWeakRef<wxFrame> principale(f.frame);
  EXPECT_TRUE(zuzevitest::Choisir(*w, idOutilsQuitter));
  // The weak reference turns null when the frame is deleted, which lets the wait accept either
  // outcome without touching a dead window.
  EXPECT_TRUE(nuvtest::PumpUntil([&] { return !principale || wxTheApp->IsScheduledForDestruction(principale.get()); }));
  wxTheApp->ProcessPendingEvents();
  // The frame is going or already gone, so the fixture must not keep a pointer to it.
  f.frame = nullptr;
}

TEST(FenetreOutils, TheDelimitedExportRunsThroughThePickerAndTheSeparatorDialog) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  COutilsOuverts f;
  CFenetreOutils* w = f.Ouvrir();
  ASSERT_NE(w, nullptr);
  auto& p = nuvtest::Prompter();
  const std::string sortie = f.module.Dossier().File("sortie.txt");
  // Answers are queued in the order in which the command asks: chooser, separators, file, closing
  // message. This one plays the user inside the open chooser, and WaitClosed holds until the
  // dialog has gone.
  p.AnswerDialog([w](platform::ui::CModalWindow& m) {
    nuvtest::CDialogUser u(m);
    ASSERT_TRUE(u.Ready());
    // Moves all the questions to the chosen list: Sexe, Avis and Note, without the heading and the
    // loop.
    u.Click(kCmdTTDroite);
    if (wxWindow* d = u.Dialog().GetSafeHwnd()) Capturer(*d, "zuzevi-question-picker.png");
    // A double-click on a chosen entry takes it out; on an outline item, back in.
    auto dclic = [&u](int id, int ligne) {
      // The list is returned so that the caller can check its count in the same expression.
      auto* liste = u.Dialog().Item<wxListBox>(id);
      EXPECT_TRUE(nuvtest::ClickListRow(*liste, ligne, 2));
      return liste;
    };
    // Row 1 is Avis; taking it out leaves two entries and brings Note up to row 1.
    EXPECT_EQ(dclic(kLstChoix, 1)->GetCount(), 2u);
    EXPECT_EQ(u.Dialog().Item<wxListBox>(kLstChoix)->GetString(1).utf8_string(), "Note");
    // Row 2 of the outline is Avis again. It rejoins the chosen ones and the outline selection
    // moves on to row 3. Although added last, it stands between Sexe and Note in the result: 1, 2,
    // 4.
    dclic(kLstQuestions, 2);
    EXPECT_EQ(u.Dialog().Item<wxListBox>(kLstChoix)->GetCount(), 3u);
    EXPECT_EQ(u.Dialog().Item<wxListBox>(kLstQuestions)->GetSelection(), 3);
    u.Click(IDOK);
    u.WaitClosed();
  }, kSelQuestionDialogue);
  p.AnswerDialog([](platform::ui::CModalWindow& m) {
    nuvtest::CDialogUser u(m);
    ASSERT_TRUE(u.Ready());
    u.Click(kChkNom);
    u.Click(IDOK);
    u.WaitClosed();
  }, kSelSeparateurDialogue);
  p.AnswerFile({sortie});
  p.AnswerMessage(IDOK, "");
  EXPECT_TRUE(zuzevitest::Choisir(*w, idOutilsExporterAscii));
  EXPECT_EQ(p.Pending(), 0u);
  // Every question was chosen, in questionnaire order.
  EXPECT_EQ(Echange.TabSelection, (std::vector<std::int32_t>{1, 2, 4}));
  EXPECT_TRUE(platform::files::PathExists(sortie));
  // A cancelled picker ends the command before any file dialog.
  p.Reset();
  p.AnswerDialog(Annuler, kSelQuestionDialogue);
  EXPECT_TRUE(zuzevitest::Choisir(*w, idOutilsExporterSpad));
  EXPECT_EQ(p.Pending(), 0u);
  // The one entry in the history is the chooser itself; no file dialog came after it.
  EXPECT_EQ(p.History().size(), 1u);
}

// Each export from the menu, every question chosen: it writes its file; a
// cancelled file dialog writes nothing.
TEST(FenetreOutils, EachExportWritesItsFileAndItsCancelWritesNothing) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  COutilsOuverts f;
  {
    platform::jet::Database base = platform::jet::Database::Open(f.chemin);
    platform::jet::Recordset t = base.OpenRecordset(NomTableReponse(1), platform::jet::dbOpenTable);
    // Interview 1 answers 21, Homme, and interview 2 answers 22, Femme. The block closes the
    // survey before the tools window opens it.
    for (std::int32_t cle : {1, 2}) {
      t.AddNew();
      t.SetField("Cle1", platform::jet::Value::Long(cle));
      t.SetField("20;1", platform::jet::Value::Long(20 + cle));
      t.SetField("30;1", platform::jet::Value::Text(cle == 1 ? "bon produit" : "trop cher"));
      t.Update();
    }
  }
  CFenetreOutils* w = f.Ouvrir();
  ASSERT_NE(w, nullptr);
  auto& p = nuvtest::Prompter();
  auto tout = [](platform::ui::CModalWindow& m) {
    nuvtest::CDialogUser u(m);
    ASSERT_TRUE(u.Ready());
    u.Click(kCmdTTDroite);
    u.Click(IDOK);
    u.WaitClosed();
  };
  auto separateur = [](platform::ui::CModalWindow& m) {
    nuvtest::CDialogUser u(m);
    ASSERT_TRUE(u.Ready());
    u.Click(kChkNom);
    u.Click(IDOK);
    u.WaitClosed();
  };
  // pickers is how many times the command shows the question chooser, and raccourcis whether it
  // asks about shortcuts; with separateur they decide which answers are queued.
  struct Cas {
    int id;
    const char* fichier;
    bool separateur, raccourcis;
    int pickers;
    const char* attendu;  // a piece of the written file
  };
  // The expected pieces tell the formats apart: the label export holds Femme, while the values
  // export writes 2 for the same answer, stored as 22. The pieces for SPSS and Access are the
  // signatures that open a system file and a SQLite file.
  const Cas cas[] = {
      {idOutilsExporterAscii, "libelles.txt", true, false, 1, "Femme"},
      {idOutilsExporterAsciiValeurs, "valeurs.txt", true, false, 1, "2;trop cher"},
      {idOutilsExporterSpad, "base.sba", false, false, 1, "Sexe"},
      {idOutilsExporterSPSS, "base.sav", false, true, 1, "$FL2"},
      {idOutilsExporterAccess, "base.sqlite", false, false, 1, "SQLite format 3"},
      {idOutilsExporterAlceste, "corpus.txt", false, false, 2, "trop cher"},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.fichier);
    // The cancelled pass comes first on the same path, so a file found in the second pass can only
    // come from that pass.
    for (bool annule : {true, false}) {
      p.Reset();
      const std::string sortie = f.module.Dossier().File(c.fichier);
      for (int n = 0; n < c.pickers; ++n) p.AnswerDialog(tout, kSelQuestionDialogue);
      if (c.separateur) p.AnswerDialog(separateur, kSelSeparateurDialogue);
      // The shortcuts question in the program's language.
      if (c.raccourcis) p.AnswerMessage(IDNO, "Voulez-vous utiliser les raccourcis de Nuvra ?");
      p.AnswerFile(annule ? std::vector<std::string>{} : std::vector<std::string>{sortie});
      if (!annule) p.AnswerMessage(IDOK, "");
      EXPECT_TRUE(zuzevitest::Choisir(*w, c.id));
      EXPECT_EQ(platform::files::PathExists(sortie), !annule) << annule;
      // The file dialog is titled with the command's name.
      std::string titre;
      // Keeps the title of the last file dialog. It is derived from the menu caption, so the "&"
      // of the access key and the closing points must have been taken off.
      for (const auto& h : p.History())
        if (h.kind == platform::ui::CTestPrompter::Kind::File) titre = h.text;
      EXPECT_FALSE(titre.empty());
      EXPECT_EQ(titre.find('&'), std::string::npos) << titre;
      EXPECT_NE(titre.back(), '.') << titre;
      if (!annule) {
        std::string texte, erreur;
        EXPECT_TRUE(platform::files::ReadFile(sortie, texte, &erreur)) << erreur;
        EXPECT_FALSE(texte.empty());
        EXPECT_NE(texte.find(c.attendu), std::string::npos) << texte.substr(0, 200);
      }
    }
  }
  // The Access file reads back with one row per interview.
  platform::jet::Database base = platform::jet::Database::Open(f.module.Dossier().File("base.sqlite"), true);
  // Columns 0 and 1 are Sexe and Avis; the loop's Note columns come after them.
  platform::jet::Recordset t = base.OpenRecordset("Exportation Nuvra", platform::jet::dbOpenTable);
  std::vector<std::string> sexe;
  for (; !t.IsEOF(); t.MoveNext()) sexe.push_back(t.GetField(0).ToText() + "|" + t.GetField(1).ToText());
  EXPECT_EQ(sexe, (std::vector<std::string>{"Homme|bon produit", "Femme|trop cher"}));
}

// With a layout stored for Sexe, the fixed-width export writes one line per
// interview, and importing that file adds the interviews back; a cancelled
// file dialog writes and adds nothing.
TEST(FenetreOutils, TheFixedWidthExportAndImportRunFromTheMenu) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  COutilsOuverts f;
  // Opens the survey afresh at each call, so it sees what has been stored, and lets go of it
  // before the next command needs the file.
  auto interviews = [&f] {
    platform::jet::Database base = platform::jet::Database::Open(f.chemin, true);
    platform::jet::Recordset t = base.OpenRecordset(NomTableReponse(1), platform::jet::dbOpenTable);
    std::vector<std::int32_t> sexe;
    for (; !t.IsEOF(); t.MoveNext()) sexe.push_back(t.GetField("20;1").ToLong(0));
    return sexe;
  };
  {
    platform::jet::Database base = platform::jet::Database::Open(f.chemin);
    platform::jet::Recordset t = base.OpenRecordset(NomTableReponse(1), platform::jet::dbOpenTable);
    for (std::int32_t cle : {1, 2}) {
      t.AddNew();
      t.SetField("Cle1", platform::jet::Value::Long(cle));
      // 23 - cle gives 22 to interview 1 and 21 to interview 2: codes that run against the keys,
      // so rows put in the wrong order would show.
      t.SetField("20;1", platform::jet::Value::Long(23 - cle));
      t.Update();
    }
    // Sexe alone gets a place, column 1 and one character wide, so a line of the file is a single
    // digit.
    base.Execute("UPDATE Questionnaire SET ExpDebut = 1, ExpLongueur = 1 WHERE CodeQuestion = 20");
  }
  CFenetreOutils* w = f.Ouvrir();
  ASSERT_NE(w, nullptr);
  auto& p = nuvtest::Prompter();
  const std::string sortie = f.module.Dossier().File("fixe.txt");
  p.AnswerFile({});
  EXPECT_TRUE(zuzevitest::Choisir(*w, idOutilsExporterFixe));
  EXPECT_FALSE(platform::files::PathExists(sortie));
  p.AnswerFile({sortie});
  // The end says how many values did not fit (text 1343).
  p.AnswerMessage(IDOK, FormaterTexteRessource(1343, {{"|1", 0.0}}));
  EXPECT_TRUE(zuzevitest::Choisir(*w, idOutilsExporterFixe));
  std::string texte, erreur;
  ASSERT_TRUE(platform::files::ReadFile(sortie, texte, &erreur)) << erreur;
  // 22 is written as 2 and 21 as 1, one line per interview in key order, each closed by CR and LF.
  EXPECT_EQ(texte, "2\r\n1\r\n");
  EXPECT_EQ(interviews(), (std::vector<std::int32_t>{22, 21}));
  p.AnswerFile({});
  EXPECT_TRUE(zuzevitest::Choisir(*w, idOutilsImporterFixe));
  EXPECT_EQ(interviews().size(), 2u);
  p.AnswerFile({sortie});
  p.AnswerMessage(IDOK, FormaterTexteRessource(1374, {{"|1", 2.0}}));
  EXPECT_TRUE(zuzevitest::Choisir(*w, idOutilsImporterFixe));
  // The import adds without replacing: the two answers read from the file follow the two already
  // there, with 2 turned back into 22 and 1 into 21.
  EXPECT_EQ(interviews(), (std::vector<std::int32_t>{22, 21, 22, 21}));
  EXPECT_EQ(p.Pending(), 0u);
}

// A fixed-width export of every kind, re-imported from the menu, gives
// every answer back; a semi-open answer (written at n + 1) comes back as a
// typed answer (-3), the survey's typed texts kept. Python's sqlite3 reads
// the interviews before and after.
TEST(FenetreOutils, AFixedWidthExportReimportedGivesEveryAnswerBack) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  COutilsOuverts f;
  {
    namespace jet = platform::jet;
    using V = jet::Value;
    jet::Database base = jet::Database::Open(f.chemin);
    base.Execute("UPDATE Questionnaire SET EstSemiOuverte = -1 WHERE CodeQuestion = 20");
    // The places follow one another: Sexe in column 1, Avis in 2 to 13, Note from 14 on, two wide
    // so that a 10 fits. "bon produit" has 11 characters and fits the 12 of Avis.
    base.Execute("UPDATE Questionnaire SET ExpDebut = 1, ExpLongueur = 1 WHERE CodeQuestion = 20");
    base.Execute("UPDATE Questionnaire SET ExpDebut = 2, ExpLongueur = 12 WHERE CodeQuestion = 30");
    base.Execute("UPDATE Questionnaire SET ExpDebut = 14, ExpLongueur = 2 WHERE CodeQuestion = 50");
    jet::Recordset so = base.OpenRecordset("NUV SemiOuverte", jet::dbOpenTable);
    // The typed text is stored under code 12, and interview 2 refers to it below with the negated
    // code, -12.
    so.AddNew();
    so.SetField("CodeReponseSO", V::Long(12));
    so.SetField("CodeQuestion", V::Long(20));
    so.SetField("LibelleSO", V::Text("Autre chose"));
    so.Update();
    jet::Recordset t = base.OpenRecordset(NomTableReponse(1), jet::dbOpenTable);
    // The third interview has neither text nor loop rows, so its blank places must come back as no
    // answer.
    const std::pair<std::int32_t, const char*> lignes[] = {{21, "bon produit"}, {-12, "trop cher"}, {22, nullptr}};
    for (std::int32_t cle = 1; cle <= 3; ++cle) {
      t.AddNew();
      t.SetField("Cle1", V::Long(cle));
      t.SetField("20;1", V::Long(lignes[cle - 1].first));
      if (lignes[cle - 1].second) t.SetField("30;1", V::Text(lignes[cle - 1].second));
      t.Update();
    }
    jet::Recordset b = base.OpenRecordset(NomTableReponse(2), jet::dbOpenTable);
    // Interview 2 rates one product of the two; the product left blank must not come back with a
    // note.
    for (const auto& [cle, produit, note] : std::vector<std::tuple<int, int, double>>{{1, 41, 7}, {1, 42, 3}, {2, 41, 10}}) {
      b.AddNew();
      b.SetField("Cle1", V::Long(cle));
      b.SetField("Cle2", V::Long(produit));
      b.SetField("50;1", V::Double(note));
      b.Update();
    }
  }
  CFenetreOutils* w = f.Ouvrir();
  ASSERT_NE(w, nullptr);
  auto& p = nuvtest::Prompter();
  const std::string sortie = f.module.Dossier().File("fixe.txt");
  p.AnswerFile({sortie});
  p.AnswerMessage(IDOK, FormaterTexteRessource(1343, {{"|1", 0.0}}));
  EXPECT_TRUE(zuzevitest::Choisir(*w, idOutilsExporterFixe));
  p.AnswerFile({sortie});
  p.AnswerMessage(IDOK, FormaterTexteRessource(1374, {{"|1", 3.0}}));
  EXPECT_TRUE(zuzevitest::Choisir(*w, idOutilsImporterFixe));
  EXPECT_EQ(p.Pending(), 0u) << ::testing::PrintToString(p.PendingAnswers());
  // Each interview as Python reads it: Sexe, Avis, then Produit:Note.
  const std::string script = f.module.Dossier().File("lire.py");
  // The temporary stream closes the script at the end of the statement, before python3 starts. The
  // query sorts by Cle1, which puts the three original interviews ahead of the three imported
  // ones.
  std::ofstream(script) << R"(import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
for (cle, sexe, avis) in db.execute('SELECT Cle1, "20;1", "30;1" FROM "NUV Reponse1" ORDER BY Cle1'):
    notes = ['%d:%g' % r for r in db.execute('SELECT Cle2, "50;1" FROM "NUV Reponse2" WHERE Cle1 = ? AND "50;1" IS NOT NULL ORDER BY Cle2', (cle,))]
    print('%r|%s|%s' % (sexe, avis or '', ','.join(notes)))
print(db.execute('SELECT COUNT(*) FROM "NUV SemiOuverte" WHERE LibelleSO = ?', ('Autre chose',)).fetchone()[0])
)";
  FILE* lecture = popen(("python3 " + script + " " + f.chemin).c_str(), "r");
  ASSERT_NE(lecture, nullptr);
  std::string lu;
  char tampon[512];
  while (fgets(tampon, sizeof tampon, lecture)) lu += tampon;
  EXPECT_EQ(pclose(lecture), 0);
  // The first three lines are the originals, the next three their imported copies. Only interview
  // 2 differs: -12 becomes -3, because the file holds the place of a semi-open answer and not its
  // text. The final 1 shows that the typed text is still there exactly once.
  EXPECT_EQ(lu,
            "21|bon produit|41:7,42:3\n-12|trop cher|41:10\n22||\n"
            "21|bon produit|41:7,42:3\n-3|trop cher|41:10\n22||\n1\n");
}

// The layout window from the menu: a cancel stores no layout (the fixed-width
// export still has none); generated and confirmed, the export writes lines
// of the layout's width.
TEST(FenetreOutils, TheLayoutCommandStoresTheLayoutTheFixedWidthExportUses) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  COutilsOuverts f;
  {
    platform::jet::Database base = platform::jet::Database::Open(f.chemin);
    platform::jet::Recordset t = base.OpenRecordset(NomTableReponse(1), platform::jet::dbOpenTable);
    t.AddNew();
    t.SetField("Cle1", platform::jet::Value::Long(1));
    t.SetField("20;1", platform::jet::Value::Long(22));
    t.Update();
  }
  CFenetreOutils* w = f.Ouvrir();
  ASSERT_NE(w, nullptr);
  auto& p = nuvtest::Prompter();
  // Reads the layout from the survey and not from the window; the end stays 0 as long as nothing
  // has been stored.
  auto largeur = [] {
    std::vector<ColonnageQuestion> c;
    std::int16_t n = 0;
    std::int32_t fin = 0;
    EXPECT_TRUE(ChargerColonnage(c, n));
    EXPECT_TRUE(CalculerPositions(c, n, fin));
    return fin;
  };
  // Queues one visit to the layout window, either generated and confirmed or cancelled. The click
  // may already have closed the window, and the wait is then left out.
  auto fenetre = [&p](bool generer) {
    p.AnswerDialog([generer](platform::ui::CModalWindow& m) {
      nuvtest::CDialogUser u(m);
      ASSERT_TRUE(u.Ready());
      if (generer) u.Click(kCmdGenerer);
      u.Click(generer ? IDOK : IDCANCEL);
      if (m.IsOpen()) u.WaitClosed();
    }, kColonnageDialogue);
  };
  fenetre(false);
  EXPECT_TRUE(zuzevitest::Choisir(*w, idOutilsColonnage));
  EXPECT_EQ(largeur(), 0);
  // Without a layout the export stops at text 1797, so no answer for a file dialog is queued.
  p.AnswerMessage(IDOK, LireTexteRessource(1797));
  EXPECT_TRUE(zuzevitest::Choisir(*w, idOutilsExporterFixe));
  EXPECT_EQ(p.Pending(), 0u);
  fenetre(true);
  EXPECT_TRUE(zuzevitest::Choisir(*w, idOutilsColonnage));
  const std::int32_t fin = largeur();
  // The end is one past the last column, so 1 would still mean an empty line.
  EXPECT_GT(fin, 1);
  const std::string sortie = f.module.Dossier().File("fixe.txt");
  p.AnswerFile({sortie});
  p.AnswerMessage(IDOK, FormaterTexteRessource(1343, {{"|1", 0.0}}));
  EXPECT_TRUE(zuzevitest::Choisir(*w, idOutilsExporterFixe));
  std::string texte, erreur;
  ASSERT_TRUE(platform::files::ReadFile(sortie, texte, &erreur)) << erreur;
  ASSERT_GE(texte.size(), 2u);
  EXPECT_EQ(texte.substr(0, 1), "2");
  // One line; CalculerPositions's end is the last column plus one.
  EXPECT_EQ(texte.size(), static_cast<std::size_t>(fin - 1) + 2) << texte;
  EXPECT_EQ(p.Pending(), 0u);
}

// A message asked from the tools window is a dialog over it (not over the
// main window), sized to its text: a long path broken over lines, the
// whole text and the buttons inside the dialog, the dialog on the screen;
// the default button and Escape answer as a message box does.
TEST(FenetreOutils, MessageBoxesStandOverTheAskingWindowSizedToTheirText) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  COutilsOuverts f;
  CFenetreOutils* w = f.Ouvrir();
  ASSERT_NE(w, nullptr);
  // The box takes the window in use as its parent, so the tools window must have the focus, and
  // the rounds let it arrive, before a message is asked.
  w->SetFocus();
  nuvtest::PumpRounds(3);
  auto& p = nuvtest::Prompter();
  // The path runs to 1 + 60 + 1 + 300 + 4 = 366 characters without a space, so breaking at spaces
  // alone could not bring it inside the dialog.
  const std::string chemin = "/" + std::string(60, 'd') + "/" + std::string(300, 'f') + ".qes";
  const std::string texte = "Unrecognized database format '" + chemin + "'.";
  struct Cas {
    unsigned type;
    int touche;
    int attendu;
  };
  // Return takes the default button, which MB_DEFBUTTON2 makes No in the first case. Escape gives
  // Cancel where there is one, and OK in a box that has OK alone.
  for (const Cas& c : {Cas{MB_YESNO | MB_DEFBUTTON2, WXK_RETURN, IDNO}, Cas{MB_OK, WXK_ESCAPE, IDOK},
                       Cas{MB_YESNOCANCEL, WXK_ESCAPE, IDCANCEL}, Cas{MB_OKCANCEL, WXK_RETURN, IDOK}}) {
    SCOPED_TRACE(c.type);
    // This function runs from within AfficherBoiteMessage below, while c and texte are still
    // alive, which is why it can capture them by reference.
    p.AnswerDialog(
        [&](platform::ui::CModalWindow& m) {
          nuvtest::CDialogUser u(m);
          ASSERT_TRUE(u.Ready());
          wxWindow* d = u.Dialog().GetSafeHwnd();
          EXPECT_EQ(d->GetParent(), w);
          EXPECT_EQ(u.Dialog().GetWindowText(), "Zuzevi");
          const wxRect client(wxPoint(0, 0), d->GetClientSize());
          wxWindow* etiquette = u.Dialog().GetDlgItem(kLblBoiteMessage);
          ASSERT_NE(etiquette, nullptr);
          wxString lu = etiquette->GetLabel();
          EXPECT_GT(lu.Freq('\n'), 0);
          // Every character kept, the lines broken at a space or inside the path.
          lu.Replace("\n", "");
          lu.Replace(" ", "");
          // Spaces go from both sides, as a line break may stand where a space was.
          wxString attendu = wxString::FromUTF8(texte);
          attendu.Replace(" ", "");
          EXPECT_EQ(lu, attendu);
          EXPECT_TRUE(client.Contains(etiquette->GetRect())) << etiquette->GetRect().width;
          // A label lower than its best height would hide its last lines even though the whole
          // text is set in it.
          EXPECT_GE(etiquette->GetSize().y, etiquette->GetBestSize().y);
          // Each case has only some of these four buttons; the missing ones are passed over.
          for (int id : {IDOK, IDCANCEL, IDYES, IDNO})
            if (wxWindow* b = u.Dialog().GetDlgItem(id)) EXPECT_TRUE(client.Contains(b->GetRect())) << id;
          // GetFromWindow can answer wxNOT_FOUND, which is no valid index; the first display is
          // then taken.
          const int ecran = wxDisplay::GetFromWindow(d);
          EXPECT_TRUE(wxDisplay(ecran == wxNOT_FOUND ? 0u : static_cast<unsigned>(ecran)).GetGeometry().Contains(
              d->GetScreenRect()));
          u.Key(c.touche);
          u.WaitClosed();
        },
        kBoiteMessageDialogue);
    EXPECT_EQ(AfficherBoiteMessage(texte, "Zuzevi", c.type), c.attendu);
    EXPECT_EQ(p.Pending(), 0u);
  }
}

// The delimited-text import from the main window's menu on UTF-8, UTF-16
// and Windows-1252 files, and the Excel import on a workbook LibreOffice
// saved as Excel 97-2003; each survey exported to SPSS from the tools
// window, and R haven reads every value back as it was typed.
TEST(FenetreOutils, ImportsFromTheMenuReadBackEqualByRAfterAnSpssExport) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  if (std::system("Rscript -e 'library(haven)' >/dev/null 2>&1") != 0) GTEST_SKIP() << "R haven is not installed";
  COutilsOuverts f;
  const std::string dossier = f.module.Dossier().Path();
  // The accented letters all exist in Windows-1252, so the same text can be written in the three
  // encodings. The heading line is kept apart because these lines alone are what R must print
  // back.
  const std::string lignes = "Zoé;Liège;30\nJérôme;Besançon;41\nAna;Lyon;25\nÅsa;Orléans;30\n";
  const std::string texte = "Nom;Ville;Age\n" + lignes;
  // Little-endian UTF-16: the mark FF FE, then the low byte before the high one, so é (00E9)
  // becomes E9 00. One unit per character is enough for characters below U+10000, as here.
  auto utf16 = [](const std::string& utf8) {
    std::string r = "\xFF\xFE";
    for (const wxUniChar c : wxString::FromUTF8(utf8)) {
      const auto u = static_cast<std::uint32_t>(c.GetValue());
      r += static_cast<char>(u & 0xFF);
      r += static_cast<char>(u >> 8);
    }
    return r;
  };
  struct Source {
    std::string nom;
    std::string contenu;
    int commande;
  };
  std::vector<Source> sources = {{"utf8.txt", texte, idImporterTexte},
                                 {"utf16.txt", utf16(texte), idImporterTexte},
                                 {"ansi.txt", VersAnsi(texte), idImporterTexte}};
  // LibreOffice makes the workbook from the UTF-8 text (";" separated).
  const bool soffice = std::system("command -v soffice >/dev/null 2>&1") == 0;
  if (soffice) {
    ASSERT_TRUE(platform::files::WriteFileAtomic(dossier + "classeur.csv", texte));
    // soffice gets a home and a profile inside the test's folder, so the user's own settings or an
    // instance already running play no part. It writes classeur.xls beside the csv.
    const std::string commande = "cd '" + dossier + "' && HOME='" + dossier +
                                 "' soffice --headless -env:UserInstallation=file://" + dossier +
                                 "lo --infilter=CSV:59,34,76,1 --convert-to xls classeur.csv >/dev/null 2>&1";
    ASSERT_EQ(std::system(commande.c_str()), 0);
    std::string classeur;
    ASSERT_TRUE(platform::files::ReadFile(dossier + "classeur.xls", classeur));
    sources.push_back({"classeur.xls", classeur, idImporterExcel});
  }
  auto& p = nuvtest::Prompter();
  auto separateurs = [](platform::ui::CModalWindow& m) {
    nuvtest::CDialogUser u(m);
    ASSERT_TRUE(u.Ready());
    u.Click(kChkNom);
    u.Click(IDOK);
    u.WaitClosed();
  };
  auto tout = [](platform::ui::CModalWindow& m) {
    nuvtest::CDialogUser u(m);
    ASSERT_TRUE(u.Ready());
    u.Click(kCmdTTDroite);
    u.Click(IDOK);
    u.WaitClosed();
  };
  for (const Source& s : sources) {
    SCOPED_TRACE(s.nom);
    ASSERT_TRUE(platform::files::WriteFileAtomic(dossier + s.nom, s.contenu));
    const std::string qes = dossier + s.nom + ".qes", sav = dossier + s.nom + ".sav";
    // Three answers in the order of the import: the source, the separator dialog, which the Excel
    // import shows too, and the survey to create.
    p.AnswerFile({dossier + s.nom});
    p.AnswerDialog(separateurs, kSelSeparateurDialogue);
    p.AnswerFile({qes});
    EXPECT_TRUE(zuzevitest::Choisir(*f.frame, s.commande));
    // The import makes the new survey the open one. An ASSERT, since the export below would
    // otherwise run on another survey.
    ASSERT_EQ(CheminBaseEnquete, qes);
    ASSERT_NE(f.frame->ActiveChild(), nullptr);
    auto* w = dynamic_cast<CFenetreOutils*>(f.frame->ActiveChild()->Outils());
    ASSERT_NE(w, nullptr);
    p.AnswerDialog(tout, kSelQuestionDialogue);
    p.AnswerMessage(IDNO, "");
    p.AnswerFile({sav});
    p.AnswerMessage(IDOK, FormaterTexteRessource(1343, {{"|1", 0.0}}));
    EXPECT_TRUE(zuzevitest::Choisir(*w, idOutilsExporterSPSS));
    EXPECT_EQ(p.Pending(), 0u) << ::testing::PrintToString(p.PendingAnswers());
    p.Reset();
    const std::string r = sav + ".R", sortie = sav + ".txt";
    // haven gives coded variables as numbers with labels attached; these are turned into their
    // labels and the others into plain text. Joining each row with ";" rebuilds the line as it was
    // typed, for example Jérôme;Besançon;41.
    std::ofstream(r) << "library(haven)\nx <- read_sav('" << sav << "')\n"
                     << "v <- lapply(x, function(c) if (is.labelled(c)) as.character(as_factor(c, levels = 'labels')) "
                        "else as.character(c))\n"
                     << "cat(do.call(paste, c(v, sep = ';')), sep = '\\n')\n";
    ASSERT_EQ(std::system(("Rscript '" + r + "' > '" + sortie + "' 2>&1").c_str()), 0);
    std::string lu;
    ASSERT_TRUE(platform::files::ReadFile(sortie, lu));
    while (!lu.empty() && lu.back() == '\n') lu.pop_back();
    // Line ends at the end of R's output were stripped and one is put back, so only the rows are
    // compared.
    EXPECT_EQ(lu + "\n", lignes);
  }
  // Placed after the loop: the three text files have been checked by then, and the skip just
  // reports that the workbook was not.
  if (!soffice) GTEST_SKIP() << "LibreOffice is not installed: the workbook case was not run";
}

// Each importer run from the main window's menu, with no survey open and
// with one whose tools window shows: the tools window is loaded again on the
// survey just made, and the export's question chooser lists its questions.
TEST(FenetreOutils, EveryImporterReloadsTheToolsWindowOnTheNewSurvey) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  struct Cas {
    int commande;
    bool ouverte;
    const char* question;  // one the new survey has and the open one has not
  };
  const Cas cas[] = {{idImporterTexte, false, "Ville"}, {idImporterTexte, true, "Ville"},
                     {idImporterExcel, false, "Ville"}, {idImporterExcel, true, "Ville"},
                     {idImporterAccess, false, "LibelleCourt"}, {idImporterAccess, true, "LibelleCourt"}};
  // Looks inside each entry, unlike Contient, since outline entries carry leading spaces for their
  // level.
  auto contient = [](const std::vector<std::string>& l, const std::string& s) {
    return std::any_of(l.begin(), l.end(), [&](const std::string& e) { return e.find(s) != std::string::npos; });
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(std::to_string(c.commande) + (c.ouverte ? " with a survey open" : " alone"));
    COutilsOuverts f;
    const std::string dossier = f.module.Dossier().Path();
    auto& p = nuvtest::Prompter();
    if (c.ouverte) {
      CFenetreOutils* avant = f.Ouvrir();
      ASSERT_NE(avant, nullptr);
      // Sexe has to be there first, or its absence after the import would prove nothing.
      ASSERT_TRUE(contient(avant->Outline(), "Sexe"));
    }
    std::string source = dossier + "clients.txt";
    if (c.commande == idImporterTexte) {
      ASSERT_TRUE(platform::files::WriteFileAtomic(source, "Ville;Age\nLyon;30\nParis;41\n"));
    } else if (c.commande == idImporterExcel) {
      source = dossier + "clients.xls";
      // The workbook is two runs of records, each between Bof and Eof. The first holds no cell;
      // the second is the sheet, with the column names in row 0 and one line of data below.
      zuzevitest::CClasseurXls x;
      x.Bof(0x0005);
      x.Eof();
      x.Bof(0x0010);
      x.Label(0, 0, "Ville");
      x.Label(0, 1, "Age");
      x.Label(1, 0, "Lyon");
      x.Rk(1, 1, 30);
      x.Eof();
      ASSERT_TRUE(platform::files::WriteFileAtomic(source, x.Fichier()));
    } else {
      source = f.chemin;  // a survey is an Access source: its table of questions
    }
    const std::string qes = dossier + "nouvelle.qes";
    p.AnswerFile({source});
    // The Access import asks for a table where the other two ask for separators. The name is typed
    // in lower case, unlike the table Questionnaire itself, and Return confirms it. The table's
    // columns become the questions, hence LibelleCourt as the one looked for.
    if (c.commande == idImporterAccess) {
      p.AnswerDialog(
          [](platform::ui::CModalWindow& w) {
            nuvtest::CDialogUser u(w);
            ASSERT_TRUE(u.Ready());
            u.Click(kTxtTable);
            u.Type("questionnaire");
            u.Key(WXK_RETURN);
            u.WaitClosed();
          },
          kSelTableDialogue);
    } else {
      p.AnswerDialog(
          [](platform::ui::CModalWindow& w) {
            nuvtest::CDialogUser u(w);
            ASSERT_TRUE(u.Ready());
            u.Click(kChkNom);
            u.Click(IDOK);
            u.WaitClosed();
          },
          kSelSeparateurDialogue);
    }
    p.AnswerFile({qes});
    EXPECT_TRUE(zuzevitest::Choisir(*f.frame, c.commande));
    ASSERT_EQ(CheminBaseEnquete, qes);
    ASSERT_NE(f.frame->ActiveChild(), nullptr);
    // Fetched from the active child, since a tools window opened before the import may have been
    // replaced.
    auto* w = dynamic_cast<CFenetreOutils*>(f.frame->ActiveChild()->Outils());
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(contient(w->Outline(), c.question)) << ::testing::PrintToString(w->Outline());
    EXPECT_FALSE(contient(w->Outline(), "Sexe")) << ::testing::PrintToString(w->Outline());
    // Filled while the chooser is open; the cancel that follows ends the export before it asks for
    // a file.
    std::vector<std::string> liste;
    p.AnswerDialog(
        [&](platform::ui::CModalWindow& m) {
          nuvtest::CDialogUser u(m);
          ASSERT_TRUE(u.Ready());
          auto* l = u.Dialog().Item<wxListBox>(kLstQuestions);
          for (unsigned k = 0; k < l->GetCount(); ++k) liste.push_back(l->GetString(k).utf8_string());
          u.Click(IDCANCEL);
          u.WaitClosed();
        },
        kSelQuestionDialogue);
    EXPECT_TRUE(zuzevitest::Choisir(*w, idOutilsExporterSPSS));
    EXPECT_TRUE(contient(liste, c.question)) << ::testing::PrintToString(liste);
    EXPECT_FALSE(contient(liste, "Sexe")) << ::testing::PrintToString(liste);
    EXPECT_EQ(p.Pending(), 0u) << ::testing::PrintToString(p.PendingAnswers());
    p.Reset();
  }
}

namespace {

// The delimited import's progress window, watched at every idle time while
// the import runs: the counts it shows, and Annuler clicked with the mouse
// once it shows `cliquerA` lines or more (never when 0).
struct CSurveillanceImport {
  // Count of written lines from which the click is prepared. Of the members below, dedans bars
  // re-entry, survol keeps the count shown when the pointer was moved, and textes holds each
  // distinct text once.
  int cliquerA;
  bool dedans = false, cliquee = false;
  std::set<std::string> textes;
  int survol = 0;
  wxUIActionSimulator souris;
  // Bound to the application, so idle events raised while the import runs reach this object. The
  // destructor undoes exactly this binding; if it stayed, the application would call an object
  // that no longer exists.
  explicit CSurveillanceImport(int a) : cliquerA(a) { wxTheApp->Bind(wxEVT_IDLE, &CSurveillanceImport::Inactif, this); }
  ~CSurveillanceImport() { wxTheApp->Unbind(wxEVT_IDLE, &CSurveillanceImport::Inactif, this); }
  // Skip lets other idle handlers run as well. Regarder handles events itself, which can raise
  // idle again, and dedans turns that inner call away.
  void Inactif(wxIdleEvent& e) {
    e.Skip();
    if (dedans) return;
    dedans = true;
    Regarder();
    dedans = false;
  }
  // Finds the progress dialog by its title among the top-level windows and records its text. The
  // click takes two visits: the first at or past cliquerA moves the pointer over Annuler, and a
  // later one that shows a higher count clicks. With cliquerA at 5000, "5000 / 20000" would move
  // the pointer and the next higher count would click.
  void Regarder() {
    std::string titre = LireTexteRessource(1120);
    // The text marks an access key with "&", which the dialog's title does not carry.
    std::erase(titre, '&');
    wxDialog* d = nullptr;
    for (wxWindow* t : wxTopLevelWindows)
      if (auto* x = dynamic_cast<wxDialog*>(t); x && x->IsShown() && x->GetTitle().utf8_string() == titre) d = x;
    if (!d) return;
    wxWindow* texte = d->FindWindow(platform::ui::CDialog::WxIdOf(kLblProgression));
    if (!texte) return;
    const std::string lu = texte->GetLabel().utf8_string();
    textes.insert(lu);
    int fait = 0, total = 0;
    // A lone number, as shown while reading, gives sscanf one value instead of two, so no click is
    // prepared before the writing phase.
    if (cliquerA <= 0 || cliquee || std::sscanf(lu.c_str(), "%d / %d", &fait, &total) != 2 || fait < cliquerA) return;
    wxWindow* annuler = d->FindWindow(platform::ui::CDialog::WxIdOf(IDCANCEL));
    if (!annuler) return;
    if (survol == 0) {
      survol = fait;
      // The simulated mouse works in screen coordinates, so the button's centre is converted
      // first.
      souris.MouseMove(annuler->ClientToScreen(wxPoint(annuler->GetSize().x / 2, annuler->GetSize().y / 2)));
      nuvtest::PumpRounds(3);
    } else if (fait > survol) {
      // A count above survol shows that the import went on between the move and the click. cliquee
      // then keeps later visits from clicking again.
      cliquee = true;
      souris.MouseClick();
      nuvtest::PumpRounds(3);
    }
  }
};

}  // namespace

// A 20,000-line delimited file imported from the main window's menu: its
// progress window counts the lines read, then the lines written of their
// total; a second run stopped with Annuler leaves no target and no message.
TEST(FenetreOutils, TheDelimitedImportShowsItsProgressAndStopsOnAnnuler) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  COutilsOuverts f;
  const std::string dossier = f.module.Dossier().Path();
  std::string texte;
  for (int c = 1; c <= 20; ++c) texte += (c > 1 ? ";" : "") + std::string("Q") + std::to_string(c);
  texte += "\n";
  for (int l = 0; l < 20000; ++l) {
    // Cells run from 0 to 8: the first line reads 1 to 8, then 0, 1 and so on; the next line
    // starts with (7 + 1) % 9 = 8.
    for (int c = 1; c <= 20; ++c) texte += (c > 1 ? ";" : "") + std::to_string((l * 7 + c) % 9);
    texte += "\n";
  }
  ASSERT_TRUE(platform::files::WriteFileAtomic(dossier + "grand.txt", texte));
  auto& p = nuvtest::Prompter();
  auto separateurs = [](platform::ui::CModalWindow& m) {
    nuvtest::CDialogUser u(m);
    ASSERT_TRUE(u.Ready());
    u.Click(kChkNom);
    u.Click(IDOK);
    u.WaitClosed();
  };
  // The whole run comes first, so in the stopped run the survey already open is grand.qes, and
  // avant holds that path.
  for (const bool annuler : {false, true}) {
    SCOPED_TRACE(annuler ? "stopped" : "whole");
    const std::string qes = dossier + (annuler ? "arrete.qes" : "grand.qes");
    const std::string avant = CheminBaseEnquete;
    p.AnswerFile({dossier + "grand.txt"});
    p.AnswerDialog(separateurs, kSelSeparateurDialogue);
    p.AnswerFile({qes});
    // Created just before the command and alive until the end of the round, so it watches the
    // whole import. With 0 it looks and does not click.
    CSurveillanceImport regard(annuler ? 5000 : 0);
    EXPECT_TRUE(zuzevitest::Choisir(*f.frame, idImporterTexte));
    EXPECT_EQ(p.Pending(), 0u) << ::testing::PrintToString(p.PendingAnswers());
    // The reading's counts, then the writing's of the total.
    int lectures = 0, ecritures = 0;
    // Written lines show as "n / total"; a text without the slash counts as reading.
    for (const std::string& t : regard.textes) (t.find(" / ") == std::string::npos ? lectures : ecritures)++;
    EXPECT_GT(lectures + ecritures, 3) << ::testing::PrintToString(regard.textes);
    if (!annuler) {
      EXPECT_GT(ecritures, 1) << ::testing::PrintToString(regard.textes);
      ASSERT_EQ(CheminBaseEnquete, qes);
      platform::jet::Database base = platform::jet::Database::Open(qes, true);
      // One row per line of data: the heading line gives the questions and is not counted.
      EXPECT_EQ(base.OpenRecordset(NomTableReponse(1), platform::jet::dbOpenTable).RecordCount(), 20000);
    } else {
      // Shows that the stop came from the button; without this, the checks below could also pass
      // for an import that had failed for another reason.
      EXPECT_TRUE(regard.cliquee);
      EXPECT_FALSE(platform::files::PathExists(qes));
      EXPECT_EQ(CheminBaseEnquete, avant);
      EXPECT_TRUE(p.History().empty() || p.History().back().type != static_cast<unsigned>(MB_OK | MB_ICONEXCLAMATION));
      for (const auto& e : std::filesystem::directory_iterator(dossier))
        EXPECT_EQ(e.path().filename().string().find(".import-"), std::string::npos) << e.path();
      // The tools window still shows the survey that was open.
      ASSERT_NE(f.frame->ActiveChild(), nullptr);
      auto* w = dynamic_cast<CFenetreOutils*>(f.frame->ActiveChild()->Outils());
      ASSERT_NE(w, nullptr);
      EXPECT_FALSE(w->Outline().empty());
    }
    p.Reset();
  }
}

// A survey this user cannot write, made immutable, and by its modes and its
// folder's (in a run of its own bound by them where the user is root),
// opened from the main window: one sentence says so, and the tools window
// greys in its menus, as they show once opened, every command that would
// write to it, while reads and exports to other files stay. The same menus
// offer them again once the file may be written.
TEST(FenetreOutils, AnUnwritableSurveyGreysWhatWouldWriteToIt) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  namespace fs = std::filesystem;
  // Set in the run started below, so that the second run does not start a third.
  const bool byModes = nuvtest::EnvValue("NUV_UNWRITABLE_BY_MODES") == "1";
  const bool root = ::geteuid() == 0;
  // File modes do not bind root, so the case by modes runs again in a process that they do bind,
  // and its log is shown if it fails. The present run then goes on with an immutable file.
  if (root && !byModes) {
    nuvtest::CTempFolder logs;
    std::string said;
    const bool passed = nuvtest::RerunBoundByModes("NUV_UNWRITABLE_BY_MODES", logs.File("run.log"));
    (void)platform::files::ReadFile(logs.File("run.log"), said);
    EXPECT_TRUE(passed) << said;
  }
  COutilsOuverts f;
  // The survey gets a folder of its own because a folder's modes decide whether files can be
  // created or replaced in it. f.chemin is turned to the copy before Ouvrir uses it.
  const std::string folder = f.module.Dossier().File("lecture");
  fs::create_directory(folder);
  fs::copy_file(f.chemin, folder + "/enquete.qes");
  f.chemin = folder + "/enquete.qes";
  // Modes are enough for an ordinary user and for the run bound by them; root otherwise needs the
  // immutable file.
  const bool modes = byModes || !root;
  // Held in an optional so that reset can lift the restriction half way through, with the window
  // still open.
  std::optional<nuvtest::CUnwritableFile> unwritable(std::in_place, f.chemin, modes);
  if (!unwritable->Made()) GTEST_SKIP() << "no immutable files here";
  std::string avant;
  ASSERT_TRUE(platform::files::ReadFile(f.chemin, avant));
  const std::string phrase =
      platform::ui::FileText(platform::ui::ProgramSpeaksFrench(), platform::ui::filetexts::kOpenedReadOnly, {f.chemin});
  nuvtest::Prompter().AnswerMessage(IDOK, phrase);
  CFenetreOutils* w = f.Ouvrir();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  w->Selectionner(2);  // Avis, the open question the coding needs
  // ecrit marks a command that changes the open survey itself; the exports, the analysis and Open
  // leave it as it is and stay enabled.
  const struct {
    int id;
    bool ecrit;
  } commandes[] = {
      {idOutilsCompacter, true},        {idOutilsReparer, true},
      {idOutilsImporterFixe, true},     {idOutilsSupprimerTous, true},
      {idOutilsSupprimerSelection, true}, {idOutilsFusionInterviews, true},
      {idOutilsFusionMasque, true},     {idOutilsFusionMasqueId, true},
      {idOutilsModifierLC, true},       {idOutilsCoderOuverte, true},
      {idOutilsInterviewsAleatoires, true}, {idOutilsInverserBoucle, true},
      {idOutilsTransformerBoucle, true}, {idOutilsExporterAscii, false},
      {idOutilsExporterSPSS, false},    {idOutilsAnalyserToutes, false},
      {idOutilsOuvrir, false},
  };
  // The read-only pass must come first, as reset lifts the restriction for good. The window is not
  // opened again between the passes, so the menus have to find out the file's state when they show
  // and not just at opening.
  for (const bool lectureSeule : {true, false}) {
    SCOPED_TRACE(lectureSeule ? "read-only" : "writable");
    if (!lectureSeule) unwritable.reset();
    for (const auto& c : commandes) {
      const nuvtest::SShownItem shown = nuvtest::CMenuUser().ShowMenuId(*w, c.id);
      ASSERT_FALSE(shown.path.empty()) << c.id << " did not show";
      // A writing command in the read-only pass is greyed; the other three combinations are
      // enabled.
      EXPECT_EQ(shown.enabled, !(lectureSeule && c.ecrit)) << shown.path;
    }
    if (lectureSeule) {
      Capturer(*w, "zuzevi-read-only-tools.png");
      // Choosing the greyed item must run nothing, and the file's bytes are compared to confirm
      // it. They are compared with == inside EXPECT_TRUE, so a failure prints a sentence and not
      // the whole file.
      EXPECT_FALSE(zuzevitest::Choisir(*w, idOutilsSupprimerTous));
      std::string apres;
      ASSERT_TRUE(platform::files::ReadFile(f.chemin, apres));
      EXPECT_TRUE(apres == avant) << "the read-only survey changed";
    }
  }
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
}
