// CResponseProfileDlg: dialog 180, "Profiles": one response profile composed
// from the study's closed questions (a source tree of questions with their
// responses, a target tree with blank entries between groups and each
// response's presentation flags), kept in the survey's list of profiles
// (caption list, New, Delete, save prompts).
#pragma once

#include <wx/treectrl.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "analysis/study/Profil.h"
#include "platform/ui/Dialog.h"

class wxFont;

namespace platform::ui {
class CMultiTree;
}

namespace zizuzoz {

class CEtude;
class CQuestionAna;
class CUtilArbre;

// The survey's stored profiles, as the data access gives them: an entry's id,
// name and text form. A failure leaves its text in `error`.
struct SProfileStore {
  struct SEntry {
    std::int32_t id = 0;
    std::string name, text;
    std::string second;  // the illustrative profile of an analysis profile
  };
  std::function<bool(std::vector<SEntry>& entries, std::string& error)> list;  // without "{None}"
  std::function<bool(std::int32_t& id, const std::string& name, const std::string& text,
                     const std::string& second, std::string& error)>
      save;
  std::function<bool(std::int32_t id, std::string& error)> remove;
};

class CResponseProfileDlg : public platform::ui::CDialog {
 public:
  enum {
    IDD = 180,
    IDC_CAPTION = 1011,
    IDC_NEW = 1054,
    IDC_DELETE = 1008,
    IDC_SOURCE = 1066,
    IDC_TARGET = 1037,
    IDC_TO_TARGET = 1007,
    IDC_TO_SOURCE = 1010,
    IDC_ALL_TO_TARGET = 1009,
    IDC_ALL_TO_SOURCE = 1012,
    IDC_UP = 1001,
    IDC_DOWN = 1002,
    IDC_REMOVE_SPECIAL = 1138,
    IDC_BLANK = 1139,
    IDC_BOLD = 1023,
    IDC_ITALIC = 1024,
    IDC_UNDERLINE = 1025,
    IDC_SHADED = 1020,
    IDC_ILLUSTRATIVES = 1038,
    IDC_TO_ILLUSTRATIVES = 1013,
    IDC_FROM_ILLUSTRATIVES = 1016,
    IDC_ALL_TO_ILLUSTRATIVES = 1014,
    IDC_ALL_FROM_ILLUSTRATIVES = 1017,
    IDC_ILLUSTRATIVES_UP = 1003,
    IDC_ILLUSTRATIVES_DOWN = 1004
  };
  // The target's context menu (276).
  enum : unsigned {
    kMenu = 276,
    kSortByFrequency = 32904,
    kSortByOrder = 32905,
    kSortAlphabetic = 32907,
    kRemoveZero = 32906,
    kRemoveDontKnow = 32899,
    kRemoveNotAsked = 32900,
    kAddDontKnow = 32901,
    kAddNotAsked = 32902
  };
  static constexpr int kBlank = -1;
  static constexpr std::size_t kMaxCaption = 50;

  CResponseProfileDlg(CEtude& study, int level, const CProfil& profile, SProfileStore store,
                      wxWindow* parent);
  ~CResponseProfileDlg() override;
  void SetEqualCountCheck(bool on) { m_equalCount = on; }
  const CProfil& GetProfile() const { return m_profile; }

  platform::ui::CMultiTree* Source() const { return m_source; }
  platform::ui::CMultiTree* Target() const { return m_target; }
  // The entry's integer: a question's position, minus a response's pool position, -1 for a blank.
  int ValueOf(const wxTreeItemId& item) const;
  const CModaliteAna* ResponseOf(const wxTreeItemId& item) const;
  bool IsModified() const { return m_modified; }
  std::int32_t CurrentId() const { return m_currentId; }
  // A command of the target's context menu on the entry under the click (none: every question).
  void RunMenuCommand(unsigned command, const wxTreeItemId& under);

