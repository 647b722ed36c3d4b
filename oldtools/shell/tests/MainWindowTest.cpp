/*
 * Drives the Zuzevi main window and the windows its menu opens the way a user would, with
 * simulated menu choices, clicks and keys, and checks what ends up on screen, on disk and in
 * memory. Answers to file choosers, message boxes and modal dialogs are queued in one shared
 * prompter before the command that needs them, in the order they will be asked for; a queue found
 * empty afterwards shows that the expected questions really came up. Much of the state is
 * process-wide: the path of the open survey, the question table, the ini settings, the language
 * and the prompter's history. Tests therefore compare with a snapshot taken beforehand or put back
 * what they changed.
 */
#include "oldtools/shell/MainWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/display.h>
#include <wx/button.h>
#include <wx/textctrl.h>
#include <libintl.h>
#include <wx/stockitem.h>
#include <wx/translation.h>
#include <wx/uiaction.h>

#include "nuvsai/TextesRessource.h"
#include "oldtools/import/SelectionSeparateur.h"
#include "oldtools/import/SelectionTable.h"
#include "oldtools/import/tests/ClasseurXls.h"
#include "oldtools/shell/Analyse.h"
#include "oldtools/shell/Apropos.h"
#include "oldtools/shell/FenetreComparaison.h"
#include "oldtools/shell/FenetreRemplacement.h"
#include "oldtools/shell/Fenetres.h"
#include "oldtools/shell/Module.h"
#include "nuvsai/Questionnaire.h"
#include "oldtools/shell/Reglages.h"
#include "oldtools/shell/Textes.h"
#include "oldtools/shell/ZuzeviApp.h"
#include "oldtools/shell/tests/ZuzeviTestUtil.h"
#include "platform/files/Files.h"
#include "platform/ui/FileCases.h"
#include "platform/strings/StringTable.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/TestPrompter.h"
#include "platform/jet/Database.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/testing/DialogUser.h"
#include "platform/ui/testing/KeepPicture.h"
#include "platform/ui/testing/MenuUser.h"
#include "platform/ui/testing/TestSupport.h"
#include "stats/qrnuv32/QrNuv32.h"

using namespace zuzevi;

namespace {

// Gives a test a module and a loaded main window. Member order matters: the module is built before
// the frame, and the destructor body asks for the frame's destruction while the module still
// exists.
struct CFenetre {
  zuzevitest::CModule module;
  CMdiMain* frame = nullptr;
  CFenetre() {
    frame = new CMdiMain;
    frame->Charger();
  }
  ~CFenetre() {
    // Destroy() rather than delete, as wxWidgets wants for top-level windows: a frame may still
    // have events waiting, so the object itself goes at a later idle moment.
    if (frame) frame->Destroy();
  }
};

}  // namespace

TEST(MainWindow, TheNewSurveyDialogAddsTheExtensionAsksBeforeReplacingAndCanBeCancelled) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  CFenetre f;
  const std::string dossier = f.module.Dossier().Path();
  // A marker no dialog would produce. It shows whether the call wrote to its output parameter, and
  // it is set again before the cancelled case below.
  std::string chemin = "inchangé";
  // Answered without an extension: "nouvelle" has to come back as "nouvelle.qes", both in the path
  // and in the dialog's file title.
  nuvtest::Prompter().AnswerFile({dossier + "nouvelle"});
  ASSERT_TRUE(f.frame->SelectionnerFichierQES(LireTexteRessource(1284), chemin));
  EXPECT_EQ(chemin, dossier + "nouvelle.qes");
  EXPECT_EQ(f.frame->CMDialog1.FileTitle(), "nouvelle.qes");
  // The first argument is the chooser's prompt, so the last entry in the history carries the same
  // resource text.
  EXPECT_EQ(nuvtest::Prompter().History().back().text, LireTexteRessource(1284));
  // The file must exist beforehand, as that is what brings up the replacement question answered
  // with IDYES.
  ASSERT_TRUE(platform::files::WriteFileAtomic(dossier + "la.qes", "x"));
  nuvtest::Prompter().AnswerFile({dossier + "la.qes"});
  nuvtest::Prompter().AnswerMessage(IDYES, "la.qes");
  ASSERT_TRUE(f.frame->SelectionnerFichierQES("Titre", chemin));
  EXPECT_EQ(chemin, dossier + "la.qes");
  chemin = "inchangé";
  // An empty list of files stands for a cancelled chooser. The call then returns false, leaves the
  // path alone and clears the dialog's FileName, so no name lingers from the previous choice.
  nuvtest::Prompter().AnswerFile({});
  EXPECT_FALSE(f.frame->SelectionnerFichierQES("Titre", chemin));
  EXPECT_EQ(chemin, "inchangé");
  EXPECT_EQ(f.frame->CMDialog1.FileName, "");
}

TEST(MainWindow, EveryImportEntryShowsAndCancelledImportsChangeNothing) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  CFenetre f;
  const std::vector<std::string> entrees = f.frame->FileMenuEntries();
  // Entries are read as paths through the menu: the one for 1120 is the text of 1119, then ">",
  // then the text of 1120.
  for (std::int32_t entree : {1120, 1121, 1122, 1123, 1124, 1125}) {
    const std::string texte = LireTexteRessource(1119) + ">" + LireTexteRessource(entree);
    EXPECT_TRUE(std::any_of(entrees.begin(), entrees.end(), [&](const std::string& e) { return e == texte; }))
        << texte << "\n" << ::testing::PrintToString(entrees);
  }
  // Each import asks for its source first; cancelled, it changes nothing.
  for (int i = 0; i < 4; ++i) nuvtest::Prompter().AnswerFile({});
  // One command for each empty answer queued above; the two counts have to stay equal, or a
  // chooser would find no answer, or an answer would be left for a later test.
  for (int id : {idImporterTexte, idImporterAccess, idImporterExcel, idImporterQuestion})
    EXPECT_TRUE(nuvtest::CMenuUser().ChooseMenuId(*f.frame, id)) << id;
  EXPECT_EQ(f.frame->ActiveChild(), nullptr);
  EXPECT_EQ(f.frame->SurveyPanelText(), "");
  // Not even the ini file has come into being, so a cancelled import stores no setting either.
  EXPECT_FALSE(platform::files::PathExists(f.module.Ini()));
}

TEST(MainWindow, TheStatusLineShowsLongOperations) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  CFenetre f;
  EXPECT_FALSE(f.frame->StatusLineShown());
  AfficherMessageEtat("Lecture");
  // Step 1 of 4 makes 25 %, which is appended to the message already displayed: "Lecture - 25 %".
  AfficherProgression(1, 4);
  EXPECT_TRUE(f.frame->StatusLineShown());
  EXPECT_EQ(f.frame->StatusLineText(), "Lecture - 25 %");
  MasquerMessageEtat();
  EXPECT_FALSE(f.frame->StatusLineShown());
}

