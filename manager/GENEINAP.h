#pragma once
// The entry of application incidents by hand (INCAPLIC of the general
// database): a record panel of the standard maintenance form, with the
// printing of the current incident.
#include "manager/MantenimientoEstandar.h"

class TDBComboBox;
class TDBMemo;

class TfGENEINAP : public TfMantenimientoEstandar {
    Q_OBJECT
public:
    explicit TfGENEINAP(TComponent* owner = nullptr);
    ~TfGENEINAP() override;

    static const QStringList& SistemasOperativos();
    static const QStringList& Aplicaciones();

    TDBEdit* EditNumeroIncidencia = nullptr;
    TDBEdit* EditFecha = nullptr;
    TDBEdit* EditHora = nullptr;
    TDBEdit* EditCodigoUsuario = nullptr;
    TDBEdit* EditCodigoEmpresa = nullptr;
    TDBMemo* EditDescripcion = nullptr;
    TDBMemo* EditCondiciones = nullptr;
    TDBComboBox* EditSistemaOperativo = nullptr;
    TDBEdit* EditNumeroUsuariosActivos = nullptr;
    TDBComboBox* EditAplicacion = nullptr;
    TDBEdit* EditPrograma = nullptr;
    TDBMemo* EditObservaciones = nullptr;
    TButton* pbImprimir = nullptr;

public slots:
    void pbImprimirClick(TComponent* Sender = nullptr);

protected:
    void FormCreatePropio() override;
    void ValoresDefecto() override;
};

inline TfGENEINAP* fGENEINAP = nullptr;
