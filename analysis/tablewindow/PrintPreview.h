// Printing and print preview of the tables, charts, maps and dendrograms: the print
// job (replaceable, so tests print into a bitmap), the preview window with
// tool bar 178 (print, page and zoom buttons, one or two pages, close), and
// the number of pages the preview shows, shared by every preview.
#pragma once

#include <wx/print.h>

#include <functional>
#include <memory>
#include <string>

namespace zizuzoz {

// Runs a print job on `printout` through the print dialog; true when printed.
using PrintJob = std::function<bool(wxWindow* parent, wxPrintout& printout)>;
PrintJob& CurrentPrintJob();

// The preview's pages at a time (1 or 2), kept from one preview to the next.
int& PreviewPageCount();

class CPreviewFrame : public wxPreviewFrame {
 public:
  enum : unsigned { kPrint = 1087, kWordExport = 32800, kExcelExport = 32801, kPrevious = 1089, kNext = 1088,
                    kOnePage = 32853, kTwoPages = 32849, kZoomIn = 32857, kZoomOut = 32850, kClose = 32852 };
  enum : int { kToolBar = 178 };

  // `print` prints through the window that opened the preview, `view`; the
  // Word and Excel buttons run that window's exports when it has them.
  CPreviewFrame(wxPrintPreview* preview, wxWindow* parent, const std::string& title, std::function<void()> print,
                wxWindow* view = nullptr);
  void CreateControlBar() override;
  wxPrintPreview* Preview() { return m_preview; }

 private:
  wxPrintPreview* m_preview;
  std::function<void()> m_print;
  wxWindow* m_view;
};

// Opens the preview of the pages `make` builds (called twice: the preview's
// and the printer's). Shows the command-failure message and returns null
// when the preview cannot be built.
CPreviewFrame* OpenPrintPreview(wxWindow* view, const std::function<wxPrintout*()>& make, const std::string& title,
                                  std::function<void()> print);

}  // namespace zizuzoz
