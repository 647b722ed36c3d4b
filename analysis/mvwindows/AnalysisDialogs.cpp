/*
 * Builds the analysis dialogs for typology options, classification options, variable generation
 * and map colouring, and registers a factory for each. A factory reads a caller's record, runs the
 * dialog modally and writes the result back only on OK, so a cancel leaves the record untouched.
 * Inside a dialog, values move between members and controls through DoDataExchange, and
 * OnInitDialog brings the members into range before that first happens. Checks that involve more
 * than one field sit in the OnOK methods, which keep the dialog open when they fail.
 */
#include "analysis/mvwindows/AnalysisDialogs.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/dcbuffer.h>
#include <wx/spinctrl.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "analysis/mvresults/DialogChecks.h"
#include "analysis/mvresults/Requests.h"
#include "analysis/mvwindows/MappingView.h"
#include "analysis/mvwindows/TypologieView.h"
#include "analysis/study/QuestionAna.h"
#include "platform/ui/Prompter.h"
#include "analysis/study/Etude.h"
#include "platform/strings/StringTable.h"
#include "platform/ui/MessageBox.h"

namespace zizuzoz {

namespace {

using platform::ui::CDialog;
using platform::ui::CDialogControl;
using platform::ui::CtrlKind;

std::string Str(unsigned id) { return platform::strings::LoadString(id); }

constexpr unsigned kStrOkButton = 63883, kStrCancelButton = 63884;
// The sizing dialog's texts, which the brushing shares.
constexpr unsigned kStrKindNone = 63909, kStrAxisText = 63914, kStrQuestionText = 63915, kStrSelectAQuestion = 63161;

// The lowest byte is red, then green, then blue: 0x0080FF gives red 255, green 128, blue 0.
wxColour ColourOf(std::uint32_t ref) { return wxColour(ref & 0xFF, (ref >> 8) & 0xFF, (ref >> 16) & 0xFF); }

// A control that paints itself through `paint`.
class CPaintedBox : public wxWindow {
 public:
  // The paint function is called at each repaint without a test, so it must not be empty, and
  // whatever it captures by reference must live as long as the box.
  CPaintedBox(wxWindow* parent, int id, std::function<void(wxDC&, const wxSize&)> paint)
      : wxWindow(parent, id, wxDefaultPosition, wxDefaultSize, wxBORDER_SIMPLE), m_paint(std::move(paint)) {
    // wxAutoBufferedPaintDC requires this style; it also stops the background from being erased
    // separately, so paint has to cover the whole area.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
      wxAutoBufferedPaintDC dc(this);
      m_paint(dc, GetClientSize());
    });
  }

 private:
  std::function<void(wxDC&, const wxSize&)> m_paint;
};

// One spin control for a count: its entry is what the dialog reads, and a
// value typed outside the range is held at the range's edge.
wxWindow* MakeSpinCtrl(wxWindow* parent, int id, int low, int high) {
  // The last argument is the starting value, so the control shows the low end until the dialog's
  // own value is loaded.
  return new wxSpinCtrl(parent, CDialog::WxIdOf(id), wxEmptyString, wxDefaultPosition, wxDefaultSize,
                        wxSP_ARROW_KEYS, low, high, low);
}

// An id without a window is passed over.
void Hide(CDialog& dialog, int id) {
  if (wxWindow* w = dialog.GetDlgItem(id)) w->Hide();
}

// Shared by both constructors, so it contains the seed controls even for the variant that hides
// them. The mode buttons have no text here because their number and wording depend on the kind of
// question; OnInitDialog fills them in. Only the first one has the group flag, which makes the
// three a single radio group.
platform::ui::CDialogTemplate OptionsTemplate() {
  return {CTypologyOptionsDlg::IDD,
          Str(kStrOptionsCaption),
          230,
          110,
          false,
          false,
          {{CTypologyOptionsDlg::IDC_STABILITY, CtrlKind::CheckBox, Str(kStrVerifyStability), 7, 7, 150, 10},
           {CTypologyOptionsDlg::IDC_LABEL, CtrlKind::Static, Str(kStrSeedsLabel), 7, 24, 100, 9},
           {CTypologyOptionsDlg::IDC_NUMBER, CtrlKind::Custom, "", 110, 20, 100, 17},
           {CTypologyOptionsDlg::IDC_FIRST_MODE, CtrlKind::RadioButton, "", 7, 42, 206, 10, platform::ui::kCtrlGroup},
           {CTypologyOptionsDlg::IDC_SECOND_MODE, CtrlKind::RadioButton, "", 7, 55, 206, 10},
           {CTypologyOptionsDlg::IDC_THIRD_MODE, CtrlKind::RadioButton, "", 7, 68, 206, 10},
           {IDOK, CtrlKind::Button, Str(kStrOkButton), 117, 89, 50, 14, platform::ui::kCtrlDefault},
           {IDCANCEL, CtrlKind::Button, Str(kStrCancelButton), 173, 89, 50, 14}}};
}

}  // namespace

