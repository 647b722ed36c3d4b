#include "mailer/editor/MailWindow.h"

#include <fstream>

#include <wx/mimetype.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/datetime.h>
#include <wx/dcmemory.h>
#include <wx/imaglist.h>
#include <wx/filename.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/artprov.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>
#include <wx/webview.h>

#include "mailer/editor/CloseRule.h"
#include "mailer/editor/MailSourceBox.h"
#include "mailer/editor/MainWindow.h"
#include "mailer/editor/OptionsWindow.h"
#include "mailer/editor/Preview.h"
#include "mailer/editor/SendMailWindow.h"
#include "mailer/editor/RecipientsWindows.h"
#include "mailer/sending/MailingSource.h"
#include "mailer/sending/Schedule.h"
#include "platform/ui/forms/InputBox.h"
#include "mailer/sending/Captions.h"
#include "mailer/sending/Helpers.h"
#include "mailer/sending/Condition.h"
#include "mailer/sending/EmlWriter.h"
#include "mailer/sending/MailBody.h"
#include "mailer/sending/Recipients.h"
#include "mailer/sending/Registry.h"
#include "mailer/sending/Settings.h"
#include "mailer/sending/TagLibrary.h"
#include "mailer/sending/Texts.h"
#include "platform/files/Files.h"
#include "platform/jet/Database.h"
#include "platform/jet/Error.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/Timers.h"
#include <wx/datectrl.h>
#include <wx/dateevt.h>
#include <wx/timectrl.h>

#include "platform/ui/forms/CommonDialog.h"
#include "platform/ui/forms/FormToolBar.h"
#include "platform/ui/forms/Twips.h"

#include "mailer/editor/LinkAppearenceWindow.h"
#include "mailer/editor/MsgWindow.h"
#include "mailer/editor/TableDesignerWindow.h"
#include "mailer/editor/TagInsertion.h"
#include "mailer/sending/Registry.h"

