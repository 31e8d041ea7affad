#pragma once
// Helpers shared by the table's implementation files.
#include "platform/db/TDataSet.h"

// Controls disabled while a block is loaded for a showing grid, enabled
// again however the load ends.
class TControlesInactivos {
public:
    TControlesInactivos(TDataSet* DataSet, bool Activar) : m_dataSet(Activar ? DataSet : nullptr)
    {
        if (m_dataSet)
            m_dataSet->DisableControls();
    }
    ~TControlesInactivos()
    {
        if (m_dataSet)
            m_dataSet->EnableControls();
    }
    TControlesInactivos(const TControlesInactivos&) = delete;
    TControlesInactivos& operator=(const TControlesInactivos&) = delete;

private:
    TDataSet* m_dataSet;
};
