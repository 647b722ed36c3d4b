// The delimited text importer: one respondent per line, one question per
// column, read twice (questions, then interviews) from a file in UTF-8,
// UTF-16 or Windows-1252, decoded as it streams.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "platform/encoding/TextEncoding.h"

namespace zuzevi {

// Told of every line the delimited and Excel imports read: the lines read
// and their total (0 while the first reading counts them); false stops the
// import, which then leaves no target and no error. The commands set it to
// their progress window.
inline std::function<bool(std::int32_t lues, std::int32_t total)> AvancementImport;
inline bool AvancerImport(std::int32_t lues, std::int32_t total) {
  return !AvancementImport || AvancementImport(lues, total);
}

// The separators and missing-value texts the separator dialog gives.
struct SeparateursTexte {
  std::string SeparateurChamp = ";";
  std::string NonReponseModalite;
  std::string NonReponseNumerique;
  std::string NonInterroge;
  std::string SeparateurMultiple = ":";
};

enum class EncodageTexte { Utf8, Utf8Bom, Utf16Le, Utf16Be, Windows1252 };

// The non-blank lines of a text file as UTF-8, a line ending at a line feed,
// carriage returns dropped. The encoding is found when the file opens.
class CLecteurLignes {
 public:
  CLecteurLignes() = default;
  ~CLecteurLignes();
  CLecteurLignes(const CLecteurLignes&) = delete;
  CLecteurLignes& operator=(const CLecteurLignes&) = delete;

  bool Ouvrir(const std::string& chemin, std::string& erreur);
  EncodageTexte Encodage() const { return m_encodage; }
  // LireLigneTexte: true with the next non-blank line; false at the end or
  // on a fault, with Erreur() set for a fault (a read or a decoding).
  bool LireLigne(std::string& ligne);
  const std::string& Erreur() const { return m_erreur; }
  // The number of the file line LireLigne gave last (blank ones counted).
  std::int64_t NumeroLigne() const { return m_ligneRendue; }
  // With the field separator known, a line too long for memory names its
  // column too.
  void DefinirSeparateur(const std::string& separateur) { m_separateur = separateur; }

 private:
  bool Octet(std::uint8_t& b);
  bool Caractere(std::uint32_t& c);  // false at the end or on a fault
  std::FILE* m_fichier = nullptr;
  std::string m_nom, m_erreur, m_separateur;
  std::int64_t m_ligneRendue = 0;
  EncodageTexte m_encodage = EncodageTexte::Utf8;
  std::vector<unsigned char> m_tampon;
  std::size_t m_pos = 0, m_fin = 0;
  std::int64_t m_lignesPhysiques = 0;
  platform::encoding::StreamDecoder m_decodeur{platform::encoding::Source::Utf8};
};

// The longest value an import keeps (in bytes of UTF-8): a response label
// must fit in the questionnaire's label store, whatever the column becomes.
inline constexpr std::size_t kValeurMaxImport = 32000;
// False with the error naming the file, the line and the (first) column
// whose value is longer.
bool VerifierLongueurValeurs(const std::vector<std::string>& valeurs, const std::string& fichier, std::int64_t ligne,
                             std::string& erreur);

// The fields of a line at every separator (exact, possibly several
// characters); an empty line gives none.
std::vector<std::string> DecouperChamps(const std::string& ligne, const SeparateursTexte& s);
bool EstTexteNonReponse(const std::string& valeur, const SeparateursTexte& s);
bool EstTexteNonInterroge(const std::string& valeur, const SeparateursTexte& s);

struct ColonneTexte {
  std::string NomColonne;
  std::int16_t TypeColonne = -1;
  std::vector<std::string> ValeursDistinctes;  // at most 30, trimmed
  std::int16_t NbMaxParties = 1;
};
void AjouterValeurColonne(const std::string& valeur, ColonneTexte& colonne);
// What the first pass makes of one value (whole, or parts of a multiple one).
void AnalyserValeurColonne(const std::string& valeur, const SeparateursTexte& s, ColonneTexte& colonne);

// A line with the wrong number of fields: true skips it, false stops.
using DemandeLigne = std::function<bool(std::int32_t ligne, std::int16_t colonnes, std::int16_t champs)>;

// First pass: the columns, typed, with their responses; false with the
// error (the UI text of the case, or the file and line of a fault).
bool AnalyserTexte(const std::string& chemin, const SeparateursTexte& s, bool noms, const DemandeLigne& demander,
                   std::vector<ColonneTexte>& colonnes, std::int32_t& totalLignes, std::string& erreur);
// The question and response rows of the columns (after the response sorts).
bool EcrireQuestionnaireColonnes(std::vector<ColonneTexte>& colonnes, std::string& erreur);
// What the column importers do between their two passes: the questions of the
// columns written, the questionnaire read back (as many questions as columns,
// else `autreNombre` as the error), the response tables and the import's
// interviewer made. `montrer` shows each step's status text.
bool PreparerBaseColonnes(std::vector<ColonneTexte>& colonnes, const std::function<void(std::int32_t)>& montrer,
                          const std::string& autreNombre, std::int32_t& enqueteur, std::string& erreur);
// Second pass: one interview per line with the right number of fields.
bool EcrireInterviewsTexte(const std::string& chemin, const SeparateursTexte& s, bool noms, std::int32_t totalLignes,
                           std::int32_t enqueteur, std::string& erreur);
// The import without dialogs; false with the error and the target untouched.
bool ImporterTexteFichier(const std::string& chemin, const SeparateursTexte& s, bool noms, const std::string& cible,
                          const DemandeLigne& demander, std::string& erreur);

}  // namespace zuzevi
