// The portfolio's stored forms: the ".dos" file (a count marker giving the
// version, the element count, then each element class-tagged) and the
// "NuvraPortfolio" clipboard data (the same without the marker, always
// version 405), and the refresh of elements on the open study.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "analysis/portfolio/ElementDossier.h"

namespace zizuzoz {

class CEtude;

using DossierElements = std::vector<std::unique_ptr<CElementDossier>>;
using DossierRefs = std::vector<const CElementDossier*>;

inline constexpr int kPortfolioVersion = 405;
inline constexpr char kPortfolioClipboardFormat[] = "NuvraPortfolio";
// Larger files are refused before anything is read.
inline constexpr std::size_t kMaxPortfolioBytes = std::size_t(256) << 20;

// The file form of elements in tree order (their levels as set). Written at
// version 405, or at the oldest version of kept bytes so that they stay valid.
std::string WritePortfolioBytes(const DossierRefs& treeOrder);
int PortfolioWriteVersion(const DossierRefs& treeOrder);
// Reads a file's bytes (empty: no element). Tables are read, not computed;
// levels deeper than one below the element before are lowered to it. False
// with the reason on a damaged file, and `out` is then empty.
bool ReadPortfolioBytes(const std::string& bytes, CEtude* study, DossierElements& out, std::string& error);

std::string WriteClipboardBytes(const DossierRefs& elements);
bool ReadClipboardBytes(const std::string& bytes, CEtude* study, DossierElements& out, std::string& error);

// Beside the target and renamed over it: a failed or killed save leaves the old file whole.
bool SavePortfolioFile(const std::string& path, const DossierRefs& treeOrder, std::string& error);
bool LoadPortfolioFile(const std::string& path, CEtude* study, DossierElements& out, std::string& error);

// Computes a table element again from its definition; chapters stay. False
// when the element has a table kind and could not be computed: it keeps its
// kind, title and definition and shows as not computed.
bool RefreshElement(CEtude& study, CElementDossier& element);
// Shows (adds) or removes the don't-know line (code -1) on each question axis
// of a definition whose closed question has that response: added before a
// last line of code -4, else at the end; the first one removed. True when a
// list changed.
bool SetDontKnowLines(CTraitement& definition, bool show);

// The titles of the elements that could not be computed.
std::vector<std::string> RefreshElements(CEtude& study, const DossierElements& elements);

}  // namespace zizuzoz
