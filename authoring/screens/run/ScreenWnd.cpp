/*
 * Runs one screen as a borderless dialog with an optional toolbar and a scrolling view. RunModal
 * has CreateScreenWindow build the controls, load the answers and set the tab order, then hands
 * the window to the prompter for its modal loop. What the respondent does arrives through
 * HandleKey or the view's handlers; it updates m_answers and goes to StorePosition, while DoAction
 * asks for confirmation and calls EndScreen with the result code. m_controls (by element index)
 * and m_byWindow (by window) describe the same controls and must change together. Close may run
 * before the dialog is really destroyed, so late events test m_self.
 */
#include "authoring/screens/run/ScreenWnd.h"

#include "authoring/screens/run/ScreenScrollWnd.h"

#include <wx/dcclient.h>
#include <wx/dialog.h>
#include <wx/display.h>
#include <wx/menu.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cstdio>
#include <set>

#include "authoring/fastentry/FastFinder.h"
#include "authoring/properties/NewSemiOpenDlg.h"
#include "authoring/screens/controls/ControlBase.h"
#include "authoring/screens/controls/ControlCombo.h"
#include "authoring/screens/controls/ControlEntry.h"
#include "authoring/screens/controls/ControlList.h"
#include "authoring/screens/controls/ControlMedia.h"
#include "authoring/screens/controls/ControlResponse.h"
#include "authoring/screens/controls/ControlResponseBlock.h"
#include "authoring/screens/controls/ControlStatic.h"
#include "authoring/screens/controls/ElementPreview.h"
#include "authoring/screens/controls/ScreenLayout.h"
#include "authoring/testrun/browser/PlayMedia.h"
#include "nuvcmn/Ecran.h"
#include "nuvcmn/Element.h"
#include "nuvcmn/MediaResource.h"
#include "nuvcmn/Modalite.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/StaticTools.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "nuvcmn/interview/Reponse.h"
#include "platform/strings/StringTable.h"
#include "platform/strings/CommandTable.h"
#include "platform/ui/CommandBars.h"
#include "platform/ui/Commands.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/PrivateMessages.h"
#include "platform/ui/Timers.h"

