#pragma once
// Catches what the process writes on standard error (file descriptor 2)
// while it lives, into a temporary file; text() gives it back.

#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <QTemporaryFile>

namespace ParvelleTest {

class StderrCapture {
public:
    StderrCapture() {
        file_.open();
        saved_ = ::dup(STDERR_FILENO);
        ::dup2(file_.handle(), STDERR_FILENO);
    }
    ~StderrCapture() { restore(); }

    // Ends the capture and returns what was written.
    QByteArray text() {
        restore();
        QFile read(file_.fileName());
        return read.open(QIODevice::ReadOnly) ? read.readAll() : QByteArray();
    }

private:
    void restore() {
        if (saved_ < 0) return;
        ::fsync(STDERR_FILENO);
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
        saved_ = -1;
    }
    QTemporaryFile file_;
    int saved_ = -1;
};

}  // namespace ParvelleTest
