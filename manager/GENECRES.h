#pragma once
// Which document-responsibility fields each company table asks for (table
// CONFRESP): the requested and available RESPDOC fields side by side, and
// the default operators of the performing and approving roles.
#include "manager/MantenimientoEstandar.h"

class TDBComboBox;
class TDBMemo;
class TListBox;
class TPopupMenu;

class TfGENECRES : public TfMantenimientoEstandar {
    Q_OBJECT
public:
    explicit TfGENECRES(TComponent* owner = nullptr);
    ~TfGENECRES() override;

    // False when no company was chosen (or it has no row): the form closed
    // unshown.
    bool EmpresaElegida() const { return m_empresaElegida; }
    // The help topic (F1): the caption after the company's abbreviation.
    QString TemaAyuda() const;

    TPanel* Panel3 = nullptr;
    TDBComboBox* EditNombreTabla = nullptr;
    TListBox* ListaCamposSolicitados = nullptr;
    TListBox* ListaCamposDisponibles = nullptr;
    TButton* pbANoAccesibles = nullptr;      // ">"
    TButton* pbANoAccesiblesTodo = nullptr;  // ">>"
    TButton* pbAAccesibles = nullptr;        // "<"
    TButton* pbAAccesiblesTodo = nullptr;    // "<<"
    TDBMemo* EditCamposSolicitados = nullptr; // hidden
    TPopupMenu* PopupMenu1 = nullptr;
    TMenuItem* AsignarOperariosporDefecto1 = nullptr;
    TKVOTable* Table2 = nullptr; // RESPDOC, for its columns

public slots:
    void pbANoAccesiblesClick(TComponent* Sender = nullptr);
    void pbANoAccesiblesTodoClick(TComponent* Sender = nullptr);
    void pbAAccesiblesClick(TComponent* Sender = nullptr);
    void pbAAccesiblesTodoClick(TComponent* Sender = nullptr);
    void AsignarOperariosporDefecto1Click(TComponent* Sender = nullptr);
    void pbConformeClick(TComponent* Sender = nullptr);
    void pbRefrescarClick(TComponent* Sender = nullptr);

public:
    void DataSource1DataChange(TComponent* Sender, TField* Field);
    void DataSource1StateChange(TComponent* Sender = nullptr);

protected:
    void FormCreatePropio() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void LlenarListas();
    void Mover(TListBox* Origen, TListBox* Destino, bool Todas);
    void EstadoBotonesListas();
    bool PonerEnEdicion();
    void VolcarSolicitados();

    bool m_empresaElegida = false;
    TDataSetState m_estadoListas = dsInactive;
};

inline TfGENECRES* fGENECRES = nullptr;
