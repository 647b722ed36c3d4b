/*
 * Turns a set of Destin files into a survey database in two phases. The dictionary, the labels and
 * the data files are first read and checked; only then does ConstruireBase run the writing steps
 * on a temporary base. Those steps write the questionnaire rows, reload them, create the response
 * tables and add the interviews one data file after another. The vector ordres links the two
 * halves: the questionnaire writer records the order of each variable's first question there, and
 * the data reader uses it to find the loaded question and the codes of its responses.
 */
#include "oldtools/import/Destin.h"

#include <cmath>
#include <cstring>

#include "nuvcmn/store/QesSchema.h"
#include "nuvsai/Questionnaire.h"
#include "oldtools/import/Commun.h"
#include "oldtools/import/Ecriture.h"
#include "oldtools/import/detail/BlocsDestin.h"
#include "oldtools/shell/BaseEnquete.h"
#include "oldtools/shell/Chargement.h"
#include "oldtools/shell/Modalites.h"
#include "oldtools/shell/Module.h"
#include "oldtools/shell/Reponses.h"
#include "oldtools/shell/Textes.h"
#include "platform/files/Files.h"
#include "platform/jet/Database.h"

namespace zuzevi {

namespace jet = platform::jet;
using jet::Value;
using namespace detail;

namespace {

// Response j counts from 0 and base is the 1-based number of its first label: base 5 and j 2 give
// label 7, held at index 6. With base 0, or when the label is blank, the text is the response's
// own number, here "3". A number outside the label file clears ok, which stops the callers' loops.
std::string LibelleReponse(const std::vector<std::string>& libelles, std::int16_t base, int j, const std::string& ou,
                           bool& ok, std::string& erreur) {
  if (base == 0) return std::to_string(j + 1);
  const long n = static_cast<long>(base) + j;
  if (n < 1 || n > static_cast<long>(libelles.size())) {
    erreur = ou + " : libellé " + std::to_string(n) + " absent du fichier des libellés (" +
             std::to_string(libelles.size()) + " libellés).";
    ok = false;
    return {};
  }
  std::string l = Rogner(libelles[static_cast<std::size_t>(n - 1)]);
  return l.empty() ? std::to_string(j + 1) : l;
}

// A variable of type 0 gives one row, as does an ordinary question. A repeated variable gives two:
// a loop row whose responses are the repetitions, then the question itself.
bool EcrireQuestionnaireDestin(jet::Database& base, const std::vector<VariableDestin>& vs,
                               const std::vector<std::string>& libelles, std::vector<std::int16_t>& ordres,
                               const std::string& nomDic, std::string& erreur) {
  jet::Recordset rq = base.OpenRecordset(nuv::qes::kQuestionnaire, jet::dbOpenTable);
  jet::Recordset rm = base.OpenRecordset(nuv::qes::kModalite, jet::dbOpenTable);
  ordres.assign(vs.size() + 1, 0);
  std::int32_t ordre = 0;
  bool ok = true;
  for (std::size_t i = 0; i < vs.size() && ok; ++i) {
    const VariableDestin& v = vs[i];
    const std::string ou = "fichier « " + nomDic + " », variable " + std::to_string(i + 1);
    // A variable may use orders ordre and ordre + 1, hence codes up to ordre + 2, so the limit is
    // tested for both rows before either is written.
    if (ordre + 2 > kMax16) {
      erreur = ou + " : plus de 32 767 questions.";
      return false;
    }
    // For a repeated variable this is the order of the loop row; the question that holds the
    // values is at the next order, which LireDonneesDestin allows for.
    ordres[i] = static_cast<std::int16_t>(ordre);
    const std::string libelle = Rogner(v.Libelle);
    LigneQuestion l;
    l.long_ = libelle;
    l.court = libelle;
    if (v.TypeVariable == 0) {
      l.ordre = ordre;
      l.picture = 0;
      l.type = 0;
      l.nonReponse = kVrai;
      EcrireLigneQuestion(rq, l);
    } else {
      if (v.NbRepetitions > 1) {
        LigneQuestion b = l;
        b.ordre = ordre;
        std::string padded = v.Libelle;
        padded.resize(60, ' ');
        b.court = Rogner(FormaterTexteRessource(1293, {{"|1", padded}}));
        b.picture = 2;
        b.type = 1;
        b.nbMax = v.NbRepetitions;
        EcrireLigneQuestion(rq, b);
        for (int j = 0; j < v.NbRepetitions && ok; ++j) {
          std::string r = LibelleReponse(libelles, v.PremierLibelleRepetition, j, ou, ok, erreur);
          if (ok) EcrireLigneModalite(rm, ordre + 1, static_cast<std::int16_t>(j), r);
        }
        ++ordre;
        // One level deeper than the loop row, which keeps the default indent of 1.
        l.indent = 2;
      }
      l.ordre = ordre;
      l.picture = 1;
      // Types 1 and 2 both become question type 1 and differ only by the multiple flag and the
      // number of answers allowed; 3 becomes 5 and 4 stays 4.
      l.type = v.TypeVariable == 3 ? 5 : v.TypeVariable == 4 ? 4 : 1;
      l.nonReponse = v.TypeVariable == 4 ? kVrai : (v.NonReponse != 0 ? kVrai : kFaux);
      l.multiple = v.TypeVariable == 1 ? kVrai : kFaux;
      l.nbMax = v.TypeVariable == 1 ? v.Largeur : 1;
      l.decimales = v.TypeVariable == 3 ? v.NbDecimales : 0;
      EcrireLigneQuestion(rq, l);
      if (v.TypeVariable == 1 || v.TypeVariable == 2) {
        // Both bounds count: codes 3 to 7 give five responses, written with orders 0 to 4. A last
        // code below the first gives none.
        const int n = v.DernierCode - v.PremierCode + 1;
        for (int j = 0; j < n && ok; ++j) {
          std::string r = LibelleReponse(libelles, v.PremierLibelle, j, ou, ok, erreur);
          if (ok) EcrireLigneModalite(rm, ordre + 1, static_cast<std::int16_t>(j), r);
        }
      }
    }
    ++ordre;
    AfficherProgression(static_cast<double>(i), static_cast<double>(vs.size()) - 1);
  }
  return ok;
}

// Turns a stored 1-based position into the response code of the loaded questionnaire: with codes
// 10, 20, 30, position 2 gives 20. -1 gives the no-answer code; 0, other negatives and positions
// past the list give an empty value.
Value Position(std::int16_t p, const std::vector<std::int32_t>& codes) {
  if (p == -1) return Value::Long(nuv::qes::kCodeNoAnswer);
  if (p >= 1 && static_cast<std::size_t>(p) <= codes.size()) return Value::Long(codes[static_cast<std::size_t>(p - 1)]);
  return Value();
}

// The file is laid out by variable, not by interview: each section holds one variable, or one
// repetition of it, for all interviews. The section starts are computed once, then each interview
// picks its value out of every section.
bool LireDonneesDestin(CLecteurOctets& f, const std::vector<VariableDestin>& vs, const std::vector<std::int16_t>& ordres,
                       std::int32_t enqueteur, std::string& erreur) {
  if (!VerifierDonneesDestin(f, vs, erreur)) return false;
  const std::string_view tout = f.Vue(0, f.Taille());
  const auto nb = static_cast<std::uint64_t>(Entier16(tout, 61));
  // Where each section starts, and the codes of each question's responses.
  struct Section {
    std::size_t variable;
    std::int16_t item;
    std::uint64_t debut;
  };
  std::vector<Section> sections;
  std::uint64_t pos = kEnteteDonnees;
  for (std::size_t i = 0; i < vs.size(); ++i)
    for (std::int16_t t = 0; t < Sections(vs[i]); ++t) {
      // Variables of type 0 go through here too; their sections, if Sections counts any, must move
      // pos for the later ones to start at the right byte.
      sections.push_back({i, t, pos});
      pos += TailleSection(vs[i], nb);
    }
  std::vector<std::vector<std::int32_t>> codes(vs.size()), items(vs.size());
  // Codes come from the reloaded questionnaire rather than from the dictionary, and the list is
  // cut to the count returned so that Position can use its size as the upper bound.
  auto modalites = [&](std::int16_t index, std::vector<std::int32_t>& c) {
    std::vector<std::string> l;
    std::int16_t n = 0;
    if (!DonnerModalites(index, l, c, n, &erreur)) return false;
    c.resize(static_cast<std::size_t>(n));
    return true;
  };
  for (std::size_t i = 0; i < vs.size(); ++i) {
    if (vs[i].TypeVariable == 0) continue;
    const bool repete = vs[i].NbRepetitions > 1;
    const std::int16_t q = static_cast<std::int16_t>(ordres[i] + (repete ? 1 : 0));
    // TabQuestions is indexed with these orders for each interview below, so a missing question
    // must stop the import here.
    if (q >= NbQuestions) {
      erreur = "La variable " + std::to_string(i + 1) + " n'a pas de question dans le questionnaire relu.";
      return false;
    }
    if ((vs[i].TypeVariable == 1 || vs[i].TypeVariable == 2) && !modalites(q, codes[i])) return false;
    if (repete && !modalites(ordres[i], items[i])) return false;
  }
  CEcritureInterviews ecriture;
  if (!ecriture.Ouvrir(erreur)) return false;
  for (std::uint64_t k = 0; k < nb; ++k) {
    ecriture.Nouvelle(enqueteur);
    for (const Section& s : sections) {
      const VariableDestin& v = vs[s.variable];
      const bool repete = v.NbRepetitions > 1;
      const QuestionQuestionnaire& q = TabQuestions[static_cast<std::size_t>(ordres[s.variable] + (repete ? 1 : 0))];
      std::int32_t item = 0;
      if (repete) {
        const auto& it = items[s.variable];
        // A repetition with no matching response in the loop question has no item code to be filed
        // under, so its value is skipped.
        if (static_cast<std::size_t>(s.item) >= it.size()) continue;
        item = it[static_cast<std::size_t>(s.item)];
      }
      const std::string_view o = tout.substr(static_cast<std::size_t>(s.debut + PositionValeur(v, k)), TailleValeur(v));
      // Repetitions are placed from 1; 0 tells Valeur that the record has no position.
      const std::int16_t ordre = static_cast<std::int16_t>(repete ? s.item + 1 : 0);
      switch (v.TypeVariable) {
        case 2:
          ecriture.Valeur(q, 1, Entier16(o, 0) == -2 ? Value() : Position(Entier16(o, 0), codes[s.variable]), item, ordre);
          break;
        case 1: {
          bool fini = false;
          for (int j = 0; j < v.Largeur; ++j) {
            const std::int16_t p = Entier16(o, static_cast<std::size_t>(2 * j));
            // With four places holding 4, 2, -1, 3, the first two give codes and the rest are
            // empty, since an end mark also cancels what follows it. A -1 in the first place is
            // different: it is written as no answer and only then ends the list.
            if (p == -2 || (p == -1 && j > 0)) fini = true;
            Value val = fini ? Value() : Position(p, codes[s.variable]);
            ecriture.Valeur(q, j + 1, val, item, ordre);
            if (p == -1 && j == 0) fini = true;
          }
          break;
        }
        case 3: {
          unsigned char b[6];
          std::memcpy(b, o.data(), 6);
          auto r = DecoderReelDestin(b);
          ecriture.Valeur(q, 1, r ? Value::Double(*r) : Value(), item, ordre);
          break;
        }
        case 4:
          // The text is cut at its first zero before decoding, so leftover bytes after it never
          // reach the base.
          ecriture.Valeur(q, 1, Value::Text(Rogner(DepuisOem(CouperAuCaractereNul(o)))), item, ordre);
          break;
        default:
          break;
      }
    }
    // Every item of a repeated variable is asked: the loop lists them all.
    for (std::size_t i = 0; i < vs.size(); ++i) {
      if (vs[i].TypeVariable == 0 || vs[i].NbRepetitions <= 1) continue;
      const QuestionQuestionnaire& boucle = TabQuestions[static_cast<std::size_t>(ordres[i])];
      // No item is passed, so these codes go to the interview's own record and not to the records
      // of the repetitions.
      for (std::size_t t = 0; t < items[i].size(); ++t)
        ecriture.Valeur(boucle, static_cast<int>(t + 1), Value::Long(items[i][t]));
    }
    if (!ecriture.Enregistrer(erreur)) return false;
  }
  return ecriture.Terminer(erreur);
}

}  // namespace

// Any file of the set may be the chosen one, since the names of the others are rebuilt from its
// path. Errors found before ConstruireBase is called leave no temporary base behind.
bool ImporterDestinFichiers(const std::string& choisi, const std::string& cible, std::string& erreur) {
  // Eleven characters are the seven of a name such as "wst-dic" and a four-character extension,
  // dot included.
  if (choisi.size() < 11) {
    erreur = "« " + choisi + " » : chemin trop court pour trouver les fichiers de l'enquête Destin.";
    return false;
  }
  // "/d/abcwst-p01.dat" gives the extension ".dat" and the base "/d/abc", so a prefix before
  // "wst-" is kept.
  const std::string ext = choisi.substr(choisi.size() - 4), base = choisi.substr(0, choisi.size() - 11);
  const std::string dic = base + "wst-dic" + ext, lib = base + "wst-lib" + ext;
  std::vector<std::string> sources = {choisi, dic, lib}, donnees;
  for (int n = 1; n <= 99; ++n) {
    // Two digits, zero included: 7 gives "07".
    char num[3] = {static_cast<char>('0' + n / 10), static_cast<char>('0' + n % 10), 0};
    std::string p = base + "wst-p" + num + ext;
    // Absent data files are listed as well, so the target cannot take the name of any file in the
    // set; only those that exist are imported.
    sources.push_back(p);
    if (platform::files::FileExists(p)) donnees.push_back(p);
  }
  if (MemeFichier(cible, sources)) {
    erreur = "La base d'enquête « " + cible + " » ne peut pas remplacer un fichier de l'enquête Destin.";
    return false;
  }
  CLecteurOctets fd, fl;
  std::vector<VariableDestin> vs;
  std::vector<std::string> libelles;
  AfficherMessageEtat(LireTexteRessource(1298));
  if (!fd.Charger(dic, erreur) || !LireDictionnaireDestin(fd, vs, erreur)) return false;
  AfficherMessageEtat(LireTexteRessource(1299));
  if (!fl.Charger(lib, erreur) || !LireLibellesDestin(fl, libelles, erreur)) return false;
  // Every data file is checked before anything is written.
  for (const std::string& p : donnees) {
    CLecteurOctets f;
    if (!f.Charger(p, erreur) || !VerifierDonneesDestin(f, vs, erreur)) return false;
  }
  std::string etape;
  auto montrer = [&](const std::string& texte) {
    // Kept so that a failure can be reported with the name of the step it stopped in.
    etape = texte;
    AfficherMessageEtat(texte);
  };
  if (ConstruireBase(cible, [&](std::string& e) {
    montrer(LireTexteRessource(1285));
    if (!CreerBaseEnquete(&e)) return false;
    montrer(LireTexteRessource(1300));
    std::vector<std::int16_t> ordres;
    {
      // The rows are committed and the base closed before LireQuestionnaire reads them back.
      jet::Database db = jet::Database::Open(CheminBaseEnquete);
      db.BeginTrans();
      if (!EcrireQuestionnaireDestin(db, vs, libelles, ordres, dic, e)) return false;
      db.CommitTrans();
      db.Close();
    }
    montrer(LireTexteRessource(1287));
    if (!LireQuestionnaire(&e)) return false;
    montrer(LireTexteRessource(1288));
    std::int32_t enqueteur = 0;
    if (!CreerTablesReponse(&e) || !AssurerEnqueteurImport(enqueteur, &e)) return false;
    for (const std::string& p : donnees) {
      std::string num = p.substr(p.size() - ext.size() - 2, 2);
      // The message shows "7" for "07" but leaves "10" whole.
      if (num[0] == '0') num.erase(0, 1);
      montrer(FormaterTexteRessource(1303, {{"|1", num}}));
      CLecteurOctets f;
      // Each data file has its own writer and commits its own batches. An error in a later file
      // still leaves the target untouched, as all of them go to the temporary base.
      if (!f.Charger(p, e) || !LireDonneesDestin(f, vs, ordres, enqueteur, e)) return false;
    }
    MasquerMessageEtat();
    return true;
  }, erreur))
    return true;
  // Which step stopped (the error of a source file already names it).
  if (!etape.empty()) erreur = etape + " : " + erreur;
  return false;
}

}  // namespace zuzevi
