// Wakes a thread that waits in poll() on a socket or a serial port (an eventfd).
#pragma once

namespace velquist {

class Wakeup {
public:
    Wakeup();
    ~Wakeup();
    Wakeup(const Wakeup&) = delete;
    Wakeup& operator=(const Wakeup&) = delete;

    void Signal();
    void Drain();
    int Descriptor() const { return fd_; }

private:
    int fd_;
};

}  // namespace velquist
