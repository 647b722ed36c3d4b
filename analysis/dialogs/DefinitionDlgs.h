// The table-definition dialogs: frames that stack their panes (title,
// responses, profiles, calculations) and, on OK, validate them in order and
// write a new definition with the table's three kind codes.
//   CCountDlg                143  flat count: kinds 1, 0, 4
//   CCrossedTabDlg           167  cross tab (kind 2) or cross mention rate (16): kinds k, 0, 0
//   CStatisticsDlg           179  statistics: 3, 5, 4
//   CSimpleProfileDlg        181  profile counts: 4, 2, 4
//   CStatisticalProfileDlg   183  profile statistics: 5, 3, 4
//   CMeanTabDlg              186  cross statistics: kinds 7, 0, 5
//   CCrossedProfileDlg       187  profile cross tab: 8, 2, 2
//   CResponseComparisonDlg   214  response comparison: 10, 2, 4
//   CClassementAnalysisDlg   215  order of mention: 11, 0, 4
//   CCrossedMeanProfileDlg   241  profile cross statistics: 13, 2, 3
//   CRegroupedCountDlg       190  regrouped count: 9, 1, 4
//   CRegroupedCrossedTabDlg  228  regrouped cross tab: 12, 1, 0
//   CMixedCountsDlg          275  counts with statistic lines: 15, 0, 4
//   COpenProfilesDlg         287  open profiles: 21, 7, -1
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "analysis/dialogs/Panes.h"
#include "analysis/dialogs/ProfilePanes.h"
#include "analysis/dialogs/RegroupPane.h"
#include "analysis/tables/Presentations.h"

namespace zizuzoz {

// Forward declarations are enough here because these types appear only as references, pointers and
// the target of a unique_ptr. A source file that uses their members must include their headers
// itself.
class CEtude;
class CQuestionAna;
class CTraitement;

// Base of the table frames. A derived class supplies the panes through CreatePanes and the kind
// codes through WriteKinds, both pure virtual, while loading, validation and saving are shared
// here. The constructor is protected, so only derived frames can be made.
class CDefinitionDlg : public platform::ui::CDialog {
 public:
  // Defined out of line so that m_result is destroyed where CTraitement can be a complete type; an
  // inline destructor would need the full type in this header.
  ~CDefinitionDlg() override;
  // After IDOK: the new definition, the caller's.
  std::unique_ptr<CTraitement> GetTraitement() { return std::move(m_result); }
  // The pane accessors lend raw pointers: m_panes keeps the ownership, so a pointer must not be
  // deleted by the caller or used after the frame is gone. The title pointer starts null.
  CTitlePane* TitlePane() const { return m_title; }
  CResponseListPane* ResponsePane(int index) const;
  CCalculationListPane* CalculationPane(int index = 0) const;
  CProfilePaneBase* ProfilePane(int index) const;
  // Null in a frame that has added no regroup pane, so test it before use.
  CRegroupPane* RegroupPane() const { return m_regroup; }

 protected:
  CDefinitionDlg(int templateId, unsigned caption, CEtude& study, const CTraitement* editing,
                 SDialogServices services, wxWindow* parent);
  // Runs once the object is fully constructed, when virtual calls reach the derived class.
  // CreatePanes could not be called from the base constructor, where it is still pure.
  bool OnInitDialog() override;
  void OnOK() override;
  // The panes in table order, made as children of the frame.
  virtual void CreatePanes() = 0;
  // Kept apart from SStep::save because the codes describe the frame as a whole and belong to no
  // single pane.
  virtual void WriteKinds(CTraitement& definition) = 0;
  // The two cross tab frames and the profile frames answer false. CMeanTabDlg keeps true although
  // it takes two questions, so the answer does not follow from the number of questions.
  virtual bool ShortTitle() const { return true; }
  // Checks across panes once each has accepted its part.
  virtual bool CheckPanes() { return true; }
  CTitlePane* AddTitlePane(int templateId, std::string title);
  CResponseListPane* AddResponsePane(CQuestionAna& question, int totalChoice, int dimension,
                                     bool withStatistics = false);
  CCalculationListPane* AddCalculationPane(int kind, bool secondList = false);
  CProfileResponsesPane* AddProfileResponsesPane(bool totalVisible, int dimension);
  CProfilePane* AddProfilePane(int dimension);
  COpenProfilePane* AddOpenProfilePane();
  CRegroupPane* AddRegroupPane(CQuestionAna& question, int dimension);

  // Held by reference: the study must outlive the frame.
  CEtude& m_study;
  // A pointer, unlike m_study, because the constructors for new tables have no definition to give.
  // It is const because the edited definition is left as it was and the outcome goes into
  // m_result.
  const CTraitement* m_editing;
  SDialogServices m_services;
  CPresentationTableau m_presentation;
  int m_level = 0;

