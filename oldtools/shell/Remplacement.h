// The replacement in a fixed-width file (frmReplace's command): in every
// line, a text is replaced by another of the same length wherever it starts
// within a range of columns. The file is Windows-1252; it is replaced
// through a temporary beside it, so it is always old or new, never missing.
#pragma once

#include <string>

namespace zuzevi {

// The five boxes of the window, as typed (UTF-8).
struct ChampsRemplacement {
  std::string fichier;
  std::string debut = "158";
  std::string fin = "163";
  std::string remplacer = "0";
  std::string par = "7";
};

// What the command shows: nothing on success, else the message and the
// message box's icon (MB_ICONWARNING for the checks, MB_ICONINFORMATION for
// the file).
struct IssueRemplacement {
  bool reussi = false;
  std::string message;
  unsigned icone = 0;
};

IssueRemplacement RemplacerColonnesFixes(const ChampsRemplacement& champs);

// One line without its end: each column i from `debut` to `fin` (from 1)
// where `remplacer` starts gets `par`; the scan goes on over the line as
// changed.
std::string RemplacerDansLigne(std::string ligne, int debut, int fin, const std::string& remplacer,
                               const std::string& par);

}  // namespace zuzevi
