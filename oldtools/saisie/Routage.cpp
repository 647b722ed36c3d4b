#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>

#include "nuvsai/Questionnaire.h"
#include "oldtools/saisie/Parcours.h"
#include "oldtools/shell/Modalites.h"
#include "oldtools/shell/Module.h"
#include "oldtools/shell/Recherche.h"
#include "oldtools/shell/Textes.h"
#include "oldtools/shell/detail/Conversions.h"
#include "platform/odbc/Odbc.h"
#include "platform/process/Process.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Prompter.h"

namespace zuzevi {

namespace ui = platform::ui;
namespace odbc = platform::odbc;
namespace jet = platform::jet;

namespace {

nuvsai::TablesMoteur Tables() {
  return {TabQuestions,   NbQuestions,      TabFiltres,
          NbFiltres,      Parcours,         NbEntreesParcours,
          MessageMoteur,  IndicateurMoteur, EstInterviewAEnregistrer,
          GraineInterview, EnregistrerValeurRoutage};
}

void Signaler(const std::string& texte) {
  ui::Prompter().MessageBox(texte, ui::AppTitle(), MB_OK | MB_ICONEXCLAMATION);
}

const QuestionQuestionnaire& QuestionEntree(std::int32_t p) {
  return TabQuestions[static_cast<std::size_t>(
      Parcours[static_cast<std::size_t>(p)].IndiceQuestion)];
}

double NombreDebut(const std::string& s) {
  std::size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  const char* d = s.c_str() + i;
  char* f = nullptr;
  const double v = std::strtod(d, &f);
  return f == d || !std::isfinite(v) ? 0 : v;
}

std::string Majuscules(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::string LibelleDuCode(std::int16_t q, double code) {
  std::vector<std::string> libelles;
  std::vector<std::int32_t> codes;
  std::int16_t n = 0;
  DonnerModalites(q, libelles, codes, n);
  for (std::int16_t k = 0; k < n; ++k)
    if (codes[static_cast<std::size_t>(k)] == code) return libelles[static_cast<std::size_t>(k)];
  return {};
}

std::time_t Maintenant() { return HorlogeJetons ? HorlogeJetons() : std::time(nullptr); }

std::string DateLongue() {
  static const char* const jours[] = {"dimanche", "lundi",    "mardi", "mercredi",
                                      "jeudi",    "vendredi", "samedi"};
  static const char* const mois[] = {"janvier",   "février", "mars",     "avril",
                                     "mai",       "juin",    "juillet",  "août",
                                     "septembre", "octobre", "novembre", "décembre"};
  const std::time_t t = Maintenant();
  std::tm tm{};
  localtime_r(&t, &tm);
  return std::string(jours[tm.tm_wday]) + " " + std::to_string(tm.tm_mday) + " " + mois[tm.tm_mon] +
         " " + std::to_string(tm.tm_year + 1900);
}

std::string HeureCourte() {
  const std::time_t t = Maintenant();
  std::tm tm{};
  localtime_r(&t, &tm);
  char b[8];
  std::snprintf(b, sizeof b, "%02d:%02d", tm.tm_hour, tm.tm_min);
  return b;
}

// The value of a token name seen from `position`; false when it has none.
bool ValeurJeton(const std::string& nom, std::int32_t position, std::string& valeur) {
  std::int16_t index, autre;
  if (ChercherQuestionParLibelle(nom, index, autre)) {
    const std::int32_t code = TabQuestions[static_cast<std::size_t>(index)].CodeQuestion;
    std::int32_t e = ChercherEntreeParCode(code, 0, position);
    if (e < 0) e = ChercherEntreeParCode(code, 1, position);
    if (e < 0) return false;
    valeur = DonnerTexteReponse(e);
    return true;
  }
  const std::string m = Majuscules(nom);
  if (m == "NOMENQUETEUR" || m == "OPERATORNAME")
    valeur = DonnerNomEnqueteur();
  else if (m == "INFOAPPEL" || m == "CALLINFO")
    valeur = InfoAppel;
  else if (m == "DATE")
    valeur = DateLongue();
  else if (m == "HEURE" || m == "TIME")
    valeur = HeureCourte();
  else
    return false;
  return true;
}

}  // namespace

// ---- Tokens ------------------------------------------------------------------

TexteAJetons DecouperJetons(const std::string& texte, std::int32_t position) {
  TexteAJetons r;
  std::string reste = texte;
  std::string courant;
  for (;;) {
    const std::size_t a = reste.find("??");
    if (a == std::string::npos) break;
    const std::string apresOuverture = reste.substr(a + 2);
    std::size_t b = apresOuverture.find("??");
    if (b == std::string::npos) break;
    std::string nom, apres;
    if (b + 2 < apresOuverture.size() && apresOuverture[b + 2] == '?') {
      nom = apresOuverture.substr(0, b + 1);
      apres = apresOuverture.substr(b + 3);
    } else {
      nom = apresOuverture.substr(0, b);
      apres = apresOuverture.substr(b + 2);
    }
    std::string valeur;
    // A name without a value stops: it and everything after stay as they are.
    if (!ValeurJeton(nom, position, valeur)) break;
    courant += reste.substr(0, a);
    r.morceaux.push_back(courant);
    r.valeurs.push_back(valeur);
    courant.clear();
    reste = apres;
  }
  r.morceaux.push_back(courant + reste);
  return r;
}

void SubstituerJetons(std::string& texte, std::int32_t position) {
  const TexteAJetons t = DecouperJetons(texte, position);
  std::string r = t.morceaux[0];
  for (std::size_t i = 0; i < t.valeurs.size(); ++i) r += t.valeurs[i] + t.morceaux[i + 1];
  texte = r;
}

std::string SubstituerJetonsRequete(const std::string& texte, std::int32_t position,
                                    std::vector<std::string>& valeurs) {
  TexteAJetons t = DecouperJetons(texte, position);
  valeurs = t.valeurs;
  // A token written inside quotes stands for the whole literal.
  for (std::size_t i = 0; i < t.valeurs.size(); ++i) {
    std::string& avant = t.morceaux[i];
    std::string& apres = t.morceaux[i + 1];
    if (!avant.empty() && avant.back() == '\'' && !apres.empty() && apres.front() == '\'') {
      avant.pop_back();
      apres.erase(apres.begin());
    }
  }
  std::string r = t.morceaux[0];
  for (std::size_t i = 0; i < t.valeurs.size(); ++i) r += "?" + t.morceaux[i + 1];
  return r;
}

std::string DonnerTexteReponse(std::int32_t entree) {
  const EntreeParcours& e = Parcours[static_cast<std::size_t>(entree)];
  const QuestionQuestionnaire& q = QuestionEntree(entree);
  if (q.PictureType == 1 && q.TypeQuestion == 1)
    return LibelleDuCode(e.IndiceQuestion, NombreDebut(e.Reponse));
  if (q.PictureType == 1 && q.TypeQuestion == 4) return e.Reponse;
  if (q.PictureType == 1 && q.TypeQuestion == 5)
    return NombreDebut(e.Reponse) == kValeurAbsente ? std::string() : e.Reponse;
  if (q.PictureType == 2)
    return e.Reponse.empty() ? std::string()
                             : LibelleDuCode(e.IndiceQuestion, NombreDebut(e.Reponse));
  return {};
}

std::string DonnerNomEnqueteur() { return PrenomEnqueteur + " " + NomEnqueteur; }

// ---- Routing -----------------------------------------------------------------

bool EvaluerCondition(std::int32_t entree, std::int16_t filtre) {
  return nuvsai::NUVEstConditionVraie(entree, filtre, Tables());
}

void IntegrerFiltres(std::int32_t position, bool estActionsActives) {
  if (!EstFiltrageActif) return;
  if (position >= 0 && position < NbEntreesParcours && estActionsActives) {
    const std::int32_t code = QuestionEntree(position).CodeQuestion;
    for (std::int16_t i = 0; i < NbFiltres; ++i) {
      const FiltreQuestionnaire& f = TabFiltres[static_cast<std::size_t>(i)];
      if (f.CodeQuestionDepart != code || (f.TypeFiltre != 6 && f.TypeFiltre != 7)) continue;
      if (!EvaluerCondition(position, i)) continue;
      if (f.TypeFiltre == 6) {
        std::vector<std::string> valeurs;
        const std::string requete =
            SubstituerJetonsRequete(f.SpecifierValeurSinon, position, valeurs);
        ExecuterRequeteODBC(f.SpecifierValeur, requete, valeurs);
      } else {
        // The program, then its arguments, each with its tokens replaced.
        std::vector<std::string> arguments{f.SpecifierValeur};
        std::vector<std::string> mots;
        std::int16_t n = 0;
        DecouperChaine(f.SpecifierValeurSinon, " ", n, mots);
        for (std::int16_t k = 0; k < n; ++k) {
          std::string mot = mots[static_cast<std::size_t>(k)];
          SubstituerJetons(mot, position);
          arguments.push_back(mot);
        }
        LancerCommande(arguments);
      }
    }
  }
  nuvsai::NUVIntegrerFiltre(position, PositionCourante, Tables());
}

namespace {

bool Traduire(std::int32_t code, std::string& liste, std::string& texte) {
  texte.clear();
  std::int16_t index, autre;
  if (!ChercherQuestionParCode(code, index, autre)) return false;
  if (!EstQuestionFermee(index)) {
    texte = liste;
    return true;
  }
  std::vector<std::string> libelles;
  std::vector<std::int32_t> codes;
  std::int16_t n = 0;
  DonnerModalites(index, libelles, codes, n);
  std::vector<std::string> parties;
  std::int16_t nb = 0;
  DecouperChaine(liste, std::string(1, '\0'), nb, parties);
  for (std::int16_t k = 0; k < nb; ++k) {
    const std::string& p = parties[static_cast<std::size_t>(k)];
    std::optional<std::int32_t> c;
    if (p == LireTexteRessource(278))
      c = -1;
    else if (p == LireTexteRessource(279))
      c = -2;
    else if (p == LireTexteRessource(280))
      c = -3;
    else
      for (std::int16_t i = 0; i < n && !c; ++i)
        if (libelles[static_cast<std::size_t>(i)] == p) c = codes[static_cast<std::size_t>(i)];
    if (c) texte += std::to_string(*c) + ";";
  }
  return true;
}

}  // namespace

bool TraduireModalitesDepart(std::int16_t filtre, std::string& texte) {
  FiltreQuestionnaire& f = TabFiltres[static_cast<std::size_t>(filtre)];
  return Traduire(f.CodeQuestionDepart, f.ModalitesFiltres, texte);
}

bool TraduireModalitesArrivee(std::int16_t filtre, std::string& texte) {
  FiltreQuestionnaire& f = TabFiltres[static_cast<std::size_t>(filtre)];
  return Traduire(f.CodeQuestionArrivee, f.ModalitesNePasPoser, texte);
}

void PreparerFiltres() {
  for (std::int16_t i = 0; i < NbFiltres; ++i) {
    std::string t;
    if (TraduireModalitesDepart(i, t)) TabFiltres[static_cast<std::size_t>(i)].ModalitesFiltres = t;
    if (TraduireModalitesArrivee(i, t))
      TabFiltres[static_cast<std::size_t>(i)].ModalitesNePasPoser = t;
  }
}

namespace {

std::vector<jet::Value> Valeurs(const std::vector<std::string>& valeurs) {
  std::vector<jet::Value> v;
  for (const std::string& s : valeurs) v.push_back(jet::Value::Text(s));
  return v;
}

// The source named by a routing or an import: a data source name or a
// connection text, with or without the workspace prefix.
std::string Source(const std::string& base) {
  static const std::string prefixe = "ODBC;";
  std::string s = base;
  if (s.size() >= prefixe.size() && Majuscules(s.substr(0, prefixe.size())) == prefixe)
    s = s.substr(prefixe.size());
  return s;
}

}  // namespace

void ExecuterRequeteODBC(const std::string& base, const std::string& requete,
                         const std::vector<std::string>& valeurs) {
  odbc::Connection c;
  odbc::Error err;
  std::string sql = requete;
  if (sql.empty() || sql.back() != ';') sql += ';';
  if (!c.Open(Source(base), false, err) || !c.Run(sql, Valeurs(valeurs), err))
    Signaler(err.description);
}

void LancerCommande(const std::vector<std::string>& arguments) {
  const std::string programme = arguments.empty() ? std::string() : arguments[0];
  if (programme.empty() || platform::process::ResolveProgram(programme).empty()) {
    Signaler(std::string(std::strerror(ENOENT)) + ": " + programme);
    return;
  }
  if (!platform::process::SpawnDetached(arguments))
    Signaler(std::string(std::strerror(errno)) + ": " + programme);
}

// ---- Imports -----------------------------------------------------------------

namespace {

constexpr long kLignesImportMax = 100000;
constexpr std::size_t kTailleImportMax = 1 << 20;

}  // namespace

bool ImporterReponse(std::int32_t position) {
  EntreeParcours& e = Parcours[static_cast<std::size_t>(position)];
  const QuestionQuestionnaire& q = QuestionEntree(position);
  if (q.TypeImportation != 2) return false;
  std::vector<std::string> valeurs;
  const std::string requete = SubstituerJetonsRequete(q.ChaineImportation, position, valeurs);
  // The same statement with the same values: the answer imported stands.
  std::string cle = requete;
  for (const std::string& v : valeurs) cle += '\0' + v;
  if (cle == e.DerniereRequete) return false;
  odbc::Connection c;
  odbc::Cursor curseur;
  odbc::Error err;
  if (!c.Open(Source(q.BaseImportation), false, err) ||
      !c.Execute(requete, Valeurs(valeurs), curseur, err)) {
    Signaler(err.description);
    return false;
  }
  std::vector<std::string> libelles;
  std::vector<std::int32_t> codes;
  std::int16_t n = 0;
  const std::int16_t t = q.TypeQuestion;
  if (t == 1 || t == 6 || t == 7) DonnerModalites(e.IndiceQuestion, libelles, codes, n);
  e.Reponse.clear();
  std::vector<jet::Value> ligne;
  for (long lues = 0;; ++lues) {
    // A source that never ends, or answers past any answer's size, stops here.
    if (lues >= kLignesImportMax || e.Reponse.size() > kTailleImportMax) {
      Signaler("Importation arrêtée : plus de " + std::to_string(kLignesImportMax) +
               " lignes ou de " + std::to_string(kTailleImportMax) + " caractères.");
      return false;
    }
    err = odbc::Error{};
    if (!curseur.Next(ligne, err)) {
      if (err.number != 0 || !err.description.empty()) {
        Signaler(err.description);
        return false;
      }
      break;
    }
    if (ligne.empty()) continue;
    const jet::Value& v = ligne[0];
    const std::string texte = v.IsNull() ? std::string() : v.ToText();
    if (t == 1 || t == 6 || t == 7) {
      std::optional<std::int32_t> code;
      double lu;
      if (q.EstImportationParNumero != 0) {
        if (detail::EstNumerique(texte, lu)) {
          const double k = std::nearbyint(lu);
          if (k >= 1 && k <= n) code = codes[static_cast<std::size_t>(k - 1)];
        }
      } else {
        for (std::int16_t i = 0; i < n && !code; ++i)
          if (libelles[static_cast<std::size_t>(i)] == texte)
            code = codes[static_cast<std::size_t>(i)];
      }
      if (code) {
        e.Reponse += std::to_string(*code) + ";";
        e.Etat = 5;
      }
      if (q.EstMultiple != kVrai) break;
    } else if (t == 4) {
      e.Reponse += texte + " ";
      e.Etat = 5;
    } else if (t == 5) {
      double lu;
      if (detail::EstNumerique(texte, lu)) {
        e.Reponse = texte;
        e.Etat = 5;
        break;
      }
    }
  }
  const std::size_t a = e.Reponse.find_first_not_of(' '), b = e.Reponse.find_last_not_of(' ');
  e.Reponse = a == std::string::npos ? std::string() : e.Reponse.substr(a, b - a + 1);
  e.DerniereRequete = cle;
  return true;
}

}  // namespace zuzevi