 private:
  // A pane below the title: its checks and its part of the definition, in table order.
  struct SStep {
    // The three callbacks let the frame treat panes of unrelated types alike. load reads a const
    // definition and save fills the one being built, so a new kind of pane needs a step with all
    // three parts to take a full part in editing and OK.
    std::function<void(const CTraitement&)> load;
    std::function<bool()> validate;
    std::function<void(CTraitement&)> save;
  };
  void Place(platform::ui::CDialog& pane);
  wxWindow* FirstList() const;
  CTitlePane* m_title = nullptr;
  // Borrowed pointers, sorted by pane type for the accessors. They are valid as long as m_panes
  // holds the panes, so a pane must not be removed from there alone.
  std::vector<std::pair<CResponseListPane*, int>> m_responses;
  std::vector<CCalculationListPane*> m_calculations;
  std::vector<CProfilePaneBase*> m_profiles;
  // The order of this vector is the order of the checks and of the writing, so it matters in which
  // order CreatePanes adds its panes.
  std::vector<SStep> m_steps;
  CRegroupPane* m_regroup = nullptr;
  // The one owning container for panes. It holds the common base CDialog, which is why the typed
  // pointers above are kept as well.
  std::vector<std::unique_ptr<platform::ui::CDialog>> m_panes;
  // Layout state carried from one pane to the next while they are stacked, starting 10 from the
  // top.
  int m_nextY = 10, m_width = 0;
  // GetTraitement moves this out, so a second call returns null.
  std::unique_ptr<CTraitement> m_result;
};

// Derives directly from CDefinitionDlg and not from COneQuestionDlg, though it too holds one
// question. A change made in COneQuestionDlg does not reach this frame.
class CCountDlg : public CDefinitionDlg {
 public:
  enum { IDD = 143 };
  CCountDlg(CEtude& study, CQuestionAna& question, SDialogServices services, wxWindow* parent);
  CCountDlg(CEtude& study, const CTraitement& definition, SDialogServices services,
            wxWindow* parent);

 protected:
  void CreatePanes() override;
  void WriteKinds(CTraitement& d) override;

 private:
  // A reference must be bound in both constructors and cannot be changed later, so a frame serves
  // one question for its whole life.
  CQuestionAna& m_question;
};

class CCrossedTabDlg : public CDefinitionDlg {
 public:
  enum { IDD = 167 };
  // lines and columns have the same type, so swapping them compiles without a warning and
  // transposes the table.
  CCrossedTabDlg(CEtude& study, int kind, CQuestionAna& lines, CQuestionAna& columns,
                 SDialogServices services, wxWindow* parent);
  // The kind is passed for an edit too, so the caller must give the one that goes with the
  // definition.
  CCrossedTabDlg(CEtude& study, int kind, const CTraitement& definition, SDialogServices services,
                 wxWindow* parent);

 protected:
  void CreatePanes() override;
  void WriteKinds(CTraitement& d) override;
  bool ShortTitle() const override { return false; }

 private:
  // The first of the three codes: with 16 the frame writes 16, 0, 0, with 2 it writes 2, 0, 0.
  int m_kind;
  CQuestionAna& m_lines;
  CQuestionAna& m_columns;
};

class CMeanTabDlg : public CDefinitionDlg {
 public:
  enum { IDD = 186 };
  // As both questions are of one type, their order is the caller's duty: the lines question first,
  // the numeric one second.
  CMeanTabDlg(CEtude& study, CQuestionAna& lines, CQuestionAna& numeric, SDialogServices services,
              wxWindow* parent);
  CMeanTabDlg(CEtude& study, const CTraitement& definition, SDialogServices services,
              wxWindow* parent);

 protected:
  void CreatePanes() override;
  void WriteKinds(CTraitement& d) override;

 private:
  CQuestionAna& m_lines;
  CQuestionAna& m_numeric;
};

// The frames on one question: new tables take it, edits take the definition's lines question.
class COneQuestionDlg : public CDefinitionDlg {
 protected:
  // Protected like the base constructor: this class still lacks CreatePanes and WriteKinds and
  // serves only to bind m_question for the frames below.
  COneQuestionDlg(int templateId, unsigned caption, CEtude& study, CQuestionAna& question,
                  SDialogServices services, wxWindow* parent);
  COneQuestionDlg(int templateId, unsigned caption, CEtude& study, const CTraitement& definition,
                  SDialogServices services, wxWindow* parent);
  CQuestionAna& m_question;
};

class CStatisticsDlg : public COneQuestionDlg {
 public:
  enum { IDD = 179 };
  CStatisticsDlg(CEtude& study, CQuestionAna& question, SDialogServices services, wxWindow* parent);
  CStatisticsDlg(CEtude& study, const CTraitement& definition, SDialogServices services,
                 wxWindow* parent);

