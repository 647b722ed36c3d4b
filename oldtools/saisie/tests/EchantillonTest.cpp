// Random interviews on a copy of the bundled sample (with fieldwork
// interviews in it): each one written is replayed through a fresh walk of
// its seed, which must stop where it stopped and leave answers in the
// database exactly where it asked; a fixed clock repeats the run byte for
// byte, and a run killed at a random moment leaves whole interviews only.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <set>

#include "nuvcmn/Questionnaire.h"
#include "oldtools/saisie/Ecriture.h"
#include "oldtools/saisie/Parcours.h"
#include "oldtools/saisie/SaisieSimulee.h"
#include "oldtools/saisie/tests/Fixture.h"
#include "platform/jet/Database.h"
#include "samples/SampleFieldwork.h"
#include "samples/SampleFixture.h"

using namespace zuzevi;
using namespace zuzevitest;
namespace jet = platform::jet;

namespace {

struct Interview {
  std::int32_t cle = 0;
  std::int32_t graine = 0;
  std::vector<std::pair<std::int32_t, std::string>> reponses;  // stop, answer stored
  std::vector<EntreeParcours> parcours;
};

// The walk of the tools window, with what each interview did kept aside.
class CSaisieGardee : public CSaisieParcours {
 public:
  std::vector<Interview> interviews;
  void CommencerSaisie(bool ordres, std::int32_t graine) override {
    CSaisieParcours::CommencerSaisie(ordres, graine);
    m_courante = Interview{};
    m_courante.graine = graine;
  }
  void StockerReponseSaisie(std::int32_t p, const std::string& r, bool repondu) override {
    m_courante.reponses.emplace_back(p, r);
    CSaisieParcours::StockerReponseSaisie(p, r, repondu);
  }
  bool EcrireInterviewSaisie() override {
    m_courante.cle = EcrireInterviewAleatoire();
    m_courante.parcours.assign(Parcours.begin(), Parcours.begin() + NbEntreesParcours);
    interviews.push_back(m_courante);
    return m_courante.cle != -1;
  }

 private:
  Interview m_courante;
};

std::string Echantillon(const CModule& module, const std::string& nom, int interviews = 40) {
  std::string erreur;
  std::unique_ptr<CQuestionnaire> q = nuvtest::LoadBundledSample(erreur);
  if (!q) return {};
  const std::string chemin = module.Dossier().File(nom);
  EXPECT_TRUE(q->SaveToQesFormat(chemin));
  nuvsample::SFieldwork terrain;
  EXPECT_TRUE(nuvsample::RunFieldwork(chemin, interviews, terrain)) << terrain.error;
  return chemin;
}

void Ouvrir(const std::string& chemin) {
  RemettreParcours();
  ViderQuestionnaire();
  CheminBaseEnquete = chemin;
  std::string erreur;
  ASSERT_TRUE(LireQuestionnaire(&erreur)) << erreur;
  PreparerFiltres();
}

bool Demander(const char* nombre) {
  Echange.SaisieValeur = nombre;
  return true;
}

// Every row of the response tables whose interview key is above `apres`.
std::string Lignes(const std::string& chemin, std::int32_t apres) {
  jet::Database base = jet::Database::Open(chemin, true);
  std::string out;
  for (std::int16_t t = 1; t <= DonnerNbreTablesReponse(); ++t) {
    jet::Recordset rs = base.OpenRecordset(NomTableReponse(t), jet::dbOpenTable);
    rs.SetIndex("PrimaryKey");
    for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext()) {
      if (rs.GetField("Cle1").ToLong(0) <= apres) continue;
      out += std::to_string(t) + ":";
      for (int i = 0; i < rs.FieldCount(); ++i)
        out += (rs.GetField(i).IsNull() ? "-" : rs.GetField(i).ToText()) + "|";
      out += "\n";
    }
  }
  return out;
}

std::int32_t DerniereCle(const std::string& chemin) {
  jet::Database base = jet::Database::Open(chemin, true);
  jet::Recordset rs = base.OpenRecordset("SELECT MAX(Cle1) AS m FROM [" + NomTableReponse(1) + "]");
  return rs.IsEOF() ? 0 : rs.GetField("m").ToLong(0);
}

bool DansUneBoucle(const std::vector<EntreeParcours>& p, std::int32_t e) {
  for (std::int32_t k = p[static_cast<std::size_t>(e)].EntreeParent; k >= 0;
       k = p[static_cast<std::size_t>(k)].EntreeParent)
    if (TabQuestions[static_cast<std::size_t>(p[static_cast<std::size_t>(k)].IndiceQuestion)]
            .PictureType == 2)
      return true;
  return false;
}

