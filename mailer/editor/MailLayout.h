// The mail editor's arrangement in twips, without the controls: the HTML and
// plain-text layouts and the rules that follow the window's size. The window
// applies the boxes to its controls.
#pragma once

namespace postrel {

struct Box {
  int left = 0, top = 0, width = 0, height = 0;
  bool visible = true;
};

// Boxes of controls inside a frame are relative to that frame.
struct MailLayout {
  int windowWidth = 12000, windowHeight = 9000;
  Box frHeader, tbHTML, cmbTitle, cmbFont, cmbSize;
  Box frViewWeb, wbViewHTML;       // wbViewHTML inside frViewWeb
  Box frViewSource, txtMailBody;   // txtMailBody inside frViewSource
  Box frDatabase, lstFields;       // lstFields inside frDatabase
  Box frTag, lstTag, cmdTagLibrary;  // inside frTag
  Box lstAttachment;               // inside frHeader
  int attachmentColumn1 = 0, tagColumn1 = 0, tagColumn2 = 0;
  bool plainTextTicked = false;
  bool presentationMenuShown = true;

  // The window as laid out, before any call (HTML arrangement).
  static MailLayout Initial();
  // GetAppearence: the HTML (true) or plain-text (false) arrangement.
  void GetAppearence(bool isHtml);
  // The resize event for a window of width and height in twips.
  void Resize(int width, int height);
  // The header's and the tool row's heights the toolkit's controls need
  // (never below the form's 1400 and 400): what stands below moves down.
  void FitRows(int headerHeight, int toolRowHeight);
};

}  // namespace postrel
