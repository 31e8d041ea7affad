#pragma once
// What a grid's columns say, for the layout tests.
#include "platform/ui/TDBGrid.h"

#include <QStringList>

// "field:width:title:V|H" of each column, in column order.
inline QStringList ColumnasRejilla(const TDBGrid* Grid)
{
    QStringList r;
    for (int i = 0; i < Grid->Columns()->Count(); ++i) {
        const TColumn* c = Grid->Columns()->Items(i);
        r << QStringLiteral("%1:%2:%3:%4")
                 .arg(c->FieldName())
                 .arg(c->Width())
                 .arg(c->Title().Caption(), c->Visible() ? "V" : "H");
    }
    return r;
}
