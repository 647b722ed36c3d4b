// Zuzevi's imports and coding into a copy of the bundled sample that
// another program (Python's sqlite3) holds, in a write transaction, then
// exclusively: each from the real menus and keys, the shared wait window up
// while the window paints, Annuler (or the store's limit) gives one box in
// French naming the survey as held, the file byte for byte as it was; once
// the other program let go, the same command writes, as Python's sqlite3
// reads it back, and the sqlite3 shell finds the file whole.
#include <gtest/gtest.h>

#include <wx/listbox.h>
#include <wx/textctrl.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "oldtools/coding/DialoguesCodage.h"
#include "oldtools/coding/FenetreCodage.h"
#include "oldtools/coding/tests/CodageUtil.h"
#include "oldtools/import/SelectionSeparateur.h"
#include "oldtools/import/SelectionTable.h"
#include "oldtools/import/tests/ClasseurXls.h"
#include "oldtools/shell/Textes.h"
#include "oldtools/toolswindow/tests/OutilsOuverts.h"
#include "platform/files/Files.h"

using namespace zuzevi;
using nuvtest::HeldMode;

namespace {

// Python's sqlite3 on `chemin`: the first row `sql` gives, its columns
// joined by '|'.
std::string Python(const std::string& chemin, const std::string& sql) {
  const std::string commande = "python3 -c 'import sqlite3, sys\n"
                               "r = sqlite3.connect(sys.argv[1]).execute(sys.argv[2]).fetchone()\n"
                               "print(\"|\".join(str(v) for v in r))' '" +
                               chemin + "' \"" + sql + "\"";
  FILE* f = ::popen(commande.c_str(), "r");
  if (!f) return "no python";
  std::string lu;
  char tampon[512];
  while (std::fgets(tampon, sizeof tampon, f)) lu += tampon;
  ::pclose(f);
  if (!lu.empty() && lu.back() == '\n') lu.pop_back();
  return lu;
}

// A copy of the bundled sample (500 interviews), SEXE laid out in column 1
// for the fixed-width import, and Zuzevi's main window.
struct CEnqueteTenue : zuzevitest::CFenetrePrincipale {
  CEnqueteTenue() {
    chemin = module.Dossier().File("cafe.qes");
    std::filesystem::copy_file(nuvtest::BuildDir() + "samples/cafe.qes", chemin);
    platform::jet::Database::Open(chemin).Execute(
        "UPDATE Questionnaire SET ExpDebut = 1, ExpLongueur = 1 WHERE LibelleCourt = 'SEXE'");
    Montrer();
  }
  nuvtest::SHeldCommand Tenue(const std::string& fichier, HeldMode mode, const std::string& nom) const {
    return zuzevitest::EnqueteTenue(fichier, mode, "zuzevi_held_" + nom);
  }
};

const char* NomMode(HeldMode m) { return m == HeldMode::kWrite ? "write transaction" : "exclusive lock"; }

}  // namespace

