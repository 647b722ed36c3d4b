// CPostCodeDlg (139 "Post coder une question ouverte"): the answers of an
// open question one at a time, the text on the left, the coded question's
// responses on the right to tick (click on the mark, space, or the row's
// number typed), Insert or the add button for a new response, Enter for the
// next answer. A move or OK writes the current answer; a failed write keeps
// the dialog on it with the error.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Dialog.h"
#include "tools/edits/PostCode.h"

class CQuestion;
class CQuestionnaire;
class wxImageList;
class wxListCtrl;

namespace nuvratools {

class CPostCodeDlg : public platform::ui::CDialog {
 public:
  enum {
    IDD = 139,
    IDC_TEXT = 1016,
    IDC_POSITION = 1005,
    IDC_RESPONSES = 1017,
    IDC_RENAME = 1015,
    IDC_ADD = 1014,
    IDC_PREVIOUS = 1011,
    IDC_NEXT = 1012,
    IDC_LAST = 1013,
    IDC_FIRST = 1006
  };
  CPostCodeDlg(std::string path, CQuestionnaire& q, int open, std::uint32_t language, wxWindow* parent = nullptr);
  ~CPostCodeDlg() override;

  // Runs inside each write's transaction (the survey's column-wise copy dropped).
  std::function<void()> m_beforeCommit;

  int Position() const { return m_position; }
  int AnswerCount() const { return m_count; }
  const std::vector<CPostCodeValue>& Answers() const { return m_answers; }
  const std::vector<std::int32_t>& CurrentCodes() const { return m_codes; }
  wxListCtrl* ResponseList() const { return m_list; }
  // Whether row `row` (0-based) shows the tick.
  bool IsTicked(int row) const;

  void ToggleResponse(int row);
  void OnAddResponse();
  void OnRenameResponse();
  void MoveTo(int which);  // one of IDC_FIRST, IDC_PREVIOUS, IDC_NEXT, IDC_LAST
  // The current answer written when it changed; false (with the error
  // shown) when the write failed.
  bool SaveIfModified();

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(platform::ui::CDataExchange& dx) override;
  void OnOK() override;
  void OnSize(int width, int height) override;
  int DefaultButtonId() const override;

 private:
  void FillResponseList();
  void ShowCodeMarks();
  void ShowCurrentAnswer();
  void UpdatePositionText();
  void OnListKeyDown(wxKeyEvent& event);
  void OnPositionDoubleClick();
  CQuestion* Coded() const;

  std::string m_path;
  CQuestionnaire& m_q;
  int m_open;
  std::uint32_t m_language;
  std::unique_ptr<wxImageList> m_images;
  std::vector<CPostCodeValue> m_answers;
  int m_count = 0;
  int m_position = 0;
  bool m_textChanged = false;
  bool m_codesChanged = false;
  bool m_filling = false;
  std::vector<std::int32_t> m_codes;
  int m_digitCount = 1;
  std::string m_digits;
  wxListCtrl* m_list = nullptr;
  std::string m_positionText;
  std::string m_text;
};

}  // namespace nuvratools