// Python's sqlite3 over the interviews above `apres`: those whose FREQ is
// "Jamais" or whose AGE is under 18 have no MOMENTS answer and no row of a
// loop table; a "Jamais" interview answers nothing between FREQ and MACHINE
// but TASSES (set to 0) and answers MACHINE. Prints the faults, then the
// counts of "Jamais" and under-18 interviews.
std::string VerifierSauts(const CModule& module, const std::string& chemin, std::int32_t apres) {
  const std::string script = module.Dossier().File("sauts.py");
  std::ofstream(script) << R"(import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
apres = int(sys.argv[2])
rows = db.execute('SELECT LibelleCourt, CodeQuestion, PictureType, NroTableReponse, NroTableReponseBoucle '
                  'FROM Questionnaire WHERE EstSupprime = 0 ORDER BY OrdreQuestion').fetchall()
noms = [r[0] for r in rows]
q = {r[0]: r for r in rows}
boucles = sorted({r[4] for r in rows if r[2] == 2 and r[4] and r[4] > 1})
def ligne(t, cle):
    c = db.execute('SELECT * FROM "NUV Reponse%d" WHERE Cle1 = ?' % t, (cle,))
    v = c.fetchone()
    return dict(zip([d[0] for d in c.description], v)) if v else {}
def valeurs(nom, cle):
    r = q[nom]
    return [v for c, v in ligne(r[3], cle).items() if c.startswith('%d;' % r[1]) and not c.endswith(';0')]
def pose(v):
    return v is not None and v != -2
jamais = db.execute("SELECT CodeModalite FROM Modalite WHERE CodeQuestion = ? AND LibelleModalite = 'Jamais'",
                    (q['FREQ'][1],)).fetchone()[0]
entre = [r[0] for r in rows[noms.index('FREQ') + 1:noms.index('MACHINE')]
         if r[0] != 'TASSES' and r[2] != 0 and r[3] not in boucles]
fautes = []
nj = nm = 0
for (cle,) in db.execute('SELECT Cle1 FROM "NUV Reponse1" WHERE Cle1 > ? ORDER BY Cle1', (apres,)).fetchall():
    age = valeurs('AGE', cle)[0]
    freq = valeurs('FREQ', cle)[0]
    moins = age is not None and age < 18
    if freq == jamais: nj += 1
    if moins: nm += 1
    if not moins and freq != jamais: continue
    if any(pose(v) for v in valeurs('MOMENTS', cle)): fautes.append('%d MOMENTS %r' % (cle, valeurs('MOMENTS', cle)))
    for t in boucles:
        n = db.execute('SELECT COUNT(*) FROM "NUV Reponse%d" WHERE Cle1 = ?' % t, (cle,)).fetchone()[0]
        if n: fautes.append('%d: %d rows in NUV Reponse%d' % (cle, n, t))
    if moins: continue
    for nom in entre:
        if any(pose(v) for v in valeurs(nom, cle)): fautes.append('%d %s %r' % (cle, nom, valeurs(nom, cle)))
    if not any(pose(v) for v in valeurs('MACHINE', cle)): fautes.append('%d MACHINE not asked' % cle)
for f in fautes[:20]: print(f)
print('jamais %d moins %d' % (nj, nm))
)";
  FILE* f = popen(("python3 " + script + " " + chemin + " " + std::to_string(apres)).c_str(), "r");
  std::string out;
  if (!f) return "python3 does not start";
  char tampon[4096];
  while (fgets(tampon, sizeof tampon, f)) out += tampon;
  if (pclose(f) != 0) out += "python3 failed\n";
  return out;
}

