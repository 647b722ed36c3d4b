// Wave 1 of the sample, with its fieldwork, merged into a copy of itself and
// into the same questionnaire without interviews: Python's sqlite3 finds every
// answer (dates inside and outside loops included), every loop row and the
// interview's own columns of table 1 in the merged file.
#include <filesystem>
#include <fstream>
#include <iostream>

#include <gtest/gtest.h>

#include "nuvcmn/Questionnaire.h"
#include "oldtools/merge/Fusion.h"
#include "oldtools/shell/Chargement.h"
#include "oldtools/shell/Reponses.h"
#include "oldtools/shell/Module.h"
#include "nuvsai/Questionnaire.h"
#include "oldtools/shell/Textes.h"
#include "oldtools/shell/tests/ZuzeviTestUtil.h"
#include "platform/jet/Database.h"
#include "platform/jet/Recordset.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/TestPrompter.h"
#include "samples/CoffeeSurvey.h"
#include "samples/SampleFieldwork.h"

using namespace zuzevi;
namespace jet = platform::jet;

namespace {

// Every value of the source's response tables, keyed by the interview (as
// merged), the loop keys and the column, must be in the target; the loop rows
// of the merged interviews are the source's; the interviewer is compared by name.
constexpr const char* kOracle = R"PY(
import sqlite3, sys
src, dst, before = sys.argv[1], sys.argv[2], int(sys.argv[3])
s, d = sqlite3.connect(src), sqlite3.connect(dst)

def tables(c):
    return [r[0] for r in c.execute(
        "select name from sqlite_master where type='table' and name like 'NUV Reponse%'")]

def enqueteurs(c):
    return {r[0]: (r[1], r[2]) for r in c.execute("select CodeEnqueteur, Nom, Prenom from Enqueteur")}

def contenu(c, garder):
    valeurs, lignes = {}, set()
    for t in tables(c):
        cols = [r[1] for r in c.execute("pragma table_info([%s])" % t)]
        cles = [i for i, n in enumerate(cols) if n.startswith("Cle")]
        for row in c.execute("select * from [%s]" % t):
            if not garder(row[cles[0]]):
                continue
            k = tuple(row[i] for i in cles)
            lignes.add(k)
            for i, n in enumerate(cols):
                if i in cles:
                    continue
                if (k, n) in valeurs and valeurs[(k, n)] != row[i]:
                    print("two values of", k, n)
                    sys.exit(1)
                valeurs[(k, n)] = row[i]
    return valeurs, lignes

cs = [r[0] for r in s.execute("select Cle1 from [NUV Reponse1] order by Cle1")]
cd = [r[0] for r in d.execute("select Cle1 from [NUV Reponse1] where Cle1 > ? order by Cle1", (before,))]
if len(cs) != len(cd):
    print("interviews", len(cs), "merged", len(cd)); sys.exit(1)
vers = dict(zip(cs, cd))
vs, ls = contenu(s, lambda k: True)
vd, ld = contenu(d, lambda k: k > before)
ls = {(vers[k[0]],) + k[1:] for k in ls}
if ls != ld:
    print("loop rows differ:", sorted(ls - ld)[:5], sorted(ld - ls)[:5]); sys.exit(1)
es, ed = enqueteurs(s), enqueteurs(d)
reponses = dates = 0
dq = {str(r[0]) for r in s.execute("select CodeQuestion from Questionnaire where TypeQuestion in (3, 8) and TypeQuestion is not null and PictureType = 1")}
for (k, n), v in vs.items():
    km = (vers[k[0]],) + k[1:]
    w = vd.get((km, n))
    if n == "CodeEnqueteur":
        v, w = es.get(v), ed.get(w)
    if v != w:
        print("differs:", k, n, v, w); sys.exit(1)
    if v is not None and ";" in n and not n.endswith(";0"):
        reponses += 1
        if n.split(";")[0] in dq:
            dates += 1
for n in ("LanguageId", "VersionId", "DebutInterview", "FinInterview", "Seed", "Completed", "CodeEnqueteur"):
    if not any(kn[1] == n and v is not None for kn, v in vs.items()):
        print("no value of", n); sys.exit(1)
print("%d answers, %d dates, %d rows equal" % (reponses, dates, len(ls)))
)PY";

