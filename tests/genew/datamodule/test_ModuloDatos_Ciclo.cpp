// The data module's creation on an installation of the embedded engine: the
// administrator of a new installation, the company's parameters (skipped
// under the manager's name), currencies and the company services.
#include "RegistrosPrueba.h"

#include "genew/common/RutinasNumeros.h"
#include "genew/datamodule/ModuloDatos.h"
#include "genew/kvo/KVOQuery.h"
#include "genew/kvo/KVOTable.h"
#include "platform/db/TField.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TForm.h"

#include <memory>
#include <optional>

namespace {

// Each test calls Crear itself, after preparing tables and globals, because the module already
// reads them while it is being constructed.
class CicloModuloDatos : public EntornoModulo {
protected:
    void SetUp() override
    {
        EntornoModulo::SetUp();
        // Starts without a user and under the manager's name, so no company parameter is read
        // until Empresa1 changes both.
        CodigoUsuarioActual.clear();
        Ejecutable(QStringLiteral("/opt/quorix/bin/ZAVUVO"));
        CamposUsuario();
    }
    // The module is destroyed first, while the environment of the base class still exists, and the
    // base is taken down last. What lies between are globals and static members that would carry
    // one test's company into the next.
    void TearDown() override
    {
        modulo.reset();
        TModuloDatos::SeleccionarEmpresasAConsolidar = nullptr;
        FormatoImporte.clear();
        for (size_t k = 0; k < PlantillasNumericas.size(); ++k) {
            PlantillasNumericas[k].clear();
            CamposPlantillasNumericas[k].Clear();
        }
        DecimalesMonedaBase = 0;
        CambioMonedaBase = 1;
        AbreviaturaMonedaBase.clear();
        DescripcionMonedaBase.clear();
        ListaEmpresas.Clear();
        TModuloDatos::ParamGeneralesSolicitarCamposUsuario.clear();
        TModuloDatos::ParamGeneralesControlImpresionGeneral.clear();
        EntornoModulo::TearDown();
    }

    // The new module is constructed before reset destroys the old one, so a test that needs two in
    // turn empties the pointer first.
    void Crear() { modulo.reset(new TModuloDatos(Application())); }

    // A company's tables created from the structure file, with one company
    // (CIF B0000001), two currencies and one operator of the user ANA.
    void Empresa1()
    {
        // A failed ASSERT inside this helper only leaves the helper; the test that called it goes
        // on.
        for (const char* tabla : {"PARAGENE", "MONEDA", "OPERARIO", "PERSONAL", "FACTURA", "PARAFACT"})
            ASSERT_TRUE(marco->CreacionTablaSQLOk(tabla, "?EMPRESA1", "")) << tabla;
        // EMPRESA is created with company 1 (whose database the fixture already has)
        ASSERT_TRUE(marco->CreacionTablaSQLOk("EMPRESA", "?GENERAL", ""));
        Ejecutar("GENERAL", "UPDATE EMPRESA SET Nombre = 'Primera', Abreviatura = 'PRI' WHERE Codigo = 1");
        ASSERT_TRUE(marco->CreacionTablaSQLOk("USUARIO", "?GENERAL", ""));
        Ejecutar("GENERAL", "INSERT INTO USUARIO (Codigo, Nombre) VALUES ('ANA', 'Ana')");
        // Rates 1, 2 and 5 are given and 3 and 4 are left unset. Only the third numeric template
        // has its own format and field list; the others have to fall back on the standard one.
        Ejecutar("EMPRESA1",
                 "INSERT INTO PARAGENE (IdRegistro, CodigoMonedaBase, Iva1, Recargo1, Iva2, Recargo2, Iva5, "
                 "PlantillaNumericaStd, PlantillaNumericaExt, CIF, RazonSocial, TipoCambioInvertido, "
                 "SolicitarCamposUsuario) VALUES (1, 1, 21, 5.2, 10, 1.4, 4, '#,##0.00', "
                 "'PlantillaNumerica3=#,##0.000 Precio,Coste', 'B0000001', 'Primera SL', 'NO', 'SI')");
        // The values are code, decimals, rate, abbreviation and description. The two currencies
        // differ in all of them, so a mix-up shows.
        Ejecutar("EMPRESA1", "INSERT INTO MONEDA VALUES (1, 2, 1, 'EUR', 'Euro')");
        Ejecutar("EMPRESA1", "INSERT INTO MONEDA VALUES (2, 3, 3, 'USD', 'Dólar')");
        Ejecutar("EMPRESA1", "INSERT INTO OPERARIO (Codigo, Nombre, CodigoUsuario) VALUES (7, 'Ana', 'ANA')");
        // This user is linked to operator 7 through CodigoUsuario, which is how the module finds
        // the operator.
        CodigoUsuarioActual = QStringLiteral("ANA");
        CodigoEmpresaActual = 1;
        // Any name other than the manager's will do; it makes the module read the company's
        // parameters.
        Ejecutable(QStringLiteral("/opt/quorix/bin/VENTAS"));
        // Creating the tables may leave messages, and the tests want only those that follow.
        ListaMensajes.clear();
    }

