// The screen view's conversions of a question's elements, each one undo
// step: the conversion commands, the copied presentation pasted onto the
// selection, the questions split to a screen of their own, and the elements
// replaced by one (fast finder, response block, slider, stopwatch).
#include "authoring/screens/designer/ScreenView.h"
#include "authoring/screens/designer/ScreenViewParts.h"

#include <wx/dcbuffer.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/menu.h>
#include <wx/print.h>
#include <wx/settings.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <optional>
#include <set>

#include "authoring/properties/elements/ElementSheet.h"
#include "authoring/properties/elements/MultimediaPropertyPage.h"
#include "authoring/screens/controls/ControlBase.h"
#include "authoring/screens/controls/ControlResponseBlock.h"
#include "authoring/screens/controls/ElementPreview.h"
#include "authoring/screens/controls/ControlStatic.h"
#include "authoring/screens/designer/ControlClipboard.h"
#include "authoring/screens/document/ScreenSheet.h"
#include "authoring/screens/designer/TrackerGeometry.h"
#include "authoring/screens/generation/ScreenGeneration.h"
#include "authoring/document/QuestionnaireDocument.h"
#include "authoring/document/ScreenAction.h"
#include "authoring/document/FrameServices.h"
#include "authoring/screens/document/ScreenDoc.h"
#include "authoring/document/QuestionClipboard.h"
#include "nuvcmn/Ecran.h"
#include "nuvcmn/Element.h"
#include "nuvcmn/GenerationSettings.h"
#include "nuvcmn/KvxObject.h"
#include "nuvcmn/MediaResource.h"
#include "nuvcmn/Liste.h"
#include "nuvcmn/Modalite.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/ScreenGroup.h"
#include "nuvcmn/draw/HTMLDrawer.h"
#include "platform/strings/CommandTable.h"
#include "platform/strings/StringTable.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/CommandBars.h"
#include "platform/ui/Commands.h"
#include "platform/ui/DocTemplates.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/TextMeasurer.h"

