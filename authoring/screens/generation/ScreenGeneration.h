// CScreenGeneration: turns questions into interview screens. It lays out
// elements top to bottom in twips and gives each the presentation the screen
// group's generation settings prescribe for its control type. Short-lived:
// one per command, on the questionnaire being edited. Headless: text heights
// come from a source the caller gives (the program's HTML drawer, or the
// fixed-metric measurer in tests).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "authoring/screens/generation/ScreenVerification.h"
#include "nuvcmn/RectDouble.h"

class CEcran;
class CElement;
class CKvcControl;
class CScreenGroup;
class CGenerationSettings;
class CPolice;
class CQuestion;
class CQuestionnaire;

namespace duvodi {

// The height in pixels that a caption needs inside a rectangle (pixels).
class CTextHeightSource {
 public:
  virtual ~CTextHeightSource() = default;
  virtual int FindHeight(std::string_view text, const CPolice& font, const CRectPixels& rect) const = 0;
  // The width in pixels of the caption's longest word (each word on a line
  // of its own); 0 leaves the generated widths as the settings give them.
  virtual int FindWordWidth(std::string_view, const CPolice&) const { return 0; }
  // How far the font's accented capitals ink above their line's top (the
  // live measurer's InkAbove): the caption box starts lower by as much.
  virtual int InkAbove(const CPolice&) const { return 0; }
};

// The installed extension controls, as the application lists them.
class CKvcCatalogue {
 public:
  virtual ~CKvcCatalogue() = default;
  // The control of that name (case ignored) and its index; null and -1 when none.
  virtual const CKvcControl* Find(const std::string& name, int& index) const = 0;
  // The questionnaire's resource of the control, added when missing.
  virtual int ResourceOf(int index, CQuestionnaire& questionnaire) = 0;
};

class CScreenGeneration {
 public:
  // Parts of the presentation a builder leaves out.
  enum Skip : unsigned {
    kSkipNone = 0,
    kSkipEditSize = 1,
    kSkipAutoHeight = 2,
    kSkipHtmlWrap = 4,  // HTML cell, before and after
    kSkipInputType = 8,
    kSkipMedia = 16,  // resource, media options, dynamic resource, error control, HTML font
  };

  CScreenGeneration(CQuestionnaire* questionnaire, const CTextHeightSource& heights);
  virtual ~CScreenGeneration();

  void SetSettings(CGenerationSettings* settings) { m_settings = settings; }
  // The button sizes of the designer's settings (Settings/MinButtonSize, MaxButtonSize).
  void SetButtonSizes(int minSize, int maxSize) {
    m_minButton = minSize;
    m_maxButton = maxSize;
  }

  void ApplyButtonSettings(CElement& element, double x, double y) const;
  void ApplyLabelSettings(CElement& element, double x, double y) const;

  CElement* AddLabel(CEcran& screen, int controlType, const std::string& caption, std::int32_t question, int& y, int x);
  CElement* AddResponseCaption(CEcran& screen, const std::string& caption, std::int32_t question,
                               std::int32_t response, int& y, int x);
  CElement* AddResponse(CEcran& screen, const std::string& caption, std::int32_t question, std::int32_t response,
                        std::int16_t kind, std::int16_t style, int position, int count, bool ranked, int& y, int x);
  CElement* AddExclusiveRankResponse(CEcran& screen, const std::string& caption, std::int32_t question,
                                     std::int32_t response, int& y, int x);
  CElement* AddNumericEntry(CEcran& screen, std::int32_t question, int& y, int x);
  CElement* AddOpenEntry(CEcran& screen, std::int32_t question, int& y, int x);
  CElement* AddRankEntry(CEcran& screen, std::int32_t question, std::int32_t response, int& y, int x);
  CElement* AddRecording(CEcran& screen, std::int32_t question, int& y, int x);
  CElement* AddDateEntry(CEcran& screen, std::int32_t question, int& y, int x);
  CElement* AddTimeEntry(CEcran& screen, std::int32_t question, int& y, int x);
  CElement* AddVorcallButton(CEcran& screen, std::int32_t question, int& y, int x);
  CElement* AddOtherCombo(CEcran& screen, std::int32_t question, int& y, int x);

  // The response lists of a question; y is the caller's and does not move.
  void AddMultipleResponses(std::vector<CElement*>& out, const CQuestion& question, int y, CEcran& screen);
  void AddSingleResponses(std::vector<CElement*>& out, const CQuestion& question, int y, CEcran& screen);

  // A screen with the group's screen presentation, added to the questionnaire.
  CEcran* NewScreen(const std::string& caption, std::int16_t subFormMode, int& index);

