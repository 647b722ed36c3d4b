// The first worksheet of an Excel 95 to 2003 workbook (.xls), read row by
// row: the workbook stream is found through the compound file's directory
// and FAT (or its mini stream), then its BIFF 5 or 8 records are walked.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace zuzevi {

class CLecteurExcel {
 public:
  CLecteurExcel() = default;
  ~CLecteurExcel();
  CLecteurExcel(const CLecteurExcel&) = delete;
  CLecteurExcel& operator=(const CLecteurExcel&) = delete;

  // Opens the workbook and reads its shared strings up to the first
  // worksheet; false with the error when it holds none.
  bool Ouvrir(const std::string& chemin, std::string& erreur);
  // The next row with at least one cell, its cells as UTF-8 text indexed by
  // column (an empty text where there is no cell); false at the end of the
  // sheet or on a fault, with Erreur() set for a fault.
  bool LireLigne(std::vector<std::string>& cellules, std::uint32_t& ligne);
  // One more than the highest column seen so far.
  std::size_t NbColonnes() const { return m_colonnes; }
  const std::string& Erreur() const { return m_erreur; }

 private:
  struct Enregistrement {
    std::uint16_t type = 0;
    std::vector<std::uint8_t> donnees;
  };
  bool LireFlux(std::uint8_t* p, std::size_t n);
  bool Suivant(Enregistrement& e);  // false at the stream's end or on a fault
  bool Faute(const std::string& texte);
  bool LireSst(const Enregistrement& sst);
  std::string Texte8(const std::uint8_t* p, std::size_t n, bool large) const;
  // Text of the CODEPAGE record's page, for a BIFF5 page other than 1252.
  std::string DepuisPage(const std::uint8_t* p, std::size_t n) const;
  bool Cellule(const Enregistrement& e, std::uint32_t& ligne, std::vector<std::pair<std::uint16_t, std::string>>& sortie);

  std::FILE* m_fichier = nullptr;
  std::string m_nom, m_erreur;
  std::vector<std::uint8_t> m_petit;   // a workbook held in the mini stream
  std::vector<std::uint32_t> m_chaine;  // the workbook's sectors
  std::uint32_t m_tailleSecteur = 512;
  std::uint64_t m_taille = 0, m_pos = 0;
  int m_biff = 8;
  std::uint16_t m_pageCode = 1252;
  void* m_conv = nullptr;  // an iconv descriptor from the code page to UTF-8
  std::vector<std::string> m_partagees;
  bool m_attente = false, m_fin = false;
  std::vector<std::pair<std::uint16_t, std::string>> m_cellulesSuivantes;
  std::uint32_t m_ligneSuivante = 0;
  std::size_t m_colonnes = 0;
};

}  // namespace zuzevi
