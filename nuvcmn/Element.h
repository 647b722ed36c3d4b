// CElement: one control of an interview screen (a label, a response, an
// entry field, a list, a button, a media item, a response block...). Its
// fields are public data; an element is also a CResponseBlock (kind 18).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "nuvcmn/Types.h"

#include "nuvcmn/FieldVisitor.h"
#include "nuvcmn/Objet.h"
#include "nuvcmn/Police.h"
#include "nuvcmn/RectDouble.h"
#include "nuvcmn/ResponseBlock.h"

class CMasqueSaisie;
class CQuestionnaire;

// Element kinds.
enum enuElementType : std::int16_t {
  kElemLabel = 1, kElemSingle, kElemMultiple, kElemNumeric, kElemOpen, kElemOtherCombo, kElemResponseCombo,
  kElemResponseList, kElemRank, kElemGauge, kElemDate, kElemTime, kElemFastFinder, kElemRecording,
  kElemGeoButton, kElemStopwatch, kElemActionButton, kElemResponseBlock, kElemBroadcast, kElemNoAnswerButton,
  kElemResponseFilter, kElemHierarchicalCombo, kElemHierarchicalList, kElemPictureCapture, kElemVideoCapture,
  kElemSoundCapture, kElemLastKind = kElemSoundCapture
};

struct CElementData {
  std::int16_t m_type = kElemLabel;
  std::int32_t m_codeQuestion = 0;   // 0 = none
  std::int32_t m_codeModalite = 0;   // -1 no answer, -3 other, 0 none
  std::int32_t m_codeElement = 0;    // 0 on copies and pastes
  std::string m_libelle;             // caption (HTML)
  bool m_captionFromQuestionnaire = false;
  bool m_dynamicCaption = false;     // updated during entry
  std::string m_codeSaisie;          // entry code
  bool m_showEntryCode = false;
  bool m_suffixEntryOrder = false;
  CRectDouble m_rect;                // twips
  std::uint32_t m_backColour = 0xFFFFFF;
  std::uint32_t m_textColour = 0x000000;
  std::uint8_t m_transparent = 1;
  CPolice m_police;
  std::int16_t m_alignment = 0;      // 0 left, 1 centred, 2 right
  std::int16_t m_border = 0;         // 0 none, 1 flat, 2 3D, 3 raised; -1 drawn as 2
  std::int16_t m_responseStyle = 0;  // 0 radio, 1 check box, 2 frame, 3 script check box
  bool m_ranked = false;
  bool m_auto = false;               // automatic height
  std::int16_t m_subFormPosition = 1;  // 0 header, 1 body, 2 footer
  std::int32_t m_resource = -1;      // media resource index
  bool m_stretch = false, m_keepRatio = true;
  std::int16_t m_justification = 0;  // picture: 0 centred, 1 left, 2 right
  bool m_startWhenLoaded = true, m_fullScreen = false;
  std::int32_t m_repeatCount = 1;
  std::string m_htmlLine, m_htmlCell, m_htmlBefore, m_htmlAfter, m_htmlControl, m_htmlInputType;
  bool m_errorControl = false;
  bool m_htmlFont = true;
  std::string m_mmInControl;         // extension-control property text, or capture settings
  std::string m_mmAfter;             // code after / parameters
  std::string m_dynamicResource;     // dynamic resource / button script
  std::int16_t m_columns = 1;        // 1..140
  std::int16_t m_lines = 0;          // 1..20, 0 = all
  bool m_sortItems = false;
  std::int16_t m_hierarchicalDisplay = 0;  // 0 default, 1 last level, 2 all
  std::int16_t m_level = -1;               // -1 = response style
  bool m_showTicks = false, m_startRecordingAtOnce = false, m_allowPause = false;
  bool m_deleted = false;
  bool operator==(const CElementData&) const = default;
};

// An item of a list element (filled by the engine's preparation).
struct CElementItem {
  std::string m_shortCaption;
  std::int32_t m_code = 0;
};

