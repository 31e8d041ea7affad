// Marking a record and coming back to it (MarcarPosicion, IrAPosicion) on a
// ranged 1,000,000-row table of the embedded engine: each is a few block
// queries that seek on the key, never a scan.
#include "genew/common/RutinasMensajes.h"
#include "genew/common/VariablesGlobales.h"
#include "genew/datamodule/ModuloDatos.h"
#include "genew/frame/GENEINIC.h"
#include "genew/kvo/KVODatabase.h"
#include "genew/kvo/KVOTable.h"
#include "platform/component/TApplication.h"
#include "platform/db/sqlite/SqlDates.h"
#include "platform/db/sqlite/SqliteDbSession.h"
#include "platform/db/sqlite/SqliteSession.h"
#include "platform/rtl/Exceptions.h"

#include <QApplication>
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
// 1,000,000 rows at 100 lines per code make 10,000 codes.
constexpr int kCodes = kRows / kLinesPerCode;

// Takes the samples by value because it sorts them, and needs at least one. The first stays at
// index 0, outside the sort, since it may pay for cold caches. With 200 samples the median is
// index 100 and the p95 index 190. Only the median is held against the target.
void Print(const char* what, std::vector<double> ms, double target)
{
    const double first = ms.front();
    std::sort(ms.begin() + 1, ms.end());
    const double median = ms[ms.size() / 2], p95 = ms[std::min(ms.size() - 1, size_t(ms.size() * 0.95))];
    std::printf("%-44s primera %8.3f ms  mediana %7.3f ms  p95 %7.3f ms  objetivo <= %.1f ms %s\n", what, first, median,
                p95, target, median <= target ? "OK" : "NO CUMPLE");
}

// Drops a catalog left by an earlier run and builds it again. The base string must end where the
// catalog name goes, since the name is appended to it.
void BuildTable(const QString& base)
{
    {
        // The block closes the session on master before the new catalog is opened.
        SqliteSession master;
        master.Open(base + QStringLiteral("master"));
        master.Execute(QStringLiteral("IF DB_ID('BENCHPOS') IS NOT NULL DROP DATABASE BENCHPOS"));
        master.Execute(QStringLiteral("USE master CREATE DATABASE BENCHPOS"));
    }
    SqliteSession db;
    db.Open(base + QStringLiteral("BENCHPOS"));
    db.Execute(QStringLiteral("CREATE TABLE dbo.MOVIMBENCH (Codigo INTEGER DEFAULT 0, Linea INTEGER DEFAULT 0, "
                              "Texto VARCHAR(40) DEFAULT '' NULL, CONSTRAINT MOVIMBENCH_Clave1 PRIMARY KEY (Codigo, Linea))"));
    // A single transaction for the million inserts, since a commit per row would make the build
    // far slower.
    db.BeginTransaction();
    const QString insert = QStringLiteral("INSERT INTO MOVIMBENCH (Codigo, Linea, Texto) VALUES (?, ?, ?)");
    for (int i = 0; i < kRows; ++i)
        db.Execute(insert, std::vector<Variant>{i / kLinesPerCode + 1, i % kLinesPerCode + 1,
                                                QStringLiteral("Movimiento %1").arg(i)});
    db.CommitTransaction();
    std::printf("tabla de %d filas creada\n", kRows);
    std::fflush(stdout);
}

// Messages go to the terminal: a benchmark never waits on a dialog.
void MensajeAConsola(const QString& Tipo, const QString& Texto, const QString&, QString& Respuesta)
{
    std::fprintf(stderr, "%s: %s\n", Tipo.toUtf8().constData(), Texto.toUtf8().constData());
    // The answer is emptied, so the caller reads no reply left over from before.
    Respuesta.clear();
}

} // namespace