// Python's sqlite3 over the entered interviews (keys up to `apres`) and the
// random ones: in the "Jamais" and the under-18 interviews, every column the
// entered ones all leave Null or all -2 holds the same in the random ones
// (and a loop table no row for them); TASSES is 0 for a random "Jamais".
// Prints the faults, then the counts and the dates the random ones hold.
std::string ComparerGenres(const CModule& module, const std::string& chemin, std::int32_t apres) {
  const std::string script = module.Dossier().File("genres.py");
  std::ofstream(script) << R"(import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
apres = int(sys.argv[2])
q = {r[0]: r for r in db.execute('SELECT LibelleCourt, CodeQuestion, TypeQuestion FROM Questionnaire')}
jamais = db.execute("SELECT CodeModalite FROM Modalite WHERE CodeQuestion = ? AND LibelleModalite = 'Jamais'",
                    (q['FREQ'][1],)).fetchone()[0]
tables = [r[0] for r in db.execute("SELECT name FROM sqlite_master WHERE type = 'table' AND name LIKE 'NUV Reponse%'")]
def genre(v):
    return 'null' if v is None else '-2' if v == -2 else 'value'
groupes = {}
t1 = db.execute('SELECT Cle1, [%d;1], [%d;1], [%d;1] FROM "NUV Reponse1"' % (q['AGE'][1], q['FREQ'][1], q['TASSES'][1]))
fautes = []
for cle, age, freq, tasses in t1.fetchall():
    g = 'moins' if age is not None and age < 18 else 'jamais' if freq == jamais else None
    if g is None: continue
    groupes.setdefault((g, cle > apres), []).append(cle)
    if g == 'jamais' and cle > apres and tasses != 0: fautes.append('%d TASSES %r' % (cle, tasses))
vus = {}
for t in tables:
    cols = [r[1] for r in db.execute('PRAGMA table_info("%s")' % t)]
    for (g, aleatoire), cles in groupes.items():
        for cle in cles:
            lignes = db.execute('SELECT * FROM "%s" WHERE Cle1 = ?' % t, (cle,)).fetchall()
            vus.setdefault((g, t, 'rows'), {}).setdefault(aleatoire, set()).add(len(lignes) > 0)
            for l in lignes:
                for c, v in zip(cols, l):
                    if c.startswith('Cle') or c == 'Ordre' or ';' not in c: continue
                    vus.setdefault((g, t, c), {}).setdefault(aleatoire, set()).add(genre(v))
comparees = 0
for (g, t, c), k in sorted(vus.items()):
    saisis, aleatoires = k.get(False, set()), k.get(True, set())
    if len(saisis) != 1 or saisis <= {'value', True}: continue
    comparees += 1
    if aleatoires and aleatoires != saisis: fautes.append('%s %s %s: entered %r, random %r' % (g, t, c, saisis, aleatoires))
dates = 0
for n, r in q.items():
    if r[2] != 3: continue
    for t in tables:
        if '%d;1' % r[1] in [x[1] for x in db.execute('PRAGMA table_info("%s")' % t)]:
            dates += db.execute('SELECT COUNT(*) FROM "%s" WHERE Cle1 > ? AND [%d;1] IS NOT NULL' % (t, r[1]), (apres,)).fetchone()[0]
for f in fautes[:30]: print(f)
print('groups %s compared %d dates %d' % (' '.join('%s%s=%d' % (g, '*' if a else '', len(c)) for (g, a), c in sorted(groupes.items())), comparees, dates))
)";
  FILE* f = popen(("python3 " + script + " " + chemin + " " + std::to_string(apres)).c_str(), "r");
  std::string out;
  if (!f) return "python3 does not start";
  char tampon[4096];
  while (fgets(tampon, sizeof tampon, f)) out += tampon;
  if (pclose(f) != 0) out += "python3 failed\n";
  return out;
}

