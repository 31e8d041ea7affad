// Dialogs over the current record of any form: its fields, its user
// fields, its access history, a generic record editor, the calculator and
// the incident gate.
#include "genew/frame/GENEINIC.h"
#include "genew/frame/GENEINIC_Visores.h"

#include "genew/common/RutinasFechas.h"
#include "genew/common/RutinasMensajes.h"
#include "genew/common/RutinasOpciones.h"
#include "genew/common/RutinasPalabras.h"
#include "genew/common/RutinasSQL.h"
#include "genew/common/RutinasTexto.h"
#include "genew/common/VariablesGlobales.h"
#include "genew/datamodule/ModuloDatos.h"
#include "genew/frame/GENEINIC_Rutinas.h"
#include "genew/kvo/KVOQuery.h"
#include "genew/kvo/KVOTable.h"
#include "platform/db/TField.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/NumConv.h"
#include "platform/ui/TForm.h"
#include "platform/ui/TScreen.h"
#include "platform/ui/TStringGrid.h"

#include <QVariant>
#include <memory>

namespace {

const QString CRLF = QStringLiteral("\r\n");

// The field viewer with its grid and its data; all null when the program
// has no viewer.
struct TVisor {
    std::unique_ptr<TForm> Form;
    TDatosVisorCampos* Datos = nullptr;
    TStringGrid* Grid = nullptr;
    explicit operator bool() const { return Form && Datos && Grid; }
};

TVisor CrearVisor(int Filas)
{
    TVisor visor;
    visor.Form = CrearFormularioRegistrado(QStringLiteral("TfGENEVLIS"));
    if (visor.Form) {
        visor.Datos = dynamic_cast<TDatosVisorCampos*>(visor.Form.get());
        visor.Grid = dynamic_cast<TStringGrid*>(visor.Form->FindComponent(QStringLiteral("StringGrid")));
    }
    if (!visor) {
        ::MensajeAviso(QStringLiteral("¡El visor de campos no está disponible en este programa!"));
        return TVisor();
    }
    visor.Grid->SetColCount(2);
    visor.Grid->SetRowCount(Filas);
    visor.Grid->SetFixedRows(Filas > 1 ? 1 : 0);
    visor.Grid->SetFixedCols(0);
    visor.Grid->clearContents();
    visor.Datos->ListaCamposMemo.clear();
    visor.Datos->ListaTablasConexion.Clear();
    visor.Grid->SetCells(0, 0, QStringLiteral("Campo"));
    visor.Grid->SetCells(1, 0, QStringLiteral("Valor"));
    return visor;
}

bool ContieneHora(const QString& Nombre) { return Nombre.toUpper().contains(QLatin1String("HORA")); }

QString TextoHora(TDateTime Valor) { return TimeToStr(TimeOf(Valor)); }

bool EsCampoDecimal(const TField* Campo)
{
    const TFieldType tipo = Campo->DataType();
    return tipo == ftFloat || tipo == ftCurrency || tipo == ftBCD;
}

bool MismaTablaSQL(const QString& A, const QString& B)
{
    return TModuloDatos::NombreTablaReal(A).compare(TModuloDatos::NombreTablaReal(B), Qt::CaseInsensitive) == 0;
}

// The table a dataset reads: a table's name, the one after FROM of a query.
QString TablaDeDataSet(TDataSet* DataSet)
{
    if (auto* tabla = dynamic_cast<TKVOTable*>(DataSet))
        return tabla->TableName();
    if (auto* query = dynamic_cast<TADOQuery*>(DataSet))
        return TablaDeSentenciaSQL(query->SQL().Text());
    return QString();
}

} // namespace

QString LineaCampoMemo(const QString& Nombre, const QString& Valor)
{
    return Nombre + SeparadorCampoMemo + SustituirSaltosLinea(Valor, QString(SaltoLineaMemo)) + CRLF;
}

QString SentenciaHistorialAccesos(const QString& NombreTabla, const QString& Clave)
{
    const QString sinSeparador = Clave.left(Clave.size() - 1);
    return QStringLiteral("SELECT dbo.fnQuorix_GetToken(0, CodigoUsuario, '|') AS CodigoUsuario, Fecha, Accion, Datos "
                          "FROM REGACCES   WHERE NombreTabla = ") +
        EntrecomillarSQL(TModuloDatos::NombreTablaOriginal(NombreTabla)) + QStringLiteral("    AND ((ClaveTabla = ") +
        EntrecomillarSQL(Clave) + QStringLiteral(") ") + QStringLiteral("     OR (ClaveTabla = ") +
        EntrecomillarSQL(sinSeparador) + QStringLiteral(")) ") + QStringLiteral("  ORDER BY Fecha DESC");
}