// ---- 230 ----

CTypologyOptionsDlg::CTypologyOptionsDlg(bool closed, bool stability, int number, int mode, wxWindow* parent)
    : CDialog(OptionsTemplate(), parent),
      m_closed(closed),
      m_seedControls(true),
      m_stability(stability ? 1 : 0),
      m_number(number),
      m_mode(mode) {
  // The wording beside the number depends on the check box, so it is renewed at each click.
  MapCommand(IDC_STABILITY, [this] { ShowNumberLabel(); });
}

// The variant without a seed: stability and number stay at zero, and OnInitDialog hides the number
// field and its label.
CTypologyOptionsDlg::CTypologyOptionsDlg(bool closed, int mode, wxWindow* parent)
    : CDialog(OptionsTemplate(), parent), m_closed(closed), m_seedControls(false), m_stability(0), m_number(0), m_mode(mode) {
  MapCommand(IDC_STABILITY, [this] { ShowNumberLabel(); });
}

// The template marks the number as a custom control so that it can be a spin control here; other
// custom ids go to the base class.
wxWindow* CTypologyOptionsDlg::CreateCustomControl(const CDialogControl& control, wxWindow* parent) {
  if (control.id == IDC_NUMBER) return MakeSpinCtrl(parent, IDC_NUMBER, 0, kLargestSeed);
  return CDialog::CreateCustomControl(control, parent);
}

bool CTypologyOptionsDlg::OnInitDialog() {
  // Relies on the three mode ids being consecutive. A button beyond ModeCount is hidden, not
  // removed, so the template can stay the same for both kinds of question.
  for (int i = 0; i < 3; ++i) {
    if (i < ModeCount(m_closed)) SetDlgItemText(IDC_FIRST_MODE + i, Str(ModeText(m_closed, i)));
    else Hide(*this, IDC_FIRST_MODE + i);
  }
  if (!m_seedControls) {
    Hide(*this, IDC_LABEL);
    Hide(*this, IDC_NUMBER);
  }
  // A mode that the current kind does not offer would select a hidden button, so it falls back to
  // the first. This has to come before the base class initialises the controls.
  if (m_mode < 0 || m_mode >= ModeCount(m_closed)) m_mode = 0;
  CDialog::OnInitDialog();
  // Reads the check box, and therefore follows the base initialisation.
  ShowNumberLabel();
  return true;
}

void CTypologyOptionsDlg::ShowNumberLabel() {
  auto* check = Item<wxCheckBox>(IDC_STABILITY);
  // A missing check box is treated as unchecked.
  SetDlgItemText(IDC_LABEL, Str(NumberLabel(check && check->GetValue())));
}

void CTypologyOptionsDlg::DoDataExchange(platform::ui::CDataExchange& dx) {
  platform::ui::DDX_Radio(dx, IDC_FIRST_MODE, m_mode);
  // With the seed controls hidden, the number is neither read nor checked, so a field the user
  // cannot see cannot block OK.
  if (m_seedControls) {
    platform::ui::DDX_Text(dx, IDC_NUMBER, m_number);
    // The range check follows the transfer of the same field, since it tests the value just read.
    platform::ui::DDV_MinMaxInt(dx, m_number, 0, kLargestSeed);
  }
  platform::ui::DDX_Check(dx, IDC_STABILITY, m_stability);
}

// ---- 231 ----

