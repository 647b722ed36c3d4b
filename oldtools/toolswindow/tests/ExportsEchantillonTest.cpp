// The exports of the bundled sample read back by Python: "Base SQLite"
// through sqlite3, the delimited text through csv, and the fixed-width
// file after Générer through a reading of its layout and its import into
// the bare questionnaire. Every date, open text and rank comes back.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "nuvsai/Questionnaire.h"
#include "oldtools/export/Colonnage.h"
#include "oldtools/export/EditionColonnage.h"
#include "oldtools/export/ExportAscii.h"
#include "oldtools/export/ExportFixe.h"
#include "oldtools/export/ImportFixe.h"
#include "oldtools/shell/Chargement.h"
#include "oldtools/shell/Module.h"
#include "oldtools/shell/Textes.h"
#include "oldtools/shell/tests/ZuzeviTestUtil.h"
#include "oldtools/toolswindow/ExportAccess.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/TestPrompter.h"
#include "platform/ui/testing/TestSupport.h"

using namespace zuzevi;

namespace {

// What both sides of every check read: the survey's interviews in key
// order, each with its dates, open texts, CLASSEMENT's slots and the keys
// of its loop rows.
const char* const kLecture = R"(import csv, datetime, sqlite3, sys
def enquete(chemin):
    db = sqlite3.connect(chemin)
    qs = db.execute('SELECT LibelleCourt, CodeQuestion, TypeQuestion, NroTableReponse, NbMaxReponse, PictureType, '
                    'NroTableReponseBoucle, ExpDebut, ExpLongueur FROM Questionnaire WHERE EstSupprime = 0 '
                    'ORDER BY OrdreQuestion').fetchall()
    tables = {}
    def lignes(t):
        if t not in tables:
            c = db.execute('SELECT * FROM "NUV Reponse%d"' % t)
            cols = [d[0] for d in c.description]
            tables[t] = {}
            for l in c.fetchall():
                r = dict(zip(cols, l))
                tables[t].setdefault(r['Cle1'], []).append(r)
        return tables[t]
    cles = sorted(lignes(1))
    out = []
    for cle in cles:
        iv = {'dates': {}, 'textes': {}, 'rangs': None, 'boucles': {}, 'ordres': {}}
        for nom, code, genre, t, n, image, tb, deb, lon in qs:
            if image == 2 and tb:
                iv['boucles'][nom] = sorted((r['Cle2'], r['Ordre']) for r in lignes(tb).get(cle, []))
            if nom in ('BUES', 'BOUCLEMARQUE'):
                r = lignes(t).get(cle, [{}])[0]
                iv['ordres'][nom] = [v for v in (r.get('%d;%d' % (code, k)) for k in range(1, n + 1)) if v not in (None, -2)]
            if image != 1 or not t: continue
            for r in lignes(t).get(cle, []):
                v = r.get('%d;1' % code)
                if v is None: continue
                cle2 = r.get('Cle2')
                if genre == 3: iv['dates'][(nom, cle2)] = v
                if genre == 4 and v != '': iv['textes'][(nom, cle2)] = v
            if nom == 'CLASSEMENT':
                r = lignes(t).get(cle, [{}])[0]
                # The file has one blank for "no code" whether -2 or Null.
                iv['rangs'] = [v for v in (r.get('%d;%d' % (code, k)) for k in range(1, n + 1)) if v not in (None, -2)]
        out.append(iv)
    return qs, out
def jour(v):
    return (datetime.date(1899, 12, 30) + datetime.timedelta(days=int(v))).strftime('%d/%m/%Y')
qs, ivs = enquete(sys.argv[2])
dates = [q[0] for q in qs if q[2] == 3 and q[5] == 1]
total = sum(len(iv['dates']) for iv in ivs)
fautes = []
mode = sys.argv[1]
if mode == 'sqlite':
    db = sqlite3.connect(sys.argv[3])
    c = db.execute('SELECT * FROM "Exportation Nuvra"')
    cols = [d[0] for d in c.description]
    pris = [i for i, n in enumerate(cols) if any(n == d or n.startswith(d + ' x ') for d in dates)]
    lignes = c.fetchall()
    if len(lignes) != len(ivs): fautes.append('%d rows for %d interviews' % (len(lignes), len(ivs)))
    lus = 0
    for l, iv in zip(lignes, ivs):
        vus = sorted(l[i] for i in pris if l[i] is not None)
        lus += len(vus)
        if vus != sorted(iv['dates'].values()): fautes.append('dates %r, survey %r' % (vus, sorted(iv['dates'].values())))
    print('dates %d of %d in %d columns' % (lus, total, len(pris)))
elif mode == 'csv':
    lignes = list(csv.reader(open(sys.argv[3], newline='', encoding='cp1252'), delimiter=';', quoting=csv.QUOTE_NONE))
    tete = lignes.pop(0)
    pris = [i for i, n in enumerate(tete) if any(n == d or n.startswith(d + '(') for d in dates)]
    if len(lignes) != len(ivs): fautes.append('%d lines for %d interviews' % (len(lignes), len(ivs)))
    lus = 0
    for l, iv in zip(lignes, ivs):
        vus = sorted(l[i] for i in pris if l[i] != '')
        lus += len(vus)
        if vus != sorted(jour(v) for v in iv['dates'].values()): fautes.append('dates %r, survey %r' % (vus, iv['dates']))
    print('dates %d of %d in %d columns' % (lus, total, len(pris)))
else:
    _, relus = enquete(sys.argv[3])
    # The fixed-width file by its layout: each date outside loops where
    # the layout puts it.
    lignes = open(sys.argv[4], encoding='cp1252', newline='').read().split('\r\n')[:-1]
    places = [(q[0], q[7], q[8]) for q in qs if q[2] == 3 and q[5] == 1 and q[3] == 1]
    for l, iv in zip(lignes, ivs):
        for nom, deb, lon in places:
            v = iv['dates'].get((nom, None))
            if l[deb - 1:deb - 1 + lon].strip() != (jour(v) if v is not None else ''):
                fautes.append('%s at %d: %r for %r' % (nom, deb, l[deb - 1:deb - 1 + lon], v))
    if len(relus) != len(ivs): fautes.append('%d interviews back of %d' % (len(relus), len(ivs)))
    n = {'dates': 0, 'textes': 0, 'rangs': 0}
    for a, b in zip(ivs, relus):
        for k in ('dates', 'textes', 'boucles') + (('ordres',) if len(sys.argv) > 5 else ()):
            if a[k] != b[k]: fautes.append('%s %r back as %r' % (k, a[k], b[k]))
        if a['rangs'] != b['rangs']: fautes.append('ranks %r back as %r' % (a['rangs'], b['rangs']))
        n['dates'] += len(b['dates'])
        n['textes'] += len(b['textes'])
        n['rangs'] += len(b['rangs'] or []) > 1
    print('dates %d texts %d ranked %d' % (n['dates'], n['textes'], n['rangs']))
for f in fautes[:20]: print(f)
)";