// Each import of Fichier › Importer over the held survey (the four files,
// delimited text, an Access table, an Excel sheet): the new survey is built
// beside it and moved over it only once the other program let go (it was
// moved over the file another program was writing).
TEST(EnqueteTenue, AnImportOverAHeldSurveyWaitsAndReplacesItOnlyOnceFree) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  if (nuvtest::PythonWith("sqlite3").empty()) GTEST_SKIP() << "no Python with sqlite3";
  CEnqueteTenue e;
  const nuvtest::CTempFolder& dossier = e.module.Dossier();
  const std::string def = dossier.File("ENQ.def"), texte = dossier.File("clients.txt"), table = dossier.File("clients.mdb"),
                    classeur = dossier.File("clients.xls");
  ASSERT_TRUE(platform::files::WriteFileAtomic(def, "ENQUETE\r\n1\r\n2\r\n1\r\n2\r\n0\r\n0\r\nN\r\n1\r\n0\r\n1\r\n"));
  ASSERT_TRUE(platform::files::WriteFileAtomic(dossier.File("ENQ.col"), "AGE\r\n"));
  ASSERT_TRUE(platform::files::WriteFileAtomic(dossier.File("ENQ.dat"), "12345"));
  ASSERT_TRUE(platform::files::WriteFileAtomic(texte, "Ville;Age\r\nLyon;30\r\nParis;41\r\n"));
  {
    platform::jet::Database base = platform::jet::Database::Create(table);
    base.Execute("CREATE TABLE clients (Ville TEXT, Age LONG)");
    base.Execute("INSERT INTO clients VALUES ('Lyon', 30)");
    base.Execute("INSERT INTO clients VALUES ('Paris', 41)");
  }
  {
    zuzevitest::CClasseurXls x;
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
    ASSERT_TRUE(platform::files::WriteFileAtomic(classeur, x.Fichier()));
  }
  const auto separateurs = [] {
    zuzevitest::Repondre(kSelSeparateurDialogue, [](nuvtest::CDialogUser& u) {
      u.Click(kChkNom);
      u.Click(IDOK);
    });
  };
  struct {
    const char* nom;
    int commande;
    std::function<void()> source;  // the source chosen, and what its importer asks then
  } importeurs[] = {
      {"four_files", idImporterQuestion, [&] { nuvtest::Prompter().AnswerFile({def}); }},
      {"text", idImporterTexte,
       [&] {
         nuvtest::Prompter().AnswerFile({texte});
         separateurs();
       }},
      {"access", idImporterAccess,
       [&] {
         nuvtest::Prompter().AnswerFile({table});
         zuzevitest::Repondre(kSelTableDialogue, [](nuvtest::CDialogUser& u) {
           u.Click(kTxtTable);
           u.Type("clients");
           u.Key(WXK_RETURN);
         });
       }},
      {"excel", idImporterExcel,
       [&] {
         nuvtest::Prompter().AnswerFile({classeur});
         separateurs();
       }},
  };
  for (const auto& imp : importeurs) {
    SCOPED_TRACE(imp.nom);
    // A copy of the sample each: the one imported opens in the window.
    const std::string cible = dossier.File(std::string(imp.nom) + ".qes");
    std::filesystem::copy_file(e.chemin, cible);
    const auto importer = [&] { EXPECT_TRUE(nuvtest::CMenuUser().ChooseMenuId(*e.frame, imp.commande)); };
    const auto reponses = [&] {
      imp.source();
      nuvtest::Prompter().AnswerFile({cible});
      nuvtest::Prompter().AnswerMessage(IDYES, imp.nom);
    };
    struct {
      HeldMode mode;
      bool annuler;
    } cas[] = {{HeldMode::kWrite, true}, {HeldMode::kExclusive, true}, {HeldMode::kWrite, false}};
    for (const auto& c : cas) {
      // One import runs to the store's limit.
      if (!c.annuler && imp.commande != idImporterQuestion) continue;
      SCOPED_TRACE(std::string(NomMode(c.mode)) + (c.annuler ? ", Annuler" : ", past the limit"));
      nuvtest::SHeldCommand tenue = e.Tenue(cible, c.mode, std::string("import_") + imp.nom + (c.annuler ? "" : "_limit"));
      tenue.cancel = c.annuler;
      nuvtest::ExpectHeldCommand(tenue, [&]() -> wxWindow* { return e.frame; }, e.frame, reponses, importer);
    }
    EXPECT_EQ(Python(cible, "SELECT COUNT(*) FROM [NUV Reponse1]"), "500");
    reponses();
    importer();
    EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
    EXPECT_EQ(Python(cible, "SELECT COUNT(*) FROM [NUV Reponse1]"), "2");
    EXPECT_EQ(nuvtest::IntegrityOf(cible), "ok\n");
  }
}