    // The messages, but for the refusal to create company 1's database again.
    QStringList MensajesPropios() const
    {
        QStringList lista = Mensajes();
        lista.removeIf([](const QString& m) { return m.startsWith("¡Imposible crear la base de datos EMPRESA1!"); });
        return lista;
    }

    // Re-reads the general parameters after a change made behind the module.
    void Parametros(const QString& asignacion)
    {
        // The assignment is pasted after SET, so text values have to bring their own quotes.
        Ejecutar("EMPRESA1", "UPDATE PARAGENE SET " + asignacion);
        // The open table still holds the old row; opening it again brings in the new values.
        modulo->ParamGenerales->Close();
        modulo->ParamGenerales->Open();
    }

    QString Campo(const char* nombre) const
    {
        return modulo->ParamGenerales->FieldByName(QString::fromLatin1(nombre))->AsString();
    }
};

TEST_F(CicloModuloDatos, ANewInstallationGetsOneAdministratorOnce)
{
    Crear();
    EXPECT_EQ(::ModuloDatos, modulo.get());
    EXPECT_TRUE(ModuloDatosCreado);
    // USUARIO did not exist beforehand: the module creates the table and puts this single row in
    // it.
    EXPECT_EQ(Filas("GENERAL", "SELECT Codigo, Nombre, Categoria, ClaveAcceso FROM USUARIO"),
              QStringList({"ADMIN|Administrador|Administrador|"}));
    // There was no current user, so the new administrator becomes it.
    EXPECT_EQ(CodigoUsuarioActual, "ADMIN");
    EXPECT_FALSE(Filas("GENERAL", "SELECT name FROM sysobjects WHERE name = 'INCAPLIC'").isEmpty());
    // The table INCAPLIC is created, but its object is left closed.
    EXPECT_FALSE(modulo->IncAplicacion->Active());
    ASSERT_TRUE(modulo->BufferGeneral && modulo->BufferDatabaseTXT && modulo->ListaRejillasCambiadas);
    EXPECT_FALSE(modulo->HayQueEsperarALaListaRejillasCambiadas);
    // The default when no company parameters are read; with a company, the format comes from
    // PlantillaNumericaStd.
    EXPECT_EQ(FormatoImporte, "#,###.##");

    modulo.reset();
    // Destroying the module takes back the flag and the global pointer, so code that checks them
    // does not use a dead instance.
    EXPECT_FALSE(ModuloDatosCreado);
    EXPECT_EQ(::ModuloDatos, nullptr);

    // Created again (a new company, a structure update): nobody is added.
    CodigoUsuarioActual = QStringLiteral("ANA");
    Crear();
    // The table already has a user, so no administrator is added and ANA remains the current user.
    EXPECT_EQ(Filas("GENERAL", "SELECT COUNT(*) FROM USUARIO"), QStringList({"1"}));
    EXPECT_EQ(CodigoUsuarioActual, "ANA");
    EXPECT_TRUE(MensajesPropios().isEmpty()) << Mensajes().join("\n").toStdString();
    EXPECT_TRUE(simples.mensajes.isEmpty()) << simples.mensajes.join("\n").toStdString();
}

TEST_F(CicloModuloDatos, TheSharedDialogsAndTheFontDialogsApplicationFont)
{
    // The font is read during construction, so the global can be put back right after Crear.
    const std::optional<QFont> fuenteAnterior = FuenteAplicacion;
    FuenteAplicacion = QFont(QStringLiteral("DejaVu Sans"), 10);
    Crear();
    FuenteAplicacion = fuenteAnterior;
    for (const char* nombre :
         {"PrintDialog1", "PrinterSetupDialog1", "OpenDialog1", "SaveDialog1", "FontDialog1", "ColorDialog1"})
        EXPECT_NE(modulo->FindComponent(QString::fromLatin1(nombre)), nullptr) << nombre;
    // The member and the component found by name are the same object.
    EXPECT_EQ(modulo->FindComponent("FontDialog1"), modulo->FontDialog1);
    const QString filtro = "Archivos de Texto (*.TXT)|*.TXT|Todos los Archivos (*.*)|*.*";
    EXPECT_EQ(modulo->OpenDialog1->Filter(), filtro);
    EXPECT_EQ(modulo->OpenDialog1->Title(), "Abrir Archivo");
    EXPECT_EQ(modulo->SaveDialog1->Filter(), filtro);
    EXPECT_EQ(modulo->FontDialog1->Font().family(), "DejaVu Sans");
    // The size passes through ScaleValue like the rest of the interface, so it is not compared
    // with a plain 10.
    EXPECT_EQ(modulo->FontDialog1->Font().pointSize(), TfGENEINIC::ScaleValue(10));
}

TEST_F(CicloModuloDatos, TheAdministratorCodeIsAnInstallationSetting)
{
    QFile ini(ArchivoINI);
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    // The accented letter is written as its two UTF-8 bytes, so it does not depend on the encoding
    // of the source. The n that follows is no hexadecimal digit and ends the escape.
    ini.write("[Configuraci\xc3\xb3n]\r\nCodigoUsuarioAdministrador=JEFE\r\n");
    ini.close();
    // The file has to be complete before this call, because the code is read while the
    // administrator is being created.
    Crear();
    EXPECT_EQ(Filas("GENERAL", "SELECT Codigo FROM USUARIO"), QStringList({"JEFE"}));
    EXPECT_EQ(CodigoUsuarioActual, "JEFE");
}

TEST_F(CicloModuloDatos, AnAdministratorThatCannotBePostedIsWarnedAndStartUpGoesOn)
{
    // a table of an older installation without the category
    Ejecutar("GENERAL", "CREATE TABLE USUARIO (Codigo VARCHAR(50) NOT NULL, Nombre VARCHAR(40) NULL, "
                        "CONSTRAINT USUARIO_Clave1 PRIMARY KEY (Codigo))");
    // With a user already set, the test can tell that a failed administrator does not take its
    // place.
    CodigoUsuarioActual = QStringLiteral("ANA");
    Crear();
    EXPECT_EQ(MensajesPropios(), QStringList({"¡Imposible definir el usuario administrador!"}));
    EXPECT_EQ(Filas("GENERAL", "SELECT COUNT(*) FROM USUARIO"), QStringList({"0"}));
    EXPECT_EQ(CodigoUsuarioActual, "ANA");
    // Browse state shows that the failed insertion was cancelled and not left pending in the
    // table.
    EXPECT_EQ(modulo->Usuario->State(), dsBrowse);
    EXPECT_TRUE(ModuloDatosCreado);
}

TEST_F(CicloModuloDatos, UnderTheManagersNameNoCompanyParameterIsRead)
{
    Empresa1();
    // The folder, the case and the extension do not matter: /x/zavuvo.exe counts the same as
    // ZAVUVO. CONFKVO and QuorixERP have the same effect.
    for (const char* ejecutable : {"/usr/local/quorix/ZAVUVO", "/x/zavuvo.exe", "/x/CONFKVO", "/x/QuorixERP"}) {
        SCOPED_TRACE(ejecutable);
        Ejecutable(QString::fromLatin1(ejecutable));
        // A value that no currency here has, so finding it unchanged proves that the base currency
        // was not loaded.
        DecimalesMonedaBase = 7;
        Crear();
        EXPECT_FALSE(modulo->ParamGenerales->Active());
        EXPECT_EQ(modulo->PorcentajeIVA[1], 0);
        EXPECT_EQ(DecimalesMonedaBase, 7);
        EXPECT_EQ(modulo->CodigoOperario, 0);
        EXPECT_EQ(modulo->ParamGeneral("CIF"), "");
        // the currency services find no table and answer nothing
        EXPECT_EQ(modulo->DecimalesMoneda(1), 0);
        EXPECT_EQ(modulo->AbreviaturaMoneda(1), "");
        // Emptied before the next round, so two modules never exist at once.
        modulo.reset();
    }
    EXPECT_TRUE(MensajesPropios().isEmpty()) << Mensajes().join("\n").toStdString();
}

TEST_F(CicloModuloDatos, ACompanysParametersTemplatesRatesAndBaseCurrency)
{
    Empresa1();
    Crear();
    ASSERT_TRUE(modulo->ParamGenerales->Active());
    EXPECT_EQ(modulo->ParamGenerales->TableName(), "dbo.PARAGENE");
    EXPECT_EQ(Campo("CIF"), "B0000001");
    // The field is also a component, named after the table object and the field together.
    EXPECT_EQ(modulo->FindComponent("ParamGeneralesCIF"), modulo->ParamGenerales->FieldByName("CIF"));
    EXPECT_EQ(FormatoImporte, "#,##0.00");
    // The templates are numbered from 1 and the array from 0, so PlantillaNumerica3 is element 2.
    // Its fields "Precio,Coste" come back sorted.
    EXPECT_EQ(PlantillasNumericas[2], "#,##0.000");
    EXPECT_EQ(CamposPlantillasNumericas[2].Lines(), QStringList({"Coste", "Precio"}));
    // Templates without an entry of their own take the standard format and have no field list.
    for (size_t k : {0u, 1u, 3u, 4u}) {
        EXPECT_EQ(PlantillasNumericas[k], "#,##0.00") << k;
        EXPECT_EQ(CamposPlantillasNumericas[k].Count(), 0) << k;
    }
    // A rate is stored under its own number, so element 0 stays at 0. Rates that PARAGENE leaves
    // unset read as 0.
    EXPECT_EQ(modulo->PorcentajeIVA, (std::array<double, 6>{0, 21, 10, 0, 0, 4}));
    EXPECT_EQ(modulo->PorcentajeRgo, (std::array<double, 6>{0, 5.2, 1.4, 0, 0, 0}));
    EXPECT_EQ(DecimalesMonedaBase, 2);
    EXPECT_EQ(CambioMonedaBase, 1);
    EXPECT_EQ(AbreviaturaMonedaBase, "EUR");
    EXPECT_EQ(DescripcionMonedaBase, "Euro");
    // Found from the user ANA, whose operator is 7.
    EXPECT_EQ(modulo->CodigoOperario, 7);
    EXPECT_EQ(TModuloDatos::ParamGeneralesSolicitarCamposUsuario, "SI");
    for (TKVOTable* t : {modulo->Responsabilidad, modulo->GATablas, modulo->GAnalisis, modulo->RegistroAccesos,
                         modulo->Moneda})
        EXPECT_TRUE(t->Active()) << t->Name().toStdString();
    EXPECT_EQ(modulo->RegistroAccesos->TableName(), "dbo.REGACCES");
    EXPECT_TRUE(modulo->Empresa->Active());
    EXPECT_EQ(modulo->Empresa->FieldByName("Abreviatura")->AsString(), "PRI");

    // currencies by code; an unknown code answers nothing
    EXPECT_EQ(modulo->DecimalesMoneda(2), 3);
    EXPECT_EQ(modulo->CambioMoneda(2), 3);
    EXPECT_EQ(modulo->AbreviaturaMoneda(2), "USD");
    EXPECT_EQ(modulo->DescripcionMoneda(2), "Dólar");
    // Here an unknown code gives rate 0, unlike the global CambioMonedaBase, which becomes 1 when
    // the base currency is missing.
    EXPECT_EQ(modulo->DecimalesMoneda(99), 0);
    EXPECT_EQ(modulo->CambioMoneda(99), 0);
    EXPECT_EQ(modulo->DescripcionMoneda(99), "");
    // 100 in the base currency at the dollar's rate
    EXPECT_DOUBLE_EQ(modulo->ValorAlCambio(100, modulo->CambioMoneda(2), ""), 33.33);

    // posting a new base currency reloads it
    modulo->ParamGenerales->Edit();
    modulo->ParamGenerales->FieldByName("CodigoMonedaBase")->SetAsInteger(2);
    modulo->ParamGenerales->Post();
    EXPECT_EQ(DecimalesMonedaBase, 3);
    EXPECT_EQ(CambioMonedaBase, 3);
    EXPECT_EQ(AbreviaturaMonedaBase, "USD");
    EXPECT_TRUE(MensajesPropios().isEmpty()) << Mensajes().join("\n").toStdString();
}

TEST_F(CicloModuloDatos, NingunaMeansNoFormatAndAMissingBaseCurrencyIsRateOne)
{
    Empresa1();
    Ejecutar("EMPRESA1", "UPDATE PARAGENE SET PlantillaNumericaStd = 'Ninguna', PlantillaNumericaExt = '', "
                         "CodigoMonedaBase = 9");
    // A leftover value, so the 0 expected below proves that it was overwritten.
    DecimalesMonedaBase = 5;
    Crear();
    EXPECT_EQ(FormatoImporte, "");
    // The empty standard format also reaches the templates that would fall back on it.
    EXPECT_EQ(PlantillasNumericas[2], "");
    EXPECT_EQ(DecimalesMonedaBase, 0);
    // Currency 9 does not exist. Its decimals and texts are emptied, but the rate is 1, so
    // converting with it leaves an amount as it was.
    EXPECT_EQ(CambioMonedaBase, 1);
    EXPECT_EQ(AbreviaturaMonedaBase, "");
    EXPECT_EQ(DescripcionMonedaBase, "");
}

TEST_F(CicloModuloDatos, ACompanyMissingFromEMPRESAIsWarnedAndStartUpGoesOn)
{
    Empresa1();
    CodigoEmpresaActual = 1;
    Ejecutar("GENERAL", "DELETE FROM EMPRESA");
    Crear();
    // The unfiltered list is compared, so this has to be the only message of any kind.
    EXPECT_EQ(Mensajes(), QStringList({"¡No ha sido posible posicionar el objeto de la tabla EMPRESA!"}));
    EXPECT_TRUE(modulo->ParamGenerales->Active());
    EXPECT_TRUE(ModuloDatosCreado);
}

TEST_F(CicloModuloDatos, OpeningATableAgainDropsFilterIndexAndRange)
{
    Empresa1();
    Ejecutar("EMPRESA1", "INSERT INTO MONEDA VALUES (3, 0, 160, 'JPY', 'Yen')");
    Crear();
    TKVOTable* monedas = modulo->Moneda;
    // Counts by walking the table, so it sees only what the filter and the range let through. It
    // leaves the cursor at the end.
    const auto filas = [monedas] {
        int n = 0;
        for (monedas->First(); !monedas->Eof(); monedas->Next())
            ++n;
        return n;
    };
    // The filter admits only currency 2, with three decimals, and the range admits 2 and 3, so one
    // row of three is left.
    monedas->SetFilter("Decimales > 2");
    monedas->SetFiltered(true);
    monedas->SetRange({2}, {3});
    ASSERT_EQ(filas(), 1);
    EXPECT_TRUE(TModuloDatos::AbrirEIniciarTablaOK(monedas));
    EXPECT_FALSE(monedas->Filtered());
    EXPECT_EQ(filas(), 3);

    // Clave2 has to be dropped too; the primary key is in use when the index name is empty.
    modulo->GAnalisis->SetIndexName("Clave2");
    EXPECT_TRUE(TModuloDatos::AbrirEIniciarTablaOK(modulo->GAnalisis));
    EXPECT_EQ(modulo->GAnalisis->IndexName(), "");

    // a closed table is opened; one without a name cannot be
    monedas->Close();
    EXPECT_TRUE(TModuloDatos::AbrirEIniciarTablaOK(monedas));
    EXPECT_TRUE(monedas->Active());
    // This table object has no table name. It answers false just like a null pointer, and neither
    // leaves a message.
    EXPECT_FALSE(TModuloDatos::AbrirEIniciarTablaOK(modulo->QR_Export_Table));
    EXPECT_FALSE(TModuloDatos::AbrirEIniciarTablaOK(nullptr));
    EXPECT_TRUE(MensajesPropios().isEmpty()) << Mensajes().join("\n").toStdString();
}

TEST_F(CicloModuloDatos, DecimalsOfPrices)
{
    Empresa1();
    Crear();
    struct Caso {
        const char* ext;
        int decimales;
    };
    // The second template decides, and two is the minimum: "#,##0.0" still gives 2 and
    // "#,##0.0000" gives 4. Only the part before the semicolon counts, the first of two repeated
    // entries wins, and an entry for another template leaves the standard two decimals.
    const Caso casos[] = {
        {"PlantillaNumerica2=#,##0 Precio", 2},
        {"PlantillaNumerica2=#,##0.0", 2},
        {"PlantillaNumerica2=#,##0.00", 2},
        {"PlantillaNumerica2=#,##0.000", 3},
        {"PlantillaNumerica2=#,##0.0000 Precio,Coste", 4},
        {"PlantillaNumerica2=#,##0.0000;-#,##0.00", 4},
        {"PlantillaNumerica1=#,##0.00000\r\nPlantillaNumerica2=#,##0.0000\r\nPlantillaNumerica2=#.00000", 4},
        {"PlantillaNumerica3=#,##0.00000", 2},
        {"", 2},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.ext);
        // The module stays alive between cases; reloading the parameters is enough for the
        // template to change.
        Parametros(QStringLiteral("PlantillaNumericaExt = '%1'").arg(QString::fromUtf8(c.ext)));
        EXPECT_EQ(modulo->DecimalesPrecio(), c.decimales);
    }
}

