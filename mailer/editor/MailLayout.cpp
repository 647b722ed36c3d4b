#include "mailer/editor/MailLayout.h"

namespace postrel {

MailLayout MailLayout::Initial() {
  MailLayout l;
  l.frHeader = {120, 0, l.windowWidth - 300, 1400};
  l.lstAttachment = {6200, 240, 4000, 1000};
  l.tbHTML = {120, 1440, 5000, 400};
  l.cmbTitle = {5120, 1440, 1200, 400};
  l.cmbFont = {6320, 1440, 1900, 400};
  l.cmbSize = {8220, 1440, 700, 400};
  l.frViewWeb = {120, 1880, 8900, 3800};
  l.wbViewHTML = {100, 240, 8700, 3460};
  l.frViewSource = {120, 5760, 8900, 2740};
  l.txtMailBody = {100, 240, 8700, 2340};
  l.frDatabase = {9100, 1440, 2700, 4200};
  l.lstFields = {100, 600, 2500, 3500};
  l.frTag = {9100, 5760, 2700, 2740};
  l.lstTag = {100, 240, 2500, 1980};
  l.cmdTagLibrary = {100, 2280, 2500, 360};
  l.Resize(l.windowWidth, l.windowHeight);
  l.GetAppearence(true);
  return l;
}

void MailLayout::GetAppearence(bool isHtml) {
  plainTextTicked = !isHtml;
  presentationMenuShown = isHtml;
  // Below the header the tool row, the preview and the source follow with the
  // form's gaps: 1440 and 5760 with the form's own heights.
  const int rowTop = frHeader.top + frHeader.height + 40;
  tbHTML.top = cmbTitle.top = cmbFont.top = cmbSize.top = frDatabase.top = rowTop;
  frViewWeb.top = rowTop + tbHTML.height + 40;
  frViewSource.top = isHtml ? frViewWeb.top + frViewWeb.height + 80 : rowTop;
  frViewSource.height = windowHeight - (frViewSource.top + 500);
  frViewWeb.visible = frTag.visible = isHtml;
  cmbTitle.visible = cmbFont.visible = cmbSize.visible = tbHTML.visible = isHtml;
  txtMailBody.top = 240;
  txtMailBody.height = frViewSource.height - 400;
  frDatabase.height = isHtml ? tbHTML.height + frViewWeb.height : frViewSource.height;
  lstFields.height = frDatabase.height - (lstFields.top + 100);
  attachmentColumn1 = lstAttachment.width - 300;
  tagColumn1 = 700;
  tagColumn2 = lstTag.width - 800;
}

void MailLayout::Resize(int width, int height) {
  windowWidth = width;
  windowHeight = height;
  frHeader.width = width - 300;
  frDatabase.left = width - 200 - frDatabase.width;
  frViewWeb.width = width - (frDatabase.width + 400);
  wbViewHTML.width = frViewWeb.width - 200;
  tbHTML.width = frViewWeb.width - (cmbTitle.width + cmbFont.width + cmbSize.width + 100);
  // The three lists follow the tool bar on its row.
  cmbTitle.left = tbHTML.left + tbHTML.width;
  cmbFont.left = cmbTitle.left + cmbTitle.width;
  cmbSize.left = cmbFont.left + cmbFont.width;
  frViewSource.width = frViewWeb.width;
  frViewSource.height = height - (frViewSource.top + 500);
  txtMailBody.width = frViewSource.width - 200;
  txtMailBody.height = frViewSource.height - 400;
  frTag.left = frDatabase.left;
  frTag.height = frViewSource.height;
  frTag.top = frViewSource.top;
  lstTag.height = frTag.height - (cmdTagLibrary.height + 400);
  cmdTagLibrary.top = lstTag.height + 300;
}

void MailLayout::FitRows(int headerHeight, int toolRowHeight) {
  frHeader.height = headerHeight > 1400 ? headerHeight : 1400;
  tbHTML.height = cmbTitle.height = cmbFont.height = cmbSize.height = toolRowHeight > 400 ? toolRowHeight : 400;
  GetAppearence(!plainTextTicked);
  Resize(windowWidth, windowHeight);
}

}  // namespace postrel
