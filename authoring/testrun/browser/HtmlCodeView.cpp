/*
 * Fills a read-only text control with a page's source, giving each line the same ending whichever
 * way the file was written.
 */
#include "authoring/testrun/browser/HtmlCodeView.h"

#include <fstream>

#include "platform/ui/MessageBox.h"

namespace duvodi::testrun {

CHtmlCodeView::CHtmlCodeView(wxWindow* parent, wxWindowID id)
    : wxTextCtrl(parent, id, "", wxDefaultPosition, wxDefaultSize,
                 wxTE_MULTILINE | wxTE_READONLY | wxHSCROLL) {}

bool CHtmlCodeView::LoadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    AfxMessageBox("Impossible d'ouvrir le fichier " + path, MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  in.seekg(0, std::ios::end);
  if (static_cast<long long>(in.tellg()) > 0x7FFFFFFFLL) return false;
  in.seekg(0);
  std::string text, line;
  while (std::getline(in, line)) {
    // Binary mode keeps the CR of a CR LF file; dropping it avoids a doubled CR below, so "a\r\nb"
    // becomes "a\r\nb\r\n".
    if (!line.empty() && line.back() == '\r') line.pop_back();
    text += line + "\r\n";
  }
  SetText(text);
  return true;
}

void CHtmlCodeView::SetText(const std::string& text) {
  // ChangeValue, unlike SetValue, raises no text event.
  ChangeValue(wxString::FromUTF8(text));
  SetEditable(false);
}

}  // namespace duvodi::testrun
