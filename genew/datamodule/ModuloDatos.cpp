// The data module's components and its creation: the administrator of a new
// installation, the company's general parameters, templates, rates and base
// currency, and the operator of the user.
#include "genew/datamodule/ModuloDatos.h"

#include "genew/common/RutinasArchivos.h"
#include "genew/common/RutinasMensajes.h"
#include "genew/common/RutinasSQL.h"
#include "genew/common/VariablesGlobales.h"
#include "genew/frame/GENEINIC.h"
#include "genew/kvo/KVODataSource.h"
#include "genew/kvo/KVODatabase.h"
#include "genew/kvo/KVOQuery.h"
#include "genew/kvo/KVOTable.h"
#include "platform/db/TField.h"
#include "platform/os/Sistema.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/NumConv.h"
#include "platform/ui/Dialogs.h"

#include <QGuiApplication>
#include <algorithm>
#include <initializer_list>

namespace {

// The columns of PARAGENE by field type, as the module declares its fields.
struct TColumnasParametros {
    TFieldType Tipo;
    std::initializer_list<const char*> Columnas;
};

// The constructor turns each name into a field component of ParamGenerales, so a column added here
// needs no other declaration; the group it stands in decides the field's type.
const TColumnasParametros ColumnasParamGenerales[] = {
    {ftSmallint,
     {"MargenIzquierdoImpresora", "TipoIVAPortesVenta", "NumeroDtosLineaVenta", "TipoIVAPortesCompra",
      "NumeroDtosLineaCompra", "CodigoMonedaBase", "CodigoMonedaEuro", "CodigoMonedaNacional", "IdRegistro"}},
    {ftInteger,
     {"RangoOfertasWebDesde", "RangoOfertasWebHasta", "RangoClientesWebDesde", "RangoClientesWebHasta",
      "ResolucionImpresosPDF", "RangoClientesPWebDesde", "RangoClientesPWebHasta"}},
    {ftFloat,
     {"FCompresionTLetraListados", "FCompresionListados", "Iva1", "Recargo1", "Iva2", "Recargo2", "Iva3", "Recargo3",
      "Iva4", "Recargo4", "Iva5", "Recargo5", "PortesPagadosDesdeVenta", "MargenBeneficioManoObra",
      "MargenBeneficioMaterial", "MargenBeneficioExternos"}},
    {ftMemo,
     {"Idiomas", "PerfilesCategoriasGA", "PlantillaNumericaExt", "CfgCorreoElectronico", "TextoEMailEnvioDocs",
      "CalendarioDiasFestivos", "CfgIAG"}},
    {ftString,
     {"TipoLetraListados", "TipoCombinacionTramas", "CaracterSeparadorASCII", "CaracterSeparadorCRLF",
      "SolicitarDialogoImpresora", "FmtVisualizacionPrevia", "SolicitarCamposUsuario", "DtosCascadaVenta",
      "PrioridadDtosLineaVenta", "IVARgoFinanciacionVenta", "IncorporarDAmpliadaVenta", "TipoPortesVenta",
      "IncluirPortesEnDtosVenta", "TarifaEnMonedaOriginal", "DtosCascadaCompra", "PrioridadDtosLineaCompra",
      "IVARgoFinanciacionCompra", "IncorporarDAmpliadaCompra", "TipoComision", "CantidadUdAltCompra",
      "CantidadUdAltVenta", "PlantillaNumericaStd", "UdAltVentaEnPedido", "RazonSocial", "Direccion", "CodigoPostal",
      "Poblacion", "CodigoProvincia", "Provincia", "CodigoPlaza", "CIF", "Telefono", "NombreTercero",
      "DireccionTercero", "CodigoPostalTercero", "PoblacionTercero", "ProvinciaTercero", "CIFTercero",
      "NombreOfIntrastat", "DireccionOfIntrastat", "CodigoPostalOfIntrastat", "PoblacionOfIntrastat",
      "ProvinciaOfIntrastat", "CodigoOfIntrastat", "IntrastatActivado", "PersonaContacto", "NombreRepresentante",
      "CIFRepresentante", "TituloRepresentante", "FAX", "ListarRestricciones", "PrevisualizacionSinRegla",
      "ValidarEntidadSucursal", "DatosRegistroMercantil", "HuellaDigitalCertificado", "TipoUbicacionCertificado",
      "DirecCorreoElectronico", "PosicionCertificadoFirma", "ControlImpresionGeneral", "ModoMargenBeneficio",
      "HuellaDigitalCertifSII", "ModoAplicHuellaDigital", "TipoCambioInvertido", "CodigoEpigrafe",
      "HuellaDigitalCertifTrans"}},
};

// These have no column in PARAGENE: they become calculated text fields, filled by
// ParamGeneralesCalcFields through OnCalcFields.
const char* const CamposCalculadosParamGenerales[] = {
    "OrganismoTributario",     "TieneTicketBAI",          "TieneBATUZ",  "TieneTicketBAITransitorio",
    "TieneBATUZTransitorio",   "TieneBATUZEnFacturacion", "TieneSDH",    "TieneLOGSDH",
    "TieneWexo",               "TieneLOGWexo"};

// The module is passed as the component's owner, so callers keep a plain pointer and do not delete
// it.
template <typename T>
T* NuevoComponente(TModuloDatos* Modulo, const char* Nombre)
{
    auto* componente = new T(Modulo);
    componente->SetName(QString::fromLatin1(Nombre));
    return componente;
}

// The table name stays empty for the tables whose real name is resolved later, in
// CrearConBaseDatos.
TKVOTable* NuevaTabla(TModuloDatos* Modulo, const char* Nombre, const char* NombreTabla = "")
{
    auto* tabla = NuevoComponente<TKVOTable>(Modulo, Nombre);
    tabla->SetTableName(QString::fromLatin1(NombreTabla));
    return tabla;
}

TKVODataSource* NuevaFuente(TModuloDatos* Modulo, const char* Nombre, TDataSet* Tabla)
{
    auto* fuente = NuevoComponente<TKVODataSource>(Modulo, Nombre);
    fuente->SetDataSet(Tabla);
    return fuente;
}

// The result is empty both without a frame and for a connection the frame does not have, so
// callers cannot tell the two apart.
QString BaseDatosConexion(const QString& Nombre)
{
    if (!fGENEINIC)
        return QString();
    const TKVODatabase* db = fGENEINIC->ConexionKVO(Nombre);
    return db ? db->DatabaseName() : QString();
}

// A float column of the current record; 0 on a closed table or a null value.
double ValorReal(TDataSet* Tabla, const QString& Columna)
{
    if (!Tabla->Active() || Tabla->IsEmpty())
        return 0;
    // A column missing from the table also counts as 0.
    const TField* campo = Tabla->FindField(Columna);
    return campo && !campo->IsNull() ? campo->AsFloat() : 0;
}

// The numeric templates of PlantillaNumericaExt: template n from the line
// "PlantillaNumerica<n>=<format> <field>,<field>..."; FormatoImporte and no
// fields otherwise.
void CargarPlantillasNumericas(const QString& PlantillaNumericaExt)
{
    TStringList lineas;
    lineas.SetText(PlantillaNumericaExt);
    // Template n is kept at index n - 1. "PlantillaNumerica2=0.000 Precio,Coste" puts "0.000" at
    // index 1 with the fields Precio and Coste.
    for (int n = 1; n <= 5; ++n) {
        const QString nombre = QStringLiteral("PlantillaNumerica") + QString::number(n);
        const auto k = static_cast<size_t>(n - 1);
        // The name is searched in the whole text, so a line that is present with an empty value
        // gives an empty format, not FormatoImporte.
        if (!PlantillaNumericaExt.contains(nombre)) {
            PlantillasNumericas[k] = FormatoImporte;
            CamposPlantillasNumericas[k].Clear();
            continue;
        }
        const QString valor = lineas.Values(nombre);
        const qsizetype blanco = valor.indexOf(u' ');
        // Without a blank the whole value is the format and the field list is left empty.
        PlantillasNumericas[k] = blanco < 0 ? valor : valor.left(blanco);
        QString campos = blanco < 0 ? QString() : valor.mid(blanco + 1);
        // SetText splits on line breaks, so each comma becomes one to get a field per line.
        campos.replace(u',', QStringLiteral("\r\n"));
        CamposPlantillasNumericas[k].SetText(campos);
    }
}

} // namespace