// Hostile files opened through "Ouvrir" with a copy of the sample open:
// each gives one French box naming the file, the database layer's words
// only in parentheses; the sample stays open and shown, its questionnaire
// in memory, and the recent list is as it was.
TEST(MainWindow, AFileThatCannotBeOpenedLeavesTheOpenSurveyAsItWas) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  CFenetre f;
  // Copies the sample survey into the test's folder and hands back its bytes, from which the
  // damaged variant is cut later. It uses EXPECT because gtest's ASSERT macros return without a
  // value and cannot stand in a lambda that returns a string.
  const auto copier = [&](const std::string& nom) {
    const std::string chemin = f.module.Dossier().File(nom);
    std::string contenu;
    EXPECT_TRUE(platform::files::ReadFile(nuvtest::BuildDir() + "samples/cafe.qes", contenu));
    EXPECT_TRUE(platform::files::WriteFileAtomic(chemin, contenu));
    return contenu;
  };
  const std::string echantillon = f.module.Dossier().File("cafe.qes");
  const std::string contenu = copier("cafe.qes");
  // Guards the truncated copy made below: a third of more than 100,000 bytes is still at least
  // 33,333, so that file is a cut-off database and not an almost empty one.
  ASSERT_GT(contenu.size(), 100000u);
  nuvtest::Prompter().AnswerFile({echantillon});
  ASSERT_TRUE(nuvtest::CMenuUser().ChooseMenuId(*f.frame, idFichierOuvrir));
  // Kept to compare identities later: after a failed open the active child must be this same
  // object, not a new window on the same survey.
  CAnalyse* outils = f.frame->ActiveChild();
  ASSERT_NE(outils, nullptr);
  // The sample's sixty questions, its chapters and loops aside.
  const std::string resume = outils->Resume();
  EXPECT_EQ(resume, FormaterTexteRessource(5005, {{"|1", echantillon}, {"|2", 60.0}}));
  const std::string panneau = f.frame->SurveyPanelText();
  const std::vector<std::string> menu = f.frame->FileMenuEntries();
  // Snapshot of the recent list as stored in the ini file. The menu entries above cover the list
  // as displayed, these three values the list as saved.
  const std::string recents[] = {LireIni("MRU", "MRU1", ""), LireIni("MRU", "MRU2", ""), LireIni("MRU", "MRU3", "")};
  EXPECT_EQ(recents[0], echantillon);
  // Copies, not references: the question table is global, and a failed open that had begun loading
  // another file would show as a difference from these values.
  const std::int16_t questions = NbQuestions;
  const std::string premiere = TabQuestions[0].LibelleCourt;

  // A truncated copy, random bytes, a database of another kind, and a copy
  // another process holds with an exclusive lock.
  const std::string tronque = f.module.Dossier().File("tronque.qes");
  ASSERT_TRUE(platform::files::WriteFileAtomic(tronque, contenu.substr(0, contenu.size() / 3)));
  const std::string hasard = f.module.Dossier().File("hasard.qes");
  std::string octets(65536, '\0');
  std::uint32_t x = 20270102;
  // A linear congruential generator on 32 unsigned bits, where overflow simply wraps. The top byte
  // is taken because the low bits of such generators repeat quickly. With its fixed seed the file
  // is the same on each run.
  for (char& c : octets) c = static_cast<char>((x = x * 1664525u + 1013904223u) >> 24);
  ASSERT_TRUE(platform::files::WriteFileAtomic(hasard, octets));
  const std::string autre = f.module.Dossier().File("autre.qes");
  const std::string tenu = f.module.Dossier().File("tenu.qes");
  copier("tenu.qes");
  const std::string fin = f.module.Dossier().File("fin");
  // Python's sqlite3 module writes a well-formed database that holds just a table named clients,
  // so the open has to fail on the content and not on the file format.
  ASSERT_EQ(std::system(("python3 -c \"import sqlite3,sys; c=sqlite3.connect(sys.argv[1]); "
                         "c.execute('CREATE TABLE clients(nom TEXT)'); c.commit()\" '" + autre + "'").c_str()),
            0);
  // The lock is held by another process, which prints "pret" once it has it, then looks every 20
  // ms for the file named by fin and rolls back when that appears. flush=True matters: output to a
  // pipe is buffered, and the line would otherwise stay in Python while this test waits for it.
  FILE* gardien = popen(("python3 -c \"import os,sqlite3,sys,time\n"
                         "c=sqlite3.connect(sys.argv[1], isolation_level=None)\n"
                         "c.execute('BEGIN EXCLUSIVE')\n"
                         "print('pret', flush=True)\n"
                         "while not os.path.exists(sys.argv[2]): time.sleep(0.02)\n"
                         "c.execute('ROLLBACK')\" '" + tenu + "' '" + fin + "'").c_str(), "r");
  ASSERT_NE(gardien, nullptr);
  char pret[16] = {};
  // Blocks until the holder has written its line, so the lock is certainly in place before the
  // program tries the file. fgets keeps the line end, hence the comparison with "pret\n".
  ASSERT_NE(fgets(pret, sizeof pret, gardien), nullptr);
  ASSERT_STREQ(pret, "pret\n");

  struct Cas {
    std::string chemin;
    std::int16_t texte;
  };
  // The three files that cannot be read as a survey share one text; the locked one gets its own,
  // since its content is good and it opens later on.
  const Cas cas[] = {{tronque, 5006}, {hasard, 5006}, {autre, 5006}, {tenu, 5007}};
  for (const Cas& c : cas) {
    // The history keeps growing over the whole test, so its length now marks where the entries of
    // this case begin.
    const std::size_t avant = nuvtest::Prompter().History().size();
    nuvtest::Prompter().AnswerFile({c.chemin});
    nuvtest::Prompter().AnswerMessage(IDOK, c.chemin);
    EXPECT_TRUE(nuvtest::CMenuUser().ChooseMenuId(*f.frame, idFichierOuvrir));
    // Both queued answers were used: the chooser was shown, and then a message box.
    EXPECT_EQ(nuvtest::Prompter().Pending(), 0u) << c.chemin;
    std::vector<std::string> boites;
    // The history holds file choosers as well as messages, so entries are filtered by kind before
    // the boxes are counted.
    for (std::size_t k = avant; k < nuvtest::Prompter().History().size(); ++k)
      if (nuvtest::Prompter().History()[k].kind == platform::ui::CTestPrompter::Kind::Message)
        boites.push_back(nuvtest::Prompter().History()[k].text);
    ASSERT_EQ(boites.size(), 1u) << c.chemin;
    // The text of its case around the layer's words, which stand in the
    // closing parentheses alone.
    const std::string modele = FormaterTexteRessource(c.texte, {{"|1", c.chemin}, {"|2", "\x01"}});
    // The database layer's wording is not known here, so the expected text was formatted with the
    // byte 1 in its place and is now cut there. A text such as "A (|2)" would give "A (" as the
    // beginning and ")" as the end.
    const std::string debut = modele.substr(0, modele.find('\x01')), suite = modele.substr(modele.find('\x01') + 1);
    EXPECT_EQ(boites[0].substr(0, debut.size()), debut) << boites[0];
    // Strictly greater: something must stand between the beginning and the end, so a box with
    // empty parentheses does not pass.
    EXPECT_TRUE(boites[0].size() > debut.size() + suite.size() &&
                boites[0].compare(boites[0].size() - suite.size(), suite.size(), suite) == 0)
        << boites[0];
    EXPECT_EQ(suite, ")");
    // Nothing else changed.
    EXPECT_EQ(f.frame->ActiveChild(), outils) << c.chemin;
    // The summary is asked from the window again and not taken from the snapshot, so it reflects
    // what the window holds after the failure.
    EXPECT_EQ(outils->Resume(), resume);
    EXPECT_EQ(f.frame->SurveyPanelText(), panneau);
    EXPECT_EQ(f.frame->FileMenuEntries(), menu);
    EXPECT_EQ(CheminBaseEnquete, echantillon);
    EXPECT_EQ(LireIni("MRU", "MRU1", ""), recents[0]);
    EXPECT_EQ(LireIni("MRU", "MRU2", ""), recents[1]);
    EXPECT_EQ(LireIni("MRU", "MRU3", ""), recents[2]);
    EXPECT_EQ(NbQuestions, questions);
    EXPECT_EQ(TabQuestions[0].LibelleCourt, premiere);
  }
  // Creating this file is the signal the lock holder polls for; it then rolls back and exits.
  ASSERT_TRUE(platform::files::WriteFileAtomic(fin, ""));
  // pclose waits for the process to end, so the lock is gone before the next open, and 0 means the
  // Python script ran through without an error.
  EXPECT_EQ(pclose(gardien), 0);
  // The file another program held opens once it is let go.
  nuvtest::Prompter().AnswerFile({tenu});
  EXPECT_TRUE(nuvtest::CMenuUser().ChooseMenuId(*f.frame, idFichierOuvrir));
  EXPECT_EQ(CheminBaseEnquete, tenu);
  EXPECT_EQ(LireIni("MRU", "MRU1", ""), tenu);
  EXPECT_EQ(f.frame->SurveyPanelText(), "tenu.qes");
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
}

