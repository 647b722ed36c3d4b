// CGenerationSettings: how a screen group's screens are generated: one block
// of presentation defaults per control type, screen-wide defaults, the
// default response blocks and extension controls, the target environments
// and the template's web settings.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "nuvcmn/FieldVisitor.h"
#include "nuvcmn/InternetOptions.h"
#include "nuvcmn/Police.h"

enum enuControlType : int {
  GenerationScreen = 1,
  GenerationCaption = 2,
  GenerationChapter = 3,
  GenerationResponse = 4,
  GenerationRB = 5,
  GenerationOpen = 6,
  GenerationNumerical = 7,
  GenerationLabel = 8,
  GenerationListBox = 9,
  GenerationCombo = 10,
  GenerationLoopItem = 11,
  VorcallButton = 12,
};

// X(type, Name, default): the presentation defaults of one control type.
#define NUV_GENERATION_BLOCK_FIELDS(X)                                                              \
  X(std::uint32_t, GenerationControlForeColour, 0x000000) X(std::uint32_t, GenerationControlBackColour, 0xFFFFFF) \
  X(std::int16_t, GenerationBorderStyle, 0) X(std::int32_t, GenerationControlWidth, 3000)                      \
  X(std::int32_t, GenerationControlHeight, 300) X(bool, GenerationControlTransparent, true)                    \
  X(bool, EditAutoHeight, false) X(std::string, GenerationHTMLLine, "") X(std::string, GenerationHTMLCell, "")  \
  X(std::string, GenerationHTMLBefore, "") X(std::string, GenerationHTMLAfter, "")                              \
  X(std::string, GenerationHTMLControl, "") X(std::string, GenerationHTMLInputType, "")                         \
  X(bool, GenerationErrorControl, false) X(bool, GenerationHTMLFont, true) X(std::string, Resource, "")          \
  X(std::string, DynamicCode, "") X(std::int16_t, EditHeight, 1) X(std::int16_t, EditWidth, 20)                 \
  X(std::int32_t, PositionBitmap, 0) X(bool, Stretch, false) X(bool, KeepRatio, true) X(bool, FullScreen, false) \
  X(bool, StartOnLoad, true) X(std::int32_t, PlayCount, 1)

struct CGenerationBlock {
  CPolice m_police;
#define NUV_GB_MEMBER(type, name, def) type m_##name = def;
  NUV_GENERATION_BLOCK_FIELDS(NUV_GB_MEMBER)
#undef NUV_GB_MEMBER
  void VisitFields(CFieldVisitor& v);
  bool operator==(const CGenerationBlock&) const = default;
};

class CGenerationSettings {
 public:
  static constexpr int kTextFormat = 1;
  static constexpr int kControlTypeCount = 12;

  CGenerationSettings();

  // Direct members.
  std::int32_t m_id = 0;  // identifies the screen group
  bool m_deleted = false;
  bool m_modified = false;
  bool m_changed = false;  // set by the upgrade of files older than 500
  bool m_first = false;    // set on the settings of a group an undo step added

  std::int32_t GetID() const { return m_id; }
  void SetID(std::int32_t id) { m_id = id; }

  // Template (group-wide).
  std::string m_templateName = "Ecrans";
  bool m_internetScreens = true, m_windowsScreens = true, m_windowsCEScreens = false, m_paperScreens = false;
  bool m_useWebScreens = false;
  std::string m_resolution = "800x600";
  std::string m_browser;
  std::string m_scripts = "true";
  bool m_autoResize = false;
  const std::string& GetTemplateName() const { return m_templateName; }
  void SetTemplateName(std::string_view v) { m_templateName = v; }
  bool IsInternetScreens() const { return m_internetScreens; }
  void SetInternetScreens(bool v) { m_internetScreens = v; }
  bool IsWindowsScreens() const { return m_windowsScreens; }
  void SetWindowsScreens(bool v) { m_windowsScreens = v; }
  bool IsWindowsCEScreens() const { return m_windowsCEScreens; }
  void SetWindowsCEScreens(bool v) { m_windowsCEScreens = v; }
  bool IsPaperScreens() const { return m_paperScreens; }
  void SetPaperScreens(bool v) { m_paperScreens = v; }
  bool IsUseWebScreens() const { return m_useWebScreens; }
  void SetUseWebScreens(bool v) { m_useWebScreens = v; }
  const std::string& GetResolution() const { return m_resolution; }
  void SetResolution(std::string_view v) { m_resolution = v; }
  const std::string& GetBrowser() const { return m_browser; }
  void SetBrowser(std::string_view v) { m_browser = v; }
  const std::string& GetScripts() const { return m_scripts; }
  void SetScripts(std::string_view v) { m_scripts = v; }
  bool IsAutoResize() const { return m_autoResize; }
  void SetAutoResize(bool v) { m_autoResize = v; }

