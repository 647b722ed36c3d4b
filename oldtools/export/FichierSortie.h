// A text export file: Windows-1252 lines ending in CR LF (a character the
// code page lacks written "#"), written beside the target and renamed over
// it once whole, so a failure or a kill leaves an earlier file as it was.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace zuzevi {

class CFichierSortie {
 public:
  CFichierSortie() = default;
  CFichierSortie(const CFichierSortie&) = delete;
  CFichierSortie& operator=(const CFichierSortie&) = delete;
  // An unfinished file is removed.
  ~CFichierSortie();

  bool Ouvrir(const std::string& cible, std::string* erreur = nullptr);
  // One line of UTF-8 text; CR LF is added.
  void Ligne(std::string_view texte);
  // Flushes to disk and renames over the target.
  bool Terminer(std::string* erreur = nullptr);

 private:
  std::FILE* m_fichier = nullptr;
  std::string m_temp;
  std::string m_cible;
  std::string m_tampon;
  bool m_erreur = false;
};

}  // namespace zuzevi