// A survey this user may not write (made immutable, which binds root too)
// opens through Fichier > Ouvrir... with one sentence saying it is
// read-only, and stays byte for byte as it was.
TEST(MainWindow, AnUnwritableSurveyOpensSayingItIsReadOnly) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  CFenetre f;
  // Declared before the guard that points to it and after the fixture. On leaving the test the
  // guard runs first, while this string and the folder both still exist. The guard's deleter frees
  // no memory, it just makes the file writable again.
  const std::string protege = f.module.Dossier().File("protege.qes");
  std::string contenu;
  ASSERT_TRUE(platform::files::ReadFile(nuvtest::BuildDir() + "samples/cafe.qes", contenu));
  ASSERT_TRUE(platform::files::WriteFileAtomic(protege, contenu));
  if (std::system(("chattr +i '" + protege + "' 2>/dev/null").c_str()) != 0)
    GTEST_SKIP() << "no immutable files here (not root, or the file system has none)";
  // Made writable again however the test ends, so its folder can go.
  const std::unique_ptr<const std::string, void (*)(const std::string*)> modifiable(
      &protege, [](const std::string* chemin) { (void)std::system(("chattr -i '" + *chemin + "' 2>/dev/null").c_str()); });
  const std::size_t avant = nuvtest::Prompter().History().size();
  const std::string phrase =
      platform::ui::FileText(platform::ui::ProgramSpeaksFrench(), platform::ui::filetexts::kOpenedReadOnly, {protege});
  nuvtest::Prompter().AnswerFile({protege});
  nuvtest::Prompter().AnswerMessage(IDOK, phrase);
  EXPECT_TRUE(nuvtest::CMenuUser().ChooseMenuId(*f.frame, idFichierOuvrir));
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  std::vector<std::string> boites;
  for (std::size_t k = avant; k < nuvtest::Prompter().History().size(); ++k)
    if (nuvtest::Prompter().History()[k].kind == platform::ui::CTestPrompter::Kind::Message)
      boites.push_back(nuvtest::Prompter().History()[k].text);
  // Comparing the whole vector checks two things at once: there was exactly one box, and its text
  // was exactly the sentence.
  EXPECT_EQ(boites, std::vector<std::string>{phrase});
  EXPECT_EQ(CheminBaseEnquete, protege);
  EXPECT_NE(f.frame->ActiveChild(), nullptr);
  std::string apres;
  ASSERT_TRUE(platform::files::ReadFile(protege, apres));
  // A plain comparison in EXPECT_TRUE, so a failure prints this short message and not two complete
  // database files.
  EXPECT_TRUE(apres == contenu) << "the read-only survey changed";
}

