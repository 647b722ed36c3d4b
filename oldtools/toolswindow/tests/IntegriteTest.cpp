// Zuzevi's own files read by outside SQLite clients: the sample survey after
// random interviews and a coding question with a response of its own, a
// survey made by the text import, and the Access export each pass the
// SQLite shell's integrity check, and Python's sqlite3 finds the same rows
// for accented, cased and plain texts with each text index and without any.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "nuvcmn/Questionnaire.h"
#include "nuvsai/Questionnaire.h"
#include "oldtools/coding/Codage.h"
#include "oldtools/import/Texte.h"
#include "oldtools/merge/Outils.h"
#include "oldtools/saisie/SaisieSimulee.h"
#include "oldtools/shell/Chargement.h"
#include "oldtools/shell/Module.h"
#include "oldtools/shell/Reponses.h"
#include "oldtools/shell/tests/ZuzeviTestUtil.h"
#include "oldtools/toolswindow/ExportAccess.h"
#include "platform/files/Files.h"
#include "platform/random/RandomSequence.h"
#include "platform/ui/testing/TestPrompter.h"
#include "samples/SampleFieldwork.h"
#include "samples/SampleFixture.h"

using namespace zuzevi;

namespace {

// Prints each fault; the exit status says whether there was one.
constexpr const char* kVerifier = R"(import sqlite3, subprocess, sys
fautes = 0
comparees = 0
sondes = ['Chez des amis', 'chez des amis', 'CHEZ DES AMIS', 'À la maison', 'à la maison', 'École', 'école',
          'Ecole', 'Élevé', 'élevé', 'Café', 'cafe', 'Jamais', 'jamais', 'Œuf', 'Zèbre', 'Autre chose']
for chemin in sys.argv[1:]:
    shell = subprocess.run(['sqlite3', chemin, 'PRAGMA integrity_check;'], capture_output=True, text=True)
    if shell.stdout.strip() != 'ok':
        fautes += 1
        print('%s: sqlite3 integrity_check: %s' % (chemin, (shell.stdout + shell.stderr).strip()[:300]))
    db = sqlite3.connect(chemin)
    if db.execute('PRAGMA integrity_check').fetchone()[0] != 'ok':
        fautes += 1
        print('%s: python integrity_check fails' % chemin)
    # Each text of the file's own, as well as the probes.
    for table, index in db.execute("SELECT tbl_name, name FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL").fetchall():
        for (colonne,) in [(r[2],) for r in db.execute('PRAGMA index_info("%s")' % index).fetchall()][:1]:
            types = {r[1]: r[2].upper() for r in db.execute('PRAGMA table_info("%s")' % table)}
            if not any(t in types.get(colonne, '') for t in ('CHAR', 'TEXT', 'CLOB')):
                continue
            propres = [v for (v,) in db.execute('SELECT DISTINCT "%s" FROM "%s" LIMIT 50' % (colonne, table)) if isinstance(v, str)]
            for v in propres + sondes:
                for comparaison in ('= ?', '= ? COLLATE NOCASE'):
                    q = 'SELECT COUNT(*) FROM "%s" %%s WHERE "%s" %s' % (table, colonne, comparaison)
                    try:
                        avec = db.execute(q % ('INDEXED BY "%s"' % index), (v,)).fetchone()[0]
                    except sqlite3.OperationalError:
                        continue  # the index does not serve this comparison
                    sans = db.execute(q % 'NOT INDEXED', (v,)).fetchone()[0]
                    comparees += 1
                    if avec != sans:
                        fautes += 1
                        print('%s: %s.%s %s %r: %d indexed, %d not' % (chemin, index, colonne, comparaison, v, avec, sans))
print('%d lookups compared' % comparees)
sys.exit(1 if fautes or comparees < 100 else 0)
)";

}  // namespace

