// A T-SQL batch on any text, split, translated and run by the embedded
// engine on an in-memory catalog holding two small tables, made afresh for
// each input so that a finding replays alone.
#include "FuzzApoyo.h"
#include "platform/db/sqlite/SqliteSession.h"

namespace {

// A column DEFAULT of a bare sign ("DEFAULT -)") is a known fault with its
// own test; skipped so that the run goes on to others.
bool DefectoSoloSigno(const QString& sql)
{
    static const QRegularExpression re(QStringLiteral(R"(DEFAULT(\s|/\*.*?\*/|--[^\n]*\n)*[-+](\s|/\*.*?\*/|--[^\n]*\n)*(\)|,|$))"),
                                       QRegularExpression::CaseInsensitiveOption |
                                           QRegularExpression::DotMatchesEverythingOption);
    return re.match(sql).hasMatch();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString sql = fuzz::Texto(data, size);
    if (fuzz::MuyAnidado(sql) || DefectoSoloSigno(sql))
        return 0;
    static const QString conexion =
        QStringLiteral("Provider=SQLite;User ID=sa;Password=;Initial Catalog=tempdb;Data Source=%1;"
                       "Application Name=fuzz")
            .arg(fuzz::Carpeta());
    // Opening a connection and building the tables cost more than most
    // inputs: one connection for the run (never closed: the engine's own
    // state goes first at exit), and each input runs inside a transaction
    // that is rolled back. Only an input that ends that transaction itself
    // makes the next one rebuild the tables.
    static SqliteSession* db = new SqliteSession;
    static bool limpio = false;
    if (!db->IsOpen())
        db->Open(conexion);
    db->Execute(QStringLiteral("USE tempdb"));
    if (!limpio) {
        // tempdb lives as long as the data folder: empty it of what inputs
        // left, so that each starts from the same two tables.
        const SqlResult objetos =
            db->Execute(QStringLiteral("SELECT name, xtype FROM sysobjects WHERE xtype IN ('U', 'V')"));
        for (const SqlRow& fila : objetos.Rows) {
            const QString nombre = fila[0].AsString().replace(u']', QStringLiteral("]]"));
            const bool vista = fila[1].AsString().trimmed() == QLatin1String("V");
            fuzz::Rechazo([&] {
                db->Execute((vista ? QStringLiteral("DROP VIEW [") : QStringLiteral("DROP TABLE [")) + nombre + u']');
            });
        }
        db->Execute(QStringLiteral(
            "CREATE TABLE dbo.CLIENTE (Codigo INTEGER DEFAULT 0, Nombre VARCHAR(40) DEFAULT '' NULL, "
            "Importe DECIMAL(28,8) DEFAULT 0 NULL, Fecha DATETIME DEFAULT '12/30/1899 00:00:00' NULL, "
            "Notas TEXT DEFAULT '' NULL, CONSTRAINT CLIENTE_Clave1 PRIMARY KEY (Codigo)) "
            "CREATE TABLE dbo.LINEAS (Codigo INTEGER DEFAULT 0, Linea SMALLINT DEFAULT 0, Texto VARCHAR(20) NULL, "
            "CONSTRAINT LINEAS_Clave1 PRIMARY KEY (Codigo, Linea)) "
            "INSERT INTO CLIENTE (Codigo, Nombre, Importe, Fecha, Notas) VALUES "
            "(1, 'José Pérez', 12.5, '01/15/2024', 'a'), (2, 'Ana', 0, '02/01/2024 10:30:00', NULL) "
            "INSERT INTO LINEAS (Codigo, Linea, Texto) VALUES (1, 1, 'T11'), (1, 2, NULL), (2, 1, 'T21')"));
        limpio = true;
    }
    db->BeginTransaction();
    fuzz::Rechazo([&] { db->Execute(sql); });
    limpio = db->TransactionLevel() == 1 && !sql.contains(QStringLiteral("COMMIT"), Qt::CaseInsensitive);
    while (db->InTransaction())
        db->RollbackTransaction();
    return 0;
}
