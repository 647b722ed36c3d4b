// CDossierDoc: the portfolio document (template 4, menu 165): its elements
// in order of arrival, opened from and saved to a ".dos" file, every table
// computed again on the open study; the exports of the whole tree.
#pragma once

#include <wx/docview.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "analysis/portfolio/DossierExport.h"
#include "analysis/portfolio/DossierFile.h"

namespace zizuzoz {

class CDossierView;
class CEtude;

// What the portfolio needs of the program.
struct SDossierServices {
  CEtude* study = nullptr;
  // Shows a copy of a table the portfolio keeps (a table or chart window);
  // the window's table, or null.
  std::function<CTableau*(std::unique_ptr<CTableau>)> showTable;
  std::function<void(const void* owner)> closeResultWindowsOf;
  std::function<int(int dialogId, wxWindow* parent, void* record)> runModal;
  std::function<bool(int dialogId)> hasModal;
  // The PNG of a chart element for the Word export; none leaves the picture out.
  ChartPicture chartPicture;
};

class CDossierDoc : public wxDocument {
 public:
  enum : unsigned { kInsertChapter = 32810, kExportWord = 32800, kExportExcel = 32801, kExportAscii = 32885,
                    kSave = 57603, kSaveAs = 57604 };

  explicit CDossierDoc(SDossierServices services);
  ~CDossierDoc() override;

  const SDossierServices& Services() const { return m_services; }
  void SetView(CDossierView* view) { m_view = view; }
  CDossierView* GetView() const { return m_view; }

  // A copy of a computed result as a new element after the selected item.
  void AddResult(const CTableau& result);
  void OnInsertChapter();
  int GetElementCount() const { return static_cast<int>(m_elements.size()); }
  CElementDossier* GetElement(int index) const;
  // Pasted elements: each refreshed, then appended in order; the first index.
  int AppendElements(DossierElements elements);
  // Computes the element again; false when it could not be.
  bool RefreshElement(CElementDossier& element);
  // The message naming the tables that could not be computed, when there are any.
  void ReportNotComputed(const std::vector<std::string>& titles) const;

  // A window shows a copy of the element's table (owned by this document).
  void ShowElement(CElementDossier& element);
  // A window on one of this portfolio's tables changed its presentation: the
  // element takes it and the portfolio becomes modified. False when the table
  // is not one shown from here.
  bool PresentationChangedIn(const CTableau& shown);

  // The tree's elements with their levels, as saved and exported.
  DossierRefs CollectElements() const;

  bool OnOpenDocument(const wxString& path) override;
  bool OnSaveDocument(const wxString& path) override;
  bool DeleteContents() override;
  bool OnNewDocument() override;
  // Through the prompter: the save dialog, the save question at closing.
  bool SaveAs() override;
  bool Save() override;
  bool OnSaveModified() override;

  void OnExportWord();
  void OnExportExcel();
  void OnExportAscii();

 private:
  bool AskPath(int filterId, const std::string& extension, std::string& path) const;
  SDossierServices m_services;
  DossierElements m_elements;
  std::int32_t m_chapterCount = 0;
  CDossierView* m_view = nullptr;
  // The tables shown in windows and their elements.
  std::vector<std::pair<const CTableau*, CElementDossier*>> m_shown;
};

}  // namespace zizuzoz