// The steps share the globals CheminBaseEnquete, TabQuestions and NbQuestions, so each one works
// on the survey as the steps before it left it, and their order matters. The verdict comes from
// the Python script at the end, run over the three files built here: its exit status decides and
// its output becomes the failure message.
TEST(Integrite, ZuzevisFilesReadRightInOutsideSqliteClients) {
  // The script starts the sqlite3 shell itself, so without this check a machine lacking it would
  // fail instead of skipping.
  if (std::system("command -v sqlite3 >/dev/null 2>&1") != 0) GTEST_SKIP() << "the sqlite3 shell is not installed";
  std::string erreur;
  std::unique_ptr<CQuestionnaire> echantillon = nuvtest::LoadBundledSample(erreur);
  if (!echantillon) GTEST_SKIP() << erreur;
  zuzevitest::CModule module;
  const std::string enquete = module.Dossier().File("cafe.qes");
  ASSERT_TRUE(echantillon->SaveToQesFormat(enquete));
  nuvsample::SFieldwork terrain;
  ASSERT_TRUE(nuvsample::RunFieldwork(enquete, 20, terrain)) << terrain.error;
  // LireQuestionnaire works from CheminBaseEnquete, so the path is set first; the load fills
  // TabQuestions and NbQuestions, which the search for POURQUOI reads.
  CheminBaseEnquete = enquete;
  ASSERT_TRUE(LireQuestionnaire(&erreur)) << erreur;
  // Random interviews, then a coding question with an accented response
  // given to the first interview.
  CSaisieParcours saisie;
  // The seed is fixed, so the sequence gives the same draws on each run and a failure can be
  // repeated.
  CRandomSequence hasard(20261229);
  Echange.SaisieValeur.clear();
  ASSERT_EQ(GenererInterviewsAleatoires(saisie, hasard, [] {
              Echange.SaisieValeur = "30";
              return true;
            }).issue,
            IssueOutil::Fini);
  // -1 stands for "not found": the assertion after the loop stops the test before it could serve
  // as an index.
  std::int16_t pourquoi = -1;
  for (std::int16_t i = 0; i < NbQuestions; ++i)
    if (TabQuestions[static_cast<std::size_t>(i)].LibelleCourt == "POURQUOI") pourquoi = i;
  ASSERT_GE(pourquoi, 0);
  // The new question is expected right behind its source, since the coding session below opens the
  // pair pourquoi and pourquoi + 1: a source at index 4 is coded into index 5.
  ASSERT_TRUE(InsererQuestionRecodage(pourquoi, "POURQUOI_C", "Pourquoi, codé", &erreur)) << erreur;
  {
    // The braces end the coding session before the export reads the same survey.
    CCodage codage;
    ASSERT_TRUE(codage.Ouvrir(pourquoi, static_cast<std::int16_t>(pourquoi + 1), &erreur)) << erreur;
    bool reconstruit = false;
    ASSERT_EQ(codage.Inserer("École du goût", reconstruit, &erreur), IssueEdition::Fait) << erreur;
    int entree = 0;
    // The typed "1" is followed by SauverInterview, so that the script finds a stored answer and
    // not just a new response in the list.
    codage.TaperCaractere("1", entree);
    ASSERT_TRUE(codage.SauverInterview(&erreur)) << erreur;
  }
  // The Access export of every question.
  const std::string mdb = module.Dossier().File("export.mdb");
  // NbQuestions is read after the coding question went in; the indexes run from 0 to NbQuestions -
  // 1.
  std::vector<std::int16_t> toutes;
  for (std::int16_t i = 0; i < NbQuestions; ++i) toutes.push_back(i);
  ASSERT_TRUE(ExporterAccess(mdb, toutes).fini);
  // A survey made by the text import, with accented and cased answers.
  const std::string texte = module.Dossier().File("clients.txt"), importee = module.Dossier().File("clients.qes");
  // Some answers differ only in case. SQLite's NOCASE folds ASCII letters alone, so it takes "Chez
  // des amis" and "chez des amis" as equal but keeps "École" and "école" apart. An index sorted by
  // another rule would give a count different from the plain scan.
  ASSERT_TRUE(platform::files::WriteFileAtomic(
      texte, "Nom;Lieu;Avis\nA;À la maison;École\nB;Chez des amis;école\nC;chez des amis;Élevé\nD;Café;Zèbre\n"));
  ASSERT_TRUE(ImporterTexteFichier(texte, SeparateursTexte{}, true, importee, nullptr, erreur)) << erreur;
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);

  const std::string script = module.Dossier().File("verifier.py");
  // The stream is a temporary, destroyed at the end of this statement, so the script is flushed
  // and closed before python3 opens it.
  std::ofstream(script) << kVerifier;
  // Standard error is joined to the output, so a Python traceback also reaches the failure
  // message.
  FILE* f = popen(("python3 " + script + " " + enquete + " " + importee + " " + mdb + " 2>&1").c_str(), "r");
  ASSERT_NE(f, nullptr);
  std::string sortie;
  // fgets takes at most 1023 characters at a time; longer lines arrive in pieces that the loop
  // joins again. Reading to the end before pclose keeps the script from blocking on a full pipe.
  char tampon[1024];
  while (fgets(tampon, sizeof tampon, f)) sortie += tampon;
  // The status is 0 only if the script found no fault and compared at least 100 lookups. With 99
  // lookups that all agree it still fails, so files without usable text indexes cannot pass for
  // lack of anything to compare.
  EXPECT_EQ(pclose(f), 0) << sortie;
}