TEST(MainWindow, ASurveyMadeOnWindowsIsOfferedAConversionUsedFromThenOn) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  const std::string mdb = nuvtest::SharedFixtures() + "jet/nwind.mdb";
  if (!platform::files::FileExists(mdb)) GTEST_SKIP() << "no fixture " << mdb;
  CFenetre f;
  // A copy in the test's own folder under the survey extension: the conversion is offered because
  // of what the file contains, although its name looks like any other survey's.
  const std::string copie = f.module.Dossier().File("Windows.qes");
  std::string contenu;
  ASSERT_TRUE(platform::files::ReadFile(mdb, contenu));
  ASSERT_TRUE(platform::files::WriteFileAtomic(copie, contenu));
  // Declined: nothing is converted and the survey is not open.
  nuvtest::Prompter().AnswerFile({copie});
  // Declining leads to two boxes in a row that both name the file: the offer, answered No, and
  // then a message with just OK.
  nuvtest::Prompter().AnswerMessage(IDNO, "Windows.qes");
  nuvtest::Prompter().AnswerMessage(IDOK, "Windows.qes");
  EXPECT_TRUE(nuvtest::CMenuUser().ChooseMenuId(*f.frame, idFichierOuvrir));
  EXPECT_EQ(f.frame->ActiveChild(), nullptr);
  // Nothing was open before, and nothing is.
  EXPECT_EQ(CheminBaseEnquete, "");
  // Accepted: the new database is written. This one has no questionnaire,
  // so its load fails with the reason, and the open is undone whole.
  const std::string cible = f.module.Dossier().File("convertie");
  nuvtest::Prompter().AnswerFile({copie});
  nuvtest::Prompter().AnswerMessage(IDYES, "Windows.qes");
  // The order is source, consent, target. The target is given without its extension, and the
  // converted file is looked for as "convertie.qes".
  nuvtest::Prompter().AnswerFile({cible});
  nuvtest::Prompter().AnswerMessage(IDOK, "convertie.qes");
  EXPECT_TRUE(nuvtest::CMenuUser().ChooseMenuId(*f.frame, idFichierOuvrir));
  EXPECT_EQ(CheminBaseEnquete, "");
  // Undoing the open does not remove the converted file: it remains on disk, no longer in the Jet
  // format, while the survey path, the recent list and the active child stay empty.
  EXPECT_TRUE(platform::files::FileExists(cible + ".qes"));
  EXPECT_FALSE(platform::jet::Database::IsJetFile(cible + ".qes"));
  EXPECT_EQ(LireIni("MRU", "MRU1", ""), "");
  EXPECT_EQ(f.frame->ActiveChild(), nullptr);
}

TEST(MainWindow, WindowHelpersCentreAndLeaveTheTopmostBand) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  CFenetre f;
  f.frame->SetSize(400, 300);
  CentrerFeuille(*f.frame);
  const wxRect ecran = wxDisplay(0u).GetGeometry();
  // Centred on the first display, borders included in the 400: on a screen 1920 wide starting at
  // 0, the window's left edge is at (1920 - 400) / 2 = 760.
  EXPECT_EQ(f.frame->GetPosition().x, ecran.x + (ecran.width - 400) / 2);
  f.frame->SetWindowStyleFlag(f.frame->GetWindowStyleFlag() | wxSTAY_ON_TOP);
  // With -1 the window keeps its stay-on-top flag; with 0 it loses the flag and remains visible.
  // The flag is set by hand above so that both outcomes can be told apart.
  MettreAuPremierPlan(*f.frame, -1);
  EXPECT_TRUE(f.frame->GetWindowStyleFlag() & wxSTAY_ON_TOP);
  MettreAuPremierPlan(*f.frame, 0);
  EXPECT_FALSE(f.frame->GetWindowStyleFlag() & wxSTAY_ON_TOP);
  EXPECT_TRUE(f.frame->IsShown());
}

namespace {

// Ends a field with a NUL byte. The byte is added as a string of length 1, because the literal
// "\0" read as a C string is empty and would add nothing. Z("A;B") is four bytes long, Z("") just
// one.
std::string Z(const std::string& s) { return s + std::string(1, '\0'); }

// A Sphinx survey of one closed question and two interviews.
void EcrireSphinx(const std::string& dossier, bool tronque) {
  std::string q = "1003x" + Z("a") + Z("b") + Z("c") + Z("d") + Z("1") + Z("Marque") + Z("M") + Z("1") + Z("2") +
                  Z("A;B") + Z("") + Z("") + Z("") + Z("") + Z("") + Z("");
  // The last two bytes are the terminators of the last two empty fields, so the cut file ends
  // before its list of fields does, while what precedes is intact.
  if (tronque) q.resize(q.size() - 2);
  ASSERT_TRUE(platform::files::WriteFileAtomic(dossier + "ENQ.que", q));
  // After 336 zero bytes come two runs of 17 bytes, starting with 1 and 2, one for each interview:
  // 336 + 34 = 370 bytes. The strings are built with explicit lengths since they consist mostly of
  // NULs.
  ASSERT_TRUE(platform::files::WriteFileAtomic(dossier + "ENQ.rep", std::string(336, '\0') + "\x01" +
                                                                         std::string(16, '\0') + "\x02" + std::string(16, '\0')));
}

}  // namespace

TEST(MainWindow, TheSphinxAndDestinCommandsImportOrShowTheirError) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  CFenetre f;
  const std::string dossier = f.module.Dossier().Path();
  // The damaged file goes first, while no survey is open. The target has already been chosen when
  // the import fails, so the test also checks that no enq.qes is left behind.
  EcrireSphinx(dossier, true);
  nuvtest::Prompter().AnswerFile({dossier + "ENQ.que"});
  nuvtest::Prompter().AnswerFile({dossier + "enq.qes"});
  nuvtest::Prompter().AnswerMessage(IDOK, "ENQ.que");
  EXPECT_TRUE(nuvtest::CMenuUser().ChooseMenuId(*f.frame, idImporterSphynx));
  EXPECT_EQ(f.frame->ActiveChild(), nullptr);
  EXPECT_FALSE(platform::files::PathExists(dossier + "enq.qes"));
  // Overwrites both files with complete ones under the same names, so the second run differs from
  // the first in the two restored bytes alone.
  EcrireSphinx(dossier, false);
  nuvtest::Prompter().AnswerFile({dossier + "ENQ.que"});
  nuvtest::Prompter().AnswerFile({dossier + "enq.qes"});
  EXPECT_TRUE(nuvtest::CMenuUser().ChooseMenuId(*f.frame, idImporterSphynx));
  EXPECT_EQ(CheminBaseEnquete, dossier + "enq.qes");
  EXPECT_NE(f.frame->ActiveChild(), nullptr);
  EXPECT_EQ(LireIni("MRU", "MRU1", ""), dossier + "enq.qes");
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  // A chosen Destin file that is not 49 bytes long is confirmed first; No changes nothing.
  ASSERT_TRUE(platform::files::WriteFileAtomic(dossier + "ENQwst-dic.DAT", std::string(48, '\0')));
  nuvtest::Prompter().AnswerFile({dossier + "ENQwst-dic.DAT"});
  nuvtest::Prompter().AnswerMessage(IDNO, LireTexteRessource(1295));
  EXPECT_TRUE(nuvtest::CMenuUser().ChooseMenuId(*f.frame, idImporterDestin));
  // The survey imported just before is still the open one, so answering No did not close or
  // replace it.
  EXPECT_EQ(CheminBaseEnquete, dossier + "enq.qes");
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
}

