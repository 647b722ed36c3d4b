// CEcran: one interview screen: its elements, its group, its presentation and
// its own web settings.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "nuvcmn/Element.h"
#include "nuvcmn/FieldVisitor.h"
#include "nuvcmn/InternetOptions.h"
#include "nuvcmn/Objet.h"
#include "nuvcmn/Types.h"

class CListeTriee;
class CMarkup;
class CMasqueSaisie;
class CQuestionnaire;

struct CEcranData {
  std::int32_t m_codeEcran = 0;          // 0 on copies
  std::string m_caption;                 // at most 50 characters
  bool m_userCaption = false;            // false: the default caption
  std::int32_t m_group = -1;             // index of its screen group
  bool m_deleted = false;
  std::uint32_t m_backColour = 0xFFFFFF, m_foreColour = 0x000000, m_toolbarColour = 0xC0C0C0;
  std::int16_t m_toolbarPosition = 1;    // 0 Haut, 1 Bas, 2 Gauche, 3 Droite, 4 not visible
  std::int32_t m_backgroundPicture = -1; // resource index
  std::int16_t m_backgroundPlacement = 0;  // 0 centred, 1 left, 2 right, 3 top, 4 bottom, 5 fit, 6 tiled
  std::int32_t m_toolbarPicture = -1;
  std::int16_t m_toolbarPicturePosition = 0;
  std::int32_t m_media1 = -1, m_media2 = -1;  // resource indexes
  std::int16_t m_tabOrder = 0;           // 1 by columns, other by rows
  std::int16_t m_subFormMode = 0;        // 0 none, 1 vertical, 2 horizontal
  std::string m_maxSubForms;
  bool m_shiftElementsUp = false, m_showDisabledElements = false;
  CDWordArray m_definedThemeProperties;  // theme ids the screen's own settings define
  std::int32_t m_databaseId = 0;
  bool operator==(const CEcranData&) const = default;
};

class CEcran : public CObjet, public CEcranData {
  NUV_DECLARE_SERIAL(CEcran)
 public:
  static constexpr std::size_t kMaxCaption = 50;

  CEcran() = default;
  explicit CEcran(CQuestionnaire* questionnaire) : m_questionnaire(questionnaire) {}
  CEcran(const CEcran& other);  // deep: the elements are copied
  CEcran& operator=(const CEcran& other);
  CEcran(CEcran&& other) noexcept;
  CEcran& operator=(CEcran&& other) noexcept;  // keeps its questionnaire, as the copy does
  ~CEcran() override = default;

  CQuestionnaire* GetQuestionnaire() const { return m_questionnaire; }
  void SetQuestionnaire(CQuestionnaire* q) { m_questionnaire = q; }

  std::int32_t GetCodeEcran() const { return m_codeEcran; }
  void SetCodeEcran(std::int32_t c) { m_codeEcran = c; }
  std::int32_t GetGroup() const { return m_group; }
  void SetGroup(std::int32_t g) { m_group = g; }
  bool IsDeleted() const { return m_deleted; }
  void SetDeleted(bool d = true) { m_deleted = d; }
  void SetMaxSubForms(std::string_view s) { m_maxSubForms = s; }

  // The user's caption, or the default one of `questionnaire`.
  std::string GetCaption(const CQuestionnaire& questionnaire) const;
  // userText false: the default caption is used (the text is kept only as a cache).
  void SetCaption(std::string_view text, bool userText);
  // The shortcuts of the screen's questions joined with ", " (cut to 50
  // characters), or "Ecran <code>" for a screen without questions.
  std::string GetDefaultCaption(const CQuestionnaire& questionnaire) const;
  // Refreshes a default caption after an open.
  void CheckDefaultCaption(const CQuestionnaire& questionnaire);

  // Elements (owned).
  int GetNbreElement() const { return static_cast<int>(m_elements.size()); }
  CElement* GetAdrElement(int i);
  const CElement* GetAdrElement(int i) const;
  const ObArray<CElement>& GetElements() const { return m_elements; }
  // Takes ownership; an element with code 0 gets 1 + the highest code of the screen.
  // -1, nothing added (code 12 on the questionnaire), when that code is INT32_MAX.
  int AddElement(std::unique_ptr<CElement> element);
  int AddElement(CElement* element) { return AddElement(std::unique_ptr<CElement>(element)); }
  std::unique_ptr<CElement> RemoveElement(int i);
  void DeleteAllElements() { m_elements.clear(); }

  // Every property, not the elements, the code or the questionnaire.
  void CopyProperties(const CEcran& source);
  // True when an element (not deleted) is for that question.
  bool EstPourCodeQuestion(std::int32_t questionId) const;
  // The question ids of the elements (not deleted), ascending, each once.
  std::vector<std::int32_t> GetUsedQuestionIDs() const;
  // The interview slots the elements (not deleted) answer, as the engine's
  // screen walk wrote them, each once; the interview is not read here.
  virtual void FindEntryPositions(CListeTriee& positions, const CMasqueSaisie* interview = nullptr) const;
  // The lowest of them, -1 when the screen holds none.
  int GetFirstPositionSaisie() const;

  // The screen's own web settings, with the theme and package values it defines.
  // Copies share them until one is changed (most screens keep the defaults):
  // EditWebOptions unshares them, and its reference holds until the screen is
  // next copied, assigned or read.
  const CInternetOptions& GetWebOptions() const { return m_webOptions ? *m_webOptions : DefaultWebOptions(); }
  CInternetOptions& EditWebOptions();
  void SetWebOptions(const CInternetOptions& options);
  static const CInternetOptions& DefaultWebOptions();
  bool IsThemePropertyDefined(int id) const;
  // inherited = true: the screen takes the questionnaire's value again.
  void SetThemeProperty(int id, std::string_view text, bool inherited);
  bool IsKvpPropertyDefined(std::string_view name) const { return GetWebOptions().IsKvpPropertyDefined(name); }
  void SetKvpProperty(std::string_view name, std::string_view value, bool inherited);

  virtual void VisitFields(CFieldVisitor& v);
  void Serialize(CArchiveVersion& ar) override;
  // XML: adds a <Screen> child of the main element (with its <Elements>), and
  // reads the one at the child position.
  void WriteXML(CMarkup& xml) const;
  void ReadXML(CMarkup& xml, int& warnings);

  bool operator==(const CEcran& other) const;

 private:
  std::shared_ptr<CInternetOptions> m_webOptions;  // null: the defaults; changed only when not shared
  CQuestionnaire* m_questionnaire = nullptr;  // not owned
  ObArray<CElement> m_elements;
};
