#pragma once
// Fixtures of the table tests: the table with its inner parts in reach, a
// grid and a data source standing in for the suite's, and a frame with its
// company connection on a data folder of the embedded engine.
#include "KvoTestSupport.h"
#include "genew/common/VariablesGlobales.h"
#include "genew/kvo/KVODatabase.h"
#include "genew/kvo/KVOTable.h"
#include "platform/rtl/FormatSettings.h"

#include <memory>

class TTablaPrueba : public TKVOTable {
public:
    using TKVOTable::TKVOTable;
    using TKVOTable::CalcularEsIndiceUnico;
    using TKVOTable::CargarIndicesTabla;
    using TKVOTable::CondicionDesde;
    using TKVOTable::CondicionLocate;
    using TKVOTable::CondicionRango;
    using TKVOTable::CondicionSiguienteAnterior;
    using TKVOTable::ConstruirSQL;
    using TKVOTable::EsPrimerRegistro;
    using TKVOTable::EsUltimoRegistro;
    using TKVOTable::SinRegistrosAnteriores;
    using TKVOTable::SinRegistrosPosteriores;

    TStringList& Nombres() { return NombresCamposIndice; }
    TStringList& Tipos() { return TiposCamposIndice; }
    TStringList& Indices() { return ListaCamposIndices; }
    QString& Rango() { return Range; }
    bool& Unico() { return EsIndiceUnico; }
    const QString& Bloque() const { return NumRegistrosBloque; }
    TADOQuery* Aux() { return ADOQueryAux; }
    bool Borrando() const { return Eliminando; }

    // An index given by hand, for texts built without a server.
    void Indice(const QStringList& nombres, const QStringList& tipos, bool unico = true)
    {
        Indices().SetText(QStringLiteral("X_Clave1=X"));
        Nombres().SetText(nombres.join(QStringLiteral("\r\n")));
        Tipos().SetText(tipos.join(QStringLiteral("\r\n")));
        Unico() = unico;
    }
    // The value of one field of the current record.
    QString Valor(const QString& campo) { return FieldByName(campo)->AsString(); }
};

class TGridPrueba : public TKVOGridTabla {
public:
    bool visible = true;
    bool multi = false;
    int filas = 8;
    bool GridVisible() const override { return visible; }
    bool MultiSeleccion() const override { return multi; }
    int FilasVisibles() const override { return filas; }
};

// The suite's data source as far as its tables see it; a master applies
// its values to its details through SetRange.
class TFuentePrueba : public TDataSource, public TKVOEnlaceFuente {
public:
    using TDataSource::TDataSource;
    TGridPrueba* grid = nullptr;
    int detallesActualizados = 0;
    TKVOGridTabla* GridTabla() const override { return grid; }
    void actualizarTableDetail(TKVOTable* TableDetail) override
    {
        ++detallesActualizados;
        std::vector<TVarRec> valores;
        for (const QString& campo : TableDetail->MasterFields().split(u';'))
            valores.emplace_back(DataSet()->FieldByName(campo)->AsString());
        TableDetail->AplicandoMasterDetail = true;
        TableDetail->SetRange(valores, valores);
        TableDetail->AplicandoMasterDetail = false;
    }
};

// The window of rows a grid of n visible rows shows, as the values of one field.
class TVentanaPrueba : public TDataLink {
public:
    TVentanaPrueba(TDataSource* fuente, int filas)
    {
        SetBufferCount(filas);
        SetDataSource(fuente);
    }
    QStringList Filas(const QString& campo)
    {
        QStringList filas;
        const int actual = ActiveRecord();
        for (int i = 0; i < RecordCount(); ++i) {
            SetActiveRecord(i);
            filas << DataSet()->FieldByName(campo)->AsString();
        }
        SetActiveRecord(actual);
        return filas;
    }
};

// The application root with the frame and its company connection
// "Database" on catalog EMPRESA1, and a form that owns the tables.
class EntornoTablas {
public:
    EntornoTablas()
    {
        FormatSettings() = TFormatSettings::Spanish();
        carpeta.CrearBaseDatos(QStringLiteral("EMPRESA1"));
        marco = new TNonVisualComponent(&raiz);
        marco->SetName(QStringLiteral("fGENEINIC"));
        database = new TKVODatabase(marco);
        database->SetName(QStringLiteral("Database"));
        database->Params().SetValues(QStringLiteral("DRIVER NAME"), QStringLiteral("SQLite"));
        database->Params().SetValues(QStringLiteral("SERVER NAME"), carpeta.Ruta());
        database->Params().SetValues(QStringLiteral("DATABASE NAME"), QStringLiteral("EMPRESA1"));
        database->FormatoFechaSQL = QStringLiteral("mm/dd/yyyy");
        database->Open();
        formulario = new TNonVisualComponent(&raiz);
        formulario->SetName(QStringLiteral("fPRUEBA"));
    }
    ~EntornoTablas() { FormatoFechaSQLActivo.clear(); }

    TTablaPrueba* Tabla(const QString& nombre)
    {
        auto* t = new TTablaPrueba(formulario);
        t->SetDatabaseName(QStringLiteral("EMPRESA1"));
        t->SetTableName(nombre);
        return t;
    }
    void Ejecutar(const QString& sql) { database->Execute(sql); }
    // Codigo 1..n, Nombre "T" and n + 1 - codigo in four digits (the second
    // index runs the other way), Importe codigo + 0.5; one transaction.
    void CrearClientes(int n)
    {
        Ejecutar(QStringLiteral("CREATE TABLE dbo.CLIENTE (Codigo INTEGER DEFAULT 0, Nombre VARCHAR(40) DEFAULT '' "
                                "NULL, Importe DECIMAL(28,8) DEFAULT 0 NULL, Alta DATETIME NULL, "
                                "CONSTRAINT CLIENTE_Clave1 PRIMARY KEY (Codigo))"));
        Ejecutar(QStringLiteral("CREATE INDEX CLIENTE_Clave2 ON CLIENTE (Nombre, Codigo)"));
        database->BeginTrans();
        for (int i = 1; i <= n; ++i)
            Ejecutar(QStringLiteral("INSERT INTO CLIENTE (Codigo, Nombre, Importe) VALUES (%1, 'T%2', %1.5)")
                         .arg(i)
                         .arg(n + 1 - i, 4, 10, QLatin1Char('0')));
        database->CommitTrans();
    }

    CarpetaDatos carpeta;
    TNonVisualComponent raiz;
    TNonVisualComponent* marco = nullptr;
    TKVODatabase* database = nullptr;
    TNonVisualComponent* formulario = nullptr;
};
