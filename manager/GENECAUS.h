#pragma once
// The maintenance of the user-defined fields (CAMPOUSR of the general
// database): extra columns the frame appends to company tables when it
// creates or rebuilds them. A grid of the standard maintenance form.
#include "manager/MantenimientoEstandar.h"

#include <QStringList>

class TfGENECAUS : public TfMantenimientoEstandar {
    Q_OBJECT
public:
    explicit TfGENECAUS(TComponent* owner = nullptr);
    ~TfGENECAUS() override;

    // Opened by its table and never used.
    TKVOTable* Empresa = nullptr;
    // The company tables of the structure definition, sorted.
    QStringList TablasDisponibles;

    void Table1AfterPost(TDataSet* DataSet) override;

protected:
    void FormCreatePropio() override;
    bool ValidarColumna(int Columna) override;
    bool ValidarRegistro() override;
    void ValoresDefecto() override;
    QString AvisoCierre() const override;

private:
    bool ValidarNombreCampo();
    void AjustarLongitud();
    bool ValidarLongitud();
    bool ValidarNombreRepetido();
    bool ValidarPickList(int Columna);
    bool EnValidacion() const;
};

inline TfGENECAUS* fGENECAUS = nullptr;