TEST(MainWindow, TheTextAndAccessCommandsImportThroughTheirDialogs) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  CFenetre f;
  const std::string dossier = f.module.Dossier().Path();
  ASSERT_TRUE(platform::files::WriteFileAtomic(dossier + "clients.txt", "Nom;Ville\r\nMartin;Lyon\r\nDurand;Paris\r\n"));
  auto& p = nuvtest::Prompter();
  p.AnswerFile({dossier + "clients.txt"});
  // The script runs while the modal dialog is open and has to close it, or the menu command would
  // never return. The dialog's identifier, passed as second argument, ties the script to that
  // dialog.
  p.AnswerDialog([](platform::ui::CModalWindow& w) {
    nuvtest::CDialogUser u(w);
    ASSERT_TRUE(u.Ready());
    // The Excel test clicks the same box and then finds "Ville", a cell of the first row, as the
    // label of its first question.
    u.Click(kChkNom);
    u.Click(IDOK);
    u.WaitClosed();
  }, kSelSeparateurDialogue);
  // Asked for after the separator dialog has closed, so it is queued behind the source file and
  // the script.
  p.AnswerFile({dossier + "clients.qes"});
  EXPECT_TRUE(nuvtest::CMenuUser().ChooseMenuId(*f.frame, idImporterTexte));
  EXPECT_EQ(CheminBaseEnquete, dossier + "clients.qes");
  EXPECT_NE(f.frame->ActiveChild(), nullptr);
  EXPECT_EQ(LireIni("MRU", "MRU1", ""), dossier + "clients.qes");
  EXPECT_EQ(p.Pending(), 0u);
  // The survey just made is an Access source of its own format: its table of questions.
  p.AnswerFile({dossier + "clients.qes"});
  p.AnswerDialog([](platform::ui::CModalWindow& w) {
    nuvtest::CDialogUser u(w);
    ASSERT_TRUE(u.Ready());
    // Typed in lower case although the table is called "Questionnaire", so the table is found
    // whatever the case of the letters.
    u.Click(kTxtTable);
    u.Type("questionnaire");
    u.Key(WXK_RETURN);
    u.WaitClosed();
  }, kSelTableDialogue);
  p.AnswerFile({dossier + "questions.qes"});
  EXPECT_TRUE(nuvtest::CMenuUser().ChooseMenuId(*f.frame, idImporterAccess));
  EXPECT_EQ(CheminBaseEnquete, dossier + "questions.qes");
  // Each field of the source table becomes one question. The expected number is read from the
  // database itself, so it follows any change in the layout of that table; the cast gives it the
  // type of NbQuestions.
  EXPECT_EQ(NbQuestions, static_cast<std::int16_t>(platform::jet::Database::Open(dossier + "clients.qes", true)
                                                        .GetTableDef("Questionnaire").fields.size()));
  EXPECT_EQ(p.Pending(), 0u);
}

TEST(MainWindow, TheExcelCommandImportsTheFirstSheetOrShowsItsError) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  CFenetre f;
  const std::string dossier = f.module.Dossier().Path();
  zuzevitest::CClasseurXls x;
  // Two sections, each between Bof and Eof: the first stays empty, the second holds the cells.
  // Cells are given as row, column and value, counted from 0.
  x.Bof(0x0005);
  x.Eof();
  x.Bof(0x0010);
  x.Label(0, 0, "Ville");
  x.Label(0, 1, "Age");
  x.Label(1, 0, "Lyon");
  x.Rk(1, 1, 30);
  x.Label(2, 0, "Paris");
  x.Rk(2, 1, 41);
  x.Eof();
  ASSERT_TRUE(platform::files::WriteFileAtomic(dossier + "clients.xls", x.Fichier()));
  auto& p = nuvtest::Prompter();
  // Captures nothing, so the same script serves for the valid workbook and again for each of the
  // three bad ones.
  auto separateurs = [](platform::ui::CModalWindow& w) {
    nuvtest::CDialogUser u(w);
    ASSERT_TRUE(u.Ready());
    u.Click(kChkNom);
    u.Click(IDOK);
    u.WaitClosed();
  };
  p.AnswerFile({dossier + "clients.xls"});
  p.AnswerDialog(separateurs, kSelSeparateurDialogue);
  p.AnswerFile({dossier + "clients.qes"});
  EXPECT_TRUE(nuvtest::CMenuUser().ChooseMenuId(*f.frame, idImporterExcel));
  EXPECT_EQ(CheminBaseEnquete, dossier + "clients.qes");
  EXPECT_NE(f.frame->ActiveChild(), nullptr);
  EXPECT_EQ(LireIni("MRU", "MRU1", ""), dossier + "clients.qes");
  // Two columns make two questions; the first row gives the labels, so "Ville" is the label of
  // question 0.
  EXPECT_EQ(NbQuestions, 2);
  EXPECT_EQ(TabQuestions[0].LibelleLong, "Ville");
  EXPECT_EQ(p.Pending(), 0u);
  // A file that is not a workbook (text, an Office Open XML workbook's zip,
  // random bytes): its error is shown and the target is not made.
  std::string aleatoire(4096, '\0');
  std::uint32_t graine = 20261229;
  // Wraps on 32 bits and keeps the top byte, as for the random survey file above, so a failure can
  // be reproduced.
  for (char& c : aleatoire) c = static_cast<char>((graine = graine * 1103515245u + 12345u) >> 24);
  // The zip header is built with an explicit length of 8. Without it the string would end at the
  // first NUL, after five bytes.
  const std::string faux[] = {"ceci n'est pas un classeur",
                              std::string("PK\x03\x04\x14\0\x06\0", 8) + "[Content_Types].xml" + std::string(200, '\0'),
                              aleatoire};
  // The content is judged after the dialog and the choice of target, so all answers are queued
  // each time. The target's name is reused in each round, which works because a failed import
  // leaves no file there.
  for (const std::string& contenu : faux) {
    ASSERT_TRUE(platform::files::WriteFileAtomic(dossier + "faux.xls", contenu));
    p.AnswerFile({dossier + "faux.xls"});
    p.AnswerDialog(separateurs, kSelSeparateurDialogue);
    p.AnswerFile({dossier + "faux.qes"});
    p.AnswerMessage(IDOK, LireTexteRessource(1385));
    EXPECT_TRUE(nuvtest::CMenuUser().ChooseMenuId(*f.frame, idImporterExcel));
    EXPECT_FALSE(platform::files::PathExists(dossier + "faux.qes"));
    EXPECT_EQ(CheminBaseEnquete, dossier + "clients.qes");
    EXPECT_EQ(p.Pending(), 0u) << contenu.substr(0, 20);
  }
}

