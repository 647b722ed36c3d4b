// The picker of the table or saved query an Access import reads: the
// database's tables (its own "MSys" tables left out) then its queries, a
// name box that a selected item fills, OK checking the name against the list.
#pragma once

#include <string>
#include <vector>

namespace zuzevi {

enum { kSelTableDialogue = 1820, kChkRequete = 1821, kChkTable = 1822, kOutBase = 1823, kTxtTable = 1824 };

struct ElementBase {
  std::string nom;
  bool requete = false;
};

// The list as the two check boxes ask for it; false with the engine's text
// when the database cannot be read.
bool ListerTablesRequetes(const std::string& source, bool tables, bool requetes, std::vector<ElementBase>& elements,
                          std::string& erreur);
// Shows the picker over the database; true with the name as typed and the
// kind of the matching item when confirmed, false when cancelled or closed.
bool ChoisirTableAccess(const std::string& source, std::string& nom, bool& estRequete);

}  // namespace zuzevi