CClassificationOptionsDlg::CClassificationOptionsDlg(bool closed, int mode, int seed, int groups, bool useTypology,
                                                     wxWindow* parent)
    : CDialog({IDD,
               Str(kStrClassificationOptions),
               230,
               126,
               false,
               false,
               {{IDC_FIRST_MODE, CtrlKind::RadioButton, "", 7, 7, 216, 10, platform::ui::kCtrlGroup},
                {IDC_FIRST_MODE + 1, CtrlKind::RadioButton, "", 7, 20, 216, 10},
                {IDC_THIRD_MODE, CtrlKind::RadioButton, "", 7, 33, 216, 10},
                {IDC_USE_TYPOLOGY, CtrlKind::CheckBox, Str(kStrUseTypology), 7, 48, 216, 10},
                {platform::ui::IDC_STATIC, CtrlKind::Static, Str(kStrSeedLabel), 17, 66, 90, 9},
                {IDC_SEED, CtrlKind::Custom, "", 110, 62, 100, 17},
                {platform::ui::IDC_STATIC, CtrlKind::Static, Str(kStrStartingGroups), 17, 85, 90, 9},
                {IDC_GROUPS, CtrlKind::Custom, "", 110, 81, 100, 17},
                {IDOK, CtrlKind::Button, Str(kStrOkButton), 117, 105, 50, 14, platform::ui::kCtrlDefault},
                {IDCANCEL, CtrlKind::Button, Str(kStrCancelButton), 173, 105, 50, 14}}},
              parent),
      m_closed(closed),
      m_mode(mode),
      m_seed(seed),
      m_groups(groups),
      m_useTypology(useTypology ? 1 : 0) {
  // Seed and number of groups matter only when the typology is used, so the check box switches
  // both fields.
  MapCommand(IDC_USE_TYPOLOGY, [this] { EnableTypologyControls(); });
}

wxWindow* CClassificationOptionsDlg::CreateCustomControl(const CDialogControl& control, wxWindow* parent) {
  if (control.id == IDC_SEED) return MakeSpinCtrl(parent, IDC_SEED, 0, kLargestSeed);
  // The spin control starts at 3 groups, while the seed may be 0.
  if (control.id == IDC_GROUPS) return MakeSpinCtrl(parent, IDC_GROUPS, 3, kLargestSeed);
  return CDialog::CreateCustomControl(control, parent);
}

bool CClassificationOptionsDlg::OnInitDialog() {
  for (int i = 0; i < 3; ++i) {
    // Same scheme as in the typology options: consecutive ids, with surplus buttons hidden.
    if (i < ModeCount(m_closed)) SetDlgItemText(IDC_FIRST_MODE + i, Str(ModeText(m_closed, i)));
    else Hide(*this, IDC_FIRST_MODE + i);
  }
  // Put in range before the base class loads the radio group, so that a visible button is
  // selected.
  if (m_mode < 0 || m_mode >= ModeCount(m_closed)) m_mode = 0;
  CDialog::OnInitDialog();
  // Needs the check box in its loaded state, so it comes after the base call.
  EnableTypologyControls();
  return true;
}

void CClassificationOptionsDlg::EnableTypologyControls() {
  auto* check = Item<wxCheckBox>(IDC_USE_TYPOLOGY);
  // If the check box is missing, both fields are disabled.
  const bool on = check && check->GetValue();
  for (int id : {IDC_SEED, IDC_GROUPS}) EnableItem(id, on);
}

void CClassificationOptionsDlg::DoDataExchange(platform::ui::CDataExchange& dx) {
  platform::ui::DDX_Radio(dx, IDC_FIRST_MODE, m_mode);
  platform::ui::DDX_Text(dx, IDC_SEED, m_seed);
  platform::ui::DDV_MinMaxInt(dx, m_seed, 0, kLargestSeed);
  // The number of groups gets no range check at this point; OnOK judges it together with the
  // typology flag.
  platform::ui::DDX_Text(dx, IDC_GROUPS, m_groups);
  platform::ui::DDX_Check(dx, IDC_USE_TYPOLOGY, m_useTypology);
}

// UpdateData has to run first, because the check works on the members. It also reports a seed out
// of range by returning false, which leaves the dialog open.
void CClassificationOptionsDlg::OnOK() {
  if (!UpdateData(true)) return;
  const std::string message = CheckClassificationOptions(m_seed, m_useTypology != 0, m_groups);
  // An empty message means the options are accepted. Otherwise the text is shown and the focus
  // goes to the number of groups.
  if (!message.empty()) {
    AfxMessageBox(message, MB_OK);
    GotoDlgCtrl(IDC_GROUPS);
    return;
  }
  EndDialog(IDOK);
}