QString DatosHistorialAccesos(TDataSet* Consulta)
{
    QString datos;
    if (!Consulta || !Consulta->Active() || Consulta->FieldCount() < 4)
        return datos;
    for (Consulta->First(); !Consulta->Eof(); Consulta->Next()) {
        QString detalle = Consulta->Fields(3)->AsString();
        detalle.replace(CRLF, QStringLiteral(" ")).replace(u'|', SaltoLineaMemo);
        datos += Consulta->Fields(0)->AsString() + u'|' + Consulta->Fields(1)->AsString() + u'|' +
            Consulta->Fields(2)->AsString() + u'|' + detalle + CRLF;
    }
    return datos;
}

QString ParametrosHistorialAccesos(const QString& NombreTabla, const QString& Clave)
{
    return QStringLiteral("Titulo=Historial de Accesos al Registro: ") + TModuloDatos::NombreTablaOriginal(NombreTabla) +
        QStringLiteral(" - ") + Clave + CRLF + QStringLiteral("Formato=0,0,430,0;") + CRLF +
        QStringLiteral("NumeroCampos=4") + CRLF + QStringLiteral("Modo=Consulta,Sin Seleccion") + CRLF +
        QStringLiteral("DefinicionCampos=CodigoUsuario,ftString,20;Fecha,ftString,20;Accion,ftString,20;"
                       "Datos,ftMemo,10") +
        CRLF + QStringLiteral("Modo=Consulta") + CRLF;
}

double TfGENEINIC::Calculadora(double ValorPorDefecto)
{
    std::unique_ptr<TForm> form = CrearFormularioRegistrado(QStringLiteral("TfGENECALC"));
    if (!form) {
        MensajeAviso(QStringLiteral("¡La calculadora no está disponible en este programa!"));
        return ValorPorDefecto;
    }
    form->setProperty("Valor", ValorPorDefecto);
    form->ShowModal();
    bool ok = false;
    const double valor = form->property("Valor").toDouble(&ok);
    if (!ok || form->property("Error").toBool())
        return ValorPorDefecto;
    return valor;
}

void TfGENEINIC::VisualizarCamposRegistro(TComponent* Tabla)
{
    auto* tabla = dynamic_cast<TDataSet*>(Tabla);
    if (!tabla || !tabla->Active())
        return;
    // Only a record at rest is read again: an edit in course stays as typed.
    if (auto* kvo = dynamic_cast<TKVOTable*>(tabla); kvo && kvo->State() == dsBrowse) {
        try {
            kvo->Refresh();
        } catch (...) {
        }
    }

    ModoVisorCampos = QStringLiteral("VisorCampos");
    TVisor visor = CrearVisor(tabla->FieldCount() + 1);
    if (!visor)
        return;
    for (int i = 0; i < tabla->FieldCount(); ++i) {
        const TField* campo = tabla->Fields(i);
        if (TModuloDatos::EsCampoNoVisibleUsuarioActual(campo->FieldName()))
            continue;
        QString valor;
        if (campo->DataType() == ftDateTime && ContieneHora(campo->FieldName())) {
            valor = campo->IsNull() ? QString() : TextoHora(campo->AsDateTime());
        } else {
            valor = campo->AsString();
            valor.replace(CRLF, QStringLiteral(" "));
            if (IsMemoType(campo->DataType()))
                visor.Datos->ListaCamposMemo += LineaCampoMemo(campo->FieldName(), campo->AsString());
        }
        visor.Grid->SetCells(0, i + 1, campo->FieldName());
        visor.Grid->SetCells(1, i + 1, valor);
    }
    visor.Form->ShowModal();
}

