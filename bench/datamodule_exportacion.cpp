// The data module's exports of a 100,000-row table of the embedded engine:
// the delimited text file and the workbook, each beside the same rows read
// with raw SQLite and written by hand to the same kind of file.
#include "genew/common/RutinasMensajes.h"
#include "genew/common/VariablesGlobales.h"
#include "genew/datamodule/ModuloDatos.h"
#include "genew/frame/GENEINIC.h"
#include "genew/kvo/KVODatabase.h"
#include "genew/kvo/KVOTable.h"
#include "genew/kvo/ZorExcel.h"
#include "platform/component/TApplication.h"
#include "platform/db/sqlite/SqlDates.h"
#include "platform/db/sqlite/SqliteDbSession.h"
#include "platform/db/sqlite/SqliteSession.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/Exceptions.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <sqlite3.h>

namespace {

// Also the row count behind the rows per second in Imprimir, so the exports and the hand-written
// files must cover the whole table.
constexpr int kRows = 100000;

// Expects base to be a connection string that ends in "Initial Catalog=", since the catalog name
// is appended to it directly. A catalog left by an earlier run is dropped first, so the table
// starts empty.
void BuildTable(const QString& base)
{
    {
        // This session lives in its own block and is gone before the new catalog is opened.
        SqliteSession master;
        master.Open(base + QStringLiteral("master"));
        master.Execute(QStringLiteral("IF DB_ID('BENCHEXP') IS NOT NULL DROP DATABASE BENCHEXP"));
        master.Execute(QStringLiteral("USE master CREATE DATABASE BENCHEXP"));
    }
    SqliteSession db;
    db.Open(base + QStringLiteral("BENCHEXP"));
    db.Execute(QStringLiteral("CREATE TABLE dbo.EXPBENCH (Codigo INTEGER DEFAULT 0, Nombre VARCHAR(40) DEFAULT '' NULL, "
                              "Importe FLOAT DEFAULT 0 NULL, Fecha DATETIME NULL, "
                              "CONSTRAINT EXPBENCH_Clave1 PRIMARY KEY (Codigo))"));
    // Without a single transaction SQLite would commit each of the 100,000 inserts on its own, and
    // building the table would dwarf the measurements.
    db.BeginTransaction();
    const QString insert = QStringLiteral("INSERT INTO EXPBENCH (Codigo, Nombre, Importe, Fecha) VALUES (?, ?, ?, ?)");
    // The values follow from i alone: i = 13 gives code 14, "Cliente número 13", amount 16.25 and
    // the date 2024-02-15.
    for (int i = 0; i < kRows; ++i)
        db.Execute(insert, std::vector<Variant>{i + 1, QStringLiteral("Cliente número %1").arg(i), i * 1.25,
                                                QStringLiteral("2024-%1-15 00:00:00").arg(i % 12 + 1, 2, 10, QChar(u'0'))});
    db.CommitTransaction();
}

// Stands in for the message service through ServicioMensaje: the text goes to stderr, keeping
// stdout for the results, and the answer is left empty.
void MensajeAConsola(const QString& Tipo, const QString& Texto, const QString&, QString& Respuesta)
{
    std::fprintf(stderr, "%s: %s\n", Tipo.toUtf8().constData(), Texto.toUtf8().constData());
    Respuesta.clear();
}

// The rows through the C API, each handed over as its four texts.
template <typename Fila>
bool LeerCrudo(const QString& Archivo, Fila&& fila)
{
    // Opened read-only, so this pass cannot alter the table the exports read.
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(Archivo).constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        return false;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT Codigo, Nombre, Importe, Fecha FROM EXPBENCH ORDER BY Codigo", -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) {
        QString v[4];
        // SQLite converts the number columns to text here. Its pointers last only until the next
        // step, so each value is copied into a QString; a NULL column becomes an empty one.
        for (int c = 0; c < 4; ++c)
            v[c] = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c)));
        // The array belongs to this turn of the loop, so the callback must use the texts before it
        // returns.
        fila(v);
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return true;
}

