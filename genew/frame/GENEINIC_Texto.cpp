#include "genew/frame/GENEINIC.h"

#include "genew/common/RutinasDetalle.h"
#include "genew/common/RutinasPalabras.h"
#include "genew/frame/GENEINIC_Rutinas.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <limits>
#include <memory>

namespace {

const QString CRLF = QStringLiteral("\r\n");

// Each code unit case-folded on its own, so positions stay those of the original.
QString PlegarMayusculas(const QString& Texto)
{
    QString plegado(Texto.size(), Qt::Uninitialized);
    std::transform(Texto.cbegin(), Texto.cend(), plegado.begin(), [](QChar c) { return c.toCaseFolded(); });
    return plegado;
}

} // namespace

QString TfGENEINIC::StringReplaceBoyerMoore(const QString& aSourceString, const QString& aFindString,
                                            const QString& aReplaceString, TReplaceFlags Flags, const QString&)
{
    const qsizetype n = aSourceString.size(), m = aFindString.size();
    if (m == 0 || m > n)
        return aSourceString;
    const bool todas = Flags.testFlag(rfReplaceAll);
    const QString fuente = Flags.testFlag(rfIgnoreCase) ? PlegarMayusculas(aSourceString) : aSourceString;
    const QString buscado = Flags.testFlag(rfIgnoreCase) ? PlegarMayusculas(aFindString) : aFindString;
    // Positions count from 1, as the shifts below are written.
    const auto* const s = fuente.utf16();
    const auto* const f = buscado.utf16();
    const auto S = [s](qsizetype k) { return s[k - 1]; };
    const auto F = [f](qsizetype j) { return f[j - 1]; };

    // The sentinel (the entry of the last character) must fit the table's entries.
    const qsizetype grande = m + n + 1;
    if (grande > std::numeric_limits<int>::max()) {
        QString resultado = aSourceString;
        const Qt::CaseSensitivity cs = Flags.testFlag(rfIgnoreCase) ? Qt::CaseInsensitive : Qt::CaseSensitive;
        if (todas)
            return resultado.replace(aFindString, aReplaceString, cs);
        const qsizetype i = resultado.indexOf(aFindString, 0, cs);
        return i < 0 ? resultado : resultado.replace(i, m, aReplaceString);
    }

    // One entry per code unit: the scan needs no lookup structure.
    const auto salto = std::make_unique_for_overwrite<int[]>(65536);
    std::fill_n(salto.get(), 65536, static_cast<int>(m));
    for (qsizetype j = 1; j <= m - 1; ++j)
        salto[F(j)] = static_cast<int>(m - j);
    const int guardado = salto[F(m)];
    salto[F(m)] = static_cast<int>(grande);

    QString resultado;
    qsizetype inicio = 1, ultimo = 0;
    while (inicio >= 1 && inicio <= n) {
        qsizetype k = inicio + m - 1;
        if (k > n)
            break;
        bool encontrado = false;
        for (;;) {
            while (k <= n)
                k += salto[S(k)];
            if (k <= grande)
                break; // ran off the end without a candidate
            k -= grande; // S(k) is the find text's last character
            qsizetype i = 1;
            while (i < m && S(k - i) == F(m - i))
                ++i;
            if (i == m) {
                encontrado = true;
                break;
            }
            k += guardado;
            if (k > n)
                break;
        }
        if (!encontrado)
            break;
        const qsizetype coincidencia = k - m + 1;
        const qsizetype desde = ultimo == 0 ? 1 : ultimo + m;
        // Room for the whole result at the first match: a long text grown piece by piece is copied again and again.
        if (ultimo == 0)
            resultado.reserve(n + std::max<qsizetype>(0, aReplaceString.size() - m));
        resultado.append(QStringView(aSourceString).mid(desde - 1, coincidencia - desde));
        resultado.append(aReplaceString);
        ultimo = coincidencia;
        inicio = coincidencia + m;
        if (!todas)
            break;
    }
    if (ultimo == 0)
        return aSourceString;
    if (ultimo + m <= n)
        resultado.append(QStringView(aSourceString).mid(ultimo + m - 1));
    return resultado;
}

