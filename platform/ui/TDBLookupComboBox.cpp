/*
 * Fills a combo box from a second dataset and ties the chosen row to a key. RefreshList reads the
 * rows into two parallel lists, the item texts and m_keys, so an item's index is also its key's
 * index. SelectKey turns m_keyValue into an index, and Choose turns a picked index into a key,
 * written to the bound field or, without one, to m_keyValue.
 */
#include "platform/ui/TDBLookupComboBox.h"

#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "platform/ui/TQuorixApplication.h"

namespace {

// Keys read from different columns may differ in type (7 and "7").
bool MismaClave(const Variant& a, const Variant& b)
{
    // A null or empty key matches nothing, not even another null, so a null field selects no row.
    if (a.IsNull() || a.IsEmpty() || b.IsNull() || b.IsEmpty())
        return false;
    if (a.IsNumeric() && b.IsNumeric())
        return a.AsFloat() == b.AsFloat();
    return a.AsString() == b.AsString();
}

} // namespace

// The list follows the list dataset's rows, not its cursor.
class TDBLookupComboBox::TListLink : public TDataLink {
public:
    explicit TListLink(TDBLookupComboBox* combo) : m_combo(combo) {}

protected:
    void ActiveChanged() override { m_combo->RefreshList(); }
    void DataSetChanged() override { m_combo->RefreshList(); }
    // Moving the list's cursor changes neither the rows nor their keys.
    void DataSetScrolled(int) override {}
    void LayoutChanged() override { m_combo->RefreshList(); }
    void RecordChanged(TField*) override {}

private:
    TDBLookupComboBox* m_combo;
};

TDBLookupComboBox::TDBLookupComboBox(TComponent* owner, QWidget* parent)
    : QComboBox(parent), TComponent(this, owner), m_listLink(new TListLink(this))
{
    setEditable(false);
    m_link.OnDataChange = [this] { ShowField(); };
    // Qt emits activated for the user's choices, not for setCurrentIndex, so SelectKey does not
    // lead back into Choose.
    connect(this, qOverload<int>(&QComboBox::activated), this, [this](int index) { Choose(index); });
}

TDBLookupComboBox::~TDBLookupComboBox()
{
    delete m_listLink;
}

TDataSource* TDBLookupComboBox::ListSource() const { return m_listLink->DataSource(); }

void TDBLookupComboBox::SetListSource(TDataSource* value)
{
    m_listLink->SetDataSource(value);
    RefreshList();
}

void TDBLookupComboBox::SetKeyField(const QString& value)
{
    m_keyField = value;
    RefreshList();
}

void TDBLookupComboBox::SetListField(const QString& value)
{
    m_listField = value;
    RefreshList();
}

void TDBLookupComboBox::SetKeyValue(const Variant& value)
{
    m_keyValue = value;
    SelectKey();
}

void TDBLookupComboBox::SelectKey()
{
    // The first match wins: with keys 3, 7, 7 and value 7 the index is 1. Without a match the
    // index is -1, but m_keyValue stays, so a later RefreshList can still find its row.
    int indice = -1;
    for (size_t i = 0; i < m_keys.size(); ++i)
        if (MismaClave(m_keys[i], m_keyValue)) {
            indice = static_cast<int>(i);
            break;
        }
    m_showing = true;
    setCurrentIndex(indice);
    m_showing = false;
}

void TDBLookupComboBox::RefreshList()
{
    TDataSet* ds = m_listLink->DataSet();
    // A list dataset being edited is read once it is browsing again.
    if (ds && m_listLink->Active() && ds->State() != dsBrowse)
        return;
    m_showing = true;
    clear();
    m_keys.clear();
    m_showing = false;
    TField* clave = (ds && m_listLink->Active()) ? ds->FindField(m_keyField) : nullptr;
    if (clave) {
        // "Name;City" gives "Name"; an unknown field falls back to showing the key itself.
        TField* lista = ds->FindField(m_listField.section(u';', 0, 0).trimmed());
        if (!lista)
            lista = clave;
        // A window as large as the rows held: every row is read in place,
        // the list's cursor does not move and no scroll event fires.
        m_listLink->SetBufferCount(ds->RecordCount());
        QStringList textos;
        const int filas = m_listLink->RecordCount();
        try {
            for (int i = 0; i < filas; ++i) {
                m_listLink->SetActiveRecord(i);
                textos << lista->DisplayText();
                m_keys.push_back(clave->Value());
            }
        } catch (...) {
            m_listLink->SetActiveRecord(-1);
            // The combo is already cleared and the texts are not yet added, so the keys must go
            // too to keep both lists the same length.
            m_keys.clear();
            throw;
        }
        m_listLink->SetActiveRecord(-1);
        m_showing = true;
        addItems(textos);
        m_showing = false;
    }
    SelectKey();
}

void TDBLookupComboBox::ShowField()
{
    TField* campo = m_link.Field();
    SetKeyValue(campo ? campo->Value() : Variant::Null());
}

void TDBLookupComboBox::Choose(int index)
{
    if (m_showing || index < 0 || index >= static_cast<int>(m_keys.size()))
        return;
    // A copy, not a reference: a RefreshList set off by the edit or the write would clear m_keys.
    const Variant clave = m_keys[static_cast<size_t>(index)];
    if (m_link.ReadOnly()) {
        // The combo already shows the user's pick; this puts back the row of the unchanged key.
        SelectKey();
        return;
    }
    try {
        if (m_link.Field()) {
            if (!m_link.Edit()) {
                m_link.Reset();
                return;
            }
            m_link.Field()->SetValue(clave);
        } else {
            m_keyValue = clave;
        }
    } catch (...) {
        m_link.Reset();
        ApplicationHandleException(this);
        return;
    }
    SelectKey();
}
