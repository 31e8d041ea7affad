// Block reads on a 1,000,000-row table with a two-column primary key, as the
// table component issues them: the first 50-row block, next blocks from the
// middle, the prior block and a single-row lookup by key.
#include "TablaMovimientos.h"
#include "platform/db/sqlite/SqlDates.h"
#include "platform/db/sqlite/SqliteSession.h"
#include "platform/rtl/Exceptions.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int kRows = 1000000;
constexpr int kLinesPerCode = 100;
const char* const kColumns = "Codigo,Linea,Texto,Importe,Fecha";

struct Timing {
    double first = 0, median = 0, p95 = 0;
    size_t rows = 0;
};

Timing Measure(int runs, const std::function<size_t(int)>& run)
{
    std::vector<double> ms;
    Timing t;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        t.rows = run(i);
        ms.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    t.first = ms.front();
    std::sort(ms.begin() + 1, ms.end());
    t.median = ms[ms.size() / 2];
    t.p95 = ms[std::min(ms.size() - 1, size_t(ms.size() * 0.95))];
    return t;
}

void Print(const char* what, const Timing& t, double target)
{
    std::printf("%-46s %6zu filas  primera %8.3f ms  mediana %7.3f ms  p95 %7.3f ms  objetivo <= %.1f ms %s\n", what,
                t.rows, t.first, t.median, t.p95, target, t.median <= target ? "OK" : "NO CUMPLE");
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    // sqlite_blocks [folder [reuse]]: "reuse" keeps a table built by an earlier run
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : dir.path();
    const bool reuse = argc > 2 && QByteArray(argv[2]) == "reuse" && QFile::exists(QDir(folder).filePath("BENCH.db"));
    SetSqlDateFormat(QStringLiteral("mm/dd/yyyy"));
    try {
        const QString base = QStringLiteral("Provider=SQLite;Data Source=%1;Initial Catalog=").arg(folder);
        if (!reuse)
            CrearTablaMovimientos(base, QStringLiteral("BENCH"), kRows, kLinesPerCode);
        SqliteSession db;
        db.Open(base + QStringLiteral("BENCH"));

        const int codes = kRows / kLinesPerCode;
        auto* rng = QRandomGenerator::global();
        auto run = [&](const QString& sql) { return db.Execute(sql).Rows.size(); };
        Print("primer bloque (TOP 50)", Measure(200, [&](int) {
                  return run(QStringLiteral("SELECT TOP 50 %1 FROM MOVIMIENTO ORDER BY Codigo ASC, Linea ASC")
                                 .arg(QLatin1String(kColumns)));
              }),
              5.0);
        auto next = [&](const char* size) {
            return [&, size](int) {
                const int code = codes / 2 + int(rng->bounded(1000)), line = int(rng->bounded(kLinesPerCode)) + 1;
                return run(QStringLiteral("SELECT TOP %1 %2 FROM MOVIMIENTO WHERE ((Codigo = '%3' AND Linea > '%4') "
                                          "OR ((Codigo > '%3'))) ORDER BY Codigo ASC, Linea ASC")
                               .arg(QLatin1String(size), QLatin1String(kColumns))
                               .arg(code)
                               .arg(line));
            };
        };
        Print("bloque siguiente en la mitad (TOP 50)", Measure(200, next("50")), 1.0);
        Print("bloque siguiente en la mitad (TOP 1000)", Measure(200, next("1000")), 1.0);
        Print("bloque anterior en la mitad (TOP 50)", Measure(200, [&](int) {
                  const int code = codes / 2 + int(rng->bounded(1000)), line = int(rng->bounded(kLinesPerCode)) + 1;
                  return run(QStringLiteral("SELECT %1 FROM (SELECT TOP 50 %1      FROM MOVIMIENTO      WHERE "
                                            "((Codigo = '%2' AND Linea < '%3') OR ((Codigo < '%2')))      ORDER BY "
                                            "Codigo DESC, Linea DESC) AS C ORDER BY Codigo ASC, Linea ASC")
                                 .arg(QLatin1String(kColumns))
                                 .arg(code)
                                 .arg(line));
              }),
              1.0);
        Print("último bloque (TOP 50)", Measure(200, [&](int) {
                  return run(QStringLiteral("SELECT %1 FROM (SELECT TOP 50 %1      FROM MOVIMIENTO      ORDER BY "
                                            "Codigo DESC, Linea DESC) AS C ORDER BY Codigo ASC, Linea ASC")
                                 .arg(QLatin1String(kColumns)));
              }),
              5.0);
        Print("búsqueda de una fila por clave", Measure(200, [&](int) {
                  const int code = int(rng->bounded(codes)) + 1, line = int(rng->bounded(kLinesPerCode)) + 1;
                  return run(QStringLiteral("SELECT %1 FROM MOVIMIENTO WHERE (Codigo = '%2' AND Linea = '%3')")
                                 .arg(QLatin1String(kColumns))
                                 .arg(code)
                                 .arg(line));
              }),
              0.5);
    } catch (const Exception& e) {
        std::fprintf(stderr, "error: %s\n", e.Message().toUtf8().constData());
        return 1;
    }
    return 0;
}
