// The ways into the programmable listing designer: a table as it is, a table
// read as a data set, and any data set copied into a working table.
#include "genew/common/RutinasMensajes.h"
#include "genew/common/RutinasSQL.h"
#include "genew/datamodule/ModuloDatos.h"
#include "genew/datamodule/ModuloDatos_Ayudas.h"
#include "genew/frame/GENEINIC.h"
#include "genew/frame/GENEINIC_Rutinas.h"
#include "genew/kvo/KVOQuery.h"
#include "genew/kvo/KVOTable.h"
#include "platform/db/TField.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/TForm.h"
#include "platform/ui/TScreen.h"

#include <QAbstractButton>

#include <type_traits>

namespace {

const QString kClaseDisenador = QStringLiteral("TfGENECPRO");
const QString kCampoLinea = QStringLiteral("GENEMLISLinea");
// The working table's instance among the data module's own.
constexpr int kInstanciaListado = 1;
constexpr int kMaximoSinPreguntar = 1000;

// The structure line of a data set's field in the working table; empty for
// a field no listing can print (pictures, binary data) or that has no SQL form.
QString LineaCampo(const TField& Campo, int Numero)
{
    QString tipo;
    int longitud = 0;
    switch (Campo.DataType()) {
    case ftString: case ftFixedChar: case ftWideString:
        tipo = QStringLiteral("ftString");
        longitud = qBound(1, Campo.Size(), 8000);
        break;
    case ftBoolean:
        tipo = QStringLiteral("ftString");
        longitud = 10;
        break;
    case ftSmallint: case ftWord:
        tipo = QStringLiteral("ftSmallint");
        break;
    case ftInteger: case ftAutoInc: case ftLargeint:
        tipo = QStringLiteral("ftInteger");
        break;
    case ftFloat: case ftCurrency:
        tipo = QStringLiteral("ftFloat");
        break;
    case ftBCD:
        tipo = QStringLiteral("ftBCD");
        break;
    case ftDate: case ftTime: case ftDateTime:
        tipo = QStringLiteral("ftDateTime");
        break;
    case ftMemo: case ftFmtMemo: case ftWideMemo:
        tipo = QStringLiteral("ftMemo");
        break;
    default:
        return QString();
    }
    const QString linea = QStringLiteral("/C/%1/%2/%3/%4/").arg(Numero).arg(Campo.FieldName(), tipo).arg(longitud);
    return DefectoLineaEstructura(linea).isEmpty() ? linea : QString();
}

// The working table's structure: a line number as key, then the data set's fields.
QString EstructuraTrabajo(TDataSet* DataSet)
{
    QString texto = QStringLiteral("Tabla Temporal %1\r\n/C/1/%2/ftInteger/0/*/\r\n").arg(kInstanciaListado).arg(kCampoLinea);
    int numero = 2;
    for (int i = 0; i < DataSet->FieldCount(); ++i) {
        const TField* campo = DataSet->Fields(i);
        if (campo->FieldName().compare(kCampoLinea, Qt::CaseInsensitive) == 0)
            continue;
        const QString linea = LineaCampo(*campo, numero);
        if (linea.isEmpty())
            continue;
        texto += linea + QStringLiteral("\r\n");
        ++numero;
    }
    return texto + QStringLiteral("/I/1/<Primary>/") + kCampoLinea;
}

// Rows of the data set up to Limite + 1: a table is counted by walking it,
// since it holds only a block of its rows.
int RegistrosHasta(TDataSet* DataSet, int Limite)
{
    return moduloDatos::ComoTabla(DataSet, [Limite](auto* ds) {
        if constexpr (std::is_same_v<decltype(ds), TKVOTable*>) {
            int n = 0;
            ds->DisableControls();
            ds->First();
            while (!ds->Eof() && n <= Limite) {
                ++n;
                ds->Next();
            }
            ds->EnableControls();
            return n;
        } else {
            return ds->RecordCount();
        }
    });
}

// The designer, when the program has it; else the warning that it has not.
std::unique_ptr<TForm> Disenador()
{
    return CrearFormularioRegistrado(kClaseDisenador, true);
}

// The designer's ListadoProgramable(TKVOTable*, QString NombreTablaAlt,
// QString Titulo, QString Opciones), called by name.
void LlamarDisenador(TForm* Form, TKVOTable* Tabla, const QString& NombreTablaAlt, const QString& Titulo,
                     const QString& Opciones)
{
    if (!QMetaObject::invokeMethod(Form->AsQObject(), "ListadoProgramable", Qt::DirectConnection,
                                   Q_ARG(TKVOTable*, Tabla), Q_ARG(QString, NombreTablaAlt), Q_ARG(QString, Titulo),
                                   Q_ARG(QString, Opciones)))
        AvisarFormularioNoDisponible(kClaseDisenador);
}

QAbstractButton* BotonTablaLogica(TForm* Form)
{
    return Form->AsQObject()->findChild<QAbstractButton*>(QStringLiteral("pbDatabase_TablaLogica"));
}

} // namespace