// ---- 254 ----

CGenerateVariableDlg::CGenerateVariableDlg(const CEtude& study, std::vector<std::string> outputs, int largestAxis,
                                           wxWindow* parent)
    : CDialog({IDD,
               Str(kStrGenerateCaption),
               200,
               86,
               false,
               false,
               {{platform::ui::IDC_STATIC, CtrlKind::Static, Str(kStrCaptionField), 7, 9, 50, 9},
                {IDC_CAPTION, CtrlKind::Edit, "", 60, 7, 133, 12},
                {platform::ui::IDC_STATIC, CtrlKind::Static, Str(kStrOutputField), 7, 27, 50, 9},
                {IDC_OUTPUT, CtrlKind::DropList, "", 60, 25, 133, 60},
                {platform::ui::IDC_STATIC, CtrlKind::Static, Str(kStrAxisField), 7, 45, 50, 9},
                {IDC_AXIS, CtrlKind::Custom, "", 60, 41, 100, 17},
                {IDOK, CtrlKind::Button, Str(kStrOkButton), 87, 65, 50, 14, platform::ui::kCtrlDefault},
                {IDCANCEL, CtrlKind::Button, Str(kStrCancelButton), 143, 65, 50, 14}}},
              parent),
      m_study(study),
      m_outputs(std::move(outputs)),
      m_largestAxis(largestAxis) {}

wxWindow* CGenerateVariableDlg::CreateCustomControl(const CDialogControl& control, wxWindow* parent) {
  // With no axes the upper bound becomes 1, so the control is never given a range whose top is
  // below its bottom.
  if (control.id == IDC_AXIS) return MakeSpinCtrl(parent, IDC_AXIS, 1, std::max(1, m_largestAxis));
  return CDialog::CreateCustomControl(control, parent);
}

bool CGenerateVariableDlg::OnInitDialog() {
  // The drop list may be realised as either of two wx classes, so both are tried.
  if (auto* list = Item<wxChoice>(IDC_OUTPUT)) {
    for (const std::string& o : m_outputs) list->Append(wxString::FromUTF8(o));
  } else if (auto* combo = Item<wxComboBox>(IDC_OUTPUT)) {
    for (const std::string& o : m_outputs) combo->Append(wxString::FromUTF8(o));
  }
  // The entries are in place before the first one is selected; -1 stands for no selection when the
  // list is empty.
  m_output = m_outputs.empty() ? -1 : 0;
  CDialog::OnInitDialog();
  return true;
}

void CGenerateVariableDlg::DoDataExchange(platform::ui::CDataExchange& dx) {
  // The output is the zero-based position in the list, while the axis counts from 1.
  platform::ui::DDX_CBIndex(dx, IDC_OUTPUT, m_output);
  platform::ui::DDX_Text(dx, IDC_CAPTION, m_caption);
  platform::ui::DDX_Text(dx, IDC_AXIS, m_axis);
  platform::ui::DDV_MinMaxInt(dx, m_axis, 1, m_largestAxis);
}

void CGenerateVariableDlg::OnOK() {
  if (!UpdateData(true)) return;
  const std::string message = CheckNewVariable(m_study, m_caption, m_output, m_axis, m_largestAxis);
  if (!message.empty()) {
    AfxMessageBox(message, MB_OK);
    // An empty caption is corrected first. With a caption and no output (-1) the focus goes to the
    // list; with a caption and output 0 the caption must be what was refused, or the axis, and the
    // focus goes to the caption.
    GotoDlgCtrl(m_caption.empty() || m_output >= 0 ? IDC_CAPTION : IDC_OUTPUT);
    return;
  }
  EndDialog(IDOK);
}

// ---- 239 ----

