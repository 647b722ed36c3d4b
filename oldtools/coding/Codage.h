// What the coding window (frmCodage) shows and writes, without the window:
// the response list of the coding question, the interviews of the open
// question's response table by key, their reading and saving, the typed
// entry numbers, and the responses added or relabelled on the spot.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/jet/Value.h"

namespace zuzevi {

struct EntreeModalite {
  std::string texte;  // "03 - label"
  std::int32_t code;  // the response code, -1 for the no-answer entry
};

enum class Frappe { Attente, Bascule, Bip };
enum class IssueEdition { Rien, Fait, Doublon, Echec };

// Stores the lists as the question's in-memory responses (labels, codes and
// count together).
void AjouterModaliteFermee(std::int16_t question, const std::vector<std::string>& libelles,
                           const std::vector<std::int32_t>& codes, std::int16_t nombre);

class CCodage {
 public:
  CCodage();
  ~CCodage();
  CCodage(const CCodage&) = delete;
  CCodage& operator=(const CCodage&) = delete;

  // The two questions (the coding question right behind the open one), the
  // list and the interviews' keys in "PrimaryKey" order. False with the
  // reason when the response table cannot be read.
  bool Ouvrir(std::int16_t ouverte, std::int16_t codage, std::string* erreur);

  void AfficherModalites();
  const std::vector<EntreeModalite>& Entrees() const { return m_entrees; }
  std::int16_t LargeurNumero() const { return m_largeur; }
  std::int16_t IndiceQuestionOuverte() const { return m_ouverte; }
  std::int16_t IndiceQuestionCodage() const { return m_codage; }

  std::int32_t NumeroInterview = 0;   // from 1; 0 when there is no interview
  std::int32_t NombreInterviews = 0;  // counted when the window opens
  bool EstModifie = false;
  // The current interview as the window shows it.
  std::string Texte;
  std::vector<bool> Selection;  // one flag per entry
  // False when the table has no open-answer field: the text is not saved.
  bool TexteEnregistrable = true;

  // Reads interview n (1 to NombreInterviews) and makes it current.
  bool AllerInterview(std::int32_t n, std::string* erreur);
  // Writes the current interview under the key it was read with, in one
  // transaction. False with the reason (EstModifie stays true).
  bool SauverInterview(std::string* erreur);
  // "n / N".
  std::string Position() const;

  // Keeps the no-answer entry exclusive after entry i was toggled.
  void VerifierNonReponse(int i);
  // One character typed in the list (UTF-8); Bascule with the entry toggled.
  Frappe TaperCaractere(const std::string& caractere, int& entree);
  const std::string& SaisieNumero() const { return m_saisie; }

  // A response added at the end of the coding question (the label trimmed).
  // `reconstruit`: the list was renumbered and has no entry selected.
  IssueEdition Inserer(const std::string& saisie, bool& reconstruit, std::string* erreur);
  // The label of response i changed (kept as typed). Rien for the no-answer
  // entry or an index outside the list.
  IssueEdition Renommer(int i, const std::string& saisie, std::string* erreur);
  std::string Libelle(int i) const;
  bool EstReponse(int i) const;

 private:
  bool CompterInterviews(std::string* erreur);
  std::string NomTable() const;
  std::string ChampOuvert() const;
  std::string ChampCodage(int k) const;
  std::string FormaterEntree(int numero, const std::string& libelle) const;

  std::int16_t m_ouverte = -1, m_codage = -1;
  std::vector<EntreeModalite> m_entrees;
  std::int16_t m_largeur = 1;
  std::string m_saisie;
  std::vector<std::string> m_champsCle;
  std::vector<std::vector<platform::jet::Value>> m_cles;
};

}  // namespace zuzevi
