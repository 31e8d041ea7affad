#pragma once
// Copying the active records of a table (with the lines of each header when
// asked) to the same tables of other companies, and choosing the companies
// of a consolidation. One form lives for the whole run (created at
// start-up, registered by class name); the maintenance forms call the
// CopiarRegistrosAOtrasEmpresas... methods with their tables.
#include "platform/ui/TForm.h"

#include <QList>
#include <QString>
#include <cstdint>

class QRadioButton;
class TButton;
class TCheckBox;
class TKVOTable;
class TLabel;
class TListBox;
class TPanel;

class TfGENECOPI : public TForm {
    Q_OBJECT
public:
    explicit TfGENECOPI(TComponent* owner = nullptr);
    ~TfGENECOPI() override;

    TLabel* LabelLista;
    // Item 0 "Todas", then the companies' names (codes in CodigosEmpresas).
    TListBox* ListaEmpresas;
    TPanel* PanelEmpresaOrigen;
    TLabel* LabelEmpresaOrigen;
    TLabel* EditEmpresaOrigen;
    TPanel* PanelMetodo;
    TLabel* LabelMetodo;
    QRadioButton* AgregarYSustituir;
    QRadioButton* Agregar;
    QRadioButton* Sustituir;
    TCheckBox* MantenerConsistencia;
    TPanel* PanelBotones;
    TButton* pbConforme;
    TButton* pbCancelar;
    // EMPRESA of the general database, open while a list is prepared.
    TKVOTable* Empresa;
    // The target table, pointed at a company for each copy.
    TKVOTable* TablaDestino;

    // The method panel's designed height; without line tables it is shown
    // 30 pixels lower.
    int16_t AlturaPanelMetodo = 0;
    // The code of each company item (item 0, "Todas", is 0).
    QList<int> CodigosEmpresas;

    // Opciones "SinPreguntar" skips the two confirmations.
    void CopiarRegistrosAOtrasEmpresas(TKVOTable* Tabla, const QString& Opciones = QString());
    // A header table and its line tables (detail tables of the header).
    void CopiarRegistrosAOtrasEmpresasCabLin(TKVOTable* Tabla1, TKVOTable* Tabla2);
    void CopiarRegistrosAOtrasEmpresasCabLin2(TKVOTable* Tabla1, TKVOTable* Tabla2, TKVOTable* Tabla3);
    void CopiarRegistrosAOtrasEmpresasCabLin3(TKVOTable* Tabla1, TKVOTable* Tabla2, TKVOTable* Tabla3,
                                              TKVOTable* Tabla4);
    void CopiarRegistrosAOtrasEmpresasCabLin4(TKVOTable* Tabla1, TKVOTable* Tabla2, TKVOTable* Tabla3,
                                              TKVOTable* Tabla4, TKVOTable* Tabla5);
    void CopiarRegistrosAOtrasEmpresasCabLin5(TKVOTable* Tabla1, TKVOTable* Tabla2, TKVOTable* Tabla3,
                                              TKVOTable* Tabla4, TKVOTable* Tabla5, TKVOTable* Tabla6);
    void CopiarRegistrosAOtrasEmpresasCabLin6(TKVOTable* Tabla1, TKVOTable* Tabla2, TKVOTable* Tabla3,
                                              TKVOTable* Tabla4, TKVOTable* Tabla5, TKVOTable* Tabla6,
                                              TKVOTable* Tabla7);
    void EjecutarCopiaRegistros(TKVOTable* Tabla, const QList<TKVOTable*>& Lineas, const QString& Opciones);
    // The header-and-lines copy that keeps them consistent: each header's
    // replacement (or addition) by SQL, then its lines only when it was
    // written. False after an error (told), which stops the whole copy.
    bool CopiarRegistrosSQL(int CodigoEmpresa, TKVOTable* Tabla, const QList<TKVOTable*>& Lineas);
    // The consolidation's choice: the codes chosen in list order (the
    // current company can be one); empty when cancelled or none chosen.
    QList<int> SeleccionarEmpresas();

private:
    void FormCreate();
    void FormShow();
    // Fills the list with the companies allowed to the user's profile;
    // the current company's name.
    QString LlenarListaEmpresas(bool IncluirActual);
    // The codes of the selected items ("Todas": all of them).
    QList<int> EmpresasSeleccionadas() const;
    // The copy of one company by table components; false after an error.
    bool CopiarAEmpresa(int CodigoEmpresa, TKVOTable* Tabla, const QList<TKVOTable*>& Lineas, const QString& Modo);
    // TablaDestino on the company's table; false (with the cause) when it
    // cannot be opened.
    bool AbrirDestino(int CodigoEmpresa, const QString& NombreTabla, QString& Motivo);
    void AvisarError(int CodigoEmpresa, const QString& Motivo);
    QString ModoElegido() const;
};

inline TfGENECOPI* fGENECOPI = nullptr;

// The consolidation's company choice through the form (empty without it),
// what the program installs in TModuloDatos::SeleccionarEmpresasAConsolidar.
QList<int> SeleccionarEmpresasAConsolidar();
