#pragma once
// Static types of T-SQL expressions as the server gives them (literals,
// arithmetic under data type precedence, function results), so that the
// dialect layer can route decimals, conversions and divisions the server's way.
#include "platform/db/sqlite/SqlFunctions.h"

#include <QString>
#include <vector>

struct ExprType {
    SqlClass cls = SqlClass::Unknown;
    QString name; // server type name in lower case; "" when not known
    int precision = 0;
    int scale = 0;
    int size = 0; // characters of a text, bytes of a binary

    bool IsInteger() const;
    bool IsDecimal() const; // decimal, numeric, money, smallmoney
    bool IsFloat() const;
    bool IsExactNumber() const { return IsInteger() || IsDecimal(); }
    bool IsNational() const { return name.startsWith(u'n') && name != QLatin1String("numeric"); }
    // Precision and scale as an operand of decimal arithmetic.
    int DecPrecision() const;
    int DecScale() const;
    // Declared type as CAST writes it ("DECIMAL(38,8)", "VARCHAR(40)", "INT"); "" when not known.
    QString Decl() const;
};

ExprType TypeOfDecl(const QString& declaredType);
ExprType DecimalType(int precision, int scale);
ExprType NamedType(const char* declaredType); // "INT", "FLOAT", "DATETIME" ...

// Type of a numeric literal: int, numeric(p,s) from its digits, or float.
ExprType NumberLiteralType(const QString& text);

// Result of "a op b" (op: + - * / % & | ^ ||) under data type precedence; a
// text added to a number converts to the number's type.
ExprType ArithmeticType(const QString& op, const ExprType& a, const ExprType& b);

// Result of a built-in function (lower-case name) from its arguments' types.
ExprType FunctionResultType(const QString& name, const std::vector<ExprType>& args);