// Writes the script into the module's folder at each call, runs it and returns what it printed.
// The script prints one line of counts and then up to 20 differences, so a caller that expects
// exactly the count line also checks that nothing differed. arguments starts with the mode
// (sqlite, csv, or another word for the fixed-width check) and goes to the shell unquoted, so its
// paths must hold no spaces.
std::string Python(const zuzevitest::CModule& module, const std::string& arguments) {
  const std::string script = module.Dossier().File("lecture.py");
  // The temporary stream is destroyed at the end of this statement, which flushes the file before
  // python3 reads it.
  std::ofstream(script) << kLecture;
  FILE* f = popen(("python3 " + script + " " + arguments).c_str(), "r");
  if (!f) return "python3 does not start";
  std::string out;
  char tampon[4096];
  while (fgets(tampon, sizeof tampon, f)) out += tampon;
  // A script stopped by an exception exits with a non-zero status; the added line makes the
  // comparison fail even if the counts were already printed.
  if (pclose(f) != 0) out += "python3 failed\n";
  return out;
}

// The tests write layouts and interviews into the survey they open, hence a copy. copy_file throws
// when the target exists, so each copy within one module needs its own name.
std::string Copie(const zuzevitest::CModule& module, const std::string& nom, const std::string& copie) {
  const std::string chemin = module.Dossier().File(copie);
  std::filesystem::copy_file(nuvtest::BuildDir() + "samples/" + nom, chemin);
  return chemin;
}