void TModuloDatos::ListadoProgramableTabla(TDataSet* DataSet)
{
    if (auto* tabla = qobject_cast<TKVOTable*>(DataSet)) {
        if (std::unique_ptr<TForm> form = Disenador())
            LlamarDisenador(form.get(), tabla, QString(), QString(), QString());
    } else if (qobject_cast<TKVOQuery*>(DataSet)) {
        ListadoProgramableDataSet(DataSet, QString(), QString());
    }
}

void TModuloDatos::ListadoProgramableTablaLogica(TKVOTable* Tabla, const QString& NombreTablaAlt)
{
    if (!Tabla)
        return;
    std::unique_ptr<TForm> form = Disenador();
    if (!form)
        return;
    if (QAbstractButton* boton = BotonTablaLogica(form.get()))
        boton->setChecked(true);
    LlamarDisenador(form.get(), Tabla, NombreTablaAlt, QString(), QString());
}

void TModuloDatos::ListadoProgramableDataSet(TDataSet* DataSet, const QString& NombreTablaAlt,
                                             const QString& TituloListado)
{
    if (!DataSet || !DataSet->Active()) {
        MensajeInformacion(QStringLiteral("No hay registros para listar"));
        return;
    }
    if (RegistrosHasta(DataSet, kMaximoSinPreguntar) > kMaximoSinPreguntar &&
        !moduloDatos::Confirmado(QStringLiteral("El informe tiene más de 1000 registros. ¿Desea continuar?")))
        return;
    // Asked for before anything is made: without the designer there is nothing to copy for.
    std::unique_ptr<TForm> form = Disenador();
    if (!form || !fGENEINIC)
        return;

    auto trabajo = std::make_unique<TKVOTable>(this);
    trabajo->Mostrar100Percent = true;
    // However the listing ends, the working table goes (failures ignored).
    struct TBorrado {
        TKVOTable* tabla;
        ~TBorrado()
        {
            try {
                tabla->Close();
                tabla->DeleteTable();
            } catch (const std::exception&) {
            }
        }
    } borrado{trabajo.get()};
    try {
        TCursorEspera espera;
        if (!fGENEINIC->CreacionTablaOK(trabajo.get(), EstructuraTrabajo(DataSet), -1))
            return;
        if (!trabajo->Active())
            trabajo->Open();
        int linea = 0;
        moduloDatos::ComoTabla(DataSet, [&](auto* ds) {
            ds->DisableControls();
            trabajo->DisableControls();
            struct THabilitar {
                TDataSet* a;
                TDataSet* b;
                ~THabilitar()
                {
                    a->EnableControls();
                    b->EnableControls();
                }
            } habilitar{trabajo.get(), ds};
            ds->First();
            while (!ds->Eof()) {
                try {
                    trabajo->Append();
                    CopiaCamposCoincidentes(ds, trabajo.get(), QString(), QString());
                    trabajo->FieldByName(kCampoLinea)->SetAsInteger(++linea);
                    trabajo->Post();
                } catch (const std::exception&) {
                    // A row the working table refuses is left out of the listing.
                    trabajo->Cancel();
                }
                ds->Next();
            }
        });
        RefrescarTabla(trabajo.get(), QStringLiteral("Apertura/Cierre"));
    } catch (const std::exception& e) {
        // The creation has told its own failure; anything else is told here.
        if (!dynamic_cast<const EAbort*>(&e))
            MensajeAviso(QStringLiteral("¡No ha sido posible preparar el listado! Motivo: ") +
                         QString::fromUtf8(e.what()));
        return;
    }

    QAbstractButton* boton = BotonTablaLogica(form.get());
    if (boton) {
        boton->setChecked(true);
        boton->setEnabled(false);
    }
    QString titulo = TituloListado;
    if (titulo.isEmpty())
        if (auto* consulta = qobject_cast<TADOQuery*>(DataSet); consulta && !qobject_cast<TKVOTable*>(DataSet))
            titulo = QStringLiteral("Listado programable de la tabla ") + TablaDeSentenciaSQL(consulta->SQL().Text());
    LlamarDisenador(form.get(), trabajo.get(), NombreTablaAlt, titulo, QStringLiteral("CamposOrdenadosOFF"));
    if (boton) {
        boton->setEnabled(true);
        boton->setChecked(false);
    }
}
