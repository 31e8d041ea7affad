#pragma once
// Character-set converter: replaces, in place, each text of an equivalence
// table by its replacement in the text columns of the chosen tables of the
// chosen databases, one UPDATE ... REPLACE per database, table, column and
// equivalence, under a case- and accent-sensitive collation.
#include "platform/ui/TForm.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class QPlainTextEdit;
class QRadioButton;
class TADOQuery;
class TButton;
class TLabel;
class TListBox;
class TStatusBar;
class TStringGrid;

class TfGENECCHR : public TForm {
    Q_OBJECT
public:
    explicit TfGENECCHR(TComponent* owner = nullptr);
    ~TfGENECCHR() override;

    TLabel* lbAviso = nullptr;
    TStringGrid* TablaEquivalencias = nullptr;
    TListBox* BasesDeDatos = nullptr;
    QRadioButton* TodasLasTablas = nullptr;
    QRadioButton* SoloLasTablasIndicadas = nullptr;
    QPlainTextEdit* TablasAProcesar = nullptr;
    QRadioButton* TodosLosAlfanumericos = nullptr;
    QRadioButton* SoloConElNombre = nullptr;
    QPlainTextEdit* CamposAProcesar = nullptr;
    TButton* pbProcesar_IniciarConversion = nullptr;
    TButton* pbSalir = nullptr;
    TStatusBar* StatusBar1 = nullptr;
    TADOQuery* ADOQuery = nullptr; // on msdb, no time-out

    static constexpr int kFilas = 255;

    // The equivalences up to the first row whose two cells are empty.
    QList<QPair<QString, QString>> Equivalencias() const;
    // "Anterior;Nuevo" lines: up to the first empty line and 255 lines.
    void ImportarEquivalencias(const QString& Archivo);
    bool ExportarEquivalencias(const QString& Archivo) const;
    // The application's databases (model alias and general) or all of them.
    void ListaBasesDatos(bool SoloAplicacion);
    // The configured collation made case- and accent-sensitive.
    static QString IntercalacionTrabajo();
    // The statement of one database, table, column and equivalence.
    static QString SentenciaConversion(const QString& BaseDatos, const QString& Tabla, const QString& Campo,
                                       const QString& Anterior, const QString& Nuevo, const QString& Version);
    // Asks, then converts; the first failing statement stops it.
    void IniciarConversion();

public slots:
    void ProcesarTablasClick(TComponent* Sender);
    void ProcesarCamposClick(TComponent* Sender);
    void Inicializarlatabla1Click(TComponent* Sender);
    void ImportarDesdeTablaClick(TComponent* Sender);
    void ExportarATablaClick(TComponent* Sender);
    void AgregarunaBasedeDatosquenoestenlalista1Click(TComponent* Sender);
    void Crearlalistasoloconlasbasesdedatosdelaaplicacin1Click(TComponent* Sender);
    void pbProcesar_IniciarConversionClick(TComponent* Sender);
    void pbSalirClick(TComponent* Sender);

private:
    void Estado(const QString& Texto);
};
