#include "oldtools/shell/Remplacement.h"

#include <charconv>
#include <cmath>

#include "oldtools/shell/Ansi.h"
#include "oldtools/shell/detail/Conversions.h"
#include "platform/files/Files.h"
#include "platform/ui/MessageBox.h"

namespace zuzevi {

namespace {

// The number a text begins with, exponent included ("1e2" is 100); 0 when
// it begins with none.
double NombreEnTete(const std::string& texte) {
  std::size_t i = texte.find_first_not_of(" \t");
  if (i == std::string::npos) return 0;
  bool negatif = false;
  if (texte[i] == '+' || texte[i] == '-') negatif = texte[i++] == '-';
  double v = 0;
  const auto r =
      std::from_chars(texte.data() + i, texte.data() + texte.size(), v, std::chars_format::general);
  if (r.ec != std::errc()) return 0;
  return negatif ? -v : v;
}

IssueRemplacement Echec(std::string message, unsigned icone) {
  return {false, std::move(message), icone};
}

}  // namespace

std::string RemplacerDansLigne(std::string ligne, int debut, int fin, const std::string& remplacer,
                               const std::string& par) {
  if (remplacer.empty()) return ligne;
  for (int i = debut; i <= fin; ++i) {
    const std::size_t p = static_cast<std::size_t>(i - 1);
    if (p >= ligne.size()) break;
    if (ligne.compare(p, remplacer.size(), remplacer) == 0 && ligne.size() - p >= remplacer.size())
      ligne.replace(p, remplacer.size(), par);
  }
  return ligne;
}

IssueRemplacement RemplacerColonnesFixes(const ChampsRemplacement& champs) {
  const std::string r = VersAnsi(champs.remplacer), b = VersAnsi(champs.par);
  if (r.size() != b.size())
    return Echec("'By' and 'Replace' must have the same length", MB_ICONWARNING);
  double lu = 0;
  if (!detail::EstNumerique(champs.debut, lu))
    return Echec("'Start col' must be an integer", MB_ICONWARNING);
  if (!detail::EstNumerique(champs.fin, lu))
    return Echec("'End col' must be an integer", MB_ICONWARNING);
  const double sd = NombreEnTete(champs.debut), ed = NombreEnTete(champs.fin);
  if (ed < sd) return Echec("'Start col' must be beofre 'End col'", MB_ICONWARNING);
  // Rounded to the nearest, a half to the even neighbour.
  const double s = std::nearbyint(sd), e = std::nearbyint(ed);
  if (!(s >= 1)) return Echec("'Start col' must be at least 1", MB_ICONWARNING);
  if (!(e <= 32766)) return Echec("'End col' must be at most 32766", MB_ICONWARNING);

  std::string source, erreur;
  if (!platform::files::ReadFile(champs.fichier, source, &erreur))
    return Echec(erreur, MB_ICONINFORMATION);
  std::string sortie;
  sortie.reserve(source.size());
  std::size_t i = 0;
  while (i < source.size()) {
    // A line ends at a carriage return, a line feed, or both; it keeps its
    // own end, and the last one may have none.
    std::size_t fin = source.find_first_of("\r\n", i);
    if (fin == std::string::npos) fin = source.size();
    std::size_t suite = fin;
    if (suite < source.size())
      suite +=
          source[suite] == '\r' && suite + 1 < source.size() && source[suite + 1] == '\n' ? 2 : 1;
    sortie += RemplacerDansLigne(source.substr(i, fin - i), static_cast<int>(s),
                                 static_cast<int>(e), r, b);
    sortie.append(source, fin, suite - fin);
    i = suite;
  }
  // Temporaries of a killed run go first; the new content replaces the
  // source by one rename.
  platform::files::RemoveDeadTemporaries(champs.fichier);
  if (!platform::files::WriteFileAtomic(champs.fichier, sortie, &erreur))
    return Echec("Cannot write the new content of " + champs.fichier + ": " + erreur +
                     "\nThe file was left as it was.",
                 MB_ICONINFORMATION);
  return {true, {}, 0};
}

}  // namespace zuzevi