// The command goes through the shell with stderr folded into stdout, so a Python traceback lands
// in the returned text and shows up in the test's failure message. If popen itself fails the
// result is an empty string, which the caller notices because the summary line it looks for is
// absent.
std::string Executer(const std::string& commande) {
  std::string sortie;
  if (FILE* p = ::popen((commande + " 2>&1").c_str(), "r")) {
    char tampon[4096];
    while (std::size_t n = std::fread(tampon, 1, sizeof tampon, p)) sortie.append(tampon, n);
    // pclose gives the exit status. The oracle leaves with sys.exit(1) at the first difference,
    // and an uncaught exception also ends Python with a non-zero status, so both cases add the
    // marker that the test searches for.
    if (::pclose(p) != 0) sortie += "\n(failed)";
  }
  return sortie;
}

// Gives the highest interview key already in the target, or 0 when table 1 does not exist. The
// oracle treats as merged the rows whose Cle1 is above this number, so it has to be read before
// the merge adds its own.
std::int32_t DerniereCle(const std::string& chemin) {
  jet::Database base = jet::Database::Open(chemin, true);
  if (!base.TableExists(NomTableReponse(1))) return 0;
  jet::Recordset rs = base.OpenRecordset("SELECT MAX(Cle1) AS m FROM [" + NomTableReponse(1) + "]");
  // MAX without GROUP BY returns one row even when the table is empty, and its value is then null.
  // The 0 passed to ToLong covers that case, the IsEOF test an empty result.
  return rs.IsEOF() ? 0 : rs.GetField("m").ToLong(0);
}

}  // namespace

TEST(FusionVague, WaveOneKeepsEveryAnswerDateAndInterviewColumn) {
  zuzevitest::CModule module;
  const std::string source = module.Dossier().File("vague1.qes");
  const std::string copie = module.Dossier().File("copie.qes");
  const std::string vide = module.Dossier().File("vide.qes");
  {
    std::unique_ptr<CQuestionnaire> vague = nuvsample::MakeCoffeeWave(1);
    // Both files are saved before the fieldwork, so vide holds the same questionnaire as source
    // but no interview.
    ASSERT_TRUE(vague && vague->SaveToQesFormat(source) && vague->SaveToQesFormat(vide));
  }
  nuvsample::SFieldwork terrain;
  ASSERT_TRUE(nuvsample::RunFieldwork(source, 100, terrain)) << terrain.error;
  // The copy is taken after the fieldwork, so this target already holds the source's interviews.
  // The merged ones must get new keys beside them: with old keys up to 100, say, the oracle
  // compares only those from 101 up.
  std::filesystem::copy_file(source, copie);
  const std::string oracle = module.Dossier().File("oracle.py");
  std::ofstream(oracle) << kOracle;
  for (const std::string& cible : {copie, vide}) {
    SCOPED_TRACE(cible);
    // The open questionnaire and its path are globals shared by the whole module. The first target
    // is cleared before the path changes and the second is read, so nothing of it remains in the
    // next pass.
    ViderQuestionnaire();
    CheminBaseEnquete = cible;
    std::string erreur;
    ASSERT_TRUE(LireQuestionnaire(&erreur)) << erreur;
    const std::int32_t avant = DerniereCle(cible);
    // The answer to the message box is queued before the merge, since the merge runs to its end
    // inside the next call.
    nuvtest::Prompter().AnswerMessage(IDOK);
    const ResultatFusion r = FusionnerInterviews(source);
    ASSERT_EQ(r.issue, IssueFusion::Fini) << r.erreur;
    EXPECT_EQ(r.interviews, terrain.interviews);
    // Source and target share one questionnaire, so each code has its counterpart and nothing may
    // be left untranslated.
    EXPECT_EQ(r.nonTraduits, 0);
    const std::string dit =
        Executer("python3 '" + oracle + "' '" + source + "' '" + cible + "' " + std::to_string(avant));
    std::cout << dit;
    EXPECT_EQ(dit.find("(failed)"), std::string::npos) << dit;
    EXPECT_NE(dit.find(" dates, "), std::string::npos) << dit;
    // A summary with no dates would mean that the date comparison had nothing to compare. The
    // leading space matters: "812 answers, 40 dates, 130 rows equal" contains "0 dates" but not "
    // 0 dates", so only a true zero fails.
    EXPECT_EQ(dit.find(" 0 dates"), std::string::npos) << dit;
  }
}
