// Computing a weighting: iterative proportional adjustment of the interview
// weights over the target tree, with its report.
#pragma once

#include "analysis/study/StudyStrings.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zizuzoz {

class CEtude;
class CVecteur;
struct CNoeudRedressement;

// Reads each question node's codes at the interview level and sets the
// shares, target totals, parents and population flags; `a` interviews of
// `n` are in the node's population, whose weights must reach `b`.
bool Prepare(CNoeudRedressement& node, const std::vector<std::uint8_t>& flags, double a, double n,
             double b, const CNoeudRedressement* parent, std::int32_t& questions, CEtude& study,
             SMessage& message);
// The question node whose deviation from its targets exceeds `best` most
// (the first met on ties); false when none does.
bool FindWorst(CNoeudRedressement& node, double& best, CNoeudRedressement*& worst,
               const std::vector<double>& w);
// Moves the weights of the node's population towards its targets within the
// bounds, keeping the population's total.
void Adjust(CNoeudRedressement& node, std::vector<double>& w, double minimum, double maximum);
// Response caption, target and weighted percent per line, depth first.
void WriteReport(const CNoeudRedressement& node, const std::vector<double>& w, std::string& out);

// The name of a report file in a folder: separators, ".." and control
// characters replaced, so the name never leaves the folder.
std::string SafeFileName(const std::string& name);

// The weights of weighting `code` at `level` (one per record of that level).
// False when the weighting is unknown (message unchanged), when its starting
// weights cannot be read or are all zero, or when a question cannot be read
// (the reason in `message`). A run that does not converge keeps its last
// weights and returns true with the message saying so; the interviews left
// without answer to a question are counted in `message` as well.
bool ComputeWeights(std::int32_t code, std::int32_t level, CVecteur& out, CEtude& study,
                    SMessage& message);

}  // namespace zizuzoz
