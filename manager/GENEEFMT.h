#pragma once
// The e-mail formats of a company (table EMAILFMT): subject, body and
// attachment prefix per language, document type, sending mode and text
// format, with a test mail, the body's import and export, and duplication.
#include "manager/MantenimientoEstandar.h"

class TDBComboBox;
class TDBMemo;
class TSpeedButton;

class TfGENEEFMT : public TfMantenimientoEstandar {
    Q_OBJECT
public:
    explicit TfGENEEFMT(TComponent* owner = nullptr);
    ~TfGENEEFMT() override;

    // The process whose right lets a user change the formats.
    static QString ProcesoModificacion() { return QStringLiteral("Modificar Formato Correos Electrónicos"); }
    // The document types every list starts with.
    static const QStringList& TiposDocumento();

    // False when no company was chosen (or it has no row): the form closed
    // unshown.
    bool EmpresaElegida() const { return m_empresaElegida; }
    // The help topic (F1): the caption after the company's abbreviation.
    QString TemaAyuda() const;

    TPanel* P2 = nullptr;
    TPanel* P1Botones = nullptr;
    TDBEdit* EditCodigo = nullptr;
    TDBComboBox* EditTipoDocumento = nullptr;
    TDBComboBox* EditModo = nullptr;
    TDBComboBox* EditFormato = nullptr;
    TDBComboBox* EditIdioma = nullptr;
    TDBEdit* EditAsunto = nullptr;
    TDBEdit* EditPrefijoDocumento = nullptr;
    TDBMemo* EditCuerpo = nullptr;
    TSpeedButton* pbPrevisualizar_Simular = nullptr;
    TSpeedButton* pbImportar = nullptr;
    TSpeedButton* pbExportar = nullptr;
    TSpeedButton* pbDuplicar = nullptr;

public slots:
    void pbPrevisualizar_SimularClick(TComponent* Sender = nullptr);
    void pbImportarClick(TComponent* Sender = nullptr);
    void pbExportarClick(TComponent* Sender = nullptr);
    void pbDuplicarClick(TComponent* Sender = nullptr);

public:
    void Table1AfterPost(TDataSet* DataSet) override;

protected:
    void FormCreatePropio() override;
    bool ValidarRegistro() override;
    void ValoresDefecto() override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The blank-code check; false (warned) when the code is empty.
    bool CodigoNoVacio(const QString& Codigo) const;
    bool m_empresaElegida = false;
};

inline TfGENEEFMT* fGENEEFMT = nullptr;
