// The installation's own foreign-key and map files hold what their readers
// expect.
#include "test_GENEINIC_Estructura.h"

#include <QRegularExpression>

namespace {

class Instalacion : public EntornoEstructura {};

// Every table.column that FORGKEYS.TXT names is a column of DATABASE.TXT.
TEST_F(Instalacion, ForeignKeysNameColumnsOfTheStructureFile)
{
    DirectorioTrabajo = CarpetaInstalacion();
    TfGENEINIC::CargarClavesForaneas();
    ASSERT_FALSE(ListaClavesForaneas.IsEmpty());
    const QString texto = LeerTexto(CarpetaInstalacion() + "DATABASE.TXT");
    QStringList todas;
    for (const QString& tabla : Lineas(TfGENEINIC::GetTablasArchivoCfg(texto, "")))
        todas += Lineas(TfGENEINIC::GetCamposTablaFromScript(tabla, TfGENEINIC::GetScriptCfgTabla(tabla, texto, "Campos"), ""));
    for (int i = 0; i < ListaClavesForaneas.Count(); ++i) {
        const QString a = ListaClavesForaneas.Names(i);
        SCOPED_TRACE(a.toStdString());
        const QString tabla = a.section(u'.', 0, 0), columna = a.section(u'.', 1);
        const QStringList columnas = tabla == "*"
            ? todas
            : Lineas(TfGENEINIC::GetCamposTablaFromScript(tabla, TfGENEINIC::GetScriptCfgTabla(tabla, texto, "Campos"), ""));
        EXPECT_TRUE(columnas.contains(columna));
        EXPECT_FALSE(ListaReferenciasForaneas.Values(a).isEmpty());
    }
}

TEST_F(Instalacion, MapFilesHoldTheirLineFormats)
{
    // help map: "ID", a title with "_" for blanks, a context from 1 to 10999
    const QStringList mapa = Lineas(LeerTexto(CarpetaInstalacion() + "ZAVUVO.MAP"));
    ASSERT_FALSE(mapa.isEmpty());
    QStringList titulos;
    for (const QString& linea : mapa) {
        SCOPED_TRACE(linea.toStdString());
        const QStringList palabras = linea.split(u' ');
        ASSERT_EQ(palabras.size(), 3);
        const int contexto = palabras[2].toInt();
        EXPECT_TRUE(contexto >= 1 && contexto <= 10999);
        titulos << QString(palabras[1]).replace(u'_', u' ');
    }
    // program map: each group starts at a title of the help map that opens a block
    for (const QString& linea : Lineas(LeerTexto(CarpetaInstalacion() + "QuorixERP.MAP"))) {
        SCOPED_TRACE(linea.toStdString());
        ASSERT_TRUE(linea.contains(u'='));
        for (const QString& entrada : linea.section(u'=', 1).split(u','))
            EXPECT_TRUE(titulos.contains(entrada));
    }
    // videos: key=address
    for (const QString& linea : Lineas(LeerTexto(CarpetaInstalacion() + "ZAVUVO.VDE"))) {
        SCOPED_TRACE(linea.toStdString());
        EXPECT_TRUE(linea.contains(QRegularExpression("^[^= ]+=https?://\\S+$")));
    }
}

} // namespace
