// A DefTableau built from plain vectors, its arrays and blocks freed with it.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "platform/memory/GlobalMemory.h"
#include "stats/StringArray.h"
#include "stats/Tableau.h"

namespace stxtest {

namespace mem = platform::memory;

// An empty vector gives the handle 0, which stands for an absent array and is skipped when the
// Table is destroyed.
template <class T>
mem::HGLOBAL Block(const std::vector<T>& v) {
  if (v.empty()) return 0;
  mem::HGLOBAL h = mem::GlobalAlloc(mem::GHND, v.size() * sizeof(T));
  std::memcpy(mem::GlobalLock(h), v.data(), v.size() * sizeof(T));
  mem::GlobalUnlock(h);
  return h;
}

// Owns what def points to, so a def copied out of it must not outlive the Table. Tests may change
// counts and flags in def freely, but a handle they overwrite is no longer freed.
struct Table {
  stx::DefTableau def;
  // rowLabels[level][row], colLabels[level][column], values row after row.
  Table(std::vector<std::vector<std::string>> rowLabels,
        std::vector<std::vector<std::string>> colLabels, const std::vector<double>& values,
        const std::vector<std::int16_t>& rowKinds = {},
        const std::vector<std::int16_t>& colKinds = {}) {
    def.Titre = "Titre";
    def.PoliceLignes = {"Arial", 10, 1, 0};
    def.PoliceColonnes = {"Times New Roman", 9, 0, 1};
    def.PoliceCellules = {"Courier New", 8, 0, 0};
    def.NbNiveauxLignes = static_cast<std::int16_t>(rowLabels.size());
    def.NbNiveauxColonnes = static_cast<std::int16_t>(colLabels.size());
    // The counts come from the first level alone, so the other levels should be as long. The
    // number of values is not compared with them, which lets tests build inconsistent records.
    def.NbLignes = rowLabels.empty() ? 0 : static_cast<std::int32_t>(rowLabels[0].size());
    def.NbColonnes = colLabels.empty() ? 0 : static_cast<std::int16_t>(colLabels[0].size());
    for (std::size_t k = 0; k < rowLabels.size() && k < 3; ++k)
      Fill(def.LibellesLignes[k], rowLabels[k]);
    for (std::size_t k = 0; k < colLabels.size() && k < 3; ++k)
      Fill(def.LibellesColonnes[k], colLabels[k]);
    def.hValeurs = Block(values);
    def.hTypesLignes = Block(rowKinds);
    def.hTypesColonnes = Block(colKinds);
  }
  // Spans of the stored grid, row after row.
  void Spans(const std::vector<std::uint16_t>& vertical,
             const std::vector<std::uint16_t>& horizontal) {
    // Meant for one call per Table, as the handles of an earlier call would be replaced without
    // being freed.
    def.hFusionsVerticales = Block(vertical);
    def.hFusionsHorizontales = Block(horizontal);
  }
  // Goes by the handles and not by the level counts, because tests set those to values such as 0
  // or 4. A label array that was never filled keeps hIndex at 0.
  ~Table() {
    for (auto& t : def.LibellesLignes)
      if (t.hIndex != 0) stx::STRLibererTableau(&t);
    for (auto& t : def.LibellesColonnes)
      if (t.hIndex != 0) stx::STRLibererTableau(&t);
    for (mem::HGLOBAL h : {def.hValeurs, def.hTypesLignes, def.hTypesColonnes,
                           def.hFusionsVerticales, def.hFusionsHorizontales})
      if (h != 0) mem::GlobalFree(h);
  }
  // A copy would hold the same handles, and both destructors would free them.
  Table(const Table&) = delete;
  Table& operator=(const Table&) = delete;

 private:
  static void Fill(stx::TableauChaines& t, const std::vector<std::string>& labels) {
    // Has to come before the first addition, since it creates the index and the first text block.
    stx::STRInitialiserTableau(&t);
    for (const std::string& s : labels) stx::STRAjouterChaine(&t, s);
  }
};

}  // namespace stxtest