// Replaces the survey held in the program's shared state: the old questionnaire is emptied, the
// path is set, then LireQuestionnaire reads from that path. A failed assertion leaves this
// function alone, and the caller still goes on.
void Ouvrir(const std::string& chemin) {
  ViderQuestionnaire();
  CheminBaseEnquete = chemin;
  std::string erreur;
  ASSERT_TRUE(LireQuestionnaire(&erreur)) << erreur;
}

// Positions in TabQuestions of the entries with PictureType 1, in questionnaire order. Loops and
// headings carry other values and are left out, while a question inside a loop is kept.
std::vector<std::int16_t> Questions() {
  std::vector<std::int16_t> r;
  for (std::int16_t i = 0; i < NbQuestions; ++i)
    if (TabQuestions[static_cast<std::size_t>(i)].PictureType == 1) r.push_back(i);
  return r;
}

// The laid-out entries of the open survey after Générer, saved with it.
std::vector<ColonnageQuestion> Generer(std::int16_t& nombre, std::int32_t& fin) {
  // Generates and saves the layout, then loads it again and computes positions from the stored
  // copy, so the caller gets what the survey file holds and not what was in memory. It acts on the
  // survey last given to Ouvrir and on the options stored at that time. Both loads set nombre; fin
  // receives the end of the layout. The checks are EXPECT because gtest's ASSERT cannot stand in a
  // function that returns a value.
  std::vector<ColonnageQuestion> l;
  std::string erreur;
  EXPECT_TRUE(ChargerColonnage(l, nombre, &erreur)) << erreur;
  EXPECT_TRUE(GenererColonnage(l, nombre, LireOptionsColonnage(), &erreur)) << erreur;
  EXPECT_TRUE(SauverColonnage(l, nombre, &erreur)) << erreur;
  std::vector<ColonnageQuestion> relu;
  EXPECT_TRUE(ChargerColonnage(relu, nombre, &erreur)) << erreur;
  EXPECT_TRUE(CalculerPositions(relu, nombre, fin, &erreur)) << erreur;
  return relu;
}

}  // namespace

// One fixed-width round trip of the sample, under the layout's options.
static void AllerRetourFixe(bool jamaisBinaire);

TEST(ExportsEchantillon, EveryDateOfTheSampleInBaseSqliteAndTheDelimitedText) {
  zuzevitest::CModule module;
  const std::string source = Copie(module, "cafe.qes", "cafe.qes");
  Ouvrir(source);
  const std::vector<std::int16_t> questions = Questions();

  const std::string sqlite = module.Dossier().File("cafe.sqlite");
  // The script finds the date columns by name, "question" or "question x brand", and compares each
  // row's sorted dates with those of the interview at the same rank. Row and interview are matched
  // by position alone, so the export must keep key order.
  const ResultatExportAccess a = ExporterAccess(sqlite, questions);
  ASSERT_TRUE(a.fini) << a.erreur;
  // Ten date columns: DEPUIS for each of the seven brands, and three.
  EXPECT_EQ(Python(module, "sqlite " + source + " " + sqlite), "dates 2408 of 2408 in 10 columns\n");

  // The script splits on ";" and honours no quoting, so multiple answers are joined with another
  // sign to stay in one field.
  SeparateursExport sep;
  sep.DelimiteurChamp = ";";
  sep.DelimiteurMultiple = ",";
  const std::string texte = module.Dossier().File("cafe.txt");
  // The export must end by saying that 0 values did not fit.
  nuvtest::Prompter().AnswerMessage(IDOK, FormaterTexteRessource(1343, {{"|1", 0.0}}));
  const std::vector<std::int32_t> selection(questions.begin(), questions.end());
  const ResultatExportAscii t =
      ExporterAscii(texte, sep, static_cast<std::int16_t>(selection.size()), selection, true, true);
  // Dates stand in the text as day/month/year; the script turns the survey's day numbers, counted
  // from 30 December 1899, into that form before comparing.
  ASSERT_EQ(t.issue, IssueExport::Fini) << t.erreur;
  EXPECT_EQ(Python(module, "csv " + source + " " + texte), "dates 2408 of 2408 in 10 columns\n");
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
}

