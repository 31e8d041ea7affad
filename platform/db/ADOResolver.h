#pragma once
// How a query's result becomes a client recordset and how posted rows go
// back: the base table and its columns come from the result's column
// origins, the key from the catalog's key flags, so rows read through a
// derived table ("SELECT ... FROM (SELECT TOP ...) AS C") stay editable.
#include "platform/db/DbSession.h"
#include "platform/db/TRecordset.h"

#include <memory>
#include <vector>

// The statement that produced a recordset: run again by Requery, also on
// a clone of it.
struct TADOCommand {
    std::shared_ptr<TDbSession> Session;
    QString Sql;
    std::vector<SqlParam> Params;
    int Timeout = 30;
    bool EnableBCD = true;
    bool ReadOnly = false;
    // Text from outside the program: the engine must refuse or undo any write.
    bool OnlyReads = false;
};

// Field type of a column by its server type name; decimals are BCD fields
// with enableBCD and float fields without.
TFieldType ADOFieldType(const SqlColumn& column, bool enableBCD);

// Runs the command; raises ADOText::ObjectClosed on a closed session.
SqlResult ADOExecute(const TADOCommand& command);

// The rows of a result as a recordset whose resolver writes back through
// the command's session (read-only when the command says so).
std::shared_ptr<TRecordset> ADORecordset(const SqlResult& result, const TADOCommand& command);
// The same, taking the rows of the result instead of copying them.
std::shared_ptr<TRecordset> ADORecordset(SqlResult&& result, const TADOCommand& command);

class TADOResolver : public TRecordsetResolver {
public:
    TADOResolver(TADOCommand command, std::vector<SqlColumn> columns);

    const TADOCommand& Command() const { return m_command; }

    // INSERT of the base table's columns that hold a value; the identity
    // value is read back into its column.
    void InsertRow(const TRecordset& recordset, std::vector<Variant>& values) override;
    // UPDATE of the changed columns WHERE the key equals the original values.
    void UpdateRow(const TRecordset& recordset, const std::vector<Variant>& oldValues,
                   std::vector<Variant>& newValues) override;
    // DELETE by key.
    void DeleteRow(const TRecordset& recordset, const std::vector<Variant>& values) override;

private:
    QString TableName() const;
    std::vector<int> KeyColumns() const;
    QString KeyCondition(const std::vector<Variant>& values, std::vector<SqlParam>& params) const;
    SqlResult Run(const QString& sql, const std::vector<SqlParam>& params) const;

    TADOCommand m_command;
    std::vector<SqlColumn> m_columns;
    int m_base = -1;                 // first column of the base table
    std::vector<bool> m_ofBase;      // column belongs to the base table
};