namespace {

// Finds a visible top-level window by its exact title in the list wxWidgets keeps, or returns
// null. The about box test relies on both results: the window while it is open, and null once it
// has closed.
wxTopLevelWindow* FenetreTitree(const std::string& titre) {
  for (wxWindow* w : wxTopLevelWindows)
    if (w->IsShown() && w->GetLabel().utf8_string() == titre) return dynamic_cast<wxTopLevelWindow*>(w);
  return nullptr;
}

// The screen's pixel at a point of the window's client area.
wxColour PixelEcran(wxWindow& w, wxPoint p) {
  // Copies a single pixel from the real screen, so it sees what the user sees, including anything
  // lying over the window, and not what the window believes it has painted.
  wxBitmap un(1, 1, 24);
  {
    // The inner block ends the life of the memory DC before the bitmap is converted, because a
    // bitmap still selected into a DC must not be read.
    wxScreenDC ecran;
    wxMemoryDC m(un);
    // A screen DC counts from the corner of the screen, so the client point has to be translated
    // first.
    const wxPoint e = w.ClientToScreen(p);
    m.Blit(0, 0, 1, 1, &ecran, e.x, e.y);
  }
  const wxImage i = un.ConvertToImage();
  return wxColour(i.GetRed(0, 0), i.GetGreen(0, 0), i.GetBlue(0, 0));
}

}  // namespace

TEST(AboutBox, ShowsThePictureAndTheVersionLineAndAnyKeyOrClickClosesIt) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  CFenetre f;
  EXPECT_EQ(LigneVersion(), "Nuvra Zuzevi (32 bits) 4.9.0" + LireTexteRessource(492));
  // The picture as the library paints it, the oracle for the screen.
  wxBitmap attendu(412, 394, 24);
  {
    wxMemoryDC m(attendu);
    // Nothing below makes sense without the reference picture, so the test stops if the library
    // reports 0.
    ASSERT_NE(stx::QRApropos(m), 0);
  }
  const wxImage image = attendu.ConvertToImage();
  const std::string titre = LireTexteRessource(487);
  auto& p = nuvtest::Prompter();
  struct Cas {
    const char* nom;
    std::function<void(wxUIActionSimulator&)> fermer;
  };
  const Cas cas[] = {
      {"letter", [](wxUIActionSimulator& u) { u.Char('a'); }},
      {"arrow", [](wxUIActionSimulator& u) { u.Char(WXK_DOWN); }},
      {"click", [](wxUIActionSimulator& u) { u.MouseClick(); }},
  };
  bool premier = true;
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    // Set inside the script and checked outside. An ASSERT failing in the lambda leaves just the
    // lambda, so vu tells whether the script got as far as the closing gesture.
    bool vu = false, ferme = false;
    ParametreDialogue = true;  // the command sets it false first
    p.AnswerDialog(
        [&](platform::ui::CModalWindow& w) {
          wxTopLevelWindow* fenetre = FenetreTitree(titre);
          ASSERT_NE(fenetre, nullptr);
          ASSERT_TRUE(nuvtest::PumpUntil([&] { return fenetre->IsShownOnScreen(); }));
          EXPECT_EQ(w.Title(), titre);
          EXPECT_EQ(fenetre->GetClientSize(), wxSize(411, 393));
          EXPECT_FALSE(fenetre->HasFlag(wxSTAY_ON_TOP));
          EXPECT_FALSE(fenetre->HasFlag(wxCAPTION));
          if (premier) nuvtest::KeepPicture(*fenetre, "zuzevi-about-box");
          // Uncovered after a cover, it paints the picture again.
          fenetre->Refresh();
          // The pixels are read from the screen, so the repaint has to have arrived there: events
          // are pumped, the display gets 200 ms, and events are pumped again.
          nuvtest::PumpRounds(20);
          wxMilliSleep(200);
          nuvtest::PumpRounds(20);
          for (wxPoint pt : {wxPoint(5, 5), wxPoint(200, 150), wxPoint(400, 100), wxPoint(100, 300)})
            EXPECT_EQ(PixelEcran(*fenetre, pt),
                      wxColour(image.GetRed(pt.x, pt.y), image.GetGreen(pt.x, pt.y), image.GetBlue(pt.x, pt.y)))
                << pt.x << "," << pt.y;
          vu = true;
          wxUIActionSimulator u;
          // Brings the pointer over the window, so that the click case hits the picture and not
          // whatever lies elsewhere on the screen.
          u.MouseMove(fenetre->ClientToScreen(wxPoint(200, 200)));
          nuvtest::PumpRounds(5);
          c.fermer(u);
          ferme = nuvtest::PumpUntil([&] { return !w.IsOpen(); }, 3000);
          // Ends a dialog that ignored the gesture, as the menu command would otherwise wait
          // forever. ferme stays false, so the case still fails.
          if (!ferme) w.End(IDCANCEL);
        },
        kAproposDialogue);
    EXPECT_TRUE(nuvtest::CMenuUser().ChooseMenuId(*f.frame, idAideApropos));
    EXPECT_TRUE(vu);
    EXPECT_TRUE(ferme);
    // The cast to the variable's own type lets the comparison compile whatever that type is. The
    // variable was set to true before, so false can only come from the command.
    EXPECT_EQ(ParametreDialogue, decltype(ParametreDialogue)(false));
    EXPECT_EQ(FenetreTitree(titre), nullptr);
    EXPECT_EQ(p.Pending(), 0u);
    premier = false;
  }
}

namespace {

// Moves to a box with the Tab key and replaces its text by typing, as the
// user does.
void Taper(wxTextCtrl& t, const std::string& texte) {
  wxUIActionSimulator u;
  // At most 12 presses, so a box the Tab key cannot reach ends the loop instead of hanging it; the
  // assertion after the loop then reports it.
  for (int i = 0; i < 12 && wxWindow::FindFocus() != &t; ++i) {
    u.Char(WXK_TAB);
    nuvtest::PumpRounds(5);
  }
  ASSERT_EQ(wxWindow::FindFocus(), &t);
  // Ctrl+A selects the old contents, so the first character typed replaces them.
  u.Char('a', wxMOD_CONTROL);
  nuvtest::PumpRounds(5);
  u.Text(texte.c_str());
  // Simulated keys travel through the window system and arrive later, hence the wait of up to 2
  // seconds before the value is checked.
  nuvtest::PumpUntil([&] { return t.GetValue().utf8_string() == texte; }, 2000);
  EXPECT_EQ(t.GetValue().utf8_string(), texte);
}

// Clicks the middle of a control with the real pointer, so a control 80 by 24 is hit at (40, 12).
// It pumps a few rounds but does not wait for the effect; callers wait for their own condition.
void Cliquer(wxWindow& w) {
  wxUIActionSimulator u;
  u.MouseMove(w.ClientToScreen(wxPoint(w.GetSize().x / 2, w.GetSize().y / 2)));
  nuvtest::PumpRounds(5);
  u.MouseClick();
  nuvtest::PumpRounds(10);
}

}  // namespace