namespace postrel {

using platform::ui::forms::TwipsToPixels;
using platform::ui::forms::PixelsToTwips;

namespace {
wxString W(const std::string& s) { return wxString::FromUTF8(s); }
std::string U(const wxString& s) { return std::string(s.utf8_str()); }

// A 16 x 16 picture of one letter in the given style.
wxBitmap LetterPicture(const wxString& letter, wxFontWeight weight, wxFontStyle style, bool underlined,
                       const wxColour& colour = *wxBLACK) {
  wxBitmap bmp(16, 16);
  wxMemoryDC dc(bmp);
  dc.SetBackground(*wxWHITE_BRUSH);
  dc.Clear();
  wxFont font(wxFontInfo(11).Family(wxFONTFAMILY_ROMAN).Weight(weight).Style(style).Underlined(underlined));
  dc.SetFont(font);
  dc.SetTextForeground(colour);
  const wxSize size = dc.GetTextExtent(letter);
  dc.DrawText(letter, (16 - size.x) / 2, (16 - size.y) / 2);
  dc.SelectObject(wxNullBitmap);
  return bmp;
}
// Lines of text aligned left (0), centred (1) or right (2), or a bulleted list.
wxBitmap LinesPicture(int align, bool bullets) {
  wxBitmap bmp(16, 16);
  wxMemoryDC dc(bmp);
  dc.SetBackground(*wxWHITE_BRUSH);
  dc.Clear();
  dc.SetPen(*wxBLACK_PEN);
  dc.SetBrush(*wxBLACK_BRUSH);
  for (int line = 0; line < 4; ++line) {
    const int y = 3 + line * 3;
    const int length = bullets ? 9 : (line % 2 ? 8 : 12);
    const int x = bullets ? 5 : align == 0 ? 2 : align == 1 ? (16 - length) / 2 : 14 - length;
    if (bullets) dc.DrawRectangle(1, y - 1, 2, 2);
    dc.DrawLine(x, y, x + length, y);
  }
  dc.SelectObject(wxNullBitmap);
  return bmp;
}
// A colour swatch for the background colour.
wxBitmap SwatchPicture() {
  wxBitmap bmp(16, 16);
  wxMemoryDC dc(bmp);
  dc.SetBackground(*wxWHITE_BRUSH);
  dc.Clear();
  dc.SetPen(*wxBLACK_PEN);
  dc.SetBrush(wxBrush(wxColour(255, 220, 0)));
  dc.DrawRectangle(2, 2, 12, 12);
  dc.SelectObject(wxNullBitmap);
  return bmp;
}
// A framed landscape for a picture.
wxBitmap LandscapePicture() {
  wxBitmap bmp(16, 16);
  wxMemoryDC dc(bmp);
  dc.SetBackground(*wxWHITE_BRUSH);
  dc.Clear();
  dc.SetPen(*wxBLACK_PEN);
  dc.SetBrush(wxBrush(wxColour(170, 210, 255)));
  dc.DrawRectangle(1, 2, 14, 12);
  dc.SetBrush(wxBrush(wxColour(40, 150, 40)));
  const wxPoint hill[] = {{2, 12}, {6, 6}, {9, 10}, {11, 8}, {14, 12}};
  dc.DrawPolygon(5, hill);
  dc.SelectObject(wxNullBitmap);
  return bmp;
}
}  // namespace

CMailWindow::CMailWindow(CMdiMenu* main)
    : wxMDIChildFrame(main, wxID_ANY, "frmMail"), m_main(main) {
  CreateControls();
  Bind(wxEVT_SIZE, &CMailWindow::OnSize, this);
  Bind(wxEVT_CLOSE_WINDOW, &CMailWindow::OnClose, this);
  Bind(wxEVT_ACTIVATE, &CMailWindow::OnActivate, this);
}

CMailWindow::~CMailWindow() {
  if (!m_strTempFilePath.empty()) {
    ::unlink(m_strTempFilePath.c_str());
    std::string eml = m_strTempFilePath;
    if (eml.size() > 4) eml.replace(eml.size() - 4, 4, ".eml");
    ::unlink(eml.c_str());
  }
  if (m_main) m_main->MailWindowGone(this);
}

void CMailWindow::CreateControls() {
  m_panel = new wxPanel(this, wxID_ANY);
  frHeader = new wxStaticBox(m_panel, wxID_ANY, "");
  lblFrom = new wxStaticText(m_panel, wxID_ANY, "From :", wxPoint(10, 16));
  txtFromName = new wxTextCtrl(m_panel, wxID_ANY, "", wxPoint(100, 12), wxSize(200, -1));
  txtFromName->SetName("txtFromName");
  lblFromMail = new wxStaticText(m_panel, wxID_ANY, "Reply to :", wxPoint(10, 44));
  txtFromMail = new wxTextCtrl(m_panel, wxID_ANY, "", wxPoint(100, 40), wxSize(200, -1));
  txtFromMail->SetName("txtFromMail");
  lblSubject = new wxStaticText(m_panel, wxID_ANY, "Subject : ", wxPoint(10, 72));
  txtSubject = new wxTextCtrl(m_panel, wxID_ANY, "", wxPoint(100, 68), wxSize(200, -1));
  lblPriority = new wxStaticText(m_panel, wxID_ANY, "Priority :", wxPoint(310, 16));
  cmbPriority = new wxChoice(m_panel, wxID_ANY, wxPoint(380, 12));
  cmbPriority->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) {
    OnPriority();
    m_isEdit = true;
  });
  imgPriority = new wxStaticBitmap(m_panel, wxID_ANY, wxNullBitmap, wxPoint(470, 14), wxSize(16, 16));
  imgPriority->Hide();
  chkReceipt = new wxCheckBox(m_panel, wxID_ANY, "Read Receipt", wxPoint(310, 44));
  chkIsNotHtml = new wxCheckBox(m_panel, wxID_ANY, "Plain text", wxPoint(310, 68));
  chkIsNotHtml->SetName("chkIsNotHtml");
  chkSendAutomatic = new wxCheckBox(m_panel, wxID_ANY, "Send automatically", wxPoint(310, 90));
  lblAttachment = new wxStaticText(m_panel, wxID_ANY, "Attachment(s) :", wxPoint(420, 44));
  // One row at a time: the pop-up and Delete act on the selected row, so a
  // right click must leave its own row the only one selected.
  lstAttachment = new wxListCtrl(m_panel, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_REPORT | wxLC_SINGLE_SEL);
  for (int i = 0; i < 4; ++i) lstAttachment->AppendColumn("");
  lblSign = new wxStaticText(m_panel, wxID_ANY, "Sign", wxPoint(10, 16));
  lblSignName = new wxStaticText(m_panel, wxID_ANY, "Sign name :", wxPoint(10, 44));
  txtSignName = new wxTextCtrl(m_panel, wxID_ANY, "", wxPoint(100, 40), wxSize(200, -1));
  lblSign->Hide();
  lblSignName->Hide();
  txtSignName->Hide();

  using platform::ui::forms::CFormToolBar;
  using platform::ui::forms::FormButton;
  const FormButton sep{"", true, ""};
  tbHTML = new CFormToolBar(m_panel, {{"cmdBold", false, ""}, {"cmdItalic", false, ""}, {"cmdUnderlign", false, ""}, sep,
                                      {"cmdLeft", false, ""}, {"cmdCenter", false, ""}, {"cmdRight", false, ""}, sep,
                                      {"cmdList", false, "", true}, {"cmdSpace", false, "wxART_GO_FORWARD"}, sep,
                                      {"cmdFontColor", false, ""}, {"cmdBodyColor", false, ""}, sep,
                                      {"cmdImg", false, ""}, {"cmdLinkUrl", false, ""}, {"cmdInsertSign", false, "wxART_EDIT"}});
  tbHTML->SetName("tbHTML");
  // The bold and underline letters are the language's: G(ras) and S(ouligné)
  // in French, B(old) and U(nderlined) in English.
  imgTbHTML = std::make_unique<wxImageList>(16, 16, false, 5);
  imgTbHTML->Add(LetterPicture("G", wxFONTWEIGHT_BOLD, wxFONTSTYLE_NORMAL, false));
  imgTbHTML->Add(LetterPicture("B", wxFONTWEIGHT_BOLD, wxFONTSTYLE_NORMAL, false));
  imgTbHTML->Add(LetterPicture("I", wxFONTWEIGHT_NORMAL, wxFONTSTYLE_ITALIC, false));
  imgTbHTML->Add(LetterPicture("S", wxFONTWEIGHT_NORMAL, wxFONTSTYLE_NORMAL, true));
  imgTbHTML->Add(LetterPicture("U", wxFONTWEIGHT_NORMAL, wxFONTSTYLE_NORMAL, true));
  tbHTML->SetButtonBitmap(2, imgTbHTML->GetBitmap(2));
  for (int align = 0; align < 3; ++align) tbHTML->SetButtonBitmap(5 + align, LinesPicture(align, false));
  tbHTML->SetButtonBitmap(9, LinesPicture(0, true));
  tbHTML->SetButtonBitmap(12, LetterPicture("A", wxFONTWEIGHT_BOLD, wxFONTSTYLE_NORMAL, false, *wxRED));
  tbHTML->SetButtonBitmap(13, SwatchPicture());
  tbHTML->SetButtonBitmap(15, LandscapePicture());
  tbHTML->SetButtonBitmap(16, LetterPicture("@", wxFONTWEIGHT_NORMAL, wxFONTSTYLE_NORMAL, true, *wxBLUE));
  static const char* const kStyleKeys[] = {"cmdDisc", "cmdCircle", "cmdSquare"};
  for (int i = 0; i < 3; ++i) {
    const int id = wxWindow::NewControlId();
    tbHTML->ButtonMenu(9)->Append(id, std::string(kStyleKeys[i]).substr(3));
    tbHTML->ButtonMenu(9)->Bind(wxEVT_MENU, [this, i](wxCommandEvent&) { SetToolbarValue(kStyleKeys[i]); }, id);
  }
  for (int index = 1; index <= tbHTML->ButtonCount(); ++index) {
    const std::string key = tbHTML->ButtonKey(index);
    if (key.empty()) continue;
    tbHTML->Bind(wxEVT_TOOL, [this, key](wxCommandEvent&) {
      if (!m_main || m_main->IsEnabled(key)) SetToolbarValue(key);
    }, tbHTML->ButtonId(index));
    tbHTML->Bind(wxEVT_UPDATE_UI, [this, key](wxUpdateUIEvent& e) { e.Enable(m_main && m_main->IsEnabled(key)); },
                 tbHTML->ButtonId(index));
  }
  cmbTitle = new wxChoice(m_panel, wxID_ANY);
  cmbFont = new wxChoice(m_panel, wxID_ANY);
  cmbSize = new wxChoice(m_panel, wxID_ANY);
  cmbTitle->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { OnTitleChosen(); });
  cmbFont->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { OnFontChosen(); });
  cmbSize->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { OnSizeChosen(); });
  frViewWeb = new wxStaticBox(m_panel, wxID_ANY, "");
  if (wxWebView::IsBackendAvailable(wxWebViewBackendDefault))
    wbViewHTML = wxWebView::New(m_panel, wxID_ANY);
  frViewSource = new wxStaticBox(m_panel, wxID_ANY, "");
  // Tab types a tab character into the source, as the source box wants.
  txtMailBody = new CMailSourceBox(m_panel, wxID_ANY, wxTE_MULTILINE | wxTE_PROCESS_TAB | wxHSCROLL);
  txtMailBody->SetName("txtMailBody");
  txtMailBody->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { OnBodyChanged(); });
  // a changed header field is a change of the mail too (loading uses ChangeValue, which says nothing)
  for (wxTextCtrl* box : {txtFromName, txtFromMail, txtSubject})
    box->Bind(wxEVT_TEXT, [this](wxCommandEvent& e) {
      m_isEdit = true;
      e.Skip();
    });
  // Enter in HTML: a line break tag, or the end of a list item and, once the
  // line is broken, the next item.
  txtMailBody->Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& e) { OnSourceKey(e, true); });
  txtMailBody->Bind(wxEVT_KEY_UP, [this](wxKeyEvent& e) { OnSourceKey(e, false); });
  frDatabase = new wxStaticBox(m_panel, wxID_ANY, "");
  tbDatabase = new CFormToolBar(m_panel, {{"cmdSelDatabase", false, "wxART_HARDDISK"}, sep,
                                          {"cmdEditCondition", false, "wxART_FIND"}, sep,
                                          {"cmdTestCondition", false, "wxART_TICK_MARK"}});
  tbDatabase->Bind(wxEVT_TOOL, [this](wxCommandEvent&) { SelectDatabase(); },
                   tbDatabase->ButtonId(tbDatabase->IndexOfKey("cmdSelDatabase")));
  tbDatabase->Bind(wxEVT_TOOL, [this](wxCommandEvent&) { EditCondition(); },
                   tbDatabase->ButtonId(tbDatabase->IndexOfKey("cmdEditCondition")));
  tbDatabase->Bind(wxEVT_TOOL, [this](wxCommandEvent&) { TestCondition(); },
                   tbDatabase->ButtonId(tbDatabase->IndexOfKey("cmdTestCondition")));
  // Filtering and testing work on the linked source: without one they are
  // greyed rather than doing nothing when clicked.
  for (const char* key : {"cmdEditCondition", "cmdTestCondition"})
    tbDatabase->Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) { e.Enable(!m_strDatabasePath.empty()); },
                     tbDatabase->ButtonId(tbDatabase->IndexOfKey(key)));
  lblDataSource = new wxStaticText(m_panel, wxID_ANY, "");
  lblDataSource->Hide();
  lblIsCondition = new wxStaticText(m_panel, wxID_ANY, "Is filtered");
  lblIsCondition->Hide();
  lblFieldsSel = new wxStaticText(m_panel, wxID_ANY, "Fields of selected table");
  lblFieldsSel->Hide();
  lstFields = new wxListBox(m_panel, wxID_ANY);
  lstFields->Hide();
  lstFields->Bind(wxEVT_LISTBOX_DCLICK, [this](wxCommandEvent&) { InsertSelectedField(); });
  lstFields->Bind(wxEVT_RIGHT_DOWN, [this](wxMouseEvent& e) {
    const int row = lstFields->HitTest(e.GetPosition());
    if (row != wxNOT_FOUND) lstFields->SetSelection(row);
    if (lstFields->GetSelection() == wxNOT_FOUND || !m_main) return;
    if (wxMenu* menu = m_main->PreparedPopup("mnuMergingText")) PopupMenu(menu);
  });
  frTag = new wxStaticBox(m_panel, wxID_ANY, "HTML tags :");
  lstTag = new wxListCtrl(m_panel, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_REPORT);
  lstTag->AppendColumn("Tag : ");
  lstTag->AppendColumn("Comment : ");
  cmdTagLibrary = new wxButton(m_panel, wxID_ANY, "Tags library");
  cmdTagLibrary->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { COptionsWindow::Open(m_main, COptionsWindow::kTags); });
  lstTag->Bind(wxEVT_LIST_ITEM_ACTIVATED,
               [this](wxListEvent& e) { InsertIntoBody(U(lstTag->GetItemText(e.GetIndex(), 0))); });
  cmdSelAttachment = new wxButton(m_panel, wxID_ANY, "...", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
  cmdSelAttachment->SetName("cmdSelAttachment");
  cmdSelAttachment->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { SelectAttachment(); });
  lstAttachment->Bind(wxEVT_KEY_UP, [this](wxKeyEvent& e) {
    e.Skip();
    if (e.GetKeyCode() != WXK_DELETE && e.GetKeyCode() != WXK_BACK) return;
    const long row = lstAttachment->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    if (row < 0) return;
    lstAttachment->DeleteItem(row);
    nAttachment = static_cast<int>(lstAttachment->GetItemCount());
    m_isEdit = true;
  });
  lstAttachment->Bind(wxEVT_RIGHT_DOWN, [this](wxMouseEvent& e) {
    int flags = 0;
    const long row = lstAttachment->HitTest(e.GetPosition(), flags);
    if (row < 0) return;
    lstAttachment->SetItemState(row, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                                wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    if (lstAttachment->GetItemText(row, 3) == "1" || !g_isUseDynamicAttachment || g_isIntegration || !m_main) return;
    if (wxMenu* menu = m_main->PreparedPopup("mnuRightClickLstAttachment")) PopupMenu(menu);
  });

  chkIsNotHtml->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) {
    m_isHtml = !chkIsNotHtml->GetValue();
    GetAppearence(m_isHtml);
    // the source keeps its tags: a plain-text mail would send them as text
    if (!m_isHtml) ShowPlainTextNotice(this);
  });
  chkReceipt->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { m_isReceipt = chkReceipt->GetValue(); });
  chkSendAutomatic->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { OnSendAutomatic(); });
  dtDate = new wxDatePickerCtrl(m_panel, wxID_ANY, wxDefaultDateTime, wxDefaultPosition, wxDefaultSize,
                                wxDP_DROPDOWN | wxDP_SHOWCENTURY);
  dtDate->SetName("dtDate");
  dtTime = new wxTimePickerCtrl(m_panel, wxID_ANY);
  dtTime->SetName("dtTime");
  dtDate->Hide();
  dtTime->Hide();
  dtDate->Bind(wxEVT_DATE_CHANGED, [this](wxDateEvent&) { OnPickerChanged(); });
  dtTime->Bind(wxEVT_TIME_CHANGED, [this](wxDateEvent&) { OnPickerChanged(); });
  m_timers = std::make_unique<platform::ui::CWindowTimers>(*this, [this](unsigned id) {
    if (id != kTimerSendAuto || !m_isSendAutomatic) return;
    if (!IsMomentReached(CurrentMoment(), m_dtSendAuto)) return;
    m_timers->KillTimer(kTimerSendAuto);
    SendMail(true);
  });
}