// The tools window's Importer › Ascii à colonnes fixes into the held survey
// it has open. Held exclusively, the layout could not be read: that was
// told as "no layout", the survey never named.
TEST(EnqueteTenue, AFixedWidthImportIntoAHeldSurveyWaitsAndWritesOnceFree) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  if (nuvtest::PythonWith("sqlite3").empty()) GTEST_SKIP() << "no Python with sqlite3";
  CEnqueteTenue e;
  CFenetreOutils* w = e.Ouvrir();
  ASSERT_NE(w, nullptr);
  const std::string source = e.module.Dossier().File("fixe.txt");
  ASSERT_TRUE(platform::files::WriteFileAtomic(source, "2\r\n1\r\n"));
  const auto reponses = [&] { nuvtest::Prompter().AnswerFile({source}); };
  const auto importer = [&] { EXPECT_TRUE(zuzevitest::Choisir(*w, idOutilsImporterFixe)); };
  // Held exclusively, the layout's read waits already: no file is asked for.
  for (const HeldMode mode : {HeldMode::kWrite, HeldMode::kExclusive}) {
    SCOPED_TRACE(NomMode(mode));
    nuvtest::ExpectHeldCommand(e.Tenue(e.chemin, mode, "fixed_import"), [&]() -> wxWindow* { return w; }, w,
                               mode == HeldMode::kWrite ? std::function<void()>(reponses) : nullptr, importer);
  }
  reponses();
  nuvtest::Prompter().AnswerMessage(IDOK, FormaterTexteRessource(1374, {{"|1", 2.0}}));
  importer();
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  const std::string sexe = Python(e.chemin, "SELECT CodeQuestion FROM Questionnaire WHERE LibelleCourt = 'SEXE'");
  EXPECT_EQ(Python(e.chemin, "SELECT COUNT(*) FROM [NUV Reponse1]"), "502");
  EXPECT_EQ(Python(e.chemin, "SELECT GROUP_CONCAT([" + sexe + ";1]) FROM (SELECT * FROM [NUV Reponse1] ORDER BY Cle1 "
                             "DESC LIMIT 2)"),
            "1,2");
  EXPECT_EQ(nuvtest::IntegrityOf(e.chemin), "ok\n");
}

