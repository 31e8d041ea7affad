#pragma once
// Single-handler event, as the platform's method pointers: one handler at a
// time, tested with assigned(), which a caller may save and replace.
#include <functional>
#include <utility>

template <typename... Args>
class TEvent {
public:
    using Handler = std::function<void(Args...)>;

    TEvent() = default;
    TEvent(Handler h) : m_handler(std::move(h)) {}
    TEvent& operator=(Handler h)
    {
        m_handler = std::move(h);
        return *this;
    }
    TEvent& operator=(std::nullptr_t)
    {
        m_handler = nullptr;
        return *this;
    }

    bool assigned() const { return static_cast<bool>(m_handler); }
    explicit operator bool() const { return assigned(); }
    const Handler& handler() const { return m_handler; }

    // Calls the handler when one is assigned.
    void operator()(Args... args) const
    {
        if (m_handler)
            m_handler(std::forward<Args>(args)...);
    }

private:
    Handler m_handler;
};