void CMailWindow::ApplyCaptions() {
  for (const CaptionEntry& e : CaptionsOf("SetCaptionsMail")) {
    const wxString text = W(CaptionText(e));
    const std::string c = e.control;
    auto set = [&](wxWindow* w) {
      if (!w) return;
      if (e.kind == CaptionKind::Tooltip) w->SetToolTip(text);
      else w->SetLabel(text);
    };
    if (e.kind == CaptionKind::ButtonTip) {
      (c == "tbHTML" ? tbHTML : tbDatabase)->SetButtonToolTip(e.index, CaptionText(e));
    } else if (e.kind == CaptionKind::DropDown) {
      wxMenu* menu = tbHTML->ButtonMenu(9);
      if (menu && e.index >= 1 && static_cast<size_t>(e.index) <= menu->GetMenuItemCount())
        menu->FindItemByPosition(e.index - 1)->SetItemLabel(text);
    } else if (e.kind == CaptionKind::Column && c == "lstTag") {
      wxListItem item;
      item.SetText(text);
      item.SetMask(wxLIST_MASK_TEXT);
      lstTag->SetColumn(e.index - 1, item);
    } else if (c == "lblFrom") set(lblFrom);
    else if (c == "lblFromMail") set(lblFromMail);
    else if (c == "lblAttachment") set(lblAttachment);
    else if (c == "lblPriority") set(lblPriority);
    else if (c == "lblFieldsSel") set(lblFieldsSel);
    else if (c == "lblSubject") set(lblSubject);
    else if (c == "lblSign") set(lblSign);
    else if (c == "lblSignName") set(lblSignName);
    else if (c == "frTag") set(frTag);
    else if (c == "lblIsCondition") set(lblIsCondition);
    else if (c == "cmdTagLibrary") set(cmdTagLibrary);
    else if (c == "chkSendAutomatic") set(chkSendAutomatic);
    else if (c == "chkIsNotHtml") set(chkIsNotHtml);
    else if (c == "chkReceipt") set(chkReceipt);
    else if (c == "lstFields") set(lstFields);
    else if (c == "lstTag") set(lstTag);
    else if (c == "cmbTitle") set(cmbTitle);
    else if (c == "cmbFont") set(cmbFont);
    else if (c == "cmbSize") set(cmbSize);
  }
}

std::vector<wxWindow*> CMailWindow::HeaderControls() const {
  return {frHeader,    lblFrom,      txtFromName, lblFromMail,      txtFromMail,   lblSubject,
          txtSubject,  lblPriority,  cmbPriority, imgPriority,      chkReceipt,    chkIsNotHtml,
          chkSendAutomatic, lblAttachment, lstAttachment};
}

std::vector<wxWindow*> CMailWindow::DatabaseControls() const {
  return {frDatabase, tbDatabase, lblDataSource, lblIsCondition, lblFieldsSel, lstFields};
}

void CMailWindow::ApplyLanguage() {
  ApplyCaptions();
  const bool english = g_nLanguage == 1;
  tbHTML->SetButtonBitmap(1, imgTbHTML->GetBitmap(english ? 1 : 0));
  tbHTML->SetButtonBitmap(3, imgTbHTML->GetBitmap(english ? 4 : 3));
}

void CMailWindow::FillComboLists() {
  cmbPriority->Clear();
  for (unsigned id : {146u, 147u, 148u}) cmbPriority->Append(W(LoadResString(id)));
  cmbPriority->SetSelection(1);
  cmbFont->Clear();
  for (const char* f : {"Arial", "Times New Roman", "Verdana"}) cmbFont->Append(f);
  cmbFont->SetSelection(1);
  cmbTitle->Clear();
  for (unsigned id : {147u, 151u, 152u, 153u}) cmbTitle->Append(W(LoadResString(id)));
  cmbTitle->SetSelection(0);
  cmbSize->Clear();
  for (int s = 8; s <= 14; ++s) cmbSize->Append(wxString::Format("%d", s));
  cmbSize->SetSelection(1);
}