// Builds the components first, then runs the creation code that opens tables. The order matters:
// the fields have to be attached to ParamGenerales, and the tables linked to their sources, before
// LoadedAll and the first opening.
TModuloDatos::TModuloDatos(TComponent* owner) : QObject(nullptr), TComponent(this, owner)
{
    SetName(QStringLiteral("ModuloDatos"));
    // The first module keeps the global; a second one alive at the same time does not replace it.
    if (!::ModuloDatos)
        ::ModuloDatos = this;

    ParamGenerales = NuevaTabla(this, "ParamGenerales");
    for (const TColumnasParametros& grupo : ColumnasParamGenerales) {
        for (const char* columna : grupo.Columnas) {
            TField* campo = CreateField(grupo.Tipo, this);
            campo->SetName(QStringLiteral("ParamGenerales") + QString::fromLatin1(columna));
            campo->SetFieldName(QString::fromLatin1(columna));
            campo->SetDataSet(ParamGenerales);
        }
    }
    for (const char* columna : CamposCalculadosParamGenerales) {
        TField* campo = CreateField(ftString, this);
        campo->SetName(QStringLiteral("ParamGenerales") + QString::fromLatin1(columna));
        campo->SetFieldName(QString::fromLatin1(columna));
        campo->SetSize(60);
        // Marked as calculated before the field joins the table, so that it is not taken for a
        // stored column.
        campo->SetFieldKind(fkCalculated);
        campo->SetDataSet(ParamGenerales);
    }
    // CrearConBaseDatos also calls this handler directly, to load the base currency without a
    // post.
    ParamGenerales->AfterPost = [this](TDataSet* DataSet) { ParamGeneralesAfterPost(DataSet); };
    ParamGenerales->OnCalcFields = [this](TDataSet* DataSet) { ParamGeneralesCalcFields(DataSet); };

    Usuario = NuevaTabla(this, "Usuario", "USUARIO");
    IncAplicacion = NuevaTabla(this, "IncAplicacion", "INCAPLIC");
    Empresa = NuevaTabla(this, "Empresa", "EMPRESA");
    DSEmpresa = NuevaFuente(this, "DSEmpresa", Empresa);
    Responsabilidad = NuevaTabla(this, "Responsabilidad");
    GATablas = NuevaTabla(this, "GATablas");
    GAnalisis = NuevaTabla(this, "GAnalisis");
    RegistroAccesos = NuevaTabla(this, "RegistroAccesos");
    Moneda = NuevaTabla(this, "Moneda");
    DSMoneda = NuevaFuente(this, "DSMoneda", Moneda);
    QR_Export_Table = NuevaTabla(this, "QR_Export_Table");
    QR_Export_LTable = NuevaTabla(this, "QR_Export_LTable");
    DSQR_Export_Table = NuevaFuente(this, "DSQR_Export_Table", QR_Export_Table);
    Query1 = NuevoComponente<TKVOQuery>(this, "Query1");
    PrintDialog1 = NuevoComponente<TPrintDialog>(this, "PrintDialog1");
    PrinterSetupDialog1 = NuevoComponente<TPrinterSetupDialog>(this, "PrinterSetupDialog1");
    OpenDialog1 = NuevoComponente<TOpenDialog>(this, "OpenDialog1");
    SaveDialog1 = NuevoComponente<TSaveDialog>(this, "SaveDialog1");
    FontDialog1 = NuevoComponente<TFontDialog>(this, "FontDialog1");
    ColorDialog1 = NuevoComponente<TColorDialog>(this, "ColorDialog1");
    const QString filtroTexto = QStringLiteral("Archivos de Texto (*.TXT)|*.TXT|Todos los Archivos (*.*)|*.*");
    OpenDialog1->SetFilter(filtroTexto);
    OpenDialog1->SetTitle(QStringLiteral("Abrir Archivo"));
    SaveDialog1->SetFilter(filtroTexto);
    LoadedAll();

    // An exception leaving a constructor would skip the destructor, so errors of the creation are
    // reported inside EjecutarCreacion and the module stays alive, perhaps half prepared.
    EjecutarCreacion(this, [this] { ModuloDatosCreate(); });
}

