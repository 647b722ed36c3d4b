// Media resources for the media page's tests: pictures, sounds and other
// files added to the sample questionnaire, and extension controls either in
// the questionnaire (read from their package, as a loaded file has them) or
// installed in the program.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "nuvcmn/KvxObject.h"

class CQuestionnaire;

namespace duvodi::test {

// The package description of a control: `kind` "control" or "page", then
// attributes such as `Single="1"`.
std::string ControlXml(const std::string& name, const std::string& kind, const std::string& flags);

// The index of a new resource of `type` named `name`, holding `bytes`.
int AddMediaResource(CQuestionnaire& q, std::int16_t type, const std::string& name,
                     const std::string& bytes = "x");
// A control resource read from its package (file `name`.kvc); -1 when it did not read.
int AddControlResource(CQuestionnaire& q, const std::string& name, const std::string& xml,
                       const std::string& tempFolder);

// Controls as the program holds the installed ones.
struct SInstalled {
  std::vector<std::unique_ptr<CKvcControl>> controls;
  void Add(const std::string& name, const std::string& xml);
  std::vector<const CKvcControl*> List() const;
};

}  // namespace duvodi::test