void TfGENEINIC::VisualizarCamposUsuarioRegistro(TComponent* Tabla)
{
    auto* datos = dynamic_cast<TDataSet*>(Tabla);
    if (!datos || !CamposUsuario || dynamic_cast<TModuloDatos*>(datos->Owner()))
        return;
    QString base;
    const QString nombre = TablaDeDataSet(datos);
    if (auto* kvo = dynamic_cast<TKVOTable*>(datos))
        base = kvo->DatabaseName();
    else if (auto* query = dynamic_cast<TKVOQuery*>(datos))
        base = query->DatabaseName();
    // Order lines are entered in their own documents.
    if (const TForm* form = FormularioPropietario(datos)) {
        if ((form->Name() == QLatin1String("fCCOMRECE") && MismaTablaSQL(nombre, QStringLiteral("LPEDIDOC"))) ||
            (form->Name() == QLatin1String("fFACTALBA") && MismaTablaSQL(nombre, QStringLiteral("LPEDIDO"))))
            return;
    }
    if (nombre.isEmpty())
        return;

    std::unique_ptr<TKVOTable> tabla(new TKVOTable(this));
    tabla->SetDatabaseName(base);
    tabla->SetTableName(TModuloDatos::NombreTablaReal(nombre));
    try {
        tabla->Open();
    } catch (...) {
    }
    // The key is the caller's first fields in order, however many there
    // are: left on another row, the editor would save into that record.
    const int n = tabla->Active() ? tabla->IndexFieldCount() : 0;
    if (n >= 1) {
        TArrayVariant clave;
        for (int j = 0; j < n && j < datos->FieldCount(); ++j)
            clave.push_back(datos->Fields(j)->AsVariant());
        bool hallado = false;
        try {
            hallado = static_cast<int>(clave.size()) == n && tabla->FindKey(clave);
        } catch (...) {
        }
        if (!hallado)
            return;
    }

    // A table the form may only read shows its user fields read only.
    const bool soloLectura = datos->AsQObject()->property("ReadOnly").toBool();
    ModoVisorCampos = soloLectura ? QStringLiteral("VisorCampos") : QStringLiteral("VisorCamposUsuario");
    TVisor visor = CrearVisor(1);
    if (!visor)
        return;
    // The user-fields table is closed again however the viewer ends.
    const TCierreTabla cierre{CamposUsuario};
    CamposUsuario->Close();
    if (!AperturaTablaOK(CamposUsuario))
        return;

    TStringGrid* grid = visor.Grid;
    const QString real = TModuloDatos::NombreTablaReal(nombre);
    for (CamposUsuario->First(); !CamposUsuario->Eof(); CamposUsuario->Next()) {
        // A field that cannot be shown (a column the table lacks) is left out.
        try {
            if (!MismaTablaSQL(CamposUsuario->FieldByName(QStringLiteral("NombreTabla"))->AsString(), real))
                continue;
            const QString campo = CamposUsuario->FieldByName(QStringLiteral("NombreCampo"))->AsString();
            if (TModuloDatos::EsCampoNoVisibleUsuarioActual(campo))
                continue;
            const QString tipo = CamposUsuario->FieldByName(QStringLiteral("TipoCampo"))->AsString();
            const TField* columna = tabla->FieldByName(campo);
            QString valor;
            if (tipo == QLatin1String("Fecha") && ContieneHora(campo))
                valor = columna->IsNull() ? QString() : TextoHora(columna->AsDateTime());
            else if (tipo == QLatin1String("Numerico"))
                valor = FormatFloat(ReasignaPlantilla(campo), columna->AsFloat());
            else
                valor = columna->AsString();
            const int fila = grid->RowCount();
            grid->SetRowCount(fila + 1);
            grid->SetCells(0, fila, campo);
            grid->SetCells(1, fila, valor);
        } catch (...) {
        }
    }
    if (grid->RowCount() <= 1)
        return;
    grid->SetFixedRows(1);
    if (visor.Form->ShowModal() != mrOk || soloLectura)
        return;

    try {
        tabla->Edit();
        const QChar miles = FormatSettings().ThousandSeparator;
        for (int fila = 1; fila < grid->RowCount(); ++fila) {
            const QString campo = grid->Cells(0, fila);
            const QString valor = grid->Cells(1, fila);
            try {
                TField* columna = tabla->FieldByName(campo);
                QString texto = valor;
                if (EsCampoDecimal(columna))
                    texto.remove(miles);
                columna->SetAsString(texto);
            } catch (const std::exception&) {
                MensajeAviso(QStringLiteral("¡El valor ") + AbreviarTexto(campo, 1) + QStringLiteral(" = ") + valor +
                             QStringLiteral(" es incorrecto!"));
            }
        }
        tabla->Post();
    } catch (const std::exception&) {
        try {
            tabla->Cancel();
        } catch (...) {
        }
        MensajeAviso(
            QStringLiteral("¡Imposible modificar el registro. Es posible que esté siendo modificado por otro usuario.!"));
    }
}

