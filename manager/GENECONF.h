#pragma once
// The application configuration: captions and commands of the five special
// applications of the launcher (the one row of CONFAPLI). Saving offers to
// restart the manager, so that the launcher shows the new values.
#include "platform/ui/TForm.h"

#include <array>

class TButton;
class TDBEdit;
class TKVODataSource;
class TKVOTable;
class TLabel;
class TOpenDialog;
class TPageControl;
class TPanel;
class TTabSheet;

class TfGENECONF : public TForm {
    Q_OBJECT
public:
    explicit TfGENECONF(TComponent* owner = nullptr);
    ~TfGENECONF() override;

    TPageControl* PageControl1 = nullptr;
    TTabSheet* PaginaGeneral = nullptr;
    // Index 1..5 (0 unused).
    std::array<TDBEdit*, 6> EditNombreApEspecial{};
    std::array<TDBEdit*, 6> EditEjecutableApEspecial{};
    std::array<TButton*, 6> pbExaminar{};
    TPanel* PanelControl = nullptr;
    TButton* pbGrabar = nullptr;
    TButton* pbCancelar = nullptr;
    TButton* pbRestablecer = nullptr;
    TButton* pbAyuda = nullptr;
    TKVOTable* Table1 = nullptr;
    TKVODataSource* DataSource1 = nullptr;
    TOpenDialog* OpenDialog1 = nullptr;

    // The default caption of special application n.
    static QString NombreDefecto(int n);

public slots:
    void FormShow(TComponent* Sender = nullptr);
    void FormActivate(TComponent* Sender = nullptr);
    void FormKeyDown(TComponent* Sender, int& Key, TShiftState Shift);
    void FormKeyPress(TComponent* Sender, QChar& Key);
    void pbGrabarClick(TComponent* Sender = nullptr);
    void pbCancelarClick(TComponent* Sender = nullptr);
    void pbRestablecerClick(TComponent* Sender = nullptr);
    void pbExaminarClick(TComponent* Sender);
    void pbAyudaClick(TComponent* Sender = nullptr);
    void BuscarDatosDBEdit(TComponent* Sender = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void FormCreate();
    void PonerEnEdicion();
};

inline TfGENECONF* fGENECONF = nullptr;
