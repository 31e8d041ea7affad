// The list form while the user edits, through the frame's list and range
// dialogs on the embedded engine: calculation rules, lookups, totals, the
// restore, range value checks, picking a row, row styles and geometry.
#include "test_GENEINIC_Estructura.h"

#include "genew/common/RutinasMensajes.h"
#include "genew/common/RutinasSQL.h"
#include "genew/datamodule/ModuloDatos.h"
#include "genew/frame/GENEINIC_Dialogos.h"
#include "genew/kvo/KVODBGrid.h"
#include "genew/kvo/KVOTable.h"
#include "genew/tools/GENEMLIS.h"
#include "genew/tools/GENESELE.h"
#include "genew/common/RutinasBusqueda.h"
#include "platform/ui/TListBox.h"
#include "platform/component/ClassRegistry.h"
#include "platform/db/TField.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/ModalDialogs.h"
#include "platform/ui/TButton.h"
#include "platform/ui/TLabel.h"
#include "platform/ui/TPanel.h"

#include <QApplication>
#include <QImage>
#include <QTest>

namespace {

QStringList mensajesEdicion;
QString respuestaEdicion;

void AnotarMensaje(const QString& Tipo, const QString& Texto, const QString&, QString& Respuesta)
{
    mensajesEdicion << Tipo + ":" + Texto;
    Respuesta = respuestaEdicion;
}

class ListaEdicion : public EntornoEstructura {
protected:
    TScriptedModalDialogs dialogos;
    QString nivelAnterior, temporalesAnterior;
    TServicioMensaje servicioAnterior = nullptr;
    TGeometriaDialogo geometriaAnterior;
    int dpiAnterior = 96;

    void SetUp() override
    {
        EntornoEstructura::SetUp();
        RegisterClass<TfGENEMLIS>();
        Ejecutar("GENERAL", "CREATE TABLE dbo.CAMPOUSR (NombreTabla VARCHAR(20) DEFAULT '', OrdenCampo SMALLINT DEFAULT 0, "
                            "NombreCampo VARCHAR(25) DEFAULT '' NULL, TipoCampo VARCHAR(15) DEFAULT '' NULL, "
                            "LongitudCampo SMALLINT DEFAULT 0 NULL, CONSTRAINT CAMPOUSR_Clave1 PRIMARY KEY (NombreTabla, OrdenCampo))");
        nivelAnterior = NivelCapturaIncidencias;
        temporalesAnterior = AliasBaseDatosTemporales;
        NivelCapturaIncidencias = "Ninguno";
        AliasBaseDatosTemporales = "GENERAL";
        PathBaseDatosGeneral = CarpetaInstalacion();
        geometriaAnterior = GeometriaGENEMLIS;
        dpiAnterior = DPIAplicacion;
        Ejecutar("EMPRESA1", "CREATE TABLE dbo.ARTIC (Codigo INT NOT NULL, Nombre VARCHAR(20) NULL, "
                             "CONSTRAINT ARTIC_Clave1 PRIMARY KEY (Codigo))");
        Ejecutar("EMPRESA1", "INSERT INTO ARTIC VALUES (1, 'uno')");
        Ejecutar("EMPRESA1", "INSERT INTO ARTIC VALUES (2, 'dos')");
        servicioAnterior = ServicioMensaje;
        ServicioMensaje = &AnotarMensaje;
        mensajesEdicion.clear();
        respuestaEdicion = "NO";
    }
    void TearDown() override
    {
        ServicioMensaje = servicioAnterior;
        GeometriaGENEMLIS = geometriaAnterior;
        DPIAplicacion = dpiAnterior;
        NivelCapturaIncidencias = nivelAnterior;
        AliasBaseDatosTemporales = temporalesAnterior;
        UnRegisterClass("TfGENEMLIS");
        EntornoEstructura::TearDown();
    }