// Reads the size from disk, so the file must be closed before the call, and ms must be above zero.
// For example, 500 ms gives 200,000 rows per second.
void Imprimir(const char* que, double ms, const QString& Archivo)
{
    std::printf("%-48s %9.1f ms  %8.0f filas/s  %9lld bytes\n", que, ms, kRows / (ms / 1000.0),
                static_cast<long long>(QFileInfo(Archivo).size()));
    // Shows each result at once, even when stdout is a pipe, instead of after the next long
    // export.
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    // Must come before QApplication, which picks its platform plugin when constructed. No display
    // is needed then.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Removed with its contents at exit. Passing a folder as the argument keeps the catalog and
    // the exported files.
    QTemporaryDir dir;
    // datamodule_exportacion [folder]
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : dir.path();
    // The provider is registered and the date format set before BuildTable opens the first
    // session.
    RegisterSqliteProvider();
    SetSqlDateFormat(QStringLiteral("mm/dd/yyyy"));
    try {
        BuildTable(QStringLiteral("Provider=SQLite;Data Source=%1;Initial Catalog=").arg(folder));
        std::printf("tabla de %d filas creada\n", kRows);
        auto* frame = new TfGENEINIC(Application());
        ServicioMensaje = &MensajeAConsola;
        // Two connections with different names lead to the same catalog, both owned by the frame.
        for (const char* nombre : {"Database", "DatabaseGeneral"}) {
            auto* database = new TKVODatabase(frame);
            database->SetName(QString::fromLatin1(nombre));
            database->Params().SetValues(QStringLiteral("DRIVER NAME"), QStringLiteral("SQLite"));
            database->Params().SetValues(QStringLiteral("SERVER NAME"), folder);
            database->Params().SetValues(QStringLiteral("DATABASE NAME"), QStringLiteral("BENCHEXP"));
            database->FormatoFechaSQL = QStringLiteral("mm/dd/yyyy");
            database->Open();
        }
        TModuloDatos modulo;
        auto* tabla = new TKVOTable(frame);
        tabla->SetDatabaseName(QStringLiteral("BENCHEXP"));
        tabla->SetTableName(QStringLiteral("EXPBENCH"));
        // The table is opened before the clock starts, so the first export is not charged for it.
        tabla->Open();
        const QDir carpeta(folder);
        // The raw reader goes straight to the file that holds the catalog, and so sees the same
        // rows as the exports.
        const QString catalogo = carpeta.filePath(QStringLiteral("BENCHEXP.db"));

        QElapsedTimer t;
        t.start();
        modulo.ExportarRegistros(tabla, nullptr, carpeta.filePath(QStringLiteral("EXPBENCH.TXT")), QStringLiteral("SinDialogo"));
        Imprimir("ExportarRegistros (texto)", double(t.nsecsElapsed()) / 1e6, carpeta.filePath(QStringLiteral("EXPBENCH.TXT")));

        t.restart();
        {
            // The block closes the file, and so flushes it, before Imprimir reads its size.
            QFile salida(carpeta.filePath(QStringLiteral("CRUDO.TXT")));
            salida.open(QIODevice::WriteOnly);
            LeerCrudo(catalogo, [&](const QString* v) {
                // Every field is followed by a bar, the last one included. Opening the file
                // without text mode keeps the CR LF as written.
                salida.write(ToWindows1252(v[0] + u'|' + v[1] + u'|' + v[2] + u'|' + v[3] + u'|') + "\r\n");
            });
        }
        Imprimir("SQLite directo + texto escrito a mano", double(t.nsecsElapsed()) / 1e6,
                 carpeta.filePath(QStringLiteral("CRUDO.TXT")));

        t.restart();
        modulo.ExportarRegistrosAExcel(tabla, nullptr, carpeta.filePath(QStringLiteral("EXPBENCH.xlsx")),
                                       QStringLiteral("SinDialogo,Silenciosa"));
        Imprimir("ExportarRegistrosAExcel (.xlsx)", double(t.nsecsElapsed()) / 1e6,
                 carpeta.filePath(QStringLiteral("EXPBENCH.xlsx")));

        t.restart();
        {
            // The writer is used strictly in order: document, sheet data, then each row opened,
            // filled and closed, then the sheet data and the document closed. It has finished with
            // the file before Imprimir asks for the size.
            TZorExcel x;
            QString error;
            x.CrearDocumentoMasivo(carpeta.filePath(QStringLiteral("CRUDO.xlsx")), error);
            x.IniciarDatosHoja();
            int fila = 0;
            LeerCrudo(catalogo, [&](const QString* v) {
                // The increment comes first, so rows are numbered from 1, as the columns are,
                // while v is indexed from 0.
                x.IniciarFilaMasivo(++fila);
                x.AsignarValorCeldaIntegerMasivo(fila, 1, v[0]);
                x.AsignarValorCeldaStringMasivo(fila, 2, v[1]);
                x.AsignarValorCeldaDecimalMasivo(fila, 3, v[2]);
                x.AsignarValorCeldaStringMasivo(fila, 4, v[3]);
                x.CerrarFilaMasivo();
            });
            x.CerrarDatosHoja();
            x.CerrarDocumentoMasivo(error);
        }
        Imprimir("SQLite directo + el mismo escritor de libros", double(t.nsecsElapsed()) / 1e6,
                 carpeta.filePath(QStringLiteral("CRUDO.xlsx")));
        // The connections and the table were created with the frame as owner and go with it.
        delete frame;
    } catch (const Exception& e) {
        std::fprintf(stderr, "error: %s\n", e.Message().toUtf8().constData());
        return 1;
    }
    return 0;
}
