/*
 * Builds a survey database from a Sphinx questionnaire and its answer files. The sources are
 * loaded first; then, inside ConstruireBase, the questions are written, read back into
 * TabQuestions, and used to store the interviews. The "rep" data is walked as fixed-size records
 * while the "ouv" texts are consumed in step with it as one continuous stream. The same index must
 * therefore mean the same question in the parsed list, in TabQuestions and in the record layout.
 */
#include "oldtools/import/Sphinx.h"

#include <optional>

#include "nuvcmn/store/QesSchema.h"
#include "nuvsai/Questionnaire.h"
#include "oldtools/import/Commun.h"
#include "oldtools/import/Ecriture.h"
#include "oldtools/shell/Ansi.h"
#include "oldtools/shell/BaseEnquete.h"
#include "oldtools/shell/Chargement.h"
#include "oldtools/shell/Modalites.h"
#include "oldtools/shell/Module.h"
#include "oldtools/shell/Reponses.h"
#include "oldtools/shell/Textes.h"
#include "platform/jet/Database.h"

namespace zuzevi {

namespace jet = platform::jet;
using jet::Value;

namespace {

// Sizes in bytes of what is skipped unread in "rep": the header before the first record, the end
// of each record, and the place of an open question, whose text comes from "ouv".
constexpr std::size_t kEnteteReponses = 336;
constexpr std::size_t kFinEnregistrement = 16;
constexpr std::size_t kOctetsOuverte = 10;

std::string Question(std::size_t i) { return "question " + std::to_string(i + 1); }

// Returns false itself so that a caller can set the message and fail in a single return statement.
bool Tronque(const CLecteurOctets& f, const std::string& ou, std::string& erreur) {
  erreur = "Fichier « " + f.Nom() + " » tronqué : il se termine avant " + ou + ".";
  return false;
}

// Bytes of one interview record for the questions.
std::size_t TailleEnregistrement(const std::vector<QuestionSphinx>& qs) {
  // Each size must equal what LireDonneesSphinx consumes for that type, or later records would be
  // read out of step. A type 1 question, a type 2 with three answers and a type 4 in format 2 give
  // 16 + 1 + 3 + 4 = 24 bytes. Starting from 16 also keeps the result above zero, as it is used as
  // a divisor.
  std::size_t n = kFinEnregistrement;
  for (const auto& q : qs) {
    switch (q.TypeSphinx) {
      case 1: case 5: n += 1; break;
      case 2: case 3: n += static_cast<std::size_t>(q.NbMaxReponse > 0 ? q.NbMaxReponse : 0); break;
      case 4: n += q.FormatNumerique == 1 ? 2 : (q.FormatNumerique == 2 || q.FormatNumerique == 3) ? 4 : 0; break;
      case 6: n += kOctetsOuverte; break;
      default: break;
    }
  }
  return n;
}

}  // namespace

namespace {

void EcrireQuestionnaireSphinx(jet::Database& base, const std::vector<QuestionSphinx>& qs) {
  jet::Recordset rq = base.OpenRecordset(nuv::qes::kQuestionnaire, jet::dbOpenTable);
  jet::Recordset rm = base.OpenRecordset(nuv::qes::kModalite, jet::dbOpenTable);
  std::int16_t type = 0, multiple = 0, echelle = 0;
  for (std::size_t i = 0; i < qs.size(); ++i) {
    const QuestionSphinx& q = qs[i];
    TraduireTypeSphinx(q.TypeSphinx, type, multiple, echelle);
    LigneQuestion ligne;
    // The order counts from 0, while the response rows below refer to the question as i + 1: the
    // first question has order 0 and its responses belong to question 1.
    ligne.ordre = static_cast<std::int32_t>(i);
    ligne.court = q.LibelleCourt;
    ligne.long_ = q.LibelleLong;
    ligne.indent = 1;
    ligne.picture = 1;
    ligne.type = type;
    ligne.multiple = multiple;
    ligne.echelle = echelle;
    ligne.nonReponse = kVrai;
    ligne.nbMax = q.NbMaxReponse;
    EcrireLigneQuestion(rq, ligne);
    // Types 4 (numeric) and 6 (open) have no response list, so labels are written for the other
    // types only.
    if (q.TypeSphinx != 4 && q.TypeSphinx != 6)
      for (std::size_t j = 0; j < q.Modalites.size(); ++j)
        EcrireLigneModalite(rm, static_cast<std::int32_t>(i + 1), static_cast<std::int16_t>(j), q.Modalites[j]);
  }
}

// Collects bytes up to a '|' or '*', which is consumed but not stored, so the next call starts on
// the next text. A delimiter met at once gives an empty text and true. Running out of data first
// gives false, with the bytes left unconverted.
bool LireTexteOuvertSphinx(CLecteurOctets& f, std::string& texte) {
  texte.clear();
  std::uint8_t b;
  while (f.LireOctet(b)) {
    if (b == '|' || b == '*') {
      texte = DepuisAnsi(texte);
      return true;
    }
    texte += static_cast<char>(b);
  }
  return false;
}

bool LireDonneesSphinx(CLecteurOctets& rep, CLecteurOctets& ouv, const std::vector<QuestionSphinx>& qs,
                       std::int32_t enqueteur, std::string& erreur) {
  if (!rep.Sauter(kEnteteReponses)) return Tronque(rep, "la fin de son en-tête de 336 octets", erreur);
  const std::size_t taille = TailleEnregistrement(qs);
  // Checking for whole records here is what lets the loop below ignore the results of its reads.
  // With 24-byte records and 50 bytes left, 2 bytes remain over and the message names interview 50
  // / 24 + 1 = 3.
  if (rep.Reste() % taille != 0)
    return Tronque(rep, "la fin de l'interview " + std::to_string(rep.Reste() / taille + 1) + " (enregistrement partiel)",
                   erreur);
  // The codes of each question's responses, in response order.
  std::vector<std::vector<std::int32_t>> codes(qs.size());
  for (std::size_t q = 0; q < qs.size(); ++q) {
    std::vector<std::string> libelles;
    std::int16_t n = 0;
    if (!DonnerModalites(static_cast<std::int16_t>(q), libelles, codes[q], n, &erreur)) return false;
    // The size of each list is the upper bound tested by the code lambda, so it is cut to the
    // number of responses.
    codes[q].resize(static_cast<std::size_t>(n));
  }
  CEcritureInterviews ecriture;
  if (!ecriture.Ouvrir(erreur)) return false;
  std::int32_t numero = 1;
  std::string texte;
  while (!rep.Fin()) {
    AfficherProgression(numero, 0);
    ecriture.Nouvelle(enqueteur);
    for (std::size_t q = 0; q < qs.size(); ++q) {
      const QuestionSphinx& s = qs[q];
      const QuestionQuestionnaire& tq = TabQuestions[q];
      // A stored byte is a 1-based response rank: 2 gives codes[q][1]. Zero means no answer, and a
      // rank beyond the list gives an empty value instead of reading past the end.
      auto code = [&](std::uint8_t b) -> Value {
        if (b == 0) return Value::Long(nuv::qes::kCodeNoAnswer);
        if (b > codes[q].size()) return Value();
        return Value::Long(codes[q][b - 1]);
      };
      std::uint8_t b = 0;
      switch (s.TypeSphinx) {
        case 1: case 5:
          rep.LireOctet(b);
          ecriture.Valeur(tq, 1, code(b));
          break;
        case 2: case 3:
          for (std::int16_t k = 0; k < s.NbMaxReponse; ++k) {
            rep.LireOctet(b);
            // Zero means no answer only in the first place; later it marks an unused place. Bytes
            // 3, 0, 0 give the third response and two empty values, while 0, 0, 0 give the
            // no-answer code and two empty values.
            ecriture.Valeur(tq, k + 1, b == 0 && k > 0 ? Value() : code(b));
          }
          break;
        case 4: {
          double v = kValeurAbsente;  // a storage code we cannot read gives no value
          if (s.FormatNumerique == 1) {
            std::int16_t e = 0;
            rep.LireEntier16(e);
            // The value 32767 stands for a missing number in all three formats, including the two
            // four-byte ones below.
            v = e == 32767 ? kValeurAbsente : e;
          } else if (s.FormatNumerique == 2) {
            std::int32_t e = 0;
            rep.LireEntier32(e);
            v = e == 32767 ? kValeurAbsente : e;
          } else if (s.FormatNumerique == 3) {
            float e = 0;
            rep.LireReel32(e);
            v = e == 32767.0f ? kValeurAbsente : static_cast<double>(e);
          }
          ecriture.Valeur(tq, 1, Value::Double(v));
          break;
        }
        case 6:
          // Each open question takes one text from "ouv" for each interview, even an empty one;
          // missing one would shift all the texts that follow.
          if (!LireTexteOuvertSphinx(ouv, texte))
            return Tronque(ouv, "la fin du texte de la " + Question(q) + " de l'interview " + std::to_string(numero),
                           erreur);
          ecriture.Valeur(tq, 1, Value::Text(texte));
          rep.Sauter(kOctetsOuverte);
          break;
        default:
          break;
      }
    }
    rep.Sauter(kFinEnregistrement);
    if (!ecriture.Enregistrer(erreur)) return false;
    ++numero;
  }
  return ecriture.Terminer(erreur);
}

}  // namespace

bool ImporterSphinxFichiers(const std::string& chemin, const std::string& cible, std::string& erreur) {
  if (chemin.size() < 4) {
    erreur = "« " + chemin + " » : chemin trop court pour trouver les fichiers rep et ouv.";
    return false;
  }
  // The last three characters are replaced whatever they are: "enquete.abc" leads to "enquete.rep"
  // and "enquete.ouv".
  const std::string racine = chemin.substr(0, chemin.size() - 3);
  const std::string cheminRep = racine + "rep", cheminOuv = racine + "ouv";
  if (MemeFichier(cible, {chemin, cheminRep, cheminOuv})) {
    erreur = "La base d'enquête « " + cible + " » ne peut pas remplacer un fichier de l'enquête Sphinx.";
    return false;
  }
  CLecteurOctets fq, rep, ouv;
  std::vector<QuestionSphinx> qs;
  if (!fq.Charger(chemin, erreur) || !LireFichierSphinx(fq, qs, erreur)) return false;
  if (!rep.Charger(cheminRep, erreur)) return false;
  bool avecOuvertes = false;
  for (const auto& q : qs) avecOuvertes = avecOuvertes || q.TypeSphinx == 6;
  // The "ouv" file is required only when a type 6 question exists. Otherwise the reader receives
  // empty data, and the comma expression yields false so that the import goes on.
  if (avecOuvertes ? !ouv.Charger(cheminOuv, erreur) : (ouv.Donnees({}, cheminOuv), false)) return false;
  std::string etape;
  auto montrer = [&](const std::string& texte) {
    // The text is kept as well as shown, so that a failure can be reported with the step it
    // interrupted.
    etape = texte;
    AfficherMessageEtat(texte);
  };
  if (ConstruireBase(cible, [&](std::string& e) {
    montrer(LireTexteRessource(1285));
    if (!CreerBaseEnquete(&e)) return false;
    montrer(LireTexteRessource(1286));
    {
      // The block closes the recordsets and the database before LireQuestionnaire reads back what
      // was committed.
      jet::Database base = jet::Database::Open(CheminBaseEnquete);
      base.BeginTrans();
      EcrireQuestionnaireSphinx(base, qs);
      base.CommitTrans();
      base.Close();
    }
    montrer(LireTexteRessource(1287));
    if (!LireQuestionnaire(&e)) return false;
    // LireDonneesSphinx indexes TabQuestions with positions from qs, so a different count must
    // stop the import before that.
    if (NbQuestions != static_cast<std::int16_t>(qs.size())) {
      e = "Le questionnaire relu n'a pas le nombre de questions du fichier Sphinx.";
      return false;
    }
    montrer(LireTexteRessource(1288));
    std::int32_t enqueteur = 0;
    if (!CreerTablesReponse(&e) || !AssurerEnqueteurImport(enqueteur, &e)) return false;
    montrer(LireTexteRessource(1289));
    if (!LireDonneesSphinx(rep, ouv, qs, enqueteur, e)) return false;
    MasquerMessageEtat();
    return true;
  }, erreur))
    return true;
  // Which step stopped (the error of a source file already names it).
  if (!etape.empty()) erreur = etape + " : " + erreur;
  return false;
}

}  // namespace zuzevi