  // Screen-wide (kind 1).
  std::uint32_t m_backColour = 0xFFFFFF, m_foreColour = 0x000000;
  std::int16_t m_toolbarPosition = 1;
  bool m_javascripts = true, m_dk = true, m_entryCode = false;
  std::int16_t m_maxResponses = 10;  // responses per column
  std::uint32_t GetGenerationBackColour() const { return m_backColour; }
  void SetGenerationBackColour(std::uint32_t v) { m_backColour = v; }
  std::uint32_t GetGenerationForeColour() const { return m_foreColour; }
  void SetGenerationForeColour(std::uint32_t v) { m_foreColour = v; }
  std::int16_t GetGenerationToolbarPosition() const { return m_toolbarPosition; }
  void SetGenerationToolbarPosition(std::int16_t v) { m_toolbarPosition = v; }
  bool IsGenerationJavascripts() const { return m_javascripts; }
  void SetGenerationJavascripts(bool v) { m_javascripts = v; }
  bool IsGenerationDK() const { return m_dk; }
  void SetGenerationDK(bool v) { m_dk = v; }
  bool IsGenerationEntryCode() const { return m_entryCode; }
  void SetGenerationEntryCode(bool v) { m_entryCode = v; }
  std::int16_t GetGenerationMaxResponses() const { return m_maxResponses; }
  void SetGenerationMaxResponses(std::int16_t v) { m_maxResponses = v; }

  // The default response blocks and extension controls: a CPropertyList text
  // with "RBSingle", "RBMultiple", "RBTable", "KVCSingle", "KVCMultiple", "KVCTable".
  const std::string& GetResponseBlocksGenerationSettings() const { return m_responseBlocks; }
  void SetResponseBlocksGenerationSettings(std::string_view v) { m_responseBlocks = v; }
  std::string m_responseBlocks;

  CInternetOptions m_internetOptions;  // the template's web settings

  // Per control type (1..12); a bad kind reads the screen block and writes nothing.
  CGenerationBlock& GetBlock(int kind);
  const CGenerationBlock& GetBlock(int kind) const;
  const CPolice& GetPolice(int kind) const { return GetBlock(kind).m_police; }
  void SetPolice(int kind, const CPolice& p) { GetBlock(kind).m_police = p; }
#define NUV_GB_ACCESS(type, name, def)                                              \
  type Get##name(int kind) const { return GetBlock(kind).m_##name; }                \
  void Set##name(int kind, const type& v) { GetBlock(kind).m_##name = v; }
  NUV_GENERATION_BLOCK_FIELDS(NUV_GB_ACCESS)
#undef NUV_GB_ACCESS
  bool IsGenerationControlTransparent(int kind) const { return GetBlock(kind).m_GenerationControlTransparent; }
  bool IsEditAutoHeight(int kind) const { return GetBlock(kind).m_EditAutoHeight; }
  bool IsGenerationErrorControl(int kind) const { return GetBlock(kind).m_GenerationErrorControl; }
  bool IsGenerationHTMLFont(int kind) const { return GetBlock(kind).m_GenerationHTMLFont; }
  bool IsStretch(int kind) const { return GetBlock(kind).m_Stretch; }
  bool IsKeepRatio(int kind) const { return GetBlock(kind).m_KeepRatio; }
  bool IsFullScreen(int kind) const { return GetBlock(kind).m_FullScreen; }
  bool IsStartOnLoad(int kind) const { return GetBlock(kind).m_StartOnLoad; }

  // Text form: "Format=1;...", each control type's block as a nested text.
  std::string ToString() const;
  bool FromString(std::string_view text, std::string* error = nullptr);
  // One block's text (the library row's per-kind texts).
  std::string GetBlockString(int kind) const;
  bool SetBlockString(int kind, std::string_view text, std::string* error = nullptr);

  // The template's group-wide and screen-wide settings as one text (the
  // library row's "template generation settings"; the blocks, web options
  // and response blocks are rows of their own).
  std::string GetTemplateGenerationSettings() const;
  bool SetTemplateGenerationSettings(std::string_view text, std::string* error = nullptr);

  // Equal generation content (the id and the deleted, modified, changed and
  // first flags are not compared).
  bool CompareSettings(const CGenerationSettings& other) const;

  void VisitFields(CFieldVisitor& v);
  bool operator==(const CGenerationSettings& other) const { return ToString() == other.ToString(); }

 private:
  void VisitTemplate(CFieldVisitor& v);
  std::array<CGenerationBlock, kControlTypeCount> m_blocks;
};
