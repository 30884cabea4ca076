// The one rule for a remote step of a handler: its ORB work runs on a
// thread of its own while the window's thread waits in an event loop of
// its own, so that the window goes on painting; the user's input to the
// window is dropped meanwhile, so that nothing else the user does starts
// or waits to start. The step's result or error comes back to the window's
// thread, which goes on with the handler as if it had made the call itself.
#pragma once

#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

class QWidget;

namespace quorvel::naming::console {

// Runs step on a worker thread and returns when it has ended (the worker
// is joined); an exception that ends step is rethrown here, the same
// object. Touches no widget: step must not either.
void runStepOffWindowThread(QWidget& window, const std::function<void()>& step);

template <typename Step>
std::invoke_result_t<Step&> runOffWindowThread(QWidget& window, Step&& step) {
    using Result = std::invoke_result_t<Step&>;
    if constexpr (std::is_void_v<Result>) {
        runStepOffWindowThread(window, step);
    } else {
        std::optional<Result> result;
        runStepOffWindowThread(window, [&] { result.emplace(step()); });
        return std::move(*result);
    }
}

}  // namespace quorvel::naming::console