    static TfGENEMLIS& Lista(TForm& f) { return dynamic_cast<TfGENEMLIS&>(f); }
    static TField* Campo(TForm& f, const char* nombre) { return Lista(f).Temporal->FieldByName(nombre); }
    // The user on that column of the current row.
    static void Columna(TForm& f, const char* nombre)
    {
        TKVODBGrid* g = Lista(f).DBGrid1;
        g->SetSelectedIndex(g->Columns()->ColumnOfField(nombre)->Index());
    }
    static QString ColumnaActual(TForm& f) { return Lista(f).DBGrid1->SelectedField()->FieldName(); }
    // The user leaves the column with the arrow key.
    static void Salir(TForm& f) { QTest::keyClick(Lista(f).DBGrid1, Qt::Key_Right); }
    // Every field but the line number, joined by "|".
    static QStringList Filas(TForm& f)
    {
        TKVOTable* t = Lista(f).Temporal;
        QStringList filas;
        for (t->First(); !t->Eof(); t->Next()) {
            QStringList campos;
            for (int i = 1; i < t->FieldCount(); ++i)
                campos << t->Fields(i)->AsString();
            filas << campos.join(u'|');
        }
        t->First();
        return filas;
    }
};

// Leaving Cantidad recomputes Importe from its rule; leaving Precio
// divides by a Cantidad of 0, which gives 0; the two totals follow.
TEST_F(ListaEdicion, RulesRecomputeOnLeavingTheColumnAndTotalsFollow)
{
    const QString parametros =
        "NumeroCampos=4\r\nDefinicionCampos=Cantidad,ftFloat,8,,Importe->Cantidad*Precio;"
        "Precio,ftFloat,8,,Reparto->Precio/Cantidad;Importe,ftFloat,10;Reparto,ftFloat,10\r\n"
        "CamposTotalizadores=Importe;Cantidad\r\n";
    QString importe, columnaDespues, reparto, textos, totales, totalesTrasBorrar;
    bool panel = false;
    int altoPanel = 0;
    dialogos.Add([&](TForm& f) {
        TfGENEMLIS& l = Lista(f);
        panel = l.PanelTotales->isVisible();
        altoPanel = l.PanelTotales->height();
        textos = l.LBTextoTotales->Caption();
        totales = l.LBTotales->Caption();
        l.Temporal->First();
        Columna(f, "Cantidad");
        l.Temporal->Edit();
        Campo(f, "Cantidad")->SetAsString("3");
        Salir(f);
        importe = Campo(f, "Importe")->AsString();
        columnaDespues = ColumnaActual(f);
        Campo(f, "Cantidad")->SetAsString("0");
        Salir(f); // leaving Precio
        reparto = Campo(f, "Reparto")->AsString();
        l.Temporal->Post();
        l.Temporal->Last();
        l.Temporal->Delete(); // the totals follow
        totalesTrasBorrar = l.LBTotales->Caption();
        l.pbAceptar->click();
    });
    const QString r = marco->MantenimientoLista(parametros, "1|2,5|0|0\r\n4|1000|10|0");
    EXPECT_EQ(importe, "7,5");
    EXPECT_EQ(columnaDespues, "Precio");
    EXPECT_EQ(reparto, "0");
    EXPECT_TRUE(panel);
    EXPECT_EQ(altoPanel, 30);
    EXPECT_EQ(textos, "Total Importe: \nTotal Cantidad: ");
    EXPECT_EQ(totales, "10,00       \n5,00       ");
    EXPECT_EQ(totalesTrasBorrar, "7,50       \n0,00       ");
    EXPECT_EQ(r, "0|2,5|7,5|0");
    EXPECT_TRUE(mensajesEdicion.isEmpty()) << mensajesEdicion.join("\n").toStdString();
}

// A code missing from its lookup table keeps the user in the row (also
// when accepting); an existing one lets him go.
TEST_F(ListaEdicion, LookupMissKeepsTheUserInTheRow)
{
    const QString parametros = "NumeroCampos=2\r\nDefinicionCampos=Codigo,ftInteger,6,,,,ARTIC;Nota,ftString,10\r\n";
    QString columnaFallo, columnaBien;
    TDataSetState estadoFallo = dsInactive;
    TModalResult aceptarFallo = mrOk;
    dialogos.Add([&](TForm& f) {
        TfGENEMLIS& l = Lista(f);
        Columna(f, "Codigo");
        l.Temporal->Edit();
        Campo(f, "Codigo")->SetAsString("9");
        Salir(f);
        columnaFallo = ColumnaActual(f);
        estadoFallo = l.Temporal->State();
        l.pbAceptar->click();
        aceptarFallo = f.ModalResult();
        Campo(f, "Codigo")->SetAsString("2");
        Salir(f);
        columnaBien = ColumnaActual(f);
        l.pbAceptar->click();
    });
    EXPECT_EQ(marco->MantenimientoLista(parametros, "1|a"), "2|a");
    EXPECT_EQ(columnaFallo, "Codigo");
    EXPECT_EQ(estadoFallo, dsEdit);
    EXPECT_EQ(aceptarFallo, mrNone);
    EXPECT_EQ(columnaBien, "Nota");
    EXPECT_EQ(mensajesEdicion, QStringList({"A:¡No existe el registro!", "A:¡No existe el registro!"}));
}

// "&Restablecer" brings back the rows as they were shown, whatever was
// edited, removed or added, and the caller's insertion setting holds after.
TEST_F(ListaEdicion, RestoreBringsBackTheRowsShownAndKeepsInsertion)
{
    struct Caso {
        const char* opciones;
        bool permitir;
    };
    for (const Caso& c : {Caso{"", true}, Caso{"Opciones=NoPermitirInsercion", false}}) {
        SCOPED_TRACE(c.opciones);
        QStringList restauradas;
        bool insertaDespues = false;
        dialogos.Add([&](TForm& f) {
            TfGENEMLIS& l = Lista(f);
            l.Temporal->First();
            l.Temporal->Edit();
            Campo(f, "Nombre")->SetAsString("Cambiado");
            l.Temporal->Post();
            l.Temporal->Last();
            l.Temporal->Delete();
            if (l.PermitirInsercion) {
                l.Temporal->Append();
                Campo(f, "Nombre")->SetAsString("Nuevo");
                l.Temporal->Post();
            }
            l.pbRestablecer->click();
            restauradas = Filas(f);
            try {
                l.Temporal->Append();
                insertaDespues = true;
                l.Temporal->Cancel();
            } catch (const EAbort&) {
            }
            f.SetModalResult(mrOk);
        });
        const QString r = marco->MantenimientoLista(
            "NumeroCampos=2\r\nDefinicionCampos=Codigo,ftInteger,6,ReadOnly;Nombre,ftString,20\r\n" +
                QString(c.opciones),
            "1|Ana\r\n2|Luis\r\n3|Eva");
        EXPECT_EQ(restauradas, QStringList({"1|Ana", "2|Luis", "3|Eva"}));
        EXPECT_EQ(insertaDespues, c.permitir);
        EXPECT_EQ(r, "1|Ana\r\n2|Luis\r\n3|Eva");
    }
}

// A double click on a read-only grid accepts with that row picked.
TEST_F(ListaEdicion, DoubleClickOnAReadOnlyGridPicksTheRow)
{
    dialogos.Add([&](TForm& f) {
        TfGENEMLIS& l = Lista(f);
        l.Temporal->First();
        l.Temporal->Next();
        l.DBGrid1DblClick();
    });
    EXPECT_EQ(marco->MantenimientoLista("Modo=Consulta\r\nNumeroCampos=1\r\nDefinicionCampos=Nombre,ftString,20",
                                        "Ana\r\nLuis\r\nEva"),
              "Luis");
}

// Range mode: a date typed in ValorDesde goes to ValorHasta in the short
// format; an impossible date is refused naming the column and the field;
// "SI" to the restore question loads the limits.
TEST_F(ListaEdicion, RangeValuesAreCheckedAndRestoredToTheirLimits)
{
    const QString parametros = "DefinicionCampos=FechaAlta,ftDateTime;Cantidad,ftInteger;Nombre,ftString";
    QString copiado, pregunta;
    QStringList mensajesFecha, restauradas;
    dialogos.Add([&](TForm& f) {
        TfGENEMLIS& l = Lista(f);
        l.Temporal->First();
        Columna(f, "ValorDesde");
        l.Temporal->Edit();
        Campo(f, "ValorDesde")->SetAsString("5/3/2024");
        Salir(f);
        copiado = Campo(f, "ValorHasta")->AsString();
        Columna(f, "ValorDesde");
        l.Temporal->Edit();
        Campo(f, "ValorDesde")->SetAsString("31/02/2024");
        Salir(f);
        l.Temporal->Cancel();
        l.Temporal->Next();
        Columna(f, "ValorHasta");
        l.Temporal->Edit();
        Campo(f, "ValorHasta")->SetAsString("doce");
        Salir(f);
        mensajesFecha = mensajesEdicion;
        l.Temporal->Cancel();
        mensajesEdicion.clear();
        respuestaEdicion = "SI";
        l.pbRestablecer->click();
        pregunta = mensajesEdicion.value(0);
        restauradas = Filas(f);
        f.SetModalResult(mrOk);
    });
    marco->SeleccionDesdeHasta(parametros, "||01/01/2024|31/12/2024\r\n||1|99\r\na|b||");
    EXPECT_EQ(copiado, "05/03/2024");
    EXPECT_EQ(mensajesFecha, QStringList({"A:¡La fecha de V.Desde FechaAlta es incorrecta! Repita por favor.",
                                          "A:¡El valor de V.Hasta Cantidad es incorrecto! Repita por favor."}));
    EXPECT_EQ(pregunta, "C:¿Desea restablecer los datos a sus valores límite?");
    EXPECT_EQ(restauradas, QStringList({"F.Alta|01/01/2024|31/12/2024", "Cantidad|1|99", "Nombre||"}));
}

// A row styled "Rojo,Negrita,Amarillo" is drawn in bold red on yellow;
// an unstyled row with the same text keeps the grid's colours.
TEST_F(ListaEdicion, RowStyleIsDrawnAsAsked)
{
    // Colours as named: without a theme the styled look has none to adjust them to.
    const QString modosAnteriores = ModosAplicacion;
    ModosAplicacion = "ADO,evo";
    QImage imagen;
    int filaAlto = 0, titulo = 0;
    dialogos.Add([&](TForm& f) {
        TfGENEMLIS& l = Lista(f);
        f.resize(400, 300);
        QApplication::processEvents();
        filaAlto = l.DBGrid1->DefaultRowHeight();
        titulo = l.DBGrid1->TitleOffset();
        imagen = l.DBGrid1->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        f.SetModalResult(mrOk);
    });
    marco->MantenimientoLista("NumeroCampos=2\r\nDefinicionCampos=Nombre,ftString,20;EstiloLinea,ftString,40",
                              "Mmmmm Wwwww\r\nMmmmm Wwwww|Rojo,Negrita,Amarillo\r\nMmmmm Wwwww");
    ModosAplicacion = modosAnteriores;
    ASSERT_FALSE(imagen.isNull());
    imagen.save(carpeta.path() + "/estilo_linea.png"); // the screenshot, while the test runs
    const QColor amarillo = ColorToQColor(clYellow);
    const QColor rojo = ColorToQColor(clRed);
    auto cerca = [](QColor a, QColor b) {
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) < 90;
    };
    // Per data row: yellow pixels, red pixels, dark (text) pixels.
    struct Cuenta {
        int amarillo = 0, rojo = 0, oscuro = 0;
    };
    Cuenta filas[3];
    for (int i = 0; i < 3; ++i) {
        const int arriba = (titulo + i) * filaAlto;
        for (int y = arriba + 2; y < arriba + filaAlto - 2 && y < imagen.height(); ++y)
            for (int x = 20; x < imagen.width(); ++x) {
                const QColor c = imagen.pixelColor(x, y);
                filas[i].amarillo += cerca(c, amarillo);
                filas[i].rojo += cerca(c, rojo);
                filas[i].oscuro += c.lightness() < 80;
            }
    }
    EXPECT_EQ(filas[0].amarillo, 0);
    EXPECT_EQ(filas[0].rojo, 0);
    EXPECT_GT(filas[1].amarillo, 100);
    EXPECT_GT(filas[1].rojo, 0);
    EXPECT_EQ(filas[2].amarillo, 0);
    // bold strokes: more ink than the same text drawn plain
    EXPECT_GT(filas[1].rojo, filas[2].oscuro);
}

