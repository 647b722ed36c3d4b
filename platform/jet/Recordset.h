// A DAO/ADO recordset: table-type (Index, Seek) or dynaset, snapshot and
// forward-only over SQL; fields by name and position as Null-aware values.
#pragma once

#include "platform/jet/Schema.h"
#include "platform/jet/Value.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform::jet {

struct DbImpl;
struct RsImpl;

// Recordset types (DAO codes).
inline constexpr int dbOpenTable = 1;
inline constexpr int dbOpenDynaset = 2;
inline constexpr int dbOpenSnapshot = 4;
inline constexpr int dbOpenForwardOnly = 8;

using Bookmark = std::int64_t;

namespace detail {
// What the inline reads of a recordset see without a call: the fields
// GetField returns (null whenever one of its checks has something to say)
// and whether the cursor is on a row. Set again by every call that moves,
// edits or requeries.
struct FieldView {
  const Value* fields = nullptr;
  std::size_t count = 0;
  bool onRow = false;
  const bool* closed = nullptr;  // the database's
};
}  // namespace detail

enum class EditMode { None = 0, Edit = 1, AddNew = 2 };

class Recordset {
 public:
  Recordset();
  ~Recordset();
  Recordset(Recordset&&) noexcept;
  Recordset& operator=(Recordset&&) noexcept;

  bool IsOpen() const;
  void Close();
  int Type() const;
  bool Updatable() const;
  const std::string& Name() const;  // table name or SQL text

  // Table-type: the current index by name (3265 when missing), "" = none
  // (stored order). Seek: "=", ">=", ">", "<=", "<" with 1 to n key values
  // (a prefix of the index columns; Null key parts match Null). Returns
  // !NoMatch(); on no match there is no current record.
  void SetIndex(std::string_view name);
  const std::string& Index() const;
  bool Seek(std::string_view op, const Value* keys, int count);
  bool Seek(std::string_view op, const std::vector<Value>& keys) {
    return Seek(op, keys.data(), static_cast<int>(keys.size()));
  }
  template <class... K>
  bool SeekKeys(std::string_view op, K&&... keys) {
    const Value k[] = {Value(std::forward<K>(keys))...};
    return Seek(op, k, static_cast<int>(sizeof...(K)));
  }
  bool NoMatch() const;

  void MoveFirst();
  void MoveLast();
  void MoveNext();
  void MovePrevious();
  bool IsBOF() const;
  bool IsEOF() const {
    if (v_ && v_->onRow && !*v_->closed) return false;
    return EofChecked();
  }
  // Table-type: the rows of the table; others: the rows of the result.
  long RecordCount();

  Bookmark GetBookmark() const;     // 3021 without a current record
  void SetBookmark(Bookmark b);
  Bookmark LastModified() const;    // the row last added or changed

  // AddNew: a new row with the schema's defaults; the auto-number is
  // assigned here, readable before Update. Update writes it (the current
  // record stays what it was). Edit/Update change the current row.
  void AddNew();
  void Edit();
  void Update();
  void CancelUpdate();
  void Delete();                    // the current row; no current row after it
  EditMode GetEditMode() const;

  int FieldCount() const;
  const std::string& FieldName(int i) const;
  FieldType FieldTypeAt(int i) const;
  int FieldSize(int i) const;
  int FieldIndex(std::string_view name) const;   // -1 when there is none
  const Value& GetField(int i) const {           // 3021 without a current record
    if (v_ && v_->fields && static_cast<std::size_t>(i) < v_->count && !*v_->closed)
      return v_->fields[i];
    return FieldChecked(i);
  }
  const Value& GetField(std::string_view name) const;  // 3265 for a missing field
  void SetField(int i, Value v);                  // 3020 outside AddNew/Edit
  void SetField(std::string_view name, Value v);
  bool IsNull(std::string_view name) const { return GetField(name).IsNull(); }
  // NuvCmn's GetFieldValueLong/String: the default for Null.
  std::int32_t GetLong(std::string_view name, std::int32_t dflt) const {
    return GetField(name).ToLong(dflt);
  }
  std::string GetText(std::string_view name) const { return GetField(name).ToText(); }

  // ADO-style filter ("WaveID = 3", Jet criteria syntax) and sort
  // ("WaveID,VolumeID", "[QuotaToken] ASC"); not for table-type recordsets.
  void SetFilter(std::string_view filter);
  void SetSort(std::string_view sort);
  void Requery();

  RsImpl* Impl() const { return m.get(); }

 private:
  friend class Database;
  friend struct OdbcFacade;
  explicit Recordset(std::unique_ptr<RsImpl> impl);
  bool EofChecked() const;
  const Value& FieldChecked(int i) const;
  std::unique_ptr<RsImpl> m;
  const detail::FieldView* v_ = nullptr;  // inside *m
};

}  // namespace platform::jet