class CElement : public CObjet, public CElementData, public CResponseBlock {
  NUV_DECLARE_SERIAL(CElement)
 public:
  CElement() = default;
  explicit CElement(std::int16_t type) { m_type = type; }
  CElement(const CElement&) = default;
  CElement& operator=(const CElement&) = default;
  ~CElement() override = default;

  std::int16_t GetType() const { return m_type; }
  std::int32_t GetCodeQuestion() const { return m_codeQuestion; }
  void SetCodeQuestion(std::int32_t c) { m_codeQuestion = c; }
  std::int32_t GetCodeModalite() const { return m_codeModalite; }
  void SetCodeModalite(std::int32_t c) { m_codeModalite = c; }
  std::int32_t GetCodeElement() const { return m_codeElement; }
  void SetCodeElement(std::int32_t c) { m_codeElement = c; }
  void SetLibelle(std::string_view s) { m_libelle = s; }
  const std::string& GetLibelle() const { return m_libelle; }
  void SetCodeSaisie(std::string_view s) { m_codeSaisie = s; }
  std::int32_t GetResource() const { return m_resource; }
  void SetResource(std::int32_t r) { m_resource = r; }
  void SetHTMLLine(std::string_view s) { m_htmlLine = s; }
  void SetHTMLCell(std::string_view s) { m_htmlCell = s; }
  void SetHTMLBefore(std::string_view s) { m_htmlBefore = s; }
  void SetHTMLAfter(std::string_view s) { m_htmlAfter = s; }
  void SetHTMLControl(std::string_view s) { m_htmlControl = s; }
  void SetHTMLInputType(std::string_view s) { m_htmlInputType = s; }
  void SetMMInControl(std::string_view s) { m_mmInControl = s; }
  void SetMMAfter(std::string_view s) { m_mmAfter = s; }
  void SetDynamicResource(std::string_view s) { m_dynamicResource = s; }
  bool EstSupprime() const { return m_deleted; }
  void SetDeleted(bool d = true) { m_deleted = d; }

  // The presentation (colours, transparency, font, alignment, border, HTML
  // fragments and flags) of `source`; not its position, question or caption.
  void CopyPresentation(const CElement& source);
  // The extension-control part of `source`: its property text, parameters,
  // dynamic resource and resource.
  void CopyKVCProperties(const CElement& source);
  // Kinds whose items a response filter refills.
  static bool IsTypeTargetForFilter(std::int16_t kind) { return kind == kElemResponseList; }

  // Run state, written by the engine's screen preparation; not stored.
  bool m_hidden = false, m_readOnly = false, m_ticked = false;
  std::int32_t m_interviewPosition = -1;
  std::string m_entryError;  // the message of an entry error about its slot

  // A response block (kind 18) lays out its panes: a header row of response
  // captions, then one row per item of its vertical loop (one row without),
  // each pane of an answer holding an element on the slot it answers (seen
  // from the engine's current position; -1 without an engine). False for an
  // element that is no block or whose question is missing (no panes then).
  // Defined with the interview engine (library nuvcmn_interview).
  bool PrepareBlock(const CQuestionnaire& questionnaire, const CMasqueSaisie* engine, int mode);
  // The height in pixels the element takes: a block's laid-out panes, else its rectangle's.
  int GetRealHeight(const CQuestionnaire& questionnaire, const CMasqueSaisie* engine);
  std::vector<CElementItem> m_items;
  int GetItemCount() const { return static_cast<int>(m_items.size()); }
  const CElementItem& GetItem(int i) const { return nuv::ItemAt(m_items, i, "CElement::GetItem"); }

  virtual void VisitFields(CFieldVisitor& v);
  void Serialize(CArchiveVersion& ar) override;
  // Equal stored data (the run state is not compared).
  bool operator==(const CElement& o) const {
    return CElementData::operator==(o) && SameDefinition(o) && m_responseBlockId == o.m_responseBlockId &&
           m_rbName == o.m_rbName;
  }
};