CBrushingDlg::CBrushingDlg(const CMappingColouring& colouring, bool questionOffered, bool qualityOffered,
                           bool contributionsOffered, int axisCount, SViewServices services, wxWindow* parent)
    : CDialog({IDD,
               Str(kStrBrushingCaption),
               230,
               188,
               false,
               false,
               {{IDC_NONE, CtrlKind::RadioButton, Str(kStrKindNone), 7, 7, 200, 10, platform::ui::kCtrlGroup},
                {IDC_COORDINATES, CtrlKind::RadioButton, Str(kStrKindNone + 1), 7, 20, 200, 10},
                {IDC_QUALITIES, CtrlKind::RadioButton, Str(kStrKindNone + 2), 7, 33, 200, 10},
                {IDC_CONTRIBUTIONS, CtrlKind::RadioButton, Str(kStrKindNone + 3), 7, 46, 200, 10},
                {IDC_QUESTION, CtrlKind::RadioButton, Str(kStrKindNone + 4), 7, 59, 200, 10},
                {IDC_AXIS_LABEL, CtrlKind::Static, Str(kStrAxisText), 7, 78, 50, 9},
                {IDC_AXIS, CtrlKind::Custom, "", 60, 74, 100, 17},
                {IDC_QUESTION_LABEL, CtrlKind::Static, Str(kStrQuestionText), 7, 96, 50, 9},
                {IDC_QUESTION_NAME, CtrlKind::Static, "", 60, 96, 130, 9},
                {IDC_CHOOSE, CtrlKind::Button, "...", 195, 94, 20, 12},
                {platform::ui::IDC_STATIC, CtrlKind::Static, Str(kStrLowerValues), 7, 116, 70, 9},
                {IDC_LOW, CtrlKind::Custom, "", 80, 114, 30, 12},
                {IDC_LOW_BUTTON, CtrlKind::Button, "...", 114, 114, 20, 12},
                {platform::ui::IDC_STATIC, CtrlKind::Static, Str(kStrAverageValues), 7, 132, 70, 9},
                {IDC_AVERAGE, CtrlKind::Custom, "", 80, 130, 30, 12},
                {IDC_AVERAGE_BUTTON, CtrlKind::Button, "...", 114, 130, 20, 12},
                {platform::ui::IDC_STATIC, CtrlKind::Static, Str(kStrHigherValues), 7, 148, 70, 9},
                {IDC_HIGH, CtrlKind::Custom, "", 80, 146, 30, 12},
                {IDC_HIGH_BUTTON, CtrlKind::Button, "...", 114, 146, 20, 12},
                {IDC_PREVIEW, CtrlKind::Custom, "", 150, 114, 73, 44},
                {IDOK, CtrlKind::Button, Str(kStrOkButton), 117, 168, 50, 14, platform::ui::kCtrlDefault},
                {IDCANCEL, CtrlKind::Button, Str(kStrCancelButton), 173, 168, 50, 14}}},
              parent),
      m_colouring(colouring),
      m_questionOffered(questionOffered),
      m_qualityOffered(qualityOffered),
      m_contributionsOffered(contributionsOffered),
      m_axisCount(std::max(1, axisCount)),
      m_services(std::move(services)) {
  // The kind doubles as the position in the radio group, and OnOK stores the position back as the
  // kind, so the buttons must keep the order of the kMap constants. A kind outside that range
  // opens as none.
  m_mode = colouring.m_kind >= kMapNone && colouring.m_kind <= kMapQuestion ? colouring.m_kind : kMapNone;
  m_axis = colouring.m_axis;
  for (int id : {IDC_NONE, IDC_COORDINATES, IDC_QUALITIES, IDC_CONTRIBUTIONS, IDC_QUESTION})
    MapCommand(id, [this] {
      // Reads the newly selected button into m_mode, which ApplyVisibility then uses.
      // DoDataExchange skips the axis in this case, so a half-typed axis brings up no message when
      // the user switches modes.
      UpdateData(true);
      ApplyVisibility();
    });
  MapCommand(IDC_CHOOSE, [this] { ChooseQuestion(); });
  // The colour buttons change the dialog's own copy of the colouring; the caller's is replaced
  // only by the factory after OK.
  MapCommand(IDC_LOW_BUTTON, [this] { ChooseColour(m_colouring.m_lowColour); });
  MapCommand(IDC_AVERAGE_BUTTON, [this] { ChooseColour(m_colouring.m_averageColour); });
  MapCommand(IDC_HIGH_BUTTON, [this] { ChooseColour(m_colouring.m_highColour); });
}

