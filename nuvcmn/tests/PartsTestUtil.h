// Round-trip helpers of the routing, screen and resource tests.
#pragma once

#include <memory>
#include <string>

#include "nuvcmn/ArchiveVersion.h"
#include "nuvcmn/Markup.h"
#include "nuvcmn/ModelSerialize.h"
#include "nuvcmn/Questionnaire.h"

namespace partstest {

// Through one class-tagged object of an archive.
template <class T>
std::unique_ptr<T> ThroughArchive(const T& object, int version = CQuestionnaire::kNewestFileVersion) {
  CMemoryArchiveStream stream;
  {
    CArchiveVersion ar(&stream, CArchiveVersion::store);
    ar.m_version = version;
    ar.WriteObject(&object);
    ar.Close();
  }
  stream.Rewind();
  CArchiveVersion in(&stream, CArchiveVersion::load);
  in.m_version = version;
  return in.ReadObjectOf<T>();
}

// Through the fields of one XML element (and the document's text).
template <class T>
T ThroughXml(T& object, std::string* doc = nullptr) {
  CMarkup xml;
  xml.AddElem("Item");
  nuv::detail::WriteFields(xml, object);
  std::string text = xml.GetDoc();
  if (doc) *doc = text;
  CMarkup back;
  back.SetDoc(text);
  back.FindElem("Item");
  T read;
  int warnings = 0;
  nuv::detail::ReadFields(back, read, warnings);
  return read;
}

}  // namespace partstest
