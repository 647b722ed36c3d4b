/*
 * Imports a survey kept as sibling files into a new survey base. The definition file, completed by
 * the names in "col" and the labels in "lab", becomes a list of questions; these are written to
 * the base, read back into the global questionnaire, and only then used to store the interviews
 * from "dat" and the open answers from "opn". The read-back matters because the interview pass
 * takes its question entries and answer codes from those globals, by the same index as the list.
 * Source files are loaded before the base is built, so an unreadable one stops the import early.
 */
#include "oldtools/import/Question.h"

#include <cctype>
#include <cmath>
#include <cstring>
#include <exception>

#include "nuvcmn/store/QesSchema.h"
#include "nuvsai/Questionnaire.h"
#include "oldtools/import/Commun.h"
#include "oldtools/import/Ecriture.h"
#include "oldtools/shell/Ansi.h"
#include "oldtools/shell/BaseEnquete.h"
#include "oldtools/shell/Chargement.h"
#include "oldtools/shell/Modalites.h"
#include "oldtools/shell/Module.h"
#include "oldtools/shell/Recherche.h"
#include "oldtools/shell/Reponses.h"
#include "oldtools/shell/Textes.h"
#include "platform/files/Files.h"
#include "platform/jet/Database.h"

namespace zuzevi {

namespace jet = platform::jet;
using jet::Value;

namespace {

// Bytes of one "lab" record; question i has its own at i * 3072.
constexpr std::size_t kTailleLibelle = 3072;
// Bytes of one "opn" record: two 16-bit numbers, then 77 bytes of text.
constexpr std::size_t kTailleOuverte = 81;

// The number a text begins with (blanks skipped, "." decimal point, 0 when
// none), rounded half to even; false when it does not fit [min, max].
bool NombreDebut(const std::string& t, double min, double max, std::int64_t& v) {
  std::size_t i = t.find_first_not_of(" \t");
  if (i == std::string::npos) return v = 0, true;
  std::size_t j = i;
  if (j < t.size() && (t[j] == '-' || t[j] == '+')) ++j;
  while (j < t.size() && (std::isdigit(static_cast<unsigned char>(t[j])) || t[j] == '.')) ++j;
  // Cutting the digits out first keeps strtod from reading more than a plain decimal: "12abc"
  // gives 12 and "1e5" gives 1.
  const std::string n = t.substr(i, j - i);
  char* fin = nullptr;
  double d = std::strtod(n.c_str(), &fin);
  if (fin == n.c_str()) d = 0;
  d = std::nearbyint(d);
  // The bounds apply after rounding: 32767.4 still fits a maximum of 32767.
  if (!(d >= min && d <= max)) return false;
  v = static_cast<std::int64_t>(d);
  return true;
}

// Lines ending at a carriage return, a following line feed skipped.
std::vector<std::string> Lignes(const std::string& octets) {
  std::vector<std::string> l;
  std::size_t debut = 0;
  for (std::size_t i = 0; i < octets.size(); ++i) {
    if (octets[i] != '\r') continue;
    l.push_back(DepuisAnsi(std::string_view(octets).substr(debut, i - debut)));
    if (i + 1 < octets.size() && octets[i + 1] == '\n') ++i;
    debut = i + 1;
  }
  // Text after the last carriage return is a line too, but a final carriage return adds no empty
  // one. A line feed alone ends nothing.
  if (debut < octets.size()) l.push_back(DepuisAnsi(std::string_view(octets).substr(debut)));
  return l;
}

std::string Court(const std::string& nom, const std::string& libelle) {
  if (libelle.empty()) return nom;
  std::string r = nom + " (";
  if (nom.size() < 47) {
    // Characters, not bytes, of the UTF-8 label.
    std::size_t n = 0, i = 0;
    // With the name, the blank and the two parentheses this makes at most 50: "AGE" leaves room
    // for 44 characters of label. The loop stops on the first byte of the next character, so none
    // is split.
    const std::size_t garder = 47 - nom.size();
    for (; i < libelle.size(); ++i)
      if ((static_cast<unsigned char>(libelle[i]) & 0xC0) != 0x80 && n++ == garder) break;
    r += libelle.substr(0, i);
  }
  return r + ")";
}

}  // namespace

Value DecoderNombre4Octets(const unsigned char b[4]) {
  // Four 0x2D bytes, the text "----", mark a missing value and must be caught before they are read
  // as a number.
  if (b[0] == 0x2D && b[1] == 0x2D && b[2] == 0x2D && b[3] == 0x2D) return Value::Double(kValeurAbsente);
  // Zero needs its own case: the sum below starts at a power of two, and four null bytes would
  // give 1.
  if (!b[0] && !b[1] && !b[2] && !b[3]) return Value::Long(0);
  const bool negatif = (b[2] & 0x80) != 0;
  const int m = b[2] & 0x7F;
  // b[3] gives the exponent, b[2] the sign bit and the top seven bits of the fraction. Bytes 00 00
  // 40 82 give e = 130 - 129 = 1 and m = 64, so 2 + 64 / 64 = 3; with C0 in place of 40 the result
  // is -3.
  const int e = b[3] < 100 ? b[3] : b[3] - 129;
  float v = std::ldexp(1.0f, e);
  v = static_cast<float>(v + static_cast<float>(m * std::ldexp(1.0, e - 7)));
  v = static_cast<float>(v + static_cast<float>(b[1] * std::ldexp(1.0, e - 15)));
  v = static_cast<float>(v + static_cast<float>(b[0] * std::ldexp(1.0, e - 22)));
  return Value::Double(static_cast<double>(negatif ? -v : v));
}

// The file is read strictly in order, one value per line: a first line passed over, the counts n,
// l and q, then blocks of n or q lines. With n = 2 and q = 1 that is 4 + 12 + 1 = 17 lines. l is
// the length of an interview record in "dat".
bool LireDefinitionQuestion(CLecteurOctets& definition, const std::string& col, const std::string& lab,
                            std::vector<QuestionImportee>& questions, std::int32_t& longueur, std::string& erreur) {
  questions.clear();
  const std::vector<std::string> lignes = Lignes(std::string(definition.Vue(0, definition.Taille())));
  const std::vector<std::string> noms = Lignes(col);
  std::size_t ligne = 0;
  auto faute = [&](const std::string& quoi) {
    erreur = "« " + definition.Nom() + " », ligne " + std::to_string(ligne + 1) + " : " + quoi;
    return false;
  };
  // Moves on only after a good number, so a refusal names the line that holds it.
  auto nombre = [&](double min, double max, std::int64_t& v) {
    if (ligne >= lignes.size()) return faute("le fichier se termine avant ce que ses nombres annoncent.");
    if (!NombreDebut(lignes[ligne], min, max, v)) return faute("« " + lignes[ligne] + " » dépasse les bornes du champ.");
    ++ligne;
    return true;
  };
  std::int64_t n = 0, l = 0, q = 0, v = 0;
  ligne = 1;
  if (!nombre(0, 2147483647.0, n) || !nombre(0, 2147483647.0, l) || !nombre(0, 32767, q)) return false;
  // Every variable takes at least six lines: a count beyond them lies.
  if (static_cast<std::uint64_t>(n) * 6 + static_cast<std::uint64_t>(q) > lignes.size())
    return ligne = 1, faute("le nombre de variables dépasse ce que le fichier contient.");
  struct Variable {
    std::int16_t largeur = 0, lien = 0, colonnes = 1;
    std::string type, nom;
    std::int32_t debut = 0;
  };
  // Allocated after the count has been checked against the lines present, so a false count cannot
  // ask for huge memory.
  std::vector<Variable> vs(static_cast<std::size_t>(n));
  for (std::size_t i = 0; i < vs.size(); ++i) {
    if (!nombre(0, 32767, v)) return false;
    vs[i].largeur = static_cast<std::int16_t>(v);
    // Names missing from "col" are replaced by the variable's rank, from 1.
    vs[i].nom = i < noms.size() ? noms[i] : std::to_string(i + 1);
    AfficherProgression(1, 8);
  }
  // These n lines must be there and fit the bounds, but their values are not kept; reading them
  // brings ligne to the next block.
  for (std::size_t i = 0; i < vs.size(); ++i)
    if (!nombre(-1e300, 1e300, v)) return false;
  for (std::size_t i = 0; i < vs.size(); ++i) {
    if (!nombre(-32768, 32767, v)) return false;
    // Links are ranks from 1, with 0 for none. nombre has already moved on, hence the step back
    // before the message.
    if (v < 0 || v > n) return --ligne, faute("le lien " + std::to_string(v) + " ne désigne aucune variable.");
    vs[i].lien = static_cast<std::int16_t>(v);
    // A linked variable adds a column to the one it points to: links 0, 1, 1 give the first
    // variable three columns.
    if (v == 0) vs[i].colonnes = 1;
    else if (vs[static_cast<std::size_t>(v - 1)].colonnes < 32767) ++vs[static_cast<std::size_t>(v - 1)].colonnes;
  }
  for (std::size_t i = 0; i < vs.size(); ++i) {
    if (ligne >= lignes.size()) return faute("le fichier se termine avant ce que ses nombres annoncent.");
    vs[i].type = lignes[ligne++];
  }
  std::vector<std::int64_t> premieres(static_cast<std::size_t>(q));
  // Each question names its first variable by rank from 1; checking it here lets the final loop
  // index vs directly.
  for (auto& p : premieres) {
    if (!nombre(-2147483648.0, 2147483647.0, p)) return false;
    if (p < 1 || p > n) return --ligne, faute("la variable " + std::to_string(p) + " n'existe pas.");
  }
  for (std::size_t i = 0; i < vs.size(); ++i)
    if (!nombre(-1e300, 1e300, v)) return false;
  for (std::size_t i = 0; i < vs.size(); ++i) {
    if (!nombre(-2147483648.0, 2147483647.0, v)) return false;
    vs[i].debut = static_cast<std::int32_t>(v);
  }
  for (std::size_t i = 0; i < premieres.size(); ++i) {
    const Variable& x = vs[static_cast<std::size_t>(premieres[i] - 1)];
    QuestionImportee qi;
    qi.largeur = x.largeur, qi.type = x.type, qi.debut = x.debut, qi.colonnes = x.colonnes, qi.nom = x.nom;
    qi.variable = static_cast<std::int32_t>(premieres[i] - 1);
    // A "lab" shorter than expected gives shorter or empty records, hence questions without
    // labels, not an error.
    const std::string enr = i * kTailleLibelle < lab.size() ? lab.substr(i * kTailleLibelle, kTailleLibelle) : "";
    std::vector<std::string> champs;
    // Only text closed by a backslash counts as a field; empty fields, and whatever follows the
    // last backslash, are dropped.
    for (std::size_t d = 0, p; (p = enr.find('\\', d)) != std::string::npos; d = p + 1)
      if (p > d) champs.push_back(enr.substr(d, p - d));
    if (enr.find('\\') == std::string::npos && !enr.empty()) champs.push_back(CouperAuCaractereNul(enr));
    if (!champs.empty()) qi.libelle = DepuisAnsi(Rogner(champs[0]));
    // The first field is the label, the next ones the answers, up to a lone ".". Fields "Sexe", "1
    // Homme", "2 Femme", "." give the label "Sexe" with "Homme" and "Femme".
    for (std::size_t k = 1; k < champs.size() && champs[k] != "."; ++k) {
      std::string c = champs[k];
      // The length removed comes from the field's rank, not from the digits found: two characters
      // for ranks 1 to 9, three from 10.
      if (!c.empty() && std::isdigit(static_cast<unsigned char>(c[0]))) c.erase(0, std::to_string(k).size() + 1);
      qi.modalites.push_back(DepuisAnsi(Rogner(c)));
    }
    questions.push_back(std::move(qi));
  }
  AfficherProgression(8, 8);
  longueur = static_cast<std::int32_t>(l);
  return true;
}

namespace {

void EcrireQuestionnaireQuestion(jet::Database& base, const std::vector<QuestionImportee>& qs) {
  jet::Recordset rq = base.OpenRecordset(nuv::qes::kQuestionnaire, jet::dbOpenTable);
  jet::Recordset rm = base.OpenRecordset(nuv::qes::kModalite, jet::dbOpenTable);
  for (std::size_t i = 0; i < qs.size(); ++i) {
    const QuestionImportee& q = qs[i];
    LigneQuestion l;
    // The order counts from 0, while the answers further down refer to their question from 1.
    l.ordre = static_cast<std::int32_t>(i);
    l.court = Court(q.nom, q.libelle);
    l.long_ = q.libelle;
    l.picture = 1;
    // "N" and "I" both give type 1 and differ by the multiple flag; a letter outside N, I, O and U
    // also gives 1, but with picture at 0.
    l.type = q.type == "O" ? 4 : q.type == "U" ? 5 : 1;
    if (q.type != "N" && q.type != "I" && q.type != "O" && q.type != "U") l.picture = 0;
    l.multiple = q.type == "I" ? kVrai : kFaux;
    l.nbMax = q.type == "I" ? q.colonnes : 1;
    l.nonReponse = kVrai;
    EcrireLigneQuestion(rq, l);
    // The bound keeps k within the 16 bits of the answer's position.
    for (std::size_t k = 0; k < q.modalites.size() && k < 32767; ++k)
      EcrireLigneModalite(rm, static_cast<std::int32_t>(i + 1), static_cast<std::int16_t>(k), q.modalites[k]);
  }
}

// Needs the questionnaire already read back, with TabQuestions[i] matching qs[i]. "dat" is cut
// into records of longueur bytes and a shorter remainder at the end is ignored.
bool EcrireInterviewsQuestion(CLecteurOctets& dat, CLecteurOctets& opn, const std::vector<QuestionImportee>& qs,
                              std::int32_t longueur, std::int32_t enqueteur, std::string& erreur) {
  // A zero length means no interview to write; it would also keep the loop from ever advancing.
  if (longueur <= 0) return true;
  CEcritureInterviews ecriture;
  if (!ecriture.Ouvrir(erreur)) return false;
  const std::size_t taille = static_cast<std::size_t>(longueur);
  // Turns the answer's rank in the file, from 1, into the code stored for it. A blank field is a
  // non-answer; a number out of bounds, or a rank without a code, gives an empty value.
  auto code = [](std::size_t q, std::string_view champ) -> Value {
    const std::string t = Rogner(champ);
    if (t.empty()) return Value::Long(nuv::qes::kCodeNoAnswer);
    std::int64_t x = 0;
    // The minimum is -32767 and not -32768 so that x - 1 still fits 16 bits.
    if (!NombreDebut(t, -32767, 32767, x)) return Value();
    auto c = DonnerCodeModaliteParPosition(static_cast<std::int16_t>(q), static_cast<std::int16_t>(x - 1));
    return c ? Value::Long(*c) : Value();
  };
  std::int32_t n = 1;
  for (std::size_t debut = 0; debut + taille <= dat.Taille(); debut += taille, ++n) {
    AfficherProgression(n, 0);
    const std::string_view enr = dat.Vue(debut, taille);
    // Positions count from 1. A field starting outside the record is empty, and one running past
    // its end is cut short.
    auto champ = [&](std::int64_t s, std::int64_t w) {
      if (s < 1 || w <= 0 || static_cast<std::size_t>(s - 1) >= enr.size()) return std::string_view();
      return enr.substr(static_cast<std::size_t>(s - 1), static_cast<std::size_t>(w));
    };
    ecriture.Nouvelle(enqueteur);
    for (std::size_t i = 0; i < qs.size(); ++i) {
      const QuestionImportee& q = qs[i];
      const QuestionQuestionnaire& tq = TabQuestions[i];
      if (q.type == "N") {
        ecriture.Valeur(tq, 1, code(i, champ(q.debut, q.largeur)));
      } else if (q.type == "I") {
        for (std::int16_t f = 0; f < q.colonnes; ++f) {
          // The columns of a multiple question follow one another: start 10 and width 2 give 10,
          // 12, 14.
          const std::string_view c = champ(static_cast<std::int64_t>(q.debut) + std::int64_t{f} * q.largeur, q.largeur);
          // Only the first column can state a non-answer; later blanks just mean that fewer
          // answers were given.
          const bool blanc = Rogner(c).empty();
          ecriture.Valeur(tq, f + 1, blanc && f > 0 ? Value() : code(i, c));
        }
      } else if (q.type == "U") {
        const std::string_view c = champ(q.debut, 4);
        // A field cut by the end of the record is not decoded, and no value is set.
        if (c.size() == 4) {
          unsigned char b[4];
          std::memcpy(b, c.data(), 4);
          ecriture.Valeur(tq, 1, DecoderNombre4Octets(b));
        }
      } else if (q.type == "O") {
        std::string_view r;
        // "opn" is read in step with the interviews, one record per open question. The record is
        // consumed even when its numbers do not match, or all the following ones would shift.
        if (!opn.Lire(kTailleOuverte, r)) {
          erreur = "« " + opn.Nom() + " » tronqué : il se termine avant le texte de la question " +
                   std::to_string(i + 1) + " de l'interview " + std::to_string(n) + ".";
          return false;
        }
        // Low byte first: 2C 01 gives 300. The first number is the interview, the second the
        // variable's rank from 1.
        const auto numero = static_cast<std::int16_t>(static_cast<std::uint8_t>(r[0]) | (static_cast<std::uint8_t>(r[1]) << 8));
        const auto var = static_cast<std::int16_t>(static_cast<std::uint8_t>(r[2]) | (static_cast<std::uint8_t>(r[3]) << 8));
        // The record's 16 bits match the low bits of the 32-bit interview number.
        if (numero == static_cast<std::int16_t>(n) && var == q.variable + 1)
          ecriture.Valeur(tq, 1, Value::Text(DepuisAnsi(Rogner(CouperAuCaractereNul(r.substr(4))))));
      }
    }
    if (!ecriture.Enregistrer(erreur)) return false;
  }
  return ecriture.Terminer(erreur);
}

}  // namespace

// The last three characters of chemin are replaced to find the other files: "etude.xyz" leads to
// "etude.lab", "etude.col" and so on.
bool ImporterQuestionFichiers(const std::string& chemin, const std::string& cible, std::string& erreur) {
  if (chemin.size() < 4) {
    erreur = "« " + chemin + " » : chemin trop court pour trouver les fichiers lab, col, dat et opn.";
    return false;
  }
  const std::string racine = chemin.substr(0, chemin.size() - 3);
  const std::string lab = racine + "lab", col = racine + "col", dat = racine + "dat", opn = racine + "opn";
  // Tested before anything is written, as the new base would otherwise take the place of a file
  // still to be read.
  if (MemeFichier(cible, {chemin, lab, col, dat, opn})) {
    erreur = "La base d'enquête « " + cible + " » ne peut pas remplacer un fichier de l'enquête importée.";
    return false;
  }
  CLecteurOctets fd, fdat, fopn;
  std::string textesCol, textesLab;
  // A missing "col" or "lab" reads as empty and is not created.
  if (platform::files::FileExists(col) && !platform::files::ReadFile(col, textesCol, &erreur)) return false;
  if (platform::files::FileExists(lab) && !platform::files::ReadFile(lab, textesLab, &erreur)) return false;
  std::vector<QuestionImportee> qs;
  std::int32_t longueur = 0;
  if (!fd.Charger(chemin, erreur) || !LireDefinitionQuestion(fd, textesCol, textesLab, qs, longueur, erreur)) return false;
  if (!fdat.Charger(dat, erreur)) return false;
  bool ouvertes = false;
  for (const auto& q : qs) ouvertes = ouvertes || q.type == "O";
  // "opn" is required only when a question is open; otherwise the reader is given empty contents
  // and the file is not looked for.
  if (ouvertes ? !fopn.Charger(opn, erreur) : (fopn.Donnees({}, opn), false)) return false;
  std::string etape;
  // etape keeps the last step shown, so that a failure can say where it happened.
  auto montrer = [&](std::int32_t texte) {
    etape = LireTexteRessource(texte);
    AfficherMessageEtat(etape);
  };
  const bool ok = ConstruireBase(cible, [&](std::string& e) {
    montrer(1285);
    if (!CreerBaseEnquete(&e)) return false;
    montrer(1673);
    {
      // The questionnaire is committed and the base closed before LireQuestionnaire reads it back.
      jet::Database base = jet::Database::Open(CheminBaseEnquete);
      base.BeginTrans();
      EcrireQuestionnaireQuestion(base, qs);
      base.CommitTrans();
      base.Close();
    }
    montrer(1287);
    if (!LireQuestionnaire(&e)) return false;
    // The interview pass indexes TabQuestions by position in qs, so the two must have the same
    // length. The cast loses nothing: the definition allows at most 32767 questions.
    if (NbQuestions != static_cast<std::int16_t>(qs.size())) {
      e = "Le questionnaire relu n'a pas le nombre de questions du fichier de définition.";
      return false;
    }
    montrer(1288);
    std::int32_t enqueteur = 0;
    if (!CreerTablesReponse(&e) || !AssurerEnqueteurImport(enqueteur, &e)) return false;
    montrer(1289);
    if (!EcrireInterviewsQuestion(fdat, fopn, qs, longueur, enqueteur, e)) return false;
    MasquerMessageEtat();
    return true;
  }, erreur);
  // Without a step shown, the failure came before the first one and its message stands alone.
  if (!ok && !etape.empty()) erreur = etape + " : " + erreur;
  return ok;
}

}  // namespace zuzevi