 protected:
  // The question lists' form (184): numeric or open questions of a level, moved whole, with
  // blanks between groups, kept among the survey's numeric profiles.
  CResponseProfileDlg(CEtude& study, int level, const CProfil& profile, SProfileStore store,
                      wxWindow* parent, bool open);
  // The analysis profiles' form (217): actives and illustratives of interview-level questions.
  // With `numeric`, the numeric analyses' form (229): numeric questions, whole.
  CResponseProfileDlg(CEtude& study, const CProfil& active, const CProfil& illustrative,
                      SProfileStore store, wxWindow* parent, bool numeric = false);
  bool OnInitDialog() override;
  void OnOK() override;
  wxWindow* CreateCustomControl(const platform::ui::CDialogControl& control,
                                wxWindow* parent) override;

  bool m_analysis = false;
  bool m_numeric = false;
  bool m_questionList = false;  // 184: whole questions with blanks, no flags
  bool m_open = false;          // 184 on open questions
  CProfil m_illustrative;
  platform::ui::CMultiTree* m_illustratives = nullptr;

 private:
  struct SEntry;
  void MapButtons();
  void MoveCaret(platform::ui::CMultiTree& from, platform::ui::CMultiTree& to, bool sorted);
  void MoveEvery(platform::ui::CMultiTree& from, platform::ui::CMultiTree& to, bool sorted);
  void UpDownIn(platform::ui::CMultiTree& tree, bool up);
  void PutItems(const CProfil& profile, platform::ui::CMultiTree& tree);
  bool BuildFrom(platform::ui::CMultiTree& tree, CProfil& out, bool& question);
  wxTreeItemId AddQuestionEntry(platform::ui::CMultiTree& tree, const wxTreeItemId& after,
                                bool first, int question);
  void LoadResponses(const wxTreeItemId& questionEntry);
  wxTreeItemId FindQuestionEntry(platform::ui::CMultiTree& tree, int question) const;
  wxTreeItemId DestinationQuestion(platform::ui::CMultiTree& to, int question, bool sorted);
  wxTreeItemId MoveResponse(platform::ui::CMultiTree& from, const wxTreeItemId& response,
                            platform::ui::CMultiTree& to, bool sorted, bool select);
  wxTreeItemId MoveQuestion(platform::ui::CMultiTree& from, const wxTreeItemId& question,
                            platform::ui::CMultiTree& to, bool sorted, bool select);
  void MoveEntry(platform::ui::CMultiTree& from, const wxTreeItemId& entry,
                 platform::ui::CMultiTree& to, bool sorted, bool select);
  bool Available(int question) const;
  void MoveSelected(bool toTarget);
  void MoveAll(bool toTarget);
  void InsertBlank();
  void RemoveSpecial(std::int32_t code);
  void AddSpecial(std::int32_t code);
  void SortChildren(const wxTreeItemId& question, unsigned command);
  void ShowFlags();
  void ApplyFlag(int checkId);
  void Paint(const wxTreeItemId& entry);
  void TreeChanged();

  void FillCaptionList();
  void PutProfiles(const CProfil& active, const CProfil* illustrative);
  void MoveEverythingBack();
  bool AskSave();  // false: stop (Cancel, or a failed save)
  bool Save();
  bool BuildProfiles(CProfil& active, CProfil& illustrative);
  void SelectEntry(int position);
  void OnCaptionChosen();
  void OnNew();
  void OnDelete();
  void OnTreeKey(wxKeyEvent& event, bool target);
  void ShowError(const std::string& error) const;

