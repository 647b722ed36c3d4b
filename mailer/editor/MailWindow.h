// frmMail: the child window in which one mail is written, as HTML or plain
// text, with its live preview. Its members are public, as the other windows
// of the mailer read and set them.
#pragma once

#include <wx/mdi.h>
#include <wx/weakref.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "mailer/editor/ColorHexaWindow.h"
#include "mailer/editor/MailLayout.h"
#include "mailer/sending/MailDocument.h"

class wxTextCtrl;
class wxComboBox;
class wxChoice;
class wxCheckBox;
class wxListCtrl;
class wxListBox;
class wxStaticBox;
class wxStaticText;
class wxButton;
class wxPanel;
class wxStaticBitmap;
class wxWebView;
class wxImageList;
class wxKeyEvent;
class wxDatePickerCtrl;
class wxTimePickerCtrl;

namespace platform::ui::forms {
class CFormToolBar;
}
namespace platform::ui {
class CWindowTimers;
}

namespace postrel {

class CMdiMenu;
class CSelDatabaseWindow;

class CMailWindow : public wxMDIChildFrame {
 public:
  explicit CMailWindow(CMdiMenu* main);
  ~CMailWindow() override;

  // The window's load: captions, lists, tag list, preview file, then the
  // document named by m_strPathFileOpen when g_isOpenRequest is set, or a new mail.
  void Load();
  // The tag list read again from the library (after the options dialog changed it).
  void ReloadTagList();
  void GetAppearence(bool isHtml);
  // Every control in its own box for the window's size and what is shown.
  void ApplyLayout();
  void RefreshBrowser();
  // The same for a source the caller already holds (a document just read),
  // without reading the box back.
  void RefreshBrowser(std::string source);
  // Sets the header controls and members from a document's text and returns
  // its body; missing attachments and a recipients check that fails are said.
  std::string SearchHeader(const std::string& text);
  // The header as the save commands write it.
  SMailHeader CurrentHeader() const;
  void AddAttachment(const std::string& path, bool isDyn, bool isMerge);
  // cmdSelAttachment: a file chosen in the file dialog is added.
  void SelectAttachment();
  // The selected row made dynamic or not (a merged field stays as it is).
  void SetAttachmentDynamicOrNot(bool isDynamic);
  bool SelectedAttachmentIsDynamic() const;
  // The marker of the field selected in lstFields put in place of the
  // selection of the body (refreshing the preview), the sender name, the
  // reply address or the subject, or added as a merged attachment.
  void InsertSelectedField();
  // `text` in place of the source's selection, kept inside the body of an
  // HTML mail; the preview is refreshed and the source gets the focus with
  // its caret behind the insertion.
  void InsertIntoBody(const std::string& text);
  // The source's caret moved into the body when it lies outside it (the
  // caret a new source or a click in the preview leaves at 0).
  void CaretIntoBody();
  void MergeTextWithFromName();
  void MergeTextWithFrom();
  void MergeTextWithSubject();
  void MergeTextWithAttachment();
  // The command of a formatting key ("cmdBold", "cmdList", "cmdCircle"...);
  // an unknown key does nothing.
  void SetToolbarValue(const std::string& key);
  // A web (true) or e-mail link around the selection, its target asked.
  void AddLink(bool isHypertext);
  // The picture notice, then a picture file put behind the selection.
  void InsertPicture();
  // The table designer on this mail, on the body's background colour.
  class CTableDesignerWindow* InsertTable();
  // The link appearance window on this mail.
  void EditLinkSetUp();
  // Writes the mail, unmerged, beside the preview file as ".eml" and hands it
  // to the user's mail program (through `EmlOpener`, which tests replace).
  bool ShowEmlFile();
  static std::function<bool(const std::string&)> EmlOpener;
  // The send commands: the checks, then the sending window (not modal).
  // `scheduled`: the armed moment came, no confirmation is asked.
  bool SendMail(bool scheduled = false);
  bool SendTestMail();
  // The database tool bar: the source picker (not modal), the condition
  // builder (modal), the recipients test of the stored condition.
  CSelDatabaseWindow* SelectDatabase();
  void EditCondition();
  int TestCondition();
  // chkSendAutomatic clicked: arms the send an hour ahead after the checks,
  // or disarms it. The armed timer starts the mailing once its moment comes.
  void OnSendAutomatic();
  void SetSendMoment(double moment);
  // The box cleared: caption, pickers and timer back, the notice gone.
  void Disarm();
  static constexpr unsigned kTimerSendAuto = 1;
  platform::ui::CWindowTimers* Timers() { return m_timers.get(); }
  // Appends the columns of the table (or saved query) to lstFields.
  bool LoadTableFields(const std::string& path, const std::string& table);
  // The text the preview shows (tests).
  const std::string& PreviewSource() const { return m_previewSource; }
  const MailLayout& Layout() const { return m_layout; }

