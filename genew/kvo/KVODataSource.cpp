/*
 * Links a dataset to the grid that shows it and to the detail tables that follow it. Loaded puts
 * its own handlers in front of the assigned ones, which it keeps. From then on a data change
 * passes through AplicarMasterDetail, which marks the shown table with this source, moves the
 * grid's thumb, gives the details a range from the master's current values and calls the kept
 * handler last. actualizarTableDetail takes the same path for one table, without that handler.
 */
#include "genew/kvo/KVODataSource.h"

#include "genew/kvo/KVODBGrid.h"
#include "platform/os/Dialogos.h"

namespace {

// The range of one call takes at most this many master fields.
constexpr int kMaxCamposMaestro = 6;

QString MensajeDe(const std::exception& e)
{
    const auto* propia = dynamic_cast<const Exception*>(&e);
    return propia ? propia->Message() : QString::fromUtf8(e.what());
}

// "A;;B" gives three names, the middle one empty; "A;B;" gives two.
QStringList CamposMaestro(const QString& Texto)
{
    if (Texto.isEmpty())
        return {};
    QStringList campos = Texto.split(u';');
    if (Texto.endsWith(u';'))
        campos.removeLast();
    return campos;
}

// Set while the master's range is applied to a detail, cleared however it ends.
class TAplicandoMasterDetail {
public:
    explicit TAplicandoMasterDetail(TKVOTable* Tabla) : m_tabla(Tabla) { m_tabla->AplicandoMasterDetail = true; }
    ~TAplicandoMasterDetail()
    {
        // The pointer turns null if the table is destroyed while its range is applied, and there
        // is then no mark to clear.
        if (m_tabla)
            m_tabla->AplicandoMasterDetail = false;
    }
    TAplicandoMasterDetail(const TAplicandoMasterDetail&) = delete;
    TAplicandoMasterDetail& operator=(const TAplicandoMasterDetail&) = delete;

private:
    QPointer<TKVOTable> m_tabla;
};

} // namespace

TKVODataSource::TKVODataSource(TComponent* AOwner) : TDataSource(AOwner) {}

TKVODataSource::~TKVODataSource() = default;

TKVODBGrid* TKVODataSource::MyGrid() const { return FMyGrid; }

void TKVODataSource::SetMyGrid(TKVODBGrid* value) { FMyGrid = value; }

TKVOGridTabla* TKVODataSource::GridTabla() const { return FMyGrid.data(); }

void TKVODataSource::Loaded()
{
    TDataSource::Loaded();
    AplicandoSetRange = false;
    AsignandoDisplayWidth = false;
    // Kept before the replacement below, or the internal handlers would end up calling themselves.
    FOldDataChangeEvent = OnDataChange.handler();
    FOldStateChangeEvent = OnStateChange.handler();
    OnDataChange = [this](TComponent* Sender, TField* Field) { DataChangeInterno(Sender, Field); };
    OnStateChange = [this](TComponent* Sender) { StateChangeInterno(Sender); };
}

void TKVODataSource::actualizarTableDetail(TKVOTable* TableDetail) { AplicarMasterDetail(this, nullptr, TableDetail); }

void TKVODataSource::DataChangeInterno(TComponent* Sender, TField* Field)
{
    // The kept handler runs inside this call, so its database errors are filtered here as well.
    try {
        AplicarMasterDetail(Sender, Field, nullptr);
    } catch (const EDatabaseError& e) {
        // The database's errors while the master moves are not shown,
        // except a column the server does not know.
        if (e.Message().contains(QLatin1String("El nombre de columna")))
            throw;
    }
}

void TKVODataSource::StateChangeInterno(TComponent* Sender)
{
    if (AplicandoSetRange || !FOldStateChangeEvent.assigned())
        return;
    try {
        FOldStateChangeEvent(Sender);
    } catch (...) {
    }
}

void TKVODataSource::AplicarMasterDetail(TComponent* Sender, TField* Field, TKVOTable* TableDetail)
{
    if (!AsignandoDisplayWidth) {
        TDataSet* maestro = DataSet();
        if (auto* mostrada = dynamic_cast<TKVOTable*>(maestro))
            mostrada->MyDataSource = this;

        // Gathered before any range is set: SetRange can set off handlers that free tables or
        // change the owner's list. A table that goes meanwhile becomes null and is skipped.
        std::vector<QPointer<TKVOTable>> detalles;
        if (TableDetail) {
            if (TableDetail->MasterSource() == this)
                detalles.emplace_back(TableDetail);
        } else if (const TComponent* propietario = Owner()) {
            for (int i = 0; i < propietario->ComponentCount(); ++i) {
                auto* tabla = ComponentCast<TKVOTable>(propietario->Components(i));
                if (!tabla)
                    continue;
                // Only the table this source shows keeps its mark.
                if (tabla != maestro && tabla->MyDataSource == this)
                    tabla->MyDataSource = nullptr;
                if (tabla->MasterSource() == this)
                    detalles.emplace_back(tabla);
            }
        }

        if (FMyGrid)
            FMyGrid->SetScrollPosicion();

        for (const QPointer<TKVOTable>& detalle : detalles) {
            if (!detalle)
                continue;
            const QStringList campos = CamposMaestro(detalle->MasterFields());
            if (campos.isEmpty())
                continue;
            // A null Field means the whole record may have changed, so no detail is skipped. With
            // MasterFields "A;B", a change in C leaves that detail alone.
            if (Field && !campos.contains(Field->FieldName(), Qt::CaseInsensitive))
                continue;
            TAplicandoMasterDetail aplicando(detalle);
            try {
                if (campos.size() > kMaxCamposMaestro) {
                    Dialogos().MostrarMensaje(QStringLiteral("Error en el evento OnDataChange de ") + Name() +
                                              QStringLiteral(". Número de campos MasterFields excesivo (>6) en ") +
                                              detalle->Name());
                } else {
                    std::vector<TVarRec> valores;
                    for (const QString& campo : campos) {
                        // Thrown inside the try, so a missing master ends as a message for this
                        // detail.
                        if (!maestro)
                            DatabaseError(DBText::FieldNotFound(campo));
                        valores.emplace_back(maestro->FieldByName(campo)->AsString());
                    }
                    // The same values serve as start and end, so only rows equal in the linked
                    // fields remain: 5 and X give the range from (5, X) to (5, X).
                    detalle->SetRange(valores, valores);
                }
            } catch (const std::exception& e) {
                Dialogos().MostrarMensaje(QStringLiteral("Error en el evento OnDataChange de ") + Name() +
                                          QStringLiteral(". Error aplicando SetRange (Master/Detail) en ") +
                                          detalle->Name() + QStringLiteral("\r\n") + MensajeDe(e));
                Dialogos().MostrarMensaje(MensajeDe(e));
            }
        }
    }
    // Also reached when AsignandoDisplayWidth skipped everything above.
    if (!TableDetail)
        FOldDataChangeEvent(Sender, Field);
}