wxWindow* CBrushingDlg::CreateCustomControl(const CDialogControl& control, wxWindow* parent) {
  if (control.id == IDC_AXIS) return MakeSpinCtrl(parent, IDC_AXIS, 1, m_axisCount);
  // The box keeps a reference to the colour member, not its value, so a plain Refresh is enough to
  // show a newly chosen colour.
  const auto swatch = [this, parent, &control](const std::uint32_t& colour) {
    return new CPaintedBox(parent, WxIdOf(control.id), [&colour](wxDC& dc, const wxSize& size) {
      dc.SetBrush(wxBrush(ColourOf(colour)));
      dc.SetPen(*wxTRANSPARENT_PEN);
      dc.DrawRectangle(0, 0, size.x, size.y);
    });
  };
  if (control.id == IDC_LOW) return swatch(m_colouring.m_lowColour);
  if (control.id == IDC_AVERAGE) return swatch(m_colouring.m_averageColour);
  if (control.id == IDC_HIGH) return swatch(m_colouring.m_highColour);
  if (control.id == IDC_PREVIEW)
    return new CPaintedBox(parent, WxIdOf(control.id), [this](wxDC& dc, const wxSize& size) {
      // Draws one horizontal line per pixel row, from row 0 to size.y - 1, in a colour worked out
      // from the three current colours. A box of height 40 gets 40 lines, and one of height 0 gets
      // none.
      for (int row = 0; row < size.y; ++row) {
        dc.SetPen(wxPen(ColourOf(PreviewRowColour(m_colouring.m_lowColour, m_colouring.m_averageColour,
                                                  m_colouring.m_highColour, row, size.y))));
        dc.DrawLine(0, row, size.x, row);
      }
    });
  return CDialog::CreateCustomControl(control, parent);
}

bool CBrushingDlg::OnInitDialog() {
  // Kinds the map cannot offer remain visible but cannot be selected.
  EnableItem(IDC_QUESTION, m_questionOffered);
  EnableItem(IDC_QUALITIES, m_qualityOffered);
  EnableItem(IDC_CONTRIBUTIONS, m_contributionsOffered);
  // Without a question the name is shown as empty text.
  SetDlgItemText(IDC_QUESTION_NAME, m_colouring.m_question ? m_colouring.m_question->GetShortCaption() : std::string());
  const bool result = CDialog::OnInitDialog();
  // Follows the base call, so the fields shown match the mode the dialog opens with.
  ApplyVisibility();
  return result;
}

void CBrushingDlg::DoDataExchange(platform::ui::CDataExchange& dx) {
  platform::ui::DDX_Radio(dx, IDC_NONE, m_mode);
  // The axis is checked when it is taken, on OK.
  if (dx.Saving() && !m_validating) return;
  platform::ui::DDX_Text(dx, IDC_AXIS, m_axis);
  platform::ui::DDV_MinMaxInt(dx, m_axis, 1, m_axisCount);
}

void CBrushingDlg::ApplyVisibility() {
  // The test covers the kinds from coordinates to contributions, which sit next to each other. For
  // none, both groups of fields are hidden.
  const bool axis = m_mode >= kMapCoordinates && m_mode <= kMapContribution;
  const bool question = m_mode == kMapQuestion;
  for (int id : {IDC_AXIS_LABEL, IDC_AXIS})
    if (wxWindow* w = GetDlgItem(id)) w->Show(axis);
  for (int id : {IDC_QUESTION_LABEL, IDC_QUESTION_NAME, IDC_CHOOSE})
    if (wxWindow* w = GetDlgItem(id)) w->Show(question);
}

void CBrushingDlg::ChooseQuestion() {
  // Tested first, because runModal is then called without a check of its own.
  if (!DialogBuilt(m_services, kQuestionDialog)) return;
  SQuestionChoice choice;
  choice.mode = 4;  // closed single-response or numeric questions
  // The record takes a non-const pointer; this method itself only reads the question's caption.
  choice.question = const_cast<CQuestionAna*>(m_colouring.m_question);
  // Cancelling, or confirming without a question, keeps the former one.
  if (m_services.runModal(kQuestionDialog, GetSafeHwnd(), &choice) != IDOK || !choice.question) return;
  m_colouring.m_question = choice.question;
  SetDlgItemText(IDC_QUESTION_NAME, choice.question->GetShortCaption());
}

void CBrushingDlg::ChooseColour(std::uint32_t& colour) {
  // The picker works on a copy, so a cancelled choice does not touch the member.
  std::uint32_t chosen = colour;
  if (!platform::ui::Prompter().ColourDialog(chosen)) return;
  colour = chosen;
  // The swatches and the preview are all repainted, because the preview depends on each of the
  // three colours and this method does not know which one it was given.
  for (int id : {IDC_LOW, IDC_AVERAGE, IDC_HIGH, IDC_PREVIEW})
    if (wxWindow* w = GetDlgItem(id)) w->Refresh();
}