// At 144 DPI the list form writes back where the user left it at the
// design scale; left as it was created, the creation values.
TEST_F(ListaEdicion, GeometryWrittenBackUnscaled)
{
    DPIAplicacion = 144;
    DPIFormularios = 96;
    dialogos.Add([&](TForm& f) {
        f.move(30, 60);
        f.resize(660, 480);
        f.SetModalResult(mrOk);
    });
    const QString parametros = "Formato=10,20,400,300\r\nNumeroCampos=1\r\nDefinicionCampos=Nombre,ftString,20";
    marco->MantenimientoLista(parametros, "Ana");
    EXPECT_EQ(QRect(GeometriaGENEMLIS.Left, GeometriaGENEMLIS.Top, GeometriaGENEMLIS.Width, GeometriaGENEMLIS.Height),
              QRect(20, 40, 440, 320));

    dialogos.Add([&](TForm& f) { f.SetModalResult(mrOk); });
    marco->MantenimientoLista(parametros, "Ana");
    EXPECT_EQ(QRect(GeometriaGENEMLIS.Left, GeometriaGENEMLIS.Top, GeometriaGENEMLIS.Width, GeometriaGENEMLIS.Height),
              QRect(10, 20, 400, 300));
}

// A double click on a column with a lookup: the column's values in the
// table to choose from; the row is left being edited with the value.
TEST_F(ListaEdicion, DoubleClickChoosesAmongTheColumnsValues)
{
    TModuloDatos modulo(Application());
    mensajesEdicion.clear(); // what the data module said on starting
    RegisterClass<TfGENESELE>();
    QString titulo;
    QStringList opciones;
    TDataSetState estado = dsInactive;
    dialogos.Add([&](TForm& f) {
        Columna(f, "Codigo");
        Lista(f).DBGrid1DblClick();
        estado = Lista(f).Temporal->State();
        Lista(f).pbAceptar->click();
    });
    dialogos.Add([&](TForm& f) {
        titulo = f.Caption();
        auto* lista = dynamic_cast<TListBox*>(f.FindComponent("ListBox1"));
        for (int i = 0; i < lista->count(); ++i)
            opciones << lista->item(i)->text();
        lista->setCurrentRow(1);
        f.SetModalResult(mrOk);
    });
    const QString elegido =
        marco->MantenimientoLista("NumeroCampos=2\r\nDefinicionCampos=Codigo,ftInteger,6,,,,ARTIC;Nota,ftString,10", "1|a");
    UnRegisterClass("TfGENESELE");
    EXPECT_EQ(titulo, "Selección de Codigo");
    EXPECT_EQ(opciones, QStringList({"1", "2"}));
    EXPECT_EQ(estado, dsEdit);
    EXPECT_EQ(elegido, "2|a");
    EXPECT_TRUE(mensajesEdicion.isEmpty()) << mensajesEdicion.join("\n").toStdString();
}

