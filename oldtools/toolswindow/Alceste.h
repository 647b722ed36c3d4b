// The Alceste corpus: per interview a marker line of starred descriptors
// (closed single-answer questions), then one line per chosen open question.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zuzevi {

struct ResultatAlceste {
  bool fini = false;
  bool sansTables = false;
  std::int32_t interviews = 0;
  std::string erreur;
};

// The text without its spaces (U+0020).
std::string EnleverBlanc(const std::string& texte);

// Writes the corpus of CheminBaseEnquete for the questionnaire indexes given,
// beside the target and renamed over it once whole (Windows-1252, CR LF).
// A line break inside an open answer becomes a space, so no answer can start
// a marker line; an interview without a row in a question's table gets the
// Null forms. Without texts it is refused; without response tables the file
// is left empty (text 1341); an engine error is reported and nothing is
// written.
ResultatAlceste ALCExporter(const std::string& chemin, const std::vector<std::int16_t>& textes,
                            const std::vector<std::int16_t>& descripteurs);

// The menu command: the open questions (picker mode 2, caption 1793), the
// descriptors (mode 1, caption 1794), then the file; `montrer` shows the
// picker with Echange set and leaves its result there. Either picker or the
// file dialog cancelled ends the command with nothing written.
using MontrerSelection = std::function<void(std::int16_t mode, std::int32_t legende)>;
using ChoisirFichier = std::function<std::optional<std::string>()>;
bool CommandeExporterAlceste(const MontrerSelection& montrer, const ChoisirFichier& choisirFichier);

}  // namespace zuzevi
