#include "genew/frame/GENEINIC.h"

#include "genew/common/VariablesGlobales.h"

namespace {

// The installation's key when it is six lower-case letters, else the default:
// the exclusive or with a letter below 128 keeps codes under 896 in three digits.
QString ClaveVigente()
{
    const QString& clave = ClaveCifradoTextos;
    if (clave.size() != 6)
        return ClaveCifradoTextosDefecto;
    for (const QChar c : clave)
        if (c < u'a' || c > u'z')
            return ClaveCifradoTextosDefecto;
    return clave;
}

// A command-line value that holds blanks or quotes goes in quotes, so the
// program that receives it reads one argument (Windows quoting rules).
QString ValorLineaComandos(const QString& valor)
{
    if (!valor.contains(QLatin1Char(' ')) && !valor.contains(QLatin1Char('\t')) && !valor.contains(QLatin1Char('"')))
        return valor;
    QString resultado = QStringLiteral("\"");
    int barras = 0;
    for (const QChar c : valor) {
        if (c == u'\\') {
            ++barras;
            continue;
        }
        if (c == u'"')
            resultado += QString(barras * 2 + 1, QLatin1Char('\\'));
        else
            resultado += QString(barras, QLatin1Char('\\'));
        barras = 0;
        resultado += c;
    }
    resultado += QString(barras * 2, QLatin1Char('\\'));
    resultado += QLatin1Char('"');
    return resultado;
}

} // namespace

QString TfGENEINIC::EncriptarTextoKVO(const QString& Texto, const QString& Opciones)
{
    const QString clave = ClaveVigente();
    const bool hexadecimal = Opciones.contains(QLatin1String("HEX"));
    QString resultado;
    for (qsizetype i = 1; i <= Texto.size(); ++i) {
        const uint codigo = Texto[i - 1].unicode() ^ clave[i % 6].unicode();
        resultado += hexadecimal ? QString::number(codigo, 16).toUpper().rightJustified(2, QLatin1Char('0'))
                                 : QString::number(codigo).rightJustified(3, QLatin1Char('0'));
    }
    return resultado;
}

QString DesencriptarTextoKVO(const QString& Texto)
{
    const QString clave = ClaveVigente();
    QString resultado;
    for (qsizetype j = 1; j * 3 <= Texto.size(); ++j) {
        bool numero = false;
        const int valor = Texto.mid((j - 1) * 3, 3).toInt(&numero);
        resultado += QChar(char16_t((numero ? valor : 0) ^ clave[j % 6].unicode()));
    }
    return resultado;
}

QString TfGENEINIC::GetParametrosEntrada() const
{
    return QStringLiteral(" U=") + ValorLineaComandos(CodigoUsuarioActual) + QStringLiteral(" I=")
           + ValorLineaComandos(ArchivoINIParametro) + QStringLiteral(" T=") + ValorLineaComandos(IdiomaParametro)
           + QStringLiteral(" P=") + EncriptarTextoKVO(ClaveUsuarioParametro, QString());
}