  CEtude& m_study;
  int m_level;
  CProfil m_profile;
  SProfileStore m_store;
  bool m_equalCount = false;
  std::vector<std::unique_ptr<CModaliteAna>> m_pool;
  std::vector<std::pair<std::int32_t, std::string>> m_entries;  // the caption list: id, name
  int m_position = -1;
  std::int32_t m_currentId = -1;
  std::string m_caption;
  bool m_modified = false;
  bool m_filling = false;
  platform::ui::CMultiTree* m_source = nullptr;
  platform::ui::CMultiTree* m_target = nullptr;
  std::vector<std::unique_ptr<CUtilArbre>> m_images;
  std::map<int, std::unique_ptr<wxFont>> m_fonts;
};

// CAnalysisProfileDlg: dialog 217, "Profiles": the active and illustrative
// responses of a factorial analysis, a classification or a typology, from the
// closed questions of the interviews' level; no blanks and no flags, moves of
// the caret entry.
class CAnalysisProfileDlg : public CResponseProfileDlg {
 public:
  enum { IDD = 217 };
  CAnalysisProfileDlg(CEtude& study, const CProfil& active, const CProfil& illustrative,
                      SProfileStore store, wxWindow* parent, bool numeric = false)
      : CResponseProfileDlg(study, active, illustrative, std::move(store), parent, numeric) {}
  void GetProfiles(CProfil& active, CProfil& illustrative) const {
    active = GetProfile();
    illustrative = m_illustrative;
  }
  platform::ui::CMultiTree* Illustratives() const { return m_illustratives; }
};

// CNumericAnalysisProfileDlg: dialog 229, "Profiles": the active and
// illustrative numeric questions of a principal components analysis, a
// numeric classification or typology, or a regression's explicative
// questions, from the interviews' level; kept in the survey's numeric
// profiles.
class CNumericAnalysisProfileDlg : public CAnalysisProfileDlg {
 public:
  enum { IDD = 229 };
  CNumericAnalysisProfileDlg(CEtude& study, const CProfil& active, const CProfil& illustrative,
                             SProfileStore store, wxWindow* parent)
      : CAnalysisProfileDlg(study, active, illustrative, std::move(store), parent, true) {}
};

// CNumericProfileDlg: dialog 184, "Profiles": one list of numeric questions,
// or of open questions, available at a level (every level: -1), with blank
// entries between groups; kept in the survey's numeric profiles beside 229's.
class CNumericProfileDlg : public CResponseProfileDlg {
 public:
  enum { IDD = 184 };
  CNumericProfileDlg(CEtude& study, int level, const CProfil& profile, SProfileStore store,
                     wxWindow* parent, bool open = false)
      : CResponseProfileDlg(study, level, profile, std::move(store), parent, open) {}
};

// CQuestionProfileDlg: dialog 286, "Profiles": a plain list of questions and
// chapters for the entry-duration page, always in study order; not stored.
// The chapters offered are those with their own entry screen.
class CQuestionProfileDlg : public platform::ui::CDialog {
 public:
  enum {
    IDD = 286,
    IDC_SOURCE = 1066,
    IDC_TARGET = 1037,
    IDC_TO_TARGET = 1007,
    IDC_TO_SOURCE = 1010,
    IDC_ALL_TO_TARGET = 1009,
    IDC_ALL_TO_SOURCE = 1012
  };
  CQuestionProfileDlg(CEtude& study, const CProfil& profile, wxWindow* parent);
  ~CQuestionProfileDlg() override;
  const CProfil& GetProfile() const { return m_profile; }
  platform::ui::CMultiTree* Source() const { return m_source; }
  platform::ui::CMultiTree* Target() const { return m_target; }
  // Whether the dialog offers that entry of the study.
  static bool Offers(const CQuestionAna& question);

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  wxWindow* CreateCustomControl(const platform::ui::CDialogControl& control,
                                wxWindow* parent) override;

 private:
  int ValueOf(const wxTreeItemId& item) const;
  void Move(platform::ui::CMultiTree& from, const wxTreeItemId& entry, platform::ui::CMultiTree& to,
            bool sorted, bool select);
  void MoveSelected(bool toTarget);
  void MoveAll(bool toTarget);

  CEtude& m_study;
  CProfil m_profile;
  platform::ui::CMultiTree* m_source = nullptr;
  platform::ui::CMultiTree* m_target = nullptr;
  std::vector<std::unique_ptr<CUtilArbre>> m_images;
};

}  // namespace zizuzoz
