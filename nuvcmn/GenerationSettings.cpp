/*
 * Holds the settings for generated screens, with one block per control type, and turns them into
 * text and back. Blocks and web options are nested: each is a complete text of its own, stored as
 * one value in the outer text. VisitFields covers everything, while VisitTemplate is the part that
 * can also travel alone as a template. The whole-text and template readers work on a separate
 * object and assign it only once all checks have passed.
 */
#include "nuvcmn/GenerationSettings.h"

#include "nuvcmn/TextForm.h"

using namespace nuv::detail;

// The font's fields join the block's in one flat list. The macro makes the key from the member
// name without its m_, so an entry EditWidth is visited as "EditWidth" with m_EditWidth; renaming
// a member changes the stored key.
void CGenerationBlock::VisitFields(CFieldVisitor& v) {
  m_police.VisitFields(v);
#define NUV_GB_VISIT(type, name, def) v.Field(#name, m_##name);
  NUV_GENERATION_BLOCK_FIELDS(NUV_GB_VISIT)
#undef NUV_GB_VISIT
}

namespace {
// Format number of a block's own text, separate from kTextFormat of the text around it.
constexpr int kBlockFormat = 1;
}

// These values belong to the settings object, not to CGenerationBlock: a block built on its own
// lacks them. FromString starts from an object built here.
CGenerationSettings::CGenerationSettings() {
  // Questions and chapters stand out; responses are narrower.
  GetBlock(GenerationCaption).m_police.SetBold(true);
  GetBlock(GenerationChapter).m_police.SetBold(true);
  GetBlock(GenerationChapter).m_police.SetSize(12);
  GetBlock(GenerationResponse).m_GenerationControlWidth = 2400;
  GetBlock(GenerationOpen).m_EditHeight = 3;
  GetBlock(GenerationOpen).m_EditWidth = 40;
  GetBlock(GenerationOpen).m_GenerationControlTransparent = false;
  GetBlock(GenerationNumerical).m_GenerationControlTransparent = false;
  GetBlock(GenerationNumerical).m_EditWidth = 10;
  GetBlock(VorcallButton).m_GenerationBorderStyle = 2;
}

// Kinds count from 1 and the array from 0. A kind out of range gets one shared scratch block,
// reset at each such call, so writes to it reach no settings.
CGenerationBlock& CGenerationSettings::GetBlock(int kind) {
  static CGenerationBlock scratch;
  if (kind < 1 || kind > kControlTypeCount) {
    scratch = CGenerationBlock();
    return scratch;
  }
  return m_blocks[static_cast<std::size_t>(kind - 1)];
}

const CGenerationBlock& CGenerationSettings::GetBlock(int kind) const {
  // Here a kind out of range gives the first block, so GetBlockString(0) returns the same text as
  // GetBlockString(1).
  if (kind < 1 || kind > kControlTypeCount) return m_blocks[0];
  return m_blocks[static_cast<std::size_t>(kind - 1)];
}

std::string CGenerationSettings::GetBlockString(int kind) const {
  return FieldsToText(const_cast<CGenerationBlock&>(GetBlock(kind)), kBlockFormat);
}

bool CGenerationSettings::SetBlockString(int kind, std::string_view text, std::string* error) {
  std::string e;
  // The range check must come before GetBlock, which would otherwise hand out the scratch block
  // and let the read succeed with nothing stored.
  if (kind < 1 || kind > kControlTypeCount) {
    if (error) *error = "generation settings: control type " + std::to_string(kind) + " does not exist";
    return false;
  }
  if (FieldsFromText(text, GetBlock(kind), kBlockFormat, "generation block", e)) return true;
  if (error) *error = e;
  return false;
}

namespace {
// Entry k - 1 names control type k, so the order must follow the type numbers. If the count grows
// without a new name here, the last entry is null.
const char* const kBlockKeys[CGenerationSettings::kControlTypeCount] = {
    "Screen", "Caption", "Chapter", "Response", "ResponseBlock", "Open", "Numerical", "Label", "ListBox",
    "Combo", "LoopItem", "Button"};
}

void CGenerationSettings::VisitFields(CFieldVisitor& v) {
  v.Field("Id", m_id);
  v.Field("Deleted", m_deleted);
  v.Field("Modified", m_modified);
  v.Field("Changed", m_changed);
  v.Field("First", m_first);
  VisitTemplate(v);
  v.Field("ResponseBlocks", m_responseBlocks);
  // Each block is visited as one text value, with one function to make the text and one to take it
  // in. When a text can't be read whole, the block goes back to plain defaults, the readable
  // fields are recovered from it, and false reports the damage.
  for (int k = 1; k <= kControlTypeCount; ++k)
    TextField(
        v, kBlockKeys[k - 1], [&] { return GetBlockString(k); },
        [&](const std::string& t) {
          if (SetBlockString(k, t)) return true;
          CGenerationBlock& block = m_blocks[static_cast<std::size_t>(k - 1)];
          block = CGenerationBlock();
          FieldsFromDamagedText(t, block);
          return false;
        });
  TextField(
      v, "WebOptions", [&] { return m_internetOptions.ToString(); },
      [&](const std::string& t) {
        if (m_internetOptions.FromString(t)) return true;
        m_internetOptions = CInternetOptions();
        FieldsFromDamagedText(t, m_internetOptions);
        return false;
      });
}

