// The second pass shared by the text and Excel importers.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "oldtools/import/Ecriture.h"
#include "oldtools/import/Texte.h"

namespace zuzevi {

// One interview per row of fields in question order (the text and Excel
// second passes), into CheminBaseEnquete's loaded questionnaire.
class CInterviewsColonnes {
 public:
  bool Ouvrir(const SeparateursTexte& s, std::int32_t enqueteur, std::string& erreur);
  bool Ecrire(const std::vector<std::string>& champs, std::string& erreur);
  bool Terminer(std::string& erreur);

 private:
  SeparateursTexte m_s;
  std::int32_t m_enqueteur = 0;
  std::vector<std::unordered_map<std::string, std::int32_t>> m_codes;
  CEcritureInterviews m_ecriture;
  bool m_ouverte = false;
};

}  // namespace zuzevi
