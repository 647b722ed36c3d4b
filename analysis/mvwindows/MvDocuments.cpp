/*
 * Documents here open on an in-memory argument instead of a file. Each OnOpenArgument checks the
 * kind tag before trusting the untyped pointer or index, keeps what it needs, sets the title and
 * only then lets CArgumentDocument go on, so a refused argument never reaches the base class.
 * Closing runs two ways: documents with results pass their own address to a callback before the
 * base close, while map and dendrogram documents compare an owner address with that of the object
 * they show.
 */
#include "analysis/mvwindows/MvDocuments.h"

#include "analysis/mvresults/Dendrogramme.h"
#include "analysis/mvresults/Mapping.h"
#include "analysis/mvresults/MvStrings.h"
#include "analysis/tables/Tableau.h"
#include "platform/strings/StringTable.h"

namespace zizuzoz {

bool CTstIndependanceDoc::OnOpenArgument(const platform::ui::SDocumentArgument& argument) {
  if (argument.kind != kArgumentPair || !argument.object) return false;
  // The two pointers are copied, so the argument's struct may be temporary, but the questions
  // themselves must outlive the document.
  m_pair = *static_cast<const SQuestionPair*>(argument.object);
  if (!m_pair.lines || !m_pair.columns) return false;
  SetTitle(wxString::FromUTF8(platform::strings::LoadString(kStrIndependenceTitle)));
  return CArgumentDocument::OnOpenArgument(argument);
}

bool CTrisSignificatifsDoc::OnOpenArgument(const platform::ui::SDocumentArgument& argument) {
  if (argument.kind != kArgumentEmpty) return false;
  SetTitle(wxString::FromUTF8(platform::strings::LoadString(kStrCrossTabsTitle)));
  return CArgumentDocument::OnOpenArgument(argument);
}

bool CTrisSignificatifsDoc::OnCloseDocument() {
  // The table windows point at nothing of ours, but they are our results.
  if (m_closeResultWindowsOf) m_closeResultWindowsOf(this);
  return CArgumentDocument::OnCloseDocument();
}

bool CMappingDoc::OnOpenArgument(const platform::ui::SDocumentArgument& argument) {
  if (argument.kind != kArgumentMap || !argument.object) return false;
  // The argument carries a const pointer, yet the window edits the map in place, hence the
  // const_cast. Nothing is copied: the map must outlive this document.
  m_map = static_cast<CMapping*>(const_cast<void*>(argument.object));
  SetTitle(wxString::FromUTF8(m_map->m_title));
  return CArgumentDocument::OnOpenArgument(argument);
}

// False means either another owner or a refused close. In wxWidgets, deleting the last view by
// default deletes the document too, so no member may be touched after DeleteAllViews().
bool CMappingDoc::CloseIfOwnedBy(const void* owner) {
  if (!m_map || m_map->m_owner != owner) return false;
  if (!Close()) return false;
  DeleteAllViews();
  return true;
}

bool CDendogrammeDoc::OnOpenArgument(const platform::ui::SDocumentArgument& argument) {
  if (argument.kind != kArgumentTree || !argument.object) return false;
  m_tree = static_cast<CDendogramme*>(const_cast<void*>(argument.object));
  SetTitle(wxString::FromUTF8(m_tree->m_title));
  return CArgumentDocument::OnOpenArgument(argument);
}

bool CDendogrammeDoc::CloseIfOwnedBy(const void* owner) {
  if (!m_tree || m_tree->m_owner != owner) return false;
  if (!Close()) return false;
  DeleteAllViews();
  return true;
}

bool CAnalyseFactorielleDoc::OnOpenArgument(const platform::ui::SDocumentArgument& argument) {
  if (argument.kind != kArgumentKind || argument.index < 0 || argument.index > kRegressionKind) return false;
  m_kind = argument.index;
  // Kinds 0 and 1 fall through to the last title; kind 3, for example, gets 63248.
  const unsigned title = m_kind == 4                 ? 63980u
                         : m_kind == 5               ? 63981u
                         : m_kind == kRegressionKind ? 63968u
                         : m_kind == 2 || m_kind == 3 ? 63248u
                                                      : 63316u;
  SetTitle(wxString::FromUTF8(platform::strings::LoadString(title)));
  return CArgumentDocument::OnOpenArgument(argument);
}

bool CAnalyseFactorielleDoc::OnCloseDocument() {
  // The default constructor leaves this function empty, and calling an empty std::function throws.
  if (m_closeResultWindowsOf) m_closeResultWindowsOf(this);
  return CArgumentDocument::OnCloseDocument();
}

CAnalyseDirecteDoc::CAnalyseDirecteDoc(std::function<void(const void*)> closeResultWindowsOf)
    : m_closeResultWindowsOf(std::move(closeResultWindowsOf)) {}
// Defined here because unique_ptr needs the complete CTableau to delete it, and the header only
// declares it.
CAnalyseDirecteDoc::~CAnalyseDirecteDoc() = default;

bool CAnalyseDirecteDoc::OnOpenArgument(const platform::ui::SDocumentArgument& argument) {
  if (argument.kind != kArgumentTable || !argument.object) return false;
  const auto& request = *static_cast<const SDirectAnalysis*>(argument.object);
  // Kind 6 is the correspondence analysis here, but the regression in CAnalyseFactorielleDoc; the
  // two numberings must not be mixed.
  if (!request.table || (request.kind != 4 && request.kind != 6)) return false;
  m_kind = request.kind;
  m_table = std::make_unique<CTableau>(*request.table);
  SetTitle(wxString::FromUTF8(platform::strings::LoadString(m_kind == 6 ? 63965u : 63980u)));
  return CArgumentDocument::OnOpenArgument(argument);
}

bool CAnalyseDirecteDoc::OnCloseDocument() {
  if (m_closeResultWindowsOf) m_closeResultWindowsOf(this);
  return CArgumentDocument::OnCloseDocument();
}

}  // namespace zizuzoz
