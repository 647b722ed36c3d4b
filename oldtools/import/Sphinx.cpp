#include "oldtools/import/Sphinx.h"

#include <optional>

#include "nuvcmn/store/QesSchema.h"
#include "oldtools/import/Commun.h"
#include "oldtools/import/Ecriture.h"
#include "oldtools/shell/Ansi.h"
#include "oldtools/shell/BaseEnquete.h"
#include "oldtools/shell/Chargement.h"
#include "oldtools/shell/Modalites.h"
#include "oldtools/shell/Module.h"
#include "oldtools/shell/Questionnaire.h"
#include "oldtools/shell/Reponses.h"
#include "oldtools/shell/Textes.h"
#include "platform/jet/Database.h"

namespace zuzevi {

namespace jet = platform::jet;
using jet::Value;

namespace {

constexpr std::size_t kEnteteReponses = 336;
constexpr std::size_t kFinEnregistrement = 16;
constexpr std::size_t kOctetsOuverte = 10;

std::string Question(std::size_t i) { return "question " + std::to_string(i + 1); }

bool Tronque(const CLecteurOctets& f, const std::string& ou, std::string& erreur) {
  erreur = "Fichier « " + f.Nom() + " » tronqué : il se termine avant " + ou + ".";
  return false;
}

// Bytes of one interview record for the questions.
std::size_t TailleEnregistrement(const std::vector<QuestionSphinx>& qs) {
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

void TraduireTypeSphinx(std::int16_t t, std::int16_t& type, std::int16_t& multiple, std::int16_t& echelle) {
  switch (t) {
    case 1: type = 1, multiple = kFaux, echelle = kFaux; break;
    case 2: case 3: type = 1, multiple = kVrai, echelle = kFaux; break;
    case 4: type = 5, multiple = kFaux, echelle = kFaux; break;
    case 5: type = 1, multiple = kFaux, echelle = kVrai; break;
    case 6: type = 4, multiple = kFaux, echelle = kFaux; break;
    default: break;
  }
}

bool LireFichierSphinx(CLecteurOctets& f, std::vector<QuestionSphinx>& qs, std::string& erreur) {
  qs.clear();
  std::string_view version;
  if (!f.Lire(4, version) || !f.Sauter(1)) return Tronque(f, "la fin de son en-tête", erreur);
  std::int16_t nombre = 0;
  int textes = version == "1003" ? 5 : version == "1016" ? 6 : 0;
  std::string t;
  for (int i = 0; i < textes; ++i)
    if (!f.LireChaineTerminee(t)) return Tronque(f, "la fin de son en-tête", erreur);
  if (textes > 0 && !NombreTexte16(t, nombre)) {
    erreur = "Fichier « " + f.Nom() + " » : nombre de questions hors limites.";
    return false;
  }
  if (nombre < 0) {
    erreur = "Fichier « " + f.Nom() + " » : nombre de questions négatif.";
    return false;
  }
  for (std::size_t i = 0; i < static_cast<std::size_t>(nombre); ++i) {
    QuestionSphinx q;
    auto texte = [&](std::string& v) { return f.LireChaineTerminee(v); };
    auto entier = [&](std::int16_t& v, const char* quoi) {
      std::string s;
      if (!texte(s)) return Tronque(f, "la fin de la " + Question(i), erreur);
      if (!NombreTexte16(s, v)) {
        erreur = "Fichier « " + f.Nom() + " », " + Question(i) + " : " + quoi + " hors limites.";
        return false;
      }
      return true;
    };
    std::string s;
    if (!texte(q.LibelleLong) || !texte(q.LibelleCourt)) return Tronque(f, "la fin de la " + Question(i), erreur);
    q.LibelleLong = DepuisAnsi(q.LibelleLong);
    q.LibelleCourt = DepuisAnsi(q.LibelleCourt);
    if (!entier(q.TypeSphinx, "type")) return false;
    if (q.TypeSphinx < 1 || q.TypeSphinx > 6) {
      erreur = "Fichier « " + f.Nom() + " », " + Question(i) + " : type " + std::to_string(q.TypeSphinx) +
               " inconnu (1 à 6 attendu).";
      return false;
    }
    if (q.TypeSphinx == 4) {
      if (!texte(s)) return Tronque(f, "la fin de la " + Question(i), erreur);
      if (s.empty() || s[0] < '0' || s[0] > '9') {
        erreur = "Fichier « " + f.Nom() + " », " + Question(i) + " : format numérique illisible.";
        return false;
      }
      q.FormatNumerique = static_cast<std::int16_t>(s[0] - '0');
    } else if (q.TypeSphinx == 6) {
      if (!texte(s)) return Tronque(f, "la fin de la " + Question(i), erreur);
    } else {
      std::string modalites;
      if (!texte(s) || !texte(modalites)) return Tronque(f, "la fin de la " + Question(i), erreur);
      std::int16_t n = 0;
      std::vector<std::string> parties;
      if (!DecouperChaine(modalites, ";", n, parties)) {
        erreur = "Fichier « " + f.Nom() + " », " + Question(i) + " : trop de réponses.";
        return false;
      }
      for (std::int16_t k = 0; k < n; ++k) q.Modalites.push_back(Rogner(DepuisAnsi(parties[static_cast<std::size_t>(k)])));
      if (q.TypeSphinx == 2 || q.TypeSphinx == 3) {
        if (!entier(q.NbMaxReponse, "nombre maximal de réponses")) return false;
        if (q.NbMaxReponse < 1) {
          erreur = "Fichier « " + f.Nom() + " », " + Question(i) + " : nombre maximal de réponses inférieur à 1.";
          return false;
        }
      }
      if (!texte(s)) return Tronque(f, "la fin de la " + Question(i), erreur);
    }
    for (int k = 0; k < 5; ++k)
      if (!texte(s)) return Tronque(f, "la fin de la " + Question(i), erreur);
    qs.push_back(std::move(q));
  }
  return true;
}

namespace {

void EcrireQuestionnaireSphinx(jet::Database& base, const std::vector<QuestionSphinx>& qs) {
  jet::Recordset rq = base.OpenRecordset(nuv::qes::kQuestionnaire, jet::dbOpenTable);
  jet::Recordset rm = base.OpenRecordset(nuv::qes::kModalite, jet::dbOpenTable);
  std::int16_t type = 0, multiple = 0, echelle = 0;
  for (std::size_t i = 0; i < qs.size(); ++i) {
    const QuestionSphinx& q = qs[i];
    TraduireTypeSphinx(q.TypeSphinx, type, multiple, echelle);
    LigneQuestion ligne;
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
    if (q.TypeSphinx != 4 && q.TypeSphinx != 6)
      for (std::size_t j = 0; j < q.Modalites.size(); ++j)
        EcrireLigneModalite(rm, static_cast<std::int32_t>(i + 1), static_cast<std::int16_t>(j), q.Modalites[j]);
  }
}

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
  if (rep.Reste() % taille != 0)
    return Tronque(rep, "la fin de l'interview " + std::to_string(rep.Reste() / taille + 1) + " (enregistrement partiel)",
                   erreur);
  // The codes of each question's responses, in response order.
  std::vector<std::vector<std::int32_t>> codes(qs.size());
  for (std::size_t q = 0; q < qs.size(); ++q) {
    std::vector<std::string> libelles;
    std::int16_t n = 0;
    if (!DonnerModalites(static_cast<std::int16_t>(q), libelles, codes[q], n, &erreur)) return false;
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
            ecriture.Valeur(tq, k + 1, b == 0 && k > 0 ? Value() : code(b));
          }
          break;
        case 4: {
          double v = kValeurAbsente;  // a storage code we cannot read gives no value
          if (s.FormatNumerique == 1) {
            std::int16_t e = 0;
            rep.LireEntier16(e);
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
  if (avecOuvertes ? !ouv.Charger(cheminOuv, erreur) : (ouv.Donnees({}, cheminOuv), false)) return false;
  return ConstruireBase(cible, [&](std::string& e) {
    AfficherMessageEtat(LireTexteRessource(1285));
    if (!CreerBaseEnquete(&e)) return false;
    AfficherMessageEtat(LireTexteRessource(1286));
    {
      jet::Database base = jet::Database::Open(CheminBaseEnquete);
      base.BeginTrans();
      EcrireQuestionnaireSphinx(base, qs);
      base.CommitTrans();
      base.Close();
    }
    AfficherMessageEtat(LireTexteRessource(1287));
    if (!LireQuestionnaire(&e)) return false;
    if (NbQuestions != static_cast<std::int16_t>(qs.size())) {
      e = "Le questionnaire relu n'a pas le nombre de questions du fichier Sphinx.";
      return false;
    }
    AfficherMessageEtat(LireTexteRessource(1288));
    std::int32_t enqueteur = 0;
    if (!CreerTablesReponse(&e) || !AssurerEnqueteurImport(enqueteur, &e)) return false;
    AfficherMessageEtat(LireTexteRessource(1289));
    if (!LireDonneesSphinx(rep, ouv, qs, enqueteur, e)) return false;
    MasquerMessageEtat();
    return true;
  }, erreur);
}

}  // namespace zuzevi
