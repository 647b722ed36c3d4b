/*
 * Runs the wx font chooser as a CModalWindow and converts between FontChoice and wxFont. DoModal
 * goes through the prompter; RunModalLoop opens the chooser, which is closed either by the user or
 * by code calling Choose or End. m_ended and m_chosen record which of these happened and so decide
 * where the result and the font come from.
 */
#include "platform/ui/FontDialog.h"

#include <wx/fontdata.h>
#include <wx/fontdlg.h>

#include <cmath>
#include <utility>

#include "platform/ui/MessageBox.h"

namespace platform::ui {

namespace {

wxFont ToWx(const FontChoice& c) {
  wxFontInfo info(c.pointTenths / 10.0);
  info.FaceName(wxString::FromUTF8(c.faceName))
      .Italic(c.italic)
      .Underlined(c.underline)
      .Strikethrough(c.strikeOut);
  wxFont font(info);
  // A weight of zero or less is replaced by 400, the normal weight.
  font.SetNumericWeight(c.weight > 0 ? c.weight : 400);
  return font;
}

FontChoice FromWx(const wxFont& font) {
  FontChoice c;
  c.faceName = std::string(font.GetFaceName().utf8_str());
  // Rounded, because a fractional size times ten may fall just under the whole number: 10.5 points
  // must give 105, not 104.
  c.pointTenths = static_cast<int>(std::lround(font.GetFractionalPointSize() * 10.0));
  c.weight = font.GetNumericWeight();
  c.italic = font.GetStyle() != wxFONTSTYLE_NORMAL;
  c.underline = font.GetUnderlined();
  c.strikeOut = font.GetStrikethrough();
  return c;
}

}  // namespace

CFontDialog::CFontDialog(FontChoice initial, wxWindow* parent)
    : m_choice(std::move(initial)), m_parent(parent), m_result(IDCANCEL) {}

CFontDialog::~CFontDialog() = default;

int CFontDialog::DoModal() { return Prompter().ModalDialog(*this); }

std::string CFontDialog::Title() const { return "Police"; }

void CFontDialog::Choose(const FontChoice& font) {
  m_choice = font;
  m_chosen = true;
  End(IDOK);
}

void CFontDialog::End(int result) {
  // The code is kept here because wx is told only OK or cancel: End(IDNO) closes with wxID_CANCEL,
  // yet RunModalLoop returns IDNO.
  m_result = result;
  m_ended = true;
  if (m_dialog && m_dialog->IsModal()) m_dialog->EndModal(result == IDOK ? wxID_OK : wxID_CANCEL);
}

int CFontDialog::RunModalLoop(const std::function<void()>& shown) {
  wxFontData data;
  data.EnableEffects(true);
  data.SetInitialFont(ToWx(m_choice));
  wxFontDialog dialog(m_parent, data);
  m_dialog = &dialog;
  m_ended = false;
  m_chosen = false;
  m_result = IDCANCEL;
  if (shown)
    dialog.CallAfter([this, shown] {
      // Runs once the modal loop handles events; the check skips the callback if the dialog was
      // ended before that.
      if (IsOpen()) shown();
    });
  const int answer = dialog.ShowModal();
  if (!m_ended) m_result = answer == wxID_OK ? IDOK : IDCANCEL;
  // A person's choice is read from the chooser; a test's was given to Choose.
  if (m_result == IDOK && !m_chosen) m_choice = FromWx(dialog.GetFontData().GetChosenFont());
  // `dialog` is a local, so the pointer must be cleared before it goes out of scope.
  m_dialog = nullptr;
  m_ended = true;
  return m_result;
}

}  // namespace platform::ui
