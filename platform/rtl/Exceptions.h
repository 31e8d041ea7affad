/*
 * Defines an exception family that carries its message as a QString and as UTF-8, so both Qt code
 * and handlers of std::exception can read it. The derived classes add no data, only a type to
 * catch and the name ClassName returns.
 */
#pragma once
// The platform's exception classes, with the English texts that the
// application's exception handler recognises and translates.
#include <QString>
#include <exception>
#include <string>

class Exception : public std::exception {
public:
    explicit Exception(QString message) : m_message(std::move(message)), m_utf8(m_message.toStdString()) {}
    const QString& Message() const noexcept { return m_message; }
    // Virtual, so a handler that catches a base by reference still gets the name of the class
    // thrown.
    virtual QString ClassName() const { return QStringLiteral("Exception"); }
    const char* what() const noexcept override { return m_utf8.c_str(); }

private:
    // Must stay declared before m_utf8: members are initialised in this order, and m_utf8 is built
    // from m_message after the parameter has been moved away.
    QString m_message;
    std::string m_utf8;
};

// The constructors are inherited, so each class made here needs a message.
#define QUORIX_EXCEPTION_CLASS(Name, Base)                                   \
    class Name : public Base {                                               \
    public:                                                                  \
        using Base::Base;                                                    \
        QString ClassName() const override { return QStringLiteral(#Name); } \
    };

// Silent exception: aborts the current operation without a message.
class EAbort : public Exception {
public:
    EAbort() : Exception(QStringLiteral("Operation aborted")) {}
    explicit EAbort(QString message) : Exception(std::move(message)) {}
    QString ClassName() const override { return QStringLiteral("EAbort"); }
};

// A base must come before its derived classes. A handler for EStreamError also catches EFOpenError
// and EFCreateError.
QUORIX_EXCEPTION_CLASS(EConvertError, Exception)
QUORIX_EXCEPTION_CLASS(EDatabaseError, Exception)
QUORIX_EXCEPTION_CLASS(EStringListError, Exception)
QUORIX_EXCEPTION_CLASS(EListError, Exception)
QUORIX_EXCEPTION_CLASS(EVariantError, Exception)
QUORIX_EXCEPTION_CLASS(EVariantTypeCastError, EVariantError)
QUORIX_EXCEPTION_CLASS(EInOutError, Exception)
QUORIX_EXCEPTION_CLASS(EArgumentException, Exception)
QUORIX_EXCEPTION_CLASS(EStreamError, Exception)
QUORIX_EXCEPTION_CLASS(EFOpenError, EStreamError)
QUORIX_EXCEPTION_CLASS(EFCreateError, EStreamError)

// Raises EAbort: the caller's operation stops and nothing is shown.
[[noreturn]] inline void Abort() { throw EAbort(); }
