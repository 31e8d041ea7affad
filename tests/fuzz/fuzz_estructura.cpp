// The structure files on any text: the input is split at lines "%%ESP" and
// "%%VRT" into the base file, the special file and a complementary file,
// read and merged as at start-up, then every table's lines are turned into
// its statements.
#include "FuzzApoyo.h"
#include "genew/frame/GENEINIC.h"
#include "platform/rtl/TStringList.h"

#include <QApplication>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // Set before the application is built, which is when Qt chooses its platform; offscreen lets
    // the run do without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The marker lines themselves are dropped: "A", "%%ESP", "B" gives "A" to the base file, "B"
    // to the special one and nothing to the third. A repeated marker adds to its part.
    QByteArray partes[3];
    int parte = 0;
    for (const QByteArray& linea : fuzz::Bytes(data, size).split('\n')) {
        if (linea.startsWith("%%ESP"))
            parte = 1;
        else if (linea.startsWith("%%VRT"))
            parte = 2;
        else
            partes[parte] += linea + '\n';
    }
    // All three files are rewritten even when their part is empty, so nothing of the previous
    // input remains.
    const QString base = fuzz::Escribir(QStringLiteral("DATABASE.TXT"), partes[0]);
    const QString especial = fuzz::Escribir(QStringLiteral("DATABASE.ESP"), partes[1]);
    const QString vrt = fuzz::Escribir(QStringLiteral("DATABASE.VRT"), partes[2]);

    fuzz::Rechazo([&] {
        const QString script = TfGENEINIC::GetArchivoCfg(base, especial, vrt);
        const QStringList lineas = TStringList::TextLines(script);
        for (const QString& linea : lineas) {
            DefectoLineaEstructura(linea);
            TfGENEINIC::GetSQLColumnDefinition(linea);
        }
        int n = 0;
        for (const QString& tabla : TStringList::TextLines(TfGENEINIC::GetTablasArchivoCfg(script, QStringLiteral("IncluirFecha")))) {
            // Each table passes the whole script through several searches, so only the first 50
            // are tried to keep one input short.
            if (++n > 50)
                break;
            const QString nombre = tabla.section(u'|', 0, 0);
            TfGENEINIC::GetCamposTablaFromScript(nombre, script, QStringLiteral("IncluirTipo"));
            const QStringList campos = TStringList::TextLines(TfGENEINIC::GetScriptCfgTabla(nombre, script, QStringLiteral("Campos")));
            const QStringList indices = TStringList::TextLines(TfGENEINIC::GetScriptCfgTabla(nombre, script, QStringLiteral("Indices")));
            TfGENEINIC::GetScriptCfgTabla(nombre, script, QStringLiteral("SQL"));
            // Each form has its own Rechazo, so a refusal of one does not keep the other, or the
            // tables after it, from being tried.
            fuzz::Rechazo([&] { SentenciasCreacionTabla(nombre, campos, indices, false); });
            fuzz::Rechazo([&] { SentenciasCreacionTabla(nombre, campos, indices, true); });
        }
    });
    return 0;
}