// Runs Creacion and turns its exceptions into messages. The handlers are tried in order: EAbort
// comes first because it ends the work silently, then the platform's exceptions, through the frame
// when there is one, then other standard ones. Anything not derived from these types still reaches
// the caller.
void TModuloDatos::EjecutarCreacion(QObject* Sender, const std::function<void()>& Creacion)
{
    try {
        Creacion();
    } catch (const EAbort&) {
    } catch (const Exception& e) {
        if (fGENEINIC)
            fGENEINIC->GestionExcepciones(Sender, e);
        else
            ::MensajeError(e.Message());
    } catch (const std::exception& e) {
        ::MensajeError(QString::fromUtf8(e.what()));
    }
}

TModuloDatos::~TModuloDatos()
{
    // The buffers go while the global pointer still leads to this module; the pointer is cleared
    // afterwards, and only if it is this module's.
    ModuloDatosDestroy();
    if (::ModuloDatos == this)
        ::ModuloDatos = nullptr;
}

// The INI value wins over the default. CrearConBaseDatos uses the code for the record it adds to
// an empty USUARIO.
QString TModuloDatos::CodigoUsuarioAdministrador()
{
    return LeerValorArchivoINI(QString(), QStringLiteral("Configuración"), ClaveINIUsuarioAdministrador,
                               CodigoUsuarioAdministradorDefecto);
}