void CMailWindow::Load() {
  m_loading = true;
  wxBusyCursor busy;
  ApplyLanguage();
  if (m_isSign) {
    // The header's and the database pane's controls go with their frames.
    for (wxWindow* w : HeaderControls()) w->Hide();
    for (wxWindow* w : DatabaseControls()) w->Hide();
    lblSign->Show();
    lblSignName->Show();
    txtSignName->Show();
  }
  FillComboLists();
  txtMailBody->ChangeValue("");
  ReloadTagList();
  // The default list style; anything but 1 to 3 reads as the disc.
  auto style = WholeNumber(ReadSetting("Recent Action", "nStyleList"));
  m_nDefaultListStyle = style && *style >= 1 && *style <= 3 ? *style : 1;
  if (wxMenu* menu = tbHTML->ButtonMenu(9)) {
    wxMenuItem* item = menu->FindItemByPosition(m_nDefaultListStyle - 1);
    item->SetItemLabel(item->GetItemLabel() + " (Default)");
  }
  const std::string folder = ProgramFile("TempHtmFile");
  platform::files::CreateFolders(folder);
  wxDateTime now = wxDateTime::Now();
  m_strTempFilePath = PreviewFilePath(folder, now.GetMonth() + 1, now.GetDay());
  if (m_strTempFilePath.empty())  // every name of the day holds data: one of our own
    m_strTempFilePath = platform::files::CreateTempFile("temp~", ".htm", folder);
  SetTitle(W(FileNamePart(m_strTempFilePath)));

  if (g_isOpenRequest) {
    std::string text;
    ReadMailDocument(m_strPathFileOpen, text);
    std::string body = SearchHeader(text);
    text = {};  // a large document is held once, not twice
    txtMailBody->ChangeValue(W(body));
    RefreshBrowser(std::move(body));
    SetTitle(W(m_strTitleFileOpen));
    g_isOpenRequest = false;
  } else {
    if (m_isHtml) {
      platform::files::WriteFileAtomic(m_strTempFilePath, "<html>\r\n</html>\r\n");
      txtMailBody->ChangeValue(W(NewHtmlBody()));
      RefreshBrowser();
    }
    txtFromMail->ChangeValue(W(g_sFromMail));
    txtFromName->ChangeValue(W(g_sFromName));
  }
  if (g_isIntegration) {
    tbDatabase->Hide();
    lblDataSource->Hide();
    lblIsCondition->Hide();
    const wxString hint = W(" <" + LoadResString(453) + ">");
    for (wxTextCtrl* t : {txtFromName, txtFromMail}) {
      t->Disable();
      t->SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
      t->ChangeValue(t->GetValue() + hint);
    }
    chkSendAutomatic->Hide();
    chkReceipt->Hide();
    if (m_main) m_main->DoIntegrationRWT();
    // The field list takes the place of the database tool bar.
    m_layout.lstFields.top = 500;
    lblFieldsSel->Show();
    lstFields->Show();
    lstFields->Clear();
    for (const std::string& f : g_arrIntegrationFields) lstFields->Append(W(f));
  }
  m_isEdit = false;
  m_loading = false;
  GetAppearence(m_isHtml);
}

void CMailWindow::RefreshBrowser() { RefreshBrowser(U(txtMailBody->GetValue())); }

void CMailWindow::RefreshBrowser(std::string source) {
  m_previewSource = std::move(source);
  // The file keeps the source (for the .eml view and the reader's paths);
  // the view shows it under a policy that runs none of the mail's scripts.
  // A scratch copy, rewritten at each change: never synced to the disk.
  {
    std::ofstream preview(m_strTempFilePath, std::ios::binary | std::ios::trunc);
    preview << ToCp1252(m_previewSource) << "\r\n";
  }
  if (wbViewHTML)
    wbViewHTML->SetPage(W(PreviewPage(m_previewSource)), "file://" + W(m_strTempFilePath));
}

void CMailWindow::OnPriority() {
  const int index = cmbPriority->GetSelection();
  if (index != 0 && index != 2) {
    imgPriority->Hide();
    return;
  }
  // High: an exclamation point; low: a downward arrow.
  imgPriority->SetBitmap(wxArtProvider::GetBitmap(index == 0 ? wxART_WARNING : wxART_GO_DOWN, wxART_OTHER,
                                                  wxSize(16, 16)));
  imgPriority->SetToolTip(W(LoadResString(145) + "\r\n" + LoadResString(index == 0 ? 146 : 148)));
  imgPriority->Show();
}

void CMailWindow::OnBodyChanged() {
  if (m_loading) return;
  RefreshBrowser();
  m_isEdit = true;
}

std::string CMailWindow::SearchHeader(const std::string& text) {
  SReadMail r = postrel::SearchHeader(text, g_isUseDynamicAttachment);
  m_strVersion = r.version;
  if (!r.hasHeader) {
    txtFromMail->ChangeValue(W(g_sFromMail));
    txtFromName->ChangeValue(W(g_sFromName));
    return r.body;
  }
  const SMailHeader& h = r.header;
  txtFromName->ChangeValue(W(h.fromName));
  txtFromMail->ChangeValue(W(h.fromMail));
  txtSubject->ChangeValue(W(h.subject));
  cmbPriority->SetSelection(h.priority >= 0 && h.priority < 3 ? h.priority : wxNOT_FOUND);
  OnPriority();
  GetAppearence(h.formatText == 0);
  m_isHtml = h.formatText == 0;
  chkReceipt->SetValue(h.receipt == 1);
  m_isReceipt = h.receipt == 1;
  for (const SAttachmentEntry& a : h.attachments) AddAttachment(a.path, a.dynamic, a.merged);
  if (!r.missingAttachments.empty()) {
    std::string list = LoadResString(1003);
    for (const std::string& m : r.missingAttachments) list += "\r\n" + m;
    platform::ui::Prompter().MessageBox(list, platform::ui::AppTitle(), MB_OK | MB_ICONEXCLAMATION);
  }
  if (r.hasDatabase) {
    m_strDatabasePath = h.dbPath;
    m_strDatabaseTable = h.dbTable;
    m_strDatabaseFields = h.dbField;
  }
  if (!r.hasDatabase || m_strDatabasePath.empty()) {
    if (txtFromName->IsEmpty()) txtFromName->ChangeValue(W(g_sFromName));
    if (txtFromMail->IsEmpty()) txtFromMail->ChangeValue(W(g_sFromMail));
    return r.body;
  }
  // The condition is kept whatever the check says: dropping it would send
  // the mailing to the whole table.
  ConditionList rows;
  std::string problem;
  m_strCryptedCondition = h.cryptedCondition;
  m_strCondition.clear();
  if (!m_strCryptedCondition.empty() && GetDecryptedCondition(m_strCryptedCondition, rows, problem))
    m_strCondition = GetCondition(rows);
  SRecipientCount count;
  if (problem.empty()) {
    count = CountRecipients(m_strDatabasePath, m_strDatabaseTable, m_strDatabaseFields, rows);
    if (count.code != ECountResult::ok) problem = count.error;
    else if (count.count == 0) problem = LoadResString(388);
  }
  if (!problem.empty())
    platform::ui::Prompter().MessageBox(LoadResString(1004) + "\r\n" + problem, platform::ui::AppTitle(),
                                        MB_OK | MB_ICONEXCLAMATION);
  if (count.code == ECountResult::ok) {
    lblDataSource->SetLabel(W(LoadResString(188) + FileNamePart(m_strDatabasePath) + "\r\n" + LoadResString(189) +
                              m_strDatabaseTable + "\r\n" + LoadResString(190) + m_strDatabaseFields));
    lblDataSource->SetForegroundColour(wxColour(0, 0, 255));
    lblDataSource->Show();
    LoadTableFields(m_strDatabasePath, m_strDatabaseTable);
    lblFieldsSel->Show();
    lstFields->Show();
  }
  if (!m_strCryptedCondition.empty()) {
    lblIsCondition->SetToolTip(W(m_strCondition));
    lblIsCondition->Show();
  }
  if (txtFromName->IsEmpty()) txtFromName->ChangeValue(W(g_sFromName));
  if (txtFromMail->IsEmpty()) txtFromMail->ChangeValue(W(g_sFromMail));
  ApplyLayout();
  return r.body;
}

std::function<bool(const std::string&)> CMailWindow::EmlOpener = [](const std::string& path) {
  // the launcher starts whether or not a program takes .eml files: ask the
  // desktop's types first, so a missing one can be told
  std::unique_ptr<wxFileType> type(wxTheMimeTypesManager->GetFileTypeFromExtension("eml"));
  wxString command;
  if (!type || !type->GetOpenCommand(&command, wxFileType::MessageParameters(W(path), "")) || command.empty())
    return false;
  return wxLaunchDefaultApplication(W(path));
};

