/*
 * Reads a Sphinx questionnaire file made of terminated strings and translates its question types.
 * A short header gives the version and the number of questions, then the questions are read
 * strictly in sequence, with a layout that depends on their type. Nothing marks where a question
 * begins, so even unused strings must be consumed to keep the reader in step. Errors name the file
 * and, once past the header, the question, counted from 1.
 */
#include "oldtools/import/Sphinx.h"

#include "oldtools/import/Commun.h"
#include "oldtools/shell/Ansi.h"
#include "oldtools/shell/Modalites.h"
#include "oldtools/shell/Module.h"

namespace zuzevi {

namespace {

std::string QuestionLue(std::size_t i) { return "question " + std::to_string(i + 1); }

bool FichierTronque(const CLecteurOctets& f, const std::string& ou, std::string& erreur) {
  erreur = "Fichier « " + f.Nom() + " » tronqué : il se termine avant " + ou + ".";
  return false;
}

}  // namespace

// A type outside 1 to 6 leaves the three outputs as the caller set them. Types 1, 2, 3 and 5 all
// become type 1 and differ only by the flags.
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
  if (!f.Lire(4, version) || !f.Sauter(1)) return FichierTronque(f, "la fin de son en-tête", erreur);
  std::int16_t nombre = 0;
  // The version decides how many strings the header holds. With any other version none are read,
  // nombre stays 0 and the result is an empty list.
  int textes = version == "1003" ? 5 : version == "1016" ? 6 : 0;
  std::string t;
  for (int i = 0; i < textes; ++i)
    if (!f.LireChaineTerminee(t)) return FichierTronque(f, "la fin de son en-tête", erreur);
  // Each header string overwrites t, so after the loop it holds the last one, which is the number
  // of questions.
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
    // Reads a number stored as text, keeping a file that ends too soon apart from a value that
    // does not fit.
    auto entier = [&](std::int16_t& v, const char* quoi) {
      std::string s;
      if (!texte(s)) return FichierTronque(f, "la fin de la " + QuestionLue(i), erreur);
      if (!NombreTexte16(s, v)) {
        erreur = "Fichier « " + f.Nom() + " », " + QuestionLue(i) + " : " + quoi + " hors limites.";
        return false;
      }
      return true;
    };
    std::string s;
    if (!texte(q.LibelleLong) || !texte(q.LibelleCourt)) return FichierTronque(f, "la fin de la " + QuestionLue(i), erreur);
    q.LibelleLong = DepuisAnsi(q.LibelleLong);
    q.LibelleCourt = DepuisAnsi(q.LibelleCourt);
    // LibelleCourt holds 50 characters: a longer one is refused, as the database would.
    std::size_t caracteres = 0;
    // Counts characters rather than bytes by ignoring UTF-8 continuation bytes: "é" takes two
    // bytes but counts once. This works only after the conversion from ANSI above.
    for (char c : q.LibelleCourt) caracteres += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    if (caracteres > 50) {
      erreur = "Fichier « " + f.Nom() + " », " + QuestionLue(i) + " : libellé court de plus de 50 caractères.";
      return false;
    }
    if (!entier(q.TypeSphinx, "type")) return false;
    if (q.TypeSphinx < 1 || q.TypeSphinx > 6) {
      erreur = "Fichier « " + f.Nom() + " », " + QuestionLue(i) + " : type " + std::to_string(q.TypeSphinx) +
               " inconnu (1 à 6 attendu).";
      return false;
    }
    if (q.TypeSphinx == 4) {
      if (!texte(s)) return FichierTronque(f, "la fin de la " + QuestionLue(i), erreur);
      // Only the first character matters, and it must be a digit; the rest of the string is
      // ignored.
      if (s.empty() || s[0] < '0' || s[0] > '9') {
        erreur = "Fichier « " + f.Nom() + " », " + QuestionLue(i) + " : format numérique illisible.";
        return false;
      }
      q.FormatNumerique = static_cast<std::int16_t>(s[0] - '0');
    } else if (q.TypeSphinx == 6) {
      // Type 6 has one string here, read only to move past it.
      if (!texte(s)) return FichierTronque(f, "la fin de la " + QuestionLue(i), erreur);
    } else {
      std::string modalites;
      if (!texte(s) || !texte(modalites)) return FichierTronque(f, "la fin de la " + QuestionLue(i), erreur);
      std::int16_t n = 0;
      std::vector<std::string> parties;
      if (!DecouperChaine(modalites, ";", n, parties)) {
        erreur = "Fichier « " + f.Nom() + " », " + QuestionLue(i) + " : trop de réponses.";
        return false;
      }
      // The list is split before conversion, and spaces around an answer are dropped.
      for (std::int16_t k = 0; k < n; ++k) q.Modalites.push_back(Rogner(DepuisAnsi(parties[static_cast<std::size_t>(k)])));
      // Only types 2 and 3 store this extra number, and it sits between the answers and the next
      // string, so the order of these reads matters.
      if (q.TypeSphinx == 2 || q.TypeSphinx == 3) {
        if (!entier(q.NbMaxReponse, "nombre maximal de réponses")) return false;
        if (q.NbMaxReponse < 1) {
          erreur = "Fichier « " + f.Nom() + " », " + QuestionLue(i) + " : nombre maximal de réponses inférieur à 1.";
          return false;
        }
      }
      if (!texte(s)) return FichierTronque(f, "la fin de la " + QuestionLue(i), erreur);
    }
    // Five strings close a question whatever its type; leaving one unread would make it the next
    // question's label.
    for (int k = 0; k < 5; ++k)
      if (!texte(s)) return FichierTronque(f, "la fin de la " + QuestionLue(i), erreur);
    // Questions are added only once complete, but those read before a fault stay in qs, so the
    // caller must test the result.
    qs.push_back(std::move(q));
  }
  return true;
}

}  // namespace zuzevi
