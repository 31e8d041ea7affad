#pragma once
// The parameter markers of stored statements (":$Nombre(defecto)") as the
// user's SQL queries and the custom reports write them, their options, and
// the data sets both run them into.
#include "genew/kvo/KVOQuery.h"
#include "platform/db/TClientDataSet.h"

#include <QString>
#include <QStringList>

namespace MarcadoresConsulta {

// The name of a marker line: the marker without its default.
inline QString NombreMarcador(const QString& Linea)
{
    const QString marcador = Linea.section(u'=', 0, 0);
    const qsizetype abre = marcador.indexOf(u'(');
    if (abre < 0)
        return marcador;
    const qsizetype cierra = marcador.indexOf(u')', abre);
    return marcador.left(abre) + (cierra >= 0 ? marcador.mid(cierra + 1) : QString());
}

// The marker's name without its type; "*" goes too so an edit box gets a
// name controls accept.
inline QString SinTipo(QString Nombre)
{
    for (const QChar c : {u'$', u'#', u'&', u'*'})
        Nombre.remove(c);
    return Nombre.remove(u'\r').remove(u'\n');
}

// The value of a "Name=" line of a stored item's options.
inline QString ValorOpcion(const QString& Texto, const QString& Nombre)
{
    for (QString l : Texto.split(u'\n')) {
        if (l.endsWith(u'\r'))
            l.chop(1);
        if (l.startsWith(Nombre + u'='))
            return l.mid(Nombre.size() + 1);
    }
    return QString();
}

// The statement runs in the query; the provider copies its rows into the
// client data set, which keeps them once the query is closed.
struct TConsultaEnMemoria {
    TKVOQuery* Query;
    TDataSetProvider* Provider;
    TClientDataSet* ClientDataSet;
};

inline TConsultaEnMemoria CrearConsultaEnMemoria(TComponent* Owner)
{
    TConsultaEnMemoria c{new TKVOQuery(Owner), new TDataSetProvider(Owner), new TClientDataSet(Owner)};
    c.Query->SetName(QStringLiteral("QryConsultasSQL"));
    c.Provider->SetName(QStringLiteral("DataSetProvider1"));
    c.Provider->SetDataSet(c.Query);
    c.ClientDataSet->SetName(QStringLiteral("ClientDataSet1"));
    c.ClientDataSet->SetProvider(c.Provider);
    return c;
}

} // namespace MarcadoresConsulta