// A list dialog and then a range dialog, one after the other with the data
// module running: each works on a working table of its own structure.
TEST_F(ListaEdicion, ARangeDialogAfterAListDialogHasItsOwnColumns)
{
    TModuloDatos modulo(Application());
    mensajesEdicion.clear(); // what the data module said on starting
    dialogos.Add([&](TForm& f) { f.SetModalResult(mrOk); });
    EXPECT_EQ(marco->MantenimientoLista("NumeroCampos=2\r\nDefinicionCampos=Codigo,ftInteger,6;Nota,ftString,10", "1|a"),
              "1|a");
    dialogos.Add([&](TForm& f) { f.SetModalResult(mrOk); });
    EXPECT_EQ(marco->SeleccionDesdeHasta("DefinicionCampos=Codigo,ftInteger", "3|5"), "3|5||\r\n");
    EXPECT_TRUE(mensajesEdicion.isEmpty()) << mensajesEdicion.join("\n").toStdString();
}

// In the range mode a lookup with "?" is the record search over the
// field's table; the from value chosen goes to the to value too.
TEST_F(ListaEdicion, DoubleClickSearchesARangeFieldsTable)
{
    const TBuscarDatosProc busquedaAnterior = OnBuscarDatos;
    static QStringList buscadas;
    buscadas.clear();
    OnBuscarDatos = [](const QString& NombreTabla, int, const QString&, Variant& Valores) {
        buscadas << NombreTabla;
        Valores = VarArrayOf({Variant("7")});
        return true;
    };
    dialogos.Add([&](TForm& f) {
        Columna(f, "ValorDesde");
        Lista(f).DBGrid1DblClick();
        Lista(f).pbAceptar->click();
    });
    const QString rango = marco->SeleccionDesdeHasta("DefinicionCampos=Codigo,ftInteger,,,ARTIC>Codigo>?", "");
    OnBuscarDatos = busquedaAnterior;
    EXPECT_EQ(buscadas, QStringList({"ARTIC"}));
    EXPECT_EQ(rango, "7|7||\r\n");
    EXPECT_TRUE(mensajesEdicion.isEmpty()) << mensajesEdicion.join("\n").toStdString();
}

