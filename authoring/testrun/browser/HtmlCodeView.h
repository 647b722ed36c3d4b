// CHtmlCodeView: the read-only text of a page, behind the preview's
// "HTML code" tab: loaded from a page file, or set directly.
#pragma once

#include <wx/textctrl.h>

#include <string>

namespace duvodi::testrun {

class CHtmlCodeView : public wxTextCtrl {
 public:
  CHtmlCodeView(wxWindow* parent, wxWindowID id);
  // Every line followed by CR LF; a file that cannot be read is reported
  // and the view keeps its text.
  bool LoadFile(const std::string& path);
  void SetText(const std::string& text);
  std::string GetText() const { return std::string(GetValue().utf8_str()); }
};

}  // namespace duvodi::testrun
