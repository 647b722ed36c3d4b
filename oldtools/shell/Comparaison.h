// The comparison of two databases' structures (frmCompare's command): every
// table present on one side only, and of the tables on both sides every
// field present on one side only or differing in type, attributes or
// zero-length setting. Both files are opened read-only.
#pragma once

#include <string>

namespace zuzevi {

struct IssueComparaison {
  std::string rapport;  // the lines built, each ended by CR LF
  std::string erreur;   // the first error's description; empty when none
};

// Stops at the first error; the report keeps the lines built before it.
IssueComparaison ComparerBases(const std::string& chemin1, const std::string& chemin2);

}  // namespace zuzevi
