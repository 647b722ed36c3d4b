/*
 * Copies the settings of one screen element to another and lists its stored fields for a field
 * visitor. VisitFields is the one list of names and members, and it hands the same visitor on to
 * the rectangle and the font. Two fields travel as text through a getter and a setter: the control
 * property text and the response block definition. Their setters look at members visited earlier,
 * so the order of the list matters. Run state such as m_hidden or m_items is not visited.
 */
#include "nuvcmn/Element.h"

#include "nuvcmn/ArchiveVersion.h"
#include "nuvcmn/KvxObject.h"
#include "nuvcmn/ModelSerialize.h"
#include "nuvcmn/TextForm.h"

namespace {

// The capture kinds keep their settings there; the others an extension
// control's property document.
bool IsControlPropertyText(std::int16_t kind, const std::string& text) {
  // These kinds answer false even when their settings text happens to begin with '<'.
  if (kind == kElemPictureCapture || kind == kElemVideoCapture || kind == kElemSoundCapture) return false;
  std::size_t first = text.find_first_not_of(" \t\r\n");
  // "  <a/>" gives true, while "a<b", blank text and empty text give false.
  return first != std::string::npos && text[first] == '<';
}

// The parsed map is thrown away; what counts is whether the text could be parsed.
bool ControlPropertiesRead(const std::string& text) {
  std::map<std::string, std::string> values;
  return CKvcControl::PropertiesToMap(text, values);
}

}  // namespace

NUV_IMPLEMENT_SERIAL(CElement, CObjet, "CElement", 1)

void CElement::CopyPresentation(const CElement& s) {
  m_backColour = s.m_backColour;
  m_textColour = s.m_textColour;
  m_transparent = s.m_transparent;
  m_police = s.m_police;
  m_alignment = s.m_alignment;
  m_border = s.m_border;
  m_responseStyle = s.m_responseStyle;
  m_htmlLine = s.m_htmlLine;
  m_htmlCell = s.m_htmlCell;
  m_htmlBefore = s.m_htmlBefore;
  m_htmlAfter = s.m_htmlAfter;
  m_htmlControl = s.m_htmlControl;
  m_htmlInputType = s.m_htmlInputType;
  m_errorControl = s.m_errorControl;
  m_htmlFont = s.m_htmlFont;
}

void CElement::CopyKVCProperties(const CElement& s) {
  m_mmInControl = s.m_mmInControl;
  m_mmAfter = s.m_mmAfter;
  m_dynamicResource = s.m_dynamicResource;
  m_resource = s.m_resource;
}

// Type must stay ahead of MMInControl, whose setter tests m_type, and BlockId and BlockName ahead
// of Block, whose setter carries both over.
void CElement::VisitFields(CFieldVisitor& v) {
  v.Field("Type", m_type);
  v.Field("Question", m_codeQuestion);
  v.Field("Response", m_codeModalite);
  v.Field("Code", m_codeElement);
  v.Field("Caption", m_libelle);
  v.Field("CaptionFromQuestionnaire", m_captionFromQuestionnaire);
  v.Field("DynamicCaption", m_dynamicCaption);
  v.Field("EntryCode", m_codeSaisie);
  v.Field("ShowEntryCode", m_showEntryCode);
  v.Field("SuffixEntryOrder", m_suffixEntryOrder);
  m_rect.VisitFields(v);
  v.Field("BackColour", m_backColour);
  v.Field("TextColour", m_textColour);
  v.Field("Transparent", m_transparent);
  m_police.VisitFields(v);
  v.Field("Alignment", m_alignment);
  v.Field("Border", m_border);
  v.Field("ResponseStyle", m_responseStyle);
  v.Field("Ranked", m_ranked);
  v.Field("Auto", m_auto);
  v.Field("SubFormPosition", m_subFormPosition);
  v.Field("Resource", m_resource);
  v.Field("Stretch", m_stretch);
  v.Field("KeepRatio", m_keepRatio);
  v.Field("Justification", m_justification);
  v.Field("StartWhenLoaded", m_startWhenLoaded);
  v.Field("FullScreen", m_fullScreen);
  v.Field("RepeatCount", m_repeatCount);
  v.Field("HTMLLine", m_htmlLine);
  v.Field("HTMLCell", m_htmlCell);
  v.Field("HTMLBefore", m_htmlBefore);
  v.Field("HTMLAfter", m_htmlAfter);
  v.Field("HTMLControl", m_htmlControl);
  v.Field("HTMLInputType", m_htmlInputType);
  v.Field("ErrorControl", m_errorControl);
  v.Field("HTMLFont", m_htmlFont);
  nuv::detail::TextField(
      v, "MMInControl", [&] { return m_mmInControl; },
      [&](const std::string& t) {
        m_mmInControl = t;  // kept as it stands either way
        // False means the text looked like a property document but could not be parsed;
        // m_mmInControl holds it all the same.
        return !IsControlPropertyText(m_type, t) || ControlPropertiesRead(t);
      });
  v.Field("MMAfter", m_mmAfter);
  v.Field("DynamicResource", m_dynamicResource);
  v.Field("Columns", m_columns);
  v.Field("Lines", m_lines);
  v.Field("SortItems", m_sortItems);
  v.Field("HierarchicalDisplay", m_hierarchicalDisplay);
  v.Field("Level", m_level);
  v.Field("ShowTicks", m_showTicks);
  v.Field("StartRecordingAtOnce", m_startRecordingAtOnce);
  v.Field("AllowPause", m_allowPause);
  v.Field("Deleted", m_deleted);
  v.Field("BlockId", m_responseBlockId);
  v.Field("BlockName", m_rbName);
  nuv::detail::TextField(
      v, "Block",
      [&] {
        // Most elements keep the default block: its text is made once.
        static const std::string defaultText = CResponseBlock().GetResponseBlockAsString();
        return HasDefaultDefinition() ? defaultText : GetResponseBlockAsString();
      },
      [&](const std::string& t) {
        // When the definition cannot be read whole, the steps below save its plain values on top
        // of a default block.
        if (SetResponseBlockFromString(t)) return true;
        // The reference narrows the element to its CResponseBlock base, so the assignment below
        // replaces the block part and leaves the CElementData fields alone.
        CResponseBlock& block = *this;
        CResponseBlock read;
        read.m_responseBlockId = m_responseBlockId;
        read.m_rbName = m_rbName;
        read.m_rbDeleted = m_rbDeleted;
        block = read;
        nuv::detail::TextPairs pairs;
        std::string e;
        nuv::detail::ParsePropertyText(t, pairs, e);
        nuv::detail::TextFieldReader r(pairs);
        // One flag per pair, so it can be sized only after the text has been parsed.
        r.used.assign(pairs.size(), false);
        VisitScalars(r);
        // Still false after the partial recovery, so the visitor learns that the definition was
        // not read in full.
        return false;
      });
}

void CElement::Serialize(CArchiveVersion& ar) { nuv::detail::SerializeFields(ar, *this); }
