#pragma once
// The maintenance of the installation's companies (EMPRESA of the general
// database): a new company gets its database built by the update wizard
// run unshown; deleting one may drop its database.
#include "manager/MantenimientoEstandar.h"

class TADOQuery;

class TfGENEEMPR : public TfMantenimientoEstandar {
    Q_OBJECT
public:
    explicit TfGENEEMPR(TComponent* owner = nullptr);
    ~TfGENEEMPR() override;

    // Runs DROP DATABASE on a connection of its own to "master".
    TADOQuery* Query1 = nullptr;

    void Table1AfterPost(TDataSet* DataSet) override;
    // Published, so the frame leaves it in place of its standard one.
    Q_INVOKABLE void Table1BeforeDelete(TComponent* Sender = nullptr);
    // The ellipsis of the Configuracion column: the memo editor.
    void DBGrid1EditButtonClick(TComponent* Sender = nullptr);

protected:
    void FormCreatePropio() override;
    bool ValidarRegistro() override;

private:
    // Builds the new company's database with the update wizard.
    void CrearElementosBaseDatos(int Codigo);
};

inline TfGENEEMPR* fGENEEMPR = nullptr;