QString TModuloDatos::EjecutablePrograma()
{
    // ArchivoEjecutablePrograma, when set, replaces the path of the running executable, and with
    // it the answer of EsProgramaGestor.
    return ArchivoEjecutablePrograma ? ArchivoEjecutablePrograma() : ArchivoEjecutable();
}

// True when the executable matches one of the three names; CrearConBaseDatos then skips the
// company's tables and the operator.
bool TModuloDatos::EsProgramaGestor()
{
    const QString ejecutable = EjecutablePrograma();
    for (const char* nombre : {"ZAVUVO.EXE", "CONFKVO.EXE", "QuorixERP.EXE"})
        if (EsProgramaArchivo(QString::fromLatin1(nombre), ejecutable))
            return true;
    return false;
}

void TModuloDatos::ModuloDatosCreate()
{
    BufferDatabaseTXT = std::make_unique<TStringList>();
    BufferGeneral = std::make_unique<TStringList>();
    // The format in force until the company's parameters are read; it stays when they give no
    // template.
    FormatoImporte = QStringLiteral("#,###.##");
    BufferActivado = false;
    EsEliminacionMultiple = false;
    const QFont aplicacion = FuenteAplicacion.value_or(QGuiApplication::font());
    QFont fuente = FontDialog1->Font();
    fuente.setFamily(aplicacion.family());
    // Qt returns -1 as the point size of a font set in pixels; the dialog then keeps its own size.
    // The lower bound of 1 is there because setPointSize requires a value above zero.
    if (aplicacion.pointSize() > 0)
        fuente.setPointSize(std::max(1, TfGENEINIC::ScaleValue(aplicacion.pointSize())));
    FontDialog1->SetFont(fuente);

    // The tables reach the frame's connections through the module's owner
    // (the application): a module without one has no database to read.
    if (fGENEINIC && Owner())
        CrearConBaseDatos();

    // The flag is true just while the list is being replaced, and drops once the new list is in
    // place.
    HayQueEsperarALaListaRejillasCambiadas = true;
    ListaRejillasCambiadas = std::make_unique<TStringList>();
    HayQueEsperarALaListaRejillasCambiadas = false;
    // Reached only when nothing above threw: after a failed creation the flag is not raised.
    ModuloDatosCreado = true;
}

