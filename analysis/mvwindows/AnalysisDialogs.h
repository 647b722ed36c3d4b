// The dialogs of the analysis windows: the options of a data matrix and of a
// typology (230), the classification options (231) and the new variable
// from a factorial axis (254). Their checks are in mvresults/DialogChecks.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "analysis/mvresults/Mapping.h"
#include "analysis/mvwindows/ViewServices.h"
#include "platform/ui/Dialog.h"

namespace zizuzoz {

class CEtude;

class CTypologyOptionsDlg : public platform::ui::CDialog {
 public:
  enum {
    IDD = 230,
    IDC_NUMBER = 1005,
    IDC_FIRST_MODE = 1093,
    IDC_SECOND_MODE = 1094,
    IDC_THIRD_MODE = 1095,
    IDC_LABEL = 1164,
    IDC_STABILITY = 1165
  };
  // With the seed controls (the typologies).
  CTypologyOptionsDlg(bool closed, bool stability, int number, int mode, wxWindow* parent);
  // Without them (factorial analysis, regression): only the mode is read back.
  CTypologyOptionsDlg(bool closed, int mode, wxWindow* parent);

  bool Stability() const { return m_stability != 0; }
  int Number() const { return m_number; }
  int Mode() const { return m_mode; }

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(platform::ui::CDataExchange& dx) override;
  wxWindow* CreateCustomControl(const platform::ui::CDialogControl& control, wxWindow* parent) override;

 private:
  void ShowNumberLabel();

  bool m_closed;
  bool m_seedControls;
  int m_stability, m_number, m_mode;
};

class CClassificationOptionsDlg : public platform::ui::CDialog {
 public:
  enum {
    IDD = 231,
    IDC_SEED = 1005,
    IDC_GROUPS = 1006,
    IDC_FIRST_MODE = 1093,
    IDC_THIRD_MODE = 1095,
    IDC_USE_TYPOLOGY = 1137
  };
  CClassificationOptionsDlg(bool closed, int mode, int seed, int groups, bool useTypology, wxWindow* parent);

  int Mode() const { return m_mode; }
  int Seed() const { return m_seed; }
  int Groups() const { return m_groups; }
  bool UseTypology() const { return m_useTypology != 0; }

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(platform::ui::CDataExchange& dx) override;
  void OnOK() override;
  wxWindow* CreateCustomControl(const platform::ui::CDialogControl& control, wxWindow* parent) override;

 private:
  void EnableTypologyControls();

  bool m_closed;
  int m_mode, m_seed, m_groups, m_useTypology;
};

class CGenerateVariableDlg : public platform::ui::CDialog {
 public:
  enum { IDD = 254, IDC_CAPTION = 1005, IDC_AXIS = 1006, IDC_OUTPUT = 1011 };
  CGenerateVariableDlg(const CEtude& study, std::vector<std::string> outputs, int largestAxis, wxWindow* parent);

  const std::string& Caption() const { return m_caption; }
  int Output() const { return m_output; }
  int Axis() const { return m_axis; }

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(platform::ui::CDataExchange& dx) override;
  void OnOK() override;
  wxWindow* CreateCustomControl(const platform::ui::CDialogControl& control, wxWindow* parent) override;

 private:
  const CEtude& m_study;
  std::vector<std::string> m_outputs;
  int m_largestAxis;
  std::string m_caption;
  int m_output = 0, m_axis = 1;
};

// Dialog 239: how the points of one set of a map are coloured, on a copy of
// the set's colouring.
class CBrushingDlg : public platform::ui::CDialog {
 public:
  enum {
    IDD = 239,
    IDC_NONE = 1093,
    IDC_COORDINATES = 1094,
    IDC_QUALITIES = 1095,
    IDC_CONTRIBUTIONS = 1096,
    IDC_QUESTION = 1097,
    IDC_AXIS = 1005,
    IDC_CHOOSE = 1006,
    IDC_AVERAGE_BUTTON = 1008,
    IDC_HIGH_BUTTON = 1009,
    IDC_PREVIEW = 1028,
    IDC_QUESTION_NAME = 1080,
    IDC_AVERAGE = 1135,
    IDC_HIGH = 1136,
    IDC_AXIS_LABEL = 1147,
    IDC_LOW = 1148,
    IDC_LOW_BUTTON = 1149,
    IDC_QUESTION_LABEL = 1150
  };
  enum { kQuestionDialog = 166 };
  CBrushingDlg(const CMappingColouring& colouring, bool questionOffered, bool qualityOffered,
               bool contributionsOffered, int axisCount, SViewServices services, wxWindow* parent);
  const CMappingColouring& GetColouring() const { return m_colouring; }

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(platform::ui::CDataExchange& dx) override;
  void OnOK() override;
  wxWindow* CreateCustomControl(const platform::ui::CDialogControl& control, wxWindow* parent) override;

 private:
  void ApplyVisibility();
  void ChooseQuestion();
  void ChooseColour(std::uint32_t& colour);

  CMappingColouring m_colouring;
  bool m_questionOffered, m_qualityOffered, m_contributionsOffered;
  int m_axisCount;
  SViewServices m_services;
  int m_mode = 0, m_axis = 1;
  bool m_validating = false;
};

// The factories of these dialogs by template id, each answering the record
// its windows send (STypologyOptions, SClassificationOptions, SGenerateRequest).
using AnalysisDialogFactory = std::function<int(wxWindow* parent, void* record)>;
// `services` opens the question dialog the brushing asks for.
void AddAnalysisDialogs(const CEtude& study, SViewServices services,
                        const std::function<void(int, AnalysisDialogFactory)>& add);

}  // namespace zizuzoz
