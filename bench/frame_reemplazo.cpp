// The frame's fast replace (StringReplaceBoyerMoore) beside QString::replace
// on a 10 MB text shaped like a buffered query answer: a few find texts,
// with many and with few matches. Both results are checked equal.
#include "genew/frame/GENEINIC.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QString>
#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

// Counted in QChar units of two bytes, so the text takes about 20 MB in memory.
constexpr qsizetype kCaracteres = 10 * 1000 * 1000;
constexpr int kVueltas = 5;

// Lines "codigo|nombre|importe=valor" with CR LF, a rare marker now and then.
QString Texto()
{
    // The fixed seed yields the same text in every run, which keeps timings comparable between
    // runs.
    QRandomGenerator azar(2924);
    QString t;
    // The spare 200 characters hold the last line, which may run past the target before it is cut,
    // without a reallocation.
    t.reserve(kCaracteres + 200);
    while (t.size() < kCaracteres) {
        t += QStringLiteral("C%1|Cliente número %2|Importe=%3.%4")
                 .arg(azar.bounded(100000))
                 .arg(azar.bounded(1000))
                 .arg(azar.bounded(10000))
                 .arg(azar.bounded(100), 2, 10, QLatin1Char('0'));
        // About one line in 20,000 gets the marker, roughly a dozen matches in the whole text.
        if (azar.bounded(20000) == 0)
            t += QStringLiteral("|Conjunto_Vacio");
        t += QStringLiteral("\r\n");
    }
    t.truncate(kCaracteres);
    return t;
}

// Keeps the fastest round, the one least disturbed by the rest of the system. The result of the
// last round is left in resultado for the comparison.
double MejorMs(const std::function<QString()>& trabajo, QString& resultado)
{
    double mejor = 1e300;
    for (int i = 0; i < kVueltas; ++i) {
        QElapsedTimer reloj;
        reloj.start();
        resultado = trabajo();
        mejor = std::min(mejor, reloj.nsecsElapsed() / 1e6);
    }
    return mejor;
}

} // namespace

int main()
{
    const QString texto = Texto();
    // Millions of characters, not bytes: 10 of them in 5 ms print as 2000 Mcar/s.
    const double mb = texto.size() / 1e6;
    std::printf("texto de %lld caracteres; mejor de %d vueltas\n", static_cast<long long>(texto.size()), kVueltas);
    struct Caso {
        const char* descripcion;
        QString buscado, nuevo;
    };
    // The last case cannot match, because the amounts stop at 9999 before the point. It measures
    // the bare search.
    const Caso casos[] = {
        {"\"=\" -> \"$IGUAL$\" (muchas)", QStringLiteral("="), QStringLiteral("$IGUAL$")},
        {"CR LF -> \"$CRLF$\" (muchas)", QStringLiteral("\r\n"), QStringLiteral("$CRLF$")},
        {"\"Cliente\" -> \"Cli.\" (muchas)", QStringLiteral("Cliente"), QStringLiteral("Cli.")},
        {"\"Conjunto_Vacio\" -> \"\" (pocas)", QStringLiteral("Conjunto_Vacio"), QString()},
        {"\"|Importe=99999.\" -> \"\" (ninguna)", QStringLiteral("|Importe=99999."), QString()},
    };
    int fallos = 0;
    for (const Caso& c : casos) {
        QString propio, qt;
        const double msPropio = MejorMs(
            [&] { return TfGENEINIC::StringReplaceBoyerMoore(texto, c.buscado, c.nuevo, rfReplaceAll); }, propio);
        const double msQt = MejorMs(
            [&] {
                // QString::replace changes its own string, so each round works on a copy and texto
                // stays intact for the next.
                QString copia = texto;
                return copia.replace(c.buscado, c.nuevo);
            },
            qt);
        const bool igual = propio == qt;
        fallos += igual ? 0 : 1;
        std::printf("%-40s StringReplaceBoyerMoore %8.2f ms (%5.0f Mcar/s)  QString::replace %8.2f ms (%5.0f Mcar/s)  %s\n",
                    c.descripcion, msPropio, mb / (msPropio / 1000), msQt, mb / (msQt / 1000),
                    igual ? "iguales" : "DISTINTOS");
    }
    // A difference between the two results makes the exit code 1, so a script can use the run as a
    // check.
    return fallos == 0 ? 0 : 1;
}