  std::string m_strVersion;
  std::string m_strPathFileOpen;
  std::string m_strTitleFileOpen;
  bool m_isSave = false;
  std::string m_strTempFilePath;
  bool m_isSign = false;
  bool m_isSignEdit = false;
  int m_nIndexSignEdit = 0;
  // In signature mode, the window that opened the signature (the options
  // window); shown again, modeless, when this window closes.
  wxWeakRef<wxWindow> m_signOpener;
  bool m_isEdit = false;
  bool m_isHtml = true;
  bool m_isReceipt = false;
  bool m_isSendAutomatic = false;
  double m_dtSendAuto = 0;  // the moment of the armed send, as a date number
  int nAttachment = 0;
  std::string m_strDatabasePath, m_strDatabaseTable, m_strDatabaseFields;
  std::string m_strCondition, m_strCryptedCondition;
  std::string m_strStyleLinkDeco, m_strStyleLinkTransform, m_strStyleLinkColor;

  wxPanel* m_panel = nullptr;
  wxStaticBox* frHeader = nullptr;
  wxStaticText *lblFrom = nullptr, *lblFromMail = nullptr, *lblSubject = nullptr, *lblPriority = nullptr,
               *lblAttachment = nullptr, *lblSign = nullptr, *lblSignName = nullptr,
               *lblFieldsSel = nullptr, *lblIsCondition = nullptr, *lblDataSource = nullptr;
  wxTextCtrl *txtFromName = nullptr, *txtFromMail = nullptr, *txtSubject = nullptr,
             *txtSignName = nullptr, *txtMailBody = nullptr;
  wxChoice* cmbPriority = nullptr;
  wxStaticBitmap* imgPriority = nullptr;
  wxCheckBox *chkReceipt = nullptr, *chkIsNotHtml = nullptr, *chkSendAutomatic = nullptr;
  // dtDateTime: the armed send's day and time, shown only while armed.
  wxDatePickerCtrl* dtDate = nullptr;
  wxTimePickerCtrl* dtTime = nullptr;
  wxListCtrl* lstAttachment = nullptr;
  platform::ui::forms::CFormToolBar* tbHTML = nullptr;
  // Pictures of tbHTML: 1 bold "G", 2 bold "B", 3 italic, 4 underlined "S",
  // 5 underlined "U" (1-based as the form numbers them).
  std::unique_ptr<wxImageList> imgTbHTML;
  int m_nDefaultListStyle = 1;  // 1 disc, 2 circle, 3 square
  wxChoice *cmbTitle = nullptr, *cmbFont = nullptr, *cmbSize = nullptr;
  wxStaticBox *frViewWeb = nullptr, *frViewSource = nullptr, *frDatabase = nullptr, *frTag = nullptr;
  wxWebView* wbViewHTML = nullptr;
  platform::ui::forms::CFormToolBar* tbDatabase = nullptr;
  wxListBox* lstFields = nullptr;
  wxListCtrl* lstTag = nullptr;
  wxButton* cmdTagLibrary = nullptr;
  wxButton* cmdSelAttachment = nullptr;

 private:
  void CreateControls();
  void ApplyCaptions();
  void ApplyLanguage();
  std::vector<wxWindow*> HeaderControls() const;
  std::vector<wxWindow*> DatabaseControls() const;
  void FillComboLists();
  void PlaceHeader(int row);
  void PlaceDatabasePane();
  void OnSize(wxSizeEvent& event);
  void OnClose(wxCloseEvent& event);
  void OnActivate(wxActivateEvent& event);
  void OnBodyChanged();
  void OnPriority();

  static void InsertAtCaret(wxTextCtrl* box, const std::string& text);
  std::string SelectedFieldMarker() const;
  long SelectedAttachment() const;
  void ApplyTagPair(const std::string& open, const std::string& close, bool& flag);
  // The body's background or the selection's font colour from the picker.
  void PickColour(bool body);
  CHexaColor objHexaColor;
  // Tags opened at the caret and not closed yet.
  void OnTitleChosen();
  void OnFontChosen();
  void OnSizeChosen();
  void OnSourceKey(wxKeyEvent& event, bool down);
  bool m_isHeading = false, m_isFontFace = false, m_isFontSize = false;
  int m_nHeading = 7;
  bool m_isBold = false, m_isItalic = false, m_isUnderline = false, m_isLeft = false, m_isCenter = false,
       m_isRight = false, m_isIndent = false, m_isListItem = false;

  CMdiMenu* m_main;
  std::string m_lastTestAddress;
  std::unique_ptr<platform::ui::CWindowTimers> m_timers;
  // The pickers show m_dtSendAuto and accept no day before the earliest moment's.
  void ShowSendMoment();
  void OnPickerChanged();
  void ShowScheduleNotice();
  MailLayout m_layout = MailLayout::Initial();
  std::string m_previewSource;
  bool m_loading = false;
};

}  // namespace postrel