TEST(ReplaceWindow, TheMenuOpensItAndItsButtonRewritesTheFileOrSaysWhy) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  CFenetre f;
  const std::string fichier = f.module.Dossier().File("export.dat");
  // Three lines with different endings, and "12" at column 2 in the first two but at column 1 in
  // the last, so both the column limits and the line ends are put to the test.
  ASSERT_TRUE(platform::files::WriteFileAtomic(fichier, "a12b\r\nx12y\n12"));
  EXPECT_TRUE(nuvtest::CMenuUser().ChooseMenuId(*f.frame, idReplaceFixedAscii));
  CFenetreRemplacement* w = CFenetreRemplacement::Ouverte();
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return w->IsShownOnScreen(); }));
  EXPECT_EQ(w->GetTitle(), "Fixed Column Replace");
  EXPECT_EQ(w->TxtStart().GetValue(), "158");
  EXPECT_EQ(w->TxtEnd().GetValue(), "163");
  EXPECT_EQ(w->TxtReplace().GetValue(), "0");
  EXPECT_EQ(w->TxtBy().GetValue(), "7");
  // A second command shows the same window.
  EXPECT_TRUE(nuvtest::CMenuUser().ChooseMenuId(*f.frame, idReplaceFixedAscii));
  EXPECT_EQ(CFenetreRemplacement::Ouverte(), w);
  Taper(w->TxtFile(), fichier);
  Taper(w->TxtStart(), "2");
  Taper(w->TxtEnd(), "2");
  Taper(w->TxtReplace(), "12");
  Taper(w->TxtBy(), "345");
  auto& p = nuvtest::Prompter();
  // "12" has two characters and "345" has three, so the button must refuse before it touches the
  // file.
  p.AnswerMessage(IDOK, "'By' and 'Replace' must have the same length");
  Cliquer(w->CmdDo());
  // This window is not modal, so the click returns before the box has been answered; an empty
  // queue signals that it has.
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return p.Pending() == 0u; }, 3000));
  EXPECT_EQ(p.History().back().type & MB_ICONWARNING, MB_ICONWARNING);
  Taper(w->TxtBy(), "34");
  nuvtest::KeepPicture(*w, "zuzevi-fixed-column-replace");
  Cliquer(w->CmdDo());
  std::string lu;
  // No box announces success, so the file itself is polled until its contents differ from the
  // original.
  ASSERT_TRUE(nuvtest::PumpUntil([&] {
    platform::files::ReadFile(fichier, lu);
    return lu != "a12b\r\nx12y\n12";
  }, 3000));
  // With start and end both 2, a match has to begin in column 2, though its second character lies
  // in column 3. "a12b" becomes "a34b" and "x12y" becomes "x34y"; the last line has its "12" at
  // column 1 and stays. The CRLF and the bare LF survive as they were.
  EXPECT_EQ(lu, "a34b\r\nx34y\n12");
  EXPECT_EQ(p.Pending(), 0u);
  // Fields stay as typed; a column 0 is refused and the file stays.
  EXPECT_EQ(w->TxtBy().GetValue(), "34");
  Taper(w->TxtStart(), "0");
  p.AnswerMessage(IDOK, "'Start col' must be at least 1");
  Cliquer(w->CmdDo());
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return p.Pending() == 0u; }, 3000));
  ASSERT_TRUE(platform::files::ReadFile(fichier, lu));
  EXPECT_EQ(lu, "a34b\r\nx34y\n12");
  // Closed, the next showing starts from the initial contents.
  w->Close();
  // Closing takes effect through the event loop, so the test waits until no window is registered
  // as open; otherwise the next command would bring back the old one with its typed values.
  nuvtest::PumpUntil([] { return CFenetreRemplacement::Ouverte() == nullptr; }, 3000);
  ASSERT_EQ(CFenetreRemplacement::Ouverte(), nullptr);
  EXPECT_TRUE(nuvtest::CMenuUser().ChooseMenuId(*f.frame, idReplaceFixedAscii));
  ASSERT_NE(CFenetreRemplacement::Ouverte(), nullptr);
  EXPECT_EQ(CFenetreRemplacement::Ouverte()->TxtStart().GetValue(), "158");
  // Not left to the following tests, which would find it still open; the pumping gives wxWidgets
  // the occasion to delete it.
  CFenetreRemplacement::Ouverte()->Destroy();
  nuvtest::PumpRounds(5);
}

TEST(CompareWindow, TheMenuOpensItAndItListsTheDifferencesOfTwoDatabases) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  CFenetre f;
  const std::string a = f.module.Dossier().File("a.qes"), b = f.module.Dossier().File("b.qes");
  // Makes two databases with one table each, a with "Questionnaire" and b with "Modalite". The
  // loop tells them apart by the address of the path, so each lacks the other's table.
  for (const std::string* chemin : {&a, &b}) {
    platform::jet::Database db = platform::jet::Database::Create(*chemin);
    platform::jet::TableDef t;
    t.name = chemin == &a ? "Questionnaire" : "Modalite";
    t.AddField("Code", platform::jet::FieldType::Long);
    db.CreateTable(t);
    // Closed here so that the compare window can open the files itself.
    db.Close();
  }
  EXPECT_TRUE(nuvtest::CMenuUser().ChooseMenuId(*f.frame, idCompareDB));
  CFenetreComparaison* w = CFenetreComparaison::Ouverte();
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return w->IsShownOnScreen(); }));
  EXPECT_EQ(w->GetTitle(), "Check database");
  auto& p = nuvtest::Prompter();
  p.AnswerFile({a});
  Cliquer(w->CmdDB1());
  // Waits until the chooser has taken its answer before the text box is read, as the click alone
  // does not guarantee it.
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return p.Pending() == 0u; }, 3000));
  EXPECT_EQ(w->TxtDB1().GetValue().utf8_string(), a);
  p.AnswerFile({b});
  Cliquer(w->CmdDB2());
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return p.Pending() == 0u; }, 3000));
  // A cancelled browse leaves the path as it was.
  p.AnswerFile({});
  Cliquer(w->CmdDB2());
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return p.Pending() == 0u; }, 3000));
  EXPECT_EQ(w->TxtDB2().GetValue().utf8_string(), b);
  Cliquer(w->CmdCompare());
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return !w->TxtResult().GetValue().empty(); }, 3000));
  // Both directions are reported: first what DB2 lacks, then what DB1 lacks, each line ended by
  // CRLF.
  EXPECT_EQ(w->TxtResult().GetValue().utf8_string(),
            "Table Questionnaire not present in DB2\r\nTable Modalite not present in DB1\r\n");
  nuvtest::KeepPicture(*w, "zuzevi-check-database");
  // A second path that names nothing: the engine's message in a warning box.
  w->TxtDB2().SetValue(wxString::FromUTF8(f.module.Dossier().File("absente.mdb")));
  p.AnswerMessage(IDOK, "Could not find file");
  Cliquer(w->CmdCompare());
  ASSERT_TRUE(nuvtest::PumpUntil([&] { return p.Pending() == 0u; }, 3000));
  EXPECT_EQ(p.History().back().type & MB_ICONWARNING, MB_ICONWARNING);
  // The earlier result has been cleared, so a failed comparison does not leave the old differences
  // beside the new paths.
  EXPECT_EQ(w->TxtResult().GetValue(), "");
  Cliquer(w->CmdClose());
  ASSERT_TRUE(nuvtest::PumpUntil([] { return CFenetreComparaison::Ouverte() == nullptr; }, 3000));
  // Comparing databases does not make either of them the open survey.
  EXPECT_EQ(CheminBaseEnquete, "");
}