// Python's sqlite3 over every interview, entered (keys up to `apres`) and
// random: each loop of the sample has, per interview, one row per answer
// that drives it and its slots list those answers (MOMENTS: every time of
// day, or none when the loop is skipped; BOUCLEMARQUE: the brands chosen
// at BUES, in their order); in the loop rows, the random interviews hold
// only kinds of value the entered ones hold (open texts aside: random
// interviews draw none). Prints the faults, then the rows per group.
std::string VerifierBoucles(const CModule& module, const std::string& chemin, std::int32_t apres) {
  const std::string script = module.Dossier().File("boucles.py");
  std::ofstream(script) << R"(import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
apres = int(sys.argv[2])
# loop: the question whose answers drive it, None when its own responses do
boucles = {'MOMENTS': None, 'BOUCLEMARQUE': 'BUES'}
q = {r[0]: r for r in db.execute('SELECT LibelleCourt, CodeQuestion, NroTableReponse, NroTableReponseBoucle, NbMaxReponse, PictureType FROM Questionnaire WHERE EstSupprime = 0')}
ouvertes = {'%d' % c for (c,) in db.execute('SELECT CodeQuestion FROM Questionnaire WHERE TypeQuestion = 4')}
fautes = []
autres = sorted(n for n, r in q.items() if r[5] == 2 and n not in boucles)
if autres: fautes.append('loops not in the table: %r' % autres)
def colonnes(t):
    return [r[1] for r in db.execute('PRAGMA table_info("NUV Reponse%d")' % t)]
def creneaux(nom, ligne, cols):
    r = q[nom]
    return [ligne[cols.index('%d;%d' % (r[1], k))] for k in range(1, r[4] + 1) if '%d;%d' % (r[1], k) in cols]
def donnees(v):
    return [x for x in v if x is not None and x != -2]
t1 = colonnes(1)
lignes = {l[t1.index('Cle1')]: l for l in db.execute('SELECT * FROM "NUV Reponse1"')}
def genre(v):
    return 'null' if v is None else '-2' if v == -2 else 'value'
compte = {}
for nom, source in boucles.items():
    r = q[nom]
    propres = sorted(c for (c,) in db.execute('SELECT CodeModalite FROM Modalite WHERE CodeQuestion = ?', (r[1],)))
    rangs = {}
    for cle, cle2 in db.execute('SELECT Cle1, Cle2 FROM "NUV Reponse%d" ORDER BY Cle1, Ordre' % r[3]):
        rangs.setdefault(cle, []).append(cle2)
    for cle, l in lignes.items():
        aleatoire = cle > apres
        vus = donnees(creneaux(nom, l, t1))
        if source is None:
            attendus = vus if sorted(vus) == propres else []
            if vus and not attendus: fautes.append('%d %s slots %r' % (cle, nom, vus))
        else:
            attendus = donnees(creneaux(source, l, t1))
            if vus != attendus: fautes.append('%d %s slots %r, %s %r' % (cle, nom, vus, source, attendus))
        ici = rangs.get(cle, [])
        if sorted(ici) != sorted(attendus): fautes.append('%d %s rows %r for %r' % (cle, nom, ici, attendus))
        k = compte.setdefault((nom, aleatoire), [0, 0])
        k[0] += 1
        k[1] += len(ici)
    cols = colonnes(r[3])
    kinds = {}
    for l in db.execute('SELECT * FROM "NUV Reponse%d"' % r[3]):
        aleatoire = l[cols.index('Cle1')] > apres
        for c, v in zip(cols, l):
            if c.startswith('Cle') or c == 'Ordre' or c.endswith(';0') or c.split(';')[0] in ouvertes: continue
            kinds.setdefault(c, {}).setdefault(aleatoire, set()).add(genre(v))
    for c, k in sorted(kinds.items()):
        if not k.get(True, set()) <= k.get(False, set()):
            fautes.append('%s %s: entered %r, random %r' % (nom, c, k.get(False), k.get(True)))
for f in fautes[:30]: print(f)
print(' '.join('%s%s=%d/%d' % (n, '*' if a else '', k[0], k[1]) for (n, a), k in sorted(compte.items())))
)";
  FILE* f = popen(("python3 " + script + " " + chemin + " " + std::to_string(apres)).c_str(), "r");
  std::string out;
  if (!f) return "python3 does not start";
  char tampon[4096];
  while (fgets(tampon, sizeof tampon, f)) out += tampon;
  if (pclose(f) != 0) out += "python3 failed\n";
  return out;
}

}  // namespace

// The sample's 500 entered interviews against 1,000 random ones: the same
// kinds of value in every column a routing skips, the value a routing set
// kept past a later skip, and dates answered.
TEST(Echantillon, RandomInterviewsHoldWhatEnteredOnesHoldWhereTheyAreSkipped) {
  CModule module;
  const std::string chemin = Echantillon(module, "cafe.qes", 500);
  if (chemin.empty()) GTEST_SKIP() << "the bundled sample is not known";
  Ouvrir(chemin);
  const std::int32_t avant = DerniereCle(chemin);
  CSaisieParcours saisie;
  CRandomSequence hasard(20261230);
  ASSERT_EQ(GenererInterviewsAleatoires(saisie, hasard, [] { return Demander("1000"); }).ecrits, 1000);
  const std::string dit = ComparerGenres(module, chemin, avant);
  std::cout << dit;
  const std::size_t fin = dit.find("groups ");
  ASSERT_NE(fin, std::string::npos) << dit;
  EXPECT_EQ(fin, 0u) << dit;
  int compare = 0, dates = 0;
  ASSERT_EQ(std::sscanf(dit.c_str() + dit.find("compared "), "compared %d dates %d", &compare, &dates), 2) << dit;
  EXPECT_GT(compare, 100);
  EXPECT_GT(dates, 1000);

  // Every loop walked over every answer that drives it, in the entered
  // interviews and the random ones alike.
  const std::string boucles = VerifierBoucles(module, chemin, avant);
  std::cout << boucles;
  ASSERT_EQ(boucles.find("BOUCLEMARQUE="), 0u) << boucles;
  int n[4][2] = {};
  ASSERT_EQ(std::sscanf(boucles.c_str(), "BOUCLEMARQUE=%d/%d BOUCLEMARQUE*=%d/%d MOMENTS=%d/%d MOMENTS*=%d/%d",
                        &n[0][0], &n[0][1], &n[1][0], &n[1][1], &n[2][0], &n[2][1], &n[3][0], &n[3][1]),
            8)
      << boucles;
  EXPECT_EQ(n[1][0], 1000);
  // Several brands per respondent who drinks: far more rows than interviews.
  EXPECT_GT(n[1][1], 1500) << boucles;
  EXPECT_GT(n[3][1], 2000) << boucles;
}

