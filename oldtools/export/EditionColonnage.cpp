/*
 * Builds, repacks, checks, saves and lists the fixed-column layout held in an array of entries.
 * GenererColonnage sets lengths and export flags and places the entries in one pass, while
 * AjusterColonnage keeps the lengths and only moves starts. Both carry a running column and an
 * array of reservations: ReserverBoucle books free columns in front of a later entry, and the pass
 * adds them when it gets there. VerifierColonnage expands the loops through CalculerPositions and
 * marks columns one by one to find a clash. Saving and writing the map do not run that check
 * themselves.
 */
#include "oldtools/export/EditionColonnage.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <exception>
#include <limits>

#include "nuvcmn/store/QesSchema.h"
#include "nuvsai/Questionnaire.h"
#include "oldtools/export/Boucles.h"
#include "oldtools/export/FichierSortie.h"
#include "oldtools/shell/Modalites.h"
#include "oldtools/shell/Module.h"
#include "oldtools/shell/Recherche.h"
#include "oldtools/shell/Textes.h"
#include "platform/jet/Database.h"
#include "platform/jet/Recordset.h"

namespace zuzevi {

namespace jet = platform::jet;

namespace {

constexpr std::int64_t kMaxLongueur = std::numeric_limits<std::int16_t>::max();
constexpr std::int64_t kMaxDebut = std::numeric_limits<std::int32_t>::max();

// The entry's index must already lie inside TabQuestions, as it does for entries filled by
// ChargerColonnage, which keeps only indexes accepted by EstColonnable.
const QuestionQuestionnaire& Q(const ColonnageQuestion& e) { return TabQuestions[static_cast<std::size_t>(e.IndexQuestion)]; }

std::int64_t NbReponses(std::int16_t index) {
  std::vector<std::string> libelles;
  std::vector<std::int32_t> codes;
  std::int16_t n = 0;
  DonnerModalites(index, libelles, codes, n);
  return n;
}

bool Echec(std::string* erreur, const std::string& texte) {
  if (erreur) *erreur = texte;
  return false;
}

// Tests the end as well as the start, so the next free column computed from the two still fits 32
// bits. A refused entry keeps its former start.
bool Placer(ColonnageQuestion& e, std::int64_t debut, std::string* erreur) {
  if (debut < std::numeric_limits<std::int32_t>::min() || debut + e.Longueur > kMaxDebut)
    return Echec(erreur, "La colonne de " + Q(e).LibelleCourt + " dépasse les limites du fichier.");
  e.Debut = static_cast<std::int32_t>(debut);
  return true;
}

}  // namespace

std::int16_t DonnerLargeurCode(std::int64_t n) { return n < 10 ? 1 : n < 100 ? 2 : 3; }

// The entry's own place covers the first iteration; the others are booked level by level,
// innermost loop first. For a length of 2 in an inner loop of 3 and an outer loop of 4, m goes 1,
// 3, 12: (3 - 1) * 2 = 4 columns are booked after the inner loop and (12 - 3) * 2 = 18 after the
// outer one. With the entry's own 2 columns that makes 24, or 12 fields of 2.
void ReserverBoucle(std::int16_t i, const std::vector<ColonnageQuestion>& colonnage, std::int16_t nombre,
                    std::vector<std::int64_t>& reservations) {
  const ColonnageQuestion& e = colonnage[static_cast<std::size_t>(i)];
  const std::vector<std::int16_t> boucles = DonnerBouclesQuestion(e.IndexQuestion);
  std::int64_t m = 1;
  for (std::int16_t boucle : boucles) {
    const std::int64_t avant = m;
    m *= NbReponses(boucle);
    // Only the first later entry outside the loop gets the columns. If the loop runs to the end of
    // the layout, nothing follows it and nothing is booked.
    for (std::int16_t j = static_cast<std::int16_t>(i + 1); j < nombre; ++j) {
      const std::vector<std::int16_t> autres = DonnerBouclesQuestion(colonnage[static_cast<std::size_t>(j)].IndexQuestion);
      if (std::find(autres.begin(), autres.end(), boucle) == autres.end()) {
        reservations[static_cast<std::size_t>(j)] += (m - avant) * e.Longueur;
        break;
      }
    }
  }
}

bool GenererColonnage(std::vector<ColonnageQuestion>& colonnage, std::int16_t nombre, const OptionsColonnage& options,
                      std::string* erreur) {
  // Columns count from 1 here. With EstId on and SizId at 5, columns 1 to 5 stay free and the
  // first entry starts at 6.
  std::int64_t p = options.EstId ? options.SizId + 1 : 1;
  std::vector<std::int64_t> reservations(static_cast<std::size_t>(std::max<std::int16_t>(nombre, 0)), 0);
  for (std::int16_t i = 0; i < nombre; ++i) {
    ColonnageQuestion& e = colonnage[static_cast<std::size_t>(i)];
    const QuestionQuestionnaire& q = Q(e);
    if (q.PictureType == kPictureBoucle) {
      // Set before ReserverBoucle is called, because that function multiplies the length. A loop
      // of 12 iterations needs 2 columns for its code.
      e.Longueur = DonnerLargeurCode(NbReponses(e.IndexQuestion));
      if (q.TypeQuestion == 2) e.EstExporte = true;
      // A preliminary loop keeps its flag, and NuvraTools' layout exports
      // it: its code repeats with its iterations all the same, so its further
      // iterations need their columns as an iteration loop's do.
      if (e.EstExporte) ReserverBoucle(i, colonnage, nombre, reservations);
    } else {
      bool connu = true;
      switch (q.TypeQuestion) {
        case 1:
        case 6:
        case 7: {
          // The semi-open answer and the non-response each take a code of their own: 9 responses
          // plus a non-response make 10 codes, hence 2 columns instead of 1.
          const std::int64_t n = NbReponses(e.IndexQuestion) + (q.EstSemiOuverte ? 1 : 0) + (q.EstNonReponse ? 1 : 0);
          std::int64_t longueur = DonnerLargeurCode(n);
          if (q.EstMultiple) {
            // A multiple question is laid out either as a list of codes, one slot per answer
            // allowed, or as one column per code. With 12 codes and at most 3 answers, that is 3 *
            // 2 = 6 columns, or 12 columns with EstBinaire set.
            if (q.EstClasse || options.IsNeverBinary) {
              longueur = std::max<std::int64_t>(q.NbMaxReponse, 0) * DonnerLargeurCode(n);
              e.EstBinaire = false;
            } else {
              longueur = n;
              e.EstBinaire = true;
            }
          }
          // Compared while still in 64 bits, because Longueur can hold no more than 32767.
          if (longueur > kMaxLongueur) return Echec(erreur, "La question " + q.LibelleCourt + " est trop large.");
          e.Longueur = static_cast<std::int16_t>(longueur);
          e.EstExporte = true;
          break;
        }
        case 4:
          e.EstExporte = options.EstOuv;
          e.Longueur = options.SizOuv;
          break;
        case 5:
          e.EstExporte = options.EstNum;
          e.Longueur = options.SizNum;
          break;
        case 3:
        case 8:  // dd/mm/yyyy
          e.EstExporte = true;
          e.Longueur = 10;
          break;
        default:
          connu = false;
      }
      (void)connu;
      if (e.EstExporte) ReserverBoucle(i, colonnage, nombre, reservations);
    }
    if (e.EstExporte) {
      if (!Placer(e, p + reservations[static_cast<std::size_t>(i)], erreur)) return false;
      p = static_cast<std::int64_t>(e.Debut) + e.Longueur;
    } else {
      // An entry not exported takes no column but still passes its booking on; otherwise the
      // entries after it would slide back onto the columns of the loop's further iterations.
      p += reservations[static_cast<std::size_t>(i)];
    }
  }
  return true;
}

bool AjusterColonnage(std::vector<ColonnageQuestion>& colonnage, std::int16_t nombre, std::string* erreur) {
  std::vector<std::int64_t> reservations(static_cast<std::size_t>(std::max<std::int16_t>(nombre, 0)), 0);
  bool premier = true;
  std::int64_t p = 0;
  for (std::int16_t i = 0; i < nombre; ++i) {
    ColonnageQuestion& e = colonnage[static_cast<std::size_t>(i)];
    if (!e.EstExporte) {
      p += reservations[static_cast<std::size_t>(i)];
      continue;
    }
    // The first exported entry is the anchor: its start is kept as it stands and the rest is
    // packed behind it. With a start of 10 and a length of 4, a next entry with no booking goes to
    // 14.
    if (premier) p = e.Debut;
    ReserverBoucle(i, colonnage, nombre, reservations);
    if (!premier && !Placer(e, p + reservations[static_cast<std::size_t>(i)], erreur)) return false;
    premier = false;
    p = static_cast<std::int64_t>(e.Debut) + e.Longueur;
  }
  return true;
}

// A cell holds the question's index plus 1, so 0 can mean free even though question 0 exists. On a
// clash the columns marked before it stay marked.
bool AffecterPositionColonnage(std::int16_t question, std::int64_t debut, std::int64_t longueur,
                               std::vector<std::int16_t>& occupation, std::string& message) {
  const std::string& nom = TabQuestions[static_cast<std::size_t>(question)].LibelleCourt;
  if (debut < 0) {
    message = "La question " + nom + " commence avant la première colonne.";
    return false;
  }
  const std::int64_t fin = debut + longueur;
  if (fin > kMaxDebut) {
    message = "La question " + nom + " dépasse les limites du fichier.";
    return false;
  }
  if (fin > static_cast<std::int64_t>(occupation.size())) occupation.resize(static_cast<std::size_t>(fin), 0);
  for (std::int64_t c = debut; c < fin; ++c) {
    std::int16_t& cellule = occupation[static_cast<std::size_t>(c)];
    if (cellule != 0) {
      message = FormaterTexteRessource(
          1860, {{"|1", static_cast<double>(c)},
                 {"|2", TabQuestions[static_cast<std::size_t>(cellule - 1)].LibelleCourt},
                 {"|3", nom}});
      return false;
    }
    cellule = static_cast<std::int16_t>(question + 1);
  }
  return true;
}

bool VerifierColonnage(std::vector<ColonnageQuestion>& colonnage, std::int16_t nombre, std::string& message) {
  std::int32_t fin = 0;
  // This call refills Positions, which the marking below reads, so the check follows the current
  // starts and lengths even if they changed since the last expansion.
  if (!CalculerPositions(colonnage, nombre, fin, &message)) return false;
  std::vector<std::int16_t> occupation(static_cast<std::size_t>(std::max(fin, 0)) + 1, 0);
  for (std::int16_t i = 0; i < nombre; ++i) {
    const ColonnageQuestion& e = colonnage[static_cast<std::size_t>(i)];
    if (!e.EstExporte) continue;
    for (std::int32_t debut : e.Positions)
      if (!AffecterPositionColonnage(e.IndexQuestion, debut, e.Longueur, occupation, message)) return false;
  }
  return true;
}

bool SauverColonnage(const std::vector<ColonnageQuestion>& colonnage, std::int16_t nombre, std::string* erreur) {
  try {
    jet::Database base = jet::Database::Open(CheminBaseEnquete);
    base.BeginTrans();
    jet::Recordset rs = base.OpenRecordset(nuv::qes::kQuestionnaire, jet::dbOpenTable);
    rs.SetIndex(nuv::qes::kPrimaryKey);
    for (std::int16_t i = 0; i < nombre; ++i) {
      const ColonnageQuestion& e = colonnage[static_cast<std::size_t>(i)];
      // An entry whose question code has no row is skipped and the save goes on.
      if (!rs.SeekKeys("=", Q(e).CodeQuestion)) continue;
      rs.Edit();
      // Null in ExpDebut is what ChargerColonnage reads back as not exported. The binary flag goes
      // out as -1 or 0 and comes back as any nonzero value.
      rs.SetField("ExpDebut", e.EstExporte ? jet::Value::Long(e.Debut) : jet::Value::Null());
      rs.SetField("ExpLongueur", e.EstExporte ? jet::Value::Long(e.Longueur) : jet::Value::Null());
      rs.SetField("ExpEspacement", e.EstExporte ? jet::Value::Long(e.EstBinaire ? -1 : 0) : jet::Value::Null());
      rs.Update();
    }
    rs.Close();
    // Reached only after the last row: an exception in the loop jumps to the handler past this
    // line, so a partial set of rows is not committed.
    base.CommitTrans();
    base.Close();
    return true;
  } catch (const std::exception& ex) {
    return Echec(erreur, ex.what());
  }
}

bool EcrireMapColonnage(const std::string& chemin, const std::vector<ColonnageQuestion>& colonnage,
                        std::int16_t nombre, bool avecReponses, std::string* erreur) {
  CFichierSortie f;
  if (!f.Ouvrir(chemin, erreur)) return false;
  f.Ligne("Caption\tStart\tLength");
  for (std::int16_t i = 0; i < nombre; ++i) {
    const ColonnageQuestion& e = colonnage[static_cast<std::size_t>(i)];
    if (!e.EstExporte) continue;
    // Start and length describe the first occurrence only; the further iterations of a loop are
    // not listed.
    f.Ligne(Q(e).LibelleCourt + "\t" + std::to_string(e.Debut) + "\t" + std::to_string(e.Longueur));
    if (!avecReponses) continue;
    std::vector<std::string> libelles;
    std::vector<std::int32_t> codes;
    std::int16_t n = 0;
    DonnerModalites(e.IndexQuestion, libelles, codes, n);
    // The number written is the response's rank counted from 1, not its value in codes.
    for (std::int16_t r = 0; r < n; ++r)
      f.Ligne("\t" + std::to_string(r + 1) + "\t" + libelles[static_cast<std::size_t>(r)]);
  }
  return f.Terminer(erreur);
}

// Works in two passes. The first only decides whether the text is a number, with the user's
// separator turned into a point; the second takes the value from the trimmed text as typed. With a
// comma as separator, 12,7 is accepted and gives 12, while 12.7 gives 13 and ,5 gives 0.
bool LireNombreColonne(const std::string& texte, std::int64_t& valeur) {
  std::string t = texte;
  while (!t.empty() && t.front() == ' ') t.erase(0, 1);
  while (!t.empty() && t.back() == ' ') t.pop_back();
  // A number in the user's form or with a point.
  std::string point = t;
  if (!SeparateurDecimal.empty() && SeparateurDecimal != ".")
    for (std::size_t p = point.find(SeparateurDecimal); p != std::string::npos; p = point.find(SeparateurDecimal))
      point.replace(p, SeparateurDecimal.size(), ".");
  // std::from_chars accepts a minus sign but no plus, so a leading plus is stepped over by hand.
  std::size_t debut = !point.empty() && (point[0] == '+') ? 1 : 0;
  double v = 0;
  const char* fin = point.data() + point.size();
  const auto [ptr, ec] = std::from_chars(point.data() + debut, fin, v);
  // The whole text must be consumed, so 12a is refused. The finite test is there because
  // from_chars also accepts inf and nan.
  if (point.size() == debut || ec != std::errc() || ptr != fin || !std::isfinite(v)) return false;
  // The value is read from the start of the text with "." as the point.
  debut = !t.empty() && t[0] == '+' ? 1 : 0;
  double lu = 0;
  std::from_chars(t.data() + debut, t.data() + t.size(), lu);
  const double arrondi = std::nearbyint(lu);
  // Bounds the value before the cast, since converting a double that does not fit the 64-bit
  // integer is undefined.
  if (!std::isfinite(arrondi) || std::fabs(arrondi) > 9.0e15) return false;
  valeur = static_cast<std::int64_t>(arrondi);
  return true;
}

}  // namespace zuzevi
