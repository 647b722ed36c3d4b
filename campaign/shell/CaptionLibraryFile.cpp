#include "campaign/shell/CaptionLibraryFile.h"

#include <charconv>
#include <cstdlib>
#include <cstring>

#include "campaign/model/TextCompare.h"
#include "campaign/model/XmlParser.h"
#include "campaign/shell/PropertyNames.h"
#include "campaign/shell/TideStrings.h"
#include "nuvcmn/StaticTools.h"
#include "platform/files/Files.h"
#include "platform/strings/StringTable.h"

namespace tide {
namespace {

using nuvra_wave::CXmlElement;
using nuvra_wave::CXmlParser;
namespace files = platform::files;

// The declaration-only file that the default path starts with: UTF-16
// without a signature, read by the parser as a one-character text.
bool IsDeclarationOnly(const std::string& bytes) {
  std::string text;
  bool utf16 = bytes.size() >= 2 && bytes[1] == '\0';
  std::size_t start = (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
                       static_cast<unsigned char>(bytes[1]) == 0xFE)
                          ? 2
                          : 0;
  if (start == 2) utf16 = true;
  for (std::size_t i = start; i < bytes.size(); i += utf16 ? 2 : 1) {
    if (utf16 && i + 1 < bytes.size() && bytes[i + 1] != '\0') return false;
    text += bytes[i];
  }
  text = CStaticTools::Trim(text);
  return text.size() >= 5 && text.compare(0, 5, "<?xml") == 0 && text.back() == '>' &&
         text.find('>') == text.size() - 1;
}

std::string Child(CXmlParser& parser, CXmlElement* element, const char* name,
                  const char* fallback) {
  CXmlElement* child = parser.FindChild(element, name);
  return child ? parser.GetText(child) : std::string(fallback);
}

}  // namespace

bool ReadCaptionLibrary(nuvra_wave::CaptionGroupList& groups,
                        nuvra_wave::CaptionLibraryList& libraries, const std::string& path) {
  std::string bytes;
  if (!files::ReadFile(path, bytes)) return false;
  nuvra_wave::CaptionGroupList readGroups;
  nuvra_wave::CaptionLibraryList readLibraries;
  if (IsDeclarationOnly(bytes)) {
    nuvra_wave::FreeCaptionLibraries(groups, libraries);
    return true;
  }
  CXmlParser parser;
  if (!parser.Load(path)) return false;
  CXmlElement* root = parser.GetRoot();
  // Anything but our root is not a library; reading it would lose the file
  // at the next save.
  if (!nuvra_wave::EqualsNoCase(root->Name, "xml")) return false;
  if (CXmlElement* groupsElement = parser.FindChild(root, "groups")) {
    for (auto& element : groupsElement->Children) {
      CXmlElement* e = element.get();
      std::int32_t type = parser.GetAttribute(e, "type") == "1" ? 1 : 0;
      auto group = std::make_unique<nuvra_wave::CCaptionGroup>(
          Child(parser, e, "name", "(group)"), parser.GetAttribute(e, "id"), type);
      if (CXmlElement* base = parser.FindChild(e, "base_label_id"))
        nuvra_wave::SGuid::Parse(parser.GetText(base), group->BaseLabelID);
      if (CXmlElement* labels = parser.FindChild(e, "labels"))
        for (auto& label : labels->Children)
          group->AddChild(std::make_unique<nuvra_wave::CCaption>(
              parser.GetText(label.get()), group.get(), parser.GetAttribute(label.get(), "id")));
      readGroups.push_back(std::move(group));
    }
  }
  if (CXmlElement* librariesElement = parser.FindChild(root, "libraries")) {
    for (auto& element : librariesElement->Children) {
      CXmlElement* e = element.get();
      auto library = std::make_unique<nuvra_wave::CCaptionLibrary>(
          Child(parser, e, "name", "(library)"), parser.GetAttribute(e, "id"));
      bool started = false;
      for (auto& member : e->Children) {
        CXmlElement* m = member.get();
        if (!started && !nuvra_wave::EqualsNoCase(m->Name, "group")) continue;
        started = true;
        std::string id = parser.GetAttribute(m, "id");
        nuvra_wave::CCaptionGroup* group = nullptr;
        for (const auto& g : readGroups)
          if (nuvra_wave::EqualsNoCase(g->GetIdText(), id)) {
            group = g.get();
            break;
          }
        if (!group) continue;
        library->AddChild(group);
        for (auto& label : m->Children) {
          std::string labelId = parser.GetAttribute(label.get(), "id");
          for (const auto& caption : group->Captions)
            if (nuvra_wave::EqualsNoCase(caption->GetIdText(), labelId)) {
              bool state = nuvra_wave::EqualsNoCase(parser.GetAttribute(label.get(), "state"), "1");
              library->SetCaptionState(caption.get(), state ? 1 : 0);
              break;
            }
        }
      }
      readLibraries.push_back(std::move(library));
    }
  }
  nuvra_wave::FreeCaptionLibraries(groups, libraries);
  groups = std::move(readGroups);
  libraries = std::move(readLibraries);
  return true;
}

bool WriteCaptionLibrary(const std::string& path, const nuvra_wave::CaptionGroupList& groups,
                         const nuvra_wave::CaptionLibraryList& libraries, std::string* error) {
  CXmlParser parser;
  CXmlElement* root = parser.GetRoot();
  root->Name = "xml";
  CXmlElement* groupsElement = parser.AddElement(root, "groups");
  for (const auto& group : groups) {
    CXmlElement* g = parser.AddElement(groupsElement, "group");
    parser.SetAttribute(g, "id", group->GetIdText());
    parser.AddElement(g, "name", nullptr, &group->Name);
    std::string base = group->BaseLabelID.ToString();
    parser.AddElement(g, "base_label_id", nullptr, &base);
    CXmlElement* labels = parser.AddElement(g, "labels");
    for (const auto& caption : group->Captions) {
      CXmlElement* label = parser.AddElement(labels, "label", nullptr, &caption->Text);
      parser.SetAttribute(label, "id", caption->GetIdText());
    }
    parser.SetAttribute(g, "type", std::to_string(group->Type));
  }
  CXmlElement* librariesElement = parser.AddElement(root, "libraries");
  for (const auto& library : libraries) {
    CXmlElement* l = parser.AddElement(librariesElement, "library");
    parser.SetAttribute(l, "id", library->GetIdText());
    parser.AddElement(l, "name", nullptr, &library->Name);
    for (const nuvra_wave::CCaptionGroup* group : library->Groups) {
      CXmlElement* g = parser.AddElement(l, "group");
      parser.SetAttribute(g, "id", group->GetIdText());
      for (const auto& caption : group->Captions) {
        CXmlElement* label = parser.AddElement(g, "label");
        parser.SetAttribute(label, "id", caption->GetIdText());
        parser.SetAttribute(label, "state", library->GetCaptionState(caption.get()) == 1 ? "1" : "0");
      }
    }
  }
  return parser.Save(path, CXmlParser::kEncodingUnicode, error);
}

std::string GetDefaultCaptionLibraryPath() {
  std::string base;
  if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data) {
    base = data;
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    base = std::string(home) + "/.local/share";
  } else {
    return {};
  }
  std::string folder = files::WithSeparator(base) + "Nuvra/Tide";
  if (!files::CreateFolders(folder)) return {};
  std::string path = folder + "/CaptionsLibrary.xml";
  if (files::FileExists(path)) return path;
  std::u16string units =
      CStaticTools::ToUTF16(platform::strings::LoadString(IDS_CAPTION_LIBRARY_DECLARATION));
  std::string bytes;
  for (char16_t u : units) {
    bytes += static_cast<char>(u & 0xFF);
    bytes += static_cast<char>(u >> 8);
  }
  return files::WriteFileAtomic(path, bytes) ? path : std::string();
}

