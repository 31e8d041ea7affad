#pragma once
// Shared names of the data-access layer: dataset states, field types and
// kinds, options, and the English error texts that the application's
// exception handler recognises.
#include "platform/rtl/Exceptions.h"

#include <QString>
#include <QStringList>

enum class TDataSetState { Inactive, Browse, Edit, Insert, SetKey, CalcFields, Filter };
constexpr TDataSetState dsInactive = TDataSetState::Inactive;
constexpr TDataSetState dsBrowse = TDataSetState::Browse;
constexpr TDataSetState dsEdit = TDataSetState::Edit;
constexpr TDataSetState dsInsert = TDataSetState::Insert;
constexpr TDataSetState dsSetKey = TDataSetState::SetKey;
constexpr TDataSetState dsCalcFields = TDataSetState::CalcFields;
constexpr TDataSetState dsFilter = TDataSetState::Filter;

enum TFieldType {
    ftUnknown,
    ftString,
    ftSmallint,
    ftInteger,
    ftWord,
    ftBoolean,
    ftFloat,
    ftCurrency,
    ftBCD,
    ftDate,
    ftTime,
    ftDateTime,
    ftBytes,
    ftVarBytes,
    ftAutoInc,
    ftBlob,
    ftMemo,
    ftGraphic,
    ftFmtMemo,
    ftParadoxOle,
    ftDBaseOle,
    ftTypedBinary,
    ftFixedChar,
    ftWideString,
    ftLargeint,
    ftWideMemo,
};

// "ftString", "ftInteger"... as the platform names its types.
QString FieldTypeName(TFieldType type);

// The long-text types.
constexpr bool IsMemoType(TFieldType type)
{
    return type == ftMemo || type == ftFmtMemo || type == ftWideMemo;
}

enum TFieldKind { fkData, fkCalculated, fkLookup };

enum TAlignment { taLeftJustify, taRightJustify, taCenter };

enum TLocateOption { loCaseInsensitive = 1, loPartialKey = 2 };
using TLocateOptions = unsigned;

enum TFilterOption { foCaseInsensitive = 1, foNoPartialCompare = 2 };
using TFilterOptions = unsigned;

// What a dataset tells its data sources and links.
enum class TDataEvent {
    FieldChange,    // info: the field
    RecordChange,   // the current record changed as a whole
    DataSetChange,  // rows or position changed beyond a scroll
    DataSetScroll,  // info: rows moved
    LayoutChange,   // fields' display properties
    UpdateRecord,   // controls write their pending edits
    UpdateState,    // the state changed
    CheckBrowseMode // controls leave their editing
};

// Error texts of this layer (the handler matches several of them exactly).
namespace DBText {
inline const QString DataSetClosed = QStringLiteral("Cannot perform this operation on a closed dataset");
inline const QString DataSetOpen = QStringLiteral("Cannot perform this operation on an open dataset");
inline const QString DataSetEmpty = QStringLiteral("Cannot perform this operation on an empty dataset");
inline const QString NotEditing = QStringLiteral("Dataset not in edit or insert mode");
inline const QString DataSetReadOnly = QStringLiteral("Cannot modify a read-only dataset");
inline const QString RecordNotFound = QStringLiteral("Record not found");
inline const QString FieldIndexError = QStringLiteral("Field index out of range");
inline const QString NoDataPacket = QStringLiteral("Missing data provider or data packet");
inline const QString TypeMismatchInExpression = QStringLiteral("Type mismatch in expression");
QString FieldRequired(const QString& displayName);  // Field 'X' must have a value
QString FieldNotFound(const QString& fieldName);    // Field 'X' not found
QString FieldReadOnly(const QString& displayName);  // Field 'X' cannot be modified
QString FieldTypeMismatch(const QString& fieldName); // Field 'X' is not of the expected type
QString FieldAccessError(const QString& displayName, const QString& typeName);
QString InvalidIntegerValue(const QString& text, const QString& displayName);
QString InvalidFloatValue(const QString& text, const QString& displayName);
QString InvalidBoolValue(const QString& text, const QString& displayName);
QString FieldRangeError(const QString& value, const QString& displayName, const QString& min, const QString& max);
} // namespace DBText

[[noreturn]] void DatabaseError(const QString& message);