int main(int argc, char** argv)
{
    // Set before QApplication is constructed, which is when Qt chooses its platform.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    // datamodule_posiciones [folder [reuse]]: "reuse" keeps a table built by an earlier run
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : dir.path();
    // The file must exist as well as the word be given; otherwise the table is built. Only its
    // presence is checked, so after a change to the table's layout or size the benchmark must run
    // once without "reuse".
    const bool reuse =
        argc > 2 && QByteArray(argv[2]) == "reuse" && QFile::exists(QDir(folder).filePath(QStringLiteral("BENCHPOS.db")));
    RegisterSqliteProvider();
    SetSqlDateFormat(QStringLiteral("mm/dd/yyyy"));
    try {
        if (!reuse)
            BuildTable(QStringLiteral("Provider=SQLite;Data Source=%1;Initial Catalog=").arg(folder));
        auto* frame = new TfGENEINIC(Application());
        ServicioMensaje = &MensajeAConsola;
        auto* database = new TKVODatabase(frame);
        database->SetName(QStringLiteral("Database"));
        database->Params().SetValues(QStringLiteral("DRIVER NAME"), QStringLiteral("SQLite"));
        database->Params().SetValues(QStringLiteral("SERVER NAME"), folder);
        database->Params().SetValues(QStringLiteral("DATABASE NAME"), QStringLiteral("BENCHPOS"));
        database->FormatoFechaSQL = QStringLiteral("mm/dd/yyyy");
        database->Open();
        // The general connection on the same catalog, wherever the table is looked up.
        auto* general = new TKVODatabase(frame);
        general->SetName(QStringLiteral("DatabaseGeneral"));
        // Copying the parameters as text keeps both connections on the same folder and catalog.
        // The date format is a property of its own and has to be set again.
        general->Params().SetText(database->Params().Text());
        general->FormatoFechaSQL = QStringLiteral("mm/dd/yyyy");
        general->Open();
        TModuloDatos modulo;
        ModuloDatosCreado = true; // index lists come from the module's cache

        auto* tabla = new TKVOTable(frame); // the frame frees it
        TKVOTable& table = *tabla;
        table.SetDatabaseName(QStringLiteral("BENCHPOS"));
        table.SetTableName(QStringLiteral("MOVIMBENCH"));
        table.Open();
        // The global generator is seeded differently in each process, so two runs visit different
        // records.
        auto* rng = QRandomGenerator::global();
        std::printf("tabla abierta\n");
        std::fflush(stdout);
        std::vector<double> marcar, volver;
        for (int i = 0; i < 200; ++i) {
            // Codes fall between 2500 and 7499, far enough from both ends of the table for the 20
            // codes on either side to exist.
            const int code = kCodes / 4 + int(rng->bounded(kCodes / 2));
            // 41 codes of 100 lines each.
            table.SetRange({TVarRec(code - 20)}, {TVarRec(code + 20)}); // 4,100 rows
            // Puts the table on a random record inside the range before the clock starts. The line
            // is between 1 and 100, so the key exists.
            table.FindKey({Variant(code), Variant(int(rng->bounded(kLinesPerCode)) + 1)});
            QElapsedTimer t;
            t.start();
            const Variant marca = TModuloDatos::MarcarPosicion(&table);
            marcar.push_back(double(t.nsecsElapsed()) / 1e6);
            // Removing the range and going to the first record makes IrAPosicion do a real move
            // from elsewhere. Both steps stay outside the measurement, as the timer restarts after
            // them.
            table.CancelRange();
            table.First();
            t.restart();
            // A miss is reported, but its time still joins the samples, so the figures mean little
            // if this message appears.
            if (!TModuloDatos::IrAPosicion(&table, marca))
                std::fprintf(stderr, "IrAPosicion no encontró el registro\n");
            volver.push_back(double(t.nsecsElapsed()) / 1e6);
        }
        Print("MarcarPosicion en una tabla con rango", marcar, 5.0);
        Print("IrAPosicion desde otro punto de la tabla", volver, 5.0);
        std::fflush(stdout);
        // Cleared before the frame is deleted here and before modulo is destroyed at the end of
        // the block.
        ModuloDatosCreado = false;
        delete frame;
    } catch (const Exception& e) {
        std::fprintf(stderr, "error: %s\n", e.Message().toUtf8().constData());
        return 1;
    }
    return 0;
}
