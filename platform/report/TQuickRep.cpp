/*
 * Climbs the QObject parents starting at the element itself, so a report finds itself; without
 * one, null.
 */
#include "platform/report/TQuickRep.h"

TQRPrintable::TQRPrintable(TComponent* Owner, TQRPrintable* Parent) : QObject(Parent), TComponent(this, Owner) {}

TQuickRep* TQRPrintable::Report() const
{
    for (const QObject* o = this; o; o = o->parent())
        if (auto* informe = qobject_cast<TQuickRep*>(const_cast<QObject*>(o)))
            return informe;
    return nullptr;
}
