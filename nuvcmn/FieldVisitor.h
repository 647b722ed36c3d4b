// CFieldVisitor: the one list of a model object's plain fields, visited by
// name. The XML reader and writer, the archive and the tests all walk the
// fields through it, so a new field is added in one place (the object's
// VisitFields) and every format carries it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "nuvcmn/Types.h"

class CFieldVisitor {
 public:
  virtual ~CFieldVisitor() = default;
  // Fields visited after Since(v) exist from file version v on: the archive
  // skips them when its version is older. Since(0) is the start.
  virtual void Since(int /*fileVersion*/) {}
  // A field kept as a text form could not be read whole (a damaged
  // sub-object); what could be read was kept.
  virtual void Damaged(const char* /*name*/) {}
  // False when a reader knows the field is absent from its input, so a
  // costly text form need not be made just to be compared; the caller then
  // skips the field's Field call.
  virtual bool Has(const char* /*name*/) { return true; }
  virtual void Field(const char* name, bool& v) = 0;
  virtual void Field(const char* name, std::uint8_t& v) = 0;
  virtual void Field(const char* name, std::int16_t& v) = 0;
  virtual void Field(const char* name, std::int32_t& v) = 0;
  virtual void Field(const char* name, std::uint32_t& v) = 0;
  virtual void Field(const char* name, double& v) = 0;
  virtual void Field(const char* name, std::string& v) = 0;
  virtual void Field(const char* name, CDWordArray& v) = 0;
  virtual void Field(const char* name, std::vector<std::int32_t>& v) = 0;
  virtual void Field(const char* name, CCaptionMap& v) = 0;
};