// VisitFields calls this too, so a field added here enters both the full text and the template
// text. Identity, state flags, blocks and web options stay outside the template.
void CGenerationSettings::VisitTemplate(CFieldVisitor& v) {
  v.Field("TemplateName", m_templateName);
  v.Field("InternetScreens", m_internetScreens);
  v.Field("WindowsScreens", m_windowsScreens);
  v.Field("WindowsCEScreens", m_windowsCEScreens);
  v.Field("PaperScreens", m_paperScreens);
  v.Field("UseWebScreens", m_useWebScreens);
  v.Field("Resolution", m_resolution);
  v.Field("Browser", m_browser);
  v.Field("Scripts", m_scripts);
  v.Field("AutoResize", m_autoResize);
  v.Field("BackColour", m_backColour);
  v.Field("ForeColour", m_foreColour);
  v.Field("ToolbarPosition", m_toolbarPosition);
  v.Field("Javascripts", m_javascripts);
  v.Field("DK", m_dk);
  v.Field("EntryCode", m_entryCode);
  v.Field("MaxResponses", m_maxResponses);
}

std::string CGenerationSettings::GetTemplateGenerationSettings() const {
  TextFieldWriter w;
  // Format has to be the first pair, because SetTemplateGenerationSettings marks pair 0 as already
  // used.
  w.pairs.emplace_back("Format", std::to_string(kTextFormat));
  const_cast<CGenerationSettings*>(this)->VisitTemplate(w);
  return MakePropertyText(w.pairs);
}

bool CGenerationSettings::SetTemplateGenerationSettings(std::string_view text, std::string* error) {
  const char* what = "template generation settings";
  std::string e;
  TextPairs pairs;
  if (!ParsePropertyText(text, pairs, e)) {
    if (error) *error = "template generation settings: " + e;
    return false;
  }
  if (!CheckTextFormat(pairs, kTextFormat, what, e)) {
    if (error) *error = e;
    return false;
  }
  // Only the template fields come from the text; missing ones take their defaults.
  CGenerationSettings read(*this);
  // Two passes over the same fields: the text of a newly built object resets them, then the given
  // text overwrites those it names. If MaxResponses is missing from the text, it returns to its
  // default instead of keeping this object's old value.
  TextPairs defaults;
  ParsePropertyText(CGenerationSettings().GetTemplateGenerationSettings(), defaults, e);
  TextFieldReader d(defaults);
  d.used.assign(defaults.size(), false);
  read.VisitTemplate(d);
  TextFieldReader r(pairs);
  r.used.assign(pairs.size(), false);
  // VisitTemplate never asks for Format, so its pair is marked by hand before FinishTextRead
  // examines the reader.
  r.used[0] = true;
  read.VisitTemplate(r);
  if (!FinishTextRead(r, pairs, what, e)) {
    if (error) *error = e;
    return false;
  }
  *this = std::move(read);
  return true;
}

std::string CGenerationSettings::ToString() const {
  return FieldsToText(const_cast<CGenerationSettings&>(*this), kTextFormat);
}

bool CGenerationSettings::FromString(std::string_view text, std::string* error) {
  std::string e;
  CGenerationSettings read;
  if (!FieldsFromText(text, read, kTextFormat, "generation settings", e)) {
    if (error) *error = e;
    return false;
  }
  // The nested texts must read too: a damaged block is not silently defaulted.
  TextPairs pairs;
  // The same text was already parsed by FieldsFromText above, so the result is not checked again.
  ParsePropertyText(text, pairs, e);
  for (const auto& [key, value] : pairs) {
    std::string inner;
    bool ok = true;
    for (int k = 1; k <= kControlTypeCount; ++k)
      if (key == kBlockKeys[k - 1]) {
        // The probe only tests whether the block text reads; the values themselves are already in
        // `read`.
        CGenerationBlock probe;
        ok = FieldsFromText(value, probe, kBlockFormat, key.c_str(), inner);
      }
    if (key == "WebOptions") ok = CInternetOptions().FromString(value, &inner);
    if (!ok) {
      if (error) *error = "generation settings: " + inner;
      return false;
    }
  }
  *this = std::move(read);
  return true;
}

// Compares the texts of two copies after clearing id and state flags. Settings with ids 3 and 8
// but otherwise equal fields match, while a difference inside any block or in the web options does
// not.
bool CGenerationSettings::CompareSettings(const CGenerationSettings& other) const {
  CGenerationSettings a(*this), b(other);
  for (CGenerationSettings* s : {&a, &b}) {
    s->m_id = 0;
    s->m_deleted = s->m_modified = s->m_changed = s->m_first = false;
  }
  return a.ToString() == b.ToString();
}
