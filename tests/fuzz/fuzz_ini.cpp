// The INI reader on any bytes: read it, and for some inputs set one key,
// save and read it back.
// A value written and saved must read back the same.
#include "FuzzApoyo.h"
#include "platform/os/ArchivoINI.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString ruta = fuzz::Escribir(QStringLiteral("FUZZ.INI"), fuzz::Bytes(data, size));
    fuzz::Rechazo([&] {
        TArchivoINI ini(ruta);
        // the first key of the text, as a user's program would ask for it
        const QString texto = fuzz::Texto(data, size);
        const qsizetype igual = texto.indexOf(u'=');
        if (igual > 0) {
            const QString clave = texto.left(igual).section(u'\n', -1).trimmed();
            ini.LeerPrimerValor(clave);
            ini.LeerTexto(QStringLiteral("General"), clave, QStringLiteral("x"));
            ini.LeerRuta(QStringLiteral("General"), clave, QStringLiteral("/base"));
        }
        // Saving costs a sync and a rename: one input in four saves.
        if (size % 4 != 0)
            return;
        const QString valor = QStringLiteral("valor %1").arg(size);
        ini.GrabarTexto(QStringLiteral("Fuzz"), QStringLiteral("ClaveFuzz"), valor);
        ini.Guardar();
        TArchivoINI leido(ruta);
        if (leido.LeerTexto(QStringLiteral("Fuzz"), QStringLiteral("ClaveFuzz")) != valor)
            std::abort(); // a saved value that does not read back
    });
    return 0;
}
