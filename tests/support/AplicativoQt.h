#pragma once

#include <QCoreApplication>
#include <QTimer>
#include <chrono>
#include <future>
#include <utility>

// The Qt application object that socket and timer tests need; created once per test program.
void GarantirAplicativoQt();

// Runs f on another thread while this thread keeps the Qt event loop going, and returns its
// result: a blocking test client can then talk to a server living on this thread.
template <class F>
auto EnquantoProcessa(F&& f) {
    auto futuro = std::async(std::launch::async, std::forward<F>(f));
    QTimer despertador;
    despertador.start(2);
    while (futuro.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return futuro.get();
}