TEST(Echantillon, RandomInterviewsFollowTheRoutingOfTheSample) {
  CModule module;
  const std::string chemin = Echantillon(module, "cafe.qes");
  if (chemin.empty()) GTEST_SKIP() << "the bundled sample is not known";
  Ouvrir(chemin);
  const std::int32_t avant = DerniereCle(chemin);
  ASSERT_GT(avant, 0);
  HorlogeInterviews = [] { return std::int64_t{1766016000000000}; };
  JourAleatoire = [] { return 46009.0; };  // the same day for the dates of both runs
  CSaisieGardee saisie;
  CRandomSequence hasard(GraineDuRun());
  const ResultatAleatoire r =
      GenererInterviewsAleatoires(saisie, hasard, [] { return Demander("1000"); });
  ASSERT_EQ(r.issue, IssueOutil::Fini);
  ASSERT_EQ(r.ecrits, 1000);
  EXPECT_EQ(DerniereCle(chemin), avant + 1000);
  EXPECT_EQ(nuvtest::Prompter().History().size(), 0u);

  std::set<std::int32_t> graines;
  std::set<std::vector<std::int16_t>> ordres;
  std::map<std::int16_t, int> posees;  // question: interviews that asked it
  jet::Database base = jet::Database::Open(chemin, true);
  std::vector<jet::Recordset> tables;
  for (std::int16_t t = 1; t <= DonnerNbreTablesReponse(); ++t) {
    tables.push_back(base.OpenRecordset(NomTableReponse(t), jet::dbOpenTable));
    tables.back().SetIndex("PrimaryKey");
  }
  for (const Interview& iv : saisie.interviews) {
    graines.insert(iv.graine);
    // A fresh walk of the same seed, given the same answers where it stops.
    CSaisieParcours frais;
    frais.PreparerCompteurs();
    frais.CommencerSaisie(true, iv.graine);
    std::size_t k = 0;
    std::vector<std::int16_t> ordre;
    for (frais.AvancerSaisie(); frais.Position() < frais.NbEtapes(); frais.AvancerSaisie()) {
      const std::int32_t p = frais.Position();
      if (k < iv.reponses.size() && iv.reponses[k].first == p)
        frais.StockerReponseSaisie(p, iv.reponses[k++].second, true);
    }
    EXPECT_EQ(k, iv.reponses.size()) << iv.cle;
    ASSERT_EQ(NbEntreesParcours, static_cast<std::int32_t>(iv.parcours.size()));
    for (std::int32_t p = 0; p < NbEntreesParcours; ++p) {
      const EntreeParcours& e = Parcours[static_cast<std::size_t>(p)];
      ordre.push_back(e.IndiceQuestion);
      EXPECT_EQ(e.Etat, iv.parcours[static_cast<std::size_t>(p)].Etat) << iv.cle << " " << p;
      EXPECT_EQ(e.Reponse, iv.parcours[static_cast<std::size_t>(p)].Reponse) << iv.cle << " " << p;
      // Outside loops: an answer in the database exactly where the walk asked.
      const QuestionQuestionnaire& q = TabQuestions[static_cast<std::size_t>(e.IndiceQuestion)];
      if (q.PictureType != 1 || q.EstSauvegarde == 0 || DansUneBoucle(iv.parcours, p)) continue;
      const bool fermee = q.TypeQuestion == 1 || q.TypeQuestion == 6 || q.TypeQuestion == 7;
      if (!fermee && q.TypeQuestion != 4 && q.TypeQuestion != 5) continue;
      jet::Recordset& rs = tables[static_cast<std::size_t>(q.NroTableReponse - 1)];
      ASSERT_TRUE(rs.SeekKeys("=", jet::Value::Long(iv.cle))) << iv.cle;
      const jet::Value& v = rs.GetField(std::to_string(q.CodeQuestion) + ";1");
      const bool ecrite = fermee ? v.ToDouble(-2) != -2 : !v.IsNull();
      // A value a routing set is written even when a later skip passed over it.
      const bool repondue = e.Etat == 4 || e.Etat == 5 || (fermee && e.Etat != 0 && e.Etat != 1) ||
                            (EstValeurDeRoutage(p) && !e.Reponse.empty());
      EXPECT_EQ(ecrite, repondue) << iv.cle << " " << q.LibelleCourt << " state " << e.Etat;
      if (e.Etat == 4) ++posees[e.IndiceQuestion];
    }
    ordres.insert(ordre);
  }
  // Skipped blocks hold nothing, as an outside reader sees them.
  const std::string sauts = VerifierSauts(module, chemin, avant);
  // Only the counts: no fault line before them.
  int jamais = 0, moins = 0;
  ASSERT_EQ(std::sscanf(sauts.c_str(), "jamais %d moins %d", &jamais, &moins), 2) << sauts;
  EXPECT_GT(jamais, 50);
  EXPECT_GT(moins, 5);
  // Each interview its own seed and, with the sample's shuffles, its orders.
  EXPECT_GT(graines.size(), 995u);
  EXPECT_GT(ordres.size(), 10u);
  // The routings bite: some questions are asked in some interviews only.
  int parfois = 0;
  for (const auto& [q, n] : posees) parfois += n > 0 && n < 1000;
  EXPECT_GT(parfois, 3);

  // The same clock, another copy: the same rows, byte for byte.
  tables.clear();
  base.Close();
  const std::string copie = Echantillon(module, "copie.qes");
  Ouvrir(copie);
  CSaisieParcours encore;
  CRandomSequence hasard2(GraineDuRun());
  ASSERT_EQ(GenererInterviewsAleatoires(encore, hasard2, [] { return Demander("1000"); }).ecrits,
            1000);
  HorlogeInterviews = nullptr;
  JourAleatoire = nullptr;
  const std::string lignes = Lignes(chemin, avant);
  EXPECT_EQ(Lignes(copie, avant), lignes);
  // The loops' iterations have rows of their own.
  EXPECT_NE(lignes.find("\n2:"), std::string::npos);
}