void TfGENEINIC::VisualizarHistorialRegistroAccesos(TComponent* Tabla)
{
    auto* datos = dynamic_cast<TDataSet*>(Tabla);
    if (!datos || !RegistroAccesosActivado || dynamic_cast<TModuloDatos*>(datos->Owner()))
        return;
    QString filas, clave, nombre;
    {
        TCursorEspera espera;
        nombre = TablaDeDataSet(datos);
        clave = TModuloDatos::PosicionActual(datos).replace(u';', u'|');
        std::unique_ptr<TKVOQuery> consulta(new TKVOQuery(this));
        consulta->SQL().SetText(SentenciaHistorialAccesos(nombre, clave));
        if (!TModuloDatos::EjecutarQuery(consulta.get(), QStringLiteral("Open")))
            return;
        filas = DatosHistorialAccesos(consulta.get());
    }
    MantenimientoLista(ParametrosHistorialAccesos(nombre, clave), filas);
}

QString TfGENEINIC::MantenimientoRegistro(const QString& Parametros, const QString& Datos)
{
    QStringList valores = TStringList::TextLines(Datos);
    // An empty definition (a closing ";") names no field.
    QStringList definiciones;
    for (const QString& d : LeerValorTexto(QStringLiteral("DefinicionCampos"), Parametros).split(u';'))
        if (!d.trimmed().isEmpty())
            definiciones << d;
    while (valores.size() <= definiciones.size())
        valores << QString();

    ModoVisorCampos = QStringLiteral("VisorAgregarDatos");
    TVisor visor = CrearVisor(static_cast<int>(definiciones.size()) + 1);
    if (!visor)
        return QString();
    visor.Form->SetCaption(LeerValorTexto(QStringLiteral("Titulo"), Parametros));
    visor.Datos->Opciones = LeerValorTexto(QStringLiteral("Opciones"), Parametros);

    const QString coma = QStringLiteral(",");
    for (int i = 0; i < definiciones.size(); ++i) {
        const QString& d = definiciones[i];
        const QString campo = ExtraerElemento(0, d, coma).trimmed();
        const QString tipo = ExtraerElemento(1, d, coma).trimmed();
        const QString tablaConexion = ExtraerElemento(4, d, coma).trimmed();
        const QString permitidos = ExtraerElemento(5, d, coma).trimmed();
        const QString opciones = ExtraerElemento(6, d, coma).trimmed();
        QString valor = valores[i];
        if (tipo == QLatin1String("ftDateTime") && ContieneHora(campo))
            valor = valor.isEmpty() ? QString() : TextoHora(TextoAFechaHora(valor));
        else
            valor.replace(CRLF, QStringLiteral(" "));
        if (tipo == QLatin1String("ftMemo"))
            visor.Datos->ListaCamposMemo += LineaCampoMemo(campo, valores[i]);
        visor.Grid->SetCells(0, i + 1, campo);
        visor.Grid->SetCells(1, i + 1, valor);
        if (!tablaConexion.isEmpty())
            visor.Datos->ListaTablasConexion.Add(tablaConexion + u'>' + campo + QStringLiteral(">>") + opciones);
        if (!permitidos.isEmpty())
            visor.Datos->ListaTablasConexion.Add(QStringLiteral("?>") + campo + u'>' + campo + u'>' + permitidos + u'>' +
                                                 tablaConexion);
    }

    if (visor.Form->ShowModal() != mrOk)
        return QString();
    QString resultado;
    for (int fila = 1; fila < visor.Grid->RowCount(); ++fila)
        resultado += visor.Grid->Cells(0, fila) + u'=' + visor.Grid->Cells(1, fila) + CRLF;
    return resultado;
}

void TfGENEINIC::GeneracionIncidenciaAplicacion(const QString& Descripcion, const QString& Condiciones,
                                                QObject* Sender)
{
    if (NivelCapturaIncidencias == QLatin1String("Ninguno"))
        return;
    TModuloDatos::GeneracionIncidenciaAplicacion(Descripcion, Condiciones, Sender);
}

void TfGENEINIC::TratamientoDocumentacionElectronica(const QString& NombreTabla, const QString& ClaveTabla)
{
    if (!ModuloDatos ||
        !ModuloDatos->AccesoProgramaAutorizado(CodigoUsuarioActual, QStringLiteral("Documentación Electrónica"),
                                               QString()))
        return;
    TForm* documentos = nullptr;
    if (!TModuloDatos::LlamarPrograma(QStringLiteral("TfGENEDOCE"), documentos, QStringLiteral("fGENEDOCE"),
                                      QString()) ||
        !documentos)
        return;
    GrabarPropiedad(documentos, QStringLiteral("NombreTabla"), Variant(TModuloDatos::NombreTablaOriginal(NombreTabla)));
    GrabarPropiedad(documentos, QStringLiteral("ClaveTabla"), Variant(ClaveTabla));
    EjecutarMetodoPorNombre(documentos, QStringLiteral("MostrarListaDocumentos"));
}