 protected:
  void CreatePanes() override;
  void WriteKinds(CTraitement& d) override;
};

class CClassementAnalysisDlg : public COneQuestionDlg {
 public:
  enum { IDD = 215 };
  CClassementAnalysisDlg(CEtude& study, CQuestionAna& question, SDialogServices services,
                         wxWindow* parent);
  CClassementAnalysisDlg(CEtude& study, const CTraitement& definition, SDialogServices services,
                         wxWindow* parent);

 protected:
  void CreatePanes() override;
  void WriteKinds(CTraitement& d) override;
};

class CMixedCountsDlg : public COneQuestionDlg {
 public:
  enum { IDD = 275 };
  CMixedCountsDlg(CEtude& study, CQuestionAna& question, SDialogServices services,
                  wxWindow* parent);
  CMixedCountsDlg(CEtude& study, const CTraitement& definition, SDialogServices services,
                  wxWindow* parent);

 protected:
  void CreatePanes() override;
  void WriteKinds(CTraitement& d) override;
};

// The profile frames take no question: the profile panes choose them.
class CProfileFrameDlg : public CDefinitionDlg {
 protected:
  // Written inline because it only forwards. services arrives by value and is moved on, so it must
  // not be read afterwards in this constructor.
  CProfileFrameDlg(int templateId, unsigned caption, CEtude& study, const CTraitement* editing,
                   SDialogServices services, wxWindow* parent)
      : CDefinitionDlg(templateId, caption, study, editing, std::move(services), parent) {}
  bool ShortTitle() const override { return false; }
};

// Declares a frame with its template number, the constructors for a new and an edited table, and
// the two required overrides. The bodies are written per class as usual. A frame that needs
// further members has to be declared by hand, as CResponseComparisonDlg is. The use supplies the
// closing semicolon, and a line comment inside the macro would swallow the lines joined to it.
#define NUV_PROFILE_FRAME(Class, Id)                                                      \
  class Class : public CProfileFrameDlg {                                                 \
   public:                                                                                \
    enum { IDD = Id };                                                                    \
    Class(CEtude& study, SDialogServices services, wxWindow* parent);                     \
    Class(CEtude& study, const CTraitement& definition, SDialogServices services,         \
          wxWindow* parent);                                                              \
                                                                                          \
   protected:                                                                             \
    void CreatePanes() override;                                                          \
    void WriteKinds(CTraitement& d) override;                                             \
  }
NUV_PROFILE_FRAME(CSimpleProfileDlg, 181);
NUV_PROFILE_FRAME(CStatisticalProfileDlg, 183);
NUV_PROFILE_FRAME(CCrossedProfileDlg, 187);
NUV_PROFILE_FRAME(CCrossedMeanProfileDlg, 241);
// The third code of this frame is -1, so code that reads it must not use it unchecked as an index.
NUV_PROFILE_FRAME(COpenProfilesDlg, 287);
#undef NUV_PROFILE_FRAME

// Declared in full because it adds a check across panes and keeps two of them at hand, which the
// macro has no room for.
class CResponseComparisonDlg : public CProfileFrameDlg {
 public:
  enum { IDD = 214 };
  CResponseComparisonDlg(CEtude& study, SDialogServices services, wxWindow* parent);
  CResponseComparisonDlg(CEtude& study, const CTraitement& definition, SDialogServices services,
                         wxWindow* parent);

 protected:
  void CreatePanes() override;
  void WriteKinds(CTraitement& d) override;
  // Called when each pane has already accepted its own part, so it has only to judge how the panes
  // fit together.
  bool CheckPanes() override;

 private:
  // Typed, non-owning shortcuts to panes that the base class owns. Both are null until the panes
  // are made.
  CProfileResponsesPane* m_profile = nullptr;
  CCalculationListPane* m_statistics = nullptr;
};

class CRegroupedCountDlg : public COneQuestionDlg {
 public:
  enum { IDD = 190 };
  CRegroupedCountDlg(CEtude& study, CQuestionAna& question, SDialogServices services,
                     wxWindow* parent);
  CRegroupedCountDlg(CEtude& study, const CTraitement& definition, SDialogServices services,
                     wxWindow* parent);

 protected:
  void CreatePanes() override;
  void WriteKinds(CTraitement& d) override;
};

// Holds its two questions itself, as COneQuestionDlg has room for one. The lines question comes
// first here too.
class CRegroupedCrossedTabDlg : public CDefinitionDlg {
 public:
  enum { IDD = 228 };
  CRegroupedCrossedTabDlg(CEtude& study, CQuestionAna& lines, CQuestionAna& columns,
                          SDialogServices services, wxWindow* parent);
  CRegroupedCrossedTabDlg(CEtude& study, const CTraitement& definition, SDialogServices services,
                          wxWindow* parent);

 protected:
  void CreatePanes() override;
  void WriteKinds(CTraitement& d) override;
  bool ShortTitle() const override { return false; }

 private:
  CQuestionAna& m_lines;
  CQuestionAna& m_columns;
};

}  // namespace zizuzoz
