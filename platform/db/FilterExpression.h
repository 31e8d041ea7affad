#pragma once
// The dataset's filter text: comparisons of fields with literals or other
// fields (= <> < > <= >=, LIKE with % or * and _, IS [NOT] NULL) joined by
// AND, OR, NOT and parentheses. Texts in single quotes (quotes doubled);
// numbers with "." or "," decimals; a text ending in "*" compared with =
// matches as a prefix unless foNoPartialCompare.
#include "platform/db/DB.h"
#include "platform/rtl/Variant.h"

#include <QString>
#include <memory>

class TDataSet;

class TFilterExpression {
public:
    // Raises EDatabaseError on a malformed text or an unknown field.
    static std::unique_ptr<TFilterExpression> Parse(const QString& text, const TDataSet* dataSet);
    ~TFilterExpression();

    // Against the record the dataset's fields read now.
    bool Evaluate(TFilterOptions options) const;

    struct Node;

private:
    TFilterExpression() = default;
    std::unique_ptr<Node> m_root;
};
