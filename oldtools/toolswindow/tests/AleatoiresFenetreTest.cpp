// "Interviews aléatoires" from the tools window's menu: the count typed in
// the text input, the interviews written with their seeds and loop rows,
// and a refused count.
#include <gtest/gtest.h>
#include <wx/dialog.h>
#include <wx/uiaction.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>

#include "nuvcmn/Questionnaire.h"
#include "oldtools/saisie/SaisieSimulee.h"
#include "oldtools/shell/Textes.h"
#include "oldtools/toolswindow/Dialogues.h"
#include "oldtools/toolswindow/tests/OutilsOuverts.h"
#include "platform/jet/Database.h"
#include "platform/ui/testing/KeepPicture.h"
#include "samples/SampleFieldwork.h"
#include "samples/SampleFixture.h"

using namespace zuzevi;
namespace jet = platform::jet;

namespace {

void Taper(platform::ui::CTestPrompter& p, const std::string& nombre) {
  p.AnswerDialog(
      [nombre](platform::ui::CModalWindow& w) {
        nuvtest::CDialogUser u(w);
        ASSERT_TRUE(u.Ready());
        EXPECT_EQ(u.Dialog().GetDlgItemText(kTxtChaine), "100");
        nuvtest::KeepPicture(*u.Dialog().GetSafeHwnd(), "zuzevi-random-interviews-count");
        // The whole text is selected: typing replaces it.
        u.Type(nombre);
        u.Key(WXK_RETURN);
        u.WaitClosed();
      },
      kSaisirChaineDialogue);
}

// The run's progress window, watched at every idle time while the command
// runs (the run lets the windows answer after each interview): seen in
// front of the tools window, the other windows disabled, and Annuler
// clicked with the mouse once it shows `cliquerA` interviews done (never
// when 0).
struct CSurveillance {
  wxWindow* outils;
  int cliquerA;
  bool vue = false, devant = true, cliquee = false, dedans = false;
  int dernier = 0, survol = 0;
  wxUIActionSimulator souris;
  CSurveillance(wxWindow* w, int a) : outils(w), cliquerA(a) {
    wxTheApp->Bind(wxEVT_IDLE, &CSurveillance::Inactif, this);
  }
  ~CSurveillance() { wxTheApp->Unbind(wxEVT_IDLE, &CSurveillance::Inactif, this); }
  void Inactif(wxIdleEvent& e) {
    e.Skip();
    // The test's own rounds below bring idle times too.
    if (dedans) return;
    dedans = true;
    Regarder();
    dedans = false;
  }
  static wxDialog* Fenetre() {
    std::string titre = LireTexteRessource(2141);
    std::erase(titre, '&');
    for (wxWindow* t : wxTopLevelWindows)
      if (auto* d = dynamic_cast<wxDialog*>(t); d && d->IsShown() && d->GetTitle().utf8_string() == titre) return d;
    return nullptr;
  }
  void Regarder() {
    wxDialog* d = Fenetre();
    if (!d) return;
    vue = true;
    devant = devant && d->GetParent() == outils && d->IsEnabled() && !outils->IsEnabled();
    wxWindow* texte = d->FindWindow(platform::ui::CDialog::WxIdOf(kLblProgression));
    int fait = 0, total = 0;
    if (texte && std::sscanf(texte->GetLabel().utf8_string().c_str(), "%d / %d", &fait, &total) == 2)
      dernier = fait;
    if (cliquerA <= 0 || cliquee || fait < cliquerA) return;
    wxWindow* annuler = d->FindWindow(platform::ui::CDialog::WxIdOf(IDCANCEL));
    if (!annuler) return;
    // The pointer enters the button, two interviews later it clicks; the
    // test's rounds deliver the events, as for a modal dialog.
    if (survol == 0) {
      survol = fait;
      nuvtest::KeepPicture(*d, "zuzevi-random-interviews-progress");
      souris.MouseMove(annuler->ClientToScreen(wxPoint(annuler->GetSize().x / 2, annuler->GetSize().y / 2)));
      nuvtest::PumpRounds(3);
    } else if (fait >= survol + 2) {
      cliquee = true;
      souris.MouseClick();
      nuvtest::PumpRounds(3);
    }
  }
};

long Interviews(const std::string& chemin) {
  jet::Database base = jet::Database::Open(chemin, true);
  return base.OpenRecordset(NomTableReponse(1), jet::dbOpenTable).RecordCount();
}

}  // namespace

