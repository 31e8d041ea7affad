#pragma once
// The parameter markers of stored statements (":$Nombre(defecto)") as the
// user's SQL queries and the custom reports write them, their options, and
// the data sets both run them into.
#include "genew/common/RutinasValidacion.h"
#include "genew/kvo/KVOQuery.h"
#include "platform/db/TClientDataSet.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/NumConv.h"
#include "platform/ui/TEdit.h"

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

// A repeated marker ("Nombre_2", its box hidden) takes the value typed in
// the box of its first occurrence ("edNombre" among Form's children).
inline void CopiarMarcadoresRepetidos(const QObject* Form, const QStringList& Parametros,
                                      const QList<TEdit*>& Cajas)
{
    for (int i = 0; i < Cajas.size(); ++i) {
        const QString nombre = SinTipo(Parametros[i].section(u'=', 0, 0));
        if (!nombre.contains(u'_'))
            continue;
        if (auto* original = Form->findChild<TEdit*>(QStringLiteral("ed") + nombre.section(u'_', 0, 0)))
            Cajas[i]->SetText(original->Text());
    }
}

// Checks the value typed for a number ("#") or date ("&") marker, telling
// the user about the parameter Nombre when it is refused; other markers pass.
inline bool ValorMarcadorValido(const QString& Marcador, QString Valor, const QString& Nombre)
{
    if (Marcador.startsWith(u'#')) {
        // Either decimal point is accepted.
        Valor.replace(u'.', FormatSettings().DecimalSeparator);
        int entero = 0;
        return TryStrToInt(Valor.trimmed(), entero) ? ValidarEntero(Valor, Nombre) : ValidarReal(Valor, Nombre);
    }
    return !Marcador.startsWith(u'&') || ValidarFecha(Valor, Nombre);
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
