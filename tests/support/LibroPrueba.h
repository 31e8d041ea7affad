#pragma once
// A workbook read back with openpyxl, for tests of what the program exports.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>

#include <vector>

// A workbook as openpyxl reads it: each cell "type:value" ("null" when
// empty) row by row, and the widths of the columns.
struct Libro {
    std::vector<QStringList> filas;
    QJsonObject anchos;
    QString error;
};

inline Libro LeerLibro(const QString& archivo)
{
    static const char* programa = R"(
import sys, json, datetime, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]
def texto(v):
    if v is None: return None
    if isinstance(v, int): return "int:%d" % v
    if isinstance(v, float): return "float:%r" % v
    if isinstance(v, datetime.datetime): return "datetime:" + v.isoformat()
    if isinstance(v, datetime.time): return "time:" + v.isoformat()
    return "str:" + str(v)
print(json.dumps({"filas": [[texto(c.value) for c in f] for f in ws.iter_rows()],
                  "anchos": {k: d.width for k, d in ws.column_dimensions.items()}}))
)";
    Libro libro;
    QProcess python;
    python.start("/usr/bin/python3", {"-c", QString::fromUtf8(programa), archivo});
    if (!python.waitForFinished(60000) || python.exitCode() != 0) {
        libro.error = "openpyxl no pudo leer el libro: " + QString::fromUtf8(python.readAllStandardError());
        return libro;
    }
    const QJsonObject o = QJsonDocument::fromJson(python.readAllStandardOutput()).object();
    for (const QJsonValue& fila : o.value("filas").toArray()) {
        QStringList celdas;
        for (const QJsonValue& c : fila.toArray())
            celdas << (c.isNull() ? QStringLiteral("null") : c.toString());
        libro.filas.push_back(celdas);
    }
    libro.anchos = o.value("anchos").toObject();
    return libro;
}

