// A long command's progress window: the imports and the tools window's
// long commands show it in front of the window that asked.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

class wxWindow;
class wxWindowDisabler;

namespace zuzevi {

enum {
  kProgressionDialogue = 3440,
  kLblProgression = 3441,
};

// In front of `parent` (the other windows disabled while it shows), with
// "Annuler". Avancer shows done of total (done alone while the total is not
// known, 0), lets the windows answer and paint, and is false once Annuler
// was pressed.
class CProgressionOutils {
 public:
  CProgressionOutils(wxWindow* parent, const std::string& titre);
  ~CProgressionOutils();
  CProgressionOutils(const CProgressionOutils&) = delete;
  CProgressionOutils& operator=(const CProgressionOutils&) = delete;
  bool Avancer(std::int32_t fait, std::int32_t total);
  // Avancer at most ten times a second (and for the last step): a caller
  // may call it for every line it reads.
  bool AvancerParfois(std::int32_t fait, std::int32_t total);

 private:
  class CFenetre;
  std::unique_ptr<CFenetre> m_fenetre;
  std::unique_ptr<wxWindowDisabler> m_seule;  // only the progress answers the user
  std::chrono::steady_clock::time_point m_derniere{};
};

// For one delimited or Excel import: AvancementImport shows the lines read
// in a progress window over the window that asked, titled `titre` (a text
// number); Annuler stops the import.
class CProgressionImport {
 public:
  explicit CProgressionImport(std::int32_t titre);
  ~CProgressionImport();
  CProgressionImport(const CProgressionImport&) = delete;
  CProgressionImport& operator=(const CProgressionImport&) = delete;

 private:
  std::unique_ptr<CProgressionOutils> m_fenetre;
};

}  // namespace zuzevi