// Post-coding POURQUOI into POURQUOI_C while the survey is held: a response
// inserted (Insert), relabelled (Libellé) and an interview's codes saved
// (Enter) each wait, and
// leave the coding window as it was; once free, both are written. Their
// failures quoted the layer's English alone.
TEST(EnqueteTenue, PostCodingAHeldSurveyWaitsAndWritesOnceFree) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  if (nuvtest::PythonWith("sqlite3").empty()) GTEST_SKIP() << "no Python with sqlite3";
  CEnqueteTenue e;
  CFenetreOutils* w = e.Ouvrir();
  ASSERT_NE(w, nullptr);
  int pourquoi = -1;
  for (std::int16_t i = 0; i < NbQuestions; ++i)
    if (TabQuestions[static_cast<std::size_t>(i)].LibelleCourt == "POURQUOI") pourquoi = i;
  ASSERT_GE(pourquoi, 0);
  w->Selectionner(pourquoi);
  zuzevitest::Repondre(kCodageOuverteDialogue, [](nuvtest::CDialogUser& u) {
    u.Dialog().GotoDlgCtrl(kTxtRaccourci);
    u.Type("POURQUOI_C");
    u.Click(IDOK);
  });
  zuzevitest::Repondre(kCodageDialogue, [&](nuvtest::CDialogUser& u) {
    auto& d = u.Dialog();
    auto* liste = d.Item<wxListBox>(kLstModalite);
    auto position = [&] { return d.GetDlgItem(kLblPosition)->GetLabel().utf8_string(); };
    const auto saisir = [](const std::string& texte) {
      zuzevitest::Repondre(kSaisirChaineDialogue, [texte](nuvtest::CDialogUser& s) {
        s.Dialog().GotoDlgCtrl(kTxtChaine);
        s.Dialog().Item<wxTextCtrl>(kTxtChaine)->SelectAll();
        nuvtest::PumpRounds(2);
        s.Type(texte);
        s.Click(IDOK);
      });
    };
    const auto inserer = [&] {
      liste->SetFocus();
      u.Key(WXK_INSERT);
    };
    const auto coder = [&] {
      liste->SetFocus();
      u.Type("1");
      liste->SetFocus();
      u.Key(WXK_RETURN);
    };
    ASSERT_EQ(position(), "1 / 500");
    const auto fenetre = [&]() -> wxWindow* { return d.GetSafeHwnd(); };
    for (const HeldMode mode : {HeldMode::kWrite, HeldMode::kExclusive}) {
      SCOPED_TRACE(NomMode(mode));
      const unsigned avant = liste->GetCount();
      nuvtest::ExpectHeldCommand(e.Tenue(e.chemin, mode, "coding_insert"), fenetre, d.GetSafeHwnd(),
                                 [&] { saisir("Gout"); }, inserer);
      EXPECT_EQ(liste->GetCount(), avant) << "a response shows that was not written";
    }
    const unsigned avant = liste->GetCount();
    saisir("Gout");
    inserer();
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return liste->GetCount() == avant + 1; }));
    // Its label changed (the Libellé button) while the survey is held.
    const auto renommer = [&] {
      zuzevitest::CliquerEntree(*liste, 0);
      u.Click(kCmdLibelle);
    };
    for (const HeldMode mode : {HeldMode::kWrite, HeldMode::kExclusive}) {
      SCOPED_TRACE(std::string("relabel, ") + NomMode(mode));
      nuvtest::ExpectHeldCommand(e.Tenue(e.chemin, mode, "coding_relabel"), fenetre, d.GetSafeHwnd(),
                                 [&] { saisir("Arome"); }, renommer);
      EXPECT_EQ(liste->GetString(0).utf8_string(), "1 - Gout") << "a label shows that was not written";
      // The click chose the entry: taken off again.
      if (liste->IsSelected(0)) zuzevitest::CliquerEntree(*liste, 0);
    }
    saisir("Arome");
    renommer();
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return liste->GetString(0).utf8_string() == "1 - Arome"; }));
    if (liste->IsSelected(0)) zuzevitest::CliquerEntree(*liste, 0);
    struct {
      HeldMode mode;
      bool annuler;
    } cas[] = {{HeldMode::kWrite, true}, {HeldMode::kExclusive, true}, {HeldMode::kExclusive, false}};
    for (const auto& c : cas) {
      SCOPED_TRACE(std::string(NomMode(c.mode)) + (c.annuler ? ", Annuler" : ", past the limit"));
      nuvtest::SHeldCommand tenue = e.Tenue(e.chemin, c.mode, c.annuler ? "coding_save" : "coding_save_limit");
      tenue.cancel = c.annuler;
      nuvtest::ExpectHeldCommand(tenue, fenetre, d.GetSafeHwnd(), {}, coder);
      EXPECT_EQ(position(), "1 / 500") << "the coding went on past a save that was not written";
      // The code typed is still chosen: typed again, it would be taken off.
      EXPECT_TRUE(liste->IsSelected(0));
      liste->SetFocus();
      u.Type("1");
      ASSERT_TRUE(nuvtest::PumpUntil([&] { return !liste->IsSelected(0); }));
    }
    coder();
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return position() == "2 / 500"; }));
    EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
    u.Click(IDCANCEL);
  });
  EXPECT_TRUE(zuzevitest::Choisir(*w, idOutilsCoderOuverte));
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  // What Python reads: the response, and the first interview coded with it.
  const std::string code = Python(e.chemin, "SELECT CodeQuestion, NroTableReponse FROM Questionnaire WHERE "
                                            "LibelleCourt = 'POURQUOI_C'");
  const std::string question = code.substr(0, code.find('|')), table = code.substr(code.find('|') + 1);
  EXPECT_EQ(Python(e.chemin, "SELECT m.LibelleModalite FROM Modalite m, [NUV Reponse" + table + "] r WHERE m.CodeQuestion = " +
                                 question + " AND m.CodeModalite = r.[" + question + ";1] ORDER BY r.Cle1 LIMIT 1"),
            "Arome");
  EXPECT_EQ(nuvtest::IntegrityOf(e.chemin), "ok\n");
}