std::string LocalDiffsOptionsPath(const std::string& campaignPath) {
  std::string folder = files::FolderOf(campaignPath);
  if (folder.empty()) return {};
  return folder + platform::strings::LoadString(IDS_LOCAL_OPTIONS_FILE);
}

bool WriteDiffsOptions(const std::string& path, const CTideSettings& settings,
                       std::string* error) {
  CXmlParser parser;
  CXmlElement* root = parser.GetRoot();
  root->Name = "xml";
  auto group = [&](const char* name, int count, bool question) {
    CXmlElement* g = parser.AddElement(root, "Group");
    parser.SetAttribute(g, "name", name);
    for (int i = 0; i < count; ++i) {
      bool excluded = question ? settings.IsQuestionDiffPropertyExcluded(i)
                               : settings.IsModalityDiffPropertyExcluded(i);
      std::string tag = question ? GetQuestionPropertyName(i) : GetModalityPropertyName(i);
      if (excluded || tag.empty()) continue;
      int on = question ? settings.GetActiveQuestionDiffsOptions().IsPropertyEnabled(i)
                        : settings.GetActiveModalityDiffsOptions().IsPropertyEnabled(i);
      std::string text = on ? "1" : "0";
      CXmlElement* s = parser.AddElement(g, "Setting", nullptr, &text);
      parser.SetAttribute(s, "tag", tag);
    }
  };
  group("Question Diffs", 27, true);
  group("Response Diffs", 13, false);
  return parser.Save(path, CXmlParser::kEncodingUnicode, error);
}

bool ReadLocalDiffsOptions(const std::string& campaignPath, CTideSettings& settings) {
  std::string path = LocalDiffsOptionsPath(campaignPath);
  if (path.empty() || !files::FileExists(path)) return false;
  CXmlParser parser;
  if (!parser.Load(path)) return false;
  for (auto& groupElement : parser.GetRoot()->Children) {
    std::string name = parser.GetAttribute(groupElement.get(), "name");
    bool question = nuvra_wave::EqualsNoCase(name, "Question Diffs");
    bool response = nuvra_wave::EqualsNoCase(name, "Response Diffs");
    if (!question && !response) continue;
    for (auto& setting : groupElement->Children) {
      std::string tag = parser.GetAttribute(setting.get(), "tag");
      const std::string text = CStaticTools::Trim(parser.GetText(setting.get()));
      long value = 0;
      std::from_chars(text.data(), text.data() + text.size(), value);
      if (question) {
        int index = GetQuestionPropertyIndex(tag);
        if (index < kQuestionPropertyCount)
          settings.localQuestionDiffs.SetPropertyEnabled(index, value != 0 ? 1 : 0);
      } else {
        int index = GetModalityPropertyIndex(tag);
        if (index < kModalityPropertyCount)
          settings.localModalityDiffs.SetPropertyEnabled(index, value != 0 ? 1 : 0);
      }
    }
  }
  return true;
}

}  // namespace tide