namespace duvodi {

using namespace screen_view;

// Replaces a question's elements without removing any: new elements are appended to the screen and
// the old ones are only flagged deleted, so the indexes held in the selection and in undo records
// stay valid. GetSelectedQuestion checks that the selection fits, this method says which kinds a
// target may replace, and ConvertQuestionElements makes the change that ConvertSelection records.
// ReplaceByOne and SplitScreen follow the same pattern, while PasteOntoSelection alters elements
// in place. Each undo record pairs copies of elements with their positions, and a copy must be
// taken before its element changes.
bool CScreenView::IsConvertibleElement(std::int16_t target, std::int16_t kind, std::int32_t response) {
  // A label counts as convertible only when it carries a response code. A label with code 0 stays
  // on the screen beside the new control.
  const bool responseLabel = kind == kElemLabel && response != 0;
  switch (target) {
    case kElemSingle:
      // Single and multiple entries are absent here, so elements already in classic form give no
      // anchor and are left as they are.
      return kind == kElemResponseCombo || kind == kElemResponseList || kind == kElemResponseBlock;
    case kElemNumeric:
      return kind == kElemGauge || kind == kElemStopwatch;
    case kElemResponseCombo:
      return kind == kElemSingle || kind == kElemMultiple || kind == kElemOtherCombo || kind == kElemResponseList ||
             kind == kElemResponseBlock || responseLabel;
    case kElemResponseList:
      return kind == kElemSingle || kind == kElemMultiple || kind == kElemOtherCombo || kind == kElemResponseCombo ||
             kind == kElemResponseBlock || responseLabel;
    case kElemResponseBlock:
      return kind == kElemSingle || kind == kElemMultiple || kind == kElemOtherCombo || kind == kElemResponseCombo ||
             kind == kElemResponseList || responseLabel;
    case kElemPictureCapture:
    case kElemVideoCapture:
    case kElemSoundCapture:
      return kind == kElemOpen;
    default:
      return false;
  }
}

// Returns the question only if the selection holds all of its counted elements and no other
// question's. Without a screen, document or selection it returns null silently; the other refusals
// show a message first. When countLabels is false, labels enter neither set, so a label left
// unselected does not block the command.
const CQuestion* CScreenView::GetSelectedQuestion(int mode, bool countLabels) const {
  const CEcran* screen = GetScreen();
  CQuestionnaireDocument* document = m_document.GetQuestionnaireDocument();
  if (!screen || !document || m_selection.empty()) return nullptr;
  // A question whose elements are split between chosen and not chosen lands in both sets. If
  // question 12 has elements 3 and 4 and only 3 is selected, 12 is in both and is refused below.
  std::set<std::int32_t> selected, unselected;
  for (int i = 0; i < screen->GetNbreElement(); ++i) {
    const CElement& e = *screen->GetAdrElement(i);
    if ((!countLabels && e.GetType() == kElemLabel) || e.EstSupprime() || e.GetCodeQuestion() == 0) continue;
    const bool chosen = std::find(m_selection.begin(), m_selection.end(), i) != m_selection.end();
    (chosen ? selected : unselected).insert(e.GetCodeQuestion());
  }
  auto refuse = [](const char* text) {
    AfxMessageBox(text, MB_OK);
    return nullptr;
  };
  // Also refuses an empty set, for instance when only labels are selected and labels are not
  // counted.
  if (selected.size() != 1) return refuse("S\xC3\xA9lectionner les \xC3\xA9l\xC3\xA9ment d'une seule question");
  const std::int32_t id = *selected.begin();
  if (unselected.count(id)) return refuse("S\xC3\xA9lectionner tous les \xC3\xA9l\xC3\xA9ments d'une question \xC3\xA0 modalit\xC3\xA9s");
  const CQuestion* question = nullptr;
  const CQuestionnaire* q = document->GetEditedQuestionnaire();
  // An element can still carry the code of a question that the questionnaire no longer holds.
  if (!q || !q->FindQuestionById(id, question) || !question) return refuse("La question a \xC3\xA9t\xC3\xA9 supprim\xC3\xA9" "e...");
  const bool closed = question->EstAModalite();
  // The mode sets what the question must be: 0 has responses, 1 has responses and is not multiple,
  // 2 is multiple, 3 is multiple and ranked, 4 is a free number, 5 is open. Any other value, such
  // as the -1 passed by ReplaceByOne, asks for nothing more.
  switch (mode) {
    case 0:
      if (!closed) return refuse(kNeedsResponses);
      break;
    case 1:
      if (!closed) return refuse(kNeedsResponses);
      if (question->m_multiple) return refuse("La question ne peut pas \xC3\xAAtre multiple");
      break;
    case 2:
      if (!closed) return refuse(kNeedsResponses);
      if (!question->m_multiple) return refuse("La question doit \xC3\xAAtre multiple !");
      break;
    case 3:
      if (!closed) return refuse(kNeedsResponses);
      if (!question->m_multiple) return refuse("La question doit \xC3\xAAtre multiple !");
      if (!question->m_ranked) return refuse("La question doit \xC3\xAAtre class\xC3\xA9" "e !");
      break;
    case 4:
      if (!question->EstNumeriqueLibre()) return refuse("La question doit \xC3\xAAtre num\xC3\xA9rique");
      break;
    case 5:
      if (!question->EstOuverte()) return refuse("La question doit \xC3\xAAtre ouverte !");
      break;
    default:
      break;
  }
  return question;
}

// Returns false when the conversion is refused, and true with saved left empty when nothing needed
// converting. Otherwise elements receives the indexes of the new elements, while saved and
// savedPositions grow in step, one position for each copy. Recording the undo step is left to the
// caller.
bool CScreenView::ConvertQuestionElements(std::int16_t target, int mode, std::vector<int>& elements,
                                          ObArray<CObjet>& saved, CDWordArray& savedPositions) {
  CEcran* screen = GetScreen();
  CQuestionnaireDocument* document = m_document.GetQuestionnaireDocument();
  const CQuestion* question = GetSelectedQuestion(mode);
  if (!screen || !document || !question) return false;
  CQuestionnaire* q = document->GetEditedQuestionnaire();
  int anchor = -1;
  // The first convertible element in selection order, not the topmost on the screen, gives the new
  // ones their place.
  for (int index : m_selection) {
    const CElement& e = *screen->GetAdrElement(index);
    if (IsConvertibleElement(target, e.GetType(), e.GetCodeModalite())) {
      anchor = index;
      break;
    }
  }
  if (anchor < 0) {
    // Nothing to convert: the screen is left untouched, and elements lists selected ones that
    // already show the target form.
    for (int index : m_selection) {
      const std::int16_t kind = screen->GetAdrElement(index)->GetType();
      const bool shows = target == kElemSingle ? (kind == kElemSingle || kind == kElemMultiple || kind == kElemOtherCombo)
                                               : (target == kElemNumeric || target == kElemResponseCombo ||
                                                  target == kElemResponseBlock) && kind == target;
      if (shows) elements.push_back(index);
    }
    return true;
  }
  // Copied by value, so the place does not depend on the anchor while elements are being added.
  const CRectDouble at = screen->GetAdrElement(anchor)->m_rect;
  const int group = screen->GetGroup();
  // Stands in when the screen's group is out of range. It is declared at this level because
  // generation is given the address of the settings and uses them further down.
  CGenerationSettings defaults;
  CGenerationSettings& settings = group >= 0 && group < q->GetScreenGroupCount()
                                      ? q->GetAdrScreenGroup(group)->GetGenerationSettings()
                                      : defaults;
  CScreenTextHeights heights;
  CScreenGeneration generation(q, heights);
  generation.SetSettings(&settings);
  // Everything from this index on is new. With 7 elements before and 10 after, the loop below
  // takes 7, 8 and 9, however many the generation chose to add.
  const int before = screen->GetNbreElement();
  if (target == kElemSingle) {
    std::vector<CElement*> made;
    if (question->EstCommeUneMultiple())
      generation.AddMultipleResponses(made, *question, static_cast<int>(at.GetTop()), *screen);
    else
      generation.AddSingleResponses(made, *question, static_cast<int>(at.GetTop()), *screen);
  } else if (target == kElemResponseCombo || target == kElemResponseList) {
    auto element = std::make_unique<CElement>(target);
    element->SetCodeQuestion(question->GetCodeQuestion());
    element->m_rect = at;
    element->m_showEntryCode = false;
    element->m_suffixEntryOrder = false;
    const int type = target == kElemResponseCombo ? GenerationCombo : GenerationListBox;
    ApplyGeneratedLook(*element, settings, type);
    // The size comes from the settings for this control type and not from the anchor, which may
    // have been a single radio button or a whole block.
    element->m_rect.m_width = settings.GetGenerationControlWidth(type);
    element->m_rect.m_height = settings.GetGenerationControlHeight(type);
    screen->AddElement(std::move(element));
  } else if (target == kElemNumeric) {
    int y = static_cast<int>(at.GetTop());
    generation.AddNumericEntry(*screen, question->GetCodeQuestion(), y, static_cast<int>(at.GetLeft()));
  } else if (target == kElemResponseBlock) {
    auto element = std::make_unique<CElement>(kElemResponseBlock);
    element->SetCodeQuestion(question->GetCodeQuestion());
    element->m_rect = at;
    // A provisional height that remains only if the layout below fails.
    element->m_rect.m_height = 1050;
    element->m_showEntryCode = false;
    element->m_suffixEntryOrder = false;
    element->m_transparent = 0;
    element->m_border = 1;
    FitBlockColumns(*element, *q);
    SBlockLayout layout;
    if (LayOutBlockElement(*element, *q, layout)) {
      // The border counts on both sides before scaling. For a layout 200 wide and a border of 1,
      // the width would be (200 + 2) * 15 = 3030.
      element->m_rect.m_width = (layout.m_width + 2 * kBlockBorder) * 15.0;
      element->m_rect.m_height = (layout.m_height + 2 * kBlockBorder) * 15.0;
    }
    screen->AddElement(std::move(element));
  } else {
    auto element = std::make_unique<CElement>(target);
    generation.ApplyButtonSettings(*element, static_cast<int>(at.GetLeft()), static_cast<int>(at.GetTop()));
    const char* caption = target == kElemPictureCapture ? "Prendre une photo"
                          : target == kElemVideoCapture ? "Uploader une video"
                                                        : "Uploader un enregistrement";
    element->SetLibelle(caption);
    element->m_captionFromQuestionnaire = false;
    element->SetCodeQuestion(question->GetCodeQuestion());
    element->SetHTMLCell("class='media-capture'");
    screen->AddElement(std::move(element));
  }
  for (int i = before; i < screen->GetNbreElement(); ++i) {
    elements.push_back(i);
    // The undo copy of a new element is marked deleted while the element itself is visible, so
    // restoring the copy hides it.
    auto hidden = std::make_unique<CElement>(*screen->GetAdrElement(i));
    hidden->SetDeleted(true);
    saved.push_back(std::move(hidden));
    savedPositions.push_back(static_cast<std::uint32_t>(i));
  }
  // Runs after the additions, yet the selected indexes still name the old elements because new
  // ones were appended behind them. Selected elements that the target does not replace, such as
  // the question's own label, are skipped.
  for (int index : m_selection) {
    CElement& e = *screen->GetAdrElement(index);
    if (!IsConvertibleElement(target, e.GetType(), e.GetCodeModalite())) continue;
    // Copied before the flag is set; taken afterwards, the copy would hold the deleted state and
    // undo could not bring the element back.
    saved.push_back(std::make_unique<CElement>(e));
    savedPositions.push_back(static_cast<std::uint32_t>(index));
    e.SetDeleted(true);
  }
  return true;
}

void CScreenView::ConvertSelection(unsigned command) {
  CQuestionnaireDocument* document = m_document.GetQuestionnaireDocument();
  if (!document) return;
  // These starting values are the ones for classic responses, which have no case of their own
  // below. The list style also keeps mode 0 and so accepts a multiple question, while the combo's
  // mode 1 refuses it.
  std::int16_t target = kElemSingle;
  int mode = 0;
  switch (command) {
    case kComboStyle: target = kElemResponseCombo; mode = 1; break;
    case kListStyle: target = kElemResponseList; break;
    case kCapturePicture: target = kElemPictureCapture; mode = 5; break;
    case kCaptureVideo: target = kElemVideoCapture; mode = 5; break;
    case kCaptureSound: target = kElemSoundCapture; mode = 5; break;
    default: break;
  }
  std::vector<int> elements;
  ObArray<CObjet> saved;
  CDWordArray positions;
  // On false any message has already been shown, and the screen has not been changed.
  if (!ConvertQuestionElements(target, mode, elements, saved, positions)) return;
  // Classic responses record nothing when nothing changed.
  if (command == kClassicResponses && saved.empty()) return;
  document->AddUndoAction(std::make_unique<CScreenAction>(CScreenAction::kElements, std::move(saved),
                                                          std::move(positions), m_document.GetScreenIndex()));
  RebuildView();
  // The indexes in elements are still good after the rebuild. A fresh conversion to a combo or a
  // list adds one element, which ends up selected.
  if (target == kElemResponseCombo || target == kElemResponseList)
    for (int index : elements)
      if (GetScreen()->GetAdrElement(index)->GetType() == target) SetSelection({index});
  m_document.RefreshTabView();
}


// Gives the selected elements the look or the KVC properties of the copied ones they match. It
// adds and deletes no elements, so each undo copy is simply the element as it was before.
void CScreenView::PasteOntoSelection(unsigned command) {
  CEcran* screen = GetScreen();
  CQuestionnaireDocument* document = m_document.GetQuestionnaireDocument();
  if (!screen || !document || m_selection.empty()) return;
  std::vector<std::uint8_t> block;
  ObArray<CElement> copies;
  std::string error;
  if (!platform::ui::GetClipboardData(ControlClipboardFormat(), block)) {
    AfxMessageBox(kPasteRefused, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  if (!ReadControlBlock(block, copies, error)) {
    // The reader's own message is preferred, with the general refusal used when it gives none.
    AfxMessageBox(error.empty() ? std::string(kPasteRefused) : error, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  if (copies.empty()) return;
  // Elements are compared by kind, question, response and rectangle.
  auto key = [](const CElement& e) {
    return SMatchKey{e.GetType(), e.GetCodeQuestion(), e.GetCodeModalite(), e.m_rect};
  };
  // targets follows the order of m_selection and sources the order of copies, so the matching
  // result can be read back by position.
  std::vector<SMatchKey> targets, sources;
  for (int index : m_selection) targets.push_back(key(*screen->GetAdrElement(index)));
  for (const auto& copy : copies) sources.push_back(key(*copy));
  const std::vector<int> match = MatchPastedElements(targets, sources);
  ObArray<CObjet> saved;
  CDWordArray positions;
  // match[i] is the copy for the i-th selected element, or negative for none. A result of 1, -1, 0
  // gives copy 1 to the first, leaves the second alone and gives copy 0 to the third.
  for (std::size_t i = 0; i < match.size(); ++i) {
    if (match[i] < 0) continue;
    CElement& target = *screen->GetAdrElement(m_selection[i]);
    // Saved ahead of the copying below, which overwrites the target's values.
    saved.push_back(std::make_unique<CElement>(target));
    positions.push_back(static_cast<std::uint32_t>(m_selection[i]));
    const CElement& from = *copies[static_cast<std::size_t>(match[i])];
    if (command == kPastePresentation)
      target.CopyPresentation(from);
    else
      target.CopyKVCProperties(from);
  }
  // Cleared only now because the loop above reads m_selection by position. The selection is
  // dropped even when nothing matched, but an undo step is added only if something changed.
  m_selection.clear();
  if (!saved.empty())
    document->AddUndoAction(std::make_unique<CScreenAction>(CScreenAction::kElements, std::move(saved),
                                                            std::move(positions), m_document.GetScreenIndex()));
  RebuildView();
  m_document.RefreshTabView();
}


// Moves whole questions to a new screen by copying their elements there and flagging the originals
// deleted. Labels count as part of their question here, so leaving a question's label unselected
// makes the split refuse.
void CScreenView::SplitScreen() {
  CEcran* screen = GetScreen();
  CQuestionnaireDocument* document = m_document.GetQuestionnaireDocument();
  CQuestionnaire* q = document ? document->GetEditedQuestionnaire() : nullptr;
  if (!screen || !q || m_selection.empty()) return;
  // With questions 5 and 6 on the screen and all of 5 selected, all holds two, selected holds 5
  // and unselected holds 6, so the split goes ahead. Leaving out one element of 5 puts it in both
  // sets, which refuses the split, as does selecting both questions.
  std::set<std::int32_t> all, selected, unselected;
  for (int i = 0; i < screen->GetNbreElement(); ++i) {
    const CElement& e = *screen->GetAdrElement(i);
    if (e.EstSupprime() || e.GetCodeQuestion() == 0) continue;
    all.insert(e.GetCodeQuestion());
    const bool chosen = std::find(m_selection.begin(), m_selection.end(), i) != m_selection.end();
    (chosen ? selected : unselected).insert(e.GetCodeQuestion());
  }
  bool shared = false;
  for (std::int32_t id : selected) shared = shared || unselected.count(id) > 0;
  if (all.size() < 2 || selected.empty() || all.size() == selected.size() || all.size() == unselected.size() || shared) {
    AfxMessageBox(platform::strings::LoadString(kIdsSplitRefused), MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  const int group = screen->GetGroup();
  auto made = std::make_unique<CEcran>(q);
  made->SetGroup(group);
  // A screen outside any valid group keeps the colours and toolbar position it was constructed
  // with.
  if (group >= 0 && group < q->GetScreenGroupCount()) {
    const CGenerationSettings& settings = q->GetScreenGroup(group).GetGenerationSettings();
    made->m_backColour = settings.GetGenerationBackColour();
    made->m_foreColour = settings.GetGenerationForeColour();
    made->m_toolbarPosition = settings.GetGenerationToolbarPosition();
  }
  // Taken before the move on the next line empties made; the new screen is still filled in through
  // this pointer.
  CEcran* target = made.get();
  const int index = q->AddEcran(std::move(made));
  if (group >= 0 && group < q->GetScreenGroupCount()) q->GetAdrScreenGroup(group)->AddScreen(index);
  char caption[64];
  // The caption counts from one, so the screen at index 4 is numbered 5.
  std::snprintf(caption, sizeof caption, platform::strings::LoadString(kIdsSplitCaption).c_str(), index + 1);
  target->SetCaption(caption, true);
  ObArray<CObjet> saved;
  CDWordArray positions;
  // Copies the whole selection, including elements tied to no question, which the checks above
  // passed over.
  for (int i : m_selection) {
    CElement& e = *screen->GetAdrElement(i);
    auto copy = std::make_unique<CElement>(e);
    // Clears the code taken over from the original, so that the two elements do not share one.
    copy->SetCodeElement(0);
    target->AddElement(std::move(copy));
    // Must come before SetDeleted below, so that the undo copy is still visible.
    saved.push_back(std::make_unique<CElement>(e));
    positions.push_back(static_cast<std::uint32_t>(i));
    e.SetDeleted(true);
  }
  // Undo deletes the new screen and shows the elements again.
  auto gone = std::make_unique<CEcran>(q);
  // Holds the new screen's properties in a deleted state, the screen-level counterpart of the
  // hidden element copies used elsewhere.
  gone->CopyProperties(*target);
  gone->SetDeleted(true);
  ObArray<CObjet> records;
  // This record is tied to the new screen's index and the next to the screen that was split.
  // Wrapping both in one group lets a single undo reverse them together.
  records.push_back(std::make_unique<CScreenAction>(CScreenAction::kScreens, std::move(gone), index));
  records.push_back(std::make_unique<CScreenAction>(CScreenAction::kElements, std::move(saved), std::move(positions),
                                                    m_document.GetScreenIndex()));
  document->AddUndoAction(std::make_unique<CScreenAction>(CScreenAction::kGroup, std::move(records)));
  document->SetScreensModified();
  RebuildView();
  m_document.RefreshTabView();
  document->AddScreenToScreenList(index);
  // The split screen's caption follows the questions it keeps.
  document->RefreshScreenList();
  document->FindScreenWindow(index, true);
}


// Adds one element at the place of the first one it can replace, then hides those it stands for.
// The checks come first, so a refused command changes nothing.
void CScreenView::ReplaceByOne(unsigned command) {
  CEcran* screen = GetScreen();
  CQuestionnaireDocument* document = m_document.GetQuestionnaireDocument();
  if (!screen || !document || m_selection.empty()) return;
  const bool numeric = command == kSlider || command == kStopWatch;
  // The slider and stopwatch need a numeric question and the finder one with responses, while -1
  // for the block skips the check on the question's type. For the numeric pair labels are counted
  // too, so the question's label must be in the selection.
  const int mode = numeric ? 4 : command == kFastFinder ? 0 : -1;
  const CQuestion* question = GetSelectedQuestion(mode, numeric);
  if (!question) return;
  auto replaced = [&](const CElement& e) {
    const std::int16_t kind = e.GetType();
    if (command == kFastFinder)
      return kind == kElemSingle || kind == kElemMultiple || kind == kElemOtherCombo || kind == kElemResponseList;
    // A block takes the place of whatever shows the question, leaving its labels on the screen.
    if (command == kResponseBlock) return kind != kElemLabel;
    return kind == kElemNumeric;
  };
  int anchor = -1;
  bool label = false;
  // Goes on after the anchor is found, because the label may come later in the selection.
  for (int index : m_selection) {
    const CElement& e = *screen->GetAdrElement(index);
    label = label || e.GetType() == kElemLabel;
    if (anchor < 0 && replaced(e)) anchor = index;
  }
  // A slider or a stopwatch needs the question's label and its numeric entry.
  if (anchor < 0 || (numeric && !label)) return;
  // Refers to an element of the screen and is read only before AddElement is called.
  const CElement& a = *screen->GetAdrElement(anchor);
  std::unique_ptr<CElement> made;
  if (command == kSlider) {
    // The slider starts as a copy of the numeric entry, keeping its question and place, and then
    // changes kind. The stopwatch is built afresh and takes only the entry's top left corner.
    made = std::make_unique<CElement>(a);
    made->m_type = kElemGauge;
    made->SetLibelle("");
    made->m_captionFromQuestionnaire = false;
    made->m_border = 2;
    made->SetCodeElement(0);
  } else if (command == kStopWatch) {
    made = std::make_unique<CElement>(kElemStopwatch);
    made->m_rect = CRectDouble(a.m_rect.GetLeft(), a.m_rect.GetTop(), 2500, 400);
    made->m_backColour = 0x000000;
    made->m_textColour = 0x64FF64;  // 0x00BBGGRR: red 100, green 255, blue 100
    made->m_captionFromQuestionnaire = false;
    made->SetCodeQuestion(question->GetCodeQuestion());
  } else {
    made = std::make_unique<CElement>(command == kFastFinder ? kElemFastFinder : kElemResponseBlock);
    made->SetCodeQuestion(question->GetCodeQuestion());
    made->m_rect = a.m_rect;
    // The finder keeps this height. A block has it replaced below when its layout succeeds, and
    // otherwise keeps it with the anchor's width.
    made->m_rect.m_height = 1050;
    made->m_showEntryCode = false;
    made->m_suffixEntryOrder = false;
    made->m_transparent = 0;
    made->m_border = 1;
    // A block stores the size its panes need, which its sheet shows.
    SBlockLayout layout;
    if (command == kResponseBlock) FitBlockColumns(*made, *document->GetEditedQuestionnaire());
    if (command == kResponseBlock && LayOutBlockElement(*made, *document->GetEditedQuestionnaire(), layout)) {
      made->m_rect.m_width = (layout.m_width + 2 * kBlockBorder) * 15.0;
      made->m_rect.m_height = (layout.m_height + 2 * kBlockBorder) * 15.0;
    }
  }
  ObArray<CObjet> saved;
  CDWordArray positions;
  const int index = screen->AddElement(std::move(made));
  // Leaves before any old element is hidden or recorded, so a failed addition leaves them as they
  // were.
  if (index < 0) return;
  // Saved in the deleted state so that undo hides the element just added.
  auto hidden = std::make_unique<CElement>(*screen->GetAdrElement(index));
  hidden->SetDeleted(true);
  saved.push_back(std::move(hidden));
  positions.push_back(static_cast<std::uint32_t>(index));
  for (int i : m_selection) {
    CElement& e = *screen->GetAdrElement(i);
    // The slider and the stopwatch replace the first numeric entry only.
    if (!replaced(e) || (numeric && i != anchor)) continue;
    // Copied while still visible, then hidden by the flag, so undo shows it again.
    saved.push_back(std::make_unique<CElement>(e));
    positions.push_back(static_cast<std::uint32_t>(i));
    e.SetDeleted(true);
  }
  document->AddUndoAction(std::make_unique<CScreenAction>(CScreenAction::kElements, std::move(saved),
                                                          std::move(positions), m_document.GetScreenIndex()));
  RebuildView();
  // The block or finder is selected once the view has been rebuilt; after a slider or stopwatch no
  // selection is set here.
  if (!numeric) SetSelection({index});
  m_document.RefreshTabView();
}

}  // namespace duvodi
