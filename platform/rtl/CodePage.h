#pragma once
// Windows-1252, the code page of the original program's text files.
// The five bytes the code page leaves undefined (0x81 0x8D 0x8F 0x90 0x9D)
// map to the C1 controls of the same value, so any byte string round-trips.
#include <QByteArray>
#include <QString>

QString FromWindows1252(const QByteArray& bytes);
// Characters with no Windows-1252 byte become '?'.
QByteArray ToWindows1252(const QString& text);
// True when every character of the text has a Windows-1252 byte.
bool IsWindows1252(const QString& text);

// Text of a file as the platform's text readers take it: a byte-order mark
// decides; otherwise UTF-8 when the bytes are valid UTF-8, else Windows-1252.
QString DecodeText(const QByteArray& bytes);
