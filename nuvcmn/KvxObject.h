// The extension objects: CKvxObject, the typed property description of a
// page extension or an extension control; CKvcControl (an extension control,
// .kvc), CKvxPage (a page extension, .kvp) and CZodObject (the object of a
// kind-5 resource). A package is a zip holding "package.xml":
//   <KvxPackage Kind="control|page" Name= Version= Date= Author= ...flags>
//     <Category Name= Caption=/>
//     <Property Name= Default= Caption= Type= Category= Visible=><Option Name= Value=/></Property>
//   </KvxPackage>
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "nuvcmn/Types.h"

class CMarkup;
class CQuestionnaire;

class CKvxObject {
 public:
  struct CKvxCategory {
    std::string m_name, m_caption;
    bool operator==(const CKvxCategory&) const = default;
  };
  struct CKvxProperty {
    // 0 and 1 text (a list when it has options), 2 colour, 3 yes/no, 4 a
    // resource of the questionnaire, 5 a question.
    enum Type { kText = 0, kText1 = 1, kColour = 2, kYesNo = 3, kResource = 4, kQuestion = 5 };
    std::string m_name, m_defaultValue, m_caption;
    int m_type = kText;
    int m_category = -1;
    bool m_visible = true;
    std::vector<std::pair<std::string, std::string>> m_options;  // name, value
    bool operator==(const CKvxProperty&) const = default;

    int GetOptionCount() const { return static_cast<int>(m_options.size()); }
    const std::string& GetOptionName(int i) const { return nuv::ItemAt(m_options, i, "GetOptionName").first; }
    const std::string& GetOptionValueFromIndex(int i) const {
      return nuv::ItemAt(m_options, i, "GetOptionValueFromIndex").second;
    }
    // The index of the option with that value, -1 for an unknown value.
    int GetOptionIndex(std::string_view value) const;
  };

  virtual ~CKvxObject() = default;
  // A deep copy of the same class.
  virtual std::unique_ptr<CKvxObject> Clone() const { return std::make_unique<CKvxObject>(*this); }
  bool operator==(const CKvxObject& o) const = default;

  std::string m_name, m_fileName, m_version, m_date, m_author;
  std::vector<CKvxCategory> m_categories;
  std::vector<CKvxProperty> m_properties;

  int GetPropCategoryCount() const { return static_cast<int>(m_categories.size()); }
  const CKvxCategory& GetPropCategory(int i) const { return nuv::ItemAt(m_categories, i, "GetPropCategory"); }
  int GetPropertyCount() const { return static_cast<int>(m_properties.size()); }
  const CKvxProperty& GetProperty(int i) const { return nuv::ItemAt(m_properties, i, "GetProperty"); }
  int FindProperty(std::string_view name) const;  // -1 when absent
  const std::string& GetName() const { return m_name; }
  const std::string& GetFileName() const { return m_fileName; }

  // The description from the package XML; false with `GetLastError`.
  virtual bool ReadDescription(std::string_view xml);
  // The package at `path` (a zip with "package.xml"); with a temporary
  // folder its files are unpacked there too.
  bool Read(const std::string& path, const std::string& tempFolder = {});
  bool ReadFromMemory(std::string_view bytes, const std::string& tempFolder = {});
  // The text of `name` inside `folder` ("" and false when unreadable).
  static bool ReadTextFileFromDirectory(const std::string& folder, const std::string& name, std::string& text);
  const std::string& GetLastError() const { return m_lastError; }

 protected:
  virtual bool ReadKindAttributes(const CMarkup& xml);
  std::string m_lastError;
};

class CKvcControl : public CKvxObject {
 public:
  std::int16_t m_kind = 0;  // 1 = extension page
  bool m_single = false, m_multiple = false, m_numeric = false, m_open = false, m_open2 = false;
  bool m_chapter = false, m_requiresLoop = false, m_withoutElement = false;
  bool m_responseBlockA = false, m_responseBlockB = false, m_acceptsResponseBlocks = false;
  int m_defaultWidth = 0, m_defaultHeight = 0;  // pixels, 0 none

  // Whether the control can show that question (its kind and type).
  bool IsQuestionCompatible(std::int32_t questionId, const CQuestionnaire& questionnaire) const;
  // Whether it can stand in for an element of that kind.
  bool IsControlCompatible(std::int16_t elementKind) const;

  // The control-property text: <Control><Property Name="" Value=""/>...</Control>.
  // A repeated name keeps its last value. False (and an empty map) when the
  // text is not such XML; an empty text is an empty map.
  static bool PropertiesToMap(std::string_view text, std::map<std::string, std::string>& out);
  static std::string PropertiesToString(const std::map<std::string, std::string>& properties);

  std::unique_ptr<CKvxObject> Clone() const override { return std::make_unique<CKvcControl>(*this); }
  bool operator==(const CKvcControl& o) const = default;

 protected:
  bool ReadKindAttributes(const CMarkup& xml) override;
};

class CKvxPage : public CKvxObject {
 public:
  std::unique_ptr<CKvxObject> Clone() const override { return std::make_unique<CKvxPage>(*this); }
};

class CZodObject : public CKvcControl {
 public:
  // The ids of the questions that the question-typed properties name.
  std::vector<std::int32_t> GetQuestionsInProperties(std::string_view propertyText) const;
  std::unique_ptr<CKvxObject> Clone() const override { return std::make_unique<CZodObject>(*this); }
};
