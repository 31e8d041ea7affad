#pragma once
// Reading a delimited text ('...', [...], "...") where a doubled closing
// character stands for itself, as SQL, filters and connection strings write it.
#include <QString>

// From Pos (just after the opening character) up to the closing one: the
// text with doubled closers undoubled in Valor, Pos just after the closer.
// False when the text ends first (Pos is then at the end).
inline bool LeerDelimitado(const QString& Texto, qsizetype& Pos, QChar Cierre, QString& Valor)
{
    Valor.clear();
    const qsizetype n = Texto.size();
    while (Pos < n) {
        if (Texto[Pos] == Cierre) {
            if (Pos + 1 < n && Texto[Pos + 1] == Cierre) {
                Valor += Cierre;
                Pos += 2;
                continue;
            }
            ++Pos;
            return true;
        }
        Valor += Texto[Pos++];
    }
    return false;
}