  // The screen of one question in the questionnaire (in no group), or -1.
  int GenerateQuestionScreen(const CQuestion& question, bool loopSubForm);
  // Adds the screens of every question visible at entry to the group (not emptied first).
  void GenerateGroup(CScreenGroup& group);
  bool GetLiveGroups(std::vector<CScreenGroup*>& groups) const;
  // The target's screens replaced by copies of the source's live screens,
  // restyled with the target's settings. False (nothing changed) when the
  // target's settings name no group of the questionnaire.
  bool GenerateFromExistingGroup(const CScreenGroup& source, CScreenGroup& target);
  // A copy of the screen with the screen presentation of `settings` and its
  // live elements, each with the presentation of its control type when
  // `restyle`; positions and sizes stay. Not added to the questionnaire.
  std::unique_ptr<CEcran> CopyScreen(CGenerationSettings& settings, const CEcran& screen, bool restyle);
  // The presentation an element of that kind (and question) takes.
  int ControlTypeForElement(std::int16_t kind, std::int32_t question) const;
  // Empties every live group and generates it again; false when the
  // progress asked to stop (the screens made so far stay).
  bool GenerateAll();
  // The question at that position is the only one of the loop just above it.
  bool IsSoleLoopQuestion(int position) const;
  void SetKvcCatalogue(CKvcCatalogue* catalogue) { m_catalogue = catalogue; }
  // Told after each question of `GenerateAll`: questions done, questions in
  // all; false stops the run there.
  void SetProgress(std::function<bool(int, int)> progress) { m_progress = std::move(progress); }

  // Verification: the findings of a group (appended to the run's), the dialog
  // (`review`, none: every finding applied), then the repairs.
  void CollectFindings(CScreenGroup& group);
  bool VerifyGroup(CScreenGroup& group, const CVerifyReview& review);
  bool VerifyAll(bool ask, bool doneMessage, bool& cancelled, const CVerifyReview& review);
  bool RegenerateScreens(const std::vector<const CEcran*>& screens);
  bool ApplyFindings();
  CVerifyActions& Findings() { return m_actions; }

  // The entry code of a position: position + 1 with as many digits as the count has.
  static std::string EntryCode(int position, int count);
  // The left indent (pixels) of a response's caption for its style.
  int ButtonIndent(std::int16_t style) const;
  // Where position i of a list goes: columns of `perColumn`, rows aligned with the first column; a new
  // column starts `columnWidth` (the widest element of the one before) and the gap right of the last.
  static void PlaceInColumns(int perColumn, int position, int columnWidth, std::vector<int>& rowTops, int& y, int& x);

  int m_top = 150, m_captionLeft = 150, m_controlLeft = 300, m_responseGap = 150;

 private:
  void ApplyPresentation(CElement& element, int controlType, unsigned skip) const;
  // The element grows to hold `text` wrapped after `indent`, and as the live
  // control wraps it from `liveLeft` in its caption box.
  void FitHeightToText(int indent, const std::string& text, CElement& element, int liveLeft) const;
  static int ResponseCaptionLeft(const CElement& e, std::int16_t style, const std::string& text);
  CElement* Add(CEcran& screen, CElement* element, int& y, int gap);
  void AddResponses(std::vector<CElement*>& out, const CQuestion& question, int y, CEcran& screen, bool multiple);

  CEcran* StartScreen(const CQuestion& q, bool loopSubForm, int& index, int& y);
  int ClosedScreen(const CQuestion& q, bool loopSubForm, bool multiple);
  int ResponseBlockScreen(const CQuestion& q, const std::string& definition, int controlIndex,
                          const std::string& properties, bool detach);

  void Find(std::int32_t kind, unsigned messageId, const std::string& a, const std::string& b, const CQuestion* q,
            int group, int screen, int detail = 0, int newKind = 0);
  void CheckQuestion(const CQuestion& q, int group, const CScreenGroup& g);
  void CheckScreen(int group, int position, const CEcran& screen);
  void CheckResponses(const CQuestion& q, int group, int p, CEcran& screen, bool multiple);
  int LowestY(const CEcran& screen) const;

  CQuestionnaire* m_questionnaire;
  const CTextHeightSource& m_heights;
  CKvcCatalogue* m_catalogue = nullptr;
  std::function<bool(int, int)> m_progress;
  int m_progressDone = 0, m_progressTotal = 0;
  bool m_stopped = false;
  CVerifyActions m_actions;
  bool m_applyingBatch = false;
  // During a collection: each question's first live screen position in the group.
  std::unordered_map<std::int32_t, int> m_screenOf;
  CGenerationSettings* m_settings = nullptr;
  int m_minButton = 5, m_maxButton = 20;
};

}  // namespace duvodi
