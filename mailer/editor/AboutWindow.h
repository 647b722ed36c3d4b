// frmAbout: the program's name, version and purpose, the suite it belongs
// to, the site and hotline links, and a copyright line. Modal; OK, Enter and
// Escape close it.
#pragma once

#include <functional>
#include <string>

#include "platform/ui/Dialog.h"

namespace postrel {

class CAboutWindow : public platform::ui::CDialog {
 public:
  enum {
    IDD = 3702,
    kIcon = 1001,
    kTitle,
    kVersion,
    kDescription,
    kLabel1,
    kWebSite,
    kWebSiteLink,
    kHotline,
    kHotlineLink,
    kCopyright
  };
  static constexpr const char* kSiteAddress = "https://nuvra.example/postrel";
  static constexpr const char* kHotlineAddress = "hotline@nuvra.example";

  // `open` opens an address (the desktop's URL opener); its failure is ignored.
  CAboutWindow(wxWindow* parent, std::function<bool(const std::string&)> open);

 protected:
  bool OnInitDialog() override;
  wxWindow* CreateCustomControl(const platform::ui::CDialogControl& control,
                                wxWindow* parent) override;

 private:
  std::function<bool(const std::string&)> m_open;
};

}  // namespace postrel