TEST(Echantillon, AKilledRunLeavesWholeInterviewsOnly) {
  CModule module;
  const std::string chemin = Echantillon(module, "cafe.qes");
  if (chemin.empty()) GTEST_SKIP() << "the bundled sample is not known";
  CRandomSequence moments(20261218);
  for (int essai = 0; essai < 4; ++essai) {
    Ouvrir(chemin);
    const std::int32_t avant = DerniereCle(chemin);
    const int tue = 1 + moments.NextBelow(60);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      int n = 0;
      CrochetEcritureInterview = [&] {
        if (++n == tue) _exit(0);
      };
      CSaisieParcours s;
      CRandomSequence h(static_cast<std::uint32_t>(essai));
      GenererInterviewsAleatoires(s, h, [] { return Demander("50"); });
      _exit(1);
    }
    int statut = 0;
    ASSERT_EQ(waitpid(pid, &statut, 0), pid);
    ASSERT_TRUE(WIFEXITED(statut) && WEXITSTATUS(statut) == 0) << tue;
    // Every interview row has all its loop rows; no loop row lacks its interview.
    jet::Database base = jet::Database::Open(chemin, true);
    std::set<std::int32_t> cles;
    jet::Recordset t1 = base.OpenRecordset(NomTableReponse(1), jet::dbOpenTable);
    for (t1.MoveFirst(); !t1.IsEOF(); t1.MoveNext()) cles.insert(t1.GetField("Cle1").ToLong(0));
    for (std::int16_t t = 2; t <= DonnerNbreTablesReponse(); ++t) {
      jet::Recordset rs = base.OpenRecordset(NomTableReponse(t), jet::dbOpenTable);
      for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext())
        EXPECT_TRUE(cles.count(rs.GetField("Cle1").ToLong(0))) << t;
    }
    // The interviews before the kill are whole: a fresh open reads them.
    EXPECT_GE(DerniereCle(chemin), avant);
  }
}
