// General parameters (their tax-agency flags), currencies and the small
// company services of the data module.
#include "genew/datamodule/ModuloDatos.h"

#include "genew/common/RutinasMensajes.h"
#include "genew/common/RutinasNumeros.h"
#include "genew/common/RutinasOpciones.h"
#include "genew/common/VariablesGlobales.h"
#include "genew/frame/GENEINIC.h"
#include "genew/kvo/KVOQuery.h"
#include "genew/kvo/KVOTable.h"
#include "platform/db/TField.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/NumConv.h"

#include <vector>

namespace {

// Answers questions about the company's settings and currencies from tables the data module keeps
// open, and derives the yes/no flags shown beside the general parameters. The currency getters go
// through SituarMoneda, which opens MONEDA with AbrirEIniciarTablaOK and leaves it on the row
// found, so they share and move that table's cursor. ParamGeneralesAfterPost caches the base
// currency, and ValorAlCambio rounds with that cache, so the handler has to run before the first
// conversion. A failed currency lookup gives a neutral value such as 0 or an empty text.
const QString SI = QStringLiteral("SI");
const QString NO = QStringLiteral("NO");

QString SiNoTexto(bool Valor) { return Valor ? SI : NO; }

// A column of the current record as text; empty on a closed or empty table.
QString ValorTexto(TDataSet* Tabla, const QString& Columna)
{
    if (!Tabla || !Tabla->Active() || Tabla->IsEmpty())
        return QString();
    // FindField gives null for an unknown column, so a database without that column reads as empty
    // text instead of raising an exception.
    const TField* campo = Tabla->FindField(Columna);
    return campo ? campo->AsString() : QString();
}

// The first row of a one-column query on the company database; empty on
// error. The memos read here hold line breaks, so only one row is asked for.
QString PrimeraFilaMemo(const QString& SentenciaSQL)
{
    const QString resultado =
        TModuloDatos::EjecutarSentenciaSQL(SentenciaSQL, QStringLiteral("Database"), QStringLiteral("Silenciosa"));
    // EjecutarSentenciaSQL reports failures inside its result, as a text starting with "Error.";
    // left in, that message would be parsed as if it were the memo.
    return resultado.startsWith(QLatin1String("Error.")) ? QString() : resultado;
}

// The currency's row in MONEDA; false when the table cannot be opened or the code is missing.
bool SituarMoneda(TKVOTable* Moneda, int CodigoMoneda)
{
    if (!Moneda || !TModuloDatos::AbrirEIniciarTablaOK(Moneda))
        return false;
    try {
        // FindKey searches the index in use, so it relies on AbrirEIniciarTablaOK having just
        // cleared any named index, range and filter; otherwise the code could be compared with
        // another column or a valid currency be missed.
        return Moneda->FindKey({Variant(CodigoMoneda)});
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace

QString TModuloDatos::ParamGeneral(const QString& Columna) const { return ValorTexto(ParamGenerales, Columna); }

void TModuloDatos::ParamGeneralesAfterPost(TDataSet* DataSet)
{
    // the standard handlers read these two as texts
    ParamGeneralesControlImpresionGeneral = ParamGeneral(QStringLiteral("ControlImpresionGeneral"));
    ParamGeneralesSolicitarCamposUsuario = ParamGeneral(QStringLiteral("SolicitarCamposUsuario"));
    // The posted data set has priority and ParamGenerales is the fallback. An empty or non-numeric
    // code leaves ok false and ends in the neutral currency below.
    const QString texto = ValorTexto(DataSet ? DataSet : ParamGenerales, QStringLiteral("CodigoMonedaBase"));
    bool ok = false;
    const int codigo = texto.toInt(&ok);
    if (ok && SituarMoneda(Moneda, codigo)) {
        DecimalesMonedaBase = int(Moneda->FieldByName(QStringLiteral("Decimales"))->AsInteger());
        CambioMonedaBase = Moneda->FieldByName(QStringLiteral("Cambio"))->AsFloat();
        AbreviaturaMonedaBase = Moneda->FieldByName(QStringLiteral("Abreviatura"))->AsString();
        DescripcionMonedaBase = Moneda->FieldByName(QStringLiteral("Descripcion"))->AsString();
    } else {
        // Neutral base currency: rate 1 leaves amounts unscaled. All four values are reset so that
        // nothing of the previous currency survives beside them.
        DecimalesMonedaBase = 0;
        CambioMonedaBase = 1;
        AbreviaturaMonedaBase.clear();
        DescripcionMonedaBase.clear();
    }
}

// Fills the calculated fields from the company's configuration and from PARAFACT, not from the
// record being calculated. Each call runs the transport query, and one more when the agency is
// SDH, so the cost repeats with every recalculation.
void TModuloDatos::ParamGeneralesCalcFields(TDataSet* DataSet)
{
    if (!DataSet)
        return;
    // Fields the data set does not define are skipped, so it may carry just some of these flags.
    const auto asignar = [DataSet](const char* Campo, const QString& Valor) {
        if (TField* campo = DataSet->FindField(QString::fromLatin1(Campo)))
            campo->SetAsString(Valor);
    };

    // The company's tax agency: name and value scrambled in its configuration.
    const QString configuracion = ValorTexto(Empresa, QStringLiteral("Configuracion"));
    const QString cifrado =
        LeerValorTexto(TfGENEINIC::EncriptarTextoKVO(QStringLiteral("OrganismoTributario")), configuracion);
    const QString organismo = DesencriptarTextoKVO(cifrado);
    asignar("OrganismoTributario", organismo);

    const bool transitorio = organismo.contains(QLatin1String("(T)"));
    // The matches are case-sensitive, and "(T)" counts only together with a territory. "Bizkaia
    // (T)" gives SI for TicketBAI, BATUZ and both transitional flags; "Araba" gives SI for
    // TicketBAI alone.
    const bool ticketBAI = organismo.contains(QLatin1String("Araba")) ||
        organismo.contains(QLatin1String("Gipuzkoa")) || organismo.contains(QLatin1String("Bizkaia"));
    asignar("TieneTicketBAI", SiNoTexto(ticketBAI));
    asignar("TieneTicketBAITransitorio", SiNoTexto(ticketBAI && transitorio));
    asignar("TieneBATUZEnFacturacion", SI);
    const bool batuz = organismo.contains(QLatin1String("Bizkaia"));
    asignar("TieneBATUZ", SiNoTexto(batuz));
    asignar("TieneBATUZTransitorio", SiNoTexto(batuz && transitorio));

    const bool sdh = organismo.contains(QLatin1String("SDH"));
    asignar("TieneSDH", SiNoTexto(sdh));
    if (sdh) {
        // The row with the highest IdRegistro supplies the configuration. The flag is copied as
        // written in its SDH section, so unlike those made by SiNoTexto it may be something other
        // than SI or NO, even empty.
        const QString cfg = PrimeraFilaMemo(
            QStringLiteral("SELECT TOP 1 CfgOrganismoTributario FROM PARAFACT ORDER BY IdRegistro DESC"));
        asignar("TieneLOGSDH", LeerValorTexto(QStringLiteral("LOGSDH"), SeccionTexto(QStringLiteral("SDH"), cfg)));
    } else {
        asignar("TieneLOGSDH", NO);
    }

    asignar("TieneWexo", SI);
    const QString transporte =
        PrimeraFilaMemo(QStringLiteral("SELECT TOP 1 CfgTransporte FROM PARAFACT ORDER BY IdRegistro DESC"));
    asignar("TieneLOGWexo", LeerValorTexto(QStringLiteral("LOGWexo"), SeccionTexto(QStringLiteral("Wexo"), transporte)));
}

// Opens the table if needed and leaves it ready for a key search over all its rows: no filter, no
// named index and no leftover range. The caller's own filter, index and range are lost. A false
// result can still leave the table open, when resetting the index is what failed.
bool TModuloDatos::AbrirEIniciarTablaOK(TKVOTable* Tabla)
{
    // A table with no name yet (the manager's company tables) cannot be opened.
    if (!Tabla || Tabla->TableName().isEmpty() || !fGENEINIC)
        return false;
    // Read before the opening, which would make it true in every case; only a table that was
    // already open can hold a range to cancel.
    const bool estabaAbierta = Tabla->Active();
    if (Tabla->Filtered()) {
        try {
            // A failure here is ignored and the opening is still tried.
            Tabla->SetFiltered(false);
        } catch (const std::exception&) {
        }
    }
    try {
        if (!fGENEINIC->AperturaTablaOK(Tabla))
            return false;
    } catch (const std::exception&) {
        // a creation that failed has been told already
        return false;
    }
    try {
        if (Tabla->IndexFieldCount() > 0) {
            if (!Tabla->IndexName().isEmpty())
                Tabla->SetIndexName(QString());
            if (estabaAbierta)
                Tabla->CancelRange();
        }
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

// 0 stands both for a currency without decimals and for one that was not found.
int TModuloDatos::DecimalesMoneda(int CodigoMoneda)
{
    if (!SituarMoneda(Moneda, CodigoMoneda))
        return 0;
    return int(Moneda->FieldByName(QStringLiteral("Decimales"))->AsInteger());
}

// Returns 0 when the currency is missing; ValorAlCambio takes a rate of 0 as 1, so such an amount
// passes through unconverted.
double TModuloDatos::CambioMoneda(int CodigoMoneda)
{
    if (!SituarMoneda(Moneda, CodigoMoneda))
        return 0;
    return Moneda->FieldByName(QStringLiteral("Cambio"))->AsFloat();
}

QString TModuloDatos::AbreviaturaMoneda(int CodigoMoneda)
{
    if (!SituarMoneda(Moneda, CodigoMoneda))
        return QString();
    return Moneda->FieldByName(QStringLiteral("Abreviatura"))->AsString();
}

QString TModuloDatos::DescripcionMoneda(int CodigoMoneda)
{
    if (!SituarMoneda(Moneda, CodigoMoneda))
        return QString();
    return Moneda->FieldByName(QStringLiteral("Descripcion"))->AsString();
}

// Reads the decimals from the format named PlantillaNumerica2, with 2 as the minimum and the
// default. In "#,##0.0000;-#,##0.0000" the part from the semicolon is cut, "0000" remains after
// the point and the result is 4. In "0.000 X" the blank ends the decimals, which gives 3.
int TModuloDatos::DecimalesPrecio()
{
    TStringList lineas;
    lineas.SetText(ParamGeneral(QStringLiteral("PlantillaNumericaExt")));
    const QString nombre = QStringLiteral("PlantillaNumerica2");
    for (const QString& linea : lineas.Lines()) {
        const qsizetype igual = linea.indexOf(u'=');
        if (igual < 0 || linea.left(igual) != nombre)
            continue;
        QString formato = linea.mid(igual + 1);
        const qsizetype puntoYComa = formato.indexOf(u';');
        if (puntoYComa >= 0)
            formato.truncate(puntoYComa);
        // A format without a decimal point has no decimals.
        const qsizetype punto = formato.indexOf(u'.');
        if (punto < 0)
            return 2;
        QString decimales = formato.mid(punto + 1);
        const qsizetype blanco = decimales.indexOf(u' ');
        if (blanco >= 0)
            decimales.truncate(blanco);
        return decimales.size() >= 3 ? int(decimales.size()) : 2;
    }
    return 2;
}

double TModuloDatos::ValorAlCambio(double Valor, double Cambio, const QString& Opciones)
{
    // A rate of zero counts as 1, which also avoids dividing by zero below.
    if (Cambio == 0)
        Cambio = 1;
    const bool invertido = ParamGeneral(QStringLiteral("TipoCambioInvertido")) == SI;
    // With 100 at a rate of 1.25, the inverted type multiplies and gives 125; the normal one
    // divides and gives 80. The work is done in long double so that rounding happens once, at the
    // end.
    const long double resultado =
        invertido ? static_cast<long double>(Valor) * Cambio : static_cast<long double>(Valor) * (1.0L / Cambio);
    if (Opciones.contains(QLatin1String("SinRedondeo")))
        return double(resultado);

    int decimales = DecimalesMonedaBase;
    const QString clave = QStringLiteral("DecimalesMoneda=");
    const qsizetype inicio = Opciones.indexOf(clave);
    // The options may replace the base currency's decimals: "DecimalesMoneda=3,Otra" is cut at the
    // comma and gives 3. A value that is not a whole number is ignored.
    if (inicio >= 0) {
        QString texto = Opciones.mid(inicio + clave.size());
        const qsizetype coma = texto.indexOf(u',');
        if (coma >= 0)
            texto.truncate(coma);
        bool ok = false;
        const int valor = texto.trimmed().toInt(&ok);
        if (ok)
            decimales = valor;
    }
    return RedondearDecimales(resultado, decimales);
}

// Only reformats the amount with PlantillasNumericas[2]; no rate is applied. The D and H marks are
// taken out first because they would spoil the number, and are put back behind it, so "1500D"
// keeps its D.
QString TModuloDatos::ConversionAMonedaAlternativa(const QString& Valor)
{
    QString texto = Valor;
    const bool debe = texto.contains(u'D');
    const bool haber = texto.contains(u'H');
    texto.remove(u'D').remove(u'H');
    QString resultado = FormatFloat(PlantillasNumericas[2], TextoAReal(texto, QString()));
    if (debe)
        resultado += u'D';
    if (haber)
        resultado += u'H';
    return resultado;
}

QString TModuloDatos::ConversionAMonedaAlternativa(const QString& Valor, const QString& /*Modo*/)
{
    return ConversionAMonedaAlternativa(Valor);
}

void TModuloDatos::CrearListaEmpresasAConsolidar()
{
    // Cleared before the callback is tested, so without one the list ends empty instead of keeping
    // an earlier choice.
    ListaEmpresas.Clear();
    if (!SeleccionarEmpresasAConsolidar)
        return;
    for (const int codigo : SeleccionarEmpresasAConsolidar())
        ListaEmpresas.Add(IntToStr(codigo));
}

// Points the component's queries and named tables to another company's database. Tables are
// reopened, queries stay closed for the caller to open. It stops at the first table that fails,
// with those before it already switched.
bool TModuloDatos::CambiarBaseDatosForm(TComponent* Componente, int CodEmpresa)
{
    if (!Componente || !fGENEINIC)
        return false;
    // The list is taken beforehand because opening a table may add components to the owner and
    // change the count and positions during the loop.
    std::vector<TComponent*> componentes;
    for (int i = 0; i < Componente->ComponentCount(); ++i)
        componentes.push_back(Componente->Components(i));
    for (TComponent* c : componentes) {
        if (auto* consulta = dynamic_cast<TKVOQuery*>(c)) {
            consulta->Close();
            fGENEINIC->AsignarDatabaseNameAlternativo(consulta, CodEmpresa);
        } else if (auto* tabla = dynamic_cast<TKVOTable*>(c); tabla && !tabla->TableName().isEmpty()) {
            tabla->Close();
            fGENEINIC->AsignarDatabaseNameAlternativo(tabla, CodEmpresa);
            bool abierta = false;
            try {
                abierta = fGENEINIC->AperturaTablaOK(tabla);
            } catch (const std::exception&) {
            }
            if (!abierta) {
                ::MensajeError(QStringLiteral("¡No ha sido posible abrir la tabla ") + tabla->Name());
                return false;
            }
        }
    }
    return true;
}

int TModuloDatos::CodigoOperarioCalendarios(int CodigoOperario)
{
    const QString resultado = EjecutarSentenciaSQL(
        QStringLiteral("SELECT CodigoOperarioPresencia FROM PERSONAL   WHERE CodigoOperario = ") + IntToStr(CodigoOperario),
        QStringLiteral("Database"), QString());
    bool ok = false;
    const int presencia = resultado.trimmed().toInt(&ok);
    // An error text, an empty result or 0 all fall back to the operator's own code.
    return ok && presencia != 0 ? presencia : CodigoOperario;
}

QString TModuloDatos::GetDatosEmpresaContable(int NumeroFactura)
{
    const QString resultado =
        EjecutarSentenciaSQL(QStringLiteral("SELECT EmpresaContable FROM FACTURA WHERE NumeroFactura = ") +
                                 IntToStr(NumeroFactura),
                             QStringLiteral("Database"), QString());
    bool ok = false;
    const int empresa = resultado.trimmed().toInt(&ok);
    QString cif = ParamGeneral(QStringLiteral("CIF"));
    QString razonSocial = ParamGeneral(QStringLiteral("RazonSocial"));
    // The current company's data serve unless the invoice names another one; a failed query or a 0
    // also keeps them.
    if (ok && empresa != 0 && empresa != CodigoEmpresaActual) {
        const QString fila = EjecutarSentenciaSQL(QStringLiteral("SELECT CIF, RazonSocial FROM ") + AliasBaseDatosModelo +
                                                      IntToStr(empresa) + QStringLiteral(".dbo.PARAGENE"),
                                                  QStringLiteral("Database"), QString());
        if (fila.startsWith(QLatin1String("Error.")))
            return QStringLiteral("CIF=\r\nRazonSocial=");
        // The row arrives with its columns joined by a bar: "X1|Y2" gives CIF X1 and RazonSocial
        // Y2. Further bars stay in the second value.
        const qsizetype barra = fila.indexOf(u'|');
        cif = barra < 0 ? fila : fila.left(barra);
        razonSocial = barra < 0 ? QString() : fila.mid(barra + 1);
    }
    return QStringLiteral("CIF=") + cif + QStringLiteral("\r\nRazonSocial=") + razonSocial;
}