QString TfGENEINIC::FmtTextoHTML(const QString& Atributos, const QString& Texto)
{
    struct TEnvoltura {
        const char* item;
        const char* apertura;
        const char* cierre;
    };
    static const TEnvoltura envolturas[] = {
        {"Color=Rojo", "<font color=\"red\">", "</font>"},
        {"Color=Azul", "<font color=\"blue\">", "</font>"},
        {"Color=Verde", "<font color=\"green\">", "</font>"},
        {"Color=Amarillo", "<font color=\"yellow\">", "</font>"},
        {"Color=Cyan", "<font color=\"cyan\">", "</font>"},
        {"Color=Magenta", "<font color=\"magenta\">", "</font>"},
        {"Color=Morado", "<font color=\"purple\">", "</font>"},
        {"Negrita", "<b>", "</b>"},
    };
    QString resultado = Texto;
    for (const QString& item : Atributos.split(u',')) {
        for (const TEnvoltura& e : envolturas) {
            if (item == QLatin1String(e.item)) {
                resultado = QLatin1String(e.apertura) + resultado + QLatin1String(e.cierre);
                break;
            }
        }
    }
    return resultado;
}

void TfGENEINIC::VerDetalleListaErrores(const QString& ListaErrores, const QString& Titulo)
{
    static const QString sangria = QStringLiteral("&nbsp;&nbsp;&nbsp;&nbsp;");
    QString errores, avisos;
    for (const QString& linea : EliminarDuplicadosLista(ListaErrores, CRLF).split(CRLF)) {
        if (linea.startsWith(QLatin1String("$Error$")))
            errores += sangria + QStringLiteral("<font color=\"red\">") + linea + QStringLiteral("</font>") + CRLF;
        else if (linea.startsWith(QLatin1String("$Warning$")))
            avisos += sangria + QStringLiteral("<font color=\"orange\">") + linea + QStringLiteral("</font>") + CRLF;
    }
    QString cuerpo;
    if (!errores.isEmpty())
        cuerpo += CRLF + QStringLiteral("Los siguientes errores deben subsanarse antes de continuar con el proceso:")
                  + CRLF + CRLF + FmtTextoHTML(QStringLiteral("Color=Rojo"), errores);
    if (!avisos.isEmpty())
        cuerpo += CRLF
                  + QStringLiteral(
                      "Los siguientes avisos puede que deban tenerse en cuenta antes de continuar con el proceso:")
                  + CRLF + CRLF + avisos;
    if (cuerpo.trimmed().isEmpty())
        return;
    const QString fuente = FuenteAplicacion ? FuenteAplicacion->family() : QApplication::font().family();
    QString texto = QStringLiteral("<div style=\"font-family:") + fuente
                    + QStringLiteral("; font-size:140%;\">  <center><b><font color=\"blue\">") + Titulo
                    + QStringLiteral("</font></b></center><hr></div><div style=\"font-family:") + fuente
                    + QStringLiteral(";\">") + cuerpo + QStringLiteral("</div>");
    texto.replace(CRLF, QStringLiteral("<br>"));
    texto.remove(QStringLiteral("$Error$ ")).remove(QStringLiteral("$Warning$ "));
    MostrarDetalle(texto, Titulo, QStringLiteral("Interprete=HTML") + CRLF + QStringLiteral("Formato=640,480"));
}

QString TfGENEINIC::ImagenAStringBase64(const QString& NombreArchivo)
{
    if (!QFileInfo(NombreArchivo).isFile())
        throw EFOpenError(QStringLiteral("No se encuentra el archivo: ") + NombreArchivo);
    QFile archivo(NombreArchivo);
    if (!archivo.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(NombreArchivo, archivo.errorString()));
    const QByteArray base64 = archivo.readAll().toBase64();
    QString texto;
    texto.reserve(base64.size() + base64.size() / 76 * 2);
    for (qsizetype i = 0; i < base64.size(); i += 76) {
        if (i > 0)
            texto += CRLF;
        texto += QLatin1String(base64.mid(i, 76));
    }
    return texto;
}

QString TfGENEINIC::GetSeccionesTexto(const QString& Texto)
{
    static const QRegularExpression seccion(QStringLiteral("\\[.*\\]"), QRegularExpression::CaseInsensitiveOption);
    QString secciones;
    for (const QRegularExpressionMatch& m : seccion.globalMatch(Texto))
        secciones += m.captured() + CRLF;
    return secciones.remove(u'[').remove(u']');
}

QString TfGENEINIC::GetAcronimoParametroCfg(const QString& Parametro)
{
    return AbreviarTexto(QString(Parametro).remove(u' '), 1).remove(u'.');
}
