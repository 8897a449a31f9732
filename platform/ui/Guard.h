#pragma once
// Every handler that Qt runs (a signal's slot, a timer, an action, an event
// override that fires a handler) runs through Guarded/RunGuarded: an error
// ends in the default exception box right there, and an abort stays silent,
// so no exception unwinds through Qt's frames (Qt does not support it and
// skips its own clean-up there). TApplication::notify keeps a catch-all as a
// last guard only.
#include <QString>
#include <functional>
#include <type_traits>
#include <utility>

// Shows the exception being handled in the default exception box; an abort
// is silent. Call it only inside a catch block.
void ShowCurrentException() noexcept;
// The same with `context` said before the error's text.
void ShowCurrentException(const QString& context) noexcept;

template <class F>
void RunGuarded(F&& f) noexcept {
    try {
        std::forward<F>(f)();
    } catch (...) {
        ShowCurrentException();
    }
}

// As RunGuarded, for a handler whose failure reads best with what failed
// said first, in Russian ("Не удалось прочитать список справочников"), and
// the error's own text (the server's, say) after it. Answers whether f ran
// through without an error.
template <class F>
bool RunGuardedWithContext(const QString& context, F&& f) noexcept {
    try {
        std::forward<F>(f)();
        return true;
    } catch (...) {
        ShowCurrentException(context);
    }
    return false;
}

// For an override that must answer Qt (event(), eventFilter()): the handler's
// answer, or `failed` when it threw.
template <class R, class F>
R RunGuarded(R failed, F&& f) noexcept {
    try {
        return std::forward<F>(f)();
    } catch (...) {
        ShowCurrentException();
    }
    return failed;
}

// A slot that catches at its own boundary. It takes the leading signal
// arguments the handler accepts, as a plain slot does, so Qt connects it
// to any signal whose arguments start with those.
template <class F>
class GuardedHandler {
public:
    explicit GuardedHandler(F f) : f_(std::move(f)) {}
    template <class... A>
    auto operator()(A&&... a) -> decltype(std::invoke(std::declval<F&>(), std::forward<A>(a)...), void()) {
        RunGuarded([&] { std::invoke(f_, std::forward<A>(a)...); });
    }

private:
    F f_;
};

template <class F>
GuardedHandler<std::decay_t<F>> Guarded(F&& f) {
    return GuardedHandler<std::decay_t<F>>(std::forward<F>(f));
}

// A member handler: connect(button, &QPushButton::clicked, this, Guarded(this, &TForm::btnClick)).
template <class T, class M>
auto Guarded(T* object, M member) {
    return Guarded([object, member](auto&&... a) -> decltype(std::invoke(member, object, std::forward<decltype(a)>(a)...)) {
        return std::invoke(member, object, std::forward<decltype(a)>(a)...);
    });
}
