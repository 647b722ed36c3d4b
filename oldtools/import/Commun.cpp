/*
 * Helpers for the importers, in four groups. Column typing looks at texts one by one and narrows
 * down a question type, and the sorting functions then put the collected responses in order. A
 * byte reader walks through a file held in memory, checking the remaining length before each read
 * and storing numbers low byte first. The rest cleans up or converts texts, compares file
 * identities and removes temporary files left by imports whose process has ended.
 */
#include "oldtools/import/Commun.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstring>
#include <exception>
#include <filesystem>

#include "nuvsai/Questionnaire.h"
#include "oldtools/shell/Bornes.h"
#include "oldtools/shell/Module.h"
#include "oldtools/shell/Reglages.h"
#include "platform/files/Files.h"

namespace zuzevi {

namespace {

constexpr char32_t kCp850[128] = {
#include "oldtools/import/Cp850.inc"
};

// Writes one to three bytes, which is enough for code page 850, as its characters all lie below
// U+10000. For example U+00E9 becomes C3 A9.
void AjouterUtf8(std::string& s, char32_t c) {
  if (c < 0x80) {
    s += static_cast<char>(c);
  } else if (c < 0x800) {
    s += static_cast<char>(0xC0 | (c >> 6));
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    s += static_cast<char>(0xE0 | (c >> 12));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Day, month and year in the user's order (day first) or as yyyy-mm-dd.
bool EstDate(const std::string& texte) {
  int a = 0, b = 0, c = 0;
  char s1 = 0, s2 = 0;
  std::string t = Rogner(texte);
  if (std::sscanf(t.c_str(), "%d%c%d%c%d", &a, &s1, &b, &s2, &c) != 5 || s1 != s2) return false;
  if (s1 != '/' && s1 != '-' && s1 != '.') return false;
  int jour = a, mois = b, an = c;
  // A first number above 31 cannot be a day, so the text is read as year first: 2020-03-12 gives
  // day 12 and year 2020.
  if (a > 31) jour = c, an = a;
  // Two-digit years below 30 fall in the 2000s and the others in the 1900s: 29 gives 2029 and 30
  // gives 1930. This decides whether 29 February exists.
  if (an < 100) an += an < 30 ? 2000 : 1900;
  static const int jours[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (mois < 1 || mois > 12 || jour < 1 || jour > jours[mois - 1]) return false;
  if (mois == 2 && jour == 29 && !((an % 4 == 0 && an % 100 != 0) || an % 400 == 0)) return false;
  return true;
}

bool EstNombreTexte(const std::string& t) {
  double v;
  return EstNombre(t, v);
}

bool EstIntervalle(const std::string& t) {
  double a, b;
  return LireBornes(t, a, b) != 0;
}

// The number at the start of a text with the point as separator, 0 when none.
double ValeurPoint(const std::string& texte) {
  std::string t;
  // Blanks are removed everywhere, not just at the ends, so "1 250.5" reads as 1250.5.
  for (char c : texte)
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r') t += c;
  std::size_t i = 0;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
  while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) ++i;
  if (i < t.size() && t[i] == '.') {
    ++i;
    while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) ++i;
  }
  // Only a sign, digits and one point reach strtod: "1e5" gives 1 and "12,5" gives 12.
  std::string n = t.substr(0, i);
  if (n.empty() || n == "+" || n == "-" || n == ".") return 0;
  return std::strtod(n.c_str(), nullptr);
}

std::string Majuscule(const std::string& s) {
  std::string r = s;
  for (char& c : r) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return r;
}

double Milieu(const std::string& t) {
  double a = 0, b = 0;
  LireBornes(t, a, b);
  return (a + b) / 2;
}

// A bubble sort over the first n elements, or fewer if the vector is shorter. Neighbours are
// swapped only when strictly out of order, so equal elements keep their relative order.
template <class Avant>
void TriEchange(std::vector<std::string>& v, std::int16_t n, Avant plusGrand) {
  const int m = std::min<int>(n, static_cast<int>(v.size()));
  for (int i = 0; i + 1 < m; ++i)
    for (int j = 0; j + 1 < m - i; ++j)
      if (plusGrand(v[static_cast<std::size_t>(j)], v[static_cast<std::size_t>(j + 1)]))
        std::swap(v[static_cast<std::size_t>(j)], v[static_cast<std::size_t>(j + 1)]);
}

}  // namespace

// Called once per value, with type carrying the result from one call to the next. It starts at -1,
// or at 5 for a column that should fall back to 4 at the first text that is not a number. Types 1
// and 4 are final.
void AffinerTypeColonne(const std::string& valeur, std::int16_t& type) {
  switch (type) {
    case -1:
      type = EstNombreTexte(valeur) ? 6 : EstDate(valeur) ? 8 : EstIntervalle(valeur) ? 7 : 1;
      break;
    case 5:
      if (!EstNombreTexte(valeur)) type = 4;
      break;
    case 6:
      if (!EstNombreTexte(valeur)) type = EstIntervalle(valeur) ? 7 : 1;
      break;
    case 8:
      if (!EstDate(valeur)) type = 1;
      break;
    default:
      break;
  }
}

void TrierChaines(std::vector<std::string>& textes, std::int16_t n) {
  TriEchange(textes, n, [](const std::string& a, const std::string& b) { return Majuscule(a) > Majuscule(b); });
}

bool TrierValeursNumeriques(std::vector<std::string>& textes, std::int16_t& n, std::string* erreur) {
  const int m = std::min<int>(n, static_cast<int>(textes.size()));
  std::vector<double> valeurs;
  // All texts are checked before any is moved, so a refusal leaves the list in its original order.
  for (int i = 0; i < m; ++i) {
    double v;
    if (!EstNombre(textes[static_cast<std::size_t>(i)], v)) {
      if (erreur) *erreur = "« " + textes[static_cast<std::size_t>(i)] + " » n'est pas un nombre.";
      return false;
    }
  }
  TriEchange(textes, n, [](const std::string& a, const std::string& b) { return ValeurPoint(b) < ValeurPoint(a); });
  bool retire = true;
  // Removing an element shifts the ones after it, so the search starts again after each removal.
  // "2", "02", "10" becomes "2", "10" with n at 2; the vector keeps its old length and the caller
  // must shorten it.
  while (retire) {
    retire = false;
    for (int i = 0; i < n && !retire; ++i)
      for (int j = i + 1; j < n && !retire; ++j) {
        double a = 0, b = 0;
        EstNombre(textes[static_cast<std::size_t>(i)], a);
        EstNombre(textes[static_cast<std::size_t>(j)], b);
        if (a == b) {
          for (int k = j; k + 1 < n; ++k) textes[static_cast<std::size_t>(k)] = textes[static_cast<std::size_t>(k + 1)];
          --n;
          retire = true;
        }
      }
  }
  return true;
}

// Intervals are ordered by their midpoint: 10 to 20 counts as 15 and comes before 15 to 25, which
// counts as 20.
void TrierIntervalles(std::vector<std::string>& textes, std::int16_t n) {
  TriEchange(textes, n, [](const std::string& a, const std::string& b) { return Milieu(b) < Milieu(a); });
}

// Only the CR LF pair is replaced, by a single space; a lone CR or LF stays.
std::string RemplacerRetourLigne(std::string texte) {
  for (std::size_t p; (p = texte.find("\r\n")) != std::string::npos;) texte.replace(p, 2, " ");
  return texte;
}

std::string DepuisOem(std::string_view oem) {
  std::string s;
  s.reserve(oem.size());
  for (char c : oem) {
    auto b = static_cast<unsigned char>(c);
    AjouterUtf8(s, b < 0x80 ? char32_t(b) : kCp850[b - 0x80]);
  }
  return s;
}

// Removes spaces only; tabs and line breaks at the ends are kept.
std::string Rogner(std::string_view t) {
  std::size_t a = 0, b = t.size();
  while (a < b && t[a] == ' ') ++a;
  while (b > a && t[b - 1] == ' ') --b;
  return std::string(t.substr(a, b - a));
}

std::string CouperAuCaractereNul(std::string_view t) {
  auto p = t.find('\0');
  return std::string(p == std::string_view::npos ? t : t.substr(0, p));
}

bool CLecteurOctets::Charger(const std::string& chemin, std::string& erreur) {
  m_nom = chemin;
  m_pos = 0;
  std::string raison;
  if (!platform::files::ReadFile(chemin, m_octets, &raison)) {
    erreur = "Fichier « " + chemin + " » : lecture impossible (" + raison + ").";
    return false;
  }
  return true;
}

// The terminator is consumed but not returned. Without one the call fails and the position stays
// where it was.
bool CLecteurOctets::LireChaineTerminee(std::string& texte) {
  auto fin = m_octets.find('\0', m_pos);
  if (fin == std::string::npos) return false;
  texte.assign(m_octets, m_pos, fin - m_pos);
  m_pos = fin + 1;
  return true;
}

// All or nothing: a read that is too long leaves the position unchanged. The view points into
// m_octets, so it is valid only until the next Charger.
bool CLecteurOctets::Lire(std::size_t n, std::string_view& octets) {
  if (Reste() < n) return false;
  octets = std::string_view(m_octets).substr(m_pos, n);
  m_pos += n;
  return true;
}

bool CLecteurOctets::Sauter(std::size_t n) {
  std::string_view v;
  return Lire(n, v);
}

bool CLecteurOctets::LireOctet(std::uint8_t& b) {
  std::string_view v;
  if (!Lire(1, v)) return false;
  b = static_cast<std::uint8_t>(v[0]);
  return true;
}

bool CLecteurOctets::LireEntier16(std::int16_t& v) {
  std::string_view o;
  if (!Lire(2, o)) return false;
  // Going through an unsigned byte stops values from 0x80 up from spreading their sign into the
  // high byte; 34 12 gives 0x1234.
  v = static_cast<std::int16_t>(static_cast<std::uint8_t>(o[0]) | (static_cast<std::uint8_t>(o[1]) << 8));
  return true;
}

bool CLecteurOctets::LireEntier32(std::int32_t& v) {
  std::string_view o;
  if (!Lire(4, o)) return false;
  std::uint32_t u = 0;
  for (int i = 3; i >= 0; --i) u = (u << 8) | static_cast<std::uint8_t>(o[static_cast<std::size_t>(i)]);
  v = static_cast<std::int32_t>(u);
  return true;
}

bool CLecteurOctets::LireReel32(float& v) {
  std::int32_t bits;
  if (!LireEntier32(bits)) return false;
  // Copies the bit pattern instead of converting the integer: 00 00 80 3F gives 1.0.
  std::memcpy(&v, &bits, sizeof v);
  return true;
}

// "2.5" gives 2 and "3.5" gives 4. A text without a leading number gives 0 and still succeeds;
// "40000" fails and leaves valeur unchanged.
bool NombreTexte16(const std::string& texte, std::int16_t& valeur) {
  double v = std::nearbyint(ValeurPoint(texte));  // the default rounding is half to even
  if (!(v >= -32768.0 && v <= 32767.0)) return false;
  valeur = static_cast<std::int16_t>(v);
  return true;
}

bool MemeFichier(const std::string& cible, const std::vector<std::string>& sources) {
  struct stat c {};
  const bool existe = ::stat(cible.c_str(), &c) == 0;
  for (const std::string& s : sources) {
    if (s == cible) return true;
    struct stat d {};
    // Device and inode numbers also catch links and other spellings of the same path. If the
    // target does not exist yet, only the comparison of the texts applies.
    if (existe && ::stat(s.c_str(), &d) == 0 && d.st_dev == c.st_dev && d.st_ino == c.st_ino) return true;
  }
  return false;
}


void BalayerImportsMorts(const std::string& dossier) {
  namespace fs = std::filesystem;
  std::error_code ec;
  for (auto it = fs::directory_iterator(dossier.empty() ? "." : dossier, ec); !ec && it != fs::directory_iterator();
       it.increment(ec)) {
    // ".import-<pid>-<random>.qes", and its journal, log and index beside it.
    const std::string nom = it->path().filename().string();
    if (nom.compare(0, kPrefixeImport.size(), kPrefixeImport) != 0) continue;
    const std::size_t tiret = nom.find('-', kPrefixeImport.size());
    const std::size_t qes = nom.find(".qes", kPrefixeImport.size());
    if (tiret == std::string::npos || tiret == kPrefixeImport.size() || qes == std::string::npos || qes < tiret) continue;
    const std::string suite = nom.substr(qes);
    if (suite != ".qes" && suite != ".qes-journal" && suite != ".qes-wal" && suite != ".qes-shm") continue;
    long pid = 0;
    bool chiffres = true;
    for (std::size_t i = kPrefixeImport.size(); i < tiret && chiffres; ++i) {
      // The limit is tested before the multiplication, so pid never exceeds 999999999 and fits in
      // pid_t.
      chiffres = nom[i] >= '0' && nom[i] <= '9' && pid < 100000000;
      pid = pid * 10 + (nom[i] - '0');
    }
    if (!chiffres || pid <= 0 || static_cast<pid_t>(pid) == ::getpid()) continue;
    // Signal 0 only asks whether the process exists. The file is deleted on ESRCH alone; a refusal
    // for lack of rights means that the process is alive, and its file stays.
    if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) ::unlink(it->path().c_str());
  }
}

}  // namespace zuzevi