// Works in steps that build on each other: the general tables, the administrator of an empty
// USUARIO, the company's parameters and tables, and last the operator, whose lookup needs the
// CodigoUsuarioActual that the second step may have set. Needs fGENEINIC, which the caller has
// checked.
void TModuloDatos::CrearConBaseDatos()
{
    // Opening the module's tables creates a missing USUARIO or INCAPLIC.
    const QString baseGeneral = BaseDatosConexion(QStringLiteral("DatabaseGeneral"));
    {
        // A temporary table owned by the module, created before AbrirTablasForm(this) so that it
        // takes part in the opening; it is freed at the end of the block, and Usuario is opened
        // separately below.
        const auto usuarios = std::make_unique<TKVOTable>(this);
        usuarios->SetDatabaseName(baseGeneral);
        usuarios->SetTableName(QStringLiteral("USUARIO"));
        IncAplicacion->SetDatabaseName(baseGeneral);
        fGENEINIC->AbrirTablasForm(this);
        usuarios->Close();
    }

    // A new installation gets its administrator, with no password yet.
    Usuario->SetDatabaseName(baseGeneral);
    // EAbort goes on up and ends the whole creation silently in EjecutarCreacion; other errors let
    // the start-up continue.
    try {
        if (!Usuario->Active())
            Usuario->Open();
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception&) {
        // told below: no administrator can be defined on a closed table
    }
    // Tested on the number of records, not on the code: with any user present no administrator is
    // added.
    if (EsTablaVacia(Usuario)) {
        const QString codigo = CodigoUsuarioAdministrador();
        try {
            Usuario->Append();
            Usuario->FieldByName(QStringLiteral("Codigo"))->SetAsString(codigo);
            Usuario->FieldByName(QStringLiteral("Nombre"))->SetAsString(QStringLiteral("Administrador"));
            Usuario->FieldByName(QStringLiteral("Categoria"))->SetAsString(QStringLiteral("Administrador"));
            Usuario->Post();
            // Set after the post, so a record that could not be saved does not become the current
            // user.
            CodigoUsuarioActual = codigo;
        } catch (const std::exception&) {
            // Drops the half-entered record. A failure of Cancel itself is swallowed so that the
            // message below still appears.
            try {
                if (Usuario->Active())
                    Usuario->Cancel();
            } catch (const std::exception&) {
            }
            ::MensajeAviso(QStringLiteral("¡Imposible definir el usuario administrador!"));
        }
    }
    // It was opened so that a missing table would be created; Usuario, in contrast, stays open.
    IncAplicacion->Close();

    // The manager itself never loads a company's parameters.
    if (!EsProgramaGestor()) {
        // Company 0 means none is chosen: its tables stay unopened and the formats and rates keep
        // their values, but the operator is still looked up.
        if (CodigoEmpresaActual != 0) {
            bool situada = false;
            try {
                // A closed table, a missing key and an exception all leave situada false; the user
                // is told and the loading continues.
                situada = Empresa->Active() && Empresa->FindKey({Variant(CodigoEmpresaActual)});
            } catch (const std::exception&) {
            }
            if (!situada)
                ::MensajeAviso(QStringLiteral("¡No ha sido posible posicionar el objeto de la tabla EMPRESA!"));

            ParamGenerales->SetTableName(NombreTablaReal(QStringLiteral("PARAGENE")));
            AbrirEIniciarTablaOK(ParamGenerales);
            const QString plantilla = ParamGeneral(QStringLiteral("PlantillaNumericaStd"));
            // Three cases: an empty template keeps "#,###.##", "Ninguna" clears the format, and
            // any other text becomes the format.
            if (!plantilla.isEmpty())
                FormatoImporte = plantilla == QLatin1String("Ninguna") ? QString() : plantilla;
            // Has to follow the assignment of FormatoImporte, which is copied into each template
            // the text does not name.
            CargarPlantillasNumericas(ParamGeneral(QStringLiteral("PlantillaNumericaExt")));
            // Index 0 is a rate of zero, so that index n matches the columns Iva<n> and
            // Recargo<n>: Iva3 goes to PorcentajeIVA[3]. The arrays need six places.
            PorcentajeIVA[0] = 0;
            PorcentajeRgo[0] = 0;
            for (int n = 1; n <= 5; ++n) {
                PorcentajeIVA[size_t(n)] = ValorReal(ParamGenerales, QStringLiteral("Iva") + QString::number(n));
                PorcentajeRgo[size_t(n)] = ValorReal(ParamGenerales, QStringLiteral("Recargo") + QString::number(n));
            }

            // The constructor left these tables without a name; each gets its real one just before
            // it is opened. Moneda has to be open before the base currency is looked up below.
            const std::pair<TKVOTable*, const char*> tablas[] = {{Responsabilidad, "RESPDOC"},
                                                                 {GATablas, "GRANTAB"},
                                                                 {GAnalisis, "GRANALIS"},
                                                                 {RegistroAccesos, "REGACCES"},
                                                                 {Moneda, "MONEDA"}};
            for (const auto& [tabla, nombre] : tablas) {
                tabla->SetTableName(NombreTablaReal(QString::fromLatin1(nombre)));
                AbrirEIniciarTablaOK(tabla);
            }
            DSMoneda->SetDataSet(Moneda);
            // the base currency, as after a post of the parameters
            ParamGeneralesAfterPost(ParamGenerales);
        }

        // The user's operator, except on the model database. A user without
        // one works as operator 0: a failed lookup does not stop the start-up.
        if (BaseDatosConexion(QStringLiteral("Database")) != AliasBaseDatosModelo) {
            // The user's code is quoted by EntrecomillarSQL, since it goes into the statement as
            // text.
            const QString resultado = EjecutarSentenciaSQL(
                QStringLiteral("SELECT Codigo FROM OPERARIO WHERE CodigoUsuario = ") +
                    EntrecomillarSQL(CodigoUsuarioActual),
                QStringLiteral("Database"), QStringLiteral("Silenciosa"));
            bool ok = false;
            // "12 " gives operator 12; an empty or non-numeric result leaves ok false and gives 0.
            const int codigo = resultado.trimmed().toInt(&ok);
            CodigoOperario = ok ? codigo : 0;
        }
    }
}

// Also valid after a creation that failed midway, as resetting an empty pointer does nothing. The
// components are not touched here; they belong to the module as their owner.
void TModuloDatos::ModuloDatosDestroy()
{
    ListaRejillasCambiadas.reset();
    BufferDatabaseTXT.reset();
    BufferGeneral.reset();
    ModuloDatosCreado = false;
}
