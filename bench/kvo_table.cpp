// The table component over a 1,000,000-row table on the embedded engine:
// opening it and showing its first 50 rows, Next and Prior at the edge of
// the rows held anywhere in the table (each loads a block of 1000), and
// FindKey of a key that is not held.
#include "genew/common/VariablesGlobales.h"
#include "genew/kvo/KVODatabase.h"
#include "genew/kvo/KVOTable.h"
#include "ConexionEmpresa.h"
#include "TablaMovimientos.h"
#include "platform/db/sqlite/SqlDates.h"
#include "platform/db/sqlite/SqliteDbSession.h"
#include "platform/rtl/Exceptions.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int kRows = 1000000;
constexpr int kLinesPerCode = 100;
constexpr int kCodes = kRows / kLinesPerCode;

struct Timing {
    double first = 0, median = 0, p95 = 0;
};

// prepare runs untimed before each measured call.
Timing Measure(int runs, const std::function<void(int)>& prepare, const std::function<void(int)>& run)
{
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        prepare(i);
        QElapsedTimer timer;
        timer.start();
        run(i);
        ms.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    Timing t;
    t.first = ms.front();
    std::sort(ms.begin() + 1, ms.end());
    t.median = ms[ms.size() / 2];
    t.p95 = ms[std::min(ms.size() - 1, size_t(ms.size() * 0.95))];
    return t;
}

void Print(const char* what, const Timing& t, double target)
{
    std::printf("%-52s primera %8.3f ms  mediana %7.3f ms  p95 %7.3f ms  objetivo <= %.1f ms %s\n", what, t.first,
                t.median, t.p95, target, t.median <= target ? "OK" : "NO CUMPLE");
}


} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    // kvo_table [folder [reuse]]: "reuse" keeps a table built by an earlier run
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : dir.path();
    const bool reuse =
        argc > 2 && QByteArray(argv[2]) == "reuse" && QFile::exists(QDir(folder).filePath(QStringLiteral("BENCHKVO.db")));
    RegisterSqliteProvider();
    SetSqlDateFormat(QStringLiteral("mm/dd/yyyy"));
    try {
        if (!reuse)
            CrearTablaMovimientos(QStringLiteral("Provider=SQLite;Data Source=%1;Initial Catalog=").arg(folder),
                                  QStringLiteral("BENCHKVO"), kRows, kLinesPerCode);

        // The frame's company connection, as tables find it by name.
        TNonVisualComponent root;
        AbrirConexionEmpresa(root, folder, QStringLiteral("BENCHKVO"));
        auto* form = new TNonVisualComponent(&root);

        auto* rng = QRandomGenerator::global();
        const auto middleKey = [&] {
            const int code = kCodes / 4 + int(rng->bounded(kCodes / 2)), line = int(rng->bounded(kLinesPerCode)) + 1;
            return TArrayVariant{Variant(code), Variant(line)};
        };
        volatile qint64 sink = 0;
        const auto showRows = [&](TKVOTable& t, int rows) {
            for (int i = 0; i < rows && !t.TDataSet::Eof(); ++i, t.TDataSet::Next())
                for (int f = 0; f < t.FieldCount(); ++f)
                    sink = sink + t.Fields(f)->AsString().size();
        };

        std::vector<TKVOTable*> opened;
        Print("crear la tabla, abrirla y mostrar 50 filas", Measure(100, [](int) {}, [&](int) {
                  auto* t = new TKVOTable(form);
                  t->SetDatabaseName(QStringLiteral("BENCHKVO"));
                  t->SetTableName(QStringLiteral("MOVIMIENTO"));
                  t->Open();
                  showRows(*t, 50);
                  opened.push_back(t);
              }),
              5.0);
        for (TKVOTable* t : opened)
            delete t;

        TKVOTable table(form);
        table.SetDatabaseName(QStringLiteral("BENCHKVO"));
        table.SetTableName(QStringLiteral("MOVIMIENTO"));
        Print("Close y Open de la tabla, 50 filas mostradas", Measure(200, [&](int) { table.Close(); }, [&](int) {
                  table.Open();
                  showRows(table, 50);
              }),
              5.0);

        // FindKey of a key not held leaves that one row held: the next
        // move past it loads the 1000 rows after (or before) it.
        Print("Next en el borde: carga el bloque siguiente (1000)",
              Measure(200, [&](int) { table.FindKey(middleKey()); }, [&](int) { table.Next(); }), 1.0);
        Print("Prior en el borde: carga el bloque anterior (1000)",
              Measure(200, [&](int) { table.FindKey(middleKey()); }, [&](int) { table.Prior(); }), 1.0);
        Print("Next dentro del bloque cargado", Measure(200, [&](int) {
                  table.FindKey(middleKey());
                  table.Next();
              },
                                                        [&](int) { table.Next(); }),
              1.0);
        // Walking through the table: every block, and the one-row probe
        // before it, is a statement the engine has not seen in that text.
        table.FindKey({Variant(kCodes / 4), Variant(1)});
        Print("Next en el borde recorriendo la tabla (1000)",
              Measure(200, [&](int) { table.TDataSet::Last(); }, [&](int) { table.Next(); }), 1.0);
        table.FindKey({Variant(kCodes * 3 / 4), Variant(1)});
        Print("Prior en el borde recorriendo la tabla (1000)",
              Measure(200, [&](int) { table.TDataSet::First(); }, [&](int) { table.Prior(); }), 1.0);
        Print("FindKey de una clave que no está entre las filas", Measure(200, [&](int) { table.Open(); }, [&](int) {
                  if (!table.FindKey(middleKey()))
                      std::fprintf(stderr, "FindKey no encontró la clave\n");
              }),
              0.5);
        Print("FindKey de una clave entre las filas", Measure(200, [&](int) { table.First(); }, [&](int) {
                  table.FindKey({Variant(1), Variant(int(rng->bounded(50)) + 1)});
              }),
              0.5);
    } catch (const Exception& e) {
        std::fprintf(stderr, "error: %s\n", e.Message().toUtf8().constData());
        return 1;
    }
    return 0;
}