// A filter from the context menu narrows the rows and the totals with
// them; "&Cancelar Filtros" brings both back.
TEST_F(ListaEdicion, FiltersNarrowTheTotalsAndCancellingRestoresThem)
{
    QString filtrado, cancelado;
    int filasFiltradas = 0, filasTodas = 0;
    dialogos.Add([&](TForm& f) {
        TfGENEMLIS& l = Lista(f);
        Columna(f, "Cantidad");
        respuestaEdicion = "4"; // the value asked for
        l.FiltrarRegistrosporValorIgualA->Click();
        filtrado = l.LBTotales->Caption();
        filasFiltradas = Filas(f).size();
        l.CancelarFiltros->Click();
        cancelado = l.LBTotales->Caption();
        filasTodas = Filas(f).size();
        f.SetModalResult(mrCancel);
    });
    respuestaEdicion = "NO";
    marco->MantenimientoLista("NumeroCampos=2\r\nDefinicionCampos=Cantidad,ftFloat,8;Importe,ftFloat,10\r\n"
                              "CamposTotalizadores=Importe",
                              "1|2\r\n4|10\r\n4|5");
    EXPECT_EQ(filasFiltradas, 2);
    EXPECT_EQ(filtrado, "15,00       ");
    EXPECT_EQ(filasTodas, 3);
    EXPECT_EQ(cancelado, "17,00       ");
}