TEST(AleatoiresFenetre, TheMenuWritesTheInterviewsTyped) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  zuzevitest::COutilsOuverts f;
  CFenetreOutils* w = f.Ouvrir();
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(w->MenuActif(idOutilsInterviewsAleatoires));
  auto& p = nuvtest::Prompter();
  Taper(p, "7");
  EXPECT_TRUE(zuzevitest::Choisir(*w, idOutilsInterviewsAleatoires));
  EXPECT_EQ(p.Pending(), 0u);
  {
    jet::Database base = jet::Database::Open(f.chemin, true);
    jet::Recordset t1 = base.OpenRecordset(NomTableReponse(1), jet::dbOpenTable);
    std::set<std::int32_t> graines;
    long n = 0;
    for (t1.MoveFirst(); !t1.IsEOF(); t1.MoveNext(), ++n) {
      graines.insert(t1.GetField("Seed").ToLong(0));
      const double sexe = t1.GetField("20;1").ToDouble(0);
      EXPECT_TRUE(sexe == 21 || sexe == 22) << sexe;
    }
    EXPECT_EQ(n, 7);
    EXPECT_EQ(graines.size(), 7u);
    // Both products of the loop, for every interview.
    EXPECT_EQ(base.OpenRecordset(NomTableReponse(2), jet::dbOpenTable).RecordCount(), 14);
  }
  // A count that is no number, or not above 0, is refused and writes nothing.
  for (const char* refuse : {"abc", "0"}) {
    Taper(p, refuse);
    p.AnswerMessage(IDOK, LireTexteRessource(2140));
    EXPECT_TRUE(zuzevitest::Choisir(*w, idOutilsInterviewsAleatoires));
    EXPECT_EQ(p.Pending(), 0u) << refuse;
    EXPECT_EQ(p.History().back().type, static_cast<unsigned>(MB_OK)) << refuse;
  }
  jet::Database base = jet::Database::Open(f.chemin, true);
  EXPECT_EQ(base.OpenRecordset(NomTableReponse(1), jet::dbOpenTable).RecordCount(), 7);
}

TEST(AleatoiresFenetre, AThousandInterviewsOnACopyOfTheSample) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  std::string erreur;
  std::unique_ptr<CQuestionnaire> echantillon = nuvtest::LoadBundledSample(erreur);
  if (!echantillon) GTEST_SKIP() << erreur;
  zuzevitest::COutilsOuverts f;
  f.chemin = f.module.Dossier().File("cafe.qes");
  ASSERT_TRUE(echantillon->SaveToQesFormat(f.chemin));
  nuvsample::SFieldwork terrain;
  ASSERT_TRUE(nuvsample::RunFieldwork(f.chemin, 20, terrain)) << terrain.error;
  CFenetreOutils* w = f.Ouvrir();
  ASSERT_NE(w, nullptr);
  long avant = 0;
  {
    jet::Database base = jet::Database::Open(f.chemin, true);
    avant = base.OpenRecordset(NomTableReponse(1), jet::dbOpenTable).RecordCount();
  }
  auto& p = nuvtest::Prompter();
  Taper(p, "1000");
  {
    CSurveillance s(w, 0);
    EXPECT_TRUE(zuzevitest::Choisir(*w, idOutilsInterviewsAleatoires));
    EXPECT_TRUE(s.vue);
    EXPECT_TRUE(s.devant);
    EXPECT_GT(s.dernier, 0);
  }
  EXPECT_EQ(CSurveillance::Fenetre(), nullptr);
  EXPECT_TRUE(w->IsEnabled());
  EXPECT_EQ(p.Pending(), 0u);
  EXPECT_TRUE(p.History().empty() ||
              p.History().back().kind != platform::ui::CTestPrompter::Kind::Message);
  jet::Database base = jet::Database::Open(f.chemin, true);
  jet::Recordset t1 = base.OpenRecordset(NomTableReponse(1), jet::dbOpenTable);
  EXPECT_EQ(t1.RecordCount(), avant + 1000);
  std::set<std::int32_t> graines;
  for (t1.MoveFirst(); !t1.IsEOF(); t1.MoveNext())
    if (!t1.GetField("Seed").IsNull()) graines.insert(t1.GetField("Seed").ToLong(0));
  EXPECT_GT(graines.size(), 990u);
  // Python's sqlite3: every interview has one MOMENTS row per time of day
  // (or none when skipped) and one BOUCLEMARQUE row per brand chosen at
  // BUES, whose slots list those brands in their order.
  const std::string script = f.module.Dossier().File("boucles.py");
  std::ofstream(script) << R"(import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