bool CMailWindow::ShowEmlFile() {
  std::string eml = m_strTempFilePath;
  if (eml.size() > 4) eml.replace(eml.size() - 4, 4, ".eml");
  SEmlMail mail;
  mail.senderName = std::string(txtFromName->GetValue().utf8_str());
  mail.senderAddress = std::string(txtFromMail->GetValue().utf8_str());
  mail.recipient = mail.senderAddress;
  mail.subject = std::string(txtSubject->GetValue().utf8_str());
  mail.body = std::string(txtMailBody->GetValue().utf8_str());
  mail.isHtml = m_isHtml;
  mail.priorityIndex = std::max(0, cmbPriority->GetSelection());
  std::string error;
  if (!WriteEmlFile(eml, mail, error)) {
    platform::ui::Prompter().MessageBox(error, platform::ui::AppTitle(), MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  if (EmlOpener(eml)) return true;
  platform::ui::Prompter().MessageBox(LoadResString(1023) + "\r\n" + eml, platform::ui::AppTitle(),
                                      MB_OK | MB_ICONINFORMATION);
  return false;
}

namespace {

// The sender, reply address and subject a mailing needs; false to end.
bool HeaderReady(const CMailWindow& w) {
  auto& prompter = platform::ui::Prompter();
  if (w.txtFromName->GetValue().Trim().Trim(false).empty()) {
    prompter.MessageBox(LoadResString(291), LoadResString(292), MB_OK | MB_ICONWARNING);
    return false;
  }
  if (w.txtFromMail->GetValue().Trim().Trim(false).empty()) {
    prompter.MessageBox(LoadResString(293), LoadResString(292), MB_OK | MB_ICONWARNING);
    return false;
  }
  if (w.txtSubject->GetValue().Trim().Trim(false).empty() &&
      prompter.MessageBox(LoadResString(294) + "\r\n" + LoadResString(295), LoadResString(292),
                          MB_YESNO | MB_ICONWARNING) != IDYES)
    return false;
  return true;
}

}  // namespace

bool CMailWindow::SendMail(bool scheduled) {
  auto& prompter = platform::ui::Prompter();
  if (m_strDatabasePath.empty()) {
    if (m_main) m_main->Show();
    prompter.MessageBox(LoadResString(273), LoadResString(272), MB_OK | MB_ICONINFORMATION);
    return false;
  }
  if (!HeaderReady(*this)) return false;
  if (!scheduled && !m_isSendAutomatic &&
      prompter.MessageBox(LoadResString(296), LoadResString(216), MB_YESNO | MB_ICONQUESTION) != IDYES)
    return false;
  auto* window = new CSendMailWindow(m_main, this, false, "");
  if (m_main) m_main->Hide();
  window->Show();
  window->Load();
  return true;
}

CSelDatabaseWindow* CMailWindow::SelectDatabase() {
  // one picker for the whole program
  if (auto* old = dynamic_cast<CSelDatabaseWindow*>(wxWindow::FindWindowByName("frmSelDatabase"))) old->Destroy();
  auto* picker = new CSelDatabaseWindow(this);
  picker->Show();
  picker->Load();
  return picker;
}

void CMailWindow::EditCondition() {
  if (m_strDatabasePath.empty()) return;
  CSQLQueryDialog dialog(this, {&m_strCondition, &m_strCryptedCondition, lblIsCondition}, m_strDatabasePath,
                         m_strDatabaseTable, m_strDatabaseFields);
  if (dialog.Load(m_strCryptedCondition)) CSQLQueryDialog::Runner(dialog);
  ApplyLayout();  // the condition's mark may have come or gone
}

int CMailWindow::TestCondition() {
  if (m_strDatabasePath.empty()) return -2;
  ConditionList rows;
  std::string error;
  if (!LoadStoredCondition(m_strCryptedCondition, rows, error)) {
    platform::ui::Prompter().MessageBox(error, LoadResString(389), MB_OK | MB_ICONEXCLAMATION);
    return -2;
  }
  return TestRecipientsSource(true, m_strDatabasePath, m_strDatabaseTable, m_strDatabaseFields, rows);
}

void CMailWindow::Disarm() {
  chkSendAutomatic->SetValue(false);
  chkSendAutomatic->SetLabel(W(LoadResString(143)));
  dtDate->Hide();
  dtTime->Hide();
  m_timers->KillTimer(kTimerSendAuto);
  if (m_isSendAutomatic) {
    g_isScheduledMailing = false;
    if (m_main) m_main->ClearScheduleNotice();
  }
  m_isSendAutomatic = false;
}

void CMailWindow::ShowScheduleNotice() {
  if (m_main)
    m_main->SetScheduleNotice(LoadResString(144) + " " +
                              platform::jet::FormatDate(platform::jet::OleDate{m_dtSendAuto}) + "  ");
}

void CMailWindow::OnSendAutomatic() {
  if (!chkSendAutomatic->GetValue()) {
    Disarm();
    return;
  }
  auto& prompter = platform::ui::Prompter();
  if (g_isScheduledMailing) {
    prompter.MessageBox(LoadResString(274), LoadResString(275), MB_OK | MB_ICONINFORMATION);
    chkSendAutomatic->SetValue(false);
    return;
  }
  if (m_strDatabasePath.empty()) {
    prompter.MessageBox(LoadResString(273), LoadResString(272), MB_OK | MB_ICONINFORMATION);
    Disarm();
    return;
  }
  if (!HeaderReady(*this)) {
    Disarm();
    return;
  }
  m_dtSendAuto = ArmedMoment(CurrentMoment());
  ShowSendMoment();
  dtDate->Show();
  dtTime->Show();
  chkSendAutomatic->SetLabel(W(LoadResString(144)));
  m_isSendAutomatic = true;
  g_isScheduledMailing = true;
  m_timers->SetTimer(kTimerSendAuto, 1000);
  ShowScheduleNotice();
}

// The picker's change: never earlier than two minutes from now.
void CMailWindow::SetSendMoment(double moment) {
  if (!m_isSendAutomatic) return;
  m_dtSendAuto = std::max(ToMinute(moment), EarliestMoment(CurrentMoment()));
  ShowSendMoment();
  ShowScheduleNotice();
}

void CMailWindow::ShowSendMoment() {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  platform::jet::SplitDate(platform::jet::OleDate{m_dtSendAuto}, year, month, day, hour, minute, second);
  const wxDateTime::Month m = static_cast<wxDateTime::Month>(month - 1);
  platform::jet::SplitDate(platform::jet::OleDate{EarliestMoment(CurrentMoment())}, year, month, day, hour, minute,
                           second);
  const wxDateTime earliestDay(static_cast<wxDateTime::wxDateTime_t>(day), static_cast<wxDateTime::Month>(month - 1),
                               year);
  dtDate->SetRange(earliestDay, wxDefaultDateTime);
  platform::jet::SplitDate(platform::jet::OleDate{m_dtSendAuto}, year, month, day, hour, minute, second);
  dtDate->SetValue(wxDateTime(static_cast<wxDateTime::wxDateTime_t>(day), m, year));
  dtTime->SetTime(hour, minute, 0);
}

void CMailWindow::OnPickerChanged() {
  const wxDateTime date = dtDate->GetValue();
  int hour = 0, minute = 0, second = 0;
  dtTime->GetTime(&hour, &minute, &second);
  if (!date.IsValid()) return;
  SetSendMoment(platform::jet::MakeDate(date.GetYear(), date.GetMonth() + 1, date.GetDay(), hour, minute).days);
}

bool CMailWindow::SendTestMail() {
  std::optional<std::string> answer = platform::ui::forms::InputBox(
      LoadResString(288), LoadResString(289), m_lastTestAddress.empty() ? g_sSendTestTo : m_lastTestAddress);
  if (!answer || answer->empty()) return false;
  if (!IsTestAddressAccepted(*answer)) {
    platform::ui::Prompter().MessageBox(LoadResString(290), platform::ui::AppTitle(), MB_OK);
    return false;
  }
  m_lastTestAddress = *answer;
  std::string address = *answer;
  address.erase(0, address.find_first_not_of(" \t"));
  address.erase(address.find_last_not_of(" \t") + 1);
  auto* window = new CSendMailWindow(m_main, this, true, address);
  if (m_main) m_main->Hide();
  window->Show();
  window->Load();
  return true;
}

SMailHeader CMailWindow::CurrentHeader() const {
  SMailHeader h;
  h.fromName = std::string(txtFromName->GetValue().utf8_str());
  h.fromMail = std::string(txtFromMail->GetValue().utf8_str());
  h.subject = std::string(txtSubject->GetValue().utf8_str());
  h.priority = cmbPriority->GetSelection();
  h.formatText = chkIsNotHtml->GetValue() ? 1 : 0;
  h.receipt = chkReceipt->GetValue() ? 1 : 0;
  for (long i = 0; i < lstAttachment->GetItemCount(); ++i)
    h.attachments.push_back({std::string(lstAttachment->GetItemText(i, 1).utf8_str()),
                             lstAttachment->GetItemText(i, 2) == "1", lstAttachment->GetItemText(i, 3) == "1"});
  h.dbPath = m_strDatabasePath;
  h.dbTable = m_strDatabaseTable;
  h.dbField = m_strDatabaseFields;
  h.cryptedCondition = m_strCryptedCondition;
  return h;
}

void CMailWindow::AddAttachment(const std::string& path, bool isDyn, bool isMerge) {
  long row = lstAttachment->InsertItem(lstAttachment->GetItemCount(), W(isMerge ? path : FileNamePart(path)));
  lstAttachment->SetItem(row, 1, W(path));
  lstAttachment->SetItem(row, 2, isDyn && !isMerge ? "1" : "0");
  lstAttachment->SetItem(row, 3, isMerge ? "1" : "0");
  lstAttachment->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
  nAttachment = static_cast<int>(lstAttachment->GetItemCount());
}

bool CMailWindow::LoadTableFields(const std::string& path, const std::string& table) {
  wxBusyCursor busy;
  try {
    platform::jet::Database db = platform::jet::Database::Open(path, true);
    platform::jet::TableDef def;
    std::string error;
    if (!ReadSourceColumns(db, table, def, error)) return false;
    for (const platform::jet::FieldDef& f : def.fields) lstFields->Append(W(f.name));
    return true;
  } catch (const platform::jet::JetError&) {
    return false;
  }
}

void CMailWindow::InsertAtCaret(wxTextCtrl* box, const std::string& text) {
  long from = 0, to = 0;
  box->GetSelection(&from, &to);
  box->Replace(from, to, W(text));
  box->SetInsertionPoint(from + static_cast<long>(W(text).length()));
}

std::string CMailWindow::SelectedFieldMarker() const {
  const int row = lstFields->GetSelection();
  return row == wxNOT_FOUND ? "" : "[" + U(lstFields->GetString(static_cast<unsigned>(row))) + "]";
}

void CMailWindow::InsertSelectedField() {
  const std::string marker = SelectedFieldMarker();
  if (marker.empty()) return;
  InsertIntoBody(marker);
}

void CMailWindow::CaretIntoBody() {
  if (!m_isHtml) return;
  long from = 0, to = 0;
  txtMailBody->GetSelection(&from, &to);
  const std::wstring source = txtMailBody->GetValue().ToStdWstring();
  const long at = BodyInsertionPoint(source, from);
  if (at != from || BodyInsertionPoint(source, to) != to) txtMailBody->SetSelection(at, at);
}

void CMailWindow::InsertIntoBody(const std::string& text) {
  CaretIntoBody();
  InsertAtCaret(txtMailBody, text);
  const long caret = txtMailBody->GetInsertionPoint();
  RefreshBrowser();
  // The list's own double-click handling ends after this: the focus is
  // given back once it has.
  wxWeakRef<wxTextCtrl> box(txtMailBody);
  CallAfter([box, caret] {
    if (!box) return;
    box->SetFocus();
    box->SetSelection(caret, caret);
  });
}

void CMailWindow::MergeTextWithFromName() {
  if (const std::string m = SelectedFieldMarker(); !m.empty()) InsertAtCaret(txtFromName, m);
}
void CMailWindow::MergeTextWithFrom() {
  if (const std::string m = SelectedFieldMarker(); !m.empty()) InsertAtCaret(txtFromMail, m);
}
void CMailWindow::MergeTextWithSubject() {
  if (const std::string m = SelectedFieldMarker(); !m.empty()) InsertAtCaret(txtSubject, m);
}
void CMailWindow::MergeTextWithAttachment() {
  if (const std::string m = SelectedFieldMarker(); !m.empty()) {
    AddAttachment(m, false, true);
    m_isEdit = true;
  }
}

long CMailWindow::SelectedAttachment() const {
  return lstAttachment->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
}

bool CMailWindow::SelectedAttachmentIsDynamic() const {
  const long row = SelectedAttachment();
  return row >= 0 && lstAttachment->GetItemText(row, 2) == "1";
}

void CMailWindow::SetAttachmentDynamicOrNot(bool isDynamic) {
  const long row = SelectedAttachment();
  if (row < 0 || lstAttachment->GetItemText(row, 3) == "1") return;
  lstAttachment->SetItem(row, 2, isDynamic ? "1" : "0");
  lstAttachment->SetItemImage(row, isDynamic ? 1 : 0);
  m_isEdit = true;
}

void CMailWindow::SelectAttachment() {
  platform::ui::forms::CCommonDialog dlg;
  dlg.Filter = LoadResString(253) + "(*.*)|*.*";
  dlg.FileName = (g_strLastPath.empty() ? ProgramFile("TempHtmFile") : FolderPart(g_strLastPath)) + "/";
  if (!dlg.ShowOpen() || dlg.FileName.empty()) return;
  g_strLastPath = dlg.FileName;
  AddAttachment(dlg.FileName, false, false);
  m_isEdit = true;
}

void CMailWindow::SetToolbarValue(const std::string& key) {
  static const char* const kStyles[] = {"disc", "circle", "square"};
  struct Pair {
    const char* key;
    const char* open;
    const char* close;
    bool CMailWindow::*flag;
  };
  const Pair kPairs[] = {
      {"cmdBold", "<b>", "</b>", &CMailWindow::m_isBold},
      {"cmdItalic", "<i>", "</i>", &CMailWindow::m_isItalic},
      {"cmdUnderlign", "<u>", "</u>", &CMailWindow::m_isUnderline},
      {"cmdLeft", "<div align=\"left\">", "</div>", &CMailWindow::m_isLeft},
      {"cmdCenter", "<div align=\"center\">", "</div>", &CMailWindow::m_isCenter},
      {"cmdRight", "<div align=\"right\">", "</div>", &CMailWindow::m_isRight},
      {"cmdSpace", "<ul>", "</ul>", &CMailWindow::m_isIndent},
  };
  for (const Pair& p : kPairs) {
    if (key != p.key) continue;
    ApplyTagPair(p.open, p.close, this->*p.flag);
    return;
  }
  if (key == "cmdList") {
    ApplyTagPair(std::string("<li type=\"") + kStyles[m_nDefaultListStyle - 1] + "\">", "</li>", m_isListItem);
    return;
  }
  static const char* const kStyleKeys[] = {"cmdDisc", "cmdCircle", "cmdSquare"};
  for (int i = 0; i < 3; ++i) {
    if (key != kStyleKeys[i]) continue;
    m_nDefaultListStyle = i + 1;
    WriteSetting("Recent Action", "nStyleList", std::to_string(i + 1));
    wxMenu* menu = tbHTML->ButtonMenu(9);
    for (int j = 0; menu && j < 3; ++j) {
      wxMenuItem* item = menu->FindItemByPosition(static_cast<size_t>(j));
      wxString text = item->GetItemLabel();
      text.Replace(" (Default)", "");
      item->SetItemLabel(j == i ? text + " (Default)" : text);
    }
    return;
  }
  if (key == "cmdBodyColor" || key == "cmdFontColor") PickColour(key == "cmdBodyColor");
  if (key == "cmdInsertSign" && m_main) m_main->InsertDefaultSign();
  if (key == "cmdImg") InsertPicture();
  if (key == "cmdLinkUrl") AddLink(true);
}

CTableDesignerWindow* CMailWindow::InsertTable() {
  std::string tag = "body";
  std::string colour = GetTagAttribute(U(txtMailBody->GetValue()), tag, "bgcolor");
  if (colour == "-1" || colour == "-2") colour = "#ffffff";
  auto* designer = new CTableDesignerWindow(m_main, this, colour);
  designer->Show();
  designer->Raise();
  if (m_main) m_main->ShowTableBar(designer);
  return designer;
}

void CMailWindow::EditLinkSetUp() {
  std::string tag = "body";
  std::string colour = GetTagAttribute(U(txtMailBody->GetValue()), tag, "bgcolor");
  if (colour == "-1" || colour == "-2") colour = "#ffffff";
  CLinkAppearenceWindow::Open(m_main, this, colour);
}

void CMailWindow::InsertPicture() {
  ShowPictureNotice(this);
  platform::ui::forms::CCommonDialog dlg;
  dlg.Filter = LoadResString(283) + "|*.jpg;*.gif;*.bmp;*.ico|" + LoadResString(253) + "(*.*)|*.*";
  dlg.FileName = ProgramFile("TempHtmFile") + "/";
  if (!dlg.ShowOpen() || dlg.FileName.empty() || dlg.FileName.back() == '/') return;
  // the picture goes behind the selected text, which stays; from outside
  // the body it goes to the body's end, where a mail reader shows it
  CaretIntoBody();
  long from = 0, to = 0;
  txtMailBody->GetSelection(&from, &to);
  txtMailBody->Replace(to, to, W("<img src=\"" + dlg.FileName + "\">"));
  m_isEdit = true;
  RefreshBrowser();
}

void CMailWindow::AddLink(bool isHypertext) {
  long from = 0, to = 0;
  txtMailBody->GetSelection(&from, &to);
  const std::string selected = U(txtMailBody->GetRange(from, to));
  std::optional<std::string> answer =
      isHypertext ? platform::ui::forms::InputBox(LoadResString(284), LoadResString(285), "http://" + selected)
                  : platform::ui::forms::InputBox(LoadResString(286), LoadResString(287), selected);
  if (!answer || answer->empty()) return;
  // a caret or selection outside the body (before <html>, in the head, after
  // </html>) gives its place up to the body's end: the link goes in the mail
  CaretIntoBody();
  txtMailBody->GetSelection(&from, &to);
  if (from == to) {
    // a text to type over, selected
    const wxString placeholder = W(LoadResString(373));
    txtMailBody->Replace(from, to, placeholder);
    to = from + static_cast<long>(placeholder.length());
    txtMailBody->SetSelection(from, to);
  }
  bool open = false;
  ApplyTagPair("<a href=\"" + std::string(isHypertext ? "" : "mailto:") + *answer + "\">", "</a>", open);
}

void CMailWindow::OnTitleChosen() {
  auto tags = [](int level) {
    return std::pair{"<h" + std::to_string(level) + ">", "</h" + std::to_string(level) + ">"};
  };
  if (m_isHeading) {
    // without a selection this closes the heading that is open
    const auto [open, close] = tags(m_nHeading);
    ApplyTagPair(open, close, m_isHeading);
  }
  const int index = cmbTitle->GetSelection();
  m_nHeading = index <= 0 ? 7 : index;
  const auto [open, close] = tags(m_nHeading);
  ApplyTagPair(open, close, m_isHeading);
}

void CMailWindow::OnFontChosen() {
  const std::string open = "<font face=\"" + U(cmbFont->GetStringSelection()) + "\">";
  if (m_isFontFace) ApplyTagPair(open, "</font>", m_isFontFace);
  ApplyTagPair(open, "</font>", m_isFontFace);
}

void CMailWindow::OnSizeChosen() {
  long size = 0;
  cmbSize->GetStringSelection().ToLong(&size);
  const std::string open = "<font size=\"" + std::to_string(size - 6) + "\">";
  if (m_isFontSize) ApplyTagPair(open, "</font>", m_isFontSize);
  ApplyTagPair(open, "</font>", m_isFontSize);
}

void CMailWindow::OnSourceKey(wxKeyEvent& event, bool down) {
  event.Skip();
  if (!m_isHtml || (event.GetKeyCode() != WXK_RETURN && event.GetKeyCode() != WXK_NUMPAD_ENTER)) {
    if (!down) RefreshBrowser();
    return;
  }
  static const char* const kStyles[] = {"disc", "circle", "square"};
  if (down)
    InsertAtCaret(txtMailBody, m_isListItem ? "</li>" : "<br>");
  else if (m_isListItem)
    InsertAtCaret(txtMailBody, std::string("<li type=\"") + kStyles[m_nDefaultListStyle - 1] + "\">");
  if (!down) RefreshBrowser();
}

void CMailWindow::ReloadTagList() {
  std::vector<TagItem> tags;
  lstTag->DeleteAllItems();
  if (LoadTagLibrary(tags)) {
    for (const TagItem& t : tags) {
      long row = lstTag->InsertItem(lstTag->GetItemCount(), W(t.tag));
      lstTag->SetItem(row, 1, W(t.description));
    }
  }
}

void CMailWindow::ApplyTagPair(const std::string& open, const std::string& close, bool& flag) {
  long from = 0, to = 0;
  txtMailBody->GetSelection(&from, &to);
  SourceEdit edit{U(txtMailBody->GetValue()), from, to - from};
  InsertTagPair(edit, open, close, flag);
  txtMailBody->ChangeValue(W(edit.text));
  txtMailBody->SetSelection(edit.selStart, edit.selStart + edit.selLength);
  m_isEdit = true;
  RefreshBrowser();
}

void CMailWindow::PickColour(bool body) {
  try {
    objHexaColor.ShowColor("HexaColor", this);
  } catch (const std::exception& e) {
    platform::ui::Prompter().MessageBox(e.what(), platform::ui::AppTitle(), MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  if (objHexaColor.isCancel()) return;
  const std::string code = objHexaColor.GetColorCode();
  if (!code.empty()) {
    long from = 0, to = 0;
    txtMailBody->GetSelection(&from, &to);
    SourceEdit edit{U(txtMailBody->GetValue()), from, to - from};
    const bool changed = body ? SetBodyColour(edit.text, code)
                              : (WrapSelection(edit, "<font color=\"" + code + "\">", "</font>"), true);
    if (changed) {
      txtMailBody->ChangeValue(W(edit.text));
      if (!body) txtMailBody->SetSelection(edit.selStart, edit.selStart + edit.selLength);
      m_isEdit = true;
      RefreshBrowser();
    }
  }
  objHexaColor.HexaClose();
}

void CMailWindow::GetAppearence(bool isHtml) {
  m_layout.GetAppearence(isHtml);
  chkIsNotHtml->SetValue(!isHtml);
  if (m_main) m_main->ShowPresentationMenu(m_layout.presentationMenuShown);
  ApplyLayout();
}

namespace {
// Inside a frame: below its caption line, with a margin on each side.
constexpr int kInset = 8, kCaption = 18, kGap = 4;
int RowHeight(std::initializer_list<wxWindow*> controls) {
  int h = 0;
  for (wxWindow* c : controls) h = std::max(h, c->GetBestSize().y);
  return h;
}
}  // namespace

void CMailWindow::ApplyLayout() {
  // The form's twips were sized for smaller controls: the header and the
  // tool row grow to what this toolkit's controls need.
  const int row = RowHeight({txtFromName, cmbPriority, chkReceipt});
  const int header = PixelsToTwips(kCaption + 3 * row + 2 * kGap + kInset);
  const int toolRow = PixelsToTwips(RowHeight({tbHTML, cmbTitle, cmbFont, cmbSize}));
  if (header != m_layout.frHeader.height || toolRow != m_layout.tbHTML.height) m_layout.FitRows(header, toolRow);
  const MailLayout& l = m_layout;
  auto place = [](wxWindow* w, const Box& b, int dx = 0, int dy = 0) {
    if (!w) return;
    w->SetSize(TwipsToPixels(b.left + dx), TwipsToPixels(b.top + dy), std::max(1, TwipsToPixels(b.width)),
               std::max(1, TwipsToPixels(b.height)));
    w->Show(b.visible);
  };
  if (!m_isSign) {
    place(frHeader, l.frHeader);
    PlaceHeader(row);
  }
  place(tbHTML, l.tbHTML);
  place(cmbTitle, l.cmbTitle);
  place(cmbFont, l.cmbFont);
  place(cmbSize, l.cmbSize);
  place(frViewWeb, l.frViewWeb);
  Box web = l.wbViewHTML;
  web.visible = l.frViewWeb.visible;
  place(wbViewHTML, web, l.frViewWeb.left, l.frViewWeb.top);
  place(frViewSource, l.frViewSource);
  place(txtMailBody, l.txtMailBody, l.frViewSource.left, l.frViewSource.top);
  if (!m_isSign) {
    place(frDatabase, l.frDatabase);
    PlaceDatabasePane();
  }
  place(frTag, l.frTag);
  // the button at the foot of the frame, the list above it
  const wxRect tags = frTag->GetRect();
  const int buttonHeight = cmdTagLibrary->GetBestSize().y;
  const int buttonTop = tags.GetBottom() - kInset - buttonHeight;
  cmdTagLibrary->SetSize(tags.x + kInset, buttonTop, std::max(1, tags.width - 2 * kInset), buttonHeight);
  lstTag->SetSize(tags.x + kInset, tags.y + kCaption, std::max(1, tags.width - 2 * kInset),
                  std::max(1, buttonTop - kGap - tags.y - kCaption));
  lstTag->Show(l.frTag.visible);
  cmdTagLibrary->Show(l.frTag.visible);
  lstAttachment->SetColumnWidth(0, std::max(1, TwipsToPixels(l.attachmentColumn1)));
  lstTag->SetColumnWidth(0, TwipsToPixels(l.tagColumn1));
  lstTag->SetColumnWidth(1, std::max(1, lstTag->GetClientSize().x - TwipsToPixels(l.tagColumn1) - 2));
}

void CMailWindow::PlaceHeader(int row) {
  // Three rows: the sender, reply address and subject with their labels;
  // then a column of priority and check boxes; the attachments fill the rest.
  const wxRect frame = frHeader->GetRect();
  const int top = frame.y + kCaption;
  auto rowTop = [&](int i) { return top + i * (row + kGap); };
  int labels = 0;
  for (wxWindow* label : {lblFrom, lblFromMail, lblSubject}) labels = std::max(labels, label->GetBestSize().x);
  const int boxLeft = frame.x + kInset + labels + kGap;
  const int boxWidth = std::clamp(frame.width / 4, 120, 260);
  wxWindow* const labelRow[] = {lblFrom, lblFromMail, lblSubject};
  wxWindow* const boxRow[] = {txtFromName, txtFromMail, txtSubject};
  for (int i = 0; i < 3; ++i) {
    const wxSize lb = labelRow[i]->GetBestSize();
    labelRow[i]->SetSize(frame.x + kInset, rowTop(i) + (row - lb.y) / 2, lb.x, lb.y);
    boxRow[i]->SetSize(boxLeft, rowTop(i), boxWidth, row);
  }
  int x = boxLeft + boxWidth + 2 * kGap;
  const wxSize pl = lblPriority->GetBestSize(), pc = cmbPriority->GetBestSize();
  lblPriority->SetSize(x, rowTop(0) + (row - pl.y) / 2, pl.x, pl.y);
  cmbPriority->SetSize(x + pl.x + kGap, rowTop(0), pc.x, row);
  imgPriority->SetSize(x + pl.x + kGap + pc.x + kGap, rowTop(0) + (row - 16) / 2, 16, 16);
  // the receipt and the plain-text switch share a row; the scheduled send
  // has the last, with its day and time, whose place stays kept while unarmed
  const wxSize rc = chkReceipt->GetBestSize(), nh = chkIsNotHtml->GetBestSize();
  chkReceipt->SetSize(x, rowTop(1), rc.x, row);
  chkIsNotHtml->SetSize(x + rc.x + 2 * kGap, rowTop(1), nh.x, row);
  // the armed caption is the longer one
  const wxString caption = chkSendAutomatic->GetLabel();
  chkSendAutomatic->SetLabel(W(LoadResString(144)));
  const wxSize sa = chkSendAutomatic->GetBestSize();
  chkSendAutomatic->SetLabel(caption);
  const wxSize dd = dtDate->GetBestSize(), dt = dtTime->GetBestSize();
  chkSendAutomatic->SetSize(x, rowTop(2), sa.x, row);
  dtDate->SetSize(x + sa.x + kGap, rowTop(2), dd.x, row);
  dtTime->SetSize(x + sa.x + kGap + dd.x + kGap, rowTop(2), dt.x, row);
  int right = std::max({x + pl.x + kGap + pc.x + kGap + 16, x + rc.x + 2 * kGap + nh.x,
                        x + sa.x + kGap + dd.x + kGap + dt.x});
  // the attachments: caption and add button on the first row, the list below
  x = right + 3 * kGap;
  const int width = std::max(1, frame.GetRight() - kInset - x);
  const wxSize al = lblAttachment->GetBestSize(), add = cmdSelAttachment->GetBestSize();
  lblAttachment->SetSize(x, rowTop(0) + (row - al.y) / 2, std::min(al.x, std::max(1, width - add.x - kGap)), al.y);
  cmdSelAttachment->SetSize(x + width - add.x, rowTop(0), add.x, row);
  lstAttachment->SetSize(x, rowTop(1), width, std::max(1, frame.GetBottom() - kInset - rowTop(1)));
  m_layout.lstAttachment.width = PixelsToTwips(width);
  m_layout.attachmentColumn1 = m_layout.lstAttachment.width - 300;
}

void CMailWindow::PlaceDatabasePane() {
  // From the top: the tool bar, the source's description, the condition
  // mark, the fields' caption, then the fields down to the frame's foot.
  const wxRect frame = frDatabase->GetRect();
  const int left = frame.x + kInset, width = std::max(1, frame.width - 2 * kInset);
  int y = frame.y + kCaption;
  for (wxWindow* w : {static_cast<wxWindow*>(tbDatabase), static_cast<wxWindow*>(lblDataSource),
                      static_cast<wxWindow*>(lblIsCondition), static_cast<wxWindow*>(lblFieldsSel)}) {
    if (!w->IsShown()) continue;
    const int h = w->GetBestSize().y;
    w->SetSize(left, y, width, h);
    y += h + kGap;
  }
  if (lstFields->IsShown()) lstFields->SetSize(left, y, width, std::max(1, frame.GetBottom() - kInset - y));
}

void CMailWindow::OnSize(wxSizeEvent& event) {
  event.Skip();
  wxSize client = GetClientSize();
  if (client.x <= 0 || client.y <= 0) return;
  m_panel->SetSize(client);
  m_layout.Resize(PixelsToTwips(client.x), PixelsToTwips(client.y));
  ApplyLayout();
}

void CMailWindow::OnActivate(wxActivateEvent& event) {
  event.Skip();
  if (!event.GetActive() || !m_main) return;
  m_main->SetStatusText(GetTitle(), 0);
  // The table designer's bar belongs to its own window; a mail shows the main one.
  if (m_main->tbMenu && !m_main->tbMenu->IsShown()) m_main->tbMenu->Show();
  if (m_main->tbHtmlTable && m_main->tbHtmlTable->IsShown()) {
    m_main->tbHtmlTable->Hide();
    m_main->LayoutClientArea();
  }
  GetAppearence(m_isHtml);
}

void CMailWindow::OnClose(wxCloseEvent& event) {
  CloseOutcome out = DecideClose(m_isSendAutomatic, m_isEdit,
                                 [this] { return m_main && m_main->SaveMail(*this); });
  if (!out.close && event.CanVeto()) {
    event.Veto();
    return;
  }
  if (out.clearSchedule && m_main) m_main->ClearScheduleNotice();
  if (m_isSign) {
    Hide();
    if (m_signOpener) m_signOpener->Show();
  }
  if (m_main) m_main->SetStatusText("", 0);
  Destroy();
}

}  // namespace postrel