namespace duvodi {

namespace ui = platform::ui;

namespace {

constexpr unsigned kIdsNewItem = 63528;

// A static inside the function is built on first use, so services can be installed during program
// start-up whatever the order. One set serves every screen window. A callback may be empty, and
// the code here tests it before calling it.
CScreenWindowServices& Services() {
  static CScreenWindowServices services;
  return services;
}

// The media window of the screens shown, made on first use.
testrun::CPlayMediaWnd* g_player = nullptr;

// An element without width or height still gets a window of at least 1 by 1 pixel.
wxRect ToWx(const CRectPixels& r) { return wxRect(r.left, r.top, std::max(1, r.Width()), std::max(1, r.Height())); }

wxRect PixelRect(const CElement& e) { return ToWx(ElementRectToPixels(e.m_rect)); }

std::string NewItemText() {
  std::string text = platform::strings::LoadString(kIdsNewItem);
  return text.empty() ? "Nouveau..." : text;
}

// The three kinds that OnResponseClicked treats as one group, where a click on one may change the
// ticks of the others.
bool IsResponseKind(std::int16_t kind) { return kind == kElemSingle || kind == kElemMultiple || kind == kElemNoAnswerButton; }

}  // namespace

void InstallScreenWindowServices(CScreenWindowServices services) { Services() = std::move(services); }
const CScreenWindowServices& ScreenWindowServices() { return Services(); }

// ---- the screen window -----------------------------------------------------

CScreenWnd::CScreenWnd(CEcran& screen, CQuestionnaire* questionnaire)
    : m_screen(&screen), m_pQuestionnaire(questionnaire) {}

// Close returns at once when the dialog is already gone, so a derived class may call it earlier in
// its own destructor.
CScreenWnd::~CScreenWnd() { Close(); }

std::string CScreenWnd::Title() const {
  return m_pQuestionnaire ? m_screen->GetCaption(*m_pQuestionnaire) : m_screen->m_caption;
}

// True just while ShowModal runs and EndModal has not been called: a window that is built but not
// shown, or already ending, does not count as open.
bool CScreenWnd::IsOpen() const { return m_dialog && m_inLoop && m_dialog->IsModal(); }

int CScreenWnd::RunModal(wxWindow* parent) {
  try {
    // Set before the window is built, because building can already end the screen: EndScreen then
    // clears the flag, and RunModalLoop returns m_result without showing anything. The window is
    // not closed here; the caller does that, as TestScreen shows.
    m_running = true;
    if (!CreateScreenWindow(parent)) {
      m_running = false;
      return m_result;
    }
    return ui::Prompter().ModalDialog(*this);
  } catch (...) {
    m_running = false;
    return kFailed;
  }
}

int CScreenWnd::RunModalLoop(const std::function<void()>& shown) {
  if (!m_dialog) return m_result;
  if (!m_running) return m_result;  // ended while it was built
  m_inLoop = true;
  const std::shared_ptr<CScreenWnd*> alive = m_self;
  // Queued before ShowModal because that call blocks; the event loop runs it once the dialog is
  // up. The shared pointer is copied by value, so the check still works if this object has gone in
  // the meantime.
  m_dialog->CallAfter([alive, shown] {
    if (shown && *alive && (*alive)->IsOpen()) shown();
  });
  m_dialog->ShowModal();
  m_inLoop = false;
  return m_result;
}

// The order matters. The timers are bound to the dialog and go first, then the handlers and the
// view are cut off from this object, then the control maps are emptied, and the dialog is
// destroyed after that. A second call finds no dialog and does nothing.
void CScreenWnd::Close() {
  if (!m_dialog) return;
  m_timers.reset();
  // The dialog is destroyed when the program is next idle, which may be after
  // this object: nothing of it reaches this object from now on.
  *m_self = nullptr;
  // The view lives until the dialog is destroyed, and its controls can still send messages;
  // without Detach those would reach a dead object.
  if (m_view) m_view->Detach();
  m_dialog->Hide();
  // The controls go with their window.
  m_controls.clear();
  m_byWindow.clear();
  m_dialog->Destroy();
  m_dialog = nullptr;
  m_view = nullptr;
  m_toolbar = nullptr;
}

// Without timers there is no window to wait for, so Close runs at once. A delay of 0 or less
// becomes 1 millisecond.
void CScreenWnd::CloseLater(int milliseconds) {
  if (!m_timers) Close();
  else m_timers->SetTimer(kCloseTimer, static_cast<unsigned>(std::max(1, milliseconds)));
}

bool CScreenWnd::CreateScreenWindow(wxWindow* parent) {
  // A forced rectangle wins. Otherwise the window goes on display 0, over its whole area or, when
  // the isFullScreen service says no, over the part the desktop leaves free. With no such service
  // it is full screen.
  wxRect target = m_forcedRect;
  if (target.IsEmpty()) {
    const bool full = ScreenWindowServices().isFullScreen ? ScreenWindowServices().isFullScreen() : true;
    const wxDisplay display(0u);
    target = full ? display.GetGeometry() : display.GetClientArea();
  }
  m_targetRect = target;
  m_dialog = new wxDialog(parent, wxID_ANY, wxString::FromUTF8(Title()), target.GetPosition(), target.GetSize(),
                          wxBORDER_NONE | wxWANTS_CHARS);
  // Close resets m_timers, which owns the very callback running here, so the call is put off with
  // CallAfter. The timer is killed first so that it fires once.
  m_timers = std::make_unique<ui::CWindowTimers>(*m_dialog, [this](unsigned id) {
    if (id == kCloseTimer) {
      m_timers->KillTimer(kCloseTimer);
      // Destroyed after the handler returns.
      const std::shared_ptr<CScreenWnd*> alive = m_self;
      m_dialog->CallAfter([alive] {
        if (*alive) (*alive)->Close();
      });
    }
  });
  // The bands are cut from the client area: LayOutBands splits it between the toolbar and the view
  // according to the toolbar's position.
  const wxSize client = m_dialog->GetClientSize();
  SRectPx band, view;
  LayOutBands(m_screen->m_toolbarPosition, client.x, client.y, band, view);
  m_toolbarRect = wxRect(band.left, band.top, band.right - band.left, band.bottom - band.top);
  m_viewRect = wxRect(view.left, view.top, view.right - view.left, view.bottom - view.top);
  m_toolbarSettings.m_position = m_screen->m_toolbarPosition;
  m_toolbarSettings.m_backColour = m_screen->m_toolbarColour;
  m_toolbarSettings.m_backgroundImage = m_screen->m_toolbarPicture;
  m_toolbarSettings.m_placement = m_screen->m_toolbarPicturePosition;
  if (!m_toolbarRect.IsEmpty()) {
    m_toolbar = new CToolbarWnd(m_dialog, m_toolbarSettings, [this](int i) { DoAction(i); });
    m_toolbar->SetSize(m_toolbarRect);
    m_toolbar->Show();
  }
  // A screen with no room for its view still runs, its view at least a pixel.
  m_view = new CScreenScrollWnd(m_dialog, *this, m_viewRect.IsEmpty() ? wxRect(0, 0, 1, 1) : m_viewRect);
  if (m_viewRect.IsEmpty()) m_view->Hide();

  // The handlers below keep a copy of this token, because they live as long as the dialog, which
  // may be longer than this object. They test *self before they touch a member; Close sets it to
  // null.
  m_self = std::make_shared<CScreenWnd*>(this);
  const std::shared_ptr<CScreenWnd*> self = m_self;
  // The char hook sees a key before the focused control does. A key that HandleKey does not use is
  // skipped, so it goes on to that control as usual.
  m_dialog->Bind(wxEVT_CHAR_HOOK, [this, self](wxKeyEvent& event) {
    if (!*self || !HandleKey(event)) event.Skip();
  });
  // Once the screen has ended, the default handling applies. While it runs, closing the window
  // means Stop and needs the same confirmation; a refusal vetoes the event where the system allows
  // it.
  m_dialog->Bind(wxEVT_CLOSE_WINDOW, [this, self](wxCloseEvent& event) {
    if (!*self || !m_running) {
      event.Skip();
      return;
    }
    if (ConfirmStop()) EndScreen(kStop);
    else if (event.CanVeto()) event.Veto();
  });
  m_dialog->Bind(wxEVT_MOVE, [this, self](wxMoveEvent& event) {
    // While it runs the window keeps its place.
    if (*self && m_running && m_dialog && m_dialog->GetPosition() != m_targetRect.GetPosition())
      m_dialog->Move(m_targetRect.GetPosition());
    event.Skip();
  });
  m_dialog->Bind(
      wxEVT_MENU,
      [this, self](wxCommandEvent&) {
        if (*self) ClearAnswersOf(m_menuTarget);
      },
      ui::WxId(kClearAnswers));

  // LoadAnswers needs the controls and may set their positions, as the test window does.
  // BuildTabOrder reads those positions and sets the first focus, so it comes last.
  CreateControls();
  LoadAnswers();
  BuildTabOrder();
  m_dialog->SetPosition(target.GetPosition());
  return true;
}

// Question id 0 marks an element that belongs to no question. Callers must expect null for it, for
// an unknown id and for a window without a questionnaire.
const CQuestion* CScreenWnd::QuestionOfElement(const CElement& element) const {
  const CQuestion* question = nullptr;
  if (!m_pQuestionnaire || element.GetCodeQuestion() == 0) return nullptr;
  return m_pQuestionnaire->FindQuestionById(element.GetCodeQuestion(), question) ? question : nullptr;
}

// Goes through the controls at the position and returns the first question found. Position -1
// matches nothing, even though unattached controls carry it.
const CQuestion* CScreenWnd::QuestionOfPosition(int position) const {
  for (const auto& [index, control] : m_controls)
    if (control.m_position == position && position != -1)
      if (const CQuestion* q = QuestionOfElement(ElementOf(control))) return q;
  return nullptr;
}

// A control refers to its element by index, so the screen's elements must keep their order while
// the window is open.
CElement& CScreenWnd::ElementOf(const SScreenControl& control) const { return *m_screen->GetAdrElement(control.m_element); }

// Returns null when the element cannot have a control, for instance an open entry or a list
// without its question. CreateControls then leaves it out of both maps and its m_disabled flag
// stays true.
wxWindow* CScreenWnd::CreateControl(int index, CElement& e) {
  wxWindow* parent = m_view;
  const wxRect rect = PixelRect(e);
  const CQuestion* question = QuestionOfElement(e);
  // Two numberings are in use: for element 4, combos, lists and responses get 1004, while labels,
  // entries and buttons are handed the bare index 4.
  const int id = 1000 + index;
  // The designer's trackers are drawn with the same looks.
  const SElementLooks looks = LooksOf(e, index, m_pQuestionnaire, ScreenWindowServices().picture);
  const SElementLook& look = looks.m_element;
  const SEntryLook& entry = looks.m_entry;
  switch (e.GetType()) {
    case kElemLabel: return new CControlStatic(parent, index, rect, look);
    case kElemNumeric:
    case kElemRank: return new CControlOpen(parent, index, rect, entry, true, false);
    case kElemOpen: {
      if (!question) return nullptr;
      auto* open = new CControlOpen(parent, index, rect, entry, e.m_lines == 1, question->m_upperCase);
      // The finder is attached when the question names both a base and a query; with one of them
      // empty the entry stays a plain text box.
      if (!question->m_fastFinderBase.empty() && !question->m_fastFinderQuery.empty())
        open->SetFinder(std::make_unique<CFastFinder>(TranslateText(question->m_fastFinderBase),
                                                      TranslateText(question->m_fastFinderQuery), e.m_mmInControl));
      return open;
    }
    case kElemFastFinder: {
      auto* open = new CControlOpen(parent, index, rect, entry, true, false);
      // Without a question this is an ordinary entry. Without an engine, language 0 is used.
      if (question)
        open->SetFinder(std::make_unique<CFastFinder>(*question, GetEngine() ? GetEngine()->GetLanguage() : 0,
                                                      e.m_mmInControl));
      return open;
    }
    case kElemResponseFilter: {
      if (!question) return nullptr;
      auto* open = new CControlOpen(parent, index, rect, entry, true, false);
      // What is typed here narrows a list: OnTextChanged returns for this kind before it stores
      // anything.
      open->SetFilterEntry(true);
      return open;
    }
    case kElemOtherCombo:
    case kElemResponseCombo:
    case kElemHierarchicalCombo: {
      auto* combo = new CControlCombo(parent, id, rect, e.GetType());
      return combo;
    }
    case kElemResponseList:
    case kElemHierarchicalList: {
      if (!question) return nullptr;
      // A hierarchical list takes a single choice even for a multiple question, since there it
      // selects a level and not an answer.
      const bool multiple = e.GetType() == kElemResponseList && question->EstCommeUneMultiple();
      return new CControlList(parent, id, rect, e.GetType(), multiple, e.m_sortItems);
    }
    case kElemGauge: return new CControlGauge(parent, index, rect, e.m_showTicks);
    case kElemDate:
    case kElemTime: return new CControlDateTime(parent, index, rect, e.GetType() == kElemTime);
    case kElemRecording: {
      auto* recording = new CControlRecording(parent, rect, e.m_allowPause, e.m_backColour);
      return recording;
    }
    case kElemGeoButton:
    case kElemActionButton: return new CControlButton(parent, index, rect, e.GetLibelle());
    case kElemStopwatch:
      return new CControlStopWatch(parent, index, rect, question ? question->m_length : 0, e.m_textColour,
                                   e.m_backColour);
    case kElemBroadcast: return new CControlBroadcast(parent, rect, e.m_backColour);
    case kElemResponseBlock: return nullptr;  // made by CreateBlock
    // Any type not named above becomes a response control, including the single, multiple and
    // no-answer kinds.
    default: {
      return new CControlResponse(parent, id, rect, looks.m_response);
    }
  }
}

// Works in passes. It makes the windows and enters them in the maps, fills combos and lists,
// closes vertical gaps if the screen asks for it, sets the scroll size, puts the windows at their
// final places and starts the first automatic medium. Filling comes after the first pass because
// it looks controls up by window.
void CScreenWnd::CreateControls() {
  const int count = m_screen->GetNbreElement();
  // An element counts as disabled until its window exists, so hidden, deleted and unsupported
  // elements keep the flag.
  m_disabled.assign(static_cast<std::size_t>(count), true);
  wxRect bounds(0, 0, 200, 100);
  for (int i = 0; i < count; ++i) {
    CElement& e = *m_screen->GetAdrElement(i);
    if (e.m_hidden || e.EstSupprime()) continue;
    wxWindow* window = nullptr;
    if (e.GetType() == kElemResponseBlock) {
      // The block is prepared before BlockCellsOf reads its cells. If that yields no cells, window
      // stays null and the block is left out.
      PrepareResponseBlock(e);
      std::vector<SBlockCell> cells;
      std::vector<int> rowBounds, columnBounds;
      if (BlockCellsOf(e, cells, rowBounds, columnBounds)) {
        // The panes inside a block work through these hooks: they share this window's m_answers by
        // pointer and use its storing, text and action methods, so an answer given in a block
        // takes the same path as one given outside.
        SBlockScreen hooks;
        hooks.m_answers = &m_answers;
        hooks.m_storePosition = [this](int position, bool report) { return StorePosition(position, report); };
        hooks.m_textChanged = [this](CControlOpen& entry) { OnTextChanged(entry); };
        hooks.m_doAction = [this](int action) { DoAction(action); };
        // A pane's combo is filled before the block is known by its window.
        std::vector<int> panePositions;
        // Copied out before cells is moved into the block below. The lambda keeps its own copy and
        // ignores a pane number outside it.
        for (const SBlockCell& cell : cells) panePositions.push_back(cell.m_pane.m_position);
        hooks.m_fillCombo = [this, panePositions, question = e.GetCodeQuestion()](CControlCombo& combo, int pane) {
          if (pane >= 0 && pane < static_cast<int>(panePositions.size()))
            FillResponseCombo(combo, question, panePositions[static_cast<std::size_t>(pane)]);
        };
        const wxRect rect = PixelRect(e);
        window = new CControlResponseBlock(m_view, i, rect.GetPosition(), std::move(cells), std::move(rowBounds),
                                           std::move(columnBounds), std::move(hooks));
      }
    } else {
      window = CreateControl(i, e);
    }
    if (!window) continue;
    SScreenControl control{i, e.GetType(), e.m_interviewPosition, window};
    // Both maps are filled here, and ControlOf relies on it: a window known to m_byWindow must
    // have its entry in m_controls.
    m_controls[i] = control;
    m_byWindow[window] = i;
    m_disabled[static_cast<std::size_t>(i)] = false;
    bounds.Union(window->GetRect());
  }
  // Controls that need the map: fills and the semi-open list hidden at first.
  for (auto& [index, control] : m_controls) {
    CElement& e = ElementOf(control);
    // FillCombo and FillList find their control through ControlOf and return without filling when
    // the window is not in the maps yet.
    if (auto* combo = dynamic_cast<CControlCombo*>(control.m_window)) {
      if (control.m_kind == kElemOtherCombo) {
        // The semi-open combo stays hidden until its companion response is ticked; ReadComboAnswer
        // then shows it.
        FillSemiOpenCombo(*combo);
        combo->Hide();
      } else {
        FillCombo(*combo);
      }
    } else if (auto* list = dynamic_cast<CControlList*>(control.m_window)) {
      if (const CQuestion* q = QuestionOfElement(e)) FillList(*list, *q);
    } else if (auto* date = dynamic_cast<CControlDateTime*>(control.m_window)) {
      (void)date;
    } else if (auto* recording = dynamic_cast<CControlRecording*>(control.m_window)) {
      if (e.m_startRecordingAtOnce) recording->RequestRecording();
    }
  }
  // The new tops are written into the screen's own elements, so the CEcran given to the
  // constructor keeps them after the window closes. Hidden elements are passed to
  // CloseVerticalGaps too, because the layout is indexed by element number.
  if (m_screen->m_shiftElementsUp) {
    std::vector<SLayoutElement> layout(static_cast<std::size_t>(m_screen->GetNbreElement()));
    for (int i = 0; i < m_screen->GetNbreElement(); ++i) {
      const CElement& e = *m_screen->GetAdrElement(i);
      layout[static_cast<std::size_t>(i)] = {e.GetType(), e.m_interviewPosition, e.m_rect.m_x, e.m_rect.m_y,
                                             e.m_rect.m_height};
    }
    if (CloseVerticalGaps(layout))
      for (int i = 0; i < m_screen->GetNbreElement(); ++i)
        m_screen->GetAdrElement(i)->m_rect.m_y = layout[static_cast<std::size_t>(i)].m_top;
  }
  // GetRight and GetBottom name the last pixel inside, hence the + 1, and 80 pixels of margin
  // follow. With no controls the starting 200 by 100 rectangle gives 199 + 1 + 80 = 280 by 180.
  m_scrollSize = wxSize(bounds.GetRight() + 1 + 80, bounds.GetBottom() + 1 + 80);
  m_view->SetVirtualSize(m_scrollSize);
  // Element tops may have moved since the windows were made, so they are placed again. A response
  // block is moved but not resized: it was created from a position and its row and column bounds,
  // not from the element's size.
  for (auto& [index, control] : m_controls) {
    if (control.m_kind == kElemResponseBlock) {
      control.m_window->Move(PixelRect(ElementOf(control)).GetPosition());
      continue;
    }
    const wxRect rect = PixelRect(ElementOf(control));
    control.m_window->SetSize(rect);
    if (auto* stopwatch = dynamic_cast<CControlStopWatch*>(control.m_window)) stopwatch->LayoutChildren();
  }
  // Looks for the first visible element whose medium starts by itself and stops there, so one
  // medium at most is started. Labels and broadcasts are passed over.
  for (int i = 0; i < m_screen->GetNbreElement(); ++i) {
    const CElement& e = *m_screen->GetAdrElement(i);
    if (!e.m_hidden && e.GetResource() != -1 && e.m_startWhenLoaded &&
        e.GetType() != kElemLabel && e.GetType() != kElemBroadcast) {
      // Pictures are shown, not played.
      if (m_pQuestionnaire && e.GetResource() < m_pQuestionnaire->GetResourceCount() &&
          m_pQuestionnaire->GetResource(e.GetResource()).GetType() == CMediaResource::kPicture)
        continue;
      PlayElementMedia(i);
      break;
    }
  }
}

void CScreenWnd::BuildTabOrder() {
  // Indexed by element number, as TabOrder and FocusOrder return element numbers. Elements without
  // a control keep a default entry.
  std::vector<SLayoutElement> layout(static_cast<std::size_t>(m_screen->GetNbreElement()));
  for (const auto& [index, control] : m_controls) {
    const CElement& e = ElementOf(control);
    layout[static_cast<std::size_t>(index)] = {control.m_kind, control.m_position, e.m_rect.m_x, e.m_rect.m_y,
                                               e.m_rect.m_height};
  }
  const std::vector<int> order = TabOrder(layout, m_screen->m_tabOrder == 1);
  wxWindow* previous = nullptr;
  for (int index : order) {
    wxWindow* w = ControlWindow(index);
    if (!w) continue;
    // Each window is placed behind the one before it; the first has no predecessor and stays where
    // it is.
    if (previous) w->MoveAfterInTabOrder(previous);
    previous = w;
  }
  m_focusOrder = ::duvodi::FocusOrder(layout, order);
  // The codes a respondent can type to tick a response. They are kept on the element, where
  // OnTypedCharacter compares them with the keys typed.
  const std::vector<std::string> codes = EntryCodes(layout, order);
  for (const auto& [index, control] : m_controls)
    if (control.m_kind == kElemSingle || control.m_kind == kElemMultiple)
      ElementOf(control).SetCodeSaisie(codes[static_cast<std::size_t>(index)]);
  // A null start means the first question that can take the focus. The false keeps the screen open
  // when there is none.
  FocusNextQuestion(nullptr, false);
}

const SScreenControl* CScreenWnd::FindControl(std::int16_t kind, int position) const {
  for (const auto& [index, control] : m_controls)
    if (control.m_kind == kind && control.m_position == position) return &control;
  return nullptr;
}

// Null or unknown windows give null, which callers use as their test. The pointer leads into
// m_controls and is good until Close empties it.
const SScreenControl* CScreenWnd::ControlOf(const wxWindow* window) const {
  const auto it = m_byWindow.find(window);
  return it == m_byWindow.end() ? nullptr : &m_controls.at(it->second);
}

wxWindow* CScreenWnd::ControlWindow(int elementIndex) const {
  const auto it = m_controls.find(elementIndex);
  return it == m_controls.end() ? nullptr : it->second.m_window;
}

std::vector<const SScreenControl*> CScreenWnd::ControlsAt(int position) const {
  std::vector<const SScreenControl*> out;
  for (const auto& [index, control] : m_controls)
    if (control.m_position == position) out.push_back(&control);
  return out;
}

// Finds the block whose panes hold the position. GetNumericText and GetOpenText ask here first,
// because a pane's entry is reached through its block and not through FindControl.
CControlResponseBlock* CScreenWnd::BlockCovering(int position) const {
  for (const auto& [index, control] : m_controls)
    if (auto* block = dynamic_cast<CControlResponseBlock*>(control.m_window))
      if (block->HasPosition(position)) return block;
  return nullptr;
}

bool CScreenWnd::CanTakeFocus(const SScreenControl& control) const {
  return control.m_kind != kElemLabel && !ElementOf(control).m_readOnly && control.m_window->IsEnabled() &&
         control.m_window->IsShown();
}

// Gives NextQuestionFocus the layout, the focus order and what can take the focus now, and starts
// after the element of `from`, or at -1 when there is none. If no question is left, nextIfNone
// leaves forward through DoAction(1), but not when `from` is null. With a block next, the block
// chooses the pane.
void CScreenWnd::FocusNextQuestion(wxWindow* from, bool nextIfNone) {
  std::vector<SLayoutElement> layout(static_cast<std::size_t>(m_screen->GetNbreElement()));
  std::vector<bool> can(layout.size(), false);
  for (const auto& [index, control] : m_controls) {
    layout[static_cast<std::size_t>(index)].m_kind = control.m_kind;
    layout[static_cast<std::size_t>(index)].m_position = control.m_position;
    can[static_cast<std::size_t>(index)] = CanTakeFocus(control);
  }
  const SScreenControl* source = ControlOf(from);
  const int next = NextQuestionFocus(layout, m_focusOrder, can, source ? source->m_element : -1);
  if (next < 0) {
    if (nextIfNone && from) DoAction(1);
    return;
  }
  wxWindow* w = ControlWindow(next);
  EnsureVisible(w);
  if (auto* block = dynamic_cast<CControlResponseBlock*>(w)) block->FocusNextQuestion(-1, false);
  else w->SetFocus();
}

// Scrolls vertically by as little logic as possible: the element's layout rectangle is compared
// with the visible strip, and x is kept. A control that is not in the maps is ignored.
void CScreenWnd::EnsureVisible(wxWindow* control) {
  if (!m_view || !control) return;
  const SScreenControl* c = ControlOf(control);
  if (!c) return;
  const wxRect rect = PixelRect(ElementOf(*c));
  int ppuX = 1, ppuY = 1, x = 0, y = 0;
  m_view->GetScrollPixelsPerUnit(&ppuX, &ppuY);
  m_view->GetViewStart(&x, &y);
  // Guards the division below when the view does not scroll vertically.
  if (ppuY <= 0) return;
  int top = y * ppuY;
  const int h = m_viewRect.height;
  int virtualH = 0;
  m_view->GetVirtualSize(nullptr, &virtualH);
  // With 10 pixels per unit, view start 20 and height 300, the strip runs from 200 to 500. An
  // element from 480 to 509 sticks out below, so top becomes 480 and the view scrolls to unit 48.
  // An element starting at 55 lies above, and 55 / 10 gives unit 5: rounding down keeps its upper
  // edge in sight.
  if (rect.GetTop() > top + h || rect.GetBottom() > top + h) top = std::min(rect.GetTop(), virtualH);
  if (rect.GetTop() < top) top = std::max(0, rect.GetTop());
  if (top != y * ppuY) {
    m_view->Scroll(x, top / ppuY);
    m_view->Refresh();
  }
}

// Carries out a toolbar or key action. For 0 to 5 BeforeLeaving runs before the confirmation, so
// also when the answer is no and the screen stays; 6 and 8 call it after a yes. Other numbers do
// nothing.
void CScreenWnd::DoAction(int action) {
  auto leave = [this](bool confirmed, int code) {
    if (confirmed) EndScreen(code);
  };
  switch (action) {
    case 0:
      // With m_toolbarOption at 0 there is no going back, and Page Up is covered too because it
      // comes through here.
      if (m_toolbarOption == 0) return;
      BeforeLeaving();
      leave(ConfirmPrevious(), kPrevious);
      break;
    case 1:
      BeforeLeaving();
      leave(ConfirmNext(), kNext);
      break;
    case 2:
      BeforeLeaving();
      leave(ConfirmStop(), kStop);
      break;
    case 3:
      BeforeLeaving();
      leave(ConfirmNewInterview(), kNewInterview);
      break;
    case 4:
      BeforeLeaving();
      leave(ConfirmGoTo(), kGoTo);
      break;
    case 5:
      BeforeLeaving();
      leave(ConfirmDebug(), kDebug);
      break;
    case 6: {
      // The toolbar's save button keeps the interview in memory (action 7);
      // the screen stays.
      if (ConfirmSave()) {
        BeforeLeaving();
        EndScreen(kSave);
      } else {
        ConfirmAction7();
      }
      break;
    }
    case 7: ConfirmAction7(); break;
    case 8:
      if (ConfirmAction8()) {
        BeforeLeaving();
        EndScreen(kAction8);
      }
      break;
    default: break;
  }
}

// Stops media and stopwatches, then records the result before EndModal lets ShowModal return. When
// the screen ends while it is still being built there is no loop to end; clearing m_running is
// then what keeps RunModalLoop from showing it.
void CScreenWnd::EndScreen(int code) {
  if (ScreenWindowServices().stopPlaying) ScreenWindowServices().stopPlaying();
  else if (g_player) g_player->Stop();
  for (auto& [index, control] : m_controls)
    if (auto* stopwatch = dynamic_cast<CControlStopWatch*>(control.m_window)) stopwatch->Stop();
  m_result = code;
  if (m_inLoop && m_dialog && m_dialog->IsModal()) m_dialog->EndModal(code);
  m_running = false;
}

void CScreenWnd::PlayElementMedia(int elementIndex) {
  if (elementIndex < 0 || elementIndex >= m_screen->GetNbreElement() || !m_pQuestionnaire) return;
  const CElement& e = *m_screen->GetAdrElement(elementIndex);
  // Covers -1, which stands for no resource, as well as an index past the questionnaire's list.
  if (e.GetResource() < 0 || e.GetResource() >= m_pQuestionnaire->GetResourceCount()) return;
  const std::string path = m_pQuestionnaire->GetResource(e.GetResource()).GetPath();
  // An installed play service replaces the built-in player altogether.
  if (ScreenWindowServices().play) {
    ScreenWindowServices().play(m_dialog, path, e.m_fullScreen);
    return;
  }
  // The player is shared by the screens through g_player but is created under the current dialog,
  // so it goes when that dialog is destroyed.
  if (!g_player) {
    auto* player = new testrun::CPlayMediaWnd();
    if (!player->Create(m_dialog)) {
      player->Destroy();
      return;  // the next call tries again
    }
    g_player = player;
    // Destroy events also come up from child windows, so the sender is compared before the global
    // is cleared. Without this handler g_player would point to a deleted window when the next
    // screen plays something.
    player->Bind(wxEVT_DESTROY, [player](wxWindowDestroyEvent& ev) {
      if (ev.GetWindow() == player) g_player = nullptr;
      ev.Skip();
    });
  }
  g_player->Play(path, e.m_fullScreen);
}

// Returns true when the key has been used up. Media playing comes first, then the keys that leave
// the screen, then whatever has the focus; the order decides who gets a key that several could
// use.
bool CScreenWnd::HandleKey(wxKeyEvent& event) {
  const int key = event.GetKeyCode();
  const bool playing = ScreenWindowServices().isPlaying ? ScreenWindowServices().isPlaying()
                                                        : (g_player && g_player->IsShown());
  if (playing) {
    // While something plays, Escape stops it and does not stop the screen. Other keys are passed
    // on, so Page Up and Page Down do not leave the screen either.
    if (key != WXK_ESCAPE) return false;
    if (ScreenWindowServices().stopPlaying) ScreenWindowServices().stopPlaying();
    else if (g_player) {
      g_player->Stop();
      g_player->Hide();
    }
    return true;
  }
  if (key == WXK_ESCAPE) {
    DoAction(2);
    return true;
  }
  if (key == WXK_PAGEUP) {
    DoAction(0);
    return true;
  }
  if (key == WXK_PAGEDOWN) {
    DoAction(1);
    return true;
  }
  wxWindow* focus = wxWindow::FindFocus();
  // Inside a response block the block moves and answers itself.
  for (wxWindow* w = focus; w; w = w->GetParent())
    if (dynamic_cast<CControlResponseBlock*>(w)) return false;
  // A picker's own parts report the picker.
  const SScreenControl* f = nullptr;
  // The focus may sit on a child of a composite control, so the parents are tried until one is a
  // known control. f is null when none is.
  for (wxWindow* w = focus; w && !f; w = w->GetParent()) f = ControlOf(w);
  const bool isResponse = f && dynamic_cast<CControlResponse*>(f->m_window);
  const bool isCombo = f && dynamic_cast<CControlCombo*>(f->m_window);
  const bool isEntry = f && dynamic_cast<CControlOpen*>(f->m_window);
  // On a response or combo, Enter stores the answer and moves on; a refused answer keeps the focus
  // where it is. Elsewhere, except in an entry, it goes to the first question that can take the
  // focus.
  if (key == WXK_RETURN || key == WXK_NUMPAD_ENTER) {
    if (isResponse || isCombo) {
      if (StorePosition(f->m_position, true)) FocusNextQuestion(f->m_window, true);
      return true;
    }
    if (isEntry) return false;  // the entry reports Enter itself (1035)
    FocusNextQuestion(nullptr, true);
    return true;
  }
  // Tab, arrows and typed codes are handled here for responses; other controls get these keys
  // themselves. Past this line f is not null.
  if (!isResponse) return false;
  auto step = [&](bool forward) {
    const auto at = std::find(m_focusOrder.begin(), m_focusOrder.end(), f->m_element);
    if (at == m_focusOrder.end()) return;
    const int n = static_cast<int>(m_focusOrder.size());
    int i = static_cast<int>(at - m_focusOrder.begin());
    for (int k = 0; k < n; ++k) {
      // Adding n - 1 is a step back without a negative remainder: from place 0 of 5, (0 + 4) % 5
      // is 4. The loop runs at most n times, so it ends even when nothing can take the focus.
      i = (i + (forward ? 1 : n - 1)) % n;
      const SScreenControl& c = m_controls.at(m_focusOrder[static_cast<std::size_t>(i)]);
      if (CanTakeFocus(c)) {
        EnsureVisible(c.m_window);
        c.m_window->SetFocus();
        return;
      }
    }
  };
  auto nearest = [&](int dx, int dy) {
    const CElement& from = ElementOf(*f);
    double best = 1e207;
    const SScreenControl* found = nullptr;
    for (int index : m_focusOrder) {
      // The focus order must name only elements that have a control, since at throws for others.
      const SScreenControl& c = m_controls.at(index);
      if (&c == f || !CanTakeFocus(c)) continue;
      const CElement& e = ElementOf(c);
      // Compares left edges for left and right, top edges for up and down; an element level with
      // the current one does not count.
      const bool side = dx < 0 ? e.m_rect.m_x < from.m_rect.m_x
                        : dx > 0 ? e.m_rect.m_x > from.m_rect.m_x
                        : dy < 0 ? e.m_rect.m_y < from.m_rect.m_y
                                 : e.m_rect.m_y > from.m_rect.m_y;
      if (!side) continue;
      const double ddx = e.m_rect.m_x - from.m_rect.m_x, ddy = e.m_rect.m_y - from.m_rect.m_y;
      // The squared distance is enough for comparing. Moving right, an element 10 to the right
      // scores 100 and one 6 right and 5 down scores 61, so the second wins although it is on
      // another row. On a tie the earlier one in the focus order stays.
      const double d = ddx * ddx + ddy * ddy;
      if (d < best) {
        best = d;
        found = &c;
      }
    }
    f->m_window->Refresh();
    if (!found) {
      // Nothing lies on that side, so the arrow acts like Tab: right and down step forward, left
      // and up step back.
      step(dx > 0 || dy > 0);
      return;
    }
    EnsureVisible(found->m_window);
    found->m_window->SetFocus();
  };
  switch (key) {
    case WXK_TAB: step(!event.ShiftDown()); return true;
    case WXK_LEFT: nearest(-1, 0); return true;
    case WXK_RIGHT: nearest(1, 0); return true;
    case WXK_UP: nearest(0, -1); return true;
    case WXK_DOWN: nearest(0, 1); return true;
    default: break;
  }
  const wxChar c = event.GetUnicodeKey();
  // Printable ASCII without Ctrl or Alt; anything else stays with the default handling.
  if (c >= 32 && c < 127 && !event.ControlDown() && !event.AltDown()) {
    OnTypedCharacter(f->m_window, static_cast<char>(c));
    return true;
  }
  return false;
}

void CScreenWnd::OnEnterOrTab(bool enter) {
  wxWindow* focus = wxWindow::FindFocus();
  const SScreenControl* f = ControlOf(focus);
  if (!f) return;
  if (dynamic_cast<CControlOpen*>(f->m_window)) {
    // A refused answer keeps the focus in the entry. After the last question Enter leaves the
    // screen forward, while Tab leaves things as they are.
    if (StorePosition(f->m_position, true)) FocusNextQuestion(f->m_window, enter);
  } else if (dynamic_cast<CControlGauge*>(f->m_window)) {
    StorePosition(f->m_position, true);
  }
}

// ---- answers ---------------------------------------------------------------

void CScreenWnd::Repaint(const SScreenControl& control) {
  // A transparent control shows the view behind it, so that area is redrawn first; otherwise the
  // old tick would remain under the new one.
  if (!ElementOf(control).m_transparent || !m_view) {
    control.m_window->Refresh();
    return;
  }
  m_view->RefreshRect(control.m_window->GetRect(), true);
  control.m_window->Refresh();
}

// Besides reading, this shows or hides the list, so calling it has a visible effect. It gives -3
// when there is no such list, nothing is selected, or the item chosen is the one for a new text,
// which has value 0.
std::int32_t CScreenWnd::ReadComboAnswer(int position, bool show) {
  const SScreenControl* c = FindControl(kElemOtherCombo, position);
  if (!c) return -3;
  auto* combo = static_cast<CControlCombo*>(c->m_window);
  combo->Show(show);
  const int item = combo->GetSelection();
  if (item == wxNOT_FOUND) return -3;
  const std::int32_t value = combo->GetItemValue(item);
  return value == 0 ? -3 : value;
}

std::int32_t CScreenWnd::ResponseValue(const SScreenControl& control, bool show) {
  // Code -3 marks the companion response of a semi-open question: its real value is whatever its
  // list has selected.
  const std::int32_t code = ElementOf(control).GetCodeModalite();
  return code == -3 ? ReadComboAnswer(control.m_position, show) : code;
}

void CScreenWnd::EnableEntries(int position, bool enable) {
  for (const SScreenControl* c : ControlsAt(position))
    if (c->m_kind == kElemNumeric || c->m_kind == kElemOpen || c->m_kind == kElemRank) c->m_window->Enable(enable);
}

// Gathers the position's responses and their ticks, lets ClickResponse work out the new ticks and
// answers, then applies the difference to the controls and stores the result. group and states run
// in parallel, so index means the same response in both.
void CScreenWnd::OnResponseClicked(wxWindow* window) {
  const SScreenControl* clicked = ControlOf(window);
  if (!clicked || !dynamic_cast<CControlResponse*>(clicked->m_window)) return;
  const int position = clicked->m_position;
  auto* response = static_cast<CControlResponse*>(clicked->m_window);
  std::vector<const SScreenControl*> group;
  std::vector<SResponseControl> states;
  int index = -1;
  for (const SScreenControl* c : ControlsAt(position)) {
    auto* r = dynamic_cast<CControlResponse*>(c->m_window);
    if (!r || !IsResponseKind(c->m_kind)) continue;
    if (c == clicked) index = static_cast<int>(group.size());
    group.push_back(c);
    // The tick has not changed yet, so the coming state is worked out here: clicking an unticked
    // companion response has to open its list.
    const bool willTick = c == clicked ? !r->IsTicked() : false;
    states.push_back({c->m_kind, c->m_kind == kElemNoAnswerButton ? 0 : ResponseValue(*c, c == clicked && willTick),
                      r->IsTicked()});
  }
  if (index < 0) return;
  bool entriesDisabled = false;
  if (!ClickResponse(m_answers, position, states, index, &entriesDisabled)) return;
  for (std::size_t i = 0; i < group.size(); ++i) {
    auto* r = static_cast<CControlResponse*>(group[i]->m_window);
    // Untouched responses are left alone, which spares them a repaint.
    if (r->IsTicked() == states[i].m_ticked) continue;
    r->SetTicked(states[i].m_ticked);
    // The companion response's list goes with its tick.
    if (ElementOf(*group[i]).GetCodeModalite() == -3 && !states[i].m_ticked) ReadComboAnswer(position, false);
    Repaint(*group[i]);
  }
  // The tick is already the new one here, so the entries are locked while "no answer" is ticked
  // and freed when it is taken off.
  if (clicked->m_kind == kElemNoAnswerButton) EnableEntries(position, !response->IsTicked());
  m_answers.MarkChanged(position);
  // Stored without reporting: a click may be one of several, and a message after each would
  // interrupt the respondent.
  StorePosition(position, false);
  if (clicked->m_kind == kElemSingle || clicked->m_kind == kElemMultiple) EnsureVisible(clicked->m_window);
}

// Collects characters until they are as many as in the focused response's own code, then looks for
// the response at that position with exactly this code. With two-character codes, "0" waits and
// "07" is compared. The buffer is emptied whether or not a match is found, so a wrong code does
// not spoil the next. A single-choice match moves on to the next question.
void CScreenWnd::OnTypedCharacter(wxWindow* window, char c) {
  const SScreenControl* control = ControlOf(window);
  if (!control) return;
  m_typedCode.push_back(c);
  if (m_typedCode.size() < ElementOf(*control).m_codeSaisie.size()) return;
  const std::string typed = m_typedCode;
  m_typedCode.clear();
  for (const SScreenControl* candidate : ControlsAt(control->m_position)) {
    if ((candidate->m_kind != kElemSingle && candidate->m_kind != kElemMultiple) ||
        ElementOf(*candidate).m_codeSaisie != typed)
      continue;
    wxWindow* target = candidate->m_window;
    const bool exclusive = candidate->m_kind == kElemSingle;
    target->SetFocus();
    OnResponseClicked(target);
    if (exclusive) FocusNextQuestion(target, true);
    return;
  }
}

void CScreenWnd::ShowContextMenu(wxWindow* control) {
  if (!ControlOf(control) || !m_dialog) return;
  // Set before the menu opens, because the command handler bound in CreateScreenWindow reads it to
  // know whose answers to clear.
  m_menuTarget = control;
  wxMenu menu;
  if (!ui::BuildPopupMenu(menu, platform::strings::CommandTable(), kScreenMenu, 0))
    menu.Append(ui::WxId(kClearAnswers), wxString::FromUTF8("&Effacer les réponses"));
  m_dialog->PopupMenu(&menu);
}

// Resets the controls on view, then m_answers, then stores the position. Kinds not listed return
// early, with nothing cleared or stored.
void CScreenWnd::ClearAnswersOf(wxWindow* window) {
  const SScreenControl* control = ControlOf(window);
  if (!control) return;
  const int position = control->m_position;
  switch (control->m_kind) {
    case kElemSingle:
    case kElemMultiple:
      for (const SScreenControl* c : ControlsAt(position)) {
        auto* r = dynamic_cast<CControlResponse*>(c->m_window);
        if (!r || (c->m_kind != kElemSingle && c->m_kind != kElemMultiple) || !r->IsTicked()) continue;
        r->SetTicked(false);
        // An unticked companion response takes its list away with it.
        if (ElementOf(*c).GetCodeModalite() == -3) ReadComboAnswer(position, false);
        Repaint(*c);
      }
      break;
    case kElemOtherCombo:
    case kElemResponseCombo: static_cast<CControlCombo*>(control->m_window)->SetSelection(wxNOT_FOUND); break;
    case kElemResponseList: {
      auto* list = static_cast<CControlList*>(control->m_window);
      list->Model().ClearChecks();
      list->Refresh();
      break;
    }
    default: return;
  }
  // Cleared means no answer at all: never -1, which the engine keeps as
  // "don't know".
  m_answers.Clear(position, control->m_kind);
  m_answers.MarkChanged(position);
  StorePosition(position, false);
}

// Fills codes with the question's responses and returns a mask of the same length, where a value
// other than 0 means the response is left out. Without an engine, or at position -1, nothing is
// left out.
std::vector<std::uint8_t> CScreenWnd::LinkMask(const CQuestion& question, int position,
                                               std::vector<std::int32_t>& codes) {
  question.DonnerCodeModalites(codes, question.m_linkType != 0);
  std::vector<std::uint8_t> mask(codes.size(), 0);
  if (CMasqueSaisie* engine = GetEngine(); engine && position >= 0 && !codes.empty())
    mask = engine->IntegrerLiaison(position, codes);
  // Callers index the mask by code, so it is brought to the same length; added places are 0 and
  // keep their response.
  mask.resize(codes.size(), 0);
  return mask;
}

// Built on the first request for a question and kept by question id, since filters ask for it
// again at each change.
const SLevelTable& CScreenWnd::LevelTable(const CQuestion& question) {
  auto it = m_levelTables.find(question.GetCodeQuestion());
  if (it == m_levelTables.end()) it = m_levelTables.emplace(question.GetCodeQuestion(), SLevelTable::Build(question)).first;
  return it->second;
}

namespace {
int FilterLevel(const CElement& e) { return e.m_level; }
}  // namespace

void CScreenWnd::FillResponseCombo(CControlCombo& combo, std::int32_t questionId, int position) {
  const CQuestion* question = nullptr;
  if (!m_pQuestionnaire || !m_pQuestionnaire->FindQuestionById(questionId, question) || !question) return;
  std::vector<std::int32_t> codes;
  // codes, mask and items correspond place by place, which holds because both lists are fetched
  // with the same link flag. Codes 1, 2, 3 with mask 0, 1, 0 give a combo with 1 and 3.
  const std::vector<std::uint8_t> mask = LinkMask(*question, position, codes);
  combo.Empty();
  // The same responses as the mask, the linked ones included.
  std::vector<CModalite*> items;
  question->DonnerModalites(items, question->m_linkType != 0);
  for (std::size_t i = 0; i < codes.size() && i < items.size(); ++i)
    if (!mask[i]) combo.AddItem(items[i]->GetShortCaption(), codes[i]);
  // The objects in items belong to this method and are deleted after their captions have been
  // used.
  CObjet::DeleteArray(items);
}

void CScreenWnd::FillCombo(CControlCombo& combo) {
  const SScreenControl* c = ControlOf(&combo);
  if (!c) return;
  const CQuestion* question = QuestionOfElement(ElementOf(*c));
  if (!question) return;
  std::vector<std::int32_t> codes;
  const std::vector<std::uint8_t> mask = LinkMask(*question, c->m_position, codes);
  combo.Empty();
  if (c->m_kind == kElemResponseCombo) {
    FillResponseCombo(combo, question->GetCodeQuestion(), c->m_position);
  } else if (c->m_kind == kElemHierarchicalCombo) {
    for (const std::string& text : LevelTable(*question).FilterTexts(std::max(0, FilterLevel(ElementOf(*c))), mask))
      combo.AddItem(text, 0);
    // The empty item lets the respondent lift the filter at this level: its text is "", the same
    // as when nothing is selected.
    combo.AddItem("", 0);
  }
}

void CScreenWnd::FillList(CControlList& list, const CQuestion& question) {
  const SScreenControl* c = ControlOf(&list);
  if (!c) return;
  std::vector<std::int32_t> codes;
  const std::vector<std::uint8_t> mask = LinkMask(question, c->m_position, codes);
  // The control has two models: a hierarchical list shows level texts from FilterModel, other
  // lists show responses from Model.
  if (list.GetKind() == kElemHierarchicalList) {
    list.FilterModel().SetTexts(LevelTable(question).FilterTexts(std::max(0, FilterLevel(ElementOf(*c))), mask), "");
    list.Refresh();
    return;
  }
  std::vector<SListResponse> responses;
  std::vector<CModalite*> items;
  question.DonnerModalites(items, question.m_linkType != 0);
  for (const CModalite* m : items) responses.push_back(CResponseListModel::From(*m));
  // From has to read the responses before this line deletes them.
  CObjet::DeleteArray(items);
  list.Model().SetResponses(responses);
  list.Refresh();
}

void CScreenWnd::AddNewItem(CControlCombo& combo) { combo.AddItem(NewItemText(), 0); }

void CScreenWnd::FillSemiOpenCombo(CControlCombo& combo) {
  combo.Empty();
  // The item with value 0 is what OnComboSelected recognises as the wish to enter a new text.
  AddNewItem(combo);
}

void CScreenWnd::OnComboSelected(CControlCombo& combo, std::int32_t data) {
  const SScreenControl* c = ControlOf(&combo);
  if (!c) return;
  if (c->m_kind == kElemHierarchicalCombo) {
    ApplyHierarchicalFilter(&combo);
    return;
  }
  if (c->m_kind == kElemOtherCombo && data == 0) {
    CNewSemiOpenDlg dialog(nullptr, m_dialog);
    if (dialog.DoModal() != IDOK) return;
    // The new text goes in before the last item, so the entry for a new text stays at the end.
    // From one item, it is inserted at 0, the count becomes 2, and 2 - 2 = 0 selects it. Its value
    // 1 makes ReadComboAnswer accept it.
    combo.AddItem(dialog.m_text, 1, static_cast<int>(combo.GetCount()) - 1);
    combo.SetSelection(static_cast<int>(combo.GetCount()) - 2);
  }
}

void CScreenWnd::OnListSelected(CControlList& list, std::int32_t code) {
  const SScreenControl* c = ControlOf(&list);
  if (!c) return;
  if (c->m_kind == kElemHierarchicalList) {
    ApplyHierarchicalFilter(&list);
    return;
  }
  // Code 0 is the row for adding a response; it is not an answer, so it must not reach m_answers.
  if (code == 0) {
    AddNewResponse(list);
    return;
  }
  m_answers.SetAnswer(c->m_position, code);
  m_answers.MarkChanged(c->m_position);
  StorePosition(c->m_position, true);
}

void CScreenWnd::OnListChecked(CControlList& list, std::int32_t code) {
  const SScreenControl* c = ControlOf(&list);
  if (!c) return;
  if (code == 0) {
    AddNewResponse(list);
    return;
  }
  bool exclusive = false;
  if (const CQuestion* q = QuestionOfElement(ElementOf(*c))) {
    bool found = false;
    for (int k = 0; k < q->GetNbreModalite(); ++k)
      if (q->GetModalite(k).GetCode() == code) {
        found = true;
        exclusive = q->GetModalite(k).IsExclusive();
        break;
      }
    // A code the question does not know comes from AddNewResponse. It then replaces the other
    // answers unless the question takes several.
    if (!found) exclusive = !q->EstCommeUneMultiple();
  }
  // An exclusive response replaces what was chosen before; others are added to it.
  if (exclusive) m_answers.SetAnswer(c->m_position, code);
  else m_answers.AppendAnswer(c->m_position, code);
  m_answers.MarkChanged(c->m_position);
  StorePosition(c->m_position, true);
}

void CScreenWnd::OnListUnchecked(CControlList& list, std::int32_t code) {
  const SScreenControl* c = ControlOf(&list);
  if (!c) return;
  m_answers.RemoveAnswer(c->m_position, code);
  m_answers.MarkChanged(c->m_position);
  StorePosition(c->m_position, true);
}

void CScreenWnd::AddNewResponse(CControlList& list) {
  const SScreenControl* c = ControlOf(&list);
  if (!c) return;
  CNewSemiOpenDlg dialog(nullptr, m_dialog);
  if (dialog.DoModal() != IDOK) return;
  SListResponse response;
  // The code is made up from the row count: with 12 rows it is 1012. It must be read before
  // AddResponse makes the list longer.
  response.m_code = 1000 + list.Model().GetRowCount();
  response.m_caption = "   " + dialog.m_text;
  list.Model().AddResponse(response);
  list.Model().CheckResponse(response.m_code);
  list.Refresh();
  // Called directly so that the new response is recorded and stored like one ticked by hand.
  OnListChecked(list, response.m_code);
}

void CScreenWnd::OnTextChanged(CControlOpen& entry) {
  const SScreenControl* c = ControlOf(&entry);
  if (!c) return;
  // A filter entry is not an answer. Its text goes to the hierarchical filter when the position
  // has level controls, otherwise straight to the plain response list.
  if (c->m_kind == kElemResponseFilter) {
    const SScreenControl* filter = nullptr;
    for (const SScreenControl* other : ControlsAt(c->m_position))
      if (other->m_kind == kElemHierarchicalCombo || other->m_kind == kElemHierarchicalList) filter = other;
    if (filter) {
      ApplyHierarchicalFilter(filter->m_window);
    } else if (const SScreenControl* list = FindControl(kElemResponseList, c->m_position)) {
      auto* l = static_cast<CControlList*>(list->m_window);
      l->Model().FilterByText(entry.GetText(), 0);
      l->Refresh();
    }
    return;
  }
  m_answers.MarkChanged(c->m_position);
  StorePosition(c->m_position, false);
}

// Reads the choice at each level, has the free function of the same name compute the level texts
// and remaining responses, then refills the deeper levels and the target list. Without a target
// control at the position nothing is changed, the level controls included.
void CScreenWnd::ApplyHierarchicalFilter(wxWindow* changed) {
  const SScreenControl* source = ControlOf(changed);
  if (!source) return;
  const int position = source->m_position;
  const CQuestion* question = QuestionOfElement(ElementOf(*source));
  if (!question) return;
  // Ordered by level, so the last entry gives the highest one.
  std::map<int, const SScreenControl*> levels;
  const SScreenControl* filterEntry = nullptr;
  const SScreenControl* target = nullptr;
  for (const SScreenControl* c : ControlsAt(position)) {
    if (c->m_kind == kElemHierarchicalCombo || c->m_kind == kElemHierarchicalList)
      levels[std::max(0, FilterLevel(ElementOf(*c)))] = c;
    else if (c->m_kind == kElemResponseFilter)
      filterEntry = c;
    if (CElement::IsTypeTargetForFilter(c->m_kind)) target = c;
  }
  if (!target) return;
  // A change that comes from the text entry counts as level -1, which makes every level deeper
  // than it and so refilled.
  const int changedLevel = (source->m_kind == kElemHierarchicalCombo || source->m_kind == kElemHierarchicalList)
                               ? std::max(0, FilterLevel(ElementOf(*source)))
                               : -1;
  // Levels may have gaps: controls for 0 and 2 give three places, and the middle one stays an
  // empty choice.
  const int levelCount = levels.empty() ? 0 : levels.rbegin()->first + 1;
  SHierarchicalFilter filter;
  filter.m_choices.assign(static_cast<std::size_t>(levelCount), std::string());
  for (const auto& [level, c] : levels) {
    if (auto* combo = dynamic_cast<CControlCombo*>(c->m_window))
      filter.m_choices[static_cast<std::size_t>(level)] = combo->GetStringSelection().utf8_string();
    else if (auto* list = dynamic_cast<CControlList*>(c->m_window))
      filter.m_choices[static_cast<std::size_t>(level)] = list->FilterModel().GetMarkedText();
  }
  std::vector<std::int32_t> codes;
  const std::vector<std::uint8_t> mask = LinkMask(*question, position, codes);
  const SLevelTable& table = LevelTable(*question);
  std::string text;
  if (filterEntry) text = static_cast<CControlOpen*>(filterEntry->m_window)->GetText();
  ::duvodi::ApplyHierarchicalFilter(table, mask, changedLevel, text, filter);
  for (const auto& [level, c] : levels) {
    // The changed level and those above it keep their texts; refilling them would disturb the
    // choice just made.
    if (level <= changedLevel) continue;
    const std::size_t k = static_cast<std::size_t>(level);
    const std::vector<std::string> texts = k < filter.m_levelTexts.size() ? filter.m_levelTexts[k] : std::vector<std::string>();
    const std::string& choice = filter.m_choices[static_cast<std::size_t>(level)];
    if (auto* combo = dynamic_cast<CControlCombo*>(c->m_window)) {
      combo->Empty();
      for (const std::string& t : texts) combo->AddItem(t, 0);
      combo->AddItem("", 0);
      // Refilling drops the selection, so the choice held in the filter is set again.
      combo->SetStringSelection(wxString::FromUTF8(choice));
    } else if (auto* list = dynamic_cast<CControlList*>(c->m_window)) {
      list->FilterModel().SetTexts(texts, choice);
      list->Refresh();
    }
  }
  // Just a list is refilled from the remaining responses; with another kind of target the work
  // ends with the levels.
  auto* list = dynamic_cast<CControlList*>(target->m_window);
  if (!list) return;
  // The first character of the separator is used, and a null character stands for none.
  char separator = question->m_levelSeparator.empty() ? '\0' : question->m_levelSeparator[0];
  list->Model().FillFiltered(filter.m_remaining, separator, table.m_levels, ElementOf(*target).m_hierarchicalDisplay == 1,
                             0);
  list->Refresh();
}

// Asks a covering block first, then the no-answer button, then the numeric entry, gauge or
// stopwatch, in that order. A ticked no-answer button gives an empty text and success. False makes
// the storing functions give up on the position.
bool CScreenWnd::GetNumericText(int position, std::string& text, bool report) {
  if (CControlResponseBlock* block = BlockCovering(position)) {
    block->GetNumericText(position, text);
    return true;
  }
  const SScreenControl* noAnswer = FindControl(kElemNoAnswerButton, position);
  if (noAnswer && static_cast<CControlResponse*>(noAnswer->m_window)->IsTicked()) {
    text.clear();
    return true;
  }
  text.clear();
  if (const SScreenControl* c = FindControl(kElemNumeric, position)) {
    text = static_cast<CControlOpen*>(c->m_window)->GetText();
  } else if (const SScreenControl* g = FindControl(kElemGauge, position)) {
    const CQuestion* q = QuestionOfElement(ElementOf(*g));
    const int value = static_cast<CControlGauge*>(g->m_window)->GetValue();
    // Without a question the gauge's limits count as not set and its length as 0.
    text = GaugeText(value, q ? q->m_minimum : nuv::kNotSet, q ? q->m_maximum : nuv::kNotSet, q ? q->m_length : 0);
  } else if (const SScreenControl* s = FindControl(kElemStopwatch, position)) {
    char buffer[64];
    // Up to 16 significant digits without trailing zeros: 12.5 seconds becomes "12.5".
    std::snprintf(buffer, sizeof buffer, "%.16g", static_cast<CControlStopWatch*>(s->m_window)->GetElapsedSeconds());
    text = buffer;
  }
  // An empty entry is refused just where a no-answer button exists, because the respondent could
  // have ticked it. Elsewhere it passes as empty. Without an engine the refusal is silent, as the
  // message text comes from there.
  if (noAnswer && text.empty()) {
    if (report && GetEngine()) {
      const std::string message = GetEngine()->WriteErrorMessage(2, position, QuestionOfPosition(position));
      if (!message.empty()) AfxMessageBox(message, MB_OK | MB_ICONEXCLAMATION);
    }
    return false;
  }
  return true;
}

// Follows the same rules as GetNumericText, with the open entry as its one source outside a block.
// A position without such an entry gives an empty text.
bool CScreenWnd::GetOpenText(int position, std::string& text, bool report) {
  if (CControlResponseBlock* block = BlockCovering(position)) {
    block->GetOpenText(position, text);
    return true;
  }
  const SScreenControl* noAnswer = FindControl(kElemNoAnswerButton, position);
  text.clear();
  if (noAnswer && static_cast<CControlResponse*>(noAnswer->m_window)->IsTicked()) return true;
  if (const SScreenControl* c = FindControl(kElemOpen, position)) text = static_cast<CControlOpen*>(c->m_window)->GetText();
  if (noAnswer && text.empty()) {
    if (report && GetEngine()) {
      const std::string message = GetEngine()->WriteErrorMessage(2, position, QuestionOfPosition(position));
      if (!message.empty()) AfxMessageBox(message, MB_OK | MB_ICONEXCLAMATION);
    }
    return false;
  }
  return true;
}

}  // namespace duvodi
