#pragma once
// Helpers shared by the test programs.
#include <QString>
#include <ostream>

// Readable QString values in failed assertions.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

inline const QString CRLF = QStringLiteral("\r\n");
