/*
 * Keeps two copies of the connection settings in step, the lines of Params and the array behind
 * the named properties, and derives the ADO connection string from the lines. A property setter
 * goes through Asignar into the lines; a change of the lines, from there or from outside, reaches
 * ParamsChange, which updates the array and sets the string. While connected, a change that would
 * alter the string is undone and raised as an error.
 */
#include "genew/kvo/KVODatabase.h"

#include "genew/kvo/KVOHelpers.h"

const std::array<QString, TKVODatabase::kNumClaves>& TKVODatabase::Claves()
{
    // The order must follow TClave, whose values index this array and m_valores.
    static const std::array<QString, kNumClaves> claves = {
        QStringLiteral("ALIAS NAME"), QStringLiteral("DATABASE NAME"), QStringLiteral("DRIVER NAME"),
        QStringLiteral("SERVER NAME"), QStringLiteral("USER NAME"), QStringLiteral("HOST NAME"),
        QStringLiteral("PASSWORD"), QStringLiteral("AUTENTICACION WINDOWS"),
    };
    return claves;
}

TKVODatabase::TKVODatabase(TComponent* owner) : TADOConnection(owner)
{
    for (int i = kAlias; i <= kPassword; ++i)
        m_params.Add(Claves()[i] + u'=');
    // Connected after the lines, so creating builds no connection string.
    m_params.OnChanging = [this]() {
        if (!m_restaurando)
            m_anteriores = m_params.Lines();
    };
    m_params.OnChange = [this]() { ParamsChange(); };
    SetLoginPrompt(false);
}

TKVODatabase::~TKVODatabase()
{
    m_restaurando = true;
}

void TKVODatabase::Asignar(TClave clave, const QString& value)
{
    // Stored before the line is written: SetValues fires ParamsChange, which then finds both
    // copies equal and does not call back here.
    m_valores[clave] = value;
    if (m_params.Values(Claves()[clave]) != value)
        m_params.SetValues(Claves()[clave], value);
}

void TKVODatabase::ParamsChange()
{
    if (m_restaurando)
        return;
    // An open connection cannot take another string: the parameters go back
    // to what they were, so they never name a database the connection is not on.
    if (Connected() && GetConnectionString() != ConnectionString()) {
        // Silences both handlers, so Clear and AddStrings neither overwrite m_anteriores nor start
        // another check; it is lowered before DatabaseError raises, or later changes would go
        // unnoticed.
        m_restaurando = true;
        m_params.BeginUpdate();
        m_params.Clear();
        m_params.AddStrings(m_anteriores);
        m_params.EndUpdate();
        // Asignar may already have stored the refused value, so the array is read back from the
        // restored lines.
        for (int i = 0; i < kNumClaves; ++i)
            m_valores[i] = m_params.Values(Claves()[i]);
        m_restaurando = false;
        DatabaseError(ADOText::ObjectOpen);
    }
    for (int i = 0; i < kNumClaves; ++i) {
        const TClave clave = static_cast<TClave>(i);
        const QString valor = m_params.Values(Claves()[clave]);
        if (valor != m_valores[clave])
            Asignar(clave, valor);
    }
    SetConnectionString(GetConnectionString());
}

QString TKVODatabase::GetConnectionString() const
{
    return CadenaConexionDeParametros(&m_params);
}

void TKVODatabase::SetTransIsolation(TTransIsolation value)
{
    m_transIsolation = value;
    switch (value) {
    case tiDirtyRead: SetIsolationLevel(ilReadUncommitted); break;
    case tiRepeatableRead: SetIsolationLevel(ilRepeatableRead); break;
    case tiReadCommitted: SetIsolationLevel(ilReadCommitted); break;
    }
}

void TKVODatabase::StartTransaction()
{
    BeginTrans();
}

void TKVODatabase::Commit()
{
    CommitTrans();
}

void TKVODatabase::Rollback()
{
    RollbackTrans();
}
