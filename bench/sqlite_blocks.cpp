// Block reads on a 1,000,000-row table with a two-column primary key, as the
// table component issues them: the first 50-row block, next blocks from the
// middle, the prior block and a single-row lookup by key. Then the decimal
// functions over the whole table beside SQLite's own sum() and "/", and a
// connect and disconnect beside a bare open and close of the same file.
#include "TablaMovimientos.h"
#include "platform/db/sqlite/SqlDates.h"
#include "platform/db/sqlite/SqlFunctions.h"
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
#include <sqlite3.h>
#include <vector>

namespace {

// With kLinesPerCode at 100 this gives 10,000 codes, and main draws its random keys from that
// range. A table kept by "reuse" must have been built with the same two numbers, since nothing
// compares them with the file.
constexpr int kRows = 1000000;
constexpr int kLinesPerCode = 100;
// Pasted into the SQL with QString::arg, so it has to stay plain Latin text with no %1-like marker
// that a later arg would replace.
const char* const kColumns = "Codigo,Linea,Texto,Importe,Fecha";

// The times are in milliseconds. rows holds what the last run returned, not a sum over the runs.
struct Timing {
    double first = 0, median = 0, p95 = 0;
    size_t rows = 0;
};

// The first run is kept apart because it pays for cold caches, and the rest are sorted behind it.
// With 200 runs the median is ms[100] and p95 is ms[190]; with 5 runs they are ms[2] and ms[4],
// the slowest of the later ones. runs must be at least 1, as front() on an empty vector is
// undefined.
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

// The verdict compares the median with the target; a slow first run or p95 does not change it, and
// neither does it change the exit code.
void Print(const char* what, const Timing& t, double target)
{
    std::printf("%-46s %6zu filas  primera %8.3f ms  mediana %7.3f ms  p95 %7.3f ms  objetivo <= %.1f ms %s\n", what,
                t.rows, t.first, t.median, t.p95, target, t.median <= target ? "OK" : "NO CUMPLE");
}

// The last figure is how many times slower the engine's median is than the raw one: 300 ms beside
// 100 ms prints x3.0. A raw median of zero prints 0.0 instead of dividing by it.
void PrintBeside(const char* what, const Timing& t, const Timing& raw)
{
    std::printf("%-46s primera %8.1f ms  mediana %8.1f ms  SQLite %8.1f ms  (x%.1f)\n", what, t.first, t.median,
                raw.median, raw.median > 0 ? t.median / raw.median : 0.0);
}

// The value of a one-row, one-column query on a bare handle.
QString Scalar(sqlite3* db, const char* sql)
{
    // Starts null so that the finalize below is a harmless no-op when the prepare fails. In that
    // case, or when no row comes, the SQLite message becomes the value and is printed where the
    // result would be.
    sqlite3_stmt* st = nullptr;
    QString value;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        value = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    else
        value = QString::fromUtf8(sqlite3_errmsg(db));
    // The text returned by sqlite3_column_text belongs to the statement, so it is copied into
    // value before this call frees it.
    sqlite3_finalize(st);
    return value;
}

// Exact decimal sums and divisions over every row, each beside SQLite's
// double arithmetic on the same rows, on a bare handle with the engine's functions.
void MeasureDecimals(const QString& file)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        // SQLite normally hands back a handle even when the open fails; it carries the message and
        // still has to be closed.
        std::fprintf(stderr, "error: %s\n", sqlite3_errmsg(db));
        sqlite3_close(db);
        return;
    }
    // SQLite keeps functions per connection, so they must be registered on this handle before a
    // query naming them is prepared.
    RegisterSqlFunctions(db, nullptr);
    QString value;
    // Returns a callable for Measure. sql is captured by value because the parameter is gone once
    // query returns, while value and db outlive the runs. The row count is the number of rows in
    // the table, not the single one returned.
    auto query = [&](const char* sql) { return [&, sql](int) { value = Scalar(db, sql); return size_t(kRows); }; };
    struct Pair {
        const char* what;
        const char* exact;
        const char* raw;
    };
    // Each query folds the whole table into one value, the shape Scalar reads. In the division
    // pair, max() makes the engine divide on each row while one result comes back.
    const Pair pairs[] = {
        {"SUM de DECIMAL(28,8) (tsql_dec_sum)", "SELECT tsql_dec_sum(Importe, 8, 1) FROM MOVIMIENTO",
         "SELECT sum(Importe) FROM MOVIMIENTO"},
        {"división por fila (tsql_dec)",
         "SELECT max(tsql_dec('/', Importe, 28, 8, Linea, 10, 0, 1)) FROM MOVIMIENTO",
         "SELECT max(Importe / Linea) FROM MOVIMIENTO"},
        {"SUM de divisiones (texto entre llamadas)",
         "SELECT tsql_dec_sum(tsql_dec('/', Importe, 28, 8, Linea, 10, 0, 0), 18, 1) FROM MOVIMIENTO",
         "SELECT sum(Importe / Linea) FROM MOVIMIENTO"},
    };
    for (const Pair& p : pairs) {
        const Timing exact = Measure(5, query(p.exact));
        // Both measurements write to the same value, so the exact result is copied before the raw
        // query replaces it.
        const QString exactValue = value;
        const Timing raw = Measure(5, query(p.raw));
        PrintBeside(p.what, exact, raw);
        std::printf("%-46s exacto %s  SQLite %s\n", "", exactValue.toUtf8().constData(), value.toUtf8().constData());
    }
    sqlite3_close(db);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    // sqlite_blocks [folder [reuse]]: "reuse" keeps a table built by an earlier run
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : dir.path();
    // "reuse" without a BENCH.db in the folder falls back to building the table.
    const bool reuse = argc > 2 && QByteArray(argv[2]) == "reuse" && QFile::exists(QDir(folder).filePath("BENCH.db"));
    SetSqlDateFormat(QStringLiteral("mm/dd/yyyy"));
    try {
        const QString base = QStringLiteral("Provider=SQLite;Data Source=%1;Initial Catalog=").arg(folder);
        if (!reuse)
            CrearTablaMovimientos(base, QStringLiteral("BENCH"), kRows, kLinesPerCode);
        // the catalog stays open between connections, as in the program
        const Timing connect = Measure(200, [&](int) {
            // A new session in each run, so that the connect itself is timed. These rows are not
            // printed, hence the zero.
            SqliteSession s;
            s.Open(base + QStringLiteral("BENCH"));
            s.Close();
            return size_t(0);
        });
        // sqlite3_open_v2 takes its file name in UTF-8 on every platform.
        const QByteArray file = QDir(folder).filePath(QStringLiteral("BENCH.db")).toUtf8();
        const Timing rawConnect = Measure(200, [&](int) {
            sqlite3* raw = nullptr;
            // SQLite puts off reading the file until the first statement, so this figure is little
            // more than the cost of the handle.
            sqlite3_open_v2(file.constData(), &raw, SQLITE_OPEN_READWRITE, nullptr);
            sqlite3_close(raw);
            return size_t(0);
        });
        std::printf("%-46s primera %8.3f ms  mediana %7.3f ms  SQLite %7.3f ms\n", "conectar y desconectar",
                    connect.first, connect.median, rawConnect.median);

        SqliteSession db;
        db.Open(base + QStringLiteral("BENCH"));

        const int codes = kRows / kLinesPerCode;
        auto* rng = QRandomGenerator::global();
        // The time of a block covers translating, running and collecting its rows, since Execute
        // returns them together.
        auto run = [&](const QString& sql) { return db.Execute(sql).Rows.size(); };
        Print("primer bloque (TOP 50)", Measure(200, [&](int) {
                  return run(QStringLiteral("SELECT TOP 50 %1 FROM MOVIMIENTO ORDER BY Codigo ASC, Linea ASC")
                                 .arg(QLatin1String(kColumns)));
              }),
              5.0);
        // Builds the run for a block size. size is captured by value because the returned lambda
        // outlives this call.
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
                  // The inner query walks down from the key so that TOP 50 keeps the nearest rows
                  // before it; ascending, it would keep the first rows of the table. The outer
                  // query puts them back in display order.
                  return run(QStringLiteral("SELECT %1 FROM (SELECT TOP 50 %1      FROM MOVIMIENTO      WHERE "
                                            "((Codigo = '%2' AND Linea < '%3') OR ((Codigo < '%2')))      ORDER BY "
                                            "Codigo DESC, Linea DESC) AS C ORDER BY Codigo ASC, Linea ASC")
                                 .arg(QLatin1String(kColumns))
                                 .arg(code)
                                 .arg(line));
              }),
              1.0);
        Print("último bloque (TOP 50)", Measure(200, [&](int) {
                  // The same reversal without a key: the 50 highest keys, returned in ascending
                  // order.
                  return run(QStringLiteral("SELECT %1 FROM (SELECT TOP 50 %1      FROM MOVIMIENTO      ORDER BY "
                                            "Codigo DESC, Linea DESC) AS C ORDER BY Codigo ASC, Linea ASC")
                                 .arg(QLatin1String(kColumns)));
              }),
              5.0);
        Print("búsqueda de una fila por clave", Measure(200, [&](int) {
                  // Keys run from 1 to 10,000 and from 1 to 100, so the lookups spread over the
                  // whole table rather than its middle.
                  const int code = int(rng->bounded(codes)) + 1, line = int(rng->bounded(kLinesPerCode)) + 1;
                  return run(QStringLiteral("SELECT %1 FROM MOVIMIENTO WHERE (Codigo = '%2' AND Linea = '%3')")
                                 .arg(QLatin1String(kColumns))
                                 .arg(code)
                                 .arg(line));
              }),
              0.5);
        // Opens its own read-only handle on the file while db is still connected to it.
        MeasureDecimals(QDir(folder).filePath(QStringLiteral("BENCH.db")));
    } catch (const Exception& e) {
        std::fprintf(stderr, "error: %s\n", e.Message().toUtf8().constData());
        return 1;
    }
    return 0;
}
