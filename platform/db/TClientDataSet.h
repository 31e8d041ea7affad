#pragma once
// A dataset holding in memory a copy of the rows another dataset gives
// through a provider, with indexes made at run time (ascending or
// descending on columns) that order those rows without asking the server.
#include "platform/db/TDataSet.h"

#include <QString>
#include <QStringList>
#include <vector>

// Hands the rows of an open dataset to a client data set.
class TDataSetProvider : public TNonVisualComponent {
    Q_OBJECT
public:
    explicit TDataSetProvider(TComponent* owner = nullptr) : TNonVisualComponent(owner) {}

    TDataSet* DataSet() const { return m_dataSet; }
    void SetDataSet(TDataSet* value) { m_dataSet = value; }
    // A copy of the rows of DataSet, which must be open; raises otherwise.
    std::shared_ptr<TRecordset> Data() const;

private:
    TDataSet* m_dataSet = nullptr;
};

enum TIndexOption { ixDescending = 1, ixCaseInsensitive = 2 };

struct TIndexDef {
    QString Name;
    QString Fields; // ";"-separated
    int Options = 0;
};

class TClientDataSet : public TDataSet {
    Q_OBJECT
public:
    explicit TClientDataSet(TComponent* owner = nullptr) : TDataSet(owner) {}
    ~TClientDataSet() override;

    TDataSetProvider* Provider() const { return m_provider; }
    void SetProvider(TDataSetProvider* value) { m_provider = value; }

    // Indexes: adding one does not make it current; IndexName does (empty:
    // the order the rows came in). Unknown names raise.
    void AddIndex(const QString& Name, const QString& Fields, int Options = 0);
    void DeleteIndex(const QString& Name);
    const std::vector<TIndexDef>& IndexDefs() const { return m_indexes; }
    QString IndexName() const { return m_indexName; }
    void SetIndexName(const QString& Name);
    // The fields of the current index, ";"-separated.
    QString IndexFieldNames() const;

    // Changes posted since the rows came are kept here and reach the
    // provider's dataset only through ApplyUpdates: oldest first, each
    // through the writer of the rows the provider gave, so the query may be
    // closed by then. The first refused change raises; the ones before it
    // are applied and leave the log, it and the later ones stay.
    int ChangeCount() const;
    void ApplyUpdates();
    void CancelUpdates();

protected:
    void InternalOpen() override;
    void InternalClose() override;

private:
    void Ordenar();

    class TCambios;
    TDataSetProvider* m_provider = nullptr;
    std::shared_ptr<TCambios> m_cambios;
    std::shared_ptr<TRecordsetResolver> m_destino;
    std::vector<TIndexDef> m_indexes;
    QString m_indexName;
};
