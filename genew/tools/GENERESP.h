#pragma once
// Document responsibility of one record: who registered, performed and
// approved it and when (its RESPDOC row). The frame sets the record in
// NombreTablaResponsabilidad / ClaveTablaResponsabilidad, creates the form
// by class name (register it with RegisterClass<TfGENERESP>()), shows it
// modally when MostrarResponsabilidadDocumental and frees it. The
// registration part is written while the form is created.
#include "genew/frame/GENEINIC_Responsabilidad.h"
#include "platform/rtl/TStringList.h"
#include "platform/ui/TForm.h"

#include <QString>

class TButton;
class TDataSet;
class TEdit;
class TKVODataSource;
class TKVOTable;
class TPanel;

// Where the window was when it last closed (0, 0: centred on the screen).
inline int PosicionXResponsabilidad = 0;
inline int PosicionYResponsabilidad = 0;

class TfGENERESP : public TForm {
    Q_OBJECT
    Q_PROPERTY(bool MostrarResponsabilidadDocumental MEMBER MostrarResponsabilidadDocumental)
public:
    explicit TfGENERESP(TComponent* owner = nullptr);
    ~TfGENERESP() override;

    // Set by the creation: something besides the registration is asked.
    bool MostrarResponsabilidadDocumental = false;

    TKVOTable* Operario;
    TKVOTable* Table1;
    TKVODataSource* DataSource1;
    TPanel* PanelRegistradoPor;
    TPanel* PanelRealizadoPor;
    TPanel* PanelAprobadoPor;
    // The operator boxes show the operator's name; the date boxes the date.
    TEdit* DBEditRegistradoPor;
    TEdit* DBEditFechaRegistro;
    TEdit* DBEditRealizadoPor;
    TEdit* DBEditFechaRealizacion;
    TEdit* DBEditAprobadoPor;
    TEdit* DBEditFechaAprobacion;
    TButton* pbAsignar_RealizadoPor;
    TButton* pbCancelar_RealizadoPor;
    TButton* pbAsignar_AprobadoPor;
    TButton* pbCancelar_AprobadoPor;
    TButton* pbGrabar;
    TButton* pbCancelar;

    // The record's row, by its key and else by its key followed by "|".
    bool BuscarResponsabilidad();
    // Code equal to one item of a comma list.
    static bool OperarioEnLista(int Codigo, const QString& Lista);
    // "(Codigo=1) OR (Codigo=2)" for "1,2"; items that are no code are left out.
    static QString FiltroOperarios(const QString& Lista);
    // Operators outside their role's list are refused (warned); Rol
    // "RealizadoPor" or "AprobadoPor", empty at saving (both roles, and a
    // date whose operator is 0 is cleared).
    bool ValidarOperarios(const QString& Rol);

public slots:
    void pbGrabarClick();
    void pbCancelarClick();
    void pbAsignar_RealizadoPorClick();
    void pbAsignar_AprobadoPorClick();
    void pbCancelar_RealizadoPorClick();
    void pbCancelar_AprobadoPorClick();
    void BuscarDatosDBEdit(TComponent* Sender);

private:
    void FormCreate();
    void FormShow();
    void FormClose();
    void Table1CalcFields(TDataSet* DataSet);
    void MostrarDatos();
    // A typed date into its field; false (warned) when it is no date.
    bool DBEditFechaExit(TEdit* Caja);
    // A requested field: its box is editable.
    bool Solicitado(const QString& Campo) const;
    TEdit* CajaDe(const QString& Campo) const;
    bool EnEdicion() const;
    void PonerEnEdicion();
    void Asignar(const QString& Rol);
    void Desasignar(const QString& Rol);
    QString ListaDe(const QString& Rol) const;
    void Cerrar(int Resultado);

    QString NombreTabla;
    TStringList ListaCamposSolicitados;
    QString OperariosPorDefectoRealizadoPor;
    QString OperariosPorDefectoAprobadoPor;
    // The current user's operator (0: none).
    int OperarioUsuario = 0;
    bool RegistroNuevo = false;
    bool MostrandoDatos = false;
};

inline TfGENERESP* fGENERESP = nullptr;