TEST_F(CicloModuloDatos, ValueAtTheExchangeRate)
{
    Empresa1();
    Crear();
    struct Caso {
        double valor, cambio;
        const char* opciones;
        // Matches SI in TipoCambioInvertido: the value is multiplied by the rate instead of
        // divided by it.
        bool invertido;
        double esperado;
    };
    // Rate 0 means no conversion. With rate 3, 100 becomes 33.33, or 300 when inverted.
    // DecimalesMoneda=3 gives 33.333, a value that is not a number keeps the usual two decimals,
    // and SinRedondeo returns the bare quotient.
    const Caso casos[] = {
        {100, 0, "", false, 100},
        {100, 3, "", false, 33.33},
        {100, 3, "", true, 300},
        {-100, 3, "", false, -33.33},
        {100, 3, "DecimalesMoneda=3", false, 33.333},
        {100, 3, "DecimalesMoneda=0,Otra", false, 33},
        {100, 3, "DecimalesMoneda=x", false, 33.33},
        {100, 3, "SinRedondeo", false, 100.0 / 3},
        {1.5, 3, "SinRedondeo", true, 4.5},
        {2.005, 1, "", false, 2.01},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3 %4").arg(c.valor).arg(c.cambio).arg(c.opciones).arg(c.invertido).toStdString());
        // The parameters are reloaded only when a case needs the other direction.
        if (c.invertido != (Campo("TipoCambioInvertido") == "SI"))
            Parametros(c.invertido ? "TipoCambioInvertido = 'SI'" : "TipoCambioInvertido = 'NO'");
        // The last case needs care when rounding: 2.005 is stored slightly below its written
        // value, yet the result has to be 2.01. The tolerance absorbs binary noise but not a
        // different rounding.
        EXPECT_NEAR(modulo->ValorAlCambio(c.valor, c.cambio, QString::fromLatin1(c.opciones)), c.esperado, 1e-9);
    }
}

