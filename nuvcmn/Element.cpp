#include "nuvcmn/Element.h"

#include "nuvcmn/ArchiveVersion.h"
#include "nuvcmn/ModelSerialize.h"
#include "nuvcmn/TextForm.h"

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
  v.Field("MMInControl", m_mmInControl);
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
      v, "Block", [&] { return GetResponseBlockAsString(); },
      [&](const std::string& t) { SetResponseBlockFromString(t); });
}

void CElement::Serialize(CArchiveVersion& ar) { nuv::detail::SerializeFields(ar, *this); }