void CBrushingDlg::OnOK() {
  // Set only around this transfer, so that the axis is read and checked here and not at a radio
  // click. It is reset before the result is tested, so a failed check does not leave it on.
  m_validating = true;
  const bool valid = UpdateData(true);
  m_validating = false;
  if (!valid) return;
  // Colouring by question is impossible without one, so the dialog stays open until a question is
  // chosen or the mode is changed.
  if (m_mode == kMapQuestion && !m_colouring.m_question) {
    AfxMessageBox(Str(kStrSelectAQuestion), MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  // A negative mode means no radio button is selected and is stored as none. Kind and axis reach
  // the colouring only here, after the checks have passed.
  m_colouring.m_kind = m_mode < 0 ? kMapNone : m_mode;
  m_colouring.m_axis = m_axis;
  EndDialog(IDOK);
}

// ---- factories ----

void AddAnalysisDialogs(const CEtude& study, SViewServices services,
                        const std::function<void(int, AnalysisDialogFactory)>& add) {
  // The services are captured by value, so the factory does not depend on the argument of
  // AddAnalysisDialogs. The record arrives as void*, so the caller must pass the type that belongs
  // to the dialog id, here SMapSettingRequest.
  add(CBrushingDlg::IDD, [services](wxWindow* parent, void* record) {
    auto& r = *static_cast<SMapSettingRequest*>(record);
    // Without a colouring there is nothing to edit, and the call answers as if cancelled.
    if (!r.colouring) return IDCANCEL;
    CBrushingDlg dialog(*r.colouring, r.questionOffered, r.qualityOffered, r.contributionsOffered, r.axisCount,
                        services, parent);
    const int answer = dialog.DoModal();
    if (answer == IDOK) *r.colouring = dialog.GetColouring();
    return answer;
  });
  add(CTypologyOptionsDlg::IDD, [](wxWindow* parent, void* record) {
    auto& o = *static_cast<STypologyOptions*>(record);
    // The record's flag picks the constructor and thereby whether the seed fields appear. Both
    // branches yield the same pointer type, so the code below is shared.
    auto made = o.seedControls ? std::make_unique<CTypologyOptionsDlg>(o.closed, o.stability, o.number, o.mode, parent)
                               : std::make_unique<CTypologyOptionsDlg>(o.closed, o.mode, parent);
    CTypologyOptionsDlg& dialog = *made;
    const int answer = dialog.DoModal();
    if (answer != IDOK) return answer;
    o.mode = static_cast<std::int16_t>(dialog.Mode());
    // Without the seed controls the dialog holds only placeholder zeros, so stability and number
    // in the record are left alone.
    if (o.seedControls) {
      o.stability = dialog.Stability();
      o.number = dialog.Number();
    }
    return answer;
  });
  add(CClassificationOptionsDlg::IDD, [](wxWindow* parent, void* record) {
    auto& o = *static_cast<SClassificationOptions*>(record);
    // The record supplies the starting values, so reopening with the same record shows the last
    // accepted options.
    CClassificationOptionsDlg dialog(o.closed, o.mode, o.seed, o.groups, o.useTypology, parent);
    const int answer = dialog.DoModal();
    if (answer != IDOK) return answer;
    o.mode = static_cast<std::int16_t>(dialog.Mode());
    o.seed = dialog.Seed();
    o.groups = dialog.Groups();
    o.useTypology = dialog.UseTypology();
    return answer;
  });
  // The study is captured by reference and must outlive the registered factory, which uses it to
  // check the new variable.
  add(CGenerateVariableDlg::IDD, [&study](wxWindow* parent, void* record) {
    auto& r = *static_cast<SGenerateRequest*>(record);
    CGenerateVariableDlg dialog(study, r.outputs, r.largestAxis, parent);
    const int answer = dialog.DoModal();
    if (answer != IDOK) return answer;
    // Reached only after OnOK has accepted the caption, output and axis together.
    r.caption = dialog.Caption();
    r.output = dialog.Output();
    r.axis = dialog.Axis();
    return answer;
  });
}

}  // namespace zizuzoz