TEST_F(CicloModuloDatos, AmountsInTheAlternativeCurrencyKeepTheirSide)
{
    // The function is static and formats with this global template, so the test needs no module
    // and no company.
    PlantillasNumericas[2] = QStringLiteral("#,##0.000");
    struct Caso {
        const char* valor;
        const char* esperado;
    };
    // A final D or H is set aside, the number is read with a decimal comma and written with the
    // template, and the letter is put back: 1234,5D gives 1.234,500D. Text that is not a number
    // counts as zero, and a lone D keeps its letter.
    const Caso casos[] = {
        {"1234,5D", "1.234,500D"}, {"1234,5H", "1.234,500H"}, {"12", "12,000"},
        {"texto", "0,000"},         {"D", "0,000D"},           {"-3,25", "-3,250"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(TModuloDatos::ConversionAMonedaAlternativa(QString::fromUtf8(c.valor), "X"),
                  QString::fromUtf8(c.esperado))
            << c.valor;
}

TEST_F(CicloModuloDatos, TaxAgencyFlags)
{
    Empresa1();
    // Two rows with opposite values: the flags expected below are those of row 2. That row also
    // has LOGSDH=NO under another section, so the key has to be read from its own section.
    Ejecutar("EMPRESA1", "INSERT INTO PARAFACT VALUES (1, '[SDH]\r\nLOGSDH=NO\r\n', '[Wexo]\r\nLOGWexo=NO\r\n')");
    Ejecutar("EMPRESA1", "INSERT INTO PARAFACT VALUES (2, '[Otra]\r\nLOGSDH=NO\r\n[SDH]\r\nLOGSDH=SI\r\n', "
                         "'[Wexo]\r\nLOGWexo=SI\r\n')");
    Crear();
    struct Caso {
        const char* organismo;
        // TicketBAI, TicketBAITransitorio, BATUZ, BATUZTransitorio, SDH, LOGSDH
        QStringList esperado;
    };
    // The flags follow from words in the name, matched by case, so "bizkaia" sets none. "(T)" adds
    // the transitional flags only next to a known body. LOGSDH needs SDH as well: row 2 says SI,
    // but it stays NO for the other bodies.
    const QList<Caso> casos = {
        {"", {"NO", "NO", "NO", "NO", "NO", "NO"}},
        {"Hacienda Foral de Bizkaia (T)", {"SI", "SI", "SI", "SI", "NO", "NO"}},
        {"Bizkaia", {"SI", "NO", "SI", "NO", "NO", "NO"}},
        {"Diputación de Araba", {"SI", "NO", "NO", "NO", "NO", "NO"}},
        {"Gipuzkoa (T)", {"SI", "SI", "NO", "NO", "NO", "NO"}},
        {"bizkaia", {"NO", "NO", "NO", "NO", "NO", "NO"}},
        {"(T)", {"NO", "NO", "NO", "NO", "NO", "NO"}},
        {"SDH Bogotá", {"NO", "NO", "NO", "NO", "SI", "SI"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.organismo);
        const QString organismo = QString::fromUtf8(c.organismo);
        // The key and the value are both stored encrypted, each on its own, with the equals sign
        // left plain. The first line checks that unrelated entries are passed over.
        const QString configuracion = "Otro=1\r\n" + TfGENEINIC::EncriptarTextoKVO("OrganismoTributario") + "=" +
            TfGENEINIC::EncriptarTextoKVO(organismo) + "\r\n";
        Ejecutar("GENERAL", "UPDATE EMPRESA SET Configuracion = '" + configuracion + "'");
        // The tax body shown by ParamGenerales comes from the text in EMPRESA, so that table is
        // refreshed first and the parameters after it.
        modulo->Empresa->Close();
        modulo->Empresa->Open();
        modulo->ParamGenerales->Close();
        modulo->ParamGenerales->Open();
        EXPECT_EQ(Campo("OrganismoTributario"), organismo);
        EXPECT_EQ(QStringList({Campo("TieneTicketBAI"), Campo("TieneTicketBAITransitorio"), Campo("TieneBATUZ"),
                               Campo("TieneBATUZTransitorio"), Campo("TieneSDH"), Campo("TieneLOGSDH")}),
                  c.esperado);
        // These three do not depend on the tax body and hold in every case.
        EXPECT_EQ(Campo("TieneBATUZEnFacturacion"), "SI");
        EXPECT_EQ(Campo("TieneWexo"), "SI");
        EXPECT_EQ(Campo("TieneLOGWexo"), "SI");
    }
}

TEST_F(CicloModuloDatos, CompanyServices)
{
    Empresa1();
    // The invoice number differs from Codigo on purpose, because the service is asked by number.
    // The three invoices point to company 1, to company 2 and to none.
    Ejecutar("EMPRESA1", "INSERT INTO FACTURA (Codigo, NumeroFactura, EmpresaContable) VALUES (1, 10, 1)");
    Ejecutar("EMPRESA1", "INSERT INTO FACTURA (Codigo, NumeroFactura, EmpresaContable) VALUES (2, 11, 2)");
    Ejecutar("EMPRESA1", "INSERT INTO FACTURA (Codigo, NumeroFactura, EmpresaContable) VALUES (3, 12, 0)");
    Ejecutar("EMPRESA1", "INSERT INTO PERSONAL (CodigoOperario, CodigoOperarioPresencia) VALUES (5, 50)");
    Ejecutar("EMPRESA1", "INSERT INTO PERSONAL (CodigoOperario, CodigoOperarioPresencia) VALUES (6, 0)");
    CrearBaseDatos("EMPRESA2");
    ASSERT_TRUE(marco->CreacionTablaSQLOk("PARAGENE", "?EMPRESA2", ""));
    Ejecutar("EMPRESA2", "INSERT INTO PARAGENE (IdRegistro, CIF, RazonSocial) VALUES (1, 'A0000002', 'Segunda SA')");
    Crear();

    EXPECT_EQ(modulo->GetDatosEmpresaContable(10), "CIF=B0000001\r\nRazonSocial=Primera SL");
    // An invoice with company 0 and one that does not exist both fall back on the current company.
    EXPECT_EQ(modulo->GetDatosEmpresaContable(12), "CIF=B0000001\r\nRazonSocial=Primera SL");
    EXPECT_EQ(modulo->GetDatosEmpresaContable(99), "CIF=B0000001\r\nRazonSocial=Primera SL");
    // Invoice 11 belongs to company 2, so its data is read from PARAGENE in the other database,
    // EMPRESA2.
    EXPECT_EQ(modulo->GetDatosEmpresaContable(11), "CIF=A0000002\r\nRazonSocial=Segunda SA");

    // Operator 5 has the attendance code 50. A code of 0, or no row in PERSONAL, gives back the
    // operator's own code.
    EXPECT_EQ(TModuloDatos::CodigoOperarioCalendarios(5), 50);
    EXPECT_EQ(TModuloDatos::CodigoOperarioCalendarios(6), 6);
    EXPECT_EQ(TModuloDatos::CodigoOperarioCalendarios(8), 8);

    // Without the copy-records form nothing is chosen.
    ListaEmpresas.Add("4");
    TModuloDatos::CrearListaEmpresasAConsolidar();
    // The 4 added before is gone, so the list is emptied even when there is nothing to choose
    // with.
    EXPECT_EQ(ListaEmpresas.Count(), 0);
    TModuloDatos::SeleccionarEmpresasAConsolidar = [] { return QList<int>{3, 1, 12}; };
    TModuloDatos::CrearListaEmpresasAConsolidar();
    // The order of the choice is kept and not sorted.
    EXPECT_EQ(ListaEmpresas.Lines(), QStringList({"3", "1", "12"}));
    EXPECT_TRUE(MensajesPropios().isEmpty()) << Mensajes().join("\n").toStdString();
}

TEST_F(CicloModuloDatos, AFormMovesToAnotherCompanysDatabase)
{
    Empresa1();
    CrearBaseDatos("EMPRESA2");
    ASSERT_TRUE(marco->CreacionTablaSQLOk("MONEDA", "?EMPRESA2", ""));
    Ejecutar("EMPRESA2", "INSERT INTO MONEDA VALUES (5, 0, 160, 'JPY', 'Yen')");
    Crear();
    TForm form(Application());
    form.SetName("fCONSOLIDAR");
    // The form is the owner of these components, which is how the change of database can find
    // them.
    auto* monedas = new TKVOTable(&form);
    monedas->SetName("Table1");
    monedas->SetTableName("MONEDA");
    auto* consulta = new TKVOQuery(&form);
    consulta->SetName("Query1");
    consulta->SQL().SetText("SELECT Abreviatura FROM MONEDA");
    auto* sinNombre = new TKVOTable(&form);
    sinNombre->SetName("Table2");

    // Points the form's datasets at the database of company 2. Tables are opened again there,
    // while queries only get the new name and stay closed for the caller to open.
    EXPECT_TRUE(TModuloDatos::CambiarBaseDatosForm(&form, 2));
    EXPECT_EQ(monedas->DatabaseName(), "?EMPRESA2");
    ASSERT_TRUE(monedas->Active());
    EXPECT_EQ(monedas->FieldByName("Abreviatura")->AsString(), "JPY");
    EXPECT_EQ(consulta->DatabaseName(), "?EMPRESA2");
    EXPECT_FALSE(consulta->Active());
    consulta->Open();
    EXPECT_EQ(consulta->Fields(0)->AsString(), "JPY");
    // A table object without a table name is passed over, so its database is not touched either.
    EXPECT_EQ(sinNombre->DatabaseName(), "");

    // 0 is the current company
    EXPECT_TRUE(TModuloDatos::CambiarBaseDatosForm(&form, 0));
    EXPECT_EQ(monedas->DatabaseName(), "?EMPRESA1");
    EXPECT_EQ(monedas->FieldByName("Abreviatura")->AsString(), "EUR");

    // a table that cannot be opened stops at once
    monedas->SetTableName("NOEXISTE");
    ListaMensajes.clear();
    EXPECT_FALSE(TModuloDatos::CambiarBaseDatosForm(&form, 2));
    // The message names the component, Table1, and not the table that could not be found.
    EXPECT_TRUE(Mensajes().contains("¡No ha sido posible abrir la tabla Table1")) << Mensajes().join("\n").toStdString();
}

} // namespace

// A new record filled from the record at a position (the add-with-duplication
// of the forms and Shift+F5 of a grid).
TEST_F(CicloModuloDatos, UnRegistroNuevoDesdeOtroPorSuPosicion)
{
    Empresa1();
    Crear();
    TKVOTable* monedas = modulo->Moneda;
    ASSERT_TRUE(TModuloDatos::AbrirEIniciarTablaOK(monedas));
    monedas->Append();
    // The key is typed in before the copy, as a user would do, so the test can see whether it is
    // overwritten.
    monedas->FieldByName("Codigo")->SetAsInteger(9);
    // The position has the form used elsewhere, key values each followed by a semicolon, so this
    // is the dollar. Its other fields are copied into the record being added.
    TModuloDatos::AgregarConDuplicacion(monedas, "2;");
    EXPECT_EQ(monedas->FieldByName("Codigo")->AsInteger(), 9); // the key stays
    EXPECT_EQ(monedas->FieldByName("Abreviatura")->AsString(), "USD");
    EXPECT_EQ(monedas->FieldByName("Decimales")->AsInteger(), 3);

    // One field only; a position that is not there changes nothing.
    TModuloDatos::DuplicarValorCampo(monedas, "Abreviatura", "1;");
    EXPECT_EQ(monedas->FieldByName("Abreviatura")->AsString(), "EUR");
    EXPECT_EQ(monedas->FieldByName("Descripcion")->AsString(), "Dólar");
    TModuloDatos::DuplicarValorCampo(monedas, "Abreviatura", "99;");
    TModuloDatos::AgregarConDuplicacion(monedas, "99;");
    EXPECT_EQ(monedas->FieldByName("Abreviatura")->AsString(), "EUR");
    // The new record is never posted, so the table keeps its two currencies.
    monedas->Cancel();
    EXPECT_TRUE(MensajesPropios().isEmpty()) << Mensajes().join("\n").toStdString();
}