TEST(HelpIndex, TheMenuOpensTheFirstHelpPageInTheBrowserOrSaysWhyNot) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  CFenetre f;
  std::vector<std::string> pages;
  bool reussit = true;
  // Takes the place of the program that would open the page, for the whole process. It records the
  // page and reports success or failure as reussit says. Both locals are captured by reference, so
  // changing reussit later changes the outcome.
  platform::files::SetAssociatedProgramOpener([&](const std::string& page, std::string* erreur) {
    pages.push_back(page);
    if (!reussit && erreur) *erreur = "no browser";
    return reussit;
  });
  EXPECT_TRUE(nuvtest::CMenuUser().ChooseMenuId(*f.frame, idAideIndex));
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_TRUE(pages[0].ends_with("/index.html")) << pages[0];
  std::string html;
  // Reads the very file the browser would have been given, which shows that the path leads to a
  // real page and not just to a plausible name.
  ASSERT_TRUE(platform::files::ReadFile(pages[0], html));
  for (const char* texte : {"<title>Aide de Nuvra Zuzevi</title>", "Check database", "Fixed Column Replace"})
    EXPECT_NE(html.find(texte), std::string::npos) << texte;
  // Without a browser the user is told.
  reussit = false;
  nuvtest::Prompter().AnswerMessage(IDOK, "no browser");
  EXPECT_TRUE(nuvtest::CMenuUser().ChooseMenuId(*f.frame, idAideIndex));
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  // The second attempt did reach the opener, so the message came from its failure and not from an
  // earlier check.
  EXPECT_EQ(pages.size(), 2u);
  // Must come before the end of the test: the function installed above refers to local variables
  // that are about to disappear.
  platform::files::SetAssociatedProgramOpener({});
}

// The sweep: the bar's menus without a survey, opened with the pointer and
// read as shown, in French and in English, each against its table in
// tests/menus/. One window for each language.
TEST(MainWindow, EveryMenuShownMatchesItsTableInBothLanguages) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  const struct {
    int language;
    const char* table;
  } cases[] = {{nuvsai::kLangueFrancais, "oldtools/shell/tests/menus/no-survey.fr.txt"},
               {nuvsai::kLangueAnglais, "oldtools/shell/tests/menus/no-survey.en.txt"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.table);
    // Two settings hold the language, one in nuvsai and one for the string tables. Both are set
    // before the window is built, so its menus are made in that language.
    nuvsai::NUVDefinirLangue(c.language);
    platform::strings::SetLanguage(c.language);
    {
      CFenetre f;
      // The menus are opened with the pointer, so the window has to be on the screen first.
      f.frame->Show();
      nuvtest::PumpRounds();
      nuvtest::ExpectShownAsTable(nuvtest::CMenuUser().ReadMenuBar(*f.frame), c.table);
    }
    // The fixture's Destroy() leaves the frame waiting for deletion; pumping here lets it go
    // before the window for the next language is made.
    nuvtest::PumpRounds();
  }
  // The language outlives the test, so French is set again for those that follow.
  nuvsai::NUVDefinirLangue(nuvsai::kLangueFrancais);
  platform::strings::SetLanguage(nuvsai::kLangueFrancais);
}

// The toolkit's own buttons (the file dialogs') speak the program's language.
TEST(MainWindow, TheToolkitsButtonsFollowTheProgramsLanguage) {
  const bool francais = TraduireBoutons(nuvsai::kLangueFrancais);
  if (!francais) {
    // Removes the translations just installed, on this early way out as at the end of the test, so
    // that later tests do not inherit them.
    wxTranslations::Set(nullptr);
    GTEST_SKIP() << "wxWidgets' French catalogue is not installed";
  }
  EXPECT_EQ(wxGetStockLabel(wxID_CANCEL, wxSTOCK_NOFLAGS), "Annuler");
  EXPECT_EQ(wxGetStockLabel(wxID_SAVE, wxSTOCK_NOFLAGS), "Enregistrer");
  // The file dialog's buttons are GTK's stock ones, translated by GTK.
  auto gtk = [](const char* texte) {
    // Looks the word up in GTK's own catalogue. gettext returns the text it was given when it has
    // no translation, so a missing one shows as the English word.
    std::string t = dgettext("gtk30", texte);
    // GTK marks the access key with an underscore, which is dropped: "_Cancel" in English becomes
    // "Cancel".
    std::erase(t, '_');
    return t;
  };
  if (nuvtest::HasDisplay()) {
    EXPECT_EQ(gtk("_Cancel"), "Annuler");
    EXPECT_EQ(gtk("_Open"), "Ouvrir");
    EXPECT_EQ(gtk("_Save"), "Enregistrer");
  }
  // Going back to English has to succeed as well, and must replace the French labels rather than
  // leave them in place.
  EXPECT_TRUE(TraduireBoutons(nuvsai::kLangueAnglais));
  EXPECT_EQ(wxGetStockLabel(wxID_CANCEL, wxSTOCK_NOFLAGS), "Cancel");
  if (nuvtest::HasDisplay()) EXPECT_EQ(gtk("_Cancel"), "Cancel");
  wxTranslations::Set(nullptr);
}
