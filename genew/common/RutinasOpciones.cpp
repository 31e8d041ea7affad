/*
 * Reads and writes option texts. Reads from a plain text scan it directly in FindValue, while
 * writes load it into a TStringList, change one line and rebuild the whole text. SeccionTexto cuts
 * out one section, whose lines the readers can then search.
 */
#include "genew/common/RutinasOpciones.h"

#include "genew/common/RutinasTexto.h"

namespace {

// Value of the first line named Nombre, without building a list.
QString FindValue(const QString& Nombre, const QString& Texto)
{
    const qsizetype n = Texto.size();
    qsizetype start = 0;
    // With <= an empty text still makes one pass, over an empty line, and leaves at the end test
    // below.
    while (start <= n) {
        qsizetype end = start;
        while (end < n && Texto[end] != u'\r' && Texto[end] != u'\n')
            ++end;
        const QStringView line = QStringView(Texto).mid(start, end - start);
        const qsizetype eq = line.indexOf(u'=');
        // The first "=" splits the line, so "Filtro=A=1" gives "A=1" for Filtro. Blanks around the
        // name are not trimmed and would prevent a match.
        if (eq >= 0 && eq == Nombre.size() && line.left(eq).compare(Nombre, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1).toString();
        if (end >= n)
            break;
        // CR LF counts as one line end; a CR or LF alone advances by one.
        start = end + ((Texto[end] == u'\r' && end + 1 < n && Texto[end + 1] == u'\n') ? 2 : 1);
    }
    return QString();
}

} // namespace

void LeerValorTexto(const QString& Nombre, const QString& Texto, QString& Valor)
{
    Valor = FindValue(Nombre, Texto);
}

QString LeerValorTexto(const QString& Nombre, const QString& Texto)
{
    return FindValue(Nombre, Texto);
}

void LeerValorTextoDefecto(const QString& Nombre, const QString& Texto, const QString& Defecto, QString& Valor)
{
    Valor = FindValue(Nombre, Texto);
    // A missing name and a name with an empty value both take the default.
    if (Valor.isEmpty())
        Valor = Defecto;
}

QString LeerValorTextoDefecto(const QString& Nombre, const QString& Texto, const QString& Defecto)
{
    QString valor;
    LeerValorTextoDefecto(Nombre, Texto, Defecto, valor);
    return valor;
}

void LeerValorLista(const QString& Nombre, const TStringList& Lista, QString& Valor)
{
    Valor = Lista.Values(Nombre);
}

void GrabarValorLista(const QString& Nombre, const QString& Valor, TStringList& Lista)
{
    Lista.SetValues(Nombre, Valor);
}

void GrabarValorTexto(const QString& Nombre, const QString& Valor, QString& Texto)
{
    TStringList lista;
    lista.SetText(Texto);
    lista.SetValues(Nombre, Valor);
    Texto = lista.Text();
}

void SeccionTexto(const QString& Seccion, const QString& Texto, QString& Resultado)
{
    // No section name means the whole text, so unsectioned options pass through unchanged.
    if (Seccion.isEmpty()) {
        Resultado = Texto;
        return;
    }
    QString name = Seccion;
    if (name.startsWith(u'[')) {
        name.remove(u'[');
        name.remove(u']');
    }
    // "Datos" and "[Datos]" both give the start mark "[Datos]" plus CR LF; the end mark is a bare
    // "[".
    Resultado = ExtraerValorEntre(Texto, u'[' + name + QStringLiteral("]\r\n"), QStringLiteral("["));
}

QString SeccionTexto(const QString& Seccion, const QString& Texto)
{
    QString r;
    SeccionTexto(Seccion, Texto, r);
    return r;
}

QString SiNo(bool Valor)
{
    return Valor ? QStringLiteral("SI") : QStringLiteral("NO");
}