// On showing: the keypad's larger font, the information colour of a
// read-only grid, fixed widths by the fields' display widths (the text's
// data size, 13 for the integer whatever width the caller gave), and
// abbreviated titles.
TEST_F(ListaEdicion, ShowingSetsFontColourWidthsAndTitles)
{
    const QString tecladoAnterior = TecladoNumericoActivado;
    TecladoNumericoActivado = "SI";
    int puntos = 0, anchoTexto = 0, anchoEntero = 0, caracteresTexto = 0;
    TColor color = 0;
    QString titulo;
    dialogos.Add([&](TForm& f) {
        TfGENEMLIS& l = Lista(f);
        puntos = l.DBGrid1->font().pointSize();
        color = l.DBGrid1->Color();
        anchoTexto = l.DBGrid1->Columns()->ColumnOfField("NombreCliente")->Width();
        anchoEntero = l.DBGrid1->Columns()->ColumnOfField("Cantidad")->Width();
        caracteresTexto = AnchoCampo(Campo(f, "NombreCliente"));
        titulo = l.DBGrid1->Columns()->ColumnOfField("NombreCliente")->Title().Caption();
        f.SetModalResult(mrCancel);
    });
    marco->MantenimientoLista("Modo=Consulta\r\nNumeroCampos=2\r\n"
                              "DefinicionCampos=NombreCliente,ftString,20;Cantidad,ftInteger,6\r\n"
                              "Opciones=NoRedimensionarGrid",
                              "Ana|1");
    TecladoNumericoActivado = tecladoAnterior;
    EXPECT_EQ(puntos, TfGENEINIC::ScaleValue(14));
    EXPECT_EQ(color, ColorFondoInfo);
    ASSERT_GT(anchoEntero, 6);
    EXPECT_GE(caracteresTexto, 20);
    EXPECT_NEAR(double(anchoTexto) / anchoEntero, caracteresTexto / 13.0, 0.02);
    EXPECT_EQ(titulo, "N.Cliente");
}

} // namespace
