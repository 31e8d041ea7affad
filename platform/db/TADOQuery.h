#pragma once
// The query component: SQL text with parameters, run on a connection
// component or on a connection text of its own. Open reads the whole
// result into a client recordset (clones share it); posted rows are written
// back to the base table of the result (ADOResolver.h).
#include "platform/db/ADOResolver.h"
#include "platform/db/TADOConnection.h"
#include "platform/db/TDataSet.h"
#include "platform/rtl/TStringList.h"

#include <QString>
#include <memory>
#include <vector>

enum TADOLockType { ltReadOnly, ltOptimistic };

enum TParameterDirection { pdUnknown, pdInput, pdOutput, pdInputOutput, pdReturnValue };

struct TParameter {
    QString Name;
    TFieldType DataType = ftUnknown;
    TParameterDirection Direction = pdInput;
    int Size = 0;
    Variant Value;
};

// The query's parameters. ":Name" in the SQL text takes the parameter of
// that name (ignoring case); a bare "?" takes the next one by position.
class TParameters {
public:
    int Count() const { return static_cast<int>(m_items.size()); }
    TParameter* Items(int index) const; // raises on a bad index
    TParameter* FindParam(const QString& name) const;
    TParameter* ParamByName(const QString& name) const; // raises when absent
    TParameter* CreateParameter(const QString& name, TFieldType dataType, TParameterDirection direction, int size,
                                const Variant& value = Variant());
    void Clear() { m_items.clear(); }

    // The SQL text as the engine takes it and the values of its marks.
    QString Bind(const QString& sql, std::vector<SqlParam>& values) const;

private:
    std::vector<std::unique_ptr<TParameter>> m_items;
};

class TADOQuery : public TDataSet {
    Q_OBJECT
    Q_PROPERTY(QString ConnectionString READ ConnectionString WRITE SetConnectionString)
    Q_PROPERTY(int CommandTimeout READ CommandTimeout WRITE SetCommandTimeout)
    Q_PROPERTY(bool EnableBCD READ EnableBCD WRITE SetEnableBCD)
public:
    explicit TADOQuery(TComponent* owner = nullptr);
    ~TADOQuery() override;

    // The connection component, or none; it wins over ConnectionString.
    // Changing either on an open query raises DBText::DataSetOpen.
    TADOConnection* Connection() const { return m_connection; }
    void SetConnection(TADOConnection* connection);
    // A connection text of the query's own, opened with the query and kept
    // open while the text stays.
    QString ConnectionString() const { return m_connectionString; }
    void SetConnectionString(const QString& text);

    // Changing the text closes the query.
    TStringList& SQL() { return m_sql; }
    const TStringList& SQL() const { return m_sql; }
    TParameters& Parameters() { return m_parameters; }
    const TParameters& Parameters() const { return m_parameters; }

    // Seconds; 0 waits without limit.
    int CommandTimeout() const { return m_commandTimeout; }
    void SetCommandTimeout(int seconds) { m_commandTimeout = seconds; }
    // Read-only rows cannot be edited; raises DBText::DataSetOpen on an open query.
    TADOLockType LockType() const { return m_lockType; }
    void SetLockType(TADOLockType type);
    // Decimal columns as BCD fields (on) or float fields (off); for the next Open.
    bool EnableBCD() const { return m_enableBCD; }
    void SetEnableBCD(bool value) { m_enableBCD = value; }
    // Statements are prepared by the engine's cache: kept for callers.
    bool Prepared() const { return m_prepared; }
    void SetPrepared(bool value) { m_prepared = value; }

    // For statement text from outside the program: the engine refuses (or
    // undoes) whatever would change the database. Takes effect on the next run.
    bool OnlyReads() const { return m_onlyReads; }
    void SetOnlyReads(bool value) { m_onlyReads = value; }

    // Runs the statement without reading rows; the rows it affected.
    qint64 ExecSQL();
    qint64 RowsAffected() const { return m_rowsAffected; }
    // Runs the statement that produced the rows held again (for a clone:
    // its source's) and stands on the first row.
    void Requery();

protected:
    void InternalOpen() override;
    void InternalClose() override;

private:
    friend class TADOConnection;
    TADOCommand MakeCommand();
    std::shared_ptr<TDbSession> ActiveSession();

    TADOConnection* m_connection = nullptr;
    QString m_connectionString;
    std::unique_ptr<TADOConnection> m_ownConnection;
    TStringList m_sql;
    TParameters m_parameters;
    int m_commandTimeout = 30;
    TADOLockType m_lockType = ltOptimistic;
    bool m_enableBCD = true;
    bool m_prepared = false;
    bool m_onlyReads = false;
    qint64 m_rowsAffected = -1;
};
