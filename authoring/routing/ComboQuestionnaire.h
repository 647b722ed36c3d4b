// CComboQuestionnaire: the question picker of the routing editor. An
// owner-drawn combo box with an edit field: each question with the icon of
// its kind and type, indented by its level, optionally after "{Début}" or
// before "{Fin}". The list is filled in one call and refilled only when the
// questionnaire changed since the last fill, so entering routing mode with a
// large questionnaire costs little. Its entries are measured once a fill, when
// the list first drops: a resize of the control measures none of them.
#pragma once

#include <wx/odcombo.h>

#include <cstdint>
#include <memory>
#include <vector>

class CQuestionnaire;
class wxImageList;

namespace duvodi::routing {

class CComboQuestionnaire : public wxOwnerDrawnComboBox {
 public:
  CComboQuestionnaire(wxWindow* parent, wxWindowID id, const wxPoint& at, const wxSize& size);
  ~CComboQuestionnaire() override;

  // The questions of `q` (none when null) between the optional first and last
  // items. Nothing is done when the same questionnaire, unchanged, is shown.
  void FillQuestions(const CQuestionnaire* q, bool withFirst, bool withLast);
  // Forgets what was filled, so that the next fill rebuilds the list.
  void Invalidate() { m_filledFrom = nullptr; }
  // The question index of item `item` (-1 for the first and last items).
  int QuestionOfItem(int item) const;
  // The image index of item `item` in the question images.
  int ImageOfItem(int item) const;
  static constexpr int kFrameImage = 13;  // "{Début}" and "{Fin}"
  // The text of the chosen item (the edit field's own selection has no use here).
  wxString GetStringSelection() const override { return wxItemContainerImmutable::GetStringSelection(); }

 protected:
  void OnDrawItem(wxDC& dc, const wxRect& rect, int item, int flags) const override;
  wxCoord OnMeasureItem(size_t item) const override;
  wxCoord OnMeasureItemWidth(size_t item) const override;
  wxSize DoGetBestSize() const override;

 private:
  struct SRow {
    int question;  // -1: first or last item
    int image;
    int level;
  };
  std::unique_ptr<wxImageList> m_images;
  std::vector<SRow> m_rows;
  // Each entry's drawn width (indent, icon and text), measured at the first
  // drop after a fill; empty until then.
  mutable std::vector<wxCoord> m_widths;
  mutable wxCoord m_rowHeight = 0;
  const CQuestionnaire* m_filledFrom = nullptr;
  std::uint64_t m_filledRevision = 0;
  int m_filledCount = -1;
  bool m_withFirst = false, m_withLast = false;
};

}  // namespace duvodi::routing
