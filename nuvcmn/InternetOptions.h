// CInternetOptions: the whole set of web-interview settings of a
// questionnaire, of one screen (its own settings), of a generation template
// or of a library template. The members carry the names the web settings
// pages use and are read and written directly; texts have Set... setters.
// Rendering (RenderScreen, PrepareScreen, ReadEntryFromWeb) belongs to the
// interview engine.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "nuvcmn/FieldVisitor.h"
#include "nuvcmn/InternetTheme.h"

// X(type, name, default) for every plain member, in the order of the text form.
#define NUV_INTERNET_OPTIONS_FIELDS(X, S)                                                         \
  S(Name, "") X(std::int32_t, TemplateId, 0) S(MainKvp, "")                                     \
  X(bool, UseDefaultGeneration, true) X(std::int32_t, GenerationType, 0)                        \
  X(bool, UseDefaultHtmlTag, true) S(HtmlTag, "<html>") X(bool, UseDefaultHeadTag, true)         \
  S(HeadTag, "<head>") X(bool, UseDefaultBodyTag, true) S(BodyTag, "<body>")                    \
  X(bool, UseDefaultHeader, true) S(Header, "") X(bool, UseDefaultFooter, true) S(Footer, "")    \
  X(bool, UseDefaultJavascript, true) X(bool, GenerateJavascript, true) S(JSVersion, "")        \
  X(bool, LiveRoutingAjax, false) X(std::int16_t, ValidationType, 1) X(bool, LiveValidation, false) \
  X(bool, UseQuestionnaireErrors, true) X(bool, ValidationSummary, false) S(JSLivePath, "")      \
  S(JSTestPath, "") X(bool, UseDefaultSkin, true) S(ResponseSkin, "")                           \
  X(bool, UseCookies, false) X(std::int32_t, CookieDays, 30) X(bool, StoreQuotasInInterviews, false) \
  X(bool, UseDefaultHtmlGeneration, true) X(std::int16_t, PageType, 0) X(std::int16_t, FlowTag, 0) \
  X(std::int16_t, SizeUnit, 0) X(bool, GenerateColumnWidths, true) X(std::int32_t, AssumedWidth, 800) \
  X(std::int32_t, LeftMargin, 0) X(std::int32_t, TopMargin, 0) X(bool, GenerateBackColor, true)  \
  X(bool, UseDefaultTable, true) S(TableTag, "<table>") S(DefaultTD, "<td>")                    \
  X(bool, HeaderColumn, false) S(HeaderColumnText, "") S(HeaderColumnTD, "<td>")                \
  S(MainCss, "") S(MainJavaScript, "") X(bool, UseDefaultMainCss, true)                         \
  X(bool, UseDefaultMainJavaScript, true)                                                       \
  X(bool, UseDefaultPrevious, true) X(bool, PreviousVisible, true) S(PreviousBitmap, "")         \
  S(PreviousProperties, "") X(bool, UseDefaultPause, true) X(bool, PauseVisible, false)          \
  S(PauseBitmap, "") S(PauseProperties, "") X(bool, UseDefaultNext, true) S(NextBitmap, "")      \
  S(NextProperties, "") X(bool, UseDefaultButtonPosition, true) S(BeforeButtons, "")            \
  S(BetweenButtons, "") S(AfterButtons, "") X(std::int16_t, ButtonPosition, 0)                   \
  X(std::int32_t, LayerX, 0) X(std::int32_t, LayerY, 0)                                          \
  X(bool, UseDefaultBeforeContent, true) X(bool, UseDefaultAfterContent, true) S(BeforeContent, "") \
  S(AfterContent, "") X(bool, UseDefaultResourcePath, true) S(ResourceLivePath, "")             \
  S(ResourceTestPath, "")                                                                        \
  X(bool, UseDefaultErrorDisplay, true) X(std::int16_t, ErrorDisplayType, 1) S(BeforeError, "")  \
  S(BetweenError, "") S(AfterError, "") X(std::int16_t, ErrorShiftFixed, 0)                     \
  X(std::int16_t, ErrorShiftProportional, 0) X(bool, UseDefaultErrorControl, true)               \
  S(ErrorControlTR, "") S(ErrorControlTD, "") S(ErrorControlBefore, "") S(ErrorControlAfter, "") \
  S(ErrorControlInControl, "")                                                                   \
  S(FinalPage, "") S(PausePage, "") S(OutOfQuotaPage, "") S(ScreenOutPage, "") S(OfflinePage, "") \
  S(AlreadyCompletedPage, "") S(InternalErrorPage, "")                                           \
  X(bool, LocalTest, false)

class CInternetOptions {
 public:
  static constexpr int kTextFormat = 1;

  // `text` made safe inside a single- or double-quoted script literal of an
  // XHTML page (the editors' "editor.setValue('%s')"): backslash, line
  // breaks and tabs get their short escapes; quotes, "<", ">", "&", control
  // characters and U+2028/U+2029 become backslash-u escapes, so the page's markup never
  // sees them and the script gets the text back unchanged. With `asciiOnly`
  // every other non-ASCII character becomes a backslash-u escape too (surrogate pairs
  // above U+FFFF); bytes that are not UTF-8 become U+FFFD.
  static std::string FormatStringForXHTML(std::string_view text, bool asciiOnly = false);

#define NUV_IO_MEMBER(type, name, def) type name = def;
#define NUV_IO_STRING(name, def) std::string name = def;
  NUV_INTERNET_OPTIONS_FIELDS(NUV_IO_MEMBER, NUV_IO_STRING)
#undef NUV_IO_MEMBER
#undef NUV_IO_STRING
  // LocalTest (the last member): set for local test runs, not for publishing.

  // Package properties that differ from the package's defaults (case-sensitive names).
  std::map<std::string, std::string> KvpProperties;
  CInternetTheme Theme;

#define NUV_IO_SETTER(type, name, def)
#define NUV_IO_STRING_SETTER(name, def) \
  void Set##name(std::string_view v) { name = v; }
  NUV_INTERNET_OPTIONS_FIELDS(NUV_IO_SETTER, NUV_IO_STRING_SETTER)
#undef NUV_IO_SETTER
#undef NUV_IO_STRING_SETTER

  // Backslashes of a test path become "/".
  void SetResourceTestPathNormalised(std::string_view path);
  void SetKvpProperty(std::string_view name, std::string_view value) { KvpProperties[std::string(name)] = value; }
  void RemoveKvpProperty(std::string_view name) { KvpProperties.erase(std::string(name)); }
  bool IsKvpPropertyDefined(std::string_view name) const { return KvpProperties.count(std::string(name)) != 0; }

  // Text form (library template rows): "Format=1;Name=...;...". FromString
  // replaces the settings only when the whole text reads; otherwise false,
  // with the reason in `error`.
  std::string ToString() const;
  bool FromString(std::string_view text, std::string* error = nullptr);

  void VisitFields(CFieldVisitor& v);
  bool operator==(const CInternetOptions& other) const;
  bool operator!=(const CInternetOptions& other) const { return !(*this == other); }
};
