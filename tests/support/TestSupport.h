#pragma once
// Helpers shared by the test programs.
#include "platform/rtl/Exceptions.h"

#include <QString>
#include <functional>
#include <ostream>
#include <string>

// Readable QString values in failed assertions.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

inline const QString CRLF = QStringLiteral("\r\n");

// The message of the exception an action raises, or "(sin excepción)".
inline std::string MensajeExcepcion(const std::function<void()>& accion)
{
    try {
        accion();
    } catch (const Exception& e) {
        return e.Message().toStdString();
    }
    return "(sin excepción)";
}
