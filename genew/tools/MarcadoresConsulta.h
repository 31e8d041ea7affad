#pragma once
// The parameter markers of stored statements (":$Nombre(defecto)") as the
// user's SQL queries and the custom reports write them.
#include <QString>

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

} // namespace MarcadoresConsulta
