#pragma once
// The screen: the forms that exist, in creation order, and the cursor shown
// over the whole application while a process runs.
#include "platform/rtl/TEvent.h"

#include <vector>

class TForm;

// The cursor values the forms use; crDefault lets each control show its own.
enum TCursor : int {
    crDefault = 0,
    crArrow = -2,
    crHourGlass = -11,
};

class TScreen {
public:
    int FormCount() const { return static_cast<int>(m_forms.size()); }
    // Null outside 0 .. FormCount()-1.
    TForm* Forms(int index) const;

    TCursor Cursor() const { return m_cursor; }
    void SetCursor(TCursor cursor);

    // Runs each time a form becomes the active one.
    TEvent<> OnActiveFormChange;

private:
    friend class TForm;
    void AddForm(TForm* form);
    void RemoveForm(TForm* form);

    std::vector<TForm*> m_forms;
    TCursor m_cursor = crDefault;
    bool m_overridden = false;
};

TScreen* Screen();

// The hourglass for the length of a scope and the default cursor after it,
// also when the scope ends by an error.
class TCursorEspera {
public:
    TCursorEspera() { Screen()->SetCursor(crHourGlass); }
    ~TCursorEspera() { Screen()->SetCursor(crDefault); }
    TCursorEspera(const TCursorEspera&) = delete;
    TCursorEspera& operator=(const TCursorEspera&) = delete;
};