// Générer, the export, then the import into the bare questionnaire laid out
// the same way: every date, open text, rank order and loop row (with its
// order) comes back; with multiple answers laid out as codes (never binary
// flags), their order and the brand loop's following it come back too.
TEST(ExportsEchantillon, TheFixedWidthRoundTripGivesBackDatesTextsAndRanks) {
  for (const bool jamaisBinaire : {false, true}) {
    SCOPED_TRACE(jamaisBinaire);
    // A failed assertion inside AllerRetourFixe ends that round only, so the second layout is
    // still tried.
    AllerRetourFixe(jamaisBinaire);
  }
}

static void AllerRetourFixe(bool jamaisBinaire) {
  zuzevitest::CModule module;
  OptionsColonnage options;
  options.IsNeverBinary = jamaisBinaire;
  // Stored before the first call to Generer, which reads the options back: source and target must
  // be laid out under the same ones.
  ASSERT_TRUE(EcrireOptionsColonnage(options));
  const std::string source = Copie(module, "cafe.qes", "cafe.qes");
  Ouvrir(source);
  std::int16_t nombre = 0;
  std::int32_t fin = 0;
  const std::vector<ColonnageQuestion> colonnage = Generer(nombre, fin);
  const std::string fichier = module.Dossier().File("cafe.dat");
  const ResultatExportFixe e = ExporterFixe(fichier, colonnage, nombre, fin);
  ASSERT_EQ(e.issue, IssueExport::Fini) << e.erreur;
  EXPECT_EQ(e.interviews, 500);

  // Ouvrir moves the shared state to the empty survey; from here on interviews are written there,
  // and the source stays as it was exported.
  const std::string cible = Copie(module, "cafe-empty.qes", "vide.qes");
  Ouvrir(cible);
  std::int16_t nombreCible = 0;
  std::int32_t finCible = 0;
  const std::vector<ColonnageQuestion> colonnageCible = Generer(nombreCible, finCible);
  // The data file carries no positions, so the import cuts its lines by the target's own layout.
  // Equal ends are a first sign that both layouts agree; if they did not, the import would read
  // shifted columns, so the test stops here.
  ASSERT_EQ(finCible, fin);
  const ResultatImportFixe r = ImporterFixe(fichier, colonnageCible, nombreCible, finCible);
  ASSERT_TRUE(r.ok) << r.erreur;
  EXPECT_EQ(r.lignes, 500);
  // The word ordres brings sys.argv to six entries, and the script then also compares the order of
  // the answers to BUES and BOUCLEMARQUE; binary flags do not carry that order, so the first round
  // leaves it out. The script takes ExpDebut and ExpLongueur from the source, where Generer saved
  // them, to find each date in the lines. "ranked 128" counts the interviews read back with more
  // than one code in CLASSEMENT.
  EXPECT_EQ(Python(module, "fixe " + source + " " + cible + " " + fichier + (jamaisBinaire ? " ordres" : "")),
            "dates 2408 texts 3066 ranked 128\n");
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
}