q = {r[0]: r[1:] for r in db.execute('SELECT LibelleCourt, CodeQuestion, NbMaxReponse, NroTableReponseBoucle FROM Questionnaire')}
cols = [r[1] for r in db.execute('PRAGMA table_info("NUV Reponse1")')]
def creneaux(nom, l):
    code, n, _ = q[nom]
    return [v for v in (l[cols.index('%d;%d' % (code, k))] for k in range(1, n + 1)) if v is not None and v != -2]
def rangs(nom, cle):
    return sorted(c for (c,) in db.execute('SELECT Cle2 FROM "NUV Reponse%d" WHERE Cle1 = ?' % q[nom][2], (cle,)))
moments = sorted(c for (c,) in db.execute('SELECT CodeModalite FROM Modalite WHERE CodeQuestion = ?', (q['MOMENTS'][0],)))
marques = 0
lignes = db.execute('SELECT * FROM "NUV Reponse1"').fetchall()
for l in lignes:
    cle = l[cols.index('Cle1')]
    bues = creneaux('BUES', l)
    if creneaux('BOUCLEMARQUE', l) != bues or rangs('BOUCLEMARQUE', cle) != sorted(bues):
        sys.exit('%d: BOUCLEMARQUE %r, rows %r, BUES %r' % (cle, creneaux('BOUCLEMARQUE', l), rangs('BOUCLEMARQUE', cle), bues))
    m = creneaux('MOMENTS', l)
    if (sorted(m) if m else []) not in ([], moments) or rangs('MOMENTS', cle) != sorted(m):
        sys.exit('%d: MOMENTS %r, rows %r' % (cle, m, rangs('MOMENTS', cle)))
    marques += len(bues)
# Most drinkers drink several brands.
if marques <= len(lignes): sys.exit('only %d brands in %d interviews' % (marques, len(lignes)))
)";
  EXPECT_EQ(std::system(("python3 " + script + " " + f.chemin).c_str()), 0);
}

// Annuler stops the run between two interviews: those written stay, each
// with all its loop rows, and the progress window goes.
TEST(AleatoiresFenetre, AnnulerKeepsTheWholeInterviewsWritten) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  std::string erreur;
  std::unique_ptr<CQuestionnaire> echantillon = nuvtest::LoadBundledSample(erreur);
  if (!echantillon) GTEST_SKIP() << erreur;
  zuzevitest::COutilsOuverts f;
  f.chemin = f.module.Dossier().File("cafe.qes");
  ASSERT_TRUE(echantillon->SaveToQesFormat(f.chemin));
  nuvsample::SFieldwork terrain;
  ASSERT_TRUE(nuvsample::RunFieldwork(f.chemin, 20, terrain)) << terrain.error;
  CFenetreOutils* w = f.Ouvrir();
  ASSERT_NE(w, nullptr);
  const long avant = Interviews(f.chemin);
  auto& p = nuvtest::Prompter();
  Taper(p, "1000");
  {
    CSurveillance s(w, 20);
    EXPECT_TRUE(zuzevitest::Choisir(*w, idOutilsInterviewsAleatoires));
    ASSERT_TRUE(s.cliquee);
    EXPECT_TRUE(s.devant);
  }
  EXPECT_EQ(p.Pending(), 0u);
  EXPECT_EQ(CSurveillance::Fenetre(), nullptr);
  EXPECT_TRUE(w->IsEnabled());
  const long ecrits = Interviews(f.chemin) - avant;
  EXPECT_GE(ecrits, 20);
  EXPECT_LT(ecrits, 1000);
  // Python's sqlite3: every loop row has its interview.
  const std::string script = f.module.Dossier().File("entiers.py");
  std::ofstream(script) << R"(import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
cles = {c for (c,) in db.execute('SELECT Cle1 FROM "NUV Reponse1"')}
n = 2
while db.execute("SELECT COUNT(*) FROM sqlite_master WHERE name = 'NUV Reponse%d'" % n).fetchone()[0]:
    for (c,) in db.execute('SELECT DISTINCT Cle1 FROM "NUV Reponse%d"' % n):
        if c not in cles: sys.exit('loop row %d without its interview' % c)
    n += 1
)";
  EXPECT_EQ(std::system(("python3 " + script + " " + f.chemin).c_str()), 0);
}
