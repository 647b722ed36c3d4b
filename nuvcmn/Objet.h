// CObjet: the base object of the library and of many suite classes, with a
// run-time class (name, schema, factory) so that CArchiveVersion's object
// operators can re-create objects by class name.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "nuvcmn/Types.h"

class CArchiveVersion;
class CObjet;

// The run-time class of a CObjet-derived class.
struct CRuntimeClass {
  const char* m_lpszClassName;          // the name stored in archives
  std::uint16_t m_wSchema;              // the schema stored with the name (1)
  CObjet* (*m_pfnCreateObject)();       // nullptr for abstract classes
  const CRuntimeClass* m_pBaseClass;    // nullptr for CObjet

  CObjet* CreateObject() const { return m_pfnCreateObject ? m_pfnCreateObject() : nullptr; }
  bool IsDerivedFrom(const CRuntimeClass& base) const;

  // The registered class of that name, or nullptr.
  static const CRuntimeClass* FromName(std::string_view name);
  // Registers a class (done by NUV_IMPLEMENT_SERIAL at start-up). A second
  // class of the same name replaces the first.
  static void Register(const CRuntimeClass& rc);
};

class CObjet {
 public:
  CObjet() = default;
  CObjet(const CObjet&) = default;
  CObjet& operator=(const CObjet&) = default;
  virtual ~CObjet() = default;

  // Slot 0: the object's run-time class.
  virtual const CRuntimeClass& GetRuntimeClass() const;
  // Slot 5: reads or writes the object; does nothing unless overridden.
  virtual void Serialize(CArchiveVersion& ar);

  bool IsKindOf(const CRuntimeClass& rc) const { return GetRuntimeClass().IsDerivedFrom(rc); }

  static const CRuntimeClass classCObjet;

  // Deletes every object of an owning array and empties it.
  template <class T>
  static void DeleteArray(ObArray<T>& array) { array.clear(); }
  // The same for an array of raw owning pointers (objects made with new).
  template <class T>
  static void DeleteArray(std::vector<T*>& array) {
    for (T* p : array) delete p;
    array.clear();
  }
  // DetruireTableau is the same operation as DeleteArray.
  template <class T>
  static void DetruireTableau(ObArray<T>& array) { DeleteArray(array); }
  template <class T>
  static void DetruireTableau(std::vector<T*>& array) { DeleteArray(array); }
};

// An array of any CObjet-derived objects (CArchiveVersion::SerializeArray).
using CObArray = ObArray<CObjet>;

// Inside a class body: declares the run-time class and the factory.
#define NUV_DECLARE_SERIAL(class_name)                       \
 public:                                                     \
  static const CRuntimeClass class##class_name;              \
  static const CRuntimeClass& ThisClass() { return class##class_name; } \
  const CRuntimeClass& GetRuntimeClass() const override;     \
  static CObjet* CreateObject();

// In one .cpp: defines the run-time class of `class_name` (stored under
// `archive_name`, schema `schema`, base class `base_name`) and registers it.
#define NUV_IMPLEMENT_SERIAL(class_name, base_name, archive_name, schema)            \
  CObjet* class_name::CreateObject() { return new class_name; }                     \
  const CRuntimeClass class_name::class##class_name = {                             \
      archive_name, schema, &class_name::CreateObject, &base_name::class##base_name}; \
  const CRuntimeClass& class_name::GetRuntimeClass() const { return class##class_name; } \
  namespace {                                                                       \
  const bool nuv_registered_##class_name =                                          \
      (CRuntimeClass::Register(class_name::class##class_name), true);               \
  }

#define NUV_RUNTIME_CLASS(class_name) (class_name::class##class_name)
